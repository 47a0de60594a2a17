#pragma once
// Peng-Robinson equation of state with a fitted Mathias-Copeman alpha, a
// temperature-dependent volume translation and polynomial ideal-gas heat
// capacities, for pure fluids and one-fluid mixtures.
//
// Internal units: T [K], P [kPa], molar volume [L/mol], so that P*V is J/mol;
// energies [J/mol], entropies and heat capacities [J/mol K].
//
// The translation c(T) shifts every volume of the untranslated equation,
// v = V - c(T). It leaves vapour pressures and phase compositions untouched
// (both phases move by the same c at one T) and corrects liquid densities;
// the caloric properties carry the consistent c(T) terms.

#include "platform/refprop/Transport.h"

#include <cstddef>
#include <string>
#include <vector>

namespace rplib {

constexpr double kGasConstant = 8.314462618;  // J/(mol K)
constexpr std::size_t kMaxComponents = 20;

// The fitted coefficients of a fluid's equation: its own set and the one it
// may carry for mixtures.
struct EquationCoefficients {
    std::vector<double> alpha;  // Mathias-Copeman c1, c2, ...: sqrt(alpha) = 1 + sum c_k m^k
    std::vector<double> vtrans; // c(T) = sum d_k Tr^k [L/mol]
    // Below this reduced temperature (the end of the fitted range) c(T)
    // continues with a slope that fades out, so that the liquid far below
    // keeps a sane density; 0 = no limit.
    double vtransTrMin = 0.0;
    // Residual correction of the pure fluid, added to the Helmholtz energy of
    // the untranslated equation: A/RT += f1(tau) d exp(-d^2) + f2(tau) d^2
    // with tau = Tc/T, d = Vc/V and f = sum n_k u^k (k from 1), u below.
    // It vanishes at Tc, so the critical point stays at (Tc, Pc); the first
    // term corrects the vapour (second virial coefficient), the second the
    // liquid's heat capacity.
    std::vector<double> res1, res2;
    // Near-critical term f3(u) d (d - 1)^4 exp(-(d - 1)^2), f3 = sum n_k u^k
    // from k = 0: its pressure and first two density derivatives vanish at
    // d = 1, so the critical point stays where it is while the shape around
    // it is corrected, and it vanishes in the dilute gas.
    std::vector<double> res3;
    // Its odd partner f4(u) d (d - 1)^5 exp(-(d - 1)^2), f4 from k = 0, which
    // moves the coexisting vapour and liquid apart near Tc (the plain cubic
    // gives the near-critical vapour too small a heat capacity and the liquid
    // too large a one); it leaves the critical point in place as well.
    std::vector<double> res4;
    // A vapour term f5(u) d^2 exp(-d^4), f5 from k = 1 like the first two: a
    // third virial coefficient of its own, so that the vapour's isotherm can
    // bend toward saturation (strongly associating fluids such as water) while
    // it leaves the dilute gas and, with exp(-d^4), the liquid alone.
    std::vector<double> res5;
    // The correction's temperature variable is u = s tanh((tau - 1)/s): the
    // same as tau - 1 near Tc, bounded far below the fitted range.
    double resScale = 0.0;
};

// Constants and fitted coefficients of one fluid, as read from its file.
struct PureFluid : EquationCoefficients {
    std::string name;           // file base name, upper case
    double M = 0.0;             // molar mass [g/mol]
    double Tc = 0.0, Pc = 0.0;  // critical point [K], [kPa]
    double rhoc = 0.0;          // critical density [mol/L] (transport only)
    double omega = 0.0;         // acentric factor
    double Tmin = 0.0;          // lowest temperature accepted [K] (triple point)
    double Tnbp = 0.0;          // normal boiling point [K] (informative)
    std::vector<double> cp0;    // cp0/R = sum a_k (T/100)^k
    // Reference state: "IIR" (h = 200 kJ/kg, s = 1 kJ/kg K of the saturated
    // liquid at 273.15 K) or the saturated liquid at refT with refH [kJ/kg]
    // and refS [kJ/kg K].
    bool refIIR = true;
    double refT = 273.15, refH = 200.0, refS = 1.0;
    TransportParams transport;
    // The fluid's reference Helmholtz equation ("EOS HELMHOLTZ <file>"),
    // resolved beside the fluid file; empty: the cubic model of this file.
    std::string helmholtzFile;
    // Coefficients that replace the fluid's own when it is a component of a
    // mixture (a fluid file may carry a set fitted without the pure fluid's
    // near-critical tuning).
    bool hasMixtureSet = false;
    EquationCoefficients mixtureSet;
    void UseMixtureSet();

    // Derived at load time.
    double ac = 0.0, b = 0.0;         // PR energy and co-volume parameters
    double hOffset = 0.0, sOffset = 0.0;  // reference-state offsets [J/mol], [J/mol K]

    void Derive();
    // a(T) = ac alpha(T) with its first two temperature derivatives.
    void EnergyParameter(double T, double& a, double& da, double& d2a) const;
    // Translation c(T) and its derivatives [L/mol].
    void Translation(double T, double& c, double& dc, double& d2c) const;
    // Ideal-gas cp0 [J/mol K], h0 = int cp0 dT [J/mol] and s0 = int cp0/T dT [J/mol K].
    void IdealGas(double T, double& cp, double& h, double& s) const;

