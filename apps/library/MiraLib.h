/* MiraLib: the engine's systems and its fluid properties for host programs.
 *
 * Systems: up to 20 systems, numbered 0 to 19, each built from its own
 * control file by the first call that needs it and kept until the library
 * is unloaded. Components are addressed by their index in the system file
 * (the order of its C rows, from 0), records by the indices of its P rows
 * (parameters) and V rows (solving variables); values are in each record's
 * internal unit. Each system writes its log "SysErrLog<n>.htm" and the
 * library "./HXErrLog.htm"; their rows are printed once a call has passed
 * logSwitch 1 (a first call with system -1 does only that).
 *
 *   TAVOInputVariable  sets a parameter (recordKind 1) or a given solving
 *                      variable (any other kind; a free one is left alone);
 *                      allocate 1 also prepares the solving space. 0.0, or
 *                      the failure code (-1.0 or the preparation's code).
 *   RunTAVOMIRA        runs the system's batch (skipRun non-zero: not run,
 *                      -1); writeOutputList 1 writes the output file of the
 *                      control file, once per system. 0 or a failure code.
 *   TAVOOutputVariable the value of a solving variable; -999999999.0 on
 *                      failure.
 *
 * callTag is printed in a failure row and used nowhere else. A failure adds
 * one row to "./HXErrLog.htm" naming the call and its arguments.
 *
 * Fluid properties:
 *
 * Units: T [K], P [Pa], h [J/kg], s [J/kg K], concentrations as mass
 * fractions; a saturation temperature (property code 0) comes back in K and a
 * saturation pressure (code 6) in Pa, every other result in SI (J/kg, m3/kg,
 * kg/m3, J/kg K, W/m K, Pa s, N/m, m2/s). The _Ext functions work in C, kPa
 * and J/kg on the refrigerant selected last.
 *
 * Property codes: thermodynamic 0 saturation temperature, 1 enthalpy,
 * 2 specific volume, 3 entropy, 4 internal energy, 5 density, 6 saturation
 * pressure (PropertyHPCth also 7 temperature, 8 quality, 101 critical
 * pressure [kPa]); transport 0 conductivity, 1 viscosity, 2 specific heat,
 * 3 surface tension, 4 Prandtl number, 5 kinematic viscosity.
 *
 * Mode: 100 REFPROP, -256 the property tables with the error log's rows
 * printed to "./HXErrLog.htm", anything else the property tables.
 *
 * Failures: -999999 from the refrigerant functions, -99999 from a failed
 * enthalpy search and from FluidHPtoT, -9999999 or -99999 from
 * FluidProperty, -1 from the status functions; the reason is a row of the
 * error log.
 *
 * The library keeps state between calls and is not safe for concurrent
 * calls. Names are zero-terminated texts that the host owns.
 */
#ifndef MIRALIB_H
#define MIRALIB_H

#define MIRALIB_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* Systems. */
MIRALIB_API double TAVOInputVariable(const char* controlFile, int system, int component, int recordKind,
                                     int recordIndex, int callTag, double value, int allocate, int logSwitch);
MIRALIB_API int RunTAVOMIRA(const char* controlFile, int system, int skipRun, int writeOutputList);
MIRALIB_API double TAVOOutputVariable(int system, int component, int recordIndex, int callTag);

/* Refrigerant by code. */
MIRALIB_API double PropertyTXPCth(int code, int prop, double T, double X, double P, double concentration, int mode);
MIRALIB_API double PropertyTXPCtr(int code, int prop, double T, double X, double P, double concentration, int mode);
MIRALIB_API double PropertyHPCth(int code, int prop, double h, double P, double concentration, int mode);
MIRALIB_API double PropertyHPCtr(int code, int prop, double h, double P, double concentration, int mode);
MIRALIB_API double hrpsc(int code, double P, double s, double concentration, int mode);

