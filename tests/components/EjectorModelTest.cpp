// The one-dimensional steps of the ejectors and expansions on the ideal-gas
// vapour of the synthetic table set, against closed forms: the isentropic
// choking ratio, the ideal-gas normal-shock relations, the diffuser rise of
// a saturated vapour, the homogeneous-equilibrium sound speed of the
// synthetic fluid; then the faults: a bisection that cannot close its match,
// a non-finite property answer, an inlet outside the tables, unset
// parameters; and the sound speed of wet R410A mixtures on the installed
// tables against its definition.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <functional>
#include <memory>
#include <string>

#include "base/InstallFolder.h"
#include "components/refrigerant/Ejector.h"
#include "components/refrigerant/Expansion.h"
#include "components/refrigerant/MomentumMixer.h"
#include "properties/fluids/RefrObj003.h"
#include "tests/support/IdealGasVapour.h"

namespace {

using comptest::SyntheticRefrigerant;
using comptest::TweakedFluid;
using miratest::SyntheticFluid;
using refrigerant::MixedState;
using refrigerant::NozzleExit;
using refrigerant::ThroatState;

constexpr double kKelvin = 273.15;

// An Ejector001 on a fluid object, with a log of its own.
template <class T = Ejector001>
struct OnFluid {
    explicit OnFluid(RefrPropBase001& fluid, const std::string& name)
    {
        c.SetFluidObject(&fluid, 0);
        c.SetSubstanceName0(name);
        c.SetErrLog(&log);
    }
    ErrLog log;
    T c;
};

// Closed forms of the ideal-gas vapour (T in K, P in kPa, SI).
struct Gas {
    const SyntheticFluid& f;
    double k() const { return comptest::HeatCapacityRatio(f); }
    double h(double T) const { return f.VapourEnthalpy(T - kKelvin); }
    double rho(double T, double P) const { return P * 1000.0 / (f.GasConstant() * T); }
    double c(double T) const { return std::sqrt(k() * f.GasConstant() * T); }
    // Isentropic temperature at P from (T0, P0).
    double Ts(double T0, double P0, double P) const { return T0 * std::pow(P / P0, (k() - 1.0) / k()); }
};

// ---- Choking ratio ---------------------------------------------------------------

struct ChokeCase {
    const char* Name;
    double CpOverR;  // 0: the set's own cp
    double P0, T0C;
};

void PrintTo(const ChokeCase& c, std::ostream* out)
{
    *out << c.Name << ": cp/R " << c.CpOverR << ", " << c.P0 << " kPa, " << c.T0C << " C";
}

class ChokedNozzleRatio : public ::testing::TestWithParam<ChokeCase> {};

TEST_P(ChokedNozzleRatio, MeetsTheIsentropicChokingRatio)
{
    const ChokeCase& k = GetParam();
    SyntheticRefrigerant r(comptest::IdealGasVapour(k.CpOverR));
    ASSERT_TRUE(r.Ready());
    OnFluid<> e(r.Object(), r.Name());
    const Gas gas{r.Fluid()};
    ThroatState t;
    ASSERT_EQ(e.c.ChokedNozzle(k.P0, k.T0C + kKelvin, 1.0, 1.0, t), 0) << e.log.GetText();
    const double kk = gas.k();
    const double ratio = std::pow(2.0 / (kk + 1.0), kk / (kk - 1.0));
    EXPECT_NEAR(t.P / k.P0, ratio, 0.005 * ratio);
    // At the throat the flow moves at the sound speed of the throat state.
    const double Tstar = (k.T0C + kKelvin) * 2.0 / (kk + 1.0);
    EXPECT_NEAR(t.V, gas.c(Tstar), 0.005 * gas.c(Tstar));
    EXPECT_NEAR(t.G, gas.rho(Tstar, ratio * k.P0) * gas.c(Tstar), 0.01 * t.G);
}

const ChokeCase kChokeCases[] = {
    {"k_1_4", 3.5, 1000.0, 120.0},
    {"k_1_16", 0.0, 1000.0, 120.0},
    {"k_1_4_low_pressure", 3.5, 600.0, 60.0},
};
INSTANTIATE_TEST_SUITE_P(Vapour, ChokedNozzleRatio, ::testing::ValuesIn(kChokeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- Normal shock ------------------------------------------------------------------

class NormalShockOnIdealGas : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(r.Ready());
        h1 = r.Fluid().VapourEnthalpy(T1 - kKelvin);
        refrigerant::SoundSpeed s;
        ASSERT_EQ(e.c.LocalSoundSpeed(h1, P1, s), 0);
        c1 = s.c;
        k = s.k;
        V1 = 2.0 * c1;
    }
    SyntheticRefrigerant r{comptest::IdealGasVapour(3.5)};
    OnFluid<> e{r.Object(), r.Name()};
    const Gas gas{r.Fluid()};
    const double P1 = 200.0;
    const double T1 = kKelvin;
    double h1 = 0.0, c1 = 0.0, k = 0.0, V1 = 0.0;
};

TEST_F(NormalShockOnIdealGas, IdealRelationsAtMachTwo)
{
    EXPECT_NEAR(k, 1.4, 1e-4);
    EXPECT_NEAR(c1, gas.c(T1), 0.002 * c1);
    Ejector001::ShockExit out;
    const double A1 = 1e-4;
    ASSERT_EQ(e.c.IdealNormalShock(P1, V1, h1, A1, c1, k, out), 0) << e.log.GetText();
    EXPECT_NEAR(out.P / P1, 4.5, 0.005 * 4.5);
    EXPECT_NEAR(1.0 / r.Object().PHtoV(r.Name(), P1, h1, 1, -1.0, 0), gas.rho(T1, P1), 0.002 * gas.rho(T1, P1));
    const double rho1 = 1.0 / r.Object().PHtoV(r.Name(), P1, h1, 1, -1.0, 0);
    const double rho2 = 1.0 / r.Object().PHtoV(r.Name(), out.P, out.h, 1, -1.0, 0);
    EXPECT_NEAR(rho2 / rho1, 8.0 / 3.0, 0.005 * 8.0 / 3.0);
    refrigerant::SoundSpeed c2;
    ASSERT_EQ(e.c.LocalSoundSpeed(out.h, out.P, c2), 0);
    EXPECT_NEAR(out.V / c2.c, 0.5774, 0.005 * 0.5774);
    // The area behind keeps the mass flow.
    EXPECT_NEAR(rho2 * out.V * out.A, rho1 * V1 * A1, 1e-9 + 1e-6 * rho1 * V1 * A1);
}

TEST_F(NormalShockOnIdealGas, IterationConservesMassMomentumAndEnergy)
{
    Ejector001::ShockExit out;
    const double A1 = 1e-4;
    ASSERT_EQ(e.c.NormalShock(P1, V1, h1, A1, out), 0) << e.log.GetText();
    EXPECT_TRUE(out.Shock);
    EXPECT_FALSE(out.Ideal);
    EXPECT_LT(out.Iterations, 200);
    const double rho1 = 1.0 / r.Object().PHtoV(r.Name(), P1, h1, 1, -1.0, 0);
    const double rho2 = 1.0 / r.Object().PHtoV(r.Name(), out.P, out.h, 1, -1.0, 0);
    const double flux = rho1 * V1;
    EXPECT_NEAR(rho2 * out.V, flux, 0.002 * flux);
    EXPECT_NEAR(out.P * 1000.0 + rho2 * out.V * out.V, P1 * 1000.0 + rho1 * V1 * V1, 1e-3 * (P1 * 1000.0 + flux * V1));
    EXPECT_NEAR(out.h + out.V * out.V / 2.0, h1 + V1 * V1 / 2.0, 1e-9 * h1);
    // The ideal gas: the same state as the relations give.
    EXPECT_NEAR(out.P / P1, 4.5, 0.01 * 4.5);
    EXPECT_DOUBLE_EQ(out.A, A1);
}

TEST_F(NormalShockOnIdealGas, SubsonicFlowPassesUnchanged)
{
    Ejector001::ShockExit out;
    ASSERT_EQ(e.c.NormalShock(P1, 0.9 * c1, h1, 2e-4, out), 0);
    EXPECT_FALSE(out.Shock);
    EXPECT_EQ(out.P, P1);
    EXPECT_EQ(out.V, 0.9 * c1);
    EXPECT_EQ(out.h, h1);
    EXPECT_EQ(out.A, 2e-4);
}

// ---- Diffuser and two-phase sound speed --------------------------------------------

TEST(DiffuserOutlet, SaturatedVapourRisesByTheDynamicHeadOfItsArea)
{
    SyntheticRefrigerant r(comptest::IdealGasVapour());
    ASSERT_TRUE(r.Ready());
    OnFluid<> e(r.Object(), r.Name());
    const SyntheticFluid& f = r.Fluid();
    for (const double sigma : {0.25, 0.5, 0.8}) {
        const double P = 500.0;
        const double Td = f.DewTemperature(P);
        const double hv = r.Object().PropTXPth(1, TXP{Td + kKelvin, 1.0, P}, r.Name(), 1, false, -1.0, 0);
        const double V = 60.0;
        Ejector001::DiffuserExit out;
        ASSERT_EQ(e.c.DiffuserOutlet(P, sigma * 1e-4, V, hv, 1e-4, hv, out), 0);
        const double rho = f.DewPressure(Td) * 1000.0 / (f.GasConstant() * (Td + kKelvin));
        const double rise = 0.85 * (1.0 - sigma * sigma) * rho * V * V / 2.0 / 1000.0;
        EXPECT_NEAR(out.P - P, rise, 0.005 * rise) << "sigma " << sigma;
    }
}

// Homogeneous equilibrium sound speed of the synthetic fluid in closed form:
// Clausius-Clapeyron slope dT/dP = R T^2 / (L P), ideal vapour, liquid of
// constant volume.
double HomogeneousSoundSpeed(const SyntheticFluid& f, double PkPa, double x)
{
    const double T = f.DewTemperature(PkPa) + kKelvin;
    const double P = PkPa * 1000.0;
    const double R = f.GasConstant();
    const double L = f.latentHeat + (f.cpVapour - f.cpLiquid) * (T - f.referenceT);
    const double dT = R * T * T / (L * P);
    const double vv = R * T / P, vl = f.LiquidVolume();
    const double dvv = R * dT / P - R * T / (P * P);
    const double vm = (1.0 - x) * vl + x * vv;
    const double dh = (x * f.cpVapour + (1.0 - x) * f.cpLiquid) * dT;
    return std::sqrt(vm * vm * L / ((dh - vm) * (vv - vl) - x * dvv * L));
}

TEST(TwoPhaseSoundSpeed, MeetsTheHomogeneousEquilibriumClosedForm)
{
    SyntheticRefrigerant r(comptest::IdealGasVapour());
    ASSERT_TRUE(r.Ready());
    OnFluid<> e(r.Object(), r.Name());
    OnFluid<CriticalExpansion002> x(r.Object(), r.Name());
    for (const double P : {300.0, 500.0, 900.0}) {
        for (const double q : {0.1, 0.5, 0.9}) {
            const double expected = HomogeneousSoundSpeed(r.Fluid(), P, q);
            double c = 0.0, c2 = 0.0;
            ASSERT_EQ(e.c.TwoPhaseSoundSpeed(P, q, c), 0);
            ASSERT_EQ(x.c.TwoPhaseSoundSpeed(P, q, c2), 0);
            EXPECT_NEAR(c, expected, 0.01 * expected) << P << " kPa, x " << q;
            EXPECT_EQ(c, c2);
        }
    }
}

// ---- Sound speed of a wet mixture --------------------------------------------------------

// A mixture just off the liquid line is two-phase: at its temperature and
// quality the pressure cannot change, so the liquid's density change over
// 1 kPa says nothing about it (zero, negative or noise). Its speed is the
// homogeneous one at every quality the tables call two-phase.
struct WetCase {
    const char* Name;
    double P;  // [kPa]
    double x;
};

void PrintTo(const WetCase& c, std::ostream* out)
{
    *out << c.Name << ": " << c.P << " kPa, x " << c.x;
}

const WetCase kWetCases[] = {
    {"JustOffTheLiquidLine", 300.0, 0.01},
    {"WetLowPressure", 300.0, 0.03},
    {"WetHighPressure", 900.0, 0.045},
    {"Mixture", 900.0, 0.3},
};

class WetSoundSpeed : public ::testing::TestWithParam<WetCase> {
protected:
    static SyntheticRefrigerant& Fluid()
    {
        static SyntheticRefrigerant fluid(comptest::IdealGasVapour());
        return fluid;
    }
};

TEST_P(WetSoundSpeed, IsTheHomogeneousSpeedOfTheSyntheticMixture)
{
    const WetCase& w = GetParam();
    ASSERT_TRUE(Fluid().Ready());
    OnFluid<> e(Fluid().Object(), Fluid().Name());
    const double h = Fluid().Fluid().TwoPhaseEnthalpy(w.P, w.x);
    refrigerant::SoundSpeed s;
    ASSERT_EQ(e.c.LocalSoundSpeed(h, w.P, s), 0) << e.log.GetText();
    EXPECT_NEAR(s.X, w.x, 1e-3);
    EXPECT_EQ(s.k, 1.0);
    const double expected = HomogeneousSoundSpeed(Fluid().Fluid(), w.P, w.x);
    EXPECT_NEAR(s.c, expected, 0.01 * expected);
}

INSTANTIATE_TEST_SUITE_P(TwoPhase, WetSoundSpeed, ::testing::ValuesIn(kWetCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// R410A on the installed tables, against the sound speed of its definition,
// c^2 = -v^2 (dP/dv)_s: the volumes of the isentrope through the state at
// P +- 10 kPa.
struct R410A {
    R410A()
    {
        object.LetPath(ReadInstallFolder());
        ok = object.Initialize("R410A", 0) == 0;
    }
    double IsentropicSoundSpeed(double h, double P)
    {
        const std::string n = "R410A";
        const double s = object.PropTXPth(3, object.HPtoTXP(HP{h, P}, n, 1, -1.0), n, 1, false, -1.0, 0);
        const double d = 10.0;
        const double va = object.PHtoV(n, P + d, object.PStoH(n, P + d, s, 1, -1.0, 0), 1, -1.0, 0);
        const double vb = object.PHtoV(n, P - d, object.PStoH(n, P - d, s, 1, -1.0, 0), 1, -1.0, 0);
        const double v = object.PHtoV(n, P, h, 1, -1.0, 0);
        return std::sqrt(-v * v * 2.0 * d * 1000.0 / (va - vb));
    }
    double Saturated(double P, double x) { return object.PXtoH("R410A", P, x, 1, -1.0, 0); }
    RefrObj003 object;
    bool ok = false;
};

TEST(R410ASoundSpeed, WetMixturesMeetTheIsentropicDerivative)
{
    R410A r;
    ASSERT_TRUE(r.ok) << "no R410A tables below TAVOMIRA";
    OnFluid<> e(r.object, "R410A");
    for (const double P : {500.0, 2000.0}) {
        for (const double x : {0.01, 0.03, 0.049, 0.3}) {
            const double h = (1.0 - x) * r.Saturated(P, 0.0) + x * r.Saturated(P, 1.0);
            refrigerant::SoundSpeed s;
            ASSERT_EQ(e.c.LocalSoundSpeed(h, P, s), 0) << P << " kPa, x " << x << ": " << e.log.GetText();
            const double expected = r.IsentropicSoundSpeed(h, P);
            EXPECT_NEAR(s.c, expected, 0.01 * expected) << P << " kPa, x " << x;
        }
    }
}

// Saturated R410A liquid at 2620 kPa, the motive stream of a two-phase
// ejector: its isentrope enters the two-phase region at once and chokes
// where the velocity of the enthalpy drop meets the mixture's sound speed.
TEST(ChokedNozzle, SaturatedR410ALiquidChokesAtTheMixturesSoundSpeed)
{
    R410A r;
    ASSERT_TRUE(r.ok) << "no R410A tables below TAVOMIRA";
    OnFluid<> e(r.object, "R410A");
    const double P0 = 2620.0;
    const TXP inlet = r.object.HPtoTXP(HP{r.Saturated(P0, 0.0), P0}, "R410A", 1, -1.0);
    ThroatState t;
    ASSERT_EQ(e.c.ChokedNozzle(P0, inlet.T, 0.0, 1.0, t), 0) << e.log.GetText();
    EXPECT_GT(t.P, 0.0);
    EXPECT_LT(t.P, P0);
    const TXP throat = r.object.HPtoTXP(HP{t.h, t.P}, "R410A", 1, -1.0);
    EXPECT_GT(throat.X, 0.0);
    EXPECT_LT(throat.X, 1.0);
    // The nozzle starts from the enthalpy of its inlet temperature.
    const double h0 = r.object.PropTXPth(1, TXP{inlet.T, 0.0, P0}, "R410A", 1, false, -1.0, 0);
    EXPECT_NEAR(t.V, std::sqrt(2.0 * (h0 - t.h)), 1e-6 * t.V);
    const double c = r.IsentropicSoundSpeed(t.h, t.P);
    EXPECT_NEAR(t.V, c, 0.01 * c);
    EXPECT_NEAR(t.G, t.V / r.object.PHtoV("R410A", t.P, t.h, 1, -1.0, 0), 1e-9 * t.G);
}

// ---- Inlet states outside the tables --------------------------------------------------------

// An inlet the tables cannot place (here far above their highest pressure)
// has no entropy to expand along: the steps fail with a row instead of
// expanding the fluid object's failed value.
TEST(NozzleInlet, OutsideThePropertyTablesFailsWithARow)
{
    SyntheticRefrigerant r(comptest::IdealGasVapour(3.5));
    ASSERT_TRUE(r.Ready());
    const double P = 10.0 * r.Fluid().MaxPressure();
    const double h = r.Fluid().VapourEnthalpy(150.0);
    ASSERT_EQ(r.Object().HPtoTXP(HP{h, P}, r.Name(), 1, -1.0).T, RefrPropBase001::kFailed);
    const std::string row = "inlet state outside the property tables";
    {
        OnFluid<> e(r.Object(), r.Name());
        NozzleExit o;
        EXPECT_EQ(e.c.NozzleExpansion(P, h, 0.01, 1.0, 1e-5, 0.0, o), -1);
        EXPECT_NE(e.log.GetText().find(row), std::string::npos) << e.log.GetText();
    }
    {
        OnFluid<> e(r.Object(), r.Name());
        ThroatState o;
        EXPECT_EQ(e.c.ChokedNozzle(P, RefrPropBase001::kFailed, RefrPropBase001::kFailed, 1.0, o), -1);
        EXPECT_NE(e.log.GetText().find(row), std::string::npos) << e.log.GetText();
    }
    {
        OnFluid<CriticalExpansion002> x(r.Object(), r.Name());
        ThroatState o;
        EXPECT_EQ(x.c.CriticalFlow(P, RefrPropBase001::kFailed, RefrPropBase001::kFailed, 1.0, o), -1);
        EXPECT_NE(x.log.GetText().find(row), std::string::npos) << x.log.GetText();
    }
}

// ---- Nozzles and flows -------------------------------------------------------------------

TEST(NozzleExpansion, SubsonicExitMeetsContinuityAndEnergy)
{
    SyntheticRefrigerant r(comptest::IdealGasVapour(3.5));
    ASSERT_TRUE(r.Ready());
    OnFluid<> e(r.Object(), r.Name());
    const Gas gas{r.Fluid()};
    const double P0 = 1000.0, T0 = 393.15, A = 1e-5;
    // A flow below capacity: an exit pressure of 0.8 P0 in closed form.
    const double T = gas.Ts(T0, P0, 0.8 * P0);
    const double V = std::sqrt(2.0 * (gas.h(T0) - gas.h(T)));
    const double m = gas.rho(T, 0.8 * P0) * V * A;
    NozzleExit out;
    ASSERT_EQ(e.c.NozzleExpansion(P0, gas.h(T0), m, 1.0, A, 0.0, out), 0);
    EXPECT_NEAR(out.P, 0.8 * P0, 0.002 * P0);
    EXPECT_NEAR(out.V, V, 0.005 * V);
    // The same nozzle, run backwards: the flow that gives that exit pressure.
    double flow = 0.0;
    ASSERT_EQ(e.c.FlowForExitPressure(P0, gas.h(T0), 1.0, A, 0.8 * P0, 10.0 * m + 0.01, flow), 0);
    EXPECT_NEAR(flow, m, 0.001);
    OnFluid<IsentropicExpansion001> x(r.Object(), r.Name());
    NozzleExit same;
    ASSERT_EQ(x.c.ExpandToArea(P0, gas.h(T0), m, 1.0, A, same), 0);
    EXPECT_EQ(same.P, out.P);
}

TEST(ChokedNozzleOutlet, ExpandsOnFromTheThroatState)
{
    SyntheticRefrigerant r(comptest::IdealGasVapour(3.5));
    ASSERT_TRUE(r.Ready());
    OnFluid<> e(r.Object(), r.Name());
    const Gas gas{r.Fluid()};
    const double P0 = 1000.0, T0 = 440.0, At = 1e-5;
    Ejector001::ChokedOutlet out;
    ASSERT_EQ(e.c.ChokedNozzleOutlet(P0, T0, 1.0, At, 1.5 * At, 1.0, out), 0) << e.log.GetText();
    EXPECT_NEAR(out.m, out.Throat.G * At, 1e-12);
    const double k = gas.k();
    EXPECT_NEAR(out.Throat.P / P0, std::pow(2.0 / (k + 1.0), k / (k - 1.0)), 0.005);
    // The exit bisection searches below the throat pressure, where the
    // velocity of energy exceeds that of continuity up to the throat: the
    // exit state ends at the throat state, with total enthalpy kept.
    EXPECT_LE(out.Exit.P, out.Throat.P);
    EXPECT_NEAR(out.Exit.P, out.Throat.P, 0.002);
    EXPECT_NEAR(out.Exit.h + out.Exit.V * out.Exit.V / 2.0, gas.h(T0), 1e-4 * gas.h(T0));
}

TEST(MixingSteps, ConstantAreaMixingOfEqualStreamsKeepsTheirState)
{
    SyntheticRefrigerant r(comptest::IdealGasVapour(3.5));
    ASSERT_TRUE(r.Ready());
    OnFluid<> e(r.Object(), r.Name());
    const Gas gas{r.Fluid()};
    // Two equal streams at (P, T, V) side by side: the mixed stream is the same.
    const double P = 500.0, T = 330.0, V = 80.0, A = 1e-4;
    const double m = gas.rho(T, P) * V * A;
    const double h0 = gas.h(T) + V * V / 2.0;
    MixedState out;
    ASSERT_EQ(e.c.MixStreams(m, A, P - 20.0, V, h0, m, A, P + 20.0, V, h0, 1.0, out), 0);
    // The bisection brackets the pressure between the two inlet values.
    EXPECT_NEAR(out.P, P, 0.5);
    EXPECT_NEAR(out.V, V, 0.5);
    OnFluid<MomentumMixer001> mm(r.Object(), r.Name());
    MixedState same;
    ASSERT_EQ(mm.c.MixStreams(m, m, A, A, P - 20.0, P + 20.0, V, V, h0, h0, 1.0, same), 0);
    EXPECT_NEAR(same.P, P, 0.5);
    // Inlets at one pressure: no bracket to search, the pressure is theirs,
    // the velocity that of the momentum balance there, h = h0 - V^2/2.
    ASSERT_EQ(e.c.MixStreams(m, A, P, 2.0 * V, h0, m, A, P, V, h0, 0.9, out), 0);
    EXPECT_EQ(out.Midpoints, 0);
    EXPECT_EQ(out.P, P);
    EXPECT_NEAR(out.V, 0.9 * (m * 2.0 * V + m * V) / (2.0 * m), 1e-9);
    EXPECT_NEAR(out.h, h0 - out.V * out.V / 2.0, 1e-6);
    // Mixing faster than the sound speed of stream 2 fails the fallback;
    // slower mixes at the area-weighted pressure.
    ASSERT_EQ(e.c.MixingSection(m, m, V, V, gas.h(T), gas.h(T), A, 3.0 * A, P, P + 40.0, 2.0 * P, 1.0, out), 0);
    EXPECT_NEAR(out.P, P + 30.0, 1e-9);
    EXPECT_NEAR(out.V, V, 1e-9);
}

TEST(DiffuserPressureForHead, CompressesToTheStagnationEnthalpy)
{
    SyntheticRefrigerant r(comptest::IdealGasVapour(3.5));
    ASSERT_TRUE(r.Ready());
    OnFluid<> e(r.Object(), r.Name());
    const Gas gas{r.Fluid()};
    const double P = 400.0, T = 320.0, V = 150.0;
    double Pout = 0.0, h = 0.0;
    ASSERT_EQ(e.c.DiffuserPressureForHead(P, gas.h(T), 1.0, V, 2.0 * P, P, Pout, h), 0);
    // Isentropic stagnation pressure of the ideal gas.
    const double T0 = T + V * V / 2.0 / r.Fluid().cpVapour;
    const double P0 = P * std::pow(T0 / T, gas.k() / (gas.k() - 1.0));
    EXPECT_NEAR(Pout, P0, 0.003 * P0);
    EXPECT_NEAR(h, gas.h(T) + V * V / 2.0, 1.0);
}

TEST(HypotheticalThroat, SharesTheMixingAreaBetweenSuctionAndJet)
{
    SyntheticRefrigerant r(comptest::IdealGasVapour(3.5));
    ASSERT_TRUE(r.Ready());
    OnFluid<Ejector002> e(r.Object(), r.Name());
    const Gas gas{r.Fluid()};
    bool ok = false;
    EXPECT_EQ(e.c.GetParameter(Ejector001::AREAR, ok).Value, 1.0);
    const double A = 2e-4;
    // Motive jet leaving its nozzle at 600 kPa, 300 m/s; suction at 500 kPa.
    const double Tn = 330.0, Vn = 300.0, mmot = 0.05;
    Ejector001::SuctionThroat t;
    ASSERT_EQ(e.c.HypotheticalThroat(mmot, 600.0, gas.h(Tn), Vn, A, 500.0, gas.h(340.0), 1.0, 1.0, t), 0)
        << e.log.GetText();
    EXPECT_GT(t.a, 0.0);
    EXPECT_LT(t.a, A);
    // The suction stream is choked at its throat and fills its share.
    EXPECT_NEAR(t.ms, t.a * t.Vss / r.Object().PHtoV(r.Name(), t.Pss, t.hss, 1, -1.0, 0), 0.01 * t.ms);
    // The jet fills the rest at the suction throat pressure.
    const double rhoj = 1.0 / r.Object().PHtoV(r.Name(), t.Pss, t.hj, 1, -1.0, 0);
    EXPECT_NEAR(rhoj * t.Vj * (A - t.a), mmot, 0.002 * mmot);
    // A correction of the jet's area moves the suction area and the jet velocity.
    e.c.GetParameter(Ejector001::AREAR, ok).Value = 1.25;
    Ejector001::SuctionThroat c;
    ASSERT_EQ(e.c.HypotheticalThroat(mmot, 600.0, gas.h(Tn), Vn, A, 500.0, gas.h(340.0), 1.0, 1.0, c), 0);
    EXPECT_NEAR(c.a, A - 1.25 * (A - t.a), 1e-12);
    EXPECT_NEAR(c.Vj, t.Vj / 1.25, 1e-9);
}

// ---- Faults ---------------------------------------------------------------------------------

TEST(ExpandToArea, EndsOnANarrowBracketWhenTheMatchCannotBeMet)
{
    SyntheticRefrigerant r(comptest::IdealGasVapour(3.5));
    ASSERT_TRUE(r.Ready());
    TweakedFluid jump(r.Object());
    const Gas gas{r.Fluid()};
    const double P0 = 1000.0, T0 = 393.15, A = 1e-5, Pj = 800.0;
    // The volume jumps 5 % down below Pj, where the velocities would meet:
    // the match is missed by a few m/s on either side of Pj.
    jump.JumpBelow = Pj;
    jump.JumpFactor = 0.95;
    const double T = gas.Ts(T0, P0, Pj);
    const double V = std::sqrt(2.0 * (gas.h(T0) - gas.h(T)));
    const double m = 1.02 * gas.rho(T, Pj) * V * A;
    OnFluid<IsentropicExpansion001> x(jump, r.Name());
    NozzleExit out;
    ASSERT_EQ(x.c.ExpandToArea(P0, gas.h(T0), m, 1.0, A, out), 0);
    EXPECT_NEAR(out.P, Pj, 0.002);
    EXPECT_LT(out.Midpoints, 40);
    const double G = m * jump.PHtoV(r.Name(), out.P, out.h, 1, -1.0, 0) / A;
    EXPECT_GT(std::fabs(out.V - G), 0.1);
    EXPECT_LE(std::fabs(out.V - G), 10.0);
}

TEST(CriticalFlow, NoFluxBelowAThousandthOfAKilopascal)
{
    SyntheticRefrigerant r(comptest::IdealGasVapour());
    ASSERT_TRUE(r.Ready());
    OnFluid<CriticalExpansion002> x(r.Object(), r.Name());
    ThroatState t;
    ASSERT_EQ(x.c.CriticalFlow(0.0009, 300.0, 1.0, 1.0, t), 0);
    EXPECT_EQ(t.G, 0.0);
    EXPECT_EQ(t.P, 0.0);
    EXPECT_EQ(t.Midpoints, 0);
}

TEST(CriticalFlow, VapourChokesAtTheFittedSoundSpeed)
{
    SyntheticRefrigerant r(comptest::IdealGasVapour());
    ASSERT_TRUE(r.Ready());
    OnFluid<CriticalExpansion002> x(r.Object(), r.Name());
    ThroatState t;
    ASSERT_EQ(x.c.CriticalFlow(1000.0, 393.15, 1.0, 1.0, t), 0);
    // The vapour fit of the sound speed, whatever the fluid.
    EXPECT_NEAR(t.V, 179.95 - 11.417 * t.P / 1000.0, 0.1);
    EXPECT_NEAR(t.G, t.V / r.Object().PHtoV(r.Name(), t.P, t.h, 1, -1.0, 0), 1e-6 * t.G);
}

// Every bisection fails on a non-finite property answer, with a row.
struct NanCase {
    const char* Name;
    TweakedFluid::Nan Slot;
    std::function<int(Ejector001&, CriticalExpansion002&, MomentumMixer001&, const Gas&)> Run;
};

void PrintTo(const NanCase& c, std::ostream* out)
{
    *out << c.Name;
}

class NonFiniteProperty : public ::testing::TestWithParam<NanCase> {};

TEST_P(NonFiniteProperty, FailsTheStepWithARow)
{
    SyntheticRefrigerant r(comptest::IdealGasVapour(3.5));
    ASSERT_TRUE(r.Ready());
    TweakedFluid nan(r.Object());
    nan.NanSlot = GetParam().Slot;
    OnFluid<> e(nan, r.Name());
    OnFluid<CriticalExpansion002> x(nan, r.Name());
    OnFluid<MomentumMixer001> mm(nan, r.Name());
    const Gas gas{r.Fluid()};
    EXPECT_EQ(GetParam().Run(e.c, x.c, mm.c, gas), -1);
    EXPECT_EQ(e.log.ErrFlag + x.log.ErrFlag + mm.log.ErrFlag, 1);
}

using Nan = TweakedFluid::Nan;
const NanCase kNanCases[] = {
    {"NozzleExpansion", Nan::PStoH,
     [](Ejector001& e, CriticalExpansion002&, MomentumMixer001&, const Gas& g) {
         NozzleExit o;
         return e.NozzleExpansion(1000.0, g.h(393.15), 0.01, 1.0, 1e-5, 0.0, o);
     }},
    {"ChokedNozzle", Nan::PStoH,
     [](Ejector001& e, CriticalExpansion002&, MomentumMixer001&, const Gas&) {
         ThroatState o;
         return e.ChokedNozzle(1000.0, 393.15, 1.0, 1.0, o);
     }},
    {"ChokedNozzleOutlet", Nan::PHtoV,
     [](Ejector001& e, CriticalExpansion002&, MomentumMixer001&, const Gas&) {
         Ejector001::ChokedOutlet o;
         return e.ChokedNozzleOutlet(1000.0, 393.15, 1.0, 1e-5, 2e-5, 1.0, o);
     }},
    {"FlowForExitPressure", Nan::PStoH,
     [](Ejector001& e, CriticalExpansion002&, MomentumMixer001&, const Gas& g) {
         double m = 0.0;
         return e.FlowForExitPressure(1000.0, g.h(393.15), 1.0, 1e-5, 800.0, 1.0, m);
     }},
    {"MixStreams", Nan::Density,
     [](Ejector001& e, CriticalExpansion002&, MomentumMixer001&, const Gas& g) {
         MixedState o;
         return e.MixStreams(0.01, 1e-4, 480.0, 80.0, g.h(330.0), 0.01, 1e-4, 520.0, 80.0, g.h(330.0), 1.0, o);
     }},
    {"MixingSection", Nan::PHtoV,
     [](Ejector001& e, CriticalExpansion002&, MomentumMixer001&, const Gas& g) {
         MixedState o;
         return e.MixingSection(0.01, 0.01, 200.0, 80.0, g.h(330.0), g.h(330.0), 1e-4, 1e-4, 500.0, 500.0, 1000.0,
                                1.0, o);
     }},
    {"HypotheticalThroat", Nan::PHtoV,
     [](Ejector001& e, CriticalExpansion002&, MomentumMixer001&, const Gas& g) {
         Ejector001::SuctionThroat o;
         return e.HypotheticalThroat(0.05, 600.0, g.h(330.0), 300.0, 2e-4, 500.0, g.h(340.0), 1.0, 1.0, o);
     }},
    {"NormalShock", Nan::PHtoV,
     [](Ejector001& e, CriticalExpansion002&, MomentumMixer001&, const Gas& g) {
         Ejector001::ShockExit o;
         return e.NormalShock(200.0, 700.0, g.h(273.15), 1e-4, o);
     }},
    {"DiffuserPressureForHead", Nan::PStoH,
     [](Ejector001& e, CriticalExpansion002&, MomentumMixer001&, const Gas& g) {
         double P = 0.0, h = 0.0;
         return e.DiffuserPressureForHead(400.0, g.h(320.0), 1.0, 150.0, 800.0, 400.0, P, h);
     }},
    {"ExpandToArea", Nan::PStoH,
     [](Ejector001&, CriticalExpansion002& x, MomentumMixer001&, const Gas& g) {
         NozzleExit o;
         return x.ExpandToArea(1000.0, g.h(393.15), 0.01, 1.0, 1e-5, o);
     }},
    {"CriticalFlow", Nan::PStoH,
     [](Ejector001&, CriticalExpansion002& x, MomentumMixer001&, const Gas&) {
         ThroatState o;
         return x.CriticalFlow(1000.0, 393.15, 1.0, 1.0, o);
     }},
    {"CriticalFlowForExitPressure", Nan::PHtoV,
     [](Ejector001&, CriticalExpansion002& x, MomentumMixer001&, const Gas& g) {
         double m = 0.0;
         return x.FlowForExitPressure(1000.0, g.h(393.15), 1.0, 1e-5, 800.0, 1.0, m);
     }},
    {"MomentumMixerMixStreams", Nan::Density,
     [](Ejector001&, CriticalExpansion002&, MomentumMixer001& mm, const Gas& g) {
         MixedState o;
         return mm.MixStreams(0.01, 0.01, 1e-4, 1e-4, 480.0, 520.0, 80.0, 80.0, g.h(330.0), g.h(330.0), 1.0, o);
     }},
};
INSTANTIATE_TEST_SUITE_P(Steps, NonFiniteProperty, ::testing::ValuesIn(kNanCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
