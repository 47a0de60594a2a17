// The circuit march on small hand-built coils of two-row circuits: equal
// circuits copied only from a reference marched in the same call, return
// bends between tubes, inlet restrictions, the walk against the tube order,
// the geometry left as on entry after a failure, and the segment step that
// follows the coil from condenser to evaporator and back.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/ErrLog.h"
#include "coil/CircuitMarch.h"
#include "coil/gCoil.h"
#include "correlations/BendAndHeader.h"
#include "tests/coil/SegmentSupport.h"
#include "tests/support/CoilSections.h"

namespace {

class CircuitMarch : public segtest::R410ATables {
protected:
    // `circuits` circuits of `tubesPerCircuit` tubes with 3 segments each;
    // a circuit's tubes alternate between the front and the back row, each
    // back tube behind the front tube before it. Air at 35 C, RH 0.4 (or
    // 26.7 C, RH 0.5 for an evaporator).
    gCoil MakeCoil(int circuits, int tubesPerCircuit, bool evaporator)
    {
        gCoil coil;
        coil.orientation = evaporator ? 1 : 0;
        coil.segmentsPerTube = 3;
        coil.sections.resize(1);
        CoilDimension g = miratest::LouveredSection38();
        miratest::FinTubeInputs in;
        in.segments = 3;
        g = miratest::FinTubeSection(in);
        g.returnBendRadius = 0.0125;
        g.returnBendLength = std::acos(-1.0) * g.returnBendRadius;
        g.wetModel = evaporator ? 1 : 0;
        coil.geometry = g;
        coil.sections[0].geometry = g;
        const double Ta = evaporator ? 26.7 : 35.0, RH = evaporator ? 0.5 : 0.4;
        const double W = WairHumidityRatio(Ta, RH), h = WairHTW(Ta, W);
        for (int c = 0; c < circuits; ++c) {
            gCoil_Circuit k;
            k.index = c;
            k.flowSet = 1;
            k.flowFraction = 1.0;
            k.massFlux = 250.0;
            for (int n = 0; n < tubesPerCircuit; ++n) {
                const int t = static_cast<int>(coil.tubes.size());
                gCoil_Tube tube;
                tube.index = t;
                tube.row = n % 2;
                if (tube.row == 1) tube.upstream[0] = tube.alternateUpstream[0] = t - 1;
                tube.segments.resize(3);
                for (gCoil_Segment& s : tube.segments) {
                    s.airMassFlux = 3.0;
                    s.airInT = Ta, s.airInRH = RH, s.airInW = W, s.airInH = h;
                }
                coil.tubes.push_back(tube);
                k.tubes.push_back(t);
            }
            k.tubeCount = tubesPerCircuit;
            coil.circuits.push_back(k);
        }
        const double P = evaporator ? Psat(7.0) : Psat(45.0);
        for (gCoil_Circuit& k : coil.circuits) k.inlet = MakeHP(evaporator ? H(P, 0.25) : H(P, 2.0, 20.0), P);
        return coil;
    }
};

// A copied equal circuit carries the results of its reference, which are
// those of the same circuit marched; a reference with a higher id has not
// been marched yet in the call, so the circuit is marched itself.
TEST_F(CircuitMarch, EqualCircuitsCopyOnlyMarchedReferences)
{
    gCoil marched = MakeCoil(2, 4, false);
    marched.uniformInletState = marched.uniformInletFlow = 0;
    marched.circuits[1].equalNumber = 0;
    HP state;
    ASSERT_EQ(marched.Cal_HP(marched.sections[0].geometry, 0, state, 1), 0) << HXErrLog.GetText();
    EXPECT_EQ(marched.circuits[1].equalNumber, -1);

    for (const int reference : {0, 1}) {
        SCOPED_TRACE(reference);
        gCoil copied = MakeCoil(2, 4, false);
        const int c = 1 - reference;
        copied.circuits[c].equalNumber = reference;
        ASSERT_EQ(copied.Cal_HP(copied.sections[0].geometry, 0, state, 1), 0) << HXErrLog.GetText();
        const gCoil_Circuit& a = copied.circuits[c];
        const gCoil_Circuit& b = marched.circuits[c];
        EXPECT_EQ(a.solved, 1);
        EXPECT_GT(a.charge, 0.0);
        EXPECT_NEAR(a.outlet.H, b.outlet.H, 1e-9 * std::fabs(b.outlet.H));
        EXPECT_NEAR(a.outlet.P, b.outlet.P, 1e-9 * b.outlet.P);
        EXPECT_NEAR(a.charge, b.charge, 1e-12);
        EXPECT_NEAR(a.flowResistance, b.flowResistance, 1e-12);
        for (int z = 0; z < 18; ++z) EXPECT_NEAR(a.zoneTotals[z], b.zoneTotals[z], 1e-9 * (1.0 + std::fabs(b.zoneTotals[z])));
        for (std::size_t n = 0; n < a.tubes.size(); ++n) {
            const gCoil_Tube& ta = copied.tubes[a.tubes[n]];
            const gCoil_Tube& tb = marched.tubes[b.tubes[n]];
            for (std::size_t j = 0; j < ta.segments.size(); ++j)
                EXPECT_NEAR(ta.segments[j].airOutH, tb.segments[j].airOutH, 1e-6);
        }
        // The reference copied from circuit 0 keeps its equal number; one
        // that had to be marched gets -1.
        EXPECT_EQ(a.equalNumber, reference == 0 ? 0 : -1);
    }
}

// One return bend after every tube but the last: the circuit's volume is
// its segments' and (tubes - 1) bends, and its pressure falls by the bends'
// drops besides the segments'.
TEST_F(CircuitMarch, ReturnBendsFollowEveryTubeButTheLast)
{
    for (const int tubes : {1, 2, 5}) {
        SCOPED_TRACE(tubes);
        gCoil coil = MakeCoil(1, tubes, false);
        HP state;
        ASSERT_EQ(coil.Cal_HP(coil.sections[0].geometry, 0, state, 1), 0) << HXErrLog.GetText();
        const CoilDimension& g = coil.sections[0].geometry;
        const gCoil_Circuit& k = coil.circuits[0];
        double segmentVolume = 0.0, segmentDrop = 0.0, bendDrop = 0.0;
        for (int n = 0; n < tubes; ++n) {
            const gCoil_Tube& t = coil.tubes[k.tubes[n]];
            for (const gCoil_Segment& s : t.segments) {
                segmentVolume += s.innerVolume;
                segmentDrop += s.refIn.P - s.refOut.P;
            }
            if (n + 1 < tubes) {
                // The bend lies between this tube's last segment and the
                // next tube's inlet; its drop is the bend drop there.
                const HP out = t.segments.back().refOut;
                bendDrop += out.P - coil.tubes[k.tubes[n + 1]].inlet.P;
                HP at = out;
                double pair[2];
                CoilDimension copy = g;
                CondReturnBend(k.massFlux, at, pair, copy);
                EXPECT_NEAR(out.P - at.P, out.P - coil.tubes[k.tubes[n + 1]].inlet.P, 1e-9);
            }
        }
        const double bendVolume = g.tubeFlowArea * g.returnBendLength;
        EXPECT_NEAR(k.innerVolume, segmentVolume + (tubes - 1) * bendVolume, 1e-12);
        EXPECT_NEAR(k.inlet.P - k.outlet.P, segmentDrop + bendDrop, 1e-9);
        if (tubes > 1) {
            EXPECT_GT(bendDrop, 0.0);
        }
    }
}

// A fixed inlet restriction lowers the first segment's pressure by its
// drop; the flow resistance spans both restrictions.
TEST_F(CircuitMarch, RestrictionsBoundTheCircuit)
{
    gCoil coil = MakeCoil(1, 2, false);
    coil.circuits[0].inletRestriction.fixedDrop = 30.0;
    coil.circuits[0].outletRestriction.dropCoefficient = 1e5;
    HP state;
    ASSERT_EQ(coil.Cal_HP(coil.sections[0].geometry, 0, state, 0), 0) << HXErrLog.GetText();
    const gCoil_Circuit& k = coil.circuits[0];
    const gCoil_Tube& first = coil.tubes[k.tubes[0]];
    EXPECT_NEAR(first.segments[0].refIn.P, k.inlet.P - 30.0, 1e-9);
    const double m = k.massFlux * coil.sections[0].geometry.tubeFlowArea;
    const HP last = coil.tubes[k.tubes[1]].outlet;
    EXPECT_NEAR(k.outlet.P, last.P - 1e5 * m * m, 1e-9);
    EXPECT_NEAR(k.flowResistance, (k.inlet.P - k.outlet.P) / (k.massFlux * k.massFlux), 1e-15);
}

// A circuit with a negative flow fraction is walked from its last tube, and
// each tube against its segment order unless its direction flag is 1.
TEST_F(CircuitMarch, NegativeFractionWalksBackwards)
{
    gCoil coil = MakeCoil(1, 2, false);
    coil.circuits[0].flowFraction = -1.0;
    coil.tubes[0].direction = 1;
    for (gCoil_Tube& t : coil.tubes) t.row = 0;
    HP state;
    ASSERT_EQ(coil.Cal_HP(coil.sections[0].geometry, 0, state, 0), 0) << HXErrLog.GetText();
    const gCoil_Circuit& k = coil.circuits[0];
    EXPECT_EQ(coil.tubes[1].inlet.H, k.inlet.H);
    // Tube 1 (direction 0) backwards: its last segment first.
    EXPECT_EQ(coil.tubes[1].segments[2].refIn.H, k.inlet.H);
    EXPECT_EQ(coil.tubes[1].segments[0].refOut.H, coil.tubes[0].inlet.H);
    // Tube 0 (direction 1) forwards.
    EXPECT_LT(coil.tubes[0].segments[0].refIn.P, coil.tubes[1].segments[0].refOut.P + 1e-12);
    EXPECT_EQ(coil.tubes[0].segments[2].refOut.H, k.outlet.H);
}

// A march that fails in its second circuit leaves the geometry as it came,
// with the first circuit's totals added, and no factor override or heat
// flux behind; the failed circuit is not solved.
TEST_F(CircuitMarch, FailureLeavesTheGeometryAsOnEntry)
{
    gCoil coil = MakeCoil(2, 2, false);
    CoilDimension& g = coil.sections[0].geometry;
    g.heatFlux = 1234.0;
    coil.circuits[1].factors[0] = 3.0;          // F1 override in force during the failing circuit
    coil.circuits[1].massFlux = -5.0;           // no flow: the segment model refuses it
    const CoilDimension entry = g;
    HP state;
    EXPECT_EQ(coil.Cal_HP(g, 0, state, 0), -1);
    EXPECT_NE(HXErrLog.ErrFlag, 0);
    EXPECT_NE(HXErrLog.GetText().find("CondTube"), std::string::npos);
    HXErrLog.ClearError("test", "");
    EXPECT_EQ(coil.circuits[0].solved, 1);
    EXPECT_EQ(coil.circuits[1].solved, 0);
    EXPECT_EQ(g.F1, entry.F1);
    EXPECT_EQ(g.F5, entry.F5);
    EXPECT_EQ(g.circuitFactors, entry.circuitFactors);
    EXPECT_EQ(g.heatFlux, entry.heatFlux);
    for (int z = 0; z < 18; ++z) {
        const Region r = kZoneTotalOrder[z];
        if (r == Region::DryLength || r == Region::WetLength) continue;
        EXPECT_NEAR(g.Acc(r), entry.Acc(r) + coil.circuits[0].zoneTotals[z], 1e-12) << z;
    }
}

// One coil run as a condenser, then as an evaporator, then as a condenser:
// each run rates its segments with the step of its orientation.
TEST_F(CircuitMarch, StepFollowsTheOrientation)
{
    gCoil condenser = MakeCoil(1, 2, false);
    gCoil evaporator = MakeCoil(1, 2, true);
    gCoil coil = condenser;
    HP state;
    int expected[3] = {4, 3, 4};
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        const bool evap = run == 1;
        const int model = coil.segmentModel;
        coil = evap ? evaporator : condenser;
        coil.segmentModel = model;
        ASSERT_EQ(coil.Cal_HP(coil.sections[0].geometry, 0, state, 0), 0) << HXErrLog.GetText();
        EXPECT_EQ(coil.segmentModel, expected[run]);
        const gCoil_Circuit& k = coil.circuits[0];
        const double m = k.massFlux * coil.sections[0].geometry.tubeFlowArea;
        // The refrigerant gives heat to the air in a condenser and takes it
        // in an evaporator; the air outlet carries it.
        const double Q = m * (k.inlet.H - k.outlet.H);
        EXPECT_TRUE(evap ? Q < 0.0 : Q > 0.0) << Q;
        double air = 0.0;
        const CoilDimension& g = coil.sections[0].geometry;
        for (int t : k.tubes) {
            if (coil.tubes[t].row != 1) continue;  // the back row's outlet is the coil's
            for (const gCoil_Segment& s : coil.tubes[t].segments)
                air += s.airMassFlux * g.minFlowAreaPerSegment * (s.airOutH - coil.tubes[t - 1].segments[0].airInH);
        }
        if (evap) {
            EXPECT_GT(coil.circuits[0].Zone<Region::WetLength>() + coil.circuits[0].Zone<Region::DryLength>(), 0.0);
        } else {
            EXPECT_NEAR(air, Q, 1e-6 * std::fabs(Q));
        }
    }
}

