/*
 * Drives a residual vector and a square Jacobian store that are filled one equation at a time,
 * plus a small flag-and-counter type. Both stores keep a running row: Allocate sizes them, a write
 * lands at that row, NextEquation steps on, and Rewind or ResetRow steps back. Reads outside the
 * stored range hand back a default and raise the flag of the global HXErrLog.
 */
#include "base/ResidualVector.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/ErrLog.h"

namespace {

TEST(ResidualVector, AllocateSetsEveryValueAndScaleToOne)
{
    ResidualVector r;
    EXPECT_EQ(r.Size(), 0);
    r.Allocate(3);
    ASSERT_EQ(r.Size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r.GetResidual(i), 1.0);
        EXPECT_EQ(r.GetScale(i), 1.0);
    }
    EXPECT_EQ(r.GetRow(), 0);
}

TEST(ResidualVector, WritesAtTheRunningIndexAndDropsRowsBeyondTheEnd)
{
    ResidualVector r;
    r.Allocate(2);
    r.SetResidual(0.5, 10.0);
    r.NextEquation();
    r.SetResidual(-2.0, 3.0);
    r.NextEquation();
    r.SetResidual(99.0, 99.0);  // beyond the vector: dropped
    EXPECT_EQ(r.GetResidual(0), 0.5);
    EXPECT_EQ(r.GetScale(0), 10.0);
    EXPECT_EQ(r.GetResidual(1), -2.0);
    EXPECT_EQ(r.GetScale(1), 3.0);

    // SetRow accepts a row before the start and still returns 0; the range counts only at the
    // write.
    EXPECT_EQ(r.SetRow(-1), 0);
    r.SetResidual(7.0, 7.0);  // before the vector: dropped too
    EXPECT_EQ(r.GetResidual(0), 0.5);

    r.SetRow(1);
    // Two back from row 1 would be row -1, so the call returns -1 and the row stays at 1.
    EXPECT_EQ(r.Rewind(2), -1);
    EXPECT_EQ(r.GetRow(), 1);
    EXPECT_EQ(r.Rewind(1), 0);
    EXPECT_EQ(r.GetRow(), 0);
    r.NextEquation();
    r.ResetRow();
    EXPECT_EQ(r.GetRow(), 0);

    // The two dropped writes left the flag clear. The out-of-range reads below raise it and return
    // 0.0 for a residual, 1.0 for a scale.
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
    EXPECT_EQ(r.GetResidual(2), 0.0);
    EXPECT_EQ(r.GetScale(-1), 1.0);
    EXPECT_EQ(HXErrLog.ErrFlag, 1);

    r.Free();
    EXPECT_EQ(r.Size(), 0);
}

TEST(PartialMatrix, StoresColumnByColumn)
{
    PartialMatrix m;
    m.Allocate(3);
    m.Zero();
    m.NextEquation();
    m.NextEquation();  // equation 2
    m.SetPartial(1, 4.5);
    // With n = 3, variable 1 and equation 2 the slot is 1 * 3 + 2 = 5. GetPartial takes the
    // equation first.
    EXPECT_EQ(m.Data()[5], 4.5);  // v * n + e
    EXPECT_EQ(m.GetPartial(2, 1), 4.5);
    for (int i = 0; i < 9; ++i) {
        if (i != 5) {
            EXPECT_EQ(m.Data()[i], 0.0) << i;
        }
    }
}

TEST(PartialMatrix, AVariableThatIsNoUnknownWritesNothing)
{
    PartialMatrix m;
    m.Allocate(3);
    m.Zero();
    // -1 is the one negative index that is allowed: it is skipped and not counted, unlike -2 in
    // the cases below.
    m.SetPartial(-1, 8.0);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(m.Data()[i], 0.0) << i;
    EXPECT_EQ(m.OutsideWrites(), 0);

    EXPECT_EQ(m.GetPartial(3, 0), 0.0);
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
}

// A wrong index in a hand-written Jacobian: a column beyond the unknowns, an
// index below -1, a row past the last equation, a freed matrix. None writes;
// each is counted where the build keeps running and stops a debug build.
TEST(PartialMatrix, AWriteOutsideTheMatrixIsCountedOrStopsADebugBuild)
{
    struct Case {
        const char* Name;
        int Allocated;
        int Rows;  // equations advanced before the write
        int Unknown;
    };
    const Case cases[] = {{"column beyond", 3, 0, 3}, {"below -1", 3, 0, -2}, {"row past the last", 3, 3, 0},
                          {"freed matrix", 0, 0, 0}};
    for (const Case& c : cases) {
        PartialMatrix m;
        m.Allocate(c.Allocated);
        m.Zero();
        for (int r = 0; r < c.Rows; ++r) m.NextEquation();
#ifdef NDEBUG
        m.SetPartial(c.Unknown, 8.0);
        EXPECT_EQ(m.OutsideWrites(), 1) << c.Name;
        // For the freed matrix the range is empty, so only the counter is checked.
        for (double x : std::vector<double>(m.Data(), m.Data() + c.Allocated * c.Allocated)) EXPECT_EQ(x, 0.0) << c.Name;
        m.ClearOutsideWrites();
        EXPECT_EQ(m.OutsideWrites(), 0);
#else
        // The write runs in a child process, so the loop survives the abort and goes on to the
        // next case.
        EXPECT_DEATH(m.SetPartial(c.Unknown, 8.0), "outside the Jacobian") << c.Name;
#endif
    }
}

TEST(PartialMatrix, RewindNeverGoesBelowZero)
{
    PartialMatrix m;
    m.Allocate(4);
    m.NextEquation();
    EXPECT_EQ(m.Rewind(2), -1);
    EXPECT_EQ(m.GetRow(), 1);
    m.NextEquation();
    m.NextEquation();
    // The refused Rewind left row 1, two steps made it 3, and 3 - 2 = 1.
    EXPECT_EQ(m.Rewind(2), 0);
    EXPECT_EQ(m.GetRow(), 1);
    m.ResetRow();
    EXPECT_EQ(m.GetRow(), 0);

    m.Allocate(2);  // a new allocation starts at row 0
    EXPECT_EQ(m.Size(), 2);
    m.Free();
    EXPECT_EQ(m.Size(), 0);
}

TEST(RunToken, FlagAndCount)
{
    RunToken t;
    EXPECT_FALSE(t.GetFlag());
    EXPECT_EQ(t.GetCount(), 0);
    t.SetFlag();
    t.Increase();
    t.Increase();
    t.Decrease();
    EXPECT_TRUE(t.GetFlag());
    EXPECT_EQ(t.GetCount(), 1);
}

}  // namespace
