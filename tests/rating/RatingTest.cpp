// Seasonal rating through the C entry CAL210240 and the formula layer below it.
//
// Expected values are worked by hand from the AHRI 210/240 (2008) rating
// method; the HSPF cases are also recomputed here by an independent bin
// calculation (ReferenceHspf) with its own copy of the region IV bin table.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/rating/Rating.h"
#include "platform/rating/SeasonalRating.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Reading {
    double capacity;  // Btu/h
    double power;     // W
};

// A block table as the run file holds it: column-major, every entry 1000
// until a test is written into it.
struct Block {
    int rows;
    int columns;
    std::vector<double> values;

    Block(int r, int c) : rows(r), columns(c), values(static_cast<std::size_t>(r * c), 1000.0) {}
    // row and column counted from 1, as the inputs count them.
    void Set(int row, int column, double v) {
        values[static_cast<std::size_t>((row - 1) + (column - 1) * rows)] = v;
    }
    void Put(int row, int capacityColumn, int powerColumn, const Reading& t) {
        Set(row, capacityColumn, t.capacity);
        Set(row, powerColumn, t.power);
    }
};

struct Outcome {
    int status;
    double result;
};

constexpr double kUntouched = -12345.0;

Outcome Rate(int kind, const Block& block, const std::vector<double>& in) {
    std::vector<double> inputs(MIRA_RATING_INPUT_COUNT, 0.0);
    for (std::size_t i = 0; i < in.size() && i < inputs.size(); ++i) inputs[i] = in[i];
    Outcome out{0, kUntouched};
    CAL210240(&kind, &block.rows, &block.columns, inputs.data(), block.values.data(), &out.result,
              &out.status);
    return out;
}

// ---------------------------------------------------------------------------
// SEER, single speed
//
// Unit: A 36000 Btu/h, 3000 W; B 38000 Btu/h, 2900 W;
//       C 38500 Btu/h, 2800 W (EER_C = 13.75); D averaged over its 0.5 h cycle.
// SEER = EER_B x PLF(0.5), PLF(0.5) = 1 - Cd (1 - 0.5), EER_B = 38000/2900.
//  * no C/D tests, Cd = 0.25: PLF = 0.875, SEER = 13.103448 x 0.875 = 11.465517
//  * D 7700 Btu/h, 640 W: CLF = 7700/38500 = 0.2, EER_cyc = 12.03125,
//    EER_cyc/EER_C = 0.875, Cd = (1 - 0.875)/(1 - 0.2) = 0.15625,
//    PLF = 0.921875, SEER = 12.079741
//  * D 7700 Btu/h, 800 W: EER_cyc = 9.625, ratio 0.7, Cd = 0.3/0.8 = 0.375,
//    above the cap: Cd = 0.25, SEER = 11.465517
//  * D 7700 Btu/h, 550 W: EER_cyc = 14 > EER_C, Cd < 0 counts as 0,
//    PLF = 1, SEER = EER_B = 13.103448
// ---------------------------------------------------------------------------

const Reading kTestA{36000.0, 3000.0};
const Reading kTestB{38000.0, 2900.0};
const Reading kTestC{38500.0, 2800.0};

struct SeerCase {
    std::string name;
    bool cyclic;
    Reading d;
    double seer;
};

