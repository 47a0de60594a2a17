/*
 * Computes the air-side heat transfer coefficient of a coil section and the ratio that goes with
 * it for wet surfaces. ConvCoeffAir refills the shared record ConvCoeffAirGeometry, sets the ratio
 * to 1, runs the form chosen for the section, and writes the results to the record and the ratio
 * to the section as well. Typically a form gets the air film, then a Reynolds number, then a
 * fitted j factor that FromColburn turns into the coefficient. Errors travel through
 * HXErrLog.ErrFlag next to a -1. The power laws at the end stand apart: they use neither the
 * record nor the flag.
 */
#include "correlations/AirHeatTransfer.h"

#include <cmath>

#include "base/ErrLog.h"
#include "base/ProgramState.h"
#include "base/UnitConstants.h"
#include "correlations/AirProperties.h"
#include "correlations/FinCorrelationTerms.h"
#include "properties/aircoolant/WairPropertyFunctions.h"

FinGeometry ConvCoeffAirGeometry;

namespace {

// Registers, during static initialization, a function that returns the shared record to its
// defaults; the integer itself carries nothing.
const int kResetGeometry = RegisterStateReset([] { ConvCoeffAirGeometry = FinGeometry{}; });

using fincorr::CollarDiameter;

// The air film of the common steps: cp from the tables, mu and k from the
// linear fits.
struct AirFilm {
    double cp = 0.0;
    double mu = 0.0;
    double k = 0.0;
    double Pr = 0.0;
};

// Fills the film in the order its parts depend on each other. After a false return it may be only
// partly filled, so callers must leave without using it.
bool AirFilmOf(const char* where, const FinGeometry& g, AirFilm& a)
{
    if (!fincorr::FlagClearOnEntry(where)) return false;
    a.cp = CPwair(g.T, g.RH);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError(where, "get_wair CP");
        return false;
    }
    a.mu = AirViscosityLinear(g.T);
    a.k = AirConductivityLinear(g.T);
    a.Pr = a.cp * a.mu / a.k;
    // A negative Pr has no real fractional power, so it stops here under the form's name instead
    // of turning the coefficient into NaN later.
    if (a.Pr < 0.0) {
        HXErrLog.RaiseError(where, "Pr<0.0");
        return false;
    }
    return true;
}

// The common steps of the forms on the collar diameter: air film, then the
// Reynolds number to evaluate at.
bool CollarForm(const char* where, double G, const FinGeometry& g, AirFilm& a, double& Re)
{
    // The order inside the && matters: a.mu is set only once AirFilmOf has succeeded.
    return AirFilmOf(where, g, a) && fincorr::EvaluationReynolds(where, G * CollarDiameter(g) / a.mu, Re);
}

// j = 0.01, G = 5, cp = 1006 J/(kg K) and Pr = 0.71 give 50.3 / 0.796 = 63 W/(m2 K). G is the
// actual flux even where j was evaluated at the held Re = 100, so below the hold the coefficient
// falls linearly with G.
double FromColburn(double j, double G, const AirFilm& a)
{
    return j * G * a.cp / std::pow(a.Pr, 0.666667);
}

// Wet ratio shared by the plain and the convex louvered fins.
double PlainWetRatio(double Re, double Dc, const FinGeometry& g)
{
    // For Re = 1000, Fp / Dc = 0.2 and N = 2 the exponents are -0.0054 and 0.001, which nearly
    // cancels both powers and leaves a ratio of 0.93.
    return 0.968 * std::pow(Re, 0.0172 * Dc / g.Fp + 0.0176 * std::log(Re) - 0.213) *
           std::pow(g.Fp / Dc, 0.551 - 2.63 * g.Fp / Dc - 0.012 * g.N);
}

}  // namespace

