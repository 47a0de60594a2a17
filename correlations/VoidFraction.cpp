/*
 * Gives the mean specific volume of refrigerant in a tube and integrates its inverse, the density,
 * along a length to get charge. Most models read saturated phase volumes, form a void fraction,
 * clamp it and turn it into a volume; VolumeTP and VolumeTPwPattern choose the model from the
 * number held in RefrDefinition. VolumeALL and VolumeALLwPattern extend this to the whole quality
 * range by blending with single-phase volumes. ChargTPintegration selects refrigerant and model,
 * runs the quadrature over ChargTPFunc and restores the shared settings. Failures travel through
 * the shared HXErrLog flag, with -1 returned beside it.
 */
#include "correlations/VoidFraction.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/ErrLog.h"
#include "correlations/Condensing.h"
#include "correlations/CorrelationHelpers.h"
#include "correlations/Evaporating.h"
#include "correlations/QualityBlend.h"
#include "correlations/SaturationReads.h"
#include "numerics/RootFinders.h"
#include "numerics/SpecialFunctions.h"
#include "properties/FluidView.h"
#include "properties/tables/RefrPropertyDefinition.h"

namespace {
// The fluid the correlations read: the one the property front end has selected.
constexpr fluid::Selected kFluid{};

constexpr const char* kWhere = "VolumeTP";
constexpr double kG = 9.8;

// Saturated volumes, viscosities and tension at the state's pressure.
struct Phases {
    double vl = 0.0, vv = 0.0, mul = 0.0, muv = 0.0, sigma = 0.0;
};

// Which items a model reads, and the message each failure reports.
struct PhaseNames {
    const char* vl = "P.vl";
    const char* vv = "P.vv";
    const char* mul = nullptr;  // not read when null
    const char* muv = nullptr;
    bool sigma = false;         // read first, reported with the liquid volume
};

bool ReadPhases(TXP s, const PhaseNames& n, Phases& p)
{
    // The temperature is a plain 0 in both states; quality and pressure are what identify them.
    const TXP liquid = MakeTXP(0.0, 0.0, s.P);
    const TXP vapour = MakeTXP(0.0, 1.0, s.P);
    // The property is evaluated as an argument, before the body runs, so the flag tested here
    // already reflects that read. The target is written only on success.
    auto read = [](double value, double& target, const char* what) {
        if (HXErrLog.ErrFlag) {
            HXErrLog.RaiseError(kWhere, what);
            return false;
        }
        target = value;
        return true;
    };
    // The order decides which message appears, since the first failure ends the reading. Tension
    // comes first but shares the liquid volume's name.
    if (n.sigma && !read(kFluid.Sigma(liquid, true), p.sigma, n.vl)) return false;
    if (!read(kFluid.V(liquid, true), p.vl, n.vl)) return false;
    if (n.mul && !read(kFluid.Mu(liquid, true), p.mul, n.mul)) return false;
    if (!read(kFluid.V(vapour, true), p.vv, n.vv)) return false;
    if (n.muv && !read(kFluid.Mu(vapour, true), p.muv, n.muv)) return false;
    return true;
}

constexpr PhaseNames kVolumes{};
// Both viscosities report under the vapour volume's name, so a "P.vv" row does not tell which of
// the three reads failed.
constexpr PhaseNames kViscous{"P.vl", "P.vv", "P.vv", "P.vv", false};
constexpr PhaseNames kLiquidViscous{"P.vl", "P.vv", "P.vv", nullptr, false};
constexpr PhaseNames kTension{"P.vl", "P.vv", nullptr, nullptr, true};
constexpr PhaseNames kTensionViscous{"P.vl", "P.vv", "P.vv", nullptr, true};

// Clamp A (slip forms) and clamp B (correlated void fractions).
double ClampA(double a) { return a <= 0.0 ? 1e-12 : a >= 1.0 ? 0.999999999999 : a; }
// The limits differ from clamp A, 1e-10 from either end instead of 1e-12, so swapping the clamps
// changes results near pure liquid or vapour.
double ClampB(double a) { return a >= 1.0 ? 0.9999999999 : a <= 0.0 ? 1e-10 : a; }

double MeanVolume(double alpha, const Phases& p) { return 1.0 / ((1.0 - alpha) / p.vl + alpha / p.vv); }

// S is vapour over liquid velocity; S = 1 is homogeneous flow and a larger S lowers the void
// fraction. For x = 0.2, S = 2 and vl/vv = 0.02 it gives 1 / 1.16, about 0.862.
double SlipVoid(double x, double S, const Phases& p) { return 1.0 / (1.0 + S * (1.0 - x) / x * p.vl / p.vv); }

// The models take their quality from here and not from s.X, so they all treat the ends of the
// range alike.
double Quality(TXP s) { return phasechange::TwoPhaseQuality(s.X); }

// A constant slip ratio, with clamp A or B.
double SlipModel(TXP s, double S, bool clampA)
{
    Phases p;
    if (!ReadPhases(s, kVolumes, p)) return -1.0;
    const double alpha = SlipVoid(Quality(s), S, p);
    return MeanVolume(clampA ? ClampA(alpha) : ClampB(alpha), p);
}

// Baroczy's void fraction in ln(property index) and ln Xtt.
constexpr double kBaroczy[7][7] = {
    // rows: power j of ln Xtt; columns: power i of ln Phi
    {0.49938, -0.039952, 0.010212, 0.0028821, 0.00036251, 2.41e-5, 6.6334e-7},
    {-0.25137, -0.015633, 0.007125, 0.0017547, 0.00014822, 4.3686e-6, 0.0},
    {0.0060946, 0.0065706, 0.00015014, -6.1361e-5, -1.2632e-6, 1.6624e-7, 0.0},
    {0.014514, 0.0024809, -0.0006925, -0.00022043, -2.1028e-5, -7.3585e-7, 0.0},
    {-0.00063527, -0.0001386, 5.3116e-5, 2.374e-5, 3.2202e-6, 1.5895e-7, 0.0},
    {-0.00036424, -9.3832e-5, 6.056e-6, 2.4383e-6, 4.7549e-8, -8.1633e-9, 0.0},
    {1.6539e-5, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}};

// The Lockhart-Martinelli parameter of the state; false after its row.
bool XttOf(TXP s, double& X)
{
    // The state is rebuilt so that Xtt sees the same quality as the rest of the model.
    X = Xtt(MakeTXP(s.T, Quality(s), s.P));
    return HXErrLog.ErrFlag == 0;
}

// Fills a local record from the condensing map (q > 0) or the evaporating
// one (q <= 0, with -q); false after the row "flow pattern".
bool LocalPattern(TXP s, double G, double D, double q, FlowPatternResult& fp)
{
    // Cleared first so nothing from an earlier call survives. The sign of q only selects the map;
    // each map receives the flux as a magnitude.
    fp = FlowPatternResult{};
    fp.patternOnly = 1;
    if (q > 0.0)
        Cond_FlowPattern(s, G, D, q, fp);
    else
        Eva_FlowPattern(s, G, D, -q, fp);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError(kWhere, "flow pattern");
        return false;
    }
    return true;
}

