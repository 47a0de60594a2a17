// The interlaced coil built from a system file: three FTCoil010 systems on
// one shared coil (tests/fixtures/components/Interlaced3.circ) and the
// InterlacedFTC001 group that owns it; set-up, refusals, air-side rows and
// the member operations on their own section.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "base/ErrLog.h"
#include "base/ResidualVector.h"
#include "coil/ThreePhaseModel.h"
#include "components/hx/InterlacedCoil.h"
#include "network/ComponentFactory.h"
#include "tests/components/FTCoilBuild.h"
#include "tests/support/CaseNames.h"
#include "tests/support/ComponentHarness.h"
#include "tests/support/SystemRun.h"
#include "tests/support/TestSupport.h"

namespace {

using M = FTCoil010;
using G = InterlacedFTC001;

// One member's rows: the rated condenser fixture's rows with the system id
// instead of the circuitry file, as component `id` (active or not), with the
// rows of `rows` replaced as FixtureText does.
std::string MemberText(int id, bool active, const std::map<std::string, std::string>& rows = {})
{
    std::map<std::string, std::string> r = rows;
    if (!r.count("P\t0")) r["P\t0"] = "P\t0\ti\tSYSid\t0\t0";
    std::istringstream in(ftcoiltest::FixtureText(r));
    std::string out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("C\t0\t3\t", 0) == 0) {
            out += "C\t" + std::to_string(id) + "\t105\tn\t10001\t" + (active ? "Y" : "N") + "\t! System " +
                   std::to_string(id) + "\n";
            continue;
        }
        out += line + "\n";
    }
    return out;
}

std::string GroupText(int id, int numsys, const std::vector<int>& members, const std::string& extra = "")
{
    std::string t = "C\t" + std::to_string(id) + "\t106\tn\t10001\tY\t! Interlaced coil\n";
    t += "P\t0\ts\tCoilFile\t0\tInterlaced3.circ\t!\n";
    t += "P\t1\ti\tNUMSYS\t0\t" + std::to_string(numsys) + "\t!\n";
    for (std::size_t k = 0; k < members.size(); ++k)
        t += "P\t" + std::to_string(2 + k) + "\ti\tCOIL" + std::to_string(k) + "\t0\t" +
             std::to_string(members[k]) + "\t!\n";
    t += "V\t0\tr\tQTOT\t0\ty\t!\n";
    return t + extra;
}

struct Built {
    miratest::ScopedWorkDir Dir;
    std::unique_ptr<comptest::SystemRunner> Runner;
    int Status = -1;
    G* Group = nullptr;
    std::string Log() const { return Runner->System().GetLog().GetText() + HXErrLog.GetText(); }
    M* Member(int k) const { return dynamic_cast<M*>(Runner->Network().GetComponent(k)); }
};

std::unique_ptr<Built> BuildText(const std::string& body, int groupId)
{
    auto b = std::make_unique<Built>();
    HXErrLog.ClearError("test", "start");
    miratest::WriteFile("Interlaced3.circ", miratest::ReadFile(miratest::Fixture("components/Interlaced3.circ")));
    miratest::WriteFile("Interlaced.sys", "! interlaced coil\n" + body);
    comptest::WriteControlFile("Interlaced.sys", "R410A");
    b->Runner = std::make_unique<comptest::SystemRunner>();
    b->Status = b->Runner->System().GetSystemCtrl("SystemConfig.dat");
    b->Group = dynamic_cast<G*>(b->Runner->Network().GetComponent(groupId));
    return b;
}

// Three systems, system 1 switched off.
std::unique_ptr<Built> BuildThree(bool middleActive = false)
{
    return BuildText(MemberText(0, true) + MemberText(1, middleActive) + MemberText(2, true) +
                         GroupText(3, 3, {0, 1, 2}),
                     3);
}

