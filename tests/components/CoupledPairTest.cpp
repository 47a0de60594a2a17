// The coupled coil pair (GroupTPHX001) on two fin-and-tube coils that have
// run: the boundary exchange between the passes of
// tests/fixtures/components/CoupledPass1.circ and CoupledPass2.circ (two
// circuits of three tubes, ten segments each), its tube order, the
// relaxation of late updates, idle tubes, and the cell limit of the layout.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "base/ErrLog.h"
#include "coil/CoilHandles.h"
#include "coil/CoilRegistry.h"
#include "coil/gCoil.h"
#include "properties/PropertyFrontEnd.h"
#include "components/hx/FTCoil.h"
#include "components/hx/GroupHX.h"
#include "tests/components/FTCoilBuild.h"
#include "tests/support/SystemRun.h"
#include "tests/support/TestSupport.h"

namespace {

using C = FTCoil003;
using G = GroupTPHX001;

// The rated condenser's rows on a coil of one row of `tubes` tubes with the
// circuitry file `circ`, as component `id`, with more rows replaced.
std::string CoilText(int id, const std::string& circ, int tubes, std::map<std::string, std::string> rows = {})
{
    const std::string n = std::to_string(tubes);
    rows.emplace("P\t0", "P\t0\ts\tCircuitry_file\t0\t" + circ);
    rows.emplace("P\t6", "P\t6\td\tFINDEP\t0\t0.866");
    rows.emplace("P\t10", "P\t10\ti\tHOLENUM\t0\t" + n);
    rows.emplace("P\t11", "P\t11\ti\tTUBNUM\t0\t" + n);
    rows.emplace("P\t22", "P\t22\ti\tROWNUM\t0\t1");
    rows.emplace("V\t3", "V\t3\ti\tMR\t0\ty\t60");
    rows.emplace("V\t12", "V\t12\ti\tFLD_FLOW_RATE\t0\ty\t1200");
    std::istringstream in(ftcoiltest::FixtureText(rows));
    std::string out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("C\t0\t3\t", 0) == 0) line = "C\t" + std::to_string(id) + "\t3\tn\t10001\tY\t! Pass";
        out += line + "\n";
    }
    return out;
}

std::string GroupText(int flowpat, int change, double trefer)
{
    std::ostringstream t;
    t << "C\t2\t104\tn\t10001\tY\t! Coupled pair\n"
      << "P\t0\ti\tCOMPID1\t0\t0\t!\n"
      << "P\t1\ti\tCOMPID2\t0\t1\t!\n"
      << "P\t2\ti\tFLOWPAT\t0\t" << flowpat << "\t!\n"
      << "P\t3\ti\tCHANGEBOUND\t0\t" << change << "\t!\n"
      << "V\t0\ti\tTrefer\t0\ty\t" << trefer << "\t!\n";
    return t.str();
}

struct Pair {
    miratest::ScopedWorkDir Dir;
    comptest::SystemRunner Runner;
    comptest::SystemRun Run;
    int Built = -1;
    G* Group = nullptr;
    C* Coil(int k) { return dynamic_cast<C*>(Runner.Network().GetComponent(k)); }
    int Id(int k) { return Coil(k)->Coil().GetCoilID(); }
    std::string Log() { return miratest::ReadFile("SysErrLog.htm") + HXErrLog.GetText(); }
};

// Both passes built and solved once (so that every segment carries a
// refrigerant state), the group found.
std::unique_ptr<Pair> SolvedPair(int flowpat)
{
    auto p = std::make_unique<Pair>();
    HXErrLog.ClearError("test", "start");
    for (const char* f : {"CoupledPass1.circ", "CoupledPass2.circ"})
        miratest::WriteFile(f, miratest::ReadFile(miratest::Fixture(std::string("components/") + f)));
    const std::string second = CoilText(1, "CoupledPass2.circ", 6,
                                        {{"V\t19", "V\t19\ti\tPIN\t0\ty\t300"},
                                         {"V\t44", "V\t44\ti\tTREFIN\t0\ty\t130"},
                                         {"V\t15", "V\t15\ti\tTI_FLD\t0\ty\t70"}});
    miratest::WriteFile("Pair.sys", "! coupled pair\n" + CoilText(0, "CoupledPass1.circ", 6) + second +
                                         GroupText(flowpat, 1, 50.0));
    comptest::WriteControlFile("Pair.sys", "R410A");
    p->Run = p->Runner.Run();
    p->Group = dynamic_cast<G*>(p->Runner.Network().GetComponent(2));
    return p;
}

