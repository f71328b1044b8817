/*
 * Builds the plugin window and keeps it in step with the processor. User changes to method and
 * gain reach the parameters through attachments, while a 33 ms timer polls the processor and
 * updates the picture, order badge, HRTF controls and warnings. The HRTF manager is created once,
 * hidden, and laid over the whole window when its button is pressed. Layout is computed in
 * resized(), which also stores the gain panel's rectangle for paint().
 */
#include "HalvenorAudioProcessorEditor.h"

#include "EditorScreenshots.h"
#include "Palette.h"
#include "ProductIdentity.h"

HalvenorAudioProcessorEditor::HalvenorAudioProcessorEditor (HalvenorAudioProcessor& p,
                                                            juce::AudioProcessorValueTreeState& state)
    : juce::AudioProcessorEditor (p),
      audioProcessor (p),
      parameters (state),
      methodValue (state.getRawParameterValue ("method"))
{
    setLookAndFeel (&lookAndFeel);

    addAndMakeVisible (methodBox);
    addAndMakeVisible (methodImage);

    methodNames.addArray ({ "Cardioid decode", "UHJ Super Stereo (IIR)", "UHJ Super Stereo (FIR)", "Binaural" });
    // Item ids start at 1 because a ComboBox reserves 0 for "nothing selected". The items must be
    // in place before the attachment is made, since it selects the parameter's current item at
    // once.
    methodBox.addItemList (methodNames, 1);

    // The attachment maps the item index to the parameter's values 0 to 3.
    methodAttachment = std::make_unique<ComboBoxAttachment> (parameters, "method", methodBox);

    methodBox.setEditableText (false);
    methodBox.setJustificationType (juce::Justification::centred);
    methodBox.setTextWhenNothingSelected ({});
    methodBox.addListener (this);

    addAndMakeVisible (currentHrtfLabel);
    currentHrtfLabel.setFont (juce::Font (9.0f));
    currentHrtfLabel.setJustificationType (juce::Justification::left);
    currentHrtfLabel.setColour (juce::Label::textColourId, juce::Colours::white);

    addAndMakeVisible (gainSlider);
    addAndMakeVisible (gainLabel);

    gainSlider.setSliderStyle (juce::Slider::LinearVertical);
    gainSlider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 75, 20);
    gainSlider.setTextValueSuffix (" dB");
    gainSlider.getProperties().set ("FromCentre", true);

    gainAttachment = std::make_unique<SliderAttachment> (parameters, "gain_dB", gainSlider);

    gainLabel.setText ("Gain", juce::dontSendNotification);
    gainLabel.setFont (lookAndFeel.labelFont);
    gainLabel.setJustificationType (juce::Justification::centred);

    addAndMakeVisible (hrtfButton);
    hrtfButton.setButtonText ("HRTF");
    hrtfButton.addListener (this);

    addAndMakeVisible (orderDisplay);

    addAndMakeVisible (sampleRateLabel);
    sampleRateLabel.setColour (juce::Label::textColourId, juce::Colours::red);
    sampleRateLabel.setJustificationType (juce::Justification::centred);

    addAndMakeVisible (hrtfMissingLabel);
    hrtfMissingLabel.setColour (juce::Label::textColourId, juce::Colours::red);
    hrtfMissingLabel.setColour (juce::Label::backgroundColourId, vqk::ui::shadowBlack.withAlpha (0.6f));
    hrtfMissingLabel.setJustificationType (juce::Justification::centredTop);

    // This calls resized() straight away, so the controls placed there already have their bounds.
    // The HRTF manager does not exist yet, and resized() does not touch it.
    setSize (375, 200);

    hrtfManager = std::make_unique<HrtfManager> (*this);
    addAndMakeVisible (*hrtfManager);
    hrtfManager->setAlwaysOnTop (true);
    // The manager covers the whole editor, so its bounds are taken after setSize(); before that
    // the local bounds would be empty.
    hrtfManager->setBounds (getLocalBounds());
    hrtfManager->setVisible (false);

    // Started last, because the callback uses the controls set up above.
    startTimer (33);
}

HalvenorAudioProcessorEditor::~HalvenorAudioProcessorEditor()
{
    // The attachments detach from their controls, so they go first.
    gainAttachment = nullptr;
    methodAttachment = nullptr;
    // The look-and-feel is a member and is destroyed before the Component base class, which must
    // not be left pointing to it.
    setLookAndFeel (nullptr);
}

//==============================================================================
void HalvenorAudioProcessorEditor::paint (juce::Graphics& g)
{
    lookAndFeel.drawTitleBar (g, getLocalBounds(), vqk::ui::productTitle);

    auto leftPanel = getLocalBounds();
    leftPanel.removeFromBottom (lookAndFeel.footerHeight);
    // At 375 px wide, taking off the 75 px gain column and 10 px on each side leaves the left
    // panel from x = 10 to 290. The gain panel runs from 300 to 365, so 10 px separate the two.
    leftPanel.removeFromRight (gainColumnWidth);
    leftPanel = leftPanel.reduced (10, 0);
    leftPanel.removeFromTop (10);

    // Both shadows come before either fill, so that one panel's shadow cannot darken the other
    // panel's face.
    lookAndFeel.drawPanelShadow (g, leftPanel, 8.0f);
    lookAndFeel.drawPanelShadow (g, gainPanel, 8.0f);

    g.setColour (vqk::ui::panelGrey);
    g.fillRoundedRectangle (leftPanel.toFloat(), 8.0f);
    g.fillRoundedRectangle (gainPanel.toFloat(), 8.0f);
}

