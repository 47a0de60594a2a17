#include "platform/refprop/HelmholtzMixtureEquilibrium.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>

namespace rplib {

namespace {

// On ln K and on the sum condition. The liquid root carries a relative
// error of about 1e-14, which its steep isotherm turns into a noise of about
// 1e-10 in ln phi: a tighter tolerance would never be met.
constexpr double kSatTol = 1e-9;
constexpr int kSatIterations = 400;

void normalize(std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    for (double& x : v) x /= s;
}

// Rachford-Rice: the vapour fraction beta in [0, 1] with
// sum z (K - 1) / (1 + beta (K - 1)) = 0; held at 0 or 1 when the K-values put
// the root outside (a state on or just past a saturation boundary, as the
// searches between the bubble and the dew point meet at their ends).
bool rachfordRice(const std::vector<double>& z, const std::vector<double>& K, double& beta) {
    auto g = [&](double b) {
        double s = 0;
        for (std::size_t i = 0; i < z.size(); ++i) s += z[i] * (K[i] - 1.0) / (1.0 + b * (K[i] - 1.0));
        return s;
    };
    const double g0 = g(0.0), g1 = g(1.0);
    if (!std::isfinite(g0) || !std::isfinite(g1)) return false;
    if (g0 <= 0.0) return beta = 0.0, true;
    if (g1 >= 0.0) return beta = 1.0, true;
    return BracketRoot(g, 0.0, 1.0, g0, g1, 1e-15, beta);
}

}  // namespace

namespace {

FlashResult failed(const std::string& why) {
    FlashResult r;
    r.ierr = 1;
    r.herr = why;
    return r;
}

// K-values at fraction w of the way from the dew point (w = 0) to the bubble
// point (w = 1), interpolated in ln K.
std::vector<double> interpolatedK(const HelmholtzMixtureEquilibrium::PhasePair& bub,
                                  const HelmholtzMixtureEquilibrium::PhasePair& dew, const std::vector<double>& z,
                                  double w) {
    std::vector<double> K(z.size());
    for (std::size_t i = 0; i < z.size(); ++i) {
        const double kb = bub.y[i] / std::max(z[i], 1e-300), kd = z[i] / std::max(dew.x[i], 1e-300);
        K[i] = std::exp((1.0 - w) * std::log(kd) + w * std::log(kb));
    }
    return K;
}

}  // namespace

HelmholtzMixtureEquilibrium::HelmholtzMixtureEquilibrium(const HelmholtzMixture& mixture) : mix_(mixture) {
    // Acentric factor of each fluid from its own equation: the saturation
    // pressure at 0.7 Tc, found by bisection on the Gibbs-energy difference
    // of the two roots (robust from any start; done once per set-up).
    const std::size_t n = mix_.Count();
    wilson_.assign(n, 5.373 * 1.2);
    for (std::size_t i = 0; i < n; ++i) {
        const HelmholtzEquation& f = mix_.Fluid(i);
        std::vector<double> e(n, 0.0);
        e[i] = 1.0;
        const double T = 0.7 * f.Tc;
        double lo = std::log(1e-6 * f.pc), hi = std::log(f.pc);
        double rl = 0, rv = 0;
        bool ok = false;
        for (int it = 0; it < 60 && hi - lo > 1e-9; ++it) {
            const double lnP = 0.5 * (lo + hi), P = std::exp(lnP);
            const bool hasV = Density(T, P, e, DensityRoot::Vapour, rv, rv);
            const bool hasL = Density(T, P, e, DensityRoot::Liquid, rl, rl);
            if (!hasV) { hi = lnP; continue; }
            if (!hasL) { lo = lnP; continue; }
            // g/RT of each root, the common ideal-gas part dropped.
            const MixtureResidual L = mix_.Residual(T, rl, e, false), V = mix_.Residual(T, rv, e, false);
            const double gl = std::log(rl) + L.r.a + L.delta * L.r.d;
            const double gv = std::log(rv) + V.r.a + V.delta * V.r.d;
            if (gl > gv) lo = lnP; else hi = lnP;
            ok = true;
        }
        if (ok) {
            const double omega = -std::log10(std::exp(0.5 * (lo + hi)) / f.pc) - 1.0;
            wilson_[i] = 5.373 * (1.0 + omega);
        }
    }
}

double HelmholtzMixtureEquilibrium::WilsonK(std::size_t i, double T, double P) const {
    const HelmholtzEquation& f = mix_.Fluid(i);
    return f.pc / P * std::exp(wilson_[i] * (1.0 - f.Tc / T));
}

bool HelmholtzMixtureEquilibrium::CheckInput(const std::vector<double>& z, std::vector<double>& zn,
                                             std::string& err) const {
    if (z.size() != mix_.Count()) {
        err = "composition has " + std::to_string(z.size()) + " mole fractions for " +
              std::to_string(mix_.Count()) + " fluids";
        return false;
    }
    double sum = 0;
    for (double v : z) {
        if (!std::isfinite(v) || v < 0.0) {
            err = "mole fractions must be finite and not negative";
            return false;
        }
        sum += v;
    }
    if (std::fabs(sum - 1.0) > 1e-4) {
        err = "mole fractions must sum to 1";
        return false;
    }
    zn = z;
    normalize(zn);
    return true;
}

bool HelmholtzMixtureEquilibrium::ScanDensity(double T, double P, const std::vector<double>& x, DensityRoot root,
                                              double& rho) const {
    const double rhoMax = mix_.MaxDensity(x);
    const double rhoIdeal = P / (mix_.GasConstant(x) * T);
    const double lo = std::min(0.1 * rhoIdeal, 1e-3 * rhoMax);
    constexpr int kGrid = 240;
    const double ratio = std::pow(rhoMax / lo, 1.0 / kGrid);
    // A crossing from p < P to p > P is a stable root. The vapour-like root
    // is the first one, and only if p has not fallen anywhere before it (past
    // a fall the isotherm is on its liquid side); the liquid-like root is the
    // last one, and only if p does not fall anywhere after it.
    double rPrev = lo, pPrev = mix_.Pressure(T, lo, x);
    double aFirst = 0, bFirst = 0, aLast = 0, bLast = 0;
    bool fallBeforeFirst = false, fallAfterLast = false, found = false;
    for (int i = 1; i <= kGrid; ++i) {
        const double r = i == kGrid ? rhoMax : lo * std::pow(ratio, i);
        const double p = mix_.Pressure(T, r, x);
        if (!std::isfinite(p)) break;
        if (p < pPrev) {
            if (!found) fallBeforeFirst = true;
            fallAfterLast = true;
        }
        if (pPrev < P && p >= P) {
            if (!found) aFirst = rPrev, bFirst = r;
            aLast = rPrev, bLast = r;
            found = true;
            fallAfterLast = false;
        }
        rPrev = r, pPrev = p;
    }
    if (!found) return false;
    double a, b;
    if (root == DensityRoot::Vapour) {
        if (fallBeforeFirst) return false;
        a = aFirst, b = bFirst;
    } else {
        if (fallAfterLast) return false;
        a = aLast, b = bLast;
    }
    auto f = [&](double r) { return mix_.Pressure(T, r, x) - P; };
    return BracketRoot(f, a, b, f(a), f(b), 1e-14 * b, rho);
}

bool HelmholtzMixtureEquilibrium::BranchRoot(double T, double P, const std::vector<double>& x, DensityRoot root,
                                            double& r, MixtureResidual& m) const {
    // Inside the two-phase region the multi-fluid equation has rising
    // crossings of its own that a Newton search started from another
    // state's density (a bubble point's liquid close to the critical point,
    // used for a liquid far below it) settles on. Their Gibbs energy says
    // nothing: between such a crossing and the liquid the isotherm climbs to
    // gigapascals, so the artefact can have the lower one. A phase is the
    // branch it lies on, mechanically stable all the way to its end: the
    // liquid's root is the densest crossing, the vapour's the most dilute.
    // The isotherm turns only around the reducing density, so a root far on
    // its dense side (liquid) or dilute side (vapour) is the branch's own.
    const bool liquid = root == DensityRoot::Liquid;
    if (liquid ? r >= 2.0 * m.rhor : r <= 0.25 * m.rhor) return false;
    // The standard start follows the branch from its end (convex from the
    // dense side, concave from the dilute one).
    double s = 0;
    MixtureResidual ms;
    if (!Density(T, P, x, root, s, 0.0, &ms) || std::fabs(s - r) <= 1e-9 * r) return false;
    r = s;
    m = ms;
    return true;
}

bool HelmholtzMixtureEquilibrium::Density(double T, double P, const std::vector<double>& x, DensityRoot root,
                                          double& rho, double guess, MixtureResidual* at) const {
    if (!(T > 0) || !(P > 0) || !std::isfinite(T) || !std::isfinite(P)) return false;
    const double rhoMax = mix_.MaxDensity(x);
    const double RT = mix_.GasConstant(x) * T;
    const double standard = root == DensityRoot::Vapour ? P / RT : 0.95 * rhoMax;
    const bool guessed = guess > 0 && guess < rhoMax && guess != standard;
    double r = guessed ? guess : standard;
    // Newton on p(rho) = P. On the vapour branch p is concave and on the
    // liquid branch convex, so the iterates approach the root from one side
    // after at most one step across it; a second crossing, or a point of
    // falling pressure, means the start was not on the branch: scan instead.
    // The root returned is always an evaluated point, so that a caller who
    // wants the residual part there (for the fugacities) gets it for free.
    int crossings = 0;
    int lastSign = 0;
    for (int it = 0; it < 60; ++it) {
        const MixtureResidual m = mix_.Residual(T, r, x, at != nullptr);
        const double p = r * RT * (1.0 + m.delta * m.r.d);
        const double dp = RT * (1.0 + 2.0 * m.delta * m.r.d + m.delta * m.delta * m.r.dd);
        const double f = p - P;
        if (!std::isfinite(f) || !(dp > 0)) break;
        double next = r - f / dp;
        if (std::fabs(f) <= 1e-12 * P || std::fabs(next - r) <= 1e-14 * r) {
            MixtureResidual mr = m;
            if (guessed) BranchRoot(T, P, x, root, r, mr);
            if (at) *at = mr;
            rho = r;
            return true;
        }
        const int sign = f > 0 ? 1 : -1;
        if (lastSign != 0 && sign != lastSign && ++crossings > 1) break;
        lastSign = sign;
        if (!(next > 0.2 * r)) next = 0.2 * r;
        if (next > std::min(5.0 * r, rhoMax)) next = std::min(5.0 * r, rhoMax);
        r = next;
    }
    // A guess from another state (a saturated density far from T) can lie
    // off the branch: the standard start before the scan.
    if (guessed) return Density(T, P, x, root, rho, standard, at);
    if (!ScanDensity(T, P, x, root, rho)) return false;
    if (at) *at = mix_.Residual(T, rho, x, true);
    return true;
}

namespace {
// Phase compositions of vapour fraction beta from the K-values, and the
// condition sum(y) - sum(x) = sum z (K - 1) / (1 + beta (K - 1)), which rises
// with T and falls with P (sum(K z) - 1 at the bubble point, 1 - sum(z / K)
// at the dew point).
double splitPhases(const std::vector<double>& z, const std::vector<double>& K, double beta, std::vector<double>& x,
                   std::vector<double>& y) {
    double g = 0;
    for (std::size_t i = 0; i < z.size(); ++i) {
        x[i] = z[i] / (1.0 + beta * (K[i] - 1.0));
        y[i] = K[i] * x[i];
        g += y[i] - x[i];
    }
    normalize(x);
    normalize(y);
    return g;
}
}  // namespace

bool HelmholtzMixtureEquilibrium::SolveSplit(double fixed, bool atT, const std::vector<double>& z, double beta,
                                             PhasePair& s, std::string& err, const PhasePair* start,
                                             const SplitTarget* target) const {
    const std::size_t n = mix_.Count();
    std::vector<double> K(n), x(n), y(n), lpl, lpv;
    double T = fixed, P = fixed;
    // g of Wilson's K-values; its slope in 1/T starts the temperature search.
    // A start of another vapour fraction calibrates them: each K_i is
    // Wilson's times the factor that makes it that state's, so the estimate
    // carries the mixture's own non-ideality to the new state.
    double wslope = 0;
    for (std::size_t i = 0; i < n; ++i) wslope -= z[i] * wilson_[i] * mix_.Fluid(i).Tc;
    const bool sameSplit = start && start->beta == beta;
    std::vector<double> calib(n, 1.0);
    if (start && !sameSplit)
        for (std::size_t i = 0; i < n; ++i)
            calib[i] = start->y[i] / std::max(start->x[i], 1e-300) / WilsonK(i, start->T, start->P);
    auto wilsonG = [&](double t, double p) {
        for (std::size_t i = 0; i < n; ++i) K[i] = calib[i] * WilsonK(i, t, p);
        return splitPhases(z, K, beta, x, y);
    };
    double rl = 0, rv = 0;
    if (start) rl = start->rhoL, rv = start->rhoV;
    if (sameSplit) {
        (atT ? P : T) = atT ? start->P : start->T;
        for (std::size_t i = 0; i < n; ++i) K[i] = start->y[i] / std::max(start->x[i], 1e-300);
    } else if (atT) {
        // ln K is linear in ln P for Wilson's K: Newton on ln P.
        double lnP = std::log(start ? start->P : 1e5);
        for (int it = 0; it < 50; ++it) {
            const double g = wilsonG(T, std::exp(lnP));
            double dg = 0;  // d g / d ln P = -sum z K / (1 + beta (K - 1))^2
            for (std::size_t i = 0; i < n; ++i) {
                const double den = 1.0 + beta * (K[i] - 1.0);
                dg -= z[i] * K[i] / (den * den);
            }
            const double step = std::clamp(-g / dg, -2.0, 2.0);
            lnP += step;
            if (std::fabs(step) < 1e-10) break;
        }
        P = std::exp(lnP);
        wilsonG(T, P);
    } else {
        double invT = 1.0 / (start ? start->T : 300.0);
        for (int it = 0; it < 60; ++it) {
            const double g = wilsonG(1.0 / invT, P);
            const double next = std::clamp(invT - g / wslope, 0.8 * invT, 1.25 * invT);
            if (std::fabs(next - invT) < 1e-12 * invT) break;
            invT = next;
        }
        T = 1.0 / invT;
        wilsonG(T, P);
    }
    const double Tmin = 0.5 * mix_.LowestTemperature(z), Tmax = HighestT();
    double prevInvT = 0, prevG = 0;
    bool havePrev = false;
    double prevDK = 0;
    for (int it = 0; it < kSatIterations; ++it) {
        if (!(T > Tmin && T < Tmax && P > 0 && std::isfinite(P))) break;
        splitPhases(z, K, beta, x, y);
        double nl = 0, nv = 0;
        MixtureResidual ml, mv;
        const bool hasL = Density(T, P, x, DensityRoot::Liquid, nl, rl, &ml);
        const bool hasV = Density(T, P, y, DensityRoot::Vapour, nv, rv, &mv);
        if (!hasV && !hasL) break;
        // A missing branch means the state has left the loop of the
        // isotherm: back into it (no vapour root: P too high or T too low).
        if (!hasV || !hasL) {
            if (atT) P *= hasV ? 1.1 : 0.9;
            else T *= hasV ? 0.98 : 1.02;
            havePrev = false;
            continue;
        }
        rl = nl, rv = nv;
        double lzl = 0, lzv = 0;
        mix_.FugacityOf(ml, x, lpl, &lzl);
        mix_.FugacityOf(mv, y, lpv, &lzv);
        if (std::fabs(rl - rv) <= 1e-4 * rl) {
            err = "the two phases collapse onto one (at or above the critical point)";
            return false;
        }
        double dK = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double k = std::exp(lpl[i] - lpv[i]);
            dK = std::max(dK, std::fabs(std::log(k / K[i])));
            K[i] = k;
        }
        // The condition at the new K-values; the state returned keeps the
        // compositions its densities were solved with, so that each phase's
        // pressure is exactly P.
        std::vector<double> xs = x, ys = y;
        const double g = splitPhases(z, K, beta, xs, ys);
        const double f = target ? target->eval(mix_.StateOf(ml, T, rl, x), mix_.StateOf(mv, T, rv, y), beta) : 0.0;
        // Close to the critical point the substitution contracts slowly
        // (rate near 1) and a small change of K no longer means a small
        // error. A state without a target is therefore polished by Newton's
        // method (one evaluation when it is converged already); with a
        // target (which Newton does not carry) the loop goes on until the
        // estimated remaining error, dK / (1 - rate), is small.
        const double rate = prevDK > 0 ? dK / prevDK : 0.0;
        prevDK = dK;
        const bool slow = rate > 0.5;
        if (dK < kSatTol && std::fabs(g) < kSatTol && std::fabs(f) <= (target ? target->tol : 0.0) &&
            (!slow || !target || rate >= 1.0 || dK < kSatTol * (1.0 - rate))) {
            s.T = T, s.P = P, s.beta = beta, s.rhoL = rl, s.rhoV = rv;
            s.x = x, s.y = y;
            PhasePair polished;
            if (!target && NewtonSplit(fixed, atT, z, beta, s, polished)) s = polished;
            return true;
        }
        // The vapour fraction of a target moves along the chord (the
        // property is nearly linear in beta).
        if (target) beta = std::clamp(beta - f / target->slope, 0.0, 1.0);
        if (atT) {
            // d g / d ln P is about Zl - Zv: one Newton step on g = 0.
            const double Zl = std::exp(lzl), Zv = std::exp(lzv);
            P *= std::exp(std::clamp(g / std::max(Zv - Zl, 0.02), -0.5, 0.5));
        } else {
            // Secant slope of g in 1/T once two points are known, Wilson's before.
            // With a target, beta moves too and a secant would mix its steps
            // into the slope: the Clausius-Clapeyron slope of the two phases
            // instead, -(h_V - h_L) / (R (Z_V - Z_L)).
            const double invT = 1.0 / T;
            double slope = wslope;
            if (target) {
                const double dh = mix_.StateOf(mv, T, rv, y).h - mix_.StateOf(ml, T, rl, x).h;
                const double cc = -dh / (mix_.GasConstant(z) * std::max(std::exp(lzv) - std::exp(lzl), 0.02));
                if (cc < 0) slope = cc;
            } else if (havePrev && std::fabs(invT - prevInvT) > 1e-14 * invT) {
                const double sec = (g - prevG) / (invT - prevInvT);
                if (sec > 10.0 * wslope && sec < 0.1 * wslope) slope = sec;
            }
            prevInvT = invT, prevG = g, havePrev = true;
            T = 1.0 / std::clamp(invT - g / slope, 0.95 * invT, 1.05 * invT);
        }
    }
    err = beta == 0.0   ? "bubble point did not converge (near or above the critical point)"
          : beta == 1.0 ? "dew point did not converge (near or above the critical point)"
                        : "two-phase state did not converge (near or above the critical point)";
    return false;
}

