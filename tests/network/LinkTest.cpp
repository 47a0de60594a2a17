#include <gtest/gtest.h>

#include "components/control/Equation.h"
#include "network/NRSys001.h"
#include "tests/support/network/NetworkDoubles.h"
#include "tests/support/TestSupport.h"

namespace {

SolvVariable& Var(NRSys001& net, int component, int index)
{
    bool ok = false;
    return net.GetComponent(component)->GetSolvVariable(index, ok);
}

class LinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        nettest::RegisterDoubles();
        net_.SetErrLog(&log_);
    }
    int BuildFixture(const std::string& name) { return net_.Build(miratest::Fixture("network/" + name).string()); }

    ErrLog log_;
    NRSys001 net_;
};

TEST_F(LinkTest, InactiveComponentsReachMergersThroughTheirInletRules)
{
    ASSERT_EQ(BuildFixture("merger_inactive.sys"), 0);
    // State point from the inactive valve into inlet 1 of the merger: that
    // inlet carries no flow and its enthalpy follows inlet 0.
    SolvVariable& flow1 = Var(net_, 1, 3);
    EXPECT_TRUE(flow1.Fixed);
    EXPECT_DOUBLE_EQ(flow1.Value, 0.0);
    EXPECT_FALSE(Var(net_, 1, 0).Fixed);
    Connection001* merger = net_.GetConnection(0);
    EXPECT_EQ(merger->GetEnd(0), &Var(net_, 1, 1));
    EXPECT_EQ(merger->GetEnd(1), &Var(net_, 1, 4));
    EXPECT_TRUE(net_.GetComponent(1)->IsLinked());
    EXPECT_FALSE(net_.GetComponent(0)->IsLinked());

    // Variable link into the mass flow of inlet 1 of the second merger kind.
    EXPECT_TRUE(Var(net_, 2, 3).Fixed);
    EXPECT_EQ(net_.GetConnection(1)->GetEnd(0), &Var(net_, 2, 1));
    EXPECT_EQ(net_.GetConnection(1)->GetEnd(1), &Var(net_, 2, 4));

    // The internal variable of an inactive component is not linked, a state
    // point into the second merger kind neither; the stream link from the
    // inactive component is made, and so are its bypass ties.
    EXPECT_FALSE(Var(net_, 3, 10).Connected);
    EXPECT_FALSE(Var(net_, 2, 0).Fixed);
    ASSERT_EQ(net_.GetConnectionCount(), 2 + 4 + 4);
    EXPECT_EQ(net_.GetConnection(2)->GetEnd(0), &Var(net_, 3, 4));
    EXPECT_EQ(net_.GetConnection(2)->GetEnd(1), &Var(net_, 4, 0));
    EXPECT_EQ(net_.GetConnection(6)->GetEnd(0), &Var(net_, 3, 4));
    EXPECT_EQ(net_.GetConnection(6)->GetEnd(1), &Var(net_, 3, 0));
}

TEST_F(LinkTest, ChainedLinksShareOneUnknown)
{
    ASSERT_EQ(BuildFixture("chain.sys"), 0);
    ASSERT_EQ(net_.GetConnectionCount(), 2);
    // The numbering of the unknowns: start a chain at the first link, extend
    // it over the links that touch it, give every marked end one index.
    Connection001* a = net_.GetConnection(0);
    Connection001* b = net_.GetConnection(1);
    ASSERT_TRUE(a->StartChain());
    int extended = 0;
    b->ExtendChain(&extended);
    EXPECT_EQ(extended, 1);
    a->NumberChain(7);
    b->NumberChain(7);
    a->ClearChain();
    b->ClearChain();
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(Var(net_, c, 2).CurrentIndex, 7);
        EXPECT_FALSE(Var(net_, c, 2).GetChainMark());
    }
    // Numbered now: neither link starts another chain.
    EXPECT_FALSE(a->StartChain());
    EXPECT_FALSE(b->StartChain());
}

