/*
 * Tests SofaHrirInterpolator on its static helpers, on files it must turn down and on synthetic
 * sets whose responses are known in advance. The file-based tests describe a set, have it compiled
 * into the test's own scratch folder, load it, then steer the source and read the left response
 * back. Expected values follow from the written impulses: their sample index, height and delay. A
 * response can be read only after a load, while a direction or a list of planned directions may be
 * set before it.
 */
#include "ScratchFolder.h"
#include "SofaFixtures.h"

#include <SofaHrirInterpolator.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace
{
    // The buffer gets exactly the filter length, so a set must be loaded. A failed read is
    // recorded as a test failure, and the values returned then mean nothing.
    std::vector<float> leftResponse (const SofaHrirInterpolator& interpolator)
    {
        std::vector<float> response ((size_t) interpolator.getFilterLength());
        std::vector<float> scratch;
        EXPECT_TRUE (interpolator.readLeftResponse (response.data(), scratch));
        return response;
    }

    // Goes by magnitude, so a negative peak counts too; of equal peaks the first wins, and an
    // empty response gives 0.
    size_t peakIndex (const std::vector<float>& x)
    {
        size_t best = 0;

        for (size_t i = 1; i < x.size(); ++i)
            if (std::abs (x[i]) > std::abs (x[best]))
                best = i;

        return best;
    }

    // The sum of a response is its gain at 0 Hz, which lets levels be compared between sample
    // rates.
    double sum (const std::vector<float>& x)
    {
        double s = 0.0;

        for (auto v : x)
            s += v;

        return s;
    }

    class SofaHrirInterpolatorFixture : public ::testing::Test
    {
    protected:
        // A skip in SetUp keeps the test body from running, so the tests on this fixture need not
        // handle a missing ncgen. The helper tests use plain TEST and run without it.
        void SetUp() override
        {
            if (sofaFixtures::ncgenPath().isEmpty())
                GTEST_SKIP() << "netCDF's ncgen is not installed";
        }

        // A failure is only recorded, since the fatal ASSERT macros cannot be used in a function
        // that returns a value; the caller carries on with an invalid File.
        juce::File makeFixture (const juce::String& name, const sofaFixtures::SetDescription& description)
        {
            auto file = sofaFixtures::write (scratch.get(), name, description);
            EXPECT_TRUE (file.existsAsFile()) << "fixture " << name;
            return file;
        }

        // 62 directions, poles included, at 48 kHz and 16 samples. Without a sample function the
        // writer puts 0.5 at sample 2 for both ears, and tests below count on that.
        static sofaFixtures::SetDescription sphere()
        {
            sofaFixtures::SetDescription description;
            description.measurements = sofaFixtures::grid (30.0, -90.0, 90.0, 30.0);
            return description;
        }

        // googletest makes a new fixture object for each test, so each has its own folder and
        // equal fixture names in two tests do not meet.
        ScratchFolder scratch;
    };
}

TEST (SofaHrirInterpolatorHelpers, UnwrapPhaseCorrectsOneTurnPerStep)
{
    // The step from 3 to -3 is more than half a turn, so one turn is added: -3 + 6.2831855 =
    // 3.2831855. The last value lies close to that and stays 3.
    const float in[] { 3.0f, -3.0f, 3.0f };
    float out[3];
    SofaHrirInterpolator::unwrapPhase (in, out, 3);
    EXPECT_FLOAT_EQ (out[0], 3.0f);
    EXPECT_FLOAT_EQ (out[1], 3.2831855f);
    EXPECT_FLOAT_EQ (out[2], 3.0f);
}

TEST (SofaHrirInterpolatorHelpers, InvertThreeByThree)
{
    const float identity[] { 1, 0, 0, 0, 1, 0, 0, 0, 1 };
    const auto inverse = SofaHrirInterpolator::invert3x3 (identity);

    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (inverse[(size_t) i], identity[i]);

    // Three directions in the horizontal plane: singular, zero matrix.
    const float flat[] { 1, 0, 0, 0, 1, 0, -0.6f, 0.8f, 0 };

    for (auto v : SofaHrirInterpolator::invert3x3 (flat))
        EXPECT_EQ (v, 0.0f);

    // The determinant is 2 * 1 - 1 * 1 = 1, so the inverse has whole numbers.
    const float m[] { 2, 0, 1, 0, 1, 0, 1, 0, 1 };
    const auto r = SofaHrirInterpolator::invert3x3 (m);
    const float expected[] { 1, 0, -1, 0, 1, 0, -1, 0, 2 };

    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR (r[(size_t) i], expected[i], 1e-6f);
}

