/*
 * Drives the table-backed RefrObj003 through choice of fluid by name, property operations,
 * failures and changes between objects, and tests the secant search on its own. Most operation
 * tests write a synthetic table set, point an object at its folder with LetPath, initialize it,
 * and compare its answers with the formulas of SyntheticFluid that produced the tables. The
 * objects share the global RefrDefinition, so each must bring back its own fluid and concentration
 * before it answers. Failed operations return a sentinel with the error flag lowered, whereas
 * setup errors stay in HXErrLog until a test clears them.
 */
#include "properties/fluids/RefrObj003.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "base/ErrLog.h"
#include "properties/fluids/RefrObj002.h"
#include "properties/tables/RefrPropertyDefinition.h"
#include "tests/support/CaseNames.h"
#include "tests/support/SyntheticTableSet.h"
#include "tests/support/TestSupport.h"

namespace {

using miratest::ScopedWorkDir;
using miratest::SyntheticFluid;

constexpr double kFailed = RefrPropBase001::kFailed;

bool LogHas(const std::string& text) { return HXErrLog.GetText().find(text) != std::string::npos; }

// ---------------------------------------------------------------------------
// Alias table

struct AliasCase {
    const char* given;
    const char* canonical;  // "" for a user fluid
    int code;               // 0: a user fluid (1000 + its position)
};

// googletest finds this through the namespace of AliasCase, so it has to stay beside the struct
// for failures to print readable text.
void PrintTo(const AliasCase& c, std::ostream* os)
{
    *os << '"' << c.given << "\" gives \"" << c.canonical << "\", code " << c.code;
}

class FluidObjAlias : public ::testing::TestWithParam<AliasCase> {};

TEST_P(FluidObjAlias, NameGivesCanonicalNameAndCode)
{
    ScopedWorkDir dir;  // no tables: only the choice of fluid is checked
    const AliasCase& c = GetParam();
    RefrObj003 o;
    o.LetPath(dir.Path().string());
    o.LetFluid(c.given);
    // Choosing a fluid without tables may leave an error behind, which is not what this test is
    // about.
    HXErrLog.ClearError("test", "");
    EXPECT_EQ(o.GetCanonicalName(), c.canonical);
    if (c.code != 0) {
        EXPECT_EQ(o.GetRefrigerantCode(), c.code);
    } else {
        // Calling back() on an empty list is undefined, so the test must stop here if the name was
        // not registered.
        ASSERT_FALSE(RefrDefinition.UserFluidNames().empty());
        EXPECT_EQ(RefrDefinition.UserFluidNames().back(), c.given);
        // User codes count up from 1000 by position: the first name gets 1000, the second 1001.
        // The list keeps the spelling exactly as given.
        EXPECT_EQ(o.GetRefrigerantCode(), 1000 + static_cast<int>(RefrDefinition.UserFluidNames().size()) - 1);
    }
    EXPECT_FALSE(o.HasFluidName());
    EXPECT_EQ(o.GetSubstanceNumber(), -1);
    EXPECT_EQ(o.GetKind(), 2);
}

// Several spellings may lead to one fluid, but different fluids need different codes: R1234yf has
// 1234 and R1234ze 12341. A canonical name can also differ from the given one by more than
// punctuation, as R452B becoming DR55 shows.
INSTANTIATE_TEST_SUITE_P(
    Names, FluidObjAlias,
    ::testing::Values(AliasCase{"R-410A", "R410A", 410}, AliasCase{"R410a", "R410A", 410},
                      AliasCase{"R134a", "R134A", 134}, AliasCase{"R-134a", "R134A", 134},
                      AliasCase{"R-1234YF", "R1234yf", 1234}, AliasCase{"R1234ZE", "R1234ze", 12341},
                      AliasCase{"R452B", "DR55", 9055}, AliasCase{"R-504", "R504A", 504},
                      AliasCase{"AMMONIAWATER", "AMMONIAWATER", -201},
                      // Case matters: spellings the table does not list are user fluids.
                      AliasCase{"r22", "", 0}, AliasCase{"R-410a", "", 0}, AliasCase{"co2", "", 0}),
    miratest::NameFrom<&AliasCase::given>{});

TEST(FluidObjAliasUser, SameUserNameKeepsItsCodeAndUnsafeNamesAreRefused)
{
    ScopedWorkDir dir;
    RefrObj003 a;
    RefrObj003 b;
    a.LetPath(dir.Path().string());
    b.LetPath(dir.Path().string());
    a.LetFluid("MyBlend");
    b.LetFluid("Other");
    RefrObj003 c;
    c.LetFluid("MyBlend");
    // The code belongs to the name and not to the object. If MyBlend got 1000 and Other 1001, the
    // third object finds MyBlend again and gets 1000 without adding an entry.
    EXPECT_EQ(c.GetRefrigerantCode(), a.GetRefrigerantCode());
    EXPECT_EQ(b.GetRefrigerantCode(), a.GetRefrigerantCode() + 1);
    HXErrLog.ClearError("test", "");

    // A fluid's name also serves as a folder name below PropTables, so separators could lead out
    // of that folder. A refused name leaves the object unselected, with code 0.
    for (const char* bad : {"../R22", "sub/R22", "a\\b", "bad\nname", ""}) {
        RefrObj003 o;
        EXPECT_EQ(o.LetFluid(bad), -1) << bad;
        EXPECT_EQ(o.GetRefrigerantCode(), 0);
        EXPECT_TRUE(LogHas("RefrObj003::LetFluid")) << bad;
        HXErrLog.ClearError("test", "");
    }
    // Three objects but two names, and none of the refused ones. The count holds only if the list
    // was empty when the test began.
    EXPECT_EQ(RefrDefinition.UserFluidNames().size(), 2u);
}

TEST(FluidObjAliasUser, AnUnselectedObjectFailsInsteadOfAnsweringForAnotherFluid)
{
    RefrObj003 o;
    // The name passed to an operation does not select a fluid; only LetFluid or Initialize does,
    // so this object has nothing to answer with.
    EXPECT_DOUBLE_EQ(o.PXtoH("R22", 500.0, 1.0, 1, -1.0, 0), kFailed);
    EXPECT_DOUBLE_EQ(o.MolarMass(), kFailed);
    // The failure is handed over as the sentinel; the flag is down again.
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
    EXPECT_NE(RefrDefinition.GetMode(), -2);  // no coolant got selected instead
}

TEST(FluidObjAliasUser, RefpropObjectWithoutALibraryFailsToSetUp)
{
    ScopedWorkDir dir;  // no library below this folder
    RefrObj002 o;
    o.LetPath(dir.Path().string());
    EXPECT_EQ(o.GetKind(), 1);
    EXPECT_EQ(o.Initialize("R22", 0), -1);
    EXPECT_TRUE(LogHas("RefrObj002::Initialize"));
    HXErrLog.ClearError("test", "");
    // An operation after a failed setup must still return the sentinel.
    EXPECT_DOUBLE_EQ(o.PTtoHvap("R22", 500.0, 300.0, 0.0, 1, -1.0, 0), kFailed);
}

// ---------------------------------------------------------------------------
// Operations on a synthetic table set, in both unit systems

// The caller's units of unit flag u from SI (K, kPa, J/kg ...).
struct Units {
    int u;
    double T(double K) const { return u == 2 ? (K - 273.15) * 1.8 + 32.0 : K; }
    // For temperature differences, which take the factor without the offset: 15 K is 27 degF,
    // while the temperature 283.15 K is 50 degF.
    double dT(double K) const { return u == 2 ? K * 1.8 : K; }
    // Uses the rounded 6.895 kPa per psi, so 689.5 kPa becomes 100 psi. A more exact factor would
    // shift the expected pressures.
    double P(double kPa) const { return u == 2 ? kPa / 6.895 : kPa; }
    // A pure factor without offset, so the tests also convert tolerances with it: U.h(1.0) is 1
    // J/kg in the caller's units.
    double h(double J) const { return u == 2 ? J / 2326.0 : J; }
    double s(double J) const { return u == 2 ? J / 4186.8 : J; }
    double v(double m3) const { return u == 2 ? m3 * 16.018463373960145 : m3; }
    double rho(double kg) const { return u == 2 ? kg / 16.018463373960145 : kg; }
    double mu(double Pas) const { return u == 2 ? Pas / 0.000413378873213765 : Pas; }
    double k(double W) const { return u == 2 ? W / 1.7307346663713912 : W; }
};

class FluidObj003Ops : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        // Set before writing, because the tables are generated from f and a later change would not
        // reach the files.
        f.superheatSpan = 200.0;  // room for vapour at 180 C
        miratest::WriteSyntheticTableSet(dir.Path(), f);
        obj.LetPath(dir.Path().string());
        ASSERT_EQ(obj.Initialize("R-22", 0), 0);
        ASSERT_EQ(HXErrLog.ErrFlag, 0);
        U.u = GetParam();
    }
    // The tests mostly compare values, so this catches an operation that answers correctly but
    // leaves an error raised.
    void TearDown() override { EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText(); }

    ScopedWorkDir dir;
    SyntheticFluid f;
    RefrObj003 obj;
    Units U;
    const std::string n = "R22";
};

