/*
 * Puts levels and an order into the processor's fields by hand, runs the editor's timer callback
 * directly, and checks what the two meters and the order badge make of them. No audio is played
 * and no timer is waited for, so a tick happens exactly where a test asks for it. Bars and scale
 * texts are found by colour in a snapshot. The repaint test takes no snapshot, because its
 * counters replace the components' painting.
 */
#include "EditorFixture.h"

#include "MeterProbes.h"
#include "Palette.h"
#include "RepaintCounter.h"

#include <limits>

using namespace vqk::testing;

namespace
{
    const juce::Colour detectionGreen (0xff005b00);
    const juce::Colour gainRed (0xffb60000);
    const auto notANumber = std::numeric_limits<float>::quiet_NaN();

    // The meters are 360 px high and start 10 px below the editor's top.
    juce::Range<int> meterRows (int from, int to) { return { 10 + from, 10 + to }; }
}

TEST_F (BrimsoltaEditorTest, MetersShowTheProcessorsLevelsInDecibels)
{
    // darker (0.4) divides each channel by 1.4: 255 becomes 182 (0xb6) and 128 becomes 91 (0x5b).
    EXPECT_EQ (gainRed, juce::Colour (0xffff0000).darker (0.4f));
    EXPECT_EQ (detectionGreen, juce::Colour (0xff008000).darker (0.4f));

    struct Case
    {
        float gain, detection;
        // Rows count from the editor's top; an empty range means no bar. Half gain is -6.02 dB,
        // and 6.02 / 20 * 360 gives 108 rows from the top, while -30 dB on the 60 dB meter fills
        // the lower 180.
        juce::Range<int> gainBar, detectionBar;
        const char* name;
    };

    // The gain bar hangs from the top over 20 dB, the detection bar rises over 60 dB.
    const Case cases[] = {
        { 1.0f, 1.0f, {}, meterRows (0, 360), "unity" },
        { 0.5f, 0.0316f, meterRows (0, 108), meterRows (180, 360), "-6.02 dB, -30 dB" },
        { 0.1f, 0.001f, meterRows (0, 360), {}, "-20 dB, -60 dB" },
        { 0.01f, 0.0f, meterRows (0, 360), {}, "below the ranges, silence" },
        { 0.0f, notANumber, meterRows (0, 360), {}, "no gain, NaN" },
        { notANumber, -1.0f, meterRows (0, 360), {}, "NaN, negative" },
        { 2.0f, 4.0f, {}, meterRows (0, 360), "above 0 dB" },
    };

    for (const auto& c : cases)
    {
        processor.gainLevel = c.gain;
        processor.detectionLevel = c.detection;
        editor->timerCallback();

        const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
        const auto gainBar = barRows (image, gainRed, editor->gainMeter.getBounds());
        const auto detectionBar = barRows (image, detectionGreen, editor->levelMeter.getBounds());

        for (const auto& [actual, expected, which] : { std::tuple (gainBar, c.gainBar, "gain"),
                                                       std::tuple (detectionBar, c.detectionBar, "detection") })
        {
            // An empty range has no position worth comparing, so a missing bar is checked by
            // emptiness alone.
            if (expected.isEmpty())
            {
                EXPECT_TRUE (actual.isEmpty()) << c.name << ", " << which;
                continue;
            }

            EXPECT_NEAR (actual.getStart(), expected.getStart(), 1) << c.name << ", " << which;
            EXPECT_NEAR (actual.getEnd(), expected.getEnd(), 1) << c.name << ", " << which;
        }
    }
}

TEST_F (BrimsoltaEditorTest, MeterScalesMarkEverySixDecibels)
{
    // A hanging meter without a level draws a full bar; one tick clears it from behind the gain
    // scale.
    editor->timerCallback();
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 2.0f);

    // Grey and brighter than the meters' background.
    const auto ink = [] (juce::Colour c)
    {
        return c.getRed() > 0x30 && std::abs (c.getRed() - c.getGreen()) < 16 && std::abs (c.getGreen() - c.getBlue()) < 16;
    };

    // 6 dB is 360 * 6 / 60 = 36 px on the detection meter and 108 px on the gain meter. The tenth
    // detection step would land on the bottom edge, which carries no text, hence 9.
    struct Case { LevelMeter& meter; int pixelStep, count; const char* name; };

    for (const auto& c : { Case { editor->levelMeter, 36, 9, "detection" }, Case { editor->gainMeter, 108, 3, "gain" } })
    {
        const auto lines = textLines (image, ink, c.meter.getBounds() * 2);
        // The loop below indexes lines up to count, so a wrong number has to end the test here.
        ASSERT_EQ ((int) lines.size(), c.count) << c.name;

        for (int i = 0; i < c.count; ++i)
        {
            const auto tickRow = c.meter.getY() + (i + 1) * c.pixelStep;
            const auto box = juce::Rectangle<int> (c.meter.getX(), tickRow - 7, 30, 15) * 2;
            EXPECT_TRUE (box.contains (lines[(size_t) i])) << c.name << " " << i;
        }
    }
}

// At the 30 Hz polling rate a steady level must cost no repaint.
TEST_F (BrimsoltaEditorTest, RepaintsOnlyWhatChanged)
{
    RepaintCounter gainRepaints (editor->gainMeter), levelRepaints (editor->levelMeter), badgeRepaints (editor->orderDisplay);

    struct Step
    {
        const char* name;
        float gain, detection;
        int order;
        // Running totals since the counters were attached, not repaints per step.
        int gainCount, levelCount, badgeCount;
    };

    // The first tick finds the detected order of a fresh processor, 7, and second levels of
    // -100 dB where the meters had none yet.
    const Step steps[] = {
        { "first tick", 1.0f, 0.0f, 7, 1, 1, 1 },
        { "nothing changed", 1.0f, 0.0f, 7, 1, 1, 1 },
        { "detection", 1.0f, 0.25f, 7, 1, 2, 1 },
        { "gain", 0.5f, 0.25f, 7, 2, 2, 1 },
        { "order", 0.5f, 0.25f, 3, 2, 2, 2 },
        { "nothing changed again", 0.5f, 0.25f, 3, 2, 2, 2 },
        { "silence stays at -100 dB", 0.5f, -0.0f, 3, 2, 3, 2 },
        { "a NaN reads as silence", 0.5f, notANumber, 3, 2, 3, 2 },
    };

    // NaN differs from itself, and a LevelMeter given NaN twice repaints twice. The last step
    // therefore holds only if the editor turns NaN into -100 dB before the meter sees it.
    for (const auto& s : steps)
    {
        processor.gainLevel = s.gain;
        processor.detectionLevel = s.detection;
        processor.currentOrder = s.order;
        editor->timerCallback();

        EXPECT_EQ (gainRepaints.count(), s.gainCount) << s.name;
        EXPECT_EQ (levelRepaints.count(), s.levelCount) << s.name;
        EXPECT_EQ (badgeRepaints.count(), s.badgeCount) << s.name;
        EXPECT_EQ (editor->orderDisplay.order, s.order) << s.name;
    }
}
