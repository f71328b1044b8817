/*
 * Builds the de-esser's window, binds its controls to the parameters and shows what the processor
 * measures. The constructor adds and binds the controls, then sets the size, which runs resized();
 * that computes the two panel frames and title bounds which paint() later draws. From then on a
 * timer polls the processor's two levels and detected order, so the processor never calls into the
 * editor. Settings travel through the attachments alone.
 */
#include "BrimsoltaAudioProcessorEditor.h"

#include "EditorScreenshots.h"
#include "Palette.h"
#include "ProductIdentity.h"

namespace
{
    constexpr int editorWidth = 350;
    // Everything above the footer: 10 margin + 225 upper panel + 10 gap + 125 lower panel = 370.
    // Changing a panel height in resized() means changing this too.
    constexpr int contentHeight = 370;
    constexpr int pollingPeriodMs = 33;
    constexpr float panelCornerSize = 8.0f;

    /** Linear meter value to dB; silence, negative values and NaN give -100. */
    float toDecibels (float linear) noexcept
    {
        // The floor also catches tiny levels: 0.000001 would be -120 dB and gives -100, while 0.5
        // gives about -6.
        return juce::Decibels::gainToDecibels (linear, -100.0f);
    }

    /** Gives each component a column of the row, cw wide, from the left; the last one takes
        what is left when lastTakesRest is set. */
    void layOutColumns (juce::Rectangle<int> row, int cw, std::initializer_list<juce::Component*> components,
                        bool lastTakesRest)
    {
        auto index = 0;

        for (auto* component : components)
        {
            const auto isLast = ++index == (int) components.size();
            // The row is a copy that shrinks with every column taken, so what remains at the last
            // component is the rest. With a width of 250 and cw 83, the last one gets 84 if it
            // takes the rest, otherwise 83 with one pixel left over.
            component->setBounds (isLast && lastTakesRest ? row : row.removeFromLeft (cw));
        }
    }
}

BrimsoltaAudioProcessorEditor::BrimsoltaAudioProcessorEditor (BrimsoltaAudioProcessor& p,
                                                              juce::AudioProcessorValueTreeState& state)
    : AudioProcessorEditor (p),
      parameters (state),
      audioProcessor (p)
{
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    setLookAndFeel (&lookAndFeel);

    addAndMakeVisible (gainMeter);
    gainMeter.setFromTop();
    gainMeter.setRangeDb (-20.0f);
    // 0 dB is a gain of 1, shown until the first timer tick brings the real value.
    gainMeter.setLevels (0.0f, 0.0f);
    gainMeter.setBarColour (juce::Colours::red.darker (0.4f));
    gainMeter.setScaleColour (vqk::ui::outlineGrey);

    addAndMakeVisible (levelMeter);
    levelMeter.setRangeDb (-60.0f);
    levelMeter.setBarColour (juce::Colours::green.darker (0.4f));
    levelMeter.setScaleColour (vqk::ui::outlineGrey);

    using Style = juce::Slider::SliderStyle;
    // The two bytes form one UTF-8 character; the encoding is named because String's plain char
    // constructor expects ASCII.
    const juce::String degrees (juce::CharPointer_UTF8 ("\xc2\xb0"));

    addControl (azimuthSlider, azimuthAttachment, azimuthLabel, "virtualMicAzimuth", Style::Rotary, 55, degrees);
    addControl (elevationSlider, elevationAttachment, elevationLabel, "virtualMicElevation", Style::LinearVertical, 70, degrees);
    addControl (focusSlider, focusAttachment, focusLabel, "virtualMicFocus", Style::RotaryVerticalDrag, 70, "%");
    addControl (frequencySlider, frequencyAttachment, frequencyLabel, "bandCentre", Style::RotaryVerticalDrag, 70, " Hz");
    addControl (bandwidthSlider, bandwidthAttachment, bandwidthLabel, "bandWidth", Style::RotaryVerticalDrag, 70, " Oct.");
    addControl (thresholdSlider, thresholdAttachment, thresholdLabel, "threshold", Style::RotaryVerticalDrag, 70, " dB");
    addControl (ratioSlider, ratioAttachment, ratioLabel, "ratio", Style::RotaryVerticalDrag, 70, " : 1");
    addControl (attackSlider, attackAttachment, attackLabel, "attackTime", Style::RotaryVerticalDrag, 70, " ms");
    addControl (releaseSlider, releaseAttachment, releaseLabel, "releaseTime", Style::RotaryVerticalDrag, 70, " ms");

    // One full turn from six o'clock to six o'clock, drawn from twelve o'clock.
    azimuthSlider.setRotaryParameters (juce::MathConstants<float>::pi, 3.0f * juce::MathConstants<float>::pi, false);
    azimuthSlider.getProperties().set ("fromCentre", true);
    elevationSlider.getProperties().set ("FromCentre", true);

    addAndMakeVisible (monitorButton);
    monitorAttachment = std::make_unique<ButtonAttachment> (parameters, "monitorBand", monitorButton);
    monitorButton.setButtonText ("Monitor");

    addAndMakeVisible (orderDisplay);

    // Calls resized() synchronously, so it comes after the children have been added and
    // configured.
    setSize (editorWidth, contentHeight + lookAndFeel.footerHeight);
    startTimer (pollingPeriodMs);
}

