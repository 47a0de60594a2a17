#pragma once
// The property front end: the one door through which components, the coil
// model, the correlations and the table-backed fluid objects ask for the
// properties of the fluid selected last in RefrDefinition.
//
// Units: T [C], P [kPa], h and u [J/kg], s and cp [J/kg K], v [m3/kg],
// density [kg/m3], k [W/m K], mu [Pa s], surface tension [N/m], nu [m2/s].
//
// Thermodynamic codes: 0 saturation temperature at (P, X), 1 h, 2 v, 3 s,
// 4 u, 5 density, 6 saturation pressure at (T, X).
// Transport codes: 0 k, 1 mu, 2 cp, 3 surface tension, 4 Pr, 5 nu.
// Saturated-only: the property on the saturation line at P, vapour side for
// X >= 0.5, liquid side otherwise.
//
// Back end by the definition's property source mode:
//    0  the current table set
//    1  the two concentration sets, interpolated in the concentration
//   -1  the current fluid object (SI: K, kPa, J/kg), set by the coil model
//   -2  the coolant functions below, through the coolant property function
// Any other mode answers -99999999.0, {0, 0, 0} or {0, 0} without a row.
//
// Failures are rows on HXErrLog with ErrFlag left set and a sentinel result:
// -1.0 for a failed table or coolant evaluation, -99999999.0 for a failed
// fluid-object call that set no error.

#include "properties/PropertyTypes.h"
#include "properties/tables/RefrPropertyDefinition.h"

class RefrPropBase001;

double PropertyTXPth(int code, TXP state, bool saturatedOnly);
double PropertyTXPtr(int code, TXP state, bool saturatedOnly);
// Temperature and quality at (h, P); the result keeps P.
TXP HPtoTXP(HP state);
// Enthalpy at the state; the result keeps P.
HP TXPtoHP(TXP state);

// Coolant back end (mode -2) for the coolant whose number is the current
// code of the definition, at the definition's concentration.
double PropertyTXPthCoolant(int code, TXP state, bool saturatedOnly);
double PropertyTXPtrCoolant(int code, TXP state);
TXP HPtoTXPCoolant(HP state);
HP TXPtoHPCoolant(TXP state);

// The coil model's fluid switch. Flag 1: mode -1 with `object` as the
// current fluid object, and `code` selected (with a single blank as folder:
// no table is read in mode -1); returns the selection's status. Any other
// flag: back to mode 0 without an object; returns 0. The object must compute
// on its own: a call that comes back to the front end while the object is
// answering is refused with an error.
int SelectCoilFluidObject(int flag, int code, RefrPropBase001* object);
RefrPropBase001* CurrentFluidObject();
void ClearCurrentFluidObject();

// Keeps the front end's selection (the refrigerant definition's selection
// and the current fluid object) for the guard's lifetime and puts it back
// when the guard ends: a caller that switches to its own fluid object for a
// while (the coil run) must not leave the next caller on it, nor on an object
// that may be destroyed before that call.
class FluidSelectionGuard {
public:
    FluidSelectionGuard();
    ~FluidSelectionGuard();
    FluidSelectionGuard(const FluidSelectionGuard&) = delete;
    FluidSelectionGuard& operator=(const FluidSelectionGuard&) = delete;

private:
    RefrPropertyDefinition::Selection selection_;
    RefrPropBase001* object_;
};

// A fluid object about to be destroyed: when it is the current one, the
// front end goes back to tables (mode 0) without an object.
void ForgetFluidObject(const RefrPropBase001* object);

// The coolant properties behind mode -2: (fluid number, selector, T [K],
// concentration, P [Pa], input kind, mode) -> value, with the selectors
// 1 specific volume, 2 specific heat, 3 enthalpy, 4 viscosity,
// 5 conductivity. FluidProperty by default; tests install their own, and
// nullptr puts back the default.
using CoolantPropertyFunction = double (*)(int fluid, int property, double T, double second, double P,
                                           int inputKind, int mode);
void SetCoolantPropertyFunction(CoolantPropertyFunction function);
