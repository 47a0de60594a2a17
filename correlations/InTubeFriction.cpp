/*
 * Computes the frictional pressure drop of the refrigerant over one coil segment. FricDP covers
 * the whole quality range: it calls the single-phase side at the ends, the two-phase side in the
 * middle, and blends the two in between. FricDPSP and FricDPTP pick a form by tube type, and the
 * forms read properties, build a Reynolds number and turn a friction factor into a drop, with
 * 0.001 taking Pa to kPa. The dispatchers detect failure through the shared HXErrLog flag, so a
 * flag already set on entry also makes them return -1.
 */
#include "correlations/InTubeFriction.h"

#include <algorithm>
#include <cmath>

#include "base/ErrLog.h"
#include "correlations/PlateCoefficients.h"
#include "correlations/PropertyReads.h"
#include "correlations/TubeInTube.h"
#include "properties/tables/RefrPropertyDefinition.h"

namespace {

constexpr double kGravity = 9.81;

double CappedFlux(double G, double x)
{
    const double cap = RefrDefinition.TwoPhaseMassFluxCap;
    // Only flow with some vapour is capped. With a cap of 700, G = 900 becomes 700 at x = 0.3 but
    // stays 900 at x = 0.
    return G > cap && x > 0.0 ? cap : G;
}

// Fanning factor of the two-phase methods: laminar below 2000.
double TwoPhaseFanning(double Re) { return Re < 2000.0 ? 16.0 / Re : 0.046 * std::pow(Re, -0.2); }

// The viscosity and specific volume the single-phase forms take: the phase
// by the quality x' (0 below 0.1, 1 from 0.98, x between), the volume the
// saturated one of that phase.
struct SinglePhaseFlow {
    double v = 0.0;
    double mu = 0.0;
};

struct SinglePhaseNames {
    const char* volumeLocation;  // v_l and mu
    const char* vapourLocation;  // v_v
};

bool ReadSinglePhaseFlow(TXP s, SinglePhaseNames names, SinglePhaseFlow& flow)
{
    // Two readers, so that a failed vapour volume can be reported under another location than the
    // liquid volume and viscosity.
    PropertyReads liquidSide(names.volumeLocation);
    PropertyReads vapourSide(names.vapourLocation);
    const double vl = liquidSide.Get(&fluid::Selected::V, SatLiquid(s), true, "vl");
    if (liquidSide.Failed()) return false;
    // Both volumes are read although one is used, so a failure of either fails the call.
    const double vv = vapourSide.Get(&fluid::Selected::V, SatVapour(s), true, "vv");
    if (vapourSide.Failed()) return false;
    const double x = s.X >= 0.98 ? 1.0 : s.X < 0.1 ? 0.0 : s.X;
    flow.mu = liquidSide.Get(&fluid::Selected::Mu, MakeTXP(s.T, x, s.P), false, "mu");
    if (liquidSide.Failed()) return false;
    // The volume switches at 0.95 but the viscosity quality only at 0.98: x = 0.96 takes the
    // vapour volume with the viscosity at 0.96, and x = 0.5 the liquid volume with the viscosity
    // at 0.5.
    flow.v = x < 0.95 ? vl : vv;
    return true;
}

constexpr SinglePhaseNames kSmoothNames{"FricDPTP_Smooth", "FricDPTP_Smooth"};

// Saturated liquid and vapour densities and viscosities, the shared start of
// the two-phase forms.
struct SaturatedFlow {
    double rhol = 0.0, rhov = 0.0, mul = 0.0, muv = 0.0;
};

bool ReadSaturatedFlow(TXP s, const char* location, SaturatedFlow& f)
{
    PropertyReads rd(location);
    f.rhol = 1.0 / rd.Get(&fluid::Selected::V, SatLiquid(s), true, "vl");
    f.mul = rd.Get(&fluid::Selected::Mu, SatLiquid(s), true, "mul");
    f.rhov = 1.0 / rd.Get(&fluid::Selected::V, SatVapour(s), true, "vv");
    f.muv = rd.Get(&fluid::Selected::Mu, SatVapour(s), true, "muv");
    // One test covers all four reads. The densities are formed before it, so f must not be used
    // after a false.
    return !rd.Failed();
}

// The separated-flow quantities of the smooth-tube methods, per unit length.
struct SeparatedFlow {
    SaturatedFlow sat;
    double sigma = 0.0;
    double Rel = 0.0, Reg = 0.0, Relo = 0.0, Revo = 0.0;
    double dPl = 0.0, dPg = 0.0;  // liquid and vapour alone [Pa/m]
    double X = 0.0;               // Lockhart-Martinelli parameter
};

// Needs a quality strictly between 0 and 1. At x = 0 the vapour Reynolds number is 0, its laminar
// factor infinite, and x * x times that is NaN; x = 1 does the same to the liquid side.
bool ReadSeparatedFlow(TXP s, double G, double D, bool withTension, SeparatedFlow& f)
{
    if (!ReadSaturatedFlow(s, "FricDPTP_Smooth", f.sat)) return false;
    // Only the Friedel form asks for surface tension, so the other methods cannot fail on it.
    if (withTension) {
        PropertyReads rd("FricDPTP_Smooth");
        f.sigma = rd.Get(&fluid::Selected::Sigma, SatLiquid(s), true, "Tension");
        if (rd.Failed()) return false;
    }
    const double x = s.X;
    f.Rel = (1.0 - x) * G * D / f.sat.mul;
    f.Reg = x * G * D / f.sat.muv;
    // Relo and Revo treat the whole flow as liquid or as vapour; Rel and Reg above count each
    // phase's own share.
    f.Relo = G * D / f.sat.mul;
    f.Revo = G * D / f.sat.muv;
    f.dPl = (1.0 - x) * (1.0 - x) * 2.0 * TwoPhaseFanning(f.Rel) * G * G / (f.sat.rhol * D);
    f.dPg = x * x * 2.0 * TwoPhaseFanning(f.Reg) * G * G / (f.sat.rhov * D);
    // Falls towards 0 as the vapour drop dominates.
    f.X = std::sqrt(f.dPl / f.dPg);
    return true;
}

// psi of the plate friction fits, from the plate roughness.
double PlatePsi(double Re, double Dh, const CoilDimension& cd)
{
    // Both Dh and Re are scaled by 2/3 before use. With zero roughness and Re = 1035 the sum is
    // 6.9 / 690 = 0.01, so psi is 2.
    return -std::log10(std::pow(cd.roughness / (Dh * 2.0 / 3.0 * 3.7), 1.11) + 6.9 / (Re * 2.0 / 3.0));
}

// Kim-Mudawar Fanning factor of one phase; beta the port aspect ratio.
double KimMudawarFanning(double Re, double beta)
{
    if (Re < 2000.0) {
        // A port with an aspect ratio takes the rectangular-duct polynomial: a square one (beta =
        // 1) gives 24 * 0.5929 = 14.23 over Re. A ratio of 0 falls through to the round-tube 16 /
        // Re.
        if (beta > 0.0) {
            const double poly =
                1.0 + beta * (-1.3553 + beta * (1.9467 + beta * (-1.7012 + beta * (0.9564 + beta * -0.2537))));
            return 24.0 * poly / Re;
        }
        return 16.0 / Re;
    }
    // The aspect ratio no longer matters above the laminar range.
    return Re < 20000.0 ? 0.079 * std::pow(Re, -0.25) : 0.046 * std::pow(Re, -0.2);
}

}  // namespace

