#pragma once
// Fluid-property functions with a C interface, through which a host program
// asks for properties without building a system. Both deliverables export
// the functions of the extern "C" block by their plain names.
//
// Units: T [K], P [Pa], h [J/kg], s [J/kg K]; the saturation temperature
// (code 0) in K and the saturation pressure (code 6) in Pa, every other
// result in the SI units of the property front end. The _Ext functions are
// the exception: they work in the front end's units (C, kPa, J/kg) on the
// refrigerant current in the definition.
//
// Refrigerants by code (the definition's codes) or by name (the alias table
// of the table-backed fluid object, a user fluid's name, a REFPROP file name
// whose ".fld"/".FLD"/".mix"/".MIX" ending is dropped). A name is resolved
// once and kept while the same name is asked for again. Names that could
// build paths ("/", "\", "..", control characters) are refused.
//
// Mode: 100 computes through the REFPROP object, -256 switches printing of
// the log on and computes through the tables, anything else the tables.
//
// Failures: an error row on HXErrLog (opened as "./HXErrLog.htm" on first
// use) and -999999 from the refrigerant functions, -99999 from a failed
// enthalpy search and from FluidHPtoT, -9999999 or -99999 from
// FluidProperty, -1 from the status functions. The refrigerant functions
// clear a stale error flag on entry.
//
// Fluids of FluidProperty and FluidHPtoT: 0 moist air, 1 water, 2 propylene
// glycol, 3 ethylene glycol, 4 sodium chloride, 5 calcium chloride, 6 methyl
// alcohol, 7 ethyl alcohol (water solutions). Properties: 1 specific volume
// [m3/kg], 2 specific heat [J/kg K], 3 enthalpy [J/kg], 4 viscosity [Pa s],
// 5 conductivity [W/m K], 6 freezing point [K], 7 humidity ratio, 8 relative
// humidity, 9 wet bulb [K], 10 dew point [K]. The second input is the
// coolant's concentration (mass fraction) or, for moist air by input kind,
// 1 RH, 2 humidity ratio, 3 wet bulb [K]. Mode 200 asks the property tables
// first; other modes go straight to the outside library.
//
// Not re-entrant: one thread at a time.

#include <string>

#define MIRA_EXPORT __attribute__((visibility("default")))

extern "C" {

MIRA_EXPORT double PropertyTXPCth(int code, int prop, double T, double X, double P, double concentration, int mode);
MIRA_EXPORT double PropertyTXPCtr(int code, int prop, double T, double X, double P, double concentration, int mode);
// prop 7 = T [K], 8 = quality, 101 = critical pressure [kPa].
MIRA_EXPORT double PropertyHPCth(int code, int prop, double h, double P, double concentration, int mode);
MIRA_EXPORT double PropertyHPCtr(int code, int prop, double h, double P, double concentration, int mode);
MIRA_EXPORT double hrpsc(int code, double P, double s, double concentration, int mode);
MIRA_EXPORT double PropTXPCth(const char* name, int prop, double T, double X, double P, double concentration,
                              int mode);
MIRA_EXPORT double PropTXPCtr(const char* name, int prop, double T, double X, double P, double concentration,
                              int mode);
MIRA_EXPORT double PropHPCth(const char* name, int prop, double h, double P, double concentration, int mode);
MIRA_EXPORT double PropHPCtr(const char* name, int prop, double h, double P, double concentration, int mode);
MIRA_EXPORT double hrpscs(const char* name, double P, double s, double concentration, int mode);
// Front-end units; prop 101 = critical pressure [kPa]. 0 or -1.
MIRA_EXPORT int PropertyTXPth_Ext(int prop, double T, double X, double P, double* value);
MIRA_EXPORT int PropertyTXPtr_Ext(int prop, double T, double X, double P, double* value);
MIRA_EXPORT int HPtoTXP_Ext(double h, double P, double* T, double* X, double* Pout);
MIRA_EXPORT int HPCtoTXPRefProp(int code, double h, double P, double concentration, double* T, double* X,
                                double* Pout);
// The fluid-name bridge to the REFPROP object. LetRefPropFluid sets it up
// for a name as the by-name functions do in mode 100 and returns the table
// code that rides along with it: the code of the name's table set on the
// first call of the program, the object's own code when it already holds
// that name, else -1; -999999 (after a row) when the name is refused or the
// set-up fails. RefPropTXPth is PropertyTXPCth in mode 100 without a
// concentration.
MIRA_EXPORT int LetRefPropFluid(const char* name);
MIRA_EXPORT double RefPropTXPth(int code, int prop, double T, double X, double P);
MIRA_EXPORT double FluidProperty(int fluid, int property, double T, double second, double P, int inputKind,
                                 int mode);
MIRA_EXPORT double FluidHPtoT(int fluid, double h, double P, double second, int freezingInputKind, int inputKind);

}  // extern "C"

// ---- Internal to the engine ------------------------------------------------

// Selects a refrigerant code in the definition; -1 (with a row "LetRefType")
// when that leaves an error up, else the selection's status.
int LetRefType(int code, const std::string& folder);
int TXPtoHP_Ext(double T, double X, double P, double& h, double& Pout);

// User tables addressed by id. Let*: loads or reuses the file of the id;
// GetVal*: the column of the id's table at x (x1, x2). 0, or -1 with a row
// under the function's name (an id that names no loaded table fails too).
int Let1DTable(const std::string& fileName, int id);
int GetVal_1DTable(int id, int column, double x, double& value);
int Let2DTable(const std::string& fileName, int id);
int GetVal_2DTable(int id, int column, double x1, double x2, double& value);
// A user-table id not handed out before: 1, 2, 3, ... after start.
int GetNewTableID();
