// Every exchanger class runs the tiny system file its header comment names,
// as MiraSys runs a control file, and the solution meets closed forms worked
// out here from the fluid tables; the example folder runs the same way.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "components/hx/EffectivenessHX.h"
#include "network/ComponentFactory.h"
#include "properties/aircoolant/OutsideLibProperties.h"
#include "properties/fluids/RefrPropBase001.h"
#include "tests/components/HXClosedForms.h"
#include "tests/support/SystemRun.h"
#include "tests/support/TestSupport.h"

namespace {

using comptest::SystemRunner;
using H = EffectivenessHX001;

constexpr int kEnglish = 2;

std::filesystem::path SourceRoot()
{
    return miratest::Fixture("x").parent_path().parent_path().parent_path();
}

double V(SystemRunner& s, int component, int index) { return s.Value(component, index); }

// The side's fluid object of a solved component, for the closed forms.
RefrPropBase001& Fluid(SystemRunner& s, int component, int side)
{
    RefrPropBase001* f = s.Network().GetComponent(component)->GetFluidObject(side);
    EXPECT_NE(f, nullptr);
    return *f;
}

double Tsat(SystemRunner& s, int component, double p)
{
    return Fluid(s, component, 0).PXtoT("R134a", p, 1.0, kEnglish, -1.0, -1);
}

// Side 1 of an effectiveness exchanger as a closed-form stream on its water table.
hxtest::Stream WaterSide1(SystemRunner& s, int c)
{
    RefrPropBase001& water = Fluid(s, c, 1);
    const double p = V(s, c, H::P1_IN);
    hxtest::Stream w;
    w.Flow = V(s, c, H::Mr1);
    w.HIn = V(s, c, H::H1_IN);
    w.TIn = water.PHtoT("water", p, w.HIn, kEnglish, -1.0, 1);
    w.H = [&water, p](double t) { return water.PTtoHliq("water", p, t, kEnglish, -1.0, 1); };
    return w;
}

// Energy closure of the two sides of an effectiveness exchanger.
void ExpectClosure(SystemRunner& s, int c)
{
    const double side0 = V(s, c, H::Mr0) * (V(s, c, H::H0_OUT) - V(s, c, H::H0_IN));
    const double side1 = V(s, c, H::Mr1) * (V(s, c, H::H1_IN) - V(s, c, H::H1_OUT));
    EXPECT_NEAR(side0, side1, 1e-6 * std::fabs(side1)) << "side 0 takes what side 1 gives";
    EXPECT_NEAR(side0, V(s, c, H::Q), 1e-6 * std::fabs(side1));
}

// (a) of the example and the type 13 fixture: a condenser of UA 1500 on
// water, side 0 of infinite capacity.
void CheckCondenser(SystemRunner& s, int c, double ua)
{
    const double ts = Tsat(s, c, V(s, c, H::P0_IN));
    const hxtest::Stream w = WaterSide1(s, c);
    const hxtest::ExitState e =
        hxtest::SolveExit(w, ts, [&](double cp) { return hxtest::PhaseChange(ua / (w.Flow * cp)); });
    // The refit stops once the effectiveness moves by less than 0.001.
    EXPECT_NEAR(V(s, c, H::HXEffect), e.Effect, 1e-3);
    EXPECT_NEAR(V(s, c, H::Q), e.Q, 1e-3 * std::fabs(e.Q));
    EXPECT_LT(V(s, c, H::Q), 0.0) << "side 1 takes the heat";
    EXPECT_NEAR(V(s, c, H::TSAT0), ts, 1e-6);
    EXPECT_NEAR(V(s, c, H::TOUT1), e.TOut, 0.02);
    EXPECT_NEAR(V(s, c, EffectivenessHX002::NTU), ua / (w.Flow * V(s, c, H::Cp)), 1e-3);
    ExpectClosure(s, c);
}

// (b) of the example and the type 86 fixture: water to water in counter flow.
void CheckCounterFlow(SystemRunner& s, int c, double ua)
{
    RefrPropBase001& water0 = Fluid(s, c, 0);
    const double p0 = V(s, c, H::P0_IN);
    const double h0 = V(s, c, H::H0_IN);
    const double t0 = water0.PHtoT("water", p0, h0, kEnglish, -1.0, 1);
    const double cp0 = (h0 - water0.PTtoHliq("water", p0, t0 - 0.5, kEnglish, -1.0, 1)) / 0.5;
    const hxtest::Stream w = WaterSide1(s, c);
    const double m0 = V(s, c, H::Mr0);
    const hxtest::ExitState e = hxtest::SolveExit(w, t0, [&](double cp) {
        return hxtest::CounterFlow(ua / (w.Flow * cp), w.Flow * cp / (m0 * cp0));
    });
    EXPECT_NEAR(V(s, c, H::HXEffect), e.Effect, 1e-3);
    EXPECT_NEAR(V(s, c, H::Q), e.Q, 1e-3 * std::fabs(e.Q));
    EXPECT_NEAR(V(s, c, EffectivenessHX004::TIN0), t0, 1e-6);
    // DPref (m / Mfref)^N on both sides.
    EXPECT_NEAR(V(s, c, H::DP0), 3.0 * std::pow(1500.0 / 1000.0, 1.8), 1e-9);
    EXPECT_NEAR(V(s, c, H::DP1), 2.0, 1e-9);
    const double h0Out = V(s, c, H::H0_OUT);
    EXPECT_NEAR(V(s, c, EffectivenessHX004::TOUT0), water0.PHtoT("water", V(s, c, H::P0_OUT), h0Out, kEnglish, -1.0, 1),
                1e-4);
    ExpectClosure(s, c);
}

struct SystemCase {
    const char* Class;
    int Type;
    const char* Header;  // below components/hx/
    const char* File;    // below tests/fixtures/components/
    std::function<void(SystemRunner&)> Check;
    // Worst row left after the run [row units]. The refitted exchangers
    // refresh Cp after the last solve without solving again, so their heat
    // rows keep the last small refit step.
    double Residual = 1e-6;
};

const SystemCase kCases[] = {
    {"UAATD001", 57, "UAATD.h", "UAATD001.sys",
     [](SystemRunner& s) {
         const double q = 500.0 * 10.0 / std::log(40.0 / 30.0);
         EXPECT_NEAR(V(s, 0, 1), q, 1e-6);
         EXPECT_NEAR(V(s, 0, 6), q, 1e-6) << "QFINAL";
     }},
    {"ENTU001", 12, "ENTU.h", "ENTU001.sys",
     [](SystemRunner& s) {
         EXPECT_NEAR(V(s, 0, 3), 2.0, 1e-9);
         EXPECT_NEAR(V(s, 0, 4), 1.0 - std::exp(-2.0), 1e-9);
     }},
    {"EffectHXSimple001", 51, "EffectHX.h", "EffectHXSimple001.sys",
     [](SystemRunner& s) {
         EXPECT_NEAR(V(s, 0, 5), 56.0, 1e-6);
         const double cp = FluidCp(68.0, 0.0, 30.0, 1, 0);
         ASSERT_GT(cp, 0.9);
         EXPECT_NEAR(V(s, 0, 7), 1000.0 * 0.6 * cp * 40.0, 1e-3 * 24000.0);
     }},
    {"EffectivenessHX001", 11, "EffectivenessHX.h", "EffectivenessHX001.sys",
     [](SystemRunner& s) {
         const double ts = Tsat(s, 0, 50.0);
         const hxtest::Stream w = WaterSide1(s, 0);
         const hxtest::ExitState e = hxtest::SolveExit(w, ts, [](double) { return 0.7; });
         ASSERT_LT(e.Cp, 1.0) << "the fixture keeps the secant cp below type 11's limit";
         EXPECT_NEAR(V(s, 0, H::TSAT0), ts, 1e-6);
         // Within the solver's tolerance.
         EXPECT_NEAR(V(s, 0, H::TOUT1), e.TOut, 1e-4);
         EXPECT_NEAR(V(s, 0, H::Cp), e.Cp, 1e-6);
         EXPECT_NEAR(V(s, 0, H::Q), e.Q, 1e-6 * e.Q);
         EXPECT_NEAR(V(s, 0, H::TAPPROCH), e.TOut - ts, 1e-4);
         ExpectClosure(s, 0);
     },
     1e-5},
    {"EffectivenessHX002", 13, "EffectivenessHX.h", "EffectivenessHX002.sys",
     [](SystemRunner& s) { CheckCondenser(s, 0, 1500.0); }, 1.0},
    {"EffectivenessHX003", 25, "EffectivenessHX.h", "EffectivenessHX003.sys",
     [](SystemRunner& s) {
         const double ts = Tsat(s, 0, 50.0);
         const hxtest::Stream w = WaterSide1(s, 0);
         const hxtest::ExitState e = hxtest::SolveExit(w, ts, [](double) { return 0.6; });
         // The effectiveness is given; the UA that yields it at side 0 of
         // infinite capacity is -ln(1 - eps) m cp.
         EXPECT_NEAR(V(s, 0, EffectivenessHX002::UA), -std::log(0.4) * w.Flow * e.Cp, 1e-3 * 730.0);
         EXPECT_NEAR(V(s, 0, EffectivenessHX002::NTU), -std::log(0.4), 1e-3);
         EXPECT_NEAR(V(s, 0, H::Q), e.Q, 1e-3 * e.Q);
         ExpectClosure(s, 0);
     },
     1.0},
    {"EffectivenessHX004", 86, "EffectivenessHX.h", "EffectivenessHX004.sys",
     [](SystemRunner& s) { CheckCounterFlow(s, 0, 2000.0); }, 1.0},
};

void PrintTo(const SystemCase& c, std::ostream* out)
{
    *out << c.Class << " on " << c.File;
}

class HXSystems : public ::testing::TestWithParam<SystemCase> {};

TEST_P(HXSystems, TheHeaderNamesTheFileAndMiraSysSolvesIt)
{
    const SystemCase& c = GetParam();
    const std::filesystem::path fixture = miratest::Fixture(std::string("components/") + c.File);
    const std::string text = miratest::ReadFile(SourceRoot() / "components" / "hx" / c.Header);
    EXPECT_NE(text.find(std::string("tests/fixtures/components/") + c.File), std::string::npos) << c.Header;
    EXPECT_NE(text.find(std::string(c.Class) + " (type " + std::to_string(c.Type) + ")"), std::string::npos);
    ASSERT_NE(FindComponentType(c.Type), nullptr);
    EXPECT_STREQ(FindComponentType(c.Type)->ClassName, c.Class);

    miratest::ScopedWorkDir dir;
    std::filesystem::copy_file(fixture, dir.Path() / "system.sys");
    comptest::WriteControlFile("system.sys", "R134a");
    SystemRunner runner;
    const comptest::SystemRun run = runner.Run();
    ASSERT_EQ(run.Built, 0) << miratest::ReadFile("SysErrLog.htm");
    ASSERT_EQ(run.Allocated, 0) << miratest::ReadFile("SysErrLog.htm");
    ASSERT_EQ(runner.Network().GetComponent(0)->GetTypeID(), c.Type);
    EXPECT_EQ(run.Status, "P");
    EXPECT_TRUE(run.Recorded.Passed()) << run.Recorded.message;
    EXPECT_LT(run.WorstResidual, c.Residual);
    c.Check(runner);
}

INSTANTIATE_TEST_SUITE_P(Classes, HXSystems, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Class); });