TEST_P(FluidObj003Ops, SaturationRoundTrips)
{
    const double Ts = 10.0;  // C
    const double P = f.DewPressure(Ts);
    EXPECT_NEAR(obj.PXtoT(n, U.P(P), 1.0, U.u, -1.0, 0), U.T(Ts + 273.15), 1e-3);
    EXPECT_NEAR(obj.TXtoP(n, U.T(Ts + 273.15), 0.0, U.u, -1.0, 0), U.P(P), 1e-4 * U.P(P));
    // Saturated values are taken just inside the dome.
    EXPECT_NEAR(obj.PXtoH(n, U.P(P), 1.0, U.u, -1.0, 0), U.h(f.TwoPhaseEnthalpy(P, 0.9999)), U.h(1.0));
    // Quality 0 is answered at 0.0001 and quality 1 at 0.9999. The latent heat below is their
    // difference, hence 0.9998 of the full one.
    EXPECT_NEAR(obj.PXtoH(n, U.P(P), 0.0, U.u, -1.0, 0), U.h(f.TwoPhaseEnthalpy(P, 0.0001)), U.h(1.0));
    EXPECT_NEAR(obj.PXtoV(n, U.P(P), 1.0, U.u, -1.0, 0), U.v(f.VapourVolume(Ts, P)), 2e-3 * U.v(f.VapourVolume(Ts, P)));

    double vl = 0, vv = 0, hl = 0, hlat = 0, hv = 0;
    ASSERT_EQ(obj.PtoSatProps(n, U.P(P), vl, vv, hl, hlat, hv, U.u, -1.0), 0);
    EXPECT_NEAR(hlat, U.h(0.9998 * (f.VapourEnthalpy(Ts) - f.LiquidEnthalpy(Ts))), U.h(2.0));
    // Quality 0.0001: a ten-thousandth of the way to the vapour volume.
    const double vq = f.LiquidVolume() + 0.0001 * (f.VapourVolume(Ts, P) - f.LiquidVolume());
    // The small quality matters because vapour is so much bulkier: at 50 times the liquid volume
    // it adds 0.0001 * 49, about 0.5 %, well beyond the 0.1 % allowed here.
    EXPECT_NEAR(vl, U.v(vq), 1e-3 * U.v(vq));

    double ml = 0, mv = 0, kl = 0, kv = 0, cl = 0, cv = 0;
    ASSERT_EQ(obj.PtoSatTransport(n, U.P(P), ml, mv, kl, kv, cl, cv, U.u, -1.0), 0);
    EXPECT_NEAR(ml, U.mu(f.LiquidViscosity(Ts)), 1e-3 * U.mu(f.LiquidViscosity(Ts)));
    EXPECT_NEAR(kv, U.k(f.VapourConductivity(Ts)), 1e-3 * U.k(f.VapourConductivity(Ts)));
    EXPECT_NEAR(cl, U.s(f.cpLiquid), 1e-3 * U.s(f.cpLiquid));
    EXPECT_NEAR(cv, U.s(f.cpVapour), 1e-3 * U.s(f.cpVapour));

    ASSERT_EQ(obj.TtoSatLiqTransport(n, U.T(Ts + 273.15), ml, kl, cl, U.u, -1.0), 0);
    EXPECT_NEAR(kl, U.k(f.LiquidConductivity(Ts)), 1e-3 * U.k(f.LiquidConductivity(Ts)));
}

