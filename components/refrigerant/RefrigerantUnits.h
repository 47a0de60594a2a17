#pragma once
// Unit descriptors and small helpers shared by the refrigerant-circuit
// components. Every component of this folder computes in the English units
// of its records (lb/h, Btu/lb, psia, psid, F, Btu/h).

#include <cmath>
#include <initializer_list>

#include "base/Parameter.h"
#include "base/UnitType.h"

namespace refrigerant {

// The descriptor of a physical unit code; its category follows from the code.
constexpr UnitType Unit(int code)
{
    return UnitType{2, code < 1 ? 0 : (code - 1) / 30 + 1, code};
}

inline constexpr UnitType kPsia = Unit(1);
inline constexpr UnitType kPsid = Unit(3);
inline constexpr UnitType kFahrenheit = Unit(33);
inline constexpr UnitType kRankine = Unit(34);
inline constexpr UnitType kBtuPerLb = Unit(124);
inline constexpr UnitType kWatt = Unit(421);
inline constexpr UnitType kBtuPerHour = Unit(425);
inline constexpr UnitType kLbPerHour = Unit(482);
inline constexpr UnitType kRpm = Unit(571);
// A pure number that still counts as a physical quantity in the tables.
inline constexpr UnitType kDimensionless{2, 0, -1};

// Known in the sense of the guesses: given, or guessed already.
inline bool Known(const SolvVariable& v)
{
    return v.Fixed || v.Initialized;
}

// The value of the last known variable of the list, 0 when none is known:
// the one value a junction spreads over its ports.
inline double LastKnownValue(std::initializer_list<const SolvVariable*> vars)
{
    double x = 0.0;
    for (const SolvVariable* v : vars)
        if (Known(*v)) x = v->Value;
    return x;
}

// Guesses every variable of the list at x, unless x is too close to 0 to
// be a state (nothing known yet).
inline void SpreadGuess(std::initializer_list<SolvVariable*> vars, double x)
{
    if (!(std::fabs(x) > 0.001)) return;
    for (SolvVariable* v : vars) v->SetGuess(x);
}

// Flow guesses of a junction of two branches a, b and their total: the
// total from two known branches, else half a known total for each branch,
// else a known positive branch flow b0 for both branches and 2 b0 for the
// total (the last known of a and b counts).
inline void GuessJunctionFlows(SolvVariable& a, SolvVariable& b, SolvVariable& total)
{
    if (Known(a) && Known(b)) {
        total.SetGuess(b.Value + a.Value);
    } else if (Known(total)) {
        a.SetGuess(total.Value * 0.5);
        b.SetGuess(total.Value * 0.5);
    } else {
        const double known = LastKnownValue({&a, &b});
        if (known > 0.0) {
            a.SetGuess(known);
            b.SetGuess(known);
            total.SetGuess(2.0 * known);
        }
    }
}

// A direct output: the computed value, and the value unless it is given.
inline void SetDirectOutput(SolvVariable& v, double x)
{
    v.DirectValue = x;
    if (!v.Fixed) v.Value = x;
}

// Flow-weighted mean of two streams less `removed` per unit of flow; the
// plain mean of the two values when there is no flow to weigh them by.
inline double MixedValue(double m1, double x1, double m2, double x2, double removed = 0.0)
{
    const double m = m1 + m2;
    if (!(m > 0.0)) return 0.5 * (x1 + x2);
    return (m2 * x2 + m1 * x1 - removed) / m;
}

}  // namespace refrigerant
