// The exchanger rating: statuses of set-up and rating, closure of its
// energy balances, and its answers against closed forms.

#include "platform/velk/Velk7Rating.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "tests/support/CaseNames.h"
#include "tests/support/TestSupport.h"

namespace {

// A synthetic water-cooled condenser, roughly R134a near 100 F.
const char* kDataSet =
    "! synthetic exchanger data\n"
    "UA_VAPOR = 300\n"
    "UA_TWOPHASE = 2500   ! whole-area conductance\n"
    "UA_LIQUID = 400\r\n"
    "VOLUME = 0.05\n"
    "DP_REFRIGERANT = 1e-5\n"
    "DP_FLUID = 2e-7\n"
    "CP_VAPOR = 0.25\n"
    "CP_LIQUID = 0.34\n"
    "LATENT_HEAT = 70\n"
    "RHO_VAPOR = 3.5\n"
    "RHO_LIQUID = 72\n"
    "DTSAT_DP = 0.45\n"
    "fluid_kind = MASS\n"
    "FLUID_CP = 1.0\n"
    "SHR = 0.8\n";

// Argument blocks that outlive a call: the data set id in ctrl[0], the exchanger kind in ctrl[1]
// and the inputs stay in force for the next Run until a test changes them.
struct Blocks {
    std::array<float, VELK7_BLOCK_IN> in{};
    std::array<float, VELK7_BLOCK_OUT> out{};
    std::array<int, VELK7_BLOCK_CTRL> ctrl{};
    int mode = 0;
    int status = -1;

    int Run(int m)
    {
        mode = m;
        VELK7RUN(in.data(), out.data(), ctrl.data(), &mode, &status);
        return status;
    }
};

// The library keeps the data sets it has read between calls, by id. The reset before and after
// each test stops a set loaded by one test from satisfying a rating in another.
class Velk7Rating : public ::testing::Test {
protected:
    void SetUp() override { VELK7RESET(); }
    void TearDown() override { VELK7RESET(); }

    // Writes the text under the name that belongs to the id, such as HPDATA1.DAT for id 1, and
    // runs the set-up. ctrl[0] keeps the id, so a later rating uses this set.
    int Load(const std::string& text, int id = 1)
    {
        miratest::WriteFile(dir_.Path() / ("HPDATA" + std::to_string(id) + ".DAT"), text);
        b_.ctrl[0] = id;
        return b_.Run(VELK7_MODE_SETUP);
    }
    // A condenser: mass flow, inlet temperature, inlet saturation, quality,
    // fluid inlet and flow.
    void Condenser(double m, double tIn, double ts, double x, double tf, double mf)
    {
        b_.in = {};
        b_.ctrl[1] = VELK7_CONDENSER;
        b_.in[0] = static_cast<float>(m);
        b_.in[2] = static_cast<float>(tIn);
        b_.in[3] = static_cast<float>(ts);
        b_.in[6] = static_cast<float>(x);
        b_.in[7] = static_cast<float>(tf);
        b_.in[8] = static_cast<float>(mf);
    }
    // The saturation temperatures sit differently from the condenser: the exit value goes in
    // element 3 and the inlet value in element 4. Element 2 stays zero.
    void Evaporator(double m, double tsExit, double ts, double x, double tf, double mf)
    {
        b_.in = {};
        b_.ctrl[1] = VELK7_EVAPORATOR;
        b_.in[0] = static_cast<float>(m);
        b_.in[3] = static_cast<float>(tsExit);
        b_.in[4] = static_cast<float>(ts);
        b_.in[6] = static_cast<float>(x);
        b_.in[7] = static_cast<float>(tf);
        b_.in[8] = static_cast<float>(mf);
    }

