/*
 * Tests LevelMeter without an editor or a processor: where the bar lies for a level, which calls
 * cause a repaint, where the scale texts stand and what the background is. Most tests walk a table
 * of cases and either measure a snapshot by colour or count repaints. The order of calls matters:
 * a new range does not move the bar until setLevels brings a changed level, so the tables set the
 * range first.
 */
#include <gtest/gtest.h>

#include "ComponentSnapshots.h"
#include "LevelMeter.h"
#include "MeterProbes.h"
#include "Palette.h"
#include "RepaintCounter.h"

using namespace vqk::testing;

namespace
{
    const juce::Colour background (0xff171717);
    const juce::Colour bar (0xff30a030);

    /** A meter at the editor's meter size whose scale is invisible, so that only the bar shows. */
    struct Meter  : LevelMeter
    {
        Meter()
        {
            // 360 rows make the expected numbers easy to follow: 6 rows per dB over 60 dB and 18
            // over 20 dB.
            setBounds (0, 0, 30, 360);
            setBarColour (bar);
            setScaleColour (juce::Colours::transparentBlack);
        }

        juce::Range<int> drawnBar()
        {
            return barRows (createComponentSnapshot (getLocalBounds()), bar);
        }
    };

    void expectRows (juce::Range<int> actual, juce::Range<int> expected, const char* name)
    {
        if (expected.isEmpty())
        {
            EXPECT_TRUE (actual.isEmpty()) << name << ": " << actual.getStart() << " to " << actual.getEnd();
            return;
        }

        EXPECT_NEAR (actual.getStart(), expected.getStart(), 1) << name;
        EXPECT_NEAR (actual.getEnd(), expected.getEnd(), 1) << name;
    }
}

TEST (LevelMeter, BarFollowsTheFirstLevelOverTheRange)
{
    struct Case
    {
        const char* name;
        float rangeDb;
        bool fromTop;
        // Empty means that setLevels is not called at all, which shows the state of a new meter:
        // it draws as if the level were at the bottom of the range, so a hanging bar is full and a
        // rising one is absent.
        std::optional<float> level;
        // A rising bar ends at row 360 and a hanging one starts at row 0. For -6.0206 dB of -20
        // the hanging bar covers 6.0206 / 20 * 360 = 108 rows.
        juce::Range<int> rows;
    };

    const Case cases[] = {
        { "new meter", -60.0f, false, {}, {} },
        { "new hanging meter", -60.0f, true, {}, { 0, 360 } },
        { "-60 dB at the bottom of -60", -60.0f, false, -60.0f, {} },
        { "-30 dB of -60", -60.0f, false, -30.0f, { 180, 360 } },
        { "+3 dB of -60", -60.0f, false, 3.0f, { 0, 360 } },
        { "below the range", -60.0f, false, -80.0f, {} },
        { "NaN", -60.0f, false, std::numeric_limits<float>::quiet_NaN(), {} },
        { "hanging, 0 dB of -20", -20.0f, true, 0.0f, {} },
        { "hanging, -10 dB of -20", -20.0f, true, -10.0f, { 0, 180 } },
        { "hanging, -6.02 dB of -20", -20.0f, true, -6.0206f, { 0, 108 } },
        { "hanging, +3 dB of -20", -20.0f, true, 3.0f, {} },
        { "hanging, -20 dB of -20", -20.0f, true, -20.0f, { 0, 360 } },
    };

    for (const auto& c : cases)
    {
        // A new meter for each case, so that no level or direction carries over from the one
        // before.
        Meter meter;

        if (c.fromTop)
            meter.setFromTop();

        // Has to come before setLevels, which places the bar with the range known at that moment.
        meter.setRangeDb (c.rangeDb);

        if (c.level.has_value())
            meter.setLevels (*c.level, -100.0f);

        expectRows (meter.drawnBar(), c.rows, c.name);
    }
}

TEST (LevelMeter, NewRangeTakesEffectAtTheNextChange)
{
    // Without setRangeDb the range is -60 dB, so -10 dB leaves 10 * 6 = 60 rows free above the
    // bar.
    Meter meter;
    meter.setLevels (-10.0f, -100.0f);
    expectRows (meter.drawnBar(), { 60, 360 }, "-10 dB of -60");

    meter.setRangeDb (-20.0f);
    // The snapshot paints the meter afresh and the bar still has not moved, so painting uses a
    // stored position and does not work it out from the range.
    expectRows (meter.drawnBar(), { 60, 360 }, "range changed, no new level");

    // The same first level still counts as a change when the second one differs.
    meter.setLevels (-10.0f, -99.0f);
    // Now 10 dB of 20 is half the height, 180 rows.
    expectRows (meter.drawnBar(), { 180, 360 }, "-10 dB of -20");
}

