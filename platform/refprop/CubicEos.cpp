/*
 * Evaluates the Peng-Robinson cubic equation of state, with a volume translation and optional
 * residual Helmholtz-energy terms, for pure fluids and mixtures. Derive turns Tc and Pc into ac
 * and b, which the energy parameter, the mixing rules and the pressure functions then rely on. The
 * pressure, root and fugacity routines work in the untranslated volume V; StateTV takes the real
 * volume v, adds the translation c and converts its results back. The correction terms are
 * products of a temperature part and a density part, and a fluid caches the temperature part for
 * two temperatures, updated even by const calls.
 */
#include "platform/refprop/CubicEos.h"

#include <algorithm>
#include <cmath>

namespace rplib {

namespace {

constexpr double kSqrt2 = 1.4142135623730951;
// V^2 + 2 b V - b^2 factors as (V + d1 b)(V + d2 b), since d1 + d2 = 2 and d1 d2 = 1 - 2 = -1.
// Integrating the attraction term over V then gives the logarithm used for ln phi, entropy and
// energy.
constexpr double kD1 = 1.0 + kSqrt2;  // V + d1 b and V + d2 b in the attraction term
constexpr double kD2 = 1.0 - kSqrt2;

struct PrConstants {
    double omegaA, omegaB, zc;
};

// The critical conditions of PR make the cubic in Z a perfect cube; solving
// them once gives the constants to full precision, so that the equation's
// critical point is exactly the (Tc, Pc) it is given.
PrConstants ComputeConstants() {
    // Zc = (1 - B)/3, A = 3 Zc^2 + 3 B^2 + 2 B, Zc^3 = A B - B^2 - B^3.
    double B = 0.0778;
    // Newton iteration from a start already close to the root; it ends near B = 0.0778, Zc =
    // 0.3074 and A = 0.4572. The slope is a central difference, whose small error affects the
    // speed of convergence but not the root, because fb is evaluated directly.
    for (int i = 0; i < 60; ++i) {
        auto f = [](double b) {
            const double zc = (1.0 - b) / 3.0;
            const double a = 3.0 * zc * zc + 3.0 * b * b + 2.0 * b;
            return zc * zc * zc - (a * b - b * b - b * b * b);
        };
        const double h = 1e-7;
        const double fb = f(B);
        const double d = (f(B + h) - f(B - h)) / (2.0 * h);
        const double step = fb / d;
        B -= step;
        if (std::fabs(step) < 1e-17) break;
    }
    const double zc = (1.0 - B) / 3.0;
    const double A = 3.0 * zc * zc + 3.0 * B * B + 2.0 * B;
    // At the critical point A = omegaA Pr/Tr^2 = omegaA and B = omegaB.
    return {A, B, zc};
}

// The function-local static is computed on first use and reused afterwards.
const PrConstants& Constants() {
    static const PrConstants c = ComputeConstants();
    return c;
}

// At most four Newton steps on Z^3 + c2 Z^2 + c1 Z + c0, to recover digits that the closed-form
// roots lose by cancellation. A zero slope, as at a multiple root, ends the loop before the
// division.
double Polish(double Z, double c2, double c1, double c0) {
    for (int i = 0; i < 4; ++i) {
        const double f = ((Z + c2) * Z + c1) * Z + c0;
        const double d = (3.0 * Z + 2.0 * c2) * Z + c1;
        if (d == 0.0) break;
        const double step = f / d;
        Z -= step;
        if (std::fabs(step) <= 1e-15 * std::fabs(Z)) break;
    }
    return Z;
}

}  // namespace

double OmegaA() { return Constants().omegaA; }
double OmegaB() { return Constants().omegaB; }
double CriticalCompressibility() { return Constants().zc; }

// Needs Tc and Pc to be set, and must run again when either changes, since ac and b are stored
// rather than recomputed.
void PureFluid::Derive() {
    const double RTc = kGasConstant * Tc;
    ac = OmegaA() * RTc * RTc / Pc;
    b = OmegaB() * RTc / Pc;
}

// Overwrites just the EquationCoefficients base part of the fluid. Clearing the flag makes a
// second call do nothing.
void PureFluid::UseMixtureSet() {
    if (!hasMixtureSet) return;
    static_cast<EquationCoefficients&>(*this) = mixtureSet;
    hasMixtureSet = false;
    // The cached temperature parts belong to the old coefficients. No positive tau = Tc / T equals
    // -1, so the slots miss and are refilled on the next evaluation.
    for (CorrectionT& slot : corrT_) slot.tau = -1.0;
}

// Computes a = ac f^2 and its temperature derivatives by the chain rule through m = 1 - sqrt(T /
// Tc). At T = Tc, m is 0, so f = 1 and a = ac whatever the coefficients are, which keeps the
// critical point in place. T must be positive.
void PureFluid::EnergyParameter(double T, double& a, double& da, double& d2a) const {
    const double m = 1.0 - std::sqrt(T / Tc);
    // f = 1 + sum_k c_k m^k (k from 1) and its first two m-derivatives
    double f = 1.0, f1 = 0.0, f2 = 0.0;
    double mPow[16] = {1.0};
    // Coefficients after the 14th are ignored: the power loop writes up to index n + 1 = 15, the
    // last entry of mPow.
    const std::size_t n = std::min<std::size_t>(alpha.size(), 14);
    for (std::size_t k = 1; k <= n + 1; ++k) mPow[k] = mPow[k - 1] * m;
    for (std::size_t k = 1; k <= n; ++k) {
        const double c = alpha[k - 1];
        const double kk = static_cast<double>(k);
        f += c * mPow[k];
        f1 += kk * c * mPow[k - 1];
        if (k >= 2) f2 += kk * (kk - 1.0) * c * mPow[k - 2];
    }
    const double m1 = -0.5 / std::sqrt(T * Tc);
    const double m2 = 0.25 / (std::sqrt(Tc) * T * std::sqrt(T));
    const double alphaV = f * f;
    const double dAlpha = 2.0 * f * f1 * m1;
    // Second derivative of f^2, 2 (f'^2 + f f''), where f' = f1 m1 and f'' = f2 m1^2 + f1 m2; m1
    // and m2 are the T-derivatives of m.
    const double d2Alpha = 2.0 * (f1 * m1 * f1 * m1 + f * (f2 * m1 * m1 + f1 * m2));
    a = ac * alphaV;
    da = ac * dAlpha;
    d2a = ac * d2Alpha;
}

// Evaluates a polynomial in T / Tc; an empty vtrans gives zero translation. When vtransTrMin is
// positive, a lower temperature takes value and slope at that edge and is extrapolated from there.
void PureFluid::Translation(double T, double& c, double& dc, double& d2c) const {
    const double trT = T / Tc;
    const bool tangent = vtransTrMin > 0.0 && trT < vtransTrMin;
    const double tr = tangent ? vtransTrMin : trT;
    c = dc = d2c = 0.0;
    double p = 1.0;  // tr^k
    for (std::size_t k = 0; k < vtrans.size(); ++k) {
        const double n = static_cast<double>(k);
        c += vtrans[k] * p;
        if (k >= 1) dc += n * vtrans[k] * std::pow(tr, n - 1.0) / Tc;
        if (k >= 2) d2c += n * (n - 1.0) * vtrans[k] * std::pow(tr, n - 2.0) / (Tc * Tc);
        p *= tr;
    }
    if (tangent) {
        // Below the fitted range the slope fades out over 0.1 Tc: c and its
        // slope stay continuous, and far below the translation levels off
        // (the cubic's own liquid volume error changes little there).
        const double L = 0.1 * Tc, s = tr * Tc - T, e = std::exp(-s / L);
        // The order matters: c and d2c need the slope at the edge, so dc is faded last. With Tc =
        // 400, L is 40; at 40 K below the edge e = 0.368, so c has moved by 25.3 dc and 37% of the
        // slope is left.
        c -= dc * L * (1.0 - e);
        d2c = dc * e / L;
        dc *= e;
    }
}

// cp / R is a polynomial in T / 100. h is its integral from T = 0 and s the integral of cp / T
// without a constant, which is why k = 0 gives ln T. Reference-state offsets are added in StateTV.
void PureFluid::IdealGas(double T, double& cp, double& h, double& s) const {
    const double th = T / 100.0;
    double sumCp = 0.0, sumH = 0.0, sumS = 0.0, p = 1.0;
    for (std::size_t k = 0; k < cp0.size(); ++k) {
        const double n = static_cast<double>(k);
        sumCp += cp0[k] * p;
        sumH += cp0[k] * 100.0 * p * th / (n + 1.0);
        if (k == 0)
            sumS += cp0[k] * std::log(T);
        else
            sumS += cp0[k] * p / n;
        p *= th;
    }
    cp = kGasConstant * sumCp;
    h = kGasConstant * sumH;
    s = kGasConstant * sumS;
}

// Critical volume of the untranslated cubic. It reduces V for the corrections, so d = 1 means the
// critical density of that cubic.
double PureFluid::CriticalVolume() const { return CriticalCompressibility() * kGasConstant * Tc / Pc; }


// g has slope 1 at d = 0, so it acts on the second virial coefficient, and it dies out when dense:
// it peaks near 0.43 at d = 0.71 and is 0.037 at d = 2.
void VirialShape(double d, double& g, double& gd, double& gdd) {
    const double e = std::exp(-d * d);
    g = d * e;
    gd = e * (1.0 - 2.0 * d * d);
    gdd = e * (4.0 * d * d * d - 6.0 * d);
}

PureFluid::Residual PureFluid::Correction(double T, double V) const {
    return CorrectionReduced(Tc / T, CriticalVolume() / V);
}

// Sums f_k(tau) g_k(d) and its derivatives. A term left out of the mask keeps g_k at zero, while
// the f_k are computed regardless of the mask, so a cached slot serves any choice of terms.
PureFluid::Residual PureFluid::CorrectionReduced(double tau, double d, unsigned terms) const {
    Residual r;
    if (!HasCorrection()) return r;
    // Two cached temperatures: a mixture asks at its own reduced temperature
    // and at each component's in turn.
    CorrectionT* c = nullptr;
    // Exact equality is intended: a slot is reused for the identical tau, and any difference
    // merely costs a recomputation.
    for (CorrectionT& slot : corrT_)
        if (slot.tau == tau) c = &slot;
    if (!c) {
        c = &corrT_[corrNext_];
        // Alternates between 0 and 1, so a miss replaces the slot filled longer ago and the other
        // temperature stays cached.
        corrNext_ ^= 1;
        double u = tau - 1.0, u1 = 1.0, u2 = 0.0;
        if (resScale > 0.0) {
            const double th = std::tanh((tau - 1.0) / resScale);
            // tanh bounds u to within resScale of zero, so the polynomials cannot run away far
            // from the critical temperature, while the slope at tau = 1 stays 1. With resScale =
            // 0.5 and tau = 2, u is 0.482 instead of 1.
            u = resScale * th;
            u1 = 1.0 - th * th;
            u2 = -2.0 * th * u1 / resScale;
        }
        const std::vector<double>* sets[5] = {&res1, &res2, &res3, &res4, &res5};
        for (int k = 0; k < 5; ++k) {
            // res1, res2 and res5: sum n_k u^k from k = 1; res3 and res4 from k = 0
            double f = 0.0, fu = 0.0, fuu = 0.0;
            const std::vector<double>& n = *sets[k];
            // Starting at k = 1 makes these sets vanish at tau = 1. The near-critical sets may
            // start at 0 because their density part is flat at d = 1. Together this leaves the
            // critical point of the pure cubic unchanged.
            const std::size_t first = (k == 2 || k == 3) ? 0 : 1;
            for (std::size_t i = 0; i < n.size(); ++i) {
                const double e = static_cast<double>(i + first);
                f += n[i] * std::pow(u, e);
                if (e >= 1.0) fu += e * n[i] * std::pow(u, e - 1.0);
                if (e >= 2.0) fuu += e * (e - 1.0) * n[i] * std::pow(u, e - 2.0);
            }
            c->f[k] = f;
            c->ft[k] = fu * u1;
            c->ftt[k] = fuu * u1 * u1 + fu * u2;
        }
        c->tau = tau;
    }
    // g_k(d) of each term with its first two derivatives in d
    double g[5] = {0, 0, 0, 0, 0}, gd[5] = {0, 0, 0, 0, 0}, gdd[5] = {0, 0, 0, 0, 0};
    if (terms & kVirialTerm) {
        VirialShape(d, g[0], gd[0], gdd[0]);
        if (!res5.empty()) {
            const double d2 = d * d, d4 = d2 * d2, e = std::exp(-d4);
            g[4] = d2 * e, gd[4] = e * (2.0 * d - 4.0 * d4 * d), gdd[4] = e * (2.0 - 28.0 * d4 + 16.0 * d4 * d4);
        }
    }
    // Grows with density without a cutoff, so it dominates in the liquid: at d = 3 it is 9, where
    // the virial shape has fallen to about 0.0004.
    if (terms & kLiquidTerm) g[1] = d * d, gd[1] = 2.0 * d, gdd[1] = 2.0;
    if ((terms & kNearCriticalTerms) && (!res3.empty() || !res4.empty())) {
        const double q = d - 1.0, E = std::exp(-q * q), q2 = q * q;
        // h3 = q^4 E and h4 = q^5 E with their derivatives; the terms are
        // d h, so that they vanish in the dilute gas (the ideal-gas limit
        // stays exact) and keep h's flatness at d = 1.
        const double h3 = q2 * q2 * E;
        // At d = 1 the first three derivatives of q^4 E are zero, so the term adds nothing there
        // to the pressure or to its first two volume derivatives.
        const double h3d = E * (4.0 * q2 * q - 2.0 * q2 * q2 * q);
        const double h3dd = E * (12.0 * q2 - 18.0 * q2 * q2 + 4.0 * q2 * q2 * q2);
        const double h4 = h3 * q;
        const double h4d = E * (5.0 * q2 * q2 - 2.0 * q2 * q2 * q2);
        const double h4dd = E * (20.0 * q2 * q - 22.0 * q2 * q2 * q + 4.0 * q2 * q2 * q2 * q);
        g[2] = d * h3, gd[2] = h3 + d * h3d, gdd[2] = 2.0 * h3d + d * h3dd;
        g[3] = d * h4, gd[3] = h4 + d * h4d, gdd[3] = 2.0 * h4d + d * h4dd;
    }
    for (int k = 0; k < 5; ++k) {
        r.phi += c->f[k] * g[k];
        r.t += c->ft[k] * g[k];
        r.tt += c->ftt[k] * g[k];
        r.d += c->f[k] * gd[k];
        r.dd += c->f[k] * gdd[k];
        r.dt += c->ft[k] * gd[k];
    }
    return r;
}

// V is the untranslated volume and a is the energy parameter at T, passed in so that an iteration
// over V need not recompute it. dPdV is overwritten.
double PureFluid::PressureTV(double T, double V, double a, double& dPdV) const {
    const double R = kGasConstant;
    const double den = V * V + 2.0 * b * V - b * b;
    const double vb = V - b;
    double P = R * T / vb - a / den;
    dPdV = -R * T / (vb * vb) + a * (2.0 * V + 2.0 * b) / (den * den);
    if (HasCorrection()) {
        const Residual c = Correction(T, V);
        const double d = CriticalVolume() / V;
        // From phi(tau, d) with d = Vc / V, the compressibility factor gains d phi_d; the next
        // line is its volume derivative at constant T.
        P += R * T / V * d * c.d;
        dPdV += -R * T / (V * V) * (2.0 * d * c.d + d * d * c.dd);
    }
    return P;
}

// P must be the full pressure at (T, V), correction included. The Z - 1 - ln Z part then already
// carries the correction's share, and adding phi completes ln phi.
double PureFluid::LnPhi(double T, double P, double V, double a) const {
    CubicMixture::Params p;
    p.a = a;
    p.b = b;
    double lp = CubicMixture::GibbsOfRoot(p, T, P, P * V / (kGasConstant * T));
    if (HasCorrection()) lp += Correction(T, V).phi;
    return lp;
}

// Must follow a change in the number of components, because the mixing rules index kij for every
// pair. Parameters set earlier are discarded.
void CubicMixture::ResetInteraction() {
    kij.assign(components.size(), std::vector<BinaryParameter>(components.size()));
}

double CubicMixture::MolarMass(const std::vector<double>& x) const {
    double m = 0.0;
    for (std::size_t i = 0; i < components.size(); ++i) m += x[i] * components[i].M;
    return m;
}

// Quadratic mixing for a, linear mixing for b and c, with T-derivatives. The work arrays limit a
// mixture to kMaxComponents; a single component ignores x.
CubicMixture::Params CubicMixture::MixParams(double T, const std::vector<double>& x) const {
    Params p;
    const std::size_t n = components.size();
    if (n == 1) {
        components[0].EnergyParameter(T, p.a, p.da, p.d2a);
        p.b = components[0].b;
        components[0].Translation(T, p.c, p.dc, p.d2c);
        return p;
    }
    double a[kMaxComponents], da[kMaxComponents], d2a[kMaxComponents];
    for (std::size_t i = 0; i < n; ++i) {
        components[i].EnergyParameter(T, a[i], da[i], d2a[i]);
        double c, dc, d2c;
        components[i].Translation(T, c, dc, d2c);
        p.b += x[i] * components[i].b;
        p.c += x[i] * c;
        p.dc += x[i] * dc;
        p.d2c += x[i] * d2c;
    }
    const double tk = (T - 273.15) / 100.0;
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            const double xx = x[i] * x[j];
            if (xx == 0.0) continue;
            const double g = std::sqrt(a[i] * a[j]);
            const double g1 = (da[i] * a[j] + a[i] * da[j]) / (2.0 * g);
            // Follows from differentiating g^2 = a_i a_j twice. It divides by g, so the energy
            // parameters of the components present must be positive.
            const double g2 = (d2a[i] * a[j] + 2.0 * da[i] * da[j] + a[i] * d2a[j]) / (2.0 * g) - g1 * g1 / g;
            double k = 0.0, k1 = 0.0;
            if (i != j) {
                // k is linear in hundreds of °C: k0 = 0.01 and k1 = 0.02 at 323.15 K give tk =
                // 0.5, k = 0.02 and a slope of 0.0002 per K. Set kij[i][j] and kij[j][i] alike,
                // since the fugacity formulas assume symmetry.
                k = kij[i][j].k0 + kij[i][j].k1 * tk;
                k1 = kij[i][j].k1 / 100.0;
            }
            p.a += xx * (1.0 - k) * g;
            p.da += xx * (-k1 * g + (1.0 - k) * g1);
            p.d2a += xx * (-2.0 * k1 * g1 + (1.0 - k) * g2);
        }
    }
    return p;
}

