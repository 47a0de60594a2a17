// The wheels one by one: their partial derivatives against central
// differences of their own rows, the balances they close, the limits of
// their effectiveness models, the rated wheel's direct calculation and
// pass-through, and the map wheel's reader and refits.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <array>
#include <tuple>

#include "base/ErrLog.h"
#include "components/air/DessicantWheel.h"
#include "components/air/EnergyWheel.h"
#include "tests/support/ComponentHarness.h"
#include "tests/support/HandPsychrometrics.h"
#include "tests/support/TestSupport.h"
#include "properties/aircoolant/OutsideLibProperties.h"

namespace {

using W1 = EnergyWheel001;
using W2 = EnergyWheel002;

// Looks a variable up by index. A bad index is recorded as a test failure, but EXPECT_TRUE does
// not stop the test, so the reference is still returned and used.
SolvVariable& Var(Component001& c, int i)
{
    bool ok = false;
    SolvVariable& v = c.GetSolvVariable(i, ok);
    EXPECT_TRUE(ok) << i;
    return v;
}

// Writes the value and also the fixed flag of each listed variable. A call without the third
// argument therefore frees a variable that an earlier call had fixed.
void Set(Component001& c, const std::map<int, double>& values, bool fixed = false)
{
    for (const auto& [i, x] : values) {
        Var(c, i).Value = x;
        Var(c, i).SetFixed(fixed);
    }
}

// A summer state of the four streams (not a solution: the rows are
// differentiated where they are).
const std::map<int, double> kBaseState = {
    {W1::Mf_process, 4500}, {W1::Mf_regeneration, 3600}, {W1::TIN_PROCESS, 95}, {W1::TOUT_PROCESS, 82},
    {W1::HUMIN_PROCESS, 0.0142}, {W1::HUMOUT_PROCESS, 0.0112}, {W1::PIN_PROCESS, 14.696}, {W1::POUT_PROCESS, 14.68},
    {W1::TIN_REGEN, 75}, {W1::TOUT_REGEN, 88}, {W1::HUMIN_REGEN, 0.0093}, {W1::HUMOUT_REGEN, 0.0128},
    {W1::PIN_REGEN, 14.69}, {W1::POUT_REGEN, 14.67}, {W1::RHIN_PROCESS, 0.38}, {W1::RHOUT_PROCESS, 0.48},
    {W1::RHIN_REGEN, 0.5}, {W1::RHOUT_REGEN, 0.45}, {W1::WBIN_PROCESS, 75}, {W1::WBOUT_PROCESS, 68},
    {W1::WBIN_REGEN, 62}, {W1::WBOUT_REGEN, 72}, {W1::QLOSS, 100}, {W1::WLOSS, 0.5},
    {W1::SCFMOUT_PROCESS, 1000}, {W1::SCFMIN_REGEN, 800}, {W1::DP_PROCESS, 0.016}, {W1::DP_REGEN, 0.02}};

// Extends the base state with the flows, drops and effectivenesses of the rated wheel, whose rows
// read more variables than those of the plain wheel.
std::map<int, double> RatedState()
{
    std::map<int, double> s = kBaseState;
    const std::map<int, double> own = {
        {W2::Mf_SA, 4500}, {W2::Mf_RA, 3600}, {W2::DP_SUPPLY, 0.45}, {W2::DP_RETURN, 0.55}, {W2::Mf_OA, 4550},
        {W2::Mf_EA, 3650}, {W2::SCFMOA, 1011}, {W2::SCFMEA, 811}, {W2::E_SEN, 0.75}, {W2::E_LAT, 0.7},
        {W2::E_TOT, 0.72}, {W2::E_NETS, 0.74}, {W2::E_NETL, 0.69}, {W2::E_NETT, 0.71}, {W2::EATR, 0.02},
        {W2::OACF, 1.01}, {W2::Mf_NETSA, 4410}, {W2::Mf_NETRA, 3500}, {W2::SCFMNSUP, 980}, {W2::SCFMNRET, 778}};
    // Assignment and not insert: where an index is in both tables, the rated wheel's value must
    // replace the base one, and insert would keep the old value.
    for (const auto& [i, x] : own) s[i] = x;
    return s;
}

// Chooses the step sizes for the comparison. The temperature, pressure, relative humidity and
// humidity ratio of all four streams are stepped to one side by the wheel's own step constants, so
// that both slopes are taken over the same interval.
comptest::PartialsOptions WheelOptions(Component001& c, double humidityStep)
{
    comptest::PartialsOptions o;
    // The property layer's tables carry a little noise into the one-sided
    // slopes; a wrong term is off by far more.
    o.RelTol = 1e-4;
    o.AbsTol = 1e-6;
    // The property layer's fits: a central step like the class's own.
    o.RelStep = 1e-3;
    o.MinStep = 1e-4;
    // Each State carries the variable indices of one stream, so the loop covers sixteen variables
    // without naming them one by one.
    const W1::State states[] = {W1::kProcessIn, W1::kRegenIn, W1::kProcessOut, W1::kRegenOut};
    for (const W1::State& s : states) {
        o.Forward.push_back({s.T, W1::kStepT, {}});
        o.Forward.push_back({s.P, W1::kStepP, {}});
        o.Forward.push_back({s.Phi, W1::kStepPhi, {}});
        o.Forward.push_back({s.W, humidityStep, {}});
    }
    // The ideal outlet state exists in this class alone. Adding its two indices for another wheel
    // would put a step on a variable that means something else there or does not exist.
    if (c.GetTypeID() == DessicantWheel002::kTypeNumber) {
        o.Forward.push_back({DessicantWheel002::ToIDEAL_PROCESS, W1::kStepT, {}});
        o.Forward.push_back({DessicantWheel002::HUMoIDEAL_PROCESS, humidityStep, {}});
    }
    return o;
}

// One wheel class or operating side to differentiate. Make builds a fresh component for the test,
// and Rows is the number expected both of residual rows and of partial rows. Name becomes part of
// the test name, so it may hold only letters, digits and underscores.
struct PartialCase {
    std::string Name;
    std::function<std::unique_ptr<Component001>()> Make;
    int Rows;
};

std::vector<PartialCase> PartialCases()
{
    // Wraps a constructor into a factory that loads the base state and then the variables of the
    // class itself; the later Set wins where both name an index. The inner lambda captures by
    // value because it runs long after this function has returned.
    auto base = [](auto make, std::map<int, double> extra) {
        return [make, extra]() {
            std::unique_ptr<Component001> c = make();
            Set(*c, kBaseState);
            Set(*c, extra);
            return c;
        };
    };
    // The rated wheel has two forms of its rows, one for each minimum side. The side is set by
    // hand so that both forms are differentiated from the same state.
    auto rated = [](int returnIsMinimum) {
        return [returnIsMinimum]() {
            auto w = std::make_unique<EnergyWheel002>();
            Set(*w, RatedState());
            w->SetReturnIsMinimum(returnIsMinimum);
            return std::unique_ptr<Component001>(std::move(w));
        };
    };
    return {
        {"EnergyWheel001_14rows", base([] { return std::make_unique<EnergyWheel001>(); }, {}), 14},
        {"SensibleWheel001",
         base([] { return std::make_unique<SensibleWheel001>(); },
              {{SensibleWheel001::EFFECT_P, 0.8}, {SensibleWheel001::EFFECT_R, 0.7}, {SensibleWheel001::TS, 85}}),
         16},
        {"DessicantWheel002",
         base([] { return std::make_unique<DessicantWheel002>(); },
              {{DessicantWheel002::EFFECT_M, 0.7}, {DessicantWheel002::EFFECT_H, 0.1},
               {DessicantWheel002::ToIDEAL_PROCESS, 105}, {DessicantWheel002::HUMoIDEAL_PROCESS, 0.009}}),
         18},
        {"EnergyWheel002_12rowsOfTheBase_SupplyMinimum", rated(0), 28},
        {"EnergyWheel002_ReturnMinimum", rated(1), 28},
    };
}

void PrintTo(const PartialCase& c, std::ostream* out) { *out << c.Name; }

class WheelPartials : public ::testing::TestWithParam<PartialCase> {};

// Builds the wheel of the case, evaluates its analytic partials and compares them with differences
// of its residual rows. A wrong sign or a forgotten term shows as a mismatch in the report's
// message.
TEST_P(WheelPartials, MatchCentralDifferencesOfTheRows)
{
    const PartialCase& c = GetParam();
    std::unique_ptr<Component001> comp = c.Make();
    comptest::ComponentHarness h(*comp);
    h.FreeAll();
    // HumidityStep belongs to EnergyWheel001 and not to the component interface. The assertion
    // must stop the test on a failed cast, since the pointer is used on the next line.
    const auto* wheel = dynamic_cast<EnergyWheel001*>(comp.get());
    ASSERT_NE(wheel, nullptr);
    const comptest::PartialsReport r = h.CheckPartials(WheelOptions(*comp, wheel->HumidityStep()));
    EXPECT_TRUE(r.Ok) << r.Message;
    // The counts are checked apart from the slopes: a row absent from both the residuals and the
    // partials would leave nothing to disagree about.
    EXPECT_EQ(r.ResidualRows, c.Rows);
    EXPECT_EQ(r.PartialRows, c.Rows);
}

INSTANTIATE_TEST_SUITE_P(Classes, WheelPartials, ::testing::ValuesIn(PartialCases()),
                         [](const auto& info) { return info.param.Name; });

// This wheel has its own variables and ten rows, and its slopes are held to 1e-6, a hundred times
// tighter than those of the wheels above.
TEST(WheelPartials, DessicantWheel001MatchesCentralDifferences)
{
    using D = DessicantWheel001;
    D wheel;
    // The potentials are plain numbers that do not match the temperatures and humidities beside
    // them. That does no harm, because a slope can be compared at a state that solves nothing.
    const std::map<int, double> state = {
        {D::PROC_EFFECT, 0.6}, {D::REGEN_EFFECT, 0.2}, {D::Mf_process, 4500}, {D::Mf_regeneration, 4000},
        {D::TIN_PROCESS, 80}, {D::TOUT_PROCESS, 130}, {D::HUMIN_PROCESS, 0.012}, {D::HUMOUT_PROCESS, 0.008},
        {D::TIN_REGEN, 200}, {D::TOUT_REGEN, 150}, {D::HUMIN_REGEN, 0.010}, {D::HUMOUT_REGEN, 0.014},
        {D::F1IN_PROCESS, -0.5}, {D::F1IN_REGEN, -0.4}, {D::F1OUT_PROCESS, -0.45}, {D::F2IN_PROCESS, -0.02},
        {D::F2IN_REGEN, 0.1}, {D::F2OUT_PROCESS, 0.01}, {D::PATM, 14.696}};
    Set(wheel, state);
    comptest::ComponentHarness h(wheel);
    h.FreeAll();
    comptest::PartialsOptions o;
    o.RelTol = 1e-6;
    o.MinStep = 1e-7;
    // The inlet and outlet temperatures and humidity ratios get fixed one-sided steps, 0.1 and
    // 1e-4. The remaining variables keep the general step, with 1e-7 as its minimum.
    for (int v : {D::TIN_PROCESS, D::TOUT_PROCESS, D::TIN_REGEN, D::TOUT_REGEN}) o.Forward.push_back({v, 0.1, {}});
    for (int v : {D::HUMIN_PROCESS, D::HUMOUT_PROCESS, D::HUMIN_REGEN, D::HUMOUT_REGEN})
        o.Forward.push_back({v, 1e-4, {}});
    const comptest::PartialsReport r = h.CheckPartials(o);
    EXPECT_TRUE(r.Ok) << r.Message;
    EXPECT_EQ(r.PartialRows, 10);
}

}  // namespace