// Vapour under air at 90 C or more is passed over port by port: it leaves
// as it came, and the port counts its own volume filled at its inlet state.
TEST_F(CircuitMarch, PassedOverPortsHoldTheirOwnVolume)
{
    gCoil coil;
    coil.sections.resize(1);
    CoilDimension g = miratest::MicrochannelSection();
    g.returnBendRadius = 0.0;
    coil.sections[0].geometry = g;
    const double Ta = 95.0, RH = 0.05;
    const double W = WairHumidityRatio(Ta, RH), h = WairHTW(Ta, W);
    gCoil_Circuit k;
    k.flowSet = 1;
    k.flowFraction = 1.0;
    k.massFlux = 150.0;
    gCoil_Tube tube;
    tube.segments.resize(2);
    for (gCoil_Segment& s : tube.segments) {
        s.MakePorts(2);
        s.airMassFlux = 3.0;
        s.airInT = Ta, s.airInRH = RH, s.airInW = W, s.airInH = h;
    }
    coil.tubes.push_back(tube);
    k.tubes.push_back(0);
    const double P = Psat(45.0);
    k.inlet = MakeHP(H(P, 2.0, 10.0), P);
    coil.circuits.push_back(k);
    HP state;
    ASSERT_EQ(coil.Cal_HP(coil.sections[0].geometry, 0, state, 1), 0) << HXErrLog.GetText();
    EXPECT_EQ(coil.segmentModel, 6);
    const double v = PropertyTXPth(2, HPtoTXP(k.inlet), false);
    const double volume = g.segmentLength * g.channelFlowArea;
    for (const gCoil_Segment& s : coil.tubes[0].segments) {
        EXPECT_EQ(s.refOut.H, k.inlet.H);
        EXPECT_EQ(s.airOutH, h);
        EXPECT_NEAR(s.innerVolume, 2.0 * volume, 1e-15);
        EXPECT_NEAR(s.charge, 2.0 * volume / v, 1e-12);
    }
}

