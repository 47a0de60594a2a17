// The heat-transfer lines, the expansion devices and the accumulators on the
// bundled R410A tables: their partials through the shared harness at
// two-phase and superheated (or subcooled) states, their balances, their
// refits and the input checks, against relations written out here and the
// property front end.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <type_traits>
#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "base/InstallFolder.h"
#include "components/refrigerant/Accumulator.h"
#include "components/refrigerant/EnglishFluid.h"
#include "components/refrigerant/ExpansionDevice.h"
#include "components/refrigerant/HeatLines.h"
#include "properties/fluids/RefrObj003.h"
#include "tests/components/R410AStates.h"
#include "tests/support/ComponentHarness.h"
#include "tests/support/TestSupport.h"

namespace {

using comptest::ComponentHarness;

// The units argument for table calls in psia, F and Btu/lb. Calls that work in kPa pass 1 instead,
// as the specific volumes in InletQualitiesTable do, so the two must not be mixed within one
// state.
constexpr int kEnglish = 2;

// One R410A table object for the components under test.
RefrObj003& Fluid()
{
    // The table is loaded on the first call and then shared by every component in the file. A load
    // that fails leaves ready false, so the next caller tries again. The concentration is set on
    // each call, because the one object could still carry another setting from earlier use.
    static RefrObj003 fluid;
    static bool ready = false;
    if (!ready) {
        fluid.LetPath(ReadInstallFolder());
        ready = fluid.LetFluid("R410A") == 0;
    }
    fluid.LetConcentration("R410A", -1.0);
    return fluid;
}

// The reference side of the comparisons, built on first use and kept for the whole run. The
// partials test asks its Ok() before it relies on anything else.
reftest::Properties& Props()
{
    static reftest::Properties p;
    return p;
}

// Writes the values to solver variables 0, 1, 2 and so on, and leaves the later ones and every
// Fixed flag as they were. The ok result is not looked at, so a list must be no longer than the
// component's variables.
void Set(Component001& c, const std::vector<double>& values)
{
    for (std::size_t i = 0; i < values.size(); ++i) {
        bool ok = false;
        c.GetSolvVariable(static_cast<int>(i), ok).Value = values[i];
    }
}

// Fills both the real and the integer form, the latter by truncation, so that switches such as
// Substance or SIZEORIFICE read the same number whichever form the component uses.
void Param(Component001& c, int index, double value)
{
    bool ok = false;
    Parameter& p = c.GetParameter(index, ok);
    p.Value = value;
    p.IntValue = static_cast<int>(value);
}

// Hands out a reference into the component, so a test can change the value or the Fixed flag in
// place. It is good only as long as the component lives.
SolvVariable& Var(Component001& c, int index)
{
    bool ok = false;
    return c.GetSolvVariable(index, ok);
}

// Builds a component with the same table on side 0 and side 1. Parameters still have to be set and
// LetCoefficients run afterwards, in that order. The component goes on writing to the log after
// this returns, so the log has to be declared before the component and outlive it.
template <class T>
std::unique_ptr<T> OnR410A(ErrLog& log)
{
    auto c = std::make_unique<T>();
    c->SetFluidObject(&Fluid(), 0);
    c->SetFluidObject(&Fluid(), 1);
    c->SetSubstanceName0("R410A");
    c->SetSubstanceName1("R410A");
    c->SetErrLog(&log);
    return c;
}

// The line parameters 0-4: 10 ft of 0.05 ft tube, 2 psid at 400 lb/h, N 1.8.
void LineParameters(Component001& c)
{
    // With these values the flow coefficient is 2 / 400^1.8, about 4.1e-5, which the refit tests
    // write out again. A change here has to be carried over to them.
    Param(c, 0, 10.0);
    Param(c, 1, 0.05);
    Param(c, 2, 2.0);
    Param(c, 3, 400.0);
    Param(c, 4, 1.8);
}

// ---- Partials and balances ----------------------------------------------------------

struct PartialsCase {
    // Also the suffix of the generated test name, so it must be unique and hold only letters and
    // digits.
    std::string Name;
    // A factory and not a finished component: both tests build their own from it, with their own
    // log, so a solve in one cannot disturb the other.
    std::function<std::unique_ptr<Component001>(ErrLog&)> Make;
    // Names the columns and rows to be compared with a one-sided difference of a given step; an
    // empty one leaves the harness at its defaults.
    comptest::PartialsOptions Options{};
    std::vector<int> Unknowns{};  // solved from the class's rows for the balances
    // The variables counted as heat leaving the component when the energy balance is drawn up.
    std::vector<int> HeatOut{};
};

// Makes a failing case show its name where GoogleTest would otherwise print the bytes of the
// struct.
void PrintTo(const PartialsCase& c, std::ostream* out) { *out << c.Name; }

// The property rows' forward differences: pressure and enthalpy columns.
comptest::PartialsOptions Forward(double pressureStep, std::vector<int> rows)
{
    // The inlet and outlet columns get the same step and the same row list. The enthalpy step is
    // 0.1 for every class, while the pressure step is the caller's.
    comptest::PartialsOptions o;
    for (int v : {LineLoss001::P_in, LineLoss001::P_out}) o.Forward.push_back({v, pressureStep, rows});
    for (int v : {LineLoss001::H_in, LineLoss001::H_out}) o.Forward.push_back({v, 0.1, rows});
    return o;
}

// Two-phase (quality near 0.5 at 150 psia) and superheated (at 350 psia)
// states of a line: MR, H_in, H_out, P_in, P_out, DP, DH, DQ, DP_Adj.
const std::vector<double> kTwoPhase = {400, 140, 139, 150, 149, 1, 1, 400, 1};
// The nine numbers agree with each other: 350 - 348 = 2 for DP, 200 - 197 = 3 for DH and 300 * 3 =
// 900 for DQ. Several tests below use the means, 349 psia and 198.5 Btu/lb, so editing a state
// here changes their expected values too.
const std::vector<double> kVapour = {300, 200, 197, 350, 348, 2, 3, 900, 1.1};

// Returns a closure that owns copies of both lists, since the case table is filled at start-up and
// the closure runs much later. No table is loaded until a test calls it. The list more holds what
// the class adds after the nine common line variables.
template <class T>
std::function<std::unique_ptr<Component001>(ErrLog&)> HeatLine(std::vector<double> state, std::vector<double> more)
{
    return [state, more](ErrLog& log) -> std::unique_ptr<Component001> {
        auto c = OnR410A<T>(log);
        LineParameters(*c);
        Param(*c, 5, -1.0);
        // The index belongs to LineLoss005, so the other line classes must not receive this value.
        if constexpr (std::is_same_v<T, LineLoss005>) Param(*c, LineLoss005::UHEAT, 2.0);
        // EXPECT and not ASSERT, because an ASSERT returns without a value and would not compile
        // in a function that returns a component.
        EXPECT_EQ(c->LetCoefficients(), 0) << log.GetText();
        std::vector<double> all = state;
        all.insert(all.end(), more.begin(), more.end());
        Set(*c, all);
        return c;
    };
}

// The vessel counterpart of HeatLine. The class decides which extra parameters are set, and
// fixedCharge decides whether the charge is an input or an unknown.
template <class T>
std::function<std::unique_ptr<Component001>(ErrLog&)> Vessel(std::vector<double> state, std::vector<double> more,
                                                              bool fixedCharge)
{
    return [state, more, fixedCharge](ErrLog& log) -> std::unique_ptr<Component001> {
        auto c = OnR410A<T>(log);
        LineParameters(*c);
        // The fixed-charge test divides the same 0.2 by specific volumes to find the range of
        // charges, so the two numbers must stay equal.
        Param(*c, Accumulator001::InnerVolume, 0.2);
        // Below zero it stands for a quality, here 0.9. With a free charge the same -0.9 comes
        // back in SUPSUB.
        Param(*c, Accumulator001::ExitQuality, -0.9);
        // is_base_of is also true for Accumulator002 itself, so that class and those derived from
        // it get the J-pipe's hole height and diameters.
        if constexpr (std::is_base_of_v<Accumulator002, T>) {
            Param(*c, Accumulator002::HDIS, 0.3);
            Param(*c, Accumulator002::DIA0, 0.002);
            Param(*c, Accumulator002::DIA1, 0.002);
            Param(*c, 9, -1.0);
        } else {
            Param(*c, 7, -1.0);
            Param(*c, Accumulator004::UHEAT, 1.5);
            Param(*c, Accumulator004::AHEAT, 4.0);
        }
        EXPECT_EQ(c->LetCoefficients(), 0) << log.GetText();
        std::vector<double> all = state;
        all.insert(all.end(), more.begin(), more.end());
        Set(*c, all);
        // Chooses the kind of charge row under test. A free charge gives the two-phase charge
        // balance; a fixed one outside the vessel's range gives a row that holds the vapour ratio
        // at its limit.
        Var(*c, Accumulator001::CHARG).SetFixed(fixedCharge);
        return c;
    };
}

// Builds an expansion device on its default geometry. The coefficient is written last, after
// LetCoefficients and the state.
template <class T>
std::function<std::unique_ptr<Component001>(ErrLog&)> Device(std::vector<double> state)
{
    return [state](ErrLog& log) -> std::unique_ptr<Component001> {
        auto c = OnR410A<T>(log);
        EXPECT_EQ(c->LetCoefficients(), 0);
        Set(*c, state);
        // A fitted coefficient, as after the first refit.
        bool ok = false;
        // 220 psid at 500 lb/h gives 8.8e-4 in DP = K m^2. The valve's case has 200 psid at 450
        // lb/h and does not lie on this law, which is no matter: partials are compared at the
        // state as given, and the balance test solves for the state first.
        c->GetReducedVariable(0, ok).Value = 220.0 / (500.0 * 500.0);
        return c;
    };
}

comptest::PartialsOptions LineLoss003Options()
{
    // The same layout as Forward for rows 4 and 5, but with a pressure step of 0.01 where the
    // other classes use 0.1.
    comptest::PartialsOptions o;
    for (int v : {LineLoss001::P_in, LineLoss001::P_out}) o.Forward.push_back({v, 0.01, {4, 5}});
    for (int v : {LineLoss001::H_in, LineLoss001::H_out}) o.Forward.push_back({v, 0.1, {4, 5}});
    return o;
}

// The tables' T(h) in the dome is flat, so the two-phase rows are checked
// at their own state; the vapour ones where T moves with h.
const PartialsCase kPartials[] = {
    {"LineLoss003TwoPhase", HeatLine<LineLoss003>(kTwoPhase, {60, 59, 1, 0}), LineLoss003Options(),
     {LineLoss001::H_out, LineLoss001::P_out, LineLoss001::DP, LineLoss001::DH, LineLoss003::TIN1, LineLoss003::TOUT1,
      LineLoss003::DT},
     {LineLoss002::DQ}},
    {"LineLoss003Vapour", HeatLine<LineLoss003>(kVapour, {120, 118, 2, 0}), LineLoss003Options(),
     {LineLoss001::H_out, LineLoss001::P_out, LineLoss001::DP, LineLoss001::DH, LineLoss003::TIN1, LineLoss003::TOUT1,
      LineLoss003::DT},
     {LineLoss002::DQ}},
    {"LineLoss004TwoPhase", HeatLine<LineLoss004>(kTwoPhase, {2.7}), {},
     {LineLoss001::H_out, LineLoss001::P_out, LineLoss001::DP, LineLoss001::DH, LineLoss004::DT}, {LineLoss002::DQ}},
    {"LineLoss005Vapour", HeatLine<LineLoss005>(kVapour, {8, 0, 80, 0, 0, -2}), Forward(0.1, {5}),
     {LineLoss001::H_out, LineLoss001::P_out, LineLoss001::DP, LineLoss001::DH, LineLoss004::DT, LineLoss002::DQ},
     {LineLoss002::DQ}},
    {"LineLoss005TwoPhase", HeatLine<LineLoss005>(kTwoPhase, {3, 0, 70, 0, 0, 1}), Forward(0.1, {5}),
     {LineLoss001::H_out, LineLoss001::P_out, LineLoss001::DP, LineLoss001::DH, LineLoss004::DT, LineLoss002::DQ},
     {LineLoss002::DQ}},
    {"ShortTube001Subcooled", Device<ShortTube001>({500, 105, 105, 350, 130, 220, 0, 0, 1, 0, 0}), {},
     {LineLoss001::H_out, LineLoss001::P_out, LineLoss001::DP, LineLoss002::DQ}},
    {"AdjExpV001TwoPhase", Device<AdjExpV001>({450, 120, 120, 330, 130, 200, 0, 0, 1.2, 8}), {},
     {LineLoss001::H_out, LineLoss001::P_out, LineLoss001::DP, LineLoss002::DQ}},
    {"Accumulator001TwoPhase", Vessel<Accumulator001>(kTwoPhase, {0.4, 5, 10}, false), Forward(0.1, {4}),
     {LineLoss001::H_out, LineLoss001::P_out, LineLoss001::DP, LineLoss002::DQ, Accumulator001::VAPRATIO},
     {LineLoss002::DQ}},
    {"Accumulator001FullOfVapour", Vessel<Accumulator001>(kTwoPhase, {0.4, 0.05, 10}, true), {},
     {LineLoss001::H_out, LineLoss001::P_out, LineLoss001::DP, LineLoss002::DQ, Accumulator001::VAPRATIO},
     {LineLoss002::DQ}},
    {"Accumulator002TwoPhase", Vessel<Accumulator002>(kTwoPhase, {0.4, 5, 10}, false), Forward(0.1, {4}),
     {LineLoss001::H_out, LineLoss001::P_out, LineLoss001::DP, LineLoss002::DQ, Accumulator001::VAPRATIO},
     {LineLoss002::DQ}},
    {"Accumulator004Vapour", Vessel<Accumulator004>(kVapour, {0.4, 5, 10, 70, 0, 0}, false), Forward(0.1, {4, 5}),
     {LineLoss001::H_out, LineLoss001::P_out, LineLoss001::DP, LineLoss001::DH, LineLoss002::DQ,
      Accumulator001::VAPRATIO},
     {LineLoss002::DQ}},
};

// Holds no state of its own. Each entry of the case table runs through both tests below.
class LinesDevicesPartials : public ::testing::TestWithParam<PartialsCase> {};

// Frees every variable so that each column is compared, not only those a usual system would solve
// for. The case's options say where a one-sided step replaces the central one.
TEST_P(LinesDevicesPartials, AnalyticPartialsMatchCentralDifferences)
{
    ASSERT_TRUE(Props().Ok());
    ErrLog log;
    const PartialsCase& c = GetParam();
    std::unique_ptr<Component001> component = c.Make(log);
    ComponentHarness h(*component);
    h.FreeAll();
    const comptest::PartialsReport r = h.CheckPartials(c.Options);
    EXPECT_TRUE(r.Ok) << r.Message;
    // Both counts must equal the component's own. Without them a row that reported no residual or
    // no partials could drop out of the comparison unseen.
    EXPECT_EQ(r.ResidualRows, component->GetResidualCount());
    EXPECT_EQ(r.PartialRows, component->GetResidualCount());
}

// Starts from the case's state, solves the component's own rows for the listed unknowns and then
// checks the balances on the result. The given states are only roughly consistent, so the balances
// mean something only after the solve.
TEST_P(LinesDevicesPartials, SolvedRowsCloseMassAndEnergy)
{
    const PartialsCase& c = GetParam();
    ASSERT_FALSE(c.Unknowns.empty());
    ErrLog log;
    std::unique_ptr<Component001> component = c.Make(log);
    ComponentHarness h(*component);
    // Only these variables may move; the rest keep the values of the state, such as the flow and
    // the inlet enthalpy.
    ASSERT_TRUE(h.Free(c.Unknowns)) << h.Message();
    ASSERT_TRUE(h.Solve(1e-8, 200));
    comptest::ClosureStreams streams = h.PortStreams({0}, {0});
    // The heat given off counts as a stream leaving. In the vapour state, for example, 300 * (200
    // - 197) = 900 has to be matched by DQ, and without this entry the energy would miss by that
    // amount.
    streams.HeatOut = c.HeatOut;
    const comptest::ClosureReport b = h.Closure(streams);
    EXPECT_TRUE(b.Closes(1e-9)) << "mass " << b.Mass << " energy " << b.Energy;
}

INSTANTIATE_TEST_SUITE_P(Classes, LinesDevicesPartials, ::testing::ValuesIn(kPartials),
                         [](const auto& info) { return info.param.Name; });

// ---- Heat-transfer lines ----------------------------------------------------------

struct PresFactorCase {
    // Name is the test suffix, Substance the code put into the parameter, and Factor the pressure
    // factor expected for it.
    const char* Name;
    int Substance;
    double Factor;
};
void PrintTo(const PresFactorCase& c, std::ostream* out) { *out << c.Name; }
class PresFactor : public ::testing::TestWithParam<PresFactorCase> {};

// The factor is worked out in LetCoefficients, so the substance has to be set before that call.
// The same code must also be readable for side 0.
TEST_P(PresFactor, SubstanceSetsTheFactorOnEveryPropertyPressure)
{
    ErrLog log;
    auto line = OnR410A<LineLoss003>(log);
    LineParameters(*line);
    Param(*line, LineLoss003::Substance, GetParam().Substance);
    ASSERT_EQ(line->LetCoefficients(), 0);
    EXPECT_DOUBLE_EQ(line->GetPresFactor(), GetParam().Factor);
    EXPECT_EQ(line->GetSubstanceCode(0), GetParam().Substance);
}

INSTANTIATE_TEST_SUITE_P(Substances, PresFactor,
                         ::testing::Values(PresFactorCase{"Refrigerant", -1, 1.0}, PresFactorCase{"Air", 0, 0.03613},
                                           PresFactorCase{"PropyleneGlycol", 2, 0.43356}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A coolant line whose side got no fluid object (the system could not make
// the coolant) must not reach for one: its property calls answer the
// failed-call sentinel, which fails the run on its rows.
TEST(LineWithoutFluidObject, PropertyCallsAnswerTheFailedSentinel)
{
    ErrLog log;
    LineLoss003 line;
    line.SetErrLog(&log);
    LineParameters(line);
    Param(line, LineLoss003::Substance, 1);
    ASSERT_EQ(line.LetCoefficients(), 0);
    // An exact comparison is right here: the sentinel is handed back as it is, so any arithmetic
    // done on it would show as a difference.
    EXPECT_EQ(line.LineTemperature(20.0, 50.0), RefrPropBase001::kFailed);

    LineLoss005 surface;
    surface.SetErrLog(&log);
    LineParameters(surface);
    Param(surface, LineLoss004::Substance, 1);
    ASSERT_EQ(surface.LetCoefficients(), 0);
    Var(surface, LineLoss001::P_in).Value = 20.0;
    Var(surface, LineLoss001::H_in).Value = 50.0;
    // Run for its side effect, since LineLoss005 fills TREFIN while it evaluates its rows. The
    // return value is left unchecked because the test is about the stored temperature.
    surface.CalcResiduals();
    EXPECT_EQ(Var(surface, LineLoss005::TREFIN).Value, RefrPropBase001::kFailed);
    // The outputs still finish with 0, so a missing coolant shows up in the rows and does not stop
    // the output pass.
    EXPECT_EQ(surface.ProcessOutputs(), 0);
}

// A side without a fluid object (a line's coolant, a compressor's
// alternative refrigerant) binds the missing fluid: every property call the
// refrigerant components make answers the failed sentinel, none a number
// that could pass for a state, and selecting it changes nothing.
TEST(MissingFluid, EveryPropertyCallAnswersTheFailedSentinel)
{
    const std::string name = "R410A";
    const refrigerant::EnglishFluid f(refrigerant::MissingFluid::Instance(), name);
    const TXP state{50.0, 1.0, 100.0};
    // Each result is kept beside the name of its call, so that a failure in the loop says which
    // property gave a number. A new property call of EnglishFluid should get an entry here.
    const struct {
        const char* Call;
        double Value;
    } calls[] = {
        {"Tx", f.Tx(100.0, 1.0)},        {"Px", f.Px(50.0, 1.0)},        {"Hx", f.Hx(100.0, 0.0)},
        {"Vx", f.Vx(100.0, 1.0)},        {"Tph", f.Tph(100.0, 120.0)},   {"TphLiquid", f.TphLiquid(100.0, 40.0)},
        {"Xph", f.Xph(100.0, 80.0)},     {"Vph", f.Vph(100.0, 120.0)},   {"Vpt", f.Vpt(100.0, 60.0)},
        {"Hvap", f.Hvap(100.0, 60.0)},   {"Hliq", f.Hliq(100.0, 20.0)},  {"Hps", f.Hps(300.0, 0.22)},
        {"State", f.State(100.0, 120.0).value.T},                        {"H", f.H(state)},
        {"S", f.S(100.0, 120.0)},        {"Cp", f.Cp(state)},            {"MolarMass", f.MolarMass()},
        {"SupSub", f.SupSub(100.0, 120.0)},                              {"SupSubToH", f.SupSubToH(100.0, 5.0)},
    };
    for (const auto& c : calls) EXPECT_EQ(c.Value, RefrPropBase001::kFailed) << c.Call;
    // Selecting comes before the last call on purpose: Tdew must still fail when asked of a
    // missing fluid that has just been selected.
    f.Select();
    EXPECT_EQ(f.Tdew(100.0).value, RefrPropBase001::kFailed);
}

// Blasius once more: Re = 4 m / (pi D mu), f = 0.316 Re^-0.25 (0.184 Re^-0.2
// from 20000), DP = G^2 f (L/D) / (3600^2 2 rho 32.174 144).
double Blasius(double D, double LD, double m, double rho, double mu)
{
    // m is in lb/h, D in ft and mu in lb/(ft h), which leaves Re without a unit. Writing pi in
    // full would move the result by about 3 parts in 1e8, some thirty times what the refit test
    // allows, so the digits here have to stay in step with the class.
    const double re = 4.0 * m / (3.1415926 * D * mu);
    const double f = re < 20000.0 ? 0.316 * std::pow(re, -0.25) : 0.184 * std::pow(re, -0.2);
    // The mass flux is per hour, hence the 3600 squared below; 32.174 turns pounds mass into
    // pounds force, and 144 turns square feet into square inches.
    const double G = 4.0 * m / (3.1415926 * D * D);
    return G * G * f * LD / (3600.0 * 3600.0 * 2.0 * rho * 32.174 * 144.0);
}

TEST(HeatLineRefit, WithoutAReferenceDropThePipeLawTakesTheTotalFlow)
{
    ErrLog log;
    auto line = OnR410A<LineLoss004>(log);
    LineParameters(*line);
    // -99999 marks the reference drop as not given, which sends the refit to the pipe law instead
    // of the 2 psid at 400 lb/h.
    Param(*line, 2, -99999.0);
    Param(*line, LineLoss004::Substance, -1);
    Param(*line, LineLoss004::CircNum, 3.0);
    ASSERT_EQ(line->LetCoefficients(), 0);
    ASSERT_TRUE(line->GetRefDPNotGiven());
    // Three circuits make the flow scale 3, yet the expected coefficient below is taken at the
    // full 300 lb/h and not at 100 lb/h for one circuit.
    EXPECT_DOUBLE_EQ(line->GetFlowScale(), 3.0);
    Set(*line, kVapour);
    ASSERT_EQ(line->UpdateModel(0), 0);
    double muL = 0, muV = 0, kL = 0, kV = 0, cpL = 0, cpV = 0;
    // Properties are taken at the mean state of the line: (350 + 348) / 2 = 349 psia and, for the
    // volume, (200 + 197) / 2 = 198.5 Btu/lb.
    Fluid().PtoSatTransport("R410A", 349.0, muL, muV, kL, kV, cpL, cpV, kEnglish, -1.0);
    const double v = Fluid().PHtoV("R410A", 349.0, 198.5, kEnglish, -1.0, 0);
    // Length over diameter is 10 / 0.05 = 200. Dividing the drop by 300^1.8 turns it into the
    // coefficient of DP = k m^N.
    const double k = Blasius(0.05, 10.0 / 0.05, 300.0, 1.0 / v, muV) / std::pow(300.0, 1.8);
    EXPECT_NEAR(line->GetFlowCoef() / k, 1.0, 1e-9);
    EXPECT_DOUBLE_EQ(line->GetCpEff(), cpV) << "a vapour inlet takes the vapour's cp";
}

// A refit that steps to twice the coefficient at the 17th update: the kept
// coefficient is the averaged one, so the steps halve from there on
// (1.5, 1.75, 1.875, 1.9375 times), as the specific heat's do.
template <class Line>
void ExpectDampedRefits()
{
    ErrLog log;
    auto line = OnR410A<Line>(log);
    LineParameters(*line);
    Param(*line, Line::Substance, -1);
    ASSERT_EQ(line->LetCoefficients(), 0);
    Set(*line, kVapour);
    const double k2 = 2.0 / std::pow(400.0, 1.8);
    for (int n = 0; n < 16; ++n) ASSERT_EQ(line->UpdateModel(0), 0);
    // The 1e-15 is absolute and so about 2e-11 of k2. The check further down scales it by k2 and
    // leaves room for little more than rounding.
    EXPECT_NEAR(line->GetFlowCoef(), k2, 1e-15) << "sixteen updates store the new value";
    // The update reads the reference drop afresh, so 4 psid takes effect without another
    // LetCoefficients. The new coefficient is then 2 * k2, and the first average is (1 + 2) / 2 =
    // 1.5 times k2.
    Param(*line, 2, 4.0);
    const double expected[] = {1.5, 1.75, 1.875, 1.9375};
    for (int update = 17; update <= 20; ++update) {
        ASSERT_EQ(line->UpdateModel(0), 0);
        EXPECT_NEAR(line->GetFlowCoef(), expected[update - 17] * k2, 1e-15 * k2) << "update " << update;
    }
}

TEST(HeatLineRefit, FromTheSeventeenthUpdateTheRefitsAreAveragedWithTheKeptCoefficient)
{
    {
        // The helper's messages do not name the class, so the trace tells which of the two failed.
        SCOPED_TRACE("LineLoss003");
        ExpectDampedRefits<LineLoss003>();
    }
    {
        SCOPED_TRACE("LineLoss004");
        ExpectDampedRefits<LineLoss004>();
    }
}

TEST(HeatLineRefit, ASinglePhaseInletTakesCpFromTheChangesItsRowsCarry)
{
    ErrLog log;
    auto line = OnR410A<LineLoss003>(log);
    LineParameters(*line);
    Param(*line, LineLoss003::Substance, -1);
    ASSERT_EQ(line->LetCoefficients(), 0);
    Set(*line, kVapour);
    // Repeats the nine vapour values and adds the two temperatures, 120 and 112, with DT = 8. The
    // specific heat is then DH / DT = 3 / 8 = 0.375, which the saturated vapour value could hardly
    // match by chance.
    Set(*line, {300, 200, 197, 350, 348, 2, 3, 900, 1.1, 120.0, 112.0, 8.0, 0.0});
    ASSERT_EQ(line->UpdateModel(0), 0);
    EXPECT_DOUBLE_EQ(line->GetCpEff(), 3.0 / 8.0);
    // With no DT the saturated vapour cp stays.
    Var(*line, LineLoss003::DT).Value = 0.0;
    ASSERT_EQ(line->UpdateModel(0), 0);
    double muL = 0, muV = 0, kL = 0, kV = 0, cpL = 0, cpV = 0;
    Fluid().PtoSatTransport("R410A", 349.0, muL, muV, kL, kV, cpL, cpV, kEnglish, -1.0);
    EXPECT_DOUBLE_EQ(line->GetCpEff(), cpV);
}

TEST(HeatLineRefit, AReferenceViscosityNotGivenScalesNothing)
{
    ErrLog log;
    auto line = OnR410A<LineLoss003>(log);
    LineParameters(*line);
    Param(*line, LineLoss003::Substance, -1);
    ASSERT_EQ(line->LetCoefficients(), 0);
    Set(*line, kVapour);
    // The unset marker, zero and a negative number must all count as not given. If one were used
    // for scaling, the coefficient would move away from 2 / 400^1.8.
    for (double vis : {-99999.0, 0.0, -3.0}) {
        Param(*line, LineLoss003::Vis_refer, vis);
        ASSERT_EQ(line->UpdateModel(0), 0);
        EXPECT_DOUBLE_EQ(line->GetFlowCoef(), 2.0 / std::pow(400.0, 1.8)) << vis;
    }
}

TEST(HeatLineChecks, NoCircuitsFailTheBuildWithARow)
{
    for (double circuits : {0.0, -2.0}) {
        // One log for each line, so that the row found can only come from the class being checked.
        ErrLog log3, log4;
        auto a = OnR410A<LineLoss003>(log3);
        LineParameters(*a);
        Param(*a, LineLoss003::Substance, -1);
        Param(*a, LineLoss003::CircNum, circuits);
        EXPECT_EQ(a->LetCoefficients(), -1);
        EXPECT_NE(log3.GetText().find("CircNum"), std::string::npos) << log3.GetText();
        auto b = OnR410A<LineLoss005>(log4);
        LineParameters(*b);
        Param(*b, LineLoss004::Substance, -1);
        // LineLoss005 keeps its circuit count under an index of its own, so CircNum from the other
        // classes would set the wrong parameter.
        Param(*b, LineLoss005::CircNum5, circuits);
        EXPECT_EQ(b->LetCoefficients(), -1);
        EXPECT_NE(log4.GetText().find("CircNum"), std::string::npos);
    }
}

// LetCoefficients accepts the substance, and the refusal comes only with the update.
TEST(HeatLineChecks, ARefrigerantLineOnAnotherSubstanceFailsItsUpdateWithARow)
{
    ErrLog log;
    auto line = OnR410A<LineLoss004>(log);
    LineParameters(*line);
    Param(*line, LineLoss004::Substance, 1);
    ASSERT_EQ(line->LetCoefficients(), 0);
    Set(*line, kVapour);
    // Kept to show that a refused update leaves the coefficient as it was.
    const double k = line->GetFlowCoef();
    EXPECT_EQ(line->UpdateModel(0), -1);
    EXPECT_NE(log.GetText().find("Substance"), std::string::npos) << log.GetText();
    EXPECT_DOUBLE_EQ(line->GetFlowCoef(), k);
}

TEST(HeatLineChecks, ADewTemperatureDropBecomesTheDewPressureDifference)
{
    ErrLog log;
    auto line = OnR410A<LineLoss004>(log);
    LineParameters(*line);
    Param(*line, LineLoss004::Substance, -1);
    // With -250 here and DP fixed, LetCoefficients reads DP as a fall in dew temperature from 45
    // F. A value of 2 ends at 43 F, and the pressure difference between the two is written back
    // into DP, which stays fixed. Both must be set before that call. A value such as -3 does not
    // have this meaning, as the test above shows.
    Param(*line, LineLoss004::Vis_refer, -250.0);
    Var(*line, LineLoss001::DP).Value = 2.0;
    Var(*line, LineLoss001::DP).SetFixed(true);
    ASSERT_EQ(line->LetCoefficients(), 0);
    EXPECT_NEAR(Var(*line, LineLoss001::DP).Value, Props().Pdew(45.0) - Props().Pdew(43.0), 0.01);
    EXPECT_TRUE(Var(*line, LineLoss001::DP).Fixed);
}

// ---- Expansion devices --------------------------------------------------------------

std::unique_ptr<ShortTube001> Tube(ErrLog& log, double pIn, double hIn, double pOut = 130.0)
{
    // Gives a ready short tube with a length to bore ratio of 0.0417 / 0.0058, about 7.2. The
    // two-phase test divides the same two numbers.
    auto t = OnR410A<ShortTube001>(log);
    Param(*t, ShortTube001::Length, 0.0417);
    Param(*t, ShortTube001::ID, 0.0058);
    Param(*t, ShortTube001::Num_Circs, 1.0);
    Param(*t, ShortTube001::Area_adj, 1.0);
    EXPECT_EQ(t->LetCoefficients(), 0);
    // Throttling keeps the enthalpy, so the inlet and the outlet get the same one. DP follows from
    // the pressures, 350 - 130 = 220 by default, and the multiplier is 1.
    Set(*t, {500, hIn, hIn, pIn, pOut, pIn - pOut, 0, 0, 1});
    return t;
}

// Evaluates the orifice correlation at the tube's inlet state without touching its coefficient.
// The correlation works in kJ/kg, kPa and kg/s, so the inputs are converted on the way in and the
// flow is brought back to lb/h.
double FlowOf(ShortTube001& t, int& status)
{
    bool ok = false;
    const double h = t.GetSolvVariable(LineLoss001::H_in, ok).Value * ShortTube001::kJPerKgPerBtuLb;
    const double p = t.GetSolvVariable(LineLoss001::P_in, ok).Value * ShortTube001::kKPaPerPsi;
    return t.OrificeFlow(HP{h, p}, HP{h, 900.0}, status) * ShortTube001::kLbPerKg * 3600.0;
}

TEST(ShortTube, AfterTheRefitTheLawPassesTheDeviceFlowAtTheCurrentDrop)
{
    ErrLog log;
    auto t = Tube(log, 350.0, 105.0);
    ASSERT_EQ(t->UpdateModel(0), 1) << "the first update always asks for another solve";
    int status = 0;
    const double flow = FlowOf(*t, status);
    EXPECT_EQ(status, 0);
    // The law is DP = K m^2, so the fitted K times the square of the orifice flow must give back
    // the 220 psid of the state.
    EXPECT_NEAR(t->GetFlowCoef() * flow * flow, 220.0, 1e-9);
    EXPECT_NEAR(flow / Props().ShortTubeFlow(350.0, 105.0, 0.0417, 0.0058), 1.0, 2e-3);
    // The update keeps the flow it has just worked out, and the next update measures its change
    // against it.
    EXPECT_DOUBLE_EQ(t->GetPrevDeviceFlow(), flow);
}

// Each flow must exceed the one before, and the start at 0 also demands that the first is
// positive. In the second loop the enthalpy goes down at constant pressure, which raises the
// subcooling.
TEST(ShortTube, FlowRisesWithUpstreamPressureAndSubcooling)
{
    ErrLog log;
    double previous = 0.0;
    for (double p : {300.0, 330.0, 360.0, 390.0}) {
        int status = 0;
        auto t = Tube(log, p, 108.0);
        const double f = FlowOf(*t, status);
        EXPECT_EQ(status, 0);
        EXPECT_GT(f, previous) << p;
        previous = f;
    }
    previous = 0.0;
    for (double h : {112.0, 109.0, 106.0, 103.0}) {
        int status = 0;
        auto t = Tube(log, 350.0, h);
        const double f = FlowOf(*t, status);
        EXPECT_EQ(status, 0);
        EXPECT_GT(f, previous) << h;
        previous = f;
    }
}

// The two-phase factor once more, at the saturation pressure P of the inlet.
double TwoPhaseFactor(double x, double P, double rhoF, double rhoG, double LD)
{
    // Qualities above 0.06 are treated as 0.06, so 0.1 and 0.3 give the same factor.
    x = std::min(0.06, x);
    // The density of the homogeneous mixture over that of the liquid: 1 at quality 0 and smaller
    // as vapour is added.
    const double r = 1.0 / ((1.0 - x) / rhoF + x / rhoG) / rhoF;
    // P has to be in kPa to match this critical pressure.
    const double pc = reftest::kPc;
    const double l = std::log((pc - P) / pc);
    return (1.1831 * r - 1.468 * r * r - 0.15285 * std::log(r) * std::log(r) - 14.639 * l * l + 9.8401 * l * l -
            0.019798 * std::log(LD) * std::log(LD)) /
           (1.0 - 1.5348 * r - 2.0533 * std::sqrt(rhoF / rhoG) * x / (1.0 - x) - 17.195 * std::pow(P / pc, 3));
}

TEST(ShortTube, InletQualitiesTable)
{
    ErrLog log;
    const double p = 330.0;
    const double hl = Fluid().PXtoH("R410A", p, 0.0, kEnglish, -1.0, 0);
    const double hv = Fluid().PXtoH("R410A", p, 1.0, kEnglish, -1.0, 0);
    // A hair below the bubble point, so that the inlet counts as liquid and its flow can serve as
    // the base for the wet inlets.
    auto liquid = Tube(log, p, hl - 0.01);
    int status = -5;
    const double f0 = FlowOf(*liquid, status);
    EXPECT_EQ(status, 0) << "quality 0: the subcooled correlation alone";
    // Quality 0.1: the factor at x = 0.06, below 1 here.
    for (double x : {0.1, 0.3}) {
        auto wet = Tube(log, p, hl + x * (hv - hl));
        const double f = FlowOf(*wet, status);
        EXPECT_EQ(status, 0);
        const double pk = p * reftest::kKPaPerPsi;
        const double vl = Fluid().PXtoV("R410A", pk, 0.0, 1, -1.0, 0);
        const double vv = Fluid().PXtoV("R410A", pk, 1.0, 1, -1.0, 0);
        const double factor = TwoPhaseFactor(x, pk, 1.0 / vl, 1.0 / vv, 0.0417 / 0.0058);
        // Asserted first, because a factor of 1 or more would let the comparison pass without
        // showing any reduction by vapour.
        ASSERT_LT(factor, 1.0);
        EXPECT_NEAR(f / (f0 * factor), 1.0, 0.03) << x;
    }
    // A quality of 0.9995 lies just beyond the 0.999 up to which the orifice gives a flow.
    auto dry = Tube(log, p, hl + 0.9995 * (hv - hl));
    FlowOf(*dry, status);
    EXPECT_EQ(status, -1);
    EXPECT_NE(dry->OrificeCheck().find("0.999"), std::string::npos);
    // A vapour inlet passes far less than the law's liquid: no failure of the
    // update, but the longest refit step up in K (e^0.5), solved again.
    bool ok = false;
    SolvVariable& k = dry->GetReducedVariable(0, ok);
    ASSERT_TRUE(ok);
    // A positive starting value makes the limit on the step visible: 0.001 may grow to 0.001 *
    // e^0.5 = 0.00165 and no further in one update.
    k.Value = 0.001;
    EXPECT_EQ(dry->UpdateModel(0), 1);
    EXPECT_NEAR(k.Value, 0.001 * std::exp(0.5), 1e-12);
    // The update can recover from this inlet by another solve, so no row may reach the log.
    EXPECT_EQ(log.GetText().find("inlet quality above 0.999"), std::string::npos) << log.GetText();
}

// A liquid 90 F below its bubble point at 330 psia: piT = 50 K / Tc = 0.145
// and piP about 0.34, so the fit's denominator 1 + 21.425 piP - 581.95 piT^2
// is below 0 and its flow has turned negative. Beyond the fit on the side
// of more flow, the update lowers K by e^0.5 and asks for another solve.
TEST(ShortTube, ASubcoolingPastTheFitsPoleLowersTheCoefficient)
{
    ErrLog log;
    const double p = 330.0;
    const double tInF = Fluid().PXtoT("R410A", p, 0.0, kEnglish, -1.0, 0) - 90.0;
    const double h = Fluid().PTtoHliq("R410A", p, tInF, kEnglish, -1.0, 0);
    auto cold = Tube(log, p, h);
    int status = 0;
    FlowOf(*cold, status);
    EXPECT_EQ(status, -1);
    // The reason is kept in the device even though the update goes on, and the log stays free of
    // it, as checked last.
    EXPECT_EQ(cold->OrificeCheck(), "negative orifice flow");
    bool ok = false;
    SolvVariable& k = cold->GetReducedVariable(0, ok);
    ASSERT_TRUE(ok);
    k.Value = 0.001;
    EXPECT_EQ(cold->UpdateModel(0), 1);
    // 0.001 * e^-0.5 = 0.000607, the longest step downwards and the mirror of the step for a
    // vapour inlet.
    EXPECT_NEAR(k.Value, 0.001 * std::exp(-0.5), 1e-12);
    EXPECT_EQ(log.GetText().find("negative orifice flow"), std::string::npos) << log.GetText();
}

// At 800 psia R410A has no saturation state for the correlation to start from. Unlike the vapour
// and the very cold inlets, this one ends the update with -1 and a row in the log, as a step in K
// would not help.
TEST(ShortTube, AnInletAboveTheCriticalPressureIsRefusedWithARow)
{
    ErrLog log;
    auto t = Tube(log, 800.0, 120.0, 300.0);
    EXPECT_EQ(t->UpdateModel(0), -1);
    EXPECT_FALSE(t->OrificeCheck().empty());
    EXPECT_NE(log.GetText().find("ShortTube001::OrificeFlow"), std::string::npos);
}

// A device whose flows the test gives.
class ScriptedDevice : public ExpDev001 {
public:
    ScriptedDevice() { UseRecords(9, 5, 2, 4); }
    // Hands out the scripted flows one by one, with the coefficient that gives a drop of 100 at
    // each. There must be an entry for every update, since at() throws beyond the end.
    int CalcDeviceFlow(double* flow, double* coefficient) override
    {
        *flow = Flows.at(next_++);
        *coefficient = 100.0 / (*flow * *flow);
        return 0;
    }
    std::string GetTitle() const override { return "EXPANSION\tSCRIPTED"; }
    std::vector<double> Flows;

private:
    std::size_t next_ = 0;
};

TEST(ExpansionDevice, AFlowChangeOfExactlyOneThousandthIsNotConverged)
{
    // rel = |f - p| / |f + p|: p = 999, f = 1001 gives 2 / 2000 = 0.001.
    struct Step {
        double Flow;
        int Result;
    };
    // The first flow has nothing to be compared with and asks for another solve. The second
    // differs by exactly 0.001, so the limit itself does not count as converged. The third gives
    // 0.5 / 2002.5 = 0.00025 and ends the refit.
    const Step steps[] = {{999.0, 1}, {1001.0, 1}, {1001.5, 0}};
    ScriptedDevice d;
    for (const Step& s : steps) d.Flows.push_back(s.Flow);
    for (const Step& s : steps) EXPECT_EQ(d.UpdateModel(0), s.Result) << s.Flow;
    EXPECT_DOUBLE_EQ(d.GetFlowCoef(), 100.0 / (1001.5 * 1001.5)) << "converged: the device's coefficient";
}

// A device whose flow climbs with the cube of K (as if each solve met the
// law at the flow m0): the plain refit K := coefficient multiplies the error
// in ln K by 1 - 2 * 3 = -5 at every pass.
class SteepDevice : public ExpDev001 {
public:
    SteepDevice() { UseRecords(9, 5, 2, 4); }
    int CalcDeviceFlow(double* flow, double* coefficient) override
    {
        // At 0.8 of the match the flow is 500 * 0.512 = 256, and the coefficient becomes 0.8 *
        // (500 / 256)^2 = 3.05 times the match. Taking it outright would overshoot from 0.8 to
        // 3.05, and each later pass would swing wider.
        const double k = FlowCoef.Value;
        *flow = kM0 * std::pow(k / kMatch, 3.0);
        *coefficient = k * kM0 * kM0 / (*flow * *flow);
        return 0;
    }
    std::string GetTitle() const override { return "EXPANSION\tSTEEP"; }
    void SetCoefficient(double k) { FlowCoef.Value = k; }
    // The fixed point: at K = kMatch the flow is kM0 and the coefficient equals K, so the refit
    // has nothing left to change.
    static constexpr double kM0 = 500.0, kMatch = 1e-3;
};

TEST(ExpansionDevice, TheRefitConvergesWhereTakingTheCoefficientWouldSwingApart)
{
    SteepDevice d;
    d.SetCoefficient(0.8 * SteepDevice::kMatch);
    int passes = 0, result = 1;
    // Stops on convergence, on a failure, or after 40 passes, so that a refit that swings for good
    // ends as a failed check and not as an endless test.
    while (result == 1 && passes < 40) {
        result = d.UpdateModel(0);
        ++passes;
    }
    EXPECT_EQ(result, 0) << "after " << passes << " passes";
    EXPECT_LT(passes, 20);
    EXPECT_NEAR(d.GetFlowCoef() / SteepDevice::kMatch, 1.0, 1e-3);
}

TEST(ShortTube, SelfGuessWithoutAFlowGuessTakesTheOrificeAtTheGuessedStates)
{
    ErrLog log;
    auto t = Tube(log, 350.0, 105.0);
    // Marks the three states as given guesses, which the self-guess needs before it can evaluate
    // the orifice.
    for (int i : {LineLoss001::H_in, LineLoss001::P_in, LineLoss001::P_out}) Var(*t, i).SetInitialized(true);
    Var(*t, LineLoss001::DH).SetFixed(true);
    // -99999 marks the flow as not guessed, so it has to come from the orifice.
    Var(*t, LineLoss001::MR).Value = -99999.0;
    ASSERT_EQ(t->SelfGuess(), 0);
    const double flow = Props().ShortTubeFlow(350.0, 105.0, 0.0417, 0.0058);
    EXPECT_NEAR(Var(*t, LineLoss001::MR).Value / flow, 1.0, 2e-3);
    EXPECT_NEAR(Var(*t, LineLoss001::DP).Value, 220.0, 1e-9);
    EXPECT_TRUE(std::isfinite(t->GetFlowCoef()));
    // Variable 0 is the flow. The coefficient must belong to the guessed flow, so that the first
    // solve starts on the law with K m^2 = 220.
    EXPECT_NEAR(t->GetFlowCoef() * Var(*t, 0).Value * Var(*t, 0).Value, 220.0, 1e-6);
}

TEST(ShortTube, SelfGuessWithoutStatesKeepsTheUnfittedCoefficientAndWarns)
{
    // The log is written as a file under a fixed name, so the test runs in a directory of its own.
    miratest::ScopedWorkDir dir;
    ErrLog log;
    log.SetFile("log.htm");
    log.PrintOn();
    auto t = OnR410A<ShortTube001>(log);
    ASSERT_EQ(t->LetCoefficients(), 0);
    ASSERT_EQ(t->SelfGuess(), 0);
    // -100 is the coefficient before any fit. Without states there is nothing to fit it to, yet
    // the guess still returns 0 and only warns.
    EXPECT_DOUBLE_EQ(t->GetFlowCoef(), -100.0);
    // Closed before reading, so that everything written has reached the file.
    log.Close();
    EXPECT_NE(miratest::ReadFile("log.htm").find("ShortTube001::SelfGuess"), std::string::npos);
}

TEST(ShortTube, SizingFindsTheBoreThatPassesTheSolvedFlowAndKeepsID)
{
    ErrLog log;
    auto t = Tube(log, 350.0, 105.0);
    Param(*t, ShortTube001::SIZEORIFICE, 1);
    int status = 0;
    const double flow = FlowOf(*t, status);
    // Asks for half as much flow again as the present bore passes, so the sizing has to find a
    // wider one.
    Var(*t, LineLoss001::MR).Value = 1.5 * flow;
    ASSERT_EQ(t->ProcessOutputs(), 0);
    bool ok = false;
    const double sized = Var(*t, ShortTube001::SIZEDDIA).Value;
    EXPECT_DOUBLE_EQ(t->GetParameter(ShortTube001::ID, ok).Value, 0.0058);
    // The sized bore is put in by hand to prove the result: the orifice must now pass 1.5 times
    // the first flow. Until here ID had to keep its input value, since the sizing reports in
    // SIZEDDIA only.
    Param(*t, ShortTube001::ID, sized);
    EXPECT_NEAR(FlowOf(*t, status) / (1.5 * flow), 1.0, 3e-3);
    // A flow beyond a 2 ID bore ends at the bracket's top.
    Param(*t, ShortTube001::ID, 0.0058);
    // Doubling the bore gives four times the area, far short of ten times the flow, so the search
    // cannot meet this demand. The result may stop short of the top by the width at which the
    // search ends.
    Var(*t, LineLoss001::MR).Value = 10.0 * flow;
    ASSERT_EQ(t->ProcessOutputs(), 0);
    EXPECT_NEAR(Var(*t, ShortTube001::SIZEDDIA).Value, 2.0 * 0.0058, 0.002 * 0.0058);
    // Not asked to size, or a fixed multiplier: SIZEDDIA is ID.
    Param(*t, ShortTube001::SIZEORIFICE, 0);
    ASSERT_EQ(t->ProcessOutputs(), 0);
    EXPECT_DOUBLE_EQ(Var(*t, ShortTube001::SIZEDDIA).Value, 0.0058);
}

TEST(ShortTube, AFailedOrificeInTheSizingEndsItWithTheBoreAsGiven)
{
    ErrLog log;
    // Saturated vapour has quality 1, above the orifice's limit of 0.999, so the first evaluation
    // already fails. The output pass must still return 0 and report the outlet quality.
    auto t = Tube(log, 330.0, Fluid().PXtoH("R410A", 330.0, 1.0, kEnglish, -1.0, 0));
    Param(*t, ShortTube001::SIZEORIFICE, 1);
    ASSERT_EQ(t->ProcessOutputs(), 0);
    EXPECT_DOUBLE_EQ(Var(*t, ShortTube001::SIZEDDIA).Value, 0.0058);
    EXPECT_DOUBLE_EQ(Var(*t, ShortTube001::XOUT).Value, 1.0);
}

// ---- Adjustable valve ---------------------------------------------------------------

std::unique_ptr<AdjExpV001> Valve(ErrLog& log, double target, bool fixedAdj)
{
    // A valve on the same geometry and state as the short tube, with a superheat target and a
    // tolerance of 0.5. The state list ends at DP_Adj and so leaves the superheat as
    // LetCoefficients set it.
    auto v = OnR410A<AdjExpV001>(log);
    Param(*v, ShortTube001::Length, 0.0417);
    Param(*v, ShortTube001::ID, 0.0058);
    Param(*v, ShortTube001::Num_Circs, 1.0);
    Param(*v, ShortTube001::Area_adj, 1.0);
    Param(*v, AdjExpV001::SupTarget, target);
    Param(*v, AdjExpV001::SupTor, 0.5);
    Var(*v, LineLoss002::DP_Adj).SetFixed(fixedAdj);
    EXPECT_EQ(v->LetCoefficients(), 0);
    Set(*v, {500, 105, 105, 350, 130, 220, 0, 0, 1});
    return v;
}

// With the multiplier fixed or free, the superheat has to be fixed at the target, since it is the
// update and not the solver that moves it.
TEST(AdjExpV001, TheSuperheatIsAnInputInBothModes)
{
    for (bool fixedAdj : {true, false}) {
        ErrLog log;
        auto v = Valve(log, 8.0, fixedAdj);
        EXPECT_TRUE(Var(*v, AdjExpV001::Superheat).Fixed);
        EXPECT_DOUBLE_EQ(Var(*v, AdjExpV001::Superheat).Value, 8.0);
    }
}

struct BracketCase {
    const char* Name;
    double Adj, Superheat, SupLo, SupHi;  // state before the update (brackets after the reset)
    // When true, SupLo and SupHi are not written to the valve; they only record the 2 and 40 that
    // the reset gives.
    bool Fresh;                            // first update of the run
    // 1 asks for another solve, 0 ends the search.
    int Result;
    // What the superheat and the four bracket ends must be after the update.
    double NewSuperheat, NewSupLo, NewSupHi, NewAdjLo, NewAdjHi;
};
void PrintTo(const BracketCase& c, std::ostream* out) { *out << c.Name; }
class ValveBracket : public ::testing::TestWithParam<BracketCase> {};

// A multiplier below 1 makes the present superheat the low end and above 1 the high end, and the
// next one is the middle: (10 + 40) / 2 = 25, or (10 + 25) / 2 = 17.5. The multiplier goes into
// the matching adjustment end; an untouched end keeps its 0.1 or 10. The search stops without a
// move when the bracket is narrow, or when the valve throttles with the superheat within tolerance
// of its target.
TEST_P(ValveBracket, TheBracketMovesAsTheTableSays)
{
    const BracketCase& c = GetParam();
    ErrLog log;
    auto v = Valve(log, 10.0, false);
    if (!c.Fresh) {
        ASSERT_GE(v->UpdateModel(0), 0);  // the run's first update resets the brackets
        v->SupBracketLo = c.SupLo;
        v->SupBracketHi = c.SupHi;
    }
    // Written after the first update, which could otherwise change the superheat or judge the
    // wrong multiplier.
    Var(*v, LineLoss002::DP_Adj).Value = c.Adj;
    Var(*v, AdjExpV001::Superheat).Value = c.Superheat;
    EXPECT_EQ(v->UpdateModel(0), c.Result);
    EXPECT_DOUBLE_EQ(Var(*v, AdjExpV001::Superheat).Value, c.NewSuperheat);
    EXPECT_DOUBLE_EQ(v->SupBracketLo, c.NewSupLo);
    EXPECT_DOUBLE_EQ(v->SupBracketHi, c.NewSupHi);
    EXPECT_DOUBLE_EQ(v->AdjBracketLo, c.NewAdjLo);
    EXPECT_DOUBLE_EQ(v->AdjBracketHi, c.NewAdjHi);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ValveBracket,
    ::testing::Values(BracketCase{"TooOpenRaisesTheSuperheat", 0.8, 10, 2, 40, true, 1, 25, 10, 40, 0.8, 10},
                      BracketCase{"ThrottledLowersIt", 1.2, 25, 10, 40, false, 1, 17.5, 10, 25, 0.1, 1.2},
                      BracketCase{"NarrowBracketsStop", 0.8, 10.2, 10, 10.8, false, 0, 10.2, 10, 10.8, 0.1, 10},
                      BracketCase{"OpenAtTargetIsDone", 1.3, 10.2, 2, 40, false, 0, 10.2, 2, 40, 0.1, 10}),
    [](const auto& info) { return std::string(info.param.Name); });

// A multiplier of 0.7 would make a controlled valve raise its superheat. Here the superheat and
// the low bracket end must stay, and the 1 is only the first update's usual request for another
// solve.
TEST(AdjExpV001, ANegativeTargetIsAPlainShortTube)
{
    ErrLog log;
    auto v = Valve(log, -1.0, false);
    Var(*v, LineLoss002::DP_Adj).Value = 0.7;
    EXPECT_EQ(v->UpdateModel(0), 1);
    EXPECT_DOUBLE_EQ(Var(*v, AdjExpV001::Superheat).Value, -1.0);
    EXPECT_DOUBLE_EQ(v->SupBracketLo, 2.0);
}

TEST(AdjExpV001, AStepToNoSuperheatFailsWithARow)
{
    ErrLog log;
    auto v = Valve(log, 10.0, false);
    ASSERT_GE(v->UpdateModel(0), 0);
    // The throttled valve makes 12 the high end, and the middle is (-30 + 12) / 2 = -9. That is no
    // superheat, so the update has to give up. The first update above is needed because its reset
    // would wipe out this bracket end.
    v->SupBracketLo = -30.0;
    Var(*v, LineLoss002::DP_Adj).Value = 1.5;
    Var(*v, AdjExpV001::Superheat).Value = 12.0;
    EXPECT_EQ(v->UpdateModel(0), -1);
    EXPECT_NE(log.GetText().find("AdjExpV001::UpdateModel"), std::string::npos);
}

// ---- Accumulators -------------------------------------------------------------------

TEST(Accumulator001, AFixedChargeBeyondTheVesselsRangeFixesTheVapourRatio)
{
    ErrLog log;
    const double p = 149.0, v = 0.2;
    // The vessel filled with saturated vapour holds the least two-phase charge, and filled with
    // saturated liquid the most. Both are taken at the outlet pressure.
    const double allVapour = v / Props().Vsat(p, 1.0), allLiquid = v / Props().Vsat(p, 0.0);
    struct Row {
        double Charge, Residual;
    };
    // Below the range the row reads vapour ratio minus 1, which is 0.4 - 1 = -0.6. Above it the
    // ratio itself is the residual, so it is driven to 0.
    for (const Row& r : {Row{0.5 * allVapour, 0.4 - 1.0}, Row{1.2 * allLiquid, 0.4}}) {
        auto a = Vessel<Accumulator001>(kTwoPhase, {0.4, r.Charge, 7}, true)(log);
        auto* acc = dynamic_cast<Accumulator001*>(a.get());
        // No solver runs here, so the event is raised by hand before the rows are evaluated.
        ASSERT_EQ(acc->OnRunEvent(1, 0, 0), 0);
        ASSERT_EQ(a->CalcResiduals(), 0);
        EXPECT_DOUBLE_EQ(a->GetResidual(4), r.Residual) << r.Charge;
        EXPECT_DOUBLE_EQ(Var(*a, Accumulator001::SUPSUB).Value, 7.0) << "the given superheat or subcooling";
        EXPECT_TRUE(Var(*a, Accumulator001::SUPSUB).Fixed);
    }
    // A free charge: the two-phase charge row, and the exit quality.
    auto a = Vessel<Accumulator001>(kTwoPhase, {0.4, 5, 7}, false)(log);
    ASSERT_EQ(a->CalcResiduals(), 0);
    // The vapour ratio is a share of the volume: 0.6 of it holds liquid and 0.4 vapour, and the
    // row is their mass less the charge of 5. The tolerance leaves room for differences between
    // the tables and the reference properties.
    EXPECT_NEAR(a->GetResidual(4), 0.6 * v / Props().Vsat(p, 0.0) + 0.4 * v / Props().Vsat(p, 1.0) - 5.0,
                5e-3 * allLiquid);
    EXPECT_DOUBLE_EQ(Var(*a, Accumulator001::SUPSUB).Value, -0.9);
}

// The arguments of JPipeExitQuality are the outlet quality, the flow, the pressure and the liquid
// level. The hole diameters are changed on the vessel's own copies, which the next UpdateModel
// fills again from the parameters.
TEST(Accumulator002, JPipeClampsAndTheTopHole)
{
    ErrLog log;
    auto a = Vessel<Accumulator002>(kTwoPhase, {0.4, 5, 10}, false)(log);
    Param(*a, Accumulator002::ACCUHEIGHT, 1.0);
    Param(*a, Accumulator002::PIPEID, 0.05);
    Param(*a, Accumulator002::HDIS, 0.3);
    Param(*a, Accumulator002::DIA0, 0.002);
    Param(*a, Accumulator002::DIA1, 0.002);
    auto* acc = dynamic_cast<Accumulator002*>(a.get());
    ASSERT_EQ(a->UpdateModel(0), 1);  // copies the J-pipe parameters
    // Large holes against a small flow: more than 5 % liquid, held at 0.95.
    EXPECT_DOUBLE_EQ(acc->JPipeExitQuality(0.97, 20.0, 149.0, 0.5), 0.95);
    // Tiny holes against a large flow: less than 0.1 %, held at 0.999.
    acc->HoleDia0 = acc->HoleDia1 = 1e-5;
    EXPECT_DOUBLE_EQ(acc->JPipeExitQuality(0.97, 5000.0, 149.0, 0.5), 0.999);
    // The top hole draws only once the level covers it.
    acc->HoleDia0 = 0.002;
    acc->HoleDia1 = 0.002;
    // The level of 0.29 lies just under the upper hole at 0.3. Closing that hole must therefore
    // change nothing, which the exact comparison shows.
    const double below = acc->JPipeExitQuality(0.97, 400.0, 149.0, 0.29);
    acc->HoleDia1 = 0.0;
    EXPECT_DOUBLE_EQ(acc->JPipeExitQuality(0.97, 400.0, 149.0, 0.29), below);
    acc->HoleDia1 = 0.002;
    // The quality must lie strictly between the two limits, or the comparisons around it would
    // only compare clamped values.
    EXPECT_GT(below, 0.95);
    EXPECT_LT(below, 0.999);
    EXPECT_LT(acc->JPipeExitQuality(0.97, 400.0, 149.0, 0.31), acc->JPipeExitQuality(0.97, 400.0, 149.0, 0.29) - 1e-6);
    // Without flow the outlet quality stands, as for a vessel all vapour or all liquid.
    EXPECT_DOUBLE_EQ(acc->JPipeExitQuality(0.97, 0.0, 149.0, 0.5), 0.97);
    Var(*a, LineLoss001::MR).Value = 0.0;
    a->UpdateModel(0);
    // The exit state is stored as minus the quality, the same sign rule as for the exit quality
    // parameter. With no flow it is the quality of the outlet state, 139 Btu/lb at 149 psia.
    EXPECT_NEAR(acc->GetExitStateValue(), -Props().X(149.0, 139.0), 1e-3);
    EXPECT_TRUE(std::isfinite(acc->GetExitStateValue()));
}

TEST(Accumulator002, AJPipeNeedsAHeightADiameterAndAHole)
{
    for (int index : {Accumulator002::ACCUHEIGHT, Accumulator002::PIPEID, Accumulator002::DIA0}) {
        ErrLog log;
        auto a = OnR410A<Accumulator002>(log);
        LineParameters(*a);
        Param(*a, Accumulator002::ACCUHEIGHT, 1.0);
        Param(*a, Accumulator002::PIPEID, 0.05);
        Param(*a, Accumulator002::DIA0, 0.002);
        // Spoils one of three good values at a time, so the refusal can only be due to that one.
        Param(*a, index, 0.0);
        EXPECT_EQ(a->LetCoefficients(), -1) << index;
        EXPECT_NE(log.GetText().find("Accumulator002::LetCoefficients"), std::string::npos);
    }
    // The line's own checks hold for the vessels: no exponent, no build.
    ErrLog log;
    auto a = OnR410A<Accumulator001>(log);
    LineParameters(*a);
    // Clears the flow exponent, which the vessel's own parameters do not touch, to show that the
    // line's check is still reached.
    Param(*a, 4, -99999.0);
    EXPECT_EQ(a->LetCoefficients(), -1);
    EXPECT_NE(log.GetText().find("N is unset"), std::string::npos);
}

TEST(Accumulator003, AThrottledOrificeHalvesTheDrivenSubcoolingTowardsTheLowerEnd)
{
    ErrLog log;
    auto a = OnR410A<Accumulator003>(log);
    LineParameters(*a);
    Param(*a, Accumulator002::ACCUHEIGHT, 1.0);
    Param(*a, Accumulator002::PIPEID, 0.05);
    Param(*a, Accumulator002::DIA0, 0.002);
    Param(*a, Accumulator003::SubTor, 0.1);
    Param(*a, 10, -1.0);
    Param(*a, Accumulator001::InnerVolume, 0.2);
    ASSERT_EQ(a->LetCoefficients(), 0);
    Set(*a, kTwoPhase);
    Var(*a, Accumulator001::VAPRATIO).Value = 0.5;
    Var(*a, Accumulator003::SUBCDRV).Value = 10.0;
    // The driven subcooling is fixed for the solver, and only the update moves it.
    Var(*a, Accumulator003::SUBCDRV).SetFixed(true);
    Var(*a, Accumulator003::REFDPMUL).Value = 1.5;
    EXPECT_EQ(a->UpdateModel(0), 1);
    // The multiplier of 1.5 means the orifice is throttled, so 10 becomes the upper end. The
    // middle between it and a lower end of -0.1 is (10 - 0.1) / 2 = 4.95.
    EXPECT_DOUBLE_EQ(Var(*a, Accumulator003::SUBCDRV).Value, 4.95);
}

}  // namespace
