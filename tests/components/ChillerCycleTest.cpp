// The bundled chiller example (examples/chiller) end to end, against a
// cycle solved here without any component class: the ten-coefficient
// compressor map read from the example's own map file with its suction
// density correction, the line drop laws, the effectiveness relation of
// the two exchangers with the water's mean specific heat held at or below
// 1.0 Btu/(lb F), and the short-tube pi-group correlation, all on states
// of the property front end and the water tables at test time. A Newton
// iteration over the suction and discharge dew temperatures and the
// condenser exit enthalpy closes the loop: the compressor's flow passes the
// orifice, and the evaporator brings the orifice's outlet to the given
// suction superheat.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/InstallFolder.h"
#include "tests/components/R410AStates.h"
#include "tests/support/SystemRun.h"
#include "tests/support/TestSupport.h"

namespace {

// ---- The example's data (chiller.sys) ---------------------------------------------

constexpr double kStandSup = 20.0;         // map rating superheat [F]
constexpr double kSuperheat = 10.0;        // given suction superheat [F]
constexpr double kHeatGain = 0.9;          // share of the power the gas takes
constexpr double kLineN = 1.8, kLineFlow = 500.0;
constexpr double kDischargeDrop = 3.0, kLiquidDrop = 2.0, kSuctionDrop = 2.0;  // [psid] at kLineFlow
constexpr double kCondenserDrop = 5.0, kEvaporatorDrop = 3.0;                  // refrigerant sides [psid]
constexpr double kCondenserEffect = 0.75, kCondenserWater = 3300.0;            // [-], [lb/h]
constexpr double kEvaporatorEffect = 0.7, kEvaporatorWater = 4500.0;
constexpr double kChilledWaterIn = 54.0;                                        // [F]
constexpr double kWaterPressure = 40.0, kWaterDrop = 3.0;                       // [psia], [psid]
constexpr double kTubeLength = 0.0417, kTubeID = 0.0058;                        // [ft]
constexpr double kBtuPerHourPerWatt = 3.412;
using reftest::Properties;

// ---- The map, read here ------------------------------------------------------------

// The ten numbers of the first record of `key` (title line skipped, text
// after '!' a comment).
std::vector<double> MapRecord(const std::filesystem::path& file, char key)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        if (line.empty() || line[0] != key) continue;
        std::vector<double> out;
        std::stringstream fields(line.substr(2, line.find('!') - 2));
        for (std::string field; std::getline(fields, field, ',');) out.push_back(std::stod(field));
        return out;
    }
    return {};
}

// AHRI 540: X = c0 + c1 S + c2 D + c3 S^2 + c4 S D + c5 D^2 + c6 S^3 + c7 S^2 D + c8 S D^2 + c9 D^3.
double Ahri540(const std::vector<double>& c, double S, double D)
{
    const double t[] = {1, S, D, S * S, S * D, D * D, S * S * S, S * S * D, S * D * D, D * D * D};
    double x = 0.0;
    for (std::size_t i = 0; i < 10; ++i) x += c.at(i) * t[i];
    return x;
}

// ---- The cycle ---------------------------------------------------------------------

struct CycleState {
    double Flow = 0.0, Power = 0.0, QCond = 0.0, QEvap = 0.0, PSuc = 0.0, PDis = 0.0, HCondOut = 0.0;
    // The exits of the two exchangers: the condenser's liquid, the
    // evaporator's vapour (the suction state upstream of the suction line).
    double PCondOut = 0.0, PEvapOut = 0.0, HEvapOut = 0.0;
    double COP() const { return QEvap / (kBtuPerHourPerWatt * Power); }
};

double LineDrop(double reference, double m) { return reference * std::pow(m / kLineFlow, kLineN); }

// The water's heat of an exchanger of this example's water side.
double WaterHeat(Properties& p, double tIn, double tSat, double effect, double flow)
{
    return reftest::WaterHeat(p, tIn, tSat, effect, flow, kWaterPressure, kWaterDrop);
}

