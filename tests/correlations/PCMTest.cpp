// Phase-change-material coefficient and its melt fraction.

#include "correlations/PCM.h"

#include <gtest/gtest.h>

namespace {

TEST(ConvCoeff_PCM, SolidAndLiquidEnds)
{
    // 93.26 at phi = 0; the sum of the seven coefficients at phi = 1.
    EXPECT_NEAR(ConvCoeff_PCM(10.0, 30.0, 25.0), 93.26, 1e-12);
    EXPECT_NEAR(ConvCoeff_PCM(25.0, 30.0, 25.0), 93.26, 1e-12);
    EXPECT_NEAR(ConvCoeff_PCM(30.0, 30.0, 25.0), 149.58431, 1e-9);
    EXPECT_NEAR(ConvCoeff_PCM(80.0, 30.0, 25.0), 149.58431, 1e-9);
}

TEST(ConvCoeff_PCM, MidMeltByHand)
{
    // phi = 0.5: 93.26 + 0.06331/2 - 11.8/4 + 6.096/8 + 32.05/16 + 24.62/32
    // + 5.295/64 = 93.958889...
    const double expected = 93.26 + 0.06331 / 2 - 11.8 / 4 + 6.096 / 8 + 32.05 / 16 + 24.62 / 32 + 5.295 / 64;
    EXPECT_NEAR(ConvCoeff_PCM(27.5, 30.0, 25.0), expected, 1e-9);
    EXPECT_DOUBLE_EQ(PCMMeltFraction(27.5, 30.0, 25.0), 0.5);
    EXPECT_DOUBLE_EQ(PCMMeltFraction(26.0, 30.0, 25.0), 0.2);
}

TEST(ConvCoeff_PCM, MonotoneThroughTheMeltingRange)
{
    // The fraction rises monotonically; the coefficient fit itself dips to
    // 92.696 near phi = 0.32 before it rises to the liquid value.
    double lastPhi = -1.0;
    for (int i = 0; i <= 200; ++i) {
        const double T = 20.0 + 0.075 * i;  // 20 .. 35 over a 25 .. 30 range
        const double phi = PCMMeltFraction(T, 30.0, 25.0);
        const double h = ConvCoeff_PCM(T, 30.0, 25.0);
        EXPECT_GE(phi, 0.0);
        EXPECT_LE(phi, 1.0);
        EXPECT_GE(phi, lastPhi) << T;
        EXPECT_GE(h, 92.69);
        EXPECT_LE(h, 149.58431 + 1e-9);
        lastPhi = phi;
    }
    EXPECT_EQ(lastPhi, 1.0);
}

TEST(ConvCoeff_PCM, NoMeltingRangeMeltsAtTheSolidus)
{
    for (double liquidus : {25.0, 20.0}) {
        SCOPED_TRACE(liquidus);
        EXPECT_EQ(PCMMeltFraction(24.0, liquidus, 25.0), 0.0);
        EXPECT_EQ(PCMMeltFraction(25.0, liquidus, 25.0), 0.0);
        EXPECT_EQ(PCMMeltFraction(25.001, liquidus, 25.0), 1.0);
        EXPECT_NEAR(ConvCoeff_PCM(26.0, liquidus, 25.0), 149.58431, 1e-9);
    }
}

}  // namespace
