// The property-table generator on the analytic fluid of the test library:
// the files it writes, their structure, the ".DEF" line, and the written set
// loaded through the refrigerant definition reproducing the library; then
// the bundled sets: they load, hold the handbook values and the dense liquid
// near the critical pressure, and every state of theirs is found again from
// its entropy.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "properties/PropertyFrontEnd.h"
#include "properties/fluids/RefrObj003.h"
#include "properties/generator/PropertyTableGenerator.h"
#include "properties/tables/RefrPropertyDefinition.h"
#include "tests/mockrefprop/MockControl.h"
#include "tests/mockrefprop/MockFluid.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

using Rows = std::vector<std::vector<double>>;

Rows ReadBinary(const fs::path& file, std::size_t columns)
{
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Rows rows;
    if (bytes.size() % (8 * columns) != 0) return rows;
    for (std::size_t at = 0; at < bytes.size(); at += 8 * columns) {
        std::vector<double> row(columns);
        for (std::size_t c = 0; c < columns; ++c) {
            std::uint64_t bits = 0;
            for (int b = 0; b < 8; ++b)
                bits |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at + 8 * c + static_cast<std::size_t>(b)]))
                        << (8 * b);
            std::memcpy(&row[c], &bits, 8);
        }
        rows.push_back(row);
    }
    return rows;
}

// Consecutive rows of equal first column.
std::vector<Rows> Blocks(const Rows& rows)
{
    std::vector<Rows> blocks;
    for (const auto& r : rows) {
        if (blocks.empty() || blocks.back().back()[0] != r[0]) blocks.emplace_back();
        blocks.back().push_back(r);
    }
    return blocks;
}

std::vector<std::string> Fields(const std::string& line, char sep)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = line.find(sep, start);
        out.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

constexpr double kM = 52.024;  // the test library's molar mass of "R32"

class GeneratorOnMock : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = std::make_unique<miratest::ScopedWorkDir>();
        prefix_ = std::make_unique<mockrp::EnvSetting>("RPPrefix", mockrp::Folder().c_str());
        set_ = dir_->Path() / "PropTables" / "MOCKF";
        status_ = GeneratePropertyTables("R32", set_.string(), dir_->Path().string(), false);
    }
    static void TearDownTestSuite()
    {
        prefix_.reset();
        dir_.reset();
    }
    void SetUp() override { ASSERT_EQ(status_, 0); }

    static fs::path File(const std::string& suffix) { return set_ / ("MOCKF" + suffix); }

    static std::unique_ptr<miratest::ScopedWorkDir> dir_;
    static std::unique_ptr<mockrp::EnvSetting> prefix_;
    static fs::path set_;
    static int status_;
};

std::unique_ptr<miratest::ScopedWorkDir> GeneratorOnMock::dir_;
std::unique_ptr<mockrp::EnvSetting> GeneratorOnMock::prefix_;
fs::path GeneratorOnMock::set_;
int GeneratorOnMock::status_ = -1;

TEST_F(GeneratorOnMock, WritesTenBinaryTablesAndTheDefinitionLine)
{
    const std::map<int, std::size_t> columns{{1, 7}, {2, 7}, {3, 7}, {4, 7}, {5, 7},
                                             {6, 7}, {7, 7}, {8, 7}, {9, 8}, {10, 3}};
    for (const auto& [n, c] : columns) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%03d.bin", n);
        const fs::path f = File(suffix);
        ASSERT_TRUE(fs::exists(f)) << f;
        EXPECT_GT(fs::file_size(f), 0u) << f;
        EXPECT_EQ(fs::file_size(f) % (8 * c), 0u) << f;
        std::snprintf(suffix, sizeof suffix, "%03d.dat", n);
        EXPECT_FALSE(fs::exists(File(suffix))) << "text table left behind";
    }
    const std::string line = miratest::ReadFile(File(".DEF"));
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.back(), '\n');
    const auto f = Fields(line.substr(0, line.size() - 1), '\t');
    ASSERT_EQ(f.size(), 13u) << line;
    EXPECT_DOUBLE_EQ(std::stod(f[0]), mockfluid::Pc);
    EXPECT_DOUBLE_EQ(std::stod(f[1]), mockfluid::Tc);
    EXPECT_DOUBLE_EQ(std::stod(f[2]), kM);
    EXPECT_NEAR(std::stod(f[3]), mockfluid::Psat(193.15), 1e-4);
    EXPECT_DOUBLE_EQ(std::stod(f[5]), -80.0);
    EXPECT_GT(std::stod(f[4]), 3900.0);
    EXPECT_LT(std::stod(f[4]), mockfluid::Pc - 0.2);
    EXPECT_GT(std::stod(f[6]), mockfluid::Tc - 273.15 - 0.11);
    EXPECT_EQ(f[7], "0");
    EXPECT_DOUBLE_EQ(std::stod(f[8]), -100.0);
    EXPECT_GT(std::stod(f[9]), 197.4);
    EXPECT_LE(std::stod(f[9]), 200.0);
    EXPECT_EQ(f[10], "R32");
    EXPECT_EQ(f[11], "1.0");
    EXPECT_EQ(f[12], mockrp::Fluids() + "R32.fld");
}

