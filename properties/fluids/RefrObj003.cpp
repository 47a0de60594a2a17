/*
 * Answers refrigerant property calls from the program's own tables: an operation converts the
 * caller's units, asks the front-end functions PropertyTXPth, PropertyTXPtr or HPtoTXP, and
 * converts the result back. The tables hang on RefrDefinition, which all objects share, so an
 * operation first makes its own fluid and concentration current through SelectOwnFluid; nested
 * calls then pass -1.0 to keep that concentration. A front-end failure is a flag to be tested
 * after the call and cleared while the kFailed sentinel is returned, so compound operations test
 * their inner results with IsFailed. What the tables cannot give directly, enthalpy from entropy
 * or pressure from density, is found by iteration.
 */
#include "properties/fluids/RefrObj003.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/ErrLog.h"
#include "base/UnitConstants.h"
#include "properties/PropertyFrontEnd.h"
#include "properties/fluids/RefrObjUnits.h"
#include "properties/tables/RefrPropertyDefinition.h"

namespace {

using namespace refrunits;

constexpr double kBtuPerLb = units::exact::kJPerKgPerBtuPerLbm;  // J/kg per Btu/lbm

// The front end works in C, kPa and J/kg. Callers give F when the unit is English and K otherwise,
// so 212 F and 373.15 K both become 100 C.
double FrontT(double T, int unit) { return English(unit) ? (T - 32.0) / 1.8 : T - 273.15; }
double FrontH(double h, int unit) { return English(unit) ? h * kBtuPerLb : h; }
double CallerT(double T, int unit) { return English(unit) ? T * 1.8 + 32.0 : T + 273.15; }
double CallerH(double h, int unit) { return English(unit) ? h / kBtuPerLb : h; }
// The factor is the kg/m3 in one lb/ft3: it multiplies a specific volume here, but divides a
// density in PropTXPth.
double CallerV(double v, int unit) { return English(unit) ? v * kLbPerFt3 : v; }

// Quality just inside the two-phase region.
double InsideDome(double X) { return X <= 0.0 ? 0.0001 : X >= 1.0 ? 0.9999 : X; }

// One built-in fluid: up to four accepted spellings with null in the unused places, the name
// stored in FluidName, and the code that selects the fluid in RefrDefinition. A row with four
// spellings has no null at its end, so a scan must also stop at the array size.
struct AliasRow {
    const char* names[4];
    const char* canonical;
    int code;
};

// Codes must differ between rows, because the code alone tells RefrDefinition which fluid is
// meant: R1234yf has 1234, so R1234ze takes 12341. The code of the last row is also what makes
// LetFluid switch on the concentration handling.
const AliasRow kAliases[] = {
    {{"R410A", "R410a", "R-410A", nullptr}, "R410A", 410},
    {{"R410A1", nullptr, nullptr, nullptr}, "R410A1", 4101},
    {{"R404a", "R404A", "R-404A", nullptr}, "R404A", 404},
    {{"504a", "R504A", "R-504A", "R-504"}, "R504A", 504},
    {{"R407c", "R407C", "R-407C", nullptr}, "R407C", 407},
    {{"R134a", "R134A", "R-134A", "R-134a"}, "R134A", 134},
    {{"R22", "R-22", nullptr, nullptr}, "R22", 22},
    {{"R32", "R-32", nullptr, nullptr}, "R32", 32},
    {{"R123", "R-123", nullptr, nullptr}, "R123", 123},
    {{"R600a", "R-600a", nullptr, nullptr}, "R600a", 600},
    {{"R290", "R-290", nullptr, nullptr}, "R290", 290},
    {{"R1234yf", "R-1234yf", "R-1234YF", "R1234YF"}, "R1234yf", 1234},
    {{"R1234ze", "R-1234ze", "R-1234ZE", "R1234ZE"}, "R1234ze", 12341},
    {{"R510a", "R510A", nullptr, nullptr}, "R510a", 510},
    {{"R512a", "R512A", nullptr, nullptr}, "R512a", 512},
    {{"R152a", "R152A", nullptr, nullptr}, "R152a", 152},
    {{"XL40", "R454A", nullptr, nullptr}, "XL40", 640},
    {{"L412", "R447A", nullptr, nullptr}, "L412", 9412},
    {{"L41z", "R447B", nullptr, nullptr}, "L41z", 9413},
    {{"N20b", nullptr, nullptr, nullptr}, "N20b", 9200},
    {{"R444B", nullptr, nullptr, nullptr}, "R444B", 9444},
    {{"DR55", "R452B", nullptr, nullptr}, "DR55", 9055},
    {{"R454B", "R454b", nullptr, nullptr}, "R454B", 454},
    {{"R455A", "R455a", nullptr, nullptr}, "R455A", 455},
    {{"DR3", nullptr, nullptr, nullptr}, "DR3", 9003},
    {{"DR93", nullptr, nullptr, nullptr}, "DR93", 9093},
    {{"ARM20b", nullptr, nullptr, nullptr}, "ARM20b", 9202},
    {{"ARM20a", nullptr, nullptr, nullptr}, "ARM20a", 9201},
    {{"ARM71a", nullptr, nullptr, nullptr}, "ARM71a", 9711},
    {{"CO2", nullptr, nullptr, nullptr}, "CO2", 744},
    {{"R407A", nullptr, nullptr, nullptr}, "R407A", 4071},
    {{"R1233ZDE", nullptr, nullptr, nullptr}, "R1233ZDE", 12331},
    {{"AMMONIA", nullptr, nullptr, nullptr}, "AMMONIA", 8001},
    {{"AMMONIAWATER", nullptr, nullptr, nullptr}, "AMMONIAWATER", RefrPropertyDefinition::kConcentrationFluidCode},
};

// A null result is no error: LetFluid then treats the name as a user fluid.
const AliasRow* FindAlias(const std::string& name) { return refrunits::FindAlias(kAliases, name); }

// Relative volume residual of a pressure search at fixed T [C] and quality.
struct VolumeSearch {
    double T = 0.0;
    // 0 keeps the search on the liquid side, 1 on the vapour side.
    double X = 0.0;
    // The residual divides by this value, so it must not be zero; TDtoTXP refuses a density that
    // is not positive before filling it in.
    double v = 0.0;  // [m3/kg]
};

double VolumeResidual(double P, void* context)
{
    // The context must point to a VolumeSearch. The pressure tried is in kPa, whatever the
    // caller's unit.
    const auto* s = static_cast<const VolumeSearch*>(context);
    const double v = PropertyTXPth(2, TXP{s->T, s->X, P}, false);
    // The sentinel tells RefrPropSecant that this pressure has no state, and clearing the flag
    // keeps it from spoiling the next trial.
    if (FrontFailed()) return Cleared();
    return (v - s->v) / s->v;
}

}  // namespace

