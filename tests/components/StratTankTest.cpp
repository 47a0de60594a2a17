// The stratified heat-pump water-heater tank and the phase-change-material
// tank as MiraSys steps them: each batch run is one time step, made by the
// network's step driver after the solve (the run flag, NextStep, the repeat
// request a heat-pump start raises and the no-solve flag while it is off).
// Results are checked against the tank's energy balance worked out by hand
// with water's properties, and against the control rules run by run.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "base/ProgramState.h"
#include "components/storage/PCMMaterial.h"
#include "components/storage/StratTank.h"
#include "network/ComponentFactory.h"
#include "tests/components/TankByHand.h"
#include "tests/support/SystemRun.h"
#include "tests/support/TestSupport.h"

namespace {

using comptest::SystemRunner;
using tankhand::Cell;
using tankhand::ToC;
using tankhand::ToF;
using S = StratTank001;

constexpr double kGallonFt3 = 231.0 / 1728.0;
constexpr double kVolume = 50.0 * kGallonFt3;  // the fixtures' 50-gallon tank [ft3]

// A tank system file of the fixtures, changed row by row, run under the
// control-file run of MiraSys in a folder of its own.
class TankSystem {
public:
    explicit TankSystem(const std::string& fixture) : text_(miratest::ReadFile(miratest::Fixture("components/" + fixture))) {}

    void Param(int index, double value, const std::string& bounds = "")
    {
        ASSERT_TRUE(tankhand::SetParameterRow(text_, index, value, bounds)) << index;
    }
    void Var(int index, double value) { ASSERT_TRUE(comptest::SetSystemValue(text_, 0, index, value)) << index; }
    // Asks for variable `index` in the output file.
    void Report(int index)
    {
        std::istringstream in(text_);
        std::string out, line;
        const std::string head = "V\t" + std::to_string(index) + "\t";
        while (std::getline(in, line)) {
            if (line.rfind(head, 0) == 0) {
                std::vector<std::string> f;
                std::stringstream fields(line);
                for (std::string x; std::getline(fields, x, '\t');) f.push_back(x);
                f[5] = "y";
                line.clear();
                for (const std::string& x : f) line += x + "\t";
            }
            out += line + "\n";
        }
        text_ = out;
    }
    // One batch row per run: the records `inputs` ("P 42", "V 6") take the
    // values of each row.
    void Batch(const std::vector<std::string>& inputs, const std::vector<std::vector<double>>& rows)
    {
        std::ostringstream dat;
        dat << "steps of the tank !\nN\t" << rows.size() << "\t!\n";
        dat.precision(12);
        for (const auto& r : rows) {
            for (double x : r) dat << x << '\t';
            dat << '\n';
        }
        batch_ = dat.str();
        text_ += "B\tsteps.dat";
        for (const std::string& in : inputs) {
            std::istringstream s(in);
            std::string kind;
            int index = 0;
            s >> kind >> index;
            text_ += "\t0\t" + kind + "\t" + std::to_string(index);
        }
        text_ += "\t!\n";
    }
    // Runs the system; the output rows, one per run.
    std::vector<std::map<std::string, std::string>> Run()
    {
        miratest::WriteFile(dir_.Path() / "system.sys", text_);
        if (!batch_.empty()) miratest::WriteFile(dir_.Path() / "steps.dat", batch_);
        comptest::WriteControlFile("system.sys", "");
        runner_ = std::make_unique<SystemRunner>();
        run_ = runner_->Run();
        log_ = miratest::ReadFile("SysErrLog.htm");
        return comptest::OutputRows(miratest::ReadFile("Out.xls"));
    }
    const comptest::SystemRun& Result() const { return run_; }
    const std::string& Log() const { return log_; }
    StratTank001& Tank() { return dynamic_cast<StratTank001&>(*runner_->Network().GetComponent(0)); }
    double Value(int index) { return runner_->Value(0, index); }

private:
    miratest::ScopedWorkDir dir_;
    std::string text_;
    std::string batch_;
    std::unique_ptr<SystemRunner> runner_;
    comptest::SystemRun run_;
    std::string log_;
};

TEST(StratTank, TheHeaderNamesTheFileAndAStartingHeatPumpHeatsTheStepOnce)
{
    const std::string header = miratest::ReadFile(comptest::SourcePath("components/storage/StratTank.h"));
    EXPECT_NE(header.find("tests/fixtures/components/StratTank001.sys"), std::string::npos);
    EXPECT_NE(header.find("StratTank001 (type 73)"), std::string::npos);
    ASSERT_NE(FindComponentType(73), nullptr);
    EXPECT_STREQ(FindComponentType(73)->ClassName, "StratTank001");

    TankSystem sys("StratTank001.sys");
    const auto rows = sys.Run();
    ASSERT_EQ(sys.Result().Built, 0) << sys.Log();
    ASSERT_EQ(sys.Result().Status, "P");
    ASSERT_EQ(rows.size(), 1u);
    // The start repeated the run: one step of 600 s with the heat pump's
    // 10000 Btu/h, from the 100 F start (a second step from the state the
    // first attempt left would show twice the rise).
    const tankhand::Water w = tankhand::WaterAt(kVolume, 100.0, 50.0);
    const double rise = 10000.0 * tankhand::kJPerBtu / 3600.0 * 600.0 / (w.m * w.c) * 1.8;  // F at the end
    EXPECT_NEAR(sys.Value(S::TotTime), 600.0 / 3600.0, 1e-12);
    EXPECT_NEAR(Cell(rows[0], "0:QhpUsed"), 10000.0, 1e-6);
    // The mean over the step of a linear rise is half the end rise.
    EXPECT_NEAR(Cell(rows[0], "0:TAVG"), 100.0 + rise / 2.0, 0.002);
    EXPECT_TRUE(sys.Tank().HeatPumpOn());
    EXPECT_EQ(sys.Tank().GetRepeatRequest(), 0);
}

TEST(StratTank, HeatPumpCyclesWithItsRepeatAndNoSolveFlags)
{
    // Six steps of 600 s: the heat pump starts at 100 F and heats until the
    // sensor passes HPTset 125 F, then stays off.
    TankSystem sys("StratTank001.sys");
    sys.Param(S::HPBand, 5.0);
    sys.Var(S::Qhp, 40000.0);
    sys.Batch({"V 6"}, std::vector<std::vector<double>>(6, {40000.0}));
    const auto rows = sys.Run();
    // Runs the tank lets the framework skip are not solved: W at worst.
    ASSERT_EQ(sys.Result().Status.size(), 6u);
    EXPECT_EQ(sys.Result().Status.find('F'), std::string::npos) << sys.Log();
    const tankhand::Water w = tankhand::WaterAt(kVolume, 100.0, 50.0);
    int stopped = -1;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        EXPECT_NEAR(Cell(rows[k], "0:TotTime"), (k + 1) * 600.0 / 3600.0, 1e-6) << k;
        if (Cell(rows[k], "0:QhpUsed") == 0.0 && stopped < 0) stopped = static_cast<int>(k);
        // Once off it stays off: nothing cools the tank.
        EXPECT_NEAR(Cell(rows[k], "0:QhpUsed"), stopped < 0 ? 40000.0 : 0.0, 1e-6) << k;
    }
    // 40000 Btu/h heats the tank by about 16 F per step; the sensor, the
    // bottom layer, passes 125 F in a later step than the mean.
    const double perStep = 40000.0 * tankhand::kJPerBtu / 3600.0 * 600.0 / (w.m * w.c) * 1.8;
    EXPECT_NEAR(perStep, 16.1, 0.2);
    ASSERT_GE(stopped, 2);
    EXPECT_GT(Cell(rows[static_cast<std::size_t>(stopped)], "0:TNOD3"), 125.0);
    EXPECT_NEAR(Cell(rows[0], "0:TAVG"), 100.0 + perStep / 2.0, 0.01);
    EXPECT_FALSE(sys.Tank().HeatPumpOn());
    EXPECT_EQ(sys.Tank().GetRunning(), 1) << "the tank never ends a batch";
    // Off after having run: the framework may skip the next solve.
    EXPECT_EQ(sys.Tank().GetDirectStep(), 1);

