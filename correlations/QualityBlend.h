#pragma once
// The join of a single-phase and a two-phase value near the saturation
// lines: below quality `lo` the straight line from the single-phase value
// at quality 0 to the two-phase value at `lo`, above `hi` the line from the
// two-phase value at `hi` to the single-phase value at 1, the two-phase
// value between. Heat transfer joins at 0.05 / 0.95, friction at 0.1 /
// 0.95, bends at 0.3 / 0.8, volumes at 0.1 / 0.9.

#include "base/ErrLog.h"
#include "properties/PropertyTypes.h"

namespace qualityblend {

struct Options {
    double lo = 0.0, hi = 1.0;
    // The single-phase value alone at the state itself.
    bool singlePhase = false;
    // Heat transfer: a single-phase value above the two-phase one is kept
    // as it is, without a blend.
    bool keepLargerSinglePhase = false;
};

// `failed` receives 0, or 1 / 2 for the first / second evaluation of the
// branch taken that left the HXErrLog flag set (the result is then -1).
// The evaluation next to the state's own side comes first: the single-phase
// value below lo, the two-phase one above hi.
template <class SinglePhase, class TwoPhase>
double Blend(TXP s, const Options& o, SinglePhase sp, TwoPhase tp, int& failed)
{
    failed = 0;
    const double x = s.X;
    auto fail = [&](int step) {
        failed = step;
        return -1.0;
    };
    if (o.singlePhase) {
        const double v = sp(s);
        return HXErrLog.ErrFlag ? fail(1) : v;
    }
    if (x < o.lo) {
        const double a = sp(MakeTXP(s.T, 0.0, s.P));
        if (HXErrLog.ErrFlag) return fail(1);
        const double b = tp(MakeTXP(s.T, o.lo, s.P));
        if (HXErrLog.ErrFlag) return fail(2);
        if (o.keepLargerSinglePhase && a > b) return a;
        return a + (b - a) * x / o.lo;
    }
    if (x > o.hi) {
        const double b = tp(MakeTXP(s.T, o.hi, s.P));
        if (HXErrLog.ErrFlag) return fail(1);
        const double a = sp(MakeTXP(s.T, 1.0, s.P));
        if (HXErrLog.ErrFlag) return fail(2);
        if (o.keepLargerSinglePhase && a > b) return a;
        return a - (a - b) * (1.0 - x) / (1.0 - o.hi);
    }
    const double v = tp(s);
    return HXErrLog.ErrFlag ? fail(1) : v;
}

// The usual edges: single phase at x <= 0 and x >= 1.
inline Options Edges(double x, double lo, double hi, bool keepLarger = false)
{
    return Options{lo, hi, x >= 1.0 || x <= 0.0, keepLarger};
}

}  // namespace qualityblend