// Re = 10000 gives 0.079 * 0.1 = 0.0079. This is a Fanning factor, so it belongs with 2 f G^2 v L
// / D, not with the 0.5 f of the plate forms.
double SmoothTubeFanning(double Re) { return Re > 20000.0 ? 0.046 * std::pow(Re, -0.2) : 0.079 * std::pow(Re, -0.25); }

double FricDP(TXP state, double G, double dh, const CoilDimension& cd)
{
    // Capped once, before any blending, so both ends of a blend use the same flux even where the
    // single-phase end is evaluated at quality 0.
    G = CappedFlux(G, state.X);
    const double x = state.X;
    auto singlePhase = [&](TXP s, double& dp) {
        dp = FricDPSP(s, G, cd);
        if (!HXErrLog.ErrFlag) return true;
        HXErrLog.RaiseError("FricDP", "FricDPSP_Microfin");
        return false;
    };
    auto twoPhase = [&](TXP s, double& dp) {
        dp = FricDPTP(s, G, dh, cd);
        if (!HXErrLog.ErrFlag) return true;
        HXErrLog.RaiseError("FricDP", "FricDPTP_Microfin");
        return false;
    };
    double sp = 0.0;
    double tp = 0.0;
    // The pure phases leave here, so the two-phase forms are never called from this method with x
    // or 1 - x at zero.
    if (x >= 1.0 || x <= 0.0) return singlePhase(state, sp) ? sp : -1.0;
    if (x < 0.1) {
        if (!singlePhase(MakeTXP(state.T, 0.0, state.P), sp)) return -1.0;
        if (!twoPhase(MakeTXP(state.T, 0.1, state.P), tp)) return -1.0;
        // Linear from the liquid drop at x = 0 to the two-phase drop at 0.1, which avoids a jump
        // at either end. Drops of 1 and 3 give 2 at x = 0.05.
        return sp + (tp - sp) * x / 0.1;
    }
    if (x > 0.95) {
        if (!twoPhase(MakeTXP(state.T, 0.95, state.P), tp)) return -1.0;
        if (!singlePhase(MakeTXP(state.T, 1.0, state.P), sp)) return -1.0;
        // The same blend towards vapour: two-phase 4 and vapour 2 give 2 + 2 * 0.04 / 0.05 = 3.6
        // at x = 0.96.
        return sp - (sp - tp) * (1.0 - x) / (1.0 - 0.95);
    }
    return twoPhase(state, tp) ? tp : -1.0;
}

