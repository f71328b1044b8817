/*
 * Puts a component on the desktop and sends it keys through its native peer. Focus changes and
 * window events arrive as messages, and no loop runs in a test, so each step that causes some
 * drains the queue before its result is checked.
 */
#include "KeysThroughPeer.h"

#include "MessageLoop.h"
#include "XDisplay.h"

#include <gtest/gtest.h>

namespace vqk::testing
{

KeysThroughPeer::KeysThroughPeer (juce::Component& w)
    : window (w)
{
    if (! prepareDisplayForHostedEditors())
    {
        // Without a display the window gets no peer, and a later press() fails as well instead of
        // using one.
        ADD_FAILURE() << "no X display: run under xvfb-run";
        return;
    }

    window.setTopLeftPosition (0, 0);
    window.addToDesktop (0);
    window.setVisible (true);
    dispatchPendingMessages();

    if (window.getPeer() == nullptr)
        ADD_FAILURE() << "no window on the desktop";
}

KeysThroughPeer::~KeysThroughPeer()
{
    juce::Component::unfocusAllComponents();
    window.removeFromDesktop();
    dispatchPendingMessages();
}

void KeysThroughPeer::focus (juce::Component& component)
{
    component.grabKeyboardFocus();
    dispatchPendingMessages();

    // The argument true also accepts focus held by a child of the component.
    if (! component.hasKeyboardFocus (true))
        ADD_FAILURE() << "the component did not get the keyboard focus";
}

void KeysThroughPeer::focusNothing()
{
    juce::Component::unfocusAllComponents();
    dispatchPendingMessages();
}

juce::TextEditor* KeysThroughPeer::editTextBox (juce::Slider& slider)
{
    slider.showTextBox();
    dispatchPendingMessages();

    auto* textEditor = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent());

    // A null focus stays null through the cast; an editor elsewhere in the window is refused by
    // the parent check.
    if (textEditor == nullptr || ! slider.isParentOf (textEditor))
    {
        ADD_FAILURE() << "the slider's text box is not being edited";
        return nullptr;
    }

    return textEditor;
}

bool KeysThroughPeer::press (const juce::KeyPress& key)
{
    auto* peer = window.getPeer();

    if (peer == nullptr)
    {
        ADD_FAILURE() << "no window on the desktop";
        return false;
    }

    return peer->handleKeyPress (key);
}

} // namespace vqk::testing
