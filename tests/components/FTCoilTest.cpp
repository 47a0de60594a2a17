// FTCoil003 built from its system file: records, the geometry text handed to
// the coil builder, the set-up choices of Evap_or_Cond and TWB, and the
// set-ups it refuses with a row that names the cause.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "network/ComponentFactory.h"
#include "tests/components/FTCoilBuild.h"
#include "tests/support/CaseNames.h"

namespace {

using ftcoiltest::Build;
using ftcoiltest::FixtureText;
using C = FTCoil003;

TEST(FTCoil003Build, FactoryMakesTypeThreeWithItsCounts)
{
    const ComponentTypeEntry* e = FindComponentType(3);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->ClassName, "FTCoil003");
    auto b = Build();
    ASSERT_EQ(b->Status, 0) << b->Log();
    ASSERT_NE(b->Coil, nullptr);
    C& c = *b->Coil;
    EXPECT_EQ(c.GetTitle(), "HEX\tSEG-TO-SEG FIN-TUBE MODEL W CIRCUITRY INPUT");
    EXPECT_EQ(c.GetParameterCount(), 36);
    EXPECT_EQ(c.GetSolvVariableCount(), 57);
    EXPECT_EQ(c.GetReducedVariableCount(), 18);
    EXPECT_EQ(c.GetResidualCount(), 16);
    EXPECT_EQ(c.Coil().GetSectionCount(), 1);
    // The coil id the builder handed out is kept in RefDPheader's integer.
    bool ok = true;
    EXPECT_EQ(c.GetParameter(C::RefDPheader, ok).IntValue, c.Coil().GetCoilID());
    EXPECT_GE(c.Coil().GetCoilID(), gCoil_Wrapper::kFirstCoilId);
    // A condenser's reduced model starts from the link's defaults.
    const double condenser[4] = {1.2, 0.9, 0.6, 0.7};
    for (int i = 0; i < 4; ++i) {
        const SolvVariable& r = c.GetReducedVariable(i, ok);
        EXPECT_EQ(r.Value, condenser[i]) << i;
        EXPECT_TRUE(r.Fixed) << i;
    }
    const double V = c.Coil().InnerVolume;
    EXPECT_GT(V, 0.0);
    EXPECT_DOUBLE_EQ(c.GetReducedVariable(15, ok).Value, 62.43 * V);
    // A condenser solves for HIN and computes HOUT.
    EXPECT_FALSE(c.GetSolvVariable(C::HIN, ok).ComputedOutput);
    EXPECT_TRUE(c.GetSolvVariable(C::HOUT, ok).ComputedOutput);
}

// The rated coil's fields as the coil builder's comma text: the fixture of
// the coil tests (tests/fixtures/coil/rated_coil.geo) spelled by the stream
// format, 24.0 as 24; the tube type 1 of the component's rows.
TEST(FTCoil003Build, GeometryTextOfTheRatedCoil)
{
    auto b = Build();
    ASSERT_EQ(b->Status, 0) << b->Log();
    EXPECT_EQ(b->Coil->GeometryString(1.0),
              "4,15,1.732,0.0045,168,118,30,30,1,24,24,0.335,0.375,0.02,225,1,0.866,0.5,2,1,1,1,1,1,1,1,1,1,0,-256");
}

TEST(FTCoil003Build, WetCondenserWritesFinCode205AndBalancesTheAir)
{
    auto b = Build(FixtureText({{"P\t2", "P\t2\ti\tEvap_or_Cond\t0\t-1"},
                                {"P\t26", "P\t26\td\tHTADJ_AIR_S\t0\t0.123456789"}}));
    ASSERT_EQ(b->Status, 0) << b->Log();
    EXPECT_FALSE(b->Coil->IsEvaporator());
    EXPECT_EQ(b->Coil->GeometryString(1.0),
              "205,15,1.732,0.0045,168,118,30,30,1,24,24,0.335,0.375,0.02,225,1,0.866,0.5,2,1,1,1,0.123457,1,1,1,1,"
              "1,0,-256");
    EXPECT_EQ(b->Coil->Coil().OwnerSwitch, 1) << "the enthalpy form of row 5";
}

