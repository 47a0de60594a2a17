// Library values against published property values, one table for moist air
// and the coolants.

#include "tests/velk/VelkCalls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace velktest;

enum class Quantity { W, RH, H, WetBulb, DewPoint, Volume, AirViscosity, AirConductivity, AirCp,
                      Density, Cp, Conductivity, Viscosity, Freezing };

struct Published {
    const char* source;
    // Moist air: fluid 0, p [kPa], T [C], input kind and its value (RH, W or
    // wet bulb [C]). Coolant: fluid id 1 .. 7, T [C], mass percent in x.
    int fluid;
    double p;
    double tC;
    int kind;
    double x;
    Quantity quantity;
    double expected;
    double tolerance;  // absolute, in the unit of the quantity
};

// Sources:
//  A  ASHRAE Fundamentals ch. 1, worked example: 40 C dry bulb, 20 C wet bulb,
//     101.325 kPa.
//  B  saturated air from the handbook's saturation pressure (2.3389 kPa at
//     20 C) and W = 0.621945 pws / (p - pws), h = 1.006 t + W (2501 + 1.86 t).
//  C  an independent evaluation of the ASHRAE psychrometric method.
//  D  dry air at 300 K and 1 atm, heat-transfer textbook property table.
//  E  water at 0.101325 MPa, IAPWS-95 and the IAPWS transport formulations.
//  F  Melinder's secondary-coolant tables, 30 % propylene glycol.
//  G  freezing points: ASHRAE Fundamentals (glycols), CRC Handbook (salts,
//     alcohols), Melinder (calcium chloride).
const Published kTable[] = {
    {"A", 0, 101.325, 40.0, 3, 20.0, Quantity::W, 0.00640, 0.00001},
    {"A", 0, 101.325, 40.0, 3, 20.0, Quantity::H, 56.72, 0.02},
    {"A", 0, 101.325, 40.0, 2, 0.00640, Quantity::WetBulb, 20.0, 0.01},
    {"B", 0, 101.325, 20.0, 1, 1.0, Quantity::W, 0.0146958, 0.000002},
    {"B", 0, 101.325, 20.0, 1, 1.0, Quantity::H, 57.42, 0.01},
    {"B", 0, 101.325, 20.0, 1, 1.0, Quantity::WetBulb, 20.0, 0.001},
    {"B", 0, 101.325, 20.0, 1, 1.0, Quantity::DewPoint, 20.0, 0.001},
    {"C", 0, 101.325, 25.0, 1, 0.5, Quantity::W, 0.009881044, 0.000001},
    {"C", 0, 101.325, 25.0, 1, 0.5, Quantity::H, 50.32196, 0.003},
    {"C", 0, 101.325, 25.0, 1, 0.5, Quantity::WetBulb, 17.88943, 0.002},
    {"C", 0, 101.325, 25.0, 1, 0.5, Quantity::Volume, 0.8580433, 0.00005},
    {"C", 0, 101.325, -10.0, 1, 0.5, Quantity::W, 0.0007986818, 0.0000001},
    {"C", 0, 101.325, -10.0, 1, 0.5, Quantity::WetBulb, -11.6376, 0.002},
    {"C", 0, 101.325, -10.0, 1, 0.5, Quantity::DewPoint, -17.58137, 0.002},
    {"C", 0, 101.325, 50.0, 1, 0.9, Quantity::W, 0.0766304, 0.00001},
    {"C", 0, 101.325, 50.0, 1, 0.9, Quantity::H, 249.0793, 0.03},
    {"C", 0, 84.0, 25.0, 1, 0.5, Quantity::W, 0.01195819, 0.000001},
    {"C", 0, 84.0, 25.0, 1, 0.5, Quantity::H, 55.6135, 0.003},
    {"C", 0, 84.0, 25.0, 1, 0.5, Quantity::WetBulb, 17.44356, 0.002},
    {"C", 0, 84.0, 25.0, 1, 0.5, Quantity::DewPoint, 13.86397, 0.002},
    {"C", 0, 84.0, 25.0, 1, 0.5, Quantity::Volume, 1.038417, 0.00005},
    {"C", 0, 84.0, -10.0, 1, 0.5, Quantity::W, 0.0009636652, 0.0000001},
    {"C", 0, 84.0, -10.0, 1, 0.5, Quantity::H, -7.667798, 0.003},
    {"C", 0, 84.0, -10.0, 1, 0.5, Quantity::WetBulb, -11.87637, 0.002},
    {"C", 0, 84.0, 40.0, 1, 0.3, Quantity::WetBulb, 24.38438, 0.002},
    {"C", 0, 84.0, 40.0, 1, 0.3, Quantity::H, 83.62148, 0.005},
    {"D", 0, 101.325, 26.85, 2, 0.00001, Quantity::AirViscosity, 184.6e-7, 0.1e-7},
    {"D", 0, 101.325, 26.85, 2, 0.00001, Quantity::AirConductivity, 26.3e-3, 0.1e-3},
    {"D", 0, 101.325, 26.85, 2, 0.00001, Quantity::AirCp, 1.007, 0.002},
    {"E", 1, 0, 20.0, 0, 0.0, Quantity::Density, 998.21, 0.05},
    {"E", 1, 0, 20.0, 0, 0.0, Quantity::Cp, 4.1841, 0.002},
    {"E", 1, 0, 20.0, 0, 0.0, Quantity::Viscosity, 1.0016e-3, 0.0005e-3},
    {"E", 1, 0, 20.0, 0, 0.0, Quantity::Conductivity, 0.5980, 0.0003},
    {"E", 1, 0, 50.0, 0, 0.0, Quantity::Density, 988.03, 0.05},
    {"E", 1, 0, 50.0, 0, 0.0, Quantity::Cp, 4.1806, 0.003},
    {"E", 1, 0, 80.0, 0, 0.0, Quantity::Density, 971.79, 0.05},
    {"E", 1, 0, 80.0, 0, 0.0, Quantity::Cp, 4.1964, 0.003},
    {"E", 1, 0, 20.0, 0, 0.0, Quantity::Freezing, 0.0, 1e-6},
    {"F", 2, 0, 1.0, 0, 30.0, Quantity::Density, 1031.242, 1.5},
    {"F", 2, 0, 1.0, 0, 30.0, Quantity::Cp, 3.805373, 0.015},
    {"F", 2, 0, 21.0, 0, 30.0, Quantity::Density, 1023.323, 1.5},
    {"F", 2, 0, 21.0, 0, 30.0, Quantity::Cp, 3.859702, 0.015},
    {"F", 2, 0, 61.0, 0, 30.0, Quantity::Density, 1000.5, 1.5},
    {"F", 2, 0, 61.0, 0, 30.0, Quantity::Cp, 3.964886, 0.015},
    {"G", 2, 0, 20.0, 0, 20.0, Quantity::Freezing, -7.1, 0.3},
    {"G", 2, 0, 20.0, 0, 30.0, Quantity::Freezing, -12.7, 0.3},
    {"G", 3, 0, 20.0, 0, 20.0, Quantity::Freezing, -7.9, 0.3},
    {"G", 4, 0, 20.0, 0, 10.0, Quantity::Freezing, -6.56, 0.2},
    {"G", 4, 0, 20.0, 0, 20.0, Quantity::Freezing, -16.46, 0.2},
    {"G", 5, 0, 20.0, 0, 20.0, Quantity::Freezing, -18.26, 0.2},
    {"G", 6, 0, 20.0, 0, 20.0, Quantity::Freezing, -15.0, 0.3},
    {"G", 7, 0, 20.0, 0, 10.0, Quantity::Freezing, -4.4, 0.2},
};

