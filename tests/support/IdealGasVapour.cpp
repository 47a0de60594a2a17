/*
 * Builds an ideal-gas test fluid, keeps its tables on disk while a table fluid object uses them,
 * and wraps a fluid object to plant faults. IdealGasVapour supplies the parameters,
 * SyntheticRefrigerant writes them out as files and initializes its object on that folder, and
 * TweakedFluid forwards to an object it does not own, which must therefore outlive it.
 */
#include "tests/support/IdealGasVapour.h"

#include <atomic>
#include <limits>
#include <unistd.h>

namespace comptest {

miratest::SyntheticFluid IdealGasVapour(double cpOverR)
{
    miratest::SyntheticFluid f;
    f.superheatSpan = 250.0;
    // Saturation rows from -60 C and liquid rows from -110 C: entropy
    // searches start 40 K below the bubble line.
    f.tMinSat = -60.0;
    f.subcooledMin = -110.0;
    // Zero or a negative ratio keeps the default cp. With 3.5 and a gas constant near 96.16 J/kg
    // K, cp becomes about 336.5 J/kg K.
    if (cpOverR > 0.0) f.cpVapour = cpOverR * f.GasConstant();
    return f;
}

SyntheticRefrigerant::SyntheticRefrigerant(const miratest::SyntheticFluid& fluid) : fluid_(fluid)
{
    // The process id separates test processes running in parallel and the counter separates
    // objects within one, so no live object deletes another's folder.
    static std::atomic<int> counter{0};
    folder_ = std::filesystem::temp_directory_path() /
              ("mira-idealgas-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(folder_);
    miratest::WriteSyntheticTableSet(folder_, fluid_);
    object_ = std::make_unique<RefrObj003>();
    object_->LetPath(folder_.string());
    ready_ = object_->Initialize(fluid_.name, 0) == 0;
}

SyntheticRefrigerant::~SyntheticRefrigerant()
{
    // Released by hand because members are destroyed only after this body, when the folder is
    // already gone. The error_code overload keeps a failed removal from throwing out of the
    // destructor.
    object_.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

namespace {
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
}

TXP TweakedFluid::HPtoTXP(HP state, const std::string& name, int unit, double concentration)
{
    ++Calls;
    return inner_.HPtoTXP(state, name, unit, concentration);
}

double TweakedFluid::PropTXPth(int code, TXP s, const std::string& name, int unit, bool sat, double c, int i)
{
    ++Calls;
    // The call is counted even when NaN replaces the inner answer; other codes still pass through.
    if (code == 5 && NanSlot == Nan::Density) return kNan;
    return inner_.PropTXPth(code, s, name, unit, sat, c, i);
}

double TweakedFluid::PropTXPtr(int code, TXP s, const std::string& name, int unit, bool sat, double c, int i)
{
    ++Calls;
    return inner_.PropTXPtr(code, s, name, unit, sat, c, i);
}

double TweakedFluid::PStoH(const std::string& name, double P, double s, int unit, double c, int i)
{
    ++Calls;
    if (NanSlot == Nan::PStoH) return kNan;
    return inner_.PStoH(name, P, s, unit, c, i);
}

double TweakedFluid::PXtoH(const std::string& name, double P, double X, int unit, double c, int i)
{
    ++Calls;
    return inner_.PXtoH(name, P, X, unit, c, i);
}

double TweakedFluid::PXtoT(const std::string& name, double P, double X, int unit, double c, int i)
{
    ++Calls;
    return inner_.PXtoT(name, P, X, unit, c, i);
}

double TweakedFluid::PHtoV(const std::string& name, double P, double h, int unit, double c, int i)
{
    ++Calls;
    if (NanSlot == Nan::PHtoV) return kNan;
    const double v = inner_.PHtoV(name, P, h, unit, c, i);
    // The bound is strict: with JumpBelow at 300, a P of 300 stays unscaled. The default of -1
    // leaves positive pressures alone.
    return P < JumpBelow ? v * JumpFactor : v;
}

double TweakedFluid::PXtoV(const std::string& name, double P, double X, int unit, double c, int i)
{
    ++Calls;
    return inner_.PXtoV(name, P, X, unit, c, i);
}

}  // namespace comptest
