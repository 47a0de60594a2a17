// Condensing segments against closed forms: a superheated-vapour segment
// against the cross-flow effectiveness with the refrigerant mixed, a
// two-phase segment against Q = C_a (1 - exp(-NTU)) (T_sat - T_a), a wet
// sub-region against the enthalpy-potential form with the saturated-air
// slope; the adiabatic segment, the friction of a split segment, a
// supercritical inlet and the tank's limits.

#include <gtest/gtest.h>

#include <cmath>

#include "base/ErrLog.h"
#include "coil/CondenserSegments.h"
#include "coil/CoolantSegments.h"
#include "coil/WetSegments.h"
#include "correlations/AirHeatTransfer.h"
#include "correlations/Condensing.h"
#include "correlations/FinEfficiency.h"
#include "correlations/InTubeFriction.h"
#include "tests/coil/SegmentSupport.h"
#include "tests/support/CoilSections.h"

namespace {

class SegmentClosedForms : public segtest::R410ATables {
protected:
    static constexpr double Ta = 35.0, RH = 0.4;
    double W = 0.0;
    CoilDimension cd = miratest::LouveredSection38();
    void SetUp() override
    {
        segtest::R410ATables::SetUp();
        W = WairHumidityRatio(Ta, RH);
    }
    // Rates one dry segment; returns the refrigerant's heat.
    double Dry(double Gr, double ref[2], double Ga)
    {
        double hao = 0.0, cv[2];
        const double h0 = ref[0];
        CondTubeWholeSeg(Gr, ref, Ga, Ta, RH, W, &hao, cv, 0, cd);
        EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
        return Gr * cd.channelAreaCopy * (h0 - ref[0]);
    }
};

TEST_F(SegmentClosedForms, SuperheatedVapourFollowsCrossFlowEffectiveness)
{
    const double P = Psat(45.0), Gr = 100.0, Ga = 3.0;
    double ref[2] = {H(P, 2.0, 30.0), P};
    const double hIn = ref[0];
    const double Tin = HPtoTXP(MakeHP(hIn, P)).T;
    const double Q = Dry(Gr, ref, Ga);
    ASSERT_GT(cd.Acc(Region::VapourLength), 0.0);
    ASSERT_EQ(cd.Acc(Region::TwoPhaseLength), 0.0);
    // Capacity rates: the refrigerant's at the segment's mean state.
    const double mr = Gr * cd.channelAreaCopy;
    const TXP mean = HPtoTXP(MakeHP(0.5 * (hIn + ref[0]), 0.5 * (P + ref[1])));
    const double Cr = mr * PropertyTXPtr(2, mean, false);
    const double Ca = Ga * cd.minFlowAreaPerSegment * CPwairTW(Ta, W);
    const double UA = cd.Acc(Region::VapourUA);
    const double Cmin = std::min(Cr, Ca), Cmax = std::max(Cr, Cmin == Cr ? Ca : Cr);
    const double ntu = UA / Cmin, cr = Cmin / Cmax;
    // Mixed refrigerant: C_max mixed when the air is C_min.
    const double eff = Ca < Cr ? (1.0 - std::exp(-cr * (1.0 - std::exp(-ntu)))) / cr
                               : 1.0 - std::exp(-(1.0 - std::exp(-cr * ntu)) / cr);
    EXPECT_NEAR(Q, eff * Cmin * (Tin - Ta), 2e-3 * Q);
}

TEST_F(SegmentClosedForms, TwoPhaseFollowsSaturatedCrossFlow)
{
    const double P = Psat(45.0), Gr = 300.0, Ga = 3.0;
    double ref[2] = {H(P, 0.5), P};
    const double hIn = ref[0];
    const double Q = Dry(Gr, ref, Ga);
    const TXP mean = HPtoTXP(MakeHP(0.5 * (hIn + ref[0]), 0.5 * (P + ref[1])));
    const double Ca = Ga * cd.minFlowAreaPerSegment * CPwairTW(Ta, W);
    const double UA = cd.Acc(Region::TwoPhaseUA);
    EXPECT_NEAR(Q, Ca * (1.0 - std::exp(-UA / Ca)) * (mean.T - Ta), 1e-3 * Q);
    // The sub-region's UA is that of its resistances in series.
    const double ha = ConvCoeffAir(Ta, RH, Ga, cd);
    const double Ra = 1.0 / ((FinEffect_Schmidt(ha, cd, -999.0) * cd.finSurfacePerSegment +
                              cd.primarySurfacePerSegment) * ha);
    const double hi = cd.workCoeff[WorkCoeff::LastInsideCoeff];
    EXPECT_NEAR(1.0 / UA, Ra + cd.wallResistance + 1.0 / (hi * cd.insideSurfacePerSegment), 1e-9 / UA);
}

TEST_F(SegmentClosedForms, WetSubRegionFollowsEnthalpyPotential)
{
    // The length function on its own over half a segment, its context set
    // the way the whole-segment model sets it.
    cd = miratest::LouveredSection38(FinType::PlainWetCondensing);
    const double P = Psat(45.0), Gr = 300.0, Ga = 3.0;
    const double hd = ConvCoeffAir(Ta, RH, Ga, cd);
    const double hw = cd.wetCoefficientRatio * hd;
    SegLContext c;
    c.Gr = Gr;
    c.hIn = c.hOut = H(P, 0.5);
    c.PIn = c.POut = P;
    c.outsideFlux = Ga;
    c.outsideT = Ta;
    c.outsideSecond = RH;
    c.cd = cd;
    c.outsideCp = CPwairTW(Ta, W);
    c.airInW = W;
    c.airInH = WairHTW(Ta, W);
    c.hDry = hd;
    c.etaDry = FinEffect_Schmidt(hd, cd, -999.0);
    c.hWet = hw;
    c.etaWet = FinEffect_Schmidt(hw, cd, -999.0);
    c.wetModel = 1;
    c.tolerance = 1e-6;
    const double L = cd.segmentLength, x = 0.5 * L;
    CondTubeL_Wet(x, &c);
    ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    ASSERT_GT(c.surfaceT, WPtoTP(W, 1.0).T);
    const double mr = Gr * cd.channelAreaCopy;
    const double ma = Ga * cd.minFlowAreaPerSegment * x / L;
    const double Q = mr * (c.hIn - c.hOut);
    // The air takes the heat, the water it gives up counted at the surface.
    const double water = ma * (W - c.airOutW) * (4.1877 * c.surfaceT + 0.0594) * 1000.0;
    EXPECT_NEAR(ma * (c.airOutH - c.airInH) + water, Q, 1e-9 * Q);

    // Threlkeld's form at the refrigerant's mean temperature, the
    // resistances of the sub-region (L/x those of the segment).
    const TXP mean = HPtoTXP(MakeHP(0.5 * (c.hIn + c.hOut), 0.5 * (c.PIn + c.POut)));
    const double hs = SatWairH(mean.T);
    const double cs = (hs - SatWairH(mean.T - 0.1)) / 0.1;
    const double Afin = cd.finSurfacePerSegment, Ab = cd.primarySurfacePerSegment;
    const double etaf = FinEffect_Schmidt(hw / c.outsideCp, cd, cd.finConductivity / cs);
    const double Row = 1.0 / ((1.0 - Afin / (Afin + Ab) * (1.0 - etaf)) * hw * (Afin + Ab)) * L / x;
    const double hi = c.cd.workCoeff[WorkCoeff::LastInsideCoeff];
    const double Ri = 1.0 / (hi * cd.insideSurfacePerSegment) * L / x;
    const double Rw = cd.wallResistance * L / x;
    const double ntu = 1.0 / (ma * (cs * (Rw + Ri) + c.outsideCp * Row));
    EXPECT_NEAR(Q, ma * (1.0 - std::exp(-ntu)) * (hs - c.airInH), 1e-3 * Q);
}

TEST_F(SegmentClosedForms, NoAirFlowIsAdiabaticWithOneSegmentsFriction)
{
    const double P = Psat(45.0), Gr = 300.0;
    for (double Ga : {0.0, 1e-6}) {
        cd = miratest::LouveredSection38();
        double ref[2] = {H(P, 0.5), P};
        const double expected = FricDP(HPtoTXP(MakeHP(ref[0], P)), Gr, 100.0, cd);
        const double hIn = ref[0];
        double hao = 0.0, cv[2];
        CondTubeWholeSeg(Gr, ref, Ga, Ta, RH, W, &hao, cv, 1, cd);
        ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
        EXPECT_EQ(ref[0], hIn);
        EXPECT_NEAR(P - ref[1], expected, 1e-12 * expected);
        EXPECT_EQ(hao, WairHTW(Ta, W));
        EXPECT_EQ(segtest::TotalLength(cd), 0.0);
        EXPECT_EQ(segtest::TotalHeat(cd), 0.0);
        EXPECT_GT(cd.Acc(Region::TwoPhaseCharge), 0.0);
        EXPECT_EQ(cd.Acc(Region::TwoPhaseVolume), cd.segmentLength * cd.channelFlowArea);
        // At exactly 1e-6 the coefficient is still worked out and kept.
        EXPECT_EQ(cd.workCoeff[WorkCoeff::LastAirCoeff] > 0.0, Ga > 0.0);
    }
}

TEST_F(SegmentClosedForms, SplitSegmentCountsOneSegmentsFriction)
{
    // Vapour that reaches the liquid inside one segment: three sub-regions,
    // whose friction shares add up to one segment's drop, between the drops
    // at the inlet and at the outlet state. At this flux the air could take
    // some 40 % more than the refrigerant gives up down to its bubble
    // point, so the liquid takes a good part of the segment whatever the
    // fluid's exact latent heat.
    const double P = Psat(45.0), Gr = 2.0;
    double ref[2] = {H(P, 2.0, 0.3), P};
    const TXP in = HPtoTXP(MakeHP(ref[0], P));
    Dry(Gr, ref, 6.0);
    ASSERT_GT(cd.Acc(Region::LiquidLength), 0.0);
    ASSERT_GT(cd.Acc(Region::VapourLength), 0.0);
    const TXP out = HPtoTXP(MakeHP(ref[0], ref[1]));
    const double atIn = FricDP(in, Gr, 100.0, cd), atOut = FricDP(out, Gr, 100.0, cd);
    const double drop = P - ref[1];
    EXPECT_GT(drop, 0.0);
    EXPECT_LT(drop, 1.05 * std::max(atIn, atOut));
}

TEST_F(SegmentClosedForms, NoSaturationLineAtOrAboveTheCriticalPressure)
{
    // A gas cooler's states have no line to reach: the residual is 0, never
    // a division by a vanishing latent heat, and no table is read there.
    const double Pc = RefrDefinition.GetCriticalPressure();
    ASSERT_GT(Pc, 0.0);
    for (double P : {Pc, Pc + 500.0}) {
        double res = -5.0, latent = -5.0;
        EXPECT_TRUE(CondSegment::SaturationResidual(400000.0, P, 1.0, 0.0, "test", "g", "f", res, latent));
        EXPECT_EQ(res, 0.0);
        EXPECT_EQ(latent, 0.0);
        EXPECT_EQ(HXErrLog.ErrFlag, 0);
    }
    double res = 0.0, latent = 0.0;
    const double P = Psat(45.0);
    ASSERT_TRUE(CondSegment::SaturationResidual(H(P, 0.25), P, 0.5, 0.0, "test", "g", "f", res, latent));
    EXPECT_NEAR(res, 0.25, 1e-12);
    EXPECT_NEAR(latent, Hg(P) - Hf(P), 1e-9);
}

TEST_F(SegmentClosedForms, TankNeverHeatsNorSubcoolsBelowItself)
{
    ASSERT_EQ(CoolantDefinition.LetCoolantType(0, MIRA_DATA_DIR), 0) << HXErrLog.GetText();
    CoolantDefinition.LetCoolantMode(1);
    const double P = Psat(45.0);
    struct {
        double Tref, Ttank;
    } cases[] = {{20.0, 40.0}, {44.0, 43.5}, {40.0, 30.0}};
    for (const auto& k : cases) {
        cd = miratest::LouveredSection38();
        cd.finType = FinType::TubeInCoolant;
        cd.radialFinHeight = 0.0;
        double ref[2] = {TXPtoHP(MakeTXP(k.Tref, 0.0, P)).H, P};
        const double hIn = ref[0];
        double hco = 0.0, cv[2];
        CoolantCondTubeWholeSeg(10.0, ref, 0.0, k.Ttank, 0.0, 0.0, &hco, cv, 0, cd, 1, -1000.0);
        ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
        const double floor = TXPtoHP(MakeTXP(k.Ttank, 0.0, P)).H;
        EXPECT_LE(ref[0], hIn) << k.Tref;
        EXPECT_GE(ref[0], std::min(hIn, floor) - 1e-9) << k.Tref;
        if (k.Tref > k.Ttank) {
            EXPECT_LT(ref[0], hIn) << k.Tref;
        }
    }
}

}  // namespace

