// Condensing heat transfer. The flow-pattern map against an independent
// evaluation of the El Hajal-Thome-Cavallini model
// (tests/fixtures/correlations/flow_pattern_cases.py) at R134a saturated at
// 40 C; the other in-tube forms against their equations written out again
// (tests/support/CondensingByHand.h) on the same exact properties; the
// dispatchers, the blends and the flux guards.

#include "correlations/Condensing.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/ErrLog.h"
#include "base/ProgramState.h"
#include "correlations/SinglePhase.h"
#include "correlations/TubeInTube.h"
#include "tests/correlations/AirSideSupport.h"
#include "tests/correlations/PhaseChangeSupport.h"
#include "tests/correlations/SyntheticFluidSuite.h"
#include "tests/support/CondensingByHand.h"

namespace {

using miratest::InTubeSection;
using miratest::LogHas;
using miratest::MapCase;

// D 0.008, q 5000; the script's "cond" lines: one case per pattern.
const MapCase kCondensingMap[] = {
    {0.2, 60, 244.1393729, 71.90802716, 1539.234826, 0.4528688998, 0.7283297057, 0, 3.89329233, 2241.940769},
    {0.5, 150, 176.184134, 43.82679057, 1032.090387, 0.4528688998, 0.9173118513, 1, 2.119397109, 2279.286917},
    {0.3, 400, 232.875037, 54.3990448, 1441.930387, 0.4528688998, 0.8616524149, 2, 0, 2976.490136},
    {0.8, 400, 154.4965961, 39.12622686, 864.5232664, 0.4528688998, 0.9761044744, 3, 0, 5338.281593},
    {0.9, 1200, 193.0151575, 38.95962381, 879.3201503, 0.4528688998, 0.9890352997, 4, 0, 14349.12391},
};

class Condensing : public miratest::SaturatedR134a {
protected:
    void SetUp() override
    {
        miratest::SaturatedR134a::SetUp();
        ResetCondFlowPatternMinimum();
    }
    static constexpr double D = 0.008, q = 5000.0;
};

TEST_F(Condensing, FlowPatternMapMatchesThePublishedModel)
{
    miratest::ExpectMapCases(
        kCondensingMap, [](double x, double G, FlowPatternResult& fp) { return Cond_FlowPattern(At(x), G, D, q, fp); },
        {1e-8, 1e-9, 1e-8});
}

TEST_F(Condensing, FluxBelowOneHundredCountsAsOneHundredAndQualityIsClipped)
{
    FlowPatternResult a, b, c;
    const double h100 = Cond_FlowPattern(At(0.2), 60.0, D, 100.0, a);
    EXPECT_EQ(Cond_FlowPattern(At(0.2), 60.0, D, 1e-10, b), h100);
    EXPECT_EQ(Cond_FlowPattern(At(0.2), 60.0, D, -3000.0, c), h100);
    FlowPatternResult lo, clipped;
    EXPECT_EQ(Cond_FlowPattern(At(0.001), 300.0, D, q, lo), Cond_FlowPattern(At(0.01), 300.0, D, q, clipped));
    // The pattern-only switch is not this map's: the coefficient is computed.
    FlowPatternResult only;
    only.patternOnly = 1;
    EXPECT_GT(Cond_FlowPattern(At(0.5), 300.0, D, q, only), 0.0);
    EXPECT_GT(only.h_tp, 0.0);
}

TEST_F(Condensing, SweepEstablishesAMinimumThatHoldsAboveItsQuality)
{
    EXPECT_EQ(CondFlowPatternMinimumG(), 1e6);
    FlowPatternResult sweep;
    sweep.sweep = 1;
    EXPECT_EQ(Cond_FlowPattern(At(0.5), 500.0, D, q, sweep), 0.0);
    EXPECT_EQ(sweep.G_wavy, 0.0);  // nothing written into the record
    const double Gmin = CondFlowPatternMinimumG(), xmin = CondFlowPatternMinimumX();
    ASSERT_LT(Gmin, 1e6);
    ASSERT_GT(xmin, 0.0);
    ASSERT_LT(xmin, 0.8);
    // Above x_min the boundary is the minimum: a flux exactly on it is not
    // stratified-wavy (equality is annular or intermittent), just below it is.
    FlowPatternResult on, below;
    Cond_FlowPattern(At(0.8), Gmin, D, q, on);
    EXPECT_EQ(on.G_wavy, Gmin);
    EXPECT_EQ(on.pattern, 3);
    Cond_FlowPattern(At(0.8), Gmin * (1.0 - 1e-9), D, q, below);
    EXPECT_EQ(below.pattern, 1);
    // A second sweep can only lower it.
    sweep.sweep = 1;
    Cond_FlowPattern(At(0.5), 500.0, D, q, sweep);
    EXPECT_EQ(CondFlowPatternMinimumG(), Gmin);
    // The program-state reset puts the map back on its own boundary.
    ResetProgramState();
    EXPECT_EQ(CondFlowPatternMinimumG(), 1e6);
    EXPECT_EQ(CondFlowPatternMinimumX(), 0.0);
}

TEST_F(Condensing, EqualityWithTheStratifiedBoundaryIsAnnular)
{
    // The boundaries move with G only through the void fraction: iterate
    // to the flux that equals its own stratified boundary.
    double G = 40.0;
    FlowPatternResult fp;
    for (int i = 0; i < 60; ++i) {
        Cond_FlowPattern(At(0.8), G, D, q, fp);
        G = fp.G_strat;
    }
    FlowPatternResult lower, upper;
    Cond_FlowPattern(At(0.8), G * (1.0 - 1e-7), D, q, lower);
    Cond_FlowPattern(At(0.8), G * (1.0 + 1e-7), D, q, upper);
    EXPECT_EQ(lower.pattern, 0);
    EXPECT_EQ(upper.pattern, 1);
}

TEST_F(Condensing, DispatchByTubeCode)
{
    const double G = 300.0;
    const TXP s = At(0.4);
    for (int code : {-2, -8, -9, -10, 1, 7, 199, 202, 205, 300, -20}) {
        CoilDimension cd = InTubeSection(code);
        FlowPatternResult fp;
        EXPECT_NEAR(ConvCoeffCondTP(s, G, cd), 1.75 * Cond_FlowPattern(s, G, cd.innerDiameter, cd.heatFlux, fp), 1e-9)
            << code;
    }
    CoilDimension cd = InTubeSection(0);
    EXPECT_EQ(ConvCoeffCondTP(s, G, cd), ConvCoeffCondTP_MicrofinCavallini(s, G, cd));
    for (int code : {-1, -11}) {
        cd = InTubeSection(code);
        EXPECT_EQ(ConvCoeffCondTP(s, G, cd), ConvCoeffCondTP_Cavallini(s, G, cd)) << code;
    }
    for (int code : {-3, -5, -6, -7}) {
        cd = InTubeSection(code);
        EXPECT_EQ(ConvCoeffCondTP(s, G, cd), ConvCoeffCondTP_Microfin(s, G, cd)) << code;
    }
    cd = InTubeSection(200);
    cd.heatFlux = -5000.0;
    EXPECT_EQ(ConvCoeffCondTP(s, G, cd), CondRTPHTC_PHE_Longo2015(s, 0.003, G, 5000.0, 0.3, 1.0));
    cd = InTubeSection(201);
    EXPECT_EQ(ConvCoeffCondTP(s, G, cd), FL_HT_TB_TP(s, G, cd));
    cd.refrigerantInInner = 0;
    EXPECT_EQ(ConvCoeffCondTP(s, G, cd), FL_HT_ANN_TP(s, G, cd));
    cd = InTubeSection(206);
    EXPECT_EQ(ConvCoeffCondTP(s, G, cd), FL_HT_ANN_TP(s, G, cd));
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
}

TEST_F(Condensing, RoundFormsReachIntermittentAndAnnularFlowWithoutASweep)
{
    CoilDimension cd = InTubeSection(TubeType::RoundForm2);
    cd.innerDiameter = D;
    ConvCoeffCondTP(At(0.3), 400.0, cd);
    EXPECT_EQ(cd.flowPattern.pattern, 2);
    ConvCoeffCondTP(At(0.8), 400.0, cd);
    EXPECT_EQ(cd.flowPattern.pattern, 3);
    EXPECT_NEAR(cd.flowPattern.G_wavy, 154.4965961, 1e-6);
}

TEST_F(Condensing, InsideEntryJoinsSingleAndTwoPhase)
{
    for (int code : {-1, 0, -5, -11, 200}) {
        SCOPED_TRACE(code);
        CoilDimension cd = InTubeSection(code);
        const double G = 300.0;
        const double sp0 = ConvCoeffSP(At(0.0), G, cd), sp1 = ConvCoeffSP(At(1.0), G, cd);
        const double tp05 = ConvCoeffCondTP(At(0.05), G, cd), tp95 = ConvCoeffCondTP(At(0.95), G, cd);
        EXPECT_EQ(ConvCoeffInside(At(0.0), G, 0.0, cd), sp0);
        EXPECT_EQ(ConvCoeffInside(At(1.0), G, 0.0, cd), sp1);
        EXPECT_EQ(ConvCoeffInside(At(0.05), G, 0.0, cd), tp05);
        EXPECT_EQ(ConvCoeffInside(At(0.95), G, 0.0, cd), tp95);
        // Between: the line, unless the single-phase value is the larger.
        const double lo = ConvCoeffInside(At(0.02), G, 0.0, cd);
        EXPECT_NEAR(lo, sp0 > tp05 ? sp0 : sp0 + (tp05 - sp0) * 0.4, 1e-9 * lo);
        const double hi = ConvCoeffInside(At(0.99), G, 0.0, cd);
        EXPECT_NEAR(hi, sp1 > tp95 ? sp1 : sp1 - (sp1 - tp95) * 0.2, 1e-9 * hi);
    }
    // The plate's liquid fit lies above its two-phase value at 0.05 here:
    // kept unblended.
    CoilDimension plate = InTubeSection(200);
    ASSERT_GT(ConvCoeffSP(At(0.0), 300.0, plate), ConvCoeffCondTP(At(0.05), 300.0, plate));
    EXPECT_EQ(ConvCoeffInside(At(0.01), 300.0, 0.0, plate), ConvCoeffSP(At(0.0), 300.0, plate));
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
}

TEST_F(Condensing, LongoPlateByHandAndWithoutFlux)
{
    const double kl = 0.074677, rl = 1146.7, rv = 50.085, mul = 161.45e-6, cpl = 1497.9;
    const double hlv = 419430.0 - 256410.0, Dh = 0.003, Lp = 0.3, x = 0.5;
    auto reEq = [&](double G) { return G * (x * std::sqrt(rl / rv) + (1.0 - x)) * Dh / mul; };
    // Forced convection.
    const double Gf = 60.0;
    ASSERT_GE(reEq(Gf), 1600.0);
    const double forced = 1.875 * 1.2 * (kl / Dh) * std::pow(reEq(Gf), 0.445) * std::cbrt(cpl * mul / kl);
    EXPECT_NEAR(CondRTPHTC_PHE_Longo2015(At(x), Dh, Gf, 5000.0, Lp, 1.2), forced, 1e-9 * forced);
    // Gravity controlled, the wall difference q/1800.
    const double Gg = 10.0;
    ASSERT_LT(reEq(Gg), 1600.0);
    auto gravity = [&](double qq) {
        return 0.943 * std::pow(kl * kl * kl * rl * rl * 9.81 * hlv / ((qq / 1800.0) * mul * Lp), 0.25);
    };
    EXPECT_NEAR(CondRTPHTC_PHE_Longo2015(At(x), Dh, Gg, 5000.0, Lp, 1.0), std::max(gravity(5000.0), 1000.0), 1e-6);
    // A token or absent flux is taken as 100 W/m2: finite, not infinite.
    for (double qq : {0.0, 1e-10, -2000.0}) {
        const double h = CondRTPHTC_PHE_Longo2015(At(x), Dh, Gg, qq, Lp, 1.0);
        EXPECT_TRUE(std::isfinite(h)) << qq;
        EXPECT_NEAR(h, std::max(gravity(std::max(std::fabs(qq), 100.0)), 1000.0), 1e-6) << qq;
    }
    EXPECT_GE(CondRTPHTC_PHE_Longo2015(At(0.5), Dh, 0.5, 1e5, Lp, 1.0), 1000.0);
}

// The fixture's saturated R134a at 40 C as the plain record of the
// hand forms.
condhand::SatProps R134aAt40C()
{
    condhand::SatProps s;
    s.rhol = 1146.7, s.rhov = 50.085, s.mul = 161.45e-6, s.muv = 12.373e-6, s.kl = 0.074677, s.kv = 0.015385;
    s.cpl = 1497.9, s.cpv = 1145.0, s.hlv = 419430.0 - 256410.0, s.sigma = 0.0061;
    return s;
}

condhand::Microfins FinsOf(const CoilDimension& cd)
{
    return {cd.microfinCount, cd.microfinApexAngle, cd.microfinHelixAngle, cd.microfinHeight};
}

// Each form against its own second transcription at states on both sides
// of its regime boundaries. The annular values are closed forms (1e-9);
// where the film term makes the coefficient depend on itself the engine
// stops at a relative change of 1e-3 between rounds, whose distance to the
// fixed point is at most a third of that (the film term varies as
// alpha^0.25).
TEST_F(Condensing, TwoPhaseFormsMatchTheirPublishedEquations)
{
    const condhand::SatProps sat = R134aAt40C();
    struct Case {
        int code;
        double x, G, q;
    };
    const Case cases[] = {
        {TubeType::Smooth, 0.8, 400.0, 5000.0},      {TubeType::Smooth, 0.5, 200.0, 5000.0},
        {TubeType::Smooth, 0.3, 100.0, 5000.0},      {TubeType::Smooth, 0.3, 100.0, 20000.0},
        {TubeType::Microchannel, 0.5, 300.0, 5000.0}, {TubeType::Microchannel, 0.2, 50.0, 8000.0},
        {TubeType::RoundEnhanced, 0.8, 400.0, 5000.0}, {TubeType::RoundEnhanced, 0.3, 100.0, 5000.0},
        {TubeType::Microfin5, 0.5, 300.0, 5000.0},    {TubeType::Microfin3, 0.2, 150.0, 5000.0},
    };
    int annular = 0, film = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "code " << c.code << " x " << c.x << " G " << c.G);
        CoilDimension cd = InTubeSection(c.code);
        cd.heatFlux = c.q;
        double expected = 0.0, tol = 1e-9;
        if (c.code == TubeType::RoundEnhanced) {
            expected = condhand::CavalliniMicrofin(c.x, c.G, cd.innerDiameter, c.q, FinsOf(cd), sat);
            tol = 1e-3;
        } else if (c.code == TubeType::Smooth || c.code == TubeType::Microchannel) {
            const double D = cd.channelHydraulicDiameter;
            expected = condhand::CavalliniSmooth(c.x, c.G, D, c.q, sat);
            const bool isAnnular = condhand::CavalliniSmoothIsAnnular(c.x, c.G, D, sat);
            (isAnnular ? annular : film)++;
            if (!isAnnular) tol = 1e-3;
        } else {
            expected = condhand::MicrofinEquivalentRe(c.x, c.G, cd.innerDiameter, c.code, FinsOf(cd), sat);
        }
        EXPECT_NEAR(ConvCoeffCondTP(At(c.x), c.G, cd), expected, tol * expected);
    }
    // Both regimes of the smooth-tube form were met.
    EXPECT_GE(annular, 2);
    EXPECT_GE(film, 2);
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
}

