// Every fan and pump class runs the tiny system file its header comment
// names, as MiraSys runs a control file; the solution is checked against
// handbook moist-air and water properties and the curves in closed form.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "network/ComponentFactory.h"
#include "tests/support/ComponentFixtureRun.h"
#include "tests/support/SystemRun.h"
#include "tests/support/TestSupport.h"

namespace {

using comptest::SystemRunner;

// Moist air at 70 F, 50 % RH and 14.696 psia (handbook psychrometric
// chart and its formulas): volume per lb of dry air, humidity ratio, cp
// of the moist air per lb of dry air, and the enthalpy on the datum of the
// property layer (dry air and liquid water at 0 C: 1.006 t + W (2501 +
// 1.86 t) kJ/kg at t = 21.11 C, 2.326 kJ/kg per Btu/lb).
constexpr double kV70 = 13.520, kW70 = 0.007785, kCp70 = 0.240 + 0.444 * kW70;
constexpr double kH70 = (1.006 * 21.111 + kW70 * (2501.0 + 1.86 * 21.111)) / 2.326;
// Water at 60 F (steam tables): specific volume [ft3/lb].
constexpr double kVWater60 = 0.016035;

// The handbook volume carried to another state as an ideal gas.
double AirVolume(double T, double P) { return kV70 * (T + 459.67) / 529.67 * 14.696 / P; }

struct AirCase {
    const char* Class;
    int Type;
    const char* Header;  // below components/air/
    const char* File;    // below tests/fixtures/components/
    std::function<void(SystemRunner&)> Check;
    // Largest residual left: the solver stops on the size of its steps, and
    // the energy row is in Btu/h.
    double WorstResidual = 1e-6;
};

void Near(SystemRunner& s, int index, double expected, double tol)
{
    EXPECT_NEAR(s.Value(0, index), expected, tol) << "variable " << index;
}

// 1000 CFM entering, 500 W, 1 inH2O (Fan002 and Fan005).
void AirFan(SystemRunner& s)
{
    const double m = 60000.0 / kV70;
    Near(s, 0, m, 3e-3 * m);
    Near(s, 3, 70.0 + 3.412 * 500.0 / (m * kCp70), 0.02);
    Near(s, 7, 14.696 + 0.03613, 1e-9);
    Near(s, 8, kW70, 1e-4);
    const double vo = AirVolume(s.Value(0, 3), s.Value(0, 7));
    Near(s, 9, s.Value(0, 0) * vo, 3e-3 * 60000.0);
}

const AirCase kCases[] = {
    {"Fan002", 53, "Fan.h", "Fan002.sys", AirFan},
    {"Fan005", 98, "Fan.h", "Fan005.sys",
     [](SystemRunner& s) {
         AirFan(s);
         Near(s, 12, kH70, 0.1);
         // The stream takes the whole power: the enthalpy rise closes the
         // energy balance.
         Near(s, 13, s.Value(0, 12) + 3.412 * 500.0 / s.Value(0, 0), 0.01);
         EXPECT_GT(s.Value(0, 11), 58.0);  // exit wet bulb above the entering one, 58.5 F
         EXPECT_LT(s.Value(0, 11), s.Value(0, 3));
     }},
    // At 1000 RPM the curves give 60000 ft3/h leaving and 500 W.
    {"Fan003", 80, "Fan.h", "Fan003.sys",
     [](SystemRunner& s) {
         Near(s, 9, 60000.0, 1e-6);
         Near(s, 5, 500.0, 1e-9);
         double To = 71.58, m = 0.0;
         for (int i = 0; i < 20; ++i) {
             m = 60000.0 / AirVolume(To, 14.696 + 0.03613 * 0.1);
             To = 70.0 + 3.412 * 500.0 / (m * kCp70);
         }
         Near(s, 0, m, 3e-3 * m);
         Near(s, 3, To, 0.02);
     }},
    // The head and power curves at the exit flow, solved by fixed point on
    // the ideal-gas exit volume.
    {"Fan004", 81, "Fan.h", "Fan004.sys",
     [](SystemRunner& s) {
         const double m = 60000.0 / kV70;
         double H = 1.0, Pw = 500.0, Q = 1000.0;
         for (int i = 0; i < 50; ++i) {
             const double To = 70.0 + 3.412 * Pw / (m * kCp70);
             Q = m * AirVolume(To, 14.696 + 0.03613 * H) / 60.0;
             H = 1.5 - 5e-7 * Q * Q;
             Pw = 0.5 * Q * H;
         }
         Near(s, 9, 60.0 * Q, 3e-3 * 60.0 * Q);
         Near(s, 1, H, 2e-3);
         Near(s, 5, Pw, 2.0);
         // The solved state meets the curves themselves exactly.
         const double q = s.Value(0, 9) / 60.0, h = s.Value(0, 1);
         Near(s, 1, 1.5 - 5e-7 * q * q, 1e-5);
         Near(s, 5, 0.5 * q * h, 1e-3);
     },
     0.01},
    // 3600 ft3/h of air at 13.52 ft3/lb and 1000 W.
    {"Fan001", 2, "Fan.h", "Fan001.sys",
     [](SystemRunner& s) {
         const double m = 3600.0 / kV70;
         Near(s, 0, m, 3e-3 * m);
         Near(s, 3, 70.0 + 3412.0 / (m * kCp70), 0.3);
         Near(s, 1, 0.0, 0.0);
     }},
    // 80 F dry bulb, 67 F wet bulb, 14.696 psia: ASHRAE Fundamentals
    // psychrometric formulas (Hyland-Wexler saturation pressure) give the
    // humidity ratio, RH, dew point and volume; the enthalpy on the 0 C
    // datum of the property layer (31.5 Btu/lb on the 0 F chart datum).
    {"AirState001", 101, "AirState.h", "AirState001.sys",
     [](SystemRunner& s) {
         Near(s, 4, 0.011166, 1e-4);
         Near(s, 3, 0.5109, 5e-3);
         Near(s, 5, 60.31, 0.2);
         Near(s, 6, 23.78, 0.1);
         Near(s, 7, 13.849, 0.02);
         Near(s, 8, 0.240 + 0.444 * 0.011166, 3e-3);
     }},
    // 1000 lb/h of dry air from 80 F, W 0.0112 to 55 F, W 0.0090: by hand
    // with h = 0.240 t + W (1061 + 0.444 t) Btu/lb.
    {"CapacityCal001", 87, "CapacityCal.h", "CapacityCal001.sys",
     [](SystemRunner& s) {
         Near(s, 8, 8512.0, 0.01 * 8512.0);
         Near(s, 9, 6112.0, 0.01 * 6112.0);
         Near(s, 10, s.Value(0, 9) / s.Value(0, 8), 1e-12);
         Near(s, 11, 2.2, 1e-9);
     }},
    // 1000 lb/h of dry air from 80/67 F to 55/54 F: ASHRAE psychrometric
    // states give the enthalpy drop; cooling comes out negative.
    {"CapacityCal002", 99, "CapacityCal.h", "CapacityCal002.sys",
     [](SystemRunner& s) {
         Near(s, 8, 0.011166, 1e-4);
         Near(s, 14, 0.008631, 1e-4);
         Near(s, 16, -8882.0, 0.01 * 8882.0);
         const double cp = 0.240 + 0.444 * 0.011166;
         Near(s, 5, -25.0 * 1000.0 * cp, 0.01 * 25.0 * 1000.0 * cp);
         Near(s, 15, s.Value(0, 5) / s.Value(0, 16), 1e-6);
     },
     1e-4},
    // 105 GPM against 13.611 psi on curves at 1000, 2000 and 3000 RPM: the
    // 2000 and 3000 RPM curves give 81.474 and 144.511 GPM at that head,
    // and the speed lies between in proportion.
    {"FanPumpVarSpeed001", 35, "FanVarSpeed.h", "FanPumpVarSpeed001.sys",
     [](SystemRunner& s) {
         const double H = 13.611111111111111;
         const double q2 = 100.0 - 0.1 * H * H, q3 = 150.0 - 0.1 / 3.375 * H * H;
         Near(s, 17, 2000.0 + 1000.0 * (105.0 - q2) / (q3 - q2), 0.05);
         Near(s, 15, 1.0, 1e-4);
         Near(s, 18, 1.0, 1e-4);
         Near(s, 4, 842.31, 1e-9);
     }},
    // The fan laws at 1000 RPM: 2000 CFM, 1 inH2O; the power is the flow
    // work over the efficiency.
    {"FanEff001", 93, "FanVarSpeed.h", "FanEff001.sys",
     [](SystemRunner& s) {
         Near(s, 4, 120000.0, 1e-3);
         Near(s, 1, 1.0, 1e-6);
         Near(s, 5, 120000.0 / 3600.0 * 0.028316846592 * 0.03613 * 6895.0 / 0.5, 1e-3);
         Near(s, 7, 14.696 + 0.03613, 1e-6);
     }},
    // The map at 1000 RPM meets the first solve's 1900 CFM at x^2 = 0.2:
    // speed ratio 0.95, head 0.44721 inH2O, efficiency from 344.72 W. The
    // head is searched to 0.001 inH2O.
    {"FanEffMap001", 94, "FanVarSpeed.h", "FanEffMap001.sys",
     [](SystemRunner& s) {
         const double x = std::sqrt(0.2), Pw = 300.0 + 100.0 * x;
         const double eta = 114000.0 / 3600.0 * 0.028316846592 * x * 0.03613 * 6895.0 / Pw;
         Near(s, 1, x, 1e-3);
         Near(s, 17, 950.0, 0.5);
         Near(s, 18, eta, 3e-3 * eta);
         Near(s, 20, x * 1e6 / (950.0 * 950.0), 3e-3);
         Near(s, 19, 2000.0, 1e-9);
         Near(s, 5, Pw, 0.5);
     },
     // The last update settles within 0.1 % of the head and leaves its map
     // values to the rows unsolved: the power row in W keeps that much.
     0.5},
    // 1000 ft3/h through a given coefficient of 1e-8 psi/(ft3/h)^2 at
    // 0.01 psi, with handbook air at 70 F, 50 %.
    {"AirLeak001", 56, "AirLeak.h", "AirLeak001.sys",
     [](SystemRunner& s) {
         Near(s, 4, 1000.0, 0.05);
         Near(s, 0, 1000.0 / kV70, 3e-3 * 1000.0 / kV70);
         Near(s, 3, 70.0, 1e-6);
         Near(s, 7, 14.706, 1e-9);
     }},
    // The freezer cabinet: the wall gain, and the leak of 10 ft3/h at the
    // outlet volume (ideal-gas handbook moist air) as dry air gained.
    {"Cabinet001", 82, "AirLeak.h", "Cabinet001.sys",
     [](SystemRunner& s) {
         Near(s, 15, 270.0, 1e-6);
         const double vo = 0.370486 * (s.Value(0, 7) + 459.67) * (1.0 + 1.607858 * s.Value(0, 9)) / s.Value(0, 8);
         Near(s, 11, 300.0 + 10.0 / vo, 2e-3);
         Near(s, 7, -6.00, 0.05);
         EXPECT_GT(s.Value(0, 9), 0.0004);
     },
     // The volume rows are in ft3/h of 3400.
     0.05},
    // 10 psi on the pump curve: 75 GPM (8.022 ft3/h each) and 550 W.
    {"FanPumpSingleSpeed001", 34, "FanPump.h", "FanPumpSingleSpeed001.sys",
     [](SystemRunner& s) {
         Near(s, 4, 75.0 * 8.022, 1e-6);
         Near(s, 5, 550.0, 1e-6);
         Near(s, 7, 30.0, 1e-9);
         const double m = 75.0 * 8.022 / kVWater60;
         Near(s, 0, m, 2e-3 * m);
         Near(s, 3, 60.0 + 3.412 * 550.0 / m, 2e-3);
     }},
};

void PrintTo(const AirCase& c, std::ostream* out) { *out << c.Class << " on " << c.File; }

class AirSystems : public ::testing::TestWithParam<AirCase> {};

TEST_P(AirSystems, TheHeaderNamesTheFileAndMiraSysSolvesIt)
{
    const AirCase& c = GetParam();
    miratest::ScopedWorkDir dir;
    SystemRunner runner;
    comptest::RunHeaderFixture(runner, std::string("components/air/") + c.Header, c.Class, c.Type, c.File, "fans",
                               c.WorstResidual);
    if (HasFatalFailure()) return;
    c.Check(runner);
}

INSTANTIATE_TEST_SUITE_P(Classes, AirSystems, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Class); });

}  // namespace

namespace {

// A curve or coefficient file that is not there fails the build with the
// reader's row, whichever class reads it.
TEST(AirSystemsFiles, AMissingFileFailsTheBuildWithTheReadersRow)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Fan004.sys", "Fan002::ReadCoilCoefficients"},
        {"Fan003.sys", "Fan002::ReadCoilCoefficients"},
        {"FanPumpSingleSpeed001.sys", "FanPumpSingleSpeed001::LetCoefficients"},
    };
    for (const auto& [file, where] : cases) {
        SCOPED_TRACE(file);
        miratest::ScopedWorkDir dir;
        std::filesystem::copy_file(miratest::Fixture(std::string("components/") + file), dir.Path() / "system.sys");
        comptest::WriteControlFile("system.sys", "");
        SystemRunner runner;
        const comptest::SystemRun run = runner.Run();
        EXPECT_NE(run.Built, 0);
        const std::string log = miratest::ReadFile("SysErrLog.htm");
        EXPECT_NE(log.find(where), std::string::npos) << log;
        EXPECT_NE(log.find("unable to open the map file"), std::string::npos) << log;
    }
}

}  // namespace
