// The vapour-injection compressors: their partials through the shared
// component check at superheated and two-phase injection, the solution
// vector's bounds, the injection rows' edge cases, the typed map reader,
// the speed interpolation, the calibration against a map generated from
// the two-stage relations on the synthetic fluid, and the map refrigerant
// of type 124. Expected values come from the property library at test
// time and from the closed forms of the synthetic fluid.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "base/InstallFolder.h"
#include "components/refrigerant/CompInjection.h"
#include "properties/fluids/RefrObj003.h"
#include "tests/support/ComponentHarness.h"
#include "tests/support/IdealGasVapour.h"
#include "tests/support/SystemRun.h"
#include "tests/support/TestSupport.h"

namespace {

using C1 = Compressor001;
using C2 = CompInjection002;
using C3 = CompInjection003;
using C4 = CompInjection004;
using C5 = CompInjection005;
using C6 = CompInjection006;

// Unit argument of the property calls in this file. With it, temperatures are in F, pressures in
// psi and enthalpies in Btu/lb, the units the component variables set by Place are held in, so the
// two can be compared without conversion.
constexpr int kEnglish = 2;

// R410A of the bundled tables in English units, straight from the fluid
// object.
class R410A {
public:
    // The folder has to be set before LetFluid, which loads the tables from below it. A
    // constructor cannot hold a fatal test assertion, so the outcome goes into ok_ and the
    // fixture's SetUp asserts on it.
    R410A()
    {
        fluid_.LetPath(ReadInstallFolder());
        ok_ = fluid_.LetFluid("R410A") == 0;
    }
    bool Ok() const { return ok_; }
    // Hands out the owned object itself. Components are given its address, so this wrapper has to
    // outlive every component linked to it; as a fixture member it does, since the components are
    // locals of the test bodies.
    RefrObj003& Fluid() { return fluid_; }
    // Quality 1.0 selects the dew side, so this is the pressure whose dew point is T. Tdew below
    // is its inverse, and tests go from one to the other to turn an injection dew point into a
    // pressure and back.
    double Psat(double T) { return fluid_.TXtoP(name_, T, 1.0, kEnglish, -1.0, 0); }
    double Tdew(double P) { return fluid_.PXtoT(name_, P, 1.0, kEnglish, -1.0, 0); }
    double Hvap(double P, double T) { return fluid_.PTtoHvap(name_, P, T, 0.0, kEnglish, -1.0, 0); }
    double Hx(double P, double x) { return fluid_.PXtoH(name_, P, x, kEnglish, -1.0, 0); }
    // The second argument has two meanings by sign: a superheat in F from 0 upwards, or minus a
    // quality below 0. So 5.0 is vapour 5 F above the dew point and -0.5 is a mixture of quality
    // 0.5, the same convention as Sup_Inj.
    double SupSubToH(double P, double v) { return fluid_.PSupSubtoH(name_, P, v, kEnglish, -1.0, 0); }
    double Vph(double P, double h) { return fluid_.PHtoV(name_, P, h, kEnglish, -1.0, 0); }
    // Works in two steps, because entropy is read from a full temperature, quality and pressure
    // state: the state is found from enthalpy and pressure first. HP takes the enthalpy before the
    // pressure, the reverse of this method's arguments.
    double S(double P, double h)
    {
        const TXP s = fluid_.HPtoTXP(HP{h, P}, name_, kEnglish, -1.0);
        return fluid_.PropTXPth(3, s, name_, kEnglish, false, -1.0, 0);
    }
    double Hps(double P, double s) { return fluid_.PStoH(name_, P, s, kEnglish, -1.0, 0); }

private:
    RefrObj003 fluid_;
    std::string name_ = "R410A";
    bool ok_ = false;
};

std::filesystem::path Map(const std::string& name) { return miratest::Fixture("components/maps/" + name); }

// The ok flag is dropped, so an index the component lacks goes unreported here. Place therefore
// looks at the variable count before it writes the variables of the larger classes.
void Set(Component001& c, int i, double x)
{
    bool ok = false;
    c.GetSolvVariable(i, ok).Value = x;
}
double Get(Component001& c, int i)
{
    bool ok = false;
    return c.GetSolvVariable(i, ok).Value;
}
// Returns the variable itself and not just its value, for tests that read the Fixed flag or set
// the transfer mode.
SolvVariable& Var(Component001& c, int i)
{
    bool ok = false;
    return c.GetSolvVariable(i, ok);
}
Parameter& Par(Component001& c, int i)
{
    bool ok = false;
    return c.GetParameter(i, ok);
}

// Binary mode keeps each newline as one character on every platform. The stream closes on return,
// so the map is complete on disk before a component opens it.
void WriteText(const std::filesystem::path& file, const std::string& text)
{
    std::ofstream out(file, std::ios::binary);
    out << text;
}

// Base of the tests on the real refrigerant. It owns what the components only point to, the fluid
// and the error log, and holds a working folder for the length of a test, so map files written
// under current_path() do not meet those of another test.
class OnR410A : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test calls a fluid whose
    // tables did not load.
    void SetUp() override { ASSERT_TRUE(lib_.Ok()) << "no R410A tables below TAVOMIRA"; }

    // A component on R410A (both sides), its map file and parameters set,
    // LetCoefficients run with the expected result.
    template <class T>
    std::unique_ptr<T> Make(const std::filesystem::path& map, int expected = 0, std::function<void(T&)> before = {})
    {
        auto c = std::make_unique<T>();
        Par(*c, C1::Map_File).Description = map.string();
        Par(*c, C1::Stand_Sup).Value = 20.0;
        // is_base_of_v is also true for C5 itself, so both C5 and the classes derived from it get
        // these three map conditions. For the other types the block is discarded at compile time.
        if constexpr (std::is_base_of_v<C5, T>) {
            Par(*c, C5::SUPINJ).Value = 5.0;
            Par(*c, C5::SUBCMAP).Value = 10.0;
            Par(*c, C5::TAPPRMAP).Value = 5.0;
        }
        c->SetFluidObject(&lib_.Fluid(), 0);
        c->SetFluidObject(&lib_.Fluid(), 1);
        c->SetSubstanceName0("R410A");
        c->SetSubstanceName1("R410A");
        c->SetFolder(ReadInstallFolder());
        c->SetErrLog(&log_);
        // Runs after the defaults and just before the map is read, so a test can overwrite or
        // unset a parameter and see how LetCoefficients reacts.
        if (before) before(*c);
        // A fatal assertion is not possible in a function that returns a value. The component is
        // returned after a failed read too, which lets the reader tests look at how many sets were
        // kept.
        EXPECT_EQ(c->LetCoefficients(), expected) << log_.GetText();
        return c;
    }

