// Development tool: fits the library's equation-of-state parameters to
// reference property tables and measures the fitted library against them.
//
//   refprop_fit fit     <reference dir> <source dir>   writes fluids/*.eos
//   refprop_fit fitmix  <reference dir> <source dir> <data dir>
//                                                     writes fluids/hmx.bnc
//   refprop_fit report  <reference dir> <data dir>    prints the deviations
//
// <source dir> is platform/refprop; <data dir> is the build's tavomira/bin.
// Neither the build nor the tests run it, and the default build leaves it
// out: cmake --build <build dir> --target refprop_fit (or mira_dev_tools).

#include "platform/refprop/CubicEos.h"
#include "platform/refprop/Equilibrium.h"
#include "platform/refprop/FluidFiles.h"
#include "platform/refprop/RefpropApi.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace rplib;
namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------- data files

struct Table {
    std::vector<std::string> header;
    std::vector<std::vector<double>> rows;
    std::string comment;  // first comment line
    int Col(const std::string& name) const {
        for (std::size_t i = 0; i < header.size(); ++i)
            if (header[i] == name) return static_cast<int>(i);
        return -1;
    }
};

Table ReadTsv(const fs::path& path) {
    Table t;
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line[0] == '#') {
            if (t.comment.empty()) t.comment = line;
            continue;
        }
        std::vector<std::string> cells;
        std::stringstream ss(line);
        std::string cell;
        while (std::getline(ss, cell, '\t')) cells.push_back(cell);
        if (t.header.empty()) {
            t.header = cells;
            continue;
        }
        std::vector<double> row;
        for (const auto& c : cells) row.push_back(c == "nan" ? NAN : std::atof(c.c_str()));
        t.rows.push_back(row);
    }
    return t;
}

// ------------------------------------------------------------ least squares

// Levenberg-Marquardt with a forward-difference Jacobian.
void LevenbergMarquardt(const std::function<std::vector<double>(const std::vector<double>&)>& residuals,
                        std::vector<double>& p, int maxIter = 60) {
    auto norm2 = [](const std::vector<double>& r) {
        double s = 0.0;
        for (double v : r) s += std::isfinite(v) ? v * v : 1e10;
        return s;
    };
    std::vector<double> r = residuals(p);
    double cost = norm2(r);
    double lambda = 1e-3;
    const std::size_t n = p.size();
    for (int it = 0; it < maxIter; ++it) {
        const std::size_t m = r.size();
        std::vector<std::vector<double>> J(m, std::vector<double>(n));
        for (std::size_t j = 0; j < n; ++j) {
            std::vector<double> q = p;
            const double h = 1e-6 * std::max(1e-3, std::fabs(p[j]));
            q[j] += h;
            const std::vector<double> rq = residuals(q);
            for (std::size_t i = 0; i < m; ++i) J[i][j] = (rq[i] - r[i]) / h;
        }
        bool improved = false;
        for (int tries = 0; tries < 12 && !improved; ++tries) {
            std::vector<std::vector<double>> A(n, std::vector<double>(n + 1, 0.0));
            for (std::size_t a = 0; a < n; ++a) {
                for (std::size_t b = 0; b < n; ++b) {
                    double s = 0.0;
                    for (std::size_t i = 0; i < m; ++i) s += J[i][a] * J[i][b];
                    A[a][b] = s;
                }
                A[a][a] *= (1.0 + lambda);
                A[a][a] += 1e-14;
                double g = 0.0;
                for (std::size_t i = 0; i < m; ++i) g += J[i][a] * (std::isfinite(r[i]) ? r[i] : 0.0);
                A[a][n] = -g;
            }
            // Gaussian elimination with partial pivoting.
            for (std::size_t c = 0; c < n; ++c) {
                std::size_t piv = c;
                for (std::size_t k = c + 1; k < n; ++k)
                    if (std::fabs(A[k][c]) > std::fabs(A[piv][c])) piv = k;
                std::swap(A[c], A[piv]);
                if (A[c][c] == 0.0) continue;
                for (std::size_t k = c + 1; k < n; ++k) {
                    const double f = A[k][c] / A[c][c];
                    for (std::size_t l = c; l <= n; ++l) A[k][l] -= f * A[c][l];
                }
            }
            std::vector<double> dp(n, 0.0);
            for (std::size_t c = n; c-- > 0;) {
                double s = A[c][n];
                for (std::size_t l = c + 1; l < n; ++l) s -= A[c][l] * dp[l];
                dp[c] = A[c][c] != 0.0 ? s / A[c][c] : 0.0;
            }
            std::vector<double> q = p;
            for (std::size_t j = 0; j < n; ++j) q[j] += dp[j];
            const std::vector<double> rq = residuals(q);
            const double cq = norm2(rq);
            if (cq < cost) {
                const double rel = (cost - cq) / std::max(cost, 1e-300);
                p = q;
                r = rq;
                cost = cq;
                lambda = std::max(lambda / 5.0, 1e-9);
                improved = true;
                if (rel < 1e-10) return;
            } else {
                lambda *= 8.0;
            }
        }
        if (!improved) return;
    }
}

// Linear weighted least squares: minimise sum w_i (sum_k c_k f_k(x_i) - y_i)^2.
std::vector<double> LinearFit(const std::vector<std::vector<double>>& basis, const std::vector<double>& y,
                              const std::vector<double>& w) {
    const std::size_t n = basis.empty() ? 0 : basis[0].size();
    std::vector<std::vector<double>> A(n, std::vector<double>(n + 1, 0.0));
    for (std::size_t i = 0; i < y.size(); ++i)
        for (std::size_t a = 0; a < n; ++a) {
            for (std::size_t b = 0; b < n; ++b) A[a][b] += w[i] * basis[i][a] * basis[i][b];
            A[a][n] += w[i] * basis[i][a] * y[i];
        }
    for (std::size_t c = 0; c < n; ++c) {
        std::size_t piv = c;
        for (std::size_t k = c + 1; k < n; ++k)
            if (std::fabs(A[k][c]) > std::fabs(A[piv][c])) piv = k;
        std::swap(A[c], A[piv]);
        for (std::size_t k = c + 1; k < n; ++k) {
            const double f = A[k][c] / A[c][c];
            for (std::size_t l = c; l <= n; ++l) A[k][l] -= f * A[c][l];
        }
    }
    std::vector<double> x(n, 0.0);
    for (std::size_t c = n; c-- > 0;) {
        double s = A[c][n];
        for (std::size_t l = c + 1; l < n; ++l) s -= A[c][l] * x[l];
        x[c] = s / A[c][c];
    }
    return x;
}

// ------------------------------------------------------------- fluid table

// How a pure fluid's joint fit is set up.
struct FitConfig {
    std::size_t nCrit = 2, nOdd = 0;  // powers of u in the even and odd near-critical terms
    double wCrit = 60.0;              // weight of the heat capacities above 0.93 Tc
    std::size_t nRes = 3;             // powers of u in the virial and liquid terms
    double wRhoV = 1.0;               // extra weight of vapour density and latent heat
    double w1ph = 50.0;               // weight of single-phase heat capacities near Pc
    double wCpVCold = 1.0;            // extra weight of the vapour cp below 0.75 Tc
    double wWiggle = 300.0;           // weight of the isotherms' wiggles below Tc
    double wiggleFrom = 0.75;         // from this reduced temperature up
    std::size_t nVap = 0;             // powers of u in the vapour's third-virial term
    // Least squares trade the worst rows for the many: hinges that rise once a
    // row passes aimAt of its accuracy aim (weight aimK, 0 = none) hold every
    // row inside the aims instead.
    double aimK = 0.0, aimAt = 0.85;
    bool warmStart = false;           // also start from the committed coefficients
    bool operator==(const FitConfig&) const = default;
};

