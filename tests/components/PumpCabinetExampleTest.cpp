// The bundled pump-and-cabinet example end to end: the pump's searched
// speed against the homologous points of its affinity-law curves, the
// freezer cabinet against hand mass, water and energy balances with the
// handbook moist-air formulas, the state point against handbook
// psychrometric values.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/SystemRun.h"
#include "tests/support/TestSupport.h"

namespace {

// ASHRAE Fundamentals, psychrometrics: ideal-gas moist air on the 0 F
// datum, and the state 80 F dry bulb, 67 F wet bulb at 14.696 psia.
double AirVolume(double T, double W, double P) { return 0.370486 * (T + 459.67) * (1.0 + 1.607858 * W) / P; }
double AirEnthalpy(double T, double W) { return 0.240 * T + W * (1061.0 + 0.444 * T); }
constexpr double kW8067 = 0.011166, kRH8067 = 0.5109, kTdew8067 = 60.31, kV8067 = 13.849;

struct CabinetByHand {
    double To = 0.0, Wo = 0.0, mo = 0.0, Vo = 0.0;
};

// The cabinet of the example: 300 lb/h at -10 F, W 0.0004; 270 Btu/h
// through the wall; 10 ft3/h of room air in at the outlet volume.
CabinetByHand Cabinet()
{
    const double mi = 300.0, Ti = -10.0, Wi = 0.0004, Pi = 14.696;
    const double Pa = Pi + 0.03613 * 0.04;
    const double Wa = kW8067 * 14.696 / Pa;  // the room air a little above the handbook pressure
    const double ha = AirEnthalpy(80.0, Wa), hi = AirEnthalpy(Ti, Wi), Q = 0.05 * 60.0 * 90.0;
    const double c = 0.1 / (100.0 * 100.0 * 3600.0);
    CabinetByHand r{Ti, Wi, mi, 0.0};
    double Po = Pi;
    for (int i = 0; i < 50; ++i) {
        const double vo = AirVolume(r.To, r.Wo, Po);
        r.mo = mi + 50.0 * std::sqrt(0.04) / vo;
        r.Vo = r.mo * vo;
        Po = Pi - 0.03613 * c * r.Vo * r.Vo;
        r.Wo = (Wi * mi + (r.mo - mi) * Wa) / r.mo;
        const double ho = (hi * mi + Q + ha * (r.mo - mi)) / r.mo;
        r.To = (ho - 1061.0 * r.Wo) / (0.240 + 0.444 * r.Wo);
    }
    return r;
}

// Flow [GPM] of a pump curve at speed N made from 100 - 0.1 H^2 at 2000 RPM
// by the affinity laws.
double AffinityFlow(double N, double H)
{
    const double s = N / 2000.0;
    return s * 100.0 - 0.1 * H * H / (s * s * s);
}

TEST(PumpCabinetExample, SpeedBalancesAndStateMeetTheirHandCalculations)
{
    miratest::ScopedWorkDir dir;
    comptest::CopyFolder(comptest::SourcePath("examples/pump-and-cabinet"), dir.Path());
    comptest::SystemRunner runner;
    const comptest::SystemRun run = runner.Run();
    ASSERT_EQ(run.Built, 0) << miratest::ReadFile("SysErrLog.htm");
    ASSERT_EQ(run.Allocated, 0) << miratest::ReadFile("SysErrLog.htm");
    EXPECT_EQ(run.Status, "PPP") << miratest::ReadFile("SysErrLog.htm");
    const auto rows = comptest::OutputRows(miratest::ReadFile("Out.xls"));
    ASSERT_EQ(rows.size(), 3u);

    const double flows[] = {90.0, 105.0, 120.0};
    const CabinetByHand cab = Cabinet();
    for (std::size_t r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        auto at = [&](const char* title) { return std::stod(rows[r].at(title)); };
        const double Q = flows[r], H = Q * Q / 810.0;
        EXPECT_NEAR(at("2:HEAD"), H, 1e-3);
        // Homologous points on the system parabola: N = 2000 Q / 90; the
        // curves are interpolated linearly between the speeds, 2 % off.
        const double homologous = 2000.0 * Q / 90.0;
        EXPECT_NEAR(at("2:RPM"), homologous, 0.02 * homologous);
        // The interpolation itself, by hand between the bracketing curves.
        const double lo = r == 0 ? 1000.0 : 2000.0, hi = lo + 1000.0;
        const double qlo = std::max(1e-5, AffinityFlow(lo, H)), qhi = AffinityFlow(hi, H);
        const double linear = r == 0 ? 2000.0 : lo + 1000.0 * (Q - qlo) / (qhi - qlo);
        EXPECT_NEAR(at("2:RPM"), linear, 1e-3 * linear);
        // At the speed found the curve passes the point without a head
        // multiplier.
        EXPECT_NEAR(at("2:SpeedCorrection"), 1.0, 1e-3);

        EXPECT_NEAR(at("0:Ma_OUT"), cab.mo, 1e-3);
        EXPECT_NEAR(at("0:HUM_OUT"), cab.Wo, 2e-7);
        EXPECT_NEAR(at("0:TOUT"), cab.To, 0.05);
        EXPECT_NEAR(at("0:vol_flow_rate_out"), cab.Vo, 1e-3 * cab.Vo);
        EXPECT_NEAR(at("0:Q"), 270.0, 1e-6);
        // The dry air gained is the leak; it is reported in SCFM.
        EXPECT_NEAR(at("0:SCFMGAIN "), (cab.mo - 300.0) / 4.4987058, 1e-3);

        EXPECT_NEAR(at("1:SpecHum"), kW8067, 1e-4);
        EXPECT_NEAR(at("1:RH"), kRH8067, 5e-3);
        EXPECT_NEAR(at("1:Tdew"), kTdew8067, 0.2);
        EXPECT_NEAR(at("1:SpecVol"), kV8067, 0.02);
    }
    // The README's hand figures.
    EXPECT_NEAR(2000.0 * 105.0 / 90.0, 2333.3, 0.05);
    EXPECT_NEAR(AffinityFlow(2000.0, 105.0 * 105.0 / 810.0), 81.474, 1e-3);
    EXPECT_NEAR(AffinityFlow(3000.0, 105.0 * 105.0 / 810.0), 144.511, 1e-3);
    EXPECT_NEAR(cab.To, -6.00, 0.005);
}

}  // namespace
