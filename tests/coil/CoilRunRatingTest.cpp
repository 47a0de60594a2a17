// The rated coil through CondMain, as an R410A condenser and evaporator, in
// the components' English units; one-section iterations to a target and the
// runs that are refused.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/ErrLog.h"
#include "coil/CoilHandles.h"
#include "coil/CoilRegistry.h"
#include "coil/CoilRun.h"
#include "coil/CoilRunHandles.h"
#include "properties/EnglishSIConversions.h"
#include "tests/coil/SegmentSupport.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int kId = 3203;

class CoilRun : public segtest::R410ATables {
protected:
    void SetUp() override
    {
        segtest::R410ATables::SetUp();
        ASSERT_EQ(LetCoilFileName(miratest::Fixture("coil/condenser_keyed.txt").string(), kId), 0);
        ASSERT_EQ(BuildCoil(kId), 0) << HXErrLog.GetText();
        ASSERT_EQ(LetCoilTubFinFile(miratest::Fixture("coil/rated_coil_geometry.txt").string(), kId, 0), 0)
            << HXErrLog.GetText();
        in.coilId = kId;
        in.airInitialization = 1;
        in.refrigerantCode[0] = 410;
        in.outsidePressure = 101.3 / 6.895;
        in.outsideVolumeFlow = 0.3 / 0.0004719;
    }
    void TearDown() override
    {
        DeleteCoil(kId);
        HXErrLog.ClearError("test", "");
        segtest::R410ATables::TearDown();
    }
    void Condenser(double m)
    {
        in.evaporator = 0;
        in.arrays[CoilRunIn::MassFlow][0] = KGStoLBMH(m);
        in.arrays[CoilRunIn::InletTsat][0] = CtoF(45.0);
        in.arrays[CoilRunIn::InletX][0] = 1.0;
        in.arrays[CoilRunIn::InletT][0] = CtoF(65.0);
        in.outsideInletT = CtoF(35.0);
        in.outsideHumidity = WairHumidityRatio(35.0, 0.4);
    }
    CoilMainInput in;
    CoilMainOutput out;
};

// The outlet of section 0 in SI, from the output's English values.
TXP Outlet(const CoilMainOutput& out)
{
    return MakeTXP(FtoC(out.arrays[0][0]), out.arrays[1][0], PSItoKPA(out.arrays[2][0]));
}

TEST_F(CoilRun, CondenserHeatAgreesWithTheStatesAndTheAir)
{
    const double m = 0.025;
    Condenser(m);
    ASSERT_EQ(CondMain(MIRA_DATA_DIR, in, out), 0) << HXErrLog.GetText();
    const double P = Psat(45.0);
    const double hin = TXPtoHP(MakeTXP(65.0, 1.0, P)).H;
    const TXP o = Outlet(out);
    const double hout = TXPtoHP(o).H;
    const double Q = m * (hin - hout);
    EXPECT_NEAR(BTUHtoW(out.arrays[6][0]), Q, 0.005 * Q);
    // The air: its rise times its capacity rate.
    const double Tair = FtoC(out.values[3]);
    const double Qair = 1.201 * 0.3 * CPwair(35.0, 0.4) * (Tair - 35.0);
    EXPECT_NEAR(Qair, Q, 0.01 * Q);
    EXPECT_GT(out.values[8], 0.23);
    EXPECT_LT(out.values[8], 0.26);
    EXPECT_GT(out.values[5], 0.0);
    // Zone fractions add up to at most 1 and the section holds the coil.
    EXPECT_LE(out.arrays[7][0] + out.arrays[8][0], 1.0 + 1e-12);
    EXPECT_NEAR(out.arrays[26][0], 1.0, 1e-12);
    for (const auto& a : out.arrays)
        for (double x : a) EXPECT_TRUE(std::isfinite(x));
}

TEST_F(CoilRun, EvaporatorHeatAgreesWithTheStates)
{
    const double m = 0.015;
    in.evaporator = 1;
    in.arrays[CoilRunIn::MassFlow][0] = KGStoLBMH(m);
    in.arrays[CoilRunIn::InletTsat][0] = CtoF(7.0);
    in.arrays[CoilRunIn::OutletTsat][0] = CtoF(5.0);
    in.arrays[CoilRunIn::InletX][0] = 0.2;
    in.outsideInletT = CtoF(26.7);
    in.outsideHumidity = 0.0113;  // 19.4 C wet bulb at 26.7 C
    ASSERT_EQ(CondMain(MIRA_DATA_DIR, in, out), 0) << HXErrLog.GetText();
    const TXP o = Outlet(out);
    const double hout = TXPtoHP(o).H;
    EXPECT_LT(out.arrays[6][0], 0.0);
    const double Q = -BTUHtoW(out.arrays[6][0]);
    EXPECT_GT(Q, 1000.0);
    // The inlet enthalpy is that of 20 % quality at the solved inlet
    // pressure, whose bubble temperature coil value 1 reports.
    const double Pin = PropertyTXPth(6, MakeTXP(FtoC(out.values[1]), 0.0, 0.0), false);
    EXPECT_NEAR(hout - Q / m, Hf(Pin) + 0.2 * (Hg(Pin) - Hf(Pin)), 0.005 * Q / m);
    EXPECT_LT(FtoC(out.values[3]), 26.7);
    EXPECT_GT(out.values[6], 0.3);
    EXPECT_LE(out.values[6], 1.0);
    for (const auto& a : out.arrays)
        for (double x : a) EXPECT_TRUE(std::isfinite(x));
}

