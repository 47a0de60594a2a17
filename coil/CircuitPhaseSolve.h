#pragma once
// A whole condensing circuit rated as three zones against air: the vapour
// and the two-phase zone each as one stretch of tube whose length is the
// root of a stretch function, the liquid zone marched segment by segment
// with CondTubeWholeSeg. Offered beside the circuit march; it reads the
// circuit's tube list and the segments' air inlet states and fluxes.
//
// Units and failures as in coil/CondenserSegments.h.

#include "coil/CondenserSegments.h"
#include "coil/gCoil.h"

namespace StructCond {
// in: circuit inlet {h, P}; out: outlet {h, P}; cv: {charge, volume}. The
// zone lengths, UA and heats are set (not added) in `cd`.
void CircuitPhaseSolve(gCoil& coil, int circuit, int chargeSwitch, const double in[2], double out[2], double cv[2],
                       CoilDimension& cd);
}  // namespace StructCond

// The residual of a stretch from the context's start: y is its length, or
// in quality mode its target quality (the length then being the context's).
double CircuitPhaseL(gCoil& coil, double y, SegLContext& context);
// The stretch of length x put at its target state: whether it can transfer
// that much heat, normalised by the latent heat.
double CondTubeL_Circuit(double x, SegLContext& context);
// The liquid zone from the context's start tube to the circuit's end.
// dhPerMetre: enthalpy drop per metre in the first (partial) liquid tube.
void CircuitLiquidMarch(gCoil& coil, int circuit, int chargeSwitch, double& dhPerMetre, SegLContext& liquid,
                        double cv[2], CoilDimension& cd);
// Brent's method on CircuitPhaseL over [a, b], at most 40 evaluations.
double ZBrent(gCoil& coil, double a, double b, double tol, SegLContext& context);