struct FluidEntry {
    std::string file;      // our base name
    std::string ref;       // reference-data name
    double Tc = 0, Pc = 0; // fixed critical point (0: from constants.tsv)
    double M = 0;          // 0: from constants.tsv
    bool pseudo = false;   // pseudo-pure blend
    std::string refLine = "IIR";
    std::string title;
    // Near-critical terms and weights of the joint fit, chosen per fluid so
    // that every saturated property meets its target where it can.
    FitConfig fit;
    bool mixComponent = false;  // a component of the bundled blends
    FitConfig mixFit;           // its coefficient set for mixtures
};

const std::vector<FluidEntry>& FluidEntries() {
    static const std::vector<FluidEntry> s = {
        {"R22", "R22", 369.295, 4990, 0, false, "IIR", "chlorodifluoromethane", {3, 2, 300.0, 4}, false, {}},
        {"R32", "R32", 351.26, 5782, 0, false, "IIR", "difluoromethane", {2, 0, 300.0, 5}, true,
         {2, 0, 60.0, 5, 1.0, 50.0, 6.0}},
        {"R123", "R123", 456.83, 3661.8, 0, false, "IIR", "2,2-dichloro-1,1,1-trifluoroethane", {3, 2, 300.0, 4}, false, {}},
        {"R125", "R125", 0, 0, 0, false, "IIR", "pentafluoroethane", {3, 2, 300.0, 4}, true, {}},
        {"R134A", "R134a", 374.21, 4059.3, 0, false, "IIR", "1,1,1,2-tetrafluoroethane", {2, 2, 300.0, 4}, true, {}},
        {"R143A", "R143a", 0, 0, 0, false, "IIR", "1,1,1-trifluoroethane", {3, 2, 300.0, 4}, true, {}},
        {"R152A", "R152a", 386.411, 4516.75, 0, false, "IIR", "1,1-difluoroethane", {2, 2, 150.0, 4}, true, {}},
        {"PROPANE", "R290", 369.89, 4251.2, 0, false, "IIR", "propane (R290)", {3, 3, 300.0, 3}, false, {}},
        {"ISOBUTAN", "R600a", 407.81, 3629, 0, false, "IIR", "isobutane (R600a)", {3, 2, 300.0, 3}, true, {}},
        {"CO2", "R744", 304.1282, 7377.3, 0, false, "IIR", "carbon dioxide (R744)", {2, 2, 300.0, 4, 1.0, 50.0, 1.0, 1000.0}, true, {}},
        {"AMMONIA", "R717", 405.4, 11363, 0, false, "233.15 0 0", "ammonia (R717)", {3, 3, 60.0, 4}, false, {}},
        {"WATER", "R718", 647.1, 22064, 0, false, "273.16 0 0", "water (R718)",
         {3, 2, 500.0, 3, 16.0, 200.0, 1.0, 3000.0, 0.75, 5, 1500.0, 0.9, true}, false, {}},
        {"R1234YF", "R1234yf", 367.85, 3382.2, 0, false, "IIR", "2,3,3,3-tetrafluoropropene", {3, 3, 300.0, 4}, true, {}},
        {"R1234ZE", "R1234zeE", 382.513, 3634.9, 0, false, "IIR", "trans-1,3,3,3-tetrafluoropropene", {3, 2, 300.0, 3}, true, {}},
        {"R1233ZDE", "R1233zdE", 439.6, 3623.7, 0, false, "IIR", "trans-1-chloro-3,3,3-trifluoropropene", {3, 3, 300.0, 4}, false, {}},
        {"DME", "RE170", 0, 0, 0, false, "IIR", "dimethyl ether (RE170)", {3, 2, 300.0, 4}, true, {}},
        {"R410A", "R410A-pseudo", 344.5, 4901.864, 72.585, true, "IIR", "R410A as a pseudo-pure fluid", {3, 2, 300.0, 4}, false, {}},
        {"R404A", "R404A-pseudo", 345.2, 3728.9, 97.604, true, "IIR", "R404A as a pseudo-pure fluid", {3, 3, 300.0, 3}, false, {}},
        {"R407C", "R407C-pseudo", 359.18, 4629.3, 86.204, true, "IIR", "R407C as a pseudo-pure fluid", {2, 2, 300.0, 4}, false, {}},
        {"R507A", "R507A-pseudo", 343.77, 3705.02, 98.859, true, "IIR", "R507A as a pseudo-pure fluid", {2, 2, 300.0, 4}, false, {}},
    };
    return s;
}

// Reference-data component names of the mixtures' headers -> our names.
std::string OurName(const std::string& refName) {
    static const std::map<std::string, std::string> m = {
        {"R32", "R32"},         {"R125", "R125"},         {"R134a", "R134A"},   {"R143a", "R143A"},
        {"R152A", "R152A"},     {"R1234yf", "R1234YF"},   {"R1234ze(E)", "R1234ZE"},
        {"CO2", "CO2"},         {"DimethylEther", "DME"}, {"IsoButane", "ISOBUTAN"},
    };
    auto it = m.find(refName);
    return it == m.end() ? std::string() : it->second;
}

// "HEOS::R32[0.69]&R125[0.30]" of a header comment -> components and mole fractions.
bool HeaderComposition(const std::string& comment, std::vector<std::string>& names, std::vector<double>& x) {
    const auto pos = comment.find("HEOS::");
    if (pos == std::string::npos) return false;
    std::string s = comment.substr(pos + 6);
    std::stringstream ss(s);
    std::string part;
    while (std::getline(ss, part, '&')) {
        const auto lb = part.find('['), rb = part.find(']');
        if (lb == std::string::npos || rb == std::string::npos) return false;
        names.push_back(OurName(part.substr(0, lb)));
        x.push_back(std::atof(part.substr(lb + 1, rb - lb - 1).c_str()));
    }
    return !names.empty();
}

struct Constants {
    double M, Tc, Pc, rhoc, omega, Ttr, Tnbp;
};

std::map<std::string, Constants> ReadConstants(const fs::path& dir) {
    std::map<std::string, Constants> out;
    const Table t = ReadTsv(dir / "constants.tsv");
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
        // The first column is text; ReadTsv turned it into 0, so re-read the names.
        (void)i;
    }
    std::ifstream in(dir / "constants.tsv");
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (header) {
            header = false;
            continue;
        }
        std::stringstream ss(line);
        std::string name;
        Constants c{};
        ss >> name >> c.M >> c.Tc >> c.Pc >> c.rhoc >> c.omega >> c.Ttr >> c.Tnbp;
        out[name] = c;
    }
    return out;
}

std::map<std::string, std::vector<double>> ReadIdealCp(const fs::path& dir) {
    std::map<std::string, std::vector<double>> out;
    std::ifstream in(dir / "ideal-gas-cp.tsv");
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (header) {
            header = false;
            continue;
        }
        std::stringstream ss(line);
        std::string name, cell;
        std::getline(ss, name, '\t');
        std::vector<double> v;
        while (std::getline(ss, cell, '\t')) v.push_back(cell == "nan" ? NAN : std::atof(cell.c_str()));
        out[name] = v;
    }
    return out;
}

std::vector<double> FitIdealCp(const std::vector<double>& cpKg, double M) {
    std::vector<std::vector<double>> basis;
    std::vector<double> y, w;
    for (std::size_t i = 0; i < cpKg.size(); ++i) {
        if (!std::isfinite(cpKg[i])) continue;
        const double T = 180.0 + 20.0 * static_cast<double>(i);
        const double th = T / 100.0;
        basis.push_back({1.0, th, th * th, th * th * th, th * th * th * th});
        y.push_back(cpKg[i] * M / kGasConstant);  // kJ/kg K * g/mol = J/mol K
        w.push_back(1.0);
    }
    return LinearFit(basis, y, w);
}

struct SatRow {
    double T, Pb, Pd, rl, rv, hl, hv, sl, sv, cpl, cpv;
};

