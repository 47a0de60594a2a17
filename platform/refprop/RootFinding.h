#pragma once
// Root finding on a bracket, shared by the equations' solvers.
#include <functional>

namespace rplib {

// Regula falsi with the Illinois modification (a secant step that halves the
// stale end's weight, kept well inside the bracket) on [a, b] with
// f(a) f(b) <= 0; converges on |b - a| <= tol or f = 0. False when the ends
// do not bracket a root, a value is not finite, or 200 steps do not close it.
bool BracketRoot(const std::function<double(double)>& f, double a, double b, double fa, double fb, double tol,
                 double& root);

}  // namespace rplib
