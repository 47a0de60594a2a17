/*
 * Development tool: fits the transport corrections and surface tension terms
 * of our fluid files to reference property tables and writes the "TRN" files
 * platform/refprop/fluids/<NAME>.trn. The default build leaves it out; build
 * it (with the other development tools) and run it from the repository root:
 *
 *   cmake --build <build dir> --target refprop_fit_transport     (or mira_dev_tools)
 *   <build dir>/platform/refprop/refprop_fit_transport <reference-folder> platform/refprop/fluids
 *
 * The reference folder holds <fluid>.saturation.tsv, <fluid>.single-phase.tsv,
 * constants.tsv and ideal-gas-cp.tsv (tab-separated, '#' comment lines, a
 * header line naming the columns; SI units with kg/m3 and Pa s). The tool
 * evaluates the uncorrected corresponding-states model at the reference
 * densities and fits ln(reference / model) by a polynomial in Tr and rho/rhoc,
 * minimising the largest deviation (Lawson's iteratively reweighted least
 * squares). It prints the largest deviations per fluid and property.
 *
 * Environment switches for development: RP_FIT_VERBOSE=1 prints the result
 * of every base-model option, RP_FIT_VERBOSE2=1 that of every polynomial
 * size, and RP_FIT_FAMILY=1 only runs a leave-one-out check of a correction
 * shared by the halocarbons (how well a borrowed correction serves a fluid
 * without data) and writes nothing.
 */

#include "platform/refprop/Transport.h"
#include "platform/refprop/TransportModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Table = std::vector<std::map<std::string, double>>;

struct TsvFile {
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> comments;
};

std::vector<std::string> SplitTabs(const std::string& s) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == '\t') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

TsvFile ReadTsv(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open " + path);
    TsvFile f;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line[0] == '#') {
            f.comments.push_back(line);
            continue;
        }
        if (f.columns.empty())
            f.columns = SplitTabs(line);
        else
            f.rows.push_back(SplitTabs(line));
    }
    return f;
}

double ToNumber(const std::string& s) {
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (end == s.c_str()) return std::nan("");
    return v;
}

Table ReadTable(const std::string& path) {
    const TsvFile f = ReadTsv(path);
    Table t;
    for (const auto& r : f.rows) {
        std::map<std::string, double> m;
        for (std::size_t i = 0; i < f.columns.size() && i < r.size(); ++i)
            m[f.columns[i]] = ToNumber(r[i]);
        t.push_back(m);
    }
    return t;
}

struct Constants {
    double M = 0, Tc = 0, Pc = 0, rhoc = 0, omega = 0, Ttriple = 0, Tnbp = 0;  // rhoc kg/m3
};

struct Fluid {
    std::string name;     // our file name
    std::string ref;      // reference file stem
    double dipole = 0.0;  // debye, published
    double kappa = 0.0;
    std::vector<std::pair<std::string, double>> blend;  // pure reference name, mass fraction
    // Without reference transport data a correction is borrowed from the
    // closest analogue fluid (in reduced variables); empty: none.
    std::string etaFrom = {}, tcxFrom = {};
};

// Published dipole moments [debye]; water also carries its association factor.
const std::vector<Fluid> kFluids = {
    {"R22", "R22", 1.458, 0, {}},
    {"R32", "R32", 1.978, 0, {}},
    {"R123", "R123", 1.356, 0, {}},
    {"R125", "R125", 1.563, 0, {}},
    {"R134A", "R134a", 2.058, 0, {}},
    {"R143A", "R143a", 2.340, 0, {}},
    {"R152A", "R152a", 2.262, 0, {}},
    {"PROPANE", "R290", 0.084, 0, {}},
    {"ISOBUTAN", "R600a", 0.132, 0, {}},
    {"CO2", "R744", 0.0, 0, {}},
    {"AMMONIA", "R717", 1.470, 0, {}},
    {"WATER", "R718", 1.855, 0.075908, {}},
    {"R1234YF", "R1234yf", 2.480, 0, {}},
    {"R1234ZE", "R1234zeE", 1.440, 0, {}},
    // No reference transport: corrections of the trans-HFO R1234ze(E), whose
    // structure, acentric factor and reduced range are closest.
    {"R1233ZDE", "R1233zdE", 0.0, 0, {}, "R1234ZE", "R1234ZE"},
    // No reference conductivity: propane's correction, fitted like this one
    // without a dipole term (DME's viscosity fits as well without it).
    {"DME", "RE170", 0.0, 0, {}, "", "PROPANE"},
    {"R410A", "R410A-pseudo", 0.0, 0, {{"R32", 0.5}, {"R125", 0.5}}},
    {"R404A", "R404A-pseudo", 0.0, 0, {{"R125", 0.44}, {"R143a", 0.52}, {"R134a", 0.04}}},
    {"R407C", "R407C-pseudo", 0.0, 0, {{"R32", 0.23}, {"R125", 0.25}, {"R134a", 0.52}}},
    {"R507A", "R507A-pseudo", 0.0, 0, {{"R125", 0.5}, {"R143a", 0.5}}},
};

