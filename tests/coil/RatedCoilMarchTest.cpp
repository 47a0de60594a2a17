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
// 1 - exp(-NTU), against an isothermal refrigerant): once with the UA the
// march totals, once with a UA built from the correlations over the section
// geometry. The wet coil against the same two rows by the enthalpy
// potential, its conductances from the correlations too.

#include <gtest/gtest.h>

#include <cmath>

#include "base/ErrLog.h"
#include "coil/CircuitMarch.h"
#include "coil/CoilHandles.h"
#include "coil/CoilRegistry.h"
#include "correlations/AirHeatTransfer.h"
#include "correlations/Condensing.h"
#include "correlations/Evaporating.h"
#include "correlations/FinEfficiency.h"
#include "properties/aircoolant/WairPropertyFunctions.h"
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


    // One row of the section from its geometry: half the coil's segments.
    struct Row {
        double Afin = 0.0, Ab = 0.0, Ai = 0.0, Rwall = 0.0;
        double airFlow = 0.0;  // kg/s through the face
    };
    Row RowOfSection(double Ga) const
    {
        const CoilDimension& cd = coil->sections[0].geometry;
        int segments = 0;
        for (const gCoil_Tube& t : coil->tubes) segments += static_cast<int>(t.segments.size());
        const double perRow = 0.5 * segments;
        Row row;
        row.Afin = cd.finSurfacePerSegment * perRow;
        row.Ab = cd.primarySurfacePerSegment * perRow;
        row.Ai = cd.insideSurfacePerSegment * perRow;
        const double pi = std::acos(-1.0), Do = cd.outsideDiameter;
        row.Rwall = std::log(Do / (Do - 2.0 * cd.wallThickness)) /
                    (2.0 * pi * cd.wallConductivity * cd.segmentLength * perRow);
        for (const gCoil_Tube& t : coil->tubes)
            if (t.row == 0) row.airFlow += Ga * cd.minFlowAreaPerSegment * static_cast<double>(t.segments.size());
        return row;
    }

    // The two-phase coefficient (boiling, or the condensing entry) averaged
    // over a circuit's quality range, at the heat flux q.
    static double MeanInsideCoefficient(bool boiling, double P, double xIn, double xOut, double G, double q,
                                        CoilDimension& cd)
    {
        const double hf = H(P, 0.0), hfg = H(P, 1.0) - hf;
        cd.heatFlux = q;
        constexpr int kPoints = 8;
        double h = 0.0;
        for (int k = 0; k <= kPoints; ++k) {
            const TXP s = HPtoTXP(MakeHP(hf + (xIn + (xOut - xIn) * k / kPoints) * hfg, P));
            const double hk = boiling ? ConvCoeffEvapTP(s, G, cd) : ConvCoeffInside(s, G, cd.innerDiameter, cd);
            h += ((k == 0 || k == kPoints) ? 0.5 : 1.0) * hk / kPoints;
        }
        return h;
    }

    // The quality a circuit's refrigerant leaves at when the coil takes Q
    // (W, positive into the refrigerant) in equal shares.
    double OutletQuality(double P, double xIn, double G, double Q) const
    {
        const double hfg = H(P, 1.0) - H(P, 0.0);
        const double mr = G * coil->sections[0].geometry.tubeFlowArea;
        return xIn + Q / (static_cast<double>(coil->circuits.size()) * mr * hfg);
    }

    // The sensible two-row estimate with its UA from the correlations: dry
    // air coefficient and fin efficiency at the face conditions, the wall,
    // and the inside coefficient over the quality range the estimate's own
    // heat gives. The heat the air gives, as TwoRows.
    double DryTwoRowsFromCorrelations(double Ta, double RH, double Ga, double Tsat, double xIn, double G, bool boiling)
    {
        CoilDimension cd = coil->sections[0].geometry;
        const Row row = RowOfSection(Ga);
        const double hd = cd.F1 * ConvCoeffAir(Ta, RH, Ga, cd);
        const double etad = FinEffect_Schmidt(hd, cd, -999.0);
        const double Rout = 1.0 / ((etad * row.Afin + row.Ab) * hd);
        const double C = row.airFlow * CPwairTW(Ta, WairHumidityRatio(Ta, RH));
        const double P = Psat(Tsat);
        double Qair = 0.0;
        for (int iteration = 0; iteration < 30; ++iteration) {
            const double Qref = Qair;  // the air gives what the refrigerant takes
            const double hi = cd.F2 * MeanInsideCoefficient(boiling, P, xIn, OutletQuality(P, xIn, G, Qref), G,
                                                             std::fabs(Qref) / (2.0 * row.Ai) + 1.0, cd);
            const double UArow = 1.0 / (row.Rwall + 1.0 / (hi * row.Ai) + Rout);
            Qair = TwoRows(Ta, Tsat, 2.0 * UArow, C);
        }
        return Qair;
    }

    // The wet coil by the enthalpy potential (Threlkeld; Braun, Klein and
    // Mitchell): each row a surface against refrigerant at Tsat, the air's
    // enthalpy driven towards that of saturated air at Tsat. The overall
    // wet conductance per unit enthalpy is 1 / (b (R_wall + R_in) + cp R_o,wet),
    // b the slope of the saturated-air enthalpy between the refrigerant and
    // the row's wall temperature, R_o,wet the wet surface with its fin
    // efficiency in the mass-transfer form (h/cp against k/b); the row's
    // effectiveness against an isothermal refrigerant is 1 - exp(-NTU). Every
    // conductance comes from the correlations over the section geometry:
    // the air coefficient at the face conditions, the boiling coefficient
    // averaged over the quality the estimate's own heat gives each circuit.
    struct WetEstimate {
        double Q = 0.0;  // W into the refrigerant
        double xOut = 0.0;
    };
    WetEstimate WetTwoRows(double Ta, double RH, double Ga, double Tsat, double xIn, double G)
    {
        CoilDimension cd = coil->sections[0].geometry;
        const Row row = RowOfSection(Ga);
        const double Ao = row.Afin + row.Ab, ma = row.airFlow;
        const double W = WairHumidityRatio(Ta, RH), hIn = WairHTW(Ta, W), cpa = CPwairTW(Ta, W);
        // The call leaves the wet-to-dry coefficient ratio in the record.
        const double hAir = ConvCoeffAir(Ta, RH, Ga, cd);
        const double hWet = cd.F4 * cd.wetCoefficientRatio * hAir;
        const double P = Psat(Tsat);
        const double hsRef = SatWairH(Tsat);

        WetEstimate e;
        e.xOut = xIn;
        double Q = 0.0, Tw[2] = {Tsat + 2.0, Tsat + 2.0};
        for (int iteration = 0; iteration < 30; ++iteration) {
            const double hi = cd.F2 * MeanInsideCoefficient(true, P, xIn, e.xOut, G, Q / (2.0 * row.Ai) + 1.0, cd);
            const double Rin = 1.0 / (hi * row.Ai);
            double h = hIn, Qsum = 0.0;
            for (int r = 0; r < 2; ++r) {
                const double b = (SatWairH(Tw[r]) - hsRef) / (Tw[r] - Tsat);
                const double etaf = FinEffect_Schmidt(hWet / cpa, cd, cd.finConductivity / b);
                const double etao = 1.0 - row.Afin / Ao * (1.0 - etaf);
                const double UAstar = 1.0 / (b * (row.Rwall + Rin) + cpa / (etao * hWet * Ao));
                const double eps = 1.0 - std::exp(-UAstar / ma);
                const double Qrow = ma * (h - hsRef) * eps;
                h -= Qrow / ma;
                Qsum += Qrow;
                Tw[r] = Tsat + Qrow * (row.Rwall + Rin);
            }
            Q = Qsum;
            e.xOut = OutletQuality(P, xIn, G, Q);
        }
        e.Q = Q;
        return e;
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
    // The same rows with their UA from the correlations.
    const double fromCorrelations = DryTwoRowsFromCorrelations(Ta, RH, 2.5, r.Tsat, 0.95, 350.0, false);
    EXPECT_NEAR(r.Qref, fromCorrelations, 0.05 * std::fabs(fromCorrelations));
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
    const double fromCorrelations = DryTwoRowsFromCorrelations(26.7, 0.1, 2.5, dry.Tsat, 0.2, 300.0, true);
    EXPECT_NEAR(dry.Qref, fromCorrelations, 0.05 * fromCorrelations);
    // The wet coil does more than the dry one.
    EXPECT_GT(wet.Qref, dry.Qref);
}

}  // namespace