namespace {

// Solves a x = b (a is n x n, row-major, destroyed) by elimination with
// partial pivoting; false for a singular matrix.
bool solveLinear(std::vector<double>& a, std::vector<double>& b, std::size_t n) {
    for (std::size_t c = 0; c < n; ++c) {
        std::size_t piv = c;
        for (std::size_t r = c + 1; r < n; ++r)
            if (std::fabs(a[r * n + c]) > std::fabs(a[piv * n + c])) piv = r;
        if (!(std::fabs(a[piv * n + c]) > 0.0)) return false;
        if (piv != c) {
            for (std::size_t k = 0; k < n; ++k) std::swap(a[c * n + k], a[piv * n + k]);
            std::swap(b[c], b[piv]);
        }
        for (std::size_t r = c + 1; r < n; ++r) {
            const double f = a[r * n + c] / a[c * n + c];
            for (std::size_t k = c; k < n; ++k) a[r * n + k] -= f * a[c * n + k];
            b[r] -= f * b[c];
        }
    }
    for (std::size_t c = n; c-- > 0;) {
        for (std::size_t k = c + 1; k < n; ++k) b[c] -= a[c * n + k] * b[k];
        b[c] /= a[c * n + c];
    }
    return true;
}

}  // namespace

bool HelmholtzMixtureEquilibrium::NearCritical(double fixed, bool atT, const std::vector<double>& z) const {
    const CriticalMemo& c = Critical(z);
    if (!c.ok) return false;
    return atT ? std::fabs(fixed / c.c.T - 1.0) < 0.02 : std::fabs(fixed / c.c.p - 1.0) < 0.05;
}