struct Point {
    double T, rho, cp0, mu, k;  // K, mol/L, J/mol K, uPa s, W/m K
    bool inRange;               // within the accuracy range
    bool liquid;
    bool saturated;
};

struct Prepared {
    Fluid fluid;
    Constants c;             // of the fluid (pseudo-pure: estimated)
    std::vector<Point> pts;
    std::vector<std::pair<double, double>> sigma;  // T, N/m (in range)
    double Tlow = 0, Thigh = 0;
};

// Ideal-gas cp [kJ/kg K] of a pure reference fluid at T, interpolated in the
// tabulated grid (linear; extrapolated from the nearest finite pair).
struct Cp0Table {
    std::map<std::string, std::vector<std::pair<double, double>>> byFluid;
    double At(const std::string& f, double T) const {
        const auto it = byFluid.find(f);
        if (it == byFluid.end()) throw std::runtime_error("no ideal-gas cp for " + f);
        const auto& v = it->second;
        std::size_t i = 0;
        while (i + 2 < v.size() && T > v[i + 1].first) ++i;
        const double t = (T - v[i].first) / (v[i + 1].first - v[i].first);
        return v[i].second + t * (v[i + 1].second - v[i].second);
    }
};

Cp0Table ReadCp0(const std::string& path) {
    const TsvFile f = ReadTsv(path);
    Cp0Table t;
    for (const auto& r : f.rows) {
        std::vector<std::pair<double, double>> v;
        for (std::size_t i = 1; i < f.columns.size() && i < r.size(); ++i) {
            const double val = ToNumber(r[i]);
            if (std::isfinite(val)) v.emplace_back(ToNumber(f.columns[i].substr(1)), val);
        }
        t.byFluid[r[0]] = v;
    }
    return t;
}

std::map<std::string, Constants> ReadConstants(const std::string& path) {
    std::map<std::string, Constants> out;
    for (const auto& r : ReadTsv(path).rows) {
        Constants c;
        c.M = ToNumber(r.at(1));
        c.Tc = ToNumber(r.at(2));
        c.Pc = ToNumber(r.at(3));
        c.rhoc = ToNumber(r.at(4));
        c.omega = ToNumber(r.at(5));
        c.Ttriple = ToNumber(r.at(6));
        c.Tnbp = ToNumber(r.at(7));
        out[r[0]] = c;
    }
    return out;
}

// Tc and Pc from the "Tc=... K, Pc=... kPa" comment of a reference file.
void HeaderCritical(const TsvFile& f, double& Tc, double& Pc) {
    for (const auto& c : f.comments) {
        const auto a = c.find("Tc="), b = c.find("Pc=");
        if (a != std::string::npos && b != std::string::npos) {
            Tc = ToNumber(c.substr(a + 3));
            Pc = ToNumber(c.substr(b + 3));
            return;
        }
    }
    throw std::runtime_error("no critical point in header");
}

// Linear least squares by Householder QR: minimises |A c - b|.
std::vector<double> LeastSquares(std::vector<std::vector<double>> A, std::vector<double> b) {
    const std::size_t m = A.size(), n = A.at(0).size();
    for (std::size_t k = 0; k < n; ++k) {
        double norm = 0.0;
        for (std::size_t i = k; i < m; ++i) norm += A[i][k] * A[i][k];
        norm = std::sqrt(norm);
        if (norm == 0.0) continue;
        const double alpha = A[k][k] > 0 ? -norm : norm;
        std::vector<double> v(m, 0.0);
        for (std::size_t i = k; i < m; ++i) v[i] = A[i][k];
        v[k] -= alpha;
        double vv = 0.0;
        for (std::size_t i = k; i < m; ++i) vv += v[i] * v[i];
        if (vv == 0.0) continue;
        for (std::size_t j = k; j < n; ++j) {
            double s = 0.0;
            for (std::size_t i = k; i < m; ++i) s += v[i] * A[i][j];
            s = 2.0 * s / vv;
            for (std::size_t i = k; i < m; ++i) A[i][j] -= s * v[i];
        }
        double s = 0.0;
        for (std::size_t i = k; i < m; ++i) s += v[i] * b[i];
        s = 2.0 * s / vv;
        for (std::size_t i = k; i < m; ++i) b[i] -= s * v[i];
    }
    std::vector<double> c(n, 0.0);
    for (std::size_t kk = n; kk-- > 0;) {
        double s = b[kk];
        for (std::size_t j = kk + 1; j < n; ++j) s -= A[kk][j] * c[j];
        c[kk] = std::fabs(A[kk][kk]) > 1e-300 ? s / A[kk][kk] : 0.0;
    }
    return c;
}

