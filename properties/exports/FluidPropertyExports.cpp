/*
 * Offers refrigerant, moist-air and coolant properties as C functions that report failure by
 * sentinel values or status codes. A refrigerant call clears the error flag, settles folder and
 * fluid, then takes the REFPROP object in mode 100 or the property tables otherwise, converting
 * units on the way in and out. Moist air and coolants go through FluidProperty, which tries the
 * tables in mode 200 and else asks the outside library. Folder, last name and REFPROP set-up live
 * in one shared Exports object, and the current fluids in global definitions, so calls must come
 * one at a time.
 */
#include "base/UnitConstants.h"
#include "properties/exports/FluidPropertyExports.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/ErrLog.h"
#include "base/ProgramState.h"
#include "numerics/RootFinders.h"
#include "properties/aircoolant/CoolantPropertyDefinition.h"
#include "properties/aircoolant/OutsideLibProperties.h"
#include "properties/PropertyFrontEnd.h"
#include "properties/fluids/RefrObj002.h"
#include "properties/fluids/RefrObj003.h"
#include "properties/tables/RefrPropertyDefinition.h"
#include "properties/tables/Spline1d.h"
#include "properties/tables/Spline2d.h"
#include "properties/tables/TableProperties.h"
#include "properties/aircoolant/WairPropertyDefinition.h"
#include "properties/aircoolant/WairPropertyFunctions.h"

using TableFile::Format;