std::vector<SatRow> SatRows(const Table& t) {
    std::vector<SatRow> out;
    const int c[] = {t.Col("T_K"),  t.Col("P_bubble_kPa"), t.Col("P_dew_kPa"), t.Col("rho_l"),
                     t.Col("rho_v"), t.Col("h_l"),         t.Col("h_v"),       t.Col("s_l"),
                     t.Col("s_v"),  t.Col("cp_l"),         t.Col("cp_v")};
    for (const auto& r : t.rows) {
        SatRow s{r[c[0]], r[c[1]], r[c[2]], r[c[3]], r[c[4]], r[c[5]], r[c[6]], r[c[7]], r[c[8]], r[c[9]], r[c[10]]};
        out.push_back(s);
    }
    return out;
}

PureFluid MakeFluid(const FluidEntry& entry, const Constants& k, const std::vector<double>& cp0) {
    PureFluid f;
    f.name = entry.file;
    f.M = entry.M > 0 ? entry.M : k.M;
    f.Tc = entry.Tc > 0 ? entry.Tc : k.Tc;
    f.Pc = entry.Pc > 0 ? entry.Pc : k.Pc;
    f.rhoc = k.rhoc / f.M;
    f.omega = k.omega;
    f.Tmin = k.Ttr;
    f.Tnbp = k.Tnbp;
    f.cp0 = cp0;
    const double om = f.omega;
    f.alpha = {0.37464 + 1.54226 * om - 0.26992 * om * om, 0.0, 0.0};
    f.vtrans = {0.0};
    f.Derive();
    return f;
}

double PsatModel(const PureFluid& f, double T, double* Vl = nullptr, double* Vv = nullptr) {
    double P, l, v;
    if (!Equilibrium::PureSaturation(f, T, P, l, v)) return NAN;
    if (Vl) *Vl = l;
    if (Vv) *Vv = v;
    return P;
}

