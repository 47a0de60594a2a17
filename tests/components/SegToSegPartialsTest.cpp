// The plate, can and tube-in-tube exchangers' rows and partials through the
// shared harness: the five own rows and the eleven of the reduced model, at
// condenser and evaporator states on the R134a tables, for each type, and
// with the liquid-side rows of fixed-coolant mode.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/hx/SegToSegHX.h"
#include "properties/fluids/RefrPropBase001.h"
#include "tests/support/CaseNames.h"
#include "tests/support/ComponentHarness.h"
#include "tests/support/SystemRun.h"
#include "tests/support/TestSupport.h"

namespace {

using C = FTCoil003;
constexpr int kEnglish = 2;

// File does double duty: it picks the fixture and, in SystemText, decides which parameter line
// holds the drop multiplier.
struct PartialsCase {
    const char* Name;
    const char* File;    // below tests/fixtures/components/
    int Mode;            // Evap_or_Cond
    bool FixedCoolant;   // DPADJ_COOL 0 at 2,000,000 lb/h
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PartialsCase; without it a failing case prints as raw bytes.
void PrintTo(const PartialsCase& c, std::ostream* os) { *os << c.Name; }

// The fixture with the mode and, for fixed coolant, its drop multiplier and
// flow replaced.
std::string SystemText(const PartialsCase& c)
{
    std::istringstream in(miratest::ReadFile(miratest::Fixture(std::string("components/") + c.File)));
    const bool tube = std::string(c.File) == "TubInTub001.sys";
    // The multiplier's parameter number depends on the fixture: 27 in the tube-in-tube file, 25 in
    // the other two.
    const std::string drop = tube ? "P\t27\t" : "P\t25\t";
    std::string out;
    std::string line;
    while (std::getline(in, line)) {
        // rfind with position 0 tests for a prefix. The closing tab matters: "P\t2\t" matches
        // parameter 2 but not 25 or 27.
        if (line.rfind("P\t2\t", 0) == 0) line = "P\t2\ti\tEvap_or_Cond\t0\t" + std::to_string(c.Mode) + "\t!";
        if (c.FixedCoolant && line.rfind(drop, 0) == 0) line = drop + "d\tDPADJ_COOL\t0\t0\t!";
        if (c.FixedCoolant && line.rfind("V\t12\t", 0) == 0) line = "V\t12\ti\tFLD_FLOW_RATE\t0\ty\t2000000\t!";
        out += line + "\n";
    }
    return out;
}

class SegToSegPartials : public ::testing::TestWithParam<PartialsCase> {};

// The state is written by hand rather than solved for: the exchanger is built from the edited
// fixture, its variables are overwritten, and the harness then compares partials at that point.
TEST_P(SegToSegPartials, SixteenRowsMatchCentralDifferences)
{
    const PartialsCase& c = GetParam();
    miratest::ScopedWorkDir dir;
    miratest::WriteFile("system.sys", SystemText(c));
    comptest::WriteControlFile("system.sys", "R134a");
    comptest::SystemRunner runner;
    ASSERT_EQ(runner.System().GetSystemCtrl("SystemConfig.dat"), 0) << runner.System().GetLog().GetText();
    auto* x = dynamic_cast<SegToSegHX*>(runner.Network().GetComponent(0));
    ASSERT_NE(x, nullptr);
    // Also guards the text edits: a fixed-coolant case whose replacement lines matched nothing
    // would otherwise run as an ordinary one.
    EXPECT_EQ(x->Coil().FixedFluid2, c.FixedCoolant ? 1 : 0);
    // Comes before the assignments below, so that they have the last word on the state.
    x->SelfGuess();

    RefrPropBase001& f = *x->GetFluidObject(0);
    const auto set = [x](int i, double v) {
        bool ok = true;
        x->GetSolvVariable(i, ok).Value = v;
    };
    // The branch follows the component's own answer, not c.Mode, which takes the values 0, 1 and
    // -1 across the cases.
    const bool evaporator = x->IsEvaporator();
    const double tsin = evaporator ? 45.0 : 110.0;
    // PIN is derived from TSIN so the two agree: the bubble-point pressure at 45 for an
    // evaporator, the dew-point pressure at 110 for a condenser.
    const double pin = f.TXtoP("R134a", tsin, evaporator ? 0.0 : 1.0, kEnglish, -1.0, 0);
    const double pout = pin - 2.0;
    // Saturation enthalpies at the exit pressure anchor HIN and HOUT, so the evaporator leaves 4
    // above saturated vapor and the condenser 4 below saturated liquid.
    const double hv = f.PXtoH("R134a", pout, 1.0, kEnglish, -1.0, 0);
    const double hl = f.PXtoH("R134a", pout, 0.0, kEnglish, -1.0, 0);
    set(C::TSIN, tsin);
    set(C::PIN, pin);
    set(C::POUT, pout);
    set(C::DP_R, 2.0);
    set(C::MR, 200.0);
    // Keep each branch consistent when editing: area shares add up to 1 (0.1 + 0.6 + 0.3) and zone
    // heats to Q_TOT below (2400 + 13000 + 1500 = 16900, or -400 - 11000 + 0 = -11400). Evaporator
    // heats are negative, and fixed coolant has equal water temperatures.
    if (evaporator) {
        set(C::HIN, hl + 0.25 * (hv - hl));
        set(C::HOUT, hv + 4.0);
        set(C::A_V, 0.1), set(C::A_TP, 0.9), set(C::A_L, 0.0);
        set(C::Q_V, -400.0), set(C::Q_TP, -11000.0), set(C::Q_L, 0.0);
        set(C::TI_FLD, 60.0), set(C::TO_FLD, c.FixedCoolant ? 60.0 : 52.0);
    } else {
        set(C::HIN, hv + 12.0);
        set(C::HOUT, hl - 4.0);
        set(C::A_V, 0.1), set(C::A_TP, 0.6), set(C::A_L, 0.3);
        set(C::Q_V, 2400.0), set(C::Q_TP, 13000.0), set(C::Q_L, 1500.0);
        set(C::TI_FLD, 85.0), set(C::TO_FLD, c.FixedCoolant ? 85.0 : 93.0);
    }
    set(C::Q_TOT, evaporator ? -11400.0 : 16900.0);
    set(C::SPEC_EXT, evaporator ? 4.0 : 6.0);
    set(C::CHARGE, 0.8);
    set(C::DP_FLD, 1.2);
    set(C::HUMI, 0.0), set(C::HUMO, 0.0);
    for (int i : {C::TI_FLD, C::FLD_FLOW_RATE}) {
        bool ok = true;
        x->GetSolvVariable(i, ok).SetFixed(false);
    }

    comptest::ComponentHarness h(*x);
    h.FreeAll();
    ASSERT_TRUE(h.Message().empty()) << h.Message();
    comptest::PartialsOptions o;
    o.RelTol = 1e-5;
    o.AbsTol = 1e-6;
    // The R134a tables answer through inner iterations: central steps well
    // above their noise.
    o.RelStep = 1e-4;
    // A step proportional to the value would vanish for variables set to 0, such as HUMI, HUMO and
    // the evaporator's A_L, hence a floor.
    o.MinStep = 1e-5;
    std::vector<int> model;
    // Rows 0 to 4 are the exchanger's own; 5 to 15 are the eleven of the reduced model.
    for (int r = 5; r < 16; ++r) model.push_back(r);
    // Each entry gives a variable, a step and the rows it covers. TSIN and HOUT appear twice
    // because the coil's rows and the model's rows use different step constants.
    o.Forward = {{C::TSIN, C::kTsinStep, {0, 1}},
                 {C::POUT, C::kSupSubStep, {3}},
                 {C::HOUT, C::kSupSubStep, {3}},
                 {C::TSIN, ThreePhaseModel::kTsinStep, model},
                 {C::HIN, ThreePhaseModel::kHinStep, model},
                 {C::HOUT, ThreePhaseModel::kHinStep, model}};
    o.Equations = 16;
    const comptest::PartialsReport r = h.CheckPartials(o);
    // Counting the rows keeps a shortened check from passing as agreement.
    EXPECT_EQ(r.ResidualRows, 16);
    EXPECT_EQ(r.PartialRows, 16);
    EXPECT_TRUE(r.Ok) << r.Message;
}

// Fixed coolant is run on one plate and one tube-in-tube case, which covers both parameter numbers
// in SystemText.
INSTANTIATE_TEST_SUITE_P(Types, SegToSegPartials,
                         ::testing::Values(PartialsCase{"plate condenser", "BPHE001.sys", 0, false},
                                           PartialsCase{"plate condenser on fixed coolant", "BPHE001.sys", 0, true},
                                           PartialsCase{"plate evaporator", "BPHE001.sys", 1, false},
                                           PartialsCase{"can condenser", "CannisterHX001.sys", 0, false},
                                           PartialsCase{"tube in tube condenser", "TubInTub001.sys", 0, false},
                                           PartialsCase{"tube in tube evaporator on fixed coolant",
                                                        "TubInTub001.sys", -1, true}),
                         miratest::NameFrom<&PartialsCase::Name>{});

}  // namespace
