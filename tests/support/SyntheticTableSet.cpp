/*
 * Turns the constants of a SyntheticFluid into a complete set of binary property tables and a
 * matching definition line. The property methods are the closed forms; the row builders sample
 * them over the saturation and single-phase grids, and WriteSyntheticTableSet sends the rows to
 * numbered files. DewPressure ties the set together: saturated, single-phase and blend rows all
 * take their pressure from it, directly or through BubblePressure, and DewTemperature inverts it.
 * Column order is part of the file layout, so a change in a row builder changes what a reader
 * finds.
 */
#include "tests/support/SyntheticTableSet.h"

#include <cmath>
#include <cstdio>

#include "tests/support/TableWriter.h"

namespace miratest {

namespace {
constexpr double kKelvin = 273.15;
}

double SyntheticFluid::DewPressure(double T) const
{
    const double Tk = T + kKelvin;
    const double dcp = cpVapour - cpLiquid;
    const double R = GasConstant();
    // Integral of L(T) / (R T^2) from referenceT to Tk, with L(T) = latentHeat + dcp (T -
    // referenceT). Both terms vanish at referenceT, so the result there is referenceP: 500 kPa at
    // 0 C with the defaults, and about 126 kPa at -40 C.
    const double lnRatio = (latentHeat - dcp * referenceT) / R * (1.0 / referenceT - 1.0 / Tk) +
                           dcp / R * std::log(Tk / referenceT);
    return referenceP * std::exp(lnRatio);
}

// P must be positive for the logarithm, and L must stay away from zero, as it divides the step.
// With the defaults L drops 500 J/kg per K, from 200000 at 0 C to 165000 at 70 C.
double SyntheticFluid::DewTemperature(double P) const
{
    // Newton on ln P(T); d ln P / dT = L(T) / (R T^2).
    double T = referenceT - kKelvin;
    for (int i = 0; i < 100; ++i) {
        const double Tk = T + kKelvin;
        const double L = latentHeat + (cpVapour - cpLiquid) * (Tk - referenceT);
        const double f = std::log(DewPressure(T) / P);
        const double step = f / (L / (GasConstant() * Tk * Tk));
        T -= step;
        // Tested after the update, so the last small step is included. If 100 rounds do not reach
        // the tolerance, the latest T is returned without any signal.
        if (std::fabs(step) < 1e-12) break;
    }
    return T;
}

double SyntheticFluid::LiquidEnthalpy(double T) const { return cpLiquid * (T + kKelvin - referenceT) + enthalpyOffset; }

// Zero at referenceT. The enthalpy offset does not enter the entropies, so shifting it leaves them
// unchanged.
double SyntheticFluid::LiquidEntropy(double T) const { return cpLiquid * std::log((T + kKelvin) / referenceT); }

double SyntheticFluid::VapourEnthalpy(double T) const
{
    return latentHeat + cpVapour * (T + kKelvin - referenceT) + enthalpyOffset;
}

double SyntheticFluid::VapourEntropy(double T, double P) const
{
    // The first term is the entropy of evaporation at referenceT, about 732 J/kg K with the
    // defaults; the others add heating at constant pressure and the ideal-gas pressure term. A
    // lower P therefore raises the entropy at the same T.
    return latentHeat / referenceT + cpVapour * std::log((T + kKelvin) / referenceT) -
           GasConstant() * std::log(P / referenceP);
}

double SyntheticFluid::VapourVolume(double T, double P) const { return GasConstant() * (T + kKelvin) / (P * 1000.0); }

// For an ideal gas P v equals R T, so u = h - R T needs no pressure argument.
double SyntheticFluid::VapourInternalEnergy(double T) const { return VapourEnthalpy(T) - GasConstant() * (T + kKelvin); }

double SyntheticFluid::VapourTemperatureOfEnthalpy(double h) const
{
    return (h - enthalpyOffset - latentHeat) / cpVapour + referenceT - kKelvin;
}

double SyntheticFluid::LiquidTemperatureOfEnthalpy(double h) const
{
    return (h - enthalpyOffset) / cpLiquid + referenceT - kKelvin;
}

double SyntheticFluid::TwoPhaseTemperature(double P, double X) const
{
    const double Td = DewTemperature(P);
    const double Tb = Td - glide;
    // Equals Tb at X = 0 and Td at X = 1, but bows upward between them: a glide of 6 K puts X =
    // 0.5 at Tb + 4.5 K, not Tb + 3 K. This exposes code that assumes a linear glide.
    return Tb + glide * (2.0 * X - X * X);
}

double SyntheticFluid::TwoPhaseEnthalpy(double P, double X) const
{
    const double Td = DewTemperature(P);
    // At a dew pressure P, the bubble point lies at Td - glide, so both end enthalpies belong to
    // the same pressure.
    const double hl = LiquidEnthalpy(Td - glide);
    const double hv = VapourEnthalpy(Td);
    return hl + (hv - hl) * X;
}

double SyntheticFluid::TwoPhaseTension(double P, double X) const
{
    const double Td = DewTemperature(P);
    const double sl = SurfaceTension(Td - glide);
    const double sv = SurfaceTension(Td);
    // The last term is zero at both ends and peaks at 0.0005 for X = 0.5, so the table still meets
    // the saturated values.
    return sl + (sv - sl) * X + 0.002 * X * (1.0 - X);
}

namespace {

TableRows SaturatedThermo(const SyntheticFluid& f, bool vapour)
{
    TableRows rows;
    // The small slack keeps the last row when repeated addition overshoots tMaxSat slightly. The
    // defaults give 56 rows, from -40 to 70 C.
    for (double Ts = f.tMinSat; Ts <= f.tMaxSat + 1e-9; Ts += f.tStepSat) {
        if (vapour) {
            const double P = f.DewPressure(Ts);
            const double v = f.VapourVolume(Ts, P);
            rows.push_back({P, Ts, f.VapourEnthalpy(Ts), v, f.VapourEntropy(Ts, P), f.VapourInternalEnergy(Ts), 1.0 / v});
        } else {
            // Ts is the bubble temperature here. For a blend, the liquid row therefore has a
            // higher pressure than the vapour row of the same Ts; without glide the two agree.
            const double P = f.BubblePressure(Ts);
            rows.push_back({P, Ts, f.LiquidEnthalpy(Ts), f.LiquidVolume(), f.LiquidEntropy(Ts),
                            f.LiquidInternalEnergy(Ts, P), f.liquidDensity});
        }
    }
    return rows;
}

TableRows SaturatedTransport(const SyntheticFluid& f, bool vapour)
{
    TableRows rows;
    for (double Ts = f.tMinSat; Ts <= f.tMaxSat + 1e-9; Ts += f.tStepSat) {
        if (vapour) {
            const double P = f.DewPressure(Ts);
            const double k = f.VapourConductivity(Ts);
            const double mu = f.VapourViscosity(Ts);
            const double cp = f.VapourCp(Ts);
            // The last two columns are the Prandtl number and the kinematic viscosity, computed
            // from the same k, mu and cp as the row so that they stay consistent.
            rows.push_back({P, k, mu, cp, f.SurfaceTension(Ts), mu * cp / k, mu * f.VapourVolume(Ts, P)});
        } else {
            const double P = f.BubblePressure(Ts);
            const double k = f.LiquidConductivity(Ts);
            const double mu = f.LiquidViscosity(Ts);
            rows.push_back({P, k, mu, f.cpLiquid, f.SurfaceTension(Ts), mu * f.cpLiquid / k, mu * f.LiquidVolume()});
        }
    }
    return rows;
}

// Single-phase blocks at the dew pressures of the saturation rows.
template <class RowFn>
TableRows SinglePhase(const SyntheticFluid& f, bool vapour, RowFn row)
{
    TableRows rows;
    for (double Ts = f.tMinSat; Ts <= f.tMaxSat + 1e-9; Ts += f.tStepSat) {
        const double P = f.DewPressure(Ts);
        if (vapour) {
            // Each block begins with its saturated vapour row.
            for (double T = Ts; T <= Ts + f.superheatSpan + 1e-9; T += f.superheatStep) rows.push_back(row(P, T));
        } else {
            const double Tb = Ts - f.glide;
            double T = f.subcooledMin;
            // Stops short of Tb so that the saturated row added next never nearly repeats a grid
            // row. With the defaults and Tb = -40, the rows are -60, -55, -50, -45 and then -40.
            // If subcooledMin is not below Tb - 0.5, the block holds the saturated row alone.
            for (; T < Tb - 0.5; T += f.subcooledStep) rows.push_back(row(P, T));
            rows.push_back(row(P, Tb));  // and each liquid block ends with the saturated row
        }
    }
    return rows;
}

}  // namespace

std::filesystem::path WriteSyntheticTableSet(const std::filesystem::path& installFolder, const SyntheticFluid& f,
                                             const std::string& stemIn)
{
    // The stem changes only the file names; the folder still carries the fluid's name.
    const std::string stem = stemIn.empty() ? f.name : stemIn;
    const std::filesystem::path folder = installFolder / "PropTables" / f.name;
    std::filesystem::create_directories(folder);
    auto file = [&](int n) {
        char number[8];
        std::snprintf(number, sizeof number, "%03d", n);
        return folder / (stem + number + ".bin");
    };

    // Files 1 to 8 alternate vapour (odd) and liquid (even): saturated thermodynamic, saturated
    // transport, then the single-phase tables in the same order.
    WriteBinaryTable(file(1), SaturatedThermo(f, true));
    WriteBinaryTable(file(2), SaturatedThermo(f, false));
    WriteBinaryTable(file(3), SaturatedTransport(f, true));
    WriteBinaryTable(file(4), SaturatedTransport(f, false));
    WriteBinaryTable(file(5), SinglePhase(f, true, [&](double P, double T) {
                         const double v = f.VapourVolume(T, P);
                         return std::vector<double>{P, T, f.VapourEnthalpy(T), v, f.VapourEntropy(T, P),
                                                    f.VapourInternalEnergy(T), 1.0 / v};
                     }));
    WriteBinaryTable(file(6), SinglePhase(f, false, [&](double P, double T) {
                         return std::vector<double>{P, T, f.LiquidEnthalpy(T), f.LiquidVolume(), f.LiquidEntropy(T),
                                                    f.LiquidInternalEnergy(T, P), f.liquidDensity};
                     }));
    // Single-phase transport rows hold T in the second column and no surface tension, unlike the
    // saturated ones.
    WriteBinaryTable(file(7), SinglePhase(f, true, [&](double P, double T) {
                         const double k = f.VapourConductivity(T);
                         const double mu = f.VapourViscosity(T);
                         const double cp = f.VapourCp(T);
                         return std::vector<double>{P, T, k, mu, cp, mu * cp / k, mu * f.VapourVolume(T, P)};
                     }));
    WriteBinaryTable(file(8), SinglePhase(f, false, [&](double P, double T) {
                         const double k = f.LiquidConductivity(T);
                         const double mu = f.LiquidViscosity(T);
                         return std::vector<double>{P, T, k, mu, f.cpLiquid, mu * f.cpLiquid / k, mu * f.LiquidVolume()};
                     }));
    // Only a blend gets these two tables, since without glide the temperature does not vary with
    // quality at a given pressure.
    if (f.IsBlend()) {
        TableRows thermo;
        TableRows tension;
        for (double Ts = f.tMinSat; Ts <= f.tMaxSat + 1e-9; Ts += f.tStepSat) {
            const double P = f.DewPressure(Ts);
            const double Tb = Ts - f.glide;
            const double vl = f.LiquidVolume();
            const double vv = f.VapourVolume(Ts, P);
            const double sl = f.LiquidEntropy(Tb);
            const double sv = f.VapourEntropy(Ts, P);
            for (int i = 0; i <= 20; ++i) {
                // Dividing the integer index gives exactly 0 and 1 at the ends, with 21 rows per
                // pressure.
                const double X = i / 20.0;
                const double h = f.TwoPhaseEnthalpy(P, X);
                const double v = vl + (vv - vl) * X;
                // Volume and entropy are mixed linearly in X. The internal energy follows as h - P
                // v with P in Pa, and the density is the reciprocal of the mixed volume, so it is
                // not linear in X.
                thermo.push_back({P, X, f.TwoPhaseTemperature(P, X), h, v, sl + (sv - sl) * X, h - P * 1000.0 * v,
                                  1.0 / v});
                tension.push_back({P, X, f.TwoPhaseTension(P, X)});
            }
        }
        WriteBinaryTable(file(9), thermo);
        WriteBinaryTable(file(10), tension);
    }
    return folder;
}

std::string SyntheticDefinitionLine(const SyntheticFluid& f, double criticalPressure, double criticalTemperature)
{
    char line[512];
    // The pressure limits are dew pressures at the ends of the saturation range. The tenth field
    // is the hottest superheated row, 70 + 80 = 150 C with the defaults.
    std::snprintf(line, sizeof line, "%.10g\t%.10g\t%.10g\t%.10g\t%.10g\t%.10g\t%.10g\t%d\t%.10g\t%.10g\t%s\t%s\t%s\n",
                  criticalPressure, criticalTemperature, f.molarMass, f.MinPressure(), f.MaxPressure(), f.tMinSat,
                  f.tMaxSat, f.IsBlend() ? 1 : 0, f.subcooledMin, f.tMaxSat + f.superheatSpan, f.name.c_str(),
                  "synthetic", "none");
    return line;
}

}  // namespace miratest
