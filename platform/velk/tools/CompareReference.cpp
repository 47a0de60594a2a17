// Measures the library against tables of reference properties and prints the
// worst deviation per property and fluid.
//
// Development program, left out of the default build:
//   cmake --build <build dir> --target velk_compare_reference     (or mira_dev_tools)
//   <build dir>/platform/velk/velk_compare_reference moist-air.tsv coolants.tsv
//
// moist-air.tsv columns: P [kPa], T [C], RH, W, h [kJ/kg], wet bulb [C], dew
// point [C], v [m3/kg dry air]. coolants.tsv: see FitSolutions.cpp.
// Temperatures are compared in K, everything else relative.

#include "platform/velk/VelkCore.h"
#include "platform/velk/VelkLib.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Any run of whitespace separates two fields, so an empty cell would shift the later columns left;
// a missing value has to be written as a word such as nan. Rows keep whatever number of fields
// they have, and callers index them without a length check.
std::vector<std::vector<std::string>> ReadTable(const char* path)
{
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(path);
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        // getline removes only the line feed. With CRLF endings a blank line would otherwise still
        // hold a carriage return, pass the empty test and become the header or a row without
        // fields.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (header) {
            header = false;
            continue;
        }
        std::istringstream s(line);
        std::vector<std::string> row;
        std::string f;
        while (s >> f) row.push_back(f);
        rows.push_back(row);
    }
    return rows;
}

// Keeps the largest magnitude, so the sign of a deviation is lost. Slots come from map lookups,
// which start a new entry at 0.0. A NaN value leaves the slot as it was, because std::max returns
// its first argument when the comparison is false.
void Worst(double& slot, double value)
{
    slot = std::max(slot, std::fabs(value));
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace velk;
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s moist-air.tsv coolants.tsv\n", argv[0]);
        return 2;
    }
    // Moist air, per pressure: kind 1 from (T, RH), then the kind 2 and 3
    // inverses from the reference W and wet bulb.
    std::map<std::string, std::map<std::string, double>> air;
    // Counts rejected calls only; a deviation, however large, does not change the exit status.
    int failures = 0;
    for (const auto& r : ReadTable(argv[1])) {
        const double pk = std::stod(r[0]), tc = std::stod(r[1]), rh = std::stod(r[2]), w = std::stod(r[3]),
                     h = std::stod(r[4]), wb = std::stod(r[5]), dew = std::stod(r[6]), v = std::stod(r[7]);
        // The key is the pressure as spelled in the table, so 100 and 100.0 would form two groups,
        // printed in text order.
        auto& slot = air[r[0]];
        for (int kind = 1; kind <= 3; ++kind) {
            // Rebuilt for each kind because a successful call overwrites the two humidity
            // arguments that were not given; reuse would feed the inverses computed values instead
            // of the reference ones.
            float P = static_cast<float>(pk / kKPaPerPsia), T = static_cast<float>(CelsiusToFahrenheit(tc));
            float RH = static_cast<float>(rh), W = static_cast<float>(w),
                  WB = static_cast<float>(CelsiusToFahrenheit(wb));
            float H, D, MU, K, CP, RHO;
            int k = kind, flag = 0;
            MOISTAIRDLL(&P, &T, &k, &RH, &W, &WB, &H, &D, &MU, &K, &CP, &RHO, &flag);
            if (flag != 0) {
                std::printf("moist air failed: kind %d %s %s %s flag %d\n", kind, r[0].c_str(), r[1].c_str(),
                            r[2].c_str(), flag);
                ++failures;
                continue;
            }
            const std::string tag = kind == 1 ? "" : kind == 2 ? " (from W)" : " (from WB)";
            // For the quantity that is the input of this kind, the deviation shows only the
            // rounding to float.
            Worst(slot["W rel" + tag], W / w - 1.0);
            Worst(slot["RH abs" + tag], RH - rh);
            Worst(slot["h rel" + tag], H * kKJPerKgPerBtuPerLbm / h - 1.0);
            // Enthalpy passes through zero near 0 C, where the relative figure blows up: 0.51
            // against 0.50 kJ/kg is 2 % but only 0.01 kJ/kg.
            Worst(slot["h abs kJ/kg" + tag], H * kKJPerKgPerBtuPerLbm - h);
            Worst(slot["wet bulb K" + tag], FahrenheitToCelsius(WB) - wb);
            Worst(slot["dew point K" + tag], FahrenheitToCelsius(D) - dew);
            // RHO counts dry air only, so its inverse compares directly with v: 0.075 lbm/ft3 is
            // 1.2014 kg/m3, or 0.8324 m3/kg.
            Worst(slot["v rel" + tag], 1.0 / (RHO * kKgPerM3PerLbmPerFt3) / v - 1.0);
        }
    }
    for (const auto& [p, m] : air)
        for (const auto& [name, value] : m) std::printf("moist air %-8s kPa  %-26s %.3g\n", p.c_str(), name.c_str(), value);

    std::map<std::string, std::map<std::string, double>> coolant;
    const std::map<std::string, int> ids = {{"water", 1},           {"propylene-glycol", 2}, {"ethylene-glycol", 3},
                                            {"sodium-chloride", 4}, {"calcium-chloride", 5}, {"methanol", 6},
                                            {"ethanol", 7}};
    for (const auto& r : ReadTable(argv[2])) {
        // A fluid name not in the map makes at() throw, which ends the run.
        int id = ids.at(r[0]);
        float T = static_cast<float>(CelsiusToFahrenheit(std::stod(r[2])));
        float X = static_cast<float>(std::stod(r[1]));
        float MU, K, CP, RHO, TF;
        int err = 0;
        GLYWPROPDLL(&id, &T, &X, &MU, &K, &CP, &RHO, &TF, &err);
        auto& slot = coolant[r[0]];
        // Compared before the nan test, since a row without liquid properties still carries a
        // freezing point.
        if (err == 0) Worst(slot["freezing K"], FahrenheitToCelsius(TF) - std::stod(r[7]));
        // Must precede the error test: a rejected state that has no reference density is not
        // counted as a failure.
        if (r[3] == "nan") continue;
        if (err != 0) {
            std::printf("coolant failed: %s %s %s error %d\n", r[0].c_str(), r[1].c_str(), r[2].c_str(), err);
            ++failures;
            continue;
        }
        Worst(slot["rho %"], 100 * (RHO * kKgPerM3PerLbmPerFt3 / std::stod(r[3]) - 1.0));
        // The reference cp is in kJ/(kg K): a CP of 1.0 becomes 4.1868, which is 0.163 % above a
        // reference of 4.18.
        Worst(slot["cp %"], 100 * (CP * kJPerKgKPerBtuPerLbmF / 1000.0 / std::stod(r[4]) - 1.0));
        Worst(slot["k %"], 100 * (K * kWPerMKPerBtuPerHFtF / std::stod(r[5]) - 1.0));
        Worst(slot["mu %"], 100 * (MU * kPaSPerLbmPerFtH / std::stod(r[6]) - 1.0));
    }
    for (const auto& [fluid, m] : coolant) {
        std::printf("%-17s", fluid.c_str());
        for (const auto& [name, value] : m) std::printf("  %s %.3f", name.c_str(), value);
        std::printf("\n");
    }
    return failures == 0 ? 0 : 1;
}
