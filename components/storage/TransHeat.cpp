/*
 * Adds frosting, defrost and an auxiliary heater to the cooling unit's stepping. NextStep has the
 * base's UpdateOutputs close the finished step, adjusts the result in HeatingOutputs, chooses
 * between defrost and the requested mode, and leaves the rest of the set-up to
 * TransCool001::NextStep. frostTimer_ and defrostTimer_ carry that choice across steps. A coil is
 * optional, but one named by EvapCoilID has to be bound by LinkMember before LetCoefficients runs.
 */
#include "components/storage/TransHeat.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/UnitConstants.h"
#include "coil/CoilRunHandles.h"
#include "components/hx/FTCoil.h"
#include "components/refrigerant/RefrigerantUnits.h"
#include "properties/aircoolant/OutsideLibProperties.h"

namespace {
constexpr double kBtuPerWatt = units::rounded::kBtuhPerW;
// Must equal the base's held mode: that is why the base skips the solve, the temperature limits
// and the dead band during defrost.
constexpr int kDefrost = 10;

// Frosting correction of capacity and power by outdoor temperature [F]:
// 1 at and below 17 F, down to 0.91 and 0.98 at 35 F, back to 1 at 47 F.
void FrostFactors(double tout, double& fc, double& fp)
{
    fc = 1.0;
    fp = 1.0;
    if (tout >= 35.0 && tout <= 47.0) {
        const double x = (tout - 35.0) / 12.0;
        fc = 0.91 + (1.0 - 0.91) * x;
        fp = 0.98 + (1.0 - 0.98) * x;
    } else if (tout >= 17.0 && tout < 35.0) {
        // x runs from -1 at 17 F to 0 at 35 F, hence the minus signs: 26 F gives x = -0.5 and fc =
        // 0.91 + 0.045 = 0.955. Both branches meet at 35 F.
        const double x = (tout - 35.0) / 18.0;
        fc = 0.91 - (1.0 - 0.91) * x;
        fp = 0.98 - (1.0 - 0.98) * x;
    }
}
}  // namespace

TransHeat001::TransHeat001()
{
    using namespace refrigerant;
    TypeID = kTypeNumber;
    LetRecords(vars_, params_);
    NeverReduced = true;

    const ParameterRow rows[] = {
        {EvapCoilID, 'i', "EvapCoilID", "component id of the evaporator coil, for frost and defrost "},
        {DefrostMethod, 'i', "DefrostMethod",
         "defrost method 0 = AHRI 210/240 correction; others =reversed cycle or resistance defrost"},
        {DefrostStart, 'i', "DefrostStart ",
         "defrost start method 0=sense temperature difference; 1=time once below freezing point"},
        {DefrostPower, 'd', "DefrostPower", "power during defrost [W]"},
        {DefrostCapa, 'd', "DefrostCapa ", "capacity withdrawn from indoors during defrost [Btu/hr]"},
        {DefrostCirc, 'd', "DefrostCirc ", "indoor air flow during defrost [CFM]"},
        {dDefrostTime, 'd', "dDefrostTime", "defrost run time [s]"},
        {DeTempDev, 'd', "DeTempDev", "outdoor minus evaporating temperature above which a defrost starts [F]"},
        {FrostMassRatio, 'd', "FrostMassRatio", "fraction of the condensate that turns into frost"},
        {DeTimeWait, 'd', "DeTimeWait", "time with the coil below SurfSet after which a defrost starts [s]"},
        {SurfSet, 'd', "SurfSet", "coil temperature below which the frost timer runs [F]"},
        {AuxHeatDT, 'd', "AuxHeatDT", "indoor-minus-target temperature below which the auxiliary heater runs [F]"},
        {AuxHeatW, 'd', "AuxHeatW", "auxiliary heater power [W]"},
        {AuxFlow, 'd', "AuxFlow", "indoor air flow while the auxiliary heater runs [CFM]"},
    };
    DefineParameters(params_, rows);
    // A negative id means no coil: no member is reported and the frost calls are skipped, while
    // defrost by timer still works.
    params_[EvapCoilID].IntValue = -1;
    params_[EvapCoilID].Value = -1.0;
    const std::pair<int, double> values[] = {{SurfSet, 30.0}, {AuxHeatDT, -4.0}, {AuxHeatW, 0.0}, {AuxFlow, 0.001}};
    for (const auto& [index, value] : values) params_[static_cast<std::size_t>(index)].Value = value;

    SolvVariable& ts = vars_[Ts];
    ts.Define('t', kFahrenheit, "Ts", "suction saturation temperature");
    ts.SetBounds(false, 0.0, 1e20, 0.1);
    ts.Value = 0.0;
    ts.SetFixed(true);
}

std::string TransHeat001::GetTitle() const
{
    return "TRANSIENT\tTRANSIENT HEATING OPERATION";
}

int TransHeat001::LinkMember(Component001* member, int position)
{
    if (position != 0) return -1;
    // Frost is kept by the coil link of a detailed coil; no other component
    // has one to reach.
    coil_ = DetailedCoilMember(member, GetLog(), "TransHeat001::LinkMember",
                               Identity() + ": the evaporator (EvapCoilID " + std::to_string(I(EvapCoilID)) + ")");
    return coil_ == nullptr ? -1 : 0;
}

int TransHeat001::GetMemberCount()
{
    return I(EvapCoilID) >= 0 ? 1 : 0;
}

