#pragma once

#include "ConvolutionSet.h"

#include <juce_core/juce_core.h>

#include <array>
#include <memory>
#include <vector>

/** Zero-latency convolution of many inputs into two outputs, uniformly partitioned in the
    frequency domain.

    Each input is convolved with its filter from the installed ConvolutionSet, and the
    results are summed in the frequency domain into a mid and a side spectrum, each input
    into the one it belongs to; left = mid + side and right = mid - side. So however many
    inputs there are, only two inverse transforms run per partition.

    The partition size is the transform's and does not depend on the host's block size. A
    call costs what its length needs: one forward transform per input, the first partition's
    multiply-accumulate and two inverse transforms for each partition it reaches into (a
    short call completes a partial partition, which is what keeps the latency at zero), and
    the older partitions of the filters are summed once per completed partition.

    Inputs from the set's channel count up are left out; before any set is installed every
    input passes unchanged. A call with fewer inputs than before treats the missing ones as
    silent.

    Sets change without clicks: the audio thread takes a new set by pointer, installs it at
    the next partition boundary and crossfades from the old set's output to the new one's
    over 50 ms. Nothing is allocated or freed on the audio thread: sets it lets go of wait in
    a queue until releaseRetired frees them.
*/
class MidSideConvolution
{
public:
    enum class Output { mid, side };

    /** One entry per input: the sum that input belongs to. */
    explicit MidSideConvolution (std::vector<Output> outputOfInput);
    ~MidSideConvolution();

    int getNumInputs() const noexcept               { return (int) outputOf.size(); }

    static constexpr double crossfadeSeconds = 0.05;

    //==============================================================================
    /** Not on the audio thread. Sizes everything for the transform's partition size (once
        per transform) and clears the history; an installed set of that size stays. False
        when memory ran out or the transform is not valid: the outputs are then silent. */
    bool prepare (std::shared_ptr<const PartitionTransform>, double sampleRate);

    /** While no audio runs (after prepare): installs a set at once, without a crossfade, and
        frees the sets held until now. Null, or a set of another partition size, installs the
        pass-through set. */
    void installNow (std::unique_ptr<ConvolutionSet>);

    /** Frees the sets that the audio thread has let go of. From one thread only (the one that
        makes sets), never the audio thread. */
    void releaseRetired();

    //==============================================================================
    // The audio thread.

    /** No set waits for installation and there is room to let go of every set held. */
    bool canTakeSet() const noexcept;

    /** Takes a set (only when canTakeSet holds), to be installed at the next partition
        boundary once no crossfade runs. The renderer owns it from now on. */
    void takeSet (ConvolutionSet*) noexcept;

    /** Takes a set that is not to be installed, only to let go of it (when canTakeSet holds). */
    void retire (ConvolutionSet*) noexcept;

    /** A taken set waits for its installation. */
    bool hasStagedSet() const noexcept              { return staged != nullptr; }

    /** Lets go of the set that waits for its installation, if any: it is never faded in. */
    void dropStagedSet() noexcept;

    /** Clears the history and ends a crossfade. */
    void reset() noexcept;

    /** Renders numSamples of numInputs inputs (channels beyond getNumInputs are ignored).
        The outputs may be the same arrays as inputs. */
    void process (const float* const* inputs, int numInputs, float* left, float* right, int numSamples) noexcept;

    /** A taken set waits for its installation, or is being faded in. */
    bool isChangingSet() const noexcept             { return staged != nullptr || fading != nullptr; }

private:
    struct Slot
    {
        ConvolutionSet* set = nullptr;
        float* tail = nullptr;      // older partitions' sums for the current one: mid, then side
        float* sums = nullptr;      // the same with this piece's first partition added
        float* output = nullptr;    // 2B samples of mid, then of side
    };

    bool isPrepared() const noexcept                { return transform != nullptr; }
    float* window (int input) const noexcept        { return windows.get() + (size_t) input * 2 * (size_t) partitionSize; }
    float* outputSums (float* sums, int input) const noexcept
    {
        return outputOf[(size_t) input] == Output::side ? sums + spectrumStride : sums;
    }

    void startPartition() noexcept;
    void renderPiece (const float* const* inputs, int numInputs, int offset, int n, float* left, float* right) noexcept;
    void transformInputs() noexcept;
    void sumPiece (Slot&) noexcept;
    void endPartition() noexcept;
    void computeTail (Slot&) noexcept;
    void installStaged() noexcept;
    void copyHistory (ConvolutionSet& from, ConvolutionSet& to) const noexcept;
    void deleteHeldSets();

    const std::vector<Output> outputOf;

    std::shared_ptr<const PartitionTransform> transform;
    int partitionSize = 0, spectrumStride = 0, numBins = 0;

    AlignedFloats windows;          // per input: the previous partition's samples, then the current one's
    AlignedFloats slotData;

    std::array<Slot, 2> slots;
    Slot* current = &slots[0];
    Slot* fading = nullptr;
    ConvolutionSet* staged = nullptr;
    std::unique_ptr<ConvolutionSet> passThrough;

    int fill = 0;                   // samples of the current partition so far
    int windowChannels = 0;         // inputs whose window may hold signal
    int partitionInputs = 0;        // inputs given during the current partition
    int transformedChannels = 0;    // inputs whose spectrum the last piece computed (into the sets' delay lines)
    int fadeLength = 1, fadePosition = 0;

    // At most three sets are held at once (staged, current, fading); room for all of them
    // is there before one is taken.
    static constexpr int retiredCapacity = 8;
    juce::AbstractFifo retiredFifo { retiredCapacity };
    std::array<ConvolutionSet*, (size_t) retiredCapacity> retiredSets {};

    JUCE_DECLARE_NON_COPYABLE (MidSideConvolution)
};