double FricDPSP(TXP state, double G, const CoilDimension& cd)
{
    double dp;
    switch (cd.tubeType) {
    case TubeType::Can: dp = FricDPSP_Smooth(state, G, cd.channelHydraulicDiameter, cd.segmentLength); break;
    case TubeType::Plate: dp = FricDPSP_PlateState(state, G, cd); break;
    case TubeType::TubeInTube: dp = FricDPSP_TUBINTUB(state, G, cd); break;
    default: dp = FricDPSP_Smooth(state, G, cd.inTubeDiameter[0], cd.segmentLength); break;
    }
    // Some forms return 0 after a failed read and others -1, so the flag decides and not the
    // value.
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("FricDPSP", "DP");
        return -1.0;
    }
    return dp;
}

double FricDPTP(TXP state, double G, double dh, const CoilDimension& cd)
{
    // FricDP has already capped its flux; doing it again changes nothing and covers direct calls.
    G = CappedFlux(G, state.X);
    double dp;
    switch (cd.tubeType) {
    case TubeType::Plate: dp = FricDPTP_Plate(state, G, cd); break;
    case TubeType::TubeInTube: dp = FricDPTP_TUBINTUB(state, G, cd); break;
    case TubeType::Can: dp = FricDPTP_Friedel(state, G, cd.channelHydraulicDiameter, cd.segmentLength); break;
    case TubeType::Microchannel:
        dp = FricDPTP_MICROCHANEL_KIMMUDAWAR(state, G, std::fabs(dh), cd.segmentLength, cd);
        break;
    default: dp = FricDPTP_Microfin(state, G, dh, cd); break;
    }
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("FricDPTP", "DP");
        return -1.0;
    }
    return dp;
}

double FricDPSP_Smooth(TXP state, double G, double D, double L)
{
    // Must come before the factor: Re = 0 to a negative power is infinite, and multiplied by G = 0
    // it would give NaN. The other forms open with the same test.
    if (G == 0.0) return 0.0;
    SinglePhaseFlow flow;
    if (!ReadSinglePhaseFlow(state, kSmoothNames, flow)) return 0.0;
    // This is 2 f G^2 v L / D. With G = 200, f = 0.008, v = 0.001, L = 1 and D = 0.01 it gives 64
    // Pa, returned as 0.064.
    return 0.001 * G * G * SmoothTubeFanning(G * D / flow.mu) * L * flow.v / (D / 2.0);
}

