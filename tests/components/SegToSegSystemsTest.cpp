// The plate, can and tube-in-tube exchangers solved by MiraSys's control-file
// mode, each rated segment by segment and refitted until the refits settle:
// the heat the water takes, worked from the coolant tables at its solved
// temperatures, equals the heat the refrigerant gives up, worked from the
// refrigerant tables; the refrigerant leaves at the table temperature of its
// exit state, between the water inlet and its saturation temperature.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "components/hx/SegToSegHX.h"
#include "network/ComponentFactory.h"
#include "properties/aircoolant/OutsideLibProperties.h"
#include "properties/fluids/RefrPropBase001.h"
#include "tests/support/CaseNames.h"
#include "tests/support/SystemRun.h"
#include "tests/support/TestSupport.h"

namespace {

using comptest::SystemRunner;
using X = FTCoil003;

constexpr int kEnglish = 2;
constexpr int kWater = 1;

std::filesystem::path SourceRoot()
{
    return miratest::Fixture("x").parent_path().parent_path().parent_path();
}

double V(SystemRunner& s, int c, int i) { return s.Value(c, i); }

RefrPropBase001& Refrigerant(SystemRunner& s, int c)
{
    RefrPropBase001* f = s.Network().GetComponent(c)->GetFluidObject(0);
    EXPECT_NE(f, nullptr);
    return *f;
}

// Water-side heat [Btu/h] from the coolant tables at the solved inlet and
// exit temperatures.
double WaterHeat(SystemRunner& s, int c)
{
    const double p = V(s, c, X::P_FLD);
    const double hIn = FluidEnthalpy(V(s, c, X::TI_FLD), 0.0, p, kWater, 0);
    const double hOut = FluidEnthalpy(V(s, c, X::TO_FLD), 0.0, p, kWater, 0);
    return V(s, c, X::FLD_FLOW_RATE) * (hOut - hIn);
}

// The refrigerant's exit temperature from the tables at (POUT, HOUT), and
// its saturation temperature at the inlet pressure.
void ExpectExitState(SystemRunner& s, int c)
{
    RefrPropBase001& r = Refrigerant(s, c);
    const double tOut = r.PHtoT("R134a", V(s, c, X::POUT), V(s, c, X::HOUT), kEnglish, -1.0, -1);
    EXPECT_NEAR(V(s, c, X::TREFOUT), tOut, 1e-3);
    const double tSat = r.PXtoT("R134a", V(s, c, X::PIN), 1.0, kEnglish, -1.0, -1);
    EXPECT_NEAR(V(s, c, X::TSIN), tSat, 1e-3);
    EXPECT_LT(V(s, c, X::TREFOUT), tSat) << "a condenser that subcools";
}

// A refrigerant that condenses into water: both sides' heat agree within
// 1 %, and the water leaves between its inlet and the saturation point.
void ExpectCondensingIntoWater(SystemRunner& s, int c)
{
    const double q = V(s, c, X::MR) * (V(s, c, X::HIN) - V(s, c, X::HOUT));
    ASSERT_GT(q, 0.0);
    EXPECT_NEAR(WaterHeat(s, c), q, 0.01 * q);
    EXPECT_NEAR(V(s, c, X::Q_TOT), q, 0.01 * q);
    EXPECT_GT(V(s, c, X::TO_FLD), V(s, c, X::TI_FLD));
    EXPECT_LT(V(s, c, X::TO_FLD), V(s, c, X::TSIN));
    EXPECT_GT(V(s, c, X::TREFOUT), V(s, c, X::TI_FLD)) << "counter flow: no colder than the entering water";
    EXPECT_NEAR(V(s, c, X::A_V) + V(s, c, X::A_TP) + V(s, c, X::A_L), 1.0, 1e-6);
    EXPECT_DOUBLE_EQ(V(s, c, X::HUMO), V(s, c, X::HUMI)) << "water stays water";
    ExpectExitState(s, c);
}

// The exchanger on a water temperature that does not move: the water keeps
// its inlet temperature, the coolant drop row holds DP_FLD at 1, and the
// rated heat is the refrigerant's.
void ExpectFixedCoolant(SystemRunner& r, int c)
{
    auto* fixed = dynamic_cast<SegToSegHX*>(r.Network().GetComponent(c));
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->Coil().FixedFluid2, 1);
    EXPECT_EQ(fixed->GetGeometryText().substr(0, 4), "203,");
    EXPECT_DOUBLE_EQ(V(r, c, X::TO_FLD), V(r, c, X::TI_FLD));
    EXPECT_NEAR(V(r, c, X::DP_FLD), 1.0, 1e-9);
    ExpectExitState(r, c);
    EXPECT_GT(V(r, c, X::TREFOUT), V(r, c, X::TI_FLD)) << "no colder than the water it gives its heat to";
    const double q = V(r, c, X::MR) * (V(r, c, X::HIN) - V(r, c, X::HOUT));
    EXPECT_NEAR(V(r, c, X::Q_TOT), q, 0.01 * q) << "the rated heat is the refrigerant's";
}

