#pragma once
// The coolant (water, glycol or brine) side of a refrigerant channel: its
// heat-transfer coefficient and friction pressure drop, and natural
// convection of a tube in still coolant. Properties of the selected coolant
// at (T [C], concentration) from the coolant tables, with the specific heat
// from CPwair in the coolant mode of the property layer. SI units;
// coefficients W/(m2 K), pressure drops kPa.

#include "correlations/CoilDimension.h"

// By the section: fin type 202 (tube in still coolant) 100; tube in tube
// (201) ConvCoeffCoolantTUBINTUB; can (206) the plain tube of the inner
// diameter; every other section the plate channel. -1 on failure.
double ConvCoeffCoolant(double T, double concentration, double G, const CoilDimension& cd);
// Plate channel by the plate fit. -1 on failure.
double ConvCoeffCoolantPHE(double T, double concentration, double G, const CoilDimension& cd);
// Tube-in-tube: coolant in the inner tube (inner-tube switch 0) by the
// fluted-tube form, in the annulus by Dittus-Boelter on the inner tube's
// outside diameter with the fluted-annulus enhancement. -1 on failure.
double ConvCoeffCoolantTUBINTUB(double T, double concentration, double G, const CoilDimension& cd);
// Plain tube of diameter D: 3.66 below Re 2300, Dittus-Boelter from there.
double ConvCoeffCoolantTube(double T, double concentration, double G, double D);

// Churchill-Chu, horizontal cylinder of outside diameter D, between a
// surface and the coolant (either order). -1 on failure.
double NaturalConvection_Churchill(double T1, double T2, double concentration, double D);

// Friction drop [kPa] of one coolant channel over its whole flow length
// (the segment drop times the number of length divisions); fin type 202
// gives 6.895, no flow 0. 0 on failure.
double CoolantFricDPSP(double T, double concentration, double G, const CoilDimension& cd);
