#pragma once
// RefrObj001: the fluid object of a system that has no property data.
//
// Its primitive operations answer the unset value -99999 in English units
// (converted when the caller asks in SI), and its composite operations derive
// their answers from the primitives by the rules every fluid object obeys:
// vapour, liquid and two-phase branches by quality, internal energy
// u = h - P v, density as the inverse volume. A system built on it runs
// through its property calls, and every number it reports is recognisably
// unset. Inputs out of range (|P| > 10000 or |T| > 1000 in the caller's
// units) and unknown codes give kFailed. Nothing is logged. Fluid selection,
// the saturated-property operations, the molar mass, the concentration and
// the density state keep the base class's no-answer defaults.

#include <string>

#include "properties/fluids/RefrPropBase001.h"

class RefrObj001 : public RefrPropBase001 {
public:
    static constexpr double kUnset = -99999.0;

    RefrObj001();

    double PropTXPth(int code, TXP state, const std::string& name, int unit, bool saturatedOnly,
                     double concentration, int flag) override;
    double PropTXPtr(int code, TXP state, const std::string& name, int unit, bool saturatedOnly,
                     double concentration, int flag) override;
    double PStoH(const std::string& name, double P, double s, int unit, double concentration, int flag) override;
    double PXtoH(const std::string& name, double P, double X, int unit, double concentration, int flag) override;
    double TXtoP(const std::string& name, double T, double X, int unit, double concentration, int flag) override;
    double PTtoV(const std::string& name, double P, double T, int unit, double concentration, int flag) override;
    double PHtoV(const std::string& name, double P, double h, int unit, double concentration, int flag) override;
    double PXtoV(const std::string& name, double P, double X, int unit, double concentration, int flag) override;
    double PXtoT(const std::string& name, double P, double X, int unit, double concentration, int flag) override;
    double PHtoT(const std::string& name, double P, double h, int unit, double concentration, int flag) override;
    double PHtoX(const std::string& name, double P, double h, int unit, double concentration, int flag) override;
    double PTtoHvap(const std::string& name, double P, double T, double vGuess, int unit, double concentration,
                    int flag) override;
    double PTtoHliq(const std::string& name, double P, double T, int unit, double concentration, int flag) override;
    double PHtoTliq(const std::string& name, double P, double h, int unit, double concentration, int flag) override;
    double PHtoSupSub(const std::string& name, double P, double h, int unit, double concentration,
                      int flag) override;
    double PSupSubtoH(const std::string& name, double P, double supSub, int unit, double concentration,
                      int flag) override;
};
