#pragma once
// The coil handle interface: components name a coil by an integer id and act
// on it through these functions, which find (or create) the coil in the
// registry. Any id is valid: an id not yet in use gives a fresh, unbuilt
// coil.
//
// Results are 0 for success and -1 for failure unless a function says
// otherwise. Queries answer -1 (and write nothing) for a coil that is not
// built and for an index outside 0 .. count-1. Queries that convert states
// never leave the global error flag set: a failed conversion writes a
// "Clearing!" row with the query's name and the failing step and gives -1.
//
// Units are SI (C, kPa, J/kg, kg/(m2 s)) except where a query says ft2 or
// ft3.

#include <cstdint>
#include <string>

#include "properties/PropertyTypes.h"

class RefrPropBase001;

// ---- Set-up and build ----
// The void-fraction model of the refrigerant definition; outside 1 .. 15 the
// model becomes 1 and the result is -1.
int LetVoidFractionModel(int n);
// The circuitry file of the next build; the built elements are not touched.
int LetCoilFileName(const std::string& name, int id);
// The circuitry description of the next build. A text other than the stored
// one frees the elements of a built coil first.
int LetCoilString(const std::string& text, int id);
// Builds the coil (void-fraction model 3); the build status, 0 when built.
int BuildCoil(int id);
// A section's geometry from a geometry file or a geometry string; 0 or -1.
int LetCoilTubFinFile(const std::string& file, int id, int section);
int LetCoilTubFinString(const std::string& text, int id, int section);
// The section's seven correction factors, in this order, then saved.
int LetCoilSectionFactors(double F1, double F2, double F3, double F5, double F6, double F7, double F4, int id,
                          int section);
// Flag 1: properties through `object` with refrigerant `code`; any other
// flag: the property tables. 0, or -1 when the fluid could not be selected.
int LetCoilRefrObject(int flag, int code, RefrPropBase001* object);
// Frees the elements and erases the coil; a reserved id keeps its fixed
// coil with the elements freed.
int DeleteCoil(int id);
// Switches off every circuit of the section (equal number -2).
int DisconnectCoilSection(int id, int section);

// ---- Switches (a run overwrites them from its input) ----
int LetCoilUniformAirState(std::uint8_t value, int id);
int LetCoilUniformAirFlow(std::uint8_t value, int id);
int LetCoilAirInitialization(std::uint8_t value, int id);
int LetCoilBalanceDPs(std::uint8_t value, int id);
int LetCoilSpareSwitch(std::uint8_t value, int id);

// ---- Queries ----
// Air at a segment: inlet (inletFlag != 0) or outlet T [C] and RH, the air
// mass flux referred to the segment's face, the wet state (-1 for an idle
// tube) and the outside coefficient.
int GetCoilSegAir(int tube, int segment, int inletFlag, double& T, double& RH, double& G, int& wet, double& Ho,
                  int id);
// Refrigerant leaving a segment and its inside coefficient; -999 triple for
// an idle tube.
int GetCoilSegRef(int tube, int segment, TXP& state, double& Hi, int id);
// Refrigerant entering (inletFlag != 0) or leaving a tube and the mass flux
// of its circuit.
int GetCoilTubRef(int circuit, int tube, int inletFlag, TXP& state, double& G, int id);
// Refrigerant before (upstreamFlag != 0) or after a junction's header drop,
// and its subcooling [K].
int GetCoilJuncRef(int junction, int upstreamFlag, TXP& state, double& dTsub, int id);
// Refrigerant enthalpy drop over a segment [J/kg].
int GetCoilSegDH(int tube, int segment, double& dh, int id);
int GetCoilSegBoundaryH(int tube, int segment, double& value, int id);
// Tube count of the coil (circuit < 0) or of a circuit.
int GetCoilTubNum(int circuit, int id);
// Refrigerant mass flux of a circuit (0 for circuit < 0).
int GetCoilCircMr(int circuit, int id, double& G);
int GetCoilSegNum(int id);
int GetCoilSectionNum(int& n, int id);
int GetCoilCircNum(int id);
// The tube at a position of a circuit's current tube list and its direction.
int GetCoilCircTub(int id, int circuit, int position, int& tube, int& direction);
// Section 0's face area [ft2]; -1 when it is not positive.
int GetCoilFrontArea(double& area, int id);
// Primary and fin surface of section 0 [ft2].
int GetCoilSurfaceArea(double& primary, double& secondary, int id);
// Refrigerant-side volume of the tubes [ft3]; -1 when it is not positive.
int GetCoilInnerVolume(double& volume, int id);
// The air inlet T [C] and RH of the last circuitry solve.
int GetCoilAirInlet(double& T, double& RH, int id);

// ---- Outside boundary (an index out of range changes nothing) ----
int LetCoilSegBoundaryT(int tube, int segment, double value, int id);
int LetCoilSegBoundaryH(int tube, int segment, double value, int id);

// ---- Errors ----
int ClearCoilError();
int SetCoilError();
