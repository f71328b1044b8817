/*
 * Converts the installed KEMAR set, and libmysofa's default set, into filter files and compares
 * the result with the measurements. The suite setup runs the conversion or reuses a cached one,
 * then reads the measurements separately through libmysofa, so that the reference does not depend
 * on the code under test. The tests check the shape of the files, the spectral error by order, the
 * interaural cues and the level at each rate. Without the KEMAR set they are skipped.
 */
#include "BinauralRendering.h"
#include "SofaFixtures.h"

#include <FilterSetNaming.h>
#include <SofaFilterSetConversion.h>
#include <SofaHrirInterpolator.h>
#include <SphericalHarmonics.h>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>
#include <mysofa.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace vqk::hrtf;
using namespace binauralRendering;

namespace
{
    constexpr int kemarRate = 44100;

    /** RMS over the third-octave bands from lowHz to highHz of the level difference in dB. */
    double spectralErrorDb (const std::vector<float>& rendered, const std::vector<float>& measured, double rate,
                            double lowestHz = 200.0, double highestHz = 8000.0)
    {
        // The ratio is not normalised, so an overall level offset counts as error just as a wrong
        // spectral shape does.
        double sumSquares = 0.0;
        int count = 0;

        // Centres rise by a third of an octave while they stay within the limit. From 200 Hz with
        // a limit of 8000 that gives 16 bands, the last centred on 6400 Hz, since the next centre
        // would be about 8063. With a limit of 2000 it gives 10 bands, the last at 1600 Hz.
        for (double centre = lowestHz; centre <= highestHz; centre *= std::pow (2.0, 1.0 / 3.0))
        {
            // A sixth of an octave to either side, so that neighbouring bands meet without a gap.
            const auto low = centre * std::pow (2.0, -1.0 / 6.0), high = centre * std::pow (2.0, 1.0 / 6.0);
            const auto difference = 10.0 * std::log10 (bandEnergy (rendered, low, high, rate) / bandEnergy (measured, low, high, rate));
            sumSquares += difference * difference;
            ++count;
        }

        return std::sqrt (sumSquares / count);
    }

    /** The KEMAR measurements, read by libmysofa without this project's code. */
    struct KemarMeasurements
    {
        std::vector<std::array<float, 3>> positions;   // azimuth, elevation (degrees), distance
        // Parallel to positions: the same index gives the direction and its impulse response.
        std::vector<std::vector<float>> left;

        bool load (const juce::File& file)
        {
            int error = 0;
            auto* hrtf = mysofa_load (file.getFullPathName().toRawUTF8(), &error);

            if (hrtf == nullptr)
                return false;

            for (unsigned m = 0; m < hrtf->M; ++m)
            {
                positions.push_back ({ hrtf->SourcePosition.values[3 * m], hrtf->SourcePosition.values[3 * m + 1],
                                       hrtf->SourcePosition.values[3 * m + 2] });
                // The responses are stored by measurement, then receiver, then sample. This offset
                // is the start of receiver 0 of measurement m, and the other receivers are passed
                // over.
                const auto* ir = hrtf->DataIR.values + (size_t) m * hrtf->R * hrtf->N;
                left.emplace_back (ir, ir + hrtf->N);
            }

            // The vectors hold copies by now, so nothing refers to the library's memory after
            // this.
            mysofa_free (hrtf);
            return true;
        }

        /** Index of the measurement at that direction, or -1. */
        int find (float azimuth, float elevation) const
        {
            for (size_t m = 0; m < positions.size(); ++m)
            {
                // Compares azimuths around the circle: the mirror image of 0 is asked for as 360,
                // and the remainder of 0 - 360 is 0, so it still finds the measurement at 0.
                const auto da = std::remainder (positions[m][0] - azimuth, 360.0f);

                if (std::abs (da) < 0.01f && std::abs (positions[m][1] - elevation) < 0.01f)
                    return (int) m;
            }

            return -1;
        }
    };

    // Holds the outcome of the conversion in static members, shared by the tests of one process.
    // The tests only read them.
    class KemarConversion : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            const auto kemar = sofaFixtures::kemarFile();

            // Leaves available at false, which makes SetUp skip each test.
            if (! kemar.existsAsFile())
                return;

            // CTest runs every test in a process of its own. The conversion is kept beside the
            // test binary, marked with that binary's date and size, so that it runs once per
            // build rather than once per test.
            const auto executable = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
            const auto cache = executable.getParentDirectory().getChildFile ("kemar_conversion");
            const auto stamp = cache.getChildFile ("results.txt");
            const auto key = juce::String (executable.getLastModificationTime().toMilliseconds())
                               + " " + juce::String (executable.getSize());

            // Test processes may run side by side and share the cache folder. The lock is taken
            // before the stamp is read and held to the end of this function, so one process
            // converts while the others wait and then find a finished result.
            juce::InterProcessLock lock ("vqk_hrtf_tests_kemar_conversion");
            const juce::InterProcessLock::ScopedLockType hold (lock);
            hrtfsFolder = cache.getChildFile ("HRTFs");
            auto lines = juce::StringArray::fromLines (stamp.loadFileAsString());

