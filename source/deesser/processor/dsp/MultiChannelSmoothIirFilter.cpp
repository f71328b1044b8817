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
    static_assert (sizeof (Frame) == 16 && alignof (Frame) == 16, "frames are 16-byte aligned vectors");

    struct LaneCoefficients
    {
        Lanes b0, b1, b2, a1, a2;

        static LaneCoefficients from (const float* v) noexcept
        {
            return { Lanes::broadcast (v[0]), Lanes::broadcast (v[1]), Lanes::broadcast (v[2]),
                     Lanes::broadcast (v[3]), Lanes::broadcast (v[4]) };
        }
    };

    /** Runs the recursion over numSamples frames of numGroups consecutive groups at once,
        so that the independent groups hide each other's latency. With perSampleValues the
        coefficients advance by five floats per frame, otherwise values holds one set. */
    template <size_t numGroups, bool perSampleValues>
    void runGroups (Frame* frames, size_t groupStride, Frame* state, const float* values, int numSamples) noexcept
    {
        Lanes s0[numGroups], s1[numGroups];

        for (size_t n = 0; n < numGroups; ++n)
        {
            s0[n] = Lanes::load (state[2 * n]);
            s1[n] = Lanes::load (state[2 * n + 1]);
        }

        auto c = LaneCoefficients::from (values);

        for (int t = 0; t < numSamples; ++t)
        {
            if (perSampleValues)
                c = LaneCoefficients::from (values + 5 * (size_t) t);

            for (size_t n = 0; n < numGroups; ++n)
            {
                auto& frame = frames[n * groupStride + (size_t) t];
                const auto x = Lanes::load (frame);
                const auto y = c.b0 * x + s0[n];
                s0[n] = c.b1 * x - c.a1 * y + s1[n];
                s1[n] = c.b2 * x - c.a2 * y;
                y.store (frame);
            }
        }

        // Clearing here bounds a NaN or infinity in the input to the block it arrived in.
        for (size_t n = 0; n < numGroups; ++n)
        {
            s0[n].finiteOrZero().store (state[2 * n]);
            s1[n].finiteOrZero().store (state[2 * n + 1]);
        }
    }

    template <bool perSampleValues>
    void runAllGroups (Frame* frames, size_t groupStride, Frame* state, const float* values,
                       int numSamples, int numGroups) noexcept
    {
        for (int g = 0; g < numGroups; g += 4)
        {
            auto* groupFrames = frames + (size_t) g * groupStride;
            auto* groupState = state + 2 * g;

            switch (juce::jmin (4, numGroups - g))
            {
                case 4:  runGroups<4, perSampleValues> (groupFrames, groupStride, groupState, values, numSamples); break;
                case 3:  runGroups<3, perSampleValues> (groupFrames, groupStride, groupState, values, numSamples); break;
                case 2:  runGroups<2, perSampleValues> (groupFrames, groupStride, groupState, values, numSamples); break;
                default: runGroups<1, perSampleValues> (groupFrames, groupStride, groupState, values, numSamples); break;
            }
        }
    }

    void interleave (const float* const* sources, Frame* frames, int numSamples) noexcept
    {
        int t = 0;

       #if VQK_DEESSER_USE_SSE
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

MultiChannelSmoothIirFilter::MultiChannelSmoothIirFilter()
    : coefficients (new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f))
{
    restartAt (readBiquad (*coefficients));
}

void MultiChannelSmoothIirFilter::prepare()
{
    preparedGroups = juce::jmax (0, numGroups);
    preparedBlockSize = juce::jmax (0, blockSize);

    // assign () keeps the capacity when the size does not grow.
    const auto numFrames = (size_t) preparedGroups * (size_t) preparedBlockSize;
    lanePointers.assign ((size_t) preparedGroups * 4, nullptr);
    groupBuffers.assign (numFrames, Frame {});
    scratchBlock.assign ((size_t) preparedBlockSize, 0.0f);
    glideValues.assign ((size_t) preparedBlockSize * 5, 0.0f);
    filterState.assign ((size_t) preparedGroups * 2, Frame {});
    order = 2;

    restartAt (readBiquad (*coefficients));
}

void MultiChannelSmoothIirFilter::process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    numSamples = juce::jmin (numSamples, buffer.getNumSamples());

    if (numSamples <= 0 || preparedBlockSize <= 0)
        return;

    const auto numChannels = buffer.getNumChannels();
    const auto groups = juce::jmax (0, juce::jmin ((numChannels + 3) / 4, activeGroups, preparedGroups));

    for (int start = 0; start < numSamples; start += preparedBlockSize)
        processPiece (buffer, start, juce::jmin (preparedBlockSize, numSamples - start), groups);
}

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
            sources[l] = pointer != nullptr ? pointer : scratchBlock.data();
        }

        interleave (sources, groupBuffers.data() + (size_t) g * stride, numSamples);
    }

    updateTarget (readBiquad (*coefficients));

    if (gliding)
    {
        // The roots move once per sample for the whole filter; every group then reads the
        // same per-sample coefficients.
        for (int t = 0; t < numSamples; ++t)
        {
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

    for (int g = 0; g < groups; ++g)
        deinterleave (groupBuffers.data() + (size_t) g * stride, lanePointers.data() + 4 * g, numSamples);
}
