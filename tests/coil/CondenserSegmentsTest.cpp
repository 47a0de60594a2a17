// Condensing tube segments of every model, one segment at a time, on R410A
// condensing at 45 C: the energy balance between the refrigerant and the
// outside stream, the sub-region lengths and heats, where the phase
// boundaries land, the region sequence by inlet phase and the cases that
// are never split; the adiabatic segment and the tank limits.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "base/ErrLog.h"
#include "coil/CondenserSegments.h"
#include "coil/CoolantSegments.h"
#include "coil/SectionGeometry.h"
#include "coil/WetSegments.h"
#include "correlations/InTubeFriction.h"
#include "tests/coil/SegmentSupport.h"
#include "tests/support/CoilSections.h"
#include "tests/support/TestSupport.h"

namespace {

using segtest::TotalHeat;
using segtest::TotalLength;

enum class Model { Dry, WetOff, WetOn, CoolantParallel, CoolantCounter, Given, Tank };

struct SegmentCase {
    const char* name;
    Model model;
    double x;        // inlet quality; 2 superheated, -1 subcooled by dT
    double dT;
    double Gr;
    double Go;       // air or coolant mass flux
    int regions;     // sub-regions expected with a length: bit 0 vapour, 1 two-phase, 2 liquid
    int outlet = 0;  // phase of the outlet where it tells the case: 2 two-phase, 3 liquid
};

void PrintTo(const SegmentCase& c, std::ostream* os) { *os << c.name; }

constexpr int V = 1, TP = 2, LQ = 4;

const SegmentCase kCases[] = {
    {"dry_vapour_stays", Model::Dry, 2.0, 30.0, 300.0, 3.0, V},
    // Its whole-segment residual lies in [-0.01, 0): the small excursion
    // into the dome stays in the one vapour region.
    {"dry_small_excursion_not_split", Model::Dry, 2.0, 0.3, 300.0, 3.0, V, 2},
    {"dry_vapour_to_two_phase", Model::Dry, 2.0, 0.3, 50.0, 3.0, V | TP},
    // The air could take some 40 % more than the refrigerant gives up
    // down to its bubble point: the liquid region is no sliver that a
    // percent in the latent heat could close.
    {"dry_vapour_to_liquid", Model::Dry, 2.0, 0.3, 2.0, 6.0, V | TP | LQ},
    {"dry_two_phase_to_liquid", Model::Dry, 0.03, 0.0, 50.0, 5.0, TP | LQ},
    {"dry_quality_0_008_never_split", Model::Dry, 0.008, 0.0, 50.0, 5.0, TP, 3},
    {"dry_liquid", Model::Dry, -1.0, 2.0, 300.0, 3.0, LQ},
    {"wet_switch_off", Model::WetOff, 0.5, 0.0, 300.0, 3.0, TP},
    {"wet_switch_on", Model::WetOn, 0.5, 0.0, 300.0, 3.0, TP},
    {"wet_switch_on_vapour_split", Model::WetOn, 2.0, 0.3, 50.0, 3.0, V | TP},
    {"coolant_parallel", Model::CoolantParallel, 0.5, 0.0, 100.0, 50.0, TP},
    {"coolant_parallel_vapour_split", Model::CoolantParallel, 2.0, 0.3, 100.0, 50.0, V | TP},
    {"coolant_counter_vapour_split", Model::CoolantCounter, 2.0, 0.3, 100.0, 50.0, V | TP},
    {"coolant_counter_liquid", Model::CoolantCounter, -1.0, 3.0, 100.0, 50.0, LQ},
    {"given_coefficient", Model::Given, 0.5, 0.0, 100.0, 50.0, TP},
    {"tank", Model::Tank, 0.5, 0.0, 100.0, 0.0, TP},
};

class SegmentModels : public segtest::R410ATables, public ::testing::WithParamInterface<SegmentCase> {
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

// Rates one segment of the case; returns the outside stream's heat gain.
struct Rated {
    double hIn = 0.0, hOut = 0.0, PIn = 0.0, POut = 0.0;
    double mr = 0.0;
    double outsideHeat = 0.0;
    double waterBound = 0.0;  // what the water leaving the air may carry
    CoilDimension cd;
};

TEST_P(SegmentModels, BalancesAndSplitsOneSegment)
{
    const SegmentCase& k = GetParam();
    const double P = Psat(45.0);
    Rated r;
    r.PIn = P;
    r.hIn = H(P, k.x, k.dT);
    ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    double ref[2] = {r.hIn, P};
    double cv[2] = {0.0, 0.0};
    const double Ta = 35.0, RH = 0.4;
    const bool coolant = k.model == Model::CoolantParallel || k.model == Model::CoolantCounter ||
                         k.model == Model::Given || k.model == Model::Tank;
    if (!coolant) {
        r.cd = miratest::LouveredSection38(k.model == Model::Dry ? FinType::Louvered : FinType::PlainWetCondensing);
        r.cd.wetModel = k.model == Model::WetOn ? 1 : 0;
        const double W = WairHumidityRatio(Ta, RH);
        const double hai = WairHTW(Ta, W);
        const double ma = k.Go * r.cd.minFlowAreaPerSegment;
        if (k.model == Model::Dry) {
            double hao = 0.0;
            CondTubeWholeSeg(k.Gr, ref, k.Go, Ta, RH, W, &hao, cv, 1, r.cd);
            r.outsideHeat = ma * (hao - hai);
        } else {
            const double airIn[2] = {Ta, RH};
            const double airInWH[2] = {W, hai};
            double airOut[2] = {0.0, 0.0};
            CondTubeWholeSegWet(k.Gr, ref, k.Go, airIn, airInWH, airOut, cv, 1, r.cd);
            r.outsideHeat = ma * (airOut[1] - hai);
            r.waterBound = ma * std::fabs(W - airOut[0]) * 4.1877 * 50.0 * 1000.0;
            if (k.model == Model::WetOff) {
                EXPECT_EQ(airOut[0], W);
            }
        }
    } else {
        ASSERT_EQ(CoolantDefinition.LetCoolantType(0, MIRA_DATA_DIR), 0) << HXErrLog.GetText();
        CoolantDefinition.LetCoolantMode(1);
        const double Tc = 30.0;
        double hGiven = -1000.0;
        if (k.model == Model::Tank) {
            r.cd = miratest::LouveredSection38();
            r.cd.finType = FinType::TubeInCoolant;
            r.cd.radialFinHeight = 0.0;
        } else {
            r.cd = PlateSection();
            ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
            r.cd.flowArrangement = k.model == Model::CoolantCounter ? 2 : 1;
            if (k.model == Model::Given) {
                r.cd.finType = FinType::PlateCallerCoeff;
                hGiven = 3000.0;
            }
        }
        const double hci = WairHTW(Tc, 0.0);
        double hco = 0.0;
        CoolantCondTubeWholeSeg(k.Gr, ref, k.Go, Tc, 0.0, 0.0, &hco, cv, 1, r.cd, 1, hGiven);
        r.outsideHeat = k.Go * r.cd.minFlowAreaPerSegment * (hco - hci);
        if (k.model == Model::Tank) {
            EXPECT_EQ(hco, hci);
        }
    }
    ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    r.hOut = ref[0];
    r.POut = ref[1];
    r.mr = k.Gr * r.cd.channelAreaCopy;
    const double Q = r.mr * (r.hIn - r.hOut);
    ASSERT_TRUE(std::isfinite(Q));
    EXPECT_GT(Q, 0.0);
    EXPECT_LT(r.POut, r.PIn);

    // Every sub-region's heat and length is counted once.
    const double L = r.cd.segmentLength;
    EXPECT_NEAR(TotalLength(r.cd), L, 1e-12 * L);
    EXPECT_NEAR(TotalHeat(r.cd), Q, 1e-9 * Q);
    EXPECT_NEAR(cv[1], L * r.cd.channelFlowArea, 1e-12 * cv[1]);
    EXPECT_GT(cv[0], 0.0);
    if (k.model != Model::Tank) {
        EXPECT_NEAR(r.outsideHeat, Q, 1e-9 * Q + r.waterBound);
    }

    const int regions = (r.cd.Acc(Region::VapourLength) > 0.0 ? V : 0) |
                        (r.cd.Acc(Region::TwoPhaseLength) > 0.0 ? TP : 0) |
                        (r.cd.Acc(Region::LiquidLength) > 0.0 ? LQ : 0);
    EXPECT_EQ(regions, k.regions);
    if (k.outlet == 2) {
        // Inside the dome, by less than 1 % of the latent heat.
        EXPECT_LT(r.hOut, Hg(r.POut));
        EXPECT_GT(r.hOut, Hg(r.POut) - 0.01 * (Hg(r.POut) - Hf(r.POut)));
    }
    if (k.outlet == 3) {
        EXPECT_LT(r.hOut, Hf(r.POut));
    }

    // Where a phase boundary cuts the segment, the refrigerant there is on
    // the saturation line (settled 1e-4 of the latent heat past it).
    const double latent = Hg(P) - Hf(P);
    const double dPsat = std::fabs(Hg(r.POut) - Hg(r.PIn)) + std::fabs(Hf(r.POut) - Hf(r.PIn));
    if ((regions & V) && (regions & TP)) {
        const double hBoundary = r.hIn - r.cd.Acc(Region::VapourHeat) / r.mr;
        EXPECT_NEAR(hBoundary, Hg(P) - 1e-4 * latent, 2e-6 * latent + dPsat);
    }
    if ((regions & TP) && (regions & LQ)) {
        const double hBoundary =
            r.hIn - (r.cd.Acc(Region::VapourHeat) + r.cd.Acc(Region::TwoPhaseHeat)) / r.mr;
        EXPECT_NEAR(hBoundary, Hf(P) - 1e-4 * latent, 2e-6 * latent + dPsat);
    }
}

INSTANTIATE_TEST_SUITE_P(Condensing, SegmentModels, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SegmentCase>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// The charge of a two-phase segment is the void fraction integrated over
// its length. With the homogeneous void fraction eps = x v_v / v and the
// quality falling linearly at a constant heat flux, the density
// 1/(v_l + x (v_v - v_l)) is integrated by Simpson's rule between the
// segment's own inlet and outlet states. The segment's rating takes one
// density at its mean state; over a segment whose quality falls by some
// 0.05 that is within a few 1e-4 of the integral, while the inlet's
// density would be some 4 % off.
class SegmentChargeCheck : public segtest::R410ATables {};

TEST_F(SegmentChargeCheck, TwoPhaseChargeIsTheVoidFractionIntegratedOverTheSegment)
{
    RefrDefinition.VoidFractionModel = 11;
    const double P = Psat(45.0), Ta = 35.0, RH = 0.4, Gr = 50.0, Ga = 5.0;
    CoilDimension cd = miratest::LouveredSection38();
    const double W = WairHumidityRatio(Ta, RH);
    const double hIn = H(P, 0.5);
    double ref[2] = {hIn, P}, cv[2] = {0.0, 0.0}, hao = 0.0;
    CondTubeWholeSeg(Gr, ref, Ga, Ta, RH, W, &hao, cv, 1, cd);
    ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    auto quality = [&](double h, double p) { return (h - Hf(p)) / (Hg(p) - Hf(p)); };
    const double xIn = quality(hIn, P), xOut = quality(ref[0], ref[1]);
    ASSERT_GT(xIn - xOut, 0.03) << "the quality should fall enough along the segment to tell the states apart";
    ASSERT_GT(xOut, 0.1);
    auto density = [&](double z) {
        const double p = P + (ref[1] - P) * z;
        const double x = xIn + (xOut - xIn) * z;
        const double vl = PropertyTXPth(2, MakeTXP(0.0, 0.0, p), true);
        const double vv = PropertyTXPth(2, MakeTXP(0.0, 1.0, p), true);
        return 1.0 / (vl + x * (vv - vl));
    };
    const int n = 20;
    double simpson = density(0.0) + density(1.0);
    for (int i = 1; i < n; ++i) simpson += (i % 2 == 1 ? 4.0 : 2.0) * density(static_cast<double>(i) / n);
    const double volume = cd.segmentLength * cd.channelFlowArea;
    const double charge = volume * simpson / (3.0 * n);
    EXPECT_NEAR(cv[1], volume, 1e-12 * volume);
    EXPECT_NEAR(cv[0], charge, 1e-3 * charge);
    EXPECT_NEAR(cd.Acc(Region::TwoPhaseCharge), cv[0], 1e-12 * cv[0]);
}

}  // namespace