struct FixtureCase {
    const char* Class;
    int Type;
    const char* File;  // below tests/fixtures/components/
};

void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.Class << " on " << c.File; }

const FixtureCase kFixtures[] = {
    {"BPHE001", BPHE001::kTypeNumber, "BPHE001.sys"},
    {"CannisterHX001", CannisterHX001::kTypeNumber, "CannisterHX001.sys"},
    {"TubInTub001", TubInTub001::kTypeNumber, "TubInTub001.sys"},
};

class SegToSegSystems : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(SegToSegSystems, TheHeaderNamesTheFileAndBothSidesAgree)
{
    const FixtureCase& c = GetParam();
    const std::string header = miratest::ReadFile(SourceRoot() / "components" / "hx" / "SegToSegHX.h");
    EXPECT_NE(header.find(std::string("tests/fixtures/components/") + c.File), std::string::npos);
    EXPECT_NE(header.find(std::string(c.Class) + " (type " + std::to_string(c.Type) + ")"), std::string::npos);
    ASSERT_NE(FindComponentType(c.Type), nullptr);
    EXPECT_STREQ(FindComponentType(c.Type)->ClassName, c.Class);

    miratest::ScopedWorkDir dir;
    std::filesystem::copy_file(miratest::Fixture(std::string("components/") + c.File), dir.Path() / "system.sys");
    comptest::WriteControlFile("system.sys", "R134a");
    SystemRunner runner;
    const comptest::SystemRun run = runner.Run();
    ASSERT_EQ(run.Built, 0) << miratest::ReadFile("SysErrLog.htm");
    ASSERT_EQ(run.Status, "P") << miratest::ReadFile("SysErrLog.htm");
    EXPECT_TRUE(run.Recorded.Passed()) << run.Recorded.message;
    ExpectCondensingIntoWater(runner, 0);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SegToSegSystems, ::testing::ValuesIn(kFixtures),
                         miratest::NameFrom<&FixtureCase::Class>{});

// The example folder as a user runs it: the plate condenser on its water
// loop, the same exchanger on a water temperature that does not move, and
// the coaxial water heater.
TEST(SegToSegExample, PlateCondenserFixedCoolantAndWaterHeater)
{
    miratest::ScopedWorkDir dir;
    comptest::CopyFolder(SourceRoot() / "examples" / "plate-exchangers", dir.Path());
    SystemRunner r;
    const comptest::SystemRun run = r.Run();
    ASSERT_EQ(run.Built, 0) << miratest::ReadFile("SysErrLog.htm");
    ASSERT_EQ(run.Status, "P") << miratest::ReadFile("SysErrLog.htm");
    EXPECT_TRUE(run.Recorded.Passed()) << run.Recorded.message;

    ExpectCondensingIntoWater(r, 0);
    ExpectCondensingIntoWater(r, 2);
    EXPECT_GT(V(r, 2, X::TO_FLD), 60.0 + 20.0) << "the heater lifts the water by more than 20 F";

    ExpectFixedCoolant(r, 1);
    const double q = V(r, 1, X::MR) * (V(r, 1, X::HIN) - V(r, 1, X::HOUT));
    EXPECT_GT(q, V(r, 0, X::MR) * (V(r, 0, X::HIN) - V(r, 0, X::HOUT)))
        << "water that does not warm takes more heat than the loop's";
}

