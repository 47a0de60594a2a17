// The submerged subcooler: its outside coefficient against Churchill-Chu
// worked by hand from handbook water properties, its rating's parts against
// the tube-side relations written out here, and its refused inputs.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "base/ErrLog.h"
#include "components/hx/SubmergedHX.h"
#include "correlations/PipeFriction.h"
#include "tests/components/ThreeZoneTestFluid.h"
#include "tests/support/CaseNames.h"

namespace {

using T = ThreePhaseHX001;
using S = SubmergedHX001;
using F = hxtest::ThreeZoneFluid;
// The tests rebuild the component's arithmetic with these eight digits. They differ from full pi
// by about 1.7e-8 in relative terms, more than some tolerances below allow, so lengthening the
// constant can break those checks.
constexpr double kPi = 3.1415926;

// A subcooler that runs without a system around it: it carries its own fluid and log, and its
// using-declarations open in_ and R_ so that a test can write the rating's inputs and read its
// results directly.
class Probe : public SubmergedHX001 {
public:
    Probe()
    {
        // fluid and log are members, so both are already constructed when this body runs and the
        // addresses passed here point to complete objects.
        SetFluidObject(&fluid, 0);
        SetSubstanceName0(F::kName);
        SetErrLog(&log);
        Set(Hi_Mul, 1.0);
        Set(Ho_Mul, 1.0);
        Set(DP_Mul, 1.0);
        Set(Length, 20.0);
        Set(ID, 0.03);
        Set(OD, 0.035);
        Set(NumCircs, 2.0);
        bool ok = true;
        // These parameters are integers and live in IntValue. Set writes Value, so it cannot be
        // used for them.
        for (int i : {Evap_or_Cond, Dummy, Flow_arrangement}) GetParameter(i, ok).IntValue = 0;
        GetParameter(Fluid_Type, ok).IntValue = 1;
    }
    void Set(int i, double v)
    {
        bool ok = true;
        GetParameter(i, ok).Value = v;
    }
    // Returns a reference, so the same call writes a starting value before a rating and reads the
    // result after it.
    double& Val(int i)
    {
        bool ok = true;
        return GetSolvVariable(i, ok).Value;
    }
    using SubmergedHX001::in_;
    using SubmergedHX001::R_;

