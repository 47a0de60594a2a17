// The air side of the circuitry solve on small hand-made coils: the coil air
// mass flux, its distribution over the rows, the mean face state, the
// segment air inlets, the outside outlet and the junction readiness tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "tests/coil/CircuitryWriter.h"
#include "tests/coil/SegmentSupport.h"

namespace {

// Two rows of two tubes, two segments each: tube 2 takes the air of tubes 0
// and 1, tube 3 that of tube 1 alone.
gCoil TwoRowCoil()
{
    gCoil coil = coiltest::CoilWithElements(1, 2, 2, 4, 2);
    coil.tubeRows = 2;
    coil.rowAirFlux.assign(2, 0.0);
    coil.tubes[0].LetLayout(0, 0, -1, -1, -1, 0, 0);
    coil.tubes[1].LetLayout(1, 0, -1, -1, -1, 0, 0);
    coil.tubes[2].LetLayout(2, 1, -1, 0, 1, 0, 0);
    coil.tubes[3].LetLayout(3, 1, -1, 1, -1, 0, 0);
    coil.frontSegmentCount = 4.0;
    coil.geometry.minFlowAreaPerSegment = 0.02;
    coil.circuits[0].tubes = {0, 2};
    coil.circuits[1].tubes = {1, 3};
    return coil;
}

TEST(AirSide, AirMassFluxSharesTheFaceByWeight)
{
    gCoil coil = TwoRowCoil();
    coil.uniformInletFlow = 0;
    const double w[2][2] = {{1.0, 3.0}, {2.0, 2.0}};
    coil.frontWeightSum = 8.0;
    for (int t = 0; t < 2; ++t)
        for (int s = 0; s < 2; ++s) coil.tubes[t].segments[s].airFlowWeight = w[t][s];
    // 0.4 kg/s over four segments of 0.02 m2: 5 kg/(m2 s).
    EXPECT_DOUBLE_EQ(coil.AirMassFlux(0.4), 5.0);
    // Weight 1 of 8: 0.05 kg/s through 0.02 m2.
    EXPECT_DOUBLE_EQ(coil.tubes[0].segments[0].airMassFlux, 2.5);
    EXPECT_DOUBLE_EQ(coil.tubes[0].segments[1].airMassFlux, 7.5);
    EXPECT_DOUBLE_EQ(coil.tubes[1].segments[0].airMassFlux, 5.0);
}

TEST(AirSide, AirMassFluxRefusesAFaceWithoutArea)
{
    for (int which = 0; which < 2; ++which) {
        gCoil coil = TwoRowCoil();
        if (which == 0) coil.frontSegmentCount = 0.0;
        else coil.geometry.minFlowAreaPerSegment = 0.0;
        HXErrLog.ClearError("test", "");
        EXPECT_EQ(coil.AirMassFlux(0.4), -1.0);
        EXPECT_NE(HXErrLog.ErrFlag, 0) << which;
        HXErrLog.ClearError("test", "");
    }
}

TEST(AirSide, DistributeAirFluxFollowsTheUpstreamTubesAndKeepsEachRowsMean)
{
    gCoil coil = TwoRowCoil();
    coil.uniformInletFlow = 0;
    const double g[2][2] = {{1.0, 3.0}, {2.0, 2.0}};
    for (int t = 0; t < 2; ++t)
        for (int s = 0; s < 2; ++s) coil.tubes[t].segments[s].airMassFlux = g[t][s];
    coil.DistributeAirFlux(4.0);
    // Row 1 before scaling: tube 2 = mean of tubes 0 and 1 = (1.5, 2.5),
    // tube 3 = tube 1 = (2, 2). Both rows have the mean 2, so every flux
    // doubles to carry the mean 4.
    const double expected[4][2] = {{2.0, 6.0}, {4.0, 4.0}, {3.0, 5.0}, {4.0, 4.0}};
    for (int t = 0; t < 4; ++t)
        for (int s = 0; s < 2; ++s)
            EXPECT_DOUBLE_EQ(coil.tubes[t].segments[s].airMassFlux, expected[t][s]) << t << "," << s;
    EXPECT_DOUBLE_EQ(coil.rowAirFlux[0], 2.0);
    EXPECT_DOUBLE_EQ(coil.rowAirFlux[1], 2.0);
}

TEST(AirSide, DistributeAirFluxWithoutFlowGivesZeroFluxes)
{
    gCoil coil = TwoRowCoil();
    coil.DistributeAirFlux(0.0);
    for (const gCoil_Tube& t : coil.tubes)
        for (const gCoil_Segment& s : t.segments) EXPECT_EQ(s.airMassFlux, 0.0);
}

class AirStates : public segtest::R410ATables {};

TEST_F(AirStates, InletAverageWeighsTheFaceByItsFluxes)
{
    gCoil coil = TwoRowCoil();
    coil.uniformInletState = 0;
    coil.uniformInletFlow = 0;
    const double T[2][2] = {{20.0, 30.0}, {25.0, 25.0}};
    const double G[2][2] = {{1.0, 3.0}, {0.0, 0.0}};
    double sw = 0, sh = 0, sW = 0;
    for (int t = 0; t < 2; ++t)
        for (int s = 0; s < 2; ++s) {
            gCoil_Segment& seg = coil.tubes[t].segments[s];
            seg.boundaryT = T[t][s], seg.boundarySecond = 0.5, seg.airMassFlux = G[t][s];
            sw += G[t][s], sh += G[t][s] * WairH(T[t][s], 0.5), sW += G[t][s] * WairHumidityRatio(T[t][s], 0.5);
        }
    double h = 0, W = 0;
    ASSERT_EQ(coil.InletAverageWH(35.0, 0.2, 9.0, h, W), 0);
    EXPECT_NEAR(h, sh / sw, 1e-9);
    EXPECT_NEAR(W, sW / sw, 1e-12);
    EXPECT_EQ(coil.tubes[0].segments[1].airInT, 30.0);
    // Without air through the face the plain mean is taken.
    for (int t = 0; t < 2; ++t)
        for (int s = 0; s < 2; ++s) coil.tubes[t].segments[s].airMassFlux = 0.0;
    ASSERT_EQ(coil.InletAverageWH(35.0, 0.2, 0.0, h, W), 0);
    EXPECT_TRUE(std::isfinite(h));
    EXPECT_NEAR(h, (WairH(20.0, 0.5) + WairH(30.0, 0.5) + 2 * WairH(25.0, 0.5)) / 4, 1e-9);
}

TEST_F(AirStates, AirParaInitializationShiftsTheFaceAndSetsLaterRowsToTheInlet)
{
    gCoil coil = TwoRowCoil();
    coil.uniformInletState = 0;
    coil.airInitialization = 1;
    const double T[2][2] = {{20.0, 24.0}, {22.0, 22.0}};
    for (int t = 0; t < 2; ++t)
        for (int s = 0; s < 2; ++s) coil.tubes[t].segments[s].boundaryT = T[t][s], coil.tubes[t].segments[s].boundarySecond = 0.5;
    double h = 0, W = 0;
    ASSERT_EQ(coil.InletAverageWH(0.0, 0.0, 1.0, h, W), 0);
    ASSERT_EQ(coil.AirParaInitialization(30.0, 0.4, W, h), 0) << HXErrLog.GetText();
    const double shift = coil.tubes[0].segments[0].airInT - 20.0;
    // The face mean of 20..24 C lies near 22 C: the face moves by about 8 K.
    EXPECT_NEAR(shift, 8.0, 0.2);
    EXPECT_NEAR(coil.tubes[0].segments[1].airInT - shift, 24.0, 1e-9);
    for (int t = 2; t < 4; ++t)
        for (const gCoil_Segment& s : coil.tubes[t].segments) {
            EXPECT_EQ(s.airInT, 30.0);
            EXPECT_EQ(s.airInRH, 0.4);
            EXPECT_NEAR(s.airInW, WairHumidityRatio(30.0, 0.4), 1e-12);
            EXPECT_EQ(s.airOutH, s.airInH);
        }
    // With the switch off nothing moves.
    coil.airInitialization = 0;
    ASSERT_EQ(coil.AirParaInitialization(10.0, 0.4, W, h), 0);
    EXPECT_EQ(coil.tubes[2].segments[0].airInT, 30.0);
}

TEST(AirSide, OutletAverageWeighsTheLastRowAndCopiesEqualCircuits)
{
    gCoil coil = TwoRowCoil();
    coil.orientation = 1;
    coil.circuits[1].equalNumber = 0;
    const double G[2] = {1.0, 3.0}, W[2] = {0.010, 0.006}, H[2] = {50000.0, 40000.0};
    for (int s = 0; s < 2; ++s) {
        gCoil_Segment& g = coil.tubes[2].segments[s];
        g.airMassFlux = G[s], g.airOutW = W[s], g.airOutH = H[s];
        // Tube 3 belongs to the copying circuit: its own values are not read.
        coil.tubes[3].segments[s].airMassFlux = 100.0;
    }
    double Wout = 0, hout = 0;
    ASSERT_EQ(coil.OutletAverageWH(0.02, 60000.0, -1000.0, Wout, hout, 0), 0);
    EXPECT_NEAR(Wout, (0.010 + 3 * 0.006) / 4, 1e-15);
    EXPECT_NEAR(hout, (50000.0 + 3 * 40000.0) / 4, 1e-9);
    // The final pass of a condenser closes the energy balance instead.
    coil.orientation = 0;
    ASSERT_EQ(coil.OutletAverageWH(0.02, 60000.0, 1500.0, Wout, hout, 1), 0);
    EXPECT_EQ(hout, 61500.0);
    EXPECT_EQ(Wout, 0.02);
}

TEST(AirSide, OutletAverageWithoutOutsideFlowIsTheInlet)
{
    gCoil coil = TwoRowCoil();
    coil.orientation = 1;
    double Wout = 0, hout = 0;
    HXErrLog.ClearError("test", "");
    ASSERT_EQ(coil.OutletAverageWH(0.009, 45000.0, 0.0, Wout, hout, 1), 0);
    EXPECT_EQ(Wout, 0.009);
    EXPECT_EQ(hout, 45000.0);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

TEST(Junctions, ReadyWhenEveryFeedingCircuitIsMarched)
{
    // Junction 1 is a middle junction fed by circuit 0 and by circuit 2,
    // which flows backwards; it hands on to circuit 1.
    gCoil coil = coiltest::CoilWithElements(1, 3, 3, 3, 1);
    coiltest::SetLists(coil.junctions[0], {-1}, {0});
    coiltest::SetLists(coil.junctions[1], {0}, {1, 2});
    coiltest::SetLists(coil.junctions[2], {1}, {-1});
    coil.sections[0].junctions = {0, 1, 2};
    coil.circuits[0].flowFraction = 1.0;
    coil.circuits[1].flowFraction = 1.0;
    coil.circuits[2].flowFraction = -1.0;
    EXPECT_FALSE(coil.JunctionReady(1));  // no state yet
    coil.junctions[1].stateSet = 1;
    coil.circuits[0].solved = 1;
    EXPECT_FALSE(coil.JunctionReady(1));  // the reversed circuit is not marched
    coil.circuits[2].solved = 1;
    EXPECT_TRUE(coil.JunctionReady(1));
    EXPECT_FALSE(coil.SectionDistributed(0));
    coil.junctions[1].distributed = 1;
    EXPECT_FALSE(coil.JunctionReady(1));
    // The coil-inlet and coil-outlet junctions are not waited for.
    EXPECT_TRUE(coil.SectionDistributed(0));
    EXPECT_FALSE(coil.JunctionReady(7));
}

TEST_F(AirStates, LatentHeatOfR410A)
{
    gCoil coil;
    // Tables of R410A give about 218 kJ/kg at 7 C and 148 kJ/kg at 45 C.
    EXPECT_NEAR(coil.LatentHeat(Psat(7.0)), 218e3, 8e3);
    EXPECT_NEAR(coil.LatentHeat(Psat(45.0)), 148e3, 12e3);
    EXPECT_EQ(coil.LatentHeat(0.9 * RefrDefinition.GetCriticalPressure()), 120000.0);
}

}  // namespace

namespace {

// Two sections of one circuit each, one tube of one segment per circuit,
// both tubes in the front row.
gCoil TwoSectionCoil(double flow0, double flow1, double P)
{
    gCoil coil = coiltest::CoilWithElements(2, 4, 2, 2, 1);
    coiltest::SetLists(coil.junctions[0], {-1}, {0});
    coiltest::SetLists(coil.junctions[1], {0}, {-1});
    coiltest::SetLists(coil.junctions[2], {-1}, {1});
    coiltest::SetLists(coil.junctions[3], {1}, {-1});
    coil.junctions[2].section = coil.junctions[3].section = 1;
    coil.sections[0].junctions = {0, 1};
    coil.sections[1].junctions = {2, 3};
    for (int c = 0; c < 2; ++c) {
        gCoil_Circuit& k = coil.circuits[c];
        k.section = c, k.tubes = {c}, k.tubeCount = 1;
        k.storedFlowFraction = k.flowFraction = 1.0;
        k.inletJunction = 2 * c, k.outletJunction = 2 * c + 1;
        coil.tubes[c].section = c;
    }
    coil.frontSegmentCount = 2.0;
    coil.frontWeightSum = 2.0;
    coil.geometry.minFlowAreaPerSegment = 0.01;
    coil.segmentsPerTube = 1;
    coil.sections[0].refrigerantFlow = flow0;
    coil.sections[1].refrigerantFlow = flow1;
    for (gCoil_Section& s : coil.sections) {
        s.refrigerantCode = 410;
        s.inlet = s.outlet = MakeHP(0.0, P);
        s.geometry.tubeType = -2;  // no in-tube trial
        s.geometry.segmentLength = 0.1;
    }
    coil.tableFolder = MIRA_DATA_DIR;
    return coil;
}

struct FlowCase {
    const char* name;
    double flow0, flow1;
};

void PrintTo(const FlowCase& c, std::ostream* os) { *os << c.name; }

class SectionsWithoutFlow : public segtest::R410ATables, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(SectionsWithoutFlow, AreSwitchedOffWhereverTheyStand)
{
    const FlowCase& k = GetParam();
    gCoil coil = TwoSectionCoil(k.flow0, k.flow1, Psat(45.0));
    double G = 0, m = 0, h = 0, W = 0, L = 0;
    ASSERT_EQ(coil.Preprocess(35.0, 0.4, 0.1, G, m, h, W, L), 0) << HXErrLog.GetText();
    EXPECT_DOUBLE_EQ(m, 1.201 * 0.1);
    EXPECT_DOUBLE_EQ(G, 1.201 * 0.1 / (2 * 0.01));
    const double flow[2] = {k.flow0, k.flow1};
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(coil.circuits[c].equalNumber, flow[c] > 0.0 ? -1 : -2) << "circuit " << c;
        if (flow[c] > 0.0) {
            EXPECT_NEAR(coil.circuits[c].twoPhaseHeat, 0.8 * flow[c] * L, 1e-9);
        }
    }
    EXPECT_EQ(coil.junctions[1].upstream.P, -999.0);
    EXPECT_EQ(coil.sections[0].geometry.work[0], 35.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SectionsWithoutFlow,
                         ::testing::Values(FlowCase{"FirstIdle", 0.0, 0.02}, FlowCase{"SecondIdle", 0.02, 0.0},
                                           FlowCase{"BothFlow", 0.02, 0.01}, FlowCase{"NoneFlow", 0.0, 0.0}),
                         [](const ::testing::TestParamInfo<FlowCase>& info) { return std::string(info.param.name); });

TEST_F(AirStates, PreprocessRefusesAFaceWithoutSegments)
{
    gCoil coil = TwoSectionCoil(0.02, 0.02, Psat(45.0));
    coil.frontSegmentCount = 0.0;
    double G = 0, m = 0, h = 0, W = 0, L = 0;
    EXPECT_EQ(coil.Preprocess(35.0, 0.4, 0.1, G, m, h, W, L), -1);
    EXPECT_NE(HXErrLog.GetText().find("gCoil::Preprocess.AirMassFlux"), std::string::npos) << HXErrLog.GetText();
    HXErrLog.ClearError("test", "");
}

TEST_F(AirStates, PostprocessSumsChargesAndCapsTheOutletHumidity)
{
    gCoil coil = TwoSectionCoil(0.02, 0.0, Psat(7.0));
    coil.orientation = 1;
    coil.circuits[0].charge = 0.1, coil.circuits[1].charge = 0.5;
    coil.junctions[0].headerCharge = 0.01, coil.junctions[1].headerCharge = 0.02;
    const double Ws = WairHumidityRatio(15.0, 1.0), hs = WairHTW(15.0, Ws);
    for (gCoil_Tube& t : coil.tubes)
        for (gCoil_Segment& g : t.segments) g.airMassFlux = 2.0, g.airOutW = Ws, g.airOutH = hs;
    double Wout = 0, hout = 0, Tout = 0, RHout = 0;
    ASSERT_EQ(coil.Postprocess(26.7, 0.011, 50000.0, 0.0, Wout, hout, Tout, RHout, 0), 0) << HXErrLog.GetText();
    EXPECT_NEAR(coil.sections[0].charge, 0.13, 1e-12);
    EXPECT_EQ(coil.sections[1].charge, 0.0);  // no flow
    EXPECT_EQ(RHout, 0.99);
    EXPECT_NEAR(Tout, 15.0, 0.1);
    EXPECT_EQ(coil.airInitialization, 1);
    EXPECT_EQ(coil.balancePressure, 0);
    // A coil in still water (fin code 202) leaves the outside as it came.
    coil.sections[0].geometry.finType = 202;
    ASSERT_EQ(coil.Postprocess(26.7, 0.011, WairHTW(26.7, 0.011), 0.0, Wout, hout, Tout, RHout, 1), 0);
    EXPECT_EQ(Wout, 0.011);
    EXPECT_NEAR(Tout, 26.7, 1e-3);
}

}  // namespace

#include "coil/CoilHandles.h"
#include "coil/CoilRegistry.h"
#include "tests/coil/RatedCoil.h"
#include "tests/support/CaseNames.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int kRatedId = 3202;

// RH of air at T with wet bulb Twb, by bisection on WairWetB.
double WairWetBRH(double T, double Twb)
{
    double lo = 0.05, hi = 1.0;
    for (int i = 0; i < 60; ++i) {
        const double mid = 0.5 * (lo + hi);
        (WairWetB(T, mid) < Twb ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

// The rated coil (two rows of 15 tubes, three circuits of ten) as a
// condenser or an evaporator of R410A, rated by the circuitry solve alone.
class RatedCoilSolve : public segtest::R410ATables {
protected:
    void SetUp() override
    {
        segtest::R410ATables::SetUp();
        ASSERT_EQ(LetCoilFileName(miratest::Fixture("coil/condenser_keyed.txt").string(), kRatedId), 0);
        ASSERT_EQ(BuildCoil(kRatedId), 0) << HXErrLog.GetText();
        ASSERT_EQ(LetCoilTubFinFile(miratest::Fixture("coil/rated_coil_geometry.txt").string(), kRatedId, 0), 0)
            << HXErrLog.GetText();
        coil = &GetCoilObject(kRatedId);
        coil->tableFolder = MIRA_DATA_DIR;
        coil->airInitialization = 1;
        gCoil_Section& s = coil->sections[0];
        s.refrigerantCode = 410;
        coil->geometry = s.geometry;
    }
    void TearDown() override
    {
        DeleteCoil(kRatedId);
        HXErrLog.ClearError("test", "");
        segtest::R410ATables::TearDown();
    }
    // The flux-weighted mean air enthalpy leaving the last row, from the
    // segments themselves.
    double LastRowAirH() const
    {
        double G = 0.0, Gh = 0.0;
        for (const gCoil_Tube& t : coil->tubes) {
            if (t.row != coil->tubeRows - 1) continue;
            for (const gCoil_Segment& g : t.segments) G += g.airMassFlux, Gh += g.airMassFlux * g.airOutH;
        }
        return Gh / G;
    }
    // Heat the refrigerant gives and the air takes, summed over the
    // segments (negative in an evaporator), and the flow of the circuits.
    struct SegmentSums {
        double Air = 0.0, Refrigerant = 0.0, Flow = 0.0;
    };
    SegmentSums Sums() const
    {
        SegmentSums r;
        const double At = coil->sections[0].geometry.tubeFlowArea;
        for (const gCoil_Circuit& c : coil->circuits) {
            r.Flow += c.massFlux * At;
            for (int id : c.tubes)
                for (const gCoil_Segment& g : coil->tubes[id].segments) {
                    r.Air += g.airMassFlux * coil->geometry.minFlowAreaPerSegment * (g.airOutH - g.airInH);
                    r.Refrigerant += c.massFlux * At * (g.refIn.H - g.refOut.H);
                }
        }
        return r;
    }
    // The rated evaporator's states: R410A at 7 C from 20 % quality, its
    // outlet 50 kPa lower, against air at 26.7 C with a 19.4 C wet bulb.
    void SetEvaporator(double m)
    {
        coil->ReverseFlowDirection();
        coil->orientation = 1;
        gCoil_Section& s = coil->sections[0];
        s.geometry.wetModel = 1;
        coil->geometry = s.geometry;
        const double P = Psat(7.0);
        s.refrigerantFlow = m;
        s.inlet = MakeHP(H(P, 0.2), P);
        s.outlet = MakeHP(0.0, P - 50.0);
    }
    gCoil* coil = nullptr;
};

TEST_F(RatedCoilSolve, CondenserBalancesRefrigerantAndAirHeat)
{
    gCoil_Section& s = coil->sections[0];
    const double P = Psat(45.0), m = 0.025, V = 0.3;
    s.refrigerantFlow = m;
    s.inlet = MakeHP(H(P, 2.0, 20.0), P);
    double Tout = 0.0, RHout = 0.0;
    ASSERT_EQ(coil->CondCircuitry(35.0, 0.4, V, Tout, RHout), 0) << HXErrLog.GetText();
    const double Qr = m * (s.inlet.H - s.outlet.H);
    const double hin = WairH(35.0, 0.4);
    const double Qa = 1.201 * V * (LastRowAirH() - hin);
    EXPECT_GT(Qr, 1000.0);
    EXPECT_NEAR(Qa, Qr, 0.005 * Qr);
    // The air leaves between its inlet and the condensing temperature, and
    // as much warmer as its capacity rate says.
    const double cp = CPwair(35.0, 0.4);
    EXPECT_GT(Tout, 35.0);
    EXPECT_LT(Tout, 45.0);
    EXPECT_NEAR(Tout - 35.0, Qr / (1.201 * V * cp), 0.1);
    EXPECT_LE(RHout, 0.99);
    // The outlet lies below the inlet pressure and is no longer superheated.
    EXPECT_LT(s.outlet.P, P);
    EXPECT_LT(s.outlet.H, Hg(s.outlet.P));
    EXPECT_GT(s.charge, 0.0);
}

TEST_F(RatedCoilSolve, EvaporatorBalancesRefrigerantAndAirHeat)
{
    const double m = 0.015, V = 0.3;
    SetEvaporator(m);
    gCoil_Section& s = coil->sections[0];
    // 26.7 C dry bulb, 19.4 C wet bulb.
    const double T = 26.7, RH = WairWetBRH(T, 19.4);
    const double in[2] = {T, RH};
    double out[2] = {0.0, 0.0};
    ASSERT_EQ(coil->EvapCircuitry(V, in, out), 0) << HXErrLog.GetText();
    const double Qr = m * (s.outlet.H - s.inlet.H);
    const double Qa = 1.201 * V * (WairH(T, RH) - LastRowAirH());
    const SegmentSums sums = Sums();
    const double segAir = -sums.Air, segRef = -sums.Refrigerant;
    // Each row-0 tube feeds two staggered tubes of row 1, the edge tubes
    // one: the last-row mean carries the face's unevenness, so the balance is
    // checked over the segments, where every bit of air is counted once.
    EXPECT_GT(Qr, 1000.0);
    EXPECT_NEAR(segAir, Qr, 0.005 * Qr);
    EXPECT_NEAR(segRef, Qr, 1e-6 * Qr);
    EXPECT_NEAR(Qa, Qr, 0.06 * Qr);
    EXPECT_LT(out[0], T);
    EXPECT_LE(out[1], 0.99);
}

TEST_F(RatedCoilSolve, WithoutRefrigerantFlowTheAirPassesUnchanged)
{
    gCoil_Section& s = coil->sections[0];
    const double P = Psat(45.0);
    s.refrigerantFlow = 0.0;
    s.inlet = MakeHP(H(P, 2.0, 20.0), P);
    double Tout = 0.0, RHout = 0.0;
    ASSERT_EQ(coil->CondCircuitry(35.0, 0.4, 0.3, Tout, RHout), 0) << HXErrLog.GetText();
    EXPECT_NEAR(Tout, 35.0, 1e-3);
    EXPECT_NEAR(RHout, 0.4, 1e-3);
    for (const gCoil_Circuit& c : coil->circuits) EXPECT_EQ(c.equalNumber, -2);
}

TEST_F(RatedCoilSolve, WithoutOutsideFlowTheCoilIsAdiabatic)
{
    gCoil_Section& s = coil->sections[0];
    const double P = Psat(45.0);
    s.refrigerantFlow = 0.02;
    s.inlet = MakeHP(H(P, 2.0, 20.0), P);
    double Tout = 0.0, RHout = 0.0;
    ASSERT_EQ(coil->CondCircuitry(35.0, 0.4, 0.0, Tout, RHout), 0) << HXErrLog.GetText();
    EXPECT_NEAR(Tout, 35.0, 1e-3);
    EXPECT_TRUE(std::isfinite(s.outlet.H));
    EXPECT_NEAR(s.outlet.H, s.inlet.H, 1e-6 * s.inlet.H);
}

TEST_F(RatedCoilSolve, AClosedLoopEndsWithItsRow)
{
    // Circuit 2 leaves and re-enters junction 1, so junction 1 never has all
    // the circuits that feed it marched.
    coiltest::SetLists(coil->junctions[0], {-1}, {0, 1});
    coiltest::SetLists(coil->junctions[1], {0, 1, 2}, {2});
    coil->junctions[0].SaveLists();
    coil->junctions[1].SaveLists();
    coil->circuits[2].inletJunction = coil->circuits[2].storedInletJunction = 1;
    gCoil_Section& s = coil->sections[0];
    const double P = Psat(45.0);
    s.refrigerantFlow = 0.02;
    s.inlet = MakeHP(H(P, 2.0, 20.0), P);
    double Tout = 0.0, RHout = 0.0;
    EXPECT_EQ(coil->CondCircuitry(35.0, 0.4, 0.3, Tout, RHout), -1);
    EXPECT_NE(HXErrLog.GetText().find("Circuit::CodenserPerformance.closed loop identified"), std::string::npos)
        << HXErrLog.GetText();
}

// The pressure balance switched on: the first pass splits the section flow
// by the circuits' resistances, so the circuit behind an extra restriction
// carries less, its two like neighbours more and alike, the mean
// share stays 1, and the heat still balances segment by segment (the uneven
// split shows in the last row's mean air). The switch is off after the pass.
struct BalanceCase {
    const char* Name;
    bool Evaporator;
};

void PrintTo(const BalanceCase& c, std::ostream* os) { *os << c.Name; }

class BalancedSolve : public RatedCoilSolve, public ::testing::WithParamInterface<BalanceCase> {
protected:
    // One solve of the rated coil; its refrigerant heat.
    double Solve(bool balance)
    {
        gCoil_Section& s = coil->sections[0];
        coil->balancePressure = balance ? 1 : 0;
        if (GetParam().Evaporator) {
            s.inlet = MakeHP(H(Psat(7.0), 0.2), Psat(7.0));
            const double in[2] = {26.7, WairWetBRH(26.7, 19.4)};
            double out[2] = {0.0, 0.0};
            EXPECT_EQ(coil->EvapCircuitry(0.3, in, out), 0) << HXErrLog.GetText();
        } else {
            const double P = Psat(45.0);
            s.refrigerantFlow = 0.025;
            s.inlet = MakeHP(H(P, 2.0, 20.0), P);
            double Tout = 0.0, RHout = 0.0;
            EXPECT_EQ(coil->CondCircuitry(35.0, 0.4, 0.3, Tout, RHout), 0) << HXErrLog.GetText();
        }
        return s.refrigerantFlow * (s.inlet.H - s.outlet.H);
    }
};

TEST_P(BalancedSolve, SplitsTheFlowByResistanceAndKeepsTheHeat)
{
    // The evaporator's circuits are turned round first; the restriction then
    // sits where its refrigerant enters.
    if (GetParam().Evaporator) SetEvaporator(0.015);
    coil->circuits[0].inletRestriction.fixedDrop = 40.0;
    const double qEven = Solve(false);
    for (const gCoil_Circuit& c : coil->circuits) EXPECT_EQ(c.flowFraction, 1.0) << "no balance asked for";

    const double q = Solve(true);
    EXPECT_EQ(coil->balancePressure, 0);
    const std::vector<gCoil_Circuit>& c = coil->circuits;
    ASSERT_EQ(c.size(), 3u);
    EXPECT_LT(c[0].flowFraction, 0.95);
    EXPECT_GT(c[1].flowFraction, 1.0);
    // Circuits 1 and 2 differ only by where their tubes meet the air.
    EXPECT_NEAR(c[1].flowFraction, c[2].flowFraction, 1e-3 * c[1].flowFraction);
    EXPECT_NEAR((c[0].flowFraction + c[1].flowFraction + c[2].flowFraction) / 3.0, 1.0, 1e-9);
    const SegmentSums sums = Sums();
    const double m = coil->sections[0].refrigerantFlow;
    EXPECT_NEAR(sums.Flow, m, 1e-9 * m) << "the circuits carry the section flow";
    EXPECT_NEAR(sums.Refrigerant, q, 1e-6 * std::fabs(q));
    EXPECT_NEAR(sums.Air, q, 0.005 * std::fabs(q));
    EXPECT_LT(std::fabs(q), std::fabs(qEven)) << "the starved circuit gives less";
}

INSTANTIATE_TEST_SUITE_P(Solves, BalancedSolve,
                         ::testing::Values(BalanceCase{"Condenser", false}, BalanceCase{"Evaporator", true}),
                         miratest::NameFrom<&BalanceCase::Name>{});

// The rated coil's front row alone: a condenser with one tube row is solved
// in one pass that is already the final one, an evaporator in two; the two
// rows of the rated coil take more.
struct PassCase {
    const char* Name;
    bool Evaporator;
    bool OneRow;
    int Passes;  // 0: more than two
};

void PrintTo(const PassCase& c, std::ostream* os) { *os << c.Name; }

class PassCount : public segtest::R410ATables, public ::testing::WithParamInterface<PassCase> {
protected:
    void TearDown() override
    {
        DeleteCoil(kRatedId);
        HXErrLog.ClearError("test", "");
        segtest::R410ATables::TearDown();
    }
};

TEST_P(PassCount, FollowsTheTubeRows)
{
    const PassCase& pc = GetParam();
    ASSERT_EQ(LetCoilString(pc.OneRow ? coiltest::kOneRowCircuitry : coiltest::kRatedCircuitry, kRatedId), 0);
    ASSERT_EQ(BuildCoil(kRatedId), 0) << HXErrLog.GetText();
    const std::string geometry = pc.OneRow ? coiltest::OneRowGeometryString() : coiltest::RatedGeometryString();
    ASSERT_EQ(LetCoilTubFinString(geometry, kRatedId, 0), 0) << HXErrLog.GetText();
    gCoil& coil = GetCoilObject(kRatedId);
    ASSERT_EQ(coil.tubeRows, pc.OneRow ? 1 : 2);
    coil.tableFolder = MIRA_DATA_DIR;
    coil.airInitialization = 1;
    gCoil_Section& s = coil.sections[0];
    s.refrigerantCode = 410;
    const double V = pc.OneRow ? 0.15 : 0.3;
    if (pc.Evaporator) {
        coil.ReverseFlowDirection();
        coil.orientation = 1;
        s.geometry.wetModel = 1;
        const double P = Psat(7.0);
        s.refrigerantFlow = 0.008;
        s.inlet = MakeHP(H(P, 0.2), P);
        s.outlet = MakeHP(0.0, P - 50.0);
        coil.geometry = s.geometry;
        const double in[2] = {26.7, 0.5};
        double out[2] = {0.0, 0.0};
        ASSERT_EQ(coil.EvapCircuitry(V, in, out), 0) << HXErrLog.GetText();
        EXPECT_GT(s.outlet.H, s.inlet.H);
    } else {
        const double P = Psat(45.0);
        s.refrigerantFlow = 0.012;
        s.inlet = MakeHP(H(P, 2.0, 20.0), P);
        coil.geometry = s.geometry;
        double Tout = 0.0, RHout = 0.0;
        ASSERT_EQ(coil.CondCircuitry(35.0, 0.4, V, Tout, RHout), 0) << HXErrLog.GetText();
        EXPECT_LT(s.outlet.H, s.inlet.H);
    }
    EXPECT_GT(s.charge, 0.0) << "the final pass sums the charge";
    if (pc.Passes > 0)
        EXPECT_EQ(coil.passesMade, pc.Passes);
    else
        EXPECT_GT(coil.passesMade, 2);
    EXPECT_LE(coil.passesMade, std::max(50, 10 * coil.tubeRows) + 1);
}

INSTANTIATE_TEST_SUITE_P(Coils, PassCount,
                         ::testing::Values(PassCase{"OneRowCondenser", false, true, 1},
                                           PassCase{"OneRowEvaporator", true, true, 2},
                                           PassCase{"TwoRowCondenser", false, false, 0},
                                           PassCase{"TwoRowEvaporator", true, false, 0}),
                         miratest::NameFrom<&PassCase::Name>{});

TEST_F(RatedCoilSolve, AnUnbuiltCoilIsRefused)
{
    coil->buildStatus = 1;
    double Tout = 0.0, RHout = 0.0;
    EXPECT_EQ(coil->CondCircuitry(35.0, 0.4, 0.3, Tout, RHout), -1);
    EXPECT_NE(HXErrLog.GetText().find("Class fails to be constructed"), std::string::npos);
}

}  // namespace
