#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/NRSys001.h"
#include "properties/fluids/AirCoolObjects.h"
#include "tests/support/network/NetworkDoubles.h"
#include "tests/support/TestSupport.h"

namespace {

class SubstanceLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        nettest::RegisterDoubles();
        net_.SetErrLog(&log_);
        net_.SetInstallFolder("/opt/tavo");
    }

    ErrLog log_;
    NRSys001 net_;
};

TEST_F(SubstanceLink, CoolantSidesGetRealCoolantObjectsAtMostTwo)
{
    nettest::FakeFluid refrigerant(-1);
    net_.SetRefrigerantObject(0, &refrigerant);
    miratest::ScopedWorkDir dir;
    log_.SetFile("SysErrLog.htm");
    log_.PrintOn();

    // Sides (-1, 1), (3, 1) and (2, -1): the third coolant id is refused.
    EXPECT_LT(net_.Build(miratest::Fixture("network/coolants.sys").string()), 0);
    EXPECT_EQ(nettest::ErrorRows(dir.Path() / "SysErrLog.htm"),
              (std::vector<std::string>{"NRSys001::LinkComponentSubstance | component 2 (type 901): Fluid object is not ready!"}));
    auto* water = dynamic_cast<CoolObj001*>(net_.GetCoolantObject(0));
    auto* glycol = dynamic_cast<CoolObj001*>(net_.GetCoolantObject(1));
    ASSERT_NE(water, nullptr);
    ASSERT_NE(glycol, nullptr);
    EXPECT_EQ(water->GetSubstanceNumber(), 1);
    EXPECT_EQ(glycol->GetSubstanceNumber(), 3);
    EXPECT_EQ(water->GetFolder(), "/opt/tavo");
    Component001* first = net_.GetComponent(0);
    Component001* second = net_.GetComponent(1);
    EXPECT_EQ(first->GetFluidObject(0), &refrigerant);
    EXPECT_EQ(first->GetFluidObject(1), water);
    EXPECT_EQ(second->GetFluidObject(0), glycol);
    EXPECT_EQ(second->GetFluidObject(1), water);
    log_.Reset();
}

TEST_F(SubstanceLink, OneCoolantObjectServesEverySideOfItsSubstance)
{
    miratest::ScopedWorkDir dir;
    miratest::WriteFile("system.sys", "!t\nC\t0\t901\t!\nP\t0\ti\tSIDE0\t0\t0\t!\nP\t1\ti\tSIDE1\t0\t0\t!\n"
                                      "C\t1\t901\t!\nP\t0\ti\tSIDE0\t0\t0\t!\nP\t1\ti\tSIDE1\t0\t-2\t!\n");
    ASSERT_EQ(net_.Build("system.sys"), 0);
    auto* air = dynamic_cast<CoolObj001*>(net_.GetCoolantObject(0));
    ASSERT_NE(air, nullptr);
    EXPECT_EQ(air->GetSubstanceNumber(), 0);  // moist air is coolant id 0
    EXPECT_EQ(net_.GetCoolantObject(1), nullptr);
    EXPECT_EQ(net_.GetComponent(0)->GetFluidObject(0), air);
    EXPECT_EQ(net_.GetComponent(0)->GetFluidObject(1), air);
    EXPECT_EQ(net_.GetComponent(1)->GetFluidObject(0), air);
    // Refrigerant 1 was never named: the side has no object.
    EXPECT_EQ(net_.GetComponent(1)->GetFluidObject(1), nullptr);
    // The network's own moist-air object is nobody's side.
    ASSERT_NE(dynamic_cast<AirObj001*>(net_.GetAirObject()), nullptr);
    EXPECT_NE(net_.GetComponent(0)->GetFluidObject(0), net_.GetAirObject());
}

