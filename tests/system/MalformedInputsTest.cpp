// Malformed and out-of-range inputs through the two modes of MiraSys (the
// control file and the run file): each must end with a row that names what
// is wrong and the status it deserves, never with a crash, a sentinel
// recorded as a result or a state left behind for the next system. And
// systems run one after another in one process give what they give alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "base/ProgramState.h"
#include "base/ResidualVector.h"
#include "base/TextReaders.h"
#include "coil/SectionGeometry.h"
#include "system/ControlFile.h"
#include "system/RunFile.h"
#include "system/TAVOMIRA001.h"
#include "tests/support/SystemRun.h"
#include "tests/support/TestSupport.h"
#include "tests/system/SystemTestSupport.h"

namespace fs = std::filesystem;

namespace {

// The data rows of a result file by column title, with the status letter
// under "Status"; none when the file was not written.
std::vector<std::map<std::string, std::string>> ResultRows(const fs::path& file)
{
    if (!fs::exists(file)) return {};
    return comptest::OutputRows(miratest::ReadFile(file));
}

std::string Statuses(const fs::path& file)
{
    std::string letters;
    for (const auto& row : ResultRows(file)) letters += row.at("Status");
    return letters;
}

double Number(const std::map<std::string, std::string>& row, const std::string& title)
{
    const auto at = row.find(title);
    return at == row.end() ? std::nan("") : std::stod(at->second);
}

// Every row of the logs of the working folder, "Event | Location | Message".
std::string AllRows()
{
    std::string text;
    for (const auto& entry : fs::directory_iterator(fs::current_path())) {
        const std::string name = entry.path().filename().string();
        if (name.find("ErrLog") == std::string::npos || entry.path().extension() != ".htm") continue;
        for (const std::string& r : systest::RowTexts(entry.path())) text += name + ": " + r + "\n";
    }
    return text;
}

void CopyCase(const std::string& name)
{
    const fs::path from = miratest::Fixture("malformed/" + name);
    for (const auto& entry : fs::recursive_directory_iterator(from)) {
        const fs::path to = fs::relative(entry.path(), from);
        if (entry.is_directory()) fs::create_directories(to);
        else fs::copy_file(entry.path(), to, fs::copy_options::overwrite_existing);
    }
}

struct MalformedCase {
    const char* Folder;
    const char* RunFile;   // nullptr: the control file "SystemConfig.dat"
    const char* Row;       // "Event | Location | Message" or a part of it, in some log of the folder
    int Exit;              // control file: 1 when the run was not made; run file: its status
    const char* Result;    // result file whose status letters are checked (nullptr: none written)
    const char* Statuses;  // one letter per run
};

void PrintTo(const MalformedCase& c, std::ostream* os)
{
    *os << c.Folder << (c.RunFile != nullptr ? std::string(" ") + c.RunFile : std::string());
}

class MalformedInputTest : public ::testing::TestWithParam<MalformedCase> {
protected:
    void RunCase(const MalformedCase& c)
    {
        CopyCase(c.Folder);
        if (c.RunFile != nullptr) {
            EXPECT_EQ(ExecuteRunFile(c.RunFile, MIRA_DATA_DIR), c.Exit);
        } else {
            TAVOMIRA001 system;
            RunToken token;
            std::ostringstream console;
            EXPECT_EQ(RunControlFile(system, token, MIRA_DATA_DIR, "SystemConfig.dat", console), c.Exit);
        }
        const std::string rows = AllRows();
        EXPECT_NE(rows.find(c.Row), std::string::npos) << rows;
        if (c.Result != nullptr) EXPECT_EQ(Statuses(c.Result), c.Statuses) << rows;
        else EXPECT_FALSE(fs::exists("Out.xls"));
    }