/* Refrigerant by name (".fld", ".FLD", ".mix", ".MIX" endings are dropped). */
MIRALIB_API double PropTXPCth(const char* name, int prop, double T, double X, double P, double concentration,
                              int mode);
MIRALIB_API double PropTXPCtr(const char* name, int prop, double T, double X, double P, double concentration,
                              int mode);
MIRALIB_API double PropHPCth(const char* name, int prop, double h, double P, double concentration, int mode);
MIRALIB_API double PropHPCtr(const char* name, int prop, double h, double P, double concentration, int mode);
MIRALIB_API double hrpscs(const char* name, double P, double s, double concentration, int mode);

/* The refrigerant selected last, in C, kPa and J/kg; 0 or -1. */
MIRALIB_API int PropertyTXPth_Ext(int prop, double T, double X, double P, double* value);
MIRALIB_API int PropertyTXPtr_Ext(int prop, double T, double X, double P, double* value);
MIRALIB_API int HPtoTXP_Ext(double h, double P, double* T, double* X, double* Pout);

/* REFPROP state of (h, P) by code; 0 or -1. */
MIRALIB_API int HPCtoTXPRefProp(int code, double h, double P, double concentration, double* T, double* X,
                                double* Pout);

/* The REFPROP fluid of a name, set up for the mode-100 functions: the table
 * code of the name on the library's first call, the code kept with that name
 * when it is set up already, else -1; -999999 when the name is refused or
 * cannot be set up. */
MIRALIB_API int LetRefPropFluid(const char* name);
/* A thermodynamic property from REFPROP by code (PropertyTXPCth in mode 100,
 * without a concentration). */
MIRALIB_API double RefPropTXPth(int code, int prop, double T, double X, double P);

/* Moist air (fluid 0) and coolants (1 water, 2 propylene glycol, 3 ethylene
 * glycol, 4 sodium chloride, 5 calcium chloride, 6 methyl alcohol, 7 ethyl
 * alcohol, each in water). Properties: 1 specific volume, 2 specific heat,
 * 3 enthalpy, 4 viscosity, 5 conductivity, 6 freezing point [K], 7 humidity
 * ratio, 8 relative humidity, 9 wet bulb [K], 10 dew point [K]. The second
 * input is the concentration, or for moist air by input kind 1 RH,
 * 2 humidity ratio, 3 wet bulb [K]. Mode 200 asks the property tables first. */
MIRALIB_API double FluidProperty(int fluid, int property, double T, double second, double P, int inputKind,
                                 int mode);
MIRALIB_API double FluidHPtoT(int fluid, double h, double P, double second, int freezingInputKind, int inputKind);

/* The same functions under the names of older hosts. */
MIRALIB_API double PropertyTXPCthS(const char* name, int prop, double T, double X, double P, double concentration,
                                   int mode);
MIRALIB_API double PropertyTXPCtrS(const char* name, int prop, double T, double X, double P, double concentration,
                                   int mode);
MIRALIB_API double PropertyHPCthS(const char* name, int prop, double h, double P, double concentration, int mode);
MIRALIB_API double PropertyHPCtrS(const char* name, int prop, double h, double P, double concentration, int mode);
MIRALIB_API double hrpscS(const char* name, double P, double s, double concentration, int mode);
MIRALIB_API double PropertyTXPCthSTD(int code, int prop, double T, double X, double P, double concentration,
                                     int mode);
MIRALIB_API double PropertyTXPCtrSTD(int code, int prop, double T, double X, double P, double concentration,
                                     int mode);
MIRALIB_API double PropertyHPCthSTD(int code, int prop, double h, double P, double concentration, int mode);
MIRALIB_API double PropertyHPCtrSTD(int code, int prop, double h, double P, double concentration, int mode);
MIRALIB_API double hrpscSTD(int code, double P, double s, double concentration, int mode);
MIRALIB_API double FluidPropertySTD(int fluid, int property, double T, double second, double P, int inputKind,
                                    int mode);

#ifdef __cplusplus
}
#endif

#endif
