#pragma once
// Fluid-specific reference correlations of viscosity, thermal conductivity
// and surface tension, read from the library's reference transport files
// (fluids/helmholtz/<NAME>.htr, written by tools/trn_convert.py).
//
// Viscosity  eta = eta0(T) [1 + B_eta(T) rho] + d_eta_h(tau, delta)
//   eta0: dilute gas, one of
//     - collision-integral fit: eta0 = C sqrt(1000 M T) / (sigma_nm^2 Omega),
//       ln Omega = sum a_i (ln T*)^t_i, T* = T / (epsilon/k);
//     - kinetic theory with the Neufeld-Janzen-Aziz collision integral:
//       eta0 = 2.6692e-6 sqrt(1000 M T) / (sigma_A^2 Omega) [Pa s];
//     - a power series eta0 = sum a_i T^t_i;
//     - a ratio of powers, eta0 = sum A_i (T/Tr)^n_i / sum B_j (T/Tr)^m_j;
//     - the rational form of Laesecke and Muzny (CO2),
//       eta0 = C sqrt(T) / (a0 + a1 T^(1/6) + a2 exp(a3 T^(1/3))
//              + (a4 + a5 T^(1/3)) exp(-T^(1/3)) + a6 sqrt(T));
//   B_eta: initial density dependence (Rainwater-Friend),
//     B_eta = N_A sigma^3 sum b_i T*^t_i;
//   d_eta_h: higher-density part (modified Batschinski-Hildebrand),
//     sum a_i tau^t1 delta^d1 exp(gamma delta^l)
//       + F (1/(delta0 - delta) - 1/delta0),  F = sum f_i tau^t2 delta^d2,
//     delta0 = sum g_i tau^h_i / sum p_i tau^q_i, tau = Tr/T, delta = rho/rhor;
//     or the triple-point scaled form of Laesecke and Muzny,
//     eta_tL [c1 Tr rhor^3 + (rhor^2 + rhor^g) / (Tr - c2)], Tr = T/Tt,
//     rhor = rho_mass/rho_tL, eta_tL = rho_tL^(2/3) sqrt(R Tt) / (M^(1/6) N_A^(1/3));
//   or, instead of the additive parts, a factor on the dilute gas (the
//   water formulations): eta = eta0 exp(d sum c_k (Tr/T - 1)^i_k (d - 1)^j_k),
//   d = rho_mass/rhor;
//   or the residual-entropy scaling of Bell and Laesecke (2016), also a
//   factor on the dilute gas: eta = eta0 [1 + C (exp(F(x)) - 1)],
//     x = rho s_r / (rho s_r)_c,  F = sum c_i x^e_i,
//   s_r the equation of state's residual molar entropy and (rho s_r)_c its
//   value at the critical point; F has one set of terms on the vapour side
//   of the crossover x_cross and one on the liquid side, which meet there.
//   Its dilute gas is Chung's kinetic theory without the polarity factor:
//   epsilon/k = Tc/1.2593, sigma = 0.809 Vc^(1/3) [Angstrom, Vc in cm3/mol].
// Conductivity  lambda = lambda0(T) + d_lambda_r(T, rho) + d_lambda_c(T, rho)
//   lambda0 = sum A_i (T/Tr)^n_i / sum B_j (T/Tr)^m_j,
//   d_lambda_r = sum B_i (Tr/T)^t_i (rho_mass/rhor)^d_i, or the water
//     formulation's factor: lambda0 exp(d sum c_k (Tr/T - 1)^i_k (d - 1)^j_k),
//   d_lambda_c: critical enhancement, one of
//     - the simplified Olchowy-Sengers crossover form; it needs the equation
//       of state's cp, cv and (dp/drho)_T, so it is evaluated with the
//       fluid's Helmholtz equation;
//     - a bump a exp(b (Tr/T - 1)^i + c (rho_mass/rhor - 1)^j) (R123,
//       Laesecke, Perkins and Howley 1996);
//     - the scaled form along the critical isochore of Tufeu, Ivanov,
//       Garrabos and Le Neindre (ammonia, 1984), t = |T - Tc|/Tc:
//         d_lambda_i = Lambda kB T^2 (dp/dT)^2 chi / (6 pi eta_B xi),
//         xi = zeta0 t^-nu (1 + a_zeta t^Delta),
//         chi = Gamma0 t^-gamma (1 + a_chi t^Delta),
//         eta_B = b0 + b1 t [Pa s], dp/dT = p0 - p1 exp(-p2 t) [Pa/K],
//       damped by exp(-e t^2) and spread over density with the width
//       X = x0 rhoc + x1 ln t: d_lambda_i e^(-e t^2) X^2 / (X^2 + (rho - g rhoc)^2),
//       below f rhoc the value at f rhoc scaled by (rho/(f rhoc))^2.
// Surface tension  sigma = sum a_i (1 - T/Tc)^n_i, zero at and above Tc.
//
// Extended corresponding states (ECS), for fluids whose models are published
// over a reference fluid: the reference fluid's state (T0, rho0) with equal
// residual Helmholtz energy and equal compressibility factor defines the
// shape factors f = T/T0 and h = rho0/rho; then
//   eta = eta0(T) + [eta_ref(T0, rho0') - eta0_ref(T0)] sqrt(f M/M_ref) h^(-2/3),
//   lambda = lambda*(T) + lambda_r,ref(T0, rho0') sqrt(f M_ref/M) h^(-2/3)
//            + d_lambda_c(T, rho),
// with rho0' = rho h psi(rho/rhor), eta0 the kinetic-theory dilute gas and
//   lambda* = eta0/M [f_int (cp0 - 5R/2) + 15R/4] (modified Eucken), the
// f_int coefficients being published for eta0 in uPa s and M in g/mol.
//
// Units: T [K], molar density [mol/m3], viscosity [Pa s], conductivity
// [W/(m K)], surface tension [N/m], molar mass [kg/mol].
//
// A file carries only the properties whose published model is of one of these
// families; a property it lacks stays with the library's fitted model.

