// What the fluid objects answer for the operations they have no answer for:
// the sentinels a caller sees, per class and per slot, in both unit systems,
// and that none of them writes an error row.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "properties/fluids/AirCoolObjects.h"
#include "properties/fluids/RefrObj001.h"
#include "properties/fluids/RefrObj003.h"
#include "properties/fluids/RefrPropBase001.h"

namespace {

const std::string n = "fluid";
constexpr double kMarker = 7.0;  // preset into every output argument

// One slot called with fixed, physically plain inputs; the result first, then
// any output arguments.
using SlotCall = std::function<std::vector<double>(RefrPropBase001&, int unit)>;

// Maps a slot number to one call and widens status codes to double, so that one vector comparison
// covers results and output arguments together. The inputs are not converted between unit systems:
// 300 is passed as it stands for both, which suits answers that do not depend on the input.
std::vector<double> CallSlot(int slot, RefrPropBase001& o, int u)
{
    const TXP s{300.0, 0.5, 100.0};
    double a = kMarker, b = kMarker, c = kMarker, d = kMarker, e = kMarker, f = kMarker;
    switch (slot) {
    case 2: return {double(o.LetFluid(n))};
    case 3: return {double(o.Initialize(n, 0))};
    case 4: return {o.PropTXPth(1, s, n, u, false, -1.0, 0)};
    case 5: return {o.PropTXPtr(1, s, n, u, false, -1.0, 0)};
    case 6: return {o.PStoH(n, 100.0, 1.5, u, -1.0, 0)};
    case 7: return {o.PXtoH(n, 100.0, 0.5, u, -1.0, 0)};
    case 8: return {o.TXtoP(n, 300.0, 0.5, u, -1.0, 0)};
    case 9: return {o.PTtoV(n, 100.0, 300.0, u, -1.0, 0)};
    case 10: return {o.PHtoV(n, 100.0, 4e5, u, -1.0, 0)};
    case 11: return {o.PXtoV(n, 100.0, 0.5, u, -1.0, 0)};
    case 12: return {o.PXtoT(n, 100.0, 0.5, u, -1.0, 0)};
    case 13: return {o.PHtoT(n, 100.0, 4e5, u, -1.0, 0)};
    case 14: return {o.PHtoX(n, 100.0, 4e5, u, -1.0, 0)};
    case 15: return {o.PTtoHvap(n, 100.0, 300.0, 0.2, u, -1.0, 0)};
    case 16: return {o.PTtoHliq(n, 100.0, 300.0, u, -1.0, 0)};
    case 17: return {o.PHtoTliq(n, 100.0, 4e5, u, -1.0, 0)};
    case 18: return {o.PHtoSupSub(n, 100.0, 4e5, u, -1.0, 0)};
    case 19: return {o.PSupSubtoH(n, 100.0, 5.0, u, -1.0, 0)};
    // Elements of a braced list are evaluated left to right, so the call has finished before a to
    // f are read. As ordinary function arguments they could be read too early and show the marker
    // even after being overwritten.
    case 20: return {double(o.PtoSatTransport(n, 100.0, a, b, c, d, e, f, u, -1.0)), a, b, c, d, e, f};
    case 21: return {double(o.TtoSatLiqTransport(n, 300.0, a, b, c, u, -1.0)), a, b, c};
    case 22: return {double(o.PtoSatProps(n, 100.0, a, b, c, d, e, u, -1.0)), a, b, c, d, e};
    case 23: return {o.MolarMass()};
    // Nothing is returned, so the empty vector matches trivially; what this slot really checks is
    // that the log stays untouched.
    case 24: o.LetConcentration(n, 0.3); return {};
    case 25: {
        const TXP r = o.TDtoTXP(10.0, 300.0, n, u, -1.0, 0);
        return {r.T, r.X, r.P};
    }
    case 26: return {double(o.GetSubstanceNumber())};
    // ADD_FAILURE does not stop the test, so an unknown slot is reported and then yields an empty
    // result.
    default: ADD_FAILURE() << "no slot " << slot; return {};
    }
}

// Pairs a slot with the exact vector CallSlot must return, including its length.
struct Unanswered {
    int slot;
    std::vector<double> expected;
};

// A status of -1 followed by six untouched markers: a refused call must not write zeros or partial
// results into the caller's variables.
const std::vector<double> kStatus6 = {-1, kMarker, kMarker, kMarker, kMarker, kMarker, kMarker};
const std::vector<double> kStatus3 = {-1, kMarker, kMarker, kMarker};
const std::vector<double> kStatus5 = {-1, kMarker, kMarker, kMarker, kMarker, kMarker};
// A state has no status of its own, so an unanswered TDtoTXP shows as zero temperature, quality
// and pressure.
const std::vector<double> kZeroState = {0, 0, 0};

// Holds a factory rather than an object, so that each slot can start from a new instance.
struct ClassCase {
    const char* name;
    std::function<std::unique_ptr<RefrPropBase001>()> make;
    std::vector<Unanswered> slots;
};

// Runs each listed slot in both unit systems against the same expected vector, which also proves
// that sentinels are not unit-converted. Slots left out of a list are simply not checked for that
// class.
void ExpectAnswers(const ClassCase& c)
{
    for (int u : {1, 2}) {
        for (const Unanswered& s : c.slots) {
            // A new object per slot keeps the effects of calls such as Initialize or
            // LetConcentration from reaching the next one. It is made before the log is cleared,
            // so anything logged during construction is not counted against the slot.
            const std::unique_ptr<RefrPropBase001> o = c.make();
            HXErrLog.ClearError("test", "");
            const std::string before = HXErrLog.GetText();
            EXPECT_EQ(CallSlot(s.slot, *o, u), s.expected) << c.name << " slot " << s.slot << " unit " << u;
            EXPECT_EQ(HXErrLog.ErrFlag, 0) << c.name << " slot " << s.slot;
            // Comparing the text as well as the flag catches a row written without raising the
            // flag.
            EXPECT_EQ(HXErrLog.GetText(), before) << c.name << " slot " << s.slot;
        }
    }
}

// Substance 3 is what slot 26 must report later. The call needs an initialized object, unlike the
// factories of the other classes here, which only construct.
std::unique_ptr<RefrPropBase001> Coolant()
{
    auto o = std::make_unique<CoolObj001>();
    EXPECT_EQ(o->Initialize(n, 3), 0);
    return o;
}

// A fluid object that overrides nothing answers every slot with the default
// of the slot's kind.
class Silent : public RefrPropBase001 {};

TEST(FluidObjNoAnswer, DefaultsByKindOfSlot)
{
    // The pattern: LetFluid and Initialize succeed with 0, the four lookups by quality (7, 8, 11
    // and 12) give 1e20, and the other single-valued queries give -1, except MolarMass with its
    // own large negative value.
    ExpectAnswers({"default",
                   [] { return std::make_unique<Silent>(); },
                   {{2, {0}},     {3, {0}},          {4, {-1}},     {5, {-1}},     {6, {-1}},      {7, {1e20}},
                    {8, {1e20}},  {9, {-1}},         {10, {-1}},    {11, {1e20}},  {12, {1e20}},   {13, {-1}},
                    {14, {-1}},   {15, {-1}},        {16, {-1}},    {17, {-1}},    {18, {-1}},     {19, {-1}},
                    {20, kStatus6}, {21, kStatus3}, {22, kStatus5}, {23, {-99999999.0}}, {24, {}},
                    {25, kZeroState}, {26, {-1}}}});
}

TEST(FluidObjNoAnswer, SharedStateBodiesOnDefaults)
{
    // No critical pressure: the vapour branch, built on PHtoT, PTtoV and
    // PTtoHvap, all of which answer -1.
    Silent o;
    for (int u : {1, 2}) {
        // The -1 from PHtoT passes through as if it were a temperature, beside a normal-looking
        // quality of 1 and the caller's pressure. A caller has to test T itself to notice that
        // there was no answer.
        const TXP s = o.HPtoTXP(HP{4e5, 100.0}, n, u, -1.0);
        EXPECT_EQ(s.T, -1.0);
        EXPECT_EQ(s.X, 1.0);
        EXPECT_EQ(s.P, 100.0);
        // The pressure is handed back even though the enthalpy is only the sentinel.
        const HP h = o.TXPtoHP(TXP{300.0, 0.0, 100.0}, n, u);
        EXPECT_EQ(h.H, -1.0);
        EXPECT_EQ(h.P, 100.0);
    }
}

TEST(FluidObjNoAnswer, AirObjectSentinels)
{
    // Slots 13, 16 and 17 are left out because air does answer them: PHtoT, PTtoHliq and PHtoTliq
    // give real moist-air values. Slot 26 is 0, which is air's own substance number, not the -1 of
    // an object without one.
    ExpectAnswers({"AirObj001",
                   [] { return std::make_unique<AirObj001>(); },
                   {{2, {0}},          {3, {0}},         {4, {-1}},         {5, {-1}},  {6, {-1}},
                    {7, {1e20}},       {8, {1e20}},      {9, {-1}},         {10, {-1}}, {11, {1e20}},
                    {12, {1e20}},      {14, {-1}},       {15, {-1}},        {18, {-1}}, {19, {-1}},
                    {20, kStatus6},    {21, kStatus3},   {22, kStatus5},    {23, {-99999999.0}},
                    {24, {}},          {25, kZeroState}, {26, {0}}}});
}

TEST(FluidObjNoAnswer, CoolantObjectSentinels)
{
    // A coolant is single-phase: its quality is 0, while the other objects
    // that have no quality answer -1.
    ExpectAnswers({"CoolObj001",
                   Coolant,
                   {{2, {0}},       {6, {-1}},      {7, {1e20}},         {8, {1e20}},      {11, {1e20}},
                    {12, {1e20}},   {14, {0}},      {19, {-1}},          {20, kStatus6},   {21, kStatus3},
                    {22, kStatus5}, {23, {-99999999.0}}, {25, kZeroState}, {26, {3}}}});
}

TEST(FluidObjNoAnswer, PlainObjectSentinels)
{
    // Slots 4 to 19 are not listed, so this case says nothing about the property calls of this
    // class; it covers setup, saturation outputs and identity.
    ExpectAnswers({"RefrObj001",
                   [] { return std::make_unique<RefrObj001>(); },
                   {{2, {0}},
                    {3, {0}},
                    {20, kStatus6},
                    {21, kStatus3},
                    {22, kStatus5},
                    {23, {-99999999.0}},
                    {24, {}},
                    {25, kZeroState},
                    {26, {-1}}}});
}

TEST(FluidObjNoAnswer, RefrigerantObjectsServeNoSubstance)
{
    // Checked on a newly made object without a path or Initialize, so the test needs no table
    // files. The -1 keeps a refrigerant apart from air, which reports 0, and from coolants, which
    // report their id.
    ExpectAnswers({"RefrObj003", [] { return std::make_unique<RefrObj003>(); }, {{26, {-1}}}});
}

}  // namespace
