// Evaporating heat transfer. The flow-pattern map against an independent
// evaluation of the Kattan-Thome-Favrat model
// (tests/fixtures/correlations/flow_pattern_cases.py) at R134a saturated at
// 40 C; Cooper's term by hand; the mixture corrections on the synthetic
// blend.

#include "correlations/Evaporating.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/ErrLog.h"
#include "correlations/TubeInTube.h"
#include "properties/tables/RefrPropertyDefinition.h"
#include "tests/correlations/AirSideSupport.h"
#include "tests/correlations/PhaseChangeSupport.h"
#include "tests/correlations/SyntheticFluidSuite.h"

namespace {

using miratest::InTubeSection;
using miratest::LogHas;
using miratest::MapCase;

// D 0.008, q 5000; the script's "evap" lines.
const MapCase kEvaporatingMap[] = {
    {0.2, 60, 195.9000209, 72.18470398, 1181.739034, 0.4528688998, 0.6178343042, 0, 3.516127636, 855.4685848},
    {0.5, 150, 155.3535943, 47.42686476, 906.5885354, 0.4528688998, 0.8776505666, 1, 0.2247491643, 2258.080808},
    {0.3, 400, 208.8005983, 57.25823715, 1278.832982, 0.4528688998, 0.8173647374, 2, 0, 3334.796761},
    {0.8, 400, 135.001933, 42.48676522, 791.610896, 0.4528688998, 0.9631264458, 3, 0, 6596.233805},
    {0.9, 1200, 199.0523687, 42.19393797, 817.00303, 0.4528688998, 0.9829254842, 4, 0, 18713.33466},
};

class Evaporating : public miratest::SaturatedR134a {
protected:
    static constexpr double D = 0.008, q = 5000.0;
};

TEST_F(Evaporating, FlowPatternMapMatchesThePublishedModel)
{
    // The lambda fixes D and q, so the helper varies quality and mass flux alone and reads the
    // outcome from the FlowPatternResult that the call fills.
    miratest::ExpectMapCases(
        kEvaporatingMap, [](double x, double G, FlowPatternResult& fp) { return Eva_FlowPattern(At(x), G, D, q, fp); },
        {1e-7, 1e-6, 1e-6});
}

TEST_F(Evaporating, PatternOnlyModeLeavesTheCoefficients)
{
    FlowPatternResult fp;
    fp.patternOnly = 1;
    // The sentinel is a value that none of these fields takes from a real evaluation, so even a
    // reset to zero inside the call would show in the loop below.
    fp.h_nb = fp.h_cb = fp.h_v = fp.h_wet = fp.h_tp = fp.delta = -7.0;
    // In this mode the return value is 0.0, which is not a coefficient. The pattern, the boundary
    // fluxes and the dry angle are still filled, and they equal the x 0.5, G 150 row of the table.
    EXPECT_EQ(Eva_FlowPattern(At(0.5), 150.0, D, q, fp), 0.0);
    EXPECT_EQ(fp.pattern, 1);
    EXPECT_NEAR(fp.G_wavy, 155.3535943, 1e-7 * 155.4);
    EXPECT_NEAR(fp.theta_dry, 0.2247491643, 1e-6);
    for (double v : {fp.h_nb, fp.h_cb, fp.h_v, fp.h_wet, fp.h_tp, fp.delta}) EXPECT_EQ(v, -7.0);
    // The smooth-tube entry clears the switch first.
    CoilDimension cd = InTubeSection(-1);
    // The switch is set in the section's own record, which the smooth-tube entry works on. If it
    // stayed set, the entry would return the 0.0 of the pattern-only mode instead of a
    // coefficient.
    cd.flowPattern.patternOnly = 1;
    EXPECT_GT(ConvCoeffEvapTP_Smooth(At(0.5), 150.0, D, cd), 0.0);
    EXPECT_EQ(cd.flowPattern.patternOnly, 0);
}

TEST_F(Evaporating, ClassifiesFluxesJustAroundEachBoundary)
{
    // The boundaries move with G only through the void fraction: iterate to
    // the flux on its own boundary, then step just below and above it.
    struct Boundary {
        double x;
        // A pointer to member lets one loop serve three different boundary fields.
        double FlowPatternResult::*field;
        int below, above;
    };
    // The pattern above G_wavy depends on quality: crossing it at x 0.5 leads from 1 to 3, at x
    // 0.3 from 1 to 2. Both rows are needed to cover the two outcomes.
    const Boundary boundaries[] = {{0.5, &FlowPatternResult::G_strat, 0, 1},
                                   {0.5, &FlowPatternResult::G_wavy, 1, 3},
                                   {0.3, &FlowPatternResult::G_wavy, 1, 2},
                                   {0.5, &FlowPatternResult::G_mist, 3, 4}};
    for (const Boundary& b : boundaries) {
        double G = 150.0;
        FlowPatternResult fp;
        fp.patternOnly = 1;
        // Fixed-point iteration: the flux is replaced by the boundary evaluated at that flux. It
        // must settle to much better than the 1e-7 step used below, or both probes could land on
        // the same side.
        for (int i = 0; i < 80; ++i) {
            Eva_FlowPattern(At(b.x), G, D, q, fp);
            // Member access binds tighter than the pointer-to-member operator, so this reads the
            // field of fp that b.field selects.
            G = fp.*b.field;
        }
        FlowPatternResult lower, upper;
        lower.patternOnly = upper.patternOnly = 1;
        // The probes lie one part in ten million either side of the boundary, about 1.5e-5 on a
        // flux of 150.
        Eva_FlowPattern(At(b.x), G * (1.0 - 1e-7), D, q, lower);
        Eva_FlowPattern(At(b.x), G * (1.0 + 1e-7), D, q, upper);
        EXPECT_EQ(lower.pattern, b.below) << G;
        EXPECT_EQ(upper.pattern, b.above) << G;
    }
}

TEST_F(Evaporating, CooperAtOneTenthOfTheCriticalPressure)
{
    // R134a: critical pressure 4059.3 kPa, M 102.03; 20 kW/m2.
    EXPECT_NEAR(CooperCoefficient(0.1, 102.03, 20000.0), 3145.5, 0.05);
    // The pressure 405.93 kPa is one tenth of 4059.3, so the state form has to arrive at the same
    // reduced pressure as the direct call above.
    EXPECT_NEAR(PoolBoiling_Cooper(MakeTXP(40.0, 0.5, 405.93), 0.0, 20000.0), 3145.493871, 1e-5);
    // Below 100 W/m2 the flux counts as 100.
    EXPECT_EQ(PoolBoiling_Cooper(MakeTXP(40.0, 0.5, 405.93), 0.0, 1.0), CooperCoefficient(0.1, 102.03, 100.0));
    // At or above the critical pressure: a row, not NaN.
    EXPECT_EQ(PoolBoiling_Cooper(MakeTXP(40.0, 0.5, 4059.3), 0.0, 20000.0), -1.0);
    // Cooper's form raises minus the logarithm of the reduced pressure to a negative power. That
    // logarithm is zero at a ratio of 1 and changes sign above it, hence the refusal.
    EXPECT_TRUE(LogHas("reduced pressure")) << HXErrLog.GetText();
}

TEST_F(Evaporating, DispatchByTubeCode)
{
    const double G = 300.0;
    const TXP s = At(0.4);
    for (int code : {-11, -12, -13, -14}) {
        CoilDimension cd = InTubeSection(code);
        // The flux is given explicitly here, so exact equality needs the dispatcher to pass on an
        // equivalent one from the section.
        EXPECT_EQ(ConvCoeffEvapTP(s, G, cd), ConvCoeffEvapTP_KimMudawar(s, G, 5000.0, cd)) << code;
    }
    for (int code : {-3, -5, -6, -7}) {
        CoilDimension cd = InTubeSection(code);
        EXPECT_EQ(ConvCoeffEvapTP(s, G, cd), ConvCoeffEvapTP_Microfin(s, G, cd)) << code;
    }
    CoilDimension smooth = InTubeSection(-1);
    // This value is the base of the 2.1 multiple checked below, so the smooth entry is evaluated
    // once, directly, before the dispatcher is compared with it.
    const double map = ConvCoeffEvapTP_Smooth(s, G, smooth.innerDiameter, smooth);
    EXPECT_EQ(ConvCoeffEvapTP(s, G, smooth), map);
    // Besides the enhanced tubes, the list holds codes such as 202 and 300 that have no branch of
    // their own in this test. They too take the smooth-tube value times 2.1.
    for (int code : {0, -4, -2, -8, -10, 1, 202, 300}) {
        CoilDimension cd = InTubeSection(code);
        EXPECT_NEAR(ConvCoeffEvapTP(s, G, cd), 2.1 * map, 1e-9 * map) << code;
    }
    CoilDimension plate = InTubeSection(200);
    // The record carries a negative flux while the expected call gets +5000, so the plate branch
    // must pass on the magnitude.
    plate.heatFlux = -5000.0;
    EXPECT_EQ(ConvCoeffEvapTP(s, G, plate), EvapRTPHTC_PHE_Longo2015(s, 0.003, G, 5000.0, 1.0));
    CoilDimension tit = InTubeSection(201);
    EXPECT_EQ(ConvCoeffEvapTP(s, G, tit), FL_HT_TB_TP(s, G, tit));
    // The same record changes from the inner-tube form to the annulus form through this flag
    // alone. The can below takes the annulus form with its flag left as the section sets it.
    tit.refrigerantInInner = 0;
    EXPECT_EQ(ConvCoeffEvapTP(s, G, tit), FL_HT_ANN_TP(s, G, tit));
    CoilDimension can = InTubeSection(206);
    EXPECT_EQ(ConvCoeffEvapTP(s, G, can), FL_HT_ANN_TP(s, G, can));
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
}

TEST_F(Evaporating, DryoutQualityOnlyForMicrochannels)
{
    // Every other geometry gets the constant 0.9 exactly, whatever the flux and the mass flux.
    for (int code : {-15, -10, -1, 0, 200, 201})
        EXPECT_EQ(DryoutQuality(At(0.5), 300.0, 5000.0, InTubeSection(code)), 0.9) << code;
    for (int code : {-11, -12, -13, -14})
        for (double G : {20.0, 100.0, 400.0, 2000.0})
            for (double qq : {-20000.0, 0.0, 1e-10, 500.0, 20000.0, 2e5}) {
                const double xd = DryoutQuality(At(0.5), G, qq, InTubeSection(code));
                // A NaN fails both comparisons, so this range check also rejects results that are
                // not numbers.
                EXPECT_TRUE(xd >= 0.5 && xd <= 0.99) << code << " " << G << " " << qq << " " << xd;
            }
    // The wall flux's magnitude drives it: a reversed flux dries out alike.
    const CoilDimension mc = InTubeSection(-11);
    EXPECT_EQ(DryoutQuality(At(0.5), 300.0, -20000.0, mc), DryoutQuality(At(0.5), 300.0, 20000.0, mc));
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
}

TEST_F(Evaporating, TokenAndReversedFluxesStayFinite)
{
    const double G = 80.0;  // below 100: the low-flux terms of the microfin form
    CoilDimension mf = InTubeSection(-5);
    mf.heatFlux = 100.0;
    // The reference is taken at 100 W/m2. The loop below expects exactly this value for 0, 1e-10
    // and -100, so the magnitude of the flux is used and smaller ones count as 100.
    const double ref = ConvCoeffEvapTP_Microfin(At(0.4), G, mf);
    EXPECT_TRUE(std::isfinite(ref) && ref > 0.0);
    for (double qq : {0.0, 1e-10, -100.0}) {
        mf.heatFlux = qq;
        EXPECT_EQ(ConvCoeffEvapTP_Microfin(At(0.4), G, mf), ref) << qq;
    }
    mf.heatFlux = -8000.0;
    const double reversed = ConvCoeffEvapTP_Microfin(At(0.4), G, mf);
    mf.heatFlux = 8000.0;
    EXPECT_EQ(reversed, ConvCoeffEvapTP_Microfin(At(0.4), G, mf));
    // Kim-Mudawar keeps its 10000 below 0.1 W/m2; Longo never below 100.
    for (double qq : {-5.0, 0.0, 0.09}) EXPECT_EQ(ConvCoeffEvapTP_KimMudawar(At(0.4), G, qq, mf), 10000.0) << qq;
    // By the formula worked in LongoPlateByHand, the convective term at G 0.5 with an enlargement
    // of 1 is only about 56 W/(m2 K), so the floor of 100 decides.
    EXPECT_GE(EvapRTPHTC_PHE_Longo2015(At(0.4), 0.003, 0.5, 0.0, 1.0), 100.0);
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
}

TEST_F(Evaporating, LongoPlateByHand)
{
    // The fixture's properties; its reference state at p* = 0.1 has the
    // tension 0.0061 and a saturation slope of 20 kPa/K.
    const double kl = 0.074677, rl = 1146.7, rv = 50.085, mul = 161.45e-6, cpl = 1497.9, x = 0.4, Dh = 0.003;
    const double pr = kP / 4059.3, Phi = 1.3;
    // The reference nucleate coefficient: (20 / 0.0061)^0.6 is about 128.7, which gives roughly
    // 461 W/(m2 K).
    const double h0 = 3.58 * std::pow(20.0 / 0.0061, 0.6);
    // The pressure correction is close to 1 at the reference state: for pr = 0.1 the terms are
    // 0.442 + 0.400 + 0.156 = 0.997. At this test's pressure it is about 2.
    const double Fp = 0.7 * std::pow(pr, 0.2) + 4.0 * pr + 1.4 * pr / (1.0 - pr);
    // The grid reaches both branches of the maximum. At G 5 the convective term is about 458,
    // above the nucleate 237 at 2000 W/m2 but below 695 at 20000. At G 60 convection, about 3350,
    // wins for both fluxes.
    for (double G : {5.0, 60.0}) {
        const double ReEq = G * ((1.0 - x) + x * std::sqrt(rl / rv)) * Dh / mul;
        const double hcb = 0.122 * Phi * (kl / Dh) * std::pow(ReEq, 0.8) * std::cbrt(cpl * mul / kl);
        for (double qq : {2000.0, 20000.0}) {
            const double hnb = 0.58 * Phi * h0 * Fp * std::pow(qq / 20000.0, 0.467);
            const double expected = std::max(std::max(hcb, hnb), 100.0);
            EXPECT_NEAR(EvapRTPHTC_PHE_Longo2015(At(x), Dh, G, qq, Phi), expected, 1e-9 * expected) << G << " " << qq;
        }
    }
}

TEST_F(Evaporating, OfferedForms)
{
    // With h/q = 0.2 and 5 K of glide the product is 1, and the exponent is 10000 / 72000 = 0.139,
    // so the factor is 1 / 1.130 = 0.885.
    EXPECT_DOUBLE_EQ(MixtureNucleateFactor(2000.0, 10000.0, 5.0, 1.0, 1200.0, 2e5, 0.0003),
                     1.0 / (1.0 + 0.2 * 5.0 * (1.0 - std::exp(-10000.0 / (1200.0 * 2e5 * 0.0003)))));
    CoilDimension mc = InTubeSection(-11);
    EXPECT_EQ(ConvCoeffEvapTP_MicroChannel2(At(0.4), 300.0, 0.0, mc), 10000.0);
    EXPECT_GT(ConvCoeffEvapTP_MicroChannel2(At(0.4), 300.0, 5000.0, mc), 0.0);
    // Cooper's fit: without a coefficient set, a non-410 refrigerant keeps
    // Cooper's value (on |q|, at least 100).
    mc.heatFlux = -20000.0;
    // The expected number is the one from CooperAtOneTenthOfTheCriticalPressure, reached here
    // through the section's negative flux.
    EXPECT_NEAR(PoolBoiling_CooperFit(MakeTXP(40.0, 0.5, 405.93), 0.0, mc), 3145.493871, 1e-5);
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
}

// ---------------------------------------------------------------------------
// Mixture corrections on the synthetic blend (glide 5 K) against the pure
// fluid and a blend of 0.05 K glide.

class EvaporatingBlend : public miratest::SyntheticBlendSuite {};

TEST_F(EvaporatingBlend, NucleateMixtureFactorAboveOneTenthKelvinGlide)
{
    const miratest::SyntheticFluid& f = Fluid();
    const double P = Psat(10.0);
    const double Tb = f.BubbleTemperature(P);
    // The latent heat of a blend runs from bubble liquid to dew vapour at one pressure, so the two
    // enthalpies are taken at different temperatures.
    const double hlv = f.VapourEnthalpy(f.DewTemperature(P)) - f.LiquidEnthalpy(Tb);
    const double pr = P / RefrDefinition.GetCriticalPressure();
    const double cooper = CooperCoefficient(pr, RefrDefinition.GetMolarMass(), 20000.0);
    const double factor = 1.0 / (1.0 + cooper / 20000.0 * 5.0 * (1.0 - std::exp(-20000.0 / (1200.0 * hlv * 0.0003))));
    // The tolerance of 0.1 percent of Cooper's value leaves room for reading properties from
    // tables, where the expected side uses the fluid's own functions.
    EXPECT_NEAR(PoolBoiling_Cooper(MakeTXP(10.0, 0.5, P), 0.0, 20000.0), cooper * factor, 1e-3 * cooper);
    // Keeps the comparison above meaningful: the correction has to exceed 10 percent, a hundred
    // times the tolerance, so an uncorrected result could not pass.
    EXPECT_LT(factor, 0.9);
}

TEST(EvaporatingNarrowGlide, NoCorrectionAtOrBelowOneTenthKelvin)
{
    miratest::ScopedWorkDir dir;
    miratest::SyntheticFluid f;
    f.name = "R410A";
    f.glide = 0.05;
    miratest::WriteSyntheticTableSet(dir.Path(), f);
    // The rest of the test reads the critical pressure and molar mass of this refrigerant, so a
    // failed load has to stop it here.
    ASSERT_EQ(RefrDefinition.LetRefrigerant(410, dir.Path().string()), 0) << HXErrLog.GetText();
    const double P = f.DewPressure(10.0);
    const double pr = P / RefrDefinition.GetCriticalPressure();
    // The absolute tolerance of 3e-6 is about one part in a billion for a coefficient near 3000,
    // so even the slight correction that a glide of 0.05 K would give shows up.
    EXPECT_NEAR(PoolBoiling_Cooper(MakeTXP(10.0, 0.5, P), 0.0, 20000.0),
                CooperCoefficient(pr, RefrDefinition.GetMolarMass(), 20000.0), 1e-9 * 3000.0);
}

// ---------------------------------------------------------------------------
// Quality sweeps for every tube code

class EvaporatingSweep : public miratest::SaturatedR134a, public ::testing::WithParamInterface<int> {};

TEST_P(EvaporatingSweep, FiniteFromZeroToOne)
{
    // One record serves the whole sweep, so anything a call leaves in it is carried into the next
    // quality and mass flux.
    CoilDimension cd = InTubeSection(GetParam());
    for (double G : {50.0, 300.0})
        for (int i = 0; i <= 100; ++i) {
            const double h = ConvCoeffEvapTP(At(0.01 * i), G, cd);
            ASSERT_TRUE(std::isfinite(h) && h > 0.0) << "x " << 0.01 * i << " G " << G << " h " << h
                                                     << HXErrLog.GetText();
        }
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
}

// GoogleTest accepts only letters, digits and underscores in parameter names, so the negative
// codes need a name generator.
INSTANTIATE_TEST_SUITE_P(TubeCodes, EvaporatingSweep,
                         ::testing::Values(0, -1, -2, -3, -4, -5, -6, -7, -8, -9, -10, -11, -12, -13, -14, 1, 200, 201,
                                           206),
                         miratest::TubeCodeName);

}  // namespace

