/*
 * Turns a phase-change material's temperature into a melt fraction and that into a coefficient.
 */
#include "correlations/PCM.h"

#include <algorithm>

double PCMMeltFraction(double T, double liquidusT, double solidusT)
{
    if (T <= solidusT) return 0.0;
    if (T >= liquidusT) return 1.0;
    // Here solidusT < T < liquidusT, so the span is positive.
    return (T - solidusT) / (liquidusT - solidusT);
}

double ConvCoeff_PCM(double T, double liquidusT, double solidusT)
{
    const double phi = PCMMeltFraction(T, liquidusT, solidusT);
    const double h =
        93.26 + phi * (0.06331 + phi * (-11.8 + phi * (6.096 + phi * (32.05 + phi * (24.62 + phi * 5.295)))));
    // The melt fraction lies in 0 to 1, where the fit runs about 93 to 150.
    return std::clamp(h, 10.0, 1000.0);
}
