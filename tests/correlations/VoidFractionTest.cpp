// Void-fraction models and the charge integration. The model values are
// independent evaluations of the published forms at R134a saturated at
// 40 C (tests/fixtures/correlations/void_fraction_cases.py); the entries
// and the integration run on the synthetic refrigerant's closed forms.

#include "correlations/VoidFraction.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/ErrLog.h"
#include "base/ProgramState.h"
#include "correlations/Condensing.h"
#include "correlations/Evaporating.h"
#include "properties/PropertyFrontEnd.h"
#include "properties/tables/RefrPropertyDefinition.h"
#include "tests/correlations/PhaseChangeSupport.h"
#include "tests/correlations/SyntheticFluidSuite.h"

namespace {

using miratest::LogHas;

class VoidFractionModels : public miratest::SaturatedR134a {
protected:
    void TearDown() override
    {
        RefrDefinition.VoidFractionModel = 0;
        miratest::SaturatedR134a::TearDown();
    }
    static constexpr double G = 300.0, D = 0.008;
    // alpha of a mean volume v.
    static double VoidOf(double v) { return (1.0 / v - 1.0 / vl) / (1.0 / vv - 1.0 / vl); }
};

struct ModelCase {
    int number;
    const char* name;
    double alpha;  // published form at x 0.3, G 300, D 0.008
    double v;
};

// The script's printed values.
const ModelCase kModels[] = {
    {1, "Baroczy", 0.734681230413, 2.932228494958e-03},
    {2, "Zivi", 0.775561133883, 3.376005740176e-03},
    {3, "HughMark", 0.740560990038, 2.988735069795e-03},
    {4, "FroudeRate", 0.825518112069, 4.142082448898e-03},
    {5, "LockhartMartinelli", 0.828286870461, 4.194838616423e-03},
    {6, "Slip2", 0.830683192918, 4.241595324708e-03},
    {7, "Smith", 0.796533494350, 3.660195875886e-03},
    {8, "Tandon", 0.809448607033, 3.860310558187e-03},
    {9, "SlipPolynomial", 0.785150355543, 3.500268820663e-03},
    {10, "Premoli", 0.799610153227, 3.705961432795e-03},
    {12, "DriftFlux", 0.726303955985, 2.855313928169e-03},
    {13, "RouhaniAxelsson", 0.810963995501, 3.885234552716e-03},
};

double Direct(int number, TXP s, double G, double D)
{
    switch (number) {
    case 1: return VolumeTP_Baroczy(s);
    case 2: return VolumeTP_Zivi(s);
    case 3: return VolumeTP_HughMark(s, G, D);
    case 4: return VolumeTP_FroudeRate(s, G, D);
    case 5: return VolumeTP_LockhartMartinelli(s);
    case 6: return VolumeTP_Slip2(s);
    case 7: return VolumeTP_Smith(s);
    case 8: return VolumeTP_Tandon(s, G, D);
    case 9: return VolumeTP_SlipPolynomial(s);
    case 10: return VolumeTP_Premoli(s, G, D);
    case 11: return VolumeTP_Homogeneous(s);
    case 12: return VolumeTP_DriftFlux(s, G, D);
    default: return VolumeTP_RouhaniAxelsson(s, G);
    }
}

TEST_F(VoidFractionModels, EveryModelMatchesItsPublishedForm)
{
    for (const ModelCase& c : kModels) {
        SCOPED_TRACE(c.name);
        const double v = Direct(c.number, At(0.3), G, D);
        if (c.number == 3) {
            // The root search stops at |residual| <= 0.01, about 0.005 in alpha.
            EXPECT_NEAR(VoidOf(v), c.alpha, 0.005);
        } else {
            EXPECT_NEAR(v, c.v, 1e-7 * c.v);
        }
        // The model number selects the same function.
        RefrDefinition.VoidFractionModel = c.number;
        EXPECT_EQ(VolumeTP(At(0.3), G, D, 1000.0), v);
        FlowPatternResult fp;
        EXPECT_EQ(VolumeTPwPattern(At(0.3), G, D, fp), v);
    }
    EXPECT_NEAR(VolumeTP_SlipRatio(At(0.3), 1.5), 5.115176567886e-03, 1e-12);
    EXPECT_NEAR(VolumeTP_Homogeneous(At(0.5)), 0.5 * (vl + vv), 1e-15);
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
}

TEST_F(VoidFractionModels, UnknownNumbersAndTheFluxlessPatternModelsTakeBaroczy)
{
    const double baroczy = VolumeTP_Baroczy(At(0.3));
    for (int model : {0, 1, 16, -3}) {
        RefrDefinition.VoidFractionModel = model;
        EXPECT_EQ(VolumeTP(At(0.3), G, D, 5000.0), baroczy) << model;
    }
    for (int model : {14, 15}) {
        RefrDefinition.VoidFractionModel = model;
        EXPECT_EQ(VolumeTP(At(0.3), G, D, 0.0), baroczy) << model;
        EXPECT_EQ(VolumeTP(At(0.3), G, D, 5e-9), baroczy) << model;
        EXPECT_NE(VolumeTP(At(0.3), G, D, 5000.0), baroczy) << model;
    }
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
}

TEST_F(VoidFractionModels, PatternModelsUseTheMapOrTheStoredRecord)
{
    // 14 with flux: the map's void fraction, condensing for q > 0 and
    // evaporating for q < 0 (with -q).
    FlowPatternResult cond, evap;
    Cond_FlowPattern(At(0.3), G, D, 5000.0, cond);
    evap.patternOnly = 1;
    Eva_FlowPattern(At(0.3), G, D, 5000.0, evap);
    auto mean = [](double a) { return 1.0 / ((1.0 - a) / vl + a / vv); };
    RefrDefinition.VoidFractionModel = 14;
    EXPECT_NEAR(VolumeTP(At(0.3), G, D, 5000.0), mean(cond.epsilon), 1e-15);
    EXPECT_NEAR(VolumeTP(At(0.3), G, D, -5000.0), mean(evap.epsilon), 1e-15);
    EXPECT_NEAR(VolumeTP_FlowPattern(At(0.3), G, D, 0.0), mean(evap.epsilon), 1e-15);  // no fall-back
    // With a stored record: its epsilon, whatever the flux; clamp B at 1.
    FlowPatternResult stored;
    stored.epsilon = 0.6;
    EXPECT_NEAR(VolumeTPwPattern(At(0.3), G, D, stored), mean(0.6), 1e-15);
    stored.epsilon = 1.0;
    EXPECT_NEAR(VolumeTPwPattern(At(0.3), G, D, stored), mean(0.9999999999), 1e-15);
    // 15: drift flux in intermittent flow, Rouhani-Axelsson otherwise.
    RefrDefinition.VoidFractionModel = 15;
    for (int pattern = 0; pattern <= 4; ++pattern) {
        stored.pattern = pattern;
        EXPECT_EQ(VolumeTPwPattern(At(0.3), G, D, stored),
                  pattern == 2 ? VolumeTP_DriftFlux(At(0.3), G, D) : VolumeTP_RouhaniAxelsson(At(0.3), G))
            << pattern;
    }
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
}

TEST_F(VoidFractionModels, HughMarkWithoutARootFallsBackToBaroczyWithTheFlagClear)
{
    // At x 0.95 and G 20000 beta K(Z) exceeds 1 at both ends of [0, 1]
    // (the script's residuals -5.41 and -18.77): neither finder brackets.
    const double v = VolumeTP_HughMark(At(0.95), 20000.0, D);
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    EXPECT_DOUBLE_EQ(v, VolumeTP_Baroczy(At(0.95)) / 1.079);
}

TEST_F(VoidFractionModels, SaturationLineQualitiesStayFinite)
{
    for (const ModelCase& c : kModels)
        for (double x : {0.0, 1.0}) {
            const double v = Direct(c.number, At(x), G, D);
            EXPECT_TRUE(std::isfinite(v) && v > 0.0) << c.name << " x " << x << " v " << v;
        }
    // A heavily entraining flow drives Premoli's radicand negative: the
    // slip is then 1 (homogeneous).
    const double v = VolumeTP_Premoli(At(0.98), 3000.0, 0.02);
    EXPECT_TRUE(std::isfinite(v));
    EXPECT_LE(v, VolumeTP_Homogeneous(At(0.98)) * (1.0 + 1e-12));
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
}

TEST_F(VoidFractionModels, TandonSwitchesBranchAtReynolds1125)
{
    // Powers of two make Re_l exact: mu_l = 2^-13, D = 2^-7 give Re_l = 64 G.
    fluid.liquid.mu = std::ldexp(1.0, -13);
    const double Dp = std::ldexp(1.0, -7), x = 0.3;
    const double X = std::pow((1.0 - x) / x, 0.9) * std::sqrt(vl / vv) * std::pow(fluid.liquid.mu / fluid.vapour.mu, 0.1);
    const double F = 0.15 * (1.0 / X + 2.85 * std::pow(X, -0.476));
    auto low = [&](double Re) { return 1.0 - 1.928 * std::pow(Re, -0.315) / F + 0.9293 * std::pow(Re, -0.63) / (F * F); };
    auto high = [&](double Re) { return 1.0 - 0.38 * std::pow(Re, -0.088) / F + 0.0361 * std::pow(Re, -0.176) / (F * F); };
    const double G = 1125.0 / 64.0, Gbelow = std::nextafter(G, 0.0);
    EXPECT_NEAR(VoidOf(VolumeTP_Tandon(At(x), G, Dp)), high(1125.0), 1e-9);
    EXPECT_NEAR(VoidOf(VolumeTP_Tandon(At(x), Gbelow, Dp)), low(64.0 * Gbelow), 1e-9);
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
}

TEST_F(VoidFractionModels, LiquidReynoldsModelsRefuseNoFlow)
{
    // Tandon and Premoli take powers of Re_l = G D / mu_l below zero.
    EXPECT_EQ(VolumeTP_Tandon(At(0.5), 0.0, D), -1.0);
    EXPECT_TRUE(LogHas("VolumeTP.G<=0.0")) << HXErrLog.GetText();
    HXErrLog.ClearError("test", "");
    EXPECT_EQ(VolumeTP_Premoli(At(0.5), 0.0, D), -1.0);
    EXPECT_NE(HXErrLog.ErrFlag, 0);
    HXErrLog.ClearError("test", "");
    // The drift-flux forms tend to a vanishing void fraction: finite.
    EXPECT_TRUE(std::isfinite(VolumeTP_DriftFlux(At(0.5), 0.0, D)));
    EXPECT_TRUE(std::isfinite(VolumeTP_RouhaniAxelsson(At(0.5), 0.0)));
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

// ---------------------------------------------------------------------------
// The entries and the charge integration on the synthetic refrigerant

class VolumeEntries : public miratest::SyntheticFluidSuite {
protected:
    void TearDown() override { RefrDefinition.VoidFractionModel = 0; }
    const double Tsat = 10.0;
    const double P = Psat(10.0);
    double Vl() const { return Fluid().LiquidVolume(); }
    double Vv() const { return Fluid().VapourVolume(Tsat, P); }
};

TEST_F(VolumeEntries, BlendsToThePropertyVolumesNearTheLines)
{
    RefrDefinition.VoidFractionModel = 11;  // homogeneous: closed form
    const double G = 200.0, D = 0.008;
    auto homogeneous = [&](double x) { return (1.0 - x) * Vl() + x * Vv(); };
    const FlowPatternResult fp;
    for (double x : {0.0005, 0.9995}) {
        const TXP s = MakeTXP(Tsat, x, P);
        EXPECT_EQ(VolumeALL(s, G, D, 0.0), PropertyTXPth(2, s, false)) << x;
        EXPECT_EQ(VolumeALLwPattern(s, G, D, fp), PropertyTXPth(2, s, false)) << x;
    }
    EXPECT_NEAR(VolumeALL(MakeTXP(Tsat, 0.05, P), G, D, 0.0), 0.5 * (Vl() + homogeneous(0.1)), 1e-9 * Vv());
    EXPECT_NEAR(VolumeALL(MakeTXP(Tsat, 0.95, P), G, D, 0.0), 0.5 * (homogeneous(0.9) + Vv()), 1e-9 * Vv());
    EXPECT_NEAR(VolumeALLwPattern(MakeTXP(Tsat, 0.5, P), G, D, fp), homogeneous(0.5), 1e-9 * Vv());
    // Continuous at the joins.
    for (double edge : {0.1, 0.9}) {
        const double below = VolumeALL(MakeTXP(Tsat, std::nextafter(edge, 0.0), P), G, D, 0.0);
        const double above = VolumeALL(MakeTXP(Tsat, std::nextafter(edge, 1.0), P), G, D, 0.0);
        EXPECT_NEAR(below, above, 1e-9 * Vv()) << edge;
    }
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
}

TEST_F(VolumeEntries, AFailedModelReportsTheStateItFailedAt)
{
    // Above the table's pressures every read fails.
    const double Pbad = 10.0 * Fluid().MaxPressure();
    EXPECT_EQ(VolumeALL(MakeTXP(10.0, 0.05, Pbad), 200.0, 0.008, 0.0), -1.0);
    EXPECT_TRUE(LogHas("v1,TXPi.X<X1 TXP1(")) << HXErrLog.GetText();
    EXPECT_NE(HXErrLog.ErrFlag, 0);
}

TEST_F(VolumeEntries, ConstantQualityIntegratesToLengthOverVolume)
{
    ChargTPData d;
    d.model = 11;
    d.refrigerant = 22;
    d.za = 0.5;
    d.zb = 2.0;
    d.xa = d.xb = 0.4;
    d.Pa = d.Pb = P;
    d.D = 0.008;
    d.G = 200.0;
    // Another refrigerant is current on entry (the same synthetic fluid
    // under a second name).
    miratest::SyntheticFluid other = Fluid();
    other.name = "R134a";
    miratest::WriteSyntheticTableSet(Folder(), other);
    ASSERT_EQ(RefrDefinition.LetRefrigerant(134, Folder().string()), 0) << HXErrLog.GetText();
    RefrDefinition.VoidFractionModel = 7;
    HXErrLog.PrintOn();
    double result = 0.0;
    ASSERT_EQ(ChargTPintegration(d, result, Folder().string()), 0) << HXErrLog.GetText();
    EXPECT_NEAR(result, 1.5 / ((1.0 - 0.4) * Vl() + 0.4 * Vv()), 1e-9 * result);
    EXPECT_NEAR(d.Tsata, Fluid().DewTemperature(P), 1e-6);
    // The program is as it was.
    EXPECT_EQ(RefrDefinition.VoidFractionModel, 7);
    EXPECT_TRUE(HXErrLog.IsPrinting());
    EXPECT_EQ(RefrDefinition.GetRefType(), 134);
    // An empty length holds nothing.
    d.zb = d.za;
    result = -1.0;
    ASSERT_EQ(ChargTPintegration(d, result, Folder().string()), 0);
    EXPECT_EQ(result, 0.0);
}

TEST_F(VolumeEntries, ExponentialProfileFailuresAndTheirRestore)
{
    ChargTPData d;
    d.profile = 1;
    d.model = 11;
    d.refrigerant = 22;
    d.za = 0.0;
    d.zb = 1.0;
    d.xa = 0.8;
    d.xb = 0.2;
    d.Pa = d.Pb = P;
    d.D = 0.008;
    d.G = 200.0;
    RefrDefinition.VoidFractionModel = 5;
    double result = 0.0;
    // The outside fluid on opposite sides of the refrigerant at the ends.
    d.Toa = 0.0;
    d.Tob = 20.0;
    EXPECT_EQ(ChargTPintegration(d, result, Folder().string()), -1);
    EXPECT_TRUE(LogHas("ChargTPFunc.Temperature crossed")) << HXErrLog.GetText();
    EXPECT_EQ(RefrDefinition.VoidFractionModel, 5);
    HXErrLog.ClearError("test", "");
    // Equal temperature differences at both ends.
    d.Toa = d.Tob = 0.0;
    EXPECT_EQ(ChargTPintegration(d, result, Folder().string()), -1);
    EXPECT_TRUE(LogHas("ChargTPFunc.Temp dev ratio = 1")) << HXErrLog.GetText();
    EXPECT_EQ(RefrDefinition.VoidFractionModel, 5);
    HXErrLog.ClearError("test", "");
    // A decaying difference: the profile runs from x_a to x_b.
    d.Toa = 0.0;
    d.Tob = 5.0;
    ASSERT_EQ(ChargTPintegration(d, result, Folder().string()), 0) << HXErrLog.GetText();
    const double lo = 1.0 / (0.2 * Vl() + 0.8 * Vv()), hi = 1.0 / (0.8 * Vl() + 0.2 * Vv());
    EXPECT_GT(result, lo);
    EXPECT_LT(result, hi);
}

}  // namespace
