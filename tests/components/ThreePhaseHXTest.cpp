// The three-zone exchanger through a test-only class whose ratings are
// scripted: the refit against the model's own rows, its retries, damping,
// single-zone modes and borrowing, failures that change nothing, and the
// partials of the 17 rows.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "base/ErrLog.h"
#include "base/UnitType.h"
#include "components/hx/ThreePhaseHX.h"
#include "tests/components/ThreeZoneTestFluid.h"
#include "tests/support/CaseNames.h"
#include "tests/support/ComponentHarness.h"

namespace {

using T = ThreePhaseHX001;
using Results = std::array<double, T::kRatingResults>;

// One scripted rating. The Status is what RunDetailedModel returns, and R reaches the exchanger
// whatever the status is, so a failing step still overwrites the rating results.
struct Step {
    int Status;
    Results R;
};

// Replaces the detailed rating with a list of prepared answers and keeps a record of the inputs it
// was asked with, so a test can steer UpdateModel step by step and then look at what it tried.
class ScriptedHX : public ThreePhaseHX001 {
public:
    ScriptedHX(bool evaporator, int fluidType)
    {
        bool ok = true;
        GetParameter(Evap_or_Cond, ok).IntValue = evaporator ? 1 : 0;
        GetParameter(Dummy, ok).IntValue = 0;
        GetParameter(Flow_arrangement, ok).IntValue = 0;
        GetParameter(Fluid_Type, ok).IntValue = fluidType;
        // Both fluid and log are members already constructed when this body runs, so their
        // addresses can be handed to the base. The object has to stay where it was built while the
        // base uses them.
        SetFluidObject(&fluid, 0);
        SetSubstanceName0(hxtest::ThreeZoneFluid::kName);
        SetErrLog(&log);
    }
    int RunDetailedModel() override
    {
        // The inputs are stored before the status is known, so seen[i] belongs to call i even when
        // that call fails or is a retry.
        seen.push_back(in_);
        // Past the end the last step repeats, so a one-step script answers any number of calls.
        // With an empty script size() - 1 wraps to the largest value, the index becomes 0 and at()
        // throws.
        const Step& s = script.at(std::min(seen.size() - 1, script.size() - 1));
        R_ = s.R;
        return s.Status;
    }
    std::string GetTitle() const override { return "HEX\tscripted three-zone exchanger"; }
    double& Val(int i)
    {
        bool ok = true;
        return GetSolvVariable(i, ok).Value;
    }
    const SolvVariable& Reduced(int i)
    {
        bool ok = true;
        return GetReducedVariable(i, ok);
    }
    // Evaluates the whole residual vector from the present variable values and then picks one row,
    // so a value changed through Val shows up in the next call.
    double ModelRow(int row)
    {
        ResidualVector r;
        r.Allocate(T::kEquations);
        GetResiduals(r);
        return GetResidual(row);
    }

