#pragma once
// The refrigerant's friction pressure drop over one tube or channel segment:
// the entry FricDP, which blends single- and two-phase across the edges of
// the dome, the dispatchers by tube type and the correlations behind them.
//
// SI units: G in kg/(m2 s), lengths m, Dh = dh the segment's enthalpy
// change [J/kg]; every drop is a positive number in kPa, 0 without flow.
// Saturated properties at the state's pressure. A mass flux above the
// refrigerant definition's TwoPhaseMassFluxCap (read at each call) is
// replaced by the cap in FricDP and FricDPTP whenever x > 0.
//
// Failure values: the dispatchers -1, with their own row after the
// correlation's; FricDPSP_Smooth, the smooth-tube two-phase methods,
// FricDPTP_Microfin and the Kim-Mudawar form 0; FricDPTP_Plate and the
// tube-in-tube forms -1. The HXErrLog flag is left set.

#include "correlations/CoilDimension.h"
#include "properties/PropertyTypes.h"

double FricDP(TXP state, double G, double dh, const CoilDimension& cd);
double FricDPSP(TXP state, double G, const CoilDimension& cd);
double FricDPTP(TXP state, double G, double dh, const CoilDimension& cd);

// Smooth tube, single phase, over length L; the specific volume is the
// saturated one of the phase (liquid below x' = 0.95), the viscosity that of
// the state with x' = 0 below 0.1 and 1 from 0.98 on.
double FricDPSP_Smooth(TXP state, double G, double D, double L);
// Plate channel over the segment length: a fit of the inverse square root
// of the Darcy factor in the Haaland-type variable psi, or the record's
// coefficient set 4.
double FricDPSP_Plate(double G, double Re, double v, double Dh, const CoilDimension& cd);

// Smooth-tube two-phase drop over L: method 1 Friedel, 2 the variable-C
// form, any other Lockhart-Martinelli.
double FricDPTP_SmoothMethod(TXP state, double G, double D, double L, int method);
double FricDPTP_LockhartMartinelli(TXP state, double G, double D, double L);
double FricDPTP_Friedel(TXP state, double G, double D, double L);
double FricDPTP_VariableC(TXP state, double G, double D, double L);
// Microfin and other round tubes (Kedzierski-Goncalves), over the segment.
double FricDPTP_Microfin(TXP state, double G, double dh, const CoilDimension& cd);
// Plate channel two-phase, over the segment; Darcy factor at least 1e-5.
double FricDPTP_Plate(TXP state, double G, const CoilDimension& cd);
// Kim-Mudawar mini/micro-channel form over L. In evaporator runs its boiling
// number is q''/(G h_lv) with q'' the magnitude of the record's heat flux;
// the third argument (the enthalpy change the dispatcher passes) is not read.
double FricDPTP_MICROCHANEL_KIMMUDAWAR(TXP state, double G, double qUnused, double L, const CoilDimension& cd);

// Offered forms.
double FricDPSP_Microfin(TXP state, double G, const CoilDimension& cd);
double FricDPSP_PlateState(TXP state, double G, const CoilDimension& cd);
double FricDPSP_TUBINTUB(TXP state, double G, const CoilDimension& cd);
// Smooth tube from a given Re: 0.001 G^2 f L / ((D/2) rho).
double FricDPSP_SmoothRe(double G, double D, double rho, double Re, double L);
double FricDPTP_TUBINTUB(TXP state, double G, const CoilDimension& cd);

// The smooth-tube Fanning factor of the single-phase forms: 0.079 Re^-0.25
// up to and including Re 20000, 0.046 Re^-0.2 above.
double SmoothTubeFanning(double Re);