// The offered Dobson-Chato form in its annular branch (G >= 495), its
// wavy branch and the annular branch reached through a high Froude number.
TEST_F(Condensing, DobsonChatoMatchesItsPublishedEquations)
{
    const condhand::SatProps sat = R134aAt40C();
    const CoilDimension cd = InTubeSection(TubeType::Smooth);
    for (double x : {0.005, 0.2, 0.5, 0.9})
        for (double G : {75.0, 300.0, 494.0, 495.0, 800.0}) {
            const double expected = condhand::DobsonChato(x, G, cd.innerDiameter, sat);
            EXPECT_NEAR(ConvCoeffCondTP_DobsonChato(At(x), G, 0.0, cd), expected, 1e-9 * expected) << x << " " << G;
        }
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
}

// The offered Kim-Mudawar form in each of its four constant sets (liquid
// and vapour Reynolds numbers each side of 2000), with the laminar,
// Blasius and high-Reynolds friction factors, and both Weber branches.
TEST_F(Condensing, KimMudawarMatchesItsPublishedEquations)
{
    const condhand::SatProps sat = R134aAt40C();
    const CoilDimension cd = InTubeSection(TubeType::Microchannel);
    struct Case {
        double x, G;
    };
    for (const Case& c : {Case{0.5, 1000.0}, Case{0.03, 1000.0}, Case{0.9, 300.0}, Case{0.02, 100.0}, Case{0.3, 200.0},
                          Case{0.7, 600.0}}) {
        const double expected =
            condhand::KimMudawar(c.x, c.G, cd.channelHydraulicDiameter, cd.portAspectRatio, sat);
        EXPECT_NEAR(ConvCoeffCondTP_KimMudawar(At(c.x), c.G, cd), expected, 1e-9 * expected) << c.x << " " << c.G;
    }
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
}

