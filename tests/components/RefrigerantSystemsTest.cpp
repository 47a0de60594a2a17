// Every refrigerant component class runs the tiny system file its header
// comment names, as MiraSys runs a control file, and the solution meets the
// class's equations in closed form.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "components/refrigerant/Ejector.h"
#include "components/refrigerant/LineLoss.h"
#include "network/ComponentFactory.h"
#include "tests/components/CompressorSystemChecks.h"
#include "tests/components/R410AStates.h"
#include "tests/support/SystemRun.h"
#include "tests/support/TestSupport.h"

namespace {

using comptest::SystemRunner;

struct SystemCase {
    const char* Class;
    int Type;
    const char* Header;  // below components/refrigerant/
    const char* File;    // below tests/fixtures/components/
    // Checks the solved component 0 (variable values by index).
    std::function<void(SystemRunner&)> Check;
    const char* Refrigerant = "R134a";
    const char* Folder = nullptr;  // copied beside the system file (maps and the like)
    // Largest residual left: the solver stops on the size of its steps, so
    // rows of large terms (Btu/h of a compressor) keep more.
    double WorstResidual = 1e-6;
    // Writes the given states the file's comments name (saturation
    // pressures, superheated enthalpies) from the bundled tables.
    void (*Givens)(std::string& text) = nullptr;
};

void Near(SystemRunner& s, int index, double expected, double tol)
{
    EXPECT_NEAR(s.Value(0, index), expected, tol) << "variable " << index;
}

// An injection compressor closes its mass and energy balances over both
// inlets: the closed forms of the injection compressors' own test check
// the rest.
void InjectionBalance(SystemRunner& s)
{
    const double m = s.Value(0, 4), mi = s.Value(0, 16), mt = s.Value(0, 18);
    EXPECT_NEAR(mt, m + mi, 1e-6 * mt);
    const double in = m * s.Value(0, 2) + mi * s.Value(0, 15) + 3.412 * s.Value(0, 5) * s.Value(0, 8);
    EXPECT_NEAR(mt * s.Value(0, 3) / in, 1.0, 1e-6);
    EXPECT_GT(mi, 0.0);
}

// A compressor's discharge enthalpy closes its energy balance.
void CompressorBalance(SystemRunner& s)
{
    const double hDis = s.Value(0, 2) + 3.412 * s.Value(0, 5) * s.Value(0, 8) / s.Value(0, 4);
    EXPECT_NEAR(s.Value(0, 3) / hDis, 1.0, 1e-5);
}

// States of the refrigerant of the R410A files, read at test time.
reftest::Properties& R410A()
{
    static reftest::Properties p;
    return p;
}

// The injection compressors' states: suction at the 45 F dew point with the
// maps' rating superheat of 20 F, discharge at the 120 F dew point,
// injection at the 77.5 F dew point with 5 F of superheat (its pressure
// where the file gives it).
void InjectionStates(std::string& text)
{
    reftest::Properties& p = R410A();
    const double Ps = p.Pdew(45.0), Pd = p.Pdew(120.0), Pi = p.Pdew(77.5);
    EXPECT_TRUE(comptest::SetSystemValue(text, 0, 2, p.Hvapour(Ps, 65.0)));
    EXPECT_TRUE(comptest::SetSystemValue(text, 0, 9, Ps));
    EXPECT_TRUE(comptest::SetSystemValue(text, 0, 10, Pd));
    EXPECT_TRUE(comptest::SetSystemValue(text, 0, 15, p.Hvapour(Pi, 82.5)));
    comptest::SetSystemValue(text, 0, 14, Pi);
}

// The water line: its drop law and energy, and the water temperatures at the
// line's pressures scaled to feet of water.
void WaterLine(SystemRunner& s)
{
    Near(s, 5, 2.0 * 0.64, 1e-9);
    Near(s, 4, 50.0 - 1.28, 1e-9);
    Near(s, 2, 60.0 - 4000.0 / 800.0, 1e-9);
    reftest::Properties& p = R410A();
    ASSERT_TRUE(p.Ok());
    // The water tables' enthalpy is nearly cp T with cp about 1.
    Near(s, 9, 60.0, 0.5);
    Near(s, 10, 55.0, 0.5);
    EXPECT_NEAR(p.Hwater(50.0 * 0.43356, s.Value(0, 9)), 60.0, 1e-3);
    EXPECT_NEAR(p.Hwater(48.72 * 0.43356, s.Value(0, 10)), 55.0, 1e-3);
    const auto* line = dynamic_cast<LineLoss002*>(s.Network().GetComponent(0));
    ASSERT_NE(line, nullptr);
    // DT was solved with the cp before the last refit, which the line keeps
    // for the next solve; water's cp moves little over 5 F.
    EXPECT_NEAR(line->GetCpEff() * s.Value(0, 11), 5.0, 0.01) << "DH = cp DT";
    EXPECT_NEAR(line->GetCpEff(), 1.0, 0.01) << "the refit takes water's cp";
}

// The suction line with a drop of 2 F of dew temperature at 45 F.
void DewDropLine(SystemRunner& s)
{
    reftest::Properties& p = R410A();
    ASSERT_TRUE(p.Ok());
    const double dp = p.Pdew(45.0) - p.Pdew(43.0);
    Near(s, 5, dp, 0.01);
    Near(s, 4, 140.0 - s.Value(0, 5), 1e-9);
    Near(s, 8, s.Value(0, 5) / 3.0, 1e-6);
    // Volume flows and velocities of the inlet and outlet states.
    const double vIn = p.Volume(140.0, 185.0), vOut = p.Volume(s.Value(0, 4), 185.0) ;
    Near(s, 11, 500.0 * vIn * reftest::kFt3PerLbPerM3PerKg, 1e-3 * 500.0 * vIn * reftest::kFt3PerLbPerM3PerKg);
    Near(s, 12, 500.0 * vOut * reftest::kFt3PerLbPerM3PerKg, 1e-3 * 500.0 * vOut * reftest::kFt3PerLbPerM3PerKg);
    Near(s, 13, s.Value(0, 11) / (M_PI * 0.035 * 0.035) / 3600.0, 1e-4);
    EXPECT_GT(s.Value(0, 10), 0.0) << "the charge of the line";
}

// The hot-gas line's heat to 80 F surroundings.
void SurfaceLine(SystemRunner& s)
{
    reftest::Properties& p = R410A();
    ASSERT_TRUE(p.Ok());
    const double ua = 2.0 * 10.0 * 0.05 * M_PI;
    const double tIn = p.T(350.0, 200.0), tOut = p.T(349.0, s.Value(0, 2));
    Near(s, 5, 1.0, 1e-9);
    Near(s, 7, ua * (0.5 * (tIn + tOut) - 80.0), 1e-3);
    Near(s, 7, 300.0 * (200.0 - s.Value(0, 2)), 1e-6);
    Near(s, 15, s.Value(0, 12) - 2.0, 1e-9);
    EXPECT_GT(s.Value(0, 7), 0.0) << "the hot gas loses heat";
}

// The orifice's flow from the pi-group correlation, and the law through it.
void Orifice(SystemRunner& s)
{
    reftest::Properties& p = R410A();
    ASSERT_TRUE(p.Ok());
    const double flow = p.ShortTubeFlow(350.0, 105.0, 0.0417, 0.0058);
    Near(s, 0, flow, 2e-3 * flow);
    const auto* tube = dynamic_cast<LineLoss002*>(s.Network().GetComponent(0));
    ASSERT_NE(tube, nullptr);
    EXPECT_NEAR(tube->GetFlowCoef() * s.Value(0, 0) * s.Value(0, 0), 220.0, 1e-6);
}

void OpenValve(SystemRunner& s)
{
    Orifice(s);
    Near(s, 9, 8.0, 0.0);
}

// The receiver: the vapour ratio that holds 5 lb at the outlet's saturated volumes.
void Receiver(SystemRunner& s)
{
    reftest::Properties& p = R410A();
    ASSERT_TRUE(p.Ok());
    const double vl = p.Vsat(349.0, 0.0), vv = p.Vsat(349.0, 1.0);
    const double vr = (5.0 - 0.1 / vl) / (0.1 / vv - 0.1 / vl);
    Near(s, 9, vr, 1e-3);
    Near(s, 11, -0.8, 0.0);
}

// The J pipe: the holes' liquid against the flow.
void JPipe(SystemRunner& s)
{
    reftest::Properties& p = R410A();
    ASSERT_TRUE(p.Ok());
    const double P = 131.0, x = p.X(P, 178.0);
    const double vl = p.Vsat(P, 0.0), vv = p.Vsat(P, 1.0), rho = 1.0 / vl;
    const double m = 500.0 / 3600.0, level = 0.6;
    const double G = m * x / (M_PI * 0.05 * 0.05 / 4.0);
    const double q = 0.5 * G * G * vv;
    const double f0 = std::sqrt(2.0 * rho * (rho * level * 32.2 + q)) * M_PI * 0.004 * 0.004 / 4.0 * 0.585;
    const double f1 = std::sqrt(2.0 * rho * (rho * (level - 0.3) * 32.2 + q)) * M_PI * 0.003 * 0.003 / 4.0 * 0.585;
    const double exit = std::clamp(1.0 - (f0 + f1) / m, 0.95, 0.999);
    // The saturated volumes of the vessel's fluid object and of the front
    // end differ by the tables' interpolation (some tenths of a percent).
    Near(s, 11, -exit, 3e-4);
    Near(s, 10, (0.4 * 0.2 / vl + 0.6 * 0.2 / vv), 5e-3 * (0.4 * 0.2 / vl));
}

void DrivenJPipe(SystemRunner& s)
{
    JPipe(s);
    Near(s, 12, 10.0, 0.0);
}

// The vessel full of vapour exchanging heat with 70 F surroundings.
void HeatedVessel(SystemRunner& s)
{
    reftest::Properties& p = R410A();
    ASSERT_TRUE(p.Ok());
    Near(s, 9, 1.0, 1e-9);
    Near(s, 11, 10.0, 0.0);
    const double tIn = p.T(131.0, 186.0), tOut = p.T(130.36, s.Value(0, 2));
    Near(s, 7, 6.0 * (0.5 * (tIn + tOut) - 70.0), 1e-3);
    Near(s, 7, 400.0 * (186.0 - s.Value(0, 2)), 1e-6);
}

const SystemCase kCases[] = {
    {"LineLoss001", 17, "LineLoss.h", "LineLoss001.sys",
     [](SystemRunner& s) {
         Near(s, 2, 110.0 - 2.0, 1e-6);
         Near(s, 4, 200.0 - 5.0, 1e-6);
     }},
    {"LineLoss002", 31, "LineLoss.h", "LineLoss002.sys",
     [](SystemRunner& s) {
         const double dp = 5.0 * std::pow(300.0 / 400.0, 1.8);
         Near(s, 5, dp, 1e-6);
         Near(s, 4, 200.0 - dp, 1e-6);
         Near(s, 7, 300.0 * 2.0, 1e-6);
     }},
    {"MergerMrH002", 19, "Merger.h", "MergerMrH002.sys",
     [](SystemRunner& s) {
         Near(s, 2, 400.0, 1e-6);
         Near(s, 5, (100.0 * 50.0 + 300.0 * 110.0) / 400.0, 1e-6);
     }},
    {"Merger001", 7, "Merger.h", "Merger001.sys",
     [](SystemRunner& s) {
         Near(s, 5, 95.0, 1e-6);
         Near(s, 6, 150.0, 1e-6);
         Near(s, 8, 148.0, 1e-6);
     }},
    {"Splitter001", 6, "Splitter.h", "Splitter001.sys", [](SystemRunner& s) { Near(s, 2, 250.0, 1e-6); }},
    {"Splitter002", 48, "Splitter.h", "Splitter002.sys",
     [](SystemRunner& s) {
         Near(s, 2, 400.0, 1e-6);
         Near(s, 5, 100.0, 1e-6);
         Near(s, 6, 203.0, 1e-6);
         Near(s, 7, 203.0, 1e-6);
     }},
    {"TorqueToPow001", 27, "TorqueToPow.h", "TorqueToPow001.sys",
     [](SystemRunner& s) { Near(s, 2, 50.0 * 3000.0 * 2.0 * M_PI / 60.0, 1e-6); }},
    // R134a boils at 79.2 F under 100 psia (handbook saturation table).
    {"ConcMixer001", 58, "ConcMixer.h", "ConcMixer001.sys",
     [](SystemRunner& s) {
         Near(s, 2, 400.0, 1e-6);
         Near(s, 5, (300.0 * 40.0 + 100.0 * 110.0) / 400.0, 1e-6);
         Near(s, 8, 100.0, 1e-6);
         Near(s, 11, (300.0 * 0.6 + 100.0 * 0.2) / 400.0, 1e-9);
         Near(s, 14, 79.2, 1.0);
     }},
    {"ConcMixer002", 59, "ConcMixer.h", "ConcMixer002.sys",
     [](SystemRunner& s) {
         Near(s, 5, (300.0 * 95.0 + 100.0 * 185.0) / 400.0, 1e-6);
         // The pure fluid: dew and bubble points coincide at 79.2 F; the
         // two-phase total sits at it, the vapour branch above, the liquid
         // branch below by its subcooling.
         Near(s, 14, 79.2, 1.0);
         Near(s, 19, s.Value(0, 14), 0.05);
         Near(s, 17, s.Value(0, 19), 0.05);
         EXPECT_GT(s.Value(0, 15), s.Value(0, 14) + 5.0);
         Near(s, 20, s.Value(0, 18) - s.Value(0, 16), 1e-3);
         EXPECT_GT(s.Value(0, 20), 5.0);
         EXPECT_DOUBLE_EQ(s.Value(0, 22), 1.0);
         EXPECT_DOUBLE_EQ(s.Value(0, 23), 0.0);
         EXPECT_GT(s.Value(0, 24), 0.0);
         EXPECT_LT(s.Value(0, 24), 1.0);
         Near(s, 21, -s.Value(0, 24), 1e-6);
     }},
    // The compressors' own test checks their maps against the property
    // library; here the tiny files run and close their energy balances.
    {"Compressor001", 1, "Compressor.h", "Compressor001.sys", CompressorBalance, "R410A", "maps", 1.0},
    {"CompVarSpeedMap001", 16, "Compressor.h", "CompVarSpeedMap001.sys", CompressorBalance, "R410A", "maps", 1.0},
    {"Comp20Map001", 90, "Compressor.h", "Comp20Map001.sys", CompressorBalance, "R410A", "maps", 1.0},
    // The refit after the last solve moves cp, and with it row 6, by the
    // change of water's cp: the line asks for no further solve.
    {"LineLoss003", 36, "HeatLines.h", "LineLoss003.sys", WaterLine, "R410A", nullptr, 0.01},
    {"LineLoss004", 38, "HeatLines.h", "LineLoss004.sys", DewDropLine, "R410A"},
    {"LineLoss005", 84, "HeatLines.h", "LineLoss005.sys", SurfaceLine, "R410A"},
    {"ShortTube001", 33, "ExpansionDevice.h", "ShortTube001.sys", Orifice, "R410A"},
    {"AdjExpV001", 71, "ExpansionDevice.h", "AdjExpV001.sys", OpenValve, "R410A"},
    {"Accumulator001", 45, "Accumulator.h", "Accumulator001.sys", Receiver, "R410A"},
    {"Accumulator002", 46, "Accumulator.h", "Accumulator002.sys", JPipe, "R410A"},
    {"Accumulator003", 72, "Accumulator.h", "Accumulator003.sys", DrivenJPipe, "R410A"},
    {"Accumulator004", 85, "Accumulator.h", "Accumulator004.sys", HeatedVessel, "R410A"},
    {"CompInjection002", 9, "CompInjection.h", "CompInjection002.sys", InjectionBalance, "R410A", "maps", 1.0, InjectionStates},
    {"CompInjection003", 39, "CompInjection.h", "CompInjection003.sys", InjectionBalance, "R410A", "maps", 1.0, InjectionStates},
    {"CompInjection004", 95, "CompInjection.h", "CompInjection004.sys", InjectionBalance, "R410A", nullptr, 1.0, InjectionStates},
    {"CompInjection005", 96, "CompInjection.h", "CompInjection005.sys", InjectionBalance, "R410A", "maps", 1.0, InjectionStates},
    {"CompInjection006", 124, "CompInjection.h", "CompInjection006.sys", InjectionBalance, "R410A", "maps", 1.0, InjectionStates},
    // The flash tank: the flows split by the quality of the heat-balanced
    // inlet (its own test checks the states against the property library).
    {"FlashTank001", 10, "FlashTank.h", "FlashTank001.sys",
     [](SystemRunner& s) {
         Near(s, 4 + 1, 600.0 * s.Value(0, 3), 1e-6);
         Near(s, 4, 600.0 - s.Value(0, 5), 1e-6);
         const double out = s.Value(0, 4) * s.Value(0, 6) + s.Value(0, 5) * s.Value(0, 7) + 200.0;
         // The tables' two-phase enthalpy is not exactly the flow-weighted
         // mean of the saturated ends (0.005 Btu/lb here).
         EXPECT_NEAR(out / (600.0 * 117.0427), 1.0, 1e-4);
         EXPECT_GT(s.Value(0, 9), 0.0);
     },
     "R410A"},
    // The ejectors: a merger whose outlet pressure follows the refitted
    // pressure ratio K of the flow-weighted mean inlet pressure.
    {"Ejector001", 24, "Ejector.h", "Ejector001.sys",
     [](SystemRunner& s) {
         const double K = dynamic_cast<Ejector001&>(*s.Network().GetComponent(0)).GetPressureRatio();
         EXPECT_GT(K, 0.5);
         EXPECT_LT(K, 2.0);
         Near(s, 2, 350.0, 1e-6);
         Near(s, 5, (200.0 * 209.6796 + 150.0 * 195.1578) / 350.0, 1e-6);
         Near(s, 8, (200.0 * 150.0 + 150.0 * 80.0) / (350.0 * K), 1e-6);
         Near(s, 9, s.Value(0, 8) - 80.0, 1e-6);
     }},
    {"Ejector002", 107, "Ejector.h", "Ejector002.sys",
     [](SystemRunner& s) {
         auto& e = dynamic_cast<Ejector002&>(*s.Network().GetComponent(0));
         const double K = e.GetPressureRatio();
         const double m1 = s.Value(0, 0), m2 = s.Value(0, 1);
         bool ok = false;
         // The model's flows replaced the given ones and stay fixed.
         EXPECT_TRUE(e.GetSolvVariable(0, ok).Fixed);
         EXPECT_TRUE(e.GetSolvVariable(1, ok).Fixed);
         EXPECT_NE(m1, 600.0);
         EXPECT_GT(m2, 0.0);
         EXPECT_LT(K, 1000.0);
         Near(s, 2, m1 + m2, 1e-6);
         Near(s, 5, (m1 * 215.8808 + m2 * 177.2186) / (m1 + m2), 1e-6);
         Near(s, 8, (m1 * 300.0 + m2 * 40.0) / ((m1 + m2) * K), 1e-6);
         EXPECT_GT(s.Value(0, 8), 40.0);  // a lift above the suction pressure
     }},
    // The efficiency compressors, checked by hand from the property library;
    // the refitting ones keep what their last refit moved after the last solve.
    {"CompressorEffic001", 40, "CompressorEffic.h", "CompressorEffic001.sys", efftest::CheckEffic001Stand},
    {"CompressorEffic002", 41, "CompressorEffic.h", "CompressorEffic002.sys", efftest::CheckEffic002Stand, "R134a",
     "maps", 1.0},
    {"CompressorEffic003", 100, "CompressorEffic.h", "CompressorEffic003.sys", efftest::CheckEffic003Stand, "R134a",
     "maps", 1.0},
    // Its energy row is in Btu/h (some 1e4): what the step-size stop leaves
    // there, 1e-5, is 1e-9 of the row's terms.
    {"CompressorOilFld001", 119, "CompressorOilFlooded.h", "CompressorOilFld001.sys", efftest::CheckOilFld001Stand,
     "R134a", nullptr, 1e-4},
    {"CompressorOilFld002", 120, "CompressorOilFlooded.h", "CompressorOilFld002.sys", efftest::CheckOilFld002Stand,
     "R134a", nullptr, 1.0},
    {"VurelVSComp001", 44, "VurelVSComp.h", "VurelVSComp001.sys", efftest::CheckVurelStand, "R134a", nullptr, 1.0},
};

void PrintTo(const SystemCase& c, std::ostream* out)
{
    *out << c.Class << " on " << c.File;
}

class RefrigerantSystems : public ::testing::TestWithParam<SystemCase> {};

TEST_P(RefrigerantSystems, TheHeaderNamesTheFileAndMiraSysSolvesIt)
{
    const SystemCase& c = GetParam();
    const std::filesystem::path fixture = miratest::Fixture(std::string("components/") + c.File);
    // The class's header comment points users at this very file.
    const std::filesystem::path header =
        comptest::SourcePath(std::string("components/refrigerant/") + c.Header);
    const std::string text = miratest::ReadFile(header);
    EXPECT_NE(text.find(std::string("tests/fixtures/components/") + c.File), std::string::npos) << header;
    EXPECT_NE(text.find(std::string(c.Class) + " (type " + std::to_string(c.Type) + ")"), std::string::npos);
    ASSERT_NE(FindComponentType(c.Type), nullptr);
    EXPECT_STREQ(FindComponentType(c.Type)->ClassName, c.Class);

    miratest::ScopedWorkDir dir;
    if (c.Givens != nullptr) {
        std::string system = miratest::ReadFile(fixture);
        c.Givens(system);
        miratest::WriteFile(dir.Path() / "system.sys", system);
    } else {
        std::filesystem::copy_file(fixture, dir.Path() / "system.sys");
    }
    if (c.Folder != nullptr)
        std::filesystem::copy(miratest::Fixture(std::string("components/") + c.Folder), dir.Path() / c.Folder,
                              std::filesystem::copy_options::recursive);
    comptest::WriteControlFile("system.sys", c.Refrigerant);
    SystemRunner runner;
    const comptest::SystemRun run = runner.Run();
    ASSERT_EQ(run.Built, 0) << miratest::ReadFile("SysErrLog.htm");
    ASSERT_EQ(run.Allocated, 0) << miratest::ReadFile("SysErrLog.htm");
    ASSERT_EQ(runner.Network().GetComponent(0)->GetTypeID(), c.Type);
    EXPECT_EQ(run.Status, "P");
    EXPECT_TRUE(run.Recorded.Passed()) << run.Recorded.message;
    EXPECT_LT(run.WorstResidual, c.WorstResidual);
    c.Check(runner);
}

INSTANTIATE_TEST_SUITE_P(Classes, RefrigerantSystems, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Class); });