    // Hot from the start the heat pump never runs, and the solves go on.
    TankSystem hot("StratTank001.sys");
    for (int i = 0; i < 4; ++i) hot.Var(S::TNOD0 + i, 130.0);
    hot.Var(S::TAVG, 130.0);
    hot.Batch({"V 6"}, std::vector<std::vector<double>>(3, {40000.0}));
    const auto hotRows = hot.Run();
    ASSERT_EQ(hot.Result().Status, "PPP") << hot.Log();
    for (const auto& r : hotRows) EXPECT_EQ(Cell(r, "0:QhpUsed"), 0.0);
    EXPECT_EQ(hot.Tank().GetDirectStep(), 0);
}

// A tank drawing 600 lb/h whose supply starts just below TNODRAW.
void DrawTank(TankSystem& sys, double noDraw, double reDraw)
{
    for (int i = 0; i < 4; ++i) sys.Var(S::TNOD0 + i, 99.9);
    sys.Var(S::TAVG, 99.9);
    sys.Var(S::MW_use, 600.0);
    sys.Param(S::TNODRAW, noDraw);
    sys.Param(S::TREDRAW, reDraw);
}

TEST(StratTank, TheDrawStopsBelowTNODRAWAndResumesAtTREDRAW)
{
    TankSystem sys("StratTank001.sys");
    DrawTank(sys, 100.0, 120.0);
    // The upper element recovers the top (the heat pump stays off: a start
    // would make the first step twice).
    sys.Param(S::HPTset, 50.0);
    sys.Param(S::SET1, 150.0);
    sys.Param(S::HEAT1HEIGHT, 0.9);
    std::vector<std::vector<double>> steps(6, {600.0, 4500.0});
    steps[0][1] = 0.0;  // the element comes on after the first step
    sys.Batch({"V 4", "P 10"}, steps);
    const auto rows = sys.Run();
    ASSERT_EQ(rows.size(), 6u) << sys.Log();
    EXPECT_GT(Cell(rows[0], "0:MW_actuse"), 599.0);
    EXPECT_LT(Cell(rows[0], "0:TSUPPLY"), 100.0);
    bool recovered = false;
    int resumed = -1;
    for (std::size_t k = 1; k < rows.size(); ++k) {
        const double flow = Cell(rows[k], "0:MW_actuse");
        if (!recovered) {
            EXPECT_EQ(flow, 0.0) << k;
        }
        if (recovered && resumed < 0) {
            EXPECT_GT(flow, 599.0) << k;
            resumed = static_cast<int>(k);
        }
        if (Cell(rows[k], "0:TSUPPLY") >= 120.0) recovered = true;
    }
    EXPECT_GT(resumed, 1) << "the supply recovered past 120 F and the draw came back";

    // TREDRAW <= 0: the draw comes back once heater 1 cuts out.
    TankSystem cut("StratTank001.sys");
    DrawTank(cut, 100.0, 0.0);
    cut.Param(S::HPTset, 50.0);  // the heat pump stays off
    cut.Param(S::SET1, 110.0);
    cut.Param(S::HEAT1HEIGHT, 0.9);
    std::vector<std::vector<double>> cutSteps(8, {600.0, 4500.0});
    cutSteps[0][1] = 0.0;
    cut.Batch({"V 4", "P 10"}, cutSteps);
    const auto cutRows = cut.Run();
    ASSERT_EQ(cutRows.size(), 8u) << cut.Log();
    int cutOut = -1;
    for (std::size_t k = 1; k < cutRows.size() && cutOut < 0; ++k) {
        if (Cell(cutRows[k], "0:Qheat1") < 4500.0) {
            cutOut = static_cast<int>(k);
        } else {
            EXPECT_EQ(Cell(cutRows[k], "0:MW_actuse"), 0.0) << k;
        }
    }
    ASSERT_GT(cutOut, 0);
    ASSERT_LT(cutOut + 1, 8);
    EXPECT_GT(Cell(cutRows[static_cast<std::size_t>(cutOut + 1)], "0:MW_actuse"), 0.0);
}