namespace {

constexpr double kRefrFailed = -999999.0;       // a failed refrigerant function
constexpr double kSearchFailed = -99999.0;      // a failed enthalpy or temperature search
constexpr double kUnknownFluid = -9999999.0;    // FluidProperty for a fluid it does not know
constexpr double kUnknownProperty = -99999.0;
// Kept apart from -1, which ResolveFluidName returns in mode 100 for a fluid that REFPROP has but
// no table code was found for.
constexpr int kNoFluid = INT_MIN;               // a name or code that selects nothing
constexpr int kConcentrationFluid = RefrPropertyDefinition::kConcentrationFluidCode;

// What the exported functions keep between calls.
struct ExportState {
    std::string installFolder;
    // Needed beside the string, because an unset variable gives an empty folder that still counts
    // as read.
    bool folderRead = false;
    // Set by mode -256 and left on for later calls.
    bool printSwitch = false;
    // The last name asked for by name and the code it resolved to.
    std::string lastFluidName;
    // kNoFluid beside a stored name means that the name still has to be resolved.
    int lastFluidCode = kNoFluid;
    // Turns names into refrigerant codes (alias table, user fluids).
    std::unique_ptr<RefrObj003> tableObject = std::make_unique<RefrObj003>();
    // Computes in mode 100; set up by name, and again whenever another fluid
    // is asked for.
    std::unique_ptr<RefrObj002> refpropObject = std::make_unique<RefrObj002>();
    bool refpropSetUp = false;
    std::string refpropName;
    int lastTableId = 0;
};

ExportState Exports;

// Replaces the whole state, so both objects are built anew and the folder is read again on next
// use.
const int kResetExports = RegisterStateReset([] { Exports = ExportState{}; });

// A stale flag from earlier work must not fail a new call; this is a fresh
// start, not a recovery, so no row is written.
void ClearFlag() { HXErrLog.ErrFlag = 0; }
bool Failed() { return HXErrLog.ErrFlag != 0; }

void ReadFolder()
{
    const char* value = std::getenv("TAVOMIRA");
    Exports.installFolder = value != nullptr ? value : "";
    Exports.folderRead = true;
}

void OpenLog(bool printAnyway = false)
{
    // Printing is decided only when the log is opened, so the print switch has to be set before
    // the first call of this function.
    if (HXErrLog.IsEnabled()) return;
    HXErrLog.SetFile("./HXErrLog.htm");
    if (Exports.printSwitch || printAnyway) HXErrLog.PrintOn();
}

// The by-code functions follow the folder of the refrigerant loaded last,
// unless nothing is loaded yet.
void TakeFolderForCode()
{
    const std::string& folder = RefrDefinition.GetFolder();
    // The coil model selects with a single blank: no folder to follow.
    if (RefrDefinition.IsLoaded() && folder.find_first_not_of(' ') != std::string::npos) {
        Exports.installFolder = folder;
    } else if (!RefrDefinition.IsLoaded() || !Exports.folderRead) {
        // While nothing is loaded the variable is read again on each by-code call, so a changed
        // setting is picked up. With a blank folder loaded, the one read earlier stays.
        ReadFolder();
    }
}

std::string RelatedInput(double a, double X, double P, int prop, int code)
{
    return Format("Related Input (%le,%le,%le,%d,%d)", a, X, P, prop, code);
}

int SelectByCode(int code, double concentration)
{
    int status = 0;
    if (code == kConcentrationFluid) {
        // The definition holds percent: a fraction of 0.3 is stored as 30. It has to be set before
        // the selection, which is given only code and folder.
        RefrDefinition.Concentration = concentration * 100.0;
        status = RefrDefinition.LetRefrigerant(kConcentrationFluid, Exports.installFolder);
    } else {
        // Keeps the concentration of an earlier mixture from carrying over to this refrigerant.
        RefrDefinition.Concentration = 0.0;
        status = LetRefType(code, Exports.installFolder);
    }
    // Only a negative status is a failure.
    if (status < 0) {
        HXErrLog.RaiseError("unable to initialize refrigerant type", "");
        return -1;
    }
    return 0;
}

// Takes degC and kPa and leaves the flag as it finds it, so the caller must clear it first or an
// old error will count against this lookup.
double PropertyTXPth_LocTBL(int prop, double T, double X, double P)
{
    const double v = PropertyTXPthTBL(prop, TXP{T, X, P}, false);
    if (Failed()) HXErrLog.RaiseError("PropertyTXPth_LocTBL", "");
    return v;
}

double PropertyTXPtr_LocTBL(int prop, double T, double X, double P)
{
    const double v = PropertyTXPtrTBL(prop, TXP{T, X, P}, false);
    if (Failed()) HXErrLog.RaiseError("PropertyTXPtr_LocTBL", "");
    return v;
}

int HPtoTXP_LocTBL(double h, double P, double& T, double& X)
{
    const TXP s = HPtoTXPTBL(HP{h, P});
    T = s.T;
    X = s.X;
    // Hands back the flag itself, 0 meaning success. T and X are written even on failure and must
    // then not be used.
    return HXErrLog.ErrFlag;
}

// ---- Names -----------------------------------------------------------------

bool EndsWithFileType(const std::string& name)
{
    // At least one character has to stand before the four of the ending, so a bare ".fld" is not
    // cut down to nothing. Mixed case such as ".Fld" is not recognised.
    if (name.size() < 5) return false;
    const std::string end = name.substr(name.size() - 4);
    return end == ".fld" || end == ".mix" || end == ".FLD" || end == ".MIX";
}

int FluidNameToRefType(const std::string& name)
{
    if (!Exports.folderRead) {
        ReadFolder();
        RefrDefinition.Concentration = 0.0;
        OpenLog();
    }
    if (name == Exports.lastFluidName && Exports.lastFluidCode != kNoFluid) return Exports.lastFluidCode;
    Exports.lastFluidName = name;
    // Stored before the attempt, so a failed selection leaves the name unresolved and the next
    // call tries again.
    Exports.lastFluidCode = kNoFluid;
    // The ending is dropped for the selection only; the remembered name keeps it, so a repeated
    // call still matches.
    const std::string fluid = EndsWithFileType(name) ? name.substr(0, name.size() - 4) : name;
    Exports.tableObject->LetPath(Exports.installFolder);
    // A failed selection leaves another fluid current: its code must not
    // pass for this name's.
    if (Exports.tableObject->LetFluid(fluid) != 0) return kNoFluid;
    Exports.lastFluidCode = Exports.tableObject->GetRefrigerantCode();
    return Exports.lastFluidCode;
}

// Sets the REFPROP object up for `name` unless it holds that fluid already.
bool SetUpRefprop(const std::string& name)
{
    if (Exports.refpropSetUp && Exports.refpropName == name) return true;
    if (!Exports.folderRead) ReadFolder();
    Exports.refpropObject->LetPath(Exports.installFolder);
    Exports.refpropSetUp = Exports.refpropObject->Initialize(name, 0) == 0;
    // A failed set-up forgets the name as well, so the object never passes for holding a fluid it
    // could not load.
    Exports.refpropName = Exports.refpropSetUp ? name : std::string();
    if (!Exports.refpropSetUp) HXErrLog.RaiseError("unable to initialize refrigerant type", name);
    return Exports.refpropSetUp;
}

// The code of a name; kNoFluid (after a row) when the name selects nothing.
int ResolveFluidName(const char* text, int mode)
{
    // A null pointer becomes an empty name, which the check below refuses. The by-name functions
    // rely on this when they later pass the same pointer on as a string.
    const std::string name = text != nullptr ? text : "";
    if (!IsSafeFluidName(name)) {
        OpenLog();
        HXErrLog.RaiseError("ResolveFluidName", "fluid name refused (empty, a path or control characters)");
        return kNoFluid;
    }
    // Mode 100 may not take this short cut, because the REFPROP object can hold a different fluid
    // from the one resolved for the tables.
    if (mode != 100 && name == Exports.lastFluidName && Exports.lastFluidCode != kNoFluid)
        return Exports.lastFluidCode;
    if (mode == -256) Exports.printSwitch = true;
    OpenLog();
    if (mode == 100) {
        // The table code only rides along as the trailing argument.
        if (Exports.refpropSetUp && Exports.refpropName == name) {
            Exports.lastFluidName = name;
            // Forgetting the code makes the next table call with this name select its refrigerant
            // afresh.
            Exports.lastFluidCode = kNoFluid;
            // The code the object's own set-up chose: the definition may have
            // been given another fluid since.
            return Exports.refpropObject->GetRefrigerantCode();
        }
        int code = -1;
        if (!Exports.folderRead) {
            code = FluidNameToRefType(name);
            // A name without a table code is no failure in this mode; kNoFluid would make the
            // caller give up before REFPROP is tried.
            if (code == kNoFluid) code = -1;
        } else {
            Exports.lastFluidName = name;
            Exports.lastFluidCode = kNoFluid;
        }
        if (!SetUpRefprop(name)) return kNoFluid;
        return code;
    }
    const int code = FluidNameToRefType(name);
    if (code == kNoFluid) HXErrLog.RaiseError("unable to initialize refrigerant type", name);
    return code;
}

// Lists the codes that can be computed in mode 100. A code outside the list fails there but may
// still be served by the tables.
int RefTypeToRefPropName(int code, std::string& name)
{
    switch (code) {
    case 22: name = "R22"; return 0;
    case 32: name = "R32"; return 0;
    case 407: name = "R407C"; return 0;
    case 410: name = "R410A"; return 0;
    case 454: name = "R454B"; return 0;
    case 744: name = "CO2"; return 0;
    case 9055: name = "DR-55"; return 0;
    default: name = "NNN"; return -1;
    }
}

// Also hands the name back, since RefpropCompute needs it for the call that follows.
bool SetUpRefpropByCode(int code, std::string& name)
{
    if (RefTypeToRefPropName(code, name) != 0) {
        HXErrLog.RaiseError("RefTypeToRefPropName", Format("no REFPROP fluid for refrigerant code %d", code));
        return false;
    }
    return SetUpRefprop(name);
}

// ---- The two paths ---------------------------------------------------------

enum class Op { TXPth, TXPtr, HPth, HPtr, PS };

// Through the REFPROP object, in SI with P [kPa] inside.
double RefpropCompute(Op op, const std::string& name, int prop, double a, double X, double P,
                      double concentration, int code)
{
    RefrPropBase001& o = *Exports.refpropObject;
    const double Pk = P / 1000.0;
    double v = RefrPropBase001::kFailed;
    TXP state{a, X, Pk};
    switch (op) {
    case Op::TXPth: v = o.PropTXPth(prop, state, name, 1, false, concentration, code); break;
    case Op::TXPtr: v = o.PropTXPtr(prop, state, name, 1, false, concentration, code); break;
    case Op::HPth:
        // An enthalpy input is first turned into a full state, after which the property call is
        // the same as for TXP.
        state = o.HPtoTXP(HP{a, Pk}, name, 1, concentration);
        v = o.PropTXPth(prop, state, name, 1, false, concentration, code);
        break;
    case Op::HPtr:
        state = o.HPtoTXP(HP{a, Pk}, name, 1, concentration);
        v = o.PropTXPtr(prop, state, name, 1, false, concentration, code);
        break;
    case Op::PS: v = o.PStoH(name, Pk, X, 1, concentration, code); break;
    }
    // The negated comparison catches NaN as well as the object's large negative failure values.
    if (!(v > -99999989.0) || Failed()) {
        HXErrLog.RaiseError("failed to calculate property", RelatedInput(a, X, P, prop, code));
        return kRefrFailed;
    }
    // Done after the failure test, so a sentinel is never scaled. The same factor is applied on
    // the table path, so both give property 6 in one unit.
    if ((op == Op::TXPth || op == Op::HPth) && prop == 6) v *= 1000.0;
    return v;
}

double TableTXP(bool transport, int code, int prop, double T, double X, double P, double concentration)
{
    // Selected on each call, because any call in between may have made another refrigerant
    // current.
    if (SelectByCode(code, concentration) != 0) return kRefrFailed;
    double v = 0.0;
    // The tables work in degC and kPa: 280.15 K and 800000 Pa go in as 7 and 800.
    const int status = transport ? PropertyTXPtr_Ext(prop, T - 273.15, X, P / 1000.0, &v)
                                 : PropertyTXPth_Ext(prop, T - 273.15, X, P / 1000.0, &v);
    if (status != 0) {
        HXErrLog.RaiseError("failed to calculate property", RelatedInput(T, X, P, prop, code));
        return kRefrFailed;
    }
    if (!transport) {
        if (prop == 6) v *= 1000.0;
        // Property 0 is a temperature and goes back to kelvin.
        if (prop == 0) v += 273.15;
    }
    return v;
}

double TableHP(bool transport, int code, int prop, double h, double P, double concentration)
{
    if (SelectByCode(code, concentration) != 0) return kRefrFailed;
    // Whatever the selection left in the flag is dropped, so the test below concerns only the
    // state search.
    ClearFlag();
    double T = 0.0;
    double X = 0.0;
    int status = 0;
    if (HPtoTXP_LocTBL(h, P / 1000.0, T, X) != 0) {
        HXErrLog.RaiseError("HPtoTXP_Ext", "");
        status = -1;
    }
    double v = 0.0;
    // Properties 7 and 8 are the temperature and quality just found, so no second lookup is
    // needed. If the search failed, the status still turns them into kRefrFailed below.
    if (!transport && prop == 7) {
        v = T + 273.15;
    } else if (!transport && prop == 8) {
        v = X;
    } else if (prop == 101) {
        // The critical pressure does not depend on the state.
        status = 0;
        v = RefrDefinition.GetCriticalPressure();
    } else if (status == 0) {
        // A property at a state that could not be found would be a number
        // of some other state: it fails with the state.
        ClearFlag();
        v = transport ? PropertyTXPtr_LocTBL(prop, T, X, P / 1000.0) : PropertyTXPth_LocTBL(prop, T, X, P / 1000.0);
        if (Failed()) {
            HXErrLog.RaiseError(transport ? "PropertyTXPtr_Ext" : "PropertyTXPth_Ext", "");
            status = -1;
        } else if (!transport) {
            if (prop == 6) v *= 1000.0;
            if (prop == 0) v += 273.15;
        }
    }
    if (status != 0) {
        HXErrLog.RaiseError("failed to calculate property", RelatedInput(T, X, P, prop, code));
        return kRefrFailed;
    }
    return v;
}

// Enthalpy at (P [Pa], s) of the current refrigerant, on the front end.
double TableEnthalpyOfEntropy(double P, double s)
{
    double h = 0.0;
    // The leading :: picks the front end's function of the same name, which this one would
    // otherwise hide. The refrigerant must have been selected before.
    return ::TableEnthalpyOfEntropy(P / 1000.0, s, 200.0, h) == 0 ? h : kSearchFailed;
}

// Common start of the by-code functions; true when the REFPROP path is asked.
bool StartByCode(int mode)
{
    ClearFlag();
    TakeFolderForCode();
    if (mode == -256) Exports.printSwitch = true;
    return mode == 100;
}

double ByCodeTXP(bool transport, int code, int prop, double T, double X, double P, double concentration, int mode)
{
    if (StartByCode(mode)) {
        OpenLog();
        std::string name;
        if (!SetUpRefpropByCode(code, name)) return kRefrFailed;
        // The caller's concentration is not used on this path; -1.0 and code 0 are passed in its
        // place. The by-name functions do pass theirs.
        return RefpropCompute(transport ? Op::TXPtr : Op::TXPth, name, prop, T, X, P, -1.0, 0);
    }
    OpenLog();
    return TableTXP(transport, code, prop, T, X, P, concentration);
}

double ByCodeHP(bool transport, int code, int prop, double h, double P, double concentration, int mode)
{
    if (StartByCode(mode)) {
        OpenLog();
        std::string name;
        if (!SetUpRefpropByCode(code, name)) return kRefrFailed;
        return RefpropCompute(transport ? Op::HPtr : Op::HPth, name, prop, h, 0.0, P, -1.0, 0);
    }
    OpenLog();
    return TableHP(transport, code, prop, h, P, concentration);
}

double ByNameTXP(bool transport, const char* name, int prop, double T, double X, double P, double concentration,
                 int mode)
{
    ClearFlag();
    // Also opens the log and, in mode 100, sets up the REFPROP object that is used below.
    const int code = ResolveFluidName(name, mode);
    if (code == kNoFluid) return kRefrFailed;
    if (mode == 100) return RefpropCompute(transport ? Op::TXPtr : Op::TXPth, name, prop, T, X, P, concentration, code);
    return TableTXP(transport, code, prop, T, X, P, concentration);
}

double ByNameHP(bool transport, const char* name, int prop, double h, double P, double concentration, int mode)
{
    ClearFlag();
    const int code = ResolveFluidName(name, mode);
    if (code == kNoFluid) return kRefrFailed;
    if (mode == 100) return RefpropCompute(transport ? Op::HPtr : Op::HPth, name, prop, h, 0.0, P, concentration, code);
    return TableHP(transport, code, prop, h, P, concentration);
}

// ---- Moist air and coolants ------------------------------------------------

// Saves the coolant definition's mode byte and puts it back.
class CoolantModeGuard {
public:
    CoolantModeGuard() : mode_(CoolantDefinition.GetMode()) {}
    // Runs on every way out, so an early return cannot leave later calls in the wrong mode.
    ~CoolantModeGuard() { CoolantDefinition.LetCoolantMode(mode_); }
    // A copy would put the mode back a second time, possibly after someone else had changed it.
    CoolantModeGuard(const CoolantModeGuard&) = delete;
    CoolantModeGuard& operator=(const CoolantModeGuard&) = delete;

private:
    unsigned char mode_;
};

// The table path of FluidProperty (T [C], P [kPa]); status -1 sends the
// caller to the outside library.
double FluidProperty_Loc(int fluid, int property, double T, double second, double P, int inputKind, int& status)
{
    status = 0;
    double v = kUnknownProperty;
    if (fluid >= 1 && fluid <= 7) {
        CoolantModeGuard guard;
        // CPwair and WairH answer for the coolant only in this mode; the guard above puts the old
        // one back.
        CoolantDefinition.LetCoolantMode(1);
        // Coolant ids start at 0 and fluid numbers at 1, so fluid 3 loads id 2.
        if (CoolantDefinition.LetCoolantType(fluid - 1, Exports.installFolder) != 0 || Failed()) {
            status = -1;
            return kUnknownProperty;
        }
        const double c = second;
        switch (property) {
        // Property 1 is the specific volume, hence the reciprocal.
        case 1: v = 1.0 / CoolantDensity(T, c); break;
        case 2: v = CPwair(T, c); break;
        case 3: v = WairH(T, c); break;
        case 4: v = CoolantVisc(T, c); break;
        case 5: v = CoolantConductance(T, c); break;
        case 7:
        case 8: v = 0.0; break;
        case 9:
        case 10: v = kUnknownProperty; break;
        default: status = -1; break;  // 6: the freezing point comes from the library
        }
    } else if (fluid == 0) {
        // Loads the air tables for this pressure, so it has to come before any of the moist-air
        // functions below.
        if (WairDefinition.LetAtm(P, Exports.installFolder) != 0 || Failed()) {
            status = -1;
            return kUnknownProperty;
        }
        double RH = 0.0;
        double W = 0.0;
        bool kindKnown = true;
        // Whatever pair comes in, both RH and W are worked out first, since the properties below
        // need one or the other.
        switch (inputKind) {
        case 1:
            RH = second;
            W = WairHumidityRatio(T, RH);
            break;
        case 2:
            W = second;
            RH = TWtoTP(T, W).RH;
            break;
        case 3:
            // The wet bulb arrives in kelvin, while TZtoTP wants degC.
            RH = TZtoTP(T, second - 273.15).RH;
            W = WairHumidityRatio(T, RH);
            break;
        default: kindKnown = false; break;
        }
        switch (property) {
        // Ideal-gas density of dry air, corrected for vapour and then inverted. At 20 degC,
        // 101.325 kPa and W = 0 the density is 1.2047 and the result 0.830 m3/kg; W = 0.01 raises
        // it to about 0.835.
        case 1: v = 1.0 / (P * 1000.0 / ((T + 273.15) * 286.9) * (W + 1.0) / (1.609 * W + 1.0)); break;
        case 2: v = CPwair(T, RH); break;
        case 3: v = WairH(T, RH); break;
        case 6: v = 0.0; break;
        case 7: v = W; break;
        case 8: v = RH; break;
        case 9: v = WairWetB(T, RH) + 273.15; break;
        case 10: v = WairDewP(T, RH) + 273.15; break;
        default: status = -1; break;  // 4, 5: from the library
        }
        // With an unknown input kind RH and W are still 0, so only the specific volume is kept, as
        // that of dry air.
        if (!kindKnown && property != 1) status = -1;
    } else {
        status = -1;
    }
    // The property functions have a library fall-back of their own, so a flag still up here means
    // that this failed as well.
    if (status == 0 && Failed()) status = -1;
    return status == 0 ? v : kUnknownProperty;
}

double EnglishToSI(int property, double v)
{
    switch (property) {
    case 1: return v * units::exact::kM3PerFt3AsComputed / units::exact::kKgPerLbm;
    case 2: return v * units::exact::kJPerBtu / units::exact::kKPerR / units::exact::kKgPerLbm;
    case 3: return v * units::exact::kJPerBtu / units::exact::kKgPerLbm;
    case 4: return v * units::exact::kKgPerLbm / units::exact::kMPerFtAsComputed / units::exact::kSecondsPerHour;
    case 5: return v * units::exact::kJPerBtu / units::exact::kSecondsPerHour / units::exact::kKPerR / units::exact::kMPerFtAsComputed;
    case 6:
    case 9:
    // From degF to kelvin: 50 becomes 18/1.8 + 273.15 = 283.15. Properties 7 and 8 are plain
    // ratios and pass unchanged.
    case 10: return (v - 32.0) / 1.8 + 273.15;
    case 7:
    case 8: return v;
    default: return kUnknownProperty;
    }
}

// Carries everything but the trial temperature through the search's untyped pointer, and so has to
// outlive the search.
struct EnthalpySearch {
    int fluid;
    double h;
    double P;
    double second;
    int inputKind;
};

double FluidHPtoTFunc(double T, void* context)
{
    const auto* s = static_cast<const EnthalpySearch*>(context);
    // Mode 0 keeps the whole search on the library, so it never mixes values from two sources. The
    // residual is in kJ/kg: 83900 against a target of 80000 gives 3.9.
    return (FluidProperty(s->fluid, 3, T, s->second, s->P, s->inputKind, 0) - s->h) / 1000.0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Internal functions

int LetRefType(int code, const std::string& folder)
{
    const int status = RefrDefinition.LetRefrigerant(code, folder);
    // A raised flag counts as failure whatever status came back.
    if (Failed()) {
        HXErrLog.RaiseError("LetRefType", "");
        return -1;
    }
    return status;
}

// Does not clear the flag on entry, so an error from before makes it fail. Both outputs are
// written even then.
int TXPtoHP_Ext(double T, double X, double P, double& h, double& Pout)
{
    const HP r = TXPtoHPTBL(TXP{T, X, P});
    h = r.H;
    Pout = r.P;
    if (Failed()) {
        HXErrLog.RaiseError("TXPtoHP_Ext", "");
        return -1;
    }
    return 0;
}

int Let1DTable(const std::string& fileName, int id)
{
    Spline1DUserTables.LetTable(fileName, id);
    if (Failed()) {
        HXErrLog.RaiseError("Let1DTable", "");
        return -1;
    }
    return 0;
}

int GetVal_1DTable(int id, int column, double x, double& value)
{
    // The table of the id asked for, whichever was loaded last.
    Spline1d* table = Spline1DUserTables.Find(id);
    if (table == nullptr || !table->IsLoaded()) {
        HXErrLog.RaiseError("GetVal_1DTable", Format("no table of id %d", id));
        return -1;
    }
    const double v = table->Value(column, x);
    if (Failed()) {
        HXErrLog.RaiseError("GetVal_1DTable", "");
        return -1;
    }
    // Written only on success, so after a failure the caller's variable keeps its old value.
    value = v;
    return 0;
}

int Let2DTable(const std::string& fileName, int id)
{
    Spline2DUserTables.LetTable(fileName, id);
    if (Failed()) {
        HXErrLog.RaiseError("Let2DTable", "");
        return -1;
    }
    return 0;
}

int GetVal_2DTable(int id, int column, double x1, double x2, double& value)
{
    Spline2d* table = Spline2DUserTables.Find(id);
    if (table == nullptr || !table->IsLoaded()) {
        HXErrLog.RaiseError("GetVal_2DTable", Format("no table of id %d", id));
        return -1;
    }
    const double v = table->Value(column, x1, x2);
    if (Failed()) {
        HXErrLog.RaiseError("GetVal_2DTable", "");
        return -1;
    }
    value = v;
    return 0;
}

// The first id given out is 1, and none is repeated until the state is reset.
int GetNewTableID() { return ++Exports.lastTableId; }

// ---------------------------------------------------------------------------
// Exported functions

extern "C" {

double PropertyTXPCth(int code, int prop, double T, double X, double P, double concentration, int mode)
{
    return ByCodeTXP(false, code, prop, T, X, P, concentration, mode);
}

double PropertyTXPCtr(int code, int prop, double T, double X, double P, double concentration, int mode)
{
    return ByCodeTXP(true, code, prop, T, X, P, concentration, mode);
}

double PropertyHPCth(int code, int prop, double h, double P, double concentration, int mode)
{
    return ByCodeHP(false, code, prop, h, P, concentration, mode);
}

double PropertyHPCtr(int code, int prop, double h, double P, double concentration, int mode)
{
    return ByCodeHP(true, code, prop, h, P, concentration, mode);
}

double hrpsc(int code, double P, double s, double concentration, int mode)
{
    const bool refprop = StartByCode(mode);
    // Whenever this function is the one that opens the log, it prints.
    OpenLog(true);
    if (refprop) {
        std::string name;
        if (!SetUpRefpropByCode(code, name)) return kRefrFailed;
        // The entropy travels in the quality's place; property 0 and temperature 0.0 only fill
        // their positions.
        return RefpropCompute(Op::PS, name, 0, 0.0, s, P, -1.0, 0);
    }
    if (SelectByCode(code, concentration) != 0) return kRefrFailed;
    return TableEnthalpyOfEntropy(P, s);
}

int LetRefPropFluid(const char* name)
{
    ClearFlag();
    const int code = ResolveFluidName(name, 100);
    // A result of -1 is not a failure: the fluid is set up but has no table code. Failure is
    // -999999.
    return code == kNoFluid ? static_cast<int>(kRefrFailed) : code;
}

double RefPropTXPth(int code, int prop, double T, double X, double P)
{
    return ByCodeTXP(false, code, prop, T, X, P, -1.0, 100);
}

double PropTXPCth(const char* name, int prop, double T, double X, double P, double concentration, int mode)
{
    return ByNameTXP(false, name, prop, T, X, P, concentration, mode);
}

double PropTXPCtr(const char* name, int prop, double T, double X, double P, double concentration, int mode)
{
    return ByNameTXP(true, name, prop, T, X, P, concentration, mode);
}

double PropHPCth(const char* name, int prop, double h, double P, double concentration, int mode)
{
    return ByNameHP(false, name, prop, h, P, concentration, mode);
}

double PropHPCtr(const char* name, int prop, double h, double P, double concentration, int mode)
{
    return ByNameHP(true, name, prop, h, P, concentration, mode);
}

double hrpscs(const char* name, double P, double s, double concentration, int mode)
{
    ClearFlag();
    const int code = ResolveFluidName(name, mode);
    if (code == kNoFluid) return kRefrFailed;
    // Unlike hrpsc, this passes the concentration and the resolved code on to the REFPROP object.
    if (mode == 100) return RefpropCompute(Op::PS, name, 0, 0.0, s, P, concentration, code);
    if (SelectByCode(code, concentration) != 0) return kRefrFailed;
    return TableEnthalpyOfEntropy(P, s);
}

// Works on the refrigerant selected last, in degC and kPa; a selection must have come first.
int PropertyTXPth_Ext(int prop, double T, double X, double P, double* value)
{
    ClearFlag();
    // Property 101, the critical pressure, belongs to the refrigerant and needs no state, so T, X
    // and P are ignored.
    const double v = prop == 101 ? RefrDefinition.GetCriticalPressure() : PropertyTXPth_LocTBL(prop, T, X, P);
    if (Failed() || value == nullptr) {
        HXErrLog.RaiseError("PropertyTXPth_Ext", "");
        return -1;
    }
    *value = v;
    return 0;
}

int PropertyTXPtr_Ext(int prop, double T, double X, double P, double* value)
{
    ClearFlag();
    const double v = prop == 101 ? RefrDefinition.GetCriticalPressure() : PropertyTXPtr_LocTBL(prop, T, X, P);
    if (Failed() || value == nullptr) {
        HXErrLog.RaiseError("PropertyTXPtr_Ext", "");
        return -1;
    }
    *value = v;
    return 0;
}

int HPtoTXP_Ext(double h, double P, double* T, double* X, double* Pout)
{
    ClearFlag();
    double t = 0.0;
    double x = 0.0;
    HPtoTXP_LocTBL(h, P, t, x);
    // All three outputs are written or none.
    if (Failed() || T == nullptr || X == nullptr || Pout == nullptr) {
        HXErrLog.RaiseError("HPtoTXP_Ext", "");
        return -1;
    }
    *T = t;
    *X = x;
    *Pout = P;
    return 0;
}

int HPCtoTXPRefProp(int code, double h, double P, double concentration, double* T, double* X, double* Pout)
{
    ClearFlag();
    // Has to come first, because the failure values are written through these pointers straight
    // after.
    if (T == nullptr || X == nullptr || Pout == nullptr) {
        HXErrLog.RaiseError("HPCtoTXPRefProp", "no output given");
        return -1;
    }
    *T = kRefrFailed;
    *X = 0.0;
    *Pout = P;
    // Uses the folder already read and does not follow that of the loaded refrigerant, as the
    // other by-code functions do.
    if (!Exports.folderRead) ReadFolder();
    OpenLog();
    std::string name;
    // From here on a failure leaves T at -999999, X at 0 and the pressure as given, in Pa.
    if (!SetUpRefpropByCode(code, name)) return -1;
    const TXP s = Exports.refpropObject->HPtoTXP(HP{h, P / 1000.0}, name, 1, concentration);
    if (!(s.T > -1000.0) || Failed()) {
        HXErrLog.RaiseError("HPCtoTXPRefProp", RelatedInput(h, 0.0, P, 0, code));
        return -1;
    }
    *T = s.T;
    *X = s.X;
    return 0;
}

double FluidProperty(int fluid, int property, double T, double second, double P, int inputKind, int mode)
{
    if (mode == -256) Exports.printSwitch = true;
    if (!Exports.folderRead) ReadFolder();
    OpenLog();
    CoolantModeGuard guard;
    const double TC = T - 273.15;
    const double Pk = P / 1000.0;

    // Only this mode tries the tables; any other goes straight to the library.
    if (mode == 200) {
        ClearFlag();
        int status = 0;
        const double v = FluidProperty_Loc(fluid, property, TC, second, Pk, inputKind, status);
        if (status == 0) return v;
        // The library answers what the tables could not.
        ClearFlag();
    }

    const double TF = TC * 1.8 + 32.0;
    // From kPa to psia: 101.325 becomes about 14.7.
    const double Ppsia = Pk / 6.895;
    double v = 0.0;
    if (fluid >= 1 && fluid <= 7) {
        v = CoolantProperty(TF, second, Ppsia, fluid, property);
    } else if (fluid == 0) {
        const double x = inputKind == 3 ? (second - 273.15) * 1.8 + 32.0 : second;
        // Input kind 0 is read as 2, so the second input then counts as a humidity ratio.
        v = MoistAirProperty(TF, x, Ppsia, property, inputKind == 0 ? 2 : inputKind);
    } else {
        HXErrLog.RaiseError("FluidProperty", Format("no fluid %d", fluid));
        return kUnknownFluid;
    }
    // The library's failure stays recognisable: a converted sentinel would
    // read as a value. It is not an error of its own: the coolant searches
    // meet it at the cold end of their brackets and go on.
    if (v == kOutsideLibFailed) return kOutsideLibFailed;
    if (v == kUnknownSelector) return kUnknownProperty;
    return EnglishToSI(property, v);
}

double FluidHPtoT(int fluid, double h, double P, double second, int freezingInputKind, int inputKind)
{
    ClearFlag();
    if (fluid < 0 || fluid > 7) {
        HXErrLog.RaiseError("FluidHPtoT", Format("no fluid %d", fluid));
        return kSearchFailed;
    }
    // Default bracket, used as it stands for fluid 1: just inside 0 to 100 degC, so that neither
    // end point is evaluated.
    double lower = 273.150001;
    double upper = 373.14999;
    if (fluid == 0) {
        lower = 144.81666666666663;
        upper = 640.15;
    } else if (fluid != 1) {
        // The other coolants are searched from just above their own freezing point, which depends
        // on the concentration given in `second`.
        lower = FluidProperty(fluid, 6, 273.25, second, P, freezingInputKind, 0) + 0.0001;
        // Without a freezing point there is no bracket to search.
        if (!(lower > 0.0) || lower >= upper) {
            HXErrLog.RaiseError("FluidHPtoT", "no freezing point");
            return kSearchFailed;
        }
    }
    // Errors met while finding the freezing point must not make the search look failed.
    ClearFlag();
    EnthalpySearch search{fluid, h, P, second, inputKind};
    // The tolerance of 0.001 is in kelvin, as the search runs over the temperature.
    const double T = Zbrent(lower, upper, FluidHPtoTFunc, 0.001, &search);
    if (Failed()) {
        HXErrLog.RaiseError("FluidHPtoT", "");
        return kSearchFailed;
    }
    return T;
}

}  // extern "C"