TEST_F(GeneratorOnMock, SaturationRowsRiseAndStepFinerNearTheCriticalPoint)
{
    const double TcC = mockfluid::Tc - 273.15;
    for (const char* file : {"001.bin", "002.bin", "003.bin", "004.bin"}) {
        const Rows rows = ReadBinary(File(file), 7);
        ASSERT_GT(rows.size(), 500u) << file;
        for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_GT(rows[i][0], rows[i - 1][0]) << file << " row " << i;
    }
    const Rows sat = ReadBinary(File("001.bin"), 7);
    EXPECT_DOUBLE_EQ(sat.front()[1], -80.0);
    for (std::size_t i = 1; i < sat.size(); ++i) {
        const double step = sat[i][1] - sat[i - 1][1];
        const double expected = sat[i - 1][1] >= TcC - 20.0 + 1e-6 ? 0.1 : 0.5;
        ASSERT_NEAR(step, expected, 2e-3) << "at " << sat[i - 1][1];
        // Written to six significant digits, the values are the library's.
        EXPECT_NEAR(sat[i][0], mockfluid::Psat(sat[i][1] + 273.15), 1e-5 * sat[i][0]);
    }
    EXPECT_LT(sat.back()[1], TcC);
    EXPECT_GT(sat.back()[1], TcC - 0.11);
}

TEST_F(GeneratorOnMock, SingleAndTwoPhaseBlocksAreOrderedAsTheReadersNeed)
{
    const Rows sat = ReadBinary(File("001.bin"), 7);
    struct Check {
        const char* file;
        bool vapour;
    };
    for (const Check c : {Check{"005.bin", true}, Check{"006.bin", false}, Check{"007.bin", true},
                          Check{"008.bin", false}}) {
        const auto blocks = Blocks(ReadBinary(File(c.file), 7));
        ASSERT_EQ(blocks.size(), sat.size()) << c.file;
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            if (b > 0) {
                EXPECT_GT(blocks[b][0][0], blocks[b - 1][0][0]) << c.file;
            }
            const Rows& rows = blocks[b];
            for (std::size_t i = 1; i < rows.size(); ++i) {
                ASSERT_GT(rows[i][1] - rows[i - 1][1], 0.01) << c.file << " block " << b;
                if (c.file[2] == '5' || c.file[2] == '6') {
                    EXPECT_GT(rows[i][2], rows[i - 1][2]) << c.file;
                }
            }
            // The saturated row opens a vapour block and closes a liquid one.
            const double Ts = sat[b][1];
            if (c.vapour) {
                EXPECT_DOUBLE_EQ(rows.front()[1], Ts) << c.file;
            }
        }
    }
    // The first liquid block: the 2.5 K grid from -100 C below -80 C, then
    // the saturated row.
    const auto liquid = Blocks(ReadBinary(File("006.bin"), 7));
    ASSERT_EQ(liquid[0].size(), 9u);
    for (std::size_t i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(liquid[0][i][1], -100.0 + 2.5 * static_cast<double>(i));
    EXPECT_DOUBLE_EQ(liquid[0][8][1], -80.0);
    // -77.5 C lies on the grid: its saturated row follows -80 C directly.
    const auto& at775 = liquid[5];
    EXPECT_DOUBLE_EQ(at775.back()[1], -77.5);
    EXPECT_DOUBLE_EQ(at775[at775.size() - 2][1], -80.0);

    const auto twoPhase = Blocks(ReadBinary(File("009.bin"), 8));
    ASSERT_EQ(twoPhase.size(), sat.size());
    for (const Rows& rows : twoPhase) {
        ASSERT_EQ(rows.size(), 11u);
        EXPECT_DOUBLE_EQ(rows.front()[1], 0.0);
        EXPECT_DOUBLE_EQ(rows.back()[1], 1.0);
        for (std::size_t i = 1; i < rows.size(); ++i) {
            EXPECT_GT(rows[i][1], rows[i - 1][1]);
            EXPECT_GT(rows[i][3], rows[i - 1][3]);
        }
    }
    const auto tension = Blocks(ReadBinary(File("010.bin"), 3));
    ASSERT_EQ(tension.size(), sat.size());
    EXPECT_NEAR(tension[0][0][2], mockfluid::Tension(193.15), 1e-5 * mockfluid::Tension(193.15));
}

