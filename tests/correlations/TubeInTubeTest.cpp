// Tube-in-tube and annulus coefficients on the synthetic refrigerant
// (saturated at 10 C; liquid mu 2.35e-4, k 0.0925, cp 1200; vapour mu
// 1.24e-5, k 0.0106, cp 700), and the fluted-tube form on its own.

#include "correlations/TubeInTube.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "base/ErrLog.h"
#include "correlations/CorrelationHelpers.h"
#include "properties/PropertyFrontEnd.h"
#include "tests/correlations/SyntheticFluidSuite.h"
#include "tests/correlations/TubeInTubeSection.h"

namespace {

// The search covers the whole accumulated log, so a row left by an earlier call would also match;
// the failure test resets the log before each case for that reason.
bool LogHas(const std::string& text) { return HXErrLog.GetText().find(text) != std::string::npos; }

CoilDimension TubeInTubeSection(int code = TubeType::TubeInTube)
{
    // The qualifier is needed: unqualified, the name finds this wrapper and the call recurses
    // without end.
    CoilDimension cd = miratest::TubeInTubeSection(code);
    // The Kandlikar test writes the magnitude of this flux out again as q = 8000, so the two must
    // change together.
    cd.heatFlux = -8000.0;
    return cd;
}

TEST(ConvCoeffSP_FlutedTube, ContinuousAcrossTheBlendAndPlainWithoutFlutes)
{
    const double D = 0.012, e = 0.06, p = 0.9, theta = 0.35, Pr = 4.0, k = 0.1, mu = 3e-4;
    // The function takes a mass flux, so each wanted Reynolds number is turned into G = Re mu / D;
    // Re = 3000 gives 3000 * 3e-4 / 0.012 = 75.
    auto h = [&](double Re) { return ConvCoeffSP_FlutedTube(D, Re * mu / D, e, p, theta, Pr, k, mu); };
    auto low = [&](double Re) {
        return 0.014 * std::pow(Re, 0.842) * std::pow(Pr, 0.4) /
               (std::pow(p, 0.293) * std::pow(e, 0.067) * std::pow(theta, 0.705)) * k / D;
    };
    auto high = [&](double Re) {
        return 0.064 * std::pow(Re, 0.773) * std::pow(Pr, 0.4) * std::pow(theta, 0.599) /
               (std::pow(e, 0.242) * std::pow(p, 0.108)) * k / D;
    };
    EXPECT_NEAR(h(3000.0), low(3000.0), 1e-9 * low(3000.0));
    EXPECT_NEAR(h(9000.0), high(9000.0), 1e-9 * high(9000.0));
    // 5000 lies midway between the blend's ends at 4800 and 5200, where both correlations carry
    // the weight 0.5.
    EXPECT_NEAR(h(5000.0), 0.5 * (low(5000.0) + high(5000.0)), 1e-9 * high(5000.0));
    for (double edge : {4800.0, 5200.0}) {
        SCOPED_TRACE(edge);
        EXPECT_NEAR(h(edge * (1.0 - 1e-9)), h(edge * (1.0 + 1e-9)), 1e-7 * h(edge));
    }
    EXPECT_NEAR(h(4800.0), low(4800.0), 1e-9 * low(4800.0));
    EXPECT_NEAR(h(5200.0), high(5200.0), 1e-9 * high(5200.0));
    // theta* = 0 (a plain tube) would divide by zero in the laminar range and
    // give 0 in the turbulent one: the plain-tube Nusselt number instead.
    auto plain = [&](double Re) { return ConvCoeffSP_FlutedTube(D, Re * mu / D, e, p, 0.0, Pr, k, mu); };
    // Laminar flow has a constant Nusselt number, so Re and Pr drop out: 3.66 * 0.1 / 0.012 =
    // 30.5.
    EXPECT_DOUBLE_EQ(plain(1000.0), 3.66 * k / D);
    // The exponent must stay 0.333 and not become 1/3: at Pr = 4 that alone shifts the result by
    // about 0.05 %, far beyond the tolerance.
    EXPECT_NEAR(plain(10000.0), 0.023 * std::pow(10000.0, 0.8) * std::pow(Pr, 0.333) * k / D, 1e-9);
}

// Expected values come from the synthetic fluid's closed forms and constants, independently of the
// table reads under test. P is initialised before SetUp selects the refrigerant, which works
// because Psat needs only the static fluid description.
class TubeInTube : public miratest::SyntheticFluidSuite {
protected:
    TXP At(double x) const { return MakeTXP(10.0, x, P); }
    // At the saturation pressure of 10 C, 0 C is 10 K of subcooling, so this is a single-phase
    // liquid state.
    TXP Liquid() const { return MakeTXP(0.0, 0.0, P); }
    const double P = Psat(10.0);
    // Saturated liquid and vapour at P.
    const double mul = 2.35e-4, kl = 0.0925, cpl = 1200.0;
    const double muv = 1.24e-5, kv = 0.0106, cpv = 700.0;
    double Hlv() const { return Fluid().VapourEnthalpy(10.0) - Fluid().LiquidEnthalpy(10.0); }
    double RhoV() const { return 1.0 / Fluid().VapourVolume(10.0, P); }
};

TEST_F(TubeInTube, SinglePhaseInsideThePlainOrFlutedInnerTube)
{
    CoilDimension cd = TubeInTubeSection();
    const double G = 250.0;
    // Fluted: the saturated liquid's properties.
    EXPECT_NEAR(FL_HT_TB_SP(Liquid(), G, cd),
                ConvCoeffSP_FlutedTube(0.012, G, 0.06, 0.9, 0.35, cpl * mul / kl, kl, mul), 1e-9);
    // A zero helix ratio selects the plain tube, which has to agree with ConvCoeffSP itself.
    cd.fluteHelixRatio = 0.0;
    EXPECT_DOUBLE_EQ(FL_HT_TB_SP(Liquid(), G, cd), ConvCoeffSP(Liquid(), G, 0.012));
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
}

TEST_F(TubeInTube, SinglePhaseInTheAnnulusWithTheFlutedEnhancement)
{
    const CoilDimension cd = TubeInTubeSection();
    const double G = 250.0;
    const double mu = PropertyTXPtr(1, Liquid(), false);
    double ratio = 0.0;
    FricFactor_FlutedAnnulus(0.006 * G / mu, 2e-3, 0.03, ratio);
    // With a ratio of 1 the last check would pass even if the enhancement were left out.
    ASSERT_GT(ratio, 1.0);
    EXPECT_DOUBLE_EQ(FL_HT_ANN_SP(Liquid(), G, cd), ConvCoeffSP(Liquid(), G, 0.006) * ratio);
}

TEST_F(TubeInTube, ShahWhileCondensingOnTheCanAndTheEnhancedAnnulus)
{
    CoilDimension can = TubeInTubeSection(TubeType::Can);
    const double G = 150.0, Da = 0.006;
    // Both numbers take the whole flow as liquid: Re = 0.006 * 150 / 2.35e-4, about 3830, and Pr
    // about 3.05. Quality enters only through the bracket in shah.
    const double ReL = Da * G / mul, PrL = cpl * mul / kl;
    auto shah = [&](double x) {
        const double pr = P / 4990.0;  // R22's critical pressure
        return 0.023 * std::pow(ReL, 0.8) * std::pow(PrL, 0.4) * (kl / Da) *
               (std::pow(1.0 - x, 0.8) + 3.8 * std::pow(x, 0.76) * std::pow(1.0 - x, 0.04) / std::pow(pr, 0.38));
    };
    for (double x : {0.2, 0.6}) EXPECT_NEAR(FL_HT_ANN_TP(At(x), G, can), shah(x), 1e-9 * shah(x)) << x;
    // Qualities beyond 0.01 .. 0.99 are clipped.
    EXPECT_NEAR(FL_HT_ANN_TP(At(0.995), G, can), shah(0.99), 1e-9 * shah(0.99));
    EXPECT_NEAR(FL_HT_ANN_TP(At(0.001), G, can), shah(0.01), 1e-9 * shah(0.01));
    // The tube-in-tube annulus adds the fluted enhancement of the vapour flow.
    double ratio = 0.0;
    // The enhancement is taken at the total mass flux with the vapour viscosity, so Re is about
    // 72600 here against 3830 for the liquid-only flow.
    FricFactor_FlutedAnnulus(Da * G / muv, 2e-3, 0.03, ratio);
    ASSERT_GT(ratio, 1.0);
    EXPECT_NEAR(FL_HT_ANN_TP(At(0.6), G, TubeInTubeSection()), ratio * shah(0.6), 1e-9 * shah(0.6));
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
}

TEST_F(TubeInTube, KandlikarWhileBoiling)
{
    // The Can section carries no fluted enhancement, so the result can be compared with the bare
    // correlation.
    CoilDimension cd = TubeInTubeSection(TubeType::Can);
    cd.boilingForm = 1;
    const double G = 150.0, Da = 0.006, q = 8000.0;
    // Liquid-only coefficient: the plain tube of the saturated liquid.
    const double hlo = ConvCoeffSP(MakeTXP(10.0, 0.0, P), G, Da);
    auto kandlikar = [&](double x) {
        // The 1200 is the liquid density in the convection number; that cpl has the same value is
        // a coincidence.
        const double Co = std::pow((1.0 - x) / x, 0.8) * std::sqrt(RhoV() / 1200.0);
        const double Bl = q / (G * Hlv());
        const double l = std::pow(1.0 - x, 0.8) * hlo;
        // The first form is the nucleate-boiling one and the second the convective one; the larger
        // governs.
        return std::max(0.6683 * std::pow(Co, -0.2) * l + 1058.0 * std::pow(Bl, 0.7) * l,
                        1.136 * std::pow(Co, -0.9) * l + 667.2 * std::pow(Bl, 0.7) * l);
    };
    for (double x : {0.1, 0.5, 0.8}) EXPECT_NEAR(FL_HT_ANN_TP(At(x), G, cd), kandlikar(x), 1e-9 * kandlikar(x)) << x;
    // The same section without the boiling switch condenses by Shah.
    cd.boilingForm = 0;
    // The two correlations must differ visibly at this state, or the switch would not be tested.
    EXPECT_GT(std::fabs(FL_HT_ANN_TP(At(0.5), G, cd) / kandlikar(0.5) - 1.0), 0.01);
}

TEST_F(TubeInTube, KandlikarIsContinuousHalfwayUpTheDome)
{
    // The state's own properties switch from liquid to vapour at x = 0.5;
    // the liquid-only coefficient must not follow them.
    CoilDimension cd = TubeInTubeSection();
    cd.boilingForm = 1;
    const double G = 150.0;
    for (auto f : {FL_HT_ANN_TP, FL_HT_TB_TP}) {
        const double below = f(At(0.5 - 1e-9), G, cd);
        const double above = f(At(0.5 + 1e-9), G, cd);
        // The step of 2e-9 in quality barely moves a smooth curve, while a switch between
        // viscosities about 19 times apart would show at once.
        EXPECT_NEAR(below, above, 1e-6 * above);
    }
    const double a = ConvCoeffTP_Kandlikar(At(0.5 - 1e-9), 0.01, G, 5000.0, 20.0, 1200.0, 0.0, 0.0, 1.8e5);
    const double b = ConvCoeffTP_Kandlikar(At(0.5 + 1e-9), 0.01, G, 5000.0, 20.0, 1200.0, 0.0, 0.0, 1.8e5);
    EXPECT_NEAR(a, b, 1e-6 * a);
}

TEST_F(TubeInTube, InnerTubeFlutedEnhancementAndItsPlainLimit)
{
    CoilDimension cd = TubeInTubeSection();
    cd.refrigerantInInner = 1;
    const double G = 180.0, di = 0.012;
    CoilDimension plain = cd;
    // Only the helix ratio differs between the two sections, so the quotient of their results is
    // the fluted enhancement alone.
    plain.fluteHelixRatio = 0.0;
    const double base = FL_HT_TB_TP(At(0.4), G, plain);
    EXPECT_NEAR(base, ConvCoeffTP_Shah(di, di * G / mul, P, 0.4, cpl * mul / kl, kl), 1e-9 * base);
    // The enhancement is the ratio of fluted to plain single-phase coefficients for the whole flow
    // as liquid. Re is about 9190, above the blend, so the turbulent fluted form applies.
    const double v = ConvCoeffSP_FlutedTube(di, G, 0.06, 0.9, 0.35, cpl * mul / kl, kl, mul) /
                     ConvCoeffSP(MakeTXP(10.0, 0.0, P), G, di);
    EXPECT_NEAR(FL_HT_TB_TP(At(0.4), G, cd), base * v, 1e-9 * base * v);
}

TEST_F(TubeInTube, AFailedReadIsOneRowUnderTheFunction)
{
    const CoilDimension cd = TubeInTubeSection();
    const struct {
        double (*f)(TXP, double, const CoilDimension&);
        const char* row;
    } cases[] = {{FL_HT_ANN_TP, "FL_HT_ANN_TP.vl"},
                 {FL_HT_TB_TP, "FL_HT_TB_TP.vl"},
                 {FL_HT_ANN_SP, "FL_HT_ANN_SP.vl"},
                 {FL_HT_TB_SP, "FL_HT_TB_SP.mul"}};
    for (const auto& c : cases) {
        HXErrLog.Reset();
        // The state itself is valid; the flag raised beforehand is what makes the call fail. It is
        // set after the reset, which clears the previous case's rows.
        HXErrLog.ErrFlag = 1;
        EXPECT_EQ(c.f(At(0.5), 100.0, cd), -1.0) << c.row;
        EXPECT_TRUE(LogHas(c.row)) << HXErrLog.GetText();
    }
}

TEST(FricDPTP_VapourMultiplier, ByHand)
{
    CoilDimension cd;
    cd.segmentLength = 0.4;
    const double x = 0.6, G = 200.0, rhoV = 30.0, D = 0.01, ReVo = 1.5e5, rMu = 0.08, rRho = 0.025;
    // Both ratios are vapour over liquid, hence the negative viscosity exponent. The numbers give
    // xtt of about 0.141 and a squared multiplier of about 4.10.
    const double xtt = std::sqrt(rRho) * std::pow((1.0 - x) / x, 0.9) * std::pow(rMu, -0.1);
    // The closing factor 0.001 turns Pa into kPa.
    const double expected = std::pow(1.0 + 2.85 * std::pow(xtt, 0.523), 2) * 0.09 * std::pow(ReVo, -0.2) *
                            std::pow(x, 1.8) * G * G * 0.4 / (rhoV * D) * 0.001;
    EXPECT_NEAR(FricDPTP_VapourMultiplier(MakeTXP(10.0, x, 800.0), G, rhoV, D, ReVo, rMu, rRho, cd), expected,
                1e-12 * expected);
}

// A zeotropic blend of 5 K glide adds the vapour-side resistance.
class BlendTubeInTube : public miratest::SyntheticBlendSuite {};

TEST_F(BlendTubeInTube, MixtureCorrectionOfTheGlide)
{
    const double P = Psat(10.0);
    const CoilDimension cd = TubeInTubeSection(TubeType::Can);
    const double G = 150.0, Da = 0.006, x = 0.4;
    const TXP liquid = MakeTXP(10.0, 0.0, P), vapour = MakeTXP(10.0, 1.0, P);
    const double Tbub = PropertyTXPth(0, liquid, true), Tdew = PropertyTXPth(0, vapour, true);
    // Without a glide the correction vanishes and the test would only repeat Shah's result.
    ASSERT_NEAR(Tdew - Tbub, 5.0, 1e-4);
    // The transport property codes are 0 for conductivity, 1 for viscosity and 2 for specific
    // heat.
    const double mul = PropertyTXPtr(1, liquid, true), kl = PropertyTXPtr(0, liquid, true);
    const double cpl = PropertyTXPtr(2, liquid, true);
    const double muv = PropertyTXPtr(1, vapour, true), kv = PropertyTXPtr(0, vapour, true);
    const double cpv = PropertyTXPtr(2, vapour, true);
    const double hlv = PropertyTXPth(1, vapour, true) - PropertyTXPth(1, liquid, true);
    const double B = ConvCoeffTP_Shah(Da, Da * G / mul, P, x, cpl * mul / kl, kl);
    // Only the vapour's share of the flux counts here, G x = 60, unlike the liquid-only terms,
    // which use all of G.
    const double hV = 0.023 * std::pow(G * x * Da / muv, 0.8) * std::pow(cpv * muv / kv, 0.333) * kv / Da;
    // The vapour's sensible-heat resistance, weighted by x cpv glide / hlv, is added in series to
    // that of the condensate film.
    const double expected = 1.0 / (x * cpv * (Tdew - Tbub) / hlv / hV + 1.0 / B);
    // At x = 0.4 a linear glide of 5 K puts the state 2 K above the bubble point.
    const double h = FL_HT_ANN_TP(MakeTXP(Tbub + 2.0, x, P), G, cd);
    EXPECT_NEAR(h, expected, 1e-9 * expected);
    EXPECT_LT(h, B);
}

}  // namespace