double FricDPSP_Plate(double G, double Re, double v, double Dh, const CoilDimension& cd)
{
    if (G == 0.0) return 0.0;
    const double psi = PlatePsi(Re, Dh, cd);
    double d;
    // A plate's own coefficient set wins; a null pointer selects the built-in fit, which changes
    // form at Re = 216. Either way d is 1 / sqrt(f): psi = 2 at high Re gives d = 0.441 and f =
    // 5.15.
    if (const double* set = PlateCoefficientSet(cd, 4))
        d = QuinticOf(set, psi);
    else
        d = Re > 216.0 ? 0.088209 * psi + 0.26422 : 0.78729 * psi - 0.27358 * psi * psi - 0.1827;
    const double f = 1.0 / (d * d);  // Darcy
    // A Darcy factor is four times the Fanning one, hence 0.5 f here where the tube forms have 2
    // f.
    return 0.001 * 0.5 * f * G * G * v * cd.segmentLength / Dh;
}

double FricDPTP_SmoothMethod(TXP state, double G, double D, double L, int method)
{
    if (method == 1) return FricDPTP_Friedel(state, G, D, L);
    if (method == 2) return FricDPTP_VariableC(state, G, D, L);
    // Any method number other than 1 and 2 ends here.
    return FricDPTP_LockhartMartinelli(state, G, D, L);
}

double FricDPTP_LockhartMartinelli(TXP state, double G, double D, double L)
{
    if (G == 0.0) return 0.0;
    SeparatedFlow f;
    // The 0 alone does not show a failure; the caller has to look at the error flag.
    if (!ReadSeparatedFlow(state, G, D, false, f)) return 0.0;
    // Chisholm's C by the flow regimes of the two phases; a Reynolds number
    // of exactly 2000 counts as turbulent-turbulent.
    double C = 20.0;
    if (f.Rel < 2000.0 && f.Reg > 2000.0)
        C = 12.0;
    else if (f.Reg < 2000.0 && f.Rel > 2000.0)
        C = 10.0;
    else if (f.Rel < 2000.0 && f.Reg < 2000.0)
        C = 5.0;
    const double phiL2 = 1.0 + C / f.X + 1.0 / (f.X * f.X);
    const double phiG2 = 1.0 + C * f.X + f.X * f.X;
    // Since X^2 is dPl / dPg, both products equal dPl + C sqrt(dPl dPg) + dPg, and the maximum
    // settles only rounding. For dPl = 1, dPg = 4 and C = 20, X is 0.5 and both give 45.
    return 0.001 * L * std::max(phiL2 * f.dPl, phiG2 * f.dPg);
}

double FricDPTP_Friedel(TXP state, double G, double D, double L)
{
    if (G == 0.0) return 0.0;
    SeparatedFlow f;
    if (!ReadSeparatedFlow(state, G, D, true, f)) return 0.0;
    const double x = state.X;
    const double rl = f.sat.rhol;
    const double rv = f.sat.rhov;
    // Density of the phases moving at one speed; x = 0.5 with 1000 and 50 kg/m3 gives 95.2, close
    // to the vapour because volumes are averaged, not densities.
    const double rhoH = 1.0 / (x / rv + (1.0 - x) / rl);
    const double Fr = G * G / (kGravity * D * rhoH * rhoH);
    const double We = G * G * D / (rhoH * f.sigma);
    const double fLo = TwoPhaseFanning(f.Relo);
    // Starts the multiplier on the drop of the whole flow taken as liquid, which is why the last
    // line uses fLo and the liquid density.
    const double E = (1.0 - x) * (1.0 - x) + x * x * (rl / rv) * TwoPhaseFanning(f.Revo) / fLo;
    const double F = std::pow(x, 0.78) * std::pow(1.0 - x, 0.224);
    const double muRatio = f.sat.muv / f.sat.mul;
    // The vapour viscosity must be below the liquid one, or the last power has a negative base and
    // gives NaN.
    const double H = std::pow(rl / rv, 0.91) * std::pow(muRatio, 0.19) * std::pow(1.0 - muRatio, 0.7);
    const double phiLo2 = E + 3.24 * F * H / (std::pow(Fr, 0.045) * std::pow(We, 0.035));
    return 0.001 * L * phiLo2 * 2.0 * fLo * G * G / (rl * D);
}

