#pragma once
// Frost on the outside of an evaporating segment: its density and
// conductivity, the frosted outside diameter and fin thickness it grows, and
// the segment geometry on the frosted dimensions.
//
// The section's CoilDimension keeps its bare geometry; the frosted one is
// written into a working copy that only the segment model uses. Frost is
// taken to sit on the tube and on the fins in proportion to their wet
// (fin-efficiency weighted) surfaces.
//
// Units: kg, kg/m3, W/(m K), m, m2, C.

#include "correlations/CoilDimension.h"

// The frost record of a segment or port, fields in order: frost mass, its
// value before the last time step, wet fin efficiency of the last call,
// frosted primary surface, frosted fin surface, frosted outside diameter,
// frosted fin thickness, surface temperature of the last call.
namespace FrostField {
constexpr int Mass = 0;
constexpr int PreviousMass = 1;
constexpr int WetFinEfficiency = 2;
constexpr int PrimarySurface = 3;
constexpr int FinSurface = 4;
constexpr int OutsideDiameter = 5;
constexpr int FinThickness = 6;
constexpr int SurfaceT = 7;
}  // namespace FrostField

// Frost below this mass is no frost.
constexpr double kNoFrostMass = 1e-10;
// A frosted minimum flow area is held at this share of the bare one: frost
// that closes the air passage leaves the segment blocked.
constexpr double kBlockedFlowShare = 0.01;

// Frost density at mean frost temperature Tf: min(600, 650 exp(0.227 max(Tf, -25))).
double FrostDensity(double Tf);
// Frost conductivity at density rho, held to 1e-6 .. 2.35.
double FrostConductivity(double rho);

// The frosted outside diameter and fin thickness for frost mass m on the
// bare record `cd` with density rho and wet fin efficiency etaWet; neither
// below its bare value.
void FrostedDimensions(const CoilDimension& cd, double m, double rho, double etaWet, double& Do, double& tf);

// Writes the frosted geometry of a round tube (outside diameter Do, fin
// thickness tf) into `work`, a copy of the bare record `cd`: primary and fin
// surface, minimum flow area, air-side hydraulic diameter and radial fin
// height; the bare fin spacing is kept. Returns 1 - (2 tf + Do) / transverse
// pitch, the free share of the transverse pitch.
double FrostGeometryRound(const CoilDimension& cd, double Do, double tf, CoilDimension& work);
// The same for a flat microchannel tube, whose thickness grows by Do - the
// bare outside diameter; also the equivalent fin diameter.
void FrostGeometryMicrochannel(const CoilDimension& cd, double Do, double tf, CoilDimension& work);
// The same with the frosted outside diameter and fin thickness of a frost
// record, neither taken below the bare value.
double FrostGeometryRound(const CoilDimension& cd, const double frost[8], CoilDimension& work);
void FrostGeometryMicrochannel(const CoilDimension& cd, const double frost[8], CoilDimension& work);