#include "platform/refprop/Helmholtz.h"

#include <filesystem>
#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace rplib {

struct CoefExp {
    double c = 0, e = 0;  // coefficient and exponent
};

// One term c (tau - 1)^i (d - 1)^j of a factor form.
struct ExpFactorTerm {
    double c = 0, i = 0, j = 0;
};

struct ViscosityModel {
    bool present = false;
    std::string source;
    double epsK = 0, sigma = 0;  // Lennard-Jones energy [K] and size [m]
    enum class Dilute { CollisionIntegral, KineticTheory, PowersOfT, Laesecke, Ratio };
    Dilute dilute = Dilute::PowersOfT;
    double ciC = 0, ciM = 0;      // collision-integral fit: constant, molar mass [kg/mol]
    std::vector<CoefExp> ci;      // ln Omega = sum c (ln T*)^e
    std::vector<CoefExp> powers;  // eta0 = sum c T^e
    double laesecke[8] = {};      // C, a0 ... a6 of the rational form
    double ratioTr = 0;           // K
    std::vector<CoefExp> ratioA, ratioB;
    std::vector<CoefExp> rf;      // B* = sum c T*^e (empty: no initial-density term)
    struct MbhTerm {
        double a = 0, t = 0, d = 0, gamma = 0, l = 0;
    };
    struct MbhFree {
        double f = 0, t = 0, d = 0;
    };
    bool hasMbh = false;
    double mbhTr = 0, mbhRhor = 0;  // K, mol/m3
    std::vector<MbhTerm> mbh;
    std::vector<MbhFree> mbhF;
    std::vector<CoefExp> mbhG, mbhP;  // delta0 numerator and denominator in tau
    bool hasTriple = false;           // the triple-point scaled higher-density form
    double tripleT = 0, tripleRho = 0, tripleC1 = 0, tripleC2 = 0, tripleGamma = 0;  // K, kg/m3, -, -, -
    double tripleM = 0;               // kg/mol
    // The factor form on the dilute gas.
    bool hasExpFactor = false;
    double expTr = 0, expRhor = 0, expM = 0;  // K, kg/m3, kg/mol
    std::vector<ExpFactorTerm> expTerms;
    // Corresponding states over a reference fluid's viscosity (the dilute
    // gas is then the kinetic-theory one).
    bool ecs = false;
    std::string ecsReference;
    double ecsRhor = 0;           // mol/m3
    std::vector<CoefExp> ecsPsi;  // psi = sum c (rho/ecsRhor)^e
    // Residual-entropy scaling, a factor on the dilute gas.
    bool hasEntropyScaling = false;
    double esC = 0;               // fluid's scale of the density dependence
    double esRhoSrCritical = 0;   // rho s_r at the critical point [J/(m3 K)], negative
    double esCrossover = 0;       // x where the vapour and liquid terms meet
    std::vector<CoefExp> esVapour, esLiquid;  // F = sum c x^e on either side
};