double FricDPTP_VariableC(TXP state, double G, double D, double L)
{
    if (G == 0.0) return 0.0;
    SeparatedFlow f;
    if (!ReadSeparatedFlow(state, G, D, false, f)) return 0.0;
    const double densityRatio = f.sat.rhov / f.sat.rhol;
    // C depends on flux and density ratio instead of flow regimes. For G = 400 and a ratio of 0.04
    // it is (0.68 + 4.32 * 0.980) * 5.2 = 25.5. The ratio may not exceed 1 because of the square
    // root.
    const double C = (0.68 + (2000.0 / G - 0.68) * std::sqrt(1.0 - densityRatio)) *
                     (std::sqrt(1.0 / densityRatio) + std::sqrt(densityRatio));
    return 0.001 * L * (1.0 + C / f.X + 1.0 / (f.X * f.X)) * f.dPl;
}

double FricDPTP_Microfin(TXP state, double G, double dh, const CoilDimension& cd)
{
    if (G == 0.0) return 0.0;
    PropertyReads rd("FricDPTP_Microfin");
    const double vl = rd.Get(&fluid::Selected::V, SatLiquid(state), true, "vl");
    const double mul = rd.Get(&fluid::Selected::Mu, SatLiquid(state), true, "mul");
    const double vv = rd.Get(&fluid::Selected::V, SatVapour(state), true, "vv");
    if (rd.Failed()) return 0.0;
    const double Dh = cd.channelHydraulicDiameter;
    const double L = cd.segmentLength;
    const double ReLo = Dh * G / mul;
    // The absolute value makes heating and cooling give the same drop. dh = 0 makes Kf, the factor
    // and the whole drop 0, and L must not be 0.
    const double Kf = std::fabs(dh) / (L * kGravity);
    const double f = 0.00506 * std::pow(ReLo, -0.0951) * std::pow(Kf, 0.1554);
    // Specific volume is linear in quality: 0.001 and 0.05 at x = 0.2 give 0.0108.
    const double vm = vl + state.X * (vv - vl);
    return 0.001 * 2.0 * f * G * G * vm * L / Dh;
}

double FricDPTP_Plate(TXP state, double G, const CoilDimension& cd)
{
    if (G == 0.0) return 0.0;
    PropertyReads rd("ConvCoeffTP_Microfin");
    // The two saturation temperatures are found first, because they differ for a blend with glide;
    // each phase is then read at its own one.
    const double Tbub = rd.Get(&fluid::Selected::SatT, SatLiquid(state), true, "vl");
    const double Tdew = rd.Get(&fluid::Selected::SatT, SatVapour(state), true, "vv");
    const TXP liquid = MakeTXP(Tbub, 0.0, state.P);
    const TXP vapour = MakeTXP(Tdew, 1.0, state.P);
    const double vl = rd.Get(&fluid::Selected::V, liquid, false, "vl");
    const double mul = rd.Get(&fluid::Selected::Mu, liquid, false, "mul");
    const double vv = rd.Get(&fluid::Selected::V, vapour, false, "vv");
    if (rd.Failed()) return -1.0;

    const double x = state.X;
    const double Dh = cd.channelHydraulicDiameter;
    // Scales the liquid Reynolds number for the faster vapour: a volume ratio of 25 at x = 0.2
    // gives 0.2 * 5 + 0.8 = 1.8 times.
    const double ReEq = (x * std::sqrt(vv / vl) + (1.0 - x)) * G * Dh / mul;
    const double psi = PlatePsi(ReEq, Dh, cd);
    // Set 5 serves boilingForm 0 and set 6 boilingForm 1. If the matching one is absent, the chain
    // falls to the fits for refrigerant type 410, then to 1.8 psi.
    const double* set5 = PlateCoefficientSet(cd, 5);
    const double* set6 = PlateCoefficientSet(cd, 6);
    double d;
    if (set5 && cd.boilingForm == 0)
        d = QuinticOf(set5, psi);
    else if (set6 && cd.boilingForm == 1)
        d = QuinticOf(set6, psi);
    else if (RefrDefinition.GetRefType() == 410 && cd.boilingForm == 1)
        d = 0.10504 * psi * psi - 0.20689 * psi + 0.28946;
    else if (RefrDefinition.GetRefType() == 410 && cd.boilingForm == 0)
        d = 15.115 - 21.723 * psi + 10.634 * psi * psi - 1.7348 * psi * psi * psi;
    else
        d = 1.8 * psi;
    // The floor takes effect only once d exceeds about 316 in size.
    const double f = std::max(1e-5, 1.0 / (d * d));
    const double vm = vl + x * (vv - vl);
    return 0.001 * 0.5 * f * G * G * vm * cd.segmentLength / Dh;
}