// Cubic part alone; PressureTVx adds the correction. V is untranslated and must exceed p.b.
double CubicMixture::Pressure(const Params& p, double T, double V) {
    return kGasConstant * T / (V - p.b) - p.a / (V * V + 2.0 * p.b * V - p.b * p.b);
}

double CubicMixture::PressureDV(const Params& p, double T, double V) {
    const double den = V * V + 2.0 * p.b * V - p.b * p.b;
    const double vb = V - p.b;
    return -kGasConstant * T / (vb * vb) + p.a * (2.0 * V + 2.0 * p.b) / (den * den);
}

// Solves the cubic without the correction terms and returns the number of entries in Z, ascending:
// the smallest is the liquid candidate, the largest the vapour one.
int CubicMixture::Roots(const Params& p, double T, double P, double Z[3]) const {
    const double RT = kGasConstant * T;
    const double A = p.a * P / (RT * RT);
    const double B = p.b * P / RT;
    const double c2 = -(1.0 - B);
    const double c1 = A - 3.0 * B * B - 2.0 * B;
    const double c0 = -(A * B - B * B - B * B * B);
    // Depressed cubic t^3 + pp t + qq = 0 with Z = t - c2/3.
    const double pp = c1 - c2 * c2 / 3.0;
    const double qq = 2.0 * c2 * c2 * c2 / 27.0 - c2 * c1 / 3.0 + c0;
    const double disc = qq * qq / 4.0 + pp * pp * pp / 27.0;
    double roots[3];
    int n = 0;
    // A positive discriminant means one real root, found by Cardano's formula; cbrt also accepts
    // the negative arguments that occur here.
    if (disc > 0.0) {
        const double sq = std::sqrt(disc);
        const double u = std::cbrt(-qq / 2.0 + sq);
        const double v = std::cbrt(-qq / 2.0 - sq);
        roots[n++] = Polish(u + v - c2 / 3.0, c2, c1, c0);
    } else {
        // Here pp cannot be positive, so the square root is real. r = 0 is the triple root, where
        // arg is set to 0 to avoid dividing by zero.
        const double r = std::sqrt(-pp / 3.0);
        double arg = (r > 0.0) ? (3.0 * qq / (2.0 * pp * r)) : 0.0;
        // Rounding near a double root can push arg just past 1 in magnitude, and acos would then
        // return NaN.
        arg = std::clamp(arg, -1.0, 1.0);
        const double phi = std::acos(arg) / 3.0;
        for (int k = 0; k < 3; ++k) {
            const double t = 2.0 * r * std::cos(phi - 2.0 * M_PI * k / 3.0);
            roots[n++] = Polish(t - c2 / 3.0, c2, c1, c0);
        }
    }
    std::sort(roots, roots + n);
    int m = 0;
    for (int i = 0; i < n; ++i) {
        // Z must exceed B, that is V > b, or the logarithms in ln phi are undefined. The negated
        // comparison also drops NaN.
        if (!(roots[i] > B) || !std::isfinite(roots[i])) continue;
        if (m > 0 && std::fabs(roots[i] - Z[m - 1]) < 1e-13 * roots[i]) continue;
        Z[m++] = roots[i];
    }
    if (m == 2) {  // a double root: keep both ends as liquid and vapour candidates
        Z[2] = Z[1];
        // The midpoint is a filler, not a solution of the cubic: 0.1 and 0.4 become 0.1, 0.25,
        // 0.4, with liquid first and vapour last as in the three-root case.
        Z[1] = 0.5 * (Z[0] + Z[2]);
        m = 3;
    }
    return m;
}

