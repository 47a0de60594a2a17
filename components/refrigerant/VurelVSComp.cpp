/*
 * Refits the two efficiencies of the base compressor between solves, using an external compressor
 * model. LetCoefficients insists that both are fixed, the solver runs with them held constant, and
 * UpdateModel then feeds the solved point to VendorModel and turns the returned flow and power
 * into new efficiencies. Its return value tells whether they are still moving. Each efficiency
 * lives in two records, a component variable and a reduced variable, which are written together.
 */
#include "components/refrigerant/VurelVSComp.h"

#include <cmath>
#include <string>

#include "components/refrigerant/RefrigerantUnits.h"
#include "platform/vurel/VurelModel.h"

using namespace refrigerant;

namespace {

// The counter starts at 0 and is compared with >, so sixteen updates pass undamped.
constexpr int kDampingCount = 15;

void SetFixedValue(SolvVariable& v, double x)
{
    v.Value = x;
    v.SetFixed(true);
}

}  // namespace

VurelVSComp001::VurelVSComp001()
{
    TypeID = kTypeNumber;
    params_[MODNO].Define('i', kNoUnit, "MODNO", "input model ID, encrypted Vurel compressor id");
    params_[REFESPEED].Define('d', kNoUnit, "REFESPEED", "reference speed [RPM]");
    // Parameter 0 keeps the base class's definition; the record list is set again to take in the
    // two parameters added here.
    LetRecords(std::span<SolvVariable>(vars_).first(kVariables), std::span<Parameter>(params_).first(3));
    LetReducedRecords(reduced_);
}

std::string VurelVSComp001::GetTitle() const { return "VUREL VARIABLE SPEED COMPRESSOR DLL"; }

int VurelVSComp001::LetCoefficients()
{
    if (!V(ETA_S).Fixed || !V(ETA_V).Fixed) {
        GetLog().RaiseError("CompressorEffic002::LetCoefficients()", "Ev and Es must be input attribute");
        return -1;
    }
    if (StandSupUnset())
        GetLog().RaiseWarning("VurelVSComp001::LetCoefficients",
                              "Stand_Sup not set: the density correction rates the suction at 99999 F");
    return 0;
}

int VurelVSComp001::InitializeReducedVariable(int index, double guess, double lower, int hasLower, double upper,
                                              int hasUpper)
{
    InitializeReducedVariableBase(index, guess, lower, hasLower, upper, hasUpper);
    if (index == 0 || index == 1) {
        SetFixedValue(V(index == 0 ? ETA_V : ETA_S), guess);
        SetFixedValue(reduced_[static_cast<std::size_t>(index)], guess);
    }
    return 0;
}

int VurelVSComp001::VendorModel(double& massFlow, double& power, VurelDetail* detail)
{
    const Parameter& ref = params_[REFESPEED];
    VurelPoint p{};
    p.model_id = params_[MODNO].IntValue;
    // An unset reference speed goes out as 0, which selects the model's rated speed.
    p.reference_speed = std::fabs(ref.Value - Parameter::kUnsetDouble) <= 0.1 ? 0.0 : ref.Value;
    p.speed = X(RPM);
    p.t_suc_sat = X(T_Suc_Sat);
    p.t_dis_sat = X(T_Dis_Sat);
    p.p_suc = X(P_suc);
    p.p_dis = X(P_dis);
    p.h_suc = X(H_Suc);
    p.v_suc = X(VOL_suc);
    p.h_dis_s = X(H_dis_s);
    p.superheat = X(Superheat);
    p.displacement = X(DISPLACEVOL);
    const std::string table = Folder + "/" + VUREL_TABLE_NAME;
    return VurelCompressorRun(table.c_str(), &p, &massFlow, &power, detail);
}

int VurelVSComp001::UpdateModel(int)
{
    // Clearing the previous values makes the first successful update of a run report a change for
    // any ordinary efficiency.
    if (UpdateCounter == 0) PrevEtaV = PrevEtaS = 0.0;
    double Mv = 0.0, Wv = 0.0;
    const int status = VendorModel(Mv, Wv);
    const double displaced = X(RPM) * 60.0 * X(DISPLACEVOL);
    // For example, volume 2, flow 500, 3600 RPM and displacement 0.005 give 1000 / 1080 = 0.926. A
    // zero divisor yields 0 instead of a division, and the check below then refuses the point.
    double eV = displaced != 0.0 ? X(VOL_suc) * Mv / displaced : 0.0;
    double eS = Wv != 0.0 ? (X(H_dis_s) - X(H_Suc)) * Mv / (kBtuPerHourPerWatt * Wv) : 0.0;
    if (status != VUREL_OK || !(Mv > 0.0) || !(Wv > 0.0) || !std::isfinite(Mv) || !std::isfinite(Wv) ||
        !(eV > 0.0) || !std::isfinite(eV) || !std::isfinite(eS)) {
        const std::string why = status != VUREL_OK ? VurelStatusText(status) : "no positive flow and power";
        GetLog().RaiseError("VurelVSComp001::UpdateModel",
                            "compressor model " + std::to_string(params_[MODNO].IntValue) + ": " + why);
        // A refused point still counts towards the damping threshold, but leaves the previous
        // values alone.
        ++UpdateCounter;
        return -1;
    }
    if (UpdateCounter > kDampingCount) {
        // The tolerance test sees the averaged value: 0.70 before and 0.80 now store 0.75, a move
        // of 0.05. Damped updates therefore settle once the raw gap is below twice the tolerance.
        eS = 0.5 * (eS + PrevEtaS);
        eV = 0.5 * (eV + PrevEtaV);
    }
    SetFixedValue(V(ETA_S), eS);
    SetFixedValue(V(ETA_V), eV);
    SetFixedValue(reduced_[1], eS);
    SetFixedValue(reduced_[0], eV);
    const int result =
        (std::fabs(eV - PrevEtaV) >= VendorTolerance || std::fabs(eS - PrevEtaS) >= VendorTolerance) ? 1 : 0;
    // Must follow the comparison above, which would otherwise find no change.
    PrevEtaV = eV;
    PrevEtaS = eS;
    ++UpdateCounter;
    return result;
}
