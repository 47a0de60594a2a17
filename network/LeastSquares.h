#pragma once
// The bounded least-squares fall-back of the system solver: minimises the
// sum of squares of the scaled residuals of the network's full model (or of
// its reduced model while the network is in reduced mode) with every unknown
// kept within its bounds, by the bounded trust-region routines of
// platform/lsq through their reverse-communication loop.
//
// One call leaves after the solver's first accepted iteration or a stop
// criterion; the caller calls again (with the request code it keeps) for the
// next one. The solve passes when the final residual norm is below 3 or has
// fallen below 1e-4 of the starting norm.

#include <span>

#include "base/ErrLog.h"

class NRSys001;

// 0 when the solve passed, 1 otherwise (also after an error row in `log`).
// x: the unknowns (in and out; scaled in full mode, plain in reduced mode),
// lower and upper: their bounds in the same space, F and J: residual and
// Jacobian buffers (n and n x n, column-major), request: the last request
// code of the solver. Each span needs the model's equation count of entries
// (its square for J).
int NonlinearLeastSqSolverBounds(NRSys001& network, std::span<double> x, std::span<const double> lower,
                                 std::span<const double> upper, std::span<double> F, std::span<double> J,
                                 ErrLog& log, int& request);

// Residual callback: the network (user data) takes x and assembles; F_i is
// residual_i / scale_i for i below n. A scale below 1e-5 or above 1e10 is
// taken as 1; a quotient that is not finite is stored as -100000.
void LeastSqResiduals(int* m, int* n, double* x, double* F, void* network);

// Jacobian of the full model at the point last assembled: J[i + j n] =
// dF_i/dx_j / scale_i with the same scale rule. The assembly's result.
int LeastSqJacobian(int* n, int* m, double* x, double* J, void* network);

// The scale rule of both callbacks.
double UsableResidualScale(double scale);
