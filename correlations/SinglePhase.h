#pragma once
// Refrigerant-side single-phase heat transfer (subcooled liquid,
// superheated vapour) for every tube type of a coil section, with the plate
// channel fit and the de-superheating form of a plate condenser. SI units;
// coefficients W/(m2 K). Properties from the front end at the caller's state
// (saturation switch clear); -1 after a failed read, with a row under the
// function's name and the HXErrLog flag left set.
//
// The plain-tube ConvCoeffSP(state, G, D) lives with the shared helpers
// (CorrelationHelpers.h); the two overloads below take a section record.

#include "correlations/CoilDimension.h"
#include "correlations/CorrelationHelpers.h"
#include "properties/PropertyTypes.h"

// The single-phase coefficient of the section's tube type: plate 200, tube
// in tube 201, can 206, microchannel (-11 and below), microfin and other
// round tubes (-10 to -2), the smooth tube -1 and every other code (from 0
// up the 1.75 enhancement of an enhanced tube). A failure below adds the
// row "ConvCoeffSP" / "h_sp_con".
double ConvCoeffSP(TXP state, double G, const CoilDimension& cd);
// Plate channel of hydraulic diameter Dh by the plate fit.
double ConvCoeffSP(TXP state, double G, double Dh, const CoilDimension& cd);

// Plate channel fit: laminar exponential and turbulent constant, joined
// linearly between 0.9 Re_t and Re_t; coefficient set 1 of the record
// (C_t, C_l, c_e, Re_t) replaces the built-in values when present. At least
// 10.
double ConvCoeffSP_PlateFit(double Re, double Pr, double k, double Dh, const CoilDimension& cd);

// Superheated vapour entering a plate condenser (Longo 2015): the larger of
// the vapour forced-convection coefficient and the de-superheating one;
// q >= 0 the heat flux, Phi the enlargement factor. Without heat flux the
// forced-convection coefficient, the limit of the form.
double CondRTPHTC_PHE_Longo2015_Superheat(TXP state, double Dh, double G, double q, double Phi);

// Microfin tubes, single phase (also the -10 to -2 branch of the
// dispatcher).
double ConvCoeffSP_Microfin(TXP state, double G, const CoilDimension& cd);
// The tube-in-tube branch of the dispatcher on its own.
double ConvCoeffSP_TubInTub(TXP state, double G, const CoilDimension& cd);
// Dittus-Boelter in Stanton form: C G cp Pr^(n-1) Re^-0.2, (C, n) =
// (0.0243, 0.4) for type 2 and (0.0265, 0.3) otherwise.
double ConvCoeffSP_DittusBoelter(int type, double unused1, double G, double unused2, double cp, double Pr, double Re);

// The plain-tube Nusselt number: 3.66 below Re 2300, 0.023 Re^0.8 Pr^0.333
// from there on; a negative Prandtl number counts as 1.2.
double PlainTubeNusselt(double Re, double Pr);