TEST_F(LinkTest, ALinkWithAGivenEndFixesBoth)
{
    ASSERT_EQ(BuildFixture("given_end.sys"), 0);
    Connection001* link = net_.GetConnection(0);
    EXPECT_TRUE(link->HasGivenEnd());
    EXPECT_EQ(link->GetGivenEnd(), 0);
    EXPECT_TRUE(Var(net_, 1, 2).Fixed);
    EXPECT_FALSE(link->StartChain());
    int counter = 0;
    link->AssignSolvingIDs(&counter);
    EXPECT_EQ(counter, 1);
    EXPECT_EQ(Var(net_, 0, 2).CurrentIndex, Var(net_, 1, 2).CurrentIndex);
}

TEST_F(LinkTest, AnEquationRowAfterTheFinishIsRefused)
{
    // The row would add a symbol that gets no precedence and an expression
    // that reads 0: it fails the build and reaches the equation not at all.
    EXPECT_LT(BuildFixture("late_equation_row.sys"), 0);
    ASSERT_EQ(net_.GetComponentCount(), 3);
    auto* equation = dynamic_cast<Equation001*>(net_.GetComponent(2));
    ASSERT_NE(equation, nullptr);
    EXPECT_EQ(equation->GetSymbolCount(), 0);
    EXPECT_EQ(net_.GetConnectionCount(), 1);
}

TEST_F(LinkTest, AnInactiveOperandCountsAsZero)
{
    miratest::ScopedWorkDir dir;
    miratest::WriteFile("system.sys",
                        "!t\nC\t0\t901\tn\t1\tn\t!\nV\t2\tr\tTIN\t0\tn\t30\t!\nC\t1\t901\t!\nV\t2\tr\tTIN\t0\tn\t12\t!\n"
                        "C\t2\t-1\t!\nE\t0\tV\t2\tS\t+\t1\tV\t2\t!\n");
    ASSERT_EQ(net_.Build("system.sys"), 0);
    auto* equation = dynamic_cast<Equation001*>(net_.GetComponent(2));
    ASSERT_NE(equation, nullptr);
    EXPECT_EQ(equation->GetVariableOperandCount(), 1);
    EXPECT_DOUBLE_EQ(equation->Evaluate(), 12.0);
}

TEST_F(LinkTest, CoolantSidesGetAtMostTwoObjects)
{
    std::vector<int> made;
    net_.SetCoolantMaker([&made](const std::string& folder, int id) -> std::unique_ptr<RefrPropBase001> {
        EXPECT_EQ(folder, "/opt/tavo");
        made.push_back(id);
        return std::make_unique<nettest::FakeFluid>(id);
    });
    net_.SetInstallFolder("/opt/tavo");
    nettest::FakeFluid refrigerant(-1);
    net_.SetRefrigerantObject(0, &refrigerant);
    miratest::ScopedWorkDir dir;
    log_.SetFile("SysErrLog.htm");
    log_.PrintOn();

    // Sides (-1, 1), (3, 1) and (2, -1): the third coolant id is refused.
    EXPECT_LT(BuildFixture("coolants.sys"), 0);
    EXPECT_EQ(made, (std::vector<int>{1, 3}));
    EXPECT_EQ(nettest::ErrorRows(dir.Path() / "SysErrLog.htm"),
              (std::vector<std::string>{"NRSys001::LinkComponentSubstance | component 2 (type 901): Fluid object is not ready!"}));
    Component001* first = net_.GetComponent(0);
    Component001* second = net_.GetComponent(1);
    EXPECT_EQ(first->GetFluidObject(0), &refrigerant);
    EXPECT_EQ(first->GetFluidObject(1), net_.GetCoolantObject(0));
    EXPECT_EQ(second->GetFluidObject(0), net_.GetCoolantObject(1));
    EXPECT_EQ(second->GetFluidObject(1), net_.GetCoolantObject(0));
    EXPECT_EQ(net_.GetCoolantObject(1)->GetSubstanceNumber(), 3);
    EXPECT_EQ(net_.GetCoolantTypeCount(), 1);
    log_.Reset();
}

