#pragma once
// The phase-change material of a tank, as an enthalpy curve in temperature:
// a fixed reference curve whose melting range 34.17 .. 37.276 C is mapped
// onto the material's own solidus and liquidus, the latent part scaled.
// Temperatures in C, enthalpies in J/kg.

#include "correlations/PCM.h"

// The reference curve (three Gaussian terms).
double EnthalpyRef_PCM(double x);
// The material's enthalpy; the three pieces meet at the solidus and the
// liquidus. Needs liquidus > solidus (the tanks refuse other materials).
double Enthalpy_PCM(double T, double liquidus, double solidus, double scale);
// The temperature of enthalpy h, within [solidus - 10, liquidus + 10]:
// Brent's method, and bisection after a "dTpcm" notice when it fails.
double Iter_Enthalpy_PCM(double h, double liquidus, double solidus, double scale);

struct PCMEnthalpyContext {
    double h;
    double liquidus;
    double solidus;
    double scale;
};
// Enthalpy_PCM(T) - h for the context (a PCMEnthalpyContext).
double EnthalpyResidual_PCM(double T, void* context);

// The melt fraction of the heat-transfer coefficient, one function for both.
inline double MeltFraction_PCM(double T, double liquidus, double solidus)
{
    return PCMMeltFraction(T, liquidus, solidus);
}