TEST(InterlacedCoil, FactoryRowsAndCounts)
{
    for (const auto& [type, name] : {std::pair{105, "FTCoil010"}, std::pair{106, "InterlacedFTC001"}}) {
        const ComponentTypeEntry* e = FindComponentType(type);
        ASSERT_NE(e, nullptr) << type;
        EXPECT_STREQ(e->ClassName, name);
    }
    M m;
    EXPECT_EQ(m.GetParameterCount(), 36);
    EXPECT_EQ(m.GetSolvVariableCount(), 52);
    EXPECT_EQ(m.GetReducedVariableCount(), 18);
    EXPECT_EQ(m.GetResidualCount(), 16);
    EXPECT_EQ(m.GetTitle(), "HEX\tSEG-TO-SEG FIN-TUBE MODEL W CIRCUITRY INPUT");
    bool ok = true;
    EXPECT_EQ(m.GetParameter(M::SYSid, ok).Key, "SYSid");
    EXPECT_EQ(m.GetParameter(M::SYSid, ok).IntValue, Parameter::kUnsetInt);
    EXPECT_EQ(m.GetParameter(M::AirHTFD, ok).Value, Parameter::kUnsetDouble);
    EXPECT_EQ(m.GetSolvVariable(M::SHR, ok).Description, "coil sensible heat tranfer ratio, output only");
    // No record converts: TSIN has no unit here although FTCoil003's has.
    EXPECT_EQ(m.GetSolvVariable(M::TSIN, ok).InternalUnit.Code, kNoUnit.Code);
    G g;
    EXPECT_EQ(g.GetParameterCount(), 12);
    EXPECT_EQ(g.GetSolvVariableCount(), 11);
    EXPECT_EQ(g.GetResidualCount(), 4);
    EXPECT_TRUE(g.IsGroup());
    EXPECT_FALSE(g.IsReducible());
    EXPECT_EQ(g.GetTitle(), "HEX\tINTERLACED FIN-AND-TUBE COIL");
    EXPECT_EQ(g.GetParameter(G::CoilFile, ok).Description, "replace these text with interlaced coil file name");
    EXPECT_EQ(g.GetParameter(G::COIL0 + 9, ok).Key, "COIL9");
}

TEST(InterlacedCoil, MemberWithoutLinkSetsOnlyItsSubstanceNumbers)
{
    M m;
    bool ok = true;
    m.GetParameter(M::LKTBLE, ok).IntValue = 2;
    EXPECT_EQ(m.LetCoefficients(), 0);
    EXPECT_EQ(m.GetSubstanceCode(0), -2);
    EXPECT_EQ(m.GetSubstanceCode(1), -2);
    EXPECT_FALSE(m.HasLink());
}

TEST(InterlacedCoil, ThreeSystemsWithTheMiddleOneOff)
{
    auto b = BuildThree();
    ASSERT_EQ(b->Status, 0) << b->Log();
    ASSERT_NE(b->Group, nullptr);
    G& g = *b->Group;
    gCoil_Wrapper& link = g.CoilLink();
    ASSERT_EQ(link.GetSectionCount(), 3);
    EXPECT_EQ(g.GetCoilID(), link.GetCoilID());
    bool ok = true;
    for (int k = 0; k < 3; ++k) {
        M* m = b->Member(k);
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->HasLink()) << k;
        EXPECT_EQ(m->GetSystemIndex(), k);
        EXPECT_EQ(m->GetParameter(M::SYSid, ok).IntValue, k);
        EXPECT_EQ(m->GetParameter(M::RefDPheader, ok).IntValue, link.GetCoilID()) << k;
        EXPECT_EQ(m->GetCoilFileName(), "Interlaced3.circ");
    }
    EXPECT_TRUE(g.IsMemberActive(0));
    EXPECT_FALSE(g.IsMemberActive(1));
    EXPECT_TRUE(g.IsMemberActive(2));
    // The switched-off section is not fed; the other two share the air.
    EXPECT_EQ(link.Sections[1].Values[gCoil_Wrapper::kMR].Value, -10.0);
    EXPECT_DOUBLE_EQ(link.Sections[0].Coefficients.phi, 0.5);
    EXPECT_DOUBLE_EQ(link.Sections[2].Coefficients.phi, 0.5);
    // Every system of the coil sees the air share in its reduced records.
    EXPECT_DOUBLE_EQ(b->Member(2)->GetReducedVariable(17, ok).Value, 1.0 / 3.0);

    // Row 1 adds the active systems' heat only.
    const double q[3] = {1000.0, 5000.0, 3000.0};
    for (int k = 0; k < 3; ++k) b->Member(k)->GetSolvVariable(M::Q_TOT, ok).Value = q[k];
    g.GetSolvVariable(G::QTOT, ok).Value = 500.0;
    ASSERT_EQ(g.CalcResiduals(), 0);
    EXPECT_DOUBLE_EQ(g.GetResidual(0), 1000.0 + 3000.0 - 500.0);
}