// Scaled critical enhancement of the conductivity along the critical
// isochore (Tufeu et al.); the symbols of the form in the comment above.
struct IsochoreEnhancement {
    double Tc = 0, rhoc = 0;  // K, kg/m3
    double Lambda = 0, nu = 0, gamma = 0, Delta = 0, zeta0 = 0, aZeta = 0, aChi = 0, Gamma0 = 0;
    double etaB0 = 0, etaB1 = 0;            // Pa s
    double dpdT0 = 0, dpdT1 = 0, dpdT2 = 0;  // Pa/K, Pa/K, -
    double width0 = 0, width1 = 0;          // -, kg/m3
    double damping = 0, lowFraction = 0, centreFraction = 0;
};

struct ConductivityModel {
    bool present = false;
    std::string source;
    double dilTr = 0;                 // K
    std::vector<CoefExp> dilA, dilB;  // numerator, denominator in T/dilTr
    struct ResTerm {
        double b = 0, t = 0, d = 0;
    };
    double resTr = 0, resRhor = 0;    // K, kg/m3
    std::vector<ResTerm> res;
    bool hasExpFactor = false;        // the factor form instead of the residual terms
    double expTr = 0, expRhor = 0;    // K, kg/m3
    std::vector<ExpFactorTerm> expTerms;
    bool hasCritical = false;  // any critical enhancement
    enum class Critical { OlchowySengers, Bump, Isochore };
    Critical critical = Critical::OlchowySengers;
    double R0 = 0, gamma = 0, GAMMA = 0, zeta0 = 0, qD = 0, nu = 0, Tref = 0;  // -, -, -, m, 1/m, -, K
    // The bump: a [W/(m K)] exp(b (Tr/T - 1)^i + c (rho_mass/rhor - 1)^j).
    double bumpA = 0, bumpTr = 0, bumpRhor = 0, bumpB = 0, bumpI = 0, bumpC = 0, bumpJ = 0;  // K, kg/m3
    IsochoreEnhancement isochore;
    // Corresponding states over a reference fluid's residual conductivity.
    bool ecs = false;
    std::string ecsReference;
    double ecsEpsK = 0, ecsSigma = 0;  // Lennard-Jones parameters of the dilute gas [K], [m]
    double ecsRhor = 0;                // mol/m3
    std::vector<CoefExp> ecsPsi;       // psi = sum c (rho/ecsRhor)^e
    std::vector<CoefExp> ecsFint;      // f_int = sum c T^e
};

struct SurfaceTensionModel {
    bool present = false;
    std::string source;
    double Tc = 0;
    std::vector<CoefExp> terms;  // sigma = sum c (1 - T/Tc)^e
};

