#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "AmbisonicOrderDetector.h"
#include "GainComputer.h"
#include "MultiChannelSmoothIirFilter.h"
#include "SmoothIirFilter.h"
#include "VirtualMicrophone.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

/** Brimsolta's audio processor: an ambisonic de-esser.

    A steerable virtual microphone forms a mono detection signal, two filters isolate the
    band between two edges, and a feed-forward gain computer turns that band's level into
    one gain per sample. The same band of every channel up to the detected order is
    inverted and multiplied by that gain, while the bands below and above pass unchanged;
    channels above the detected order are silent.

    The signal path (processBlock, updateBandFilters, updateGainComputerSettings) lives in
    BrimsoltaSignalPath.cpp.
*/
class BrimsoltaAudioProcessor : public juce::AudioProcessor
{
public:
    BrimsoltaAudioProcessor();
    ~BrimsoltaAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    void reset() override;

    // Both defined by the editor library.
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static BusesProperties makeBusesProperties();
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    /** The full bus rule: ambisonic orders 1 to 5 or 64 discrete channels in, the same out.
        (The framework cannot build ambisonic sets of orders 6 and 7, so a 7th-order bus is
        carried as 64 discrete channels.) */
    static bool isLayoutAdmissible (const BusesLayout& layouts);

    /** The narrower rule of the VST 3 build: that wrapper only describes ambisonic buses up
        to 3rd order correctly, so every other layout is refused there. */
    static bool isLayoutAdmissibleForVst3 (const BusesLayout& layouts);

    /** Type of the state tree and root tag of the saved state. */
    static const juce::Identifier stateType;

    juce::AudioProcessorValueTreeState parameters;

    std::atomic<int> currentOrder { 7 };
    std::atomic<float> detectionLevel { 0.0f };
    std::atomic<float> gainLevel { 1.0f };

    const int maxOrder = 7;

private:
    void prepareFilters (double sampleRate, int maximumBlockSize);
    void updateBandFilters();
    void updateGainComputerSettings();

    /** Runs the whole per-block path on samples [start, start + n) of the buffer, n at most
        the prepared number of samples. */
    void processPiece (juce::AudioBuffer<float>& buffer, int start, int n);
    void reprepareBandFilters (int activeChannels);
    void clearBandBuffers() noexcept;

    float focusOrderFor (int order) const noexcept;
    int numBandChannels() const noexcept { return (maxOrder + 1) * (maxOrder + 1); }

    template <typename Function>
    void forEachBandFilter (Function&& function)
    {
        for (auto* filter : { lowPassFilters[0].get(), highPassFilters[0].get(),
                              lowPassFilters[1].get(), highPassFilters[1].get(),
                              allpassLowPass.get(), allpassHighPass.get() })
            function (*filter);
    }

    std::atomic<float>* virtualMicAzimuthValue = nullptr;
    std::atomic<float>* virtualMicElevationValue = nullptr;
    std::atomic<float>* virtualMicFocusValue = nullptr;
    std::atomic<float>* bandCentreValue = nullptr;
    std::atomic<float>* bandWidthValue = nullptr;
    std::atomic<float>* thresholdValue = nullptr;
    std::atomic<float>* ratioValue = nullptr;
    std::atomic<float>* attackTimeValue = nullptr;
    std::atomic<float>* releaseTimeValue = nullptr;
    std::atomic<float>* monitorBandValue = nullptr;

    juce::dsp::ProcessSpec filterSpec { 0.0, 0, 0 };

    std::array<std::unique_ptr<MultiChannelSmoothIirFilter>, 2> lowPassFilters;
    std::array<std::unique_ptr<MultiChannelSmoothIirFilter>, 2> highPassFilters;
    std::unique_ptr<MultiChannelSmoothIirFilter> allpassLowPass;
    std::unique_ptr<MultiChannelSmoothIirFilter> allpassHighPass;
    std::unique_ptr<SmoothIirFilter> detectionLowPass;
    std::unique_ptr<SmoothIirFilter> detectionHighPass;

    juce::SmoothedValue<float> lowEdgeSmoother { 0.0f };
    juce::SmoothedValue<float> highEdgeSmoother { 0.0f };

    juce::AudioBuffer<float> detectionBuffer;
    juce::AudioBuffer<float> lowBandBuffer;
    std::array<juce::AudioBuffer<float>, 2> allpassBuffers;
    juce::AudioBuffer<float> midBandBuffer;
    juce::AudioBuffer<float> highBandBuffer;

    float meterCoefficient = 0.0f;

    GainComputer gainComputer;
    VirtualMicrophone virtualMicrophone { maxOrder };
    std::vector<float> gainVector;
    AmbisonicOrderDetector orderDetector;

    /** Samples per piece: the prepared maximum block size, at least 1; 0 before preparation. */
    int pieceSize = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrimsoltaAudioProcessor)
};