double FromMapVoid(TXP s, const FlowPatternResult& fp)
{
    Phases p;
    if (!ReadPhases(s, kVolumes, p)) return -1.0;
    // The map supplies the void fraction, and the volumes are read afresh at this state's
    // pressure. An epsilon of 0 is lifted to 1e-10, which gives practically the liquid volume.
    return MeanVolume(ClampB(fp.epsilon), p);
}

double FromMapPattern(TXP s, double G, double D, const FlowPatternResult& fp)
{
    // The map serves here only to choose a model: pattern 2 takes drift flux, the others
    // Rouhani-Axelsson. A failure inside the model gets a second row below, naming this step.
    const double v = fp.pattern == 2 ? VolumeTP_DriftFlux(s, G, D) : VolumeTP_RouhaniAxelsson(s, G);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError(kWhere, "Flowpattern");
        return -1.0;
    }
    return v;
}

// Models 1 to 13 by number; any other number takes Baroczy.
double NumberedModel(int model, TXP s, double G, double D)
{
    // Number 1 has no case and reaches Baroczy through the default. Numbers 14 and 15 must be
    // handled by the caller beforehand, or they would end there too.
    switch (model) {
    case 2: return VolumeTP_Zivi(s);
    case 3: return VolumeTP_HughMark(s, G, D);
    case 4: return VolumeTP_FroudeRate(s, G, D);
    case 5: return VolumeTP_LockhartMartinelli(s);
    case 6: return VolumeTP_Slip2(s);
    case 7: return VolumeTP_Smith(s);
    case 8: return VolumeTP_Tandon(s, G, D);
    case 9: return VolumeTP_SlipPolynomial(s);
    case 10: return VolumeTP_Premoli(s, G, D);
    case 11: return VolumeTP_Homogeneous(s);
    case 12: return VolumeTP_DriftFlux(s, G, D);
    case 13: return VolumeTP_RouhaniAxelsson(s, G);
    default: return VolumeTP_Baroczy(s);
    }
}