bool HelmholtzMixtureEquilibrium::NewtonSplit(double fixed, bool atT, const std::vector<double>& z, double beta,
                                              const PhasePair& start, PhasePair& s) const {
    const std::size_t n = mix_.Count();
    std::vector<std::size_t> present;
    for (std::size_t i = 0; i < n; ++i)
        if (z[i] > 0.0) present.push_back(i);
    const std::size_t m = present.size();
    if (m == 0 || start.x.size() != n || start.y.size() != n || !(start.rhoL > 0) || !(start.rhoV > 0)) return false;
    // Unknowns: ln K of the present components, ln rho_L, ln rho_V and, at
    // fixed P, ln T. Conditions: ln f_i^V - ln f_i^L (ln f_i = ln(x_i rho
    // R(x)) + mu^r_i, the common ln T dropped; R(x), the phase's own gas
    // constant, is that of its pressure, so these are the substitution's
    // ln(x_i phi_i P)), sum(y) - sum(x), and each phase at P (at fixed T
    // the two phases at one pressure instead).
    const std::size_t nu = m + (atT ? 2 : 3);
    std::vector<double> v(nu);
    for (std::size_t a = 0; a < m; ++a) {
        const std::size_t i = present[a];
        v[a] = std::log(std::max(start.y[i], 1e-300) / std::max(start.x[i], 1e-300));
    }
    v[m] = std::log(start.rhoL);
    v[m + 1] = std::log(start.rhoV);
    if (!atT) v[m + 2] = std::log(start.T);
    std::vector<double> K(n, 1.0), x(n), y(n), mul, muv;
    double T = 0, P = 0, rl = 0, rv = 0;
    auto conditions = [&](const std::vector<double>& u, std::vector<double>& F) {
        for (std::size_t a = 0; a < m; ++a) K[present[a]] = std::exp(u[a]);
        const double g = splitPhases(z, K, beta, x, y);
        rl = std::exp(u[m]), rv = std::exp(u[m + 1]);
        T = atT ? fixed : std::exp(u[m + 2]);
        const MixtureResidual L = mix_.Residual(T, rl, x, true), V = mix_.Residual(T, rv, y, true);
        mix_.ResidualChemicalPotentials(L, x, mul);
        mix_.ResidualChemicalPotentials(V, y, muv);
        F.assign(nu, 0.0);
        const double Rl = mix_.GasConstant(x), Rv = mix_.GasConstant(y);
        for (std::size_t a = 0; a < m; ++a) {
            const std::size_t i = present[a];
            F[a] = std::log(y[i] * rv * Rv) + muv[i] - std::log(x[i] * rl * Rl) - mul[i];
        }
        F[m] = g;
        const double pl = rl * Rl * T * (1.0 + L.delta * L.r.d);
        const double pv = rv * Rv * T * (1.0 + V.delta * V.r.d);
        if (atT) {
            F[m + 1] = pv / pl - 1.0;
            P = pl;
        } else {
            F[m + 1] = pl / fixed - 1.0;
            F[m + 2] = pv / fixed - 1.0;
            P = fixed;
        }
        for (double f : F)
            if (!std::isfinite(f)) return false;
        return pl > 0 && pv > 0;
    };
    std::vector<double> F, Fh, J(nu * nu), step;
    for (int it = 0; it < 30; ++it) {
        if (!conditions(v, F)) return false;
        double worst = 0;
        for (double f : F) worst = std::max(worst, std::fabs(f));
        // The trivial solution (one phase twice) is no saturated state.
        if (std::fabs(v[m] - v[m + 1]) < 1e-5) return false;
        if (worst < 1e-11) {
            s.T = T, s.P = P, s.beta = beta, s.rhoL = rl, s.rhoV = rv, s.x = x, s.y = y;
            return true;
        }
        for (std::size_t c = 0; c < nu; ++c) {
            std::vector<double> w = v;
            const double h = 1e-7;
            w[c] += h;
            if (!conditions(w, Fh)) return false;
            for (std::size_t r = 0; r < nu; ++r) J[r * nu + c] = (Fh[r] - F[r]) / h;
        }
        step.assign(nu, 0.0);
        for (std::size_t r = 0; r < nu; ++r) step[r] = -F[r];
        if (!solveLinear(J, step, nu)) return false;
        // Steps of at most 0.1 in any logarithm: far from the solution the
        // linearisation of the near-critical surface is poor.
        double big = 0;
        for (double d : step) big = std::max(big, std::fabs(d));
        const double scale = big > 0.1 ? 0.1 / big : 1.0;
        for (std::size_t c = 0; c < nu; ++c) v[c] += scale * step[c];
    }
    return false;
}

