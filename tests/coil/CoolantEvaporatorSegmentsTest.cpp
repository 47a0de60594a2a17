// Evaporating segments heated by water (a plate exchanger in parallel and
// in counter flow, one with the outside coefficient given by the caller)
// and by a still tank, one of them of a phase-change material: the
// refrigerant's heat is the water's, the region sequence by inlet phase,
// and the tank neither cools the refrigerant nor heats vapour past the tank
// temperature.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "base/ErrLog.h"
#include "coil/CoolantEvaporatorSegments.h"
#include "coil/SectionGeometry.h"
#include "tests/coil/SegmentSupport.h"
#include "tests/support/CoilSections.h"
#include "tests/support/TestSupport.h"

namespace {

using segtest::TotalHeat;
using segtest::TotalLength;

enum class Kind { Parallel, Counter, Given, Tank, TankPCM };
constexpr int LQ = 1, TP = 2, V = 4;

struct CoolantCase {
    const char* name;
    Kind kind;
    double x;   // 2 superheated by dT, -1 subcooled by dT
    double dT;
    double Gr;
    double Gc;
    int regions;
};

void PrintTo(const CoolantCase& c, std::ostream* os) { *os << c.name; }

const CoolantCase kCases[] = {
    {"parallel_two_phase", Kind::Parallel, 0.3, 0.0, 60.0, 40.0, TP},
    {"parallel_liquid_to_two_phase", Kind::Parallel, -1.0, 1.0, 40.0, 40.0, LQ | TP},
    {"counter_two_phase", Kind::Counter, 0.3, 0.0, 60.0, 40.0, TP},
    {"counter_liquid_to_two_phase", Kind::Counter, -1.0, 1.0, 40.0, 40.0, LQ | TP},
    {"given_coefficient", Kind::Given, 0.3, 0.0, 60.0, 40.0, TP},
    {"tank", Kind::Tank, 0.3, 0.0, 60.0, 0.0, TP},
    {"tank_vapour", Kind::Tank, 2.0, 2.0, 60.0, 0.0, V},
    {"tank_phase_change_material", Kind::TankPCM, 0.3, 0.0, 60.0, 0.0, TP},
};

class CoolantEvaporator : public segtest::R410ATables, public ::testing::WithParamInterface<CoolantCase> {
protected:
    static CoilDimension PlateSection()
    {
        std::string text = miratest::ReadFile(miratest::Fixture("coil/plate.geo"));
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        CoilDimension cd;
        EXPECT_EQ(DimensionARI410Str(text, static_cast<int>(text.size()), 4, kStringGeometryMultipliers, cd), 0)
            << HXErrLog.GetText();
        return cd;
    }
};

TEST_P(CoolantEvaporator, BalancesWaterAndRefrigerant)
{
    const CoolantCase& k = GetParam();
    ASSERT_EQ(CoolantDefinition.LetCoolantType(0, MIRA_DATA_DIR), 0) << HXErrLog.GetText();
    CoolantDefinition.LetCoolantMode(1);
    const double P = Psat(7.0);
    const double Tc = 20.0;
    CoilDimension cd;
    double hGiven = -1000.0;
    const bool tank = k.kind == Kind::Tank || k.kind == Kind::TankPCM;
    if (tank) {
        cd = miratest::LouveredSection38();
        cd.finType = FinType::TubeInCoolant;
        cd.radialFinHeight = 0.0;
        if (k.kind == Kind::TankPCM) cd.finPitch = -1.0;
    } else {
        cd = PlateSection();
        cd.flowArrangement = k.kind == Kind::Counter ? 2 : 1;
        if (k.kind == Kind::Given) {
            cd.finType = FinType::PlateCallerCoeff;
            hGiven = 3000.0;
        }
    }
    ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    const double hIn = H(P, k.x, k.dT);
    double ref[2] = {hIn, P};
    const double hci = WairHTW(Tc, 0.0);
    const double in[2] = {Tc, 0.0}, inCH[2] = {0.0, hci};
    double out[2] = {0.0, 0.0}, cv[2] = {0.0, 0.0};
    const double result = CoolantEvapTubeWholeSeg(k.Gr, ref, k.Gc, in, inCH, out, cv, 1, cd, hGiven);
    ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    EXPECT_EQ(cd.boilingForm, 1);

    const double mr = k.Gr * cd.channelAreaCopy;
    const double Q = mr * (ref[0] - hIn);
    ASSERT_TRUE(std::isfinite(Q));
    EXPECT_GT(Q, 0.0);
    EXPECT_GT(result, 0.0);
    if (!tank) {
        const double mc = k.Gc * cd.minFlowAreaPerSegment;
        EXPECT_NEAR(mc * (hci - out[1]), Q, 1e-9 * Q);
        EXPECT_EQ(out[0], 0.0);
    } else {
        EXPECT_EQ(out[1], hci);
        // Vapour leaves no warmer than the tank.
        EXPECT_LE(ref[0], TXPtoHP(MakeTXP(Tc, 1.0, P)).H + 1e-6);
    }
    if (k.kind == Kind::Given) {
        // The inside coefficient written back closes the segment's UA with
        // the given outside coefficient in series.
        const double hi = cd.workCoeff[WorkCoeff::LastInsideCoeff];
        EXPECT_NEAR(1.0 / result, 1.0 / (hGiven * cd.primarySurfacePerSegment) + 1.0 / (hi * cd.insideSurfacePerSegment),
                    1e-9 / result);
    }
    EXPECT_NEAR(TotalLength(cd), cd.segmentLength, 1e-12);
    EXPECT_NEAR(TotalHeat(cd), -Q, 1e-9 * Q);
    EXPECT_EQ(cd.Acc(Region::WetLength), 0.0);
    EXPECT_GT(cv[0], 0.0);
    const int regions = (cd.Acc(Region::LiquidLength) > 0.0 ? LQ : 0) |
                        (cd.Acc(Region::TwoPhaseLength) > 0.0 ? TP : 0) |
                        (cd.Acc(Region::VapourLength) > 0.0 ? V : 0);
    EXPECT_EQ(regions, k.regions) << "outlet quality " << HPtoTXP(MakeHP(ref[0], ref[1])).X;
}

INSTANTIATE_TEST_SUITE_P(Coolant, CoolantEvaporator, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