TEST (SofaHrirInterpolatorHelpers, ConstructionLeavesItUnloaded)
{
    SofaHrirInterpolator interpolator (44100.0);
    EXPECT_FALSE (interpolator.isLoaded());
    EXPECT_EQ (interpolator.getErrorCode(), SofaHrirInterpolator::noOpenAttempt);
    EXPECT_NE (SofaHrirInterpolator::noOpenAttempt, -1);
    EXPECT_EQ (interpolator.getFilterLength(), 0);
}

TEST_F (SofaHrirInterpolatorFixture, BadInputGetsItsResult)
{
    const auto notSofa = scratch.get().getChildFile ("text.sofa");
    notSofa.replaceWithText ("not a SOFA file\n");

    juce::File truncated;

    // Half of a real file keeps a valid beginning. Without the KEMAR set the File stays invalid
    // and its path empty, by which the loop below leaves the case out.
    if (const auto kemar = sofaFixtures::kemarFile(); kemar.existsAsFile())
    {
        juce::MemoryBlock data;
        kemar.loadFileAsData (data);
        truncated = scratch.get().getChildFile ("truncated.sofa");
        truncated.replaceWithData (data.getData(), data.getSize() / 2);
    }

    // Three ways of not enclosing the centre: here it lies in the flat base of the hull, on the
    // surface and not inside; the cap starts at 10 degrees and leaves it outside; the last set has
    // no volume at all.
    auto hemisphere = sphere();
    hemisphere.measurements = sofaFixtures::grid (30.0, 0.0, 90.0, 30.0);   // rim on the horizontal plane

    auto upperCap = sphere();
    upperCap.measurements = sofaFixtures::grid (30.0, 10.0, 90.0, 20.0);   // centre outside the hull

    auto horizontal = sphere();
    horizontal.measurements = sofaFixtures::grid (10.0, 0.0, 0.0, 10.0);

    auto nonFinite = sphere();
    // One bad sample, in both ears of measurement 3, must be enough to refuse the whole set.
    nonFinite.sample = [] (int m, int, int j) { return m == 3 && j == 1 ? std::nan ("") : (j == 2 ? 0.5 : 0.0); };

    auto negativeDelay = sphere();
    negativeDelay.delays = { -4.0, 0.0 };

    // A file just over the size limit (sparse, so it costs no disk space) and a set with one
    // measurement more than the limit.
    const auto huge = scratch.get().getChildFile ("huge.sofa");
    huge.create();
    // The grown file holds only zeros and is no SOFA file, so getting setTooLarge instead of
    // libraryRejectedFile shows that the size is looked at first.
    std::filesystem::resize_file (huge.getFullPathName().toStdString(), (std::uintmax_t) SofaHrirInterpolator::maxFileBytes + 1);

    auto crowded = sphere();
    // The spiral repeats no direction, so each one counts. Four samples per response keep the text
    // for ncgen short and still hold the impulse at sample 2.
    crowded.measurements = sofaFixtures::spiral (SofaHrirInterpolator::maxMeasurements + 1);
    crowded.numSamples = 4;

    // The fixtures are written while this table is filled, before the first load. "-" and
    // /dev/zero must be turned down before anything is read, because reading them could wait or
    // run forever.
    const struct { const char* what; juce::String path; int expected; } cases[] {
        { "empty path", {}, SofaHrirInterpolator::noSuchFile },
        { "standard input", "-", SofaHrirInterpolator::noSuchFile },
        { "relative path", "ear.sofa", SofaHrirInterpolator::noSuchFile },
        { "missing file", scratch.get().getChildFile ("missing.sofa").getFullPathName(), SofaHrirInterpolator::noSuchFile },
        { "folder", scratch.get().getFullPathName(), SofaHrirInterpolator::noSuchFile },
        { "device that never ends", "/dev/zero", SofaHrirInterpolator::noSuchFile },
        { "not SOFA", notSofa.getFullPathName(), SofaHrirInterpolator::libraryRejectedFile },
        { "truncated", truncated.getFullPathName(), SofaHrirInterpolator::libraryRejectedFile },
        { "hemisphere", makeFixture ("hemisphere", hemisphere).getFullPathName(), SofaHrirInterpolator::directionsDoNotSurround },
        { "upper cap", makeFixture ("cap", upperCap).getFullPathName(), SofaHrirInterpolator::directionsDoNotSurround },
        { "horizontal plane", makeFixture ("horizontal", horizontal).getFullPathName(), SofaHrirInterpolator::directionsDoNotSurround },
        { "not a number", makeFixture ("nan", nonFinite).getFullPathName(), SofaHrirInterpolator::unusableData },
        { "negative delay", makeFixture ("delay", negativeDelay).getFullPathName(), SofaHrirInterpolator::unusableData },
        { "file too large", huge.getFullPathName(), SofaHrirInterpolator::setTooLarge },
        { "too many measurements", makeFixture ("crowded", crowded).getFullPathName(), SofaHrirInterpolator::setTooLarge },
    };

    for (const auto& c : cases)
    {
        if (c.path.isEmpty() && juce::String (c.what) != "empty path")
            continue;   // no KEMAR file to cut

        SofaHrirInterpolator interpolator (48000.0);
        EXPECT_EQ (interpolator.load (c.path), c.expected) << c.what;
        EXPECT_FALSE (interpolator.isLoaded()) << c.what;

        // These paths must not reach the library, so the error code still says that no opening was
        // tried.
        if (c.expected == SofaHrirInterpolator::noSuchFile)
        {
            EXPECT_EQ (interpolator.getErrorCode(), SofaHrirInterpolator::noOpenAttempt) << c.what;
        }

        if (c.expected == SofaHrirInterpolator::libraryRejectedFile)
        {
            EXPECT_NE (interpolator.getErrorCode(), 0) << c.what;
        }
    }
}