double FricDPTP_MICROCHANEL_KIMMUDAWAR(TXP state, double G, double /*qUnused*/, double L, const CoilDimension& cd)
{
    if (G == 0.0) return 0.0;
    PropertyReads rd("FricDPTP_MICROCHANEL_KIMMUDAWAR");
    const double vl = rd.Get(&fluid::Selected::V, SatLiquid(state), true, "vl");
    const double hl = rd.Get(&fluid::Selected::H, SatLiquid(state), true, "hl");
    const double mul = rd.Get(&fluid::Selected::Mu, SatLiquid(state), true, "mul");
    const double vv = rd.Get(&fluid::Selected::V, SatVapour(state), true, "vv");
    const double hv = rd.Get(&fluid::Selected::H, SatVapour(state), true, "hv");
    const double muv = rd.Get(&fluid::Selected::Mu, SatVapour(state), true, "muv");
    if (rd.Failed()) return 0.0;
    // A separate reader, so that a tension failure is logged under the smooth-tube location.
    PropertyReads tension("FricDPTP_Smooth");
    const double sigma = tension.Get(&fluid::Selected::Sigma, SatLiquid(state), true, "Tension");
    if (tension.Failed()) return 0.0;

    const double x = state.X;
    const double D = cd.channelHydraulicDiameter;
    const double rl = 1.0 / vl;
    const double rv = 1.0 / vv;
    double beta = cd.portAspectRatio;
    // Makes the ratio short side over long side whichever way it was entered: 2.5 becomes 0.4.
    if (beta > 1.0) beta = 1.0 / beta;
    const double Ref = (1.0 - x) * G * D / mul;
    const double Reg = x * G * D / muv;
    const double Refo = G * D / mul;
    // Built from vapour properties and the diameter alone, so the mass flux enters C only through
    // Refo.
    const double Su = rv * sigma * D / (muv * muv);

    double a, b, c, d;
    // The four branches split by liquid and vapour regime, and exactly 2000 counts as turbulent.
    // Each later branch relies on the earlier tests: the second is reached only with Reg below
    // 2000, the third only with Ref below 2000.
    if (Ref >= 2000.0 && Reg >= 2000.0) {
        a = 0.39;
        b = 0.03;
        c = 0.10;
        d = 0.35;
    } else if (Ref >= 2000.0) {
        a = 8.7e-4;
        b = 0.17;
        c = 0.5;
        d = 0.14;
    } else if (Reg >= 2000.0) {
        a = 0.0015;
        b = 0.59;
        c = 0.19;
        d = 0.36;
    } else {
        a = 3.5e-5;
        b = 0.44;
        c = 0.5;
        d = 0.48;
    }
    double C = a * std::pow(Refo, b) * std::pow(Su, c) * std::pow(rl / rv, d);
    // The added term is zero without heat flux and raises C with it; any other boilingForm keeps C
    // as it is. The absolute value ignores the direction of the heat flux.
    if (cd.boilingForm == 1) {
        // The boiling number from the wall heat flux, dimensionless.
        const double WeFo = G * G * D / (sigma * rl);
        const double Bl = std::fabs(cd.heatFlux) / (G * (hv - hl));
        C *= Ref < 2000.0 ? 1.0 + 530.0 * std::pow(WeFo, 0.52) * std::pow(Bl, 1.09)
                          : 1.0 + 60.0 * std::pow(WeFo, 0.32) * std::pow(Bl, 0.78);
    }
    const double dPf = (1.0 - x) * (1.0 - x) * 2.0 * KimMudawarFanning(Ref, beta) * G * G / (rl * D);
    const double dPg = x * x * 2.0 * KimMudawarFanning(Reg, beta) * G * G / (rv * D);
    return 0.001 * L * (1.0 + 2.0 * C + dPg / dPf) * dPf;
}

