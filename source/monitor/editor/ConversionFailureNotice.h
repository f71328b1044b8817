#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The HRTF manager's message about a SOFA file that could not be converted: the file's
    name and the reason, in a framed panel that stays until the user presses "OK". */
class ConversionFailureNotice  : public juce::Component
{
public:
    ConversionFailureNotice();

    /** Shows the notice for a file and the reason it was not converted. */
    void show (const juce::String& fileName, const juce::String& reason);

    /** "Could not convert <file name>." and the reason, on two lines. */
    juce::String getText() const { return headline + "\n" + reason; }

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::TextButton okButton { "OK" };

private:
    juce::String headline, reason;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConversionFailureNotice)
};
