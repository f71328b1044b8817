/*
 * Filters the channels of a buffer in place with one shared biquad, four channels to a vector.
 * process cuts the buffer into pieces no longer than the prepared block size; processPiece
 * interleaves each piece into frames, checks the coefficient set for a change, runs the recursion
 * and writes the frames back. A piece that starts with a glide running gets one coefficient set
 * per sample, any other piece a single set. Both kernels leave behind the state that the other one
 * needs, so pieces of either kind can follow each other. prepare must have sized the buffers
 * before process has any effect.
 */
#include "MultiChannelSmoothIirFilter.h"

#include <algorithm>
#include <cmath>

#if defined (__SSE2__) || defined (_M_X64)
 #define VQK_DEESSER_USE_SSE 1
 #include <emmintrin.h>
#else
 #define VQK_DEESSER_USE_SSE 0
#endif

namespace
{
    using Frame = MultiChannelSmoothIirFilter::Frame;

   #if VQK_DEESSER_USE_SSE
    /** Four single-precision lanes, always 128 bits wide. */
    struct Lanes
    {
        __m128 v;

        static Lanes load (const Frame& frame) noexcept       { return { _mm_load_ps (frame.lanes) }; }
        static Lanes broadcast (float value) noexcept         { return { _mm_set1_ps (value) }; }
        void store (Frame& frame) const noexcept              { _mm_store_ps (frame.lanes, v); }

        /** Lanes that are infinite or NaN become 0. */
        Lanes finiteOrZero() const noexcept
        {
            // x - x is 0 for a finite lane and NaN for an infinite or NaN one. The ordered compare
            // turns that into an all-ones or all-zeros mask, so 3 stays 3 and infinity becomes 0.
            const auto difference = _mm_sub_ps (v, v);
            return { _mm_and_ps (v, _mm_cmpord_ps (difference, difference)) };
        }

        friend Lanes operator+ (Lanes a, Lanes b) noexcept    { return { _mm_add_ps (a.v, b.v) }; }
        friend Lanes operator- (Lanes a, Lanes b) noexcept    { return { _mm_sub_ps (a.v, b.v) }; }
        friend Lanes operator* (Lanes a, Lanes b) noexcept    { return { _mm_mul_ps (a.v, b.v) }; }
    };
   #else
    /** Four single-precision lanes, processed by scalar loops. */
    struct Lanes
    {
        float v[4];

        static Lanes load (const Frame& frame) noexcept       { return { { frame.lanes[0], frame.lanes[1], frame.lanes[2], frame.lanes[3] } }; }
        static Lanes broadcast (float value) noexcept         { return { { value, value, value, value } }; }
        void store (Frame& frame) const noexcept              { for (int l = 0; l < 4; ++l) frame.lanes[l] = v[l]; }

        Lanes finiteOrZero() const noexcept
        {
            Lanes result;

            for (int l = 0; l < 4; ++l)
                result.v[l] = std::isfinite (v[l]) ? v[l] : 0.0f;

            return result;
        }

        template <typename Operation>
        static Lanes combine (Lanes a, Lanes b, Operation operation) noexcept
        {
            Lanes result;

            for (int l = 0; l < 4; ++l)
                result.v[l] = operation (a.v[l], b.v[l]);

            return result;
        }

        friend Lanes operator+ (Lanes a, Lanes b) noexcept    { return combine (a, b, [] (float x, float y) { return x + y; }); }
        friend Lanes operator- (Lanes a, Lanes b) noexcept    { return combine (a, b, [] (float x, float y) { return x - y; }); }
        friend Lanes operator* (Lanes a, Lanes b) noexcept    { return combine (a, b, [] (float x, float y) { return x * y; }); }
    };
   #endif

    static_assert (sizeof (Lanes) == 16, "a group is four floats wide");
    // _mm_load_ps and _mm_store_ps require 16-byte aligned addresses, so Frame must keep this
    // alignment.
    static_assert (sizeof (Frame) == 16 && alignof (Frame) == 16, "frames are 16-byte aligned vectors");

    // One biquad with each value repeated in all four lanes, so the channels of a group share the
    // same response. The source order is {b0, b1, b2, a1, a2}.
    struct LaneCoefficients
    {
        Lanes b0, b1, b2, a1, a2;

        static LaneCoefficients from (const float* v) noexcept
        {
            return { Lanes::broadcast (v[0]), Lanes::broadcast (v[1]), Lanes::broadcast (v[2]),
                     Lanes::broadcast (v[3]), Lanes::broadcast (v[4]) };
        }
    };

    /** Per-group state: s0 and s1 of the transposed direct form II, then the last two
        inputs and outputs (newest first) for the direct form I of a glide. */
    enum StateSlot : size_t { s0Slot, s1Slot, x1Slot, x2Slot, y1Slot, y2Slot, numStateSlots };