// A back-row tube takes the mean of the air leaving the two tubes before
// it, weighted by their air mass fluxes; the front row is left alone.
TEST_F(CircuitMarch, BackRowTakesTheWeightedMeanOfItsUpstreamTubes)
{
    gCoil coil = MakeCoil(1, 3, false);
    coil.circuits[0].tubes = {0, 1, 2};
    coil.tubes[2].row = 1;
    coil.tubes[2].upstream[0] = coil.tubes[2].alternateUpstream[0] = 0;
    coil.tubes[2].upstream[1] = coil.tubes[2].alternateUpstream[1] = 1;
    coil.tubes[1].row = 0;
    const double T1 = 30.0, T2 = 40.0;
    const double W1 = WairHumidityRatio(T1, 0.4), W2 = WairHumidityRatio(T2, 0.3);
    for (gCoil_Segment& s : coil.tubes[0].segments) s.airOutW = W1, s.airOutH = WairHTW(T1, W1), s.airMassFlux = 1.0;
    for (gCoil_Segment& s : coil.tubes[1].segments) s.airOutW = W2, s.airOutH = WairHTW(T2, W2), s.airMassFlux = 3.0;
    const gCoil_Segment front = coil.tubes[1].segments[0];
    ASSERT_EQ(coil.UpdateCircuitAirInlets(0), 0) << HXErrLog.GetText();
    const gCoil_Segment& s = coil.tubes[2].segments[1];
    const double W = 0.25 * W1 + 0.75 * W2, h = 0.25 * WairHTW(T1, W1) + 0.75 * WairHTW(T2, W2);
    EXPECT_NEAR(s.airInW, W, 1e-15);
    EXPECT_NEAR(s.airInH, h, 1e-9);
    EXPECT_NEAR(WairHTW(s.airInT, W), h, 1e-3 * std::fabs(h));
    EXPECT_EQ(coil.tubes[1].segments[0].airInH, front.airInH);
}

