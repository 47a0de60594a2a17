// A detailed coil in a system solve: the rated coil stands in the system
// equations by its link's reduced model, the run driver refits it from the
// detailed coil until a refit changes nothing, and the solution is checked
// against a direct detailed run at the solved inlet states and against the
// air's own energy balance.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "coil/CoilHandles.h"
#include "coil/CoilRun.h"
#include "network/ComponentFactory.h"
#include "properties/EnglishSIConversions.h"
#include "properties/aircoolant/WairPropertyFunctions.h"
#include "properties/fluids/RefrPropBase001.h"
#include "tests/support/CoilLinkDouble.h"
#include "tests/support/ComponentHarness.h"
#include "tests/support/SystemRun.h"
#include "tests/support/TestSupport.h"

namespace {

using comptest::CoilLinkDouble;
using comptest::SystemRunner;
using W = gCoil_Wrapper;

constexpr int kEnglish = 2;
constexpr const char* kR410A = "R410A";

// A control file of tests/fixtures/coil/ with the files it names, copied
// into the working folder; the control file becomes SystemConfig.dat.
struct CoilFixture {
    const char* Control;
    std::vector<const char*> Files;
};

const CoilFixture kRatedCoil{"rated_coil_control.dat",
                             {"rated_coil_system.sys", "rated_coil_circuitry.txt", "rated_coil.geo"}};
const CoilFixture kThreeSections{"three_sections_control.dat",
                                 {"three_sections_system.sys", "three_sections_parallel.txt", "three_sections.geo"}};

struct Solved {
    miratest::ScopedWorkDir dir;
    SystemRunner runner;
    comptest::SystemRun run;
    CoilLinkDouble* coil = nullptr;
};

std::unique_ptr<Solved> Solve(const CoilFixture& fixture)
{
    comptest::RegisterCoilLinkDoubles();
    auto s = std::make_unique<Solved>();
    for (const char* f : fixture.Files)
        std::filesystem::copy_file(miratest::Fixture(std::string("coil/") + f), s->dir.Path() / f);
    std::filesystem::copy_file(miratest::Fixture(std::string("coil/") + fixture.Control),
                               s->dir.Path() / "SystemConfig.dat");
    s->run = s->runner.Run();
    s->coil = dynamic_cast<CoilLinkDouble*>(s->runner.Network().GetComponent(0));
    return s;
}

std::unique_ptr<Solved> SolveRatedCoil() { return Solve(kRatedCoil); }

// The solved value of a coil variable.
double V(Solved& s, int index) { return s.runner.Value(0, index); }

// The detailed outlet enthalpy [Btu/lb] of a run output's section 0.
double DetailedHout(RefrPropBase001& f, const CoilMainOutput& o)
{
    const double T = o.arrays[0][0], X = o.arrays[1][0], P = o.arrays[2][0];
    if (X > 0.0 && X < 1.0) return f.PXtoH(kR410A, P, X, kEnglish, -1.0, 0);
    return f.TXPtoHP(TXP{T, X, P}, kR410A, kEnglish).H;
}

TEST(CoilSystem, TheRatedCoilSolvesAndItsRefitsSettleAtTheSolvedStates)
{
    auto s = SolveRatedCoil();
    ASSERT_EQ(s->run.Built, 0) << miratest::ReadFile("SysErrLog.htm");
    ASSERT_EQ(s->run.Allocated, 0) << miratest::ReadFile("SysErrLog.htm");
    ASSERT_EQ(s->run.Status, "P") << miratest::ReadFile("SysErrLog.htm");
    EXPECT_TRUE(s->run.Recorded.Passed()) << s->run.Recorded.message;
    ASSERT_NE(s->coil, nullptr);
    // Rows of thousands of Btu/h; the solver stops at 0.001 of the worst.
    EXPECT_LT(s->run.WorstResidual, 0.1);

    // The equations hold the inlet states at their values.
    const int n = CoilLinkDouble::kPerSection;
    EXPECT_NEAR(V(*s, W::kTSIN), 113.0, 1e-6);
    EXPECT_NEAR(V(*s, W::kHIN), 195.86, 1e-6);
    EXPECT_NEAR(V(*s, W::kMR), 198.4, 1e-6);
    EXPECT_NEAR(V(*s, n + CoilLinkDouble::FLUID_FLOW_RATE), 2860.0, 1e-6);
    EXPECT_NEAR(V(*s, n + CoilLinkDouble::TI_FLD), 95.0, 1e-6);

    // The first refit is made at the guesses; once the solve has moved the
    // inlet states a refit changes the coefficients and the system is
    // solved again, until the refit at the solved states changes nothing.
    const std::vector<int>& updates = s->coil->UpdateResults();
    ASSERT_GE(updates.size(), 3u);
    EXPECT_EQ(updates.back(), 0);
    EXPECT_GE(std::count(updates.begin() + 1, updates.end(), 1), 1);
    for (int u : updates) EXPECT_GE(u, 0);
    const CoilMainInput& last = s->coil->Link().Input;
    EXPECT_DOUBLE_EQ(last.arrays[CoilRunIn::InletTsat][0], 113.0);
    EXPECT_DOUBLE_EQ(last.arrays[CoilRunIn::InletH][0], 195.86);
    EXPECT_DOUBLE_EQ(last.arrays[CoilRunIn::MassFlow][0], 198.4);
    EXPECT_DOUBLE_EQ(last.outsideInletT, 95.0);
}

// A direct detailed run of a coil built here from the same files, at the
// solved inlet states, against the solved exit states; and the air's energy
// balance against the refrigerant's.
TEST(CoilSystem, TheSolutionAgreesWithADirectRunAndTheEnergyCloses)
{
    auto s = SolveRatedCoil();
    ASSERT_EQ(s->run.Status, "P") << miratest::ReadFile("SysErrLog.htm");
    EXPECT_TRUE(s->run.Recorded.Passed()) << s->run.Recorded.message;
    RefrPropBase001* fluid = s->runner.Network().GetComponent(0)->GetFluidObject(0);
    ASSERT_NE(fluid, nullptr);
    const int n = CoilLinkDouble::kPerSection;
    const double tsin = V(*s, W::kTSIN), hin = V(*s, W::kHIN), hout = V(*s, W::kHOUT), mr = V(*s, W::kMR);
    const double flow = V(*s, n + CoilLinkDouble::FLUID_FLOW_RATE);
    const double ti = V(*s, n + CoilLinkDouble::TI_FLD), to = V(*s, n + CoilLinkDouble::TO_FLD);

    constexpr int kId = 4711;
    const std::string circuitry = miratest::ReadFile("rated_coil_circuitry.txt");
    const std::string geometry = miratest::ReadFile("rated_coil.geo");
    ASSERT_EQ(LetCoilString(circuitry.substr(0, circuitry.find('\n')), kId), 0);
    ASSERT_EQ(BuildCoil(kId), 0) << HXErrLog.GetText();
    ASSERT_EQ(LetCoilTubFinString(geometry.substr(0, geometry.find('\n')), kId, 0), 0) << HXErrLog.GetText();
    CoilMainInput in;
    in.coilId = kId;
    in.airInitialization = 1;
    in.refrigerantCode[0] = 410;
    in.outsidePressure = 14.692;
    in.outsideHumidity = 0.014136;
    in.outsideInletT = ti;
    // Standard air of 0.075 lb/ft3: 4.5 lb/h per cfm.
    in.outsideVolumeFlow = flow / (60.0 * 0.0749784);
    const double P = fluid->TXtoP(kR410A, tsin, 1.0, kEnglish, -1.0, 0);
    for (int a = CoilRunIn::F1; a <= CoilRunIn::F4; ++a) in.arrays[a][0] = 1.0;
    in.arrays[CoilRunIn::MassFlow][0] = mr;
    in.arrays[CoilRunIn::InletTsat][0] = tsin;
    in.arrays[CoilRunIn::InletX][0] = 1.0;
    in.arrays[CoilRunIn::InletT][0] = fluid->PHtoT(kR410A, P, hin, kEnglish, -1.0, 0);
    in.arrays[CoilRunIn::OutletTsat][0] = 50.0;
    in.arrays[CoilRunIn::InletH][0] = hin;
    in.arrays[CoilRunIn::VapourH][0] = fluid->PXtoH(kR410A, P, 1.0, kEnglish, -1.0, 0);
    in.arrays[CoilRunIn::LiquidH][0] = fluid->PXtoH(kR410A, P, 0.0, kEnglish, -1.0, 0);
    ASSERT_GT(in.arrays[CoilRunIn::InletT][0], tsin + 30.0) << "a superheated inlet";
    CoilMainOutput out;
    ASSERT_EQ(CondMain(MIRA_DATA_DIR, in, out), 0) << HXErrLog.GetText();
    const double hDirect = DetailedHout(*fluid, out);
    DeleteCoil(kId);

    const double q = mr * (hin - hout);
    ASSERT_GT(q, 0.0);
    EXPECT_NEAR(hout, hDirect, 0.005 * (hin - hDirect)) << "exit enthalpy against the direct run";
    EXPECT_NEAR(to, out.values[3], 0.005 * (out.values[3] - ti)) << "air exit temperature against the direct run";
    EXPECT_NEAR(q, out.arrays[6][0], 0.005 * out.arrays[6][0]);

    // The reduced model's fluid row closes exactly with its fitted cp; the
    // air by its own specific heat closes within 1 %.
    const double cp = s->coil->Link().Sections[0].Coefficients.cp_F;
    EXPECT_NEAR(flow * cp * (to - ti), q, 1e-6 * q);
    const double qAir = LBMHtoKGS(flow) * CPwair(FtoC(0.5 * (ti + to)), 0.4) * (FtoC(to) - FtoC(ti));
    EXPECT_NEAR(qAir, BTUHtoW(q), 0.01 * BTUHtoW(q));
}

// Three sections side by side, each fixed at its own inlet, under one air
// stream: every section's solved heat is the detailed heat of its section
// at the solved states, the refits settle, and the coil-level fluid row
// holds the air's energy against the heat of all three sections.
TEST(CoilSystem, ThreeSectionsSolveSectionBySection)
{
    auto s = Solve(kThreeSections);
    ASSERT_EQ(s->run.Built, 0) << miratest::ReadFile("SysErrLog.htm");
    ASSERT_EQ(s->run.Status, "P") << miratest::ReadFile("SysErrLog.htm");
    EXPECT_TRUE(s->run.Recorded.Passed()) << s->run.Recorded.message;
    ASSERT_NE(s->coil, nullptr);
    EXPECT_LT(s->run.WorstResidual, 0.1);
    const std::vector<int>& updates = s->coil->UpdateResults();
    ASSERT_GE(updates.size(), 3u);
    EXPECT_EQ(updates.back(), 0);
    const gCoil_Wrapper& link = s->coil->Link();
    ASSERT_EQ(link.GetSectionCount(), 3);
    double heat = 0.0;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(V(*s, s->coil->SectionVar(i, W::kMR)), 39.68, 1e-6);
        const double q = V(*s, s->coil->SectionVar(i, W::kMR)) *
                         (V(*s, s->coil->SectionVar(i, W::kHIN)) - V(*s, s->coil->SectionVar(i, W::kHOUT)));
        const double detailed = link.Output.arrays[6][i];
        ASSERT_GT(detailed, 0.0);
        EXPECT_NEAR(q, detailed, 0.005 * detailed);
        heat += q;
    }
    const double flow = V(*s, s->coil->CoilVar(CoilLinkDouble::FLUID_FLOW_RATE));
    const double ti = V(*s, s->coil->CoilVar(CoilLinkDouble::TI_FLD));
    const double to = V(*s, s->coil->CoilVar(CoilLinkDouble::TO_FLD));
    EXPECT_NEAR(to, link.Output.values[3], 0.005 * (link.Output.values[3] - ti)) << "the detailed air exit";
    const double cp = link.Sections[2].Coefficients.cp_F;
    EXPECT_NEAR(flow * cp * (to - ti), heat, 1e-6 * heat) << "the coil-level energy row";
    const double qAir = LBMHtoKGS(flow) * CPwair(FtoC(0.5 * (ti + to)), 0.4) * (FtoC(to) - FtoC(ti));
    EXPECT_NEAR(qAir, BTUHtoW(heat), 0.01 * BTUHtoW(heat));
}