TEST(RatingSeer, SingleSpeedHandWorkedCases) {
    const std::vector<SeerCase> cases = {
        {"default Cd", false, {0.0, 0.0}, 38000.0 / 2900.0 * 0.875},
        {"Cd from C and D", true, {7700.0, 640.0}, 38000.0 / 2900.0 * 0.921875},
        {"Cd capped", true, {7700.0, 800.0}, 38000.0 / 2900.0 * 0.875},
        {"Cd not below 0", true, {7700.0, 550.0}, 38000.0 / 2900.0},
    };
    // The same literal values, worked by hand above.
    EXPECT_NEAR(cases[0].seer, 11.465517, 1e-6);
    EXPECT_NEAR(cases[1].seer, 12.079741, 1e-6);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Default layout: capacity in column 1, power in column 2, tests
        // from row 1; only as many rows as the tests need.
        Block plain(c.cyclic ? 4 : 2, 2);
        plain.Put(1, 1, 2, kTestA);
        plain.Put(2, 1, 2, kTestB);
        if (c.cyclic) {
            plain.Put(3, 1, 2, kTestC);
            plain.Put(4, 1, 2, c.d);
        }
        const Outcome a = Rate(MIRA_RATING_KIND_SEER_SINGLE_SPEED, plain, {0, 0, 0, c.cyclic ? 1.0 : 0.0});
        EXPECT_EQ(a.status, MIRA_RATING_OK);
        EXPECT_NEAR(a.result, c.seer, 1e-12);

        // The unit placed inside a larger table: tests from row 3, power in
        // column 2, capacity in column 4; neighbouring entries hold other data.
        Block wide(9, 5);
        for (int r = 1; r <= 9; ++r)
            for (int col = 1; col <= 5; ++col) wide.Set(r, col, 1.0 + r + 10.0 * col);
        wide.Put(3, 4, 2, kTestA);
        wide.Put(4, 4, 2, kTestB);
        wide.Put(5, 4, 2, kTestC);
        wide.Put(6, 4, 2, c.d.capacity > 0 ? c.d : Reading{1.0, 1.0});
        std::vector<double> in = {4, 2, 3, c.cyclic ? 1.0 : 0.0};
        in.resize(MIRA_RATING_INPUT_COUNT, 0.0);
        for (int i = 10; i < MIRA_RATING_INPUT_COUNT; ++i) in[static_cast<std::size_t>(i)] = kNaN;
        const Outcome b = Rate(MIRA_RATING_KIND_SEER_SINGLE_SPEED, wide, in);
        EXPECT_EQ(b.status, MIRA_RATING_OK);
        EXPECT_NEAR(b.result, c.seer, 1e-12);
    }
}

TEST(RatingSeer, DegradationFromCyclicTest) {
    using mira::rating::DegradationFromCyclicTest;
    using mira::rating::TestPoint;
    struct Case {
        TestPoint steady, cyclic;
        int status;
        double cd;
    };
    const std::vector<Case> cases = {
        {{38500, 2800}, {7700, 640}, MIRA_RATING_OK, 0.15625},
        // CLF 0.5, EER ratio 0.9: Cd = 0.1/0.5 = 0.2
        {{30000, 2500}, {15000, 1250.0 / 0.9}, MIRA_RATING_OK, 0.2},
        {{38500, 2800}, {7700, 800}, MIRA_RATING_OK, 0.25},
        {{38500, 2800}, {7700, 550}, MIRA_RATING_OK, 0.0},
        // Load factor not strictly between 0 and 1 is no cyclic test.
        {{38500, 2800}, {38500, 2900}, MIRA_RATING_BAD_TEST_DATA, -1},
        {{38500, 2800}, {40000, 2900}, MIRA_RATING_BAD_TEST_DATA, -1},
        {{38500, 2800}, {0, 640}, MIRA_RATING_BAD_TEST_DATA, -1},
        {{38500, 0}, {7700, 640}, MIRA_RATING_BAD_TEST_DATA, -1},
        {{kNaN, 2800}, {7700, 640}, MIRA_RATING_BAD_TEST_DATA, -1},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        double cd = -1.0;
        EXPECT_EQ(DegradationFromCyclicTest(cases[i].steady, cases[i].cyclic, cd), cases[i].status);
        EXPECT_NEAR(cd, cases[i].cd, 1e-12);
    }
}

// ---------------------------------------------------------------------------
// HSPF, single speed, region IV
// ---------------------------------------------------------------------------

// Region IV: outdoor design temperature 5 °F; hours of the heating season by
// 5 °F bin (fraction of the total), 62 °F to -8 °F.
struct Bin {
    double t;
    double fraction;
};
const Bin kRegion4[] = {{62, 0.132}, {57, 0.111}, {52, 0.103}, {47, 0.093}, {42, 0.100},
                        {37, 0.109}, {32, 0.126}, {27, 0.087}, {22, 0.055}, {17, 0.036},
                        {12, 0.026}, {7, 0.013},  {2, 0.006},  {-3, 0.002}, {-8, 0.001}};

struct Heating {
    Reading h1, h2, h3;  // 47 °F, 35 °F, 17 °F
    double cd = 0.25;
    double dhr = 0.0;  // 0: the minimum DHR
    bool cutOut = false;
    double tOff = 0.0, tOn = 0.0;
    double fdef = 1.0;
};

