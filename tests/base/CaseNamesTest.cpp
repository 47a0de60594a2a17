// The names that parameterised tests get from their cases' labels.

#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

namespace {

TEST(CaseNames, LabelsBecomeNamesOfLettersDigitsAndUnderscores)
{
    // Every run of characters other than letters, digits and underscores becomes one underscore,
    // and none is left at either end. "x1<=0.5" gives "x1_0_5", while a minus that opens the label
    // is spelled out.
    const struct {
        const char* Label;
        const char* Name;
    } cases[] = {
        {"1 lb/ft3 to kg/m3", "1_lb_ft3_to_kg_m3"},
        {"Rosenbrock x1<=0.5", "Rosenbrock_x1_0_5"},
        {"-40 C to F", "minus40_C_to_F"},
        {"1 kCal/kg-K to J/kg-K", "1_kCal_kg_K_to_J_kg_K"},
        {"R-410A", "R_410A"},
        {"  two-phase  ", "two_phase"},
        {"already_a_name", "already_a_name"},
    };
    for (const auto& c : cases) EXPECT_EQ(miratest::TestName(c.Label), c.Name) << c.Label;
}

// Only the extension goes; the case of the letters and any underscores stay.
TEST(CaseNames, FileNamesLoseTheirExtension)
{
    EXPECT_EQ(miratest::FileTestName("reduced_chain.sys"), "reduced_chain");
    EXPECT_EQ(miratest::FileTestName("R410A.PPF"), "R410A");
    EXPECT_EQ(miratest::FileTestName("title_then_number_crlf.txt"), "title_then_number_crlf");
}

}  // namespace