// Minimax-leaning fit of target(k) ~ sum c_j basis_j(k): Lawson's reweighting
// of least squares, with a small ridge that keeps the coefficients tame. The
// last `soft` rows are guide points: fitted with a fixed weight, they keep
// the function smooth where there are no data, and do not count as errors.
std::vector<double> MinimaxFit(const std::vector<std::vector<double>>& basis,
                               const std::vector<double>& target, double ridge,
                               std::size_t soft = 0) {
    const std::size_t m = basis.size(), n = basis.at(0).size(), hard = m - soft;
    std::vector<double> w(m, 1.0 / static_cast<double>(hard));
    for (std::size_t i = hard; i < m; ++i) w[i] = 0.5 / static_cast<double>(hard);
    std::vector<double> best;
    double bestMax = 1e300;
    for (int iter = 0; iter < 60; ++iter) {
        std::vector<std::vector<double>> A;
        std::vector<double> b;
        for (std::size_t i = 0; i < m; ++i) {
            const double s = std::sqrt(w[i]);
            std::vector<double> row(n);
            for (std::size_t j = 0; j < n; ++j) row[j] = s * basis[i][j];
            A.push_back(row);
            b.push_back(s * target[i]);
        }
        for (std::size_t j = 0; j < n; ++j) {
            std::vector<double> row(n, 0.0);
            row[j] = ridge;
            A.push_back(row);
            b.push_back(0.0);
        }
        const std::vector<double> c = LeastSquares(A, b);
        double maxErr = 0.0, wsum = 0.0;
        std::vector<double> err(m);
        for (std::size_t i = 0; i < hard; ++i) {
            double f = 0.0;
            for (std::size_t j = 0; j < n; ++j) f += c[j] * basis[i][j];
            err[i] = std::fabs(f - target[i]);
            maxErr = std::max(maxErr, err[i]);
        }
        if (maxErr < bestMax) {
            bestMax = maxErr;
            best = c;
        }
        for (std::size_t i = 0; i < hard; ++i) {
            w[i] *= err[i] + 1e-12;
            wsum += w[i];
        }
        for (std::size_t i = 0; i < hard; ++i) w[i] /= wsum;
    }
    return best;
}

rplib::TransportComponent Component(const Prepared& p, const rplib::TransportParams* params) {
    rplib::TransportComponent c;
    c.params = params;
    c.M = p.c.M;
    c.Tc = p.c.Tc;
    c.Pc = p.c.Pc;
    c.rhoc = p.c.rhoc / p.c.M;
    c.omega = p.c.omega;
    return c;
}

rplib::TransportParams BaseParams(const Prepared& p, double dipole, double kappa) {
    rplib::TransportParams params;
    params.entries.push_back({"CRIT", {p.c.Tc, p.c.rhoc / p.c.M, p.c.omega}});
    if (dipole > 0) params.entries.push_back({"DIPOLE", {dipole}});
    if (kappa > 0) params.entries.push_back({"KAPPA", {kappa}});
    return params;
}

struct CorrectionFit {
    std::vector<double> entry;  // ETA/TCX layout
    double maxDev = 1e300;      // largest relative deviation over all fitted points
};

// Weight of the density-slope guide rows of the liquid (see FitCorrection).
double kStiffness = 1.0;

// One fluid of a fit with its base model.
struct FitMember {
    const Prepared* p;
    const rplib::TransportParams* base;
};

