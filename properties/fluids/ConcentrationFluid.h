#pragma once
// The concentration-dependent fluid "AMMONIAWATER" (code -201, property
// source mode 1). Its folder holds a list of tabulated concentrations
// ("LstConcentration.dat") and an ordinary table set per listed
// concentration; RefrDefinition picks the two listed concentrations around
// the requested one and every property is evaluated on both sets and
// interpolated linearly in the concentration.
//
// A side that fails while it carries weight in the interpolation fails the
// call (the error stays set and the failure value is returned); a failed
// side of weight zero is cleared and does not count.

#include "properties/PropertyTypes.h"

// Mode-1 forms of the front end's thermodynamic and transport properties.
// The upper concentration set is current afterwards. -1.0 on failure.
double PropertyTXPthConcentration(int code, TXP state, bool saturatedOnly);
double PropertyTXPtrConcentration(int code, TXP state, bool saturatedOnly);

// Temperature and quality at (h, P) from both sets; the current set is left
// as it was.
TXP HPtoTXP_PH(HP state);