// ln phi of the cubic at a root, equal to the residual Gibbs energy over RT, so at the same T and
// P the root with the lowest value is the stable one. Needs Z > B and B > 0.
double CubicMixture::GibbsOfRoot(const Params& p, double T, double P, double Z) {
    const double RT = kGasConstant * T;
    const double A = p.a * P / (RT * RT);
    const double B = p.b * P / RT;
    return Z - 1.0 - std::log(Z - B) -
           A / (2.0 * kSqrt2 * B) * std::log((Z + kD1 * B) / (Z + kD2 * B));
}

// Component fugacity coefficients of the cubic alone at a root Z; LnPhiTV includes the
// corrections. A component with x = 0 still gets its infinite-dilution value. For one component
// the formula reduces to GibbsOfRoot.
void CubicMixture::LnPhi(double T, double P, const std::vector<double>& x, double Z,
                         std::vector<double>& lnphi) const {
    const std::size_t n = components.size();
    lnphi.resize(n);
    const double RT = kGasConstant * T;
    double a[kMaxComponents], da, d2a;
    for (std::size_t i = 0; i < n; ++i) components[i].EnergyParameter(T, a[i], da, d2a);
    const double tk = (T - 273.15) / 100.0;
    double am = 0.0, bm = 0.0;
    double sumA[kMaxComponents];
    for (std::size_t i = 0; i < n; ++i) {
        bm += x[i] * components[i].b;
        double s = 0.0;
        for (std::size_t j = 0; j < n; ++j) {
            const double k = (i == j) ? 0.0 : kij[i][j].k0 + kij[i][j].k1 * tk;
            s += x[j] * (1.0 - k) * std::sqrt(a[i] * a[j]);
        }
        sumA[i] = s;
        am += x[i] * s;
    }
    const double A = am * P / (RT * RT);
    const double B = bm * P / RT;
    const double lz = std::log(Z - B);
    const double lr = std::log((Z + kD1 * B) / (Z + kD2 * B));
    for (std::size_t i = 0; i < n; ++i) {
        const double bi = components[i].b / bm;
        lnphi[i] = bi * (Z - 1.0) - lz - A / (2.0 * kSqrt2 * B) * (2.0 * sumA[i] / am - bi) * lr;
    }
}

