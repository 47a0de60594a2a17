#pragma once
// SI property functions of moist air and of the selected coolant, answered
// from the property tables (WairPropertyDefinition, CoolantPropertyDefinition)
// with the outside library as the fall-back of a failed table lookup.
//
// Units: T, dew point, wet bulb in degC; RH a fraction 0..1; humidity ratio
// W in kg water per kg dry air; h in J/kg (dry air); cp in J/kg K; viscosity
// in Pa s; conductivity in W/m K; density in kg/m3; coolant concentration a
// mass fraction.
//
// Mode: with the coolant definition's mode byte at 1 the functions serve the
// selected coolant (its solution tables by concentration and T, or the water
// tables), otherwise moist air, whose tables of the two bracketing pressures
// are evaluated and blended linearly in pressure. Moist-air lookups by RH
// limit RH to 0.05 .. 0.999 first.
//
// Failures: a property function whose table lookup fails (or, for cp,
// viscosity, conductivity and density, gives 0 or below) writes its error row,
// clears the flag ("backup using ext dll") and answers from the outside
// library, converted to SI. When the library fails too, the flag is set again
// and the library's sentinel (kOutsideLibFailed) is returned as it is. The
// saturated-air functions have no fall-back: they leave the flag set and
// return -1.0. A flag already set on entry sends a function to its fall-back.
//
// The state functions find a moist-air state (T, RH) from other pairs by
// root searches on the tables, with the psychrometric equations as the last
// resort; on failure they leave the flag set and return what they have.
// THtoTP reads the table by h, whose blocks of T cover different enthalpies;
// in cold air a block spans only a few J/kg, so between blocks that table is
// a poor guide and TWtoTP serves better.

// A moist-air state (T [degC], RH), or (T, concentration) in coolant mode.
struct TPPair {
    double T = 0.0;
    double RH = 0.0;
};

// Humidity ratio and enthalpy, or (concentration, h) in coolant mode.
struct WHPair {
    double W = 0.0;
    double H = 0.0;
};

double CPwair(double T, double x);
double CPwairTW(double T, double W);
double WairHumidityRatio(double T, double RH);
double WairH(double T, double x);
double WairHTW(double T, double W);
double WairDewP(double T, double x);
double WairWetB(double T, double RH);
double SatWairH(double T);
double SatWairW(double T);
double SatWairHtoT(double h);
double SatWairHtoW(double h);
// SatWairW(-50), the driest air with a dew point in the tables; computed
// once per atmospheric pressure (and bracket pick) and kept.
double SatWairW50();
double CoolantVisc(double T, double concentration);
double CoolantConductance(double T, double concentration);
double CoolantDensity(double T, double concentration);

TPPair TWtoTP(double T, double W);
TPPair THtoTP(double T, double h);
WHPair TWtoWH(double T, double W);
double WtoP_bounds(double T, double W);
TPPair HPtoTP(double h, double RH);
TPPair WPtoTP(double W, double RH);
TPPair WHtoTP(WHPair wh, TPPair guess);
TPPair WHtoTP_Loc(WHPair wh, TPPair guess);
TPPair WHtoTP_Fundamental(double W, double h);
TPPair WHtoTP_FundamentalSimple(double W, double h);
TPPair TDtoTP(double T, double dewPoint);
TPPair TZtoTP(double T, double wetBulb);

// Residuals of the searches; `targets` points to two doubles: (h, RH) for
// HPFunc, (W, RH) for WPFunc, (W, h) for WHFunc, (T, dew point) for TDFunc
// and (T, wet bulb) for TZFunc. The trial value is T, or RH for TDFunc and
// TZFunc.
double HPFunc(double T, void* targets);
double WPFunc(double T, void* targets);
double WHFunc(double T, void* targets);
double TDFunc(double RH, void* targets);
double TZFunc(double RH, void* targets);
