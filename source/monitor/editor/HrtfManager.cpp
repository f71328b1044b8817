#include "HrtfManager.h"

#include "ConversionResult.h"
#include "FilterSetNaming.h"
#include "HalvenorAudioProcessorEditor.h"
#include "Palette.h"
#include "Platform.h"
#include "ProductIdentity.h"

#include <algorithm>

namespace
{
    /** The order of the stored sets in the list: natural order (numbers by value, letter case
        aside), and names that differ only in letter case by their characters, so that every
        editor lists them alike. */
    bool comesBefore (const juce::String& a, const juce::String& b)
    {
        const auto natural = a.compareNatural (b);
        return natural != 0 ? natural < 0 : a.compare (b) < 0;
    }

    /** The stored sets' names, sorted. A folder whose name the loader would refuse, or that
        the built-in set would shadow, is left out. */
    juce::StringArray storedSetNames (const juce::File& hrtfsFolder, const juce::String& builtInName)
    {
        juce::StringArray names;

        if (hrtfsFolder == juce::File() || ! hrtfsFolder.isDirectory())
            return names;

        for (const auto& folder : hrtfsFolder.findChildFiles (juce::File::findDirectories, false, "*"))
        {
            const auto name = folder.getFileName();

            if (vqk::hrtf::isValidSetName (name) && ! name.equalsIgnoreCase (builtInName))
                names.add (name);
        }

        std::sort (names.begin(), names.end(), comesBefore);
        return names;
    }

    juce::String fileNameOf (const juce::String& path)
    {
        return juce::File::createFileWithoutCheckingPath (path).getFileName();
    }
}

HrtfManager::HrtfManager (HalvenorAudioProcessorEditor& owner)
    : editor (owner)
{
    auto& processor = editor.audioProcessor;

    setLookAndFeel (&lookAndFeel);

    addAndMakeVisible (closeButton);
    closeButton.setButtonText ("X");
    closeButton.addListener (this);
    closeButton.setColour (juce::TextButton::buttonColourId, vqk::ui::shadowBlack.withAlpha (0.0f));

    addAndMakeVisible (loadButton);
    loadButton.addListener (this);
    loadButton.setButtonText ("Load New .SOFA");

    addAndMakeVisible (useButton);
    useButton.addListener (this);
    useButton.setButtonText ("Use HRTF");

    hrtfNames = storedSetNames (processor.hrtfsFolder, processor.builtInHrtfName);
    hrtfNames.add (processor.builtInHrtfName);

    addAndMakeVisible (hrtfList);
    hrtfList.setRowHeight (20);
    hrtfList.setModel (this);
    hrtfList.setColour (juce::ListBox::textColourId, vqk::ui::textGrey);
    hrtfList.setColour (juce::ListBox::backgroundColourId, vqk::ui::panelGrey);

    addChildComponent (pleaseWait);
    pleaseWait.setAlwaysOnTop (true);

    addAndMakeVisible (statusLabel);
    statusLabel.setColour (juce::Label::backgroundColourId, vqk::ui::shadowBlack.withAlpha (0.6f));
    statusLabel.setColour (juce::Label::textColourId, juce::Colours::red);
    statusLabel.setJustificationType (juce::Justification::centredTop);

    addChildComponent (failureNotice);
    failureNotice.setAlwaysOnTop (true);

    fileChooser = std::make_unique<juce::FileChooser> ("Please select the HRTF file you want to load...",
                                                       vqk::platform::userProfileFolder(), "*.sofa", true, false);

    updateButtons();
    startTimer (33);
}

HrtfManager::~HrtfManager()
{
    setLookAndFeel (nullptr);
}

//==============================================================================
void HrtfManager::paint (juce::Graphics& g)
{
    lookAndFeel.drawTitleBar (g, getLocalBounds(), vqk::ui::productTitle);

    g.setColour (vqk::ui::accentBlue);
    g.drawRoundedRectangle (getLocalBounds().toFloat(), 4.0f, 2.0f);
}

void HrtfManager::resized()
{
    closeButton.setBounds (5, 5, 20, 20);

    auto area = getLocalBounds().reduced (30);
    hrtfList.setBounds (area.removeFromTop (juce::jmin (area.getHeight(), getHeight() / 2)));

    area.removeFromTop (5);
    auto buttonRow = area.removeFromTop (25);
    loadButton.setBounds (buttonRow.removeFromLeft (buttonRow.getWidth() / 2));
    useButton.setBounds (buttonRow);

    statusLabel.setBounds (hrtfList.getX(), getHeight() - lookAndFeel.footerHeight,
                           hrtfList.getWidth(), lookAndFeel.footerHeight - 5);

    const auto w = (float) getWidth(), h = (float) getHeight();
    pleaseWait.setBounds (juce::roundToInt (0.2f * w), juce::roundToInt (0.3f * h),
                          juce::roundToInt (0.6f * w), juce::roundToInt (0.4f * h));
    failureNotice.setBounds (juce::roundToInt (0.1f * w), juce::roundToInt (0.1f * h),
                             juce::roundToInt (0.8f * w), juce::roundToInt (0.7f * h));
}

