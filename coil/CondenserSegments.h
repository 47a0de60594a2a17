#pragma once
// Condensing tube segment models: one segment of one refrigerant tube rated
// against the outside stream that crosses it.
//
// A segment model takes the refrigerant state {h, P} at the segment inlet and
// the outside stream, and gives back the outlet state, the outside outlet
// enthalpy, the segment's charge and volume, and adds the lengths, UA,
// charges, volumes and heats of its vapour, two-phase and liquid parts to the
// region accumulators of the section's CoilDimension. A segment in which the
// refrigerant crosses a saturation line is cut there into up to three
// sub-regions; each sub-region's length is the root of a length function
// that rates a trial length x and says how far its outlet lies from the
// saturation line (normalised by the latent heat).
//
// Units: G kg/(m2 s), h J/kg, P kPa, T C, lengths m, areas m2, heat W, UA
// W/K, resistances K/W, charge kg, volume m3. Refrigerant mass fluxes are
// per channel flow area, outside fluxes per minimum flow area of a segment.
//
// Failures: an "Error!" row on HXErrLog with its flag left set; the caller
// tests the flag, never the values.

#include <cstdint>

#include "correlations/CoilDimension.h"
#include "numerics/RootFinders.h"
#include "properties/PropertyTypes.h"

// The working record of one sub-region, handed by a whole-segment model to
// its length function (and by the circuit-level solve to its stretch
// function). A value-initialised record is all zero with a fresh geometry
// copy.
struct SegLContext {
    double Gr = 0.0;               // refrigerant mass flux
    double hIn = 0.0, PIn = 0.0;   // sub-region inlet
    double hOut = 0.0, POut = 0.0; // sub-region outlet (result)
    double outsideFlux = 0.0;      // air or coolant mass flux
    double outsideT = 0.0;         // air or coolant inlet temperature
    double outsideSecond = 0.0;    // air RH, or the coolant concentration of the coefficients
    double charge = 0.0;           // result
    double volume = 0.0;           // result
    CoilDimension cd;              // the section's record, with the segment's air-side resistance
    double length = 0.0;           // x of the last evaluation (result)
    double targetQuality = 0.0;    // 0: saturated liquid
    std::uint8_t qualityMode = 0;  // circuit solve: the stretch length is fixed, the target quality varies
    std::uint8_t fixedInside = 0;  // circuit solve: fixedInsideCoeff replaces the in-tube correlation
    double fixedInsideCoeff = 0.0;
    double UA = 0.0;               // result
    int chargeSwitch = 0;          // 1: compute the charge
    double tolerance = 0.0;
    // Circuit solve: length still free in the start tube, length used in the
    // end tube, the start and end tubes (positions in the circuit's tube
    // list) and the circuit.
    double tubeLength = 0.0;
    double lastTubeLength = 0.0;
    int startTube = 0;
    int endTube = 0;
    int circuit = 0;
    std::uint8_t wet = 0;          // evaporating length function: the surface is wet
    double outsideCp = 0.0;
    // Wettable surface.
    double airInW = 0.0, airInH = 0.0;
    double airOutW = 0.0, airOutH = 0.0;  // results
    double hWet = 0.0, hDry = 0.0;
    double etaWet = 0.0, etaDry = 0.0;
    double liquidOutsideResistance = 0.0;  // outside resistance of a segment entering as liquid
    double twoPhaseHeat = 0.0;     // result: heat released with a two-phase inlet, else 0
    std::uint8_t wetModel = 0;
    int flowArrangement = 0;       // coolant: 1 parallel flow, else counter flow
    double surfaceT = 0.0;         // evaporating model: surface temperature of the last pass
};

// Condensing segment against dry air. ref: inlet {h, P} in, outlet out.
// airOutH: air outlet enthalpy; the air's humidity ratio is unchanged (the
// caller copies it). cv: {charge, volume}; charge only with chargeSwitch 1.
void CondTubeWholeSeg(double Gr, double ref[2], double Ga, double Ta, double RH, double W, double* airOutH,
                      double cv[2], int chargeSwitch, CoilDimension& cd);
// Length function of CondTubeWholeSeg: rates the sub-region of `context`
// over x and returns the normalised distance of its outlet from the
// saturation line (superheat left for a vapour inlet, quality left
// otherwise); -1.0 on failure. `context` is a SegLContext.
double CondTubeL_new(double x, void* context);

