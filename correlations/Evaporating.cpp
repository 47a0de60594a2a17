/*
 * Computes the heat transfer coefficient of a boiling refrigerant from its saturation properties,
 * choosing the correlation by the tube type code of the coil record. A typical form clamps the
 * quality, reads the saturated liquid and vapour properties, refuses a reduced pressure outside 0
 * to 1, then builds a nucleate and a convective part and combines them. For a mixture the nucleate
 * part may be damped before the combination and the vapour-side resistance is applied after it, so
 * the order of these steps matters. Failures travel through the shared HXErrLog flag as well as
 * the return value, and the failure value differs between forms (-1 or 0), so the flag is what
 * callers test. The round-tube path also leaves its flow-pattern results in the coil record.
 */
#include "correlations/Evaporating.h"

#include <algorithm>
#include <cmath>

#include "base/ErrLog.h"
#include "correlations/PlateCoefficients.h"
#include "correlations/PropertyReads.h"
#include "correlations/SaturationReads.h"
#include "correlations/TubeInTube.h"
#include "numerics/RootFinders.h"
#include "properties/aircoolant/WairPropertyDefinition.h"
#include "properties/tables/RefrPropertyDefinition.h"

using phasechange::FluxMagnitude;
using phasechange::Saturation;
using phasechange::SatNames;
using phasechange::SatRead;

namespace {

constexpr double kG = 9.8;
constexpr double kBetaL = 0.0003;  // mass-transfer coefficient of the nucleate mixture factor [m/s]
const double kTwoPi = 2.0 * std::acos(-1.0);

// The reduced pressure, refused at or above the critical point (the forms
// take log10 pr and 1/(1 - pr)).
bool ReducedPressure(double P, const char* where, double& pr)
{
    pr = P / RefrDefinition.GetCriticalPressure();
    // Written as a negated range so that a NaN pressure ratio is refused too.
    if (!(pr > 0.0 && pr < 1.0)) {
        HXErrLog.RaiseError(where, "reduced pressure not below 1");
        return false;
    }
    return true;
}

// The magnitude is taken, so a glide that comes out negative still counts as a mixture.
bool Mixture(const Saturation& s) { return std::fabs(s.Glide()) > phasechange::kGlideThreshold; }

// h_nb times the nucleate mixture factor of a mixture at flux q.
double NucleateMixture(double hnb, double q, const Saturation& s)
{
    // The factor divides by q, so a zero or negative flux returns h_nb undamped.
    if (!Mixture(s) || !(q > 0.0)) return hnb;
    return hnb * MixtureNucleateFactor(hnb, q, s.Glide(), 1.0, s.rhol(), s.Hlv(), kBetaL);
}

double VapourMixture(double h, double x, double G, double D, const Saturation& s, double PrV)
{
    if (!Mixture(s)) return h;
    return phasechange::VapourResistanceCorrected(h, x, G, D, s, PrV);
}

// Labels go by position, liquid side first and vapour side from the tenth entry on; inserting or
// dropping one shifts all later labels.
constexpr SatNames kMapNames{
    {"Eva_FlowPattern", "Tsat_l"}, {"Eva_FlowPattern", "rho_l"}, {"Eva_FlowPattern", "rho_l"},
    {"Eva_FlowPattern", "hl"},     {"Eva_FlowPattern", "mu_l"},  {"Eva_FlowPattern", "Cpl"},
    {"Eva_FlowPattern", "kl"},     {},                           {},
    {"Eva_FlowPattern", "Tsat_g"}, {"Eva_FlowPattern", "rho_v"}, {"Eva_FlowPattern", "hv"},
    {"Eva_FlowPattern", "mu_v"},   {"Eva_FlowPattern", "Cpv"},   {"Eva_FlowPattern", "kv"},
    {}};

// Only the entries behind the mixture factor carry labels: the two saturation temperatures, the
// liquid density and the two enthalpies.
constexpr SatNames kCooperNames{
    {"Eva_FlowPattern", "Tsat_l"}, {}, {"Eva_FlowPattern", "rho_l"}, {"Eva_FlowPattern", "hl"}, {}, {}, {}, {}, {},
    {"Eva_FlowPattern", "Tsat_g"}, {}, {"Eva_FlowPattern", "hv"},    {},                        {}, {}, {}};

// Cooper's coefficient at flux q with the mixture factor; -1 on failure.
double CooperAt(TXP state, double q)
{
    Saturation s;
    if (!phasechange::ReadSaturation(state, SatRead::LineStates, kCooperNames, s)) return -1.0;
    double pr;
    if (!ReducedPressure(state.P, "Eva_FlowPattern", pr)) return -1.0;
    return NucleateMixture(CooperCoefficient(pr, RefrDefinition.GetMolarMass(), q), q, s);
}

}  // namespace

