/*
 * Turns the air state, mass flux and geometry of a coil section into a friction factor, and that
 * into a pressure drop. Circuit_DP_C calls FricAir, which refills the shared record
 * FricAirGeometry, picks the form for the section and checks its result; the fitted forms work out
 * a Reynolds number and evaluate a product of powers with it. Failures travel through
 * HXErrLog.ErrFlag next to the -1, and an error still set from earlier stops a form at its entry
 * test. Since the record is shared, a later call overwrites what an earlier one left there.
 */
#include "correlations/AirFriction.h"

#include <cmath>

#include "base/ErrLog.h"
#include "base/ProgramState.h"
#include "correlations/AirProperties.h"
#include "correlations/FinCorrelationTerms.h"

FinGeometry FricAirGeometry;

namespace {

// The integer is only a means to run the registration during static initialization; the registered
// function puts the shared record back to its defaults.
const int kResetGeometry = RegisterStateReset([] { FricAirGeometry = FinGeometry{}; });

using fincorr::CollarDiameter;

// With this factor the term f * B in Circuit_DP_C all but vanishes and the acceleration term
// remains.
constexpr double kNoFriction = 1e-10;

// Flag test on entry and the Reynolds number on the collar diameter.
bool CollarReynolds(const char* where, double G, const FinGeometry& g, double& Re)
{
    if (!fincorr::FlagClearOnEntry(where)) return false;
    // G = 5, a collar of 0.01 m and a viscosity of 1.8e-5 give Re = 2778. Low values come back as
    // 100, so ln Re in the forms is at least 4.6 and can be divided by.
    return fincorr::EvaluationReynolds(where, G * CollarDiameter(g) / AirViscosityLinear(g.T), Re);
}

}  // namespace

double FricAir_Plain(double G, FinGeometry& g)
{
    double Re = 0.0;
    if (!CollarReynolds("FricAir_Plain", G, g, Re)) return -1.0;
    const double Dc = CollarDiameter(g);
    const double L = std::log(Re);
    // The exponents of the ratios carry ln Re, so f is no plain power of Re. For Fp / Dc = 0.2, Pt
    // / Pl = 1.155, N = 2 and Re = 1000 the three exponents are 0.121, -6.42 and -0.576, and f is
    // about 0.062.
    return 0.0267 * std::pow(Re, 0.177 * g.Fp / Dc + 0.739 * g.Pt / g.Pl - 0.764 - 0.00758 / g.N) *
           std::pow(g.Pt / g.Pl, 64.021 / L - 15.689) * std::pow(g.Fp / Dc, 1.696 - 15.695 / L);
}

double FricAir_Corrugated(double G, FinGeometry& g)
{
    double Re = 0.0;
    if (!CollarReynolds("FricAir_Corrugated", G, g, Re)) return -1.0;
    const double Dc = CollarDiameter(g);
    const fincorr::Corrugation c = fincorr::CorrugationOf(g);
    // Raised to fractional powers below, so the area ratio must exceed 1; at or below 1 the result
    // is no finite number, which FricAir turns into an error row.
    const double a = std::log(fincorr::AreaRatio(g));
    const double L = std::log(Re);
    const double N = g.N;
    // The collar diameter in metres picks the fit: 0.0102 takes this one, built on tanTheta, and
    // 0.016 the one below, built on the ratio Pd / xf.
    if (Dc <= 0.0127) {
        return 0.01915 * std::pow(Re, 0.4604 - 0.01336 * std::pow(g.Fp / g.Pl, 0.58) * a * std::pow(c.tanTheta, -1.5)) *
               std::pow(c.tanTheta, 3.247 * std::pow(g.Fp / g.Pt, 1.4) * a) * std::pow(g.Fp / g.Pl, -20.113 / L) *
               std::pow(a, -5.35) * std::pow(g.Dh / Dc, 1.3796) * std::pow(N, -0.0916);
    }
    const double depth = c.Pd / c.xf;
    return 0.05273 * std::pow(Re, 0.1714 - 0.07372 * std::pow(g.Fp / g.Pl, 0.25) * a * std::pow(depth, -0.2)) *
           std::pow(depth, 0.426 * std::pow(g.Fp / g.Pt, 0.3) * a) * std::pow(g.Fp / g.Pt, -10.2192 / L) *
           std::pow(a, -2.726) * std::pow(g.Dh / Dc, 0.1325) * std::pow(N, 0.02305);
}

