#pragma once
// The rated fin-and-tube coil as an FTCoil003 built by the system builder
// from tests/fixtures/components/FTCoil003.sys (with its circuitry file) in a
// temporary working folder, with rows of the file replaced by a test.

#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "base/ErrLog.h"
#include "components/hx/FTCoil.h"
#include "tests/support/SystemRun.h"
#include "tests/support/TestSupport.h"

namespace ftcoiltest {

struct BuiltCoil {
    miratest::ScopedWorkDir Dir;
    std::unique_ptr<comptest::SystemRunner> Runner;
    int Status = -1;  // the build's result
    FTCoil003* Coil = nullptr;
    // The system's log and the coil model's.
    std::string Log() const { return Runner->System().GetLog().GetText() + HXErrLog.GetText(); }
};

// The fixture's text with every row whose first two fields are a key of
// `rows` ("P\t2", "V\t21") replaced by its value (an empty value drops the
// row); rows the fixture does not have are appended, then `extra`. Rows end
// in "\t!" as the reader needs.
inline std::string FixtureText(const std::map<std::string, std::string>& rows, const std::string& extra = "")
{
    std::istringstream in(miratest::ReadFile(miratest::Fixture("components/FTCoil003.sys")));
    std::string out;
    std::string line;
    std::map<std::string, std::string> left = rows;
    while (std::getline(in, line)) {
        const std::size_t second = line.find('\t', line.find('\t') + 1);
        const auto it = rows.find(line.substr(0, second));
        if (it == rows.end()) {
            out += line + "\n";
            continue;
        }
        if (!it->second.empty()) out += it->second + "\t!\n";
        left.erase(it->first);
    }
    for (const auto& [key, row] : left)
        if (!row.empty()) out += row + "\t!\n";
    return out + extra;
}

// Builds the coil of `text` (the fixture when empty) with R410A; `files`
// copies more fixtures (working-folder name -> path below tests/fixtures).
inline std::unique_ptr<BuiltCoil> Build(const std::string& text = "",
                                        const std::map<std::string, std::string>& files = {})
{
    auto b = std::make_unique<BuiltCoil>();
    for (const auto& [name, fixture] : files) miratest::WriteFile(name, miratest::ReadFile(miratest::Fixture(fixture)));
    miratest::WriteFile("FTCoil003.sys", text.empty() ? FixtureText({}) : text);
    miratest::WriteFile("FTCoil003.circ", miratest::ReadFile(miratest::Fixture("components/FTCoil003.circ")));
    comptest::WriteControlFile("FTCoil003.sys", "R410A");
    b->Runner = std::make_unique<comptest::SystemRunner>();
    b->Status = b->Runner->System().GetSystemCtrl("SystemConfig.dat");
    b->Coil = dynamic_cast<FTCoil003*>(b->Runner->Network().GetComponent(0));
    return b;
}

// The records, fluid objects and folder of a built coil into a double of the
// same records that builds a coil of its own (under a new id) when its
// LetCoefficients runs; the built system keeps the fluid objects alive.
inline void CopySetUp(FTCoil003& from, FTCoil003& to)
{
    bool ok = true;
    for (int i = 0; i < from.GetParameterCount(); ++i) to.GetParameter(i, ok) = from.GetParameter(i, ok);
    for (int i = 0; i < from.GetSolvVariableCount(); ++i) to.GetSolvVariable(i, ok) = from.GetSolvVariable(i, ok);
    to.GetParameter(FTCoil003::RefDPheader, ok).IntValue = 200;
    to.SetFluidObject(from.GetFluidObject(0), 0);
    to.SetFluidObject(from.GetFluidObject(1), 1);
    to.SetSubstanceName0(from.GetSubstanceName(0));
    to.SetSubstanceName1(from.GetSubstanceName(1));
    to.SetFolder(from.GetFolder());
}

}  // namespace ftcoiltest
