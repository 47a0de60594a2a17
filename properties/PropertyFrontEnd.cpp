/*
 * Routes a property request to one of four back ends by the mode RefrDefinition holds at the
 * moment of the call, so a fluid must be selected before its properties are asked for. Modes 0 and
 * 1 receive the state unchanged, mode -1 converts between C and K around a call to the current
 * fluid object, and mode -2 goes through the coolant function pointer. The fluid object is
 * borrowed, not owned. Errors travel in HXErrLog.ErrFlag beside the returned marks, so callers
 * test both.
 */
#include "properties/PropertyFrontEnd.h"

#include <cmath>

#include "base/ErrLog.h"
#include "base/ProgramState.h"
#include "numerics/RootFinders.h"
#include "properties/fluids/ConcentrationFluid.h"
#include "properties/exports/FluidPropertyExports.h"
#include "properties/fluids/RefrPropBase001.h"
#include "properties/tables/RefrPropertyDefinition.h"
#include "properties/tables/TableProperties.h"

using TableFile::Format;

namespace {

constexpr double kObjectFailed = RefrPropBase001::kFailed;  // -99999999

RefrPropBase001* CurrentObject = nullptr;
CoolantPropertyFunction CoolantFunction = FluidProperty;
// Set while the current fluid object answers a call of the front end.
bool InObjectCall = false;

const int kResetFrontEnd = RegisterStateReset([] {
    CurrentObject = nullptr;
    CoolantFunction = FluidProperty;
    InObjectCall = false;
});

// Raises the busy flag for one scope, so it drops again on each way out, an exception included.
// Two guards never nest, because ObjectUsable refuses the inner call before a second one is made.
class ObjectCall {
public:
    ObjectCall() { InObjectCall = true; }
    ~ObjectCall() { InObjectCall = false; }
    ObjectCall(const ObjectCall&) = delete;
    ObjectCall& operator=(const ObjectCall&) = delete;
};

// A mode -1 call is possible only with an object that is not already
// answering one: an object that came back here would be called without end.
bool ObjectUsable(const char* where)
{
    if (CurrentObject == nullptr) {
        HXErrLog.RaiseError(where, "no fluid object selected");
        return false;
    }
    if (InObjectCall) {
        HXErrLog.RaiseError(where, "fluid object called the property front end again");
        return false;
    }
    return true;
}

bool IsObjectSentinel(double value) { return std::fabs(value - kObjectFailed) < 0.1; }

// Passes an ordinary value through even when ErrFlag is set. A sentinel becomes -1.0 with an extra
// row if an error is flagged, and otherwise stays -99999999 without a row.
double ObjectResult(double raw, const char* where)
{
    if (!IsObjectSentinel(raw)) return raw;
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError(where, "error in calling Refprop");
        return -1.0;
    }
    return kObjectFailed;
}

double FP(int selector, const TXP& s)
{
    const RefrPropertyDefinition& d = RefrDefinition;
    return CoolantFunction(d.GetRefType(), selector, s.T + 273.15, d.Concentration, s.P * 1000.0, 0, 0);
}

}  // namespace

RefrPropBase001* CurrentFluidObject() { return CurrentObject; }
void ClearCurrentFluidObject() { CurrentObject = nullptr; }

FluidSelectionGuard::FluidSelectionGuard() : selection_(RefrDefinition.SaveSelection()), object_(CurrentObject) {}

FluidSelectionGuard::~FluidSelectionGuard()
{
    RefrDefinition.RestoreSelection(selection_);
    CurrentObject = object_;
}

// Leaves the selection alone unless the given object is the current one. The mode changes only
// from -1, so a table or coolant mode set in the meantime stays in force.
void ForgetFluidObject(const RefrPropBase001* object)
{
    if (object == nullptr || CurrentObject != object) return;
    CurrentObject = nullptr;
    if (RefrDefinition.GetMode() == -1) RefrDefinition.SetMode(0);
}

void SetCoolantPropertyFunction(CoolantPropertyFunction function)
{
    CoolantFunction = function != nullptr ? function : FluidProperty;
}

