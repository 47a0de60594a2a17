// Header, return-bend and acceleration pressure changes on the synthetic
// refrigerant's closed forms (incompressible liquid of constant cp, ideal
// vapour), and the two-phase bend against Chisholm's bend form at R134a
// saturated at 40 C.

#include "correlations/BendAndHeader.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/ErrLog.h"
#include "correlations/AirFriction.h"
#include "correlations/AirHeatTransfer.h"
#include "correlations/CorrelationHelpers.h"
#include "properties/PropertyFrontEnd.h"
#include "properties/tables/RefrPropertyDefinition.h"
#include "tests/correlations/AirSideSupport.h"
#include "tests/correlations/PhaseChangeSupport.h"
#include "tests/correlations/SyntheticFluidSuite.h"
#include "tests/support/TestSupport.h"

namespace {

using miratest::LogHas;

// Checks pressure changes, charge and volume in headers and return bends against values computed
// from the fluid's closed forms or from exact saturation properties. CondMan updates the flux and
// the state it is given in place, and CondReturnBend updates the state and adds to the section's
// region totals, so the tests build a fresh state and save earlier totals before calling. Failures
// show up in the shared error log, which has to be cleared between calls that are meant to fail.
// The last test compares the air-side wrappers that take a flat list with the calls that take a
// section.
constexpr double kPi = 3.14159265358979323846;

// Shared inlet: the pressure is the saturation pressure at 10 C, and the tube area is that of an 8
// mm bore, about 5.03e-5 m2.
class Header : public miratest::SyntheticFluidSuite {
protected:
    const double P = Psat(10.0);
    const double At = kPi * 0.008 * 0.008 / 4.0;
    // Takes no temperature or pressure, because the liquid is incompressible; one value serves
    // every liquid state in these tests.
    double Vl() const { return Fluid().LiquidVolume(); }
    HP Liquid() const { return MakeHP(Fluid().LiquidEnthalpy(0.0), P); }  // 10 K subcooled
    HP Vapour() const { return MakeHP(Fluid().VapourEnthalpy(40.0), P); }  // 30 K superheated
};

TEST_F(Header, FixedDropCoefficientAndNoHeader)
{
    double out[2];
    // The inputs of one CondMan call in argument order. As the expectations below show, -999 means
    // not given: the drop is a when that is set, otherwise b mdot^2 when b is set, otherwise zero.
    struct Case {
        double a, b, c, d, e, f;
        double dP;  // expected drop [kPa]; NaN: the coefficient's b mdot^2
    };
    const double G0 = 300.0;
    const Case cases[] = {{5.0, -999.0, 0.02, 0.3, 2, 4, 5.0},
                          {-999.0, 2e3, 0.02, 0.3, 3, 2, std::nan("")},
                          {-999.0, -999.0, 0.0, 0.3, 2, 5, 0.0},
                          {-999.0, -999.0, -1.0, 0.0, 4, 1, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        double G = G0;
        HP s = Liquid();
        CondMan(c.a, c.b, c.c, c.d, c.e, c.f, At, G, s, out);
        // The total flow is kept while the number of tubes changes from e to f. The first row
        // takes the flux from 300 to 150, the second to 450.
        EXPECT_DOUBLE_EQ(G, c.e / c.f * G0);
        const double mdot = G0 * c.e * At;
        // In the second row mdot is 300 * 3 * At, about 0.0452 kg/s, so the drop is about 4.09
        // kPa.
        EXPECT_DOUBLE_EQ(s.P, P - (std::isnan(c.dP) ? c.b * mdot * mdot : c.dP));
        EXPECT_EQ(s.H, Liquid().H);
        // Cylinder of diameter c and length d. It counts as empty unless both are positive, which
        // the last two rows test with a zero and a negative diameter.
        const double V = c.c > 0.0 && c.d > 0.0 ? kPi * c.d * c.c * c.c / 4.0 : 0.0;
        EXPECT_DOUBLE_EQ(out[1], V);
        EXPECT_NEAR(out[0], V / Vl(), 1e-9 * (V / Vl() + 1e-30));
    }
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
}

TEST_F(Header, CountsBelowOneAreRefused)
{
    double out[2] = {-1.0, -1.0};
    // 0.5 shows that the limit is one and not merely zero.
    for (double e : {0.0, 0.5}) {
        double G = 300.0;
        HP s = Liquid();
        CondMan(-999.0, -999.0, 0.02, 0.3, e, 2.0, At, G, s, out);
        EXPECT_EQ(G, 300.0);
        EXPECT_EQ(s.P, P);
        EXPECT_NE(HXErrLog.ErrFlag, 0);
        HXErrLog.ClearError("test", "");
        // The refused call left G and s untouched, so they serve again with the bad count moved to
        // the other side.
        CondMan(-999.0, -999.0, 0.02, 0.3, 2.0, e, At, G, s, out);
        EXPECT_EQ(G, 300.0);
        EXPECT_NE(HXErrLog.ErrFlag, 0);
        HXErrLog.ClearError("test", "");
    }
}

TEST_F(Header, EqualFluxesLeaveOnlyTheSuddenChangeLoss)
{
    // e = f > 1: tube fluxes on both sides, no area change. The liquid is
    // incompressible: the loss stage keeps h and drops 0.5 G^2 v / 2 Pa.
    double out[2];
    double G = 300.0;
    HP s = Liquid();
    CondMan(-999.0, -999.0, 0.02, 0.3, 3.0, 3.0, At, G, s, out);
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    EXPECT_NEAR(s.H, Liquid().H, 1e-6);
    // The factor 0.5 is the loss coefficient, and 2000 combines the half of the dynamic pressure
    // with Pa to kPa. At a flux of 300 the drop is 22.5 Vl.
    EXPECT_NEAR(s.P, P - 0.5 * 300.0 * 300.0 * Vl() / 2000.0, 1e-6);
    // The area-change residuals vanish at the inlet.
    double F[2];
    const double x[2] = {Liquid().H, P};
    const double sin = PropertyTXPth(3, HPtoTXP(Liquid()), false);
    // Inlet enthalpy and pressure, both fluxes, then volume and entropy at the inlet. With equal
    // fluxes the inlet state itself solves the balance, so both residuals must be zero there.
    double record[7] = {Liquid().H, P, 300.0, 300.0, Vl(), sin, 0.0};
    AreaChangeResid(x, F, record);
    EXPECT_NEAR(F[0], 0.0, 1e-12);
    EXPECT_NEAR(F[1], 0.0, 1e-12);
    // Without flow out of the change nothing happens.
    G = 0.0;
    s = Liquid();
    // Unequal counts would normally change the area, but with no flux there is neither a speed to
    // trade nor a loss.
    CondMan(-999.0, -999.0, 0.02, 0.3, 1.0, 2.0, At, G, s, out);
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    EXPECT_NEAR(s.H, Liquid().H, 1e-9);
    EXPECT_NEAR(s.P, P, 1e-9);
}

TEST_F(Header, UnsolvableAreaChangeFallsBackToItsEstimate)
{
    // The synthetic liquid's enthalpy and entropy depend on T alone: an
    // isentropic change cannot trade enthalpy for speed, the search fails
    // and is cleared, and the energy balance at the inlet volume stands in.
    HXErrLog.SetFile("HXErrLog.htm");
    // The failed search is cleared before CondMan returns, so the flag cannot show it. The printed
    // log is the only trace left to check.
    HXErrLog.PrintOn();
    double out[2];
    const double Gin = 400.0, c = 0.012;
    double G = Gin;
    HP s = Liquid();
    CondMan(-999.0, -999.0, c, 0.3, 1.0, 2.0, At, G, s, out);
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    const double Ah = kPi * c * c / 4.0;
    // A count of one puts the inlet on the header's cross-section: 400 * (8/12)^2 is about 178,
    // against 200 in the tubes. The fluid speeds up and h1 lies slightly below the inlet enthalpy.
    const double GinArea = Gin * At / Ah, Gout = Gin / 2.0;
    const double h1 = Liquid().H + 0.5 * Vl() * Vl() * (GinArea * GinArea - Gout * Gout);
    EXPECT_NEAR(s.H, h1, 1e-6);
    // The loss stage uses the outlet flux of 200, which makes the drop 10 Vl.
    EXPECT_NEAR(s.P, P - 0.5 * Gout * Gout * Vl() / 2000.0, 1e-6);
    // Closed before reading, so that everything written is in the file.
    HXErrLog.Close();
    const std::string log = miratest::ReadFile("HXErrLog.htm");
    EXPECT_NE(log.find("isentropic area change"), std::string::npos) << log;
    EXPECT_NE(log.find("FindZero2DConst"), std::string::npos) << log;
}

TEST_F(Header, VapourExpandsKeepingItsStagnationEnthalpy)
{
    const miratest::SyntheticFluid& f = Fluid();
    double out[2];
    const double Gin = 300.0, c = 0.012;
    double G = Gin;
    HP s = Vapour();
    CondMan(-999.0, -999.0, c, 0.3, 1.0, 2.0, At, G, s, out);
    ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    const double Ah = kPi * c * c / 4.0;
    const double GinArea = Gin * At / Ah, Gout = Gin / 2.0;
    const double vin = f.VapourVolume(40.0, P);
    // Enthalpy plus half the squared velocity, the velocity being v times G. The area change and
    // the loss may move enthalpy and pressure, but this sum has to stay.
    const double H0 = Vapour().H + 0.5 * (vin * GinArea) * (vin * GinArea);
    // The vapour's enthalpy fixes its temperature without the pressure, so the outlet volume can
    // be rebuilt from the returned state alone.
    const double T = f.VapourTemperatureOfEnthalpy(s.H);
    const double v = f.VapourVolume(T, s.P);
    EXPECT_NEAR(s.H + 0.5 * (v * Gout) * (v * Gout), H0, 1e-4 * std::fabs(H0));
    EXPECT_LT(s.P, P);                                            // the flux rises and there is a loss
    EXPECT_GT(f.VapourEntropy(T, s.P), f.VapourEntropy(40.0, P));  // the loss makes entropy
}

TEST_F(Header, SinglePhaseBendMatchesTheSIForm)
{
    const TXP liquid = MakeTXP(0.0, 0.0, P);
    const double mu = Fluid().LiquidViscosity(0.0), D = 0.008, Lb = kPi * 0.0127;
    // Wall friction over the bend length plus a fixed loss of 0.15, both on the dynamic pressure,
    // with the last division giving kPa.
    auto si = [&](double G, double fD) { return (fD * Lb / D + 0.15) * G * G * Vl() / 2.0 / 1000.0; };
    const double G = 300.0, Re = G * D / mu;
    const double turbulent = si(G, 4.0 / std::pow(1.58 * std::log(Re) - 3.28, 2.0));
    EXPECT_NEAR(DPBENDSP(Lb, D, G, liquid), turbulent, 1e-3 * turbulent);
    // On the limit itself the laminar factor must still apply: 64 / 2000 = 0.032.
    const double Glam = 2000.0 * mu / D;  // Re = 2000 exactly: laminar
    const double laminar = si(Glam, 64.0 / 2000.0);
    EXPECT_NEAR(DPBENDSP(Lb, D, Glam, liquid), laminar, 1e-3 * laminar);
    // Zero flux would give Re = 0; the result has to be a plain zero with no error raised.
    EXPECT_EQ(DPBENDSP(Lb, D, 0.0, liquid), 0.0);
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
}

TEST_F(Header, AccelerationDropFallsWithCondensation)
{
    const miratest::SyntheticFluid& f = Fluid();
    const double Tb = f.BubbleTemperature(P);
    const double hl = f.LiquidEnthalpy(Tb), hv = f.VapourEnthalpy(f.DewTemperature(P));
    const double vl = Vl(), vv = f.VapourVolume(f.DewTemperature(P), P);
    PreAccRecord r;
    r.Pin = P;
    r.G = 3000.0;  // above the cap of 2000
    r.xin = 0.6;
    // Places the outlet at a quality of 0.4, below the inlet's 0.6, so the vapour slows down and
    // pressure is recovered.
    r.hout = hl + 0.4 * (hv - hl);
    const double dPa = PreAcc(0.0, r);
    EXPECT_LT(dPa, 0.0);
    // With the flux capped at 2000 this comes to -800 (vv - vl); the uncapped 3000 would give 2.25
    // times as much.
    EXPECT_NEAR(dPa, 0.001 * 2000.0 * 2000.0 * (vv - vl) * (0.4 - 0.6), 1e-6 * std::fabs(dPa));
    // The cap holds for a single-phase outlet too.
    r.hout = f.VapourEnthalpy(30.0);
    r.xin = 1.0;
    // A superheated outlet counts as quality 1, the same as xin, so there is no change at all.
    EXPECT_EQ(PreAcc(0.0, r), 0.0);
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
}

TEST_F(Header, ReturnBendBooksItsRegion)
{
    const miratest::SyntheticFluid& f = Fluid();
    CoilDimension cd = miratest::LouveredSection38();
    cd.returnBendRadius = 0.0127;
    cd.returnBendLength = kPi * 0.0127;
    cd.F3 = 1.0;
    const double Tb = f.BubbleTemperature(P), Td = f.DewTemperature(P);
    struct Case {
        HP state;
        Region volume, charge;
    };
    // The vapour and liquid states sit exactly on the dew and bubble lines, and the third is
    // midway between them, so the test also fixes which region each limit belongs to.
    const Case cases[] = {{MakeHP(f.VapourEnthalpy(Td), P), Region::VapourVolume, Region::VapourCharge},
                          {MakeHP(f.LiquidEnthalpy(Tb), P), Region::LiquidVolume, Region::LiquidCharge},
                          {MakeHP(0.5 * (f.VapourEnthalpy(Td) + f.LiquidEnthalpy(Tb)), P), Region::TwoPhaseVolume,
                           Region::TwoPhaseCharge}};
    const double V = cd.tubeFlowArea * cd.returnBendLength;
    for (const Case& c : cases) {
        HP s = c.state;
        double out[2];
        // Read before the call, because the bend lowers s.P and the charge is booked at the inlet
        // volume.
        const double v = PropertyTXPth(2, HPtoTXP(s), false);
        const double before = cd.Acc(c.volume);
        const double result = CondReturnBend(400.0, s, out, cd);
        EXPECT_DOUBLE_EQ(out[1], V);
        EXPECT_DOUBLE_EQ(out[0], V / v);
        // The return value is the region's running total and not this bend's share. The section is
        // reused for all cases, hence the saved total.
        EXPECT_DOUBLE_EQ(result, before + V);
        EXPECT_DOUBLE_EQ(cd.Acc(c.volume), before + V);
        EXPECT_DOUBLE_EQ(cd.Acc(c.charge), V / v);
        EXPECT_LT(s.P, P);
    }
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
}

TEST_F(Header, XttExtGivesBackTheFluidObjectMode)
{
    miratest::SaturatedFluidObject object;
    miratest::SetR134aAt40C(object);
    ASSERT_EQ(SelectCoilFluidObject(1, 22, &object), 0) << HXErrLog.GetText();
    ASSERT_EQ(RefrDefinition.GetMode(), -1);
    double X = 0.0;
    ASSERT_EQ(Xtt_Ext(10.0, 0.3, P, X), 0) << HXErrLog.GetText();
    // Xtt_Ext has to work on the tables, so it leaves the fluid-object mode and must restore both
    // the mode and the selected object before it returns.
    EXPECT_EQ(RefrDefinition.GetMode(), -1);
    EXPECT_EQ(CurrentFluidObject(), &object);
    // The value is the tables' (the synthetic fluid), not the object's.
    const miratest::SyntheticFluid& f = Fluid();
    const double expected = std::pow(0.7 / 0.3, 0.9) * std::sqrt(Vl() / f.VapourVolume(10.0, P)) *
                            std::pow(f.LiquidViscosity(10.0) / f.VapourViscosity(10.0), 0.1);
    EXPECT_NEAR(X, expected, 1e-6 * expected);
    // The selection holds a pointer to the local object, so it must be dropped before the object
    // goes out of scope.
    SelectCoilFluidObject(0, 0, nullptr);
}

TEST_F(Header, OfferedGradientAndLossForms)
{
    const TXP liquid = MakeTXP(0.0, 0.0, P);
    const double mu = Fluid().LiquidViscosity(0.0), D = 0.008, G = 300.0, Re = G * D / mu;
    // With these numbers the result is 0.001 * 200^2 * 0.002 = 0.08, where the leading 0.001 turns
    // Pa into kPa.
    EXPECT_DOUBLE_EQ(dPacc(0.001, 0.003, 200.0), 0.001 * 200.0 * 200.0 * 0.002);
    EXPECT_DOUBLE_EQ(TPMultiplierXtt(2.0), std::pow(1.0 + std::pow(2.0, -1.0 / 1.75), 3.5));
    // Gradients along the flow are negative. The 0.0005 is the half of the dynamic pressure times
    // the step to kPa.
    EXPECT_NEAR(dPdLfricSP(liquid, G, D), -0.0005 * 0.046 * std::pow(Re, -0.2) * G * G * Vl() / D, 1e-12);
    const double f = std::pow(0.79 * std::log(Re) - 1.64, -2.0);
    EXPECT_NEAR(FricFactorSP(liquid, G, D), f, 1e-9 * f);
    EXPECT_NEAR(LossCoeffStraightPipe(liquid, G, 2.0, D), f * 2.0 / D, 1e-9);
    EXPECT_NEAR(LossCoeffReturnBend(liquid, G, 0.0127, D), 3.15 * (0.0127 / D) * f + 1.4 * 0.21 / std::sqrt(0.0127 / D),
                1e-9);
    // Friction gradient: the joins at 0.1 and 0.9 are continuous.
    for (double edge : {0.1, 0.9}) {
        // nextafter gives the neighbouring doubles on either side of the edge, so any difference
        // beyond rounding is a jump between the two branches.
        const double a = dPdLfriction(MakeTXP(10.0, std::nextafter(edge, 0.0), P), G, D);
        const double b = dPdLfriction(MakeTXP(10.0, std::nextafter(edge, 1.0), P), G, D);
        EXPECT_NEAR(a, b, 1e-9 * std::fabs(a)) << edge;
    }
    EXPECT_LT(dPdLfrictionEvap(MakeTXP(10.0, 0.5, P), G, D, 0.2, 1.0), 0.0);
    EXPECT_LT(FricFactor(MakeTXP(10.0, 0.5, P), G, D), 1.0);
    EXPECT_TRUE(std::isfinite(dPelbow(MakeTXP(10.0, 0.5, P), G, D, 0.0127)));
    // Bad input: a row and -1.
    EXPECT_EQ(dPdLfricSP(liquid, 0.0, D), -1.0);
    EXPECT_TRUE(LogHas("dPdLfricSP.Re<= 0.0")) << HXErrLog.GetText();
}

// ---------------------------------------------------------------------------
// The two-phase bend against Chisholm's bend form with exact properties

class TwoPhaseBend : public miratest::SaturatedR134a {};

TEST_F(TwoPhaseBend, ChisholmMultiplierOnTheLiquidAlone)
{
    const double kl = 161.45e-6, kv = 12.373e-6;  // viscosities
    const double D = 0.008, R = 0.0127, Lb = kPi * R, G = 300.0, x = 0.5;
    const double r = R / D;
    // The expression depends on whether the bend radius exceeds the bore. Here r = 1.5875 takes
    // the first, giving B of about 2.94.
    const double B = r > 1.0 ? 3.4975 - 0.3525 * r : 1.445 * r + 1.7;
    const double C = (1.0 + (B - 1.0) * std::sqrt((vv - vl) / vv)) * (std::sqrt(vv / vl) + std::sqrt(vl / vv));
    const double X = std::pow((1.0 - x) / x, 0.9) * std::sqrt(vl / vv) * std::pow(kl / kv, 0.1);
    // The liquid alone at (1 - x) G through the bend, SI.
    const double Gl = (1.0 - x) * G, Re = Gl * D / kl;
    const double fD = 4.0 / std::pow(1.58 * std::log(Re) - 3.28, 2.0);
    const double dPl = (fD * Lb / D + 0.15) * Gl * Gl * vl / 2.0 / 1000.0;
    // Chisholm's multiplier on the drop of the liquid flowing alone; X falls with rising quality,
    // which makes the last two terms grow.
    const double expected = (1.0 + C / X + 1.0 / (X * X)) * dPl;
    EXPECT_NEAR(DPBENDTP(Lb, D, 2.0 * R, G, At(x)), expected, 1e-3 * expected);
    // The join: pure two-phase at 0.3 and 0.8.
    for (double edge : {0.3, 0.8})
        EXPECT_EQ(DPBEND(Lb, D, 2.0 * R, G, At(edge)), DPBENDTP(Lb, D, 2.0 * R, G, At(edge))) << edge;
    const double sp = DPBENDSP(Lb, D, G, At(0.0)), tp = DPBENDTP(Lb, D, 2.0 * R, G, At(0.3));
    // Below 0.3 the drop is a straight blend between the single-phase value at 0 and the two-phase
    // value at 0.3, and 0.15 is exactly halfway.
    EXPECT_NEAR(DPBEND(Lb, D, 2.0 * R, G, At(0.15)), 0.5 * (sp + tp), 1e-12);
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
}

// ---------------------------------------------------------------------------
// The flat-argument air-side wrappers

class AirWrappers : public airside::AirTables {};

TEST_F(AirWrappers, FlatListsFillAFreshSection)
{
    const CoilDimension s = miratest::LouveredSection38();
    // The order of these 13 entries is the wrappers' contract. All are doubles, so swapping two
    // would still compile; the fin code travels as a double too.
    const double list[13] = {s.outsideDiameter,
                             s.finPitch,
                             s.finThickness,
                             s.transversePitch,
                             s.longitudinalPitch,
                             s.rowCount,
                             static_cast<double>(s.finType),
                             s.finConductivity,
                             s.minFlowAreaPerSegment,
                             s.airHydraulicDiameter,
                             s.primarySurfacePerSegment,
                             s.finSurfacePerSegment,
                             s.segmentLength};
    // Only the listed fields are set and the rest keep their defaults. Comparing with s itself
    // could differ through fields the list does not carry.
    CoilDimension fresh;
    fresh.outsideDiameter = s.outsideDiameter;
    fresh.finPitch = s.finPitch;
    fresh.finThickness = s.finThickness;
    fresh.transversePitch = s.transversePitch;
    fresh.longitudinalPitch = s.longitudinalPitch;
    fresh.rowCount = s.rowCount;
    fresh.finType = s.finType;
    fresh.finConductivity = s.finConductivity;
    fresh.minFlowAreaPerSegment = s.minFlowAreaPerSegment;
    fresh.airHydraulicDiameter = s.airHydraulicDiameter;
    fresh.primarySurfacePerSegment = s.primarySurfacePerSegment;
    fresh.finSurfacePerSegment = s.finSurfacePerSegment;
    fresh.segmentLength = s.segmentLength;
    const double h = ConvCoeffAir_Ext(27.0, 0.5, 3.0, list);
    EXPECT_GT(h, 0.0);
    EXPECT_EQ(h, ConvCoeffAir(27.0, 0.5, 3.0, fresh));
    // The leading arguments are ordered differently here: 3.0 comes first, while the coefficient
    // calls above take it third.
    EXPECT_EQ(Circuit_DP_C_Ext(3.0, 27.0, 0.5, 20.0, list), Circuit_DP_C(3.0, 27.0, 0.5, 20.0, fresh));
}

}  // namespace
