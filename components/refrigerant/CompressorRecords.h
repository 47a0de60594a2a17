#pragma once
// Internal to the compressor families of this folder: the record-table row
// and the unset-parameter test that the map and efficiency compressors share.

#include <cmath>
#include <cstddef>
#include <span>

#include "base/Parameter.h"
#include "base/UnitType.h"

namespace refrigerant::comprecords {

// One row of a record table: kind, unit, key, bounds, output flag, text.
struct RecordRow {
    char kind;
    UnitType unit;
    const char* key;
    double lower, upper;
    bool out;
    const char* description;
};

// Defines v[i] from rows[i], with the forward-difference step given.
inline void DefineRecordRows(std::span<SolvVariable> v, std::span<const RecordRow> rows, double step)
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const RecordRow& r = rows[i];
        v[i].Define(r.kind, r.unit, r.key, r.description);
        v[i].SetBounds(r.out, r.lower, r.upper, step);
    }
}

// True when a parameter still holds the unset marker.
inline bool IsUnset(double x) { return std::fabs(x - Parameter::kUnsetDouble) <= 0.1; }

}  // namespace refrigerant::comprecords
