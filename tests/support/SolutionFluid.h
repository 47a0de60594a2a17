#pragma once
// A synthetic two-component working fluid for the concentration mixers:
// closed-form properties in English units (F, psia, Btu/lb) that depend on
// the pressure and on a concentration X (mass fraction, 0 to 1; -1 taken as
// 0). It answers unit flag 2 only; every other call and unit comes back
// failed (kFailed).
//
//   bubble temperature   Tb(P, X) = kA + kB ln P + kC X
//   glide                G(X)     = kG0 + kG1 X        (dew above bubble)
//   two-phase at quality q:       T = Tb + q G
//   liquid enthalpy      hl(T, X) = (kCl0 + kCl1 X)(T - 32) - kDl X
//   vapour enthalpy      hv(T, X) = kL + kCv (T - 32) - kDv X
//   two-phase enthalpy   h(P, q)  = (1 - q) hl(Tb) + q hv(Tb + G)
//
// The state of (h, P) is liquid below hl(Tb), vapour above hv(Td) and
// two-phase between, with the quality linear in h.

#include "properties/fluids/RefrPropBase001.h"

namespace comptest {

class SolutionFluid : public RefrPropBase001 {
public:
    static constexpr double kA = -40.0;
    static constexpr double kB = 30.0;
    static constexpr double kC = 60.0;
    static constexpr double kG0 = 5.0;
    static constexpr double kG1 = 30.0;
    static constexpr double kCl0 = 0.8;
    static constexpr double kCl1 = 0.2;
    static constexpr double kDl = 20.0;
    static constexpr double kL = 500.0;
    static constexpr double kCv = 0.45;
    static constexpr double kDv = 50.0;

    // The closed forms themselves, for the tests' expected values.
    static double Bubble(double P, double X);
    static double Glide(double X);
    static double TwoPhaseT(double P, double q, double X) { return Bubble(P, X) + q * Glide(X); }
    static double Liquid(double T, double X);
    static double Vapour(double T, double X);
    static double TwoPhaseH(double P, double q, double X);

    int LetFluid(const std::string&) override { return 0; }
    int Initialize(const std::string&, int) override { return 0; }
    TXP HPtoTXP(HP state, const std::string& name, int unit, double concentration) override;
    double PropTXPth(int code, TXP state, const std::string& name, int unit, bool saturatedOnly,
                     double concentration, int flag) override;
    double PropTXPtr(int, TXP, const std::string&, int, bool, double, int) override { return kFailed; }
    double PStoH(const std::string&, double, double, int, double, int) override { return kFailed; }
    double PXtoH(const std::string& name, double P, double X, int unit, double concentration, int flag) override;
    double TXtoP(const std::string& name, double T, double X, int unit, double concentration, int flag) override;
    double PTtoV(const std::string&, double, double, int, double, int) override { return kFailed; }
    double PHtoV(const std::string&, double, double, int, double, int) override { return kFailed; }
    double PXtoV(const std::string&, double, double, int, double, int) override { return kFailed; }
    double PXtoT(const std::string& name, double P, double X, int unit, double concentration, int flag) override;
    double PHtoT(const std::string& name, double P, double h, int unit, double concentration, int flag) override;
    double PHtoX(const std::string& name, double P, double h, int unit, double concentration, int flag) override;
    double PTtoHvap(const std::string& name, double P, double T, double vGuess, int unit, double concentration,
                    int flag) override;
    double PTtoHliq(const std::string& name, double P, double T, int unit, double concentration, int flag) override;
    double PHtoTliq(const std::string&, double, double, int, double, int) override { return kFailed; }
    double PHtoSupSub(const std::string& name, double P, double h, int unit, double concentration,
                      int flag) override;
    double PSupSubtoH(const std::string&, double, double, int, double, int) override { return kFailed; }
    int PtoSatTransport(const std::string&, double, double&, double&, double&, double&, double&, double&, int,
                        double) override { return -1; }
    int TtoSatLiqTransport(const std::string&, double, double&, double&, double&, int, double) override { return -1; }
    int PtoSatProps(const std::string&, double, double&, double&, double&, double&, double&, int, double) override
    {
        return -1;
    }
    double MolarMass() override { return 30.0; }
    void LetConcentration(const std::string&, double concentration) override { current_ = concentration; }
    TXP TDtoTXP(double, double, const std::string&, int, double, int) override { return {kFailed, kFailed, kFailed}; }
    int GetSubstanceNumber() override { return -1; }

    // Calls answered so far (the mixers' property rows are counted by it).
    int GetCalls() const { return calls_; }

private:
    bool Valid(int unit, double P) const { return unit == 2 && P > 0.0; }
    int calls_ = 0;
    double current_ = -1.0;
};

}  // namespace comptest