void FitPure(const FluidEntry& entry, const fs::path& refDir, const fs::path& srcDir,
             const std::map<std::string, Constants>& consts, const std::map<std::string, std::vector<double>>& cps) {
    const Table sat = ReadTsv(refDir / (entry.ref + ".saturation.tsv"));
    const auto rows = SatRows(sat);
    Constants k{};
    std::vector<double> cp0;
    if (!entry.pseudo) {
        k = consts.at(entry.ref);
        cp0 = FitIdealCp(cps.at(entry.ref), k.M);
    } else {
        // Ideal-gas cp of the blend: the mole-fraction sum of its components'.
        const std::string blend = entry.ref.substr(0, entry.ref.find('-'));
        const Table mixSat = ReadTsv(refDir / (blend + ".saturation.tsv"));
        std::vector<std::string> names;
        std::vector<double> x;
        HeaderComposition(mixSat.comment, names, x);
        cp0.assign(5, 0.0);
        double Ttr = 0.0;
        for (std::size_t i = 0; i < names.size(); ++i) {
            std::string refName;
            for (const auto& s : FluidEntries())
                if (s.file == names[i]) refName = s.ref;
            const Constants& kc = consts.at(refName);
            const auto c = FitIdealCp(cps.at(refName), kc.M);
            for (std::size_t j = 0; j < 5; ++j) cp0[j] += x[i] * c[j];
            Ttr = std::max(Ttr, kc.Ttr);
        }
        k.M = entry.M;
        k.Ttr = Ttr;
        // Acentric factor from the vapour pressure at 0.7 Tc.
        double best = 1e9, p07 = 0.0;
        for (const auto& r : rows)
            if (std::fabs(r.T - 0.7 * entry.Tc) < best) best = std::fabs(r.T - 0.7 * entry.Tc), p07 = 0.5 * (r.Pb + r.Pd);
        k.omega = -std::log10(p07 / entry.Pc) - 1.0;
        // Critical density by the rectilinear diameter of the saturated densities.
        std::vector<std::vector<double>> basis;
        std::vector<double> y, w;
        for (const auto& r : rows) {
            basis.push_back({1.0, r.T});
            y.push_back(0.5 * (r.rl + r.rv));
            w.push_back(1.0);
        }
        const auto d = LinearFit(basis, y, w);
        k.rhoc = d[0] + d[1] * entry.Tc;
        // Normal boiling point from the table (interpolated in ln P).
        k.Tnbp = 0.0;
        for (std::size_t i = 1; i < rows.size(); ++i) {
            const double p0 = 0.5 * (rows[i - 1].Pb + rows[i - 1].Pd), p1 = 0.5 * (rows[i].Pb + rows[i].Pd);
            if (p0 <= 101.325 && p1 > 101.325) {
                const double w2 = std::log(101.325 / p0) / std::log(p1 / p0);
                k.Tnbp = 1.0 / (1.0 / rows[i - 1].T + w2 * (1.0 / rows[i].T - 1.0 / rows[i - 1].T));
            }
        }
    }
    const PureFluid base = MakeFluid(entry, k, cp0);
    auto fitSet = [&](PureFluid f, const FitConfig& cfg) {
    const std::size_t nCrit = cfg.nCrit, nOdd = cfg.nOdd;
    const double wCrit = cfg.wCrit;
    // Alpha: vapour pressures, with a weak pull toward the liquid heat capacity
    // that the Mathias-Copeman curvature controls.
    std::vector<SatRow> use;
    for (const auto& r : rows)
        if (r.T <= 0.955 * f.Tc) use.push_back(r);
    auto res = [&](const std::vector<double>& p) {
        PureFluid g = f;
        g.alpha = p;
        std::vector<double> out;
        for (const auto& r : use) {
            const double Pm = PsatModel(g, r.T);
            const double Pr = entry.pseudo ? std::sqrt(r.Pb * r.Pd) : r.Pb;
            out.push_back(std::isfinite(Pm) ? (std::log(Pm) - std::log(Pr)) * 100.0 : 1e3);
        }
        return out;
    };
    std::vector<double> p = f.alpha;
    LevenbergMarquardt(res, p);
    f.alpha = p;
    auto fitTranslation = [&](PureFluid& g) {
        std::vector<std::vector<double>> basis;
        std::vector<double> y, w;
        for (const auto& r : use) {
            double Vl, Vv;
            if (!std::isfinite(PsatModel(g, r.T, &Vl, &Vv))) continue;
            const double vref = g.M / r.rl;  // L/mol: (g/mol)/(kg/m3) = L/mol
            const double tr = r.T / g.Tc;
            basis.push_back({1.0, tr, tr * tr});
            y.push_back(Vl - vref);
            w.push_back(1.0 / (vref * vref) * (tr > 0.85 ? 0.5 : 1.0));
        }
        return LinearFit(basis, y, w);
    };
    f.vtransTrMin = use.front().T / f.Tc;
    // The vapour-pressure alpha anchors the joint fit below.
    const std::vector<double> alphaPsat = f.alpha;

    // Joint fit of alpha and the residual correction: vapour pressures first,
    // then the vapour density, latent heat and both heat capacities of the
    // saturated states and the single-phase heat capacities.
    const Table single = ReadTsv(refDir / (entry.ref + ".single-phase.tsv"));
    const int sT = single.Col("T_K"), sP = single.Col("P_kPa"), sC = single.Col("cp");
    f.resScale = 1.5 * (f.Tc / std::max(f.Tmin, use.front().T) - 1.0);
    // Fluids whose weakest property needs more weight in the joint fit. Water's
    // saturated vapour density (weighted with its latent heat) gets sixteen
    // times the weight; the hinges on the aims hold its heat capacities.
    const double wRhoV = cfg.wRhoV;
    const double wCpV = 1.0;
    const std::size_t nRes = cfg.nRes;
    // R32 (and R410A, half of it R32) get a u^4 in the second-virial term:
    // their cold vapour heat capacity needs a curvature of B(T) that three
    // powers cannot give without spoiling the liquid heat capacity, and the
    // R32 blends inherit R32's vapour. A u^5 as well fits the cold vapour
    // closer still but pushes R454A's near-critical vapour cp out of band.
    const bool r32Based = entry.file == "R32" || entry.file == "R410A";
    const std::size_t nRes1 = r32Based ? nRes + 1 : nRes;
    // Near-critical terms: nCrit powers of u in the even term and nOdd in the
    // odd one; more weight on the heat capacities close to Tc pulls the
    // near-critical cp in at the price of the low-temperature vapour.
    // The fitted parameters in order: alpha, then the five correction terms.
    auto Unpack = [&](PureFluid& g, const std::vector<double>& q) {
        auto at = [&](std::size_t k) { return q.begin() + static_cast<std::ptrdiff_t>(k); };
        const std::size_t r2 = 3 + nRes1, r3 = r2 + nRes, r4 = r3 + nCrit, r5 = r4 + nOdd;
        g.alpha = {q[0], q[1], q[2]};
        g.res1.assign(at(3), at(r2));
        g.res2.assign(at(r2), at(r3));
        g.res3.assign(at(r3), at(r4));
        g.res4.assign(at(r4), at(r5));
        g.res5.assign(at(r5), q.end());
    };
    auto resAll = [&](const std::vector<double>& q) {
        PureFluid g = f;
        Unpack(g, q);
        g.vtrans.clear();
        CubicMixture one;
        one.components = {g};
        one.ResetInteraction();
        Equilibrium eq(one);
        const std::vector<double> z{1.0};
        std::vector<double> out;
        auto hinge = [&](bool on, double rel, double aim) {
            out.push_back(on ? cfg.aimK * std::max(0.0, std::fabs(rel) / aim - cfg.aimAt) : 0.0);
        };
        for (const auto& r : use) {
            double P, Vl, Vv;
            const bool ok = Equilibrium::PureSaturation(g, r.T, P, Vl, Vv);
            if (!ok) {
                for (int k = 0; k < 10; ++k) out.push_back(100.0);  // five rows, five hinges
                continue;
            }
            const PhaseState L = one.StateTV(r.T, Vl, z), V = one.StateTV(r.T, Vv, z);
            const double Pr = entry.pseudo ? std::sqrt(r.Pb * r.Pd) : r.Pb;
            const bool nearCrit = r.T > 0.93 * g.Tc;
            out.push_back(600.0 * (std::log(P) - std::log(Pr)));
            out.push_back(wRhoV * 100.0 * (g.M / Vv / r.rv - 1.0));
            out.push_back(wRhoV * 200.0 * ((V.h - L.h) / g.M / (r.hv - r.hl) - 1.0));
            const double wc = nearCrit ? wCrit : 100.0;
            out.push_back(wc * (L.cp / g.M / r.cpl - 1.0));
            out.push_back(wCpV * (r.T < 0.75 * g.Tc ? cfg.wCpVCold : 1.0) * wc * (V.cp / g.M / r.cpv - 1.0));
            // The aims hold up to 0.95 Tc; densities and latent heats get
            // 2 % up to 0.85 Tc and 5 % above.
            const bool inAims = r.T <= 0.95 * g.Tc;
            const double dense = r.T > 0.85 * g.Tc ? 0.05 : 0.02;
            hinge(inAims, P / Pr - 1.0, 0.015);
            hinge(inAims, g.M / Vv / r.rv - 1.0, dense);
            hinge(inAims, (V.h - L.h) / g.M / (r.hv - r.hl) - 1.0, dense);
            hinge(inAims, L.cp / g.M / r.cpl - 1.0, 0.05);
            hinge(inAims, V.cp / g.M / r.cpv - 1.0, 0.05);
        }
        for (const auto& row : single.rows) {
            const FlashResult fr = eq.FlashTP(row[sT], row[sP], z);
            const bool nearPc = row[sT] > 0.85 * g.Tc && row[sT] < 1.2 * g.Tc && row[sP] > 0.5 * g.Pc;
            const double w = nearPc ? cfg.w1ph : 50.0;
            out.push_back(fr.ierr ? 100.0 : w * (fr.cp / g.M / row[sC] - 1.0));
            hinge(!fr.ierr && row[sT] <= 0.95 * g.Tc, fr.cp / g.M / row[sC] - 1.0, 0.05);
        }
        // The equation must stay usable down to the triple point: penalise
        // saturation failures and non-monotonic vapour pressures there.
        // Below the data the liquid heat capacity should stay close to its
        // value at the lowest data point (real liquids vary slowly there).
        double prevP = 0.0, cpLow = 0.0;
        {
            double P, Vl, Vv;
            if (Equilibrium::PureSaturation(g, use.front().T, P, Vl, Vv))
                cpLow = one.StateTV(use.front().T, Vl, z).cp;
        }
        for (int k = 0; k <= 12; ++k) {
            const double T = g.Tmin + 1.0 + (use.front().T - g.Tmin - 1.0) * k / 12.0;
            double P, Vl, Vv;
            const bool ok = Equilibrium::PureSaturation(g, T, P, Vl, Vv);
            const bool sane = ok && P > prevP && g.M / (Vl - 0.0) < 5.0 * use.front().rl;
            out.push_back(sane ? 0.0 : 300.0);
            double drift = 0.0;
            if (ok && cpLow > 0.0) {
                const double ratio = one.StateTV(T, Vl, z).cp / cpLow;
                drift = std::max(0.0, std::fabs(ratio - 1.0) - 0.12);
            }
            out.push_back(100.0 * drift);
            if (ok) prevP = P;
        }
        // At and above Tc every isotherm must be stable (dP/dV < 0), or the
        // equation would carry a second critical point.
        for (double tr : {1.0, 1.005, 1.02, 1.06, 1.15}) {
            const double T = tr * g.Tc;
            double a, da, d2a;
            g.EnergyParameter(T, a, da, d2a);
            double worst = 0.0;
            const double Vc = g.CriticalVolume();
            for (double V = g.b * 1.05; V < 20.0 * Vc; V *= 1.03) {
                if (std::fabs(V - Vc) < 0.02 * Vc) continue;  // the critical isotherm is flat there
                double d;
                g.PressureTV(T, V, a, d);
                worst = std::max(worst, d * V / (kGasConstant * T / V));
            }
            out.push_back(300.0 * worst);
        }
        // Close below Tc every isotherm must have one loop only: a wiggle (a
        // second rise of P(V)) there lands on the liquid branch itself and
        // breaks the saturation line. Far below Tc wiggles stay inside the
        // unstable region, where no root is taken. The penalty is the rise of
        // P(V) beyond that of the one loop, in units of Pc.
        for (int k = 0; k < 12; ++k) {
            // denser toward Tc, where the loop is small and a wiggle shows most
            const double s = 1.0 - (1.0 - k / 11.0) * (1.0 - k / 11.0);
            const double T = g.Tc * (cfg.wiggleFrom + (0.999 - cfg.wiggleFrom) * s);
            double a, da, d2a;
            g.EnergyParameter(T, a, da, d2a);
            const double Vc = g.CriticalVolume();
            double rise = 0.0, prevP = 0.0, lowest = 1e300, lastMax = -1e300, d;
            bool rising = false, first = true;
            for (double V = g.b * 1.0005; V < 50.0 * Vc; V *= 1.015) {
                const double P = g.PressureTV(T, V, a, d);
                if (!first && P > prevP) rise += P - prevP;
                if (!first && rising && d <= 0.0) lastMax = prevP;
                if (d <= 0.0 && !rising) lowest = std::min(lowest, P);
                rising = d > 0.0;
                prevP = P;
                first = false;
            }
            const double loop = (lastMax > lowest) ? lastMax - lowest : 0.0;
            out.push_back(cfg.wWiggle * std::max(0.0, rise - loop) / g.Pc);
        }
        // Keep the alpha near the shape that vapour pressures alone give.
        out.push_back(3.0 * (q[1] - alphaPsat[1]));
        out.push_back(3.0 * (q[2] - alphaPsat[2]));
        // The vapour term's coefficients are large by nature (d^2 is small in
        // the vapour), so they are held back far less.
        const std::size_t firstVap = q.size() - cfg.nVap;
        for (std::size_t k = 3; k < q.size(); ++k) out.push_back((k < firstVap ? 0.3 : 1e-4) * q[k]);
        return out;
    };
    // Several starts: the correction's parameters interact with the alpha.
    const std::vector<std::vector<double>> starts = {
        {0.0, 0.0, 0.0, 0.0}, {0.3, -2.0, 0.15, 0.1}, {-0.3, -2.7, 0.0, 0.0}, {0.3, -3.0, 0.3, 0.3}};
    std::vector<double> q;
    double bestCost = 1e300;
    auto tryStart = [&](std::vector<double> trial) {
        LevenbergMarquardt(resAll, trial, 200);
        double c = 0.0;
        for (double v : resAll(trial)) c += v * v;
        if (c < bestCost) bestCost = c, q = trial;
    };
    const fs::path committed = srcDir / "fluids" / (entry.file + ".eos");
    if (cfg.warmStart && fs::exists(committed)) {
        // The committed coefficients, powers they lack at zero: a fit with
        // hinges is refined from where an earlier fit left it.
        const PureFluid w = ReadFluidFile(committed);
        std::vector<double> trial(w.alpha.begin(), w.alpha.end());
        auto put = [&](const std::vector<double>& v, std::size_t n) {
            for (std::size_t k = 0; k < n; ++k) trial.push_back(k < v.size() ? v[k] : 0.0);
        };
        put(w.res1, nRes1), put(w.res2, nRes), put(w.res3, nCrit), put(w.res4, nOdd), put(w.res5, cfg.nVap);
        tryStart(trial);
    }
    for (const auto& st : starts) {
        std::vector<double> trial = {f.alpha[0], f.alpha[1], f.alpha[2], st[0], st[1]};
        for (std::size_t k = 2; k < nRes1; ++k) trial.push_back(0.0);
        trial.push_back(st[2]);
        trial.push_back(st[3]);
        for (std::size_t k = 2; k < nRes; ++k) trial.push_back(0.0);
        for (std::size_t k = 0; k < nCrit + nOdd; ++k) trial.push_back(0.0);  // near-critical terms
        for (std::size_t k = 0; k < cfg.nVap; ++k) trial.push_back(0.0);     // vapour term
        tryStart(trial);
    }
    Unpack(f, q);

    // Translation: the untranslated liquid volume minus the reference, fitted
    // as a quadratic in Tr with relative weights.
    f.vtrans = fitTranslation(f);
    return f;
    };
    const PureFluid f = fitSet(base, entry.fit);
    // Components of the blends get a second, smoother set for mixtures: the
    // pure fluid's near-critical tuning spoils the blends' vapour densities.
    const bool forMixtures = entry.mixComponent && !(entry.fit == entry.mixFit);
    const PureFluid m = forMixtures ? fitSet(base, entry.mixFit) : PureFluid{};

    const fs::path out = srcDir / "fluids" / (entry.file + ".eos");
    std::ofstream o(out);
    char buf[512];
    o << "# " << entry.file << ": " << entry.title << "\n";
    o << "# Peng-Robinson equation of state with a residual correction; parameters fitted to\n"
         "# reference vapour pressures, saturated densities, latent heats and heat capacities,\n"
         "# and ideal-gas heat capacities.\n";
    o << "NAME " << entry.file << "\n";
    std::snprintf(buf, sizeof buf, "MM %.6f\nTC %.10g\nPC %.10g\nRHOC %.8g\nOMEGA %.6g\nTMIN %.6g\nTNBP %.6g\n", f.M,
                  f.Tc, f.Pc, f.rhoc, f.omega, f.Tmin, f.Tnbp);
    o << "# molar mass [g/mol], critical point [K, kPa], critical density [mol/L], acentric factor,\n"
         "# lowest temperature [K] (triple point), normal boiling point [K]\n";
    o << buf;
    o << "# sqrt(alpha) = 1 + c1 m + c2 m^2 + c3 m^3 with m = 1 - sqrt(T/Tc)\n";
    o << "ALPHA";
    for (double c : f.alpha) std::snprintf(buf, sizeof buf, " %.12g", c), o << buf;
    o << "\n# volume translation [L/mol]: c = d0 + d1 Tr + d2 Tr^2; v = v(PR) - c\n";
    o << "VTRANS";
    for (double c : f.vtrans) std::snprintf(buf, sizeof buf, " %.12g", c), o << buf;
    std::snprintf(buf, sizeof buf, "\nVTRANSTRMIN %.10g", f.vtransTrMin);
    o << buf;
    o << "\n# residual correction: A/RT += f1 d exp(-d^2) + f2 d^2, f = sum n_k u^k,\n# u = s tanh((Tc/T - 1)/s) with s = RESIDSCALE, d = Vc/V\n";
    std::snprintf(buf, sizeof buf, "RESIDSCALE %.10g\n", f.resScale);
    o << buf << "RESID1";
    for (double c : f.res1) std::snprintf(buf, sizeof buf, " %.12g", c), o << buf;
    o << "\nRESID2";
    for (double c : f.res2) std::snprintf(buf, sizeof buf, " %.12g", c), o << buf;
    o << "\n# near-critical term: A/RT += f3 d (d - 1)^4 exp(-(d - 1)^2), f3 = sum n_k u^k from k = 0\nRESID3";
    for (double c : f.res3) std::snprintf(buf, sizeof buf, " %.12g", c), o << buf;
    if (!f.res4.empty()) {
        o << "\n# its odd partner: A/RT += f4 d (d - 1)^5 exp(-(d - 1)^2), f4 = sum n_k u^k from k = 0\nRESID4";
        for (double c : f.res4) std::snprintf(buf, sizeof buf, " %.12g", c), o << buf;
    }
    if (!f.res5.empty()) {
        o << "\n# vapour term: A/RT += f5 d^2 exp(-d^4), f5 = sum n_k u^k from k = 1\nRESID5";
        for (double c : f.res5) std::snprintf(buf, sizeof buf, " %.12g", c), o << buf;
    }
    o << "\n# ideal-gas heat capacity: cp0/R = sum a_k (T/100 K)^k\n";
    o << "CP0";
    for (double c : f.cp0) std::snprintf(buf, sizeof buf, " %.12g", c), o << buf;
    o << "\n# reference state: IIR, or T [K], h [kJ/kg], s [kJ/(kg K)] of the saturated liquid\n";
    o << "REF " << entry.refLine << "\n";
    if (forMixtures) {
        o << "# the same coefficients as used when the fluid is a component of a mixture\n";
        auto row = [&](const char* key, const std::vector<double>& v) {
            if (v.empty()) return;
            o << key;
            for (double c : v) std::snprintf(buf, sizeof buf, " %.12g", c), o << buf;
            o << "\n";
        };
        row("MIXALPHA", m.alpha);
        row("MIXVTRANS", m.vtrans);
        std::snprintf(buf, sizeof buf, "MIXVTRANSTRMIN %.10g\nMIXRESIDSCALE %.10g\n", m.vtransTrMin, m.resScale);
        o << buf;
        row("MIXRESID1", m.res1);
        row("MIXRESID2", m.res2);
        row("MIXRESID3", m.res3);
        row("MIXRESID4", m.res4);
        row("MIXRESID5", m.res5);
    }
    std::printf("%-9s alpha %.5f %.5f %.5f  resid %.4f %.4f %.4f %.4f  vtrans %.5f %.5f %.5f\n", entry.file.c_str(),
                f.alpha[0], f.alpha[1], f.alpha[2], f.res1[0], f.res1[1], f.res2[0], f.res2[1], f.vtrans[0],
                f.vtrans[1], f.vtrans[2]);
}