TEST(StratTank, MixingValveBypassLatchAndBounds)
{
    struct Case {
        const char* what;
        double tMix;
        std::string bounds;
        std::vector<double> supply;  // TSUPPLY of each run, 0: the tank's own supply
    };
    // The tank is at 125 F throughout its upper layers; a target of 110 F
    // takes (125 - 110) / (125 - 58) of the draw around the tank.
    const Case cases[] = {
        {"T_MIX equal to TCOLD bypasses the draw", 58.0, "", {58.0, 58.0}},
        {"T_MIX below TCOLD: no valve", 50.0, "", {0.0, 0.0}},
        {"a target at T_MIX below the supply", 110.0, "", {110.0, 110.0}},
        {"latched on its lower bound while the upper bound lies above the supply", 130.0, "110\t130",
         {110.0, 110.0, 110.0}},
        {"released when the upper bound falls to the supply, latched again after", 130.0, "110\t100",
         {110.0, 0.0, 110.0}},
    };
    for (const Case& c : cases) {
        TankSystem sys("StratTank001.sys");
        for (int i = 0; i < 4; ++i) sys.Var(S::TNOD0 + i, 125.0);
        sys.Var(S::TAVG, 125.0);
        sys.Var(S::MW_use, 100.0);
        sys.Var(S::Qhp, 0.0);
        sys.Param(S::HPTset, 50.0);  // no heat-pump start, no repeated step
        sys.Param(S::T_MIX, c.tMix, c.bounds);
        sys.Batch({"V 4"}, std::vector<std::vector<double>>(c.supply.size(), {100.0}));
        const auto rows = sys.Run();
        ASSERT_EQ(rows.size(), c.supply.size()) << c.what << sys.Log();
        for (std::size_t k = 0; k < rows.size(); ++k) {
            EXPECT_NEAR(Cell(rows[k], "0:MW_actuse"), 100.0, 1e-9) << c.what;
            const double tank = Cell(rows[k], "0:TNOD0");
            const double expected = c.supply[k] == 0.0 ? tank : c.supply[k];
            // The tank's top cools by a few hundredths in a step.
            EXPECT_NEAR(Cell(rows[k], "0:TSUPPLY"), expected, 0.05) << c.what << " run " << k;
        }
        if (c.tMix == 58.0) {
            EXPECT_NEAR(Cell(rows[0], "0:ENERWATER"), 0.0, 1e-9);
        }
    }
}

TEST(StratTank, UseFlowFromTheHeatPumpHeatAndItsFaults)
{
    // 10000 / (125 + 1 - 58) / 1.001 lbm/h, kept fixed while Qhp changes.
    TankSystem sys("StratTank001.sys");
    sys.Var(S::MW_use, -1.0);
    sys.Report(S::MW_use);
    sys.Batch({"V 6"}, {{10000.0}, {20000.0}, {5000.0}});
    const auto rows = sys.Run();
    ASSERT_EQ(rows.size(), 3u) << sys.Log();
    for (const auto& r : rows) EXPECT_NEAR(Cell(r, "0:MW_use"), 10000.0 / 68.0 / 1.001, 1e-3);
    EXPECT_NEAR(sys.Value(S::MW_use), 10000.0 / 68.0 / 1.001, 1e-9);
    EXPECT_NEAR(10000.0 / 68.0 / 1.001, 146.9, 0.05);
    bool ok = false;
    EXPECT_TRUE(sys.Tank().GetSolvVariable(S::MW_use, ok).Fixed);

    // No rise to carry the heat away: MW_use 0 and a warning row.
    TankSystem flat("StratTank001.sys");
    flat.Var(S::MW_use, -1.0);
    flat.Var(S::TCOLD, 126.0);
    flat.Report(S::MW_use);
    const auto flatRows = flat.Run();
    ASSERT_EQ(flatRows.size(), 1u) << flat.Log();
    EXPECT_EQ(Cell(flatRows[0], "0:MW_use"), 0.0);
    EXPECT_NE(flat.Log().find("does not lie above TCOLD"), std::string::npos) << flat.Log();
}

TEST(StratTank, ZeroTimeStepReinitialisesAndHeatingOffLatchHolds)
{
    // TimeStep 0: the nodes restart from TNOD, nothing advances.
    TankSystem still("StratTank001.sys");
    still.Param(S::TimeStep, 0.0);
    still.Batch({"V 6"}, {{10000.0}, {10000.0}});
    const auto stillRows = still.Run();
    ASSERT_EQ(stillRows.size(), 2u) << still.Log();
    for (const auto& r : stillRows) {
        EXPECT_EQ(Cell(r, "0:TotTime"), 0.0);
        EXPECT_EQ(Cell(r, "0:TNOD2"), 100.0);
    }
    EXPECT_NEAR(still.Tank().Model().nodes[2].t, ToC(100.0), 1e-12);

    // Lowering both draw limits by more than 10 to below 33 turns all
    // heating off for the rest of the run, even when they come back.
    TankSystem off("StratTank001.sys");
    off.Param(S::HEATCAP1, 4500.0);
    off.Param(S::SET1, 140.0);
    off.Param(S::TNODRAW, 40.0);
    off.Param(S::TREDRAW, 50.0);
    off.Batch({"P 45", "P 46"}, {{40, 50}, {40, 50}, {20, 20}, {20, 20}, {40, 50}, {40, 50}});
    const auto offRows = off.Run();
    ASSERT_EQ(offRows.size(), 6u) << off.Log();
    for (std::size_t k = 0; k < offRows.size(); ++k) {
        const bool heating = k < 2;
        EXPECT_EQ(Cell(offRows[k], "0:QhpUsed") > 0.0, heating) << k;
        EXPECT_EQ(Cell(offRows[k], "0:Qheat1") > 0.0, heating) << k;
        EXPECT_NEAR(Cell(offRows[k], "0:TotTime"), (k + 1) / 6.0, 1e-6) << k;
    }
}

