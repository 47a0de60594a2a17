// The coil link: building the rated coil and a coil of three sections under
// the program's ids, the reduced rows it pushes (counts, hand values of the
// coil-level rows, partials against central differences through the
// solving indices), the refit's deviation and tolerance logic, refrigerant
// identification and the setters.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "base/DebugFlag.h"
#include "base/ErrLog.h"
#include "base/ProgramState.h"
#include "base/ResidualVector.h"
#include "coil/CoilRegistry.h"
#include "coil/CoilWrapper.h"
#include "properties/tables/RefrPropertyDefinition.h"
#include "tests/coil/RatedCoil.h"
#include "tests/coil/ZoneTestFluid.h"
#include "tests/support/CaseNames.h"
#include "tests/support/ComponentHarness.h"
#include "tests/support/TestSupport.h"

namespace {

using ::testing::HasSubstr;
using coiltest::ZoneTestFluid;
using W = gCoil_Wrapper;

// The arc cosine of -1 gives pi to double precision. It must stay above kRatedVolume, because
// constants in one source file are initialised in the order they are written.
const double kPi = std::acos(-1.0);
constexpr double kIn = 0.0254;
constexpr double kFt3PerM3 = 35.31;  // the engine's conversion factor
// Thirty tubes of 24 in with a 0.335 in bore [ft3].
const double kRatedVolume = 30.0 * 24.0 * kIn * kPi / 4.0 * std::pow(0.335 * kIn, 2) * kFt3PerM3;

std::string ThreeSectionFile() { return miratest::Fixture("coil/three_sections_in_series.txt").string(); }

// Circuitry mode 1 makes BuildCoil read its third argument as the circuitry text itself, so the
// mode has to be set before the call. The positive default id lets the program hand out the next
// free one. Returns BuildCoil's own code, 0 on success and -1 on failure.
int BuildRated(W& w, std::uint8_t evaporator = 0, int id = 1)
{
    w.LetCircuitryMode(1);
    return w.BuildCoil(evaporator, id, coiltest::kRatedCircuitry, coiltest::RatedGeometryString());
}

// Mode 0 makes BuildCoil take the same argument as the name of a file to read. The geometry is
// that of the rated coil, so the two builds differ only in their circuitry.
int BuildThree(W& w, std::uint8_t evaporator = 0)
{
    w.LetCircuitryMode(0);
    return w.BuildCoil(evaporator, 1, ThreeSectionFile(), coiltest::RatedGeometryString());
}

// ---- Build ------------------------------------------------------------------------

TEST(CoilWrapperBuild, IdsCountFromOneHundredAndANegativeIdIsKept)
{
    // The ids passed in are 7, 55 and -42. The positive ones are replaced by the counter's 100 and
    // 101, and only the negative one is kept.
    W a;
    W b;
    W c;
    EXPECT_EQ(a.GetCoilID(), W::kUnassignedId);
    ASSERT_EQ(BuildRated(a, 0, 7), 0) << HXErrLog.GetText();
    ASSERT_EQ(BuildRated(b, 0, 55), 0);
    ASSERT_EQ(BuildRated(c, 0, -42), 0);
    EXPECT_EQ(a.GetCoilID(), 100);
    EXPECT_EQ(b.GetCoilID(), 101);
    EXPECT_EQ(c.GetCoilID(), -42);
    // A second build keeps the id.
    ASSERT_EQ(BuildRated(a, 0, -5), 0);
    EXPECT_EQ(a.GetCoilID(), 100);
    {
        // The inner scope ends this link's life before the registry is asked again. Its id is 102,
        // which shows that neither the build with -42 nor the second build of the first link used
        // up a number.
        W d;
        ASSERT_EQ(BuildRated(d), 0);
        EXPECT_EQ(d.GetCoilID(), 102);
        EXPECT_TRUE(CoilRegistry.Contains(102));
    }
    EXPECT_FALSE(CoilRegistry.Contains(102)) << "the link deletes its coil";

    ResetProgramState();
    W e;
    ASSERT_EQ(BuildRated(e), 0);
    EXPECT_EQ(e.GetCoilID(), 100) << "the counter starts again with a fresh program";
}

TEST(CoilWrapperBuild, TheRatedCoilGetsTheDefaultCoefficients)
{
    // A flag of 0 builds a condenser and 1 an evaporator. Here they differ only in the default
    // effectiveness values.
    for (std::uint8_t evap : {0, 1}) {
        SCOPED_TRACE(int(evap));
        W w;
        ASSERT_EQ(BuildRated(w, evap), 0) << HXErrLog.GetText();
        EXPECT_EQ(w.Evaporator, evap);
        EXPECT_EQ(w.GetSectionCount(), 1);
        // Nine rows for each section and two for the outside fluid of the whole coil: 9 + 2 = 11
        // here, and 27 + 2 = 29 for three sections.
        EXPECT_EQ(w.GetReducedRows(), 11);
        EXPECT_EQ(w.GetNodeCount(), 1);
        ASSERT_EQ(w.Sections.size(), 1u);
        EXPECT_NEAR(w.InnerVolume, kRatedVolume, 1e-9);
        EXPECT_NEAR(w.FrontArea, 2.5, 1e-4);
        EXPECT_GT(w.SecondarySurface, w.PrimarySurface);
        const ThreePhaseCoefficients& c = w.Sections[0].Coefficients;
        // In index order these are vapour, two-phase, liquid and the single-zone value. An
        // evaporator starts with 2.0 in all four places.
        const double eps[4] = {evap ? 2.0 : 1.2, evap ? 2.0 : 0.9, evap ? 2.0 : 0.6, evap ? 2.0 : 0.7};
        for (int k = 0; k < 4; ++k) EXPECT_EQ(c[k], eps[k]) << k;
        for (int k = 4; k < 8; ++k) EXPECT_EQ(c[k], 10000.0) << k;
        EXPECT_EQ(c.k_R, 1e-20);
        EXPECT_EQ(c.k_F, 1e-20);
        EXPECT_EQ(c.dh_V, 0.0);
        EXPECT_EQ(c.dh_L, 0.0);
        EXPECT_EQ(c.cp_F, 0.2401);
        // The starting charges are the whole inner volume times a fixed figure for each zone, with
        // no division between the zones. For liquid that is about 0.0367 * 62.43 = 2.29. The
        // remaining charge M_0 starts at zero.
        EXPECT_NEAR(c.M_V, kRatedVolume * 0.6243, 1e-12);
        EXPECT_NEAR(c.M_TP, kRatedVolume * 4.9944, 1e-12);
        EXPECT_NEAR(c.M_L, kRatedVolume * 62.43, 1e-12);
        EXPECT_EQ(c.M_0, 0.0);
        EXPECT_EQ(c.phi, 1.0);
        // The backup starts in the state InitCoefficients gives: zero in the first seventeen
        // places and a phi of 1. It holds no fitted values until the first refit moves the old
        // coefficients into it.
        for (int k = 0; k < 17; ++k) EXPECT_EQ(w.Sections[0].Backup[k], 0.0) << k;
        EXPECT_EQ(w.Sections[0].Backup.phi, 1.0);
        EXPECT_EQ(w.Sections[0].ZoneMode, 0);
        EXPECT_EQ(w.Sections[0].PreviousHeat, 0.0);
    }
}

TEST(CoilWrapperBuild, ThreeSectionsFromACircuitryFile)
{
    W w;
    // This comes before the build because the build copies the specified state into the sections
    // it creates.
    w.LetSpecifiedState(1);
    ASSERT_EQ(BuildThree(w), 0) << HXErrLog.GetText();
    EXPECT_EQ(w.GetSectionCount(), 3);
    EXPECT_EQ(w.GetReducedRows(), 29);
    EXPECT_EQ(w.GetNodeCount(), 3);
    for (const W::Section& s : w.Sections) {
        // phi is the share of the outside flow that a section takes, so three like sections start
        // with a third each.
        EXPECT_NEAR(s.Coefficients.phi, 1.0 / 3.0, 1e-15);
        EXPECT_EQ(s.ZoneMode, 1) << "the specified state sets every zone mode";
    }
}

// One input that BuildCoil must refuse. Mode selects how Circuitry is read, as text for 1 and as a
// file name for 0, and Message is the end of the expected log row after the method's name.
struct BuildFault {
    std::string Name;
    std::uint8_t Mode;
    std::string Circuitry;
    std::string Geometry;
    const char* Message;
};

// GoogleTest finds this overload through the argument's type and prints the case name in a
// failure, where it would otherwise dump the bytes of the struct.
void PrintTo(const BuildFault& f, std::ostream* os) { *os << f.Name; }

class CoilWrapperBuildFault : public ::testing::TestWithParam<BuildFault> {};

TEST_P(CoilWrapperBuildFault, ReturnsMinusOneWithARow)
{
    const BuildFault& f = GetParam();
    W w;
    w.LetCircuitryMode(f.Mode);
    // The log is shared by the whole program, so it is emptied first. Otherwise the row and the
    // flag checked below could come from an earlier build.
    HXErrLog.Reset();
    EXPECT_EQ(w.BuildCoil(0, -1, f.Circuitry, f.Geometry), -1);
    EXPECT_THAT(HXErrLog.GetText(), HasSubstr(std::string("gCoil_Wrapper::BuildCoil.") + f.Message));
    EXPECT_NE(HXErrLog.ErrFlag, 0);
}

// Each case spoils one input and keeps the other valid, so the message shows which step of the
// build stopped. Setting geometry field 8 to 0 leaves the section without tubes.
INSTANTIATE_TEST_SUITE_P(
    Faults, CoilWrapperBuildFault,
    ::testing::Values(
        BuildFault{"CircuitryStringWithoutItsEnd", 1, "F,0,2,4,1,1,3,5,1,0,0,0,0,0,0,0,0,0,0,0,0",
                   coiltest::RatedGeometryString(), "circuitry build"},
        BuildFault{"MissingCircuitryFile", 0, "no such circuitry.txt", coiltest::RatedGeometryString(),
                   "circuitry build"},
        BuildFault{"GeometryWithoutTubes", 1, coiltest::kRatedCircuitry,
                   coiltest::WithField(coiltest::RatedGeometryString(), 8, "0"), "section geometry"}),
    miratest::NameFrom<&BuildFault::Name>{});

// ---- Reduced rows ---------------------------------------------------------------------

// A built coil whose section and coil-level values carry solving indices
// 0, 1, ... in order (each section's twelve, then fluid flow, pressure
// drop, exit and entering temperature), on the test refrigerant.
class LinkRows {
public:
    // The fluid is handed over before the build. Afterwards the indices run without gaps, giving
    // 12 + 4 = 16 unknowns for one section and 36 + 4 = 40 for three. A failed build is only
    // recorded in ok, since a constructor cannot use the ASSERT macros, so every test checks ok
    // first.
    explicit LinkRows(int sections, std::uint8_t evaporator = 0)
    {
        w.LetSubstance(ZoneTestFluid::kName, &fluid);
        if (sections == 1)
            ok = BuildRated(w, evaporator) == 0;
        else
            ok = BuildThree(w, evaporator) == 0;
        int index = 0;
        for (std::size_t i = 0; i < w.Sections.size(); ++i) {
            W::Section& s = w.Sections[i];
            // The values differ from section to section so that a row reading the wrong section
            // gives a wrong number. The third value of one section equals the second of the next:
            // 115, then 95.
            const double values[W::kSectionValues] = {110.0 - i, 135.0 - 20.0 * i, 115.0 - 20.0 * i, 400.0,
                                                      0.2, 0.5, 0.3, 3000.0, 12000.0, 1500.0, 2.0, 0.4 + i};
            for (int k = 0; k < W::kSectionValues; ++k) s.Values[k] = {values[k], index++};
            // The built value of 1e-20 would make the pressure-drop rows practically blind to the
            // flow, and their flow partials would go untested. With these, the fluid drop term is
            // 2e-9 * 20000^2 = 0.8.
            s.Coefficients.k_R = 1e-5;
            s.Coefficients.k_F = 2e-9;
        }
        // The four coil-level values come after the last section, at 12 to 15 for one section and
        // at 36 to 39 for three.
        w.FluidFlow = {20000.0, index++};
        w.FluidDP = {0.3, index++};
        w.FluidExitT = {95.0, index++};
        w.FluidInletT = {85.0, index++};
        unknowns = index;
    }
    // Writes a trial point into the link by index. Unlike LetSolvingValues it also sets the
    // entering temperature, so that column can be differenced too. Every index must be zero or
    // more, so a test that sets one to -1 must not call this or State afterwards.
    void Load(std::span<const double> x)
    {
        for (W::Section& s : w.Sections)
            for (W::SolvingValue& v : s.Values) v.Value = x[v.Index];
        for (W::SolvingValue* v : {&w.FluidFlow, &w.FluidDP, &w.FluidExitT, &w.FluidInletT}) v->Value = x[v->Index];
    }
    // The inverse of Load: the current values laid out by index, used as the base point for the
    // differences.
    std::vector<double> State() const
    {
        std::vector<double> x(unknowns);
        for (const W::Section& s : w.Sections)
            for (const W::SolvingValue& v : s.Values) x[v.Index] = v.Value;
        for (const W::SolvingValue* v : {&w.FluidFlow, &w.FluidDP, &w.FluidExitT, &w.FluidInletT})
            x[v->Index] = v->Value;
        return x;
    }
    // Pushes the rows at the current values. The five spare places let a surplus row show up in
    // pushed, while the returned vector holds only the rows the link declares.
    std::vector<double> Rows(int& pushed)
    {
        ResidualVector rv;
        rv.Allocate(w.GetReducedRows() + 5);
        w.PushResiduals(rv);
        pushed = rv.GetRow();
        std::vector<double> r(static_cast<std::size_t>(w.GetReducedRows()));
        for (std::size_t i = 0; i < r.size(); ++i) r[i] = rv.GetResidual(static_cast<int>(i));
        return r;
    }
    // Pushes the partials into a matrix with one column per unknown and copies out the declared
    // rows. Clearing first matters because the link writes only the entries it has, and the others
    // must read as zero. The number of unknowns exceeds the rows in both coils, 16 against 11 and
    // 40 against 29.
    comptest::Matrix Partials(int& advanced)
    {
        PartialMatrix pm;
        pm.Allocate(unknowns);
        pm.Zero();
        w.PushPartials(pm);
        advanced = pm.GetRow();
        comptest::Matrix m(static_cast<std::size_t>(w.GetReducedRows()), std::vector<double>(unknowns, 0.0));
        for (int e = 0; e < w.GetReducedRows(); ++e)
            for (int v = 0; v < unknowns; ++v) m[e][v] = pm.GetPartial(e, v);
        return m;
    }

