/*
 * Computes the heat transfer coefficient of a refrigerant condensing in tubes, plate channels and
 * tube-in-tube passages. ConvCoeffInside blends a single-phase and a two-phase value by quality,
 * and ConvCoeffCondTP picks the two-phase form from the tube type. The forms coded here read the
 * saturation properties first, build their dimensionless groups from them and return early if that
 * read fails. Cond_FlowPattern also shares a process-wide minimum of the wavy boundary: a call
 * with the sweep flag set fills it, later calls use it, and the reset routine clears it.
 */
#include "correlations/Condensing.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "base/ErrLog.h"
#include "base/ProgramState.h"
#include "base/UnitConstants.h"
#include "correlations/CorrelationHelpers.h"
#include "correlations/QualityBlend.h"
#include "correlations/SaturationReads.h"
#include "correlations/SinglePhase.h"
#include "correlations/TubeInTube.h"
#include "properties/tables/RefrPropertyDefinition.h"
#include "properties/aircoolant/WairPropertyDefinition.h"

using phasechange::FluxMagnitude;
using phasechange::Row;
using phasechange::Saturation;
using phasechange::SatNames;
using phasechange::SatRead;

namespace {

// The values of pi are kept apart by the form that uses them; merging them would shift results in
// the trailing digits.
constexpr double kPiFlow = 3.14159265358979323846;  // acos(-1)
constexpr double kPiFin = units::rounded::kPi;               // the microfin forms' own value
constexpr double kPiDC = 3.141592654;
constexpr double kGravityMap = 9.8;
constexpr double kGravity = 9.81;
// Stands for "no sweep yet": a boundary has to come out below this value to be recorded, and
// Established tests against it.
constexpr double kNoMinimum = 1e6;
constexpr int kAirCpColumn = 2;

// The process-wide minimum of the wavy-flow boundary.
struct WavyMinimum {
    double G = kNoMinimum;
    double x = 0.0;
    bool Established() const { return G < kNoMinimum; }
};
WavyMinimum gWavy;

// The initialiser runs for its effect, registering the reset routine at program start; the integer
// itself is not read in these routines.
const int kWavyResetToken = RegisterStateReset(&ResetCondFlowPatternMinimum);

double Deg(double degrees, double pi) { return degrees * pi / 180.0; }

// Geometric terms of the map at void fraction eps.
struct MapGeometry {
    double eps = 0.0;
    double thetaStrat = 0.0;
    double hld = 0.0, Pid = 0.0, Ald = 0.0, Avd = 0.0;
};

// Void fraction: the log mean of the homogeneous and the Rouhani-Axelsson
// values, held to 0.001 .. 0.999.
double MapVoidFraction(double x, double G, const Saturation& s)
{
    // Needs x strictly between 0 and 1, because of the division by x and the logarithm;
    // Cond_FlowPattern passes 0.01 to 0.99. With x 0.5 and densities 1000 and 50 the homogeneous
    // value is 1 / 1.05, or 0.952.
    const double rl = s.rhol(), rv = s.rhov();
    const double eh = 1.0 / (1.0 + ((1.0 - x) / x) * (rv / rl));
    const double era = (x / rv) / ((1.0 + 0.12 * (1.0 - x)) * (x / rv + (1.0 - x) / rl) +
                                   1.18 * (1.0 - x) * std::pow(kGravityMap * s.sigma * (rl - rv), 0.25) /
                                       (G * std::sqrt(rl)));
    const double e = (eh - era) / std::log(eh / era);
    // The limits matter to the geometry that follows: at a void fraction of exactly 0 or 1 the
    // liquid height in MapTerms becomes 1 or 0, and WavyBoundary would then divide by zero.
    return std::clamp(e, 0.001, 0.999);
}

// Biberg's explicit stratified angle and the terms that follow from it.
MapGeometry MapTerms(double eps, double D)
{
    // At eps 0.5 the correction terms cancel, which makes a handy check: thetaStrat is pi, hld is
    // 0.5, Pid is 1, and both Ald and Avd are pi/8, about 0.393.
    const double pi = kPiFlow;
    MapGeometry m;
    m.eps = eps;
    const double a = 1.0 - eps;
    m.thetaStrat = 2.0 * pi -
                   2.0 * (pi * a + std::cbrt(1.5 * pi) * (1.0 - 2.0 * a + std::cbrt(a) - std::cbrt(eps)) -
                          0.005 * a * eps * (1.0 - 2.0 * a) * (1.0 + 4.0 * (a * a + eps * eps)));
    const double half = (2.0 * pi - m.thetaStrat) / 2.0;
    m.hld = (1.0 - std::cos(half)) / 2.0;
    m.Pid = std::sin(half);
    const double A = pi * D * D / 4.0;
    // Areas are divided by D squared, so these terms depend on the void fraction alone and the
    // boundaries put the diameter back in themselves.
    m.Ald = a * A / (D * D);
    m.Avd = eps * A / (D * D);
    return m;
}

// Gives the mass flux at which stratified-wavy flow ends. The geometry m has to come from the void
// fraction at the same x, as the terms are combined without a check.
double WavyBoundary(double x, double D, const Saturation& s, const MapGeometry& m)
{
    const double pi = kPiFlow;
    const double g = kGravityMap;
    const double WeFr = D * D * g * s.rhol() / s.sigma;
    const double t = 16.0 * m.Avd * m.Avd * m.Avd * g * D * s.rhol() * s.rhov() /
                     (x * x * pi * pi * std::sqrt(1.0 - (2.0 * m.hld - 1.0) * (2.0 * m.hld - 1.0))) *
                     (pi * pi / (25.0 * m.hld * m.hld) * std::pow(WeFr, -1.023) + 1.0);
    // The exponential bends the boundary down at high quality. At x 0.5 it takes off about 9.4 of
    // the added 50, while near x 0.985, where d is almost 0, it takes off the full 75 and the net
    // addition is -25.
    const double d = x * x - 0.97;
    return std::sqrt(t) + 50.0 - 75.0 * std::exp(-d * d / (x * (1.0 - x)));
}

constexpr SatNames kMapNames{
    {"Cond_FlowPattern", "Tsat_l"}, {"Cond_FlowPattern", "rho_l"}, {"Cond_FlowPattern", "rho_l"},
    {"Cond_FlowPattern", "hl"},     {"Cond_FlowPattern", "mu_l"},  {"Cond_FlowPattern", "Cpl"},
    {"Cond_FlowPattern", "kl"},     {},                            {},
    {"Cond_FlowPattern", "Tsat_g"}, {"Cond_FlowPattern", "rho_v"}, {"Cond_FlowPattern", "hv"},
    {"Cond_FlowPattern", "mu_v"},   {"Cond_FlowPattern", "Cpv"},   {"Cond_FlowPattern", "kv"},
    {}};

// 1/h + the glide resistance when the mixture's glide is large enough.
double MixtureCorrected(double h, double x, double G, double D, const Saturation& s, double PrV)
{
    // Written as a negated comparison, so a glide that is not a number also leaves h as it is.
    if (!(s.Glide() > phasechange::kGlideThreshold)) return h;
    return phasechange::VapourResistanceCorrected(h, x, G, D, s, PrV);
}

// Rx of the microfin forms: the area enhancement of n_g fins of height e
// and apex angle gamma on a helix of angle beta.
double MicrofinRx(const CoilDimension& cd, double D, double pi)
{
    // With no fins and no helix the result is 1, and callers use Rx - 1 as the enhancement.
    // Example: 60 fins of 0.2 mm, an apex of 60 degrees and a helix of 18 degrees in a 9 mm tube
    // give 1.49 / 0.951, about 1.57.
    const double gamma = Deg(cd.microfinApexAngle, pi);
    const double beta = Deg(cd.microfinHelixAngle, pi);
    return (2.0 * cd.microfinHeight * cd.microfinCount * (1.0 - std::sin(gamma / 2.0)) /
                (pi * D * std::cos(gamma / 2.0)) +
            1.0) /
           std::cos(beta);
}

// Powers of terms that depend on the saturation state or the geometry
// alone: a rating asks for them at every segment at one pressure, so the
// last answers are kept, direct-mapped on the arguments' bits. The same
// pow, the same value.
double KeptPow(double base, double exponent)
{
    struct Kept {
        std::uint64_t base = 0, exponent = 0;
        double value = 0.0;
        // Tells an empty slot from a real entry: the bits of base 0.0 and exponent 0.0 are all
        // zero as well, and without this flag they would match an unused slot and return 0 instead
        // of 1.
        bool kept = false;
    };
    static Kept kept[64];
    const auto b = std::bit_cast<std::uint64_t>(base);
    const auto e = std::bit_cast<std::uint64_t>(exponent);
    // The shift by 58 leaves the top six bits, an index of 0 to 63, so the shift and the table
    // size have to change together. Arguments that share a slot replace each other, which costs a
    // new pow but not a wrong answer, since both keys are compared in full.
    Kept& k = kept[((b ^ (b >> 29) ^ (e * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull) >> 58];
    if (k.kept && k.base == b && k.exponent == e) return k.value;
    k = Kept{b, e, std::pow(base, exponent), true};
    return k.value;
}

// The Lockhart-Martinelli parameter from saturated properties.
double XttOf(double x, const Saturation& s)
{
    // Falls as quality rises, and x must not be 0 or 1. At x 0.5 the first term is 1; densities of
    // 50 and 1000 with a viscosity ratio of 10 then give 0.2236 * 1.259, about 0.28.
    return std::pow((1.0 - x) / x, 0.9) * std::sqrt(s.rhov() / s.rhol()) * KeptPow(s.mul / s.muv, 0.1);
}

// The fixed-point rule of the two Cavallini forms: converged once the
// relative change is at most 0.001; from the twelfth round on each new
// value is averaged with the old; the twentieth round's value is final.
template <class Step>
double CavalliniIteration(double alpha, Step step)
{
    // Starting from 0 makes the first ratio 1, so at least one step is taken before the test can
    // pass.
    double prev = 0.0;
    for (int round = 1; round <= 20; ++round) {
        // The change is measured against the sum of both values: 1000 followed by 1002 gives 2 /
        // 2002, just under the limit, and ends the search.
        if (std::fabs((alpha - prev) / (alpha + prev)) <= 0.001) return alpha;
        double next = step(alpha);
        if (round >= 12) next = 0.5 * (next + alpha);
        prev = alpha;
        alpha = next;
    }
    return alpha;
}

// The film term of both Cavallini forms at temperature difference dT. The
// parts that do not depend on dT are evaluated once, before the forms'
// fixed-point rounds, in the same order of operations as a whole
// evaluation.
class CavalliniFilm {
public:
    CavalliniFilm(double x, double D, const Saturation& s)
        : factor_(0.725 / (1.0 + 0.741 * std::pow((1.0 - x) / x, 0.3321))),
          numerator_(s.kl * s.kl * s.kl * s.rhol() * (s.rhol() - s.rhov()) * kGravity * s.Hlv()),
          muD_(s.mul * D)
    {
    }
    // dT must be above 0. The forms pass q / alpha, so the film term grows only with the fourth
    // root of alpha: an estimate 10 percent too high raises it by about 2.4 percent, which helps
    // the rounds settle.
    double operator()(double dT) const { return factor_ * std::pow(numerator_ / (muD_ * dT), 0.25); }

private:
    double factor_;
    double numerator_;
    double muD_;
};

// The annular-flow enhancement of both Cavallini forms over alpha_LO.
double CavalliniAnnular(double x, const Saturation& s, double PrL)
{
    // A multiplier that tends to 1 as x goes to 0, leaving the all-liquid coefficient. The liquid
    // must be the more viscous phase, or the base of the 2.144 power turns negative and the result
    // is not a number.
    return 1.0 + 1.128 * std::pow(x, 0.817) * KeptPow(s.rhol() / s.rhov(), 0.3685) *
                     KeptPow(s.mul / s.muv, 0.2363) * KeptPow(1.0 - s.muv / s.mul, 2.144) * KeptPow(PrL, -0.1);
}

double TransitionJG(double Xtt, double C)
{
    // Adding the inverse cubes gives a result below the smaller of the two limits. With Xtt near 0
    // the first is 7.5, and with C 2.6 the transition lies at about 2.56; a larger Xtt lowers it.
    return std::pow(std::pow(7.5 / (4.3 * std::pow(Xtt, 1.111) + 1.0), -3.0) + KeptPow(C, -3.0), -1.0 / 3.0);
}

}  // namespace

void ResetCondFlowPatternMinimum() { gWavy = WavyMinimum{}; }
// Before any sweep this returns the 1e6 marker, and the matching quality is 0.
double CondFlowPatternMinimumG() { return gWavy.G; }
double CondFlowPatternMinimumX() { return gWavy.x; }

double ConvCoeffInside(TXP state, double G, double /*D*/, CoilDimension& cd)
{
    int failed = 0;
    // Both callbacks take the state by value, so evaluating them at another quality leaves the
    // caller's state alone. The lambdas capture cd by reference, and what a form writes into it,
    // such as the flow pattern, stays there afterwards.
    const double h = qualityblend::Blend(
        state, qualityblend::Edges(state.X, 0.05, 0.95, true), [&](TXP s) { return ConvCoeffSP(s, G, cd); },
        [&](TXP s) { return ConvCoeffCondTP(s, G, cd); }, failed);
    if (failed != 0) {
        HXErrLog.RaiseError("ConvCoeffInside", "");
        return -1.0;
    }
    return h;
}

double ConvCoeffCondTP(TXP state, double G, CoilDimension& cd)
{
    const int code = cd.tubeType;
    double h;
    switch (code) {
    case TubeType::RoundEnhanced: h = ConvCoeffCondTP_MicrofinCavallini(state, G, cd); break;
    case TubeType::Smooth:
    case TubeType::Microchannel:
    case TubeType::MicrochannelRectangular:
    case TubeType::MicrochannelTriangular:
    case TubeType::MicrochannelTrapezoidal: h = ConvCoeffCondTP_Cavallini(state, G, cd); break;
    case TubeType::Microfin3:
    case TubeType::Microfin5:
    case TubeType::Microfin6:
    case TubeType::Microfin7: h = ConvCoeffCondTP_Microfin(state, G, cd); break;
    case TubeType::Herringbone: h = ConvCoeffCondTP_Herringbone(state, G, cd); break;
    case TubeType::Plate:
        // The heat flux in the record may be signed, hence the magnitude; the final 1.0 is the
        // multiplier Phi, which leaves both branches of the plate form unscaled.
        h = CondRTPHTC_PHE_Longo2015(state, cd.channelHydraulicDiameter, G, std::fabs(cd.heatFlux), cd.flowLength,
                                     1.0);
        break;
    case TubeType::TubeInTube: h = ConvCoeffCondTP_TubInTub(state, G, cd); break;
    case TubeType::Can: h = FL_HT_ANN_TP(state, G, cd); break;
    default:
        // Codes -2, -8, -9 and -10 end up here, as does any code not listed above. They take 1.75
        // times the smooth-tube value of the flow-pattern map; if that call fails, the scaled
        // result is replaced by -1 below.
        h = 1.75 * Cond_FlowPattern(state, G, cd.innerDiameter, cd.heatFlux, cd.flowPattern);
        if (HXErrLog.ErrFlag) HXErrLog.RaiseError("ConvCoeffCondTP_Smooth", "h");
        break;
    }
    // Makes failure uniform for callers, as some forms return 0 and others -1. The flag is not
    // cleared on entry, so an error already standing before this call also gives -1.
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("ConvCoeffCondTP", "hi");
        return -1.0;
    }
    return h;
}

double Cond_FlowPattern(TXP state, double G, double D, double q, FlowPatternResult& fp)
{
    if (!phasechange::FluxPositive(G, "Cond_FlowPattern")) return -1.0;
    const double pi = kPiFlow;
    const double g = kGravityMap;
    const double x = std::clamp(state.X, 0.01, 0.99);
    // The flux is a divisor in the film term, so zero, small and negative values are all raised to
    // 100.
    const double qf = std::max(q, 100.0);
    Saturation s;
    if (!phasechange::ReadSaturation(state, SatRead::LineStates, kMapNames, s)) return -1.0;
    const double rl = s.rhol(), rv = s.rhov(), drho = rl - rv;

    // Sweep mode looks for the lowest wavy boundary over qualities 0.01 to 0.99 and returns 0,
    // which is not a coefficient. It leaves fp unchanged, so the caller has to clear the flag
    // before asking for one. The minimum carries over from sweep to sweep until it is reset, and
    // it depends on G through the void fraction.
    if (fp.sweep == 1) {
        for (int i = 1; i <= 99; ++i) {
            const double xi = 0.01 * i;
            const double Gw = WavyBoundary(xi, D, s, MapTerms(MapVoidFraction(xi, G, s), D));
            if (Gw < gWavy.G) {
                gWavy.G = Gw;
                gWavy.x = xi;
            }
        }
        return 0.0;
    }

    const MapGeometry m = MapTerms(MapVoidFraction(x, G, s), D);
    const double eps = m.eps;
    fp.epsilon = eps;
    // To the right of the swept minimum the boundary is held at that minimum instead of following
    // the local formula. Without a sweep the local formula holds at every quality.
    const double Gwavy = gWavy.Established() && x > gWavy.x ? gWavy.G : WavyBoundary(x, D, s, m);
    const double Gstrat =
        std::cbrt(226.3 * 226.3 * m.Ald * m.Avd * m.Avd * rv * drho * s.mul * g / (pi * pi * pi * x * x * (1.0 - x))) +
        20.0 * x;
    const double WeFr = D * D * g * rl / s.sigma;
    const auto [xIA, Gmist, Gbubbly] = phasechange::SharedMapBoundaries(x, D, WeFr, m.Ald, m.Avd, m.Pid, s, pi, g);
    fp.G_wavy = Gwavy;
    fp.G_strat = Gstrat;
    fp.G_mist = Gmist;
    fp.G_bubbly = Gbubbly;
    fp.x_IA = xIA;

    int pattern;
    double theta;
    // The order of the tests decides where boundaries overlap: mist wins over the rest, and
    // stratified flow is settled before the wavy boundary is looked at.
    if (G > Gmist) {
        pattern = 4;
        theta = 0.0;
    } else if (G < Gstrat) {
        pattern = 0;
        theta = m.thetaStrat;
    } else if (Gstrat < G && G < Gwavy) {
        pattern = 1;
        // Shrinks the dry angle from its full stratified value at Gstrat to 0 at Gwavy, so it
        // meets the neighbouring patterns without a jump. With boundaries of 60 and 200 and G 130
        // the factor is the root of 70 / 140, about 0.71.
        theta = m.thetaStrat * std::sqrt((Gwavy - G) / (Gwavy - Gstrat));
    } else if (G > Gwavy && x < xIA) {
        pattern = 2;
        theta = 0.0;
    } else {
        pattern = 3;
        theta = 0.0;
    }
    fp.theta_dry = theta;
    fp.pattern = pattern;

    const double A = pi * D * D / 4.0;
    // The liquid area is spread as an even film over the wetted part of the wall, and E is the
    // square of the diameter left inside it. For theta 0 this reduces to eps * D * D, so a void
    // fraction of 0.75 gives a film of 0.067 D. If E is not positive, the film is taken as half
    // the diameter.
    const double E = D * D - 8.0 * A * (1.0 - eps) / (2.0 * pi - theta);
    const double delta = std::min(E > 0.0 ? (D - std::sqrt(E)) / 2.0 : D / 2.0, D / 2.0);
    fp.delta = delta;

    const double uV = G * x / (eps * rv);
    const double uL = G * (1.0 - x) / ((1.0 - eps) * rl);
    double rough = std::sqrt(uV / uL) * std::pow(drho * g * delta * delta / s.sigma, 0.25);
    // Fades the interface roughness out as G drops below the stratified boundary, so fi tends to 1
    // at low flow.
    if (G < Gstrat) rough *= G / Gstrat;
    const double fi = 1.0 + rough;
    const double hlv = s.Hlv();
    const double alphaF = 0.655 * std::cbrt(rl * drho * g * hlv * s.kl * s.kl * s.kl / (s.mul * D * qf));
    const double ReD = 4.0 * G * (1.0 - x) * delta / ((1.0 - eps) * s.mul);
    const double alphaC = 0.003 * std::pow(ReD, 0.74) * std::sqrt(s.PrL()) * (s.kl / delta) * fi;
    // Weights the two coefficients by perimeter: the film value over the angle theta, the
    // convective value over the rest. A theta of 0 leaves only the convective value, and pi gives
    // each one half.
    double alpha = (alphaF * theta + alphaC * (2.0 * pi - theta)) / (2.0 * pi);
    fp.h_tp = alpha;
    alpha = MixtureCorrected(alpha, phasechange::TwoPhaseQuality(state.X), G, D, s, s.PrV());
    fp.h_tp = alpha;
    return alpha;
}

double ConvCoeffCondTP_Herringbone(TXP state, double G, CoilDimension& cd)
{
    const double x = phasechange::TwoPhaseQuality(state.X);
    const double D = cd.innerDiameter;
    const double d3 = cd.inTubeDiameter[1];
    // Keeps the mass flow while changing the reference diameter: with D 7 mm and d3 6.5 mm the
    // factor is 1.16, so a flux of 300 becomes 348.
    const double Gp = G * (D / d3) * (D / d3);
    const char* here = "ConvCoeffCondTP_Herringbone";
    const SatNames names{{"ConvCoeffCond_Herringbone", "hl"}, {}, {here, "vl"}, {"ConvCoeffCond_Herringbone", "hl"},
                         {here, "ul"}, {here, "Cpl"}, {here, "kl"}, {}, {},
                         {here, "hv"}, {here, "vv"}, {here, "hv"}, {}, {}, {}, {}};
    Saturation s;
    if (!phasechange::ReadSaturation(state, SatRead::LineStates, names, s)) return -1.0;
    // The caller has to place the outside air temperature in work[0], on the same scale as
    // state.T, and have airSideResistance and airMassFlux set before this call.
    const double Ta = cd.work[0];
    const double cpa = WairDefinition.DryAir().Value(kAirCpColumn, Ta);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError(here, "CP_A");
        return -1.0;
    }
    // Heat capacity rate of the air passing one segment; it limits the heat the loop below can
    // assign to the film.
    const double Ca = cd.airMassFlux * cd.minFlowAreaPerSegment * cpa;
    const double g = kGravityMap;
    const double rl = s.rhol(), rv = s.rhov();
    const double rr = x * rl / rv + 0.4 * (1.0 - x);
    const double eps =
        1.0 / (1.0 + ((1.0 - x) / x) * (rv / rl) * (0.4 + 0.6 * std::sqrt(rr / (x + 0.4 * (1.0 - x)))));
    const double He = eps + (10.0 * std::pow(1.0 - eps, 0.1) - 8.0) * std::sqrt(eps) * (1.0 - std::sqrt(eps));
    const double Rel = Gp * (1.0 - x) * d3 / s.mul;
    const double Prl = s.PrL();
    const double S = std::pow(Gp, 0.35) / std::pow(g * d3 * rv * (rl - rv), 0.175);
    const double pi = 4.0 * std::atan(1.0);
    const double X = Xtt(state);
    if (HXErrLog.ErrFlag) return -1.0;
    const double NuF = 0.152 * (0.3 + 0.1 * std::pow(Prl, 1.1)) * (1.2 + 1.65 * std::pow(X, 0.35) * S) / X *
                       std::pow(Rel, 0.68);
    // The film sees the temperature difference to the outside fluid, which
    // lies below the refrigerant in a condenser: its magnitude drives it.
    const double outsideDT = std::fabs(Ta - state.T);
    double dT = 3.0;
    double h = 0.0;
    for (int round = 0; round < 50; ++round) {
        const double NuB = 0.725 * He *
                           std::pow(s.Hlv() / (s.cpl * dT) * Prl * rl * rl * g * d3 * d3 * d3 / (s.mul * s.mul) /
                                        (cd.channelPerimeter / (pi * d3)),
                                    0.25);
        h = std::sqrt(NuF * NuF + NuB * NuB) * s.kl / D;
        const double K = 1.0 / (h * cd.channelPerimeter * cd.segmentLength);
        // The exchanger relation gives the heat flow of the segment, and times K that is the
        // temperature drop across the film. Example: K 0.1, air side 0.4, Ca 2 and a difference of
        // 10 give 0.632 * 2 * 10 = 12.6, so a drop of 1.26. The floor of 0.01 keeps the division
        // by dT finite in the next round.
        const double dTnew =
            std::max(0.01, (1.0 - std::exp(-1.0 / ((K + cd.airSideResistance) * Ca))) * Ca * outsideDT * K);
        if (std::fabs(dT - dTnew) < 1e-7) return h;
        dT = dTnew;
    }
    // Running out of rounds is only a warning, and the last coefficient is still returned as
    // usable.
    HXErrLog.RaiseWarning(here, "film temperature difference not converged in 50 rounds");
    return h;
}