TEST (LevelMeter, RepaintsOnlyWhenItsLevelsOrScaleColourChange)
{
    Meter meter;
    // JUCE ignores repaint() on an invisible component, so the counts would stay at 0. Making the
    // meter visible can itself repaint, which is why it comes before the counter.
    meter.setVisible (true);

    RepaintCounter repaints (meter);

    struct Step
    {
        const char* name;
        std::function<void()> action;
        // The total after the step, not the repaints of the step alone.
        int repaintsAfter;
    };

    // NaN is unequal to itself, so repeating it counts as a change. Range, bar colour and
    // direction cause no repaint of their own; they show up with the next one.
    const Step steps[] = {
        { "first levels", [&] { meter.setLevels (-12.0f, -100.0f); }, 1 },
        { "the same levels", [&] { meter.setLevels (-12.0f, -100.0f); }, 1 },
        { "only the second level", [&] { meter.setLevels (-12.0f, -50.0f); }, 2 },
        { "NaN", [&] { meter.setLevels (std::numeric_limits<float>::quiet_NaN(), -50.0f); }, 3 },
        { "NaN again", [&] { meter.setLevels (std::numeric_limits<float>::quiet_NaN(), -50.0f); }, 4 },
        { "range", [&] { meter.setRangeDb (-20.0f); }, 4 },
        { "bar colour", [&] { meter.setBarColour (juce::Colours::red); }, 4 },
        { "hanging", [&] { meter.setFromTop(); }, 4 },
        { "the same scale colour", [&] { meter.setScaleColour (juce::Colours::transparentBlack); }, 4 },
        { "another scale colour", [&] { meter.setScaleColour (juce::Colours::white); }, 5 },
    };

    for (const auto& step : steps)
    {
        step.action();
        EXPECT_EQ (repaints.count(), step.repaintsAfter) << step.name;
    }
}

// One text every 6 dB counted down from the top edge, none at either edge, each centred in a
// 15 px box from 7 px above its row, drawn over the bar.
TEST (LevelMeter, ScaleHasATextEverySixDecibels)
{
    struct Case
    {
        const char* name;
        float rangeDb;
        float level;
        int firstRow, rowStep, count;
    };

    const Case cases[] = {
        { "-60 dB, empty", -60.0f, -100.0f, 36, 36, 9 },
        { "-60 dB, full", -60.0f, 0.0f, 36, 36, 9 },
        { "-20 dB", -20.0f, -100.0f, 108, 108, 3 },
    };

    // Needs both red and green, so neither the dark background nor the green bar (red 0, green
    // 0x5b) counts as text.
    const auto ink = [] (juce::Colour c) { return c.getRed() > 0x80 && c.getGreen() > 0x80; };

    for (const auto& c : cases)
    {
        // The plain class, since the helper above hides the scale.
        LevelMeter meter;
        meter.setBounds (0, 0, 30, 360);
        meter.setRangeDb (c.rangeDb);
        meter.setLevels (c.level, -100.0f);
        meter.setBarColour (juce::Colour (0xff005b00));
        meter.setScaleColour (juce::Colours::white);

        const auto image = saveSnapshot (meter, "level_meter_scale_" + juce::String (-c.rangeDb) + "_dB_at_" + juce::String (c.level), 2.0f);
        const auto lines = textLines (image, ink, image.getBounds());

        ASSERT_EQ ((int) lines.size(), c.count) << c.name;

        for (int i = 0; i < c.count; ++i)
        {
            // Doubled for the 2x snapshot: the first text of the -60 dB scale, at row 36, must lie
            // within rows 58 to 88.
            const auto box = juce::Rectangle<int> (0, (c.firstRow + i * c.rowStep - 7) * 2, 60, 30);
            EXPECT_TRUE (box.contains (lines[(size_t) i])) << c.name << ", text " << i;
            // Equal space left and right of the text, to within 3 px, means it is centred in the
            // 60 px width.
            EXPECT_NEAR (lines[(size_t) i].getX(), 60 - lines[(size_t) i].getRight(), 3) << c.name << ", text " << i;
        }

        // "- 6 -" is narrower than the two-digit texts below it.
        if (c.count > 1)
        {
            EXPECT_LT (lines[0].getWidth(), lines[1].getWidth()) << c.name;
        }

        // The corner is clear of text: it shows the bar when the level is 0 dB and the background
        // when the level is below the range.
        EXPECT_EQ (image.getPixelAt (1, 1), c.level < c.rangeDb ? background : juce::Colour (0xff005b00)) << c.name;
    }
}

TEST (LevelMeter, IsOpaqueWithAFixedBackground)
{
    Meter meter;
    meter.setScaleColour (vqk::ui::accentBlue);
    // JUCE does not paint what lies behind an opaque component, so the meter has to fill its whole
    // area itself.
    EXPECT_TRUE (meter.isOpaque());

    const auto image = meter.createComponentSnapshot (meter.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (15, 2), background);
    EXPECT_EQ (image.getPixelAt (0, 359), background);
}