class Cycle {
public:
    Cycle(Properties& p, double condenserWaterIn) : p_(p), tw_(condenserWaterIn)
    {
        const auto map = comptest::SourcePath("examples/chiller/compressor.map");
        flowMap_ = MapRecord(map, 'M');
        powerMap_ = MapRecord(map, 'P');
    }
    bool MapRead() const { return flowMap_.size() == 10 && powerMap_.size() == 10; }

    // Residuals at (Ts, Td, hc): the condenser's exit, the orifice's flow,
    // the evaporator's exit against the suction state.
    std::array<double, 3> Residuals(const std::array<double, 3>& x, CycleState& s)
    {
        const double ts = x[0], td = x[1], hc = x[2];
        s.PSuc = p_.Pdew(ts);
        s.PDis = p_.Pdew(td);
        const double hSuc = p_.Hvapour(s.PSuc, p_.Tdew(s.PSuc) + kSuperheat);
        const double vMap = p_.Vvapour(s.PSuc, p_.Tdew(s.PSuc) + kStandSup);
        const double correction = 0.75 * (vMap / p_.Volume(s.PSuc, hSuc) - 1.0) + 1.0;
        const double m = Ahri540(flowMap_, ts, td) * correction;
        s.Flow = m;
        s.Power = Ahri540(powerMap_, ts, td);
        const double hDis = hSuc + kBtuPerHourPerWatt * s.Power * kHeatGain / m;

        const double pCondIn = s.PDis - LineDrop(kDischargeDrop, m);
        s.QCond = WaterHeat(p_, tw_, p_.Tdew(pCondIn), kCondenserEffect, kCondenserWater);
        const double pTube = pCondIn - kCondenserDrop - LineDrop(kLiquidDrop, m);
        s.PCondOut = pCondIn - kCondenserDrop;
        s.PEvapOut = s.PSuc + LineDrop(kSuctionDrop, m);
        s.HEvapOut = hSuc;
        const double pEvapIn = s.PSuc + LineDrop(kSuctionDrop, m) + kEvaporatorDrop;
        s.QEvap = WaterHeat(p_, kChilledWaterIn, p_.Tdew(pEvapIn), kEvaporatorEffect, kEvaporatorWater);
        s.HCondOut = hc;
        return {hc - (hDis + s.QCond / m), p_.ShortTubeFlow(pTube, hc, kTubeLength, kTubeID) / m - 1.0,
                (hc + s.QEvap / m - hSuc) / 10.0};
    }

    // Newton with a difference Jacobian; true once the residuals vanish.
    bool Solve(std::array<double, 3> x, CycleState& s)
    {
        for (int iteration = 0; iteration < 40; ++iteration) {
            const std::array<double, 3> r = Residuals(x, s);
            if (std::fabs(r[0]) < 1e-9 && std::fabs(r[1]) < 1e-11 && std::fabs(r[2]) < 1e-10) return true;
            double J[3][3];
            for (int j = 0; j < 3; ++j) {
                std::array<double, 3> y = x;
                const double step = 1e-4;
                y[static_cast<std::size_t>(j)] += step;
                CycleState ignored;
                const std::array<double, 3> ry = Residuals(y, ignored);
                for (int i = 0; i < 3; ++i) J[i][j] = (ry[static_cast<std::size_t>(i)] - r[static_cast<std::size_t>(i)]) / step;
            }
            const std::array<double, 3> dx = SolveLinear(J, r);
            for (std::size_t i = 0; i < 3; ++i) x[i] -= dx[i];
        }
        return false;
    }

private:
    static std::array<double, 3> SolveLinear(double J[3][3], const std::array<double, 3>& r)
    {
        auto det = [](double a[3][3]) {
            return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                   a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
        };
        const double d = det(J);
        std::array<double, 3> out{};
        for (int k = 0; k < 3; ++k) {
            double a[3][3];
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) a[i][j] = j == k ? r[static_cast<std::size_t>(i)] : J[i][j];
            out[static_cast<std::size_t>(k)] = det(a) / d;
        }
        return out;
    }

    Properties& p_;
    double tw_;
    std::vector<double> flowMap_, powerMap_;
};

// ---- The example ---------------------------------------------------------------------

