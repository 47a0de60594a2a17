/*
 * Computes vapour pressure, heat and specific heat of a bed material chosen by an integer type.
 * Temperatures arrive in Fahrenheit and are turned into Kelvin or Celsius for the correlations,
 * whose metric results are converted to English units on the way out. The functions hold no state
 * of their own; only type 4 pressure depends on something outside, the 2-D table named by its id,
 * which must be loaded before the call.
 */
#include "components/air/Adsorbent.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "base/UnitConstants.h"
#include "properties/exports/FluidPropertyExports.h"

namespace {

constexpr double kBarToPsia = 100.0 / units::rounded::kKPaPerPsi;
// kJ/kg -> Btu/lbm and kJ/(kg K) -> Btu/(lbm F).
constexpr double kHeatFactor = 1000.0 * units::exact::kBtuPerJ / units::exact::kLbmPerKg;
// A kelvin spans 1.8 Rankine degrees, so a specific heat needs this further division that a heat
// per mass does not.
constexpr double kCpFactor = kHeatFactor / units::exact::kRPerK;

double Kelvin(double tF)
{
    return (tF - 32.0) / units::exact::kRPerK + 273.15;
}

// One line of constant concentration c, with pressure a * exp(-b * y) in bar.
struct Edge {
    double c, a, b;
};
// From the top edge down.
constexpr Edge kType0[] = {{1, 122529, 2.814}, {0.4, 123269, 2.888}, {0.3, 123498, 2.982}, {0.2, 123414, 3.136},
                           {0.1, 123365, 3.437}};
constexpr Edge kType1[] = {{1, 122529, 2.814}, {0.33, 123310, 2.849}, {0.3, 123372, 2.935}, {0.2, 123291, 3.231},
                           {0.1, 123270, 3.669}};
constexpr Edge kType2[] = {{1, 122529, 2.814},  {0.25, 123400, 2.884}, {0.2, 123403, 3.033},
                           {0.15, 123400, 3.202}, {0.1, 123419, 3.422}, {0.05, 123395, 3.774}};

// Finds the two edges around c in a table sorted by falling concentration. Outside the table both
// edges are the same entry, which tells the caller not to interpolate. A band includes its upper
// edge and excludes its lower one: in kType0, c = 0.3 gives the edges 0.2 and 0.3.
template <std::size_t N>
int Bands(const Edge (&table)[N], double y, double c, double& pLow, double& pHigh, double& cLow, double& cHigh)
{
    auto p = [y](const Edge& e) { return e.a * std::exp(-e.b * y); };
    std::size_t hi = 0, lo = 0;
    if (c > table[0].c) {
        hi = lo = 0;
    } else if (c <= table[N - 1].c) {
        hi = lo = N - 1;
    } else {
        for (std::size_t i = 0; i + 1 < N; ++i)
            if (c > table[i + 1].c && c <= table[i].c) {
                hi = i;
                lo = i + 1;
                break;
            }
    }
    pLow = p(table[lo]);
    pHigh = p(table[hi]);
    cLow = table[lo].c;
    cHigh = table[hi].c;
    return 0;
}

struct Reaction {
    double dh, ds, f;
};

// Leaves r untouched for an unknown type; SaltVaporPressure relies on that to keep its neutral
// values.
bool ReactionOf(int type, Reaction& r)
{
    if (type == -101) r = {-42900.0, -148.0, 2.0};
    else if (type == -100) r = {-31800.0, -110.0, 1.25};
    else return false;
    return true;
}

double ReactionPressure(double tk, const Reaction& r, int mode)
{
    // The van 't Hoff relation, with 8.314 J/(mol K) as the gas constant. When a is 0 and f is 2,
    // mode 1 gives 14.7 / 2 = 7.35 psia and the other modes 29.4 psia.
    const double a = r.dh / (8.314 * tk) - r.ds / 8.314;
    return 14.7 * std::exp(mode == 1 ? a - std::log(r.f) : a + std::log(r.f));
}

}  // namespace

