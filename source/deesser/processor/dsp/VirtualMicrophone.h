#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

/** A steerable beam over ambisonic input (ACN order, SN3D): forms a mono detection signal.

    The beam is a weighted sum of the channels: the real spherical harmonic of each
    channel in the look direction, an in-phase weight per order that blends the weights of
    the two whole orders around the fractional focus order, and a common factor that gives
    a plane wave from the look direction unity gain. When direction or focus change from one
    block to the next, every channel's gain ramps linearly across the block.

    All vectors are reserved at their largest size by the constructor; nothing allocates
    afterwards.
*/
class VirtualMicrophone
{
public:
    /** Highest order whose in-phase weights the 64-bit factorials give exactly. */
    static constexpr int largestSupportedOrder = 9;

    /** Builds the microphone for orders up to maxOrder (limited to 0 .. 9). */
    explicit VirtualMicrophone (int maxOrder);

    /** Adds the beam of the input's first (ceil (focusOrder) + 1)² channels into channel 0 of
        output, over the input's samples (as far as output has them). Nothing is cleared
        first.

        @param azimuth      look direction in degrees, counter-clockwise from the front
        @param elevation    look direction in degrees, upwards
        @param focusOrder   0 (omnidirectional) .. maxOrder; values outside are limited to
                            that range, and channels the input lacks are left out
    */
    void processBeam (const juce::AudioBuffer<float>& input, float azimuth, float elevation,
                      float focusOrder, juce::AudioBuffer<float>& output) noexcept;

    /** The same over samples [startSample, startSample + numSamples) of the input, added
        into channel 0 of output from its sample 0. */
    void processBeam (const juce::AudioBuffer<float>& input, int startSample, int numSamples, float azimuth,
                      float elevation, float focusOrder, juce::AudioBuffer<float>& output) noexcept;

    /** Sets the beam up for these values without producing audio, so that a following
        `processBeam` with the same values starts without a ramp. Angles in degrees. */
    void steerBeam (float focusOrder, float azimuth, float elevation) noexcept;

    /** Computes `weights` for a fractional focus order (only when it changed) after keeping
        the present ones in `previousWeights`. */
    void setFocusOrder (float focusOrder) noexcept;

    /** The normalisation divisor for beamWeights: sum over orders n of (2n + 1) × w_n, formed
        from the reference harmonics. */
    float computeBeamEnergy (const std::vector<float>& beamWeights) noexcept;

    /** a! as a 64-bit integer, 1 for a < 2; exact up to 20!, larger arguments saturate. */
    static int64_t factorial (int a) noexcept;

    /** SN3D normalisation of degree n and order a = |m|: sqrt (2 (n - a)! / (n + a)!), 1 for a = 0. */
    static float sn3dNormalisation (int n, int a) noexcept;

    /** Associated Legendre function P_n^a (sin (elevation)) without the Condon-Shortley
        phase; elevation in radians. */
    static float associatedLegendre (int n, int a, float elevationRadians) noexcept;

    /** Real SN3D spherical harmonics of orders 0 .. order in ACN order, without the
        Condon-Shortley phase: first order reads cos (el) sin (az), sin (el), cos (el) cos (az).
        Resizes output to (order + 1)². Angles in degrees. */
    static void evaluateRealSphericalHarmonics (float azimuthDegrees, float elevationDegrees,
                                                int order, std::vector<float>& output);

    /** Multiplies the values of orders 0 .. order by sqrt (2n + 1): SN3D to N3D. */
    static void scaleToN3D (std::vector<float>& values, int order) noexcept;

    /** In-phase weights of an order: element k = order! (order + 1)! / ((order + 1 + k)! (order - k)!).
        Resizes output to order + 1. */
    static void computeInPhaseWeights (int order, std::vector<float>& output);

    int maxOrder;

    /** Per-order weights for the present focus. */
    std::vector<float> weights;

    /** Per-channel coefficients of the previous block (or of `steerBeam`). */
    std::vector<float> previousCoefficients;

    /** Per-order weights the previous block used. */
    std::vector<float> previousWeights;

    /** Harmonics of every order at azimuth 0, elevation 0, scaled to N3D. */
    std::vector<float> referenceCoefficients;

    /** Per-channel coefficients of the present block. */
    std::vector<float> coefficients;

    /** Work space of `computeBeamEnergy`. */
    std::vector<float> expandedWeights;
    std::vector<float> referenceScratch;

    /** Work space of `setFocusOrder`: in-phase weights of the two orders around the focus. */
    std::vector<float> inPhaseHigh;
    std::vector<float> inPhaseLow;

    /** The focus order of the last `setFocusOrder` that recomputed the weights. */
    float lastFocus = -1.0f;

private:
    float limitFocus (float focusOrder) const noexcept;

    /** The per-channel coefficients (2n + 1) × Y / E for the present weights, for orders
        0 .. order. */
    void computeCoefficients (float azimuth, float elevation, int order) noexcept;
};
