#pragma once
// A synthetic but self-consistent refrigerant table set for the property
// tests, written in the layout the refrigerant definition reads:
// <install>/PropTables/<name>/<stem>001.bin ... 008.bin (009 and 010 for a
// blend). The fluid is analytic:
//   - saturation: Clausius-Clapeyron with a latent heat that falls linearly
//     with temperature, L(T) = L0 + (cpv - cpl)(T - T0), integrated exactly;
//   - vapour: ideal gas of constant cp, h = L0 + cpv (T - T0);
//   - liquid: incompressible of constant cp, h = cpl (T - T0);
//   - a blend variant: the bubble line lies `glide` K below the dew line and
//     the two-phase temperature runs Tb + glide (2X - X^2), not linearly.
// Enthalpies are linear in T along every single-phase block, so the tables
// reproduce them exactly, and the entropies meet the Clausius-Clapeyron
// relation s_v - s_l = L / T on the saturation line.

#include <filesystem>
#include <string>

namespace miratest {

struct SyntheticFluid {
    std::string name = "R22";       // folder name below PropTables
    double molarMass = 86.468;      // [g/mol]
    double latentHeat = 200000.0;   // L0 at T0 [J/kg]
    double cpLiquid = 1200.0;       // [J/kg K]
    double cpVapour = 700.0;        // [J/kg K]
    double referenceT = 273.15;     // T0 [K]
    double referenceP = 500.0;      // dew pressure at T0 [kPa]
    double liquidDensity = 1200.0;  // [kg/m3]
    double enthalpyOffset = 0.0;    // added to every h and u [J/kg]
    double glide = 0.0;             // dew minus bubble temperature [K]; > 0 makes a blend
    double tMinSat = -40.0;         // saturation rows [C]
    double tMaxSat = 70.0;
    double tStepSat = 2.0;
    double superheatSpan = 80.0;    // superheated rows Td .. Td + span [K]
    double superheatStep = 5.0;
    double subcooledMin = -60.0;    // subcooled rows subcooledMin .. Tb [C]
    double subcooledStep = 5.0;
    // cp of the superheated-transport table: cpVapour + slope (T - pivot);
    // a steep slope makes it negative close to the saturation line.
    double cpSlopeVapour = 0.0;
    double cpPivot = 0.0;

    bool IsBlend() const { return glide > 0.0; }
    double GasConstant() const { return 8314.46 / molarMass; }  // [J/kg K]

    // Saturation, T in C, P in kPa.
    double DewPressure(double T) const;
    double BubblePressure(double T) const { return DewPressure(T + glide); }
    double DewTemperature(double P) const;
    double BubbleTemperature(double P) const { return DewTemperature(P) - glide; }
    double MinPressure() const { return DewPressure(tMinSat); }
    double MaxPressure() const { return DewPressure(tMaxSat); }

    // Single phase.
    double LiquidEnthalpy(double T) const;
    double LiquidEntropy(double T) const;
    double LiquidVolume() const { return 1.0 / liquidDensity; }
    double LiquidInternalEnergy(double T, double P) const { return LiquidEnthalpy(T) - P * 1000.0 * LiquidVolume(); }
    double VapourEnthalpy(double T) const;
    double VapourEntropy(double T, double P) const;
    double VapourVolume(double T, double P) const;
    double VapourInternalEnergy(double T) const;
    double VapourTemperatureOfEnthalpy(double h) const;
    double LiquidTemperatureOfEnthalpy(double h) const;

    // Two-phase at the dew pressure P.
    double TwoPhaseTemperature(double P, double X) const;
    double TwoPhaseEnthalpy(double P, double X) const;

    // Transport.
    double VapourConductivity(double T) const { return 0.010 + 6e-5 * T; }
    double VapourViscosity(double T) const { return 1.2e-5 + 4e-8 * T; }
    double VapourCp(double T) const { return cpVapour + cpSlopeVapour * (T - cpPivot); }
    double LiquidConductivity(double T) const { return 0.095 - 2.5e-4 * T; }
    double LiquidViscosity(double T) const { return 2.5e-4 - 1.5e-6 * T; }
    double SurfaceTension(double T) const { return 0.012 - 1e-4 * T; }
    // Two-phase surface tension of the blend table (not linear in X).
    double TwoPhaseTension(double P, double X) const;
};

// Writes the set into <install>/PropTables/<fluid.name>/<stem>NNN.bin (stem
// defaults to the name) and returns that folder.
std::filesystem::path WriteSyntheticTableSet(const std::filesystem::path& installFolder, const SyntheticFluid& fluid,
                                             const std::string& stem = "");

// The tab-separated ".DEF" line of a user fluid (thirteen fields, as the
// table generator writes it).
std::string SyntheticDefinitionLine(const SyntheticFluid& fluid, double criticalPressure, double criticalTemperature);

}  // namespace miratest