int SelectCoilFluidObject(int flag, int code, RefrPropBase001* object)
{
    if (flag != 1) {
        RefrDefinition.SetMode(0);
        CurrentObject = nullptr;
        return 0;
    }
    // Refused before anything is changed, so the earlier mode and object stay selected.
    if (object == nullptr) {
        HXErrLog.RaiseError("SelectCoilFluidObject", "no fluid object given");
        return -1;
    }
    // The mode is set first because LetRefrigerant must already run under mode -1 to leave the
    // tables unread. A failing status from it does not undo the mode or the object.
    RefrDefinition.SetMode(-1);
    CurrentObject = object;
    return RefrDefinition.LetRefrigerant(code, " ");
}

// ---------------------------------------------------------------------------
// Dispatch

double PropertyTXPth(int code, TXP state, bool saturatedOnly)
{
    switch (RefrDefinition.GetMode()) {
    case 0: return PropertyTXPthTBL(code, state, saturatedOnly);
    case 1: return PropertyTXPthConcentration(code, state, saturatedOnly);
    case -1: {
        static const char* const kWhere = "PropertyTXPth";
        if (!ObjectUsable(kWhere)) return kObjectFailed;
        TXP s = state;
        s.T += 273.15;
        double raw = 0.0;
        {
            ObjectCall guard;
            raw = CurrentObject->PropTXPth(code, s, RefrDefinition.GetName(), 1, saturatedOnly, -1.0, 0);
        }
        // The object's own sentinel is judged before any unit conversion.
        if (IsObjectSentinel(raw)) return ObjectResult(raw, kWhere);
        // Only code 0 yields a temperature, so only it goes back from K: 300 becomes 26.85. A
        // sentinel shifted the same way would be -100000272.15 and no longer be recognised.
        return code == 0 ? raw - 273.15 : raw;
    }
    case -2: return PropertyTXPthCoolant(code, state, saturatedOnly);
    default: return kObjectFailed;
    }
}

double PropertyTXPtr(int code, TXP state, bool saturatedOnly)
{
    switch (RefrDefinition.GetMode()) {
    case 0: return PropertyTXPtrTBL(code, state, saturatedOnly);
    case 1: return PropertyTXPtrConcentration(code, state, saturatedOnly);
    case -1: {
        static const char* const kWhere = "PropertyTXPtr";
        if (!ObjectUsable(kWhere)) return kObjectFailed;
        TXP s = state;
        s.T += 273.15;
        double raw = 0.0;
        {
            ObjectCall guard;
            raw = CurrentObject->PropTXPtr(code, s, RefrDefinition.GetName(), 1, saturatedOnly, -1.0, 0);
        }
        return ObjectResult(raw, kWhere);
    }
    case -2: return PropertyTXPtrCoolant(code, state);
    default: return kObjectFailed;
    }
}

TXP HPtoTXP(HP state)
{
    switch (RefrDefinition.GetMode()) {
    case 0: return HPtoTXPTBL(state);
    case 1: return HPtoTXP_PH(state);
    case -1: {
        static const char* const kWhere = "HPtoTXP";
        // The same temperature that an object's own sentinel gives after the shift below,
        // -100000272.15, so callers meet one failure mark.
        if (!ObjectUsable(kWhere)) return TXP{kObjectFailed - 273.15, 0.0, state.P};
        TXP out;
        {
            ObjectCall guard;
            out = CurrentObject->HPtoTXP(state, RefrDefinition.GetName(), 1, -1.0);
        }
        out.T -= 273.15;
        if (out.T < -1000.0 && HXErrLog.ErrFlag) HXErrLog.RaiseError(kWhere, "error in calling Refprop");
        return out;
    }
    case -2: return HPtoTXPCoolant(state);
    default: return TXP{0.0, 0.0, 0.0};
    }
}

HP TXPtoHP(TXP state)
{
    switch (RefrDefinition.GetMode()) {
    case 0: return TXPtoHPTBL(state);
    case 1:
    case -1: return HP{PropertyTXPth(1, state, false), state.P};
    case -2: return TXPtoHPCoolant(state);
    default: return HP{0.0, 0.0};
    }
}

// ---------------------------------------------------------------------------
// Coolants

