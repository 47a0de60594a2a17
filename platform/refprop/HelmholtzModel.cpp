#include "platform/refprop/HelmholtzModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/refprop/RootFinding.h"

namespace rplib {

namespace {

constexpr double kPa = 1e3;        // Pa per kPa
constexpr double kPerLitre = 1e3;  // mol/m3 per mol/L

std::string Format(const char* fmt, double a, double b) {
    char buf[160];
    std::snprintf(buf, sizeof buf, fmt, a, b);
    return buf;
}

double PressureSlope(const HelmholtzEquation& eq, double T, double rho) {
    const double delta = rho / eq.rhor;
    const HelmholtzDerivs r = eq.residual(eq.Tr / T, delta);
    return eq.gasConstant * T * (1.0 + 2.0 * delta * r.d + delta * delta * r.dd);
}

// The critical point of the equation itself, where (dp/drho)_T and
// (d2p/drho2)_T vanish: the published constants are rounded (R32's
// equation gives 5.7826 MPa at the published Tc and rhoc, 5.782 MPa
// published), and saturation must end where the equation's phases merge.
// Newton steps on both conditions, the density derivative of the slope and
// the Jacobian by differences. The equations with non-analytic terms are
// built to have their critical point at the published one exactly.
void PlaceCriticalPoint(HelmholtzEquation& eq) {
    if (!eq.nonAnalytic.empty()) return;
    double T = eq.Tc, rho = eq.rhoc;
    auto F = [&](double t, double r, double& f1, double& f2) {
        const double h = 1e-4 * r;
        f1 = PressureSlope(eq, t, r) / (eq.gasConstant * t);
        f2 = (PressureSlope(eq, t, r + h) - PressureSlope(eq, t, r - h)) / (2.0 * h) * r / (eq.gasConstant * t);
    };
    for (int it = 0; it < 40; ++it) {
        double f1, f2, a1, a2, b1, b2;
        F(T, rho, f1, f2);
        const double hT = 1e-6 * T, hr = 1e-5 * rho;
        F(T + hT, rho, a1, a2);
        F(T, rho + hr, b1, b2);
        const double j11 = (a1 - f1) / hT, j12 = (b1 - f1) / hr, j21 = (a2 - f2) / hT, j22 = (b2 - f2) / hr;
        const double det = j11 * j22 - j12 * j21;
        if (!(std::fabs(det) > 0) || !std::isfinite(det)) return;
        const double dT = (-f1 * j22 + f2 * j12) / det, dr = (-f2 * j11 + f1 * j21) / det;
        T += dT;
        rho += dr;
        if (!(std::fabs(T / eq.Tc - 1.0) < 1e-3) || !(std::fabs(rho / eq.rhoc - 1.0) < 0.05)) return;
        if (std::fabs(dT) < 1e-10 * T && std::fabs(dr) < 1e-8 * rho) {
            eq.Tc = T;
            eq.rhoc = rho;
            eq.pc = helmholtzPressure(eq, T, rho);
            return;
        }
    }
}

}  // namespace

HelmholtzModel::HelmholtzModel(HelmholtzEquation eq, const PureFluid& file) : eq_(std::move(eq)), file_(file) {
    PlaceCriticalPoint(eq_);
    // How far the pressure ancillary may be trusted to tell liquid from
    // vapour: measured against the solved saturation along the curve (the
    // published ancillaries range from 1e-5 to, for one fluid, 1 off at
    // its triple point). A poor one leaves every decision to the solver.
    if (eq_.saturation == SaturationRule::EqualGibbs) {
        double worst = 0.0;
        for (int i = 0; i <= 16; ++i) {
            const double T = eq_.Ttriple + 0.001 + (0.98 * eq_.Tc - eq_.Ttriple) * i / 16.0;
            double P = 0, rl = 0, rv = 0;
            if (!EqualGibbsAtT(T, P, rl, rv)) continue;
            worst = std::max(worst, std::fabs(eq_.pBubble.value(T) / P - 1.0));
        }
        ancillaryMargin_ = worst < 0.02 ? 3.0 * worst + 2e-3 : 1e300;
    }
}

// ----------------------------------------------------------------- saturation

// Equal pressure and Gibbs energy at T by Newton steps in (rhoL, rhoV). At
// one T, dg = dp / rho, so the Jacobian needs only (dp/drho)_T of each phase.
bool HelmholtzModel::EqualGibbsAtT(double T, double& P, double& rhoL, double& rhoV, bool tight) const {
    const double RT = eq_.gasConstant * T;
    // The tight solve goes on for a few steps past the tolerance and keeps
    // the state of the smallest residuals.
    int extra = 0;
    double bestScore = 1e300, bestP = 0, bestL = 0, bestV = 0;
    IsothermFactors iso;
    eq_.prepareIsotherm(eq_.Tr / T, iso);
    double rl = rhoL > 0 ? rhoL : eq_.rhoLiquid.value(T);
    double rv = rhoV > 0 ? rhoV : eq_.rhoVapour.value(T);
    double lastF1 = 1e300;
    for (int it = 0; it < 60; ++it) {
        const double dl = rl / eq_.rhor, dv = rv / eq_.rhor;
        const HelmholtzDerivs L = eq_.residual(iso, dl), V = eq_.residual(iso, dv);
        const double zl = 1.0 + dl * L.d, zv = 1.0 + dv * V.d;
        const double pl = rl * zl, pv = rv * zv;  // p / RT
        const double dpl = 1.0 + 2.0 * dl * L.d + dl * dl * L.dd;
        const double dpv = 1.0 + 2.0 * dv * V.d + dv * dv * V.dd;
        if (!(dpl > 0) || !(dpv > 0) || !std::isfinite(pl) || !std::isfinite(pv)) {
            // A start inside the unstable part: move the phase out of it.
            if (!(dpl > 0)) rl *= 1.02;
            if (!(dpv > 0)) rv *= 0.98;
            if (rl > eq_.rhoMax || rv <= 0) return false;
            continue;
        }
        const double F1 = pl - pv;
        const double F2 = std::log(dl / dv) + L.a - V.a + zl - zv;  // (gl - gv) / RT
        // J = [[dpl, -dpv], [dpl/rl, -dpv/rv]].
        const double det = dpl * dpv * (1.0 / rl - 1.0 / rv);
        if (!(std::fabs(det) > 0)) return false;
        const double stepL = (-F1 * (-dpv / rv) + dpv * -F2) / det;
        const double stepV = (dpl * -F2 - (dpl / rl) * -F1) / det;
        // The liquid's p/RT is a small difference of large terms (rl times
        // 1 + dl alphar_d, a sum of terms of order ten that cancel): its
        // rounding, up to some 1e-11 rl, bounds how closely F1 can vanish.
        // Converged when both residuals are that small, or when they stop
        // shrinking at a level only rounding explains.
        const double f1 = std::fabs(F1), f2 = std::fabs(F2);
        const bool small = f1 <= 1e-10 * pv + 1e-11 * rl && f2 <= 1e-11;
        const bool stalled = f1 >= 0.5 * lastF1 && f1 <= 1e-9 * pv + 1e-10 * rl && f2 <= 1e-9;
        lastF1 = f1;
        if (small || stalled || extra > 0) {
            const double score = f1 / pv + f2;
            if (score < bestScore) {
                bestScore = score;
                bestP = pv * RT, bestL = rl, bestV = rv;
            }
            if (!tight || extra >= 3 || score == 0.0) {
                P = bestP;
                rhoL = bestL;
                rhoV = bestV;
                // Close to Tc a start off the mark can end on one phase twice
                // or a spurious pair: the true one straddles the critical density.
                return rhoL > eq_.rhoc && rhoV < eq_.rhoc;
            }
            ++extra;
        }
        // Steps limited to keep both densities on their own side.
        double lam = 1.0;
        while (lam > 1e-4 && (rl + lam * stepL <= 0 || rv + lam * stepV <= 0 || rl + lam * stepL > eq_.rhoMax ||
                              rv + lam * stepV >= rl + lam * stepL))
            lam *= 0.5;
        rl += lam * stepL;
        rv += lam * stepV;
    }
    return false;
}

// Saturation at P: Newton steps in (T, rhoL, rhoV) on both pressures and
// the Gibbs energies, from the inverted ancillary's T and the ancillary
// densities. False when it does not settle (close to Tc); the caller then
// walks along the vapour-pressure curve instead.
bool HelmholtzModel::EqualGibbsAtP(double P, double& T, double& rhoL, double& rhoV) const {
    if (T > 0.99 * eq_.Tc) return false;
    double rl = eq_.rhoLiquid.value(T), rv = eq_.rhoVapour.value(T);
    IsothermFactors iso;
    for (int it = 0; it < 20; ++it) {
        const double tau = eq_.Tr / T, RT = eq_.gasConstant * T;
        eq_.prepareIsotherm(tau, iso);
        const double dl = rl / eq_.rhor, dv = rv / eq_.rhor;
        const HelmholtzDerivs L = eq_.residual(iso, dl), V = eq_.residual(iso, dv);
        const double dpl = RT * (1.0 + 2.0 * dl * L.d + dl * dl * L.dd);
        const double dpv = RT * (1.0 + 2.0 * dv * V.d + dv * dv * V.dd);
        if (!(dpl > 0) || !(dpv > 0)) return false;
        // Residuals scaled by P; the Gibbs difference by RT.
        const double f1 = rl * RT * (1.0 + dl * L.d) / P - 1.0;
        const double f2 = rv * RT * (1.0 + dv * V.d) / P - 1.0;
        const double f3 = std::log(dl / dv) + L.a - V.a + dl * L.d - dv * V.d;
        // dp/dT at constant rho, and d(g/RT)/dT of the difference.
        const double tl = rl * eq_.gasConstant * (1.0 + dl * L.d - dl * tau * L.dt) / P;
        const double tv = rv * eq_.gasConstant * (1.0 + dv * V.d - dv * tau * V.dt) / P;
        const double t3 = -(tau / T) * ((L.t + dl * L.dt) - (V.t + dv * V.dt));
        // J = [[tl, dpl/P, 0], [tv, 0, dpv/P], [t3, dpl/(rl RT), -dpv/(rv RT)]].
        const double a = dpl / P, b = dpv / P, c = dpl / (rl * RT), e = -dpv / (rv * RT);
        // Eliminate the densities: rl step = (-f1 - tl dT)/a, rv step = (-f2 - tv dT)/b.
        const double den = t3 - c * tl / a - e * tv / b;
        if (!(std::fabs(den) > 0) || !std::isfinite(den)) return false;
        const double dT = (-f3 + c * f1 / a + e * f2 / b) / den;
        const double dL = (-f1 - tl * dT) / a, dV = (-f2 - tv * dT) / b;
        if (!(std::fabs(dT) < 0.05 * T) || !(rl + dL > eq_.rhoc) || !(rv + dV > 0) || !(rv + dV < eq_.rhoc))
            return false;
        T += dT;
        rl += dL;
        rv += dV;
        if (std::fabs(dT) <= 1e-12 * T && std::fabs(dL) <= 1e-12 * rl && std::fabs(dV) <= 1e-11 * rv) {
            rhoL = rl;
            rhoV = rv;
            return T < eq_.Tc;
        }
    }
    return false;
}

// The last stretch below the critical temperature, where the two roots merge
// and Newton steps lose their footing: the state at a temperature the solver
// reaches, carried to the critical point along ln P linear in 1/T and the
// densities' power law (rho - rhoc) ~ (Tc - T)^0.325.
bool HelmholtzModel::NearCriticalAtT(double T, double& P, double& rhoL, double& rhoV) const {
    const double Tc = eq_.Tc;
    double gap = Tc - T;
    for (int i = 0; i < 12; ++i) {
        gap *= 2.0;
        const double T0 = Tc - gap;
        double P0 = 0, l0 = 0, v0 = 0;
        if (T0 > LowestT() && EqualGibbsAtT(T0, P0, l0, v0)) {
            const double w = (1.0 / T - 1.0 / T0) / (1.0 / Tc - 1.0 / T0);
            P = std::exp(std::log(P0) + w * (std::log(eq_.pc) - std::log(P0)));
            const double f = std::pow((Tc - T) / gap, 0.325);
            rhoL = eq_.rhoc + (l0 - eq_.rhoc) * f;
            rhoV = eq_.rhoc + (v0 - eq_.rhoc) * f;
            return true;
        }
    }
    return false;
}

bool HelmholtzModel::ComputeEndsAtT(double T, SatEnds& s) const {
    if (!(T > 0) || !std::isfinite(T)) return false;
    s.Tl = s.Tv = T;
    if (T >= eq_.Tc) {
        if (T > eq_.Tc * (1.0 + 1e-12)) return false;
        s.Pl = s.Pv = eq_.pc;
        s.rhoL = s.rhoV = eq_.rhoc;
        return true;
    }
    if (eq_.saturation == SaturationRule::Ancillaries) {
        s.Pl = eq_.pBubble.value(T);
        s.Pv = eq_.pDew.value(T);
        s.rhoL = s.rhoV = 0;
        if (helmholtzDensity(eq_, T, s.Pl, DensityRoot::Liquid, s.rhoL, eq_.rhoLiquid.value(T)) &&
            helmholtzDensity(eq_, T, s.Pv, DensityRoot::Vapour, s.rhoV, eq_.rhoVapour.value(T)) &&
            s.rhoL > s.rhoV)
            return true;
        // Close to Tc one of the roots may be gone: the same near-critical
        // carry as for a pure fluid, on the bubble and dew pressures.
        double P, l, v;
        if (!NearCriticalAtT(T, P, l, v)) return false;
        s.rhoL = l;
        s.rhoV = v;
        return true;
    }
    double P = 0, rl = 0, rv = 0;
    if (sx_ && sx_->AtT(T, P, rl, rv)) {
        s.Pl = s.Pv = P;
        s.rhoL = rl;
        s.rhoV = rv;
        return true;
    }
    if (!EqualGibbsAtT(T, P, rl, rv) && !(T > 0.98 * eq_.Tc && NearCriticalAtT(T, P, rl, rv))) return false;
    s.Pl = s.Pv = P;
    s.rhoL = rl;
    s.rhoV = rv;
    return true;
}

// T where the ancillary gives P: Newton on ln p(T), kept inside a bracket.
bool HelmholtzModel::InvertPressureAncillary(const Ancillary& anc, double P, double& T) const {
    double lo = 0.5 * LowestT(), hi = anc.Tr;
    const double target = std::log(P);
    // Newton from the chord of ln p in 1/T between the triple point and the
    // ancillary's end (where it gives its reducing pressure): the curve
    // lies close to it, so a few steps settle what the middle of the range
    // took many for.
    double x = 0.5 * (eq_.Ttriple + anc.Tr);
    const double pt = anc.value(eq_.Ttriple);
    if (pt > 0 && anc.reducing > pt && std::isfinite(pt)) {
        const double w = (target - std::log(pt)) / (std::log(anc.reducing) - std::log(pt));
        const double chord = 1.0 / (1.0 / eq_.Ttriple + w * (1.0 / anc.Tr - 1.0 / eq_.Ttriple));
        if (chord > lo && chord < hi) x = chord;
    }
    for (int it = 0; it < 100; ++it) {
        const double v = anc.value(x);
        const double f = std::log(v) - target;
        if (f > 0) hi = x; else lo = x;
        const double d = anc.slope(x) / v;
        double next = (d > 0 && std::isfinite(d)) ? x - f / d : 0.5 * (lo + hi);
        if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
        if (std::fabs(next - x) <= 1e-12 * x) {
            T = next;
            return std::fabs(f) <= 1e-8;
        }
        x = next;
    }
    return false;
}

bool HelmholtzModel::ComputeEndsAtP(double P, SatEnds& s) const {
    if (!(P > 0) || !(P < eq_.pc)) return false;
    s.Pl = s.Pv = P;
    if (eq_.saturation == SaturationRule::Ancillaries) {
        if (!InvertPressureAncillary(eq_.pBubble, P, s.Tl) || !InvertPressureAncillary(eq_.pDew, P, s.Tv))
            return false;
        s.rhoL = s.rhoV = 0;
        return helmholtzDensity(eq_, s.Tl, P, DensityRoot::Liquid, s.rhoL, eq_.rhoLiquid.value(s.Tl)) &&
               helmholtzDensity(eq_, s.Tv, P, DensityRoot::Vapour, s.rhoV, eq_.rhoVapour.value(s.Tv));
    }
    double T = 0;
    if (sx_) {
        double rl = 0, rv = 0;
        if (sx_->AtP(P, T, rl, rv)) {
            s.Tl = s.Tv = T;
            s.rhoL = rl;
            s.rhoV = rv;
            return true;
        }
    }
    if (!InvertPressureAncillary(eq_.pBubble, P, T)) return false;
    T = std::min(T, eq_.Tc * (1.0 - 1e-9));
    {
        double Tq = T, rl = 0, rv = 0;
        if (EqualGibbsAtP(P, Tq, rl, rv)) {
            s.Tl = s.Tv = Tq;
            s.rhoL = rl;
            s.rhoV = rv;
            return true;
        }
    }
    // Newton on ln psat(T) with the Clausius-Clapeyron slope
    // d ln p / dT = (hv - hl) / (T p (1/rhoV - 1/rhoL)).
    double Tlo = 0.5 * LowestT(), Thi = eq_.Tc;
    for (int it = 0; it < 50; ++it) {
        SatEnds e;
        if (!ComputeEndsAtT(T, e)) {
            Thi = T;
            T = 0.5 * (Tlo + Thi);
            continue;
        }
        const double f = std::log(e.Pl) - std::log(P);
        if (f > 0) Thi = T; else Tlo = T;
        if (std::fabs(f) <= 1e-13) {
            s = e;
            s.Pl = s.Pv = P;
            return true;
        }
        const HelmholtzState L = helmholtzState(eq_, T, e.rhoL), V = helmholtzState(eq_, T, e.rhoV);
        const double slope = (V.h - L.h) / (T * e.Pl * (1.0 / e.rhoV - 1.0 / e.rhoL));
        double next = (slope > 0 && std::isfinite(slope)) ? T - f / slope : 0.5 * (Tlo + Thi);
        if (!(next > Tlo && next < Thi)) next = 0.5 * (Tlo + Thi);
        if (std::fabs(next - T) <= 1e-13 * T) {
            // A bracket closed on a point that is no root (the saturation
            // failed next to it) is a failure, not a result.
            if (std::fabs(f) > 1e-10) return false;
            s = e;
            s.Pl = s.Pv = e.Pl;
            return true;
        }
        T = next;
    }
    return false;
}

void HelmholtzModel::UseSaturationExpansions(std::shared_ptr<const SaturationExpansions> sx) {
    sx_ = eq_.saturation == SaturationRule::EqualGibbs && sx && !sx->Empty() ? std::move(sx) : nullptr;
    satT_ = SatCache{};
    satP_ = SatCache{};
}

bool HelmholtzModel::ExactSaturationAtT(double T, double& P, double& rhoL, double& rhoV) const {
    if (eq_.saturation != SaturationRule::EqualGibbs || !(T >= LowestT() - 1e-9) || !(T < eq_.Tc)) return false;
    double rl = rhoL, rv = rhoV, p0 = 0;
    if (!(rl > rv && rv > 0)) {
        rl = rv = 0;
        if (sx_) sx_->AtT(T, p0, rl, rv);
    }
    if (EqualGibbsAtT(T, P, rl, rv, true)) {
        rhoL = rl;
        rhoV = rv;
        return true;
    }
    // A start off the mark (the expansions' end): from the ancillaries.
    rl = rv = 0;
    if (!EqualGibbsAtT(T, P, rl, rv, true)) return false;
    rhoL = rl;
    rhoV = rv;
    return true;
}

// Newton on ln psat(T) with the Clausius-Clapeyron slope, every step an
// exact equilibrium at T.
bool HelmholtzModel::ExactSaturationAtP(double P, double& T, double& rhoL, double& rhoV) const {
    if (eq_.saturation != SaturationRule::EqualGibbs || !(P > 0) || !(P < eq_.pc)) return false;
    double t = 0, rl = 0, rv = 0;
    if (!(sx_ && sx_->AtP(P, t, rl, rv)) && !InvertPressureAncillary(eq_.pBubble, P, t)) return false;
    t = std::clamp(t, LowestT(), eq_.Tc * (1.0 - 1e-9));
    double lastStep = 1e300;
    for (int it = 0; it < 40; ++it) {
        double p = 0;
        if (!ExactSaturationAtT(t, p, rl, rv)) return false;  // each start the last step's densities
        const double f = std::log(p / P);
        const HelmholtzState L = helmholtzState(eq_, t, rl), V = helmholtzState(eq_, t, rv);
        const double slope = (V.h - L.h) / (t * p * (1.0 / rv - 1.0 / rl));
        if (!(slope > 0) || !std::isfinite(slope)) return false;
        const double step = f / slope;
        // Converged when the step is at the rounding of T or stops shrinking.
        if (std::fabs(step) <= 1e-15 * t || std::fabs(step) >= lastStep) {
            T = t;
            rhoL = rl;
            rhoV = rv;
            return std::fabs(f) <= 1e-12;
        }
        lastStep = std::fabs(step);
        t -= step;
    }
    return false;
}

bool HelmholtzModel::SaturationEndsAtT(double T, SatEnds& s) const {
    if (satT_.key != T) {
        satT_.key = T;
        satT_.ok = ComputeEndsAtT(T, satT_.ends);
    }
    s = satT_.ends;
    return satT_.ok;
}

bool HelmholtzModel::SaturationEndsAtP(double P, SatEnds& s) const {
    if (satP_.key != P) {
        satP_.key = P;
        satP_.ok = ComputeEndsAtP(P, satP_.ends);
    }
    s = satP_.ends;
    return satP_.ok;
}

bool HelmholtzModel::SaturationAtT(double T, const std::vector<double>& z, int kind, SaturationResult& r,
                                   std::string& err) const {
    FlashResult check;
    if (!CheckTemperature(T, check)) {
        err = check.herr;
        return false;
    }
    SatEnds s;
    if (!SaturationEndsAtT(T, s)) {
        err = T > eq_.Tc ? "temperature above the critical temperature" : "saturation did not converge";
        return false;
    }
    r.T = T;
    r.P = (kind == 2 ? s.Pv : s.Pl) / kPa;
    r.Dl = s.rhoL / kPerLitre;
    r.Dv = s.rhoV / kPerLitre;
    r.x = r.y = z;
    return true;
}

bool HelmholtzModel::SaturationAtP(double P, const std::vector<double>& z, int kind, SaturationResult& r,
                                   std::string& err) const {
    if (!(P > 0.0)) {
        err = "pressure must be positive";
        return false;
    }
    if (P * kPa >= eq_.pc) {
        err = "pressure at or above the critical pressure";
        return false;
    }
    SatEnds s;
    if (!SaturationEndsAtP(P * kPa, s)) {
        err = "saturation temperature did not converge";
        return false;
    }
    r.T = kind == 2 ? s.Tv : s.Tl;
    FlashResult check;
    if (!CheckTemperature(r.T, check)) {
        err = check.herr;
        return false;
    }
    r.P = P;
    r.Dl = s.rhoL / kPerLitre;
    r.Dv = s.rhoV / kPerLitre;
    r.x = r.y = z;
    return true;
}

// ----------------------------------------------------------------- states

bool HelmholtzModel::CheckTemperature(double T, FlashResult& r) const {
    if (!std::isfinite(T) || T < LowestT() - 1e-9) {
        r.ierr = 1;
        r.herr = Format("temperature %.6g K below the lower limit %.6g K", T, LowestT());
        return false;
    }
    if (T > HighestT()) {
        r.ierr = 1;
        r.herr = Format("temperature %.6g K above the upper limit %.6g K", T, HighestT());
        return false;
    }
    return true;
}

PhaseState HelmholtzModel::StateSI(double T, double rho) const {
    const HelmholtzState h = helmholtzState(eq_, T, rho);
    PhaseState st;
    st.T = T;
    st.P = h.p / kPa;
    st.D = rho / kPerLitre;
    st.e = h.u + hOffset_;
    st.h = h.h + hOffset_;
    st.s = h.s + sOffset_;
    st.cv = h.cv;
    st.cp = h.cp;
    st.w = h.w;
    // Joule-Thomson coefficient -(dh/dP)_T / cp [K/kPa].
    st.hjt = (T * h.dpdT / (rho * h.dpdrho) - 1.0) / (rho * h.cp) * kPa;
    return st;
}

bool HelmholtzModel::StableDensity(double T, double P, int region, double& rho, double guess) const {
    if (region == 0) {
        if (T >= eq_.Tc) {
            // One root: approached from the dilute side, from the dense side
            // only if that fails.
            return helmholtzDensity(eq_, T, P, DensityRoot::Vapour, rho, guess) ||
                   helmholtzDensity(eq_, T, P, DensityRoot::Liquid, rho, guess);
        }
        // The expansions settle the phase where the fluid has them;
        // otherwise the ancillary away from saturation and close to it the
        // saturation itself.
        double Pl = 0, Pv = 0;
        if (sx_ && sx_->PressureAtT(T, Pl)) {
            Pv = Pl;
        } else {
            Pl = eq_.pBubble.value(T);
            Pv = eq_.pDew.value(T);
            if (P < (1.0 + ancillaryMargin_) * Pl && P * (1.0 + ancillaryMargin_) > Pv) {
                SatEnds s;
                if (SaturationEndsAtT(T, s)) Pl = s.Pl, Pv = s.Pv;
            }
        }
        region = P >= Pl ? -1 : (P <= Pv ? 1 : 0);
        if (region == 0) return false;  // inside a pseudo-pure blend's glide
    }
    if (region < 0)
        return helmholtzDensity(eq_, T, P, DensityRoot::Liquid, rho,
                                guess > 0 ? guess : (T < eq_.Tc ? eq_.rhoLiquid.value(T) : 0.0));
    return helmholtzDensity(eq_, T, P, DensityRoot::Vapour, rho, guess);
}

double HelmholtzModel::Label(double T, double P, double rho) const {
    if (T >= eq_.Tc && P >= eq_.pc) return kQualitySupercritical;
    if (T < eq_.Tc) return rho >= eq_.rhoc ? kQualityLiquid : kQualityVapour;
    return rho > eq_.rhoc ? kQualityLiquid : kQualityVapour;
}

FlashResult HelmholtzModel::Single(double T, double rho, double label, const std::vector<double>& z) const {
    FlashResult r;
    const PhaseState st = StateSI(T, rho);
    r.T = T;
    r.P = st.P;
    r.D = r.Dl = r.Dv = st.D;
    r.q = label;
    r.x = r.y = z;
    r.e = st.e, r.h = st.h, r.s = st.s, r.cv = st.cv, r.cp = st.cp, r.w = st.w;
    return r;
}

FlashResult HelmholtzModel::TwoPhase(double T, double P, double q, const PhaseState& L, const PhaseState& V,
                                     const std::vector<double>& z) const {
    FlashResult r;
    r.T = T;
    r.P = P;
    r.q = q;
    r.x = r.y = z;
    r.Dl = L.D;
    r.Dv = V.D;
    r.D = 1.0 / ((1.0 - q) / L.D + q / V.D);
    r.e = (1.0 - q) * L.e + q * V.e;
    r.h = (1.0 - q) * L.h + q * V.h;
    r.s = (1.0 - q) * L.s + q * V.s;
    if (q <= 0.0)
        r.cv = L.cv, r.cp = L.cp, r.w = L.w;
    else if (q >= 1.0)
        r.cv = V.cv, r.cp = V.cp, r.w = V.w;
    else
        r.cv = r.cp = r.w = kTwoPhaseUndefined;
    return r;
}

// ----------------------------------------------------------------- two phases

// The two-phase state at (P [Pa], q): the saturated liquid and vapour at P
// and the lever rule, at T = Tl + q (Tv - Tl) (a pseudo-pure blend's glide
// taken as linear in the quality; a pure fluid has Tl = Tv).
FlashResult HelmholtzModel::TwoPhaseAtP(double P, double q, const std::vector<double>& z) const {
    FlashResult r;
    SatEnds s;
    if (!SaturationEndsAtP(P, s)) {
        r.ierr = 1;
        r.herr = "saturation temperature did not converge";
        return r;
    }
    r = TwoPhase(s.Tl + q * (s.Tv - s.Tl), P / kPa, q, StateSI(s.Tl, s.rhoL), StateSI(s.Tv, s.rhoV), z);
    CheckTemperature(r.T, r);
    return r;
}

// The glide's quality of (T, P) of a pseudo-pure blend: where T lies between
// the bubble and dew temperatures of P.
double HelmholtzModel::GlideQuality(double T, double P) const {
    double Tl = 0, Tv = 0;
    if (!InvertPressureAncillary(eq_.pBubble, P, Tl) || !InvertPressureAncillary(eq_.pDew, P, Tv) || !(Tv > Tl))
        return 0.0;
    return (T - Tl) / (Tv - Tl);
}

// The pressure [Pa] inside a pseudo-pure blend's glide at T where the state
// has quality q, or the state's specific volume is v [m3/mol] (v > 0).
bool HelmholtzModel::GlidePressure(double T, double q, double v, double& P) const {
    const double lb = std::log(eq_.pBubble.value(T)), ld = std::log(eq_.pDew.value(T));
    auto f = [&](double lnP) {
        const double qq = GlideQuality(T, std::exp(lnP));
        if (!(v > 0)) return qq - q;
        SatEnds s;
        if (!SaturationEndsAtP(std::exp(lnP), s)) return std::nan("");
        return (1.0 - qq) / s.rhoL + qq / s.rhoV - v;
    };
    double lnP = 0;
    if (!BracketRoot(f, ld, lb, f(ld), f(lb), 1e-14, lnP)) return false;
    P = std::exp(lnP);
    return true;
}

// ----------------------------------------------------------------- flashes

FlashResult HelmholtzModel::FlashTP(double T, double P, const std::vector<double>& z) const {
    FlashResult r;
    if (!CheckTemperature(T, r)) return r;
    if (!(P > 0.0)) {
        r.ierr = 1;
        r.herr = "pressure must be positive";
        return r;
    }
    const double Pa = P * kPa;
    double rho = 0;
    if (StableDensity(T, Pa, 0, rho)) return Single(T, rho, Label(T, Pa, rho), z);
    SatEnds s;
    if (T < eq_.Tc && SaturationEndsAtT(T, s) && Pa < s.Pl && Pa > s.Pv) {
        // Inside a pseudo-pure blend's glide.
        return TwoPhaseAtP(Pa, std::clamp(GlideQuality(T, Pa), 0.0, 1.0), z);
    }
    r.ierr = 1;
    r.herr = "no density root at the given temperature and pressure";
    return r;
}

// (T, rho) of a single-phase state on one branch (region -1 liquid, 1
// vapour) with p = P [Pa] and h or s = target, by Newton steps in both,
// started from T and the branch's density there: quick where the branch is
// smooth. False (the caller then takes the bracketed search) when a step
// leaves the branch or the range [Tlo, Thi], or it does not settle.
bool HelmholtzModel::NewtonPX(double P, double target, bool entropy, int region, double Tlo, double Thi, double& T,
                              double& rho) const {
    if (!StableDensity(T, P, region, rho)) return false;
    const bool split = T < eq_.Tc;  // the branches part at rhoc
    for (int it = 0; it < 30; ++it) {
        const HelmholtzState st = helmholtzState(eq_, T, rho);
        if (!(st.dpdrho > 0) || !(st.cv > 0)) return false;
        const double F1 = st.p - P;
        const double F2 = (entropy ? st.s + sOffset_ : st.h + hOffset_) - target;
        // d(prop)/dT at constant rho and d(prop)/drho at constant T.
        const double aT = entropy ? st.cv / T : st.cv + st.dpdT / rho;
        const double aR = entropy ? -st.dpdT / (rho * rho) : (st.dpdrho - T * st.dpdT / rho) / rho;
        const double det = st.dpdT * aR - st.dpdrho * aT;
        if (!(std::fabs(det) > 0) || !std::isfinite(det)) return false;
        const double dT = (-F1 * aR + F2 * st.dpdrho) / det;
        const double dR = (-F2 * st.dpdT + F1 * aT) / det;
        const double Tn = T + dT, rn = rho + dR;
        if (!(Tn > Tlo && Tn < Thi) || !(rn > 0) || rn > eq_.rhoMax) return false;
        if (split && T < eq_.Tc && ((region < 0) != (rn > eq_.rhoc))) return false;
        T = Tn;
        rho = rn;
        if (std::fabs(dT) <= 1e-12 * T && std::fabs(dR) <= 1e-11 * rho) {
            // Settled: the last state within rounding of both targets, and
            // on the branch's own root (not a wiggle inside the two-phase
            // region that happens to cross P as well).
            const HelmholtzState fin = helmholtzState(eq_, T, rho);
            const double scale = std::fabs(target) + eq_.gasConstant * (entropy ? 1.0 : T);
            double own = 0;
            return fin.dpdrho > 0 && std::fabs(fin.p - P) <= 1e-9 * P &&
                   std::fabs((entropy ? fin.s + sOffset_ : fin.h + hOffset_) - target) <= 1e-10 * scale &&
                   StableDensity(T, P, region, own) && std::fabs(own - rho) <= 1e-8 * rho;
        }
    }
    return false;
}

FlashResult HelmholtzModel::FlashPX(double P, double target, bool entropy, const std::vector<double>& z) const {
    FlashResult r;
    if (!(P > 0.0)) {
        r.ierr = 1;
        r.herr = "pressure must be positive";
        return r;
    }
    const double Pa = P * kPa;
    auto prop = [&](const PhaseState& st) { return entropy ? st.s : st.h; };
    const double Tlo = LowestT() - 1e-7, Thi = HighestT();

    // T on one branch by Newton steps on h(T) or s(T) at P (slopes cp and
    // cp/T), kept in a bracket that starts as the branch's range; the
    // density of each step starts from the previous one.
    auto onBranch = [&](int region, double a, double b, double T0, double label) {
        FlashResult bad;
        bad.ierr = 1;
        bad.herr = entropy ? "no temperature with this entropy in the fluid's range"
                           : "no temperature with this enthalpy in the fluid's range";
        double lo = a, hi = b;
        bool loChecked = false, hiChecked = false;
        double T = std::clamp(T0, a + 1e-9 * a, b - 1e-9 * b), rho = 0, guess = 0;
        if (region != 0) {
            double T2 = T, rho2 = 0;
            if (NewtonPX(Pa, target, entropy, region, a, b, T2, rho2)) return Single(T2, rho2, label, z);
        }
        auto eval = [&](double t, double& f, double& d, double& rhoOut) {
            const int reg = region == 0 ? (t < eq_.Tc ? -1 : 1) : region;
            if (!StableDensity(t, Pa, reg, rhoOut, guess)) return false;
            const PhaseState st = StateSI(t, rhoOut);
            f = prop(st) - target;
            d = entropy ? st.cp / t : st.cp;
            return std::isfinite(f) && d > 0;
        };
        const double scale = std::fabs(target) + eq_.gasConstant * (entropy ? 1.0 : b);
        for (int it = 0; it < 200; ++it) {
            double f, d;
            if (!eval(T, f, d, rho)) {
                // No root of the branch at this T (a liquid beyond its
                // pressure range): narrow toward the other end.
                if (region < 0) lo = T; else hi = T;
                T = 0.5 * (lo + hi);
                guess = 0;
                if (hi - lo < 1e-12 * hi) return bad;
                continue;
            }
            guess = rho;
            if (std::fabs(f) <= 1e-12 * scale) break;
            if (f > 0) hi = T; else lo = T;
            double next = T - f / d;
            if (!(next > lo && next < hi)) {
                // The step leaves the bracket: make sure the branch's end
                // brackets the target before bisecting toward it.
                const bool down = next <= lo;
                if (down && lo == a && !loChecked) {
                    double fa, da, ra;
                    loChecked = true;
                    if (eval(a, fa, da, ra) && fa > 0) return bad;
                } else if (!down && hi == b && !hiChecked) {
                    double fb, db, rb;
                    hiChecked = true;
                    if (eval(b, fb, db, rb) && fb < 0) return bad;
                }
                next = 0.5 * (lo + hi);
            }
            if (std::fabs(next - T) <= 1e-13 * T) {
                T = next;
                break;
            }
            T = next;
            if (it == 199) return bad;
        }
        if (!StableDensity(T, Pa, region == 0 ? (T < eq_.Tc ? -1 : 1) : region, rho, rho)) return bad;
        FlashResult out = Single(T, rho, label < -1e5 ? Label(T, Pa, rho) : label, z);
        // A bracket that closed on a jump (no root inside) is no result.
        if (std::fabs((entropy ? out.s : out.h) - target) > 1e-8 * scale) return bad;
        CheckTemperature(T, out);
        return out;
    };

    SatEnds s;
    if (Pa < eq_.pc && SaturationEndsAtP(Pa, s)) {
        const PhaseState L = StateSI(s.Tl, s.rhoL), V = StateSI(s.Tv, s.rhoV);
        if (target < prop(L)) {
            const double T0 = s.Tl - (prop(L) - target) / (entropy ? L.cp / s.Tl : L.cp);
            return onBranch(-1, Tlo, s.Tl, T0, kQualityLiquid);
        }
        if (target > prop(V)) {
            const double T0 = s.Tv + (target - prop(V)) / (entropy ? V.cp / s.Tv : V.cp);
            return onBranch(1, s.Tv, Thi, T0, kQualityVapour);
        }
        const double q = (target - prop(L)) / (prop(V) - prop(L));
        FlashResult out = TwoPhase(s.Tl + q * (s.Tv - s.Tl), P, q, L, V, z);
        CheckTemperature(out.T, out);
        return out;
    }
    // Below the triple point's pressure only vapour is left (the solid is
    // outside the equation).
    SatEnds triple;
    if (Pa < eq_.pc && ComputeEndsAtT(LowestT(), triple) && Pa < triple.Pv)
        return onBranch(1, Tlo, Thi, LowestT(), kQualityVapour);
    // At or above the critical pressure: one branch, liquid-like below Tc.
    return onBranch(0, Tlo, Thi, eq_.Tc, -1e9);
}

FlashResult HelmholtzModel::FlashPH(double P, double h, const std::vector<double>& z) const {
    return FlashPX(P, h, false, z);
}

FlashResult HelmholtzModel::FlashPS(double P, double s, const std::vector<double>& z) const {
    return FlashPX(P, s, true, z);
}

FlashResult HelmholtzModel::FlashPQ(double P, double q, const std::vector<double>& z) const {
    FlashResult r;
    if (RefuseQuality(q, r)) return r;
    SaturationResult sat;
    std::string err;
    if (!SaturationAtP(P, z, 1, sat, err)) {
        r.ierr = 1;
        r.herr = err;
        return r;
    }
    return TwoPhaseAtP(P * kPa, q, z);
}

FlashResult HelmholtzModel::FlashTQ(double T, double q, const std::vector<double>& z) const {
    FlashResult r;
    if (RefuseQuality(q, r)) return r;
    SaturationResult sat;
    std::string err;
    if (!SaturationAtT(T, z, 1, sat, err)) {
        r.ierr = 1;
        r.herr = err;
        return r;
    }
    SatEnds s;
    SaturationEndsAtT(T, s);
    if (s.Pl == s.Pv) return TwoPhase(T, s.Pl / kPa, q, StateSI(T, s.rhoL), StateSI(T, s.rhoV), z);
    double P = q <= 0.0 ? s.Pl : s.Pv;
    if (q > 0.0 && q < 1.0 && !GlidePressure(T, q, 0.0, P)) {
        r.ierr = 1;
        r.herr = "two-phase flash did not converge";
        return r;
    }
    // The ends are the saturated states at T itself.
    if (q <= 0.0 || q >= 1.0) return TwoPhase(T, P / kPa, q, StateSI(T, s.rhoL), StateSI(T, s.rhoV), z);
    return TwoPhaseAtP(P, q, z);
}

FlashResult HelmholtzModel::FlashTD(double T, double D, const std::vector<double>& z) const {
    FlashResult r;
    if (!CheckTemperature(T, r)) return r;
    if (!(D > 0.0)) {
        r.ierr = 1;
        r.herr = "density must be positive";
        return r;
    }
    const double rho = D * kPerLitre;
    auto direct = [&](double label) {
        FlashResult out;
        if (rho > eq_.rhoMax) {
            out.ierr = 1;
            out.herr = "density above the equation's limit";
            return out;
        }
        out = Single(T, rho, label, z);
        if (!(out.P > 0.0)) {
            out = FlashResult{};
            out.ierr = 1;
            out.herr = "no stable state at this temperature and density";
            return out;
        }
        if (label < -1e5) out.q = Label(T, out.P * kPa, rho);
        return out;
    };
    SatEnds s;
    if (T >= eq_.Tc || !SaturationEndsAtT(T, s)) return direct(-1e9);
    if (rho >= s.rhoL) return direct(kQualityLiquid);
    if (rho <= s.rhoV) return direct(kQualityVapour);
    if (s.Pl == s.Pv) {
        const double q = (1.0 / rho - 1.0 / s.rhoL) / (1.0 / s.rhoV - 1.0 / s.rhoL);
        return FlashTQ(T, q, z);
    }
    double P = 0;
    if (!GlidePressure(T, 0.0, 1.0 / rho, P)) {
        r.ierr = 1;
        r.herr = "two-phase flash did not converge";
        return r;
    }
    return TwoPhaseAtP(P, std::clamp(GlideQuality(T, P), 0.0, 1.0), z);
}

bool HelmholtzModel::DensityTP(double T, double P, const std::vector<double>& /*z*/, Phase phase, double& D,
                               std::string& err) const {
    FlashResult check;
    if (!CheckTemperature(T, check)) {
        err = check.herr;
        return false;
    }
    if (!(P > 0.0)) {
        err = "pressure must be positive";
        return false;
    }
    const int region = phase == Phase::Liquid ? -1 : (phase == Phase::Vapour ? 1 : 0);
    double rho = 0;
    // Above Tc there is one root, whichever phase is asked for.
    if (!StableDensity(T, P * kPa, T >= eq_.Tc ? 0 : region, rho)) {
        err = "no density root";
        return false;
    }
    D = rho / kPerLitre;
    return true;
}

bool HelmholtzModel::StateTD(double T, double D, const std::vector<double>& /*z*/, PhaseState& st) const {
    if (!(T > 0.0) || !(D > 0.0) || !std::isfinite(T) || !std::isfinite(D) || D * kPerLitre > eq_.rhoMax)
        return false;
    st = StateSI(T, D * kPerLitre);
    return std::isfinite(st.P) && std::isfinite(st.h);
}

void HelmholtzModel::Critical(const std::vector<double>& /*z*/, double& Tc, double& Pc, double& Dc) const {
    Tc = file_.Tc;
    Pc = file_.Pc;
    Dc = file_.rhoc > 0 ? file_.rhoc : eq_.rhoc / kPerLitre;
}

std::string HelmholtzModel::SetReference(const std::string& ref, const std::vector<double>& /*z*/) {
    ReferencePoint point;
    if (!ResolveReference(ref, file_, point)) return "unknown reference state \"" + ref + "\"";
    hOffset_ = sOffset_ = 0.0;
    SatEnds s;
    double T = point.T;
    if (point.atNormalBoilingPoint) {
        if (!ComputeEndsAtP(101325.0, s)) return {};  // keep the raw equation's zero
        T = s.Tl;
    }
    if (!ComputeEndsAtT(T, s)) return {};
    const HelmholtzState L = helmholtzState(eq_, T, s.rhoL);
    const double M = MolarMass();  // g/mol: kJ/kg times g/mol is J/mol
    hOffset_ = point.h * M - L.h;
    sOffset_ = point.s * M - L.s;
    return {};
}

}  // namespace rplib
