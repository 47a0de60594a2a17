// The data-file reader's per-file policies, one table of small files: what
// a word among the numbers repeats, how many numbers a record keeps, what a
// lower-case or unknown key does, the header, empty records and a missing
// '!'. The compressor map tests cover the rules every file shares.

#include "base/DataFileReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One record as the sink saw it. The defaulted equality compares the numbers exactly, which suits
// the small whole numbers used in these cases.
struct Seen {
    char Key;
    std::vector<double> Numbers;
    bool operator==(const Seen&) const = default;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the same
// namespace as Seen. A failed comparison then prints "A: 1 2" instead of raw bytes.
void PrintTo(const Seen& s, std::ostream* out)
{
    *out << s.Key << ":";
    for (double x : s.Numbers) *out << " " << x;
}

// Takes up to `max` numbers of every record it is handed.
class Recorder : public datafile::Sink {
public:
    explicit Recorder(std::size_t max) : max_(max) {}
    int TakeRecord(datafile::Record& record, ErrLog&) override
    {
        // The buffer has max_ slots, and the count that Numbers returns cuts it back. A short
        // record therefore compares as {1, 2}, without -1 fillers behind it.
        std::vector<double> numbers(max_, -1.0);
        const std::size_t n = record.Numbers(numbers, {.Max = max_});
        numbers.resize(n);
        seen.push_back({record.Key(), numbers});
        return 0;
    }
    std::vector<Seen> seen;

private:
    std::size_t max_;
};

struct PolicyCase {
    const char* Name;
    datafile::Policy Policy;
    std::size_t Max;  // numbers the sink takes
    // A null Text asks the test body to build the text itself, because the over-long record is
    // made at run time.
    const char* Text;
    int Result;
    // The records the sink must have received, in order. On a failing read this still includes
    // those handed over before the failure.
    std::vector<Seen> Records;
    const char* Row = "";  // text of an error or warning row; empty: no row
};

datafile::Policy With(const char* keys, datafile::KeyCase keyCase, datafile::UnknownKey unknown,
                      datafile::NumberScope scope)
{
    return datafile::Policy{.Where = "Reader::Test", .Owner = "Tester", .Keys = keys, .Case = keyCase,
                            .Unknown = unknown, .Scope = scope};
}

using datafile::KeyCase;
using datafile::NumberScope;
using datafile::UnknownKey;

// The two policies differ only in scope, which decides what a word repeats at the start of a
// record. After "A, 1, 2", the record "A, x, 5" reads as 2, 5 with file scope and as 0, 5 with
// record scope. Both must stay above kCases, which copies them during initialisation.
const datafile::Policy kRowScope = With("AB", KeyCase::Exact, UnknownKey::Ignore, NumberScope::Record);
const datafile::Policy kFileScope = With("AB", KeyCase::Exact, UnknownKey::Ignore, NumberScope::File);

// In TwentyNumbersKeepFourteen the following word yields 14, not 20, so numbers beyond the sink's
// maximum do not become the one to repeat. Failures differ in what arrives first:
// LowerCaseKeyRefused delivers A before key 'b' stops the read, while MissingBangBeforeAKey
// delivers nothing, since the faulty record is A itself.
const PolicyCase kCases[] = {
    {"WordRepeatsTheFilesLastNumber", kFileScope, 3, "head !\nA, 1, 2 !\nA, x, 5 !\n", 0,
     {{'A', {1, 2}}, {'A', {2, 5}}}, "the token \" x\" of the 'A' record is not a number: it takes the number before it, 2.0"},
    {"WordRepeatsTheRecordsLastNumber", kRowScope, 3, "head !\nA, 1, 2 !\nA, x, 5 !\n", 0,
     {{'A', {1, 2}}, {'A', {0, 5}}}, "it takes the number before it, 0.000000"},
    {"TwentyNumbersKeepFourteen", kFileScope, 14,
     "head !\nA,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20 !\nA, word !\n", 0,
     {{'A', {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}}, {'A', {14}}}},
    {"LowerCaseKeyReadsAsUpperCase", With("AB", KeyCase::Either, UnknownKey::Ignore, NumberScope::Record), 2,
     "head !\na, 1 !\nb: 2 !\n", 0, {{'A', {1}}, {'B', {2}}}},
    {"LowerCaseKeyIgnored", kRowScope, 2, "head !\na, 1 !\nB, 2 !\n", 0, {{'B', {2}}}},
    {"LowerCaseKeyRefused", With("AB", KeyCase::Exact, UnknownKey::Fail, NumberScope::Record), 2,
     "head !\nA, 1 !\nb, 2 !\nB, 3 !\n", -1, {{'A', {1}}}, "a record of key 'b': Tester reads no such records"},
    {"UnknownKeyToTheSink", With("AB", KeyCase::Exact, UnknownKey::ToSink, NumberScope::Record), 2,
     "head !\nZ, 7 !\n", 0, {{'Z', {7}}}},
    {"HeaderWrittenAsARecord", kRowScope, 2, "A, 9, 9 ! a header like a record\nA, 1 !\n", 0, {{'A', {1}}}},
    {"EmptyRecords", kRowScope, 2, "head !\n!!\n!\n  !\nA, 1 !!\nB, 2", 0, {{'A', {1}}, {'B', {2}}}},
    {"MissingBangBeforeAKey", kRowScope, 3, "head !\nA, 1, 2\nB, 3 !\n", -1, {},
     "the record of key 'A' runs on into the record of key 'B' on a later line"},
    {"ContinuedNumberList", kRowScope, 3, "head !\nA, 1,\n 2, 3 !\n", 0, {{'A', {1, 2, 3}}}},
    {"RecordTooLong", kRowScope, 2, nullptr, -1, {{'A', {1}}}, "record too long"},
    {"WindowsLineEnds", kRowScope, 2, "head !\r\nA, 1 !\r\nB, 2\r\n", 0, {{'A', {1}}, {'B', {2}}}},
};

void PrintTo(const PolicyCase& c, std::ostream* out) { *out << c.Name; }

class DataFilePolicies : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(DataFilePolicies, RecordsNumbersAndRows)
{
    const PolicyCase& c = GetParam();
    // For RecordTooLong, record B holds a thousand digits. Record A precedes it and must still
    // reach the sink before the read returns -1.
    std::string text = c.Text != nullptr ? c.Text : "head !\nA, 1 !\nB, " + std::string(1000, '2') + " !\n";
    // The case name goes into the file name, so cases that run at the same time do not share a
    // log.
    const std::filesystem::path logFile =
        std::filesystem::temp_directory_path() / ("datafile_" + std::string(c.Name) + ".htm");
    std::string rows;
    {
        // The inner block ends the log's life before the file is read back below.
        ErrLog log;
        log.PrintOn();
        log.SetFile(logFile.string());
        Recorder sink(c.Max);
        EXPECT_EQ(datafile::ReadDataText(text, c.Policy, sink, log), c.Result);
        EXPECT_EQ(sink.seen, c.Records);
    }
    std::ifstream in(logFile);
    std::stringstream all;
    all << in.rdbuf();
    rows = all.str();
    std::filesystem::remove(logFile);
    // An empty Row rules out error rows only, so a case may log a warning without listing it here.
    if (*c.Row != '\0') EXPECT_NE(rows.find(c.Row), std::string::npos) << rows;
    else EXPECT_EQ(rows.find("<TD>Error!</TD>"), std::string::npos) << rows;
}

// The case name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Policies, DataFilePolicies, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The span has four slots and writing starts at index 2, so only 1 and 2 fit although Max allows
// five. The numbers 3 and 4 are dropped, and the first two slots keep their -1.
TEST(DataFileReader, NumbersGoToTheOffsetAndStopAtTheSpan)
{
    struct Offset : datafile::Sink {
        int TakeRecord(datafile::Record& r, ErrLog&) override
        {
            r.Numbers(values, {.Offset = 2, .Max = 5});
            return 0;
        }
        std::array<double, 4> values{-1, -1, -1, -1};
    } sink;
    ErrLog log;
    EXPECT_EQ(datafile::ReadDataText("head !\nA, 1, 2, 3, 4 !", kRowScope, sink, log), 0);
    EXPECT_EQ(sink.values, (std::array<double, 4>{-1, -1, 1, 2}));
}

// The path is given with backslashes, but the message must show it with forward slashes. No log
// file is set, so the check reads the flag and the text kept in memory, where the policy's Where
// comes before the message.
TEST(DataFileReader, AMissingFileAndItsRow)
{
    struct None : datafile::Sink {
        int TakeRecord(datafile::Record&, ErrLog&) override { return 0; }
    } sink;
    ErrLog log;
    EXPECT_EQ(datafile::ReadDataFile("no\\such\\file.txt", kRowScope, sink, log), -1);
    EXPECT_EQ(log.ErrFlag, 1);
    EXPECT_EQ(log.GetText(), "Reader::Test.unable to open the map file no/such/file.txt: No such file or directory");
}

}  // namespace