double CooperCoefficient(double pr, double M, double q)
{
    // Needs 0 < pr < 1: at 1 the logarithm is 0 under a negative power, and above 1 the power of a
    // negative base is NaN. A negative q is NaN as well, so callers pass a floored or absolute
    // flux. Example: pr = 0.1 makes the logarithm term 1, so M = 100 and q = 10000 give 55 * 0.759
    // / 10 * 479, about 1997.
    return 55.0 * std::pow(pr, 0.12) * std::pow(-std::log10(pr), -0.55) / std::sqrt(M) * std::pow(q, 0.67);
}

double MixtureNucleateFactor(double h, double q, double dT, double B0, double f1, double f2, double f3)
{
    // Lies between 0 and 1 for positive inputs and falls as the glide grows. Example: h = 5000, q
    // = 10000, dT = 5, B0 = 1 and f1 f2 f3 = 72000 give 2.5 * (1 - exp(-0.139)) = 0.324, hence a
    // factor of 0.755. q must not be 0.
    return 1.0 / (1.0 + (h / q) * dT * (1.0 - std::exp(-B0 * q / (f1 * f2 * f3))));
}

double StratifiedAngleResidual(double theta, void* context)
{
    const double Ald = *static_cast<const double*>(context);
    // The wetted angle, the complement of the dry angle theta. For a half-full tube theta = pi, so
    // the segment area is pi/8 in units of D squared.
    const double a = kTwoPi - theta;
    return (a - std::sin(a)) / 8.0 - Ald;
}

double ConvCoeffEvapTP(TXP state, double G, CoilDimension& cd)
{
    const int code = cd.tubeType;
    double h;
    // A range test, which relies on the microchannel codes being consecutive. This form receives
    // the signed flux, so a reversed flux takes its q < 0.1 exit, while the plate form below is
    // given the magnitude.
    if (code >= TubeType::MicrochannelTrapezoidal && code <= TubeType::Microchannel) {
        h = ConvCoeffEvapTP_KimMudawar(state, G, cd.heatFlux, cd);
    } else if (code == TubeType::Microfin7 || code == TubeType::Microfin6 || code == TubeType::Microfin5 ||
               code == TubeType::Microfin3) {
        h = ConvCoeffEvapTP_Microfin(state, G, cd);
    } else if (code == TubeType::Smooth) {
        h = ConvCoeffEvapTP_Smooth(state, G, cd.innerDiameter, cd);
    } else if (code == TubeType::Plate) {
        h = EvapRTPHTC_PHE_Longo2015(state, cd.channelHydraulicDiameter, G, std::fabs(cd.heatFlux), 1.0);
    } else if (code == TubeType::TubeInTube) {
        h = ConvCoeffEvapTP_TubInTub(state, G, cd);
    } else if (code == TubeType::Can) {
        h = FL_HT_ANN_TP(state, G, cd);
    } else {
        // 0, -4 and every other code: the smooth-tube map with the
        // enhancement of an enhanced round tube.
        h = 2.1 * ConvCoeffEvapTP_Smooth(state, G, cd.innerDiameter, cd);
    }
    // One test covers all branches, so forms that signal failure with 0 also end as -1 here. A
    // flag already set before the call has the same effect.
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("ConvCoeffEvapTP", "hi");
        return -1.0;
    }
    return h;
}

