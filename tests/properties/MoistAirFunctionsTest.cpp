// The moist-air table functions: RH limits, coolant-mode answers, the
// inverse searches, and the fall-back to the outside library.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "base/ErrLog.h"
#include "properties/aircoolant/CoolantPropertyDefinition.h"
#include "properties/EnglishSIConversions.h"
#include "properties/aircoolant/MoistAirTables.h"
#include "properties/aircoolant/OutsideLibProperties.h"
#include "properties/aircoolant/Psychrometrics.h"
#include "properties/aircoolant/WairPropertyDefinition.h"
#include "properties/aircoolant/WairPropertyFunctions.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Exercises the moist-air lookups and their inverse searches against tables that the fixture
// writes into a scratch folder. The objects HXErrLog, WairDefinition and CoolantDefinition are
// shared by the whole process, so the fixture selects pressure and coolant mode again before each
// test body. A test calls the free functions, then reads ErrFlag for the outcome and the log text
// for the route taken: table, widened search or outside library. A flag still set sends the next
// lookup to the library, so tests that expect an error clear it before going on.
constexpr double kPatm = 101.325;

// Tables of the installed grid at 14 and 14.696 psia in a folder of the
// test's own, selected at standard pressure, with a log file to read rows.
class MoistAirFunctions : public ::testing::Test {
protected:
    void SetUp() override
    {
        MoistAirTableLayout layout = StandardMoistAirTables();
        layout.pressuresPsia = {14.0, 14.696};
        ASSERT_TRUE(WriteMoistAirTables(Folder() / "PropTables" / "AirProp", layout, true));
        // The tables must be on disk before this call, which points WairDefinition at their folder
        // and fails if that raises the error flag.
        Select(kPatm);
        // The name is relative, while Log() reads from dir_, so the two meet only as long as dir_
        // is the working directory.
        HXErrLog.SetFile("log.htm");
        HXErrLog.PrintOn();
    }
    fs::path Folder() const { return dir_.Path() / "install"; }
    void Select(double patm)
    {
        WairDefinition.LetAtm(patm, Folder().string());
        // A fatal assertion leaves Select but not its caller. In SetUp the failure still keeps the
        // test body from running; in a test body the lines after Select go on.
        ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
        // Mode 0 is set each time because a test that switches to mode 1 would otherwise leave it
        // to the next one.
        CoolantDefinition.LetCoolantMode(0);
    }
    std::string Log() const { return miratest::ReadFile(dir_.Path() / "log.htm"); }
    static double P() { return PSItoKPA(14.696); }

    miratest::ScopedWorkDir dir_;
};