double FricAir_Slit(double G, FinGeometry& g)
{
    double Re = 0.0;
    if (!CollarReynolds("FricAir_Slit", G, g, Re)) return -1.0;
    const double Fs = fincorr::SlitSpacing(g);
    const double r = fincorr::SlitWidth(g) / fincorr::SlitHeight(g);
    const double n = fincorr::Override(g, 0, 4.0);
    const double N = g.N;
    // A single row would make ln N vanish in the denominator.
    const double Nlog = N == 1.0 ? 2.0 : N;
    const double L = std::log(Re);
    const double pitchRatio = g.Pt / g.Pl;
    return 1.201 *
           std::pow(N, 0.6199 * L - 9.0566 + 32.8057 / L - 0.2881 / std::log(Nlog) + 0.9583 / std::pow(N, 1.5)) *
           std::pow(Re, 4.399 * std::exp(-n) + 0.2567 * std::log(Fs) - 0.1401) *
           std::pow(Fs, 0.7998 * std::log(Fs) - 0.383 + 5.1772 / n) *
           std::pow(pitchRatio, -1.7266 - 0.1102 * L - 1.4501 * Fs) *
           std::pow(r, 0.4208 * std::log(r) / (r * r) + 0.4034 - 0.199 * r / std::log(r)) *
           std::pow(n, 1.4601 / n + 1.209 * pitchRatio - 1.4994);
}

double FricAir_Slit_5mm(double G, FinGeometry& g)
{
    const char* where = "FricAir_Slit_5mm";
    double v = 0.0, cp = 0.0;  // of cp only its failure matters here
    // Comes first because it delivers v, which both the velocity and the Reynolds number need.
    if (!fincorr::SmallSlitAir(where, g, v, cp)) return -1.0;
    const double mu = AirViscosityLinear(g.T);
    double Re = 0.0;
    const double Dc = CollarDiameter(g);
    // Velocity over specific volume is a mass flux, so this is the usual G * Dc / mu with the flux
    // that SmallSlitVelocity yields in place of G.
    if (!fincorr::EvaluationReynolds(where, fincorr::SmallSlitVelocity(g, G, v) * Dc / (v * mu), Re)) return -1.0;
    const double n = fincorr::Override(g, 0, 4.0);
    const double S = fincorr::SmallSlitRatio(g);
    const double Fs = fincorr::SlitSpacing(g);
    const double N = g.N;
    // For N = 1 the power of N is 1 whatever its exponent, so the 1.0 only keeps the division
    // finite and does not change f.
    const double lnN = N == 1.0 ? 1.0 : std::log(N);
    const double L = std::log(Re);
    const double pitchRatio = g.Pt / g.Pl;
    return 2.212286883 *
           std::pow(N, 2.121943816 / std::pow(N, 1.5) + 0.089175159 * L - 0.903890875 + 3.438096988 / L -
                           0.646668204 / lnN) *
           std::pow(Re, 0.152225655 * std::log(Fs) - 0.439223803 - 0.244794883 * std::exp(-n)) *
           std::pow(Fs, 0.156654919 * std::log(Fs) - 0.91851335 + 0.162330214 / n) *
           std::pow(pitchRatio, 0.014707299 * L + 0.572369203 - 0.418509502 * Fs) *
           std::pow(S, 0.834944227 * std::log(S) / (S * S) + 0.034642566 * S / std::log(S) - 0.169004539) *
           std::pow(n, 0.143678513 - 0.088486052 * pitchRatio - 0.777906951 / n);
}

