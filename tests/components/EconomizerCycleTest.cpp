// The economised chiller of examples/economizer solved by MiraSys against
// the same cycle solved here from the textbook economiser relations: the
// two-stage compressor's stage relations, the flash tank's quality of the
// orifice's liquid, the short tube's pi-group flow and the water sides of
// the effectiveness exchangers, all on R410A and water states read from the
// property library at test time; then mass and energy closure at the flash
// tank and the compressor.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "tests/components/R410AStates.h"
#include "tests/support/SystemRun.h"
#include "tests/support/TestSupport.h"

namespace {

using reftest::Properties;

constexpr double kW = 3.412;  // Btu/h per W
// The example's machine and boundary conditions (economizer.sys).
constexpr double kSpeed = 3600.0 * 60.0;  // revolutions per hour
constexpr double kDispLow = 0.001273, kDispHigh = 0.00097;
constexpr double kEtaVL = 0.9, kEtaVH = 0.85, kEtaSL = 0.7, kEtaSH = 0.7;
constexpr double kSuperheat = 10.0;  // [F]
constexpr double kInjectionGain = 0.5;  // [Btu/lb]
constexpr double kInjectionDrop = 1.0, kInjectionFlow = 80.0, kInjectionN = 1.8;
constexpr double kTubeLength = 0.0417, kTubeID = 0.00625;
constexpr double kCondenserWaterIn = 85.0, kCondenserWater = 3300.0, kCondenserEffect = 0.75;
constexpr double kChilledWaterIn = 54.0, kChilledWater = 4500.0, kEvaporatorEffect = 0.7;
constexpr double kWaterPressure = 40.0, kWaterDrop = 3.0;

// Entropy and isentropic enthalpy of R410A in English units.
class Entropy {
public:
    Entropy()
    {
        fluid_.LetPath(ReadInstallFolder());
        ok_ = fluid_.LetFluid("R410A") == 0;
    }
    bool Ok() const { return ok_; }
    double S(double P, double h)
    {
        const TXP s = fluid_.HPtoTXP(HP{h, P}, "R410A", 2, -1.0);
        return fluid_.PropTXPth(3, s, "R410A", 2, false, -1.0, 0);
    }
    double H(double P, double s) { return fluid_.PStoH("R410A", P, s, 2, -1.0, 0); }
    double Hsat(double P, double x) { return fluid_.PXtoH("R410A", P, x, 2, -1.0, 0); }

private:
    RefrObj003 fluid_;
    bool ok_ = false;
};

struct Economised {
    double Mr = 0, MrInj = 0, MrTot = 0, Power = 0, QCond = 0, QEvap = 0, PSuc = 0, PDis = 0, PFlash = 0, PInj = 0;
    double Quality = 0;
    double COP() const { return QEvap / (kW * Power); }
};

class Cycle {
public:
    Cycle(Properties& p, Entropy& e) : p_(p), e_(e) {}