            // A missing stamp reads as too few lines, and a rebuilt binary as a different key.
            // Both lead to a new conversion.
            if (lines.size() < 4 || lines[0] != key)
            {
                // Removes the old stamp along with the old files. If the conversion is
                // interrupted, no stamp remains and the next process starts over. It also keeps
                // leftovers out of the file counts.
                cache.deleteRecursively();
                SofaHrirInterpolator interpolator (44100.0);
                float gain = 0.0f;
                // This local and the next hide the static members of the same name. The members
                // are filled from the text lines further down, so a fresh run and a cached one
                // take the same path.
                const auto kemarResult = convertSofaToFilterSets (interpolator, kemar.getFullPathName(), hrtfsFolder, {}, &gain);
                // Attempted even if this set is absent; its result is checked only when the file
                // exists.
                const auto defaultResult = convertSofaToFilterSets (interpolator, "/usr/share/libmysofa/default.sofa", hrtfsFolder);

                lines = { key, juce::String (kemarResult), juce::String (defaultResult), juce::String (gain, 6) };
                // Written last, because its presence marks the conversion as complete.
                stamp.replaceWithText (lines.joinIntoString ("\n"));
            }

            kemarResult = lines[1].getIntValue();
            defaultResult = lines[2].getIntValue();
            kemarGain = lines[3].getFloatValue();
            // Set last and only on a successful read, so a true value means that the results and
            // the measurements are both in place.
            available = measurements.load (kemar);
        }

        void SetUp() override
        {
            // A skip in SetUp keeps the test body from running, so the tests can use the static
            // members without checking them.
            if (! available)
                GTEST_SKIP() << "Debian's KEMAR set is not installed";
        }

        static inline bool available = false;
        static inline juce::File hrtfsFolder;
        static inline int kemarResult = -100, defaultResult = -100;
        static inline float kemarGain = 0.0f;
        static inline KemarMeasurements measurements;
    };
}

TEST_F (KemarConversion, BothDebianSetsGiveFiftyFilesOfTheirShape)
{
    EXPECT_EQ (kemarResult, conversionSucceeded);
    EXPECT_EQ (kemarGain, 1.0f);
    juce::StringArray names { "MIT_KEMAR_normal_pinna" };

    if (juce::File ("/usr/share/libmysofa/default.sofa").exists())
    {
        EXPECT_EQ (defaultResult, conversionSucceeded);
        names.add ("default");
    }

    for (const auto& name : names)
    {
        const auto folder = hrtfsFolder.getChildFile (name);
        // Ten orders at five sample rates. Directories are counted too, so any stray visible entry
        // breaks the number.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles), 50) << name;
        // Hidden entries are not excluded here, so temporary files left behind under a hidden name
        // are found as well.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*temp*"), 0) << name;

        for (const auto rate : supportedSampleRates)
        {
            // Taken from order 1 and then required of the other orders: the length may depend on
            // the rate but not on the order. At 48 kHz, 512 samples become about 557.3, so 556 to
            // 559 are accepted.
            juce::int64 framesOfRate = -1;

            for (int order = 1; order <= 10; ++order)
            {
                const auto file = filterSetFile (hrtfsFolder, name, order, rate);
                auto reader = openReader (file);
                ASSERT_NE (reader, nullptr) << file.getFullPathName();
                EXPECT_EQ ((int) reader->numChannels, numAmbisonicChannels (order));
                EXPECT_EQ (reader->bitsPerSample, 24u);
                EXPECT_EQ ((int) reader->sampleRate, rate);

                if (framesOfRate < 0)
                    framesOfRate = reader->lengthInSamples;

                EXPECT_EQ (reader->lengthInSamples, framesOfRate) << file.getFileName();
            }

            // 512 measured samples at 44.1 kHz, resampled for the other rates.
            EXPECT_NEAR ((double) framesOfRate, 512.0 * rate / kemarRate, 2.0) << rate;
        }
    }
}