// ---------------------------------------------------------------------------
// Search

int RefrPropSecant(double& xInOut, double lower, double upper, SecantResidual f, double tol, void* context)
{
    // Works on a copy: xInOut changes only on success, so after -1 the caller still has its start
    // value.
    double x = xInOut;
    double r = f(x, context);
    if (IsFailed(r)) return -1;
    if (std::fabs(r) <= tol) return 0;
    for (int iteration = 1; iteration <= 100; ++iteration) {
        // The slope comes from a forward step of 0.1 % of x. A start at zero has no such step and
        // is refused.
        double dx = 0.001 * std::fabs(x);
        if (dx == 0.0) return -1;
        // This trial point is not held to the limits, so a caller whose function changes character
        // at the upper limit has to start a little below it.
        double r1 = f(x + dx, context);
        if (IsFailed(r1)) return -1;
        double slope = (r1 - r) / dx;
        while (slope == 0.0) {
            // A residual that does not move gives no step to take.
            if (std::fabs(dx / x) > 0.5) return -1;
            // The step grows from 0.001 to 0.01, 0.1 and 1 times |x|. If even the last leaves the
            // residual unchanged, the search gives up.
            dx *= 10.0;
            r1 = f(x + dx, context);
            if (IsFailed(r1)) return -1;
            slope = (r1 - r) / dx;
        }
        const double previous = x;
        x -= r / slope;
        // A step past a limit is halved back towards the last point. With previous 100 and upper
        // 110, a step to 150 becomes 125, 112.5 and then 106.25.
        for (int k = 0; k < 20 && (x < lower || x > upper); ++k) x = (x + previous) / 2.0;
        r = f(x, context);
        // The same retreat for a point where the function has no value: the previous point had
        // one, so a shorter step may find one too.
        for (int k = 0; k < 20 && IsFailed(r); ++k) {
            x = (previous + x) / 2.0;
            r = f(x, context);
        }
        // A NaN passes the limit tests above, because comparisons with it are false; it is stopped
        // here.
        if (IsFailed(r) || !std::isfinite(x)) return -1;
        if (std::fabs(r) <= tol) {
            xInOut = x;
            return 0;
        }
    }
    return -1;
}

