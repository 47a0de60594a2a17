// The group exchangers: the coupled pair of detailed coils (GroupTPHX001)
// and the two ten-node tank coils on one tank (GroupWrapHX001).

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "components/control/Dummy.h"
#include "components/hx/FTCoil.h"
#include "components/hx/GroupHX.h"
#include "components/hx/WrapTankCoil.h"
#include "components/hx/WrapTankMHX.h"
#include "network/ComponentFactory.h"

namespace {

TEST(GroupHX, FactoryRowsTitlesAndCounts)
{
    // Looks up both type numbers, so a row that is absent or bound to another class fails before
    // the objects are examined.
    for (const auto& [type, name] : {std::pair{104, "GroupTPHX001"}, std::pair{113, "GroupWrapHX001"}}) {
        const ComponentTypeEntry* e = FindComponentType(type);
        ASSERT_NE(e, nullptr) << type;
        EXPECT_STREQ(e->ClassName, name);
    }
    GroupTPHX001 a;
    EXPECT_EQ(a.GetTitle(), "HEX\tGROUP OF TWO SEGMENT-TO-SEGMENT HXS EXCHANGE BOUNDARY CONDITIONS");
    EXPECT_EQ(a.GetParameterCount(), 4);
    EXPECT_EQ(a.GetSolvVariableCount(), 1);
    EXPECT_EQ(a.GetResidualCount(), 0);
    EXPECT_TRUE(a.IsGroup());
    GroupWrapHX001 b;
    EXPECT_EQ(b.GetTitle(), "HEX\tGROUP OF TWO WRAPPED-COILS IN ONE TANK");
    EXPECT_EQ(b.GetParameterCount(), 3);
    // One total heat, ten node shares and ten node limits make 21. Reading entry 9 of the share
    // and limit blocks below checks that both run their full length.
    EXPECT_EQ(b.GetSolvVariableCount(), 21);
    bool ok = true;
    EXPECT_EQ(b.GetSolvVariable(GroupWrapHX001::R0 + 9, ok).Key, "R9");
    EXPECT_EQ(b.GetSolvVariable(GroupWrapHX001::TMAX0 + 9, ok).Value, 1000.0);
    // The casts give the list one element type. The dynamic_cast then shows that both classes
    // derive from GroupComponent001, which reads its member numbers from parameters 0 and 1 and
    // answers -1 for index 2.
    for (Component001* g : {static_cast<Component001*>(&a), static_cast<Component001*>(&b)}) {
        auto* group = dynamic_cast<GroupComponent001*>(g);
        group->GetParameter(0, ok).IntValue = 4;
        group->GetParameter(1, ok).IntValue = 7;
        EXPECT_EQ(group->GetMemberCount(), 2);
        EXPECT_EQ(group->GetMemberID(0), 4);
        EXPECT_EQ(group->GetMemberID(1), 7);
        EXPECT_EQ(group->GetMemberID(2), -1);
    }
}

TEST(GroupHX, CoupledPairTakesOnlyDetailedCoils)
{
    GroupTPHX001 g;
    FTCoil003 coil;
    DummyComponent001 dummy;
    // Two refusals come first: a component of the wrong kind, then a valid coil at index 2, where
    // only 0 and 1 exist. The same coil is accepted at side 0.
    EXPECT_EQ(g.LinkMember(&dummy, 0), -1);
    EXPECT_EQ(g.LinkMember(&coil, 2), -1);
    EXPECT_EQ(g.LinkMember(&coil, 0), 0);
    // Side 2 is unbound: no layout to read, refused with a row.
    EXPECT_EQ(g.LetCoefficients(), -1);
    EXPECT_FALSE(g.IsExchanging());
    EXPECT_NE(g.GetLog().GetText().find("no coil at side 2"), std::string::npos) << g.GetLog().GetText();
}

// Without an exchange (CHANGEBOUND other than 1, or a refused layout) the
// group asks for four more solves and then none, and writes nothing.
TEST(GroupHX, CoupledPairWithoutExchangeOnlyCountsItsUpdates)
{
    // The value 1 does ask for an exchange, but with no members LetCoefficients() refuses it, so
    // all three values must count alike: four ones, then zeros.
    for (int change : {0, 2, 1}) {
        GroupTPHX001 g;
        bool ok = true;
        g.GetParameter(GroupTPHX001::CHANGEBOUND, ok).IntValue = change;
        g.LetCoefficients();  // refused: no members
        std::array<int, 6> r{};
        for (int& x : r) x = g.UpdateModel(0);
        EXPECT_EQ(r, (std::array{1, 1, 1, 1, 0, 0})) << change;
        // Indexes 0 and 999 are the first and last entries of the boundary arrays; both still hold
        // 0 after six updates.
        for (int k : {0, 999}) {
            EXPECT_EQ(g.GetBoundT(0, k), 0.0);
            EXPECT_EQ(g.GetBoundH(1, k), 0.0);
        }
        EXPECT_EQ(g.GetBoundT(0, 1000), -999.0);  // outside the arrays
    }
}

struct Tank {
    double Q = 0.0;
    std::array<double, 10> R{};
    std::array<double, 10> L{};
    bool Done = true;
};

// Writes the results a solved coil would leave behind, so the combination can be tested without a
// property table or a coil run.
void Load(WrapTankCoil003& c, const Tank& t)
{
    c.SavedQTotal = t.Q;
    c.NodeRatio = t.R;
    c.NodeLimit = t.L;
    c.NodesDone = t.Done ? 1 : 0;
}

struct Combined {
    double Q;
    std::array<double, 10> R;
    std::array<double, 10> T;
};

// Links two fresh coils, sets the mode, loads the results and runs one update. Loading comes last
// before UpdateModel(), which reads the members' fields at that moment. Both objects are new for
// each call, so values that come back unchanged are the constructor's.
Combined Combine(const Tank& a, const Tank& b, int hotcool)
{
    GroupWrapHX001 g;
    WrapTankCoil003 c1, c2;
    EXPECT_EQ(g.LinkMember(&c1, 0), 0);
    EXPECT_EQ(g.LinkMember(&c2, 1), 0);
    bool ok = true;
    g.GetParameter(GroupWrapHX001::HOTCOOL, ok).IntValue = hotcool;
    Load(c1, a);
    Load(c2, b);
    EXPECT_EQ(g.UpdateModel(0), 0);
    Combined out{};
    out.Q = g.GetSolvVariable(GroupWrapHX001::QTOT, ok).Value;
    for (int k = 0; k < 10; ++k) {
        out.R[static_cast<std::size_t>(k)] = g.GetSolvVariable(GroupWrapHX001::R0 + k, ok).Value;
        out.T[static_cast<std::size_t>(k)] = g.GetSolvVariable(GroupWrapHX001::TMAX0 + k, ok).Value;
    }
    return out;
}

TEST(GroupHX, TankPairCombinesSharesByHeat)
{
    Tank a{1000.0, {0.5, 0.5}, {}, true};
    Tank b{3000.0, {0.0, 0.25, 0.75}, {}, true};
    a.L.fill(120.0);
    b.L.fill(130.0);
    // By hand: Q1 R1 + Q2 R2 = 500, 1250, 2250 of 4000.
    const Combined heating = Combine(a, b, 0);
    EXPECT_DOUBLE_EQ(heating.Q, 4000.0);
    EXPECT_DOUBLE_EQ(heating.R[0], 0.125);
    EXPECT_DOUBLE_EQ(heating.R[1], 0.3125);
    EXPECT_DOUBLE_EQ(heating.R[2], 0.5625);
    EXPECT_DOUBLE_EQ(heating.R[3], 0.0);
    // Mode 0 keeps the higher of the limits 120 and 130, mode 1 the lower.
    EXPECT_EQ(heating.T[4], 130.0);
    EXPECT_EQ(Combine(a, b, 1).T[4], 120.0);

    // Opposite signs: 1000 into node 0, 400 out of node 1, of 600 in all.
    const Combined mixed = Combine(Tank{1000.0, {1.0}, {}, true}, Tank{-400.0, {0.0, 1.0}, {}, true}, 0);
    EXPECT_DOUBLE_EQ(mixed.Q, 600.0);
    EXPECT_DOUBLE_EQ(mixed.R[0], 1000.0 / 600.0);
    // The share is positive although Q1 R1 + Q2 R2 is -400 at this node: magnitudes are divided.
    // The shares therefore add up to 1400/600, not to 1, when the two heats have opposite signs.
    EXPECT_DOUBLE_EQ(mixed.R[1], 400.0 / 600.0);

    // No heat on either: the shares stay, the limits are combined.
    const Combined idle = Combine(Tank{0.0, {0.3}, {}, true}, Tank{0.0, {0.7}, {}, true}, 0);
    EXPECT_EQ(idle.Q, 0.0);
    // 0.1 is the share each node starts with, not a mean of 0.3 and 0.7. The limit does change,
    // from its start of 1000 to the larger of two zeros.
    EXPECT_EQ(idle.R[0], 0.1);
    EXPECT_EQ(idle.T[0], 0.0);

    // A member without its node work: nothing changes.
    const Combined waiting = Combine(a, Tank{3000.0, {1.0}, {}, false}, 0);
    // Node work has to be finished on both members before anything is written, so share and limit
    // keep their starting values 0.1 and 1000 and the total is not the 4000 of the two heats.
    EXPECT_EQ(waiting.R[0], 0.1);
    EXPECT_EQ(waiting.T[0], 1000.0);
    EXPECT_NE(waiting.Q, 4000.0);
}

TEST(GroupHX, TankPairTakesOnlyTenNodeTankCoils)
{
    GroupWrapHX001 g;
    FTCoil003 plain;
    WrapTankMHX001 microchannel;
    WrapTankCoil003 tank;
    EXPECT_EQ(g.LinkMember(&plain, 0), -1);
    // The microchannel tank coil is refused as well: being a tank coil is not enough.
    EXPECT_EQ(g.LinkMember(&microchannel, 1), -1);
    EXPECT_EQ(g.LinkMember(&tank, 2), -1);
    EXPECT_EQ(g.LinkMember(&tank, 0), 0);
    // Side 2 unbound: no change.
    tank.NodesDone = 1;
    tank.SavedQTotal = 500.0;
    // A group with one side bound returns 0, not an error, and does not pass on the heat of the
    // one coil it has.
    EXPECT_EQ(g.UpdateModel(0), 0);
    bool ok = true;
    EXPECT_EQ(g.GetSolvVariable(GroupWrapHX001::R0, ok).Value, 0.1);
    EXPECT_NE(g.GetSolvVariable(GroupWrapHX001::QTOT, ok).Value, 500.0);
}

}  // namespace
