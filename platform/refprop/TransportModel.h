#pragma once
// Internal pieces of the transport module shared by the viscosity and
// conductivity code, the surface tension code and the fitting tool: the
// meaning of the transport lines of a fluid file and their validation.
//
// Transport lines (first word "TRN", then a keyword and numbers; anything
// after '!' or '#' is a comment, a line "TRN ! text" is a comment line):
//
//   TRN CRIT   Tc rhoc omega      reducing constants of the transport model:
//                                 critical temperature [K], critical density
//                                 [mol/L] and acentric factor. They take the
//                                 place of the equation of state's constants
//                                 so that the fitted corrections below are
//                                 always evaluated in the reduced variables
//                                 they were fitted in.
//   TRN DIPOLE mu                 dipole moment [debye] (polar fluids)
//   TRN KAPPA  kappa              association factor (hydrogen bonding)
//   TRN ETA    trmin trmax dmax nt nd c(0,0) c(0,1) ... c(nt-1,nd-1)
//   TRN TCX    trmin trmax dmax nt nd c(0,0) ...
//                                 fitted correction of viscosity (ETA) or
//                                 conductivity (TCX) to the corresponding-
//                                 states estimate: ln f = sum c(i,j) Tr^i d^j
//                                 with Tr = T/Tc held within [trmin, trmax]
//                                 and d = rho/rhoc within [0, dmax], the range
//                                 the coefficients were fitted over, so that
//                                 the polynomial is never extrapolated.
//   TRN STN    s1 n1 [s2 n2 ...]  surface tension sigma = sum s_k (1 - T/Tc)^n_k
//                                 [N/m]

#include "platform/refprop/Transport.h"

#include <string>
#include <vector>

namespace rplib::transport {

// Largest polynomial order accepted in either variable of a correction.
inline constexpr int kMaxCorrectionTerms = 8;
// Bounds on a correction factor: a correction beyond them is a fault of the
// fluid file, not physics, and must not turn into an absurd property value.
inline constexpr double kMinCorrection = 0.2;
inline constexpr double kMaxCorrection = 5.0;

// Checks the numbers of one transport keyword; returns an empty string when
// they are acceptable, otherwise the reason.
std::string ValidateEntry(const std::string& key, const std::vector<double>& values);

// First entry of `key`, or null.
const std::vector<double>* FindEntry(const TransportParams& params, const std::string& key);

// ln f of a correction entry (ETA or TCX layout) at reduced temperature tr
// and reduced density d.
double CorrectionLog(const std::vector<double>& entry, double tr, double d);

}  // namespace rplib::transport