    // Suction at 45 F dew with 15 F superheat, discharge at 120 F dew,
    // injection at the dew point Ti with superheat `supInj` (minus a quality
    // when negative); the rest near a solution.
    void Place(Component001& c, double supInj, double Ti = 77.5)
    {
        // The saturation pressures come from the dew points, while the solved pressures set below
        // differ a little from them, such as Ps + 0.3. A row that took one for the other would
        // then give a different residual, which would stay hidden if the two were equal.
        const double Ps = lib_.Psat(45.0), Pd = lib_.Psat(120.0), Pi = lib_.Psat(Ti);
        const double hs = lib_.Hvap(Ps, 60.0);
        // The sign of supInj picks the state: 5.0 gives vapour at 77.5 + 5 = 82.5 F for the
        // default dew point, and -0.5 gives a mixture of quality 0.5 at the same pressure.
        const double hi = supInj >= 0.0 ? lib_.Hvap(Pi, Ti + supInj) : lib_.Hx(Pi, -supInj);
        const std::pair<int, double> values[] = {
            {C1::T_Suc_Sat, 45.0}, {C1::T_Dis_Sat, 120.0}, {C1::H_Suc, hs}, {C1::H_Dis, hs + 18.0},
            {C1::Mr, 560.0}, {C1::Power, 3100.0}, {C1::Power_Adj, 1.02}, {C1::Mr_Adj, 0.98},
            {C1::Heat_Gain_Ratio, 0.9}, {C1::P_suc, Ps + 0.3}, {C1::P_dis, Pd - 0.4}, {C1::Mr_adj_sup, 1.01},
            {C1::Superheat, 15.0}, {C2::T_Inj_Sat, Ti}, {C2::P_inj, Pi + 0.2}, {C2::H_inj, hi},
            {C2::Mr_inj, 60.0}, {C2::Mr_tot, 625.0}, {C2::Sup_Inj, supInj}};
        for (const auto& [i, x] : values) Set(c, i, x);
        // The number of variables tells which class is being placed, as the indices beyond the
        // common ones exist only in the larger classes. A component with more than 22 variables
        // gets this value and the two-stage ones as well.
        if (c.GetSolvVariableCount() > 20) Set(c, C3::MRCOND_ADJ, 1.03);
        if (c.GetSolvVariableCount() > 22) {
            // The mixed state is taken 25 F above the injection dew point, well inside the vapour
            // region, so steps in pressure or enthalpy around it do not cross the dew line. The
            // entropies and volumes derived from it are shifted slightly, so that their rows are
            // not already zero.
            const double hm = lib_.Hvap(Pi, Ti + 25.0);
            const std::pair<int, double> more[] = {
                {C4::DISPLVLOW, 0.001273}, {C4::DISPLVHIGH, 0.00097}, {C4::RPM, 3600.0}, {C4::ETAS_L, 0.7},
                {C4::ETAV_L, 0.9}, {C4::ETAS_H, 0.68}, {C4::ETAV_H, 0.85}, {C4::S_suc, lib_.S(Ps, hs) + 0.001},
                {C4::H_l_s, hs + 6.0}, {C4::H_l_dis, hs + 8.5}, {C4::VOL_suc, lib_.Vph(Ps, hs) * 1.01},
                {C4::S_injMIX, lib_.S(Pi, hm) - 0.001}, {C4::h_injMIX, hm}, {C4::H_h_s, hm + 7.0},
                {C4::VOL_injMIX, lib_.Vph(Pi, hm) * 0.99}};
            for (const auto& [i, x] : more) Set(c, i, x);
        }
    }

    R410A lib_;
    ErrLog log_;
    miratest::ScopedWorkDir dir_;
};

// ---- Partials ----------------------------------------------------------------------

double SupInjAllowanceStep(double sup) { return std::fabs(C2::SupInjStep(sup)); }

// Rows of the map part: row 0 with the solved Mr_adj_sup, rows 4 and 5 at
// the solved P_suc (as the map compressors' own check restates them).
void MapRows(comptest::PartialsOptions& o)
{
    // Each entry names a variable, a step and the rows in which the component forms that partial
    // by a forward difference. The check then has to use the same step on the same side, since a
    // central difference of a curved property would differ by more than the tolerance.
    o.Forward.push_back({C1::P_suc, 0.1, {2, 4, 5}});
    o.Forward.push_back({C1::H_Suc, 0.1, {4, 5}});
    o.Forward.push_back({C1::P_dis, 0.1, {3}});
    // The restated row treats Mr_adj_sup as an independent variable: its partial by Mr_adj_sup is
    // Mr_Adj times the map flow, and by Mr it is -1. The check differences this form in place of
    // the row the component pushes.
    o.Restated.push_back({0,
                          [](Component001& c) {
                              // The harness passes the base class. A cast to a reference throws if
                              // the component is not derived from C1, so using this on the wrong
                              // class ends the test and does not read invalid data.
                              auto& k = dynamic_cast<C1&>(c);
                              const double map =
                                  C1::MapValue(k.GetMrCoeffs(), Get(c, C1::T_Suc_Sat), Get(c, C1::T_Dis_Sat));
                              return Get(c, C1::Mr_Adj) * map * Get(c, C1::Mr_adj_sup) - Get(c, C1::Mr);
                          },
                          "flow row with the solved Mr_adj_sup"});
    // One call of DensityCorrection serves both rows: it returns the flow correction for row 4 and
    // writes the superheat for row 5 into sh. The row number is captured by value, so each stored
    // function keeps its own after the loop has moved on.
    for (int row : {4, 5}) {
        o.Restated.push_back({row,
                              [row](Component001& c) {
                                  double sh = 0.0;
                                  const double F =
                                      dynamic_cast<C1&>(c).DensityCorrection(Get(c, C1::P_suc), Get(c, C1::H_Suc), sh);
                                  return row == 4 ? Get(c, C1::Mr_adj_sup) - F : Get(c, C1::Superheat) - sh;
                              },
                              "suction rows at the solved P_suc"});
    }
}

// Rows 0 to 17 of the two-stage model: rows 10 and 12 at the solved
// entropies.
void StageRows(comptest::PartialsOptions& o, RefrPropBase001& f)
{
    // This assigns the list and does not append to it, so entries pushed earlier would be lost.
    // StageRows has to be called before type 96 adds its own entries for row 18. The entropies
    // take a step of 0.01, ten times smaller than the 0.1 of pressures and enthalpies.
    o.Forward = {{C1::P_suc, 0.1, {2, 5, 7, 9}}, {C2::P_inj, 0.1, {3, 6, 8, 10, 11}},
                 {C1::P_dis, 0.1, {4, 12}},      {C1::H_Suc, 0.1, {5, 7, 9}},
                 {C2::H_inj, 0.1, {6}},          {C4::h_injMIX, 0.1, {8, 11}},
                 {C4::S_suc, 0.01, {10}},        {C4::S_injMIX, 0.01, {12}}};
    // The helper refers to the fluid and is copied into both restated rows below, so the fluid
    // must stay alive until the partials have been checked.
    auto h = [&f](double P, double s) { return f.PStoH("R410A", P, s, kEnglish, -1.0, 0); };
    o.Restated.push_back({10, [h](Component001& c) { return h(Get(c, C2::P_inj), Get(c, C4::S_suc)) - Get(c, C4::H_l_s); },
                          "low stage at the solved suction entropy"});
    o.Restated.push_back({12,
                          [h](Component001& c) { return h(Get(c, C1::P_dis), Get(c, C4::S_injMIX)) - Get(c, C4::H_h_s); },
                          "high stage at the solved mixed entropy"});
}

// One run of the partials test. Type picks the class, with 9 for C2, 39 for C3, 95 for C4 and 96
// for C5, and SupInj goes unchanged to Place.
struct PartialsCase {
    const char* Name;
    int Type;
    double SupInj;  // negative: minus a quality
};

// The test framework finds this by argument type and prints the case name in a failure message,
// where it would otherwise dump the bytes of the structure.
void PrintTo(const PartialsCase& c, std::ostream* out) { *out << c.Name; }

class InjectionPartials : public OnR410A, public ::testing::WithParamInterface<PartialsCase> {};

// A typed map of two speeds whose power depends on S, D and the speed.
std::filesystem::path SlopedTypedMap()
{
    // The coefficients run constant, S, D, S squared, S times D and on to the cubic terms. At S =
    // 40 and D = 110 the 3000 rpm power is 1500 - 800 + 2750 + 220 = 3670, and the 6000 rpm power
    // is 3200 - 1400 + 4950 + 352 = 7102. SpeedInterpolationBetweenAndAtTheSets restates these
    // polynomials, so a change here has to be made there too.
    const std::filesystem::path file = std::filesystem::current_path() / "sloped.map";
    WriteText(file,
              "synthetic two-speed map !\n"
              "S,3000,1,1 !\nM,500,4,-1,0,0,0,0,0,0,0 !\nP,1500,-20,25,0,0.05,0,0,0,0,0 !\nT,-5,0.5,0.5,0,0,0,0,0,0,0 !\n"
              "S,6000,1,1 !\nM,1000,8,-2,0,0,0,0,0,0,0 !\nP,3200,-35,45,0,0.08,0,0,0,0,0 !\nT,-4,0.5,0.5,0,0,0,0,0,0,0 !\n");
    return file;
}