// What the condensing segment models share.
namespace CondSegment {

// Below this outside mass flux a segment exchanges no heat.
constexpr double kNoFlowFlux = 1e-6;

// An outside coefficient of a correlation (times its factor) that is not
// positive at a flux G > 1e-6 is replaced by the straight line through
// (1e-6, 0) and the value at G = 4. `eval(G)` gives the factored value.
template <class Eval>
double WithLowFluxLine(double G, Eval eval)
{
    double h = eval(G);
    if (h <= 0.0) h = eval(4.0) / 3.999999 * (G - kNoFlowFlux);
    return h;
}

// The normalised residual of a sub-region outlet hOut at POut: (h - h_g) /
// (h_g - h_t) for a vapour inlet, (h - h_t) / (h_g - h_t) otherwise, h_t the
// enthalpy at the target quality. At or above the critical pressure there is
// no saturation line: the residual is 0 and latent is 0. False, with a row
// (location, "TXPi" or the given messages), when a saturation read fails.
bool SaturationResidual(double hOut, double POut, double xIn, double targetQuality, const char* location,
                        const char* vapourMessage, const char* liquidMessage, double& residual, double& latent);

// x = 0 never gives a negative residual; an outlet that lands within the
// tolerance of the line is moved 1e-4 of the latent heat past it, so that the
// next sub-region starts on the far side. Returns the enthalpy moved.
double SettleOnLine(double x, double tolerance, double latent, double& residual, double& hOut);

// The row of a failed two-phase specific volume at `state`.
void RaiseVolumeError(TXP state, double Gr, double Di);

// The charge of a sub-region of volume `volume` at `state`, 0 unless asked
// for; a failing or non-positive specific volume is an error row under
// "CondTubeL_new" (false).
bool SubRegionCharge(SegLContext& c, TXP state, double volume);

// `next` := `first` (the segment's context before any evaluation) with the
// outlet of `prev` as its inlet and its results cleared.
void FollowOn(SegLContext& next, const SegLContext& first, const SegLContext& prev, int chargeSwitch);
// After a root search ended at x: evaluates there once more when the
// context holds another length or the charge is asked for. False on failure.
bool EvaluateAt(double x, SegLContext& c, int chargeSwitch, ScalarFunction f);

// Prepares the context of the next sub-region from the ones before it (the
// coolant model moves the coolant temperature along). False on failure.
using NextContextHook = bool (*)(SegLContext& next, const SegLContext* done, int doneCount, void* user);

// The phase split shared by the whole-segment models: ctx[0] holds the
// segment inlet and the outside stream; ctx[1] and ctx[2] are filled here.
// `bisectionRetry`: a failed entrance search is retried by bisection.
// Returns the number of sub-regions (1 to 3), 0 on failure with its row.
int SplitSegment(SegLContext ctx[3], double xIn, double L, int chargeSwitch, ScalarFunction f, bool bisectionRetry,
                 NextContextHook hook, void* user);

// The outside side of one pass of a sub-region of length x: the sub-region
// resistance R and the refrigerant's enthalpy drop dh, with the inside
// coefficient hi of the pass (factor applied). False on failure with a row.
using SubRegionHeat = bool (*)(SegLContext& c, TXP in, TXP current, double x, double hi, double& R, double& dh);

// The passes of a condensing sub-region shared by the dry-air and coolant
// length functions: inside coefficient, heat by `heat`, friction (a share
// x/L of the segment's) and acceleration drops, mean state; then the
// residual, the settling on the line, UA, two-phase heat and charge.
double RateSubRegion(double x, SegLContext& c, SubRegionHeat heat);

// Adds the sub-regions' length, UA, charge, volume and heat (times K) to
// the region accumulators by the segment's inlet quality; sets the
// segment's two-phase heat.
void AddRegionTotals(CoilDimension& cd, const SegLContext* ctx, int count, double xIn, double mr, double K);

// A segment without outside flow: the friction of one segment at the inlet
// state (factor F7 for a liquid inlet, else F3), enthalpy unchanged; charge
// and volume (times K) to the inlet phase's totals. ref is updated. False
// on failure with its row.
bool AdiabaticSegment(double Gr, double ref[2], TXP in, double cv[2], int chargeSwitch, CoilDimension& cd, double K);

}  // namespace CondSegment
