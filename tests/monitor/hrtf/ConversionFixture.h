#pragma once

#include "ScratchFolder.h"
#include "SofaFixtures.h"

#include <SofaHrirInterpolator.h>

#include <gtest/gtest.h>

/** A conversion test: SOFA fixtures written into a scratch folder and converted by one
    interpolator into the HRTFs folder beside them. Skipped where netCDF's ncgen, which
    writes the fixtures, is not installed. */
class ConversionFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (sofaFixtures::ncgenPath().isEmpty())
            GTEST_SKIP() << "netCDF's ncgen is not installed";

        hrtfs = scratch.get().getChildFile ("HRTFs");
    }

    ScratchFolder scratch;
    juce::File hrtfs;
    SofaHrirInterpolator interpolator { 44100.0 };
};