// Fits one correction (prop 0 viscosity, 1 conductivity) to one fluid, or
// jointly to a family of fluids in reduced variables.
CorrectionFit FitCorrection(const std::vector<FitMember>& set, int prop, int nt, int nd) {
    const std::vector<double> x{1.0};
    std::vector<double> target;
    std::vector<std::pair<double, double>> coords;
    double trmin = 1e9, trmax = 0, dmax = 0;
    struct Side {
        std::map<double, std::pair<double, double>> liq, vap;  // T -> d, ln f
    };
    std::vector<Side> sides(set.size());
    for (std::size_t f = 0; f < set.size(); ++f) {
        const Prepared& p = *set[f].p;
        const std::vector<rplib::TransportComponent> comps{Component(p, set[f].base)};
        const double rhocMol = p.c.rhoc / p.c.M;
        for (const Point& pt : p.pts) {
            const double ref = prop == 0 ? pt.mu : pt.k;
            if (!std::isfinite(ref) || !std::isfinite(pt.rho)) continue;
            const auto r = rplib::ComputeTransport(comps, x, pt.T, pt.rho, pt.cp0);
            if (r.ierr) return CorrectionFit{};  // the base model fails here: unusable
            const double val = prop == 0 ? r.eta : r.tcx;
            const double tr = pt.T / p.c.Tc, d = pt.rho / rhocMol;
            trmin = std::min(trmin, tr);
            trmax = std::max(trmax, tr);
            dmax = std::max(dmax, d);
            coords.emplace_back(tr, d);
            target.push_back(std::log(ref / val));
            if (pt.saturated) (pt.liquid ? sides[f].liq : sides[f].vap)[tr] = {d, target.back()};
        }
    }
    CorrectionFit fit;
    const std::size_t hard = target.size();
    if (hard < static_cast<std::size_t>(nt * nd) + 3) return fit;
    // Guide points across the gap between the saturated vapour and liquid of
    // the warmest saturated states, and at the upper temperature bound where
    // supercritical states are evaluated: ln f there follows the straight
    // line between the vapour and the liquid value.
    for (const Side& side : sides) {
        std::vector<double> bridge;
        for (auto it = side.liq.rbegin(); it != side.liq.rend() && bridge.size() < 3; ++it)
            if (side.vap.count(it->first)) bridge.push_back(it->first);
        for (std::size_t b = 0; b < bridge.size(); ++b) {
            const auto [dl, tl] = side.liq.at(bridge[b]);
            const auto [dv, tv] = side.vap.at(bridge[b]);
            for (int k = 1; k < 8; ++k) {
                const double s = k / 8.0;
                const double d = dv + s * (dl - dv), t = tv + s * (tl - tv);
                coords.emplace_back(bridge[b], d);
                target.push_back(t);
                if (b == 0 && trmax > bridge[0] + 1e-9) {
                    coords.emplace_back(trmax, d);
                    target.push_back(t);
                }
            }
        }
    }
    std::vector<std::vector<double>> basis;
    for (const auto& [tr, d] : coords) {
        std::vector<double> row;
        for (int i = 0; i < nt; ++i)
            for (int j = 0; j < nd; ++j) row.push_back(std::pow(tr, i) * std::pow(d, j));
        basis.push_back(row);
    }
    // Along the saturated liquid temperature and density change together, so
    // the data alone cannot tell how much of the correction belongs to each;
    // a fit free to choose makes ln f steep in density and then amplifies any
    // density error of the equation of state. Guide rows d(ln f)/d(ln d) = 0
    // at the liquid points leave the density dependence to the base model
    // unless the compressed-liquid data ask for more.
    for (std::size_t i = 0; i < hard; ++i) {
        const auto [tr, d] = coords[i];
        if (d < 1.5) continue;
        std::vector<double> row;
        for (int a = 0; a < nt; ++a)
            for (int b = 0; b < nd; ++b) row.push_back(kStiffness * b * std::pow(tr, a) * std::pow(d, b));
        basis.push_back(row);
        target.push_back(0.0);
    }
    const std::vector<double> c = MinimaxFit(basis, target, 1e-4, target.size() - hard);
    fit.entry = {trmin, trmax, dmax, static_cast<double>(nt), static_cast<double>(nd)};
    fit.entry.insert(fit.entry.end(), c.begin(), c.end());
    // Deviation of the corrected model (the clamps included).
    fit.maxDev = 0.0;
    for (std::size_t i = 0; i < hard; ++i) {
        const double lf = rplib::transport::CorrectionLog(fit.entry, coords[i].first, coords[i].second);
        fit.maxDev = std::max(fit.maxDev, std::fabs(std::exp(lf - target[i]) - 1.0));
    }
    // A correction that swings far from 1 between the data is overfitted:
    // refuse it. Checked where single-phase states exist: outside the
    // saturation dome at every temperature, and over all densities at the
    // upper temperature bound, which supercritical states are held to.
    const double limit = std::log(0.9 * rplib::transport::kMaxCorrection);
    for (const Side& side : sides) {
        std::vector<std::array<double, 3>> dome;  // Tr, d_vapour, d_liquid
        for (const auto& [tr, l] : side.liq)
            if (side.vap.count(tr)) dome.push_back({tr, side.vap.at(tr).first, l.first});
        for (int a = 0; a <= 40; ++a) {
            const double tr = trmin + (trmax - trmin) * a / 40.0;
            double dv = dmax, dl = 0.0;  // no dome known: check everything
            for (std::size_t i = 0; i + 1 < dome.size(); ++i)
                if (dome[i][0] <= tr && tr <= dome[i + 1][0]) {
                    const double t = (tr - dome[i][0]) / (dome[i + 1][0] - dome[i][0]);
                    dv = dome[i][1] + t * (dome[i + 1][1] - dome[i][1]);
                    dl = dome[i][2] + t * (dome[i + 1][2] - dome[i][2]);
                }
            if (a == 40) dv = dmax;
            for (int b = 0; b <= 60; ++b) {
                const double d = dmax * b / 60.0;
                if (d > dv && d < dl) continue;
                if (std::fabs(rplib::transport::CorrectionLog(fit.entry, tr, d)) > limit)
                    fit.maxDev = 1e300;
            }
        }
    }
    return fit;
}