double ConvCoeffCondTP_Microfin(TXP state, double G, const CoilDimension& cd)
{
    if (!phasechange::FluxPositive(G, "ConvCoeffTP_Microfin")) return -1.0;
    const double x = phasechange::TwoPhaseQuality(state.X);
    const double D = cd.innerDiameter;
    const double e = cd.microfinHeight;
    const char* here = "ConvCoeffTP_Microfin";
    const SatNames names{{here, "h_l"}, {here, "Tension"}, {here, "vl"}, {here, "h_l"}, {here, "mul"},
                         {here, "Cpl"}, {here, "kl"},      {},           {},
                         {here, "h_g"}, {here, "vv"},      {here, "h_g"}, {here, "muv"}, {here, "Cpg"},
                         {here, "kg"},  {}};
    Saturation s;
    if (!phasechange::ReadSaturation(state, SatRead::LineStates, names, s)) return -1.0;
    // Exponents by fin shape: type -3 takes 2.1 and -0.26, other types 2.0 and -0.26, or 1.4 and
    // -0.08 for tall fins. A fin of 0.2 mm in an 8.9 mm tube has a ratio of 0.022 and keeps the
    // defaults; 0.4 mm in 8 mm gives 0.05 and switches.
    double sExp = 2.0, tExp = -0.26;
    if (cd.tubeType == TubeType::Microfin3) {
        sExp = 2.1;
    } else if (e / D > 0.045) {
        sExp = 1.4;
        tExp = -0.08;
    }
    const double g = kGravityMap;
    const double rl = s.rhol(), rv = s.rhov();
    // Replaces the two-phase flow by an equivalent liquid flow: at a density ratio of 25 and x 0.5
    // the bracket is 2.5 + 0.5, three times the all-liquid Reynolds number.
    const double ReEq = (std::sqrt(rl / rv) * x + (1.0 - x)) * G * D / s.mul;
    const double Rx = MicrofinRx(cd, D, kPiFin);
    const double Fr = (G / rv) * (G / rv) / (g * D);
    const double Bd = g * rl * e * kPiFin * D / (8.0 * s.sigma * cd.microfinCount);
    double h = 0.05 * std::pow(ReEq, 0.8) * std::pow(s.PrL(), 0.33333333333) * std::pow(Rx, sExp) *
               std::pow(Bd * Fr, tExp) * s.kl / D;
    // Decided by IsBlend and not by the glide threshold in MixtureCorrected, and the diameter is
    // widened by the fin height on both sides.
    if (RefrDefinition.IsBlend()) h = phasechange::VapourResistanceCorrected(h, x, G, D + 2.0 * e, s, s.PrV());
    return h;
}