    // Declared before the link, which was given its address. Members are destroyed in reverse
    // order, so the fluid outlives the link. For the same reason a LinkRows should not be copied,
    // as the copy's link would still refer to the first object's fluid.
    ZoneTestFluid fluid;
    W w;
    bool ok = false;
    int unknowns = 0;
};

// Rows is the expected count, 9 * Sections + 2.
struct RowsCase {
    std::string Name;
    int Sections;
    std::uint8_t Evaporator;
    int Rows;
};

void PrintTo(const RowsCase& c, std::ostream* os) { *os << c.Name; }

class CoilWrapperRows : public ::testing::TestWithParam<RowsCase> {};

TEST_P(CoilWrapperRows, CountsAndPartialsThroughTheSolvingIndices)
{
    const RowsCase& c = GetParam();
    // The counts are checked before the partials, so a wrong number of rows is reported as such
    // and not as a wrong derivative.
    LinkRows link(c.Sections, c.Evaporator);
    ASSERT_TRUE(link.ok) << HXErrLog.GetText();
    ASSERT_EQ(link.w.GetReducedRows(), c.Rows);
    int pushed = 0;
    const std::vector<double> r = link.Rows(pushed);
    EXPECT_EQ(pushed, c.Rows);
    int advanced = 0;
    const comptest::Matrix analytic = link.Partials(advanced);
    EXPECT_EQ(advanced, c.Rows);

    // Each section's TSIN enters its energy rows through forward differences
    // of the saturated enthalpies.
    comptest::PartialsOptions o;
    // The check has to step TSIN forward by the model's own step. A central difference would
    // differ from the model's one-sided slope by its truncation error and could fail a correct
    // partial.
    for (const W::Section& s : link.w.Sections)
        o.Forward.push_back({s.Values[W::kTSIN].Index, ThreePhaseModel::kTsinStep, {}});
    // Each evaluation loads the trial point and pushes all rows again, so the link is left holding
    // the last point tried, not the one it was built with.
    const comptest::PartialsReport report = comptest::CompareJacobian(
        analytic,
        [&link](std::span<const double> x) {
            link.Load(x);
            int n = 0;
            return link.Rows(n);
        },
        link.State(), o);
    EXPECT_TRUE(report.Ok) << report.Message;
}

INSTANTIATE_TEST_SUITE_P(Coils, CoilWrapperRows,
                         ::testing::Values(RowsCase{"OneSectionCondenser", 1, 0, 11},
                                           RowsCase{"OneSectionEvaporator", 1, 1, 11},
                                           RowsCase{"ThreeSectionsCondenser", 3, 0, 29},
                                           RowsCase{"ThreeSectionsEvaporator", 3, 1, 29}),
                         miratest::NameFrom<&RowsCase::Name>{});

// The coil-level rows of three sections by hand: the fluid pressure drop
// over the whole flow, and the fluid energy against the refrigerant heat
// of all three sections, taken from the section values themselves.
TEST(CoilWrapperRowsByHand, TheCoilLevelRowsCarryEverySectionsHeat)
{
    LinkRows link(3);
    ASSERT_TRUE(link.ok);
    int pushed = 0;
    const std::vector<double> r = link.Rows(pushed);
    ASSERT_EQ(r.size(), 29u);
    const W& w = link.w;
    // The sum is formed from flow and enthalpies, not from the zone heats, which are separate
    // unknowns. It must be positive, or the energy row below would not show that the heat was
    // added.
    double heat = 0.0;
    for (const W::Section& s : w.Sections)
        heat += s.Values[W::kMR].Value * (s.Values[W::kHIN].Value - s.Values[W::kHOUT].Value);
    EXPECT_GT(heat, 0.0);
    const double cp = w.Sections[2].Coefficients.cp_F;
    const double m = w.FluidFlow.Value;
    // The two coil rows follow the 27 section rows. This one should come to 0.3 - 0.8 = -0.5.
    EXPECT_NEAR(r[27], w.FluidDP.Value - 2e-9 * m * m, 1e-12);
    EXPECT_NEAR(r[28], (w.FluidInletT.Value - w.FluidExitT.Value) * m * cp + heat, 1e-6);
    // Within a section's nine rows, number 5 is the balance of the zone areas and number 7 the
    // refrigerant pressure drop. For the last section these are rows 23 and 25.
    for (int i = 0; i < 3; ++i) {
        const W::Section& s = w.Sections[i];
        EXPECT_NEAR(r[9 * i + 5], 1.0 - s.Values[W::kA_V].Value - s.Values[W::kA_TP].Value - s.Values[W::kA_L].Value,
                    1e-15);
        const double MR = s.Values[W::kMR].Value;
        EXPECT_NEAR(r[9 * i + 7], s.Values[W::kDP_R].Value - 1e-5 * MR * MR, 1e-12);
    }
}

TEST(CoilWrapperRowsByHand, OneSectionKeepsItsOwnFluidRows)
{
    LinkRows link(1);
    ASSERT_TRUE(link.ok);
    int pushed = 0;
    const std::vector<double> r = link.Rows(pushed);
    const W& w = link.w;
    const W::Section& s = w.Sections[0];
    // The capacity flow of the section's share: 20000 * 0.2401 * 1 = 4802. With the fluid warming
    // from 85 to 95, the fluid part of the energy row is -48020.
    const double CF = w.FluidFlow.Value * s.Coefficients.cp_F * s.Coefficients.phi;
    EXPECT_NEAR(r[10],
                (w.FluidInletT.Value - w.FluidExitT.Value) * CF +
                    s.Values[W::kMR].Value * (s.Values[W::kHIN].Value - s.Values[W::kHOUT].Value),
                1e-6);
    EXPECT_NEAR(r[9], w.FluidDP.Value - 2e-9 * w.FluidFlow.Value * w.FluidFlow.Value, 1e-12);
    // One section pushed alone gives the same rows.
    ResidualVector rv;
    // With a single section the section push includes the fluid rows, so it fills all 11. The same
    // arithmetic runs on both paths, hence the exact comparison. Section 1 does not exist and is
    // refused.
    rv.Allocate(11);
    ASSERT_EQ(link.w.PushSectionResiduals(rv, 0), 0);
    for (int i = 0; i < 11; ++i) EXPECT_EQ(rv.GetResidual(i), r[i]) << i;
    EXPECT_EQ(link.w.PushSectionResiduals(rv, 1), -1);
}

TEST(CoilWrapperRowsByHand, NegativeSolvingIndicesAreLeftOut)
{
    LinkRows link(3);
    ASSERT_TRUE(link.ok);
    int advanced = 0;
    const comptest::Matrix full = link.Partials(advanced);
    // The column numbers are saved here because the indices are overwritten with -1 before the
    // second push.
    const int area = link.w.Sections[1].Values[W::kA_TP].Index;
    const int drop = link.w.FluidDP.Index;
    // Absolute values keep entries of opposite sign from cancelling. If either column were zero to
    // begin with, finding it empty later would prove nothing.
    double areaSum = 0.0;
    double dropSum = 0.0;
    for (const auto& row : full) {
        areaSum += std::fabs(row[area]);
        dropSum += std::fabs(row[drop]);
    }
    ASSERT_GT(areaSum, 0.0);
    ASSERT_GT(dropSum, 0.0);
    link.w.Sections[1].Values[W::kA_TP].Index = -1;
    link.w.FluidDP.Index = -1;
    const comptest::Matrix part = link.Partials(advanced);
    // A negative index drops the column but not the equation, so the row counter still moves by
    // 29. All other entries must stay exactly the same.
    EXPECT_EQ(advanced, 29);
    for (std::size_t e = 0; e < full.size(); ++e)
        for (int v = 0; v < link.unknowns; ++v)
            EXPECT_EQ(part[e][v], v == area || v == drop ? 0.0 : full[e][v]) << "row " << e << " column " << v;
}

TEST(CoilWrapperRowsByHand, AnUnbuiltLinkPushesNothing)
{
    // Both pushes must fail before they move the row counters, or the equations of whatever is
    // pushed next would land in shifted rows.
    W w;
    ResidualVector rv;
    rv.Allocate(11);
    PartialMatrix pm;
    pm.Allocate(11);
    HXErrLog.Reset();
    EXPECT_EQ(w.PushResiduals(rv), -1);
    EXPECT_EQ(w.PushPartials(pm), -1);
    EXPECT_EQ(rv.GetRow(), 0);
    EXPECT_EQ(pm.GetRow(), 0);
    EXPECT_THAT(HXErrLog.GetText(), HasSubstr("gCoil_Wrapper::PushResiduals.coil not built"));
    EXPECT_EQ(w.LoadSection(0), -1);
}

TEST(CoilWrapperRowsByHand, LoadSectionHandsTheSectionToTheModel)
{
    LinkRows link(3);
    ASSERT_TRUE(link.ok);
    W& w = link.w;
    // Differs from the three-zone mode 0, so the check shows that the section's own mode was
    // carried over. The outside fluid values, in contrast, come from the coil and are the same for
    // each section.
    w.Sections[1].ZoneMode = -1;
    ASSERT_EQ(w.LoadSection(1), 0);
    EXPECT_EQ(w.ZoneMode, -1);
    const ThreePhaseState& s = w.GetStates();
    EXPECT_EQ(s.TSIN, w.Sections[1].Values[W::kTSIN].Value);
    EXPECT_EQ(s.CHARGE, w.Sections[1].Values[W::kCHARGE].Value);
    EXPECT_EQ(s.TI_FLD, w.FluidInletT.Value);
    EXPECT_EQ(s.m_F, w.FluidFlow.Value);
    EXPECT_EQ(s.TO_FLD, w.FluidExitT.Value);
    EXPECT_EQ(w.GetParameters().k_R, w.Sections[1].Coefficients.k_R);
    // Coolant tubes carry a liquid only.
    w.CoolantTubes = 1;
    ASSERT_EQ(w.LoadSection(2), 0);
    EXPECT_EQ(w.ZoneMode, -1);
}

TEST(CoilWrapperRowsByHand, SolvingValuesComeFromTheVectorByIndex)
{
    LinkRows link(3);
    ASSERT_TRUE(link.ok);
    W& w = link.w;
    std::vector<double> x(static_cast<std::size_t>(link.unknowns));
    // Each entry tells its own position: a value of 1005 can only have come from index 5.
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = 1000.0 + i;
    const double inlet = w.FluidInletT.Value;
    // An index of -1 marks a value that is not solved for. It must keep what it has, here -7, and
    // the vector must not be read at that index.
    w.Sections[0].Values[W::kQ_L].Index = -1;
    w.Sections[0].Values[W::kQ_L].Value = -7.0;
    ASSERT_EQ(w.LetSolvingValues(x), 0);
    EXPECT_EQ(w.Sections[2].Values[W::kHOUT].Value, 1000.0 + w.Sections[2].Values[W::kHOUT].Index);
    EXPECT_EQ(w.FluidFlow.Value, 1000.0 + w.FluidFlow.Index);
    EXPECT_EQ(w.FluidExitT.Value, 1000.0 + w.FluidExitT.Index);
    EXPECT_EQ(w.FluidInletT.Value, inlet) << "the entering temperature is not taken";
    EXPECT_EQ(w.Sections[0].Values[W::kQ_L].Value, -7.0);
    double dFlow = 0.0;
    double dIn = 0.0;
    double dOut = 0.0;
    // The heat a section gives to its node is the flow times the enthalpy drop. Its slope with the
    // flow is therefore the drop itself, and its slope with the entering enthalpy is the flow.
    ASSERT_EQ(w.GetNodePartials(1, dFlow, dIn, dOut), 0);
    EXPECT_EQ(dIn, w.Sections[1].Values[W::kMR].Value);
    EXPECT_EQ(dFlow, w.Sections[1].Values[W::kHIN].Value - w.Sections[1].Values[W::kHOUT].Value);
}

// ---- Refit ------------------------------------------------------------------------

W::SectionResults Results(double heat, double drop)
{
    // Only heat and drop vary between calls, since they alone decide the deviation. The other
    // values are fixed and mostly unlike the defaults, so a coefficient taken from here can be
    // recognised. The fractions 0.2 and 0.1 keep the refit in three zones, and a drop of 2 gives 2
    // / 160000 = 1.25e-5 per flow squared.
    W::SectionResults r;
    r.Heat = heat;
    r.PressureDrop = drop;
    r.VapourFraction = 0.2;
    r.LiquidFraction = 0.1;
    r.DropPerFlowSquared = drop / (400.0 * 400.0);
    r.ZoneEffectiveness[0] = 1.1;
    r.ZoneEffectiveness[1] = 0.8;
    r.ZoneEffectiveness[2] = 0.5;
    r.Effectiveness = 0.7;
    r.ZoneUA[0] = 900.0;
    r.ZoneUA[1] = 800.0;
    r.ZoneUA[2] = 700.0;
    r.UA = 1500.0;
    r.VapourShift = 0.2;
    r.LiquidShift = -0.1;
    r.ZoneCharge[0] = 0.01;
    r.ZoneCharge[1] = 0.1;
    r.ZoneCharge[2] = 0.5;
    r.RemainingCharge = 0.02;
    r.LengthShare = 1.0;
    r.FluidDropPerFlowSquared = 1e-9;
    r.FluidSpecificHeat = 0.2405;
    return r;
}

// The heat that is `deviation` away from `previous` by the link's measure.
double HeatAt(double previous, double deviation)
{
    // Solves 2 * (new - old) / (new + old) = deviation for the new value. From 10000 with 0.004 it
    // gives about 10040.08: the difference of 40.08 over the mean of 10020.04 is 0.004. It serves
    // for pressure drops as well. The deviation must stay below 2, where the divisor reaches zero.
    return previous * (1.0 + deviation / 2.0) / (1.0 - deviation / 2.0);
}

TEST(CoilWrapperRefit, DeviationIsTheLargerRelativeChange)
{
    // The measure is the difference over the mean of the two values, here 2000 / 11000 = 0.18. The
    // pressure drop counts a tenth, so going from 2 to 3 gives 0.4 / 10 = 0.04. A previous value
    // of zero gives 2, and two zeros give 0 in place of 0 / 0.
    EXPECT_DOUBLE_EQ(W::SectionDeviation(12000.0, 10000.0, 2.0, 2.0), 2.0 * 2000.0 / 22000.0);
    EXPECT_DOUBLE_EQ(W::SectionDeviation(10000.0, 10000.0, 3.0, 2.0), 2.0 / 5.0 / 10.0);
    EXPECT_DOUBLE_EQ(W::SectionDeviation(5000.0, 0.0, 2.0, 0.0), 2.0) << "the first run after the build";
    EXPECT_EQ(W::SectionDeviation(0.0, 0.0, 0.0, 0.0), 0.0) << "an unfed section does not change";
    // Broken numbers must come through and not be lost in the choice of the larger value, because
    // RefitSections relies on this to fail. With 5 and -5 the sum is zero, so the quotient is not
    // finite.
    EXPECT_TRUE(std::isnan(W::SectionDeviation(std::nan(""), 10000.0, 2.0, 2.0)));
    EXPECT_FALSE(std::isfinite(W::SectionDeviation(5.0, -5.0, 2.0, 2.0)));
    EXPECT_NEAR(W::SectionDeviation(HeatAt(10000.0, 0.004), 10000.0, 1.0, 1.0), 0.004, 1e-15);
}

TEST(CoilWrapperRefit, TheFirstRefitChangesAndAnEqualOneDoesNot)
{
    LinkRows link(1);
    ASSERT_TRUE(link.ok);
    W& w = link.w;
    // A factor other than 1 makes the scaling visible: charges are multiplied by 2 and
    // pressure-drop coefficients divided by 4, so 1.25e-5 becomes 3.125e-6.
    w.CircuitScale = 2.0;
    const ThreePhaseCoefficients built = w.Sections[0].Coefficients;
    testing::internal::CaptureStdout();
    // The previous heat is still zero after the build, so the deviation is 2 and the section
    // counts as changed at any tolerance. The refit prints the deviation, which is why the output
    // is captured.
    EXPECT_EQ(w.RefitSections({Results(8000.0, 2.0)}), 1);
    EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("Update Dev: 2\n\n"));
    const ThreePhaseCoefficients& c = w.Sections[0].Coefficients;
    EXPECT_EQ(c.eps_V, 1.1);
    EXPECT_EQ(c.eps_TP, 0.8);
    EXPECT_EQ(c.UA_1, 1500.0);
    EXPECT_EQ(c.M_V, 0.02) << "zone charges times the circuit scale";
    EXPECT_EQ(c.M_0, 0.04);
    EXPECT_EQ(c.k_R, 2.0 / (400.0 * 400.0) / 4.0) << "pressure-drop coefficients over its square";
    EXPECT_EQ(c.k_F, 1e-9 / 4.0);
    EXPECT_EQ(c.cp_F, 0.2405);
    EXPECT_EQ(c.phi, 1.0);
    // The coefficients in use before the refit are saved as the backup before the new ones are
    // written.
    for (int k = 0; k < ThreePhaseCoefficients::kCount; ++k) EXPECT_EQ(w.Sections[0].Backup[k], built[k]) << k;
    EXPECT_EQ(w.Sections[0].PreviousHeat, 8000.0);
    EXPECT_EQ(w.Sections[0].PreviousDP, 2.0);

