#pragma once
// Multi-fluid Helmholtz-energy model of a mixture of reference fluids:
//
//   alpha(tau, delta, x) = sum_i x_i [alpha0_i(T_ri / T, rho / rho_ri) + ln x_i]
//                        + sum_i x_i alphar_i(tau, delta)
//                        + sum_{i<j} x_i x_j F_ij alphar_ij(tau, delta),
//   tau = T_r(x) / T,  delta = rho / rho_r(x),
//
// with the reducing functions (Y = T: Y_ij = beta_T gamma_T sqrt(T_ri T_rj);
// Y = v = 1/rho: Y_ij = beta_v gamma_v (v_ri^(1/3) + v_rj^(1/3))^3 / 8)
//
//   Y_r(x) = sum_i x_i^2 Y_ri + sum_{i<j} 2 x_i x_j (x_i + x_j) / (beta_ij^2 x_i + x_j) Y_ij.
//
// The pure fluids' equations are those of Helmholtz.h; the interaction
// parameters of each binary pair (betaT, gammaT, betaV, gammaV, F and the
// name of its departure function alphar_ij) come from the library's mixture
// parameter file (fluids/helmholtz/binary_pairs.hmx, written by
// tools/eos_convert_mixtures.py). A mixture of one fluid is that fluid's
// equation exactly.
//
// Everything is analytic: the derivatives in tau and delta up to second
// order, the derivatives of the reducing functions in the mole fractions, and
// the fugacity coefficients ln phi_i from n (d n alphar / d n_i)_{T,V}.
//
// Units as in Helmholtz.h: T [K], molar density [mol/m3], pressure [Pa],
// molar energies [J/mol], entropies and heat capacities [J/(mol K)].

#include "platform/refprop/Helmholtz.h"

#include <filesystem>
#include <istream>
#include <string>
#include <vector>

namespace rplib {

struct BinaryPair {
    std::string first, second;  // fluid names as in the fluid files' NAME line
    double betaT = 1, gammaT = 1, betaV = 1, gammaV = 1;  // for the order first, second
    double F = 0;
    std::string departure;      // name of the departure function; empty: none
};

struct DepartureFunction {
    std::string name;
    // The terms in the separable form of the pure equations; only residual()
    // of this equation is used.
    HelmholtzEquation form;
};

struct MixtureParameters {
    std::vector<BinaryPair> pairs;
    std::vector<DepartureFunction> departures;
};

// Parse the mixture parameter file (see binary_pairs.hmx for its layout).
// Every count, row width, number and departure name is checked; on failure
// returns false and says why, with the line number, in error.
bool readMixtureParameters(std::istream& in, MixtureParameters& params, std::string& error);
bool readMixtureParametersFile(const std::filesystem::path& path, MixtureParameters& params, std::string& error);

// Residual part of the mixture and its derivatives at (T, rho, x).
struct MixtureResidual {
    double Tr = 0, rhor = 0;  // reducing temperature and density of x
    double tau = 0, delta = 0;
    HelmholtzDerivs r;        // alphar and its tau, delta derivatives
    std::vector<double> ax;   // d alphar / d x_i at constant tau, delta (x_i independent)
    std::vector<double> dTr, drhor;  // d T_r / d x_i, d rho_r / d x_i
};

class HelmholtzMixture {
public:
    // Set up the model of the given fluids with the pairs' parameters. Every
    // pair of two different fluids must be in params; false and a message
    // naming the pair otherwise.
    bool Setup(const std::vector<HelmholtzEquation>& fluids, const MixtureParameters& params, std::string& error);

    std::size_t Count() const { return fluids_.size(); }
    const HelmholtzEquation& Fluid(std::size_t i) const { return fluids_[i]; }

    // Reducing functions and their first derivatives in the mole fractions
    // (treated as independent); the vectors may be null.
    void Reducing(const std::vector<double>& x, double& Tr, double& rhor, std::vector<double>* dTr,
                  std::vector<double>* drhor) const;

