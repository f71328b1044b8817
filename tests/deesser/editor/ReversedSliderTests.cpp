/*
 * Checks the two things Slider_reverse changes in a juce::Slider: the track runs from the highest
 * value to the lowest, and typed text is read as an angle wrapped into one turn. The mirror is
 * tested in both directions, value to proportion and back, because the two must stay inverse to
 * each other. A plain slider with the same range serves as the reference where the mapping is not
 * linear.
 */
#include <gtest/gtest.h>

#include "Slider_reverse.h"

namespace
{
    // The two bytes are the UTF-8 form of the degree sign; a juce::String made from a bare char
    // pointer expects plain ASCII.
    const juce::String degreeSign (juce::CharPointer_UTF8 ("\xc2\xb0"));

    /** Set up as the azimuth knob is: -180 to 180 in steps of 0.1, one full turn from six
        o'clock to six o'clock. */
    template <typename SliderType>
    void makeAzimuthKnob (SliderType& slider)
    {
        slider.setSliderStyle (juce::Slider::Rotary);
        slider.setRange (-180.0, 180.0, 0.1);
        // JUCE counts rotary angles clockwise from the top, so pi and 3 pi are both the bottom.
        // The false lets a drag go past the ends instead of stopping there.
        slider.setRotaryParameters (juce::MathConstants<float>::pi, 3.0f * juce::MathConstants<float>::pi, false);
        slider.setTextValueSuffix (degreeSign);
    }
}

TEST (ReversedSlider, MirrorsTheProportionAlongTheTrack)
{
    Slider_reverse slider;
    makeAzimuthKnob (slider);

    // On a plain slider 90 lies at (90 + 180) / 360 = 0.75; mirrored, that is 0.25.
    struct Case { double value, proportion; };

    for (const auto& c : { Case { 180.0, 0.0 }, Case { 90.0, 0.25 }, Case { 0.0, 0.5 }, Case { -90.0, 0.75 }, Case { -180.0, 1.0 } })
    {
        EXPECT_NEAR (slider.valueToProportionOfLength (c.value), c.proportion, 1.0e-12) << c.value;
        EXPECT_NEAR (slider.proportionOfLengthToValue (c.proportion), c.value, 1.0e-9) << c.proportion;
    }

    // Beyond either end of the track or of the range: the nearer end.
    EXPECT_DOUBLE_EQ (slider.proportionOfLengthToValue (-0.5), 180.0);
    EXPECT_DOUBLE_EQ (slider.proportionOfLengthToValue (1.5), -180.0);
    EXPECT_DOUBLE_EQ (slider.valueToProportionOfLength (400.0), 0.0);
    EXPECT_DOUBLE_EQ (slider.valueToProportionOfLength (-400.0), 1.0);
}

// The mirror applies to whatever mapping the range has: skewed, symmetric or given by functions.
TEST (ReversedSlider, KeepsTheRangesOwnMapping)
{
    struct Case
    {
        const char* name;
        juce::NormalisableRange<double> range;
    };

    // The two functions of the last range are inverses on 0 to 1, as a round trip requires. At 0.1
    // the reversed slider gives 0.9 * 0.9 = 0.81.
    const Case cases[] = {
        { "skewed", { 1000.0, 14000.0, 1.0, 0.3 } },
        { "symmetric", { -180.0, 180.0, 0.1, 0.5, true } },
        { "functions", { 0.0, 1.0,
                         [] (double, double, double p) { return p * p; },
                         [] (double, double, double v) { return std::sqrt (v); },
                         {} } },
    };

    for (const auto& c : cases)
    {
        Slider_reverse reversed;
        juce::Slider plain;
        reversed.setNormalisableRange (c.range);
        plain.setNormalisableRange (c.range);

        for (const auto p : { 0.0, 0.1, 0.37, 0.5, 0.9, 1.0 })
        {
            EXPECT_NEAR (reversed.proportionOfLengthToValue (p), plain.proportionOfLengthToValue (1.0 - p), 1.0e-9) << c.name << " " << p;

            const auto value = plain.proportionOfLengthToValue (p);
            // For the function range, 0.1 gives the value 0.01, which the reversed slider must
            // place at 0.9.
            EXPECT_NEAR (reversed.valueToProportionOfLength (value), 1.0 - p, 1.0e-9) << c.name << " " << p;
        }
    }
}

TEST (ReversedSlider, TypedTextIsAnAngleWrappedIntoOneTurn)
{
    Slider_reverse slider;
    makeAzimuthKnob (slider);

    struct Case { juce::String text; double value; };

    // Results lie from -180 up to but not including 180: 270 - 360 = -90, -190 + 360 = 170, and
    // 180 itself becomes -180. Reading stops at the first character that is not part of the
    // number, and text without a leading number gives 0.
    const Case cases[] = {
        { "45" + degreeSign, 45.0 },
        { "45", 45.0 },
        { "  +45", 45.0 },
        { "+ +30", 30.0 },
        { "12.5" + degreeSign, 12.5 },
        { "270", -90.0 },
        { "-190", 170.0 },
        { "180", -180.0 },
        { "540", -180.0 },
        { "-180", -180.0 },
        { "-540", -180.0 },
        { "179.9", 179.9 },
        { "720", 0.0 },
        { degreeSign, 0.0 },
        { "", 0.0 },
        { "north", 0.0 },
        { "12abc", 12.0 },
        { "12" + degreeSign + "5", 12.0 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (slider.getValueFromText (c.text), c.value, 1.0e-9) << c.text;

    // A number too long for a double must not become a NaN angle.
    EXPECT_EQ (slider.getValueFromText ("1" + juce::String::repeatedString ("0", 400)), 0.0);

    // The parameter attachment's text conversion is not asked.
    slider.valueFromTextFunction = [] (const juce::String&) { return 33.0; };
    // A result of 33 would mean that the function had been called.
    EXPECT_DOUBLE_EQ (slider.getValueFromText ("270"), -90.0);
}