TEST(StratTank, RecordTablesByIndex)
{
    struct Row {
        int index;
        const char* key;
        char kind;
        int unitCode;  // -1 none
        double value;  // the default, NaN: none
    };
    const double none = NAN;
    const Row params[] = {
        {0, "FLDID", 'i', -1, none},         {1, "InletMode", 'i', -1, none},   {7, "PRIOR", 'i', -1, none},
        {11, "HEAT1HEIGHT", 'd', -1, none},  {33, "AdditionalCond", 'd', -1, none},
        {34, "HeatPumpType", 'i', -1, none}, {44, "NUMNODE", 'i', -1, none},    {47, "ADDLOSS0", 'd', -1, none},
        {56, "ADDLOSS9", 'd', -1, none},     {57, "H_BOT0", 'd', -1, none},     {68, "INVRAT", 'd', -1, 0.5},
        {73, "T_MIX", 'd', -1, none},        {74, "BULKMIXRAT0", 'd', -1, 0.0}, {89, "CIRCBULKMIXRAT5", 'd', -1, -1.0},
        {103, "STOPBULKMIXRAT9", 'd', -1, -1.0}, {113, "BOTHBULKMIXRAT9", 'd', -1, -1.0},
    };
    const Row vars[] = {
        {0, "PRESSURE", 'i', 1, none},    {4, "MW_use", 'i', 482, none},   {6, "Qhp", 'i', 425, none},
        {9, "TNOD0", 't', 33, none},      {28, "R9", 'i', -1, none},       {29, "TWALL0", 't', 33, none},
        {39, "TAVG", 't', 33, none},      {41, "TSUPPLY", 'o', 33, none},  {42, "QhpUsed", 'o', 425, 0.0},
        {44, "Qheat2", 'o', 421, 0.0},    {45, "ENERWATER", 'o', 425, 0.0}, {47, "TotTime", 'o', -1, 0.0},
        {48, "TMAX0", 't', 33, 1000.0},   {67, "TMIN9", 't', 33, -1000.0},
    };
    PCMTank001 pcm;
    S strat;
    EXPECT_EQ(strat.GetParameterCount(), 114);
    EXPECT_EQ(strat.GetSolvVariableCount(), 68);
    EXPECT_EQ(pcm.GetSolvVariableCount(), 79);
    EXPECT_EQ(pcm.GetParameterCount(), 114);
    EXPECT_EQ(strat.GetResidualCount(), 0);
    EXPECT_EQ(strat.GetTransientCount(), 1);
    EXPECT_EQ(strat.GetTitle(), "TANK\tSTRATIFIED WATER STORAGE TANK MODEL");
    EXPECT_EQ(pcm.GetTitle(), "TANK\tSTRATIFIED PCM STORAGE TANK MODEL");
    bool ok = false;
    for (const Row& r : params) {
        const Parameter& p = strat.GetParameter(r.index, ok);
        EXPECT_EQ(p.Key, r.key);
        EXPECT_EQ(p.Kind, r.kind) << r.key;
        EXPECT_EQ(p.InternalUnit.Code, r.unitCode) << r.key;
        if (!std::isnan(r.value)) {
            EXPECT_EQ(p.Value, r.value) << r.key;
        }
    }
    for (const Row& r : vars) {
        const SolvVariable& v = strat.GetSolvVariable(r.index, ok);
        EXPECT_EQ(v.Key, r.key);
        EXPECT_EQ(v.Kind, r.kind) << r.key;
        EXPECT_EQ(v.InternalUnit.Code, r.unitCode) << r.key;
        if (!std::isnan(r.value)) {
            EXPECT_EQ(v.Value, r.value) << r.key;
            EXPECT_TRUE(v.Fixed) << r.key;
        }
    }
    EXPECT_EQ(strat.GetSolvVariable(S::ENERWATER, ok).Lower, -1e20);
    EXPECT_EQ(strat.GetSolvVariable(S::R0 + 3, ok).Upper, 1.0);
    EXPECT_EQ(strat.GetSolvVariable(S::TWALL0 + 1, ok).Description, "tank wall  temperature at node 1 [F]");
    EXPECT_EQ(strat.GetSolvVariable(S::TMIN0 + 2, ok).Description, "tank node max temperature at node 2 [F]");
    EXPECT_EQ(strat.GetParameter(S::BOTHBULKMIXRAT0 + 4, ok).Description, "bulk mixing ratio; node 4");
    // The phase-change tank's own records.
    EXPECT_EQ(pcm.GetParameter(1, ok).Key, "OperationMode");
    EXPECT_EQ(pcm.GetParameter(45, ok).Key, "TLOW");
    EXPECT_EQ(pcm.GetParameter(46, ok).Description, "High temperature of phase change [F]");
    EXPECT_EQ(pcm.GetParameter(69, ok).Key, "SCALELAT");
    EXPECT_EQ(pcm.GetSolvVariable(68, ok).Key, "Qhp2ND");
    EXPECT_EQ(pcm.GetSolvVariable(68, ok).Lower, -1e20);
    EXPECT_EQ(pcm.GetSolvVariable(78, ok).Key, "R9_2ND");
    EXPECT_EQ(pcm.GetSolvVariable(78, ok).Value, 0.1);
    EXPECT_TRUE(pcm.GetSolvVariable(78, ok).Fixed);
    EXPECT_EQ(pcm.GetSolvVariable(78, ok).Description, "heat transfer ratio at node 9 [-]");
}

TEST(StratTank, ChurchillChuOnAVerticalPlate)
{
    // Churchill and Chu (1975): laminar Nu = 0.68 + 0.670 Ra^1/4 / [1 +
    // (0.492/Pr)^(9/16)]^(4/9) up to 1e9; over all Ra Nu = {0.825 + 0.387
    // Ra^1/6 / [1 + (0.492/Pr)^(9/16)]^(8/27)}^2, written here from the
    // paper's fractions.
    for (double pr : {0.71, 5.0, 7.0}) {
        const double f = std::pow(1.0 + std::pow(0.492 / pr, 9.0 / 16.0), 1.0);
        for (double ra : {1e5, 1e7, 1e9}) {
            const double laminar = 0.68 + 0.670 * std::pow(ra, 0.25) / std::pow(f, 4.0 / 9.0);
            EXPECT_NEAR(S::ChurchillChuNu(ra, pr), laminar, 1e-9 * laminar) << pr << " " << ra;
        }
        for (double ra : {2e9, 1e11, 1e13}) {
            const double root = 0.825 + 0.387 * std::pow(ra, 1.0 / 6.0) / std::pow(f, 8.0 / 27.0);
            EXPECT_NEAR(S::ChurchillChuNu(ra, pr), root * root, 1e-9 * root * root) << pr << " " << ra;
        }
    }
}

// A tank driven by hand on its own, for the checks that look inside the
// model: LetCoefficients on rows set like a system file's.
// Sets a tank's records from the P and V rows of a fixture, the way a
// system file would.
void LoadRows(Component001& tank, const std::string& fixture)
{
    std::istringstream in(miratest::ReadFile(miratest::Fixture("components/" + fixture)));
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> f;
        std::stringstream fields(line);
        for (std::string x; std::getline(fields, x, '\t');) f.push_back(x);
        bool ok = false;
        if (f.size() > 5 && f[0] == "P") {
            Parameter& p = tank.GetParameter(std::stoi(f[1]), ok);
            p.Value = std::stod(f[5]);
            p.IntValue = static_cast<int>(std::lround(p.Value));
        } else if (f.size() > 6 && f[0] == "V") {
            SolvVariable& v = tank.GetSolvVariable(std::stoi(f[1]), ok);
            v.Value = std::stod(f[6]);
            v.SetFixed(true);
        }
    }
}

