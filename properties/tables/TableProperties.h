#pragma once
// Refrigerant properties from the current table set of RefrDefinition, in
// the front end's units (C, kPa, J/kg). They decide the phase of a state
// from its quality and the saturation temperatures at its pressure, pick the
// table that covers it and apply the rules of the two-phase region, of blends
// with a temperature glide and of states at or above the critical pressure.
//
// Phase by quality: X >= 1 vapour, X <= 0 liquid, in between two-phase. A
// vapour state no more than 0.0001 K above the dew temperature (a liquid
// state no more than 0.0001 K below the bubble temperature) takes the
// saturated value. At or above the critical pressure every state is vapour.
//
// Failures: a row on HXErrLog (the tables' rows, then the function's own),
// ErrFlag left set, -1.0 from the double functions. Each function judges
// success by ErrFlag, so a flag left set by an earlier failure fails it too.
//
// The dew and bubble temperatures of the last pressure are cached in the
// definition; nothing here allocates unless a failure is reported.

#include "properties/PropertyTypes.h"

// Thermodynamic property: 0 saturation temperature, 1 h, 2 v, 3 s, 4 u,
// 5 density, 6 saturation pressure at T.
double PropertyTXPthTBL(int code, TXP state, bool saturatedOnly);
// Transport property: 0 k, 1 mu, 2 cp, 3 surface tension, 4 Pr, 5 nu.
double PropertyTXPtrTBL(int code, TXP state, bool saturatedOnly);
// Temperature and quality at (h, P); the result keeps P.
TXP HPtoTXPTBL(HP state);
// Enthalpy through the front end; {-1, P} on failure.
HP TXPtoHPTBL(TXP state);

// Dew and bubble temperature [C] at P through the caches; false (ErrFlag
// set by the table) when the lookup fails.
bool TableDewTemperature(double P, double& Td);
bool TableBubbleTemperature(double P, double& Tb);