// A pair with virial parameters counts too, even when no component has a correction of its own.
bool CubicMixture::HasCorrection() const {
    for (const auto& f : components)
        if (f.HasCorrection()) return true;
    for (const auto& row : kij)
        for (const auto& p : row)
            if (p.HasVirial()) return true;
    return false;
}

// Returns phi and the combinations the callers need, such as D = d phi_d for the pressure. Dmix
// and tPhiTmix repeat the share evaluated at the mixture's reduced state, which LnPhiTV must treat
// separately. phiI may be null.
CubicMixture::CorrectionSum CubicMixture::CorrectionAt(double T, double V, const std::vector<double>& x,
                                                       double* phiI) const {
    CorrectionSum s;
    // The second-virial and liquid terms of each component stay at the
    // component's own reduced state (the dilute gas and the liquid mix close
    // to ideally); the near-critical terms are evaluated at the mixture's
    // reduced state, with the mole-fraction means of the critical
    // temperatures and volumes, so that they act around the mixture's own
    // critical region instead of each around its component's.
    for (std::size_t i = 0; i < components.size(); ++i) {
        s.Tr += x[i] * components[i].Tc;
        s.Vr += x[i] * components[i].CriticalVolume();
    }
    const double tau = s.Tr / T;
    const double d = s.Vr / V;
    constexpr unsigned kMixed = PureFluid::kNearCriticalTerms;
    constexpr unsigned kOwn = PureFluid::kVirialTerm | PureFluid::kLiquidTerm;
    for (std::size_t i = 0; i < components.size(); ++i) {
        const PureFluid& f = components[i];
        if (phiI) phiI[i] = 0.0;
        if (!f.HasCorrection()) continue;
        const double tauI = f.Tc / T, dI = f.CriticalVolume() / V;
        const PureFluid::Residual own = f.CorrectionReduced(tauI, dI, kOwn);
        const PureFluid::Residual r = f.CorrectionReduced(tau, d, kMixed);
        if (phiI) phiI[i] = own.phi + r.phi;
        // Tested after phiI is set, so a component at zero fraction still gets its own term for
        // its fugacity coefficient.
        if (x[i] <= 0.0) continue;
        s.phi += x[i] * (own.phi + r.phi);
        s.tPhiT += x[i] * (tauI * own.t + tau * r.t);
        s.t2PhiTT += x[i] * (tauI * tauI * own.tt + tau * tau * r.tt);
        s.D += x[i] * (dI * own.d + d * r.d);
        s.DD += x[i] * (2.0 * dI * own.d + dI * dI * own.dd + 2.0 * d * r.d + d * d * r.dd);
        s.DT += x[i] * (dI * (own.d - tauI * own.dt) + d * (r.d - tau * r.dt));
        s.Dmix += x[i] * d * r.d;
        s.tPhiTmix += x[i] * tau * r.t;
    }
    // Cross second-virial terms of the pairs: x_i x_j beta_ij(tau) g(d).
    const std::size_t n = components.size();
    const double u = tau - 1.0;
    double g, gd, gdd;
    VirialShape(d, g, gd, gdd);
    double cross = 0.0;  // sum over pairs of x_i x_j beta g
    double own[kMaxComponents] = {};  // sum_j x_j beta_kj g of each component k
    for (std::size_t i = 0; i < n && i < kij.size(); ++i)
        for (std::size_t j = i + 1; j < n && j < kij[i].size(); ++j) {
            const BinaryParameter& p = kij[i][j];
            if (!p.HasVirial()) continue;
            // beta is zero at tau = 1. A pair is visited once, from the upper triangle of kij, so
            // its parameters stand for the whole pair without a factor 2.
            const double beta = p.v1 * u + p.v2 * u * u, bt = p.v1 + 2.0 * p.v2 * u, btt = 2.0 * p.v2;
            const double xx = x[i] * x[j];
            own[i] += x[j] * beta * g;
            own[j] += x[i] * beta * g;
            cross += xx * beta * g;
            s.phi += xx * beta * g;
            s.tPhiT += xx * tau * bt * g;
            s.t2PhiTT += xx * tau * tau * btt * g;
            s.D += xx * d * beta * gd;
            s.DD += xx * (2.0 * d * beta * gd + d * d * beta * gdd);
            s.DT += xx * d * (beta * gd - tau * bt * gd);
            s.Dmix += xx * d * beta * gd;
            s.tPhiTmix += xx * tau * bt * g;
        }
    // n d(n x_i x_j)/dn_k = (x_j [k = i] + x_i [k = j]) - x_i x_j
    if (phiI && cross != 0.0)
        for (std::size_t k = 0; k < n; ++k) phiI[k] += own[k] - cross;
    return s;
}

