/*
 * Computes moist-air states from psychrometric equations and writes them as numbered table files.
 * WriteMoistAirTables walks the pressures of a layout, asks MoistAirSaturatedW whether saturated
 * air can still exist at each temperature, fills the rows through MoistAirTableRow and hands flat
 * row-major vectors to WritePropertyTable. Dew point and wet bulb have no closed form here, so
 * both are found by bisection. Pressures arrive in kPa and are turned into Pa before they meet a
 * vapour pressure.
 */
#include "properties/aircoolant/MoistAirTables.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "base/ErrLog.h"
#include "properties/EnglishSIConversions.h"
#include "properties/aircoolant/Psychrometrics.h"
#include "properties/tables/Spline1d.h"

namespace {

constexpr double kEnhancement = 1.0039;
constexpr double kMolarRatio = 0.62198;
constexpr double kZeroC = 273.15;

// Vapour pressure of saturated air [Pa], enhancement included.
double SaturatedVapour(double tC) { return kEnhancement * SatPressure_Fundamental(tC + kZeroC); }

// Needs Pa above pw: the result grows without bound as they meet and turns negative beyond, so
// callers compare them first. For pw = 2000 and Pa = 101325 it gives 0.62198 * 2000 / 99325 =
// 0.01252.
double HumidityRatioOf(double pw, double Pa) { return kMolarRatio * pw / (Pa - pw); }

// The humidity ratio that the psychrometric wet-bulb relation gives for a
// wet bulb tw at dry bulb t (over ice when tw is below 0 degC).
double WetBulbW(double t, double tw, double Pa)
{
    // At tw = t both branches return Ws itself, because 1.86 - 4.186 = -2.326 and 1.86 - 2.1 =
    // -0.24 make the quotient cancel. The wet-bulb search relies on this at its upper end.
    const double Ws = HumidityRatioOf(SaturatedVapour(tw), Pa);
    if (tw >= 0.0) return ((2501.0 - 2.326 * tw) * Ws - 1.006 * (t - tw)) / (2501.0 + 1.86 * t - 4.186 * tw);
    return ((2830.0 - 0.24 * tw) * Ws - 1.006 * (t - tw)) / (2830.0 + 1.86 * t - 2.1 * tw);
}

// Temperature [degC] at which the saturation pressure (without enhancement)
// is pws [Pa], by bisection below `above` [degC].
double SaturationTemperatureC(double pws, double above)
{
    // The bracket starts at 100 K, so a pws below the saturation pressure there would just return
    // that end. From 98 degC about 45 halvings reach the 1e-11 width; the count of 200 is only a
    // backstop.
    double lo = 100.0 - kZeroC;
    double hi = above;
    for (int i = 0; i < 200 && hi - lo > 1e-11; ++i) {
        const double mid = 0.5 * (lo + hi);
        if (SatPressure_Fundamental(mid + kZeroC) > pws)
            hi = mid;
        else
            lo = mid;
    }
    return 0.5 * (lo + hi);
}

void Append(std::vector<double>& values, std::initializer_list<double> row)
{
    values.insert(values.end(), row.begin(), row.end());
}

}  // namespace

double MoistAirSaturatedW(double T, double P)
{
    const double Pa = 1000.0 * P;
    const double fs = SaturatedVapour(T);
    // Written as a negated comparison so that a NaN also ends in the -1 sentinel.
    if (!(Pa > fs)) return -1.0;
    return HumidityRatioOf(fs, Pa);
}

