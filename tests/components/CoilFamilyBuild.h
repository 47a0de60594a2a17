#pragma once
// The generated-circuitry, curve-fit, coolant and microchannel coils built
// by the system builder from their fixtures (tests/fixtures/components/
// FTCoil004.sys ... MHXCoil005.sys) in a temporary working folder, through
// the fin-and-tube coil's builder (FTCoilBuild.h). Rows given by a test
// replace the fixture's rows of the same records; `drop` removes P or V
// rows of a range of records, so that those records stay unset (or, for
// variables, free).

#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "components/hx/FTCoil.h"
#include "tests/components/FTCoilBuild.h"
#include "tests/support/SystemRun.h"

namespace coilfamilytest {

struct Dropped {
    char Row = 'P';  // 'P' parameters, 'V' variables
    int First = -1;
    int Last = -2;
};

// The data files the fixtures name, copied into every working folder.
inline std::map<std::string, std::string> FamilyFiles()
{
    return {{"microchannel_passes.txt", "coil/microchannel_passes.txt"},
            {"coil_fit_condenser.txt", "components/coil_fit_condenser.txt"},
            {"coil_fit_evaporator_only.txt", "components/coil_fit_evaporator_only.txt"},
            {"coil_fit_too_short.txt", "components/coil_fit_too_short.txt"},
            {"boundary_set1.txt", "coil/boundary_set1.txt"},
            {"boundary_set2.txt", "coil/boundary_set2.txt"}};
}

// The first two fields of a row ("P\t22"), the record it sets.
inline std::string RowKey(const std::string& line)
{
    return line.substr(0, line.find('\t', line.find('\t') + 1));
}

// The fixture's text without its `drop.Row` rows of records drop.First ..
// drop.Last and without the rows of the records `extra` sets (a P row of an
// integer record keeps a real value set before it), then `extra`.
inline std::string FamilyText(const std::string& fixture, const std::string& extra = "", Dropped drop = {})
{
    std::set<std::string> replaced;
    std::istringstream rows(extra);
    std::string line;
    while (std::getline(rows, line)) replaced.insert(RowKey(line));
    std::istringstream in(miratest::ReadFile(miratest::Fixture("components/" + fixture)));
    std::string text;
    while (std::getline(in, line)) {
        if (line.size() > 2 && line[0] == drop.Row && line[1] == '\t') {
            const int index = std::stoi(line.substr(2));
            if (index >= drop.First && index <= drop.Last) continue;
        }
        if (line.size() > 2 && line[1] == '\t' && replaced.count(RowKey(line)) != 0) continue;
        text += line + "\n";
    }
    return text + extra;
}

inline std::unique_ptr<ftcoiltest::BuiltCoil> BuildFamily(const std::string& fixture, const std::string& extra = "",
                                                          Dropped drop = {})
{
    return ftcoiltest::Build(FamilyText(fixture, extra, drop), FamilyFiles());
}

// A P row of an integer or real record, or a V row that fixes a variable.
inline std::string IntRow(int index, const std::string& key, int value)
{
    return "P\t" + std::to_string(index) + "\ti\t" + key + "\t0\t" + std::to_string(value) + "\t!\n";
}
inline std::string RealRow(int index, const std::string& key, const std::string& value)
{
    return "P\t" + std::to_string(index) + "\td\t" + key + "\t0\t" + value + "\t!\n";
}
inline std::string FixedRow(int index, const std::string& key, const std::string& value)
{
    return "V\t" + std::to_string(index) + "\ti\t" + key + "\t0\ty\t" + value + "\t!\n";
}

// The air's heat [Btu/h] of coil `c` of a solved system from its states:
// moist-air enthalpy per unit of dry air h = 1.006 t + W (2501 + 1.86 t)
// [kJ/kg], t in C (ASHRAE Handbook of Fundamentals, psychrometrics), for
// the air flow, which counts dry air.
inline double AirHeat(comptest::SystemRunner& s, int c)
{
    const auto h = [](double F, double W) {
        const double t = (F - 32.0) / 1.8;
        return 1.006 * t + W * (2501.0 + 1.86 * t);
    };
    const double dh = h(s.Value(c, FTCoil003::TO_FLD), s.Value(c, FTCoil003::HUMO)) -
                      h(s.Value(c, FTCoil003::TI_FLD), s.Value(c, FTCoil003::HUMI));
    return s.Value(c, FTCoil003::FLD_FLOW_RATE) * dh * 1000.0 / 2326.0;
}

}  // namespace coilfamilytest