bool HelmholtzMixtureEquilibrium::SolveFromAfar(double fixed, bool atT, const std::vector<double>& z, double beta,
                                                PhasePair& s, std::string& err) const {
    if (!NearCritical(fixed, atT, z) && SolveSplit(fixed, atT, z, beta, s, err, nullptr)) return true;
    // Close to the critical point Wilson's K-values are too far off for the
    // substitution, which then falls onto the trivial solution. March there
    // instead from a state well away from it (a third of the pressure, or
    // 85 % of the temperature), each step started from the one before, with
    // ln P extrapolated linearly in 1/T.
    const double from = atT ? 0.85 * fixed : 0.3 * fixed;
    const CriticalMemo& c = Critical(z);
    const double crit = !c.ok ? 0.0 : atT ? c.c.T : c.c.p;
    PhasePair prev, last;
    std::string why;
    if (!SolveSplit(from, atT, z, beta, last, why, nullptr)) return false;
    bool havePrev = false;
    double at = from, step = (fixed - from) / 8.0;
    for (int it = 0; it < 80 && at != fixed; ++it) {
        const double next = std::fabs(fixed - at) <= std::fabs(step) * 1.000001 ? fixed : at + step;
        PhasePair start = last;
        if (havePrev) {
            // Extrapolate the other variable along the saturation curve.
            const double slope = (std::log(last.P) - std::log(prev.P)) / (1.0 / last.T - 1.0 / prev.T);
            if (atT) start.P = last.P * std::exp(slope * (1.0 / next - 1.0 / last.T));
            else start.T = 1.0 / (1.0 / last.T + (std::log(next) - std::log(last.P)) / slope);
        }
        PhasePair sol;
        // Close to the critical point the substitution crawls: Newton from
        // the state extrapolated along the march instead. Either can settle
        // next to the trivial solution (two phases all but equal); a step on
        // the branch narrows the phases' density gap gradually, so a state
        // whose gap collapsed is refused and the step made smaller.
        auto gap = [](const PhasePair& p) { return std::log(p.rhoL / p.rhoV); };
        auto onBranch = [&](bool solved) { return solved && gap(sol) >= 0.3 * gap(last); };
        if (onBranch(SolveSplit(next, atT, z, beta, sol, why, &start)) ||
            onBranch(NewtonSplit(next, atT, z, beta, havePrev ? Extrapolated(prev, last, next, atT, crit) : start,
                                 sol))) {
            prev = last, last = sol, havePrev = true;
            at = next;
        } else {
            step *= 0.5;  // the critical point is near: smaller steps
            if (std::fabs(step) < 1e-7 * std::fabs(fixed)) return false;
        }
    }
    if (at != fixed) return false;
    s = last;
    return true;
}

