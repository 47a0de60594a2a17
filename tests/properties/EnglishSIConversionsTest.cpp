/*
 * Checks the unit conversions in three ways: rounded factors pinned to their present values, fixed
 * points and round trips through inverse pairs, and single factors against the exact unit
 * definitions within their rounding.
 */
#include "properties/EnglishSIConversions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(EnglishSIConversions, RoundedFactorsAsTheyStand)
{
    // The two kPa-to-psi conversions differ on purpose.
    EXPECT_NEAR(KPAtoPSI(101.325), 14.695431, 1e-6);
    // This one multiplies by 0.145: 101.325 * 0.145 = 14.692125, about 0.003 psi below the other.
    EXPECT_NEAR(KPAtoPSI_145(101.325), 14.692125, 1e-12);
    EXPECT_EQ(KGStoLBMH(1.0), 7937.0);
    EXPECT_NEAR(JKGtoBTULBM(2326.0), 0.99995, 1e-5);
    EXPECT_EQ(BTULBMFtoJKGK(1.0), 4187.0);
}

TEST(EnglishSIConversions, FixedPointsAndInversePairs)
{
    EXPECT_DOUBLE_EQ(CtoF(100.0), 212.0);
    EXPECT_DOUBLE_EQ(CtoF(-40.0), -40.0);
    EXPECT_DOUBLE_EQ(FtoC(32.0), 0.0);
    EXPECT_DOUBLE_EQ(DCtoDF(10.0), 18.0);
    EXPECT_DOUBLE_EQ(INtoM(12.0), 0.3048);

    using Fn = double (*)(double);
    struct Pair {
        Fn to;
        Fn back;
    };
    const Pair pairs[] = {{CtoF, FtoC},           {DCtoDF, DFtoDC},           {PSItoKPA, KPAtoPSI},
                          {KGStoLBMH, LBMHtoKGS}, {WtoBTUH, BTUHtoW},         {JKGtoBTULBM, BTULBMtoJKG},
                          {INtoM, MtoIN}};
    // The bound grows with the value, and the added 1 keeps it above zero at x = 0. Rounding the
    // two factors of a pair separately would break it.
    for (const Pair& p : pairs)
        for (double x : {-17.5, 0.0, 1.0, 101.325, 4.2e5}) EXPECT_NEAR(p.back(p.to(x)), x, 1e-12 * (1.0 + std::fabs(x)));

    // Factors against the exact unit definitions, to their rounding.
    EXPECT_NEAR(BTUHFTFtoWMK(1.0), 1.730735, 5e-4);
    EXPECT_NEAR(FT2toM2(1.0), 0.09290304, 1e-4);
    EXPECT_NEAR(MStoFPM(1.0), 196.850394, 0.05);
    EXPECT_NEAR(BTUHFT2FtoWM2K(1.0), 5.678263, 5e-4);
    EXPECT_NEAR(CFMtoM3S(1.0), 4.719474e-4, 1e-7);
    EXPECT_NEAR(KGtoLBM(1.0), 2.204623, 5e-4);
    EXPECT_NEAR(M3toFT3(1.0), 35.314667, 5e-3);
}

}  // namespace