TEST(InterlacedCoil, AllSystemsOnShareTheAirInThirds)
{
    auto b = BuildThree(true);
    ASSERT_EQ(b->Status, 0) << b->Log();
    for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(b->Group->CoilLink().Sections[k].Coefficients.phi, 1.0 / 3.0);
}

struct RefusalCase {
    std::string Name;
    std::string Body;
    int GroupId;
    std::string Row;  // expected in the log
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.Name; }

class InterlacedRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(InterlacedRefusal, FailsTheBuildWithARow)
{
    const RefusalCase& c = GetParam();
    auto b = BuildText(c.Body, c.GroupId);
    EXPECT_NE(b->Status, 0);
    EXPECT_NE(b->Log().find(c.Row), std::string::npos) << b->Log();
    // Refused before the set-up: no member was lent the coil.
    if (c.Name != "CoilWithFewerSectionsThanSystems") {
        EXPECT_FALSE(b->Member(0)->HasLink());
    }
}

const std::string kTwo = MemberText(0, true) + MemberText(1, true);

INSTANTIATE_TEST_SUITE_P(
    Cases, InterlacedRefusal,
    ::testing::Values(
        RefusalCase{"NoSystems", kTwo + GroupText(2, 0, {0, 1}), 2, "NUMSYS 0 outside 1 to 10"},
        RefusalCase{"ElevenSystems", kTwo + GroupText(2, 11, {0, 1}), 2, "NUMSYS 11 outside 1 to 10"},
        RefusalCase{"PositionWithoutMember", kTwo + GroupText(2, 2, {0, -1}), 2, "system 1 has no member coil"},
        RefusalCase{"MemberOfAnotherClass",
                    MemberText(0, true) + "C\t1\t0\tn\t1\tY\t! a dummy\n" + GroupText(2, 2, {0, 1}), 2,
                    "is not an interlaced coil system"},
        RefusalCase{"CoilWithFewerSectionsThanSystems",
                    kTwo + MemberText(2, true) + MemberText(3, true) + GroupText(4, 4, {0, 1, 2, 3}), 4,
                    "coil of 3 sections for 4 systems"}),
    miratest::NameFrom<&RefusalCase::Name>{});

TEST(InterlacedCoil, MemberPositionsAndPorts)
{
    G g;
    bool ok = true;
    for (int k = 0; k < 10; ++k) g.GetParameter(G::COIL0 + k, ok).IntValue = 20 + k;
    EXPECT_EQ(g.GetMemberID(9), 29);
    EXPECT_EQ(g.GetMemberID(10), -1);
    EXPECT_EQ(g.GetMemberID(-1), -1);
    M m;
    EXPECT_EQ(g.LinkMember(&m, 10), -1);
    EXPECT_EQ(g.LinkMember(&m, 9), 0);
    EXPECT_EQ(g.GetMember(9), &m);
    int f = 0, p = 0, t = 0, w = 0;
    g.GetInPortIDs(0, f, p, t, w);
    EXPECT_EQ((std::array{f, p, t, w}), (std::array{1, 4, 2, 3}));
    g.GetOutPortIDs(1, f, p, t, w);
    EXPECT_EQ((std::array{f, p, t, w}), (std::array{1, 4, 2, 3}));
    for (int port : {0, 2}) {
        g.GetOutPortIDs(port, f, p, t, w);
        EXPECT_EQ((std::array{f, p, t, w}), (std::array{1, 8, 6, 7})) << port;
    }
}