TEST_F(GeneratorOnMock, TheWrittenSetReproducesTheLibrary)
{
    RefrDefinition.UserFluidNames().push_back("MOCKF");
    ASSERT_EQ(RefrDefinition.LetRefrigerant(RefrPropertyDefinition::kFirstUserCode, dir_->Path().string()), 0)
        << HXErrLog.GetText();
    EXPECT_DOUBLE_EQ(RefrDefinition.GetCriticalPressure(), mockfluid::Pc);
    EXPECT_DOUBLE_EQ(RefrDefinition.GetMolarMass(), kM);
    const double perMole = 1000.0 / kM;  // J/mol -> J/kg
    const Rows sat = ReadBinary(File("001.bin"), 7);
    for (std::size_t i : {std::size_t{40}, std::size_t{200}, std::size_t{400}}) {
        // A grid pressure and one halfway to the next.
        for (double P : {sat[i][0], 0.5 * (sat[i][0] + sat[i + 1][0])}) {
            const double TsK = mockfluid::Tsat(P);
            EXPECT_NEAR(PropertyTXPth(0, TXP{0.0, 1.0, P}, true), TsK - 273.15, 2e-3) << P;
            for (double dT : {3.75, 20.0, 61.25}) {
                const double TK = TsK + dT;
                EXPECT_NEAR(PropertyTXPth(1, TXP{TK - 273.15, 1.0, P}, false), mockfluid::Hv(TK) * perMole,
                            1e-4 * mockfluid::Hv(TK) * perMole)
                    << P << " " << dT;
                const double v = 1.0 / (kM * mockfluid::Dv(TK, P));
                EXPECT_NEAR(PropertyTXPth(2, TXP{TK - 273.15, 1.0, P}, false), v, 2e-3 * v) << P << " " << dT;
            }
            const double TlK = TsK - 6.25;
            EXPECT_NEAR(PropertyTXPth(1, TXP{TlK - 273.15, 0.0, P}, false), mockfluid::Hl(TlK) * perMole,
                        1e-4 * mockfluid::Hl(TsK) * perMole);
            EXPECT_NEAR(PropertyTXPtr(0, TXP{0.0, 0.0, P}, true), mockfluid::ConductivityLiquid(TsK), 1e-4);
            EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
        }
    }
}

TEST_F(GeneratorOnMock, AnExistingFolderIsNeverOverwritten)
{
    const auto before = fs::file_size(File("005.bin"));
    testing::internal::CaptureStderr();
    EXPECT_NE(GeneratePropertyTables("R134a", set_.string(), dir_->Path().string(), false), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("exists already"), std::string::npos);
    EXPECT_EQ(fs::file_size(File("005.bin")), before);
}

void WriteBinary(const fs::path& file, const Rows& rows)
{
    std::string bytes;
    for (const auto& row : rows)
        for (double v : row) {
            std::uint64_t bits = 0;
            std::memcpy(&bits, &v, 8);
            for (int b = 0; b < 8; ++b) bytes.push_back(static_cast<char>((bits >> (8 * b)) & 0xffu));
        }
    std::ofstream(file, std::ios::binary) << bytes;
}

