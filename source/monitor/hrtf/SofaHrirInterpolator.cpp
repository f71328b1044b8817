#include "SofaHrirInterpolator.h"

#include <ConvexHullBuilder.h>
#include <mysofa.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace
{
    struct SofaSetDeleter
    {
        void operator() (MYSOFA_HRTF* hrtf) const noexcept { mysofa_free (hrtf); }
    };

    using SofaSetPointer = std::unique_ptr<MYSOFA_HRTF, SofaSetDeleter>;

    constexpr double minSofaSampleRate = 8000.0;   // the library resamples nothing slower
    constexpr double maxSofaSampleRate = 1.0e6;

    // How many measurements a load handles between two looks at the cancel request.
    constexpr std::uint64_t measurementsPerCancelCheck = 32;

    // How many planned directions a load searches triangles for between two looks.
    constexpr size_t directionsPerCancelCheck = 64;

    // A hull face whose plane passes closer than this to the centre (unit sphere) means the
    // measurements do not surround the listener.
    constexpr double minFacePlaneDistance = 1.0e-3;

    // setSourceDirection and the search for the planned directions' triangles convert
    // degrees alike, so that both arrive at the same angles to the last bit.
    constexpr float radiansPerDegree = 0.017453292f;

    bool allFinite (const float* values, std::size_t count) noexcept
    {
        for (std::size_t i = 0; i < count; ++i)
            if (! std::isfinite (values[i]))
                return false;

        return true;
    }

    /** A regular file (or a link to one): devices and pipes could block the reader for ever. */
    bool isRegularFile (const juce::String& path)
    {
        std::error_code error;
        return std::filesystem::is_regular_file (std::filesystem::u8path (path.toStdString()), error);
    }

}

SofaHrirInterpolator::SofaHrirInterpolator (double targetSampleRate)
    : sampleRate (targetSampleRate)
{
    load ({});
}

SofaHrirInterpolator::~SofaHrirInterpolator() = default;

int SofaHrirInterpolator::load (const juce::String& path)
{
    errorCode = noOpenAttempt;
    const auto result = loadSet (path);

    if (result != loaded && result != noSuchFile)
        setLoaded = false;

    return result;
}

int SofaHrirInterpolator::reload (const juce::String& path)
{
    setLoaded = false;
    return load (path);
}