    // The same heat and drop with other fitted values: unchanged, and the
    // coefficients of the first refit are restored.
    W::SectionResults again = Results(8000.0, 2.0);
    // Shows which set survives. The heat and drop give a deviation of 0, so the 1.5 is dropped and
    // the 1.1 of the first refit stays.
    again.ZoneEffectiveness[0] = 1.5;
    const ThreePhaseCoefficients first = w.Sections[0].Coefficients;
    testing::internal::CaptureStdout();
    EXPECT_EQ(w.RefitSections({again}), 0);
    testing::internal::GetCapturedStdout();
    for (int k = 0; k < ThreePhaseCoefficients::kCount; ++k) EXPECT_EQ(w.Sections[0].Coefficients[k], first[k]) << k;
    EXPECT_EQ(w.Sections[0].Deviation, 0.0);
}

// One deviation set against the tolerance at a given outer iteration, with or without blending.
// Changed is the expected verdict.
struct ThresholdCase {
    std::string Name;
    double HeatDeviation;
    double DropDeviation;  // relative change of the pressure drop (counts a tenth)
    int OuterIteration;
    bool Blend;
    bool Changed;
};

void PrintTo(const ThresholdCase& c, std::ostream* os) { *os << c.Name; }

class CoilWrapperThreshold : public ::testing::TestWithParam<ThresholdCase> {};