    // The working copy of one group's state. load fills it by position, so the order of the
    // members must match the order of its initialiser list.
    struct GroupState
    {
        Lanes s0, s1, x1, x2, y1, y2;

        static GroupState load (const Frame* slots) noexcept
        {
            return { Lanes::load (slots[s0Slot]), Lanes::load (slots[s1Slot]),
                     Lanes::load (slots[x1Slot]), Lanes::load (slots[x2Slot]),
                     Lanes::load (slots[y1Slot]), Lanes::load (slots[y2Slot]) };
        }

        /** Stores the state; lanes that went non-finite are cleared, which bounds a NaN or
            infinity in the input to the block it arrived in. */
        void store (Frame* slots) const noexcept
        {
            s0.finiteOrZero().store (slots[s0Slot]);
            s1.finiteOrZero().store (slots[s1Slot]);
            x1.finiteOrZero().store (slots[x1Slot]);
            x2.finiteOrZero().store (slots[x2Slot]);
            y1.finiteOrZero().store (slots[y1Slot]);
            y2.finiteOrZero().store (slots[y2Slot]);
        }
    };

    /** Runs numSamples frames of numGroups consecutive groups at once, so that the
        independent groups hide each other's latency.

        A steady block runs the transposed direct form II with one set of values. A gliding
        block runs the direct form I with five values per frame: its output is the present
        difference equation applied to the true past samples, whereas the transposed form's
        state holds sums weighted with earlier coefficients, which lag behind fast-moving
        poles and make the pass band dip. The block ends with the transposed state that
        belongs to its last values, so a steady block can follow.
    */
    template <size_t numGroups, bool gliding>
    void runGroups (Frame* frames, size_t groupStride, Frame* state, const float* values, int numSamples) noexcept
    {
        // The state is worked on in local copies and written back once at the end, so the clearing
        // of non-finite lanes happens per call and not per sample.
        GroupState g[numGroups];

        for (size_t n = 0; n < numGroups; ++n)
            g[n] = GroupState::load (state + numStateSlots * n);

        auto frameAt = [frames, groupStride] (size_t n, int t) -> Frame&
        {
            // Groups lie one after another, groupStride frames apart: with a stride of 512, frame
            // 3 of group 1 is at index 515. The stride is the prepared size, even when numSamples
            // is smaller.
            return frames[n * groupStride + (size_t) t];
        };

        if constexpr (gliding)
        {
            Lanes x1[numGroups], x2[numGroups], y1[numGroups], y2[numGroups];

            for (size_t n = 0; n < numGroups; ++n)
            {
                x1[n] = g[n].x1;
                x2[n] = g[n].x2;
                y1[n] = g[n].y1;
                y2[n] = g[n].y2;
            }

            for (int t = 0; t < numSamples; ++t)
            {
                // Frame t has its own five values, so values must hold 5 * numSamples floats here;
                // the steady branch reads only the first five.
                const auto c = LaneCoefficients::from (values + 5 * (size_t) t);

                for (size_t n = 0; n < numGroups; ++n)
                {
                    const auto x = Lanes::load (frameAt (n, t));
                    const auto y = c.b0 * x + c.b1 * x1[n] + c.b2 * x2[n] - c.a1 * y1[n] - c.a2 * y2[n];
                    // The older entry is overwritten first. Writing x1 or y1 before copying it
                    // would lose the previous sample and make both history entries equal.
                    x2[n] = x1[n];
                    x1[n] = x;
                    y2[n] = y1[n];
                    y1[n] = y;
                    y.store (frameAt (n, t));
                }
            }

            for (size_t n = 0; n < numGroups; ++n)
            {
                g[n].x1 = x1[n];
                g[n].x2 = x2[n];
                g[n].y1 = y1[n];
                g[n].y2 = y2[n];
            }

            // The values of the last frame are the ones that a following steady block goes on
            // with. This index needs numSamples to be at least 1, which process ensures.
            const auto c = LaneCoefficients::from (values + 5 * (size_t) (numSamples - 1));

            for (auto& q : g)
            {
                q.s1 = c.b2 * q.x1 - c.a2 * q.y1;
                q.s0 = c.b1 * q.x1 - c.a1 * q.y1 + (c.b2 * q.x2 - c.a2 * q.y2);
            }
        }
        else
        {
            // The last two inputs, read before the recursion overwrites them.
            for (size_t n = 0; n < numGroups; ++n)
            {
                auto& q = g[n];
                // x2 must be set before x1: in a block of one sample the earlier x1 becomes the
                // second-newest input, and the next line replaces it.
                q.x2 = numSamples > 1 ? Lanes::load (frameAt (n, numSamples - 2)) : q.x1;
                q.x1 = Lanes::load (frameAt (n, numSamples - 1));
            }

            const auto c = LaneCoefficients::from (values);
            Lanes s0[numGroups], s1[numGroups];

            for (size_t n = 0; n < numGroups; ++n)
            {
                s0[n] = g[n].s0;
                s1[n] = g[n].s1;
            }

            for (int t = 0; t < numSamples; ++t)
            {
                for (size_t n = 0; n < numGroups; ++n)
                {
                    const auto x = Lanes::load (frameAt (n, t));
                    const auto y = c.b0 * x + s0[n];
                    // s0 takes the s1 of the previous sample, so it has to be updated before s1
                    // is.
                    s0[n] = c.b1 * x - c.a1 * y + s1[n];
                    s1[n] = c.b2 * x - c.a2 * y;
                    y.store (frameAt (n, t));
                }
            }

            for (size_t n = 0; n < numGroups; ++n)
            {
                g[n].s0 = s0[n];
                g[n].s1 = s1[n];
            }

            // The frames now hold outputs, so the last two can be read back as history. The
            // recursion above does not use them, but a glide that starts in the next block does.
            // In a block of one sample the earlier y1 moves to y2 first.
            for (size_t n = 0; n < numGroups; ++n)
            {
                auto& q = g[n];
                q.y2 = numSamples > 1 ? Lanes::load (frameAt (n, numSamples - 2)) : q.y1;
                q.y1 = Lanes::load (frameAt (n, numSamples - 1));
            }
        }

        for (size_t n = 0; n < numGroups; ++n)
            g[n].store (state + numStateSlots * n);
    }