double ConvCoeffCondTP_Cavallini(TXP state, double G, const CoilDimension& cd)
{
    if (!phasechange::FluxPositive(G, "FricDPTP_Smooth")) return 0.0;
    const double x = phasechange::TwoPhaseQuality(state.X);
    const double D = cd.channelHydraulicDiameter;
    const char* km = "FricDPTP_MICROCHANEL_KIMMUDAWAR";
    const char* sm = "FricDPTP_Smooth";
    const SatNames names{{km, "Tsatl"}, {}, {km, "vl"}, {km, "hl"}, {km, "mul"}, {}, {sm, "k"}, {sm, "Pr"}, {},
                         {km, "Tsatv"}, {km, "vv"}, {km, "hv"}, {km, "muv"}, {sm, "Cpg"}, {sm, "kg"}, {sm, "Prg"}};
    Saturation s;
    if (!phasechange::ReadSaturation(state, SatRead::Switch, names, s)) return 0.0;
    const double g = kGravity;
    const double rl = s.rhol(), rv = s.rhov();
    const double JG = x * G / std::sqrt(g * D * rv * (rl - rv));
    const double X = XttOf(x, s);
    const int code = RefrDefinition.GetRefType();
    // The property code moves the limit between annular and stratified flow: 600 and 290 take the
    // lower constant, all others 2.6.
    const double CT = code == 600 || code == 290 ? 1.6 : 2.6;
    const double JGT = TransitionJG(X, CT);
    const double alphaLO = 0.023 * std::pow(G * D / s.mul, 0.8) * KeptPow(s.Prl4, 0.4) * s.kl / D;
    const double alphaA = alphaLO * CavalliniAnnular(x, s, s.Prl4);
    double alpha = alphaA;
    // Above the transition the annular value stands without iteration. Below it the stratified
    // value depends on the film temperature difference, and so on the coefficient sought, which is
    // why rounds are needed.
    if (!(JG > JGT)) {
        const double q = FluxMagnitude(cd.heatFlux);
        const CavalliniFilm film(x, D, s);
        const double liquidPart = (1.0 - std::pow(x, 0.087)) * alphaLO;
        const double annularPart = alphaA * std::pow(JGT / JG, 0.8);
        alpha = CavalliniIteration(alphaA, [&](double a) {
            const double strat = film(q / a) + liquidPart;
            // Joins the annular value at the transition: with JG equal to JGT the stratified part
            // cancels and alphaA remains. At half the transition the result is about 0.87 alphaA
            // plus half of strat.
            return (annularPart - strat) * (JG / JGT) + strat;
        });
    }
    return MixtureCorrected(alpha, x, G, D, s, s.Prv4);
}

