// The control file: keyword parsing, the result rule, missing files, the
// component template and a rebuild after a failed build.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "system/DebugFlags.h"
#include "system/TAVOMIRA001.h"
#include "properties/fluids/AirCoolObjects.h"
#include "tests/support/TestSupport.h"
#include "tests/system/SystemTestSupport.h"

namespace {

// Feeds control lines to a TAVOMIRA001, singly through ParseCtrlLine or as files through
// GetSystemCtrl, and checks the result codes, the state of the system and its network, and the log
// rows. Files go under relative names into the scratch folder of dir_, where the log is read back
// too. The fixture's maker hands out plain air objects and notes the kinds in kinds_, which shows
// what the REFR lines asked for and how often. After a successful build further reads return 0 at
// once, while a failed build leaves the system open to another GetSystemCtrl.
class ControlFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        system_.GetLog().SetFile("SysErrLog.htm");
        system_.GetLog().PrintOn();
        UseRecordingMaker();
    }
    // Refrigerant objects that always initialise; the kinds asked for are kept.
    void UseRecordingMaker()
    {
        system_.GetNetwork().SetRefrigerantMaker([this](int kind) {
            kinds_.push_back(kind);
            return std::make_unique<AirObj001>();
        });
    }
    std::vector<std::string> Rows() const { return systest::RowTexts(dir_.Path() / "SysErrLog.htm"); }

    // Declared before system_, so it is constructed first and destroyed last: the system goes away
    // while its working folder is still in place.
    miratest::ScopedWorkDir dir_;
    TAVOMIRA001 system_;
    std::vector<int> kinds_;
};

// A nullptr check becomes an empty std::function, and calling that would throw, so the loop tests
// it first.
struct LineCase {
    const char* text;
    int result;
    std::function<void(TAVOMIRA001&, const std::vector<int>&)> check;
};

TEST_F(ControlFileTest, KeywordsArePrefixesWithTheirArguments)
{
    // INFILE tells a present file from a missing one while the line is parsed, so sys.dat has to
    // exist before the loop starts.
    miratest::WriteFile("sys.dat", "! empty\n");
    const LineCase cases[] = {
        {"REFR, R22, 1", 0, [](TAVOMIRA001& s, const std::vector<int>& k) {
             // The number after the name picks the kind: 1 asks for kind 2 and 0 for kind 1. Left
             // out, as in the R410A case below, it gives kind 2 as well.
             EXPECT_EQ(k, std::vector<int>{2});  // table-backed
             EXPECT_EQ(s.GetNetwork().GetRefrigerantName(0), "R22");
         }},
        {"REFR, R22, 0", 0, [](TAVOMIRA001&, const std::vector<int>& k) { EXPECT_EQ(k, std::vector<int>{1}); }},
        {"REFRIGERANT, R410A", 0, [](TAVOMIRA001& s, const std::vector<int>& k) {
             EXPECT_EQ(k, std::vector<int>{2});
             // R410A is expected at index 1 although this is the one line its system gets, so the
             // index does not follow the order of the REFR lines.
             EXPECT_EQ(s.GetNetwork().GetRefrigerantName(1), "R410A");
         }},
        {"REFR", -1, [](TAVOMIRA001&, const std::vector<int>& k) { EXPECT_TRUE(k.empty()); }},
        {"INFILE, sys.dat", 0, [](TAVOMIRA001& s, const std::vector<int>&) {
             EXPECT_TRUE(s.HasSystemFile());
             EXPECT_EQ(s.GetSystemFileName(), "sys.dat");
         }},
        {"INFILE, missing.dat", 0, [](TAVOMIRA001& s, const std::vector<int>&) {
             // A missing file is no parse error: the result stays 0 and the name is kept. The
             // build is what reports it later.
             EXPECT_FALSE(s.HasSystemFile());
             EXPECT_EQ(s.GetSystemFileName(), "missing.dat");
         }},
        // Blanks do not separate: the argument is missing.
        {"INFILE sys.dat", -1, [](TAVOMIRA001& s, const std::vector<int>&) { EXPECT_FALSE(s.HasSystemFile()); }},
        {"OUTFILE, Res.xls", 0,
         [](TAVOMIRA001& s, const std::vector<int>&) { EXPECT_EQ(s.GetNetwork().GetOutputFile(), "Res.xls"); }},
        {"OUTFILE", -1, nullptr},
        {"OUTFORM, 2", 0,
         [](TAVOMIRA001& s, const std::vector<int>&) { EXPECT_EQ(s.GetNetwork().GetOutputMode(), 2); }},
        {"OUTFORM, 1", 0, [](TAVOMIRA001& s, const std::vector<int>&) { EXPECT_TRUE(s.GetNetwork().IsResume()); }},
        {"TEMPFILE, T.xls, 1", 0, [](TAVOMIRA001& s, const std::vector<int>&) {
             EXPECT_EQ(s.GetNetwork().GetTempDataFile(), "T.xls");
             // The third field of TEMPFILE sets the same output mode as OUTFORM does.
             EXPECT_EQ(s.GetNetwork().GetOutputMode(), 1);
         }},
        {"TEMPFILE", -1, nullptr},
        {"GUESSROOT, Start", 0,
         [](TAVOMIRA001& s, const std::vector<int>&) { EXPECT_EQ(s.GetNetwork().GetGuessRoot(), "Start"); }},
        {"GO, 3", 0, [](TAVOMIRA001& s, const std::vector<int>&) { EXPECT_EQ(s.GetNetwork().GetGuessOption(), 3); }},
        {"C, 3, comp, 5", 0,
         [](TAVOMIRA001& s, const std::vector<int>&) { EXPECT_EQ(s.GetTemplateTypes(), (std::vector<int>{3, 5})); }},
        // DETAILS swallows the word after it.
        {"DETAILS, BOGUS", 0, [](TAVOMIRA001& s, const std::vector<int>&) { EXPECT_EQ(s.GetDetailsFlag(), 1); }},
        {"DETAILS", 0, [](TAVOMIRA001& s, const std::vector<int>&) { EXPECT_EQ(s.GetDetailsFlag(), 1); }},
        {"DEBUG, on", 0, [](TAVOMIRA001&, const std::vector<int>&) { EXPECT_EQ(DebugFlag, 1); }},
        // The result counts only a bad token after the last note token.
        {"BOGUS, x", -1, nullptr},
        {"BOGUS, x, NOTE, y", 0, nullptr},
        {"NOTE, y, BOGUS, x", -1, nullptr},
        {"BOGUS, x, DETAILS, y, OUTFILE", -1, nullptr},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.text);
        // A new system for each case, because C and REFR lines add to what a system holds and
        // would carry over into later checks.
        TAVOMIRA001 fresh;
        std::vector<int> kinds;
        fresh.GetNetwork().SetRefrigerantMaker([&kinds](int kind) {
            kinds.push_back(kind);
            return std::make_unique<AirObj001>();
        });
        // DebugFlag is a global that outlives the system of a case. Cleared here, a 1 after
        // "DEBUG, on" can come from that line alone.
        DebugFlag = 0;
        // In "BOGUS, x, DETAILS, y, OUTFILE" the DETAILS token wipes out the failure of BOGUS and
        // swallows y; the -1 comes from OUTFILE, which has no argument. With NOTE last, as in
        // "BOGUS, x, NOTE, y", nothing bad follows and the result is 0.
        EXPECT_EQ(fresh.ParseCtrlLine(c.text), c.result);
        if (c.check) c.check(fresh, kinds);
    }
    DebugFlag = 0;
}