struct BlendShare {
    std::string component;  // the component's library name
    double x = 0;           // mole fraction
};

struct ReferenceTransport {
    std::string name;
    double molarMass = 0;  // kg/mol
    ViscosityModel eta;
    ConductivityModel tcx;
    SurfaceTensionModel sigma;
    // A pseudo-pure blend's standard composition (empty for a pure fluid):
    // its correlations describe the blend of these components at exactly
    // these mole fractions.
    std::vector<BlendShare> blend;
};

// Parse one reference transport file. On failure returns false and says why
// (with the line number) in error; model is then unspecified.
bool readReferenceTransport(std::istream& in, ReferenceTransport& model, std::string& error);
bool readReferenceTransportFile(const std::filesystem::path& path, ReferenceTransport& model, std::string& error);

// Dilute-gas viscosity [Pa s] at T [K].
double referenceDiluteViscosity(const ViscosityModel& m, double T);
// Viscosity [Pa s] at T [K] and molar density rho [mol/m3]; eos is the
// fluid's equation of state (the residual-entropy scaling needs it).
double referenceViscosity(const ViscosityModel& m, const HelmholtzEquation& eos, double T, double rho);

// Background conductivity (dilute gas plus residual) [W/(m K)]; M in kg/mol.
double referenceBackgroundConductivity(const ConductivityModel& m, double M, double T, double rho);
// Critical enhancement [W/(m K)] at (T, rho) with the viscosity eta [Pa s] of
// the same state; eos supplies cp, cv and the compressibility (the
// crossover form needs them and eta, the other forms neither). Finite at the
// critical point itself, zero where the enhancement does not apply.
double referenceCriticalEnhancement(const ConductivityModel& m, const HelmholtzEquation& eos, double T,
                                    double rho, double eta);
// Surface tension [N/m] at T [K].
double referenceSurfaceTension(const SurfaceTensionModel& m, double T);

// State of the reference fluid conformal with (T, rho) of the fluid: equal
// residual Helmholtz energy and equal compressibility factor. Where the two
// conditions do not fix the temperature (the dilute gas, where both reduce to
// one second-virial condition) the temperature keeps its critical-point
// scaling and only the density is solved.
struct ConformalState {
    double T0 = 0, rho0 = 0;  // K, mol/m3
    double f = 1, h = 1;      // T/T0, rho0/rho
};
ConformalState conformalState(const HelmholtzEquation& fluid, const HelmholtzEquation& ref, double T, double rho);

// Kinetic-theory dilute-gas viscosity [Pa s] (Neufeld collision integral).
double kineticDiluteViscosity(double epsK, double sigma, double M, double T);

// Viscosity [Pa s] of an ECS model: m of the fluid with equation eos and
// molar mass M, ref the reference fluid's viscosity model and equation.
double ecsViscosity(const ViscosityModel& m, double M, const HelmholtzEquation& eos, const ViscosityModel& ref,
                    double Mref, const HelmholtzEquation& refEos, double T, double rho);
// Dilute-gas plus residual conductivity [W/(m K)] of an ECS model, without
// the critical enhancement; etaDilute as for ReferenceFluid::conductivity.
double ecsBackgroundConductivity(const ConductivityModel& m, double M, const HelmholtzEquation& eos,
                                 const ConductivityModel& ref, double Mref, const HelmholtzEquation& refEos,
                                 double T, double rho, double etaDilute);

// A fluid's reference models with what they need: its equation of state (the
// critical enhancement and ECS use it) and the reference fluids of its ECS
// models.
struct ReferenceFluid {
    ReferenceTransport model;
    HelmholtzEquation eos;
    std::shared_ptr<const ReferenceFluid> etaReference, tcxReference;

