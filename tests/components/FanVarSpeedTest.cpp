// The variable-speed fans and pumps on their own: the interpolation of the
// speed curves, the speed search between solves, the fan laws with an
// efficiency, the fan map's update in both of its forms, and the shared
// partials check on every class.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "components/air/FanVarSpeed.h"
#include "tests/components/FanFamilyTest.h"
#include "tests/support/ComponentHarness.h"
#include "tests/support/ComponentRecords.h"
#include "tests/support/TestSupport.h"
#include "tests/support/network/NetworkDoubles.h"

namespace {

using comptest::Set;
using comptest::SetParam;
using comptest::Value;
using comptest::Var;

// ft3/h to m3/s and psi to Pa as the fan laws take them; 0.03613 psi per
// inH2O.
constexpr double kC = 0.028316846592 / 3600.0, kPa = 6895.0, kK = 0.03613;

std::string Fixture(const char* name) { return miratest::Fixture(std::string("components/fans/") + name).string(); }

class FanSpeedCurves : public fantest::LoggedComponentTest {
protected:
    std::string Write(const std::string& name, const std::string& text)
    {
        miratest::WriteFile(dir.Path() / name, "Curves, synthetic !\n" + text);
        return (dir.Path() / name).string();
    }
    // A water pump on `file`, with the stream of 45 F water at 30 psia.
    template <class T>
    void Pump(T& c, const std::string& file, int substance = 1)
    {
        c.SetErrLog(&log);
        SetParam(c, Fan002::Substance, substance);
        bool ok = false;
        c.GetParameter(2, ok).Description = file;
        const std::pair<int, double> state[] = {
            {Fan002::mass_flow_rate, 52578}, {Fan002::HEAD, 13.611111111111111}, {Fan002::Tin, 45}, {Fan002::Tout, 45.07},
            {Fan002::vol_flow_rate_in, 842.31}, {Fan002::Power, 1000}, {Fan002::PIN, 30}, {Fan002::POUT, 43.6},
            {Fan002::W, 0.0}, {Fan002::vol_flow_rate_out, 842.4}, {Fan002::Hin, 13.1}, {Fan002::Hout, 13.2}};
        for (const auto& [i, x] : state) Set(c, i, x);
        for (int i : {Fan002::Power_Adj, Fan002::flow_Adj}) Set(c, i, 1.0, true);
    }
};

const char* const kMultiplierCurves =
    "R, 1000, 0.9, 0.8 !\nH, 50, 1, -0.8 !\nP, 50, 10, -0.6 !\n"
    "R, 2000, 1.0, 1.0 !\nH, 100, 2, -0.1 !\nP, 400, 20, -0.3 !\n"
    "R, 3000, 1.1, 1.2 !\nH, 150, 3, -0.03 !\nP, 1350, 30, -0.2 !\n";

// ---- Interpolation between the speed curves ---------------------------------------

struct InterpolationCase {
    const char* Name;
    double Speed;
    std::vector<double> Flow, Power;  // c0 .. c2
    double A2, A3;
};

const InterpolationCase kInterpolation[] = {
    {"BelowTheFirstCurve", 500.0, {50, 1, -0.8}, {50, 10, -0.6}, 0.9, 0.8},
    {"AtTheFirstCurve", 1000.0, {50, 1, -0.8}, {50, 10, -0.6}, 0.9, 0.8},
    {"HalfwayBetweenTheFirstTwo", 1500.0, {75, 1.5, -0.45}, {225, 15, -0.45}, 0.95, 0.9},
    {"AQuarterIntoTheLastPair", 2250.0, {112.5, 2.25, -0.0825}, {637.5, 22.5, -0.275}, 1.025, 1.05},
    {"AboveTheLastCurve", 3500.0, {150, 3, -0.03}, {1350, 30, -0.2}, 1.1, 1.2},
};

class Interpolation : public FanSpeedCurves, public ::testing::WithParamInterface<InterpolationCase> {};

TEST_P(Interpolation, CoefficientsAndMultipliersFollowTheBracketingSpeeds)
{
    const InterpolationCase& c = GetParam();
    FanPumpVarSpeed001 pump;
    Pump(pump, Write("curves.txt", kMultiplierCurves));
    Set(pump, FanPumpVarSpeed001::RPM, c.Speed, true);
    ASSERT_EQ(pump.LetCoefficients(), 0);
    ASSERT_EQ(pump.GetCurveCount(), 3);
    EXPECT_TRUE(pump.SpeedGiven());
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(pump.HeadCurve()[i], c.Flow[i], 1e-12) << i;
        EXPECT_NEAR(pump.PowerCurve()[i], c.Power[i], 1e-12) << i;
    }
    EXPECT_NEAR(pump.PowerMultiplierAtSpeed(), c.A2, 1e-12);
    EXPECT_NEAR(pump.FlowMultiplierAtSpeed(), c.A3, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Speeds, Interpolation, ::testing::ValuesIn(kInterpolation),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FanSpeedCurves, SpeedsThatDoNotAscendFailWithARow)
{
    FanPumpVarSpeed001 pump;
    Pump(pump, Write("curves.txt", "R, 1000 !\nH, 50 !\nP, 50 !\nR, 3000 !\nH, 150 !\nP, 1350 !\n"
                                   "R, 2000 !\nH, 100 !\nP, 400 !\n"));
    Set(pump, FanPumpVarSpeed001::RPM, 1500.0, true);
    EXPECT_EQ(pump.LetCoefficients(), -1);
    EXPECT_EQ(pump.InterpolateSpeedCurves(2500.0), -1);
    EXPECT_TRUE(HasRow("Error!", "do not ascend: curve 3 has 2000"));
}

TEST_F(FanSpeedCurves, ACurveRowWithoutMultipliersRunsAtOne)
{
    FanPumpVarSpeed001 pump;
    Pump(pump, Write("curves.txt", "R, 1000 !\nH, 50 !\nP, 50 !\nR, 2000 !\nH, 100 !\nP, 400 !\n"));
    Set(pump, FanPumpVarSpeed001::RPM, 1500.0, true);
    ASSERT_EQ(pump.LetCoefficients(), 0);
    EXPECT_DOUBLE_EQ(pump.CurveFlowMultiplier(0), 1.0);
    EXPECT_DOUBLE_EQ(pump.CurvePowerMultiplier(1), 1.0);
    EXPECT_DOUBLE_EQ(pump.FlowMultiplierAtSpeed(), 1.0);
    // The single-speed pump reads the same rows the same way.
    FanPumpSingleSpeed001 single;
    Pump(single, Write("one.txt", "R, 1750 !\nH, 100 !\nP, 400 !\n"));
    ASSERT_EQ(single.LetCoefficients(), 0);
    EXPECT_DOUBLE_EQ(single.CurveFlowMultiplier(0), 1.0);
    EXPECT_DOUBLE_EQ(single.CurvePowerMultiplier(0), 1.0);
}

TEST_F(FanSpeedCurves, TwentyCurvesAndNoMore)
{
    std::string text;
    for (int i = 1; i <= 21; ++i)
        text += "R, " + std::to_string(100 * i) + " !\nH, " + std::to_string(10 * i) + " !\nP, 1 !\n";
    FanPumpVarSpeed001 pump;
    Pump(pump, Write("curves.txt", text));
    Set(pump, FanPumpVarSpeed001::RPM, 1500.0, true);
    EXPECT_EQ(pump.LetCoefficients(), -1);
    EXPECT_TRUE(HasRow("Error!", "at most 20 curves"));
    bool ok = true;
    EXPECT_EQ(pump.GetHeadCoeffs(20, ok), nullptr);
    EXPECT_FALSE(ok);
    EXPECT_EQ(pump.GetPowerCoeffs(-1, ok), nullptr);
    EXPECT_FALSE(ok);
    EXPECT_NE(pump.GetHeadCoeffs(19, ok), nullptr);
    EXPECT_TRUE(ok);
}

// ---- The speed search ---------------------------------------------------------------

// The flow [GPM] of the affinity-law curves of pump_speeds.txt.
double CurveFlow(int rpm, double H)
{
    const double c2 = rpm == 1000 ? -0.8 : rpm == 2000 ? -0.1 : -0.1 / 3.375;
    return std::max(1e-5, 0.05 * rpm + c2 * H * H);
}

// The speed of a flow [GPM] between the 2000 and 3000 RPM curves at head x.
double HandSpeed(double q, double x) { return 2000.0 + 1000.0 * (q - CurveFlow(2000, x)) / (CurveFlow(3000, x) - CurveFlow(2000, x)); }

struct SearchCase {
    const char* Name;
    bool HeadMultiplierGiven;
    double DpAdj;
};

class SpeedSearch : public FanSpeedCurves, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SpeedSearch, SettlesOnTheSpeedOfTheBracketingCurves)
{
    const SearchCase& c = GetParam();
    FanPumpVarSpeed001 pump;
    Pump(pump, Fixture("pump_speeds.txt"));
    Set(pump, FanPumpVarSpeed001::RPM, 2500.0);
    Set(pump, Fan002::DP_Adj, c.DpAdj, c.HeadMultiplierGiven);
    ASSERT_EQ(pump.LetCoefficients(), 0);
    EXPECT_FALSE(pump.SpeedGiven());
    // Set between solves, never unknowns.
    for (int i : std::vector<int>{FanPumpVarSpeed001::RPM, Fan002::flow_Adj, Fan002::Power_Adj}) EXPECT_TRUE(Var(pump, i).Fixed) << i;

