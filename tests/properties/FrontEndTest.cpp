/*
 * Checks how the property front end picks its source by the mode of the global refrigerant
 * definition: -1 asks the selected fluid object, -2 the coolant function, 0 the loaded tables, and
 * an unknown mode returns fixed values. FakeFluidObject and FakeFluidProperty record their
 * arguments, so the tests see both the units passed down and the value handed back. Callers use C
 * and kPa, the object gets K and kPa, the coolant function K and Pa. Selection, error log and
 * coolant function are shared global state, so the fixtures select a source first and tests clear
 * the log between expected failures.
 */
#include "properties/PropertyFrontEnd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "properties/exports/FluidPropertyExports.h"
#include "properties/fluids/RefrPropBase001.h"
#include "properties/tables/RefrPropertyDefinition.h"
#include "properties/tables/TableProperties.h"
#include "tests/support/SyntheticTableSet.h"
#include "tests/support/TestSupport.h"

namespace {

using miratest::ScopedWorkDir;
using miratest::SyntheticFluid;

// Searches the whole text, so a row left from an earlier step also matches unless the log was
// cleared in between.
bool LogHas(const std::string& text) { return HXErrLog.GetText().find(text) != std::string::npos; }

constexpr double kFailed = RefrPropBase001::kFailed;

// A fluid object that answers the three operations the front end calls in SI
// (K, kPa) from simple formulas and records what it was asked; it can be told
// to fail or to call back into the front end.
class FakeFluidObject : public RefrPropBase001 {
public:
    // The state is kept as received, in K and kPa. For HPtoTXP the code is -1 and state.T holds
    // the enthalpy.
    struct Call {
        int code;
        TXP state;
        std::string name;
        int unit;
        bool saturatedOnly;
        double concentration;
        int flag;
    };

    double failWith = 0.0;  // non-zero: returned instead of a value
    bool raiseOnFail = false;
    bool callBack = false;  // ask the front end from inside the object
    std::vector<Call> calls;
    // What the front end answered to the nested call made when callBack is set.
    double innerResult = 0.0;