// The readers' check of a written set: the generator's own set passes, and
// a copy with a saturated-liquid pressure that falls, or with a table
// missing, is refused with the file named.
TEST_F(GeneratorOnMock, TheReadersCheckOfASetNamesTheTableTheyRefuse)
{
    struct Case {
        const char* name;
        const char* file;  // the table spoilt, "" for none
        bool remove;       // the table is removed instead of spoilt
    };
    const Case cases[] = {{"intact", "", false}, {"falling", "002.bin", false}, {"missing", "010.bin", true}};
    miratest::ScopedWorkDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path copy = dir.Path() / c.name / "MOCKF";
        fs::create_directories(copy.parent_path());
        fs::copy(set_, copy);
        const std::string spoilt = std::string("MOCKF") + c.file;
        if (c.remove) {
            fs::remove(copy / spoilt);
        } else if (*c.file != '\0') {
            // The last two saturated-liquid rows change their pressures, so
            // that the bubble line falls towards its end.
            Rows rows = ReadBinary(copy / spoilt, 7);
            ASSERT_GE(rows.size(), 3u);
            std::swap(rows[rows.size() - 1][0], rows[rows.size() - 2][0]);
            WriteBinary(copy / spoilt, rows);
        }
        std::string failure;
        const bool loads = RefrPropertyDefinition::TableSetLoads(copy, "MOCKF", failure);
        if (*c.file == '\0') {
            EXPECT_TRUE(loads) << failure;
            EXPECT_TRUE(failure.empty()) << failure;
            EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
        } else {
            EXPECT_FALSE(loads);
            EXPECT_NE(failure.find(spoilt), std::string::npos) << failure;
            EXPECT_NE(HXErrLog.ErrFlag, 0);
        }
        HXErrLog.ClearError("test", "");
    }
}

TEST(GeneratorRows, ARowWithAValueThatIsNotANumberIsLeftOut)
{
    miratest::ScopedWorkDir dir;
    mockrp::EnvSetting prefix{"RPPrefix", mockrp::Folder().c_str()};
    mockrp::Control mock;
    ASSERT_TRUE(mock.Loaded());
    mock.Reset();
    // The first transport state of the run: subcooled liquid at -100 C.
    mock.Fail("TRNPRPdll", 0, 1, -999);
    const fs::path set = dir.Path() / "NAN";
    ASSERT_EQ(GeneratePropertyTables("R32", set.string(), dir.Path().string(), false), 0);
    const auto thermo = Blocks(ReadBinary(set / "NAN006.bin", 7));
    const auto transport = Blocks(ReadBinary(set / "NAN008.bin", 7));
    EXPECT_DOUBLE_EQ(thermo[0][0][1], -100.0);
    EXPECT_DOUBLE_EQ(transport[0][0][1], -97.5);
    for (const auto& block : transport)
        for (const auto& row : block)
            for (double v : row) EXPECT_TRUE(std::isfinite(v));
    // The lowest temperature with both rows becomes the set's Tmin.
    const std::string line = miratest::ReadFile(set / "NAN.DEF");
    EXPECT_DOUBLE_EQ(std::stod(Fields(line, '\t')[8]), -97.5);
}

// A library whose transport calls all fail leaves the transport tables
// without rows: the set is refused by its generation, not by the first run
// that selects the fluid.
TEST(GeneratorRefusals, ASetTheReadersRefuseFailsItsGeneration)
{
    miratest::ScopedWorkDir dir;
    mockrp::EnvSetting prefix{"RPPrefix", mockrp::Folder().c_str()};
    mockrp::Control mock;
    ASSERT_TRUE(mock.Loaded());
    mock.Reset();
    mock.Fail("TRNPRPdll", 0, 1 << 30, -999);
    const fs::path set = dir.Path() / "NOTR";
    testing::internal::CaptureStderr();
    const int status = GeneratePropertyTables("R32", set.string(), dir.Path().string(), false);
    const std::string err = testing::internal::GetCapturedStderr();
    mock.Reset();
    EXPECT_NE(status, 0);
    EXPECT_NE(err.find("do not load"), std::string::npos) << err;
    HXErrLog.ClearError("test", "");
}

TEST(GeneratorRefusals, FoldersAndFluidsItCannotServe)
{
    miratest::ScopedWorkDir dir;
    mockrp::EnvSetting prefix{"RPPrefix", mockrp::Folder().c_str()};
    miratest::WriteFile(dir.Path() / "plain", "x");
    struct Case {
        std::string fluid;
        fs::path folder;
        const char* message;
    };
    const Case cases[] = {
        {"R134a", dir.Path() / "plain" / "R134a", "cannot be created"},
        {"R410A", dir.Path() / "R410A", "R410A.MIX"},
        {"R32;0;R125;0", dir.Path() / "Zero", "could not be set up"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_NE(GeneratePropertyTables(c.fluid, c.folder.string(), dir.Path().string(), false), 0) << c.fluid;
        EXPECT_NE(testing::internal::GetCapturedStderr().find(c.message), std::string::npos) << c.fluid;
        EXPECT_FALSE(fs::exists(c.folder)) << c.fluid;
        HXErrLog.ClearError("test", "");
    }
    // The working folder stays where it was.
    EXPECT_EQ(fs::current_path(), dir.Path());
}

}  // namespace