// Lowest temperature [C] at which the current set can give a single-phase state. Without a loaded
// liquid table the definition's own limit stands alone.
double SetLowestT(RefrPropertyDefinition& d)
{
    // A built-in fluid's definition row may reach below the tables the set
    // holds (CO2 stops at its triple point): the set's own liquid rows bound it.
    const Spline2d* liquid = d.Tables().subcooledPT;
    const double T = d.GetLowerSinglePhaseT();
    return liquid && liquid->IsLoaded() ? std::max(T, liquid->GetX2min()) : T;
}

// Finds h [J/kg] with s(P, h) = s, for P in kPa, s in J/kg K and upperT in C. Returns 0 with h
// set, -1 when the search finds no such state, and -2 when the start or a limit could not be
// looked up. After -2 the front-end error is still set and the caller must clear it.
int TableEnthalpyOfEntropy(double P, double s, double upperT, double& h)
{
    // At constant pressure dh = T ds, so at 300 K this tolerance leaves about 0.3 J/kg in h.
    constexpr double kTolerance = 0.001;  // J/kg K
    RefrPropertyDefinition& d = RefrDefinition;
    // s - target and T [K] at a trial h; false (the error cleared) when the
    // tables have no such state.
    auto evaluate = [&](double trial, double& r, double& T) {
        const TXP state = HPtoTXP(HP{trial, P});
        if (FrontFailed()) return Cleared(), false;
        r = PropertyTXPth(3, state, false) - s;
        if (FrontFailed()) return Cleared(), false;
        // The Newton step multiplies by this temperature, so it must be absolute; a value of zero
        // or less would stop the step or turn it round.
        T = state.T + 273.15;
        return std::isfinite(r) && T > 0.0;
    };
    const double start = PropertyTXPth(1, TXP{0.0, 1.0, P}, true);  // saturated vapour
    if (FrontFailed()) return -2;
    // The limits are looked up when a step first reaches towards them; most
    // searches need one of the two.
    double lower = 0.0, upper = 0.0, bubble = 0.0;
    int lowerStage = 0;  // 0 not looked up, 1 the usual limit, 2 the set's end
    // Moves the lower limit down by one stage. False means either that no stage is left or that a
    // lookup failed; the caller tells them apart by FrontFailed.
    auto widenLower = [&]() {
        double T = SetLowestT(d);
        // With a bubble point of 10 C and a set reaching to -60 C, the first limit lies at -30 C
        // and the second at -60 C. With a bubble point of -30 C the first would be -70 C, outside
        // the set, so -60 C is used at once.
        if (lowerStage == 0) {
            bubble = PropertyTXPth(0, TXP{upperT, 0.0, P}, true);
            if (FrontFailed()) return false;
            // Below the set the usual limit has no state: the set's end is the limit.
            if (bubble - 40.0 > T) T = bubble - 40.0, lowerStage = 1;
            else lowerStage = 2;
        } else if (lowerStage == 1) {
            lowerStage = 2;
        } else {
            return false;
        }
        // Where the set holds no liquid at P, the saturated liquid ends it.
        const bool saturated = T >= bubble;
        lower = PropertyTXPth(1, TXP{saturated ? 0.0 : T, 0.0, P}, saturated);
        return !FrontFailed();
    };
    bool upperKnown = false;
    double x = start, r = 0.0, T = 0.0;
    if (!evaluate(x, r, T)) return -1;
    // Entropy rises with enthalpy at constant pressure, so a negative residual marks an h that is
    // too low and a positive one an h that is too high. The two close in on the answer.
    double below = -HUGE_VAL, above = HUGE_VAL;  // trial h of negative and positive residuals
    for (int iteration = 0; iteration < 100; ++iteration) {
        if (std::fabs(r) <= kTolerance) {
            h = x;
            return 0;
        }
        if (r < 0.0) below = x; else above = x;
        // Newton's step with the exact slope ds/dh = 1/T, which saves a second table lookup: 10
        // J/kg K too much at 300 K lowers h by 3000 J/kg.
        double next = x - r * T;
        if (next < x) {
            // The first downward step looks the limit up. It is widened only when the search
            // already stands on it and still wants to go lower.
            while (lowerStage == 0 || (next < lower && x <= lower && lowerStage < 2)) {
                if (!widenLower()) return FrontFailed() ? -2 : -1;
            }
            // The limit itself is tried once; wanting to go below it after that means the entropy
            // is outside the tables.
            if (next < lower) {
                if (x <= lower) return -1;  // below the set's range
                next = lower;
            }
        } else {
            if (!upperKnown) {
                // The highest enthalpy allowed, that of vapour at upperT, is looked up once and
                // only if a step goes upwards.
                upper = PropertyTXPth(1, TXP{upperT, 1.0, P}, false);
                if (FrontFailed()) return -2;
                upperKnown = true;
            }
            if (next > upper) {
                if (x >= upper) return -1;  // above the vapour at upperT
                next = upper;
            }
        }
        // A step that leaves the bracket is replaced by its midpoint, which keeps kinks in the
        // tables from making the search swing to and fro. The negated test also catches a NaN.
        if (!(next > below && next < above)) next = 0.5 * (below + above);
        x = next;
        if (!evaluate(x, r, T)) return -1;
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Fluid selection

RefrObj003::RefrObj003() { Kind = 2; }

// Selects the fluid in RefrDefinition and copies its critical point. 0 means both worked;
// otherwise the critical values are kFailed.
int RefrObj003::LetFluid(const std::string& name)
{
    // Reset first, so that a fluid chosen after AMMONIAWATER does not inherit its concentration
    // handling.
    ConcentrationDependent = false;
    int status = 0;
    if (const AliasRow* row = FindAlias(name)) {
        FluidName = row->canonical;
        RefrigerantCode = row->code;
        if (row->code == RefrPropertyDefinition::kConcentrationFluidCode) {
            ConcentrationDependent = true;
            SetupKind = RefrPropertyDefinition::kConcentrationFluidCode;
            // Marks that no concentration has been given: LetConcentration leaves the definition's
            // value alone while this is negative, and the first valid concentration is sure to
            // differ by more than its threshold.
            LastConcentration = -100.0;
        }
        status = RefrDefinition.LetRefrigerant(RefrigerantCode, Folder);
    } else {
        // A user fluid's name becomes a folder and file name of its tables.
        if (!IsSafeFluidName(name)) {
            // Refused before UserFluidCode, so the name does not enter the shared list. Code 0
            // makes later operations fail in SelectOwnFluid instead of answering for the fluid
            // selected before.
            HXErrLog.RaiseError("RefrObj003::LetFluid", "fluid name unfit for a file name: " + name);
            RefrigerantCode = 0;
            CriticalPressure = CriticalTemperature = kFailed;
            return -1;
        }
        RefrigerantCode = UserFluidCode(name);
        status = RefrDefinition.LetRefrigerant(RefrigerantCode, Folder);
    }
    if (!TakeCriticalPoint(status)) {
        CriticalPressure = CriticalTemperature = kFailed;
        // The selection can report success while the definition holds another fluid; that must not
        // look like success to the caller.
        if (status == 0) status = -1;
    }
    return status;
}

// The code is the first user code plus the name's place in the shared list, so the third name gets
// the first code plus 2. Objects using the same spelling share a code; removing or reordering
// names would change the codes that objects already hold.
int RefrObj003::UserFluidCode(const std::string& name)
{
    std::vector<std::string>& users = RefrDefinition.UserFluidNames();
    auto it = std::find(users.begin(), users.end(), name);
    if (it == users.end()) it = users.insert(users.end(), name);
    return RefrPropertyDefinition::kFirstUserCode + static_cast<int>(it - users.begin());
}

// On false the critical fields are left as they were; LetFluid then overwrites them.
bool RefrObj003::TakeCriticalPoint(int status)
{
    // After a failed selection the definition holds another fluid: its data
    // must not pass for this one's.
    if (status != 0 || RefrDefinition.GetRefType() != RefrigerantCode) return false;
    CriticalPressure = RefrDefinition.GetCriticalPressure();
    CriticalTemperature = RefrDefinition.GetCriticalTemperature();
    return true;
}

int RefrObj003::Initialize(const std::string& name, int) { return LetFluid(name); }

// The concentration is a fraction, while the definition takes per cent: 0.3 is stored there as 30.
// A negative value means keep the last one.
void RefrObj003::LetConcentration(const std::string&, double concentration)
{
    if (RefrigerantCode == 0) return;
    if (ConcentrationDependent) {
        // The comparison is with the last accepted value: after 0.300, a call with 0.3005 changes
        // nothing and one with 0.302 is taken.
        if (concentration >= 0.0 && std::fabs(concentration - LastConcentration) > 0.001)
            LastConcentration = concentration;
        // Re-applied every time: another object may have moved the
        // definition's concentration since.
        if (LastConcentration >= 0.0) RefrDefinition.Concentration = LastConcentration * 100.0;
    }
    // Cheap when the fluid is current already: nothing is loaded again.
    RefrDefinition.LetRefrigerant(RefrigerantCode, Folder);
}

// LetConcentration does not pass on the status of the selection, so success is judged by the fluid
// the definition now holds.
bool RefrObj003::SelectOwnFluid(double concentration)
{
    LetConcentration("", concentration);
    if (RefrigerantCode != 0 && RefrDefinition.GetRefType() == RefrigerantCode) return true;
    HXErrLog.RaiseError("RefrObj003", RefrigerantCode == 0 ? "no fluid selected" : "fluid could not be made current");
    return false;
}

// ---------------------------------------------------------------------------
// Properties at a state

double RefrObj003::PropTXPth(int code, TXP state, const std::string&, int unit, bool saturatedOnly,
                             double concentration, int)
{
    if (!SelectOwnFluid(concentration)) return Cleared();
    const TXP s{FrontT(state.T, unit), state.X, ToKPa(unit, state.P)};
    const double r = ::PropertyTXPth(code, s, saturatedOnly);
    if (FrontFailed()) return Cleared();
    const bool e = English(unit);
    // The code decides the conversion: 0 temperature, 1 and 4 scaled as enthalpy, 2 specific
    // volume, 3 entropy, 5 density, 6 pressure. A new code needs its own case, or its result is
    // dropped as kFailed.
    switch (code) {
    case 0: return CallerT(r, unit);
    case 1:
    case 4: return CallerH(r, unit);
    case 2: return CallerV(r, unit);
    case 3: return e ? r / kBtuPerLbR : r;
    case 5: return e ? r / kLbPerFt3 : r;
    case 6: return FromKPa(unit, r);
    default: return kFailed;
    }
}

double RefrObj003::PropTXPtr(int code, TXP state, const std::string&, int unit, bool saturatedOnly,
                             double concentration, int)
{
    if (!SelectOwnFluid(concentration)) return Cleared();
    const TXP s{FrontT(state.T, unit), state.X, ToKPa(unit, state.P)};
    const double r = ::PropertyTXPtr(code, s, saturatedOnly);
    if (FrontFailed()) return Cleared();
    // The factor depends on the transport property, so the code goes along; results in other units
    // pass unchanged.
    return English(unit) ? EnglishTransport(code, r) : r;
}

double RefrObj003::PStoH(const std::string&, double P, double s, int unit, double concentration, int)
{
    if (!SelectOwnFluid(concentration)) return Cleared();
    const double Pk = ToKPa(unit, P);
    double h = 0.0;
    // The search runs in J/kg K and may go up to vapour at 180 C; an entropy beyond that gives
    // kFailed.
    const int status = TableEnthalpyOfEntropy(Pk, English(unit) ? s * kBtuPerLbR : s, 180.0, h);
    // Limits from failed lookups would steer the search anywhere.
    if (status == -2) return Cleared();
    // Status -1 comes with no front-end error set, so there is nothing to clear.
    if (status != 0) return kFailed;
    return CallerH(h, unit);
}

double RefrObj003::PXtoH(const std::string&, double P, double X, int unit, double concentration, int)
{
    if (!SelectOwnFluid(concentration)) return Cleared();
    // Pressure and quality fix the state, so the temperature is passed as 0. InsideDome turns a
    // quality of 0 into 0.0001 and 1 into 0.9999, so saturated values are read from just within
    // the two-phase region; qualities outside 0 to 1 are pulled in likewise.
    const double h = ::PropertyTXPth(1, TXP{0.0, InsideDome(X), ToKPa(unit, P)}, false);
    if (FrontFailed()) return Cleared();
    return CallerH(h, unit);
}

double RefrObj003::TXtoP(const std::string&, double T, double X, int unit, double concentration, int)
{
    if (!SelectOwnFluid(concentration)) return Cleared();
    // Here temperature and quality fix the state, and code 6 asks for the pressure that belongs to
    // them.
    const double p = ::PropertyTXPth(6, TXP{FrontT(T, unit), InsideDome(X), 0.0}, false);
    if (FrontFailed()) return Cleared();
    return FromKPa(unit, p);
}

double RefrObj003::PTtoV(const std::string&, double P, double T, int unit, double concentration, int)
{
    if (!SelectOwnFluid(concentration)) return Cleared();
    const double Pk = ToKPa(unit, P);
    const double Tc = FrontT(T, unit);
    const double Td = ::PropertyTXPth(0, TXP{Tc, 1.0, Pk}, false);
    const double Tb = ::PropertyTXPth(0, TXP{Tc, 0.0, Pk}, false);
    if (FrontFailed()) return Cleared();
    // Kept when bubble, dew and given temperature coincide, as for a pure fluid exactly at
    // saturation: it counts as vapour. With a glide the quality is interpolated, so 12 C between a
    // bubble point of 10 C and a dew point of 15 C gives 0.4.
    double X = 1.0;
    if (Tc > Td)
        X = 1.0;
    else if (Tc < Tb)
        X = 0.0;
    else if (Td > Tb)
        X = (Tc - Tb) / (Td - Tb);
    const double v = ::PropertyTXPth(2, TXP{Tc, X, Pk}, false);
    if (FrontFailed()) return Cleared();
    return CallerV(v, unit);
}

double RefrObj003::PHtoV(const std::string&, double P, double h, int unit, double concentration, int)
{
    if (!SelectOwnFluid(concentration)) return Cleared();
    const TXP state = ::HPtoTXP(HP{FrontH(h, unit), ToKPa(unit, P)});
    if (FrontFailed()) return Cleared();
    const double v = ::PropertyTXPth(2, state, false);
    if (FrontFailed()) return Cleared();
    return CallerV(v, unit);
}

double RefrObj003::PXtoV(const std::string&, double P, double X, int unit, double concentration, int)
{
    if (!SelectOwnFluid(concentration)) return Cleared();
    const double v = ::PropertyTXPth(2, TXP{0.0, InsideDome(X), ToKPa(unit, P)}, false);
    if (FrontFailed()) return Cleared();
    return CallerV(v, unit);
}

double RefrObj003::PXtoT(const std::string&, double P, double X, int unit, double concentration, int)
{
    if (!SelectOwnFluid(concentration)) return Cleared();
    const double Pk = ToKPa(unit, P);
    // There is no saturation temperature from the critical pressure upwards, so the critical
    // temperature is returned for any quality. Superheat in PSupSubtoH is then counted from it.
    if (Pk >= RefrDefinition.GetCriticalPressure()) {
        const double Tc = RefrDefinition.GetCriticalTemperature();
        return FromKelvin(unit, Tc);
    }
    const double T = ::PropertyTXPth(0, TXP{0.0, InsideDome(X), Pk}, false);
    if (FrontFailed()) return Cleared();
    return CallerT(T, unit);
}

double RefrObj003::PHtoT(const std::string&, double P, double h, int unit, double concentration, int)
{
    if (!SelectOwnFluid(concentration)) return Cleared();
    const TXP state = ::HPtoTXP(HP{FrontH(h, unit), ToKPa(unit, P)});
    if (FrontFailed()) return Cleared();
    return CallerT(state.T, unit);
}

double RefrObj003::PHtoX(const std::string&, double P, double h, int unit, double concentration, int)
{
    if (!SelectOwnFluid(concentration)) return Cleared();
    const TXP state = ::HPtoTXP(HP{FrontH(h, unit), ToKPa(unit, P)});
    if (FrontFailed()) return Cleared();
    // PHtoSupSub relies on this value being 0 or less for liquid and 1 or more for vapour.
    return state.X;
}

double RefrObj003::PTtoHvap(const std::string&, double P, double T, double, int unit, double concentration, int)
{
    if (!SelectOwnFluid(concentration)) return Cleared();
    // Quality 1 asks for the vapour side whatever the temperature. The volume argument of the
    // interface is not needed by the tables.
    const double h = ::PropertyTXPth(1, TXP{FrontT(T, unit), 1.0, ToKPa(unit, P)}, false);
    if (FrontFailed()) return Cleared();
    return CallerH(h, unit);
}

double RefrObj003::PTtoHliq(const std::string&, double P, double T, int unit, double concentration, int)
{
    if (!SelectOwnFluid(concentration)) return Cleared();
    const double h = ::PropertyTXPth(1, TXP{FrontT(T, unit), 0.0, ToKPa(unit, P)}, false);
    if (FrontFailed()) return Cleared();
    return CallerH(h, unit);
}

double RefrObj003::PHtoTliq(const std::string& name, double P, double h, int unit, double, int)
{
    // HPtoTXP finds the phase from h and P, so liquid needs no route of its own.
    return PHtoT(name, P, h, unit, -1.0, 0);
}

double RefrObj003::PHtoSupSub(const std::string& name, double P, double h, int unit, double concentration, int)
{
    if (!SelectOwnFluid(concentration)) return Cleared();
    // Above the critical pressure there is no dome to measure from, so the result is the
    // temperature itself, not a difference.
    if (ToKPa(unit, P) > RefrDefinition.GetCriticalPressure()) return PHtoT(name, P, h, unit, -1.0, 0);
    const double X = PHtoX(name, P, h, unit, -1.0, 0);
    if (IsFailed(X)) return kFailed;
    // Inside the dome the result is the negated quality, so X = 0.3 gives -0.3. Subcooling and
    // superheat are both returned as positive differences, so the sign tells only two-phase from
    // single-phase.
    if (X > 0.0 && X < 1.0) return -X;
    // A failed inner value must not turn into a plausible difference.
    if (X <= 0.0) {
        const double Tb = PXtoT(name, P, 0.0, unit, -1.0, 0);
        const double T = PHtoTliq(name, P, h, unit, -1.0, 0);
        return IsFailed(Tb) || IsFailed(T) ? kFailed : Tb - T;
    }
    const double T = PHtoT(name, P, h, unit, -1.0, 0);
    const double Td = PXtoT(name, P, 1.0, unit, -1.0, 0);
    return IsFailed(Td) || IsFailed(T) ? kFailed : T - Td;
}

double RefrObj003::PSupSubtoH(const std::string& name, double P, double supSub, int unit, double concentration,
                              int)
{
    // The concentration first, so that the dew temperature is that of the
    // fluid asked for.
    if (!SelectOwnFluid(concentration)) return Cleared();
    if (supSub > 0.0) {
        const double Tv = PXtoT(name, P, 1.0, unit, -1.0, 0);
        if (IsFailed(Tv)) return kFailed;
        const double T = Tv + supSub;
        // PTtoHvap of this class does not read the volume, but a state without one ends the call
        // here.
        const double v = PTtoV(name, P, T, unit, -1.0, 0);
        if (IsFailed(v)) return kFailed;
        return PTtoHvap(name, P, T, v, unit, -1.0, 0);
    }
    // From 0 down to -1 the argument is a negated quality, as PHtoSupSub returns it: -0.25 means X
    // = 0.25. Anything lower is refused.
    if (supSub >= -1.0) return PXtoH(name, P, -supSub, unit, -1.0, 0);
    return kFailed;
}

// ---------------------------------------------------------------------------
// Saturated properties

int RefrObj003::PtoSatTransport(const std::string&, double P, double& muLiquid, double& muVapour,
                                double& kLiquid, double& kVapour, double& cpLiquid, double& cpVapour, int unit,
                                double concentration)
{
    // Set before anything can fail, so an early return leaves no old values in the caller's
    // variables.
    muLiquid = muVapour = kLiquid = kVapour = cpLiquid = cpVapour = kFailed;
    if (!SelectOwnFluid(concentration)) {
        Cleared();
        return -1;
    }
    // A pressure above the tables' limit is answered with the values at that limit, not with a
    // failure.
    const double Pk = std::min(ToKPa(unit, P), RefrDefinition.GetUpperPressure(2));
    return TableSaturatedTransport(Pk, unit, muLiquid, muVapour, kLiquid, kVapour, cpLiquid, cpVapour) ? 0 : -1;
}

int RefrObj003::TtoSatLiqTransport(const std::string& name, double T, double& muLiquid, double& kLiquid,
                                   double& cpLiquid, int unit, double concentration)
{
    muLiquid = kLiquid = cpLiquid = kFailed;
    if (!SelectOwnFluid(concentration)) {
        Cleared();
        return -1;
    }
    const double TK = ToKelvin(unit, T);
    // Unit 1 means K and kPa, so the pressure can be compared with the table limit directly. The
    // caller's unit is used again only for the results.
    const double Pb = TXtoP(name, TK, 0.0, 1, -1.0, 0);
    if (IsFailed(Pb)) return -1;
    const double Pt = std::min(Pb, RefrDefinition.GetUpperPressure(2));
    return TableLiquidTransport(Pt, unit, muLiquid, kLiquid, cpLiquid) ? 0 : -1;
}

int RefrObj003::PtoSatProps(const std::string& name, double P, double& vLiquid, double& vVapour,
                            double& hLiquid, double& hLatent, double& hVapour, int unit, double concentration)
{
    vLiquid = vVapour = hLiquid = hLatent = hVapour = kFailed;
    if (!SelectOwnFluid(concentration)) {
        Cleared();
        return -1;
    }
    vVapour = PXtoV(name, P, 1.0, unit, -1.0, 0);
    hVapour = PXtoH(name, P, 1.0, unit, -1.0, 0);
    vLiquid = PXtoV(name, P, 0.0, unit, -1.0, 0);
    hLiquid = PXtoH(name, P, 0.0, unit, -1.0, 0);
    // The inner calls have cleared their failures: the sentinels tell.
    if (IsFailed(hVapour) || IsFailed(hLiquid)) {
        hLatent = kFailed;
        return -1;
    }
    hLatent = hVapour - hLiquid;
    // If only a volume failed, the status is -1 although the enthalpies and the latent heat have
    // been filled in.
    if (IsFailed(vVapour) || IsFailed(vLiquid) || FrontFailed()) return -1;
    return 0;
}

double RefrObj003::MolarMass()
{
    if (!SelectOwnFluid(-1.0)) return Cleared();
    return RefrDefinition.GetMolarMass();
}

// ---------------------------------------------------------------------------
// State of a density and a temperature

TXP RefrObj003::TDtoTXP(double density, double T, const std::string& name, int unit, double concentration, int)
{
    // Only T and P carry the sentinel; X is a plain 0, so a caller must not judge success by the
    // quality.
    const TXP failed{kFailed, 0.0, kFailed};
    if (!SelectOwnFluid(concentration)) {
        Cleared();
        return failed;
    }
    // Written as a negation so that a NaN is refused too.
    if (!(density > 0.0)) {
        HXErrLog.RaiseError("RefrObj003::TDtoTXP", "density not above zero");
        return failed;
    }
    // Both saturation volumes are taken at the given temperature, each at its own pressure,
    // because a mixture's dew and bubble pressures differ.
    const double Pd = TXtoP(name, T, 1.0, unit, -1.0, 0);
    const double vv = IsFailed(Pd) ? kFailed : PXtoV(name, Pd, 1.0, unit, -1.0, 0);
    const double Pb = TXtoP(name, T, 0.0, unit, -1.0, 0);
    const double vl = IsFailed(Pb) ? kFailed : PXtoV(name, Pb, 0.0, unit, -1.0, 0);
    if (IsFailed(vv) || IsFailed(vl)) return failed;
    const double v = 1.0 / density;

    // Volume is linear in quality between the two ends: with vl = 0.001, vv = 0.051 and v = 0.011,
    // X is 0.2. Pressure is interpolated the same way, so Pb = 1000 and Pd = 950 give 990.
    // Everything here stays in the caller's units.
    if (v >= vl && v < vv) {
        const double X = (v - vl) / (vv - vl);
        return TXP{T, X, Pb + (Pd - Pb) * X};
    }

    VolumeSearch search;
    search.T = FrontT(T, unit);
    // From here the search works in C, kPa and m3/kg, so an English density is converted before it
    // is inverted.
    search.v = 1.0 / (English(unit) ? density * kLbPerFt3 : density);
    double lower = 0.0;
    double upper = 0.0;
    double P = 0.0;
    if (v >= vv) {
        search.X = 1.0;
        lower = RefrDefinition.GetLowerPressure(3);
        // Twice the dew volume starts the search at half the dew pressure. At the cap, the slope
        // trial of RefrPropSecant reaches 0.998 x 1.001 = 0.999 of the dew pressure, still below
        // it.
        upper = ToKPa(unit, Pd);
        // Ideal-gas start, kept just below the dew pressure so that the
        // first trial step stays on the vapour side.
        P = std::clamp(upper * vv / v, lower, upper * 0.998);
    } else {
        search.X = 0.0;
        lower = ToKPa(unit, Pb);
        upper = RefrDefinition.GetUpperPressure(3);
        // Liquid hardly changes volume with pressure, so the density gives no useful first guess;
        // the search starts 1 % above the bubble pressure.
        P = std::clamp(lower * 1.01, lower, upper);
    }
    // The residual is relative, so the volume is matched to within 0.1 %.
    if (RefrPropSecant(P, lower, upper, VolumeResidual, 0.001, &search) != 0) return failed;
    return TXP{T, search.X, FromKPa(unit, P)};
}
