// Conversion of Debian's MIT KEMAR set into a complete filter set (50 files), and the two
// steps that dominate it. Peak memory is the process's resident-set maximum.

#include <SofaFilterSetConversion.h>
#include <SofaHrirInterpolator.h>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace
{
    const char* const kemarPath = "/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa";

    double peakResidentMegabytes()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        return (double) usage.ru_maxrss / 1024.0;   // kilobytes on Linux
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
        if (! kemarAvailable (state))
            return;

        juce::TemporaryFile folder;
        const auto hrtfs = folder.getFile().getChildFile ("HRTFs");
        SofaHrirInterpolator interpolator (44100.0);

        // The longest stretch without a look at the cancel request bounds how long a
        // cancelled conversion keeps running.
        auto lastCheck = juce::Time::getMillisecondCounterHiRes();
        double longestStep = 0.0;
        auto timeChecks = [&]
        {
            const auto now = juce::Time::getMillisecondCounterHiRes();
            longestStep = std::max (longestStep, now - lastCheck);
            lastCheck = now;
            return false;
        };

        for (auto _ : state)
        {
            lastCheck = juce::Time::getMillisecondCounterHiRes();
            benchmark::DoNotOptimize (vqk::hrtf::convertSofaToFilterSets (interpolator, kemarPath, hrtfs, timeChecks));
        }

        state.counters["peakMemory_MB"] = peakResidentMegabytes();
        state.counters["longestStepBetweenCancelChecks_ms"] = longestStep;
        folder.getFile().deleteRecursively();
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
BENCHMARK (loadKemar)->Arg (44100)->Arg (192000)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (steerSource)->Arg (44100)->Arg (192000)->Unit (benchmark::kMicrosecond);