// Detaches the look-and-feel while it still exists: it is a member and is destroyed before the
// Component base, and JUCE asserts when a look-and-feel is deleted while a component still refers
// to it.
BrimsoltaAudioProcessorEditor::~BrimsoltaAudioProcessorEditor()
{
    // The desktop default is left as it is: the framework holds it by weak reference and
    // falls back to its own look-and-feel once this one is gone.
    setLookAndFeel (nullptr);
}

// Adds a slider with its caption and binds it to the parameter. In the class each attachment is
// declared after its slider, so it is destroyed first and never outlives the slider it listens to.
void BrimsoltaAudioProcessorEditor::addControl (juce::Slider& slider, std::unique_ptr<SliderAttachment>& attachment,
                                                juce::Label& caption, const juce::String& parameterID,
                                                juce::Slider::SliderStyle style, int textBoxWidth,
                                                const juce::String& suffix)
{
    addAndMakeVisible (slider);
    addAndMakeVisible (caption);
    caption.setFont (lookAndFeel.labelFont);
    caption.setJustificationType (juce::Justification::centred);

    // The attachment copies range, interval and default from the parameter.
    attachment = std::make_unique<SliderAttachment> (parameters, parameterID, slider);

    slider.setSliderStyle (style);
    // False means not read-only: values can also be typed into the box.
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, textBoxWidth, 15);
    slider.setTextValueSuffix (suffix);
}

// The position in this array is the parameter index reported to the host, so a parameter inserted
// or moved in the processor needs the same change here. The order of the addControl calls has no
// such meaning.
std::array<juce::Slider*, 9> BrimsoltaAudioProcessorEditor::slidersInParameterOrder() noexcept
{
    return { &azimuthSlider, &elevationSlider, &focusSlider, &frequencySlider, &bandwidthSlider,
             &thresholdSlider, &ratioSlider, &attackSlider, &releaseSlider };
}

//==============================================================================
void BrimsoltaAudioProcessorEditor::paint (juce::Graphics& g)
{
    lookAndFeel.drawTitleBar (g, getLocalBounds(), vqk::ui::productTitle);

    // Shadows go first so that the panel fills cover the parts lying under them.
    lookAndFeel.drawPanelShadow (g, virtualMicFrame, panelCornerSize);
    lookAndFeel.drawPanelShadow (g, deEsserFrame, panelCornerSize);

    g.setColour (vqk::ui::panelGrey);
    g.fillRoundedRectangle (virtualMicFrame.toFloat(), panelCornerSize);
    g.fillRoundedRectangle (deEsserFrame.toFloat(), panelCornerSize);

    g.setFont (lookAndFeel.titleFont.withHeight (20.0f));
    g.setColour (juce::Colours::white);

    // Only text and bounds are taken from the labels; font and colour are the ones set on the
    // graphics context above.
    for (auto* title : { &virtualMicTitle, &deEsserTitle })
        g.drawText (title->getText(), title->getBounds().translated (5, 0), juce::Justification::topLeft, true);
}

bool BrimsoltaAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    // Returning false lets JUCE offer the key to the parent component.
    return vqk::ui::handleScreenshotKeyPress (*this, key);
}