    // Residuals at x = (suction dew, discharge dew [F], flash pressure
    // [psia], condenser exit enthalpy [Btu/lb]): the condenser's exit, the
    // orifice's flow, the flash tank's liquid against the suction flow, the
    // evaporator's exit against the suction state.
    std::array<double, 4> Residuals(const std::array<double, 4>& x, Economised& s)
    {
        const double ts = x[0], td = x[1], pf = x[2], hc = x[3];
        s.PSuc = p_.Pdew(ts);
        s.PDis = p_.Pdew(td);
        s.PFlash = pf;
        // Low stage: the displacement flow at the suction volume.
        const double hs = p_.Hvapour(s.PSuc, ts + kSuperheat);
        const double m = kSpeed * kDispLow * kEtaVL / (p_.Volume(s.PSuc, hs) * reftest::kFt3PerLbPerM3PerKg);
        // The flash tank's vapour, warmed on its way to the port.
        const double hl = e_.Hsat(pf, 0.0), hv = e_.Hsat(pf, 1.0);
        const double hi = hv + kInjectionGain;
        // High stage: its displacement flow at the mixed state, the injected
        // share reaching the port through the line's drop law.
        double mt = 1.1 * m, hm = 0.0, pi = pf, hld = 0.0;
        for (int k = 0; k < 60; ++k) {
            const double mi = mt - m;
            pi = pf - kInjectionDrop * std::pow(std::fabs(mi) / kInjectionFlow, kInjectionN);
            hld = hs + (e_.H(pi, e_.S(s.PSuc, hs)) - hs) / kEtaSL;
            hm = (hld * m + hi * mi) / mt;
            mt = kSpeed * kDispHigh * kEtaVH / (p_.Volume(pi, hm) * reftest::kFt3PerLbPerM3PerKg);
        }
        const double mi = mt - m;
        const double hd = hm + (e_.H(s.PDis, e_.S(pi, hm)) - hm) / kEtaSH;
        s.Mr = m;
        s.MrTot = mt;
        s.MrInj = mi;
        s.PInj = pi;
        s.Power = (hd * mt - hs * m - hi * mi) / kW;
        s.QCond = reftest::WaterHeat(p_, kCondenserWaterIn, td, kCondenserEffect, kCondenserWater, kWaterPressure,
                                     kWaterDrop);
        s.QEvap = reftest::WaterHeat(p_, kChilledWaterIn, ts, kEvaporatorEffect, kChilledWater, kWaterPressure,
                                     kWaterDrop);
        // Flash-tank quality of the orifice's liquid.
        s.Quality = (hc - hl) / (hv - hl);
        return {(hc - (hd + s.QCond / mt)) / 10.0, p_.ShortTubeFlow(s.PDis, hc, kTubeLength, kTubeID) / mt - 1.0,
                (1.0 - s.Quality) * mt / m - 1.0, (hl + s.QEvap / m - hs) / 10.0};
    }

