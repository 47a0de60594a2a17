#pragma once
// Linear algebra of the trust-region step: a Householder QR with column
// pivoting of the Jacobian and the Levenberg-Marquardt parameter that fits
// the step to the trust region. Internal to the lsq library.

#include <vector>

namespace lsq_detail {

// QR factorisation with column pivoting of an M x N column-major matrix
// (M >= N), A P = Q R, applied at once to a right-hand side b.
struct PivotedQr {
    int n = 0;
    std::vector<double> r;    // N x N upper triangle, column-major
    std::vector<int> perm;    // column k of R belongs to column perm[k] of A
    std::vector<double> qtb;  // first N entries of Q^T b
    int rank = 0;             // leading diagonal entries of R taken as nonzero
};

// a (M x N, destroyed) and b (M entries, destroyed).
void FactorPivotedQr(int m, int n, std::vector<double>& a, std::vector<double>& b, PivotedQr& qr);

// Minimises ||R z + qtb||^2 + lambda ||D z||^2 for z (permuted order; d is
// the scaling in permuted order). Returns the trust-region fit: z solves the
// problem with the lambda chosen so that ||D z|| is within sigma * delta of
// delta, or the Gauss-Newton step when that lies inside the region.
struct StepFit {
    std::vector<double> z;
    double lambda = 0.0;
    double scaledNorm = 0.0;  // ||D z||
};

void FitStep(const PivotedQr& qr, const std::vector<double>& d, double delta, double sigma, int maxIterations,
             double lambdaStart, StepFit& fit);

}  // namespace lsq_detail
