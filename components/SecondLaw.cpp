/*
 * Judges solved states against physical limits and logs a warning for one that breaks them,
 * leaving the results as they are. The small builders turn numbers into a Bound, and Check alone
 * decides on the breach and writes the row. The exchanger and compression checks first get
 * temperatures or entropies from the fluid object, return without a row when an input or property
 * has no usable value, and then pass their Bound to Check. No state is kept between calls.
 */
#include "components/SecondLaw.h"

#include <cmath>
#include <cstdio>

#include "base/Component001.h"
#include "base/ErrLog.h"
#include "base/UnitConstants.h"
#include "properties/FluidView.h"
#include "properties/fluids/RefrPropBase001.h"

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
        // A difference of -0.3 F passes, while -1 F is reported as a cross of 1 F.
        if (b.value >= -kCrossMargin) return false;
        bound = "temperature cross of " + Number(-b.value) + " F: " + b.what;
        break;
    case Bound::Kind::IsentropicEfficiency:
        // Zero and negative efficiencies are breaches without a margin; only the top has one, so
        // 1.0005 passes and 1.002 is reported.
        if (b.value > 0.0 && b.value <= 1.0 + kEfficiencyMargin) return false;
        bound = "isentropic efficiency " + Number(b.value) + " outside 0 .. 1: " + b.what;
        break;
    case Bound::Kind::EntropyGeneration:
        // The margin grows with the inlet entropy flow: at 2000 Btu/(h R) it is 0.02, so -0.01
        // passes and -0.03 does not. With a scale of 0 any negative value is a breach.
        if (b.value >= -kEntropyMargin * b.scale) return false;
        bound = "entropy generation " + Number(b.value) + " Btu/(h R) below zero: " + b.what;
        break;
    }
    c.GetLog().RaiseWarning("SecondLaw",
                            Identity(c) + ", run " + std::to_string(run) + ": a state no equipment can reach, " + bound);
    return true;
}

namespace {
// Check screens only non-finite values, so the failure value has to be caught here before it
// enters a difference or a ratio.
bool Answered(double v) { return std::isfinite(v) && v != RefrPropBase001::kFailed; }
// The refrigerant side the checks read, in the English units of the
// refrigerant components, at the fluid's own concentration.
fluid::Side EnglishSide(RefrPropBase001& f, const std::string& name) { return {f, name, units::kEnglish}; }
}  // namespace

int CheckExchanger(const Component001& c, int run, double q, const Stream& a, const Stream& b)
{
    // NaN != 0.0 is true, so a NaN heat rate gets past the first test and needs the second.
    if (!(q != 0.0) || !std::isfinite(q)) return 0;
    for (double t : {a.In, a.Out, b.In, b.Out})
        if (!Answered(t)) return 0;
    // The sign of q picks the heating stream: q = -500 makes b the hot one.
    const Stream& hot = q > 0.0 ? a : b;
    const Stream& cold = q > 0.0 ? b : a;
    int rows = 0;
    rows += Check(c, run, NoCross(hot.Out, cold.In, hot.Name + " leaves colder than " + cold.Name + " enters"));
    rows += Check(c, run, NoCross(hot.In, cold.Out, cold.Name + " leaves hotter than " + hot.Name + " enters"));
    return rows;
}

double RefrigerantTemperature(RefrPropBase001* f, const std::string& name, double P, double h)
{
    if (f == nullptr || !Answered(P) || !Answered(h)) return NAN;
    const double T = EnglishSide(*f, name).State(P, h).value.T;
    return Answered(T) ? T : NAN;
}

int CheckRefrigerantExchanger(const Component001& c, int run, RefrPropBase001* f, const std::string& name,
                              double pIn, double hIn, double pOut, double hOut, double q, const Stream& other)
{
    return CheckExchanger(c, run, q,
                          {RefrigerantTemperature(f, name, pIn, hIn), RefrigerantTemperature(f, name, pOut, hOut),
                           "the refrigerant"},
                          other);
}

bool CheckCompression(const Component001& c, int run, RefrPropBase001* f, const std::string& name, double mr,
                      double pSuc, double hSuc, double pDis, double work, const std::string& what)
{
    if (f == nullptr || !(work > 0.0) || !(mr > 0.0)) return false;
    const fluid::Side side = EnglishSide(*f, name);
    const double s = side.S(pSuc, hSuc);
    if (!Answered(s)) return false;
    const double hs = side.Hps(pDis, s);
    if (!Answered(hs)) return false;
    // With 100 lb/h, an isentropic rise of 20 Btu/lb and 2500 Btu/h of work, the efficiency is
    // 2000 / 2500 = 0.8.
    return Check(c, run, Efficiency(mr * (hs - hSuc) / work, what));
}

}  // namespace secondlaw