struct ModeCase {
    const char* Name;
    int Mode;
    bool Evaporator;
    int OutletPressureMode;  // byte 32 of the run input
    int FinCode;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.Name; }

class FTCoil003Modes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(FTCoil003Modes, EvapOrCondPicksTheSide)
{
    const ModeCase& m = GetParam();
    // HIN solved for, not given through TREFIN.
    auto b = Build(FixtureText({{"P\t2", "P\t2\ti\tEvap_or_Cond\t0\t" + std::to_string(m.Mode)},
                                {"V\t44", "V\t44\to\tTREFIN\t0\ty"}}));
    ASSERT_EQ(b->Status, 0) << b->Log();
    C& c = *b->Coil;
    EXPECT_EQ(c.IsEvaporator(), m.Evaporator);
    EXPECT_EQ(c.Coil().Evaporator, m.Evaporator ? 1 : 0);
    EXPECT_EQ(c.Coil().Input.outletPressureMode, m.OutletPressureMode);
    bool ok = true;
    EXPECT_EQ(c.GetParameter(C::FINTYP, ok).IntValue, m.FinCode);
    // The reduced model of an evaporator works back from its exit.
    EXPECT_EQ(c.GetSolvVariable(C::HIN, ok).ComputedOutput, m.Evaporator);
    EXPECT_EQ(c.GetSolvVariable(C::HOUT, ok).ComputedOutput, !m.Evaporator);
    EXPECT_EQ(c.GetReducedVariable(0, ok).Value, m.Evaporator ? 2.0 : 1.2);
}

INSTANTIATE_TEST_SUITE_P(Cases, FTCoil003Modes,
                         ::testing::Values(ModeCase{"Condenser_0", 0, false, 0, 4},
                                           ModeCase{"WetCondenser_minus1", -1, false, 0, 205},
                                           ModeCase{"Evaporator_1", 1, true, 0, 4},
                                           ModeCase{"EvaporatorOutletPressure_2", 2, true, 1, 4}),
                         [](const auto& info) { return miratest::TestName(info.param.Name); });

// Set-ups the component cannot run: each fails the build with a row that
// says why.
struct RefusedCase {
    const char* Name;
    std::map<std::string, std::string> Rows;
    const char* Says;
    std::map<std::string, std::string> Files = {};
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.Name; }

class FTCoil003Refused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(FTCoil003Refused, BuildFailsWithARow)
{
    const RefusedCase& r = GetParam();
    auto b = Build(FixtureText(r.Rows), r.Files);
    EXPECT_NE(b->Status, 0);
    EXPECT_NE(b->Log().find(r.Says), std::string::npos) << b->Log();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FTCoil003Refused,
    ::testing::Values(
        RefusedCase{"MissingCircuitryFile",
                    {{"P\t0", "P\t0\ts\tCircuitry_file\t0\tnowhere.circ"}},
                    "coil not built from circuitry file \"nowhere.circ\""},
        RefusedCase{"CircuitScaleZero", {{"P\t33", "P\t33\td\tCIRCSCALE\t0\t0"}}, "circuit scale CIRCSCALE not positive"},
        RefusedCase{"HeaderDropWithoutReferenceFlow",
                    {{"P\t1", "P\t1\td\tRefDPheader\t0\t10"}, {"P\t3", "P\t3\td\tRefDPmr\t0\t0"}},
                    "reference flow RefDPmr of the header drop not positive"},
        RefusedCase{"ThreeSections",
                    {{"P\t0", "P\t0\ts\tCircuitry_file\t0\tthree.circ"}},
                    "circuitry of 3 sections; this coil takes one section",
                    {{"three.circ", "coil/three_sections_in_series.txt"}}}),
    [](const auto& info) { return miratest::TestName(info.param.Name); });

}  // namespace

