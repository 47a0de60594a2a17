/*
 * Tests how a refrigerant code is turned into fluid data and a current set of property tables.
 * SetRefrigerantData fills in the built-in data without reading tables; LetRefrigerant adds the
 * tables, loading them on first use and pointing back to cached ones later, and keeps the previous
 * fluid when a selection fails. User fluids take their data from a .DEF file instead. Table tests
 * write synthetic fluids to a work folder, select them through the global RefrDefinition, and
 * compare lookups with the fluid's own formulas. The file load count tells cached selections from
 * fresh reading.
 */
#include "properties/tables/RefrPropertyDefinition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "properties/tables/TableProperties.h"
#include "tests/support/SyntheticTableSet.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using miratest::ScopedWorkDir;
using miratest::SyntheticFluid;

bool LogHas(const std::string& text) { return HXErrLog.GetText().find(text) != std::string::npos; }

// The name has to match the built-in fluid of code 410, because the table folder and file names
// are built from it.
SyntheticFluid Blend()
{
    SyntheticFluid f;
    f.name = "R410A";
    f.molarMass = 72.585;
    f.glide = 5.0;
    return f;
}

fs::path TableFile(const fs::path& install, const std::string& name, int number)
{
    char leaf[16];
    // The number is padded to three digits and joined to the fluid name, so R22 and 3 give
    // PropTables/R22/R22003.bin.
    std::snprintf(leaf, sizeof leaf, "%03d.bin", number);
    return install / "PropTables" / name / (name + leaf);
}

// Superheated enthalpy of the current set, a property that needs file 005.
double SuperheatedEnthalpy(const SyntheticFluid& f, double T)
{
    // Dew pressure at 10 degrees, so the callers' 40 degrees lies in the superheated region. The
    // argument f supplies the pressure alone; the tables used are those of the current set,
    // whichever fluid that is.
    const double P = f.DewPressure(10.0);
    return PropertyTXPthTBL(1, TXP{T, 1.0, P}, false);
}

// ---------------------------------------------------------------------------
// The built-in fluid table

struct BuiltIn {
    int code;
    int expectCode;
    const char* name;
    double pc, tc, molarMass;
    double upperSingle, lowerSingle, upperSat, lowerSat, upperP, lowerP;
    bool blend;
};

TEST(RefrDefinitionFluids, CodesAndAliasesSelectTheirRow)
{
    const BuiltIn cases[] = {
        {622, 22, "R22", 4990, 369.295, 86.468, 190, -90, 94, -79, 4800, 50, false},
        {101, 101, "Water", 22064, 647.1, 18.015, 280, -100, 250, 2, 3900, 0.657, false},
        {634, 134, "R134a", 4059.3, 374.21, 102.03, 190, -90, 99, -79, 3900, 8, false},
        {904, 404, "R404A", 3728.9, 345.2, 97.604, 190, -90, 69.5, -79, 3550, 15, true},
        {610, 410, "R410A", 4901.864, 344.5, 72.585, 190, -90, 68.5, -79, 4600, 20, true},
        {910, 410, "R410A", 4901.864, 344.5, 72.585, 190, -90, 68.5, -79, 4600, 20, true},
        {657, 507, "R507A", 3705.02, 343.77, 98.859, 190, -90, 68, -78, 3500, 18, true},
        {8001, 8001, "AMMONIA", 11363, 405.4, 17.03, 190, -60, 127, -55, 10000, 50, false},
        {12331, 12331, "R1233ZDE", 3623.7, 439.6, 130.5, 190, -90, 160, -70, 3400.55792513142, 0.724517769552774,
         false},
    };
    for (const BuiltIn& c : cases) {
        SCOPED_TRACE(c.code);
        RefrPropertyDefinition d;
        ASSERT_EQ(d.SetRefrigerantData(c.code, "nowhere"), 0);
        EXPECT_EQ(d.GetRefType(), c.expectCode);
        EXPECT_EQ(d.GetName(), c.name);
        EXPECT_EQ(d.GetMode(), 0);
        EXPECT_DOUBLE_EQ(d.GetCriticalPressure(), c.pc);
        EXPECT_DOUBLE_EQ(d.GetCriticalTemperature(), c.tc);
        EXPECT_DOUBLE_EQ(d.GetMolarMass(), c.molarMass);
        EXPECT_DOUBLE_EQ(d.GetUpperSinglePhaseT(), c.upperSingle);
        EXPECT_DOUBLE_EQ(d.GetLowerSinglePhaseT(), c.lowerSingle);
        EXPECT_DOUBLE_EQ(d.GetUpperSaturationT(), c.upperSat);
        EXPECT_DOUBLE_EQ(d.GetLowerSaturationT(), c.lowerSat);
        for (int pair = 1; pair <= 3; ++pair) {
            EXPECT_DOUBLE_EQ(d.GetUpperPressure(pair), c.upperP);
            EXPECT_DOUBLE_EQ(d.GetLowerPressure(pair), c.lowerP);
        }
        EXPECT_EQ(d.IsBlend(), c.blend);
    }
}

