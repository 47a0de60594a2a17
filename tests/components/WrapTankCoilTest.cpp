// The tank coils built by the system builder from their fixtures: the
// tank-wall code around the base's build, the two boundary sets and their
// blend, the segment heights of the "N", step and pass circuitries, the node
// bands and the linear tank profile against hand values, the node shares
// against the segment heats read back from the coil, the node limits, and
// the bundled wrapped-tank example solved as MiraSys solves it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <ostream>
#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "base/ResidualVector.h"
#include "coil/CoilHandles.h"
#include "coil/CoilRegistry.h"
#include "components/hx/WrapTankCoil.h"
#include "components/hx/WrapTankMHX.h"
#include "network/ComponentFactory.h"
#include "properties/fluids/RefrPropBase001.h"
#include "tests/components/CoilFamilyBuild.h"
#include "tests/components/FTCoilBuild.h"
#include "tests/support/CaseNames.h"
#include "tests/support/SystemRun.h"
#include "tests/support/TestSupport.h"

namespace {

using coilfamilytest::IntRow;
using coilfamilytest::RealRow;
using T3 = WrapTankCoil003;

double Celsius(double F) { return (F - 32.0) / 1.8; }
double Fahrenheit(double C) { return C * 1.8 + 32.0; }

struct Built {
    miratest::ScopedWorkDir Dir;
    std::unique_ptr<comptest::SystemRunner> Runner;
    int Status = -1;
    FTCoil003* Coil = nullptr;
    std::string Log() const { return Runner->System().GetLog().GetText() + HXErrLog.GetText(); }
    Parameter& P(int i)
    {
        bool ok = false;
        return Coil->GetParameter(i, ok);
    }
    SolvVariable& V(int i)
    {
        bool ok = false;
        return Coil->GetSolvVariable(i, ok);
    }
    int Id() const { return Coil->Coil().GetCoilID(); }
};

// The fixture with `extra` rows replacing its own, built (not solved) with
// the circuitry and boundary files the fixtures name.
std::unique_ptr<Built> Build(const std::string& fixture, const std::string& extra = "",
                             const std::string& refrigerant = "R410A")
{
    auto b = std::make_unique<Built>();
    HXErrLog.ClearError("test", "");
    miratest::WriteFile("FTCoil003.circ", miratest::ReadFile(miratest::Fixture("components/FTCoil003.circ")));
    for (const char* f : {"boundary_set1.txt", "boundary_set2.txt", "microchannel_passes.txt"})
        miratest::WriteFile(f, miratest::ReadFile(miratest::Fixture(std::string("coil/") + f)));
    miratest::WriteFile("tank.sys", coilfamilytest::FamilyText(fixture, extra));
    comptest::WriteControlFile("tank.sys", refrigerant);
    b->Runner = std::make_unique<comptest::SystemRunner>();
    b->Status = b->Runner->System().GetSystemCtrl("SystemConfig.dat");
    b->Coil = dynamic_cast<FTCoil003*>(b->Runner->Network().GetComponent(0));
    return b;
}

// The "N" coil of the example (R134a), with rows replaced.
std::unique_ptr<Built> BuildUniform(const std::string& extra)
{
    auto b = std::make_unique<Built>();
    HXErrLog.ClearError("test", "");
    std::string text = miratest::ReadFile(comptest::SourcePath("examples/wraptank/wraptank.sys"));
    miratest::WriteFile("wraptank_base.sys", text);
    // FamilyText reads below tests/fixtures; replace rows here the same way.
    std::istringstream rows(extra);
    std::set<std::string> replaced;
    std::string line;
    while (std::getline(rows, line)) replaced.insert(coilfamilytest::RowKey(line));
    std::istringstream in(text);
    std::string out;
    while (std::getline(in, line))
        if (!(line.size() > 2 && line[1] == '\t' && replaced.count(coilfamilytest::RowKey(line)) != 0))
            out += line + "\n";
    miratest::WriteFile("tank.sys", out + extra);
    comptest::WriteControlFile("tank.sys", "R134a");
    b->Runner = std::make_unique<comptest::SystemRunner>();
    b->Status = b->Runner->System().GetSystemCtrl("SystemConfig.dat");
    b->Coil = dynamic_cast<FTCoil003*>(b->Runner->Network().GetComponent(0));
    return b;
}

double Height(int id, int tube, int segment)
{
    double h = -1e9;
    EXPECT_EQ(GetCoilSegBoundaryH(tube, segment, h, id), 0) << "tube " << tube << " segment " << segment;
    return h;
}

// ---- WrapTankCoil001 ------------------------------------------------------------------------

struct WallCodeCase {
    const char* Name;
    int EvapOrCond;
    int FinCode;
};
void PrintTo(const WallCodeCase& c, std::ostream* os) { *os << c.Name; }

class WrapTankWallCode : public ::testing::TestWithParam<WallCodeCase> {};

TEST_P(WrapTankWallCode, BuildsWithTheWallCodeAndKeepsCOOLID)
{
    const WallCodeCase& k = GetParam();
    auto b = Build("WrapTankCoil001.sys", IntRow(2, "Evap_or_Cond", k.EvapOrCond));
    ASSERT_EQ(b->Status, 0) << b->Log();
    EXPECT_EQ(GetCoilObject(b->Id()).sections[0].geometry.finType, k.FinCode);
    EXPECT_EQ(b->P(WrapTankCoil001::COOLID).IntValue, 1);
    EXPECT_EQ(b->Coil->Coil().Input.outsideFluid, 0) << "COOLID 1 is the water table 0";
    EXPECT_EQ(b->Coil->Coil().FixedFluid1, 1);
    EXPECT_EQ(b->Coil->GetRunSwitches()[0], 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, WrapTankWallCode,
                         ::testing::Values(WallCodeCase{"condenser", 0, 202},
                                           WallCodeCase{"wet condenser", -1, 205}),
                         miratest::NameFrom<&WallCodeCase::Name>{});

TEST(WrapTankCoil001, BatchChangeOfCOOLIDReachesTheRefreshedCoil)
{
    auto b = Build("WrapTankCoil001.sys");
    ASSERT_EQ(b->Status, 0) << b->Log();
    b->P(WrapTankCoil001::COOLID).IntValue = 3;
    EXPECT_EQ(b->Coil->OnRunEvent(1, 0, 1), 0) << b->Log();
    EXPECT_EQ(b->P(WrapTankCoil001::COOLID).IntValue, 3);
    EXPECT_EQ(b->Coil->Coil().Input.outsideFluid, 2);
    EXPECT_EQ(GetCoilObject(b->Id()).sections[0].geometry.finType, 202);
}

TEST(WrapTankCoil001, CoolantIdOutsideTheTablesIsRefused)
{
    for (int id : {-1, 8}) {
        auto b = Build("WrapTankCoil001.sys", IntRow(4, "COOLID", id));
        EXPECT_NE(b->Status, 0) << id;
        EXPECT_NE(b->Log().find("COOLID " + std::to_string(id)), std::string::npos) << b->Log();
    }
}

// ---- WrapTankCoil002 ------------------------------------------------------------------------

// The two boundary files, as written in tests/fixtures/coil: {weight, T, second}.
struct Triple {
    double W, T, S;
};
Triple FirstSet(int tube, int segment)
{
    return {tube == 3 ? 0.5 + 0.1 * segment : 1.0, 30.0, 0.5};
}
Triple SecondSet(int tube, int segment)
{
    if (tube == 7) return {1.0 + segment, 25.0 + 0.2 * segment, 0.45};
    if (tube < 15) return {2.0, 20.0 + 0.5 * tube, 0.4};
    return {2.0, 50.0, 0.1};
}

struct BlendCase {
    const char* Name;
    double Ini, End, Key;
    double Share;  // of the end set
};
void PrintTo(const BlendCase& c, std::ostream* os) { *os << c.Name; }

class WrapTankBlend : public ::testing::TestWithParam<BlendCase> {};

TEST_P(WrapTankBlend, UpdateSetsTheBlendedBoundaries)
{
    const BlendCase& k = GetParam();
    auto b = Build("WrapTankCoil002.sys", RealRow(36, "IniValue", std::to_string(k.Ini)) +
                                              RealRow(38, "EndValue", std::to_string(k.End)) +
                                              RealRow(40, "KeyValue", std::to_string(k.Key)));
    ASSERT_EQ(b->Status, 0) << b->Log();
    ASSERT_EQ(b->Coil->SelfGuess(), 0);
    b->Coil->UpdateModel(0);
    const gCoil& coil = GetCoilObject(b->Id());
    ASSERT_EQ(coil.tubes.size(), 30u);
    for (const gCoil_Tube& t : coil.tubes)
        for (std::size_t s = 0; s < t.segments.size(); ++s) {
            const Triple a = FirstSet(t.index, static_cast<int>(s));
            const Triple e = SecondSet(t.index, static_cast<int>(s));
            const gCoil_Segment& g = t.segments[s];
            EXPECT_NEAR(g.boundaryT, a.T + (e.T - a.T) * k.Share, 1e-9) << "tube " << t.index << " segment " << s;
            EXPECT_NEAR(g.boundarySecond, a.S + (e.S - a.S) * k.Share, 1e-9);
            EXPECT_NEAR(g.airFlowWeight, a.W + (e.W - a.W) * k.Share, 1e-9);
        }
}

INSTANTIATE_TEST_SUITE_P(Keys, WrapTankBlend,
                         ::testing::Values(BlendCase{"between", 0, 10, 2.5, 0.25},
                                           BlendCase{"initial side", 0, 10, -1, 0.0},
                                           BlendCase{"end side", 0, 10, 12, 1.0},
                                           BlendCase{"falling key beyond the initial", 10, 0, 12, 0.0},
                                           BlendCase{"falling key beyond the end", 10, 0, -1, 1.0},
                                           BlendCase{"falling key between", 10, 0, 7.5, 0.25},
                                           // Equal keys give no direction: every key lies on
                                           // the initial side, the blend is never reached.
                                           BlendCase{"equal keys at them", 5, 5, 5, 0.0},
                                           BlendCase{"equal keys above", 5, 5, 6, 0.0}),
                         miratest::NameFrom<&BlendCase::Name>{});

TEST(WrapTankCoil002, OnlyTheEndFileDecidesTheBuild)
{
    auto noInitial = Build("WrapTankCoil002.sys", "P\t37\ts\tIniBoundfile\t0\tmissing.txt\t!\n");
    EXPECT_EQ(noInitial->Status, 0) << noInitial->Log();
    EXPECT_NE(HXErrLog.GetText().find("File not found"), std::string::npos);
    // The user reads the system's log: the missing initial set is named there.
    const std::string rows = miratest::ReadFile("SysErrLog.htm");
    EXPECT_NE(rows.find("initial boundary file \"missing.txt\" not read"), std::string::npos) << rows;
    auto noEnd = Build("WrapTankCoil002.sys", "P\t39\ts\tEndBoundfile\t0\tmissing.txt\t!\n");
    EXPECT_NE(noEnd->Status, 0);
    EXPECT_NE(noEnd->Log().find("end boundary file \"missing.txt\" not read"), std::string::npos) << noEnd->Log();
}

// ---- WrapTankCoil003: heights, bands, profile --------------------------------------------------

struct UniformCase {
    const char* Name;
    int Downwards;
};
void PrintTo(const UniformCase& c, std::ostream* os) { *os << c.Name; }

class UniformHeights : public ::testing::TestWithParam<UniformCase> {};

TEST_P(UniformHeights, SixCircuitsOfTwelveSegmentsSpreadOverTheTank)
{
    auto b = BuildUniform(RealRow(5, "FINLEN", "3.7") + IntRow(11, "TUBNUM", 6) + IntRow(36, "NumNode", 4) +
                          IntRow(30, "Dummy", GetParam().Downwards));
    ASSERT_EQ(b->Status, 0) << b->Log();
    auto& c = dynamic_cast<T3&>(*b->Coil);
    // Six circuits of one tube of NumNode x int(FINLEN) = 12 segments.
    EXPECT_EQ(c.CircuitryText(), "F,0,1,12,1,0,6,1,0,0,0,0,0,0,0,0,0,0,0,0,0,-256");
    EXPECT_EQ(c.TubeCount, 6);
    EXPECT_EQ(c.CircuitCount, 6);
    EXPECT_EQ(c.SegCount, 12);
    for (int t = 0; t < 6; ++t)
        for (int j = 0; j < 12; ++j)
            EXPECT_NEAR(Height(c.CoilID, t, j), GetParam().Downwards ? 1.0 - j / 12.0 : j / 12.0, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Directions, UniformHeights,
                         ::testing::Values(UniformCase{"upwards", 0}, UniformCase{"downwards", 1}),
                         miratest::NameFrom<&UniformCase::Name>{});

struct BandCase {
    const char* Name;
    double Height;
    int Node;
};
void PrintTo(const BandCase& c, std::ostream* os) { *os << c.Name; }

class TwoNodeBands : public ::testing::TestWithParam<BandCase> {};

TEST_P(TwoNodeBands, HeightFallsInItsNode)
{
    auto b = BuildUniform(IntRow(36, "NumNode", 2) + RealRow(38, "H_BOT0", "0.5") + RealRow(39, "H_BOT1", "0"));
    ASSERT_EQ(b->Status, 0) << b->Log();
    EXPECT_EQ(dynamic_cast<T3&>(*b->Coil).NodeOf(GetParam().Height), GetParam().Node);
}

INSTANTIATE_TEST_SUITE_P(Heights, TwoNodeBands,
                         ::testing::Values(BandCase{"top", 1.0, 0}, BandCase{"inside node 0", 0.75, 0},
                                           BandCase{"just above the first bottom", 0.5000001, 0},
                                           BandCase{"first bottom", 0.5, 1}, BandCase{"inside node 1", 0.25, 1},
                                           BandCase{"tank bottom", 0.0, 1}, BandCase{"below the tank", -0.2, -1},
                                           BandCase{"above the tank", 1.1, -1}),
                         miratest::NameFrom<&BandCase::Name>{});

TEST(WrapTankCoil003, LinearProfileMeetsHandValues)
{
    // Two nodes, 140 F over 100 F; four segments per tube at 0, 0.25, 0.5 and
    // 0.75. Node 0 is uniform at 60 C; node 1 falls linearly from 60 C at 0.5
    // with the slope that gives it its mean 37.78 C: (60 - 37.78) / 0.25 =
    // 88.89 C per unit height, 15.56 C at the bottom.
    auto b = BuildUniform(IntRow(36, "NumNode", 2) + RealRow(38, "H_BOT0", "0.5") + RealRow(39, "H_BOT1", "0") +
                          RealRow(5, "FINLEN", "2") + IntRow(30, "Dummy", 0) + IntRow(37, "TempFunc", 1) +
                          "V\t100\ti\tTNOD0\t0\ty\t140\t!\nV\t101\ti\tTNOD1\t0\ty\t100\t!\n");
    ASSERT_EQ(b->Status, 0) << b->Log();
    auto& c = dynamic_cast<T3&>(*b->Coil);
    ASSERT_EQ(c.LetTankProfile(), 0);
    const double slope = (60.0 - Celsius(100.0)) / 0.25;
    EXPECT_NEAR(c.NodeSlope[1], slope, 1e-9);
    EXPECT_NEAR(c.NodeBottomTemp[1], 60.0 - 0.5 * slope, 1e-9);
    EXPECT_NEAR(c.NodeBottomTemp[1], 15.5556, 1e-4);
    const double expected[4] = {60.0 - 0.5 * slope, 60.0 - 0.25 * slope, 60.0, 60.0};
    const gCoil& coil = GetCoilObject(c.CoilID);
    for (const gCoil_Tube& t : coil.tubes)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(t.segments[static_cast<std::size_t>(j)].boundaryT, expected[j], 1e-9);
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(c.GetProfileTemp(c.NodeOf(j / 4.0), j / 4.0), expected[j], 1e-9);
    // TWALLAVG: the mean of the four, 43.33 C.
    EXPECT_NEAR(b->V(T3::TWALLAVG).Value, Fahrenheit((expected[0] + expected[1] + 120.0) / 4.0), 1e-9);
    EXPECT_NEAR(b->V(T3::TWALLAVG).Value, 110.0, 1e-9);
    EXPECT_TRUE(b->V(T3::TWALLAVG).Fixed);
    // The step form of TempFunc 0: every segment takes its node's temperature.
    b->P(T3::TempFunc).IntValue = 0;
    c.LetTankProfile();
    EXPECT_NEAR(coil.tubes[0].segments[0].boundaryT, Celsius(100.0), 1e-9);
    EXPECT_NEAR(coil.tubes[0].segments[3].boundaryT, 60.0, 1e-9);
}

TEST(WrapTankCoil003, NodeCountOutsideOneToTenIsRefused)
{
    for (int n : {0, 11}) {
        auto b = BuildUniform(IntRow(36, "NumNode", n));
        EXPECT_NE(b->Status, 0) << n;
        EXPECT_NE(b->Log().find("NumNode " + std::to_string(n) + " outside 1 to 10"), std::string::npos) << b->Log();
    }
}

struct StepCase {
    const char* Name;
    int Circuits, Tubes;
    const char* Up;
    const char* Bottom;
    std::vector<double> Heights;
};
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.Name; }

// Steps 1 to 4 without circuits (an unset record would reach the builder).
std::string UnusedSteps()
{
    std::string rows;
    for (int i = 1; i < 5; ++i) rows += IntRow(49 + 4 * i, "iCIRC", 0) + IntRow(50 + 4 * i, "TUB" + std::to_string(i), 0);
    return rows;
}

class StepHeights : public ::testing::TestWithParam<StepCase> {};

TEST_P(StepHeights, TubesSitFromTheTopCircuitByCircuit)
{
    const StepCase& k = GetParam();
    auto b = BuildUniform(IntRow(48, "NumStep", 1) + IntRow(49, "iCIRC", k.Circuits) + IntRow(50, "TUB0", k.Tubes) +
                          RealRow(51, "UP0", k.Up) + RealRow(52, "BOT0", k.Bottom) + IntRow(8, "NumSegs", 2) +
                          IntRow(11, "TUBNUM", k.Circuits * k.Tubes) + IntRow(36, "NumNode", 4) + UnusedSteps());
    ASSERT_EQ(b->Status, 0) << b->Log();
    auto& c = dynamic_cast<T3&>(*b->Coil);
    ASSERT_EQ(c.CircuitryText().rfind("F,0,1,2,1,0," + std::to_string(k.Circuits) + "," + std::to_string(k.Tubes) +
                                          ",-1,",
                                      0),
              0u)
        << c.CircuitryText();
    ASSERT_EQ(c.TubeCount, static_cast<int>(k.Heights.size()));
    for (int t = 0; t < c.TubeCount; ++t)
        for (int s = 0; s < c.SegCount; ++s) EXPECT_NEAR(Height(c.CoilID, t, s), k.Heights[static_cast<std::size_t>(t)], 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, StepHeights,
    ::testing::Values(StepCase{"one circuit of five", 1, 5, "0.9", "0.1", {0.9, 0.7, 0.5, 0.3, 0.1}},
                      StepCase{"two circuits of three", 2, 3, "1", "0", {1.0, 0.5, 0.0, 0.8, 0.3, -0.2}}),
    miratest::NameFrom<&StepCase::Name>{});

// ---- The outer update of the node coil, on a scripted detailed model -------------------------

// A tank coil built anew by a double whose detailed model only answers
// `Answer` and counts its runs.
template <class Base>
class ScriptedTank : public Base {
public:
    int Answer = 1;
    int Runs = 0;

protected:
    int RunCoilModel() override
    {
        ++Runs;
        return Answer;
    }
};

template <class Base>
struct Scripted {
    std::unique_ptr<Built> From;
    ScriptedTank<Base> Coil;
};

// The double of the coil `from` built.
template <class Base>
std::unique_ptr<Scripted<Base>> MakeScripted(std::unique_ptr<Built> from)
{
    auto s = std::make_unique<Scripted<Base>>();
    s->From = std::move(from);
    EXPECT_EQ(s->From->Status, 0) << s->From->Log();
    ftcoiltest::CopySetUp(*s->From->Coil, s->Coil);
    EXPECT_EQ(s->Coil.LetCoefficients(), 0) << HXErrLog.GetText();
    s->Coil.SelfGuess();
    return s;
}

// The example's "N" coil.
std::unique_ptr<Scripted<T3>> MakeScripted() { return MakeScripted<T3>(BuildUniform("")); }

TEST(WrapTankCoil003Update, NodeWorkRunsAtTheFortiethUpdateOfACoilStillMoving)
{
    auto s = MakeScripted();
    auto& c = s->Coil;
    c.ClearUpdateCounter();
    for (int i = 1; i < 40; ++i) {
        ASSERT_EQ(c.UpdateModel(0), 1) << "update " << i;
        ASSERT_EQ(c.NodesDone, 0) << "update " << i;
    }
    EXPECT_NE(c.UpdateModel(0), 1) << "the fortieth update takes the coil as settled";
    EXPECT_EQ(c.NodesDone, 1);
    EXPECT_EQ(c.Runs, 40);
    // The rest of the run reports no change and runs nothing.
    EXPECT_EQ(c.UpdateModel(0), 0);
    EXPECT_EQ(c.Runs, 40);
    // The next run starts over: the profile again, the node work again.
    c.ClearUpdateCounter();
    bool ok = false;
    c.GetSolvVariable(T3::TNOD0, ok).Value = 150.0;
    c.Answer = 0;
    // The new answer's copy-back moves the heat: a change, solved again;
    // the next update copies the same answer back and the coil is settled.
    // (The scripted model leaves no refrigerant states, so the limits'
    // queries answer -1: not a change.)
    EXPECT_EQ(c.UpdateModel(0), 1);
    EXPECT_EQ(c.NodesDone, 0);
    EXPECT_NE(c.UpdateModel(0), 1);
    EXPECT_GT(c.Runs, 40) << "the base rates the coil again (with its check runs)";
    EXPECT_EQ(c.NodesDone, 1) << "settled once the copy-back stands";
    EXPECT_NEAR(c.NodeTempC[0], Celsius(150.0), 1e-12);
}

TEST(WrapTankCoil003Update, FailedRunIsReportedAndLeavesTheNodesUndone)
{
    auto s = MakeScripted();
    auto& c = s->Coil;
    c.ClearUpdateCounter();
    c.Answer = -1;
    EXPECT_EQ(c.UpdateModel(0), -1);
    EXPECT_EQ(c.NodesDone, 0);
    bool ok = false;
    EXPECT_EQ(c.GetSolvVariable(T3::TMAX0, ok).Value, 1000.0) << "limits not computed";
}

// ---- The example: solved, shares, limits ------------------------------------------------------

struct Solved {
    miratest::ScopedWorkDir Dir;
    comptest::SystemRunner Runner;
    comptest::SystemRun Run;
    T3& Coil() { return *dynamic_cast<T3*>(Runner.Network().GetComponent(0)); }
};

// A system solved in its own folder, after `prepare` has written its files there.
std::unique_ptr<Solved> RunSolved(const std::function<void(const Solved&)>& prepare)
{
    auto s = std::make_unique<Solved>();
    HXErrLog.ClearError("test", "");
    prepare(*s);
    s->Run = s->Runner.Run();
    return s;
}

std::unique_ptr<Solved> RunExample(const std::string& extra = "")
{
    return RunSolved([&](const Solved& s) {
        comptest::CopyFolder(comptest::SourcePath("examples/wraptank"), s.Dir.Path());
        if (!extra.empty()) miratest::WriteFile("wraptank.sys", miratest::ReadFile("wraptank.sys") + extra);
    });
}

TEST(WrapTankExample, SolvesWithTheProfileSharesAndLimitsOfTheCoil)
{
    auto s = RunExample();
    ASSERT_EQ(s->Run.Built, 0) << miratest::ReadFile("SysErrLog.htm");
    ASSERT_EQ(s->Run.Status, "P") << miratest::ReadFile("SysErrLog.htm");
    EXPECT_TRUE(s->Run.Recorded.Passed()) << s->Run.Recorded.message;
    T3& c = s->Coil();
    const int id = c.CoilID;
    bool ok = false;
    const auto V = [&](int i) { return c.GetSolvVariable(i, ok).Value; };

    // The profile by hand: nodes 140, 130, 115, 100 F in bands of 0.25; the
    // linear profile (each lower node's mean its temperature) at the twelve
    // heights 1 - j / 12 of both tubes: node 0 three at 60 C; node 1 at
    // 0.75, 0.667, 0.583 falling from 60 C with slope 44.44 C; node 2 from
    // 48.89 C with 22.22 C; node 3 from 43.33 C with 44.44 C. Mean 50.74 C.
    const double t1 = Celsius(130.0), t2 = Celsius(115.0), t3 = Celsius(100.0);
    const double s1 = (60.0 - t1) / 0.125, b1 = 60.0 - 0.25 * s1;
    const double s2 = (b1 - t2) / 0.125, b2 = b1 - 0.25 * s2;
    const double s3 = (b2 - t3) / 0.125, b3 = b2 - 0.25 * s3;
    EXPECT_NEAR(b3, t3 - (b2 - t3), 1e-9);
    double sum = 0.0;
    for (int j = 0; j < 12; ++j) {
        const double e = 1.0 - j / 12.0;
        double f = 60.0;
        if (e <= 0.25 + 1e-12)
            f = b2 - (0.25 - e) * s3;
        else if (e <= 0.5 + 1e-12)
            f = b1 - (0.5 - e) * s2;
        else if (e <= 0.75 + 1e-12)
            f = 60.0 - (0.75 - e) * s1;
        sum += f;
        for (int t = 0; t < 2; ++t)
            EXPECT_NEAR(GetCoilObject(id).tubes[static_cast<std::size_t>(t)].segments[static_cast<std::size_t>(j)].boundaryT,
                        f, 1e-9)
                << "segment " << j;
    }
    EXPECT_NEAR(V(T3::TWALLAVG), Fahrenheit(sum / 12.0), 1e-9);
    EXPECT_NEAR(V(T3::TWALLAVG), 123.333, 1e-3);

    // The shares are the segment heats of each node over their total, read
    // back from the coil (no earlier shares to average with).
    std::array<double, 4> heat{};
    double total = 0.0;
    for (int circuit = 0; circuit < c.CircuitCount; ++circuit) {
        double m = 0.0;
        ASSERT_EQ(GetCoilCircMr(circuit, id, m), 0);
        int tube = 0, direction = 0;
        for (int p = 0; GetCoilCircTub(id, circuit, p, tube, direction) == 0; ++p)
            for (int j = 0; j < 12; ++j) {
                double dh = 0.0;
                ASSERT_EQ(GetCoilSegDH(tube, j, dh, id), 0);
                const double q = std::max(dh * m, 0.0);
                total += q;
                heat[static_cast<std::size_t>(j / 3)] += q;  // three segments per node from the top
            }
    }
    ASSERT_GT(total, 0.0);
    double shares = 0.0;
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(V(T3::R0 + k), heat[static_cast<std::size_t>(k)] / total, 1e-12) << "node " << k;
        EXPECT_DOUBLE_EQ(c.NodeRatio[static_cast<std::size_t>(k)], V(T3::R0 + k));
        shares += V(T3::R0 + k);
    }
    EXPECT_NEAR(shares, 1.0, 1e-12);
    for (int k = 4; k < 10; ++k) EXPECT_EQ(V(T3::R0 + k), 0.0);
    // The hot gas enters at the top: the top node takes the largest share.
    EXPECT_GT(V(T3::R0), V(T3::R0 + 3));

    // Limits: each node's mean refrigerant temperature, kept within 95 F
    // and the hottest refrigerant temperature.
    double hottest = -1e9;
    std::array<double, 4> mean{};
    for (int t = 0; t < 2; ++t)
        for (int j = 0; j < 12; ++j) {
            TXP state{};
            double hi = 0.0;
            ASSERT_EQ(GetCoilSegRef(t, j, state, hi, id), 0);
            hottest = std::max(hottest, state.T);
            mean[static_cast<std::size_t>(j / 3)] += state.T / 6.0;
        }
    for (int k = 0; k < 4; ++k) {
        double f = Fahrenheit(mean[static_cast<std::size_t>(k)]);
        f = f > 220.0 ? Fahrenheit(hottest) : std::max(f, 95.0);
        EXPECT_NEAR(V(T3::TMAX0 + k), f, 1e-9) << "node " << k;
        EXPECT_DOUBLE_EQ(c.NodeLimit[static_cast<std::size_t>(k)], f);
    }
    // The node work is done once per run: a further update changes nothing.
    EXPECT_EQ(c.NodesDone, 1);
    const int counter = c.GetUpdateCounter();
    EXPECT_EQ(c.UpdateModel(0), 0);
    EXPECT_EQ(c.GetUpdateCounter(), counter);
}

TEST(WrapTankExample, SecondSharesMoveHalfwayFromTheFirst)
{
    auto s = RunExample();
    ASSERT_EQ(s->Run.Status, "P") << miratest::ReadFile("SysErrLog.htm");
    EXPECT_TRUE(s->Run.Recorded.Passed()) << s->Run.Recorded.message;
    T3& c = s->Coil();
    bool ok = false;
    std::array<double, 4> first{};
    for (int k = 0; k < 4; ++k) first[static_cast<std::size_t>(k)] = c.GetSolvVariable(T3::R0 + k, ok).Value;
    // Nudge the previous shares and share again: each new one is the mean of
    // the measured and the previous, normalised.
    std::array<double, 4> previous = {0.4, 0.3, 0.2, 0.1};
    for (int k = 0; k < 4; ++k) c.GetSolvVariable(T3::R0 + k, ok).Value = previous[static_cast<std::size_t>(k)];
    ASSERT_EQ(c.CalcNodeRatios(), 0);
    double norm = 0.0;
    for (int k = 0; k < 4; ++k) norm += 0.5 * (first[static_cast<std::size_t>(k)] + previous[static_cast<std::size_t>(k)]);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(c.GetSolvVariable(T3::R0 + k, ok).Value,
                    0.5 * (first[static_cast<std::size_t>(k)] + previous[static_cast<std::size_t>(k)]) / norm, 1e-12);
}

TEST(WrapTankExample, EmptyNodeTakesTheHottestRefrigerant)
{
    // Twelve segments per tube at j / 12 (at most 0.917) under a top node
    // whose band (0.95, 1] holds none: its 1000 C (1832 F) is cut to the
    // hottest refrigerant temperature of the coil.
    auto s = RunExample(IntRow(30, "Dummy", 0) + RealRow(38, "H_BOT0", "0.95"));
    ASSERT_EQ(s->Run.Status, "P") << miratest::ReadFile("SysErrLog.htm");
    EXPECT_TRUE(s->Run.Recorded.Passed()) << s->Run.Recorded.message;
    T3& c = s->Coil();
    double hottest = -1e9;
    for (int t = 0; t < c.TubeCount; ++t)
        for (int j = 0; j < c.SegCount; ++j) {
            TXP state{};
            double hi = 0.0;
            ASSERT_EQ(GetCoilSegRef(t, j, state, hi, c.CoilID), 0);
            hottest = std::max(hottest, state.T);
        }
    bool ok = false;
    EXPECT_NEAR(c.GetSolvVariable(T3::TMAX0, ok).Value, Fahrenheit(hottest), 1e-9);
    EXPECT_EQ(c.GetSolvVariable(T3::R0, ok).Value, 0.0);

    // The evaporator's mirror on the same states: the empty node's -1000 C
    // is raised to the coldest refrigerant, the others are held to 95 F at
    // most (they all lie above it here).
    double coldest = 1e9;
    std::array<double, 4> mean{};
    std::array<int, 4> count{};
    for (int t = 0; t < c.TubeCount; ++t)
        for (int j = 0; j < c.SegCount; ++j) {
            TXP state{};
            double hi = 0.0;
            GetCoilSegRef(t, j, state, hi, c.CoilID);
            coldest = std::min(coldest, state.T);
            // Heights j / 12: node 3 [0, 0.25], node 2 (0.25, 0.5], node 1 (0.5, 0.95].
            const int k = j <= 3 ? 3 : j <= 6 ? 2 : 1;
            mean[static_cast<std::size_t>(k)] += state.T;
            ++count[static_cast<std::size_t>(k)];
        }
    ASSERT_EQ(c.CalcNodeMinTemps(), 0);
    EXPECT_NEAR(c.GetSolvVariable(T3::TMAX0, ok).Value, Fahrenheit(coldest), 1e-9);
    for (int k = 1; k < 4; ++k) {
        const double f = Fahrenheit(mean[static_cast<std::size_t>(k)] / count[static_cast<std::size_t>(k)]);
        EXPECT_NEAR(c.GetSolvVariable(T3::TMAX0 + k, ok).Value, f < -50.0 ? Fahrenheit(coldest) : std::min(f, 95.0),
                    1e-9);
    }
}

TEST(WrapTankExample, BoundaryCoilSolvesBetweenItsTwoSets)
{
    auto s = std::make_unique<Solved>();
    HXErrLog.ClearError("test", "");
    comptest::CopyFolder(comptest::SourcePath("examples/wraptank"), s->Dir.Path());
    std::string control = miratest::ReadFile("SystemConfig.dat");
    control.replace(control.find("wraptank.sys"), std::string("wraptank.sys").size(), "boundary.sys");
    control.replace(control.find("R134a"), 5, "R410A");
    miratest::WriteFile("SystemConfig.dat", control);
    s->Run = s->Runner.Run();
    ASSERT_EQ(s->Run.Built, 0) << miratest::ReadFile("SysErrLog.htm");
    ASSERT_EQ(s->Run.Status, "P") << miratest::ReadFile("SysErrLog.htm");
    EXPECT_TRUE(s->Run.Recorded.Passed()) << s->Run.Recorded.message;
    auto* c = dynamic_cast<WrapTankCoil002*>(s->Runner.Network().GetComponent(0));
    ASSERT_NE(c, nullptr);
    // 0.75 x first + 0.25 x second on every segment after the run.
    for (const gCoil_Tube& t : GetCoilObject(c->Coil().GetCoilID()).tubes)
        for (std::size_t j = 0; j < t.segments.size(); ++j) {
            const Triple a = FirstSet(t.index, static_cast<int>(j));
            const Triple e = SecondSet(t.index, static_cast<int>(j));
            EXPECT_NEAR(t.segments[j].boundaryT, 0.75 * a.T + 0.25 * e.T, 1e-9) << "tube " << t.index;
        }
    // The tank takes the refrigerant's heat: Q_TOT = MR (HIN - HOUT).
    bool ok = false;
    const double q = c->GetSolvVariable(FTCoil003::MR, ok).Value *
                     (c->GetSolvVariable(FTCoil003::HIN, ok).Value - c->GetSolvVariable(FTCoil003::HOUT, ok).Value);
    EXPECT_GT(q, 0.0);
    EXPECT_NEAR(c->GetSolvVariable(FTCoil003::Q_TOT, ok).Value, q, 1e-3 * q);
}

// ---- WrapTankMHX001 -------------------------------------------------------------------------

TEST(WrapTankMHX001, UniformPassesTextAndHeights)
{
    auto b = Build("WrapTankMHX001.sys");
    ASSERT_EQ(b->Status, 0) << b->Log();
    auto& c = dynamic_cast<WrapTankMHX001&>(*b->Coil);
    EXPECT_EQ(c.CircuitryText(), "M,0,8,4,10,10,10,10,0,0,0,0,0,0,-256");
    EXPECT_EQ(c.GetForm(), WrapTankMHX001::Form::UniformPasses);
    ASSERT_EQ(c.TubeCount, 40);
    for (int t = 0; t < 40; ++t) EXPECT_NEAR(Height(c.CoilID, t, 7), 0.95 - t * 0.9 / 39.0, 1e-12);
    EXPECT_EQ(GetCoilObject(c.CoilID).sections[0].geometry.finType, 202);
    EXPECT_EQ(b->P(WrapTankMHX001::COOLID).IntValue, 1);
}

TEST(WrapTankMHX001, TwoPassGroups)
{
    auto b = Build("WrapTankMHX001.sys", IntRow(54, "NumStep", 5) + IntRow(55, "iCIRC", 12) + IntRow(59, "iCIRC", 8) +
                                             IntRow(63, "iCIRC", -2) + IntRow(11, "TUBNUM", 52) +
                                             RealRow(61, "UP1", "0.4") + RealRow(62, "BOT1", "0.1") +
                                             RealRow(57, "UP0", "0.95") + RealRow(58, "BOT0", "0.5"));
    ASSERT_EQ(b->Status, 0) << b->Log();
    auto& c = dynamic_cast<WrapTankMHX001&>(*b->Coil);
    EXPECT_EQ(c.CircuitryText(), "M,0,8,5,12,12,12,8,8,0,0,0,0,0,-256");
    ASSERT_EQ(c.TubeCount, 52);
    for (int t = 0; t < 36; ++t) EXPECT_NEAR(Height(c.CoilID, t, 0), 0.95 - t * 0.45 / 35.0, 1e-12);
    for (int t = 0; t < 16; ++t) EXPECT_NEAR(Height(c.CoilID, 36 + t, 0), 0.4 - t * 0.3 / 15.0, 1e-12);
}

TEST(WrapTankMHX001, PassGroupsThatDoNotFitAreRefused)
{
    // NumStep 3 with three passes in the second group leaves none for the
    // first: the counts would be written before the ten passes.
    auto b = Build("WrapTankMHX001.sys", IntRow(54, "NumStep", 3) + IntRow(59, "iCIRC", 8) + IntRow(63, "iCIRC", -3));
    EXPECT_NE(b->Status, 0);
    EXPECT_NE(b->Log().find("two pass groups need"), std::string::npos) << b->Log();
}

TEST(WrapTankMHX001, StepStringForTwoStepsOfCircuits)
{
    auto b = Build("WrapTankMHX001.sys", IntRow(54, "NumStep", 2) + IntRow(59, "iCIRC", 3) + IntRow(56, "TUB0", 1) +
                                             IntRow(60, "TUB1", 1));
    auto& c = dynamic_cast<WrapTankMHX001&>(*b->Coil);
    EXPECT_EQ(c.GetForm(), WrapTankMHX001::Form::Steps);
    EXPECT_EQ(c.CircuitryText().rfind("F,0,1,8,2,0,10,1,-1,3,1,-1,", 0), 0u) << c.CircuitryText();
}

TEST(WrapTankMHX001, WithoutStepsNoHeightsAndNoNaN)
{
    // The circuitry file's boundaries (its second value 0.2 on every tube)
    // stay the heights; one node over (0.5, 1] holds none of them.
    auto b = Build("WrapTankMHX001.sys", IntRow(54, "NumStep", 0) + IntRow(11, "TUBNUM", 20) +
                                             RealRow(13, "TUBLENGTH", "20") + RealRow(14, "CASELENGTH", "20") +
                                             IntRow(42, "NumNode", 1) + RealRow(44, "H_BOT0", "0.5") +
                                             "P\t0\ts\tCircuitry_file\t0\tmicrochannel_passes.txt\t!\n" +
                                             "V\t15\ti\tTI_FLD\t0\ty\t120\t!\n");
    ASSERT_EQ(b->Status, 0) << b->Log();
    auto& c = dynamic_cast<WrapTankMHX001&>(*b->Coil);
    EXPECT_EQ(c.GetForm(), WrapTankMHX001::Form::File);
    EXPECT_EQ(b->P(8).IntValue, 1);
    for (int t = 0; t < c.TubeCount; ++t) EXPECT_NEAR(Height(c.CoilID, t, 0), 0.2, 1e-12);
    c.LetTankProfile();
    EXPECT_TRUE(std::isfinite(b->V(15).Value));
    EXPECT_EQ(b->V(15).Value, 120.0) << "no segment in a node: the given mean stays";
    const std::string rows = miratest::ReadFile(b->Coil->GetLog().GetFileName());
    EXPECT_NE(rows.find("no coil segment lies in a tank node"), std::string::npos) << rows;
}

TEST(WrapTankMHX001, RunEventsRefreshOrRecomputeOnlyTheBands)
{
    auto b = Build("WrapTankMHX001.sys");
    ASSERT_EQ(b->Status, 0) << b->Log();
    auto& c = dynamic_cast<WrapTankMHX001&>(*b->Coil);
    c.SetRefresh(false);
    EXPECT_EQ(c.OnRunEvent(0, 44, 0), 0);
    EXPECT_TRUE(c.WantsRefresh()) << "any event 0";
    b->P(WrapTankMHX001::H_BOT0).Value = 0.9;
    b->P(WrapTankMHX001::COOLID).IntValue = 3;
    EXPECT_EQ(c.OnRunEvent(1, 0, 1), 0);
    EXPECT_DOUBLE_EQ(c.NodeBottom[0], 0.9);
    EXPECT_EQ(c.Coil().Input.outsideFluid, 0) << "the geometry and the tank fluid stay as built";
}

TEST(WrapTankMHX001, EvaporatorGetsTheCondenserLimits)
{
    // A scripted model leaves no refrigerant states, so every node is
    // empty: the condenser rule cuts its 1832 F to the hottest refrigerant
    // met (none: the 1832 F stays); the evaporator rule would give -1768 F.
    auto s = MakeScripted<WrapTankMHX001>(Build("WrapTankMHX001.sys", IntRow(2, "Evap_or_Cond", 1)));
    auto& c = s->Coil;
    ASSERT_TRUE(c.IsEvaporator());
    c.Answer = 0;
    c.ClearUpdateCounter();
    // The first update copies the run back (a change), the second settles.
    c.UpdateModel(0);
    c.UpdateModel(0);
    ASSERT_EQ(c.NodesDone, 1);
    bool ok = false;
    for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(c.GetSolvVariable(WrapTankMHX001::TMAX0 + k, ok).Value, 1832.0);
}

// ---- Types, titles and counts -------------------------------------------------------------------

struct TypeCase {
    const char* Name;
    int Type;
    const char* Title;
    int Parameters;
    int Variables;
};
void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.Name; }

class TankCoilTypes : public ::testing::TestWithParam<TypeCase> {};

TEST_P(TankCoilTypes, FactoryMakesTheClassWithItsTitleAndCounts)
{
    const TypeCase& k = GetParam();
    const std::unique_ptr<Component001> c = NewComponentOfType(k.Type);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetTypeID(), k.Type);
    EXPECT_EQ(c->GetTitle(), k.Title);
    EXPECT_EQ(c->GetParameterCount(), k.Parameters);
    EXPECT_EQ(c->GetSolvVariableCount(), k.Variables);
    EXPECT_EQ(c->GetReducedVariableCount(), 18);
    EXPECT_EQ(c->GetResidualCount(), 16);
    bool ok = false;
    EXPECT_EQ(c->GetSolvVariable(15, ok).Key, k.Type == 68 || k.Type == 69 || k.Type == 91 ? "TI_FLD" : "TWALLAVG");
    if (k.Variables == 130) {
        EXPECT_FALSE(c->IsReducible()) << "no direct calculation";
        EXPECT_EQ(c->GetSolvVariable(129, ok).Key, "TMAX9");
        EXPECT_EQ(c->GetSolvVariable(129, ok).Value, 1000.0);
        EXPECT_TRUE(c->GetSolvVariable(129, ok).Fixed);
        EXPECT_TRUE(c->GetSolvVariable(57, ok).Fixed);
        EXPECT_EQ(c->GetSolvVariable(99, ok).Value, 0.0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Types, TankCoilTypes,
    ::testing::Values(
        TypeCase{"WrapTankCoil001", 68, "HEX\tSEG-TO-SEG WRAP-TANK COIL W 1 TEMPERATURE PROFILE", 36, 57},
        TypeCase{"WrapTankCoil002", 69, "HEX\tSEG-TO-SEG WRAP-TANK COIL WITH INTERPOLATING TWO BOUNDARY CONDITIONS", 41,
                 57},
        TypeCase{"WrapTankCoil003", 74, "HEX\tSEG-TO-SEG WRAP-TANK COIL UP TO TEN NODES", 69, 130},
        TypeCase{"WrapTankMHX001", 91, "HEX\tSEG-TO-SEG WRAP-TANK COIL UP TO TEN NODES", 75, 130},
        TypeCase{"WrapTankCoil004", 112, "HEX\tSEG-TO-SEG WRAP-TANK COIL UP TO TEN NODES W INTERNAL COOLANT FLOW", 69,
                 130},
        TypeCase{"SubTankCoil001", 117, "HEX\tSEG-TO-SEG TANK SUBMERGED COIL UP TO TEN NODES", 69, 130}),
    miratest::NameFrom<&TypeCase::Name>{});

TEST(WrapTankCoil003, RunEventsRefreshOrRereadTheWallGeometry)
{
    auto b = BuildUniform("");
    ASSERT_EQ(b->Status, 0) << b->Log();
    auto& c = dynamic_cast<T3&>(*b->Coil);
    c.SetRefresh(false);
    EXPECT_EQ(c.OnRunEvent(0, 36, 1), 0);
    EXPECT_TRUE(c.WantsRefresh());
    // A batch change of COOLID and of a node bottom between runs.
    b->P(T3::COOLID).IntValue = 2;
    b->P(T3::H_BOT0).Value = 0.8;
    EXPECT_EQ(c.OnRunEvent(1, 0, 1), 0) << b->Log();
    EXPECT_EQ(b->P(T3::COOLID).IntValue, 2);
    EXPECT_EQ(c.Coil().Input.outsideFluid, 1);
    EXPECT_EQ(GetCoilObject(c.CoilID).sections[0].geometry.finType, 202);
    EXPECT_DOUBLE_EQ(c.NodeBottom[0], 0.8);
    EXPECT_DOUBLE_EQ(c.NodeTop[1], 0.8);
}

TEST(WrapTankCoil003, FailedBuildIsTheSetUpsResult)
{
    // File mode with a circuitry file that is not there.
    auto b = BuildUniform("P\t0\ts\tCircuitry_file\t0\tmissing.circ\t!\n");
    EXPECT_NE(b->Status, 0);
    EXPECT_NE(b->Log().find("missing.circ"), std::string::npos) << b->Log();
}

// The largest row a converged solve of the hot-water coil leaves, in the
// row's own unit (psi, F, lb, area fraction); the heat balance of the zones
// to a part in 10^4 of the heat.
constexpr double kClosedRow = 0.01;
constexpr double kClosedHeat = 1e-4;

// The hot-water coil of WrapTankCoil004.sys solved through the system.
std::unique_ptr<Solved> RunHotWaterCoil()
{
    return RunSolved([](const Solved&) {
        miratest::WriteFile("tank.sys", miratest::ReadFile(miratest::Fixture("components/WrapTankCoil004.sys")));
        comptest::WriteControlFile("tank.sys", "R410A");
    });
}

TEST(WrapTankCoil004, HotWaterCoilSolvesAndSharesItsHeat)
{
    auto s = RunHotWaterCoil();
    ASSERT_EQ(s->Run.Built, 0) << miratest::ReadFile("SysErrLog.htm");
    ASSERT_EQ(s->Run.Status, "P") << miratest::ReadFile("SysErrLog.htm");
    EXPECT_TRUE(s->Run.Recorded.Passed()) << s->Run.Recorded.message;
    auto& c = *dynamic_cast<WrapTankCoil004*>(s->Runner.Network().GetComponent(0));
    EXPECT_EQ(c.GetSubstanceCode(0), 1);
    EXPECT_EQ(c.Coil().CoolantTubes, 1);
    bool ok = false;
    const auto V = [&](int i) { return c.GetSolvVariable(i, ok).Value; };
    // Water entering at 160 F leaves between the tank's coldest node and its
    // inlet; the tank takes MR (HIN - HOUT).
    EXPECT_GT(V(FTCoil003::SPEC_EXT), 100.0);
    EXPECT_LT(V(FTCoil003::SPEC_EXT), 160.0);
    const double q = V(FTCoil003::MR) * (V(FTCoil003::HIN) - V(FTCoil003::HOUT));
    // The water side from the coolant tables at the solved inlet and exit
    // temperatures, and from water's specific heat (1.00 Btu/lb F within
    // 0.5 % between 100 and 160 F): the reported heat must be the stream's.
    RefrPropBase001* water = c.GetFluidObject(0);
    ASSERT_NE(water, nullptr);
    const std::string& name = c.GetSubstanceName(0);
    constexpr int kEnglish = 2;
    const double tIn = V(FTCoil003::TREFIN);
    const double tOut = water->PHtoT(name, V(FTCoil003::POUT), V(FTCoil003::HOUT), kEnglish, -1.0, 0);
    const double qTables = V(FTCoil003::MR) * (water->PTtoHliq(name, V(FTCoil003::PIN), tIn, kEnglish, -1.0, 0) -
                                              water->PTtoHliq(name, V(FTCoil003::POUT), tOut, kEnglish, -1.0, 0));
    EXPECT_NEAR(V(FTCoil003::Q_TOT), qTables, 0.01 * qTables);
    EXPECT_NEAR(V(FTCoil003::Q_TOT), V(FTCoil003::MR) * 1.0 * (tIn - tOut), 0.01 * qTables);
    EXPECT_NEAR(V(FTCoil003::SPEC_EXT), tOut, 0.05) << "a coolant's exit state is its exit temperature";
    // No water leaves colder than the coldest tank node it heats.
    EXPECT_GE(tOut, V(T3::TNOD0 + 3));
    EXPECT_GT(q, 0.0);
    EXPECT_NEAR(V(FTCoil003::Q_TOT), q, 1e-3 * q);
    double shares = 0.0;
    for (int k = 0; k < 4; ++k) shares += V(T3::R0 + k);
    EXPECT_NEAR(shares, 1.0, 1e-12);
}

TEST(WrapTankCoil004, SolvedStateClosesItsRowsAtTheGivenFlow)
{
    auto s = RunHotWaterCoil();
    ASSERT_EQ(s->Run.Built, 0) << miratest::ReadFile("SysErrLog.htm");
    ASSERT_EQ(s->Run.Status, "P") << miratest::ReadFile("SysErrLog.htm");
    EXPECT_TRUE(s->Run.Recorded.Passed()) << s->Run.Recorded.message;
    auto& c = *dynamic_cast<WrapTankCoil004*>(s->Runner.Network().GetComponent(0));
    bool ok = false;
    const auto V = [&](int i) { return c.GetSolvVariable(i, ok).Value; };
    ASSERT_DOUBLE_EQ(V(FTCoil003::MR), 300.0);

    // The state the solve reports must be one its own rows accept: the
    // coil's five rows and the reduced model's eleven.
    ResidualVector rows;
    rows.Allocate(c.GetResidualCount() + 11);
    ASSERT_EQ(c.GetResiduals(rows), 0);
    ASSERT_EQ(rows.GetRow(), 16);
    constexpr int kZoneHeatRow = 2;
    for (int i = 0; i < rows.GetRow(); ++i) {
        const double bound = i == kZoneHeatRow ? kClosedHeat * std::fabs(V(FTCoil003::Q_TOT)) : kClosedRow;
        EXPECT_LE(std::fabs(rows.GetResidual(i) / rows.GetScale(i)), bound) << "row " << i;
    }

    // The drop of the given 300 lb/h of water, by Darcy with the Blasius
    // friction factor: two circuits of one smooth tube, 0.311 in bore and
    // 600 in long, each carrying half the flow. Water at the mean of its
    // inlet and exit temperatures: viscosity by the Vogel fit
    // mu = 0.02939 exp(507.88 / (T - 149.3)) mPa s (T in K), density from
    // the steam tables (62.00 lb/ft3 at 100 F, 61.00 at 160 F, linear).
    const double tMean = 0.5 * (V(FTCoil003::TREFIN) + V(FTCoil003::SPEC_EXT));
    const double tK = (tMean - 32.0) / 1.8 + 273.15;
    const double mu = 0.02939 * std::exp(507.88 / (tK - 149.3)) * 2.4190883;  // lb/ft h
    const double rho = 62.00 - (tMean - 100.0) / 60.0;                        // lb/ft3
    const double d = 0.311 / 12.0;
    const double g = 150.0 / (0.25 * 3.14159265358979 * d * d) / 3600.0;  // lb/ft2 s
    const double re = g * 3600.0 * d / mu;
    ASSERT_GT(re, 4000.0) << "the hand estimate holds for turbulent flow";
    const double f = 0.3164 / std::pow(re, 0.25);
    const double dpPsi = f * (600.0 / 0.311) * g * g / (2.0 * rho) / 32.174 / 144.0;
    // At 800 lb/h the same tube drops (800 / 300)^1.75 = 5.6 times as much.
    EXPECT_NEAR(V(FTCoil003::DP_R), dpPsi, 0.1 * dpPsi);
    EXPECT_NEAR(V(FTCoil003::PIN) - V(FTCoil003::POUT), V(FTCoil003::DP_R), 1e-3 * dpPsi);
}

TEST(WrapTankCoil004, TubeCoolantOutsideTheTablesIsRefused)
{
    auto b = Build("WrapTankCoil004.sys", IntRow(3, "TCLID", 8));
    EXPECT_NE(b->Status, 0);
    EXPECT_NE(b->Log().find("TCLID 8"), std::string::npos) << b->Log();
}

TEST(SubTankCoil001, BuildsItsNCoilWithFinRecords)
{
    auto b = Build("SubTankCoil001.sys");
    ASSERT_EQ(b->Status, 0) << b->Log();
    auto& c = dynamic_cast<T3&>(*b->Coil);
    EXPECT_EQ(b->P(SubTankCoil001::HTADJ_NAT_D).Key, "HTADJ_NAT_D");
    EXPECT_EQ(b->P(FTCoil003::FINDENSITY).Key, "FINDENSITY");
    EXPECT_EQ(c.SegCount, 12);
    EXPECT_EQ(c.CircuitCount, 2);
    EXPECT_NEAR(Height(c.CoilID, 1, 0), 1.0, 1e-12);
    EXPECT_EQ(c.GetRunSwitches()[0], 1) << "an N coil lets equal circuits share results";
}

// ---- Two coils in one system ------------------------------------------------------------------

// A fixture solved on its own, as MiraSys solves it.
struct SolvedFixture {
    miratest::ScopedWorkDir Dir;
    comptest::SystemRunner Runner;
    comptest::SystemRun Run;
    T3& Coil(int component) { return *dynamic_cast<T3*>(Runner.Network().GetComponent(component)); }
    double V(int component, int index) { return Runner.Value(component, index); }
};

std::unique_ptr<SolvedFixture> RunFixture(const std::string& fixture)
{
    auto s = std::make_unique<SolvedFixture>();
    HXErrLog.ClearError("test", "");
    miratest::WriteFile("system.sys",
                        miratest::ReadFile(comptest::SourcePath("tests/fixtures/components/" + fixture).string()));
    comptest::WriteControlFile("system.sys", "R134a");
    s->Run = s->Runner.Run();
    return s;
}

// Two identical tank coils that nothing ties together are two copies of one
// problem: each must give the heat, shares, limits and wall temperatures of
// that coil solved alone, whatever the order the system visits them in.
TEST(WrapTankPair, IdenticalCoilsSolveAsTheCoilAlone)
{
    double alone[3 + 2 * T3::kNodes] = {};
    {
        auto one = RunFixture("WrapTankCoil003Single.sys");
        ASSERT_EQ(one->Run.Built, 0) << miratest::ReadFile("SysErrLog.htm");
        ASSERT_EQ(one->Run.Status, "P") << miratest::ReadFile("SysErrLog.htm");
        EXPECT_TRUE(one->Run.Recorded.Passed()) << one->Run.Recorded.message;
        alone[0] = one->V(0, FTCoil003::Q_TOT);
        alone[1] = one->V(0, FTCoil003::HOUT);
        alone[2] = one->V(0, T3::TWALLAVG);
        for (int k = 0; k < T3::kNodes; ++k) {
            alone[3 + k] = one->V(0, T3::R0 + k);
            alone[3 + T3::kNodes + k] = one->V(0, T3::TMAX0 + k);
        }
        // 50 lb/h of R134a condensed from 190 F at 240 psia to a liquid
        // near the tank: some thousands of Btu/h.
        ASSERT_GT(alone[0], 2000.0);
    }
    auto two = RunFixture("WrapTankCoil003Pair.sys");
    ASSERT_EQ(two->Run.Built, 0) << miratest::ReadFile("SysErrLog.htm");
    ASSERT_EQ(two->Run.Status, "P") << miratest::ReadFile("SysErrLog.htm");
    EXPECT_TRUE(two->Run.Recorded.Passed()) << two->Run.Recorded.message;
    ASSERT_NE(two->Coil(0).CoilID, two->Coil(1).CoilID) << "each coil has a detailed coil of its own";
    for (int c = 0; c < 2; ++c) {
        const double q = two->V(c, FTCoil003::Q_TOT);
        EXPECT_NEAR(q, alone[0], 1e-6 * alone[0]) << "coil " << c;
        EXPECT_NEAR(two->V(c, FTCoil003::HOUT), alone[1], 1e-6) << "coil " << c;
        EXPECT_NEAR(two->V(c, T3::TWALLAVG), alone[2], 1e-9) << "coil " << c;
        // The heat is the one the refrigerant stream gives up, and both
        // coils condense at the saturation of their 240 psia (1654.7 kPa)
        // inlet: between 55 C at 1491.6 kPa and 60 C at 1681.8 kPa of the
        // published R134a saturation table, 59.29 C (138.7 F) linearly.
        EXPECT_NEAR(q, two->V(c, FTCoil003::MR) * (two->V(c, FTCoil003::HIN) - two->V(c, FTCoil003::HOUT)), 1e-3 * q)
            << "coil " << c;
        EXPECT_NEAR(two->V(c, FTCoil003::TSIN), Fahrenheit(55.0 + 5.0 * (1654.7 - 1491.6) / (1681.8 - 1491.6)), 0.3)
            << "coil " << c;
        double shares = 0.0;
        // The detailed runs iterate to their own tolerance from the states
        // each coil keeps between runs: shares agree to 1e-6 and limits to
        // 1e-4 F (a coil run from a wrong inlet state is off by tenths and
        // by degrees).
        for (int k = 0; k < T3::kNodes; ++k) {
            EXPECT_NEAR(two->V(c, T3::R0 + k), alone[3 + k], 1e-6) << "coil " << c << " node " << k;
            EXPECT_NEAR(two->V(c, T3::TMAX0 + k), alone[3 + T3::kNodes + k], 1e-4) << "coil " << c << " node " << k;
            shares += two->V(c, T3::R0 + k);
        }
        EXPECT_NEAR(shares, 1.0, 1e-12) << "coil " << c;
        EXPECT_EQ(two->Coil(c).NodesDone, 1) << "coil " << c;
    }
}

}  // namespace