namespace {

TEST(FTCoil003Setup, FixedExitHumidityDropsRowFive)
{
    auto b = Build(FixtureText({{"V\t23", "V\t23\ti\tHUMO\t0\ty\t0.5"}}));
    ASSERT_EQ(b->Status, 0) << b->Log();
    bool ok = true;
    EXPECT_EQ(b->Coil->GetResidualCount(), 15);
    EXPECT_EQ(b->Coil->GetSolvVariable(C::HUMO, ok).Value, b->Coil->GetSolvVariable(C::HUMI, ok).Value);
}

TEST(FTCoil003Setup, LookupTableSwitch)
{
    for (const int n : {0, 1, 2}) {
        SCOPED_TRACE(n);
        auto b = Build(FixtureText({{"P\t34", "P\t34\ti\tLKTBLE\t0\t" + std::to_string(n)}}));
        ASSERT_NE(b->Coil, nullptr);
        // The table-backed object would be asked back through the front end:
        // LKTBLE 0 on it fails the build, and the coil stays on tables.
        EXPECT_EQ(b->Status == 0, n != 0) << b->Log();
        EXPECT_EQ(b->Coil->Coil().UseFluidObject, 0);
        if (n == 0) {
            EXPECT_NE(b->Log().find("LKTBLE 0 needs a fluid object that computes its own properties"),
                      std::string::npos)
                << b->Log();
        }
        // The system's second refrigerant on both sides for LKTBLE 2.
        EXPECT_EQ(b->Coil->GetSubstanceCode(0), n == 2 ? -2 : -1);
        EXPECT_EQ(b->Coil->GetSubstanceCode(1), n == 2 ? -2 : -1);
    }
}

// Index 1000 puts the zone coefficients (0 to 7) and the boundary offsets
// and fluid heat (10 to 12) back to the build's; 0 to 17 write one.
TEST(FTCoil003Setup, ReducedVariableResets)
{
    auto b = Build();
    ASSERT_EQ(b->Status, 0) << b->Log();
    C& c = *b->Coil;
    ThreePhaseCoefficients& k = c.Coil().Sections[0].Coefficients;
    for (int i = 0; i < ThreePhaseCoefficients::kCount; ++i) k[i] = 100.0 + i;
    c.Coil().Sections[0].ZoneMode = 1;
    EXPECT_EQ(c.InitializeReducedVariable(1000, 0.0, 0.0, 0, 0.0, 0), 0);
    const double expected[ThreePhaseCoefficients::kCount] = {1.2,   0.9,   0.6,   0.7, 10000, 10000,
                                                             10000, 10000, 108.0, 109.0, 0.0, 0.0,
                                                             0.2401, 113.0, 114.0, 115.0, 116.0, 117.0};
    for (int i = 0; i < ThreePhaseCoefficients::kCount; ++i) EXPECT_EQ(k[i], expected[i]) << i;
    EXPECT_EQ(c.Coil().Sections[0].ZoneMode, 0) << "the specified exit state is cleared";
    EXPECT_EQ(c.InitializeReducedVariable(9, 3e-6, 0.0, 0, 1.0, 1), 0);
    EXPECT_EQ(k.k_F, 3e-6);
}

TEST(FTCoil003Setup, ParameterEventAsksForARefresh)
{
    auto b = Build();
    ASSERT_EQ(b->Status, 0) << b->Log();
    C& c = *b->Coil;
    c.SetRefresh(false);
    EXPECT_EQ(c.OnRunEvent(0, 3, 0), 0);
    EXPECT_FALSE(c.WantsRefresh()) << "a variable changed";
    EXPECT_EQ(c.OnRunEvent(0, 3, 1), 0);
    EXPECT_TRUE(c.WantsRefresh()) << "a parameter changed";
}

}  // namespace