// Bin method written out term by term:
//   BL_j  = (65 - T_j)/(65 - 5) x 0.77 x DHR
//   Q_j, E_j on the line through H3 and H1 (T >= 45 or T <= 17), through H3
//            and H2 in between
//   X_j   = min(1, BL_j/Q_j), PLF_j = 1 - Cd (1 - X_j)
//   delta = 0 at or below the cut-out or at COP < 1, 1/2 up to the cut-in, 1 above
//   e_j   = X_j E_j delta / PLF_j,  RH_j = (BL_j - X_j Q_j delta)/3.413
//   HSPF  = sum(f_j BL_j) / sum(f_j (e_j + RH_j)) x F_def
double ReferenceHspf(const Heating& u) {
    double dhr = u.dhr;
    if (dhr == 0.0) {
        // Minimum DHR of region IV: Q_h(47) x (65 - 5)/60, to the nearest
        // standardized value.
        const double table[] = {5000,  10000, 15000, 20000, 25000, 30000,  35000,  40000, 45000,
                                50000, 60000, 70000, 80000, 90000, 100000, 110000, 130000};
        dhr = table[0];
        for (double v : table)
            if (std::fabs(v - u.h1.capacity) < std::fabs(dhr - u.h1.capacity)) dhr = v;
    }
    double sumLoad = 0, sumEnergy = 0;
    for (const Bin& b : kRegion4) {
        const double bl = (65.0 - b.t) / 60.0 * 0.77 * dhr;
        double q, e;
        if (b.t > 17.0 && b.t < 45.0) {
            q = u.h3.capacity + (u.h2.capacity - u.h3.capacity) * (b.t - 17.0) / 18.0;
            e = u.h3.power + (u.h2.power - u.h3.power) * (b.t - 17.0) / 18.0;
        } else {
            q = u.h3.capacity + (u.h1.capacity - u.h3.capacity) * (b.t - 17.0) / 30.0;
            e = u.h3.power + (u.h1.power - u.h3.power) * (b.t - 17.0) / 30.0;
        }
        double delta = 1.0;
        if (q / (3.413 * e) < 1.0) delta = 0.0;
        else if (u.cutOut && b.t <= u.tOff) delta = 0.0;
        else if (u.cutOut && b.t <= u.tOn) delta = 0.5;
        const double x = bl < q ? bl / q : 1.0;
        const double plf = 1.0 - u.cd * (1.0 - x);
        const double eh = x * e * delta / plf;
        const double rh = (bl - x * q * delta) / 3.413;
        sumLoad += b.fraction * bl;
        sumEnergy += b.fraction * (eh + rh);
    }
    return sumLoad / sumEnergy * u.fdef;
}

// H1 36000 Btu/h, 3000 W; H2 24000 Btu/h, 2650 W; H3 21000 Btu/h, 2500 W.
// Minimum DHR = 36000 x 60/60 = 36000, nearest standardized 35000 Btu/h.
// One bin by hand, 47 °F (f = 0.093): BL = 18/60 x 0.77 x 35000 = 8085,
// Q = 36000, E = 3000, X = 0.224583, PLF = 1 - 0.25 x 0.775417 = 0.806146,
// e = 3000 x 0.224583/0.806146 = 835.77 W, RH = 0.
// Summed over the 15 bins: HSPF = 7.85896 (default Cd 0.25).
const Reading kH1{36000.0, 3000.0};
const Reading kH2{24000.0, 2650.0};
const Reading kH3{21000.0, 2500.0};

struct HspfCase {
    std::string name;
    std::vector<double> inputs;  // beyond the layout inputs 0..2
    Heating unit;
    double handValue;  // worked by hand, 0 where only the reference applies
};