TEST_P(FluidObj003Ops, SinglePhaseRoundTrips)
{
    const double P = f.DewPressure(10.0);
    for (double T : {30.0, 60.0}) {  // superheated, C
        // This enthalpy feeds the inverse operations below, as do the superheat, entropy and
        // density computed from it or beside it. When several checks fail, look at the first one.
        const double h = obj.PTtoHvap(n, U.P(P), U.T(T + 273.15), 0.0, U.u, -1.0, 0);
        EXPECT_NEAR(h, U.h(f.VapourEnthalpy(T)), U.h(0.5));
        EXPECT_NEAR(obj.PHtoT(n, U.P(P), h, U.u, -1.0, 0), U.T(T + 273.15), 1e-3);
        EXPECT_DOUBLE_EQ(obj.PHtoX(n, U.P(P), h, U.u, -1.0, 0), 1.0);
        EXPECT_NEAR(obj.PTtoV(n, U.P(P), U.T(T + 273.15), U.u, -1.0, 0), U.v(f.VapourVolume(T, P)),
                    1e-3 * U.v(f.VapourVolume(T, P)));
        EXPECT_NEAR(obj.PHtoV(n, U.P(P), h, U.u, -1.0, 0), U.v(f.VapourVolume(T, P)), 1e-3 * U.v(f.VapourVolume(T, P)));
        // Superheat, and back.
        const double d = obj.PHtoSupSub(n, U.P(P), h, U.u, -1.0, 0);
        // The dew point is 10 C, so vapour at 30 C has 20 K of superheat, or 36 degF in English
        // units.
        EXPECT_NEAR(d, U.dT(T - 10.0), 1e-3);
        EXPECT_NEAR(obj.PSupSubtoH(n, U.P(P), d, U.u, -1.0, 0), h, U.h(0.5));
        // Entropy, and back.
        const double s = obj.PropTXPth(3, TXP{U.T(T + 273.15), 1.0, U.P(P)}, n, U.u, false, -1.0, 0);
        EXPECT_NEAR(s, U.s(f.VapourEntropy(T, P)), U.s(0.05));
        EXPECT_NEAR(obj.PStoH(n, U.P(P), s, U.u, -1.0, 0), h, U.h(1.0));
        // Density, and back to the pressure.
        const double rho = obj.PropTXPth(5, TXP{U.T(T + 273.15), 1.0, U.P(P)}, n, U.u, false, -1.0, 0);
        EXPECT_NEAR(rho, U.rho(1.0 / f.VapourVolume(T, P)), 1e-3 * U.rho(1.0 / f.VapourVolume(T, P)));
        const TXP back = obj.TDtoTXP(rho, U.T(T + 273.15), n, U.u, -1.0, 0);
        EXPECT_NEAR(back.P, U.P(P), 2e-3 * U.P(P));
        EXPECT_DOUBLE_EQ(back.X, 1.0);
    }
    // Subcooled liquid: subcooling is positive.
    const double Tl = -5.0;
    const double hl = obj.PTtoHliq(n, U.P(P), U.T(Tl + 273.15), U.u, -1.0, 0);
    EXPECT_NEAR(hl, U.h(f.LiquidEnthalpy(Tl)), U.h(0.5));
    EXPECT_NEAR(obj.PHtoTliq(n, U.P(P), hl, U.u, -1.0, 0), U.T(Tl + 273.15), 1e-3);
    // Liquid at -5 C is 15 K below saturation and gives +15, the same as vapour 15 K above it. The
    // sign therefore does not tell liquid from vapour; the enthalpy or PHtoX does.
    EXPECT_NEAR(obj.PHtoSupSub(n, U.P(P), hl, U.u, -1.0, 0), U.dT(15.0), 1e-3);
}

