// One circuit of the rated coil (two rows of 15 tubes, 3/8 in, louvered
// fins; three circuits of ten tubes), built from its circuitry and geometry
// files, with R410A condensing at 45 C from 20 K superheat and every
// segment fed air at 35 C and one mass flux: rated by the circuit-level
// three-zone solve and by a march of CondTubeWholeSeg along the tube list,
// both against an independent three-zone effectiveness estimate.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "base/ErrLog.h"
#include "coil/CircuitPhaseSolve.h"
#include "coil/CoilHandles.h"
#include "coil/CoilRegistry.h"
#include "coil/CondenserSegments.h"
#include "correlations/AirHeatTransfer.h"
#include "correlations/BendAndHeader.h"
#include "correlations/FinEfficiency.h"
#include "tests/coil/RatedCoilEstimate.h"
#include "tests/coil/SegmentSupport.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int kId = 3077;
constexpr double Ta = 35.0, RH = 0.4;

class RatedCircuit : public segtest::R410ATables {
protected:
    void SetUp() override
    {
        segtest::R410ATables::SetUp();
        ASSERT_EQ(LetCoilFileName(miratest::Fixture("coil/condenser_keyed.txt").string(), kId), 0);
        ASSERT_EQ(BuildCoil(kId), 0) << HXErrLog.GetText();
        ASSERT_EQ(LetCoilTubFinFile(miratest::Fixture("coil/rated_coil_geometry.txt").string(), kId, 0), 0)
            << HXErrLog.GetText();
        coil = &GetCoilObject(kId);
        W = WairHumidityRatio(Ta, RH);
        const double h = WairHTW(Ta, W);
        for (gCoil_Tube& t : coil->tubes)
            for (gCoil_Segment& g : t.segments) {
                g.airInT = Ta, g.airInRH = RH, g.airInW = W, g.airInH = h, g.airMassFlux = Ga;
            }
        RefrDefinition.VoidFractionModel = 3;
    }
    void TearDown() override
    {
        DeleteCoil(kId);
        segtest::R410ATables::TearDown();
    }
    // The circuit marched segment by segment, with its return bends.
    double March(const double in[2], double out[2], double& charge, CoilDimension& cd)
    {
        const gCoil_Circuit& c = coil->circuits[0];
        double ref[2] = {in[0], in[1]};
        charge = 0.0;
        for (std::size_t p = 0; p < c.tubes.size(); ++p) {
            const gCoil_Tube& t = coil->tubes[c.tubes[p]];
            const int n = static_cast<int>(t.segments.size());
            for (int k = 0; k < n; ++k) {
                const gCoil_Segment& g = t.segments[t.direction == 1 ? n - 1 - k : k];
                double hao = 0.0, cv[2] = {0.0, 0.0};
                CondTubeWholeSeg(Gr, ref, g.airMassFlux, g.airInT, g.airInRH, g.airInW, &hao, cv, 1, cd);
                EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
                charge += cv[0];
            }
            if (p + 1 < c.tubes.size()) {
                HP state = MakeHP(ref[0], ref[1]);
                double bend[2] = {0.0, 0.0};
                CondReturnBend(Gr, state, bend, cd);
                EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
                ref[0] = state.H, ref[1] = state.P;
                charge += bend[0];
            }
        }
        out[0] = ref[0], out[1] = ref[1];
        return Gr * cd.channelAreaCopy * (in[0] - out[0]);
    }
    // Three zones of a tube in cross flow with air of capacity C' per metre:
    // the vapour cools exponentially towards the air, the two-phase zone
    // condenses at a constant rate, the liquid takes what length is left.
    double Estimate(double P, double hIn, const CoilDimension& cd, double length, double zone[3])
    {
        CoilDimension work = cd;
        const double L = cd.segmentLength;
        const double mr = Gr * cd.channelAreaCopy;
        const double Cair = Ga * cd.minFlowAreaPerSegment * CPwairTW(Ta, W) / L;  // W/(K m)
        const double ha = ConvCoeffAir(Ta, RH, Ga, work);
        const double Ra = 1.0 / ((FinEffect_Schmidt(ha, work, -999.0) * cd.finSurfacePerSegment +
                                  cd.primarySurfacePerSegment) * ha);
        auto eps = [&](TXP s) {
            const double hi = coiltest::InsideCoefficient(s, Gr, work);
            const double Rz = (Ra + cd.wallResistance + 1.0 / (hi * cd.insideSurfacePerSegment)) * L;  // K m / W
            return 1.0 - std::exp(-1.0 / (Rz * Cair));
        };
        const double Ts = PropertyTXPth(0, MakeTXP(0.0, 1.0, P), false);
        const double hg = Hg(P), hf = Hf(P);
        const TXP in = HPtoTXP(MakeHP(hIn, P));
        const TXP vapour = HPtoTXP(MakeHP(0.5 * (hIn + hg), P));
        const double cpv = (hIn - hg) / (in.T - Ts);
        zone[0] = mr * cpv / (Cair * eps(vapour)) * std::log((in.T - Ta) / (Ts - Ta));
        zone[1] = mr * (hg - hf) / (Cair * eps(MakeTXP(Ts, 0.5, P)) * (Ts - Ta));
        zone[2] = length - zone[0] - zone[1];
        const TXP liquid = MakeTXP(Ts - 3.0, 0.0, P);
        const double cpl = PropertyTXPtr(2, liquid, false);
        const double Ql = mr * cpl * (Ts - Ta) * (1.0 - std::exp(-Cair * eps(liquid) * zone[2] / (mr * cpl)));
        return mr * (hIn - hf) + Ql;
    }
    gCoil* coil = nullptr;
    double W = 0.0;
    double Gr = 90.0;
    static constexpr double Ga = 3.0;
};

