// The exported fluid-property functions' internal services, called in the
// engine's own process: user tables by id, table ids, fluid selection.

#include "properties/exports/FluidPropertyExports.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/ErrLog.h"
#include "properties/tables/RefrPropertyDefinition.h"
#include "tests/support/SyntheticTableSet.h"
#include "tests/support/TableWriter.h"
#include "tests/support/TestSupport.h"

namespace {

using miratest::ScopedWorkDir;

// Plain substring search over the whole log text, so a short search text also matches longer
// messages.
bool LogHas(const std::string& text) { return HXErrLog.GetText().find(text) != std::string::npos; }

TEST(FluidObjExportsTables, ValuesComeFromTheTableOfTheIdAskedFor)
{
    ScopedWorkDir dir;
    // Both tables are straight lines, so linear interpolation is exact: halfway between 2 and 4 is
    // 3.0, and between 11 and 12 is 11.5.
    miratest::WriteTextTable("a.tbl", miratest::Tabulate1d({0, 1, 2, 3}, {[](double x) { return 2.0 * x; }}));
    miratest::WriteTextTable("b.tbl", miratest::Tabulate1d({0, 1, 2, 3}, {[](double x) { return 10.0 + x; }}));
    ASSERT_EQ(Let1DTable("a.tbl", 4), 0);
    ASSERT_EQ(Let1DTable("b.tbl", 5), 0);  // loaded last
    double v = 0.0;
    // Asks for the table loaded first; an answer from the latest one would be 11.5 instead of 3.0.
    ASSERT_EQ(GetVal_1DTable(4, 0, 1.5, v), 0);
    EXPECT_NEAR(v, 3.0, 1e-12);
    ASSERT_EQ(GetVal_1DTable(5, 0, 1.5, v), 0);
    EXPECT_NEAR(v, 11.5, 1e-12);
    // An id that names no table fails instead of answering from another.
    v = -7.0;
    EXPECT_EQ(GetVal_1DTable(6, 0, 1.5, v), -1);
    // The preset -7 must survive, since a failed lookup leaves the output argument alone.
    EXPECT_DOUBLE_EQ(v, -7.0);
    EXPECT_TRUE(LogHas("GetVal_1DTable.no table of id 6"));
    // The next search text is also part of the message for id 6, so the log is cleared to tell the
    // two failures apart.
    HXErrLog.ClearError("test", "");
    EXPECT_EQ(GetVal_1DTable(4, 3, 1.5, v), -1);  // no such column
    EXPECT_TRUE(LogHas("GetVal_1DTable"));
    HXErrLog.ClearError("test", "");
    EXPECT_EQ(Let1DTable("missing.tbl", 9), -1);
    EXPECT_TRUE(LogHas("Let1DTable"));
    HXErrLog.ClearError("test", "");

    const std::vector<miratest::TableBlock> blocks = {{0.0, {0, 1, 2}}, {1.0, {0, 1, 2}}, {2.0, {0, 1, 2}}};
    miratest::WriteTextTable("c.tbl", miratest::Tabulate2d(blocks, {[](double x1, double x2) { return x1 + x2; }}));
    miratest::WriteTextTable("d.tbl", miratest::Tabulate2d(blocks, {[](double x1, double x2) { return x1 - x2; }}));
    ASSERT_EQ(Let2DTable("c.tbl", 1), 0);
    ASSERT_EQ(Let2DTable("d.tbl", 2), 0);
    // At (1, 1) the sum table gives 2 and the difference table 0, so a mix-up of ids would show.
    ASSERT_EQ(GetVal_2DTable(1, 0, 1.0, 1.0, v), 0);
    EXPECT_NEAR(v, 2.0, 1e-12);
    ASSERT_EQ(GetVal_2DTable(2, 0, 1.0, 1.0, v), 0);
    EXPECT_NEAR(v, 0.0, 1e-12);
    EXPECT_EQ(GetVal_2DTable(3, 0, 1.0, 1.0, v), -1);
    EXPECT_TRUE(LogHas("GetVal_2DTable.no table of id 3"));
}

// Expects a fresh counter: nothing earlier in the same process may have asked for an id. The table
// test above picks its own ids and does not call GetNewTableID.
TEST(FluidObjExportsTables, NewTableIdsCountUpFromOne)
{
    EXPECT_EQ(GetNewTableID(), 1);
    EXPECT_EQ(GetNewTableID(), 2);
    EXPECT_EQ(GetNewTableID(), 3);
}

TEST(FluidObjExportsFluids, SelectionFailuresAreReported)
{
    ScopedWorkDir dir;
    EXPECT_EQ(LetRefType(22, dir.Path().string()), -1);  // no tables below the folder
    EXPECT_TRUE(LogHas("LetRefType."));
    HXErrLog.ClearError("test", "");
    // Water's enthalpy at 200 C lies above the bracket that ends at 100 C.
    const double h = 4186.0 * 200.0;
    // h is 837200 J/kg. This function signals failure with -99999, which is not the value of
    // kFailed.
    EXPECT_DOUBLE_EQ(FluidHPtoT(1, h, 101325.0, 0.0, 0, 0), -99999.0);
    EXPECT_TRUE(LogHas("FluidHPtoT."));
}

TEST(FluidObjExportsFluids, TableObjectUsesTheInstallFolder)
{
    ScopedWorkDir dir;
    miratest::SyntheticFluid f;
    miratest::WriteSyntheticTableSet(dir.Path(), f);
    const char* before = std::getenv("TAVOMIRA");
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    const std::string previous = before != nullptr ? before : "";
    setenv("TAVOMIRA", dir.Path().c_str(), 1);
    // Takes pascals and returns kelvin, while the synthetic fluid works in kPa and Celsius; hence
    // 500000 against 500 and the added 273.15.
    const double T = PropTXPCth("R22", 0, 0.0, 1.0, 500000.0, -1.0, 0);
    // Restored before the expectations, and removed again if it was absent, because an empty
    // variable is not the same as an unset one.
    if (before != nullptr)
        setenv("TAVOMIRA", previous.c_str(), 1);
    else
        unsetenv("TAVOMIRA");
    EXPECT_NEAR(T, f.DewTemperature(500.0) + 273.15, 1e-3);
    EXPECT_EQ(RefrDefinition.GetRefType(), 22);
    // The critical pressure of the current fluid through _Ext.
    double pc = 0.0;
    // Relies on R22 having been selected by the PropTXPCth call above. The return value is a
    // status; the result comes back through the pointer.
    EXPECT_EQ(PropertyTXPtr_Ext(101, 0.0, 0.0, 0.0, &pc), 0);
    EXPECT_DOUBLE_EQ(pc, 4990.0);
}

}  // namespace
