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
}