// Components and variables of chiller.sys.
enum { Compressor = 0, DischargeLine = 1, Condenser = 2, LiquidLine = 3, ShortTube = 4, Evaporator = 5, SuctionLine = 6, COP = 7 };
constexpr int kMr = 4, kPower = 5, kPSuc = 9, kPDis = 10, kQ = 18, kMr0 = 2, kLineMR = 0, kH0Out = 11, kP0Out = 7;
// The two probes: subcooling at the condenser exit, superheat at the
// evaporator exit, both variable 2.
enum { CondenserSubcooling = 8, EvaporatorSuperheat = 9 };
constexpr int kProbeP = 0, kProbeH = 1, kProbeDegrees = 2;

struct WaterCase {
    const char* Name;
    double CondenserWaterIn;  // [F]
};

void PrintTo(const WaterCase& c, std::ostream* out) { *out << c.Name << " (" << c.CondenserWaterIn << " F)"; }

class ChillerCycle : public ::testing::TestWithParam<WaterCase> {};

TEST_P(ChillerCycle, MiraSysMeetsTheIndependentCycleAndClosesItsBalances)
{
    Properties props;
    ASSERT_TRUE(props.Ok()) << "no R410A or water tables below TAVOMIRA";
    const WaterCase& c = GetParam();
    Cycle cycle(props, c.CondenserWaterIn);
    ASSERT_TRUE(cycle.MapRead());
    CycleState expected;
    ASSERT_TRUE(cycle.Solve({40.0, 105.0, 108.0}, expected));

    // The example with this one condenser water temperature.
    miratest::ScopedWorkDir dir;
    comptest::CopyFolder(comptest::SourcePath("examples/chiller"), dir.Path());
    miratest::WriteFile("water.dat", "one condenser water temperature !\nN\t1\t!\n" +
                                         std::to_string(c.CondenserWaterIn) + "\n");
    comptest::SystemRunner s;
    const comptest::SystemRun run = s.Run();
    ASSERT_EQ(run.Built, 0) << miratest::ReadFile("SysErrLog.htm");
    ASSERT_EQ(run.Allocated, 0) << miratest::ReadFile("SysErrLog.htm");
    ASSERT_EQ(run.Status, "P") << miratest::ReadFile("SysErrLog.htm");
    EXPECT_TRUE(run.Recorded.Passed()) << run.Recorded.message;

    const double flow = s.Value(Compressor, kMr), power = s.Value(Compressor, kPower);
    const double qEvap = s.Value(Evaporator, kQ), qCond = s.Value(Condenser, kQ);
    EXPECT_NEAR(s.Value(COP, 0) / expected.COP(), 1.0, 0.01);
    EXPECT_NEAR(qEvap / expected.QEvap, 1.0, 0.01);
    EXPECT_NEAR(qCond / expected.QCond, 1.0, 0.01);
    EXPECT_NEAR(flow / expected.Flow, 1.0, 0.01);
    EXPECT_NEAR(power / expected.Power, 1.0, 0.01);
    EXPECT_NEAR(s.Value(Compressor, kPSuc) / expected.PSuc, 1.0, 0.01);
    EXPECT_NEAR(s.Value(Compressor, kPDis) / expected.PDis, 1.0, 0.01);
    EXPECT_NEAR(s.Value(Condenser, kH0Out), expected.HCondOut, 0.5) << "condenser exit enthalpy [Btu/lb]";

    // The probes report the exits' subcooling and superheat: against the
    // independent cycle's states, and exactly against the states MiraSys
    // solved (read through the front end).
    const double subcooling = props.Tbubble(expected.PCondOut) - props.T(expected.PCondOut, expected.HCondOut);
    const double superheat = props.T(expected.PEvapOut, expected.HEvapOut) - props.Tdew(expected.PEvapOut);
    EXPECT_NEAR(s.Value(CondenserSubcooling, kProbeDegrees), subcooling, 0.05) << "subcooling [F]";
    EXPECT_NEAR(s.Value(EvaporatorSuperheat, kProbeDegrees), superheat, 0.01) << "superheat [F]";
    EXPECT_GT(s.Value(CondenserSubcooling, kProbeDegrees), 5.0) << "the orifice holds liquid back";
    EXPECT_LT(s.Value(EvaporatorSuperheat, kProbeDegrees), kSuperheat) << "the suction line's drop adds superheat";
    const double pc = s.Value(Condenser, kP0Out), hc = s.Value(Condenser, kH0Out);
    const double pe = s.Value(Evaporator, kP0Out), he = s.Value(Evaporator, kH0Out);
    EXPECT_DOUBLE_EQ(s.Value(CondenserSubcooling, kProbeP), pc);
    EXPECT_DOUBLE_EQ(s.Value(CondenserSubcooling, kProbeH), hc);
    EXPECT_DOUBLE_EQ(s.Value(EvaporatorSuperheat, kProbeP), pe);
    EXPECT_DOUBLE_EQ(s.Value(EvaporatorSuperheat, kProbeH), he);
    EXPECT_NEAR(s.Value(CondenserSubcooling, kProbeDegrees), props.Tbubble(pc) - props.T(pc, hc), 0.01);
    EXPECT_NEAR(s.Value(EvaporatorSuperheat, kProbeDegrees), props.T(pe, he) - props.Tdew(pe), 0.01);

    // Energy: the condenser rejects the cooling and the gas's share of the power.
    EXPECT_NEAR(-qCond / (qEvap + kBtuPerHourPerWatt * power * kHeatGain), 1.0, 1e-6);
    EXPECT_NEAR(s.Value(COP, 0), qEvap / (kBtuPerHourPerWatt * power), 1e-9);
    // Mass: one flow all round the loop.
    for (const auto& [component, index] : {std::pair{DischargeLine, kLineMR}, {Condenser, kMr0}, {LiquidLine, kLineMR},
                                           {ShortTube, kLineMR}, {Evaporator, kMr0}, {SuctionLine, kLineMR}})
        EXPECT_NEAR(s.Value(component, index) / flow, 1.0, 1e-6) << "component " << component;
}

