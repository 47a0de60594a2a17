// What every bundled example's README says its run gives, checked against
// the run. Each README keeps its figures in one table under a heading
// "## Figures": what the figure is, the system file (with "with <fluid>" when
// the control file's REFR line must name another fluid), the run (from 1),
// the column of Out.xls and the figure. Each system file the table names is
// run as MiraSys runs it, and each figure must agree within the digits it is
// written with, so a README that is updated is all a changed result needs,
// and a README that is not fails here.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ExampleFolders.h"
#include "tests/support/SystemRun.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using comptest::Figure;
using comptest::ReadFigures;

// Half a unit of the figure's last digit: "527" 0.5, "4.48" 0.005.
double HalfLastDigit(const std::string& text)
{
    const std::size_t point = text.find('.');
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
    return 0.5 * std::pow(10.0, -decimals);
}

class ExampleReadme : public ::testing::TestWithParam<std::string> {};

TEST_P(ExampleReadme, StatesTheFiguresItsRunGives)
{
    const fs::path folder = comptest::SourcePath("examples/" + GetParam());
    std::string problem;
    const std::vector<Figure> figures = ReadFigures(miratest::ReadFile(folder / "README.md"), problem);
    ASSERT_TRUE(problem.empty()) << folder / "README.md" << ": " << problem;
    ASSERT_FALSE(figures.empty()) << folder / "README.md" << " states no figure of its run";

    // One run per system file and fluid.
    std::map<std::pair<std::string, std::string>, std::vector<const Figure*>> bySystem;
    for (const Figure& f : figures) bySystem[{f.SystemFile, f.Refrigerant}].push_back(&f);
    for (const auto& [system, checks] : bySystem) {
        SCOPED_TRACE(system.first + (system.second.empty() ? "" : " with " + system.second));
        ASSERT_TRUE(fs::exists(folder / system.first)) << "the README names a system file the example lacks";
        miratest::ScopedWorkDir dir;
        comptest::CopyFolder(folder, dir.Path());
        comptest::PointControlFile(system.first, system.second);
        comptest::SystemRunner runner;
        const comptest::SystemRun run = runner.Run();
        ASSERT_EQ(run.Built, 0);
        ASSERT_EQ(run.Allocated, 0);
        const auto rows = comptest::OutputRows(miratest::ReadFile("Out.xls"));
        for (const Figure* f : checks) {
            SCOPED_TRACE(f->What + ", run " + std::to_string(f->Run) + ", " + f->Column);
            ASSERT_LE(static_cast<std::size_t>(f->Run), rows.size()) << "Out.xls has fewer runs";
            const auto& row = rows[static_cast<std::size_t>(f->Run - 1)];
            EXPECT_EQ(row.at("Status"), "P") << "the run the README quotes did not solve";
            const auto cell = row.find(f->Column);
            ASSERT_NE(cell, row.end()) << "Out.xls has no column " << f->Column;
            const double stated = std::stod(f->Text);
            const double value = std::stod(cell->second);
            EXPECT_LE(std::fabs(value - stated), HalfLastDigit(f->Text) * (1.0 + 1e-9))
                << "the README states " << f->Text << ", the run gives " << cell->second;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleReadme, ::testing::ValuesIn(comptest::ExampleNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST(ExampleReadmeFigures, DigitsAndTableAreReadAsWritten)
{
    EXPECT_DOUBLE_EQ(HalfLastDigit("527"), 0.5);
    EXPECT_DOUBLE_EQ(HalfLastDigit("4.48"), 0.005);
    EXPECT_DOUBLE_EQ(HalfLastDigit("-40506"), 0.5);
    std::string problem;
    const auto figures = ReadFigures("# X\n\n## Figures\n\n| what | system file | run | column | figure |\n"
                                     "|---|---|---|---|---|\n| flow [lb/h] | `a.sys` with R134a | 2 | `0:Mr` | 527 |\n"
                                     "\n## Next\n| not | a | figure |\n",
                                     problem);
    EXPECT_TRUE(problem.empty()) << problem;
    ASSERT_EQ(figures.size(), 1u);
    EXPECT_EQ(figures[0].SystemFile, "a.sys");
    EXPECT_EQ(figures[0].Refrigerant, "R134a");
    EXPECT_EQ(figures[0].Run, 2);
    EXPECT_EQ(figures[0].Column, "0:Mr");
    EXPECT_EQ(figures[0].Text, "527");
    ReadFigures("# X\n\nNo table.\n", problem);
    EXPECT_EQ(problem, "no \"## Figures\" table");
}

}  // namespace
