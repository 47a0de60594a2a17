/*
 * Computes heat-transfer coefficients and friction pressure drops for refrigerant in plain and
 * fluted tube-in-tube passages. The two-phase entry points read a full set of saturated
 * properties, take a base coefficient from the Kandlikar or Shah form, scale it by a flute
 * enhancement and last add the mixture resistance. The single-phase entry points read properties
 * at the state itself and scale or replace the plain-tube coefficient. A failed read ends an entry
 * point with -1 before its formulas run, so callers must test for a negative result.
 */
#include "correlations/TubeInTube.h"

#include <algorithm>
#include <cmath>

#include "correlations/CorrelationHelpers.h"
#include "correlations/InTubeFriction.h"
#include "correlations/PropertyReads.h"
#include "correlations/SinglePhase.h"
#include "properties/tables/RefrPropertyDefinition.h"

namespace {

// Saturated properties at the state's pressure.
struct Saturation {
    double Tbub = 0.0, Tdew = 0.0;
    double vl = 0.0, vv = 0.0;
    double hl = 0.0, hv = 0.0;
    double mul = 0.0, muv = 0.0;
    double cpl = 0.0, cpv = 0.0;
    double kl = 0.0, kv = 0.0;
    double Glide() const { return Tdew - Tbub; }
    double Hlv() const { return hv - hl; }
    double PrL() const { return cpl * mul / kl; }
};

// Row names of the reads, by function.
struct SaturationNames {
    const char *vl, *hl, *mul, *cpl, *kl, *vv, *muv, *hv, *kv, *cpv;
};
constexpr SaturationNames kAnnulusNames{"vl", "hl", "mul", "Cpl", "kl", "vv", "muv", "hg", "kg", "Cpg"};
constexpr SaturationNames kInnerTubeNames{"vl", "hl", "mul", "Cpl", "kl", "vg", "mug", "hg", "kg", "Cpg"};

// With `lineEnthalpies` the two enthalpies are read at the saturation
// states {T_bub, 0, P} and {T_dew, 1, P} themselves instead of through the
// saturation switch.
bool ReadSaturation(TXP s, const char* location, const SaturationNames& n, bool lineEnthalpies, Saturation& sat)
{
    PropertyReads rd(location);
    const TXP liquid = SatLiquid(s);
    const TXP vapour = SatVapour(s);
    // Tbub is read before hl because the lineEnthalpies branch builds its state from it; Tdew
    // precedes hv for the same reason. The two temperatures have no row name of their own and
    // borrow that of their phase's volume.
    sat.Tbub = rd.Get(&fluid::Selected::SatT, liquid, true, n.vl);
    sat.vl = rd.Get(&fluid::Selected::V, liquid, true, n.vl);
    sat.hl = lineEnthalpies ? rd.Get(&fluid::Selected::H, MakeTXP(sat.Tbub, 0.0, s.P), false, n.hl)
                            : rd.Get(&fluid::Selected::H, liquid, true, n.hl);
    sat.mul = rd.Get(&fluid::Selected::Mu, liquid, true, n.mul);
    sat.cpl = rd.Get(&fluid::Selected::Cp, liquid, true, n.cpl);
    sat.kl = rd.Get(&fluid::Selected::K, liquid, true, n.kl);
    sat.Tdew = rd.Get(&fluid::Selected::SatT, vapour, true, n.vv);
    sat.vv = rd.Get(&fluid::Selected::V, vapour, true, n.vv);
    sat.muv = rd.Get(&fluid::Selected::Mu, vapour, true, n.muv);
    sat.hv = lineEnthalpies ? rd.Get(&fluid::Selected::H, MakeTXP(sat.Tdew, 1.0, s.P), false, n.hv)
                            : rd.Get(&fluid::Selected::H, vapour, true, n.hv);
    sat.kv = rd.Get(&fluid::Selected::K, vapour, true, n.kv);
    sat.cpv = rd.Get(&fluid::Selected::Cp, vapour, true, n.cpv);
    // The twelve reads are judged together here, so sat must not be used when this returns false.
    return !rd.Failed();
}

// Kandlikar while an evaporator is rated, Shah otherwise, on diameter D.
double TwoPhaseBase(TXP s, double G, double D, const CoilDimension& cd, const Saturation& sat)
{
    // The whole mass flux counts as liquid, whatever the quality, because both forms scale a
    // liquid-only coefficient.
    const double ReL = D * G / sat.mul;
    if (cd.boilingForm == 1)
        return ConvCoeffTP_Kandlikar(s, D, G, std::fabs(cd.heatFlux), 1.0 / sat.vv, 1.0 / sat.vl, sat.PrL(), ReL,
                                     sat.Hlv());
    // Shah does not limit x itself, so it is held to 0.01..0.99 here; Kandlikar does the same
    // inside.
    return ConvCoeffTP_Shah(D, ReL, s.P, std::clamp(s.X, 0.01, 0.99), sat.PrL(), sat.kl);
}

// A zeotropic mixture adds the vapour-side resistance of its glide.
double MixtureCorrected(TXP s, double G, double D, const Saturation& sat, double h)
{
    // Written as a negated test so that a NaN glide also leaves h unchanged.
    if (!(sat.Glide() > 0.1)) return h;
    const double PrV = sat.cpv * sat.muv / sat.kv;
    // Vapour-side coefficient from the vapour's share of the flux, G x.
    const double hV = 0.023 * std::pow(G * s.X * D / sat.muv, 0.8) * std::pow(PrV, 0.333) * sat.kv / D;
    // The two resistances add in series, so the result can only drop for a positive glide term.
    // With h = 2000 and a glide resistance of 0.0001, 1 / (0.0001 + 0.0005) gives about 1667.
    return 1.0 / (MixtureGlideTerm(s.X, sat.cpv, sat.Glide(), sat.Hlv()) / hV + 1.0 / h);
}

// Needs theta, p and e above 0, since all three stand in the denominator.
double FlutedLaminarNu(double Re, double Pr, double e, double p, double theta)
{
    return 0.014 * std::pow(Re, 0.842) * std::pow(Pr, 0.4) /
           (std::pow(p, 0.293) * std::pow(e, 0.067) * std::pow(theta, 0.705));
}

// Here theta stands in the numerator, so a stronger helix raises Nu, the reverse of the laminar
// form.
double FlutedTurbulentNu(double Re, double Pr, double e, double p, double theta)
{
    return 0.064 * std::pow(Re, 0.773) * std::pow(Pr, 0.4) * std::pow(theta, 0.599) /
           (std::pow(e, 0.242) * std::pow(p, 0.108));
}

}  // namespace

