/*
 * Checks how linear and rotary sliders show their value, by searching snapshots for the value
 * colour and the track colour. Table rows become sliders on a sheet, one picture is taken per
 * sheet, and the rows are then walked again in the same sequence to judge the pixels in each
 * slider's cell. The thumb has the value colour too, so its surroundings are left out of the
 * search before the rest counts as a value part. Geometry is worked out in slider pixels and
 * converted to picture pixels by the shared scale.
 */
#include <gtest/gtest.h>

#include "ComponentSnapshots.h"
#include "KitSheet.h"
#include "Palette.h"
#include "PixelProbes.h"
#include "QjLookAndFeel.h"

using namespace vqk::ui;
using namespace vqk::testing;

namespace
{
    constexpr float scale = 2.0f;
    const auto pi = juce::MathConstants<float>::pi;
    const juce::Colour disabledBlue (0xff3d8aa9);

    std::unique_ptr<juce::Slider> makeSlider (juce::Slider::SliderStyle style, const char* key, double value, bool enabled = true)
    {
        auto slider = std::make_unique<juce::Slider> (style, juce::Slider::NoTextBox);
        // Set before the value, because a slider limits a value to its current range; -12 would
        // not survive the default range, which starts at 0.
        slider->setRange (-24.0, 24.0);
        slider->setValue (value, juce::dontSendNotification);
        slider->setEnabled (enabled);

        if (key != nullptr)
            slider->getProperties().set (key, false); // presence alone counts

        return slider;
    }
}

TEST (SliderDrawing, Metrics)
{
    struct Case { bool horizontal; int width, height; float track, thumb, gap; };

    // The track widths fit a quarter of the size across the slider, at most 4: 12 / 4 = 3 and 8 /
    // 4 = 2. The last row has the 8 along the slider, so its track is not thinned.
    for (const auto& c : { Case { false, 65, 200, 4.0f, 10.0f, 9.0f }, Case { false, 12, 200, 3.0f, 10.0f, 9.0f },
                           Case { true, 200, 8, 2.0f, 10.0f, 9.0f }, Case { true, 8, 200, 4.0f, 10.0f, 9.0f } })
    {
        const auto m = QjLookAndFeel::sliderMetrics (c.horizontal, c.width, c.height);
        EXPECT_FLOAT_EQ (m.track, c.track) << c.width << " x " << c.height;
        EXPECT_FLOAT_EQ (m.thumb, c.thumb);
        EXPECT_FLOAT_EQ (m.gap, c.gap);
    }
}

