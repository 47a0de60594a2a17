#pragma once
// The refrigerant components' view of a side's fluid (English units), the
// stand-in a line binds without a fluid object, and the second-law bound
// of two merging streams.

#include <string>

#include "base/UnitConstants.h"
#include "components/SecondLaw.h"
#include "properties/FluidView.h"
#include "properties/fluids/RefrPropBase001.h"

namespace refrigerant {

// A component side's fluid in the English units of the refrigerant
// components, at the fluid's own concentration unless one is given.
class EnglishFluid : public fluid::Side {
public:
    static constexpr int kUnits = units::kEnglish;

    EnglishFluid(RefrPropBase001* fluid, const std::string& name) = delete;
    EnglishFluid(RefrPropBase001* fluid, const std::string& name, double concentration) = delete;
    EnglishFluid(RefrPropBase001& fluid, const std::string& name, double concentration = kOwnConcentration,
                 int substance = 0)
        : fluid::Side(fluid, name, kUnits, concentration, substance)
    {
    }
};

// What a side binds while it has no fluid object (a line's coolant the
// system could not make, a compressor's alternative refrigerant that was
// never given): every property call answers the failed-call sentinel, as a
// failed table call would, so the rows stay finite and the run fails on
// them instead of on a missing object. Selecting the fluid does nothing.
class MissingFluid final : public RefrPropBase001 {
public:
    static MissingFluid& Instance()
    {
        static MissingFluid none;
        return none;
    }
    static RefrPropBase001& Or(RefrPropBase001* fluid) { return fluid != nullptr ? *fluid : Instance(); }

    TXP HPtoTXP(HP state, const std::string&, int, double) override { return TXP{kFailed, kFailed, state.P}; }
    double PropTXPth(int, TXP, const std::string&, int, bool, double, int) override { return kFailed; }
    double PXtoH(const std::string&, double, double, int, double, int) override { return kFailed; }
    double TXtoP(const std::string&, double, double, int, double, int) override { return kFailed; }
    double PXtoV(const std::string&, double, double, int, double, int) override { return kFailed; }
    double PXtoT(const std::string&, double, double, int, double, int) override { return kFailed; }
    double PHtoX(const std::string&, double, double, int, double, int) override { return kFailed; }
    double PHtoT(const std::string&, double, double, int, double, int) override { return kFailed; }
    double PHtoTliq(const std::string&, double, double, int, double, int) override { return kFailed; }
    double PropTXPtr(int, TXP, const std::string&, int, bool, double, int) override { return kFailed; }
    double PStoH(const std::string&, double, double, int, double, int) override { return kFailed; }
    double PTtoV(const std::string&, double, double, int, double, int) override { return kFailed; }
    double PHtoV(const std::string&, double, double, int, double, int) override { return kFailed; }
    double PTtoHvap(const std::string&, double, double, double, int, double, int) override { return kFailed; }
    double PTtoHliq(const std::string&, double, double, int, double, int) override { return kFailed; }
    double PHtoSupSub(const std::string&, double, double, int, double, int) override { return kFailed; }
    double PSupSubtoH(const std::string&, double, double, int, double, int) override { return kFailed; }

private:
    MissingFluid() = default;
};

// The second-law bound of two streams (flow [lb/h], P [psia], h [Btu/lb])
// that leave as one: the entropy the outlet carries over the inlets'.
inline secondlaw::Bound MergedEntropy(EnglishFluid& f, double m1, double p1, double h1, double m2, double p2,
                                      double h2, double m, double p, double h)
{
    const double in = m1 * f.S(p1, h1) + m2 * f.S(p2, h2);
    return secondlaw::EntropyMade(m * f.S(p, h) - in, in, "the outlet against the two inlets");
}

}  // namespace refrigerant
