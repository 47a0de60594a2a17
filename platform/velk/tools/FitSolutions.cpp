// Fits the coefficients of the aqueous-solution correlations in
// SolutionFits.h to a table of secondary-coolant properties.
//
// Development program, left out of the default build:
//
//   cmake --build <build dir> --target velk_fit_solutions     (or mira_dev_tools)
//   <build dir>/platform/velk/velk_fit_solutions coolants.tsv > platform/velk/SolutionFits.h
//
// Input: a tab-separated table with the columns fluid, mass percent, T [C],
// density [kg/m3], cp [kJ/(kg K)], conductivity [W/(m K)], viscosity [Pa s],
// freezing point [C]; '#' lines are comments, the first other line names the
// columns, rows with "nan" are outside the correlation's range and skipped.
//
// Each property is a polynomial in u = (x - xMid) / xHalf and v = (t - tMid) /
// tHalf (x mass percent, t in C), viscosity as ln(mu). Pure water (x = 0) from
// the library's own water formulation is added every 5 K from 0 C to the top
// temperature, so that each fit ends on water. The degrees are chosen per
// property as the smallest set whose worst relative deviation is within 10 %
// of the best one found; the freezing point is the polynomial through the
// origin and the tabulated points that leaves water with the slope of the
// dilute limit. The deviation report goes to stderr.

#include "platform/velk/VelkCore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Point {
    double x, t, rho, cp, k, mu;
};

struct Solution {
    std::string key;      // name in the data file
    std::string name;     // identifier in the generated header
    int id;               // fluid id of the library
    double xMax;          // mass percent
    double tMax;          // C
    double molarMass;     // g/mol of the additive
    double ions;          // particles per dissolved molecule at infinite dilution
    std::vector<Point> points;
    std::map<double, double> freezing;  // mass percent -> C
};

struct Term {
    int i, j;
    double c;
};

using Vector = std::vector<double>;

// Least squares by Householder QR; a is rows x cols, row major.
Vector LeastSquares(std::vector<Vector> a, Vector b)
{
    const size_t m = a.size();
    const size_t n = a[0].size();
    for (size_t k = 0; k < n; ++k) {
        double norm = 0.0;
        for (size_t r = k; r < m; ++r) norm += a[r][k] * a[r][k];
        norm = std::sqrt(norm);
        if (norm == 0.0) continue;
        const double alpha = a[k][k] > 0 ? -norm : norm;
        Vector v(m, 0.0);
        for (size_t r = k; r < m; ++r) v[r] = a[r][k];
        v[k] -= alpha;
        double vv = 0.0;
        for (size_t r = k; r < m; ++r) vv += v[r] * v[r];
        if (vv == 0.0) continue;
        for (size_t c = k; c < n; ++c) {
            double s = 0.0;
            for (size_t r = k; r < m; ++r) s += v[r] * a[r][c];
            s = 2.0 * s / vv;
            for (size_t r = k; r < m; ++r) a[r][c] -= s * v[r];
        }
        double s = 0.0;
        for (size_t r = k; r < m; ++r) s += v[r] * b[r];
        s = 2.0 * s / vv;
        for (size_t r = k; r < m; ++r) b[r] -= s * v[r];
    }
    Vector x(n, 0.0);
    for (size_t k = n; k-- > 0;) {
        double s = b[k];
        for (size_t c = k + 1; c < n; ++c) s -= a[k][c] * x[c];
        x[k] = s / a[k][k];
    }
    return x;
}

struct Scaling {
    double xMid, xHalf, tMid, tHalf;
};

double Evaluate(const std::vector<Term>& terms, const Scaling& s, double x, double t)
{
    const double u = (x - s.xMid) / s.xHalf;
    const double v = (t - s.tMid) / s.tHalf;
    double sum = 0.0;
    for (const Term& term : terms) sum += term.c * std::pow(u, term.i) * std::pow(v, term.j);
    return sum;
}

