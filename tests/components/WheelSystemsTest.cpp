// Every wheel class runs the tiny system file its header comment names, as
// MiraSys runs a control file; the solution is checked against handbook
// psychrometric formulas, the balances worked by hand and the closed forms
// of the effectiveness definitions.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "components/air/DessicantWheel.h"
#include "network/ComponentFactory.h"
#include "tests/support/HandPsychrometrics.h"
#include "tests/support/ComponentFixtureRun.h"
#include "tests/support/SystemRun.h"
#include "tests/support/TestSupport.h"

namespace {

using comptest::SystemRunner;

struct WheelCase {
    const char* Class;
    int Type;
    const char* Header;  // below components/air/
    const char* File;    // below tests/fixtures/components/
    std::function<void(SystemRunner&)> Check;
    // Largest residual left: the solver stops on the size of its steps, and
    // the energy rows are in Btu/h of streams that carry some 10^5 Btu/h.
    double WorstResidual = 0.1;
};

double At(SystemRunner& s, int i) { return s.Value(0, i); }

void Near(SystemRunner& s, int index, double expected, double tol)
{
    EXPECT_NEAR(At(s, index), expected, tol) << "variable " << index;
}

// Outlet of the rated wheel of EnergyWheel002.sys and EnergyWheel003.sys:
// equal flows, so the supply is the minimum side and Cmin = CSA.
void RatedWheel(SystemRunner& s)
{
    Near(s, 3, 95.0 - 0.75 * (95.0 - 75.0), 1e-3);
    Near(s, 5, 0.0142 - 0.7 * (0.0142 - 0.0093), 1e-6);
    Near(s, 32, 0.75, 1e-4);
    Near(s, 33, 0.70, 1e-9);
    for (int m : {0, 1, 28, 29, 40, 41}) Near(s, m, 4500.0, 1e-6);
    Near(s, 7, 14.696 - 0.5 * 0.03613, 1e-5);
    Near(s, 13, 14.696 - 0.5 * 0.03613, 1e-5);
    // The return gains what the supply gives up.
    Near(s, 11, 0.0093 + (0.0142 - At(s, 5)), 1e-6);
    const double hEA = handair::H(75.0, 0.0093) + handair::H(95.0, 0.0142) - handair::H(At(s, 3), At(s, 5));
    Near(s, 9, handair::TOfH(hEA, At(s, 11)), 0.1);
    // Outdoor and return relative humidities by the handbook.
    Near(s, 14, handair::Phi(95.0, 0.0142, 14.696), 0.005);
    Near(s, 16, handair::Phi(75.0, 0.0093, 14.696), 0.005);
    // The net effectivenesses are the rated ones without leakage.
    Near(s, 35, 0.75, 1e-4);
    Near(s, 36, 0.70, 1e-4);
}

const WheelCase kCases[] = {
    {"EnergyWheel001", 62, "EnergyWheel.h", "EnergyWheel001.sys",
     [](SystemRunner& s) {
         Near(s, 11, 0.0093 + (0.0142 - 0.0110), 1e-9);
         const double hro = handair::H(75.0, 0.0093) + handair::H(95.0, 0.0142) - handair::H(80.0, 0.0110);
         Near(s, 9, handair::TOfH(hro, 0.0125), 0.1);
         Near(s, 24, 1000.0, 1e-6);
         Near(s, 25, 1000.0, 1e-6);
         Near(s, 7, 14.686, 1e-9);
         Near(s, 13, 14.686, 1e-9);
         Near(s, 14, handair::Phi(95.0, 0.0142, 14.696), 0.005);
         Near(s, 17, handair::Phi(At(s, 9), 0.0125, 14.686), 0.005);
         // Wet bulbs below the dry bulbs and above the dew points.
         EXPECT_LT(At(s, 18), 95.0);
         EXPECT_GT(At(s, 18), 66.0);
     }},
    {"SensibleWheel001", 63, "EnergyWheel.h", "SensibleWheel001.sys",
     [](SystemRunner& s) {
         const double a = 4500.0 * handair::Cp(0.0142) * 0.8, b = 3600.0 * handair::Cp(0.0093) * 0.7;
         const double Ts = (a * 95.0 + b * 75.0) / (a + b);
         Near(s, 30, Ts, 0.05);
         Near(s, 3, 95.0 + 0.8 * (At(s, 30) - 95.0), 1e-6);
         Near(s, 9, 75.0 + 0.7 * (At(s, 30) - 75.0), 1e-6);
         Near(s, 11, 0.0093, 1e-9);
     },
     30.0},
    {"DessicantWheel002", 60, "EnergyWheel.h", "DessicantWheel002.sys",
     [](SystemRunner& s) {
         // The ideal state: the process inlet enthalpy at the regeneration
         // inlet's relative humidity, by bisection on T.
         const double phi = handair::Phi(200.0, 0.012, 14.696), hpi = handair::H(80.0, 0.012);
         double lo = 80.0, hi = 200.0;
         for (int i = 0; i < 100; ++i) {
             const double T = 0.5 * (lo + hi), w = handair::W(T, phi, 14.686);
             (handair::H(T, w) > hpi ? hi : lo) = T;
         }
         const double Tid = 0.5 * (lo + hi), Wid = handair::W(Tid, phi, 14.686);
         Near(s, 30, Tid, 0.3);
         Near(s, 31, Wid, 5e-5);
         Near(s, 5, 0.012 - 0.7 * (0.012 - At(s, 31)), 1e-9);
         const double hpo = hpi + 0.1 * (handair::H(200.0, 0.012) - hpi);
         Near(s, 3, handair::TOfH(hpo, At(s, 5)), 0.1);
         // The regeneration stream takes the water the process stream gives.
         Near(s, 11, 0.012 + (0.012 - At(s, 5)), 1e-9);
     },
     60.0},
    {"EnergyWheel002", 102, "EnergyWheel.h", "EnergyWheel002.sys", RatedWheel},
    {"EnergyWheel003", 103, "EnergyWheel.h", "EnergyWheel003.sys",
     [](SystemRunner& s) {
         RatedWheel(s);
         // Without a P row the free supply drop follows the pressures.
         Near(s, 26, 0.5, 1e-5);
         Near(s, 38, 0.0, 0.0);
         Near(s, 39, 1.0, 0.0);
     }},
    {"DessicantWheel001", 20, "DessicantWheel.h", "DessicantWheel001.sys",
     [](SystemRunner& s) {
         using D = DessicantWheel001;
         // The outlet potentials by Newton on the closed forms.
         const double F1 = D::TWtoF1(80, 0.012) + 0.3 * (D::TWtoF1(200, 0.010) - D::TWtoF1(80, 0.012));
         const double F2 = D::TWtoF2(80, 0.012) + 0.3 * (D::TWtoF2(200, 0.010) - D::TWtoF2(80, 0.012));
         double T = 140.0, w = 0.011;
         for (int i = 0; i < 50; ++i) {
             const double r1 = D::TWtoF1(T, w) - F1, r2 = D::TWtoF2(T, w) - F2;
             const double a = (D::TWtoF1(T + 1e-4, w) - D::TWtoF1(T, w)) / 1e-4;
             const double b = (D::TWtoF1(T, w + 1e-8) - D::TWtoF1(T, w)) / 1e-8;
             const double c = (D::TWtoF2(T + 1e-4, w) - D::TWtoF2(T, w)) / 1e-4;
             const double d = (D::TWtoF2(T, w + 1e-8) - D::TWtoF2(T, w)) / 1e-8;
             const double det = a * d - b * c;
             T -= (d * r1 - b * r2) / det;
             w -= (a * r2 - c * r1) / det;
         }
         Near(s, 5, T, 0.01);
         Near(s, 7, w, 1e-6);
         Near(s, 11, 0.010 + (0.012 - w), 1e-6);
         // h = (1.006 t + W (2501 + 1.805 t)) / 2.326 with t in C.
         auto h = [](double TF, double W) {
             const double t = (TF - 32.0) / 1.8;
             return (1.006 * t + W * (2501.0 + 1.805 * t)) / 2.326;
         };
         const double hro = h(200.0, 0.010) + h(80.0, 0.012) - h(T, w), wro = 0.010 + (0.012 - w);
         const double t = (hro * 2.326 - wro * 2501.0) / (1.006 + 1.805 * wro);
         Near(s, 9, 32.0 + 1.8 * t, 0.01);
     }},
};

void PrintTo(const WheelCase& c, std::ostream* out) { *out << c.Class << " on " << c.File; }

class WheelSystems : public ::testing::TestWithParam<WheelCase> {};

TEST_P(WheelSystems, TheHeaderNamesTheFileAndMiraSysSolvesIt)
{
    const WheelCase& c = GetParam();
    miratest::ScopedWorkDir dir;
    SystemRunner runner;
    comptest::RunHeaderFixture(runner, std::string("components/air/") + c.Header, c.Class, c.Type, c.File, "wheels",
                               c.WorstResidual);
    if (HasFatalFailure()) return;
    c.Check(runner);
}

INSTANTIATE_TEST_SUITE_P(Classes, WheelSystems, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Class); });

}  // namespace