double ConvCoeffCondTP_MicrofinCavallini(TXP state, double G, const CoilDimension& cd)
{
    if (!phasechange::FluxPositive(G, "ConvCoeffTP_Microfin")) return -1.0;
    const double x = phasechange::TwoPhaseQuality(state.X);
    const double D = cd.innerDiameter;
    const char* here = "ConvCoeffTP_Microfin";
    const SatNames names{{here, "h_l"}, {}, {here, "vl"}, {here, "h_l"}, {here, "mul"}, {here, "Cpl"},
                         {here, "kl"},  {}, {},           {here, "h_g"}, {here, "vv"},  {here, "h_g"},
                         {here, "muv"}, {here, "Cpg"}, {here, "kg"}, {}};
    Saturation s;
    if (!phasechange::ReadSaturation(state, SatRead::LineStates, names, s)) return -1.0;
    const double g = kGravity;
    const double rl = s.rhol(), rv = s.rhov(), drho = rl - rv;
    const double Rx = MicrofinRx(cd, D, kPiFin);
    const double alphaLO = 0.023 * std::pow(G * D / s.mul, 0.8) * KeptPow(s.PrL(), 0.4) * s.kl / D;
    const double Fr = G * G / (g * D * drho * drho);
    const double alphaAS =
        alphaLO * CavalliniAnnular(x, s, s.PrL()) * (1.0 + 1.119 * std::pow(Fr, -0.3821) * KeptPow(Rx - 1.0, 0.3586));
    const double X = XttOf(x, s);
    const double JG = x * G / std::sqrt(g * D * rv * drho);
    const double JGs = 0.6 * TransitionJG(X, 2.5);
    // Held at 1 from the transition upwards, so the fin factor stops growing with vapour velocity
    // there.
    const double C1 = JG < JGs ? JG / JGs : 1.0;
    const double q = cd.heatFlux;
    // The flux is used with its sign, so negative values leave here too with the fixed
    // coefficient. Past this line q / a is above 0, as the film term requires.
    if (q < 0.1) return 10000.0;
    const CavalliniFilm film(x, D, s);
    const double finFactor = 2.4 * std::pow(x, 0.1206) * KeptPow(Rx - 1.0, 1.466) * std::pow(C1, 0.6875) + 1.0;
    const double liquidPart = (1.0 - std::pow(x, 0.087)) * Rx * alphaLO;
    const double alphaAS3 = alphaAS * alphaAS * alphaAS;
    const double alpha = CavalliniIteration(alphaAS, [&](double a) {
        const double aD = film(q / a) * finFactor + liquidPart;
        // The cubic sum never falls below the annular value for a positive aD; two equal parts
        // give 1.26 times either one.
        return std::cbrt(alphaAS3 + aD * aD * aD);
    });
    return MixtureCorrected(alpha, x, G, D, s, s.PrV());
}

