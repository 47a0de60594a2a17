#pragma once
// Solvers for two or three simultaneous nonlinear equations: Newton
// iterations with a finite-difference Jacobian (the members differ in how
// they perturb, back off and search along the step) and a nested bisection.
//
// Unless stated otherwise a callback reports failure by raising an error on
// HXErrLog, and the solvers write their messages there under their own
// names. The residual norm is the Euclidean norm of the residuals.

// Fills the residuals F at x. The result is not used, except by
// FindZero2DTest, which minimises it (a merit value, smaller is better).
using ZeroFinderFunction = double (*)(const double* x, double* F, void* user);

// Nonzero when x lies outside the region where the function can be
// evaluated. F is scratch space the test may use.
using FeasibilityFunction = int (*)(const double* x, double* F, void* user);

// Fills F at x; sets *status nonzero when it cannot evaluate.
using StatusZeroFinderFunction = void (*)(const double* x, double* F, void* user, int* status);

// Newton iteration kept inside the feasible region. Returns the residual
// norm on convergence (x holds the root); -1 on failure (x holds the last
// iterate, or the last rejected point when no feasible step was found);
// the last norm when a later evaluation fails (x unchanged). The error flag
// is left set on every failure.
double FindZero2DConst(double* x, ZeroFinderFunction f, FeasibilityFunction feasible, double tol, void* user);

// Newton iteration with a status callback. Returns the residual norm; x is
// written only on convergence; *status is 1 when the iteration limit is
// reached or no step could be formed.
double FindZero2D(double* x, StatusZeroFinderFunction f, double tol, void* user, int* status);

// Nested bisection between corner P (residuals >= 0) and corner N
// (residuals < 0); the first unknown is bisected outside, the second inside.
// x receives the last point. Returns the residual norm, 0 on a callback
// failure; *status is 1 after 500 evaluations.
double Bisection2D(double* P, double* N, double* x, StatusZeroFinderFunction f, double tol, void* user,
                   int* status);

// Newton iteration on the callback's merit value (its result). x follows
// every improvement. Returns the best merit value, or -1 on failure.
double FindZero2DTest(double* x, ZeroFinderFunction f, double tol, void* user);

// Results of the golden-section Newton members.
enum GoldenResult : int {
    kGoldenDone = 0,
    kGoldenZeroStep = 1,       // an unknown is 0, so its perturbation would be 0
    kGoldenInitialFailed = 2,  // the start point could not be evaluated
    kGoldenCallbackFailed = 3, // an evaluation failed during the iteration
    kGoldenSingular = 4,       // the Newton step met a zero pivot
    kGoldenIterationLimit = 5,
};

// Newton iteration with a golden-section search along a step that does not
// improve. x follows every improvement of the norm.
int FindZero2DGolden(double* x, ZeroFinderFunction f, double tol, void* user);

// As FindZero2DGolden on a callback with three entries of which the first
// two are solved for; the third entry of x is handed through unchanged and
// the third residual does not enter the norm.
int FindZero2DNew(double* x, ZeroFinderFunction f, double tol, void* user);

// Results of the three-unknown golden-section member: each place where it
// can stop has a code of its own.
enum Golden3DResult : int {
    kGolden3DDone = 0,
    kGolden3DInitialFailed = 1,     // the start point could not be evaluated
    kGolden3DJacobianFailed = 2,    // "status<>0 finding dF/dx"
    kGolden3DDoublingFailed = 3,    // "status<>0 increasing dx"
    kGolden3DBackoffExhausted = 4,  // the 4th failed back-off from the Newton point
    kGolden3DFirstTrialFailed = 5,  // the line search's first trial point
    kGolden3DSecondTrialFailed = 6, // its second trial point
    kGolden3DRefinementFailed = 7,  // its refinements: 7 to 10 for the 1st to the 4th
    kGolden3DFinalPointFailed = 11, // the point the search ends on
    kGolden3DIterationLimit = 12,
    kGolden3DZeroStep = 13,         // an unknown is 0, so its perturbation would be 0
    kGolden3DSingular = 14,         // the Newton step met a zero pivot
};

// Golden-section Newton member for three unknowns; a Golden3DResult.
int FindZero3DGolden(double* x, ZeroFinderFunction f, double tol, void* user);
