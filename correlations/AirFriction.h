#pragma once
// Air-side friction of finned coil sections (Fanning friction factor) for
// every fin type and for microchannel coils, and the air pressure drop [Pa]
// across a section built from it: entrance and exit, acceleration and core
// friction.
//
// Units as the air-side heat transfer: T in C, G [kg/(m2 s)] on the minimum
// free-flow area. Below Re = 100 a form is evaluated at Re = 100 (f held).
// A failure is an error row under the form's name and -1.

#include "correlations/CoilDimension.h"
#include "correlations/FinGeometry.h"

// The record FricAir fills at each call.
extern FinGeometry FricAirGeometry;

// Dispatch by tube type (-11: microchannel louvered) and fin type; every
// unlisted fin code, 205 included, gives 1e-10.
double FricAir(double T, double RH, double G, const CoilDimension& section);

double FricAir_Plain(double G, FinGeometry& g);
double FricAir_Corrugated(double G, FinGeometry& g);
double FricAir_Slit(double G, FinGeometry& g);
double FricAir_Slit_5mm(double G, FinGeometry& g);
double FricAir_Louvered(double G, FinGeometry& g);
double FricAir_ConvexLouvered(double G, FinGeometry& g);
// Reads T and RH from the record; RH above 0.4 adds the wet-surface term.
double FricAir_SmoothWavy(double G, FinGeometry& g);
// The fixed louver geometry of the microchannel heat transfer; reports as
// the smooth wavy fin.
double FricAir_MicrochannelLouvered(double G, const double* T);
// An entry without a correlation: 0.
double FricAir_None(double G, FinGeometry& g);

// Air pressure drop [Pa] across the section from T_in to T_out.
double Circuit_DP_C(double G, double Tin, double RH, double Tout, const CoilDimension& section);