TEST_P(CoilWrapperThreshold, ChangedAgainstTheScaledTolerance)
{
    const ThresholdCase& t = GetParam();
    LinkRows link(1);
    ASSERT_TRUE(link.ok);
    W& w = link.w;
    W::Section& s = w.Sections[0];
    // Setting the previous values by hand replaces a first refit, so the deviation is exactly the
    // one the case names.
    s.PreviousHeat = 10000.0;
    s.PreviousDP = 2.0;
    s.Blend = t.Blend ? 1 : 0;
    w.OuterIteration = t.OuterIteration;
    const ThreePhaseCoefficients before = s.Coefficients;
    testing::internal::CaptureStdout();
    const int result = w.RefitSections({Results(HeatAt(10000.0, t.HeatDeviation), HeatAt(2.0, t.DropDeviation))});
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, t.Changed ? 1 : 0);
    EXPECT_NEAR(s.Deviation, std::max(t.HeatDeviation, t.DropDeviation / 10.0), 1e-12);
    // Unchanged must mean that the old coefficients are back. A condenser starts with an eps_V of
    // 1.2, and neither the new 1.1 nor the blended 1.15 equals it, so one coefficient is enough to
    // tell.
    EXPECT_EQ(s.Coefficients.eps_V == before.eps_V, !t.Changed);
}