// Builds the class of the case, describes how its rows are to be differenced, places it near a
// solution and lets the harness compare the pushed partials with differences of the rows.
// Type-specific settings come after Place, which would overwrite them.
TEST_P(InjectionPartials, AgreeWithTheirResiduals)
{
    const PartialsCase& p = GetParam();
    std::unique_ptr<Component001> c;
    comptest::PartialsOptions o;
    o.RelTol = 2e-5;
    // The row count of the two map classes. The two-stage model has 18 rows, 0 to 17, and the
    // calibrated class adds row 18, which ties the power to the map.
    int rows = 11;
    const std::filesystem::path injectionMap = Map("SyntheticInjection.map");
    if (p.Type == 9) {
        c = Make<C2>(injectionMap);
        MapRows(o);
        o.Forward.push_back({C2::Sup_Inj, SupInjAllowanceStep(p.SupInj), {8}});
        o.Forward.push_back({C2::P_inj, 0.1, {8}});
        o.Forward.push_back({C2::T_Inj_Sat, 0.1, {9}});
        // Row 9 differs between the map classes: type 9 takes the injection dew point as a
        // variable, hence the restated pressure here, while type 39 needs a forward step in P_inj
        // on that row.
        R410A* lib = &lib_;
        o.Restated.push_back({9, [lib](Component001& k) { return lib->Psat(Get(k, C2::T_Inj_Sat)) - Get(k, C2::P_inj); },
                              "injection pressure at the solved injection dew point"});
    } else if (p.Type == 39) {
        c = Make<C3>(injectionMap);
        MapRows(o);
        o.Forward.push_back({C2::Sup_Inj, SupInjAllowanceStep(p.SupInj), {8}});
        o.Forward.push_back({C2::P_inj, 0.1, {8, 9}});
    } else {
        rows = p.Type == 95 ? 18 : 19;
        // C4 reads no map, so it is built directly and gets its fluid and name from the lines
        // below. For C5 those lines repeat what Make has already set.
        if (p.Type == 95) c = std::make_unique<C4>();
        else c = Make<C5>(SlopedTypedMap());
        c->SetFluidObject(&lib_.Fluid(), 0);
        c->SetFluidObject(&lib_.Fluid(), 1);
        c->SetSubstanceName0("R410A");
        StageRows(o, lib_.Fluid());
        if (p.Type == 96) {
            // The map at the dew points of the pressures: the chain through
            // P_suc and P_dis.
            Par(*c, C5::USETSAT).IntValue = 0;
            o.Forward.push_back({C1::P_suc, 0.1, {18}});
            o.Forward.push_back({C1::P_dis, 0.1, {18}});
            // The three calibrated efficiencies have to be held after LetCoefficients. This is
            // read before the harness frees the variables for the check.
            for (int i : {C4::ETAS_L, C4::ETAV_L, C4::ETAV_H}) EXPECT_TRUE(Var(*c, i).Fixed) << i;
        }
    }
    Place(*c, p.SupInj);
    // Gives 82.5 - 5 = 77.5 F, which is also the default dew point in Place. The pressures and the
    // injection enthalpy set there therefore still belong to this temperature; a change to one
    // value needs the same change in the other.
    if (p.Type == 9) Set(*c, C2::T_Inj_Sat, 0.5 * (45.0 + 120.0) - 5.0);  // the T map's value
    // 4200 rpm lies 0.4 of the way from the 3000 set to the 6000 set, so both sets contribute and
    // the partial by speed is not zero.
    if (p.Type == 96) Set(*c, C4::RPM, 4200.0);
    comptest::ComponentHarness h(*c);
    h.FreeAll();
    const comptest::PartialsReport r = h.CheckPartials(o);
    EXPECT_TRUE(r.Ok) << r.Message;
    // Both counts are checked because a row left out of the residuals or of the partials could
    // otherwise pass unnoticed in a comparison of the entries that are there.
    EXPECT_EQ(r.ResidualRows, rows);
    EXPECT_EQ(r.PartialRows, rows);
}

// The wet cases cover both directions of the step of row 8: quality 0.5 well inside the dome, and
// quality 0.995 close to the dew line. The names become part of the test names, so they have to be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Classes, InjectionPartials,
                         ::testing::Values(PartialsCase{"Type9Superheated", 9, 5.0},
                                           PartialsCase{"Type9TwoPhase", 9, -0.5},
                                           PartialsCase{"Type39Superheated", 39, 5.0},
                                           PartialsCase{"Type39TwoPhase", 39, -0.5},
                                           PartialsCase{"Type39WetDewLine", 39, -0.995},
                                           PartialsCase{"Type95Superheated", 95, 5.0},
                                           PartialsCase{"Type95TwoPhase", 95, -0.5},
                                           PartialsCase{"Type96Superheated", 96, 5.0},
                                           PartialsCase{"Type96TwoPhase", 96, -0.5}),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- Injection rows ----------------------------------------------------------------

// The step of row 8 stays inside the dome for a wet injection and moves
// away from the dew line just below it; its partial is that difference of
// the library's enthalpy.
TEST_F(OnR410A, SupInjStepsFollowThePhaseOfTheInjection)
{
    // A superheat of exactly 0 counts as vapour and steps upwards. A value of -0.5 steps to
    // -0.501, a quality of 0.501, while -0.995 steps back to -0.994, a quality of 0.994, and so
    // stays away from the dew line at -1.
    EXPECT_DOUBLE_EQ(C2::SupInjStep(5.0), 0.1);
    EXPECT_DOUBLE_EQ(C2::SupInjStep(0.0), 0.1);
    EXPECT_DOUBLE_EQ(C2::SupInjStep(-0.5), -0.001);
    EXPECT_DOUBLE_EQ(C2::SupInjStep(-0.995), 0.001);
    auto c = Make<C3>(Map("SyntheticInjection.map"));
    for (double sup : {-0.5, -0.995}) {
        Place(*c, sup);
        comptest::ComponentHarness h(*c);
        // With Sup_Inj as the only free variable the matrix has a single column, which is why
        // column 0 is read below.
        ASSERT_TRUE(h.Free({C2::Sup_Inj}));
        comptest::Matrix m;
        int advanced = 0;
        h.Partials(m, advanced);
        // The step chosen here repeats the rule of SupInjStep with its limit between -0.5 and
        // -0.995. The quotient divides by the signed step, so a backward step still gives the
        // slope with its right sign.
        const double P = Get(*c, C2::P_inj), d = sup > -0.99 ? -0.001 : 0.001;
        EXPECT_NEAR(m.at(8).at(0), (lib_.SupSubToH(P, sup + d) - lib_.SupSubToH(P, sup)) / d, 1e-9) << sup;
    }
}

// Proposed values for the solution vector and what they should be after bounding. Expected is the
// return value: 1 when something was moved, 0 when the vector was left as it was.
struct AdjustCase {
    const char* Name;
    double HInj, HDis, TSuc, TInj;
    bool SolveHInj;  // H_inj among the solved variables
    int Expected;
    double HInjAfter, TInjAfter;
};

void PrintTo(const AdjustCase& c, std::ostream* out) { *out << c.Name; }

class AdjustSolvVector : public OnR410A, public ::testing::WithParamInterface<AdjustCase> {};