    template <bool gliding>
    void runAllGroups (Frame* frames, size_t groupStride, Frame* state, const float* values,
                       int numSamples, int numGroups) noexcept
    {
        // Groups are taken in batches of up to four: 6 groups run as 4 and then 2. The batch size
        // is a template argument, hence the switch; the default case is exactly 1, because the
        // loop condition leaves at least one group.
        for (int g = 0; g < numGroups; g += 4)
        {
            auto* groupFrames = frames + (size_t) g * groupStride;
            // Each group owns numStateSlots consecutive frames of state, so group 4 starts at slot
            // 24.
            auto* groupState = state + numStateSlots * (size_t) g;

            switch (juce::jmin (4, numGroups - g))
            {
                case 4:  runGroups<4, gliding> (groupFrames, groupStride, groupState, values, numSamples); break;
                case 3:  runGroups<3, gliding> (groupFrames, groupStride, groupState, values, numSamples); break;
                case 2:  runGroups<2, gliding> (groupFrames, groupStride, groupState, values, numSamples); break;
                default: runGroups<1, gliding> (groupFrames, groupStride, groupState, values, numSamples); break;
            }
        }
    }

    void interleave (const float* const* sources, Frame* frames, int numSamples) noexcept
    {
        int t = 0;

       #if VQK_DEESSER_USE_SSE
        // Loads four samples from each channel and transposes the 4 x 4 block, after which r0
        // holds sample t of all four channels. The channel loads are unaligned because a piece may
        // start anywhere in the buffer.
        for (; t + 4 <= numSamples; t += 4)
        {
            auto r0 = _mm_loadu_ps (sources[0] + t);
            auto r1 = _mm_loadu_ps (sources[1] + t);
            auto r2 = _mm_loadu_ps (sources[2] + t);
            auto r3 = _mm_loadu_ps (sources[3] + t);
            _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
            _mm_store_ps (frames[t].lanes, r0);
            _mm_store_ps (frames[t + 1].lanes, r1);
            _mm_store_ps (frames[t + 2].lanes, r2);
            _mm_store_ps (frames[t + 3].lanes, r3);
        }
       #endif

        // Takes what the vector loop left: of 10 samples, 8 and 9. Without SSE, t is still 0 and
        // this loop does all the work.
        for (; t < numSamples; ++t)
            for (int l = 0; l < 4; ++l)
                frames[t].lanes[l] = sources[l][t];
    }

    void deinterleave (const Frame* frames, float* const* destinations, int numSamples) noexcept
    {
        int t = 0;

       #if VQK_DEESSER_USE_SSE
        for (; t + 4 <= numSamples; t += 4)
        {
            auto r0 = _mm_load_ps (frames[t].lanes);
            auto r1 = _mm_load_ps (frames[t + 1].lanes);
            auto r2 = _mm_load_ps (frames[t + 2].lanes);
            auto r3 = _mm_load_ps (frames[t + 3].lanes);
            _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
            const __m128 rows[4] = { r0, r1, r2, r3 };

            // A null destination marks a lane without a channel; its result is dropped.
            for (int l = 0; l < 4; ++l)
                if (destinations[l] != nullptr)
                    _mm_storeu_ps (destinations[l] + t, rows[l]);
        }
       #endif

        for (; t < numSamples; ++t)
            for (int l = 0; l < 4; ++l)
                if (destinations[l] != nullptr)
                    destinations[l][t] = frames[t].lanes[l];
    }
}