TEST_P(FluidObj003Ops, TwoPhaseStates)
{
    const double Ts = 10.0;
    const double P = f.DewPressure(Ts);
    const double h = f.TwoPhaseEnthalpy(P, 0.4);
    EXPECT_NEAR(obj.PHtoX(n, U.P(P), U.h(h), U.u, -1.0, 0), 0.4, 1e-4);
    // Inside the dome the result is the negated quality instead of a temperature difference, and
    // PSupSubtoH reads it the same way: -0.4 means quality 0.4.
    EXPECT_NEAR(obj.PHtoSupSub(n, U.P(P), U.h(h), U.u, -1.0, 0), -0.4, 1e-4);
    EXPECT_NEAR(obj.PSupSubtoH(n, U.P(P), -0.4, U.u, -1.0, 0), U.h(h), U.h(1.0));
    // The shared state function sees the dome through the object's own slots.
    const TXP s = obj.HPtoTXP(HP{U.h(h), U.P(P)}, n, U.u, -1.0);
    EXPECT_NEAR(s.X, 0.4, 1e-4);
    EXPECT_NEAR(s.T, U.T(Ts + 273.15), 1e-3);
    // A density inside the dome gives the quality by the lever rule.
    const double vl = f.LiquidVolume();
    const double vv = f.VapourVolume(Ts, P);
    // Specific volume, not density, is linear in quality, so the mixture is formed in volumes and
    // inverted afterwards. A quarter of the way from vl to vv must come back as X = 0.25.
    const double v = vl + 0.25 * (vv - vl);
    const TXP d = obj.TDtoTXP(U.rho(1.0 / v), U.T(Ts + 273.15), n, U.u, -1.0, 0);
    EXPECT_NEAR(d.X, 0.25, 2e-3);
    EXPECT_NEAR(d.P, U.P(P), 1e-3 * U.P(P));
}