TEST_F(SubstanceLink, RefrigerantLinesGetTheObjectOfTheirClass)
{
    miratest::ScopedWorkDir dir;  // no property tables below it
    net_.SetInstallFolder(dir.Path().string());
    struct Case {
        int type;
        int kind;
        int status;
    };
    // The plain object needs no data; the table-backed one finds no tables,
    // the REFPROP one no library: both refuse the line.
    for (const Case& c : {Case{0, 0, 0}, Case{2, 2, -1}, Case{1, 1, -1}}) {
        NRSys001 net;
        net.SetErrLog(&log_);
        net.SetInstallFolder(dir.Path().string());
        EXPECT_EQ(net.LetRefrigerant("R22", c.type), c.status) << c.type;
        ASSERT_NE(net.GetRefrigerantObject(0), nullptr) << c.type;
        EXPECT_EQ(net.GetRefrigerantObject(0)->GetKind(), c.kind) << c.type;
        HXErrLog.ClearError("test", "");
    }
}

TEST_F(SubstanceLink, TheSecondRefrigerantIsTheFirstWhenOneLineNamedBoth)
{
    // Component 0 asks for refrigerant 1 on side 1; it is finished by the end
    // of the file, so a failed link writes only its own row.
    const std::string system = "!t\nC\t0\t901\t!\nP\t1\ti\tSIDE1\t0\t-2\t!\n";
    nettest::FakeFluid first(-1);
    nettest::FakeFluid second(-1);
    struct Case {
        const char* Name;
        const char* Name1;    // name of refrigerant 1 (refrigerant 0 is "R22")
        bool SecondObject;    // an object of its own for refrigerant 1
        int Status;
        RefrPropBase001* Expected;  // side 1 of a build that succeeds
        std::vector<std::string> Rows;
    };
    const Case cases[] = {
        {"one line", "R22", false, 0, &first, {}},
        {"two objects", "R32", true, 0, &second, {}},
        {"two names, one object", "R32", false, -1, nullptr,
         {"NRSys001::LinkComponentSubstance | component 0 (type 901): Fluid object is not ready!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        miratest::ScopedWorkDir dir;
        nettest::RegisterDoubles();
        ErrLog log;
        log.SetFile("SysErrLog.htm");
        log.PrintOn();
        NRSys001 net;
        net.SetErrLog(&log);
        net.SetRefrigerantObject(0, &first);
        if (c.SecondObject) net.SetRefrigerantObject(1, &second);
        net.SetRefrigerantName(0, "R22");
        net.SetRefrigerantName(1, c.Name1);
        miratest::WriteFile("system.sys", system);
        const int status = net.Build("system.sys");
        if (c.Status == 0) EXPECT_EQ(status, 0);
        else EXPECT_LT(status, 0);
        ASSERT_EQ(net.GetComponentCount(), 1);
        if (c.Status == 0) {
            EXPECT_EQ(net.GetComponent(0)->GetFluidObject(1), c.Expected);
        }
        EXPECT_EQ(net.GetComponent(0)->GetFluidObject(0), &first);
        EXPECT_EQ(nettest::ErrorRows(dir.Path() / "SysErrLog.htm"), c.Rows);
        log.Reset();
    }
}

TEST_F(SubstanceLink, OneRefrLineGivesBothRefrigerantSidesItsObject)
{
    // What the control file's single REFR line does: one plain object for
    // both names.
    miratest::ScopedWorkDir dir;
    ASSERT_EQ(net_.LetRefrigerant("R22", 0), 0);
    ASSERT_EQ(net_.GetRefrigerantObject(1), nullptr);
    miratest::WriteFile("system.sys", "!t\nC\t0\t901\t!\nP\t0\ti\tSIDE0\t0\t-2\t!\nP\t1\ti\tSIDE1\t0\t-2\t!\n");
    ASSERT_EQ(net_.Build("system.sys"), 0);
    EXPECT_EQ(net_.GetComponent(0)->GetFluidObject(0), net_.GetRefrigerantObject(0));
    EXPECT_EQ(net_.GetComponent(0)->GetFluidObject(1), net_.GetRefrigerantObject(0));
    EXPECT_NE(net_.GetRefrigerantObject(0), nullptr);
}

}  // namespace
