#pragma once

#include "EditorScreenshots.h"
#include "HalvenorAudioProcessor.h"
#include "HrtfManager.h"
#include "MethodImageDraw.h"
#include "OrderDisplay.h"
#include "QjLookAndFeel.h"

/** Tarvelune's editor, 375 x 200 and not resizable: the decode-method box with the method's
    picture below it, the gain slider, red status texts for an unsupported sample rate and a
    missing filter set, the name of the set in use, the "HRTF" button that opens the HRTF
    manager, and the order badge in the footer.

    It keeps nothing that must outlive it: every 33 ms it reads again what the processor
    shows through its atomics and accessors.
*/
class HalvenorAudioProcessorEditor  : public juce::AudioProcessorEditor,
                                      public juce::Timer,
                                      public juce::Button::Listener,
                                      public juce::ComboBox::Listener
{
public:
    HalvenorAudioProcessorEditor (HalvenorAudioProcessor&, juce::AudioProcessorValueTreeState&);
    ~HalvenorAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    /** 1 (the index of "gain_dB") for the gain slider, -1 for everything else. */
    int getControlParameterIndex (juce::Component&) override;

    void timerCallback() override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    /** "Sample rate <rate> Hz is not supported!" once the processor has been prepared at a
        rate without filter sets; empty otherwise. */
    static juce::String unsupportedRateText (const HalvenorAudioProcessor&);

    /** The processor, which the HRTF manager reaches through its editor. */
    HalvenorAudioProcessor& audioProcessor;

private:
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    QjLookAndFeel lookAndFeel;
    juce::AudioProcessorValueTreeState& parameters;

    juce::ComboBox methodBox;
    std::unique_ptr<ComboBoxAttachment> methodAttachment;
    juce::Slider gainSlider;
    std::unique_ptr<SliderAttachment> gainAttachment;
    juce::Label gainLabel;
    juce::Label currentHrtfLabel;

    const int gainColumnWidth = 75;
    juce::Rectangle<int> gainPanel;

    juce::StringArray methodNames;
    MethodImageDraw methodImage;
    OrderDisplay orderDisplay;
    std::unique_ptr<HrtfManager> hrtfManager;
    juce::TextButton hrtfButton;
    juce::Label sampleRateLabel;
    juce::Label hrtfMissingLabel;

    std::atomic<float>* methodValue = nullptr;

    vqk::ui::ScreenshotShortcut screenshotShortcut { *this };

    friend struct TarveluneEditorTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvenorAudioProcessorEditor)
};
