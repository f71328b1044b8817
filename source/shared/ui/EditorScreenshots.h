#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Screenshots of an editor for the product's pictures, bound to Alt+S in both editors. */
namespace vqk::ui
{
    /** Writes PNG pictures of the whole editor, children included, at 2, 4 and 8 times its
        size as <productTitle>_2.png, _4.png and _8.png into "PluginScreenshots" on the
        user's desktop (created if missing), replacing files of those names, and reports
        each written file through juce::Logger.

        Nothing is written, and "Failed to save screenshot." is logged, when the desktop is
        unknown or any of the three files cannot be opened; old files are then kept.
        A file whose writing fails is reported with the same message instead of its own. */
    void saveEditorScreenshots (juce::Component& editor);

    /** True for "s" with exactly the Alt modifier (Shift+Alt+S or Ctrl+Alt+S do not count). */
    bool isScreenshotKeyPress (const juce::KeyPress& key);

    /** For an editor's keyPressed: saves the screenshots and returns true on Alt+S; returns
        false for every other key, so that it travels on to the host. */
    bool handleScreenshotKeyPress (juce::Component& editor, const juce::KeyPress& key);

    /** Alt+S for an editor wherever the keyboard focus is inside it, text boxes included.

        A window offers each key to the focused component before its parents, and a text
        editor types any printable key, Alt or not, so an editor's keyPressed never sees
        Alt+S while a slider's text box is being edited. This object therefore listens on the
        focused component itself, whose key listeners are asked first, for as long as that
        component is the editor or inside it. Every other key goes on as before.

        Focus changes are reported asynchronously: until the report arrives, the listener is
        still on the component focused before. */
    class ScreenshotShortcut  : private juce::FocusChangeListener,
                                private juce::KeyListener
    {
    public:
        explicit ScreenshotShortcut (juce::Component& editor);
        ~ScreenshotShortcut() override;

    private:
        void globalFocusChanged (juce::Component* focusedComponent) override;
        bool keyPressed (const juce::KeyPress&, juce::Component* originatingComponent) override;

        void stopListening();

        juce::Component& editor;

        /** Text editors come and go as editing starts and ends. */
        juce::WeakReference<juce::Component> listenedTo;

        JUCE_DECLARE_NON_COPYABLE (ScreenshotShortcut)
    };
}