// WIN from a TWB input: a humidity ratio, a relative humidity and a wet
// bulb at 80 F and 14.696 psia. References from the handbook relations
// with the saturation pressures 0.5073 psia (80 F) and 0.2563 psia (60 F):
// W = 0.621945 pw / (p - pw), and for the wet bulb
// W = ((1093 - 0.556 t*) Ws* - 0.240 (t - t*)) / (1093 + 0.444 t - t*).
TEST(InterlacedCoil, WetBulbInputGivesTheEnteringHumidity)
{
    const double p = 14.696;
    const auto w = [p](double pw) { return 0.621945 * pw / (p - pw); };
    const double ws60 = w(0.2563);
    const struct {
        double Twb;
        double W;
    } cases[] = {
        {0.03, 0.03},
        {0.5, w(0.5 * 0.5073)},
        {60.0, ((1093.0 - 0.556 * 60.0) * ws60 - 0.240 * 20.0) / (1093.0 + 0.444 * 80.0 - 60.0)},
    };
    for (const auto& c : cases) {
        G g;
        bool ok = true;
        g.GetSolvVariable(G::TIN, ok).Value = 80.0;
        g.GetSolvVariable(G::PIN, ok).Value = p;
        SolvVariable& twb = g.GetSolvVariable(G::TWB, ok);
        twb.Kind = 'i';
        twb.Value = c.Twb;
        g.SelfGuess();
        const SolvVariable& win = g.GetSolvVariable(G::WIN, ok);
        EXPECT_NEAR(win.Value, c.W, 0.01 * c.W) << c.Twb;
        EXPECT_TRUE(win.Fixed) << c.Twb;
    }
}

TEST(InterlacedCoil, MemberTwoWorksOnSectionTwo)
{
    auto b = BuildThree(true);
    ASSERT_EQ(b->Status, 0) << b->Log();
    gCoil_Wrapper& link = b->Group->CoilLink();
    M& m = *b->Member(2);
    bool ok = true;
    const double before = link.Sections[0].Values[gCoil_Wrapper::kTSIN].Value;
    m.GetSolvVariable(M::TSIN, ok).Value = 123.5;
    m.GetSolvVariable(M::TSIN, ok).CurrentIndex = 17;
    m.LetNodeValues();
    m.LinkNodeIDs();
    EXPECT_EQ(link.Sections[2].Values[gCoil_Wrapper::kTSIN].Value, 123.5);
    EXPECT_EQ(link.Sections[2].Values[gCoil_Wrapper::kTSIN].Index, 17);
    EXPECT_EQ(link.Sections[0].Values[gCoil_Wrapper::kTSIN].Value, before);
    // Coefficient writes land in section 2.
    m.InitializeReducedVariable(8, 3e-5, 0, 0, 0, 0);
    EXPECT_EQ(link.Sections[2].Coefficients.k_R, 3e-5);
    EXPECT_NE(link.Sections[0].Coefficients.k_R, 3e-5);
    // Only system 0 speaks for the coil: the others clear their refresh
    // flag and write no results file.
    m.SetRefresh(true);
    EXPECT_EQ(m.OnRunEvent(0, 3, 1), 0);
    EXPECT_FALSE(m.WantsRefresh());
    m.PrintDetails();
    EXPECT_FALSE(std::filesystem::exists("CoilResults_" + std::to_string(link.GetCoilID()) + ".dat"));
    b->Member(0)->PrintDetails();
    EXPECT_TRUE(std::filesystem::exists("CoilResults_" + std::to_string(link.GetCoilID()) + ".dat"));
}