int SofaHrirInterpolator::loadSet (const juce::String& path)
{
    // The library reads standard input for "-", and relative paths depend on the process's
    // working folder: only an existing regular file named by an absolute path is opened.
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile()
        || ! isRegularFile (path))
        return noSuchFile;

    setLoaded = false;

    if (juce::File (path).getSize() > maxFileBytes)
        return setTooLarge;

    // The library's load and check cannot be interrupted; the cancel request is looked at
    // after each of them and after every later step that grows with the set.
    int libraryCode = MYSOFA_OK;
    SofaSetPointer set (mysofa_load (path.toRawUTF8(), &libraryCode));
    errorCode = libraryCode;

    if (set == nullptr || libraryCode != MYSOFA_OK)
        return libraryRejectedFile;

    if (cancelRequested())
        return loadCancelled;

    libraryCode = mysofa_check (set.get());

    if (libraryCode != MYSOFA_OK)
    {
        errorCode = libraryCode;
        return libraryRejectedFile;
    }

    if (cancelRequested())
        return loadCancelled;

    const std::uint64_t numMeasurements = set->M, numReceivers = set->R, numSamples = set->N;

    if (numMeasurements < 1 || numReceivers < 2 || numSamples < 1 || set->C != 3
        || set->DataIR.values == nullptr || set->DataIR.elements != numMeasurements * numReceivers * numSamples
        || set->SourcePosition.values == nullptr || set->SourcePosition.elements != numMeasurements * 3
        || set->DataSamplingRate.values == nullptr || set->DataSamplingRate.elements < 1)
        return unusableData;

    if (numMeasurements > (std::uint64_t) maxMeasurements)
        return setTooLarge;

    const double fileRate = set->DataSamplingRate.values[0];
    const auto highestRate = std::max (sampleRate, highestSampleRate);

    if (! (fileRate >= minSofaSampleRate && fileRate <= maxSofaSampleRate)
        || ! (sampleRate >= minSofaSampleRate && highestRate <= maxSofaSampleRate)
        || blockSize < 1 || blockSize > maxFilterLength
        || ! allFinite (set->DataIR.values, set->DataIR.elements)
        || ! allFinite (set->SourcePosition.values, set->SourcePosition.elements))
        return unusableData;

    if (cancelRequested())
        return loadCancelled;

    // Data.Delay holds the onset of each response in samples at the file's rate, either once
    // per receiver or per measurement and receiver; it becomes a shift of the response.
    std::vector<double> delays ((size_t) numMeasurements * 2, 0.0);
    const std::uint64_t numDelays = set->DataDelay.elements;

    if (numDelays != 0)
    {
        const bool perReceiver = numDelays == numReceivers;

        if (set->DataDelay.values == nullptr || ! (perReceiver || numDelays == numMeasurements * numReceivers))
            return unusableData;

        for (std::uint64_t m = 0; m < numMeasurements; ++m)
        {
            for (std::uint64_t r = 0; r < 2; ++r)
            {
                const double delay = set->DataDelay.values[perReceiver ? r : m * numReceivers + r];

                if (! (delay >= 0.0 && delay <= fileRate))
                    return unusableData;

                delays[(size_t) (m * 2 + r)] = delay;
            }
        }
    }

    const auto largestDelay = delays.empty() ? 0.0 : *std::max_element (delays.begin(), delays.end());
    auto shiftAt = [fileRate] (double delay, double rate) { return (int) std::lround (delay * rate / fileRate); };

    // The length the resampler will give (it rounds up; one sample more is allowed for) plus
    // the largest shift: sizes are checked on it before anything is resampled, at this rate
    // and at the highest one.
    auto expectedLength = [&] (double rate)
    {
        return std::ceil ((double) numSamples * rate / fileRate) + 1.0 + shiftAt (largestDelay, rate);
    };

    for (const auto rate : { sampleRate, highestRate })
        if (expectedLength (rate) > maxFilterLength)
            return setTooLarge;

    mysofa_tocartesian (set.get());

    std::vector<std::array<float, 3>> positions ((size_t) numMeasurements);

    for (std::uint64_t m = 0; m < numMeasurements; ++m)
        for (int i = 0; i < 3; ++i)
            positions[(size_t) m][(size_t) i] = set->SourcePosition.values[m * 3 + (std::uint64_t) i];

    if (! buildTriangulation (positions))
        return directionsDoNotSurround;

    if (cancelRequested())
        return loadCancelled;

    if (const auto selection = selectMeasurements (numMeasurements); selection != loaded)
        return selection;

    const auto numKept = keptMeasurements.size();

    for (const auto rate : { sampleRate, highestRate })
        if ((std::uint64_t) numKept * (std::uint64_t) transformSize ((int) expectedLength (rate)) > maxSpectrumFloatsPerArray)
            return setTooLarge;

    std::vector<float> responses;
    std::uint64_t resampledLength = numSamples;

    if (fileRate != (double) (float) sampleRate)
    {
        const auto result = resample (*set, keptMeasurements, responses, resampledLength);

        if (result != loaded)
            return result;
    }
    else
    {
        responses.resize ((size_t) numKept * 2 * (size_t) numSamples);

        for (size_t row = 0; row < numKept; ++row)
            std::copy_n (set->DataIR.values + keptMeasurements[row] * numReceivers * numSamples, (size_t) (2 * numSamples),
                         responses.begin() + (std::ptrdiff_t) (row * 2 * (size_t) numSamples));
    }

    std::vector<int> shifts (delays.size());
    int largestShift = 0;

    for (size_t i = 0; i < delays.size(); ++i)
    {
        shifts[i] = shiftAt (delays[i], sampleRate);
        largestShift = std::max (largestShift, shifts[i]);
    }

    const auto newFilterLength = (int) resampledLength + largestShift;
    const auto newFftSize = transformSize (newFilterLength);

    if (newFilterLength > maxFilterLength || (std::uint64_t) numKept * (std::uint64_t) newFftSize > maxSpectrumFloatsPerArray)
        return setTooLarge;

    int newFftOrder = 0;

    while ((1 << newFftOrder) < newFftSize)
        ++newFftOrder;

    filterLength = newFilterLength;
    fftSize = newFftSize;
    forwardFft = std::make_unique<juce::dsp::FFT> (newFftOrder);
    inverseFft = std::make_unique<juce::dsp::FFT> (newFftOrder);

    // Only bins 0 to N/2 are kept: the responses are real, the inverse transform forms the
    // rest from them, and the unwrapping of a bin depends only on the bins below it.
    const auto n = (size_t) fftSize;
    const auto numBins = n / 2 + 1;
    spectrumLeft.assign (2 * n, 0.0f);
    spectrumRight.assign (2 * n, 0.0f);
    mixedMagnitudeLeft.assign (numBins, 0.0f);
    mixedMagnitudeRight.assign (numBins, 0.0f);
    mixedPhaseLeft.assign (numBins, 0.0f);
    mixedPhaseRight.assign (numBins, 0.0f);
    virtualSource.packedLeft.assign (2 * n, 0.0f);
    virtualSource.packedRight.assign (2 * n, 0.0f);

    // Fresh arrays, so that the spectra of an earlier, larger set are given back.
    std::vector<float>* magnitudes[] { &magnitudesLeft, &magnitudesRight };
    std::vector<float>* phases[] { &phasesLeft, &phasesRight };
    std::vector<float>* spectra[] { &spectrumLeft, &spectrumRight };

    for (int ear = 0; ear < 2; ++ear)
    {
        *magnitudes[ear] = std::vector<float> (numKept * numBins);
        *phases[ear] = std::vector<float> (numKept * numBins);
    }

    // libmysofa's resampler keeps the waveform's amplitude, which would make the response
    // louder the higher the rate; this factor keeps its level independent of the rate.
    const auto rateGain = (float) (fileRate / sampleRate);
    std::vector<float> rawPhases (numBins);

    for (size_t row = 0; row < numKept; ++row)
    {
        if (row % measurementsPerCancelCheck == 0 && cancelRequested())
            return loadCancelled;

        const auto m = (size_t) keptMeasurements[row];

        for (int ear = 0; ear < 2; ++ear)
        {
            auto& spectrum = *spectra[ear];
            std::fill (spectrum.begin(), spectrum.end(), 0.0f);

            const auto* response = responses.data() + (row * 2 + (size_t) ear) * (size_t) resampledLength;
            const auto shift = (size_t) shifts[m * 2 + (size_t) ear];

            for (std::uint64_t j = 0; j < resampledLength; ++j)
                spectrum[shift + (size_t) j] = response[j] * rateGain;

            forwardFft->performRealOnlyForwardTransform (spectrum.data(), false);

            auto* magnitude = magnitudes[ear]->data() + row * numBins;
            auto* phase = phases[ear]->data() + row * numBins;

            for (size_t k = 0; k < numBins; ++k)
            {
                const auto re = spectrum[2 * k], im = spectrum[2 * k + 1];
                magnitude[k] = std::sqrt (re * re + im * im);
                rawPhases[k] = std::atan2 (im, re);
            }

            unwrapPhase (rawPhases.data(), phase, (int) numBins);

            if (! allFinite (magnitude, numBins) || ! allFinite (phase, numBins))
                return unusableData;
        }
    }

    computeSourceFilter (0);
    setLoaded = true;
    return loaded;
}