bool HelmholtzMixtureEquilibrium::TwoPhaseTP(double T, double P, const std::vector<double>& z,
                                             std::vector<double>& K, PhasePair& s) const {
    const std::size_t n = mix_.Count();
    std::vector<double> x(n), y(n), lpl, lpv;
    double rl = s.rhoL, rv = s.rhoV;
    for (int it = 0; it < kSatIterations; ++it) {
        double beta = 0;
        if (!rachfordRice(z, K, beta)) return false;
        splitPhases(z, K, beta, x, y);
        MixtureResidual ml, mv;
        if (!Density(T, P, x, DensityRoot::Liquid, rl, rl, &ml) || !Density(T, P, y, DensityRoot::Vapour, rv, rv, &mv))
            return false;
        mix_.FugacityOf(ml, x, lpl, nullptr);
        mix_.FugacityOf(mv, y, lpv, nullptr);
        double dK = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double k = std::exp(lpl[i] - lpv[i]);
            dK = std::max(dK, std::fabs(std::log(k / K[i])));
            K[i] = k;
        }
        // Converged: the state of this pass, whose densities belong to its
        // compositions (the K-values moved by less than the tolerance).
        if (dK < kSatTol) {
            s.T = T, s.P = P, s.beta = beta, s.rhoL = rl, s.rhoV = rv, s.x = x, s.y = y;
            return true;
        }
    }
    return false;
}

bool HelmholtzMixtureEquilibrium::StableDensity(double T, double P, const std::vector<double>& z,
                                                double& rho) const {
    double rl = 0, rv = 0;
    const bool hasL = Density(T, P, z, DensityRoot::Liquid, rl);
    const bool hasV = Density(T, P, z, DensityRoot::Vapour, rv);
    if (!hasL && !hasV) return false;
    if (hasL != hasV || std::fabs(rl - rv) <= 1e-10 * rl) {
        rho = hasL ? rl : rv;
        return true;
    }
    // Same composition: the Gibbs energies differ by the residual part and ln rho.
    // Between the spinodals the multi-fluid isotherm can cross P again on a
    // rising stretch of its loop, and such a crossing can have the lower
    // Gibbs energy; it is no phase. The winner must lie on its own branch,
    // else the other root is the state.
    const MixtureResidual L = mix_.Residual(T, rl, z, false), V = mix_.Residual(T, rv, z, false);
    const bool liquidWins = ReducedGibbs(rl, L) <= ReducedGibbs(rv, V);
    const DensityRoot win = liquidWins ? DensityRoot::Liquid : DensityRoot::Vapour;
    const DensityRoot other = liquidWins ? DensityRoot::Vapour : DensityRoot::Liquid;
    if (OnOwnBranch(T, liquidWins ? rl : rv, z, win)) rho = liquidWins ? rl : rv;
    else if (OnOwnBranch(T, liquidWins ? rv : rl, z, other)) rho = liquidWins ? rv : rl;
    else return ScanDensity(T, P, z, win, rho) || ScanDensity(T, P, z, other, rho);
    return true;
}

bool HelmholtzMixtureEquilibrium::OnOwnBranch(double T, double rho, const std::vector<double>& x,
                                              DensityRoot root) const {
    const MixtureResidual m = mix_.Residual(T, rho, x, false);
    const double dp = 1.0 + 2.0 * m.delta * m.r.d + m.delta * m.delta * m.r.dd;
    if (!(dp > 0)) return false;
    // The same grid density as the scan's (240 steps over six decades and more).
    const double rhoMax = mix_.MaxDensity(x);
    const double from = root == DensityRoot::Vapour ? 1e-4 * rho : rho;
    const double to = root == DensityRoot::Vapour ? rho : rhoMax;
    if (!(to > from)) return true;
    const int steps = std::max(8, static_cast<int>(std::ceil(60.0 * std::log10(to / from))));
    const double ratio = std::pow(to / from, 1.0 / steps);
    double pPrev = mix_.Pressure(T, from, x);
    for (int i = 1; i <= steps; ++i) {
        const double p = mix_.Pressure(T, i == steps ? to : from * std::pow(ratio, i), x);
        if (!std::isfinite(p) || p < pPrev) return false;
        pPrev = p;
    }
    return true;
}

double HelmholtzMixtureEquilibrium::HighestT() const {
    double T = 0;
    for (std::size_t i = 0; i < mix_.Count(); ++i) T = std::max(T, mix_.Fluid(i).Tmax);
    return T;
}

void HelmholtzMixtureEquilibrium::PseudoCritical(const std::vector<double>& z, double& Tc, double& Pc,
                                                 double& Dc) const {
    if (mix_.Count() == 1) {
        const HelmholtzEquation& f = mix_.Fluid(0);
        Tc = f.Tc, Pc = f.pc * 1e-3, Dc = f.rhoc * 1e-3;
        return;
    }
    double Tr = 0, rhor = 0;
    mix_.Reducing(z, Tr, rhor, nullptr, nullptr);
    Tc = Tr;
    Dc = rhor * 1e-3;
    Pc = mix_.Pressure(Tr, rhor, z) * 1e-3;
}

const HelmholtzMixtureEquilibrium::CriticalMemo& HelmholtzMixtureEquilibrium::Critical(
    const std::vector<double>& z) const {
    for (const CriticalMemo& m : critical_)
        if (m.valid && m.z == z) return m;
    CriticalMemo& m = critical_[criticalNext_];
    criticalNext_ = (criticalNext_ + 1) % std::size(critical_);
    m = CriticalMemo{};
    m.valid = true;
    m.z = z;
    if (mix_.Count() == 1) {
        const HelmholtzEquation& f = mix_.Fluid(0);
        m.c.T = f.Tc, m.c.p = f.pc, m.c.rho = f.rhoc, m.c.u = {1.0};
        m.ok = true;
        return m;
    }
    double Tr = 0, rhor = 0;
    mix_.Reducing(z, Tr, rhor, nullptr, nullptr);
    m.ok = SolveMixtureCritical(mix_, z, Tr, rhor, m.c, m.err);
    return m;
}

