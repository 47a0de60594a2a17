// The moist-air table definition: the pressure list, bracket picking and
// blending in pressure, loading once per pressure, and the generated tables
// against the psychrometric equations.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "properties/EnglishSIConversions.h"
#include "properties/aircoolant/MoistAirTables.h"
#include "properties/aircoolant/Psychrometrics.h"
#include "properties/aircoolant/WairPropertyDefinition.h"
#include "properties/aircoolant/WairPropertyFunctions.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// The order matters, because the bracket tests name sets by their index here: 0 is 12.0 psia, 2 is
// 14.0 and 3 is 14.696.
const std::vector<double> kList = {12.0, 13.0, 14.0, 14.696, 15.0};  // psia

// A small table set of the given pressures below `root`/PropTables/AirProp.
MoistAirTableLayout SmallSpec(const std::vector<double>& pressures)
{
    MoistAirTableLayout layout;
    layout.pressuresPsia = pressures;
    // Forty temperatures, 4 K apart. The 27 degC of the pressure-blending test falls between the
    // rows at 24 and 28, so that test interpolates in T as well.
    for (int t = -60; t <= 96; t += 4) layout.temperatures.push_back(t);
    layout.humidities = {0.01, 0.03, 0.05, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 0.95, 1.0};
    for (int t = -60; t <= 200; t += 10) layout.dryAirTemperatures.push_back(t);
    return layout;
}

fs::path AirFolder(const fs::path& root) { return root / "PropTables" / "AirProp"; }

// create_directories accepts a folder that already exists, so this works in an empty work
// directory and also after WriteMoistAirTables, where the text list is put beside the generated
// tables.
void WriteList(const fs::path& root, const std::string& text)
{
    fs::create_directories(AirFolder(root));
    miratest::WriteFile(AirFolder(root) / "100.dat", text);
}

// Searches the whole log text, so a test that a message is absent must first clear any earlier
// copy of it.
bool LogContains(const std::string& text)
{
    return HXErrLog.GetText().find(text) != std::string::npos;
}

TEST(MoistAirTables, PressureListIsConvertedToKilopascal)
{
    miratest::ScopedWorkDir dir;
    ASSERT_TRUE(WriteMoistAirTables(AirFolder(dir.Path()), SmallSpec(kList), true));
    EXPECT_EQ(WairDefinition.LetAtm(101.325, dir.Path().string()), 0);
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    // The list is in psia and the definition holds kPa at 6.895 kPa per psi: 12.0 gives 82.74 and
    // 14.696 gives 101.32892.
    const std::vector<double> expected = {82.74, 89.635, 96.53, 101.32892, 103.425};
    // An ASSERT, because the loop below indexes the list and must not run on a shorter one.
    ASSERT_EQ(WairDefinition.GetPressureCount(), 5);
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(WairDefinition.GetPressureList()[i], expected[i], 1e-9);
}

TEST(MoistAirTables, BracketsAroundTheAtmosphericPressure)
{
    miratest::ScopedWorkDir dir;
    ASSERT_TRUE(WriteMoistAirTables(AirFolder(dir.Path()), SmallSpec(kList), true));
    struct Case {
        double patm;
        int lower;
        int upper;
    };
    // The cases run in order on the one shared definition, so each also tests leaving the brackets
    // of the case before. From 89.644 to 89.65 the pressure moves by only 0.006 kPa, yet the
    // distance to 89.635 grows from 0.009 to 0.015, past the 0.01 slack, and the upper index must
    // change.
    const Case cases[] = {
        {101.325, 3, 3},   // 101.329 lies within 0.01 kPa: one set
        {100.0, 2, 3},     // between 96.53 and 101.329
        {70.0, 0, 0},      // below the list: no extrapolation in pressure
        {120.0, 4, 4},     // above the list
        {89.635, 1, 1},    // exactly a listed pressure
        {89.644, 1, 1},    // within 0.01 above it
        {89.65, 1, 2},     // beyond the slack
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.patm);
        WairDefinition.LetAtm(c.patm, dir.Path().string());
        EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
        EXPECT_EQ(WairDefinition.GetLowerIndex(), c.lower);
        EXPECT_EQ(WairDefinition.GetUpperIndex(), c.upper);
        // Blending has to be on exactly when the two indexes differ.
        EXPECT_EQ(WairDefinition.BlendsTwoSets(), c.lower != c.upper);
    }
}