// Two cubics in Z that nearly meet at the switch: at Z = 10 the first gives about 0.784 and the
// second about 0.781.
double HughMarkK(double Z)
{
    if (Z <= 10.0) return ((0.001365 * Z - 0.0352) * Z + 0.3103) * Z - 0.1636;
    return ((2.396e-7 * Z - 6.26e-5) * Z + 0.006122) * Z + 0.7257;
}

// The blend of the two entries, with the row of the evaluation that failed.
template <class TwoPhase>
double BlendedVolume(TXP s, TwoPhase tp)
{
    const double x = s.X;
    // Inside 0.001 of either end the state is marked single-phase; between there and 0.1 or 0.9
    // the result mixes both entries.
    qualityblend::Options o{0.1, 0.9, x > 0.999 || x < 0.001, false};
    auto sp = [](TXP t) { return kFluid.V(t, false).value; };
    int failed = 0;
    const double v = qualityblend::Blend(s, o, sp, tp, failed);
    // A single-phase state returns here even after a failure, so it adds no VolumeALL row.
    if (failed == 0 || o.singlePhase) return v;
    const char* format;
    TXP at = s;
    // Rebuilds the point whose evaluation failed, so the row shows that point and not the
    // caller's. For x = 0.05 this is x = 0 when failed is 1, and x = 0.1 otherwise.
    if (x < 0.1) {
        format = failed == 1 ? "v1,TXPi.X<X1 TXP1(%lf,%lf,%lf)\n" : "v2,TXPi.X<X1 TXP2(%lf,%lf,%lf)\n";
        at = MakeTXP(s.T, failed == 1 ? 0.0 : 0.1, s.P);
    } else if (x > 0.9) {
        format = failed == 1 ? "v1,TXPi.X>X2 TXP1(%lf,%lf,%lf)\n" : "v2,TXPi.X>X2 TXP2(%lf,%lf,%lf)\n";
        at = MakeTXP(s.T, failed == 1 ? 0.9 : 1.0, s.P);
    } else {
        format = "v TXPi(%lf,%lf,%lf)\n";
    }
    char text[512];
    // Each format above has exactly three %lf fields; a new one must keep that, as the arguments
    // are fixed.
    std::snprintf(text, sizeof text, format, at.T, at.X, at.P);
    HXErrLog.RaiseError("VolumeALL", text);
    return -1.0;
}

}  // namespace

double VolumeTP_Baroczy(TXP state)
{
    Phases p;
    if (!ReadPhases(state, PhaseNames{"vl", "vv", "ul", "uv", false}, p)) return -1.0;
    double X;
    if (!XttOf(state, X)) return -1.0;
    const double Phi = std::pow(p.mul / p.muv, 0.2) * p.vl / p.vv;
    double alpha = 0.0;
    // Both logarithms need positive arguments. Otherwise alpha stays 0 and clamp B makes it 1e-10,
    // so the result is close to liquid.
    if (X > 0.0 && Phi > 0.0) {
        const double lp = std::log(Phi), lx = std::log(X);
        double pj = 1.0;
        // Sums the polynomial with running powers, pj for ln X and pi for ln Phi. With X = 1 and
        // Phi = 1 both logs are 0 and only the first entry remains, alpha = 0.49938.
        for (int j = 0; j < 7; ++j, pj *= lx) {
            double pi = 1.0;
            for (int i = 0; i < 7; ++i, pi *= lp) alpha += kBaroczy[j][i] * pi * pj;
        }
    }
    return MeanVolume(ClampB(alpha), p);
}

double VolumeTP_Zivi(TXP state)
{
    Phases p;
    if (!ReadPhases(state, PhaseNames{"vl", "P.vv", nullptr, nullptr, false}, p)) return -1.0;
    // The negative exponent makes this the cube root of vv/vl: a volume ratio of 64 gives a slip
    // of 4.
    const double S = std::pow(p.vl / p.vv, -0.3333333);
    return MeanVolume(ClampA(SlipVoid(Quality(state), S, p)), p);
}