bool HelmholtzMixtureEquilibrium::CriticalPoint(const std::vector<double>& z, double& Tc, double& Pc, double& Dc,
                                                std::string& err) const {
    std::vector<double> zn;
    if (!CheckInput(z, zn, err)) return false;
    const CriticalMemo& m = Critical(zn);
    if (!m.ok) {
        err = m.err;
        return false;
    }
    Tc = m.c.T, Pc = m.c.p * 1e-3, Dc = m.c.rho * 1e-3;
    return true;
}

double HelmholtzMixtureEquilibrium::Label(double T, double P, double rho, const std::vector<double>& z) const {
    double Tc = 0, Pc = 0, Dc = 0;
    const CriticalMemo& c = Critical(z);
    if (c.ok) Tc = c.c.T, Pc = c.c.p * 1e-3, Dc = c.c.rho * 1e-3;
    else PseudoCritical(z, Tc, Pc, Dc);
    if (T >= Tc && P * 1e-3 >= Pc) return kQualitySupercritical;
    return rho * 1e-3 > Dc ? kQualityLiquid : kQualityVapour;
}

FlashResult HelmholtzMixtureEquilibrium::SinglePhase(double T, double rho, const std::vector<double>& z,
                                                     double label) const {
    FlashResult r;
    const HelmholtzState st = mix_.State(T, rho, z);
    r.T = T;
    r.P = st.p * 1e-3;
    r.D = r.Dl = r.Dv = rho * 1e-3;
    r.q = label;
    r.x = r.y = z;
    r.e = st.u, r.h = st.h, r.s = st.s, r.cv = st.cv, r.cp = st.cp, r.w = st.w;
    return r;
}

HelmholtzMixtureEquilibrium::PhasePair HelmholtzMixtureEquilibrium::Extrapolated(const PhasePair& prev,
                                                                                 const PhasePair& last, double next,
                                                                                 bool atT, double crit) {
    auto param = [crit](double v) { return crit > 0 ? std::sqrt(std::fabs(crit - v)) : v; };
    const double from = param(atT ? last.T : last.P), span = from - param(atT ? prev.T : prev.P);
    const double w = span != 0.0 ? (param(next) - from) / span : 0.0;
    auto lin = [w](double a, double b) { return std::exp(std::log(b) + w * (std::log(b) - std::log(a))); };
    PhasePair e = last;
    e.T = atT ? next : lin(prev.T, last.T);
    e.P = atT ? lin(prev.P, last.P) : next;
    e.rhoL = lin(prev.rhoL, last.rhoL);
    e.rhoV = lin(prev.rhoV, last.rhoV);
    for (std::size_t i = 0; i < e.x.size(); ++i) {
        if (prev.x[i] > 0 && last.x[i] > 0) e.x[i] = lin(prev.x[i], last.x[i]);
        if (prev.y[i] > 0 && last.y[i] > 0) e.y[i] = lin(prev.y[i], last.y[i]);
    }
    normalize(e.x);
    normalize(e.y);
    return e;
}

HelmholtzMixtureEquilibrium::PhasePair HelmholtzMixtureEquilibrium::Lever(const PhasePair& bub, const PhasePair& dew,
                                                                          double beta) {
    // No glide to resolve (one fluid, or an azeotrope): the bubble point's
    // liquid and the dew point's vapour in the proportion beta.
    PhasePair lever = bub;
    lever.beta = beta;
    lever.rhoV = dew.rhoV;
    lever.y = dew.y;
    return lever;
}

FlashResult HelmholtzMixtureEquilibrium::TwoPhase(const PhasePair& s) const {
    FlashResult r;
    const HelmholtzState L = mix_.State(s.T, s.rhoL, s.x);
    const HelmholtzState V = mix_.State(s.T, s.rhoV, s.y);
    const double b = s.beta;
    r.T = s.T;
    r.P = s.P * 1e-3;
    r.q = b;
    r.x = s.x, r.y = s.y;
    r.Dl = s.rhoL * 1e-3;
    r.Dv = s.rhoV * 1e-3;
    r.D = 1e-3 / ((1.0 - b) / s.rhoL + b / s.rhoV);
    r.e = (1.0 - b) * L.u + b * V.u;
    r.h = (1.0 - b) * L.h + b * V.h;
    r.s = (1.0 - b) * L.s + b * V.s;
    if (b <= 0.0) {
        r.cv = L.cv, r.cp = L.cp, r.w = L.w;
    } else if (b >= 1.0) {
        r.cv = V.cv, r.cp = V.cp, r.w = V.w;
    } else {
        r.cv = r.cp = r.w = kTwoPhaseUndefined;
    }
    return r;
}


const HelmholtzMixtureEquilibrium::SaturationMemo* HelmholtzMixtureEquilibrium::MemoRing::Find(
    double key, const std::vector<double>& z) const {
    for (const SaturationMemo& m : entries)
        if (m.valid && m.key == key && m.z == z) return &m;
    return nullptr;
}

bool HelmholtzMixtureEquilibrium::Saturation(bool atT, double key, const std::vector<double>& z, int kind,
                                             PhasePair& s, std::string& err) const {
    MemoRing* rings = atT ? memoT_ : memoP_;
    const std::size_t k = kind == 1 ? 0 : 1;
    const SaturationMemo* found = rings[k].Find(key, z);
    if (!found) {
        SaturationMemo& m = rings[k].entries[rings[k].next];
        rings[k].next = (rings[k].next + 1) % kMemoSize;
        m.valid = true;
        m.key = key;
        m.z = z;
        m.err.clear();
        const double beta = kind == 1 ? 0.0 : 1.0;
        // The other boundary at the same point, where known, is a far better
        // start than Wilson's K-values: the glide is small beside the
        // distance Wilson's estimate is off by.
        const SaturationMemo* other = rings[1 - k].Find(key, z);
        m.ok = other && other->ok && !NearCritical(key, atT, z) && SolveSplit(key, atT, z, beta, m.s, m.err, &other->s);
        if (!m.ok) {
            m.err.clear();
            m.ok = SolveFromAfar(key, atT, z, beta, m.s, m.err);
        }
        found = &m;
    }
    if (found->ok) s = found->s;
    else err = found->err;
    return found->ok;
}

bool HelmholtzMixtureEquilibrium::SaturationAt(bool atT, double value, const std::vector<double>& z, int kind,
                                               SaturationResult& r, std::string& err) const {
    std::vector<double> zn;
    if (!CheckInput(z, zn, err)) return false;
    if (!(value > 0) || !std::isfinite(value)) {
        err = atT ? "temperature must be positive" : "pressure must be positive";
        return false;
    }
    if (kind != 1 && kind != 2) {
        err = "saturation kind must be 1 (bubble) or 2 (dew)";
        return false;
    }
    PhasePair s;
    if (!Saturation(atT, atT ? value : value * 1e3, zn, kind, s, err)) return false;
    r.T = s.T;
    r.P = s.P * 1e-3;
    r.Dl = s.rhoL * 1e-3;
    r.Dv = s.rhoV * 1e-3;
    r.x = s.x;
    r.y = s.y;
    return true;
}

