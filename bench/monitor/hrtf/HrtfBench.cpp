// Conversion of Debian's MIT KEMAR set and of dense synthetic sets (made with ncgen) into a
// complete filter set (50 files), and the two steps that dominate it. Peak memory is the
// process's resident-set maximum during the benchmark.

#include <SofaFilterSetConversion.h>
#include <SofaFixtures.h>
#include <SofaHrirInterpolator.h>

#include <benchmark/benchmark.h>

#include <fstream>
#include <map>

namespace
{
    const char* const kemarPath = "/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa";

    /** Starts the resident-set maximum afresh, so that each benchmark shows its own peak. */
    void resetPeakResident()
    {
        std::ofstream ("/proc/self/clear_refs") << "5";
    }

    double peakResidentMegabytes()
    {
        std::ifstream status ("/proc/self/status");
        std::string key;

        while (status >> key)
        {
            if (key == "VmHWM:")
            {
                double kilobytes = 0.0;
                status >> kilobytes;
                return kilobytes / 1024.0;
            }

            status.ignore (std::numeric_limits<std::streamsize>::max(), '\n');
        }

        return 0.0;
    }

    /** The longest stretch without a look at the cancel request, which bounds how long a
        cancelled conversion keeps running. */
    struct CancelGapMeter
    {
        double lastCheck = juce::Time::getMillisecondCounterHiRes();
        double longest = 0.0;

        std::function<bool()> asker()
        {
            return [this]
            {
                const auto now = juce::Time::getMillisecondCounterHiRes();
                longest = std::max (longest, now - lastCheck);
                lastCheck = now;
                return false;
            };
        }
    };

    void convert (benchmark::State& state, const juce::String& path)
    {
        juce::TemporaryFile folder;
        const auto hrtfs = folder.getFile().getChildFile ("HRTFs");
        SofaHrirInterpolator interpolator (44100.0);
        CancelGapMeter gaps;
        int result = -100;
        resetPeakResident();

        for (auto _ : state)
        {
            gaps.lastCheck = juce::Time::getMillisecondCounterHiRes();
            result = vqk::hrtf::convertSofaToFilterSets (interpolator, path, hrtfs, gaps.asker());
        }

        if (result != vqk::hrtf::conversionSucceeded)
            state.SkipWithError (("conversion failed with " + juce::String (result)).toRawUTF8());

        state.counters["peakMemory_MB"] = peakResidentMegabytes();
        state.counters["longestStepBetweenCancelChecks_ms"] = gaps.longest;
        state.counters["measurementsWithSpectra"] = (double) interpolator.getNumMeasurementsWithSpectra();
        folder.getFile().deleteRecursively();
    }

    bool kemarAvailable (benchmark::State& state)
    {
        if (juce::File (kemarPath).existsAsFile())
            return true;

        state.SkipWithError ("Debian's KEMAR set is not installed");
        return false;
    }

    void convertKemar (benchmark::State& state)
    {
        if (kemarAvailable (state))
            convert (state, kemarPath);
    }

    /** A synthetic head at as many directions as the argument, 256 taps at 48 kHz, written
        once per size into a folder that lives as long as the benchmark program. */
    void convertDenseSet (benchmark::State& state)
    {
        static juce::TemporaryFile folder;
        static std::map<int, juce::File> files;
        const auto count = (int) state.range (0);

        if (sofaFixtures::ncgenPath().isEmpty())
        {
            state.SkipWithError ("netCDF's ncgen is not installed");
            return;
        }

        if (files.count (count) == 0)
        {
            folder.getFile().createDirectory();
            files[count] = sofaFixtures::write (folder.getFile(), "dense" + juce::String (count),
                                                sofaFixtures::sphericalHead (sofaFixtures::spiral (count)));
        }

        convert (state, files[count].getFullPathName());
    }

    void loadKemar (benchmark::State& state)
    {
        if (! kemarAvailable (state))
            return;

        SofaHrirInterpolator interpolator ((double) state.range (0));

        for (auto _ : state)
            benchmark::DoNotOptimize (interpolator.reload (kemarPath));

        state.counters["fftSize"] = interpolator.getFftSize();
    }

    void steerSource (benchmark::State& state)
    {
        if (! kemarAvailable (state))
            return;

        SofaHrirInterpolator interpolator ((double) state.range (0));
        interpolator.load (kemarPath);
        float azimuth = 0.0f;

        for (auto _ : state)
        {
            azimuth = azimuth > 350.0f ? 0.0f : azimuth + 7.0f;
            interpolator.setSourceDirection (azimuth, 12.0f, 0);
            benchmark::DoNotOptimize (interpolator.getVirtualSource().packedLeft.data());
        }
    }
}

BENCHMARK (convertKemar)->Unit (benchmark::kMillisecond)->Iterations (2)->UseRealTime();
BENCHMARK (convertDenseSet)->Arg (8802)->Arg (41527)->Unit (benchmark::kMillisecond)->Iterations (1)->UseRealTime();
BENCHMARK (loadKemar)->Arg (44100)->Arg (192000)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (steerSource)->Arg (44100)->Arg (192000)->Unit (benchmark::kMicrosecond);
