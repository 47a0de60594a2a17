// The shared helpers against the synthetic fluid's closed forms.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "base/ErrLog.h"
#include "correlations/CorrelationHelpers.h"
#include "properties/PropertyFrontEnd.h"
#include "properties/tables/RefrPropertyDefinition.h"
#include "tests/support/SyntheticTableSet.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(CorrelationHelpers, MixtureGlideTermIsTheProductOverTheLatentHeat)
{
    // By hand: 0.5 * 1000 * 4 = 2000, and 2000 / 200000 = 0.01.
    EXPECT_DOUBLE_EQ(MixtureGlideTerm(0.5, 1000.0, 4.0, 200000.0), 0.01);
    EXPECT_DOUBLE_EQ(MixtureGlideTerm(2.0, 3.0, 5.0, 7.0), 30.0 / 7.0);
}

TEST(CorrelationHelpers, IsTwoPhaseExcludesBothEnds)
{
    // The bounds are strict and carry no tolerance: 1e-9 already counts as two-phase, while
    // exactly 0 and 1 do not.
    const struct { double x; bool twoPhase; } cases[] = {
        {0.0, false}, {1.0, false}, {-0.1, false}, {1.1, false},
        {1e-9, true}, {0.5, true}, {0.999999, true}};
    for (const auto& c : cases) EXPECT_EQ(IsTwoPhase(c.x), c.twoPhase) << c.x;
}

// The synthetic refrigerant, selected as R22, with its saturation point at
// 10 C (a table row) for closed-form expectations.
class SyntheticRefrigerant : public ::testing::Test {
protected:
    // The tables must be on disk before LetRefrigerant is pointed at their folder. P_ comes from
    // the fluid's own formula, not from the tables, so expectations stay independent of the
    // lookup.
    void SetUp() override
    {
        miratest::WriteSyntheticTableSet(dir_.Path(), fluid_);
        ASSERT_EQ(RefrDefinition.LetRefrigerant(22, dir_.Path().string()), 0) << HXErrLog.GetText();
        P_ = fluid_.DewPressure(kTsat);
    }
    static constexpr double kTsat = 10.0;
    miratest::ScopedWorkDir dir_;
    miratest::SyntheticFluid fluid_;
    double P_ = 0.0;
};

TEST_F(SyntheticRefrigerant, XttMatchesTheClosedFormAndStaysFiniteAtTheEnds)
{
    const double vl = fluid_.LiquidVolume();
    const double vv = fluid_.VapourVolume(kTsat, P_);
    const double mul = fluid_.LiquidViscosity(kTsat);
    const double muv = fluid_.VapourViscosity(kTsat);
    // The volume ratio vl / vv stands for the density ratio of vapour to liquid in the usual form
    // of the parameter.
    const auto closed = [&](double x) {
        return std::pow((1.0 - x) / x, 0.9) * std::sqrt(vl / vv) * std::pow(mul / muv, 0.1);
    };
    // Quality is clipped to 1e-6 and 0.999999. At x = 0 the unclipped form would divide by zero,
    // and at x = -0.2 it would raise a negative number to the power 0.9.
    const struct { double x; double clipped; } cases[] = {
        {0.0, 1e-6}, {1.0, 0.999999}, {0.3, 0.3}, {0.75, 0.75}, {-0.2, 1e-6}};
    for (const auto& c : cases) {
        const double v = Xtt(MakeTXP(kTsat, c.x, P_));
        ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
        EXPECT_TRUE(std::isfinite(v));
        // A ratio is compared because the quality term runs from about 2.5e5 at the lower clip to
        // 4e-6 at the upper, too wide for one absolute tolerance.
        EXPECT_NEAR(v / closed(c.clipped), 1.0, 1e-6) << c.x;
    }
}

