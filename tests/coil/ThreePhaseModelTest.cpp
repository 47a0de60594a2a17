// The three-zone reduced model on a closed-form test refrigerant: every zone
// mode, form, exchanger kind and fixed-fluid switch as one table (the direct
// evaluation solves the residual rows, the partials match central
// differences), the zone relations against hand values, the supercritical
// vapour zone, the node form and the refused evaluations.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "base/InstallFolder.h"
#include "coil/ThreePhaseModel.h"
#include "properties/fluids/RefrObj003.h"
#include "tests/coil/ZoneTestFluid.h"
#include "tests/support/CaseNames.h"
#include "tests/support/ComponentHarness.h"

namespace {

using ::testing::HasSubstr;
using coiltest::ZoneTestFluid;
using S = ThreePhaseState;

struct ModelCase {
    std::string Name;
    int Mode = 0;               // 0 three zones, 1 vapour only, -1 liquid only
    bool Evaporator = false;
    bool UA = false;            // UA form, else effectiveness form
    int Fixed = 0;              // 0 none, 1 or 2: which fixed-fluid switch is 1
    bool Supercritical = false; // vapour only: TSIN holds the inlet pressure
};

void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.Name; }

std::vector<ModelCase> AllCases()
{
    std::vector<ModelCase> cases;
    const auto add = [&cases](int mode, bool evap, bool ua, int fixed, bool super) {
        const char* modeName = mode == 0 ? "ThreeZones" : mode == 1 ? "VapourOnly" : "LiquidOnly";
        std::string name = std::string(modeName) + (super ? " supercritical" : "") +
                           (evap ? " evaporator" : " condenser") + (ua ? " UA" : " effectiveness");
        if (fixed != 0) name += " fixed fluid " + std::to_string(fixed);
        cases.push_back({miratest::TestName(name), mode, evap, ua, fixed, super});
    };
    for (int mode : {0, 1, -1})
        for (bool evap : {false, true})
            for (bool ua : {false, true})
                for (int fixed : {0, 1, 2}) add(mode, evap, ua, fixed, false);
    for (bool ua : {false, true})
        for (int fixed : {0, 1}) add(1, false, ua, fixed, true);
    return cases;
}

ThreePhaseCoefficients Coefficients()
{
    ThreePhaseCoefficients c;
    c.eps_V = 1.2;
    c.eps_TP = 0.9;
    c.eps_L = 0.6;
    c.eps_1 = 0.7;
    c.UA_V = 2880.0;
    c.UA_TP = 2160.0;
    c.UA_L = 1440.0;
    c.UA_1 = 168.0;
    c.k_R = 1e-5;
    c.k_F = 1e-8;
    c.dh_V = 0.4;
    c.dh_L = -0.3;
    c.cp_F = 0.24;
    c.M_V = 0.1;
    c.M_TP = 0.8;
    c.M_L = 3.0;
    c.M_0 = 0.05;
    c.phi = 0.5;
    return c;
}

// The independent states of a case (and rough guesses of the dependent ones,
// which the direct evaluation overwrites): a condenser near 110 F against
// 85 F fluid, an evaporator near 40 F against 80 F fluid.
S Inputs(const ModelCase& c)
{
    S s;
    s.TSIN = c.Evaporator ? 40.0 : 110.0;
    s.TI_FLD = c.Evaporator ? 80.0 : 85.0;
    s.MR = c.Evaporator ? 300.0 : 400.0;
    s.m_F = c.Mode == 0 ? 20000.0 : 2000.0;
    const double P = ZoneTestFluid::Pressure(s.TSIN, c.Evaporator ? 0.0 : 1.0);
    if (c.Mode == 0) {
        s.HIN = c.Evaporator ? ZoneTestFluid::Hl(P) - 5.0 : ZoneTestFluid::Hv(P) + 17.0;
        s.HOUT = c.Evaporator ? ZoneTestFluid::Hv(P) + 8.0 : ZoneTestFluid::Hl(P) - 6.0;
    } else if (c.Mode == 1) {
        s.HIN = ZoneTestFluid::Hv(P) + (c.Evaporator ? 5.0 : 17.0);
        s.HOUT = s.HIN;
    } else {
        s.HIN = ZoneTestFluid::Hl(P) - (c.Evaporator ? 10.0 : 5.0);
        s.HOUT = s.HIN;
    }
    if (c.Supercritical) {
        s.TSIN = 1300.0;
        s.HIN = 150.0;
        s.TI_FLD = 95.0;
    }
    s.A_V = s.A_TP = s.A_L = 0.3;
    s.Q_V = s.Q_TP = s.Q_L = 1000.0;
    s.DP_R = s.DP_FLD = 0.5;
    s.TO_FLD = s.TI_FLD + 5.0;
    s.CHARGE = 1.0;
    return s;
}

