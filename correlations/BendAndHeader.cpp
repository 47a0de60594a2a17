/*
 * Works out refrigerant pressure changes in headers and return bends, with a set of gradient,
 * friction-factor and loss-coefficient functions beside them. Property reads go through kFluid and
 * report through the shared HXErrLog flag; callers add a row under their own name and pass a
 * failure value up, so the rows trace the call chain. A failure value can also be a plausible
 * result, so the flag decides, and one left set from earlier makes the property-reading functions
 * fail. CondMan chains two root searches, the second starting from the state the first found. The
 * bend, gradient and friction-factor families join a single-phase and a two-phase form over
 * quality through Joined.
 */
#include "correlations/BendAndHeader.h"

#include <algorithm>
#include <cmath>

#include "base/ErrLog.h"
#include "base/UnitConstants.h"
#include "correlations/AirFriction.h"
#include "correlations/AirHeatTransfer.h"
#include "correlations/CorrelationHelpers.h"
#include "correlations/PropertyReads.h"
#include "correlations/QualityBlend.h"
#include "correlations/VoidFraction.h"
#include "numerics/ZeroFinders2D3D.h"
#include "properties/FluidView.h"
#include "properties/tables/RefrPropertyDefinition.h"

namespace {
// The fluid the correlations read: the one the property front end has selected.
constexpr fluid::Selected kFluid{};

constexpr double kPi = 3.14159265358979323846;
// The residual scales of the header stages: reference states may put an
// enthalpy or entropy at or below zero.
constexpr double kEnthalpyScale = 1e4;  // J/kg
constexpr double kEntropyScale = 100.0;  // J/(kg K)
// Loss coefficient of the sudden change, shared by the root search and its fallback estimate in
// CondMan, so both describe the same loss.
constexpr double kLossK = 0.5;

// Uses the magnitude, so dividing by it keeps a residual's sign, and the floor keeps the divisor
// away from zero: Scale(-250, 1e4) is 1e4.
double Scale(double value, double floor) { return std::max(std::fabs(value), floor); }

// Area-change record, in order: h_in, P_in, G_out, G_in, v_in, s_in, and the
// static enthalpy the energy balance gives at the trial volume.
struct AreaChangeRecord {
    // CondMan fills this by position, so the field order is fixed. hOut is an output:
    // AreaChangeResid writes it and CondMan's fallback reads it.
    double hin, Pin, Gout, Gin, vin, sin, hOut;
};
// Loss record: h_1, P_1, K, q, G_out, v_1, and P_1 less the loss at the
// trial volume.
struct LossRecord {
    // Also filled by position. CondMan passes q = 0, so the loss stage exchanges no heat.
    double h1, P1, K, q, Gout, v1, POut;
};

// The trial state's volume (and entropy); false after a row.
bool TrialState(const double* x, const char* where, const char* txpMessage, double* s, double& v)
{
    // The trial vector is (h, P) while State takes pressure first, hence the swapped indices.
    const TXP t = kFluid.State(x[1], x[0]);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError(where, txpMessage);
        return false;
    }
    PropertyReads rd(where);
    // A null s skips the entropy read, which the isentropic stage needs and the loss stage does
    // not.
    if (s != nullptr) *s = rd.Get(&fluid::Selected::S, t, false, "so");
    if (rd.Failed()) return false;
    v = rd.Get(&fluid::Selected::V, t, false, "vo");
    return !rd.Failed();
}

double Capped(double G) { return std::min(G, RefrDefinition.TwoPhaseMassFluxCap); }

// Saturated liquid and vapour volumes at P; false after the row.
bool SaturatedVolumes(double P, const char* where, const char* lWhat, const char* vWhat, double& vl, double& vv)
{
    PropertyReads rd(where);
    // The caller has only a pressure, so temperature goes in as 0 and the quality, 1 or 0, picks
    // vapour or liquid.
    vv = rd.Get(&fluid::Selected::V, MakeTXP(0.0, 1.0, P), true, vWhat);
    if (rd.Failed()) return false;
    vl = rd.Get(&fluid::Selected::V, MakeTXP(0.0, 0.0, P), true, lWhat);
    return !rd.Failed();
}

