#pragma once

#include "BrimsoltaAudioProcessor.h"
#include "EditorScreenshots.h"
#include "LevelMeter.h"
#include "OrderDisplay.h"
#include "QjLookAndFeel.h"
#include "Slider_reverse.h"

#include <array>
#include <memory>

/** Brimsolta's editor: the "Monitor" switch and six knobs for the band and the gain computer
    in the upper section, the three controls of the detection beam in the lower one, the
    detection level meter on the left, the gain meter on the right and the order badge in the
    footer. Fixed at 350 x 410.

    It keeps nothing that must survive: every setting is a parameter, shown again through the
    attachments, and the meters and the badge follow the processor from a 33 ms timer.

    Its look-and-feel is the desktop-wide default while it exists, so that whatever it opens
    without a parent (pop-up menus) takes the style. It is also installed on the editor
    itself: with two editors open, closing the one whose look-and-feel is the default leaves
    the other one looking as before.

    The members are public so that the layout and the bindings can be checked from outside;
    nothing outside the editor changes them.
*/
class BrimsoltaAudioProcessorEditor  : public juce::AudioProcessorEditor,
                                       private juce::Timer
{
public:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    BrimsoltaAudioProcessorEditor (BrimsoltaAudioProcessor&, juce::AudioProcessorValueTreeState&);
    ~BrimsoltaAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    /** The parameter index of a slider, in the processor's parameter order; -1 for every
        other component, the "Monitor" switch included. */
    int getControlParameterIndex (juce::Component&) override;

    /** Copies the two meter values (in dB) and the detected order from the processor. */
    void timerCallback() override;

    QjLookAndFeel lookAndFeel;
    juce::AudioProcessorValueTreeState& parameters;

    Slider_reverse azimuthSlider;
    std::unique_ptr<SliderAttachment> azimuthAttachment;
    juce::Label azimuthLabel { {}, "Azimuth" };

    juce::Slider elevationSlider;
    std::unique_ptr<SliderAttachment> elevationAttachment;
    juce::Label elevationLabel { {}, "Elevation" };

    juce::Slider focusSlider;
    std::unique_ptr<SliderAttachment> focusAttachment;
    juce::Label focusLabel { {}, "Focus" };

    juce::Slider frequencySlider;
    std::unique_ptr<SliderAttachment> frequencyAttachment;
    juce::Label frequencyLabel { {}, "Frequency" };

    juce::Slider bandwidthSlider;
    std::unique_ptr<SliderAttachment> bandwidthAttachment;
    juce::Label bandwidthLabel { {}, "Bandwidth" };

    juce::Slider thresholdSlider;
    std::unique_ptr<SliderAttachment> thresholdAttachment;
    juce::Label thresholdLabel { {}, "Threshold" };

    juce::Slider ratioSlider;
    std::unique_ptr<SliderAttachment> ratioAttachment;
    juce::Label ratioLabel { {}, "Ratio" };

    juce::Slider attackSlider;
    std::unique_ptr<SliderAttachment> attackAttachment;
    juce::Label attackLabel { {}, "Attack" };

    juce::Slider releaseSlider;
    std::unique_ptr<SliderAttachment> releaseAttachment;
    juce::Label releaseLabel { {}, "Release" };

    juce::ToggleButton monitorButton;
    std::unique_ptr<ButtonAttachment> monitorAttachment;

    /** Never added: they hold the section titles' texts and bounds, which paint draws. */
    juce::Label virtualMicTitle { {}, "Virtual Microphone" };
    juce::Label deEsserTitle { {}, "De-esser" };

    juce::Rectangle<int> virtualMicFrame;
    juce::Rectangle<int> deEsserFrame;

    LevelMeter gainMeter;
    LevelMeter levelMeter;

    BrimsoltaAudioProcessor& audioProcessor;

    OrderDisplay orderDisplay;

private:
    void addControl (juce::Slider&, std::unique_ptr<SliderAttachment>&, juce::Label&, const juce::String& parameterID,
                     juce::Slider::SliderStyle, int textBoxWidth, const juce::String& suffix);

    /** The sliders in the processor's parameter order. */
    std::array<juce::Slider*, 9> slidersInParameterOrder() noexcept;

    vqk::ui::ScreenshotShortcut screenshotShortcut { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrimsoltaAudioProcessorEditor)
};