struct BestFit {
    double dipole = 0, kappa = 0;
    CorrectionFit eta, tcx;
};

// Smallest model within 1.5 points of the best, to keep corrections smooth.
CorrectionFit ChooseCorrection(const std::vector<FitMember>& set, int prop) {
    std::vector<CorrectionFit> all;
    for (int nt = 1; nt <= 5; ++nt)
        for (int nd = 1; nd <= 6; ++nd) all.push_back(FitCorrection(set, prop, nt, nd));
    double best = 1e300;
    for (const auto& f : all) best = std::min(best, f.maxDev);
    if (std::getenv("RP_FIT_VERBOSE2"))
        for (const auto& f : all)
            std::printf("    prop %d nt %g nd %g: %.4g\n", prop, f.entry.empty() ? 0 : f.entry[3],
                        f.entry.empty() ? 0 : f.entry[4], f.maxDev);
    CorrectionFit chosen;
    std::size_t size = 1000;
    for (const auto& f : all)
        if (f.maxDev <= best + 0.015 && f.entry.size() < size) {
            chosen = f;
            size = f.entry.size();
        }
    return chosen;
}

Prepared Prepare(const Fluid& fl, const std::string& dir, const std::map<std::string, Constants>& cons,
                 const Cp0Table& cp0) {
    Prepared p;
    p.fluid = fl;
    const TsvFile satFile = ReadTsv(dir + "/" + fl.ref + ".saturation.tsv");
    const Table sat = ReadTable(dir + "/" + fl.ref + ".saturation.tsv");
    const Table sph = ReadTable(dir + "/" + fl.ref + ".single-phase.tsv");
    if (fl.blend.empty()) {
        p.c = cons.at(fl.ref);
    } else {
        // Pseudo-pure blend: molar mass and cp0 from the composition, the
        // critical point from the reference file, the critical density from
        // the rectilinear diameter and the acentric factor from its
        // definition at Tr = 0.7.
        double inv = 0.0;
        for (const auto& [comp, w] : fl.blend) inv += w / cons.at(comp).M;
        p.c.M = 1.0 / inv;
        HeaderCritical(satFile, p.c.Tc, p.c.Pc);
        std::vector<std::vector<double>> A;
        std::vector<double> b;
        for (const auto& r : sat) {
            A.push_back({1.0, p.c.Tc - r.at("T_K")});
            b.push_back(0.5 * (r.at("rho_l") + r.at("rho_v")));
        }
        p.c.rhoc = LeastSquares(A, b)[0];
        const double T7 = 0.7 * p.c.Tc;
        for (std::size_t i = 0; i + 1 < sat.size(); ++i) {
            const double t0 = sat[i].at("T_K"), t1 = sat[i + 1].at("T_K");
            if (t0 <= T7 && T7 <= t1) {
                const double l0 = std::log(0.5 * (sat[i].at("P_bubble_kPa") + sat[i].at("P_dew_kPa")));
                const double l1 =
                    std::log(0.5 * (sat[i + 1].at("P_bubble_kPa") + sat[i + 1].at("P_dew_kPa")));
                const double lp = l0 + (1.0 / T7 - 1.0 / t0) / (1.0 / t1 - 1.0 / t0) * (l1 - l0);
                p.c.omega = -1.0 - std::log10(std::exp(lp) / p.c.Pc);
            }
        }
        p.c.Ttriple = 0.0;
    }
    auto cp0Molar = [&](double T) {
        if (fl.blend.empty()) return cp0.At(fl.ref, T) * p.c.M;
        double s = 0.0;
        for (const auto& [comp, w] : fl.blend) s += w * cp0.At(comp, T);
        return s * p.c.M;
    };
    p.Tlow = std::max(233.15, p.c.Ttriple);
    p.Thigh = 0.95 * p.c.Tc;
    const double eps = 1e-6;
    for (const auto& r : sat) {
        const double T = r.at("T_K");
        const bool in = T >= p.Tlow - eps && T <= p.Thigh + eps;
        p.pts.push_back({T, r.at("rho_l") / p.c.M, cp0Molar(T), r.at("mu_l") * 1e6, r.at("k_l"), in,
                         true, true});
        p.pts.push_back({T, r.at("rho_v") / p.c.M, cp0Molar(T), r.at("mu_v") * 1e6, r.at("k_v"), in,
                         false, true});
        if (in && std::isfinite(r.at("sigma"))) p.sigma.emplace_back(T, r.at("sigma"));
    }
    for (const auto& r : sph) {
        const double T = r.at("T_K");
        if (!std::isfinite(r.at("rho")) || T < p.c.Ttriple) continue;
        const bool in = T >= p.Tlow - eps && T <= p.Thigh + eps;
        p.pts.push_back({T, r.at("rho") / p.c.M, cp0Molar(T), r.at("mu") * 1e6, r.at("k"), in,
                         r.at("rho") > p.c.rhoc, false});
    }
    return p;
}

