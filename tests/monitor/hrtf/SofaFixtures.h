#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

/** Small SOFA files made by the tests: a CDL text written here and compiled by netCDF's ncgen
    into the netCDF-4 (HDF5) form that SOFA uses.
*/
namespace sofaFixtures
{
    struct Measurement
    {
        double azimuthDegrees, elevationDegrees, distanceMetres;
    };

    struct SetDescription
    {
        std::vector<Measurement> measurements;
        int numSamples = 16;
        double sampleRateHz = 48000.0;

        /** Empty (no delays: zeros per receiver), 2 values (per receiver) or 2 per measurement. */
        std::vector<double> delays;

        /** Sample j of receiver r of measurement m; by default a unit-height impulse at sample 2
            scaled by 0.5. */
        std::function<double (int m, int r, int j)> sample;
    };

    /** Directions on a grid: every `azimuthStep` degrees of azimuth for each elevation from
        lowest to highest by elevationStep, with single points at ±90 when included. */
    std::vector<Measurement> grid (double azimuthStep, double lowestElevation, double highestElevation,
                                   double elevationStep, double distance = 1.4);

    /** count directions spread evenly over the whole sphere, none repeated. */
    std::vector<Measurement> spiral (int count, double distance = 1.4);

    /** A synthetic spherical head measured at these directions: per ear a fractionally
        delayed impulse whose onset and level follow the angle to that ear, and a short
        tail; numSamples samples per response at sampleRateHz. */
    SetDescription sphericalHead (std::vector<Measurement> measurements, int numSamples = 256,
                                  double sampleRateHz = 48000.0);

    /** The path of ncgen, or empty when netCDF's tools are not installed. */
    juce::String ncgenPath();

    /** Writes the SOFA file; an invalid File when ncgen is missing or fails. */
    juce::File write (const juce::File& folder, const juce::String& name, const SetDescription& description);

    /** Debian's measured KEMAR set, or an invalid File when it is not installed. */
    juce::File kemarFile();
}
