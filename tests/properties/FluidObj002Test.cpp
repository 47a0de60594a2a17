// The REFPROP-backed fluid object on our own property library: states just
// inside the two-phase region, where the object asks the library for
// qualities of 1e-6 and 0.999999 instead of the saturation lines themselves.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "base/ErrLog.h"
#include "properties/fluids/RefrObj002.h"
#include "tests/mockrefprop/MockControl.h"

namespace {

// Saturation pressures of the reference equations (the NIST tables) [kPa];
// the library's cubic equation meets them within 1.5 %.
struct Saturation {
    const char* name;
    double T;
    double P;
};

void PrintTo(const Saturation& c, std::ostream* os) { *os << c.name << " at " << c.T << " K"; }

class FluidObj002Library : public ::testing::TestWithParam<Saturation> {};

TEST_P(FluidObj002Library, NearSaturatedStatesKeepTheSaturationPressure)
{
    const Saturation& c = GetParam();
    const std::filesystem::path lib = std::filesystem::path(MIRA_DATA_DIR) / "bin" / "librefprop.so";
    ASSERT_TRUE(std::filesystem::exists(lib)) << "librefprop.so not built";
    mockrp::EnvSetting prefix{"RPPrefix", nullptr};
    mockrp::EnvSetting install{"TAVOMIRA", MIRA_DATA_DIR};
    RefrObj002 o;
    o.LetPath(MIRA_DATA_DIR);
    o.SetTableIndependent(true);
    ASSERT_EQ(o.Initialize(c.name, 0), 0) << HXErrLog.GetText();

    // A pure fluid has one saturation pressure at T, whatever the quality.
    const double Psat = o.TXtoP(c.name, c.T, 0.0, 1, -1.0, 0);
    EXPECT_NEAR(Psat, c.P, 0.015 * c.P);
    for (double q : {1e-6, 0.5, 0.999999, 1.0})
        EXPECT_NEAR(o.TXtoP(c.name, c.T, q, 1, -1.0, 0), Psat, 1e-9 * Psat) << "quality " << q;
    // The property operation at the bubble and the dew line (quality 0 or 1
    // at the saturation temperature itself).
    EXPECT_NEAR(o.PropTXPth(6, TXP{c.T, 0.0, 0.0}, c.name, 1, false, -1.0, 0), Psat, 1e-9 * Psat);
    EXPECT_NEAR(o.PropTXPth(6, TXP{c.T, 1.0, 0.0}, c.name, 1, false, -1.0, 0), Psat, 1e-9 * Psat);
    EXPECT_EQ(o.GetErrorCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Fluids, FluidObj002Library,
                         ::testing::Values(Saturation{"R22", 273.15, 497.988}, Saturation{"R22", 313.15, 1533.58},
                                           Saturation{"R32", 233.15, 177.411}, Saturation{"R32", 273.15, 813.101}),
                         [](const ::testing::TestParamInfo<Saturation>& info) {
                             return std::string(info.param.name) + "_" +
                                    std::to_string(static_cast<int>(info.param.T));
                         });

}  // namespace
