#pragma once
// The saturated-liquid and saturated-vapour properties that the condensing,
// evaporating and void-fraction correlations read at the state's pressure,
// with the row each read writes when it fails. Correlations differ in which
// properties they need, in the location and short name of each row and in
// how they reach the saturation lines, so each passes a table of names: a
// property without a name is not read. The first failure writes one row and
// ends the reads.
//
// Two ways to reach the lines:
//   LineStates  the bubble and dew temperatures first, then each property
//               with the saturation switch clear at {T_bub, 0, P} and
//               {T_dew, 1, P};
//   Switch      each property with the saturation switch set at quality 0
//               and 1 (the temperatures only when named, for the glide).

#include <algorithm>
#include <cmath>

#include "base/ErrLog.h"
#include "correlations/CorrelationHelpers.h"
#include "properties/FluidView.h"
#include "properties/PropertyTypes.h"

namespace phasechange {

// Location and message of a property's failure row; null `what`: not read.
struct Row {
    const char* where = nullptr;
    const char* what = nullptr;
};

struct SatNames {
    Row Tbub, sigma, vl, hl, mul, cpl, kl, Prl, nul;
    Row Tdew, vv, hv, muv, cpv, kv, Prv;
};

enum class SatRead { LineStates, Switch };

struct Saturation {
    double Tbub = 0.0, Tdew = 0.0;
    double sigma = 0.0;
    double vl = 0.0, vv = 0.0;
    double hl = 0.0, hv = 0.0;
    double mul = 0.0, muv = 0.0;
    double cpl = 0.0, cpv = 0.0;
    double kl = 0.0, kv = 0.0;
    double Prl4 = 0.0, Prv4 = 0.0;  // the property layer's own Prandtl numbers
    double nul = 0.0;               // kinematic viscosity of the liquid