TEST(RefrDefinitionFluids, TableHoldsThirtyFourDistinctFluids)
{
    std::vector<int> codes = RefrPropertyDefinition::BuiltInFluidCodes();
    EXPECT_EQ(codes.size(), 34u);
    // adjacent_find compares neighbours, so equal codes have to be brought together first.
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(std::adjacent_find(codes.begin(), codes.end()), codes.end());
    // Every code selects a row of its own name.
    for (int code : codes) {
        RefrPropertyDefinition d;
        EXPECT_EQ(d.SetRefrigerantData(code, "x"), 0) << code;
        // An alias would report another code here, 622 giving 22, so this also shows that the 34
        // codes contain no alias.
        EXPECT_EQ(d.GetRefType(), code);
        EXPECT_FALSE(d.GetName().empty());
        EXPECT_GT(d.GetCriticalPressure(), 0.0);
    }
    const int aliases[][2] = {{622, 22},  {632, 32},  {623, 123}, {634, 134}, {604, 404},
                              {904, 404}, {607, 407}, {610, 410}, {910, 410}, {657, 507}};
    for (const auto& a : aliases) {
        RefrPropertyDefinition d;
        EXPECT_EQ(d.SetRefrigerantData(a[0], "x"), 0) << a[0];
        EXPECT_EQ(d.GetRefType(), a[1]) << a[0];
    }
    RefrPropertyDefinition d;
    // Nothing is derived from the pattern of the aliases: 604 stands for 404, but 605 is refused,
    // and so is 1233 although 12331 exists.
    for (int code : {21, 100, 605, 999, 1233, 99999}) EXPECT_EQ(d.SetRefrigerantData(code, "x"), -1) << code;
}

TEST(RefrDefinitionFluids, CoolantCodesSelectCoolantModeWithoutTables)
{
    for (int code : {0, 5, 7}) {
        ScopedWorkDir dir;
        EXPECT_EQ(RefrDefinition.LetRefrigerant(code, dir.Path().string()), 0);
        EXPECT_EQ(RefrDefinition.GetMode(), -2);
        EXPECT_EQ(RefrDefinition.GetRefType(), code);
        // Coolants carry no refrigerant data, so the critical pressure holds the marker -99999.
        EXPECT_DOUBLE_EQ(RefrDefinition.GetCriticalPressure(), -99999.0);
        EXPECT_EQ(RefrDefinition.GetFileLoadCount(), 0);
        EXPECT_EQ(HXErrLog.ErrFlag, 0);
    }
}

TEST(RefrDefinitionFluids, ConstructorValues)
{
    RefrPropertyDefinition d;
    EXPECT_EQ(d.GetLoadedCode(), RefrPropertyDefinition::kNoLoadedCode);
    EXPECT_EQ(d.GetMode(), 0);
    EXPECT_TRUE(d.UsesBinaryTables());
    EXPECT_FALSE(d.IsLoaded());
    EXPECT_DOUBLE_EQ(d.Concentration, -1.0);
    EXPECT_DOUBLE_EQ(d.TwoPhaseMassFluxCap, 2000.0);
    EXPECT_DOUBLE_EQ(d.DewCacheP, -99999.0);
    EXPECT_DOUBLE_EQ(d.BubbleCacheT, -99999.0);
    EXPECT_EQ(d.GetConcentrationCount(), 0);
    // The table pointers can be followed before anything is selected; they lead to tables that
    // report themselves as not loaded.
    EXPECT_FALSE(d.Tables().satVapourP->IsLoaded());
}

