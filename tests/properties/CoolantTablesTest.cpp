// The coolant definition and its tables: selection and loading, the
// concentration range of the two readings, the tables against the library
// they were written from, and the fall-back when a table is missing.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "base/ErrLog.h"
#include "properties/aircoolant/CoolantPropertyDefinition.h"
#include "properties/aircoolant/CoolantPropertyTables.h"
#include "properties/EnglishSIConversions.h"
#include "properties/aircoolant/OutsideLibProperties.h"
#include "properties/aircoolant/WairPropertyFunctions.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// A coarse table set in a folder of the test's own.
class CoolantTables : public ::testing::Test {
protected:
    // Each test writes its own binary set before it selects anything, so it may delete or rewrite
    // table files freely. A failed write stops the test here instead of showing up later as
    // missing tables.
    void SetUp() override { ASSERT_TRUE(WriteCoolantTables(Tables(), Layout(), true)); }
    // The spacing decides where a reading must interpolate. Five concentration steps over 0 to
    // 0.5, the range of id 1, put the blocks 0.1 apart, so 0.3 lies on a block and 0.15 halfway
    // between two.
    static CoolantTableLayout Layout()
    {
        CoolantTableLayout layout;
        layout.waterTmax = 100.0;
        layout.waterStep = 2.0;
        layout.solutionStep = 4.0;
        layout.concentrationSteps = 5;
        return layout;
    }
    // A selection takes this parent folder and finds PropTables/Coolant below it, whereas
    // WriteCoolantTables takes the table folder itself.
    std::string Folder() const { return dir_.Path().string(); }
    fs::path Tables() const { return dir_.Path() / "PropTables" / "Coolant"; }
    int Select(int id)
    {
        CoolantDefinition.LetCoolantMode(1);
        return CoolantDefinition.LetCoolantType(id, Folder());
    }

    miratest::ScopedWorkDir dir_;
};

// The library's answer at (T [degC], concentration) in SI.
struct LibraryValues {
    // Library fills these by position, so changing their order would silently swap properties.
    double density, cp, conductivity, viscosity, freezing;
};
// Asks in the library's own terms: degF, coolants counted from 1 instead of 0, and a property
// number last. Water at 20 degC is coolant 1 at 68 degF. Property 1 comes back as a specific
// volume, so the density needs its inverse as well as the change of units.
LibraryValues Library(int id, double T, double x)
{
    const double tF = CtoF(T);
    return LibraryValues{OutsideLibUnits::DensityFromVolumeToSI(CoolantProperty(tF, x, 14.6, id + 1, 1)),
                         OutsideLibUnits::CpToSI(CoolantProperty(tF, x, 14.6, id + 1, 2)),
                         OutsideLibUnits::ConductivityToSI(CoolantProperty(tF, x, 14.6, id + 1, 5)),
                         OutsideLibUnits::ViscosityToSI(CoolantProperty(tF, x, 14.6, id + 1, 4)),
                         FtoC(CoolantProperty(tF, x, 14.6, id + 1, 6))};
}

TEST_F(CoolantTables, ASelectedCoolantIsReadOnce)
{
    EXPECT_EQ(Select(3), 0);
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    EXPECT_EQ(CoolantDefinition.GetName(), "SODIUMCHLORIDE");
    const double rho = CoolantDensity(10.0, 0.1);
    // With the file gone, the second selection can succeed only from memory, and the same loaded
    // numbers must give exactly the same density.
    fs::remove(Tables() / "SODIUMCHLORIDE.bin");
    EXPECT_EQ(Select(3), 0);
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    EXPECT_EQ(CoolantDensity(10.0, 0.1), rho);
}

TEST_F(CoolantTables, WaterStaysLoadedBesideASolution)
{
    Select(0);
    const double water = CoolantDensity(20.0, 0.0);
    Select(2);
    const double glycol = CoolantDensity(20.0, 0.3);
    // Both coolants are loaded by now, so switching between them must work without files. A single
    // slot for both would have lost the water when the glycol came in.
    fs::remove_all(Tables());
    Select(0);
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    EXPECT_EQ(CoolantDensity(20.0, 0.0), water);
    Select(2);
    EXPECT_EQ(CoolantDensity(20.0, 0.3), glycol);
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    EXPECT_GT(glycol, water);
    EXPECT_TRUE(CoolantDefinition.HasCoolantTables());
}

