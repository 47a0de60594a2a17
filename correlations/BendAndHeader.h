#pragma once
// Refrigerant-side pressure changes other than tube friction: the header
// where circuits split or merge (CondMan, an isentropic area change and the
// loss of the sudden change, each solved for (h, P)), the return bend
// between two tube passes with its volume and charge, the acceleration drop
// of a segment and a wrapper of the Lockhart-Martinelli parameter; beside
// them a family of pressure-gradient, loss-coefficient and friction-factor
// functions and two air-side wrappers with a flat argument list.
//
// SI units: T C, P kPa, h J/kg, s J/(kg K), v m3/kg, G kg/(m2 s), lengths m.
// Drops are returned in kPa, positive when the pressure falls; the gradient
// functions return negative gradients in kPa/m. A mass flux above the
// refrigerant definition's TwoPhaseMassFluxCap is replaced by the cap where
// stated. Failures write a row and give the stated failure value with the
// HXErrLog flag left set; the header model clears the failure of a root
// search and falls back to a one-evaluation estimate.

#include "correlations/CoilDimension.h"
#include "properties/PropertyTypes.h"

// a fixed drop [kPa] (used above -100), b drop coefficient [kPa s2/kg2]
// (used above -990), c header diameter, d header length, e inflow and f
// outflow circuit counts, At tube flow area. G becomes the flux per outflow
// circuit; `out` receives the header's {charge kg, volume m3}. Counts below
// 1 fail with a row and change nothing.
void CondMan(double a, double b, double c, double d, double e, double f, double At, double& G, HP& state,
             double out[2]);
// Residuals of the two header stages at trial x = (h, P); `record` the
// stage's seven doubles (see BendAndHeader.cpp).
double AreaChangeResid(const double* x, double* F, void* record);
double CompLossResid(const double* x, double* F, void* record);
// 1 when the trial (h, P) lies outside the property tables, else 0.
int AreaChangeResidConst(const double* x, double* F, void* unused);

// Pressure drop of the return bend after a tube, applied to `state` (times
// F3); `out` the bend's {charge, volume}, also added to the accumulators of
// the bend's region. Returns that region's updated volume accumulator, -1
// on failure.
double CondReturnBend(double G, HP& state, double out[2], CoilDimension& cd);
// Lb bend length, D diameter, twoR twice the bend radius.
double DPBEND(double Lb, double D, double twoR, double G, TXP state);
double DPBENDTP(double Lb, double D, double twoR, double G, TXP state);
double DPBENDSP(double Lb, double D, double G, TXP state);

// The segment record of the acceleration drop.
struct PreAccRecord {
    double dPf = 0.0;   // friction drop [kPa]
    double Pin = 0.0;   // inlet pressure
    double hout = 0.0;  // outlet enthalpy
    double G = 0.0;
    double xin = 0.0;   // inlet quality
};
// 0.001 G^2 (v_v - v_l)(x_out - x_in) with the outlet at P_in - dPf - dPa;
// negative while condensing. 0 on failure.
double PreAcc(double dPa, const PreAccRecord& r);
// Xtt on the refrigerant tables; the program's property source mode is
// given back afterwards. 0, or -1 on failure.
int Xtt_Ext(double T, double x, double P, double& out);

// Offered forms.
double dPdLfriction(TXP state, double G, double D);
double dPdLfricSP(TXP state, double G, double D);
double dPdLfricTP(TXP state, double G, double D);
double dPdLfrictionEvap(TXP state, double G, double D, double dx, double L);
double dPdLfricEvapTP(TXP state, double G, double D, double dx, double L);
double dPelbow(TXP state, double G, double D, double R);
double dPacc(double va, double vb, double G);
double TPMultiplierXtt(double X);
double FricFactor(TXP state, double G, double D);
double FricFactorSP(TXP state, double G, double D);
double FricFactorTP(TXP state, double G, double D);
double LossCoeffReturnBend(TXP state, double G, double R, double D);
double LossCoeffStraightPipe(TXP state, double G, double L, double D);
// `geometry`: outside diameter, fin pitch, fin thickness, transverse and
// longitudinal tube pitch, rows, fin-type code, fin conductivity, minimum
// flow area per segment, air-side hydraulic diameter, primary and fin
// surface per segment, segment length.
double ConvCoeffAir_Ext(double T, double RH, double G, const double geometry[13]);
double Circuit_DP_C_Ext(double G, double Tin, double RH, double Tout, const double geometry[13]);
