// Our variable-speed compressor model (platform/vurel): its equations at
// their limits, the model table as the data tree holds it, and the refusals
// of its table reader and of points out of range.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/vurel/VurelModel.h"

namespace {

// Model 101 of the table, as README.md lists it.
constexpr double kC = 0.040, kN = 1.10, kL = 0.010, kEtaI = 0.82, kPRd = 3.0, kKi = 0.15;
// The equation tests compute their expected values from these constants, so they must equal the
// row of model 101 in the installed table; change both together.
constexpr double kA = 40.0, kB = 20.0, kEtaM = 0.92, kKm = 0.05, kRated = 3600.0;

// The environment variable takes precedence over the data directory fixed at build time, so the
// tests can run against another data tree.
std::string InstalledTable()
{
    const char* root = std::getenv("TAVOMIRA");
    return std::string(root ? root : MIRA_DATA_DIR) + "/" + VUREL_TABLE_NAME;
}

// A point of model 101 at the given pressure ratio and speed. The isentropic enthalpy rise is a
// simple 5 per unit of ratio above 1, so a ratio of 3 gives 10 and a ratio of 1 or less gives no
// work. With reference_speed at 0 the expected values use the 3600 of the table.
VurelPoint Point(double pr, double speed)
{
    VurelPoint p{};
    p.model_id = 101;
    p.reference_speed = 0.0;
    p.speed = speed;
    p.t_suc_sat = 45.0;
    p.t_dis_sat = 110.0;
    p.p_suc = 55.0;
    p.p_dis = 55.0 * pr;
    p.h_suc = 177.0;
    p.v_suc = 0.9;
    p.h_dis_s = 177.0 + std::max(pr - 1.0, 0.0) * 5.0;
    p.superheat = 20.0;
    p.displacement = 0.002;
    return p;
}

TEST(VurelModel, TheInstalledTableHoldsTheDocumentedModels)
{
    ASSERT_TRUE(std::filesystem::exists(InstalledTable())) << InstalledTable();
    for (int id : {101, 202, 303}) {
        VurelPoint p = Point(3.0, 3000.0);
        p.model_id = id;
        double m = 0.0, w = 0.0;
        EXPECT_EQ(VurelCompressorRun(InstalledTable().c_str(), &p, &m, &w, nullptr), VUREL_OK) << id;
    }
}

// At ratio 1 the clearance and leakage terms cancel to a volumetric efficiency of 1, so 3600 rpm
// gives 0.002 * 3600 * 60 / 0.9 = 480. The power there is (40 + 20) / 0.92, about 65.2.
TEST(VurelModel, PressureRatioOneDeliversTheDisplacedFlow)
{
    for (double speed : {1800.0, 3600.0, 6000.0}) {
        VurelPoint p = Point(1.0, speed);
        double m = 0.0, w = 0.0;
        ASSERT_EQ(VurelCompressorRun(InstalledTable().c_str(), &p, &m, &w, nullptr), VUREL_OK);
        EXPECT_NEAR(m, p.displacement * speed * 60.0 / p.v_suc, 1e-9 * m);
        // No compression: only friction over the motor.
        const double r = speed / kRated;
        EXPECT_NEAR(w, (kA * r + kB * r * r) / (kEtaM - kKm * (r - 1.0) * (r - 1.0)), 1e-9 * w);
    }
}

TEST(VurelModel, EquationsOfTheReadmeAndPowerNeverBelowIsentropic)
{
    for (double pr : {1.5, 3.0, 6.0, 11.0}) {
        for (double speed : {1000.0, 3600.0, 7000.0}) {
            VurelPoint p = Point(pr, speed);
            double m = 0.0, w = 0.0;
            VurelDetail d{};
            ASSERT_EQ(VurelCompressorRun(InstalledTable().c_str(), &p, &m, &w, &d), VUREL_OK) << pr << " " << speed;
            const double r = speed / kRated;
            // Re-expansion grows with the ratio, and leakage weighs more at low speed. Ratio 3 at
            // 3600 gives 1.04 - 0.1086 - 0.02 = 0.911; ratio 11 at 1000 still leaves about 0.33.
            const double etaV = 1.0 + kC - kC * std::pow(pr, 1.0 / kN) - kL * (pr - 1.0) / r;
            const double flow = etaV * p.displacement * speed * 60.0 / p.v_suc;
            const double ws = flow * (p.h_dis_s - p.h_suc) / 3.412;
            // The efficiency peaks at 0.82 for ratio 3 and falls evenly in the logarithm: ratios
            // 1.5 and 6 both give about 0.765.
            const double etaI = kEtaI / (1.0 + kKi * std::pow(std::log(pr / kPRd), 2));
            const double etaM = kEtaM - kKm * (r - 1.0) * (r - 1.0);
            EXPECT_NEAR(m, flow, 1e-9 * flow);
            EXPECT_NEAR(w, (ws / etaI + kA * r + kB * r * r) / etaM, 1e-9 * w);
            EXPECT_NEAR(d.eta_volumetric, etaV, 1e-12);
            EXPECT_GE(w, d.isentropic_power);
        }
    }
}

struct Refusal {
    const char* Name;
    std::string Table;  // "" the installed one, "none" a file that does not exist
    int Id;
    double Pr, Speed;
    int Status;
};

void PrintTo(const Refusal& r, std::ostream* out) { *out << r.Name; }

class VurelRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(VurelRefusals, BadTableOrPointIsRefusedAndOutputsKept)
{
    const Refusal& k = GetParam();
    std::string path = InstalledTable();
    // The case name is part of the file name, so cases do not overwrite each other's table.
    const std::filesystem::path own = std::filesystem::temp_directory_path() / ("vurel_" + std::string(k.Name) + ".dat");
    if (k.Table == "none") {
        path = own.string();  // never written
    } else if (!k.Table.empty()) {
        // The unnamed stream closes at the end of this statement, so the whole table is on disk
        // before the reader opens it.
        std::ofstream(own) << k.Table;
        path = own.string();
    }
    VurelPoint p = Point(k.Pr, k.Speed);
    p.model_id = k.Id;
    // Two different values that no valid point gives, so a write to either output on a refused
    // call shows up.
    double m = -1.0, w = -2.0;
    EXPECT_EQ(VurelCompressorRun(path.c_str(), &p, &m, &w, nullptr), k.Status);
    EXPECT_EQ(m, -1.0);
    EXPECT_EQ(w, -2.0);
    EXPECT_STRNE(VurelStatusText(k.Status), "unknown status");
    std::filesystem::remove(own);
}

// A complete row for id 7 with the same model constants as above; the table cases repeat it or
// spoil part of it.
const std::string kRow = "7 3600 0.25 2 0.04 1.1 0.01 12 0.82 3 0.15 40 20 0.92 0.05\n";

// The speed cases lie just outside the range: 800 / 3600 = 0.22 and 7300 / 3600 = 2.03, while 1000
// and 7000 are accepted above. Speed 0 counts as bad input, not as out of range. substr(6) drops
// "7 3600", so NotANumber has a word in place of the rated speed. The names go into test and file
// names, so they hold no spaces.
INSTANTIATE_TEST_SUITE_P(Cases, VurelRefusals,
                         ::testing::Values(Refusal{"UnknownId", "", 999, 3.0, 3600.0, VUREL_UNKNOWN_MODEL},
                                           Refusal{"SpeedRatioBelowRange", "", 101, 3.0, 800.0, VUREL_OUT_OF_RANGE},
                                           Refusal{"SpeedRatioAboveRange", "", 101, 3.0, 7300.0, VUREL_OUT_OF_RANGE},
                                           Refusal{"PressureRatioAboveRange", "", 101, 12.5, 3600.0,
                                                   VUREL_OUT_OF_RANGE},
                                           Refusal{"PressureRatioBelowOne", "", 101, 0.9, 3600.0, VUREL_OUT_OF_RANGE},
                                           Refusal{"NoSpeed", "", 101, 3.0, 0.0, VUREL_BAD_INPUT},
                                           Refusal{"MissingTable", "none", 101, 3.0, 3600.0, VUREL_BAD_TABLE},
                                           Refusal{"RowTooShort", "7 3600 0.25\n", 7, 3.0, 3600.0, VUREL_BAD_TABLE},
                                           Refusal{"IdTwice", kRow + kRow, 7, 3.0, 3600.0, VUREL_BAD_TABLE},
                                           Refusal{"NotANumber", "7 fast" + kRow.substr(6), 7, 3.0, 3600.0,
                                                   VUREL_BAD_TABLE},
                                           Refusal{"EfficiencyAboveOne",
                                                   "7 3600 0.25 2 0.04 1.1 0.01 12 1.2 3 0.15 40 20 0.92 0.05\n", 7,
                                                   3.0, 3600.0, VUREL_BAD_TABLE}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(VurelModel, MissingArgumentsAreRefused)
{
    VurelPoint p = Point(3.0, 3600.0);
    double m = 0.0, w = 0.0;
    // The last argument, the detail, may be null, as the accepted calls above show; the path, the
    // point and the flow output may not.
    EXPECT_EQ(VurelCompressorRun(nullptr, &p, &m, &w, nullptr), VUREL_BAD_INPUT);
    EXPECT_EQ(VurelCompressorRun(InstalledTable().c_str(), nullptr, &m, &w, nullptr), VUREL_BAD_INPUT);
    EXPECT_EQ(VurelCompressorRun(InstalledTable().c_str(), &p, nullptr, &w, nullptr), VUREL_BAD_INPUT);
}

}  // namespace
