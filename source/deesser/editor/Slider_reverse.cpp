#include "Slider_reverse.h"

#include <cmath>

double Slider_reverse::getValueFromText (const juce::String& text)
{
    auto t = text.trimStart();
    const auto suffix = getTextValueSuffix();

    if (t.endsWith (suffix))
        t = t.dropLastCharacters (suffix.length());

    while (t.startsWithChar ('+'))
        t = t.substring (1).trimStart();

    const auto degrees = t.initialSectionContainingOnly ("0123456789.,-").getDoubleValue();

    // A number too long for a double would wrap to NaN, which the slider and its parameter
    // would take as they are: it counts as no number.
    if (! std::isfinite (degrees))
        return 0.0;

    return degrees - 360.0 * std::floor ((degrees + 180.0) / 360.0);
}

// The base class's conversions are the slider's own range, with whatever skew or conversion
// functions a parameter attachment gave it.
double Slider_reverse::proportionOfLengthToValue (double proportion)
{
    return Slider::proportionOfLengthToValue (juce::jlimit (0.0, 1.0, 1.0 - proportion));
}

double Slider_reverse::valueToProportionOfLength (double value)
{
    return 1.0 - juce::jlimit (0.0, 1.0, Slider::valueToProportionOfLength (value));
}
