#pragma once
// Writing the coolant table set ("Coolant") from the coolant correlations of
// the outside library, in the layout CoolantPropertyDefinition reads
// (described there).
//
// Every property comes from GLYWPROPDLL in English units, converted to SI
// with the factors the table functions use for the same library's answers.
// The enthalpy is the integral of cp from 0 degF (-17.78 degC), the state at
// which the library's fall-back enthalpy c * T[degF] is zero, so that a
// table value and its fall-back agree; below the first tabulated state the
// cp of that state is taken as constant. A solution block (one
// concentration) starts at its freezing point, where the library's range
// starts; the last column holds that freezing point [degC].

#include <filesystem>
#include <vector>

struct CoolantTableLayout {
    double waterTmin = 0.0;    // degC
    double waterTmax = 150.0;  // degC
    double waterStep = 1.0;    // K
    double solutionStep = 2.0;  // K between the rows of a block
    int concentrationSteps = 10;  // blocks per solution, less one
};

// Highest mass fraction and highest temperature [degC] of the library's
// range for solution id 1 .. 6 (propylene glycol ... ethyl alcohol).
double CoolantMaxConcentration(int id);
double CoolantMaxTemperature(int id);

// Writes "Water" and the six solution files into `folder` (created when
// missing), binary (".bin") or text (".tbl"). False, with a row on HXErrLog,
// when the library refuses a state or a file cannot be written.
bool WriteCoolantTables(const std::filesystem::path& folder, const CoolantTableLayout& layout, bool binary);