class Model {
public:
    explicit Model(const ModelCase& c)
    {
        m.LetSubstance(ZoneTestFluid::kName, &fluid);
        m.AllocateNodes(1);
        m.Evaporator = c.Evaporator ? 1 : 0;
        m.UAGiven = c.UA ? 1 : 0;
        m.FixedFluid1 = c.Fixed == 1 ? 1 : 0;
        m.FixedFluid2 = c.Fixed == 2 ? 1 : 0;
        m.FluidTempOffset = 0.3;
        m.ZoneMode = c.Mode;
        m.SupercriticalPressure = c.Supercritical ? 1300.0 : -999.0;
        m.LetParameters(Coefficients());
        m.LetStates(Inputs(c));
    }
    std::vector<double> Residuals(const S& s)
    {
        m.LetStates(s);
        m.CalcResiduals();
        std::vector<double> r(ThreePhaseModel::kRows, 0.0);
        for (int i = 0; i < ThreePhaseModel::kRows; ++i) m.GetResidual(i, r[i]);
        return r;
    }
    comptest::Matrix Partials(const S& s)
    {
        m.LetStates(s);
        m.CalcPartials();
        comptest::Matrix p(ThreePhaseModel::kRows, std::vector<double>(ThreePhaseModel::kColumns, 0.0));
        for (int i = 0; i < ThreePhaseModel::kRows; ++i)
            for (int j = 0; j < ThreePhaseModel::kColumns; ++j) m.GetPartial(i, j, p[i][j]);
        return p;
    }

    ZoneTestFluid fluid;
    ThreePhaseModel m;
};

std::vector<double> AsVector(const S& s)
{
    std::vector<double> x(S::kCount);
    for (int j = 0; j < S::kCount; ++j) x[j] = s[j];
    return x;
}

S FromVector(std::span<const double> x)
{
    S s;
    for (int j = 0; j < S::kCount; ++j) s[j] = x[j];
    return s;
}

// The size of the terms of each row, against which its residual is judged.
std::vector<double> RowScales(const S& s)
{
    const double heat = std::fabs(s.MR * s.HIN) + std::fabs(s.Q_V) + std::fabs(s.Q_TP) + std::fabs(s.Q_L) + 1.0;
    return {heat, heat, heat, heat, heat, 1.0, std::fabs(s.HIN) + std::fabs(s.HOUT),
            std::fabs(s.DP_R) + 1e-12, std::fabs(s.CHARGE), std::fabs(s.DP_FLD) + 1e-12,
            heat + std::fabs(s.TI_FLD)};
}

class ThreePhaseTable : public ::testing::TestWithParam<ModelCase> {};

TEST_P(ThreePhaseTable, TheDirectEvaluationSolvesEveryRow)
{
    const ModelCase& c = GetParam();
    Model model(c);
    ASSERT_EQ(model.m.Calculate(), 0) << HXErrLog.GetText();
    const S solved = model.m.GetStates();
    const std::vector<double> r = model.Residuals(solved);
    const std::vector<double> scale = RowScales(solved);
    for (int i = 0; i < ThreePhaseModel::kRows; ++i)
        EXPECT_LE(std::fabs(r[i]), 1e-9 * scale[i]) << "row " << i << " residual " << r[i];
    EXPECT_EQ(model.fluid.BadCalls, 0) << "a property call without the name, unit flag 2 or concentration -1";
}