double CondRTPHTC_PHE_Longo2015(TXP state, double Dh, double G, double q, double Lp, double Phi)
{
    const double x = phasechange::TwoPhaseQuality(state.X);
    const char* here = "CondRTPHTC_PHE_Longo2015";
    Saturation s;
    if (!phasechange::ReadSaturation(state, SatRead::Switch, phasechange::PlateNames(here), s)) return -1.0;
    const double rl = s.rhol(), rv = s.rhov();
    const double ReEq = G * (x * std::sqrt(rl / rv) + (1.0 - x)) * Dh / s.mul;
    double h;
    // Above this limit the coefficient no longer depends on the heat flux or the plate length.
    // Below it a flux magnitude of 9000 stands for a difference of 5 K.
    if (ReEq < 1600.0) {
        // Gravity-controlled: the wall temperature difference estimated as
        // q/1800, on a flux the march may have left at a token value.
        const double dT = FluxMagnitude(q) / 1800.0;
        h = 0.943 * Phi * std::pow(s.kl * s.kl * s.kl * rl * rl * kGravity * s.Hlv() / (dT * s.mul * Lp), 0.25);
    } else {
        h = 1.875 * Phi * (s.kl / Dh) * std::pow(ReEq, 0.445) * std::cbrt(s.PrL());
    }
    h = MixtureCorrected(h, x, G, Dh, s, s.PrV());
    // The floor comes after the mixture correction, so the correction cannot take the result below
    // 1000.
    return std::max(h, 1000.0);
}

