/*
 * Checks how numbers and words are taken out of text at three levels. The ReadNext functions
 * search a stdio stream line by line and hand back 0, or leave the word alone, when nothing is
 * found. The ScanNext functions move a caller-held cursor through a C string and return 1 or 0.
 * TokenReader cuts a string at separators, and ParseInt and ParseDouble convert the number at the
 * start of a token.
 */
#include "base/TextReaders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <string>

#include "base/ErrLog.h"
#include "base/TokenReader.h"
#include "tests/support/CaseNames.h"
#include "tests/support/TestSupport.h"

namespace {

// unique_ptr does not call its deleter for a null pointer, so a failed fopen never reaches fclose.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The expectation is not fatal: a failed open is reported with its path and the null stream still
// goes back to the test.
File Open(const std::filesystem::path& path)
{
    File f(std::fopen(path.string().c_str(), "r"));
    EXPECT_NE(f, nullptr) << path;
    return f;
}

class TextFixture : public ::testing::TestWithParam<const char*> {};

// The same values come out of a file with Unix and with Windows line ends.
TEST_P(TextFixture, TitleAndBlankLineAreSkippedToTheFirstNumber)
{
    File f = Open(miratest::Fixture(std::string("text/") + GetParam()));
    EXPECT_EQ(ReadNextDouble(f.get()), 12.5);
    EXPECT_EQ(ReadNextInt(f.get()), 3);
    EXPECT_EQ(ReadNextInt(f.get()), 0);  // exhausted
}

INSTANTIATE_TEST_SUITE_P(LineEnds, TextFixture,
                         ::testing::Values("title_then_number.txt", "title_then_number_crlf.txt"),
                         [](const auto& info) { return miratest::FileTestName(info.param); });

TEST(TextReaders, MixedFileWithWindowsLineEnds)
{
    File f = Open(miratest::Fixture("text/mixed_crlf.txt"));
    // A start value that is not in the file shows whether the reader wrote to the word at all.
    std::string word = "unchanged";
    ReadNextString(f.get(), word);
    EXPECT_EQ(word, "Circuitry");
    // "Info" is no number (it would read as infinity), the blank line has none.
    EXPECT_EQ(ReadNextDouble(f.get()), -7.5);
    ReadNextString(f.get(), word);
    EXPECT_EQ(word, "Circuit_A");  // no '\r' or tab in the word
    EXPECT_EQ(ReadNextInt(f.get()), 42);
    ReadNextString(f.get(), word);
    EXPECT_EQ(word, "Circuit_A");  // nothing left: unchanged
}

TEST(TextReaders, EmptyFileAndMissingStream)
{
    File f = Open(miratest::Fixture("text/empty.txt"));
    EXPECT_EQ(ReadNextDouble(f.get()), 0.0);
    std::string word = "kept";
    ReadNextString(f.get(), word);
    EXPECT_EQ(word, "kept");

    // A null stream gives the same 0 as an exhausted one, so the test looks at the error flag as
    // well.
    EXPECT_EQ(ReadNextInt(nullptr), 0);
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
}

TEST(TextReaders, LineReadersGiveUpAfterOneThousandLines)
{
    miratest::ScopedWorkDir dir;
    std::string text;
    for (int i = 1; i <= 2000; ++i) text += i == 1500 ? "77 found\n" : "text line\n";
    miratest::WriteFile("long.txt", text);

    File f = Open("long.txt");
    EXPECT_EQ(ReadNextInt(f.get()), 0);   // lines 1 to 1000 hold no int
    EXPECT_EQ(ReadNextInt(f.get()), 77);  // the next search starts at line 1001
    EXPECT_EQ(ReadNextInt(f.get()), 0);
}

TEST(TextReaders, LongLinesAreReadWhole)
{
    miratest::ScopedWorkDir dir;
    miratest::WriteFile("wide.txt", std::string(500, 'x') + "\n" + "  2.25" + std::string(300, ' ') + "tail\n");
    File f = Open("wide.txt");
    EXPECT_EQ(ReadNextDouble(f.get()), 2.25);
}

TEST(TextReaders, ScanNextDoubleReadsARunOfNumberCharacters)
{
    const char* text = "T=-3.2e1,x";
    const char* cursor = text;
    double x = 0.0;
    // T and = are no number characters and are skipped. The run -3.2e1 gives -32, and the cursor
    // stays on the comma that ended it.
    EXPECT_EQ(ScanNextDouble(cursor, x), 1);
    EXPECT_EQ(x, -32.0);
    EXPECT_EQ(*cursor, ',');

    const char* list = "a 1.5 b 2.5\tc 3\n";
    cursor = list;
    double values[3] = {};
    // Each scan starts where the last one stopped, so one miss would shift every later value;
    // hence the fatal check.
    for (double& v : values) ASSERT_EQ(ScanNextDouble(cursor, v), 1);
    EXPECT_EQ(values[0], 1.5);
    EXPECT_EQ(values[1], 2.5);
    EXPECT_EQ(values[2], 3.0);

    // Ends inside the run: nothing is read.
    const char* tail = "N 7";
    cursor = tail;
    // Marks x, so that a write by the failing scan would show.
    x = -1.0;
    EXPECT_EQ(ScanNextDouble(cursor, x), 0);
    EXPECT_EQ(x, -1.0);

    // A lone E is a run of number characters but no number.
    const char* letter = "Row E, 4\n";
    cursor = letter;
    // The failed run is still consumed. With the cursor on the comma, the next call goes on to the
    // 4 and does not meet the E again.
    EXPECT_EQ(ScanNextDouble(cursor, x), 0);
    EXPECT_EQ(*cursor, ',');
    EXPECT_EQ(ScanNextDouble(cursor, x), 1);
    EXPECT_EQ(x, 4.0);

    // A run may have 200 characters but not 201. Two hundred ones are about 1.1e199, well inside
    // the range of a double, so it is the length that decides and not overflow.
    const std::string longRun = std::string(201, '1') + "\n";
    cursor = longRun.c_str();
    EXPECT_EQ(ScanNextDouble(cursor, x), 0);
    const std::string maxRun = std::string(200, '1') + "\n";
    cursor = maxRun.c_str();
    EXPECT_EQ(ScanNextDouble(cursor, x), 1);

    const char* none = nullptr;
    EXPECT_EQ(ScanNextDouble(none, x), 0);
}

TEST(TextReaders, ScanNextIntAndWord)
{
    const char* text = "N=42;M=-3.9 ";
    const char* cursor = text;
    int n = 0;
    EXPECT_EQ(ScanNextInt(cursor, n), 1);
    EXPECT_EQ(n, 42);
    EXPECT_EQ(*cursor, ';');
    // The scan starts at the semicolon and takes -3.9 as one run; the int is cut toward zero, to
    // -3, not rounded to -4.
    EXPECT_EQ(ScanNextInt(cursor, n), 1);
    EXPECT_EQ(n, -3);
    const char* huge = "99999999999 ";
    // The value is above 2147483647, the largest 32-bit int, so the scan reports failure.
    cursor = huge;
    EXPECT_EQ(ScanNextInt(cursor, n), 0);

    const char* words = "  first second";
    cursor = words;
    // Two blanks and five letters put the cursor at offset 7. A word counts only when a blank
    // follows it, which is why "second" fails below although the cursor moves past it.
    EXPECT_EQ(ScanNextWord(cursor), 1);
    EXPECT_EQ(cursor, words + 7);  // on the blank after "first"
    EXPECT_EQ(ScanNextWord(cursor), 0);  // "second" ends the text
    EXPECT_EQ(*cursor, '\0');

    // The word limit is 255 characters. Both strings end in a blank, so only the length differs.
    const std::string w255 = std::string(255, 'w') + " ";
    cursor = w255.c_str();
    EXPECT_EQ(ScanNextWord(cursor), 1);
    const std::string w256 = std::string(256, 'w') + " ";
    cursor = w256.c_str();
    EXPECT_EQ(ScanNextWord(cursor), 0);
}

TEST(TextReaders, CharacterClasses)
{
    for (char c : std::string("0123456789")) {
        EXPECT_TRUE(IsDigitChar(c));
        EXPECT_TRUE(IsNumberChar(c));
    }
    for (char c : std::string("+-.eE")) {
        EXPECT_FALSE(IsDigitChar(c));
        EXPECT_TRUE(IsNumberChar(c));
    }
    // D, the Fortran exponent letter, does not belong to a number here; only e and E do.
    for (char c : std::string("aDx ,/")) EXPECT_FALSE(IsNumberChar(c)) << c;
    for (char c : std::string(" \t\n\r")) EXPECT_TRUE(IsBlankChar(c));
    // The vertical tab is no blank here, although std::isspace accepts it. The code is printed
    // because that character is not visible.
    for (char c : std::string("a,;\v0")) EXPECT_FALSE(IsBlankChar(c)) << int(c);
    EXPECT_TRUE(AlwaysTrue());
}

TEST(TextReaders, CurrentTimeTextIsACalendarLine)
{
    const std::string text = CurrentTimeText();
    // Weekday, month, day, time, year and newline with their blanks: 3+1+3+1+2+1+8+1+4+1 = 25. A
    // day below 10 is padded with a blank, which the pattern allows for.
    EXPECT_EQ(text.size(), 25u);
    EXPECT_TRUE(std::regex_match(text, std::regex(R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ 123]\d \d\d:\d\d:\d\d \d{4}\n)")))
        << text;
}

TEST(TokenReader, SplitsAtRecordSeparatorsAndKeepsBlanksInsideTokens)
{
    TokenReader r("P 3 d,;Cond temp\t\t33!  12.5\r\n");
    std::string t;
    // This set contains the blank, so "P 3 d" splits. The default set used later does not, so
    // "Cond temp" stays one token.
    const std::string_view leading = ",;\t!\n: ";
    ASSERT_TRUE(r.Next(t, leading));
    EXPECT_EQ(t, "P");
    ASSERT_TRUE(r.Next(t, leading));
    EXPECT_EQ(t, "3");
    // The blank after "3" went with that token, so this call starts directly at the "d".
    ASSERT_TRUE(r.Next(t));
    EXPECT_EQ(t, "d");
    ASSERT_TRUE(r.Next(t));
    EXPECT_EQ(t, "Cond temp");
    ASSERT_TRUE(r.Next(t));
    EXPECT_EQ(t, "33");
    EXPECT_EQ(r.Rest(), "  12.5\n");  // after the single separator that ended "33"
    ASSERT_TRUE(r.Next(t));
    EXPECT_EQ(t, "  12.5");
    // At the end Next empties the token, unlike ReadNextString, which leaves the word as it was.
    EXPECT_FALSE(r.Next(t));
    EXPECT_TRUE(t.empty());
    EXPECT_FALSE(r.Next(t));
}

TEST(TokenReader, NumberTokens)
{
    int n = 0;
    double x = 0.0;
    // Leading blanks and trailing text are accepted; a fraction is cut off, so -7.9 becomes -7.
    EXPECT_TRUE(ParseInt(" 33abc", n));
    EXPECT_EQ(n, 33);
    EXPECT_TRUE(ParseInt("-7.9", n));
    EXPECT_EQ(n, -7);
    EXPECT_FALSE(ParseInt("abc", n));
    EXPECT_FALSE(ParseInt("", n));
    EXPECT_FALSE(ParseInt("3000000000", n));
    EXPECT_TRUE(ParseDouble("1.5e3x", x));
    EXPECT_EQ(x, 1500.0);
    // strtod would read the start of "Info" as infinity and "nan" as a NaN; ParseDouble refuses
    // both, as well as the overflowing 1e999.
    EXPECT_FALSE(ParseDouble("Info", x));
    EXPECT_FALSE(ParseDouble("nan", x));
    EXPECT_FALSE(ParseDouble("1e999", x));
    EXPECT_FALSE(ParseDouble("-", x));
    // Still the value from "1.5e3x": none of the failed calls wrote to x.
    EXPECT_EQ(x, 1500.0);
}

}  // namespace
