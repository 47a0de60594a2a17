#include "platform/refprop/HelmholtzMixtureCritical.h"

#include <algorithm>
#include <cmath>

namespace rplib {

namespace {

// Smallest eigenvalue and its unit eigenvector of the symmetric m x m matrix
// a (row-major, destroyed), by cyclic Jacobi rotations: m is the number of
// components present, a handful, and the rotations need no tuning.
double smallestEigen(std::vector<double>& a, std::size_t m, std::vector<double>& w) {
    std::vector<double> v(m * m, 0.0);
    for (std::size_t i = 0; i < m; ++i) v[i * m + i] = 1.0;
    for (int sweep = 0; sweep < 60; ++sweep) {
        double off = 0, diag = 0;
        for (std::size_t i = 0; i < m; ++i) {
            diag += a[i * m + i] * a[i * m + i];
            for (std::size_t j = i + 1; j < m; ++j) off += a[i * m + j] * a[i * m + j];
        }
        if (off <= 1e-30 * diag || off == 0.0) break;
        for (std::size_t p = 0; p < m; ++p) {
            for (std::size_t q = p + 1; q < m; ++q) {
                const double apq = a[p * m + q];
                if (apq == 0.0) continue;
                const double theta = (a[q * m + q] - a[p * m + p]) / (2.0 * apq);
                const double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
                for (std::size_t k = 0; k < m; ++k) {
                    const double akp = a[k * m + p], akq = a[k * m + q];
                    a[k * m + p] = c * akp - s * akq;
                    a[k * m + q] = s * akp + c * akq;
                }
                for (std::size_t k = 0; k < m; ++k) {
                    const double apk = a[p * m + k], aqk = a[q * m + k];
                    a[p * m + k] = c * apk - s * aqk;
                    a[q * m + k] = s * apk + c * aqk;
                }
                for (std::size_t k = 0; k < m; ++k) {
                    const double vkp = v[k * m + p], vkq = v[k * m + q];
                    v[k * m + p] = c * vkp - s * vkq;
                    v[k * m + q] = s * vkp + c * vkq;
                }
            }
        }
    }
    std::size_t best = 0;
    for (std::size_t i = 1; i < m; ++i)
        if (a[i * m + i] < a[best * m + best]) best = i;
    w.resize(m);
    for (std::size_t k = 0; k < m; ++k) w[k] = v[k * m + best];
    return a[best * m + best];
}

// The residual chemical potentials mu^r_i at mole numbers N in the volume
// V = 1 / rho0 (one mole at the reference state): the intensive state is
// x = N / sum N at the density sum N / V.
void residualPotentials(const HelmholtzMixture& mix, double T, double V, const std::vector<double>& N,
                        std::vector<double>& mu) {
    double sum = 0;
    for (double v : N) sum += v;
    std::vector<double> x(N.size());
    for (std::size_t i = 0; i < N.size(); ++i) x[i] = N[i] / sum;
    mix.ResidualChemicalPotentials(mix.Residual(T, sum / V, x, true), x, mu);
}

}  // namespace

Criticality CriticalityAt(const HelmholtzMixture& mix, const std::vector<double>& z, double T, double rho,
                          bool withCubic, const std::vector<double>& reference) {
    const std::size_t n = mix.Count();
    std::vector<std::size_t> present;
    for (std::size_t i = 0; i < n; ++i)
        if (z[i] > 0.0) present.push_back(i);
    const std::size_t m = present.size();
    const double V = 1.0 / rho;
    Criticality c;
    // B_ij = delta_ij + sqrt(z_i z_j) d mu^r_i / dn_j, the derivative a
    // central difference with a step well inside the smaller fraction.
    std::vector<double> B(m * m, 0.0), N = z, up, down;
    for (std::size_t b = 0; b < m; ++b) {
        const std::size_t j = present[b];
        const double h = std::min(1e-5, 1e-2 * z[j]);
        N[j] = z[j] + h;
        residualPotentials(mix, T, V, N, up);
        N[j] = z[j] - h;
        residualPotentials(mix, T, V, N, down);
        N[j] = z[j];
        for (std::size_t a = 0; a < m; ++a) {
            const std::size_t i = present[a];
            B[a * m + b] = std::sqrt(z[i] * z[j]) * (up[i] - down[i]) / (2.0 * h);
        }
    }
    for (std::size_t a = 0; a < m; ++a) {
        for (std::size_t b = a + 1; b < m; ++b) B[a * m + b] = B[b * m + a] = 0.5 * (B[a * m + b] + B[b * m + a]);
        B[a * m + a] += 1.0;
    }
    std::vector<double> w;
    c.lambda = smallestEigen(B, m, w);
    c.u.assign(n, 0.0);
    for (std::size_t a = 0; a < m; ++a) c.u[present[a]] = std::sqrt(z[present[a]]) * w[a];
    double align = 0;
    if (reference.size() == n)
        for (std::size_t i = 0; i < n; ++i) align += c.u[i] * reference[i];
    else
        for (double v : c.u) align += v;
    if (align < 0)
        for (double& v : c.u) v = -v;
    if (!withCubic) return c;
    // C = d^2/ds^2 [u . mu(z + s u)] at s = 0: the ideal-gas part of mu_i is
    // ln(n_i / V) + f_i(T), whose part is -sum u_i^3 / z_i^2; the residual
    // part by a second difference (|u_i| <= sqrt(z_i) keeps z + s u positive).
    double zmin = 1.0;
    for (std::size_t i : present) zmin = std::min(zmin, z[i]);
    const double s = 1e-3 * std::sqrt(zmin);
    auto g = [&](double step) {
        std::vector<double> Ns(n, 0.0), mu;
        for (std::size_t i : present) Ns[i] = z[i] + step * c.u[i];
        residualPotentials(mix, T, V, Ns, mu);
        double sum = 0;
        for (std::size_t i : present) sum += c.u[i] * mu[i];
        return sum;
    };
    double ideal = 0;
    for (std::size_t i : present) ideal -= c.u[i] * c.u[i] * c.u[i] / (z[i] * z[i]);
    c.cubic = ideal + (g(s) - 2.0 * g(0.0) + g(-s)) / (s * s);
    return c;
}

namespace {

// The temperature of the stability limit (lambda = 0) at density rho, from
// the start T0: lambda rises with T, so step towards the root until it
// changes sign, then close the bracket.
bool stabilityLimitT(const HelmholtzMixture& mix, const std::vector<double>& z, double rho, double T0, double& T) {
    auto lambda = [&](double t) { return CriticalityAt(mix, z, t, rho, false).lambda; };
    double a = T0, fa = lambda(a);
    if (!std::isfinite(fa)) return false;
    double step = 1e-3 * T0;
    for (int it = 0; it < 40; ++it) {
        const double b = fa > 0 ? a - step : a + step;
        if (!(b > 0.2 * T0 && b < 5.0 * T0)) return false;
        const double fb = lambda(b);
        if (!std::isfinite(fb)) return false;
        if ((fa > 0) != (fb > 0)) return BracketRoot(lambda, a, b, fa, fb, 1e-10 * T0, T);
        a = b, fa = fb;
        step *= 1.5;
    }
    return false;
}

}  // namespace

bool SolveMixtureCritical(const HelmholtzMixture& mix, const std::vector<double>& z, double Tstart,
                          double rhoStart, MixtureCriticalPoint& c, std::string& err) {
    if (z.size() != mix.Count() || !(Tstart > 0) || !(rhoStart > 0)) {
        err = "critical point: bad composition or start";
        return false;
    }
    // C along the stability limit, each temperature solved from the last
    // one; the eigenvector's sign is held to the first one's.
    double Tlast = Tstart;
    std::vector<double> reference;
    bool limitFound = true;
    auto cubic = [&](double rho) {
        double T = 0;
        if (!stabilityLimitT(mix, z, rho, Tlast, T)) {
            limitFound = false;
            return std::nan("");
        }
        Tlast = T;
        const Criticality k = CriticalityAt(mix, z, T, rho, true, reference);
        if (reference.empty()) reference = k.u;
        return k.cubic;
    };
    const double rhoMax = mix.MaxDensity(z);
    double a = rhoStart, fa = cubic(a);
    if (!std::isfinite(fa)) {
        err = "critical point: no stability limit near the pseudo-critical point";
        return false;
    }
    // Step away from the start, in the direction in which |C| falls, until C
    // changes sign (it does at the critical density, from the vapour-like
    // to the liquid-like side), then close the bracket.
    double step = 0.01 * rhoStart, rho = 0;
    double b = a + step, fb = cubic(b);
    double dir = 1.0;
    if (std::isfinite(fb) && (fa > 0) == (fb > 0) && std::fabs(fb) > std::fabs(fa)) {
        dir = -1.0;
        std::swap(a, b);
        std::swap(fa, fb);
    }
    bool bracketed = false;
    for (int it = 0; it < 30 && limitFound && std::isfinite(fb); ++it) {
        if ((fa > 0) != (fb > 0)) {
            bracketed = BracketRoot(cubic, a, b, fa, fb, 1e-8 * rhoStart, rho);
            break;
        }
        a = b, fa = fb;
        step *= 1.4;
        b = a + dir * step;
        if (!(b > 0.1 * rhoStart && b < rhoMax)) break;
        fb = cubic(b);
    }
    if (!bracketed || !limitFound) {
        err = "critical point: the criticality conditions have no root near the pseudo-critical point";
        return false;
    }
    double T = 0;
    if (!stabilityLimitT(mix, z, rho, Tlast, T)) {
        err = "critical point: no stability limit at the critical density";
        return false;
    }
    c.T = T;
    c.rho = rho;
    c.p = mix.Pressure(T, rho, z);
    c.u = CriticalityAt(mix, z, T, rho, false, reference).u;
    if (!(c.p > 0) || !std::isfinite(c.p)) {
        err = "critical point: no positive pressure at the critical point";
        return false;
    }
    return true;
}

}  // namespace rplib
