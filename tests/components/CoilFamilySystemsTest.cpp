// Every coil derived from the fin-and-tube coil runs the tiny system file its
// header comment names, as MiraSys runs a control file: the refit settles,
// the refrigerant's heat is the air's (handbook moist-air enthalpy) and the
// coil's total, and the curve-fitted exits sit on their fit.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "components/hx/FTCoil.h"
#include "network/ComponentFactory.h"
#include "tests/components/CoilFamilyBuild.h"
#include "tests/support/SystemRun.h"
#include "tests/support/TestSupport.h"

namespace {

using C = FTCoil003;

struct SystemCase {
    const char* Class;
    int Type;
    const char* Header;  // below components/hx/
    const char* File;    // below tests/fixtures/components/
    double SpecExt;      // the fitted exit, or kFree
};

constexpr double kFree = -1e9;
// coil_fit_condenser.txt at the default TDBREF1 80 F and TWBREF 67 F.
constexpr double kFit = -4.0 + 0.1 * 80.0 + 0.05 * 67.0;

void PrintTo(const SystemCase& c, std::ostream* os) { *os << c.Class << " on " << c.File; }

class CoilFamilySystems : public ::testing::TestWithParam<SystemCase> {};

TEST_P(CoilFamilySystems, TheHeaderNamesTheFileAndMiraSysSolvesIt)
{
    const SystemCase& c = GetParam();
    const std::string text = miratest::ReadFile(comptest::SourcePath(std::string("components/hx/") + c.Header));
    EXPECT_NE(text.find(std::string("tests/fixtures/components/") + c.File), std::string::npos) << c.Header;
    EXPECT_NE(text.find(std::string(c.Class) + " (type " + std::to_string(c.Type) + ")"), std::string::npos);
    ASSERT_NE(FindComponentType(c.Type), nullptr);
    EXPECT_STREQ(FindComponentType(c.Type)->ClassName, c.Class);

    miratest::ScopedWorkDir dir;
    for (const auto& [name, fixture] : coilfamilytest::FamilyFiles())
        miratest::WriteFile(name, miratest::ReadFile(miratest::Fixture(fixture)));
    std::filesystem::copy_file(miratest::Fixture(std::string("components/") + c.File), dir.Path() / "system.sys");
    comptest::WriteControlFile("system.sys", "R410A");
    comptest::SystemRunner s;
    const comptest::SystemRun run = s.Run();
    ASSERT_EQ(run.Built, 0) << miratest::ReadFile("SysErrLog.htm");
    ASSERT_EQ(run.Status, "P") << miratest::ReadFile("SysErrLog.htm");
    EXPECT_TRUE(run.Recorded.Passed()) << run.Recorded.message;
    const double q = s.Value(0, C::MR) * (s.Value(0, C::HIN) - s.Value(0, C::HOUT));
    EXPECT_GT(q, 1000.0);
    // The last refit copies the detailed run's heat into Q_TOT; it moved
    // less than the refit's tolerance.
    EXPECT_NEAR(s.Value(0, C::Q_TOT), q, 0.01 * q);
    EXPECT_NEAR(coilfamilytest::AirHeat(s, 0), q, 0.01 * q);
    if (c.SpecExt != kFree) {
        EXPECT_NEAR(s.Value(0, C::SPEC_EXT), c.SpecExt, 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(Types, CoilFamilySystems,
                         ::testing::Values(SystemCase{"FTCoil004", 47, "FTCoilGenerated.h", "FTCoil004.sys", kFree},
                                           SystemCase{"FTCoil005", 78, "FTCoilGenerated.h", "FTCoil005.sys", kFit},
                                           SystemCase{"FTCoil006", 88, "FTCoilGenerated.h", "FTCoil006.sys", kFree},
                                           SystemCase{"MHXCoil003", 18, "MHXCoil.h", "MHXCoil003.sys", kFree},
                                           SystemCase{"MHXCoil004", 42, "MHXCoil.h", "MHXCoil004.sys", kFree},
                                           SystemCase{"MHXCoil005", 79, "MHXCoil.h", "MHXCoil005.sys", kFit}),
                         [](const auto& info) { return std::string(info.param.Class); });

}  // namespace
