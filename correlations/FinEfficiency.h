#pragma once
// Fin efficiency of a coil section's fins, for the segment air-side
// resistance 1/((eta A_fin + A_primary) h). h is the air-side coefficient
// [W/(m2 K)], k a fin conductivity [W/(m K)].

#include "correlations/CoilDimension.h"

// Schmidt's equivalent circular fin for round tubes, the straight fin
// tanh(mH)/(mH) for microchannel fins; k replaces the record's fin
// conductivity when above 0 (callers pass -999). In 1e-6 .. 1; 1 for a fin
// that does not conduct away any heat (h = 0, no fin height).
double FinEffect_Schmidt(double h, const CoilDimension& section, double k);

// Schmidt's form with explicit arguments; kOverride replaces k when above 0.
// 0 with an error row for a negative m^2; not limited otherwise.
double FinEffect_SchmidtExplicit(double h, double k, double tf, double finHeight, double Do, double kOverride);
// Straight fin of length L.
double FinEffect_Straight(double h, double k, double tf, double L, double kOverride);
// The exact annular fin (modified Bessel functions) on the collar
// diameter; 0 with an error row for a negative m^2.
double FinEffect(double h, const CoilDimension& section, double k);
// The exact annular fin worked in inch units with the polynomial Bessel
// approximations below; no error rows.
double FinEffect_Inch(double h, const CoilDimension& section);

// Abramowitz-Stegun polynomial approximations (9.8.1 to 9.8.8): the
// small-argument forms up to x = 3.75 (I) and x = 2 (K), the exponentially
// scaled forms above.
void BesselI0K0(double x, double& I0, double& K0);
void BesselI1K1(double x, double& I1, double& K1);

// An equivalent-annulus method for fin codes 10 (plain) and 11, 12 (enhanced
// fins, 0.9 collar factor), worked in inch-foot units; 0 with an error row
// for any other code or a non-positive Bessel argument.
double FinEfficiency_Kestrin(double h, const CoilDimension& section);

// sum over r < rows, c < columns of coefficients[r columns + c] x^r y^c.
void PolyEval2D(int rows, int columns, const double* coefficients, double x, double y, double& value);
