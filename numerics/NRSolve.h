#pragma once
// Damped Newton-Raphson for n nonlinear equations in n unknowns, and the
// dense Gauss elimination that solves each Newton step.
//
// The solver sees the problem only through one callback that fills either
// the residuals (mode 1) or the Jacobian (mode 2) at the current unknowns.
// The Jacobian is column-major with leading dimension n: the derivative of
// equation i with respect to unknown j lies at J[i + j * n].

// Callback arguments: n, x (read only), F (written in mode 1), J (written in
// mode 2), leading dimension of J, mode, user data (handed through), status
// (set to 1 when the callback cannot evaluate at this x).
using NRSolveCallback = void (*)(int* n, const double* x, double* F, double* J, int* ldJ, int* mode,
                                 void* user, int* status);

// Results of NRSolve.
enum NRSolveResult : int {
    kNRConverged = 1,        // converged; the callback ran once more in mode 1 at the returned x
    kNRIterationLimit = 2,   // iteration limit exceeded
    kNRSingularStep = 3,     // a Newton step met a zero pivot: the Jacobian is singular
    kNRStopped = 7,          // stop flag set before an iteration, or the callback reported status 1
    kNRBadArguments = -1,    // n missing, tolerance or limit not above 0; nothing was called
};

// Damped Newton-Raphson. x is read as the start and overwritten with every
// iterate (also when the result is not kNRConverged). F is the caller's
// residual buffer; it holds the residuals at x only after kNRConverged.
// method: a value other than 2 is set to 1; both run the same iteration.
// Convergence is judged on the size of the step, not on the residuals.
int NRSolve(NRSolveCallback callback, int* n, double* x, double* F, double* tolerance, void* user,
            int* stopFlag, int* method, int* iterationLimit);

// Gauss elimination with partial pivoting of the m x m column-major system
// A x = b (leading dimension ldA >= m). A and b are overwritten. An unknown
// behind a zero pivot comes out as 0. Result 0 when every pivot was nonzero,
// 1 when a zero pivot occurred (the system is singular and x is only the
// part that could be solved), -1 for bad sizes (nothing touched).
int GaussElimination(int* ldA, int* m, double* A, double* b, double* x);