    double rhol() const { return 1.0 / vl; }
    double rhov() const { return 1.0 / vv; }
    double Hlv() const { return hv - hl; }
    double Glide() const { return Tdew - Tbub; }
    double PrL() const { return cpl * mul / kl; }
    double PrV() const { return cpv * muv / kv; }
};

// Reads the named properties; false after the first failure (one row, the
// HXErrLog flag left set).
inline bool ReadSaturation(TXP s, SatRead mode, const SatNames& n, Saturation& out)
{
    bool ok = true;
    auto read = [&](const Row& row, double& target, auto fn) {
        if (!ok || row.what == nullptr) return;
        const double value = fn();
        if (HXErrLog.ErrFlag) {
            HXErrLog.RaiseError(row.where, row.what);
            ok = false;
            return;
        }
        target = value;
    };
    constexpr fluid::Selected selected{};
    const double P = s.P;
    // The temperatures come first: the line states need them (a form on the
    // saturation switch reads them only when it names them, for the glide).
    const bool line = mode == SatRead::LineStates;
    read(n.Tbub.what || !line ? n.Tbub : n.vl, out.Tbub, [&] { return selected.SatT(MakeTXP(s.T, 0.0, P), true); });
    read(n.Tdew.what || !line ? n.Tdew : n.vv, out.Tdew, [&] { return selected.SatT(MakeTXP(s.T, 1.0, P), true); });
    if (!ok) return false;
    const TXP liquid = line ? MakeTXP(out.Tbub, 0.0, P) : MakeTXP(s.T, 0.0, P);
    const TXP vapour = line ? MakeTXP(out.Tdew, 1.0, P) : MakeTXP(s.T, 1.0, P);
    const bool sw = !line;
    read(n.sigma, out.sigma, [&] { return selected.Sigma(liquid, sw); });
    read(n.vl, out.vl, [&] { return selected.V(liquid, sw); });
    read(n.hl, out.hl, [&] { return selected.H(liquid, sw); });
    read(n.mul, out.mul, [&] { return selected.Mu(liquid, sw); });
    read(n.cpl, out.cpl, [&] { return selected.Cp(liquid, sw); });
    read(n.kl, out.kl, [&] { return selected.K(liquid, sw); });
    read(n.Prl, out.Prl4, [&] { return selected.Pr(liquid, sw); });
    read(n.nul, out.nul, [&] { return selected.Nu(liquid, sw); });
    read(n.vv, out.vv, [&] { return selected.V(vapour, sw); });
    read(n.hv, out.hv, [&] { return selected.H(vapour, sw); });
    read(n.muv, out.muv, [&] { return selected.Mu(vapour, sw); });
    read(n.cpv, out.cpv, [&] { return selected.Cp(vapour, sw); });
    read(n.kv, out.kv, [&] { return selected.K(vapour, sw); });
    read(n.Prv, out.Prv4, [&] { return selected.Pr(vapour, sw); });
    return ok;
}

// The two-phase forms divide by x and by 1 - x; a direct caller may hand
// them a state on a saturation line.
inline double TwoPhaseQuality(double x) { return std::clamp(x, 1e-6, 1.0 - 1e-6); }

// Zeotropic mixtures: the vapour-side resistance of the glide added to 1/h,
// with the vapour alone flowing at x G in a tube of diameter D.
inline double VapourResistanceCorrected(double h, double x, double G, double D, const Saturation& sat, double PrV)
{
    const double hV = 0.023 * std::pow(x * G * D / sat.muv, 0.8) * std::pow(PrV, 0.333) * sat.kv / D;
    return 1.0 / (1.0 / h + MixtureGlideTerm(x, sat.cpv, sat.Glide(), sat.Hlv()) / hV);
}

// The forms divide by the mass flux or raise it to negative powers: no
// flow (or a reversed one) is refused with a row.
inline bool FluxPositive(double G, const char* where)
{
    if (G > 0.0) return true;
    HXErrLog.RaiseError(where, "G<=0.0");
    return false;
}

// Heat flux for the forms that divide by it or raise it to a power: the
// march writes a token flux (or none, or a reversed one) on adiabatic
// segments.
inline double FluxMagnitude(double q) { return std::max(std::fabs(q), 100.0); }

// The saturated properties of both plate forms (condensing and evaporating),
// each failure written at `here`.
constexpr SatNames PlateNames(const char* here)
{
    return SatNames{{here, "Tsat_l"}, {}, {here, "rho_l"}, {here, "h_l"}, {here, "mu_l"}, {here, "Cp_l"},
                    {here, "k_l"},    {}, {},              {here, "Tsat_v"}, {here, "rho_g"}, {here, "h_g"},
                    {here, "mu_g"},   {here, "Cp_g"}, {here, "k_g"}, {}};
}

// The boundaries of the flow-pattern map that the condensing and the
// evaporating maps draw alike at quality x in a tube of diameter D: the
// intermittent-to-annular quality and the mist and bubbly mass fluxes, from
// the map's dimensionless liquid and vapour areas and wetted interface.
struct MapBoundaries {
    double xIA = 0.0, Gmist = 0.0, Gbubbly = 0.0;
};

inline MapBoundaries SharedMapBoundaries(double x, double D, double WeFr, double Ald, double Avd, double Pid,
                                         const Saturation& s, double pi, double g)
{
    const double rl = s.rhol(), rv = s.rhov(), drho = rl - rv;
    MapBoundaries b;
    b.xIA = 1.0 / (0.2914 * std::pow(rv / rl, -1.0 / 1.75) * std::pow(s.mul / s.muv, -1.0 / 7.0) + 1.0);
    const double xi = std::pow(1.138 + 2.0 * std::log10(pi / (1.5 * Ald)), -2.0);
    b.Gmist = std::sqrt(7680.0 * Avd * Avd * g * D * rl * rv / (x * x * pi * pi * xi) / WeFr);
    b.Gbubbly = std::pow(256.0 * Avd * Ald * Ald * std::pow(D, 1.25) * rl * drho * g /
                             (0.3164 * std::pow(1.0 - x, 1.75) * pi * pi * Pid * std::pow(s.mul, 0.25)),
                         1.0 / 1.75);
    return b;
}

// The glide above which a mixture gets its corrections [K].
constexpr double kGlideThreshold = 0.1;

}  // namespace phasechange