// A tank driven by hand on its own, for the checks that look inside the
// model: LetCoefficients on rows set like a system file's.
class StratTankAlone : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProgramState();
        HXErrLog.ErrFlag = 0;
        LoadRows(tank_, "StratTank001.sys");
    }
    void Param(int i, double v)
    {
        bool ok = false;
        tank_.GetParameter(i, ok).Value = v;
        tank_.GetParameter(i, ok).IntValue = static_cast<int>(v);
    }
    void Var(int i, double v)
    {
        bool ok = false;
        tank_.GetSolvVariable(i, ok).Value = v;
    }
    S tank_;
};

TEST_F(StratTankAlone, BuildFaultsFailWithARow)
{
    struct Case {
        int index;
        double value;
        const char* text;  // empty: no row expected
    };
    const Case cases[] = {{S::NUMNODE, 0, "NUMNODE 0"}, {S::NUMNODE, 11, "NUMNODE 11"}, {S::HeatPumpType, 3, "HeatPumpType 3"}};
    for (const Case& c : cases) {
        SetUp();
        Param(c.index, c.value);
        EXPECT_EQ(tank_.LetCoefficients(), -1) << c.text;
        EXPECT_NE(HXErrLog.GetText().find(c.text), std::string::npos) << HXErrLog.GetText();
    }
    SetUp();
    EXPECT_EQ(tank_.LetCoefficients(), 0);
}

TEST_F(StratTankAlone, BulkMixingModeByDrawSourceAndBottomElement)
{
    struct Case {
        const char* what;
        double use;      // MW_use [lb/h]
        bool source;     // the heat pump runs, its loop flows
        double draw, circ, noDraw, bottom;  // BULKMIXDRAW, BULKMIXSOURCE, BULKMIXNODRAW, BOTHEATMIX
        double qheat2;   // the last published Qheat2 [W]
        int group;       // 0 .. 3 the node's own BULKMIX, CIRC, STOP, BOTH codes; -1 the mode's value
        double value;
    };
    const Case cases[] = {
        {"no mode: the node's own code", 100, false, -1, -1, -1, -1, 0, 0, 0},
        {"draw", 100, false, 1.2, -1, -1, -1, 0, -1, 1.2},
        {"draw and source add up", 100, true, 1.2, 0.3, -1, -1, 0, -1, 1.5},
        {"source without draw", 0, true, -1, 0.3, -1, -1, 0, -1, 0.3},
        {"neither", 0, false, -1, -1, 2.05, -1, 0, -1, 2.05},
        {"the node's code with draw and source", 100, true, -1, -1, -1, -1, 0, 3, 0},
        {"the node's code with source only", 0, true, -1, -1, -1, -1, 0, 1, 0},
        {"the node's code with neither", 0, false, -1, -1, -1, -1, 0, 2, 0},
        {"the bottom element comes first", 100, true, 1.2, 0.3, -1, 3.1, 200, -1, 3.1},
        {"an element at 100 W or less does not", 100, false, 1.2, -1, -1, 3.1, 100, -1, 1.2},
    };
    for (const Case& c : cases) {
        SetUp();
        Param(S::HPTset, c.source ? 125.0 : 50.0);
        Param(S::HEAT2HEIGHT, 0.05);
        Param(S::BULKMIXDRAW, c.draw);
        Param(S::BULKMIXSOURCE, c.circ);
        Param(S::BULKMIXNODRAW, c.noDraw);
        Param(S::BOTHEATMIX, c.bottom);
        Var(S::MW_use, c.use);
        Var(S::MW_source, 400.0);
        Var(S::Qheat2, c.qheat2);
        const int groups[] = {S::BULKMIXRAT0, S::CIRCBULKMIXRAT0, S::STOPBULKMIXRAT0, S::BOTHBULKMIXRAT0};
        for (int g = 0; g < 4; ++g)
            for (int k = 0; k < 10; ++k) Param(groups[g] + k, g == 0 ? 0.0 : (g + 1) + 0.01 * k);
        ASSERT_EQ(tank_.LetCoefficients(), 0) << c.what;
        tank_.SetCommit(true);
        ASSERT_EQ(tank_.NextStep(), 0) << c.what;
        for (int k = 0; k < 4; ++k) {
            const double expected = c.group < 0 ? c.value : c.group == 0 ? 0.0 : (c.group + 1) + 0.01 * k;
            EXPECT_DOUBLE_EQ(tank_.Model().nodes[k].bulkMixCode, expected) << c.what << " node " << k;
        }
    }
}

TEST_F(StratTankAlone, MoreNodesAreLaidOutBeforeTheRemap)
{
    // Four layers at 130, 120, 110, 100 F remapped onto eight: every new
    // layer has its height and a mass, and takes the temperature of the old
    // layer it lies in.
    const double temps[] = {130, 120, 110, 100};
    Param(S::HPCTRL1, 0);
    for (int i = 0; i < 4; ++i) Var(S::TNOD0 + i, temps[i]);
    ASSERT_EQ(tank_.LetCoefficients(), 0);
    Param(S::NUMNODE, 8);
    for (int k = 0; k < 8; ++k) Param(S::H_BOT0 + k, 1.0 - (k + 1) / 8.0);
    ASSERT_EQ(tank_.OnRunEvent(1, 0, 1), 0) << HXErrLog.GetText();
    const TankModel& m = tank_.Model();
    ASSERT_EQ(m.nodeCount, 8);
    const tankhand::Water w = tankhand::WaterAt(kVolume, 100.0, 50.0);
    for (int k = 0; k < 8; ++k) {
        EXPECT_NEAR(m.nodes[k].height, 4.0 * 0.3048 / 8.0, 1e-12) << k;
        EXPECT_NEAR(m.nodes[k].mass, w.m / 8.0, 1e-9) << k;
        EXPECT_NEAR(m.nodes[k].t, ToC(temps[k / 2]), 1e-12) << k;
    }
    // Back to three layers: each mixes the old layers it overlaps by mass.
    Param(S::NUMNODE, 2);
    Param(S::H_BOT0, 0.5);
    Param(S::H_BOT0 + 1, 0.0);
    ASSERT_EQ(tank_.OnRunEvent(1, 0, 1), 0);
    EXPECT_NEAR(tank_.Model().nodes[0].t, ToC(125.0), 1e-9);
    EXPECT_NEAR(tank_.Model().nodes[1].t, ToC(105.0), 1e-9);
}

