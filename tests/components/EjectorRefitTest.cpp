// The outer refits of the ejectors and the critical expansion: the first
// update measured against 1000, a motive flow above capacity, damping and
// widened tolerances from the 17th update of a run, the flows Ejector002
// imposes, the cap of its pressure ratio; and the rows LetCoefficients and
// UpdateModel write for unset parameters, free flows and no flow.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <sstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "components/refrigerant/Ejector.h"
#include "components/refrigerant/Expansion.h"
#include "properties/fluids/RefrObj003.h"
#include "tests/support/IdealGasVapour.h"

namespace {

using comptest::SyntheticRefrigerant;

constexpr double kLb = 0.45359237 / 3600.0;   // kg/s per lb/h
constexpr double kFt2 = 0.3048 * 0.3048;      // m2 per ft2

SyntheticRefrigerant& Vapour()
{
    static SyntheticRefrigerant fluid(comptest::IdealGasVapour(3.5));
    return fluid;
}

// The vapour of the set's own cp (k = 1.16): expanded to a choked suction
// throat far below the motive pressure it stays superheated.
SyntheticRefrigerant& DryVapour()
{
    static SyntheticRefrigerant fluid(comptest::IdealGasVapour());
    return fluid;
}

double H(double T)  // vapour enthalpy [Btu/lb] at T [C]
{
    return Vapour().Fluid().VapourEnthalpy(T) / 2326.0;
}

void Set(Component001& c, int index, double value)
{
    bool ok = false;
    c.GetSolvVariable(index, ok).Value = value;
}

void SetParameter(Component001& c, int index, double value)
{
    bool ok = false;
    c.GetParameter(index, ok).Value = value;
}

// The bench's ejector: motive 1000 kPa, 120 C; suction 600 kPa, 80 C; areas
// 1e-5, 4e-5 and 5e-5 m2; efficiencies 1; flows in kg/s.
template <class T>
void Bench(T& e, ErrLog& log, double m1, double m2)
{
    e.SetFluidObject(&Vapour().Object(), 0);
    e.SetSubstanceName0(Vapour().Name());
    e.SetErrLog(&log);
    const double areas[] = {1e-5, 4e-5, 5e-5};
    for (int i = 0; i < 3; ++i) SetParameter(e, i, areas[i] / kFt2);
    for (int i = 3; i < 6; ++i) SetParameter(e, i, 1.0);
    Set(e, Ejector001::M1, m1 / kLb);
    Set(e, Ejector001::M2, m2 / kLb);
    Set(e, Ejector001::H1, H(120.0));
    Set(e, Ejector001::H2, H(80.0));
    Set(e, Ejector001::P1, 1000.0 / 6.895);
    Set(e, Ejector001::P2, 600.0 / 6.895);
}

TEST(Ejector001Refit, FirstUpdateMeasuresAgainstAThousandThenSettles)
{
    ASSERT_TRUE(Vapour().Ready());
    ErrLog log;
    Ejector001 e;
    Bench(e, log, 0.025, 0.03);
    ASSERT_EQ(e.LetCoefficients(), 0);
    EXPECT_EQ(e.GetPressureRatio(), 0.5);
    std::ostringstream out;
    std::streambuf* previous = std::cout.rdbuf(out.rdbuf());
    const int first = e.UpdateModel(0);
    std::cout.rdbuf(previous);
    EXPECT_EQ(first, 1) << log.GetText();
    EXPECT_EQ(out.str().rfind("Update Dev: ", 0), 0u) << out.str();
    const double K = e.GetPressureRatio();
    EXPECT_GT(K, 1.0);
    EXPECT_NEAR(e.GetLastDeviation(), std::fabs((K - 1000.0) * 2.0 / (1000.0 + K)), 1e-12);
    EXPECT_GT(e.GetLastDeviation(), 1.9);
    // The same state again: K holds and the motive nozzle is not choked.
    EXPECT_EQ(e.UpdateModel(0), 0);
    EXPECT_NEAR(e.GetPressureRatio(), K, 1e-12);
    // A new run starts from 1000 again.
    e.ClearUpdateCounter();
    EXPECT_EQ(e.UpdateModel(0), 1);
}

TEST(Ejector001Refit, MotiveFlowAboveCapacityKeepsAskingForAnotherSolve)
{
    ASSERT_TRUE(Vapour().Ready());
    ErrLog log;
    Ejector001 e;
    // Capacity of the 1e-5 m2 throat: about 0.035 kg/s.
    Bench(e, log, 0.07, 0.03);
    ASSERT_EQ(e.LetCoefficients(), 0);
    for (int n = 0; n < 20; ++n) ASSERT_EQ(e.UpdateModel(0), 1) << "update " << n + 1;
    EXPECT_TRUE(std::isfinite(e.GetPressureRatio()));
    EXPECT_EQ(log.ErrFlag, 0);
}

// From the 17th update of a run K moves half way to the model and the
// tolerance widens (factor 5, relative, for type 24; factor 10, absolute,
// for type 107). States A and B differ by the suction pressure.
struct DampingCase {
    const char* Name;
    bool Shock;          // Ejector002
    double SuctionScale;  // B's suction pressure over A's
};

void PrintTo(const DampingCase& c, std::ostream* out)
{
    *out << c.Name << " (suction x " << c.SuctionScale << ")";
}

class RefitDamping : public ::testing::TestWithParam<DampingCase> {};

// Ejector001 at the bench state; Ejector002 on the drier vapour: motive
// 1500 kPa, 170 C through a 1e-5 m2 throat and a 3e-5 m2 nozzle, suction
// 250 kPa, 20 C, mixing section 4e-5 m2, diffuser outlet 8e-5 m2.
std::unique_ptr<Ejector001> MakeEjector(bool shock, ErrLog& log, double suctionScale)
{
    std::unique_ptr<Ejector001> e = shock ? std::make_unique<Ejector002>() : std::make_unique<Ejector001>();
    Bench(*e, log, 0.025, 0.03);
    Set(*e, Ejector001::P2, 600.0 / 6.895 * suctionScale);
    if (shock) {
        SyntheticRefrigerant& dry = DryVapour();
        e->SetFluidObject(&dry.Object(), 0);
        SetParameter(*e, Ejector001::FLOWAREA_SUC, 4e-5 / kFt2);
        SetParameter(*e, Ejector001::FLOWAREA_OUT, 8e-5 / kFt2);
        SetParameter(*e, Ejector001::NOZ_FO, 3e-5 / kFt2);
        Set(*e, Ejector001::H1, dry.Fluid().VapourEnthalpy(170.0) / 2326.0);
        Set(*e, Ejector001::H2, dry.Fluid().VapourEnthalpy(20.0) / 2326.0);
        Set(*e, Ejector001::P1, 1500.0 / 6.895);
        Set(*e, Ejector001::P2, 250.0 / 6.895 * suctionScale);
        bool ok = false;
        e->GetSolvVariable(0, ok).SetFixed(true);
        e->GetSolvVariable(1, ok).SetFixed(true);
    }
    EXPECT_EQ(e->LetCoefficients(), 0) << log.GetText();
    return e;
}

TEST_P(RefitDamping, FromTheSeventeenthUpdateKMovesHalfWayWithAWiderTolerance)
{
    ASSERT_TRUE(Vapour().Ready());
    ASSERT_TRUE(DryVapour().Ready());
    const DampingCase& c = GetParam();
    ErrLog log;
    // K of state B alone.
    const std::unique_ptr<Ejector001> b = MakeEjector(c.Shock, log, c.SuctionScale);
    ASSERT_EQ(b->UpdateModel(0), 1) << log.GetText();
    const double KB = b->GetPressureRatio();

    const std::unique_ptr<Ejector001> a = MakeEjector(c.Shock, log, 1.0);
    ASSERT_EQ(a->UpdateModel(0), 1) << log.GetText();
    const double KA = a->GetPressureRatio();
    ASSERT_NE(KA, KB);
    // The change of B counted undamped, and damped.
    const auto deviation = [&](double k, double prev, double model) {
        return c.Shock ? std::fabs(k - prev) : std::fabs((k - prev) * 2.0 / (prev + model));
    };
    const double tolerance = 0.001;
    const double early = deviation(KB, KA, KB);
    const double late = deviation((KA + KB) / 2.0, KA, KB);
    const double wide = c.Shock ? 10.0 : 5.0;
    ASSERT_GT(early, tolerance) << "the case must change K by more than the tolerance";
    ASSERT_LT(late, wide * tolerance) << "and by less than the widened one once damped";

    for (int n = 2; n <= 16; ++n) ASSERT_EQ(a->UpdateModel(0), 0) << "update " << n;
    EXPECT_EQ(a->GetUpdateCounter(), 16);
    Set(*a, Ejector001::P2, (c.Shock ? 250.0 : 600.0) / 6.895 * c.SuctionScale);
    if (c.Shock) {
        // Ejector002 reads no flows; B's own update imposed the same ones.
        bool ok = false;
        EXPECT_NEAR(a->GetSolvVariable(0, ok).Value, b->GetSolvVariable(0, ok).Value, 1e-9);
    }
    EXPECT_EQ(a->UpdateModel(0), 0);
    EXPECT_NEAR(a->GetPressureRatio(), (KA + KB) / 2.0, 1e-12);
    EXPECT_NEAR(a->GetLastDeviation(), late, 1e-12);

    // Before the 17th update the same change asks for another solve.
    const std::unique_ptr<Ejector001> early2 = MakeEjector(c.Shock, log, 1.0);
    ASSERT_EQ(early2->UpdateModel(0), 1);
    Set(*early2, Ejector001::P2, (c.Shock ? 250.0 : 600.0) / 6.895 * c.SuctionScale);
    EXPECT_EQ(early2->UpdateModel(0), 1);
    EXPECT_NEAR(early2->GetPressureRatio(), KB, 1e-12);
}

const DampingCase kDampingCases[] = {
    {"Ejector001", false, 1.004},
    {"Ejector002", true, 1.01},
};
INSTANTIATE_TEST_SUITE_P(Types, RefitDamping, ::testing::ValuesIn(kDampingCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Ejector002Refit, ImposesTheChokedMotiveFlowAndTheSuctionFlow)
{
    ASSERT_TRUE(DryVapour().Ready());
    ErrLog log;
    const std::unique_ptr<Ejector001> e = MakeEjector(true, log, 1.0);
    ASSERT_EQ(e->UpdateModel(0), 1) << log.GetText();
    bool ok = false;
    const SolvVariable& m1 = e->GetSolvVariable(0, ok);
    const SolvVariable& m2 = e->GetSolvVariable(1, ok);
    EXPECT_TRUE(m1.Fixed);
    EXPECT_TRUE(m2.Fixed);
    // The choked flux of a perfect gas from rest at 1500 kPa, 170 C.
    const miratest::SyntheticFluid& f = DryVapour().Fluid();
    const double k = comptest::HeatCapacityRatio(f), T0 = 443.15, P0 = 1500e3;
    const double G = P0 * std::sqrt(k / (f.GasConstant() * T0)) * std::pow(2.0 / (k + 1.0), (k + 1.0) / (2.0 * (k - 1.0)));
    EXPECT_NEAR(m1.Value * kLb, G * 1e-5, 0.005 * G * 1e-5);
    EXPECT_GT(m2.Value, 0.0);
    EXPECT_NE(m2.Value, 0.03 / kLb);
}

TEST(Ejector002Refit, AChokedMixingSectionPassesTheSuctionFlowItCan)
{
    // R134a vapour whose suction, choked at the hypothetical throat, would
    // fill a mixing section that then passes no mixed state (a bisection
    // over both roots of the section took the vacuum for one, and capped
    // the pressure ratio at 1000): the section passes a smaller suction
    // flow, at a mixed state with a real pressure.
    const char* folder = std::getenv("TAVOMIRA");
    ASSERT_NE(folder, nullptr);
    RefrObj003 r134a;
    r134a.LetPath(folder);
    ASSERT_EQ(r134a.Initialize("R134a", 0), 0);
    ErrLog log;
    Ejector002 e;
    e.SetFluidObject(&r134a, 0);
    e.SetSubstanceName0("R134a");
    e.SetErrLog(&log);
    const double areas[] = {1e-5, 2e-4, 4e-4};
    for (int i = 0; i < 3; ++i) SetParameter(e, i, areas[i] / kFt2);
    for (int i = 3; i < 6; ++i) SetParameter(e, i, 0.9);
    SetParameter(e, Ejector001::NOZ_FO, 3e-5 / kFt2);
    bool ok = false;
    e.GetSolvVariable(0, ok).SetFixed(true);
    e.GetSolvVariable(1, ok).SetFixed(true);
    ASSERT_EQ(e.LetCoefficients(), 0);
    Set(e, Ejector001::H1, 209.6796);
    Set(e, Ejector001::H2, 195.1578);
    Set(e, Ejector001::P1, 150.0);
    Set(e, Ejector001::P2, 80.0);
    std::ostringstream quiet;
    std::streambuf* previous = std::cout.rdbuf(quiet.rdbuf());
    const int status = e.UpdateModel(0);
    std::cout.rdbuf(previous);
    ASSERT_EQ(status, 1) << log.GetText();
    const Ejector001::Stages& st = e.GetLastStages();
    ASSERT_TRUE(st.Valid);
    EXPECT_GT(st.Mixed.P, 0.5 * st.SuctionMixing.P);
    EXPECT_GT(st.Out.P, st.Mixed.P);
    EXPECT_LT(e.GetPressureRatio(), 10.0);
    // The suction flow the model imposes is the one it mixed.
    EXPECT_NEAR(e.GetSolvVariable(Ejector001::M2, ok).Value * kLb, st.SuctionIn.m, 1e-9);
    EXPECT_GT(st.SuctionIn.m, 0.0);
}

// ---- Parameters and flows LetCoefficients refuses ---------------------------------------

struct CoefficientCase {
    const char* Name;
    bool Shock;
    int Parameter;       // -1: none
    double Value;
    bool FreeFlow;       // leave flow_rate_in2 free
    const char* Message;  // expected in the log; empty: accepted
};

void PrintTo(const CoefficientCase& c, std::ostream* out)
{
    *out << c.Name;
}

class EjectorCoefficients : public ::testing::TestWithParam<CoefficientCase> {};

TEST_P(EjectorCoefficients, RefusesUnsetAreasEfficienciesAndFreeFlowsByName)
{
    const CoefficientCase& c = GetParam();
    std::unique_ptr<Ejector001> e = c.Shock ? std::make_unique<Ejector002>() : std::make_unique<Ejector001>();
    ErrLog log;
    e->SetErrLog(&log);
    const int count = c.Shock ? 8 : 6;
    for (int i = 0; i < count; ++i) SetParameter(*e, i, i < 3 || i == 6 ? 1e-4 : 0.9);
    bool ok = false;
    if (c.Shock) {
        e->GetSolvVariable(0, ok).SetFixed(true);
        e->GetSolvVariable(1, ok).SetFixed(!c.FreeFlow);
    }
    if (c.Parameter >= 0) e->GetParameter(c.Parameter, ok).Value = c.Value;
    const int result = e->LetCoefficients();
    if (std::string(c.Message).empty()) {
        EXPECT_EQ(result, 0) << log.GetText();
        EXPECT_EQ(e->GetPressureRatio(), 0.5);
        EXPECT_TRUE(e->GetReducedVariable(0, ok).Fixed);
    } else {
        EXPECT_EQ(result, -1);
        EXPECT_EQ(log.ErrFlag, 1);
        EXPECT_NE(log.GetText().find(c.Message), std::string::npos) << log.GetText();
    }
}

const CoefficientCase kCoefficientCases[] = {
    {"Ejector001Complete", false, -1, 0.0, false, ""},
    {"Ejector001UnsetMotiveArea", false, 0, -99999.0, false, "FLOWAREA_MOT is unset or not positive"},
    {"Ejector001ZeroOutletArea", false, 2, 0.0, false, "FLOWAREA_OUT is unset or not positive"},
    {"Ejector001ZeroSuctionEfficiency", false, 4, 0.0, false, "ISEN_ETA_SUC is unset or not positive"},
    {"Ejector001NegativeMixingEfficiency", false, 5, -0.5, false, "ISEN_ETA_MIX is unset or not positive"},
    {"Ejector002Complete", true, -1, 0.0, false, ""},
    {"Ejector002UnsetNozzleOutlet", true, 6, -99999.0, false, "NOZ_FO is unset or not positive"},
    {"Ejector002ZeroAreaCorrection", true, 7, 0.0, false, "AREAR is unset or not positive"},
    {"Ejector002FreeSuctionFlow", true, -1, 0.0, true, "flow_rate_in1 and flow_rate_in2 must be given"},
};
INSTANTIATE_TEST_SUITE_P(Cases, EjectorCoefficients, ::testing::ValuesIn(kCoefficientCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Ejector001Refit, NoFlowOrNoFluidFailsTheUpdateWithARow)
{
    ASSERT_TRUE(Vapour().Ready());
    ErrLog log;
    Ejector001 e;
    Bench(e, log, 0.0, 0.0);
    ASSERT_EQ(e.LetCoefficients(), 0);
    EXPECT_EQ(e.UpdateModel(0), -1);
    EXPECT_NE(log.GetText().find("zero total flow"), std::string::npos) << log.GetText();

    ErrLog other;
    Ejector001 bare;
    bare.SetErrLog(&other);
    EXPECT_EQ(bare.UpdateModel(0), -1);
    EXPECT_NE(other.GetText().find("Fluid object is not ready!"), std::string::npos);
}

// The state of an unconverged solve may leave the tables: a motive inlet far
// above their highest pressure fails the update with a row, and K keeps its
// value instead of a ratio computed from the fluid object's failed values.
TEST(Ejector001Refit, MotiveInletOutsideTheTablesFailsTheUpdateWithARow)
{
    ASSERT_TRUE(Vapour().Ready());
    ErrLog log;
    Ejector001 e;
    Bench(e, log, 0.025, 0.03);
    Set(e, Ejector001::P1, 10.0 * Vapour().Fluid().MaxPressure() / 6.895);
    ASSERT_EQ(e.LetCoefficients(), 0);
    EXPECT_EQ(e.UpdateModel(0), -1);
    EXPECT_EQ(log.ErrFlag, 1);
    EXPECT_NE(log.GetText().find("inlet state outside the property tables"), std::string::npos) << log.GetText();
    EXPECT_EQ(e.GetPressureRatio(), 0.5);
}

// ---- CriticalExpansion002 --------------------------------------------------------------

void CriticalAt(CriticalExpansion002& x, double PoutKPa)
{
    x.SetFluidObject(&Vapour().Object(), 0);
    x.SetSubstanceName0(Vapour().Name());
    SetParameter(x, IsentropicExpansion001::FLOWAREA, 1e-5 / kFt2);
    SetParameter(x, IsentropicExpansion001::ISEN_ETA, 1.0);
    Set(x, IsentropicExpansion001::P_in, 1000.0 / 6.895);
    Set(x, IsentropicExpansion001::H_in, H(120.0));
    Set(x, IsentropicExpansion001::P_out, PoutKPa / 6.895);
}

TEST(CriticalExpansion002Refit, ChokedBelowTheChokingPressureSubcriticalAbove)
{
    ASSERT_TRUE(Vapour().Ready());
    CriticalExpansion002 choked;
    CriticalAt(choked, 300.0);
    refrigerant::ThroatState t;
    ASSERT_EQ(choked.CriticalFlow(1000.0, 393.15, 1.0, 1.0, t), 0);
    EXPECT_EQ(choked.UpdateModel(0), 1);  // against no limit yet
    EXPECT_NEAR(choked.GetFlowLimit(), t.G * 1e-5 / kLb, 1e-9);
    bool ok = false;
    EXPECT_TRUE(choked.GetReducedVariable(0, ok).Fixed);
    EXPECT_EQ(choked.UpdateModel(0), 0);

    // Above the choking pressure: the flow that expands exactly to it.
    CriticalExpansion002 sub;
    CriticalAt(sub, 900.0);
    ASSERT_EQ(sub.UpdateModel(0), 1);
    EXPECT_LT(sub.GetFlowLimit(), choked.GetFlowLimit());
    refrigerant::NozzleExit exit;
    ASSERT_EQ(sub.ExpandToArea(1000.0, H(120.0) * 2326.0, sub.GetFlowLimit() * kLb, 1.0, 1e-5, exit), 0);
    EXPECT_NEAR(exit.P, 900.0, 2.0);

    // From the 17th update the limit moves half way; tolerance 0.005.
    for (int n = 2; n <= 16; ++n) ASSERT_EQ(sub.UpdateModel(0), 0);
    const double before = sub.GetFlowLimit();
    Set(sub, IsentropicExpansion001::P_out, 300.0 / 6.895);
    sub.UpdateModel(0);
    EXPECT_NEAR(sub.GetFlowLimit(), (before + choked.GetFlowLimit()) / 2.0, 1e-9);
}

TEST(CriticalExpansion002Refit, SelfGuessWithoutAFlowGuessesNothing)
{
    ASSERT_TRUE(Vapour().Ready());
    CriticalExpansion002 x;
    CriticalAt(x, 300.0);
    bool ok = false;
    EXPECT_EQ(x.SelfGuess(), 0);
    for (int i = 0; i < x.GetSolvVariableCount(); ++i) EXPECT_FALSE(x.GetSolvVariable(i, ok).Initialized) << i;
    // Given flow and inlet pressure: the limit and the exit state are guessed.
    x.GetSolvVariable(IsentropicExpansion001::MR, ok).Value = 150.0;
    x.GetSolvVariable(IsentropicExpansion001::MR, ok).SetFixed(true);
    x.GetSolvVariable(IsentropicExpansion001::P_in, ok).SetFixed(true);
    EXPECT_EQ(x.SelfGuess(), 0);
    EXPECT_EQ(x.GetFlowLimit(), 150.0);
    EXPECT_TRUE(x.GetSolvVariable(IsentropicExpansion001::P_out, ok).Initialized);
    EXPECT_LT(x.GetSolvVariable(IsentropicExpansion001::P_out, ok).Value, 1000.0 / 6.895);
}

}  // namespace