TEST_F(CoolantTables, TextTablesHoldTheSameNumbers)
{
    Select(5);
    const double rho = CoolantDensity(15.0, 0.2);
    const double cp = CPwair(15.0, 0.2);
    miratest::ScopedWorkDir text;
    ASSERT_TRUE(WriteCoolantTables(text.Path() / "PropTables" / "Coolant", Layout(), false));
    // A coolant already selected is not read again, so without the reset id 5 would be answered
    // from the binary set in memory and the text files would stay unopened.
    CoolantDefinition.Reset();
    CoolantDefinition.SetBinary(false);
    CoolantDefinition.LetCoolantMode(1);
    EXPECT_EQ(CoolantDefinition.LetCoolantType(5, text.Path().string()), 0);
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    EXPECT_EQ(CoolantDefinition.GetName(), "METHANOL");
    // Exact equality requires the text to carry enough digits to read back the same double; a
    // shortened print would fail here.
    EXPECT_EQ(CoolantDensity(15.0, 0.2), rho);
    EXPECT_EQ(CPwair(15.0, 0.2), cp);
}

TEST_F(CoolantTables, UnknownIdChangesNothing)
{
    Select(1);
    const double rho = CoolantDensity(20.0, 0.3);
    // Valid ids run from 0 to 6, so 7 and -1 are the nearest outside. Only the status reports the
    // refusal: the error flag stays down and coolant 1 keeps answering.
    for (int id : {7, -1, CoolantPropertyDefinition::kNoCoolant}) {
        EXPECT_EQ(Select(id), -1);
        EXPECT_EQ(CoolantDefinition.GetLoadedId(), 1);
        EXPECT_EQ(CoolantDefinition.GetCoolantId(), 1);
        EXPECT_EQ(CoolantDensity(20.0, 0.3), rho);
    }
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

TEST_F(CoolantTables, ConcentrationRangeOfTheTwoReadings)
{
    Select(1);  // propylene glycol, 0 .. 0.5
    // By temperature: up to one full range beyond each end.
    for (double x : {0.75, 0.95, -0.25}) {
        // With a range 0.5 wide, readings by temperature reach from -0.5 to 1.0, which takes in
        // all three values here but not the 1.05 below.
        SCOPED_TRACE(x);
        EXPECT_GT(CoolantDensity(30.0, x), 0.0);
        EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    }
    // Beyond: neither the table nor the library knows the solution.
    EXPECT_EQ(CoolantDensity(30.0, 1.05), kOutsideLibFailed);
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
    // Lower the flag, or the last check of this test would pass on the error left over from the
    // density.
    HXErrLog.ClearError("test", "");
    // By enthalpy: none beyond the table.
    const double h = WairH(30.0, 0.5);
    EXPECT_NEAR(WHtoTP(WHPair{0.5, h}, TPPair{}).T, 30.0, 0.01);
    WHtoTP(WHPair{0.55, h}, TPPair{});
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
}

TEST_F(CoolantTables, TablesAgreeWithTheLibrary)
{
    const CoolantTableLayout layout = Layout();
    for (int id = 0; id <= 6; ++id) {
        Select(id);
        // Selecting a coolant with missing tables raises the flag, but a later fall-back reading
        // does not. Without this check the library could end up being compared with itself.
        ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
        const double cmax = CoolantMaxConcentration(id);
        const double tmax = id == 0 ? layout.waterTmax : CoolantMaxTemperature(id);
        const int steps = id == 0 ? 0 : layout.concentrationSteps;
        // Even c falls on a concentration block and odd c halfway between two. For id 1, x is 0.05
        // * c, so c = 2 gives the block at 0.1 and c = 3 gives 0.15. Water has no concentration
        // and makes one round at 0.
        for (int c = 0; c <= 2 * steps; ++c) {
            const bool midConcentration = c % 2 == 1;
            const double x = steps == 0 ? 0.0 : cmax * c / (2.0 * steps);
            const double freezing = Library(id, tmax, x).freezing;
            // Starts at least 3 K above freezing, on a whole degree: a freezing point of -12.7
            // gives ceil(-9.7) = -9. The stride of 3 K differs from the table steps of 2 and 4 K,
            // so readings also fall between rows.
            for (double T = std::ceil(freezing + 3.0); T <= tmax; T += 3.0) {
                SCOPED_TRACE(testing::Message() << CoolantPropertyDefinition::NameOf(id) << " x " << x << " T " << T);
                const LibraryValues lib = Library(id, T, x);
                // Between concentrations the splines across them interpolate
                // between blocks that start at different freezing points.
                const double rel = midConcentration ? 3e-3 : 1e-3;
                EXPECT_NEAR(CoolantDensity(T, x), lib.density, (midConcentration ? 3e-4 : 1e-4) * lib.density);
                EXPECT_NEAR(CPwair(T, x), lib.cp, rel * lib.cp);
                EXPECT_NEAR(CoolantConductance(T, x), lib.conductivity, rel * lib.conductivity);
                EXPECT_NEAR(CoolantVisc(T, x), lib.viscosity, (midConcentration ? 0.03 : 0.01) * lib.viscosity);
                // The library takes at least 0.01 %, the table block holds 0 %.
                EXPECT_NEAR(WairDewP(T, x), lib.freezing, midConcentration ? 0.3 : x == 0.0 ? 0.01 : 1e-6);
                // The flag stays up once raised, so stop at the first bad point instead of failing
                // at each one after it.
                ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
            }
        }
    }
}

TEST_F(CoolantTables, EnthalpyIsTheIntegralOfCp)
{
    for (int id : {0, 1, 3}) {
        Select(id);
        const double x = id == 0 ? 0.0 : 0.2;
        for (double T : {10.0, 25.0, 37.0}) {
            SCOPED_TRACE(testing::Message() << id << " " << T);
            // A central difference over 1 K, hence the division by 1.0; it gives J/(kg K) and can
            // be compared with cp directly.
            const double slope = (WairH(T + 0.5, x) - WairH(T - 0.5, x)) / 1.0;
            EXPECT_NEAR(slope, CPwair(T, x), 2e-3 * CPwair(T, x));
            // Counted from 0 degF, as the library's cp * T[degF] (which takes
            // cp as constant).
            EXPECT_NEAR(WairH(T, x), CPwair(T, x) * (T + 160.0 / 9.0), 0.02 * WairH(T, x));
            // And back.
            EXPECT_NEAR(WHtoTP(WHPair{x, WairH(T, x)}, TPPair{}).T, T, 0.01);
            // In coolant mode the RH member carries the concentration, which must pass through the
            // inversion unchanged.
            EXPECT_EQ(WHtoTP(WHPair{x, WairH(T, x)}, TPPair{}).RH, x);
        }
    }
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
}

TEST_F(CoolantTables, TransportFunctionsServeTheCoolantInAirMode)
{
    Select(0);
    const double rho = CoolantDensity(40.0, 0.0);
    CoolantDefinition.LetCoolantMode(0);
    EXPECT_EQ(CoolantDensity(40.0, 0.0), rho);
    EXPECT_GT(CoolantVisc(40.0, 0.0), 0.0);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

TEST_F(CoolantTables, MissingTablesFallBackToTheLibraryAndAreTriedAgain)
{
    // The log must be open before the selection: a successful fall-back leaves the error flag
    // down, so its only trace is the logged text.
    HXErrLog.SetFile("log.htm");
    HXErrLog.PrintOn();
    fs::remove(Tables() / "EGLYCOL.bin");
    Select(2);
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
    HXErrLog.ClearError("test", "");
    const LibraryValues lib = Library(2, 20.0, 0.3);
    // The bound is far tighter than the 1e-4 granted to table values elsewhere, so that only the
    // library's own answer is expected to meet it.
    EXPECT_NEAR(CoolantDensity(20.0, 0.3), lib.density, 1e-9 * lib.density);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
    const std::string log = miratest::ReadFile(dir_.Path() / "log.htm");
    EXPECT_NE(log.find("CoolantDensity"), std::string::npos);
    EXPECT_NE(log.find("backup using ext dll"), std::string::npos);
    // Once the file is there, the next selection loads it.
    ASSERT_TRUE(WriteCoolantTables(Tables(), Layout(), true));
    Select(2);
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    EXPECT_TRUE(CoolantDefinition.SolutionByT().IsLoaded());
}

TEST_F(CoolantTables, AFailedFallBackIsNoValue)
{
    Select(1);
    // Far below the freezing point, beyond even the extrapolation of the
    // table by T: no table value, and the library refuses.
    EXPECT_EQ(CoolantDensity(-200.0, 0.3), kOutsideLibFailed);
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
    // Cleared after each failure, so that the next check proves a new error and not the old one.
    HXErrLog.ClearError("test", "");
    EXPECT_EQ(CoolantVisc(-200.0, 0.3), kOutsideLibFailed);
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
    HXErrLog.ClearError("test", "");
    // No coolant selected at all.
    CoolantDefinition.Reset();
    // Setting the mode selects no coolant, so the cp reading has neither a table nor an id to ask
    // the library with.
    CoolantDefinition.LetCoolantMode(1);
    EXPECT_EQ(CPwair(20.0, 0.3), kOutsideLibFailed);
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
}

TEST_F(CoolantTables, FreedTablesAreNotUsed)
{
    Select(4);
    const double rho = CoolantDensity(0.0, 0.2);
    CoolantDefinition.FreeCoolant(4);
    EXPECT_EQ(CoolantDefinition.GetLoadedId(), CoolantPropertyDefinition::kNoCoolant);
    EXPECT_FALSE(CoolantDefinition.SolutionByT().IsLoaded());
    // Freeing drops only what is in memory; the files remain, so selecting again reads them and
    // must restore the identical density.
    Select(4);
    EXPECT_EQ(CoolantDensity(0.0, 0.2), rho);
    CoolantDefinition.FreeCoolantTables();
    EXPECT_FALSE(CoolantDefinition.HasCoolantTables());
    Select(4);
    EXPECT_EQ(CoolantDensity(0.0, 0.2), rho);
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
}

TEST(CoolantInstalledTables, PublishedCoolantValues)
{
    // The set the build writes below TAVOMIRA, against published values:
    // water at 0.101325 MPa (IAPWS-95), 30 % propylene glycol (Melinder's
    // tables), freezing points (ASHRAE Fundamentals).
    const std::string folder = MIRA_DATA_DIR;
    struct Published {
        int id;
        double T;
        double x;
        const char* what;
        double expected;
        double tolerance;
    };
    const Published values[] = {
        {0, 20.0, 0.0, "density", 998.21, 0.05},  {0, 20.0, 0.0, "cp", 4184.1, 2.0},
        {0, 50.0, 0.0, "density", 988.03, 0.05},  {0, 80.0, 0.0, "density", 971.79, 0.05},
        {0, 80.0, 0.0, "cp", 4196.4, 3.0},        {1, 1.0, 0.3, "density", 1031.24, 1.5},
        {1, 21.0, 0.3, "density", 1023.32, 1.5},  {1, 21.0, 0.3, "cp", 3859.7, 15.0},
        {1, 61.0, 0.3, "density", 1000.5, 1.5},   {1, 61.0, 0.3, "cp", 3964.9, 15.0},
        {1, 20.0, 0.3, "freezing", -12.7, 0.3},   {2, 20.0, 0.2, "freezing", -7.9, 0.3},
    };
    CoolantDefinition.LetCoolantMode(1);
    for (const Published& v : values) {
        SCOPED_TRACE(testing::Message() << v.id << " " << v.what << " T " << v.T);
        CoolantDefinition.LetCoolantType(v.id, folder);
        ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
        // Held as a std::string because comparing the bare pointer with a literal would compare
        // addresses. Text other than density or cp is taken as a freezing point.
        const std::string what = v.what;
        const double got = what == "density" ? CoolantDensity(v.T, v.x)
                           : what == "cp"    ? CPwair(v.T, v.x)
                                             : WairDewP(v.T, v.x);
        EXPECT_NEAR(got, v.expected, v.tolerance);
    }
}

}  // namespace