TEST(MoistAirTables, ValuesBlendLinearlyInPressure)
{
    miratest::ScopedWorkDir dir;
    ASSERT_TRUE(WriteMoistAirTables(AirFolder(dir.Path()), SmallSpec(kList), true));
    const std::string folder = dir.Path().string();
    const double T = 27.0;
    const double RH = 0.45;
    // 14.0 psia is 96.53 kPa, a listed pressure, so this lookup uses set 2 alone and gives the
    // lower end of the blend; 14.696 psia below gives the upper end from set 3.
    WairDefinition.LetAtm(PSItoKPA(14.0), folder);
    const double hLow = WairH(T, RH);
    WairDefinition.LetAtm(PSItoKPA(14.696), folder);
    const double hHigh = WairH(T, RH);
    // 100.0 kPa lies between the two sets at a weight of 3.47 / 4.79892, about 0.723, towards the
    // upper one.
    WairDefinition.LetAtm(100.0, folder);
    const double h = WairH(T, RH);
    ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    EXPECT_NEAR(h, hLow + (hHigh - hLow) * (100.0 - 96.53) / (101.32892 - 96.53), 1e-6);
    // Linear in pressure is close to the equation between the listed
    // pressures (W goes nearly as 1 / P).
    EXPECT_NEAR(h, 1000.0 * WairH_Fundamental(T + 273.15, RH, 100.0), 0.002 * h);
    // If both ends were nearly equal, the blend check above would pass with almost any weight.
    EXPECT_GT(std::fabs(hHigh - hLow), 100.0);  // the two sets do differ
}

TEST(MoistAirTables, CoincidentBracketsGiveTheLowerValue)
{
    miratest::ScopedWorkDir dir;
    ASSERT_TRUE(WriteMoistAirTables(AirFolder(dir.Path()), SmallSpec(kList), true));
    WairDefinition.LetAtm(101.325, dir.Path().string());
    ASSERT_FALSE(WairDefinition.BlendsTwoSets());
    // With one set bound the lower argument comes back exactly and the 7.0 has no influence.
    EXPECT_EQ(WairDefinition.BlendByPressure(5.0, 7.0), 5.0);
    // A list with a repeated pressure brackets with the same pressure twice.
    miratest::ScopedWorkDir other;
    // The repeated 14.0 can give a bracket of zero width, where a plain interpolation weight would
    // be 0 / 0. The answer must stay finite and equal the lower value.
    ASSERT_TRUE(WriteMoistAirTables(AirFolder(other.Path()), SmallSpec({14.0, 14.0, 15.0}), true));
    WairDefinition.LetAtm(PSItoKPA(14.0), other.Path().string());
    const double value = WairDefinition.BlendByPressure(3.0, 4.0);
    EXPECT_TRUE(std::isfinite(value));
    EXPECT_EQ(value, 3.0);
}

TEST(MoistAirTables, SmallMovesOfThePressureKeepTheBrackets)
{
    miratest::ScopedWorkDir dir;
    ASSERT_TRUE(WriteMoistAirTables(AirFolder(dir.Path()), SmallSpec(kList), true));
    // 101.301 is 0.028 kPa below the listed 101.32892, outside the slack, so it is bracketed by
    // sets 2 and 3. All three pressures of this test have that same pair, which is why the pick
    // count is compared and not the indexes.
    WairDefinition.LetAtm(101.301, dir.Path().string());
    const unsigned picks = WairDefinition.GetPickCount();
    // A move of 0.001 kPa is small enough to skip the picking.
    WairDefinition.LetAtm(101.3, dir.Path().string());
    EXPECT_EQ(WairDefinition.GetPickCount(), picks);
    // This move is about 0.01 kPa, and it must pick again even though the result is the same pair.
    WairDefinition.LetAtm(101.31, dir.Path().string());
    EXPECT_EQ(WairDefinition.GetPickCount(), picks + 1);
}