// The coil's rows at the solution through the shared check: the partials
// the link pushes by the variables' solving indices against central
// differences of the rows it pushes, for one section (11 rows) and for
// three (9 per section and the two coil-level rows).
TEST(CoilSystem, TheCoilRowsPassTheSharedCheck)
{
    struct Case {
        const CoilFixture* Fixture;
        int Sections;
        std::size_t Columns;
        int Rows;
    };
    for (const Case c : {Case{&kRatedCoil, 1, 16u, 11}, Case{&kThreeSections, 3, 40u, 29}}) {
        SCOPED_TRACE(c.Fixture->Control);
        auto s = Solve(*c.Fixture);
        ASSERT_EQ(s->run.Status, "P") << miratest::ReadFile("SysErrLog.htm");
        EXPECT_TRUE(s->run.Recorded.Passed()) << s->run.Recorded.message;
        comptest::ComponentHarness h(*s->coil);
        h.FreeAll();
        ASSERT_EQ(h.Columns().size(), c.Columns) << h.Message();
        comptest::PartialsOptions o;
        // TSIN enters the zone energies through forward differences of the
        // saturated enthalpies.
        for (int i = 0; i < c.Sections; ++i)
            o.Forward.push_back({s->coil->SectionVar(i, W::kTSIN), ThreePhaseModel::kTsinStep, {}});
        const comptest::PartialsReport r = h.CheckPartials(o);
        EXPECT_TRUE(r.Ok) << r.Message;
        EXPECT_EQ(r.ResidualRows, c.Rows);
        EXPECT_EQ(r.PartialRows, c.Rows);
    }
}

}  // namespace
