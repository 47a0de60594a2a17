// The drop law of LineLoss002: its coefficient from the reference drop and
// flow, the not-given sentinel, and the refusals of data that give no law,
// directly and from system files.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "components/refrigerant/LineLoss.h"
#include "network/NRSys001.h"
#include "tests/support/ComponentHarness.h"
#include "tests/support/TestSupport.h"
#include "tests/support/network/NetworkDoubles.h"

namespace {

constexpr double kUnset = Parameter::kUnsetDouble;

struct CoefficientCase {
    const char* Name;
    double RefDP, Flow, N;
    int Status;
    double K;           // expected flow coefficient (when Status is 0)
    bool NotGiven;      // RefDPNotGiven afterwards
    double StoredDP;    // parameter DP afterwards
    const char* Error;  // text of the log after a refusal
};

const CoefficientCase kCases[] = {
    {"FivePsidAt400", 5, 400, 1.8, 0, 5 / std::pow(400.0, 1.8), false, 5, ""},
    {"NotGivenBecomesTwoPsid", -99999, 400, 1.8, 0, 2 / std::pow(400.0, 1.8), true, 2, ""},
    // Only below -100 is a drop "not given".
    {"MinusHundredIsAValue", -100, 400, 1.8, 0, -100 / std::pow(400.0, 1.8), false, -100, ""},
    {"JustBelowMinusHundred", -100.001, 250, 2, 0, 2 / (250.0 * 250.0), true, 2, ""},
    // A drop the heat-transfer lines refit starts from no coefficient.
    {"NotGivenWithoutFlow", -99999, kUnset, 1.8, 0, 0, true, 2, ""},
    {"ZeroDropWithoutFlow", 0, 0, 1.8, 0, 0, false, 0, ""},
    {"NoExponent", 5, 400, kUnset, -1, 0, false, 5, "LineLoss002::LetCoefficients.N is unset or not positive"},
    {"ZeroExponent", 5, 400, 0, -1, 0, false, 5, "LineLoss002::LetCoefficients.N is unset or not positive"},
    {"NegativeExponent", 5, 400, -1.8, -1, 0, false, 5, "LineLoss002::LetCoefficients.N is unset or not positive"},
    {"GivenDropWithoutFlow", 5, kUnset, 1.8, -1, 0, false, 5,
     "LineLoss002::LetCoefficients.Mf_Refe must be positive when the reference drop DP is given"},
    {"GivenDropAtZeroFlow", 5, 0, 1.8, -1, 0, false, 5,
     "LineLoss002::LetCoefficients.Mf_Refe must be positive when the reference drop DP is given"},
};

void PrintTo(const CoefficientCase& c, std::ostream* out)
{
    *out << c.Name;
}

void SetParameter(Component001& c, int index, double value)
{
    bool ok = false;
    c.GetParameter(index, ok).Value = value;
}

class LineCoefficients : public ::testing::TestWithParam<CoefficientCase> {};

TEST_P(LineCoefficients, FollowTheReferenceOrAreRefused)
{
    const CoefficientCase& c = GetParam();
    ErrLog log;
    LineLoss002 line;
    line.SetErrLog(&log);
    SetParameter(line, LineLoss002::RefDP, c.RefDP);
    SetParameter(line, LineLoss002::Mf_Refe, c.Flow);
    SetParameter(line, LineLoss002::N, c.N);
    EXPECT_EQ(line.LetCoefficients(), c.Status);
    EXPECT_EQ(log.GetText(), c.Error);
    EXPECT_EQ(log.ErrFlag != 0, c.Status != 0);
    bool ok = false;
    EXPECT_DOUBLE_EQ(line.GetParameter(LineLoss002::RefDP, ok).Value, c.StoredDP);
    EXPECT_EQ(line.GetRefDPNotGiven(), c.NotGiven);
    if (c.Status != 0) return;
    EXPECT_DOUBLE_EQ(line.GetFlowCoef(), c.K);
    EXPECT_DOUBLE_EQ(line.GetDPExponent(), c.N);
    EXPECT_DOUBLE_EQ(line.GetCpEff(), 0.36);
    // Both coefficient stores are fixed: nothing ever solves for them.
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(line.GetReducedVariable(i, ok).Fixed) << i;
    // The refit of the plain line lands on the same coefficient.
    EXPECT_EQ(line.UpdateModel(1), 0);
    EXPECT_DOUBLE_EQ(line.GetFlowCoef(), c.K);
}

INSTANTIATE_TEST_SUITE_P(Line, LineCoefficients, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(LineLoss002, TheLawGivesTheReferenceDropAtTheReferenceFlow)
{
    LineLoss002 line;
    SetParameter(line, LineLoss002::RefDP, 5);
    SetParameter(line, LineLoss002::Mf_Refe, 400);
    SetParameter(line, LineLoss002::N, 1.8);
    ASSERT_EQ(line.LetCoefficients(), 0);
    // MR 400, DP 5, DP_Adj 1, and the other rows balanced: every residual 0.
    const std::vector<double> state = {400, 110, 108, 200, 195, 5, 2, 800, 1};
    bool ok = false;
    for (int pass = 0; pass < 3; ++pass) {
        if (pass > 0) {
            ASSERT_EQ(line.UpdateModel(pass), 0);
        }
        for (std::size_t i = 0; i < state.size(); ++i) line.GetSolvVariable(static_cast<int>(i), ok).Value = state[i];
        ASSERT_EQ(line.CalcResiduals(), 0);
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(line.GetResidual(r), 0.0, 1e-12) << "pass " << pass << " row " << r;
        // From the guesses: the multiplier that the given drop implies is 1.
        SolvVariable& dp = line.GetSolvVariable(LineLoss001::DP, ok);
        dp.SetFixed(true);
        line.GetSolvVariable(LineLoss002::DP_Adj, ok).SetInitialized(false);
        line.SelfGuess();
        EXPECT_NEAR(line.GetSolvVariable(LineLoss002::DP_Adj, ok).Value, 1.0, 1e-12);
        dp.SetFixed(false);
    }
}

TEST(LineLoss002, ARefitRefusesAReferenceThatARunMadeInvalid)
{
    ErrLog log;
    LineLoss002 line;
    line.SetErrLog(&log);
    SetParameter(line, LineLoss002::RefDP, 5);
    SetParameter(line, LineLoss002::Mf_Refe, 400);
    SetParameter(line, LineLoss002::N, 1.8);
    ASSERT_EQ(line.LetCoefficients(), 0);
    const double k = line.GetFlowCoef();
    SetParameter(line, LineLoss002::Mf_Refe, 0);  // as a batch input may set it
    EXPECT_EQ(line.UpdateModel(1), -1);
    EXPECT_EQ(log.GetText(), "LineLoss002::UpdateModel.Mf_Refe must be positive when the reference drop DP is given");
    EXPECT_DOUBLE_EQ(line.GetFlowCoef(), k);
}

// System files whose component cannot form its law fail the build, wherever
// the component stands, with the component's own row alone: the C row that
// happens to finish it is not blamed.
struct RefusedFile {
    const char* File;
    std::vector<std::string> Rows;
};


const RefusedFile kRefusedFiles[] = {
    {"line_without_exponent.sys",
     {"LineLoss002::LetCoefficients | N is unset or not positive"}},
    {"line_without_reference_flow.sys",
     {"LineLoss002::LetCoefficients | Mf_Refe must be positive when the reference drop DP is given"}},
    {"torque_without_multiplier.sys",
     {"TorqueToPow001::LetCoefficients | MUL is unset"}},
};

TEST(RefrigerantSystemFiles, ComponentsWithoutTheirDataFailTheBuild)
{
    for (const RefusedFile& f : kRefusedFiles) {
        SCOPED_TRACE(f.File);
        miratest::ScopedWorkDir dir;
        ErrLog log;
        log.SetFile("SysErrLog.htm");
        log.PrintOn();
        NRSys001 net;
        net.SetErrLog(&log);
        EXPECT_LT(net.Build(miratest::Fixture(std::string("components/") + f.File).string()), 0);
        EXPECT_EQ(nettest::ErrorRows(dir.Path() / "SysErrLog.htm"), f.Rows);
        log.Reset();
    }
}

}  // namespace
