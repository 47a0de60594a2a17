// The usual mistakes of a user who edits the bundled chiller (examples/chiller)
// and runs it with MiraSys, each with the row the user must find in
// SysErrLog.htm: what failed in the user's terms (the file path, the
// component id and name, the index and keys, the counts) and where (the
// system file and its line).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "base/ResidualVector.h"
#include "network/NRSys001.h"
#include "system/ControlFile.h"
#include "system/TAVOMIRA001.h"
#include "tests/support/SystemRun.h"
#include "tests/support/TestSupport.h"
#include "tests/support/network/NetworkDoubles.h"

namespace {

struct Mistake {
    const char* Name;
    // The edit of chiller.sys: `From` (a whole line) becomes `To` (empty:
    // the line goes).
    std::vector<std::pair<std::string, std::string>> Edits;
    const char* Event;                   // "Error!" or "Warning!"
    std::vector<std::string> Words;      // all in one row's message
    std::vector<std::string> Context;    // all in that row's context
    int Exit;                            // of the control-file mode
    // "wrong component" rows: only a C row that is itself wrong gets one.
    int WrongComponentRows;
};

void PrintTo(const Mistake& m, std::ostream* os) { *os << m.Name; }

const std::string kCompressor = "component 0 \"Compressor\" (type 1)";

const Mistake kMistakes[] = {
    {"MapFileThatDoesNotExist",
     {{"P\t0\ts\tMap_File\t0\tcompressor.map\t!\tmap file, relative to the working folder",
       "P\t0\ts\tMap_File\t0\tmaps/compresor.map\t!\tmisspelt"}},
     "Error!",
     {"unable to open the map file maps/compresor.map", "No such file or directory"},
     {kCompressor, "system file \"chiller.sys\" line 10"},
     1, 0},
    {"DeletedLRow",
     {{"L\tS\t1\t0\t2\t0\t!\tdischarge line into the condenser (refrigerant side)", ""}},
     "Error!",
     {"V_NUM = 47E_NUM = 45: 47 unknowns and 45 equations", "candidates",
      "component 1 \"DischargeLine\" (type 31): H_out (V 2), P_out (V 4);",
      "component 2 \"Condenser\" (type 11): P0_IN (V 6)", "H0_IN (V 10)"},
     {},
     1, 0},
    {"TypeNumberNoClassHas",
     {{"C\t1\t31\tn\t10001\tY\t! DischargeLine", "C\t1\t3100\tn\t10001\tY\t! DischargeLine"}},
     "Error!",
     {"no component class of type 3100 is built", "component 1 \"DischargeLine\" (type 3100)"},
     {"system file \"chiller.sys\" line 26"},
     1, 1},
    {"SwappedIndicesOfTwoVRows",
     {{"V\t0\tg\tT_Suc_Sat\t0\ty\t42\t!\tsuction dew temperature [F]",
       "V\t1\tg\tT_Suc_Sat\t0\ty\t42\t!\tsuction dew temperature [F]"},
      {"V\t1\tg\tT_Dis_Sat\t0\ty\t105\t!\tdischarge dew temperature [F]",
       "V\t0\tg\tT_Dis_Sat\t0\ty\t105\t!\tdischarge dew temperature [F]"}},
     "Warning!",
     {"V row 1 of " + kCompressor, "gives the key \"T_Suc_Sat\"", "the class declares \"T_Dis_Sat\"",
      "keeps \"T_Dis_Sat\""},
     {"system file \"chiller.sys\" line 13"},
     0, 0},
};

class UserMistakes : public ::testing::TestWithParam<Mistake> {};

TEST_P(UserMistakes, TheLogNamesWhatFailedInTheUsersTerms)
{
    const Mistake& m = GetParam();
    miratest::ScopedWorkDir dir;
    comptest::CopyFolder(comptest::SourcePath("examples/chiller"), dir.Path());
    std::string text = miratest::ReadFile("chiller.sys");
    for (const auto& [from, to] : m.Edits) {
        const std::size_t at = text.find(from + "\n");
        ASSERT_NE(at, std::string::npos) << "chiller.sys has no line " << from;
        text.replace(at, from.size() + 1, to.empty() ? "" : to + "\n");
    }
    miratest::WriteFile("chiller.sys", text);

    TAVOMIRA001 system;
    RunToken token;
    std::ostringstream console;
    const char* folder = std::getenv("TAVOMIRA");
    EXPECT_EQ(RunControlFile(system, token, folder != nullptr ? folder : "", "SystemConfig.dat", console), m.Exit)
        << console.str();

    const auto rows = nettest::ReadLogRows("SysErrLog.htm");
    const auto has = [](const std::string& text, const std::vector<std::string>& words) {
        return std::all_of(words.begin(), words.end(),
                           [&](const std::string& w) { return text.find(w) != std::string::npos; });
    };
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const nettest::LogRow& r) {
        return r.Event == m.Event && has(r.Message, m.Words);
    });
    std::string all;
    for (const auto& r : rows) all += r.Event + " | " + r.Location + " | " + r.Message + " [" + r.Context + "]\n";
    ASSERT_NE(row, rows.end()) << "no " << m.Event << " row with the words; the log:\n" << all;
    EXPECT_TRUE(has(row->Context, m.Context)) << row->Context;
    // A component that cannot read its map is named once, by its own row:
    // no "wrong component" row quotes the C row of the next component.
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                            [](const nettest::LogRow& r) { return r.Message == "wrong component"; }),
              m.WrongComponentRows)
        << all;
}

INSTANTIATE_TEST_SUITE_P(Chiller, UserMistakes, ::testing::ValuesIn(kMistakes),
                         [](const ::testing::TestParamInfo<Mistake>& info) { return std::string(info.param.Name); });

// Component types on C lines and no system file: the template is what the
// user asked for, a made run, not a failed one.
TEST(ComponentTemplate, IsWrittenAndTheModeSucceeds)
{
    miratest::ScopedWorkDir dir;
    miratest::WriteFile("SystemConfig.dat", "template !\nC, 31 !\nC, 7 !\n");
    TAVOMIRA001 system;
    RunToken token;
    std::ostringstream console;
    EXPECT_EQ(RunControlFile(system, token, "", "SystemConfig.dat", console), 0);
    EXPECT_EQ(console.str().find("The run was not made"), std::string::npos) << console.str();
    EXPECT_NE(console.str().find("ComponentsTemplate.xls was written"), std::string::npos) << console.str();
    const std::string rows = miratest::ReadFile("ComponentsTemplate.xls");
    EXPECT_NE(rows.find("C\t0\t31\t"), std::string::npos);
    EXPECT_NE(rows.find("C\t1\t7\t"), std::string::npos);
}

// The keys of every component fixture's P and V rows are the keys their
// classes declare: a fixture whose index points at another record than its
// key says would teach users the mistake.
TEST(ComponentFixtures, RowKeysAreTheKeysTheClassesDeclare)
{
    miratest::ScopedWorkDir dir;
    comptest::CopyFolder(comptest::SourcePath("tests/fixtures/components"), dir.Path());
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        if (entry.path().extension() == ".sys") files.push_back(entry.path().filename().string());
    ASSERT_GT(files.size(), 50u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        ErrLog log;
        log.SetFile("keys.htm");
        log.PrintOn();
        NRSys001 net;
        net.SetErrLog(&log);
        net.Build(file);  // whether it builds without its fluids does not matter here
        log.Close();
        for (const auto& row : nettest::ReadLogRows("keys.htm"))
            EXPECT_EQ(row.Message.find("where the class declares"), std::string::npos) << row.Message;
        log.Reset();
    }
}

}  // namespace
