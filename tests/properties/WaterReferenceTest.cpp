// Water as a coolant against IAPWS-95 (tests/fixtures/water/iapws95_liquid.txt,
// computed from the formulation's published coefficients, source named
// there): heat capacity, and enthalpy differences between every pair of
// tabulated temperatures from 33 to 200 F at 14.7 and at 150 psia, through
// each path a component takes: the English wrapper (selectors 2 and 3), the
// SI FluidProperty on the library and on the coolant tables. Enthalpy as
// cp(T) T would miss the chilled-water differences by 1 %.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/InstallFolder.h"
#include "properties/aircoolant/OutsideLibProperties.h"
#include "properties/exports/FluidPropertyExports.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr double kKJPerBtuLbm = 2.326;
constexpr double kKJPerKgKPerBtuLbmF = 4.1868;
constexpr double kKPaPerPsia = 6.894757293168361;
constexpr int kWater = 1;  // the library's and FluidProperty's id

struct Reference {
    double tF, pPsia, h, cp;  // degF, psia, kJ/kg, kJ/(kg K)
};

std::vector<Reference> ReadReference()
{
    std::ifstream in(miratest::Fixture("water/iapws95_liquid.txt"));
    std::vector<Reference> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Reference r{};
        if (fields >> r.tF >> r.pPsia >> r.h >> r.cp) rows.push_back(r);
    }
    return rows;
}

double Kelvin(double tF) { return (tF - 32.0) / 1.8 + 273.15; }

// The library takes no pressure: its water is the liquid at one
// atmosphere. At 150 psia and 33 F the liquid's own cp lies 0.106 % below
// that; everywhere else in the range the difference is under 0.1 %.
double CpTolerance(const Reference& r) { return r.pPsia > 100.0 && r.tF < 35.0 ? 1.1e-3 : 1e-3; }

struct EnthalpyPath {
    const char* Name;
    double (*H)(double tF, double pPsia);  // [kJ/kg]
};

const EnthalpyPath kPaths[] = {
    {"CoolantProperty", [](double t, double p) { return CoolantProperty(t, 0.0, p, kWater, 3) * kKJPerBtuLbm; }},
    {"FluidEnthalpy", [](double t, double p) { return FluidEnthalpy(t, 0.0, p, kWater, 0) * kKJPerBtuLbm; }},
    {"FluidProperty library",
     [](double t, double p) { return FluidProperty(kWater, 3, Kelvin(t), 0.0, p * kKPaPerPsia * 1000.0, 0, 0) / 1000.0; }},
    {"FluidProperty tables",
     [](double t, double p) {
         return FluidProperty(kWater, 3, Kelvin(t), 0.0, p * kKPaPerPsia * 1000.0, 0, 200) / 1000.0;
     }},
};

TEST(WaterReference, HeatCapacityMeetsIapws95)
{
    const std::vector<Reference> rows = ReadReference();
    ASSERT_EQ(rows.size(), 34u) << "17 temperatures at two pressures";
    for (const Reference& r : rows) {
        SCOPED_TRACE(std::to_string(r.tF) + " F, " + std::to_string(r.pPsia) + " psia");
        const double english = CoolantProperty(r.tF, 0.0, r.pPsia, kWater, 2) * kKJPerKgKPerBtuLbmF;
        EXPECT_NEAR(english / r.cp, 1.0, CpTolerance(r));
        const double si = FluidProperty(kWater, 2, Kelvin(r.tF), 0.0, r.pPsia * kKPaPerPsia * 1000.0, 0, 0) / 1000.0;
        EXPECT_NEAR(si / r.cp, 1.0, CpTolerance(r));
    }
}

TEST(WaterReference, EnthalpyDifferencesMeetIapws95OnEveryPath)
{
    ReadInstallFolder();
    const std::vector<Reference> rows = ReadReference();
    ASSERT_EQ(rows.size(), 34u);
    for (const EnthalpyPath& path : kPaths) {
        double worst = 0.0;
        std::string where;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const double hi = path.H(rows[i].tF, rows[i].pPsia);
            for (std::size_t j = i + 1; j < rows.size(); ++j) {
                if (rows[j].pPsia != rows[i].pPsia) continue;
                const double dh = path.H(rows[j].tF, rows[j].pPsia) - hi;
                const double ratio = dh / (rows[j].h - rows[i].h);
                if (std::fabs(ratio - 1.0) > worst) {
                    worst = std::fabs(ratio - 1.0);
                    where = std::to_string(rows[i].tF) + " to " + std::to_string(rows[j].tF) + " F at " +
                            std::to_string(rows[i].pPsia) + " psia";
                }
            }
        }
        EXPECT_LT(worst, 1e-3) << path.Name << ": worst " << worst << " from " << where;
    }
}

// The two chilled-water spans and the hot-water span where cp(T) T strays
// most, named: the enthalpy rise is the heat capacity's integral, so its
// mean slope lies between the heat capacities at the ends.
TEST(WaterReference, EnthalpyRiseFollowsTheHeatCapacity)
{
    const double spans[][2] = {{45.0, 54.0}, {50.0, 90.0}, {116.0, 140.0}};
    for (const auto& span : spans) {
        const double a = span[0], b = span[1];
        const double slope =
            (CoolantProperty(b, 0.0, 14.7, kWater, 3) - CoolantProperty(a, 0.0, 14.7, kWater, 3)) / (b - a);
        const double cpa = CoolantProperty(a, 0.0, 14.7, kWater, 2), cpb = CoolantProperty(b, 0.0, 14.7, kWater, 2);
        EXPECT_GE(slope, std::min(cpa, cpb) * (1.0 - 1e-6)) << a << " to " << b << " F";
        EXPECT_LE(slope, std::max(cpa, cpb) * (1.0 + 1e-6)) << a << " to " << b << " F";
    }
}

}  // namespace
