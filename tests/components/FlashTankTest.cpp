// The flash tank: its partials through the shared component check, its
// mass and energy closure, the heat loss, direct calculation, a zero inlet
// flow, and the charge of every void-fraction model against the
// correlation functions and the property library.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/ErrLog.h"
#include "base/InstallFolder.h"
#include "components/refrigerant/FlashTank.h"
#include "correlations/VoidFraction.h"
#include "properties/fluids/RefrObj003.h"
#include "tests/support/ComponentHarness.h"

namespace {

using F = FlashTank001;
// Unit selector passed with psia pressures when asking for enthalpy. V() passes 1 instead and
// multiplies its pressure by 6.895 to give kPa, so the two selectors must not be swapped.
constexpr int kEnglish = 2;

// Common fixture for the tests below. The tank is handed the addresses of fluid_ and log_, which
// are declared before it and so are destroyed after it; keep that member order.
class FlashTankOnR410A : public ::testing::Test {
protected:
    void SetUp() override
    {
        fluid_.LetPath(ReadInstallFolder());
        // A fatal failure here makes GoogleTest skip the test body, so no test runs on a tank
        // without its refrigerant.
        ASSERT_EQ(fluid_.LetFluid("R410A"), 0);
        tank_.SetFluidObject(&fluid_, 0);
        tank_.SetSubstanceName0("R410A");
        tank_.SetErrLog(&log_);
    }
    double H(double P, double x) { return fluid_.PXtoH("R410A", P, x, kEnglish, -1.0, 0); }
    // [m3/kg] at P [psia].
    double V(double P, double x) { return fluid_.PXtoV("R410A", P * 6.895, x, 1, -1.0, 0); }
    // The ok flag is dropped here and in the two accessors below, so an index must be a valid one;
    // a bad one would not be reported.
    void Set(int i, double x)
    {
        bool ok = false;
        tank_.GetSolvVariable(i, ok).Value = x;
    }
    double Get(int i)
    {
        bool ok = false;
        return tank_.GetSolvVariable(i, ok).Value;
    }
    // Returns a reference, so a test sets a parameter by writing to Value or, for MODELID, to
    // IntValue.
    Parameter& Par(int i)
    {
        bool ok = false;
        return tank_.GetParameter(i, ok);
    }
    // 600 lb/h at 241.6 psia and quality x, the outlets near their values.
    void Place(double x, double heatLoss = 150.0)
    {
        const double P = 241.5896;
        // The order must follow the variable indices 0 to 8, since the loop stores by position.
        // The small offsets keep the point slightly off the solution while the outlet flows still
        // add up to the inlet: at x = 0.3 they are 421 and 179 lb/h. The default loss of 150 Btu/h
        // over 600 lb/h adds 0.25 Btu/lb to the inlet enthalpy.
        const double values[] = {600.0, H(P, x) + heatLoss / 600.0 + 0.2, P, x, 600.0 * (1 - x) + 1.0,
                                 600.0 * x - 1.0, H(P, 0.0) + 0.1, H(P, 1.0) - 0.1, heatLoss};
        for (int i = 0; i < 9; ++i) Set(i, values[i]);
    }