double ConvCoeffCondTP_Smooth(TXP state, double G, double D, CoilDimension& cd)
{
    // Uses the diameter passed in, not the one in the record, and returns the map's value without
    // the 1.75 of the default branch in ConvCoeffCondTP.
    const double h = Cond_FlowPattern(state, G, D, cd.heatFlux, cd.flowPattern);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("ConvCoeffCondTP_Smooth", "h");
        return -1.0;
    }
    return h;
}

double ConvCoeffCondTP_TubInTub(TXP state, double G, const CoilDimension& cd)
{
    return cd.refrigerantInInner != 0 ? FL_HT_TB_TP(state, G, cd) : FL_HT_ANN_TP(state, G, cd);
}

double ConvCoeffCondTP_DobsonChato(TXP state, double G, double /*unused*/, const CoilDimension& cd)
{
    const double x = std::clamp(state.X, 0.01, 0.99);
    const double D = cd.innerDiameter;
    const char* here = "ConvCoeffTP_Microfin";
    const SatNames names{{here, "vl"}, {}, {here, "vl"}, {}, {here, "mul"}, {here, "Cpl"}, {here, "kl"}, {}, {},
                         {here, "vv"}, {here, "vv"}, {}, {here, "muv"}, {}, {}, {}};
    Saturation s;
    if (!phasechange::ReadSaturation(state, SatRead::LineStates, names, s)) return -1.0;
    const double g = kGravity;
    const double rl = s.rhol(), rv = s.rhov();
    // The exponents 0.875 and 0.125 belong to this form; XttOf uses 0.9 and 0.1 and cannot stand
    // in for it.
    const double X = std::pow((1.0 - x) / x, 0.875) * std::sqrt(rv / rl) * std::pow(s.mul / s.muv, 0.125);
    const double Rel = G * D * (1.0 - x) / s.mul;
    const double Prl = s.PrL();
    const double hAnnular =
        0.023 * std::pow(Rel, 0.8) * std::pow(Prl, 0.4) * (1.0 + 2.22 / std::pow(X, 0.889)) * s.kl / D;
    // Annular flow is assumed when either G reaches 495 or FrSo reaches 20; only when both stay
    // below does the stratified sum at the end apply.
    if (!(G < 495.0)) return hAnnular;
    const double Ga = g * rl * (rl - rv) * D * D * D / (s.mul * s.mul);
    const double shape = std::pow((1.0 + 1.09 * std::pow(X, 0.039)) / X, 1.5) / std::sqrt(Ga);
    // The two fits nearly agree at the change-over: at Rel 1250 they give about 2099 and 2095
    // times shape.
    const double FrSo = Rel < 1250.0 ? 0.025 * std::pow(Rel, 1.59) * shape : 1.26 * std::pow(Rel, 1.04) * shape;
    if (!(FrSo < 20.0)) return hAnnular;
    const double Frl = (G / rl) * (G / rl) / (g * D);
    double c1 = 7.242, c2 = 1.655;
    // The fitted curves run into the constants above: at Frl 0.7 they give 7.2416 and 1.6547.
    if (Frl < 0.7) {
        c1 = 4.172 + 5.48 * Frl - 1.564 * Frl * Frl;
        c2 = 1.773 - 0.169 * Frl;
    }
    const double ah = 1.0 / (1.0 + ((1.0 - x) / x) * (rv / rl));
    // The arc cosine over pi is the share of the perimeter given to forced convection: one half at
    // a void fraction of 0.5, and about 0.14 at 0.95.
    const double forced = 0.0195 * std::pow(Rel, 0.8) * std::pow(Prl, 0.4) * std::sqrt(1.376 + c1 / std::pow(X, c2)) *
                          std::acos(2.0 * ah - 1.0) / kPiDC;
    const double film = 0.23 * std::pow(G * D / s.muv, 0.12) / (1.0 + 1.11 * std::pow(X, 0.58)) *
                        std::pow(Ga * Prl / 0.035, 0.25);
    return (forced + film) * s.kl / D;
}