// Zero where the trial alpha equals beta K(Z). Alpha also enters Re through the mixed viscosity,
// which is why a root search is needed. The factor 2 does not move the root.
double HughMarkResidual(double alpha, void* record)
{
    const HughMarkRecord& r = *static_cast<const HughMarkRecord*>(record);
    const double Re = r.D * r.G / (r.mul + alpha * (r.muv - r.mul));
    // Needs beta strictly between 0 and 1.
    const double u = r.G * r.x * r.vv / (r.beta * (1.0 - r.beta));
    const double Fr = u * u / (9.81 * r.D);
    const double Z = std::pow(Re, 0.16666667) * std::pow(Fr, 0.125);
    return 2.0 * (alpha - r.beta * HughMarkK(Z));
}

double VolumeTP_HughMark(TXP state, double G, double D)
{
    Phases p;
    if (!ReadPhases(state, kViscous, p)) return -1.0;
    HughMarkRecord r;
    r.x = Quality(state);
    r.G = G;
    r.D = D;
    r.vl = p.vl;
    r.vv = p.vv;
    r.mul = p.mul;
    r.muv = p.muv;
    // Homogeneous volume share of the vapour: x = 0.2, vl = 0.001 and vv = 0.05 give 0.01 /
    // 0.0108, about 0.926.
    r.beta = r.x * p.vv / ((1.0 - r.x) * p.vl + r.x * p.vv);
    double alpha = Zbrent(0.0, 1.0, &HughMarkResidual, 0.01, &r);
    if (HXErrLog.ErrFlag) {
        // The flag must be cleared before the next solver runs, or the test after it would report
        // this failure again. The fallbacks go from Zbrent to bisection, then to the Baroczy
        // volume divided by 1.079.
        HXErrLog.ClearError(kWhere, "HughMark Model");
        alpha = Bisection1D(0.0, 1.0, &HughMarkResidual, 0.01, &r);
        if (HXErrLog.ErrFlag) {
            HXErrLog.ClearError(kWhere, "Bisection Failed");
            const double v = VolumeTP_Baroczy(state);
            return HXErrLog.ErrFlag ? -1.0 : v / 1.079;
        }
    }
    // Tighter limits than clamps A and B: the result stays within 1e-6 of either end.
    alpha = alpha <= 0.0 ? 1e-6 : alpha >= 1.0 ? 0.999999 : alpha;
    return MeanVolume(alpha, p);
}

double VolumeTP_FroudeRate(TXP state, double G, double D)
{
    Phases p;
    if (!ReadPhases(state, kVolumes, p)) return -1.0;
    double X;
    if (!XttOf(state, X)) return -1.0;
    const double x = Quality(state);
    // Without flow Ft is 0, 1/Ft infinite and the power below 0, so clamp B returns nearly the
    // liquid volume.
    const double Ft = x * G * p.vv / std::sqrt(kG * D) * std::sqrt(x / (1.0 - x));
    return MeanVolume(ClampB(std::pow(1.0 + 1.0 / Ft + X, -0.321)), p);
}

double VolumeTP_LockhartMartinelli(TXP state)
{
    Phases p;
    if (!ReadPhases(state, kVolumes, p)) return -1.0;
    double X;
    if (!XttOf(state, X)) return -1.0;
    // The branches nearly meet at X = 10, about 0.471 against 0.461. The logarithmic one turns
    // negative above X of about 189, where clamp A takes over.
    const double alpha = X <= 10.0 ? std::pow(1.0 + std::pow(X, 0.8), -0.378) : 0.823 - 0.157 * std::log(X);
    return MeanVolume(ClampA(alpha), p);
}

double VolumeTP_Slip2(TXP state) { return SlipModel(state, 2.0, true); }

double VolumeTP_Smith(TXP state)
{
    Phases p;
    if (!ReadPhases(state, kVolumes, p)) return -1.0;
    const double x = Quality(state);
    // With x = 0.5 and vv/vl = 50, y is 0.4 and S = 0.4 + 0.6 sqrt(50.4 / 1.4) = 4. As x falls
    // towards 0, y grows and S tends to 1.
    const double y = 0.4 * (1.0 - x) / x;
    const double S = 0.4 + 0.6 * std::sqrt((p.vv / p.vl + y) / (1.0 + y));
    return MeanVolume(ClampA(SlipVoid(x, S, p)), p);
}

