// The bundled group exchangers (examples/group-coils) solved as MiraSys
// solves them, against calculations made here: the air's enthalpy change
// over the interlaced coil from the handbook's moist-air relations, each
// system's refrigerant heat and exit state from the R410A tables, the air
// share of each system, the two tank coils' combined node shares by hand,
// and the coupled pair's two passes from the R410A tables.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "coil/CoilHandles.h"
#include "coil/CoilRegistry.h"
#include "coil/gCoil.h"
#include "components/hx/FTCoil.h"
#include "components/hx/GroupHX.h"
#include "components/hx/InterlacedCoil.h"
#include "components/hx/WrapTankCoil.h"
#include "properties/PropertyFrontEnd.h"
#include "tests/components/R410AStates.h"
#include "tests/support/SystemRun.h"
#include "tests/support/TestSupport.h"

namespace {

using M = FTCoil010;
using G = InterlacedFTC001;
constexpr double kKPaPerPsi = 6.895;
constexpr double kJPerKgPerBtuLb = 2326.0;

double Celsius(double F) { return (F - 32.0) / 1.8; }

struct Solved {
    miratest::ScopedWorkDir Dir;
    comptest::SystemRunner Runner;
    comptest::SystemRun Run;
    double V(int component, int index) { return Runner.Value(component, index); }
    std::string Log() { return miratest::ReadFile("SysErrLog.htm"); }
};

std::unique_ptr<Solved> RunExample(const std::string& system, const std::string& refrigerant = "")
{
    auto s = std::make_unique<Solved>();
    comptest::CopyFolder(comptest::SourcePath("examples/group-coils"), s->Dir.Path());
    std::string control = miratest::ReadFile("SystemConfig.dat");
    const std::size_t at = control.find("interlaced.sys");
    control.replace(at, std::string("interlaced.sys").size(), system);
    if (!refrigerant.empty()) {
        const std::size_t r = control.find("R410A");
        control.replace(r, 5, refrigerant);
    }
    miratest::WriteFile("SystemConfig.dat", control);
    s->Run = s->Runner.Run();
    return s;
}

// Moist-air enthalpy per unit of dry air [kJ/kg] (ASHRAE Handbook of
// Fundamentals, psychrometrics): h = 1.006 t + W (2501 + 1.86 t).
double AirH(double F, double W) { return 1.006 * Celsius(F) + W * (2501.0 + 1.86 * Celsius(F)); }

// Both systems on, then system 1 off.
TEST(GroupCoilsExample, InterlacedEvaporatorClosesTheAirAndRefrigerantBalances)
{
    for (const bool off : {false, true}) {
        auto s = RunExample(off ? "interlaced_off.sys" : "interlaced.sys");
        ASSERT_EQ(s->Run.Built, 0) << s->Log();
        ASSERT_EQ(s->Run.Status, "P") << s->Log();
        EXPECT_TRUE(s->Run.Recorded.Passed()) << s->Run.Recorded.message;
        auto* g = dynamic_cast<G*>(s->Runner.Network().GetComponent(2));
        ASSERT_NE(g, nullptr);
        const int active = off ? 1 : 2;
        // The air of the coil is shared equally among the running systems.
        for (int k = 0; k < active; ++k)
            EXPECT_DOUBLE_EQ(g->CoilLink().Sections[static_cast<std::size_t>(k)].Coefficients.phi, 1.0 / active);
        EXPECT_EQ(g->IsMemberActive(1), !off);

        reftest::Properties r410a;
        ASSERT_TRUE(r410a.Ok());
        double sum = 0.0;
        for (int k = 0; k < active; ++k) {
            const double q = s->V(k, M::Q_TOT);
            ASSERT_LT(q, 0.0) << "system " << k << " takes heat from the air";
            sum += q;
            // The refrigerant's heat and its exit superheat from the tables.
            EXPECT_NEAR(s->V(k, M::MR) * (s->V(k, M::HOUT) - s->V(k, M::HIN)), -q, 2e-3 * std::fabs(q)) << k;
            const double pOut = s->V(k, M::POUT) * kKPaPerPsi;
            const TXP out = HPtoTXP(HP{s->V(k, M::HOUT) * kJPerKgPerBtuLb, pOut});
            const double dew = PropertyTXPth(0, MakeTXP(0.0, 1.0, pOut), false);
            if (out.X >= 1.0 && out.T > dew) {
                EXPECT_NEAR((out.T - dew) * 1.8, s->V(k, M::SPEC_EXT), 0.1) << k;
            } else {
                EXPECT_NEAR(-out.X, s->V(k, M::SPEC_EXT), 0.01) << k;
            }
        }
        // Each running member's own air: its share of the coil's air
        // crosses its tubes, closes its heat on that share, is reported as
        // that share and, on a wet evaporator, leaves drier than it came.
        // The mixed outlet holds what the members' shares carry.
        double wMixed = 0.0;
        for (int k = 0; k < active; ++k) {
            const double share = 1.0 / active;
            const double own = s->V(k, M::FLD_FLOW_RATE) * share;
            EXPECT_NEAR(s->V(k, M::FLD_FLOW_RATE), s->V(2, G::MC), 1e-9) << "the whole coil's air, system " << k;
            EXPECT_LE(s->V(k, M::HUMO), s->V(k, M::HUMI)) << k;
            const double dh =
                (AirH(s->V(k, M::TO_FLD), s->V(k, M::HUMO)) - AirH(s->V(k, M::TI_FLD), s->V(k, M::HUMI))) * 1000.0 /
                kJPerKgPerBtuLb;
            EXPECT_NEAR(own * dh, s->V(k, M::Q_TOT), 0.01 * std::fabs(s->V(k, M::Q_TOT))) << k;
            EXPECT_NEAR(s->V(k, M::SCFMAIR), own / 4.4987058, 1e-9 * own) << k;
            wMixed += share * s->V(k, M::HUMO);
        }
        EXPECT_NEAR(s->V(2, G::WMIXOUT), wMixed, 0.005 * wMixed);

        // The air's heat from its entering and mixed leaving states equals
        // the running systems' heat.
        const double m = s->V(2, G::MC);
        const double air = m * (AirH(s->V(2, G::TMIXOUT), s->V(2, G::WMIXOUT)) - AirH(s->V(2, G::TIN), s->V(2, G::WIN))) *
                           1000.0 / kJPerKgPerBtuLb;
        EXPECT_NEAR(s->V(2, G::QTOT), sum, 1e-3 * std::fabs(sum));
        EXPECT_NEAR(air, sum, 0.01 * std::fabs(sum)) << off;
        EXPECT_LT(s->V(2, G::TMIXOUT), s->V(2, G::TIN));

        // Only the group runs the shared coil. Its last run left each fed
        // section's states at the section's two junctions: an evaporator
        // runs the listed circuit backwards, so the refrigerant enters at
        // junction 2k + 1 and leaves at 2k. The copy-back of a system's
        // section results closes the refrigerant's balance over it. The
        // switched-off system's odd tubes carry nothing.
        const int id = g->GetCoilID();
        TXP state;
        double dT = 0.0, flux = 0.0;
        for (int k = 0; k < active; ++k) {
            auto* m = dynamic_cast<M*>(s->Runner.Network().GetComponent(k));
            ASSERT_NE(m, nullptr);
            m->TakeCoilResults();
            ASSERT_EQ(GetCoilJuncRef(2 * k + 1, 1, state, dT, id), 0);
            // Within the round trip of a two-phase state through T, X, P.
            EXPECT_NEAR(TXPtoHP(state).H / kJPerKgPerBtuLb, s->V(k, M::HIN), 0.1) << k;
            ASSERT_EQ(GetCoilJuncRef(2 * k, 1, state, dT, id), 0);
            const double hExit = TXPtoHP(state).H / kJPerKgPerBtuLb;
            const double q = s->V(k, M::MR) * (s->V(k, M::HIN) - hExit);
            EXPECT_NEAR(s->V(k, M::Q_TOT), q, 0.005 * std::fabs(q)) << k;
            EXPECT_NEAR(s->V(k, M::A_TP), 1.0 - s->V(k, M::A_V) - s->V(k, M::A_L), 1e-12);
        }
        if (off) {
            for (int t : {1, 7, 11}) {
                GetCoilTubRef(1, t, 1, state, flux, id);
                EXPECT_EQ(state.T, -999.0) << t;
            }
        }
    }
}

TEST(GroupCoilsExample, TwoTankCoilsCombineTheirNodeSharesByHeat)
{
    using T3 = WrapTankCoil003;
    using W = GroupWrapHX001;
    auto s = RunExample("tankpair.sys", "R134a");
    ASSERT_EQ(s->Run.Built, 0) << s->Log();
    ASSERT_EQ(s->Run.Status, "P") << s->Log();
    EXPECT_TRUE(s->Run.Recorded.Passed()) << s->Run.Recorded.message;
    const double q1 = s->V(0, T3::Q_TOT);
    const double q2 = s->V(1, T3::Q_TOT);
    ASSERT_GT(q1, 0.0);
    ASSERT_GT(q2, 0.0);
    // Each coil condenses at the saturation of its own inlet pressure, from
    // the published R134a saturation table linearly: 240 psia (1654.7 kPa)
    // between 55 C at 1491.6 kPa and 60 C at 1681.8 kPa, 260 psia
    // (1792.6 kPa) between 60 C and 65 C at 1889.8 kPa. A coil run from
    // another coil's state (or none) is off by far more.
    const auto fahrenheit = [](double c) { return c * 1.8 + 32.0; };
    EXPECT_NEAR(s->V(0, T3::TSIN), fahrenheit(55.0 + 5.0 * (1654.7 - 1491.6) / (1681.8 - 1491.6)), 0.3);
    EXPECT_NEAR(s->V(1, T3::TSIN), fahrenheit(60.0 + 5.0 * (1792.6 - 1681.8) / (1889.8 - 1681.8)), 0.3);
    // Both refrigerant streams enter superheated at 190 F and 180 F; the
    // heat is that of the enthalpy drop.
    for (int c = 0; c < 2; ++c) {
        const double q = s->V(c, T3::Q_TOT);
        EXPECT_NEAR(q, s->V(c, T3::MR) * (s->V(c, T3::HIN) - s->V(c, T3::HOUT)), 1e-3 * q) << "coil " << c;
        // A tank at 100 to 140 F under a saturation near 140 F: the liquid
        // leaves subcooled (a positive exit state), not part condensed.
        EXPECT_GT(s->V(c, T3::SPEC_EXT), 0.0) << "coil " << c;
    }
    EXPECT_NEAR(s->V(2, W::QTOT), q1 + q2, 2e-3 * (q1 + q2));
    double shares = 0.0;
    for (int k = 0; k < 10; ++k) {
        const double r1 = s->V(0, T3::R0 + k);
        const double r2 = s->V(1, T3::R0 + k);
        // By hand: (Q1 R1 + Q2 R2) / (Q1 + Q2), both coils heating.
        EXPECT_NEAR(s->V(2, W::R0 + k), (q1 * r1 + q2 * r2) / (q1 + q2), 2e-3) << "node " << k;
        shares += s->V(2, W::R0 + k);
        // Heating coils: the higher of the two limits of the tank's four
        // nodes.
        if (k < 4) {
            EXPECT_EQ(s->V(2, W::TMAX0 + k), std::max(s->V(0, T3::TMAX0 + k), s->V(1, T3::TMAX0 + k))) << k;
        } else {
            EXPECT_EQ(s->V(2, W::R0 + k), 0.0) << "no such node";
        }
    }
    // Both coils are hotter than the tank: each node can be driven above
    // its temperature (140, 130, 115, 100 F).
    const double tank[4] = {140.0, 130.0, 115.0, 100.0};
    for (int k = 0; k < 4; ++k) EXPECT_GT(s->V(2, W::TMAX0 + k), tank[k]) << k;
    EXPECT_NEAR(shares, 1.0, 1e-9);
}

// A refrigerant-to-refrigerant exchanger: the hot pass condenses and
// subcools, the cold pass evaporates, each rated against the other's
// refrigerant through the group's exchanged boundaries.
TEST(GroupCoilsExample, CoupledPairGivesTheHeatOnePassTakesFromTheOther)
{
    using F = FTCoil003;
    using P = GroupTPHX001;
    auto s = RunExample("coupled.sys");
    ASSERT_EQ(s->Run.Built, 0) << s->Log();
    ASSERT_EQ(s->Run.Status, "P") << s->Log();
    EXPECT_TRUE(s->Run.Recorded.Passed()) << s->Run.Recorded.message;
    reftest::Properties r410a;
    ASSERT_TRUE(r410a.Ok());
    const double qHot = s->V(0, F::Q_TOT);
    const double qCold = -s->V(1, F::Q_TOT);
    for (int c = 0; c < 2; ++c) {
        const double q = c == 0 ? qHot : qCold;
        ASSERT_GT(q, 0.0) << c;
        // Each pass's heat is its refrigerant's enthalpy change, and its exit
        // temperature the table temperature of its exit state.
        EXPECT_NEAR(s->V(c, F::MR) * std::fabs(s->V(c, F::HIN) - s->V(c, F::HOUT)), q, 2e-3 * q) << c;
        EXPECT_NEAR(r410a.T(s->V(c, F::POUT), s->V(c, F::HOUT)), s->V(c, F::TREFOUT), 0.05) << c;
    }
    // Once the exchanges have settled, the heat the hot pass gives is the
    // heat the cold pass takes, within 0.5 %.
    EXPECT_NEAR(qHot, qCold, 5e-3 * qHot);
    // Counter flow with the tables' temperatures: the hot pass leaves
    // subcooled below its own condensing temperature yet above the cold
    // pass's entering temperature, which in turn stays below the hot
    // inlet's; the cold pass leaves part evaporated (its exit quality).
    const double coldIn = r410a.T(s->V(1, F::PIN), s->V(1, F::HIN));
    const double hotOut = s->V(0, F::TREFOUT);
    EXPECT_LT(hotOut, r410a.Tdew(s->V(0, F::POUT)) - 20.0);
    EXPECT_GT(hotOut, coldIn);
    EXPECT_LT(s->V(1, F::TREFOUT), r410a.T(s->V(0, F::PIN), s->V(0, F::HIN)));
    const double xCold = r410a.X(s->V(1, F::POUT), s->V(1, F::HOUT));
    EXPECT_GT(xCold, 0.0);
    EXPECT_LT(xCold, 1.0);
    EXPECT_NEAR(-xCold, s->V(1, F::SPEC_EXT), 0.01);

    // The evaporator runs its generated channel reversed, from tube 49 to
    // 0: in counter flow the hot pass's first tube faces the cold pass's
    // last, tube 0, and the hot pass's last tube the cold pass's entry.
    auto* pair = dynamic_cast<P*>(s->Runner.Network().GetComponent(2));
    ASSERT_NE(pair, nullptr);
    const int hot = dynamic_cast<F*>(s->Runner.Network().GetComponent(0))->Coil().GetCoilID();
    const int cold = dynamic_cast<F*>(s->Runner.Network().GetComponent(1))->Coil().GetCoilID();
    int tube = -1, direction = 0;
    ASSERT_EQ(GetCoilCircTub(cold, 0, 0, tube, direction), 0);
    EXPECT_EQ(tube, 49);
    pair->ClearUpdateCounter();
    for (int k = 0; k < 5; ++k) pair->UpdateModel(0);
    const auto mean = [](int id, int t) {
        const gCoil_Segment& g = GetCoilObject(id).tubes[static_cast<std::size_t>(t)].segments[0];
        return (HPtoTXP(g.refIn).T + HPtoTXP(g.refOut).T) / 2.0;
    };
    const auto boundary = [](int id, int t) {
        return GetCoilObject(id).tubes[static_cast<std::size_t>(t)].segments[0].boundaryT;
    };
    const double tref = Celsius(70.0);
    for (int t : {0, 49}) {
        EXPECT_NEAR(boundary(hot, t), mean(cold, t) - tref, 1e-9) << t;
        EXPECT_NEAR(boundary(cold, t), mean(hot, t) - tref, 1e-9) << t;
    }
    // The hot liquid leaving faces the cold pass's entering two-phase
    // refrigerant; its vapour entering faces the cold pass's exit.
    EXPECT_NEAR(boundary(hot, 49) + tref, Celsius(coldIn), 1.0);
    EXPECT_GT(boundary(cold, 0), boundary(cold, 49));
}

}  // namespace