// A quality join with one row under `where` on failure.
template <class SP, class TP>
double Joined(TXP s, double lo, double hi, SP sp, TP tp, const char* where)
{
    int failed = 0;
    // Blend reports a failing form through `failed`; the -1 below then replaces whatever value it
    // returned.
    const double v = qualityblend::Blend(s, qualityblend::Edges(s.X, lo, hi), sp, tp, failed);
    if (failed != 0) {
        HXErrLog.RaiseError(where, "");
        return -1.0;
    }
    return v;
}

}  // namespace

// Looks for the outlet (h, P) that keeps both total enthalpy and entropy. Velocity is v G, so v =
// 0.05 and G = 200 give 10 m/s and a kinetic term of 50 J/kg. When the trial state cannot be read,
// F stays untouched and the result is 0, which looks like a root; the flag tells the two apart.
double AreaChangeResid(const double* x, double* F, void* record)
{
    AreaChangeRecord& r = *static_cast<AreaChangeRecord*>(record);
    double s = 0.0, v = 0.0;
    if (!TrialState(x, "AreaChangeResid", "TXPa", &s, v)) return 0.0;
    const double H0 = r.hin + 0.5 * (r.vin * r.Gin) * (r.vin * r.Gin);
    const double kinetic = 0.5 * (v * r.Gout) * (v * r.Gout);
    r.hOut = H0 - kinetic;
    F[0] = (x[0] + kinetic - H0) / Scale(H0, kEnthalpyScale);
    F[1] = (s - r.sin) / Scale(r.sin, kEntropyScale);
    return std::hypot(F[0], F[1]);
}

// F[0] is the energy balance across the loss, F[1] the momentum balance in Pa: the pressure falls
// by the acceleration G^2 (v - v1) plus the loss. F[1] is divided by the loss, so G_out must be
// above zero; CondMan returns before this stage otherwise.
double CompLossResid(const double* x, double* F, void* record)
{
    LossRecord& r = *static_cast<LossRecord*>(record);
    double v = 0.0;
    if (!TrialState(x, "CompLossResid", "", nullptr, v)) return 0.0;
    const double G2 = r.Gout * r.Gout;
    // K times the dynamic pressure G^2 v / 2 at the mean of the two volumes. With K = 0.5, G = 200
    // and both volumes 0.05 this is 500 Pa.
    const double loss = r.K * G2 * (r.v1 + v) / 4.0;  // Pa
    r.POut = r.P1 - loss / 1000.0;
    const double E1 = r.h1 + 0.5 * (r.Gout * r.v1) * (r.Gout * r.v1);
    F[0] = (E1 - (x[0] + 0.5 * (r.Gout * v) * (r.Gout * v)) - r.q) / Scale(E1, kEnthalpyScale);
    F[1] = (G2 * (v - r.v1) + 1000.0 * (x[1] - r.P1) + loss) / loss;
    return std::hypot(F[0], F[1]);
}

// Range check for both header searches. Pressure is tested first, so the enthalpy limits are not
// read at a pressure outside the tables. Values on a limit count as inside.
int AreaChangeResidConst(const double* x, double* /*F*/, void* /*unused*/)
{
    const double h = x[0], P = x[1];
    if (P < RefrDefinition.GetLowerPressure() || P > RefrDefinition.GetUpperPressure()) return 1;
    PropertyReads rd("AreaChangeResidConst");
    // The limits at this pressure are liquid at the lowest and vapour at the highest single-phase
    // temperature.
    const double hmin =
        rd.Get(&fluid::Selected::H, MakeTXP(RefrDefinition.GetLowerSinglePhaseT(), 0.0, P), false, "hmin");
    const double hmax =
        rd.Get(&fluid::Selected::H, MakeTXP(RefrDefinition.GetUpperSinglePhaseT(), 1.0, P), false, "hmax");
    // A failed read answers "inside"; the flag that stays set carries the failure.
    if (rd.Failed()) return 0;
    return h < hmin || h > hmax ? 1 : 0;
}

