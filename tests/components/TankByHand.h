#pragma once
// What the storage tests work out by hand: water's mass and specific heat
// from the property functions, and the unit changes of the tank outputs.

#include <cmath>
#include <map>
#include <sstream>
#include <string>

#include "properties/aircoolant/OutsideLibProperties.h"

namespace tankhand {

constexpr double kM3PerFt3 = 0.028316846592;
constexpr double kKgPerLb = 0.45359237;
constexpr double kJPerBtu = 1055.05585262;
constexpr double kJPerKgK = kJPerBtu * 1.8 / kKgPerLb;  // per Btu/(lb F)

// Mass [kg] of `ft3` of water at `tF` and its cp [J/(kg K)].
struct Water {
    double m, c;
};
inline Water WaterAt(double ft3, double tF, double psia)
{
    const double v = FluidSpecVolume(tF, 0.0, psia, 1, 0);
    return {ft3 * kM3PerFt3 / (v * kM3PerFt3 / kKgPerLb), FluidCp(tF, 0.0, psia, 1, 0) * kJPerKgK};
}

inline double ToC(double f)
{
    return (f - 32.0) / 1.8;
}

inline double ToF(double c)
{
    return c * 1.8 + 32.0;
}

// A cell of an output row by its column title ("0:TAVG"); NaN when absent.
inline double Cell(const std::map<std::string, std::string>& row, const std::string& key)
{
    const auto it = row.find(key);
    return it == row.end() ? NAN : std::stod(it->second);
}

// Sets the value (and, when given, the bounds) of P row `index` of the
// first component in the text of a system file; false without such a row.
inline bool SetParameterRow(std::string& text, int index, double value, const std::string& bounds = "")
{
    std::istringstream in(text);
    std::string out, line;
    bool set = false;
    const std::string head = "P\t" + std::to_string(index) + "\t";
    while (std::getline(in, line)) {
        if (!set && line.rfind(head, 0) == 0) {
            std::stringstream fields(line);
            std::string f[5];
            for (std::string& x : f) std::getline(fields, x, '\t');
            std::ostringstream v;
            v.precision(12);
            v << value;
            line = f[0] + "\t" + f[1] + "\t" + f[2] + "\t" + f[3] + "\t" + f[4] + "\t" + v.str() +
                   (bounds.empty() ? "" : "\t" + bounds) + "\t!";
            set = true;
        }
        out += line + "\n";
    }
    text = out;
    return set;
}

}  // namespace tankhand