// Fits one property; 'log' fits ln(value). Returns the terms and the worst
// relative deviation over the points.
std::vector<Term> FitProperty(const std::vector<Point>& pts, const Scaling& s, double Point::*field,
                              bool log, int maxI, double& worst)
{
    struct Candidate {
        std::vector<Term> terms;
        double worst;
    };
    std::vector<Candidate> candidates;
    for (int ni = 1; ni <= maxI; ++ni) {
        for (int nj = 1; nj <= 4; ++nj) {
            for (int nmax = std::max(ni, nj); nmax <= ni + nj; ++nmax) {
                std::vector<Term> terms;
                for (int i = 0; i <= ni; ++i)
                    for (int j = 0; j <= nj; ++j)
                        if (i + j <= nmax) terms.push_back({i, j, 0.0});
                if (terms.size() * 2 > pts.size()) continue;
                std::vector<Vector> a;
                Vector b;
                for (const Point& p : pts) {
                    const double u = (p.x - s.xMid) / s.xHalf;
                    const double v = (p.t - s.tMid) / s.tHalf;
                    const double value = p.*field;
                    // Relative least squares: scale each row by the value.
                    const double w = log ? 1.0 : 1.0 / value;
                    Vector row;
                    for (const Term& term : terms) row.push_back(w * std::pow(u, term.i) * std::pow(v, term.j));
                    a.push_back(row);
                    b.push_back(w * (log ? std::log(value) : value));
                }
                const Vector c = LeastSquares(a, b);
                for (size_t n = 0; n < terms.size(); ++n) terms[n].c = c[n];
                double dev = 0.0;
                for (const Point& p : pts) {
                    double f = Evaluate(terms, s, p.x, p.t);
                    if (log) f = std::exp(f);
                    dev = std::max(dev, std::fabs(f / (p.*field) - 1.0));
                }
                candidates.push_back({terms, dev});
            }
        }
    }
    double best = 1e300;
    for (const Candidate& c : candidates) best = std::min(best, c.worst);
    const Candidate* pick = nullptr;
    for (const Candidate& c : candidates) {
        if (c.worst > 1.1 * best + 1e-5) continue;
        if (!pick || c.terms.size() < pick->terms.size()) pick = &c;
    }
    worst = pick->worst;
    return pick->terms;
}