TEST_F(StratTankAlone, WrappedWallTemperaturesAndTheAutocalculatedInversionRate)
{
    Param(S::HeatPumpType, 2);
    Param(S::InvMixingMod, 1);
    Var(S::Qhp, 10000.0);
    ASSERT_EQ(tank_.LetCoefficients(), 0);
    tank_.SetCommit(true);
    ASSERT_EQ(tank_.NextStep(), 0);
    ASSERT_TRUE(tank_.HeatPumpOn());
    const TankModel& m = tank_.Model();
    for (int i = 0; i < 4; ++i) {
        const TankNode& n = m.nodes[i];
        // The wall carries the node's quarter of the heat by natural
        // convection: q = h A (Tw - T) with Churchill-Chu at the film
        // temperature. Half of that step reaches the damped wall value.
        bool ok = false;
        const double wall = tank_.GetSolvVariable(S::TWALL0 + i, ok).Value;
        const double tw = ToC(2.0 * wall - 100.0);
        const double t = n.tAvg;
        const double tf = (tw + t) / 2.0;
        const double pr = 13.13 - 0.37901 * tf + 0.0048458 * tf * tf - 2.2318e-5 * tf * tf * tf;
        const double alpha = 9.9585e-8 - 1.3502e-10 * tf - 3.2845e-13 * tf * tf;
        const double beta = -6.163e-5 + 1.5898e-5 * tf - 1.4144e-7 * tf * tf + 6.4728e-10 * tf * tf * tf;
        const double nu = 1.7212e-6 - 4.5101e-8 * tf + 5.5545e-10 * tf * tf - 2.5175e-12 * tf * tf * tf;
        const double k = 0.54715 + 0.0021577 * tf - 9.8709e-6 * tf * tf;
        const double ra = (tw - t) * 9.81 * beta * std::pow(n.height, 3) / (nu * alpha);
        const double h = k * S::ChurchillChuNu(ra, pr) / n.height;
        const double q = h * n.height * m.perimeter * (tw - t);
        // The bisection stops within 0.1 K: a few per cent of the heat.
        EXPECT_NEAR(q, 10000.0 * tankhand::kJPerBtu / 3600.0 / 4.0, 0.05 * 10000.0 * 0.2930711 / 4.0) << i;
        // The autocalculated rate reaches the coefficient the step uses.
        EXPECT_GT(n.inversionRate, 0.0) << i;
        EXPECT_DOUBLE_EQ(n.inversionCoef, n.inversionRate * n.mass) << i;
    }
    // A refresh keeps the autocalculated rate.
    const double rate = m.nodes[1].inversionRate;
    ASSERT_EQ(tank_.OnRunEvent(1, 0, 1), 0);
    EXPECT_EQ(tank_.Model().nodes[1].inversionRate, rate);
}

TEST(StratTank, NoWallConductanceLeavesTheWallAtTheWater)
{
    TankSystem sys("StratTank001.sys");
    sys.Param(S::HeatPumpType, 2);
    sys.Param(S::HTMUL, 0.0);
    sys.Report(S::TWALL0);
    const auto rows = sys.Run();
    ASSERT_EQ(rows.size(), 1u) << sys.Log();
    // The start repeats the step, so the damped update ran twice on the
    // same water temperature.
    const double t = Cell(rows[0], "0:TNOD0");
    EXPECT_NEAR(Cell(rows[0], "0:TWALL0"), (t + (t + 100.0) / 2.0) / 2.0, 1e-3);
    EXPECT_NE(sys.Log().find("no wall conductance"), std::string::npos) << sys.Log();
}

// ---- PCMTank001 ---------------------------------------------------------------

using PT = PCMTank001;

constexpr double kPCMMass = kVolume * tankhand::kM3PerFt3 * 920.0;  // kg, four equal layers

// The enthalpy the layers gained from 90 F to the temperatures of a row
// [J]; the row is that of a 0.1 s step right after the step of interest.
double LayerEnthalpyGain(const std::map<std::string, std::string>& row, double solidusF, double liquidusF)
{
    double sum = 0.0;
    for (int i = 0; i < 4; ++i) {
        const double t = ToC(Cell(row, "0:TNOD" + std::to_string(i)));
        sum += kPCMMass / 4.0 *
               (Enthalpy_PCM(t, ToC(liquidusF), ToC(solidusF), 1.0) - Enthalpy_PCM(ToC(90.0), ToC(liquidusF), ToC(solidusF), 1.0));
    }
    return sum;
}

TEST(PCMTank, TheHeaderNamesTheFileAndTheLayersStoreTheHeatPumpHeat)
{
    const std::string header = miratest::ReadFile(comptest::SourcePath("components/storage/StratTank.h"));
    EXPECT_NE(header.find("tests/fixtures/components/PCMTank001.sys"), std::string::npos);
    EXPECT_NE(header.find("PCMTank001 (type 121)"), std::string::npos);
    ASSERT_NE(FindComponentType(121), nullptr);
    EXPECT_STREQ(FindComponentType(121)->ClassName, "PCMTank001");

    TankSystem sys("PCMTank001.sys");
    sys.Batch({"P 42"}, {{600.0}, {0.1}});
    const auto rows = sys.Run();
    ASSERT_EQ(sys.Result().Built, 0) << sys.Log();
    ASSERT_EQ(rows.size(), 2u) << sys.Log();
    EXPECT_NEAR(Cell(rows[0], "0:QhpUsed"), 10000.0, 1e-6);
    EXPECT_NEAR(Cell(rows[0], "0:TotTime"), 600.0 / 3600.0, 1e-6);
    // The material melted: the layers end beyond its solidus.
    EXPECT_GT(Cell(rows[1], "0:TNOD0"), 95.0);
    const double q = 10000.0 * tankhand::kJPerBtu / 3600.0;
    EXPECT_NEAR(LayerEnthalpyGain(rows[1], 95.0, 100.0), q * 600.1, 0.003 * q * 600.0);
}