    // Viscosity [Pa s] and conductivity [W/(m K)] at T [K] and rho [mol/m3];
    // eta is the viscosity of the same state (the critical enhancement needs
    // it; from the fitted model when this fluid has no reference viscosity).
    double viscosity(double T, double rho) const;
    // etaDilute: the dilute-gas viscosity at T [Pa s] for the dilute-gas part
    // of a corresponding-states conductivity, which is published over the
    // fluid's own viscosity model. When etaDilute is not positive that is
    // this fluid's reference viscosity's dilute gas, or, without a reference
    // viscosity, the kinetic-theory value of the conductivity model's
    // Lennard-Jones parameters; a caller whose viscosity is a fitted model
    // passes that model's dilute-gas value.
    double conductivity(double T, double rho, double eta, double etaDilute = 0) const;
};

// Loads <name>.htr and <name>.hfe from folder, and the reference fluids its
// ECS models name. Returns false with the reason in error.
bool loadReferenceFluid(const std::filesystem::path& folder, const std::string& name, ReferenceFluid& fluid,
                        std::string& error);

// Where the library keeps its reference transport files: the folder
// fluids/helmholtz beside the shared library itself, or, when the library is
// linked into a program, below the data tree named by TAVOMIRA
// (bin/fluids/helmholtz). Empty when neither exists.
std::filesystem::path referenceTransportFolder();

// The reference fluid of that name in folder, loaded once; null when the
// folder has no reference transport file for it (the fitted models apply),
// and null with error set when its files cannot be read.
std::shared_ptr<const ReferenceFluid> findReferenceFluid(const std::filesystem::path& folder,
                                                         const std::string& name, std::string& error);

// The pseudo-pure blend in folder whose components are exactly these (in any
// order), or null. The folder is listed once; its files load once.
std::shared_ptr<const ReferenceFluid> findPseudoPureBlend(const std::filesystem::path& folder,
                                                          const std::vector<std::string>& components,
                                                          std::string& error);

// Blends: the library's fitted corresponding-states model of the mixture,
// corrected by each component's reference-to-fitted ratio,
//   ln eta = ln eta_fit(T, rho, x) + sum x_i ln(eta_ref,i / eta_fit,i)(T_i, rho_i),
// the ratio taken at the component's state corresponding to the mixture's:
// T_i = T Tc_i / sum x_j Tc_j, rho_i = rho rhoc_i sum x_j / rhoc_j (likewise
// for conductivity, and for surface tension at T_i). A component without a
// reference model of a property contributes no correction to it, and a pure
// fluid (x_i = 1) gets exactly its reference value.
struct BlendComponent {
    const ReferenceFluid* fluid = nullptr;  // null: no reference models
    double Tc = 0, rhoc = 0;                // K, mol/m3
};

// Component i's fitted model alone at (T [K], rho [mol/m3]): viscosity
// [Pa s] and conductivity [W/(m K)]; ok false when it cannot be evaluated.
struct FittedTransport {
    double eta = 0, tcx = 0;
    bool ok = false;
};
using FittedComponentTransport = std::function<FittedTransport(std::size_t i, double T, double rho)>;
// Component i's fitted surface tension [N/m] at T; negative when unavailable.
using FittedComponentSurfaceTension = std::function<double(std::size_t i, double T)>;

struct BlendCorrection {
    double lnEta = 0, lnTcx = 0;
};
BlendCorrection blendCorrection(const std::vector<BlendComponent>& comps, const std::vector<double>& x, double T,
                                double rho, const FittedComponentTransport& fitted);
double blendSurfaceTensionCorrection(const std::vector<BlendComponent>& comps, const std::vector<double>& x,
                                     double T, const FittedComponentSurfaceTension& fitted);

// Component i's reference viscosity and conductivity at (T, rho) where it
// has them, the fitted model filling in what it lacks (and giving the dilute
// gas of a corresponding-states conductivity over a fitted viscosity).
FittedTransport referenceComponentTransport(const ReferenceFluid& fluid, std::size_t i, double T, double rho,
                                            const FittedComponentTransport& fitted);

}  // namespace rplib
