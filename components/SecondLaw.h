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
class RefrPropBase001;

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

// One stream of an exchanger: entering and leaving temperatures [F] and
// its name in the rows ("side 0", "refrigerant", "air").
struct Stream {
    double In = 0.0, Out = 0.0;
    std::string Name;
};

// The two bounds of an exchanger whose heat rate `q` flows from `a` to `b`
// when positive (from b to a when negative; none at 0): the heating stream
// leaves no colder than the heated one enters, and the heated one leaves no
// hotter than the heating one enters. A temperature the properties could
// not give (not finite, or the fluid objects' failed value) is no state to
// judge. Returns the number of rows written.
int CheckExchanger(const Component001& c, int run, double q, const Stream& a, const Stream& b);

// The temperature [F] of a refrigerant state (P [psia], h [Btu/lb]) on a
// fluid object in English units: the equilibrium temperature, inside the
// dome too. NaN without an object or an answer.
double RefrigerantTemperature(RefrPropBase001* f, const std::string& name, double P, double h);

// The bounds of a refrigerant (P [psia], h [Btu/lb] in and out) against
// another stream, `q` positive from the refrigerant to the other stream.
int CheckRefrigerantExchanger(const Component001& c, int run, RefrPropBase001* f, const std::string& name,
                              double pIn, double hIn, double pOut, double hOut, double q, const Stream& other);

// A compression's efficiency, the isentropic work of the flow mr [lb/h]
// from (pSuc [psia], hSuc [Btu/lb]) to pDis over the shaft work [Btu/h];
// no row when the work or the flow is not positive or the properties give
// no isentrope.
bool CheckCompression(const Component001& c, int run, RefrPropBase001* f, const std::string& name, double mr,
                      double pSuc, double hSuc, double pDis, double work, const std::string& what);

// "component <index> (<name>)", the identity the rows give.
std::string Identity(const Component001& c);

}  // namespace secondlaw