int AdsorbentBands0(double y, double c, double& pLow, double& pHigh, double& cLow, double& cHigh)
{
    return Bands(kType0, y, c, pLow, pHigh, cLow, cHigh);
}
int AdsorbentBands1(double y, double c, double& pLow, double& pHigh, double& cLow, double& cHigh)
{
    return Bands(kType1, y, c, pLow, pHigh, cLow, cHigh);
}
int AdsorbentBands2(double y, double c, double& pLow, double& pHigh, double& cLow, double& cHigh)
{
    return Bands(kType2, y, c, pLow, pHigh, cLow, cHigh);
}

int AdsorbentVaporPressure(double T, double c, int type, int tableId, int mode, double& out)
{
    const double tk = Kelvin(T), tc = tk - 273.15;
    Reaction r{};
    // Reaction pressures are already in psia, so they return before the bar conversion and the 1
    // psia floor below.
    if (ReactionOf(type, r)) {
        out = ReactionPressure(tk, r, mode);
        return 0;
    }
    double bar = 0.0;
    if (type >= 0 && type <= 2) {
        double pLow = 0.0, pHigh = 0.0, cLow = 0.0, cHigh = 0.0;
        const double y = 1000.0 / tk;
        if (type == 0) AdsorbentBands0(y, c, pLow, pHigh, cLow, cHigh);
        else if (type == 1) AdsorbentBands1(y, c, pLow, pHigh, cLow, cHigh);
        else AdsorbentBands2(y, c, pLow, pHigh, cLow, cHigh);
        // Linear between the edges: type 0 at c = 0.35 lies between 0.3 and 0.4 and takes the mean
        // of their pressures. The width test avoids a division by zero when both edges are one
        // entry.
        bar = std::fabs(cHigh - cLow) < 1e-4 ? pLow : pLow + (pHigh - pLow) * (c - cLow) / (cHigh - cLow);
    } else if (type == 3) {
        bar = 1.6817e-7 * std::pow(tc, 4) + 7.7337e-10 * std::pow(tc, 5) + 1.9547e-5 * std::pow(tc, 3) +
              0.0014115 * tc * tc + 0.056923 * tc + 0.99605;
    } else if (type == 4) {
        if (GetVal_2DTable(tableId, 0, c, tc, bar) != 0) {
            out = kAdsorbentFailed;
            return -1;
        }
    } else {
        out = kAdsorbentFailed;
        return -1;
    }
    out = std::max(bar * kBarToPsia, 1.0);
    return 0;
}

// Types 0 to 2 have no heat here and return the failed value. In type 4 each step starts at its
// limit, so c = 0.55 already takes 2831.06.
int AdsorbentHeat(double, double c, int type, int, int, double& out)
{
    double kj = 0.0;
    if (type == 3) kj = 2080.18;
    else if (type == 4) kj = c < 0.55 ? 2634.12 : c < 0.71 ? 2831.06 : 3052.59;
    else if (type == -101) kj = 21450.0;
    else if (type == -100) kj = 15900.0;
    else {
        out = kAdsorbentFailed;
        return -1;
    }
    out = kj * kHeatFactor;
    return 0;
}

int AdsorbentCp(double, double c, int type, int, double& out)
{
    double kj = 0.0;
    if (type >= 0 && type <= 2) kj = 1.05;
    else if (type == 3) kj = 2.9659 - 2.4606 * c;
    else if (type == 4) kj = 3.9474 * c * c - 8.5022 * c + 5.7533;
    else if (type == -101 || type == -100) kj = 0.44;
    else {
        out = kAdsorbentFailed;
        return -1;
    }
    out = kj * kCpFactor;
    return 0;
}

int SaltVaporPressure(double T, int type, int mode, double& out)
{
    // Zero enthalpy and entropy with a factor of 1 make the exponent 0, which yields 14.7 psia for
    // an unknown type.
    Reaction r{0.0, 0.0, 1.0};
    const bool known = ReactionOf(type, r);
    out = ReactionPressure(Kelvin(T), r, mode);
    return known ? 0 : -1;
}

// For an unknown type out is not written, so the status must be read first. The two numbers also
// stand in AdsorbentHeat and have to change together.
int SaltReactionHeat(int type, double& out)
{
    Reaction r{};
    if (!ReactionOf(type, r)) return -1;
    out = type == -101 ? 21450.0 : 15900.0;
    return 0;
}
