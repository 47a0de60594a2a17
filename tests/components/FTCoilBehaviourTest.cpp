// FTCoil003's set-up rules and exit measure: what a TWB input means by its
// value, the header drop in the pressure rows, the frost factor and the
// exit-temperature correction from AirHTFD, and GetSupSub on both sides of
// the dome, each against values worked out here.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>

#include "coil/CoilRegistry.h"
#include "properties/fluids/RefrPropBase001.h"
#include "tests/components/FTCoilBuild.h"
#include "tests/support/CaseNames.h"

namespace {

using C = FTCoil003;
using ftcoiltest::Build;
using ftcoiltest::FixtureText;
constexpr int kEnglish = 2;

double Var(C& c, int i)
{
    bool ok = true;
    return c.GetSolvVariable(i, ok).Value;
}

SolvVariable& Rec(C& c, int i)
{
    bool ok = true;
    return c.GetSolvVariable(i, ok);
}

// ---- TWB -----------------------------------------------------------------------------------

// Humidity ratios at 95 F and 14.692 psia (101.297 kPa) from the saturation
// pressure of water at 35 C, 5.6291 kPa (ASHRAE Handbook of Fundamentals,
// psychrometric table): W = 0.621945 RH ps / (p - RH ps). The 75 F wet bulb
// by the handbook's wet-bulb relation W = ((1093 - 0.556 Twb) Ws* - 0.240
// (T - Twb)) / (1093 + 0.444 T - Twb), Ws* at 75 F from ps = 2.9658 kPa
// (interpolated between 23 and 24 C).
constexpr double kNotChecked = -1.0;

struct TwbCase {
    const char* Name;
    double Value;
    char Kind;
    int Unit;              // unit code of the redefined record
    const char* Description;
    double Humidity;       // expected HUMI, kNotChecked where no air can have that wet bulb
    double Tolerance;
};

void PrintTo(const TwbCase& c, std::ostream* os) { *os << c.Name; }

class FTCoil003Twb : public ::testing::TestWithParam<TwbCase> {};

TEST_P(FTCoil003Twb, ValueDecidesTheKindOfHumidity)
{
    const TwbCase& t = GetParam();
    std::ostringstream row;
    row << "V\t33\ti\tTWB\t0\ty\t" << t.Value;
    auto b = Build(FixtureText({{"V\t33", row.str()}}));
    ASSERT_EQ(b->Status, 0) << b->Log();
    SolvVariable& twb = Rec(*b->Coil, C::TWB);
    EXPECT_EQ(twb.Kind, t.Kind);
    EXPECT_EQ(twb.Key, "TWB");
    EXPECT_EQ(twb.InternalUnit.Code, t.Unit);
    EXPECT_EQ(twb.Description, t.Description);
    EXPECT_TRUE(Rec(*b->Coil, C::HUMI).Fixed);
    if (t.Humidity != kNotChecked) {
        EXPECT_NEAR(Var(*b->Coil, C::HUMI), t.Humidity, t.Tolerance);
    }
}

constexpr const char* kRatio = "IF 0.0 < Input <0.05, HUMIDITY RATIO";
constexpr const char* kRH = "IF 0.05<=Input<=1, RELATIVE HUMIDITY";
constexpr const char* kWetBulb = "WET BULB TEMP OF AIR ENTERING THE HEAT EXCHANGER [F]";

INSTANTIATE_TEST_SUITE_P(
    Values, FTCoil003Twb,
    ::testing::Values(TwbCase{"ratio 0.049", 0.049, 'i', 541, kRatio, 0.049, 1e-12},
                      TwbCase{"RH 0.05", 0.05, 'i', -1, kRH, 0.0017329, 2e-5},
                      // The moist-air library's saturation pressure at 35 C lies
                      // about 1 % below the handbook's.
                      TwbCase{"RH 1", 1.0, 'i', -1, kRH, 0.036595, 5e-4},
                      TwbCase{"wet bulb 1.0001", 1.0001, 'i', 33, kWetBulb, kNotChecked, 0.0},
                      TwbCase{"wet bulb 0", 0.0, 'i', 33, kWetBulb, kNotChecked, 0.0},
                      TwbCase{"wet bulb 75", 75.0, 'i', 33, kWetBulb, 0.014073, 2e-4}),
    [](const auto& info) { return miratest::TestName(info.param.Name); });

// ---- Header drop ---------------------------------------------------------------------------

struct HeaderCase {
    const char* Name;
    double Reference;     // RefDPheader [psid], 0: the default row
    double ReferenceFlow; // RefDPmr [lb/h]
    double Mass;          // MR [lb/h]
    double Stored;        // DPheader
    double Used;          // what enters the rows and DPtot
};

void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.Name; }

class FTCoil003Header : public ::testing::TestWithParam<HeaderCase> {};

