#pragma once
// One-dimensional root finders and minimisers.
//
// The function to solve is a callback f(x, user); the user pointer is handed
// through unchanged. A callback reports failure by raising an error on
// HXErrLog; the solvers that watch for failures test its ErrFlag after each
// call. The solvers write their own failures into HXErrLog under their own
// location and return a sentinel or their last point; they never throw.

using ScalarFunction = double (*)(double x, void* user);

// Brent's method for a root of f on [a, b]; tol is a tolerance on |f|.
double Zbrent(double a, double b, ScalarFunction f, double tol, void* user);

// Plain bisection; -999 when f(a) and f(b) have the same sign.
double Bisection1D(double a, double b, ScalarFunction f, double tol, void* user);

// Regula falsi; -1 when f(a) and f(b) have the same sign.
double FalsePos(double a, double b, ScalarFunction f, double tol, void* user);

// Bisection that retreats from ends where f fails and widens an interval
// that does not bracket a root: -999 when no bracket is found, 0 when an end
// keeps failing.
double Bisection1DSpline(double a, double b, ScalarFunction f, double tol, void* user);

// Newton iteration with a finite-difference slope from x0.
double FindZero(double x0, ScalarFunction f, double tol, void* user);

// FindZero kept inside [lo, hi]. *x is the start and receives the root on
// convergence or at the iteration limit; the result is always 0.
int FindZeroConst(double* x, double lo, double hi, ScalarFunction f, double tol, void* user);

// Golden-section search for a minimum of f on [a, b]; tol is on the width
// of the interval relative to its midpoint.
double GoldSecMin(double a, double b, ScalarFunction f, double tol, void* user);

// Brent's method for a minimum inside the bracketing triplet ax, bx, cx;
// returns the abscissa of the minimum, 0 on callback failure.
double Brent(double ax, double bx, double cx, ScalarFunction f, double tol, void* user);

// Debugging aid: evaluates f on a fixed grid from a and leaves an empty
// "Zbrent.txt" behind. 1 when the file cannot be created, else 0.
int ZbrentPlot(double a, double b, ScalarFunction f, double tol, void* user);
