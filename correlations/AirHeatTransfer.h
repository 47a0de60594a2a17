#pragma once
// Air-side heat transfer of finned coil sections: the outside coefficient
// [W/(m2 K)] for every fin type and for microchannel coils, and the
// wet-to-dry coefficient ratio that goes with it.
//
// T in C, RH 0..1, G the air mass flux [kg/(m2 s)] on the segment's
// minimum free-flow area. The fin forms (Wang, Chi, Chang and co-workers:
// plain, herringbone wavy, slit, louvered; the convex louvered, smooth wavy
// and microchannel louvered fits) evaluate a Colburn factor j and return
// h = j G cp / Pr^0.666667 with cp from the moist-air tables and the linear
// fits of viscosity and conductivity. Below Re = 100 a form is evaluated at
// Re = 100 with j held. A failure is an error row under the form's name and
// -1; ConvCoeffAir passes -1 on.

#include "correlations/CoilDimension.h"
#include "correlations/FinGeometry.h"

// The record ConvCoeffAir fills at each call; after the call it holds the
// coefficient and the wet coefficient ratio.
extern FinGeometry ConvCoeffAirGeometry;

// Dispatch by tube type (-11: microchannel louvered, whatever the fin) and
// fin type; unlisted fin codes give 86 without error. Writes the wet
// coefficient ratio into `section` after every call (1.0 unless the form
// has one and succeeded).
double ConvCoeffAir(double T, double RH, double G, CoilDimension& section);

double ConvCoeffAir_Plain(double G, FinGeometry& g);
double ConvCoeffAir_Corrugated(double G, FinGeometry& g);
double ConvCoeffAir_Slit(double G, FinGeometry& g);
double ConvCoeffAir_Slit_5mm(double G, FinGeometry& g);
double ConvCoeffAir_Louvered(double G, FinGeometry& g);
double ConvCoeffAir_ConvexLouvered(double G, FinGeometry& g);
double ConvCoeffAir_SmoothWavy(double G, FinGeometry& g);
// A fixed louver geometry (louver pitch 1.7 mm); reports as the louvered fin.
double ConvCoeffAir_MicrochannelLouvered(double G, FinGeometry& g);
// An entry without a correlation: 0.
double ConvCoeffAir_None(double G, FinGeometry& g);

// Power laws h = 5.678 C G' Re^n with G' in lbm/(h ft2) and Re = G D / mu(T).
double ConvCoeffAir_PowerLaw1(double T, double G, double D);
double ConvCoeffAir_PowerLaw2(double T, double G, double D);
double ConvCoeffAir_PowerLaw3(double T, double G, double D);
