// The oil-flooded compressors: the fifteen rows through the shared
// component check, the POLYN refit against the polytropic closed form, and
// the revolution model on the ideal-gas vapour of a synthetic table set,
// where a reversible adiabatic machine must come out with volumetric and
// isentropic efficiencies of 1.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "components/refrigerant/CompressorOilFlooded.h"
#include "tests/components/CompressorTestFluid.h"
#include "tests/support/ComponentHarness.h"
#include "tests/support/SyntheticTableSet.h"
#include "tests/support/TestSupport.h"

namespace {

using efftest::Give;
using efftest::Props;
using efftest::Var;
using E1 = CompressorEffic001;
using O1 = CompressorOilFld001;
using O2 = CompressorOilFld002;

// Oil records consistent with the rows at the loaded point.
void LoadOil(Props& p, Component001& c)
{
    // Taken from the discharge pressure and enthalpy already in the component, so the operating
    // point must be loaded before this function is called.
    const double Td = p.Tph(Var(c, E1::P_dis).Value, Var(c, E1::H_Dis).Value);
    Var(c, O1::CP_OIL).Value = 0.45;
    Var(c, O1::FLD_OIL).Value = 200.0;
    Var(c, O1::TIN_OIL).Value = 100.0;
    Var(c, O1::EFFHT).Value = 0.9;
    // The oil closes the fraction EFFHT of the gap to the discharge temperature. With Td = 150 it
    // leaves at 100 + 0.9 * 50 = 145, and the approach on the next line is 5.
    Var(c, O1::TOUT_OIL).Value = 100.0 + 0.9 * (Td - 100.0);
    Var(c, O1::TAPPROACH).Value = Td - Var(c, O1::TOUT_OIL).Value;
    Var(c, O1::SUP_DISCHARGE).Value = Td - Var(c, E1::T_Dis_Sat).Value;
}

class OilLibrary : public ::testing::Test {
protected:
    // A fatal failure in SetUp skips the test body, so no test runs on properties that did not
    // load.
    void SetUp() override { ASSERT_TRUE(p.Ok()) << "no R134a tables below TAVOMIRA"; }
    template <class T>
    std::unique_ptr<T> Make()
    {
        // The order matters: the fluid is attached before the point is loaded from it, and the oil
        // records come last because they are derived from that point.
        auto c = std::make_unique<T>();
        p.Attach(*c);
        efftest::SetParameter(*c, E1::Stand_Sup, 20.0);
        efftest::LoadPoint(p, *c, {});
        LoadOil(p, *c);
        return c;
    }
    // Components are made inside the test bodies and so are destroyed before this member, to which
    // they are attached.
    Props p{"R134a"};
};

TEST_F(OilLibrary, PartialsOfTheFifteenRowsMeetCentralDifferences)
{
    const std::unique_ptr<Component001> classes[] = {Make<O1>(), Make<O2>()};
    for (const auto& c : classes) {
        // Moves the oil outlet and the flow off the balanced point, so the partials are compared
        // where the equations are not all satisfied.
        Var(*c, O1::TOUT_OIL).Value += 2.0;
        Var(*c, E1::Mr).Value *= 0.98;
        comptest::ComponentHarness h(*c);
        h.FreeAll();
        const comptest::PartialsReport r = h.CheckPartials(efftest::EfficOptions(p));
        EXPECT_TRUE(r.Ok) << c->GetTitle() << ": " << r.Message;
        EXPECT_EQ(r.Equations, 15);
    }
}

TEST_F(OilLibrary, PolytropicExponentGivenFixesEtaSAtTheWorkRatio)
{
    auto c = Make<O1>();
    // Turning POLYN into an input is what switches the refit on; the test after this one leaves it
    // as an output and sees ETA_S untouched.
    Var(*c, E1::POLYN).Kind = 'i';
    Give(*c, E1::POLYN, 1.1);
    // Freed on purpose, so that finding it fixed afterwards shows LetCoefficients did it.
    Var(*c, E1::ETA_S).SetFixed(false);
    ASSERT_EQ(c->LetCoefficients(), 0);
    EXPECT_TRUE(Var(*c, E1::ETA_S).Fixed);
    // A result of 1 reports that the refit moved ETA_S, so the system needs another solve. The
    // same call at the end returns 0, because nothing has changed since.
    ASSERT_EQ(c->UpdateModel(0), 1);
    const double Ps = Var(*c, E1::P_suc).Value, Pd = Var(*c, E1::P_dis).Value;
    const double T = p.Tdew(Ps) + 20.0;
    // Polytropic work for n = 1.1, where (n - 1) / n is 0.1 / 1.1 and n / (n - 1) is 11.
    const double poly = (std::pow(Pd / Ps, 0.1 / 1.1) - 1.0) * 11.0 * Ps * p.V(Ps, T) * 0.05423 * 3.412;
    EXPECT_NEAR(Var(*c, E1::ETA_S).Value, (p.Hps(Pd, p.S(Ps, T)) - p.H(Ps, T)) / poly, 1e-4);
    bool ok = false;
    EXPECT_EQ(c->GetReducedVariable(0, ok).Value, Var(*c, E1::ETA_S).Value);
    EXPECT_EQ(c->UpdateModel(0), 0);
}

TEST_F(OilLibrary, PolytropicExponentLeftAsOutputRefitsNothing)
{
    auto c = Make<O1>();
    ASSERT_EQ(c->LetCoefficients(), 0);
    Var(*c, E1::ETA_S).Value = 0.66;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(c->UpdateModel(0), 0);
    EXPECT_EQ(Var(*c, E1::ETA_S).Value, 0.66);
}

TEST_F(OilLibrary, PolytropicExponentOfOneOrLessFailsWithARow)
{
    miratest::ScopedWorkDir dir;
    // Declared after the directory and before the component, so destruction runs component, log,
    // directory, and the component does not outlive the log it points to.
    efftest::FileLog file;
    ErrLog& log = file.log;
    auto c = Make<O1>();
    c->SetErrLog(&log);
    Var(*c, E1::POLYN).Kind = 'i';
    Give(*c, E1::POLYN, 1.0);
    // A marker value: the refused refit must leave it as it is. At POLYN = 1 the factor n / (n -
    // 1) would divide by zero.
    Var(*c, E1::ETA_S).Value = 0.66;
    EXPECT_EQ(c->UpdateModel(0), -1);
    EXPECT_EQ(Var(*c, E1::ETA_S).Value, 0.66);
    EXPECT_NE(file.Text().find("POLYN must be above 1"), std::string::npos);
}

TEST_F(OilLibrary, RefitRecordsAreFixedFromTheBuildOnAndValveDropsScaleWithFlow)
{
    auto c = Make<O2>();
    // The names come from different classes; int{} gives the braced list a single element type,
    // which the range loop needs.
    for (int v : {int{E1::ETA_S}, int{E1::ETA_V}, int{O1::TAPPROACH}}) Var(*c, v).SetFixed(false);
    ASSERT_EQ(c->LetCoefficients(), 0);
    for (int v : {int{E1::ETA_S}, int{E1::ETA_V}, int{O1::TAPPROACH}}) EXPECT_TRUE(Var(*c, v).Fixed) << v;
    // -0.0001 psi/(lb/h)^2 at 100 lb/h: 1 psi.
    efftest::SetParameter(*c, O2::DPSUCT, -0.0001);
    Var(*c, E1::Mr).Value = 100.0;
    ASSERT_EQ(c->RunCycleModel(), 0);
    EXPECT_NEAR(c->GetSuctionValveDrop(), 1.0, 1e-12);
    // No oil at all: no heat capacity, no exchange, no NaN.
    Var(*c, O1::FLD_OIL).Value = 0.0;
    ASSERT_EQ(c->RunCycleModel(), 0);
    EXPECT_TRUE(std::isfinite(c->GetCycleEtaS()));
    EXPECT_GT(c->GetCycleEtaV(), 0.5);
    EXPECT_EQ(c->GetSuctionOilDrop(), 0.0);
}

// A reversible adiabatic machine on an ideal gas: no heat transfer, no
// valve drops, a trace of oil.
TEST(OilIdealGas, ReversibleAdiabaticRevolutionHasEfficienciesOfOne)
{
    efftest::IdealGas gas;
    Props& p = *gas.props;
    const miratest::SyntheticFluid& f = gas.f;
    ASSERT_TRUE(p.Ok());
    O2 c;
    p.Attach(c);
    efftest::SetParameter(c, E1::Stand_Sup, 20.0);
    for (int k : {int{O2::UASUCT}, int{O2::UADISC}, int{O2::DPSUCT}, int{O2::DPDISC}}) efftest::SetParameter(c, k, 0.0);
    const double Ps = f.DewPressure(0.0) / Props::kKPaPerPsi;
    Var(c, E1::P_suc).Value = Ps;
    // With the discharge valve drop at zero, discharge must begin at this very pressure, which is
    // checked below.
    Var(c, E1::P_dis).Value = 3.0 * Ps;
    Var(c, E1::Superheat).Value = 20.0;
    Var(c, E1::RPM).Value = 3600.0;
    Var(c, E1::DISPLACEVOL).Value = 0.002;
    Var(c, E1::Mr).Value = 100.0;
    Var(c, O1::CP_OIL).Value = 0.45;
    // A trace rather than none, with equal inlet and outlet temperatures, so the oil takes up
    // practically no heat and the compression stays adiabatic.
    Var(c, O1::FLD_OIL).Value = 1e-3;
    Var(c, O1::TIN_OIL).Value = 60.0;
    Var(c, O1::TOUT_OIL).Value = 60.0;
    ASSERT_EQ(c.RunCycleModel(), 0);
    EXPECT_NEAR(c.GetCycleEtaV(), 1.0, 1e-3);
    const double TA = p.Tdew(Ps) + 20.0;
    const double sA = p.S(Ps, TA);
    EXPECT_NEAR(c.GetDischargeStartPressure(), 3.0 * Ps, 0.01);
    // The state at the start of discharge must have kept the entropy of the suction gas, which is
    // what makes the compression isentropic.
    EXPECT_NEAR(p.Sph(c.GetDischargeStartPressure(), c.GetDischargeStartEnthalpy()), sA, 1e-4);
    EXPECT_NEAR(c.GetCycleEtaS(), 1.0, 0.01);
}

}  // namespace