    // alphar and its derivatives; with composition = true also ax, dTr, drhor.
    MixtureResidual Residual(double T, double rho, const std::vector<double>& x, bool composition) const;

    // Ideal-gas part: alpha0 with tau alpha0_tau and tau^2 alpha0_tautau (each
    // component at its own reduced temperature), mixing term included.
    struct Ideal {
        double a = 0, tauT = 0, tau2TT = 0;
    };
    Ideal IdealGas(double T, double rho, const std::vector<double>& x) const;

    double GasConstant(const std::vector<double>& x) const;  // J/(mol K)
    double MolarMass(const std::vector<double>& x) const;    // kg/mol

    double Pressure(double T, double rho, const std::vector<double>& x) const;
    // Pressure and (dp/drho)_T at once.
    void PressureAndSlope(double T, double rho, const std::vector<double>& x, double& p, double& dpdrho) const;
    HelmholtzState State(double T, double rho, const std::vector<double>& x) const;
    // The state from an evaluation of the residual part already made at (T, rho, x).
    HelmholtzState StateOf(const MixtureResidual& m, double T, double rho, const std::vector<double>& x) const;

    // ln phi_i at (T, rho, x); also ln Z. The pressure is that of (T, rho, x).
    void LnFugacityCoefficients(double T, double rho, const std::vector<double>& x, std::vector<double>& lnPhi,
                                double* lnZ = nullptr) const;
    // ln phi_i (and ln Z) from an evaluation made with composition = true.
    void FugacityOf(const MixtureResidual& m, const std::vector<double>& x, std::vector<double>& lnPhi,
                    double* lnZ) const;
    // n (d n alphar / d n_i)_{T, V, n_j}: the part of ln phi_i from alphar.
    void ResidualChemicalPotentials(const MixtureResidual& m, const std::vector<double>& x,
                                    std::vector<double>& out) const;

    // Upper end of the density search [mol/m3] and the lowest temperature
    // [K] of composition x: the mole-fraction average of the components'
    // triple points (a dilute component's own solid line does not bound the
    // liquid mixture).
    double MaxDensity(const std::vector<double>& x) const;
    double LowestTemperature(const std::vector<double>& x) const;

    // The residual part of fluid i alone at (tau, delta); the same function
    // as Fluid(i).residual(tau, delta).
    HelmholtzDerivs FluidResidual(std::size_t i, double tau, double delta) const;

private:
    // The terms of one residual equation, evaluated for the mixture: every
    // component and departure function is evaluated at the same (tau,
    // delta), so the terms n delta^d tau^t exp(-c delta^l - eta (delta -
    // eps)^2 - beta (tau - gam)^2) (power, exponential and Gaussian) share
    // ln tau, ln delta and the integer powers of delta, and each costs one
    // exponential. The other forms (non-analytic, exponential in tau, ...)
    // are left to HelmholtzEquation::residual.
    struct TermSet {
        std::vector<double> n, d, t, l, c, eta, eps, beta, gam;
        std::vector<int> li;     // l as an integer (0: no exponential), -1 when not integral
        HelmholtzEquation rest;  // the terms of other forms
        bool hasRest = false;
        void Build(const HelmholtzEquation& eq);
        void Add(double tau, double delta, double lnTau, double lnDelta, const double* deltaPowers,
                 double weight, HelmholtzDerivs& out, double* value) const;
    };
    static constexpr int kMaxIntegerL = 8;
    std::vector<TermSet> fluidTerms_, departureTerms_;

    struct Pair {
        double betaT = 1, betaV = 1;
        double Tij = 0, vij = 0;  // beta gamma times the combining rule
        double F = 0;
        int departure = -1;
    };
    std::vector<HelmholtzEquation> fluids_;
    std::vector<DepartureFunction> departures_;
    std::vector<std::vector<Pair>> pairs_;  // [i][j], i < j
};

}  // namespace rplib