// The mean refrigerant temperature [C] and the inside coefficient of
// segment j of tube t: the mean of the states the march stored entering and
// leaving it (whichever way the tube runs).
struct Cell {
    double T;
    double H;
};
Cell MeanOf(int id, int t, int j)
{
    const gCoil_Segment& s = GetCoilObject(id).tubes[t].segments[j];
    return {(HPtoTXP(s.refIn).T + HPtoTXP(s.refOut).T) / 2.0, s.Hi};
}

double BoundaryT(int id, int t, int j) { return GetCoilObject(id).tubes[t].segments[j].boundaryT; }
double BoundaryH(int id, int t, int j) { return GetCoilObject(id).tubes[t].segments[j].boundarySecond; }

constexpr int kTubes = 3;
constexpr int kSegs = 10;
constexpr double kTrefC = (50.0 - 32.0) / 1.8;

// Calls the group until it has made `calls` updates of the run.
void UpdateTo(G& g, int calls)
{
    while (g.GetUpdateCounter() < calls) g.UpdateModel(0);
}

TEST(CoupledPair, ExchangesCircuitZeroInCounterOrCoFlowOrder)
{
    for (int flowpat : {0, 1}) {
        auto p = SolvedPair(flowpat);
        ASSERT_EQ(p->Run.Built, 0) << p->Log();
        ASSERT_NE(p->Group, nullptr);
        G& g = *p->Group;
        ASSERT_TRUE(g.IsExchanging()) << p->Log();
        EXPECT_EQ(g.GetLayout(0).TubesPerCircuit, kTubes);
        EXPECT_EQ(g.GetLayout(1).Circuits, 2);
        EXPECT_EQ(g.GetLayout(1).SegsPerTube, kSegs);
        const int a = p->Id(0), b = p->Id(1);
        // Marks on every segment of both coils, so that a write shows.
        for (int id : {a, b})
            for (int t = 0; t < 6; ++t)
                for (int j = 0; j < kSegs; ++j) {
                    LetCoilSegBoundaryT(t, j, 777.0, id);
                    LetCoilSegBoundaryH(t, j, 777.0, id);
                }
        g.ClearUpdateCounter();
        // Four updates only ask for more solves.
        for (int k = 0; k < 4; ++k) EXPECT_EQ(g.UpdateModel(0), 1) << k;
        EXPECT_EQ(BoundaryT(b, 0, 0), 777.0);
        EXPECT_EQ(g.UpdateModel(0), 0);
        // Pass 1 runs tubes 0, 1, 2 and pass 2 tubes 2, 1, 0: in counter
        // flow tube i of one pass faces place 2 - i of the other's path,
        // which is tube i again; in co-flow it faces tube 2 - i.
        for (int i = 0; i < kTubes; ++i) {
            const int facing = flowpat == 0 ? i : kTubes - 1 - i;
            for (int j = 0; j < kSegs; ++j) {
                const Cell ca = MeanOf(a, i, j);
                const Cell cb = MeanOf(b, facing, j);
                ASSERT_GT(ca.T, 0.0) << "pass 1 has run";
                EXPECT_NEAR(BoundaryT(b, facing, j), ca.T - kTrefC, 1e-9) << flowpat << " " << i << " " << j;
                EXPECT_NEAR(BoundaryH(b, facing, j), ca.H, 1e-9);
                EXPECT_NEAR(BoundaryT(a, i, j), cb.T - kTrefC, 1e-9);
                EXPECT_NEAR(BoundaryH(a, i, j), cb.H, 1e-9);
                // The group keeps its cells by place along each path.
                EXPECT_NEAR(g.GetBoundT(0, i * kSegs + j), ca.T - kTrefC, 1e-9);
                EXPECT_NEAR(g.GetBoundH(1, i * kSegs + j), MeanOf(b, kTubes - 1 - i, j).H, 1e-9);
            }
        }
        // Circuit 1 (tubes 3 to 5) takes part in no exchange.
        for (int t = 3; t < 6; ++t) {
            EXPECT_EQ(BoundaryT(a, t, 4), 777.0);
            EXPECT_EQ(BoundaryH(b, t, 9), 777.0);
        }
    }
}