    bool Solve(std::array<double, 4> x, Economised& s)
    {
        for (int iteration = 0; iteration < 40; ++iteration) {
            const std::array<double, 4> r = Residuals(x, s);
            double worst = 0.0;
            for (double v : r) worst = std::max(worst, std::fabs(v));
            if (worst < 1e-10) return true;
            double J[4][5];
            for (int j = 0; j < 4; ++j) {
                std::array<double, 4> y = x;
                const double step = j == 2 ? 1e-3 : 1e-4;
                y[static_cast<std::size_t>(j)] += step;
                Economised ignored;
                const std::array<double, 4> ry = Residuals(y, ignored);
                for (int i = 0; i < 4; ++i)
                    J[i][j] = (ry[static_cast<std::size_t>(i)] - r[static_cast<std::size_t>(i)]) / step;
            }
            for (int i = 0; i < 4; ++i) J[i][4] = r[static_cast<std::size_t>(i)];
            // Gauss elimination with partial pivoting.
            for (int c = 0; c < 4; ++c) {
                int pivot = c;
                for (int i = c + 1; i < 4; ++i)
                    if (std::fabs(J[i][c]) > std::fabs(J[pivot][c])) pivot = i;
                for (int k = 0; k < 5; ++k) std::swap(J[c][k], J[pivot][k]);
                for (int i = c + 1; i < 4; ++i) {
                    const double f = J[i][c] / J[c][c];
                    for (int k = c; k < 5; ++k) J[i][k] -= f * J[c][k];
                }
            }
            std::array<double, 4> dx{};
            for (int i = 3; i >= 0; --i) {
                double sum = J[i][4];
                for (int k = i + 1; k < 4; ++k) sum -= J[i][k] * dx[static_cast<std::size_t>(k)];
                dx[static_cast<std::size_t>(i)] = sum / J[i][i];
            }
            for (std::size_t i = 0; i < 4; ++i) x[i] -= dx[i];
        }
        return false;
    }

private:
    Properties& p_;
    Entropy& e_;
};

// Components and variables of economizer.sys.
enum { Compressor = 0, Condenser = 1, ShortTube = 2, FlashTank = 3, InjectionLine = 4, Valve = 5, Evaporator = 6,
       COP = 7 };
enum { kHSuc = 2, kHDis = 3, kMr = 4, kPower = 5, kPSuc = 9, kPDis = 10, kPInj = 14, kHInj = 15, kMrInj = 16,
       kMrTot = 18, kSupInj = 19 };
enum { kTankMrIn = 0, kTankHIn = 1, kTankP = 2, kTankQual = 3, kTankMrLiq = 4, kTankMrVap = 5, kTankHLiq = 6,
       kTankHVap = 7 };
constexpr int kQ = 18;

TEST(EconomizerCycle, MiraSysMeetsTheEconomiserRelationsAndClosesItsBalances)
{
    Properties props;
    Entropy entropy;
    ASSERT_TRUE(props.Ok() && entropy.Ok()) << "no R410A or water tables below TAVOMIRA";
    Cycle cycle(props, entropy);
    Economised expected;
    ASSERT_TRUE(cycle.Solve({40.0, 107.0, 222.0, 110.5}, expected));

    miratest::ScopedWorkDir dir;
    comptest::CopyFolder(comptest::SourcePath("examples/economizer"), dir.Path());
    comptest::SystemRunner s;
    const comptest::SystemRun run = s.Run();
    ASSERT_EQ(run.Built, 0) << miratest::ReadFile("SysErrLog.htm");
    ASSERT_EQ(run.Allocated, 0) << miratest::ReadFile("SysErrLog.htm");
    ASSERT_EQ(run.Status, "P") << miratest::ReadFile("SysErrLog.htm");
    EXPECT_TRUE(run.Recorded.Passed()) << run.Recorded.message;

    const double power = s.Value(Compressor, kPower);
    const double qEvap = s.Value(Evaporator, kQ), qCond = s.Value(Condenser, kQ);
    EXPECT_NEAR(s.Value(COP, 0) / expected.COP(), 1.0, 0.01);
    EXPECT_NEAR(qEvap / expected.QEvap, 1.0, 0.01);
    EXPECT_NEAR(qCond / expected.QCond, 1.0, 0.01);
    EXPECT_NEAR(s.Value(Compressor, kMrInj) / expected.MrInj, 1.0, 0.01);
    EXPECT_NEAR(s.Value(Compressor, kMr) / expected.Mr, 1.0, 0.01);
    EXPECT_NEAR(power / expected.Power, 1.0, 0.01);
    EXPECT_NEAR(s.Value(FlashTank, kTankP) / expected.PFlash, 1.0, 0.01);
    EXPECT_NEAR(s.Value(Compressor, kPInj) / expected.PInj, 1.0, 0.01);
    EXPECT_NEAR(s.Value(FlashTank, kTankQual) / expected.Quality, 1.0, 0.01);
    // The injected vapour reaches the port superheated, off the dew line.
    EXPECT_GT(s.Value(Compressor, kSupInj), 0.5);

    // Flash tank: mass, and energy to the tables' two-phase enthalpy.
    const double mIn = s.Value(FlashTank, kTankMrIn);
    const double mLiq = s.Value(FlashTank, kTankMrLiq), mVap = s.Value(FlashTank, kTankMrVap);
    EXPECT_NEAR((mLiq + mVap) / mIn, 1.0, 1e-9);
    EXPECT_NEAR((mLiq * s.Value(FlashTank, kTankHLiq) + mVap * s.Value(FlashTank, kTankHVap)) /
                    (mIn * s.Value(FlashTank, kTankHIn)),
                1.0, 1e-4);
    // Compressor: both inlets and the power leave at the discharge.
    const double m = s.Value(Compressor, kMr), mi = s.Value(Compressor, kMrInj), mt = s.Value(Compressor, kMrTot);
    EXPECT_NEAR((m + mi) / mt, 1.0, 1e-9);
    EXPECT_NEAR((m * s.Value(Compressor, kHSuc) + mi * s.Value(Compressor, kHInj) + kW * power) /
                    (mt * s.Value(Compressor, kHDis)),
                1.0, 1e-6);
    // The loop: the tank's vapour is the injected flow, its liquid the
    // evaporator's; the condenser rejects the cooling and the power.
    EXPECT_NEAR(mVap / mi, 1.0, 1e-6);
    EXPECT_NEAR(mLiq / m, 1.0, 1e-6);
    EXPECT_NEAR(-qCond / (qEvap + kW * power + mi * kInjectionGain), 1.0, 1e-4);
    // The figures the README states, to their rounding.
    EXPECT_NEAR(s.Value(Compressor, kMr), 524.0, 0.5);
    EXPECT_NEAR(s.Value(Compressor, kMrInj), 67.0, 0.5);
    EXPECT_NEAR(s.Value(FlashTank, kTankP), 223.0, 0.5);
    EXPECT_NEAR(power, 2870.0, 5.0);
    EXPECT_NEAR(qEvap, 43600.0, 50.0);
    EXPECT_NEAR(s.Value(COP, 0), 4.46, 0.005);
}

}  // namespace