double PropertyTXPthCoolant(int code, TXP state, bool saturatedOnly)
{
    static const char* const kWhere = "PropertyTXPth";
    // Saturation has no meaning for a coolant: fixed marks, no row.
    if (code == 0) return 999999.0;
    if (code == 6) return -999999.0;
    // Only enthalpy has a saturated mark; codes 2 to 5 ignore saturatedOnly and are evaluated at
    // the state.
    if (saturatedOnly && code == 1) return 1e10;

    double value = -1.0;
    switch (code) {
    case 1: value = FP(3, state); break;
    case 2: value = FP(1, state); break;
    case 3:
        HXErrLog.RaiseError("PropertyTXPthCoolant", "no entropy for coolant");
        value = -9999.0;
        break;
    // u = h - P v, with P in Pa to give J/kg: h 84000, v 0.001 and P 100 kPa give 83900.
    case 4: value = FP(3, state) - FP(1, state) * state.P * 1000.0; break;
    case 5: value = 1.0 / FP(1, state); break;
    default:
        HXErrLog.RaiseError(kWhere, "no such prop");
        value = -1.0;
        break;
    }
    // Turns a flagged error into -1.0, which also replaces the -9999.0 of code 3. The flag is not
    // cleared on entry, so one set before the call has the same effect.
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError(kWhere,
                            Format("(end) prop=%d T=%lf X=%lf P=%lf", code, state.T, state.X, state.P));
        return -1.0;
    }
    return value;
}

double PropertyTXPtrCoolant(int code, TXP state)
{
    double value = -1.0;
    switch (code) {
    case 0: value = FP(5, state); break;
    case 1: value = FP(4, state); break;
    case 2: value = FP(2, state); break;
    case 3:
        HXErrLog.RaiseError("PropertrTXPthCoolant", "no tension for coolant");
        value = -9999.0;
        break;
    // Pr = mu cp / k: 0.001, 4180 and 0.6 give about 6.97. The next case multiplies mu by the
    // specific volume, which equals dividing by density.
    case 4: value = FP(4, state) * FP(2, state) / FP(5, state); break;
    case 5: value = FP(4, state) * FP(1, state); break;
    default:
        HXErrLog.RaiseError("PropertyTXPtr", "no such prop");
        value = -1.0;
        break;
    }
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("PropertyTXPtrCoolant",
                            Format("(end) prop=%d T=%lf X=%lf P=%lf", code, state.T, state.X, state.P));
        return -1.0;
    }
    return value;
}

HP TXPtoHPCoolant(TXP state)
{
    double h = FP(3, state);
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("PropertyTXPth", Format("(end) prop=%d T=%lf X=%lf P=%lf", 1, state.T, state.X, state.P));
        h = -1.0;
        HXErrLog.RaiseError("TXPtoHPCoolant", Format("TXP=(%lf,%lf,%lf)", state.T, state.X, state.P));
    }
    return HP{h, state.P};
}

namespace {
struct CoolantSearch {
    double h;
    double P;
    double lastT;
};

// Zero where the enthalpy at t equals the wanted one. The division only scales the result: 500
// J/kg too much gives 0.05, and the root does not move.
double CoolantEnthalpyResidual(double t, void* user)
{
    auto* s = static_cast<CoolantSearch*>(user);
    s->lastT = t;
    return (TXPtoHPCoolant(TXP{t, 0.0, s->P}).H - s->h) / 10000.0;
}
}  // namespace

// Inverts TXPtoHPCoolant by a root search in T, since the coolant function gives h from T and not
// the reverse. The answer has to lie between -50 and the upper bound. A failed evaluation during
// the search shows only in ErrFlag, so the flag is tested afterwards.
TXP HPtoTXPCoolant(HP state)
{
    static const char* const kWhere = "HPtoTXPCoolant";
    // Moist air reaches far hotter than the water solutions, which boil.
    const double upper = RefrDefinition.GetRefType() == 0 ? 200.0 : 98.0;
    CoolantSearch search{state.H, state.P, 0.0};
    Zbrent(-50.0, upper, CoolantEnthalpyResidual, 1e-4, &search);
    if (HXErrLog.ErrFlag) HXErrLog.RaiseError(kWhere, "Iter Temp");
    const TXP out{search.lastT, 0.0, state.P};
    if (HXErrLog.ErrFlag) HXErrLog.RaiseError(kWhere, Format("H=%lf P=%lf", state.H, state.P));
    return out;
}
