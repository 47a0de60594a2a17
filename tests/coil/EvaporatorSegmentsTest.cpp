// Evaporating tube segments against air, one segment at a time, on R410A
// boiling at 7 C under air at 26.7 C: the energy balance between the
// refrigerant and the air (the condensate leaving at the surface
// temperature), dehumidification only below the inlet dew point, the
// region sequence by inlet phase, frost that grows the tube and fins and
// shrinks the air passage, and a passage that frost has closed.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "base/ErrLog.h"
#include "coil/EvaporatorSegments.h"
#include "coil/FrostGeometry.h"
#include "correlations/Evaporating.h"
#include "correlations/FinEfficiency.h"
#include "tests/coil/SegmentSupport.h"
#include "tests/support/CoilSections.h"
#include "tests/support/TestSupport.h"

namespace {

using segtest::TotalHeat;
using segtest::TotalLength;

constexpr int LQ = 1, TP = 2, V = 4;

struct EvapCase {
    const char* name;
    double x;        // inlet quality; 2 superheated by dT, -1 subcooled by dT
    double dT;
    double Gr;
    double Ga;
    double RH;       // of the air at 26.7 C
    int wetModel;
    double frost;    // frost mass on the segment, kg
    int regions;
    int segments = 6;         // per 0.6 m tube
    double insideFactor = 1.0;  // F2 and F6
};

void PrintTo(const EvapCase& c, std::ostream* os) { *os << c.name; }

const EvapCase kCases[] = {
    {"dry_switch_off", 0.3, 0.0, 200.0, 3.0, 0.5, 0, 0.0, TP},
    {"dry_air_switch_on", 0.3, 0.0, 200.0, 3.0, 0.1, 1, 0.0, TP},
    {"wet", 0.3, 0.0, 200.0, 3.0, 0.5, 1, 0.0, TP},
    {"wet_two_phase_to_vapour", 0.985, 0.0, 40.0, 3.0, 0.5, 1, 0.0, TP | V},
    {"liquid_to_vapour", -1.0, 1.0, 9.0, 5.0, 0.5, 1, 0.0, LQ | TP | V, 1, 3.0},
    {"liquid_to_two_phase", -1.0, 1.0, 150.0, 3.0, 0.5, 1, 0.0, LQ | TP},
    {"vapour_never_split", 2.0, 5.0, 200.0, 3.0, 0.5, 1, 0.0, V},
    {"frosted", 0.3, 0.0, 200.0, 3.0, 0.5, 1, 2e-4, TP},
};

class EvaporatorSegment : public segtest::R410ATables, public ::testing::WithParamInterface<EvapCase> {};

TEST_P(EvaporatorSegment, BalancesAirAndRefrigerant)
{
    const EvapCase& k = GetParam();
    const double P = Psat(7.0);
    miratest::FinTubeInputs geometry;
    geometry.segments = k.segments;
    CoilDimension cd = miratest::FinTubeSection(geometry);
    cd.F2 = cd.F6 = k.insideFactor;
    cd.wetModel = static_cast<std::uint8_t>(k.wetModel);
    const CoilDimension bare = cd;
    const double hIn = H(P, k.x, k.dT);
    double ref[2] = {hIn, P};
    const double Ta = 26.7;
    const double W = WairHumidityRatio(Ta, k.RH);
    const double hai = WairHTW(Ta, W);
    const double airIn[2] = {Ta, k.RH};
    const double airInWH[2] = {W, hai};
    double airOut[2] = {0.0, 0.0}, cv[2] = {0.0, 0.0};
    double frost[8] = {};
    frost[FrostField::Mass] = k.frost;
    frost[FrostField::WetFinEfficiency] = 0.8;
    frost[FrostField::SurfaceT] = -5.0;
    std::uint8_t flag = 0;
    EvapTubeWholeSeg(k.Gr, ref, k.Ga, airIn, airInWH, airOut, cv, 1, cd, frost, flag);
    ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();

    const double mr = k.Gr * cd.channelAreaCopy;
    const double Q = mr * (ref[0] - hIn);
    ASSERT_TRUE(std::isfinite(Q));
    EXPECT_GT(Q, 0.0);
    EXPECT_LT(ref[1], P);

    // The air gives the refrigerant's heat and the enthalpy of the water it
    // leaves on the surface, which is colder than the air and not colder
    // than the refrigerant.
    const double ma = k.Ga * bare.minFlowAreaPerSegment;
    const double water = ma * (W - airOut[0]);
    EXPECT_GE(water, 0.0);
    const double Qair = ma * (hai - airOut[1]);
    const double Tr = PropertyTXPth(0, MakeTXP(0.0, 0.5, P), false);
    const double hwMin = (4.1877 * (Tr - 1.0) + 0.0594) * 1000.0, hwMax = (4.1877 * Ta + 0.0594) * 1000.0;
    EXPECT_GE(Qair + 1e-9 * Q, Q + water * hwMin);
    EXPECT_LE(Qair - 1e-9 * Q, Q + water * hwMax);
    if (water > 0.0 && k.regions == TP) {
        // One sub-region: its surface temperature is the segment's.
        const double hw = (4.1877 * frost[FrostField::SurfaceT] + 0.0594) * 1000.0;
        EXPECT_NEAR(Qair, Q + water * hw, 1e-6 * Q);
    }

    // Water leaves the air only from a surface below the inlet dew point,
    // and never with the wet switch off.
    const double Tdew = WPtoTP(W, 1.0).T;
    if (k.wetModel == 0) {
        EXPECT_EQ(airOut[0], W);
    }
    if (k.regions == TP) {
        EXPECT_EQ(airOut[0] < W, k.wetModel == 1 && frost[FrostField::SurfaceT] < Tdew);
    }
    EXPECT_NEAR(cd.Acc(Region::WetLength) + cd.Acc(Region::DryLength), cd.segmentLength, 1e-12);
    if (k.wetModel == 0) {
        EXPECT_EQ(cd.Acc(Region::WetLength), 0.0);
    }

    EXPECT_NEAR(TotalLength(cd), cd.segmentLength, 1e-12);
    EXPECT_NEAR(TotalHeat(cd), -Q, 1e-9 * Q);
    EXPECT_NEAR(cv[1], cd.segmentLength * cd.channelFlowArea, 1e-12 * cv[1]);
    EXPECT_GT(cv[0], 0.0);
    const int regions = (cd.Acc(Region::LiquidLength) > 0.0 ? LQ : 0) |
                        (cd.Acc(Region::TwoPhaseLength) > 0.0 ? TP : 0) |
                        (cd.Acc(Region::VapourLength) > 0.0 ? V : 0);
    EXPECT_EQ(regions, k.regions) << "xout " << HPtoTXP(MakeHP(ref[0], ref[1])).X << " Q " << Q  << " Qair " << Qair << " L " << cd.Acc(Region::LiquidLength) << " " << cd.Acc(Region::TwoPhaseLength) << " " << cd.Acc(Region::VapourLength) << " H " << cd.Acc(Region::LiquidHeat) << " " << cd.Acc(Region::TwoPhaseHeat) << " " << cd.Acc(Region::VapourHeat) << " P " << ref[1] << " " << P;

    // Where the segment is cut, the refrigerant is on the saturation line.
    const double latent = Hg(P) - Hf(P);
    const double dPsat = std::fabs(Hg(ref[1]) - Hg(P)) + std::fabs(Hf(ref[1]) - Hf(P));
    if ((regions & LQ) && (regions & TP)) {
        EXPECT_NEAR(hIn - cd.Acc(Region::LiquidHeat) / mr, Hf(P) + 1e-4 * latent, 2e-6 * latent + dPsat);
    }
    if ((regions & TP) && (regions & V)) {
        const double h = hIn - (cd.Acc(Region::LiquidHeat) + cd.Acc(Region::TwoPhaseHeat)) / mr;
        EXPECT_NEAR(h, Hg(P) + 1e-4 * latent, 2e-6 * latent + dPsat);
    }

    // Frost grows the tube and the fins and narrows the air passage; the
    // section's record keeps its bare geometry.
    EXPECT_EQ(cd.minFlowAreaPerSegment, bare.minFlowAreaPerSegment);
    EXPECT_GE(frost[FrostField::OutsideDiameter], bare.outsideDiameter);
    EXPECT_GE(frost[FrostField::FinThickness], bare.finThickness);
    if (k.frost > 0.0) {
        EXPECT_EQ(flag, 1);
        EXPECT_GT(frost[FrostField::OutsideDiameter], bare.outsideDiameter);
    } else {
        EXPECT_EQ(frost[FrostField::OutsideDiameter], bare.outsideDiameter);
        EXPECT_EQ(frost[FrostField::PrimarySurface], bare.primarySurfacePerSegment);
    }
}

INSTANTIATE_TEST_SUITE_P(Evaporating, EvaporatorSegment, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class EvaporatorEdges : public segtest::R410ATables {};

// Frost that closes the air passage leaves the segment without air flow:
// no heat, the air unchanged, a warning, and no error.
TEST_F(EvaporatorEdges, BlockedPassageIsAdiabaticWithAWarning)
{
    const double P = Psat(7.0);
    CoilDimension cd = miratest::LouveredSection38();
    cd.wetModel = 1;
    const double hIn = H(P, 0.3);
    double ref[2] = {hIn, P};
    const double W = WairHumidityRatio(26.7, 0.5);
    const double airIn[2] = {26.7, 0.5}, airInWH[2] = {W, WairHTW(26.7, W)};
    double airOut[2] = {0.0, 0.0}, cv[2] = {0.0, 0.0};
    double frost[8] = {};
    frost[FrostField::Mass] = 0.05;  // far more than the fin gaps hold
    frost[FrostField::WetFinEfficiency] = 0.8;
    std::uint8_t flag = 0;
    miratest::ScopedWorkDir dir;
    HXErrLog.SetFile("HXErrLog.htm");
    HXErrLog.PrintOn();
    EvapTubeWholeSeg(200.0, ref, 3.0, airIn, airInWH, airOut, cv, 0, cd, frost, flag);
    ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    HXErrLog.Close();
    const std::string log = miratest::ReadFile("HXErrLog.htm");
    EXPECT_NE(log.find("<TD>Warning!</TD>"), std::string::npos) << log;
    EXPECT_NE(log.find("frost blocks the air passage"), std::string::npos) << log;
    EXPECT_EQ(log.find("<TD>Error!</TD>"), std::string::npos) << log;
    EXPECT_EQ(ref[0], hIn);
    EXPECT_LT(ref[1], P);
    EXPECT_EQ(airOut[0], airInWH[0]);
    EXPECT_EQ(airOut[1], airInWH[1]);
    EXPECT_EQ(TotalHeat(cd), 0.0);
    EXPECT_TRUE(std::isfinite(cv[1]));
}

// The coefficient is continuous where the blends meet the boiling value:
// quality 0.1 and the dry-out quality (0.9 for round tubes).
TEST_F(EvaporatorEdges, InsideCoefficientIsContinuousAtTheBlendEdges)
{
    const double P = Psat(7.0);
    const double T = PropertyTXPth(0, MakeTXP(0.0, 0.5, P), false);
    for (CoilDimension cd : {miratest::LouveredSection38(), miratest::MicrochannelSection()}) {
        cd.heatFlux = 8000.0;
        const double xd = DryoutQuality(MakeTXP(T, 0.5, P), 200.0, cd.heatFlux, cd);
        for (const double edge : {0.1, xd}) {
            SCOPED_TRACE(edge);
            const double below = ConvCoeffEvapInside(MakeTXP(T, edge - 1e-7, P), 200.0, cd);
            const double above = ConvCoeffEvapInside(MakeTXP(T, edge + 1e-7, P), 200.0, cd);
            ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
            EXPECT_GT(below, 0.0);
            EXPECT_NEAR(below, above, 1e-4 * below);
        }
        // Away from the edges the blends move the value: the two ends are
        // single-phase and differ from the boiling value.
        const double h0 = ConvCoeffEvapInside(MakeTXP(T, 0.0, P), 200.0, cd);
        const double h1 = ConvCoeffEvapInside(MakeTXP(T, 0.1, P), 200.0, cd);
        const double h05 = ConvCoeffEvapInside(MakeTXP(T, 0.05, P), 200.0, cd);
        EXPECT_NEAR(h05, 0.5 * (h0 + h1), 1e-3 * h05);
    }
}

// One segment of the louvered section at 7 C with air at 26.7 C.
struct OneSegment {
    CoilDimension cd = miratest::LouveredSection38();
    double hIn = 0.0, P = 0.0, W = 0.0, hai = 0.0, Ta = 26.7, RH = 0.5;
    double ref[2] = {0.0, 0.0};
    double airOut[2] = {0.0, 0.0};
    double frost[8] = {};
    double Gr = 200.0, Ga = 3.0;
    void Run(double h, double pressure, int wetModel)
    {
        cd.wetModel = static_cast<std::uint8_t>(wetModel);
        hIn = h, P = pressure;
        ref[0] = h, ref[1] = pressure;
        W = WairHumidityRatio(Ta, RH);
        hai = WairHTW(Ta, W);
        const double airIn[2] = {Ta, RH}, airInWH[2] = {W, hai};
        double cv[2];
        std::uint8_t flag = 0;
        EvapTubeWholeSeg(Gr, ref, Ga, airIn, airInWH, airOut, cv, 0, cd, frost, flag);
    }
    double Q() const { return Gr * cd.channelAreaCopy * (ref[0] - hIn); }
    double ma() const { return Ga * cd.minFlowAreaPerSegment; }
};

// Superheated vapour against dry air: cross flow with the refrigerant
// mixed, Q = C_min eps (Ta - T_in), eps of the segment's own UA.
TEST_F(EvaporatorEdges, SuperheatedSegmentFollowsCrossFlowEffectiveness)
{
    OneSegment s;
    const double P = Psat(7.0);
    s.Run(H(P, 2.0, 4.0), P, 0);
    ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    const double UA = s.cd.Acc(Region::VapourUA);
    const TXP in = HPtoTXP(MakeHP(s.hIn, P));
    const TXP mean = HPtoTXP(MakeHP(0.5 * (s.hIn + s.ref[0]), 0.5 * (P + s.ref[1])));
    const double cr = s.Gr * s.cd.channelAreaCopy * PropertyTXPtr(2, mean, false);
    const double co = s.ma() * CPwairTW(s.Ta, s.W);
    const double cmin = std::min(cr, co), ratio = cmin / std::max(cr, co), ntu = UA / cmin;
    // The mixed stream is the refrigerant.
    const double eps = cr < co ? 1.0 - std::exp(-(1.0 - std::exp(-ratio * ntu)) / ratio)
                               : (1.0 - std::exp(-ratio * (1.0 - std::exp(-ntu)))) / ratio;
    EXPECT_NEAR(s.Q(), cmin * eps * (s.Ta - in.T), 5e-3 * s.Q());
    EXPECT_EQ(s.airOut[0], s.W);
}

// Two-phase refrigerant under a wholly wet surface: the enthalpy-potential
// form Q = m_a (h_a,in - h_s(T_r)) (1 - exp(-1 / (m_a (c_s R_w + c_s R_i +
// cp_a R_o,w)))), c_s the slope of the saturated-air enthalpy at T_r.
TEST_F(EvaporatorEdges, WetSegmentFollowsEnthalpyPotential)
{
    OneSegment s;
    s.RH = 0.7;
    const double P = Psat(7.0);
    s.Run(H(P, 0.3), P, 1);
    ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    ASSERT_EQ(s.cd.Acc(Region::WetLength), s.cd.segmentLength);
    const CoilDimension& cd = s.cd;
    const double Tr = PropertyTXPth(0, MakeTXP(0.0, 0.5, 0.5 * (P + s.ref[1])), false);
    const double hs = SatWairH(Tr), cs = (hs - SatWairH(Tr - 0.1)) / 0.1;
    const double cpa = CPwairTW(s.Ta, s.W);
    const double hw = cd.workCoeff[WorkCoeff::SinglePhaseAirCoeff];
    const double hi = cd.workCoeff[WorkCoeff::LastInsideCoeff];
    const double Afin = cd.finSurfacePerSegment, Ab = cd.primarySurfacePerSegment;
    const double etaf = FinEffect_Schmidt(hw / cpa, cd, cd.finConductivity / cs);
    const double Row = 1.0 / ((1.0 - Afin / (Afin + Ab) * (1.0 - etaf)) * hw * (Afin + Ab));
    const double Ri = 1.0 / (hi * cd.insideSurfacePerSegment);
    const double ma = s.ma();
    const double Q = ma * (s.hai - hs) * (1.0 - std::exp(-1.0 / (ma * (cs * cd.wallResistance + cs * Ri + cpa * Row))));
    EXPECT_NEAR(s.Q(), Q, 5e-3 * Q);
    EXPECT_LT(s.airOut[0], s.W);
}

// A surface just above the dew point: the heat is blended between the wet
// and the dry value, and the air keeps its humidity.
TEST_F(EvaporatorEdges, SurfaceJustAboveDewPointIsPartlyWet)
{
    const double P = Psat(7.0);
    // Air whose dew point lies 0.1 K below the surface it meets.
    auto margin = [&](double RH) {
        OneSegment t;
        t.RH = RH;
        t.Run(H(P, 0.3), P, 1);
        return t.frost[FrostField::SurfaceT] - WPtoTP(t.W, 1.0).T - 0.1;
    };
    double lo = 0.05, hi = 0.99;
    for (int i = 0; i < 40; ++i) {
        const double mid = 0.5 * (lo + hi);
        (margin(mid) > 0.0 ? lo : hi) = mid;
    }
    ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    OneSegment partly;
    partly.RH = 0.5 * (lo + hi);
    partly.Run(H(P, 0.3), P, 1);
    ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    const double Tdew = WPtoTP(partly.W, 1.0).T;
    const double T = partly.frost[FrostField::SurfaceT];
    ASSERT_GE(T, Tdew);
    ASSERT_LT(T, Tdew + 0.2);
    EXPECT_EQ(partly.airOut[0], partly.W);
    EXPECT_EQ(partly.cd.Acc(Region::WetLength), 0.0);
    EXPECT_NEAR(partly.ma() * (partly.hai - partly.airOut[1]), partly.Q(), 1e-9 * partly.Q());
    // Without the wet switch the same air gives the dry heat alone.
    OneSegment off;
    off.RH = partly.RH;
    off.Run(H(P, 0.3), P, 0);
    EXPECT_GT(std::fabs(partly.Q() - off.Q()), 1e-6 * off.Q());
}

// Frost properties against their fits at a few points, and the frosted
// geometry: the bare dimensions give the bare geometry back, more frost
// never thins anything and always narrows the passage.
TEST(FrostGeometry, PropertiesAndFrostedRoundTube)
{
    EXPECT_DOUBLE_EQ(FrostDensity(-30.0), 650.0 * std::exp(0.227 * -25.0));
    EXPECT_DOUBLE_EQ(FrostDensity(-10.0), 650.0 * std::exp(-2.27));
    EXPECT_DOUBLE_EQ(FrostDensity(5.0), 600.0);
    EXPECT_DOUBLE_EQ(FrostConductivity(100.0), 0.023 + 0.0234);
    EXPECT_DOUBLE_EQ(FrostConductivity(300.0), 0.138 - 0.303 + 3.233e-6 * 9e4);
    EXPECT_GE(FrostConductivity(600.0), 1e-6);

    const CoilDimension cd = miratest::LouveredSection38();
    CoilDimension work = cd;
    const double free = FrostGeometryRound(cd, cd.outsideDiameter, cd.finThickness, work);
    EXPECT_NEAR(work.primarySurfacePerSegment, cd.primarySurfacePerSegment, 1e-12);
    EXPECT_NEAR(work.finSurfacePerSegment, cd.finSurfacePerSegment, 1e-12);
    EXPECT_NEAR(work.minFlowAreaPerSegment, cd.minFlowAreaPerSegment, 1e-12);
    EXPECT_NEAR(free, 1.0 - (2.0 * cd.finThickness + cd.outsideDiameter) / cd.transversePitch, 1e-15);

    double lastArea = cd.minFlowAreaPerSegment;
    for (const double m : {1e-9, 1e-6, 1e-5, 1e-4, 3e-4}) {
        SCOPED_TRACE(m);
        double Do = 0.0, tf = 0.0;
        FrostedDimensions(cd, m, FrostDensity(-5.0), 0.8, Do, tf);
        EXPECT_GE(Do, cd.outsideDiameter);
        EXPECT_GE(tf, cd.finThickness);
        // The frost volume is the mass over its density.
        const double volume = (Do - cd.outsideDiameter) / 2.0 * cd.primarySurfacePerSegment +
                              (tf - cd.finThickness) / 2.0 * cd.finSurfacePerSegment;
        EXPECT_NEAR(volume, m / FrostDensity(-5.0), 1e-9 * m);
        FrostGeometryRound(cd, Do, tf, work);
        EXPECT_LT(work.minFlowAreaPerSegment, lastArea);
        lastArea = work.minFlowAreaPerSegment;
    }

    // From a frost record, a thinner value than the bare one counts as bare.
    double record[8] = {};
    record[FrostField::OutsideDiameter] = cd.outsideDiameter + 4e-4;
    record[FrostField::FinThickness] = 0.5 * cd.finThickness;
    CoilDimension fromRecord = cd;
    FrostGeometryRound(cd, record, fromRecord);
    EXPECT_EQ(fromRecord.outsideDiameter, cd.outsideDiameter + 4e-4);
    EXPECT_EQ(fromRecord.finThickness, cd.finThickness);

    const CoilDimension mc = miratest::MicrochannelSection();
    CoilDimension mw = mc;
    FrostGeometryMicrochannel(mc, mc.outsideDiameter + 1e-4, mc.finThickness + 2e-5, mw);
    EXPECT_NEAR(mw.mcTubeThickness, mc.mcTubeThickness + 1e-4, 1e-15);
    EXPECT_LT(mw.minFlowAreaPerSegment, mc.minFlowAreaPerSegment);
}

}  // namespace