TEST_F(RatedCircuit, ThreeZoneSolveAndMarchAgreeWithTheEstimate)
{
    const double P = Psat(45.0);
    const double in[2] = {H(P, 2.0, 20.0), P};
    CoilDimension cd = coil->sections[0].geometry;
    ASSERT_EQ(coil->circuits[0].tubes.size(), 10u);
    ASSERT_EQ(coil->segmentsPerTube, 10);
    coil->circuits[0].massFlux = Gr;

    CoilDimension zones = cd;
    double out[2] = {0.0, 0.0}, cv[2] = {0.0, 0.0};
    StructCond::CircuitPhaseSolve(*coil, 0, 1, in, out, cv, zones);
    ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    const double mr = Gr * cd.channelAreaCopy;
    const double Qzones = mr * (in[0] - out[0]);

    CoilDimension marched = cd;
    double outM[2], chargeM = 0.0;
    const double Qmarch = March(in, outM, chargeM, marched);

    const double length = 10 * coil->segmentsPerTube * cd.segmentLength;
    double zone[3];
    const double Qest = Estimate(P, in[0], cd, length, zone);
    ASSERT_GT(zone[2], 0.1 * length) << "the estimate's circuit should end subcooled";

    EXPECT_NEAR(Qzones, Qest, 0.05 * Qest);
    EXPECT_NEAR(Qmarch, Qest, 0.05 * Qest);
    EXPECT_NEAR(Qzones, Qmarch, 0.03 * Qmarch);
    EXPECT_NEAR(cv[0], chargeM, 0.05 * chargeM);
    EXPECT_NEAR(segtest::TotalLength(zones), length, 1e-9 * length);
    EXPECT_NEAR(segtest::TotalHeat(zones), Qzones, 1e-6 * Qzones);
    // Where the zones end, against the march's own zone lengths.
    EXPECT_NEAR(zones.Acc(Region::VapourLength), marched.Acc(Region::VapourLength),
                0.15 * marched.Acc(Region::VapourLength));
    EXPECT_NEAR(zones.Acc(Region::TwoPhaseLength), marched.Acc(Region::TwoPhaseLength),
                0.10 * marched.Acc(Region::TwoPhaseLength));
    EXPECT_EQ(coil->circuits[0].outlet.H, out[0]);
}

