#pragma once
// The second-law bounds of a solved state, one helper for every family that
// moves heat or work (exchangers, compressors, ejectors, mixers). The solver
// accepts any state that meets its rows; some of them no equipment can
// reach: a stream that leaves colder than the stream heating it enters, a
// compressor that needs less work than the isentropic one, an ejector or
// mixer whose outlet has less entropy than its inlets. After a solved run
// each family states its bound through Check, which writes one warning row
// (the component, the run and the bound) on the component's log when the
// bound is broken. It changes no result and no status letter.

#include <string>

class Component001;

namespace secondlaw {

// Beyond these a state counts as a breach: the margins leave room for the
// solver's tolerance and the property tables' interpolation.
inline constexpr double kCrossMargin = 0.5;         // [F]
inline constexpr double kEfficiencyMargin = 1e-3;   // on an isentropic efficiency of 1
inline constexpr double kEntropyMargin = 1e-5;      // of the inlets' entropy flow

struct Bound {
    enum class Kind { TemperatureCross, IsentropicEfficiency, EntropyGeneration };
    Kind kind = Kind::TemperatureCross;
    // TemperatureCross: how far a leaving stream stays on its own side of
    // the other stream's entering temperature [F], positive when it does.
    // IsentropicEfficiency: the efficiency [-]. EntropyGeneration: the
    // entropy the component makes [Btu/(h R)].
    double value = 0.0;
    // EntropyGeneration: the inlets' entropy flow [Btu/(h R)], the scale of
    // the margin.
    double scale = 0.0;
    std::string what;  // the streams or quantity, in the user's terms
};

// Two temperatures [F] of an exchanger where `hot` may not fall below
// `cold`: the heating stream's outlet against the heated stream's inlet,
// and the heating stream's inlet against the heated stream's outlet.
Bound NoCross(double hot, double cold, const std::string& what);
Bound Efficiency(double eta, const std::string& what);
Bound EntropyMade(double made, double inletEntropyFlow, const std::string& what);

// True when the state breaks the bound; the warning row is written then.
bool Check(const Component001& c, int run, const Bound& b);

// "component <index> (<name>)", the identity the rows give.
std::string Identity(const Component001& c);

}  // namespace secondlaw
