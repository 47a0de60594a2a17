#pragma once
// Interpolating cubic splines for tabulated data.

// End slopes above this value select a natural end (zero second derivative).
constexpr double kNaturalSplineSlope = 9.9e29;

// Second derivatives y2 of the cubic spline through (x_i, y_i), i < n, with
// end slopes yp1 and ypn (a slope above 9.9e29 means a natural end).
// Result 0; -1 when n < 2 (nothing computed) or when two abscissas are equal
// or not finite (an error is raised on HXErrLog and y2 is set to 0).
int CubicSplineSetup(const double* x, const double* y, int n, double yp1, double ypn, double* y2);

// Value *y and slope *dy of the spline at x. uniform != 0 takes the table as
// evenly spaced and finds the interval by division instead of bisection.
// Outside the table the first or last interval's cubic is extended.
void CubicSplineEvaluate(const double* xa, const double* ya, const double* y2a, int n, double x, double* y,
                         double* dy, int uniform);