TEST(InterlacedCoil, FirstUpdateReguessesASaturationOnTheWrongSideOfTheAir)
{
    struct Case {
        int Mode;  // Evap_or_Cond
        double Ti, Tsin, ExitGiven, Expected;
    };
    const Case cases[] = {
        {1, 80.0, 79.6, 10.0, 65.0},   // evaporator: 80 - (10 + 5)
        {1, 80.0, 79.0, 10.0, 79.0},   // far enough below the air already
        {0, 95.0, 96.0, -0.2, 110.0},  // condenser leaving two-phase: 95 + 15
    };
    for (const Case& c : cases) {
        const std::string mode = "P\t2\ti\tEvap_or_Cond\t0\t" + std::to_string(c.Mode);
        auto b = BuildText(MemberText(0, true, {{"P\t2", mode}}) + GroupText(1, 1, {0}), 1);
        ASSERT_EQ(b->Status, 0) << b->Log();
        M& m = *b->Member(0);
        bool ok = true;
        m.GetSolvVariable(M::TI_FLD, ok).Value = c.Ti;
        m.GetSolvVariable(M::SPEC_EXT, ok).Value = c.ExitGiven;
        SolvVariable& tsin = m.GetSolvVariable(M::TSIN, ok);
        tsin.SetFixed(false);
        tsin.Value = c.Tsin;
        SolvVariable& pin = m.GetSolvVariable(M::PIN, ok);
        pin.SetFixed(false);
        pin.Value = 250.0;
        // A re-guess that moved TSIN is a change: the system is solved again.
        ASSERT_EQ(m.UpdateModel(0), c.Expected != c.Tsin ? 1 : 0);
        EXPECT_TRUE(m.IsReguessing());
        EXPECT_DOUBLE_EQ(tsin.Value, c.Expected) << c.Mode << " " << c.Tsin;
        if (c.Expected != c.Tsin) {
            EXPECT_DOUBLE_EQ(b->Group->CoilLink().Sections[0].Values[gCoil_Wrapper::kTSIN].Value, c.Expected);
            // The dew pressure of R410A: 201.7 psia at 65 F, 379.7 at 110 F
            // (published saturation tables).
            const double published = c.Expected == 65.0 ? 201.7 : 379.7;
            EXPECT_NEAR(pin.Value, published, 0.02 * published);
        } else {
            EXPECT_EQ(pin.Value, 250.0);
        }
    }
}

TEST(InterlacedCoil, FrostFactorAndRowCount)
{
    // AirHTFD 2 is no frost factor and asks for no refresh; a fixed HUMO
    // keeps all 16 rows.
    auto b = BuildText(MemberText(0, true, {{"P\t32", "P\t32\td\tAirHTFD\t0\t2"}, {"V\t23", "V\t23\ti\tHUMO\t0\ty\t0.01"}}) +
                           GroupText(1, 1, {0}),
                       1);
    ASSERT_EQ(b->Status, 0) << b->Log();
    M& m = *b->Member(0);
    EXPECT_EQ(m.GetResidualCount(), 16);
    m.SetRefresh(false);
    EXPECT_EQ(m.OnRunEvent(1, 0, 1), 0);
    EXPECT_EQ(m.GetFrostFactor(), 1.0);
    EXPECT_FALSE(m.WantsRefresh());
    EXPECT_NE(m.GetGeometry().find(",2,-256"), std::string::npos) << m.GetGeometry();
    // 1000 standard cubic feet a minute.
    bool ok = true;
    m.GetSolvVariable(M::FLD_FLOW_RATE, ok).Value = 1000.0 * 4.4987058;
    m.ProcessOutputs();
    EXPECT_NEAR(m.GetSolvVariable(M::SCFMAIR, ok).Value, 1000.0, 1e-9);
}

