#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

namespace vqk::testing
{
    /** A desktop of its own for one test: XDG_DESKTOP_DIR names a new temporary folder while
        this exists; afterwards the variable is as it was and the folder is gone. A folder
        that cannot be made fails the calling test. */
    class ScratchDesktop
    {
    public:
        ScratchDesktop();
        ~ScratchDesktop();

        /** Where the editors' screenshots go on this desktop; not created here. */
        juce::File screenshotFolder() const { return folder.getChildFile ("PluginScreenshots"); }

        const juce::File folder;

    private:
        std::optional<std::string> savedValue;

        JUCE_DECLARE_NON_COPYABLE (ScratchDesktop)
    };
}
