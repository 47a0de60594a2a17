// The bundled fin-and-tube condenser (examples/ftcoil-condenser) solved as
// MiraSys solves it, once with the exit state free and once with 5 R of
// subcooling fixed, against calculations made here: the coil tests'
// effectiveness estimate of a condensing coil, the air's enthalpy rise from
// the moist-air relations of the handbook, and the subcooling read from the
// R410A tables at the solved exit.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <span>
#include <string>
#include <utility>

#include "coil/CoilHandles.h"
#include "coil/CoilRegistry.h"
#include "components/hx/FTCoil.h"
#include "properties/PropertyFrontEnd.h"
#include "tests/coil/RatedCoilEstimate.h"
#include "tests/components/R410AStates.h"
#include "tests/support/SystemRun.h"
#include "tests/support/TestSupport.h"

namespace {

using C = FTCoil003;
constexpr double kKPaPerPsi = 6.895;
constexpr double kJPerKgPerBtuLb = 2326.0;
constexpr double kKgSPerLbH = 0.45359237 / 3600.0;
constexpr double kWPerBtuH = 1.0 / 3.412;

double Celsius(double F) { return (F - 32.0) / 1.8; }

struct Solved {
    miratest::ScopedWorkDir Dir;
    comptest::SystemRunner Runner;
    comptest::SystemRun Run;
    double V(int index) { return Runner.Value(0, index); }
    FTCoil003& Coil() { return *dynamic_cast<FTCoil003*>(Runner.Network().GetComponent(0)); }
};

std::unique_ptr<Solved> RunExample(const std::string& system)
{
    auto s = std::make_unique<Solved>();
    comptest::CopyFolder(comptest::SourcePath("examples/ftcoil-condenser"), s->Dir.Path());
    std::string control = miratest::ReadFile("SystemConfig.dat");
    const std::size_t at = control.find("condenser.sys");
    control.replace(at, std::string("condenser.sys").size(), system);
    miratest::WriteFile("SystemConfig.dat", control);
    s->Run = s->Runner.Run();
    return s;
}

// The air's heat from its solved states: moist-air enthalpy per unit of dry
// air h = 1.006 t + W (2501 + 1.86 t) [kJ/kg] (ASHRAE Handbook of
// Fundamentals, psychrometrics), for the coil's air flow [lb/h], which like
// the enthalpy counts dry air.
double AirHeatBtuH(Solved& s)
{
    const auto h = [](double F, double W) { return 1.006 * Celsius(F) + W * (2501.0 + 1.86 * Celsius(F)); };
    const double dh = h(s.V(C::TO_FLD), s.V(C::HUMO)) - h(s.V(C::TI_FLD), s.V(C::HUMI));  // kJ/kg
    return s.V(C::FLD_FLOW_RATE) * dh * 1000.0 / kJPerKgPerBtuLb;
}

void ExpectSettledRun(Solved& s)
{
    ASSERT_EQ(s.Run.Built, 0) << miratest::ReadFile("SysErrLog.htm");
    ASSERT_EQ(s.Run.Status, "P") << miratest::ReadFile("SysErrLog.htm");
    EXPECT_TRUE(s.Run.Recorded.Passed()) << s.Run.Recorded.message;
    // The last update copies the detailed run's heat and drop into the
    // variables. That run aims at the solved exit enthalpy and takes its
    // first solve once the exit lies within 1 % of the inlet's latent heat
    // of it, so the heat rows (about 10000 Btu/h) keep up to the flow times
    // that.
    reftest::Properties r410a;
    ASSERT_TRUE(r410a.Ok());
    const double latent = r410a.Hsat(s.V(C::PIN), 1.0) - r410a.Hsat(s.V(C::PIN), 0.0);
    ASSERT_GT(latent, 0.0);
    EXPECT_LT(s.Run.WorstResidual, 0.01 * s.V(C::MR) * latent);
    const std::string results = "CoilResults_" + std::to_string(s.Coil().Coil().GetCoilID()) + ".dat";
    ASSERT_TRUE(std::filesystem::exists(results)) << "written when details are asked for";
    EXPECT_NE(miratest::ReadFile(results).find("CircID\tTubeID\tSegID"), std::string::npos);
    // Refrigerant heat and air heat close the balance.
    const double qRefrigerant = s.V(C::MR) * (s.V(C::HIN) - s.V(C::HOUT));
    EXPECT_NEAR(s.V(C::Q_TOT), qRefrigerant, 1e-3 * qRefrigerant);
    EXPECT_NEAR(AirHeatBtuH(s), qRefrigerant, 0.01 * qRefrigerant);
}

TEST(FTCoilExample, ExitStateFreeMeetsTheEffectivenessEstimate)
{
    auto s = RunExample("condenser.sys");
    ExpectSettledRun(*s);
    reftest::Properties r410a;
    ASSERT_TRUE(r410a.Ok());
    const double pIn = s->V(C::PIN) * kKPaPerPsi;
    const double pOut = s->V(C::POUT) * kKPaPerPsi;
    // The inlet is R410A's dew point at PIN.
    EXPECT_NEAR(Celsius(s->V(C::TSIN)), PropertyTXPth(0, MakeTXP(0.0, 1.0, pIn), false), 0.02);
    const TXP out = HPtoTXP(HP{s->V(C::HOUT) * kJPerKgPerBtuLb, pOut});
    ASSERT_GT(out.X, 0.05) << "the example's refrigerant leaves two-phase";
    ASSERT_LT(out.X, 0.95);
    EXPECT_NEAR(s->V(C::SPEC_EXT), -out.X, 0.005);

    const int id = s->Coil().Coil().GetCoilID();
    const int segments = GetCoilSegNum(id) * GetCoilTubNum(-1, id);
    const coiltest::CondensingCoil coil{GetCoilObject(id).sections[0].geometry, segments / 2, segments,
                                        GetCoilCircNum(id)};
    coiltest::CondensingPoint p;
    p.AirMass = s->V(C::FLD_FLOW_RATE) * kKgSPerLbH;
    p.AirT = Celsius(s->V(C::TI_FLD));
    p.AirRH = 0.4;
    p.P = pIn;
    p.Tsat = 0.5 * (Celsius(s->V(C::TSIN)) + PropertyTXPth(0, MakeTXP(0.0, 1.0, pOut), false));
    p.Mass = s->V(C::MR) * kKgSPerLbH;
    p.OutletQuality = out.X;
    const double estimate = coiltest::CondensingCapacityEstimate(coil, p);
    EXPECT_NEAR(s->V(C::Q_TOT) * kWPerBtuH, estimate, 0.05 * estimate);
}

TEST(FTCoilExample, FixedSubcoolingIsTheTablesSubcoolingAtTheExit)
{
    auto s = RunExample("subcooled.sys");
    ExpectSettledRun(*s);
    EXPECT_EQ(s->V(C::SPEC_EXT), 5.0);
    reftest::Properties r410a;
    ASSERT_TRUE(r410a.Ok());
    const double pOut = s->V(C::POUT) * kKPaPerPsi;
    const TXP out = HPtoTXP(HP{s->V(C::HOUT) * kJPerKgPerBtuLb, pOut});
    const double bubble = PropertyTXPth(0, MakeTXP(0.0, 0.0, pOut), false);
    EXPECT_NEAR((bubble - out.T) * 1.8, 5.0, 0.05);
    // Less flow than the two-phase exit of the same coil and air.
    EXPECT_LT(s->V(C::MR), 238.1);
}

// The component's own fixture: a superheated inlet (149 F at 396 psia)
// gives the coil a vapour zone; the refrigerant leaves two-phase.
TEST(FTCoilExample, ComponentFixtureSolvesWithAVapourZone)
{
    auto s = std::make_unique<Solved>();
    for (const char* f : {"FTCoil003.sys", "FTCoil003.circ"})
        std::filesystem::copy_file(miratest::Fixture(std::string("components/") + f), s->Dir.Path() / f);
    comptest::WriteControlFile("FTCoil003.sys", "R410A");
    s->Run = s->Runner.Run();
    ASSERT_EQ(s->Run.Built, 0) << miratest::ReadFile("SysErrLog.htm");
    ASSERT_EQ(s->Run.Status, "P") << miratest::ReadFile("SysErrLog.htm");
    EXPECT_TRUE(s->Run.Recorded.Passed()) << s->Run.Recorded.message;
    const double q = s->V(C::MR) * (s->V(C::HIN) - s->V(C::HOUT));
    EXPECT_NEAR(s->V(C::Q_TOT), q, 1e-3 * q);
    EXPECT_NEAR(AirHeatBtuH(*s), q, 0.01 * q);
    EXPECT_GT(s->V(C::A_V), 0.05);
    reftest::Properties r410a;
    ASSERT_TRUE(r410a.Ok());
    const TXP out = HPtoTXP(HP{s->V(C::HOUT) * kJPerKgPerBtuLb, s->V(C::POUT) * kKPaPerPsi});
    ASSERT_GT(out.X, 0.0);
    ASSERT_LT(out.X, 1.0);
    EXPECT_NEAR(s->V(C::SPEC_EXT), -out.X, 0.005) << "minus the exit quality";
}

// The rated coil as an evaporator of R410A against 80 F air of 67 F wet
// bulb: the coil dehumidifies, and the superheat, the air's heat and its
// sensible share agree with the tables and the handbook's moist-air
// relations.
// The evaporator fixture as the test gives it (its own figures, or those
// of `given`, and 30 in tubes when `longer`), solved by MiraSys.
std::unique_ptr<Solved> RunEvaporatorFixture(std::span<const std::pair<int, double>> given = {}, bool longer = false)
{
    auto s = std::make_unique<Solved>();
    for (const char* f : {"FTCoil003Evaporator.sys", "FTCoil003.circ"})
        std::filesystem::copy_file(miratest::Fixture(std::string("components/") + f), s->Dir.Path() / f);
    std::string text = miratest::ReadFile("FTCoil003Evaporator.sys");
    for (const char* key : {"TUBLENGTH", "CASELENGTH"}) {
        if (!longer) break;
        const std::string from = std::string("\t") + key + "\t0\t24\t";
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << key;
        if (at != std::string::npos) text.replace(at, from.size(), std::string("\t") + key + "\t0\t30\t");
    }
    for (const auto& [index, value] : given) EXPECT_TRUE(comptest::SetSystemValue(text, 0, index, value)) << index;
    miratest::WriteFile("FTCoil003Evaporator.sys", text);
    comptest::WriteControlFile("FTCoil003Evaporator.sys", "R410A");
    s->Run = s->Runner.Run();
    return s;
}

// A solved evaporator's own balances: the refrigerant's heat is Q_TOT and
// the air's, and the inlet saturation is the bubble point at PIN.
void ExpectSolvedEvaporator(Solved& s)
{
    ASSERT_EQ(s.Run.Built, 0) << miratest::ReadFile("SysErrLog.htm");
    ASSERT_EQ(s.Run.Status, "P") << miratest::ReadFile("SysErrLog.htm");
    EXPECT_TRUE(s.Run.Recorded.Passed()) << s.Run.Recorded.message;
    ASSERT_TRUE(s.Coil().IsEvaporator());
    const double q = s.V(C::MR) * (s.V(C::HIN) - s.V(C::HOUT));
    ASSERT_LT(q, 0.0) << "heat flows from the air into the refrigerant";
    EXPECT_NEAR(s.V(C::Q_TOT), q, 1e-3 * std::fabs(q));
    EXPECT_NEAR(AirHeatBtuH(s), q, 0.01 * std::fabs(q));
    EXPECT_NEAR(Celsius(s.V(C::TSIN)), PropertyTXPth(0, MakeTXP(0.0, 0.0, s.V(C::PIN) * kKPaPerPsi), false), 0.02);
}

TEST(FTCoilExample, EvaporatorFixtureDehumidifiesTheAir)
{
    auto s = RunEvaporatorFixture();
    ExpectSolvedEvaporator(*s);
    if (HasFatalFailure()) return;
    EXPECT_LT(s->V(C::HUMO), s->V(C::HUMI)) << "water condenses on the fins";
    // Sensible share of the air's heat, cp of moist air 1.006 + 1.86 W.
    const double wi = s->V(C::HUMI);
    const double sensible = (1.006 + 1.86 * wi) * (Celsius(s->V(C::TI_FLD)) - Celsius(s->V(C::TO_FLD)));
    const double total = -AirHeatBtuH(*s) * kJPerKgPerBtuLb / 1000.0 / s->V(C::FLD_FLOW_RATE);
    EXPECT_NEAR(s->V(C::SHR), sensible / total, 0.02);
    EXPECT_LT(s->V(C::SHR), 1.0);
    // The superheat at the exit from the tables.
    reftest::Properties r410a;
    ASSERT_TRUE(r410a.Ok());
    const double pOut = s->V(C::POUT) * kKPaPerPsi;
    const TXP out = HPtoTXP(HP{s->V(C::HOUT) * kJPerKgPerBtuLb, pOut});
    const double dew = PropertyTXPth(0, MakeTXP(0.0, 1.0, pOut), false);
    ASSERT_GT(out.T, dew);
    EXPECT_NEAR((out.T - dew) * 1.8, s->V(C::SPEC_EXT), 0.05);
}

// The evaporator fixture at a larger coil and a colder, wetter load. Its
// detailed runs move the inlet saturation to meet the solved exit (to
// 12.8 F once, while PIN = 110 psia saturates R410A at 29.0 F); a run whose
// refit judged the coil unchanged used to keep the old coefficients while
// its results were copied into the variables, so the solve returned to the
// old state and the copy-back moved it again. The reduced model now takes
// the fit of the run it copies: the coil settles at the saturation of PIN,
// with the refrigerant's, the air's and the model's heat alike.
TEST(FTCoilExample, AnEvaporatorWhoseRunMovesItsInletStateSettlesAtTheInletSaturation)
{
    const std::pair<int, double> given[] = {{C::HIN, 115.0},   {C::MR, 180.0}, {C::FLD_FLOW_RATE, 3600.0},
                                            {C::TI_FLD, 47.0}, {C::TWB, 43.0}, {C::PIN, 110.0}};
    auto s = RunEvaporatorFixture(given, true);
    ExpectSolvedEvaporator(*s);
    if (HasFatalFailure()) return;
    // R410A's bubble point at 110 psia (the tables): 28.96 F.
    EXPECT_NEAR(s->V(C::TSIN), 28.96, 0.05);
}

}  // namespace