namespace {

// The sets of the build's one fluid list, tools/proptables/fluids.cmake:
// "<folder>=<fluid>" entries, joined with commas by the build.
std::vector<std::string> BundledSetFolders()
{
    std::vector<std::string> folders;
    for (const std::string& entry : Fields(MIRA_BUNDLED_TABLE_SETS, ','))
        if (!entry.empty()) folders.push_back(entry.substr(0, entry.find('=')));
    return folders;
}

// The refrigerant code of a built-in fluid's name; -1 for none.
int BuiltInCode(const std::string& name)
{
    for (int code : RefrPropertyDefinition::BuiltInFluidCodes()) {
        RefrPropertyDefinition d;
        if (d.SetRefrigerantData(code, "x") == 0 && d.GetName() == name) return code;
    }
    return -1;
}

::testing::AssertionResult SetIsComplete(const std::string& folder)
{
    const fs::path set = fs::path(MIRA_DATA_DIR) / "PropTables" / folder;
    std::vector<std::string> files{folder + ".DEF"};
    for (int n = 1; n <= 10; ++n) {
        char number[8];
        std::snprintf(number, sizeof number, "%03d", n);
        files.push_back(folder + number + ".bin");
    }
    for (const std::string& f : files)
        if (!fs::exists(set / f)) return ::testing::AssertionFailure() << "the bundled set has no " << (set / f);
    return ::testing::AssertionSuccess();
}

// The sets the build writes with our own library load through the
// refrigerant definition and give the handbook saturation pressures at 0 C.
TEST(BundledTableSets, LoadAndGiveHandbookPressures)
{
    struct Case {
        const char* folder;
        double bubble, dew;  // [kPa] at 0 C
    };
    // Saturation pressures at 0 C from published reference tables.
    const Case cases[] = {{"R134a", 292.8, 292.8},  {"R22", 497.6, 497.6},     {"R32", 813.1, 813.1},
                          {"R410A", 799.0, 796.0},  {"R123", 32.6, 32.6},      {"R152A", 264.4, 264.4},
                          {"R290", 474.5, 474.5},   {"R600a", 156.9, 156.9},   {"CO2", 3485.0, 3485.0},
                          {"R1234yf", 316.0, 316.0}, {"R1234ze", 215.9, 215.9}, {"AMMONIA", 429.4, 429.4}};
    const std::vector<std::string> bundled = BundledSetFolders();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        ASSERT_NE(std::find(bundled.begin(), bundled.end(), c.folder), bundled.end()) << "not in the fluid list";
        ASSERT_TRUE(SetIsComplete(c.folder));
        const int code = BuiltInCode(c.folder);
        ASSERT_EQ(RefrDefinition.LetRefrigerant(code, MIRA_DATA_DIR), 0) << HXErrLog.GetText();
        EXPECT_NEAR(PropertyTXPth(6, TXP{0.0, 0.0, 0.0}, true), c.bubble, 0.03 * c.bubble);
        EXPECT_NEAR(PropertyTXPth(6, TXP{0.0, 1.0, 0.0}, true), c.dew, 0.03 * c.dew);
        EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    }
}

// Every set of the fluid list is there, loads, and its saturation pressures
// are ordered and rise with temperature within the set's saturation range.
TEST(BundledTableSets, EverySetOfTheFluidListLoadsWithAConsistentSaturationLine)
{
    const std::vector<std::string> bundled = BundledSetFolders();
    ASSERT_FALSE(bundled.empty());
    for (const std::string& folder : bundled) {
        SCOPED_TRACE(folder);
        EXPECT_TRUE(SetIsComplete(folder));
        const int code = BuiltInCode(folder);
        ASSERT_GE(code, 0) << "no built-in fluid of this name";
        ASSERT_EQ(RefrDefinition.LetRefrigerant(code, MIRA_DATA_DIR), 0) << HXErrLog.GetText();
        // Water's saturation tables start above 0 C.
        const double t1 = folder == "Water" ? 20.0 : 0.0;
        const double t2 = t1 + 20.0;
        const double bubble1 = PropertyTXPth(6, TXP{t1, 0.0, 0.0}, true);
        const double dew1 = PropertyTXPth(6, TXP{t1, 1.0, 0.0}, true);
        const double bubble2 = PropertyTXPth(6, TXP{t2, 0.0, 0.0}, true);
        EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
        EXPECT_GT(dew1, 0.0);
        EXPECT_LE(dew1, bubble1 * (1.0 + 1e-6));
        EXPECT_GT(bubble2, bubble1);
        HXErrLog.ClearError("test", "");
    }
}

