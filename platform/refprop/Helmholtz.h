#pragma once
// Helmholtz-energy equation of state of a pure fluid, in the reduced form
//   a(T, rho) / (R T) = alpha0(tau, delta) + alphar(tau, delta),
//   tau = Tr / T,  delta = rho / rhor,
// the form of the published reference equations (Span and Wagner, Lemmon,
// Tillner-Roth and Baehr, Wagner and Pruss, ...). Every property comes from
// the analytic derivatives of alpha0 and alphar up to second order in tau and
// delta, the mixed one included; none is differentiated numerically.
//
// Units: T [K], molar density [mol/m3], pressure [Pa], molar energies
// [J/mol], molar entropies and heat capacities [J/(mol K)], speed of sound
// [m/s]. The molar mass [kg/mol] converts to mass units.

#include <string>
#include <vector>

namespace rplib {

// alpha and its derivatives at one (tau, delta): d = partial in delta,
// t = partial in tau; dt is the mixed second derivative.
struct HelmholtzDerivs {
    double a = 0, d = 0, t = 0, dd = 0, tt = 0, dt = 0;
};

// Ideal-gas part: ln(delta) + a1 + a2 tau + c ln(tau) + sum n_k tau^t_k
//   + sum m_k ln(1 - exp(-theta_k tau)).
// The converter folds constant and polynomial cp0 forms, and the reference
// state offsets, into these four kinds.
struct IdealGasPart {
    double a1 = 0, a2 = 0;              // lead: a1 + a2 tau
    double logTau = 0;                  // c ln(tau)
    std::vector<double> powN, powT;     // n tau^t
    std::vector<double> peN, peTheta;   // Planck-Einstein: m ln(1 - exp(-theta tau))
};

// One separable residual term n * F(delta) * G(tau) with
//   F = delta^d exp(-cd delta^l - eta (delta - eps)^2)
//   G = tau^t exp(-ct tau^m - beta (tau - gam)^2)                  (kind Plain)
//   G = tau^t exp(1 / (beta (tau - gam)^2 + b)), and F's Gaussian
//       enters with +eta instead of -eta                            (kind GaoB)
// Power terms (cd = 0 or 1), the exponential terms in delta and in tau, and
// Gaussian bell-shaped terms all share this form.
struct SeparableTerm {
    enum class Kind { Plain, GaoB };
    Kind kind = Kind::Plain;
    double n = 0, d = 0, t = 0;
    double cd = 0, l = 0;       // exp(-cd delta^l)
    double ct = 0, m = 0;       // exp(-ct tau^m)
    double eta = 0, eps = 0;    // Gaussian in delta
    double beta = 0, gam = 0;   // Gaussian in tau
    double b = 0;               // GaoB denominator constant
};

// Non-analytic term of the critical region (Span and Wagner 1996; Wagner and
// Pruss 2002): n Delta^b delta psi with
//   Delta = theta^2 + B ((delta-1)^2)^a,
//   theta = (1 - tau) + A ((delta-1)^2)^(1/(2 beta)),
//   psi   = exp(-C (delta-1)^2 - D (tau-1)^2).
struct NonAnalyticTerm {
    double n = 0, a = 0, b = 0, beta = 0, A = 0, B = 0, C = 0, D = 0;
};

// Ancillary equation of a saturation property, x = 1 - T/Tr:
//   ExpTau:  value = reducing exp(Tr/T sum n x^t)
//   Exp:     value = reducing exp(sum n x^t)
//   Linear:  value = reducing (1 + sum n x^t)
// Only a start for the saturation solver (and the saturation pressures of a
// pseudo-pure blend, whose equation has no glide of its own).
struct Ancillary {
    enum class Form { ExpTau, Exp, Linear };
    Form form = Form::ExpTau;
    double Tr = 0, reducing = 0;
    std::vector<double> n, t;
    double value(double T) const;
    // d value / dT.
    double slope(double T) const;
};

// How the saturation pressures come about: by equal pressure and Gibbs
// energy of the two phases (a pure fluid), or from the bubble and dew
// ancillaries (a pseudo-pure blend: the real blend has a glide that its
// single-fluid equation cannot produce).
enum class SaturationRule { EqualGibbs, Ancillaries };

struct HelmholtzEquation {
    std::string name;
    std::string source;        // publication of the residual part
    double molarMass = 0;      // kg/mol
    double gasConstant = 0;    // J/(mol K), as the equation was fitted with
    double Tr = 0, rhor = 0;   // reducing temperature [K] and molar density [mol/m3]
    double Tc = 0, pc = 0, rhoc = 0;  // critical point of the equation
    double Ttriple = 0, Tmax = 0, pmax = 0;
    double rhoMax = 0;         // upper end of the density search [mol/m3]
    IdealGasPart ideal;
    std::vector<SeparableTerm> terms;
    std::vector<NonAnalyticTerm> nonAnalytic;
    SaturationRule saturation = SaturationRule::EqualGibbs;
    Ancillary pBubble, pDew;   // saturation pressure [Pa]; the same for a pure fluid
    Ancillary rhoLiquid, rhoVapour;  // saturated densities [mol/m3]

    HelmholtzDerivs idealGas(double tau, double delta) const;
    HelmholtzDerivs residual(double tau, double delta) const;
};

// The properties at one (T, rho), all from one evaluation of the derivatives.
struct HelmholtzState {
    double T = 0, rho = 0;       // K, mol/m3
    double p = 0;                // Pa
    double h = 0, s = 0, u = 0;  // J/mol, J/(mol K), J/mol
    double cv = 0, cp = 0;       // J/(mol K)
    double w = 0;                // m/s
    double dpdrho = 0;           // (dp/drho)_T [Pa m3/mol]
    double dpdT = 0;             // (dp/dT)_rho [Pa/K]
};

double helmholtzPressure(const HelmholtzEquation& eq, double T, double rho);
HelmholtzState helmholtzState(const HelmholtzEquation& eq, double T, double rho);

// Which density root of p(T, rho) = P to take where the isotherm has more
// than one: the vapour-like (smallest) or liquid-like (largest) stable root.
enum class DensityRoot { Vapour, Liquid };

// Density [mol/m3] at (T, P [Pa]) on a mechanically stable branch
// (dp/drho > 0). The vapour root is approached from the dilute side, where
// the isotherm is concave and Newton steps stay below the root; the liquid
// root from the dense side, where it is convex and they stay above. Every
// step keeps a bracket [a, b] with p(a) < P < p(b) and bisects whenever a
// Newton step leaves it or lands on the unstable part, so the result is
// always a bracketed crossing of the requested branch. guess > 0 is a start
// on the requested side (a saturated density, the previous state). Returns
// false (rho untouched) if the branch has no root.
bool helmholtzDensity(const HelmholtzEquation& eq, double T, double P, DensityRoot root, double& rho,
                      double guess = 0.0);

}  // namespace rplib