TEST_F (SofaHrirInterpolatorFixture, TransformSizeFollowsTheResponseLength)
{
    // The transform is much longer than the response, 2048 for 256 samples. The last two cases
    // bracket a step: 1026 samples still get 4096, 1400 get 8192.
    const struct { int length, fftSize; } cases[] { { 1, 1024 }, { 256, 2048 }, { 1025, 4096 }, { 1026, 4096 }, { 1400, 8192 } };

    for (const auto& c : cases)
    {
        auto description = sphere();
        description.measurements = sofaFixtures::grid (90.0, -90.0, 90.0, 45.0);
        description.numSamples = c.length;
        // The impulse sits at sample 0, since a response of length 1 has no other.
        description.sample = [] (int, int, int j) { return j == 0 ? 0.5 : 0.0; };

        SofaHrirInterpolator interpolator (48000.0);
        ASSERT_EQ (interpolator.load (makeFixture ("length" + juce::String (c.length), description).getFullPathName()), 0);
        EXPECT_EQ (interpolator.getFilterLength(), c.length);
        EXPECT_EQ (interpolator.getFftSize(), c.fftSize);
    }
}

TEST_F (SofaHrirInterpolatorFixture, MeasuredDirectionGivesItsOwnResponse)
{
    auto description = sphere();
    const auto numMeasurements = (int) description.measurements.size();
    // Each measurement gets its own height: neighbours differ by 0.6 / 62, about 0.0097, nearly
    // ten times the tolerance below, so a wrong measurement shows. The extra 0.1 on the right
    // exposes swapped ears.
    description.sample = [numMeasurements] (int m, int r, int j) { return j == 3 ? 0.2 + 0.6 * m / numMeasurements + 0.1 * r : 0.0; };

    SofaHrirInterpolator interpolator (48000.0);
    ASSERT_EQ (interpolator.load (makeFixture ("own", description).getFullPathName()), 0);

    for (const int m : { 0, 5, 17, numMeasurements - 1 })
    {
        const auto& p = description.measurements[(size_t) m];
        interpolator.setSourceDirection ((float) p.azimuthDegrees, (float) p.elevationDegrees, 0);
        const auto response = leftResponse (interpolator);

        EXPECT_EQ (peakIndex (response), 3u) << m;
        EXPECT_NEAR (response[3], 0.2 + 0.6 * m / numMeasurements, 1e-3) << m;

        // The packed spectrum holds a response cut to the filter length.
        auto expanded = interpolator.getVirtualSource().packedLeft;
        // Works on a copy, because both calls write into the buffer they are given.
        interpolator.expandHalfSpectrum (expanded.data());
        interpolator.getInverseFft()->performRealOnlyInverseTransform (expanded.data());

        for (int i = interpolator.getFilterLength(); i < interpolator.getFftSize(); ++i)
            ASSERT_NEAR (expanded[(size_t) i], 0.0f, 1e-5f) << i;
    }
}