TEST_P(AdjustSolvVector, BoundsTheInjectionState)
{
    const AdjustCase& a = GetParam();
    auto c = Make<C2>(Map("SyntheticInjection.map"));
    // The order of this list is the order of the vector: x[0] is H_Dis, x[1] the suction and x[2]
    // the injection dew point. H_inj comes last, so leaving it out does not shift the others.
    std::vector<int> free = {C2::H_Dis, C1::T_Suc_Sat, C2::T_Inj_Sat};
    if (a.SolveHInj) free.push_back(C2::H_inj);
    comptest::ComponentHarness h(*c);
    ASSERT_TRUE(h.Free(free));
    std::vector<double> x = {a.HDis, a.TSuc, a.TInj};
    if (a.SolveHInj) x.push_back(a.HInj);
    EXPECT_EQ(c->AdjustSolvVector(x), a.Expected);
    // Without H_inj among the solved variables the vector has only three entries, so x[3] may be
    // read only under this condition.
    if (a.SolveHInj) {
        EXPECT_DOUBLE_EQ(x[3], a.HInjAfter);
    }
    EXPECT_DOUBLE_EQ(x[2], a.TInjAfter);
    EXPECT_DOUBLE_EQ(x[0], a.HDis);
    EXPECT_DOUBLE_EQ(x[1], a.TSuc);
}

// An injection enthalpy of 210 above the discharge's 205 is brought down to 205, and an injection
// dew point of 77 below the suction's 80 is raised to 80; the discharge enthalpy and suction dew
// point stay put. In the last case H_inj is not solved, so the excess is left alone, and the 0
// given for HInjAfter is never read.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdjustSolvVector,
    ::testing::Values(AdjustCase{"Inside", 185, 205, 45, 77, true, 0, 185, 77},
                      AdjustCase{"InjectionAboveDischarge", 210, 205, 45, 77, true, 1, 205, 77},
                      AdjustCase{"SuctionAboveInjection", 185, 205, 80, 77, true, 1, 185, 80},
                      AdjustCase{"Both", 210, 205, 80, 77, true, 1, 205, 80},
                      AdjustCase{"InjectionEnthalpyNotSolved", 210, 205, 45, 77, false, 0, 0, 77}),
    [](const auto& info) { return std::string(info.param.Name); });

// Without I coefficients nothing is injected: the mixed discharge is the
// plain compressor's, and the map's injection flow is 0.
TEST_F(OnR410A, ZeroInjectionMapGivesThePlainDischarge)
{
    const std::filesystem::path file = std::filesystem::current_path() / "no_injection.map";
    std::ifstream in(Map("SyntheticInjection.map"));
    std::string text, line;
    while (std::getline(in, line)) text += (line.rfind("I,", 0) == 0 ? "I,0,0,0,0,0,0,0,0,0,0 !" : line) + "\n";
    WriteText(file, text);
    auto c = Make<C2>(file);
    auto plain = Make<C1>(Map("Synthetic10.map"));
    Place(*c, 5.0);
    Place(*plain, 5.0);
    ASSERT_EQ(c->Calculate(), 0);
    ASSERT_EQ(plain->Calculate(), 0);
    EXPECT_DOUBLE_EQ(c->GetMrInjMap(), 0.0);
    EXPECT_DOUBLE_EQ(Get(*c, C2::Mr_inj_Map), 0.0);
    EXPECT_NEAR(c->GetHDisMix(), plain->GetResults().HDisCalc, 1e-12);
    EXPECT_GT(c->GetHDisMix(), Get(*c, C1::H_Suc));
}

// An injection dew point below the suction one gives no ratio above 0.
TEST_F(OnR410A, InjectionRatioIsZeroBelowTheSuctionTemperature)
{
    // The ratio is the injection dew point less the suction one, over the discharge less the
    // suction one. A pressure of 40 F dew would give (40 - 45) / 75 = -0.067, which is held at 0;
    // 77.5 F gives 32.5 / 75 = 0.433. Only P_inj is changed, so the ratio has to come from the
    // pressure and not from T_Inj_Sat.
    auto c = Make<C3>(Map("SyntheticInjection.map"));
    Place(*c, 5.0);
    Set(*c, C2::P_inj, lib_.Psat(40.0));
    ASSERT_EQ(c->Calculate(), 0);
    EXPECT_DOUBLE_EQ(Get(*c, C3::IJT_RATIO), 0.0);
    Set(*c, C2::P_inj, lib_.Psat(77.5));
    c->Calculate();
    EXPECT_NEAR(Get(*c, C3::IJT_RATIO), (lib_.Tdew(lib_.Psat(77.5)) - 45.0) / 75.0, 1e-6);
}

// With no injection, row 16 holds only when the mixed enthalpy is the
// low-stage discharge one.
TEST_F(OnR410A, NoInjectionMakesTheMixTheLowStageDischarge)
{
    // With Mr_inj at 0 and Mr_tot equal to Mr, the energy balance of the mixing reduces to Mr
    // times the difference of the two enthalpies. Raising the mixed enthalpy by 1 Btu/lb therefore
    // moves the row by the whole flow, from 0 to -560.
    C4 c;
    c.SetFluidObject(&lib_.Fluid(), 0);
    c.SetSubstanceName0("R410A");
    Place(c, 5.0);
    Set(c, C2::Mr_inj, 0.0);
    Set(c, C2::Mr_tot, Get(c, C1::Mr));
    Set(c, C4::h_injMIX, Get(c, C4::H_l_dis));
    ASSERT_EQ(c.CalcResiduals(), 0);
    EXPECT_NEAR(c.GetResidual(16), 0.0, 1e-9);
    Set(c, C4::h_injMIX, Get(c, C4::H_l_dis) + 1.0);
    c.CalcResiduals();
    EXPECT_NEAR(c.GetResidual(16), -Get(c, C1::Mr), 1e-6);
}

// The two-stage classes hold no map: they take no part in direct
// calculation, a direct Calculate writes a finite discharge state, the
// outer update keeps the solved flow and power, and a guess without the
// displacements fails with a row.
TEST_F(OnR410A, TwoStageWithoutMapNeverRunsTheEmptyMaps)
{
    C4 c;
    c.SetFluidObject(&lib_.Fluid(), 0);
    c.SetSubstanceName0("R410A");
    c.SetErrLog(&log_);
    EXPECT_FALSE(c.IsReducible());
    EXPECT_EQ(c.LetCoefficients(), 0);
    Place(c, 5.0);
    // In direct mode without a map no heat of compression is available, so the mixed discharge
    // enthalpy falls back to the suction one. Calculate writes H_Dis, which is why Place is
    // repeated before the update is tried in equation mode.
    c.SetReducedMode(1);
    ASSERT_EQ(c.Calculate(), 0);
    EXPECT_TRUE(std::isfinite(Get(c, C1::H_Dis)));
    EXPECT_DOUBLE_EQ(c.GetHDisMix(), Get(c, C1::H_Suc));
    c.SetReducedMode(0);
    Place(c, 5.0);
    Var(c, C1::P_suc).SetTransMode('G');
    // A result from 0 upwards means that the update did not fail. The flow and power must still be
    // the placed 560 and 3100, as there is no map value to replace them with.
    EXPECT_GE(c.UpdateModel(0), 0);
    EXPECT_DOUBLE_EQ(Get(c, C1::Mr), 560.0);
    EXPECT_DOUBLE_EQ(Get(c, C1::Power), 3100.0);

    // Nothing is placed on this one, so its displacements are missing and no flow can be
    // estimated. The guess has to stop with -1 and a log row in place of a guess.
    C4 bare;
    bare.SetFluidObject(&lib_.Fluid(), 0);
    bare.SetSubstanceName0("R410A");
    bare.SetErrLog(&log_);
    EXPECT_EQ(bare.SelfGuess(), -1);
    EXPECT_NE(log_.GetText().find("CompInjection004::SelfGuess"), std::string::npos);
}

// ---- Typed map reader -----------------------------------------------------------------

struct ReaderCase {
    // A typed map text with the outcome of reading it. Sets is the number of sets kept, which can
    // be above 0 for a refused file: sets accepted before the faulty record stay counted.
    const char* Name;
    // Points into the strings defined at namespace scope below, which live for the whole run; a
    // pointer into a temporary string would dangle by the time the case is run.
    const char* Text;  // after the header line
    int Result;
    const char* Message;  // part of the row, "" for none
    int Sets;
};

void PrintTo(const ReaderCase& c, std::ostream* out) { *out << c.Name; }

