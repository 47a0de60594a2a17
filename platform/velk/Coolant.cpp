// Water and the aqueous secondary coolants behind GLYWPROPDLL.

#include "platform/velk/SolutionFits.h"
#include "platform/velk/VelkCore.h"
#include "platform/velk/VelkLib.h"

#include <cmath>

namespace velk {

namespace {

constexpr double kWaterTMax = 200.0;  // C, the top of the saturation equation

// The fits are of low degree; powers of u and v up to this come from
// tables filled by repeated multiplication rather than a pow per term.
constexpr unsigned kMaxFitPower = 8;

// Sums c * u^i * v^j over the fit's terms, with concentration and temperature first scaled by the
// model's midpoint and half-width. With xMid 30 and xHalf 20, for example, 40 percent becomes u =
// 0.5, and a term with i = 2, j = 0 adds c * 0.25. The result is whatever quantity was fitted, so
// the viscosity fit gives a logarithm.
double Evaluate(const PropertyFit& fit, const SolutionModel& m, double x, double t)
{
    const double u = (x - m.xMid) / m.xHalf;
    const double v = (t - m.tMid) / m.tHalf;
    double uPow[kMaxFitPower + 1];
    double vPow[kMaxFitPower + 1];
    uPow[0] = vPow[0] = 1.0;
    for (unsigned k = 1; k <= kMaxFitPower; ++k) {
        uPow[k] = uPow[k - 1] * u;
        vPow[k] = vPow[k - 1] * v;
    }
    double sum = 0.0;
    for (std::size_t n = 0; n < fit.count; ++n) {
        const FitTerm& term = fit.terms[n];
        // Converting to unsigned turns a negative power into a huge index, which fails the table
        // test and goes to std::pow instead of reading outside the array.
        const auto i = static_cast<unsigned>(term.i);
        const auto j = static_cast<unsigned>(term.j);
        const double ui = i <= kMaxFitPower ? uPow[i] : std::pow(u, term.i);
        const double vj = j <= kMaxFitPower ? vPow[j] : std::pow(v, term.j);
        sum += term.c * ui * vj;
    }
    return sum;
}

// The polynomial has no constant term, so pure water gives exactly 0 C. At 20 percent the
// coefficients are multiplied by 0.2, 0.04, 0.008 and so on.
double FreezingPoint(const SolutionModel& m, double x)
{
    const double f = x / 100.0;
    double sum = 0.0;
    double power = f;
    for (std::size_t k = 0; k < m.freezingCount; ++k) {
        sum += m.freezing[k] * power;
        power *= f;
    }
    return sum;
}

// Gives null for water, which has no fit. Solve dereferences the result unchecked, so an id inside
// its accepted range needs a case here.
const SolutionModel* ModelOf(int id)
{
    switch (id) {
    case VELK_PROPYLENE_GLYCOL: return &fits::kPropyleneGlycol;
    case VELK_ETHYLENE_GLYCOL: return &fits::kEthyleneGlycol;
    case VELK_SODIUM_CHLORIDE: return &fits::kSodiumChloride;
    case VELK_CALCIUM_CHLORIDE: return &fits::kCalciumChloride;
    case VELK_METHYL_ALCOHOL: return &fits::kMethylAlcohol;
    case VELK_ETHYL_ALCOHOL: return &fits::kEthylAlcohol;
    default: return nullptr;
    }
}

// A temperature handed back by the library (a freezing point rounded to float)
// must be accepted when it comes in again.
constexpr double kEdgeTolerance = 1e-3;  // K

// The order of the tests decides which code is reported when several inputs are bad. The fields of
// out are written only on success, while freezingC may already be set when a temperature test
// fails.
int Solve(int id, double tF, double percent, LiquidProperties& out, double& freezingC)
{
    if (id < VELK_WATER || id > VELK_ETHYL_ALCOHOL) return VELK_COOLANT_BAD_ID;
    if (!std::isfinite(tF)) return VELK_COOLANT_NOT_FINITE;
    const double t = FahrenheitToCelsius(tF);
    // Water returns before percent is looked at, so even a NaN concentration is accepted for it.
    if (id == VELK_WATER) {
        freezingC = 0.0;
        if (t < -kEdgeTolerance) return VELK_COOLANT_BELOW_FREEZING;
        if (t > kWaterTMax + kEdgeTolerance) return VELK_COOLANT_ABOVE_RANGE;
        out = WaterLiquid(std::fmax(t, 0.0) + kIcePointK);
        return VELK_COOLANT_OK;
    }
    if (!std::isfinite(percent)) return VELK_COOLANT_NOT_FINITE;
    const SolutionModel& m = *ModelOf(id);
    if (percent < 0.0 || percent > m.xMax) return VELK_COOLANT_BAD_CONCENTRATION;
    freezingC = FreezingPoint(m, percent);
    if (t < freezingC - kEdgeTolerance) return VELK_COOLANT_BELOW_FREEZING;
    if (t > m.tMax + kEdgeTolerance) return VELK_COOLANT_ABOVE_RANGE;
    out.density = Evaluate(m.density, m, percent, t);
    out.cp = Evaluate(m.cp, m, percent, t);
    out.conductivity = Evaluate(m.conductivity, m, percent, t);
    // The fit is of ln(viscosity), so the exponential brings back Pa s and keeps the result
    // positive.
    out.viscosity = std::exp(Evaluate(m.lnViscosity, m, percent, t));
    return VELK_COOLANT_OK;
}

}  // namespace

}  // namespace velk

extern "C" void GLYWPROPDLL(int* id, float* T, float* concentration, float* viscosity,
                            float* conductivity, float* cp, float* density, float* freezingPoint,
                            int* error)
{
    using namespace velk;
    LiquidProperties p;
    double freezingC = 0.0;
    const int rc = Solve(*id, *T, *concentration, p, freezingC);
    *error = rc;
    // A failure overwrites all five results, including a freezing point that Solve had already
    // found.
    if (rc != VELK_COOLANT_OK) {
        *viscosity = *conductivity = *cp = *density = *freezingPoint = VELK_FAILED;
        return;
    }
    *viscosity = static_cast<float>(p.viscosity / kPaSPerLbmPerFtH);
    *conductivity = static_cast<float>(p.conductivity / kWPerMKPerBtuPerHFtF);
    *cp = static_cast<float>(p.cp / kJPerKgKPerBtuPerLbmF);
    *density = static_cast<float>(p.density / kKgPerM3PerLbmPerFt3);
    *freezingPoint = static_cast<float>(CelsiusToFahrenheit(freezingC));
}