double VolumeTP_Tandon(TXP state, double G, double D)
{
    // Checked before the reads because Rel goes into negative powers below, which need a flux
    // above 0.
    if (!phasechange::FluxPositive(G, kWhere)) return -1.0;
    Phases p;
    if (!ReadPhases(state, kLiquidViscous, p)) return -1.0;
    double X;
    if (!XttOf(state, X)) return -1.0;
    const double Rel = G * D / p.mul;
    const double F = 0.15 * (1.0 / X + 2.85 * std::pow(X, -0.476));
    // The forms nearly agree at the switch: at Rel = 1125 the factor of 1/F is about 0.211 on one
    // side and 0.205 on the other.
    const double alpha = Rel < 1125.0
                             ? 1.0 - 1.928 * std::pow(Rel, -0.315) / F + 0.9293 * std::pow(Rel, -0.63) / (F * F)
                             : 1.0 - 0.38 * std::pow(Rel, -0.088) / F + 0.0361 * std::pow(Rel, -0.176) / (F * F);
    return MeanVolume(ClampA(alpha), p);
}

double VolumeTP_SlipPolynomial(TXP state)
{
    Phases p;
    if (!ReadPhases(state, PhaseNames{"P.vl", "P.vv", "mul", "muv", false}, p)) return -1.0;
    // The same property index as in Baroczy, but used directly and not as a logarithm.
    const double y = std::pow(p.mul / p.muv, 0.2) * p.vl / p.vv;
    // Sixth-degree polynomial in nested form. S starts at 6.9887 for y near 0 and is about 3.49 at
    // y = 0.01.
    const double S =
        6.9887 + y * (-481.29 + y * (14797.0 + y * (-179022.0 + y * (875059.0 + y * (-1.6248e6 + y * 914478.0)))));
    return MeanVolume(ClampA(SlipVoid(Quality(state), S, p)), p);
}

double VolumeTP_Premoli(TXP state, double G, double D)
{
    if (!phasechange::FluxPositive(G, kWhere)) return -1.0;
    Phases p;
    if (!ReadPhases(state, kTensionViscous, p)) return -1.0;
    const double x = Quality(state);
    const double Rel = G * D / p.mul;
    const double We = G * G * D * p.vl / p.sigma;
    const double r = p.vl / p.vv;
    // Ratio of vapour to liquid volume flow. With b = 10, E2 = 0.01 leaves a radicand of about
    // 8.99, while E2 = 1 gives 0.91 - 10, which the max below turns into 0.
    const double b = x / (1.0 - x) / r;
    const double E1 = 1.578 * std::pow(Rel, -0.19) * std::pow(r, -0.22);
    const double E2 = 0.0273 * We * std::pow(Rel, -0.51) * std::pow(r, 0.08);
    // The radicand turns negative for strong entrainment (large E2): the
    // slip is then 1, the homogeneous limit.
    const double S = 1.0 + E1 * std::sqrt(std::max(0.0, b / (1.0 + b * E2) - b * E2));
    return MeanVolume(ClampB(SlipVoid(x, S, p)), p);
}

double VolumeTP_Homogeneous(TXP state)
{
    Phases p;
    if (!ReadPhases(state, kVolumes, p)) return -1.0;
    const double x = Quality(state);
    // Mixes the volumes by mass directly, so no void fraction or clamp is involved; the result
    // equals that of slip 1.
    return (1.0 - x) * p.vl + x * p.vv;
}

double VolumeTP_DriftFlux(TXP state, double G, double D)
{
    Phases p;
    if (!ReadPhases(state, kVolumes, p)) return -1.0;
    const double x = Quality(state);
    // The drift-flux relation divided through by x G vv. The last term grows as G falls and lowers
    // alpha; since the first term is 1.2, alpha stays below about 0.833.
    const double alpha = 1.0 / (1.2 + 1.2 * (1.0 - x) / x * p.vl / p.vv + 0.35 * std::sqrt(kG * D) / (x * G * p.vv));
    return MeanVolume(ClampB(alpha), p);
}

double VolumeTP_RouhaniAxelsson(TXP state, double G)
{
    Phases p;
    if (!ReadPhases(state, kTension, p)) return -1.0;
    const double x = Quality(state);
    const double rl = 1.0 / p.vl, rv = 1.0 / p.vv;
    // The fourth root needs the liquid to be denser than the vapour. At x = 1 the fraction is
    // exactly 1, and clamp B pulls it just below.
    const double alpha = x * p.vv / ((1.0 + 0.12 * (1.0 - x)) * (x * p.vv + (1.0 - x) * p.vl) +
                                     1.18 * (1.0 - x) * std::pow(kG * p.sigma * (rl - rv), 0.25) / (G * std::sqrt(rl)));
    return MeanVolume(ClampB(alpha), p);
}

