#pragma once
// Seasonal-rating formulas for single-speed air conditioners and heat pumps:
// the cooling seasonal energy efficiency ratio (SEER) and the heating seasonal
// performance factor (HSPF, climate region IV) of the AHRI 210/240 (2008)
// rating method. CAL210240 (Rating.h) reads the tests from the block table
// and calls these; they are separate so each step can be checked on its own.
//
// Units: capacities in Btu/h, electrical powers in W, temperatures in °F,
// SEER and HSPF in Btu/(W h). Every function returns a status code of
// Rating.h (MIRA_RATING_OK on success) and writes its output only on success.

#include <array>

namespace mira::rating {

// Conversion used by the rating method, Btu per watt-hour.
inline constexpr double kBtuPerWattHour = 3.413;
// Degradation coefficient used when no cyclic test is given, and the largest
// value a cyclic test may yield.
inline constexpr double kDefaultDegradation = 0.25;
// The cyclic tests (cooling D, heating H1C) run 6 min on and 24 min off.
inline constexpr double kCyclicTestHours = 0.5;

// One steady-state or cycle-averaged test result.
struct TestPoint {
    double capacity = 0.0;  // Btu/h (a cyclic test: cycle energy / 0.5 h)
    double power = 0.0;     // W     (a cyclic test: cycle energy / 0.5 h)
};

// Degradation coefficient from a steady dry test and the cyclic test at the
// same conditions: Cd = (1 - EER_cyc / EER_ss) / (1 - LF), LF = the cyclic
// capacity over the steady capacity. The result is held within
// [0, kDefaultDegradation]. Fails when LF is not strictly between 0 and 1.
int DegradationFromCyclicTest(const TestPoint& steady, const TestPoint& cyclic, double& cd);

// Part-load factor at load fraction x: 1 - Cd (1 - x).
double PartLoadFactor(double cd, double x);

// SEER of a single-speed unit: EER of the B test times PLF(0.5).
int SeerSingleSpeed(const TestPoint& testB, double cd, double& seer);

// Region IV climate data: 5 °F bins from 62 °F down, fractional hours.
inline constexpr int kRegion4BinCount = 15;
inline constexpr double kRegion4OutdoorDesign = 5.0;  // °F
double Region4BinTemperature(int bin);                 // bin 0..14
double Region4BinFraction(int bin);

// Standardized design heating requirements, Btu/h, in ascending order.
inline constexpr std::array<double, 17> kStandardizedDHR = {
    5000.0,  10000.0, 15000.0, 20000.0, 25000.0,  30000.0,  35000.0,  40000.0, 45000.0,
    50000.0, 60000.0, 70000.0, 80000.0, 90000.0, 100000.0, 110000.0, 130000.0};

// Nearest standardized DHR; a value exactly halfway takes the smaller one.
double NearestStandardizedDHR(double dhr);

struct HeatingOptions {
    double cd = kDefaultDegradation;  // heating degradation coefficient
    bool estimateH2 = false;          // H2 from H1 and H3 with the frost factors
    double dhr = 0.0;                 // Btu/h; 0 picks the minimum DHR
    bool cutOut = false;              // low-temperature compressor cut-out
    double cutOutTemperature = 0.0;   // °F, compressor stops at or below
    double cutInTemperature = 0.0;    // °F, compressor runs again above
    double defrostFactor = 1.0;       // demand-defrost credit, 1 to 1.03
};

// Minimum and maximum DHR of region IV for a unit with the given H1
// capacity, rounded to the standardized values. Fails when the minimum lies
// beyond what the standardized table covers.
int Region4DHRRange(double capacityH1, double& dhrMin, double& dhrMax);

// HSPF of a single-speed heat pump in region IV by the bin method. h2 is
// ignored when options.estimateH2 is set.
int HspfSingleSpeedRegion4(const TestPoint& h1, const TestPoint& h2, const TestPoint& h3,
                           const HeatingOptions& options, double& hspf);

}  // namespace mira::rating