TEST_F(MoistAirFunctions, HumidityIsLimitedBeforeTheTableLookup)
{
    using Fn = double (*)(double, double);
    const Fn functions[] = {CPwair, WairHumidityRatio, WairH, WairDewP, WairWetB};
    for (Fn f : functions) {
        // Exact equality holds because the RH is clamped before the lookup: 1.2 becomes 0.999 and
        // 0.0 becomes 0.05, so both calls read the same point. The inequality below rules out a
        // function that ignores RH.
        EXPECT_EQ(f(20.0, 1.2), f(20.0, 0.999));
        EXPECT_EQ(f(20.0, 0.0), f(20.0, 0.05));
        EXPECT_NE(f(20.0, 0.5), f(20.0, 0.05));
    }
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

TEST_F(MoistAirFunctions, CoolantModeAnswersWithoutAirTables)
{
    CoolantDefinition.LetCoolantMode(1);
    EXPECT_EQ(WairHumidityRatio(25.0, 0.5), 0.5);
    EXPECT_EQ(WairWetB(25.0, 0.5), 25.0);
    EXPECT_EQ(SatWairH(20.0), -9999.0);
    EXPECT_EQ(SatWairW(20.0), 1.0);
    EXPECT_EQ(SatWairHtoT(40000.0), -9999.0);
    EXPECT_EQ(SatWairHtoW(40000.0), -9999.0);
    EXPECT_EQ(WtoP_bounds(20.0, 0.3), 0.3);
    // Expected results per inverse: those without a temperature input give zero for both values,
    // the others hand T back. TWtoTP alone also passes its second argument through, as RH 0.3.
    const struct {
        TPPair got;
        double T;
        double second;
    } pairs[] = {
        {HPtoTP(40000.0, 0.5), 0.0, 0.0}, {WPtoTP(0.01, 0.5), 0.0, 0.0}, {TWtoTP(20.0, 0.3), 20.0, 0.3},
        {THtoTP(20.0, 40000.0), 20.0, 0.0}, {TDtoTP(20.0, 10.0), 20.0, 0.0}, {TZtoTP(20.0, 15.0), 20.0, 0.0},
    };
    for (const auto& p : pairs) {
        EXPECT_EQ(p.got.T, p.T);
        EXPECT_EQ(p.got.RH, p.second);
    }
    // The -9999 answers of this mode are ordinary return values and raise no error.
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
}

TEST_F(MoistAirFunctions, InversesRoundTrip)
{
    struct State {
        double T;
        double RH;
    };
    // The states span frost, the freezing region and hot air, with RH from 0.2 to 0.97, inside the
    // 0.05 to 0.99 that WtoP_bounds can return.
    const State states[] = {{2.0, 0.3}, {10.0, 0.8}, {25.0, 0.5}, {35.0, 0.2}, {45.0, 0.9},
                            {60.0, 0.3}, {80.0, 0.5}, {-10.0, 0.6}, {-30.0, 0.5}, {0.5, 0.97}};
    for (const State& s : states) {
        SCOPED_TRACE(testing::Message() << "T " << s.T << " RH " << s.RH);
        const double h = WairH(s.T, s.RH);
        const double W = WairHumidityRatio(s.T, s.RH);
        EXPECT_NEAR(HPtoTP(h, s.RH).T, s.T, 1e-4);
        EXPECT_NEAR(WPtoTP(W, s.RH).T, s.T, 1e-4);
        EXPECT_NEAR(TDtoTP(s.T, WairDewP(s.T, s.RH)).RH, s.RH, 1e-4);
        EXPECT_NEAR(TZtoTP(s.T, WairWetB(s.T, s.RH)).RH, s.RH, 1e-4);
        EXPECT_NEAR(TWtoTP(s.T, W).RH, s.RH, 1e-3);
        EXPECT_NEAR(WtoP_bounds(s.T, W), s.RH, 1e-3);
        // Below a saturated temperature of -3 degC WHtoTP answers by another route with a wider
        // tolerance, tested separately. Here the first guess is 3 degrees too warm, so handing the
        // guess back would miss the 0.01 limit.
        if (SatWairHtoT(h) > -3.0) {
            // (W, h) -> (T, RH) through the table by W.
            const TPPair tp = WHtoTP(WHPair{W, h}, TPPair{s.T + 3.0, 0.5});
            EXPECT_NEAR(tp.T, s.T, 0.01);
            EXPECT_NEAR(tp.RH, s.RH, 2e-3);
        }
        // Checked inside the loop, since a flag left by one state would push the following lookups
        // onto the library.
        EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    }
    // Saturated: the dew point of W.
    const double W = SatWairW(15.0);
    EXPECT_NEAR(WPtoTP(W, 1.0).T, 15.0, 0.01);
    EXPECT_EQ(WPtoTP(W, 1.0).RH, 1.0);
}

TEST_F(MoistAirFunctions, ColdStatesAreFoundFromTheEquations)
{
    // Air whose saturated temperature at its enthalpy lies below -3 degC is
    // answered by the equation-based back-up, its RH within 0.05 .. 1.
    for (double T : {-20.0, -35.0}) {
        for (double RH : {0.3, 0.8}) {
            SCOPED_TRACE(testing::Message() << "T " << T << " RH " << RH);
            const double h = WairH(T, RH);
            const double W = WairHumidityRatio(T, RH);
            // Guards the premise: a warmer enthalpy would test the table route instead.
            ASSERT_LT(SatWairHtoT(h), -3.0);
            const TPPair tp = WHtoTP(WHPair{W, h}, TPPair{T, RH});
            EXPECT_NEAR(tp.T, T, 0.3);
            EXPECT_GE(tp.RH, 0.05);
            EXPECT_LE(tp.RH, 1.0);
            EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
        }
    }
    // Supersaturated for its enthalpy: saturated at that enthalpy, RH 0.95.
    const double h = WairH(-20.0, 0.5);
    const TPPair tp = WHtoTP_Fundamental(2.0 * SatWairHtoW(h), h);
    EXPECT_EQ(tp.T, SatWairHtoT(h));
    EXPECT_EQ(tp.RH, 0.95);
}

TEST_F(MoistAirFunctions, SaturatedEnthalpyNeedsNoSearch)
{
    // At 0.999, the highest RH a lookup uses, the enthalpy is practically that of saturated air.
    // HPtoTP then takes T straight from SatWairHtoT and returns RH 1.0 in place of the requested
    // 0.995.
    const double h = WairH(20.0, 0.999);
    const TPPair tp = HPtoTP(h, 0.995);
    EXPECT_EQ(tp.RH, 1.0);
    EXPECT_EQ(tp.T, SatWairHtoT(h));
    EXPECT_NEAR(tp.T, 20.0, 0.05);
    EXPECT_EQ(Log().find("Clearing"), std::string::npos);
}

TEST_F(MoistAirFunctions, WarmAirWidensTheSearch)
{
    const double h = WairH(70.0, 0.3);
    // The enthalpy has to exceed that at 50 degC for the search to need a higher upper bound; 70
    // degC then lies under the 90 degC named in the log.
    ASSERT_GT(h, WairH(50.0, 0.3));
    const TPPair tp = HPtoTP(h, 0.3);
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    EXPECT_NEAR(tp.T, 70.0, 1e-4);
    EXPECT_NE(Log().find("increase upper bound to 90C"), std::string::npos);
    const double W = WairHumidityRatio(75.0, 0.2);
    EXPECT_NEAR(WPtoTP(W, 0.2).T, 75.0, 1e-4);
}

TEST_F(MoistAirFunctions, HumidityBeyondTheBoundsIsHeldAtThem)
{
    const double T = 30.0;
    // One percent above W at RH 0.99 returns exactly 0.99, and one percent below W at 0.05 returns
    // exactly 0.05. The upper bound here is 0.99, not the 0.999 of the direct lookups.
    EXPECT_EQ(WtoP_bounds(T, 1.01 * WairHumidityRatio(T, 0.99)), 0.99);
    EXPECT_EQ(WtoP_bounds(T, 0.99 * WairHumidityRatio(T, 0.05)), 0.05);
    EXPECT_EQ(WtoP_bounds(T, 0.0), 0.05);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

TEST_F(MoistAirFunctions, StatesOutsideTheTablesComeFromTheLibrary)
{
    // 150 degC lies beyond the tables: the library answers, in SI.
    const double h = WairH(150.0, 0.1);
    // A successful answer from the library leaves the flag clear, so the log is what reveals the
    // detour.
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
    MoistAirRow r;
    ASSERT_TRUE(MoistAirTableRow(150.0, 0.1, kPatm, r));
    // W comes from the directly computed row, as the tables do not reach this state. At 150 degC
    // dry air contributes 150.9 kJ/kg and each kg of vapour 2780 kJ; the factor 1000 gives J/kg.
    const double W = r.W;
    // The library counts the vapour with 1.86 kJ/kg K and no enhancement.
    EXPECT_NEAR(h, 1000.0 * (1.006 * 150.0 + W * (2501.0 + 1.86 * 150.0)), 0.01 * h);
    const std::string log = Log();
    EXPECT_NE(log.find("WairH"), std::string::npos);
    EXPECT_NE(log.find("backup using ext dll"), std::string::npos);
}

TEST_F(MoistAirFunctions, MissingTablesFallBackToTheLibrary)
{
    fs::remove(Folder() / "PropTables" / "AirProp" / "1111.bin");
    fs::remove(Folder() / "PropTables" / "AirProp" / "1110.bin");
    // Reset drops the selection made in SetUp, so that LetAtm has to look for the removed files.
    WairDefinition.Reset();
    WairDefinition.LetAtm(kPatm, Folder().string());
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
    // Cleared so that the fall-back below is due to the absent tables and not to a flag set on
    // entry.
    HXErrLog.ClearError("test", "tables missing");
    // With W = 0.00726 the vapour adds 1.86 * 0.00726 = 0.0135, giving 1.0195 kJ/kg K, or 1019.5
    // in the J/kg K that CPwair returns.
    const double cp = CPwair(20.0, 0.5);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
    // cp of moist air at 20 degC, 50 %: 1.006 + 1.86 W kJ/kg K, W = 0.00726.
    EXPECT_NEAR(cp, 1019.5, 0.5);
    EXPECT_NEAR(WairHumidityRatio(20.0, 0.5), 0.00726, 0.00003);
    const std::string log = Log();
    EXPECT_NE(log.find("wair.Cp"), std::string::npos);
    EXPECT_NE(log.find("backup using ext dll"), std::string::npos);
}

TEST_F(MoistAirFunctions, AFailedFallBackIsNoValue)
{
    // 300 degC: no table, and the library refuses it too.
    struct Case {
        const char* what;
        double (*f)(double, double);
    };
    const Case cases[] = {{"WairH", WairH},           {"CPwair", CPwair},     {"WairDewP", WairDewP},
                          {"WairWetB", WairWetB},     {"WairHTW", WairHTW},   {"CPwairTW", CPwairTW},
                          {"WairHumidityRatio", WairHumidityRatio}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.f(300.0, 0.5), kOutsideLibFailed);
        EXPECT_EQ(HXErrLog.ErrFlag, 1);
        // Each function must raise the flag by itself, so the one from the previous case is
        // removed.
        HXErrLog.ClearError("test", "");
    }
    // TWtoTP returns a pair, and its RH carries the failure value.
    EXPECT_EQ(TWtoTP(300.0, 0.01).RH, kOutsideLibFailed);
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
}

TEST_F(MoistAirFunctions, SaturatedLookupsOutsideTheTablesKeepTheFlag)
{
    // The saturated lookups report -1.0 and leave the flag set for the caller to clear.
    EXPECT_EQ(SatWairHtoT(1e7), -1.0);
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
    HXErrLog.ClearError("test", "");
    EXPECT_EQ(SatWairW(150.0), -1.0);
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
}

TEST_F(MoistAirFunctions, AFlagSetOnEntryTakesTheFallBack)
{
    const double table = WairH(20.0, 0.5);
    HXErrLog.RaiseError("test", "left over");
    // The state is well inside the tables, yet the flag alone diverts the call. The library's
    // value differs slightly from the table's, within 1 %, and its success clears the flag even
    // though it was raised elsewhere.
    const double answer = WairH(20.0, 0.5);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
    EXPECT_NE(answer, table);
    EXPECT_NEAR(answer, table, 0.01 * table);
    EXPECT_NE(Log().find("backup using ext dll"), std::string::npos);
}

TEST_F(MoistAirFunctions, DriestAirWithADewPointIsKeptPerPressure)
{
    const double atStandard = SatWairW50();
    EXPECT_EQ(atStandard, SatWairW(-50.0));
    // Changing the pressure must change the kept value: 14.696 / 14.0 is about 1.05, so W rises by
    // some 5 %.
    Select(PSItoKPA(14.0));
    const double atLower = SatWairW50();
    EXPECT_EQ(atLower, SatWairW(-50.0));
    // W of saturated air goes nearly as 1 / P.
    EXPECT_NEAR(atLower / atStandard, 14.696 / 14.0, 1e-3);
    Select(kPatm);
    // Returning to the first pressure must give its own value again, not the one kept for 14 psia.
    EXPECT_EQ(SatWairW50(), atStandard);
}

TEST_F(MoistAirFunctions, SearchesWithoutAStateReportIt)
{
    // No air holds no water at all; a humidity ratio that is not a number.
    TPPair tp = WPtoTP(0.0, 0.5);
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
    EXPECT_TRUE(std::isfinite(tp.T));
    HXErrLog.ClearError("test", "");
    // Same inputs as the search above, W then RH. The function being solved has to stay finite and
    // positive at a zero target, so that the search ends with a finite T and a raised flag.
    double targets[2] = {0.0, 0.5};
    EXPECT_TRUE(std::isfinite(WPFunc(20.0, targets)));
    EXPECT_GT(WPFunc(20.0, targets), 0.0);
    // Comparisons with NaN are false, so a search cannot rely on them to notice such a target; the
    // flag has to be raised all the same.
    tp = WPtoTP(std::nan(""), 0.5);
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
    HXErrLog.ClearError("test", "");
    tp = HPtoTP(std::nan(""), 0.5);
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
    HXErrLog.ClearError("test", "");
    // A dew point above the dry bulb.
    TDtoTP(20.0, 25.0);
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
    EXPECT_NE(Log().find("T=20.000000 D=25.000000"), std::string::npos);
    HXErrLog.ClearError("test", "");
    tp = WHtoTP(WHPair{std::nan(""), 40000.0}, TPPair{20.0, 0.5});
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
}

TEST_F(MoistAirFunctions, WetBulbBelowTheTablesComesFromTheLibrary)
{
    // Air at 40 degC and 2 %: its wet bulb lies below that of RH 0.05, where
    // the search on the tables ends; the library finds the RH.
    MoistAirRow r;
    ASSERT_TRUE(MoistAirTableRow(40.0, 0.02, P(), r));
    // The tolerance of 0.003 on the result is far smaller than the gap from 0.02 to 0.05, so an RH
    // merely held at the table bound would fail.
    const TPPair tp = TZtoTP(40.0, r.wetBulb);
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    EXPECT_EQ(tp.T, 40.0);
    EXPECT_NEAR(tp.RH, 0.02, 0.003);
    // The logged row shows that the table search was tried and gave up before the library
    // answered.
    EXPECT_NE(Log().find("T=40.000000 Z="), std::string::npos);
    // A wet bulb above the dry bulb has no state at all.
    EXPECT_EQ(TZtoTP(20.0, 25.0).RH, kOutsideLibFailed);
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
}

}  // namespace
