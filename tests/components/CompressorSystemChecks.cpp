/*
 * Recomputes the outputs of solved compressor stands from their own pressures, suction enthalpy
 * and efficiencies, and compares them with what the solver left. The stand checks first go through
 * CheckStand for the flow, power and enthalpy relations the compressors share, then add what is
 * particular to the class: an oil balance, map efficiencies, a polytropic ratio or a fresh run of
 * the Vurel model. Values are read from the runner by component and variable index, so the system
 * has to be solved before a check is called.
 */
#include "tests/components/CompressorSystemChecks.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/InstallFolder.h"
#include "components/refrigerant/CompressorOilFlooded.h"
#include "components/refrigerant/VurelVSComp.h"
#include "platform/vurel/VurelModel.h"
#include "tests/components/CompressorTestFluid.h"

namespace efftest {

namespace {

using E1 = CompressorEffic001;
using O1 = CompressorOilFld001;
constexpr double kW = 3.412;

// The oil takes what the gas does not: Mr (H_Dis - H_Suc) + oil heat = 3.412 Power.
void CheckOilBalance(comptest::SystemRunner& s, double approachTol)
{
    auto x = [&s](int i) { return s.Value(0, i); };
    const double gas = x(E1::Mr) * (x(E1::H_Dis) - x(E1::H_Suc));
    const double oil = x(O1::FLD_OIL) * x(O1::CP_OIL) * (x(O1::TOUT_OIL) - x(O1::TIN_OIL));
    EXPECT_NEAR(gas + oil, kW * x(E1::Power), 1e-6 * kW * x(E1::Power));
    EXPECT_NEAR(x(O1::TOUT_OIL), x(O1::TIN_OIL) + x(O1::EFFHT) * (x(E1::DISCTEMP) - x(O1::TIN_OIL)), 1e-6);
    // The tolerance is the caller's, because a class that refits TAPPROACH after the last solve
    // leaves it slightly out of step with the temperatures.
    EXPECT_NEAR(x(O1::TAPPROACH), x(E1::DISCTEMP) - x(O1::TOUT_OIL), approachTol);
    EXPECT_NEAR(x(O1::SUP_DISCHARGE), x(E1::DISCTEMP) - x(E1::T_Dis_Sat), 1e-6);
    // Keeps the balance above from passing with no oil heat at all.
    EXPECT_GT(oil, 0.0);
}

// A typed-map stand settles on the map's efficiencies at the solved
// saturation temperatures.
void CheckMapStand(comptest::SystemRunner& s, const char* mapFluid)
{
    CheckStand(s, 0, "R134a", CompressorEffic002::kDefaultTolerance);
    Props map(mapFluid);
    // The ratio is formed with the map's refrigerant at the stand's saturation temperatures, not
    // from the stand's pressures, which differ when the map is of R410A. At 3600 rpm the speed
    // terms vanish, so a ratio of 4 gives ETA_V = 0.91 and ETA_S = 0.675.
    const double ratio = map.Psat(s.Value(0, E1::T_Dis_Sat)) / map.Psat(s.Value(0, E1::T_Suc_Sat));
    EXPECT_NEAR(s.Value(0, E1::ETA_V), EtaV(ratio, 3600.0), 1e-3);
    EXPECT_NEAR(s.Value(0, E1::ETA_S), EtaS(ratio, 3600.0), 1e-3);
}

}  // namespace

void CheckEffic002Stand(comptest::SystemRunner& s) { CheckMapStand(s, "R134a"); }
void CheckEffic003Stand(comptest::SystemRunner& s) { CheckMapStand(s, "R410A"); }

void CheckStand(comptest::SystemRunner& s, int k, const std::string& refrigerant, double refitTol)
{
    Props p(refrigerant);
    // Leaves this function alone; the calling check still goes on to its own comparisons.
    ASSERT_TRUE(p.Ok());
    auto x = [&s, k](int i) { return s.Value(k, i); };
    const double Ps = x(E1::P_suc), Pd = x(E1::P_dis), h = x(E1::H_Suc);
    const double v = p.Vph(Ps, h), entropy = p.Sph(Ps, h), hs = p.Hps(Pd, entropy);
    EXPECT_NEAR(x(E1::T_Suc_Sat), p.Tdew(Ps), 0.01);
    EXPECT_NEAR(x(E1::T_Dis_Sat), p.Tdew(Pd), 0.01);
    EXPECT_NEAR(x(E1::VOL_suc), v, 1e-6 * v);
    EXPECT_NEAR(x(E1::S_suc), entropy, 1e-6);
    EXPECT_NEAR(x(E1::H_dis_s), hs, 0.01);
    // The factor 60 turns revolutions per minute into an hourly flow: 0.9 * 3600 * 60 * 0.002 with
    // Mr_Adj = 1 and v = 1 gives 388.8.
    const double mr = x(E1::ETA_V) * x(E1::RPM) * 60.0 * x(E1::DISPLACEVOL) * x(E1::Mr_Adj) / v;
    // An efficiency shifted by refitTol changes the flow by the fraction refitTol / ETA_V, for
    // example 0.0001 / 0.9, or about 0.011 percent.
    EXPECT_NEAR(x(E1::Mr), mr, (1e-6 + refitTol / x(E1::ETA_V)) * mr);
    // Dividing by Mr_Adj takes the flow adjustment out again, so power follows the unadjusted flow
    // and has its own factor.
    const double power = (hs - h) * mr * x(E1::Power_Adj) / (x(E1::ETA_S) * kW * x(E1::Mr_Adj));
    EXPECT_NEAR(x(E1::Power), power, (1e-3 + refitTol / x(E1::ETA_S)) * power);
    // Uses the solved Power and Mr rather than the values recomputed above, so no refit allowance
    // is needed.
    EXPECT_NEAR(x(E1::H_Dis), h + x(E1::Power) * kW * x(E1::Heat_Gain_Ratio) / x(E1::Mr), 1e-6);
    EXPECT_NEAR(x(E1::DISCTEMP), p.Tph(Pd, x(E1::H_Dis)), 0.01);
}

void CheckEffic001Stand(comptest::SystemRunner& s)
{
    CheckStand(s, 0, "R134a");
    EXPECT_DOUBLE_EQ(s.Value(0, E1::ETA_S), 0.7);
    EXPECT_DOUBLE_EQ(s.Value(0, E1::ETA_V), 0.9);
    Props p("R134a");
    const double Ps = s.Value(0, E1::P_suc);
    EXPECT_NEAR(s.Value(0, E1::PRESSURE_RATIO), s.Value(0, E1::P_dis) / Ps, 1e-9);
    EXPECT_NEAR(s.Value(0, E1::SUCT_TEMP), s.Value(0, E1::T_Suc_Sat) + s.Value(0, E1::Superheat), 1e-9);
    const double cp = p.Cp(Ps, p.Tdew(Ps) + s.Value(0, E1::Superheat));
    EXPECT_NEAR(s.Value(0, E1::ISENTROPICN), cp / (cp - p.R()), 1e-6);
}

void CheckOilFld001Stand(comptest::SystemRunner& s)
{
    CheckStand(s, 0, "R134a");
    CheckOilBalance(s, 1e-6);
    // ETA_S: isentropic over polytropic work at n = POLYN, suction vapour state.
    Props p("R134a");
    const double Ps = s.Value(0, E1::P_suc), Pd = s.Value(0, E1::P_dis), n = s.Value(0, E1::POLYN);
    const double T = p.Tdew(Ps) + s.Value(0, E1::Superheat);
    const double h = p.H(Ps, T), v = p.V(Ps, T), hs = p.Hps(Pd, p.S(Ps, T));
    // The specific volume and temperature belong to the suction vapour at its superheat. With n =
    // 1.1 the exponent is about 0.0909 and the factor n / (n - 1) is 11.
    const double polytropic = (std::pow(Pd / Ps, (n - 1.0) / n) - 1.0) * n / (n - 1.0) * Ps * v * 0.05423 * kW;
    EXPECT_DOUBLE_EQ(n, 1.1);
    EXPECT_NEAR(s.Value(0, E1::ETA_S), (hs - h) / polytropic, 1e-3);
}

void CheckOilFld002Stand(comptest::SystemRunner& s)
{
    // The last refit moved ETA_S, ETA_V and TAPPROACH by less than its
    // tolerance after the last solve.
    CheckStand(s, 0, "R134a", 0.0001);
    CheckOilBalance(s, 0.05);
    // The revolution model's efficiencies: a real machine with valve drops.
    EXPECT_GT(s.Value(0, E1::ETA_V), 0.5);
    EXPECT_LT(s.Value(0, E1::ETA_V), 1.0);
    EXPECT_GT(s.Value(0, E1::ETA_S), 0.3);
    EXPECT_LT(s.Value(0, E1::ETA_S), 1.0);
}

void CheckVurelStand(comptest::SystemRunner& s)
{
    CheckStand(s, 0, "R134a", VurelVSComp001::kDefaultTolerance);
    auto x = [&s](int i) { return s.Value(0, i); };
    // Filled by position, so the order must match the fields of VurelPoint.
    VurelPoint p{101, 3600.0, x(E1::RPM), x(E1::T_Suc_Sat), x(E1::T_Dis_Sat), x(E1::P_suc), x(E1::P_dis),
                 x(E1::H_Suc), x(E1::VOL_suc), x(E1::H_dis_s), x(E1::Superheat), x(E1::DISPLACEVOL)};
    double m = 0.0, w = 0.0;
    VurelDetail d{};
    const std::string table = ReadInstallFolder() + "/" + VUREL_TABLE_NAME;
    // Fatal, because m, w and d are compared below and hold a result only after a successful run;
    // w is also a divisor.
    ASSERT_EQ(VurelCompressorRun(table.c_str(), &p, &m, &w, &d), VUREL_OK);
    // Settled: another refit would move the efficiencies by less than 0.005.
    EXPECT_NEAR(x(E1::ETA_V), d.eta_volumetric, 0.005);
    EXPECT_NEAR(x(E1::ETA_S), d.isentropic_power / w, 0.005);
    // Wider than the efficiency check, since flow scales with ETA_V: a shift of 0.005 at 0.9 is
    // already about 0.6 percent.
    EXPECT_NEAR(x(E1::Mr), m, 0.01 * m);
}

}  // namespace efftest
