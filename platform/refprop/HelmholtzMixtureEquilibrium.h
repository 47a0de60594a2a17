#pragma once
// Phase equilibrium and flashes of a mixture on the multi-fluid Helmholtz
// model (HelmholtzMixture.h), with the interface and result types of the
// cubic model's Equilibrium: T [K], P [kPa], densities [mol/L], energies
// [J/mol], entropies and heat capacities [J/(mol K)], molar quality.
//
// - Density roots: Newton on p(rho) from the ideal-gas density (vapour) or
//   the previous or a dense start (liquid), accepted only while the iterates
//   stay on one branch; otherwise a scan of the isotherm brackets the root of
//   the requested branch, and a branch the isotherm does not have at that
//   pressure is reported as missing rather than answered with the other one.
//   A root reached from a guess near the reducing density is checked against
//   the standard start's, which follows the branch from its end: the answer
//   never depends on the state asked before. Where both branches have a
//   root, the stable one is the root of lower Gibbs energy.
// - Bubble and dew points: successive substitution on the K-values from
//   fugacity equality (K_i = phi_i^L / phi_i^V), started from Wilson's
//   K-values (the acentric factors come from each fluid's own equation), with
//   the pressure (or temperature) updated in the same loop by a Newton step
//   on sum(K z) = 1 (sum(z / K) = 1 for the dew point).
// - Near the critical point (within a few percent of its temperature or
//   pressure, HelmholtzMixtureCritical.h) the bubble, dew and two-phase
//   states are reached by a march from far below, each step solved by the
//   substitution or by Newton's method on the whole set of conditions from
//   the state extrapolated in the square root of the distance to the
//   critical point; a step whose phases' density gap collapses is refused
//   (it found the trivial solution), and every state without a target is
//   polished by Newton's method (the substitution contracts slowly there).
// - Two-phase (T, P) states: Rachford-Rice in the same substitution loop,
//   started from the K-values interpolated between the bubble and the dew
//   point at that pressure; the phase of a (T, P) state follows from where T
//   lies between the bubble and the dew temperature.
// - (P, h), (P, s), (P, q), (T, q), (T, D): one-dimensional searches
//   (safeguarded secant) between the saturation boundaries or along a
//   single-phase branch.

#include "platform/refprop/Equilibrium.h"
#include "platform/refprop/HelmholtzMixture.h"
#include "platform/refprop/HelmholtzMixtureCritical.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace rplib {

class HelmholtzMixtureEquilibrium {
public:
    explicit HelmholtzMixtureEquilibrium(const HelmholtzMixture& mixture);

    // kind 1: bubble point (liquid of composition z), 2: dew point.
    bool SaturationAtT(double T, const std::vector<double>& z, int kind, SaturationResult& r,
                       std::string& err) const;
    bool SaturationAtP(double P, const std::vector<double>& z, int kind, SaturationResult& r,
                       std::string& err) const;

    FlashResult FlashTP(double T, double P, const std::vector<double>& z) const;
    FlashResult FlashPH(double P, double h, const std::vector<double>& z) const;
    FlashResult FlashPS(double P, double s, const std::vector<double>& z) const;
    FlashResult FlashPQ(double P, double q, const std::vector<double>& z) const;
    FlashResult FlashTQ(double T, double q, const std::vector<double>& z) const;
    FlashResult FlashTD(double T, double D, const std::vector<double>& z) const;

    // Density [mol/L] of the requested root at (T, P [kPa]); Phase::Stable
    // takes the root of lower Gibbs energy where the isotherm has two.
    bool DensityTP(double T, double P, const std::vector<double>& z, Phase phase, double& D,
                   std::string& err) const;

    // Pseudo-critical point of composition z [K, kPa, mol/L]: the reducing
    // temperature and density of the mixture (the critical point itself for
    // one fluid) and the pressure there.
    void PseudoCritical(const std::vector<double>& z, double& Tc, double& Pc, double& Dc) const;

    // Critical point of composition z [K, kPa, mol/L] from the criticality
    // conditions (HelmholtzMixtureCritical.h), started from the
    // pseudo-critical point; one fluid alone gives its equation's critical
    // point. False, with the reason, when the conditions have no root there.
    bool CriticalPoint(const std::vector<double>& z, double& Tc, double& Pc, double& Dc, std::string& err) const;

    // Density root [mol/m3] at (T, P [Pa]) of the vapour-like or liquid-like
    // branch; guess > 0 seeds the search. False when the isotherm has no
    // stable root on that branch at P. With at, also the residual part at
    // the root, evaluated with its composition derivatives.
    bool Density(double T, double P, const std::vector<double>& x, DensityRoot root, double& rho,
                 double guess = 0.0, MixtureResidual* at = nullptr) const;

    // One saturated or two-phase state in SI units (Pa, mol/m3).
    struct PhasePair {
        double T = 0, P = 0, beta = 0, rhoL = 0, rhoV = 0;
        std::vector<double> x, y;
    };

private:
    const HelmholtzMixture& mix_;
    std::vector<double> wilson_;  // 5.373 (1 + omega_i), Wilson's slope of ln K_i in (1 - Tc_i / T)