TEST_F(CoilRun, CondenserIteratesTheMassFlowToASubcooling)
{
    Condenser(0.02);
    in.iterationMode = 5;
    in.targetSelector = 0;
    // 10 kJ/kg below saturated liquid, about 6 K of subcooling; air at 35 C
    // allows at most about 18 kJ/kg.
    in.target = -10000.0;
    ASSERT_EQ(CondMain(MIRA_DATA_DIR, in, out), 0) << HXErrLog.GetText();
    const TXP o = Outlet(out);
    const double dh = TXPtoHP(o).H - Hf(o.P);
    // The bisection stops at a residual of 0.001: 0.1 x |target|.
    EXPECT_NEAR(dh, -10000.0, 1000.0);
    EXPECT_LT(o.X, 1e-9);
}

TEST_F(CoilRun, TwentySegmentsPerTubeChangeTheCapacityByLessThanOnePercent)
{
    Condenser(0.025);
    ASSERT_EQ(CondMain(MIRA_DATA_DIR, in, out), 0) << HXErrLog.GetText();
    const double Q10 = out.arrays[6][0];
    miratest::ScopedWorkDir dir;
    std::string text = miratest::ReadFile(miratest::Fixture("coil/condenser_keyed.txt"));
    const std::size_t at = text.find("G,0,2,0,10,");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 11, "G,0,2,0,20,");
    miratest::WriteFile(dir.Path() / "fine.txt", text);
    const int fine = kId + 10;
    ASSERT_EQ(LetCoilFileName((dir.Path() / "fine.txt").string(), fine), 0);
    ASSERT_EQ(BuildCoil(fine), 0) << HXErrLog.GetText();
    ASSERT_EQ(GetCoilObject(fine).segmentsPerTube, 20);
    ASSERT_EQ(LetCoilTubFinFile(miratest::Fixture("coil/rated_coil_geometry.txt").string(), fine, 0), 0);
    in.coilId = fine;
    CoilMainOutput out20;
    ASSERT_EQ(CondMain(MIRA_DATA_DIR, in, out20), 0) << HXErrLog.GetText();
    EXPECT_NEAR(out20.arrays[6][0], Q10, 0.01 * Q10);
    DeleteCoil(fine);
}

TEST_F(CoilRun, CondMainArraysIsTheRunInOneCall)
{
    Condenser(0.025);
    ASSERT_EQ(CondMain(MIRA_DATA_DIR, in, out), 0) << HXErrLog.GetText();
    double arrays[kCondMainArraysValues] = {};
    for (int a = 0; a < 16; ++a)
        for (int j = 0; j < kCoilRunSections; ++j) arrays[a * kCoilRunSections + j] = in.arrays[a][j];
    arrays[320] = in.outsidePressure, arrays[321] = in.outsideInletT;
    arrays[322] = in.outsideHumidity, arrays[323] = in.outsideVolumeFlow;
    CoilMainOutput again;
    ASSERT_EQ(CondMainArrays(MIRA_DATA_DIR, 410, kId, arrays, again, 1, 1, 0, 0, 1, 0, 0, 1, 0), 0)
        << HXErrLog.GetText();
    EXPECT_NEAR(again.arrays[6][0], out.arrays[6][0], 1e-9 * std::fabs(out.arrays[6][0]));
    EXPECT_EQ(again.values[3], out.values[3]);
}

struct RefusedCase {
    const char* name;
    void (*edit)(CoilMainInput&);
    const char* message;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedRun : public CoilRun, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedRun, FailsWithItsRow)
{
    Condenser(0.02);
    GetParam().edit(in);
    HXErrLog.ClearError("test", "");
    EXPECT_EQ(CondMain(MIRA_DATA_DIR, in, out), -1);
    EXPECT_NE(HXErrLog.GetText().find(GetParam().message), std::string::npos) << HXErrLog.GetText();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedRun,
    ::testing::Values(RefusedCase{"ModeSeven", [](CoilMainInput& i) { i.iterationMode = 7; }, "iteration mode"},
                      RefusedCase{"ChargeTargetZero",
                                  [](CoilMainInput& i) {
                                      i.iterationMode = 2;
                                      i.target = 0.0;
                                  },
                                  "charge target 0"},
                      RefusedCase{"UnbuiltCoil", [](CoilMainInput& i) { i.coilId = kId + 1; }, "not initialized"},
                      RefusedCase{"EvaporatorSelectorTwo",
                                  [](CoilMainInput& i) {
                                      i.evaporator = 1;
                                      i.iterationMode = 1;
                                      i.targetSelector = 2;
                                  },
                                  "evap case 2 not ready"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

}  // namespace