TEST_F (KemarConversion, RenderedEarsMatchTheMeasurementsBetterAsTheOrderGrows)
{
    // Plane waves from measured directions, rendered through the converted set, against the
    // measured left ear at that direction and (for the right ear) at its mirror image.
    const std::pair<float, float> directions[] { { 0, 0 }, { 30, 0 }, { 90, 0 }, { 135, 0 }, { 300, 0 },
                                                 { 240, 20 }, { 0, 40 }, { 150, -30 } };
    // Entries start at zero on first access, collect the sum over directions and ears, and are
    // divided by the count afterwards.
    std::map<int, double> fullBand, lowBand;

    for (const int order : { 1, 3, 7 })
    {
        const auto filters = readAll (filterSetFile (hrtfsFolder, "MIT_KEMAR_normal_pinna", order, kemarRate));
        ASSERT_EQ (filters.getNumChannels(), numAmbisonicChannels (order));
        int count = 0;

        for (const auto& [azimuth, elevation] : directions)
        {
            const auto same = measurements.find (azimuth, elevation);
            // Only left-ear responses were kept, so the head is taken as symmetric: the right ear
            // for a source at 30 degrees is compared with the left ear for one at 330.
            const auto mirrored = measurements.find (360.0f - azimuth, elevation);
            ASSERT_GE (same, 0);
            ASSERT_GE (mirrored, 0);

            // Rendered responses are owned here, while measured ones are pointed to, as they stay
            // in the static measurements.
            const std::pair<std::vector<float>, const std::vector<float>*> ears[] {
                { renderPlaneWave (filters, order, azimuth, elevation, false), &measurements.left[(size_t) same] },
                { renderPlaneWave (filters, order, azimuth, elevation, true), &measurements.left[(size_t) mirrored] } };

            for (const auto& [rendered, measured] : ears)
            {
                const auto error = spectralErrorDb (rendered, *measured, kemarRate);
                // A limit for every single ear and direction, so that one bad case cannot hide in
                // the mean.
                EXPECT_LT (error, 6.0) << order << " " << azimuth << "/" << elevation;
                fullBand[order] += error;
                lowBand[order] += spectralErrorDb (rendered, *measured, kemarRate, 200.0, 2000.0);
                ++count;
            }
        }

        // Eight directions with two ears each, so the sums are divided by 16.
        fullBand[order] /= count;
        lowBand[order] /= count;
        std::cout << "order " << order << ": mean error " << fullBand[order] << " dB (200 Hz to 8 kHz), "
                  << lowBand[order] << " dB (200 Hz to 2 kHz)\n";
    }

    // Below 2 kHz every step in order helps. Over the whole band orders 1 to 3 lie close
    // together (both alias above 2 kHz, where the weighting shapes the level); order 7 is
    // clearly better than both.
    EXPECT_LT (lowBand[3], lowBand[1]);
    EXPECT_LT (lowBand[7], lowBand[3]);
    // The absolute limits are needed beside the comparisons, which would also hold if all orders
    // were equally far off and merely ranked correctly.
    EXPECT_LT (lowBand[7], 1.0);
    EXPECT_LT (fullBand[7], fullBand[3] - 0.5);
    EXPECT_LT (fullBand[7], fullBand[1] - 0.5);
    EXPECT_LT (fullBand[7], 2.5);
    EXPECT_LT (fullBand[3], 4.0);
    EXPECT_LT (fullBand[1], 4.0);
}

TEST_F (KemarConversion, SourceAtTheLeftIsLouderAndEarlierAtTheLeftEar)
{
    for (const int order : { 1, 3, 7 })
    {
        const auto filters = readAll (filterSetFile (hrtfsFolder, "MIT_KEMAR_normal_pinna", order, kemarRate));
        const auto left = renderPlaneWave (filters, order, 90.0f, 0.0f, false);
        const auto right = renderPlaneWave (filters, order, 90.0f, 0.0f, true);

        // Uses the upper band because the head shadows short wavelengths most. 6 dB is about four
        // times the energy.
        EXPECT_GT (10.0 * std::log10 (bandEnergy (left, 2000.0, 16000.0, kemarRate) / bandEnergy (right, 2000.0, 16000.0, kemarRate)),
                   6.0) << order;
        const auto [leftArrival, rightArrival] = arrivals (left, right);
        EXPECT_LT (leftArrival, rightArrival) << order;
    }
}

TEST_F (KemarConversion, LevelDoesNotDependOnTheRate)
{
    // Energy of the omnidirectional filter between 200 Hz and 8 kHz, relative to 44.1 kHz.
    const auto reference = readAll (filterSetFile (hrtfsFolder, "MIT_KEMAR_normal_pinna", 3, kemarRate));
    // Channel 0 is the omnidirectional one. Its energy at 44.1 kHz is the reference for the other
    // rates.
    std::vector<float> w (reference.getReadPointer (0), reference.getReadPointer (0) + reference.getNumSamples());
    const auto referenceEnergy = bandEnergy (w, 200.0, 8000.0, kemarRate);

    for (const auto rate : { 48000, 88200, 96000, 192000 })
    {
        const auto filters = readAll (filterSetFile (hrtfsFolder, "MIT_KEMAR_normal_pinna", 3, rate));
        // At 88.2 kHz, for example, bins twice as wide leave half as many in the band, and the
        // factor rate / kemarRate = 2 makes up for it.
        std::vector<float> channel (filters.getReadPointer (0), filters.getReadPointer (0) + filters.getNumSamples());

        // Bins get wider with the rate: compare energy per hertz.
        const auto energy = bandEnergy (channel, 200.0, 8000.0, rate) * rate / kemarRate;
        // Half a decibel allows about 12 percent more energy than the reference, or 11 percent
        // less.
        EXPECT_NEAR (10.0 * std::log10 (energy / referenceEnergy), 0.0, 0.5) << rate;
    }
}