INSTANTIATE_TEST_SUITE_P(UnitSystems, FluidObj003Ops, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& i) { return i.param == 1 ? "SI" : "English"; });

// ---------------------------------------------------------------------------
// Failures

class FluidObj003Fail : public ::testing::Test {
protected:
    void SetUp() override
    {
        miratest::WriteSyntheticTableSet(dir.Path(), f);  // vapour only to Td + 80 K
        obj.LetPath(dir.Path().string());
        ASSERT_EQ(obj.Initialize("R22", 0), 0);
    }
    ScopedWorkDir dir;
    SyntheticFluid f;
    RefrObj003 obj;
};

TEST_F(FluidObj003Fail, FailuresComeBackAsSentinelsWithTheFlagCleared)
{
    const double P = f.DewPressure(10.0);
    // Vapour at 180 C lies beyond the tables: the entropy search has no
    // upper limit and must not run on a failed lookup's -1.
    EXPECT_DOUBLE_EQ(obj.PStoH("R22", P, 1500.0, 1, -1.0, 0), kFailed);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
    // Negative arguments stand for qualities down to -1, so -1.5 describes no state.
    EXPECT_DOUBLE_EQ(obj.PSupSubtoH("R22", P, -1.5, 1, -1.0, 0), kFailed);
    EXPECT_DOUBLE_EQ(obj.PTtoHvap("R22", 1.0, 300.0, 0.0, 1, -1.0, 0), kFailed);  // below the tables

    double a = 0, b = 0, c = 0, d = 0, e = 0, g = 0;
    EXPECT_EQ(obj.PtoSatTransport("R22", 1.0, a, b, c, d, e, g, 1, -1.0), -1);
    // The output arguments are overwritten with the sentinel too, so a caller who ignores the
    // status does not go on with old numbers.
    EXPECT_DOUBLE_EQ(a, kFailed);
    EXPECT_EQ(obj.PtoSatProps("R22", 1.0, a, b, c, d, e, 1, -1.0), -1);
    EXPECT_DOUBLE_EQ(d, kFailed);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
    // No pressure gives a liquid denser than the incompressible liquid.
    const TXP t = obj.TDtoTXP(2.0 * f.liquidDensity, 273.15, "R22", 1, -1.0, 0);
    EXPECT_DOUBLE_EQ(t.T, kFailed);
    EXPECT_DOUBLE_EQ(t.P, kFailed);
}

