#pragma once
// Fits the saturation expansions of a pure fluid (SaturationExpansion.h) to
// the exact equilibrium of its equation: the range from the triple point to
// the top (a relative distance below the critical temperature) is halved
// until, on every interval, the expansions of degree N through the exact
// values at the N+1 Chebyshev-Lobatto nodes meet the exact values at the N
// points halfway between the nodes within the tolerance (relative, in p,
// rhoL and rhoV).

#include "platform/refprop/HelmholtzModel.h"
#include "platform/refprop/SaturationExpansion.h"

#include <string>

namespace rplib {

struct SaturationFitOptions {
    int degree = 16;
    double tolerance = 1e-11;
    // Accepted where halving an interval no longer helps: the rounding of
    // the exact values themselves.
    double roundingTolerance = 4e-11;
    // The expansions end at Tc (1 - top); above it the library solves.
    double top = 1e-4;
};

struct SaturationFitReport {
    double worst = 0.0;  // largest relative deviation at the check points
    int solves = 0;      // exact equilibria computed
};

bool fitSaturationExpansions(const HelmholtzModel& model, const SaturationFitOptions& options,
                             SaturationExpansions& out, SaturationFitReport& report, std::string& error);

}  // namespace rplib