// The plate condenser on a fixed water temperature with twice the coolant
// flow that switches fixed-coolant mode on: the liquid zone's effectiveness
// against so large a capacity rate is below 1e-4, and the refitted model
// must still give the heat of the detailed run.
TEST(SegToSegExample, FixedCoolantAtTwoMillionPoundsPerHour)
{
    miratest::ScopedWorkDir dir;
    comptest::CopyFolder(SourceRoot() / "examples" / "plate-exchangers", dir.Path());
    std::string system = miratest::ReadFile("exchangers.sys");
    const std::string flow = "FLD_FLOW_RATE\t0\ty\t1200000";
    ASSERT_NE(system.find(flow), std::string::npos);
    system.replace(system.find(flow), flow.size(), "FLD_FLOW_RATE\t0\ty\t2000000");
    miratest::WriteFile("exchangers.sys", system);
    SystemRunner r;
    const comptest::SystemRun run = r.Run();
    ASSERT_EQ(run.Built, 0) << miratest::ReadFile("SysErrLog.htm");
    ASSERT_EQ(run.Status, "P") << miratest::ReadFile("SysErrLog.htm");
    EXPECT_TRUE(run.Recorded.Passed()) << run.Recorded.message;
    ASSERT_DOUBLE_EQ(V(r, 1, X::FLD_FLOW_RATE), 2000000.0);
    ExpectFixedCoolant(r, 1);
}

// One refrigerant channel (three plates) of the fixed-coolant condenser at
// 20 lb/h with its inlet pressure given: far more plate than the flow needs,
// so the refrigerant leaves as liquid close to the water temperature. Its
// exit can be no colder than the water and its heat no more than cooling it
// to the water temperature, both from the refrigerant tables.
TEST(SegToSegExample, FixedCoolantOneChannelSubcoolsNoFurtherThanTheWater)
{
    miratest::ScopedWorkDir dir;
    comptest::CopyFolder(SourceRoot() / "examples" / "plate-exchangers", dir.Path());
    // The fixed-coolant exchanger alone, as component 0.
    const std::string all = miratest::ReadFile("exchangers.sys");
    const std::size_t from = all.find("C\t1\t29\t");
    const std::size_t to = all.find("C\t2\t");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    std::string system = "! one channel\nC\t0" + all.substr(from + 3, to - from - 3);
    const std::size_t fixed = 0;
    const auto replace = [&](const std::string& from, const std::string& to) {
        const std::size_t at = system.find(from, fixed);
        ASSERT_NE(at, std::string::npos) << from;
        system.replace(at, from.size(), to);
    };
    replace("NumberPlates\t0\t40", "NumberPlates\t0\t3");
    replace("MR\t0\ty\t300", "MR\t0\ty\t20");
    miratest::WriteFile("exchangers.sys", system);
    SystemRunner r;
    const comptest::SystemRun run = r.Run();
    ASSERT_EQ(run.Built, 0) << miratest::ReadFile("SysErrLog.htm");
    ASSERT_EQ(run.Status, "P") << miratest::ReadFile("SysErrLog.htm");
    EXPECT_TRUE(run.Recorded.Passed()) << run.Recorded.message;
    ASSERT_DOUBLE_EQ(V(r, 0, X::MR), 20.0);
    ASSERT_TRUE(V(r, 0, X::PIN) > 159.9 && V(r, 0, X::PIN) < 160.1) << "the inlet pressure is given";
    ExpectFixedCoolant(r, 0);

    RefrPropBase001& f = Refrigerant(r, 0);
    const double hWater = f.PTtoHliq("R134a", V(r, 0, X::POUT), V(r, 0, X::TI_FLD), kEnglish, -1.0, -1);
    const double hBubble = f.PXtoH("R134a", V(r, 0, X::POUT), 0.0, kEnglish, -1.0, -1);
    ASSERT_LT(hWater, hBubble);
    EXPECT_GE(V(r, 0, X::HOUT), hWater - 0.05) << "no colder than the water";
    EXPECT_LT(V(r, 0, X::HOUT), hBubble) << "the flow leaves subcooled";
    EXPECT_LE(V(r, 0, X::Q_TOT), V(r, 0, X::MR) * (V(r, 0, X::HIN) - hWater) * 1.001);
}

}  // namespace
