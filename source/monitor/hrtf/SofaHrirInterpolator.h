#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

struct MYSOFA_HRTF;

/** One head-related impulse response set from a SOFA file, resampled to a target rate, that
    gives the left and right responses for any direction by interpolating magnitude and
    unwrapped phase between the three measurements around it.

    SOFA files come from users and are treated as untrusted: a set is loaded only when its
    dimensions agree, its values are finite numbers and its measurement directions surround
    the listener, so that every direction is served by a proper triangle of measurements.
    Sets with a non-zero Data.Delay get it as a whole-sample shift of their responses.

    Used from one thread at a time (the conversion's worker thread).
*/
class SofaHrirInterpolator
{
public:
    enum LoadResult
    {
        loaded = 0,
        libraryRejectedFile = 1,   ///< libmysofa could not read or check the file (see getErrorCode)
        noSuchFile = 2,            ///< empty or relative path, a folder or nothing at the path
        unusableData = 3,          ///< dimensions, rates, delays or values that cannot be used
        directionsDoNotSurround = 4,  ///< the measurement directions leave the listener uncovered
        loadCancelled = 5,            ///< shouldCancel asked to stop; nothing is loaded
        setTooLarge = 6               ///< beyond the size limits below, at sampleRate or highestSampleRate
    };

    /** Size limits, set by what measured HRTF sets need (the densest measured grids have
        tens of thousands of directions of a few hundred taps, in files of a few hundred
        megabytes), so that a hostile file cannot make a load run for minutes or exhaust
        memory. */
    static constexpr juce::int64 maxFileBytes = juce::int64 (512) << 20;
    static constexpr int maxMeasurements = 1 << 16;
    /** Samples of one response after resampling and delay. */
    static constexpr int maxFilterLength = 1 << 16;
    /** Kept measurements × fftSize, per spectrum array. */
    static constexpr std::uint64_t maxSpectrumFloatsPerArray = std::uint64_t (1) << 25;

    /** A direction in degrees, azimuth from the front towards the left, elevation upwards. */
    struct Direction
    {
        float azimuthDegrees = 0.0f, elevationDegrees = 0.0f;
    };

    /** The error-code value before a load has asked the library. It differs from every
        libmysofa code (which include -1). */
    static constexpr int noOpenAttempt = std::numeric_limits<int>::min();

    struct VirtualSource
    {
        float azimuth = 0.0f;     ///< radians
        float elevation = 0.0f;   ///< radians

        /** False when no triangle of measurements serves the stored direction; the packed
            spectra are then zero. */
        bool covered = false;

        /** Packed half spectra (2 × fftSize floats) of the current responses. */
        std::vector<float> packedLeft, packedRight;
    };

    explicit SofaHrirInterpolator (double targetSampleRate);
    ~SofaHrirInterpolator();

    /** Loads a SOFA file for the current sampleRate. Returns a LoadResult. */
    int load (const juce::String& path);

    /** Drops the current set, then loads the path. */
    int reload (const juce::String& path);

    /** Steers the virtual source (slot 0, the only one); angles in degrees, azimuth from the
        front towards the left, elevation upwards. Moves of at most 0.001 rad in both angles
        keep the current spectra. */
    void setSourceDirection (float azimuthDegrees, float elevationDegrees, int slot);

    bool isLoaded() const noexcept                   { return setLoaded; }

    /** How many measurements of the loaded set have spectra (see plannedDirections). */
    std::size_t getNumMeasurementsWithSpectra() const noexcept   { return keptMeasurements.size(); }
    int getFilterLength() const noexcept             { return filterLength; }
    int getFftSize() const noexcept                  { return fftSize; }
    int getErrorCode() const noexcept                { return errorCode; }
    const VirtualSource& getVirtualSource() const noexcept   { return virtualSource; }
    const std::vector<std::uint64_t>& getTriangles() const noexcept   { return triangles; }

    /** The transform that turns an expanded packed spectrum back into a response; null
        before the first successful load. */
    juce::dsp::FFT* getInverseFft() const noexcept   { return inverseFft.get(); }

    /** Restores, in place, the full spectrum of N complex bins from a copy of all 2N floats
        of a packed spectrum. */
    void expandHalfSpectrum (float* data) const noexcept;

    /** Copies the current left-ear response (getFilterLength() samples) into destination,
        using scratch (2 × fftSize floats). False when the source is not covered. */
    bool readLeftResponse (float* destination, std::vector<float>& scratch) const;

    static void unwrapPhase (const float* input, float* output, int count) noexcept;
    static std::array<float, 9> invert3x3 (const float* rows) noexcept;

    /** Target rate in Hz of the next load. */
    double sampleRate;

    /** The highest rate the caller will load the same set at, or 0 when it is sampleRate.
        Every size limit is checked at this rate too, so a set that a later load at a higher
        rate would refuse is refused by the first load, before any work is spent on it. */
    double highestSampleRate = 0.0;

    /** The directions the caller will steer to. When there are any, a load computes the
        spectra of only those measurements that are corners of the triangles serving them
        (and the stored direction), so that its time and memory follow these directions
        rather than the size of the set; the responses for these directions are the same as
        with every spectrum. Another direction whose triangle lacks a spectrum is then not
        covered. When empty, every measurement gets its spectra. */
    std::vector<Direction> plannedDirections;

    /** Asked during a load after each step that grows with the set (the library's load,
        its check, the scan of the values, the triangulation) and within the longer ones
        (the search for the planned directions, the resampling and the spectra, a few times
        per hundred measurements); when it returns true the load stops with loadCancelled. */
    std::function<bool()> shouldCancel;

    /** Enters the transform size only: fftSize is the smallest power of two that is at least
        filterLength + blockSize − 1 and at least three times filterLength. */
    int blockSize = 1024;

private:
    int loadSet (const juce::String& path);
    int selectMeasurements (std::uint64_t numMeasurements);
    int resample (const MYSOFA_HRTF& set, const std::vector<std::uint64_t>& measurements,
                  std::vector<float>& responses, std::uint64_t& newLength);
    bool cancelRequested() const;
    int transformSize (int responseLength) const noexcept;
    bool buildTriangulation (const std::vector<std::array<float, 3>>& positions);
    void computeSourceFilter (int slot);
    static std::array<float, 3> unitVector (float azimuthRadians, float elevationRadians) noexcept;
    void packHalfSpectrum (float* data) const noexcept;
    bool findTriangle (float dx, float dy, float dz, std::size_t& triangle, std::array<float, 3>& weights) const noexcept;

    std::vector<float> spectrumLeft, spectrumRight;
    std::vector<float> mixedMagnitudeLeft, mixedMagnitudeRight, mixedPhaseLeft, mixedPhaseRight;
    std::vector<std::uint64_t> triangles;
    std::vector<std::array<float, 9>> triangleInverses;
    std::vector<bool> triangleUsable;
    std::vector<std::array<double, 3>> measurementDirections;

    // The measurements that have spectra, and per measurement its row in the spectra (-1:
    // none). Each spectrum array holds bins 0 to fftSize / 2 of one row after another.
    std::vector<std::uint64_t> keptMeasurements;
    std::vector<int> spectrumRows;
    std::vector<float> magnitudesLeft, magnitudesRight, phasesLeft, phasesRight;
    std::unique_ptr<juce::dsp::FFT> forwardFft, inverseFft;
    VirtualSource virtualSource;

    int filterLength = 0;
    int fftSize = 0;
    int errorCode = noOpenAttempt;
    bool setLoaded = false;

    JUCE_DECLARE_NON_COPYABLE (SofaHrirInterpolator)
};
