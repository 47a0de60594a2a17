// The bundled example end to end: the heated plate whose surface temperature
// a solver component sets, run by run, until the convective and radiative
// losses equal the heater power of the run.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "system/TAVOMIRA001.h"
#include "tests/support/TestSupport.h"
#include "tests/system/SystemTestSupport.h"

namespace {

// The plate's balance, solved here by bisection: the reference.
double SurfaceTemperature(double power)
{
    const double c = 0.9 * 5.670374419e-8 * 0.5;
    auto loss = [c](double t) {
        return 2.5 * (t - 20.0) + c * (std::pow(t + 273.15, 4) - std::pow(293.15, 4));
    };
    double a = 20.0;
    double b = 400.0;
    for (int i = 0; i < 200; ++i) {
        const double m = 0.5 * (a + b);
        (loss(m) > power ? b : a) = m;
    }
    return 0.5 * (a + b);
}

std::vector<std::vector<std::string>> DataRows(const std::string& text)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '!' || line.rfind("Status", 0) == 0) continue;
        std::vector<std::string> cells;
        std::istringstream cellStream(line);
        std::string cell;
        while (std::getline(cellStream, cell, '\t')) cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

class ExampleTest : public ::testing::Test {
protected:
    // The control-file mode of MiraSys on the example in the scratch folder.
    void Run(const std::string& extraControl = "")
    {
        systest::CopyExample(dir_.Path());
        if (!extraControl.empty()) {
            std::ofstream out("SystemConfig.dat", std::ios::app);
            out << extraControl;
        }
        system_.GetLog().SetFile("SysErrLog.htm");
        system_.GetLog().PrintOn();
        ASSERT_EQ(system_.GetSystemCtrl("SystemConfig.dat"), 0);
        ASSERT_EQ(system_.AllocateSolvingSpace(), 0);
        system_.BatchSolve();
        system_.PrintResults();
        system_.GetNetwork().PrintSubsetFile();
        system_.FreeSolvingSpace();
    }
    std::string Golden(const std::string& name) const
    {
        return miratest::ReadFile(miratest::Fixture("system/golden/" + name));
    }

    miratest::ScopedWorkDir dir_;
    TAVOMIRA001 system_;
};

TEST_F(ExampleTest, TheSolverDrivesTheSurfaceTemperatureToEachHeaterPower)
{
    Run();
    const double powers[] = {50.0, 100.0, 200.0};
    const auto rows = DataRows(miratest::ReadFile("Out.xls"));
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        ASSERT_EQ(rows[r].size(), 5u);
        EXPECT_EQ(rows[r][0], "P");
        const double ts = std::stod(rows[r][1]);
        const double qconv = std::stod(rows[r][2]);
        const double qrad = std::stod(rows[r][3]);
        const double qloss = std::stod(rows[r][4]);
        // The solver stops within its tolerance of the balance (at 50 W
        // the exact surface temperature is 29.6143 C).
        EXPECT_NEAR(ts, SurfaceTemperature(powers[r]), 0.01);
        EXPECT_NEAR(qloss, powers[r], 2e-4 * powers[r]);
        EXPECT_NEAR(qconv, 2.5 * (ts - 20.0), 1e-3);
        EXPECT_NEAR(qconv + qrad, qloss, 1e-3);
    }
    // Every solve of the searches appended a row; the last one is the result.
    const auto temp = DataRows(miratest::ReadFile("TempData.xls"));
    ASSERT_GT(temp.size(), 3u);
    EXPECT_EQ(temp.back(), rows.back());
    EXPECT_TRUE(systest::ReadLogRows("SysErrLog.htm").empty());
    // The driver's recorded-state check holds for the last run's state.
    const NRSys001::StateCheck check = system_.GetNetwork().CheckRecordedState(system_.GetTolerance());
    EXPECT_TRUE(check.Passed()) << check.message;
}