double Value(const Published& row)
{
    if (row.fluid == 0) {
        const Air a = CallAir(row.p, row.tC, row.kind, row.x);
        EXPECT_EQ(a.flag, VELK_AIR_OK);
        switch (row.quantity) {
        case Quantity::W: return a.w;
        case Quantity::RH: return a.rh;
        case Quantity::H: return a.h;
        case Quantity::WetBulb: return a.wetBulbC;
        case Quantity::DewPoint: return a.dewPointC;
        case Quantity::Volume: return a.volume;
        case Quantity::AirViscosity: return a.viscosity;
        case Quantity::AirConductivity: return a.conductivity;
        case Quantity::AirCp: return a.cp;
        default: break;
        }
    } else {
        const Coolant c = CallCoolant(row.fluid, row.tC, row.x);
        EXPECT_EQ(c.error, VELK_COOLANT_OK);
        switch (row.quantity) {
        case Quantity::Density: return c.density;
        case Quantity::Cp: return c.cp;
        case Quantity::Conductivity: return c.conductivity;
        case Quantity::Viscosity: return c.viscosity;
        case Quantity::Freezing: return c.freezingC;
        default: break;
        }
    }
    ADD_FAILURE() << "quantity does not belong to the fluid";
    return NAN;
}

TEST(VelkHandbook, LibraryMatchesPublishedValues)
{
    for (const Published& row : kTable) {
        SCOPED_TRACE(std::string("source ") + row.source + " fluid " + std::to_string(row.fluid) + " T " +
                     std::to_string(row.tC) + " x " + std::to_string(row.x) + " quantity " +
                     std::to_string(static_cast<int>(row.quantity)));
        EXPECT_NEAR(Value(row), row.expected, row.tolerance);
    }
}

}  // namespace
