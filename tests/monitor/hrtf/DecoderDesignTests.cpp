/*
 * Checks the decoder tables, the spherical harmonics and the order weighting against values that
 * can be worked out by hand. The central check multiplies each decoder by the harmonics sampled at
 * its own speaker directions: a full-rank decoder must give the identity, and the order 8 decoder
 * a projector of lower rank. The harmonics are therefore tested by themselves as well, since an
 * error in them would upset the products too. The crossover and the weighting are tested last, on
 * a unit impulse.
 */
#include <DecodeMatrices.h>
#include <OrderWeighting.h>
#include <SpeakerLayouts.h>
#include <SphericalHarmonics.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace vqk::hrtf;

namespace
{
    /** Dᵀ Y, numChannels × numChannels, for one order. */
    std::vector<double> decoderTimesHarmonics (int order)
    {
        const auto layout = speakerLayout (order);
        const auto& d = decodeMatrix (order);
        const auto c = d.numChannels;
        std::vector<double> product ((size_t) (c * c), 0.0);
        std::vector<double> y ((size_t) c);

        // Only one row of Y is held at a time: the product builds up as a sum over speakers, so y
        // is overwritten on each pass.
        for (int k = 0; k < d.numSpeakers; ++k)
        {
            sn3dHarmonics (order, layout.directions[k].azimuthDegrees, layout.directions[k].elevationDegrees, y.data());

            for (int i = 0; i < c; ++i)
                for (int j = 0; j < c; ++j)
                    product[(size_t) (i * c + j)] += d.gain (k, i) * y[(size_t) j];
        }

        return product;
    }
}

TEST (DecoderDesign, LayoutsHaveTheirSizes)
{
    // Indexed by order - 1. Orders 6 and 7 both have 98 speakers because they share one layout,
    // which the last check of this test confirms.
    const size_t sizes[] { 8, 12, 26, 32, 42, 98, 98, 82, 128, 184 };
    size_t total = 0;

    for (int order = 1; order <= 10; ++order)
    {
        EXPECT_EQ (speakerLayout (order).numSpeakers, sizes[order - 1]);
        EXPECT_EQ (decodeMatrix (order).numSpeakers, (int) sizes[order - 1]);
        EXPECT_EQ (decodeMatrix (order).numChannels, numAmbisonicChannels (order));
        // Order 7 is left out so that the shared layout is not counted here. The other nine sizes
        // add up to 612, and 612 + 98 gives 710.
        total += order == 7 ? 0 : sizes[order - 1];
    }

    EXPECT_EQ (total + 98, 710u);
    // An order above the highest one yields an empty layout.
    EXPECT_EQ (speakerLayout (11).numSpeakers, 0u);
    EXPECT_EQ (speakerLayout (6).directions, speakerLayout (7).directions);
}

TEST (DecoderDesign, HarmonicsAreSn3dWithoutCondonShortleyPhase)
{
    // Room for order 10, (10 + 1)² = 121 values. The lower orders use the front of the same array.
    double y[121];

    // The sign of y[1] settles the phase convention: with the Condon-Shortley factor (-1)^m it
    // would be -1 here.
    sn3dHarmonics (1, 90.0, 0.0, y);   // left: Y = 1, Z = 0, X = 0
    EXPECT_NEAR (y[0], 1.0, 1e-12);
    EXPECT_NEAR (y[1], 1.0, 1e-12);
    EXPECT_NEAR (y[2], 0.0, 1e-12);
    EXPECT_NEAR (y[3], 0.0, 1e-12);

    // Degree n, index m sits at n * n + n + m, so R (n = 2, m = 0) is entry 6 and V (n = 2, m =
    // -2) is entry 4.
    sn3dHarmonics (2, 0.0, 90.0, y);   // up: R = 1
    EXPECT_NEAR (y[6], 1.0, 1e-12);

    sn3dHarmonics (2, 45.0, 0.0, y);   // V = sqrt(3)/2 sin(2 az)
    EXPECT_NEAR (y[4], std::sqrt (3.0) / 2.0, 1e-12);

    // SN3D: the sum of squares of the harmonics of one order is 1 in every direction.
    sn3dHarmonics (10, 37.0, -21.0, y);

    for (int n = 0; n <= 10; ++n)
    {
        double sum = 0.0;

        for (int m = -n; m <= n; ++m)
            sum += y[n * n + n + m] * y[n * n + n + m];

        EXPECT_NEAR (sum, 1.0, 1e-9) << "order " << n;
    }
}