// ------------------------------------------------------------------ report

struct Worst {
    double lo = 0.0, hi = 0.0;  // up to 0.85 Tc and above
    void Add(double dev, bool high) {
        if (!std::isfinite(dev)) dev = 999.0;
        if (high)
            hi = std::max(hi, std::fabs(dev));
        else
            lo = std::max(lo, std::fabs(dev));
    }
};

bool SetupPure(const fs::path& dataDir, const std::string& file) {
    int nc = 1, ierr = 0;
    char hf[RP_FILES_LENGTH] = {}, hm[RP_PATH_LENGTH] = {}, hr[RP_REF_LENGTH + 1] = "DEF", he[RP_ERROR_LENGTH] = {};
    const std::string path = (dataDir / "fluids" / file).string();
    std::strncpy(hf, path.c_str(), sizeof hf - 1);
    const std::string bnc = (dataDir / "fluids" / "hmx.bnc").string();
    std::strncpy(hm, bnc.c_str(), sizeof hm - 1);
    SETUPdll(&nc, hf, hm, hr, &ierr, he, RP_FILES_LENGTH, RP_PATH_LENGTH, RP_REF_LENGTH, RP_ERROR_LENGTH);
    if (ierr) std::printf("setup %s: %s\n", file.c_str(), he);
    return ierr == 0;
}

