#pragma once
// Geometry terms and checks that the fin heat-transfer and fin friction
// correlations share: the collar diameter, the fin-shape dimensions with
// their override values, and the Reynolds number the forms are evaluated at.

#include <algorithm>
#include <cmath>
#include <string>

#include "base/UnitConstants.h"
#include "correlations/FinGeometry.h"

namespace fincorr {

// Below this Reynolds number the fits leave their data: terms in ln Re
// vanish or change sign. They are evaluated here instead, with j or f held
// (the coefficient then falls linearly with G).
constexpr double kReHold = 100.0;

// The air-side form of a section: microchannel tubes take the louvered
// microchannel form whatever their fin; fin code 3 the small-tube slit form
// up to 5.5 mm tubes. Fin code 205 is the plain fin for heat transfer and
// has no friction form.
enum class AirForm : int {
    None = 0,
    Microchannel,
    Plain,
    Corrugated,
    Slit,
    SmallTubeSlit,
    Louvered,
    ConvexLouvered,
    SmoothWavy,
};
AirForm AirFormOf(const CoilDimension& section, bool heatTransfer);

// A dispatcher's entry for one AirForm: the form and its error location.
struct FormEntry {
    double (*form)(double G, FinGeometry& g);
    const char* where;
};

// Fails with "Re<= 0.0" under `where` (also for a NaN); otherwise the
// Reynolds number to evaluate the form at.
bool EvaluationReynolds(const char* where, double Re, double& ReEval);

// Fails with "mu" when the error flag is already set on entry.
bool FlagClearOnEntry(const char* where);

// The air reads of the small-tube slit forms: the specific volume at
// atmospheric pressure, then the moist-air cp; the first failure is a row
// under `where` ("specVol", "get_wair CP").
bool SmallSlitAir(const char* where, const FinGeometry& g, double& v, double& cp);

inline double CollarDiameter(const FinGeometry& g) { return g.Do + 2.0 * g.tf; }

// An override dimension when the override flag is set and it is positive.
inline double Override(const FinGeometry& g, int i, double standard)
{
    return g.overrideFlag && g.d[i] > 0.0 ? g.d[i] : standard;
}

// Herringbone corrugation: projected length x_f and depth P_d.
struct Corrugation {
    double xf;
    double Pd;
    double tanTheta;
};
inline Corrugation CorrugationOf(const FinGeometry& g)
{
    Corrugation c{g.Pl / 4.0, 0.00132, 0.0};
    if (g.overrideFlag && g.d[0] > 0.0) c.xf = g.Pl / g.d[0];
    if (g.overrideFlag && g.d[1] > 0.0) c.Pd = g.d[1];
    const double ratio = std::sqrt(c.xf * c.xf + c.Pd * c.Pd) / c.xf;
    c.tanTheta = std::sqrt(ratio * ratio - 1.0);
    return c;
}

// Louver pitch and height (override d1, d2).
inline double LouverPitch(const FinGeometry& g) { return Override(g, 0, 0.0024); }
inline double LouverHeight(const FinGeometry& g) { return Override(g, 1, 0.00107); }

// Slit height and width (override d3, d4).
inline double SlitHeight(const FinGeometry& g) { return Override(g, 2, 0.00099); }
inline double SlitWidth(const FinGeometry& g) { return Override(g, 3, 0.0022); }

// Slit ratio of the small-tube slit fin (override d2 / d3).
inline double SmallSlitRatio(const FinGeometry& g) { return Override(g, 1, 0.001) / Override(g, 2, 0.0005); }

// Air velocity of the small-tube slit fin from the mass flux, v the
// specific volume.
inline double SmallSlitVelocity(const FinGeometry& g, double G, double v) { return g.Ls * g.Pt / g.Amin * G * v; }

// Outside surface over the bare-tube surface of one segment.
inline double AreaRatio(const FinGeometry& g) { return (g.Af + g.Ap) / (g.Ls * g.Do * units::rounded::kPi); }

// Slit spacing ratio F_s of the slit fins.
inline double SlitSpacing(const FinGeometry& g) { return (g.Fp - g.tf) / CollarDiameter(g); }

}  // namespace fincorr