    miratest::ScopedWorkDir dir_;
    Blocks b_;
};

// Cuts from the first match of the key to the end of its line. The match is case-sensitive, so
// callers pass fluid_kind in lower case, as kDataSet spells it. The key must be in the text and
// its line must end in a newline.
std::string Without(const std::string& text, const std::string& key)
{
    const std::size_t at = text.find(key);
    const std::size_t end = text.find('\n', at);
    return text.substr(0, at) + text.substr(end + 1);
}

struct BadFile {
    const char* name;
    std::string text;
    int status;
};

void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

class Velk7BadFile : public Velk7Rating, public ::testing::WithParamInterface<BadFile> {};

TEST_P(Velk7BadFile, FailsTheSetUpAndForgetsTheSet)
{
    // A good set is loaded first, so in the cases that rewrite the file of id 1 the later
    // NOT_SET_UP proves that the failed set-up dropped it.
    ASSERT_EQ(Load(kDataSet), VELK7_OK);
    if (GetParam().status == VELK7_FILE_MISSING) {
        // Load would create the file, so this case picks id 7, which has none, and runs the set-up
        // directly.
        b_.ctrl[0] = 7;
        EXPECT_EQ(b_.Run(VELK7_MODE_SETUP), VELK7_FILE_MISSING);
    } else {
        EXPECT_EQ(Load(GetParam().text), GetParam().status);
    }
    // The failed set-up leaves no data set behind for that id.
    Condenser(200, 130, 100, 1, 80, 2000);
    EXPECT_EQ(b_.Run(VELK7_MODE_RATE), VELK7_NOT_SET_UP);
    EXPECT_EQ(b_.out[9], VELK7_FAILED);
}

// Each case spoils the set-up in one way. To give a key a bad value its old line is cut first;
// with the line left in, the text would also fail as a repeated key. A liquid density of 2 is
// refused because the vapour has 3.5.
INSTANTIATE_TEST_SUITE_P(
    Files, Velk7BadFile,
    ::testing::Values(BadFile{"missing file", "", VELK7_FILE_MISSING},
                      BadFile{"line without equals", std::string(kDataSet) + "VOLUME 0.1\n", VELK7_FILE_MALFORMED},
                      BadFile{"repeated key", std::string(kDataSet) + "VOLUME = 0.1\n", VELK7_FILE_MALFORMED},
                      BadFile{"unknown key", std::string(kDataSet) + "COLOUR = 3\n", VELK7_FILE_MALFORMED},
                      BadFile{"missing key", Without(kDataSet, "SHR"), VELK7_FILE_MALFORMED},
                      BadFile{"not a number", Without(kDataSet, "VOLUME") + "VOLUME = 0.1x\n", VELK7_FILE_MALFORMED},
                      BadFile{"zero conductance", Without(kDataSet, "UA_LIQUID") + "UA_LIQUID = 0\n",
                              VELK7_FILE_MALFORMED},
                      BadFile{"liquid lighter than vapour", Without(kDataSet, "RHO_LIQUID") + "RHO_LIQUID = 2\n",
                              VELK7_FILE_MALFORMED},
                      BadFile{"unknown fluid kind", Without(kDataSet, "fluid_kind") + "FLUID_KIND = OIL\n",
                              VELK7_FILE_MALFORMED}),
    [](const auto& info) { return miratest::TestName(info.param.name); });

TEST_F(Velk7Rating, StatusesOfModesKindsAndInputs)
{
    Condenser(200, 130, 100, 1, 80, 2000);
    b_.ctrl[0] = 1;
    EXPECT_EQ(b_.Run(VELK7_MODE_RATE), VELK7_NOT_SET_UP);
    ASSERT_EQ(Load(kDataSet), VELK7_OK);
    EXPECT_EQ(b_.Run(2), VELK7_UNKNOWN_MODE);
    b_.ctrl[1] = 5;
    EXPECT_EQ(b_.Run(VELK7_MODE_RATE), VELK7_UNKNOWN_KIND);
    b_.ctrl[1] = VELK7_CONDENSER;
    EXPECT_EQ(b_.Run(VELK7_MODE_RATE), VELK7_OK);

    struct Input {
        int element;
        float value;
    };
    // One bad element at a time: no refrigerant flow, no fluid flow, quality above 1, fluid
    // entering at the saturation temperature of 100, vapour entering at 90, below that saturation,
    // and a NaN. The inputs are refilled each pass so that no earlier bad value remains.
    for (const Input bad : {Input{0, 0.0f}, Input{8, 0.0f}, Input{6, 1.5f}, Input{7, 100.0f}, Input{2, 90.0f},
                            Input{7, NAN}}) {
        Condenser(200, 130, 100, 1, 80, 2000);
        b_.in[static_cast<std::size_t>(bad.element)] = bad.value;
        EXPECT_EQ(b_.Run(VELK7_MODE_RATE), VELK7_NO_SOLUTION) << "element " << bad.element;
        EXPECT_EQ(b_.out[7], VELK7_FAILED);
    }
    Evaporator(200, 40, 40, 0.2, 40, 2000);
    EXPECT_EQ(b_.Run(VELK7_MODE_RATE), VELK7_NO_SOLUTION);

    int status = -1;
    int mode = VELK7_MODE_RATE;
    VELK7RUN(nullptr, b_.out.data(), b_.ctrl.data(), &mode, &status);
    EXPECT_EQ(status, VELK7_BAD_ARGUMENT);
}

// Saturated vapour that stays two-phase over the whole area: the two-phase
// zone at Cr = 0 gives Q = C (1 - exp(-UA / C)) (Ts - Tf).
TEST_F(Velk7Rating, SaturatedVapourThatStaysTwoPhaseMatchesTheClosedForm)
{
    ASSERT_EQ(Load(kDataSet), VELK7_OK);
    const double m = 600.0, ts = 100.0, tf = 80.0, mf = 1500.0;
    // Inlet temperature equal to saturation at quality 1 leaves nothing to desuperheat, so the
    // two-phase zone starts right at the inlet.
    Condenser(m, ts, ts, 1.0, tf, mf);
    ASSERT_EQ(b_.Run(VELK7_MODE_RATE), VELK7_OK);
    const double c = mf * 1.0;
    const double q = c * (1.0 - std::exp(-2500.0 / c)) * (ts - tf);  // 20 * 1500 * 0.811 = 24 336 Btu/h
    ASSERT_LT(q, m * 70.0);  // less than full condensation
    EXPECT_NEAR(b_.out[9], q, 1e-5 * q);
    EXPECT_NEAR(b_.out[13], 1.0, 1e-6);
    // Full condensation needs 600 * 70 = 42 000; q is about 0.58 of that, which leaves a quality
    // near 0.42.
    EXPECT_NEAR(b_.out[2], 1.0 - q / (m * 70.0), 1e-5);  // exit quality
    EXPECT_NEAR(b_.out[7], tf + q / c, 1e-4);
    // Both pressure drops go with the square of the flow: 1e-5 * 600^2 = 3.6 for the refrigerant,
    // 2e-7 * 1500^2 = 0.45 for the fluid.
    EXPECT_NEAR(b_.out[10], 1e-5 * m * m, 1e-6);
    EXPECT_NEAR(b_.out[11], 2e-7 * mf * mf, 1e-6);
    // The refrigerant drop of 3.6 lowers the exit saturation by 0.45 per unit: 100 - 1.62 = 98.38.
    EXPECT_NEAR(b_.out[1], ts - 0.45 * 1e-5 * m * m, 1e-4);
    // Homogeneous density at the mean quality of the zone.
    const double xm = 0.5 * (1.0 + b_.out[2]);
    // The specific volumes are averaged, not the densities: xm is about 0.71, so the charge is
    // 0.05 / 0.207, about 0.24.
    EXPECT_NEAR(b_.out[22], 0.05 / (xm / 3.5 + (1.0 - xm) / 72.0), 1e-5);
}

// One operating point. The evaporator cases give tIn as 0, because Evaporator takes no inlet
// temperature.
struct Closure {
    const char* name;
    bool condenser;
    double m, tIn, ts, x, tf, mf;
};

void PrintTo(const Closure& c, std::ostream* os) { *os << c.name; }

class Velk7Closure : public Velk7Rating, public ::testing::WithParamInterface<Closure> {};

// Heat leaving the refrigerant is the heat the fluid takes up, the zones
// add up to the total, the fractions to 1, and the charges to the total.
TEST_P(Velk7Closure, EnergyAreasAndChargeClose)
{
    const Closure& c = GetParam();
    ASSERT_EQ(Load(kDataSet), VELK7_OK);
    if (c.condenser) {
        Condenser(c.m, c.tIn, c.ts, c.x, c.tf, c.mf);
    } else {
        Evaporator(c.m, c.ts - 1.0, c.ts, c.x, c.tf, c.mf);
    }
    ASSERT_EQ(b_.Run(VELK7_MODE_RATE), VELK7_OK);
    const auto& o = b_.out;
    const double q = o[9];
    EXPECT_GT(q, 0.0);
    EXPECT_NEAR(o[15] + o[16] + o[17], q, 1e-5 * q);
    EXPECT_NEAR(o[12] + o[13] + o[14], 1.0, 1e-6);
    EXPECT_NEAR(o[21] + o[22] + o[23], o[24], 1e-5 * o[24]);
    // The absolute value serves both kinds: the refrigerant loses enthalpy in the condenser and
    // gains it in the evaporator.
    EXPECT_NEAR(std::fabs(o[8] - o[3]) * c.m, q, 1e-5 * q);                // refrigerant side
    EXPECT_NEAR(std::fabs(o[7] - c.tf) * c.mf * 1.0, q, 1e-5 * q);          // fluid side
    // A sum of 1 alone would also accept a negative fraction offset by one that is too large.
    for (int i = 12; i < 15; ++i) {
        EXPECT_GE(o[static_cast<std::size_t>(i)], 0.0);
    }
    // The evaporator reports the SHR of the data set, 0.8; a condenser reports 1.
    EXPECT_FLOAT_EQ(o[25], c.condenser ? 1.0f : 0.8f);
}

// The cases differ in which zones exist. In the second, cooling the vapour to saturation takes
// 3000 * 0.25 * 80 = 60 000, while the fluid can take at most 100 * (180 - 95) = 8500, so it
// leaves superheated. In the last, evaporation needs 2000 * 70 * 0.8 = 112 000 against at most 500
// * 5 = 2500, so it leaves wet.
INSTANTIATE_TEST_SUITE_P(
    Cases, Velk7Closure,
    ::testing::Values(Closure{"superheated inlet to subcooled exit", true, 200, 150, 100, 1, 80, 3000},
                      Closure{"superheated vapour not desuperheated", true, 3000, 180, 100, 1, 95, 100},
                      Closure{"two-phase inlet", true, 150, 100, 100, 0.6, 70, 2000},
                      Closure{"subcooled inlet", true, 150, 90, 100, 0, 70, 2000},
                      Closure{"evaporator with superheat", false, 100, 0, 40, 0.2, 80, 3000},
                      Closure{"evaporator leaving wet", false, 2000, 0, 40, 0.2, 45, 500}),
    [](const auto& info) { return miratest::TestName(info.param.name); });

TEST_F(Velk7Rating, HeatRisesWithConductance)
{
    double previous = 0.0;
    for (const char* ua : {"500", "1500", "4000", "12000"}) {
        VELK7RESET();
        ASSERT_EQ(Load(Without(kDataSet, "UA_TWOPHASE") + "UA_TWOPHASE = " + ua + "\n"), VELK7_OK);
        Condenser(300, 140, 100, 1, 80, 1500);
        ASSERT_EQ(b_.Run(VELK7_MODE_RATE), VELK7_OK);
        // The comparison is strict, so each larger conductance must add heat, and the first must
        // give more than zero.
        EXPECT_GT(b_.out[9], previous) << "UA_TWOPHASE " << ua;
        previous = b_.out[9];
    }
}

// Element 8 of air is read in cfm, of water in gpm.
TEST_F(Velk7Rating, FluidKindReadsTheFlow)
{
    ASSERT_EQ(Load(Without(kDataSet, "fluid_kind") + "FLUID_KIND = WATER\n"), VELK7_OK);
    Condenser(300, 140, 100, 1, 80, 3.0);
    ASSERT_EQ(b_.Run(VELK7_MODE_RATE), VELK7_OK);
    EXPECT_NEAR(b_.out[4], 3.0 / 0.00199717016391692, 1e-2);
    ASSERT_EQ(Load(Without(kDataSet, "fluid_kind") + "FLUID_KIND = AIR\n"), VELK7_OK);
    // Load leaves the inputs alone, so the same 3.0 is now read as cfm: about 13.5 of mass flow,
    // where 3.0 gpm of water gave about 1502.
    ASSERT_EQ(b_.Run(VELK7_MODE_RATE), VELK7_OK);
    EXPECT_NEAR(b_.out[4], 3.0 * 4.4987058, 1e-4);
}

}  // namespace