    // The call is recorded first, then the nested call is made, then the failure or the formula is
    // returned, so a failing call still counts in calls.
    double PropTXPth(int code, TXP s, const std::string& name, int unit, bool sat, double c, int flag) override
    {
        calls.push_back({code, s, name, unit, sat, c, flag});
        // The leading :: is needed, as the bare name would find this member function. T goes back
        // to C because the front end expects C.
        if (callBack) innerResult = ::PropertyTXPth(code, TXP{s.T - 273.15, s.X, s.P}, sat);
        if (failWith != 0.0) {
            if (raiseOnFail) HXErrLog.RaiseError("FakeFluidObject", "failed");
            return failWith;
        }
        // Code 0 answers a temperature in K (P = 1000 gives 260), code 6 a pressure (T = 293.15
        // gives 2931.5). The default mixes T and P with different weights, so swapped inputs would
        // show.
        switch (code) {
        case 0: return 250.0 + 0.01 * s.P;  // K
        case 6: return 10.0 * s.T;          // kPa
        default: return 1000.0 * s.T + s.P;
        }
    }
    double PropTXPtr(int code, TXP s, const std::string& name, int unit, bool sat, double c, int flag) override
    {
        calls.push_back({code, s, name, unit, sat, c, flag});
        if (callBack) innerResult = ::PropertyTXPtr(code, TXP{s.T - 273.15, s.X, s.P}, sat);
        if (failWith != 0.0) {
            if (raiseOnFail) HXErrLog.RaiseError("FakeFluidObject", "failed");
            return failWith;
        }
        // The same for every code, so a check on it shows only that T arrived in K: 293.15 gives
        // 0.29315.
        return 0.001 * s.T;
    }
    TXP HPtoTXP(HP s, const std::string& name, int unit, double c) override
    {
        calls.push_back({-1, TXP{s.H, 0.0, s.P}, name, unit, false, c, 0});
        if (callBack) innerResult = ::HPtoTXP(s).T;
        if (failWith != 0.0) {
            if (raiseOnFail) HXErrLog.RaiseError("FakeFluidObject", "failed");
            // Failure is told through T alone; the pressure is still the caller's.
            return TXP{failWith, 0.0, s.P};
        }
        // H = 50000 gives 300 + 50 = 350 K.
        return TXP{300.0 + s.H / 1000.0, 0.25, s.P};
    }
};

// ---------------------------------------------------------------------------
// Mode -1: the coil model's fluid object

class FrontEndObject : public ::testing::Test {
protected:
    // Selects the object with code 610, which the definition then reports as type 410, named
    // R410A.
    void SetUp() override { ASSERT_EQ(SelectCoilFluidObject(1, 610, &object), 0); }
    FakeFluidObject object;
};

TEST_F(FrontEndObject, SelectionTakesTheCodeButNoTables)
{
    EXPECT_EQ(RefrDefinition.GetMode(), -1);
    EXPECT_EQ(CurrentFluidObject(), &object);
    EXPECT_EQ(RefrDefinition.GetRefType(), 410);
    EXPECT_EQ(RefrDefinition.GetName(), "R410A");
    EXPECT_EQ(RefrDefinition.GetFolder(), " ");
    EXPECT_EQ(RefrDefinition.GetFileLoadCount(), 0);
    // Later selections stay in mode -1 until the coil model leaves it.
    ASSERT_EQ(RefrDefinition.LetRefrigerant(22, " "), 0);
    EXPECT_EQ(RefrDefinition.GetMode(), -1);
    // A first argument of 0 leaves object mode and drops the object as well.
    EXPECT_EQ(SelectCoilFluidObject(0, 22, nullptr), 0);
    EXPECT_EQ(RefrDefinition.GetMode(), 0);
    EXPECT_EQ(CurrentFluidObject(), nullptr);
    // Object mode without an object is refused with -1, and the mode stays as it was, so no
    // half-made selection remains.
    EXPECT_EQ(SelectCoilFluidObject(1, 22, nullptr), -1);
    EXPECT_EQ(RefrDefinition.GetMode(), 0);
}

// A coil run switches to its own object for the run only: the selection
// before it (object or tables, code, name, what is loaded) comes back.
TEST_F(FrontEndObject, GuardPutsTheSelectionBefore)
{
    FakeFluidObject other;
    {
        // Saves the selection when constructed and restores it at the closing brace, so it has to
        // come before the selection it undoes.
        const FluidSelectionGuard keep;
        ASSERT_EQ(SelectCoilFluidObject(1, 22, &other), 0);
        EXPECT_EQ(CurrentFluidObject(), &other);
        EXPECT_EQ(RefrDefinition.GetRefType(), 22);
    }
    EXPECT_EQ(RefrDefinition.GetMode(), -1);
    EXPECT_EQ(CurrentFluidObject(), &object);
    EXPECT_EQ(RefrDefinition.GetRefType(), 410);
    EXPECT_EQ(RefrDefinition.GetName(), "R410A");

    // The second round starts from mode 0. Passing code 0 along with it leaves the type at 410, as
    // the check after the guard shows.
    ASSERT_EQ(SelectCoilFluidObject(0, 0, nullptr), 0);
    // Kept for comparison, because this test does not set what was loaded before it.
    const int loaded = RefrDefinition.GetLoadedCode();
    {
        const FluidSelectionGuard keep;
        ASSERT_EQ(SelectCoilFluidObject(1, 22, &other), 0);
        // Selecting an object changes the loaded code too, so the guard has to restore more than
        // mode and object.
        EXPECT_EQ(RefrDefinition.GetLoadedCode(), 22);
    }
    EXPECT_EQ(RefrDefinition.GetMode(), 0);
    EXPECT_EQ(CurrentFluidObject(), nullptr);
    EXPECT_EQ(RefrDefinition.GetRefType(), 410);
    EXPECT_EQ(RefrDefinition.GetLoadedCode(), loaded);
}

// An object about to be destroyed stops being the current one; another
// object's end changes nothing.
TEST_F(FrontEndObject, ForgettingTheCurrentObjectLeavesItsMode)
{
    FakeFluidObject other;
    ForgetFluidObject(&other);
    EXPECT_EQ(CurrentFluidObject(), &object);
    EXPECT_EQ(RefrDefinition.GetMode(), -1);
    // Forgetting the current object also returns to mode 0, so later calls do not look for an
    // object that is gone.
    ForgetFluidObject(&object);
    EXPECT_EQ(CurrentFluidObject(), nullptr);
    EXPECT_EQ(RefrDefinition.GetMode(), 0);
}

TEST_F(FrontEndObject, CallsTheObjectInSiAndConvertsTheTemperature)
{
    const double T = PropertyTXPth(0, TXP{20.0, 1.0, 1000.0}, true);
    // The object answers 250 + 0.01 * 1000 = 260 K, which the caller sees as -13.15 C.
    EXPECT_DOUBLE_EQ(T, 250.0 + 10.0 - 273.15);
    ASSERT_EQ(object.calls.size(), 1u);
    const FakeFluidObject::Call& c = object.calls[0];
    EXPECT_DOUBLE_EQ(c.state.T, 20.0 + 273.15);
    EXPECT_DOUBLE_EQ(c.state.X, 1.0);
    EXPECT_DOUBLE_EQ(c.state.P, 1000.0);
    EXPECT_EQ(c.name, "R410A");
    EXPECT_EQ(c.unit, 1);
    EXPECT_TRUE(c.saturatedOnly);
    EXPECT_DOUBLE_EQ(c.concentration, -1.0);
    EXPECT_EQ(c.flag, 0);

    // Saturation pressure and every other code come back unchanged.
    EXPECT_DOUBLE_EQ(PropertyTXPth(6, TXP{20.0, 0.0, 0.0}, false), 10.0 * 293.15);
    // The input T is converted but the result is not: 1000 * 293.15 + 500 = 293650.
    EXPECT_DOUBLE_EQ(PropertyTXPth(1, TXP{20.0, 1.0, 500.0}, false), 1000.0 * 293.15 + 500.0);
    EXPECT_DOUBLE_EQ(PropertyTXPtr(1, TXP{20.0, 1.0, 500.0}, false), 0.001 * 293.15);
    const TXP s = HPtoTXP(HP{50000.0, 700.0});
    // 50000 gives 350 K in the object and 76.85 C here; quality and pressure pass through
    // unconverted.
    EXPECT_DOUBLE_EQ(s.T, 350.0 - 273.15);
    EXPECT_DOUBLE_EQ(s.X, 0.25);
    EXPECT_DOUBLE_EQ(s.P, 700.0);
    const HP hp = TXPtoHP(TXP{20.0, 1.0, 500.0});
    // The fake does not override TXPtoHP, yet the enthalpy is the one of its PropTXPth default
    // branch, 293650.
    EXPECT_DOUBLE_EQ(hp.H, 1000.0 * 293.15 + 500.0);
    EXPECT_DOUBLE_EQ(hp.P, 500.0);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

TEST_F(FrontEndObject, SentinelIsJudgedBeforeTheConversion)
{
    object.failWith = kFailed;
    // Without an error the object's sentinel is passed on, also for code 0,
    // whose conversion to C must not hide it.
    for (int code : {0, 1}) {
        // If code 0 were converted first, the sentinel would come back 273.15 lower and a caller
        // comparing with kFailed would miss it.
        EXPECT_DOUBLE_EQ(PropertyTXPth(code, TXP{20.0, 1.0, 500.0}, false), kFailed) << code;
        EXPECT_DOUBLE_EQ(PropertyTXPtr(code, TXP{20.0, 1.0, 500.0}, false), kFailed) << code;
    }
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
    EXPECT_TRUE(HXErrLog.GetText().empty());

    object.raiseOnFail = true;
    // Once the object has raised a row, the same sentinel is turned into -1 and the front end adds
    // a row of its own.
    EXPECT_DOUBLE_EQ(PropertyTXPth(0, TXP{20.0, 1.0, 500.0}, false), -1.0);
    EXPECT_TRUE(LogHas("PropertyTXPth.error in calling Refprop"));
    EXPECT_DOUBLE_EQ(PropertyTXPtr(2, TXP{20.0, 1.0, 500.0}, false), -1.0);
    EXPECT_TRUE(LogHas("PropertyTXPtr.error in calling Refprop"));
    const TXP s = HPtoTXP(HP{50000.0, 700.0});
    // Here a failure shows as an impossibly low temperature, and the check is a bound instead of
    // an exact number.
    EXPECT_LT(s.T, -1000.0);
    EXPECT_TRUE(LogHas("HPtoTXP.error in calling Refprop"));

    // The object's raw answer decides: one that only lands on the sentinel
    // after the conversion to C is no failed call of the front end's.
    HXErrLog.ClearError("test", "");
    // The conversion to C subtracts 273.15 again, so the caller gets kFailed apart from rounding,
    // which the 1e-6 tolerance allows for.
    object.failWith = kFailed + 273.15;
    object.raiseOnFail = false;
    EXPECT_NEAR(PropertyTXPth(0, TXP{20.0, 1.0, 500.0}, false), kFailed, 1e-6);
    EXPECT_TRUE(HXErrLog.GetText().empty());
    object.raiseOnFail = true;
    EXPECT_NEAR(PropertyTXPth(0, TXP{20.0, 1.0, 500.0}, false), kFailed, 1e-6);
    // The fake's row is in the log, but the front end adds none, because the raw answer was not
    // the sentinel.
    EXPECT_FALSE(LogHas("error in calling Refprop"));
}

TEST_F(FrontEndObject, ObjectThatCallsBackIsRefusedInsteadOfRecursing)
{
    object.callBack = true;
    // The outer call still gets its proper value, 293650; only the nested one is refused.
    EXPECT_DOUBLE_EQ(PropertyTXPth(1, TXP{20.0, 1.0, 500.0}, false), 1000.0 * 293.15 + 500.0);
    // One entry means the nested call was turned away before it reached the object. Otherwise each
    // call would start another without end.
    EXPECT_EQ(object.calls.size(), 1u);
    EXPECT_DOUBLE_EQ(object.innerResult, kFailed);
    EXPECT_TRUE(LogHas("fluid object called the property front end again"));
    HXErrLog.ClearError("test", "");
    PropertyTXPtr(0, TXP{20.0, 1.0, 500.0}, false);
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
    HXErrLog.ClearError("test", "");
    HPtoTXP(HP{1000.0, 500.0});
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
    // One entry for each of the three outer calls.
    EXPECT_EQ(object.calls.size(), 3u);
    // Once the object has answered, the front end takes calls again.
    object.callBack = false;
    HXErrLog.ClearError("test", "");
    // The refusal has to end with the outer call; a busy mark left behind would turn this call
    // away too.
    EXPECT_DOUBLE_EQ(PropertyTXPtr(1, TXP{20.0, 1.0, 500.0}, false), 0.001 * 293.15);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

// ---------------------------------------------------------------------------
// Mode -2: coolants

struct FluidPropertyCall {
    // T is in K and P in Pa; second carries the concentration.
    int fluid, property;
    double T, second, P;
    int kind, mode;
};
// Global because FakeFluidProperty is a free function with no object to hold its record; SetUp
// resets both variables.
std::vector<FluidPropertyCall> gCoolantCalls;
bool gCoolantFails = false;

// A water-like coolant: v = 0.001 (1 + 1e-4 (T - 273.15)), cp 4180 + T/10,
// h = 4180 (T - 273.15), mu 1e-3, k 0.6.
double FakeFluidProperty(int fluid, int property, double T, double second, double P, int kind, int mode)
{
    gCoolantCalls.push_back({fluid, property, T, second, P, kind, mode});
    if (gCoolantFails) {
        HXErrLog.RaiseError("FluidProperty", "out of range");
        return -9999999.0;
    }
    // These numbers are not the front end's codes: enthalpy is property 3 here but code 1 in
    // PropertyTXPth.
    switch (property) {
    case 1: return 0.001 * (1.0 + 1e-4 * (T - 273.15));
    case 2: return 4180.0 + T / 10.0;
    case 3: return 4180.0 * (T - 273.15);
    case 4: return 1e-3;
    case 5: return 0.6;
    default: return -99999.0;
    }
}

class FrontEndCoolant : public ::testing::Test {
protected:
    void SetUp() override
    {
        gCoolantCalls.clear();
        gCoolantFails = false;
        SetCoolantPropertyFunction(FakeFluidProperty);
        // The code 2 and the concentration 0.3 must arrive in the coolant function as fluid and
        // second.
        ASSERT_EQ(RefrDefinition.LetRefrigerant(2, "x"), 0);
        RefrDefinition.Concentration = 0.3;
    }
};

TEST_F(FrontEndCoolant, ThermodynamicCodes)
{
    const TXP s{20.0, 0.0, 200.0};
    // Saturation temperature, saturation pressure and a saturated-only request are answered with
    // fixed values, and the coolant function is not called for them.
    EXPECT_DOUBLE_EQ(PropertyTXPth(0, s, false), 999999.0);
    EXPECT_DOUBLE_EQ(PropertyTXPth(6, s, false), -999999.0);
    EXPECT_DOUBLE_EQ(PropertyTXPth(1, s, true), 1e10);
    EXPECT_TRUE(gCoolantCalls.empty());

    EXPECT_NEAR(PropertyTXPth(1, s, false), 4180.0 * 20.0, 1e-6);
    ASSERT_EQ(gCoolantCalls.size(), 1u);
    const FluidPropertyCall& c = gCoolantCalls[0];
    EXPECT_EQ(c.fluid, 2);
    EXPECT_EQ(c.property, 3);
    EXPECT_DOUBLE_EQ(c.T, 293.15);
    EXPECT_DOUBLE_EQ(c.second, 0.3);
    // 200 kPa is handed down as 200000 Pa.
    EXPECT_DOUBLE_EQ(c.P, 200000.0);
    EXPECT_EQ(c.kind, 0);
    EXPECT_EQ(c.mode, 0);

    const double v = 0.001 * (1.0 + 1e-4 * 20.0);
    EXPECT_NEAR(PropertyTXPth(2, s, false), v, 1e-15);
    // Internal energy is formed as h - P v with P in Pa: v = 0.001002 gives 83600 - 200.4 =
    // 83399.6.
    EXPECT_NEAR(PropertyTXPth(4, s, false), 4180.0 * 20.0 - v * 200000.0, 1e-6);
    EXPECT_NEAR(PropertyTXPth(5, s, false), 1.0 / v, 1e-9);
    EXPECT_NEAR(TXPtoHP(s).H, 4180.0 * 20.0, 1e-6);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);

    // Entropy is refused with -1 and two rows, one giving the reason and one the property code and
    // state.
    EXPECT_DOUBLE_EQ(PropertyTXPth(3, s, false), -1.0);
    EXPECT_TRUE(LogHas("PropertyTXPthCoolant.no entropy for coolant"));
    EXPECT_TRUE(LogHas("PropertyTXPth.(end) prop=3 T=20.000000 X=0.000000 P=200.000000"));
    HXErrLog.ClearError("test", "");
    EXPECT_DOUBLE_EQ(PropertyTXPth(9, s, false), -1.0);
    EXPECT_TRUE(LogHas("no such prop"));
}

TEST_F(FrontEndCoolant, TransportCodes)
{
    const TXP s{20.0, 0.0, 200.0};
    // The fake's cp uses T in K, hence 293.15 / 10 = 29.315 and cp = 4209.315.
    const double cp = 4180.0 + 29.315;
    EXPECT_DOUBLE_EQ(PropertyTXPtr(0, s, false), 0.6);
    EXPECT_DOUBLE_EQ(PropertyTXPtr(1, s, false), 1e-3);
    EXPECT_DOUBLE_EQ(PropertyTXPtr(2, s, false), cp);
    // The Prandtl number is built from three properties, mu cp / k = 0.001 * 4209.315 / 0.6, about
    // 7.016.
    EXPECT_NEAR(PropertyTXPtr(4, s, false), 1e-3 * cp / 0.6, 1e-12);
    // Kinematic viscosity is mu times v, 0.001 * 0.001002 = 1.002e-6.
    EXPECT_NEAR(PropertyTXPtr(5, s, false), 1e-3 * 0.001 * (1.0 + 2e-3), 1e-18);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
    EXPECT_DOUBLE_EQ(PropertyTXPtr(3, s, false), -1.0);
    // The spelling has to match the logged text to the letter, since LogHas does a plain search.
    EXPECT_TRUE(LogHas("PropertrTXPthCoolant.no tension for coolant"));
    EXPECT_TRUE(LogHas("PropertyTXPtrCoolant.(end) prop=3"));
}

TEST_F(FrontEndCoolant, FailedCoolantCallsReportAndReturnMinusOne)
{
    gCoolantFails = true;
    EXPECT_DOUBLE_EQ(PropertyTXPth(1, TXP{20.0, 0.0, 200.0}, false), -1.0);
    HXErrLog.ClearError("test", "");
    // On failure only the enthalpy becomes -1; the pressure comes back as given, in kPa.
    const HP hp = TXPtoHPCoolant(TXP{20.0, 0.0, 200.0});
    EXPECT_DOUBLE_EQ(hp.H, -1.0);
    EXPECT_DOUBLE_EQ(hp.P, 200.0);
    EXPECT_TRUE(LogHas("TXPtoHPCoolant.TXP=(20.000000,0.000000,200.000000)"));
    // nullptr puts back the default, the engine's FluidProperty (which
    // opens its log in the working folder).
    HXErrLog.ClearError("test", "");
    ScopedWorkDir dir;
    SetCoolantPropertyFunction(nullptr);
    // The direct call repeats the front end's translation: code 0 becomes property 5, 20 C becomes
    // 293.15 K and 200 kPa becomes 200000 Pa.
    EXPECT_DOUBLE_EQ(PropertyTXPtr(0, TXP{20.0, 0.0, 200.0}, false), FluidProperty(2, 5, 293.15, 0.3, 200000.0, 0, 0));
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

TEST_F(FrontEndCoolant, EnthalpySearchRangeDependsOnTheCoolant)
{
    // The fake's enthalpy is 4180 times the temperature in C, so this one belongs to 37.5 C. The
    // tolerance allows for the iterative search.
    TXP s = HPtoTXP(HP{4180.0 * 37.5, 150.0});
    EXPECT_NEAR(s.T, 37.5, 1e-3);
    EXPECT_DOUBLE_EQ(s.X, 0.0);
    EXPECT_DOUBLE_EQ(s.P, 150.0);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
    // Water solutions stop at 98 C ...
    HPtoTXP(HP{4180.0 * 150.0, 150.0});
    // The enthalpy asked for belongs to 150 C, outside the range, so the search reports an error.
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
    EXPECT_TRUE(LogHas("Iter Temp"));
    EXPECT_TRUE(LogHas("H=627000.000000 P=150.000000"));
    // ... moist air reaches 200 C.
    HXErrLog.ClearError("test", "");
    // The same enthalpy is asked again with only the fluid changed, so the different outcome comes
    // from the search range.
    ASSERT_EQ(RefrDefinition.LetRefrigerant(0, "x"), 0);
    s = HPtoTXP(HP{4180.0 * 150.0, 150.0});
    EXPECT_NEAR(s.T, 150.0, 1e-3);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

// ---------------------------------------------------------------------------
// Mode 0, unknown modes

TEST(FrontEndTables, ModeZeroAnswersFromTheTables)
{
    ScopedWorkDir dir;
    const SyntheticFluid f;
    miratest::WriteSyntheticTableSet(dir.Path(), f);
    ASSERT_EQ(RefrDefinition.LetRefrigerant(22, dir.Path().string()), 0);
    // This is the dew pressure at 10 C while the state is at 50 C, so the state is clearly
    // superheated vapour.
    const double P = f.DewPressure(10.0);
    const TXP s{50.0, 1.0, P};
    EXPECT_DOUBLE_EQ(PropertyTXPth(1, s, false), PropertyTXPthTBL(1, s, false));
    EXPECT_DOUBLE_EQ(PropertyTXPtr(1, s, false), PropertyTXPtrTBL(1, s, false));
    const HP hp = TXPtoHP(s);
    EXPECT_NEAR(hp.H, f.VapourEnthalpy(50.0), 1e-6);
    // Feeding the enthalpy back must return the starting temperature, which checks the two
    // directions against each other.
    const TXP back = HPtoTXP(hp);
    EXPECT_NEAR(back.T, 50.0, 1e-6);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

TEST(FrontEndModes, UnknownModeAnswersSentinelsWithoutARow)
{
    RefrDefinition.SetMode(7);
    EXPECT_DOUBLE_EQ(PropertyTXPth(1, TXP{20.0, 1.0, 500.0}, false), -99999999.0);
    EXPECT_DOUBLE_EQ(PropertyTXPtr(1, TXP{20.0, 1.0, 500.0}, false), -99999999.0);
    const TXP s = HPtoTXP(HP{1.0, 500.0});
    // The state functions answer zeros in all fields here, not the sentinel the two property
    // functions return.
    EXPECT_DOUBLE_EQ(s.T, 0.0);
    EXPECT_DOUBLE_EQ(s.X, 0.0);
    EXPECT_DOUBLE_EQ(s.P, 0.0);
    const HP hp = TXPtoHP(TXP{20.0, 1.0, 500.0});
    EXPECT_DOUBLE_EQ(hp.H, 0.0);
    EXPECT_DOUBLE_EQ(hp.P, 0.0);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
    EXPECT_TRUE(HXErrLog.GetText().empty());
}

TEST(FrontEndModes, FluidObjectModeWithoutAnObjectFailsCleanly)
{
    // Sets the mode directly, because SelectCoilFluidObject refuses a null object and so cannot
    // lead to this state.
    RefrDefinition.SetMode(-1);
    // The number is the same as for an unknown mode, but here a row is logged that tells the two
    // apart.
    EXPECT_DOUBLE_EQ(PropertyTXPth(1, TXP{20.0, 1.0, 500.0}, false), -99999999.0);
    EXPECT_TRUE(LogHas("no fluid object selected"));
}

// The fields are given different values, so arguments taken in the wrong order would show.
TEST(FrontEndValues, MakeStates)
{
    const TXP s = MakeTXP(1.0, 0.5, 300.0);
    EXPECT_DOUBLE_EQ(s.T, 1.0);
    EXPECT_DOUBLE_EQ(s.X, 0.5);
    EXPECT_DOUBLE_EQ(s.P, 300.0);
    const HP h = MakeHP(2.0, 400.0);
    EXPECT_DOUBLE_EQ(h.H, 2.0);
    EXPECT_DOUBLE_EQ(h.P, 400.0);
}

}  // namespace