bool SetupMix(const fs::path& dataDir, const std::string& name, std::vector<double>& z) {
    int ierr = 0, ncc = 0;
    char hmx[RP_PATH_LENGTH] = {}, hm[RP_PATH_LENGTH] = {}, hr[RP_REF_LENGTH + 1] = "DEF", he[RP_ERROR_LENGTH] = {};
    std::vector<char> hf(RP_FILES_LENGTH, 0);
    const std::string path = (dataDir / "mixtures" / (name + ".MIX")).string();
    std::strncpy(hmx, path.c_str(), sizeof hmx - 1);
    const std::string bnc = (dataDir / "fluids" / "hmx.bnc").string();
    std::strncpy(hm, bnc.c_str(), sizeof hm - 1);
    double x[RP_MAX_COMPONENTS] = {};
    SETMIXdll(hmx, hm, hr, &ncc, hf.data(), x, &ierr, he, RP_PATH_LENGTH, RP_PATH_LENGTH, RP_REF_LENGTH,
              RP_FILES_LENGTH, RP_ERROR_LENGTH);
    if (ierr) {
        std::printf("setmix %s: %s\n", name.c_str(), he);
        return false;
    }
    z.assign(x, x + ncc);
    return true;
}

struct Sat {
    bool ok;
    double P, Dl, Dv;
};

Sat SatT(double T, double* z, int kph) {
    Sat s{};
    int ierr = 0;
    char he[RP_ERROR_LENGTH];
    double xl[RP_MAX_COMPONENTS], xv[RP_MAX_COMPONENTS];
    double t = T;
    SATTdll(&t, z, &kph, &s.P, &s.Dl, &s.Dv, xl, xv, &ierr, he, RP_ERROR_LENGTH);
    s.ok = ierr == 0;
    return s;
}

void Therm(double T, double D, double* z, double& h, double& s, double& cp) {
    double t = T, d = D, p, e, cv, w, hjt;
    THERMdll(&t, &d, z, &p, &e, &h, &s, &cv, &cp, &w, &hjt);
}

double Pct(double model, double ref) { return 100.0 * (model - ref) / ref; }

// A deviation in % of the model from the reference; reference gaps (nan) are
// skipped, model failures count as 999.
void AddDev(Worst& w, double model, double ref, bool high) {
    if (std::isnan(ref)) return;
    w.Add(Pct(model, ref), high);
}

// REPORT_ROWS=<percent> lists every reference row deviating by more.
double RowLimit() {
    const char* v = std::getenv("REPORT_ROWS");
    return v ? std::atof(v) : 0.0;
}

void ReportFluid(const std::string& label, const fs::path& refDir, const std::string& refName,
                 std::vector<double> z, double Tc, bool mixture, double M) {
    const Table sat = ReadTsv(refDir / (refName + ".saturation.tsv"));
    const auto rows = SatRows(sat);
    Worst wP, wPd, wRl, wRv, wRvDew, wL, wCl, wCv, wDh, wGlide;
    const bool pseudo = refName.find("pseudo") != std::string::npos;
    double wmm = M;
    double h0m = NAN, h0r = NAN;
    for (const auto& r : rows) {
        const bool high = r.T > 0.85 * Tc;
        const Sat b = SatT(r.T, z.data(), 1);
        const Sat d = mixture ? SatT(r.T, z.data(), 2) : b;
        if (!b.ok || !d.ok) {
            wP.Add(NAN, high);
            if (RowLimit() > 0) std::printf("  %s sat T %.2f failed\n", label.c_str(), r.T);
            continue;
        }
        const double Pref = mixture ? r.Pb : (refName.find("pseudo") != std::string::npos ? std::sqrt(r.Pb * r.Pd) : r.Pb);
        AddDev(wP, b.P, Pref, high);
        if (mixture) AddDev(wPd, d.P, r.Pd, high);
        AddDev(wRl, b.Dl * wmm, r.rl, high);
        AddDev(wRv, d.Dv * wmm, r.rv, high);
        if (pseudo && r.Pb > 1.01 * r.Pd) {
            // A pseudo-pure fluid has one saturation pressure; the blend's dew
            // vapour is compared at the blend's dew pressure instead.
            double t = r.T, p = r.Pd * (1.0 - 1e-9), D, Dl, Dv, x[20], y[20], q, e, h, s, cv, cp, w;
            int ierr = 0;
            char he[RP_ERROR_LENGTH];
            TPFLSHdll(&t, &p, z.data(), &D, &Dl, &Dv, x, y, &q, &e, &h, &s, &cv, &cp, &w, &ierr, he, RP_ERROR_LENGTH);
            AddDev(wRvDew, ierr ? NAN : D * wmm, r.rv, high);
        }
        double hl, sl, cpl, hv, sv, cpv;
        Therm(r.T, b.Dl, z.data(), hl, sl, cpl);
        Therm(r.T, d.Dv, z.data(), hv, sv, cpv);
        AddDev(wL, (hv - hl) / wmm, r.hv - r.hl, high);
        AddDev(wCl, cpl / wmm, r.cpl, high);
        AddDev(wCv, cpv / wmm, r.cpv, high);
        if (RowLimit() > 0 && (std::fabs(Pct(cpl / wmm, r.cpl)) > RowLimit() || std::fabs(Pct(cpv / wmm, r.cpv)) > RowLimit() ||
                               std::fabs(Pct(b.Dl * wmm, r.rl)) > RowLimit() || std::fabs(Pct(d.Dv * wmm, r.rv)) > RowLimit()))
            std::printf("  %s sat T %.2f (Tr %.3f) rhoL %+.2f rhoV %+.2f cpL %+.2f cpV %+.2f\n", label.c_str(), r.T, r.T / Tc,
                        Pct(b.Dl * wmm, r.rl), Pct(d.Dv * wmm, r.rv), Pct(cpl / wmm, r.cpl), Pct(cpv / wmm, r.cpv));
        if (std::isnan(h0m)) h0m = hl / wmm, h0r = r.hl;
        // enthalpy of the saturated liquid relative to the first row, in % of the latent heat
        wDh.Add(100.0 * ((hl / wmm - h0m) - (r.hl - h0r)) / (r.hv - r.hl), high);
    }
    // Glide at the reference's bubble pressures: dew T minus bubble T.
    if (mixture) {
        for (const auto& r : rows) {
            const bool high = r.T > 0.85 * Tc;
            if (std::isnan(r.Pb)) continue;
            double Tb = 0, Td = 0, P = r.Pb, Dl, Dv, xl[20], xv[20];
            int ierr = 0, k1 = 1, k2 = 2;
            char he[RP_ERROR_LENGTH];
            SATPdll(&P, z.data(), &k1, &Tb, &Dl, &Dv, xl, xv, &ierr, he, RP_ERROR_LENGTH);
            if (ierr) {
                wGlide.Add(NAN, high);
                continue;
            }
            SATPdll(&P, z.data(), &k2, &Td, &Dl, &Dv, xl, xv, &ierr, he, RP_ERROR_LENGTH);
            if (ierr) {
                wGlide.Add(NAN, high);
                continue;
            }
            // reference dew T at the bubble pressure P: interpolate the dew curve in ln P
            double TdRef = NAN;
            for (std::size_t i = 1; i < rows.size(); ++i)
                if (rows[i - 1].Pd <= P && rows[i].Pd > P) {
                    const double w = std::log(P / rows[i - 1].Pd) / std::log(rows[i].Pd / rows[i - 1].Pd);
                    TdRef = rows[i - 1].T + w * (rows[i].T - rows[i - 1].T);
                }
            if (std::isnan(TdRef)) continue;
            wGlide.Add((Td - Tb) - (TdRef - r.T), high);
        }
    }
    // Single phase: density and cp.
    Worst wSr, wScp, wScpCold, wScpHot;
    const Table sp = ReadTsv(refDir / (refName + ".single-phase.tsv"));
    const int cT = sp.Col("T_K"), cP = sp.Col("P_kPa"), cR = sp.Col("rho"), cC = sp.Col("cp");
    for (const auto& r : sp.rows) {
        double t = r[cT], p = r[cP], D, Dl, Dv, x[20], y[20], q, e, h, s, cv, cp, w;
        int ierr = 0;
        char he[RP_ERROR_LENGTH];
        TPFLSHdll(&t, &p, z.data(), &D, &Dl, &Dv, x, y, &q, &e, &h, &s, &cv, &cp, &w, &ierr, he, RP_ERROR_LENGTH);
        const bool high = t > 0.85 * Tc;
        if (t < 233.14 && ierr) continue;  // below the triple point, refused as it must be
        if (ierr) {
            wSr.Add(NAN, high);
            if (RowLimit() > 0) std::printf("  %s 1ph T %.2f P %.1f failed: %s\n", label.c_str(), t, p, he);
            continue;
        }
        // The accuracy aims hold from -40 C to 0.95 Tc; rows outside are
        // reported apart.
        if (t < 233.14) {
            AddDev(wScpCold, cp / wmm, r[cC], false);
            continue;
        }
        if (t > 0.95 * Tc) {
            AddDev(wScpHot, cp / wmm, r[cC], true);
            continue;
        }
        AddDev(wSr, D * wmm, r[cR], high);
        AddDev(wScp, cp / wmm, r[cC], high);
        if (RowLimit() > 0 && (std::fabs(Pct(D * wmm, r[cR])) > RowLimit() || std::fabs(Pct(cp / wmm, r[cC])) > RowLimit()))
            std::printf("  %s 1ph T %.2f P %.1f rho %.2f/%.2f cp %.4f/%.4f q %g\n", label.c_str(), t, p, D * wmm, r[cR],
                        cp / wmm, r[cC], q);
    }
    std::printf("%-14s Psat %5.2f/%5.2f", label.c_str(), wP.lo, wP.hi);
    if (mixture) std::printf(" Pdew %5.2f/%5.2f", wPd.lo, wPd.hi);
    std::printf(" rhoL %5.2f/%5.2f rhoV %5.2f/%5.2f hlv %5.2f/%5.2f cpL %5.2f/%5.2f cpV %5.2f/%5.2f dhL %5.2f/%5.2f",
                wRl.lo, wRl.hi, wRv.lo, wRv.hi, wL.lo, wL.hi, wCl.lo, wCl.hi, wCv.lo, wCv.hi, wDh.lo, wDh.hi);
    std::printf(" | 1ph rho %5.2f/%5.2f cp %5.2f/%5.2f (below -40 C %5.2f, above 0.95 Tc %5.2f)", wSr.lo, wSr.hi,
                wScp.lo, wScp.hi, wScpCold.lo, wScpHot.hi);
    if (pseudo) std::printf(" | rhoV at dew P %5.2f/%5.2f", wRvDew.lo, wRvDew.hi);
    if (mixture) std::printf(" | glide K %4.2f/%4.2f", wGlide.lo, wGlide.hi);
    std::printf("\n");
}