double Eva_FlowPattern(TXP state, double G, double D, double q, FlowPatternResult& fp)
{
    if (!phasechange::FluxPositive(G, "Eva_FlowPattern")) return -1.0;
    const double pi = std::acos(-1.0);
    const double g = kG;
    // The floor also catches zero and negative fluxes, which keeps the powers and ratios of q
    // below defined.
    const double qf = std::max(q, 100.0);
    // The clamp matters here: x and 1 - x both appear as divisors in the boundary formulas.
    const double x = phasechange::TwoPhaseQuality(state.X);
    Saturation s;
    if (!phasechange::ReadSaturation(state, SatRead::LineStates, kMapNames, s)) return -1.0;
    double pr;
    if (!ReducedPressure(state.P, "Eva_FlowPattern", pr)) return -1.0;
    const double rl = s.rhol(), rv = s.rhov(), drho = rl - rv;
    const double hlv = s.Hlv();

    // Drift-flux void fraction: the first group is the distribution term, the second the drift of
    // vapour relative to the liquid, which fades as G grows. It tends to 0 with x and to 1 as x
    // approaches 1.
    const double eps = (x / rv) / ((1.0 + 0.12 * (1.0 - x)) * (x / rv + (1.0 - x) / rl) +
                                   1.18 * (1.0 - x) * std::pow(g * s.sigma * drho, 0.25) / (G * std::sqrt(rl)));
    const double A = pi * D * D / 4.0;
    // Areas are scaled by D squared, so A_ld + A_vd = pi/4. A_ld is not const because its address
    // goes to the root finder as the context.
    double Ald = (1.0 - eps) * A / (D * D);
    const double Avd = eps * A / (D * D);
    // The two ends bracket the root: at 2 pi the residual is -A_ld, at 0 it is pi/4 - A_ld = A_vd,
    // so the signs differ whenever both phases are present.
    const double thetaStrat = Zbrent(2.0 * pi, 0.0, &StratifiedAngleResidual, 1e-7, &Ald);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("Eva_FlowPattern", "Zbrent");
        return -1.0;
    }
    // Half the wetted angle gives the liquid height and the interface width, both relative to D. A
    // half-full tube has half = pi/2, height 0.5 and width 1.
    const double half = (2.0 * pi - thetaStrat) / 2.0;
    const double hld = (1.0 - std::cos(half)) / 2.0;
    const double Pid = std::sin(half);
    // Critical heat flux of pool boiling, used only to scale the actual flux in the exponents F1
    // and F2.
    const double qDNB = 0.131 * std::sqrt(rv) * hlv * std::pow(g * drho * s.sigma, 0.25);
    const double F1 = 646.0 * (qf / qDNB) * (qf / qDNB) + 64.8 * (qf / qDNB);
    const double F2 = 18.8 * (qf / qDNB) + 1.023;
    // Ratio of the liquid Weber to Froude number; G cancels out. D = 0.01, rho_l = 1200 and sigma
    // = 0.01 give 117.6.
    const double WeFr = g * D * D * rl / s.sigma;
    const double dx = x * x - 0.97;
    // The last two terms shift the boundary by an amount that depends on x alone: at x = 0.5, dx =
    // -0.72 and the shift is 50 - 75 * 0.126, about 40.6. Near x = 0 and x = 1 the exponential
    // vanishes and the shift is the full 50.
    const double Gwavy =
        std::sqrt(16.0 * Avd * Avd * Avd * g * D * rl * rv /
                  (x * x * pi * pi * std::sqrt(1.0 - (2.0 * hld - 1.0) * (2.0 * hld - 1.0))) *
                  (pi * pi / (25.0 * hld * hld) * std::pow(1.0 - x, -F1) * std::pow(WeFr, -F2) + 1.0)) +
        50.0 - 75.0 * std::exp(-dx * dx / (x * (1.0 - x)));
    const double Gstrat =
        std::cbrt(226.3 * 226.3 * Ald * Avd * Avd * rv * drho * s.mul * g / (x * x * (1.0 - x) * pi * pi * pi)) +
        20.0 * x;
    const auto [xIA, Gmist, Gbubbly] = phasechange::SharedMapBoundaries(x, D, WeFr, Ald, Avd, Pid, s, pi, g);
    int pattern;
    double theta;
    // The mist test comes first, so it wins even where G is also below another boundary. G_bubbly
    // takes no part in the choice and is only reported.
    if (G > Gmist) {
        pattern = 4;
        theta = 0.0;
    } else if (G < Gstrat) {
        pattern = 0;
        theta = thetaStrat;
    } else if (Gstrat < G && G < Gwavy) {
        pattern = 1;
        // The dry angle shrinks linearly from the stratified value at G_strat to 0 at G_wavy. With
        // boundaries 50 and 150, G = 100 leaves half of it dry.
        theta = thetaStrat * (Gwavy - G) / (Gwavy - Gstrat);
    } else {
        pattern = G > Gwavy && x < xIA ? 2 : 3;
        // Without a dry angle the whole perimeter takes the wet-wall coefficient below.
        theta = 0.0;
    }
    // The map results are stored before the pattern-only exit, so both modes fill them. In that
    // mode the film and coefficient fields keep their previous values, and an earlier failure
    // return leaves the whole record as it was.
    fp.G_wavy = Gwavy;
    fp.G_strat = Gstrat;
    fp.G_mist = Gmist;
    fp.G_bubbly = Gbubbly;
    fp.x_IA = xIA;
    fp.epsilon = eps;
    fp.theta_dry = theta;
    fp.pattern = pattern;
    if (fp.patternOnly != 0) return 0.0;

    // The liquid area (1 - eps) pi D^2 / 4 spread over the wetted perimeter D (2 pi - theta) / 2.
    // D = 0.01, eps = 0.9 and no dry angle give a film of 0.25 mm.
    const double delta = pi * D * (1.0 - eps) / (2.0 * (2.0 * pi - theta));
    const double hnb = NucleateMixture(CooperCoefficient(pr, RefrDefinition.GetMolarMass(), qf), qf, s);
    const double ReD = 4.0 * G * (1.0 - x) * delta / ((1.0 - eps) * s.mul);
    const double hcb = 0.0133 * std::pow(ReD, 0.69) * std::pow(s.PrL(), 0.4) * s.kl / delta;
    const double hv = 0.023 * std::pow(G * x * D / (eps * s.muv), 0.8) * std::pow(s.PrV(), 0.4) * s.kv / D;
    // The cubic sum lets the larger mechanism dominate: 3000 and 4000 combine to about 4498, not
    // 7000.
    const double hwet = std::cbrt(hnb * hnb * hnb + hcb * hcb * hcb);
    // Perimeter average: the dry share theta gets the vapour coefficient, the rest the wet one.
    // The vapour-side correction then acts on this average, so the stored h_tp includes it while
    // h_wet and h_v do not.
    double htp = (theta * hv + (2.0 * pi - theta) * hwet) / (2.0 * pi);
    htp = VapourMixture(htp, x, G, D, s, s.PrV());
    fp.h_nb = hnb;
    fp.h_cb = hcb;
    fp.h_v = hv;
    fp.h_wet = hwet;
    fp.h_tp = htp;
    fp.delta = delta;
    return htp;
}

