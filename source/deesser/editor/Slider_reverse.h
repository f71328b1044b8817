#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A slider whose value runs against the direction of its track, for an azimuth knob: the
    proportion along the track is mirrored in both directions of the conversion, so that
    turning clockwise lowers the value.

    Typed text is read as an angle in degrees and wrapped into one turn, -180 (included) to
    180 (excluded): 270 becomes -90; text that does not start with a number, or a number too
    long for a double, gives 0. The slider's valueFromTextFunction is not consulted;
    the value is still shown through getTextFromValue as usual.
*/
class Slider_reverse  : public juce::Slider
{
public:
    Slider_reverse() = default;

    double getValueFromText (const juce::String& text) override;
    double proportionOfLengthToValue (double proportion) override;
    double valueToProportionOfLength (double value) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Slider_reverse)
};