TEST(PCMTank, TheSecondHeatPumpTakesItsOwnSharesWhileTheFirstIsOff)
{
    struct Case {
        double useFlow;  // lb/h: below 1e-5 the second heat pump is off
        double q2;       // Btu/h entering
    };
    for (const Case c : {Case{1.0, 5000.0}, Case{1e-6, 0.0}}) {
        TankSystem sys("PCMTank001.sys");
        sys.Param(S::HPTset, 50.0);  // the first heat pump stays off
        sys.Var(S::MW_use, c.useFlow);
        sys.Var(PT::Qhp2ND, 5000.0);
        sys.Var(PT::R0_2ND, 1.0);
        for (int i = 1; i < 10; ++i) sys.Var(PT::R0_2ND + i, 0.0);
        sys.Batch({"P 42"}, {{600.0}, {0.1}});
        const auto rows = sys.Run();
        ASSERT_EQ(rows.size(), 2u) << sys.Log();
        EXPECT_NEAR(Cell(rows[0], "0:QhpUsed"), c.q2, 1e-6);
        const double q = c.q2 * tankhand::kJPerBtu / 3600.0;
        EXPECT_NEAR(LayerEnthalpyGain(rows[1], 95.0, 100.0), q * 600.1, 0.003 * 5000.0 * tankhand::kJPerBtu / 6.0);
        if (c.q2 > 0.0) {
            // All of it enters the top layer, which the others lag.
            EXPECT_GT(Cell(rows[1], "0:TNOD0"), Cell(rows[1], "0:TNOD1"));
            EXPECT_GT(Cell(rows[1], "0:TNOD1"), Cell(rows[1], "0:TNOD3"));
        } else {
            // Only the temperature search's tolerance moves the layers.
            EXPECT_NEAR(Cell(rows[1], "0:TNOD0"), 90.0, 0.01);
        }
    }
}

TEST(PCMTank, ALiquidFluidStepsNothing)
{
    TankSystem sys("PCMTank001.sys");
    sys.Param(S::FLDID, 1.0);
    sys.Batch({"P 42"}, {{600.0}, {600.0}});
    const auto rows = sys.Run();
    ASSERT_EQ(rows.size(), 2u) << sys.Log();
    for (std::size_t k = 0; k < rows.size(); ++k) {
        EXPECT_EQ(Cell(rows[k], "0:TNOD2"), 90.0);
        EXPECT_EQ(Cell(rows[k], "0:TAVG"), 90.0);
        EXPECT_NEAR(Cell(rows[k], "0:TotTime"), (k + 1) / 6.0, 1e-6);
    }
}

TEST(PCMTank, MeltingRangeAndLatentScaleFromTheRedefinedParameters)
{
    ResetProgramState();
    {
        PT tank;
        LoadRows(tank, "PCMTank001.sys");
        ASSERT_EQ(tank.LetCoefficients(), 0);
        EXPECT_NEAR(tank.Model().solidus, 35.0, 1e-12);
        EXPECT_NEAR(tank.Model().liquidus, ToC(100.0), 1e-12);
        EXPECT_EQ(tank.Model().latentScale, 1.0);
        bool ok = false;
        EXPECT_EQ(tank.GetParameter(PT::TLOW, ok).Value, 32.0);
        EXPECT_EQ(tank.GetParameter(PT::THIGH, ok).Value, 32.0);
        EXPECT_EQ(tank.GetParameter(PT::SCALELAT, ok).Value, 0.0);
    }
    {
        PT tank;
        LoadRows(tank, "PCMTank001.sys");
        bool ok = false;
        tank.GetParameter(PT::SCALELAT, ok).Value = 0.4;
        ASSERT_EQ(tank.LetCoefficients(), 0);
        EXPECT_EQ(tank.Model().latentScale, 0.4);
    }
    for (double high : {95.0, 90.0}) {
        PT tank;
        LoadRows(tank, "PCMTank001.sys");
        bool ok = false;
        tank.GetParameter(PT::THIGH, ok).Value = high;
        HXErrLog.ErrFlag = 0;
        EXPECT_EQ(tank.LetCoefficients(), -1);
        EXPECT_NE(HXErrLog.GetText().find("does not lie below THIGH"), std::string::npos) << HXErrLog.GetText();
    }
}

}  // namespace

namespace {

// ---- The heat-pump water-heater day ---------------------------------------------

constexpr double kWPerBtuh = 0.2930710701722222;

TEST(StorageExamples, HeatPumpWaterHeaterDayClosesItsEnergyBalance)
{
    miratest::ScopedWorkDir dir;
    comptest::CopyFolder(comptest::SourcePath("examples/hpwh-day"), dir.Path());
    SystemRunner runner;
    const comptest::SystemRun run = runner.Run();
    ASSERT_EQ(run.Built, 0);
    ASSERT_EQ(run.Status.size(), 1440u);
    // Runs whose solve the tank lets the framework skip are W; none fails.
    EXPECT_EQ(run.Status.find('F'), std::string::npos);
    const auto rows = comptest::OutputRows(miratest::ReadFile("Out.xls"));
    ASSERT_EQ(rows.size(), 1440u);

    // The tank by hand: 10 equal layers of a 50-gallon cylinder 4 ft high,
    // skin loss 0.16 Btu/h ft2 R over its side and both ends.
    const double volume = 6.684027777778 * tankhand::kM3PerFt3, height = 4.0 * 0.3048;
    const double area = volume / height;
    const double perimeter = 2.0 * M_PI * std::sqrt(area / M_PI);
    const double skin = 0.16 * tankhand::kJPerBtu / 3600.0 * 10.763910416709725 * 1.8;  // W/(m2 K)
    std::vector<double> ua(10);
    for (int i = 0; i < 10; ++i) ua[i] = skin * (perimeter * height / 10.0 + (i == 0 || i == 9 ? area : 0.0));
    const double tStart = (3 * 125.0 + 7 * 58.0) / 10.0;  // F
    const double mass = tankhand::WaterAt(6.684027777778, tStart, 50.0).m;
    auto loss = [&](const std::map<std::string, std::string>& row) {
        double w = 0.0;
        for (int i = 0; i < 10; ++i) w += ua[i] * (Cell(row, "0:TNOD" + std::to_string(i)) - 67.5) / 1.8;
        return w;
    };

    double hp = 0.0, heaters = 0.0, delivered = 0.0, losses = 0.0, rise = 0.0;
    double tProperty = tStart;  // each step's water properties are at the mean the step before left
    for (const auto& row : rows) {
        const double q = Cell(row, "0:QhpUsed") * kWPerBtuh, e = Cell(row, "0:Qheat1") + Cell(row, "0:Qheat2");
        const double d = Cell(row, "0:ENERWATER") * kWPerBtuh, l = loss(row);
        hp += q * 60.0;
        heaters += e * 60.0;
        delivered += d * 60.0;
        losses += l * 60.0;
        rise += (q + e - d - l) * 60.0 / (mass * tankhand::WaterAt(1.0, tProperty, 50.0).c) * 1.8;
        tProperty = Cell(row, "0:TAVG");
    }
    // The day ends standing: the last step's mean lies half a step of
    // losses above the tank's end temperature.
    const auto& last = rows.back();
    ASSERT_EQ(Cell(last, "0:QhpUsed") + Cell(last, "0:Qheat1") + Cell(last, "0:MW_actuse"), 0.0);
    const double cEnd = tankhand::WaterAt(1.0, Cell(last, "0:TAVG"), 50.0).c;
    const double tEnd = Cell(last, "0:TAVG") - loss(last) * 30.0 / (mass * cEnd) * 1.8;
    // Stored energy change = heat pump + elements - delivered - losses.
    EXPECT_NEAR(tEnd - tStart, rise, 0.01) << "F";
    const double kWh = 3.6e6;
    const double stored = mass * cEnd * (tEnd - tStart) / 1.8;
    EXPECT_NEAR(stored / kWh, (hp + heaters - delivered - losses) / kWh, 0.005);

    // The figures of the example's README.
    EXPECT_NEAR(hp / kWh, 10.668, 0.001);
    EXPECT_NEAR(heaters / kWh, 1.880, 0.001);
    EXPECT_NEAR(delivered / kWh, 5.926, 0.001);
    EXPECT_NEAR(losses / kWh, 1.225, 0.001);
    EXPECT_NEAR(Cell(last, "0:TAVG"), 122.45, 0.01);

    // Draw control: the first draw stops after its sixth minute, when the
    // supply has fallen below 110 F, and no draw is served until the
    // supply is back at 120 F; then the draws are served again.
    double asked = 0.0, served = 0.0;
    bool stopped = false, recovered = false;
    int stoppedAt = -1, recoveredAt = -1;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const double want = Cell(rows[k], "0:MW_use"), got = Cell(rows[k], "0:MW_actuse");
        asked += want / 60.0;
        served += got / 60.0;
        if (stopped && !recovered) {
            EXPECT_EQ(got, 0.0) << k;
        }
        if (recovered) {
            EXPECT_EQ(got, want) << k;
        }
        if (!stopped && Cell(rows[k], "0:TSUPPLY") < 110.0) {
            stopped = true;
            stoppedAt = static_cast<int>(k);
        } else if (stopped && !recovered && Cell(rows[k], "0:TSUPPLY") >= 120.0) {
            recovered = true;
            recoveredAt = static_cast<int>(k);
        }
    }
    EXPECT_EQ(stoppedAt, 5);
    EXPECT_GT(recoveredAt, 200);
    EXPECT_LT(recoveredAt, 600);
    EXPECT_NEAR(asked / 8.34, 54.0, 1e-6) << "gal";
    EXPECT_NEAR(served / 8.34, 38.2, 1e-6) << "gal";
}

}  // namespace

