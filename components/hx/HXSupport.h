#pragma once
// Small helpers shared by the exchanger components.

#include <span>

#include <string>

#include "base/ErrLog.h"
#include "base/Parameter.h"
#include "properties/fluids/RefrPropBase001.h"

namespace hx {

// The description of every substance-number record.
inline constexpr const char* kSubstanceNumbers =
    "-1: refrigerant 0; -2: refrigerant 1; 0: air; 1: water; 2: propylene glycol-water; 3: ethylene glycol-water; "
    "4: sodium  chloride-water; 5: calcium chloride-water; 6: methyl alcohol-water; 7: ethyl alcohol-water mixture";

// One solving-variable record as the constructors register it.
struct VarRow {
    int Index;
    char Kind;
    UnitType Unit;
    const char* Key;
    bool Out;  // computed output
    double Lower;
    double Upper;
    double Step;
    const char* Description;
};

inline void DefineRows(std::span<SolvVariable> vars, std::span<const VarRow> rows)
{
    for (const VarRow& r : rows) {
        SolvVariable& v = vars[static_cast<std::size_t>(r.Index)];
        v.Define(r.Kind, r.Unit, r.Key, r.Description);
        v.SetBounds(r.Out, r.Lower, r.Upper, r.Step);
    }
}

// x per unit of a flow (or a capacity rate); 0 without flow. A stream that
// does not flow leaves the exchanger as it entered, so whatever the heat
// rate, it changes nothing per unit of that stream.
// LKTBLE 0 hands the coil run the refrigerant's fluid object as the front
// end's current object; only an object that computes on its own can serve,
// the table-backed one would be asked back through the front end without
// end. False after an error row under `where`.
inline bool FluidObjectModeUsable(const RefrPropBase001* object, ErrLog& log, const std::string& where)
{
    if (object != nullptr && object->ComputesOnItsOwn()) return true;
    log.RaiseError(where, object == nullptr ? std::string("LKTBLE 0 without a fluid object")
                                            : std::string("LKTBLE 0 needs a fluid object that computes its own "
                                                          "properties (REFR line with 0); the refrigerant's "
                                                          "object answers from the property tables"));
    return false;
}

inline double PerFlow(double x, double flow)
{
    return flow > 0.0 ? x / flow : 0.0;
}

}  // namespace hx