TEST(CoupledPair, RelaxesFromTheTwelfthUpdateAndSkipsIdleTubes)
{
    auto p = SolvedPair(0);
    ASSERT_EQ(p->Run.Built, 0) << p->Log();
    G& g = *p->Group;
    ASSERT_TRUE(g.IsExchanging()) << p->Log();
    const int a = p->Id(0), b = p->Id(1);
    bool ok = true;
    SolvVariable& trefer = g.GetSolvVariable(G::Trefer, ok);
    g.ClearUpdateCounter();
    UpdateTo(g, 10);
    // The eleventh update still takes the fresh values: with Trefer 68 F
    // (20 C) a boundary is the mean less 20 C.
    trefer.Value = 68.0;
    g.UpdateModel(0);
    const Cell c = MeanOf(a, 0, 3);
    EXPECT_NEAR(BoundaryT(b, 0, 3), c.T - 20.0, 1e-9);
    // The twelfth averages the fresh value (mean less 10 C) with the
    // previous one: the mean less 15 C.
    trefer.Value = 50.0;
    g.UpdateModel(0);
    EXPECT_NEAR(BoundaryT(b, 0, 3), c.T - 15.0, 1e-9);
    EXPECT_NEAR(BoundaryH(b, 0, 3), c.H, 1e-9);

    // Tube 1 of pass 1 idle: its cells keep their stored values and the
    // facing tube of pass 2 (tube 1 in counter flow too) keeps its
    // boundary; -999 enters no mean.
    const double stored = g.GetBoundT(0, 1 * kSegs + 5);
    LetCoilSegBoundaryT(1, 5, 555.0, b);
    gCoil_Tube& idle = GetCoilObject(a).tubes[1];
    const double pressure = idle.inlet.P;
    idle.inlet.P = -999.0;
    g.UpdateModel(0);
    idle.inlet.P = pressure;
    EXPECT_EQ(g.GetBoundT(0, 1 * kSegs + 5), stored);
    EXPECT_EQ(BoundaryT(b, 1, 5), 555.0);
    // The other tubes and the other direction went on exchanging, relaxed:
    // the fresh mean less 10 C with the stored mean less 15 C.
    EXPECT_NEAR(BoundaryT(b, 0, 3), c.T - 12.5, 1e-9);
    EXPECT_NEAR(BoundaryT(a, 1, 5), MeanOf(b, 1, 5).T - 12.5, 1e-9);
}

// The coils rated a pass against the boundaries before the exchange: the
// group asks for another pass while an exchange still moves a boundary,
// however late.
TEST(CoupledPair, AsksForAnotherPassWhileItsBoundariesMove)
{
    auto p = SolvedPair(0);
    ASSERT_EQ(p->Run.Built, 0) << p->Log();
    G& g = *p->Group;
    ASSERT_TRUE(g.IsExchanging()) << p->Log();
    bool ok = true;
    SolvVariable& trefer = g.GetSolvVariable(G::Trefer, ok);
    g.ClearUpdateCounter();
    UpdateTo(g, 4);
    struct Step {
        double Trefer;  // [F]
        int Result;
    };
    // Unchanged coils: the exchange moves nothing. Trefer 1 F higher moves
    // every boundary by 0.56 K, 0.018 F higher by 0.01 K, within the
    // settled band.
    for (const Step& k : {Step{50.0, 0}, Step{51.0, 1}, Step{51.0, 0}, Step{51.017, 0}}) {
        trefer.Value = k.Trefer;
        EXPECT_EQ(g.UpdateModel(0), k.Result) << k.Trefer;
    }
    // Relaxed from the twelfth update, a move still counts after the
    // thirtieth: the solved state belongs to the old boundaries.
    UpdateTo(g, 29);
    trefer.Value = 60.0;
    EXPECT_EQ(g.UpdateModel(0), 1);
    trefer.Value = 70.0;
    EXPECT_EQ(g.UpdateModel(0), 1);
    EXPECT_LT(g.GetBoundT(0, 0), MeanOf(p->Id(0), 0, 0).T - (60.0 - 32.0) / 1.8);
}