double ConvCoeffEvapTP_Smooth(TXP state, double G, double D, CoilDimension& cd)
{
    // The switch lives in the coil record and may still be set from an earlier use; the map would
    // then return 0 instead of a coefficient.
    cd.flowPattern.patternOnly = 0;
    const double h = Eva_FlowPattern(state, G, D, cd.heatFlux, cd.flowPattern);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("ConvCoeffEvapTP_Smooth", "h");
        return -1.0;
    }
    return h;
}

double ConvCoeffEvapTP_Microfin(TXP state, double G, const CoilDimension& cd)
{
    if (!phasechange::FluxPositive(G, "ConvCoeffEvapTP_Microfin")) return -1.0;
    const double pi = 4.0 * std::atan(1.0);
    const double x = phasechange::TwoPhaseQuality(state.X);
    const double D = cd.innerDiameter;
    const double e = cd.microfinHeight;
    const char* a = "ConvCoeffTP_EVA_microfin";
    const char* b = "ConvCoeffEvapTP_EVA_Microfin";
    const char* c = "ConvCoeffTP_EVA_Microfin";
    const char* d = "ConvCoeffEvapTP_Microfin";
    const SatNames names{{d, "hl"}, {b, "sigma"}, {a, "vl"}, {d, "hl"}, {b, "mul"}, {c, "Cpl"}, {c, "kl"}, {}, {},
                         {d, "hv"}, {c, "vv"},    {d, "hv"}, {a, "muv"}, {c, "Cp"}, {c, "kg"}, {}};
    Saturation s;
    if (!phasechange::ReadSaturation(state, SatRead::LineStates, names, s)) return -1.0;
    double pr;
    if (!ReducedPressure(state.P, d, pr)) return -1.0;
    const double X = Xtt(state);
    if (HXErrLog.ErrFlag) return -1.0;

    // Helix angles above 30 degrees count as 30, in the low-flow terms as well as in the area
    // ratio.
    const double beta = std::min(cd.microfinHelixAngle, 30.0) * pi / 180.0;
    const double gamma = cd.microfinApexAngle * pi / 180.0;
    const double nBF = G < 500.0 ? -0.15 : -0.21;
    double C = 1.36, nX = 0.36, nG = 0.36;
    // Below G = 100 other exponents apply. At G = 50, nX = 0.36 * 0.0625 = 0.0225, which nearly
    // removes the suppression, and (100/G)^-3 = 0.125 cuts the convective part.
    if (G < 100.0) {
        C = 1.36 * std::sin(beta);
        nX = 0.36 * std::pow(G / 100.0, 4.0);
        nG = -3.0;
    }
    // Suppression of nucleate boiling; the cap makes it exactly 1 for X of 1 or more, so it never
    // amplifies.
    const double S = std::pow(std::min(1.0, X), nX);
    const double FD = std::pow(0.01 / D, 0.38);
    // The nucleate and the low-flux terms take powers and the inverse of the
    // flux: a token or reversed flux counts as 100 W/m2.
    const double q = FluxMagnitude(cd.heatFlux);
    const double rl = s.rhol(), rv = s.rhov();
    const double anb =
        NucleateMixture(CooperCoefficient(pr, RefrDefinition.GetMolarMass(), q) * C * S * FD, q, s);
    const double alo = 0.023 * std::pow(G * D / s.mul, 0.8) * std::pow(s.PrL(), 0.333333333) * s.kl / D;
    // Wetted area relative to a smooth tube, stretched by the helix. D = 0.009, e = 0.0002, 60
    // fins, a 40 degree apex and an 18 degree helix give (0.594 + 1) / 0.951, about 1.68.
    const double Rx = (2.0 * e * cd.microfinCount * (1.0 - std::sin(gamma / 2.0)) / (pi * D * std::cos(gamma / 2.0)) +
                       1.0) /
                      std::cos(beta);
    const double Bd = kG * rl * e * pi * D / (8.0 * s.sigma * cd.microfinCount);
    const double Frv = (G / rv) * (G / rv) / (kG * D);
    const double acv = alo * std::pow((1.0 - x) + 2.63 * x * std::sqrt(rl / rv), 0.8) * std::pow(Rx, 2.14) *
                       std::pow(Bd * Frv, nBF) * std::pow(0.01 / D, 0.59) * std::pow(100.0 / G, nG);
    double alpha = acv + anb;
    // The extra low-flow term carries the factor 1 - (G/100)^3, so it fades out as G nears 100; at
    // G = 50 the factor is 0.875.
    if (G < 100.0)
        alpha += 0.332 * (s.kl / e) * std::pow(s.Hlv() * G * std::sin(beta) / q, 0.4326) *
                 (1.0 - (G / 100.0) * (G / 100.0) * (G / 100.0));
    // Both fin heights are added, so the correction works on the diameter at the fin roots.
    return VapourMixture(alpha, x, G, D + 2.0 * e, s, s.PrV());
}