// 10 psid at 500 lb/h grows with the square of the flow: 40 psid at
// 1000 lb/h, 160 at 2000 lb/h, of which the rows take at most 60.
TEST_P(FTCoil003Header, SquareLawClampedInTheRows)
{
    const HeaderCase& h = GetParam();
    std::map<std::string, std::string> rows;
    if (h.Reference != 0.0) {
        rows["P\t1"] = "P\t1\td\tRefDPheader\t0\t" + std::to_string(h.Reference);
        rows["P\t3"] = "P\t3\td\tRefDPmr\t0\t" + std::to_string(h.ReferenceFlow);
    }
    for (const bool evaporator : {false, true}) {
        SCOPED_TRACE(evaporator ? "evaporator" : "condenser");
        rows["P\t2"] = std::string("P\t2\ti\tEvap_or_Cond\t0\t") + (evaporator ? "1" : "0");
        auto b = Build(FixtureText(rows));
        ASSERT_EQ(b->Status, 0) << b->Log();
        C& c = *b->Coil;
        c.SelfGuess();
        Rec(c, C::MR).Value = h.Mass;
        Rec(c, C::TSIN).Value = 100.0;
        Rec(c, C::DP_R).Value = 4.0;
        Rec(c, C::PIN).Value = 300.0;
        Rec(c, C::POUT).Value = 250.0;
        ResidualVector r;
        r.Allocate(20);
        ASSERT_EQ(c.GetResiduals(r), 0);
        EXPECT_NEAR(Var(c, C::DPheader), h.Stored, 1e-9 * h.Stored);
        EXPECT_NEAR(Var(c, C::DPtot), 4.0 + h.Used, 1e-9);
        const double psat = c.GetFluidObject(0)->TXtoP("R410A", 100.0, evaporator ? 0.0 : 1.0, kEnglish, -1.0, 0);
        // A condenser's header lies before the saturation point, an
        // evaporator's after the coil.
        if (evaporator) {
            EXPECT_NEAR(r.GetResidual(0), psat - 4.0 - h.Used - 250.0, 1e-9);
            EXPECT_NEAR(r.GetResidual(1), psat - 300.0, 1e-9);
        } else {
            EXPECT_NEAR(r.GetResidual(0), psat - 4.0 - 250.0, 1e-9);
            EXPECT_NEAR(r.GetResidual(1), psat + h.Used - 300.0, 1e-9);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FTCoil003Header,
                         ::testing::Values(HeaderCase{"10 psid at 500 lb_h, 1000 lb_h", 10.0, 500.0, 1000.0, 40.0, 40.0},
                                           HeaderCase{"10 psid at 500 lb_h, 2000 lb_h", 10.0, 500.0, 2000.0, 160.0, 60.0},
                                           HeaderCase{"defaults", 0.0, 1.0, 1000.0, 0.0, 0.0}),
                         [](const auto& info) { return miratest::TestName(info.param.Name); });

// ---- Frost ----------------------------------------------------------------------------------

struct FrostCase {
    const char* Name;
    double Factor;      // AirHTFD
    double Inlet;       // TI_FLD [F]
    double RH;          // of the entering air, through TWB
    double Frost;       // expected factor of the heat-transfer multipliers
    double Correction;  // expected exit-temperature correction [R]
};

void PrintTo(const FrostCase& c, std::ostream* os) { *os << c.Name; }

class FTCoil003Frost : public ::testing::TestWithParam<FrostCase> {};

TEST_P(FTCoil003Frost, AirHTFDScalesTheMultipliersOrCorrectsTheExit)
{
    const FrostCase& f = GetParam();
    std::ostringstream factor, inlet, rh;
    factor << "P\t32\td\tAirHTFD\t0\t" << f.Factor;
    inlet << "V\t15\ti\tTI_FLD\t0\ty\t" << f.Inlet;
    rh << "V\t33\ti\tTWB\t0\ty\t" << f.RH;
    // Multipliers that differ from 1, so that a scaled one shows.
    auto b = Build(FixtureText({{"P\t32", factor.str()},
                                {"V\t15", inlet.str()},
                                {"V\t33", rh.str()},
                                {"P\t23", "P\t23\td\tHTADJ_AIR_D\t0\t1.2"},
                                {"P\t25", "P\t25\td\tDPADJ_REF\t0\t1.1"}}));
    ASSERT_EQ(b->Status, 0) << b->Log();
    C& c = *b->Coil;
    c.SelfGuess();
    EXPECT_EQ(c.OnRunEvent(1, 0, 1), 0) << b->Log();
    EXPECT_DOUBLE_EQ(c.GetFrostFactor(), f.Frost);
    EXPECT_NEAR(c.GetExitCorrection(), f.Correction, 1e-3);
    EXPECT_TRUE(c.WantsRefresh()) << "frost conditions are looked at before every solve";
    // What the coil builder read: the five heat-transfer multipliers scaled,
    // the pressure-drop ones not.
    const CoilDimension& g = GetCoilObject(c.Coil().GetCoilID()).sections[0].geometry;
    EXPECT_DOUBLE_EQ(g.F1, 1.2 * f.Frost);
    EXPECT_DOUBLE_EQ(g.F2, 1.0 * f.Frost);
    EXPECT_DOUBLE_EQ(g.F3, 1.1);
    std::ostringstream scaled;
    scaled << 1.2 * f.Frost << "," << f.Frost << ",1.1," << f.Frost << "," << f.Frost << ",1," << f.Frost
           << ",1,1," << f.Factor << ",-256";
    const std::string text = c.GeometryString(c.GetFrostFactor());
    EXPECT_EQ(text.substr(text.size() - scaled.str().size() - 1), "," + scaled.str());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FTCoil003Frost,
    ::testing::Values(FrostCase{"0.5 at 30 F, RH 0.8 halves", 0.5, 30.0, 0.8, 0.5, 0.0},
                      FrostCase{"0.5 at 30 F, RH 0.7 keeps", 0.5, 30.0, 0.7, 1.0, 0.0},
                      FrostCase{"0.5 at 50 F, RH 0.8 keeps", 0.5, 50.0, 0.8, 1.0, 0.0},
                      FrostCase{"4 at RH 0.4 corrects by 2 R", 4.0, 95.0, 0.4, 1.0, 2.0},
                      FrostCase{"4 at RH 0.6 corrects by 4 R", 4.0, 95.0, 0.6, 1.0, 4.0},
                      FrostCase{"minus 3 at RH 0.2 no correction", -3.0, 95.0, 0.2, 1.0, 0.0}),
    [](const auto& info) { return miratest::TestName(info.param.Name); });

// ---- GetSupSub -------------------------------------------------------------------------------

struct SupSubCase {
    const char* Name;
    bool Evaporator;
    // The exit state: "hl", "hv", "x0.3", "sub8" (8 R below the bubble
    // point), "sup6" (6 R above the dew point), "beyond" (half the latent
    // heat past the far saturation line).
    const char* State;
    double Expected;
};

void PrintTo(const SupSubCase& c, std::ostream* os) { *os << c.Name; }

class FTCoil003SupSub : public ::testing::TestWithParam<SupSubCase> {};

TEST_P(FTCoil003SupSub, MeasureOfTheExitState)
{
    const SupSubCase& s = GetParam();
    auto b = Build(FixtureText({{"P\t2", std::string("P\t2\ti\tEvap_or_Cond\t0\t") + (s.Evaporator ? "1" : "0")}}));
    ASSERT_EQ(b->Status, 0) << b->Log();
    C& c = *b->Coil;
    RefrPropBase001& f = *c.GetFluidObject(0);
    const double P = 300.0;
    const double hl = f.PXtoH("R410A", P, 0.0, kEnglish, -1.0, 0);
    const double hv = f.PXtoH("R410A", P, 1.0, kEnglish, -1.0, 0);
    const std::string state = s.State;
    double h = 0.0;
    if (state == "hl") h = hl;
    if (state == "hv") h = hv;
    if (state == "x0.3") h = hl + 0.3 * (hv - hl);
    if (state == "sub8") h = f.PTtoHliq("R410A", P, f.PXtoT("R410A", P, 0.0, kEnglish, -1.0, 0) - 8.0, kEnglish, -1.0, 0);
    if (state == "sup6") {
        const double t = f.PXtoT("R410A", P, 1.0, kEnglish, -1.0, 0) + 6.0;
        h = f.PTtoHvap("R410A", P, t, f.PTtoV("R410A", P, t, kEnglish, -1.0, 0), kEnglish, -1.0, 0);
    }
    if (state == "beyond") h = s.Evaporator ? hl - 0.5 * (hv - hl) : hv + 0.5 * (hv - hl);
    EXPECT_NEAR(c.GetSupSub(P, h), s.Expected, 2e-3);
}

INSTANTIATE_TEST_SUITE_P(Cases, FTCoil003SupSub,
                         ::testing::Values(SupSubCase{"condenser at hl", false, "hl", 0.0},
                                           SupSubCase{"condenser at hv", false, "hv", -1.0},
                                           SupSubCase{"condenser two-phase", false, "x0.3", -0.3},
                                           SupSubCase{"condenser subcooled", false, "sub8", 8.0},
                                           SupSubCase{"condenser superheated", false, "beyond", -1.5},
                                           SupSubCase{"evaporator at hv", true, "hv", 0.0},
                                           SupSubCase{"evaporator at hl", true, "hl", -1.0},
                                           SupSubCase{"evaporator two-phase", true, "x0.3", -0.3},
                                           SupSubCase{"evaporator superheated", true, "sup6", 6.0},
                                           SupSubCase{"evaporator subcooled", true, "beyond", -1.5}),
                         [](const auto& info) { return miratest::TestName(info.param.Name); });

}  // namespace
