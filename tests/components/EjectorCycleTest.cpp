// The ejector cycle of examples/ejector-cycle solved by MiraSys, checked from
// its solved states and the R410A and water tables: each of its two loops
// carries one flow (the motive loop the compressor's, the suction loop the
// evaporator's) and the separator splits the ejector's discharge into
// exactly those two at its saturated states; the exchangers' heat rates are
// those of their water sides; the condenser rejects what the evaporator,
// the compressor's gas and the suction line take in; and the ejector lifts
// the evaporator's vapour by the valve's drop, so that the compressor draws
// from a pressure above the evaporator's, without making entropy below
// zero: its outlet lies below the reversible limit of its inlets.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/components/R410AStates.h"
#include "tests/support/SystemRun.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr double kW = 3.412;  // Btu/h per W
// The example's givens (ejector.sys).
constexpr double kCondenserWaterIn = 85.0, kCondenserEffect = 0.75, kCondenserExit = 107.0;  // [F], [-], [Btu/lb]
constexpr double kChilledWaterIn = 54.0, kChilledWater = 4500.0, kEvaporatorEffect = 0.7;
constexpr double kWaterPressure = 40.0, kWaterDrop = 3.0;
constexpr double kLineGain = 1.0;                                    // [Btu/lb]
constexpr double kValveDrop = 5.0, kValveFlow = 575.0, kValveN = 2.0;  // DP = 5 psid (m / 575 lb/h)^2
constexpr double kEvaporatorExit = 183.0;                            // [Btu/lb]

// Components and variables of ejector.sys.
enum { Compressor = 0, Condenser = 1, Ejector = 2, Separator = 3, SuctionLine = 4, Valve = 5, Evaporator = 6 };
enum { kTSuc = 0, kTDis = 1, kHSuc = 2, kHDis = 3, kMr = 4, kPower = 5, kHGR = 8, kPSuc = 9, kPDis = 10 };
enum { kM1 = 0, kM2 = 1, kM = 2, kH1 = 3, kH2 = 4, kH = 5, kP1 = 6, kP2 = 7, kPOut = 8, kLift = 9 };
enum { kTankMrIn = 0, kTankHIn = 1, kTankP = 2, kTankQual = 3, kTankMrLiq = 4, kTankMrVap = 5, kTankHLiq = 6,
       kTankHVap = 7 };
enum { kLineMr = 0, kLineHIn = 1, kLineHOut = 2, kLinePIn = 3, kLinePOut = 4 };
enum { kHxMr0 = 2, kHxMr1 = 3, kHxP0In = 6, kHxP0Out = 7, kHxH0In = 10, kHxH0Out = 11, kTSat0 = 14, kQ = 18 };

