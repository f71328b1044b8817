#include "HostedEditorWindow.h"

#include "MessageLoop.h"

#include <gtest/gtest.h>

namespace vqk::testing
{
namespace
{
    /** Runs the host's message loop for a while, which delivers the embedding and resizing
        messages and the editor's timer; longer (at most a second) until the window has the
        editor's size. */
    void letTheWindowSettle (juce::Component& window, juce::Rectangle<int> size)
    {
        for (int round = 0; round < 100 && window.getLocalBounds() != size; ++round)
        {
            dispatchPendingMessages();
            juce::Thread::sleep (10);
        }

        for (int round = 0; round < 10; ++round)
        {
            dispatchPendingMessages();
            juce::Thread::sleep (10);
        }
    }
} // namespace

void expectEditorOpensAndCloses (juce::AudioPluginInstance& instance, juce::Rectangle<int> size, int openings)
{
    ASSERT_TRUE (instance.hasEditor());

    for (int opening = 0; opening < openings; ++opening)
    {
        SCOPED_TRACE ("opening " + juce::String (opening));

        std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (instance.getActiveEditor(), editor.get());
        EXPECT_EQ (editor->getLocalBounds(), size);

        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        letTheWindowSettle (*editor, size);

        EXPECT_TRUE (editor->isOnDesktop());
        EXPECT_NE (editor->getPeer(), nullptr);
        EXPECT_EQ (editor->getLocalBounds(), size);

        editor->removeFromDesktop();
        editor.reset();
        dispatchPendingMessages();
        EXPECT_EQ (instance.getActiveEditor(), nullptr);
    }
}
} // namespace vqk::testing
