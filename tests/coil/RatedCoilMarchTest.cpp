// The rated coil (two rows of 15 tubes, 3/8 in, louvered fins; three
// circuits of ten tubes) built from its circuitry and geometry files and
// marched circuit by circuit, as a condenser and reversed as an evaporator,
// with the inlet states, mass fluxes and front-row air that the headers and
// the air distribution would set. The march is repeated until the back
// row's air inlets (the front row's outlets) settle, as the circuitry
// iteration does.
//
// Checks: every segment's air heat adds up to the refrigerant's (the water
// condensed on a wet coil leaving at the surface temperature), and the
// capacity against two cross-flow rows in series at the saturation
// temperature, each with half the coil's UA (sensible rows by
// 1 - exp(-NTU), against an isothermal refrigerant).

#include <gtest/gtest.h>

#include <cmath>

#include "base/ErrLog.h"
#include "coil/CircuitMarch.h"
#include "coil/CoilHandles.h"
#include "coil/CoilRegistry.h"
#include "tests/coil/SegmentSupport.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int kId = 3078;

class RatedCoilMarch : public segtest::R410ATables {
protected:
    void SetUp() override
    {
        segtest::R410ATables::SetUp();
        ASSERT_EQ(LetCoilFileName(miratest::Fixture("coil/condenser_keyed.txt").string(), kId), 0);
        ASSERT_EQ(BuildCoil(kId), 0) << HXErrLog.GetText();
        ASSERT_EQ(LetCoilTubFinFile(miratest::Fixture("coil/rated_coil_geometry.txt").string(), kId, 0), 0)
            << HXErrLog.GetText();
        coil = &GetCoilObject(kId);
    }
    void TearDown() override
    {
        DeleteCoil(kId);
        segtest::R410ATables::TearDown();
    }

    struct Result {
        double Qref = 0.0;       // refrigerant heat, W, positive into the refrigerant
        double Qair = 0.0;       // air heat loss over every segment, W
        double water = 0.0;      // condensed water, kg/s
        double UA = 0.0;         // sum of the circuits' UA totals, W/K
        double airFlow = 0.0;    // kg/s through the front row
        double Tsat = 0.0;       // mean of the circuit inlet and outlet saturation temperatures
        double wetLength = 0.0;
    };

    Result Rate(double Ta, double RH, double Ga, double P, double x, double G, int wetModel)
    {
        Result r;
        CoilDimension& g = coil->sections[0].geometry;
        g.wetModel = static_cast<std::uint8_t>(wetModel);
        const double W = WairHumidityRatio(Ta, RH), h = WairHTW(Ta, W);
        for (gCoil_Tube& t : coil->tubes)
            for (gCoil_Segment& s : t.segments) {
                s.airInT = Ta, s.airInRH = RH, s.airInW = W, s.airInH = h, s.airMassFlux = Ga;
                s.airOutW = W, s.airOutH = h;
            }
        const HP in = MakeHP(H(P, x), P);
        for (gCoil_Circuit& c : coil->circuits) {
            c.flowSet = 1;
            c.massFlux = G;
            c.givenInlet[0] = -999.0;
            c.inlet = in;
            c.twoPhaseLength = c.twoPhaseHeat = 0.0;
        }
        HP state;
        for (int pass = 0; pass < 8; ++pass) {
            for (gCoil_Circuit& c : coil->circuits) c.equalNumber = -1;
            const CoilDimension entry = g;
            EXPECT_EQ(coil->Cal_HP(g, 0, state, 1), 0) << HXErrLog.GetText();
            if (HXErrLog.ErrFlag) return r;
            for (Region z : kZoneTotalOrder) g.Acc(z) = entry.Acc(z);
        }
        const double At = g.tubeFlowArea, Amin = g.minFlowAreaPerSegment;
        double TsatSum = 0.0;
        for (const gCoil_Circuit& c : coil->circuits) {
            r.Qref += G * At * (c.outlet.H - c.inlet.H);
            r.UA += c.Zone<Region::TwoPhaseUA>() + c.Zone<Region::VapourUA>() + c.Zone<Region::LiquidUA>();
            r.wetLength += c.Zone<Region::WetLength>();
            TsatSum += PropertyTXPth(0, MakeTXP(0.0, 0.5, c.inlet.P), false) +
                       PropertyTXPth(0, MakeTXP(0.0, 0.5, c.outlet.P), false);
        }
        r.Tsat = TsatSum / (2.0 * coil->circuits.size());
        for (const gCoil_Tube& t : coil->tubes)
            for (const gCoil_Segment& s : t.segments) {
                const double ma = s.airMassFlux * Amin;
                r.Qair += ma * (s.airInH - s.airOutH);
                r.water += ma * (s.airInW - s.airOutW);
                if (t.row == 0) r.airFlow += ma;
            }
        return r;
    }

