// The tank node model, its three time steps and the phase-change material,
// checked with constant liquid properties against closed forms, hand
// integrations and the balances the steps promise.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "base/ErrLog.h"
#include "base/ProgramState.h"
#include "components/storage/PCMMaterial.h"
#include "components/storage/TankModel.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr double kRho = 1000.0;  // kg/m3
constexpr double kCp = 4200.0;   // J/(kg K)

class ConstantWater : public TankProperties {
public:
    double Density(double, double, double, int) const override { return rho; }
    double SpecificHeat(double, double, double, int) const override { return kCp; }
    double rho = kRho;
};

const ConstantWater kWater;

// A vertical tank of n equal nodes at temperature t, with nothing attached.
TankModel VerticalTank(int n, double volume, double height, double t, const TankProperties& p = kWater)
{
    TankModel m;
    m.properties = &p;
    m.FillNodes();
    m.nodeCount = n;
    m.shape = 1;
    m.volume = volume;
    m.height = height;
    for (int i = 0; i < n; ++i) {
        m.nodes[i].relTop = 1.0 - static_cast<double>(i) / n;
        m.nodes[i].relBottom = 1.0 - static_cast<double>(i + 1) / n;
        m.nodes[i].t = t;
        m.nodes[i].hpShare = 1.0 / n;
    }
    // Ports and items out of the way at the top unless a test places them.
    m.useInHeight = 0.0;
    m.useOutHeight = height;
    m.heater1.height = m.heater2.height = height;
    m.paraOnHeight = m.paraOffHeight = height;
    m.tAmbient = t;
    m.tCold = t;
    m.tMaxTank = 1000.0;
    return m;
}

double StoredEnergy(const TankModel& m)
{
    double e = 0.0;
    for (int i = 0; i < m.nodeCount; ++i) e += m.nodes[i].mass * kCp * m.nodes[i].t;
    return e;
}

// A log with a file, so that warning rows can be read back.
class FileLog {
public:
    FileLog()
    {
        log.SetFile("log.htm");
        log.PrintOn();
    }
    std::string Text()
    {
        log.Close();
        std::string text = miratest::ReadFile(dir_.Path() / "log.htm");
        log.Open();
        return text;
    }
    bool Has(const std::string& needle) { return Text().find(needle) != std::string::npos; }

private:
    miratest::ScopedWorkDir dir_;

public:
    ErrLog log;
};

class TankModelTest : public ::testing::Test {
protected:
    void SetUp() override { ResetProgramState(); }
    ErrLog log_;
};

TEST_F(TankModelTest, VerticalGeometryOfTenNodes)
{
    TankModel m = VerticalTank(10, 0.2, 1.5, 50.0);
    m.skinLoss = 1.0;
    ASSERT_EQ(m.SetNodeGeometry(log_), 0);
    const double area = 0.2 / 1.5;
    const double perimeter = 2.0 * M_PI * std::sqrt(area / M_PI);
    for (int i = 0; i < 10; ++i) {
        EXPECT_NEAR(m.nodes[i].volume, 0.02, 1e-15) << i;
        EXPECT_NEAR(m.nodes[i].mass, 20.0, 1e-12) << i;
        // Both caps on the end nodes only, the shell on every node.
        const double caps = (i == 0 || i == 9) ? area : 0.0;
        EXPECT_NEAR(m.nodes[i].uaOn, perimeter * 0.15 + caps, 1e-6) << i;
    }
    EXPECT_EQ(m.nodes[0].kUp, 0.0);
    EXPECT_EQ(m.nodes[9].kDown, 0.0);
    EXPECT_NEAR(m.nodes[4].kDown, 0.6 * area / 0.15, 1e-12);
    EXPECT_NEAR(m.totalMass, 200.0, 1e-9);
}

