// Outside boundary files of the rated coil (two rows of 15 tubes, ten
// segments per tube) into the two stored sets, bad files, the blend of the
// two sets and the frost of cold segments.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>

#include "base/ErrLog.h"
#include "coil/CoilHandles.h"
#include "coil/CoilRegistry.h"
#include "coil/CoilRunHandles.h"
#include "tests/coil/CircuitryWriter.h"
#include "tests/coil/SegmentSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// Registry key of the coil under test. SetUp builds the coil under it and TearDown deletes it, so
// each test starts from a newly built coil.
constexpr int kId = 3201;

// Builds the coil through the registry and keeps a plain pointer to the registry's object. The
// pointer is borrowed: it must not be used after DeleteCoil.
class BoundaryFile : public segtest::R410ATables {
protected:
    void SetUp() override
    {
        // The refrigerant tables come up before the coil is built and go down after it has been
        // deleted.
        segtest::R410ATables::SetUp();
        ASSERT_EQ(LetCoilFileName(miratest::Fixture("coil/condenser_keyed.txt").string(), kId), 0);
        ASSERT_EQ(BuildCoil(kId), 0) << HXErrLog.GetText();
        coil = &GetCoilObject(kId);
        // The tests index up to tube 29 and segment 9, and the boundary files describe a coil of
        // this size. A failure here keeps the test body from running.
        ASSERT_EQ(coil->tubes.size(), 30u);
        ASSERT_EQ(coil->segmentsPerTube, 10);
    }
    void TearDown() override
    {
        DeleteCoil(kId);
        // Some tests provoke errors on purpose; clearing the log keeps them out of the next test.
        HXErrLog.ClearError("test", "");
        segtest::R410ATables::TearDown();
    }
    gCoil* coil = nullptr;
};

TEST_F(BoundaryFile, FirstSetChangesOnlyTheFirstStoredSet)
{
    gCoil_Segment& probe = coil->tubes[0].segments[0];
    // Copies, not references: they hold the working air state from before the load, to show that
    // loading set 1 does not touch it.
    const double airT = probe.airInT, airRH = probe.airInRH, G = probe.airMassFlux;
    ASSERT_EQ(InitCoilBoundarywFile(miratest::Fixture("coil/boundary_set1.txt").string(), 1, kId), 0)
        << HXErrLog.GetText();
    for (const gCoil_Tube& t : coil->tubes)
        for (std::size_t s = 0; s < t.segments.size(); ++s) {
            const gCoil_Segment& g = t.segments[s];
            // Tube 3 is given segment by segment, with weights rising from 0.5 to 1.4 over its ten
            // segments. The other tubes have a weight of 1.0 throughout.
            const double w = t.index == 3 ? 0.5 + 0.1 * static_cast<double>(s) : 1.0;
            EXPECT_NEAR(g.storedWeight1, w, 1e-12) << "tube " << t.index << " segment " << s;
            EXPECT_DOUBLE_EQ(g.storedBoundary1[0], 30.0);
            EXPECT_DOUBLE_EQ(g.storedBoundary1[1], 0.5);
            EXPECT_EQ(g.storedWeight2, 0.0);
            EXPECT_EQ(g.storedBoundary2[0], 0.0);
        }
    EXPECT_EQ(probe.airInT, airT);
    EXPECT_EQ(probe.airInRH, airRH);
    EXPECT_EQ(probe.airMassFlux, G);
}