namespace {

// A multi-port segment counts its ports in the totals, not in its own charge
// and volume; a given outside coefficient is taken as it is.
TEST_F(SegmentClosedForms, PortsMultiplyTheTotalsAndAGivenCoefficientStands)
{
    ASSERT_EQ(CoolantDefinition.LetCoolantType(0, MIRA_DATA_DIR), 0) << HXErrLog.GetText();
    CoolantDefinition.LetCoolantMode(1);
    const double P = Psat(45.0);
    CoilDimension base = miratest::LouveredSection38();
    base.finType = FinType::PlateCallerCoeff;
    base.flowArrangement = 1;
    base.F1 = 2.0;
    CoilDimension one = base, four = base;
    double ref1[2] = {H(P, 2.0, 0.3), P}, ref4[2] = {ref1[0], P};
    double h1 = 0.0, h4 = 0.0, cv1[2], cv4[2];
    const double hi1 = CoolantCondTubeWholeSeg(50.0, ref1, 30.0, 30.0, 0.0, 0.0, &h1, cv1, 1, one, 1, 2500.0);
    CoolantCondTubeWholeSeg(50.0, ref4, 30.0, 30.0, 0.0, 0.0, &h4, cv4, 1, four, 4, 2500.0);
    ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    ASSERT_GT(one.Acc(Region::VapourLength), 0.0);
    ASSERT_GT(one.Acc(Region::TwoPhaseLength), 0.0);
    for (int r = 0; r < kRegionCount; ++r) {
        EXPECT_NEAR(four.region[r], 4.0 * one.region[r], 1e-12 * std::fabs(four.region[r])) << r;
    }
    EXPECT_NEAR(four.segmentTwoPhaseHeat, 4.0 * one.segmentTwoPhaseHeat, 1e-9 * four.segmentTwoPhaseHeat);
    EXPECT_EQ(cv4[0], cv1[0]);
    EXPECT_EQ(cv4[1], cv1[1]);
    EXPECT_EQ(ref4[0], ref1[0]);
    EXPECT_EQ(one.workCoeff[WorkCoeff::LastAirCoeff], 2500.0);
    EXPECT_EQ(one.airSideResistance, 1.0 / (2500.0 * one.primarySurfacePerSegment));
    // The inside coefficient back from the segment's UA with 2500 outside.
    const double UA = one.Acc(Region::VapourUA) + one.Acc(Region::TwoPhaseUA);
    EXPECT_NEAR(hi1, 1.0 / ((1.0 / UA - 1.0 / (2500.0 * one.primarySurfacePerSegment)) * one.insideSurfacePerSegment),
                1e-9 * hi1);
}

}  // namespace