// A segment never starts more than 200 kPa below the circuit inlet; the
// march keeps the circuit's two-phase length and heat for the heat flux of
// its next march.
TEST_F(CircuitMarch, PressureFloorAndTwoPhaseWorkSums)
{
    gCoil coil = MakeCoil(1, 2, false);
    gCoil_Circuit& k = coil.circuits[0];
    k.inlet = MakeHP(H(k.inlet.P, 0.6), k.inlet.P);
    k.inletRestriction.fixedDrop = 250.0;
    HP state;
    ASSERT_EQ(coil.Cal_HP(coil.sections[0].geometry, 0, state, 0), 0) << HXErrLog.GetText();
    EXPECT_NEAR(coil.tubes[k.tubes[0]].segments[0].refIn.P, k.inlet.P - 200.0, 1e-9);
    EXPECT_GT(k.twoPhaseLength, 0.0);
    EXPECT_NEAR(k.twoPhaseLength, k.Zone<Region::TwoPhaseLength>(), 1e-12);
    EXPECT_GT(k.twoPhaseHeat, 0.0);
    EXPECT_EQ(coil.sections[0].geometry.heatFlux, 0.0);
}

// Two circuits of one section behind unequal inlet restrictions, marched
// and balanced in turn as the circuitry iteration does: the balanced fluxes
// give both circuits the same pressure drop, carry the section's flow and
// average a fraction of 1.
TEST_F(CircuitMarch, MarchAndBalanceEqualiseCircuitDrops)
{
    gCoil coil = MakeCoil(2, 2, false);
    const double Pin = coil.circuits[0].inlet.P, hin = coil.circuits[0].inlet.H;
    const double M = 500.0;
    coil.junctions.resize(2);
    coil.sections[0].junctions = {0, 1};
    coil.sections[0].junctionCount = 2;
    gCoil_Junction& in = coil.junctions[0];
    in.inflow = {-1}, in.outflow = {0, 1}, in.inflowCount = 1, in.outflowCount = 2;
    in.upstream = in.downstream = MakeHP(hin, Pin);
    in.massFlux = M;
    gCoil_Junction& out = coil.junctions[1];
    out.index = 1;
    out.inflow = {0, 1}, out.outflow = {-1}, out.inflowCount = 2, out.outflowCount = 1;
    out.fixedHeaderDrop = in.fixedHeaderDrop = 0.0;
    for (gCoil_Circuit& k : coil.circuits) k.inletJunction = 0, k.outletJunction = 1;
    coil.circuits[0].inletRestriction.dropCoefficient = 1e4;
    coil.circuits[1].inletRestriction.dropCoefficient = 2e5;
    HP state;
    CoilDimension& g = coil.sections[0].geometry;
    const CoilDimension bare = g;
    for (int pass = 0; pass < 8; ++pass) {
        g = bare;
        ASSERT_EQ(coil.Cal_HP(g, 0, state, 0), 0) << HXErrLog.GetText();
        out.upstream.H = 0.5 * (coil.circuits[0].outlet.H + coil.circuits[1].outlet.H);
        const double drop = Pin - 0.5 * (coil.circuits[0].outlet.P + coil.circuits[1].outlet.P);
        ASSERT_EQ(coil.BalanceDPs(g, Pin, drop, 0), 0) << HXErrLog.GetText();
    }
    g = bare;
    ASSERT_EQ(coil.Cal_HP(g, 0, state, 0), 0) << HXErrLog.GetText();
    const gCoil_Circuit& a = coil.circuits[0];
    const gCoil_Circuit& b = coil.circuits[1];
    EXPECT_NEAR(a.inlet.P - a.outlet.P, b.inlet.P - b.outlet.P, 0.1);
    EXPECT_NEAR(a.massFlux + b.massFlux, M, 1e-3 * M);
    EXPECT_GT(a.massFlux, b.massFlux);
    EXPECT_NEAR(0.5 * (a.flowFraction + b.flowFraction), 1.0, 1e-9);
}

