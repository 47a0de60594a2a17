/*
 * Gives test doubles a stateless base in which setup succeeds and the property requests defined
 * here fail. No method calls another, so overriding one leaves the rest failing: a double that
 * serves PHtoT must still override PHtoX if its user needs both. Failure takes different forms by
 * return type, and callers have to test the matching one.
 */
#pragma once
// A fluid object whose every operation answers "cannot compute" (kFailed,
// -1, or nothing); selecting a fluid and initializing succeed. Test doubles
// derive from it and override only what they serve.

#include <string>

#include "properties/fluids/RefrPropBase001.h"

namespace miratest {

class StubFluidObject : public RefrPropBase001 {
public:
    // Returns 0 for whatever name is passed, so code under test gets past its setup and meets the
    // failure at the first property request.
    int LetFluid(const std::string&) override { return 0; }
    int Initialize(const std::string&, int) override { return 0; }
    double PropTXPth(int, TXP, const std::string&, int, bool, double, int) override { return kFailed; }
    double PropTXPtr(int, TXP, const std::string&, int, bool, double, int) override { return kFailed; }
    double PStoH(const std::string&, double, double, int, double, int) override { return kFailed; }
    double PXtoH(const std::string&, double, double, int, double, int) override { return kFailed; }
    double TXtoP(const std::string&, double, double, int, double, int) override { return kFailed; }
    double PTtoV(const std::string&, double, double, int, double, int) override { return kFailed; }
    double PHtoV(const std::string&, double, double, int, double, int) override { return kFailed; }
    double PXtoV(const std::string&, double, double, int, double, int) override { return kFailed; }
    double PXtoT(const std::string&, double, double, int, double, int) override { return kFailed; }
    double PHtoT(const std::string&, double, double, int, double, int) override { return kFailed; }
    double PHtoX(const std::string&, double, double, int, double, int) override { return kFailed; }
    double PTtoHvap(const std::string&, double, double, double, int, double, int) override { return kFailed; }
    double PTtoHliq(const std::string&, double, double, int, double, int) override { return kFailed; }
    double PHtoTliq(const std::string&, double, double, int, double, int) override { return kFailed; }
    double PHtoSupSub(const std::string&, double, double, int, double, int) override { return kFailed; }
    double PSupSubtoH(const std::string&, double, double, int, double, int) override { return kFailed; }
    // The reference arguments are left unwritten. A caller must look at the -1 before reading
    // them, because they still hold whatever it put there.
    int PtoSatTransport(const std::string&, double, double&, double&, double&, double&, double&, double&, int,
                        double) override
    {
        return -1;
    }
    int TtoSatLiqTransport(const std::string&, double, double&, double&, double&, int, double) override { return -1; }
    // As with the transport calls, the outputs keep their previous contents.
    int PtoSatProps(const std::string&, double, double&, double&, double&, double&, double&, int, double) override
    {
        return -1;
    }
    // A double used in molar conversions or gas-constant calculations has to override this, or the
    // failure value enters the arithmetic.
    double MolarMass() override { return kFailed; }
    // The concentration is dropped, so a double that depends on it must store it itself.
    void LetConcentration(const std::string&, double) override {}
    // Only T and P carry the failure mark. X is 0.0, which reads like a saturated liquid, so test
    // T or P to detect the failure.
    TXP TDtoTXP(double, double, const std::string&, int, double, int) override { return TXP{kFailed, 0.0, kFailed}; }
    int GetSubstanceNumber() override { return -1; }
};

}  // namespace miratest
