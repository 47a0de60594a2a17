// The bundled coil variants (examples/coil-variants) solved as MiraSys
// solves them, against calculations made here: the synthetic subcooling fit
// evaluated by hand, the subcooling the R410A tables give at the solved
// exit, the water's heat from its coolant tables and from the published
// specific heat of water, and the air's heat from the handbook's moist-air
// enthalpy.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "components/hx/FTCoil.h"
#include "properties/PropertyFrontEnd.h"
#include "tests/components/CoilFamilyBuild.h"
#include "tests/components/R410AStates.h"
#include "tests/support/SystemRun.h"
#include "tests/support/TestSupport.h"

namespace {

using C = FTCoil003;

struct Solved {
    miratest::ScopedWorkDir Dir;
    comptest::SystemRunner Runner;
    comptest::SystemRun Run;
    double V(int component, int index) { return Runner.Value(component, index); }
};

std::unique_ptr<Solved> RunVariant(const std::string& system)
{
    auto s = std::make_unique<Solved>();
    comptest::CopyFolder(comptest::SourcePath("examples/coil-variants"), s->Dir.Path());
    std::string control = miratest::ReadFile("SystemConfig.dat");
    const std::string named = "refrigerant-coils.sys";
    control.replace(control.find(named), named.size(), system);
    miratest::WriteFile("SystemConfig.dat", control);
    s->Run = s->Runner.Run();
    return s;
}

void ExpectSolved(Solved& s)
{
    ASSERT_EQ(s.Run.Built, 0) << miratest::ReadFile("SysErrLog.htm");
    ASSERT_EQ(s.Run.Status, "P") << miratest::ReadFile("SysErrLog.htm");
}

TEST(CoilVariantsExample, MicrochannelCondenserBalancesItsAir)
{
    auto s = RunVariant("refrigerant-coils.sys");
    ExpectSolved(*s);
    const int mhx = 0;
    const double q = s->V(mhx, C::MR) * (s->V(mhx, C::HIN) - s->V(mhx, C::HOUT));
    EXPECT_GT(q, 3000.0) << "a condenser of some kW";
    EXPECT_NEAR(s->V(mhx, C::Q_TOT), q, 1e-3 * q);
    EXPECT_NEAR(coilfamilytest::AirHeat(s->Runner, mhx), q, 0.01 * q);
}

TEST(CoilVariantsExample, CurveFittedSubcoolingIsTheFitAndTheTablesSubcooling)
{
    auto s = RunVariant("refrigerant-coils.sys");
    ExpectSolved(*s);
    const int ft = 1;
    // coil_fit_condenser.txt: -4 + 0.1 TDBREF1 + 0.05 TWBREF within 0 .. 20,
    // with TDBREF1 = 95 F and TWBREF = 67 F of the system file.
    EXPECT_DOUBLE_EQ(s->V(ft, C::TDBREF1), 95.0);
    EXPECT_DOUBLE_EQ(s->V(ft, C::TWBREF), 67.0);
    const double fit = -4.0 + 0.1 * 95.0 + 0.05 * 67.0;
    EXPECT_NEAR(s->V(ft, C::SPEC_EXT), fit, 1e-9);
    reftest::Properties r410a;
    ASSERT_TRUE(r410a.Ok());
    const double pOut = s->V(ft, C::POUT);
    const double tOut = r410a.T(pOut, s->V(ft, C::HOUT));
    const double bubble = PropertyTXPth(0, TXP{0.0, 0.0, pOut * reftest::kKPaPerPsi}, false) * 1.8 + 32.0;
    EXPECT_NEAR(bubble - tOut, fit, 0.05);
    const double q = s->V(ft, C::MR) * (s->V(ft, C::HIN) - s->V(ft, C::HOUT));
    EXPECT_NEAR(coilfamilytest::AirHeat(s->Runner, ft), q, 0.01 * q);
}

TEST(CoilVariantsExample, HotWaterCoilGivesTheAirTheWatersHeat)
{
    auto s = RunVariant("hot-water-coil.sys");
    ExpectSolved(*s);
    const int w = 0;
    // The water enters at TREFIN and leaves at SPEC_EXT, its exit
    // temperature (a coolant has no saturation to refer it to).
    const double tIn = s->V(w, C::TREFIN), tOut = s->V(w, C::SPEC_EXT), p = s->V(w, C::PIN);
    ASSERT_DOUBLE_EQ(tIn, 140.0);
    ASSERT_LT(tOut, tIn);
    reftest::Properties water;
    ASSERT_TRUE(water.Ok());
    const double flow = s->V(w, C::MR);
    const double qTables = flow * (water.Hwater(p, tIn) - water.Hwater(p, tOut));
    // Water's specific heat is 0.998 to 1.000 Btu/(lb F) from 80 F to 140 F
    // (Incropera, Table A.6).
    EXPECT_NEAR(qTables, 0.999 * flow * (tIn - tOut), 0.005 * qTables);
    EXPECT_NEAR(coilfamilytest::AirHeat(s->Runner, w), qTables, 0.01 * qTables);
    EXPECT_NEAR(s->V(w, C::Q_TOT), qTables, 0.01 * qTables);
}

}  // namespace