TEST_P(ThreePhaseTable, PartialsMatchCentralDifferences)
{
    const ModelCase& c = GetParam();
    Model model(c);
    ASSERT_EQ(model.m.Calculate(), 0);
    // Off the solution, so that no row is checked only at its zero.
    S s = model.m.GetStates();
    s.A_V += 0.01;
    s.A_TP += 0.02;
    s.A_L -= 0.01;
    s.Q_V *= 1.01;
    s.Q_TP *= 0.99;
    s.Q_L += 50.0;
    s.TO_FLD += 0.5;
    s.DP_FLD += 0.1;
    s.CHARGE += 0.2;
    const comptest::Matrix analytic = model.Partials(s);

    // Property terms are forward differences of 0.01 on TSIN and 0.05 on HIN.
    comptest::PartialsOptions o;
    if (c.Mode == 0) {
        o.Forward.push_back({S::kTSIN, ThreePhaseModel::kTsinStep, {3, 4}});
    } else {
        const int row = c.Mode == 1 ? 0 : 2;
        o.Forward.push_back({S::kTSIN, ThreePhaseModel::kTsinStep, {row}});
        o.Forward.push_back({S::kHIN, ThreePhaseModel::kHinStep, {row}});
    }
    const comptest::PartialsReport report = comptest::CompareJacobian(
        analytic, [&model](std::span<const double> x) { return model.Residuals(FromVector(x)); }, AsVector(s), o);
    EXPECT_TRUE(report.Ok) << report.Message;
    EXPECT_EQ(model.fluid.BadCalls, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryMode, ThreePhaseTable, ::testing::ValuesIn(AllCases()),
                         miratest::NameFrom<&ModelCase::Name>{});

// ---- Zone relations by hand ---------------------------------------------------------

struct ZoneCase {
    std::string Name;
    bool Evaporator = false;
    bool UA = false;
};

void PrintTo(const ZoneCase& c, std::ostream* os) { *os << c.Name; }

class ThreeZoneHand : public ::testing::TestWithParam<ZoneCase> {};

// The zone heats from the enthalpy steps of the refrigerant, the areas from
// Q = A K dT, the liquid zone from the area left; together they are the
// refrigerant's heat, which the fluid takes up.
TEST_P(ThreeZoneHand, ZoneHeatsAreasAndBalances)
{
    const ZoneCase& z = GetParam();
    const ModelCase c{z.Name, 0, z.Evaporator, z.UA, 0, false};
    Model model(c);
    const S in = Inputs(c);
    ASSERT_EQ(model.m.Calculate(), 0);
    const S& s = model.m.GetStates();
    const ThreePhaseCoefficients k = Coefficients();

    const double P = ZoneTestFluid::Pressure(in.TSIN, z.Evaporator ? 0.0 : 1.0);  // bubble for an evaporator
    const double hv = ZoneTestFluid::Hv(P);
    const double hl = ZoneTestFluid::Hl(P);
    const double CF = k.phi * in.m_F * k.cp_F;
    const double KV = z.UA ? k.UA_V : CF * k.eps_V;
    const double KTP = z.UA ? k.UA_TP : CF * k.eps_TP;
    const double KL = z.UA ? k.UA_L : CF * k.eps_L;
    const double dT = in.TSIN - in.TI_FLD;
    const double QV = z.Evaporator ? -(in.HOUT - hv - k.dh_V) * in.MR : (in.HIN - hv - k.dh_V) * in.MR;
    const double QTP = (z.Evaporator ? -1.0 : 1.0) * (hv + k.dh_V - hl - k.dh_L) * in.MR;
    const double AV = QV / (KV * dT);
    const double ATP = QTP / (KTP * dT);
    const double QL = (1.0 - AV - ATP) * KL * dT;

    EXPECT_NEAR(s.Q_V, QV, 1e-9 * std::fabs(QV));
    EXPECT_NEAR(s.Q_TP, QTP, 1e-9 * std::fabs(QTP));
    EXPECT_NEAR(s.A_V, AV, 1e-12);
    EXPECT_NEAR(s.A_TP, ATP, 1e-12);
    EXPECT_NEAR(s.A_V + s.A_TP + s.A_L, 1.0, 1e-12);
    EXPECT_NEAR(s.Q_L, QL, 1e-9 * std::fabs(QL));
    // Heat leaves the refrigerant of a condenser and enters an evaporator's.
    EXPECT_EQ(s.Q_V > 0.0, !z.Evaporator);
    EXPECT_GT(s.A_V, 0.0);
    EXPECT_GT(s.A_TP, 0.0);

    const double refrigerant = s.MR * (s.HIN - s.HOUT);
    EXPECT_NEAR(s.Q_V + s.Q_TP + s.Q_L, refrigerant, 1e-9 * std::fabs(refrigerant));
    EXPECT_NEAR(CF * (s.TO_FLD - s.TI_FLD - model.m.FluidTempOffset), refrigerant, 1e-9 * std::fabs(refrigerant));
    EXPECT_NEAR(s.DP_R, k.k_R * in.MR * in.MR, 1e-15);
    EXPECT_NEAR(s.DP_FLD, k.k_F * std::pow(k.phi * in.m_F, 2), 1e-15);
    EXPECT_NEAR(s.CHARGE, k.M_0 + k.M_V * AV + k.M_TP * ATP + k.M_L * (1.0 - AV - ATP), 1e-12);
    // The given enthalpy is kept: HIN of a condenser, HOUT of an evaporator.
    EXPECT_EQ(z.Evaporator ? s.HOUT : s.HIN, z.Evaporator ? in.HOUT : in.HIN);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ThreeZoneHand,
    ::testing::Values(ZoneCase{"Condenser_effectiveness", false, false}, ZoneCase{"Condenser_UA", false, true},
                      ZoneCase{"Evaporator_effectiveness", true, false}, ZoneCase{"Evaporator_UA", true, true}),
    miratest::NameFrom<&ZoneCase::Name>{});

// ---- Single zones -----------------------------------------------------------------

TEST(ThreePhaseModel, TheVapourZoneTakesTsinAsThePressureWhenSupercritical)
{
    const ThreePhaseCoefficients k = Coefficients();
    for (double marker : {1300.0, -999.0}) {
        SCOPED_TRACE(marker);
        Model model({"vapour", 1, false, true, 0, marker > 0.1});
        S in = Inputs({"vapour", 1, false, true, 0, marker > 0.1});
        model.m.LetStates(in);
        ASSERT_EQ(model.m.Calculate(), 0);
        const double P = marker > 0.1 ? in.TSIN : ZoneTestFluid::Pressure(in.TSIN, 1.0);
        const double Q = k.UA_1 * (ZoneTestFluid::VapourT(P, in.HIN) - in.TI_FLD);
        const S& s = model.m.GetStates();
        EXPECT_NEAR(s.Q_V, Q, 1e-9 * std::fabs(Q));
        EXPECT_EQ(s.Q_TP, 0.0);
        EXPECT_EQ(s.Q_L, 0.0);
        EXPECT_EQ(s.A_V, 1.0);
        EXPECT_EQ(s.A_TP + s.A_L, 0.0);
        EXPECT_NEAR(s.HOUT, in.HIN - Q / in.MR, 1e-12);
        EXPECT_NEAR(s.CHARGE, k.M_V + k.M_0, 1e-15);
        // The residual of the vapour zone agrees with the evaluation.
        const std::vector<double> r = model.Residuals(s);
        EXPECT_LE(std::fabs(r[0]), 1e-9 * std::fabs(Q));
    }
}

TEST(ThreePhaseModel, TheLiquidZoneEntersAtTheLiquidTemperature)
{
    const ThreePhaseCoefficients k = Coefficients();
    const ModelCase c{"liquid", -1, true, false, 0, false};
    Model model(c);
    const S in = Inputs(c);
    ASSERT_EQ(model.m.Calculate(), 0);
    const double P = ZoneTestFluid::Pressure(in.TSIN, 0.0);
    const double Q = k.phi * in.m_F * k.cp_F * k.eps_1 * (ZoneTestFluid::LiquidT(P, in.HIN) - in.TI_FLD);
    const S& s = model.m.GetStates();
    EXPECT_NEAR(s.Q_L, Q, 1e-9 * std::fabs(Q));
    EXPECT_LT(s.Q_L, 0.0);  // the fluid warms the liquid
    EXPECT_EQ(s.A_L, 1.0);
    EXPECT_EQ(s.A_V + s.A_TP + s.Q_V + s.Q_TP, 0.0);
    EXPECT_NEAR(s.HOUT, in.HIN - Q / in.MR, 1e-12);
    EXPECT_NEAR(s.CHARGE, k.M_L + k.M_0, 1e-15);
}

TEST(ThreePhaseModel, CondenserAndEvaporatorReadTsinOnTheDewAndTheBubbleLine)
{
    ZoneTestFluid fluid;
    ThreePhaseModel m;
    m.LetSubstance(ZoneTestFluid::kName, &fluid);
    double h = 0.0;
    // A new model converts as a condenser.
    ASSERT_EQ(m.SatEnthalpy(60.0, 1.0, h), 0);
    EXPECT_NEAR(h, ZoneTestFluid::Hv(ZoneTestFluid::Pressure(60.0, 1.0)), 1e-12);
    m.Evaporator = 1;
    m.LetStates(S{});
    ASSERT_EQ(m.SatEnthalpy(60.0, 1.0, h), 0);
    EXPECT_NEAR(h, ZoneTestFluid::Hv(ZoneTestFluid::Pressure(60.0, 0.0)), 1e-12);
    EXPECT_NEAR(ZoneTestFluid::Dew(ZoneTestFluid::Pressure(60.0, 0.0)), 62.0, 1e-9);  // the glide above the bubble
}

TEST(ThreePhaseModel, AFixedFluidSideCarriesTheFluidThrough)
{
    Model model({"fixed", 0, false, false, 1, false});
    S in = Inputs({"fixed", 0, false, false, 1, false});
    model.m.LetStates(in);
    ASSERT_EQ(model.m.Calculate(), 0);
    EXPECT_EQ(model.m.GetStates().DP_FLD, 1.0);
    EXPECT_EQ(model.m.GetStates().TO_FLD, in.TI_FLD);
    // A switch value other than 1 leaves the fluid rows as they are.
    Model other({"two", 0, false, false, 0, false});
    other.m.FixedFluid1 = 2;
    ASSERT_EQ(other.m.Calculate(), 0);
    EXPECT_NE(other.m.GetStates().TO_FLD, in.TI_FLD);
}

// ---- The node form ------------------------------------------------------------------

TEST(ThreePhaseModel, NodeRowsSumTheNodesOverTheWholeFluidFlow)
{
    Model model({"nodes", 0, false, false, 0, false});
    ThreePhaseModel& m = model.m;
    m.AllocateNodes(3);
    EXPECT_EQ(m.GetNodeCount(), 3);
    const double nodes[3][3] = {{120.0, 130.0, 40.0}, {150.0, 125.0, 38.0}, {90.0, 128.0, 45.0}};
    for (int i = 0; i < 3; ++i) ASSERT_EQ(m.LetNode(i, nodes[i][0], nodes[i][1], nodes[i][2]), 0);
    EXPECT_EQ(m.LetNode(3, 1.0, 1.0, 1.0), -1);
    EXPECT_EQ(m.LetNode(-1, 1.0, 1.0, 1.0), -1);

    S s = Inputs({"nodes", 0, false, false, 0, false});
    s.TO_FLD = 91.0;
    s.DP_FLD = 0.7;
    m.LetStates(s);
    ASSERT_EQ(m.CalcNodeResiduals(), 0);
    const ThreePhaseCoefficients k = Coefficients();
    double heat = 0.0;
    for (const auto& n : nodes) heat += n[0] * (n[1] - n[2]);
    double r9 = 0.0;
    double r10 = 0.0;
    m.GetResidual(9, r9);
    m.GetResidual(10, r10);
    EXPECT_NEAR(r9, s.DP_FLD - k.k_F * s.m_F * s.m_F, 1e-12);
    EXPECT_NEAR(r10, (s.TI_FLD + 0.3 - s.TO_FLD) * s.m_F * k.cp_F + heat, 1e-9);

    // Their partials against central differences over the fluid values and
    // the nodes: x = m_F, DP_FLD, TI_FLD, TO_FLD, then conductance, value 1
    // and value 2 of each node.
    const auto rows = [&m](std::span<const double> x) {
        S t = m.GetStates();
        t.m_F = x[0];
        t.DP_FLD = x[1];
        t.TI_FLD = x[2];
        t.TO_FLD = x[3];
        m.LetStates(t);
        for (int i = 0; i < 3; ++i) m.LetNode(i, x[4 + 3 * i], x[5 + 3 * i], x[6 + 3 * i]);
        m.CalcNodeResiduals();
        std::vector<double> r(2);
        m.GetResidual(9, r[0]);
        m.GetResidual(10, r[1]);
        return r;
    };
    std::vector<double> x = {s.m_F, s.DP_FLD, s.TI_FLD, s.TO_FLD};
    for (const auto& n : nodes) x.insert(x.end(), {n[0], n[1], n[2]});
    comptest::Matrix analytic(2, std::vector<double>(x.size(), 0.0));
    m.GetFluidDPPartials(analytic[0][0], analytic[0][1]);
    m.GetFluidEnergyPartials(analytic[1][2], analytic[1][3], analytic[1][0]);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(m.GetNodePartials(i, analytic[1][4 + 3 * i], analytic[1][5 + 3 * i], analytic[1][6 + 3 * i]), 0);
    double untouched = 7.0;
    EXPECT_EQ(m.GetNodePartials(3, untouched, untouched, untouched), -1);
    EXPECT_EQ(untouched, 7.0);
    const comptest::PartialsReport report = comptest::CompareJacobian(analytic, rows, x);
    EXPECT_TRUE(report.Ok) << report.Message;
}

TEST(ThreePhaseModel, WithSeveralNodesTheDirectEvaluationLeavesTheFluidSide)
{
    Model model({"nodes", 0, false, false, 0, false});
    model.m.AllocateNodes(2);
    S in = Inputs({"nodes", 0, false, false, 0, false});
    in.TO_FLD = 123.0;
    in.DP_FLD = 4.5;
    model.m.LetStates(in);
    ASSERT_EQ(model.m.Calculate(), 0);
    EXPECT_EQ(model.m.GetStates().TO_FLD, 123.0);
    EXPECT_EQ(model.m.GetStates().DP_FLD, 4.5);
    EXPECT_NE(model.m.GetStates().HOUT, in.HOUT);
}

// ---- Refused evaluations and accessors ------------------------------------------------

struct RefusedCase {
    std::string Name;
    int Mode;
    void (*Change)(S&);
    const char* Message;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.Name; }

class ThreePhaseRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(ThreePhaseRefused, ReturnsMinusOneAndKeepsEveryState)
{
    const RefusedCase& c = GetParam();
    Model model({c.Name, c.Mode, false, false, 0, false});
    S in = Inputs({c.Name, c.Mode, false, false, 0, false});
    c.Change(in);
    model.m.LetStates(in);
    HXErrLog.Reset();
    EXPECT_EQ(model.m.Calculate(), -1);
    for (int j = 0; j < S::kCount; ++j) EXPECT_EQ(model.m.GetStates()[j], in[j]) << "column " << j;
    EXPECT_THAT(HXErrLog.GetText(), HasSubstr(std::string("ThreePhaseModel::Calculate.") + c.Message));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ThreePhaseRefused,
    ::testing::Values(
        RefusedCase{"NoRefrigerantFlow", 0, [](S& s) { s.MR = 0.0; }, "no refrigerant flow"},
        RefusedCase{"NoRefrigerantFlowVapourOnly", 1, [](S& s) { s.MR = 0.0; }, "no refrigerant flow"},
        RefusedCase{"TsinAtTheFluidInlet", 0, [](S& s) { s.TSIN = s.TI_FLD; },
                    "saturation temperature equals the fluid inlet temperature"},
        RefusedCase{"NoFluidFlowInTheEffectivenessForm", 0, [](S& s) { s.m_F = 0.0; },
                    "vapour or two-phase zone coefficient is zero"},
        RefusedCase{"NoFluidFlowVapourOnly", 1, [](S& s) { s.m_F = 0.0; }, "no fluid capacity rate"}),
    miratest::NameFrom<&RefusedCase::Name>{});

TEST(ThreePhaseModel, WithoutAFluidObjectEveryPropertyStepFails)
{
    ThreePhaseModel m;
    m.LetStates(Inputs({"none", 0, false, false, 0, false}));
    HXErrLog.Reset();
    EXPECT_EQ(m.CalcResiduals(), -1);
    EXPECT_EQ(m.CalcPartials(), -1);
    EXPECT_EQ(m.Calculate(), -1);
    double h = 5.0;
    EXPECT_EQ(m.SatEnthalpy(60.0, 1.0, h), -1);
    EXPECT_EQ(h, 5.0);
    EXPECT_THAT(HXErrLog.GetText(), HasSubstr("ThreePhaseModel::CalcResiduals.no fluid object"));
    EXPECT_NE(HXErrLog.ErrFlag, 0);
}

TEST(ThreePhaseModel, ANewModelAndItsAccessors)
{
    ThreePhaseModel m;
    EXPECT_EQ(m.GetNodeCount(), 1);
    EXPECT_EQ(m.GetParameters().phi, 1.0);
    EXPECT_EQ(m.GetParameters().eps_V, 0.0);
    EXPECT_EQ(m.ZoneMode, 0);
    EXPECT_EQ(m.OwnerSwitch, 0);
    // One node: no node arrays, so no node to store.
    EXPECT_EQ(m.LetNode(0, 1.0, 2.0, 3.0), -1);

    double out = 42.0;
    EXPECT_EQ(m.GetResidual(11, out), 0);
    EXPECT_EQ(out, 42.0);
    EXPECT_EQ(m.GetPartial(0, 16, out), 0);
    EXPECT_EQ(m.GetPartial(11, 0, out), 0);
    EXPECT_EQ(out, 42.0);

    const std::string longName(300, 'R');
    m.LetSubstance(longName, nullptr);
    EXPECT_EQ(m.GetSubstance().size(), 250u);
    m.LetPropPath(std::string(600, '/'));
    EXPECT_EQ(m.GetPropPath().size(), 500u);

    ThreePhaseCoefficients c;
    for (int i = 0; i < ThreePhaseCoefficients::kCount; ++i) c[i] = i + 1.0;
    EXPECT_EQ(c.eps_V, 1.0);
    EXPECT_EQ(c.UA_V, 5.0);
    EXPECT_EQ(c.cp_F, 13.0);
    EXPECT_EQ(c.phi, 18.0);
    S s;
    for (int j = 0; j < S::kCount; ++j) s[j] = j + 1.0;
    EXPECT_EQ(s.DP_R, 11.0);
    EXPECT_EQ(s.TI_FLD, 12.0);
    EXPECT_EQ(s.CHARGE, 16.0);
}

TEST(ThreePhaseModel, TheChargeRowOfTheVapourZoneHasNoAreaColumns)
{
    Model model({"vapour", 1, false, false, 0, false});
    const comptest::Matrix p = model.Partials(Inputs({"vapour", 1, false, false, 0, false}));
    EXPECT_EQ(p[8][S::kCHARGE], 1.0);
    for (int j : {S::kA_V, S::kA_TP, S::kA_L}) EXPECT_EQ(p[8][j], 0.0);
}

// ---- A table-backed refrigerant -------------------------------------------------------

// The model on the bundled R410A tables through the engine's own fluid
// object: the direct evaluation still solves the rows, and the pressure it
// reads at a 100 F dew point lies where R410A's does (317 psig on the
// published pressure-temperature charts, so about 332 psia).
TEST(ThreePhaseModel, OnTheBundledR410ATables)
{
    RefrObj003 fluid;
    fluid.LetPath(ReadInstallFolder());
    if (fluid.LetFluid("R410A") != 0) GTEST_SKIP() << "no R410A tables below " << InstallFolder;
    const double P = fluid.TXtoP("R410A", 100.0, 1.0, 2, -1.0, 0);
    EXPECT_NEAR(P, 332.0, 3.0);
    ThreePhaseModel m;
    m.LetSubstance("R410A", &fluid);
    m.LetParameters(Coefficients());
    S s;
    s.TSIN = 100.0;
    s.HIN = fluid.PXtoH("R410A", P, 1.0, 2, -1.0, 0) + 15.0;
    s.MR = 400.0;
    s.TI_FLD = 80.0;
    s.m_F = 20000.0;
    m.LetStates(s);
    ASSERT_EQ(m.Calculate(), 0);
    const S solved = m.GetStates();
    m.LetStates(solved);
    ASSERT_EQ(m.CalcResiduals(), 0);
    const std::vector<double> scale = RowScales(solved);
    for (int i = 0; i < ThreePhaseModel::kRows; ++i) {
        double r = 0.0;
        m.GetResidual(i, r);
        EXPECT_LE(std::fabs(r), 1e-9 * scale[i]) << "row " << i;
    }
    const double latent = fluid.PXtoH("R410A", P, 1.0, 2, -1.0, 0) - fluid.PXtoH("R410A", P, 0.0, 2, -1.0, 0);
    EXPECT_GT(latent, 60.0);  // R410A near 100 F: about 72 Btu/lbm
    EXPECT_LT(latent, 85.0);
}

}  // namespace