double ConvCoeffEvapTP_KimMudawar(TXP state, double G, double q, const CoilDimension& cd)
{
    // Comes before the mass flux test and the property reads, so a negligible or negative flux
    // returns this value whatever the state or G. It also protects the fractional powers of the
    // boiling number below.
    if (q < 0.1) return 10000.0;
    if (!phasechange::FluxPositive(G, "FricDPTP_MICROCHANEL_KIMMUDAWAR")) return 0.0;
    const double x = phasechange::TwoPhaseQuality(state.X);
    const double Dh = cd.channelHydraulicDiameter;
    const char* km = "FricDPTP_MICROCHANEL_KIMMUDAWAR";
    const char* sm = "FricDPTP_Smooth";
    const SatNames names{{km, "Tsatl"}, {sm, "Tension"}, {km, "vl"}, {km, "hl"}, {km, "mul"}, {}, {sm, "k"},
                         {sm, "Pr"},    {},              {km, "Tsatv"}, {km, "vv"}, {km, "hv"}, {km, "muv"},
                         {sm, "Cpv"},   {sm, "kv"},      {sm, "Pr_v"}};
    Saturation s;
    if (!phasechange::ReadSaturation(state, SatRead::Switch, names, s)) return 0.0;
    double pr;
    if (!ReducedPressure(state.P, km, pr)) return 0.0;
    const double rl = s.rhol(), rv = s.rhov();
    // Coefficient of the liquid share flowing alone. Both boiling parts are multiples of it.
    const double hsp = 0.023 * std::pow((1.0 - x) * G * Dh / s.mul, 0.8) * std::pow(s.Prl4, 0.4) * s.kl / Dh;
    const double Bl = q / (G * s.Hlv());
    const double We = G * G * Dh / (rl * s.sigma);
    const double X = std::pow((1.0 - x) / x, 0.9) * std::pow(s.mul / s.muv, 0.1) * std::sqrt(rv / rl);
    const double hnb =
        NucleateMixture(2345.0 * std::pow(Bl, 0.7) * std::pow(pr, 0.38) * std::pow(1.0 - x, -0.51) * hsp, q, s);
    const double hcb =
        (3.5 * std::pow(1.0 / X, 0.94) * std::pow(rv / rl, 0.25) + 5.2 * std::pow(Bl, 0.08) * std::pow(We, -0.54)) *
        hsp;
    // Combined in quadrature, so 3000 and 4000 give 5000.
    return VapourMixture(std::sqrt(hnb * hnb + hcb * hcb), x, G, Dh, s, s.Prv4);
}