TEST (DecoderDesign, DecodersInvertTheHarmonicsAtFullRank)
{
    // Order 8 is missing because its decoder does not have full rank; it has its own test below.
    for (int order : { 1, 2, 3, 4, 5, 6, 7, 9, 10 })
    {
        const auto product = decoderTimesHarmonics (order);
        const auto c = numAmbisonicChannels (order);
        // Largest deviation from the identity. Rounding to six decimals shifts a gain by at most
        // 5e-7 and no harmonic exceeds 1 in magnitude, so even 184 speakers add up to no more than
        // 9.2e-5, which is within the limit.
        double worst = 0.0;

        for (int i = 0; i < c; ++i)
            for (int j = 0; j < c; ++j)
                worst = std::max (worst, std::abs (product[(size_t) (i * c + j)] - (i == j ? 1.0 : 0.0)));

        // Entries are rounded to six decimals.
        EXPECT_LT (worst, 2e-4) << "order " << order;
    }
}

TEST (DecoderDesign, OrderEightDecoderHasRankSeventyEight)
{
    // Dᵀ Y is the projector onto the harmonics' row space: its trace is the rank and it
    // stays itself when squared.
    const auto p = decoderTimesHarmonics (8);
    // (8 + 1)² channels. A trace of 78 means that three independent combinations of them are not
    // recovered.
    const int c = 81;
    double trace = 0.0, worst = 0.0;

    for (int i = 0; i < c; ++i)
        trace += p[(size_t) (i * c + i)];

    for (int i = 0; i < c; ++i)
    {
        for (int j = 0; j < c; ++j)
        {
            double square = 0.0;

            for (int k = 0; k < c; ++k)
                square += p[(size_t) (i * c + k)] * p[(size_t) (k * c + j)];

            worst = std::max (worst, std::abs (square - p[(size_t) (i * c + j)]));
        }
    }

    EXPECT_NEAR (trace, 78.0, 1e-3);
    EXPECT_LT (worst, 1e-3);
}

TEST (DecoderDesign, PseudoInverseOfASmallRankDeficientMatrix)
{
    // Rows (1, 1), (1, 1), (0, 0): rank 1, pseudo-inverse (1/4) [1 1 0; 1 1 0].
    const auto d = transposedPseudoInverse ({ 1, 1, 1, 1, 0, 0 }, 3, 2);
    // The input is the outer product of (1, 1, 0) and (1, 1), whose squared lengths are both 2,
    // hence the factor 1 / (2 * 2). The result is transposed and so has the row order of the
    // input: 3 rows of 2.
    const double expected[] { 0.25, 0.25, 0.25, 0.25, 0.0, 0.0 };

    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR (d[i], expected[i], 1e-12);
}

TEST (DecoderDesign, CrossoverAndWeightingOfAnImpulse)
{
    // With k = tan (pi * 690 / 48000), about 0.04519, the expected values are 2 (k² - 1) / (1 +
    // k)², (1 - k)² / (1 + k)², k² / (1 + k)² and 1 / (1 + k)².
    const auto x = designCrossover (690.0f, 48000.0f);
    EXPECT_NEAR (x.denominator[1], -1.82705f, 1e-5f);
    EXPECT_NEAR (x.denominator[2], 0.834529f, 1e-5f);
    EXPECT_NEAR (x.lowPassNumerator[0], 0.00186945f, 1e-7f);
    EXPECT_NEAR (x.highPassNumerator[0], 0.915395f, 1e-5f);

    // Four channels make an order 1 set. A unit impulse in each turns the weighted filters into
    // the impulse responses of the weighting itself.
    std::vector<std::vector<float>> filters (4, std::vector<float> (64, 0.0f));

    for (auto& f : filters)
        f[0] = 1.0f;

    weightFilterSet (filters, 48000.0f, 1);

    // Channel 0 has a response of its own, while the three first-order channels must share one.
    const float w[] { -1.29264f, 0.231038f, 0.208225f, 0.187629f };
    const float xyz[] { -0.74558f, 0.136425f, 0.125884f, 0.116145f };

    for (int j = 0; j < 4; ++j)
    {
        EXPECT_NEAR (filters[0][(size_t) j], w[j], 1e-5f);

        for (int c = 1; c < 4; ++c)
            EXPECT_NEAR (filters[(size_t) c][(size_t) j], xyz[j], 1e-5f);
    }

    // The second argument is the degree n of the channel, which covers channels n² to n² + 2n:
    // channel 4 has n = 2, channel 3 has n = 1.
    EXPECT_FLOAT_EQ (maxReWeight (2, 2), -0.632464f);   // channel 4 of an order-2 set
    EXPECT_FLOAT_EQ (maxReWeight (2, 1), -1.224742f);   // channel 3
}
