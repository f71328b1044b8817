#pragma once

#include <juce_core/juce_core.h>

namespace vqk::testing
{
    /** The framework's current logger while this exists; it keeps every message. */
    class CapturingLogger  : public juce::Logger
    {
    public:
        CapturingLogger();
        ~CapturingLogger() override;

        void logMessage (const juce::String& message) override;

        juce::StringArray messages;

    private:
        juce::Logger* const previous;

        JUCE_DECLARE_NON_COPYABLE (CapturingLogger)
    };
}
