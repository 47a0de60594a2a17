// FTCoil003's rows and partials through the shared harness: the component's
// own rows (with the header drop) and the reduced-model rows the coil link
// pushes, at condenser and evaporator states on the R410A tables, in full
// and in reduced numbering.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "properties/fluids/RefrPropBase001.h"
#include "tests/components/FTCoilBuild.h"
#include "tests/support/CaseNames.h"
#include "tests/support/ComponentHarness.h"

namespace {

using C = FTCoil003;
using ftcoiltest::Build;
using ftcoiltest::FixtureText;
constexpr int kEnglish = 2;

struct PartialsCase {
    const char* Name;
    int Mode;                 // Evap_or_Cond
    double HeaderDrop;        // RefDPheader [psid] at RefDPmr 500 lb/h
    bool HumoFixed;
    double ExitOffset;        // HOUT - saturated enthalpy on the exit side [Btu/lb]
    double Mass;              // MR [lb/h]
};

void PrintTo(const PartialsCase& c, std::ostream* os) { *os << c.Name; }

struct Prepared {
    std::unique_ptr<ftcoiltest::BuiltCoil> Built;
    int Rows = 0;
};

// The coil of the case at a state near its solution, every variable that the
// system leaves to the solver free, and the air inlet (flow, temperature,
// humidity, pressure) free too so that row 5's inlet terms are checked.
Prepared Prepare(const PartialsCase& c)
{
    std::map<std::string, std::string> rows = {
        {"P\t2", "P\t2\ti\tEvap_or_Cond\t0\t" + std::to_string(c.Mode)},
        {"P\t1", "P\t1\td\tRefDPheader\t0\t" + std::to_string(c.HeaderDrop)},
        {"P\t3", "P\t3\td\tRefDPmr\t0\t500"},
        {"V\t44", "V\t44\to\tTREFIN\t0\ty"},
        {"V\t33", "V\t33\to\tTWB\t0\ty"}};
    if (c.HumoFixed) rows["V\t23"] = "V\t23\ti\tHUMO\t0\ty\t0.0141";
    Prepared p;
    // HUMI given itself rather than through TWB, so that it can be freed.
    rows["V\t16"] = "V\t16\ti\tHUMI\t0\ty\t0.0141";
    p.Built = Build(FixtureText(rows));
    EXPECT_EQ(p.Built->Status, 0) << p.Built->Log();
    C& coil = *p.Built->Coil;
    coil.SelfGuess();
    RefrPropBase001& f = *coil.GetFluidObject(0);
    const auto set = [&coil](int i, double x) {
        bool ok = true;
        coil.GetSolvVariable(i, ok).Value = x;
    };
    const bool evaporator = coil.IsEvaporator();
    const double x = evaporator ? 0.0 : 1.0;
    const double tsin = evaporator ? 45.0 : 112.0;
    const double pin = f.TXtoP("R410A", tsin, x, kEnglish, -1.0, 0) + (evaporator ? 0.0 : 2.0);
    const double pout = pin - 3.0;
    const double hv = f.PXtoH("R410A", pout, 1.0, kEnglish, -1.0, 0);
    const double hl = f.PXtoH("R410A", pout, 0.0, kEnglish, -1.0, 0);
    set(C::TSIN, tsin);
    set(C::PIN, pin);
    set(C::POUT, pout);
    set(C::MR, c.Mass);
    set(C::DP_R, 3.0);
    if (evaporator) {
        set(C::HIN, hl + 0.25 * (hv - hl));
        set(C::HOUT, hv + c.ExitOffset);
        set(C::A_V, 0.1), set(C::A_TP, 0.9), set(C::A_L, 0.0);
        set(C::Q_V, -300.0), set(C::Q_TP, -9000.0), set(C::Q_L, 0.0);
        set(C::TO_FLD, 70.0), set(C::TI_FLD, 80.0), set(C::HUMI, 0.011), set(C::HUMO, 0.0095);
    } else {
        set(C::HIN, hv + 12.0);
        set(C::HOUT, (c.ExitOffset < 0.0 ? hl : hv) + c.ExitOffset);
        set(C::A_V, 0.1), set(C::A_TP, 0.75), set(C::A_L, 0.15);
        set(C::Q_V, 1500.0), set(C::Q_TP, 8000.0), set(C::Q_L, 300.0);
        set(C::TO_FLD, 108.0), set(C::TI_FLD, 95.0), set(C::HUMI, 0.0141), set(C::HUMO, 0.0141);
    }
    set(C::Q_TOT, 9500.0);
    set(C::SPEC_EXT, 2.0);
    set(C::CHARGE, 0.5);
    set(C::FLD_FLOW_RATE, 2859.6);
    set(C::DP_FLD, 0.1);
    for (int i : {C::TI_FLD, C::HUMI, C::FLD_FLOW_RATE, C::P_FLD}) {
        bool ok = true;
        coil.GetSolvVariable(i, ok).SetFixed(false);
    }
    p.Rows = c.HumoFixed ? 15 : 16;
    return p;
}

comptest::PartialsOptions Options(int rows, bool airBalance)
{
    comptest::PartialsOptions o;
    // The moist-air library computes in single precision: its enthalpies
    // carry a relative noise of about 1e-7, which the forward differences of
    // row 5's enthalpy form (step 0.1 F on some 30 Btu/lb, times the air
    // flow) turn into a few parts in 1e4 of the partial.
    o.RelTol = airBalance ? 1e-3 : 1e-5;
    // The R410A tables answer through inner iterations: central steps well
    // above their noise.
    o.RelStep = 1e-4;
    o.MinStep = 1e-5;
    o.AbsTol = 1e-6;
    std::vector<int> model;
    for (int r = rows - 11; r < rows; ++r) model.push_back(r);
    o.Forward = {{C::TSIN, C::kTsinStep, {0, 1}},
                 {C::POUT, C::kSupSubStep, {3}},
                 {C::HOUT, C::kSupSubStep, {3}},
                 {C::TO_FLD, C::kAirTStep, {4}},
                 {C::TI_FLD, C::kAirTStep, {4}},
                 {C::HUMO, C::kAirWStep, {4}},
                 {C::HUMI, C::kAirWStep, {4}},
                 {C::TSIN, ThreePhaseModel::kTsinStep, model},
                 {C::HIN, ThreePhaseModel::kHinStep, model},
                 {C::HOUT, ThreePhaseModel::kHinStep, model}};
    o.Equations = rows;
    return o;
}

class FTCoil003Partials : public ::testing::TestWithParam<PartialsCase> {};

TEST_P(FTCoil003Partials, RowsMatchCentralDifferences)
{
    Prepared p = Prepare(GetParam());
    ASSERT_NE(p.Built->Coil, nullptr);
    comptest::ComponentHarness h(*p.Built->Coil);
    h.FreeAll();
    ASSERT_TRUE(h.Message().empty()) << h.Message();
    const comptest::PartialsReport r = h.CheckPartials(Options(p.Rows, p.Built->Coil->IsEvaporator() || GetParam().Mode == -1));
    EXPECT_EQ(r.ResidualRows, p.Rows);
    EXPECT_EQ(r.PartialRows, p.Rows);
    EXPECT_TRUE(r.Ok) << r.Message;
}

INSTANTIATE_TEST_SUITE_P(
    States, FTCoil003Partials,
    ::testing::Values(PartialsCase{"condenser two-phase exit", 0, 0.0, false, -20.0, 238.1},
                      PartialsCase{"condenser subcooled exit", 0, 0.0, false, -4.0, 238.1},
                      PartialsCase{"condenser with header drop", 0, 10.0, false, -4.0, 1000.0},
                      PartialsCase{"condenser with clamped header drop", 0, 10.0, false, -4.0, 2000.0},
                      PartialsCase{"wet condenser air balance", -1, 0.0, false, -4.0, 238.1},
                      PartialsCase{"condenser humo fixed", 0, 0.0, true, -4.0, 238.1},
                      PartialsCase{"evaporator superheated exit", 1, 0.0, false, 6.0, 238.1},
                      PartialsCase{"evaporator with header drop", 1, 10.0, false, 6.0, 1000.0}),
    [](const auto& info) { return miratest::TestName(info.param.Name); });

// The link takes the numbering in use: reduced indices after a switch to
// the reduced model, full ones after the switch back.
TEST(FTCoil003Numbering, PushedPartialsFollowFullAndReducedNumbering)
{
    Prepared p = Prepare(PartialsCase{"condenser", 0, 10.0, false, -4.0, 1000.0});
    C& coil = *p.Built->Coil;
    comptest::ComponentHarness h(coil);
    h.FreeAll();
    const std::vector<int>& columns = h.Columns();
    const int n = static_cast<int>(columns.size());
    const std::vector<double> x = h.State();
    ASSERT_EQ(h.Load(x), 0);
    comptest::Matrix full;
    int advanced = 0;
    ASSERT_EQ(h.Partials(full, advanced), 0);
    ASSERT_EQ(advanced, p.Rows);

    // Reduced numbering: the columns in reverse order.
    std::vector<double> xr(x.size());
    for (int j = 0; j < n; ++j) {
        bool ok = true;
        coil.GetSolvVariable(columns[static_cast<std::size_t>(j)], ok).SetReducedIndex(n - 1 - j);
        xr[static_cast<std::size_t>(n - 1 - j)] = x[static_cast<std::size_t>(j)];
    }
    coil.SetReducedMode(1);
    ASSERT_EQ(coil.LetReducedVariables(xr), 0);
    PartialMatrix m;
    m.Allocate(n + 20);
    m.Zero();
    m.ResetRow();
    ASSERT_EQ(coil.GetPartials(m), 0);
    ASSERT_EQ(m.GetRow(), p.Rows);
    for (int e = 0; e < p.Rows; ++e)
        for (int j = 0; j < n; ++j)
            EXPECT_EQ(m.GetPartial(e, n - 1 - j), full[static_cast<std::size_t>(e)][static_cast<std::size_t>(j)])
                << "row " << e << " variable " << columns[static_cast<std::size_t>(j)];

    coil.SetReducedMode(0);
    ASSERT_EQ(h.Load(x), 0);
    comptest::Matrix again;
    ASSERT_EQ(h.Partials(again, advanced), 0);
    EXPECT_EQ(again, full);
}

}  // namespace