    miratest::ScopedWorkDir dir_;
};

// ---- Systems one after another in one process ---------------------------------

// One system of the run-file fixture: its control lines and the result file.
struct SystemCase {
    const char* Name;
    std::vector<std::string> Control;
};

const SystemCase kPlateOnObject{"plate condenser, LKTBLE 0, R134a object",
                                {"REFR, R134a, 0", "INFILE, BPHE001.sys", "OUTFILE, Out.xls"}};
const SystemCase kFinTube{"fin-and-tube condenser, R410A tables",
                          {"REFR, R410A", "INFILE, FTCoil003.sys", "OUTFILE, Out.xls"}};
const SystemCase kChiller{"water chiller, R410A tables", {"REFR, R410A", "INFILE, chiller.sys", "OUTFILE, Out.xls"}};

using Results = std::vector<std::map<std::string, std::string>>;

// Runs the system in a fresh subfolder `folder` of the working folder with
// `system`, and gives its result rows.
Results RunIn(TAVOMIRA001& system, const fs::path& folder, const SystemCase& c)
{
    const fs::path home = fs::current_path();
    fs::create_directories(folder);
    fs::current_path(folder);
    CopyCase("runfile-object-mode");
    std::string control = "one system !\n";
    for (const std::string& line : c.Control) control += line + " !\n";
    miratest::WriteFile("SystemConfig.dat", control);
    RunToken token;
    std::ostringstream console;
    EXPECT_EQ(RunControlFile(system, token, MIRA_DATA_DIR, "SystemConfig.dat", console), 0) << c.Name;
    Results rows = ResultRows("Out.xls");
    fs::current_path(home);
    return rows;
}

void ExpectSame(const Results& alone, const Results& after, const std::string& what)
{
    SCOPED_TRACE(what);
    ASSERT_EQ(after.size(), alone.size());
    for (std::size_t r = 0; r < alone.size(); ++r)
        for (const auto& [title, text] : alone[r]) {
            if (title == "Status") {
                EXPECT_EQ(after[r].at(title), text);
                continue;
            }
            const double a = std::stod(text), b = Number(after[r], title);
            EXPECT_NEAR(b, a, 1e-7 * std::max(1.0, std::fabs(a))) << title << " of run " << r;
        }
}

// What each case answers now.
const MalformedCase kCases[] = {
    // No REFR line: the component that needs the refrigerant refuses the build.
    {"no-refr-economizer", nullptr,
     "Error! | CompInjection004::LetCoefficients | component 0 \"Compressor\" (type 95): Fluid object is not ready!", 1,
     nullptr, ""},
    {"no-refr-CompInjection004", nullptr,
     "Error! | CompInjection004::LetCoefficients | component 0 \"two\" (type 95): Fluid object is not ready!", 1,
     nullptr, ""},
    {"no-refr-CompInjection006", nullptr,
     "Error! | CompInjection005::LetCoefficients | component 0 \"two\" (type 124): Fluid object is not ready!", 1,
     nullptr, ""},
    {"no-refr-FlashTank001", nullptr,
     "Error! | FlashTank001::LetCoefficients | component 0 \"flash\" (type 10): Fluid object is not ready!", 1,
     nullptr, ""},
    {"no-refr-hx-effectiveness", nullptr,
     "Error! | EffectivenessHX001::LetCoefficients | component 0 \"Condenser\" (type 13): Fluid object is not ready!",
     1, nullptr, ""},
    {"no-refr-CompressorEffic001", nullptr,
     "Error! | CompressorEffic001::LetCoefficients | component 0 \"constant\" (type 40): Fluid object is not ready!",
     1, nullptr, ""},
    // Numbers far beyond an int where a count or code belongs.
    {"effic002-curve-type", nullptr, "Error! | CompressorEffic002::LetCoefficients | S record 1: curve type 1e10 has no curve",
     1, nullptr, ""},
    {"tubintub-nsect-1e10", nullptr,
     "Error! | TubInTub001::LetCoefficients | coil not built from circuitry \"T,0,0,1,50,-256\" and geometry "
     "\"201,NNN,1,0,10,3,1e+10,",
     1, nullptr, ""},
    {"wraptank-finlen-overflow", nullptr,
     "Error! | WrapTankCoil003::LetCoefficients | FINLEN 6e+08 segments per node: 1 to 250 with 4 nodes", 1, nullptr,
     ""},
    // Files a reader takes that give nothing: a warning row names them.
    {"coil-coefficient-empty", nullptr,
     "Warning! | FTCoil003::ReadCoilCoefficients | \"coil_fit_condenser.txt\" sets no curve fit", 0, "Out.xls", "P"},
    {"coil-coefficient-title-only", nullptr,
     "Warning! | FTCoil003::ReadCoilCoefficients | \"coil_fit_condenser.txt\" sets no curve fit", 0, "Out.xls", "P"},
    {"compressor001-empty-map", nullptr,
     "Warning! | Compressor001::LetCoefficients | the map file \"maps/Synthetic10.map\" holds no map set", 0,
     "Out.xls", "W"},
    {"effic002-empty-map", nullptr,
     "Warning! | CompressorEffic002::LetCoefficients | the map file \"maps/Eff1.map\" holds no map set", 0, "Out.xls",
     "P"},
    // A property call that fails fails the evaluation: no state of it is a
    // solution, and the row names the state.
    {"effhx002-negative-inlet-pressure", nullptr,
     "Error! | EffectivenessHX001::CalcResiduals | component 0 \"Condenser\" (type 13): a property call of side 0 failed at "
     "P0_IN -1 psia",
     0, "Out.xls", "F"},
    // The same through the shared evaluation of every other class: the
    // fluid object answers with its sentinel, the state is no solution.
    {"compressor-negative-suction-pressure", nullptr,
     "Error! | TAVOMIRA001::SingleSolve() | the state of the run is no solution: component 0 \"constant\" (type 40): "
     "a property call of its rows failed at Mr ",
     0, "Out.xls", "F"},
    // LKTBLE 0 on the table-backed refrigerant object is refused, and the
    // systems after it in the run file give what they give alone.
    {"runfile-object-mode", "one.run", "Warning! | NRSys001::ParametricRunCount | No parametric data file", 0, "Out1.xls",
     "P"},
    {"runfile-object-mode", "two.run", "Error! | FTCoil003::SetLookupTables | LKTBLE 0 needs a fluid object", 0,
     "Out1.xls", "P"},
    {"runfile-object-mode", "then-chiller.run", "Error! | FTCoil003::SetLookupTables | LKTBLE 0 needs a fluid object",
     0, "Out1.xls", "PP"},
};

TEST_P(MalformedInputTest, EndsWithItsRowAndStatus) { RunCase(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, MalformedInputTest, ::testing::ValuesIn(kCases));

// Cases whose F depends on the driver's check of the recorded state (every
// recorded variable within its bounds, no failed property call in the last
// evaluation) before a run is recorded P or W.
const MalformedCase kDriverCheckCases[] = {
    {"injection-map-inf-negative-flow", nullptr,
     "Error! | TAVOMIRA001::SingleSolve() | the state of the run is no solution: component 0 \"injection\" (type 39) "
     "Mr_inj = -11952.9 lies outside its bounds 0 to 1e+20",
     0, "Out.xls", "F"},
    {"varspeed-negative-power", nullptr,
     "Error! | TAVOMIRA001::SingleSolve() | the state of the run is no solution: component 0 \"speed\" (type 16) "
     "Power = -3422.54 lies outside its bounds 0 to 1e+20",
     0, "Out.xls", "F"},
};

class MalformedInputDriverCheckTest : public MalformedInputTest {};

TEST_P(MalformedInputDriverCheckTest, EndsFailedWithARowNamingTheVariable)
{
    RunCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedInputDriverCheckTest, ::testing::ValuesIn(kDriverCheckCases));

// The map of a power curve type of 1e10 in place of the map of the
// compressor fixture.
TEST_F(MalformedInputTest, MapOfACurveTypeBeyondAnIntIsRefused)
{
    CopyCase("effic002-curve-type");
    fs::copy_file(miratest::Fixture("malformed/effic002-map-S-curve-type-1e10.map"), "maps/Eff1.map",
                  fs::copy_options::overwrite_existing);
    TAVOMIRA001 system;
    RunToken token;
    std::ostringstream console;
    EXPECT_EQ(RunControlFile(system, token, MIRA_DATA_DIR, "SystemConfig.dat", console), 1);
    const std::string rows = AllRows();
    EXPECT_NE(rows.find("Error! | CompressorEffic002::LetCoefficients | S record 1: curve type 1e10 has no curve"),
              std::string::npos)
        << rows;
}

// The plate condenser of LKTBLE 0 built twice in one process, each time by a
// new system object: on the table-backed object it is refused both times
// (on the library-backed one it solves: SequentialSystemsTest), and the copy
// with NUL bytes in a row is refused as a corrupted file.
TEST(SystemBuiltTwiceTest, GivesTheSameAnswerAgain)
{
    struct Case {
        const char* File;
        const char* Refrigerant;
        int Exit;
        const char* Row;
    };
    const Case cases[] = {
        {"sysfile-BPHE001-LKTBLE0.sys", "R134a", 1, "Error! | FTCoil003::SetLookupTables | LKTBLE 0 needs a fluid object"},
        {"sysfile-stale-fluid-object.sys", "R134a, 0", 1,
         "Error! | NRSys001::Build | row with a NUL character: the file is corrupted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.File) + " on " + c.Refrigerant);
        miratest::ScopedWorkDir dir;
        fs::copy_file(miratest::Fixture(std::string("malformed/") + c.File), c.File);
        miratest::WriteFile("SystemConfig.dat", std::string("twice !\nREFR, ") + c.Refrigerant + " !\nINFILE, " +
                                                    c.File + " !\nOUTFILE, Out.xls !\n");
        Results first;
        for (int k = 0; k < 2; ++k) {
            auto system = std::make_unique<TAVOMIRA001>();
            RunToken token;
            std::ostringstream console;
            EXPECT_EQ(RunControlFile(*system, token, MIRA_DATA_DIR, "SystemConfig.dat", console), c.Exit);
            const std::string rows = AllRows();
            EXPECT_NE(rows.find(c.Row), std::string::npos) << rows;
            const Results out = ResultRows("Out.xls");
            if (k == 0) first = out;
            else ExpectSame(first, out, "second build");
            if (c.Exit == 0) {
                ASSERT_EQ(out.size(), 1u);
                EXPECT_EQ(out[0].at("Status"), "P");
            }
            fs::remove("Out.xls");
        }
    }
}

// The geometry file is read by its reader directly.
TEST(MalformedReaderTest, GeometryFileOfAFinTypeBeyondAnIntIsRefused)
{
    miratest::ScopedWorkDir dir;
    fs::copy_file(miratest::Fixture("malformed/geometry-file-fin-type-1e10.bin"), "geometry.txt");
    CoilDimension cd;
    EXPECT_EQ(CondDimensionARI("geometry.txt", 10, kFileGeometryMultipliers, cd), -1);
    EXPECT_TRUE(HXErrLog.ErrFlag != 0);
}

TEST(MalformedReaderTest, TruncationToAnIntRefusesWhatNoIntHolds)
{
    struct Case {
        double x;
        bool ok;
        int value;
    };
    for (const Case& c : {Case{1e10, false, 0}, Case{-1e10, false, 0}, Case{INFINITY, false, 0},
                          Case{NAN, false, 0}, Case{2147483647.9, true, 2147483647},
                          Case{-2147483648.5, true, -2147483647 - 1}, Case{2147483648.0, false, 0},
                          Case{-3.7, true, -3}, Case{41.0, true, 41}}) {
        SCOPED_TRACE(c.x);
        int out = 7;
        EXPECT_EQ(TruncateToInt(c.x, out), c.ok);
        EXPECT_EQ(out, c.ok ? c.value : 7);
    }
}

// In a run file too: the fin-and-tube condenser after the refused plate
// condenser gives what it gives as the only system of a run file.
TEST(SequentialSystemsTest, RunFileSystemAfterARefusedOneGivesWhatItGivesAlone)
{
    miratest::ScopedWorkDir dir;
    Results out[2];
    const char* const files[2] = {"one.run", "two.run"};
    for (int k = 0; k < 2; ++k) {
        const fs::path home = fs::current_path();
        fs::create_directories(files[k]);
        fs::current_path(files[k]);
        CopyCase("runfile-object-mode");
        EXPECT_EQ(ExecuteRunFile(files[k], MIRA_DATA_DIR), 0);
        out[k] = ResultRows("Out1.xls");
        fs::current_path(home);
    }
    ASSERT_EQ(out[0].size(), 1u);
    EXPECT_EQ(out[0][0].at("Status"), "P");
    ExpectSame(out[0], out[1], "two.run after one.run");
}

TEST(SequentialSystemsTest, EachSystemGivesWhatItGivesAlone)
{
    miratest::ScopedWorkDir dir;
    const std::vector<SystemCase> cases{kPlateOnObject, kFinTube, kChiller};
    std::vector<Results> alone;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        ResetProgramState();
        TAVOMIRA001 system;
        alone.push_back(RunIn(system, "alone" + std::to_string(i), cases[i]));
        ASSERT_FALSE(alone.back().empty()) << cases[i].Name;
        for (const auto& row : alone.back()) EXPECT_EQ(row.at("Status"), "P") << cases[i].Name;
    }

    // The plate condenser on its fluid object, checked by hand: the heat
    // leaving the refrigerant, MR (HIN - HOUT), is the Q_TOT it reports and
    // the heat the water takes, m cp (TO - TI) with cp = 0.998 Btu/lb F of
    // water near 90 F.
    const auto& plate = alone[0].front();
    const double q = Number(plate, "0:Q_TOT");
    EXPECT_NEAR(Number(plate, "0:MR") * (Number(plate, "0:HIN") - Number(plate, "0:HOUT")), q, 1e-3 * q);
    EXPECT_NEAR(Number(plate, "0:FLD_FLOW_RATE") * 0.998 * (Number(plate, "0:TO_FLD") - Number(plate, "0:TI_FLD")), q,
                5e-3 * q);

    // One process, no reset between the systems: some systems stay alive
    // while the next ones are built (as a library host keeps them), the
    // first one on the fluid object is destroyed before the others run.
    ResetProgramState();
    std::vector<std::unique_ptr<TAVOMIRA001>> kept;
    // (The plate on the library-backed object is the slow one: it runs once.)
    const std::vector<std::size_t> order{0, 1, 2, 1, 2};
    for (std::size_t k = 0; k < order.size(); ++k) {
        kept.push_back(std::make_unique<TAVOMIRA001>());
        const Results after = RunIn(*kept.back(), "after" + std::to_string(k), cases[order[k]]);
        ExpectSame(alone[order[k]], after, std::string(cases[order[k]].Name) + ", place " + std::to_string(k));
        if (k == 0) kept.back().reset();
    }
}

}  // namespace