// A circuitry text of one row: `circuits` circuits of `tubes` tubes each,
// `segments` segments per tube, every tube facing 35 C air.
std::string CircuitryText(int circuits, int tubes, int segments)
{
    const int n = circuits * tubes;
    std::ostringstream c;
    c << "Test coil of one row\n#,0,U,N\n1 ! sections\n2 ! junctions\n" << circuits << " ! circuits\n1 ! rows\n"
      << n << " ! tubes\n" << segments << " ! segments\n1 ! header 1\n5 ! header 2\nJunctions\n";
    c << "0 0 -256 -999 -999 -999 -999 1 " << circuits << " -1";
    for (int k = 0; k < circuits; ++k) c << " " << k;
    c << "\n1 0 -256 -999 -999 -999 -999 " << circuits << " 1";
    for (int k = 0; k < circuits; ++k) c << " " << k;
    c << " -1\nCircuits\n";
    for (int k = 0; k < circuits; ++k) {
        c << k << " -1 1.0 0";
        for (int f = 0; f < 15; ++f) c << " -999";
        c << " 0 1 " << tubes;
        for (int t = 0; t < tubes; ++t) c << " " << k * tubes + t;
        c << "\n";
    }
    c << "Tube block\nindex row previous upstream1 upstream2 direction perSegment weight T RH\n";
    for (int t = 0; t < n; ++t)
        c << t << " 0 " << (t % tubes == 0 ? -1 : t - 1) << " -1 -1 " << t % 2 << " 1 1.0 35 0.4\n";
    return c.str() + "-256\n";
}

TEST(CoupledPair, AcceptsAThousandCellsAndRefusesMore)
{
    struct Case {
        int Circuits, Tubes, Segments;
        bool Accepted;
    };
    // 10 x 100 = 1000 cells per circuit; 7 x 143 = 1001.
    for (const Case& k : {Case{2, 10, 100, true}, Case{1, 7, 143, false}}) {
        miratest::ScopedWorkDir dir;
        HXErrLog.ClearError("test", "start");
        miratest::WriteFile("Big.circ", CircuitryText(k.Circuits, k.Tubes, k.Segments));
        const int n = k.Circuits * k.Tubes;
        miratest::WriteFile("Pair.sys", "! pair\n" + CoilText(0, "Big.circ", n) + CoilText(1, "Big.circ", n) +
                                            GroupText(0, 1, 50.0));
        comptest::WriteControlFile("Pair.sys", "R410A");
        comptest::SystemRunner r;
        const int built = r.System().GetSystemCtrl("SystemConfig.dat");
        auto* g = dynamic_cast<G*>(r.Network().GetComponent(2));
        ASSERT_NE(g, nullptr) << built;
        const std::string log = r.System().GetLog().GetText() + HXErrLog.GetText();
        EXPECT_EQ(g->GetLayout(0).TubesPerCircuit * g->GetLayout(0).SegsPerTube, k.Tubes * k.Segments) << log;
        EXPECT_EQ(g->IsExchanging(), k.Accepted) << log;
        EXPECT_EQ(built == 0, k.Accepted) << log;
        if (k.Accepted) continue;
        EXPECT_NE(log.find("more than 1000 segments per circuit"), std::string::npos) << log;
        // No exchange afterwards, whatever the update count.
        auto* c0 = dynamic_cast<C*>(r.Network().GetComponent(0));
        const int id = c0->Coil().GetCoilID();
        LetCoilSegBoundaryT(0, 0, 321.0, id);
        g->ClearUpdateCounter();
        for (int c = 0; c < 14; ++c) g->UpdateModel(0);
        EXPECT_EQ(BoundaryT(id, 0, 0), 321.0);
        EXPECT_EQ(g->GetBoundT(1, 0), 0.0);
    }
}

}  // namespace