// The zone sequence by the circuit's mass flux: so much refrigerant that the
// superheat is never taken (one vapour zone, no root search), a two-phase
// zone that does not end in the circuit (its outlet quality searched up to
// 0.8), a liquid inlet that is only marched.
struct ZoneCase {
    const char* name;
    double Gr;
    double x;      // inlet: 2 superheated by 20 K, -1 subcooled by 2 K
    int zones;     // bit 0 vapour, 1 two-phase, 2 liquid
};

TEST_F(RatedCircuit, ZoneSequenceByMassFlux)
{
    const ZoneCase cases[] = {{"all_vapour", 4000.0, 2.0, 1}, {"ends_two_phase", 250.0, 2.0, 3},
                              {"liquid_inlet", 90.0, -1.0, 4}};
    const double P = Psat(45.0);
    const double length = 10 * coil->segmentsPerTube * coil->sections[0].geometry.segmentLength;
    for (const ZoneCase& k : cases) {
        SCOPED_TRACE(k.name);
        Gr = k.Gr;
        coil->circuits[0].massFlux = Gr;
        const double in[2] = {H(P, k.x, k.x > 1.0 ? 20.0 : 2.0), P};
        CoilDimension cd = coil->sections[0].geometry;
        double out[2] = {0.0, 0.0}, cv[2] = {0.0, 0.0};
        StructCond::CircuitPhaseSolve(*coil, 0, 0, in, out, cv, cd);
        ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
        const int zones = (cd.Acc(Region::VapourLength) > 0.0 ? 1 : 0) |
                          (cd.Acc(Region::TwoPhaseLength) > 0.0 ? 2 : 0) | (cd.Acc(Region::LiquidLength) > 0.0 ? 4 : 0);
        EXPECT_EQ(zones, k.zones);
        EXPECT_NEAR(segtest::TotalLength(cd), length, 1e-9 * length);
        const double Q = Gr * cd.channelAreaCopy * (in[0] - out[0]);
        EXPECT_GT(Q, 0.0);
        EXPECT_NEAR(segtest::TotalHeat(cd), Q, 1e-6 * Q);
        const TXP outlet = HPtoTXP(MakeHP(out[0], out[1]));
        if (k.zones == 1) {
            EXPECT_EQ(outlet.X, 1.0);
        }
        if (k.zones == 3) {
            EXPECT_GT(outlet.X, 1e-6);
            EXPECT_LE(outlet.X, 0.8 + 1e-9);
        }
        if (k.zones == 4) {
            // Marched as CondTubeWholeSeg would: the same outlet.
            CoilDimension marched = coil->sections[0].geometry;
            double outM[2], charge;
            March(in, outM, charge, marched);
            EXPECT_NEAR(out[0], outM[0], 1e-6 * std::fabs(outM[0]));
        }
    }
}

// A search whose end is already a root within the tolerance returns it at
// once, whichever end it is.
TEST_F(RatedCircuit, ZBrentTakesAnEndThatIsARoot)
{
    const double P = Psat(45.0);
    coil->circuits[0].massFlux = Gr;
    const CoilDimension cd = coil->sections[0].geometry;
    SegLContext c;
    c.tolerance = 1e-6;
    c.circuit = 0;
    c.Gr = Gr;
    c.cd = cd;
    c.tubeLength = coil->segmentsPerTube * cd.segmentLength;
    c.hIn = c.hOut = H(P, 2.0, 20.0);
    c.PIn = c.POut = P;
    const double length = 10 * c.tubeLength;
    const double root = ZBrent(*coil, 1e-6, length, 1e-6, c);
    ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    ASSERT_LE(std::fabs(CircuitPhaseL(*coil, root, c)), 1e-6);
    EXPECT_EQ(ZBrent(*coil, 1e-6, root, 1e-6, c), root);
    EXPECT_EQ(ZBrent(*coil, root, length, 1e-6, c), root);
    // Ends of one sign: no root, an error row, b.
    EXPECT_EQ(ZBrent(*coil, 1e-6, 0.5 * root, 1e-6, c), 0.5 * root);
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
    EXPECT_NE(HXErrLog.GetText().find("Zbrent.Root must be bracketed"), std::string::npos) << HXErrLog.GetText();
}

}  // namespace