namespace {

// A segment that cannot be rated fails with its row and leaves the state
// as it was: no refrigerant flow, or an inlet outside the tables.
TEST_F(SegmentClosedForms, UnratableSegmentsFailWithTheirRow)
{
    const double P = Psat(45.0);
    struct {
        const char* name;
        double Gr, h;
        const char* row;
    } cases[] = {{"no_flow", 0.0, H(P, 0.5), "CondTubeWholeSeg.no refrigerant flow"},
                 {"outside_tables", 300.0, -1.0e7, "CondTubeL_new.TXPi"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        for (int model = 0; model < 3; ++model) {
            HXErrLog.ClearError("test", "");
            CoilDimension section = miratest::LouveredSection38();
            double ref[2] = {k.h, P}, cv[2] = {0.0, 0.0};
            if (model == 0) {
                double hao = 0.0;
                CondTubeWholeSeg(k.Gr, ref, 3.0, Ta, RH, W, &hao, cv, 1, section);
            } else if (model == 1) {
                const double airIn[2] = {Ta, RH}, airInWH[2] = {W, WairHTW(Ta, W)};
                double airOut[2];
                CondTubeWholeSegWet(k.Gr, ref, 3.0, airIn, airInWH, airOut, cv, 1, section);
            } else {
                double hco = 0.0;
                CoolantCondTubeWholeSeg(k.Gr, ref, 30.0, 30.0, 0.0, 0.0, &hco, cv, 1, section, 1, 2500.0);
            }
            EXPECT_EQ(HXErrLog.ErrFlag, 1) << model;
            EXPECT_NE(HXErrLog.GetText().find(k.row), std::string::npos) << model << HXErrLog.GetText();
            EXPECT_EQ(ref[0], k.h);
            EXPECT_EQ(ref[1], P);
            EXPECT_EQ(segtest::TotalLength(section), 0.0);
        }
    }
}

}  // namespace