    // Rating inputs: pressure, quality, enthalpy at that quality (or a
    // subcooled temperature), water temperature, flow.
    void Inputs(double p, double x, double tIn, double tw, double mr)
    {
        in_[0] = p;
        in_[1] = x;
        // The quality picks the branch. Above zero, the enthalpy lies between liquid and vapour
        // and tIn is ignored, which is why the two-phase tests pass 0.0 for it. At zero, the
        // liquid enthalpy is lowered by kCl for each degree that tIn lies below the bubble point.
        in_[2] = x > 0.0 ? F::Hl(p) + x * (F::Hv(p) - F::Hl(p)) : F::Hl(p) - F::kCl * (F::Bubble(p) - tIn);
        in_[3] = x > 0.0 ? F::Bubble(p) + x * F::kGlide : tIn;
        in_[4] = F::Bubble(p);
        in_[5] = F::Dew(p);
        in_[6] = mr;
        in_[7] = tw;
        Val(T::POUT) = p;
        Val(T::SPEC_EXT) = 0.0;
    }
    hxtest::ThreeZoneFluid fluid;
    ErrLog log;
};

// The water fits at a 300 K film against handbook water at 300 K, and
// Churchill-Chu by hand from those handbook values: mu 0.836 mPa s,
// k 0.613 W/(m K), cp 4.179 kJ/(kg K), rho 996.6 kg/m3.
TEST(SubmergedHX, OutsideCoefficientIsChurchillChuOnWater)
{
    Probe hx;
    // A film at 300 K: the mean of the two temperatures is 80.33 F.
    const double ta = 90.33, tb = 70.33;
    // Dividing by 4.133789e-4 Pa s per lb/(ft h) gives about 2.02. The next three lines convert in
    // the same way, to about 0.354, 0.998 and 62.2.
    const double mu = 0.836e-3 / 4.133789e-4;    // lb/(ft h)
    const double k = 0.613 / 1.730735;           // Btu/(h ft F)
    const double cp = 4.179 / 4.1868;            // Btu/(lb F)
    const double rho = 996.6 / 16.018463;        // lb/ft3
    const double pr = cp * mu / k;               // 5.70
    const double nu = mu / rho;                  // ft2/h
    const double d = 0.035;
    // The two factors of 3600 turn 32.2 ft/s2 into ft/h2, to match nu in ft2/h. With the values
    // above the Rayleigh number is about 3.64e6.
    const double ra = std::pow(d, 3) * (ta - tb) * 32.2 * 3600.0 * 3600.0 / ((tb + 460.0) * nu * nu) * pr;
    // Here the sixth root of ra is about 12.4 and the Prandtl divisor about 1.074, so the sum is
    // about 5.07, its square about 25.7, and h about 260 Btu/(h ft2 F).
    const double nusselt = std::pow(0.6 + 0.387 * std::pow(ra, 1.0 / 6.0) /
                                              std::pow(1.0 + std::pow(0.559 / pr, 9.0 / 16.0), 8.0 / 27.0),
                                    2.0);
    const double h = nusselt * k / d;
    EXPECT_NEAR(hx.NaturalConvectionH(ta, tb), h, 0.01 * h);
}

// A subcooled inlet: no condensing part, the whole length subcools from the
// inlet temperature towards the water by exp(-NTU).
TEST(SubmergedHX, SubcooledInletSubcoolsOverTheWholeLength)
{
    Probe hx;
    const double p = 250.0;
    hx.Inputs(p, 0.0, F::Bubble(p) - 5.0, 70.0, 400.0);
    ASSERT_EQ(hx.RunDetailedModel(), 0);
    // Tube-side quantities are per circuit: 400 lb/h over two circuits gives 200 in each. Heat and
    // charge are doubled again further down.
    const double mc = 200.0, id = 0.03, af = kPi * id * id / 4.0, g = mc / af;
    const double t1 = F::Bubble(p) - 5.0;
    const double hi = 0.023 * std::pow(g * id / F::kMul, 0.8) * std::pow(F::kCpl * F::kMul / F::kKl, 0.333) * F::kKl / id;
    // The outside coefficient is taken at the bubble temperature, not at the inlet temperature 5
    // degrees below it. The expected value has to use the same choice.
    const double ho = hx.NaturalConvectionH(F::Bubble(p), 70.0);
    // The overall coefficient refers to the inside area, so the outside resistance is scaled by
    // ID/OD. The tube wall adds no term.
    const double u = 1.0 / (1.0 / hi + id / (0.035 * ho));
    const double ntu = u * kPi * id * 20.0 / (F::kCpl * mc);
    // With no transfer units this gives t1, and with very many it tends to the water's 70.
    const double t2 = 70.0 - std::exp(-ntu) * (70.0 - t1);
    const double ql = (hx.in_[2] - (F::Hl(p) - F::kCl * (F::Bubble(p) - t2))) * mc * 2.0;
    // R_[5] and R_[6] are the condensing and liquid shares of the length, and R_[2] and R_[3] the
    // heats of those two parts.
    EXPECT_DOUBLE_EQ(hx.R_[5], 0.0);
    EXPECT_DOUBLE_EQ(hx.R_[6], 1.0);
    EXPECT_DOUBLE_EQ(hx.R_[2], 0.0);
    EXPECT_NEAR(hx.R_[3], ql, 1e-9 * ql);
    EXPECT_NEAR(hx.R_[13], PipeDP_Blasius(id, 20.0 / id, mc, 1.0 / F::kVl, F::kMul), 1e-12);
    EXPECT_NEAR(hx.R_[9], 20.0 * af * 2.0 / F::kVl, 1e-12);
    EXPECT_DOUBLE_EQ(hx.R_[0], 80.0);
    EXPECT_DOUBLE_EQ(hx.Val(T::SHR), 1.0);
}

// Condensing-part relations written out: the length needed to condense.
double CondensingLength(const Probe& hx, double p, double x, double tw, double mc)
{
    const double id = 0.03, af = kPi * id * id / 4.0, g = mc / af;
    const double hfg = F::Hv(p) - F::Hl(p);
    // The driving difference is measured from the dew temperature, while the outside coefficient
    // below uses the temperature at the inlet quality. It must be positive, because hi divides by
    // it and raises the quotient to a fractional power.
    const double dT = F::Dew(p) - tw;
    const double hi = 0.1 * (F::kKl / id) * std::pow(g * id / F::kMul * std::sqrt(F::kVv / F::kVl), 0.667) *
                      std::pow(F::kCpl * F::kMul / F::kKl, 0.3333) * std::pow(hfg / (F::kCpl * dT), 0.1667);
    const double ho = hx.NaturalConvectionH(F::Bubble(p) + x * F::kGlide, tw);
    const double u = 1.0 / (1.0 / hi + id / (0.035 * ho));
    // Solves the heat balance hfg * mc * x = u * pi * id * L * dT for L, all per circuit.
    return hfg * mc * x / (dT * kPi * id * u);
}

TEST(SubmergedHX, VapourNotCondensedWithinTheLength)
{
    Probe hx;
    const double p = 250.0;
    hx.Inputs(p, 0.9, 0.0, 70.0, 4000.0);
    const double ltp = CondensingLength(hx, p, 0.9, 70.0, 2000.0);
    // Guards the test's own premise: if the needed length fell within the 20 ft, the checks below
    // would describe a different case.
    ASSERT_GT(ltp, 20.0);
    ASSERT_EQ(hx.RunDetailedModel(), 0);
    EXPECT_DOUBLE_EQ(hx.GetCondensingLength(), 20.0);
    // Exit quality by the same heat over the whole length.
    EXPECT_NEAR(hx.GetExitQuality(), 0.9 - 0.9 * 20.0 / ltp, 1e-9);
    EXPECT_GT(hx.GetExitQuality(), 0.0);
    EXPECT_DOUBLE_EQ(hx.R_[3], 0.0) << "no liquid part";
    EXPECT_DOUBLE_EQ(hx.R_[6], 0.0);
    EXPECT_DOUBLE_EQ(hx.R_[5], 1.0);
    // Turns the exit quality back into an enthalpy, so that the heat can be checked as the
    // inlet-to-outlet drop times the flow of both circuits, 4000.
    const double h1 = F::Hl(p) + hx.GetExitQuality() * (F::Hv(p) - F::Hl(p));
    EXPECT_NEAR(hx.R_[2], (hx.in_[2] - h1) * 4000.0, 1e-6);
}

TEST(SubmergedHX, ASubcoolingPartOfATenThousandthOfAFootIsSkipped)
{
    // The two lengths lie on either side of the 0.0001 ft limit: 0.00009 leaves no liquid part,
    // 0.0002 leaves one.
    for (const double extra : {0.00009, 0.0002}) {
        Probe hx;
        const double p = 250.0;
        hx.Inputs(p, 0.5, 0.0, 70.0, 300.0);
        const double ltp = CondensingLength(hx, p, 0.5, 70.0, 150.0);
        hx.Set(S::Length, ltp + extra);
        ASSERT_EQ(hx.RunDetailedModel(), 0);
        EXPECT_NEAR(hx.GetCondensingLength(), ltp, 1e-9);
        // The comparison with zero is exact on purpose, since a skipped part has a heat of exactly
        // 0 and not merely a small one.
        EXPECT_EQ(hx.R_[3] == 0.0, extra < 0.0001) << extra;
    }
}

// However many transfer units, the liquid leaves no colder than the water.
TEST(SubmergedHX, ExitNeverBelowTheWater)
{
    Probe hx;
    const double p = 250.0;
    // 5000 ft at 25 lb/h per circuit makes exp(-NTU) negligible, so the liquid should come out
    // practically at the water temperature.
    hx.Set(S::Length, 5000.0);
    hx.Inputs(p, 0.2, 0.0, 70.0, 50.0);
    ASSERT_EQ(hx.RunDetailedModel(), 0);
    const double hWater = F::Hl(p) - F::kCl * (F::Bubble(p) - 70.0);
    const double qMax = (hx.in_[2] - hWater) * 50.0;
    // The first check is the physical limit with room for rounding. The second shows that the
    // limit is actually reached, which a rating that stopped short would fail.
    EXPECT_LE(hx.R_[2] + hx.R_[3], qMax * (1.0 + 1e-12));
    EXPECT_NEAR(hx.R_[2] + hx.R_[3], qMax, 1e-6 * qMax);
}

TEST(SubmergedHX, CondensingAgainstWarmerWaterIsRefused)
{
    Probe hx;
    const double p = 250.0;
    // The water is exactly at the dew temperature, so the driving difference is zero: the boundary
    // itself is refused.
    hx.Inputs(p, 0.5, 0.0, F::Dew(p), 300.0);
    EXPECT_EQ(hx.RunDetailedModel(), -1);
    EXPECT_EQ(hx.log.ErrFlag, 1);
    EXPECT_NE(hx.log.GetText().find("saturation temperature"), std::string::npos);
}

struct BadParameter {
    const char* Name;
    int Index;
    double Value;
};
// gtest finds this by argument-dependent lookup and prints the row's name in its messages in place
// of the raw bytes of the struct.
void PrintTo(const BadParameter& c, std::ostream* os) { *os << c.Name; }

class SubmergedHXParameters : public ::testing::TestWithParam<BadParameter> {};

TEST_P(SubmergedHXParameters, FailTheBuildWithARow)
{
    // The unchanged Probe has to build first, so that a failure of the second one can be put down
    // to the single parameter it alters.
    Probe hx;
    ASSERT_EQ(hx.LetCoefficients(), 0) << hx.log.GetText();
    EXPECT_DOUBLE_EQ(hx.Val(T::FLUID_FLOW_RATE), 1000.0);
    EXPECT_DOUBLE_EQ(hx.Val(T::P_FLD), 14.6);
    Probe bad;
    bad.Set(GetParam().Index, GetParam().Value);
    EXPECT_EQ(bad.LetCoefficients(), -1);
    EXPECT_EQ(bad.log.ErrFlag, 1);
    bool ok = true;
    // The message must contain the parameter's own key, so a refusal for some other reason does
    // not pass.
    EXPECT_NE(bad.log.GetText().find(bad.GetParameter(GetParam().Index, ok).Key), std::string::npos);
}

// gtest allows no spaces in test names, so the readable row names go through TestName first.
INSTANTIATE_TEST_SUITE_P(Records, SubmergedHXParameters,
                         ::testing::Values(BadParameter{"NumCircs unset", S::NumCircs, -99999.0},
                                           BadParameter{"NumCircs zero", S::NumCircs, 0.0},
                                           BadParameter{"ID zero", S::ID, 0.0},
                                           BadParameter{"OD negative", S::OD, -0.01},
                                           BadParameter{"Length unset", S::Length, -99999.0},
                                           BadParameter{"Hi_Mul negative", S::Hi_Mul, -1.0},
                                           BadParameter{"DP_Mul negative", S::DP_Mul, -0.5}),
                         [](const auto& info) { return miratest::TestName(info.param.Name); });

}  // namespace