    double WilsonK(std::size_t i, double T, double P) const;
    bool CheckInput(const std::vector<double>& z, std::vector<double>& zn, std::string& err) const;
    bool ScanDensity(double T, double P, const std::vector<double>& x, DensityRoot root, double& rho) const;
    // True when rho is a mechanically stable point ((dp/drho)_T > 0) of its
    // own branch: the isotherm rises all the way from the dilute end to it
    // (vapour) or from it to the densest state (liquid).
    bool OnOwnBranch(double T, double rho, const std::vector<double>& x, DensityRoot root) const;
    // The root r (evaluated as m) of a search from a guess, replaced, when
    // it is a crossing inside the two-phase region, by the branch's own
    // root; true when it was replaced.
    bool BranchRoot(double T, double P, const std::vector<double>& x, DensityRoot root, double& r,
                    MixtureResidual& m) const;
    // g / RT of a phase of density rho at the (T, P, x) of its evaluation m,
    // less the terms every root there shares: the same composition's roots
    // differ by ln rho, alphar and Z.
    static double ReducedGibbs(double rho, const MixtureResidual& m) {
        return std::log(rho) + m.r.a + m.delta * m.r.d;
    }
    // The two-phase state of vapour fraction beta (0: bubble point, 1: dew
    // point) at the given T (atT) or P [Pa]; start, when given, seeds the
    // K-values, the other variable and the densities.
    // What a two-phase search holds besides T or P: a residual f of the two
    // phases' states and vapour fraction (zero at the solution, |f| <= tol
    // accepted), and its slope in beta along the two-phase states: the chord
    // from the bubble to the dew point, which counts the change of T (or P)
    // and of the phases with beta as well.
    struct SplitTarget {
        std::function<double(const HelmholtzState& L, const HelmholtzState& V, double beta)> eval;
        double slope = 0, tol = 0;
    };
    // With target, beta is a further unknown, moved in the same loop.
    bool SolveSplit(double fixed, bool atT, const std::vector<double>& z, double beta, PhasePair& s,
                    std::string& err, const PhasePair* start, const SplitTarget* target = nullptr) const;
    // The same state by Newton's method on the whole set of conditions
    // (equal fugacities, each phase at the pressure, the split condition)
    // in ln K, ln T or ln P, ln rho_L and ln rho_V, from a start close to it:
    // where successive substitution crawls, close to the critical point.
    bool NewtonSplit(double fixed, bool atT, const std::vector<double>& z, double beta, const PhasePair& start,
                     PhasePair& s) const;
    // SolveSplit without a start; where Wilson's start fails (near the
    // critical point) the state is reached by steps from an easier one.
    // Within a few percent of the critical temperature or pressure any
    // start but the last step's may settle on a false state next to the
    // trivial solution, so the steps are taken at once there.
    bool SolveFromAfar(double fixed, bool atT, const std::vector<double>& z, double beta, PhasePair& s,
                       std::string& err) const;
    bool NearCritical(double fixed, bool atT, const std::vector<double>& z) const;
    // Two-phase state at fixed T (atT) or P [Pa] where the target's residual
    // is zero, between the bubble point (residual f0) and the dew point (f1).
    bool SplitSearch(double fixed, bool atT, const std::vector<double>& z, const PhasePair& bub,
                     const PhasePair& dew, const SplitTarget& target, double f0, double f1, PhasePair& s) const;
    FlashResult FlashQ(double fixed, bool atT, double q, const std::vector<double>& z) const;
    bool SaturationAt(bool atT, double value, const std::vector<double>& z, int kind, SaturationResult& r,
                      std::string& err) const;
    // Two-phase state at (T, P) from the K-values K (updated in place); false
    // when the substitution does not converge or beta leaves [0, 1].
    bool TwoPhaseTP(double T, double P, const std::vector<double>& z, std::vector<double>& K, PhasePair& s) const;
    bool StableDensity(double T, double P, const std::vector<double>& z, double& rho) const;
    FlashResult SinglePhase(double T, double rho, const std::vector<double>& z, double label) const;
    FlashResult TwoPhase(const PhasePair& s) const;
    // The state linearly extrapolated from prev and last (in the logarithms
    // of the compositions, densities, T and P) to next in T (atT) or P.
    // With the critical value crit of that variable known (> 0), the
    // extrapolation is linear in sqrt|crit - value| instead, in which a
    // branch ending at the critical point is smooth (the phases' difference
    // closes as the square root of the distance).
    static PhasePair Extrapolated(const PhasePair& prev, const PhasePair& last, double next, bool atT, double crit);
    static PhasePair Lever(const PhasePair& bub, const PhasePair& dew, double beta);
    double Label(double T, double P, double rho, const std::vector<double>& z) const;
    FlashResult FlashPX(double P, double target, bool entropy, const std::vector<double>& z) const;
    bool SolveSinglePhaseT(double P, double target, bool entropy, const std::vector<double>& z, DensityRoot root,
                           bool stable, double Tlo, double Thi, double Tstart, double& T, double& rho) const;
    // Bubble and dew points are asked again and again at the same few
    // pressures or temperatures (a component's flashes at its operating
    // pressures, the tables' sweeps); their solution depends on (P or T, z,
    // kind) alone, so the last few of each kind are kept, failures included.
    struct SaturationMemo {
        bool valid = false, ok = false;
        double key = 0;
        std::vector<double> z;
        PhasePair s;
        std::string err;
    };
    static constexpr std::size_t kMemoSize = 8;
    struct MemoRing {
        SaturationMemo entries[kMemoSize];
        std::size_t next = 0;
        const SaturationMemo* Find(double key, const std::vector<double>& z) const;
    };
    mutable MemoRing memoT_[2], memoP_[2];
    // The critical points of the last few compositions (flashes label their
    // states by it, the saturation searches end there).
    struct CriticalMemo {
        bool valid = false, ok = false;
        std::vector<double> z;
        MixtureCriticalPoint c;
        std::string err;
    };
    mutable CriticalMemo critical_[4];
    mutable std::size_t criticalNext_ = 0;
    const CriticalMemo& Critical(const std::vector<double>& z) const;
    bool Saturation(bool atT, double key, const std::vector<double>& z, int kind, PhasePair& s,
                    std::string& err) const;
    double HighestT() const;
};

}  // namespace rplib