TEST(InterlacedCoil, GroupRowsAgainstCentralDifferences)
{
    auto b = BuildThree(true);
    ASSERT_EQ(b->Status, 0) << b->Log();
    G& g = *b->Group;
    bool ok = true;
    const std::pair<int, double> state[] = {{G::QTOT, 9000.0}, {G::MC, 3000.0},    {G::TIN, 80.43},
                                            {G::WIN, 0.011},   {G::PIN, 14.696},   {G::TMIXOUT, 68.37},
                                            {G::WMIXOUT, 0.0095}, {G::POUT, 14.696}};
    for (const auto& [i, x] : state) g.GetSolvVariable(i, ok).Value = x;
    comptest::ComponentHarness h(g);
    h.Free({G::QTOT, G::MC, G::TIN, G::WIN, G::PIN, G::TMIXOUT, G::WMIXOUT, G::POUT});
    comptest::PartialsOptions o;
    // The moist-air library computes in single precision: central steps of
    // a tenth of a degree and above keep its noise out of the comparison.
    o.RelTol = 1e-3;
    o.RelStep = 1e-3;
    o.Forward = {{G::TIN, 0.1, {2, 3}}, {G::WIN, 1e-4, {2, 3}}, {G::TMIXOUT, 0.1, {3}}, {G::WMIXOUT, 1e-4, {3}}};
    const comptest::PartialsReport r = h.CheckPartials(o);
    EXPECT_TRUE(r.Ok) << r.Message;
}

// Member rows against central differences of their own residuals, with the
// other members of the coil present: the link's air values are shared, and
// a member's section rows must land in its own air columns, not in those of
// the member that was given its variables last.
TEST(InterlacedCoil, MemberRowsAgainstCentralDifferencesInASharedCoil)
{
    auto b = BuildThree(true);
    ASSERT_EQ(b->Status, 0) << b->Log();
    G& g = *b->Group;
    ASSERT_EQ(g.SelfGuess(), 0);
    M& m = *b->Member(0);
    comptest::ComponentHarness h(m);
    h.FreeAll();
    comptest::PartialsOptions o;
    o.RelTol = 1e-5;
    o.AbsTol = 1e-6;
    std::vector<int> model;
    for (int i = M::kOwnRows; i < M::kEquations; ++i) model.push_back(i);
    o.Forward = {{M::TSIN, M::kTsinStep, {0, 1}},
                 {M::POUT, M::kSupSubStep, {3}},
                 {M::HOUT, M::kSupSubStep, {3}},
                 {M::TSIN, ThreePhaseModel::kTsinStep, model},
                 {M::HIN, ThreePhaseModel::kHinStep, model},
                 {M::HOUT, ThreePhaseModel::kHinStep, model}};
    const comptest::PartialsReport r = h.CheckPartials(o);
    EXPECT_EQ(r.ResidualRows, M::kEquations);
    EXPECT_EQ(r.PartialRows, M::kEquations);
    EXPECT_TRUE(r.Ok) << r.Message;

    // Member 2 takes its variables after member 0, on columns of its own.
    bool ok = true;
    M& last = *b->Member(2);
    const int theirs[] = {M::FLD_FLOW_RATE, M::DP_FLD, M::TO_FLD, M::TI_FLD};
    for (int k = 0; k < 4; ++k) last.GetSolvVariable(theirs[k], ok).SetFullIndex(60 + k);
    last.LinkNodeIDs();
    PartialMatrix pm;
    pm.Allocate(64);
    pm.Zero();
    ASSERT_EQ(m.GetPartials(pm), 0);
    const int own = m.GetSolvVariable(M::TO_FLD, ok).CurrentIndex;
    ASSERT_GE(own, 0);
    double onOwn = 0.0;
    for (int row = M::kOwnRows; row < M::kEquations; ++row) {
        onOwn += std::fabs(pm.GetPartial(row, own));
        for (int k = 0; k < 4; ++k) EXPECT_EQ(pm.GetPartial(row, 60 + k), 0.0) << "row " << row;
    }
    EXPECT_GT(onOwn, 0.0) << "the section rows depend on the member's air exit";
}

}  // namespace