TEST_F (SofaHrirInterpolatorFixture, SmallMovesKeepTheDirectionAndUnloadedMovesAreKept)
{
    SofaHrirInterpolator interpolator (48000.0);
    interpolator.setSourceDirection (10.0005f, 0.0f, 0);
    EXPECT_NEAR (interpolator.getVirtualSource().azimuth, 10.0005f * 0.017453292f, 1e-7f);

    // A move of 0.0005 degrees is ignored and the old angle stays. That is 8.7e-6 radians, well
    // above the tolerance of 1e-7, so the check can tell the two angles apart.
    interpolator.setSourceDirection (10.0f, 0.0f, 0);
    EXPECT_NEAR (interpolator.getVirtualSource().azimuth, 10.0005f * 0.017453292f, 1e-7f);

    interpolator.setSourceDirection (10.1f, 0.0f, 0);
    EXPECT_NEAR (interpolator.getVirtualSource().azimuth, 10.1f * 0.017453292f, 1e-7f);

    // The stored direction is served by the next load.
    ASSERT_EQ (interpolator.load (makeFixture ("sphere", sphere()).getFullPathName()), 0);
    EXPECT_TRUE (interpolator.getVirtualSource().covered);
    EXPECT_EQ (peakIndex (leftResponse (interpolator)), 2u);

    // A failing reload leaves it unloaded; destruction afterwards is clean.
    EXPECT_EQ (interpolator.reload (scratch.get().getChildFile ("gone.sofa").getFullPathName()), SofaHrirInterpolator::noSuchFile);
    EXPECT_FALSE (interpolator.isLoaded());
}

TEST_F (SofaHrirInterpolatorFixture, MeasurementAtTheCentreIsLeftOut)
{
    auto description = sphere();
    // A position at distance 0 has no direction, and scaling it to unit length would divide by
    // zero. Triangles name measurements by their index in the set, so index 4 must not turn up in
    // them.
    description.measurements.insert (description.measurements.begin() + 4, { 0.0, 0.0, 0.0 });

    SofaHrirInterpolator interpolator (48000.0);
    ASSERT_EQ (interpolator.load (makeFixture ("centre", description).getFullPathName()), 0);

    for (auto index : interpolator.getTriangles())
        EXPECT_NE (index, 4u);

    for (float azimuth = -180.0f; azimuth < 180.0f; azimuth += 7.0f)
    {
        for (float elevation = -90.0f; elevation <= 90.0f; elevation += 11.0f)
        {
            interpolator.setSourceDirection (azimuth, elevation, 0);
            ASSERT_TRUE (interpolator.getVirtualSource().covered) << azimuth << " " << elevation;

            for (auto v : leftResponse (interpolator))
                ASSERT_TRUE (std::isfinite (v));
        }
    }
}

TEST_F (SofaHrirInterpolatorFixture, DelaysBecomeShiftsAndLevelDoesNotDependOnTheRate)
{
    auto description = sphere();
    const auto numMeasurements = description.measurements.size();

    // Two values per measurement, 124 in all, make the writer give Data.Delay a row per
    // measurement. The ears differ, so swapping them would move the peak.
    for (size_t m = 0; m < numMeasurements; ++m)
        description.delays.insert (description.delays.end(), { 7.0, 3.0 });

    const auto file = makeFixture ("delayed", description);
    double dcAt48k = 0.0;

    // 48 kHz must come first, because the other rates are compared with its sum.
    for (const double rate : { 48000.0, 96000.0, 192000.0 })
    {
        SofaHrirInterpolator interpolator (rate);
        ASSERT_EQ (interpolator.load (file.getFullPathName()), 0) << rate;

        interpolator.setSourceDirection (30.0f, 30.0f, 0);
        const auto response = leftResponse (interpolator);
        // The peak is expected at 9, 18 and 36, within 2, 3 and 5 samples.
        const auto factor = rate / 48000.0;

        // The impulse at sample 2 plus the delay of 7 samples at the file's rate.
        EXPECT_NEAR ((double) peakIndex (response), 9.0 * factor, 1.0 + factor) << rate;

        // A resampler that kept the height of the samples would double the sum at 96 kHz, far
        // beyond the 6 percent allowed.
        if (rate == 48000.0)
        {
            dcAt48k = sum (response);
        }
        else
        {
            // The resampler's kernel reaches past the ends of a response this short and takes a
            // few percent with it.
            EXPECT_NEAR (sum (response), dcAt48k, 0.06 * std::abs (dcAt48k)) << rate;
        }
    }

    EXPECT_NEAR (dcAt48k, 0.5, 1e-3);
}

