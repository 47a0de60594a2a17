// The air leak and the cabinet on their own: the leak's rows and its
// refitted coefficient between solves, the cabinet's leak out, in and none
// in the solved and the direct modes against hand balances, cooling and
// freezer states, the inlet humidity from a wet bulb, the zero-flow guards
// and the shared partials check on every mode.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "components/air/AirLeak.h"
#include "properties/aircoolant/OutsideLibProperties.h"
#include "tests/components/FanFamilyTest.h"
#include "tests/support/ComponentHarness.h"
#include "tests/support/ComponentRecords.h"
#include "tests/support/SystemRun.h"
#include "tests/support/TestSupport.h"
#include "tests/support/network/NetworkDoubles.h"

namespace {

using comptest::Set;
using comptest::SetParam;
using comptest::Value;
using comptest::Var;

using LeakCabinet = fantest::LoggedComponentTest;

// ---- AirLeak001 ---------------------------------------------------------------------

void LeakState(AirLeak001& leak, int dependence, bool given)
{
    // The record holds an integer and a double side by side. The integer picks the flow law: 0
    // squares the volume flow, 1 the mass flow.
    SetParam(leak, AirLeak001::CVDEPEND, dependence);
    // The energy row's heat ratio is the double of the same record: 1.
    bool ok = false;
    leak.GetParameter(AirLeak001::CVDEPEND, ok).Value = 1.0;
    // The state is consistent by design. POUT - PIN = 14.706 - 14.696 = 0.01 equals HEAD, and 1000
    // * 1000 * 1e-8 = 0.01 meets the volume flow law, so both residuals vanish with dependence 0.
    const std::pair<int, double> state[] = {
        {Fan002::mass_flow_rate, 74.0}, {Fan002::HEAD, 0.01},   {Fan002::Tin, 70.0},
        {Fan002::Tout, 70.5},           {Fan002::vol_flow_rate_in, 1000.0}, {AirLeak001::HeatGain, 5.0},
        {Fan002::PIN, 14.696},          {Fan002::POUT, 14.706}, {Fan002::W, 0.0078},
        {Fan002::vol_flow_rate_out, 1001.0}};
    for (const auto& [i, x] : state) Set(leak, i, x);
    // The coefficient has the value 1e-8 in either mode; the flag decides only whether it counts
    // as given or is refitted between solves.
    Set(leak, AirLeak001::FLOWCOEF, 1e-8, given);
}

// A given coefficient adds a fifth row, the flow law. A refitted one has four rows, because
// UpdateModel takes the coefficient from head and flow between solves instead.
TEST_F(LeakCabinet, LeakRowsFollowTheGivenCoefficient)
{
    const std::pair<bool, int> cases[] = {{true, 5}, {false, 4}};
    for (const auto& [given, rows] : cases) {
        SCOPED_TRACE(given);
        AirLeak001 leak;
        leak.SetErrLog(&log);
        LeakState(leak, 0, given);
        ASSERT_EQ(leak.LetCoefficients(), 0);
        EXPECT_EQ(leak.GetResidualCount(), rows);
        EXPECT_EQ(leak.CoefficientGiven(), given);
        // LetCoefficients fixes FLOWCOEF in both modes. A refitted coefficient is therefore also a
        // constant during a solve and moves only in UpdateModel.
        EXPECT_TRUE(Var(leak, AirLeak001::FLOWCOEF).Fixed);
        ASSERT_EQ(leak.CalcResiduals(), 0);
        // The pressures are in psi: POUT = PIN + HEAD.
        EXPECT_NEAR(leak.GetResidual(3), 0.01 + 14.696 - 14.706, 1e-12);
        if (given) {
            EXPECT_NEAR(leak.GetResidual(4), 1000.0 * 1000.0 * 1e-8 - 0.01, 1e-15);
            // With a given coefficient there is nothing to refit, so the first pass already asks
            // for no further solve, unlike the refitted mode, where it returns 1.
            EXPECT_EQ(leak.UpdateModel(0), 0);
            EXPECT_EQ(leak.UpdateModel(0), 0);
        }
    }
}

// The same state under the mass law leaves 74 * 74 * 1e-8 - 0.01 = -0.00994524. The volume law
// would leave 0 here, so the residual shows which flow the row squares.
TEST_F(LeakCabinet, LeakWithAMassFlowLawUsesTheMassFlow)
{
    AirLeak001 leak;
    leak.SetErrLog(&log);
    LeakState(leak, 1, true);
    ASSERT_EQ(leak.LetCoefficients(), 0);
    leak.CalcResiduals();
    EXPECT_NEAR(leak.GetResidual(4), 74.0 * 74.0 * 1e-8 - 0.01, 1e-15);
}

// UpdateModel refits the coefficient as HEAD / flow^2 and returns 1 while another solve is needed,
// 0 once the relative change is small enough. The calls share the last coefficient and a pass
// counter, so their order matters.
TEST_F(LeakCabinet, RefittedCoefficientNeedsTwoPassesAndStopsBelowOnePercent)
{
    AirLeak001 leak;
    leak.SetErrLog(&log);
    LeakState(leak, 0, false);
    ASSERT_EQ(leak.LetCoefficients(), 0);
    // Pass 1 compares with nothing; pass 2 with a flow 0.6 % off settles.
    EXPECT_EQ(leak.UpdateModel(0), 1);
    EXPECT_NEAR(Value(leak, AirLeak001::FLOWCOEF), 0.01 / 1e6, 1e-20);
    EXPECT_NEAR(leak.ReducedCoefficient(), 1e-8, 1e-20);
    // Going from 1000 to 1003 divides the coefficient by 1.006009, a change of about 0.6 %, which
    // settles.
    Set(leak, Fan002::vol_flow_rate_in, 1003.0);
    EXPECT_EQ(leak.UpdateModel(0), 0);
    EXPECT_NEAR(Value(leak, AirLeak001::FLOWCOEF), 0.01 / (1003.0 * 1003.0), 1e-20);
    // A change of 1.5 % asks for another solve.
    Set(leak, Fan002::vol_flow_rate_in, 1010.5);
    // The comparison is with the coefficient of the pass before: (1003 / 1010.5)^2 is about
    // 0.9852, hence the change of 1.5 %. The settled result of pass 2 does not stop a later pass
    // from asking again.
    EXPECT_EQ(leak.UpdateModel(0), 1);
    // A new run compares with nothing again.
    leak.ClearUpdateCounter();
    // The flow has not moved since the last pass, so the refit gives the same coefficient. The 1
    // comes from the cleared counter alone.
    EXPECT_EQ(leak.UpdateModel(0), 1);
}

// Two edge cases of HEAD / flow^2: a zero head gives a coefficient of zero, where a relative
// change would divide by zero, and a zero flow would divide the head itself by zero.
TEST_F(LeakCabinet, NoHeadSettlesAndNoFlowKeepsTheCoefficient)
{
    AirLeak001 leak;
    leak.SetErrLog(&log);
    LeakState(leak, 0, false);
    Set(leak, Fan002::HEAD, 0.0);
    ASSERT_EQ(leak.LetCoefficients(), 0);
    // A coefficient of 0 against the start of 0: no relative change to
    // take, the absolute one is nothing.
    EXPECT_EQ(leak.UpdateModel(0), 0);
    EXPECT_EQ(Value(leak, AirLeak001::FLOWCOEF), 0.0);
    EXPECT_EQ(leak.UpdateModel(0), 0);

    // Restoring the head first gives a nonzero coefficient, 0.01 / 1e6 = 1e-8. Only then can the
    // next check tell a kept coefficient from one reset to zero.
    Set(leak, Fan002::HEAD, 0.01);
    leak.UpdateModel(0);
    const double k = Value(leak, AirLeak001::FLOWCOEF);
    Set(leak, Fan002::vol_flow_rate_in, 0.0);
    // Without flow the pass returns 0 and logs a warning, so the iteration ends with the last
    // usable coefficient and not with an infinite one.
    EXPECT_EQ(leak.UpdateModel(0), 0);
    EXPECT_EQ(Value(leak, AirLeak001::FLOWCOEF), k);
    EXPECT_TRUE(std::isfinite(leak.ReducedCoefficient()));
    EXPECT_TRUE(HasRow("Warning!", "AirLeak001::UpdateModel | component 0 (type 56): no flow through the leak"));
}

TEST_F(LeakCabinet, LeakGuessesTheCoefficientAndAPressureInRange)
{
    AirLeak001 leak;
    leak.SetErrLog(&log);
    LeakState(leak, 0, false);
    // An inlet pressure of 3 psi is out of range for the guess, which replaces it with 14.6. PIN
    // is left out of the list fixed below, so it stays a free variable.
    Set(leak, Fan002::PIN, 3.0);
    for (int i : {Fan002::vol_flow_rate_in, Fan002::Tin, Fan002::W, Fan002::HEAD}) Var(leak, i).SetFixed(true);
    ASSERT_EQ(leak.LetCoefficients(), 0);
    leak.SelfGuess();
    EXPECT_DOUBLE_EQ(Value(leak, Fan002::PIN), 14.6);
    EXPECT_NEAR(Value(leak, AirLeak001::FLOWCOEF), 0.01 / 1e6, 1e-20);
    EXPECT_NEAR(leak.ReducedCoefficient(), 1e-8, 1e-20);
}

// ---- Cabinet001 ---------------------------------------------------------------------

// ASHRAE Fundamentals, psychrometrics: ideal-gas moist air on the 0 F datum.
double AirVolume(double T, double W, double P) { return 0.370486 * (T + 459.67) * (1.0 + 1.607858 * W) / P; }
double AirEnthalpy(double T, double W) { return 0.240 * T + W * (1061.0 + 0.444 * T); }

// Writes the parameters and the fixed inputs of a cabinet with Substance 0. Tests that need
// another substance or inlet value must overwrite it after this call and before LetCoefficients. A
// positive dpLeak drives air out, a negative one drives room air in.
void CabinetRecords(Cabinet001& c, double dpLeak, double tin = -10.0, double tamb = 80.0)
{
    SetParam(c, Cabinet001::Substance, 0);
    SetParam(c, Cabinet001::U, 0.05);
    SetParam(c, Cabinet001::A, 60.0);
    SetParam(c, Cabinet001::Cv, 50.0);
    SetParam(c, Cabinet001::Volrefe_Refe, 100.0);
    SetParam(c, Cabinet001::DPrefe, 0.1);
    // The wet bulb must stay below the room's dry bulb: 67 F serves the 80 F room, while a 20 F
    // room gets min(67, 18) = 18 F.
    const std::pair<int, double> given[] = {{Cabinet001::DPleak, dpLeak}, {Cabinet001::TIN, tin},
                                            {Cabinet001::PIN, 14.696},    {Cabinet001::HUM_IN, 0.0004},
                                            {Cabinet001::Ma_IN, 300.0},   {Cabinet001::TAMB, tamb},
                                            {Cabinet001::TWB_AMB, std::min(67.0, tamb - 2.0)}};
    for (const auto& [i, x] : given) Set(c, i, x, true);
}

// The free unknowns of the solved mode.
const std::vector<int> kCabinetUnknowns = {Cabinet001::vol_flow_rate_in, Cabinet001::TOUT, Cabinet001::POUT,
                                           Cabinet001::HUM_OUT, Cabinet001::Ma_OUT, Cabinet001::vol_flow_rate_out,
                                           Cabinet001::Q};

struct LeakCase {
    const char* Name;
    double DPleak;
};

// LeakCabinet is already a gtest fixture and supplies the log, so only the parameter interface is
// mixed in.
class CabinetLeak : public LeakCabinet, public ::testing::WithParamInterface<LeakCase> {};

// The solved mode iterates seven residuals from a guess, and the direct mode finds the same outlet
// without them. The two are compared first, then the solved values are put against balances
// written out independently.
TEST_P(CabinetLeak, SolvedAndDirectModesMeetTheHandBalances)
{
    const LeakCase& lc = GetParam();
    Cabinet001 solved;
    solved.SetErrLog(&log);
    CabinetRecords(solved, lc.DPleak);
    ASSERT_EQ(solved.LetCoefficients(), 0);
    // Seven rows match the seven entries of kCabinetUnknowns, which keeps the system square once
    // those are freed.
    ASSERT_EQ(solved.GetResidualCount(), 7);
    // For air the pressure differences are in inH2O while PIN and POUT are in psi; 0.03613 psi per
    // inH2O converts them.
    EXPECT_NEAR(solved.HeadFactor(), 0.03613, 1e-15);
    // The factor 3600 is 60^2: the reference flow of 100 CFM is 6000 ft3/h, and the coefficient
    // applies to a flow in ft3/h squared. The value is 0.1 / 3.6e7.
    EXPECT_NEAR(solved.DropCoefficient(), 0.1 / (100.0 * 100.0 * 3600.0), 1e-20);
    ASSERT_EQ(solved.SelfGuess(), 0);
    comptest::ComponentHarness h(solved);
    ASSERT_TRUE(h.Free(kCabinetUnknowns)) << h.Message();
    ASSERT_TRUE(h.Solve(1e-3));

    Cabinet001 direct;
    direct.SetErrLog(&log);
    CabinetRecords(direct, lc.DPleak);
    // The mode has to be chosen before LetCoefficients, since that call computes the outlet in the
    // direct mode. No residuals remain, and the unknowns come back fixed with their results.
    direct.SetReducedMode(1);
    ASSERT_EQ(direct.LetCoefficients(), 0);
    EXPECT_EQ(direct.GetResidualCount(), 0);
    for (int i : kCabinetUnknowns) EXPECT_TRUE(Var(direct, i).Fixed) << i;
    // The direct pass stops within 0.1 F.
    EXPECT_NEAR(Value(direct, Cabinet001::TOUT), Value(solved, Cabinet001::TOUT), 0.1);
    EXPECT_NEAR(Value(direct, Cabinet001::Ma_OUT), Value(solved, Cabinet001::Ma_OUT), 1e-3);
    EXPECT_NEAR(Value(direct, Cabinet001::HUM_OUT), Value(solved, Cabinet001::HUM_OUT), 1e-8);
    EXPECT_NEAR(Value(direct, Cabinet001::POUT), Value(solved, Cabinet001::POUT), 1e-6);

    // By hand with the handbook formulas: the dry air, the water and the
    // energy of the leak, out at the outlet state or in at the room's.
    const double To = Value(solved, Cabinet001::TOUT), Wo = Value(solved, Cabinet001::HUM_OUT);
    const double Po = Value(solved, Cabinet001::POUT), mo = Value(solved, Cabinet001::Ma_OUT);
    // Cv times the root of the leak pressure is a volume flow: 50 * sqrt(0.04) = 10 ft3/h.
    // Dividing by the outlet volume, about 11.4 ft3/lb when leaking out, gives near 0.87 lb/h. The
    // outlet volume serves both directions.
    const double vo = AirVolume(To, Wo, Po), leak = 50.0 * std::sqrt(std::fabs(lc.DPleak)) / vo;
    // The sign turns round here: a positive DPleak is a loss of mass flow, a negative one a gain.
    const double gained = lc.DPleak < 0.0 ? leak : lc.DPleak > 0.0 ? -leak : 0.0;
    EXPECT_NEAR(mo - 300.0, gained, 2e-3 * leak + 1e-9);
    // Wa is the humidity ratio of the room at 80 F dry bulb and 67 F wet bulb. Q is U * A * (TAMB
    // - TIN) = 0.05 * 60 * 90 = 270, driven by the inlet temperature and not the outlet's.
    const double Wa = 0.011166, ha = AirEnthalpy(80.0, Wa), Q = 270.0;
    // Air leaking in brings the room's humidity, air leaking out takes the inlet's 0.0004 along. A
    // leak out therefore changes the water flow but leaves the outlet humidity ratio at 0.0004.
    const double water = 0.0004 * 300.0 + (gained > 0.0 ? gained * Wa : 0.0) - (gained < 0.0 ? -gained * 0.0004 : 0.0);
    EXPECT_NEAR(Wo * mo, water, 2e-6);
    EXPECT_NEAR(Value(solved, Cabinet001::Q), Q, 1e-6);
    const double energyIn = 300.0 * AirEnthalpy(-10.0, 0.0004) + Q + (gained > 0.0 ? gained * ha : 0.0);
    // Leaving, the leak takes the outlet state with it.
    const double ho = gained < 0.0 ? energyIn / 300.0 : energyIn / mo;
    EXPECT_NEAR(AirEnthalpy(To, Wo), ho, 0.005);
    // The flow pressure drop of 0.1 inH2O at 100 CFM.
    const double cfm = Value(solved, Cabinet001::vol_flow_rate_out) / 60.0;
    EXPECT_NEAR(14.696 - Po, 0.03613 * 0.1 * cfm * cfm / 1e4, 1e-9);

    // SCFMGAIN and TWB_OUT are not among the solved unknowns, so they are read only after
    // ProcessOutputs. The gain keeps its sign and is negative for a leak out.
    solved.ProcessOutputs();
    EXPECT_NEAR(Value(solved, Cabinet001::SCFMGAIN), (mo - 300.0) / 4.4987058, 1e-9);
    EXPECT_LT(Value(solved, Cabinet001::TWB_OUT), To + 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Leaks, CabinetLeak,
                         ::testing::Values(LeakCase{"Out", 0.04}, LeakCase{"In", -0.04}, LeakCase{"None", 0.0}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(LeakCabinet, CabinetLosingHeatSolves)
{
    // Air at 40 F through a cabinet in a 20 F room: a heat loss, and an
    // outlet colder than the inlet, solve.
    Cabinet001 c;
    c.SetErrLog(&log);
    CabinetRecords(c, 0.0, 40.0, 20.0);
    ASSERT_EQ(c.LetCoefficients(), 0);
    c.SelfGuess();
    comptest::ComponentHarness h(c);
    ASSERT_TRUE(h.Free(kCabinetUnknowns)) << h.Message();
    ASSERT_TRUE(h.Solve(1e-3));
    // U * A * (TAMB - TIN) = 3 * (20 - 40) = -60: a negative Q is heat leaving the air. It cools
    // the outlet by about 0.8 F.
    EXPECT_NEAR(Value(c, Cabinet001::Q), -0.05 * 60.0 * 20.0, 1e-6);
    EXPECT_LT(Value(c, Cabinet001::TOUT), 40.0);
    EXPECT_NEAR(Value(c, Cabinet001::QTOT), -60.0, 0.05);
    // The lower bounds must leave room for a loss. A bound of 0 on Q would shut out the -60 found
    // above.
    EXPECT_LT(Var(c, Cabinet001::Q).Lower, -1e19);
    EXPECT_LE(Var(c, Cabinet001::TOUT).Lower, -1000.0);
}

// With no inlet flow the direct mode skips the balances, which would divide by the mass flow. The
// outlet repeats the inlet temperature and humidity, its flow is zero even with a leak pressure
// drawing air in, and a warning is logged.
TEST_F(LeakCabinet, CabinetWithoutInletFlowPassesTheInletStateOn)
{
    Cabinet001 c;
    c.SetErrLog(&log);
    CabinetRecords(c, -0.04);
    Set(c, Cabinet001::Ma_IN, 0.0, true);
    c.SetReducedMode(1);
    ASSERT_EQ(c.LetCoefficients(), 0);
    EXPECT_DOUBLE_EQ(Value(c, Cabinet001::TOUT), -10.0);
    EXPECT_DOUBLE_EQ(Value(c, Cabinet001::HUM_OUT), 0.0004);
    EXPECT_DOUBLE_EQ(Value(c, Cabinet001::Ma_OUT), 0.0);
    EXPECT_TRUE(HasRow("Warning!", "Cabinet001::Calculate | component 0 (type 82): no inlet flow"));
}

TEST_F(LeakCabinet, CabinetPortsAndUnits)
{
    Cabinet001 c;
    // Starting from -1, which is no variable index, an ID that the call fails to write shows up in
    // the comparison.
    int m = -1, p = -1, t = -1, w = -1;
    EXPECT_EQ(c.GetInPortIDs(0, m, p, t, w), 0);
    EXPECT_EQ((std::vector<int>{m, p, t, w}), (std::vector<int>{5, 2, 1, 3}));
    EXPECT_EQ(c.GetOutPortIDs(0, m, p, t, w), 0);
    EXPECT_EQ((std::vector<int>{m, p, t, w}), (std::vector<int>{11, 8, 7, 9}));
    // The cabinet has a single inlet port, number 0; asking for the next one returns -1.
    EXPECT_EQ(c.GetInPortIDs(1, m, p, t, w), -1);
    bool ok = false;
    // The leak's arithmetic takes Cv in ft3/h per inH2O^0.5, and its record
    // says so.
    EXPECT_NE(c.GetParameter(Cabinet001::Cv, ok).Description.find("[ft3/h/inH2O^0.5]"), std::string::npos);
    // The blank at the end of the key is part of it, and the comparison is exact.
    EXPECT_EQ(c.GetSolvVariable(Cabinet001::SCFMGAIN, ok).Key, "SCFMGAIN ");
    // A coolant counts its pressure differences in psi.
    Cabinet001 water;
    water.SetErrLog(&log);
    // An inlet of 50 F replaces the default of -10 F, at which water would be frozen.
    CabinetRecords(water, 0.0, 50.0);
    SetParam(water, Cabinet001::Substance, 1);
    ASSERT_EQ(water.LetCoefficients(), 0);
    EXPECT_DOUBLE_EQ(water.HeadFactor(), 1.0);
}

// A given wet bulb with HUM_IN left free in the system file solves as the
// same humidity given.
TEST(CabinetSystem, AWetBulbInputSolvesAsItsHumidityGiven)
{
    // Each run gets its own working directory, so the control file and the log of one run cannot
    // reach the other. The checks are EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    auto run = [](const std::string& text) {
        miratest::ScopedWorkDir dir;
        miratest::WriteFile(dir.Path() / "system.sys", text);
        comptest::WriteControlFile("system.sys", "");
        comptest::SystemRunner runner;
        const comptest::SystemRun r = runner.Run();
        EXPECT_EQ(r.Built, 0) << miratest::ReadFile("SysErrLog.htm");
        EXPECT_EQ(r.Allocated, 0) << miratest::ReadFile("SysErrLog.htm");
        EXPECT_EQ(r.Status, "P") << miratest::ReadFile("SysErrLog.htm");
        // The order matters to the caller: index 0 is HUM_IN, which is compared with the property
        // layer's humidity on its own.
        return std::vector<double>{runner.Value(0, Cabinet001::HUM_IN), runner.Value(0, Cabinet001::TOUT),
                                   runner.Value(0, Cabinet001::HUM_OUT), runner.Value(0, Cabinet001::Ma_OUT)};
    };
    std::string text = miratest::ReadFile(miratest::Fixture("components/Cabinet001.sys"));
    // A wet bulb of -11 F at -10 F: a humidity ratio the property layer
    // gives.
    const double w = HumidityToW(14.696, -10.0, -11.0);
    ASSERT_GT(w, 0.0);
    // Requiring the text to be found guards against a changed fixture, where a replacement that
    // did nothing would leave both runs alike.
    auto replace = [&text](const std::string& from, const std::string& to) {
        const auto at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    // std::to_string keeps six decimals, so this run sees w rounded by up to 5e-7. The 1e-6 in the
    // final comparison leaves room for that.
    replace("V\t3\ti\tHUM_IN\t0\ty\t0.0004", "V\t3\ti\tHUM_IN\t0\ty\t" + std::to_string(w));
    const std::vector<double> given = run(text);
    // The search text has to repeat the number exactly as the first replacement wrote it. HUM_IN
    // then loses its value and input mark while TWB_IN gains both, so the number of given inputs
    // stays the same.
    replace("V\t3\ti\tHUM_IN\t0\ty\t" + std::to_string(w), "V\t3\tr\tHUM_IN\t0\ty");
    replace("V\t4\to\tTWB_IN\t0\ty", "V\t4\ti\tTWB_IN\t0\ty\t-11");
    const std::vector<double> fromWetBulb = run(text);
    ASSERT_EQ(given.size(), fromWetBulb.size());
    EXPECT_NEAR(fromWetBulb[0], w, 1e-9);
    for (std::size_t i = 0; i < given.size(); ++i) EXPECT_NEAR(fromWetBulb[i], given[i], 1e-6 + 1e-6 * std::fabs(given[i])) << i;
}

// ---- Partials --------------------------------------------------------------------

struct CabinetPartialCase {
    const char* Name;
    double DPleak;
    int Substance;
};

class CabinetPartials : public LeakCabinet, public ::testing::WithParamInterface<CabinetPartialCase> {};

TEST_P(CabinetPartials, AnalyticRowsMatchCentralDifferences)
{
    const CabinetPartialCase& c = GetParam();
    Cabinet001 cab;
    cab.SetErrLog(&log);
    // A cooler at 30 F rather than the freezer: the humidity steps of the
    // enthalpy (5e-4) would cross saturation near -10 F.
    CabinetRecords(cab, c.DPleak, c.Substance == 0 ? 30.0 : 40.0);
    comptest::SetParam(cab, Cabinet001::Substance, c.Substance);
    // At 30 F air saturates near 0.0034, so 0.002 plus a step of 5e-4 stays below it. At -10 F
    // saturation is near 0.00046, and 0.0004 plus the same step would pass it.
    Set(cab, Cabinet001::HUM_IN, c.Substance == 0 ? 0.002 : 0.3, true);
    ASSERT_EQ(cab.LetCoefficients(), 0);
    cab.SelfGuess();
    // Off the solution, so that every term counts.
    const std::pair<int, double> state[] = {{Cabinet001::TOUT, c.Substance == 0 ? 33.0 : 41.0},
                                            {Cabinet001::HUM_OUT, c.Substance == 0 ? 0.0021 : 0.3},
                                            {Cabinet001::Ma_OUT, 301.0},
                                            {Cabinet001::POUT, 14.69},
                                            {Cabinet001::Q, 250.0}};
    // The state goes in after SelfGuess, which would otherwise replace these values with its
    // guesses.
    for (const auto& [i, x] : state) Set(cab, i, x);
    comptest::ComponentHarness h(cab);
    // The inlet state too: its rows are differentiated as well.
    std::vector<int> columns = kCabinetUnknowns;
    for (int i : {Cabinet001::TIN, Cabinet001::PIN, Cabinet001::HUM_IN, Cabinet001::Ma_IN}) {
        // CabinetRecords fixed the inlet variables, so they are released before they join the
        // columns. That makes eleven columns against seven rows, which suits a check of partials
        // but not a solve.
        Var(cab, i).SetFixed(false);
        columns.push_back(i);
    }
    ASSERT_TRUE(h.Free(columns)) << h.Message();
    // Single-precision moist-air properties.
    comptest::PartialsOptions options;
    // A float carries about seven digits, so small steps would drown the differences in rounding.
    // The wide steps below and this loose tolerance go together.
    options.RelTol = 2e-3;
    options.AbsTol = 1e-6;
    options.RelStep = 1e-3;
    options.MinStep = 1e-4;
    for (int v : {Cabinet001::TIN, Cabinet001::TOUT}) options.Forward.push_back({v, 0.1, {}});
    for (int v : {Cabinet001::PIN, Cabinet001::POUT}) options.Forward.push_back({v, 0.1, {}});
    for (int v : {Cabinet001::HUM_IN, Cabinet001::HUM_OUT}) options.Forward.push_back({v, 5e-4, {}});
    // Only a leak in brings the room's humidity into the water row, so the other cases need no
    // restated row.
    if (c.DPleak < 0.0) {
        // The room's humidity follows PIN through the outside pressure; the
        // water row leaves that out.
        options.Restated.push_back({5,
                                    [](Component001& k) {
                                        // The outside pressure is PIN - f * DPleak, here 14.696 +
                                        // 0.03613 * 0.04, about 14.6974 psi for air. PIN is
                                        // written as a number so that stepping the variable leaves
                                        // Wa alone.
                                        const double f = dynamic_cast<Cabinet001&>(k).HeadFactor();
                                        const double Wa = MoistAirProperty(80.0, 67.0, 14.696 + f * 0.04, 7, 3);
                                        const double mi = Value(k, Cabinet001::Ma_IN), mo = Value(k, Cabinet001::Ma_OUT);
                                        // The water row by hand: water out, less water in, less
                                        // the leak's mass gain times the room's humidity.
                                        return Value(k, Cabinet001::HUM_OUT) * mo - Value(k, Cabinet001::HUM_IN) * mi -
                                               (mo - mi) * Wa;
                                    },
                                    "the room's humidity at its pressure is taken as a constant"});
    }
    const comptest::PartialsReport r = h.CheckPartials(options);
    EXPECT_TRUE(r.Ok) << r.Message;
    // Also counts the rows, so that a row without partials cannot pass unnoticed; the restated row
    // is among the seven.
    EXPECT_EQ(r.PartialRows, 7);
}

INSTANTIATE_TEST_SUITE_P(Modes, CabinetPartials,
                         ::testing::Values(CabinetPartialCase{"LeakOut", 0.04, 0}, CabinetPartialCase{"LeakIn", -0.04, 0},
                                           CabinetPartialCase{"NoLeak", 0.0, 0},
                                           CabinetPartialCase{"GlycolLeakIn", -0.04, 3}),
                         [](const auto& info) { return std::string(info.param.Name); });

struct LeakPartialCase {
    const char* Name;
    int Dependence;
    bool Given;
};

class LeakPartials : public LeakCabinet, public ::testing::WithParamInterface<LeakPartialCase> {};

TEST_P(LeakPartials, AnalyticRowsMatchCentralDifferences)
{
    const LeakPartialCase& c = GetParam();
    AirLeak001 leak;
    leak.SetErrLog(&log);
    LeakState(leak, c.Dependence, c.Given);
    ASSERT_EQ(leak.LetCoefficients(), 0);
    comptest::ComponentHarness h(leak);
    // This follows LetCoefficients because that call fixes FLOWCOEF in either mode.
    h.FreeAll();
    const comptest::PartialsOptions options = fantest::StreamPartialsOptions();
    const comptest::PartialsReport r = h.CheckPartials(options);
    EXPECT_TRUE(r.Ok) << r.Message;
    // The refitted mode has no flow law row, hence four rows instead of five.
    EXPECT_EQ(r.PartialRows, c.Given ? 5 : 4);
}

INSTANTIATE_TEST_SUITE_P(Modes, LeakPartials,
                         ::testing::Values(LeakPartialCase{"VolumeLaw", 0, true}, LeakPartialCase{"MassLaw", 1, true},
                                           LeakPartialCase{"Refitted", 0, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