bool MoistAirTableRow(double T, double RHin, double P, MoistAirRow& row)
{
    const double RH = std::min(RHin, 1.0);
    const double Pa = 1000.0 * P;
    const double pw = RH * SaturatedVapour(T);
    // A NaN or non-positive RH is refused here too, before anything is stored, so `row` keeps its
    // old contents on failure.
    if (!(Pa > pw) || !(RH > 0.0)) return false;
    row.T = T;
    row.RH = RH;
    row.W = HumidityRatioOf(pw, Pa);
    // The equation is in kJ, hence the factor 1000: T = 20 and W = 0.01 give 20.12 + 25.371 =
    // 45.491 kJ/kg, stored as 45491. The cp below is the slope of this h in T at fixed W.
    row.h = 1000.0 * (1.006 * T + row.W * (2501.0 + 1.805 * T));
    row.cp = 1000.0 * (1.006 + 1.805 * row.W);
    // The enhancement factor is left out on both sides of the comparison, where it would cancel.
    // Saturated air takes T itself, free of bisection residue.
    row.dewPoint = RH >= 1.0 ? T : SaturationTemperatureC(RH * SatPressure_Fundamental(T + kZeroC), T);
    // The wet bulb lies between the dew point and the dry bulb, and the W of
    // the wet-bulb relation rises with it.
    double lo = row.dewPoint;
    double hi = T;
    for (int i = 0; i < 200 && hi - lo > 1e-11; ++i) {
        const double mid = 0.5 * (lo + hi);
        if (WetBulbW(T, mid, Pa) > row.W)
            hi = mid;
        else
            lo = mid;
    }
    row.wetBulb = RH >= 1.0 ? T : 0.5 * (lo + hi);
    return true;
}

MoistAirTableLayout StandardMoistAirTables()
{
    MoistAirTableLayout layout;
    for (int k = 0; k <= 12; ++k) {
        const double p = 10.0 + 0.5 * k;
        layout.pressuresPsia.push_back(p);
        // Inserted after 14.5 to keep the list rising. It takes index 10 and moves 15 psia to
        // index 11, which also sets the numbers in the file names.
        if (k == 9) layout.pressuresPsia.push_back(14.696);  // standard atmosphere, between 14.5 and 15
    }
    for (int t = -60; t <= 98; ++t) layout.temperatures.push_back(t);
    // Closer rows where the dew point bends most, at low RH.
    layout.humidities = {0.01, 0.02, 0.03, 0.04, 0.05, 0.06, 0.07, 0.08, 0.09, 0.1, 0.12, 0.14, 0.16, 0.18, 0.2,
                       0.25, 0.3, 0.35, 0.4, 0.45, 0.5, 0.55, 0.6, 0.65, 0.7, 0.75, 0.8, 0.85, 0.9, 0.95, 0.975,
                       0.99, 1.0};
    for (int t = -60; t <= 200; t += 2) layout.dryAirTemperatures.push_back(t);
    return layout;
}

bool WritePropertyTable(const std::filesystem::path& path, const std::vector<double>& values, int columns,
                        bool binary)
{
    static const char* const kWhere = "WritePropertyTable";
    // The test for columns <= 0 must come first, since it guards the remainder against division by
    // zero. An empty vector passes and yields an empty file.
    if (columns <= 0 || values.size() % static_cast<std::size_t>(columns) != 0) {
        HXErrLog.RaiseError(kWhere, TableFile::Format("rows of %d columns expected (%s)", columns,
                                                      path.string().c_str()));
        return false;
    }
    try {
        // Binary mode serves the text form as well, so line ends stay a single "\n" on every
        // platform.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out) {
            HXErrLog.RaiseError(kWhere, TableFile::Format("Can not write %s", path.string().c_str()));
            return false;
        }
        if (binary) {
            std::vector<unsigned char> bytes(values.size() * 8);
            for (std::size_t k = 0; k < values.size(); ++k) {
                const auto bits = std::bit_cast<std::uint64_t>(values[k]);
                // Shifting out the lowest byte first gives little-endian files whatever the byte
                // order of the host.
                for (int b = 0; b < 8; ++b) bytes[k * 8 + static_cast<std::size_t>(b)] =
                    static_cast<unsigned char>(bits >> (8 * b));
            }
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        } else {
            char number[40];
            for (std::size_t k = 0; k < values.size(); ++k) {
                std::snprintf(number, sizeof number, "%.17g", values[k]);
                out << number << ((k + 1) % static_cast<std::size_t>(columns) == 0 ? "\n" : "\t");
            }
        }
        // Buffered data may reach the disk only on closing, so the stream is tested after close,
        // not after the last write.
        out.close();
        if (!out) {
            HXErrLog.RaiseError(kWhere, TableFile::Format("Can not write %s", path.string().c_str()));
            return false;
        }
    } catch (const std::exception&) {
        HXErrLog.RaiseError(kWhere, TableFile::Format("Can not write %s", path.string().c_str()));
        return false;
    }
    return true;
}

