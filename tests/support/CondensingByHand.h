#pragma once
// In-tube condensing coefficients written out a second time, from the
// published forms, on a plain record of saturated properties: the
// correlation tests compare the engine's functions with them, and the coil
// tests' capacity estimates take their inside coefficients from here, so
// that a wrong constant in the engine's correlations cannot cancel out of a
// coil-level check. The fixed points of the two Cavallini forms are solved
// here to round-off (the engine stops at a relative change of 1e-3). SI
// units: kg/(m2 s), m, W/m2, W/(m2 K).

#include <algorithm>
#include <cmath>

namespace condhand {

struct SatProps {
    double rhol = 0.0, rhov = 0.0;  // kg/m3
    double mul = 0.0, muv = 0.0;    // Pa s
    double kl = 0.0, kv = 0.0;      // W/(m K)
    double cpl = 0.0, cpv = 0.0;    // J/(kg K)
    double hlv = 0.0;               // J/kg
    double sigma = 0.0;             // N/m
    double glide = 0.0;             // dew minus bubble temperature, K
    double Prl() const { return cpl * mul / kl; }
    double Prv() const { return cpv * muv / kv; }
};

constexpr double kG = 9.81;

// Lockhart-Martinelli parameter of turbulent-turbulent flow.
inline double Xtt(double x, const SatProps& s)
{
    return std::pow((1.0 - x) / x, 0.9) * std::sqrt(s.rhov / s.rhol) * std::pow(s.mul / s.muv, 0.1);
}

// Zeotropic blends: the sensible resistance of the vapour in series with
// the condensing film (Bell-Ghaly), applied above a glide of 0.1 K.
inline double WithGlide(double h, double x, double G, double D, const SatProps& s)
{
    if (!(s.glide > 0.1)) return h;
    const double hv = 0.023 * std::pow(x * G * D / s.muv, 0.8) * std::pow(s.Prv(), 0.333) * s.kv / D;
    return 1.0 / (1.0 / h + x * s.cpv * s.glide / s.hlv / hv);
}

// Liquid-only Dittus-Boelter coefficient.
inline double AlphaLO(double G, double D, const SatProps& s)
{
    return 0.023 * std::pow(G * D / s.mul, 0.8) * std::pow(s.Prl(), 0.4) * s.kl / D;
}

// Annular enhancement of Cavallini et al. (2006) over the liquid-only value.
inline double AnnularFactor(double x, const SatProps& s)
{
    return 1.0 + 1.128 * std::pow(x, 0.817) * std::pow(s.rhol / s.rhov, 0.3685) * std::pow(s.mul / s.muv, 0.2363) *
                     std::pow(1.0 - s.muv / s.mul, 2.144) * std::pow(s.Prl(), -0.1);
}

inline double DimensionlessGas(double x, double G, double D, const SatProps& s)
{
    return x * G / std::sqrt(kG * D * s.rhov * (s.rhol - s.rhov));
}

inline double TransitionVelocity(double X, double C)
{
    return std::pow(std::pow(7.5 / (4.3 * std::pow(X, 1.111) + 1.0), -3.0) + std::pow(C, -3.0), -1.0 / 3.0);
}

// Nusselt's gravity film at wall difference dT, with Cavallini's
// stratification factor.
inline double FilmTerm(double x, double D, double dT, const SatProps& s)
{
    return 0.725 / (1.0 + 0.741 * std::pow((1.0 - x) / x, 0.3321)) *
           std::pow(s.kl * s.kl * s.kl * s.rhol * (s.rhol - s.rhov) * kG * s.hlv / (s.mul * D * dT), 0.25);
}

// The fixed point alpha = F(alpha), by plain substitution to round-off.
template <class F>
double FixedPoint(double alpha, F f)
{
    for (int i = 0; i < 500; ++i) {
        const double next = f(alpha);
        if (std::fabs(next - alpha) <= 1e-14 * alpha) return next;
        alpha = next;
    }
    return alpha;
}

// True when the smooth-tube model of 2006 is in its temperature-difference
// independent (annular) regime at this state.
inline bool CavalliniSmoothIsAnnular(double x, double G, double D, const SatProps& s, double CT = 2.6)
{
    return DimensionlessGas(x, G, D, s) > TransitionVelocity(Xtt(x, s), CT);
}

// Cavallini et al. (2006), smooth tubes and channels of diameter D; CT is
// 1.6 for hydrocarbons and 2.6 otherwise; q the wall heat flux.
inline double CavalliniSmooth(double x, double G, double D, double q, const SatProps& s, double CT = 2.6)
{
    const double JG = DimensionlessGas(x, G, D, s);
    const double JGT = TransitionVelocity(Xtt(x, s), CT);
    const double aLO = AlphaLO(G, D, s);
    const double aA = aLO * AnnularFactor(x, s);
    double a = aA;
    if (!(JG > JGT)) {
        const double qq = std::max(std::fabs(q), 100.0);
        a = FixedPoint(aA, [&](double alpha) {
            const double strat = FilmTerm(x, D, qq / alpha, s) + (1.0 - std::pow(x, 0.087)) * aLO;
            return (aA * std::pow(JGT / JG, 0.8) - strat) * (JG / JGT) + strat;
        });
    }
    return WithGlide(a, x, G, D, s);
}

// Microfin geometry: fin count, apex and helix angles [deg], fin height [m].
struct Microfins {
    double count = 0.0, apex = 0.0, helix = 0.0, height = 0.0;
    // Area enhancement over the plain tube of diameter D.
    double Rx(double D) const
    {
        const double pi = 3.1415926;
        const double g = apex * pi / 180.0, b = helix * pi / 180.0;
        return (2.0 * height * count * (1.0 - std::sin(g / 2.0)) / (pi * D * std::cos(g / 2.0)) + 1.0) / std::cos(b);
    }
};

// Cavallini et al. (2009), microfin tubes of root diameter D.
inline double CavalliniMicrofin(double x, double G, double D, double q, const Microfins& f, const SatProps& s)
{
    if (q < 0.1) return 10000.0;
    const double Rx = f.Rx(D);
    const double drho = s.rhol - s.rhov;
    const double aLO = AlphaLO(G, D, s);
    const double Fr = G * G / (kG * D * drho * drho);
    const double aAS = aLO * AnnularFactor(x, s) * (1.0 + 1.119 * std::pow(Fr, -0.3821) * std::pow(Rx - 1.0, 0.3586));
    const double JG = DimensionlessGas(x, G, D, s);
    const double JGs = 0.6 * TransitionVelocity(Xtt(x, s), 2.5);
    const double C1 = JG < JGs ? JG / JGs : 1.0;
    const double a = FixedPoint(aAS, [&](double alpha) {
        const double aD = FilmTerm(x, D, q / alpha, s) *
                              (2.4 * std::pow(x, 0.1206) * std::pow(Rx - 1.0, 1.466) * std::pow(C1, 0.6875) + 1.0) +
                          (1.0 - std::pow(x, 0.087)) * Rx * aLO;
        return std::cbrt(aAS * aAS * aAS + aD * aD * aD);
    });
    return WithGlide(a, x, G, D, s);
}

// Yu and Koyama's microfin form (equivalent Reynolds number, Bond and
// Froude numbers of the fins); `tubeCode` -3 takes its own exponents. Pure
// fluids only.
inline double MicrofinEquivalentRe(double x, double G, double D, int tubeCode, const Microfins& f, const SatProps& s)
{
    const double g = 9.8, pi = 3.1415926;
    double sExp = 2.0, tExp = -0.26;
    if (tubeCode == -3) {
        sExp = 2.1;
    } else if (f.height / D > 0.045) {
        sExp = 1.4, tExp = -0.08;
    }
    const double ReEq = (std::sqrt(s.rhol / s.rhov) * x + (1.0 - x)) * G * D / s.mul;
    const double Fr = (G / s.rhov) * (G / s.rhov) / (g * D);
    const double Bd = g * s.rhol * f.height * pi * D / (8.0 * s.sigma * f.count);
    return 0.05 * std::pow(ReEq, 0.8) * std::pow(s.Prl(), 1.0 / 3.0) * std::pow(f.Rx(D), sExp) *
           std::pow(Bd * Fr, tExp) * s.kl / D;
}

// Dobson and Chato (1998): annular above G = 495 or a Soliman Froude number
// of 20, wavy (forced plus film) below.
inline double DobsonChato(double xIn, double G, double D, const SatProps& s)
{
    const double x = std::clamp(xIn, 0.01, 0.99);
    const double X = std::pow((1.0 - x) / x, 0.875) * std::sqrt(s.rhov / s.rhol) * std::pow(s.mul / s.muv, 0.125);
    const double Rel = G * D * (1.0 - x) / s.mul;
    const double annular = 0.023 * std::pow(Rel, 0.8) * std::pow(s.Prl(), 0.4) * (1.0 + 2.22 / std::pow(X, 0.889));
    if (G >= 495.0) return annular * s.kl / D;
    const double Ga = kG * s.rhol * (s.rhol - s.rhov) * D * D * D / (s.mul * s.mul);
    const double shape = std::pow((1.0 + 1.09 * std::pow(X, 0.039)) / X, 1.5) / std::sqrt(Ga);
    const double FrSo = Rel < 1250.0 ? 0.025 * std::pow(Rel, 1.59) * shape : 1.26 * std::pow(Rel, 1.04) * shape;
    if (FrSo >= 20.0) return annular * s.kl / D;
    const double Frl = (G / s.rhol) * (G / s.rhol) / (kG * D);
    const double c1 = Frl < 0.7 ? 4.172 + 5.48 * Frl - 1.564 * Frl * Frl : 7.242;
    const double c2 = Frl < 0.7 ? 1.773 - 0.169 * Frl : 1.655;
    const double voidHom = 1.0 / (1.0 + (1.0 - x) / x * s.rhov / s.rhol);
    const double forced = 0.0195 * std::pow(Rel, 0.8) * std::pow(s.Prl(), 0.4) * std::sqrt(1.376 + c1 / std::pow(X, c2)) *
                          std::acos(2.0 * voidHom - 1.0) / 3.141592654;
    const double film =
        0.23 * std::pow(G * D / s.muv, 0.12) / (1.0 + 1.11 * std::pow(X, 0.58)) * std::pow(Ga * s.Prl() / 0.035, 0.25);
    return (forced + film) * s.kl / D;
}

// Kim and Mudawar (2013), mini- and micro-channels of hydraulic diameter Dh
// and port aspect ratio beta (taken as at most 1).
inline double KimMudawar(double x, double G, double Dh, double beta, const SatProps& s)
{
    if (beta > 1.0) beta = 1.0 / beta;
    const double Ref = (1.0 - x) * G * Dh / s.mul, Reg = x * G * Dh / s.muv, Refo = G * Dh / s.mul;
    const double Su = s.rhov * s.sigma * Dh / (s.muv * s.muv);
    struct Constants {
        double a, b, c, d;
    };
    const Constants k = Ref >= 2000.0 ? (Reg >= 2000.0 ? Constants{0.39, 0.03, 0.10, 0.35}
                                                       : Constants{8.7e-4, 0.17, 0.5, 0.14})
                                      : (Reg >= 2000.0 ? Constants{0.0015, 0.59, 0.19, 0.36}
                                                       : Constants{3.5e-5, 0.44, 0.5, 0.48});
    const double C = k.a * std::pow(Refo, k.b) * std::pow(Su, k.c) * std::pow(s.rhol / s.rhov, k.d);
    // Fanning factors: Shah and London's rectangular-duct laminar value,
    // Blasius below 20000, the 0.046 form above.
    auto fanning = [beta](double Re) {
        if (Re < 2000.0) {
            if (!(beta > 0.0)) return 16.0 / Re;
            const double b2 = beta * beta, b3 = b2 * beta, b4 = b3 * beta, b5 = b4 * beta;
            return 24.0 * (1.0 - 1.3553 * beta + 1.9467 * b2 - 1.7012 * b3 + 0.9564 * b4 - 0.2537 * b5) / Re;
        }
        return Re < 20000.0 ? 0.079 * std::pow(Re, -0.25) : 0.046 * std::pow(Re, -0.2);
    };
    const double dPl = (1.0 - x) * (1.0 - x) * 2.0 * fanning(Ref) * G * G / (s.rhol * Dh);
    const double dPv = x * x * 2.0 * fanning(Reg) * G * G / (s.rhov * Dh);
    const double phig = std::sqrt(dPl / dPv + 0.5 * C + 1.0);
    const double X = Xtt(x, s);
    const double B = std::pow(1.0 + 1.09 * std::pow(X, 0.039), 0.4);
    const double We = Ref <= 1250.0 ? 2.45 * std::pow(Reg, 0.64) / (std::pow(Su, 0.3) * B)
                                    : 0.85 * std::pow(Reg, 0.79) * std::pow(X, 0.157) *
                                          std::pow((s.muv / s.mul) * (s.muv / s.mul) * s.rhol / s.rhov, 0.084) /
                                          (std::pow(Su, 0.3) * B);
    double Nu = 0.048 * std::pow(Ref, 0.69) * std::pow(s.Prl(), 0.34) * phig / X;
    if (!(We > 7.0 * std::pow(X, 0.2))) {
        const double wavy = 3.2e-7 * std::pow(Ref, -0.38) * std::pow(Su, 1.39);
        Nu = std::sqrt(Nu * Nu + wavy * wavy);
    }
    return WithGlide(Nu * s.kl / Dh, x, G, Dh, s);
}

// The offered plate fit on the equivalent Reynolds number (not R410A's
// branch): a turbulent and a laminar-film value joined over Re_eq 944.1 to
// 1049.
inline double PlateFit(double x, double G, double Dh, const SatProps& s)
{
    const double ReEq = G * (x * std::sqrt(s.rhol / s.rhov) + (1.0 - x)) * Dh / s.mul;
    const double nul = s.mul / s.rhol;
    const double r = 0.7 * ReEq;
    const double film = r / (1.08 * std::pow(r, 1.22) - 5.22) * s.kl * std::pow(nul / 9.81, -1.0 / 3.0);
    double t = 0.41194 * std::pow(s.Prl(), 0.45) * std::pow(ReEq, 0.66) * s.kl / Dh;
    if (ReEq <= 1049.0) {
        const double v = std::max(10.0, film);
        t = ReEq > 944.1 ? v + (t - v) * (ReEq - 944.1) / 104.9 : v;
    }
    return std::max(100.0, 1.3 * t);
}

}  // namespace condhand