TEST(MoistAirTables, TablesOfAPressureAreReadOnce)
{
    miratest::ScopedWorkDir dir;
    ASSERT_TRUE(WriteMoistAirTables(AirFolder(dir.Path()), SmallSpec(kList), true));
    const std::string folder = dir.Path().string();
    WairDefinition.LetAtm(100.0, folder);
    const double h = WairH(20.0, 0.5);
    // 83.0 kPa uses sets 0 and 1, so going back to 100.0 later has to bind sets 2 and 3 again from
    // memory. Set 4 stays unloaded for the last check.
    WairDefinition.LetAtm(83.0, folder);
    ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    // Without the files, the sets loaded before still serve.
    fs::remove_all(AirFolder(dir.Path()));
    WairDefinition.LetAtm(100.0, folder);
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    // Exact equality holds because the same loaded numbers are blended with the same weight.
    EXPECT_EQ(WairH(20.0, 0.5), h);
    // A pressure never loaded now reports its missing file.
    WairDefinition.LetAtm(103.425, folder);
    // 103.425 kPa is the last listed pressure and needs set 4, which was not read before the
    // folder was removed.
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
}

TEST(MoistAirTables, FreedTablesAreLoadedAgain)
{
    miratest::ScopedWorkDir dir;
    ASSERT_TRUE(WriteMoistAirTables(AirFolder(dir.Path()), SmallSpec(kList), true));
    const std::string folder = dir.Path().string();
    WairDefinition.LetAtm(100.0, folder);
    const double h = WairH(20.0, 0.5);
    // Index 2, at 96.53 kPa, is the lower bracket of 100.0 kPa, so this frees a set that is in
    // use.
    WairDefinition.FreePressureTables(2);
    EXPECT_FALSE(WairDefinition.HasPressureTables(2));
    // Nothing bound points at the freed tables: a lookup fails cleanly.
    WairH(20.0, 0.5);
    // Clears the error of the lookup above, so that the next check sees only what the reload
    // reports.
    HXErrLog.ClearError("test", "");
    // The pressure is the same as in the first call, so the shortcut for small moves must not
    // apply once a bound set has been freed.
    WairDefinition.LetAtm(100.0, folder);
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    EXPECT_EQ(WairH(20.0, 0.5), h);
    // Unlike freeing one set, this drops the pressure list too, and the next LetAtm has to start
    // from the files.
    WairDefinition.FreeTables();
    EXPECT_FALSE(WairDefinition.IsInitialized());
    EXPECT_EQ(WairDefinition.GetPressureCount(), 0);
    WairDefinition.LetAtm(100.0, folder);
    EXPECT_EQ(WairH(20.0, 0.5), h);
}

