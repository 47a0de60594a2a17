#include "platform/refprop/Helmholtz.h"

#include <algorithm>
#include <cmath>

namespace rplib {

namespace {

// Value, first and second derivative of a one-variable factor.
struct Factor {
    double v = 0, d1 = 0, d2 = 0;
};

// x^e exp(phi(x)) from phi's first two derivatives: the log-derivative form
// keeps every term finite for any x > 0.
Factor powerExp(double x, double e, double phi, double phi1, double phi2) {
    Factor f;
    f.v = std::pow(x, e) * std::exp(phi);
    const double g = e / x + phi1;
    f.d1 = f.v * g;
    f.d2 = f.v * (g * g - e / (x * x) + phi2);
    return f;
}

Factor deltaFactor(const SeparableTerm& k, double delta) {
    const double sign = k.kind == SeparableTerm::Kind::GaoB ? 1.0 : -1.0;
    const double dd = delta - k.eps;
    double phi = sign * k.eta * dd * dd;
    double phi1 = sign * 2.0 * k.eta * dd;
    double phi2 = sign * 2.0 * k.eta;
    if (k.cd != 0.0) {
        const double dl = std::pow(delta, k.l);
        phi -= k.cd * dl;
        phi1 -= k.cd * k.l * dl / delta;
        phi2 -= k.cd * k.l * (k.l - 1.0) * dl / (delta * delta);
    }
    return powerExp(delta, k.d, phi, phi1, phi2);
}

Factor tauFactor(const SeparableTerm& k, double tau) {
    const double dt = tau - k.gam;
    double chi = 0, chi1 = 0, chi2 = 0;
    if (k.kind == SeparableTerm::Kind::GaoB) {
        const double q = k.beta * dt * dt + k.b;
        const double q1 = 2.0 * k.beta * dt;
        const double q2 = 2.0 * k.beta;
        chi = 1.0 / q;
        chi1 = -q1 / (q * q);
        chi2 = -q2 / (q * q) + 2.0 * q1 * q1 / (q * q * q);
    } else {
        chi = -k.beta * dt * dt;
        chi1 = -2.0 * k.beta * dt;
        chi2 = -2.0 * k.beta;
        if (k.ct != 0.0) {
            const double tm = std::pow(tau, k.m);
            chi -= k.ct * tm;
            chi1 -= k.ct * k.m * tm / tau;
            chi2 -= k.ct * k.m * (k.m - 1.0) * tm / (tau * tau);
        }
    }
    return powerExp(tau, k.t, chi, chi1, chi2);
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

HelmholtzDerivs HelmholtzEquation::residual(double tau, double delta) const {
    HelmholtzDerivs r;
    for (const SeparableTerm& k : terms) {
        const Factor F = deltaFactor(k, delta);
        const Factor G = tauFactor(k, tau);
        r.a += k.n * F.v * G.v;
        r.d += k.n * F.d1 * G.v;
        r.dd += k.n * F.d2 * G.v;
        r.t += k.n * F.v * G.d1;
        r.tt += k.n * F.v * G.d2;
        r.dt += k.n * F.d1 * G.d1;
    }
    for (const NonAnalyticTerm& k : nonAnalytic) addNonAnalytic(k, tau, delta, r);
    return r;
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

PressurePoint pressureAt(const HelmholtzEquation& eq, double T, double rho, double P) {
    const double delta = rho / eq.rhor;
    const HelmholtzDerivs r = eq.residual(eq.Tr / T, delta);
    const double RT = eq.gasConstant * T;
    PressurePoint pt;
    pt.f = rho * RT * (1.0 + delta * r.d) - P;
    pt.dp = RT * (1.0 + 2.0 * delta * r.d + delta * delta * r.dd);
    pt.ok = std::isfinite(pt.f) && std::isfinite(pt.dp);
    return pt;
}

}  // namespace

namespace {

bool newtonDensity(const HelmholtzEquation& eq, double T, double P, DensityRoot root, double& rho, double guess) {
    const bool vapour = root == DensityRoot::Vapour;
    const double top = eq.rhoMax;
    // a: highest density known below the root on the requested branch
    // (p < P there, or zero); b: lowest known above it (p > P), or, while
    // no such point is known, a cap: a density past the branch's end.
    double a = 0.0, b = top;
    bool bracketA = vapour, bracketB = false;
    double x = guess > 0 && guess < top ? guess : 0.0;
    if (!(x > 0)) {
        if (vapour)
            x = std::min(P / (eq.gasConstant * T), 0.5 * top);
        else
            x = T < eq.Tc ? std::min(eq.rhoLiquid.value(T), 0.9 * top) : std::min(2.5 * eq.rhoc, 0.9 * top);
        if (!(x > 0) || !std::isfinite(x)) x = vapour ? 1e-3 * top : 0.9 * top;
    }
    for (int it = 0; it < 200; ++it) {
        const PressurePoint pt = pressureAt(eq, T, x, P);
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
bool scanDensity(const HelmholtzEquation& eq, double T, double P, DensityRoot root, double& rho) {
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
    double fPrev = helmholtzPressure(eq, T, lo) - P;
    for (int i = 1; i <= kGrid; ++i) {
        const double rCur = i == kGrid ? hi : lo * std::pow(ratio, i);
        const double fCur = helmholtzPressure(eq, T, rCur) - P;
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
        const HelmholtzState s = helmholtzState(eq, T, x);
        const double f = s.p - P;
        if (f < 0) a = x; else b = x;
        if (std::fabs(f) <= 1e-13 * P || (b - a) <= 1e-15 * b) {
            rho = x;
            return true;
        }
        double next = s.dpdrho > 0 ? x - f / s.dpdrho : 0.5 * (a + b);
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
    return newtonDensity(eq, T, P, root, rho, guess) || scanDensity(eq, T, P, root, rho);
}

}  // namespace rplib