const std::vector<std::string>& MixtureNames() {
    static const std::vector<std::string> m = {"R404A", "R407A", "R407C", "R410A", "R447A", "R447B", "R452B",
                                               "R454A", "R454B", "R455A", "R444B", "R507A", "R510A", "R512A"};
    return m;
}

void Report(const fs::path& refDir, const fs::path& dataDir, const std::string& only) {
    std::printf("worst |deviation| in %% (up to 0.85 Tc / above), glide in K\n");
    for (const auto& s : FluidEntries()) {
        if (!only.empty() && only != s.file) continue;
        const std::string file = s.file + (s.pseudo ? ".PPF" : ".fld");
        if (!SetupPure(dataDir, file)) continue;
        double z[1] = {1.0}, wmm;
        WMOLdll(z, &wmm);
        double tc, pc, dc;
        int ierr;
        char he[RP_ERROR_LENGTH];
        CRITPdll(z, &tc, &pc, &dc, &ierr, he, RP_ERROR_LENGTH);
        ReportFluid(s.file, refDir, s.ref, {1.0}, tc, false, wmm);
    }
    for (const auto& m : MixtureNames()) {
        if (!only.empty() && only != m) continue;
        std::vector<double> z;
        if (!SetupMix(dataDir, m, z)) continue;
        double wmm, tc, pc, dc;
        WMOLdll(z.data(), &wmm);
        int ierr;
        char he[RP_ERROR_LENGTH];
        CRITPdll(z.data(), &tc, &pc, &dc, &ierr, he, RP_ERROR_LENGTH);
        z.resize(RP_MAX_COMPONENTS, 0.0);
        ReportFluid(m, refDir, m, z, tc, true, wmm);
    }
}