TEST_F(LinkTest, OneCoolantServesEveryComponentOfThatCoolant)
{
    int made = 0;
    net_.SetCoolantMaker([&made](const std::string&, int id) -> std::unique_ptr<RefrPropBase001> {
        ++made;
        return std::make_unique<nettest::FakeFluid>(id);
    });
    miratest::ScopedWorkDir dir;
    miratest::WriteFile("system.sys", "!t\nC\t0\t901\t!\nP\t0\ti\tSIDE0\t0\t1\t!\nP\t1\ti\tSIDE1\t0\t1\t!\n"
                                      "C\t1\t901\t!\nP\t0\ti\tSIDE0\t0\t1\t!\n");
    ASSERT_EQ(net_.Build("system.sys"), 0);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(net_.GetComponent(1)->GetFluidObject(0), net_.GetCoolantObject(0));
    EXPECT_EQ(net_.GetCoolantId(0), 1);
}

TEST_F(LinkTest, PairsGivenOnBothSidesAreNotLinked)
{
    miratest::ScopedWorkDir dir;
    // Component 1 is inactive with both pressures given: the stream links
    // into and out of it and its bypass tie skip the pressure pair wherever
    // both ends are given.
    miratest::WriteFile("system.sys", "!t\nC\t0\t901\t!\nV\t5\tt\tPOUT\t0\tn\t100\t!\n"
                                      "C\t1\t901\tn\t1\tn\t!\nV\t1\tt\tPIN\t0\tn\t100\t!\nV\t5\tt\tPOUT\t0\tn\t90\t!\n"
                                      "C\t2\t901\t!\nL\tA\t0\t0\t1\t0\t!\nL\tA\t1\t0\t2\t0\t!\n");
    ASSERT_EQ(net_.Build("system.sys"), 0);
    // 3 links in (pressures both given), 4 out (component 2's inlet pressure
    // is free), 3 ties (the inactive component's pressures are both given).
    ASSERT_EQ(net_.GetConnectionCount(), 3 + 4 + 3);
    std::vector<std::string> pairs;
    for (int i = 0; i < net_.GetConnectionCount(); ++i)
        pairs.push_back(net_.GetConnection(i)->GetEnd(0)->Key + "-" + net_.GetConnection(i)->GetEnd(1)->Key);
    EXPECT_EQ(pairs, (std::vector<std::string>{"MOUT-MIN", "TOUT-TIN", "XOUT-XIN", "MOUT-MIN", "POUT-PIN",
                                               "TOUT-TIN", "XOUT-XIN", "MOUT-MIN", "TOUT-TIN", "XOUT-XIN"}));
    // The given outlet pressure fixes the free inlet it is linked to.
    EXPECT_TRUE(Var(net_, 2, 1).Fixed);
}

TEST_F(LinkTest, StatePointLinksTieFlowEnthalpyAndPressure)
{
    miratest::ScopedWorkDir dir;
    miratest::WriteFile("system.sys", "!t\nC\t0\t901\t!\nC\t1\t7\t!\nL\tR\t0\t0\t1\t1\t!\n");
    ASSERT_EQ(net_.Build("system.sys"), 0);
    ASSERT_EQ(net_.GetConnectionCount(), 3);
    const int outlet[3] = {4, 9, 5};
    const int inlet[3] = {3, 4, 5};
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(net_.GetConnection(j)->GetEnd(0), &Var(net_, 0, outlet[j]));
        EXPECT_EQ(net_.GetConnection(j)->GetEnd(1), &Var(net_, 1, inlet[j]));
    }
}

TEST_F(LinkTest, ConnectStatePointsRefusesMissingLinks)
{
    miratest::ScopedWorkDir dir;
    miratest::WriteFile("system.sys", "!t\nC\t0\t901\t!\nC\t1\t901\t!\n");
    ASSERT_EQ(net_.Build("system.sys"), 0);
    Connection001 flow;
    EXPECT_EQ(net_.ConnectStatePoints(net_.GetComponent(0), 0, net_.GetComponent(1), 0, &flow, nullptr, nullptr), -1);
    EXPECT_EQ(log_.GetText(), "NRSys001::ConnectStatePoints.wrong with pointers");
}

}  // namespace