// The pressure change comes from the first source that applies: the fixed drop a, the coefficient
// b, then the two-stage model if the header has a diameter. With none of them the state stays as
// it was. G and `out` are set before that choice, so they do not depend on it.
void CondMan(double a, double b, double c, double d, double e, double f, double At, double& G, HP& state,
             double out[2])
{
    // Written as a negated test so that a NaN count is refused too.
    if (!(e >= 1.0 && f >= 1.0)) {
        HXErrLog.RaiseError("CondMan", "inflow or outflow count below 1");
        return;
    }
    const double Gin = G;
    // Keeps the total flow: two circuits at 200 feeding four leave 100 in each. G holds the
    // outflow value from here on, even if a later read fails.
    G = (e / f) * G;
    const double mdot = Gin * e * At;
    const HP upstream = state;
    const TXP tin = kFluid.State(state.P, state.H);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("CondMan", "TXPi");
        return;
    }
    const double vin = kFluid.V(tin, false);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("CondMan", "P.vi");
        return;
    }
    out[0] = out[1] = 0.0;
    if (c > 0.0 && d > 0.0) {
        // Cylinder volume, with the charge taken at the inlet specific volume: c = 0.02 and d =
        // 0.5 give 1.57e-4 m3, which at v = 0.05 holds 3.14e-3 kg.
        out[1] = kPi * d * c * c / 4.0;
        out[0] = out[1] / vin;
    }
    // A value of 0 is a valid fixed drop and ends the choice here; -100 or less passes on to b.
    // Enthalpy is unchanged on this path and the next.
    if (a > -100.0) {
        state.P -= a;
        return;
    }
    if (b > -990.0) {
        // The coefficient applies to the total flow, not to one circuit: b = 5000 at 0.02 kg/s
        // takes off 2 kPa.
        state.P -= b * mdot * mdot;
        return;
    }
    if (c <= 0.0) return;

    const double Ah = kPi * c * c / 4.0;
    // A side with a single circuit has its flux converted to the header cross-section; a side with
    // several keeps the tube flux. For one circuit at 200 splitting into four, with At = 5e-5 and
    // c = 0.02, the inlet flux is 31.8 and the outlet flux 50.
    const double GinArea = e > 1.0 ? Gin : Gin * At / Ah;
    const double GoutArea = f > 1.0 ? G : G * At / Ah;
    const double sin = kFluid.S(tin, false);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("CondMan", "P.si");
        return;
    }

    AreaChangeRecord area{upstream.H, upstream.P, GoutArea, GinArea, vin, sin, 0.0};
    double x[2] = {upstream.H, upstream.P};
    FindZero2DConst(x, &AreaChangeResid, &AreaChangeResidConst, 1e-6, &area);
    if (HXErrLog.ErrFlag) {
        // A failed search is not passed on: the flag is cleared and one evaluation at the upstream
        // state gives hOut with the volume held at vin. The fluxes 31.8 and 50 at vin = 0.05 lower
        // h by about 1.9 J/kg, and the pressure stays at its upstream value.
        HXErrLog.ClearError("DisHeaderDP", "isentropic area change");
        double F[2];
        const double at[2] = {upstream.H, upstream.P};
        AreaChangeResid(at, F, &area);
        if (HXErrLog.ErrFlag) {
            HXErrLog.RaiseError("DisHeaderDP", "recover 0 failed");
            state = upstream;
            return;
        }
        state = MakeHP(area.hOut, upstream.P);
    } else {
        state = MakeHP(x[0], x[1]);
    }

    // Without flow out of the change there is no loss to solve for.
    if (!(GoutArea > 0.0)) return;
    const TXP t1 = kFluid.State(state.P, state.H);
    const double v1 = HXErrLog.ErrFlag ? 0.0 : kFluid.V(t1, false);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("CondMan", "");
        return;
    }
    const HP stage1 = state;
    LossRecord loss{stage1.H, stage1.P, kLossK, 0.0, GoutArea, v1, 0.0};
    // The loss stage starts from the state the area change produced, not from the header inlet.
    x[0] = stage1.H;
    x[1] = stage1.P;
    FindZero2DConst(x, &CompLossResid, &AreaChangeResidConst, 1e-6, &loss);
    if (HXErrLog.ErrFlag) {
        HXErrLog.ClearError("DisHeaderDP", "Compression loss");
        double F[2];
        const double at[2] = {stage1.H, stage1.P};
        CompLossResid(at, F, &loss);
        // The same loss with both volumes equal to v1, in kPa: K = 0.5, G = 200 and v1 = 0.05 give
        // 0.5 kPa. It needs no trial state, so `state` receives it even when the evaluation above
        // fails and the error row follows.
        state = MakeHP(stage1.H, stage1.P - kLossK * GoutArea * GoutArea * v1 / 2000.0);
        if (HXErrLog.ErrFlag) HXErrLog.RaiseError("DisHeaderDP", "recover 1 failed");
        return;
    }
    state = MakeHP(x[0], x[1]);
}