double ConvCoeffAir_Plain(double G, FinGeometry& g)
{
    const char* where = "ConvCoeffAir_Plain";
    AirFilm a;
    double Re = 0.0;
    if (!CollarForm(where, G, g, a, Re)) return -1.0;
    const double Dc = CollarDiameter(g);
    const double L = std::log(Re);
    const double N = g.N;
    double j = 0.0;
    // One row has its own fit; the other branch lets the row count into the exponents, which would
    // not reduce to this one at N = 1.
    if (N <= 1.0) {
        j = 0.108 * std::pow(Re, -0.29) * std::pow(g.Pt / g.Pl, 1.9 - 0.23 * L) * std::pow(g.Fp / Dc, -1.084) *
            std::pow(g.Fp / g.Dh, -0.786) * std::pow(g.Fp / g.Pt, 0.126 * L - 0.236);
    } else {
        // The exponents shift with Re and N, so j is no plain power of Re. Dividing by L is sound
        // because the hold keeps L at 4.6 or more; with N = 2 and Re = 1000, P5 is -0.083 + 0.116
        // / 6.908 = -0.066.
        const double P3 = -0.361 - 0.042 * N / L + 0.1581 * std::log(N * std::pow(g.Fp / Dc, 0.41));
        const double P4 = -1.224 - 0.076 * std::pow(g.Pl / g.Dh, 1.42) / L;
        const double P5 = -0.083 + 0.058 * N / L;
        const double P6 = -5.735 + 1.211 * std::log(Re / N);
        j = 0.086 * std::pow(Re, P3) * std::pow(N, P4) * std::pow(g.Fp / Dc, P5) * std::pow(g.Fp / g.Dh, P6) *
            std::pow(g.Fp / g.Pt, -0.93);
    }
    // Left in the record as a side result, which ConvCoeffAir then copies to the section. A form
    // that fails earlier does not reach this line.
    g.wetCoefficientRatio = PlainWetRatio(Re, Dc, g);
    return FromColburn(j, G, a);
}

double ConvCoeffAir_Corrugated(double G, FinGeometry& g)
{
    const char* where = "ConvCoeffAir_Corrugated";
    AirFilm a;
    double Re = 0.0;
    if (!CollarForm(where, G, g, a, Re)) return -1.0;
    const double Dc = CollarDiameter(g);
    const fincorr::Corrugation c = fincorr::CorrugationOf(g);
    const double L = std::log(Re);
    const double N = g.N;
    double j = 0.0;
    // The same 0.0127 m split as in FricAir_Corrugated, so a coil takes its small- or large-collar
    // fit for both friction and heat transfer; change the two together.
    if (Dc <= 0.0127) {
        const double J1 = 0.115 * std::pow(g.Pl / g.Dh, 0.54) * std::pow(g.Fp / Dc, 0.6) * std::pow(N, -0.284) *
                              std::log(0.5 * c.tanTheta) -
                          0.229;
        // L - 2.303 would be 0 near Re = 10; the hold at Re = 100 keeps it above 2.3.
        const double J2 = 0.232 * std::pow(N, 1.37) / (L - 2.303) - 0.251;
        const double J3 = -0.439 * std::pow(g.Fp / g.Dh, 0.09) * std::pow(g.Pl / g.Pt, -1.75) * std::pow(N, -0.93);
        const double J4 = 0.502 * (L - 2.54);
        j = 0.324 * std::pow(Re, J1) * std::pow(g.Fp / g.Pl, J2) * std::pow(c.tanTheta, J3) *
            std::pow(g.Pl / g.Pt, J4) * std::pow(N, 0.428);
    } else {
        const double J5 = -0.1707 - 1.374 * std::pow(g.Pl / g.tf, -0.493) * std::pow(g.Fp / Dc, -0.886) *
                                        std::pow(N, -0.143) * std::pow(c.Pd / c.xf, -0.0296);
        j = 1.79097 * std::pow(Re, J5) * std::pow(g.Pl / g.tf, -0.456) * std::pow(N, -0.27) *
            std::pow(g.Fp / Dc, -1.343) * std::pow(c.Pd / c.xf, 0.317);
    }
    // Uses Pd / xf for both collar sizes, so that ratio has to be valid even where the j fit works
    // with tanTheta alone.
    g.wetCoefficientRatio = 0.794 * std::pow(Re, 0.0374 - 0.0018 * L - 0.00685 * Dc / g.Fp) *
                            std::pow(g.Pt / g.Pl, 0.308) * std::pow(c.Pd / c.xf, -0.119);
    return FromColburn(j, G, a);
}