// Where the value colour shows besides the thumb ring: before the zero point (below it on a
// vertical slider, left of it on a horizontal one) or beyond it. Without a from-centre key
// the zero point is the start of the track.
TEST (SliderDrawing, LinearValuePartRunsFromTheZeroPointToTheThumb)
{
    struct Case { juce::Slider::SliderStyle style; const char* key; double value; bool enabled, before, beyond; };
    const auto vertical = juce::Slider::LinearVertical, horizontal = juce::Slider::LinearHorizontal;
    // In the row with value 1.0 the thumb is at most 200 / 48 = 4.2 px from the zero point, less
    // than the gap of 9, so no value part is expected.
    const Case cases[] = {
        { vertical, "FromCentre", 0.0, true, false, false },
        { vertical, "FromCentre", 12.0, true, false, true },
        { vertical, "fromCentre", -12.0, true, true, false },
        { vertical, "FromCentre", 1.0, true, false, false },  // within gap of the zero point
        { vertical, "FromCentre", 12.0, false, false, true },
        { vertical, nullptr, -24.0, true, false, false },
        { vertical, nullptr, 0.0, true, false, true },
        { horizontal, "FromCentre", -12.0, true, true, false },
        { horizontal, nullptr, 12.0, true, false, true },
    };

    // A sheet has one cell size, so the two orientations need a sheet each.
    KitSheet verticals (65, 200), horizontals (200, 30);
    std::vector<std::pair<KitSheet*, juce::Slider*>> sliders;

    for (const auto& c : cases)
    {
        auto& sheet = c.style == vertical ? verticals : horizontals;
        // Filled in the sequence of cases, which lets the checks below pair both by index; the
        // sheets own the sliders.
        sliders.emplace_back (&sheet, &sheet.add (makeSlider (c.style, c.key, c.value, c.enabled)));
    }

    const auto verticalImage = saveSnapshot (verticals, "kit_linear_sliders_vertical", scale);
    const auto horizontalImage = saveSnapshot (horizontals, "kit_linear_sliders_horizontal", scale);

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        auto& [sheet, slider] = sliders[i];
        const auto& image = sheet == &verticals ? verticalImage : horizontalImage;
        const auto isVertical = c.style == vertical;
        const auto where = "case " + std::to_string (i);

        const auto cell = slider->getBounds();
        // Relative to the slider itself; on a vertical one a larger value gives a smaller y. The
        // cell's origin is added in toPixels.
        const auto knob = (float) slider->getPositionOfValue (c.value);
        const auto zero = c.key != nullptr ? (float) slider->getPositionOfValue (0.0)
                                           : (float) slider->getPositionOfValue (slider->getMinimum());

        // In picture pixels, along the slider's axis, measured from the sheet.
        const auto origin = (float) (isVertical ? cell.getY() : cell.getX());
        const auto toPixels = [&] (float along) { return juce::roundToInt ((origin + along) * scale); };
        // The ring shows the value colour in every case, so 7 slider pixels to either side of the
        // thumb's centre, 14 in the picture, are not counted.
        const auto ringStart = toPixels (knob - 7.0f), ringEnd = toPixels (knob + 7.0f);
        const auto zeroPixels = toPixels (zero);

        const auto valueColour = c.enabled ? accentBlue : disabledBlue;
        const auto area = (cell * scale).toNearestInt();
        auto before = 0, beyond = 0, stray = 0;

        // Before the zero point means toward the slider's start: down for vertical ones.
        const auto isBefore = [&] (int p) { return isVertical ? p > zeroPixels + 1 : p < zeroPixels - 1; };
        // Pixels within 1 of the zero point belong to neither side, so rounding or a smoothed edge
        // there cannot tip the result.
        const auto isBeyond = [&] (int p) { return isVertical ? p < zeroPixels - 1 : p > zeroPixels + 1; };

        for (auto y = area.getY(); y < area.getBottom(); ++y)
            for (auto x = area.getX(); x < area.getRight(); ++x)
            {
                const auto colour = image.getPixelAt (x, y);
                const auto p = isVertical ? y : x;

                // Tested ahead of the ring exclusion, so the thumb of a disabled slider is covered
                // as well. The two blues differ by 56 in green and 68 in blue, well beyond the
                // tolerance of 30.
                if (isNear (colour, accentBlue, 30) && ! c.enabled)
                    ++stray;

                if (! isNear (colour, valueColour, 30) || (p >= ringStart && p <= ringEnd))
                    continue;

                before += isBefore (p) ? 1 : 0;
                beyond += isBeyond (p) ? 1 : 0;
            }

        EXPECT_EQ (before > 0, c.before) << where << ": " << before;
        EXPECT_EQ (beyond > 0, c.beyond) << where << ": " << beyond;
        EXPECT_EQ (stray, 0) << where;

        // The track stays grey, also when disabled.
        EXPECT_GT (countPixels (image, near (outlineGrey, 10), area), 20) << where;
    }
}

namespace
{
    // Angles run clockwise from twelve o'clock, hence sine for x and minus cosine for y. For the
    // first knob, centred at (60, 60), angle pi and radius 40 give (60, 100), which is (120, 200)
    // in the picture.
    juce::Point<int> pointOnKnob (const juce::Slider& slider, float angle, float radius)
    {
        const auto centre = slider.getBounds().toFloat().getCentre();
        const auto p = centre + juce::Point<float> (radius * std::sin (angle), -radius * std::cos (angle));
        return (p * scale).roundToInt();
    }
}