TEST_F(ControlFileTest, AControlFileBuildsItsSystemAndIsReadOnce)
{
    miratest::WriteFile("sys.dat", "! one equation\nC\t0\t-1\tn\t10001\tY\t! Eq\nE\tD\t2\t!\n");
    // The first text is the title and is not parsed for keywords. What follows a "!" on its line
    // is comment, and the blank before it must not end up in the name, since "R.xls" is compared
    // exactly below.
    miratest::WriteFile("Ctrl.dat", "Title ! comment\r\nREFR, R22, 1\t! the refrigerant\r\n"
                                    "INFILE, sys.dat ! the system\r\nOUTFILE, R.xls ! results\r\n");
    EXPECT_EQ(system_.GetSystemCtrl("Ctrl.dat"), 0);
    EXPECT_TRUE(system_.IsBuilt());
    EXPECT_EQ(system_.GetNetwork().GetComponentCount(), 1);
    EXPECT_EQ(system_.GetNetwork().GetOutputFile(), "R.xls");
    EXPECT_EQ(kinds_, std::vector<int>{2});
    // Built: nothing is read again, not even a missing file.
    EXPECT_EQ(system_.GetSystemCtrl("missing.dat"), 0);
    // An unbuilt system answers a bad token with -1; the 0 shows that a built one skips the
    // parsing.
    EXPECT_EQ(system_.ParseCtrlLine("BOGUS"), 0);
    EXPECT_TRUE(Rows().empty());
}

TEST_F(ControlFileTest, MissingControlAndSystemFiles)
{
    EXPECT_EQ(system_.GetSystemCtrl("none.dat"), -2);
    const std::vector<std::string> want = {
        "Error! | GetSystemCtrl | No SystemCtrl.dat",
        "Error! | GetSystemConfig | No component file, suggest adding one using the template",
    };
    EXPECT_EQ(Rows(), want);
    // No C line was read, so there is no type to write a template for. The next test has C lines
    // and gets the file.
    EXPECT_FALSE(std::filesystem::exists("ComponentsTemplate.xls"));
}

TEST_F(ControlFileTest, WithoutASystemFileTheCLinesGiveTheTemplate)
{
    miratest::WriteFile("Ctrl.dat", "Template !\nC, -1 ! an equation\nC, 0 ! a dummy\nINFILE, none.sys !\n");
    EXPECT_EQ(system_.GetSystemCtrl("Ctrl.dat"), -1);
    EXPECT_FALSE(system_.IsBuilt());
    const std::string text = miratest::ReadFile("ComponentsTemplate.xls");
    EXPECT_EQ(text, miratest::ReadFile(miratest::Fixture("system/golden/ComponentsTemplate.xls")));
    EXPECT_EQ(Rows().back(), "Error! | GetSystemConfig | No component file, suggest adding one using the template");
}

