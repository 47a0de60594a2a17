// The bundled coil variants (examples/coil-variants) solved as MiraSys
// solves them, against calculations made here: the synthetic subcooling fit
// evaluated by hand, the subcooling the R410A tables give at the solved
// exit, the water's heat from its coolant tables and from the published
// specific heat of water, and the air's heat from the handbook's moist-air
// enthalpy. The chilled-water coil runs both as the example and as the
// component fixture.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
    EXPECT_TRUE(s.Run.Recorded.Passed()) << s.Run.Recorded.message;
}

// A water-to-air coil: the heat the water gives (negative when it takes
// heat), from its coolant tables between the inlet and the exit temperature
// (SPEC_EXT), is the heat the moist air takes and the coil's Q_TOT; the
// tube side keeps the coolant's rows (TSIN holds the inlet pressure, POUT
// is PIN less the tube drop) and the air leaves between the two inlet
// temperatures.
void ExpectWaterToAir(comptest::SystemRunner& r, int c)
{
    const double tIn = r.Value(c, C::TREFIN), tOut = r.Value(c, C::SPEC_EXT), p = r.Value(c, C::PIN);
    reftest::Properties water;
    ASSERT_TRUE(water.Ok());
    const double q = r.Value(c, C::MR) * (water.Hwater(p, tIn) - water.Hwater(p, tOut));
    ASSERT_GT(std::fabs(q), 1000.0) << "a coil of some kW";
    EXPECT_NEAR(coilfamilytest::AirHeat(r, c), q, 0.01 * std::fabs(q));
    EXPECT_NEAR(r.Value(c, C::Q_TOT), q, 0.01 * std::fabs(q));
    const double tAirIn = r.Value(c, C::TI_FLD), tAirOut = r.Value(c, C::TO_FLD);
    EXPECT_LT(std::min(tAirIn, tIn), tAirOut);
    EXPECT_LT(tAirOut, std::max(tAirIn, tIn));
    EXPECT_DOUBLE_EQ(r.Value(c, C::TSIN), p);
    EXPECT_GT(r.Value(c, C::DP_R), 0.0);
    EXPECT_LT(r.Value(c, C::DP_R), 10.0) << "psid through 3 circuits of 3/8 in tube";
    EXPECT_NEAR(r.Value(c, C::POUT), p - r.Value(c, C::DP_R), 1e-6);
}

// A chilled-water coil (water in at 45 F, air in at 80 F and RH 0.5): the
// water warms, the air cools and loses no less water than it had.
void ExpectCoolsAndDries(comptest::SystemRunner& r, int c)
{
    ASSERT_DOUBLE_EQ(r.Value(c, C::TREFIN), 45.0);
    ASSERT_DOUBLE_EQ(r.Value(c, C::TI_FLD), 80.0);
    EXPECT_GT(r.Value(c, C::SPEC_EXT), 45.0) << "the water warms";
    EXPECT_LT(r.Value(c, C::Q_TOT), 0.0) << "a cooling coil's heat is counted negative";
    ExpectWaterToAir(r, c);
    EXPECT_GE(r.Value(c, C::HUMI) - r.Value(c, C::HUMO), 0.0) << "moisture removed";
}

// A component fixture with some rows replaced, solved as MiraSys solves it.
comptest::SystemRun RunFixture(comptest::SystemRunner& runner, const std::string& fixture, const std::string& rows)
{
    miratest::WriteFile("system.sys", coilfamilytest::FamilyText(fixture, rows));
    comptest::WriteControlFile("system.sys", "R410A");
    return runner.Run();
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

TEST(CoilVariantsExample, ChilledWaterCoilTakesTheAirsHeat)
{
    auto s = RunVariant("chilled-water-coil.sys");
    ExpectSolved(*s);
    ExpectCoolsAndDries(s->Runner, 0);
}

TEST(FTCoil006Coolant, ChilledWaterFixtureSolvesAsACoolingCoil)
{
    miratest::ScopedWorkDir dir;
    comptest::SystemRunner runner;
    const comptest::SystemRun run = RunFixture(runner, "FTCoil006-chilled.sys", "");
    ASSERT_EQ(run.Built, 0) << miratest::ReadFile("SysErrLog.htm");
    ASSERT_EQ(run.Status, "P") << miratest::ReadFile("SysErrLog.htm");
    EXPECT_TRUE(run.Recorded.Passed()) << run.Recorded.message;
    ExpectCoolsAndDries(runner, 0);
}


}  // namespace