double ConvCoeffCondTP_PlateFit(TXP state, double G, const CoilDimension& cd)
{
    const double x = phasechange::TwoPhaseQuality(state.X);
    const double Dh = cd.channelHydraulicDiameter;
    const char* here = "ConvCoeffTP_Microfin";
    const SatNames names{{here, "vl"}, {}, {here, "vl"}, {}, {here, "mul"}, {here, "Cpl"}, {here, "kl"}, {},
                         {here, "mul"}, {here, "vv"}, {here, "vv"}, {}, {}, {}, {}, {}};
    Saturation s;
    if (!phasechange::ReadSaturation(state, SatRead::LineStates, names, s)) return -1.0;
    const double ReEq = G * (x * std::sqrt(s.rhol() / s.rhov()) + (1.0 - x)) * Dh / s.mul;
    double t = std::pow(s.PrL(), 0.45) * std::pow(ReEq, 0.66) * s.kl / Dh;
    double u;
    if (RefrDefinition.GetRefType() == 410) {
        // The fit works on t divided by 5.678, and both results are scaled back. tp has to be
        // taken before t is overwritten. For t 5678, tp is 1000, u becomes about 6664 and t about
        // 1264.
        const double tp = t / 5.678;
        u = (0.0041 * tp * tp - 4.1292 * tp + 1202.9) * 5.678;
        t = (0.0943 * tp + 128.23) * 5.678;
    } else {
        const double r = 0.7 * ReEq;
        u = r / (1.08 * std::pow(r, 1.22) - 5.22) * s.kl * std::pow(s.nul / 9.81, -1.0 / 3.0);
        t = 0.41194 * t;
    }
    if (ReEq <= 1049.0) {
        const double v = std::max(10.0, u);
        // Blends linearly from the low-flow value v at 944.1 to t at 1049, a span of 104.9, so the
        // two fits join without a step; at 996.55 each counts half.
        t = ReEq > 944.1 ? v + (t - v) * (ReEq - 944.1) / 104.9 : v;
    }
    return std::max(100.0, 1.3 * t);
}

