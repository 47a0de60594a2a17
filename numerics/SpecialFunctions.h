#pragma once
// Modified Bessel functions (polynomial approximations, accurate to a few
// parts in 1e7) and a fixed 10-point Gauss-Legendre quadrature.

double BesselI0(double x);
double BesselI1(double x);
// x must be above 0; otherwise an error is raised on HXErrLog and 0 returned.
double BesselK0(double x);
double BesselK1(double x);

// Integrand: writes f(x) into *value; result 0 on success.
using QuadratureFunction = int (*)(double x, double* value, void* user);

// 10-point Gauss-Legendre quadrature of f over [a, b]; exact for polynomials
// up to degree 19 (to the precision of the ten-decimal nodes and weights).
// Result 0, or -1 on a failed evaluation (the result is then not touched).
int qgaus_10Point(double a, double b, QuadratureFunction f, void* user, double* result);