TEST_F(BoundaryFile, SecondSetShiftsTheFaceToTheFirstSetsMean)
{
    coil->uniformInletState = 0;
    coil->uniformInletFlow = 1;
    coil->airInitialization = 1;
    // The order matters: the second load shifts its temperatures to the mean of the first set,
    // which therefore has to be stored already.
    ASSERT_EQ(coil->InitializeBoundarywFile(miratest::Fixture("coil/boundary_set1.txt").string(), 1), 0);
    ASSERT_EQ(coil->InitializeBoundarywFile(miratest::Fixture("coil/boundary_set2.txt").string(), 2), 0)
        << HXErrLog.GetText();
    // The first set is 30 C, RH 0.5 everywhere, so its mean is that state.
    // Row-0 segments keep the second set's differences; later rows take the
    // first set's mean.
    const double shift = coil->tubes[0].segments[0].airInT - 20.0;
    for (const gCoil_Tube& t : coil->tubes)
        for (std::size_t s = 0; s < t.segments.size(); ++s) {
            const gCoil_Segment& g = t.segments[s];
            if (t.row == 0) {
                // Tube 7 varies along its length, from 25.0 to 26.8. Other front-row tubes rise by
                // 0.5 per index, so tube 0 is at 20.0, which is why the shift is measured there
                // against 20.
                const double T = t.index == 7 ? 25.0 + 0.2 * static_cast<double>(s) : 20.0 + 0.5 * t.index;
                EXPECT_NEAR(g.airInT - shift, T, 1e-9) << "tube " << t.index;
                // The second set stays current: the file's weights are the
                // segments' air-flow weights.
                EXPECT_NEAR(g.airFlowWeight, t.index == 7 ? 1.0 + static_cast<double>(s) : 2.0, 1e-12);
            } else {
                EXPECT_NEAR(g.airInT, 30.0, 2e-3);
                EXPECT_NEAR(g.airInRH, 0.5, 1e-3);
            }
            // The air inlets are stored back into the second set.
            EXPECT_EQ(g.storedBoundary2[0], g.airInT);
            EXPECT_EQ(g.storedBoundary2[1], g.airInRH);
            // After the load this field holds the air mass flux and no longer the weight from the
            // file; that weight stays in airFlowWeight.
            EXPECT_EQ(g.storedWeight2, g.airMassFlux);
            // Inlet and outlet humidity ratio start out equal, as if no water had been removed
            // yet.
            EXPECT_EQ(g.airInW, g.airOutW);
            EXPECT_DOUBLE_EQ(g.storedBoundary1[0], 30.0);
        }
    // The second set's face mean lies inside its range, so the shift moves the
    // face by at most the spread of its temperatures (20 to 27 C).
    EXPECT_GT(shift, 30.0 - 27.0 - 1e-9);
    // With a mean between 20 and 27 C, the shift to 30 C lies between 3 and 10 K. The 1e-9 only
    // absorbs rounding.
    EXPECT_LT(shift, 30.0 - 20.0 + 1e-9);
}

TEST_F(BoundaryFile, LongFileNameIsKeptWhole)
{
    miratest::ScopedWorkDir dir;
    std::filesystem::path folder = dir.Path();
    // Six folders of 60 letters with their separators add 366 characters. Each single name stays
    // short enough for common file systems while the whole path passes 255.
    for (int i = 0; i < 6; ++i) folder /= std::string(60, static_cast<char>('a' + i));
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "boundary.txt";
    ASSERT_GT(file.string().size(), 255u);
    std::filesystem::copy_file(miratest::Fixture("coil/boundary_set1.txt"), file);
    EXPECT_EQ(coil->InitializeBoundarywFile(file.string(), 1), 0) << HXErrLog.GetText();
    // The last segment of the last tube: the file was read to its end.
    EXPECT_DOUBLE_EQ(coil->tubes[29].segments[9].storedBoundary1[0], 30.0);
}

// One way to spoil a good file. The edit is a plain function pointer, so a lambda given here must
// not capture anything. The message is a piece of text that has to appear in the error log.
struct BadFileCase {
    const char* name;
    std::string (*edit)(std::string);
    const char* message;
};

void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

// Returns the text unchanged when the pattern is not found. The test compares the result with the
// good file, so a pattern that no longer fits the fixture fails there and does not pass unnoticed.
std::string ReplaceFirst(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Uses WithParamInterface because BoundaryFile already derives from testing::Test; TestWithParam
// would bring in that base a second time.
class BadBoundaryFile : public BoundaryFile, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadBoundaryFile, FailsWithItsRowAndLeavesTheSets)
{
    miratest::ScopedWorkDir dir;
    const std::string good = miratest::ReadFile(miratest::Fixture("coil/boundary_set1.txt"));
    const std::string bad = GetParam().edit(good);
    ASSERT_NE(bad, good);
    const std::filesystem::path file = dir.Path() / "bad.txt";
    // The "Missing" case never writes its file. Its edit adds an x only to get past the check that
    // the text has changed.
    if (std::string(GetParam().message) != "File not found") miratest::WriteFile(file, bad);
    // Clears the log, so the flag and the message checked below come from this load alone.
    HXErrLog.ClearError("test", "");
    EXPECT_EQ(coil->InitializeBoundarywFile(file.string(), 1), -1);
    EXPECT_NE(HXErrLog.ErrFlag, 0);
    EXPECT_NE(HXErrLog.GetText().find(GetParam().message), std::string::npos) << HXErrLog.GetText();
    // A failed load stores nothing, not even the rows that come before the bad one: every weight
    // still has its initial 0.
    for (const gCoil_Tube& t : coil->tubes)
        for (const gCoil_Segment& g : t.segments) EXPECT_EQ(g.storedWeight1, 0.0);
}