// Depth of the boundary below which a circle of radius r holds the area a,
// by bisection on Simpson's rule over the chord width: independent of the
// model's closed-form segment area.
double DepthHolding(double r, double a)
{
    auto area = [r](double d) {
        const int n = 2000;
        const double h = d / n;
        auto width = [r](double y) { return 2.0 * std::sqrt(std::max(0.0, y * (2.0 * r - y))); };
        double s = width(0.0) + width(d);
        for (int i = 1; i < n; ++i) s += (i % 2 ? 4.0 : 2.0) * width(i * h);
        return s * h / 3.0;
    };
    double lo = 0.0, hi = 2.0 * r;
    for (int i = 0; i < 60; ++i) {
        const double mid = 0.5 * (lo + hi);
        (area(mid) < a ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

TEST_F(TankModelTest, HorizontalLayersHoldEqualShares)
{
    struct Case {
        int Nodes;
    };
    for (const Case c : {Case{2}, Case{3}, Case{5}}) {
        TankModel m = VerticalTank(c.Nodes, 0.3, 2.0, 50.0);
        m.shape = 2;  // horizontal: the height field is the length
        m.skinLoss = 1.0;
        ASSERT_EQ(m.SetNodeGeometry(log_), 0) << c.Nodes;
        const double area = 0.3 / 2.0;
        const double r = std::sqrt(area / 3.1415926);
        double depth = 0.0;
        for (int i = 0; i < c.Nodes; ++i) {
            depth += m.nodes[i].height;
            const double expected = DepthHolding(r, area * (i + 1) / c.Nodes);
            EXPECT_NEAR(depth, expected, 1e-6) << c.Nodes << " nodes, boundary " << i;
            EXPECT_NEAR(m.nodes[i].volume, 0.3 / c.Nodes, 1e-15);
        }
        if (c.Nodes == 2) {
            EXPECT_NEAR(m.nodes[0].height, r, 1e-8) << "two layers split at the centre line";
            EXPECT_NEAR(m.nodes[0].uaOn, m.nodes[1].uaOn, 1e-9);
            EXPECT_NEAR(m.nodes[0].kDown, 2.0 * r * 2.0 * 0.6 / r, 1e-6) << "the full chord over r";
        }
    }
}

TEST_F(TankModelTest, PlacementOnTheNodes)
{
    TankModel m = VerticalTank(4, 0.4, 2.0, 50.0);
    struct Case {
        double Height;
        int Node;
    };
    // Node bounds from the top: (1.5, 2], (1, 1.5], (0.5, 1], down to -1.
    const Case cases[] = {{2.0, 0}, {1.5, 1}, {1.2, 1}, {1.0, 2}, {0.0, 3}, {-0.5, 3}, {2.01, -1}, {-1.0, -1}};
    for (const Case& c : cases) {
        m.heater1.capacity = 1000.0;
        m.heater1.height = c.Height;
        FileLog log;
        ASSERT_EQ(m.SetNodeGeometry(log.log), 0);
        EXPECT_EQ(m.heater1.node, c.Node) << c.Height;
        EXPECT_EQ(log.Has("heater 1 at"), c.Node < 0) << "a heater outside the tank is named: " << c.Height;
    }
    // A heater outside the tank heats nothing.
    m.heater1.setPoint = 60.0;
    m.heater1.deadband = 5.0;
    m.StepStratified(0.0, 0.0, 0.0, 10.0);
    EXPECT_EQ(m.heater1Rate, 0.0);
    EXPECT_NEAR(m.meanT, 50.0, 1e-12);
}

TEST_F(TankModelTest, RefusedSetUps)
{
    ConstantWater failing;
    failing.rho = -9999999.0;
    struct Case {
        const char* Name;
        std::function<void(TankModel&)> Change;
    };
    const Case cases[] = {
        {"density call failed", [&](TankModel& m) { m.properties = &failing; }},
        {"first sensor beyond the nodes", [](TankModel& m) { m.sensor1 = 4; }},
        {"eleven nodes", [](TankModel& m) { m.nodeCount = 11; }},
        {"no volume", [](TankModel& m) { m.volume = 0.0; }},
        {"phase-change material melting backwards", [](TankModel& m) {
             m.fluid = TankModel::kPCMFluid;
             m.solidus = 40.0;
             m.liquidus = 40.0;
         }},
    };
    for (const Case& c : cases) {
        TankModel m = VerticalTank(4, 0.4, 2.0, 50.0);
        c.Change(m);
        ErrLog log;
        EXPECT_EQ(m.SetNodeGeometry(log), -1) << c.Name;
        EXPECT_NE(log.ErrFlag, 0) << c.Name;
    }
}

TEST_F(TankModelTest, SensorTemperature)
{
    TankModel m = VerticalTank(4, 0.4, 2.0, 50.0);
    m.nodes[1].t = 40.0;
    m.nodes[3].t = 20.0;
    m.propertyT = 122.0;
    struct Case {
        int S1, S2;
        double W1, W2, Expected;
    };
    const Case cases[] = {
        {-1, 3, 1.0, 1.0, 50.0},  // no sensor: the property temperature in C
        {1, 3, 1.0, 3.0, 25.0},
        {1, 3, 0.0, 0.0, 40.0},   // weights summing to 0: sensor 1 alone
        {1, 7, 1.0, 1.0, 40.0},   // a second sensor that is not a node
    };
    for (const Case& c : cases) {
        m.sensor1 = c.S1;
        m.sensor2 = c.S2;
        m.sensorWeight1 = c.W1;
        m.sensorWeight2 = c.W2;
        EXPECT_DOUBLE_EQ(m.GetSensorTemp(false), c.Expected) << c.S1 << " " << c.S2;
    }
}

TEST_F(TankModelTest, FlowsSeekAndNet)
{
    TankModel m = VerticalTank(5, 0.5, 2.5, 50.0);
    ASSERT_EQ(m.SetNodeGeometry(log_), 0);
    // Draw from node 0 (top) with the cold inlet at node 4: flow upward.
    m.useInNode = 4;
    m.useOutNode = 0;
    m.useFlow = 0.1;
    m.useEffectiveness = 1.0;
    // The source loop takes from node 4 and returns at node 1: flow upward
    // through 1..4 at 0.04 as well; then against it.
    m.sourceInSwitch = m.sourceOutSwitch = 0;
    m.sourceInNode = 1;
    m.sourceOutNode = 4;
    m.sourceFlow = 0.04;
    m.sourceEffectiveness = 1.0;
    m.SetNodeFlows(1);
    EXPECT_DOUBLE_EQ(m.nodes[4].useIn, 0.1);
    EXPECT_DOUBLE_EQ(m.nodes[1].srcIn, 0.04);
    // Interfaces 1|2 .. 3|4: 0.1 up against 0.04 down leaves 0.06 up.
    for (int i = 2; i <= 4; ++i) {
        EXPECT_NEAR(m.nodes[i].flowFromAbove, 0.0, 1e-15) << i;
    }
    for (int i = 1; i <= 3; ++i) {
        EXPECT_NEAR(m.nodes[i].flowFromBelow, 0.06, 1e-15) << i;
    }
    EXPECT_NEAR(m.nodes[0].flowFromBelow, 0.1, 1e-15);

    // Seeking: equal distances along the path keep the first node.
    m.sourceFlow = 0.0;
    m.tCold = 10.0;
    const double temps[] = {60.0, 30.0, 20.0, 20.0, 20.0};
    for (int i = 0; i < 5; ++i) m.nodes[i].t = temps[i];
    m.useInNode = 0;
    m.useOutNode = 4;
    m.SetNodeFlows(2);
    EXPECT_DOUBLE_EQ(m.nodes[2].useIn, 0.1);
    EXPECT_EQ(m.nodes[3].useIn, 0.0);
}

TEST_F(TankModelTest, SubStepsEndExactlyAtTheStep)
{
    EXPECT_EQ(TankModel::SubStepCount(300.0), 3000);
    EXPECT_EQ(TankModel::SubStepCount(1.0), 10);
    EXPECT_EQ(TankModel::SubStepCount(0.25), 3);
    EXPECT_EQ(TankModel::SubStepCount(0.05), 1);
    // A heater on the whole of a 0.25 s step delivers its capacity, not 0.3/0.25 of it.
    TankModel m = VerticalTank(1, 0.1, 1.0, 20.0);
    m.heater1.capacity = 1000.0;
    m.heater1.setPoint = 60.0;
    m.heater1.deadband = 5.0;
    ASSERT_EQ(m.SetNodeGeometry(log_), 0);
    m.StepStratified(0.0, 0.0, 0.0, 0.25);
    EXPECT_DOUBLE_EQ(m.heater1Rate, 1000.0);
    EXPECT_NEAR(m.nodes[0].t, 20.0 + 1000.0 * 0.25 / (100.0 * kCp), 1e-12);
}

TEST_F(TankModelTest, StratifiedStepClosesItsBalanceAndRepeats)
{
    TankModel m = VerticalTank(6, 0.3, 1.5, 40.0);
    const double temps[] = {55.0, 50.0, 45.0, 38.0, 30.0, 20.0};
    for (int i = 0; i < 6; ++i) m.nodes[i].t = temps[i];
    m.extraConductivity = 0.5;
    m.heaterMode = 2;
    m.heater1 = {3000.0, 60.0, 5.0, 1.2, -1, false, false};
    m.heater2 = {2000.0, 50.0, 5.0, 0.2, -1, false, false};
    m.useInHeight = 0.1;
    m.useOutHeight = 1.5;
    m.useFlow = 0.05;
    m.useEffectiveness = 0.9;
    m.tCold = 10.0;
    m.hpTypeCode = TankModel::kWrappedCondenser;
    m.paraOnPower = 50.0;
    m.paraOnFraction = 0.5;
    for (int i = 0; i < 6; ++i) m.nodes[i].inversionRate = 0.01;
    ASSERT_EQ(m.SetNodeGeometry(log_), 0);
    const double before = StoredEnergy(m);
    const double dt = 300.0;
    m.StepStratified(1.0, 1500.0, 0.0, dt);
    const double after = StoredEnergy(m);
    // No losses (skin 0): heaters, heat pump and draw make all the change.
    const double in = (m.heater1Rate + m.heater2Rate + 1500.0 + m.drawRate) * dt;
    EXPECT_NEAR((after - before) / in, 1.0, 1e-9);
    EXPECT_GT(m.heater2Rate, 0.0);
    EXPECT_LT(m.drawRate, 0.0);

    // The same tag again recomputes the step from the same start.
    std::array<double, 6> once{};
    for (int i = 0; i < 6; ++i) once[i] = m.nodes[i].t;
    m.StepStratified(1.0, 1500.0, 0.0, dt);
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(m.nodes[i].t, once[i]) << i;
}

TEST_F(TankModelTest, StratifiedStepAtRestStaysAtRest)
{
    TankModel m = VerticalTank(5, 0.3, 1.5, 40.0);
    m.skinLoss = 2.0;
    ASSERT_EQ(m.SetNodeGeometry(log_), 0);
    m.StepStratified(0.0, 0.0, 0.0, 60.0);
    for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(m.nodes[i].t, 40.0) << i;
}

TEST_F(TankModelTest, HeaterHysteresis)
{
    // Set point 50 C, deadband 5 K, one sub-step per call.
    struct Case {
        double T;
        bool OnBefore;
        bool OnAfter;
    };
    const Case cases[] = {{46.0, false, false}, {44.9, false, true}, {49.0, true, true}, {50.0, true, false}};
    for (const Case& c : cases) {
        TankModel m = VerticalTank(1, 0.1, 1.0, c.T);
        m.heater1 = {1000.0, 50.0, 5.0, 0.5, -1, c.OnBefore, c.OnBefore};
        ASSERT_EQ(m.SetNodeGeometry(log_), 0);
        m.heater1.on = c.OnBefore;
        m.StepStratified(0.0, 0.0, 0.0, 0.1);
        EXPECT_EQ(m.heater1.on, c.OnAfter) << c.T;
    }
}

TEST_F(TankModelTest, HeaterControlModes)
{
    struct Case {
        int Mode;
        double Rate1, Rate2;
    };
    // Both elements far below their set points for the whole step.
    const Case cases[] = {{1, 3000.0, 0.0}, {2, 3000.0, 2000.0}, {3, 3000.0, 2000.0}};
    for (const Case& c : cases) {
        TankModel m = VerticalTank(4, 0.4, 2.0, 10.0);
        m.heaterMode = c.Mode;
        m.heater1 = {3000.0, 60.0, 5.0, 1.8, -1, false, false};
        m.heater2 = {2000.0, 60.0, 5.0, 0.2, -1, false, false};
        ASSERT_EQ(m.SetNodeGeometry(log_), 0);
        m.StepStratified(0.0, 0.0, 0.0, 30.0);
        EXPECT_DOUBLE_EQ(m.heater1Rate, c.Rate1) << c.Mode;
        EXPECT_DOUBLE_EQ(m.heater2Rate, c.Rate2) << c.Mode;
    }
}

TEST_F(TankModelTest, BulkMixingRelaxesAGroup)
{
    TankModel m = VerticalTank(3, 0.3, 1.5, 40.0);
    m.nodes[0].t = 50.0;
    m.nodes[1].t = 30.0;
    m.nodes[0].bulkMixCode = m.nodes[1].bulkMixCode = 1.5;
    m.nodes[2].bulkMixCode = 0.0;
    m.nodes[2].t = 30.0;
    ASSERT_EQ(m.SetNodeGeometry(log_), 0);
    m.nodes[0].kDown = m.nodes[1].kUp = m.nodes[1].kDown = m.nodes[2].kUp = 0.0;
    m.StepStratified(0.0, 0.0, 0.0, 1.0);
    // Each sub-step moves both toward their mean by 0.5 /s x 0.1 s.
    const double diff = 20.0 * std::pow(1.0 - 0.05, 10);
    EXPECT_NEAR(m.nodes[0].t - m.nodes[1].t, diff, 1e-9);
    EXPECT_NEAR(m.nodes[0].t + m.nodes[1].t, 80.0, 1e-9);
    EXPECT_DOUBLE_EQ(m.nodes[2].t, 30.0);

    // A code outside the ten groups is clamped, with a warning row.
    m.nodes[2].bulkMixCode = 12.5;
    FileLog log;
    ASSERT_EQ(m.SetNodeGeometry(log.log), 0);
    EXPECT_TRUE(log.Has("bulk mixing code 12.5"));
    EXPECT_DOUBLE_EQ(m.nodes[2].bulkMixCode, 9.5);
}

TEST(PCMMaterial, CurveMeetsAtItsEnds)
{
    const double e = EnthalpyRef_PCM(34.17), f = EnthalpyRef_PCM(37.276);
    for (double scale : {1.0, 2.0, 0.5}) {
        EXPECT_DOUBLE_EQ(Enthalpy_PCM(20.0, 25.0, 20.0, scale), e);
        EXPECT_NEAR(Enthalpy_PCM(25.0, 25.0, 20.0, scale), e + (f - e) * scale, 1e-9 * f);
        // Continuity on both sides of each end.
        EXPECT_NEAR(Enthalpy_PCM(20.0 - 1e-9, 25.0, 20.0, scale), Enthalpy_PCM(20.0 + 1e-9, 25.0, 20.0, scale), 1e-3);
        EXPECT_NEAR(Enthalpy_PCM(25.0 - 1e-9, 25.0, 20.0, scale), Enthalpy_PCM(25.0 + 1e-9, 25.0, 20.0, scale), 1e-3);
    }
    // Scale 2 doubles the rise across the melt and keeps the shapes outside.
    const double rise1 = Enthalpy_PCM(25.0, 25.0, 20.0, 1.0) - Enthalpy_PCM(20.0, 25.0, 20.0, 1.0);
    const double rise2 = Enthalpy_PCM(25.0, 25.0, 20.0, 2.0) - Enthalpy_PCM(20.0, 25.0, 20.0, 2.0);
    EXPECT_NEAR(rise2, 2.0 * rise1, 1e-9 * rise1);
    EXPECT_NEAR(Enthalpy_PCM(28.0, 25.0, 20.0, 2.0) - Enthalpy_PCM(25.0, 25.0, 20.0, 2.0),
                Enthalpy_PCM(28.0, 25.0, 20.0, 1.0) - Enthalpy_PCM(25.0, 25.0, 20.0, 1.0), 1e-6);
    // Reference values of the three-term curve at its own solidus, by hand.
    const double g1 = 209400.0 * std::exp(-std::pow((34.17 - 47.52) / 4.734, 2));
    const double g2 = 123500.0 * std::exp(-std::pow((34.17 - 42.38) / 2.739, 2));
    const double g3 = 52110.0 * std::exp(-std::pow((34.17 - 39.95) / 1.45, 2));
    EXPECT_NEAR(e, g1 + g2 + g3, 1e-9);
}

TEST(PCMMaterial, TemperatureOfAnEnthalpy)
{
    ResetProgramState();
    const double tl = 25.0, ts = 20.0;
    for (double t : {19.0, 20.5, 22.5, 24.9, 26.0, 30.0}) {
        const double h = Enthalpy_PCM(t, tl, ts, 1.0);
        EXPECT_NEAR(Iter_Enthalpy_PCM(h, tl, ts, 1.0), t, 1e-4) << t;
    }
    EXPECT_EQ(Iter_Enthalpy_PCM(Enthalpy_PCM(tl + 10.0, tl, ts, 1.0) + 1.0, tl, ts, 1.0), tl + 10.0);
    EXPECT_EQ(Iter_Enthalpy_PCM(Enthalpy_PCM(ts - 10.0, tl, ts, 1.0) - 1.0, tl, ts, 1.0), ts - 10.0);
    // The melt fraction that the heat-transfer coefficient reads rises
    // through the melt.
    EXPECT_DOUBLE_EQ(MeltFraction_PCM(22.5, tl, ts), 0.5);
}

TEST_F(TankModelTest, PCMStepBalancesTwoHeatersInOneNode)
{
    TankModel m = VerticalTank(2, 0.02, 0.5, 18.0);
    m.fluid = TankModel::kPCMFluid;
    m.solidus = 20.0;
    m.liquidus = 25.0;
    m.heaterMode = 2;
    m.heater1 = {500.0, 60.0, 5.0, 0.5, -1, false, false};
    m.heater2 = {300.0, 60.0, 5.0, 0.5, -1, false, false};
    ASSERT_EQ(m.SetNodeGeometry(log_), 0);
    ASSERT_NEAR(m.totalMass, 0.02 * 920.0, 1e-12);
    m.nodes[0].kDown = m.nodes[1].kUp = 0.0;  // keep the heat in node 0
    const double h0 = Enthalpy_PCM(18.0, 25.0, 20.0, 1.0);
    m.StepPCM(0.0, 0.0, 0.0, 120.0);
    EXPECT_NEAR(m.heater1Rate, 500.0, 1e-9);
    EXPECT_NEAR(m.heater2Rate, 300.0, 1e-9);
    const double h1 = Enthalpy_PCM(m.nodes[0].t, 25.0, 20.0, 1.0);
    EXPECT_NEAR((h1 - h0) * m.nodes[0].mass, 800.0 * 120.0, 1e-3 * 800.0 * 120.0);
    EXPECT_NEAR(m.nodes[1].t, 18.0, 1e-3);
}

// The mixed tank against a fine explicit integration of the same balance,
// with an on/off thermostat switching at the threshold and the set point.
struct FineTank {
    double m, c, ua, ta, tc, mu, power, set, band, tmax;
    double T;
    bool on;
    double integral = 0.0, heat = 0.0;
    void Run(double dt, double h)
    {
        const int n = static_cast<int>(std::lround(dt / h));
        for (int i = 0; i < n; ++i) {
            if (on && T >= set) on = false;
            if (!on && T < set - band) on = true;
            auto f = [&](double t) { return ((on ? power : 0.0) + ua * (ta - t) + c * mu * (tc - t)) / (m * c); };
            const double k1 = f(T), k2 = f(T + 0.5 * h * k1), k3 = f(T + 0.5 * h * k2), k4 = f(T + h * k3);
            const double next = std::min(tmax, T + h / 6.0 * (k1 + 2 * k2 + 2 * k3 + k4));
            integral += 0.5 * (T + next) * h;
            heat += (on ? power : 0.0) * h;
            T = next;
        }
    }
};

TankModel MixedTank(double t0)
{
    TankModel m;
    m.properties = &kWater;
    m.totalMass = 200.0;
    m.endMeanT = t0;
    m.heater1.setPoint = 55.0;
    m.heater1.deadband = 5.0;
    m.heater1.capacity = 4500.0;
    m.heaterMinCapacity = 4500.0;
    m.tMaxTank = 90.0;
    m.tAmbient = 20.0;
    m.tCold = 10.0;
    m.useEffectiveness = 1.0;
    m.sourceEffectiveness = 1.0;
    return m;
}

TEST(MixedTankStep, FollowsAFineIntegrationAcrossHeaterEvents)
{
    TankModel m = MixedTank(52.0);
    m.uaOnCycle = m.uaOffCycle = 3.0;
    m.useFlow = 0.01;
    FineTank fine{200.0, kCp, 3.0, 20.0, 10.0, 0.01, 4500.0, 55.0, 5.0, 90.0, 52.0, false};
    double tag = 0.0;
    for (int step = 0; step < 6; ++step) {
        ASSERT_EQ(m.StepMixed(tag, 0.0, 0.0, 900.0), 0);
        fine.integral = fine.heat = 0.0;
        fine.Run(900.0, 0.01);
        EXPECT_NEAR(m.endMeanT, fine.T, 2e-3) << step;
        EXPECT_NEAR(m.meanT, fine.integral / 900.0, 2e-3) << step;
        EXPECT_NEAR(m.heaterRate, fine.heat / 900.0, 0.02 * 4500.0 * 0.01 + 1.0) << step;
        tag += 0.25;
    }
    // The draw pulled it down to the threshold at least once and the heater ran.
    EXPECT_GT(fine.heat, 0.0);
}

TEST(MixedTankStep, ClosedFormEvents)
{
    // Heat-up from the threshold, no losses: m c deadband / P seconds.
    TankModel m = MixedTank(50.0);
    ASSERT_EQ(m.StepMixed(0.0, 0.0, 0.0, 3600.0), 0);
    const double tUp = 200.0 * kCp * 5.0 / 4500.0;
    EXPECT_NEAR(m.heaterRate * 3600.0, 4500.0 * tUp, 1e-6);
    EXPECT_NEAR(m.endMeanT, 55.0, 1e-12);
    EXPECT_NEAR(m.meanT, (52.5 * tUp + 55.0 * (3600.0 - tUp)) / 3600.0, 1e-9);

    // Modulating: a need between the minimum and the maximum holds the set
    // point at exactly that need.
    TankModel hold = MixedTank(55.0);
    hold.heaterState = 1;
    hold.heaterMinCapacity = 100.0;
    hold.uaOnCycle = 10.0;
    ASSERT_EQ(hold.StepMixed(0.0, 0.0, 0.0, 600.0), 0);
    EXPECT_NEAR(hold.heaterRate, 10.0 * (55.0 - 20.0), 1e-9);
    EXPECT_DOUBLE_EQ(hold.meanT, 55.0);

    // Standby cooling in closed form.
    TankModel stand = MixedTank(55.0);
    stand.heater1.capacity = 0.0;
    stand.heaterMinCapacity = 0.0;
    stand.heater1.deadband = 100.0;
    stand.uaOffCycle = 2.0;
    ASSERT_EQ(stand.StepMixed(0.0, 0.0, 0.0, 7200.0), 0);
    EXPECT_NEAR(stand.endMeanT, 20.0 + 35.0 * std::exp(-2.0 * 7200.0 / (200.0 * kCp)), 1e-9);

    // A heat-pump loop drives the tank to its maximum and holds it there;
    // once it stops, the tank leaves the maximum.
    TankModel hot = MixedTank(85.0);
    hot.tMaxTank = 88.0;
    hot.sourceFlow = 0.2;
    hot.tHpOut = 95.0;
    ASSERT_EQ(hot.StepMixed(0.0, 0.0, 10.0, 600.0), 0);
    EXPECT_DOUBLE_EQ(hot.endMeanT, 88.0);
    EXPECT_EQ(hot.heaterState, -1);
    hot.uaOffCycle = 5.0;
    hot.sourceFlow = 0.0;
    ASSERT_EQ(hot.StepMixed(1.0, 0.0, 0.0, 600.0), 0);
    EXPECT_LT(hot.endMeanT, 88.0);
    EXPECT_EQ(hot.heaterState, 0);
}

// With no deadband and no need at the set point the on/off heater starts
// again the moment it stops: the step is given up (more starts than
// seconds, or the cap on passes for a step longer than that cap). What it
// reports are the means of the part it integrated, here the lossless
// heat-up from the start to the set point, a straight line: its mean is the
// middle of the two temperatures and the heater ran at its capacity.
TEST(MixedTankStep, AStepGivenUpEarlyAveragesWhatItIntegrated)
{
    struct Case {
        double Start, Dt, Mean, Heater;
    };
    for (const Case& c : {Case{50.0, 3600.0, 52.5, 4500.0}, Case{50.0, 2e5, 52.5, 4500.0},
                          Case{55.0, 3600.0, 55.0, 0.0}}) {
        SCOPED_TRACE(testing::Message() << "from " << c.Start << " C over " << c.Dt << " s");
        TankModel m = MixedTank(c.Start);
        m.heater1.deadband = 0.0;
        EXPECT_EQ(m.StepMixed(0.0, 0.0, 0.0, c.Dt), -1);
        EXPECT_NEAR(m.meanT, c.Mean, 1e-9);
        EXPECT_EQ(m.supplyT, m.meanT);
        EXPECT_NEAR(m.heaterRate, c.Heater, 1e-9);
        EXPECT_DOUBLE_EQ(m.endMeanT, 55.0);
    }
}

TEST(MixedTankStep, ClosedFormFunctions)
{
    MixedTankBalance b{100.0, 4000.0, 20.0, 10.0, 0.0, 0.0, 0.0, 8.0, 0.0};
    // Pure loss: T(t) = Ta + (T0 - Ta) exp(-UA t / (m c)).
    const double t = 3000.0;
    EXPECT_NEAR(TempAfter(60.0, b, t), 20.0 + 40.0 * std::exp(-8.0 * t / 4e5), 1e-12);
    EXPECT_NEAR(TimeToReach(60.0, TempAfter(60.0, b, t), b), t, 1e-6);
    EXPECT_EQ(TimeToReach(60.0, 70.0, b), kNeverReached);  // never warms by itself
    EXPECT_EQ(TimeToReach(60.0, 60.0, b), 0.0);
    // The integral against the trapezoid rule on a fine grid.
    double sum = 0.0;
    const int n = 30000;
    for (int i = 0; i < n; ++i) sum += 0.5 * (TempAfter(60.0, b, i * t / n) + TempAfter(60.0, b, (i + 1) * t / n)) * t / n;
    EXPECT_NEAR(TempIntegral(60.0, TempAfter(60.0, b, t), b, t), sum, 1e-4);
    // No loss and no flow: a straight line.
    MixedTankBalance q{100.0, 4000.0, 20.0, 10.0, 0.0, 0.0, 0.0, 0.0, 4000.0};
    EXPECT_NEAR(TempAfter(20.0, q, 100.0), 21.0, 1e-12);
    EXPECT_NEAR(TimeToReach(20.0, 21.0, q), 100.0, 1e-9);
    EXPECT_NEAR(TempIntegral(20.0, 21.0, q, 100.0), 2050.0, 1e-9);
}

}  // namespace
