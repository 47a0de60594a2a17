// The shared component check on itself: components with planted faults
// must be caught, sound ones must pass.

#include <gtest/gtest.h>

#include <ostream>

#include <array>
#include <cmath>

#include "base/Component001.h"
#include "tests/support/ComponentHarness.h"

namespace {

using comptest::ComponentHarness;
using comptest::PartialsOptions;

enum class Plant {
    None,
    WrongPartial,
    MissingRow,
    ExtraRow,
    WriteOutside,
    ColumnNoUnknown,
    IndexBeyondMatrix,
    MissingResidual,
    ForwardDifference,
    Restated
};

// Rows: 0  a b - c        1  a^2 + exp(b)        2  a / c - 1
// with analytic partials, unless a fault is planted. The restated form of
// row 2 is a - c (the row multiplied by c).
class Probe : public Component001 {
public:
    explicit Probe(Plant plant) : plant_(plant)
    {
        TypeID = 990;
        LetRecords(vars_, {});
        SetResidualCount(3);
        const char* keys[] = {"A", "B", "C"};
        for (int i = 0; i < 3; ++i) {
            vars_[static_cast<std::size_t>(i)].Define('r', kNoUnit, keys[i], keys[i]);
            vars_[static_cast<std::size_t>(i)].SetBounds(false, -1e20, 1e20, 0.1);
        }
        vars_[0].Value = 1.3;
        vars_[1].Value = 0.7;
        vars_[2].Value = 2.9;
    }
    int CalcResiduals() override
    {
        const double a = vars_[0].Value, b = vars_[1].Value, c = vars_[2].Value;
        Residual[0] = a * b - c;
        Residual[1] = a * a + std::exp(b);
        Residual[2] = a / c - 1.0;
        return 0;
    }
    int GetResiduals(ResidualVector& v) override
    {
        if (plant_ != Plant::MissingResidual) return Component001::GetResiduals(v);
        CalcResiduals();
        for (int i = 0; i < 2; ++i) {
            v.SetResidual(Residual[static_cast<std::size_t>(i)], 1.0);
            v.NextEquation();
        }
        return 0;
    }
    int GetPartials(PartialMatrix& m) override
    {
        const double a = vars_[0].Value, b = vars_[1].Value, c = vars_[2].Value;
        auto set = [&](int i, double x) { m.SetPartial(vars_[static_cast<std::size_t>(i)].CurrentIndex, x); };
        set(0, b);
        set(1, plant_ == Plant::WrongPartial ? a * 1.01 : a);
        set(2, -1.0);
        m.NextEquation();
        set(0, 2.0 * a);
        if (plant_ == Plant::ForwardDifference) set(1, (std::exp(b + 0.1) - std::exp(b)) / 0.1);
        else set(1, std::exp(b));
        if (plant_ != Plant::MissingRow) m.NextEquation();
        if (plant_ == Plant::Restated) {
            set(0, 1.0);
            set(2, -1.0);
        } else {
            set(0, 1.0 / c);
            set(2, -a / (c * c));
        }
        m.NextEquation();
        if (plant_ == Plant::ExtraRow) m.NextEquation();
        if (plant_ == Plant::WriteOutside) set(0, 5.0);
        // A wrong unknown index in row 0's place: a column of no free
        // variable, inside the matrix's room or beyond it.
        if (plant_ == Plant::ColumnNoUnknown || plant_ == Plant::IndexBeyondMatrix) {
            m.Rewind(3);
            m.SetPartial(plant_ == Plant::ColumnNoUnknown ? 3 : 1000, 1.0);
            m.NextEquation();
            m.NextEquation();
            m.NextEquation();
        }
        return 0;
    }
    std::string GetTitle() const override { return "TEST\tharness probe"; }

private:
    Plant plant_;
    std::array<SolvVariable, 3> vars_;
};

struct FaultCase {
    const char* Name;
    Plant Planted;
    bool Ok;
    const char* Says;  // part of the report's message
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.Name << " (expects \"" << c.Says << "\")"; }

class HarnessFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(HarnessFaults, ReportsWhatIsWrong)
{
    const FaultCase& c = GetParam();
    Probe probe(c.Planted);
    ComponentHarness h(probe);
    h.FreeAll();
    const comptest::PartialsReport r = h.CheckPartials();
    EXPECT_EQ(r.Ok, c.Ok) << r.Message;
    EXPECT_NE(r.Message.find(c.Says), std::string::npos) << r.Message;
    // The check leaves the state as it found it.
    EXPECT_EQ(h.State(), (std::vector<double>{1.3, 0.7, 2.9}));
}

INSTANTIATE_TEST_SUITE_P(
    Harness, HarnessFaults,
    ::testing::Values(FaultCase{"Sound", Plant::None, true, "worst entry"},
                      FaultCase{"WrongPartial", Plant::WrongPartial, false, "wrong partial: row 0, column 1 (variable 1 B)"},
                      FaultCase{"MissingRow", Plant::MissingRow, false, "GetPartials advanced 2 rows for 3"},
                      FaultCase{"ExtraRow", Plant::ExtraRow, false, "GetPartials advanced 4 rows for 3"},
                      FaultCase{"WriteOutside", Plant::WriteOutside, false, "GetPartials wrote outside its rows"},
                      FaultCase{"ColumnNoUnknown", Plant::ColumnNoUnknown, false, "for an index that is no unknown"},
                      FaultCase{"MissingResidual", Plant::MissingResidual, false, "GetResiduals pushed 2 rows for 3"},
                      // Without its allowance a forward difference is a wrong partial.
                      FaultCase{"ForwardDifferenceWithoutAllowance", Plant::ForwardDifference, false,
                                "wrong partial: row 1, column 1"},
                      FaultCase{"RestatedWithoutItsForm", Plant::Restated, false, "wrong partial: row 2"}),
    [](const auto& info) { return std::string(info.param.Name); });

// An index beyond the harness's whole matrix is caught too (a debug build
// stops at the write itself).
TEST(Harness, AnIndexBeyondTheMatrixIsReported)
{
    Probe probe(Plant::IndexBeyondMatrix);
    ComponentHarness h(probe);
    h.FreeAll();
#ifdef NDEBUG
    const comptest::PartialsReport r = h.CheckPartials();
    EXPECT_FALSE(r.Ok);
    EXPECT_NE(r.Message.find("for an index that is no unknown"), std::string::npos) << r.Message;
#else
    EXPECT_DEATH(h.CheckPartials(), "outside the Jacobian");
#endif
}

TEST(Harness, AForwardDifferenceGetsItsTruncationAllowanceOnly)
{
    Probe probe(Plant::ForwardDifference);
    ComponentHarness h(probe);
    h.FreeAll();
    PartialsOptions o;
    o.Forward = {{1, 0.1, {1}}};
    const comptest::PartialsReport r = h.CheckPartials(o);
    EXPECT_TRUE(r.Ok) << r.Message;
    // The allowance is that of step 0.1: a step ten times as long is an error.
    Probe coarse(Plant::ForwardDifference);
    ComponentHarness hc(coarse);
    hc.FreeAll();
    o.Forward = {{1, 0.01, {1}}};
    EXPECT_FALSE(hc.CheckPartials(o).Ok);
}

TEST(Harness, ARestatedRowIsCheckedAgainstItsFormAndSaysWhy)
{
    Probe probe(Plant::Restated);
    ComponentHarness h(probe);
    h.FreeAll();
    PartialsOptions o;
    o.Restated = {{2,
                   [](Component001& c) {
                       bool ok = false;
                       return c.GetSolvVariable(0, ok).Value - c.GetSolvVariable(2, ok).Value;
                   },
                   "a / c - 1 multiplied by c"}};
    const comptest::PartialsReport r = h.CheckPartials(o);
    EXPECT_TRUE(r.Ok) << r.Message;
    EXPECT_NE(r.Message.find("row 2 checked in its restated form: a / c - 1 multiplied by c"), std::string::npos);
}

TEST(Harness, OnlyTheChosenColumnsAreCheckedAndFixedOnesRefused)
{
    Probe probe(Plant::WrongPartial);
    ComponentHarness h(probe);
    // Without column B the planted entry is dropped by SetPartial.
    ASSERT_TRUE(h.Free({2, 0}));
    EXPECT_EQ(h.Columns(), (std::vector<int>{2, 0}));
    EXPECT_TRUE(h.CheckPartials().Ok);
    bool ok = false;
    probe.GetSolvVariable(1, ok).SetFixed(true);
    EXPECT_FALSE(h.Free({0, 1}));
    EXPECT_FALSE(h.CheckPartials().Ok);
    EXPECT_NE(h.Message().find("variable 1 B is fixed"), std::string::npos);
}

TEST(Harness, ThePlainFormComparesAJacobianWithAResidualFunction)
{
    const comptest::ResidualFunction f = [](std::span<const double> x) {
        return std::vector<double>{x[0] * x[0] * x[1], std::sin(x[1]) + x[0]};
    };
    const std::vector<double> x{0.8, 1.7};
    const comptest::Matrix right{{2 * 0.8 * 1.7, 0.8 * 0.8}, {1.0, std::cos(1.7)}};
    const comptest::PartialsReport good = comptest::CompareJacobian(right, f, x);
    EXPECT_TRUE(good.Ok) << good.Message;
    comptest::Matrix wrong = right;
    wrong[1][1] = std::cos(1.7) + 1e-3;
    const comptest::PartialsReport bad = comptest::CompareJacobian(wrong, f, x);
    EXPECT_FALSE(bad.Ok);
    EXPECT_EQ(bad.Worst.Row, 1);
    EXPECT_EQ(bad.Worst.Column, 1);
    EXPECT_NEAR(bad.Worst.Numeric, std::cos(1.7), 1e-8);
    EXPECT_GT(bad.Worst.Ratio, 1.0);
    // A missing row is a shape error, not a pass.
    EXPECT_FALSE(comptest::CompareJacobian({right[0]}, f, x).Ok);
}

TEST(Harness, SolveMeetsTheRowsAndClosureWeighsThePorts)
{
    // Row 1 asks for a^2 + exp(b) = 0, which has no root: Solve must say so
    // instead of claiming success (the classes' own tests solve real rows).
    Probe probe(Plant::None);
    ComponentHarness h(probe);
    ASSERT_TRUE(h.Free({0, 1, 2}));
    EXPECT_FALSE(h.Solve(1e-10, 30));

    // One stream through flow a, from enthalpy b to c.

    comptest::ClosureStreams streams;
    streams.In = {comptest::Stream{0, 1, -1}};
    streams.Out = {comptest::Stream{0, 2, -1}};
    bool ok = false;
    probe.GetSolvVariable(0, ok).Value = 2.0;
    probe.GetSolvVariable(1, ok).Value = 3.0;
    probe.GetSolvVariable(2, ok).Value = 3.0;
    const comptest::ClosureReport even = h.Closure(streams);
    EXPECT_TRUE(even.Closes(1e-12));
    EXPECT_DOUBLE_EQ(even.EnergyScale, 12.0);
    probe.GetSolvVariable(2, ok).Value = 3.5;
    const comptest::ClosureReport uneven = h.Closure(streams);
    EXPECT_FALSE(uneven.Closes(1e-3));
    EXPECT_DOUBLE_EQ(uneven.Energy, -1.0);
}

}  // namespace