// The offered plate fit below, inside and above its joining range of the
// equivalent Reynolds number.
TEST_F(Condensing, PlateFitMatchesItsEquations)
{
    const condhand::SatProps sat = R134aAt40C();
    const CoilDimension cd = InTubeSection(TubeType::Plate);
    const double Dh = cd.channelHydraulicDiameter;
    auto reEq = [&](double x, double G) {
        return G * (x * std::sqrt(sat.rhol / sat.rhov) + (1.0 - x)) * Dh / sat.mul;
    };
    int joined = 0;
    for (double x : {0.1, 0.5, 0.9})
        for (double G : {5.0, 10.0, 12.0, 30.0, 100.0}) {
            const double Re = reEq(x, G);
            joined += Re > 944.1 && Re <= 1049.0;
            const double expected = condhand::PlateFit(x, G, Dh, sat);
            EXPECT_NEAR(ConvCoeffCondTP_PlateFit(At(x), G, cd), expected, 1e-9 * expected) << x << " " << G;
        }
    EXPECT_GE(joined, 1);
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
}

TEST_F(Condensing, CavalliniTemperatureDifferenceRegimeOnATokenFlux)
{
    CoilDimension cd = InTubeSection(TubeType::Smooth);
    const double G = 100.0;  // low flux: the temperature-difference-dependent regime
    cd.heatFlux = 100.0;
    const double ref = ConvCoeffCondTP_Cavallini(At(0.3), G, cd);
    EXPECT_TRUE(std::isfinite(ref) && ref > 0.0);
    cd.heatFlux = 5000.0;
    EXPECT_NE(ConvCoeffCondTP_Cavallini(At(0.3), G, cd), ref);  // the regime depends on q
    for (double qq : {0.0, 1e-10, -100.0}) {
        cd.heatFlux = qq;
        EXPECT_EQ(ConvCoeffCondTP_Cavallini(At(0.3), G, cd), ref) << qq;
    }
    // The microfin form keeps its 10000 below 0.1 W/m2.
    CoilDimension mf = InTubeSection(0);
    for (double qq : {0.0, -5.0, 0.09}) {
        mf.heatFlux = qq;
        EXPECT_EQ(ConvCoeffCondTP_MicrofinCavallini(At(0.3), G, mf), 10000.0) << qq;
    }
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
}