int SofaHrirInterpolator::selectMeasurements (std::uint64_t numMeasurements)
{
    keptMeasurements.clear();
    spectrumRows.assign ((size_t) numMeasurements, -1);

    auto keep = [this] (std::uint64_t m)
    {
        if (spectrumRows[(size_t) m] < 0)
        {
            spectrumRows[(size_t) m] = (int) keptMeasurements.size();
            keptMeasurements.push_back (m);
        }
    };

    if (plannedDirections.empty())
    {
        for (std::uint64_t m = 0; m < numMeasurements; ++m)
            keep (m);
    }
    else
    {
        // Angles as setSourceDirection stores them, so that each finds the triangle that
        // computeSourceFilter will take for it.
        std::vector<std::pair<float, float>> angles { { virtualSource.azimuth, virtualSource.elevation } };

        for (const auto& d : plannedDirections)
            angles.push_back ({ d.azimuthDegrees * radiansPerDegree, d.elevationDegrees * radiansPerDegree });

        for (size_t i = 0; i < angles.size(); ++i)
        {
            if (i % directionsPerCancelCheck == 0 && cancelRequested())
                return loadCancelled;

            const auto d = unitVector (angles[i].first, angles[i].second);
            std::size_t triangle = 0;
            std::array<float, 3> weights {};

            if (findTriangle (d[0], d[1], d[2], triangle, weights))
                for (size_t j = 0; j < 3; ++j)
                    keep (triangles[triangle * 3 + j]);
        }
    }

    return loaded;
}