    RefrObj003 fluid_;
    ErrLog log_;
    F tank_;
};

struct QualityCase {
    const char* Name;
    double Quality;
};

// GoogleTest finds this by argument lookup and prints the case name in place of the raw bytes of
// the struct.
void PrintTo(const QualityCase& c, std::ostream* out) { *out << c.Name; }

class FlashTankPartials : public FlashTankOnR410A, public ::testing::WithParamInterface<QualityCase> {};

// The quality derivative steps back above 0.999, so as not to leave the
// dome.
TEST_P(FlashTankPartials, AgreeWithTheirResiduals)
{
    Place(GetParam().Quality);
    comptest::PartialsOptions o;
    o.RelTol = 1e-5;
    // Each entry names a variable, its step and the residual rows concerned: pressure with 0.1 in
    // rows 0, 3 and 4, quality with 0.001 in row 0.
    o.Forward = {{F::P, 0.1, {0, 3, 4}}, {F::Qual, 0.001, {0}}};
    comptest::ComponentHarness h(tank_);
    h.FreeAll();
    const comptest::PartialsReport r = h.CheckPartials(o);
    EXPECT_TRUE(r.Ok) << r.Message;
    EXPECT_EQ(r.ResidualRows, 5);
    EXPECT_EQ(r.PartialRows, 5);
}

// The cases cover the middle of the dome and both edges. From 0.9995 a forward step of 0.001 would
// reach 1.0005, past the dew line, while from 0.002 it stays inside at 0.003.
INSTANTIATE_TEST_SUITE_P(Qualities, FlashTankPartials,
                         ::testing::Values(QualityCase{"Wet", 0.3}, QualityCase{"NearlyDry", 0.9995},
                                           QualityCase{"NearlyLiquid", 0.002}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FlashTankOnR410A, QualityStepBacksAboveTheDewLine)
{
    EXPECT_DOUBLE_EQ(F::QualityStep(0.5), 0.001);
    // The limit itself still steps forward, since 0.999 + 0.001 just reaches 1.
    EXPECT_DOUBLE_EQ(F::QualityStep(0.999), 0.001);
    EXPECT_DOUBLE_EQ(F::QualityStep(0.9995), -0.001);
    Place(0.9995);
    comptest::ComponentHarness h(tank_);
    // With quality the only free variable the matrix has one column, so m[0][0] is the derivative
    // of row 0 by quality.
    ASSERT_TRUE(h.Free({F::Qual}));
    comptest::Matrix m;
    int advanced = 0;
    h.Partials(m, advanced);
    const double P = Get(F::P);
    // Both the difference and the step are negative, so the quotient keeps the sign of the slope.
    EXPECT_NEAR(m.at(0).at(0), (H(P, 0.9995 - 0.001) - H(P, 0.9995)) / -0.001, 1e-9);
}

// Solved on its own rows: the heat loss lowers the flashed enthalpy, the
// outlets carry the saturated states of the library, and mass and energy
// close.
TEST_F(FlashTankOnR410A, HeatLossLowersTheFlashedEnthalpyAndTheBalancesClose)
{
    // A loss of 600 Btu/h over 600 lb/h is exactly 1 Btu/lb, which the checks below subtract from
    // the inlet enthalpy. The quality 0.2 is only a starting value, as the inlet enthalpy is
    // replaced next.
    Place(0.2, 600.0);
    const double hIn = 120.0, P = Get(F::P);
    Set(F::H_in, hIn);
    comptest::ComponentHarness h(tank_);
    // Five unknowns for the five residual rows; inlet flow, inlet enthalpy, pressure and heat loss
    // stay as set.
    ASSERT_TRUE(h.Free({F::Qual, F::Mr_liq, F::Mr_vap, F::H_liq, F::H_vap}));
    ASSERT_TRUE(h.Solve());
    const double hl = H(P, 0.0), hv = H(P, 1.0);
    EXPECT_NEAR(Get(F::H_liq), hl, 1e-9);
    EXPECT_NEAR(Get(F::H_vap), hv, 1e-9);
    EXPECT_NEAR(H(P, Get(F::Qual)), hIn - 600.0 / 600.0, 1e-8);
    // The lever rule assumes enthalpy linear in quality, hence a wider tolerance than for the
    // direct table lookup above.
    EXPECT_NEAR(Get(F::Qual), (hIn - 1.0 - hl) / (hv - hl), 2e-4);
    // The heat loss has to be counted beside the outlet streams: 72000 Btu/h enters, 600 is lost
    // and 71400 leaves with liquid and vapour.
    const comptest::ClosureReport c =
        h.Closure(comptest::ClosureStreams{{{F::Mr_in, F::H_in}}, {{F::Mr_liq, F::H_liq}, {F::Mr_vap, F::H_vap}}, {}, {F::HEATLOSS}});
    EXPECT_NEAR(c.Mass, 0.0, 1e-9 * c.MassScale);
    // The tables' two-phase enthalpy is linear in the quality to about 1e-5.
    EXPECT_TRUE(c.Closes(1e-4)) << c.Energy << " of " << c.EnergyScale;
}

// The port mapping closes the same balance.
TEST_F(FlashTankOnR410A, PortsMapTheLiquidAndVapourOutlets)
{
    EXPECT_EQ(tank_.GetHoutID(0), F::H_liq);
    EXPECT_EQ(tank_.GetHoutID(1), F::H_vap);
    // There are two outlets, so index 2 has no variable and gives -1.
    EXPECT_EQ(tank_.GetHoutID(2), -1);
    EXPECT_EQ(tank_.GetMroutID(0), F::Mr_liq);
    EXPECT_EQ(tank_.GetMroutID(1), F::Mr_vap);
    EXPECT_EQ(tank_.GetMroutID(2), -1);
    // Inlet and outlet share one pressure variable, as the tank has no pressure drop.
    EXPECT_EQ(tank_.GetPoutID(1), F::P);
    EXPECT_EQ(tank_.GetPinID(0), F::P);
}

// No inlet flow: the heat-loss term stays finite in the row and its
// partials.
TEST_F(FlashTankOnR410A, ZeroInletFlowKeepsTheRowsFinite)
{
    Place(0.3);
    // Place leaves a heat loss of 150, so a plain division by the inlet flow would be 150 / 0 and
    // give infinity.
    Set(F::Mr_in, 0.0);
    ASSERT_EQ(tank_.CalcResiduals(), 0);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(std::isfinite(tank_.GetResidual(i))) << i;
    comptest::ComponentHarness h(tank_);
    h.FreeAll();
    comptest::Matrix m;
    int advanced = 0;
    h.Partials(m, advanced);
    for (const auto& row : m)
        for (double x : row) EXPECT_TRUE(std::isfinite(x));
}

// Direct calculation limits the quality to the dome.
TEST_F(FlashTankOnR410A, DirectCalculationHoldsTheQualityToTheDome)
{
    Place(0.3);
    const double P = Get(F::P);
    tank_.SetReducedMode(1);
    // An inlet 5 Btu/lb below saturated liquid would give a negative quality without the limit; at
    // zero quality the whole 600 lb/h must leave as liquid.
    Set(F::H_in, H(P, 0.0) - 5.0);
    ASSERT_EQ(tank_.Calculate(), 0);
    EXPECT_DOUBLE_EQ(Get(F::Qual), 0.0);
    EXPECT_DOUBLE_EQ(Get(F::Mr_vap), 0.0);
    EXPECT_DOUBLE_EQ(Get(F::Mr_liq), 600.0);
    Set(F::H_in, 0.5 * (H(P, 0.0) + H(P, 1.0)));
    tank_.Calculate();
    // The tables' quality of an enthalpy and enthalpy of a quality agree
    // to about 1e-3.
    EXPECT_NEAR(Get(F::Qual), 0.5, 2e-3);
    EXPECT_NEAR(Get(F::Mr_vap) + Get(F::Mr_liq), 600.0, 1e-9);
}

// ---- Charge ---------------------------------------------------------------------------

struct ChargeCase {
    // Expected takes mass flux, diameter and slip for every model, so that correlations with
    // different needs fit one pointer type. Lambdas that capture nothing convert to it.
    const char* Name;
    int Model;
    // The two-phase volume the model should give [m3/kg].
    double (*Expected)(TXP state, double G, double D, double slip);
};

void PrintTo(const ChargeCase& c, std::ostream* out) { *out << c.Name << " (MODELID " << c.Model << ")"; }

class FlashTankCharge : public FlashTankOnR410A, public ::testing::WithParamInterface<ChargeCase> {};

TEST_P(FlashTankCharge, TankVolumeOverTheModelsVolume)
{
    const ChargeCase& c = GetParam();
    Place(0.3);
    Par(F::DIA).Value = 6.0;
    Par(F::HEIGHT).Value = 12.0;
    Par(F::MODELID).IntValue = c.Model;
    // Model 0 is expected to match the homogeneous volume only because the slip ratio is 1.
    Par(F::SlipRatio).Value = 1.0;
    ASSERT_EQ(tank_.ProcessOutputs(), 0);
    // DIA and HEIGHT are in inches: 6 in is 0.1524 m and 12 in is 0.3048 m, giving about 0.00556
    // m3. Keep the shortened pi, since the full value differs by about 1.7e-8 relative, more than
    // the 1e-9 tolerance of the charge check.
    const double D = 0.5 * 0.3048, A = 3.1415926 * D * D / 4.0, volume = A * 0.3048;
    // Mass flux in kg/(m2 s) over the tank's cross-section, here about 4.14.
    const double G = 600.0 * 0.45359237 / 3600.0 / A;
    // Pressure goes in as kPa, about 1666. The temperature is left at 0, as pressure and quality
    // fix a two-phase state.
    const TXP state{0.0, 0.3, 241.5896 * 6.895};
    const double v = c.Expected(state, G, D, 1.0);
    ASSERT_GT(v, 0.0);
    // Volume over specific volume gives kg, and the last factor turns it into lb.
    EXPECT_NEAR(Get(F::CHARGE), volume / v * 2.2046226218487757, 1e-9 * Get(F::CHARGE));
    bool ok = false;
    EXPECT_TRUE(tank_.GetSolvVariable(F::CHARGE, ok).Fixed);
}

double Baroczy(TXP s, double, double, double) { return VolumeTP_Baroczy(s); }
double Homogeneous(TXP s, double, double, double) { return VolumeTP_Homogeneous(s); }

INSTANTIATE_TEST_SUITE_P(
    Models, FlashTankCharge,
    ::testing::Values(
        ChargeCase{"SlipRatioOneIsHomogeneous", 0, Homogeneous}, ChargeCase{"Baroczy", 1, Baroczy},
        ChargeCase{"Zivi", 2, [](TXP s, double, double, double) { return VolumeTP_Zivi(s); }},
        ChargeCase{"HughMark", 3, [](TXP s, double G, double D, double) { return VolumeTP_HughMark(s, G, D); }},
        ChargeCase{"LockhartMartinelli", 4, [](TXP s, double, double, double) { return VolumeTP_LockhartMartinelli(s); }},
        ChargeCase{"Slip2", 5, [](TXP s, double, double, double) { return VolumeTP_Slip2(s); }},
        ChargeCase{"Smith", 6, [](TXP s, double, double, double) { return VolumeTP_Smith(s); }},
        ChargeCase{"Tandon", 7, [](TXP s, double G, double D, double) { return VolumeTP_Tandon(s, G, D); }},
        ChargeCase{"SlipPolynomial", 8, [](TXP s, double, double, double) { return VolumeTP_SlipPolynomial(s); }},
        ChargeCase{"Premoli", 9, [](TXP s, double G, double D, double) { return VolumeTP_Premoli(s, G, D); }},
        ChargeCase{"RouhaniAxelsson", 10, [](TXP s, double G, double, double) { return VolumeTP_RouhaniAxelsson(s, G); }},
        ChargeCase{"Homogeneous", 11, Homogeneous}, ChargeCase{"TwelveIsBaroczy", 12, Baroczy},
        ChargeCase{"MinusOneIsBaroczy", -1, Baroczy}),
    [](const auto& info) { return std::string(info.param.Name); });

// The homogeneous volume against the library's saturated volumes.
TEST_F(FlashTankOnR410A, HomogeneousChargeFromTheSaturatedVolumes)
{
    Place(0.3);
    Par(F::DIA).Value = 6.0;
    Par(F::HEIGHT).Value = 12.0;
    Par(F::MODELID).IntValue = 0;
    Par(F::SlipRatio).Value = 1.0;
    tank_.ProcessOutputs();
    const double P = 241.5896;
    // Without slip the specific volumes add by mass fraction, 0.7 liquid and 0.3 vapour. This
    // bypasses the correlation functions, so the tolerance is the wider 2e-3.
    const double v = 0.7 * V(P, 0.0) + 0.3 * V(P, 1.0);
    const double volume = 3.1415926 * 0.1524 * 0.1524 / 4.0 * 0.3048;
    EXPECT_NEAR(Get(F::CHARGE), volume / v * 2.2046226218487757, 2e-3 * Get(F::CHARGE));
}

TEST_F(FlashTankOnR410A, NoVolumeNoChargeAndAFailedModelAnUnsetOne)
{
    Place(0.3);
    ASSERT_EQ(tank_.ProcessOutputs(), 0);  // DIA and HEIGHT 0
    EXPECT_DOUBLE_EQ(Get(F::CHARGE), 0.0);
    // An empty tank is a valid input and must log nothing. This has to be checked before the
    // failing call below, which writes to the same log.
    EXPECT_TRUE(log_.GetText().find("FlashTank001") == std::string::npos);
    // A pressure no saturated volume exists at: the model fails.
    Par(F::DIA).Value = 6.0;
    Par(F::HEIGHT).Value = 12.0;
    Par(F::MODELID).IntValue = 11;
    Set(F::P, 1e6);
    // A failed model does not fail the call: it still returns 0, and the failure shows only in the
    // -99999 charge and the log entry.
    ASSERT_EQ(tank_.ProcessOutputs(), 0);
    EXPECT_DOUBLE_EQ(Get(F::CHARGE), -99999.0);
    EXPECT_NE(log_.GetText().find("FlashTank001::ProcessOutputs"), std::string::npos);
}

}  // namespace