TEST(MoistAirTables, BadPressureListsAreRefused)
{
    struct Case {
        const char* what;
        const char* text;  // nullptr: no list file
        const char* message;
    };
    // The "too many" case keeps a pointer into this string, so it must outlive the array and not
    // be changed after c_str() is taken.
    std::string many;
    for (int i = 0; i < 499; ++i) many += "14.7 ";
    // The list ends with the proper mark, so its length is the only reason left to refuse it.
    many += "-256";
    const Case cases[] = {
        {"missing", nullptr, "no Patmlst file"},
        {"empty", "", "no input"},
        {"no end mark", "12.0 13.0 14.0 14.696 15.0", "wrong ending"},
        {"other end mark", "12.0 13.0 -255.0", "wrong ending"},
        {"zero pressure", "12.0 0.0 14.0 -256", "minus Patm"},
        {"negative pressure", "12.0 13.0 -14.0 -256", "minus Patm"},
        {"not a number", "12.0 abc -256", "not a number"},
        {"too many", many.c_str(), "too many Patm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new directory for each case keeps the list of one case from being found by the next.
        miratest::ScopedWorkDir dir;
        if (c.text != nullptr) WriteList(dir.Path(), c.text);
        // The lists here are written as text, so the definition must be told to read the text
        // form.
        WairDefinition.SetBinary(false);
        WairDefinition.LetAtm(101.325, dir.Path().string());
        EXPECT_EQ(HXErrLog.ErrFlag, 1);
        EXPECT_TRUE(LogContains(c.message)) << HXErrLog.GetText();
        // A refused list is no list: nothing is left to be taken as kPa.
        EXPECT_EQ(WairDefinition.GetPressureCount(), 0);
        EXPECT_TRUE(WairDefinition.GetPressureList().empty());
    }
}

TEST(MoistAirTables, AMissingListIsReportedOnce)
{
    miratest::ScopedWorkDir dir;
    WairDefinition.LetAtm(101.325, dir.Path().string());
    EXPECT_TRUE(LogContains("no Patmlst file"));
    HXErrLog.ClearError("test", "");
    // The pressure differs clearly from the first one, so the silence cannot come from the
    // shortcut for small moves.
    WairDefinition.LetAtm(90.0, dir.Path().string());
    EXPECT_FALSE(LogContains("no Patmlst file")) << HXErrLog.GetText();
}

TEST(MoistAirTables, TextListWithWindowsLineEnds)
{
    miratest::ScopedWorkDir dir;
    ASSERT_TRUE(WriteMoistAirTables(AirFolder(dir.Path()), SmallSpec(kList), false));
    // Replaces the generated list. The carriage return before each newline must be taken as a
    // separator, also after the end mark.
    WriteList(dir.Path(), "12.0\r\n13.0\r\n14.0\r\n14.696\r\n15.0\r\n-256\r\n");
    WairDefinition.SetBinary(false);
    WairDefinition.LetAtm(100.0, dir.Path().string());
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    EXPECT_EQ(WairDefinition.GetPressureCount(), 5);
    // The tolerance is 0.2 % of a rounded enthalpy of 38000 J/kg, that is 76 J/kg.
    EXPECT_NEAR(WairH(20.0, 0.5), 1000.0 * WairH_Fundamental(293.15, 0.5, 100.0), 0.002 * 38000.0);
}

TEST(MoistAirTables, PressureThatIsNotANumberIsRefused)
{
    miratest::ScopedWorkDir dir;
    ASSERT_TRUE(WriteMoistAirTables(AirFolder(dir.Path()), SmallSpec(kList), true));
    WairDefinition.LetAtm(100.0, dir.Path().string());
    // NaN is in the list because it compares false with everything, so a test such as P <= 0 alone
    // would let it through.
    for (double bad : {std::nan(""), -5.0, 0.0}) {
        EXPECT_EQ(WairDefinition.LetAtm(bad, dir.Path().string()), -1);
        EXPECT_EQ(HXErrLog.ErrFlag, 1);
        HXErrLog.ClearError("test", "");
        // A refused pressure must leave the earlier one in force.
        EXPECT_EQ(WairDefinition.GetPatm(), 100.0);
    }
}

// The generated tables reproduce the equations they were written from: at
// the tabulated states to rounding, between them within the error of the
// cubic splines (the splines across T run through four blocks; the slope of
// the saturation pressure breaks at 0 degC, and the wet bulb jumps where it
// passes 0 degC, from the ice to the water form of its relation).
void ExpectTablesMatchEquations(double P, const MoistAirTableLayout& layout, bool midPoints)
{
    const std::vector<double>& temperatures = layout.temperatures;
    const std::vector<double>& humidities = layout.humidities;
    // Counts the states compared, since the break and continue statements below could otherwise
    // skip them all and the test would still pass.
    int checked = 0;
    // Stops one short so that i + 1 exists for the midpoints. The humidity loop does the same, so
    // the last temperature and the last humidity are not visited in either mode.
    for (std::size_t i = 0; i + 1 < temperatures.size(); ++i) {
        // Tests the upper end of the interval, because a midpoint needs both neighbours in the
        // table. Saturated W rises with T, so the warmer rows can be dropped as well.
        if (MoistAirSaturatedW(temperatures[i + 1], P) > layout.maxSaturatedW) break;
        const double T = midPoints ? 0.5 * (temperatures[i] + temperatures[i + 1]) : temperatures[i];
        for (std::size_t j = 0; j + 1 < humidities.size(); ++j) {
            const double RH = midPoints ? 0.5 * (humidities[j] + humidities[j + 1]) : humidities[j];
            if (RH < 0.05) continue;  // lookups by RH start at 0.05
            MoistAirRow r;
            ASSERT_TRUE(MoistAirTableRow(T, RH, P, r));
            if (r.W > 1.0) continue;  // next to the boiling point
            SCOPED_TRACE(testing::Message() << "T " << T << " RH " << RH);
            const bool nearFreezing = std::fabs(T) < 1.5;
            const double rel = midPoints ? 1e-3 : 1e-9;
            // Enthalpy passes through zero, where a purely relative tolerance would vanish. The
            // added 1000 J/kg leaves 1 J/kg there for midpoints.
            EXPECT_NEAR(WairH(T, RH), r.h, rel * (std::fabs(r.h) + 1000.0));
            EXPECT_NEAR(WairHumidityRatio(T, RH), r.W, rel * r.W);
            EXPECT_NEAR(CPwair(T, RH), r.cp, rel * r.cp);
            EXPECT_NEAR(WairWetB(T, RH), r.wetBulb, !midPoints ? 1e-6 : std::fabs(r.wetBulb) < 2.0 ? 0.5 : 0.01);
            EXPECT_NEAR(WairDewP(T, RH), r.dewPoint, midPoints ? 0.06 : 1e-6);
            // A round trip: the W of the row, looked up at the same T, must give back the RH it
            // came from.
            EXPECT_NEAR(TWtoTP(T, r.W).RH, RH, !midPoints ? 1e-9 : nearFreezing ? 2e-3 : 1e-3);
            // Blocks of the table by h cover different enthalpies; in cold air
            // a block spans a few J/kg only, so between blocks it is no guide.
            if (!midPoints || T > 2.0) {
                EXPECT_NEAR(THtoTP(T, r.h).RH, RH, midPoints ? 1e-3 : 1e-9);
            }
            ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
            ++checked;
        }
    }
    EXPECT_GT(checked, 1000);
}

TEST(MoistAirTables, GeneratedTablesAgreeWithTheEquations)
{
    miratest::ScopedWorkDir dir;
    MoistAirTableLayout layout = StandardMoistAirTables();
    // Keeps the standard grids but writes one pressure only, so no blending enters the comparison.
    layout.pressuresPsia = {14.696};
    ASSERT_TRUE(WriteMoistAirTables(AirFolder(dir.Path()), layout, true));
    WairDefinition.LetAtm(101.325, dir.Path().string());
    // The equations are evaluated at 101.32892 kPa, the pressure of the table, and not at the
    // 101.325 given to LetAtm. That gap is about 4e-5 of the pressure, far above the 1e-9 allowed
    // at tabulated states.
    const double P = PSItoKPA(14.696);
    ExpectTablesMatchEquations(P, layout, false);
    ExpectTablesMatchEquations(P, layout, true);
    // Saturated air and dry air.
    for (double T : {-55.5, -1.5, 1.5, 33.5, 71.5}) {
        SCOPED_TRACE(T);
        MoistAirRow s;
        ASSERT_TRUE(MoistAirTableRow(T, 1.0, P, s));
        EXPECT_NEAR(SatWairW(T), s.W, 1e-3 * s.W);
        EXPECT_NEAR(SatWairH(T), s.h, 1e-3 * (std::fabs(s.h) + 1000.0));
        // SatWairHtoT and SatWairHtoW run the saturation line backwards, from the enthalpy of the
        // row to its T and W.
        EXPECT_NEAR(SatWairHtoT(s.h), T, 0.01);
        EXPECT_NEAR(SatWairHtoW(s.h), s.W, 1e-3 * s.W);
        // The dry-air columns are 0 for conductivity times 1000, 1 for viscosity and 2 for cp,
        // which is a constant 1006.
        EXPECT_NEAR(WairDefinition.DryAir().Value(2, T), 1006.0, 1e-9);
        EXPECT_NEAR(WairDefinition.DryAir().Value(1, T), AirViscosity_Fundamental(T + 273.15), 1e-10);
        EXPECT_NEAR(WairDefinition.DryAir().Value(0, T), 1000.0 * AirConductivity_Fundamental(T + 273.15), 1e-7);
    }
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
}

TEST(MoistAirTables, TheEquationsOfTheTablesAreTheEnginesEquations)
{
    // Inside the range of the psychrometric equations the rows are theirs.
    for (double P : {68.95, 101.325, 110.3}) {
        for (double T : {-60.0, -20.0, 0.0, 25.0, 70.0}) {
            for (double RH : {0.05, 0.5, 1.0}) {
                MoistAirRow r;
                ASSERT_TRUE(MoistAirTableRow(T, RH, P, r));
                // Filled by the call in the next line, so the enthalpy check has to come before
                // the check of r.W.
                double W = 0.0;
                EXPECT_NEAR(r.h, 1000.0 * WairH_Fundamental(T + 273.15, RH, P, W), 1e-9 * std::fabs(r.h) + 1e-9);
                EXPECT_NEAR(r.W, W, 1e-12 + 1e-12 * W);
                EXPECT_NEAR(r.cp, 1000.0 * CPwair_Fundamental(T + 273.15, RH, P), 1e-9);
                // Air cooled to its dew point at constant W is saturated, so the RH there must be
                // 1.
                EXPECT_NEAR(TWtoRH_Fundamental(r.dewPoint + 273.15, r.W, P), 1.0, 1e-9);
                // Dew point, wet bulb and dry bulb must stay in this order. They coincide at RH 1,
                // so the small slack absorbs rounding.
                EXPECT_LE(r.dewPoint, r.wetBulb + 1e-9);
                EXPECT_LE(r.wetBulb, T + 1e-9);
            }
        }
    }
}

TEST(MoistAirTables, PublishedPsychrometricValues)
{
    // ASHRAE Fundamentals psychrometric tables and worked examples at
    // 101.325 kPa: saturated W and h, and the wet bulb and dew point of air
    // at 25 degC and 50 %.
    miratest::ScopedWorkDir dir;
    ASSERT_TRUE(WriteMoistAirTables(AirFolder(dir.Path()), SmallSpec({14.696}), true));
    WairDefinition.LetAtm(101.325, dir.Path().string());
    struct Value {
        const char* what;
        double got;
        double expected;
        double tolerance;
    };
    // The lookups run while this array is being filled, so LetAtm must come before it.
    const Value values[] = {
        {"Ws(-20)", SatWairW(-20.0), 0.0006373, 0.000002},
        {"Ws(0)", SatWairW(0.0), 0.003789, 0.00001},
        {"Ws(20)", SatWairW(20.0), 0.014758, 0.00003},
        {"Ws(40)", SatWairW(40.0), 0.049141, 0.0001},
        {"hs(-20)", SatWairH(-20.0), -18542.0, 20.0},
        {"hs(20)", SatWairH(20.0), 57544.0, 100.0},
        {"hs(40)", SatWairH(40.0), 166512.0, 300.0},
        {"wet bulb 25 C 50 %", WairWetB(25.0, 0.5), 17.89, 0.05},
        {"dew point 25 C 50 %", WairDewP(25.0, 0.5), 13.86, 0.05},
        {"dew point -10 C 50 %", WairDewP(-10.0, 0.5), -17.58, 0.05},
    };
    for (const Value& v : values) EXPECT_NEAR(v.got, v.expected, v.tolerance) << v.what;
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
}

TEST(MoistAirTables, InstalledTableSetServesEveryListedPressure)
{
    // The set the build writes below TAVOMIRA.
    const std::string folder = MIRA_DATA_DIR;
    // Stops at once if the data folder has no binary list, before every pressure below fails for
    // the same reason.
    ASSERT_TRUE(fs::exists(fs::path(folder) / "PropTables" / "AirProp" / "100.bin"));
    const MoistAirTableLayout layout = StandardMoistAirTables();
    for (double psia : layout.pressuresPsia) {
        SCOPED_TRACE(psia);
        // The same conversion as for the list puts P on a listed pressure, so one set serves it,
        // as asserted below.
        const double P = PSItoKPA(psia);
        WairDefinition.LetAtm(P, folder);
        ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
        ASSERT_FALSE(WairDefinition.BlendsTwoSets());
        for (double T : {-47.0, -1.0, 1.0, 23.0, 61.0}) {
            for (double RH : {0.07, 0.33, 0.77, 0.985}) {
                MoistAirRow r;
                ASSERT_TRUE(MoistAirTableRow(T, RH, P, r));
                EXPECT_NEAR(WairH(T, RH), r.h, 5e-4 * (std::fabs(r.h) + 1000.0)) << T << " " << RH;
                EXPECT_NEAR(WairHumidityRatio(T, RH), r.W, 5e-4 * r.W) << T << " " << RH;
            }
        }
    }
    // Between two listed pressures.
    WairDefinition.LetAtm(95.0, folder);
    EXPECT_TRUE(WairDefinition.BlendsTwoSets());
    // 0.0175 is a rounded W for this state, which makes the tolerance about 9e-6 kg/kg.
    EXPECT_NEAR(WairHumidityRatio(30.0, 0.6), WairHumidityRatio_Fundamental(303.15, 0.6, 95.0), 5e-4 * 0.0175);
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
}

}  // namespace