bool WriteMoistAirTables(const std::filesystem::path& folder, const MoistAirTableLayout& layout, bool binary)
{
    static const char* const kWhere = "WriteMoistAirTables";
    std::error_code ec;
    // The error code is not examined: a folder that could not be made shows up when the first file
    // fails to open.
    std::filesystem::create_directories(folder, ec);
    const std::string table = binary ? ".bin" : ".tbl";

    std::vector<double> list;
    for (double p : layout.pressuresPsia) list.push_back(p);
    // One extra value follows the last pressure, so 14 pressures make a list of 15 rows.
    list.push_back(-256.0);
    if (!WritePropertyTable(folder / (binary ? "100.bin" : "100.dat"), list, 1, binary)) return false;

    for (std::size_t i = 0; i < layout.pressuresPsia.size(); ++i) {
        const double P = PSItoKPA(layout.pressuresPsia[i]);
        std::vector<double> air;
        std::vector<double> saturated;
        int blocks = 0;
        for (double T : layout.temperatures) {
            const double Ws = MoistAirSaturatedW(T, P);
            // Stopping instead of skipping relies on rising temperatures: once saturated air is
            // too wet, hotter air is as well. The first half of the test catches the -1 sentinel.
            if (!(Ws > 0.0) || Ws > layout.maxSaturatedW) break;
            ++blocks;
            for (double RH : layout.humidities) {
                MoistAirRow r;
                if (!MoistAirTableRow(T, RH, P, r)) {
                    HXErrLog.RaiseError(kWhere, TableFile::Format("no state at T=%lf RH=%lf P=%lf", T, RH, P));
                    return false;
                }
                Append(air, {r.T, r.RH, r.wetBulb, r.dewPoint, r.cp, r.W, r.h});
            }
            MoistAirRow s;
            // The result can be ignored because the check of Ws above has already shown that P
            // exceeds the saturated vapour pressure.
            MoistAirTableRow(T, 1.0, P, s);
            Append(saturated, {s.T, s.W, s.h});
        }
        // Leaves before this pressure's files are written; the list and the files of earlier
        // pressures stay in the folder.
        if (blocks < 2) {
            HXErrLog.RaiseError(kWhere, TableFile::Format("fewer than two temperatures at %lf psia",
                                                          layout.pressuresPsia[i]));
            return false;
        }
        // The file number is the position in pressuresPsia, so the order of that list ties each
        // pressure to its tables.
        const std::string index = std::to_string(i);
        if (!WritePropertyTable(folder / ("111" + index + table), air, 7, binary)) return false;
        if (!WritePropertyTable(folder / ("010" + index + table), saturated, 3, binary)) return false;
    }

    // Dry air at standard pressure, the same at every pressure for the
    // transport properties it carries.
    std::vector<double> dry;
    for (double T : layout.dryAirTemperatures) {
        const double TK = T + kZeroC;
        const double k = 1000.0 * AirConductivity_Fundamental(TK);
        const double mu = AirViscosity_Fundamental(TK);
        const double cp = 1006.0;
        // Ideal-gas density at 101325 Pa, about 1.292 kg/m3 at 0 degC. With cp held constant, the
        // enthalpy column cp * T is zero at 0 degC; the last two columns are the Prandtl number
        // and the kinematic viscosity.
        const double rho = 101325.0 / (287.055 * TK);
        Append(dry, {T, k, mu, cp, rho, cp * T, mu * cp / k, mu / rho});
    }
    return WritePropertyTable(folder / ("200" + table), dry, 8, binary);
}
