#pragma once
// Condensing segment against air on a wettable fin surface (plain fins,
// fin-type code 205). Call form, phase split, sub-regions and region totals
// are those of CondTubeWholeSeg; the air side differs. With the section's
// wet model switch set, a sub-region whose surface stays warmer than the
// dew point of the entering air exchanges heat by the enthalpy potential
// between the air and saturated air at the refrigerant temperature
// (Threlkeld; Braun, Klein and Mitchell), and the air leaves with a changed
// humidity ratio; just below the dew point the heat is blended over 0.2 K
// into that of the dry effectiveness model, which holds further down and
// whenever the switch is off.
//
// Units and failures as in coil/CondenserSegments.h. The length function
// writes its rows under "Evap_SegL_Eeffectiveness"; the evaporating models
// reuse it.

#include "coil/CondenserSegments.h"
#include "correlations/CoilDimension.h"

// airIn: {T, RH}; airInWH: {W, h}; airOutWH: {W, h} (out).
void CondTubeWholeSegWet(double Gr, double ref[2], double Ga, const double airIn[2], const double airInWH[2],
                         double airOutWH[2], double cv[2], int chargeSwitch, CoilDimension& cd);
// Length function: the residual of CondTubeL_new; -1.0 or 0.0 with the
// error flag set on failure (the caller tests the flag).
double CondTubeL_Wet(double x, void* context);
