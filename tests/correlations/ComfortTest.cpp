// PMV and PPD against the computer-program check table of ISO 7730 (the
// table's relative air velocity goes in as the air velocity, no external
// work) and against an independent evaluation of the same procedure,
// tests/fixtures/correlations/pmv_iso7730_cases.py.

#include "correlations/Comfort.h"

#include <gtest/gtest.h>

namespace {

struct ComfortCase {
    double ta, tr, v, rh, met, clo;
    double pmvTable;  // ISO 7730, rounded to 0.01
    double ppdTable;  // rounded to 1 %
    double pmv;       // the procedure evaluated to full precision
    double ppd;
};

// clang-format off
const ComfortCase kCases[] = {
    {22.0, 22.0, 0.10, 60, 1.2, 0.5, -0.75, 17, -0.711907, 15.66219},
    {27.0, 27.0, 0.10, 60, 1.2, 0.5,  0.77, 17,  0.803849, 18.62440},
    {27.0, 27.0, 0.30, 60, 1.2, 0.5,  0.44,  9,  0.479226,  9.79670},
    {23.5, 25.5, 0.10, 60, 1.2, 0.5, -0.01,  5,  0.025165,  5.01311},
    {23.5, 25.5, 0.30, 60, 1.2, 0.5, -0.55, 11, -0.509679, 10.43096},
    {19.0, 19.0, 0.10, 40, 1.2, 1.0, -0.60, 13, -0.571330, 11.83783},
    {23.5, 23.5, 0.30, 40, 1.2, 1.0,  0.12,  5,  0.152548,  5.48222},
    {23.0, 21.0, 0.10, 40, 1.2, 1.0,  0.05,  5,  0.079852,  5.13203},
    {23.0, 21.0, 0.30, 40, 1.2, 1.0, -0.16,  6, -0.135550,  5.38066},
    {22.0, 22.0, 0.10, 60, 1.6, 0.5,  0.05,  5,  0.075250,  5.11725},
    {27.0, 27.0, 0.10, 60, 1.6, 0.5,  1.17, 34,  1.199662, 35.23093},
    {27.0, 27.0, 0.30, 60, 1.6, 0.5,  0.95, 24,  0.984329, 25.46449},
};
// clang-format on

TEST(CalcPMVPPD, WorkedCasesOfTheStandard)
{
    for (const ComfortCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.ta << " " << c.tr << " " << c.v << " " << c.rh << " " << c.met << " "
                                        << c.clo);
        double pmv = -99.0;
        double ppd = -99.0;
        ASSERT_EQ(CalcPMVPPD(pmv, ppd, c.ta, c.tr, c.rh, c.v, c.met, c.clo, 0.0), 0);
        EXPECT_NEAR(pmv, c.pmv, 5e-6);
        EXPECT_NEAR(ppd, c.ppd, 5e-5);
        // The kelvin offset 273.14 (the standard's program uses 273, with
        // which its 308.7 = 273 + 35.7 agrees) lifts the vote by 0.03 to 0.04 and the PPD by up to 1.6.
        EXPECT_NEAR(pmv, c.pmvTable, 0.045);
        EXPECT_NEAR(ppd, c.ppdTable, 2.0);
    }
}

TEST(CalcPMVPPD, ExternalWorkAndHeavyActivity)
{
    double pmv = 0.0;
    double ppd = 0.0;
    ASSERT_EQ(CalcPMVPPD(pmv, ppd, 30.0, 30.0, 50.0, 0.2, 2.0, 0.3, 0.5), 0);
    EXPECT_NEAR(pmv, 1.169632, 5e-6);
    EXPECT_NEAR(ppd, 33.77694, 5e-5);
    ASSERT_EQ(CalcPMVPPD(pmv, ppd, 15.0, 15.0, 30.0, 0.05, 0.8, 2.0, 0.0), 0);
    EXPECT_NEAR(pmv, -1.693712, 5e-6);
    EXPECT_NEAR(ppd, 61.41476, 5e-5);
}

TEST(CalcPMVPPD, NoConvergenceLeavesTheOutputsAlone)
{
    // Still air and very heavy clothing: the clothing-temperature iteration
    // oscillates past 150 steps.
    double pmv = 123.0;
    double ppd = 456.0;
    EXPECT_EQ(CalcPMVPPD(pmv, ppd, 35.0, 35.0, 50.0, 0.0, 1.0, 20.0, 0.0), -1);
    EXPECT_EQ(pmv, 123.0);
    EXPECT_EQ(ppd, 456.0);
}

}  // namespace
