// The ejector bench: MiraSys solves tests/fixtures/components/
// ejector_ideal_gas.sys on the ideal-gas vapour of the synthetic table set
// (cp = 3.5 R), and the outlet pressure meets an independent calculation
// of the same steps for a calorically perfect gas: isentropic nozzles to
// their exit areas (subsonic roots of continuity), the stream that leaves
// at the higher pressure expanded on isentropically to the other's,
// constant-area mixing from that one pressure by momentum, continuity and
// energy (a quadratic in the mixed velocity), and no diffuser rise (outlet
// area = mixing area); and the entropy of the outlet, in closed form, is
// not below the inlets'.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "components/refrigerant/Ejector.h"
#include "tests/support/IdealGasVapour.h"
#include "tests/support/SystemRun.h"
#include "tests/support/TestSupport.h"

namespace {

struct PerfectGas {
    double cp, R;
    double k() const { return cp / (cp - R); }
};

struct Jet {
    double P, V, T;  // kPa, m/s, K
};

// Subsonic exit of an isentropic nozzle from rest at (P0, T0) passing m
// through A: bisection between the choking pressure and P0.
Jet Nozzle(const PerfectGas& g, double P0, double T0, double m, double A)
{
    const double k = g.k();
    double lo = P0 * std::pow(2.0 / (k + 1.0), k / (k - 1.0)), hi = P0;
    Jet j{};
    for (int i = 0; i < 200; ++i) {
        j.P = (lo + hi) / 2.0;
        j.T = T0 * std::pow(j.P / P0, (k - 1.0) / k);
        j.V = std::sqrt(2.0 * g.cp * (T0 - j.T));
        (j.P * 1000.0 / (g.R * j.T) * j.V * A > m ? lo : hi) = j.P;
    }
    return j;
}

// The jet of a stream from rest at (P0, T0) expanded isentropically to P.
Jet Expanded(const PerfectGas& g, double P0, double T0, double P)
{
    Jet j{P, 0.0, T0 * std::pow(P / P0, (g.k() - 1.0) / g.k())};
    j.V = std::sqrt(2.0 * g.cp * (T0 - j.T));
    return j;
}

// Specific entropy of the gas [J/(kg K)] relative to (1 kPa, 1 K).
double Entropy(const PerfectGas& g, double P, double T) { return g.cp * std::log(T) - g.R * std::log(P); }

// Constant-area mixing of two streams (flow, area, jet, stagnation T):
// momentum P A + m V = I, continuity m = P A V / (R T), energy
// cp T + V^2/2 = cp T0 give (1/2 - cp/R) V^2 + cp I / (R m) V - cp T0 = 0;
// the subsonic root is the smaller one.
Jet Mix(const PerfectGas& g, double m1, double A1, const Jet& j1, double T01, double m2, double A2, const Jet& j2,
        double T02)
{
    const double m = m1 + m2, A = A1 + A2;
    const double I = m1 * j1.V + m2 * j2.V + 1000.0 * (j1.P * A1 + j2.P * A2);
    const double T0 = (m1 * T01 + m2 * T02) / m;
    const double a = 0.5 - g.cp / g.R, b = g.cp * I / (g.R * m), c = -g.cp * T0;
    const double d = std::sqrt(b * b - 4.0 * a * c);
    const double r1 = (-b + d) / (2.0 * a), r2 = (-b - d) / (2.0 * a);
    Jet out{};
    out.V = std::min(r1 > 0.0 ? r1 : 1e300, r2 > 0.0 ? r2 : 1e300);
    out.P = (I - m * out.V) / A / 1000.0;
    out.T = T0 - out.V * out.V / (2.0 * g.cp);
    return out;
}

TEST(EjectorBench, MiraSysMeetsTheIdealGasNozzleAndMixingCalculation)
{
    comptest::SyntheticRefrigerant fluid(comptest::IdealGasVapour(3.5));
    ASSERT_TRUE(fluid.Ready());
    miratest::ScopedWorkDir dir;
    std::filesystem::copy_file(miratest::Fixture("components/ejector_ideal_gas.sys"), dir.Path() / "system.sys");
    comptest::WriteControlFile("system.sys", fluid.Name());
    comptest::SystemRunner runner;
    runner.Network().SetInstallFolder(fluid.InstallFolder().string());
    const comptest::SystemRun run = runner.Run();
    ASSERT_EQ(run.Built, 0) << miratest::ReadFile("SysErrLog.htm");
    ASSERT_EQ(run.Allocated, 0) << miratest::ReadFile("SysErrLog.htm");
    EXPECT_EQ(run.Status, "P") << miratest::ReadFile("SysErrLog.htm");
    EXPECT_TRUE(run.Recorded.Passed()) << run.Recorded.message;
    EXPECT_LT(run.WorstResidual, 1e-6);

    // The inputs as the system file gives them, in SI.
    const miratest::SyntheticFluid& f = fluid.Fluid();
    const PerfectGas gas{f.cpVapour, f.GasConstant()};
    const double lb = 0.45359237 / 3600.0, ft2 = 0.3048 * 0.3048;
    const double m1 = runner.Value(0, 0) * lb, m2 = runner.Value(0, 1) * lb;
    const double T1 = f.VapourTemperatureOfEnthalpy(runner.Value(0, 3) * 2326.0) + 273.15;
    const double T2 = f.VapourTemperatureOfEnthalpy(runner.Value(0, 4) * 2326.0) + 273.15;
    const double P1 = runner.Value(0, 6) * 6.895, P2 = runner.Value(0, 7) * 6.895;
    bool ok = false;
    Component001& c = *runner.Network().GetComponent(0);
    const double A1 = c.GetParameter(Ejector001::FLOWAREA_MOT, ok).Value * ft2;
    const double A2 = c.GetParameter(Ejector001::FLOWAREA_SUC, ok).Value * ft2;
    EXPECT_DOUBLE_EQ(c.GetParameter(Ejector001::FLOWAREA_OUT, ok).Value * ft2, A1 + A2);

    const Jet motive = Nozzle(gas, P1, T1, m1, A1);
    const Jet suction = Nozzle(gas, P2, T2, m2, A2);
    const double P0 = std::min(motive.P, suction.P);
    const Jet mixed = Mix(gas, m1, A1, Expanded(gas, P1, T1, P0), T1, m2, A2, Expanded(gas, P2, T2, P0), T2);
    // The mixed state the bench is built for: subsonic, raised above the
    // pressure the streams enter at, below the motive jet's.
    ASSERT_LT(mixed.P, motive.P);
    ASSERT_GT(mixed.P, P0);
    ASSERT_LT(mixed.V, std::sqrt(gas.k() * gas.R * mixed.T));

    const double Pout = runner.Value(0, 8) * 6.895;
    EXPECT_NEAR(Pout, mixed.P, 0.005 * mixed.P);
    // The second law over the whole ejector, outlet at rest.
    const double Tout = (m1 * T1 + m2 * T2) / (m1 + m2);
    EXPECT_GE((m1 + m2) * Entropy(gas, Pout, Tout) - m1 * Entropy(gas, P1, T1) - m2 * Entropy(gas, P2, T2), 0.0);
    EXPECT_NEAR(runner.Value(0, 2), runner.Value(0, 0) + runner.Value(0, 1), 1e-9);
    // Mass and energy close over the ports.
    EXPECT_NEAR(runner.Value(0, 5) * runner.Value(0, 2),
                runner.Value(0, 3) * runner.Value(0, 0) + runner.Value(0, 4) * runner.Value(0, 1), 1e-6);
}

}  // namespace