int SofaHrirInterpolator::transformSize (int responseLength) const noexcept
{
    // Phases are unwrapped from bin to bin; with fewer than about three bins per sample of
    // response the unwrapping misses turns near sharp notches, and the interpolated responses
    // (and so the level of the decoded filters) would change with the rate.
    const auto needed = std::max (responseLength + blockSize - 1, 3 * responseLength);
    int size = 1;

    while (size < needed)
        size *= 2;

    return size;
}

bool SofaHrirInterpolator::cancelRequested() const
{
    return shouldCancel != nullptr && shouldCancel();
}

int SofaHrirInterpolator::resample (const MYSOFA_HRTF& set, const std::vector<std::uint64_t>& measurements,
                                    std::vector<float>& responses, std::uint64_t& newLength)
{
    // The library resamples a whole set in one call, which takes over a second for a large
    // set at 192 kHz. Each response is resampled on its own from a fresh state, so handing it
    // the two ears of the measurements in parts gives the same result and room to stop
    // between them.
    const std::uint64_t numReceivers = set.R, length = set.N;
    const auto numRows = (std::uint64_t) measurements.size();
    newLength = 0;

    for (std::uint64_t first = 0; first < numRows; first += measurementsPerCancelCheck)
    {
        if (cancelRequested())
            return loadCancelled;

        const auto count = std::min<std::uint64_t> (measurementsPerCancelCheck, numRows - first);
        const auto numValues = count * 2 * length;

        SofaSetPointer part (static_cast<MYSOFA_HRTF*> (std::calloc (1, sizeof (MYSOFA_HRTF))));
        auto* values = static_cast<float*> (std::malloc ((size_t) numValues * sizeof (float)));
        auto* rate = static_cast<float*> (std::malloc (sizeof (float)));

        if (part != nullptr)
        {
            part->DataIR.values = values;
            part->DataSamplingRate.values = rate;
        }
        else
        {
            std::free (values);
            std::free (rate);
        }

        if (part == nullptr || values == nullptr || rate == nullptr)
            return unusableData;

        part->I = 1;
        part->C = 3;
        part->R = 2;
        part->E = set.E;
        part->N = set.N;
        part->M = (unsigned) count;

        for (std::uint64_t i = 0; i < count; ++i)
            std::copy_n (set.DataIR.values + measurements[(size_t) (first + i)] * numReceivers * length,
                         (size_t) (2 * length), values + i * 2 * length);

        part->DataIR.elements = (unsigned) numValues;
        *rate = set.DataSamplingRate.values[0];
        part->DataSamplingRate.elements = 1;

        const auto libraryCode = mysofa_resample (part.get(), (float) sampleRate);

        if (libraryCode != MYSOFA_OK)
        {
            errorCode = libraryCode;
            return libraryRejectedFile;
        }

        if (first == 0)
        {
            newLength = part->N;

            if (newLength < 1 || newLength > (std::uint64_t) maxFilterLength)
                return setTooLarge;

            responses.assign ((size_t) (numRows * 2 * newLength), 0.0f);
        }

        if (part->N != newLength || part->DataIR.values == nullptr
            || part->DataIR.elements != count * 2 * newLength)
            return unusableData;

        std::copy_n (part->DataIR.values, (size_t) part->DataIR.elements,
                     responses.begin() + (std::ptrdiff_t) (first * 2 * newLength));
    }

    return loaded;
}