    struct Residual {
        double phi = 0, t = 0, tt = 0, d = 0, dd = 0, dt = 0;  // derivatives in tau, d
    };
    bool HasCorrection() const { return !res1.empty() || !res2.empty() || !res3.empty() || !res4.empty() || !res5.empty();
    }
    // The temperature functions of the correction at the last two reduced
    // temperatures (phase equilibrium loops evaluate many volumes at one).
    struct CorrectionT {
        double tau = -1.0;
        double f[5] = {0, 0, 0, 0, 0}, ft[5] = {0, 0, 0, 0, 0}, ftt[5] = {0, 0, 0, 0, 0};
    };
    mutable CorrectionT corrT_[2];
    mutable int corrNext_ = 0;
    // Correction phi and its derivatives at T and untranslated volume V.
    Residual Correction(double T, double V) const;
    // The same at reduced temperature tau and density d given directly, of
    // the terms selected.
    static constexpr unsigned kVirialTerm = 1, kLiquidTerm = 2, kNearCriticalTerms = 4;
    Residual CorrectionReduced(double tau, double d,
                               unsigned terms = kVirialTerm | kLiquidTerm | kNearCriticalTerms) const;
    // Pressure of the untranslated pure-fluid equation (cubic plus correction)
    // and its volume derivative.
    double PressureTV(double T, double V, double a, double& dPdV) const;
    // ln(phi) of the untranslated pure-fluid equation at (T, P, V).
    double LnPhi(double T, double P, double V, double a) const;
    double CriticalVolume() const;
};

// The shape d exp(-d^2) of the second-virial terms, with its first two
// derivatives in d.
void VirialShape(double d, double& g, double& gd, double& gdd);

// Binary interaction parameter k_ij(T) = k0 + k1 (T - 273.15)/100, and the
// pair's cross second-virial correction A/RT += x_i x_j (v1 u + v2 u^2) d exp(-d^2)
// at the mixture's reduced state (u = tau - 1).
struct BinaryParameter {
    double k0 = 0.0, k1 = 0.0;
    double v1 = 0.0, v2 = 0.0;
    bool HasVirial() const { return v1 != 0.0 || v2 != 0.0; }
};

// Properties of one phase at (T, v) in molar units.
struct PhaseState {
    double T = 0.0, P = 0.0, D = 0.0;  // K, kPa, mol/L
    double e = 0.0, h = 0.0, s = 0.0, cv = 0.0, cp = 0.0, w = 0.0, hjt = 0.0;
};

// Mixture (or pure fluid: one component) with its one-fluid parameters.
class CubicMixture {
public:
    std::vector<PureFluid> components;
    std::vector<std::vector<BinaryParameter>> kij;  // square, zero diagonal
    // Extra reference offsets of a mixture (its bubble point at 0 C).
    double mixHOffset = 0.0, mixSOffset = 0.0;

    std::size_t Count() const { return components.size(); }
    void ResetInteraction();
    double MolarMass(const std::vector<double>& x) const;

    // Mixture parameters at T for composition x.
    struct Params {
        double a = 0, da = 0, d2a = 0, b = 0, c = 0, dc = 0, d2c = 0;
    };
    Params MixParams(double T, const std::vector<double>& x) const;

    // Pressure of the untranslated equation at T and volume V [L/mol].
    static double Pressure(const Params& p, double T, double V);
    static double PressureDV(const Params& p, double T, double V);

    // Compressibility roots of the cubic at (T, P); returns count (1 or 3),
    // ascending, all above B.
    int Roots(const Params& p, double T, double P, double Z[3]) const;
    // Dimensionless Gibbs energy of the root Z (same T, P, x): smaller is stable.
    static double GibbsOfRoot(const Params& p, double T, double P, double Z);

    // ln(phi_i) of composition x at (T, P) on the root Z (untranslated).
    void LnPhi(double T, double P, const std::vector<double>& x, double Z,
               std::vector<double>& lnphi) const;

    // The components' residual corrections summed with their mole fractions,
    // all at the mixture's reduced temperature and volume, at T and
    // untranslated volume V; phiI receives each component's correction there.
    struct CorrectionSum {
        double phi = 0, tPhiT = 0, t2PhiTT = 0;  // sum x phi, sum x tau phi_tau, sum x tau^2 phi_tautau
        double D = 0;   // sum x d phi_d: the compressibility added
        double DD = 0;  // sum x (2 d phi_d + d^2 phi_dd)
        double DT = 0;  // sum x d (phi_d - tau phi_dtau)
        double Tr = 0, Vr = 0;  // the mixture's reducing temperature and volume
        double Dmix = 0, tPhiTmix = 0;  // the parts of D and tPhiT evaluated there
    };
    bool HasCorrection() const;
    CorrectionSum CorrectionAt(double T, double V, const std::vector<double>& x, double* phiI = nullptr) const;
    // Pressure of the untranslated equation with the correction, and dP/dV.
    double PressureTVx(const Params& p, double T, double V, const std::vector<double>& x, double& dPdV) const;
    // ln(phi_i) at T and untranslated volume V (any sign of the cubic's own
    // pressure), correction included.
    void LnPhiTV(double T, double V, const std::vector<double>& x, std::vector<double>& lnphi) const;

    // Full state at T and real molar volume v [L/mol].
    PhaseState StateTV(double T, double v, const std::vector<double>& x) const;

    // Real molar volume of the root Z at (T, P).
    static double VolumeOfRoot(const Params& p, double T, double P, double Z) {
        return Z * kGasConstant * T / P - p.c;
    }

    // Ideal-gas cp0 of the mixture [J/mol K].
    double IdealCp(double T, const std::vector<double>& x) const;
    double CriticalTemperatureBound() const;  // largest component Tc
    double LowestTemperature(const std::vector<double>& x) const;
};

// PR constants of the critical conditions: b = OmegaB R Tc/Pc, ac = OmegaA (R Tc)^2/Pc.
double OmegaA();
double OmegaB();
double CriticalCompressibility();

}  // namespace rplib