TEST_F (SofaHrirInterpolatorFixture, PlannedDirectionsGiveTheSameResponsesFromFewerSpectra)
{
    // Loaded at a rate other than the file's, so that the resampling of a part of the set is
    // compared with that of the whole.
    const auto file = makeFixture ("planned", sofaFixtures::sphericalHead (sofaFixtures::spiral (3000), 48));
    const std::vector<SofaHrirInterpolator::Direction> planned { { 45.0f, -35.0f }, { 0.0f, 90.0f }, { 180.0f, 0.0f },
                                                                 { -62.0f, -16.0f }, { 157.05f, 11.07f } };

    SofaHrirInterpolator everything (44100.0), fewer (44100.0);
    // Must be set before load, which uses the list to choose the measurements that get spectra.
    fewer.plannedDirections = planned;
    ASSERT_EQ (everything.load (file.getFullPathName()), 0);
    ASSERT_EQ (fewer.load (file.getFullPathName()), 0);

    EXPECT_EQ (everything.getNumMeasurementsWithSpectra(), 3000u);
    // A direction lies in a triangle of three measurements. Five planned directions and room for
    // one more triangle give at most 18 spectra out of 3000.
    EXPECT_LE (fewer.getNumMeasurementsWithSpectra(), 3 * (planned.size() + 1));
    EXPECT_EQ (fewer.getFilterLength(), everything.getFilterLength());

    for (const auto& d : planned)
    {
        everything.setSourceDirection (d.azimuthDegrees, d.elevationDegrees, 0);
        fewer.setSourceDirection (d.azimuthDegrees, d.elevationDegrees, 0);
        EXPECT_EQ (leftResponse (fewer), leftResponse (everything)) << d.azimuthDegrees << "/" << d.elevationDegrees;
    }

    // Elsewhere a response is either the same or none at all, never another one.
    fewer.setSourceDirection (100.0f, 50.0f, 0);
    EXPECT_FALSE (fewer.getVirtualSource().covered);
    std::vector<float> response ((size_t) fewer.getFilterLength()), scratchSpectrum;
    EXPECT_FALSE (fewer.readLeftResponse (response.data(), scratchSpectrum));
}

TEST_F (SofaHrirInterpolatorFixture, LoadLooksAtTheCancelRequestAfterEveryLongStep)
{
    // A small set at its own rate: the only steps are the library's load and check, the scan
    // of the values, the triangulation and the spectra.
    const auto file = makeFixture ("steps", sphere());
    SofaHrirInterpolator interpolator (48000.0);
    int asked = 0;
    interpolator.shouldCancel = [&asked] { ++asked; return false; };
    ASSERT_EQ (interpolator.load (file.getFullPathName()), 0);
    EXPECT_GE (asked, 5);

    const auto steps = asked;

    for (int stopAt = 1; stopAt <= steps; ++stopAt)
    {
        asked = 0;
        // Says yes from question stopAt on. The counter must end at exactly stopAt: one more would
        // mean that the load went on after being told to stop.
        interpolator.shouldCancel = [&asked, stopAt] { return ++asked >= stopAt; };
        EXPECT_EQ (interpolator.reload (file.getFullPathName()), SofaHrirInterpolator::loadCancelled) << stopAt;
        EXPECT_EQ (asked, stopAt);
        EXPECT_FALSE (interpolator.isLoaded()) << stopAt;
    }
}
