#pragma once
// The ideal-gas vapour of the synthetic table set as the ejector and
// expansion tests use it: a constant-cp ideal gas wherever it stays
// superheated, with a wide superheated span, written into a folder of its
// own and served by a table fluid object. The closed forms the tests check
// against (ratio of specific heats, isentropic temperatures) follow from
// the same constants.

#include <filesystem>
#include <memory>
#include <string>

#include "properties/fluids/RefrObj003.h"
#include "tests/support/SyntheticTableSet.h"

namespace comptest {

// The synthetic fluid with its superheated rows reaching 250 K above the
// dew line and saturation rows from -60 C (isentropic enthalpies are found
// below 180 C only); cpOverR > 0 sets cp of the vapour to cpOverR times its gas
// constant (3.5: k = 1.4), otherwise the set's own cp stays.
miratest::SyntheticFluid IdealGasVapour(double cpOverR = 0.0);

// Ratio of specific heats of the vapour.
inline double HeatCapacityRatio(const miratest::SyntheticFluid& f)
{
    return f.cpVapour / (f.cpVapour - f.GasConstant());
}

// The table set of `fluid` in a temporary install folder (removed with the
// object) and a table fluid object on it; the name to pass is Name().
class SyntheticRefrigerant {
public:
    explicit SyntheticRefrigerant(const miratest::SyntheticFluid& fluid);
    ~SyntheticRefrigerant();
    SyntheticRefrigerant(const SyntheticRefrigerant&) = delete;
    SyntheticRefrigerant& operator=(const SyntheticRefrigerant&) = delete;

    RefrObj003& Object() { return *object_; }
    const std::string& Name() const { return fluid_.name; }
    const miratest::SyntheticFluid& Fluid() const { return fluid_; }
    const std::filesystem::path& InstallFolder() const { return folder_; }
    bool Ready() const { return ready_; }

private:
    miratest::SyntheticFluid fluid_;
    std::filesystem::path folder_;
    std::unique_ptr<RefrObj003> object_;
    bool ready_ = false;
};

// Forwards the operations the nozzle steps use to another fluid object and
// counts the calls, with two faults to plant: one operation answering NaN,
// and a jump of the specific volume (PHtoV times JumpFactor below the
// pressure JumpBelow).
class TweakedFluid : public RefrPropBase001 {
public:
    enum class Nan { None, PStoH, PHtoV, Density };

    explicit TweakedFluid(RefrPropBase001& inner) : inner_(inner) {}

    Nan NanSlot = Nan::None;
    double JumpBelow = -1.0;
    double JumpFactor = 1.0;
    long Calls = 0;  // property calls forwarded

    TXP HPtoTXP(HP state, const std::string& name, int unit, double concentration) override;
    double PropTXPth(int code, TXP s, const std::string& name, int unit, bool sat, double c, int i) override;
    double PropTXPtr(int code, TXP s, const std::string& name, int unit, bool sat, double c, int i) override;
    double PStoH(const std::string& name, double P, double s, int unit, double c, int i) override;
    double PXtoH(const std::string& name, double P, double X, int unit, double c, int i) override;
    double PXtoT(const std::string& name, double P, double X, int unit, double c, int i) override;
    double PHtoV(const std::string& name, double P, double h, int unit, double c, int i) override;
    double PXtoV(const std::string& name, double P, double X, int unit, double c, int i) override;
    double MolarMass() override
    {
        ++Calls;
        return inner_.MolarMass();
    }

private:
    RefrPropBase001& inner_;
};

}  // namespace comptest
