/*
 * Checks a refrigerant whose property tables exist at listed concentrations and are interpolated
 * between them. The fixture writes a concentration list and one synthetic table set per entry,
 * sets the requested concentration on the global RefrDefinition and selects the fluid through it.
 * Selection picks the two neighbouring sets; the property functions then look up both and weight
 * the results, so expected values come from the same synthetic fluids. The list is read once until
 * a reset, and a raised error has to be cleared before the next check.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "properties/fluids/ConcentrationFluid.h"
#include "properties/PropertyFrontEnd.h"
#include "properties/tables/RefrPropertyDefinition.h"
#include "properties/tables/TableProperties.h"
#include "tests/support/SyntheticTableSet.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using miratest::ScopedWorkDir;
using miratest::SyntheticFluid;

bool LogHas(const std::string& text) { return HXErrLog.GetText().find(text) != std::string::npos; }

constexpr int kCode = -201;

// The set of concentration c [%]: enthalpies shifted by 1000 c and a
// saturation curve that rises with c.
SyntheticFluid SetOf(double c)
{
    SyntheticFluid f;
    f.name = "AMMONIAWATER";
    f.enthalpyOffset = 1000.0 * c;
    f.referenceP = 400.0 + 5.0 * c;
    return f;
}

struct ListEntry {
    int id;
    double c;
};

// Builds one record of eleven comma-separated fields. Its limits are linear in the concentration
// or constant, so interpolated values can be worked out by hand: the third field, the critical
// pressure, is 9100 at 10 % and 9200 at 20 %, hence 9150 at 15 %.
std::string ListLine(const ListEntry& e)
{
    char line[256];
    std::snprintf(line, sizeof line, "%d,%g,%g,%g,%g,%g,%g,%g,%g,%g,%g", e.id, e.c, 9000.0 + 10.0 * e.c,
                  400.0 + e.c, 17.0 + 0.1 * e.c, 3000.0 + e.c, 50.0 + e.c, 190.0, -60.0, 120.0 + e.c, -50.0);
    return line;
}

class ConcentrationFluid : public ::testing::Test {
protected:
    // Ids deliberately include 22, the code of R22.
    void WriteSets(const std::vector<ListEntry>& entries, bool finalNewline = true)
    {
        std::string text;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            text += ListLine(entries[i]);
            if (i + 1 < entries.size() || finalNewline) text += "\n";
            // The file prefix is the fluid name followed by the entry id, so id 3 and file 005
            // give AMMONIAWATER3005.bin.
            miratest::WriteSyntheticTableSet(dir.Path(), SetOf(entries[i].c), "AMMONIAWATER" + std::to_string(entries[i].id));
        }
        WriteList(text);
    }
    void WriteList(const std::string& text)
    {
        fs::create_directories(Folder());
        miratest::WriteFile(Folder() / "LstConcentration.dat", text);
    }
    fs::path Folder() const { return dir.Path() / "PropTables" / "AMMONIAWATER"; }
    int Select(double c)
    {
        // The concentration has to be in place before the call, because LetRefrigerant chooses the
        // bracket from it.
        RefrDefinition.Concentration = c;
        return RefrDefinition.LetRefrigerant(kCode, dir.Path().string());
    }
    double Pressure() const { return 800.0; }
    double SuperheatedH(double T) { return PropertyTXPth(1, TXP{T, 1.0, Pressure()}, false); }

    ScopedWorkDir dir;
    // Sorted by concentration but not by id, so ordering the records by id would give wrong
    // neighbours.
    const std::vector<ListEntry> standard{{1, 0.0}, {22, 10.0}, {3, 20.0}, {4, 30.0}};
};

struct Bracket {
    double c;
    int lowId, highId;
    double lowC, highC;
};

TEST_F(ConcentrationFluid, BracketsTheRequestedConcentration)
{
    WriteSets(standard);
    // The lower end belongs to the bracket and the upper end does not: 20 gives 20 to 30, not 10
    // to 20. Beyond either end of the list both sides become the end record, so 45 gives 30 and 30
    // and nothing is extrapolated.
    const Bracket cases[] = {{15.0, 22, 3, 10.0, 20.0},
                             {20.0, 3, 4, 20.0, 30.0},
                             {0.0, 1, 22, 0.0, 10.0},
                             {45.0, 4, 4, 30.0, 30.0},
                             {-5.0, 1, 1, 0.0, 0.0},
                             {29.99, 3, 4, 20.0, 30.0}};
    for (const Bracket& b : cases) {
        SCOPED_TRACE(b.c);
        ASSERT_EQ(Select(b.c), 0);
        EXPECT_EQ(RefrDefinition.GetMode(), 1);
        EXPECT_EQ(RefrDefinition.GetName(), "AMMONIAWATER");
        EXPECT_EQ(RefrDefinition.GetLowConcentrationId(), b.lowId);
        EXPECT_EQ(RefrDefinition.GetHighConcentrationId(), b.highId);
        EXPECT_DOUBLE_EQ(RefrDefinition.GetLowConcentration(), b.lowC);
        EXPECT_DOUBLE_EQ(RefrDefinition.GetHighConcentration(), b.highC);
    }
    EXPECT_EQ(RefrDefinition.GetConcentrationCount(), 4);
    // Each concentration's set is read once: four sets of eight files.
    EXPECT_EQ(RefrDefinition.GetFileLoadCount(), 4 * 12);
    // The load count above goes by table role, twelve per set, not by file. The six selections
    // touch four sets between them, so 48 holds only if sets already read are reused.
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

TEST_F(ConcentrationFluid, DataAndPropertiesAreInterpolatedLinearly)
{
    WriteSets(standard);
    ASSERT_EQ(Select(15.0), 0);
    EXPECT_DOUBLE_EQ(RefrDefinition.GetCriticalPressure(), 9150.0);
    EXPECT_DOUBLE_EQ(RefrDefinition.GetCriticalTemperature(), 415.0);
    EXPECT_DOUBLE_EQ(RefrDefinition.GetUpperPressure(3), 3015.0);
    EXPECT_DOUBLE_EQ(RefrDefinition.GetLowerSaturationT(), -50.0);
    const double mean = (SetOf(10.0).VapourEnthalpy(60.0) + SetOf(20.0).VapourEnthalpy(60.0)) / 2.0;
    EXPECT_NEAR(SuperheatedH(60.0), mean, 1e-6);
    const double Td = (SetOf(10.0).DewTemperature(Pressure()) + SetOf(20.0).DewTemperature(Pressure())) / 2.0;
    EXPECT_NEAR(PropertyTXPth(0, TXP{0.0, 1.0, Pressure()}, false), Td, 2e-3);
    // The upper set stays current after the call.
    EXPECT_EQ(RefrDefinition.Tables().satVapourP, RefrDefinition.HighConcentrationTables().satVapourP);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);

    // At a listed concentration the upper set has no weight.
    ASSERT_EQ(Select(20.0), 0);
    // The bracket is 20 to 30 here, so the weight of the upper set is (20 - 20) / 10 = 0.
    EXPECT_NEAR(SuperheatedH(60.0), SetOf(20.0).VapourEnthalpy(60.0), 1e-6);
    EXPECT_DOUBLE_EQ(RefrDefinition.GetCriticalPressure(), 9200.0);
    // Outside the list both sets are the end set.
    ASSERT_EQ(Select(45.0), 0);
    EXPECT_NEAR(SuperheatedH(60.0), SetOf(30.0).VapourEnthalpy(60.0), 1e-6);
    ASSERT_EQ(Select(-5.0), 0);
    EXPECT_NEAR(SuperheatedH(60.0), SetOf(0.0).VapourEnthalpy(60.0), 1e-6);
    EXPECT_NEAR(PropertyTXPtr(0, TXP{60.0, 1.0, Pressure()}, false), SetOf(0.0).VapourConductivity(60.0), 1e-9);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

TEST_F(ConcentrationFluid, SmallMovesKeepTheBracketAndTheData)
{
    WriteSets(standard);
    ASSERT_EQ(Select(15.0), 0);
    const double pc = RefrDefinition.GetCriticalPressure();
    const long loads = RefrDefinition.GetFileLoadCount();
    ASSERT_EQ(Select(15.001), 0);
    EXPECT_DOUBLE_EQ(RefrDefinition.GetCriticalPressure(), pc);
    // Small steps do not add up unnoticed: the bracket is chosen again once
    // the concentration has moved 0.002 from where it was chosen.
    ASSERT_EQ(Select(15.0015), 0);
    EXPECT_DOUBLE_EQ(RefrDefinition.GetCriticalPressure(), pc);
    ASSERT_EQ(Select(15.002), 0);
    // (15.002 - 10) / 10 = 0.5002 of the way from 9100 to 9200 gives 9150.02. Measured from the
    // previous call the move would be just 0.0005 and the old value 9150 would remain.
    EXPECT_DOUBLE_EQ(RefrDefinition.GetCriticalPressure(), 9150.02);
    EXPECT_EQ(RefrDefinition.GetFileLoadCount(), loads);
}

TEST_F(ConcentrationFluid, EqualConcentrationsTakeTheLaterRecord)
{
    WriteSets({{1, 0.0}, {5, 10.0}, {6, 10.0}, {7, 20.0}});
    ASSERT_EQ(Select(10.0), 0);
    // A bracket made of records 5 and 6 would have zero width. Taking 6 as the lower side leaves
    // 10 to 20, and a request of 5 must use the same record as its upper side.
    EXPECT_EQ(RefrDefinition.GetLowConcentrationId(), 6);
    EXPECT_EQ(RefrDefinition.GetHighConcentrationId(), 7);
    ASSERT_EQ(Select(5.0), 0);
    EXPECT_EQ(RefrDefinition.GetHighConcentrationId(), 6);
}

TEST_F(ConcentrationFluid, ListReadingRules)
{
    // A last line without a line end is a record.
    WriteSets(standard, false);
    ASSERT_EQ(Select(15.0), 0);
    EXPECT_EQ(RefrDefinition.GetConcentrationCount(), 4);

    // A line that lacks a field ends the list; the rest is not read.
    RefrDefinition.Reset();
    // The fourth line stops after three of eleven fields, so the full 30 % record behind it is
    // dropped and 20 % becomes the end of the list. Without the reset before this, the list
    // already read would stay in use.
    WriteList(ListLine({1, 0.0}) + "\r\n" + ListLine({22, 10.0}) + "\r\n" + ListLine({3, 20.0}) +
              "\r\n4,30,9300\r\n" + ListLine({4, 30.0}) + "\r\n");
    ASSERT_EQ(Select(25.0), 0);
    EXPECT_EQ(RefrDefinition.GetConcentrationCount(), 3);
    EXPECT_EQ(RefrDefinition.GetHighConcentrationId(), 3);
    EXPECT_EQ(RefrDefinition.GetConcentrationRecord(2).id, 3);
    EXPECT_DOUBLE_EQ(RefrDefinition.GetConcentrationRecord(2).lowerPressure, 70.0);
    EXPECT_EQ(RefrDefinition.GetConcentrationRecord(3).id, 0);  // beyond the count: a blank record
}

TEST_F(ConcentrationFluid, ListErrors)
{
    struct Case {
        std::string text;
        const char* row;
        int count;
    };
    std::string many;
    // Twenty-two records at 0 to 21 %, more than the list accepts. The whole list is then
    // rejected, hence the expected count of 0.
    for (int i = 0; i < 22; ++i) many += ListLine({i + 100, 1.0 * i}) + "\n";
    const Case cases[] = {{many, "too many concentrations", 0},
                          {"\n" + ListLine({1, 0.0}), "no input", 0},
                          {ListLine({1, -3.0}) + "\n" + ListLine({2, 10.0}), "minus concentration", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        RefrDefinition.Reset();
        HXErrLog.ClearError("test", "");
        WriteList(c.text);
        EXPECT_EQ(Select(5.0), -1);
        EXPECT_TRUE(LogHas(c.row));
        EXPECT_EQ(RefrDefinition.GetConcentrationCount(), c.count);
        EXPECT_TRUE(RefrDefinition.IsConcentrationListRead());
    }
    RefrDefinition.Reset();
    HXErrLog.ClearError("test", "");
    fs::remove(Folder() / "LstConcentration.dat");
    EXPECT_EQ(Select(5.0), -1);
    EXPECT_TRUE(LogHas("no lst file"));
    // The list is read once per run, even when reading failed.
    HXErrLog.ClearError("test", "");
    WriteSets(standard);
    // A valid list and its tables are now in place, but no reset follows, so the failed reading
    // still counts and the call must fail.
    RefrDefinition.Concentration = 15.0;
    EXPECT_EQ(RefrDefinition.LetRefrigerant(kCode, dir.Path().string()), -1);
    EXPECT_EQ(RefrDefinition.GetConcentrationCount(), 0);
}

TEST_F(ConcentrationFluid, FailedSideWithWeightFailsTheCall)
{
    WriteSets(standard);
    fs::remove(Folder() / "AMMONIAWATER3005.bin");  // 20 %
    EXPECT_EQ(Select(15.0), -1);
    HXErrLog.ClearError("test", "");
    // Superheated enthalpy needs file 005. At 15 % the missing side carries half the weight, so
    // the result is the error value -1 and not the 10 % value alone.
    EXPECT_DOUBLE_EQ(SuperheatedH(60.0), -1.0);
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
    EXPECT_TRUE(LogHas("upper concentration prop=1"));
    HXErrLog.ClearError("test", "");
    // Properties that need no missing table still interpolate.
    const double mean = (SetOf(10.0).LiquidEnthalpy(0.0) + SetOf(20.0).LiquidEnthalpy(0.0)) / 2.0;
    EXPECT_NEAR(PropertyTXPth(1, TXP{0.0, 0.0, Pressure()}, false), mean, 1e-6);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

TEST_F(ConcentrationFluid, FailedSideWithoutWeightIsCleared)
{
    WriteSets(standard);
    fs::remove(Folder() / "AMMONIAWATER4005.bin");  // 30 %, no weight at 20 %
    // Selection fails because the 30 % set is incomplete, even though its weight is 0. Lookups
    // differ: the error from that side is removed, and the 20 % result comes back with ErrFlag
    // still 0.
    EXPECT_EQ(Select(20.0), -1);
    HXErrLog.ClearError("test", "");
    EXPECT_NEAR(SuperheatedH(60.0), SetOf(20.0).VapourEnthalpy(60.0), 1e-6);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
    const TXP state = HPtoTXP(HP{SetOf(20.0).VapourEnthalpy(60.0), Pressure()});
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
    EXPECT_NEAR(state.T, 60.0, 1e-6);
    EXPECT_DOUBLE_EQ(state.X, 1.0);
}

TEST_F(ConcentrationFluid, EnthalpyToStateInterpolatesBothSets)
{
    WriteSets(standard);
    ASSERT_EQ(Select(15.0), 0);
    const SyntheticFluid a = SetOf(10.0);
    const SyntheticFluid b = SetOf(20.0);
    const double P = Pressure();
    const RefrTableSet current = RefrDefinition.Tables();

    // Superheated: T(h) of each set, averaged.
    const double h = 257000.0;
    TXP s = HPtoTXP_PH(HP{h, P});
    EXPECT_DOUBLE_EQ(s.X, 1.0);
    EXPECT_NEAR(s.T, (a.VapourTemperatureOfEnthalpy(h) + b.VapourTemperatureOfEnthalpy(h)) / 2.0, 1e-6);
    EXPECT_DOUBLE_EQ(s.P, P);
    // Subcooled.
    s = HPtoTXP(HP{-20000.0, P});
    EXPECT_DOUBLE_EQ(s.X, 0.0);
    EXPECT_NEAR(s.T, (a.LiquidTemperatureOfEnthalpy(-20000.0) + b.LiquidTemperatureOfEnthalpy(-20000.0)) / 2.0,
                1e-6);
    // Two-phase: quality from the interpolated saturated enthalpies.
    const double hl = (a.LiquidEnthalpy(a.DewTemperature(P)) + b.LiquidEnthalpy(b.DewTemperature(P))) / 2.0;
    const double hv = (a.VapourEnthalpy(a.DewTemperature(P)) + b.VapourEnthalpy(b.DewTemperature(P))) / 2.0;
    s = HPtoTXP_PH(HP{hl + 0.4 * (hv - hl), P});
    EXPECT_NEAR(s.X, 0.4, 1e-3);
    EXPECT_NEAR(s.T, (a.DewTemperature(P) + b.DewTemperature(P)) / 2.0, 2e-3);
    // The current set is left as it was.
    EXPECT_EQ(RefrDefinition.Tables().satVapourP, current.satVapourP);

    const HP hp = TXPtoHP(TXP{60.0, 1.0, P});
    EXPECT_NEAR(hp.H, (a.VapourEnthalpy(60.0) + b.VapourEnthalpy(60.0)) / 2.0, 1e-6);
    EXPECT_DOUBLE_EQ(hp.P, P);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

TEST_F(ConcentrationFluid, ConcentrationIdsNeverMeetRefrigerantCodes)
{
    WriteSets(standard);
    const SyntheticFluid r22;
    miratest::WriteSyntheticTableSet(dir.Path(), r22);
    // R22 and the record with id 22 are now both on disk. Selecting one after the other shows
    // whether their cached tables are kept apart.
    ASSERT_EQ(RefrDefinition.LetRefrigerant(22, dir.Path().string()), 0);
    const double P = Pressure();
    EXPECT_NEAR(SuperheatedH(60.0), r22.VapourEnthalpy(60.0), 1e-6);

    // Id 22 is the 10 % set, with its own tables.
    ASSERT_EQ(Select(10.0), 0);
    EXPECT_EQ(RefrDefinition.GetLowConcentrationId(), 22);
    EXPECT_NEAR(SuperheatedH(60.0), SetOf(10.0).VapourEnthalpy(60.0), 1e-6);

    const long loads = RefrDefinition.GetFileLoadCount();
    ASSERT_EQ(RefrDefinition.LetRefrigerant(22, dir.Path().string()), 0);
    EXPECT_EQ(RefrDefinition.GetMode(), 0);
    EXPECT_NEAR(PropertyTXPth(1, TXP{60.0, 1.0, P}, false), r22.VapourEnthalpy(60.0), 1e-6);
    EXPECT_EQ(RefrDefinition.GetFileLoadCount(), loads);

    RefrDefinition.FreeAllTables();
    EXPECT_FALSE(RefrDefinition.IsConcentrationListRead());
    EXPECT_EQ(RefrDefinition.GetConcentrationCount(), 0);
}

// With no bracket chosen, low and high are both 0 and (c - low) / (high - low) would divide by
// zero. The weight is then 0.5, so 2 and 6 give 4.
TEST(ConcentrationInterpolation, WeightsOfTheTwoSets)
{
    RefrPropertyDefinition& d = RefrDefinition;
    d.Concentration = 12.5;
    // Without a bracket both concentrations are 0: the mean.
    EXPECT_DOUBLE_EQ(d.InterpolateConcentration(2.0, 6.0), 4.0);
    EXPECT_DOUBLE_EQ(d.UpperConcentrationWeight(), 0.5);
}

}  // namespace