TEST_F(SyntheticRefrigerant, PlainTubeCoefficientSwitchesToTurbulentAt2300)
{
    const double T = 40.0;
    // At 40 C and the 10 C saturation pressure the vapour is superheated.
    const TXP vapour = MakeTXP(T, 1.0, P_);
    // Viscosity is read through the property call rather than the closed form, since the switch is
    // tested to the last bit and needs the same mu as the coefficient. The assertion below ties it
    // back to the closed form.
    const double mu = PropertyTXPtr(1, vapour, false);
    const double k = fluid_.VapourConductivity(T);
    const double cp = fluid_.VapourCp(T);
    const double D = 0.008;
    ASSERT_NEAR(mu / fluid_.VapourViscosity(T), 1.0, 1e-9);

    // The smallest G whose Re is 2300 as the coefficient computes it.
    double G = 2300.0 * mu / D;
    while (G * D / mu < 2300.0) G = std::nextafter(G, std::numeric_limits<double>::infinity());
    const double laminarG = std::nextafter(G, 0.0);

    EXPECT_NEAR(ConvCoeffSP(vapour, laminarG, D), 3.66 * k / D, 1e-9 * k / D);
    const double Pr = cp * mu / k;
    const double turbulent = 0.023 * std::pow(2300.0, 0.8) * std::pow(Pr, 0.333) * k / D;
    EXPECT_NEAR(ConvCoeffSP(vapour, G, D) / turbulent, 1.0, 1e-8);
    // Ten times the flux gives Re = 23000 and a factor of 10^0.8, about 6.31, which checks the
    // exponent away from the switch.
    EXPECT_NEAR(ConvCoeffSP(vapour, 10.0 * G, D) / (turbulent * std::pow(10.0, 0.8)), 1.0, 1e-8);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

// This relies on the global RefrDefinition holding no refrigerant yet. Google Test groups tests by
// suite, so by default this one runs before the SyntheticRefrigerant tests above, which select
// R22.
TEST(CorrelationHelpers, FailedPropertyCallsGiveMinusOneAndTheirRow)
{
    // No refrigerant is selected: the first property call fails.
    HXErrLog.ErrFlag = 0;
    EXPECT_EQ(Xtt(MakeTXP(10.0, 0.5, 500.0)), -1.0);
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
    EXPECT_NE(HXErrLog.GetText().find("Xtt.vl"), std::string::npos) << HXErrLog.GetText();
    // The flag is cleared so that the second failure has to raise it again itself.
    HXErrLog.ClearError("test", "");
    EXPECT_EQ(ConvCoeffSP(MakeTXP(10.0, 1.0, 500.0), 10.0, 0.01), -1.0);
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
    EXPECT_NE(HXErrLog.GetText().find("ConvCoeffSP.mu"), std::string::npos) << HXErrLog.GetText();
}

// The installed R134a and R410A tables against saturated-state values of
// the reference equations of state at 0 C (densities and viscosities as
// tabulated in the standard property references).
TEST(CorrelationHelpers, XttOnTheInstalledTables)
{
    const struct {
        int code;
        const char* folder;
        double P, rhoL, rhoV, muL, muV, tolerance;
    } fluids[] = {{134, "R134a", 292.8, 1294.8, 14.43, 266.6e-6, 10.72e-6, 0.01},
                  {410, "R410A", 798.0, 1170.0, 30.6, 160.0e-6, 12.2e-6, 0.015}};
    int found = 0;
    for (const auto& f : fluids) {
        if (!std::filesystem::exists(std::filesystem::path(MIRA_DATA_DIR) / "PropTables" / f.folder)) continue;
        ++found;
        ASSERT_EQ(RefrDefinition.LetRefrigerant(f.code, MIRA_DATA_DIR), 0) << f.folder << HXErrLog.GetText();
        // At x = 0.5 the quality term (1 - x) / x is 1 and drops out. For R134a this leaves
        // sqrt(14.43 / 1294.8) * (266.6 / 10.72)^0.1, about 0.146.
        const double expected = std::sqrt(f.rhoV / f.rhoL) * std::pow(f.muL / f.muV, 0.1);
        EXPECT_NEAR(Xtt(MakeTXP(0.0, 0.5, f.P)) / expected, 1.0, f.tolerance) << f.folder;
        EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    }
    // One installed fluid is enough for the test to count; it is skipped only when neither folder
    // exists.
    if (found == 0) GTEST_SKIP() << "no installed tables in " << MIRA_DATA_DIR;
}

}  // namespace