// Knobs of 100 x 100: the ring's radius is 40 and the angular gap atan2 (9, 40).
TEST (SliderDrawing, KnobValueArcs)
{
    // About 0.22 radians, or 12.7 degrees.
    const auto gap = std::atan2 (9.0f, 40.0f);

    // valueAngle is a spot inside the expected value arc, with -1 meaning that no arc is expected;
    // trackAngle is a spot that must stay grey. At proportion 0.75 the thumb is at 2.5 pi and the
    // arc comes from twelve o'clock at 2 pi, so 2.25 pi is halfway. Its track spot lies half a gap
    // on the other side of twelve, which shows that the arc does not spill over the middle.
    struct Case { float start, end; const char* key; double proportion; float valueAngle, trackAngle; };
    const Case cases[] = {
        // The azimuth knob turns through a full circle from six o'clock; its middle is twelve o'clock.
        { pi, 3.0f * pi, "fromCentre", 0.5, -1.0f, 2.0f * pi + 2.0f * gap },
        { pi, 3.0f * pi, "fromCentre", 0.75, 2.25f * pi, 2.0f * pi - 0.5f * gap },
        { pi, 3.0f * pi, "fromCentre", 0.25, 1.75f * pi, 2.0f * pi + 0.5f * gap },
        // From the start, also for a knob that carries only the linear sliders' key.
        { 1.2f * pi, 2.8f * pi, nullptr, 0.0, -1.0f, 2.0f * pi },
        { 1.2f * pi, 2.8f * pi, "FromCentre", 0.5, 1.5f * pi, 2.5f * pi },
    };

    KitSheet sheet (100, 100);
    std::vector<juce::Slider*> knobs;

    for (const auto& c : cases)
    {
        auto& knob = sheet.add (std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox));
        // With a range of 0 to 1 the value equals the proportion of the turn, which the thumb
        // angle below relies on.
        knob.setRange (0.0, 1.0);
        knob.setValue (c.proportion, juce::dontSendNotification);
        knob.setRotaryParameters (c.start, c.end, true);

        if (c.key != nullptr)
            knob.getProperties().set (c.key, true);

        knobs.push_back (&knob);
    }

    const auto image = saveSnapshot (sheet, "kit_knobs", scale);

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        const auto where = "case " + std::to_string (i);
        const auto area = (knobs[i]->getBounds() * scale).toNearestInt();
        // For the third knob this is pi + 0.25 * 2 pi = 1.5 pi, nine o'clock.
        const auto thumbAngle = c.start + (float) c.proportion * (c.end - c.start);
        const auto thumbCentre = pointOnKnob (*knobs[i], thumbAngle, 40.0f);

        // Value colour away from the thumb ring only where a value arc is expected.
        const auto awayFromThumb = [&] (juce::Colour colour, int x, int y)
        {
            return isNear (colour, accentBlue, 30) && thumbCentre.getDistanceFrom ({ x, y }) > 7.0f * scale;
        };

        auto valuePixels = 0;

        for (auto y = area.getY(); y < area.getBottom(); ++y)
            for (auto x = area.getX(); x < area.getRight(); ++x)
                valuePixels += awayFromThumb (image.getPixelAt (x, y), x, y) ? 1 : 0;

        // Works both ways: an arc that is missing fails, and so does blue away from the thumb
        // where none is expected.
        EXPECT_EQ (valuePixels > 0, c.valueAngle >= 0.0f) << where;

        if (c.valueAngle >= 0.0f)
        {
            const auto p = pointOnKnob (*knobs[i], c.valueAngle, 40.0f);
            EXPECT_TRUE (isNear (image.getPixelAt (p.x, p.y), accentBlue, 30)) << where;
        }

        const auto track = pointOnKnob (*knobs[i], c.trackAngle, 40.0f);
        EXPECT_TRUE (isNear (image.getPixelAt (track.x, track.y), outlineGrey, 30)) << where;

        // The thumb is a hollow ring (at the start of its travel the start mark shows inside it).
        EXPECT_FALSE (isNear (image.getPixelAt (thumbCentre.x, thumbCentre.y), accentBlue, 60)) << where;
    }
}
