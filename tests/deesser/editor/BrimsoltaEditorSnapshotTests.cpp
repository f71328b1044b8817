/*
 * Renders the whole editor in three states, at rest, after loud audio and with the monitor switch
 * on, and probes the pictures for colours in known places. The audio test runs the real path:
 * blocks go through processBlock, the processor publishes its levels and order, and a timer
 * callback carries them to the meters. That tick has to come between the audio and the snapshot,
 * or the picture shows the old levels.
 */
#include "EditorFixture.h"

#include "ComponentSnapshots.h"
#include "MeterProbes.h"
#include "Palette.h"

using namespace vqk::testing;

namespace
{
    const juce::Colour editorBackground (0xff323232);

    /** Noise on every channel of a 3rd-order signal and a loud 6 kHz tone on W, for a second:
        the band is well over the threshold. */
    void playLoudSibilants (BrimsoltaAudioProcessor& processor)
    {
        constexpr double sampleRate = 48000.0;
        constexpr int blockSize = 512;
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);

        // The fixed seed gives the same noise on each run, so the picture and the levels can be
        // repeated.
        juce::Random random (5);
        juce::AudioBuffer<float> block (processor.getTotalNumInputChannels(), blockSize);
        juce::MidiBuffer midi;
        // Kept outside the block loop so that the tone runs on across block borders; restarting it
        // would add clicks to the signal.
        auto phase = 0.0;

        // 48000 / 512 is cut to 93 whole blocks, 47616 samples.
        for (int index = 0; index < (int) sampleRate / blockSize; ++index)
        {
            // processBlock works in place, so the block still holds the last output, including any
            // channels above the 16 refilled below.
            block.clear();

            for (int channel = 0; channel < 16; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    block.setSample (channel, i, 0.05f * (random.nextFloat() * 2.0f - 1.0f));

            // The tone is added to the noise on channel 0, so this has to follow the loop that
            // overwrites the samples. 6 kHz at 48 kHz is 8 samples a period.
            for (int i = 0; i < blockSize; ++i, phase += juce::MathConstants<double>::twoPi * 6000.0 / sampleRate)
                block.addSample (0, i, 0.5f * (float) std::sin (phase));

            processor.processBlock (block, midi);
        }
    }

    int inkIn (const juce::Image& image, juce::Colour colour, juce::Rectangle<int> area, int tolerance = 30)
    {
        return countPixels (image, near (colour, tolerance), area);
    }
}

TEST_F (BrimsoltaEditorTest, AtRestShowsEveryTextInItsPlace)
{
    editor->timerCallback();
    const auto image = saveSnapshot (*editor, "brimsolta_editor_at_rest");

    EXPECT_EQ (image.getPixelAt (5, 5), editorBackground);

    // Inside both frames, clear of every control: the panel colour.
    EXPECT_EQ (image.getPixelAt (47, 120), vqk::ui::panelGrey);
    EXPECT_EQ (image.getPixelAt (47, 320), vqk::ui::panelGrey);

    // The section titles in white, from 5 px right of the frames' corners.
    for (const auto& title : { juce::Rectangle<int> (50, 10, 125, 20), juce::Rectangle<int> (50, 245, 260, 20) })
    {
        EXPECT_GT (inkIn (image, juce::Colours::white, title, 20), 30) << title.toString();
        // The strip from x = 45 to 48 must hold no white, which pins the title's left edge as well
        // as its presence.
        EXPECT_EQ (inkIn (image, juce::Colours::white, title.withWidth (4).translated (-5, 0), 20), 0) << title.toString();
    }

    for (auto* caption : { &editor->azimuthLabel, &editor->elevationLabel, &editor->focusLabel, &editor->frequencyLabel,
                           &editor->bandwidthLabel, &editor->thresholdLabel, &editor->ratioLabel, &editor->attackLabel,
                           &editor->releaseLabel })
        EXPECT_GT (inkIn (image, vqk::ui::textGrey, caption->getBounds()), 20) << caption->getText();

    EXPECT_GT (inkIn (image, vqk::ui::textGrey, editor->monitorButton.getBounds()), 20);
    EXPECT_EQ (editor->orderDisplay.order, 7);

    // Neither meter shows a bar: no detection, no gain reduction.
    EXPECT_TRUE (barRows (image, juce::Colour (0xff005b00), editor->levelMeter.getBounds()).isEmpty());
    EXPECT_TRUE (barRows (image, juce::Colour (0xffb60000), editor->gainMeter.getBounds()).isEmpty());
}

TEST_F (BrimsoltaEditorTest, MetersMoveWithALoudSibilantSignal)
{
    playLoudSibilants (processor);
    editor->timerCallback();
    const auto image = saveSnapshot (*editor, "brimsolta_editor_meters_active");

    // A gain of 0.9 is -0.92 dB, about 16 of the gain meter's 360 rows, so the check for more than
    // 10 rows below leaves some room.
    EXPECT_LT (processor.gainLevel.load(), 0.9f);
    EXPECT_EQ (editor->orderDisplay.order, 3);

    const auto detection = barRows (image, juce::Colour (0xff005b00), editor->levelMeter.getBounds());
    const auto gain = barRows (image, juce::Colour (0xffb60000), editor->gainMeter.getBounds());
    // The detection meter has 6 rows per dB: 100 rows mean a level above about -43 dB.
    EXPECT_GT (detection.getLength(), 100) << detection.getStart();
    EXPECT_EQ (detection.getEnd(), editor->levelMeter.getBottom());
    EXPECT_GT (gain.getLength(), 10) << gain.getEnd();
    EXPECT_EQ (gain.getStart(), editor->gainMeter.getY());
}

TEST_F (BrimsoltaEditorTest, MonitorOnTicksTheSwitch)
{
    editor->timerCallback();
    // The left 25 px of the button hold its tick box. Blue already there is counted first, so that
    // only the increase matters.
    const auto box = editor->monitorButton.getBounds().withWidth (25);
    const auto before = inkIn (editor->createComponentSnapshot (editor->getLocalBounds()), vqk::ui::accentBlue, box, 40);

    // Switched through the parameter rather than by a click, so the button must also follow its
    // parameter.
    set ("monitorBand", 1.0f);
    const auto image = saveSnapshot (*editor, "brimsolta_editor_monitor_on");

    EXPECT_GT (inkIn (image, vqk::ui::accentBlue, box, 40), before + 50);
}