double ConvCoeffAir_Slit(double G, FinGeometry& g)
{
    const char* where = "ConvCoeffAir_Slit";
    AirFilm a;
    double Re = 0.0;
    if (!CollarForm(where, G, g, a, Re)) return -1.0;
    const double Dc = CollarDiameter(g);
    const double Fs = fincorr::SlitSpacing(g);
    const double r = fincorr::SlitWidth(g) / fincorr::SlitHeight(g);
    const double N = g.N;
    const double pitchRatio = g.Pt / g.Pl;
    double j = 0.0;
    // The fit changes at Re = 700. The row count enters the lower one through plain exponents and
    // the upper one mostly through N / Re.
    if (Re < 700.0) {
        const double lnPitch = std::log(pitchRatio);
        j = 0.9047 * std::pow(Fs, 0.9703 - 0.0455 * std::sqrt(Re) - 0.4986 * lnPitch * lnPitch) *
            std::pow(Re, -0.255 - 0.0312 / Fs - 0.0487 * N) * std::pow(pitchRatio, 0.2405 - 0.003 * Re + 5.5349 * Fs) *
            std::pow(r, -0.0305) * std::pow(N, 0.0782);
    } else {
        // For N = 2 and Re = 1000, s is 0.0447 and the exponent of Fs becomes -1.550 + 0.412 +
        // 1.082 = -0.056.
        const double s = std::sqrt(N / Re);
        j = 1.0691 * std::pow(r, 1.0491 * r * std::log(r) + 0.2646 - 0.216 * r * r * r) *
            std::pow(Fs, 5.5756 * s * std::log(N / Re) + 0.4115 + 24.2028 * s) *
            std::pow(Re, 0.017 * pitchRatio - 0.535 - 0.0107 * N) *
            std::pow(N, 0.0046 * std::sqrt(Re) * std::log(Re) + 0.3749 - 0.0433 * std::sqrt(Re));
    }
    g.wetCoefficientRatio = 0.937 * std::pow(Re, 0.013 * std::log(Re) - 0.143 + 0.166 * g.Fp / Dc) *
                            std::pow(r, 0.1344) * std::pow(N, 0.0657);
    return FromColburn(j, G, a);
}