// Friction over the bend length plus a fixed 0.15 added to fD Lb / D. Re is formed in SI units,
// the drop in pound-foot units and then converted to kPa.
double DPBENDSP(double Lb, double D, double G, TXP state)
{
    const double mu = kFluid.Mu(state, false);
    // The second read is skipped when the first has failed, so one test of the flag below covers
    // both.
    const double v = HXErrLog.ErrFlag ? 0.0 : kFluid.V(state, false);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("DPBENDSP,property", "");
        return -1.0;
    }
    // Without flow there is no drop (and the Reynolds number is 0).
    if (G == 0.0) return 0.0;
    const double Re = D * G / mu;
    // Laminar up to Re = 2000, a turbulent log law above; Re = 10000 gives about 0.0315.
    const double fD = Re <= 2000.0 ? 64.0 / Re : 4.0 / std::pow(1.58 * std::log(Re) - 3.28, 2.0);
    const double vE = v * units::rounded::kFt3PerM3 / units::rounded::kLbmPerKg;        // ft3/lbm
    const double GE = G * units::rounded::kLbmhPerKgs * units::rounded::kM2PerFt2;      // lbm/(h ft2)
    const double dPpsi = vE * GE * GE * (fD * Lb / D + 0.15) / (3600.0 * 3600.0 * 9266.112);
    return dPpsi * units::rounded::kKPaPerPsi;
}

// Chisholm's two-phase multiplier on the drop of the liquid flowing alone, with a coefficient C
// that depends on bend curvature and the phase volumes.
double DPBENDTP(double Lb, double D, double twoR, double G, TXP state)
{
    double vl, vv;
    if (!SaturatedVolumes(state.P, "DPBENDTP,VV VL", "", "", vl, vv)) return -1.0;
    const double r = twoR / (2.0 * D);
    // r is bend radius over diameter. Both branches give 3.145 at r = 1, so B has no jump there.
    const double B = r > 1.0 ? 3.4975 - 0.3525 * r : 1.445 * r + 1.7;
    const double C = (1.0 + (B - 1.0) * std::sqrt((vv - vl) / vv)) * (std::sqrt(vv / vl) + std::sqrt(vl / vv));
    // Keeps the quality off 0 and 1, where Xtt becomes infinite or zero and the multiplier could
    // not be formed.
    const double x = state.X >= 1.0 ? 0.999999 : state.X <= 0.0 ? 1e-7 : state.X;
    const double X = Xtt(MakeTXP(state.T, x, state.P));
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("DPBENDTP,Xtt", "");
        return -1.0;
    }
    const double Tbub = kFluid.SatT(MakeTXP(state.T, 0.0, state.P), true);
    const double dPl = HXErrLog.ErrFlag ? 0.0 : DPBENDSP(Lb, D, (1.0 - x) * G, MakeTXP(Tbub, 0.0, state.P));
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("DPBENDTP,DPBENDSP", "");
        return -1.0;
    }
    // dPl is the liquid alone at its own flux (1 - x) G: Chisholm's
    // multiplier applies to it as it is.
    return (1.0 + C / X + 1.0 / (X * X)) * dPl;
}

