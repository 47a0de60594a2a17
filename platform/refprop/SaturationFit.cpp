#include "platform/refprop/SaturationFit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <numbers>

namespace rplib {

bool fitSaturationExpansions(const HelmholtzModel& model, const SaturationFitOptions& options,
                             SaturationExpansions& out, SaturationFitReport& report, std::string& error) {
    const HelmholtzEquation& eq = model.Equation();
    if (eq.saturation != SaturationRule::EqualGibbs) {
        error = "only a pure fluid's saturation is fitted";
        return false;
    }
    const int N = options.degree;
    if (N < 2 || N > 64 || !(options.tolerance > 0) || !(options.top > 0 && options.top < 0.1)) {
        error = "fit options out of range";
        return false;
    }
    const std::size_t n = static_cast<std::size_t>(N + 1);
    std::vector<double> nodes(n), checks(static_cast<std::size_t>(N));
    for (int j = 0; j <= N; ++j) nodes[static_cast<std::size_t>(j)] = std::cos(std::numbers::pi * j / N);
    for (int j = 0; j < N; ++j) checks[static_cast<std::size_t>(j)] = std::cos(std::numbers::pi * (j + 0.5) / N);

    // ln p, rhoL and ln rhoV of the exact equilibrium at T, started from the
    // solved state nearest below T carried along the coexistence curve's
    // root shape (the ancillaries lose their footing close to Tc), or
    // from the ancillaries if that start fails.
    std::map<double, std::pair<double, double>> solved;
    auto exact = [&](double T, double v[3]) {
        double P = 0, rl = 0, rv = 0;
        ++report.solves;
        auto it = solved.lower_bound(T);
        if (it != solved.begin()) {
            --it;
            const double f = std::sqrt((eq.Tc - T) / (eq.Tc - it->first));
            rl = eq.rhoc + (it->second.first - eq.rhoc) * f;
            rv = eq.rhoc + (it->second.second - eq.rhoc) * f;
        }
        bool ok = model.ExactSaturationAtT(T, P, rl, rv);
        if (!ok) {
            rl = rv = 0;
            ok = model.ExactSaturationAtT(T, P, rl, rv);
        }
        if (!ok || !(P > 0) || !(rv > 0)) {
            char buf[120];
            std::snprintf(buf, sizeof buf, "no exact saturation at %.12g K", T);
            error = buf;
            return false;
        }
        solved[T] = {rl, rv};
        v[0] = std::log(P);
        v[1] = rl;
        v[2] = std::log(rv);
        return true;
    };

    std::vector<SaturationExpansions::Interval> intervals;
    std::vector<double> coef;
    std::vector<double> f(3 * n), c(3 * n);
    // An interval whose halves fit no better than itself has reached the
    // rounding of the exact values (the liquid's pressure is a small
    // difference of large terms): it is accepted within a wider bound.
    std::function<bool(double, double, int, double)> fit = [&](double a, double b, int depth, double parent) {
        const double mid = 0.5 * (a + b), half = 0.5 * (b - a);
        for (std::size_t j = 0; j < n; ++j) {
            double v[3];
            // The ends exactly, the others through the node's cosine.
            const double T = j == 0 ? b : (j == n - 1 ? a : mid + half * nodes[j]);
            if (!exact(T, v)) return false;
            for (std::size_t q = 0; q < 3; ++q) f[q * n + j] = v[q];
        }
        // Coefficients through the nodes: the discrete cosine transform of
        // the values, the end terms halved.
        for (std::size_t q = 0; q < 3; ++q)
            for (std::size_t k = 0; k < n; ++k) {
                double sum = 0.0;
                for (std::size_t j = 0; j < n; ++j) {
                    const double w = (j == 0 || j == n - 1) ? 0.5 : 1.0;
                    sum += w * f[q * n + j] * std::cos(std::numbers::pi * static_cast<double>(j * k) / N);
                }
                c[q * n + k] = sum * 2.0 / N * ((k == 0 || k == n - 1) ? 0.5 : 1.0);
            }
        double worst = 0.0;
        for (double x : checks) {
            double v[3];
            if (!exact(mid + half * x, v)) return false;
            const double dp = std::fabs(chebyshevValue(&c[0], N + 1, x) - v[0]);
            const double dl = std::fabs(chebyshevValue(&c[n], N + 1, x) / v[1] - 1.0);
            const double dv = std::fabs(chebyshevValue(&c[2 * n], N + 1, x) - v[2]);
            worst = std::max({worst, dp, dl, dv});
        }
        const bool roundingBound = worst > 0.5 * parent && worst <= options.roundingTolerance;
        if (worst > options.tolerance && !roundingBound) {
            if (depth > 60 || half < 1e-10 * b) {
                char buf[160];
                std::snprintf(buf, sizeof buf, "no fit within %.3g between %.12g and %.12g K (%.3g)",
                              options.tolerance, a, b, worst);
                error = buf;
                return false;
            }
            return fit(a, mid, depth + 1, worst) && fit(mid, b, depth + 1, worst);
        }
        report.worst = std::max(report.worst, worst);
        SaturationExpansions::Interval iv;
        iv.Ta = a;
        iv.Tb = b;
        intervals.push_back(iv);
        coef.insert(coef.end(), c.begin(), c.end());
        return true;
    };
    const double Tb = eq.Tc * (1.0 - options.top);
    if (!(Tb > eq.Ttriple) || !fit(eq.Ttriple, Tb, 0, 1e300)) {
        if (error.empty()) error = "the triple point lies above the top of the range";
        return false;
    }
    out = SaturationExpansions(N, std::move(intervals), std::move(coef));
    return true;
}

}  // namespace rplib