class TypedReader : public OnR410A, public ::testing::WithParamInterface<ReaderCase> {};

TEST_P(TypedReader, ChecksEveryRecord)
{
    const ReaderCase& r = GetParam();
    const std::filesystem::path file = std::filesystem::current_path() / "typed.map";
    WriteText(file, std::string("synthetic typed map !\n") + r.Text);
    // Make itself compares the return value with the expected one, so what remains to check here
    // is the log text and the number of sets.
    auto c = Make<C5>(file, r.Result);
    if (r.Message[0] != '\0') {
        EXPECT_NE(log_.GetText().find(r.Message), std::string::npos) << log_.GetText();
    }
    EXPECT_EQ(c->GetMapSetCount(), r.Sets);
}

// Coefficient lists with as many terms as the two curve types need: ten for type 1 and twenty for
// type 2. Each value equals its position, so a stored coefficient shows which place it was read
// from.
const char* const kTen = "1,2,3,4,5,6,7,8,9,10";
const char* const kTwenty = "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20";

// Ends each record with a blank and an exclamation mark, as the map files written elsewhere in
// these tests do, so a case lists only the record itself.
std::string Lines(std::initializer_list<std::string> lines)
{
    std::string s;
    for (const auto& l : lines) s += l + " !\n";
    return s;
}

// A complete set: speed, the two curve types, five extra values, then the three curves and the
// refrigerant. It also serves the tests that need a readable map before they break something else.
const std::string kGood = Lines({"S,3000,1,1,11,12,13,14,15", std::string("P,") + kTen, std::string("M,") + kTen,
                                 std::string("T,") + kTen, "R,R410A"});
const std::string kTwentyTwenty = Lines({"S,3000,2,2", std::string("P,") + kTwenty, std::string("M,") + kTwenty,
                                         std::string("T,") + kTwenty});
const std::string kTwentyShort = Lines({"S,3000,2,2", std::string("P,") + kTen});
// The first type sets the length of the P record and the second that of the T record. With types 1
// and 2, ten terms for P and twenty for T are complete, while the next text gives T only ten and
// is refused.
const std::string kMixedCounts = Lines({"S,3000,1,2", std::string("P,") + kTen, std::string("T,") + kTwenty});
const std::string kMixedShortT = Lines({"S,3000,1,2", std::string("P,") + kTen, std::string("T,") + kTen});
const std::string kSpeedOnly = Lines({"S,3000", std::string("P,") + kTen});
const std::string kType3 = Lines({"S,3000,3,3", std::string("P,") + kTwenty});
const std::string kTypeM11 = Lines({"S,3000,1,-11"});
const std::string kType99 = Lines({"S,3000,99,1"});
const std::string kLowerCase = Lines({"S,3000,1,1", std::string("p,") + kTen});
// The curves belong to the set opened by the last S record, so a P record ahead of the first one
// has no set to go to.
const std::string kBeforeS = Lines({std::string("P,") + kTen, "S,3000,1,1"});
const std::string kDescending = Lines({"S,6000,1,1", "S,3000,1,1"});
const std::string kNoSet = Lines({"R,R410A"});
std::string TwentyOneSets()
{
    std::string s;
    // The speeds run from 1000 to 3000 in steps of 100. They ascend and the types are valid, so
    // the only thing left to refuse is the twenty-first set, with the first twenty kept.
    for (int k = 0; k < 21; ++k) s += "S," + std::to_string(1000 + 100 * k) + ",1,1 !\n";
    return s;
}
const std::string kTwentyOne = TwentyOneSets();