TEST(RatingHspf, Region4BinMethod) {
    Heating base{kH1, kH2, kH3};
    Heating estimated = base;
    // H2 from the frost factors: 0.90 (21000 + 0.6 x 15000) = 27000 Btu/h,
    // 0.985 (2500 + 0.6 x 500) = 2758 W.
    estimated.h2 = {27000.0, 2758.0};
    Heating cutOut = base;
    cutOut.cutOut = true;
    cutOut.tOff = 10.0;
    cutOut.tOn = 15.0;
    // Cut-out and cut-in on bin temperatures: the 2 F bin is off, the 7 F
    // and 12 F bins run half the time.
    Heating cutOnBins = base;
    cutOnBins.cutOut = true;
    cutOnBins.tOff = 2.0;
    cutOnBins.tOn = 12.0;
    Heating bigger = base;
    bigger.dhr = 50000.0;
    // H1C 7200 Btu/h, 720 W: HLF = 0.2, COP ratio (7200/720)/(36000/3000)
    // = 10/12, Cd = (1 - 10/12)/(1 - 0.2) = 0.208333.
    Heating cyclic = base;
    cyclic.cd = (1.0 - 10.0 / 12.0) / 0.8;
    Heating cyclicCredit = estimated;
    cyclicCredit.cd = cyclic.cd;
    cyclicCredit.fdef = 1.03;

    const std::vector<HspfCase> cases = {
        {"minimum DHR, default Cd", {0, 0, 0, 0, 0, 0, 0}, base, 7.8589644},
        {"H2 estimated", {0, 1, 0, 0, 0, 0, 0}, estimated, 8.1008833},
        {"cut-out 10 F, cut-in 15 F", {0, 0, 0, 1, 10, 15, 0}, cutOut, 7.4122348},
        {"cut-out 2 F, cut-in 12 F", {0, 0, 0, 1, 2, 12, 0}, cutOnBins, 7.4913177},
        {"DHR 50000", {0, 0, 50000, 0, 0, 0, 0}, bigger, 7.4120253},
        {"Cd from H1C", {1, 0, 0, 0, 0, 0, 0}, cyclic, 7.9890861},
        {"H1C, H2 estimated, defrost credit", {1, 1, 0, 0, 0, 0, 1.03}, cyclicCredit, 8.4952667},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double expected = ReferenceHspf(c.unit);
        EXPECT_NEAR(expected, c.handValue, 5e-7);

        // Rows H1, H2, H3, H1C from row 2; capacity column 3, power column 1.
        Block block(6, 3);
        block.Put(2, 3, 1, kH1);
        block.Put(3, 3, 1, kH2);
        block.Put(4, 3, 1, kH3);
        block.Put(5, 3, 1, {7200.0, 720.0});
        std::vector<double> in = {3, 1, 2};
        in.insert(in.end(), c.inputs.begin(), c.inputs.end());
        const Outcome out = Rate(MIRA_RATING_KIND_HSPF_SINGLE_SPEED_REGION4, block, in);
        EXPECT_EQ(out.status, MIRA_RATING_OK);
        EXPECT_NEAR(out.result, expected, 1e-9);
    }
}

TEST(RatingHspf, AnalyticLimits) {
    // The compressor never runs (cut-out above every bin): all heat is
    // resistance heat, HSPF = 3.413 x F_def.
    Block block(3, 2);
    block.Put(1, 1, 2, kH1);
    block.Put(2, 1, 2, kH2);
    block.Put(3, 1, 2, kH3);
    Outcome out = Rate(MIRA_RATING_KIND_HSPF_SINGLE_SPEED_REGION4, block, {0, 0, 0, 0, 0, 0, 1, 70, 70, 0});
    EXPECT_EQ(out.status, MIRA_RATING_OK);
    EXPECT_NEAR(out.result, 3.413, 1e-12);
    out = Rate(MIRA_RATING_KIND_HSPF_SINGLE_SPEED_REGION4, block, {0, 0, 0, 0, 0, 0, 1, 70, 70, 1.02});
    EXPECT_EQ(out.status, MIRA_RATING_OK);
    EXPECT_NEAR(out.result, 3.413 * 1.02, 1e-12);

    // Capacity 30000 Btu/h and 2500 W at every temperature, above the load
    // in every bin (BL(-8 F) = 73/60 x 0.77 x 30000 = 28105), and a cyclic
    // test without loss (Cd = 0): every bin runs at COP = Q/E, so
    // HSPF = 30000/2500 = 12.
    const Reading flat{30000.0, 2500.0};
    Block flatBlock(4, 2);
    flatBlock.Put(1, 1, 2, flat);
    flatBlock.Put(2, 1, 2, flat);
    flatBlock.Put(3, 1, 2, flat);
    flatBlock.Put(4, 1, 2, {6000.0, 500.0});
    out = Rate(MIRA_RATING_KIND_HSPF_SINGLE_SPEED_REGION4, flatBlock, {0, 0, 0, 1});
    EXPECT_EQ(out.status, MIRA_RATING_OK);
    EXPECT_NEAR(out.result, 12.0, 1e-12);
}