double FricDPSP_Microfin(TXP state, double G, const CoilDimension& cd)
{
    if (G == 0.0) return 0.0;
    SinglePhaseFlow flow;
    if (!ReadSinglePhaseFlow(state, SinglePhaseNames{"FricDPSP_microfin", "FricDPSP_Microfin"}, flow)) return 0.0;
    const double d2 = cd.inTubeDiameter[0];
    const double L = cd.segmentLength;
    if (G > 1500.0) {
        // Snaps the quality by the same limits as ReadSinglePhaseFlow, so the smooth form snaps it
        // again without change and reads its own properties.
        const double x = state.X >= 0.98 ? 1.0 : state.X < 0.1 ? 0.0 : state.X;
        return FricDPSP_Smooth(MakeTXP(state.T, x, state.P), G, d2, L);
    }
    // haaland is 1 / sqrt of the Darcy factor, and 0.25 below turns that into Fanning. With zero
    // fin height and Re = 69000 it is -1.8 * log10(0.0001) = 7.2, so f = 0.25 / 51.84 = 0.0048.
    const double haaland = -1.8 * std::log10(std::pow(cd.microfinHeight / (3.7 * d2), 1.11) + 6.9 / (G * d2 / flow.mu));
    const double f = 0.25 / (haaland * haaland);
    return 0.001 * G * G * f * L * flow.v / (d2 / 2.0);
}

double FricDPSP_PlateState(TXP state, double G, const CoilDimension& cd)
{
    if (G == 0.0) return 0.0;
    SinglePhaseFlow flow;
    if (!ReadSinglePhaseFlow(state, kSmoothNames, flow)) return 0.0;
    const double Dh = cd.channelHydraulicDiameter;
    // Supplies the Reynolds number and volume that the plate form expects from its caller.
    return FricDPSP_Plate(G, Dh * G / flow.mu, flow.v, Dh, cd);
}

double FricDPSP_TUBINTUB(TXP state, double G, const CoilDimension& cd)
{
    if (G == 0.0) return 0.0;
    // Saturated properties of the phase the quality points to.
    PropertyReads rd("FricDPSP_TUBINTUB");
    const double v = rd.Get(&fluid::Selected::V, state, true, "vl");
    const double mu = rd.Get(&fluid::Selected::Mu, state, true, "mul");
    if (rd.Failed()) return -1.0;
    // Refrigerant inside the inner tube takes the fluted-tube form with the density 1 / v;
    // otherwise it flows in the annulus and the code below applies.
    if (cd.refrigerantInInner != 0)
        return FricDPSP_FlutedTube(G, mu, 1.0 / v, cd.innerTubeInsideDiameterCopy, cd.fluteDepthToInside,
                                   cd.flutePitchRatio, cd);
    const double Da = cd.annulusHydraulicDiameter;
    // Filled by the call but not used for single-phase flow; FricDPTP_TUBINTUB is where it
    // multiplies the drop.
    double ratio = 1.0;
    const double f = FricFactor_FlutedAnnulus(G * Da / mu, cd.annulusRelativeRoughness, cd.sinHelixDhRatio, ratio);
    return 0.001 * 0.5 * G * G * v * f * cd.segmentLength / Da;
}

double FricDPSP_SmoothRe(double G, double D, double rho, double Re, double L)
{
    if (G == 0.0) return 0.0;
    // The same formula as FricDPSP_Smooth, with density and Reynolds number given by the caller,
    // so no property read can fail here.
    return 0.001 * G * G * SmoothTubeFanning(Re) * L / ((D / 2.0) * rho);
}

double FricDPTP_TUBINTUB(TXP state, double G, const CoilDimension& cd)
{
    if (G == 0.0) return 0.0;
    SaturatedFlow sat;
    if (!ReadSaturatedFlow(state, "FricDPTP_TUBINTUB", sat)) return -1.0;
    const double Da = cd.annulusHydraulicDiameter;
    double ratio = 1.0;
    // Called only for ratio; the returned factor is dropped. The Reynolds number takes the whole
    // flow as vapour and uses the annulus geometry, even when the refrigerant is in the inner
    // tube.
    FricFactor_FlutedAnnulus(G * Da / sat.muv, cd.annulusRelativeRoughness, cd.sinHelixDhRatio, ratio);
    const double D = cd.refrigerantInInner != 0 ? cd.innerTubeInsideDiameterCopy : Da;
    // The smooth-tube drop on the diameter of the refrigerant's side is scaled by ratio. If
    // Friedel fails, this is 0 with the flag set, which FricDPTP turns into -1.
    return FricDPTP_Friedel(state, G, D, cd.segmentLength) * ratio;
}