int TransHeat001::GetMemberID(int position)
{
    return position == 0 ? I(EvapCoilID) : -1;
}

int TransHeat001::LetCoefficients()
{
    // Cleared first so that no earlier id survives. A coil that is named but not bound fails here,
    // before the mode map is read.
    coilId_ = kNoCoil;
    if (I(EvapCoilID) >= 0) {
        if (coil_ == nullptr) {
            GetLog().RaiseError("TransHeat001::LetCoefficients", Identity() + ": no evaporator coil bound");
            return -1;
        }
        coilId_ = coil_->Coil().GetCoilID();
    }
    return TransCool001::LetCoefficients();
}

// Indoor counterpart of VentMass: 800 CFM at 12 ft3/lb gives 60 * 800 / 12 = 4000 lb/h.
double TransHeat001::IndoorMass(double cfm)
{
    const double v = FluidSpecVolume(Val(Tindoor), Win(), Val(Pindoor), substance_, 0);
    if (!(v > 0.0)) {
        GetLog().RaiseWarning(Identity(), "indoor specific volume not positive: no indoor air flow");
        return 0.0;
    }
    return 60.0 * cfm / v;
}

void TransHeat001::SetCop()
{
    const double power = Val(PowerOut);
    Put(COP, power > 0.0 ? std::fabs(Val(SenCapaOut)) / power / kBtuPerWatt : 0.0);
}

// Has to follow UpdateOutputs, since it scales or overwrites what that wrote; p is the mode of the
// finished step.
int TransHeat001::HeatingOutputs(int p)
{
    const double dt = Val(Tstep);
    if (I(DefrostMethod) == 0) {
        defrostTimer_ = 0.0;
        frostTimer_ = 0.0;
        double fc = 1.0, fp = 1.0;
        FrostFactors(Val(Toutdoor), fc, fp);
        Put(SenCapaOut, Val(SenCapaOut) * fc);
        Put(PowerOut, Val(PowerOut) * fp);
        Put(TotCapaOut, Val(SenCapaOut));
        Put(MoistAddOut, 0.0);
        SetCop();
    } else if (p == kDefrost) {
        defrostTimer_ += dt;
        frostTimer_ = 0.0;
        Put(SenCapaOut, -P(DefrostCapa));
        Put(TotCapaOut, -P(DefrostCapa));
        Put(PowerOut, P(DefrostPower));
        Put(MoistAddOut, 0.0);
        Put(MfldCirc, IndoorMass(P(DefrostCirc)));
        Put(COP, P(DefrostPower) > 0.0 ? std::fabs(P(DefrostCapa)) / P(DefrostPower) / kBtuPerWatt : 0.0);
    } else if (Val(Ts) < P(SurfSet)) {
        // The frost timer pauses while Ts is at or above SurfSet and is not reset by it. With a
        // positive DeTimeWait, either defrost trigger needs a step through this branch first, so
        // the next defrost starts with its timer at 0.
        frostTimer_ += dt;
        defrostTimer_ = 0.0;
    }
    // Applies on top of any mode, defrost and off included. With the default of -4 and a target of
    // 70 F, the heater runs below 66 F.
    if (Val(Tindoor) - P(Ttarget) < P(AuxHeatDT)) {
        Put(MfldCirc, std::max(Val(MfldCirc), IndoorMass(P(AuxFlow))));
        Put(PowerOut, Val(PowerOut) + P(AuxHeatW));
        Put(SenCapaOut, Val(SenCapaOut) + kBtuPerWatt * P(AuxHeatW));
        Put(TotCapaOut, Val(SenCapaOut));
        Put(MoistAddOut, 0.0);
        SetCop();
    }
    return 0;
}

int TransHeat001::NextStep()
{
    if (!IsActive()) return 0;
    // Kept because WorkMode is overwritten for the base's call; without putting it back, the next
    // step would read defrost as the request.
    const double requested = Val(WorkMode);
    const int w = static_cast<int>(requested);
    const int p = mode_;
    UpdateOutputs();
    HeatingOutputs(p);

    const double ts = Val(Ts);
    const bool cycle = I(DefrostMethod) != 0;
    int n = w;
    // With dDefrostTime 300 and 60 s steps, defrost lasts five steps. The p != kDefrost test below
    // then keeps a new one from following directly.
    if (p == kDefrost && P(dDefrostTime) > defrostTimer_) {
        n = kDefrost;
    } else if (cycle && p != kDefrost &&
               (frostTimer_ >= P(DeTimeWait) || (Val(Toutdoor) - ts > P(DeTempDev) && ts < P(SurfSet)))) {
        // Frost is cleared when defrost is chosen, not when it ends.
        if (coilId_ != kNoCoil) ClearCoilFrost(coilId_);
        n = kDefrost;
    }
    // The base chooses the no-solve flag, return air and control variables
    // for the mode this unit will be in.
    if (n == kDefrost) Put(WorkMode, kDefrost);
    int result = TransCool001::NextStep();
    Put(WorkMode, requested);

    // DirectStep now describes the coming step, so frost grows only ahead of one that is solved.
    // The step time is scaled by the frost fraction: 60 s at 0.5 passes 30.
    if (cycle && ts < P(SurfSet) && DirectStep != 1 && p != kDefrost && coilId_ != kNoCoil)
        result = AccumulatCoilFrost(coilId_, Val(Tstep) * P(FrostMassRatio));
    mode_ = n;
    return result;
}