// The six arguments are b0, b1, b2, a0, a1, a2, so the filter passes its input unchanged until
// other coefficients are set.
MultiChannelSmoothIirFilter::MultiChannelSmoothIirFilter()
    : coefficients (new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f))
{
    restartAt (readBiquad (*coefficients));
}

void MultiChannelSmoothIirFilter::prepare()
{
    // process works with these copies, so a later change of numGroups or blockSize cannot outrun
    // the buffers; it takes effect at the next prepare. Negative values count as 0.
    preparedGroups = juce::jmax (0, numGroups);
    preparedBlockSize = juce::jmax (0, blockSize);

    // assign () keeps the capacity when the size does not grow.
    const auto numFrames = (size_t) preparedGroups * (size_t) preparedBlockSize;
    // Allocates when a size grows, and clears the filter state in any case, so it does not belong
    // in the middle of a running signal. Each group needs four channel pointers, and each sample
    // of a block five glide values.
    lanePointers.assign ((size_t) preparedGroups * 4, nullptr);
    groupBuffers.assign (numFrames, Frame {});
    scratchBlock.assign ((size_t) preparedBlockSize, 0.0f);
    glideValues.assign ((size_t) preparedBlockSize * 5, 0.0f);
    filterState.assign ((size_t) preparedGroups * numStateSlots, Frame {});
    order = 2;

    // Makes the present coefficients the starting point, so the first block does not glide from an
    // older set.
    restartAt (readBiquad (*coefficients));
}

void MultiChannelSmoothIirFilter::process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    numSamples = juce::jmin (numSamples, buffer.getNumSamples());

    // The test of preparedBlockSize also protects the loop below, which would never advance with a
    // step of 0.
    if (numSamples <= 0 || preparedBlockSize <= 0)
        return;

    const auto numChannels = buffer.getNumChannels();
    // Rounds up to whole groups: 6 channels need 2. Channels beyond the resulting groups are left
    // as they are in the buffer.
    const auto groups = juce::jmax (0, juce::jmin ((numChannels + 3) / 4, activeGroups, preparedGroups));

    // 1000 samples with a prepared size of 512 run as pieces of 512 and 488.
    for (int start = 0; start < numSamples; start += preparedBlockSize)
        processPiece (buffer, start, juce::jmin (preparedBlockSize, numSamples - start), groups);
}

// Processes at most preparedBlockSize samples from startSample on. With 0 groups no audio changes,
// but the coefficient check and the glide still run, so the glide keeps pace with the samples.
void MultiChannelSmoothIirFilter::processPiece (juce::AudioBuffer<float>& buffer, int startSample,
                                                int numSamples, int groups) noexcept
{
    const auto numChannels = buffer.getNumChannels();
    const auto stride = (size_t) preparedBlockSize;

    for (int g = 0; g < groups; ++g)
    {
        const float* sources[4];

        for (int l = 0; l < 4; ++l)
        {
            const auto channel = 4 * g + l;
            auto* pointer = channel < numChannels ? buffer.getWritePointer (channel, startSample) : nullptr;
            lanePointers[(size_t) channel] = pointer;
            // A lane without a channel reads zeros from scratchBlock. Its pointer in lanePointers
            // stays null, so nothing is written back and scratchBlock remains silent.
            sources[l] = pointer != nullptr ? pointer : scratchBlock.data();
        }

        interleave (sources, groupBuffers.data() + (size_t) g * stride, numSamples);
    }

    // The set is read once per piece, so a change of coefficients starts to act at the next piece
    // boundary.
    updateTarget (readBiquad (*coefficients));

    if (gliding)
    {
        // The roots move once per sample for the whole filter; every group then reads the
        // same per-sample coefficients.
        for (int t = 0; t < numSamples; ++t)
        {
            // The glide can end inside this loop, and the remaining frames then repeat the target
            // values. With 1024 steps and pieces of 512, the first two pieces make the steps, the
            // first sample of the third loads the exact target, and the fourth is the first to run
            // the steady kernel.
            if (gliding)
                advanceGlide();

            std::copy (currentValues.begin(), currentValues.end(), glideValues.begin() + (std::ptrdiff_t) (5 * t));
        }

        runAllGroups<true> (groupBuffers.data(), stride, filterState.data(), glideValues.data(), numSamples, groups);
    }
    else
    {
        runAllGroups<false> (groupBuffers.data(), stride, filterState.data(), currentValues.data(), numSamples, groups);
    }

    // Writes the results over the input samples, using the pointers collected above.
    for (int g = 0; g < groups; ++g)
        deinterleave (groupBuffers.data() + (size_t) g * stride, lanePointers.data() + 4 * g, numSamples);
}