TEST_F(Condensing, SaturationLineStatesGiveFiniteCoefficients)
{
    const double G = 300.0;
    CoilDimension cd = InTubeSection(-1);
    for (double x : {0.0, 1.0}) {
        SCOPED_TRACE(x);
        cd.tubeType = -1;
        EXPECT_TRUE(std::isfinite(ConvCoeffCondTP_Cavallini(At(x), G, cd)));
        cd.tubeType = 0;
        EXPECT_TRUE(std::isfinite(ConvCoeffCondTP_MicrofinCavallini(At(x), G, cd)));
        cd.tubeType = -5;
        EXPECT_TRUE(std::isfinite(ConvCoeffCondTP_Microfin(At(x), G, cd)));
        EXPECT_TRUE(std::isfinite(ConvCoeffCondTP_KimMudawar(At(x), G, cd)));
        EXPECT_TRUE(std::isfinite(ConvCoeffCondTP_PlateFit(At(x), G, cd)));
        EXPECT_TRUE(std::isfinite(CondRTPHTC_PHE_Longo2015(At(x), 0.003, G, 5000.0, 0.3, 1.0)));
    }
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
}

TEST_F(Condensing, FailedReadsChainTheDispatcherRows)
{
    SelectCoilFluidObject(0, 0, nullptr);  // no table set behind the front end
    CoilDimension cd = InTubeSection(-2);
    EXPECT_EQ(ConvCoeffInside(At(0.5), 300.0, 0.0, cd), -1.0);
    EXPECT_TRUE(LogHas("Cond_FlowPattern.Tsat_l+ConvCoeffCondTP_Smooth.h+ConvCoeffCondTP.hi+ConvCoeffInside."))
        << HXErrLog.GetText();
}

