#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Finds the highest ambisonic order (ACN channel order) whose channels carry signal.

    The detector re-evaluates only every `holdBlocks` calls and otherwise returns its
    last result, so short pauses in the programme do not make the order flicker. It is a
    plain value: it owns nothing, never allocates and takes no lock.
*/
struct AmbisonicOrderDetector
{
    /** Highest order the energy table covers. */
    static constexpr int maxDetectableOrder = 10;

    int blockCounter = 0;
    int holdBlocks = 10;
    int detectedOrder = 7;

    /** Returns the detected order for this block (read only). Never more than the
        order the buffer's channel count can hold, and never more than 10. */
    int detectOrder (const juce::AudioBuffer<float>& buffer) noexcept;

    /** The same over samples [startSample, startSample + numSamples) of the buffer. */
    int detectOrder (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

    /** Evaluation period for blocks of at most maximumBlockSize samples: about 100 ms. */
    static int holdBlocksFor (double sampleRate, int maximumBlockSize) noexcept;

    /** Sets the hold for the owner's prepared rate and block size and restarts the count. */
    void prepare (double sampleRate, int maximumBlockSize) noexcept;
};
