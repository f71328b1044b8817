#pragma once

#include "ConversionFailureNotice.h"
#include "PleaseWaitComponent.h"
#include "QjLookAndFeel.h"

class HalvenorAudioProcessorEditor;

/** The panel in which the user manages Tarvelune's binaural filter sets: it lists the stored
    sets and the built-in one, applies the selected one with "Use HRTF", and converts a new
    SOFA file into a stored set with "Load New .SOFA".

    It covers the whole editor, which shows it with its "HRTF" button; "X" hides it again.
    The conversion runs on the processor's worker thread: this panel places the request and
    collects the result on its 33 ms timer, so a conversion survives the editor being closed,
    and the manager of the next editor reports it.
*/
class HrtfManager  : public juce::Component,
                     public juce::Button::Listener,
                     public juce::ListBoxModel,
                     public juce::Timer
{
public:
    explicit HrtfManager (HalvenorAudioProcessorEditor& owner);
    ~HrtfManager() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void buttonClicked (juce::Button*) override;

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void selectedRowsChanged (int lastRowSelected) override;

    void timerCallback() override;

    /** The file chooser's completion: asks the processor to convert the chosen file. An
        empty file (the dialog was cancelled) changes nothing. */
    void onHrtfFileChosen (const juce::File& result);

    /** One plain sentence on why a conversion ended with this result code (not 0). */
    static juce::String conversionFailureReason (int resultCode);

private:
    void updateButtons();
    void collectFinishedConversion();
    void addSetName (const juce::String& name);

    QjLookAndFeel lookAndFeel;
    HalvenorAudioProcessorEditor& editor;

    juce::TextButton closeButton;
    juce::ListBox hrtfList;

    /** Stored sets first, sorted by name, then the built-in set. */
    juce::StringArray hrtfNames;
    juce::String selectedHrtf;

    juce::TextButton loadButton;
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::TextButton useButton;
    PleaseWaitComponent pleaseWait;
    juce::Label statusLabel;
    ConversionFailureNotice failureNotice;

    friend struct TarveluneEditorTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HrtfManager)
};
