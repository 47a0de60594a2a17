/*
 * Checks the path from a type number to a finished component. A number is looked up in a table
 * sorted by type, the entry's Create function builds the object, and CreateComponent of a network
 * also hands over the log, run token, substance names and fluid objects that were set on that
 * network beforehand. Test doubles live in a registry outside the table that is shared by the
 * whole program and is asked first, so the test that fills it also has to empty it.
 */
#include <gtest/gtest.h>

#include <set>

#include "base/ProgramState.h"
#include "components/control/Dummy.h"
#include "components/control/Equation.h"
#include "network/ComponentFactory.h"
#include "network/NRSys001.h"
#include "tests/support/network/NetworkDoubles.h"

namespace {

TEST(ComponentFactoryTest, TableKnowsEveryTypeOnce)
{
    const auto table = ComponentTypeTable();
    EXPECT_EQ(table.size(), 126u);
    std::set<int> types;
    // The insert reports false for a number already seen, and the strict comparison with the
    // previous entry also proves ascending order. The first entry has no predecessor, hence the
    // check on i.
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_TRUE(types.insert(table[i].Type).second) << table[i].Type;
        if (i > 0) {
            EXPECT_LT(table[i - 1].Type, table[i].Type);
        }
    }
    // Gaps in the numbering must give null, not the nearest entry.
    for (int missing : {-203, -199, -3, 14, 21, 22, 23, 125}) EXPECT_EQ(FindComponentType(missing), nullptr) << missing;
    EXPECT_STREQ(FindComponentType(124)->ClassName, "CompInjection006");
    EXPECT_STREQ(FindComponentType(-202)->ClassName, "DriverLogic001");
    EXPECT_STREQ(FindComponentType(7)->ClassName, "Merger001");
}

TEST(ComponentFactoryTest, CreatesTheFrameworkComponents)
{
    struct Case {
        int Type;
        std::string Title;
    };
    const Case cases[] = {
        {-2, "FUNC\tGeneric addition, sum up all variables, e.g. used for system charge cal"},
        {-1, "FUNC\tGeneric equation, contain up to 20 calculus symbols"},
        {0, "DUMMY\tPLACE HOLDER - do nothing"},
    };
    // The assertion on null ends the test before the component is dereferenced.
    for (const Case& c : cases) {
        auto component = NewComponentOfType(c.Type);
        ASSERT_NE(component, nullptr) << c.Type;
        EXPECT_EQ(component->GetTypeID(), c.Type);
        EXPECT_EQ(component->GetTitle(), c.Title);
    }
    auto dummy = NewComponentOfType(0);
    EXPECT_EQ(dummy->GetSolvVariableCount(), 10);
    EXPECT_EQ(dummy->GetParameterCount(), 1);
    EXPECT_EQ(dummy->GetResidualCount(), 0);
    EXPECT_FALSE(dummy->IsReducible());
    bool ok = false;
    // Index 9 is the last of the ten variable slots counted above.
    const SolvVariable& slot = dummy->GetSolvVariable(9, ok);
    EXPECT_EQ(slot.Key, "VAR");
    EXPECT_EQ(slot.Kind, 'o');
    EXPECT_TRUE(slot.Fixed && slot.ComputedOutput);
    EXPECT_DOUBLE_EQ(slot.Lower, 0.0);
    EXPECT_EQ(dummy->GetParameter(0, ok).Description, "place holder for a constant number ");
}

TEST(ComponentFactoryTest, TypesWithoutABuiltClassAreRefusedLikeUnknownOnes)
{
    NRSys001 net;
    for (int type : {14, 21, 500, 501}) {
        // Starts as true, so the check below proves that the refusal itself writes false.
        bool ok = true;
        EXPECT_EQ(net.CreateComponent(type, &ok), nullptr) << type;
        EXPECT_FALSE(ok) << type;
    }
    // An entry may exist with a null Create: the number is known but cannot be built, and ok has
    // to say exactly that.
    for (const ComponentTypeEntry& e : ComponentTypeTable()) {
        bool ok = false;
        auto c = net.CreateComponent(e.Type, &ok);
        EXPECT_EQ(ok, e.Create != nullptr) << e.Type;
        if (c != nullptr) {
            EXPECT_EQ(c->GetTypeID(), e.Type);
        }
    }
}

TEST(ComponentFactoryTest, NewComponentsCarryTheNetworkSetUp)
{
    NRSys001 net;
    ErrLog log;
    RunToken token;
    nettest::FakeFluid refrigerant(-1);
    bool ok = false;
    // Created before any setter is called, so it shows the defaults: the name NNN and no fluid
    // object.
    auto bare = net.CreateComponent(-1, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(bare->GetSubstanceName(0), "NNN");
    EXPECT_EQ(bare->GetFluidObject(0), nullptr);

    net.SetErrLog(&log);
    net.SetRunToken(&token);
    net.SetRefrigerantName(0, "R134A");
    net.SetRefrigerantName(1, "R32");
    // Only object 0 is set, yet both fluid sides of the new component are expected to point to it.
    net.SetRefrigerantObject(0, &refrigerant);
    auto c = net.CreateComponent(0, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(c->GetSubstanceName(0), "R134A");
    EXPECT_EQ(c->GetSubstanceName(1), "R32");
    EXPECT_EQ(c->GetFluidObject(0), &refrigerant);
    EXPECT_EQ(c->GetFluidObject(1), &refrigerant);
    EXPECT_EQ(&c->GetLog(), &log);
    EXPECT_EQ(c->GetRunToken(), &token);
}

TEST(ComponentFactoryTest, TestDoublesStayOutOfTheEngineTable)
{
    nettest::RegisterDoubles();
    auto merger = NewComponentOfType(7);
    ASSERT_NE(merger, nullptr);
    EXPECT_EQ(merger->GetTitle(), "TEST\tmerger double");
    // The double stands in front of the engine's merger, which stays in the
    // table and comes back once the test registry is emptied.
    ASSERT_NE(FindComponentType(7)->Create, nullptr);
    EXPECT_EQ(FindComponentType(7)->Create()->GetTitle(), "MERGER\tMERGER P-H-FLOW, TWO-TO-ONE");
    ResetProgramState();
    auto real = NewComponentOfType(7);
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(real->GetTitle(), "MERGER\tMERGER P-H-FLOW, TWO-TO-ONE");
}

}  // namespace
