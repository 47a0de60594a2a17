#pragma once
// Tube-in-tube (tube code 201) and can (206) sections: the refrigerant's
// two-phase and single-phase coefficients inside the inner tube or in the
// annulus, the flow-boiling (Kandlikar) and flow-condensation (Shah) forms
// they rest on, the friction factor of a spirally fluted annulus with its
// enhancement ratio, and the single-phase friction of a fluted tube.
//
// Geometry from the section record: d_i inner-tube inside diameter (copy),
// D_a annulus hydraulic diameter, theta* flute helix angle / 90 degrees (0
// for a plain tube), p* flute pitch / d_i, e* flute depth / d_i, s the
// annulus flute term (0 for a plain tube), eps_a roughness / D_a, L_s the
// segment length, q the segment's heat flux; the boiling form switch picks
// Kandlikar (1, evaporator) or Shah (0, condenser).
//
// SI units; coefficients W/(m2 K), pressure drops kPa. The coefficient
// functions return -1 after a failed property read, with one row under
// their own name and the HXErrLog flag left set.

#include "correlations/CoilDimension.h"
#include "properties/PropertyTypes.h"

double FL_HT_ANN_TP(TXP state, double G, const CoilDimension& cd);
double FL_HT_TB_TP(TXP state, double G, const CoilDimension& cd);
double FL_HT_ANN_SP(TXP state, double G, const CoilDimension& cd);
double FL_HT_TB_SP(TXP state, double G, const CoilDimension& cd);

// Kandlikar flow boiling with fluid and Froude factors 1; the liquid-only
// coefficient is the plain-tube one of the saturated liquid at the state's
// pressure. The liquid Prandtl and Reynolds numbers are not read.
double ConvCoeffTP_Kandlikar(TXP state, double D, double G, double q, double rhoV, double rhoL, double PrL, double ReL,
                             double hlv);
// Shah condensation; the reduced pressure from the current refrigerant's
// critical pressure.
double ConvCoeffTP_Shah(double D, double ReLo, double P, double x, double PrL, double kL);

// Single-phase coefficient of a spirally fluted tube, blended linearly
// between Re 4800 and 5200. A plain tube (theta* <= 0) gets the plain-tube
// Nusselt number of the same Re and Pr (3.66 below 2300, Dittus-Boelter
// from there on).
double ConvCoeffSP_FlutedTube(double D, double G, double eStar, double pStar, double thetaStar, double Pr, double k,
                              double mu);

// Darcy friction factor of a fluted annulus; `ratio` receives its
// enhancement over the smooth rough tube (Swamee-Jain), at least 1. Without
// flutes (s <= 1e-4) the Swamee-Jain factor and ratio 1; without flow
// (Re <= 0) 0 and ratio 1.
double FricFactor_FlutedAnnulus(double Re, double epsA, double s, double& ratio);

// Friction drop [kPa] of one segment of single-phase flow in a fluted tube;
// theta* from the record. A plain tube (theta* <= 0) and the range below
// Re 45, where the laminar fluted form has its pole, take the smooth-tube
// drop; no flow gives 0.
double FricDPSP_FlutedTube(double G, double mu, double rho, double D, double eStar, double pStar,
                           const CoilDimension& cd);

// Two-phase friction drop [kPa] of one segment by a vapour-only multiplier
// in the Lockhart-Martinelli parameter; a b is the product of vapour density
// and diameter, rMu = mu_v/mu_l, rRho = rho_v/rho_l.
double FricDPTP_VapourMultiplier(TXP state, double G, double a, double b, double ReVo, double rMu, double rRho,
                                 const CoilDimension& cd);
