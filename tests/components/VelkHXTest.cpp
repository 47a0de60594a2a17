// The rating-block exchangers: packing of the input block and the
// rejections before a rating, as one table; reading of the output block;
// the set-up call and the exchanger without a rating routine.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "base/ErrLog.h"
#include "components/hx/VelkHX.h"
#include "platform/velk/Velk7Rating.h"
#include "properties/aircoolant/Psychrometrics.h"
#include "tests/components/ThreeZoneTestFluid.h"
#include "tests/support/CaseNames.h"
#include "tests/support/TestSupport.h"

namespace {

using T = ThreePhaseHX001;

// Contents of the rating data file that the tests write as HPDATA1.DAT. It has to be on disk
// before LetCoefficients runs on a Velk7. The number in the file name follows the system id: id 4
// makes the set-up look for HPDATA4.DAT.
const char* kData =
    "UA_VAPOR = 300\nUA_TWOPHASE = 2500\nUA_LIQUID = 400\nVOLUME = 0.05\nDP_REFRIGERANT = 1e-5\n"
    "DP_FLUID = 2e-7\nCP_VAPOR = 0.25\nCP_LIQUID = 0.34\nLATENT_HEAT = 70\nRHO_VAPOR = 3.5\nRHO_LIQUID = 72\n"
    "DTSAT_DP = 0.45\nFLUID_KIND = MASS\nFLUID_CP = 1.0\nSHR = 0.8\n";

// Opens the protected inputs, results and output reader of an exchanger to the tests, and supplies
// the fluid and log it needs. The constructor sets the parameters first because LetCoefficients,
// called later by each test, works from them.
template <class Base>
class Probe : public Base {
public:
    Probe(bool evaporator, int fluidType)
    {
        bool ok = true;
        this->GetParameter(T::Evap_or_Cond, ok).IntValue = evaporator ? 1 : 0;
        this->GetParameter(T::Dummy, ok).IntValue = 0;
        this->GetParameter(T::Fluid_Type, ok).IntValue = fluidType;
        this->GetParameter(4, ok).IntValue = 1;
        this->SetFluidObject(&fluid, 0);
        this->SetSubstanceName0(hxtest::ThreeZoneFluid::kName);
        this->SetErrLog(&log);
    }
    using Base::in_;
    using Base::R_;
    using Base::ReadOutput;
    // Returns a reference, so tests both set and read a variable through it. The ok flag is
    // dropped: a bad index is not reported here.
    double& Val(int i)
    {
        bool ok = true;
        return this->GetSolvVariable(i, ok).Value;
    }
    // The base is handed the addresses of these two members, so they must stay in the probe and
    // live as long as it is used.
    hxtest::ThreeZoneFluid fluid;
    ErrLog log;
};

using Velk7 = Probe<Velk7HX001>;
using Velk6 = Probe<Velk6HX001>;

// Rating inputs of a condenser or an evaporator, by field.
std::array<double, 10> Inputs(bool evaporator)
{
    // Both sets are valid as they stand: the fluid enters at 80, above the evaporator's 38.5 in
    // field 5 and below the condenser's 100. A case can therefore break one rule at a time.
    if (evaporator) return {120.0, 0.2, 40.0, 38.0, 37.0, 38.5, 200.0, 80.0, 3000.0, 0.008};
    return {250.0, 1.0, 125.0, 130.0, 99.0, 100.0, 300.0, 80.0, 2000.0, 0.0};
}

struct BlockCase {
    const char* Name;
    bool Evaporator;
    int FluidType;
    // Edits the valid inputs before the rating; null leaves them alone.
    std::function<void(std::array<double, 10>&)> Change;
    bool Rated;  // reached the rating routine
    // Extra checks on fluid-dependent fields, run after the common ones; null means none.
    std::function<void(const Velk7&)> Check;
};
void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.Name; }