namespace {

// A log in a folder of its own; its text, rows and all, once closed.
struct LoggedTest : ::testing::Test {
    void SetUp() override
    {
        log.SetFile((dir.Path() / "log.htm").string());
        log.PrintOn();
    }
    // Closes the log before reading, so that rows still held by the stream are in the file. Call
    // it after the last action that may write a row, and keep the string if several checks need
    // it.
    std::string Text()
    {
        log.Close();
        return miratest::ReadFile(dir.Path() / "log.htm");
    }
    // Declared before the log on purpose: members are destroyed in reverse order, so the log goes
    // first, while its folder still exists.
    miratest::ScopedWorkDir dir;
    ErrLog log;
};

// ---- EnergyWheel001, SensibleWheel001, DessicantWheel002 ------------------

TEST(WheelRows, PortsMapTheFourStreamsAndRefuseOtherNumbers)
{
    EnergyWheel001 base;
    EnergyWheel002 rated;
    // No index is negative, so a -7 that survives shows an output the call did not write.
    int m = -7, p = -7, t = -7, w = -7;
    // Each entry gives the wheel, inlet or outlet, the port and the expected indices of flow,
    // pressure, temperature and humidity. The rated wheel numbers its ports the other way round:
    // its inlet port 0 is the stream at 1, 12, 8, 10, which is inlet port 1 of the base. It also
    // has flows of its own, 28 and 29, where the base uses one flow for both ends of a stream.
    const std::vector<std::tuple<Component001*, bool, int, std::array<int, 4>>> cases = {
        {&base, true, 0, {0, 6, 2, 4}},   {&base, true, 1, {1, 12, 8, 10}}, {&base, false, 0, {0, 7, 3, 5}},
        {&base, false, 1, {1, 13, 9, 11}}, {&rated, true, 0, {1, 12, 8, 10}}, {&rated, true, 1, {28, 6, 2, 4}},
        {&rated, false, 0, {29, 13, 9, 11}}, {&rated, false, 1, {0, 7, 3, 5}}};
    for (const auto& [c, in, port, ids] : cases) {
        const int r = in ? c->GetInPortIDs(port, m, p, t, w) : c->GetOutPortIDs(port, m, p, t, w);
        EXPECT_EQ(r, 0);
        EXPECT_EQ((std::array<int, 4>{m, p, t, w}), ids) << c->GetTypeID() << " port " << port;
    }
    // The loop has left a valid index in m, so the marker is restored to show that a refused port
    // writes nothing.
    m = -7;
    EXPECT_EQ(base.GetInPortIDs(2, m, p, t, w), -1);
    EXPECT_EQ(rated.GetOutPortIDs(-1, m, p, t, w), -1);
    EXPECT_EQ(m, -7);
}

TEST(WheelRows, WithoutLossesTheBalancesMoveWaterAndEnthalpyExactly)
{
    EnergyWheel001 wheel;
    Set(wheel, kBaseState);
    Set(wheel, {{W1::QLOSS, 0.0}, {W1::WLOSS, 0.0}});
    // The regeneration outlet that takes exactly what the process gives.
    const double mp = 4500, mr = 3600;
    // The process stream loses 0.0030 of humidity ratio at 4500 lb/h. Spread over 3600 lb/h that
    // is 0.00375, so the regeneration outlet must stand at 0.01305 for the water row to close.
    const double wro = 0.0093 + (0.0142 - 0.0112) * mp / mr;
    Set(wheel, {{W1::HUMOUT_REGEN, wro}});
    ASSERT_EQ(wheel.CalcResiduals(), 0);
    EXPECT_NEAR(wheel.GetResidual(12), 0.0, 1e-12);
    const double hpi = W1::H(95, 0.38, 14.696), hpo = W1::H(82, 0.48, 14.68), hri = W1::H(75, 0.5, 14.69);
    // The enthalpies of this state do not balance, so the row is compared with its hand value and
    // not with zero: what the process stream gives up minus what the regeneration stream gains.
    EXPECT_NEAR(wheel.GetResidual(13), (hpi - hpo) * mp - (W1::H(88, 0.45, 14.67) - hri) * mr, 1e-9);
    // A moved outlet unbalances both rows by the amount moved.
    Set(wheel, {{W1::HUMOUT_REGEN, wro + 0.001}});
    wheel.CalcResiduals();
    // The extra 0.001 of humidity ratio on 3600 lb/h leaves the water row at -3.6; the sign shows
    // that water leaving with the regeneration stream is subtracted.
    EXPECT_NEAR(wheel.GetResidual(12), -0.001 * mr, 1e-9);
}

TEST(WheelRows, EffectivenessLimitsOfTheSensibleAndDesiccantWheels)
{
    SensibleWheel001 s;
    Set(s, kBaseState);
    // Both outlets at TS with full effectiveness; the process inlet kept
    // with none.
    Set(s, {{SensibleWheel001::EFFECT_P, 1.0}, {SensibleWheel001::EFFECT_R, 1.0}, {SensibleWheel001::TS, 85.0},
            {W1::TOUT_PROCESS, 85.0}, {W1::TOUT_REGEN, 85.0}});
    // Rows 14 and 15 hold each outlet at inlet + effectiveness * (TS - inlet). With effectiveness
    // 1 both outlets are TS = 85; with 0 the process outlet stays at its inlet's 95, which the
    // second evaluation checks.
    s.CalcResiduals();
    EXPECT_DOUBLE_EQ(s.GetResidual(14), 0.0);
    EXPECT_DOUBLE_EQ(s.GetResidual(15), 0.0);
    Set(s, {{SensibleWheel001::EFFECT_P, 0.0}, {W1::TOUT_PROCESS, 95.0}});
    s.CalcResiduals();
    EXPECT_DOUBLE_EQ(s.GetResidual(14), 0.0);

    DessicantWheel002 d;
    Set(d, kBaseState);
    Set(d, {{DessicantWheel002::EFFECT_M, 1.0}, {DessicantWheel002::EFFECT_H, 0.0},
            {DessicantWheel002::HUMoIDEAL_PROCESS, 0.0112}, {DessicantWheel002::ToIDEAL_PROCESS, 100.0}});
    // The outlet enthalpy equal to the inlet's: the temperature of the
    // inlet enthalpy at the outlet humidity ratio.
    double lo = 60, hi = 130;
    const double hin = W1::HW(95, 0.0142, 14.696);
    // HW rises with temperature, so an enthalpy above the inlet's moves the upper end down. Sixty
    // halvings of the 70 degree interval go past the resolution of a double, and the row tolerance
    // below does not have to allow for the search.
    for (int i = 0; i < 60; ++i) {
        const double T = 0.5 * (lo + hi);
        (W1::HW(T, 0.0112, 14.68) > hin ? hi : lo) = T;
    }
    Set(d, {{W1::TOUT_PROCESS, 0.5 * (lo + hi)}});
    d.CalcResiduals();
    EXPECT_DOUBLE_EQ(d.GetResidual(14), 0.0);  // on the ideal humidity ratio
    EXPECT_NEAR(d.GetResidual(17), 0.0, 1e-5);
    // The hand-worked outlet is warmer than the inlet: drier air at the
    // same enthalpy (handbook h = 0.240 T + W (1061 + 0.444 T)).
    EXPECT_NEAR(0.5 * (lo + hi), handair::TOfH(handair::H(95, 0.0142), 0.0112), 0.1);
}

TEST(WheelRows, BaseGuessesNeedTheInletsAndTheSensibleWheelStillGuessesItsOwn)
{
    SensibleWheel001 s;
    for (int i : {W1::Mf_process, W1::Mf_regeneration, W1::TIN_PROCESS, W1::TIN_REGEN}) {
        Var(s, i).Value = i == W1::TIN_PROCESS ? 95.0 : i == W1::TIN_REGEN ? 75.0 : 4500.0;
        Var(s, i).SetFixed(true);
    }
    // The qualified name runs the base class's guess on a derived wheel and bypasses the override.
    // Two flows and two inlet temperatures are enough for it to succeed.
    EXPECT_EQ(s.EnergyWheel001::SelfGuess(), 0);  // PIN_PROCESS guessed at 14.7 first
    SensibleWheel001 t;
    Var(t, W1::SCFMOUT_PROCESS).Value = 1000;
    Var(t, W1::SCFMOUT_PROCESS).SetFixed(true);
    // Here only a volume flow is given. The base guess still turns it into a mass flow, 1000 SCFM
    // * 4.5 = 4500 lb/h, before it returns -1 for the lack of inlet temperatures, and it leaves
    // the humidity uninitialized.
    EXPECT_EQ(t.EnergyWheel001::SelfGuess(), -1);
    EXPECT_DOUBLE_EQ(Var(t, W1::Mf_process).Value, 4500.0);
    EXPECT_FALSE(Var(t, W1::HUMIN_PROCESS).Initialized);
    // The override succeeds although the base guess does not: it still gives TS a start and sets
    // the effectiveness to 0.5.
    EXPECT_EQ(t.SelfGuess(), 0);
    EXPECT_TRUE(Var(t, SensibleWheel001::TS).Initialized);
    EXPECT_DOUBLE_EQ(Var(t, SensibleWheel001::EFFECT_P).Value, 0.5);
}

TEST(WheelRows, DryInletAirStillGivesTheHumiditySlopes)
{
    EnergyWheel001 wheel;
    Set(wheel, kBaseState);
    Set(wheel, {{W1::HUMIN_PROCESS, 0.0}});
    // A step in proportion to the inlet humidity would be zero in dry air and the slope a division
    // by zero; the step has 1e-6 to fall back on.
    EXPECT_DOUBLE_EQ(wheel.HumidityStep(), 1e-6);
    comptest::ComponentHarness h(wheel);
    // The columns of the matrix follow this list, so column 1 below is HUMOUT_PROCESS.
    ASSERT_TRUE(h.Free({W1::HUMIN_PROCESS, W1::HUMOUT_PROCESS}));
    comptest::Matrix rows;
    int advanced = 0;
    h.Partials(rows, advanced);
    // The RH row of the process outlet has a finite, positive slope.
    EXPECT_GT(rows[2][1], 0.0);
    EXPECT_TRUE(std::isfinite(rows[2][1]));
}

// ---- EnergyWheel002 ---------------------------------------------------------

// The rating inputs of a summer case: 1000 and 800 SCFM net, 2 % carry-over,
// OACF 1.03.
void RatedInputs(Component001& w, double eatr = 0.02)
{
    // The final true fixes all sixteen values, which makes them inputs; a test that needs one of
    // them as an unknown frees it afterwards. At 4.5 lb/h per SCFM the net flows are 4500 and 3600
    // lb/h.
    Set(w,
        {{W2::SCFMNSUP, 1000}, {W2::SCFMNRET, 800}, {W2::EATR, eatr}, {W2::OACF, 1.03}, {W2::E_SEN, 0.75},
         {W2::E_LAT, 0.70}, {W2::TOA, 95}, {W2::WBOA, 78}, {W2::POA, 14.696}, {W2::TRA, 75}, {W2::WBRA, 62.5},
         {W2::PRA, 14.70}, {W2::DP_SUPPLY, 0.5}, {W2::DP_RETURN, 0.6}, {W2::QLOSS_R, 0}, {W2::WLOSS_R, 0}},
        true);
}

TEST(RatedWheel, AllTwelveRatingInputsFixedGiveADirectCalculationWithoutRows)
{
    EnergyWheel002 w;
    RatedInputs(w);
    // With the rating inputs fixed, LetCoefficients computes the outlets itself and takes the
    // wheel's 28 rows out of the solve, so the residual count falls to 0.
    ASSERT_EQ(w.LetCoefficients(), 0);
    EXPECT_EQ(w.GetResidualCount(), 0);
    comptest::ComponentHarness h(w);
    std::vector<double> rows;
    int pushed = -1;
    h.Residuals(rows, pushed);
    EXPECT_EQ(pushed, 0);
    // Flows by hand: ms = mns / (1 - X), mo = F ms, me = mo - mns + mnr.
    const double mns = 4500, mnr = 3600, ms = mns / 0.98, mo = 1.03 * ms, me = mo - mns + mnr;
    EXPECT_NEAR(Var(w, W2::Mf_SA).Value, ms, 1e-9);
    EXPECT_NEAR(Var(w, W2::Mf_OA).Value, mo, 1e-9);
    EXPECT_NEAR(Var(w, W2::Mf_EA).Value, me, 1e-9);
    EXPECT_NEAR(Var(w, W2::Mf_RA).Value, me + ms - mo, 1e-9);
    // The direct calculation leaves its results fixed, so they count as known values and not as
    // unknowns without a row.
    EXPECT_TRUE(Var(w, W2::TSA).Fixed);
    // The dry-air, moisture and energy balances of the outputs close.
    auto v = [&](int i) { return Var(w, i).Value; };
    EXPECT_NEAR(v(W2::Mf_OA) + v(W2::Mf_RA) - v(W2::Mf_EA) - v(W2::Mf_SA), 0.0, 1e-9);
    EXPECT_NEAR(v(W2::HUMRA) * v(W2::Mf_RA) + v(W2::HUMOA) * v(W2::Mf_OA) - v(W2::HUMEA) * v(W2::Mf_EA) -
                    v(W2::HUMSA) * v(W2::Mf_SA),
                0.0, 1e-9);
    EXPECT_NEAR(v(W2::HRA) * v(W2::Mf_RA) + v(W2::HOA) * v(W2::Mf_OA) - v(W2::HEA) * v(W2::Mf_EA) -
                    v(W2::HSA) * v(W2::Mf_SA),
                0.0, 1e-6);
    // Capacity is taken on the net supply flow of 4500 lb/h, not on the larger Mf_SA, which
    // includes the carry-over.
    EXPECT_NEAR(v(W2::Capacity), (v(W2::HOA) - v(W2::HSA)) * mns, 1e-6);
}

// The parameter is passed on to SetReturnIsMinimum: 0 makes the supply the minimum side, 1 the
// return.
class RatedWheelSides : public ::testing::TestWithParam<int> {};

// The 28-row solve from the direct calculation's state moves nowhere: both
// describe one wheel, with the supply or the return as the minimum side.
TEST_P(RatedWheelSides, TheDirectCalculationAndTheRowsAgree)
{
    const int returnIsMinimum = GetParam();
    EnergyWheel002 direct;
    RatedInputs(direct);
    // The side must be set before LetCoefficients, which computes at once. It is imposed and not
    // derived: the return flow is the smaller one here, yet 0 must still give the supply form.
    direct.SetReturnIsMinimum(returnIsMinimum);
    direct.LetCoefficients();
    ASSERT_EQ(direct.GetResidualCount(), 0);

    // LetCoefficients is not called on this wheel, since with the same fixed inputs it would
    // compute directly and leave no rows to solve.
    EnergyWheel002 solved;
    RatedInputs(solved);
    solved.SetReturnIsMinimum(returnIsMinimum);
    // Rows kept: the wheel starts from the plain guesses and is solved.
    for (int i = 0; i < solved.GetSolvVariableCount(); ++i)
        if (!Var(solved, i).Fixed && Var(solved, i).Kind != 'o') Var(solved, i).Value = Var(direct, i).Value;
    // Three unknowns are moved off the direct result, so the solver has to come back to it and
    // cannot pass by standing still.
    Set(solved, {{W2::TSA, 85.0}, {W2::HUMSA, 0.012}, {W2::E_NETS, 0.5}});
    comptest::ComponentHarness h(solved);
    h.FreeAll();
    // The system must be square: 28 unknowns for 28 rows.
    ASSERT_EQ(h.Columns().size(), 28u);
    // The enthalpies come from tables: the rows settle to about 1e-3.
    ASSERT_TRUE(h.Solve(1e-2, 60));
    // The direct model takes the supply cp from its first pass: a few
    // thousandths of a degree.
    EXPECT_NEAR(Var(solved, W2::TSA).Value, Var(direct, W2::TSA).Value, 0.01);
    EXPECT_NEAR(Var(solved, W2::HUMSA).Value, Var(direct, W2::HUMSA).Value, 1e-6);
    EXPECT_NEAR(Var(solved, W2::TEA).Value, Var(direct, W2::TEA).Value, 0.05);
    EXPECT_NEAR(Var(solved, W2::E_NETS).Value, Var(direct, W2::E_NETS).Value, 1e-3);
    EXPECT_NEAR(Var(solved, W2::E_TOT).Value, Var(direct, W2::E_TOT).Value, 1e-3);
    // Rows R21, R26 and R27 (dry air, moisture, energy) close; the energy
    // row to the table noise of the enthalpies, 0.01 of some 10^5 Btu/h.
    solved.CalcResiduals();
    EXPECT_NEAR(solved.GetResidual(21), 0.0, 1e-9);
    EXPECT_NEAR(solved.GetResidual(26), 0.0, 1e-6);
    EXPECT_NEAR(solved.GetResidual(27), 0.0, 0.01);
    // The hand form: TSA = TOA - es (Cmin / CSA)(TOA - TRA).
    const double cpS = FluidCp(Var(solved, W2::TSA).Value, Var(solved, W2::RHSA).Value, Var(solved, W2::PSA).Value, 0, 1);
    const double cpR = FluidCp(75, Var(solved, W2::RHRA).Value, 14.70, 0, 1);
    const double ms = Var(solved, W2::Mf_SA).Value, mr = Var(solved, W2::Mf_RA).Value;
    // This is Cmin / CSA. With the supply as minimum it is 1 and TSA = 95 - 0.75 * 20 = 80; with
    // the return as minimum it is below 1, and the supply leaves warmer.
    const double ratio = returnIsMinimum ? cpR * mr / (cpS * ms) : 1.0;
    EXPECT_NEAR(Var(solved, W2::TSA).Value, 95.0 - 0.75 * ratio * 20.0, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(MinimumSide, RatedWheelSides, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param ? "Return" : "Supply"; });

TEST(RatedWheel, InactiveWheelPassesTheAirThroughWithZeroCapacities)
{
    EnergyWheel002 w;
    RatedInputs(w);
    w.SetActive(false);
    ASSERT_EQ(w.LetCoefficients(), 0);
    EXPECT_EQ(w.ProcessOutputs(), 0);
    // Humidity ratios of the two inlets from dry bulb, wet bulb and pressure. The inactive wheel
    // must hand them on unchanged, so the outlets are compared with them directly.
    const double woa = MoistAirProperty(95, 78, 14.696, 7, 3), wra = MoistAirProperty(75, 62.5, 14.70, 7, 3);
    auto v = [&](int i) { return Var(w, i).Value; };
    EXPECT_DOUBLE_EQ(v(W2::TSA), 95);
    EXPECT_DOUBLE_EQ(v(W2::HUMSA), woa);
    // The outlet keeps the inlet pressure: the given drops of 0.5 and 0.6 do not apply to a wheel
    // that is off.
    EXPECT_DOUBLE_EQ(v(W2::PSA), 14.696);
    EXPECT_DOUBLE_EQ(v(W2::TEA), 75);
    EXPECT_DOUBLE_EQ(v(W2::HUMEA), wra);
    EXPECT_DOUBLE_EQ(v(W2::PEA), 14.70);
    // Both flows are the net ones. The 2 % carry-over and the OACF of 1.03, which raise the flows
    // of a running wheel, have no part here.
    EXPECT_DOUBLE_EQ(v(W2::Mf_SA), 4500);
    EXPECT_DOUBLE_EQ(v(W2::Mf_EA), 3600);
    for (int i : {W2::WSensCapa, W2::Capacity, W2::REMOVRATE}) {
        EXPECT_EQ(v(i), 0.0);
        EXPECT_TRUE(Var(w, i).Fixed);
    }
    // The handbook's wet-bulb relation at 95 F / 78 F: W = ((1093 - 0.556
    // Twb) Ws(Twb) - 0.240 (T - Twb)) / (1093 + 0.444 T - Twb).
    const double ws = handair::W(78, 1.0, 14.696);
    EXPECT_NEAR(woa, ((1093 - 0.556 * 78) * ws - 0.240 * 17) / (1093 + 0.444 * 95 - 78), 2e-4);
}

TEST(RatedWheel, CoincidentStatesGiveZeroNetEffectivenesses)
{
    EnergyWheel002 w;
    RatedInputs(w);
    // The return inlet is given the outdoor state. The net effectivenesses divide by the
    // differences between the two inlets, which are now zero, and have to come out as 0 and not as
    // NaN.
    Set(w, {{W2::TRA, 95}, {W2::WBRA, 78}, {W2::PRA, 14.696}}, true);
    w.LetCoefficients();
    for (int i : {W2::E_NETS, W2::E_NETL, W2::E_TOT, W2::E_NETT}) {
        EXPECT_EQ(Var(w, i).Value, 0.0) << i;
        EXPECT_TRUE(std::isfinite(Var(w, i).Value));
    }
    EXPECT_DOUBLE_EQ(Var(w, W2::TSA).Value, 95.0);
}

// GoogleTest does not allow TEST and TEST_F in one suite, and RatedWheel is already used with
// TEST, so the tests that read the log need a suite name of their own.
class RatedWheelLog : public LoggedTest {};

TEST_F(RatedWheelLog, AnEatrOfOneIsRefusedAndWritesNothing)
{
    EnergyWheel002 w;
    w.SetErrLog(&log);
    // The supply flow is mns / (1 - X), so a ratio of 1 would divide by zero.
    RatedInputs(w, 1.0);
    // A value the wheel would not compute; finding it unchanged shows that the refusal comes
    // before any output is written.
    Var(w, W2::TSA).Value = -5;
    EXPECT_EQ(w.Calculate(), -1);
    EXPECT_EQ(Var(w, W2::TSA).Value, -5);
    EXPECT_FALSE(Var(w, W2::Mf_SA).Fixed);
    EXPECT_NE(Text().find("EnergyWheel002::Calculate"), std::string::npos);
}

TEST(RatedWheel, AFreeEatrIsGuessedWithoutCarryOverAndTheMinimumSideIsDecided)
{
    EnergyWheel002 w;
    RatedInputs(w);
    Var(w, W2::EATR).SetFixed(false);
    // A leftover far outside the range of a ratio, which the guess has to replace. Carried into
    // mns / (1 - X) it would give a supply flow close to zero.
    Var(w, W2::EATR).Value = -99999.0;
    w.SelfGuess();
    EXPECT_EQ(Var(w, W2::EATR).Value, 0.0);
    EXPECT_TRUE(std::isfinite(Var(w, W2::Mf_SA).Value));
    EXPECT_EQ(w.ReturnIsMinimum(), 1);  // 3600 below 4500
}

// ---- EnergyWheel003 ---------------------------------------------------------

struct MapWheel : EnergyWheel003 {
    // UpdateCounter is not public; through this setter a test can stand at a late refit without
    // running the earlier ones.
    void SetCounter(int k) { UpdateCounter = k; }
};

class WheelMap : public LoggedTest {
protected:
    // Puts a title line before the records, because the reader takes its first record from the
    // second line. Returns the path in the form ReadCoilCoefficients expects.
    std::string Write(const std::string& rows)
    {
        const auto path = dir.Path() / "wheel.map";
        miratest::WriteFile(path, "A synthetic wheel map !\n" + rows);
        return path.string();
    }
    // A wheel at 1000 SCFM each way, its effectivenesses fixed at 0.5.
    void Ready(MapWheel& w)
    {
        w.SetErrLog(&log);
        RatedInputs(w, 0.0);
        // Equal flows of 1000 SCFM and an OACF of 1 keep the arithmetic of the map tests plain,
        // and the 0.5 differs from the fitted values, so a refit shows.
        Set(w, {{W2::SCFMNRET, 1000}, {W2::OACF, 1.0}, {W2::E_SEN, 0.5}, {W2::E_LAT, 0.5}}, true);
        // These four are set but left free, as results of a solve would be. The supply outlet
        // pressure serves the test in which the drop follows from the pressures.
        Set(w, {{W2::Mf_SA, 4500}, {W2::Mf_RA, 4500}, {W2::PSA, 14.678}, {W2::PEA, 14.68}});
    }
};

TEST_F(WheelMap, RowsGoToTheirSlotsAndAFurtherRowOverwritesTheLast)
{
    MapWheel w;
    w.SetErrLog(&log);
    // The records cover separators, lower case, a row too many, numbers past the end, an unknown
    // key and a key without numbers. None of them makes the reader fail.
    const std::string file = Write(
        "T, 1, 2, 0, 0, 0.1 !\nt; 3; 4 ! lower case\nT, 5, 6, 7 ! a third T row\n"
        "P, 0, 0, 0, 0, 0.1, 0.002, 1e-6, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 25 ! 26 numbers\n"
        "E, 1 !\nX, 1, 2 ! not a key of the map\nS ! a key alone\n");
    ASSERT_EQ(w.ReadCoilCoefficients(file), 0);
    // Element 0 marks a slot as filled, and the numbers of the record start at element 1. The
    // fifth number, 0.1, is therefore at index 5.
    EXPECT_EQ(w.coefT[0][0], 1.0);
    EXPECT_EQ(w.coefT[0][5], 0.1);
    // The third row wrote over the second, keeping what it did not reach.
    EXPECT_EQ(w.coefT[1][1], 5.0);
    EXPECT_EQ(w.coefT[1][3], 7.0);
    EXPECT_EQ(w.coefT[1][5], 0.0);
    EXPECT_EQ(w.coefP[0][7], 1e-6);
    EXPECT_EQ(w.coefP[0][24], 9.0);  // the 24th number; the 25th and 26th are dropped
    EXPECT_EQ(w.coefE[0][0], 1.0);
    // One E record fills the first slot and leaves the mark of the second at 0. The S key without
    // numbers does not fill a slot either.
    EXPECT_EQ(w.coefE[1][0], 0.0);
    EXPECT_EQ(w.coefS[0][0], 0.0);
}

TEST_F(WheelMap, AMissingMapIsARowAndTheWheelKeepsItsValues)
{
    MapWheel w;
    Ready(w);
    // The absent map is reported in the log but does not fail the call. The update then has no
    // rows to fit from, returns 0 and leaves the given 0.5.
    EXPECT_EQ(w.LetCoefficients(), 0);  // Map_File never set
    EXPECT_NE(Text().find("unable to open the map file"), std::string::npos);
    EXPECT_EQ(w.UpdateModel(0), 0);
    EXPECT_EQ(Var(w, W2::E_SEN).Value, 0.5);
}

TEST_F(WheelMap, PressureDropsFollowThePRowOrThePressures)
{
    MapWheel w;
    Ready(w);
    // The four leading zeros come before the coefficients, and the drop is 0.1 + 2e-4 Q + 1e-7 Q *
    // Q. At 1200 SCFM that is 0.1 + 0.24 + 0.144 = 0.484, at 1000 SCFM 0.4, so each side uses its
    // own flow.
    w.ReadCoilCoefficients(Write("P, 0, 0, 0, 0, 0.1, 2e-4, 1e-7 !\n"));
    Set(w, {{W2::SCFMNSUP, 1200}}, true);
    w.UpdateModel(0);
    EXPECT_NEAR(Var(w, W2::DP_SUPPLY).Value, 0.1 + 2e-4 * 1200 + 1e-7 * 1200 * 1200, 1e-12);
    EXPECT_NEAR(Var(w, W2::DP_RETURN).Value, 0.1 + 2e-4 * 1000 + 1e-7 * 1000 * 1000, 1e-12);

    MapWheel free;
    Ready(free);
    // With no P row read and the drop free, the update takes it from the pressures: 0.018 /
    // 0.03613 = 0.498.
    Var(free, W2::DP_SUPPLY).SetFixed(false);
    free.UpdateModel(0);
    EXPECT_NEAR(Var(free, W2::DP_SUPPLY).Value, (14.696 - 14.678) / 0.03613, 1e-12);
}

TEST_F(WheelMap, TheReturnTemperatureSelectsTheSensibleRow)
{
    struct Case {
        double TRA, Sensible;
    };
    // Rows for 0 .. 50 F and 50.5 .. 120 F; 130 F lies outside both.
    const Case cases[] = {{40, 0.6}, {50, 0.6}, {50.5, 0.8}, {75, 0.8}, {130, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.TRA);
        MapWheel w;
        Ready(w);
        w.ReadCoilCoefficients(Write("S, 0, 50, 0, 0, 0.6 !\nS, 50.5, 120, 0, 0, 0.8 !\n"));
        Set(w, {{W2::TRA, c.TRA}}, true);
        w.UpdateModel(0);
        EXPECT_NEAR(Var(w, W2::E_SEN).Value, c.Sensible, 1e-12);
    }
}

TEST(WheelMapRules, TheEffectivenessFactorRules)
{
    struct Case {
        double b, c, TRA, t;
    };
    // 1000 against 1000.05 counts as equal, since it gives 0.98 and not the 0.985 of 800 against
    // 1000. The last case puts 32 F itself on the cold side: 0.84, as at 20 F, and not 0.88 as at
    // 40 F.
    const Case cases[] = {
        {1000, 1000, 40, 1.0},           {1000, 800, 40, 0.8 + 0.08}, {800, 1000, 40, 1.0},
        {1000, 1000.05, 20, 0.98},       {800, 1000, 20, 0.985},      {1000, 800, 20, 0.8 + 0.04},
        {1000, 800, 32, 0.8 + 0.04},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(EnergyWheel003::EffFactorRule(c.b, c.c, c.TRA), c.t, 1e-12) << c.b << " " << c.c << " " << c.TRA;
}

TEST_F(WheelMap, AComputedFactorIsStoredAndMultipliesTheFits)
{
    MapWheel w;
    Ready(w);
    // The factor is made a free output, so that the update computes it from the flows and the
    // return temperature. It comes back fixed, and the sensible fit becomes 0.6 * 0.98 = 0.588.
    Var(w, W2::EffFactor).Kind = 'o';
    Var(w, W2::EffFactor).SetFixed(false);
    w.ReadCoilCoefficients(Write("S, -100, 200, 0, 0, 0.6 !\n"));
    Set(w, {{W2::TRA, 20}}, true);  // equal flows at 20 F: 0.98
    EXPECT_EQ(w.UpdateModel(0), 1);
    EXPECT_NEAR(Var(w, W2::EffFactor).Value, 0.98, 1e-12);
    EXPECT_TRUE(Var(w, W2::EffFactor).Fixed);
    EXPECT_NEAR(Var(w, W2::E_SEN).Value, 0.6 * 0.98, 1e-12);
}

TEST_F(WheelMap, TheRefitReportsAChangeThenSettles)
{
    MapWheel w;
    Ready(w);
    // One constant row for each fitted quantity, all holding at the state of Ready. The sensible
    // value goes from 0.5 to 0.75, which is enough for the update to report a change.
    w.ReadCoilCoefficients(Write("S, -100, 200, 0, 0, 0.75 !\nL, -100, 200, 0, 0, 0.7 !\n"
                                 "O, -100, 100, 0, 0, 1.02 !\nE, -100, 100, -1e9, 1e9, 3 !\n"));
    EXPECT_EQ(w.UpdateModel(0), 1);
    EXPECT_EQ(w.GetUpdateCounter(), 1);
    EXPECT_NEAR(Var(w, W2::E_SEN).Value, 0.75, 1e-12);
    EXPECT_NEAR(Var(w, W2::E_LAT).Value, 0.70, 1e-12);
    EXPECT_NEAR(Var(w, W2::OACF).Value, 1.02, 1e-12);
    EXPECT_NEAR(Var(w, W2::EATR).Value, 0.03, 1e-12);  // percent
    // At the same inputs the fits repeat themselves, so the update returns 0 and the counter does
    // not move; it counts refits that changed something.
    EXPECT_EQ(w.UpdateModel(0), 0);
    EXPECT_EQ(w.GetUpdateCounter(), 1);
}

TEST_F(WheelMap, LateAveragingNeverMixesInAMissingPreviousValue)
{
    MapWheel w;
    Ready(w);
    // The S rows leave 130 F uncovered while the L row holds there, so one update can change the
    // latent value and still find no sensible one.
    w.ReadCoilCoefficients(Write("S, 0, 50, 0, 0, 0.6 !\nS, 60, 120, 0, 0, 0.7 !\nL, -100, 200, 0, 0, 0.65 !\n"));
    Set(w, {{W2::TRA, 130}}, true);  // no S row holds
    w.SetCounter(3);
    ASSERT_EQ(w.UpdateModel(0), 1);  // the latent fit changes; the sensible has no value
    // -1 marks a quantity that has not been fitted yet. It must not enter an average as if it were
    // an effectiveness.
    EXPECT_EQ(w.prevSensible, -1.0);
    // At this count the refit averages with the previous value, so the two updates below differ
    // only in whether a previous value exists.
    w.SetCounter(20);
    Set(w, {{W2::TRA, 75}}, true);
    ASSERT_EQ(w.UpdateModel(0), 1);
    EXPECT_NEAR(Var(w, W2::E_SEN).Value, 0.7, 1e-12);  // not (0.7 - 1) / 2
    // A quantity with a previous value is averaged.
    Set(w, {{W2::TRA, 40}}, true);
    ASSERT_EQ(w.UpdateModel(0), 1);
    // The row at 40 F gives 0.6 and the previous value is 0.7, so the average is 0.65. That the L
    // row has the same number is a coincidence of the data.
    EXPECT_NEAR(Var(w, W2::E_SEN).Value, 0.65, 1e-12);
}

TEST_F(WheelMap, HeldAtZeroEffectivenessOrWithoutFlowTheWheelIsNotRefitted)
{
    MapWheel w;
    Ready(w);
    w.ReadCoilCoefficients(Write("S, -100, 200, 0, 0, 0.75 !\n"));
    // Both effectivenesses fixed at zero hold the wheel out of action. The S row would give 0.75,
    // so a value still at 0 shows that the refit was passed over.
    Set(w, {{W2::E_SEN, 0.0}, {W2::E_LAT, 0.0}}, true);
    EXPECT_EQ(w.UpdateModel(0), 0);
    EXPECT_EQ(Var(w, W2::E_SEN).Value, 0.0);

    MapWheel dry;
    Ready(dry);
    dry.ReadCoilCoefficients(Write("S, -100, 200, 0, 0, 0.75 !\n"));
    // A return flow of zero is a state the fits are not applied to: the update returns 0, keeps
    // 0.5 and writes a row that says why.
    Set(dry, {{W2::SCFMNRET, 0.0}}, true);
    EXPECT_EQ(dry.UpdateModel(0), 0);
    EXPECT_EQ(Var(dry, W2::E_SEN).Value, 0.5);
    EXPECT_NE(Text().find("no refit of the wheel map at zero flow"), std::string::npos);
}

// ---- DessicantWheel001 ------------------------------------------------------

TEST(DesiccantPotentials, PublishedValuesAt77FAndW001)
{
    // Each tolerance is half a unit of the last digit quoted. The enthalpy can be followed by hand
    // at 25 C: (1.006 * 25 + 0.01 * (2501 + 1.805 * 25)) / 2.326 = 21.759.
    EXPECT_NEAR(DessicantWheel001::TWtoF1(77, 0.01), -0.50727, 5e-6);
    EXPECT_NEAR(DessicantWheel001::TWtoF2(77, 0.01), -0.016178, 5e-7);
    EXPECT_NEAR(DessicantWheel001::Enthalpy(77, 0.01), 21.759, 5e-4);
}

using D = DessicantWheel001;

// Fixes the inputs of the direct solve: process air at 80 F and 0.012 against regeneration air at
// 200 F and 0.010. The flows differ by default; a test passes 4500 when the two streams should
// mirror each other.
void DesiccantInputs(D& w, double e1, double e2, double mr = 4000)
{
    Set(w,
        {{D::PROC_EFFECT, e1}, {D::REGEN_EFFECT, e2}, {D::Mf_process, 4500}, {D::Mf_regeneration, mr},
         {D::TIN_PROCESS, 80}, {D::HUMIN_PROCESS, 0.012}, {D::TIN_REGEN, 200}, {D::HUMIN_REGEN, 0.010},
         {D::PATM, 14.696}},
        true);
}

TEST(DesiccantWheel, NoEffectivenessKeepsTheInletsAndFullEffectivenessTakesTheRegenerationState)
{
    D w;
    DesiccantInputs(w, 0.0, 0.0, 4500);
    ASSERT_EQ(w.Calculate(), 0);
    // The search stops within 1e-4 of the potentials.
    EXPECT_NEAR(w.LastOutlet().Tpo, 80, 0.1);
    EXPECT_NEAR(w.LastOutlet().Wpo, 0.012, 1e-5);
    EXPECT_NEAR(w.LastOutlet().Wro, 0.010, 1e-5);
    EXPECT_NEAR(w.LastOutlet().Tro, 200, 0.1);
    // Full effectiveness: the regeneration inlet's state meets the rows,
    // and with equal flows the regeneration stream leaves at the process
    // inlet's.
    DesiccantInputs(w, 1.0, 1.0, 4500);
    // The limiting state is written in by hand and the rows are evaluated on it, so this half does
    // not depend on the search in Calculate. The outlets are the inlets exchanged, which closes
    // the balances only at equal flows.
    Set(w, {{D::TOUT_PROCESS, 200}, {D::HUMOUT_PROCESS, 0.010}, {D::TOUT_REGEN, 80}, {D::HUMOUT_REGEN, 0.012},
            {D::F1IN_PROCESS, D::TWtoF1(80, 0.012)}, {D::F2IN_PROCESS, D::TWtoF2(80, 0.012)},
            {D::F1IN_REGEN, D::TWtoF1(200, 0.010)}, {D::F2IN_REGEN, D::TWtoF2(200, 0.010)},
            {D::F1OUT_PROCESS, D::TWtoF1(200, 0.010)}, {D::F2OUT_PROCESS, D::TWtoF2(200, 0.010)}});
    w.CalcResiduals();
    for (int r = 0; r < 10; ++r) EXPECT_NEAR(w.GetResidual(r), 0.0, 1e-9) << r;
}

TEST(DesiccantWheel, TheDirectSolveMeetsTheResidualRows)
{
    D w;
    DesiccantInputs(w, 0.3, 0.3);
    ASSERT_EQ(w.Calculate(), 0);
    // The solution is read from LastOutlet and put into the variables by hand, together with the
    // potentials, because the rows are evaluated from the variables.
    const D::Outlet o = w.LastOutlet();
    Set(w, {{D::TOUT_PROCESS, o.Tpo}, {D::HUMOUT_PROCESS, o.Wpo}, {D::TOUT_REGEN, o.Tro}, {D::HUMOUT_REGEN, o.Wro}});
    Set(w, {{D::F1IN_PROCESS, D::TWtoF1(80, 0.012)}, {D::F2IN_PROCESS, D::TWtoF2(80, 0.012)},
            {D::F1IN_REGEN, D::TWtoF1(200, 0.010)}, {D::F2IN_REGEN, D::TWtoF2(200, 0.010)},
            {D::F1OUT_PROCESS, D::TWtoF1(o.Tpo, o.Wpo)}, {D::F2OUT_PROCESS, D::TWtoF2(o.Tpo, o.Wpo)}});
    w.CalcResiduals();
    // The first six rows compare potentials with the same closed forms used to set them, so they
    // close to rounding. Rows 6 and 7 carry the effectivenesses and close only as far as the
    // search, 1e-4.
    for (int r = 0; r < 6; ++r) EXPECT_NEAR(w.GetResidual(r), 0.0, 1e-12) << r;
    EXPECT_NEAR(w.GetResidual(6), 0.0, 1e-4);
    EXPECT_NEAR(w.GetResidual(7), 0.0, 1e-4);
    EXPECT_NEAR(w.GetResidual(8), 0.0, 1e-9);
    // The search error reaches the energy row multiplied by the regeneration flow, so the
    // tolerance is scaled to match: 1e-4 * 4000 * 0.25 = 0.1.
    EXPECT_NEAR(w.GetResidual(9), 0.0, 1e-4 * 4000 * 0.25);
}

class DesiccantLog : public LoggedTest {};

TEST_F(DesiccantLog, NoRegenerationFlowIsRefusedWithARow)
{
    D w;
    w.SetErrLog(&log);
    DesiccantInputs(w, 0.3, 0.3, 0.0);
    EXPECT_EQ(w.Calculate(), -1);
    // The outlet of a new wheel is zero and must still be so: the refusal comes before the search
    // stores a result.
    EXPECT_EQ(w.LastOutlet().Tpo, 0.0);
    EXPECT_NE(Text().find("no regeneration flow"), std::string::npos);
}

}  // namespace

namespace {

class WheelCross : public LoggedTest {};

// An effectiveness above 1 puts an outlet beyond the other inlet: a state
// no wheel reaches, written once as a warning after the solve.
TEST_F(WheelCross, AnOutletBeyondBothInletsIsAWarningRow)
{
    struct Case {
        double Tpo, Tro;
        bool Warned;
    };
    // The inlets are 95 and 75. An outlet of 74 lies below both and 96 above both, while the last
    // case puts the outlets exactly on the opposite inlets, the limit of a perfect wheel, and
    // gives no warning.
    const Case cases[] = {{82, 88, false}, {74, 88, true}, {82, 96, true}, {75, 95, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Tpo);
        SensibleWheel001 s;
        s.SetErrLog(&log);
        Set(s, kBaseState);
        Set(s, {{W1::TOUT_PROCESS, c.Tpo}, {W1::TOUT_REGEN, c.Tro}});
        EXPECT_EQ(s.UpdateModel(0), 0);
        // The second call, with a different argument, must not repeat the row: four wheels are
        // updated twice and two rows are expected in all.
        EXPECT_EQ(s.UpdateModel(1), 0);
    }
    const std::string text = Text();
    std::size_t rows = 0;
    for (std::size_t at = text.find("a temperature cross"); at != std::string::npos;
         at = text.find("a temperature cross", at + 1))
        ++rows;
    EXPECT_EQ(rows, 2u);  // once per wheel that crossed
    EXPECT_NE(text.find("SensibleWheel001::UpdateModel"), std::string::npos);
    EXPECT_NE(text.find("TOUT_REGEN = 96"), std::string::npos);
}

}  // namespace

namespace {

class DesiccantCross : public LoggedTest {};

TEST_F(DesiccantCross, AnOutletBeyondBothInletsIsAWarningRow)
{
    D w;
    w.SetErrLog(&log);
    DesiccantInputs(w, 0.3, 0.3);
    // Both outlets lie between the inlets of 80 and 200, so this first update must not write a
    // row. The 210 set afterwards is above both.
    Set(w, {{D::TOUT_PROCESS, 120}, {D::TOUT_REGEN, 160}});
    EXPECT_EQ(w.UpdateModel(0), 0);
    Set(w, {{D::TOUT_PROCESS, 210}});
    EXPECT_EQ(w.UpdateModel(0), 0);
    EXPECT_EQ(w.UpdateModel(1), 0);
    const std::string text = Text();
    EXPECT_NE(text.find("TOUT_PROCESS = 210"), std::string::npos);
    // The first and the last occurrence are the same position, so the warning stands once although
    // the update ran twice after the cross.
    EXPECT_EQ(text.find("a temperature cross"), text.rfind("a temperature cross"));
}

}  // namespace

namespace {

class WheelMapFaults : public LoggedTest {};

// A record the reader refuses ends the reading like an exception: its row,
// and the rows read before it stay; a word among the numbers repeats the
// number before it, with a warning row.
TEST_F(WheelMapFaults, ATooLongRecordStopsTheReadingAndKeepsTheRowsBefore)
{
    EnergyWheel003 w;
    w.SetErrLog(&log);
    const auto path = dir.Path() / "long.map";
    // The S record has the word x as its sixth entry, the T record is a single number of 1200
    // digits, and the L record after it is well formed, to show that reading really ends at the T
    // record.
    miratest::WriteFile(path, "A wheel map !\nS, 0, 50, 0, 0, 0.6, x !\nT, " + std::string(1200, '1') +
                                  " !\nL, 0, 50, 0, 0, 0.7 !\n");
    EXPECT_EQ(w.ReadCoilCoefficients(path.string()), -1);
    EXPECT_EQ(w.coefS[0][0], 1.0);
    EXPECT_EQ(w.coefS[0][6], 0.6);  // "x" took the 0.6 before it
    // Neither slot is marked as filled: the T record was refused before it was stored, and the L
    // record was not reached.
    EXPECT_EQ(w.coefT[0][0], 0.0);
    EXPECT_EQ(w.coefL[0][0], 0.0);
    const std::string text = Text();
    EXPECT_NE(text.find("record too long"), std::string::npos);
    EXPECT_NE(text.find("Warning!"), std::string::npos);
}

TEST(WheelRecords, TemperaturesReachWinterAirAndTheCountsAreTheFamilys)
{
    // The expected size of one wheel class, and the indices of the temperatures whose lower limit
    // is checked.
    struct Case {
        std::function<std::unique_ptr<Component001>()> Make;
        int Parameters, Variables, Rows;
        std::vector<int> Temperatures;
    };
    const std::vector<int> base = {2, 3, 8, 9, 18, 19, 20, 21};
    const Case cases[] = {
        {[] { return std::make_unique<EnergyWheel001>(); }, 1, 28, 14, base},
        {[] { return std::make_unique<SensibleWheel001>(); }, 1, 31, 16, {2, 3, 8, 9, 30}},
        {[] { return std::make_unique<DessicantWheel002>(); }, 1, 32, 18, {2, 9, 30}},
        {[] { return std::make_unique<EnergyWheel002>(); }, 1, 51, 28, base},
        {[] { return std::make_unique<EnergyWheel003>(); }, 2, 53, 28, base},
        {[] { return std::make_unique<DessicantWheel001>(); }, 1, 19, 10, {4, 5, 8, 9}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Component001> w = c.Make();
        SCOPED_TRACE(w->GetTypeID());
        EXPECT_EQ(w->GetParameterCount(), c.Parameters);
        EXPECT_EQ(w->GetSolvVariableCount(), c.Variables);
        EXPECT_EQ(w->GetResidualCount(), c.Rows);
        // A limit of -1000 keeps outdoor temperatures below 0 F from being cut off during a solve.
        for (int t : c.Temperatures) EXPECT_EQ(Var(*w, t).Lower, -1000.0) << t;
        // Only the rated wheels take part in direct calculation.
        const bool rated = w->GetTypeID() == 102 || w->GetTypeID() == 103;
        EXPECT_EQ(w->IsReducible(), rated);
    }
    EnergyWheel002 rated;
    // The factor turns a pressure drop into the unit of the pressures. For the rated wheels a drop
    // of 0.5 is 0.5 * 0.03613 = 0.018; the plain wheel gives its drop in the pressure unit
    // already, hence 1.
    EXPECT_DOUBLE_EQ(rated.DpFactor(), 0.03613);
    // The rated wheel takes twelve of the fourteen base rows and adds sixteen of its own, which
    // makes the 28 in the table above.
    EXPECT_EQ(rated.BaseRowCount(), 12);
    EnergyWheel001 plain;
    EXPECT_DOUBLE_EQ(plain.DpFactor(), 1.0);
    EXPECT_EQ(plain.BaseRowCount(), 14);
}

}  // namespace