double FricAir_Louvered(double G, FinGeometry& g)
{
    double Re = 0.0;
    if (!CollarReynolds("FricAir_Louvered", G, g, Re)) return -1.0;
    const double Dc = CollarDiameter(g);
    const double lambda = fincorr::LouverHeight(g) / fincorr::LouverPitch(g);
    const double a = std::log(fincorr::AreaRatio(g));
    const double L = std::log(Re);
    const double N = g.N;
    if (N > 1.0) {
        // The last factor needs L above 4, that is Re above 54.6; the hold at Re = 100 keeps L - 4
        // at 0.605 or more.
        return 0.06393 *
               std::pow(Re, 0.1395 - 0.0101 * std::pow(g.Fp / g.Pl, 0.58) * std::pow(lambda, -2.0) * a *
                                         std::pow(g.Pl / g.Pt, 1.9)) *
               std::pow(g.Fp / Dc, -6.4367 / L) * std::pow(g.Dh / Dc, 0.07191 * L) *
               std::pow(lambda, -2.0585 * std::pow(g.Fp / g.Pt, 1.67) * L) *
               std::pow(N, 0.1036 * std::log(g.Pl / g.Pt)) * std::pow(L - 4.0, -1.093);
    }
    // The single-row fit takes a fractional power of a, so here too the area ratio has to be above
    // 1.
    return 0.00317 *
           std::pow(Re, 4.4118 * std::pow(g.Fp / g.Pl, -0.3) * std::pow(lambda, -2.0) * std::log(g.Pl / g.Pt) *
                                std::pow(g.Fp / g.Pt, 3.0) +
                            0.1691) *
           std::pow(g.Fp / g.Pl, -2.6642 - 14.3809 / L) * std::pow(g.Dh / Dc, -0.6816 * std::log(g.Fp / g.Pl)) *
           std::pow(lambda, 6.4668 * std::pow(g.Fp / g.Pt, 1.7) * a) * std::pow(a, -6.0483);
}

double FricAir_ConvexLouvered(double G, FinGeometry& g)
{
    double Re = 0.0;
    if (!CollarReynolds("FricAir_ConvexLouvered", G, g, Re)) return -1.0;
    const double Dc = CollarDiameter(g);
    const double Ar = fincorr::AreaRatio(g);
    if (Re < 1000.0)
        return 0.264 * (0.105 + 0.708 * std::exp(-Re / 225.0)) * std::pow(Re, -0.637) * std::pow(Ar, 0.263) *
               std::pow(g.Fp / Dc, -0.317);
    // Only the exponential depends on Re here: the bracket is 0.0494 + 0.0522 = 0.1016 at Re =
    // 1180 and sinks towards 0.0494 as the flow rises.
    return 0.768 * (0.0494 + 0.142 * std::exp(-Re / 1180.0)) * std::pow(Ar, 0.0195) * std::pow(g.Fp / Dc, -0.121);
}

double FricAir_SmoothWavy(double G, FinGeometry& g)
{
    const char* where = "FricAir_SmoothWavy";
    if (!fincorr::FlagClearOnEntry(where)) return -1.0;
    constexpr double kLength = 0.00238;  // the fit's fixed length scale [m]
    double Re = 0.0;
    if (!fincorr::EvaluationReynolds(where, G * kLength / AirViscosityLinear(g.T), Re)) return -1.0;
    // Fp must be larger than tf, or the power of a negative number yields NaN and FricAir reports
    // it.
    double f = std::pow(2.0 * (g.Fp - g.tf) / kLength, 0.473) * 8.64 / std::pow(Re, 0.457) *
               std::pow(g.N * g.Pl / kLength, -0.545);
    // RH is a fraction, and exactly 0.4 still counts as dry. At Re = 1000 the added term is 2.71 /
    // 162.5 = 0.0167.
    if (g.RH > 0.4) f += 2.71 / std::pow(Re, 0.737);
    return f;
}

double FricAir_MicrochannelLouvered(double G, const double* T)
{
    const char* where = "FricAir_SmoothWavy";
    if (!fincorr::FlagClearOnEntry(where)) return -1.0;
    double Re = 0.0;
    if (!fincorr::EvaluationReynolds(where, G * 0.0017 / AirViscosityLinear(*T), Re)) return -1.0;
    // The length 0.0017 m in Re is the 1.7 of these ratios. Everything but Re is constant, so f is
    // about 11.4 * Re^-0.781, or 0.089 at Re = 500.
    return std::pow(Re, -0.781) * std::pow(23.0 / 90.0, 0.444) * std::pow(1.4 / 1.7, -1.682) *
           std::pow(8.15 / 1.7, -1.22) * std::pow(20.0 / 1.7, 0.818) * std::pow(6.4 / 1.7, 1.97);
}

double FricAir_None(double, FinGeometry&)
{
    return 0.0;
}