TEST(EjectorCycle, MiraSysClosesBothLoopsAndLiftsTheEvaporatorVapour)
{
    reftest::Properties props;
    ASSERT_TRUE(props.Ok()) << "no R410A or water tables below TAVOMIRA";

    miratest::ScopedWorkDir dir;
    comptest::CopyFolder(comptest::SourcePath("examples/ejector-cycle"), dir.Path());
    comptest::SystemRunner s;
    const comptest::SystemRun run = s.Run();
    ASSERT_EQ(run.Built, 0) << miratest::ReadFile("SysErrLog.htm");
    ASSERT_EQ(run.Allocated, 0) << miratest::ReadFile("SysErrLog.htm");
    ASSERT_EQ(run.Status, "P") << miratest::ReadFile("SysErrLog.htm");
    EXPECT_TRUE(run.Recorded.Passed()) << run.Recorded.message;

    // Mass. The motive loop: one flow from the compressor through the
    // condenser and the motive nozzle, back as the separator's vapour.
    const double m1 = s.Value(Compressor, kMr);
    ASSERT_GT(m1, 0.0);
    EXPECT_NEAR(s.Value(Condenser, kHxMr0) / m1, 1.0, 1e-9);
    EXPECT_NEAR(s.Value(Ejector, kM1) / m1, 1.0, 1e-9);
    EXPECT_NEAR(s.Value(Separator, kTankMrVap) / m1, 1.0, 1e-6);
    EXPECT_NEAR(s.Value(SuctionLine, kLineMr) / m1, 1.0, 1e-9);
    // The suction loop: the separator's liquid through the valve and the
    // evaporator into the suction nozzle.
    const double m2 = s.Value(Evaporator, kHxMr0);
    ASSERT_GT(m2, 0.0);
    EXPECT_NEAR(s.Value(Valve, kLineMr) / m2, 1.0, 1e-9);
    EXPECT_NEAR(s.Value(Ejector, kM2) / m2, 1.0, 1e-6);
    EXPECT_NEAR(s.Value(Separator, kTankMrLiq) / m2, 1.0, 1e-6);
    // The ejector merges both, the separator splits them again.
    EXPECT_NEAR(s.Value(Ejector, kM) / (m1 + m2), 1.0, 1e-9);
    EXPECT_NEAR(s.Value(Separator, kTankMrIn) / (m1 + m2), 1.0, 1e-9);

    // The separator at its pressure: saturated liquid and vapour of the
    // tables, and the quality of its feed their vapour share.
    const double pTank = s.Value(Separator, kTankP);
    const double hl = props.Hsat(pTank, 0.0), hv = props.Hsat(pTank, 1.0);
    EXPECT_NEAR(s.Value(Separator, kTankHLiq), hl, 0.01);
    EXPECT_NEAR(s.Value(Separator, kTankHVap), hv, 0.01);
    const double x = (s.Value(Separator, kTankHIn) - hl) / (hv - hl);
    EXPECT_GT(x, 0.0);
    EXPECT_LT(x, 1.0);
    EXPECT_NEAR(s.Value(Separator, kTankQual), x, 1e-4);
    EXPECT_NEAR(x * (m1 + m2) / m1, 1.0, 1e-4);

    // Energy. The exchangers' heat rates are their water sides' at the dew
    // temperatures of their refrigerant pressures.
    const double qCond = s.Value(Condenser, kQ), qEvap = s.Value(Evaporator, kQ);
    const double tCond = props.Tdew(s.Value(Condenser, kHxP0In)), tEvap = props.Tdew(s.Value(Evaporator, kHxP0In));
    EXPECT_NEAR(s.Value(Condenser, kHxH0Out), kCondenserExit, 1e-9);
    EXPECT_NEAR(qCond / reftest::WaterHeat(props, kCondenserWaterIn, tCond, kCondenserEffect,
                                           s.Value(Condenser, kHxMr1), kWaterPressure, kWaterDrop),
                1.0, 1e-3);
    EXPECT_NEAR(qEvap / reftest::WaterHeat(props, kChilledWaterIn, tEvap, kEvaporatorEffect, kChilledWater,
                                           kWaterPressure, kWaterDrop),
                1.0, 1e-3);
    ASSERT_LT(qCond, 0.0);  // the water takes it
    ASSERT_GT(qEvap, 0.0);
    // Each component's balance on its own solved states.
    const double power = s.Value(Compressor, kPower), hgr = s.Value(Compressor, kHGR);
    ASSERT_GT(power, 0.0);
    EXPECT_NEAR(m1 * (s.Value(Compressor, kHDis) - s.Value(Compressor, kHSuc)) / (kW * power * hgr), 1.0, 1e-6);
    // The Newton solve stops on the size of its steps: the last one may
    // move an unknown by up to 1 % of its guess, and the bilinear condenser
    // row keeps the product of its flow's and its enthalpies' last steps,
    // 1e-4 of the guesses' product (ejector.sys: 700 lb/h, 195 and 107
    // Btu/lb).
    EXPECT_NEAR(m1 * (s.Value(Condenser, kHxH0In) - s.Value(Condenser, kHxH0Out)), -qCond,
                1e-4 * 700.0 * (195.0 + 107.0));
    EXPECT_NEAR(m2 * (s.Value(Evaporator, kHxH0Out) - s.Value(Evaporator, kHxH0In)) / qEvap, 1.0, 1e-6);
    EXPECT_NEAR((m1 * s.Value(Ejector, kH1) + m2 * s.Value(Ejector, kH2)) / ((m1 + m2) * s.Value(Ejector, kH)), 1.0,
                1e-6);
    EXPECT_NEAR(s.Value(SuctionLine, kLineHOut) - s.Value(SuctionLine, kLineHIn), kLineGain, 1e-6);
    EXPECT_NEAR(s.Value(Evaporator, kHxH0Out), kEvaporatorExit, 1e-9);
    // The separator and the ejector together: the cooling is the motive
    // flow times the rise from the condenser's exit to the tank's vapour.
    EXPECT_NEAR(qEvap / (m1 * (hv - s.Value(Condenser, kHxH0Out))), 1.0, 1e-3);
    // The machine: the condenser rejects the cooling, the share of the power
    // the gas takes and the suction line's gain (to the separator's
    // two-phase enthalpy, which the tables interpolate in quality).
    EXPECT_NEAR(-qCond / (qEvap + kW * power * hgr + m1 * kLineGain), 1.0, 1e-4);

    // The lift. The ejector raises its suction stream from the evaporator
    // to the separator, by the drop the fixed valve takes back.
    const double pEvap = s.Value(Evaporator, kHxP0Out);
    EXPECT_NEAR(s.Value(Ejector, kP2), pEvap, 1e-9);
    EXPECT_NEAR(s.Value(Ejector, kPOut), pTank, 1e-9);
    const double lift = s.Value(Ejector, kLift);
    EXPECT_GT(lift, 0.0);
    EXPECT_NEAR(pTank - pEvap, lift, 1e-6);
    EXPECT_NEAR(lift, kValveDrop * std::pow(m2 / kValveFlow, kValveN), 1e-3 * lift);
    // The compressor draws from above the evaporator, below its discharge
    // (the condenser's pressure, the motive nozzle's inlet).
    const double pSuc = s.Value(Compressor, kPSuc);
    EXPECT_GT(pSuc, pEvap);
    EXPECT_NEAR(pSuc, props.Pdew(s.Value(Compressor, kTSuc)), 1e-3 * pSuc);
    EXPECT_GT(s.Value(Compressor, kTSuc), s.Value(Evaporator, kTSat0));
    EXPECT_NEAR(pSuc, s.Value(SuctionLine, kLinePOut), 1e-9);
    EXPECT_LT(pTank, s.Value(Compressor, kPDis));
    EXPECT_NEAR(s.Value(Ejector, kP1), s.Value(Compressor, kPDis), 1e-9);
    // It takes vapour: the suction line's gain lifts it off the dew line.
    EXPECT_GT(s.Value(Compressor, kHSuc), props.Hsat(pSuc, 1.0));

    // The second law over the ejector, from the tables: the outlet (at
    // rest, at the mixed enthalpy) has at least the entropy of its inlets,
    // so it lies below the pressure that would give it exactly theirs.
    const double p1 = s.Value(Ejector, kP1), h1 = s.Value(Ejector, kH1);
    const double h2 = s.Value(Ejector, kH2), hOut = s.Value(Ejector, kH);
    const double sIn = (m1 * props.S(p1, h1) + m2 * props.S(pEvap, h2)) / (m1 + m2);
    EXPECT_GE(props.S(pTank, hOut), sIn);
    double lo = pEvap, hi = p1;
    for (int i = 0; i < 60; ++i) (props.S(0.5 * (lo + hi), hOut) > sIn ? lo : hi) = 0.5 * (lo + hi);
    EXPECT_LT(pTank, lo);
    EXPECT_GT(lo - pEvap, lift) << "the reversible lift exceeds the ejector's";

    // The figures the README states, to their rounding.
    EXPECT_NEAR(lo, 148.9, 0.05) << "reversible limit [psia]";
    EXPECT_NEAR(lift, 3.2, 0.05);
    EXPECT_NEAR(pTank, 137.1, 0.05);
    EXPECT_NEAR(pEvap, 134.0, 0.05);
    EXPECT_NEAR(m1, 573.0, 0.5);
    EXPECT_NEAR(m2, 458.0, 0.5);
    EXPECT_NEAR(qEvap, 42800.0, 50.0);
    EXPECT_NEAR(qEvap / (kW * power), 5.43, 0.005) << "COP";
    EXPECT_NEAR(s.Value(Condenser, kHxMr1), 6760.0, 5.0);
    // The refrigerant leaves the condenser above the water's entering
    // temperature.
    EXPECT_GT(props.T(s.Value(Condenser, kHxP0Out), kCondenserExit), kCondenserWaterIn);
}

}  // namespace
