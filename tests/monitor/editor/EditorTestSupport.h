#pragma once

#include <gtest/gtest.h>

#include "HalvenorAudioProcessorEditor.h"
#include "ProcessorTestHelpers.h"
#include "TemporaryAppData.h"

#include <chrono>
#include <memory>

/** The editor's and the HRTF manager's parts that the tests look at. */
struct TarveluneEditorTestAccess
{
    using Editor = HalvenorAudioProcessorEditor;

    static juce::ComboBox& methodBox (Editor& e)          { return e.methodBox; }
    static juce::Slider& gainSlider (Editor& e)           { return e.gainSlider; }
    static juce::Label& gainLabel (Editor& e)             { return e.gainLabel; }
    static juce::Label& currentHrtfLabel (Editor& e)      { return e.currentHrtfLabel; }
    static juce::Rectangle<int> gainPanel (Editor& e)     { return e.gainPanel; }
    static MethodImageDraw& methodImage (Editor& e)       { return e.methodImage; }
    static OrderDisplay& orderDisplay (Editor& e)         { return e.orderDisplay; }
    static HrtfManager& hrtfManager (Editor& e)           { return *e.hrtfManager; }
    static juce::TextButton& hrtfButton (Editor& e)       { return e.hrtfButton; }
    static juce::Label& sampleRateLabel (Editor& e)       { return e.sampleRateLabel; }
    static juce::Label& hrtfMissingLabel (Editor& e)      { return e.hrtfMissingLabel; }

    static juce::TextButton& closeButton (HrtfManager& m) { return m.closeButton; }
    static juce::ListBox& hrtfList (HrtfManager& m)       { return m.hrtfList; }
    static const juce::StringArray& hrtfNames (HrtfManager& m) { return m.hrtfNames; }
    static const juce::String& selectedHrtf (HrtfManager& m)   { return m.selectedHrtf; }
    static juce::TextButton& loadButton (HrtfManager& m)  { return m.loadButton; }
    static juce::TextButton& useButton (HrtfManager& m)   { return m.useButton; }
    static PleaseWaitComponent& pleaseWait (HrtfManager& m)    { return m.pleaseWait; }
    static juce::Label& statusLabel (HrtfManager& m)      { return m.statusLabel; }
    static ConversionFailureNotice& failureNotice (HrtfManager& m) { return m.failureNotice; }
};

using Access = TarveluneEditorTestAccess;

/** The name of the set that travels inside the plug-in, as the manager lists it. */
inline const juce::String builtInName ("Google Resonance (YouTube360)");

/** A processor on a scratch application-data folder, prepared in a plain host with its 64
    input channels, and its editor. */
class TarveluneEditorTest  : public ::testing::Test
{
protected:
    void makeProcessor (int method = 3, double rate = 48000.0, int block = 256)
    {
        editor = nullptr;
        processor = makePreparedProcessor (method, rate, block);
    }

    HalvenorAudioProcessorEditor& makeEditor()
    {
        if (processor == nullptr)
            makeProcessor();

        editor = nullptr;
        editor.reset (dynamic_cast<HalvenorAudioProcessorEditor*> (processor->createEditor()));
        return *editor;
    }

    /** One timer period of the editor and of its HRTF manager. */
    void tick()
    {
        editor->timerCallback();
        manager().timerCallback();
    }

    HrtfManager& manager() { return Access::hrtfManager (*editor); }

    /** Runs until the conversion has finished, for at most the given time. */
    bool waitForConversion (int seconds)
    {
        return waitUntil ([this] { return processor->loaderDone(); }, std::chrono::seconds (seconds));
    }

    void TearDown() override
    {
        editor = nullptr;
        processor = nullptr;
    }

    TemporaryAppData appData;
    std::unique_ptr<HalvenorAudioProcessor> processor;
    std::unique_ptr<HalvenorAudioProcessorEditor> editor;
};

inline int rowOf (HrtfManager& m, const juce::String& name)
{
    return Access::hrtfNames (m).indexOf (name);
}