// ---------------------------------------------------------------------------
// Herringbone microfin: the film iteration with the outside air

class HerringboneCondensing : public Condensing {
protected:
    void SetUp() override
    {
        Condensing::SetUp();
        ASSERT_TRUE(airside::LoadAirTables()) << HXErrLog.GetText();
    }
};

TEST_F(HerringboneCondensing, TheFilmSeesTheMagnitudeOfTheOutsideDifference)
{
    CoilDimension cd = InTubeSection(TubeType::Herringbone);
    cd.work[0] = 30.0;  // air 10 K below the refrigerant
    const double cold = ConvCoeffCondTP_Herringbone(At(0.5), 300.0, cd);
    cd.work[0] = 50.0;  // 10 K above
    const double warm = ConvCoeffCondTP_Herringbone(At(0.5), 300.0, cd);
    EXPECT_TRUE(std::isfinite(cold) && cold > 0.0);
    // Air cp differs by a few tenths of a per cent between 30 and 50 C.
    EXPECT_NEAR(cold, warm, 0.01 * warm);
    // Without outside heat capacity the difference sits at its 0.01 K floor:
    // a much larger boiling-like term than with the air.
    cd.work[0] = 30.0;
    cd.airMassFlux = 0.0;
    EXPECT_GT(ConvCoeffCondTP_Herringbone(At(0.5), 300.0, cd), 1.2 * cold);
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
}

