#pragma once
// Saturation of a pure fluid as Chebyshev expansions in temperature, fitted
// at build time to the exact phase equilibrium of its reference equation
// (equal pressure and Gibbs energy of the two phases), so that the
// saturation routines answer with a few polynomial evaluations instead of a
// Newton solve on the equation.
//
// The range from the triple point to just below the critical point is cut
// into intervals [Ta, Tb]; on each, with x = (2T - Ta - Tb) / (Tb - Ta),
//   ln p     = sum c_k T_k(x)      p [Pa]
//   rhoL     = sum c_k T_k(x)      [mol/m3]
//   ln rhoV  = sum c_k T_k(x)      rhoV [mol/m3]
// of one degree N. The intervals shrink toward the critical point, where
// the densities behave like a root of (Tc - T). The saturation temperature
// at a pressure is the root of the ln p expansion on its interval, so that
// p(T(p)) = p to rounding: one Newton step from the interval's inverse
// expansion (x in ln p, built when the file is read).
//
// File (<fluid>.hsx beside the fluid's .hfe, written by
// mira_saturation_expansions): '#' comment lines, then
//   SATURATION_EXPANSIONS 1
//   EQUATION <16 hex digits>          fingerprint of the equation fitted
//   DEGREE <N>
//   INTERVALS <count>
//   count blocks of: "INTERVAL Ta Tb" and three lines of N+1 coefficients
//   (ln p, rhoL, ln rhoV)
//   CHECKSUM <16 hex digits>          of every line before it
//   END
// Every count, every interval (contiguous, increasing, inside the
// equation's range) and every number is checked; a file that fails any check
// is refused as a whole.

#include "platform/refprop/Helmholtz.h"

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace rplib {

class SaturationExpansions {
public:
    struct Interval {
        double Ta = 0, Tb = 0;
        double lnPa = 0, lnPb = 0;  // ln p at the two ends (for the search at a pressure)
    };

    SaturationExpansions() = default;
    // Degree N and the intervals with their coefficients (3 (N+1) per
    // interval, in the order ln p, rhoL, ln rhoV).
    SaturationExpansions(int degree, std::vector<Interval> intervals, std::vector<double> coefficients);

    bool Empty() const { return intervals_.empty(); }
    int Degree() const { return degree_; }
    const std::vector<Interval>& Intervals() const { return intervals_; }
    const std::vector<double>& Coefficients() const { return coef_; }
    double Tmin() const { return intervals_.front().Ta; }
    double Tmax() const { return intervals_.back().Tb; }
    double Pmin() const;
    double Pmax() const;

    // p [Pa], rhoL, rhoV [mol/m3] at T; false outside [Tmin, Tmax].
    bool AtT(double T, double& p, double& rhoL, double& rhoV) const;
    // p alone (the phase of a state at T).
    bool PressureAtT(double T, double& p) const;
    // T [K] and the densities at p [Pa]; false outside [Pmin, Pmax].
    bool AtP(double p, double& T, double& rhoL, double& rhoV) const;

private:
    int degree_ = 0;
    std::vector<Interval> intervals_;
    std::vector<double> coef_;
    std::vector<double> inverse_;  // x(ln p) of each interval, degree + 1 each

    int Find(double T) const;
    const double* Block(int i, int which) const {
        return coef_.data() + (static_cast<std::size_t>(i) * 3 + static_cast<std::size_t>(which)) *
                                  static_cast<std::size_t>(degree_ + 1);
    }
};

// Sum of c_k T_k(x), k = 0..n-1, by Clenshaw's recurrence.
double chebyshevValue(const double* c, int n, double x);

// A fingerprint of everything the saturation of an equation depends on (its
// reducing values, gas constant, residual terms, critical and triple
// points): expansions fitted to another equation are refused.
std::uint64_t saturationFingerprint(const HelmholtzEquation& eq);

// Writes the file; false if the stream fails.
bool writeSaturationExpansions(std::ostream& out, const SaturationExpansions& sx, std::uint64_t fingerprint,
                               const std::string& comment);
// Reads and checks a file against the equation it is meant for (its
// fingerprint and range). On failure returns false and says why, naming the
// line, in error.
bool readSaturationExpansions(std::istream& in, const HelmholtzEquation& eq, SaturationExpansions& sx,
                              std::string& error);
bool readSaturationExpansionsFile(const std::filesystem::path& path, const HelmholtzEquation& eq,
                                  SaturationExpansions& sx, std::string& error);

}  // namespace rplib
