#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

#include "AmbisonicOrderDetector.h"
#include "FilterSet.h"
#include "MidSideConvolution.h"
#include "MonitorBusLayouts.h"

class SofaHrirInterpolator;

/** Tarvelune's audio processor: renders ambisonic input (ACN/SN3D) to stereo by a
    cardioid stereo decode, UHJ super stereo (IIR or FIR phase network) or binaural
    rendering, followed by an output gain.

    It is also the worker thread "SofaProcess" that converts SOFA files into binaural
    filter sets on request.
*/
class HalvenorAudioProcessor  : public juce::AudioProcessor,
                                public juce::Thread
{
public:
    /** Builds the processor for the host and plug-in format in hand. */
    HalvenorAudioProcessor();

    /** Builds the processor with given bus rules (host kind and version, format limits). */
    explicit HalvenorAudioProcessor (const MonitorBusRules& rules);

    ~HalvenorAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override                 { return "Tarvelune"; }
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override                            {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override                { return 0.0; }
    bool acceptsMidi() const override                           { return false; }
    bool producesMidi() const override                          { return false; }
    void reset() override;
    juce::AudioProcessorEditor* createEditor() override;        // defined by the editor library
    bool hasEditor() const override;
    int getNumPrograms() override                               { return 1; }
    int getCurrentProgram() override                            { return 0; }
    void setCurrentProgram (int) override                       {}
    const juce::String getProgramName (int) override            { return {}; }
    void changeProgramName (int, const juce::String&) override  {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout&) const override;

    //==============================================================================
    /** The rules for the host of this process and the format this processor is loaded as. */
    static MonitorBusRules defaultBusRules();

    static BusesProperties makeBusesProperties (const MonitorBusRules&);
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    /** "Stereo Decode", "UHJ Super Stereo (IIR)", "UHJ Super Stereo (FIR)", "Binaural" for
        0 to 3 (the value truncated), an empty string otherwise. */
    static juce::String methodToText (float value, int maximumLength);

    /** 128 samples for the UHJ FIR method, 0 for every other. */
    void updateLatencyForMethod (int methodIndex);

    /** Selects the binaural filter set of that name (the built-in one or a stored one) and
        loads it for the current order and rate. Called on the message thread; the set is read
        on a loader thread and the audio thread hands it to the binaural renderer. */
    void loadHrtfSet (juce::String setName);

    /** The built-in filters for the current order and rate: (order + 1)^2 channels of 256
        samples, or no channels where no data exist. */
    juce::AudioBuffer<float> loadBuiltInFilterSet() const;

    /** The name of the filter set in use, which the state saves as "currentHRTF". */
    juce::String getCurrentHrtfName() const;

    /** The folder that holds the stored filter sets, one folder per set. */
    const juce::File hrtfsFolder;

    //==============================================================================
    /** The conversion request protocol between the HRTF manager and the worker thread. */
    enum class LoaderState : int { idle, requested, busy, done };

    /** Asks the worker thread to convert a SOFA file into a stored filter set, and starts
        it. Refused (false) while a request waits or a conversion runs, or for an empty path. */
    bool requestConversion (const juce::String& path);

    bool loadRequested() const noexcept  { return loaderState.load (std::memory_order_acquire) == LoaderState::requested; }
    bool loaderBusy() const noexcept     { return loaderState.load (std::memory_order_acquire) == LoaderState::busy; }
    bool loaderDone() const noexcept     { return loaderState.load (std::memory_order_acquire) == LoaderState::done; }

    /** Takes a finished conversion's result and makes room for the next request; the state
        must be done (otherwise nothing changes and -1 is returned). */
    int collectConversionResult();

    /** The SOFA file of the last request. */
    juce::String getSofaPath() const;

    /** The worker thread "SofaProcess". */
    void run() override;

    /** Identifiers of the state's extra properties. */
    static const juce::Identifier& defaultHrtfId();
    static const juce::Identifier& customHrtfPathId();
    static const juce::Identifier& currentHrtfId();

    static constexpr const char* stateType = "JrqveluneParams";
    static constexpr int firLatencySamples = 128;

    /** Partition size of both convolution renderers, whatever the host's block size (the
        benchmarks in bench/monitor show the choice). */
    static constexpr int convolutionPartitionSize = 128;

    /** Where each ACN channel goes in binaural rendering: the channels of negative degree m,
        which change sign between the ears, into the side sum, all others into the mid sum. */
    static std::vector<MidSideConvolution::Output> binauralOutputs (int numChannels);

    //==============================================================================
    const MonitorBusRules busRules;

    /** Highest ambisonic order the buses can carry (7, or 10 in REAPER 7 and later). */
    const int maxOrder;

    juce::AudioProcessorValueTreeState parameters;

    /** Decode method in use: 0 stereo decode, 1 UHJ (IIR), 2 UHJ (FIR), 3 binaural. */
    std::atomic<int> method { 0 };

    const juce::String builtInHrtfName { "Google Resonance (YouTube360)" };

    /** Ambisonic order in use, written by the audio thread. */
    std::atomic<int> currentOrder { 7 };

    /** Result of the last conversion (0 done, a nonzero code per failure), -1 until one
        has finished; valid once loaderDone() holds. */
    std::atomic<int> loadResult { -1 };

    /** True when the last prepared rate is one of 44.1, 48, 88.2, 96 and 192 kHz. */
    std::atomic<bool> filtersAvailable { false };
    std::atomic<double> preparedSampleRate { 44100.0 };

    /** The filter set that plays, or that the renderer is fading into, was found. While no
        audio runs, a set that the loader has read for the audio thread counts as soon as it
        is there, as long as it is the one wanted. */
    bool hrtfLoadedFromFile() const noexcept    { return (reportedRecord() & foundRecord::found) != 0; }

    /** That set was looked for at a rate with filter sets, so hrtfLoadedFromFile says
        something. */
    bool hrtfLookedUp() const noexcept          { return (reportedRecord() & foundRecord::lookedUp) != 0; }

    /** prepareToPlay has run at least once: until then no rate is in use. */
    bool wasPrepared() const noexcept           { return wantedRate.load() >= 0; }

    /** Binaural rendering is silent for want of a file: the set in use was looked for at a
        rate with filter sets and has none for the order. (At a rate without filter sets W
        passes to both ears whatever set is chosen.) */
    bool isFilterSetMissing() const noexcept
    {
        const auto record = reportedRecord();
        return filtersAvailable.load() && (record & foundRecord::flags) == foundRecord::lookedUp;
    }

    AmbisonicOrderDetector orderDetector { 0, 10, 7 };

private:
    void processChunk (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, int chans, int methodIndex);
    void decodeStereo (juce::AudioBuffer<float>& out, int start, int n);
    void decodeUhjIir (juce::AudioBuffer<float>& out, int start, int n);
    void decodeUhjFir (juce::AudioBuffer<float>& out, int start, int n);
    void mixUhj (juce::AudioBuffer<float>& out, int start, int n);
    void decodeBinaural (juce::AudioBuffer<float>& out, int start, int n, int chans);
    void applyOutputGain (juce::AudioBuffer<float>& buffer);

    static bool isSupportedRate (double sampleRate) noexcept;

    class FilterSetLoader;

    /** The set that a load would install now. */
    FilterSetTag wantedFilterSetTag() const noexcept;
    /** Reads the wanted set on the calling thread (never the audio thread). A set that cannot
        be read is the set not found; null only when memory ran out, for the set or for the
        spectra of its filters. */
    std::unique_ptr<PreparedFilterSet> readWantedFilterSet() const noexcept;
    /** While no audio runs: installs a set at once and records it as installed. */
    void installFilterSet (std::unique_ptr<PreparedFilterSet> set);
    /** The found record that hrtfLoadedFromFile and hrtfLookedUp tell: the installed set's, or
        that of a set the loader has read for the audio thread while it is still wanted and
        not installed yet. */
    std::uint64_t reportedRecord() const noexcept;
    std::uint64_t installedTag() const noexcept { return foundRecord::tagOf (installedRecord.load()); }
    /** Audio thread: takes a set that the loader has read into the renderer, when it is still
        wanted, and lets go of a set waiting there that is not wanted any more; the renderer
        crossfades into the set it holds from its next partition on. */
    void installPendingFilterSet() noexcept;
    /** The UHJ FIR method's filters at a supported rate; null when they cannot be made. */
    std::unique_ptr<ConvolutionSet> makeUhjFirSet (int sampleRate) const noexcept;
    /** Makes the loader read the set in use again when it has the given name: its files have
        just been converted anew. */
    void readSetAgainIfInUse (const juce::String& setName);

    /** Names the wanted set; a new name, or readAgain, makes the loader read it. */
    void setCurrentHrtfName (const juce::String& name, bool readAgain = false);

    /** What the worker runs for a request: the SOFA conversion (a seam for the tests). */
    using Conversion = std::function<int (SofaHrirInterpolator&, const juce::String& sofaPath, const juce::File& hrtfsFolder,
                                          const std::function<bool()>& shouldCancel)>;
    Conversion conversion;

    /** One request's conversion; whatever it throws becomes a failure code. */
    int runConversion (const juce::String& path) noexcept;

    /** The set's name and the last conversion's path live here, not in the state tree: a host
        may copy or replace the tree on a thread of its own at any moment, and the framework
        locks only its own use of it. Saving writes them into the copy it saves. */
    mutable juce::CriticalSection nameLock;
    juce::String currentHrtfName;
    juce::String sofaPath;
    juce::String customHrtfPath;
    std::atomic<std::uint32_t> nameGeneration { 0 };

    std::atomic<int> wantedOrder { 7 };
    std::atomic<int> wantedRate { -1 };   // -1 before the first prepareToPlay, 0 for a rate without filter sets
    // The found records of the set installed in the renderer (the one that plays, or that
    // it fades into) and of the set in pendingSet, written before that set is handed over.
    std::atomic<std::uint64_t> installedRecord { foundRecord::none };
    std::atomic<std::uint64_t> pendingRecord { foundRecord::none };
    std::atomic<PreparedFilterSet*> pendingSet { nullptr };

    // The audio thread's: the set that waits in the renderer for a crossfade to end, and
    // the record of what was installed before it, which counts again when it is let go of.
    std::uint64_t stagedTag = 0;
    std::uint64_t recordBeforeStaged = foundRecord::none;

    std::atomic<LoaderState> loaderState { LoaderState::idle };

    int lastOrder = 7;
    int lastMethod = 0;
    float lastGain = 1.0f;

    /** Largest block the work buffers hold; longer host blocks are processed in pieces. */
    int preparedBlockSize = 0;

    juce::AudioBuffer<float> ambiBuffer;

    /** The UHJ IIR method's quadrature path (W and X, as channels 0 and 3); its reference
        path filters ambiBuffer in place. */
    juce::AudioBuffer<float> uhjQuadratureBuffer;

    /** The UHJ FIR method's inputs: the encoding is linear, so its mix is formed before the
        filters (see decodeUhjFir). */
    juce::AudioBuffer<float> uhjFirMix;

    std::array<juce::IIRFilter, 16> referenceAllpasses, quadratureAllpasses;
    std::array<juce::IIRFilter, 4> referenceDelays;

    /** The transforms of both renderers and of the loader's filter spectra; made by the
        first prepareToPlay and kept (the partition size never changes). */
    std::shared_ptr<const PartitionTransform> partitionTransform;

    /** The UHJ FIR method's reference and quadrature filters, as one renderer: the sum
        through the reference filter into mid, the difference's reference and quadrature
        parts into side. */
    MidSideConvolution uhjFirs;

    /** Binaural rendering: each ACN channel convolved with its filter, summed into the
        ears in the frequency domain. */
    MidSideConvolution channelConvolutions;

    std::unique_ptr<SofaHrirInterpolator> sofaInterpolator;
    std::unique_ptr<FilterSetLoader> filterSetLoader;

    std::atomic<float>* methodValue = nullptr;
    std::atomic<float>* gainDbValue = nullptr;

    friend struct HalvenorProcessorTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvenorAudioProcessor)
};
