/*
 * Builds small response sets for the tests and turns them into SOFA files on disk. The direction
 * generators return plain lists of measurements, which a caller puts into a SetDescription by hand
 * or through the spherical head model. The writer prints that description as one CDL text,
 * variable by variable, and runs ncgen on it. Nothing is kept between calls; missing tools, failed
 * writes and absent files come back as empty values for the caller to check.
 */
#include "SofaFixtures.h"

namespace sofaFixtures
{
// Both steps must be above zero, or the loops never end. Steps of 30 from -90 to 90 give five
// rings of 12 and two poles, 62 measurements.
std::vector<Measurement> grid (double azimuthStep, double lowestElevation, double highestElevation,
                               double elevationStep, double distance)
{
    std::vector<Measurement> result;

    // The slack keeps the highest ring when repeated addition lands slightly above it.
    for (double elevation = lowestElevation; elevation <= highestElevation + 1.0e-9; elevation += elevationStep)
    {
        // At a pole all azimuths are the same direction, so a ring there would repeat one point.
        if (std::abs (std::abs (elevation) - 90.0) < 1.0e-9)
        {
            result.push_back ({ 0.0, elevation, distance });
            continue;
        }

        // Stops short of 360, which would repeat azimuth 0.
        for (double azimuth = 0.0; azimuth < 360.0 - 1.0e-9; azimuth += azimuthStep)
            result.push_back ({ azimuth, elevation, distance });
    }

    return result;
}

std::vector<Measurement> spiral (int count, double distance)
{
    // A Fibonacci lattice: points of nearly equal spacing and no two on one circle of
    // latitude, much like a dense measured grid without its symmetries.
    std::vector<Measurement> result;
    const auto goldenAngle = 180.0 * (3.0 - std::sqrt (5.0));

    for (int i = 0; i < count; ++i)
    {
        // Heights are the middles of count equal slices, so neither pole is hit: four points give
        // 0.75, 0.25, -0.25 and -0.75.
        const auto z = 1.0 - (2.0 * i + 1.0) / count;
        const auto elevation = juce::radiansToDegrees (std::asin (z));
        const auto azimuth = std::fmod (goldenAngle * i, 360.0);
        result.push_back ({ azimuth, elevation, distance });
    }

    return result;
}

SetDescription sphericalHead (std::vector<Measurement> measurements, int numSamples, double sampleRateHz)
{
    SetDescription description;
    description.numSamples = numSamples;
    description.sampleRateHz = sampleRateHz;

    // Per measurement and ear: onset in samples and level, from the angle between the source
    // and the ear (left ear towards +y, right towards -y).
    std::vector<std::pair<double, double>> onsets;

    for (const auto& p : measurements)
    {
        const auto azimuth = juce::degreesToRadians (p.azimuthDegrees);
        const auto elevation = juce::degreesToRadians (p.elevationDegrees);
        // Cosine of the angle between the source and the left ear's axis; the right ear's is its
        // negative.
        const auto towardsLeft = std::cos (elevation) * std::sin (azimuth);

        // At 48 kHz the onset runs from 8 samples, with the source at the ear, to 38 on the far
        // side, and the level from 0.5 down to 0.2. The tail ends five samples after the onset, so
        // the latest response needs about 44 samples.
        for (const auto cosine : { towardsLeft, -towardsLeft })
            onsets.push_back ({ (8.0 + 15.0 * (1.0 - cosine)) * sampleRateHz / 48000.0, 0.2 + 0.15 * (1.0 + cosine) });
    }

    description.measurements = std::move (measurements);
    // The onsets are captured by value because the function outlives this call. Left and right
    // alternate, so receiver r of measurement m is at 2m + r.
    description.sample = [onsets] (int m, int r, int j)
    {
        const auto [onset, level] = onsets[(size_t) (m * 2 + r)];
        const auto first = (int) std::floor (onset);
        // An onset of 10.25 puts 0.75 of the level at sample 10 and 0.25 at sample 11.
        const auto fraction = onset - first;

        // A fractionally delayed impulse with a short shadowing tail.
        if (j == first)
            return level * (1.0 - fraction);

        if (j == first + 1)
            return level * fraction;

        if (j > first + 1 && j <= first + 5)
            return -0.3 * level * std::pow (0.5, j - first - 1);

        return 0.0;
    };

    return description;
}

juce::String ncgenPath()
{
    for (auto* candidate : { "/usr/bin/ncgen", "/usr/local/bin/ncgen" })
        if (juce::File (candidate).existsAsFile())
            return candidate;

    return {};
}

juce::File write (const juce::File& folder, const juce::String& name, const SetDescription& description)
{
    const auto ncgen = ncgenPath();

    if (ncgen.isEmpty())
        return {};

    const auto numMeasurements = (int) description.measurements.size();
    juce::MemoryOutputStream cdl;
    // Data.Delay gets one row per measurement only when more than two delays are given; otherwise
    // its two values hold for the whole set. The values printed further down must fit the shape
    // chosen here.
    cdl << "netcdf fixture {\ndimensions:\n"
        << "  I = 1 ; C = 3 ; R = 2 ; E = 1 ; N = " << description.numSamples << " ; M = " << numMeasurements << " ; S = 1 ;\n"
        << "variables:\n"
        << "  double ListenerPosition(I, C) ; ListenerPosition:Type = \"cartesian\" ; ListenerPosition:Units = \"metre\" ;\n"
        << "  double ReceiverPosition(R, C, I) ; ReceiverPosition:Type = \"cartesian\" ; ReceiverPosition:Units = \"metre\" ;\n"
        << "  double SourcePosition(M, C) ; SourcePosition:Type = \"spherical\" ; SourcePosition:Units = \"degree, degree, metre\" ;\n"
        << "  double EmitterPosition(E, C, I) ; EmitterPosition:Type = \"cartesian\" ; EmitterPosition:Units = \"metre\" ;\n"
        << "  double ListenerUp(I, C) ;\n"
        << "  double ListenerView(I, C) ; ListenerView:Type = \"cartesian\" ; ListenerView:Units = \"metre\" ;\n"
        << "  double Data.IR(M, R, N) ;\n"
        << "  double Data.SamplingRate(I) ; Data.SamplingRate:Units = \"hertz\" ;\n"
        << (description.delays.size() > 2 ? "  double Data.Delay(M, R) ;\n" : "  double Data.Delay(I, R) ;\n")
        << "  :Conventions = \"SOFA\" ; :Version = \"1.0\" ; :SOFAConventions = \"SimpleFreeFieldHRIR\" ;\n"
        << "  :SOFAConventionsVersion = \"1.0\" ; :APIName = \"tests\" ; :APIVersion = \"1.0\" ;\n"
        << "  :DataType = \"FIR\" ; :RoomType = \"free field\" ; :License = \"none\" ;\n"
        << "data:\n"
        << " ListenerPosition = 0, 0, 0 ;\n ReceiverPosition = 0, 0.09, 0, 0, -0.09, 0 ;\n SourcePosition = ";

    for (int m = 0; m < numMeasurements; ++m)
    {
        const auto& p = description.measurements[(size_t) m];
        cdl << (m > 0 ? ", " : "") << juce::String (p.azimuthDegrees, 6) << ", "
            << juce::String (p.elevationDegrees, 6) << ", " << juce::String (p.distanceMetres, 6);
    }

    cdl << " ;\n EmitterPosition = 0, 0, 0 ;\n ListenerUp = 0, 0, 1 ;\n ListenerView = 1, 0, 0 ;\n Data.IR = ";

    for (int m = 0; m < numMeasurements; ++m)
    {
        for (int r = 0; r < 2; ++r)
        {
            for (int j = 0; j < description.numSamples; ++j)
            {
                const auto value = description.sample != nullptr ? description.sample (m, r, j) : (j == 2 ? 0.5 : 0.0);

                // Dense sets are mostly zeros; the short form keeps their text small for ncgen.
                cdl << ((m | r | j) != 0 ? ", " : "");

                if (value == 0.0)
                    cdl << "0";
                else
                    cdl << juce::String (value, 9);
            }
        }
    }

    cdl << " ;\n Data.SamplingRate = " << juce::String (description.sampleRateHz, 3) << " ;\n Data.Delay = ";

    if (description.delays.empty())
        cdl << "0, 0";
    else
        for (size_t i = 0; i < description.delays.size(); ++i)
            cdl << (i > 0 ? ", " : "") << juce::String (description.delays[i], 6);

    cdl << " ;\n}\n";

    const auto cdlFile = folder.getChildFile (name + ".cdl");
    const auto sofaFile = folder.getChildFile (name + ".sofa");

    if (! cdlFile.replaceWithText (cdl.toString()))
        return {};

    juce::ChildProcess process;

    // The exit code is read only after the wait has succeeded; a run longer than two minutes
    // counts as a failure.
    if (! process.start (juce::StringArray { ncgen, "-k", "nc4", "-o", sofaFile.getFullPathName(), cdlFile.getFullPathName() })
        || ! process.waitForProcessToFinish (120000) || process.getExitCode() != 0)
        return {};

    return sofaFile;
}

juce::File kemarFile()
{
    const juce::File file ("/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa");
    return file.existsAsFile() ? file : juce::File();
}
}
