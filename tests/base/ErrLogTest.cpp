/*
 * Checks the two outputs of an ErrLog: the HTML file of rows, and the flags and text it keeps in
 * memory. Rows need both a file name and printing switched on, while the flags and text build up
 * without either. The tests that read files back work in a scoped directory, because they use
 * relative names. The context test adds subject, source and run to messages through scope objects,
 * and also looks at the program-wide HXErrLog, which such a scope changes too.
 */
#include "base/ErrLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "tests/support/TestSupport.h"

using miratest::ReadFile;

namespace {

// The first line carries the date and time; the rest is compared byte for byte.
std::string AfterHeaderLine(const std::string& text)
{
    const std::regex header(R"(^Starting error log \d\d/\d\d/\d\d \d\d:\d\d:\d\d\.\n\n)");
    std::smatch m;
    EXPECT_TRUE(std::regex_search(text, m, header)) << text;
    // The match refers to the caller's string, often a temporary, so the rest is returned as a
    // string of its own.
    return m.suffix();
}

// The messages include markup characters and a printf-style %s, so the golden file also fixes how
// those appear in a row.
TEST(ErrLog, FileMatchesGoldenAcrossCloseAndReopen)
{
    miratest::ScopedWorkDir dir;
    {
        ErrLog log;
        log.SetFile("SysErrLog.htm");
        log.PrintOn();
        log.RaiseError("Main", "File not found");
        log.RaiseWarning("", "a <b> & %s");
        log.ClearError("TAVOMIRA001::SingleSolve()", "");
        log.Close();
        // A row after Close appends a new table; nothing written before is lost.
        log.RaiseError("GetSystemCtrl", "after close");
    }
    EXPECT_EQ(AfterHeaderLine(ReadFile("SysErrLog.htm")),
              ReadFile(miratest::Fixture("errlog/golden.htm")));
}

// Entries are kept as source, dot, message and joined by '+'. ErrFlag stays 1 after a second
// error, so it is not a count. A warning touches neither flag nor text.
TEST(ErrLog, TextAndFlagsAccumulateAndClear)
{
    ErrLog log;
    log.RaiseError("A::F", "first");
    EXPECT_EQ(log.ErrFlag, 1);
    log.RaiseError("B", "second");
    EXPECT_EQ(log.ErrFlag, 1);
    EXPECT_EQ(log.GetText(), "A::F.first+B.second");
    log.RaiseSecondError("C", "third");
    EXPECT_EQ(log.GetSecondFlag(), 1);
    log.ClearError("X", "y", 1);
    EXPECT_EQ(log.ErrFlag, 0);
    EXPECT_EQ(log.GetSecondFlag(), 0);
    EXPECT_EQ(log.GetText(), "");
    log.RaiseWarning("W", "only a row");
    EXPECT_EQ(log.ErrFlag, 0);
    EXPECT_EQ(log.GetText(), "");
}

// The length is compared before appending, so the text can pass 1000 once: 998 plus the four
// characters of "+L.x" gives 1002. After that, messages are dropped but the flag stays set.
TEST(ErrLog, TextStopsGrowingAtOneThousandCharacters)
{
    ErrLog log;
    const std::string longMessage(996, 'm');
    log.RaiseError("L", longMessage);  // "L." and 996 characters: 998
    log.RaiseError("L", "x");          // still below 1000: appended
    const std::size_t grown = log.GetText().size();
    EXPECT_EQ(grown, 1002u);
    log.RaiseError("L", "y");
    EXPECT_EQ(log.GetText().size(), grown);
    EXPECT_EQ(log.ErrFlag, 1);
}

TEST(ErrLog, NothingWrittenWithPrintOffOrWithoutFile)
{
    miratest::ScopedWorkDir dir;
    ErrLog noFile;
    noFile.PrintOn();
    noFile.RaiseError("A", "b");
    // This has to come before the second log, which does create a file in the directory.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));

    ErrLog quiet;
    quiet.SetFile("quiet.htm");
    quiet.RaiseError("A", "b");
    quiet.SetFile("other.htm");  // the first name stays
    EXPECT_EQ(quiet.GetFileName(), "quiet.htm");
    quiet.Close();
    const std::string text = ReadFile("quiet.htm");
    EXPECT_EQ(text.find("Error!"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("other.htm"));
    // Never written to: header and closing tag only.
    EXPECT_EQ(AfterHeaderLine(text),
              "<P><TABLE BORDER=\"1\">\n\t<TR>\t\t<TH>Event</TH>\n\t\t<TH>Function</TH>\n"
              "\t\t<TH>Description</TH>\n\t</TR></TABLE>\n");
}

TEST(ErrLog, UnopenableFileLosesRowsButKeepsFlags)
{
    ErrLog log;
    log.SetFile("/nonexistent-folder/x/log.htm");
    log.PrintOn();
    log.RaiseError("A", "b");
    EXPECT_EQ(log.ErrFlag, 1);
    EXPECT_TRUE(log.IsEnabled());
}

// A stand-in subject with a fixed text.
struct NamedSubject : ErrSubject {
    std::string Text;
    explicit NamedSubject(std::string t) : Text(std::move(t)) {}
    std::string SubjectText() const override { return Text; }
};

// Context is appended in brackets in the order subject, source, run, and parts that are not set
// are left out.
TEST(ErrLog, RowsCarryTheirContextAndTheTextStaysBare)
{
    // HXErrLog is shared by the whole program, so state left by another test would show up in the
    // checks below.
    HXErrLog.Reset();
    ErrLog log;
    NamedSubject pump("component 3 \"Pump\" (type 30)");
    NamedSubject fan("component 4 \"Fan\" (type 31)");
    EXPECT_EQ(log.WithContext("m"), "m");
    log.SetRun("batch run 2 of 5");
    {
        ErrSourceScope source(log, "system file \"a.sys\" line 7");
        ErrSubjectScope subject(log, &pump);
        EXPECT_EQ(log.WithContext("bad value"),
                  "bad value [component 3 \"Pump\" (type 30), system file \"a.sys\" line 7, batch run 2 of 5]");
        // A message that names its component already is not told twice.
        EXPECT_EQ(log.WithContext("component 3 \"Pump\" (type 30) refused"),
                  "component 3 \"Pump\" (type 30) refused [system file \"a.sys\" line 7, batch run 2 of 5]");
        // The program-wide log names the same component meanwhile.
        EXPECT_EQ(HXErrLog.WithContext("x"), "x [component 3 \"Pump\" (type 30)]");
        {
            // Subject scopes nest: leaving this block must bring back the pump, not clear the
            // subject.
            ErrSubjectScope inner(log, &fan);
            EXPECT_EQ(log.GetSubject(), &fan);
        }
        EXPECT_EQ(log.GetSubject(), &pump);
        // Raised while all three contexts are active, to show that GetText still holds only
        // "P::Q.bad value".
        log.RaiseError("P::Q", "bad value");
    }
    EXPECT_EQ(log.GetSubject(), nullptr);
    EXPECT_EQ(HXErrLog.GetSubject(), nullptr);
    EXPECT_EQ(log.GetSource(), "");
    EXPECT_EQ(log.GetText(), "P::Q.bad value");
    EXPECT_EQ(log.GetErrorCount(), 1);
    log.SetRun("");
    EXPECT_EQ(log.WithContext("m"), "m");
}

}  // namespace