void PrintTerms(const std::string& name, const std::vector<Term>& terms)
{
    std::printf("constexpr FitTerm %s[] = {\n", name.c_str());
    for (const Term& t : terms) std::printf("    {%d, %d, %.17g},\n", t.i, t.j, t.c);
    std::printf("};\n");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s coolants.tsv > SolutionFits.h\n", argv[0]);
        return 2;
    }
    std::vector<Solution> solutions = {
        {"propylene-glycol", "PropyleneGlycol", 2, 50.0, 80.0, 76.094, 1.0, {}, {}},
        {"ethylene-glycol", "EthyleneGlycol", 3, 50.0, 80.0, 62.068, 1.0, {}, {}},
        {"sodium-chloride", "SodiumChloride", 4, 20.0, 40.0, 58.443, 2.0, {}, {}},
        {"calcium-chloride", "CalciumChloride", 5, 25.0, 40.0, 110.98, 3.0, {}, {}},
        {"methanol", "MethylAlcohol", 6, 30.0, 40.0, 32.042, 1.0, {}, {}},
        {"ethanol", "EthylAlcohol", 7, 30.0, 40.0, 46.069, 1.0, {}, {}},
    };
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (header) {
            header = false;
            continue;
        }
        std::istringstream row(line);
        std::string fluid, fields[7];
        row >> fluid;
        for (std::string& f : fields) row >> f;
        for (Solution& s : solutions) {
            if (s.key != fluid) continue;
            const double x = std::stod(fields[0]);
            s.freezing[x] = std::stod(fields[6]);
            if (fields[2] == "nan") continue;
            s.points.push_back({x, std::stod(fields[1]), std::stod(fields[2]), std::stod(fields[3]) * 1000.0,
                                std::stod(fields[4]), std::stod(fields[5])});
        }
    }

    std::printf("// Coefficients of the aqueous-solution correlations: least-squares fits to\n"
                "// the published secondary-coolant correlations, ending on pure water.\n"
                "// Generated by tools/FitSolutions.cpp; regenerate rather than edit.\n"
                "//\n"
                "// property = sum c * u^i * v^j, u = (x - xMid) / xHalf, v = (t - tMid) / tHalf,\n"
                "// x in mass percent, t in C; density kg/m3, cp J/(kg K), conductivity\n"
                "// W/(m K), viscosity as ln(Pa s). Freezing point [C] = sum a_k (x / 100)^k,\n"
                "// k = 1, 2, ...\n\n"
                "#pragma once\n\n"
                "#include \"platform/velk/SolutionModel.h\"\n\n"
                "namespace velk::fits {\n\n");
    for (Solution& s : solutions) {
        double tLo = 1e9;
        for (const Point& p : s.points) tLo = std::min(tLo, p.t);
        for (double t = 0.0; t <= s.tMax + 1e-9; t += 5.0) {
            const velk::LiquidProperties w = velk::WaterLiquid(t + 273.15);
            s.points.push_back({0.0, t, w.density, w.cp, w.conductivity, w.viscosity});
        }
        s.freezing[0.0] = 0.0;
        const Scaling sc{s.xMax / 2.0, s.xMax / 2.0, (tLo + s.tMax) / 2.0, (s.tMax - tLo) / 2.0};
        const int concentrations = static_cast<int>(s.freezing.size());
        const int maxI = std::min(3, concentrations - 2);
        double wr, wc, wk, wm;
        const auto rho = FitProperty(s.points, sc, &Point::rho, false, maxI, wr);
        const auto cp = FitProperty(s.points, sc, &Point::cp, false, maxI, wc);
        const auto k = FitProperty(s.points, sc, &Point::k, false, maxI, wk);
        const auto mu = FitProperty(s.points, sc, &Point::mu, true, maxI, wm);
        std::fprintf(stderr, "%-17s points %3zu  worst: rho %.3f%%  cp %.3f%%  k %.3f%%  mu %.3f%%\n",
                     s.key.c_str(), s.points.size(), 100 * wr, 100 * wc, 100 * wk, 100 * wm);

        // Freezing point through the origin and every tabulated concentration,
        // leaving water with the slope of the dilute limit (cryoscopic constant
        // of water 1.853 K kg/mol): the tabulated concentrations start well
        // above zero, and without that slope the curve can sag or bulge below
        // the first of them.
        const double slope = -1853.0 * s.ions / s.molarMass;  // K per unit mass fraction
        std::vector<double> xs, ts;
        for (const auto& [x, t] : s.freezing)
            if (x > 0.0) {
                xs.push_back(x / 100.0);
                ts.push_back(t - slope * x / 100.0);
            }
        std::vector<Vector> a;
        for (double x : xs) {
            Vector row;
            for (size_t n = 2; n <= xs.size() + 1; ++n) row.push_back(std::pow(x, static_cast<double>(n)));
            a.push_back(row);
        }
        Vector freeze = LeastSquares(a, ts);
        freeze.insert(freeze.begin(), slope);
        // The curve must fall steadily from 0 C, or a concentration between the
        // tabulated ones would get a wrong lower limit.
        double previous = 1.0;
        for (double x = 0.0; x <= s.xMax / 100.0 + 1e-12; x += 0.0025) {
            double tf = 0.0;
            for (size_t n = 0; n < freeze.size(); ++n) tf += freeze[n] * std::pow(x, static_cast<double>(n + 1));
            if (tf >= previous) std::fprintf(stderr, "  freezing curve not falling at %.4f\n", x);
            previous = tf;
        }

        std::printf("// %s: 0 .. %g mass percent, freezing point .. %g C.\n", s.key.c_str(), s.xMax, s.tMax);
        PrintTerms("k" + s.name + "Density", rho);
        PrintTerms("k" + s.name + "Cp", cp);
        PrintTerms("k" + s.name + "Conductivity", k);
        PrintTerms("k" + s.name + "LnViscosity", mu);
        std::printf("constexpr double k%sFreezing[] = {", s.name.c_str());
        for (size_t n = 0; n < freeze.size(); ++n) std::printf("%s%.17g", n ? ", " : "", freeze[n]);
        std::printf("};\n");
        std::printf("constexpr SolutionModel k%s = {\n    %g, %g, %.17g, %.17g, %.17g, %.17g,\n"
                    "    FIT_OF(k%sDensity), FIT_OF(k%sCp), FIT_OF(k%sConductivity), FIT_OF(k%sLnViscosity),\n"
                    "    k%sFreezing, sizeof(k%sFreezing) / sizeof(double)};\n\n",
                    s.name.c_str(), s.xMax, s.tMax, sc.xMid, sc.xHalf, sc.tMid, sc.tHalf, s.name.c_str(),
                    s.name.c_str(), s.name.c_str(), s.name.c_str(), s.name.c_str(), s.name.c_str());

        // Bumps between the tabulated concentrations show as a departure from
        // the straight line between neighbours; report the largest.
        double bump[4] = {0, 0, 0, 0};
        std::vector<double> cs;
        for (const auto& [x, t] : s.freezing) cs.push_back(x);
        for (size_t n = 0; n + 1 < cs.size(); ++n) {
            const double xm = 0.5 * (cs[n] + cs[n + 1]);
            double tf = 0.0;
            for (size_t q = 0; q < freeze.size(); ++q) tf += freeze[q] * std::pow(xm / 100.0, static_cast<double>(q + 1));
            for (double t = std::max(tf, 0.0 * tf); t <= s.tMax; t += 10.0) {
                const std::vector<Term>* fits[4] = {&rho, &cp, &k, &mu};
                for (int f = 0; f < 4; ++f) {
                    const double lo = Evaluate(*fits[f], sc, cs[n], t);
                    const double hi = Evaluate(*fits[f], sc, cs[n + 1], t);
                    const double mid = Evaluate(*fits[f], sc, xm, t);
                    const double lin = 0.5 * (lo + hi);
                    bump[f] = std::max(bump[f], f == 3 ? std::fabs(mid - lin) : std::fabs(mid / lin - 1.0));
                }
            }
        }
        std::fprintf(stderr, "  midpoint departure from linear: rho %.3f%% cp %.3f%% k %.3f%% lnmu %.4f\n",
                     100 * bump[0], 100 * bump[1], 100 * bump[2], bump[3]);
    }
    std::printf("}  // namespace velk::fits\n");
    return 0;
}
