#pragma once
// Evaporating segment heated by a coolant (plate exchangers, tube-in-tube,
// cans) or placed in a still tank (fin-type code 202, with a
// phase-change-material coefficient when the fin pitch is negative). The
// coolant flows in parallel or counter flow; in counter flow the coolant
// temperature between the two sub-regions is iterated. Units and failures as
// in coil/CondenserSegments.h.

#include "coil/CondenserSegments.h"
#include "correlations/CoilDimension.h"

// coolantIn: {Tc, concentration for the coefficients} (202: tank T and 0);
// coolantInCH: {concentration, enthalpy}; coolantOutCH (out). hGiven: the
// outside coefficient of fin codes 203 and 204 when above 0 (-1000 none).
// Returns the segment UA for fin codes 203 and 204, else the inside
// coefficient of the first sub-region; 0 on failure.
double CoolantEvapTubeWholeSeg(double Gr, double ref[2], double Gc, const double coolantIn[2],
                               const double coolantInCH[2], double coolantOutCH[2], double cv[2], int chargeSwitch,
                               CoilDimension& cd, double hGiven);
// Length function; -1.0 or 0.0 with the error flag set on failure. A tank's
// residual is divided by 1000.
double CoolantEvap_SegL_Eeffectiveness(double x, void* context);
