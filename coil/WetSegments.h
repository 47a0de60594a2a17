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

// The wet-surface pieces both length functions share (the condensing one
// above and Evap_SegL_Eeffectiveness of the evaporating models); their
// error rows are written under "Evap_SegL_Eeffectiveness".
namespace WetSurface {

struct PassResult {
    double Q = 0.0;      // heat the air gives, W
    double hAirOut = 0.0;
    double Ts = 0.0;     // surface temperature at the air outlet
    double TAirOut = 0.0;
};

// One enthalpy-potential pass of a sub-region: air of mass flow ma (inlet
// Ta, h, cp) against saturated air at the refrigerant temperature T, the
// wall, inside and wet outside resistances taken over the whole segment and
// scaled by `scale` (L/x). Rwet is the wet surface's resistance with the
// fin efficiency of the dry calculation, which sets the outlet temperature.
// False with the error flag set on failure.
bool EnthalpyPotentialPass(double T, double ma, double Ta, double hAirIn, double cpa, double hWet, double Rwet,
                           double Rw, double Ri, double scale, const CoilDimension& cd, PassResult& out);

// The humidity ratio of air leaving a wet pass, from its temperature and
// enthalpy; a state the tables cannot place keeps the safe ends. With
// neverAbove the result is held at or below the inlet's. False with the
// error flag set when the saturation bounds fail.
bool OutletHumidity(double TAirOut, double hAirOut, double Win, bool neverAbove, double& Wout);

// The refrigerant side of one pass of a sub-region of length x: the outlet
// enthalpy from the heat Q, the friction drop (the whole segment's scaled by
// x/L and by frictionFactor), the acceleration drop while 0.05 < xIn < 0.99
// (dPa carries the previous pass's value in and the new one out), the
// outlet pressure and the mean state of the next pass. False with a row on
// failure.
bool RefrigerantPass(const SegLContext& c, const CoilDimension& cd, const TXP& in, double Q, double mr, double x,
                     double frictionFactor, int pass, double& dPa, double& hOut, double& POut, TXP& current);

// What the two passes of a wettable sub-region leave for its length
// function to finish: the refrigerant and air outlets, the surface, and the
// resistances its conductance is made of.
struct SubRegion {
    TXP in{}, current{};
    double xIn = 0.0, L = 0.0, mr = 0.0, ma = 0.0;
    double Rw = 0.0, Rd = 0.0, Ri = 0.0;
    double hOut = 0.0, POut = 0.0, haout = 0.0, Ts = 0.0, TaOut = 0.0, Wout = 0.0;
    bool twoPhase = false, wetPass = false;
};

// The two passes of a sub-region of length x on a wettable surface, and the
// humidity of the air leaving a wet one. An evaporating surface is wet below
// the dew point of the entering air (blended into the dry model over 0.2 K
// above it), takes its inside coefficient from ConvCoeffEvapInside and its
// wall resistance from the section record, and never leaves the air wetter
// than it came; a condensing one is wet above the dew point (blended over
// 0.2 K below it) and takes the plain inside coefficient and the bare tube
// wall. False on failure, with the length function's return in failValue.
bool MarchSubRegion(SegLContext& c, double x, bool evaporating, SubRegion& s, double& failValue);

// The sub-region's record from its march, once the line residual has moved
// the outlets where it needs to.
void StoreSubRegion(SegLContext& c, double x, const SubRegion& s);

}  // namespace WetSurface