class VelkBlocks : public ::testing::TestWithParam<BlockCase> {
protected:
    void SetUp() override
    {
        // The rating library keeps its state between calls, so it is reset before and after each
        // case; otherwise one case's set-up could leak into the next.
        VELK7RESET();
        miratest::WriteFile(dir_.Path() / "HPDATA1.DAT", kData);
    }
    void TearDown() override { VELK7RESET(); }
    miratest::ScopedWorkDir dir_;
};

TEST_P(VelkBlocks, PackingAndRejection)
{
    const BlockCase& c = GetParam();
    Velk7 hx(c.Evaporator, c.FluidType);
    ASSERT_EQ(hx.LetCoefficients(), 0) << hx.log.GetText();
    hx.Val(T::P_FLD) = 14.7;
    auto in = Inputs(c.Evaporator);
    if (c.Change) {
        c.Change(in);
    }
    // The inputs are written straight into in_, after the set-up, so the case controls exactly
    // what RunDetailedModel packs.
    for (std::size_t i = 0; i < in.size(); ++i) hx.in_[i] = in[i];
    const int r = hx.RunDetailedModel();
    const auto& b = hx.RatingInBlock;
    // Rejected inputs never reach the routine, which would have written
    // the output block either way.
    EXPECT_EQ(hx.RatingOutBlock[9] != 0.0f, c.Rated);
    // The return value is pinned for refusals alone; a rated case is judged by its blocks.
    if (!c.Rated) {
        EXPECT_EQ(r, -1);
    }
    // These checks also run for refused cases, so packing must come before the input tests. For
    // the unchanged condenser, fields 0, 2, 3, 6 and 7 are 300, 130, 100, 1 and 80; for the
    // evaporator they are 200, 0, 37, 0.2 and 80, with 38.5 and 120 in fields 4 and 5.
    EXPECT_EQ(hx.RatingCtrlBlock[0], 1);
    EXPECT_EQ(hx.RatingCtrlBlock[1], c.Evaporator ? 4 : 3);
    EXPECT_FLOAT_EQ(b[0], static_cast<float>(in[6]));
    EXPECT_FLOAT_EQ(b[2], c.Evaporator ? 0.0f : static_cast<float>(in[3]));
    EXPECT_FLOAT_EQ(b[3], static_cast<float>(c.Evaporator ? in[4] : in[5]));
    EXPECT_FLOAT_EQ(b[4], c.Evaporator ? static_cast<float>(in[5]) : 0.0f);
    EXPECT_FLOAT_EQ(b[5], c.Evaporator ? static_cast<float>(in[0]) : 0.0f);
    EXPECT_FLOAT_EQ(b[6], static_cast<float>(in[1]));
    EXPECT_FLOAT_EQ(b[7], static_cast<float>(in[7]));
    // Fields 8 and 9 are left out because they depend on the fluid type; the Check functions cover
    // them.
    for (std::size_t i = 10; i < b.size(); ++i) EXPECT_EQ(b[i], 0.0f);
    if (c.Check) c.Check(hx);
}