double FL_HT_ANN_TP(TXP state, double G, const CoilDimension& cd)
{
    Saturation sat;
    if (!ReadSaturation(state, "FL_HT_ANN_TP", kAnnulusNames, false, sat)) return -1.0;
    const double Da = cd.annulusHydraulicDiameter;
    // Stays 1 for tube types other than TubeInTube. Otherwise the friction call is made only for
    // its ratio, taken at the vapour's Reynolds number; its friction factor is dropped.
    double A = 1.0;
    if (cd.tubeType == TubeType::TubeInTube)
        FricFactor_FlutedAnnulus(Da * G / sat.muv, cd.annulusRelativeRoughness, cd.sinHelixDhRatio, A);
    return MixtureCorrected(state, G, Da, sat, A * TwoPhaseBase(state, G, Da, cd, sat));
}

double FL_HT_TB_TP(TXP state, double G, const CoilDimension& cd)
{
    Saturation sat;
    if (!ReadSaturation(state, "FL_HT_TB_TP", kInnerTubeNames, true, sat)) return -1.0;
    const double di = cd.innerTubeInsideDiameterCopy;
    double v = 1.0;
    // The flutes enter as a ratio of fluted to plain coefficient, both for saturated liquid at the
    // same G and diameter, which then multiplies the two-phase value. A plain tube keeps v = 1.
    if (cd.fluteHelixRatio > 0.0)
        v = ConvCoeffSP_FlutedTube(di, G, cd.fluteDepthToInside, cd.flutePitchRatio, cd.fluteHelixRatio, sat.PrL(),
                                   sat.kl, sat.mul) /
            ConvCoeffSP(MakeTXP(sat.Tbub, 0.0, state.P), G, di);
    return MixtureCorrected(state, G, di, sat, TwoPhaseBase(state, G, di, cd, sat) * v);
}

