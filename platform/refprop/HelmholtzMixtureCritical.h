#pragma once
// Critical point of a mixture of given composition on the multi-fluid
// Helmholtz model (HelmholtzMixture.h), from the criticality conditions on
// the Helmholtz energy A(T, V, n) (Heidemann and Khalil 1980, in the form of
// Michelsen 1984):
//
//   - the stability limit: the smallest eigenvalue lambda of the matrix
//       B_ij = sqrt(z_i z_j) (d^2 (A / RT) / dn_i dn_j)_{T,V}
//            = delta_ij + sqrt(z_i z_j) (d mu^r_i / dn_j)_{T,V}
//     is zero (mu^r_i = d(n alphar)/dn_i, n = 1);
//   - the critical point on it: the cubic form of A along the eigenvector,
//       C = sum_ijk u_i u_j u_k d^3 (A / RT) / dn_i dn_j dn_k,  u_i = sqrt(z_i) w_i,
//     is zero as well.
//
// The second derivatives are central differences of the analytic residual
// chemical potentials in the mole numbers at fixed T and V, the cubic form a
// second difference of u . mu^r along u (the ideal-gas parts, delta_ij / n_i
// and -sum u_i^3 / n_i^2, are exact). Components absent from z take no
// part: a pure composition gives the pure fluid's own critical point, where
// the conditions become (dp/drho)_T = 0 and (d^2 p / drho^2)_T = 0.
//
// Solved as T(rho) on lambda = 0 inside a search on rho for C = 0, both
// bracketed, from a start near the pseudo-critical point (the reducing
// temperature and density).
//
// SI units: K, mol/m3, Pa.

#include "platform/refprop/HelmholtzMixture.h"
#include "platform/refprop/RootFinding.h"

#include <functional>
#include <string>
#include <vector>

namespace rplib {

struct MixtureCriticalPoint {
    double T = 0, rho = 0, p = 0;
    std::vector<double> u;  // the critical mode: direction of the mole numbers' fluctuation
};

// Both criticality functions at (T, rho, z); the cubic form only when asked.
// reference, when non-empty, fixes the sign of the eigenvector (u . reference
// >= 0) so that the cubic form is continuous along a search.
struct Criticality {
    double lambda = 0, cubic = 0;
    std::vector<double> u;
};
Criticality CriticalityAt(const HelmholtzMixture& mix, const std::vector<double>& z, double T, double rho,
                          bool withCubic, const std::vector<double>& reference = {});

// The critical point of z (mole fractions summing to one); false, with the
// reason, when the conditions have no root near the start.
bool SolveMixtureCritical(const HelmholtzMixture& mix, const std::vector<double>& z, double Tstart,
                          double rhoStart, MixtureCriticalPoint& c, std::string& err);

}  // namespace rplib