TEST_F(ControlFileTest, ARefusedTypeEndsTheTemplateAfterItsTitle)
{
    // Type 500 has no class in this engine yet; the factory refuses it.
    miratest::WriteFile("SystemCtrl.dat", "Template !\nC, -1 !\nC, 500 !\n");
    // An empty name falls back to SystemCtrl.dat, the file written above.
    EXPECT_EQ(system_.GetSystemCtrl(""), -1);
    // Type -1 is accepted and comes before 500, yet it leaves no row either: one refused type
    // costs the template its whole component part.
    EXPECT_EQ(miratest::ReadFile("ComponentsTemplate.xls"),
              "!\t\tComment line to describe the system - to be inputted\n");
}

TEST_F(ControlFileTest, ARebuildAfterAFailedBuildStartsFromAnEmptyNetwork)
{
    // Two REFR lines are as many refrigerants as a system may have; read
    // twice into one network they would be four.
    miratest::WriteFile("Ctrl.dat", "Rebuild !\nREFR, R22 !\nREFR, R134A !\nINFILE, sys.dat !\nC, 0 !\n");
    miratest::WriteFile("sys.dat", "! a bad row\nC\t0\t0\tn\t10001\tY\t! D\nX\t1\t!\n");
    // The X row breaks the build after both REFR lines and the C line have been taken in, so there
    // is state that a second read could double.
    EXPECT_LT(system_.GetSystemCtrl("Ctrl.dat"), 0);
    EXPECT_FALSE(system_.IsBuilt());

    miratest::WriteFile("sys.dat", "! mended\nC\t0\t0\tn\t10001\tY\t! D\nC\t1\t-1\tn\t10001\tY\t! Eq\nE\tD\t2\t!\n");
    EXPECT_EQ(system_.GetSystemCtrl("Ctrl.dat"), 0);
    EXPECT_TRUE(system_.IsBuilt());
    NRSys001& net = system_.GetNetwork();
    EXPECT_EQ(net.GetComponentCount(), 2);
    EXPECT_EQ(net.GetRefrigerantTypeCount(), 2);
    // One entry and not {0, 0}: the template types of the failed read are dropped along with its
    // network.
    EXPECT_EQ(system_.GetTemplateTypes(), std::vector<int>{0});
    // The fresh network keeps the way the system makes its fluid objects.
    EXPECT_EQ(kinds_, (std::vector<int>{2, 2, 2, 2}));
}

TEST_F(ControlFileTest, AnOverlongControlTextEndsTheReading)
{
    miratest::WriteFile("Ctrl.dat", "Long !\nOUTFILE, A.xls !\n" + std::string(1200, 'x') + "\nOUTFILE, B.xls !\n");
    // A missing system file by itself gives -1, as in the template test, so a result below -1
    // shows that the overlong text counts too.
    EXPECT_LT(system_.GetSystemCtrl("Ctrl.dat"), -1);
    EXPECT_EQ(system_.GetNetwork().GetOutputFile(), "A.xls");
}

// 999 characters before the "!" are one control text; one more ends the
// reading with a row. The text runs on over line ends, as a text without
// "!" does.
TEST_F(ControlFileTest, AControlTextOfNineHundredNinetyNineCharactersIsRead)
{
    for (const std::size_t length : {std::size_t{999}, std::size_t{1000}}) {
        SCOPED_TRACE(length);
        std::string text = "OUTFILE, B.xls";
        // "OUTFILE, B.xls" has 14 characters, so 985 or 986 line ends fill it up. They belong to
        // the text but must not change the file name.
        text += std::string(length - text.size(), '\n');
        ASSERT_EQ(text.size(), length);
        miratest::WriteFile("Ctrl.dat", "Long !\nOUTFILE, A.xls !\n" + text + "! the long one\nREFR, R22 !\n");
        TAVOMIRA001 fresh;
        fresh.GetLog().SetFile("Long.htm");
        fresh.GetLog().PrintOn();
        fresh.GetNetwork().SetRefrigerantMaker([](int) { return std::make_unique<AirObj001>(); });
        // The result is not compared, because neither file names a system to build; the lengths
        // are told apart by what was read.
        fresh.GetSystemCtrl("Ctrl.dat");
        const bool read = length == 999;
        EXPECT_EQ(fresh.GetNetwork().GetOutputFile(), read ? "B.xls" : "A.xls");
        // The REFR line stands after the long text, so "NNN", the name of an unset refrigerant,
        // proves that reading stopped there instead of skipping one text.
        EXPECT_EQ(fresh.GetNetwork().GetRefrigerantName(0), read ? "R22" : "NNN");
        const std::vector<std::string> rows = systest::RowTexts(dir_.Path() / "Long.htm");
        const bool refused =
            std::find(rows.begin(), rows.end(),
                      "Error! | GetSystemCtrl | control text longer than 999 characters; the rest of the file is not "
                      "read") != rows.end();
        EXPECT_EQ(refused, !read);
    }
}

}  // namespace