// The join runs between qualities 0.3 and 0.8, narrower than the 0.1 to 0.9 of the friction joins
// further down.
double DPBEND(double Lb, double D, double twoR, double G, TXP state)
{
    return Joined(
        state, 0.3, 0.8, [&](TXP s) { return DPBENDSP(Lb, D, G, s); },
        [&](TXP s) { return DPBENDTP(Lb, D, twoR, G, s); }, "DPBEND");
}

double CondReturnBend(double G, HP& state, double out[2], CoilDimension& cd)
{
    const TXP t = kFluid.State(state.P, state.H);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("CondReturnBend,TXPi", "");
        return -1.0;
    }
    // Liquid keeps its full flux; two-phase and vapour flow are capped. G is a copy, so the
    // caller's value does not change.
    if (G > RefrDefinition.TwoPhaseMassFluxCap && t.X > 0.0) G = RefrDefinition.TwoPhaseMassFluxCap;
    const double dP = DPBEND(cd.returnBendLength, cd.innerDiameter, 2.0 * cd.returnBendRadius, G, t);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("CondReturnBend,DP", "");
        return -1.0;
    }
    state.P -= dP * cd.F3;
    // Uses the state read at the bend inlet, so the charge does not reflect the drop just applied.
    // If this read fails, state.P has already been lowered.
    const double v = kFluid.V(t, false);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("CondReturnBend,v", "");
        return -1.0;
    }
    const double V = cd.tubeFlowArea * cd.returnBendLength;
    out[0] = V / v;
    out[1] = V;
    Region volume = Region::TwoPhaseVolume, charge = Region::TwoPhaseCharge;
    if (t.X >= 1.0) {
        volume = Region::VapourVolume;
        charge = Region::VapourCharge;
    } else if (t.X <= 0.0) {
        volume = Region::LiquidVolume;
        charge = Region::LiquidCharge;
    }
    // The accumulators grow at each successful call, so they must be reset before a coil is
    // computed anew.
    cd.Acc(charge) += out[0];
    return cd.Acc(volume) += V;
}

// The trial drop dPa sets the outlet pressure and so the outlet quality; the solution is the dPa
// that this function returns unchanged. With G = 200, a volume difference of 0.05 and a quality
// rise of 0.1 the result is 0.2 kPa. Both volumes are taken at the inlet pressure.
double PreAcc(double dPa, const PreAccRecord& r)
{
    double vl, vv;
    if (!SaturatedVolumes(r.Pin, "PreAcc", "vl", "vv", vl, vv)) return 0.0;
    const TXP outlet = kFluid.State(r.Pin - r.dPf - dPa, r.hout);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("PreAcc", "HPtoTXP");
        return 0.0;
    }
    const double G = Capped(r.G);
    return 0.001 * G * G * (vv - vl) * (outlet.X - r.xin);
}

int Xtt_Ext(double T, double x, double P, double& out)
{
    // The tables answer here; a coil's fluid-object mode is given back.
    const int mode = RefrDefinition.GetMode();
    RefrDefinition.SetMode(0);
    out = Xtt(MakeTXP(T, x, P));
    // Restored before the flag is tested, so the mode also comes back after a failure.
    RefrDefinition.SetMode(mode);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("Xtt_Ext", "");
        return -1;
    }
    return 0;
}

double dPdLfricSP(TXP state, double G, double D)
{
    PropertyReads rd("dPdLfricSP");
    const double mu = rd.Get(&fluid::Selected::Mu, state, false, "mu");
    const double v = rd.Get(&fluid::Selected::V, state, false, "v");
    if (rd.Failed()) return -1.0;
    const double Re = G * D / mu;
    // Zero flow is an error here, whereas DPBENDSP returns a zero drop for it.
    if (Re <= 0.0) {
        HXErrLog.RaiseError("dPdLfricSP", "Re<= 0.0");
        return -1.0;
    }
    if (G < 0.0) {
        HXErrLog.RaiseError("dPdLfricSP", "G<0.0");
        return -1.0;
    }
    return -0.0005 * 0.046 * std::pow(Re, -0.2) * G * G * v / D;
}

