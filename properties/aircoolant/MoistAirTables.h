#pragma once
// Writing the moist-air table set ("AirProp") from the psychrometric
// equations, in the layout WairPropertyDefinition reads (described there).
//
// The rows follow the equations of Psychrometrics.h (Hyland-Wexler
// saturation pressure over ice below 0 degC, enhancement factor 1.0039,
// h = 1.006 t + W (2501 + 1.805 t)) without their temperature limit of
// -60 .. 70 degC, since air tables must reach close to the boiling point.
// Wet bulb and dew point come from the psychrometric wet-bulb relation (over
// ice below 0 degC) and the inverse of the saturation pressure.
//
// A pressure's blocks stop at the last temperature whose saturated air holds
// no more than `maxSaturatedW`: near the boiling point the humidity ratio of
// saturated air grows without bound, and such states belong to no air
// tables.

#include <filesystem>
#include <string>
#include <vector>

// One row of the moist-air tables: T [degC], RH, wet bulb [degC], dew point
// [degC], cp [J/kg K], W [kg/kg dry air], h [J/kg dry air].
struct MoistAirRow {
    double T = 0.0;
    double RH = 0.0;
    double wetBulb = 0.0;
    double dewPoint = 0.0;
    double cp = 0.0;
    double W = 0.0;
    double h = 0.0;
};

// The moist-air state at (T [degC], RH, P [kPa]); RH above 1 is taken as 1.
// False when the pressure does not exceed the vapour pressure.
bool MoistAirTableRow(double T, double RH, double P, MoistAirRow& row);
// Humidity ratio of saturated air; a negative value when P cannot hold it.
double MoistAirSaturatedW(double T, double P);

struct MoistAirTableLayout {
    std::vector<double> pressuresPsia;     // the pressure list, in psia
    std::vector<double> temperatures;      // the blocks [degC], rising
    std::vector<double> humidities;        // the rows of a block, rising, up to 1
    std::vector<double> dryAirTemperatures;  // rows of the dry-air table [degC]
    double maxSaturatedW = 3.0;
};

// The set the build installs: 10 to 16 psia in steps of 0.5 psia plus
// standard pressure 14.696 psia, -60 degC to the boiling region in steps of
// 1 degC.
MoistAirTableLayout StandardMoistAirTables();

// Writes "100", "111<i>", "010<i>" and "200" into `folder` (created when
// missing), binary (".bin") or text (".dat" list, ".tbl" tables). False,
// with a row on HXErrLog, when a file cannot be written or a pressure has no
// table.
bool WriteMoistAirTables(const std::filesystem::path& folder, const MoistAirTableLayout& layout, bool binary);

// A table of `columns` numbers per row: binary as row-major little-endian
// doubles, text as one row per line with 17 significant digits. False, with
// a row on HXErrLog, when the file cannot be written.
bool WritePropertyTable(const std::filesystem::path& path, const std::vector<double>& values, int columns,
                        bool binary);