bool SofaHrirInterpolator::buildTriangulation (const std::vector<std::array<float, 3>>& positions)
{
    measurementDirections.clear();
    triangles.clear();
    triangleInverses.clear();
    triangleUsable.clear();

    // A measurement at the centre, or one whose distance is not a finite number, has no
    // direction: it stays out of the hull, and its index is never part of a triangle.
    std::vector<HullPoint> hullPoints;
    std::vector<std::uint64_t> measurementOfHullPoint;

    for (size_t m = 0; m < positions.size(); ++m)
    {
        const auto x = positions[m][0], y = positions[m][1], z = positions[m][2];
        const float r = std::sqrt (y * y + x * x + z * z);

        if (! (r > 0.0f) || ! std::isfinite (r))
        {
            measurementDirections.push_back ({ 0.0, 0.0, 0.0 });
            continue;
        }

        const std::array<double, 3> direction { x / r, y / r, z / r };
        measurementDirections.push_back (direction);
        hullPoints.push_back ({ direction[0], direction[1], direction[2] });
        measurementOfHullPoint.push_back (m);
    }

    if (hullPoints.size() < 4)
        return false;

    {
        ConvexHullBuilder builder;
        builder.buildHull (hullPoints.data(), hullPoints.size(), 0.0);
        const auto hull = builder.hullTriangles();

        for (size_t i = 0; i + 2 < hull.indices.size(); i += 3)
        {
            if (hull.indices[i] >= hullPoints.size() || hull.indices[i + 1] >= hullPoints.size()
                || hull.indices[i + 2] >= hullPoints.size())
                return false;

            for (size_t j = 0; j < 3; ++j)
                triangles.push_back (measurementOfHullPoint[(size_t) hull.indices[i + j]]);
        }
    }

    // Every face of a closed hull around the centre has its plane on the same side of it and
    // away from it. A set of one hemisphere, or of one plane, has faces through the centre;
    // its flat fix-up triangles have no area at all and serve no direction.
    int planeSide = 0;
    int numUsable = 0;

    for (size_t t = 0; t < triangles.size(); t += 3)
    {
        const auto& a = measurementDirections[(size_t) triangles[t]];
        const auto& b = measurementDirections[(size_t) triangles[t + 1]];
        const auto& c = measurementDirections[(size_t) triangles[t + 2]];

        const double u[] { b[0] - a[0], b[1] - a[1], b[2] - a[2] };
        const double w[] { c[0] - a[0], c[1] - a[1], c[2] - a[2] };
        const double normal[] { u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0] };
        const auto normalLength = std::sqrt (normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);

        float rows[9];

        for (int i = 0; i < 3; ++i)
        {
            rows[i] = (float) a[(size_t) i];
            rows[3 + i] = (float) b[(size_t) i];
            rows[6 + i] = (float) c[(size_t) i];
        }

        const auto inverse = invert3x3 (rows);
        bool usable = normalLength > 0.0 && allFinite (inverse.data(), inverse.size());

        if (usable)
        {
            bool allZero = true;

            for (auto v : inverse)
                allZero = allZero && v == 0.0f;

            usable = ! allZero;
        }

        if (normalLength > 0.0)
        {
            const auto planeDistance = (normal[0] * a[0] + normal[1] * a[1] + normal[2] * a[2]) / normalLength;

            if (! (std::abs (planeDistance) >= minFacePlaneDistance))
                return false;

            const int side = planeDistance > 0.0 ? 1 : -1;

            if (planeSide != 0 && side != planeSide)
                return false;

            planeSide = side;
        }

        triangleInverses.push_back (inverse);
        triangleUsable.push_back (usable);
        numUsable += usable ? 1 : 0;
    }

    return numUsable >= 4;
}