// Takes the untranslated volume, and p must come from MixParams at the same T and x. dPdV is
// overwritten.
double CubicMixture::PressureTVx(const Params& p, double T, double V, const std::vector<double>& x,
                                 double& dPdV) const {
    double P = Pressure(p, T, V);
    dPdV = PressureDV(p, T, V);
    if (HasCorrection()) {
        const CorrectionSum s = CorrectionAt(T, V, x);
        const double RT = kGasConstant * T;
        P += RT / V * s.D;
        dPdV += -RT / (V * V) * s.DD;
    }
    return P;
}

// Works from V instead of a root of the cubic, because with corrections the pressure is no longer
// cubic in V.
void CubicMixture::LnPhiTV(double T, double V, const std::vector<double>& x, std::vector<double>& lnphi) const {
    const std::size_t n = components.size();
    lnphi.resize(n);
    const double RT = kGasConstant * T;
    double a[kMaxComponents], da, d2a;
    for (std::size_t i = 0; i < n; ++i) components[i].EnergyParameter(T, a[i], da, d2a);
    const double tk = (T - 273.15) / 100.0;
    double am = 0.0, bm = 0.0;
    double sumA[kMaxComponents];
    for (std::size_t i = 0; i < n; ++i) {
        bm += x[i] * components[i].b;
        double s = 0.0;
        for (std::size_t j = 0; j < n; ++j) {
            const double k = (i == j) ? 0.0 : kij[i][j].k0 + kij[i][j].k1 * tk;
            s += x[j] * (1.0 - k) * std::sqrt(a[i] * a[j]);
        }
        sumA[i] = s;
        am += x[i] * s;
    }
    const double Ppr = RT / (V - bm) - am / (V * V + 2.0 * bm * V - bm * bm);
    const double Zpr = Ppr * V / RT;
    const double l1 = std::log(1.0 - bm / V);
    const double lr = std::log((V + kD1 * bm) / (V + kD2 * bm));
    double phiI[kMaxComponents];
    const CorrectionSum cs = CorrectionAt(T, V, x, phiI);
    // Total compressibility factor, cubic plus correction. It must be positive, so V has to be a
    // state of positive pressure.
    const double lnZ = std::log(Zpr + cs.D);
    for (std::size_t i = 0; i < n; ++i) {
        const double bi = components[i].b / bm;
        // n d(n phi)/dn_i of the correction: its own term plus the shifts of
        // the reduced density and temperature with the amount of component i
        const double reduced = (cs.D - cs.Dmix) + cs.Dmix * components[i].CriticalVolume() / cs.Vr +
                               cs.tPhiTmix * (components[i].Tc - cs.Tr) / cs.Tr;
        // For one component the volume ratio is 1 and the temperature shift 0, so reduced becomes
        // cs.D and the sum is phi + Z - 1 - ln Z.
        lnphi[i] = bi * (Zpr - 1.0) - l1 - am / (2.0 * kSqrt2 * bm * RT) * (2.0 * sumA[i] / am - bi) * lr +
                   phiI[i] + reduced - lnZ;
    }
}

