// The wetted-medium coolers, the transient pad, the latent exchanger, the
// spray multiplier and the air and coolant mixers: their rows and partials,
// their time step against a hand energy balance, and their systems run as
// MiraSys runs them, checked with ASHRAE's psychrometric equations written
// out here.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "base/InstallFolder.h"
#include "base/ProgramState.h"
#include "components/air/AirMixer.h"
#include "components/air/EvapCooling.h"
#include "components/air/SprayEnhance.h"
#include "properties/aircoolant/OutsideLibProperties.h"
#include "properties/aircoolant/Psychrometrics.h"
#include "properties/fluids/AirCoolObjects.h"
#include "properties/fluids/RefrObj003.h"
#include "tests/support/ComponentHarness.h"
#include "tests/support/ComponentRecords.h"
#include "tests/support/SystemRun.h"
#include "tests/support/TestSupport.h"

namespace {

using comptest::Set;
using comptest::SetParam;
using comptest::Value;

// ---- ASHRAE Fundamentals (2017), chapter 1, in inch-pound units -------------

// Saturation pressure over liquid water [psia] at t [F] (eq. 6).
double Pws(double tF)
{
    const double T = tF + 459.67;
    return std::exp(-1.0440397e4 / T - 1.1294650e1 - 2.7022355e-2 * T + 1.2890360e-5 * T * T -
                    2.4780681e-9 * T * T * T + 6.5459673 * std::log(T));
}
double Wsat(double tF, double p = 14.696)
{
    return 0.621945 * Pws(tF) / (p - Pws(tF));
}
// Moist-air enthalpy [Btu/lb dry air] (eq. 32).
double Hair(double tF, double w)
{
    return 0.240 * tF + w * (1061.0 + 0.444 * tF);
}
double RHof(double tF, double w, double p = 14.696)
{
    const double pw = p * w / (0.621945 + w);
    return pw / Pws(tF);
}

// The status letters of the runs made: a batch that ends early leaves the
// rest blank.
std::string Made(std::string status)
{
    while (!status.empty() && status.back() == ' ') status.pop_back();
    return status;
}

constexpr double kWin = 0.0069864;  // 95 F, 20 % RH at 14.696 psia
constexpr double kWret = 0.0092357; // 75 F, 50 % RH

// The medium's air state: 1000 lb/h at 95 F, 20 % RH on a surface at 66 F,
// the outlet near its solution.
void PlaceMedium(Component001& c)
{
    using E = EvapCooling001;
    const double values[] = {0.8, 0.75, 66.0, 1000.0, 95.0, kWin, 73.0, 0.0118, 14.696, 150.0, 0.2, 0.7, 4.8};
    for (int i = 0; i < 13; ++i) {
        bool ok = false;
        c.GetSolvVariable(i, ok).Value = values[i];
    }
    for (int i : {E::EFFECT, E::EFFECTS, E::Mfairin, E::PATM}) Set(c, i, Value(c, i), true);
}

// Columns whose partials are one-sided differences, with their steps.
std::vector<comptest::ForwardDifference> MediumSteps(double humidityStep)
{
    using E = EvapCooling001;
    return {{E::Ts, 0.1, {}},       {E::Tairin, 0.1, {}}, {E::Tairout, 0.1, {}}, {E::RHin, 0.001, {}},
            {E::RHout, 0.001, {}},  {E::PATM, 0.1, {}},   {E::Humin, humidityStep, {}},
            {E::Humout, humidityStep, {}}};
}

struct PartialsCase {
    const char* Name;
    std::function<std::unique_ptr<Component001>()> Make;
    int Rows;
    std::vector<comptest::ForwardDifference> Forward;
    // With HUMEQUA 1 each evaluation rewrites the relative humidities the
    // next one reads: its rows have no derivative a difference could check,
    // only their count.
    bool Lagged = false;
};

RefrPropBase001* R134a()
{
    static RefrObj003 fluid;
    static const bool ready = [] {
        fluid.LetPath(ReadInstallFolder());
        return fluid.LetFluid("R134a") == 0;
    }();
    return ready ? &fluid : nullptr;
}

RefrPropBase001* Water()
{
    static CoolObj001 water;
    static const bool ready = water.Initialize("WATER", 1) == 0;
    return ready ? &water : nullptr;
}

template <class T>
std::unique_ptr<Component001> Medium(int humEqua)
{
    auto c = std::make_unique<T>();
    SetParam(*c, 1, humEqua);
    c->LetCoefficients();
    PlaceMedium(*c);
    return c;
}

std::unique_ptr<Component001> Latent(int humEqua, bool singlePhase)
{
    auto c = std::make_unique<LatentHX001>();
    SetParam(*c, 1, humEqua);
    SetParam(*c, LatentHX001::SINGL_TWOSIDES, singlePhase ? 1 : 0);
    SetParam(*c, LatentHX001::FLDID_0, singlePhase ? 1 : -1);
    c->LetCoefficients();
    c->SetFluidObject(singlePhase ? Water() : R134a(), 0);
    c->SetSubstanceName0(singlePhase ? "WATER" : "R134a");
    PlaceMedium(*c);
    const double values[] = {1500.0, 1.0, singlePhase ? 30.0 : 34.0, singlePhase ? 29.0 : 33.0,
                             singlePhase ? 62.0 : 40.0, singlePhase ? 63.0 : 100.0};
    for (int i = 0; i < 6; ++i) Set(*c, LatentHX001::Mr0 + i, values[i]);
    return c;
}

std::unique_ptr<Component001> Mixer(int type, int humEqua)
{
    std::unique_ptr<AirMixer001> c;
    if (type == 55)
        c = std::make_unique<AirMixer001>();
    else
        c = std::make_unique<AirMixer002>();
    SetParam(*c, 0, 0);
    SetParam(*c, 1, humEqua);
    c->LetCoefficients();
    using A = AirMixer001;
    const double values[] = {300, 700, 1000, 30.5, 28.0, 28.8, 14.696, 95, kWin, 75, kWret, 81, 0.0085,
                             0.2,  0.5, 0.37, 65, 62, 63};
    for (int i = 0; i < 19; ++i) Set(*c, i, values[i], i == A::PATM);
    return c;
}

const std::vector<comptest::ForwardDifference> kMixerSteps = {
    {AirMixer001::TIN1, 0.1, {}},   {AirMixer001::TIN2, 0.1, {}},   {AirMixer001::TOUT, 0.1, {}},
    {AirMixer001::RHIN1, 0.001, {}}, {AirMixer001::RHIN2, 0.001, {}}, {AirMixer001::RHOUT, 0.001, {}},
    {AirMixer001::WIN1, 1e-4, {}},  {AirMixer001::WIN2, 1e-4, {}},  {AirMixer001::WOUT, 1e-4, {}}};

std::vector<comptest::ForwardDifference> Plus(std::vector<comptest::ForwardDifference> a,
                                              const std::vector<comptest::ForwardDifference>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class EvapMixersPartials : public ::testing::TestWithParam<PartialsCase> {};

TEST_P(EvapMixersPartials, RowsAndPartials)
{
    ResetProgramState();
    const PartialsCase& c = GetParam();
    std::unique_ptr<Component001> component = c.Make();
    ASSERT_EQ(component->GetResidualCount(), c.Rows);
    comptest::ComponentHarness h(*component);
    h.FreeAll();
    // The moist-air and coolant library works in single precision: central
    // differences need steps well above its rounding.
    comptest::PartialsOptions o;
    o.RelStep = 1e-3;
    o.MinStep = 1e-4;
    o.RelTol = 2e-3;
    o.AbsTol = 1e-6;
    o.Forward = c.Forward;
    const comptest::PartialsReport r = h.CheckPartials(o);
    if (!c.Lagged) {
        EXPECT_TRUE(r.Ok) << r.Message;
    }
    EXPECT_EQ(r.ResidualRows, c.Rows);
    EXPECT_EQ(r.PartialRows, c.Rows);
}

const double kHumStep = 0.01 * kWin;
const std::vector<comptest::ForwardDifference> kSide0 = {{LatentHX001::P0_IN, 0.1, {}}, {LatentHX001::H0_IN, 0.1, {}}};

INSTANTIATE_TEST_SUITE_P(
    Classes, EvapMixersPartials,
    ::testing::Values(PartialsCase{"EvapCooling001", [] { return Medium<EvapCooling001>(0); }, 6, MediumSteps(kHumStep)},
                      PartialsCase{"EvapCooling001_HUMEQUA", [] { return Medium<EvapCooling001>(1); }, 4,
                                   MediumSteps(kHumStep), true},
                      PartialsCase{"EvapCooling002", [] { return Medium<EvapCooling002>(0); }, 6, MediumSteps(kHumStep)},
                      PartialsCase{"EvapCooling002_HUMEQUA", [] { return Medium<EvapCooling002>(1); }, 4,
                                   MediumSteps(kHumStep), true},
                      PartialsCase{"LatentHX001_TwoPhase", [] { return Latent(0, false); }, 9,
                                   Plus(MediumSteps(kHumStep), kSide0)},
                      PartialsCase{"LatentHX001_SinglePhase_HUMEQUA", [] { return Latent(1, true); }, 7,
                                   Plus(MediumSteps(kHumStep), kSide0), true},
                      PartialsCase{"LatentHX001_SinglePhase", [] { return Latent(0, true); }, 9,
                                   Plus(MediumSteps(kHumStep), kSide0)},
                      PartialsCase{"AirMixer001", [] { return Mixer(55, 0); }, 9, kMixerSteps},
                      PartialsCase{"AirMixer001_HUMEQUA", [] { return Mixer(55, 1); }, 6, kMixerSteps, true},
                      PartialsCase{"AirMixer002", [] { return Mixer(108, 0); }, 3, {}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(EvapMedium, GuessesAndPorts)
{
    ResetProgramState();
    EvapCooling002 c;
    c.LetCoefficients();
    PlaceMedium(c);
    // PATM neither fixed nor guessed: nothing is guessed.
    bool ok = false;
    c.GetSolvVariable(EvapCooling001::PATM, ok).SetFixed(false);
    c.GetSolvVariable(EvapCooling001::PATM, ok).SetInitialized(false);
    EXPECT_EQ(c.SelfGuess(), -1);
    EXPECT_FALSE(c.GetSolvVariable(EvapCooling001::Tairout, ok).Initialized);
    int m = 0, p = 0, t = 0, w = 0;
    EXPECT_EQ(c.GetInPortIDs(1, m, p, t, w), -1);
    EXPECT_EQ(c.GetOutPortIDs(0, m, p, t, w), 0);
    EXPECT_EQ(m, EvapCooling001::Mfairin);
    EXPECT_EQ(t, EvapCooling001::Tairout);
    AirMixer001 mixer;
    EXPECT_EQ(mixer.GetOutPortIDs(1, m, p, t, w), -1);
    EXPECT_EQ(mixer.GetInPortIDs(2, m, p, t, w), -1);
    EXPECT_EQ(mixer.GetInPortIDs(1, m, p, t, w), 0);
    EXPECT_EQ(w, AirMixer001::WIN2);
}

// ---- The pad's time step against the hand energy balance ----------------------

struct StepCase {
    const char* Name;
    bool Fixed;
    double FixedStep;  // s
    double Q, Mevap;   // of the solve [Btu/h, lb/h]
    double W0;         // water at the step's start [lb]
    double DtMax;
    bool Limited;      // the step moves Ts by exactly DTMAX
};

TEST(EvapCoolTransStep, AgainstTheHandBalance)
{
    const double t0 = 70.0, mm = 40.0, cm = 0.3, dwmax = 0.05, end = 0.2;
    const StepCase cases[] = {
        {"variable step within DTMAX", false, 0, 100.0, 2.0, 1.0, 5.0, false},
        {"variable step shortened, downward", false, 0, 2500.0, 2.0, 1.0, 2.0, true},
        {"variable step shortened, upward", false, 0, -2500.0, 2.0, 1.0, 2.0, true},
        {"fixed step never limited", true, 600, 2500.0, 2.0, 1.0, 0.5, false},
        {"last step, variable: a full step", false, 0, 100.0, 2.0, 0.2, 5.0, false},
        {"last step, fixed: length 0", true, 600, 100.0, 2.0, 0.2, 5.0, false},
    };
    for (const StepCase& c : cases) {
        ResetProgramState();
        EvapCoolTrans001 pad;
        SetParam(pad, EvapCoolTrans001::MATERIALWEIGHT, mm);
        SetParam(pad, EvapCoolTrans001::INIWATERWEIGHT, c.W0);
        SetParam(pad, EvapCoolTrans001::ENDWATERWEIGHT, end);
        SetParam(pad, EvapCoolTrans001::CPMATERIAL, cm);
        SetParam(pad, EvapCoolTrans001::DTMAX, c.DtMax);
        SetParam(pad, EvapCoolTrans001::DWMAX, dwmax);
        Set(pad, EvapCooling001::Ts, t0);
        if (c.Fixed) Set(pad, EvapCoolTrans001::vTIMESTEP, c.FixedStep, true);
        ASSERT_EQ(pad.LetCoefficients(), 0) << c.Name;
        Set(pad, EvapCooling001::Q, c.Q);
        Set(pad, EvapCooling001::WEVAPRATE, c.Mevap);
        Set(pad, EvapCoolTrans001::EXTRAHEATLOSS, 0.0);
        Set(pad, EvapCoolTrans001::EXTRAWATERLOSS, 0.0);
        ASSERT_EQ(pad.NextStep(), 0) << c.Name;
        const double t1 = Value(pad, EvapCooling001::Ts);
        const double w1 = Value(pad, EvapCoolTrans001::vENDWATERWEIGHT);
        const double dt = Value(pad, EvapCoolTrans001::vTIMESTEP) / 3600.0;
        const bool last = c.W0 <= end;
        EXPECT_EQ(pad.GetRunning(), last ? 0 : 1) << c.Name;
        EXPECT_NEAR(w1, c.W0 - dt * c.Mevap, 1e-12) << c.Name;
        auto hw = [](double t) { return 1.0006 * t - 31.985; };
        const double balance = c.W0 * hw(t0) - w1 * hw(t1) + mm * cm * (t0 - t1) - dt * c.Q;
        EXPECT_NEAR(balance, 0.0, 1e-4) << c.Name;
        if (c.Limited) {
            EXPECT_NEAR(t1, c.Q >= 0 ? t0 - c.DtMax : t0 + c.DtMax, 1e-12) << c.Name;
            EXPECT_LT(dt, dwmax / c.Mevap) << c.Name;
        } else if (c.Fixed) {
            EXPECT_NEAR(dt * 3600.0, last ? 0.0 : c.FixedStep, 1e-9) << c.Name;
        } else {
            EXPECT_NEAR(dt, dwmax / c.Mevap, 1e-12) << c.Name;
            EXPECT_LE(std::fabs(t1 - t0), c.DtMax) << c.Name;
        }
        EXPECT_NEAR(Value(pad, EvapCoolTrans001::TOTTIME), dt * 3600.0, 1e-9) << c.Name;
    }
}

TEST(EvapCoolTransStep, AFailedSolveAsksForTheStepAgain)
{
    ResetProgramState();
    EvapCoolTrans001 pad;
    SetParam(pad, EvapCoolTrans001::MATERIALWEIGHT, 1.0);
    SetParam(pad, EvapCoolTrans001::INIWATERWEIGHT, 1.0);
    SetParam(pad, EvapCoolTrans001::ENDWATERWEIGHT, 0.1);
    SetParam(pad, EvapCoolTrans001::CPMATERIAL, 0.3);
    SetParam(pad, EvapCoolTrans001::DTMAX, 5.0);
    SetParam(pad, EvapCoolTrans001::DWMAX, 0.05);
    Set(pad, EvapCooling001::Ts, 70.0);
    Set(pad, EvapCoolTrans001::vTIMESTEP, 3600.0, true);
    ASSERT_EQ(pad.LetCoefficients(), 0);
    // A heat no end temperature in 0 .. 500 F can take out of the pad in an hour.
    Set(pad, EvapCooling001::Q, 1e7);
    Set(pad, EvapCooling001::WEVAPRATE, 0.1);
    EXPECT_EQ(pad.NextStep(), -1);
    EXPECT_EQ(pad.GetRepeatRequest(), 1);
    EXPECT_EQ(Value(pad, EvapCooling001::Ts), 70.0) << "nothing of the failed step is stored";
    EXPECT_EQ(Value(pad, EvapCoolTrans001::TOTTIME), 0.0);
}

// ---- The spray multiplier -----------------------------------------------------

TEST(SprayEnhance, MultiplierAndItsDamping)
{
    ResetProgramState();
    SprayEnhanceHa001 s;
    SetParam(s, 0, 4.0);
    SetParam(s, 1, 0.8);
    SetParam(s, 2, 1.0);
    using S = SprayEnhanceHa001;
    const double values[] = {18000.0, 60.0, 20.0, 20.0, 6000.0, 0.01};
    for (int i = 0; i < 6; ++i) Set(s, i, values[i], true);
    EXPECT_NEAR(s.Multiplier(), 1.0 + 20.0 * 1050.0 * 0.8 / (20.0 * 6000.0 * 0.24), 1e-12);

    // The pool's own evaporation, by hand: a laminar plate of side 2 ft.
    Set(s, S::CONDRATE, 0.0, true);
    const double tk = (60.0 - 32.0) / 1.8 + 273.12;
    const double mu = AirViscosity_Fundamental(tk) / 0.000413378873213765;
    const double k = AirConductivity_Fundamental(tk) / 0.001730734666371391;
    const double re = 1.0 / (0.025 * 520.0) * 2.0 * 18000.0 / mu;
    const double hc = 0.664 * std::sqrt(re) * std::pow(0.7, 0.3333) * k / 2.0;
    const double ws = WairHumidityRatio_Fundamental(tk, 0.999, 101.3);
    const double me = hc / (0.24 * std::pow(0.8, 2.0 / 3.0)) * 4.0 * (ws - 0.01) / 14.5;
    EXPECT_NEAR(s.Multiplier(), 1.0 + me * 1050.0 * 0.8 / (20.0 * 6000.0 * 0.24), 1e-9);
    // A pool below the air's dew point takes water out of it.
    Set(s, S::WAIRIN, 0.02, true);
    EXPECT_LT(s.Multiplier(), 1.0);
    // Nothing useful: exactly 1.
    SetParam(s, 1, 0.0);
    EXPECT_EQ(s.Multiplier(), 1.0);

    // Damping from the 17th call: the mean of the new and the previous value.
    SetParam(s, 1, 0.8);
    Set(s, S::CONDRATE, 20.0, true);
    s.ClearUpdateCounter();
    EXPECT_EQ(s.UpdateModel(0), 1);
    for (int call = 1; call < 16; ++call) EXPECT_EQ(s.UpdateModel(0), 0) << call;
    Set(s, S::CONDRATE, 40.0, true);
    const double before = Value(s, S::HAMUL);
    s.UpdateModel(0);  // the 17th call
    EXPECT_NEAR(Value(s, S::HAMUL), 0.5 * (before + s.Multiplier()), 1e-12);
    // A zero air flow gives no multiplier: 1, with a warning row.
    Set(s, S::MA, 0.0, true);
    s.ClearUpdateCounter();
    s.UpdateModel(0);
    EXPECT_EQ(Value(s, S::HAMUL), 1.0);
}

// ---- Systems ------------------------------------------------------------------

class EvapMixerSystems : public ::testing::Test {
protected:
    void SetUp() override { ResetProgramState(); }
    comptest::SystemRun Run(const std::string& stem)
    {
        for (const char* ext : {".sys", ".dat"}) {
            const auto from = miratest::Fixture("components/" + stem + ext);
            if (std::filesystem::exists(from)) std::filesystem::copy_file(from, stem + ext);
        }
        comptest::WriteControlFile(stem + ".sys", "");
        return runner_.Run();
    }
    double V(int i) { return runner_.Value(0, i); }
    miratest::ScopedWorkDir dir_;
    comptest::SystemRunner runner_;
};

TEST_F(EvapMixerSystems, MediaAgainstTheirEffectivenesses)
{
    using E = EvapCooling001;
    ASSERT_EQ(Run("EvapCooling001").Status, "P");
    EXPECT_NEAR(V(E::Tairout), 55.0 + 0.2 * (95.0 - 55.0), 1e-6);
    // The enthalpy effectiveness toward saturation at Ts, by ASHRAE's enthalpies.
    const double hi = Hair(95.0, kWin), hs = Hair(55.0, Wsat(55.0));
    EXPECT_NEAR(V(E::Q), 0.8 * 1000.0 * (hs - hi), 0.005 * 1000.0 * std::fabs(hs - hi));
    // The air's own balance.
    EXPECT_NEAR(V(E::Q), 1000.0 * (Hair(V(E::Tairout), V(E::Humout)) - hi), 0.005 * std::fabs(V(E::Q)));
    EXPECT_NEAR(V(E::WEVAPRATE), 1000.0 * (V(E::Humout) - kWin), 1e-6);
    EXPECT_NEAR(V(E::RHin), 0.2, 0.002);
}

TEST_F(EvapMixerSystems, HumidityEffectivenessWithLaggingHumidities)
{
    using E = EvapCooling001;
    ASSERT_EQ(Run("EvapCooling002").Status, "P");
    const double ws = Wsat(65.956);
    EXPECT_NEAR(V(E::Humout), ws - 0.2 * (ws - kWin), 0.003 * ws);
    EXPECT_NEAR(V(E::Tairout), 65.956 + 0.2 * (95.0 - 65.956), 1e-6);
    EXPECT_NEAR(V(E::RHout), RHof(V(E::Tairout), V(E::Humout)), 0.01);
    // The energy the air gains, by ASHRAE's enthalpies.
    EXPECT_NEAR(V(E::Q), 1000.0 * (Hair(V(E::Tairout), V(E::Humout)) - Hair(95.0, kWin)), 8.0);
}

TEST_F(EvapMixerSystems, TransientPadStepsUntilItsWaterIsSpent)
{
    using T = EvapCoolTrans001;
    const std::string status = Made(Run("EvapCoolTrans001").Status);
    // 300 s steps while the water at a step's start is above 0.6 lb; the
    // step that starts at or below it has length 0 and ends the batch.
    ASSERT_FALSE(status.empty());
    EXPECT_EQ(status, std::string(status.size(), 'P'));
    EXPECT_LT(status.size(), 20u) << "the batch ends before its last line";
    EXPECT_LE(V(T::vINIWATERWEIGHT), 0.6);
    EXPECT_NEAR(V(T::TOTTIME), 300.0 * (status.size() - 1), 1e-6);
    // The pad settles at the air's wet bulb (65.956 F by ASHRAE's equations),
    // where the heat it gives the air leaves with the water it loses.
    EXPECT_NEAR(V(EvapCooling001::Ts), 65.956, 0.05);
}

TEST_F(EvapMixerSystems, LatentExchangerGivesTheAirsHeatToItsWater)
{
    using L = LatentHX001;
    ASSERT_EQ(Run("LatentHX001").Status, "P");
    EXPECT_NEAR((V(L::H0_OUT) - V(L::H0_IN)) * V(L::Mr0), -V(EvapCooling001::Q), 1e-6);
    EXPECT_NEAR(V(L::P0_OUT), 29.0, 1e-9);
    // The air meets a surface at the water's entering temperature, about 60 F.
    EXPECT_NEAR(V(EvapCooling001::Ts), 60.0, 0.5);
    EXPECT_NEAR(V(EvapCooling001::Tairout), V(EvapCooling001::Ts) + 0.2 * (95.0 - V(EvapCooling001::Ts)), 1e-6);
    EXPECT_LT(V(EvapCooling001::Q), 0.0) << "the air is cooled";
}

TEST_F(EvapMixerSystems, SprayMultiplier)
{
    ASSERT_EQ(Run("SprayEnhanceHa001").Status, "P");
    EXPECT_NEAR(V(SprayEnhanceHa001::HAMUL), 1.0 + 20.0 * 1050.0 * 0.8 / (20.0 * 6000.0 * 0.24), 1e-9);
}

TEST_F(EvapMixerSystems, MixersConserveMassMoistureAndEnthalpy)
{
    using A = AirMixer001;
    ASSERT_EQ(Run("AirMixer001").Status, "P");
    EXPECT_NEAR(V(A::MO), 1000.0, 1e-9);
    EXPECT_NEAR(V(A::WOUT), 0.3 * kWin + 0.7 * kWret, 1e-9);
    EXPECT_NEAR(V(A::HO) * 1000.0, 300.0 * V(A::H1) + 700.0 * V(A::H2), 1e-6);
    // The mixed state by ASHRAE's enthalpy: its temperature at the mixed
    // enthalpy and humidity.
    const double h = 0.3 * Hair(95.0, kWin) + 0.7 * Hair(75.0, kWret);
    const double w = 0.3 * kWin + 0.7 * kWret;
    const double t = (h - 1061.0 * w) / (0.240 + 0.444 * w);
    EXPECT_NEAR(V(A::TOUT), t, 0.1);
    EXPECT_NEAR(V(A::WBOUT), AirWetBulb(V(A::TOUT), V(A::WOUT), 14.696, 0), 1e-9);

    // The reduced mixer weighs temperatures by mass; its outlet enthalpy
    // follows from that temperature and differs a little from the enthalpy mix.
    ResetProgramState();
    comptest::SystemRunner reduced;
    std::filesystem::copy_file(miratest::Fixture("components/AirMixer002.sys"), "AirMixer002.sys");
    comptest::WriteControlFile("AirMixer002.sys", "");
    ASSERT_EQ(reduced.Run().Status, "P");
    EXPECT_NEAR(reduced.Value(0, A::TOUT), 0.3 * 95.0 + 0.7 * 75.0, 1e-9);
    EXPECT_NEAR(reduced.Value(0, A::WOUT), w, 1e-9);
    EXPECT_NEAR(reduced.Value(0, A::TOUT), t, 0.3);
    EXPECT_NE(reduced.Value(0, A::TOUT), V(A::TOUT));
}

TEST(AirMixerModes, DirectModeAndCoolant)
{
    ResetProgramState();
    AirMixer002 direct;
    SetParam(direct, 1, -1);
    for (int i : {AirMixer001::M1, AirMixer001::M2}) Set(direct, i, 100.0 * (i + 1), true);
    Set(direct, AirMixer001::TIN1, 40.0, true);
    Set(direct, AirMixer001::TIN2, 70.0, true);
    Set(direct, AirMixer001::WIN1, 0.004, true);
    Set(direct, AirMixer001::WIN2, 0.01, true);
    Set(direct, AirMixer001::PATM, 14.696, true);
    direct.LetCoefficients();
    EXPECT_EQ(direct.GetResidualCount(), 0);
    EXPECT_NEAR(Value(direct, AirMixer001::TOUT), (100.0 * 40.0 + 200.0 * 70.0) / 300.0, 1e-12);
    EXPECT_NEAR(Value(direct, AirMixer001::MO), 300.0, 1e-12);
    // No flow: the plain mean of the inlets.
    Set(direct, AirMixer001::M1, 0.0, true);
    Set(direct, AirMixer001::M2, 0.0, true);
    direct.Calculate();
    EXPECT_NEAR(Value(direct, AirMixer001::TOUT), 55.0, 1e-12);

    // A coolant: the enthalpies are the coolant's (its mean cp from 0 F
    // times T) and the "RH" 100 times the concentration; the balances are
    // those of air.
    AirMixer001 glycol;
    SetParam(glycol, 0, 2);
    glycol.LetCoefficients();
    Set(glycol, AirMixer001::PATM, 14.696, true);
    const double t = 50.0, x = 0.3;
    Set(glycol, AirMixer001::TIN1, t, true);
    Set(glycol, AirMixer001::WIN1, x, true);
    Set(glycol, AirMixer001::TIN2, t, true);
    Set(glycol, AirMixer001::WIN2, x, true);
    glycol.SelfGuess();
    EXPECT_NEAR(Value(glycol, AirMixer001::RHIN1), 100.0 * x, 1e-9);
    EXPECT_NEAR(Value(glycol, AirMixer001::H1), FluidEnthalpy(t, x, 14.696, 2, 0), 1e-9 * t);
    EXPECT_NEAR(Value(glycol, AirMixer001::H1), FluidCp(t, x, 14.696, 2, 0) * t, 0.02 * t);
}

TEST(EvapExample, CoolerPadAndMix)
{
    ResetProgramState();
    miratest::ScopedWorkDir dir;
    comptest::CopyFolder(comptest::SourcePath("examples/evap-cooling"), dir.Path());
    comptest::SystemRunner runner;
    const comptest::SystemRun run = runner.Run();
    ASSERT_EQ(run.Built, 0);
    const std::string status = Made(run.Status);
    ASSERT_FALSE(status.empty());
    EXPECT_EQ(status, std::string(status.size(), 'P'));

    // Direct cooler: 85 % toward the wet bulb in temperature and humidity.
    using E = EvapCooling001;
    const double wb = 65.956, ws = Wsat(wb);
    EXPECT_NEAR(runner.Value(0, E::Tairout), wb + 0.15 * (95.0 - wb), 1e-6);
    EXPECT_NEAR(runner.Value(0, E::Humout), ws - 0.15 * (ws - kWin), 0.003 * ws);
    EXPECT_NEAR(runner.Value(0, E::WEVAPRATE), 1000.0 * (ws - 0.15 * (ws - kWin) - kWin), 0.02);

    // The pad, step by step from Out.xls: each step's water and energy
    // balance, its length or its limit, and the batch's end.
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> titles;
    {
        std::istringstream in(miratest::ReadFile("Out.xls"));
        for (std::string line; std::getline(in, line);) {
            std::vector<std::string> cells;
            std::istringstream c(line);
            for (std::string cell; std::getline(c, cell, '\t');) cells.push_back(cell);
            if (line.rfind("Status", 0) == 0) titles = cells;
            else if (!titles.empty() && !cells.empty() && cells[0] == "P") rows.push_back(cells);
        }
    }
    auto col = [&](const std::string& key) {
        for (std::size_t i = 0; i < titles.size(); ++i)
            if (titles[i] == key) return i;
        return titles.size();
    };
    const std::size_t ts = col("1:Ts"), q = col("1:Q"), mw = col("1:WEVAPRATE"), w0 = col("1:vINIWATERWEIGHT"),
                      w1 = col("1:vENDWATERWEIGHT"), dt = col("1:vTIMESTEP"), tot = col("1:TOTTIME");
    ASSERT_LT(tot, titles.size());
    auto hw = [](double t) { return 1.0006 * t - 31.985; };
    double tPad = 80.0, total = 0.0;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        auto at = [&](std::size_t c) { return std::stod(rows[k][c]); };
        const double step = at(dt) / 3600.0, t1 = at(ts);
        EXPECT_NEAR(at(w1), at(w0) - step * at(mw), 1e-5) << k;
        // Out.xls's six digits: the energy balance within what they carry.
        const double balance = at(w0) * hw(tPad) - at(w1) * hw(t1) + 40.0 * 0.3 * (tPad - t1) - step * at(q);
        EXPECT_NEAR(balance, 0.0, 2e-3 * (1.0 + std::fabs(step * at(q)))) << k;
        const bool limited = std::fabs(std::fabs(t1 - tPad) - 2.0) < 1e-3;
        if (!limited) {
            EXPECT_NEAR(at(w0) - at(w1), 0.05, 1e-5) << k;
        }
        EXPECT_LE(std::fabs(t1 - tPad), 2.0 + 1e-3) << k;
        EXPECT_EQ(at(w0) <= 0.2, k + 1 == rows.size()) << "the batch ends after the step that starts at 0.2 lb " << k;
        total += at(dt);
        EXPECT_NEAR(at(tot), total, 0.01 * rows.size()) << k;
        tPad = t1;
    }
    // The figures of the example's README.
    EXPECT_EQ(rows.size(), 38u);
    EXPECT_NEAR(total, 2666.0, 1.0);
    EXPECT_NEAR(tPad, wb, 0.01);

    // The mix.
    using A = AirMixer001;
    EXPECT_NEAR(runner.Value(2, A::WOUT), 0.3 * kWin + 0.7 * kWret, 1e-9);
    const double h = 0.3 * Hair(95.0, kWin) + 0.7 * Hair(75.0, kWret);
    const double w = 0.3 * kWin + 0.7 * kWret;
    EXPECT_NEAR(runner.Value(2, A::TOUT), (h - 1061.0 * w) / (0.240 + 0.444 * w), 0.1);
}

}  // namespace