// The example folder as a user runs it: MiraSys in the folder, its control
// file naming the system file.
TEST(HXExample, CondenserWithLogMeanAndNtuAndCounterFlowMeetTheirClosedForms)
{
    miratest::ScopedWorkDir dir;
    const std::filesystem::path example = SourceRoot() / "examples" / "hx-effectiveness";
    for (const char* f : {"SystemConfig.dat", "exchangers.sys"})
        std::filesystem::copy_file(example / f, dir.Path() / f);
    SystemRunner runner;
    const comptest::SystemRun run = runner.Run();
    ASSERT_EQ(run.Built, 0) << miratest::ReadFile("SysErrLog.htm");
    ASSERT_EQ(run.Allocated, 0);
    EXPECT_EQ(run.Status, "P");
    EXPECT_TRUE(run.Recorded.Passed()) << run.Recorded.message;
    EXPECT_LT(run.WorstResidual, 1.0) << "the refits leave their last small step";

    // (a) The condenser itself ...
    CheckCondenser(runner, 0, 1500.0);
    // ... the log mean over its end temperatures, one side at the condensing
    // temperature, gives its UA back: UA LMTD is the effectiveness heat ...
    const double tsat = V(runner, 0, H::TSAT0);
    const double tIn = V(runner, 0, H::TIN1);
    const double tOut = V(runner, 0, H::TOUT1);
    const double lmtd = (tOut - tIn) / std::log((tsat - tIn) / (tsat - tOut));
    EXPECT_NEAR(V(runner, 2, 1), -V(runner, 0, H::Q), 1e-6 * std::fabs(V(runner, 0, H::Q)));
    EXPECT_NEAR(V(runner, 2, 0), 1500.0, 1.5) << "UAATD001 finds the condenser's UA";
    EXPECT_NEAR(V(runner, 2, 0) * lmtd, -V(runner, 0, H::Q), 1e-6 * std::fabs(V(runner, 0, H::Q)));
    EXPECT_NEAR(V(runner, 2, 6), V(runner, 2, 1), 1e-9) << "QFINAL";
    // ... and the NTU exchanger on its UA, flow and cp its effectiveness.
    const double ntu = 1500.0 / (2000.0 * V(runner, 3, 2));
    EXPECT_NEAR(V(runner, 3, 3), ntu, 1e-9);
    EXPECT_NEAR(V(runner, 3, 4), 1.0 - std::exp(-ntu), 1e-9);
    EXPECT_NEAR(V(runner, 3, 4), V(runner, 0, H::HXEffect), 1e-6);
    // (b) Water to water in counter flow.
    CheckCounterFlow(runner, 4, 2000.0);
}

}  // namespace