// ---------------------------------------------------------------------------
// Quality sweeps for every tube code

class CondensingSweep : public HerringboneCondensing, public ::testing::WithParamInterface<int> {};

TEST_P(CondensingSweep, FiniteAndJoinedAtTheEdges)
{
    CoilDimension cd = InTubeSection(GetParam());
    const double G = 250.0;
    for (int i = 0; i <= 100; ++i) {
        const double h = ConvCoeffInside(At(0.01 * i), G, 0.0, cd);
        ASSERT_TRUE(std::isfinite(h) && h > 0.0) << "x " << 0.01 * i << " h " << h << HXErrLog.GetText();
    }
    // Continuous at the saturation lines, and at 0.05 / 0.95 where the
    // join is a line (not the larger single-phase value kept).
    auto at = [&](double x) { return ConvCoeffInside(At(x), G, 0.0, cd); };
    EXPECT_NEAR(at(1e-9), at(0.0), 1e-6 * at(0.0));
    EXPECT_NEAR(at(1.0 - 1e-9), at(1.0), 1e-6 * at(1.0));
    // A larger single-phase value is kept unblended up to the edge instead.
    const double sp0 = ConvCoeffSP(At(0.0), G, cd), sp1 = ConvCoeffSP(At(1.0), G, cd);
    const double below05 = at(std::nextafter(0.05, 0.0)), above95 = at(std::nextafter(0.95, 1.0));
    if (sp0 <= ConvCoeffCondTP(At(0.05), G, cd)) {
        EXPECT_NEAR(below05, at(0.05), 1e-6 * at(0.05));
    } else {
        EXPECT_EQ(below05, sp0);
    }
    if (sp1 <= ConvCoeffCondTP(At(0.95), G, cd)) {
        EXPECT_NEAR(above95, at(0.95), 1e-6 * at(0.95));
    } else {
        EXPECT_EQ(above95, sp1);
    }
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
}

INSTANTIATE_TEST_SUITE_P(TubeCodes, CondensingSweep,
                         ::testing::Values(0, -1, -2, -3, -4, -5, -6, -7, -8, -9, -10, -11, 1, 200, 201, 206),
                         miratest::TubeCodeName);

}  // namespace