    // A given head multiplier scales the map's head; a solved one is the
    // current curve's slack, and the map is read at the head itself.
    const double x = 13.611111111111111 / (c.HeadMultiplierGiven ? c.DpAdj : 1.0);
    const double N = HandSpeed(105.0, x);
    EXPECT_EQ(pump.UpdateModel(0), 1);
    EXPECT_NEAR(Value(pump, FanPumpVarSpeed001::RPM), N, 1e-9);
    bool ok = false;
    EXPECT_NEAR(pump.GetReducedVariable(0, ok).Value, N, 1e-9);
    EXPECT_NEAR(Value(pump, Fan002::flow_Adj), 1.0, 1e-12);
    EXPECT_NEAR(pump.FlowMultiplierAtSpeed(), 1.0, 1e-12);
    // The same state again: the speed moved by less than 1 %.
    EXPECT_EQ(pump.UpdateModel(0), 0);
    EXPECT_EQ(pump.GetUpdateCounter(), 2);
    // The interpolated curve at the speed found passes the point with the
    // head multiplier the map was read with.
    const double Q = pump.HeadCurve()[0] + pump.HeadCurve()[2] * x * x;
    EXPECT_NEAR(Q, 105.0, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Multipliers, SpeedSearch,
                         ::testing::Values(SearchCase{"SolvedHeadMultiplier", false, 0.8},
                                           SearchCase{"GivenHeadMultiplier", true, 1.25}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FanSpeedCurves, ASettledSpeedWithMoreFlowWorkThanPowerIsWarned)
{
    FanPumpVarSpeed001 pump;
    Pump(pump, Fixture("pump_speeds.txt"));
    Set(pump, FanPumpVarSpeed001::RPM, 2500.0);
    Set(pump, Fan002::DP_Adj, 1.0);
    // 842 ft3/h against 13.6 psi is about 2100 Btu/h of flow work.
    Set(pump, Fan002::Power, 1.0);
    ASSERT_EQ(pump.LetCoefficients(), 0);
    EXPECT_EQ(pump.UpdateModel(0), 1);
    EXPECT_EQ(pump.UpdateModel(0), 0);
    EXPECT_TRUE(HasRow("Warning!", "exceeds the power"));
}

TEST_F(FanSpeedCurves, DampingStartsAfterSixteenPasses)
{
    FanPumpVarSpeed001 pump;
    Pump(pump, Fixture("pump_speeds.txt"));
    Set(pump, FanPumpVarSpeed001::RPM, 2500.0);
    Set(pump, Fan002::DP_Adj, 1.0);
    ASSERT_EQ(pump.LetCoefficients(), 0);
    const double x = 13.611111111111111;
    for (int i = 0; i < 15; ++i) pump.UpdateModel(0);
    ASSERT_EQ(pump.GetUpdateCounter(), 15);
    const double N15 = Value(pump, FanPumpVarSpeed001::RPM);
    EXPECT_NEAR(N15, HandSpeed(105.0, x), 1e-9);
    // Counter 15: the estimate itself.
    Set(pump, Fan002::vol_flow_rate_in, 115.0 * 8.022);
    EXPECT_EQ(pump.UpdateModel(0), 1);
    const double N16 = Value(pump, FanPumpVarSpeed001::RPM);
    EXPECT_NEAR(N16, HandSpeed(115.0, x), 1e-9);
    // Counter 16: the mean of the estimate and the previous speed.
    Set(pump, Fan002::vol_flow_rate_in, 125.0 * 8.022);
    pump.UpdateModel(0);
    EXPECT_NEAR(Value(pump, FanPumpVarSpeed001::RPM), 0.5 * (HandSpeed(125.0, x) + N16), 1e-9);
    // A new run starts the search afresh.
    pump.ClearUpdateCounter();
    pump.UpdateModel(0);
    EXPECT_NEAR(Value(pump, FanPumpVarSpeed001::RPM), HandSpeed(125.0, x), 1e-9);
}

TEST_F(FanSpeedCurves, BeyondTheEndCurvesTheFlowMultiplierTakesUpTheDifference)
{
    FanPumpVarSpeed001 pump;
    Pump(pump, Fixture("pump_speeds.txt"));
    Set(pump, FanPumpVarSpeed001::RPM, 2500.0);
    Set(pump, Fan002::DP_Adj, 1.0);
    ASSERT_EQ(pump.LetCoefficients(), 0);
    // 180 GPM at 13.61 psi is more than the 3000 RPM curve gives.
    Set(pump, Fan002::vol_flow_rate_in, 180.0 * 8.022);
    EXPECT_EQ(pump.UpdateModel(0), 1);
    EXPECT_DOUBLE_EQ(Value(pump, FanPumpVarSpeed001::RPM), 3000.0);
    const double x = 13.611111111111111;
    EXPECT_NEAR(Value(pump, Fan002::flow_Adj), 180.0 / CurveFlow(3000, x), 1e-9);
}

TEST_F(FanSpeedCurves, ACurveAtNoSpeedGivesNoSpeedAndFailsThePass)
{
    // The first curve stands at 0 RPM; a flow below it would be run at no
    // speed, where the convergence test has no value.
    FanPumpVarSpeed001 pump;
    Pump(pump, Write("curves.txt", "R, 0 !\nH, 200 !\nP, 0 !\nR, 2000 !\nH, 400 !\nP, 400 !\n"));
    Set(pump, FanPumpVarSpeed001::RPM, 1000.0);
    Set(pump, Fan002::DP_Adj, 1.0);
    ASSERT_EQ(pump.LetCoefficients(), 0);
    EXPECT_EQ(pump.UpdateModel(0), -1);
    EXPECT_EQ(pump.GetUpdateCounter(), 1);
    EXPECT_DOUBLE_EQ(Value(pump, FanPumpVarSpeed001::RPM), 1000.0);
    EXPECT_TRUE(HasRow("Error!", "FanPumpVarSpeed001::UpdateModel | component 0 (type 35): the curves give no "
                                 "positive speed"));
}

TEST_F(FanSpeedCurves, ARunThatSetsTheSpeedReadsTheCurvesAgain)
{
    FanPumpVarSpeed001 pump;
    const std::string file = Write("curves.txt", kMultiplierCurves);
    Pump(pump, file);
    Set(pump, FanPumpVarSpeed001::RPM, 1000.0, true);
    ASSERT_EQ(pump.LetCoefficients(), 0);
    EXPECT_FALSE(pump.WantsRefresh());
    EXPECT_EQ(pump.OnRunEvent(0, FanPumpVarSpeed001::RPM, 0), 0);
    EXPECT_TRUE(pump.WantsRefresh());
    // A parameter of that index, or another variable, asks for nothing.
    FanPumpVarSpeed001 other;
    Pump(other, file);
    other.OnRunEvent(0, FanPumpVarSpeed001::RPM, 1);
    other.OnRunEvent(0, Fan002::HEAD, 0);
    EXPECT_FALSE(other.WantsRefresh());

    Write("curves.txt", "R, 1000, 1, 1 !\nH, 77 !\nP, 7 !\n");
    Set(pump, FanPumpVarSpeed001::RPM, 1000.0, true);
    EXPECT_EQ(pump.OnRunEvent(1, 0, 1), 0);
    EXPECT_EQ(pump.GetCurveCount(), 1);
    EXPECT_DOUBLE_EQ(pump.HeadCurve()[0], 77.0);
}

TEST_F(FanSpeedCurves, SpeedCorrectionIsTheHeadMultiplierOverTheFlowMultiplier)
{
    FanPumpVarSpeed001 pump;
    Pump(pump, Write("curves.txt", kMultiplierCurves));
    Set(pump, FanPumpVarSpeed001::RPM, 1500.0);
    Set(pump, Fan002::DP_Adj, 1.08);
    ASSERT_EQ(pump.LetCoefficients(), 0);
    pump.CalcResiduals();
    EXPECT_NEAR(Value(pump, FanPumpVarSpeed001::SpeedCorrection), 1.08 / 0.9, 1e-12);
}

// ---- FanEff001 ----------------------------------------------------------------------

void AirFanLaws(Component001& c)
{
    SetParam(c, Fan002::Substance, 0);
    for (const auto& [i, x] : std::vector<std::pair<int, double>>{{Fan002::Tin, 70},
                                                                  {Fan002::PIN, 14.696},
                                                                  {Fan002::W, 0.0078},
                                                                  {Fan002::mass_flow_rate, 8875},
                                                                  {Fan002::Tout, 70.7},
                                                                  {Fan002::POUT, 14.73},
                                                                  {Fan002::vol_flow_rate_out, 119900},
                                                                  {Fan002::Hin, 17.63},
                                                                  {Fan002::Hout, 17.81}})
        Set(c, i, x);
    for (int i : {Fan002::Power_Adj, Fan002::DP_Adj, Fan002::flow_Adj}) Set(c, i, 1.0, true);
    Set(c, FanEff001::EFFICIENCY, 0.5, true);
    Set(c, FanEff001::VOLP1000, 2000.0, true);
    Set(c, FanEff001::Hper1000, 1.0, true);
}

struct FanLawCase {
    double N, Vi, H, Pw;
};

TEST_F(FanSpeedCurves, FanLawsGiveFlowHeadAndPower)
{
    FanEff001 fan;
    fan.SetErrLog(&log);
    AirFanLaws(fan);
    ASSERT_EQ(fan.LetCoefficients(), 0);
    ASSERT_EQ(fan.GetResidualCount(), 9);
    EXPECT_DOUBLE_EQ(fan.FlowUnitFactor(), 60.0);
    const FanLawCase cases[] = {
        // 2000 CFM per 1000 RPM at 1000 RPM; 1 inH2O per (1000 RPM)^2.
        {1000.0, 120000.0, 1.0, 120000.0 * kC * kK * kPa / 0.5},
        // Twice the speed: twice the flow, four times the head.
        {2000.0, 240000.0, 4.0, 240000.0 * kC * 4.0 * kK * kPa / 0.5},
    };
    for (const FanLawCase& c : cases) {
        SCOPED_TRACE(c.N);
        Set(fan, FanEff001::RPM, c.N, true);
        Set(fan, Fan002::vol_flow_rate_in, c.Vi);
        Set(fan, Fan002::HEAD, c.H);
        Set(fan, Fan002::Power, c.Pw);
        ASSERT_EQ(fan.CalcResiduals(), 0);
        for (int row : {6, 7, 8}) EXPECT_NEAR(fan.GetResidual(row), 0.0, 1e-9 * c.Vi) << row;
    }
    // 3600 ft3/h of air against 1 inH2O at an efficiency of 0.5: 14.11 W.
    Set(fan, Fan002::vol_flow_rate_in, 3600.0);
    Set(fan, Fan002::HEAD, 1.0);
    Set(fan, Fan002::Power, 0.0);
    fan.CalcResiduals();
    EXPECT_NEAR(fan.GetResidual(7), 14.11, 0.005);
}

TEST_F(FanSpeedCurves, FanLawGuessesAndWhatTheyCannotDivideBy)
{
    FanEff001 fan;
    fan.SetErrLog(&log);
    AirFanLaws(fan);
    ASSERT_EQ(fan.LetCoefficients(), 0);
    Set(fan, FanEff001::RPM, 1500.0, true);
    Set(fan, Fan002::HEAD, 2.25, true);
    Var(fan, FanEff001::Hper1000).SetFixed(false);
    Var(fan, Fan002::vol_flow_rate_in).SetFixed(false);
    EXPECT_EQ(fan.SelfGuess(), 0);
    EXPECT_NEAR(Value(fan, Fan002::vol_flow_rate_in), 1500.0 * 60.0 * 2.0, 1e-9);
    EXPECT_NEAR(Value(fan, FanEff001::Hper1000), 2.25 / (1500.0 * 1500.0) * 1e6, 1e-12);

    // No speed: the stream's guesses only, no division by zero.
    FanEff001 still;
    still.SetErrLog(&log);
    AirFanLaws(still);
    ASSERT_EQ(still.LetCoefficients(), 0);
    Set(still, FanEff001::RPM, 0.0, true);
    Set(still, Fan002::HEAD, 1.0, true);
    Var(still, FanEff001::Hper1000).SetFixed(false);
    EXPECT_EQ(still.SelfGuess(), 0);
    EXPECT_FALSE(Var(still, FanEff001::Hper1000).Initialized);

    // No efficiency: the power row has no value and says so.
    Set(fan, FanEff001::EFFICIENCY, 0.0, true);
    EXPECT_EQ(fan.CalcResiduals(), -1);
    for (int i = 0; i < fan.GetResidualCount(); ++i) EXPECT_TRUE(std::isfinite(fan.GetResidual(i))) << i;
    EXPECT_TRUE(HasRow("Error!", "FanEff001::CalcResiduals | component 0 (type 93): EFFICIENCY 0.000000"));
}

// ---- FanEffMap001 -------------------------------------------------------------------

// A fan whose flow per 1000 RPM at no head, head per 1000 RPM, speed
// ratio and efficiency are known; the maps below are made from them.
constexpr double kV1000 = 2000.0, kS = 0.9, kEta = 0.6, kX = 1.0;

struct MapCase {
    const char* Name;
    bool SForm;
};

class FanMap : public FanSpeedCurves, public ::testing::WithParamInterface<MapCase> {
protected:
    // R form: curves at 1000 and 2000 RPM stator speed; at 1000 RPM the
    // flow at no head is kV1000 and at the head kX it is kS kV1000; the
    // power there gives kEta.
    std::string RMap()
    {
        const double Qa = kS * kV1000, c2 = (Qa - kV1000) / (kX * kX);
        const double Pa = Qa * 60.0 * kC * kX * kK * kPa / kEta;
        const std::string one = "R, 1000 !\nH, " + std::to_string(kV1000) + ", 0, " + Num(c2) + " !\nP, " + Num(Pa) +
                                " !\n";
        const std::string two = "R, 2000 !\nH, " + Num(2.0 * kV1000) + ", 0, " + Num(c2 / 4.0) + " !\nP, " +
                                Num(8.0 * Pa) + " !\n";
        return Write("map_r.txt", one + two);
    }
    // S form: a curve per head per 1000 RPM (1 and 3); flow against the
    // stator speed Q(N) = kS kV1000 N / 1000 (so Q(10) N / 10 = Q(N), a
    // speed ratio of 1), power against the flow through kEta at the head
    // of each curve at 1000 RPM.
    std::string SMap()
    {
        auto curve = [](double h1000) {
            const double q1 = kV1000 / 1000.0;
            const double p1 = 60.0 * kC * h1000 * kK * kPa / kEta;  // W per CFM at 1000 RPM
            return "S, " + Num(h1000) + " !\nH, 0, " + Num(q1) + " !\nP, 0, " + Num(p1) + " !\n";
        };
        return Write("map_s.txt", curve(1.0) + curve(3.0));
    }
    static std::string Num(double x)
    {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.12g", x);
        return buffer;
    }
};

TEST_P(FanMap, TheUpdateReturnsTheValuesTheMapWasMadeFrom)
{
    const MapCase& c = GetParam();
    FanEffMap001 fan;
    fan.SetErrLog(&log);
    AirFanLaws(fan);
    bool ok = false;
    fan.GetParameter(2, ok).Description = c.SForm ? SMap() : RMap();
    Set(fan, FanEffMap001::STATSPEED, 1000.0, true);
    Set(fan, FanEff001::Hper1000, 1.0, true);
    Var(fan, FanEff001::VOLP1000).SetFixed(false);
    Var(fan, FanEff001::EFFICIENCY).SetFixed(false);
    ASSERT_EQ(fan.LetCoefficients(), 0);
    EXPECT_EQ(fan.SRowRead(), c.SForm);
    EXPECT_EQ(fan.GetResidualCount(), 10);
    // The update writes both between solves.
    EXPECT_TRUE(Var(fan, FanEff001::VOLP1000).Fixed);
    EXPECT_TRUE(Var(fan, FanEff001::EFFICIENCY).Fixed);
    EXPECT_DOUBLE_EQ(fan.SpeedRatio(), 0.95);

    if (c.SForm) {
        // The speed is searched for the given flow: 1800 CFM at 1000 RPM.
        Set(fan, Fan002::vol_flow_rate_in, 60.0 * kV1000 * 0.9, true);
        Set(fan, FanEffMap001::STATSPEED, 700.0, true);
        Set(fan, Fan002::HEAD, 1.0);
    } else {
        // The head is searched for the flow at the head kX.
        Set(fan, Fan002::vol_flow_rate_in, 60.0 * kS * kV1000);
        Set(fan, Fan002::HEAD, 0.6);
    }
    EXPECT_EQ(fan.UpdateModel(0), 1);
    if (c.SForm) {
        // Q(N) = 2 N: 1800 CFM at 900 RPM stator speed; ratio 1; the head
        // per 1000 RPM of the curve read, 1 inH2O.
        EXPECT_NEAR(fan.SpeedRatio(), 1.0, 1e-3);
        EXPECT_NEAR(Value(fan, FanEff001::VOLP1000), kV1000, 1e-3 * kV1000);
        EXPECT_NEAR(Value(fan, FanEff001::EFFICIENCY), kEta, 1e-3 * kEta);
    } else {
        EXPECT_NEAR(fan.SpeedRatio(), kS, 1e-3 * kS);
        EXPECT_NEAR(Value(fan, FanEff001::VOLP1000), kV1000, 1e-9);
        EXPECT_NEAR(Value(fan, FanEff001::EFFICIENCY), kEta, 1e-3 * kEta);
        EXPECT_NEAR(Value(fan, FanEff001::Hper1000), kX * 1e6 / std::pow(kS * 1000.0, 2), 1e-3 * 1.2346);
    }
    bool okR = false;
    EXPECT_NEAR(fan.GetReducedVariable(FanEffMap001::RedEfficiency, okR).Value, Value(fan, FanEff001::EFFICIENCY),
                1e-12);
    EXPECT_NEAR(fan.GetReducedVariable(FanEffMap001::RedVolp1000, okR).Value, Value(fan, FanEff001::VOLP1000),
                1e-12);
}

INSTANTIATE_TEST_SUITE_P(Forms, FanMap, ::testing::Values(MapCase{"RForm", false}, MapCase{"SForm", true}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FanMap, NoSearchWithTheHeadGivenOrWithoutAGivenFlowOrPower)
{
    // R form with HEAD given: the map is read at HEAD / DP_Adj.
    FanEffMap001 r;
    r.SetErrLog(&log);
    AirFanLaws(r);
    bool ok = false;
    r.GetParameter(2, ok).Description = RMap();
    Set(r, FanEffMap001::STATSPEED, 1000.0, true);
    Set(r, Fan002::HEAD, 0.5, true);
    Set(r, Fan002::vol_flow_rate_in, 1.0);  // a flow the map would meet elsewhere
    ASSERT_EQ(r.LetCoefficients(), 0);
    r.UpdateModel(0);
    const double Qa = kV1000 + (kS * kV1000 - kV1000) * 0.25;
    EXPECT_NEAR(r.SpeedRatio(), Qa / kV1000, 1e-12);

    // Below the first curve's stator speed the first curve is scaled:
    // 500 RPM reads the 1000 RPM curve with d = 0.5.
    FanEffMap001 slow;
    slow.SetErrLog(&log);
    AirFanLaws(slow);
    slow.GetParameter(2, ok).Description = RMap();
    Set(slow, FanEffMap001::STATSPEED, 500.0, true);
    Set(slow, Fan002::HEAD, 0.5, true);
    ASSERT_EQ(slow.LetCoefficients(), 0);
    slow.UpdateModel(0);
    const double Pa = kS * kV1000 * 60.0 * kC * kX * kK * kPa / kEta;  // the 1000 RPM curve's power
    EXPECT_NEAR(slow.SpeedRatio(), Qa / kV1000, 1e-12);
    EXPECT_NEAR(Value(slow, FanEff001::VOLP1000), kV1000 * 0.5 / 500.0 * 1000.0, 1e-9);
    EXPECT_NEAR(Value(slow, FanEff001::EFFICIENCY), Qa * 0.5 * 60.0 * kC * 0.5 * kK * kPa / (Pa * 0.5), 1e-12);

    // S form with neither the flow nor the power given: the stator speed
    // stays.
    FanEffMap001 s;
    s.SetErrLog(&log);
    AirFanLaws(s);
    s.GetParameter(2, ok).Description = SMap();
    Set(s, FanEffMap001::STATSPEED, 750.0);
    Set(s, Fan002::HEAD, 1.0);
    Var(s, FanEff001::Hper1000).SetFixed(false);
    ASSERT_EQ(s.LetCoefficients(), 0);
    s.UpdateModel(0);
    EXPECT_NEAR(Value(s, FanEff001::VOLP1000), kV1000, 1e-6);
    EXPECT_NEAR(Value(s, FanEff001::Hper1000), 1.0 * 1e6 / (750.0 * 750.0), 1e-9);
}

TEST(FanMapTolerance, WidensWithTheUpdateCounter)
{
    const std::pair<int, double> cases[] = {{0, 0.001},  {20, 0.001}, {21, 0.005},
                                            {30, 0.005}, {31, 0.01},  {100, 0.01}};
    for (const auto& [counter, tolerance] : cases) EXPECT_DOUBLE_EQ(FanEffMap001::ToleranceAt(counter), tolerance) << counter;
}

TEST_F(FanMap, AStatorSpeedOfZeroKeepsTheMapValues)
{
    FanEffMap001 fan;
    fan.SetErrLog(&log);
    AirFanLaws(fan);
    bool ok = false;
    fan.GetParameter(2, ok).Description = RMap();
    Set(fan, FanEffMap001::STATSPEED, 0.0, true);
    Set(fan, Fan002::HEAD, 1.0, true);
    ASSERT_EQ(fan.LetCoefficients(), 0);
    EXPECT_EQ(fan.UpdateModel(0), 0);
    EXPECT_DOUBLE_EQ(Value(fan, FanEff001::VOLP1000), 2000.0);
    EXPECT_DOUBLE_EQ(Value(fan, FanEff001::EFFICIENCY), 0.5);
    EXPECT_DOUBLE_EQ(fan.SpeedRatio(), 0.95);
    EXPECT_TRUE(HasRow("Warning!", "FanEffMap001::UpdateModel | component 0 (type 94): the stator speed 0"));
}

TEST_F(FanMap, GuessesTheStatorSpeedFromTheRotorSpeed)
{
    FanEffMap001 fan;
    fan.SetErrLog(&log);
    AirFanLaws(fan);
    bool ok = false;
    fan.GetParameter(2, ok).Description = RMap();
    Set(fan, FanEff001::RPM, 950.0);
    Var(fan, FanEff001::RPM).SetInitialized(true);
    Set(fan, Fan002::HEAD, 1.0, true);
    ASSERT_EQ(fan.LetCoefficients(), 0);
    fan.SelfGuess();
    EXPECT_NEAR(Value(fan, FanEffMap001::STATSPEED), 1000.0, 1e-9);
}

// ---- Partials --------------------------------------------------------------------

struct PartialCase {
    const char* Name;
    int Type;
    int Substance;
};

class VarSpeedPartials : public FanSpeedCurves, public ::testing::WithParamInterface<PartialCase> {};

TEST_P(VarSpeedPartials, AnalyticRowsMatchCentralDifferences)
{
    const PartialCase& c = GetParam();
    std::unique_ptr<Fan002> fan;
    if (c.Type == FanPumpVarSpeed001::kTypeNumber) {
        auto p = std::make_unique<FanPumpVarSpeed001>();
        Pump(*p, Write("curves.txt", kMultiplierCurves), c.Substance);
        Set(*p, FanPumpVarSpeed001::RPM, 1500.0, true);
        Set(*p, Fan002::DP_Adj, 1.1);
        Set(*p, Fan002::HEAD, 8.0);
        if (c.Substance != 1) Set(*p, Fan002::W, 0.3);
        fan = std::move(p);
    } else {
        std::unique_ptr<FanEff001> f;
        if (c.Type == FanEffMap001::kTypeNumber) {
            auto m = std::make_unique<FanEffMap001>();
            bool ok = false;
            m->GetParameter(2, ok).Description = Write("map.txt", "R, 1000 !\nH, 2000, 0, -200 !\nP, 300, 100 !\n");
            f = std::move(m);
        } else {
            f = std::make_unique<FanEff001>();
        }
        f->SetErrLog(&log);
        AirFanLaws(*f);
        comptest::SetParam(*f, Fan002::Substance, c.Substance);
        if (c.Substance != 0) Set(*f, Fan002::W, 0.3);
        for (int i : std::vector<int>{Fan002::Power_Adj, Fan002::DP_Adj, Fan002::flow_Adj, FanEff001::EFFICIENCY, FanEff001::VOLP1000,
                      FanEff001::Hper1000})
            Var(*f, i).SetFixed(false);
        Set(*f, FanEff001::RPM, 1010.0);
        Set(*f, FanEff001::EFFICIENCY, 0.55);
        Set(*f, FanEff001::Hper1000, 0.9);
        Set(*f, Fan002::DP_Adj, 1.05);
        Set(*f, Fan002::vol_flow_rate_in, 118000.0);
        Set(*f, Fan002::HEAD, 0.95);
        Set(*f, Fan002::Power, 460.0);
        if (c.Type == FanEffMap001::kTypeNumber) Set(*f, FanEffMap001::STATSPEED, 1060.0);
        fan = std::move(f);
    }
    ASSERT_EQ(fan->LetCoefficients(), 0);
    // LetCoefficients fixed the map's records: free the ones the rows use.
    if (c.Type == FanEffMap001::kTypeNumber)
        for (int i : {FanEff001::EFFICIENCY, FanEff001::VOLP1000}) Var(*fan, i).SetFixed(false);
    comptest::ComponentHarness h(*fan);
    h.FreeAll();
    const comptest::PartialsOptions options = fantest::StreamPartialsOptions();
    const comptest::PartialsReport r = h.CheckPartials(options);
    EXPECT_TRUE(r.Ok) << r.Message;
    EXPECT_EQ(r.PartialRows, fan->GetResidualCount());
}

INSTANTIATE_TEST_SUITE_P(Classes, VarSpeedPartials,
                         ::testing::Values(PartialCase{"VarSpeedWater", 35, 1}, PartialCase{"VarSpeedGlycol", 35, 3},
                                           PartialCase{"FanEffAir", 93, 0},
                                           PartialCase{"FanEffGlycol", 93, 2}, PartialCase{"FanEffMapAir", 94, 0}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