namespace {

// Hilpert's cylinder in cross flow on the installed dry-air table, against
// handbook air at 20 C (k 0.02514 W/(m K), mu 1.825e-5 Pa s, cp 1006 J/(kg K)).
class Hilpert : public airside::AirTables {};

TEST_F(Hilpert, CylinderInCrossFlowOfAir)
{
    const double k = 0.02514, mu = 1.825e-5, cp = 1006.0, D = 0.01;
    struct Case {
        // C and m are Hilpert's constants for the Reynolds band of the row; the five rows each use
        // a different pair.
        double G, C, m;
    };
    // Re = G D / mu: about 2.7, 27, 1100, 11000 and 55000.
    const Case cases[] = {{0.005, 0.989, 0.33}, {0.05, 0.911, 0.385}, {2.0, 0.683, 0.466}, {20.0, 0.193, 0.618},
                          {100.0, 0.027, 0.805}};
    for (const Case& c : cases) {
        const double Re = c.G * D / mu;
        const double expected = c.C * std::pow(Re, c.m) * std::cbrt(cp * mu / k) * k / D;
        // For G 2 the Reynolds number is about 1096, the Nusselt number 16 and the coefficient 40
        // W/(m2 K). The 2.5 percent allows for handbook properties differing from the table's.
        EXPECT_NEAR(Coef_Hilpert(c.G, 20.0, D), expected, 0.025 * expected) << Re;
    }
}

}  // namespace

