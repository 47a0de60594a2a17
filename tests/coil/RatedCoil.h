#pragma once
// The rated coil of the coil tests: its circuitry description, its section
// geometry (a comma string and a keyed file in the fixtures) and a helper
// that changes one field of a comma string.

#include <string>

#include "tests/support/TestSupport.h"

namespace coiltest {

// Two rows of 15 tubes in three counter-flow circuits of five front-row
// tubes, four segments per tube.
inline const char* const kRatedCircuitry = "F,0,2,4,1,1,3,5,1,0,0,0,0,0,0,0,0,0,0,0,0,-256";

// The geometry comma string of the rated coil, without its line end.
inline std::string RatedGeometryString()
{
    std::string text = miratest::ReadFile(miratest::Fixture("coil/rated_coil.geo"));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// The rated coil's front row alone: 15 tubes in three circuits of five,
// four segments per tube, half the fin depth (tests/fixtures/coil/one_row_coil.geo).
inline const char* const kOneRowCircuitry = "F,0,1,4,1,1,3,5,1,0,0,0,0,0,0,0,0,0,0,0,0,-256";

inline std::string OneRowGeometryString()
{
    std::string text = miratest::ReadFile(miratest::Fixture("coil/one_row_coil.geo"));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

inline std::string RatedGeometryFile() { return miratest::Fixture("coil/rated_coil_geometry.txt").string(); }

// Field `position` (from 1) of a comma string replaced.
inline std::string WithField(const std::string& text, int position, const std::string& value)
{
    std::size_t start = 0;
    for (int i = 1; i < position; ++i) start = text.find(',', start) + 1;
    const std::size_t end = text.find(',', start);
    return text.substr(0, start) + value + (end == std::string::npos ? "" : text.substr(end));
}

}  // namespace coiltest