// Falls towards 1 as X grows, that is towards pure liquid, and is 2^3.5 = 11.3 at X = 1. X must be
// above zero.
double TPMultiplierXtt(double X) { return std::pow(1.0 + std::pow(X, -1.0 / 1.75), 3.5); }

double dPdLfricTP(TXP state, double G, double D)
{
    const double glo = dPdLfricSP(MakeTXP(state.T, 0.0, state.P), G, D);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("dPdLfricTP", "dPdLf0");
        return -1.0;
    }
    const double X = Xtt(state);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("dPdLfricTP", "xtt");
        return -1.0;
    }
    if (1.0 - state.X < 0.0) {
        HXErrLog.RaiseError("dPdLfricTP", "1.0-TXP.X<0.0");
        return -1.0;
    }
    // glo is for the whole flux flowing as liquid. The gradient goes with G^2 Re^-0.2, hence
    // G^1.8, so (1 - x)^1.8 reduces it to the liquid share: a factor of 0.287 at x = 0.5.
    return TPMultiplierXtt(X) * std::pow(1.0 - state.X, 1.8) * glo;
}

double dPdLfriction(TXP state, double G, double D)
{
    return Joined(
        state, 0.1, 0.9, [&](TXP s) { return dPdLfricSP(s, G, D); }, [&](TXP s) { return dPdLfricTP(s, G, D); },
        "dPdLfriction");
}

double dPdLfricEvapTP(TXP state, double G, double D, double dx, double L)
{
    const char* here = "dPdLfricEvapTP";
    // Stops at once if the caller's own work has already set the flag.
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError(here, "Tsat");
        return -1.0;
    }
    PropertyReads rd(here);
    const double mul = rd.Get(&fluid::Selected::Mu, SatLiquid(state), true, "mul");
    const double v = rd.Get(&fluid::Selected::V, state, false, "v");
    const double hl = rd.Get(&fluid::Selected::H, SatLiquid(state), true, "hl");
    const double hv = rd.Get(&fluid::Selected::H, SatVapour(state), true, "hv");
    if (rd.Failed()) return -1.0;
    // G, D and L stand in the denominator and must be above zero.
    const double K = 0.0185 * std::pow((hv - hl) / ((G * D / mul) * L * 9.807), 0.25);
    // Below a quality change of 0.01 an exponential replaces the power law. The two meet at 0.01,
    // where the exponentials cancel, and the factor stays finite at dx = 0 (about 0.246 K) and for
    // negative dx, where the power would be undefined.
    const double f =
        dx >= 0.01 ? K * std::pow(dx, 0.25) : K * std::pow(0.01, 0.25) * std::exp(25.0 * dx) / std::exp(0.25);
    return -0.001 * f * G * G * v / D;
}

double dPdLfrictionEvap(TXP state, double G, double D, double dx, double L)
{
    return Joined(
        state, 0.1, 0.9, [&](TXP s) { return dPdLfricSP(s, G, D); },
        [&](TXP s) { return dPdLfricEvapTP(s, G, D, dx, L); }, "dPdLfrictionEvap");
}

// Returns a signed pressure change, negative for a loss: the friction gradient over a length of
// 3.15 R, less a turning loss. At R/D = 4 the turning coefficient is 0.147, so G = 200 and v =
// 0.05 take off 0.147 kPa.
double dPelbow(TXP state, double G, double D, double R)
{
    const double g = dPdLfriction(state, G, D);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("dPelbow", "");
        return -1.0;
    }
    const double v = VolumeALL(state, G, D, 0.0);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("dPelbow", "");
        return -1.0;
    }
    return 3.15 * R * g - 1.4 * 0.21 / std::sqrt(R / D) * 0.0005 * G * G * v;
}