// From self-guesses, one run each, over the condenser water a user may
// give: the first drop law of the short tube is far from the orifice's at
// both ends, and the refit must carry the solve there.
INSTANTIATE_TEST_SUITE_P(CondenserWater, ChillerCycle,
                         ::testing::Values(WaterCase{"Water60F", 60.0}, WaterCase{"Water65F", 65.0},
                                           WaterCase{"Water70F", 70.0}, WaterCase{"Water75F", 75.0},
                                           WaterCase{"Water80F", 80.0}, WaterCase{"Water85F", 85.0},
                                           WaterCase{"Water90F", 90.0}, WaterCase{"Water95F", 95.0},
                                           WaterCase{"Water100F", 100.0}, WaterCase{"Water105F", 105.0},
                                           WaterCase{"Water110F", 110.0}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The bundled batch: both runs pass and Out.xls carries what the README
// tells a reader to look at.
TEST(ChillerExample, TheBatchSolvesBothWaterTemperaturesIntoOutXls)
{
    miratest::ScopedWorkDir dir;
    comptest::CopyFolder(comptest::SourcePath("examples/chiller"), dir.Path());
    comptest::SystemRunner s;
    const comptest::SystemRun run = s.Run();
    ASSERT_EQ(run.Built, 0) << miratest::ReadFile("SysErrLog.htm");
    EXPECT_EQ(run.Status, "PP");
    EXPECT_TRUE(run.Recorded.Passed()) << run.Recorded.message;
    const auto rows = comptest::OutputRows(miratest::ReadFile("Out.xls"));
    ASSERT_EQ(rows.size(), 2u);
    for (const char* column :
         {"0:Mr", "0:Power", "0:P_suc", "0:P_dis", "2:Q", "5:Q", "7:RESULT", "2:TIN1", "8:subc", "9:supc"})
        EXPECT_EQ(rows[0].count(column), 1u) << column;
    EXPECT_DOUBLE_EQ(std::stod(rows[0].at("2:TIN1")), 85.0);
    EXPECT_DOUBLE_EQ(std::stod(rows[1].at("2:TIN1")), 95.0);
    // Warmer condenser water: a higher head, more power, less cooling.
    EXPECT_GT(std::stod(rows[1].at("0:P_dis")), std::stod(rows[0].at("0:P_dis")));
    EXPECT_GT(std::stod(rows[1].at("0:Power")), std::stod(rows[0].at("0:Power")));
    EXPECT_LT(std::stod(rows[1].at("7:RESULT")), std::stod(rows[0].at("7:RESULT")));
    // The figures the README states, to their rounding.
    auto near = [&](std::size_t run, const char* column, double figure, double tol) {
        EXPECT_NEAR(std::stod(rows[run].at(column)), figure, tol) << column << " of run " << run;
    };
    near(0, "0:Mr", 527.0, 0.5);
    near(0, "0:Power", 2640.0, 5.0);
    near(0, "5:Q", 40600.0, 50.0);
    near(0, "7:RESULT", 4.51, 0.005);
    near(1, "0:Power", 2930.0, 5.0);
    near(1, "7:RESULT", 3.81, 0.005);
    near(0, "8:subc", 16.0, 0.05);
    near(1, "8:subc", 13.6, 0.05);
    near(0, "9:supc", 9.7, 0.05);
}

}  // namespace

#ifdef MIRA_MIRASYS_PATH
// The chiller on R32 (its R410A map run on another refrigerant), solved in
// this process after an R410A run and by the console program on the same
// files: nothing the earlier system or the process leaves behind (tables,
// guesses, fluid objects) may move the state, so every output of every run
// is the same text, and so is the second-law row of its compressor.
TEST(ChillerExample, OnR32TheProcessAndTheConsoleSolveOneState)
{
    const auto onR32 = [](const std::filesystem::path& to) {
        std::string text = miratest::ReadFile(to / "SystemConfig.dat");
        const std::size_t at = text.find("REFR, R410A");
        ASSERT_NE(at, std::string::npos);
        text.replace(at, 11, "REFR, R32");
        miratest::WriteFile(to / "SystemConfig.dat", text);
    };
    miratest::ScopedWorkDir dir;
    const std::filesystem::path console = dir.Path() / "console";
    std::filesystem::create_directory(console);
    comptest::CopyFolder(comptest::SourcePath("examples/chiller"), console);
    onR32(console);
    const std::string command = "cd '" + console.string() + "' && TAVOMIRA='" + ReadInstallFolder() + "' '" +
                                MIRA_MIRASYS_PATH + "' > console.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << miratest::ReadFile(console / "console.txt");
    const auto expected = comptest::OutputRows(miratest::ReadFile(console / "Out.xls"));

    {
        comptest::CopyFolder(comptest::SourcePath("examples/chiller"), dir.Path());
        comptest::SystemRunner first;
        ASSERT_EQ(first.Run().Status, "PP");
    }
    onR32(dir.Path());
    comptest::SystemRunner s;
    const comptest::SystemRun run = s.Run();
    ASSERT_EQ(run.Built, 0) << miratest::ReadFile("SysErrLog.htm");
    EXPECT_EQ(run.Status, "PP");
    const auto rows = comptest::OutputRows(miratest::ReadFile("Out.xls"));
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(expected.size(), rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(rows[r], expected[r]) << "run " << r;
    // R32 is no R410A: the state is another one.
    EXPECT_LT(std::stod(rows[0].at("0:Mr")), 500.0);
    // The R410A map on R32 asks less power than the isentropic work of the
    // flow: both logs say so for both runs, with the same figure.
    for (const std::filesystem::path& log : {dir.Path() / "SysErrLog.htm", console / "SysErrLog.htm"}) {
        const std::string text = miratest::ReadFile(log);
        for (const char* row : {"component 0 (Compressor), run 1: a state no equipment can reach, isentropic "
                                "efficiency 1.065",
                                "component 0 (Compressor), run 2: a state no equipment can reach, isentropic "
                                "efficiency 1.068"})
            EXPECT_NE(text.find(row), std::string::npos) << log << ": " << row;
    }
}
#endif