// The enthalpy search at given entropy answers every state a set holds:
// subcooled liquid down to the set's lowest temperature (far more than 40 K
// below the bubble point, and at pressures whose bubble point lies less
// than 40 K above the set's end), two-phase states and vapour up to the
// search's upper limit; the answer's temperature is the state's.
TEST(BundledTableSets, EveryStateOfASetIsFoundByItsEntropy)
{
    std::mt19937 random(20261228);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const std::string& folder : BundledSetFolders()) {
        SCOPED_TRACE(folder);
        const int code = BuiltInCode(folder);
        ASSERT_EQ(RefrDefinition.LetRefrigerant(code, MIRA_DATA_DIR), 0) << HXErrLog.GetText();
        RefrPropertyDefinition& d = RefrDefinition;
        // The vapour up to the search's upper limit.
        const double Tmin = SetLowestT(d), Tmax = std::min(195.0, d.GetUpperSinglePhaseT());
        // The pressures of the set's saturation range, short of the critical point.
        const Spline1d& saturation = *d.Tables().satLiquidP;
        const double Plo = 1.001 * saturation.GetXmin();
        const double Phi = std::min(0.999 * saturation.GetXmax(), 0.97 * d.GetCriticalPressure());
        ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
        for (int k = 0; k < 60; ++k) {
            const double P = Plo * std::pow(Phi / Plo, unit(random));
            const double Tb = PropertyTXPth(0, TXP{0.0, 0.0, P}, true);
            const double Td = PropertyTXPth(0, TXP{0.0, 1.0, P}, true);
            ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
            // A third each of liquid, two-phase and vapour states.
            double T = 0.0, X = 0.0;
            if (k % 3 == 0) {
                if (Tb - 0.2 <= Tmin) continue;  // the set holds no liquid at P
                T = Tmin + unit(random) * (Tb - 0.2 - Tmin);
            } else if (k % 3 == 1) {
                X = 0.05 + 0.9 * unit(random);
            } else {
                if (Td + 0.2 >= Tmax) continue;  // nor vapour below the limit
                T = Td + 0.2 + unit(random) * (Tmax - Td - 0.2);
                X = 1.0;
            }
            const double s = PropertyTXPth(3, TXP{T, X, P}, false);
            ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText() << " T=" << T << " X=" << X << " P=" << P;
            double h = 0.0;
            ASSERT_EQ(TableEnthalpyOfEntropy(P, s, 200.0, h), 0) << "T=" << T << " X=" << X << " P=" << P;
            const TXP back = HPtoTXP(HP{h, P});
            ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
            // A two-phase state is given by its quality (a blend's
            // temperature across the glide is the tables' own, not linear).
            if (X > 0.0 && X < 1.0) {
                EXPECT_NEAR(back.X, X, 1e-4) << "P=" << P;
            } else {
                EXPECT_NEAR(back.T, T, 0.01) << "X=" << X << " P=" << P;
            }
        }
        HXErrLog.ClearError("test", "");
    }
}

// The blends' sets hold the dense liquid close to the critical pressure,
// far below the bubble point (values of the published equations, rounded).
TEST(BundledTableSets, CompressedLiquidNearTheCriticalPressureIsTheDenseLiquid)
{
    struct Case {
        const char* folder;
        double T, P, rho;  // C, kPa, kg/m3
    };
    const Case cases[] = {{"R410A", 22.172, 4832.07, 1099.0}, {"R410A", -13.15, 4850.0, 1237.0},
                          {"R454B", 24.04, 5060.0, 1009.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        ASSERT_EQ(RefrDefinition.LetRefrigerant(BuiltInCode(c.folder), MIRA_DATA_DIR), 0) << HXErrLog.GetText();
        EXPECT_NEAR(PropertyTXPth(5, TXP{c.T, 0.0, c.P}, false), c.rho, 0.005 * c.rho) << c.T << " C";
        EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
        HXErrLog.ClearError("test", "");
    }
}

}  // namespace