TEST_F(FluidObj003Fail, CriticalPressureGivesTheCriticalTemperature)
{
    double pc = 0;
    double tc = 0;
    obj.GetCritical("R22", pc, tc, 1);
    EXPECT_DOUBLE_EQ(pc, 4990.0);
    // At the critical pressure the critical temperature itself is the answer, here 369.295 K
    // whatever the quality.
    EXPECT_DOUBLE_EQ(obj.PXtoT("R22", pc, 0.5, 1, -1.0, 0), 369.295);
    // In English units this is 96.145 * 1.8 + 32 = 205.061 degF. The division by 6.895 may move
    // the pressure by a rounding, and it must still be taken as critical.
    EXPECT_NEAR(obj.PXtoT("R22", pc / 6.895, 0.5, 2, -1.0, 0), (369.295 - 273.15) * 1.8 + 32.0, 1e-9);
}

TEST(FluidObj003Two, EachObjectAnswersForItsOwnFluid)
{
    ScopedWorkDir dir;
    SyntheticFluid r22;
    SyntheticFluid r32;
    r32.name = "R32";
    r32.molarMass = 52.024;
    r32.latentHeat = 300000.0;
    // A different reference pressure separates the saturation curves, so an answer from the other
    // fluid's tables would show at the shared P.
    r32.referenceP = 800.0;
    miratest::WriteSyntheticTableSet(dir.Path(), r22);
    miratest::WriteSyntheticTableSet(dir.Path(), r32);
    RefrObj003 a;
    RefrObj003 b;
    a.LetPath(dir.Path().string());
    b.LetPath(dir.Path().string());
    ASSERT_EQ(a.Initialize("R22", 0), 0);
    ASSERT_EQ(b.Initialize("R-32", 1), 0);
    const double P = 600.0;
    // The second round begins with a right after b was used, so a must switch the shared
    // definition back to its own fluid.
    for (int round = 0; round < 2; ++round) {
        EXPECT_NEAR(a.PXtoT("R22", P, 1.0, 1, -1.0, 0), r22.DewTemperature(P) + 273.15, 1e-3);
        EXPECT_NEAR(b.PXtoT("R32", P, 1.0, 1, -1.0, 0), r32.DewTemperature(P) + 273.15, 1e-3);
        // Molar mass of each object's own fluid, whichever was used last.
        EXPECT_DOUBLE_EQ(a.MolarMass(), 86.468);
        EXPECT_DOUBLE_EQ(b.MolarMass(), 52.024);
        EXPECT_DOUBLE_EQ(a.MolarMass(), 86.468);
    }
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

// The concentration-dependent fluid: sets at 0, 10, 20 and 30 % water whose
// enthalpies are shifted by 1000 J/kg per percent.
TEST(FluidObj003Concentration, EachObjectKeepsItsConcentration)
{
    ScopedWorkDir dir;
    std::string list;
    int id = 1;
    for (double c : {0.0, 10.0, 20.0, 30.0}) {
        SyntheticFluid f;
        f.name = "AMMONIAWATER";
        f.enthalpyOffset = 1000.0 * c;
        f.referenceP = 400.0 + 5.0 * c;
        // Each concentration has a numbered set, 1 to 4, and the row written to the list under the
        // same number ties it to its percentage. The two must stay in step.
        miratest::WriteSyntheticTableSet(dir.Path(), f, "AMMONIAWATER" + std::to_string(id));
        char line[200];
        std::snprintf(line, sizeof line, "%d,%g,%g,%g,%g,%g,%g,%g,%g,%g,%g\n", id, c, 9000.0 + 10.0 * c, 400.0 + c,
                      17.0 + 0.1 * c, 3000.0 + c, 50.0 + c, 190.0, -60.0, 120.0 + c, -50.0);
        list += line;
        ++id;
    }
    miratest::WriteFile(dir.Path() / "PropTables" / "AMMONIAWATER" / "LstConcentration.dat", list);
    SyntheticFluid r22;
    miratest::WriteSyntheticTableSet(dir.Path(), r22);

    RefrObj003 aw;
    RefrObj003 other;
    aw.LetPath(dir.Path().string());
    other.LetPath(dir.Path().string());
    aw.LetFluid("AMMONIAWATER");
    ASSERT_EQ(other.Initialize("R22", 0), 0);
    HXErrLog.ClearError("test", "");
    EXPECT_TRUE(aw.IsConcentrationDependent());

    const double P = 800.0;
    const double T = 333.15;  // 60 C, superheated in every set
    const double base = SyntheticFluid{}.VapourEnthalpy(60.0);
    // The argument is a fraction, the list holds percent: 0.15 is 15 %, midway between the sets at
    // 10 and 20, whose offsets of 10000 and 20000 J/kg average to 15000.
    EXPECT_NEAR(aw.PTtoHvap("AW", P, T, 0.0, 1, 0.15, 0), base + 15000.0, 1.0);
    const long loads = RefrDefinition.GetFileLoadCount();
    // Within 0.001 of the last concentration nothing new is applied or read.
    EXPECT_NEAR(aw.PTtoHvap("AW", P, T, 0.0, 1, 0.1505, 0), base + 15000.0, 1.0);
    EXPECT_EQ(RefrDefinition.GetFileLoadCount(), loads);
    // Another fluid in between, and a definition concentration moved by
    // someone else: the object's own concentration comes back with it.
    EXPECT_NEAR(other.PTtoHvap("R22", P, T, 0.0, 1, -1.0, 0), base, 1.0);
    RefrDefinition.Concentration = 25.0;
    // A concentration of -1 keeps the object's own, so the answer must belong to 15 % and not to
    // the 25 % just put into the shared definition.
    EXPECT_NEAR(aw.PTtoHvap("AW", P, T, 0.0, 1, -1.0, 0), base + 15000.0, 1.0);
    EXPECT_NEAR(aw.PTtoHvap("AW", P, T, 0.0, 1, 0.25, 0), base + 25000.0, 1.0);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

// ---------------------------------------------------------------------------
// The secant search

struct SecantCase {
    const char* name;
    double (*f)(double, void*);
    double start;
    int status;
    double root;
};

double Quadratic(double x, void*) { return x * x - 2.0; }
double Flat(double, void*) { return 3.0; }
// Stands for a lookup that fails at each point; the search must not take this number for a
// residual and step on it.
double FailsEverywhere(double, void*) { return -99999999.0; }
// A residual whose steps cycle: atan overshoots from far out.
double Cycling(double x, void*) { return std::atan(x) + (x > 0 ? 5.0 : -5.0); }

TEST(FluidObjSecant, AcceptsOnlyARootWithinTolerance)
{
    // In the last case the residual jumps from at most -5 to above 5 at x = 0, so there is no root
    // to find. The failing cases expect x back at its start value, not at the last trial.
    const SecantCase cases[] = {
        {"root", Quadratic, 1.0, 0, std::sqrt(2.0)},
        {"zero start has no step", Quadratic, 0.0, -1, 0.0},
        {"flat residual", Flat, 1.0, -1, 1.0},
        {"failed evaluations", FailsEverywhere, 1.0, -1, 1.0},
        {"no convergence", Cycling, 1.0, -1, 1.0},
    };
    for (const SecantCase& c : cases) {
        double x = c.start;
        EXPECT_EQ(RefrPropSecant(x, -10.0, 10.0, c.f, 1e-9, nullptr), c.status) << c.name;
        EXPECT_NEAR(x, c.root, 1e-9) << c.name;
    }
}

}  // namespace