// Uses clamp B where VolumeTP_Slip2 uses clamp A, so S = 2 here can differ from that model at the
// extremes.
double VolumeTP_SlipRatio(TXP state, double S) { return SlipModel(state, S, false); }

double VolumeTP_FlowPattern(TXP state, double G, double D, double q)
{
    FlowPatternResult fp;
    if (!LocalPattern(state, G, D, q, fp)) return -1.0;
    return FromMapVoid(state, fp);
}

double VolumeTP_FlowPatternDrift(TXP state, double G, double D, double q)
{
    FlowPatternResult fp;
    if (!LocalPattern(state, G, D, q, fp)) return -1.0;
    return FromMapPattern(state, G, D, fp);
}

// G and D are unused; the void fraction in fp already stands for them.
double VolumeTP_StoredPattern(TXP state, double /*G*/, double /*D*/, const FlowPatternResult& fp)
{
    return FromMapVoid(state, fp);
}

double VolumeTP_StoredPatternDrift(TXP state, double G, double D, const FlowPatternResult& fp)
{
    return FromMapPattern(state, G, D, fp);
}

double VolumeTP(TXP state, double G, double D, double q)
{
    const int model = RefrDefinition.VoidFractionModel;
    if (model == 14 || model == 15) {
        // With almost no flux there is no direction to choose the condensing or evaporating map
        // by, so Baroczy steps in.
        if (std::fabs(q) < 1e-8) return VolumeTP_Baroczy(state);
        return model == 14 ? VolumeTP_FlowPattern(state, G, D, q) : VolumeTP_FlowPatternDrift(state, G, D, q);
    }
    return NumberedModel(model, state, G, D);
}

double VolumeTPwPattern(TXP state, double G, double D, const FlowPatternResult& fp)
{
    const int model = RefrDefinition.VoidFractionModel;
    // The pattern comes from the caller, so no flux is needed and the near-zero flux fallback of
    // VolumeTP does not apply.
    if (model == 14) return VolumeTP_StoredPattern(state, G, D, fp);
    if (model == 15) return VolumeTP_StoredPatternDrift(state, G, D, fp);
    return NumberedModel(model, state, G, D);
}

double VolumeALL(TXP state, double G, double D, double q)
{
    // The lambda holds references to the arguments, which is sound because the blend finishes
    // before this function returns.
    return BlendedVolume(state, [&](TXP s) { return VolumeTP(s, G, D, q); });
}

double VolumeALLwPattern(TXP state, double G, double D, const FlowPatternResult& fp)
{
    return BlendedVolume(state, [&](TXP s) { return VolumeTPwPattern(s, G, D, fp); });
}

// Integrand for the quadrature: the density at position z. It finds the local quality, then
// pressure and temperature, then the volume. On failure it returns -1 and leaves *value untouched.
int ChargTPFunc(double z, double* value, void* data)
{
    const ChargTPData& d = *static_cast<const ChargTPData*>(data);
    const double span = d.zb - d.za;
    double x;
    if (d.profile == 0) {
        x = d.xa;
        double t = 1.0;
        for (int k = 0; k < 10; ++k) {
            // t is multiplied before use, so c[0] belongs to the first power: at z - za = 2, c[0]
            // = 0.1 and c[1] = 0.01 add 0.2 and 0.04 to xa.
            t *= z - d.za;
            x += d.c[k] * t;
        }
    } else {
        const double dTa = d.Tsata - d.Toa;
        const double dTb = d.Tsatb - d.Tob;
        // The differences at both ends must share a sign and be nonzero, or the ratio below has no
        // usable logarithm.
        if (dTa * dTb <= 0.0) {
            HXErrLog.RaiseError("ChargTPFunc", "Temperature crossed");
            return -1;
        }
        const double r = dTa / dTb;
        // Equal differences make lambda 0 and h 1, so the profiles below would divide by zero.
        if (std::fabs(r - 1.0) <= 1e-6) {
            HXErrLog.RaiseError("ChargTPFunc", "Temp dev ratio = 1");
            return -1;
        }
        const double lambda = std::fabs(std::log(r));
        const double h = std::exp(-lambda);
        // Chooses the end from which the exponential is measured and where quality changes
        // fastest. Either form gives xa at za and xb at zb. For r = 2, h is 0.5 and the midpoint
        // has already covered about 59% of the change from the starting end.
        const bool decaysFromA = (d.Tsata > d.Toa && d.Tob > d.Toa) || (d.Tsata < d.Toa && d.Tob < d.Toa);
        if (decaysFromA)
            x = d.xa + (d.xb - d.xa) * (1.0 - std::exp(-lambda * (z - d.za) / span)) / (1.0 - h);
        else
            x = d.xb + (d.xa - d.xb) * (1.0 - std::exp(-lambda * (d.zb - z) / span)) / (1.0 - h);
    }
    // Pressure is taken as linear between the ends; span must be nonzero, which the integration
    // ensures before calling.
    const double P = d.Pa + (d.Pb - d.Pa) * (z - d.za) / span;
    const double T = kFluid.SatT(MakeTXP(0.0, x, P), true);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("ChargTPFunc", "TXP_Loc.T");
        return -1;
    }
    const double v = VolumeALL(MakeTXP(T, x, P), d.G, d.D, d.q);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("ChargTPFunc", "VolumeALL");
        return -1;
    }
    *value = 1.0 / v;
    return 0;
}