void BrimsoltaAudioProcessorEditor::resized()
{
    const auto footerHeight = lookAndFeel.footerHeight;
    auto area = getLocalBounds().withTrimmedLeft (10).withTrimmedRight (10).withTrimmedTop (10)
                                .withTrimmedBottom (footerHeight);

    // The meters take 35 pixels on each side, 5 of them as a gap, which leaves 350 - 20 - 70 = 260
    // for the panels.
    levelMeter.setBounds (area.removeFromLeft (35).withTrimmedRight (5));
    gainMeter.setBounds (area.removeFromRight (35).withTrimmedLeft (5));

    deEsserFrame = area.removeFromTop (225);
    area.removeFromTop (10);
    virtualMicFrame = area.removeFromTop (125);

    // Upper section: title and switch, then two rows of three knobs with their captions.
    auto inner = deEsserFrame.reduced (5);
    const auto titleRow = inner.removeFromTop (20);
    const auto half = (int) (inner.getWidth() * 0.5);
    deEsserTitle.setBounds (deEsserFrame.getX(), deEsserFrame.getY(), half, 20);
    monitorButton.setBounds (titleRow.withTrimmedLeft (half));

    // After the title row inner is 250 x 195, so a knob is (int) (97.5 - 20) = 77 high and a
    // column 250 / 3 = 83 wide. The second caption row takes what is left, 195 - 77 - 20 - 5 - 77
    // = 16 pixels, as removeFromTop never takes more than there is.
    const auto knobHeight = juce::jmin (inner.getHeight(), (int) (inner.getHeight() * 0.5 - 20));
    const auto columnWidth = inner.getWidth() / 3;

    layOutColumns (inner.removeFromTop (knobHeight), columnWidth, { &frequencySlider, &bandwidthSlider, &thresholdSlider }, false);
    layOutColumns (inner.removeFromTop (20), columnWidth, { &frequencyLabel, &bandwidthLabel, &thresholdLabel }, false);
    inner.removeFromTop (5);
    layOutColumns (inner.removeFromTop (knobHeight), columnWidth, { &ratioSlider, &attackSlider, &releaseSlider }, false);
    layOutColumns (inner.removeFromTop (20), columnWidth, { &ratioLabel, &attackLabel, &releaseLabel }, false);

    // Lower section: the title over the whole frame, one row of three controls; the last
    // column takes the rest of the width.
    virtualMicTitle.setBounds (virtualMicFrame.withHeight (20));
    // Leaves 125 - 10 - 20 = 95 pixels, used up exactly by the 75 of the controls and the 20 of
    // the captions. The column width of the upper section still fits because both frames are
    // equally wide.
    inner = virtualMicFrame.reduced (5).withTrimmedTop (20);

    layOutColumns (inner.removeFromTop (75), columnWidth, { &azimuthSlider, &elevationSlider, &focusSlider }, true);
    layOutColumns (inner.removeFromTop (20), columnWidth, { &azimuthLabel, &elevationLabel, &focusLabel }, true);

    // Placed from the window's bottom edge, since the footer was cut off area at the start.
    orderDisplay.setBounds (10, getHeight() - footerHeight + 5, 30, 30);
}

int BrimsoltaAudioProcessorEditor::getControlParameterIndex (juce::Component& component)
{
    const auto sliders = slidersInParameterOrder();

    // Compares addresses, so only the slider objects themselves match; thresholdSlider, for
    // example, gives 5.
    for (size_t index = 0; index < sliders.size(); ++index)
        if (sliders[index] == &component)
            return (int) index;

    return -1;
}

// Runs on the message thread, so it may touch the components directly; the processor's values are
// read through load() because the audio thread may be changing them.
void BrimsoltaAudioProcessorEditor::timerCallback()
{
    gainMeter.setLevels (toDecibels (audioProcessor.gainLevel.load()), -100.0f);
    levelMeter.setLevels (toDecibels (audioProcessor.detectionLevel.load()), -100.0f);

    // Read once, so that the value compared is also the value stored and drawn.
    const auto order = audioProcessor.currentOrder.load();

    // The badge repaints only on a change, not on each of the roughly 30 ticks a second.
    if (order != orderDisplay.order)
    {
        orderDisplay.order = order;
        orderDisplay.repaint();
    }
}