// A set counts once its S record has been accepted. A wrong type or a missing one leaves 0, a
// short P record after a good S record leaves 1, and a second speed below the first leaves the
// first set alone.
INSTANTIATE_TEST_SUITE_P(
    Files, TypedReader,
    ::testing::Values(ReaderCase{"Good", kGood.c_str(), 0, "", 1},
                      ReaderCase{"TwentyTermSets", kTwentyTwenty.c_str(), 0, "", 1},
                      ReaderCase{"TwentyTermShort", kTwentyShort.c_str(), -1, "incomplete record", 1},
                      ReaderCase{"TByTheSecondType", kMixedCounts.c_str(), 0, "", 1},
                      ReaderCase{"TShortOfTheSecondType", kMixedShortT.c_str(), -1, "incomplete record", 1},
                      ReaderCase{"SpeedWithoutTypes", kSpeedOnly.c_str(), -1, "lacks its two curve types", 0},
                      ReaderCase{"TypeReadNotEvaluated", kType3.c_str(), -1, "read but not evaluated", 0},
                      ReaderCase{"SecondTypeNotEvaluated", kTypeM11.c_str(), -1, "read but not evaluated", 0},
                      ReaderCase{"UnknownType", kType99.c_str(), -1, "unknown curve type 99", 0},
                      ReaderCase{"LowerCaseKey", kLowerCase.c_str(), -1, "reads no such records", 1},
                      ReaderCase{"RecordBeforeS", kBeforeS.c_str(), -1, "before any S record", 0},
                      ReaderCase{"SpeedsDescending", kDescending.c_str(), -1, "do not ascend", 1},
                      ReaderCase{"TwentyOneSets", kTwentyOne.c_str(), -1, "reads at most 20 map sets", 20},
                      ReaderCase{"NoSet", kNoSet.c_str(), -1, "holds no map set", 0}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(OnR410A, TypedReaderStoresExtrasAndRefrigerant)
{
    const std::filesystem::path file = std::filesystem::current_path() / "typed.map";
    WriteText(file, "synthetic typed map !\n" + kGood);
    auto c = Make<C5>(file);
    // The extras are the five values after the curve types on the S record, 11 to 15 in kGood. The
    // last T coefficient is 10, which shows that the whole record was stored.
    const std::array<double, 5> extras = c->GetMapExtras(0);
    EXPECT_EQ(extras, (std::array<double, 5>{11, 12, 13, 14, 15}));
    EXPECT_EQ(c->GetMapRefrigerant(), "R410A");
    bool ok = false;
    EXPECT_DOUBLE_EQ(c->GetMapInjTsatCoeffs(0, ok)[9], 10.0);
    EXPECT_TRUE(ok);
    // Both sides are R410A: the map runs at the saturation temperatures.
    EXPECT_EQ(Par(*c, C5::USETSAT).IntValue, 1);
}

TEST_F(OnR410A, TypedReaderRefusesUnsetParametersAndMissingFiles)
{
    const std::filesystem::path file = std::filesystem::current_path() / "typed.map";
    WriteText(file, "synthetic typed map !\n" + kGood);
    // The log is shared by the three attempts and keeps its earlier rows, so each attempt is
    // recognised by a message of its own.
    Make<C5>(file, -1, [](C5& c) { Par(c, C1::Stand_Sup).Value = Parameter::kUnsetDouble; });
    EXPECT_NE(log_.GetText().find("Stand_Sup not set"), std::string::npos);
    Make<C5>(file, -1, [](C5& c) { Par(c, C5::SUBCMAP).Value = Parameter::kUnsetDouble; });
    EXPECT_NE(log_.GetText().find("SUBCMAP not set"), std::string::npos);
    Make<C5>(std::filesystem::current_path() / "absent.map", -1);
    EXPECT_NE(log_.GetText().find("unable to open the map file"), std::string::npos);
}

// ---- Speed interpolation ---------------------------------------------------------------

TEST_F(OnR410A, SpeedInterpolationBetweenAndAtTheSets)
{
    auto c = Make<C5>(SlopedTypedMap());
    // At this point the two sets give powers of 3670 and 7102 and flows of 550 and 1100. Half-way,
    // at 4500 rpm, that makes 5386 and 825, and the injection dew points of 70 and 71 F average to
    // 70.5.
    const double S = 40.0, D = 110.0;
    auto p3000 = [&] { return 1500 - 20 * S + 25 * D + 0.05 * S * D; };
    auto p6000 = [&] { return 3200 - 35 * S + 45 * D + 0.08 * S * D; };
    Set(*c, C4::RPM, 4500.0);
    EXPECT_NEAR(c->MapPower(S, D), 0.5 * (p3000() + p6000()), 1e-9);
    EXPECT_NEAR(c->MapMassFlow(S, D), 0.5 * ((500 + 4 * S - D) + (1000 + 8 * S - 2 * D)), 1e-9);
    EXPECT_NEAR(c->MapInjTsat(S, D), 0.5 * (S + D) - 4.5, 1e-9);
    // Element 2 is the slope by speed, after those by S and D: (7102 - 3670) / 3000 = 1.144 per
    // rpm.
    EXPECT_NEAR(c->PowerMapSlopes(S, D)[2], (p6000() - p3000()) / 3000.0, 1e-9);
    // A speed this close to a set is taken as being at it. Interpolation would add 0.05 x 1.144 =
    // 0.057 to the power, so the exact comparison and the zero slope show that only the one set
    // was used.
    Set(*c, C4::RPM, 3000.05);
    EXPECT_DOUBLE_EQ(c->MapPower(S, D), p3000());
    EXPECT_DOUBLE_EQ(c->PowerMapSlopes(S, D)[2], 0.0);
    Set(*c, C4::RPM, 5999.95);
    EXPECT_DOUBLE_EQ(c->MapPower(S, D), p6000());
    // Below the lowest speed its set is held and nothing is extrapolated: 1000 rpm gives the 3000
    // rpm power.
    Set(*c, C4::RPM, 1000.0);
    EXPECT_DOUBLE_EQ(c->MapPower(S, D), p3000());
}

// ---- Calibration round trip --------------------------------------------------------------

// A map point generated here from the two-stage relations on the synthetic
// fluid's closed forms (ideal-gas vapour, incompressible liquid).
struct Generated {
    // Flow into the low stage and injected flow in lb/h, electric power in W, and the volumetric
    // efficiency the high stage needs to take in both flows.
    double m = 0, mi = 0, W = 0, etaVH = 0;
};

// The closed forms give enthalpies in J/kg, and 2326 J/kg is 1 Btu/lb. The two factors below turn
// their pressures in kPa into psi and their volumes in m3/kg into ft3/lb.
constexpr double kJPerBtuLb = 2326.0;
constexpr double kKPaPerPsi = 6.895;
constexpr double kFt3LbPerM3Kg = 16.018463;

double C(double F) { return (F - 32.0) / 1.8; }

// Vapour temperature [C] of entropy s at P [kPa] by bisection.
double IsentropicT(const miratest::SyntheticFluid& f, double P, double s)
{
    // At constant pressure the entropy of the vapour rises with temperature, so a middle value
    // with too little entropy becomes the lower bound. The entropy sought has to lie between the
    // dew point and 200 C above it, else the search ends at one of the bounds. 200 halvings are
    // far more than a double can resolve.
    double lo = f.DewTemperature(P), hi = lo + 200.0;
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        (f.VapourEntropy(mid, P) < s ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

// The compressor the calibration is expected to find again. The test map is generated from these
// values and the same ones are set on the component, so both sides of the comparison stay in step
// when a number is changed here.
struct Machine {
    double Ts = 32.0, Ti = 59.0, Td = 104.0;  // dew points [F]
    double N = 3600.0, DL = 0.001273, DH = 0.00097;
    double eta = 0.68, etaVL = 0.9;
    double standSup = 20.0, supInj = 5.0, subcMap = 10.0, tapprMap = 5.0;  // [F]

    // Goes forward from known efficiencies to flow and power, the reverse of what UpdateModel
    // does. The stages are taken in order, since the high stage can be evaluated only once the
    // injected flow and the mixed state are known.
    Generated Point(const miratest::SyntheticFluid& f) const
    {
        Generated g;
        const double Ps = f.DewPressure(C(Ts)), Pi = f.DewPressure(C(Ti)), Pd = f.DewPressure(C(Td));
        const double Tr = C(Ts + standSup);
        const double vr = f.VapourVolume(Tr, Ps) * kFt3LbPerM3Kg;
        // Speed times 60 gives revolutions per hour, and times the displacement the swept volume:
        // 3600 x 60 x 0.001273 = 275 ft3/h. With an efficiency of 0.9, 247.5 ft3/h is drawn in,
        // and dividing by the volume at the rating superheat gives lb/h.
        g.m = etaVL * N * 60.0 * DL / vr;
        const double hc = f.LiquidEnthalpy(f.BubbleTemperature(Pd) - subcMap / 1.8);
        const double he = f.LiquidEnthalpy(C(Ti + tapprMap));
        const double hi = f.VapourEnthalpy(C(Ti + supInj));
        // Economiser balance: the main flow is cooled from hc to he, and the heat evaporates the
        // injected flow, which is split off at the same hc, up to hi. The injected flow is
        // positive only while hc lies above he and below hi.
        g.mi = (hc - he) * g.m / (hi - hc);
        const double mt = g.m + g.mi;
        const double hs = f.VapourEnthalpy(Tr);
        const double hls = f.VapourEnthalpy(IsentropicT(f, Pi, f.VapourEntropy(Tr, Ps)));
        // The same isentropic efficiency is used for both stages, which is what lets the
        // calibration recover one value from a single power.
        const double dl = (hls - hs) / eta;
        const double hm = ((hs + dl) * g.m + g.mi * hi) / mt;
        const double Tm = f.VapourTemperatureOfEnthalpy(hm);
        const double hhs = f.VapourEnthalpy(IsentropicT(f, Pd, f.VapourEntropy(Tm, Pi)));
        // Power is the high-stage work on the total flow plus the low-stage work on the suction
        // flow alone. The divisions take J/kg times lb/h to Btu/h and then to W.
        g.W = ((hhs - hm) / eta * mt + dl * g.m) / kJPerBtuLb / 3.412;
        // The volume of the mixed flow at injection pressure over the volume the high stage
        // sweeps. It follows from the other values, so it is a result here and not a setting of
        // the machine.
        g.etaVH = f.VapourVolume(Tm, Pi) * kFt3LbPerM3Kg * mt / (N * 60.0 * DH);
        return g;
    }
};

// Writes a map from the generating machine and offers a component that reads it and stands at the
// very same state. No refrigerant tables are needed, since both the map and the expected values
// come from the closed forms.
class Calibration : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(r_.Ready());
        const Generated g = machine_.Point(r_.Fluid());
        expected_ = g;
        // Flat flow and power at the point; the injection dew point through
        // it, rising with S and D.
        const double t0 = machine_.Ti - 0.5 * machine_.Ts - 0.5 * machine_.Td;
        map_ = std::filesystem::current_path() / "calibration.map";
        // The constant t0 is 59 - 16 - 52 = -9, so the curve returns -9 + 0.5 x 32 + 0.5 x 104 =
        // 59 F at the map point. Flow and power have zero slopes, so an error in a dew point does
        // not carry over into them.
        WriteText(map_, "synthetic two-stage map of the synthetic fluid from the stage relations !\nS,3600,1,1 !\n"
                        "M," + Number(g.m) + ",0,0,0,0,0,0,0,0,0 !\nP," + Number(g.W) +
                            ",0,0,0,0,0,0,0,0,0 !\nT," + Number(t0) + ",0.5,0.5,0,0,0,0,0,0,0 !\n");
    }
    static std::string Number(double x)
    {
        // Seventeen significant digits bring a double back unchanged when it is read. Fewer digits
        // would add a rounding error of the map to the differences the tests measure.
        char b[64];
        std::snprintf(b, sizeof b, "%.17g", x);
        return b;
    }
    std::unique_ptr<C5> Make()
    {
        auto c = std::make_unique<C5>();
        const std::string name = r_.Name();
        Par(*c, C1::Map_File).Description = map_.string();
        const std::pair<int, double> params[] = {{C1::Stand_Sup, machine_.standSup}, {C5::SUPINJ, machine_.supInj},
                                                 {C5::SUBCMAP, machine_.subcMap}, {C5::TAPPRMAP, machine_.tapprMap}};
        for (const auto& [i, x] : params) Par(*c, i).Value = x;
        c->SetFluidObject(&r_.Object(), 0);
        c->SetFluidObject(&r_.Object(), 1);
        c->SetSubstanceName0(name);
        c->SetSubstanceName1(name);
        c->SetErrLog(&log_);
        EXPECT_EQ(c->LetCoefficients(), 0) << log_.GetText();
        EXPECT_EQ(Par(*c, C5::USETSAT).IntValue, 1);
        const miratest::SyntheticFluid& f = r_.Fluid();
        const double Ps = f.DewPressure(C(machine_.Ts)) / kKPaPerPsi;
        // The state is written after LetCoefficients and matches the map point, including the
        // suction volume at the rating superheat. The density correction is then 1, and a
        // deviation of the efficiencies comes from the calibration itself.
        const std::pair<int, double> state[] = {
            {C1::T_Suc_Sat, machine_.Ts}, {C1::T_Dis_Sat, machine_.Td}, {C2::T_Inj_Sat, machine_.Ti},
            {C1::P_suc, Ps}, {C2::P_inj, f.DewPressure(C(machine_.Ti)) / kKPaPerPsi},
            {C1::P_dis, f.DewPressure(C(machine_.Td)) / kKPaPerPsi}, {C4::RPM, machine_.N},
            {C4::DISPLVLOW, machine_.DL}, {C4::DISPLVHIGH, machine_.DH},
            {C4::VOL_suc, f.VapourVolume(C(machine_.Ts + machine_.standSup), Ps * kKPaPerPsi) * kFt3LbPerM3Kg}};
        for (const auto& [i, x] : state) Set(*c, i, x);
        return c;
    }

    comptest::SyntheticRefrigerant r_{comptest::IdealGasVapour()};
    miratest::ScopedWorkDir dir_;
    ErrLog log_;
    Machine machine_;
    Generated expected_;
    std::filesystem::path map_;
};

TEST_F(Calibration, RecoversTheEfficienciesOfTheGeneratingMachine)
{
    auto c = Make();
    ASSERT_GT(expected_.mi, 0.0);
    // UpdateModel answers 1 when an efficiency moved beyond its tolerance and the system has to be
    // solved again, 0 when it did not, and -1 on failure.
    EXPECT_EQ(c->UpdateModel(0), 1) << log_.GetText();
    // The table fluid and the closed forms agree to about 1e-4; the
    // searches stop within 0.01 F of the map point.
    EXPECT_NEAR(Get(*c, C4::ETAS_L), machine_.eta, 2e-3);
    EXPECT_NEAR(Get(*c, C4::ETAV_L), machine_.etaVL, 2e-3);
    EXPECT_NEAR(Get(*c, C4::ETAV_H), expected_.etaVH, 2e-3 * expected_.etaVH);
    EXPECT_NEAR(Get(*c, C1::Mr_adj_sup), 1.0, 1e-4);
    // These are results of the update and not unknowns of the equations, so they have to be held
    // for the solver to leave them alone between two updates.
    for (int i : std::initializer_list<int>{C4::ETAS_L, C4::ETAV_L, C4::ETAV_H, C3::Tsat_inj_Map}) EXPECT_TRUE(Var(*c, i).Fixed) << i;
    // The map injection dew point at the suction and discharge dew points.
    EXPECT_NEAR(Get(*c, C3::Tsat_inj_Map), machine_.Ti, 0.05);
    // The same state again: nothing moves.
    EXPECT_EQ(c->UpdateModel(0), 0);
}

// The economiser balance of one map point, checked by itself.
TEST_F(Calibration, MapPointMeetsTheEconomiserBalance)
{
    auto c = Make();
    const miratest::SyntheticFluid& f = r_.Fluid();
    const double Pi = f.DewPressure(C(machine_.Ti)) / kKPaPerPsi, Pd = f.DewPressure(C(machine_.Td)) / kKPaPerPsi;
    // Only the suction flow is handed over. The injected flow and the efficiency have to come out
    // of the economiser balance and the map power, and are compared with the values the map was
    // generated from.
    const InjectionMapPoint p = c->EvaluateMapPoint(machine_.N, machine_.Ts, Pi, machine_.Td, Pd, expected_.m);
    ASSERT_EQ(p.Status, 0);
    EXPECT_NEAR(p.MrInj, expected_.mi, 2e-3 * expected_.mi);
    EXPECT_NEAR(p.Eta, machine_.eta, 2e-3);
    // A map point without flow to share the power fails with a row; a map
    // of such points fails the update, which keeps its efficiencies.
    EXPECT_EQ(c->EvaluateMapPoint(machine_.N, machine_.Ts, Pi, machine_.Td, Pd, -10.0).Status, -1);
    EXPECT_NE(log_.GetText().find("CompInjection005::EvaluateMapPoint"), std::string::npos);
    // One good update first, so that there is a calibrated efficiency for the failing update to
    // preserve.
    ASSERT_EQ(c->UpdateModel(0), 1);
    const double before = Get(*c, C4::ETAS_L);
    WriteText(map_, "synthetic map of no flow !\nS,3600,1,1 !\nM,-100,0,0,0,0,0,0,0,0,0 !\nP,1000,0,0,0,0,0,0,0,0,0 !\n"
                    "T,-5,0.5,0.5,0,0,0,0,0,0,0 !\n");
    // Reading the new map succeeds, because its records are complete; the negative flow shows up
    // only when the point is evaluated, so the failure belongs to UpdateModel.
    ASSERT_EQ(c->LetCoefficients(), 0);
    EXPECT_EQ(c->UpdateModel(0), -1);
    EXPECT_DOUBLE_EQ(Get(*c, C4::ETAS_L), before);
    EXPECT_NE(log_.GetText().find("CompInjection005::UpdateModel"), std::string::npos);
}

// The counter rule: updates with the counter above 6 (from the eighth of
// a run) move half-way; above 40 the tolerance is 1.
TEST_F(Calibration, DampingAndWidenedTolerances)
{
    auto c = Make();
    // These six updates see the counter at 0 to 5 and leave it at 6. The number of calls before
    // each step below matters, as a further update would shift where the damping begins.
    for (int k = 0; k < 6; ++k) c->UpdateModel(0);
    const double settled = Get(*c, C4::ETAV_H);
    // The seventh update (counter 6) moves all the way.
    Set(*c, C4::DISPLVHIGH, 2.0 * machine_.DH);
    // The high-stage volumetric efficiency is a volume over the displacement, so twice the
    // displacement halves it. Reaching 0.5 of the settled value in one step shows that no damping
    // was applied yet.
    EXPECT_EQ(c->UpdateModel(0), 1);
    EXPECT_NEAR(Get(*c, C4::ETAV_H), 0.5 * settled, 1e-9);
    // The eighth (counter 7) half-way.
    Set(*c, C4::DISPLVHIGH, machine_.DH);
    // The displacement is back, so the target is the settled value again. From 0.5 of it a half
    // step ends at 0.75 of it.
    EXPECT_EQ(c->UpdateModel(0), 1);
    EXPECT_NEAR(Get(*c, C4::ETAV_H), 0.5 * (settled + 0.5 * settled), 1e-9);
    while (c->GetUpdateCounter() <= 40) c->UpdateModel(0);
    // The target is now 1 / 0.7 = 1.43 times the settled value, and half the way is about 1.21
    // times. That is above the 1.05 asked for below, so the value moves although the update
    // reports 0.
    Set(*c, C4::DISPLVHIGH, 0.7 * machine_.DH);
    EXPECT_EQ(c->UpdateModel(0), 0);  // moved, but within the tolerance of 1
    EXPECT_GT(Get(*c, C4::ETAV_H), settled * 1.05);
}

// ---- Type 124: the map refrigerant -----------------------------------------------------

TEST_F(OnR410A, MapRefrigerantOfItsOwn)
{
    const std::filesystem::path file = std::filesystem::current_path() / "r32.map";
    // Power rising with the map's suction dew point alone.
    WriteText(file, "synthetic map for R32 !\nS,3600,1,1 !\nM,400,0,0,0,0,0,0,0,0,0 !\nP,1000,30,0,0,0,0,0,0,0,0 !\n"
                    "T,-5,0.5,0.5,0,0,0,0,0,0,0 !\nR,R32 !\n");
    // The R record names a refrigerant other than the system's, so the map needs saturation
    // temperatures of its own fluid. USETSAT at 0 makes it take them from the pressures and not
    // from the system's dew points.
    auto c = Make<C6>(file);
    EXPECT_EQ(c->GetMapRefrigerant(), "R32");
    EXPECT_EQ(Par(*c, C5::USETSAT).IntValue, 0);
    Place(*c, 5.0);
    ASSERT_EQ(c->CalcResiduals(), 0) << log_.GetText();
    // A separate R32 object supplies the expected dew point, so the check does not lean on the one
    // the component loaded. As the power depends on that temperature alone, row 18 shows directly
    // which fluid was asked.
    RefrObj003 r32;
    r32.LetPath(ReadInstallFolder());
    ASSERT_EQ(r32.LetFluid("R32"), 0);
    const double S = r32.PXtoT("R32", Get(*c, C1::P_suc), 1.0, kEnglish, -1.0, 0);
    EXPECT_NEAR(c->GetResidual(18), (1000.0 + 30.0 * S) * Get(*c, C1::Power_Adj) - Get(*c, C1::Power), 1e-6);
    EXPECT_GT(std::fabs(S - 45.0), 0.01);  // not the system's dew point
    // The builder links side 1 after LetCoefficients; the map keeps its
    // own fluid, and the guess takes side 1 back.
    c->SetFluidObject(&lib_.Fluid(), 1);
    ASSERT_EQ(c->CalcResiduals(), 0);
    EXPECT_NEAR(c->GetResidual(18), (1000.0 + 30.0 * S) * Get(*c, C1::Power_Adj) - Get(*c, C1::Power), 1e-6);
    // After the guess, side 1 must hold a fluid again that is neither the system's nor null,
    // although the system's was linked to it just before.
    c->SelfGuess();
    EXPECT_NE(c->GetFluidObject(1), &lib_.Fluid());
    EXPECT_NE(c->GetFluidObject(1), nullptr);

    // Naming the system's refrigerant turns USETSAT to 1.
    WriteText(file, "synthetic map !\nS,3600,1,1 !\nM,400,0,0,0,0,0,0,0,0,0 !\nP,1000,0,0,0,0,0,0,0,0,0 !\nR,R410A !\n");
    // With map and system on the same refrigerant the dew points agree, and the map can run on the
    // solved saturation temperatures.
    auto same = Make<C6>(file);
    EXPECT_EQ(Par(*same, C5::USETSAT).IntValue, 1);

    // A path is no refrigerant name: the component's row and -1.
    WriteText(file, "synthetic map !\nS,3600,1,1 !\nM,400,0,0,0,0,0,0,0,0,0 !\nR,../x !\n");
    // The log row has to carry both the method and the rejected name, so a user can find the
    // record in the map.
    auto path = Make<C6>(file, -1);
    EXPECT_NE(log_.GetText().find("CompInjection006::LetCoefficients"), std::string::npos);
    EXPECT_NE(log_.GetText().find("../x"), std::string::npos);
}

// ---- The tiny systems against the property library ----------------------------------------

// The two-stage system solved by MiraSys against the stage relations
// solved here: the mixed state is a fixed point of the high-stage flow.
TEST_F(OnR410A, TwoStageSystemMeetsTheStageRelations)
{
    std::filesystem::copy_file(miratest::Fixture("components/CompInjection004.sys"), "system.sys");
    comptest::WriteControlFile("system.sys", "R410A");
    comptest::SystemRunner runner;
    const comptest::SystemRun run = runner.Run();
    ASSERT_EQ(run.Built, 0);
    ASSERT_EQ(run.Status, "P");
    EXPECT_TRUE(run.Recorded.Passed()) << run.Recorded.message;
    // Inlet states, pressures in psi and enthalpies in Btu/lb, which have to agree with those the
    // copied system file leads to. The displacements, the speed and the efficiencies of 0.7, 0.9
    // and 0.85 below are tied to it in the same way.
    const double Ps = 144.5552, Pi = 241.5896, Pd = 436.1263, hs = 186.8929, hi = 184.2786;
    const double speed = 3600.0 * 60.0;
    const double m = speed * 0.001273 * 0.9 / lib_.Vph(Ps, hs);
    const double hls = lib_.Hps(Pi, lib_.S(Ps, hs));
    const double hld = hs + (hls - hs) / 0.7;
    // Starts from a mix without injection. Each pass takes the total flow from the high stage's
    // swept volume at the current mix, then remixes with the injected share mt - m, until flow and
    // enthalpy agree.
    double hm = hld, mt = m;
    for (int k = 0; k < 50; ++k) {
        mt = speed * 0.00097 * 0.85 / lib_.Vph(Pi, hm);
        hm = (hld * m + hi * (mt - m)) / mt;
    }
    const double hhs = lib_.Hps(Pd, lib_.S(Pi, hm));
    const double hd = hm + (hhs - hm) / 0.7;
    // Energy balance of the whole compressor: the enthalpy leaving with the total flow less that
    // entering with the suction and injected flows, turned from Btu/h into W.
    const double power = (hd * mt - hs * m - hi * (mt - m)) / 3.412;
    EXPECT_NEAR(runner.Value(0, C1::Mr), m, 1e-4 * m);
    EXPECT_NEAR(runner.Value(0, C2::Mr_tot), mt, 1e-4 * mt);
    EXPECT_NEAR(runner.Value(0, C2::Mr_inj), mt - m, 1e-3 * (mt - m));
    EXPECT_NEAR(runner.Value(0, C4::h_injMIX), hm, 1e-3);
    EXPECT_NEAR(runner.Value(0, C1::H_Dis), hd, 1e-3);
    EXPECT_NEAR(runner.Value(0, C1::Power), power, 1e-4 * power);
    EXPECT_NEAR(runner.Value(0, C2::T_Inj_Sat), lib_.Tdew(Pi), 1e-3);
}

// The calibrated system: the refit's low-stage efficiency brings the flow
// to the map's at the rating volume, row 18 the power to the map's.
TEST_F(OnR410A, CalibratedSystemMeetsItsMap)
{
    std::filesystem::copy_file(miratest::Fixture("components/CompInjection005.sys"), "system.sys");
    // The maps go into a folder of the same name beside the system file, so a relative map path in
    // it is found from the working folder.
    std::filesystem::copy(miratest::Fixture("components/maps"), "maps", std::filesystem::copy_options::recursive);
    comptest::WriteControlFile("system.sys", "R410A");
    comptest::SystemRunner runner;
    const comptest::SystemRun run = runner.Run();
    ASSERT_EQ(run.Built, 0);
    ASSERT_EQ(run.Status, "P");
    EXPECT_TRUE(run.Recorded.Passed()) << run.Recorded.message;
    const double Ps = 144.5552, hs = 186.8929;
    // Volume at the rating condition of the map, 20 F above the suction dew point. The map flow of
    // 552.5 holds for that volume; the real suction state has another one, so the expected flow is
    // scaled by the ratio of the two. The power of 3442 is taken from the map without such a
    // correction.
    const double vr = lib_.Fluid().PTtoV("R410A", Ps, lib_.Tdew(Ps) + 20.0, kEnglish, -1.0, 0);
    EXPECT_NEAR(runner.Value(0, C1::Mr), 552.5 * vr / lib_.Vph(Ps, hs), 1e-3);
    EXPECT_NEAR(runner.Value(0, C1::Power), 3442.0, 1e-6);
}

}  // namespace