TEST(RatingHspf, DesignHeatingRequirement) {
    using mira::rating::NearestStandardizedDHR;
    using mira::rating::Region4DHRRange;
    const std::vector<std::pair<double, double>> nearest = {
        {1000, 5000}, {36000, 35000}, {37400, 35000}, {37600, 40000}, {52000, 50000},
        {55000, 50000}, {56000, 60000}, {119000, 110000}, {121000, 130000}, {140000, 130000}};
    for (const auto& [value, standardized] : nearest)
        EXPECT_EQ(NearestStandardizedDHR(value), standardized) << value;

    double lo = 0, hi = 0;
    ASSERT_EQ(Region4DHRRange(36000, lo, hi), MIRA_RATING_OK);
    EXPECT_EQ(lo, 35000);
    EXPECT_EQ(hi, 70000);  // 2 x 36000 = 72000 rounds to 70000
    ASSERT_EQ(Region4DHRRange(100000, lo, hi), MIRA_RATING_OK);
    EXPECT_EQ(hi, 130000);
    EXPECT_EQ(Region4DHRRange(2000, lo, hi), MIRA_RATING_DHR_OUT_OF_RANGE);
    EXPECT_EQ(Region4DHRRange(150000, lo, hi), MIRA_RATING_DHR_OUT_OF_RANGE);

    // A chosen DHR must be a standardized value between 35000 and 70000
    // for the 36000 Btu/h unit.
    Block block(3, 2);
    block.Put(1, 1, 2, kH1);
    block.Put(2, 1, 2, kH2);
    block.Put(3, 1, 2, kH3);
    const std::vector<std::pair<double, int>> chosen = {
        {35000, MIRA_RATING_OK},   {70000, MIRA_RATING_OK},
        {30000, MIRA_RATING_DHR_OUT_OF_RANGE}, {80000, MIRA_RATING_DHR_OUT_OF_RANGE},
        {36000, MIRA_RATING_DHR_OUT_OF_RANGE}, {-5000, MIRA_RATING_BAD_INPUT},
        {kNaN, MIRA_RATING_BAD_INPUT}};
    for (const auto& [dhr, status] : chosen) {
        const Outcome out = Rate(MIRA_RATING_KIND_HSPF_SINGLE_SPEED_REGION4, block, {0, 0, 0, 0, 0, dhr});
        EXPECT_EQ(out.status, status) << dhr;
        if (status == MIRA_RATING_OK) {
            Heating u{kH1, kH2, kH3};
            u.dhr = dhr;
            EXPECT_NEAR(out.result, ReferenceHspf(u), 1e-9) << dhr;
        } else {
            EXPECT_EQ(out.result, kUntouched) << dhr;
        }
    }

    // A unit too large for the standardized requirements is refused.
    Block large(3, 2);
    large.Put(1, 1, 2, {200000.0, 16000.0});
    large.Put(2, 1, 2, {150000.0, 14000.0});
    large.Put(3, 1, 2, {120000.0, 13000.0});
    EXPECT_EQ(Rate(MIRA_RATING_KIND_HSPF_SINGLE_SPEED_REGION4, large, {}).status,
              MIRA_RATING_DHR_OUT_OF_RANGE);
}

// ---------------------------------------------------------------------------
// Refused calls: the status says why and the result stays as it was.
// ---------------------------------------------------------------------------

TEST(RatingErrors, UnsupportedKinds) {
    Block block(4, 2);
    block.Put(1, 1, 2, kTestA);
    block.Put(2, 1, 2, kTestB);
    for (int kind : {0, 3, 4, 5, 6, 7, 8, 9, -1, -10000}) {
        const Outcome out = Rate(kind, block, {});
        EXPECT_EQ(out.status, MIRA_RATING_UNSUPPORTED_KIND) << kind;
        EXPECT_EQ(out.result, kUntouched) << kind;
    }
}

