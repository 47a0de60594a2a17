// Saturated transport from the program's tables, the one read both
// refrigerant objects make: the table-backed object for every fluid, the
// library-backed one for the pseudo-pure blends (".PPF") the library has no
// transport data for. The reference values are the synthetic fluid's own
// analytic transport; the English factors are the exact unit definitions
// (1 lbm/ft h = 0.45359237 / (0.3048 * 3600) Pa s, 1 Btu/h ft F =
// 1055.05585262 / (3600 * 0.3048 / 1.8) W/m K, 1 Btu/lbm R = 4186.8 J/kg K).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/ErrLog.h"
#include "properties/fluids/RefrObj002.h"
#include "properties/fluids/RefrObj003.h"
#include "tests/mockrefprop/MockControl.h"
#include "tests/mockrefprop/MockFluid.h"
#include "tests/support/SyntheticTableSet.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr double kFailed = RefrPropBase001::kFailed;
constexpr double kPaSPerLbmFtH = 0.45359237 / (0.3048 * 3600.0);
constexpr double kWPerMKPerBtuHFtF = 1055.05585262 / (3600.0 * 0.3048 / 1.8);
constexpr double kJPerKgKPerBtuLbmR = 4186.8;
constexpr double kKPaPerPsi = 6.895;  // the rounded factor the objects take a caller's psia with

struct UnitCase {
    int unit;
    double mu, k, cp;  // SI value per caller value
};

const UnitCase kUnits[] = {{1, 1.0, 1.0, 1.0}, {2, kPaSPerLbmFtH, kWPerMKPerBtuHFtF, kJPerKgKPerBtuLbmR}};

// A blend on synthetic tables under R410A's name, and both objects on it.
class RefrObjTableTransport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mock.Loaded()) << "test library missing in " << mockrp::Folder();
        mock.Reset();
        f.name = "R410A";
        f.molarMass = 72.585;
        f.glide = 5.0;
        miratest::WriteSyntheticTableSet(dir.Path(), f);
        tables.LetPath(dir.Path().string());
        ASSERT_EQ(tables.Initialize("R410A", 0), 0) << HXErrLog.GetText();
        library.LetPath(dir.Path().string());
        testing::internal::CaptureStdout();
        const int status = library.Initialize("R410A", 0);
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(status, 0) << HXErrLog.GetText();
        // The library has the blend's thermodynamics, not its transport.
        ASSERT_FALSE(library.HasRefpropTransport());
    }

    RefrPropBase001& Object(int which) { return which == 0 ? static_cast<RefrPropBase001&>(tables) : library; }

    mockrp::EnvSetting prefix{"RPPrefix", mockrp::Folder().c_str()};
    mockrp::Control mock;
    miratest::ScopedWorkDir dir;
    miratest::SyntheticFluid f;
    RefrObj003 tables;
    RefrObj002 library;
};

TEST_F(RefrObjTableTransport, SaturatedLiquidAndVapourInTheCallersUnits)
{
    const double P = f.DewPressure(10.0);  // kPa
    const double Td = 10.0;                 // C
    const double Tb = f.BubbleTemperature(P);
    for (int which : {0, 1}) {
        for (const UnitCase& u : kUnits) {
            SCOPED_TRACE(testing::Message() << (which == 0 ? "tables" : "library") << ", unit " << u.unit);
            double muL = 0, muV = 0, kL = 0, kV = 0, cpL = 0, cpV = 0;
            const double Pcaller = u.unit == 1 ? P : P / kKPaPerPsi;
            ASSERT_EQ(Object(which).PtoSatTransport("R410A", Pcaller, muL, muV, kL, kV, cpL, cpV, u.unit, -1.0), 0)
                << HXErrLog.GetText();
            EXPECT_NEAR(muL * u.mu, f.LiquidViscosity(Tb), 1e-3 * f.LiquidViscosity(Tb));
            EXPECT_NEAR(muV * u.mu, f.VapourViscosity(Td), 1e-3 * f.VapourViscosity(Td));
            EXPECT_NEAR(kL * u.k, f.LiquidConductivity(Tb), 1e-3 * f.LiquidConductivity(Tb));
            EXPECT_NEAR(kV * u.k, f.VapourConductivity(Td), 1e-3 * f.VapourConductivity(Td));
            EXPECT_NEAR(cpL * u.cp, f.cpLiquid, 1e-3 * f.cpLiquid);
            EXPECT_NEAR(cpV * u.cp, f.VapourCp(Td), 1e-3 * f.VapourCp(Td));
            EXPECT_EQ(HXErrLog.ErrFlag, 0);
        }
    }
}

TEST_F(RefrObjTableTransport, LiquidAtTheBubblePressureOfATemperature)
{
    const double T = 278.15;  // K
    for (int which : {0, 1}) {
        // The table-backed object takes the bubble pressure from its tables,
        // the library-backed one from the library's fluid.
        const double Pb = which == 0 ? f.BubblePressure(T - 273.15) : mockfluid::Psat(T);
        const double Tb = f.BubbleTemperature(Pb);
        for (const UnitCase& u : kUnits) {
            SCOPED_TRACE(testing::Message() << (which == 0 ? "tables" : "library") << ", unit " << u.unit);
            double mu = 0, k = 0, cp = 0;
            const double Tcaller = u.unit == 1 ? T : (T - 273.15) * 1.8 + 32.0;
            ASSERT_EQ(Object(which).TtoSatLiqTransport("R410A", Tcaller, mu, k, cp, u.unit, -1.0), 0)
                << HXErrLog.GetText();
            EXPECT_NEAR(mu * u.mu, f.LiquidViscosity(Tb), 1e-3 * f.LiquidViscosity(Tb));
            EXPECT_NEAR(k * u.k, f.LiquidConductivity(Tb), 1e-3 * f.LiquidConductivity(Tb));
            EXPECT_NEAR(cp * u.cp, f.cpLiquid, 1e-3 * f.cpLiquid);
        }
    }
}

TEST_F(RefrObjTableTransport, APressureBelowTheTablesIsASentinelWithTheFlagCleared)
{
    for (int which : {0, 1}) {
        SCOPED_TRACE(which == 0 ? "tables" : "library");
        double muL = 0, muV = 0, kL = 0, kV = 0, cpL = 0, cpV = 0;
        EXPECT_EQ(Object(which).PtoSatTransport("R410A", 1.0, muL, muV, kL, kV, cpL, cpV, 1, -1.0), -1);
        for (double v : {muL, muV, kL, kV, cpL, cpV}) EXPECT_DOUBLE_EQ(v, kFailed);
        EXPECT_EQ(HXErrLog.ErrFlag, 0);
    }
}

}  // namespace