namespace {

// Without flow the two-phase forms would divide by zero: a row and the
// failure value instead of NaN.
TEST_F(Condensing, NoFlowIsRefusedWithARow)
{
    CoilDimension cd = InTubeSection(-1);
    struct Case {
        const char* name;
        double (*fn)(TXP, double, CoilDimension&);
        double failure;
    };
    const Case cases[] = {
        {"map", [](TXP s, double G, CoilDimension& c) { return Cond_FlowPattern(s, G, 0.008, 5000.0, c.flowPattern); },
         -1.0},
        {"Microfin", [](TXP s, double G, CoilDimension& c) { return ConvCoeffCondTP_Microfin(s, G, c); }, -1.0},
        {"Cavallini", [](TXP s, double G, CoilDimension& c) { return ConvCoeffCondTP_Cavallini(s, G, c); }, 0.0},
        {"MicrofinCavallini",
         [](TXP s, double G, CoilDimension& c) { return ConvCoeffCondTP_MicrofinCavallini(s, G, c); }, -1.0},
        {"KimMudawar", [](TXP s, double G, CoilDimension& c) { return ConvCoeffCondTP_KimMudawar(s, G, c); }, 0.0},
        {"Inside", [](TXP s, double G, CoilDimension& c) { return ConvCoeffInside(s, G, 0.0, c); }, -1.0},
    };
    for (const Case& c : cases)
        for (double G : {0.0, -50.0}) {
            EXPECT_EQ(c.fn(At(0.5), G, cd), c.failure) << c.name << " " << G;
            EXPECT_TRUE(LogHas("G<=0.0")) << c.name << HXErrLog.GetText();
            EXPECT_NE(HXErrLog.ErrFlag, 0);
            HXErrLog.ClearError("test", "");
        }
}

}  // namespace

namespace {

// The vapour-side glide resistance on the synthetic blend (5 K glide) and
// its absence on the pure fluid, by hand with the fluid's closed forms.
double LongoForcedByHand(const miratest::SyntheticFluid& f, double P, double x, double G, double Dh, bool mixture)
{
    const double Td = f.DewTemperature(P), Tb = f.BubbleTemperature(P);
    const double kl = f.LiquidConductivity(Tb), mul = f.LiquidViscosity(Tb), cpl = f.cpLiquid, rl = f.liquidDensity;
    const double kv = f.VapourConductivity(Td), muv = f.VapourViscosity(Td), cpv = f.VapourCp(Td);
    const double rv = 1.0 / f.VapourVolume(Td, P), hlv = f.VapourEnthalpy(Td) - f.LiquidEnthalpy(Tb);
    const double ReEq = G * (x * std::sqrt(rl / rv) + (1.0 - x)) * Dh / mul;
    const double h = 1.875 * (kl / Dh) * std::pow(ReEq, 0.445) * std::cbrt(cpl * mul / kl);
    if (!mixture) return h;
    const double hv = 0.023 * std::pow(x * G * Dh / muv, 0.8) * std::pow(cpv * muv / kv, 0.333) * kv / Dh;
    return 1.0 / (1.0 / h + x * cpv * (Td - Tb) / hlv / hv);
}

class CondensingBlend : public miratest::SyntheticBlendSuite {};
class CondensingPure : public miratest::SyntheticFluidSuite {};

TEST_F(CondensingBlend, GlideAddsTheVapourResistance)
{
    const double P = Psat(10.0), G = 300.0, Dh = 0.003, x = 0.5;
    const double expected = LongoForcedByHand(Fluid(), P, x, G, Dh, true);
    EXPECT_NEAR(CondRTPHTC_PHE_Longo2015(MakeTXP(10.0, x, P), Dh, G, 5000.0, 0.3, 1.0), expected, 1e-6 * expected);
    EXPECT_LT(expected, LongoForcedByHand(Fluid(), P, x, G, Dh, false));
}

TEST_F(CondensingPure, NoGlideNoCorrection)
{
    const double P = Psat(10.0), G = 300.0, Dh = 0.003, x = 0.5;
    const double expected = LongoForcedByHand(Fluid(), P, x, G, Dh, false);
    EXPECT_NEAR(CondRTPHTC_PHE_Longo2015(MakeTXP(10.0, x, P), Dh, G, 5000.0, 0.3, 1.0), expected, 1e-6 * expected);
}

}  // namespace