namespace {

TEST_F(RatedCoilMarch, WetEvaporatorMatchesTheEnthalpyPotentialOfTwoRows)
{
    coil->ReverseFlowDirection();
    coil->orientation = 1;
    // 26.7 C dry bulb, 19.4 C wet bulb (RH 0.51, dew point near 16 C) over
    // R410A at 7 C: every surface below the dew point. Enough flux that the
    // refrigerant leaves two-phase, as the estimate takes it isothermal.
    const double Ta = 26.7, RH = 0.51, Ga = 2.5, xIn = 0.2, G = 300.0;
    const Result r = Rate(Ta, RH, Ga, Psat(7.0), xIn, G, 1);
    ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    ASSERT_GT(r.Qref, 0.0);
    EXPECT_GT(r.water, 0.0);
    double tubeLength = 0.0;
    for (const gCoil_Tube& t : coil->tubes)
        tubeLength += coil->sections[0].geometry.segmentLength * static_cast<double>(t.segments.size());
    EXPECT_NEAR(r.wetLength, tubeLength, 1e-9 * tubeLength);
    const WetEstimate e = WetTwoRows(Ta, RH, Ga, r.Tsat, xIn, G);
    EXPECT_LT(e.xOut, 1.0);
    EXPECT_NEAR(r.Qref, e.Q, 0.05 * e.Q) << "Tsat " << r.Tsat << " x_out " << e.xOut;
}

}  // namespace
