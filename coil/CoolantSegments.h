#pragma once
// Condensing segment against a coolant (water, a brine or a glycol
// solution): plate exchangers, tube-in-tube, cans and tubes in a still water
// tank (fin-type code 202). Call form, phase split, sub-regions and residual
// are those of CondTubeWholeSeg; the outside coefficient comes from the
// coolant correlations or, for fin codes 203 and 204, from the caller; the
// coolant flows along the tube in parallel or counter flow and warms from
// sub-region to sub-region; a tank keeps its temperature and never heats the
// refrigerant. Coolant properties come from the moist-air property calls in
// the coolant mode of the property layer.
//
// Units and failures as in coil/CondenserSegments.h.

#include "correlations/CoilDimension.h"

// Gc: coolant mass flux per minimum flow area of a segment; Tc: coolant (or
// tank) temperature; concCoeff: concentration for the coefficients and the
// tank's natural convection; concProp: for cp, h and T. coolantOutH: coolant
// outlet enthalpy. cv: {charge, volume} of one port; the region totals, the
// outside conductance and the segment's two-phase heat count `ports` ports.
// hGiven: outside coefficient of fin codes 203 and 204 when above 0 (-1000
// for none). Returns the segment's inside coefficient, also written to the
// record.
double CoolantCondTubeWholeSeg(double Gr, double ref[2], double Gc, double Tc, double concCoeff, double concProp,
                               double* coolantOutH, double cv[2], int chargeSwitch, CoilDimension& cd, int ports,
                               double hGiven);
// Length function of CoolantCondTubeWholeSeg (a tank's residual is divided
// by 1000); -1.0 on failure.
double CoolantCondTubeL(double x, void* context);