const BlockCase kBlockCases[] = {
    {"condenser rated", false, 1, nullptr, true,
     [](const Velk7& hx) {
         // 2000 lb/h becomes about 3.994 gpm.
         EXPECT_FLOAT_EQ(hx.RatingInBlock[8], static_cast<float>(2000.0 * 0.00199717016391692)) << "gpm";
         EXPECT_FLOAT_EQ(hx.RatingInBlock[9], 0.0f);
     }},
    {"condenser fluid at TSIN refused", false, 1, [](auto& in) { in[7] = in[5]; }, false, nullptr},
    {"evaporator fluid at TSIN rated", true, 1, [](auto& in) { in[7] = in[5]; }, true, nullptr},
    {"evaporator TSIN above the fluid refused", true, 1, [](auto& in) { in[7] = in[5] - 0.01; }, false, nullptr},
    {"minus 50 F passes", true, 3, [](auto& in) { in[4] = -50.0; in[5] = -49.0; in[7] = -40.0; }, true, nullptr},
    {"minus 50.01 F refused", true, 3, [](auto& in) { in[4] = -50.01; in[5] = -49.0; in[7] = -40.0; }, false,
     nullptr},
    {"condenser inlet at minus 50.01 F refused", false, 3,
     [](auto& in) { in[3] = -50.01; in[5] = -45.0; in[7] = -48.0; }, false, nullptr},
    {"mass flow below 0.001 refused", false, 1, [](auto& in) { in[6] = 0.0009; }, false, nullptr},
    {"negative fluid flow refused", false, 1, [](auto& in) { in[8] = -1.0; }, false, nullptr},
    {"air in cfm with its relative humidity", true, 0, nullptr, true,
     [](const Velk7& hx) {
         // 3000 lb/h becomes about 666.9 cfm.
         EXPECT_FLOAT_EQ(hx.RatingInBlock[8], static_cast<float>(3000.0 * 0.22228615171945676));
         const double rh = TWtoRH_Fundamental((80.0 - 32.0) / 1.8 + 273.14, 0.008, 14.7 * 6.895);
         // Shows that the expected value is a real relative humidity, far from the 0.008 given as
         // input, so an unconverted field could not match.
         EXPECT_GT(rh, 0.3);
         EXPECT_FLOAT_EQ(hx.RatingInBlock[9], static_cast<float>(rh));
     }},
    {"propylene glycol in lb/h", false, 2, nullptr, true,
     [](const Velk7& hx) { EXPECT_FLOAT_EQ(hx.RatingInBlock[8], 2000.0f); }},
    {"ethyl alcohol in lb/h", true, 7, nullptr, true,
     [](const Velk7& hx) {
         EXPECT_FLOAT_EQ(hx.RatingInBlock[8], 3000.0f);
         EXPECT_FLOAT_EQ(hx.RatingInBlock[9], 0.008f) << "a coolant's concentration as it is";
     }},
};

// Test names may not contain spaces, so the readable case names are converted; they must stay
// distinct afterwards.
INSTANTIATE_TEST_SUITE_P(Cases, VelkBlocks, ::testing::ValuesIn(kBlockCases),
                         [](const auto& info) { return miratest::TestName(info.param.Name); });

// Zone heats scaled to the total, negated for an evaporator; failures.
TEST(VelkBlockRead, ZoneHeatsAreScaledToTheTotal)
{
    VELK7RESET();
    miratest::ScopedWorkDir dir;
    miratest::WriteFile(dir.Path() / "HPDATA1.DAT", kData);
    for (const bool evap : {false, true}) {
        Velk7 hx(evap, 1);
        ASSERT_EQ(hx.LetCoefficients(), 0);
        hx.RatingOutBlock.fill(0.0f);
        auto& o = hx.RatingOutBlock;
        // The zones are 1, 2 and 1, adding up to 4 against a total of 8000, so each is multiplied
        // by 2000.
        o[9] = 8000.0f;
        o[15] = 1.0f;
        o[16] = 2.0f;
        o[17] = 1.0f;
        o[7] = 95.0f;
        o[1] = 41.5f;
        o[24] = 1.25f;
        o[25] = 0.7f;
        o[20] = 0.05f;
        // The two arguments are output block indices: element 24 ends up in R_[10], and element 25
        // is the evaporator's SHR, while a condenser gets 1.
        ASSERT_EQ(hx.ReadOutput(24, 25), 0);
        const double s = evap ? -1.0 : 1.0;
        EXPECT_DOUBLE_EQ(hx.R_[1], s * 2000.0);
        EXPECT_DOUBLE_EQ(hx.R_[2], s * 4000.0);
        EXPECT_DOUBLE_EQ(hx.R_[3], s * 2000.0);
        EXPECT_DOUBLE_EQ(hx.R_[10], 1.25);
        EXPECT_DOUBLE_EQ(hx.R_[0], 95.0);
        EXPECT_DOUBLE_EQ(evap ? hx.in_[5] : hx.in_[4], 41.5);
        // A float 0.7 differs from the double by about 1e-8, hence the tolerance; 1.25, 95 and
        // 41.5 are exact in both types.
        EXPECT_NEAR(hx.Val(T::SHR), evap ? 0.7 : 1.0, 1e-7);

        o[15] = o[16] = o[17] = 0.0f;
        EXPECT_EQ(hx.ReadOutput(24, 25), -1) << "zone heats adding up to 0";
        EXPECT_EQ(hx.log.ErrFlag, 1);
        // A nonzero zone heat makes the sum valid again, so the NaN alone causes the second
        // failure.
        o[16] = 3.0f;
        o[7] = NAN;
        EXPECT_EQ(hx.ReadOutput(24, 25), -1) << "not finite";
    }
}

