#pragma once
// Fluid objects of the sides that carry moist air or a coolant.
//
// CoolObj001 serves every air or coolant side of a component: its coolant id
// is the substance number (0 moist air, 1 water, 2 propylene glycol, 3
// ethylene glycol, 4 sodium chloride, 5 calcium chloride, 6 methyl alcohol,
// 7 ethyl alcohol, each a water solution). SI callers (K, kPa) are answered
// through FluidProperty, English callers (F, psia) through the outside
// library's wrappers. The concentration (the additive's mass fraction, or
// the humidity ratio for moist air) is the argument when it is >= 0, else
// the default set by LetConcentration when that is >= 0, else the argument.
// Saturation has no meaning here: the saturation operations keep the base
// class's no-answer defaults (1e20, and -1 for the saturated properties).
//
// AirObj001 is moist air on the psychrometric equations; its concentration
// argument is the humidity ratio. It answers the enthalpy-temperature pair
// (PHtoT, PHtoTliq, PTtoHliq) and its substance number; every other slot
// keeps the base class's no-answer default.

#include <string>

#include "properties/fluids/RefrPropBase001.h"

class CoolObj001 : public RefrPropBase001 {
public:
    // Answer of the property codes a coolant has none for (entropy, surface
    // tension); not the slot default of the base class.
    static constexpr double kNoCodeAnswer = -9999.0;

    CoolObj001();

    // Keeps the index as the coolant id; -1 (with an error row) for an index
    // that names no coolant.
    int Initialize(const std::string& name, int index) override;
    double PropTXPth(int code, TXP state, const std::string& name, int unit, bool saturatedOnly,
                     double concentration, int flag) override;
    double PropTXPtr(int code, TXP state, const std::string& name, int unit, bool saturatedOnly,
                     double concentration, int flag) override;
    double PTtoV(const std::string& name, double P, double T, int unit, double concentration, int flag) override;
    double PHtoV(const std::string& name, double P, double h, int unit, double concentration, int flag) override;
    double PHtoT(const std::string& name, double P, double h, int unit, double concentration, int flag) override;
    // A coolant is a single-phase liquid: its quality is 0 (where the other
    // objects without a quality answer -1).
    double PHtoX(const std::string&, double, double, int, double, int) override { return 0.0; }
    double PTtoHvap(const std::string& name, double P, double T, double vGuess, int unit, double concentration,
                    int flag) override;
    double PTtoHliq(const std::string& name, double P, double T, int unit, double concentration, int flag) override;
    double PHtoTliq(const std::string& name, double P, double h, int unit, double concentration, int flag) override;
    // The temperature itself: a coolant has no saturation to refer it to.
    double PHtoSupSub(const std::string& name, double P, double h, int unit, double concentration,
                      int flag) override;
    void LetConcentration(const std::string&, double concentration) override
    {
        DefaultConcentration = concentration;
    }
    int GetSubstanceNumber() override { return CoolantId; }

    double GetDefaultConcentration() const { return DefaultConcentration; }

private:
    double Concentration(double argument) const;
    // One property of the English wrappers at (T [F], c, P [psia]).
    double EnglishProperty(double T, double c, double P, int selector) const;
    // One property of FluidProperty at (T [K], c, P [kPa]).
    double SIProperty(double T, double c, double P, int property) const;

    int CoolantId = -1;
    double DefaultConcentration = -1.0;
};

class AirObj001 : public RefrPropBase001 {
public:
    AirObj001();

    // T of moist air at (P, h, W); kFailed when the state has none.
    double PHtoT(const std::string& name, double P, double h, int unit, double W, int flag) override;
    // h of moist air at (P, T, W); kFailed when the state has none.
    double PTtoHliq(const std::string& name, double P, double T, int unit, double W, int flag) override;
    double PHtoTliq(const std::string& name, double P, double h, int unit, double W, int flag) override
    {
        return PHtoT(name, P, h, unit, W, flag);
    }
    int GetSubstanceNumber() override { return 0; }
};
