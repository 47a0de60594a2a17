#include "platform/refprop/Helmholtz.h"

#include <algorithm>
#include <cmath>

namespace rplib {

namespace {

// The exponent of the temperature factor tau^t exp(chi(tau)) in logarithmic
// form, t ln tau + chi, with its first two derivatives: the factor is one exp
// of it, and its derivatives are the factor times the log-derivatives,
// finite for any tau > 0.
struct LogFactor {
    double v = 0, d1 = 0, d2 = 0;
};

// x^l for the small integer exponents the published sets use, without pow.
double powerOf(double x, double l) {
    const int n = static_cast<int>(l);
    if (static_cast<double>(n) == l && n >= 0 && n <= 12) {
        double r = 1.0;
        for (int i = 0; i < n; ++i) r *= x;
        return r;
    }
    return std::pow(x, l);
}

LogFactor tauFactor(const SeparableTerm& k, double tau, double lnTau) {
    LogFactor f;
    f.v = k.t * lnTau;
    f.d1 = k.t / tau;
    f.d2 = -k.t / (tau * tau);
    const double dt = tau - k.gam;
    if (k.kind == SeparableTerm::Kind::GaoB) {
        const double q = k.beta * dt * dt + k.b;
        const double q1 = 2.0 * k.beta * dt;
        const double q2 = 2.0 * k.beta;
        f.v += 1.0 / q;
        f.d1 -= q1 / (q * q);
        f.d2 += -q2 / (q * q) + 2.0 * q1 * q1 / (q * q * q);
        return f;
    }
    if (k.beta != 0.0) {
        f.v -= k.beta * dt * dt;
        f.d1 -= 2.0 * k.beta * dt;
        f.d2 -= 2.0 * k.beta;
    }
    if (k.ct != 0.0) {
        const double tm = powerOf(tau, k.m);
        f.v -= k.ct * tm;
        f.d1 -= k.ct * k.m * tm / tau;
        f.d2 -= k.ct * k.m * (k.m - 1.0) * tm / (tau * tau);
    }
    return f;
}

// Delta of the non-analytic term is zero only at the critical point itself,
// where Delta^(b-2) diverges; a floor keeps the derivatives finite there (the
// true cv diverges only there, and no caller evaluates exactly that point).
constexpr double kDeltaFloor = 1e-30;

void addNonAnalytic(const NonAnalyticTerm& k, double tau, double delta, HelmholtzDerivs& r) {
    const double dm1 = delta - 1.0;
    const double q = dm1 * dm1;
    const double e1 = 1.0 / (2.0 * k.beta);
    // q^(e1-1) and q^(a-1) carry the (delta-1) factors of dDelta/ddelta;
    // both exponents are positive for the published sets (e1 > 1, a > 1),
    // so the forms below are finite on delta = 1.
    const double qe1m1 = q > 0 ? std::pow(q, e1 - 1.0) : 0.0;
    const double qam1 = q > 0 ? std::pow(q, k.a - 1.0) : 0.0;
    const double theta = (1.0 - tau) + k.A * q * qe1m1;
    double Dl = theta * theta + k.B * q * qam1;
    Dl = std::max(Dl, kDeltaFloor);

    // dDelta/ddelta = (delta-1) * inner; inner is finite at delta = 1.
    const double inner = k.A * theta * (2.0 / k.beta) * qe1m1 + 2.0 * k.B * k.a * qam1;
    const double dD = dm1 * inner;
    const double ddD = inner + 4.0 * k.B * k.a * (k.a - 1.0) * qam1 +
                       2.0 * k.A * k.A / (k.beta * k.beta) * (q > 0 ? std::pow(q, 2.0 * e1 - 1.0) : 0.0) +
                       k.A * theta * (4.0 / k.beta) * (e1 - 1.0) * qe1m1;

    const double Db = std::pow(Dl, k.b);
    const double Db1 = std::pow(Dl, k.b - 1.0);
    const double Db2 = std::pow(Dl, k.b - 2.0);
    const double Db_d = k.b * Db1 * dD;
    const double Db_dd = k.b * (Db1 * ddD + (k.b - 1.0) * Db2 * dD * dD);
    const double Db_t = -2.0 * theta * k.b * Db1;
    const double Db_tt = 2.0 * k.b * Db1 + 4.0 * theta * theta * k.b * (k.b - 1.0) * Db2;
    const double Db_dt = -k.A * k.b * (2.0 / k.beta) * Db1 * dm1 * qe1m1 -
                         2.0 * theta * k.b * (k.b - 1.0) * Db2 * dD;

    const double tm1 = tau - 1.0;
    const double psi = std::exp(-k.C * q - k.D * tm1 * tm1);
    const double psi_d = -2.0 * k.C * dm1 * psi;
    const double psi_dd = (2.0 * k.C * q - 1.0) * 2.0 * k.C * psi;
    const double psi_t = -2.0 * k.D * tm1 * psi;
    const double psi_tt = (2.0 * k.D * tm1 * tm1 - 1.0) * 2.0 * k.D * psi;
    const double psi_dt = 4.0 * k.C * k.D * dm1 * tm1 * psi;

    r.a += k.n * Db * delta * psi;
    r.d += k.n * (Db * (psi + delta * psi_d) + Db_d * delta * psi);
    r.dd += k.n * (Db * (2.0 * psi_d + delta * psi_dd) + 2.0 * Db_d * (psi + delta * psi_d) + Db_dd * delta * psi);
    r.t += k.n * delta * (Db_t * psi + Db * psi_t);
    r.tt += k.n * delta * (Db_tt * psi + 2.0 * Db_t * psi_t + Db * psi_tt);
    r.dt += k.n * (Db * (psi_t + delta * psi_dt) + delta * Db_d * psi_t + Db_t * (psi + delta * psi_d) +
                   Db_dt * delta * psi);
}

}  // namespace

HelmholtzDerivs HelmholtzEquation::idealGas(double tau, double delta) const {
    HelmholtzDerivs r;
    const IdealGasPart& g = ideal;
    r.a = std::log(delta) + g.a1 + g.a2 * tau + g.logTau * std::log(tau);
    r.d = 1.0 / delta;
    r.dd = -1.0 / (delta * delta);
    r.t = g.a2 + g.logTau / tau;
    r.tt = -g.logTau / (tau * tau);
    for (std::size_t i = 0; i < g.powN.size(); ++i) {
        const double n = g.powN[i], t = g.powT[i];
        const double v = n * std::pow(tau, t);
        r.a += v;
        r.t += v * t / tau;
        r.tt += v * t * (t - 1.0) / (tau * tau);
    }
    for (std::size_t i = 0; i < g.peN.size(); ++i) {
        const double m = g.peN[i], th = g.peTheta[i];
        const double e = std::exp(-th * tau);
        r.a += m * std::log1p(-e);
        // theta / (exp(theta tau) - 1), written in exp(-theta tau) so that it
        // cannot overflow at low temperature.
        r.t += m * th * e / (1.0 - e);
        r.tt -= m * th * th * e / ((1.0 - e) * (1.0 - e));
    }
    return r;
}

void HelmholtzEquation::prepareIsotherm(double tau, IsothermFactors& f) const {
    f.tau = tau;
    f.c.resize(terms.size());
    f.g1.resize(terms.size());
    f.g2.resize(terms.size());
    const double lnTau = std::log(tau);
    for (std::size_t i = 0; i < terms.size(); ++i) {
        const LogFactor G = tauFactor(terms[i], tau, lnTau);
        f.c[i] = terms[i].n * std::exp(G.v);
        f.g1[i] = G.d1;
        f.g2[i] = G.d1 * G.d1 + G.d2;
    }
}

HelmholtzDerivs HelmholtzEquation::residual(const IsothermFactors& f, double delta) const {
    HelmholtzDerivs r;
    // exp(-delta^l) of the last l met: the published sets list their terms
    // grouped by l, so each group costs one exp.
    double lastL = -1.0, lastExp = 1.0, lastPow = 1.0;
    for (std::size_t i = 0; i < terms.size(); ++i) {
        const SeparableTerm& k = terms[i];
        // F'/F and F''/F, and F itself as a product of its factors.
        double d1 = k.d / delta, d2 = -k.d / (delta * delta);
        double F = powerOf(delta, k.d);
        if (k.cd != 0.0) {
            if (k.l != lastL) {
                lastL = k.l;
                lastPow = powerOf(delta, k.l);
                lastExp = std::exp(-lastPow);
            }
            const double dl = k.cd * lastPow;
            F *= k.cd == 1.0 ? lastExp : std::exp(-dl);
            d1 -= k.l * dl / delta;
            d2 -= k.l * (k.l - 1.0) * dl / (delta * delta);
        }
        if (k.eta != 0.0) {
            const double sign = k.kind == SeparableTerm::Kind::GaoB ? 1.0 : -1.0;
            const double dd = delta - k.eps;
            F *= std::exp(sign * k.eta * dd * dd);
            d1 += sign * 2.0 * k.eta * dd;
            d2 += sign * 2.0 * k.eta;
        }
        const double v = f.c[i] * F;
        const double dd2 = d1 * d1 + d2;
        r.a += v;
        r.d += v * d1;
        r.dd += v * dd2;
        r.t += v * f.g1[i];
        r.tt += v * f.g2[i];
        r.dt += v * d1 * f.g1[i];
    }
    for (const NonAnalyticTerm& k : nonAnalytic) addNonAnalytic(k, f.tau, delta, r);
    return r;
}

HelmholtzDerivs HelmholtzEquation::residual(double tau, double delta) const {
    IsothermFactors f;
    prepareIsotherm(tau, f);
    return residual(f, delta);
}

double helmholtzPressure(const HelmholtzEquation& eq, double T, double rho) {
    const double delta = rho / eq.rhor;
    const HelmholtzDerivs r = eq.residual(eq.Tr / T, delta);
    return rho * eq.gasConstant * T * (1.0 + delta * r.d);
}

HelmholtzState helmholtzState(const HelmholtzEquation& eq, double T, double rho) {
    const double tau = eq.Tr / T, delta = rho / eq.rhor;
    const HelmholtzDerivs o = eq.idealGas(tau, delta);
    const HelmholtzDerivs r = eq.residual(tau, delta);
    const double R = eq.gasConstant;
    HelmholtzState s;
    s.T = T;
    s.rho = rho;
    s.p = rho * R * T * (1.0 + delta * r.d);
    const double tauAt = tau * (o.t + r.t);
    s.u = R * T * tauAt;
    s.h = R * T * (1.0 + tauAt + delta * r.d);
    s.s = R * (tauAt - o.a - r.a);
    const double cvR = -tau * tau * (o.tt + r.tt);
    const double num = 1.0 + delta * r.d - delta * tau * r.dt;
    const double den = 1.0 + 2.0 * delta * r.d + delta * delta * r.dd;
    s.cv = R * cvR;
    s.cp = R * (cvR + num * num / den);
    s.dpdrho = R * T * den;
    s.dpdT = rho * R * num;
    const double w2 = R * T / eq.molarMass * (den + num * num / cvR);
    s.w = w2 > 0 ? std::sqrt(w2) : 0.0;
    return s;
}

double Ancillary::value(double T) const {
    const double x = 1.0 - T / Tr;
    double sum = 0.0;
    for (std::size_t i = 0; i < n.size(); ++i) sum += n[i] * std::pow(std::max(x, 0.0), t[i]);
    switch (form) {
        case Form::ExpTau: return reducing * std::exp(Tr / T * sum);
        case Form::Exp: return reducing * std::exp(sum);
        case Form::Linear: break;
    }
    return reducing * (1.0 + sum);
}

double Ancillary::slope(double T) const {
    const double x = std::max(1.0 - T / Tr, 1e-12);
    double sum = 0.0, dsum = 0.0;  // dsum = d sum / dT
    for (std::size_t i = 0; i < n.size(); ++i) {
        const double v = n[i] * std::pow(x, t[i]);
        sum += v;
        dsum -= v * t[i] / (x * Tr);
    }
    switch (form) {
        case Form::ExpTau: return reducing * std::exp(Tr / T * sum) * (Tr / T * dsum - Tr / (T * T) * sum);
        case Form::Exp: return reducing * std::exp(sum) * dsum;
        case Form::Linear: break;
    }
    return reducing * dsum;
}

namespace {

// p - P and (dp/drho)_T from the residual part alone.
struct PressurePoint {
    double f = 0, dp = 0;
    bool ok = false;
};

PressurePoint pressureAt(const HelmholtzEquation& eq, const IsothermFactors& iso, double T, double rho, double P) {
    const double delta = rho / eq.rhor;
    const HelmholtzDerivs r = eq.residual(iso, delta);
    const double RT = eq.gasConstant * T;
    PressurePoint pt;
    pt.f = rho * RT * (1.0 + delta * r.d) - P;
    pt.dp = RT * (1.0 + 2.0 * delta * r.d + delta * delta * r.dd);
    pt.ok = std::isfinite(pt.f) && std::isfinite(pt.dp);
    return pt;
}

}  // namespace

namespace {

bool newtonDensity(const HelmholtzEquation& eq, const IsothermFactors& iso, double T, double P, DensityRoot root,
                   double& rho, double guess) {
    const bool vapour = root == DensityRoot::Vapour;
    const double top = eq.rhoMax;
    // a: highest density known below the root on the requested branch
    // (p < P there, or zero); b: lowest known above it (p > P), or, while
    // no such point is known, a cap: a density past the branch's end.
    double a = 0.0, b = top;
    bool bracketA = vapour, bracketB = false;
    // Below Tc the critical density parts the branches: the vapour's
    // (metastable part included) lies below it, the liquid's above.
    if (T < eq.Tc) {
        if (vapour) b = std::min(top, eq.rhoc); else a = eq.rhoc;
    }
    double x = guess > a && guess < b ? guess : 0.0;
    if (!(x > 0)) {
        if (vapour)
            x = std::min(P / (eq.gasConstant * T), 0.5 * b);
        else
            x = T < eq.Tc ? std::min(eq.rhoLiquid.value(T), 0.9 * top) : std::min(2.5 * eq.rhoc, 0.9 * top);
        if (!(x > a && x < b) || !std::isfinite(x)) x = 0.5 * (a + b);
    }
    for (int it = 0; it < 200; ++it) {
        const PressurePoint pt = pressureAt(eq, iso, T, x, P);
        double next;
        if (!pt.ok || !(pt.dp > 0)) {
            // Past the branch's end (unstable part): the root, if any, lies
            // between x and the branch's own side.
            if (vapour) b = x; else a = x;
            if (vapour) bracketB = false; else bracketA = false;
            next = 0.5 * (a + b);
        } else {
            if (pt.f < 0) a = x, bracketA = true;
            else b = x, bracketB = true;
            if (std::fabs(pt.f) <= 1e-12 * P) {
                rho = x;
                return true;
            }
            next = x - pt.f / pt.dp;
            if (!(next > a && next < b)) {
                // A vapour search without an upper bracket widens the step
                // instead of halving toward the cap.
                next = (vapour && !bracketB && b >= top) ? std::min(2.0 * x, 0.5 * (x + top)) : 0.5 * (a + b);
            }
            if (std::fabs(next - x) <= 1e-14 * x && bracketA && bracketB) {
                rho = next;
                return true;
            }
        }
        if (b - a <= 1e-15 * b) {
            if (bracketA && bracketB) {
                rho = 0.5 * (a + b);
                return true;
            }
            return false;
        }
        x = next;
    }
    return false;
}

// The slow, sure way, for an isotherm on which the Newton search loses its
// footing: a scan of the whole density range for the stable crossings.
bool scanDensity(const HelmholtzEquation& eq, const IsothermFactors& iso, double T, double P, DensityRoot root,
                 double& rho) {
    const double rhoIdeal = P / (eq.gasConstant * T);
    // Repulsion can lower the density below the ideal-gas value by a factor
    // of a few at most in the range of a reference equation.
    const double lo = std::min(0.1 * rhoIdeal, 1e-3 * eq.rhoMax);
    const double hi = eq.rhoMax;
    constexpr int kGrid = 240;
    const double ratio = std::pow(hi / lo, 1.0 / kGrid);

    // The stable roots are the crossings from p < P to p > P along rising
    // density; the first is the vapour-like, the last the liquid-like one.
    double bestLo = 0, bestHi = 0;
    bool found = false;
    double rPrev = lo;
    double fPrev = pressureAt(eq, iso, T, lo, P).f;
    for (int i = 1; i <= kGrid; ++i) {
        const double rCur = i == kGrid ? hi : lo * std::pow(ratio, i);
        const double fCur = pressureAt(eq, iso, T, rCur, P).f;
        if (fPrev < 0 && fCur >= 0) {
            bestLo = rPrev;
            bestHi = rCur;
            found = true;
            if (root == DensityRoot::Vapour) break;
        }
        rPrev = rCur;
        fPrev = fCur;
    }
    if (!found) return false;

    double a = bestLo, b = bestHi;
    double x = 0.5 * (a + b);
    for (int it = 0; it < 100; ++it) {
        const PressurePoint pt = pressureAt(eq, iso, T, x, P);
        const double f = pt.f;
        if (f < 0) a = x; else b = x;
        if (std::fabs(f) <= 1e-13 * P || (b - a) <= 1e-15 * b) {
            rho = x;
            return true;
        }
        double next = pt.dp > 0 ? x - f / pt.dp : 0.5 * (a + b);
        if (!(next > a && next < b)) next = 0.5 * (a + b);
        x = next;
    }
    rho = x;
    return true;
}

}  // namespace

bool helmholtzDensity(const HelmholtzEquation& eq, double T, double P, DensityRoot root, double& rho,
                      double guess) {
    if (!(T > 0) || !(P > 0) || !(eq.rhoMax > 0) || !std::isfinite(T) || !std::isfinite(P)) return false;
    IsothermFactors iso;
    eq.prepareIsotherm(eq.Tr / T, iso);
    double x = 0;
    if (!newtonDensity(eq, iso, T, P, root, x, guess)) return scanDensity(eq, iso, T, P, root, rho);
    // Inside the two-phase region a multiparameter equation can have
    // wiggles of its own, stable-looking crossings a search started there
    // (from another state's density) may settle on. The phase's own root
    // lies beyond the saturated density: a crossing past the ancillary's
    // saturated density means the one found was such a wiggle, and the
    // search goes again from there.
    if (T < eq.Tc) {
        const bool liquid = root == DensityRoot::Liquid;
        const double edge = liquid ? eq.rhoLiquid.value(T) : eq.rhoVapour.value(T);
        if (edge > 0 && edge < eq.rhoMax && (liquid ? x < edge : x > edge)) {
            const PressurePoint pt = pressureAt(eq, iso, T, edge, P);
            if (pt.ok && pt.dp > 0 && (liquid ? pt.f < 0 : pt.f > 0)) {
                double y = 0;
                if (newtonDensity(eq, iso, T, P, root, y, liquid ? edge : 0.0)) x = y;
            }
        }
    }
    rho = x;
    return true;
}

}  // namespace rplib
