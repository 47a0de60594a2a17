#pragma once
// Refrigerant-side heat transfer of an evaporating (boiling) refrigerant for
// every tube type of a coil section: the dispatcher ConvCoeffEvapTP, the
// Kattan-Thome-Favrat flow-pattern map with its heat-transfer model, the
// microfin, Kim-Mudawar mini/micro-channel and Longo plate forms, the
// dry-out quality of microchannel tubes, and the pool-boiling and mixture
// terms they share.
//
// SI units: P kPa, G kg/(m2 s), lengths m, heat flux q W/m2 (the record's,
// may carry a sign), coefficients W/(m2 K). Refrigerant constants (critical
// pressure, molar mass, code, blend flag) from RefrDefinition. A mixture
// whose glide exceeds 0.1 K gets the nucleate mixture factor and the
// vapour-side glide resistance. The two-phase forms hold the quality to
// 1e-6 .. 1 - 1e-6; a reduced pressure of 1 or more is refused with a row.
//
// A failed property read writes one row under the function's location and
// the function returns its failure value with the HXErrLog flag left set.

#include "correlations/CoilDimension.h"
#include "properties/PropertyTypes.h"

double ConvCoeffEvapTP(TXP state, double G, CoilDimension& cd);

// The flow-pattern map: fills the boundaries, the void fraction, the dry
// angle and the pattern of `fp`; unless fp.patternOnly is set it goes on to
// the film, the coefficients (stored too) and returns h_tp, else 0.
double Eva_FlowPattern(TXP state, double G, double D, double q, FlowPatternResult& fp);
// ((2 pi - theta) - sin(2 pi - theta))/8 - A_ld, A_ld the double behind
// `context`: zero at the stratified angle.
double StratifiedAngleResidual(double theta, void* context);

// The map with the record's heat flux, its pattern-only switch cleared.
double ConvCoeffEvapTP_Smooth(TXP state, double G, double D, CoilDimension& cd);
// Microfin tubes -3, -5, -6, -7 (the nucleate term on max(|q|, 100)).
double ConvCoeffEvapTP_Microfin(TXP state, double G, const CoilDimension& cd);
// Kim-Mudawar 2013 flow boiling; 10000 when q < 0.1; 0 on failure.
double ConvCoeffEvapTP_KimMudawar(TXP state, double G, double q, const CoilDimension& cd);
// Kim-Mudawar dry-out incipience quality, 0.5 .. 0.99, for the
// microchannel codes -14 .. -11; 0.9 for every other code; 0 on failure.
double DryoutQuality(TXP state, double G, double q, const CoilDimension& cd);
// Longo 2015 plate boiling; q >= 0, Phi the enlargement factor; at least
// 100.
double EvapRTPHTC_PHE_Longo2015(TXP state, double Dh, double G, double q, double Phi);

// Offered forms.
double ConvCoeffEvapTP_MicroChannel2(TXP state, double G, double q, const CoilDimension& cd);
// Cooper's pool boiling at max(q, 100), with the nucleate mixture factor.
double PoolBoiling_Cooper(TXP state, double unused, double q);
double PoolBoiling_CooperFit(TXP state, double unused, const CoilDimension& cd);
double ConvCoeffEvapTP_TubInTub(TXP state, double G, const CoilDimension& cd);
// 1/(1 + (h/q) dT (1 - exp(-B0 q/(f1 f2 f3)))), f1 f2 f3 = rho_l h_lv beta.
double MixtureNucleateFactor(double h, double q, double dT, double B0, double f1, double f2, double f3);
// Hilpert's cylinder in cross flow of air at T [C]; 0 on failure.
double Coef_Hilpert(double G, double T, double D);

// Cooper's nucleate coefficient 55 pr^0.12 (-log10 pr)^-0.55 M^-0.5 q^0.67.
double CooperCoefficient(double pr, double M, double q);