// The cases bracket the tolerance. At the start it lies between 0.0008 and 0.002, and blending
// moves it between 0.002 and 0.004. After iteration 35 it rises above 0.004, and after 45 above
// 0.008. A drop change of 0.02 counts as 0.002.
INSTANTIATE_TEST_SUITE_P(
    Cases, CoilWrapperThreshold,
    ::testing::Values(ThresholdCase{"Heat0p004AtIteration35", 0.004, 0.0, 35, false, true},
                      ThresholdCase{"Heat0p004AtIteration36", 0.004, 0.0, 36, false, false},
                      ThresholdCase{"Heat0p008AtIteration45", 0.008, 0.0, 45, false, true},
                      ThresholdCase{"Heat0p008AtIteration46", 0.008, 0.0, 46, false, false},
                      ThresholdCase{"Heat0p002AtTheStart", 0.002, 0.0, 0, false, true},
                      ThresholdCase{"Heat0p0008AtTheStart", 0.0008, 0.0, 0, false, false},
                      ThresholdCase{"Heat0p002Blended", 0.002, 0.0, 0, true, false},
                      ThresholdCase{"Heat0p004Blended", 0.004, 0.0, 0, true, true},
                      ThresholdCase{"Heat0p004BlendedAtIteration40", 0.004, 0.0, 40, true, false},
                      ThresholdCase{"Drop0p02AtTheStart", 0.0, 0.02, 0, false, true},
                      ThresholdCase{"Drop0p008AtTheStart", 0.0, 0.008, 0, false, false}),
    miratest::NameFrom<&ThresholdCase::Name>{});