std::array<float, 9> SofaHrirInterpolator::invert3x3 (const float* m) noexcept
{
    const float* row[] { m, m + 3, m + 6 };
    float det = 0.0f;
    det += m[0] * (m[4] * m[8] - m[5] * m[7]);
    det += m[1] * (m[5] * m[6] - m[3] * m[8]);
    det += m[2] * (m[3] * m[7] - m[4] * m[6]);

    std::array<float, 9> result {};

    if (det == 0.0f)
        return result;

    for (int i = 0; i < 3; ++i)
    {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        result[(size_t) (i * 3 + 0)] = (row[1][i1] * row[2][i2] - row[1][i2] * row[2][i1]) / det;
        result[(size_t) (i * 3 + 1)] = (row[0][i2] * row[2][i1] - row[0][i1] * row[2][i2]) / det;
        result[(size_t) (i * 3 + 2)] = (row[0][i1] * row[1][i2] - row[0][i2] * row[1][i1]) / det;
    }

    return result;
}

void SofaHrirInterpolator::unwrapPhase (const float* input, float* output, int count) noexcept
{
    if (count <= 0)
        return;

    output[0] = input[0];

    for (int k = 1; k < count; ++k)
    {
        float d = input[k] - input[k - 1];

        if (d > 3.1415927f)
            d -= 6.2831855f;
        else if (d < -3.1415927f)
            d += 6.2831855f;

        output[k] = output[k - 1] + d;
    }
}

void SofaHrirInterpolator::setSourceDirection (float azimuthDegrees, float elevationDegrees, int slot)
{
    if (slot != 0)
        return;

    const float a = azimuthDegrees * radiansPerDegree;
    const float e = elevationDegrees * radiansPerDegree;

    if (std::abs (a - virtualSource.azimuth) > 0.001f || std::abs (e - virtualSource.elevation) > 0.001f)
    {
        virtualSource.azimuth = a;
        virtualSource.elevation = e;

        if (setLoaded)
            computeSourceFilter (slot);
    }
}

bool SofaHrirInterpolator::findTriangle (float dx, float dy, float dz, std::size_t& triangle,
                                         std::array<float, 3>& weights) const noexcept
{
    // Singular triangles (zero inverse) would give the weights (0, 0, 0), which cannot be
    // normalised: they are skipped, which keeps the search order for all others.
    for (int pass = 0; pass < 2; ++pass)
    {
        for (size_t t = 0; t < triangleInverses.size(); ++t)
        {
            if (! triangleUsable[t])
                continue;

            const auto& b = triangleInverses[t];
            std::array<float, 3> w;

            for (size_t j = 0; j < 3; ++j)
                w[j] = dx * b[j] + dy * b[3 + j] + dz * b[6 + j];

            const bool inside = pass == 0 ? (w[0] >= 0.0f && w[1] >= 0.0f && w[2] >= 0.0f)
                                          : ((double) w[0] >= -0.01 && (double) w[1] >= -0.01 && (double) w[2] >= -0.01);

            if (! inside)
                continue;

            const float sum = (w[1] + w[0]) + w[2];

            if (! (sum > 1.0e-6f) || ! std::isfinite (sum))
                continue;

            for (auto& v : w)
                v /= sum;

            triangle = t;
            weights = w;
            return true;
        }
    }

    return false;
}