TEST(VelkSetUp, AFailedSetUpFailsTheBuildWithARow)
{
    VELK7RESET();
    miratest::ScopedWorkDir dir;
    Velk7 hx(false, 1);
    bool ok = true;
    // The work folder is empty, so the file for this id cannot be found.
    hx.GetParameter(Velk7HX001::TAVO_SYSID, ok).IntValue = 4;
    EXPECT_EQ(hx.LetCoefficients(), VELK7_FILE_MISSING);
    EXPECT_EQ(hx.log.ErrFlag, 1);
    EXPECT_NE(hx.log.GetText().find("HPDATA4.DAT"), std::string::npos);
    EXPECT_EQ(hx.GetCoefficients()[0], 0.0) << "the base set-up did not run";
}

// Type 15 passes its volume flow (0 for a coolant) and has no rating
// routine: its refit fails with a row instead of fitting zeros.
TEST(Velk6, PacksTheVolumeFlowAndRatesNothing)
{
    struct Case {
        int type;
        float flow;
    };
    for (const Case c : {Case{0, 2000.0f * 0.2223f}, Case{1, 2000.0f * 0.002001f}, Case{4, 0.0f}}) {
        Velk6 hx(false, c.type);
        RunToken token;
        // The token must be set before LetCoefficients, which raises its flag and counts this
        // exchanger in.
        hx.SetRunToken(&token);
        ASSERT_EQ(hx.LetCoefficients(), 0);
        EXPECT_TRUE(token.GetFlag());
        EXPECT_EQ(token.GetCount(), 1);
        using F = hxtest::ThreeZoneFluid;
        hx.Val(T::PIN) = 250.0;
        hx.Val(T::HIN) = F::Hv(250.0) + 5.0;
        hx.Val(T::POUT) = 245.0;
        hx.Val(T::TSIN) = F::Dew(250.0);
        hx.Val(T::MR) = 300.0;
        hx.Val(T::TI_FLD) = 80.0;
        hx.Val(T::FLUID_FLOW_RATE) = 2000.0;
        hx.Val(T::P_FLD) = 14.7;
        hx.Val(T::HUMI) = 0.0;
        // A copy, not a reference, so the later comparison would show a change made by the failed
        // refit.
        const auto before = hx.GetCoefficients();
        EXPECT_EQ(hx.UpdateModel(0), -1);
        // The blocks are packed even though the update fails: about 444.6 for type 0, 4.002 for
        // type 1 and 0 for type 4.
        EXPECT_NEAR(hx.RatingInBlock[8], c.flow, 1e-3f);
        EXPECT_EQ(hx.RatingCtrlBlock[0], 1);
        EXPECT_EQ(hx.RatingCtrlBlock[1], 0);
        EXPECT_NE(hx.log.GetText().find("no rating routine"), std::string::npos);
        EXPECT_EQ(hx.GetCoefficients(), before);
        // ProcessOutputs gives the count back even after a failed update.
        hx.ProcessOutputs();
        EXPECT_EQ(token.GetCount(), 0);
    }
}

}  // namespace