// The tube patterns begin with a newline so that they match only at the start of a line; otherwise
// "5 0 0" could also be found inside the row of tube 15.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadBoundaryFile,
    ::testing::Values(
        BadFileCase{"Missing", [](std::string s) { return s + "x"; }, "File not found"},
        BadFileCase{"WrongEndMarker", [](std::string s) { return ReplaceFirst(s, "-256", "-255"); },
                    "File Input Wrong"},
        BadFileCase{"NoEndMarker", [](std::string s) { return ReplaceFirst(s, "-256\n", ""); }, "File Input Wrong"},
        BadFileCase{"SegmentLineMissing", [](std::string s) { return ReplaceFirst(s, "0.7 30.0 0.5\n", ""); },
                    "File Input Wrong"},
        BadFileCase{"TubeOutOfOrder",
                    [](std::string s) { return ReplaceFirst(s, "\n5 0 0 -1 -1 0 0", "\n6 0 0 -1 -1 0 0"); },
                    "File Input Wrong"},
        BadFileCase{"NumberMissing",
                    [](std::string s) { return ReplaceFirst(s, "\n2 0 0 -1 -1 0 0 1.0 30.0 0.5", "\n2 0 0 -1 -1 0 0 1.0"); },
                    "File Input Wrong"}),
    [](const ::testing::TestParamInfo<BadFileCase>& info) { return std::string(info.param.name); });

// The share is (c - a) / (b - a), held between 0 and 1. "FallingInside" gives (2 - 10) / (0 - 10)
// = 0.8, and "FallingBeyondB" gives 1.3, cut to 1. With equal ends the division has no value, and
// the first set is used whichever side c lies on.
struct BlendCase {
    const char* name;
    double a, b, c;
    double share;  // of the second set
};

void PrintTo(const BlendCase& c, std::ostream* os) { *os << c.name; }

class BoundaryBlend : public ::testing::TestWithParam<BlendCase> {};

TEST_P(BoundaryBlend, PlacesCBetweenTheSets)
{
    gCoil coil = coiltest::CoilWithElements(1, 2, 1, 2, 3);
    for (gCoil_Tube& t : coil.tubes)
        for (gCoil_Segment& g : t.segments) {
            // The sets differ by 10 in temperature, 0.4 in the second value and 2 in weight. A
            // share of 0.8 therefore gives 18, 0.52 and 2.6.
            g.storedBoundary1[0] = 10.0, g.storedBoundary1[1] = 0.2, g.storedWeight1 = 1.0;
            g.storedBoundary2[0] = 20.0, g.storedBoundary2[1] = 0.6, g.storedWeight2 = 3.0;
        }
    const BlendCase& k = GetParam();
    EXPECT_EQ(coil.InterpolateBoundarySets(k.a, k.b, k.c), 0);
    for (const gCoil_Tube& t : coil.tubes)
        for (const gCoil_Segment& g : t.segments) {
            EXPECT_NEAR(g.boundaryT, 10.0 + 10.0 * k.share, 1e-12);
            EXPECT_NEAR(g.boundarySecond, 0.2 + 0.4 * k.share, 1e-12);
            EXPECT_NEAR(g.airFlowWeight, 1.0 + 2.0 * k.share, 1e-12);
        }
}

INSTANTIATE_TEST_SUITE_P(Cases, BoundaryBlend,
                         ::testing::Values(BlendCase{"Middle", 0.0, 10.0, 5.0, 0.5},
                                           BlendCase{"BelowA", 0.0, 10.0, -1.0, 0.0},
                                           BlendCase{"AboveB", 0.0, 10.0, 11.0, 1.0},
                                           BlendCase{"AtB", 0.0, 10.0, 10.0, 1.0},
                                           BlendCase{"FallingInside", 10.0, 0.0, 2.0, 0.8},
                                           BlendCase{"FallingBeyondA", 10.0, 0.0, 12.0, 0.0},
                                           BlendCase{"FallingBeyondB", 10.0, 0.0, -3.0, 1.0},
                                           BlendCase{"EqualEndsAbove", 5.0, 5.0, 7.0, 0.0},
                                           BlendCase{"EqualEndsBelow", 5.0, 5.0, 3.0, 0.0}),
                         [](const ::testing::TestParamInfo<BlendCase>& info) { return std::string(info.param.name); });