double ConvCoeffAir_Slit_5mm(double G, FinGeometry& g)
{
    const char* where = "ConvCoeffAir_Slit_5mm";
    double v = 0.0, cp = 0.0;
    // Gives v and cp, so this form does not go through AirFilmOf; v must be known before the
    // velocity below.
    if (!fincorr::SmallSlitAir(where, g, v, cp)) return -1.0;
    const double mu = AirViscosityLinear(g.T);
    const double Pr = cp * mu / AirConductivityLinear(g.T);
    const double S = fincorr::SmallSlitRatio(g);
    const double u = fincorr::SmallSlitVelocity(g, G, v);
    const double Dc = CollarDiameter(g);
    // No check of its own on Re; a non-positive Re is evaluated at the hold
    // value like any low one, so h follows G through 0.
    const double Re = std::max(u * Dc / (v * mu), fincorr::kReHold);
    const double Fs = fincorr::SlitSpacing(g);
    const double N = g.N;
    const double pitchRatio = g.Pt / g.Pl;
    double j = 0.0;
    // Coils of one or two rows take the second fit at every Re; only deeper ones switch at 700.
    if (N > 2.0 && Re < 700.0) {
        const double lnPitch = std::log(pitchRatio);
        j = 1.254480797 * std::pow(Fs, 0.826098801 * lnPitch * lnPitch + 0.976636336 - 0.063815626 * std::sqrt(Re)) *
            std::pow(Re, -0.547317587 - 0.022851623 / Fs - 0.056049964 * N) *
            std::pow(pitchRatio, 2.954523514 - 0.001771752 * Re - 4.557196399 * Fs) * std::pow(S, -0.043575046) *
            std::pow(N, 1.047674545);
    } else {
        const double s = std::sqrt(N / Re);
        j = 1.503619655 * std::pow(Fs, 5.077823458 * s * std::log(N / Re) + 0.020321352 + 23.5720019 * s) *
            std::pow(Re, -0.61837097 - 0.010697437 * pitchRatio + 0.0008326 * N) *
            std::pow(S, 0.051559196 - 0.03672566 * S * std::log(S) + 0.001299099 * S * S * S) *
            std::pow(N, 0.015997227 * std::sqrt(Re) * std::log(Re) + 1.618521383 - 0.158247774 * std::sqrt(Re));
    }
    // u / v is the mass flux and is not held, which is what lets h follow G below the hold. No wet
    // ratio is set here, so the 1.0 from ConvCoeffAir stands.
    return j * (u / v) * cp * std::pow(Pr, -2.0 / 3.0);
}

double ConvCoeffAir_Louvered(double G, FinGeometry& g)
{
    const char* where = "ConvCoeffAir_Louvered";
    AirFilm a;
    double Re = 0.0;
    if (!CollarForm(where, G, g, a, Re)) return -1.0;
    const double Dc = CollarDiameter(g);
    const double Lp = fincorr::LouverPitch(g);
    const double lambda = fincorr::LouverHeight(g) / Lp;
    const double L = std::log(Re);
    const double N = g.N;
    const double lr = g.Pl / g.Pt;
    double j = 0.0;
    // The split keeps the differences in the exponents positive: L - 3.2 is 0 at Re = 24.5, below
    // the hold of 100, and L - 4.4 is 0 at Re = 81, far below the 1000 where its branch starts.
    if (Re < 1000.0) {
        j = 14.3117 * std::pow(Re, -0.991 - 0.1055 * std::pow(lr, 3.1) * std::log(lambda)) *
            std::pow(g.Fp / Dc, 2.1059 * std::pow(N, 0.55) / (L - 3.2) - 0.7344) *
            std::pow(lambda, 0.08485 * std::pow(lr, -4.4) * std::pow(N, -0.68)) *
            std::pow(g.Fp / g.Pl, -0.1741 * std::log(N)) * std::pow(lr, -1.724);
    } else {
        j = 1.1373 * std::pow(Re, 0.02593 * std::pow(g.Pl / g.Dh, 0.52) * std::pow(N, -0.5) * std::log(lambda) - 0.6027) *
            std::pow(g.Fp / g.Pl, 0.40774 * std::pow(N, 0.7) / (L - 4.4) - 0.4776) *
            std::pow(lambda, -0.58655 * std::pow(g.Fp / g.Dh, 2.3) * std::pow(lr, -1.6) * std::pow(N, -0.65)) *
            std::pow(lr, 0.0814 * (L - 3.0)) * std::pow(N, 0.3545);
    }
    // Evaluated with the same formula on both sides of the split, at the held Re like j.
    g.wetCoefficientRatio = 0.263 * std::pow(Re, 0.00115 * std::sqrt(Re) - 0.0746 + 0.00028 * std::pow(g.Fp / Dc, -2.0)) *
                            std::pow(lambda, 0.303 - 0.726 * lambda + 0.041 * Lp / g.Fp) * std::pow(g.Fp / Dc, -0.72) *
                            std::pow(g.Pt / g.Pl, 1.11) * std::pow(Lp / g.Fp, -0.742);
    return FromColburn(j, G, a);
}

