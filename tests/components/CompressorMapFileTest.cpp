// The compressor map reader on its edge files: result, map sets, the
// coefficients stored and the log rows, for each of the three map
// compressors that read plain map files.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "components/refrigerant/Compressor.h"
#include "tests/support/TestSupport.h"
#include "tests/support/network/NetworkDoubles.h"

namespace {

// Picks the class that Make builds for a case. The helpers below treat Ten and VarSpeed alike:
// both are reached through a cast to Compressor001, and Twenty falls through to Comp20Map001.
enum class Reader { Ten, VarSpeed, Twenty };

// One row of the table. The rows are filled by position, so a new field belongs at the end with a
// default value, or every row has to be changed with it.
struct MapCase {
    const char* Name;
    Reader Class;
    const char* File;  // below tests/fixtures/components/maps/edge/
    int Result;
    // Checked after a failed read too: a file with 21 S records is refused with -1 and still
    // leaves 20 sets counted.
    int Sets;
    // Expected M coefficients (first set); empty: not checked.
    std::vector<double> Mass;
    // Substrings of the error rows, "location | message", in order.
    std::vector<std::string> Errors;
    // Counts the warning rows without looking at their text, whereas the error rows are compared
    // by content.
    int Warnings = 0;
    // Further checks on the component after reading.
    std::function<void(Component001&)> Check = nullptr;
};

// Multiplies instead of adding up, so the whole-number steps used here come out exact and can be
// compared with ==. Ramp(10, 10.0) gives 10, 20, ... 100, the power coefficients that the plain
// map is expected to yield.
std::vector<double> Ramp(int n, double step = 1.0)
{
    std::vector<double> v;
    for (int i = 1; i <= n; ++i) v.push_back(step * i);
    return v;
}

std::vector<double> Zeros(int n) { return std::vector<double>(static_cast<std::size_t>(n), 0.0); }

const std::string kTen = "Compressor001::LetCoefficients | ";
const std::string kTenRecord = "Compressor001::ReadCoeffRecord | ";
const std::string kTwenty = "Comp20Map001::LetCoefficients | ";

// Copies the coefficients into a vector so that the arrays of both class families compare with the
// same expected type. The pointer cast yields null for a Comp20Map001; the reference cast after it
// throws std::bad_cast for a component of neither family.
std::vector<double> PowerOf(Component001& c)
{
    if (auto* t = dynamic_cast<Compressor001*>(&c)) {
        const auto& p = t->GetPowerCoeffsArray();
        return {p.begin(), p.end()};
    }
    const auto& p = dynamic_cast<Comp20Map001&>(c).GetPowerCoeffsArray();
    return {p.begin(), p.end()};
}

// The expected rows use kTen, kTenRecord and kTwenty, which are initialised at run time in the
// order they stand, so those strings must remain above this table.
const MapCase kCases[] = {
    // Readable but of no set: a warning names the file.
    {"HeaderOnly", Reader::Ten, "header_only.map", 0, 0, Zeros(10), {}, 1},
    {"Plain", Reader::Ten, "plain.map", 0, 1, Ramp(10), {}, 0,
     [](Component001& c) { EXPECT_EQ(PowerOf(c), Ramp(10, 10.0)); }},
    {"WindowsLineEnds", Reader::Ten, "windows.map", 0, 1, Ramp(10), {}, 0,
     [](Component001& c) { EXPECT_EQ(PowerOf(c), Ramp(10, 10.0)); }},
    {"NineNumbers", Reader::Ten, "nine_numbers.map", -1, 1, {}, {kTenRecord + "incomplete record"}, 0,
     [](Component001& c) {
         // A record that falls short is not rolled back: the nine numbers read stay in the array
         // and the tenth place holds 0, even though the read returns -1.
         std::vector<double> stored = Ramp(9);
         stored.push_back(0.0);
         EXPECT_EQ(PowerOf(c), stored);
     }},
    {"ElevenNumbers", Reader::Ten, "eleven_numbers.map", 0, 1, Ramp(10), {}},
    {"BlankAfterKey", Reader::Ten, "blank_after_key.map", -1, 1, {}, {kTenRecord + "incomplete record"}},
    {"LowerCaseKey", Reader::Ten, "lower_case_key.map", 0, 1, Zeros(10), {}},
    {"SecondSetThenPower", Reader::Ten, "second_set_then_P.map", -1, 2, {},
     {kTen + "the 'P' record is refused: Compressor001 has no map set 2"}},
    {"SecondSetOnly", Reader::Ten, "second_set_only.map", 0, 2, Ramp(10), {}},
    {"MissingBangBeforeKey", Reader::Ten, "missing_bang_before_key.map", -1, 1, Zeros(10),
     {kTen + "the record of key 'M' runs on into the record of key 'P'"}},
    {"ContinuedList", Reader::Ten, "continued_list.map", 0, 1, Ramp(10), {}},
    // Without the comma the line feed sits inside the token "5\n6": 6 is
    // lost and the record falls one number short.
    {"MissingBangInList", Reader::Ten, "missing_bang_in_list.map", -1, 1, {}, {kTenRecord + "incomplete record"}},
    {"RecordTooLong", Reader::Ten, "record_too_long.map", -1, 1, Zeros(10), {kTen + "record too long"}},
    {"RecordBeforeSet", Reader::Ten, "record_before_set.map", -1, 0, Zeros(10),
     {kTen + "the 'M' record is refused: it stands before any S record"}},
    {"InjectionRecord", Reader::Ten, "injection_record.map", -1, 1, {},
     {kTen + "the 'T' record is refused: Compressor001 reads no 'T' coefficients"}},
    {"TwentyOneSets", Reader::Ten, "twenty_one_sets.map", -1, 20, {},
     {kTen + "S record number 21: Compressor001 reads at most 20 map sets"}, 0,
     [](Component001& c) { EXPECT_DOUBLE_EQ(dynamic_cast<Compressor001&>(c).GetSetSpeed(19), 2900.0); }},
    {"NotANumber", Reader::Ten, "not_a_number.map", 0, 1, {1, 1, 3, 4, 5, 6, 7, 8, 9, 10}, {}, 1},
    {"SetValueMemory", Reader::Ten, "set_memory.map", 0, 2, {}, {}, 1,
     [](Component001& c) { EXPECT_DOUBLE_EQ(dynamic_cast<Compressor001&>(c).GetSetSpeed(1), 0.9); }},
    {"MissingFile", Reader::Ten, "no_such.map", -1, 0, {}, {kTen + "unable to open the map file"}},
    {"SpeedsDescending", Reader::VarSpeed, "speeds_descending.map", -1, 2, {},
     {"CompVarSpeedMap001::LetCoefficients | the speeds of the map sets do not ascend"}},
    {"VarSpeedNoSet", Reader::VarSpeed, "header_only.map", -1, 0, {},
     {"CompVarSpeedMap001::LetCoefficients | the map file holds no map set"}, 1},
    {"VarSpeedTwentyOneSets", Reader::VarSpeed, "twenty_one_sets.map", -1, 20, {},
     {kTen + "S record number 21: Compressor001 reads at most 20 map sets"}},
    {"TwentyPlain", Reader::Twenty, "twenty_plain.map", 0, 1, Ramp(20), {}, 0,
     [](Component001& c) { EXPECT_EQ(PowerOf(c), Ramp(20, 10.0)); }},
    {"TwentyNineteen", Reader::Twenty, "twenty_nineteen.map", -1, 1, {},
     {"Comp20Map001::ReadCoeffRecord | incomplete record"}},
    {"TwentyTwentyOne", Reader::Twenty, "twenty_twentyone.map", 0, 1, Ramp(20), {}},
    {"TwentyTwoSets", Reader::Twenty, "twenty_two_sets.map", -1, 1, {},
     {kTwenty + "S record number 2: Comp20Map001 reads at most 1 map set"}},
    {"TwentyRecordBeforeSet", Reader::Twenty, "record_before_set.map", -1, 0, {},
     {kTwenty + "the 'M' record is refused: it stands before any S record"}},
    {"TwentyMissingFile", Reader::Twenty, "no_such.map", -1, 0, {}, {kTwenty + "unable to open the map file"}},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MapCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const MapCase& c, std::ostream* out) { *out << c.Name << " (" << c.File << ")"; }

// The switch has no default, which lets a compiler warn when a new Reader is not handled. The
// callers dereference the result unchecked, so the null return must remain out of reach.
std::unique_ptr<Component001> Make(Reader r)
{
    switch (r) {
    case Reader::Ten: return std::make_unique<Compressor001>();
    case Reader::VarSpeed: return std::make_unique<CompVarSpeedMap001>();
    case Reader::Twenty: return std::make_unique<Comp20Map001>();
    }
    return nullptr;
}

int SetCountOf(Component001& c)
{
    if (auto* t = dynamic_cast<Compressor001*>(&c)) return t->GetSetCount();
    return dynamic_cast<Comp20Map001&>(c).GetSetCount();
}

std::vector<double> MassOf(Component001& c)
{
    if (auto* t = dynamic_cast<Compressor001*>(&c)) {
        const auto& m = t->GetMrCoeffs();
        return {m.begin(), m.end()};
    }
    const auto& m = dynamic_cast<Comp20Map001&>(c).GetMrCoeffs();
    return {m.begin(), m.end()};
}

// The component reads `file` (a path as a user writes it) into a log of
// its own; returns LetCoefficients' result.
int ReadInto(Component001& c, const std::string& file, ErrLog& log, nettest::FakeFluid& fluid)
{
    // GetParameter demands this flag as an output; it is not examined here. Parameter 0 carries
    // the map path in its Description and parameter 1 is Stand_Sup, which has to be set or the
    // read is refused.
    bool ok = false;
    c.GetParameter(0, ok).Description = file;
    c.GetParameter(1, ok).Value = 20.0;
    c.SetFluidObject(&fluid, 0);
    c.SetErrLog(&log);
    return c.LetCoefficients();
}

class CompressorMapFile : public ::testing::TestWithParam<MapCase> {};

TEST_P(CompressorMapFile, ReadsOrRefusesWithItsRows)
{
    const MapCase& c = GetParam();
    miratest::ScopedWorkDir dir;
    // The path handed to the reader is relative to the working directory, so the maps are copied
    // there first. Copying without options takes the files directly in the folder and leaves out
    // any subfolders.
    std::filesystem::copy(miratest::Fixture("components/maps/edge"), dir.Path() / "edge");
    ErrLog log;
    log.SetFile((dir.Path() / "log.htm").string());
    log.PrintOn();
    nettest::FakeFluid fluid(-1);
    std::unique_ptr<Component001> comp = Make(c.Class);
    // Windows paths work as they are written.
    const int result = ReadInto(*comp, std::string("edge\\") + c.File, log, fluid);
    // Closed before the file is read back below, so that the rows are complete on disk.
    log.Close();

    EXPECT_EQ(result, c.Result);
    EXPECT_EQ(SetCountOf(*comp), c.Sets);
    // An empty list means "not checked", so a case that expects untouched coefficients has to say
    // Zeros(10).
    if (!c.Mass.empty()) {
        EXPECT_EQ(MassOf(*comp), c.Mass);
    }
    if (c.Check) {
        c.Check(*comp);
    }

    const std::vector<nettest::LogRow> rows = nettest::ReadLogRows(dir.Path() / "log.htm");
    std::vector<std::string> errors;
    int warnings = 0;
    for (const auto& r : rows) {
        // Joined in the same "location | message" form that the table uses, so one substring can
        // cover both the place and the text.
        if (r.Event == "Error!") errors.push_back(r.Location + " | " + r.Message);
        if (r.Event == "Warning!") ++warnings;
    }
    // Must be fatal: the loop below indexes c.Errors by the number of rows found, and would run
    // past its end if there were more rows than expected. The message shows the first row and
    // guards against an empty list.
    ASSERT_EQ(errors.size(), c.Errors.size()) << (errors.empty() ? "" : errors.front());
    // Rows are matched by position and by substring, so a row may carry more text than the table
    // gives, but the order of the errors counts.
    for (std::size_t i = 0; i < errors.size(); ++i)
        EXPECT_NE(errors[i].find(c.Errors[i]), std::string::npos) << errors[i];
    EXPECT_EQ(warnings, c.Warnings);
    // A failed read always leaves the error flag set; a clean one never.
    EXPECT_EQ(log.ErrFlag != 0, c.Result != 0);
}

// The case name becomes part of the test name, so it must be unique in the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Files, CompressorMapFile, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The record reader alone, as the typed maps call it: the first number
// comes as a token of its own, the others after it at ',', ';' and tab.
TEST(CompressorMapFileRecord, ReadsTheNumbersAfterTheFirstToken)
{
    struct Case {
        const char* Rest;
        int Result;
        std::vector<double> Ten;
    };
    // In the last row "3:4" yields 3 and "5 6" yields 5, so with the leading "1" eight numbers
    // arrive, the last two places stay 0 and the record counts as incomplete.
    const Case cases[] = {
        {"2;3\t4,5,6,7,8,9,10", 0, Ramp(10)},
        {"2,3,4,5,6,7,8,9,10,11,12", 0, Ramp(10)},
        {"2,3,4,5,6,7,8,9", -1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0}},
        // A colon or a blank no longer separates after the first number.
        {"2,3:4,5 6,7,8,9,10", -1, {1, 2, 3, 5, 7, 8, 9, 10, 0, 0}},
    };
    for (const Case& c : cases) {
        ErrLog log;
        Compressor001 comp;
        comp.SetErrLog(&log);
        // Zeroed for each case, so that places the reader does not fill compare as 0 and nothing
        // carries over from the case before.
        std::array<double, 10> values{};
        TokenReader tokens(c.Rest);
        EXPECT_EQ(comp.ReadCoeffRecord(values, "1", tokens), c.Result) << c.Rest;
        EXPECT_EQ(std::vector<double>(values.begin(), values.end()), c.Ten) << c.Rest;
        // Compares two truth values: the log must hold exactly this one message when the read
        // fails, and anything else when it succeeds.
        EXPECT_EQ(log.GetText() == "Compressor001::ReadCoeffRecord.incomplete record", c.Result != 0) << log.GetText();
    }
    ErrLog log;
    Comp20Map001 twenty;
    twenty.SetErrLog(&log);
    std::array<double, 20> values{};
    // With the leading "1" this makes 21 numbers for 20 places; the surplus 21 is dropped without
    // an error.
    TokenReader tokens("2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21");
    EXPECT_EQ(twenty.ReadCoeffRecord(values, "1", tokens), 0);
    EXPECT_EQ(std::vector<double>(values.begin(), values.end()), Ramp(20));
}

// A map rated at the unset Stand_Sup would be rated at a 99999 F return
// gas: every map compressor refuses it before reading.
TEST(CompressorMapFileStandSup, UnsetStandSupFailsEveryClass)
{
    miratest::ScopedWorkDir dir;
    std::filesystem::copy(miratest::Fixture("components/maps/edge"), dir.Path() / "edge");
    for (Reader r : {Reader::Ten, Reader::VarSpeed, Reader::Twenty}) {
        ErrLog log;
        nettest::FakeFluid fluid(-1);
        std::unique_ptr<Component001> comp = Make(r);
        // Run for its side effects: it leaves the path, fluid and log in place for the second
        // read. The result is not checked, since a plain ten-coefficient map need not suit every
        // class.
        ReadInto(*comp, "edge/plain.map", log, fluid);
        bool ok = false;
        // Has to follow ReadInto, which sets this same parameter to 20.
        comp->GetParameter(1, ok).Value = Parameter::kUnsetDouble;
        EXPECT_EQ(comp->LetCoefficients(), -1) << comp->GetTitle();
        EXPECT_NE(log.GetText().find("Stand_Sup not set"), std::string::npos) << comp->GetTitle();
    }
}

}  // namespace