// Regression copies, not physics: tests/fixtures/system/golden/ holds the
// files an earlier build of this engine wrote for the example, and this
// test checks only that the layout and every printed digit stay the same.
// Their numbers are the solver's stopping point, not the plate's balance:
// the 50 W run prints TS 29.6158 and QLOSS 50.008 where the balance solved
// exactly gives TS 29.6143 (and QLOSS 50), within the solver component's
// tolerance. The physical expectation is the test above; a copy that must
// change when the solver improves is written anew from a checked run.
TEST_F(ExampleTest, ResultFilesAreByteForByteTheEngineOwnEarlierOutput)
{
    Run();
    EXPECT_EQ(miratest::ReadFile("Out.xls"), Golden("Out.xls"));
    EXPECT_EQ(miratest::ReadFile("GoodGuesses.xls"), Golden("GoodGuesses.xls"));
    EXPECT_EQ(miratest::ReadFile("GuessTemplate.xls"), Golden("GuessTemplate.xls"));
    EXPECT_EQ(miratest::ReadFile("OutSubset.xls"), Golden("OutSubset.xls"));
    EXPECT_EQ(system_.GetNetwork().GetGoodGuessesWritten(), 1);

    // Two traces append two blocks of three lines.
    EXPECT_EQ(system_.GetNetwork().PrintGuessesOnce(7), 0);
    EXPECT_EQ(system_.GetNetwork().PrintGuessesOnce(8), 0);
    EXPECT_EQ(miratest::ReadFile("Guesses.xls"), Golden("Guesses.xls"));
}

TEST_F(ExampleTest, TheOnePerLineFormHoldsTheLastRun)
{
    Run("OUTFORM, 2 ! the last run, one item per line\n");
    // The layout against the regression copy; the last run's values are
    // the 200 W balance.
    EXPECT_EQ(miratest::ReadFile("Out.xls"), Golden("OutOnePerLine.xls"));
}

TEST_F(ExampleTest, DebugWritesResidualPartialAndGuessTables)
{
    Run("DEBUG, on ! the solver's tables\n");
    const int n = system_.GetNetwork().GetUnknownCount();
    ASSERT_EQ(n, 5);
    auto lines = [](const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    };
    auto cells = [](const std::string& line) {
        int count = 0;
        for (char ch : line) count += ch == '\t';
        return count;
    };
    const auto residuals = lines(miratest::ReadFile("Residuals.xls"));
    const auto partials = lines(miratest::ReadFile("Partials.xls"));
    ASSERT_GE(residuals.size(), 2u);
    ASSERT_GE(partials.size(), 1u + n);
    // Residual blocks: a label line and one line of n values; Jacobian
    // blocks: a label line and n lines of n values, the first per solve.
    EXPECT_EQ(residuals[0], "---\t0\t---");
    EXPECT_EQ(cells(residuals[1]), n);
    EXPECT_EQ(residuals.size() % 2, 0u);
    EXPECT_EQ(partials[0], "---\t0\t---");
    EXPECT_EQ(partials.size() % (1u + n), 0u);
    for (int i = 1; i <= n; ++i) EXPECT_EQ(cells(partials[static_cast<std::size_t>(i)]), n);
    // The guess trace starts with the set-up's block -1 and then follows
    // the residual blocks.
    const auto guesses = lines(miratest::ReadFile("Guesses.xls"));
    ASSERT_FALSE(guesses.empty());
    EXPECT_EQ(guesses[0], "---\t-1\t---");
    EXPECT_EQ(guesses.size(), 3 * (1 + residuals.size() / 2));
}

TEST_F(ExampleTest, TheGoodGuessFileIsAGuessFile)
{
    Run();
    NRSys001& net = system_.GetNetwork();
    std::filesystem::copy_file("GoodGuesses.xls", "Guess3.dat");
    bool ok = false;
    SolvVariable& qloss = net.GetComponent(5)->GetSolvVariable(0, ok);
    ASSERT_TRUE(ok);
    const double solved = qloss.Value;
    net.ClearGuesses();
    qloss.Guess = 0.0;
    EXPECT_EQ(net.InputGuessesbyFile(3), 0);
    EXPECT_NEAR(qloss.Guess, solved, 1e-3);
    EXPECT_TRUE(qloss.Initialized);
}

}  // namespace
