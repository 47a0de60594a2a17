// The typed fluid view: each named operation is one call of its slot with
// the side's own units, concentration and substance number, and its status
// says whether that call answered.

#include "properties/FluidView.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "properties/PropertyFrontEnd.h"
#include "properties/fluids/RefrPropBase001.h"

namespace {

// The base class's own sentinel, so the comparisons below follow it if its value changes.
constexpr double kFailed = RefrPropBase001::kFailed;

// Records each call as (slot, first input, second input, units,
// concentration, substance, code, saturated-only) and answers a value that
// tells the slot apart; `answer` replaces it, `raise` adds an error row.
class RecordingFluid : public RefrPropBase001 {
public:
    struct Call {
        std::string slot;
        double a = 0.0, b = 0.0;
        int units = 0;
        double c = 0.0;
        int substance = 0;
        // Stays -1 for the slots that take no property code, because 0 is a real code (SatT and K
        // use it).
        int code = -1;
        bool onLine = false;
    };
    std::vector<Call> calls;
    double answer = 0.0;  // non-zero: returned instead
    bool raise = false;

    // Shared body of the slots with two numeric inputs. The call is logged before Answer runs, so
    // a call that raises an error row is still recorded; code and onLine keep their defaults.
    double Pair(const char* slot, double a, double b, int u, double c, int s, double value)
    {
        calls.push_back({slot, a, b, u, c, s});
        return Answer(value);
    }
    // Raising a row leaves the returned number alone, so a test can separate a failure told by a
    // row from one told by the sentinel value.
    double Answer(double value)
    {
        if (raise) HXErrLog.RaiseError("RecordingFluid", "no answer");
        return answer != 0.0 ? answer : value;
    }

// Each slot adds its own offset k to both inputs, so the result shows which slot ran and on what:
// PXtoT with 100 and 1 gives 1000 + 100 + 1 = 1101. The slot's name is logged through #name, and
// the fluid name is ignored.
#define PAIR_SLOT(name, k)                                                                      \
    double name(const std::string&, double a, double b, int u, double c, int s) override        \
    {                                                                                           \
        return Pair(#name, a, b, u, c, s, k + a + b);                                           \
    }
    PAIR_SLOT(PXtoT, 1000.0)
    PAIR_SLOT(TXtoP, 2000.0)
    PAIR_SLOT(PXtoH, 3000.0)
    PAIR_SLOT(PXtoV, 4000.0)
    PAIR_SLOT(PHtoT, 5000.0)
    PAIR_SLOT(PHtoTliq, 6000.0)
    PAIR_SLOT(PHtoX, 7000.0)
    PAIR_SLOT(PHtoV, 8000.0)
    PAIR_SLOT(PHtoSupSub, 9000.0)
    PAIR_SLOT(PSupSubtoH, 10000.0)
    PAIR_SLOT(PTtoV, 11000.0)
    PAIR_SLOT(PTtoHliq, 12000.0)
    PAIR_SLOT(PStoH, 13000.0)
#undef PAIR_SLOT
    double PTtoHvap(const std::string&, double P, double T, double v, int u, double c, int s) override
    {
        // Pair holds two inputs, so T and v are logged as their sum: T = 60 and v = 0.5 appear as
        // b = 60.5, and P = 100 makes the value 14160.5.
        return Pair("PTtoHvap", P, T + v, u, c, s, 14000.0 + P + T + v);
    }
    double PropTXPth(int code, TXP st, const std::string&, int u, bool line, double c, int s) override
    {
        // T is logged as a and P as b; the quality X is not recorded, so no check on the log
        // covers it.
        calls.push_back({"PropTXPth", st.T, st.P, u, c, s, code, line});
        return Answer(100.0 * code + st.T);
    }
    double PropTXPtr(int code, TXP st, const std::string&, int u, bool line, double c, int s) override
    {
        calls.push_back({"PropTXPtr", st.T, st.P, u, c, s, code, line});
        // The factor is 200 here and 100 in PropTXPth, so equal codes give different values. At
        // code 0 both answer just st.T, and there the recorded slot name tells K from SatT.
        return Answer(200.0 * code + st.T);
    }
    TXP HPtoTXP(HP st, const std::string&, int u, double c) override
    {
        // This slot receives no substance number, so 0 is logged in its place.
        calls.push_back({"HPtoTXP", st.P, st.H, u, c, 0});
        // An enthalpy of 500 gives T = 50. Answer covers T alone, so a forced sentinel shows up in
        // T while quality and pressure stay ordinary.
        return TXP{Answer(st.H / 10.0), 0.5, st.P};
    }
    HP TXPtoHP(TXP st, const std::string&, int u) override
    {
        // Neither concentration nor substance reaches this slot, so both are logged as zero.
        calls.push_back({"TXPtoHP", st.T, st.P, u, 0.0, 0});
        return HP{Answer(7.0 * st.T), st.P};
    }
};

class FluidView : public ::testing::Test {
protected:
    // The error log is global: without this reset, a row raised in one test would leave its flag
    // set for the next.
    void TearDown() override { HXErrLog.ErrFlag = 0; }
    const std::string name = "R134a";
    RecordingFluid object;
    // Must be declared after object and name, because members are initialised in declaration order
    // and this one is built from both.
    fluid::Side side{object, name, units::kEnglish, 0.3, 4};
};

// Runs every row of the table against an emptied log, so that exactly one entry may remain, then
// compares the returned number and each recorded argument.
TEST_F(FluidView, EachOperationIsOneCallOfItsSlotWithTheSidesArguments)
{
    // The fields a and b are what the slot must record, which can be more than the operation was
    // given: Tdew(100) has to supply the quality 1 itself, and Tbubble(100) the quality 0.
    struct Case {
        const char* op;
        // Returning double turns each Reading into its plain number; the ok status is checked in a
        // later test.
        std::function<double(const fluid::Side&)> call;
        const char* slot;
        double a, b, value;
        int code;
        bool onLine;
    };
    // The fields are T, X and P in that order, so the pair 40, 120 expected in the table is T and
    // P.
    const TXP st{40.0, 1.0, 120.0};
    // H and Mu pass true for the saturation-line argument, the other state operations omit it and
    // must record false.
    const std::vector<Case> cases = {
        {"Tdew", [](const fluid::Side& f) { return f.Tdew(100.0); }, "PXtoT", 100.0, 1.0, 1101.0, -1, false},
        {"Tbubble", [](const fluid::Side& f) { return f.Tbubble(100.0); }, "PXtoT", 100.0, 0.0, 1100.0, -1, false},
        {"Psat", [](const fluid::Side& f) { return f.Psat(40.0); }, "TXtoP", 40.0, 1.0, 2041.0, -1, false},
        {"Hx", [](const fluid::Side& f) { return f.Hx(100.0, 0.2); }, "PXtoH", 100.0, 0.2, 3100.2, -1, false},
        {"Vx", [](const fluid::Side& f) { return f.Vx(100.0, 0.2); }, "PXtoV", 100.0, 0.2, 4100.2, -1, false},
        {"Tph", [](const fluid::Side& f) { return f.Tph(100.0, 50.0); }, "PHtoT", 100.0, 50.0, 5150.0, -1, false},
        {"TphLiquid", [](const fluid::Side& f) { return f.TphLiquid(100.0, 5.0); }, "PHtoTliq", 100.0, 5.0,
         6105.0, -1, false},
        {"Xph", [](const fluid::Side& f) { return f.Xph(100.0, 50.0); }, "PHtoX", 100.0, 50.0, 7150.0, -1, false},
        {"Vph", [](const fluid::Side& f) { return f.Vph(100.0, 50.0); }, "PHtoV", 100.0, 50.0, 8150.0, -1, false},
        {"SupSub", [](const fluid::Side& f) { return f.SupSub(100.0, 50.0); }, "PHtoSupSub", 100.0, 50.0, 9150.0,
         -1, false},
        {"SupSubToH", [](const fluid::Side& f) { return f.SupSubToH(100.0, 5.0); }, "PSupSubtoH", 100.0, 5.0,
         10105.0, -1, false},
        {"Vpt", [](const fluid::Side& f) { return f.Vpt(100.0, 60.0); }, "PTtoV", 100.0, 60.0, 11160.0, -1, false},
        {"Hliq", [](const fluid::Side& f) { return f.Hliq(100.0, 60.0); }, "PTtoHliq", 100.0, 60.0, 12160.0, -1,
         false},
        {"Hps", [](const fluid::Side& f) { return f.Hps(100.0, 0.4); }, "PStoH", 100.0, 0.4, 13100.4, -1, false},
        {"Hvap", [](const fluid::Side& f) { return f.Hvap(100.0, 60.0, 0.5); }, "PTtoHvap", 100.0, 60.5, 14160.5,
         -1, false},
        {"SatT", [st](const fluid::Side& f) { return f.SatT(st); }, "PropTXPth", 40.0, 120.0, 40.0, 0, false},
        {"H", [st](const fluid::Side& f) { return f.H(st, true); }, "PropTXPth", 40.0, 120.0, 140.0, 1, true},
        {"V", [st](const fluid::Side& f) { return f.V(st); }, "PropTXPth", 40.0, 120.0, 240.0, 2, false},
        {"S", [st](const fluid::Side& f) { return f.S(st); }, "PropTXPth", 40.0, 120.0, 340.0, 3, false},
        {"U", [st](const fluid::Side& f) { return f.U(st); }, "PropTXPth", 40.0, 120.0, 440.0, 4, false},
        {"Rho", [st](const fluid::Side& f) { return f.Rho(st); }, "PropTXPth", 40.0, 120.0, 540.0, 5, false},
        {"SatP", [st](const fluid::Side& f) { return f.SatP(st); }, "PropTXPth", 40.0, 120.0, 640.0, 6, false},
        {"K", [st](const fluid::Side& f) { return f.K(st); }, "PropTXPtr", 40.0, 120.0, 40.0, 0, false},
        {"Mu", [st](const fluid::Side& f) { return f.Mu(st, true); }, "PropTXPtr", 40.0, 120.0, 240.0, 1, true},
        {"Cp", [st](const fluid::Side& f) { return f.Cp(st); }, "PropTXPtr", 40.0, 120.0, 440.0, 2, false},
        {"Sigma", [st](const fluid::Side& f) { return f.Sigma(st); }, "PropTXPtr", 40.0, 120.0, 640.0, 3, false},
        {"Pr", [st](const fluid::Side& f) { return f.Pr(st); }, "PropTXPtr", 40.0, 120.0, 840.0, 4, false},
        {"Nu", [st](const fluid::Side& f) { return f.Nu(st); }, "PropTXPtr", 40.0, 120.0, 1040.0, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        object.calls.clear();
        EXPECT_EQ(c.call(side), c.value);
        // Has to be the fatal ASSERT form, since the next line would index an empty vector if no
        // call was made.
        ASSERT_EQ(object.calls.size(), 1u);
        const RecordingFluid::Call& got = object.calls[0];
        EXPECT_EQ(got.slot, c.slot);
        EXPECT_EQ(got.a, c.a);
        EXPECT_EQ(got.b, c.b);
        EXPECT_EQ(got.units, units::kEnglish);
        EXPECT_EQ(got.c, 0.3);
        EXPECT_EQ(got.substance, 4);
        EXPECT_EQ(got.code, c.code);
        EXPECT_EQ(got.onLine, c.onLine);
    }
}

// The state of (P, h) and a state's enthalpy take the state routes, and the
// entropy of (P, h) is the entropy of that state.
TEST_F(FluidView, StateRoutesAndTheEntropyOfAnEnthalpy)
{
    // The fake turns h = 500 into T = 500 / 10 = 50.
    const fluid::Result<TXP> st = side.State(100.0, 500.0);
    EXPECT_TRUE(st.ok);
    EXPECT_EQ(st.value.T, 50.0);
    // Goes through TXPtoHP, which answers 7 * 3 = 21.
    EXPECT_EQ(side.StateH(TXP{3.0, 0.0, 100.0}), 21.0);
    object.calls.clear();
    // Two calls in order: HPtoTXP finds T = 50 for h = 500, then PropTXPth with code 3 gives 100 *
    // 3 + 50 = 350.
    EXPECT_EQ(side.S(100.0, 500.0), 350.0);
    ASSERT_EQ(object.calls.size(), 2u);
    EXPECT_EQ(object.calls[0].slot, "HPtoTXP");
    EXPECT_EQ(object.calls[1].code, 3);
    // Another concentration changes nothing else of the side.
    object.calls.clear();
    // At returns a side with the new concentration and leaves the one it is called on unchanged,
    // which the last check confirms with 0.3.
    side.At(0.7).Hx(100.0, 1.0);
    EXPECT_EQ(object.calls[0].c, 0.7);
    EXPECT_EQ(object.calls[0].substance, 4);
    EXPECT_EQ(side.Concentration(), 0.3);
}

TEST_F(FluidView, AReadingIsOkOnlyWhenItsCallAnswered)
{
    EXPECT_TRUE(side.Hx(100.0, 1.0).ok);
    // A row raised by the call fails it, whatever it returned.
    object.raise = true;
    fluid::Reading r = side.Hx(100.0, 1.0);
    EXPECT_FALSE(r.ok);
    // The number still comes through on failure (3000 + 100 + 1), so a caller has to look at ok
    // and cannot rely on the value.
    EXPECT_EQ(r.value, 3101.0);
    EXPECT_FALSE(side.State(100.0, 500.0).ok);
    // The failed sentinel fails it without a row; such a reading is counted,
    // one with a row is not (its row is).
    object.raise = false;
    object.answer = kFailed;
    // The counter lives outside the fixture and may already have counted other readings, so the
    // checks are made relative to its current value.
    const int quiet = fluid::UnansweredReadings;
    r = side.Mu(TXP{1.0, 0.0, 2.0});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.value, kFailed);
    EXPECT_EQ(fluid::UnansweredReadings, quiet + 1);
    object.raise = true;
    EXPECT_FALSE(side.Mu(TXP{1.0, 0.0, 2.0}).ok);
    EXPECT_EQ(fluid::UnansweredReadings, quiet + 1);
    object.raise = false;
    // Rows raised before the call do not count against it.
    object.answer = 0.0;
    // Leaves an error pending when Tdew runs. A reading that looked only at whether the flag is
    // set would fail here.
    HXErrLog.RaiseError("elsewhere", "earlier row");
    EXPECT_TRUE(side.Tdew(100.0).ok);
}

// The selected fluid is the front end's: here the coil's fluid object, in
// the front end's units (C and kPa outside, K inside the object).
TEST_F(FluidView, TheSelectedFluidIsTheFrontEnds)
{
    // The front end's selection is global. The guard puts the earlier one back when the test body
    // ends, which is before the fixture destroys its object.
    const FluidSelectionGuard keep;
    ASSERT_EQ(SelectCoilFluidObject(1, 134, &object), 0);
    const fluid::Selected selected;
    const TXP st{20.0, 0.0, 500.0};
    // Both sides ask the same object, so equal numbers show that Selected uses the front end's
    // codes, 1 for H and 2 for Cp on the next line.
    EXPECT_EQ(selected.H(st, true).value, PropertyTXPth(1, st, true));
    EXPECT_EQ(selected.Cp(st).value, PropertyTXPtr(2, st, false));
    object.calls.clear();
    const fluid::Reading h = selected.H(st, true);
    EXPECT_TRUE(h.ok);
    ASSERT_EQ(object.calls.size(), 1u);
    EXPECT_EQ(object.calls[0].units, units::kSI);
    // 20 C reaches the object as 20 + 273.15 = 293.15 K.
    EXPECT_EQ(object.calls[0].a, 293.15);
    EXPECT_TRUE(object.calls[0].onLine);
    // The two ways to fail are tried in turn: first the sentinel without a row, then a row with an
    // ordinary value.
    object.answer = kFailed;
    EXPECT_FALSE(selected.Mu(st).ok);
    object.answer = 0.0;
    object.raise = true;
    EXPECT_FALSE(selected.State(500.0, 1000.0).ok);
}

}  // namespace