// sigma = s1 tau^n + s2 tau^(n+1), n on a grid, s1 and s2 by least squares
// on relative deviations; the grid point with the smallest largest deviation.
std::vector<double> FitSurfaceTension(const Prepared& p) {
    std::vector<double> best;
    double bestMax = 1e300;
    for (double n = 0.9; n <= 1.6 + 1e-9; n += 0.005) {
        std::vector<std::vector<double>> A;
        std::vector<double> b;
        for (const auto& [T, s] : p.sigma) {
            const double tau = 1.0 - T / p.c.Tc;
            A.push_back({std::pow(tau, n) / s, std::pow(tau, n + 1.0) / s});
            b.push_back(1.0);
        }
        const std::vector<double> c = MinimaxFit(A, b, 1e-6);
        double maxErr = 0.0;
        for (std::size_t i = 0; i < A.size(); ++i)
            maxErr = std::max(maxErr, std::fabs(c[0] * A[i][0] + c[1] * A[i][1] - 1.0));
        if (maxErr < bestMax) {
            bestMax = maxErr;
            best = {c[0], n, c[1], n + 1.0};
        }
    }
    return best;
}

std::string Format(const std::vector<double>& v) {
    std::string s;
    char buf[40];
    for (double d : v) {
        std::snprintf(buf, sizeof buf, " %.10g", d);
        s += buf;
    }
    return s;
}

struct Deviations {
    double mul = 0, muv = 0, kl = 0, kv = 0, sig = 0, mu1 = 0, k1 = 0;
    double mu2 = 0, k2 = 0;  // liquid, density off by 2 %
    int n = 0;
};

Deviations Measure(const Prepared& p, const rplib::TransportParams& params) {
    const std::vector<rplib::TransportComponent> comps{Component(p, &params)};
    const std::vector<double> x{1.0};
    Deviations d;
    for (const Point& pt : p.pts) {
        if (!pt.inRange) continue;
        const auto r = rplib::ComputeTransport(comps, x, pt.T, pt.rho, pt.cp0);
        if (r.ierr) {
            std::printf("  error at T=%g: %s\n", pt.T, r.herr.c_str());
            continue;
        }
        const double dm = std::isfinite(pt.mu) ? std::fabs(r.eta / pt.mu - 1.0) : 0.0;
        const double dk = std::isfinite(pt.k) ? std::fabs(r.tcx / pt.k - 1.0) : 0.0;
        if (pt.liquid)
            for (double s : {0.98, 1.02}) {  // the liquid with a 2 % density error
                const auto q = rplib::ComputeTransport(comps, x, pt.T, s * pt.rho, pt.cp0);
                if (std::isfinite(pt.mu)) d.mu2 = std::max(d.mu2, std::fabs(q.eta / pt.mu - 1.0));
                if (std::isfinite(pt.k)) d.k2 = std::max(d.k2, std::fabs(q.tcx / pt.k - 1.0));
            }
        if (!pt.saturated) {
            d.mu1 = std::max(d.mu1, dm);
            d.k1 = std::max(d.k1, dk);
        } else if (pt.liquid) {
            d.mul = std::max(d.mul, dm);
            d.kl = std::max(d.kl, dk);
        } else {
            d.muv = std::max(d.muv, dm);
            d.kv = std::max(d.kv, dk);
        }
        ++d.n;
    }
    for (const auto& [T, s] : p.sigma) {
        const auto r = rplib::ComputeSurfaceTension(comps, x, T);
        d.sig = std::max(d.sig, std::fabs(r.sigma / s - 1.0));
    }
    return d;
}

