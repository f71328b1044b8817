#include "BinauralRendering.h"
#include "ConversionFixture.h"

#include <FilterSetNaming.h>
#include <SofaFilterSetConversion.h>
#include <SpeakerLayouts.h>
#include <SphericalHarmonics.h>

#include <gtest/gtest.h>

#include <set>

using namespace vqk::hrtf;

namespace
{
    class DenseSetConversion : public ConversionFixture {};

    /** Distinct directions of all decoding layouts, as the conversion steers to them. */
    size_t numLayoutDirections()
    {
        std::set<std::pair<double, double>> directions;

        for (int order = minFilterSetOrder; order <= maxFilterSetOrder; ++order)
        {
            const auto layout = speakerLayout (order);

            for (size_t k = 0; k < layout.numSpeakers; ++k)
                directions.insert ({ layout.directions[k].azimuthDegrees, layout.directions[k].elevationDegrees });
        }

        return directions.size();
    }
}

TEST_F (DenseSetConversion, ACommonDummyHeadGridConvertsWithSpectraOfTheUsedMeasurementsOnly)
{
    // The size of common dummy-head sets: 8,802 directions of 256 taps at 48 kHz.
    constexpr int numMeasurements = 8802;
    const auto file = sofaFixtures::write (scratch.get(), "dense",
                                           sofaFixtures::sphericalHead (sofaFixtures::spiral (numMeasurements)));
    ASSERT_TRUE (file.existsAsFile());

    ASSERT_EQ (convertSofaToFilterSets (interpolator, file.getFullPathName(), hrtfs), conversionSucceeded);
    EXPECT_EQ (hrtfs.getChildFile ("dense").getNumberOfChildFiles (juce::File::findFiles), 50);

    // Spectra are kept for the corners of the triangles that the layouts fall in (three at
    // most per direction, and the virtual source's own), not for the whole set.
    EXPECT_LE (interpolator.getNumMeasurementsWithSpectra(), 3 * (numLayoutDirections() + 1));
    EXPECT_LT (interpolator.getNumMeasurementsWithSpectra(), (size_t) numMeasurements / 4);

    // The cues of the synthetic head survive: a source at the left reaches the left ear
    // first and louder, at the lowest and the highest rate.
    for (const auto rate : { 44100, 192000 })
    {
        const auto filters = binauralRendering::readAll (filterSetFile (hrtfs, "dense", 3, rate));
        ASSERT_EQ (filters.getNumChannels(), numAmbisonicChannels (3)) << rate;

        const auto left = binauralRendering::renderPlaneWave (filters, 3, 90.0f, 0.0f, false);
        const auto right = binauralRendering::renderPlaneWave (filters, 3, 90.0f, 0.0f, true);
        const auto [leftArrival, rightArrival] = binauralRendering::arrivals (left, right);
        EXPECT_LT (leftArrival, rightArrival) << rate;
        EXPECT_GT (binauralRendering::bandEnergy (left, 200.0, 8000.0, rate),
                   binauralRendering::bandEnergy (right, 200.0, 8000.0, rate)) << rate;
    }
}

TEST_F (DenseSetConversion, ASetTooLargeAtTheHighestRateIsRefusedBeforeTheFirstRate)
{
    // 16,000 taps at 44.1 kHz fit at that rate but become more than 65,536 at 192 kHz.
    auto description = sofaFixtures::sphericalHead (sofaFixtures::grid (90.0, -90.0, 90.0, 45.0), 16000, 44100.0);
    const auto file = sofaFixtures::write (scratch.get(), "long", description);
    ASSERT_TRUE (file.existsAsFile());

    int asked = 0;
    auto countOnly = [&asked] { ++asked; return false; };
    EXPECT_EQ (convertSofaToFilterSets (interpolator, file.getFullPathName(), hrtfs, countOnly), setTooLarge);

    // The conversion looks at the cancel request before every order: no order was designed.
    EXPECT_LT (asked, maxFilterSetOrder);
    EXPECT_FALSE (hrtfs.getChildFile ("long").exists());
    EXPECT_FALSE (interpolator.isLoaded());

    // The same set alone, at its own rate, loads.
    SofaHrirInterpolator single (44100.0);
    EXPECT_EQ (single.load (file.getFullPathName()), SofaHrirInterpolator::loaded);
}