    // Two rows in series, each a cross flow of the air against refrigerant
    // at Tsat with half the UA: the heat the air gives (negative when it
    // takes heat).
    static double TwoRows(double Ta, double Tsat, double UA, double C)
    {
        const double eps = 1.0 - std::exp(-0.5 * UA / C);
        const double Q1 = C * (Ta - Tsat) * eps;
        const double T1 = Ta - Q1 / C;
        return Q1 + C * (T1 - Tsat) * eps;
    }

    gCoil* coil = nullptr;
};

TEST_F(RatedCoilMarch, CondenserMatchesTwoCrossFlowRows)
{
    const double Ta = 35.0, RH = 0.4;
    // Two-phase throughout: enough flux that the refrigerant leaves wet.
    const Result r = Rate(Ta, RH, 2.5, Psat(45.0), 0.95, 350.0, 0);
    ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    ASSERT_LT(r.Qref, 0.0);
    EXPECT_EQ(coil->segmentModel, 4);
    EXPECT_NEAR(r.Qair, r.Qref, 5e-3 * std::fabs(r.Qref));
    const double C = r.airFlow * CPwairTW(Ta, WairHumidityRatio(Ta, RH));
    const double estimate = TwoRows(Ta, r.Tsat, r.UA, C);
    EXPECT_NEAR(r.Qref, estimate, 0.05 * std::fabs(estimate)) << "UA " << r.UA << " Tsat " << r.Tsat;
}

TEST_F(RatedCoilMarch, EvaporatorBalancesAndMatchesTwoRowsWhenDry)
{
    coil->ReverseFlowDirection();
    coil->orientation = 1;
    // Air at 26.7 C with 19.4 C wet bulb (RH 0.51) over R410A at 7 C:
    // dehumidified, so the air heat is the refrigerant's plus the enthalpy
    // of the water, which leaves between the refrigerant and air
    // temperatures.
    const Result wet = Rate(26.7, 0.51, 2.5, Psat(7.0), 0.2, 300.0, 1);
    ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    EXPECT_EQ(coil->segmentModel, 3);
    ASSERT_GT(wet.Qref, 0.0);
    EXPECT_GT(wet.water, 0.0);
    EXPECT_GT(wet.wetLength, 0.0);
    const double hwLow = (4.1877 * 6.0 + 0.0594) * 1000.0, hwHigh = (4.1877 * 26.7 + 0.0594) * 1000.0;
    EXPECT_GE(wet.Qair, wet.Qref + wet.water * hwLow - 5e-3 * wet.Qref);
    EXPECT_LE(wet.Qair, wet.Qref + wet.water * hwHigh + 5e-3 * wet.Qref);
    EXPECT_NEAR(wet.Qair - wet.water * (4.1877 * 10.0 + 0.0594) * 1000.0, wet.Qref, 5e-3 * wet.Qref);

    // Dry air (RH 0.1) over the same coil: the sensible two-row form.
    const Result dry = Rate(26.7, 0.1, 2.5, Psat(7.0), 0.2, 300.0, 1);
    ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    EXPECT_EQ(dry.water, 0.0);
    EXPECT_NEAR(dry.Qair, dry.Qref, 5e-3 * dry.Qref);
    const double C = dry.airFlow * CPwairTW(26.7, WairHumidityRatio(26.7, 0.1));
    const double estimate = TwoRows(26.7, dry.Tsat, dry.UA, C);
    EXPECT_NEAR(dry.Qref, estimate, 0.05 * estimate) << "UA " << dry.UA << " Tsat " << dry.Tsat;
    // The wet coil does more than the dry one.
    EXPECT_GT(wet.Qref, dry.Qref);
}

}  // namespace
