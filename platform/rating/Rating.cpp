// CAL210240: reads the tests of one unit from the block table and hands them
// to the seasonal-rating formulas. The table layout and the meaning of the 20
// inputs are described in README.md next to this file.

#include "platform/rating/Rating.h"

#include <cmath>
#include <cstdint>

#include "platform/rating/SeasonalRating.h"

namespace {

using mira::rating::TestPoint;

// Positions in the inputs array.
enum Input : int {
    kCapacityColumn = 0,
    kPowerColumn = 1,
    kFirstRow = 2,
    kDegradationSource = 3,
    kH2Source = 4,
    kDesignHeatingRequirement = 5,
    kCutOutSwitch = 6,
    kCutOutTemperature = 7,
    kCutInTemperature = 8,
    kDefrostFactor = 9,
};

// Test rows, counted from the first row of the unit.
constexpr int kRowA = 0, kRowB = 1, kRowC = 2, kRowD = 3;
constexpr int kRowH1 = 0, kRowH2 = 1, kRowH3 = 2, kRowH1C = 3;

// A 1-based position held in a double: 0 means the default, otherwise an
// integer between 1 and limit. Gives the 0-based position.
bool ReadPosition(double value, int defaultPosition, int limit, int& position) {
    if (!std::isfinite(value) || value != std::floor(value)) return false;
    if (value == 0.0) value = defaultPosition;
    if (value < 1.0 || value > limit) return false;
    position = static_cast<int>(value) - 1;
    return true;
}

bool ReadSwitch(double value, bool& on) {
    if (value != 0.0 && value != 1.0) return false;
    on = value == 1.0;
    return true;
}

// The block table of one call, with the columns and first row the inputs
// name. Every access is checked against the table's size.
class TestTable {
public:
    TestTable(const double* block, int rows, int columns) : block_(block), rows_(rows), columns_(columns) {}

    int ReadLayout(const double* inputs) {
        if (!ReadPosition(inputs[kCapacityColumn], 1, columns_, capacityColumn_) ||
            !ReadPosition(inputs[kPowerColumn], 2, columns_, powerColumn_) ||
            !ReadPosition(inputs[kFirstRow], 1, rows_, firstRow_) ||
            capacityColumn_ == powerColumn_)
            return MIRA_RATING_BAD_INPUT;
        return MIRA_RATING_OK;
    }

    // Test `offset` rows below the first row; false when the table ends first.
    bool Read(int offset, TestPoint& point) const {
        const std::int64_t row = static_cast<std::int64_t>(firstRow_) + offset;
        if (offset < 0 || row >= rows_) return false;
        point.capacity = At(row, capacityColumn_);
        point.power = At(row, powerColumn_);
        return true;
    }

private:
    double At(std::int64_t row, std::int64_t column) const {
        return block_[row + column * static_cast<std::int64_t>(rows_)];
    }