double FL_HT_ANN_SP(TXP state, double G, const CoilDimension& cd)
{
    PropertyReads rd("FL_HT_ANN_SP");
    // Only the viscosity is used below. The other three reads still matter, because a failure in
    // one of them makes the function return -1.
    rd.Get(&fluid::Selected::V, state, false, "vl");
    const double mu = rd.Get(&fluid::Selected::Mu, state, false, "mul");
    rd.Get(&fluid::Selected::Cp, state, false, "Cpl");
    rd.Get(&fluid::Selected::K, state, false, "kl");
    if (rd.Failed()) return -1.0;
    const double Da = cd.annulusHydraulicDiameter;
    double ratio = 1.0;
    // There is no tube type test here: a section without flutes gets ratio 1 from the small-s
    // branch.
    FricFactor_FlutedAnnulus(Da * G / mu, cd.annulusRelativeRoughness, cd.sinHelixDhRatio, ratio);
    return ConvCoeffSP(state, G, Da) * ratio;
}

double FL_HT_TB_SP(TXP state, double G, const CoilDimension& cd)
{
    PropertyReads rd("FL_HT_TB_SP");
    const double mu = rd.Get(&fluid::Selected::Mu, state, true, "mul");
    const double cp = rd.Get(&fluid::Selected::Cp, state, true, "Cpl");
    const double k = rd.Get(&fluid::Selected::K, state, true, "kl");
    if (rd.Failed()) return -1.0;
    const double di = cd.innerTubeInsideDiameterCopy;
    // The fluted form gives the complete coefficient, not a factor, so it replaces the plain-tube
    // call.
    if (cd.fluteHelixRatio > 0.0)
        return ConvCoeffSP_FlutedTube(di, G, cd.fluteDepthToInside, cd.flutePitchRatio, cd.fluteHelixRatio, cp * mu / k,
                                      k, mu);
    return ConvCoeffSP(state, G, di);
}

// Takes the larger of a nucleate and a convective estimate. For x = 0.5, rhoV/rhoL = 0.01 and Bl =
// 1e-4, Co is 0.1 and the sums are about 2.74 and 10.08; the convective one wins and, times
// 0.5^0.8, gives about 5.8 hl.
double ConvCoeffTP_Kandlikar(TXP state, double D, double G, double q, double rhoV, double rhoL, double /*PrL*/,
                             double /*ReL*/, double hlv)
{
    // Keeps Co finite and nonzero: x = 0 would divide by zero and x = 1 would put a zero under a
    // negative power.
    const double x = std::clamp(state.X, 0.01, 0.99);
    const double Co = std::pow((1.0 - x) / x, 0.8) * std::sqrt(rhoV / rhoL);
    const double Bl = q / (G * hlv);
    // The liquid-only coefficient belongs to the saturated liquid: the
    // state's own properties switch to the vapour's halfway up the dome.
    const double Tbub = fluid::Selected{}.SatT(SatLiquid(state), true);
    const double hl = ConvCoeffSP(MakeTXP(Tbub, 0.0, state.P), G, D);
    const double liquid = std::pow(1.0 - x, 0.8) * hl;
    const double boiling = std::pow(Bl, 0.7) * liquid;
    const double nucleate = 0.6683 * std::pow(Co, -0.2) * liquid + 1058.0 * boiling;
    const double convective = 1.136 * std::pow(Co, -0.9) * liquid + 667.2 * boiling;
    return std::max(nucleate, convective);
}

double ConvCoeffTP_Shah(double D, double ReLo, double P, double x, double PrL, double kL)
{
    const double pr = P / RefrDefinition.GetCriticalPressure();
    // P must be in the unit of the critical pressure, and x within 0..1 to keep the powers real.
    // At x = 0 the bracket is 1, the liquid-only value; at x = 0.5 and pr = 0.2 it is about 4.6.
    return 0.023 * std::pow(ReLo, 0.8) * std::pow(PrL, 0.4) * (kL / D) *
           (std::pow(1.0 - x, 0.8) + 3.8 * std::pow(x, 0.76) * std::pow(1.0 - x, 0.04) / std::pow(pr, 0.38));
}