namespace {

TEST_F(Evaporating, NoFlowIsRefusedWithARow)
{
    struct Case {
        const char* name;
        int code;
        double failure;
    };
    // Through the dispatcher: the map (-1, and 2.1 times it for 0), the
    // microfin and the Kim-Mudawar forms.
    const Case cases[] = {
        {"map", -1, -1.0}, {"enhanced", 0, -1.0}, {"microfin", -5, -1.0}, {"microchannel", -11, -1.0}};
    for (const Case& c : cases) {
        CoilDimension cd = InTubeSection(c.code);
        // The enhanced tube also expects exactly -1, so the failure value must be returned before
        // the factor 2.1 is applied.
        EXPECT_EQ(ConvCoeffEvapTP(At(0.5), 0.0, cd), c.failure) << c.name;
        EXPECT_TRUE(LogHas("G<=0.0") && LogHas("ConvCoeffEvapTP.hi")) << c.name << HXErrLog.GetText();
        // Cleared after each case, so that a row left by one form cannot satisfy the search for
        // the next.
        HXErrLog.ClearError("test", "");
    }
    // Called directly, these two functions fail with 0.0 instead of -1, so the error flag is what
    // tells a refusal from a result.
    EXPECT_EQ(DryoutQuality(At(0.5), 0.0, 5000.0, InTubeSection(-11)), 0.0);
    EXPECT_NE(HXErrLog.ErrFlag, 0);
    HXErrLog.ClearError("test", "");
    EXPECT_EQ(ConvCoeffEvapTP_MicroChannel2(At(0.5), 0.0, 5000.0, InTubeSection(-11)), 0.0);
    EXPECT_NE(HXErrLog.ErrFlag, 0);
}

}  // namespace