double ConvCoeffAir_ConvexLouvered(double G, FinGeometry& g)
{
    const char* where = "ConvCoeffAir_ConvexLouvered";
    AirFilm a;
    double Re = 0.0;
    if (!CollarForm(where, G, g, a, Re)) return -1.0;
    const double Dc = CollarDiameter(g);
    // One fit covers the whole range of Re, whereas FricAir_ConvexLouvered changes its formula at
    // 1000.
    const double j = 16.06 * std::pow(Re, -1.02 * g.Fp / Dc - 0.256) * std::pow(fincorr::AreaRatio(g), -0.601) *
                     std::pow(g.N, -0.069) * std::pow(g.Fp / Dc, 0.84);
    g.wetCoefficientRatio = PlainWetRatio(Re, Dc, g);
    return FromColburn(j, G, a);
}

double ConvCoeffAir_SmoothWavy(double G, FinGeometry& g)
{
    const char* where = "ConvCoeffAir_SmoothWavy";
    AirFilm a;
    if (!AirFilmOf(where, g, a)) return -1.0;
    // The length scale is twice the gap Fp - tf, not the collar: 0.002 and 0.0001 m give 0.0038 m.
    // The gap must be positive, since D is a divisor and goes into fractional powers.
    const double D = 2.0 * (g.Fp - g.tf);
    // Kept beside the held value because the return line scales by their ratio.
    const double ReActual = G * D / a.mu;
    double Re = 0.0;
    if (!fincorr::EvaluationReynolds(where, ReActual, Re)) return -1.0;
    const double Dc = CollarDiameter(g);
    // This form goes through a Nusselt number and the conductivity, not through FromColburn, and
    // leaves the wet ratio at the 1.0 set by ConvCoeffAir. For a flow at Re = 50 the last factor
    // below is 50 / 100 = 0.5; from 100 upwards it is 1.
    const double Nu = 0.0197 * std::pow(Re, 0.94) * std::pow((g.Pt - Dc) / D, -0.3) *
                      (1.0 + 111.9 / std::pow(g.N * Re * g.Pl / D, 1.2)) * std::pow(a.Pr, 1.0 / 3.0);
    // Below the hold the coefficient follows G linearly from its value there.
    return Nu * a.k / D * (ReActual / Re);
}

double ConvCoeffAir_MicrochannelLouvered(double G, FinGeometry& g)
{
    const char* where = "ConvCoeffAir_Louvered";
    AirFilm a;
    if (!AirFilmOf(where, g, a)) return -1.0;
    double Re = 0.0;
    // 0.0017 m is the louver pitch listed below, so Re does not depend on the section's own
    // dimensions.
    if (!fincorr::EvaluationReynolds(where, G * 0.0017 / a.mu, Re)) return -1.0;
    // Louver angle 23 deg, fin pitch 1.4, louver pitch 1.7, tube pitch 8.15,
    // fin depth 20, louver length 6.4, fin length 10.15, fin thickness 0.1 mm.
    const double j = std::pow(Re, -0.487) * std::pow(23.0 / 90.0, 0.257) * std::pow(1.4 / 1.7, -0.13) *
                     std::pow(8.15 / 1.7, -0.29) * std::pow(20.0 / 1.7, -0.235) * std::pow(6.4 / 1.7, 0.68) *
                     std::pow(10.15 / 1.7, -0.279) * std::pow(0.1 / 1.7, -0.05);
    // The geometry factors multiply to about 0.443, so j is 0.443 * Re^-0.487, or 0.021 at Re =
    // 500. The wet ratio is not touched.
    return FromColburn(j, G, a);
}

double ConvCoeffAir_None(double, FinGeometry&)
{
    return 0.0;
}

