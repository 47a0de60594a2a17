#pragma once
// Mean specific volume of a two-phase refrigerant in a tube from a void
// fraction alpha: v = 1/((1 - alpha)/v_l + alpha/v_v), with the saturated
// volumes at the state's pressure; the segment models' charge is the inner
// volume over it. The program-wide model number
// RefrDefinition.VoidFractionModel selects the model (0, 1 and any number
// outside 1 .. 15: Baroczy); the model functions may also be called on
// their own.
//
// SI units: v m3/kg, G kg/(m2 s), D m, q W/m2 with sign (positive while
// condensing, negative while evaporating; below 1e-8 in magnitude no flux).
// The models hold the quality to 1e-6 .. 1 - 1e-6. A failure writes a row
// under "VolumeTP" (or "VolumeALL") and gives -1 with the flag left set.

#include <string>

#include "correlations/CoilDimension.h"
#include "properties/PropertyTypes.h"

// Any quality: the property layer's volume outside 0.001 .. 0.999, joined
// to the two-phase model below 0.1 and above 0.9.
double VolumeALL(TXP state, double G, double D, double q);
// The same with the flow pattern of a record the heat-transfer call filled.
double VolumeALLwPattern(TXP state, double G, double D, const FlowPatternResult& fp);
double VolumeTP(TXP state, double G, double D, double q);
double VolumeTPwPattern(TXP state, double G, double D, const FlowPatternResult& fp);

double VolumeTP_Baroczy(TXP state);                        // 1
double VolumeTP_Zivi(TXP state);                           // 2
double VolumeTP_HughMark(TXP state, double G, double D);   // 3
double VolumeTP_FroudeRate(TXP state, double G, double D); // 4
double VolumeTP_LockhartMartinelli(TXP state);             // 5
double VolumeTP_Slip2(TXP state);                          // 6
double VolumeTP_Smith(TXP state);                          // 7
double VolumeTP_Tandon(TXP state, double G, double D);     // 8
double VolumeTP_SlipPolynomial(TXP state);                 // 9
double VolumeTP_Premoli(TXP state, double G, double D);    // 10
double VolumeTP_Homogeneous(TXP state);                    // 11
double VolumeTP_DriftFlux(TXP state, double G, double D);  // 12
double VolumeTP_RouhaniAxelsson(TXP state, double G);      // 13
// A constant slip ratio S given by the caller.
double VolumeTP_SlipRatio(TXP state, double S);
// Models 14 (the map's void fraction) and 15 (drift flux in intermittent
// flow, Rouhani-Axelsson otherwise) with a map evaluated here, whatever q.
double VolumeTP_FlowPattern(TXP state, double G, double D, double q);
double VolumeTP_FlowPatternDrift(TXP state, double G, double D, double q);
// The same from a stored record.
double VolumeTP_StoredPattern(TXP state, double G, double D, const FlowPatternResult& fp);
double VolumeTP_StoredPatternDrift(TXP state, double G, double D, const FlowPatternResult& fp);

// The Hughmark residual 2 (alpha - beta K(Z)); `record` is a
// HughMarkRecord.
struct HughMarkRecord {
    double x = 0.0, G = 0.0, D = 0.0;
    double vl = 0.0, vv = 0.0, mul = 0.0, muv = 0.0;
    double beta = 0.0;  // homogeneous void fraction
};
double HughMarkResidual(double alpha, void* record);

// A two-phase length whose density ChargTPintegration integrates.
struct ChargTPData {
    unsigned char profile = 0;  // 0: polynomial quality; else exponential from the outside temperatures
    int model = 0;              // void-fraction model number during the integration
    int refrigerant = 0;        // refrigerant code made current
    double za = 0.0, zb = 0.0;  // ends of the length [m]
    double xa = 0.0, xb = 0.0;  // qualities there
    double Toa = 0.0, Tob = 0.0;    // outside-fluid temperatures [C]
    double Tsata = 0.0, Tsatb = 0.0;  // saturation temperatures, written by the integration
    double Pa = 0.0, Pb = 0.0;  // pressures [kPa]
    double D = 0.0;
    double G = 0.0;
    double q = 0.0;
    double c[10] = {};          // x = x_a + sum c_k (z - z_a)^k
};

// The integral of the density over [z_a, z_b] [kg/m2] into `result`; 0, or
// -1 on failure. The program's print switch, refrigerant, property source
// mode and model number are those of the entry on every exit.
int ChargTPintegration(ChargTPData& data, double& result, const std::string& folder);
// Integrand of the quadrature: the density at position z.
int ChargTPFunc(double z, double* value, void* data);
