#pragma once

#include "BiquadGlide.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

/** A second-order IIR filter for up to numGroups × 4 channels, which glides to a new
    coefficient set like SmoothIirFilter (transposed direct form II while steady, direct
    form I while gliding).

    Channels are filtered in groups of four, one group per 128-bit vector of four floats
    (SSE where available, otherwise a scalar loop over the four lanes); the width is fixed
    and does not follow the widest vector type the compiler could use. Only the first
    `activeGroups` groups are processed. During a glide the coefficients are rebuilt once
    per sample for the whole filter, never per group.

    The owner writes `sampleRate`, `blockSize` and `numGroups` before `prepare`, and may
    change `activeGroups` at any time between calls without a new `prepare`.
*/
class MultiChannelSmoothIirFilter : public BiquadGlide
{
public:
    /** Four floats of one frame of a group, one lane per channel. */
    struct alignas (16) Frame
    {
        float lanes[4];
    };

    /** Creates the filter with its own identity set {1, 0, 0, 0, 0}. */
    MultiChannelSmoothIirFilter();

    /** Sizes the work memory for `numGroups` groups of `blockSize` frames, zeroes the state
        and makes the present values of `coefficients` both target and current set (ending
        a running glide).

        Allocates only when the needed size grows beyond what an earlier call reserved, so
        a later `prepare` for fewer groups or a shorter block stays allocation-free.
    */
    void prepare();

    /** Filters the first numSamples samples of the buffer's channels in place, in groups
        of four, for the first min(activeGroups, numGroups) groups that the buffer has.
        Lanes beyond the buffer's last channel read zeros and are not written back. A block
        longer than `blockSize` is processed in pieces.

        Denormals are flushed for the duration of the call. Non-finite state values are
        cleared at the end of the call, so one non-finite sample costs at most the block it
        arrives in.
    */
    void process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    /** The set the owner writes into. */
    juce::dsp::IIR::Coefficients<float>::Ptr coefficients;

    /** Number of groups to process, written by the owner. */
    int activeGroups = 1;

    /** Written by the owner before `prepare`; the filter itself does not use it. */
    double sampleRate = 0.0;

    /** Longest block in samples, written by the owner before `prepare`. */
    int blockSize = 0;

    /** Groups of four channels to reserve for, written by the owner before `prepare`. */
    int numGroups = 0;

    /** Interleaved samples: frame t of group g at index g × preparedBlockSize + t. */
    std::vector<Frame> groupBuffers;

    /** One channel of zeros, read for the lanes that the buffer does not have. */
    std::vector<float> scratchBlock;

    /** The channel each lane of each group writes back to; null for missing channels. */
    std::vector<float*> lanePointers;

    /** Recursion state, six four-lane values per group: s0 and s1 of the transposed direct
        form II, then the last two inputs and outputs for the direct form I of a glide. */
    std::vector<Frame> filterState;

    /** Order of the state layout (always 2). */
    size_t order = 2;

private:
    void processPiece (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, int groups) noexcept;

    /** Per-sample coefficients of a glide, five per frame. */
    std::vector<float> glideValues;

    int preparedGroups = 0;
    int preparedBlockSize = 0;
};