double CubicMixture::IdealCp(double T, const std::vector<double>& x) const {
    double cp = 0.0;
    for (std::size_t i = 0; i < components.size(); ++i) {
        double c, h, s;
        components[i].IdealGas(T, c, h, s);
        cp += x[i] * c;
    }
    return cp;
}

// Takes no composition, so a component at zero fraction counts as well.
double CubicMixture::CriticalTemperatureBound() const {
    double t = 0.0;
    for (const auto& c : components) t = std::max(t, c.Tc);
    return t;
}

double CubicMixture::LowestTemperature(const std::vector<double>& x) const {
    if (components.size() == 1) return components[0].Tmin;
    // A liquid mixture stays liquid below some components' triple points; the
    // mole-fraction average of them is the limit we accept.
    double t = 0.0;
    for (std::size_t i = 0; i < components.size(); ++i) t += x[i] * components[i].Tmin;
    return t;
}

// Takes the real molar volume v. Builds the properties of the untranslated equation at V from the
// residual Helmholtz energy and its T-derivatives, then applies the translation.
PhaseState CubicMixture::StateTV(double T, double v, const std::vector<double>& x) const {
    const Params p = MixParams(T, x);
    const double R = kGasConstant;
    const double V = v + p.c;  // volume of the untranslated equation
    const double b = p.b;
    const double den = V * V + 2.0 * b * V - b * b;
    const double L = std::log((V + kD1 * b) / (V + kD2 * b)) / (2.0 * kSqrt2 * b);
    double cvr = T * p.d2a * L;
    double P = R * T / (V - b) - p.a / den;
    double PT = R / (V - b) - p.da / den;
    double PV = PressureDV(p, T, V);
    double Sr = R * std::log(1.0 - b / V) + p.da * L;
    double Ur = (T * p.da - p.a) * L;
    if (HasCorrection()) {
        const CorrectionSum cs = CorrectionAt(T, V, x);
        P += R * T / V * cs.D;
        // phi depends on T through tau, so DT holds d (phi_d - tau phi_dtau), the T-derivative of
        // T D.
        PT += R / V * cs.DT;
        PV += -R * T / (V * V) * cs.DD;
        Sr += R * (cs.tPhiT - cs.phi);
        Ur += R * T * cs.tPhiT;
        cvr += -R * cs.t2PhiTT;
    }

    double cp0 = 0.0, h0 = 0.0, s0 = 0.0, hOff = 0.0, sOff = 0.0, mix = 0.0;
    for (std::size_t i = 0; i < components.size(); ++i) {
        // Skips ln 0, which times zero would give NaN instead of the limit 0. An equimolar pair
        // gives mix = -0.693 and so raises the entropy by 0.693 R.
        if (x[i] <= 0.0) continue;
        double c, h, s;
        components[i].IdealGas(T, c, h, s);
        cp0 += x[i] * c;
        h0 += x[i] * h;
        s0 += x[i] * s;
        hOff += x[i] * components[i].hOffset;
        sOff += x[i] * components[i].sOffset;
        mix += x[i] * std::log(x[i]);
    }
    const double uPR = h0 - R * T + Ur;
    const double sPR = s0 - R * std::log(R * T / V) - R * mix + Sr;
    const double hPR = uPR + P * V;
    const double cvPR = cp0 - R + cvr;
    const double cpPR = cvPR - T * PT * PT / PV;

    PhaseState st;
    st.T = T;
    st.P = P;
    st.D = 1.0 / v;
    // With A(T, v) = A_PR(T, v + c), the entropy gains P dc and the enthalpy T P dc - P c. P
    // itself needs no change, being already taken at V.
    st.h = hPR - P * p.c + T * P * p.dc + hOff + mixHOffset;
    st.s = sPR + P * p.dc + sOff + mixSOffset;
    st.e = st.h - P * v;
    // At constant v, V still moves with c(T), hence the terms in dc; at constant P these cancel,
    // and cp gains just T P d2c.
    st.cv = cvPR + T * (2.0 * PT * p.dc + PV * p.dc * p.dc + P * p.d2c);
    st.cp = cpPR + T * P * p.d2c;
    const double M = MolarMass(x);
    // PV holds for v as well, since c does not depend on volume. With energies in J/mol and M in
    // g/mol, the factor 1000 gives m^2/s^2. Where PV is positive, as in the unstable region, w2
    // can turn negative and w is reported as 0.
    const double w2 = -(st.cp / st.cv) * v * v * PV * 1000.0 / M;
    st.w = w2 > 0.0 ? std::sqrt(w2) : 0.0;
    // (dv/dT)_P of the real volume: dV/dT - dc/dT
    const double dvdT = -(PT + PV * p.dc) / PV;
    // Joule-Thomson coefficient (dT/dP) at constant h; it is zero for an ideal gas, where T dv/dT
    // = v.
    st.hjt = (T * dvdT - v) / st.cp;
    return st;
}

}  // namespace rplib