    hxtest::ThreeZoneFluid fluid;
    ErrLog log;
    std::vector<Step> script;
    std::vector<std::array<double, T::kRatingInputs>> seen;
};

constexpr double kPin = 250.0;

// A condenser state: saturation at the inlet pressure, superheated inlet.
void SetCondenserState(ScriptedHX& hx)
{
    using F = hxtest::ThreeZoneFluid;
    hx.Val(T::PIN) = kPin;
    hx.Val(T::TSIN) = F::Dew(kPin);
    hx.Val(T::HIN) = F::Hv(kPin) + 8.0;
    hx.Val(T::POUT) = kPin - 5.0;
    hx.Val(T::MR) = 300.0;
    hx.Val(T::TI_FLD) = 80.0;
    hx.Val(T::FLUID_FLOW_RATE) = 2000.0;
    hx.Val(T::P_FLD) = 30.0;
    hx.Val(T::HUMI) = 0.0;
    // Q_TOT and DP_R start at 1, far from the rated 19000 and 4, so a first update cannot settle
    // by chance agreement.
    hx.Val(T::Q_TOT) = 1.0;
    hx.Val(T::DP_R) = 1.0;
}

// A rating of the condenser state above: zone heats, fractions, charges.
Results CondenserRating(double scale = 1.0)
{
    // Entries not set below stay at zero.
    Results R{};
    // The fluid's rise scales together with the zone heats, so the fitted cp does not depend on
    // scale: at 1.0 the heats add to 19000 over a rise of 9.5, at 1.1 to 20900 over 10.45, and at
    // a flow of 2000 both give a cp of 1.
    R[0] = 80.0 + 9.5 * scale;
    R[1] = 2400.0 * scale;
    R[2] = 14000.0 * scale;
    R[3] = 2600.0 * scale;
    // The three area fractions add to 1 and are left out of the scaling.
    R[4] = 0.1;
    R[5] = 0.65;
    R[6] = 0.25;
    R[7] = 0.02;
    R[8] = 0.4;
    R[9] = 1.1;
    R[10] = 1.6;
    R[13] = 4.0 * scale;
    R[14] = 2.0;
    R[16] = 0.05;
    return R;
}

// The state the rating describes, in the records the model rows read.
void SetRatedState(ScriptedHX& hx, const Results& R)
{
    // HIN and MR must already be set, because HOUT comes from them: 19000 / 300 puts the outlet
    // enthalpy about 63.3 below the inlet.
    const double qt = R[1] + R[2] + R[3];
    hx.Val(T::A_V) = R[4];
    hx.Val(T::A_TP) = R[5];
    hx.Val(T::A_L) = R[6];
    hx.Val(T::Q_V) = R[1];
    hx.Val(T::Q_TP) = R[2];
    hx.Val(T::Q_L) = R[3];
    hx.Val(T::HOUT) = hx.Val(T::HIN) - qt / hx.Val(T::MR);
    hx.Val(T::DP_R) = R[13];
    hx.Val(T::CHARGE) = R[10];
    hx.Val(T::DP_FLD) = R[14];
    hx.Val(T::TO_FLD) = R[0];
}

// A condenser with fluid type 1, default coefficients loaded and its state set. It lives on the
// heap so that the addresses given out in the constructor stay good when the pointer is returned.
std::unique_ptr<ScriptedHX> Condenser()
{
    auto hx = std::make_unique<ScriptedHX>(false, 1);
    EXPECT_EQ(hx->LetCoefficients(), 0);
    SetCondenserState(*hx);
    return hx;
}

// After one update the model's eleven rows vanish at the rated state: it
// reproduces the rating's zone heats, fractions, charge and pressure drops.
TEST(ThreePhaseHXRefit, TheModelReproducesTheRating)
{
    auto hx = Condenser();
    hx->script = {{0, CondenserRating()}};
    EXPECT_EQ(hx->UpdateModel(0), 1) << "the first update compares with nothing";
    EXPECT_EQ(hx->GetUpdateCounter(), 1);
    const Results R = CondenserRating();
    SetRatedState(*hx, R);
    // Rows 0 to 5 are left out; the eleven rows from 6 on are the model's. The tolerance is 1e-7
    // of the total heat of 19000, an absolute 0.0019 for each of these rows.
    for (int row = 6; row < T::kEquations; ++row) {
        EXPECT_NEAR(hx->ModelRow(row), 0.0, 1e-7 * 19000.0) << "model row " << row - 6;
    }
    const double qt = R[1] + R[2] + R[3];
    // Fluid cp from the fluid's temperature rise over 2000 lb/h.
    EXPECT_NEAR(hx->GetCoefficients()[12], qt / (9.5 * 2000.0), 1e-12);
    // The refrigerant drop is fitted as a coefficient times flow squared: 4 / 300² is about
    // 4.44e-5.
    EXPECT_NEAR(hx->GetCoefficients()[8], 4.0 / (300.0 * 300.0), 1e-15);
    // A successful refit also publishes its coefficients as reduced variables, fixed and equal to
    // them.
    for (int i = 0; i < T::kCoefficients; ++i) {
        EXPECT_TRUE(hx->Reduced(i).Fixed);
        EXPECT_DOUBLE_EQ(hx->Reduced(i).Value, hx->GetCoefficients()[static_cast<std::size_t>(i)]);
    }
    // The same rating again has settled.
    EXPECT_EQ(hx->UpdateModel(0), 0);
}

TEST(ThreePhaseHXRefit, SolvedValuesThatAgreeWithTheRatingSettleAtOnce)
{
    auto hx = Condenser();
    const Results R = CondenserRating();
    hx->script = {{0, R}};
    // Heat is 0.05 % high and pressure drop 0.05 % low against the rating, for example 19009.5
    // against 19000. That counts as agreement, so even the first update returns 0 where other
    // tests get 1.
    hx->Val(T::Q_TOT) = (R[1] + R[2] + R[3]) * (1.0 + 5e-4);
    hx->Val(T::DP_R) = R[13] * (1.0 - 5e-4);
    EXPECT_EQ(hx->UpdateModel(0), 0);
}

TEST(ThreePhaseHXRefit, AFailureBeforeAnyAcceptedRatingFailsAtOnceWithARow)
{
    auto hx = Condenser();
    hx->script = {{-1, CondenserRating()}};
    // This is a copy, not a reference, so the comparison below really sees the state from before
    // the update.
    const auto before = hx->GetCoefficients();
    EXPECT_EQ(hx->UpdateModel(0), -1);
    EXPECT_EQ(hx->seen.size(), 1u) << "no retry with inputs halved towards zero";
    EXPECT_EQ(hx->log.ErrFlag, 1);
    EXPECT_NE(hx->log.GetText().find("before any accepted rating"), std::string::npos);
    EXPECT_EQ(hx->GetCoefficients(), before);
    EXPECT_EQ(hx->GetUpdateCounter(), 0);
    EXPECT_FALSE(hx->Reduced(0).Fixed);
}

TEST(ThreePhaseHXRefit, LaterFailuresRetryHalfwayTowardsTheLastAcceptedInputs)
{
    auto hx = Condenser();
    // The first step gives an accepted rating to fall back on, the next two fail, and the fourth
    // succeeds at the second retry.
    hx->script = {{0, CondenserRating()}, {-1, CondenserRating()}, {-1, CondenserRating()}, {0, CondenserRating()}};
    ASSERT_EQ(hx->UpdateModel(0), 1);
    const auto accepted = hx->seen[0];
    hx->Val(T::MR) = 400.0;
    hx->Val(T::TI_FLD) = 90.0;
    // Either 0 or 1 will do here; the test is about the inputs tried, not about whether the refit
    // has settled.
    EXPECT_GE(hx->UpdateModel(0), 0);
    ASSERT_EQ(hx->seen.size(), 4u);
    // Input 6 is the refrigerant flow and input 7 the fluid's inlet temperature. Each retry halves
    // the distance to the accepted inputs, so the flow goes 400, 350, 325 towards 300, and the
    // temperature reaches 82.5 on its way from 90 to 80.
    EXPECT_DOUBLE_EQ(hx->seen[1][6], 400.0);
    EXPECT_DOUBLE_EQ(hx->seen[2][6], 0.5 * 400.0 + 0.5 * accepted[6]);
    EXPECT_DOUBLE_EQ(hx->seen[3][6], 0.25 * 400.0 + 0.75 * accepted[6]);
    EXPECT_DOUBLE_EQ(hx->seen[3][7], 0.25 * 90.0 + 0.75 * 80.0);
}

// Spoil edits a usable rating in place. The rating still reports status 0, so it is the refit that
// has to reject the numbers.
struct BadRating {
    const char* Name;
    std::function<void(Results&)> Spoil;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const BadRating& c, std::ostream* os) { *os << c.Name; }

class ThreePhaseHXBadRefit : public ::testing::TestWithParam<BadRating> {};

// A refit that divides by zero changes nothing: coefficients, reduced
// variables, counter and the previous heat rate stay as they were.
TEST_P(ThreePhaseHXBadRefit, FailsWithARowAndChangesNothing)
{
    auto hx = Condenser();
    // The scale of 1.1 makes the leftover entries differ from the first rating, so a partly
    // applied refit would show in the comparisons below.
    Results bad = CondenserRating(1.1);
    GetParam().Spoil(bad);
    hx->script = {{0, CondenserRating()}, {0, bad}, {0, CondenserRating()}};
    ASSERT_EQ(hx->UpdateModel(0), 1);
    const auto before = hx->GetCoefficients();
    const int mode = hx->GetZoneMode();
    // Cleared so that the flag checked below can only have been raised by the failing update.
    hx->log.ErrFlag = 0;
    EXPECT_EQ(hx->UpdateModel(0), -1);
    EXPECT_EQ(hx->log.ErrFlag, 1);
    EXPECT_EQ(hx->GetCoefficients(), before);
    EXPECT_EQ(hx->GetZoneMode(), mode);
    EXPECT_EQ(hx->GetUpdateCounter(), 1);
    for (int i = 0; i < T::kCoefficients; ++i) EXPECT_DOUBLE_EQ(hx->Reduced(i).Value, before[static_cast<std::size_t>(i)]);
    // The previous heat rate is still that of the first rating: the same
    // rating again has settled.
    EXPECT_EQ(hx->UpdateModel(0), 0);
}

// An outlet of 80 equals the fluid's inlet and leaves a zero temperature rise to divide by, while
// 75 makes the rise negative. NAN in one zone heat spreads to their sum, and the last case clears
// the whole rating.
INSTANTIATE_TEST_SUITE_P(
    Ratings, ThreePhaseHXBadRefit,
    ::testing::Values(BadRating{"fluid not warmed", [](Results& R) { R[0] = 80.0; }},
                      BadRating{"fluid cooled by a condenser", [](Results& R) { R[0] = 75.0; }},
                      BadRating{"zone heats not finite", [](Results& R) { R[2] = NAN; }},
                      BadRating{"nothing rated", [](Results& R) { R = Results{}; }}),
    [](const auto& info) { return miratest::TestName(info.param.Name); });

// A relative change between two zero drops would be 0 / 0, so this pins down that zero against
// zero counts as settled.
TEST(ThreePhaseHXRefit, ZeroPressureDropTwiceIsNoChange)
{
    auto hx = Condenser();
    Results R = CondenserRating();
    R[13] = 0.0;
    hx->script = {{0, R}};
    ASSERT_EQ(hx->UpdateModel(0), 1);
    EXPECT_EQ(hx->UpdateModel(0), 0);
}

// A rating with one zone over the whole area gives every zone the overall
// effectiveness and conductance, Qt / (dT2 m cp) and Qt / dT2.
TEST(ThreePhaseHXRefit, SingleZoneRatingsSetTheZoneMode)
{
    // Mode 1 is the vapour zone over the whole area and mode -1 the liquid zone. The dominant
    // fraction is 0.996 and the other two are 0.002, so the sum stays 1.
    for (const int zone : {1, -1}) {
        auto hx = Condenser();
        Results R = CondenserRating();
        R[4] = zone == 1 ? 0.996 : 0.002;
        R[5] = 0.002;
        R[6] = zone == 1 ? 0.002 : 0.996;
        hx->script = {{0, R}};
        ASSERT_EQ(hx->UpdateModel(0), 1);
        EXPECT_EQ(hx->GetZoneMode(), zone);
        const auto& c = hx->GetCoefficients();
        const double qt = R[1] + R[2] + R[3];
        // Rating input 3 is the hot end of the overall temperature difference; 80 is the fluid's
        // inlet temperature.
        const double dT2 = hx->GetRatingInputs()[3] - 80.0;
        EXPECT_NEAR(c[7], qt / dT2, 1e-9 * qt);
        EXPECT_NEAR(c[3], qt / (dT2 * 2000.0 * c[12]), 1e-12);
        // Coefficients 0 to 3 are the effectivenesses and 4 to 7 the conductances, with the
        // overall value last in each group. In single-zone mode the three zone values equal that
        // overall value.
        for (int i : {0, 1, 2}) EXPECT_DOUBLE_EQ(c[static_cast<std::size_t>(i)], c[3]);
        for (int i : {4, 5, 6}) EXPECT_DOUBLE_EQ(c[static_cast<std::size_t>(i)], c[7]);
    }
}

// Missing zones borrow in the order vapour, liquid, two-phase, and take
// their charge coefficient from the volume at saturation.
TEST(ThreePhaseHXRefit, MissingZonesBorrowInOrder)
{
    using F = hxtest::ThreeZoneFluid;
    auto hx = Condenser();
    Results R = CondenserRating();
    // The vapour zone is missing and the liquid has 0.99 of the area. That is still short of
    // single-zone mode, which the 0.996 of the test above does reach, so the mode stays 0.
    R[4] = 0.0;
    R[5] = 0.01;
    R[6] = 0.99;
    hx->script = {{0, R}};
    ASSERT_EQ(hx->UpdateModel(0), 1);
    const auto& c = hx->GetCoefficients();
    EXPECT_EQ(hx->GetZoneMode(), 0);
    EXPECT_DOUBLE_EQ(c[0], c[1]) << "vapour takes the two-phase zone's";
    EXPECT_DOUBLE_EQ(c[4], c[5]);
    EXPECT_NEAR(c[13], 0.05 / F::kVv, 1e-12) << "R16 / v_v at PIN";

    auto hx2 = Condenser();
    R = CondenserRating();
    // Now the two-phase zone is missing between equal vapour and liquid zones, and it takes the
    // vapour's values. Its charge coefficient uses the specific volume at a quality of one half.
    R[4] = 0.5;
    R[5] = 0.0;
    R[6] = 0.5;
    hx2->script = {{0, R}};
    ASSERT_EQ(hx2->UpdateModel(0), 1);
    const auto& c2 = hx2->GetCoefficients();
    EXPECT_DOUBLE_EQ(c2[1], c2[0]) << "two-phase takes the vapour zone's";
    EXPECT_NEAR(c2[14], 0.05 / (F::kVl + 0.5 * (F::kVv - F::kVl)), 1e-12);
}

TEST(ThreePhaseHXRefit, FromTheSeventeenthUpdateTheCoefficientsAreAveraged)
{
    auto hx = Condenser();
    // Sixteen ratings alternate between scales 1.00 and 1.01, which brings the counter to 16
    // before the jump to 1.5 makes the averaging visible.
    for (int i = 0; i < 16; ++i) hx->script.push_back({0, CondenserRating(1.0 + 0.01 * (i % 2))});
    hx->script.push_back({0, CondenserRating(1.5)});
    for (int i = 0; i < 16; ++i) ASSERT_GE(hx->UpdateModel(0), 0);
    const auto previous = hx->GetCoefficients();
    // The undamped refit of the last rating, from a fresh exchanger.
    auto fresh = Condenser();
    // A first update is not averaged, so this exchanger gives the plain refit that enters the
    // expected mean with a weight of one half.
    fresh->script = {{0, CondenserRating(1.5)}};
    ASSERT_EQ(fresh->UpdateModel(0), 1);
    ASSERT_EQ(hx->GetUpdateCounter(), 16);
    EXPECT_EQ(hx->UpdateModel(0), 1);
    for (std::size_t i = 0; i < previous.size(); ++i) {
        EXPECT_NEAR(hx->GetCoefficients()[i], 0.5 * (previous[i] + fresh->GetCoefficients()[i]),
                    1e-12 * std::fabs(previous[i]) + 1e-15)
            << "coefficient " << i;
    }
    EXPECT_EQ(hx->GetZoneMode(), 0);
}

TEST(ThreePhaseHXRefit, TheFirstUpdateOfARunForgetsThePreviousRating)
{
    auto hx = Condenser();
    hx->script = {{0, CondenserRating()}};
    ASSERT_EQ(hx->UpdateModel(0), 1);
    ASSERT_EQ(hx->UpdateModel(0), 0);
    // Before this the repeated rating had settled with 0. Clearing the counter also drops the
    // remembered heat and pressure drop, so the same rating counts as a change again.
    hx->ClearUpdateCounter();
    EXPECT_EQ(hx->UpdateModel(0), 1) << "compared with zeros again";
}

// Fluid_Type picks the default cp and the flow-to-volume factor.
TEST(ThreePhaseHXRecords, FluidTypeDefaults)
{
    struct Case {
        int type;
        double cp, factor;
    };
    // Types 3 and 7 share the cp default of type 0 but use a flow-to-volume factor of 1.
    for (const Case c : {Case{0, 0.2401, 0.22228615171945676}, Case{1, 0.9991, 0.00199717016391692},
                         Case{3, 0.2401, 1.0}, Case{7, 0.2401, 1.0}}) {
        ScriptedHX hx(false, c.type);
        ASSERT_EQ(hx.LetCoefficients(), 0);
        EXPECT_DOUBLE_EQ(hx.GetCoefficients()[12], c.cp) << c.type;
        EXPECT_DOUBLE_EQ(hx.GetFlowToVolume(), c.factor) << c.type;
    }
    ScriptedHX e(true, 0);
    ASSERT_EQ(e.LetCoefficients(), 0);
    EXPECT_DOUBLE_EQ(e.GetCoefficients()[0], 2.0);
    // These counts fix the layout: a change to the numbers of rows, variables, parameters or
    // reduced variables has to be made here as well.
    EXPECT_EQ(T::kEquations, 17);
    EXPECT_EQ(e.GetSolvVariableCount(), 25);
    EXPECT_EQ(e.GetParameterCount(), 4);
    EXPECT_EQ(e.GetReducedVariableCount(), 18);
}

// A known fluid drop gives the model's coefficient 9 itself.
TEST(ThreePhaseHXRecords, SelfGuessFitsTheFluidDropCoefficient)
{
    auto hx = Condenser();
    bool ok = true;
    // Flow and drop are both fixed, so SelfGuess can solve for the coefficient: 4 / 2000² = 1e-6.
    hx->GetSolvVariable(T::FLUID_FLOW_RATE, ok).SetFixed(true);
    hx->GetSolvVariable(T::DP_FLD, ok).Value = 4.0;
    hx->GetSolvVariable(T::DP_FLD, ok).SetFixed(true);
    ASSERT_EQ(hx->SelfGuess(), 0);
    EXPECT_DOUBLE_EQ(hx->GetCoefficients()[9], 4.0 / (2000.0 * 2000.0));
    EXPECT_TRUE(hx->Reduced(9).Fixed);
    EXPECT_DOUBLE_EQ(hx->Val(T::SHR), 1.0);
}

// Row 5 on water is HUMI - HUMO whatever the exchanger; the air balance is
// for an evaporator on air only.
TEST(ThreePhaseHXRecords, HumidityRowByFluid)
{
    for (const int type : {0, 1, 2}) {
        ScriptedHX hx(true, type);
        ASSERT_EQ(hx.LetCoefficients(), 0);
        SetCondenserState(hx);
        hx.Val(T::HUMI) = 0.008;
        hx.Val(T::HUMO) = 0.006;
        hx.Val(T::TO_FLD) = 60.0;
        hx.Val(T::Q_TOT) = -20000.0;
        const double row = hx.ModelRow(5);
        // On fluid type 0 the row is the flow times the rise in moist-air enthalpy, less Q_TOT.
        // Q_TOT is -20000 here, hence the plus sign. On the other two types the row is 0.008 -
        // 0.006.
        if (type == 0) {
            EXPECT_NEAR(row, (TWtoHa(60.0, 0.006, 30.0) - TWtoHa(80.0, 0.008, 30.0)) * 2000.0 + 20000.0, 1e-9);
        } else {
            EXPECT_DOUBLE_EQ(row, 0.002);
        }
    }
}

// One form of the exchanger whose partials are checked; Dummy selects between the two condenser
// forms.
struct PartialsCase {
    const char* Name;
    bool Evaporator;
    int FluidType;
    int Dummy;
};
void PrintTo(const PartialsCase& c, std::ostream* os) { *os << c.Name; }

class ThreePhaseHXPartials : public ::testing::TestWithParam<PartialsCase> {};

TEST_P(ThreePhaseHXPartials, SeventeenRowsMatchCentralDifferences)
{
    const PartialsCase& c = GetParam();
    using F = hxtest::ThreeZoneFluid;
    ScriptedHX hx(c.Evaporator, c.FluidType);
    bool ok = true;
    // Set before LetCoefficients, so the coefficients are loaded for the chosen form.
    hx.GetParameter(T::Dummy, ok).IntValue = c.Dummy;
    ASSERT_EQ(hx.LetCoefficients(), 0);
    SetCondenserState(hx);
    const Results R = CondenserRating();
    SetRatedState(hx, R);
    // Overrides the condenser state just set: a two-phase inlet 20 above saturated liquid, an
    // outlet 3 above saturated vapour, negative heats because the fluid side is cooled, and no
    // liquid zone.
    if (c.Evaporator) {
        hx.Val(T::PIN) = 120.0;
        hx.Val(T::TSIN) = F::Dew(120.0) + 0.3;
        hx.Val(T::POUT) = 117.0;
        hx.Val(T::HIN) = F::Hl(120.0) + 20.0;
        hx.Val(T::HOUT) = F::Hv(117.0) + 3.0;
        hx.Val(T::Q_V) = -1500.0;
        hx.Val(T::Q_TP) = -15000.0;
        hx.Val(T::Q_L) = 0.0;
        hx.Val(T::HUMI) = 0.009;
        hx.Val(T::HUMO) = 0.007;
        hx.Val(T::TO_FLD) = 62.0;
    }
    hx.Val(T::SPEC_EXT) = 5.0;
    hx.Val(T::POUT_FLD) = 28.0;
    comptest::ComponentHarness h(hx);
    // Frees the variables so that their columns take part in the check.
    h.FreeAll();
    comptest::PartialsOptions o;
    o.RelTol = 1e-5;
    o.AbsTol = 1e-6;
    // Each entry names a variable, a step and the rows where a forward difference with that step
    // is used instead of a central one. TSIN and HOUT appear twice because the exchanger's own
    // rows and the model's rows use different steps, so a changed step constant or row number has
    // to be followed here.
    o.Forward = {{T::TSIN, T::kTsinStep, {0, 1}},
                 {T::POUT, T::kSupSubStep, {3}},
                 {T::HOUT, T::kSupSubStep, {3}},
                 {T::TO_FLD, T::kAirTStep, {5}},
                 {T::TI_FLD, T::kAirTStep, {5}},
                 {T::HUMO, T::kAirWStep, {5}},
                 {T::HUMI, T::kAirWStep, {5}},
                 {T::TSIN, ThreePhaseModel::kTsinStep, {9, 10, 11, 12, 13, 14, 15, 16}},
                 {T::HIN, ThreePhaseModel::kHinStep, {9, 10, 11, 12, 13, 14, 15, 16}},
                 {T::HOUT, ThreePhaseModel::kHinStep, {9, 10, 11, 12, 13, 14, 15, 16}}};
    o.Equations = T::kEquations;
    const comptest::PartialsReport r = h.CheckPartials(o);
    // The report must cover the 17 rows on both the residual and the partial side, so a skipped
    // row cannot pass unnoticed.
    EXPECT_EQ(r.ResidualRows, 17);
    EXPECT_EQ(r.PartialRows, 17);
    EXPECT_TRUE(r.Ok) << r.Message;
}

INSTANTIATE_TEST_SUITE_P(Forms, ThreePhaseHXPartials,
                         ::testing::Values(PartialsCase{"condenser on water", false, 1, 0},
                                           PartialsCase{"condenser with conductances", false, 1, 1},
                                           PartialsCase{"evaporator on air", true, 0, 0},
                                           PartialsCase{"evaporator on glycol", true, 2, 0}),
                         [](const auto& info) { return miratest::TestName(info.param.Name); });

}  // namespace
