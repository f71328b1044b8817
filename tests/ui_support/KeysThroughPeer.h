#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vqk::testing
{
    /** A component in a desktop window of its own, which is given keys the way a host's
        window passes them on: through its peer, to the focused component first and then up
        its parents. Needs an X display (the tests run under Xvfb).
    */
    class KeysThroughPeer
    {
    public:
        explicit KeysThroughPeer (juce::Component& window);
        ~KeysThroughPeer();

        /** Gives the component the keyboard focus, then runs the callbacks that a host's loop
            delivers before the next key arrives. */
        void focus (juce::Component&);

        /** Takes the keyboard focus from every component: keys go to the window itself. */
        void focusNothing();

        /** Starts editing the slider's text box and returns the text editor that then has
            the focus; null if the slider has no editable text box. */
        juce::TextEditor* editTextBox (juce::Slider&);

        /** What the peer answers: true when a component used the key. */
        bool press (const juce::KeyPress&);

    private:
        juce::Component& window;

        JUCE_DECLARE_NON_COPYABLE (KeysThroughPeer)
    };
}