void SofaHrirInterpolator::computeSourceFilter (int slot)
{
    if (slot != 0 || fftSize == 0)
        return;

    const auto n = (size_t) fftSize;
    const auto numBins = n / 2 + 1;
    const auto d = unitVector (virtualSource.azimuth, virtualSource.elevation);

    std::size_t triangle = 0;
    std::array<float, 3> weights {};
    std::array<size_t, 3> offsets {};   // of the corners' spectra, the same in all four arrays
    virtualSource.covered = findTriangle (d[0], d[1], d[2], triangle, weights);

    // A corner without spectra belongs to a direction outside the planned ones.
    for (size_t j = 0; j < 3 && virtualSource.covered; ++j)
    {
        const auto row = spectrumRows[(size_t) triangles[triangle * 3 + j]];
        virtualSource.covered = row >= 0;
        offsets[j] = row >= 0 ? (size_t) row * numBins : 0;
    }

    if (! virtualSource.covered)
    {
        std::fill (virtualSource.packedLeft.begin(), virtualSource.packedLeft.end(), 0.0f);
        std::fill (virtualSource.packedRight.begin(), virtualSource.packedRight.end(), 0.0f);
        return;
    }

    std::fill (mixedMagnitudeLeft.begin(), mixedMagnitudeLeft.end(), 0.0f);
    std::fill (mixedMagnitudeRight.begin(), mixedMagnitudeRight.end(), 0.0f);
    std::fill (mixedPhaseLeft.begin(), mixedPhaseLeft.end(), 0.0f);
    std::fill (mixedPhaseRight.begin(), mixedPhaseRight.end(), 0.0f);

    for (size_t j = 0; j < 3; ++j)
    {
        const auto offset = offsets[j];
        const auto w = weights[j];

        for (size_t k = 0; k < numBins; ++k)
        {
            mixedMagnitudeLeft[k] += w * magnitudesLeft[offset + k];
            mixedMagnitudeRight[k] += w * magnitudesRight[offset + k];
            mixedPhaseLeft[k] += w * phasesLeft[offset + k];
            mixedPhaseRight[k] += w * phasesRight[offset + k];
        }
    }

    for (size_t k = 0; k < numBins; ++k)
    {
        spectrumLeft[2 * k] = std::cos (mixedPhaseLeft[k]) * mixedMagnitudeLeft[k];
        spectrumLeft[2 * k + 1] = std::sin (mixedPhaseLeft[k]) * mixedMagnitudeLeft[k];
        spectrumRight[2 * k] = std::cos (mixedPhaseRight[k]) * mixedMagnitudeRight[k];
        spectrumRight[2 * k + 1] = std::sin (mixedPhaseRight[k]) * mixedMagnitudeRight[k];
    }

    // The upper half as the conjugate of the lower, whichever transform engine is in use.
    for (size_t k = numBins; k < n; ++k)
    {
        spectrumLeft[2 * k] = spectrumLeft[2 * (n - k)];
        spectrumLeft[2 * k + 1] = -spectrumLeft[2 * (n - k) + 1];
        spectrumRight[2 * k] = spectrumRight[2 * (n - k)];
        spectrumRight[2 * k + 1] = -spectrumRight[2 * (n - k) + 1];
    }

    for (auto* packed : { &virtualSource.packedLeft, &virtualSource.packedRight })
    {
        *packed = packed == &virtualSource.packedLeft ? spectrumLeft : spectrumRight;
        inverseFft->performRealOnlyInverseTransform (packed->data());
        std::fill (packed->begin() + filterLength, packed->end(), 0.0f);
        forwardFft->performRealOnlyForwardTransform (packed->data(), false);
        packHalfSpectrum (packed->data());
    }
}

std::array<float, 3> SofaHrirInterpolator::unitVector (float a, float e) noexcept
{
    return { std::cos (e) * std::cos (a), std::cos (e) * std::sin (a), std::sin (e) };
}

void SofaHrirInterpolator::packHalfSpectrum (float* f) const noexcept
{
    const auto n = fftSize, half = fftSize / 2;

    for (int k = 0; k < half; ++k)
        f[k] = f[2 * k];

    f[half] = 0.0f;

    for (int k = 1; k < half; ++k)
        f[half + k] = -f[2 * (n - k) + 1];
}

void SofaHrirInterpolator::expandHalfSpectrum (float* f) const noexcept
{
    const auto n = fftSize, half = fftSize / 2;

    for (int k = 1; k < half; ++k)
    {
        f[2 * (n - k)] = f[k];
        f[2 * (n - k) + 1] = -f[half + k];
    }

    f[1] = 0.0f;

    for (int k = 1; k < half; ++k)
    {
        f[2 * k] = f[2 * (n - k)];
        f[2 * k + 1] = -f[2 * (n - k) + 1];
    }
}

bool SofaHrirInterpolator::readLeftResponse (float* destination, std::vector<float>& scratch) const
{
    if (! setLoaded || ! virtualSource.covered || inverseFft == nullptr)
        return false;

    scratch = virtualSource.packedLeft;
    expandHalfSpectrum (scratch.data());
    inverseFft->performRealOnlyInverseTransform (scratch.data());
    std::copy (scratch.begin(), scratch.begin() + filterLength, destination);
    return true;
}