double DryoutQuality(TXP state, double G, double q, const CoilDimension& cd)
{
    const int code = cd.tubeType;
    if (code < TubeType::MicrochannelTrapezoidal || code > TubeType::Microchannel) return 0.9;
    if (!phasechange::FluxPositive(G, "FricDPTP_MICROCHANEL_KIMMUDAWAR")) return 0.0;
    const double Dh = cd.channelHydraulicDiameter;
    const char* km = "FricDPTP_MICROCHANEL_KIMMUDAWAR";
    const SatNames names{{}, {"FricDPTP_Smooth", "Tension"}, {km, "vl"}, {km, "hl"}, {km, "mul"}, {}, {}, {}, {},
                         {}, {km, "vv"}, {km, "hv"}, {km, "muv"}, {}, {}, {}};
    Saturation s;
    if (!phasechange::ReadSaturation(state, SatRead::Switch, names, s)) return 0.0;
    // Only pr^0.08 is needed, which is finite at and above the critical point, so the range check
    // of the other forms is not applied.
    const double pr = state.P / RefrDefinition.GetCriticalPressure();
    const double rl = s.rhol(), rv = s.rhov();
    const double We = G * G * Dh / (rl * s.sigma);
    // The boiling number of the wall flux, whatever its sign.
    const double Bl = FluxMagnitude(q) / (G * s.Hlv());
    const double Ca = s.mul * G / (rl * s.sigma);
    // Dry-out comes earlier with more flux. We = 10, pr = 0.2, Bl = 0.0001, Ca = 0.00333 and a
    // density ratio of 0.02 give 1.319 - 0.405 = 0.914; ten times the flux gives about 0.75.
    const double xd = 1.4 * std::pow(We, 0.03) * std::pow(pr, 0.08) -
                      15.0 * std::pow(Bl, 0.15) * std::pow(Ca, 0.35) * std::pow(rv / rl, 0.06);
    return std::clamp(xd, 0.5, 0.99);
}