// Fits one k0 per binary pair (and a temperature slope k1 for pairs that
// occur as binary blends) to the bubble and dew pressures of all blends.
void FitMixtures(const fs::path& refDir, const fs::path& srcDir, const fs::path& dataDir) {
    struct Blend {
        std::string name;
        CubicMixture mix;
        std::vector<double> z;
        std::vector<SatRow> rows;
        double Tc = 0.0;
        std::array<double, 3> nearCritical{};  // T, bubble and dew pressure extrapolated
    };
    std::vector<Blend> blends;
    std::vector<std::string> pairs;
    std::map<std::string, bool> binaryPair;
    for (const auto& m : MixtureNames()) {
        Blend b;
        b.name = m;
        const MixtureFile mf = ReadMixtureFile(dataDir / "mixtures" / (m + ".MIX"));
        for (const auto& f : mf.files) {
            b.mix.components.push_back(ReadFluidFile(dataDir / "fluids" / f));
            b.mix.components.back().UseMixtureSet();
        }
        b.mix.ResetInteraction();
        b.z = mf.x;
        b.Tc = mf.Tc;
        const auto rows = SatRows(ReadTsv(refDir / (m + ".saturation.tsv")));
        for (std::size_t i = 0; i < rows.size(); i += 2) b.rows.push_back(rows[i]);
        // The reference lines end short of the blend's critical point; their
        // last rows extrapolated in (1/T, ln P) keep the model's critical
        // region where it belongs (a mixture critical point that falls too
        // low leaves the top of the saturation line without an answer).
        {
            std::vector<const SatRow*> last;
            for (auto it = rows.rbegin(); it != rows.rend() && last.size() < 3; ++it)
                if (std::isfinite(it->Pb) && std::isfinite(it->Pd)) last.push_back(&*it);
            const double Tx = std::min(0.97 * b.Tc, b.Tc - 3.0);
            if (last.size() == 3 && Tx > last[0]->T + 3.0) {
                auto extrapolate = [&](auto pick) {
                    std::vector<std::vector<double>> basis;
                    std::vector<double> y, w;
                    for (const SatRow* r : last) {
                        basis.push_back({1.0, 1.0 / r->T});
                        y.push_back(std::log(pick(*r)));
                        w.push_back(1.0);
                    }
                    const auto c = LinearFit(basis, y, w);
                    return std::exp(c[0] + c[1] / Tx);
                };
                b.nearCritical = {Tx, extrapolate([](const SatRow& r) { return r.Pb; }),
                                  extrapolate([](const SatRow& r) { return r.Pd; })};
            }
        }
        for (std::size_t i = 0; i < b.mix.Count(); ++i)
            for (std::size_t j = i + 1; j < b.mix.Count(); ++j) {
                const std::string key = PairKey(b.mix.components[i].name, b.mix.components[j].name);
                if (std::find(pairs.begin(), pairs.end(), key) == pairs.end()) pairs.push_back(key);
                if (b.mix.Count() == 2) binaryPair[key] = true;
            }
        blends.push_back(std::move(b));
    }
    // Parameter layout: k0 of every pair, then k1 of the binary pairs.
    std::vector<std::string> slopePairs;
    for (const auto& p : pairs)
        slopePairs.push_back(p);  // every pair gets a temperature slope
    auto apply = [&](const std::vector<double>& q) {
        for (auto& b : blends)
            for (std::size_t i = 0; i < b.mix.Count(); ++i)
                for (std::size_t j = 0; j < b.mix.Count(); ++j) {
                    if (i == j) continue;
                    const std::string key = PairKey(b.mix.components[i].name, b.mix.components[j].name);
                    const auto k = std::find(pairs.begin(), pairs.end(), key) - pairs.begin();
                    const auto s = std::find(slopePairs.begin(), slopePairs.end(), key) - slopePairs.begin();
                    b.mix.kij[i][j].k0 = q[k];
                    b.mix.kij[i][j].k1 = (s < static_cast<long>(slopePairs.size())) ? q[pairs.size() + s] : 0.0;
                    const std::size_t v = pairs.size() + slopePairs.size() + 2 * static_cast<std::size_t>(k);
                    b.mix.kij[i][j].v1 = q[v];
                    b.mix.kij[i][j].v2 = q[v + 1];
                }
    };
    auto res = [&](const std::vector<double>& q) {
        apply(q);
        std::vector<double> out;
        for (auto& b : blends) {
            Equilibrium eq(b.mix);
            if (b.nearCritical[0] > 0.0) {
                SaturationResult sb, sd;
                std::string err;
                const bool okb = eq.SaturationAtT(b.nearCritical[0], b.z, 1, sb, err);
                const bool okd = eq.SaturationAtT(b.nearCritical[0], b.z, 2, sd, err);
                out.push_back(okb ? 30.0 * std::log(sb.P / b.nearCritical[1]) : 30.0);
                out.push_back(okd ? 30.0 * std::log(sd.P / b.nearCritical[2]) : 30.0);
            }
            for (const auto& r : b.rows) {
                SaturationResult sb, sd;
                std::string err;
                const bool okb = eq.SaturationAtT(r.T, b.z, 1, sb, err);
                const bool okd = okb && eq.SaturationAtT(r.T, b.z, 2, sd, err);
                out.push_back(okb ? 100.0 * std::log(sb.P / r.Pb) : 50.0);
                out.push_back(okd ? 100.0 * std::log(sd.P / r.Pd) : 50.0);
                // the glide is the difference: weight it on its own as well
                out.push_back(okd ? 300.0 * (std::log(sb.P / sd.P) - std::log(r.Pb / r.Pd)) : 50.0);
                // the dew vapour's density and heat capacity carry the cross
                // second-virial terms
                if (okd && r.T < 0.9 * b.Tc) {
                    const PhaseState V = b.mix.StateTV(r.T, 1.0 / sd.Dv, b.z);
                    const PhaseState L = b.mix.StateTV(r.T, 1.0 / sb.Dl, b.z);
                    const double M = b.mix.MolarMass(b.z);
                    out.push_back(100.0 * (sd.Dv * M / r.rv - 1.0));
                    out.push_back(100.0 * (V.cp / M / r.cpv - 1.0));
                    // and the bubble liquid's heat capacity, with half the weight
                    out.push_back(50.0 * (L.cp / M / r.cpl - 1.0));
                } else {
                    out.push_back(okd ? 0.0 : 50.0);
                    out.push_back(okd ? 0.0 : 50.0);
                    out.push_back(okd ? 0.0 : 50.0);
                }
            }
        }
        for (double v : q) out.push_back(5.0 * v);
        return out;
    };
    std::vector<double> q(pairs.size() + slopePairs.size() + 2 * pairs.size(), 0.0);
    LevenbergMarquardt(res, q, 60);
    std::ofstream o(srcDir / "fluids" / "hmx.bnc");
    o << "# Binary interaction parameters of the one-fluid Peng-Robinson mixing rule,\n"
         "# fitted to bubble and dew pressures of the blends:\n"
         "#   KIJ <fluid> <fluid> k0 k1   with k_ij = k0 + k1 (T/K - 273.15)/100\n"
         "# and the pairs' cross second-virial terms, fitted with them to the dew vapour's\n"
         "# density and heat capacity (and the bubble liquid's heat capacity):\n"
         "#   VIR <fluid> <fluid> v1 v2   A/RT += x_i x_j (v1 u + v2 u^2) d exp(-d^2),\n"
         "#   u = Tr/T - 1 and d = Vr/V with the mixture's reducing temperature and volume\n"
         "# Pairs not listed interact with k_ij = 0.\n";
    char buf[256];
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const auto bar = pairs[i].find('|');
        const auto s = std::find(slopePairs.begin(), slopePairs.end(), pairs[i]) - slopePairs.begin();
        const double k1 = (s < static_cast<long>(slopePairs.size())) ? q[pairs.size() + s] : 0.0;
        std::snprintf(buf, sizeof buf, "KIJ %s %s %.6f %.6f\n", pairs[i].substr(0, bar).c_str(),
                      pairs[i].substr(bar + 1).c_str(), q[i], k1);
        o << buf;
        std::printf("%s", buf);
        const std::size_t v = pairs.size() + slopePairs.size() + 2 * i;
        std::snprintf(buf, sizeof buf, "VIR %s %s %.6f %.6f\n", pairs[i].substr(0, bar).c_str(),
                      pairs[i].substr(bar + 1).c_str(), q[v], q[v + 1]);
        o << buf;
        std::printf("%s", buf);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: refprop_fit fit|fitmix|report <reference dir> <dir> [...]\n");
        return 2;
    }
    const std::string mode = argv[1];
    const fs::path refDir = argv[2];
    try {
        if (mode == "fit") {
            const auto consts = ReadConstants(refDir);
            const auto cps = ReadIdealCp(refDir);
            const std::string only = argc > 4 ? argv[4] : "";
            for (auto s : FluidEntries()) {
                if (!only.empty() && only != s.file) continue;
                // Trial settings of the pure fluid's fit, for tuning by hand.
                auto env = [](const char* name, auto& v) {
                    if (const char* e = std::getenv(name)) v = static_cast<std::decay_t<decltype(v)>>(std::atof(e));
                };
                env("FIT_NCRIT", s.fit.nCrit);
                env("FIT_NODD", s.fit.nOdd);
                env("FIT_WCRIT", s.fit.wCrit);
                env("FIT_NRES", s.fit.nRes);
                env("FIT_WRHOV", s.fit.wRhoV);
                env("FIT_W1PH", s.fit.w1ph);
                env("FIT_WCPVCOLD", s.fit.wCpVCold);
                env("FIT_WWIGGLE", s.fit.wWiggle);
                env("FIT_WIGGLEFROM", s.fit.wiggleFrom);
                env("FIT_NVAP", s.fit.nVap);
                env("FIT_AIMK", s.fit.aimK);
                env("FIT_AIMAT", s.fit.aimAt);
                FitPure(s, refDir, argv[3], consts, cps);
            }
            return 0;
        }
        if (mode == "fitmix" && argc >= 5) {
            FitMixtures(refDir, argv[3], argv[4]);
            return 0;
        }
        if (mode == "report") {
            Report(refDir, argv[3], argc > 4 ? argv[4] : "");
            return 0;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 2;
}