// The network closes a merger inlet that an inactive component feeds: no
// flow, and the inlet's enthalpy follows the other one. The real merger's
// port mapping serves it as the network tests' double does.
TEST(RefrigerantSystemsInactive, AnInactiveLineClosesItsMergerInlet)
{
    miratest::ScopedWorkDir dir;
    std::filesystem::copy_file(miratest::Fixture("components/merger_inactive_inlet.sys"), dir.Path() / "system.sys");
    comptest::WriteControlFile("system.sys", "R134a");
    SystemRunner runner;
    const comptest::SystemRun run = runner.Run();
    ASSERT_EQ(run.Built, 0) << miratest::ReadFile("SysErrLog.htm");
    ASSERT_EQ(run.Allocated, 0) << miratest::ReadFile("SysErrLog.htm");
    EXPECT_EQ(run.Status, "P");
    EXPECT_TRUE(run.Recorded.Passed()) << run.Recorded.message;
    bool ok = false;
    EXPECT_TRUE(runner.Network().GetComponent(2)->GetSolvVariable(0, ok).Fixed);
    EXPECT_DOUBLE_EQ(runner.Value(2, 0), 0.0);
    EXPECT_NEAR(runner.Value(2, 2), 300.0, 1e-9);
    EXPECT_NEAR(runner.Value(2, 3), 120.0 - 4.0, 1e-9);
    EXPECT_NEAR(runner.Value(2, 5), 120.0 - 4.0, 1e-9);
    EXPECT_NEAR(runner.Value(2, 8), 180.0 - 3.0 - 1.0, 1e-9);
}

}  // namespace