double EvapRTPHTC_PHE_Longo2015(TXP state, double Dh, double G, double q, double Phi)
{
    const double x = phasechange::TwoPhaseQuality(state.X);
    const char* here = "EvapRTPHTC_PHE_Longo2015";
    Saturation s;
    if (!phasechange::ReadSaturation(state, SatRead::Switch, phasechange::PlateNames(here), s)) return -1.0;
    double pr;
    if (!ReducedPressure(state.P, here, pr)) return -1.0;
    const double P0 = 0.1 * RefrDefinition.GetCriticalPressure();
    PropertyReads rd(here);
    // The reference state sits at a reduced pressure of 0.1. Its saturation temperature feeds the
    // next two reads, so it must come first.
    const double T0 = rd.Get(&fluid::Selected::SatT, MakeTXP(0.0, 0.0, P0), true, "Tsat_0");
    const double sigma0 = rd.Get(&fluid::Selected::Sigma, MakeTXP(T0, 0.0, P0), true, "Sigma_0");
    const double P1 = rd.Get(&fluid::Selected::SatP, MakeTXP(T0 + 1.0, 0.0, P0), false, "Psat_i");
    if (rd.Failed()) return -1.0;
    const double rl = s.rhol(), rv = s.rhov();
    const double ReEq = G * ((1.0 - x) + x * std::sqrt(rl / rv)) * Dh / s.mul;
    const double hcb = 0.122 * Phi * (s.kl / Dh) * std::pow(ReEq, 0.8) * std::cbrt(s.PrL());
    // P1 - P0 over a step of 1 K is the slope of the saturation curve at the reference state.
    const double h0 = 3.58 * std::pow(std::fabs(P1 - P0) / sigma0, 0.6);
    // Scales h0 from the reference to the actual pressure: at pr = 0.1 it is 0.442 + 0.4 + 0.156,
    // about 1. It grows without bound towards pr = 1.
    const double Fp = 0.7 * std::pow(pr, 0.2) + 4.0 * pr + 1.4 * pr / (1.0 - pr);
    // q >= 0 by contract; a reversed flux boils as hard as its magnitude.
    const double hnb = 0.58 * Phi * h0 * Fp * std::pow(std::fabs(q) / 20000.0, 0.467);
    // The stronger mechanism alone counts, with no sum of the two. The floor of 100 comes after
    // the mixture correction, so that correction cannot undercut it.
    const double h = VapourMixture(std::max(hcb, hnb), x, G, Dh, s, s.PrV());
    return std::max(h, 100.0);
}