// The step by outside fluid, orientation, port count and fin code 205.
TEST(CircuitMarchEdges, SegmentModelTable)
{
    struct Row {
        bool coolant, evaporator;
        int ports;
        bool fin205;
        int model;
    };
    const Row rows[] = {
        {true, true, 1, false, 1},   {true, false, 1, false, 2},  {false, true, 1, false, 3},
        {false, false, 1, false, 4}, {false, true, 3, false, 5},  {true, true, 3, false, 5},
        {false, false, 3, false, 6}, {true, false, 3, false, 7},  {false, false, 1, true, 8},
        {false, true, 1, true, 3},
    };
    for (const Row& r : rows)
        EXPECT_EQ(gCoil::ChooseSegmentModel(r.coolant, r.evaporator, r.ports, r.fin205), r.model)
            << r.coolant << r.evaporator << r.ports << r.fin205;
}

// A microchannel circuit of two tubes whose segments have three ports one
// behind the other in the air: the refrigerant's heat over all ports is the
// air's over all segments, and each port hands its refrigerant to the same
// port of the next segment.
TEST_F(CircuitMarch, PortsInSeriesInTheAir)
{
    for (const bool evaporator : {true, false}) {
        SCOPED_TRACE(evaporator ? "evaporator" : "condenser");
        gCoil coil;
        coil.orientation = evaporator ? 1 : 0;
        coil.sections.resize(1);
        CoilDimension g = miratest::MicrochannelSection();
        g.segmentsPerTube = 3;
        g.returnBendRadius = 0.0;
        coil.sections[0].geometry = coil.geometry = g;
        const double Ta = evaporator ? 26.7 : 35.0, RH = 0.2;
        const double W = WairHumidityRatio(Ta, RH), h = WairHTW(Ta, W);
        gCoil_Circuit k;
        k.flowSet = 1;
        k.flowFraction = 1.0;
        k.massFlux = 150.0;
        for (int t = 0; t < 2; ++t) {
            gCoil_Tube tube;
            tube.index = t;
            tube.segments.resize(3);
            for (gCoil_Segment& s : tube.segments) {
                s.MakePorts(3);
                s.airMassFlux = 3.0;
                s.airInT = Ta, s.airInRH = RH, s.airInW = W, s.airInH = h;
            }
            coil.tubes.push_back(tube);
            k.tubes.push_back(t);
        }
        const double P = evaporator ? Psat(7.0) : Psat(45.0);
        k.inlet = MakeHP(evaporator ? H(P, 0.3) : H(P, 0.9), P);
        coil.circuits.push_back(k);
        HP state;
        ASSERT_EQ(coil.Cal_HP(coil.sections[0].geometry, 0, state, 1), 0) << HXErrLog.GetText();
        EXPECT_EQ(coil.segmentModel, evaporator ? 5 : 6);
        const gCoil_Circuit& c = coil.circuits[0];
        const double mr = c.massFlux * g.channelAreaCopy;
        const double Qref = 3.0 * mr * (c.outlet.H - c.inlet.H);
        double Qair = 0.0;
        for (const gCoil_Tube& t : coil.tubes)
            for (const gCoil_Segment& s : t.segments) Qair += s.airMassFlux * g.minFlowAreaPerSegment * (s.airInH - s.airOutH);
        EXPECT_TRUE(evaporator ? Qref > 0.0 : Qref < 0.0) << Qref;
        // The air state between ports goes through WHtoTP and back.
        EXPECT_NEAR(Qair, Qref, 1e-5 * std::fabs(Qref));
        for (const gCoil_Tube& t : coil.tubes)
            for (int j = 0; j + 1 < 3; ++j)
                for (int p = 0; p < 3; ++p) {
                    EXPECT_EQ(t.segments[j + 1].ports[p].refIn.H, t.segments[j].ports[p].refOut.H);
                    EXPECT_EQ(t.segments[j].ports[p].airOutW, t.segments[j].ports[p].airInW);
                }
        // The air meets the ports in turn: the second port's air is the
        // first port's outlet.
        const gCoil_Segment& s0 = coil.tubes[0].segments[0];
        EXPECT_EQ(s0.ports[1].airInH, s0.ports[0].airOutH);
        EXPECT_EQ(s0.airOutH, s0.ports[2].airOutH);
    }
}

TEST(CircuitMarchEdges, PositionAboveOneIsRefused)
{
    gCoil coil;
    CoilDimension g;
    HP state;
    EXPECT_EQ(coil.Cal_HP(g, 2, state, 0), -1);
    EXPECT_NE(HXErrLog.GetText().find("Wrong position"), std::string::npos);
    HXErrLog.ClearError("test", "");
}

}  // namespace