//==============================================================================
void HrtfManager::buttonClicked (juce::Button* button)
{
    if (button == &closeButton)
    {
        setVisible (false);
    }
    else if (button == &loadButton)
    {
        fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                  [this] (const juce::FileChooser& chooser) { onHrtfFileChosen (chooser.getResult()); });
    }
    else if (button == &useButton)
    {
        // An empty name would silence the output; the button is disabled without a row.
        // loadHrtfSet also stores the name as the state's "currentHRTF".
        if (selectedHrtf.isNotEmpty())
            editor.audioProcessor.loadHrtfSet (selectedHrtf);
    }
}

void HrtfManager::onHrtfFileChosen (const juce::File& result)
{
    if (result == juce::File())
        return;

    auto& processor = editor.audioProcessor;
    const auto path = result.getFullPathName();

    // The built-in set wins over a stored set of its name, so such a set could never be used.
    if (vqk::hrtf::setNameFromPath (path).equalsIgnoreCase (processor.builtInHrtfName))
    {
        failureNotice.show (result.getFileName(), "Its set would have the name of the built-in set. Rename the file and load it again.");
        return;
    }

    failureNotice.setVisible (false);

    if (! processor.requestConversion (path))
        failureNotice.show (result.getFileName(), "Another file is being converted. Load this one when that has finished.");

    updateButtons();
}

//==============================================================================
int HrtfManager::getNumRows()
{
    return hrtfNames.size();
}

void HrtfManager::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    if (rowIsSelected)
        g.fillAll (vqk::ui::accentBlue);

    g.setColour (juce::Colours::white);
    g.drawText (hrtfNames[rowNumber], 4, 0, width - 6, height, juce::Justification::centred, true);
}

void HrtfManager::selectedRowsChanged (int lastRowSelected)
{
    selectedHrtf = juce::isPositiveAndBelow (lastRowSelected, hrtfNames.size()) ? hrtfNames[lastRowSelected] : juce::String();
    updateButtons();
}

//==============================================================================
void HrtfManager::timerCallback()
{
    auto& processor = editor.audioProcessor;

    pleaseWait.setVisible (processor.loaderBusy());

    if (processor.loaderDone())
        collectFinishedConversion();

    // At a rate without filter sets no set can help: the rate alone is named.
    const auto rateText = HalvenorAudioProcessorEditor::unsupportedRateText (processor);

    if (rateText.isNotEmpty())
    {
        statusLabel.setVisible (true);
        statusLabel.setText (rateText, juce::dontSendNotification);
    }
    else if (processor.isFilterSetMissing())
    {
        statusLabel.setVisible (true);
        statusLabel.setText (processor.getCurrentHrtfName()
                                 + " not available for order " + juce::String (processor.currentOrder.load())
                                 + ". Output silenced. Reload .sofa file or load another HRTF.",
                             juce::dontSendNotification);
    }
    else
    {
        statusLabel.setVisible (false);
    }

    updateButtons();
}

void HrtfManager::collectFinishedConversion()
{
    auto& processor = editor.audioProcessor;
    const auto path = processor.getSofaPath();
    const auto result = processor.collectConversionResult();

    if (result == vqk::hrtf::conversionSucceeded)
        addSetName (vqk::hrtf::setNameFromPath (path));
    else
        failureNotice.show (fileNameOf (path), conversionFailureReason (result));
}

void HrtfManager::addSetName (const juce::String& name)
{
    // Set names compare as the file system compares folder names, so that the list shows
    // what a newly opened editor would list: where letter case counts, "MyHead" beside
    // "myhead" is another set; where it does not, the converted set took the place of the
    // listed one, under its new name. The built-in set, last, is not a folder.
    const auto storedSets = hrtfNames.size() - 1;
    auto selected = selectedHrtf;

    for (int i = 0; i < storedSets; ++i)
    {
        if (! vqk::platform::sameFileName (hrtfNames[i], name))
            continue;

        if (hrtfNames[i] == name)
            return;

        if (selected == hrtfNames[i])
            selected = name;

        hrtfNames.remove (i);
        break;
    }

    // Among the stored sets, in order; the built-in set stays last.
    auto index = 0;

    while (index < hrtfNames.size() - 1 && comesBefore (hrtfNames[index], name))
        ++index;

    hrtfNames.insert (index, name);
    hrtfList.updateContent();

    // The list selects by row: keep the selection on the set it was on.
    if (selected.isNotEmpty())
        hrtfList.selectRow (hrtfNames.indexOf (selected));

    hrtfList.repaint();
}

void HrtfManager::updateButtons()
{
    auto& processor = editor.audioProcessor;
    const auto converting = processor.loadRequested() || processor.loaderBusy();

    loadButton.setEnabled (! converting);
    useButton.setEnabled (! converting && selectedHrtf.isNotEmpty());
}

juce::String HrtfManager::conversionFailureReason (int resultCode)
{
    using namespace vqk::hrtf;

    switch (resultCode)
    {
        case conversionSucceeded: return {};
        case sofaLoadFailed:      return "The file could not be read as a SOFA file.";
        case invalidSetName:      return "Its name cannot be used as the name of a filter set.";
        case fileWriteFailed:     return "The filter files could not be written to the filter-set folder.";
        case conversionCancelled: return "The conversion was stopped before it finished.";
        case setNotConvertible:   return "Its measurements cannot give a filter for every direction around the listener.";
        case setTooLarge:         return "It is larger than any measured HRTF set needs (too big a file, too many directions or too long responses).";
        default:                  return "The conversion failed (error " + juce::String (resultCode) + ").";
    }
}