bool HasData(const Prepared& p, int prop) {
    for (const Point& pt : p.pts)
        if (std::isfinite(prop == 0 ? pt.mu : pt.k)) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <reference-folder> <output-folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1], outDir = argv[2];
    try {
        const auto cons = ReadConstants(dir + "/constants.tsv");
        const Cp0Table cp0 = ReadCp0(dir + "/ideal-gas-cp.tsv");
        if (const char* s = std::getenv("RP_FIT_STIFFNESS")) kStiffness = std::atof(s);
        std::printf("%-9s %7s %7s %7s %7s %7s %7s %7s %7s %7s   (largest |deviation| in %%; base "
                    "model)\n",
                    "fluid", "mu_l", "mu_v", "k_l", "k_v", "sigma", "mu_1ph", "k_1ph", "mu_l2%",
                    "k_l2%");
        std::map<std::string, rplib::TransportParams> done;
        if (std::getenv("RP_FIT_FAMILY")) {
            // Leave-one-out check of a correction shared by the halocarbons:
            // how well a family correction serves a fluid it was not fitted to.
            const std::vector<std::string> family = {"R22", "R32", "R123", "R125", "R134A",
                                                     "R143A", "R152A", "R1234YF", "R1234ZE"};
            std::map<std::string, Prepared> prep;
            std::map<std::string, rplib::TransportParams> bases;
            for (const Fluid& fl : kFluids)
                if (std::find(family.begin(), family.end(), fl.name) != family.end()) {
                    prep.emplace(fl.name, Prepare(fl, dir, cons, cp0));
                    bases.emplace(fl.name, BaseParams(prep.at(fl.name), 0.0, 0.0));
                }
            for (const std::string& out : family) {
                std::vector<FitMember> set;
                for (const std::string& f : family)
                    if (f != out) set.push_back({&prep.at(f), &bases.at(f)});
                rplib::TransportParams params = bases.at(out);
                params.entries.push_back({"ETA", ChooseCorrection(set, 0).entry});
                params.entries.push_back({"TCX", ChooseCorrection(set, 1).entry});
                const Deviations d = Measure(prep.at(out), params);
                std::printf("family without %-8s: mu_l %5.1f mu_v %5.1f k_l %5.1f k_v %5.1f\n",
                            out.c_str(), 100 * d.mul, 100 * d.muv, 100 * d.kl, 100 * d.kv);
            }
            return 0;
        }
        for (const Fluid& fl : kFluids) {
            const Prepared p = Prepare(fl, dir, cons, cp0);
            const bool etaData = HasData(p, 0), tcxData = HasData(p, 1);
            // Base model: the published dipole (and association) or none,
            // whichever the corrections can bring closest to the data.
            BestFit best;
            double bestScore = 1e300;
            std::vector<std::pair<double, double>> options{{0.0, 0.0}};
            if (fl.dipole > 0) options.push_back({fl.dipole, 0.0});
            if (fl.kappa > 0) options.push_back({fl.dipole, fl.kappa});
            for (const auto& [dip, kap] : options) {
                const rplib::TransportParams base = BaseParams(p, dip, kap);
                BestFit f{dip, kap, {}, {}};
                if (etaData) f.eta = ChooseCorrection({{&p, &base}}, 0);
                if (tcxData) f.tcx = ChooseCorrection({{&p, &base}}, 1);
                double score = std::max(etaData ? f.eta.maxDev : 0.0,
                                        tcxData ? f.tcx.maxDev : 0.0);
                // The equation of state's liquid densities are good to a few
                // percent, not exactly: a base model that keeps the liquid
                // robust against a 2 % density error is worth some accuracy.
                if (score < 1e300) {
                    rplib::TransportParams trial = base;
                    if (etaData) trial.entries.push_back({"ETA", f.eta.entry});
                    if (tcxData) trial.entries.push_back({"TCX", f.tcx.entry});
                    const Deviations dd = Measure(p, trial);
                    score = std::max(score, 0.4 * std::max(dd.mu2, dd.k2));
                }
                if (std::getenv("RP_FIT_VERBOSE"))
                    std::printf("  %s dipole %g kappa %g: eta %.4g (%zu) tcx %.4g (%zu)\n",
                                fl.name.c_str(), dip, kap, f.eta.maxDev, f.eta.entry.size(),
                                f.tcx.maxDev, f.tcx.entry.size());
                // A dipole term must earn its place: in a mixture the base
                // model sees only a diluted dipole, while the fluid's
                // correction still compensates the full one; the plain base
                // mixes consistently.
                const double margin = dip > 0.0 ? 0.02 : 0.0;
                if (score + margin < bestScore) {
                    bestScore = score;
                    best = f;
                }
            }
            // A borrowed correction belongs to its donor's base model: take
            // the donor's dipole and association factor with it.
            for (const std::string* from : {&fl.etaFrom, &fl.tcxFrom}) {
                if (from->empty()) continue;
                const auto& donor = done.at(*from);
                const auto* dip = rplib::transport::FindEntry(donor, "DIPOLE");
                const auto* kap = rplib::transport::FindEntry(donor, "KAPPA");
                const double dd = dip ? (*dip)[0] : 0.0, kk = kap ? (*kap)[0] : 0.0;
                if ((etaData || tcxData) && (dd != best.dipole || kk != best.kappa))
                    throw std::runtime_error(fl.name + ": base model differs from donor " + *from);
                best.dipole = dd;
                best.kappa = kk;
            }
            rplib::TransportParams base = BaseParams(p, best.dipole, best.kappa);
            const Deviations d0 = Measure(p, base);

            std::string text;
            text += "TRN ! " + fl.name + ": transport corrections and surface tension, fitted by "
                    "rp_fit_transport\n";
            text += "TRN CRIT" + Format({p.c.Tc, p.c.rhoc / p.c.M, p.c.omega}) +
                    "   ! Tc [K], rhoc [mol/L], omega\n";
            if (best.dipole > 0)
                text += "TRN DIPOLE" + Format({best.dipole}) +
                        (fl.etaFrom.empty() ? "   ! [debye]\n"
                                            : "   ! [debye], of the donor of the corrections\n");
            if (best.kappa > 0) text += "TRN KAPPA" + Format({best.kappa}) + "\n";
            if (!fl.etaFrom.empty()) best.eta.entry = *rplib::transport::FindEntry(done.at(fl.etaFrom), "ETA");
            if (!fl.tcxFrom.empty()) best.tcx.entry = *rplib::transport::FindEntry(done.at(fl.tcxFrom), "TCX");
            if (!best.eta.entry.empty())
                text += "TRN ETA" + Format(best.eta.entry) +
                        (fl.etaFrom.empty() ? "" : "   ! borrowed from " + fl.etaFrom) + "\n";
            if (!best.tcx.entry.empty())
                text += "TRN TCX" + Format(best.tcx.entry) +
                        (fl.tcxFrom.empty() ? "" : "   ! borrowed from " + fl.tcxFrom) + "\n";
            if (!p.sigma.empty()) {
                text += "TRN STN" + Format(FitSurfaceTension(p)) + "   ! [N/m]\n";
            } else {
                // No reference: the Brock-Bird estimate from Tc, Pc and the
                // normal boiling point.
                const double pc = p.c.Pc / 100.0, tbr = p.c.Tnbp / p.c.Tc;
                const double Q = 0.1196 * (1.0 + tbr * std::log(pc / 1.01325) / (1.0 - tbr)) - 0.279;
                text += "TRN STN" + Format({1e-3 * std::pow(pc, 2.0 / 3.0) * std::cbrt(p.c.Tc) * Q, 11.0 / 9.0}) +
                        "   ! [N/m], Brock-Bird estimate\n";
            }

            rplib::TransportParams fitted;
            std::istringstream lines(text);
            std::string line;
            while (std::getline(lines, line)) rplib::ParseTransportLine(fitted, line);
            if (fitted.ierr) throw std::runtime_error(fl.name + ": " + fitted.herr);
            done[fl.name] = fitted;
            const Deviations d = Measure(p, fitted);
            auto cell = [](bool have, double v) {
                char buf[16];
                if (have)
                    std::snprintf(buf, sizeof buf, " %7.2f", 100.0 * v);
                else
                    std::snprintf(buf, sizeof buf, " %7s", "-");
                return std::string(buf);
            };
            const bool sig = !p.sigma.empty();
            std::printf("%-9s%s%s%s%s%s%s%s%s%s   (base %.0f %.0f %.0f %.0f %.0f; dipole %g)\n",
                        fl.name.c_str(), cell(etaData, d.mul).c_str(), cell(etaData, d.muv).c_str(),
                        cell(tcxData, d.kl).c_str(), cell(tcxData, d.kv).c_str(),
                        cell(sig, d.sig).c_str(), cell(etaData, d.mu1).c_str(),
                        cell(tcxData, d.k1).c_str(), cell(etaData, d.mu2).c_str(),
                        cell(tcxData, d.k2).c_str(), 100 * d0.mul, 100 * d0.muv, 100 * d0.kl,
                        100 * d0.kv, 100 * d0.sig, best.dipole);
            std::ofstream out(outDir + "/" + fl.name + ".trn");
            if (!out) throw std::runtime_error("cannot write " + outDir + "/" + fl.name + ".trn");
            out << text;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rp_fit_transport: %s\n", e.what());
        return 1;
    }
    return 0;
}
