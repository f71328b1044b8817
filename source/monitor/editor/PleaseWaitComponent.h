#pragma once

#include "QjLookAndFeel.h"

/** The overlay that the HRTF manager shows while a SOFA file is being converted. */
class PleaseWaitComponent  : public juce::Component
{
public:
    PleaseWaitComponent();
    ~PleaseWaitComponent() override;

    void paint (juce::Graphics&) override;

    static constexpr const char* message = "Processing .SOFA file... \n";

private:
    QjLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PleaseWaitComponent)
};