void HalvenorAudioProcessorEditor::resized()
{
    auto area = getLocalBounds();
    area.removeFromBottom (lookAndFeel.footerHeight);

    // Kept as a member because paint() draws the panel behind the slider and label from the same
    // rectangle.
    gainPanel = area.removeFromRight (gainColumnWidth);
    gainPanel.removeFromRight (10);
    gainPanel.removeFromTop (10);

    auto gainArea = gainPanel;
    gainLabel.setBounds (gainArea.removeFromBottom (20));
    gainSlider.setBounds (gainArea);

    area = area.reduced (15, 0);
    area.removeFromTop (15);
    methodBox.setBounds (area.removeFromTop (35));

    // Both warnings lie over the top of the method picture instead of taking space from it. They
    // stay readable there because they were added as children after the picture and so are drawn
    // in front of it.
    sampleRateLabel.setBounds (methodBox.getX(), methodBox.getBottom(), methodBox.getWidth(), 20);
    hrtfMissingLabel.setBounds (sampleRateLabel.getX(), sampleRateLabel.getBottom(), sampleRateLabel.getWidth(), 50);
    methodImage.setBounds (area);

    // The button and the name label share the picture's lower edge, the label running the full
    // width beneath the button's column.
    hrtfButton.setBounds (methodImage.getRight() - 50, methodImage.getBottom() - 30, 50, 25);
    currentHrtfLabel.setBounds (methodImage.getX(), methodImage.getBottom() - 22, methodImage.getWidth(), 20);
    orderDisplay.setBounds (10, getHeight() - lookAndFeel.footerHeight + 5, 30, 30);
}

// The result tells JUCE whether the key was used; on false it offers the key to the parent
// component.
bool HalvenorAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    return vqk::ui::handleScreenshotKeyPress (*this, key);
}

int HalvenorAudioProcessorEditor::getControlParameterIndex (juce::Component& component)
{
    return &component == &gainSlider ? 1 : -1;
}

//==============================================================================
void HalvenorAudioProcessorEditor::timerCallback()
{
    // The picture follows the parameter itself, whereas the HRTF controls below follow the
    // processor's own copy of the method.
    methodImage.methodIndex = (int) methodValue->load();
    methodImage.repaint();

    const auto order = audioProcessor.currentOrder.load();

    // The badge is repainted only when the order has changed.
    if (order != orderDisplay.order)
    {
        orderDisplay.order = order;
        orderDisplay.repaint();
    }

    // 3 is the index of "Binaural" in methodNames, so reordering that list would break this test.
    const auto binaural = audioProcessor.method.load() == 3;

    hrtfButton.setVisible (binaural);
    currentHrtfLabel.setVisible (binaural);

    if (binaural)
        currentHrtfLabel.setText ("Current HRTF: \n" + audioProcessor.getCurrentHrtfName(),
                                  juce::dontSendNotification);

    const auto rateText = unsupportedRateText (audioProcessor);
    sampleRateLabel.setText (rateText, juce::dontSendNotification);
    sampleRateLabel.setVisible (rateText.isNotEmpty());

    // A missing filter set is reported here only while the binaural method is in use. The order in
    // the text is the one read at the top of this tick, so it matches the badge.
    if (binaural && audioProcessor.isFilterSetMissing())
    {
        hrtfMissingLabel.setVisible (true);
        hrtfMissingLabel.setText ("HRTF is not available for order " + juce::String (order)
                                      + ". Output silenced. Please reload .sofa file to generate HRTF.",
                                  juce::dontSendNotification);
    }
    else
    {
        hrtfMissingLabel.setVisible (false);
    }
}

// Static, and given the processor, so that the HRTF manager can show the same text. An empty
// result means there is nothing to report, and callers hide their label on it.
juce::String HalvenorAudioProcessorEditor::unsupportedRateText (const HalvenorAudioProcessor& processor)
{
    // Nothing before the first prepareToPlay: a host may open the editor with its audio
    // engine stopped, and no rate is in use then.
    if (! processor.wasPrepared() || processor.filtersAvailable.load())
        return {};

    return "Sample rate " + juce::String (processor.preparedSampleRate.load()) + " Hz is not supported!";
}

// The index is stored, not the item id: "Binaural" has id 4 but index 3, the value the timer
// compares with.
void HalvenorAudioProcessorEditor::comboBoxChanged (juce::ComboBox* box)
{
    // The attachment sets the parameter; the processor copies it into its method at the
    // next block. Writing it here as well lets the HRTF controls follow without audio.
    if (box == &methodBox)
        audioProcessor.method = methodBox.getSelectedItemIndex();
}

// Only visibility changes, so the manager keeps its list and selection between openings. Its own
// timer also runs while it is hidden.
void HalvenorAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    if (button == &hrtfButton)
        hrtfManager->setVisible (true);
}