// ---------------------------------------------------------------------------
// Selections and table loading

class RefrDefinitionTables : public ::testing::Test {
protected:
    // Puts both fluids on disk and selects neither, so each test controls the order of selections
    // and loads itself.
    void SetUp() override
    {
        miratest::WriteSyntheticTableSet(dir.Path(), pure);
        miratest::WriteSyntheticTableSet(dir.Path(), blend);
    }
    std::string Folder() const { return dir.Path().string(); }

    ScopedWorkDir dir;
    SyntheticFluid pure;
    SyntheticFluid blend = Blend();
};

TEST_F(RefrDefinitionTables, AliasLoadsTheSetOnceAndReselectionReadsNoFile)
{
    ASSERT_EQ(RefrDefinition.LetRefrigerant(622, Folder()), 0);
    EXPECT_EQ(RefrDefinition.GetRefType(), 22);
    EXPECT_EQ(RefrDefinition.GetName(), "R22");
    // The cache goes by the code the alias stands for, not by the one passed in, so 22 later finds
    // the tables that 622 loaded.
    EXPECT_EQ(RefrDefinition.GetLoadedCode(), 22);
    // A pure fluid reads the twelve roles of files 001 to 008.
    EXPECT_EQ(RefrDefinition.GetFileLoadCount(), 12);
    EXPECT_TRUE(RefrDefinition.Tables().subcooledTransport->IsLoaded());
    EXPECT_FALSE(RefrDefinition.Tables().twoPhasePX->IsLoaded());
    const double h = SuperheatedEnthalpy(pure, 40.0);
    EXPECT_NEAR(h, pure.VapourEnthalpy(40.0), 1e-6);

    EXPECT_EQ(RefrDefinition.LetRefrigerant(22, Folder()), 0);
    EXPECT_EQ(RefrDefinition.GetFileLoadCount(), 12);

    // The blend reads its two-phase files as well (009 for two roles).
    ASSERT_EQ(RefrDefinition.LetRefrigerant(410, Folder()), 0);
    // 12 for R22 plus 15 for the blend: the same twelve roles and three two-phase ones.
    EXPECT_EQ(RefrDefinition.GetFileLoadCount(), 27);
    EXPECT_TRUE(RefrDefinition.Tables().twoPhasePX->IsLoaded());
    EXPECT_TRUE(RefrDefinition.Tables().twoPhaseTension->IsLoaded());

    // Coming back re-points the current set at the cached tables.
    ASSERT_EQ(RefrDefinition.LetRefrigerant(622, Folder()), 0);
    EXPECT_EQ(RefrDefinition.GetFileLoadCount(), 27);
    EXPECT_DOUBLE_EQ(SuperheatedEnthalpy(pure, 40.0), h);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

TEST_F(RefrDefinitionTables, EachFileIsJudgedByItsOwnLoad)
{
    // One missing file raises an error while the set is being read. Each later file must still be
    // judged by itself, or the raised flag would make good files look failed too.
    fs::remove(TableFile(dir.Path(), "R22", 3));
    EXPECT_EQ(RefrDefinition.LetRefrigerant(22, Folder()), -1);
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
    EXPECT_TRUE(LogHas("incomplete"));
    const RefrTableSet& t = RefrDefinition.Tables();
    EXPECT_FALSE(t.satVapourTransport->IsLoaded());
    // The files after the missing one are loaded all the same.
    EXPECT_TRUE(t.satLiquidTransport->IsLoaded());
    EXPECT_TRUE(t.superheatedPT->IsLoaded());
    EXPECT_TRUE(t.subcooledTransport->IsLoaded());
    HXErrLog.ClearError("test", "");
    // Superheated enthalpy does not need file 003, so an incomplete set still serves it even
    // though the selection returned -1.
    EXPECT_NEAR(SuperheatedEnthalpy(pure, 40.0), pure.VapourEnthalpy(40.0), 1e-6);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

TEST_F(RefrDefinitionTables, MissingFileIsRetriedOnceWhenTheCodeComesBack)
{
    const fs::path missing = TableFile(dir.Path(), "R22", 5);
    fs::remove(missing);
    EXPECT_EQ(RefrDefinition.LetRefrigerant(22, Folder()), -1);
    const long afterFirst = RefrDefinition.GetFileLoadCount();
    // Failed attempts count as loads: twelve roles were tried although file 005, used by two of
    // them, is missing.
    EXPECT_EQ(afterFirst, 12);
    HXErrLog.ClearError("test", "");

    // Selecting the same code again reads nothing and still reports the gap.
    EXPECT_EQ(RefrDefinition.LetRefrigerant(22, Folder()), -1);
    EXPECT_EQ(RefrDefinition.GetFileLoadCount(), afterFirst);

    // Back after another code: the two roles of file 005 are tried once more.
    miratest::WriteSyntheticTableSet(dir.Path(), pure);
    // Selecting another code first is what permits the retry; a repeated 22 right after a failure
    // reads nothing.
    ASSERT_EQ(RefrDefinition.LetRefrigerant(410, Folder()), 0);
    const long beforeRetry = RefrDefinition.GetFileLoadCount();
    EXPECT_EQ(RefrDefinition.LetRefrigerant(22, Folder()), 0);
    // Two roles share file 005, so filling the gap takes 2 loads and the ten tables already read
    // are kept.
    EXPECT_EQ(RefrDefinition.GetFileLoadCount(), beforeRetry + 2);
    EXPECT_NEAR(SuperheatedEnthalpy(pure, 40.0), pure.VapourEnthalpy(40.0), 1e-6);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

TEST_F(RefrDefinitionTables, RetryHappensOnlyOnce)
{
    fs::remove(TableFile(dir.Path(), "R22", 8));
    EXPECT_EQ(RefrDefinition.LetRefrigerant(22, Folder()), -1);
    HXErrLog.ClearError("test", "");
    ASSERT_EQ(RefrDefinition.LetRefrigerant(410, Folder()), 0);
    const long before = RefrDefinition.GetFileLoadCount();
    EXPECT_EQ(RefrDefinition.LetRefrigerant(22, Folder()), -1);
    // File 008 serves a single role, so the one retry adds 1. It fails as the file is still
    // absent, and that uses up the retry for this code.
    EXPECT_EQ(RefrDefinition.GetFileLoadCount(), before + 1);
    HXErrLog.ClearError("test", "");
    // Alternating between two codes never reads the missing file again.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(RefrDefinition.LetRefrigerant(410, Folder()), 0);
        EXPECT_EQ(RefrDefinition.LetRefrigerant(22, Folder()), -1);
    }
    EXPECT_EQ(RefrDefinition.GetFileLoadCount(), before + 1);
}

TEST_F(RefrDefinitionTables, ErrorLeftSetReadsNothingAndIsNotCountedAsAnAttempt)
{
    HXErrLog.RaiseError("earlier", "failure");
    EXPECT_EQ(RefrDefinition.LetRefrigerant(22, Folder()), -1);
    EXPECT_EQ(RefrDefinition.GetFileLoadCount(), 0);
    HXErrLog.ClearError("test", "");
    // The same code is selected again with no other in between, which after a real failed attempt
    // would read nothing. The full 12 loads show that the call stopped by the earlier error was
    // not recorded as an attempt.
    EXPECT_EQ(RefrDefinition.LetRefrigerant(22, Folder()), 0);
    EXPECT_EQ(RefrDefinition.GetFileLoadCount(), 12);
}

TEST_F(RefrDefinitionTables, FailedSelectionKeepsThePreviousFluid)
{
    ASSERT_EQ(RefrDefinition.LetRefrigerant(22, Folder()), 0);
    const double h = SuperheatedEnthalpy(pure, 40.0);
    const long loads = RefrDefinition.GetFileLoadCount();
    // A failed selection must not leave an empty set in the cache, so the number of cached sets is
    // compared as well.
    const std::size_t sets = RefrDefinition.CachedRefrigerantSets();
    // 999 and -5 name no fluid. 1000 is a user fluid code, but no user name has been registered in
    // this test.
    for (int code : {999, -5, 1000, 1003}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(RefrDefinition.LetRefrigerant(code, Folder()), -1);
        EXPECT_EQ(RefrDefinition.GetRefType(), 22);
        EXPECT_EQ(RefrDefinition.GetName(), "R22");
        EXPECT_DOUBLE_EQ(RefrDefinition.GetCriticalPressure(), 4990.0);
        EXPECT_EQ(RefrDefinition.GetMode(), 0);
        EXPECT_EQ(RefrDefinition.GetFolder(), Folder());
        EXPECT_DOUBLE_EQ(SuperheatedEnthalpy(pure, 40.0), h);
    }
    EXPECT_EQ(RefrDefinition.GetFileLoadCount(), loads);
    EXPECT_EQ(RefrDefinition.CachedRefrigerantSets(), sets);
    // An unknown code writes no row of its own.
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

TEST_F(RefrDefinitionTables, WindowsSeparatorsInTheFolderAreAccepted)
{
    std::string folder = Folder();
    std::replace(folder.begin(), folder.end(), '/', '\\');
    ASSERT_EQ(RefrDefinition.LetRefrigerant(22, folder), 0);
    EXPECT_EQ(RefrDefinition.GetFileLoadCount(), 12);
    // The load count includes failed attempts, so a correct value is what shows that the files
    // were found.
    EXPECT_NEAR(SuperheatedEnthalpy(pure, 40.0), pure.VapourEnthalpy(40.0), 1e-6);
}

TEST_F(RefrDefinitionTables, FreedTablesAreReadAgainAndNeverDangle)
{
    ASSERT_EQ(RefrDefinition.LetRefrigerant(22, Folder()), 0);
    // 22 is the current fluid at this point, so its table pointers have to be redirected as part
    // of freeing; otherwise the next lookup would read released memory.
    RefrDefinition.FreeTables(22);
    // The current set no longer points at the freed tables: a lookup fails
    // cleanly.
    EXPECT_DOUBLE_EQ(SuperheatedEnthalpy(pure, 40.0), -1.0);
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
    HXErrLog.ClearError("test", "");
    ASSERT_EQ(RefrDefinition.LetRefrigerant(22, Folder()), 0);
    // Selecting the code that was current reads the set again, because freeing it ended the cached
    // state: 12 + 12 = 24.
    EXPECT_EQ(RefrDefinition.GetFileLoadCount(), 24);
    EXPECT_NEAR(SuperheatedEnthalpy(pure, 40.0), pure.VapourEnthalpy(40.0), 1e-6);

    RefrDefinition.FreeAllTables();
    EXPECT_FALSE(RefrDefinition.IsLoaded());
    EXPECT_EQ(RefrDefinition.GetLoadedCode(), RefrPropertyDefinition::kNoLoadedCode);
    EXPECT_FALSE(RefrDefinition.Tables().satVapourP->IsLoaded());
    ASSERT_EQ(RefrDefinition.LetRefrigerant(22, Folder()), 0);
    // Freeing does not reset the counter, so a third reading gives 24 + 12 = 36.
    EXPECT_EQ(RefrDefinition.GetFileLoadCount(), 36);
}

TEST_F(RefrDefinitionTables, FluidObjectModeSelectsWithoutTables)
{
    // Mode -1 is set before selection and has to survive it for built-in fluids. No tables are
    // read in this mode, which is why a blank folder is accepted.
    RefrDefinition.SetMode(-1);
    ASSERT_EQ(RefrDefinition.LetRefrigerant(410, " "), 0);
    EXPECT_EQ(RefrDefinition.GetMode(), -1);
    EXPECT_EQ(RefrDefinition.GetName(), "R410A");
    EXPECT_TRUE(RefrDefinition.IsBlend());
    EXPECT_EQ(RefrDefinition.GetFileLoadCount(), 0);
    ASSERT_EQ(RefrDefinition.LetRefrigerant(22, " "), 0);
    EXPECT_EQ(RefrDefinition.GetMode(), -1);
    // A user fluid has no ".DEF" file below a blank folder.
    RefrDefinition.UserFluidNames().push_back("MYFLUID");
    EXPECT_EQ(RefrDefinition.LetRefrigerant(1000, " "), -1);
    EXPECT_TRUE(LogHas("no .DEF file"));
    EXPECT_EQ(RefrDefinition.GetName(), "R22");
    HXErrLog.ClearError("test", "");
    // A coolant code replaces the mode with -2, even when -1 was set.
    ASSERT_EQ(RefrDefinition.LetRefrigerant(3, " "), 0);
    EXPECT_EQ(RefrDefinition.GetMode(), -2);
}

// ---------------------------------------------------------------------------
// User fluids

class RefrDefinitionUserFluid : public ::testing::Test {
protected:
    // Registers the name as the first user fluid, which code 1000 selects. No .DEF file is written
    // here; each test supplies its own, and the tables alone do not make a selection succeed.
    void SetUp() override
    {
        user.name = "SYNTHA";
        user.glide = 4.0;
        folder = miratest::WriteSyntheticTableSet(dir.Path(), user);
        RefrDefinition.UserFluidNames().push_back(user.name);
    }
    void WriteDef(const std::string& line) { miratest::WriteFile(folder / (user.name + ".DEF"), line); }

    ScopedWorkDir dir;
    SyntheticFluid user;
    fs::path folder;
};

TEST_F(RefrDefinitionUserFluid, DefinitionFileAndTablesMakeTheFluid)
{
    WriteDef(miratest::SyntheticDefinitionLine(user, 5100.0, 360.5));
    ASSERT_EQ(RefrDefinition.LetRefrigerant(1000, dir.Path().string()), 0);
    EXPECT_EQ(RefrDefinition.GetName(), "SYNTHA");
    EXPECT_DOUBLE_EQ(RefrDefinition.GetCriticalPressure(), 5100.0);
    EXPECT_DOUBLE_EQ(RefrDefinition.GetCriticalTemperature(), 360.5);
    EXPECT_DOUBLE_EQ(RefrDefinition.GetMolarMass(), user.molarMass);
    EXPECT_NEAR(RefrDefinition.GetLowerPressure(3), user.MinPressure(), 1e-6);
    EXPECT_NEAR(RefrDefinition.GetUpperPressure(2), user.MaxPressure(), 1e-6);
    EXPECT_DOUBLE_EQ(RefrDefinition.GetLowerSaturationT(), user.tMinSat);
    EXPECT_DOUBLE_EQ(RefrDefinition.GetUpperSaturationT(), user.tMaxSat);
    EXPECT_DOUBLE_EQ(RefrDefinition.GetLowerSinglePhaseT(), user.subcooledMin);
    EXPECT_DOUBLE_EQ(RefrDefinition.GetUpperSinglePhaseT(), user.tMaxSat + user.superheatSpan);
    EXPECT_TRUE(RefrDefinition.IsBlend());
    // The blend flag of the ".DEF" file brings in the two-phase files.
    EXPECT_EQ(RefrDefinition.GetFileLoadCount(), 15);
    EXPECT_TRUE(RefrDefinition.Tables().twoPhasePH->IsLoaded());
}

TEST_F(RefrDefinitionUserFluid, BlendFlagIsSetOnlyByOne)
{
    // The eighth field is the blend flag. Here it is 2, and treating any non-zero value as true
    // would wrongly make this a blend.
    WriteDef("5100\t360\t80\t100\t2000\t-40\t70\t2\t-60\t150\n");
    // The path is passed without its extension; .DEF is added inside.
    ASSERT_EQ(RefrDefinition.LaterRefrInitialize((folder / user.name).string()), 0);
    EXPECT_FALSE(RefrDefinition.IsBlend());
    // Fields may also be split by the other separators, and CRLF line ends.
    WriteDef("5100,360;80:100!2000,-40,70,1,-60,150\r\n");
    ASSERT_EQ(RefrDefinition.LaterRefrInitialize((folder / user.name).string()), 0);
    EXPECT_TRUE(RefrDefinition.IsBlend());
    EXPECT_DOUBLE_EQ(RefrDefinition.GetUpperSinglePhaseT(), 150.0);
}

TEST_F(RefrDefinitionUserFluid, ShortDefinitionLineTakesWhatItHoldsAndFails)
{
    RefrPropertyDefinition d;
    ASSERT_EQ(d.SetRefrigerantData(22, "x"), 0);  // single-phase range 190 / -90
    // Seven of the ten fields: the line ends before the blend flag and the single-phase range.
    // Starting from R22 makes the untouched values recognisable.
    WriteDef("5100\t360\t80\t100\t2000\t-40\t70\n");
    EXPECT_EQ(d.LaterRefrInitialize((folder / user.name).string()), -1);
    // The values read before the line ran out are already stored, although the call returned -1.
    // This function undoes nothing; restoring the earlier fluid is left to LetRefrigerant, as the
    // next test shows.
    EXPECT_DOUBLE_EQ(d.GetCriticalPressure(), 5100.0);
    EXPECT_DOUBLE_EQ(d.GetUpperPressure(3), 2000.0);
    EXPECT_DOUBLE_EQ(d.GetLowerPressure(2), 100.0);
    EXPECT_DOUBLE_EQ(d.GetUpperSaturationT(), 70.0);
    EXPECT_FALSE(d.IsBlend());
    EXPECT_DOUBLE_EQ(d.GetUpperSinglePhaseT(), 190.0);
    EXPECT_DOUBLE_EQ(d.GetLowerSinglePhaseT(), -90.0);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);  // no row for a short line
}

TEST_F(RefrDefinitionUserFluid, FailedUserSelectionRestoresThePreviousFluid)
{
    SyntheticFluid r22;
    miratest::WriteSyntheticTableSet(dir.Path(), r22);
    ASSERT_EQ(RefrDefinition.LetRefrigerant(22, dir.Path().string()), 0);
    WriteDef("5100\t360\t80\t100\t2000\t-40\t70\n");
    EXPECT_EQ(RefrDefinition.LetRefrigerant(1000, dir.Path().string()), -1);
    EXPECT_EQ(RefrDefinition.GetRefType(), 22);
    EXPECT_EQ(RefrDefinition.GetName(), "R22");
    // The short line holds 5100 as critical pressure, and reading it stores that value before
    // failing, so 4990 means the R22 data was put back.
    EXPECT_DOUBLE_EQ(RefrDefinition.GetCriticalPressure(), 4990.0);
    EXPECT_DOUBLE_EQ(RefrDefinition.GetUpperPressure(1), 4800.0);
    EXPECT_NEAR(SuperheatedEnthalpy(r22, 40.0), r22.VapourEnthalpy(40.0), 1e-6);

    fs::remove(folder / (user.name + ".DEF"));
    EXPECT_EQ(RefrDefinition.LetRefrigerant(1000, dir.Path().string()), -1);
    EXPECT_TRUE(LogHas("no .DEF file"));
    EXPECT_EQ(RefrDefinition.GetRefType(), 22);
}

TEST(RefrDefinitionUserNames, NamesThatWouldLeaveTheFolderAreRefused)
{
    ScopedWorkDir dir;
    // Separators of both kinds, the parent folder, control characters and an empty name. The name
    // becomes both folder and file name, so such names would not lead to one folder of their own
    // below PropTables.
    const std::string names[] = {"../R22", "a/b", "a\\b", "..", "bad\tname", "line\nend", ""};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Code 1000 selects the first user name, so each name needs a list without the earlier
        // ones.
        RefrDefinition.Reset();
        HXErrLog.ClearError("test", "");
        RefrDefinition.UserFluidNames().push_back(name);
        EXPECT_EQ(RefrDefinition.LetRefrigerant(1000, dir.Path().string()), -1);
        EXPECT_EQ(HXErrLog.ErrFlag, 1);
        EXPECT_EQ(RefrDefinition.GetFileLoadCount(), 0);
        EXPECT_NE(RefrDefinition.GetRefType(), 1000);
    }
    // Dots and semicolons inside a name are allowed; it is the bare .. that is refused, not the
    // dot itself.
    EXPECT_TRUE(IsSafeFluidName("R32;R125_50"));
    EXPECT_TRUE(IsSafeFluidName("R410A.MIX"));
}

}  // namespace