// Positive when the volume grows from a to b: G = 200 from 0.02 to 0.03 gives 0.4 kPa.
double dPacc(double va, double vb, double G) { return 0.001 * G * G * (vb - va); }

// The same turbulent law as in DPBENDSP with the 4 drawn into the bracket, but applied at any Re
// without a laminar branch.
double FricFactorSP(TXP state, double G, double D)
{
    const double mu = kFluid.Mu(state, false);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("FricFactorSP, mu", "");
        return -1.0;
    }
    return std::pow(0.79 * std::log(G * D / mu) - 1.64, -2.0);
}

double FricFactorTP(TXP state, double G, double D)
{
    const double Tbub = kFluid.SatT(MakeTXP(state.T, 0.0, state.P), true);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("FricFactorTP, TSAT", "");
        return -1.0;
    }
    const double flo = FricFactorSP(MakeTXP(Tbub, 0.0, state.P), G, D);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("FricFactorTP, fsp", "");
        return -1.0;
    }
    const double x = state.X >= 1.0 ? 0.999999 : state.X <= 0.0 ? 1e-7 : state.X;
    const double X = Xtt(MakeTXP(state.T, x, state.P));
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("FricFactorTP", "");
        return -1.0;
    }
    // Scales the all-liquid factor as dPdLfricTP scales its gradient, so the result belongs with
    // the full flux G. Here the quality is clamped instead of refused above 1.
    return TPMultiplierXtt(X) * std::pow(1.0 - x, 1.8) * flo;
}

double FricFactor(TXP state, double G, double D)
{
    return Joined(
        state, 0.1, 0.9, [&](TXP s) { return FricFactorSP(s, G, D); }, [&](TXP s) { return FricFactorTP(s, G, D); },
        "FricFactor");
}

// Coefficient on the dynamic pressure G^2 v / 2, with the same turning term as dPelbow. It uses
// the single-phase factor whatever the quality; f = 0.0315 at R/D = 4 gives about 0.544.
double LossCoeffReturnBend(TXP state, double G, double R, double D)
{
    const double f = FricFactorSP(state, G, D);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("LossCoeffReturnBend", "");
        return -1.0;
    }
    return 3.15 * (R / D) * f + 1.4 * 0.21 / std::sqrt(R / D);
}

double LossCoeffStraightPipe(TXP state, double G, double L, double D)
{
    const double f = FricFactorSP(state, G, D);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("LossCoeffStraightPipe", "");
        return -1.0;
    }
    return f * L / D;
}

namespace {
// Reads 13 values in the order the header lists; a change to either order must be made in both.
// Other CoilDimension fields keep their initial values.
CoilDimension FlatGeometry(const double* g)
{
    CoilDimension cd;
    cd.outsideDiameter = g[0];
    cd.finPitch = g[1];
    cd.finThickness = g[2];
    cd.transversePitch = g[3];
    cd.longitudinalPitch = g[4];
    cd.rowCount = g[5];
    // The code arrives as a double and the cast drops any fraction.
    cd.finType = static_cast<int>(g[6]);
    cd.finConductivity = g[7];
    cd.minFlowAreaPerSegment = g[8];
    cd.airHydraulicDiameter = g[9];
    cd.primarySurfacePerSegment = g[10];
    cd.finSurfacePerSegment = g[11];
    cd.segmentLength = g[12];
    return cd;
}
}  // namespace

double ConvCoeffAir_Ext(double T, double RH, double G, const double geometry[13])
{
    // A local copy takes the wet coefficient ratio that ConvCoeffAir writes, so the caller of this
    // wrapper does not receive it.
    CoilDimension cd = FlatGeometry(geometry);
    return ConvCoeffAir(T, RH, G, cd);
}

double Circuit_DP_C_Ext(double G, double Tin, double RH, double Tout, const double geometry[13])
{
    return Circuit_DP_C(G, Tin, RH, Tout, FlatGeometry(geometry));
}