bool HelmholtzMixtureEquilibrium::SaturationAtT(double T, const std::vector<double>& z, int kind,
                                                SaturationResult& r, std::string& err) const {
    return SaturationAt(true, T, z, kind, r, err);
}

bool HelmholtzMixtureEquilibrium::SaturationAtP(double P, const std::vector<double>& z, int kind,
                                                SaturationResult& r, std::string& err) const {
    return SaturationAt(false, P, z, kind, r, err);
}

bool HelmholtzMixtureEquilibrium::DensityTP(double T, double P, const std::vector<double>& z, Phase phase,
                                            double& D, std::string& err) const {
    std::vector<double> zn;
    if (!CheckInput(z, zn, err)) return false;
    if (!(T > 0) || !(P > 0) || !std::isfinite(T) || !std::isfinite(P)) {
        err = "temperature and pressure must be positive";
        return false;
    }
    double rho = 0;
    bool ok = false;
    if (phase == Phase::Stable) ok = StableDensity(T, P * 1e3, zn, rho);
    else ok = Density(T, P * 1e3, zn, phase == Phase::Liquid ? DensityRoot::Liquid : DensityRoot::Vapour, rho);
    if (!ok) {
        err = "no density root";
        return false;
    }
    D = rho * 1e-3;
    return true;
}

FlashResult HelmholtzMixtureEquilibrium::FlashTP(double T, double P, const std::vector<double>& z) const {
    std::vector<double> zn;
    std::string err;
    if (!CheckInput(z, zn, err)) return failed(err);
    if (!(T > 0) || !(P > 0) || !std::isfinite(T) || !std::isfinite(P))
        return failed("temperature and pressure must be positive");
    const double Pa = P * 1e3;
    PhasePair bub, dew;
    const bool ok = Saturation(false, Pa, zn, 1, bub, err) && Saturation(false, Pa, zn, 2, dew, err);
    double rho = 0;
    if (ok && T <= bub.T) {
        if (!Density(T, Pa, zn, DensityRoot::Liquid, rho, bub.rhoL)) return failed("no liquid density root");
        return SinglePhase(T, rho, zn, kQualityLiquid);
    }
    if (ok && T >= dew.T) {
        if (!Density(T, Pa, zn, DensityRoot::Vapour, rho, dew.rhoV)) return failed("no vapour density root");
        return SinglePhase(T, rho, zn, kQualityVapour);
    }
    if (ok) {
        std::vector<double> K = interpolatedK(bub, dew, zn, (dew.T - T) / (dew.T - bub.T));
        PhasePair s;
        s.rhoL = bub.rhoL, s.rhoV = dew.rhoV;
        if (!TwoPhaseTP(T, Pa, zn, K, s)) return failed("two-phase flash did not converge");
        return TwoPhase(s);
    }
    if (!StableDensity(T, Pa, zn, rho)) return failed("no density root at the given temperature and pressure");
    return SinglePhase(T, rho, zn, Label(T, Pa, rho, zn));
}

bool HelmholtzMixtureEquilibrium::SolveSinglePhaseT(double P, double target, bool entropy,
                                                    const std::vector<double>& z, DensityRoot root, bool stable,
                                                    double Tlo, double Thi, double Tstart, double& T,
                                                    double& rho) const {
    double guess = 0;
    bool failedRoot = false;
    double slope = 0;  // d(h or s)/dT at P: cp or cp / T
    auto value = [&](double t) {
        double r = 0;
        const bool ok = stable ? StableDensity(t, P, z, r) : Density(t, P, z, root, r, guess);
        if (!ok) {
            failedRoot = true;
            return std::nan("");
        }
        guess = r;
        rho = r;
        const HelmholtzState st = mix_.State(t, r, z);
        slope = entropy ? st.cp / t : st.cp;
        return (entropy ? st.s : st.h) - target;
    };
    // Newton from the start (next to the saturation boundary, where the
    // caller knows the state), kept inside [Tlo, Thi].
    double lo = Tlo, hi = Thi, t = std::clamp(Tstart, Tlo, Thi);
    for (int it = 0; it < 40; ++it) {
        const double f = value(t);
        if (failedRoot || !std::isfinite(f) || !(slope > 0)) break;
        // Converged where the Newton step is below the tolerance: the state
        // at t is the one just evaluated (rho belongs to it).
        if (std::fabs(f) <= 1e-11 * t * slope) {
            T = t;
            return true;
        }
        if (f > 0) hi = t; else lo = t;
        double next = t - f / slope;
        if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
        t = next;
    }
    failedRoot = false;
    const double fa = value(Tlo), fb = value(Thi);
    if (failedRoot) return false;
    if (!BracketRoot(value, Tlo, Thi, fa, fb, 1e-10 * Thi, T)) return false;
    value(T);
    return !failedRoot;
}

bool HelmholtzMixtureEquilibrium::SplitSearch(double fixed, bool atT, const std::vector<double>& z,
                                              const PhasePair& bub, const PhasePair& dew, const SplitTarget& target,
                                              double f0, double f1, PhasePair& s) const {
    // The first state starts from the bubble point (its K-values calibrate
    // Wilson's), with the dew point's vapour density, at the vapour fraction
    // of linear interpolation between the ends; the vapour fraction then
    // moves in the same loop as the K-values and T or P.
    double beta = std::clamp(-f0 / (f1 - f0), 0.0, 1.0);
    PhasePair start = bub;
    start.rhoV = dew.rhoV;
    std::string err;
    // Close to the critical point a start of another vapour fraction may
    // lead the substitution to a false state: the first state comes from
    // the march, each later one by Newton's method from the one before.
    const bool near = NearCritical(fixed, atT, z);
    if (!near && SolveSplit(fixed, atT, z, beta, s, err, &start, &target)) return true;
    // Otherwise a secant search on beta, each state solved for its own beta
    // (from the last one, or from afar close to the critical point).
    double slope = f1 - f0, bPrev = 0, fPrev = 0;
    auto residual = [&](const PhasePair& t) {
        return target.eval(mix_.State(t.T, t.rhoL, t.x), mix_.State(t.T, t.rhoV, t.y), t.beta);
    };
    for (int it = 0; it < 60; ++it) {
        const bool solved = near ? (it > 0 && NewtonSplit(fixed, atT, z, beta, start, s))
                                 : SolveSplit(fixed, atT, z, beta, s, err, &start);
        if (!solved && !SolveFromAfar(fixed, atT, z, beta, s, err)) return false;
        const double f = residual(s);
        if (!std::isfinite(f)) return false;
        if (std::fabs(f) <= target.tol) return true;
        if (it > 0 && beta != bPrev) {
            const double sec = (f - fPrev) / (beta - bPrev);
            if (sec * slope > 0) slope = sec;
        }
        bPrev = beta, fPrev = f;
        const double next = std::clamp(beta - f / slope, 0.0, 1.0);
        // Held at an end of [0, 1] with the target unmet: no two-phase
        // state of this T or P has it (the state is not between these
        // bubble and dew points), which is a failure, not that end's state.
        if (next == beta) return false;
        beta = next;
        start = s;
    }
    return false;
}

