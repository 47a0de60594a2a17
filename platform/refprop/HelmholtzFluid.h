#pragma once
// Reader of the library's Helmholtz fluid files (fluids/helmholtz/*.hfe),
// written by tools/eos_convert.py from the published coefficient sets.
//
// The file is line-oriented: '#' lines are comments, then keyword lines in a
// fixed order (HELMHOLTZ 1, NAME, SOURCE, MOLAR_MASS, GAS_CONSTANT, REDUCING,
// CRITICAL, LIMITS, IDEAL_LEAD, IDEAL_LOGTAU), then the term sections
// IDEAL_POWER, IDEAL_PLANCK, POWER, POWER_EXP_TAU, GAUSSIAN, GAO_B and
// NON_ANALYTIC, each "KEYWORD count" followed by exactly count rows of a
// fixed number of numbers, then SATURATION (EQUAL_GIBBS or ANCILLARIES) and
// the four ancillary equations ANCILLARY_P_BUBBLE, ANCILLARY_P_DEW,
// ANCILLARY_RHO_LIQUID and ANCILLARY_RHO_VAPOUR, each "KEYWORD form Tr
// reducing count" and count rows "n t", and END. Every count and every row width is
// checked; anything else is an error naming the line.

#include "platform/refprop/Helmholtz.h"

#include <filesystem>
#include <istream>
#include <string>

namespace rplib {

// Parse one Helmholtz fluid file. On failure returns false, leaves eq in an
// unspecified state and says why (with the line number) in error.
bool readHelmholtzFluid(std::istream& in, HelmholtzEquation& eq, std::string& error);
bool readHelmholtzFluidFile(const std::filesystem::path& path, HelmholtzEquation& eq, std::string& error);

}  // namespace rplib
