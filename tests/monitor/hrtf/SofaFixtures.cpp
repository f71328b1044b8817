#include "SofaFixtures.h"

namespace sofaFixtures
{
std::vector<Measurement> grid (double azimuthStep, double lowestElevation, double highestElevation,
                               double elevationStep, double distance)
{
    std::vector<Measurement> result;

    for (double elevation = lowestElevation; elevation <= highestElevation + 1.0e-9; elevation += elevationStep)
    {
        if (std::abs (std::abs (elevation) - 90.0) < 1.0e-9)
        {
            result.push_back ({ 0.0, elevation, distance });
            continue;
        }

        for (double azimuth = 0.0; azimuth < 360.0 - 1.0e-9; azimuth += azimuthStep)
            result.push_back ({ azimuth, elevation, distance });
    }

    return result;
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
                cdl << ((m | r | j) != 0 ? ", " : "") << juce::String (value, 9);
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

    if (! process.start (juce::StringArray { ncgen, "-k", "nc4", "-o", sofaFile.getFullPathName(), cdlFile.getFullPathName() })
        || ! process.waitForProcessToFinish (20000) || process.getExitCode() != 0)
        return {};

    return sofaFile;
}

juce::File kemarFile()
{
    const juce::File file ("/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa");
    return file.existsAsFile() ? file : juce::File();
}
}