// Needs the refrigerant tables, because the saturation pressures and the refrigerant states are
// computed from them.
class Frost : public segtest::R410ATables {};

TEST_F(Frost, GrowsOnlyBelowOneDegreeByTheWaterTheAirLost)
{
    gCoil coil = coiltest::CoilWithElements(1, 2, 1, 2, 2);
    coil.geometry.minFlowAreaPerSegment = 0.01;
    // The two pressures place tube 0 half a degree below the limit of one degree and tube 1 half a
    // degree above it.
    const double Pcold = Psat(0.5), Pwarm = Psat(1.5);
    for (std::size_t t = 0; t < coil.tubes.size(); ++t)
        for (gCoil_Segment& g : coil.tubes[t].segments) {
            const double P = t == 0 ? Pcold : Pwarm;
            g.refIn = MakeHP(H(P, 0.5), P);
            g.airInW = 0.008, g.airOutW = 0.006, g.airMassFlux = 2.0;
            // Old frost and a set flag, so that growth, clearing and the flag reset can all be
            // seen.
            g.frost[0] = 1e-3, g.frost[1] = 5e-4, g.frostFlag = 1;
        }
    gCoil_Segment& cold = coil.tubes[0].segments[0];
    // Only this segment gets ports. Their humidity steps, 0.001 and 0.0005, differ from each other
    // and from the segment's 0.002, so a mix-up would show.
    cold.MakePorts(2);
    cold.ports[0].airInW = 0.008, cold.ports[0].airOutW = 0.007;
    cold.ports[1].airInW = 0.007, cold.ports[1].airOutW = 0.0065;
    ASSERT_EQ(coil.AccumulatFrost(10.0), 0) << HXErrLog.GetText();
    // 0.002 kg/kg x 2 kg/(m2 s) x 0.01 m2 x 10 s = 4e-4 kg of water.
    for (const gCoil_Segment& g : coil.tubes[0].segments) {
        EXPECT_NEAR(g.frost[0], 1.4e-3, 1e-15);
        // The second entry ends up with the 1e-3 that the first one held before the call.
        EXPECT_DOUBLE_EQ(g.frost[1], 1e-3);
        EXPECT_EQ(g.frostFlag, 0);
    }
    // The ports start without frost and use the same flux and area as the segment: 0.001 x 2 x
    // 0.01 x 10 = 2e-4 kg, and half of that for the second port.
    EXPECT_NEAR(cold.ports[0].frost[0], 2e-4, 1e-15);
    EXPECT_NEAR(cold.ports[1].frost[0], 1e-4, 1e-15);
    for (const gCoil_Segment& g : coil.tubes[1].segments) {
        // Above the limit the old frost is removed, not just kept from growing, although this air
        // lost the same amount of water.
        EXPECT_EQ(g.frost[0], 0.0);
        EXPECT_EQ(g.frost[1], 0.0);
    }
    // Clearing has to reach the ports as well as the segments, and both of their frost entries.
    coil.ClearFrost();
    EXPECT_EQ(cold.frost[0], 0.0);
    EXPECT_EQ(cold.ports[0].frost[0], 0.0);
    EXPECT_EQ(cold.ports[1].frost[1], 0.0);
}

TEST_F(Frost, AnUnreadableRefrigerantStateFails)
{
    gCoil coil = coiltest::CoilWithElements(1, 2, 1, 1, 1);
    // No refrigerant state can be found for this pair, so the call has to fail and name the step
    // in the log.
    coil.tubes[0].segments[0].refIn = MakeHP(-999.0, -999.0);
    EXPECT_EQ(coil.AccumulatFrost(1.0), -1);
    EXPECT_NE(HXErrLog.ErrFlag, 0);
    EXPECT_NE(HXErrLog.GetText().find("AccumulatFrost.TXPin"), std::string::npos) << HXErrLog.GetText();
    HXErrLog.ClearError("test", "");
}

}  // namespace