double ConvCoeffSP_FlutedTube(double D, double G, double eStar, double pStar, double thetaStar, double Pr, double k,
                              double mu)
{
    const double Re = D * G / mu;
    double Nu;
    // Tested first because the laminar form divides by a power of theta. In the blend below, Re =
    // 4900 weighs laminar by 300/400 and turbulent by 100/400, so Nu has no jump at either limit.
    if (!(thetaStar > 0.0))
        Nu = PlainTubeNusselt(Re, Pr);
    else if (Re <= 4800.0)
        Nu = FlutedLaminarNu(Re, Pr, eStar, pStar, thetaStar);
    else if (Re >= 5200.0)
        Nu = FlutedTurbulentNu(Re, Pr, eStar, pStar, thetaStar);
    else
        Nu = FlutedLaminarNu(Re, Pr, eStar, pStar, thetaStar) * (5200.0 - Re) / 400.0 +
             FlutedTurbulentNu(Re, Pr, eStar, pStar, thetaStar) * (Re - 4800.0) / 400.0;
    return Nu * k / D;
}

double FricFactor_FlutedAnnulus(double Re, double epsA, double s, double& ratio)
{
    // Set before the early returns so the caller's variable is defined on each path.
    ratio = 1.0;
    if (!(Re > 0.0)) return 0.0;
    const double smooth = 0.25 / std::pow(std::log10(epsA / 3.7 + 5.74 / std::pow(Re, 0.9)), 2);
    if (s <= 0.0001) return smooth;
    // The factor 4 brings the bracket to the same Darcy basis as the smooth factor, which the
    // ratio below depends on.
    const double fluted = 4.0 * (17.5782 * std::pow(epsA, 0.6885) * std::pow(s, 0.3621) / std::pow(Re, 0.3137) +
                                 0.079 / std::pow(Re, 0.25) + 0.075 * std::sqrt(s));
    // Only the ratio is floored at 1; the returned factor may lie below the smooth one.
    ratio = std::max(1.0, fluted / smooth);
    return fluted;
}

double FricDPSP_FlutedTube(double G, double mu, double rho, double D, double eStar, double pStar,
                           const CoilDimension& cd)
{
    if (G == 0.0) return 0.0;
    const double Re = G * D / mu;
    const double theta = cd.fluteHelixRatio;
    const double L = cd.segmentLength;
    // Must precede the fluted forms: theta is raised to negative powers there and the laminar one
    // divides by Re - 45.
    if (!(theta > 0.0) || Re <= 45.0) return FricDPSP_SmoothRe(G, D, rho, Re, L);
    const double f = Re <= 1500.0 ? 35.456 * std::pow(eStar, 0.384) * std::pow(pStar, 2.083 * eStar - 1.454) /
                                        (std::pow(theta, 2.426) * (Re - 45.0))
                                  : 1.209 * std::pow(Re, -0.261) * std::pow(eStar, 1.26 - 0.05 * pStar) *
                                        std::pow(pStar, 2.033 * eStar - 1.66) * std::pow(theta, 3.67 * eStar - 2.699);
    // The 0.001 turns Pa into kPa: f = 0.1, G = 200, L = 1, rho = 1000 and D = 0.01 give 200 Pa,
    // returned as 0.2.
    return f * G * G * L / (2.0 * rho * D) * 0.001;
}

double FricDPTP_VapourMultiplier(TXP state, double G, double a, double b, double ReVo, double rMu, double rRho,
                                 const CoilDimension& cd)
{
    if (G == 0.0) return 0.0;
    const double x = state.X;
    // Needs x above 0 and at most 1. At x = 1 xtt is 0 and the multiplier 1, plain vapour flow; x
    // = 0.5, rRho = 0.01 and rMu = 0.1 give xtt of about 0.126 and a multiplier near 3.9.
    const double xtt = std::sqrt(rRho) * std::pow((1.0 - x) / x, 0.9) * std::pow(rMu, -0.1);
    const double multiplier = std::pow(1.0 + 2.85 * std::pow(xtt, 0.523), 2);
    return multiplier * 0.09 * std::pow(ReVo, -0.2) * std::pow(x, 1.8) * G * G * cd.segmentLength / (a * b) * 0.001;
}
