#include "components/SecondLaw.h"

#include <cmath>
#include <cstdio>

#include "base/Component001.h"
#include "base/ErrLog.h"

namespace secondlaw {

namespace {

std::string Number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", v);
    return text;
}

}  // namespace

Bound NoCross(double hot, double cold, const std::string& what)
{
    return Bound{Bound::Kind::TemperatureCross, hot - cold, 0.0,
                 what + " (" + Number(hot) + " F against " + Number(cold) + " F)"};
}

Bound Efficiency(double eta, const std::string& what) { return Bound{Bound::Kind::IsentropicEfficiency, eta, 0.0, what}; }

Bound EntropyMade(double made, double inletEntropyFlow, const std::string& what)
{
    return Bound{Bound::Kind::EntropyGeneration, made, std::fabs(inletEntropyFlow), what};
}

std::string Identity(const Component001& c)
{
    return "component " + std::to_string(c.GetComponentIndex()) + " (" + c.GetName() + ")";
}

bool Check(const Component001& c, int run, const Bound& b)
{
    // A value the properties could not give is no state to judge.
    if (!std::isfinite(b.value)) return false;
    std::string bound;
    switch (b.kind) {
    case Bound::Kind::TemperatureCross:
        if (b.value >= -kCrossMargin) return false;
        bound = "temperature cross of " + Number(-b.value) + " F: " + b.what;
        break;
    case Bound::Kind::IsentropicEfficiency:
        if (b.value > 0.0 && b.value <= 1.0 + kEfficiencyMargin) return false;
        bound = "isentropic efficiency " + Number(b.value) + " outside 0 .. 1: " + b.what;
        break;
    case Bound::Kind::EntropyGeneration:
        if (b.value >= -kEntropyMargin * b.scale) return false;
        bound = "entropy generation " + Number(b.value) + " Btu/(h R) below zero: " + b.what;
        break;
    }
    c.GetLog().RaiseWarning("SecondLaw",
                            Identity(c) + ", run " + std::to_string(run) + ": a state no equipment can reach, " + bound);
    return true;
}

}  // namespace secondlaw