TEST(CoilWrapperRefit, SeveralSectionsChangeWhenAnyOneDoes)
{
    LinkRows link(3);
    ASSERT_TRUE(link.ok);
    W& w = link.w;
    for (W::Section& s : w.Sections) {
        s.PreviousHeat = 10000.0;
        s.PreviousDP = 2.0;
    }
    // The drop stays at its previous value, so the deviation comes from the heat alone.
    const auto at = [](double d) { return Results(HeatAt(10000.0, d), 2.0); };
    testing::internal::CaptureStdout();
    // Only the first section moves; the last one does not.
    EXPECT_EQ(w.RefitSections({at(0.05), at(0.0), at(0.0)}), 1);
    EXPECT_EQ(w.RefitSections({at(0.05), at(0.0), at(0.0)}), 0) << "the same results again";
    testing::internal::GetCapturedStdout();
}

TEST(CoilWrapperRefit, ABlendedSectionRaisesTheFactorForTheLaterOnes)
{
    LinkRows link(3);
    ASSERT_TRUE(link.ok);
    W& w = link.w;
    for (W::Section& s : w.Sections) {
        s.PreviousHeat = 10000.0;
        s.PreviousDP = 2.0;
    }
    // Sections are refitted in order and the raised factor carries over to those behind. Placing
    // the blended section in the middle shows both sides: the same 0.002 counts as a change in
    // front of it and not behind it.
    w.Sections[1].Blend = 1;
    const auto at = [](double d) { return Results(HeatAt(10000.0, d), 2.0); };
    std::vector<W::SectionResults> r = {at(0.002), at(0.05), at(0.002)};
    const ThreePhaseCoefficients old1 = w.Sections[1].Coefficients;
    const ThreePhaseCoefficients old2 = w.Sections[2].Coefficients;
    testing::internal::CaptureStdout();
    EXPECT_EQ(w.RefitSections(r), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(w.Sections[0].Coefficients.eps_V, 1.1) << "before the blended section: factor 1, changed";
    // The blended section averages every coefficient and has three zones.
    EXPECT_DOUBLE_EQ(w.Sections[1].Coefficients.eps_V, 0.5 * (old1.eps_V + 1.1));
    EXPECT_DOUBLE_EQ(w.Sections[1].Coefficients.UA_L, 0.5 * (old1.UA_L + 700.0));
    EXPECT_DOUBLE_EQ(w.Sections[1].Coefficients.M_L, 0.5 * (old1.M_L + 0.5));
    EXPECT_DOUBLE_EQ(w.Sections[1].Coefficients.phi, 0.5 * (old1.phi + 1.0));
    EXPECT_EQ(w.Sections[1].ZoneMode, 0);
    // After it the factor is 3: 0.002 is no change.
    for (int k = 0; k < ThreePhaseCoefficients::kCount; ++k)
        EXPECT_EQ(w.Sections[2].Coefficients[k], old2[k]) << k;
}

TEST(CoilWrapperRefit, AnUnfedSectionCountsAsUnchanged)
{
    LinkRows link(3);
    ASSERT_TRUE(link.ok);
    W& w = link.w;
    // Zero heat and drop against previous values that are still zero from the build would be 0 /
    // 0. The measure gives 0, so this section neither fails the refit nor holds it at changed.
    const W::SectionResults unfed = Results(0.0, 0.0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(w.RefitSections({Results(8000.0, 2.0), unfed, Results(7000.0, 1.5)}), 1);
    EXPECT_EQ(w.Sections[1].Deviation, 0.0);
    EXPECT_EQ(w.RefitSections({Results(8000.0, 2.0), unfed, Results(7000.0, 1.5)}), 0);
    testing::internal::GetCapturedStdout();
}

TEST(CoilWrapperRefit, ADeviationThatIsNotFiniteFailsTheRefit)
{
    LinkRows link(3);
    ASSERT_TRUE(link.ok);
    W& w = link.w;
    // Chosen so that the -5000 given to the middle section makes the sum zero and the deviation
    // infinite, while the sections on both sides have ordinary results.
    for (W::Section& s : w.Sections) s.PreviousHeat = 5000.0;
    const ThreePhaseCoefficients old2 = w.Sections[2].Coefficients;
    HXErrLog.Reset();
    testing::internal::CaptureStdout();
    EXPECT_EQ(w.RefitSections({Results(6000.0, 2.0), Results(-5000.0, 2.0), Results(6000.0, 2.0)}), -1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(w.Sections[1].Coefficients.eps_V, 1.1) << "the failing section keeps its new coefficients";
    EXPECT_EQ(w.Sections[2].Coefficients.eps_V, old2.eps_V) << "later sections are not refitted";
    EXPECT_THAT(HXErrLog.GetText(), HasSubstr("gCoil_Wrapper::RefitSection.deviation of section 1"));
    // A heat that is not a number fails in the first section already. The last call fails because
    // there must be one result for each section.
    EXPECT_EQ(w.RefitSections({Results(std::nan(""), 2.0), Results(1.0, 1.0), Results(1.0, 1.0)}), -1);
    EXPECT_EQ(w.RefitSections({Results(1.0, 1.0)}), -1) << "one result for three sections";
}

// One set of zone results with the zone mode and coefficients the refit should derive from it.
// Modes are 1 for all vapour, 0 for three zones and -1 for all liquid, which is why -2 stands for
// no specified state.
struct ZoneModeCase {
    std::string Name;
    double VapourFraction;
    double LiquidFraction;
    double ZoneEffectiveness[3];
    double ZoneUA[3];
    int Specified;  // -2: none
    int Mode;
    double Effectiveness[4];  // eps_V, eps_TP, eps_L, eps_1 expected
    double UA[4];
};

void PrintTo(const ZoneModeCase& c, std::ostream* os) { *os << c.Name; }

class CoilWrapperZoneMode : public ::testing::TestWithParam<ZoneModeCase> {};

TEST_P(CoilWrapperZoneMode, TheRefitChoosesTheZonesAndTheirCoefficients)
{
    const ZoneModeCase& z = GetParam();
    LinkRows link(1);
    ASSERT_TRUE(link.ok);
    W& w = link.w;
    // Set after the build here, so it is the refit that has to apply it.
    if (z.Specified != -2) w.LetSpecifiedState(z.Specified);
    W::SectionResults r = Results(8000.0, 2.0);
    r.VapourFraction = z.VapourFraction;
    r.LiquidFraction = z.LiquidFraction;
    for (int k = 0; k < 3; ++k) {
        r.ZoneEffectiveness[k] = z.ZoneEffectiveness[k];
        r.ZoneUA[k] = z.ZoneUA[k];
    }
    testing::internal::CaptureStdout();
    // A fresh link has no previous heat, so this refit always counts as changed and the new
    // coefficients stay to be checked.
    ASSERT_EQ(w.RefitSections({r}), 1);
    testing::internal::GetCapturedStdout();
    const ThreePhaseCoefficients& c = w.Sections[0].Coefficients;
    EXPECT_EQ(w.Sections[0].ZoneMode, z.Mode);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(c[k], z.Effectiveness[k]) << "effectiveness " << k;
        EXPECT_EQ(c[4 + k], z.UA[k]) << "UA " << k;
    }
}

// A share of 0.996 counts as the whole section, and the overall 0.7 and 1500 then fill every zone.
// Otherwise a value of zero or less is replaced from the neighbouring zone: with only vapour
// valid, all three zones get 1.1 and 900. A specified state changes the mode alone and leaves the
// zone values as fitted.
INSTANTIATE_TEST_SUITE_P(
    Cases, CoilWrapperZoneMode,
    ::testing::Values(
        ZoneModeCase{"ThreeZones", 0.2, 0.1, {1.1, 0.8, 0.5}, {900, 800, 700}, -2, 0, {1.1, 0.8, 0.5, 0.7},
                     {900, 800, 700, 1500}},
        ZoneModeCase{"AllVapour", 0.996, 0.0, {1.1, 0.8, 0.5}, {900, 800, 700}, -2, 1, {0.7, 0.7, 0.7, 0.7},
                     {1500, 1500, 1500, 1500}},
        ZoneModeCase{"AllLiquid", 0.0, 0.996, {1.1, 0.8, 0.5}, {900, 800, 700}, -2, -1, {0.7, 0.7, 0.7, 0.7},
                     {1500, 1500, 1500, 1500}},
        ZoneModeCase{"NoTwoPhaseZoneBorrowsFromTheVapour", 0.5, 0.5, {1.1, 0.0, -1.0}, {900, -3, 0}, -2, 0,
                     {1.1, 1.1, 1.1, 0.7}, {900, 900, 900, 1500}},
        ZoneModeCase{"NoLiquidZoneBorrowsFromTheTwoPhase", 0.5, 0.0, {1.1, 0.8, 0.0}, {900, 800, 0}, -2, 0,
                     {1.1, 0.8, 0.8, 0.7}, {900, 800, 800, 1500}},
        ZoneModeCase{"SpecifiedLiquidOverridesThreeZones", 0.2, 0.1, {1.1, 0.8, 0.5}, {900, 800, 700}, -1, -1,
                     {1.1, 0.8, 0.5, 0.7}, {900, 800, 700, 1500}}),
    miratest::NameFrom<&ZoneModeCase::Name>{});

// ---- Refrigerant identification ------------------------------------------------------------

class NamedFluid : public coiltest::ZoneTestFluid {
public:
    // Gives the test fluid a name of its own, which identification looks at as well as the name
    // passed in.
    explicit NamedFluid(const std::string& name) { UserFluidName = name; }
};

// A given name, the name the fluid object carries, and the return value and code expected from the
// pair.
struct RefrigerantCase {
    std::string Name;
    std::string Given;
    const char* ObjectName;  // nullptr: the object has no name of its own
    int Result;
    int Code;
};

void PrintTo(const RefrigerantCase& c, std::ostream* os) { *os << c.Name; }

class CoilWrapperRefrigerant : public ::testing::TestWithParam<RefrigerantCase> {};

TEST_P(CoilWrapperRefrigerant, CodeOfTheName)
{
    const RefrigerantCase& c = GetParam();
    // User fluids are numbered from 1000 by their place in this list, so MyBlendA is 1000 and
    // MyBlendB is 1001.
    RefrDefinition.UserFluidNames() = {"MyBlendA", "MyBlendB"};
    // The text NNN is what marks an object without a name, and the given name is then used.
    NamedFluid fluid(c.ObjectName != nullptr ? c.ObjectName : "NNN");
    W w;
    // A code that none of the cases expects, so the check shows that it was overwritten. A failed
    // search also writes one, 410, and still keeps the fluid pointer.
    w.TubeFluidCode = 12345;
    testing::internal::CaptureStdout();
    EXPECT_EQ(w.IdentifyRefrTables(c.Given, &fluid), c.Result);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(w.TubeFluidCode, c.Code);
    EXPECT_EQ(w.TubeFluid, &fluid);
    EXPECT_EQ(out, c.Result == 0 ? "" : "Failed to Identify Refr Tables, Using R410A Instead !!!\n");
}

// Matching depends on case: R134A and R134a are both known, r134a is not. XL40 and R454A share one
// code. When the object has a name it goes before the given one, so R22 with MyBlendA gives 1000.
INSTANTIATE_TEST_SUITE_P(Names, CoilWrapperRefrigerant,
                         ::testing::Values(RefrigerantCase{"R134A", "R134A", nullptr, 0, 134},
                                           RefrigerantCase{"R134a", "R134a", nullptr, 0, 134},
                                           RefrigerantCase{"r134a", "r134a", nullptr, -1, 410},
                                           RefrigerantCase{"XL40", "XL40", nullptr, 0, 640},
                                           RefrigerantCase{"R454A", "R454A", nullptr, 0, 640},
                                           RefrigerantCase{"CO2", "CO2", nullptr, 0, 744},
                                           RefrigerantCase{"AmmoniaWater", "AMMONIAWATER", nullptr, 0, -201},
                                           RefrigerantCase{"SecondUserFluid", "MyBlendB", nullptr, 0, 1001},
                                           RefrigerantCase{"TheObjectsNameWins", "R22", "MyBlendA", 0, 1000},
                                           RefrigerantCase{"Unknown", "R999", nullptr, -1, 410}),
                         miratest::NameFrom<&RefrigerantCase::Name>{});

// ---- Setters and getters -----------------------------------------------------------------

TEST(CoilWrapperSetters, SwitchesAndOutsideValues)
{
    LinkRows link(3);
    ASSERT_TRUE(link.ok);
    W& w = link.w;
    w.LetSpecifiedState(-1);
    EXPECT_EQ(w.SpecifiedStateSwitch, 1);
    EXPECT_EQ(w.SpecifiedState, -1);
    // The states run from -1 to 1. A value outside that range switches the specification off and
    // resets the state to 0.
    w.LetSpecifiedState(2);
    EXPECT_EQ(w.SpecifiedStateSwitch, 0);
    EXPECT_EQ(w.SpecifiedState, 0);

    // The getter limits the ratio to 1 and passes smaller values through.
    w.SensibleHeatRatio = 1.3;
    EXPECT_EQ(w.GetSHR(), 1.0);
    w.SensibleHeatRatio = 0.8;
    EXPECT_EQ(w.GetSHR(), 0.8);

    ZoneTestFluid coolant;
    EXPECT_EQ(w.LetCoolantType(7, &coolant), 0);
    EXPECT_EQ(w.TubeFluidCode, 7);
    // Without a fluid object the call fails and clears the pointer, but the code of the earlier
    // coolant stays at 7.
    EXPECT_EQ(w.LetCoolantType(8, nullptr), -1);
    EXPECT_EQ(w.TubeFluidCode, 7);
    EXPECT_EQ(w.TubeFluid, nullptr);

    // The section's flow is set to -10, and a section number past the last one is refused.
    EXPECT_EQ(w.ResetSectionFlow(2), 0);
    EXPECT_EQ(w.Sections[2].Values[W::kMR].Value, -10.0);
    EXPECT_EQ(w.ResetSectionFlow(3), -1);

    w.LetFluidPressureHumidity(14.7, 0.009);
    EXPECT_EQ(w.OutsidePressure, 14.7);
    EXPECT_EQ(w.OutsideHumidity, 0.009);
    // The order of arguments differs from the setter above: here humidity comes before pressure.
    // All are plain doubles, so the compiler would not notice a swap.
    w.LetFluidBoundary(1200.0, 3.0, 0.01, 14.2);
    EXPECT_EQ(w.OutsideVolumeFlow, 1200.0);
    EXPECT_EQ(w.SpareValue, 3.0);
    EXPECT_EQ(w.OutsideHumidity, 0.01);
    EXPECT_EQ(w.OutsidePressure, 14.2);
    w.LetBypassFlowRatio(0.1);
    EXPECT_EQ(w.BypassRatio, 0.1);

    ThreePhaseCoefficients c = w.Sections[0].Coefficients;
    // Clearing works on a copy, so the link's own coefficients stay intact. CopyCoefficients takes
    // the source first and the target second.
    W::InitCoefficients(c);
    for (int k = 0; k < 17; ++k) EXPECT_EQ(c[k], 0.0);
    EXPECT_EQ(c.phi, 1.0);
    W::CopyCoefficients(w.Sections[1].Coefficients, c);
    EXPECT_EQ(c.M_L, w.Sections[1].Coefficients.M_L);
}

TEST(CoilWrapperSetters, GeometryStringsCountTheFailedSections)
{
    W w;
    ASSERT_EQ(BuildThree(w), 0);
    EXPECT_EQ(w.LetTubFinStrings(coiltest::RatedGeometryString(), w.GetCoilID()), 0);
    // The return value is minus the number of sections that refused the geometry, so a string
    // without tubes gives -3 for three sections.
    EXPECT_EQ(w.LetTubFinStrings(coiltest::WithField(coiltest::RatedGeometryString(), 8, "0"), w.GetCoilID()), -3);
    // The sections are released before the coil is deleted, and DeleteCoil must still succeed with
    // none left.
    EXPECT_EQ(w.FreeArrays(), 0);
    EXPECT_TRUE(w.Sections.empty());
    EXPECT_EQ(w.DeleteCoil(), 0);
}

TEST(DebugFlag, AFreshProgramHasItOff)
{
    // Switched on first, so that the 0 afterwards can only come from the reset.
    DebugFlag = 1;
    ResetProgramState();
    EXPECT_EQ(DebugFlag, 0);
}

}  // namespace