namespace {

// ---- The wrapped condenser linked to the tank ---------------------------------

TEST(StratTank, AWrappedCondenserHeatsTheLayersByItsShares)
{
    // The condenser of WrapTankCoil003.sys (component 0, four tank nodes)
    // wrapped around the tank of StratTank001.sys (component 1, wrapped
    // form): the tank's layer temperatures go to the coil, the coil's
    // shares, limits and heat come back.
    std::string tank = miratest::ReadFile(miratest::Fixture("components/StratTank001.sys"));
    const std::string row = "C\t0\t73";
    tank.replace(tank.find(row), row.size(), "C\t1\t73");
    ASSERT_TRUE(tankhand::SetParameterRow(tank, S::HeatPumpType, 2));
    std::string text = miratest::ReadFile(miratest::Fixture("components/WrapTankCoil003.sys")) + tank;
    // Enough refrigerant that it leaves the coil warmer than the tank's
    // bottom: no layer is held at its limit.
    ASSERT_TRUE(comptest::SetSystemValue(text, 0, 3, 250.0));
    for (int i = 0; i < 4; ++i) {
        text += "T\t1\tV\t" + std::to_string(S::TNOD0 + i) + "\t0\tV\t" + std::to_string(100 + i) + "\t!\n";
        text += "T\t0\tV\t" + std::to_string(110 + i) + "\t1\tV\t" + std::to_string(S::R0 + i) + "\t!\n";
        text += "T\t0\tV\t" + std::to_string(120 + i) + "\t1\tV\t" + std::to_string(S::TMAX0 + i) + "\t!\n";
    }
    text += "T\t0\tV\t20\t1\tV\t6\t!\n";
    text += "B\tsteps.dat\t1\tP\t42\t!\n";
    miratest::ScopedWorkDir dir;
    miratest::WriteFile("system.sys", text);
    miratest::WriteFile("steps.dat", "steps !\nN\t3\t!\n600\n600\n600\n");
    comptest::WriteControlFile("system.sys", "R410A");
    SystemRunner runner;
    const comptest::SystemRun run = runner.Run();
    ASSERT_EQ(run.Built, 0) << miratest::ReadFile("SysErrLog.htm");
    ASSERT_EQ(run.Status.size(), 3u);
    EXPECT_EQ(run.Status.find('F'), std::string::npos) << miratest::ReadFile("SysErrLog.htm");
    const auto rows = comptest::OutputRows(miratest::ReadFile("Out.xls"));
    ASSERT_EQ(rows.size(), 3u);
    auto& t = dynamic_cast<StratTank001&>(*runner.Network().GetComponent(1));
    auto& coil = *runner.Network().GetComponent(0);
    bool ok = false;
    double shares = 0.0;
    for (int i = 0; i < 4; ++i) {
        const double r = coil.GetSolvVariable(110 + i, ok).Value;
        EXPECT_DOUBLE_EQ(t.Model().nodes[static_cast<std::size_t>(i)].hpShare, r) << i;
        EXPECT_GT(r, 0.0) << i;
        shares += r;
        // No layer reaches the limit the condensing refrigerant sets.
        EXPECT_LT(t.Model().nodes[static_cast<std::size_t>(i)].tAvg,
                  t.Model().nodes[static_cast<std::size_t>(i)].tMax) << i;
    }
    EXPECT_NEAR(shares, 1.0, 1e-9);
    // With EFF_SOURCE 1 the tank takes the condenser's whole heat, step
    // after step.
    for (const auto& r : rows) {
        EXPECT_NEAR(Cell(r, "1:QhpUsed"), std::fabs(Cell(r, "0:Q_TOT")), 1e-5 * std::fabs(Cell(r, "0:Q_TOT")));
        EXPECT_GT(std::fabs(Cell(r, "0:Q_TOT")), 1000.0);
    }
    EXPECT_NEAR(t.GetSolvVariable(S::TotTime, ok).Value, 0.5, 1e-12);
}

}  // namespace