FlashResult HelmholtzMixtureEquilibrium::FlashPX(double P, double target, bool entropy,
                                                 const std::vector<double>& z) const {
    std::vector<double> zn;
    std::string err;
    if (!CheckInput(z, zn, err)) return failed(err);
    if (!(P > 0) || !std::isfinite(P)) return failed("pressure must be positive");
    if (!std::isfinite(target)) return failed(entropy ? "entropy must be finite" : "enthalpy must be finite");
    const double Pa = P * 1e3;
    const double Tmin = mix_.LowestTemperature(zn), Tmax = HighestT();
    const char* outside = entropy ? "no temperature with this entropy in the fluid's range"
                                  : "no temperature with this enthalpy in the fluid's range";
    // The bubble point first: a liquid state needs no dew point.
    PhasePair bub, dew;
    double T = 0, rho = 0;
    const bool okB = Saturation(false, Pa, zn, 1, bub, err);
    const HelmholtzState Lb = okB ? mix_.State(bub.T, bub.rhoL, zn) : HelmholtzState{};
    const double xb = entropy ? Lb.s : Lb.h;
    if (okB && target <= xb) {
        if (target == xb) return TwoPhase(bub);
        if (!SolveSinglePhaseT(Pa, target, entropy, zn, DensityRoot::Liquid, false, Tmin, bub.T, bub.T, T, rho))
            return failed(outside);
        return SinglePhase(T, rho, zn, kQualityLiquid);
    }
    const bool ok = okB && Saturation(false, Pa, zn, 2, dew, err);
    if (!ok) {
        // No saturation at P (above the cricondenbar): one stable phase.
        if (!SolveSinglePhaseT(Pa, target, entropy, zn, DensityRoot::Vapour, true, Tmin, Tmax, 0.5 * (Tmin + Tmax),
                               T, rho))
            return failed(outside);
        return SinglePhase(T, rho, zn, Label(T, Pa, rho, zn));
    }
    const HelmholtzState Vd = mix_.State(dew.T, dew.rhoV, zn);
    const double xd = entropy ? Vd.s : Vd.h;
    if (target >= xd) {
        if (target == xd) return TwoPhase(dew);
        if (!SolveSinglePhaseT(Pa, target, entropy, zn, DensityRoot::Vapour, false, dew.T, Tmax, dew.T, T, rho))
            return failed(outside);
        return SinglePhase(T, rho, zn, kQualityVapour);
    }
    if (dew.T - bub.T < 1e-9 * dew.T) return TwoPhase(Lever(bub, dew, (target - xb) / (xd - xb)));
    PhasePair s;
    SplitTarget goal;
    goal.eval = [&](const HelmholtzState& L, const HelmholtzState& V, double beta) {
        return (1.0 - beta) * (entropy ? L.s : L.h) + beta * (entropy ? V.s : V.h) - target;
    };
    goal.slope = xd - xb;
    goal.tol = 1e-9 * std::fabs(xd - xb);
    if (!SplitSearch(Pa, false, zn, bub, dew, goal, xb - target, xd - target, s))
        return failed("two-phase flash did not converge");
    return TwoPhase(s);
}

FlashResult HelmholtzMixtureEquilibrium::FlashPH(double P, double h, const std::vector<double>& z) const {
    return FlashPX(P, h, false, z);
}

FlashResult HelmholtzMixtureEquilibrium::FlashPS(double P, double s, const std::vector<double>& z) const {
    return FlashPX(P, s, true, z);
}

FlashResult HelmholtzMixtureEquilibrium::FlashQ(double fixed, bool atT, double q, const std::vector<double>& z) const {
    std::vector<double> zn;
    std::string err;
    if (!CheckInput(z, zn, err)) return failed(err);
    if (!(fixed > 0) || !std::isfinite(fixed))
        return failed(atT ? "temperature must be positive" : "pressure must be positive");
    if (!(q >= 0.0 && q <= 1.0)) return failed("quality must lie between 0 and 1");
    const double key = atT ? fixed : fixed * 1e3;
    PhasePair s;
    if (q == 0.0 || q == 1.0) {
        if (!Saturation(atT, key, zn, q == 0.0 ? 1 : 2, s, err)) return failed(err);
        return TwoPhase(s);
    }
    if (!SolveFromAfar(key, atT, zn, q, s, err)) return failed(err);
    return TwoPhase(s);
}

FlashResult HelmholtzMixtureEquilibrium::FlashPQ(double P, double q, const std::vector<double>& z) const {
    return FlashQ(P, false, q, z);
}

FlashResult HelmholtzMixtureEquilibrium::FlashTQ(double T, double q, const std::vector<double>& z) const {
    return FlashQ(T, true, q, z);
}

FlashResult HelmholtzMixtureEquilibrium::FlashTD(double T, double D, const std::vector<double>& z) const {
    std::vector<double> zn;
    std::string err;
    if (!CheckInput(z, zn, err)) return failed(err);
    if (!(T > 0) || !std::isfinite(T)) return failed("temperature must be positive");
    if (!(D > 0) || !std::isfinite(D)) return failed("density must be positive");
    const double rho = D * 1e3;
    if (rho > mix_.MaxDensity(zn)) return failed("density above the equation's limit");
    auto direct = [&](double label) {
        FlashResult r = SinglePhase(T, rho, zn, label);
        if (!(r.P > 0)) return failed("no stable state at this temperature and density");
        return r;
    };
    PhasePair bub, dew;
    if (!Saturation(true, T, zn, 1, bub, err) || !Saturation(true, T, zn, 2, dew, err)) {
        FlashResult r = direct(kQualitySupercritical);
        if (r.ierr == 0) r.q = Label(T, r.P * 1e3, rho, zn);
        return r;
    }
    if (rho >= bub.rhoL) return direct(kQualityLiquid);
    if (rho <= dew.rhoV) return direct(kQualityVapour);
    const double v = 1.0 / rho;
    if (bub.P - dew.P < 1e-9 * bub.P)
        return TwoPhase(Lever(bub, dew, (v - 1.0 / bub.rhoL) / (1.0 / dew.rhoV - 1.0 / bub.rhoL)));
    PhasePair s;
    SplitTarget goal;
    goal.eval = [&](const HelmholtzState& L, const HelmholtzState& V, double beta) {
        return (1.0 - beta) / L.rho + beta / V.rho - v;
    };
    goal.slope = 1.0 / dew.rhoV - 1.0 / bub.rhoL;
    goal.tol = 1e-9 * goal.slope;
    if (!SplitSearch(T, true, zn, bub, dew, goal, 1.0 / bub.rhoL - v, 1.0 / dew.rhoV - v, s))
        return failed("two-phase flash did not converge");
    return TwoPhase(s);
}

}  // namespace rplib