    const double* block_;
    int rows_;
    int columns_;
    int capacityColumn_ = 0;
    int powerColumn_ = 1;
    int firstRow_ = 0;
};

int RateCooling(const TestTable& table, const double* inputs, double& rating) {
    bool cyclic = false;
    if (!ReadSwitch(inputs[kDegradationSource], cyclic)) return MIRA_RATING_BAD_INPUT;
    TestPoint a, b;
    if (!table.Read(kRowA, a) || !table.Read(kRowB, b)) return MIRA_RATING_BAD_INPUT;
    // The A test is the unit's rated point; it does not enter the seasonal
    // figure of a single-speed unit but must be a valid test all the same.
    if (!(a.capacity > 0.0 && a.power > 0.0 && std::isfinite(a.capacity) && std::isfinite(a.power)))
        return MIRA_RATING_BAD_TEST_DATA;
    double cd = mira::rating::kDefaultDegradation;
    if (cyclic) {
        TestPoint c, d;
        if (!table.Read(kRowC, c) || !table.Read(kRowD, d)) return MIRA_RATING_BAD_INPUT;
        if (const int s = mira::rating::DegradationFromCyclicTest(c, d, cd); s != MIRA_RATING_OK)
            return s;
    }
    return mira::rating::SeerSingleSpeed(b, cd, rating);
}

int RateHeating(const TestTable& table, const double* inputs, double& rating) {
    mira::rating::HeatingOptions options;
    bool cyclic = false;
    if (!ReadSwitch(inputs[kDegradationSource], cyclic) ||
        !ReadSwitch(inputs[kH2Source], options.estimateH2) ||
        !ReadSwitch(inputs[kCutOutSwitch], options.cutOut))
        return MIRA_RATING_BAD_INPUT;
    const double dhr = inputs[kDesignHeatingRequirement];
    if (!std::isfinite(dhr) || dhr < 0.0) return MIRA_RATING_BAD_INPUT;
    options.dhr = dhr;
    if (options.cutOut) {
        options.cutOutTemperature = inputs[kCutOutTemperature];
        options.cutInTemperature = inputs[kCutInTemperature];
    }
    const double defrost = inputs[kDefrostFactor];
    options.defrostFactor = defrost == 0.0 ? 1.0 : defrost;

    TestPoint h1, h2, h3;
    if (!table.Read(kRowH1, h1) || !table.Read(kRowH3, h3)) return MIRA_RATING_BAD_INPUT;
    if (!options.estimateH2 && !table.Read(kRowH2, h2)) return MIRA_RATING_BAD_INPUT;
    if (cyclic) {
        TestPoint h1c;
        if (!table.Read(kRowH1C, h1c)) return MIRA_RATING_BAD_INPUT;
        if (const int s = mira::rating::DegradationFromCyclicTest(h1, h1c, options.cd);
            s != MIRA_RATING_OK)
            return s;
    }
    return mira::rating::HspfSingleSpeedRegion4(h1, h2, h3, options, rating);
}

int Rate(const int* kind, const int* rows, const int* columns, const double* inputs,
         const double* block, double* result) {
    if (kind == nullptr || inputs == nullptr || result == nullptr) return MIRA_RATING_BAD_INPUT;
    if (*kind != MIRA_RATING_KIND_SEER_SINGLE_SPEED &&
        *kind != MIRA_RATING_KIND_HSPF_SINGLE_SPEED_REGION4)
        return MIRA_RATING_UNSUPPORTED_KIND;
    if (rows == nullptr || columns == nullptr || block == nullptr || *rows <= 0 || *columns <= 0)
        return MIRA_RATING_BAD_TABLE;

    TestTable table(block, *rows, *columns);
    if (const int s = table.ReadLayout(inputs); s != MIRA_RATING_OK) return s;
    double rating = 0.0;
    const int s = *kind == MIRA_RATING_KIND_SEER_SINGLE_SPEED ? RateCooling(table, inputs, rating)
                                                               : RateHeating(table, inputs, rating);
    if (s == MIRA_RATING_OK) *result = rating;
    return s;
}

}  // namespace

extern "C" void CAL210240(const int* kind, const int* rows, const int* columns,
                          const double* inputs, const double* block, double* result,
                          int* status) {
    const int s = Rate(kind, rows, columns, inputs, block, result);
    if (status != nullptr) *status = s;
}

extern "C" const char* RatingStatusText(int status) {
    switch (status) {
        case MIRA_RATING_OK: return "rating done";
        case MIRA_RATING_UNSUPPORTED_KIND: return "unsupported rating kind";
        case MIRA_RATING_BAD_TABLE: return "bad block table";
        case MIRA_RATING_BAD_INPUT: return "bad rating input";
        case MIRA_RATING_BAD_TEST_DATA: return "bad test data";
        case MIRA_RATING_DHR_OUT_OF_RANGE: return "design heating requirement out of range";
        default: return "unknown rating status";
    }
}