double ConvCoeffCondTP_KimMudawar(TXP state, double G, const CoilDimension& cd)
{
    if (!phasechange::FluxPositive(G, "FricDPTP_MICROCHANEL_KIMMUDAWAR")) return 0.0;
    const double x = phasechange::TwoPhaseQuality(state.X);
    const double Dh = cd.channelHydraulicDiameter;
    const char* km = "FricDPTP_MICROCHANEL_KIMMUDAWAR";
    const char* sm = "FricDPTP_Smooth";
    const SatNames names{{km, "Tsatl"}, {sm, "Tension"}, {km, "vl"}, {km, "hl"}, {km, "mul"}, {}, {sm, "k"},
                         {sm, "Pr"},    {},              {km, "Tsatv"}, {km, "vv"}, {km, "hv"}, {km, "muv"},
                         {km, "Cp_g"},  {sm, "k"},       {}};
    Saturation s;
    if (!phasechange::ReadSaturation(state, SatRead::Switch, names, s)) return 0.0;
    double beta = cd.portAspectRatio;
    // The friction polynomial expects the short side over the long side, so a ratio of 4 is turned
    // into 0.25. A ratio of 0 stays 0 and selects the 16 / Re law in fanning.
    if (beta > 1.0) beta = 1.0 / beta;
    const double rl = s.rhol(), rv = s.rhov();
    const double Ref = (1.0 - x) * G * Dh / s.mul;
    const double Reg = x * G * Dh / s.muv;
    const double Refo = G * Dh / s.mul;
    const double Su = rv * s.sigma * Dh / (s.muv * s.muv);
    double a, b, c, d;
    // Picks the constants by whether liquid and vapour, each at its own share of the flow, reach a
    // Reynolds number of 2000. The later branches rely on the earlier ones having failed.
    if (Ref >= 2000.0 && Reg >= 2000.0) {
        a = 0.39; b = 0.03; c = 0.10; d = 0.35;
    } else if (Ref >= 2000.0) {
        a = 8.7e-4; b = 0.17; c = 0.5; d = 0.14;
    } else if (Reg >= 2000.0) {
        a = 0.0015; b = 0.59; c = 0.19; d = 0.36;
    } else {
        a = 3.5e-5; b = 0.44; c = 0.5; d = 0.48;
    }
    const double C = a * std::pow(Refo, b) * std::pow(Su, c) * std::pow(rl / rv, d);
    auto fanning = [beta](double Re) {
        if (Re < 2000.0) {
            // A square port, beta 1, gives 24 * 0.5929 / Re, about 14.2 / Re.
            if (beta > 0.0)
                return 24.0 *
                       (1.0 +
                        beta * (-1.3553 + beta * (1.9467 + beta * (-1.7012 + beta * (0.9564 + beta * -0.2537))))) /
                       Re;
            return 16.0 / Re;
        }
        return Re < 20000.0 ? 0.079 * std::pow(Re, -0.25) : 0.046 * std::pow(Re, -0.2);
    };
    // Ratio of the liquid to the vapour friction gradient, each with the friction law of its own
    // regime. It is separate from the X below, which comes from XttOf and drives the Weber and
    // Nusselt terms.
    const double X2 = ((1.0 - x) * (1.0 - x) * 2.0 * fanning(Ref) * G * G / (rl * Dh)) /
                      (x * x * 2.0 * fanning(Reg) * G * G / (rv * Dh));
    const double phig = std::sqrt(X2 + 0.5 * C + 1.0);
    const double X = XttOf(x, s);
    const double B = std::pow(1.0 + 1.09 * std::pow(X, 0.039), 0.4);
    const double We = Ref <= 1250.0
                          ? 2.45 * std::pow(Reg, 0.64) / (std::pow(Su, 0.3) * B)
                          : 0.85 * std::pow(Reg, 0.79) * std::pow(X, 0.157) *
                                std::pow((s.muv / s.mul) * (s.muv / s.mul) * rl / rv, 0.084) / (std::pow(Su, 0.3) * B);
    double Nu = 0.048 * std::pow(Ref, 0.69) * std::pow(s.Prl4, 0.34) * phig / X;
    // At a low Weber number a second term is added as a root of squares, so it can only raise Nu:
    // parts of 3 and 4 give 5.
    if (!(We > 7.0 * std::pow(X, 0.2))) {
        const double w = 3.2e-7 * std::pow(Ref, -0.38) * std::pow(Su, 1.39);
        Nu = std::sqrt(Nu * Nu + w * w);
    }
    return MixtureCorrected(Nu * s.kl / Dh, x, G, Dh, s, s.PrV());
}