struct ErrorCase {
    std::string name;
    int kind;
    int rows;
    int columns;
    std::vector<double> inputs;
    int status;
};

TEST(RatingErrors, BadTablesAndInputs) {
    const int seer = MIRA_RATING_KIND_SEER_SINGLE_SPEED;
    const int hspf = MIRA_RATING_KIND_HSPF_SINGLE_SPEED_REGION4;
    const std::vector<ErrorCase> cases = {
        {"no rows", seer, 0, 2, {}, MIRA_RATING_BAD_TABLE},
        {"negative columns", seer, 4, -2, {}, MIRA_RATING_BAD_TABLE},
        {"capacity column beyond table", seer, 4, 2, {3, 2}, MIRA_RATING_BAD_INPUT},
        {"power column beyond table", seer, 4, 2, {1, 3}, MIRA_RATING_BAD_INPUT},
        {"default power column on one column", seer, 4, 1, {}, MIRA_RATING_BAD_INPUT},
        {"negative column", seer, 4, 2, {-1, 2}, MIRA_RATING_BAD_INPUT},
        {"fractional column", seer, 4, 2, {1.5, 2}, MIRA_RATING_BAD_INPUT},
        {"NaN row", seer, 4, 2, {1, 2, kNaN}, MIRA_RATING_BAD_INPUT},
        {"same column twice", seer, 4, 2, {2, 2}, MIRA_RATING_BAD_INPUT},
        {"first row beyond table", seer, 4, 2, {1, 2, 5}, MIRA_RATING_BAD_INPUT},
        {"B row beyond table", seer, 4, 2, {1, 2, 4}, MIRA_RATING_BAD_INPUT},
        {"C/D rows beyond table", seer, 4, 2, {1, 2, 2, 1}, MIRA_RATING_BAD_INPUT},
        {"A and B only, C/D asked", seer, 2, 2, {1, 2, 1, 1}, MIRA_RATING_BAD_INPUT},
        {"Cd switch 2", seer, 4, 2, {1, 2, 1, 2}, MIRA_RATING_BAD_INPUT},
        {"H3 row beyond table", hspf, 4, 2, {1, 2, 3}, MIRA_RATING_BAD_INPUT},
        {"H1C row beyond table", hspf, 3, 2, {1, 2, 1, 1}, MIRA_RATING_BAD_INPUT},
        {"H2 switch -1", hspf, 4, 2, {1, 2, 1, 0, -1}, MIRA_RATING_BAD_INPUT},
        {"cut-in below cut-out", hspf, 4, 2, {1, 2, 1, 0, 0, 0, 1, 20, 10}, MIRA_RATING_BAD_INPUT},
        {"cut-out temperature NaN", hspf, 4, 2, {1, 2, 1, 0, 0, 0, 1, kNaN, 10}, MIRA_RATING_BAD_INPUT},
        {"defrost credit too large", hspf, 4, 2, {1, 2, 1, 0, 0, 0, 0, 0, 0, 1.05}, MIRA_RATING_BAD_INPUT},
        {"defrost factor below 1", hspf, 4, 2, {1, 2, 1, 0, 0, 0, 0, 0, 0, 0.9}, MIRA_RATING_BAD_INPUT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The table holds exactly rows x columns values (none when a size is
        // not positive), so any read past it shows under the sanitizers.
        Block block(std::max(c.rows, 0), std::max(c.columns, 0));
        block.rows = c.rows;
        block.columns = c.columns;
        for (int r = 1; r <= std::max(c.rows, 0); ++r)
            for (int col = 1; col <= std::max(c.columns, 0); ++col)
                block.Set(r, col, col == 1 ? 30000.0 - 1000.0 * r : 2500.0);
        const Outcome out = Rate(c.kind, block, c.inputs);
        EXPECT_EQ(out.status, c.status);
        EXPECT_EQ(out.result, kUntouched);
    }
}

TEST(RatingErrors, MissingArguments) {
    const int kind = MIRA_RATING_KIND_SEER_SINGLE_SPEED;
    const int rows = 2, columns = 2;
    const double table[4] = {36000, 38000, 3000, 2900};
    const double inputs[MIRA_RATING_INPUT_COUNT] = {};
    double result = kUntouched;
    int status = 0;
    CAL210240(&kind, &rows, &columns, inputs, nullptr, &result, &status);
    EXPECT_EQ(status, MIRA_RATING_BAD_TABLE);
    CAL210240(&kind, nullptr, &columns, inputs, table, &result, &status);
    EXPECT_EQ(status, MIRA_RATING_BAD_TABLE);
    CAL210240(&kind, &rows, &columns, nullptr, table, &result, &status);
    EXPECT_EQ(status, MIRA_RATING_BAD_INPUT);
    CAL210240(nullptr, &rows, &columns, inputs, table, &result, &status);
    EXPECT_EQ(status, MIRA_RATING_BAD_INPUT);
    CAL210240(&kind, &rows, &columns, inputs, table, nullptr, &status);
    EXPECT_EQ(status, MIRA_RATING_BAD_INPUT);
    EXPECT_EQ(result, kUntouched);
    CAL210240(&kind, &rows, &columns, inputs, table, &result, nullptr);  // nowhere to report
    // A status left over from an earlier call is replaced.
    status = -7;
    CAL210240(&kind, &rows, &columns, inputs, table, &result, &status);
    EXPECT_EQ(status, MIRA_RATING_OK);
    EXPECT_NEAR(result, 38000.0 / 2900.0 * 0.875, 1e-12);
}

TEST(RatingErrors, BadTestData) {
    const std::vector<std::pair<Reading, int>> cooling = {
        {{0.0, 2900.0}, MIRA_RATING_BAD_TEST_DATA},
        {{38000.0, -1.0}, MIRA_RATING_BAD_TEST_DATA},
        {{kNaN, 2900.0}, MIRA_RATING_BAD_TEST_DATA},
        {{std::numeric_limits<double>::infinity(), 2900.0}, MIRA_RATING_BAD_TEST_DATA},
    };
    for (std::size_t i = 0; i < cooling.size(); ++i) {
        SCOPED_TRACE(i);
        for (int row : {1, 2}) {  // a bad A test as well as a bad B test
            Block block(2, 2);
            block.Put(1, 1, 2, kTestA);
            block.Put(2, 1, 2, kTestB);
            block.Put(row, 1, 2, cooling[i].first);
            const Outcome out = Rate(MIRA_RATING_KIND_SEER_SINGLE_SPEED, block, {});
            EXPECT_EQ(out.status, cooling[i].second);
            EXPECT_EQ(out.result, kUntouched);
        }
        for (int row : {1, 2, 3}) {
            Block block(3, 2);
            block.Put(1, 1, 2, kH1);
            block.Put(2, 1, 2, kH2);
            block.Put(3, 1, 2, kH3);
            block.Put(row, 1, 2, cooling[i].first);
            const Outcome out = Rate(MIRA_RATING_KIND_HSPF_SINGLE_SPEED_REGION4, block, {});
            EXPECT_EQ(out.status, cooling[i].second);
            EXPECT_EQ(out.result, kUntouched);
        }
    }
    // A bad H2 row does not matter when H2 is estimated.
    Block block(3, 2);
    block.Put(1, 1, 2, kH1);
    block.Put(2, 1, 2, {kNaN, kNaN});
    block.Put(3, 1, 2, kH3);
    EXPECT_EQ(Rate(MIRA_RATING_KIND_HSPF_SINGLE_SPEED_REGION4, block, {0, 0, 0, 0, 1}).status,
              MIRA_RATING_OK);
}

TEST(RatingErrors, StatusTexts) {
    const int codes[] = {MIRA_RATING_OK, MIRA_RATING_UNSUPPORTED_KIND, MIRA_RATING_BAD_TABLE,
                         MIRA_RATING_BAD_INPUT, MIRA_RATING_BAD_TEST_DATA,
                         MIRA_RATING_DHR_OUT_OF_RANGE, 42};
    std::vector<std::string> seen;
    for (int code : codes) {
        const std::string text = RatingStatusText(code);
        EXPECT_FALSE(text.empty());
        for (const auto& other : seen) EXPECT_NE(text, other) << code;
        seen.push_back(text);
    }
}

}  // namespace
