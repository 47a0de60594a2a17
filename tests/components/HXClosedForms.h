#pragma once
// Independent closed forms of the exchanger tests: the effectiveness-NTU
// relations written out once more (Incropera and DeWitt, table 11.3) and the
// exit state of a single-phase stream against an inlet temperature, with
// the stream's mean specific heat taken from its own enthalpy table
// (h(T) and T(h) of the fluid object) at the test's time.

#include <cmath>
#include <functional>

namespace hxtest {

// A stream entering at tIn [F] and hIn [Btu/lb] with its table h(T).
struct Stream {
    double Flow = 0.0;  // [lb/h]
    double TIn = 0.0;   // [F]
    double HIn = 0.0;   // [Btu/lb]
    std::function<double(double)> H;  // h(T) [Btu/lb]
};

struct ExitState {
    double TOut = 0.0;
    double Cp = 0.0;     // (hIn - h(TOut)) / (tIn - TOut)
    double Effect = 0.0;
    double Q = 0.0;      // Flow Cp Effect (tIn - tOther), positive when the stream gives heat
};

// The stream's exit for an effectiveness that may depend on its mean
// specific heat: TOut = TIn - eps(cp) (TIn - tOther), by fixed-point
// iteration (cp changes little with TOut, so it contracts fast).
inline ExitState SolveExit(const Stream& s, double tOther, const std::function<double(double cp)>& effectiveness)
{
    ExitState e;
    e.TOut = s.TIn - 0.5 * (s.TIn - tOther);
    for (int i = 0; i < 100; ++i) {
        e.Cp = (s.HIn - s.H(e.TOut)) / (s.TIn - e.TOut);
        e.Effect = effectiveness(e.Cp);
        e.TOut = s.TIn - e.Effect * (s.TIn - tOther);
    }
    e.Cp = (s.HIn - s.H(e.TOut)) / (s.TIn - e.TOut);
    e.Q = s.Flow * e.Cp * e.Effect * (s.TIn - tOther);
    return e;
}

inline double PhaseChange(double ntu) { return 1.0 - std::exp(-ntu); }

inline double CounterFlow(double ntu, double cr)
{
    if (cr == 1.0) return ntu / (1.0 + ntu);
    const double e = std::exp(-ntu * (1.0 - cr));
    return (1.0 - e) / (1.0 - cr * e);
}

}  // namespace hxtest
