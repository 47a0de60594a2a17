#include "platform/rating/SeasonalRating.h"

#include <algorithm>
#include <cmath>

#include "platform/rating/Rating.h"

namespace mira::rating {
namespace {

// Fraction of the region IV heating season's hours in each 5 °F bin,
// 62 °F down to -8 °F (the colder bins hold no hours in this region).
constexpr std::array<double, kRegion4BinCount> kRegion4Fractions = {
    0.132, 0.111, 0.103, 0.093, 0.100, 0.109, 0.126, 0.087,
    0.055, 0.036, 0.026, 0.013, 0.006, 0.002, 0.001};

// Building load line: zero at 65 °F, C x DHR at the outdoor design temperature.
constexpr double kLoadBalanceTemperature = 65.0;
constexpr double kLoadCorrection = 0.77;

// H2 (35 °F, frosting) estimate from the H1 and H3 tests.
constexpr double kFrostCapacityFactor = 0.90;
constexpr double kFrostPowerFactor = 0.985;

// The largest demand-defrost credit.
constexpr double kMaxDefrostFactor = 1.03;

bool Positive(const TestPoint& p) {
    return std::isfinite(p.capacity) && std::isfinite(p.power) && p.capacity > 0.0 &&
           p.power > 0.0;
}

// Straight line through (17 °F, at17) and (tHigh, atHigh).
double Line17(double t, double at17, double tHigh, double atHigh) {
    return at17 + (atHigh - at17) * (t - 17.0) / (tHigh - 17.0);
}

// Capacity or power of a single-speed heat pump at outdoor temperature t:
// between 17 °F and 45 °F frosting governs and the line runs through the
// 35 °F test; elsewhere through the 47 °F test.
double AtTemperature(double t, double at47, double at35, double at17) {
    if (t >= 45.0 || t <= 17.0) return Line17(t, at17, 47.0, at47);
    return Line17(t, at17, 35.0, at35);
}

}  // namespace

double PartLoadFactor(double cd, double x) { return 1.0 - cd * (1.0 - x); }

int DegradationFromCyclicTest(const TestPoint& steady, const TestPoint& cyclic, double& cd) {
    if (!Positive(steady) || !Positive(cyclic)) return MIRA_RATING_BAD_TEST_DATA;
    // Both tests are given as rates (the cyclic one averaged over its
    // half-hour cycle), so the load factor q_cyc / (Q_ss x 0.5 h) is the
    // ratio of the two capacities.
    const double loadFactor = cyclic.capacity / steady.capacity;
    if (!(loadFactor > 0.0 && loadFactor < 1.0)) return MIRA_RATING_BAD_TEST_DATA;
    const double ratio = (cyclic.capacity / cyclic.power) / (steady.capacity / steady.power);
    const double value = (1.0 - ratio) / (1.0 - loadFactor);
    if (!std::isfinite(value)) return MIRA_RATING_BAD_TEST_DATA;
    // A measured value above the default is replaced by the default; a unit
    // cannot gain from cycling, so a negative value counts as no loss.
    cd = std::clamp(value, 0.0, kDefaultDegradation);
    return MIRA_RATING_OK;
}

int SeerSingleSpeed(const TestPoint& testB, double cd, double& seer) {
    if (!Positive(testB)) return MIRA_RATING_BAD_TEST_DATA;
    if (!(cd >= 0.0 && cd <= 1.0)) return MIRA_RATING_BAD_INPUT;
    seer = testB.capacity / testB.power * PartLoadFactor(cd, 0.5);
    return MIRA_RATING_OK;
}

double Region4BinTemperature(int bin) { return 62.0 - 5.0 * bin; }

double Region4BinFraction(int bin) {
    if (bin < 0 || bin >= kRegion4BinCount) return 0.0;
    return kRegion4Fractions[static_cast<std::size_t>(bin)];
}

double NearestStandardizedDHR(double dhr) {
    double best = kStandardizedDHR.front();
    for (double value : kStandardizedDHR) {
        if (std::fabs(value - dhr) < std::fabs(best - dhr)) best = value;
    }
    return best;
}

int Region4DHRRange(double capacityH1, double& dhrMin, double& dhrMax) {
    if (!std::isfinite(capacityH1) || capacityH1 <= 0.0) return MIRA_RATING_BAD_TEST_DATA;
    const double scale = (kLoadBalanceTemperature - kRegion4OutdoorDesign) / 60.0;
    const double rawMin = capacityH1 * scale;
    // Rounding to the nearest table value only makes sense within half a
    // step of the table's ends; beyond that the unit is outside the range
    // the standardized requirements were made for.
    const double lowLimit = kStandardizedDHR.front() / 2.0;
    const double top = kStandardizedDHR.back();
    const double highLimit = top + (top - kStandardizedDHR[kStandardizedDHR.size() - 2]) / 2.0;
    if (rawMin < lowLimit || rawMin > highLimit) return MIRA_RATING_DHR_OUT_OF_RANGE;
    dhrMin = NearestStandardizedDHR(rawMin);
    dhrMax = NearestStandardizedDHR(2.0 * rawMin);
    return MIRA_RATING_OK;
}

int HspfSingleSpeedRegion4(const TestPoint& h1, const TestPoint& h2, const TestPoint& h3,
                           const HeatingOptions& options, double& hspf) {
    if (!Positive(h1) || !Positive(h3)) return MIRA_RATING_BAD_TEST_DATA;
    if (!options.estimateH2 && !Positive(h2)) return MIRA_RATING_BAD_TEST_DATA;
    if (!(options.cd >= 0.0 && options.cd <= 1.0)) return MIRA_RATING_BAD_INPUT;
    if (!(options.defrostFactor >= 1.0 && options.defrostFactor <= kMaxDefrostFactor))
        return MIRA_RATING_BAD_INPUT;
    if (options.cutOut &&
        !(std::isfinite(options.cutOutTemperature) && std::isfinite(options.cutInTemperature) &&
          options.cutInTemperature >= options.cutOutTemperature))
        return MIRA_RATING_BAD_INPUT;

    double dhrMin = 0.0;
    double dhrMax = 0.0;
    if (const int s = Region4DHRRange(h1.capacity, dhrMin, dhrMax); s != MIRA_RATING_OK) return s;
    double dhr = dhrMin;
    if (options.dhr != 0.0) {
        // Other ratings use one of the standardized values within the range.
        const bool standardized = std::find(kStandardizedDHR.begin(), kStandardizedDHR.end(),
                                            options.dhr) != kStandardizedDHR.end();
        if (!standardized || options.dhr < dhrMin || options.dhr > dhrMax)
            return MIRA_RATING_DHR_OUT_OF_RANGE;
        dhr = options.dhr;
    }

    TestPoint at35 = h2;
    if (options.estimateH2) {
        at35.capacity =
            kFrostCapacityFactor * (h3.capacity + 0.6 * (h1.capacity - h3.capacity));
        at35.power = kFrostPowerFactor * (h3.power + 0.6 * (h1.power - h3.power));
    }

    double load = 0.0;        // sum of n_j/N BL(T_j), Btu/h
    double compressor = 0.0;  // sum of e_h(T_j)/N, W
    double resistance = 0.0;  // sum of RH(T_j)/N, W
    for (int j = 0; j < kRegion4BinCount; ++j) {
        const double t = Region4BinTemperature(j);
        const double fraction = Region4BinFraction(j);
        const double bl = (kLoadBalanceTemperature - t) /
                          (kLoadBalanceTemperature - kRegion4OutdoorDesign) * kLoadCorrection *
                          dhr;
        const double q = AtTemperature(t, h1.capacity, at35.capacity, h3.capacity);
        const double e = AtTemperature(t, h1.power, at35.power, h3.power);

        // Low-temperature cut-out factor. Where the straight lines run the
        // capacity or power down to zero, or the COP below 1, the heat pump
        // is off and the resistance heat carries the load.
        double delta = 0.0;
        if (q > 0.0 && e > 0.0 && q / (kBtuPerWattHour * e) >= 1.0) {
            delta = 1.0;
            if (options.cutOut) {
                if (t <= options.cutOutTemperature)
                    delta = 0.0;
                else if (t <= options.cutInTemperature)
                    delta = 0.5;
            }
        }

        load += fraction * bl;
        if (delta > 0.0) {
            const double x = std::min(1.0, bl / q);
            compressor += fraction * x * e * delta / PartLoadFactor(options.cd, x);
            resistance += fraction * (bl - x * q * delta) / kBtuPerWattHour;
        } else {
            resistance += fraction * bl / kBtuPerWattHour;
        }
    }
    const double energy = compressor + resistance;
    if (!(energy > 0.0)) return MIRA_RATING_BAD_TEST_DATA;
    const double value = load / energy * options.defrostFactor;
    if (!std::isfinite(value)) return MIRA_RATING_BAD_TEST_DATA;
    hspf = value;
    return MIRA_RATING_OK;
}

}  // namespace mira::rating