double ConvCoeffAir(double T, double RH, double G, CoilDimension& section)
{
    // By fincorr::AirForm; the microchannel form reports as the louvered fin.
    static const fincorr::FormEntry kForms[] = {
        {nullptr, nullptr},
        {ConvCoeffAir_MicrochannelLouvered, "ConvCoeffAir_Louvered"},
        {ConvCoeffAir_Plain, "ConvCoeffAir_Plain"},
        {ConvCoeffAir_Corrugated, "ConvCoeffAir_Corrugated"},
        {ConvCoeffAir_Slit, "ConvCoeffAir_Slit"},
        {ConvCoeffAir_Slit_5mm, "ConvCoeffAir_Slit_5mm"},
        {ConvCoeffAir_Louvered, "ConvCoeffAir_Louvered"},
        {ConvCoeffAir_ConvexLouvered, "ConvCoeffAir_ConvexLouvered"},
        {ConvCoeffAir_SmoothWavy, "ConvCoeffAir_SmoothWavy"},
    };
    FinGeometry& g = ConvCoeffAirGeometry;
    g = MakeFinGeometry(T, RH, section);
    // Must come after the record is refilled and before the form runs, because the smooth wavy,
    // small slit and microchannel forms set no ratio of their own.
    g.wetCoefficientRatio = 1.0;
    // The enumerator is the index into the table, so its rows must keep the order of
    // fincorr::AirForm.
    const fincorr::FormEntry& e = kForms[static_cast<int>(fincorr::AirFormOf(section, true))];
    // No air-side correlation: a fixed coefficient, not an error.
    double h = 86.0;
    // A row without a function keeps the fixed 86 and the ratio 1; this is the one path that
    // leaves the error flag unread.
    if (e.form) {
        h = e.form(G, g);
        // A form may already have set the ratio when something fails, so both failure branches put
        // it back to 1 and a caller never meets -1 with a stray ratio.
        if (HXErrLog.ErrFlag) {
            h = -1.0;
            g.wetCoefficientRatio = 1.0;
        } else if (!(std::isfinite(h) && std::isfinite(g.wetCoefficientRatio))) {
            // Geometry outside every fit (a zero pitch or diameter) must not
            // pass as a coefficient.
            HXErrLog.RaiseError(e.where, "not finite");
            h = -1.0;
            g.wetCoefficientRatio = 1.0;
        }
    }
    g.coefficient = h;
    // Written on every path, failures included, so the section does not keep the ratio of an
    // earlier call.
    section.wetCoefficientRatio = g.wetCoefficientRatio;
    return h;
}

namespace {
// h grows as G to the power 1 + n: with n = -0.2, doubling G raises it by 2^0.8 = 1.74. Re is not
// held at a lower limit here, so G must be above 0; at 0 the product would be 0 times infinity.
double PowerLaw(double T, double G, double D, double C, double n)
{
    const double Re = G * D / AirViscosityLinear(T);
    // Only the leading factor uses the flux in lb/(h ft2), about 737 per kg/(m2 s); Re above needs
    // G in SI units.
    const double Gimperial = G * units::rounded::kLbmhPerKgs * units::rounded::kM2PerFt2;
    return 5.678 * C * Gimperial * std::pow(Re, n);
}
}  // namespace

// The highest of the three laws at Re = 1000, where C * Re^n is 0.00531.
double ConvCoeffAir_PowerLaw1(double T, double G, double D)
{
    return PowerLaw(T, G, D, 0.021147, -0.2);
}

// Nearly the same slope as the first law with a constant about 20 % lower: C * Re^n is 0.00422 at
// Re = 1000.
double ConvCoeffAir_PowerLaw2(double T, double G, double D)
{
    return PowerLaw(T, G, D, 0.01693875, -0.2012);
}

// The steepest fall with Re: C * Re^n is 0.00303 at Re = 1000, and doubling G raises h by only
// 2^0.7434 = 1.67.
double ConvCoeffAir_PowerLaw3(double T, double G, double D)
{
    return PowerLaw(T, G, D, 0.01784505, -0.2566);
}