namespace {

// What the integration changes in the program and gives back at each exit.
class ProgramSettings {
public:
    // Only records the settings, so it must be constructed before the first of them is changed.
    ProgramSettings()
        : printing_(HXErrLog.IsPrinting()),
          loaded_(RefrDefinition.IsLoaded()),
          code_(RefrDefinition.GetRefType()),
          folder_(RefrDefinition.GetFolder()),
          mode_(RefrDefinition.GetMode()),
          model_(RefrDefinition.VoidFractionModel)
    {
    }
    ~ProgramSettings()
    {
        RefrDefinition.VoidFractionModel = model_;
        // The refrigerant is selected again only if one was loaded before and its code now
        // differs.
        if (loaded_ && RefrDefinition.GetRefType() != code_) {
            // A failed selection would leave a row of its own: the caller
            // sees the integration's outcome, not the restore's.
            const int flag = HXErrLog.ErrFlag;
            RefrDefinition.LetRefrigerant(code_, folder_);
            HXErrLog.ErrFlag = flag;
        }
        // Follows the selection so that the saved mode has the last word; printing comes back
        // last, keeping the restore itself quiet.
        RefrDefinition.SetMode(mode_);
        if (printing_) HXErrLog.PrintOn();
    }
    // A copy would run the restore a second time.
    ProgramSettings(const ProgramSettings&) = delete;
    ProgramSettings& operator=(const ProgramSettings&) = delete;

private:
    bool printing_;
    bool loaded_;
    int code_;
    std::string folder_;
    int mode_;
    int model_;
};

}  // namespace

int ChargTPintegration(ChargTPData& data, double& result, const std::string& folder)
{
    // Declared before PrintOff so that it saves the caller's printing state; its destructor then
    // serves each return below.
    ProgramSettings restore;
    HXErrLog.PrintOff();
    if (RefrDefinition.LetRefrigerant(data.refrigerant, folder) != 0 || HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("ChargTPintegration", "wrong refrigerant type");
        return -1;
    }
    // Both temperatures are written into the caller's record, where the exponential profile reads
    // them. The second is attempted only if the first succeeded.
    data.Tsata = kFluid.SatT(MakeTXP(0.0, data.xa, data.Pa), false);
    if (!HXErrLog.ErrFlag) data.Tsatb = kFluid.SatT(MakeTXP(0.0, data.xb, data.Pb), false);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("ChargTPintegration", "TSAT a, b");
        return -1;
    }
    // An empty length holds no charge (the integrand's position scale
    // would be 0/0 there).
    if (data.zb == data.za) {
        result = 0.0;
        return 0;
    }
    // Overrides the program's model for the quadrature, because VolumeTP reads it from
    // RefrDefinition and not from the record.
    RefrDefinition.VoidFractionModel = data.model;
    const int status = qgaus_10Point(data.za, data.zb, &ChargTPFunc, &data, &result);
    // Both signs of failure are tested, since the flag may be set even when the status is 0.
    if (status != 0 || HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("ChargTPintegration", "qgaus_10Point");
        return -1;
    }
    return 0;
}