double FricAir(double T, double RH, double G, const CoilDimension& section)
{
    // By fincorr::AirForm; the microchannel entry is called with its T below.
    static const fincorr::FormEntry kForms[] = {
        {nullptr, nullptr},
        {nullptr, "FricAir_SmoothWavy"},
        {FricAir_Plain, "FricAir_Plain"},
        {FricAir_Corrugated, "FricAir_Corrugated"},
        {FricAir_Slit, "FricAir_Slit"},
        {FricAir_Slit_5mm, "FricAir_Slit_5mm"},
        {FricAir_Louvered, "FricAir_Louvered"},
        {FricAir_ConvexLouvered, "FricAir_ConvexLouvered"},
        {FricAir_SmoothWavy, "FricAir_SmoothWavy"},
    };
    FinGeometry& g = FricAirGeometry;
    g = MakeFinGeometry(T, RH, section);
    const fincorr::AirForm form = fincorr::AirFormOf(section, false);
    // The enumerator is the index, so the rows above must stay in the order of fincorr::AirForm.
    const fincorr::FormEntry& e = kForms[static_cast<int>(form)];
    // Tests the name and not the function, because the microchannel row has a name but a null
    // function and is called separately.
    if (!e.where) return kNoFriction;  // no friction correlation: a negligible factor
    const double f = form == fincorr::AirForm::Microchannel ? FricAir_MicrochannelLouvered(G, &g.T) : e.form(G, g);
    if (HXErrLog.ErrFlag) return -1.0;
    // A zero or impossible dimension gives infinity or NaN without setting the flag, so it is
    // caught here before it reaches a pressure drop.
    if (!std::isfinite(f)) {
        HXErrLog.RaiseError(e.where, "not finite");
        return -1.0;
    }
    return f;
}

double Circuit_DP_C(double G, double Tin, double RH, double Tout, const CoilDimension& s)
{
    const char* where = "Circuit_DP_C";
    const double rhoIn = 1.0 / AirSpecVolumeAtPatm(Tin);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError(where, "rho1");
        return -1.0;
    }
    // Has no flag test of its own; an error raised here is picked up by the test after FricAir.
    const double rhoOut = 1.0 / AirSpecVolumeAtPatm(Tout);
    const double rhoMean = 0.5 * (rhoIn + rhoOut);
    const double f = FricAir(Tin, RH, G, s);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError(where, "get f");
        return -1.0;
    }
    // Built on the outside diameter and not held at 100, unlike the number inside the forms. The
    // negated test below also turns away NaN.
    const double Re = s.outsideDiameter * G / AirViscosityLinear(Tin);
    if (!(Re > 0.0)) {
        HXErrLog.RaiseError(where, "Re<= 0.0");
        return -1.0;
    }
    const double N = s.rowCount;
    // Surface over flow area, with the density ratio moving the friction term from inlet to mean
    // density. Surfaces of 0.02 and 0.001, N = 2 and a flow area of 0.0012 give 35 before that
    // ratio.
    double B = (s.finSurfacePerSegment + s.primarySurfacePerSegment) * N / s.minFlowAreaPerSegment * rhoIn / rhoMean;
    if (s.tubeType == TubeType::Microchannel) B *= s.tubeHolesPerFin;
    const double sigma = s.minFlowAreaPerSegment / (s.transversePitch * s.segmentLength);
    // Positive when the air is heated and thins, negative when it is cooled. Densities of 1.20 in
    // and 1.15 out with sigma = 0.55 give 1.3025 * 0.0435 = 0.057.
    const double acceleration = (1.0 + sigma * sigma) * (rhoIn / rhoOut - 1.0);
    const double dynamicIn = G * G / (2.0 * rhoIn);
    double dp = 0.0;
    // The smooth wavy fin adds a tube bank loss to the friction on the fins and refers the
    // acceleration to the outlet density; the bank term is the one place where the value of Re
    // enters.
    if (s.finType == FinType::SmoothWavy) {
        const double pitch = s.transversePitch / s.outsideDiameter;
        const double bank = 2.17 / std::pow(pitch, 1.08) - 0.174 * std::log(Re) / std::pow(pitch, 1.24);
        dp = bank * N * dynamicIn + f * (rhoIn / rhoMean) * (s.finSurfacePerSegment / s.minFlowAreaPerSegment) * dynamicIn +
             acceleration * G * G / (2.0 * rhoOut);
    } else {
        // With acceleration 0.057, f = 0.03, B = 35 and G = 5 at density 1.2, this is (0.057 +
        // 1.05) * 10.42 = 11.5 Pa.
        dp = (acceleration + f * B) * dynamicIn;
    }
    if (!std::isfinite(dp)) {
        // A zero flow area or pitch in the record.
        HXErrLog.RaiseError(where, "not finite");
        return -1.0;
    }
    return dp;
}