double ConvCoeffEvapTP_MicroChannel2(TXP state, double G, double q, const CoilDimension& cd)
{
    if (!phasechange::FluxPositive(G, "FricDPTP_MICROCHANEL_KIMMUDAWAR")) return 0.0;
    // Here the mass flux is tested first, unlike in the Kim-Mudawar form, so a bad G is refused
    // even at negligible flux.
    if (q < 0.1) return 10000.0;
    const double x = phasechange::TwoPhaseQuality(state.X);
    const double Dh = cd.channelHydraulicDiameter;
    const char* km = "FricDPTP_MICROCHANEL_KIMMUDAWAR";
    const char* sm = "FricDPTP_Smooth";
    const SatNames names{{km, "Tsatl"}, {}, {}, {km, "hl"}, {km, "mul"}, {}, {sm, "k"}, {sm, "Pr"}, {},
                         {km, "Tsatv"}, {}, {km, "hv"}, {}, {}, {}, {}};
    Saturation s;
    if (!phasechange::ReadSaturation(state, SatRead::Switch, names, s)) return 0.0;
    double pr;
    if (!ReducedPressure(state.P, km, pr)) return 0.0;
    const double Relo = G * Dh / s.mul;
    const double Bl = q / (G * s.Hlv());
    const double M = RefrDefinition.GetMolarMass();
    // A Nusselt number whose exponents vary with quality: at x = 0.5 the logarithm has the power
    // 2.72 and Bl only 0.115. The conversion with k / Dh follows at the return.
    double w = std::pow(-std::log10(pr), 12.56 * x - 0.81 - 11.0 * x * x) * std::pow(s.Prl4, 0.51 * x) * 482.18 *
               std::pow(Relo, 0.3) * std::pow(pr, 5.57 * x - 5.21 * x * x) *
               std::pow(Bl, 0.54 - 1.56 * x + 1.42 * x * x) * std::pow(M, 0.25 - 0.035 * x * x);
    // This form has its own mixture correction, on the signed glide, in place of the shared
    // factors. Glide 5, Tbub 6.85, Bl = 0.0001 and Relo = 5000 give 1 - 0.63 * 0.647, about 0.59.
    if (s.Glide() > phasechange::kGlideThreshold)
        w *= 1.0 - std::exp(-0.007 * std::pow(Bl, 0.47) * Relo) * 36.23 * s.Glide() / (s.Tbub + 273.15);
    return w * s.kl / Dh;
}

double PoolBoiling_Cooper(TXP state, double /*unused*/, double q) { return CooperAt(state, std::max(q, 100.0)); }

double PoolBoiling_CooperFit(TXP state, double /*unused*/, const CoilDimension& cd)
{
    // No floor on the flux here: zero flux gives a Cooper value of 0, and the final minimum of 100
    // takes over.
    double h = CooperAt(state, std::fabs(cd.heatFlux));
    if (HXErrLog.ErrFlag) return -1.0;
    const double b = h / 5.678;
    // A coefficient set in the record takes precedence over the built-in fit; with neither, the
    // plain Cooper value stands. Both fits take h / 5.678, but only the built-in one multiplies
    // back, the quintic's result being used directly as h. Built-in example: h = 2000 gives b =
    // 352.2 and about 1097.
    if (cd.setPresent[PlateCoefficients::FlagIndex(6)] == 1) {
        h = QuinticOf(cd.coefficientSets + PlateCoefficients::Offset(3), b);
    } else if (RefrDefinition.GetRefType() == 410) {
        h = (0.49367 * b - 0.00014866 * b * b - 6.8779) * 5.678 * 1.3;
    }
    return std::max(h, 100.0);
}

double ConvCoeffEvapTP_TubInTub(TXP state, double G, const CoilDimension& cd)
{
    // With the refrigerant in the inner tube the tube form applies, otherwise the annulus form.
    return cd.refrigerantInInner != 0 ? FL_HT_TB_TP(state, G, cd) : FL_HT_ANN_TP(state, G, cd);
}

double Coef_Hilpert(double G, double T, double D)
{
    Spline1d& air = WairDefinition.DryAir();
    PropertyReads rd("Coef_Hilpert");
    const double mu = rd.Read("mu", [&] { return air.Value(1, T); });
    const double k = rd.Read("k", [&] { return air.Value(0, T); });
    const double cp = rd.Read("Cp", [&] { return air.Value(2, T); });
    if (rd.Failed()) return 0.0;
    const double Re = G * D / mu;
    // The initial pair holds from Re = 40000 upwards; the tests run upwards, so each band starts
    // where the previous one ends. Re = 1000 uses 0.683 and 0.466, giving 0.683 * 25.0 = 17.1
    // before the Prandtl factor.
    double C = 0.027, m = 0.805;
    if (Re < 4.0) {
        C = 0.989; m = 0.33;
    } else if (Re < 40.0) {
        C = 0.911; m = 0.385;
    } else if (Re < 4000.0) {
        C = 0.683; m = 0.466;
    } else if (Re < 40000.0) {
        C = 0.193; m = 0.618;
    }
    return C * std::pow(Re, m) * std::cbrt(cp * mu / k) * k / D;
}
