/*
 * Answers questions about moist air, or about the selected coolant in coolant mode, from tables
 * first and from the outside library when a lookup fails. A property function puts the table read
 * and the library call in two lambdas, and WithFallback chooses by the error flag in HXErrLog.
 * State functions turn a pair such as (h, RH) into (T, RH) by direct lookup or by running Zbrent
 * over a residual that calls the property functions. The chain shares that flag, so it, not the
 * returned number, tells whether an answer holds. Pressure and coolant must be loaded first.
 */
#include "properties/aircoolant/WairPropertyFunctions.h"

#include <algorithm>
#include <cmath>

#include "base/ErrLog.h"
#include "base/ProgramState.h"
#include "numerics/RootFinders.h"
#include "properties/aircoolant/CoolantPropertyDefinition.h"
#include "properties/EnglishSIConversions.h"
#include "properties/aircoolant/OutsideLibProperties.h"
#include "properties/aircoolant/Psychrometrics.h"
#include "properties/aircoolant/WairPropertyDefinition.h"

using TableFile::Format;

namespace {

// For SatWairHtoT this is also a possible temperature in degC, so a caller has to test the flag
// and not the value.
constexpr double kFailedLookup = -1.0;
// Returned by saturated-air functions in coolant mode, without raising the flag.
constexpr double kNoCoolantValue = -9999.0;
// The coolant fall-back is evaluated at this pressure [psia].
constexpr double kCoolantPsia = 14.6;

bool Failed() { return HXErrLog.ErrFlag != 0; }
bool CoolantMode() { return CoolantDefinition.IsCoolantMode(); }
// Ids 1 to 6 have tables by concentration and temperature; any other id is read from the water
// table, where the concentration plays no part.
bool SolutionSelected()
{
    const int id = CoolantDefinition.GetLoadedId();
    return id >= 1 && id <= 6;
}
// RH is a fraction: 55 given for 55 % would silently be looked up as 0.999.
double ClampRH(double RH) { return std::clamp(RH, 0.05, 0.999); }
double PatmPsia() { return KPAtoPSI(WairDefinition.GetPatm()); }

// A moist-air table value, blended between the two bracketing pressures.
double Blend2(Spline2d* WairTableSet::*role, int property, double x1, double x2)
{
    const double lower = (WairDefinition.Lower().*role)->Value(property, x1, x2);
    // With the flag up the lower value goes back unblended; the caller must look at the flag
    // before using it.
    if (!WairDefinition.BlendsTwoSets() || Failed()) return lower;
    const double upper = (WairDefinition.Upper().*role)->Value(property, x1, x2);
    return WairDefinition.BlendByPressure(lower, upper);
}

double Blend1(Spline1d* WairTableSet::*role, int property, double x)
{
    const double lower = (WairDefinition.Lower().*role)->Value(property, x);
    if (!WairDefinition.BlendsTwoSets() || Failed()) return lower;
    const double upper = (WairDefinition.Upper().*role)->Value(property, x);
    return WairDefinition.BlendByPressure(lower, upper);
}

// Property of the selected coolant by temperature: its solution table at
// (concentration, T) or the water table at T.
double CoolantByT(int property, double T, double concentration)
{
    if (SolutionSelected()) return CoolantDefinition.SolutionByT().Value(property, concentration, T);
    return CoolantDefinition.WaterByT().Value(property, T);
}

using Converter = double (*)(double);
double AsGiven(double v) { return v; }

// The failed lookup's own row, then the clearing row of the fall-back.
void ReportAndClear(const char* location, const char* message)
{
    // Raise first, clear second: the row gets logged, yet the flag is down when the fall-back
    // starts, so a flag seen afterwards comes from the fall-back itself.
    HXErrLog.RaiseError(location, message);
    HXErrLog.ClearError("backup using ext dll", "");
}

// The library's answer in SI. A failed call is not a value: the flag is set
// again and the sentinel comes back unconverted.
double LibraryAnswer(double english, Converter convert, const char* location)
{
    // Tested before the conversion, because a converted sentinel would no longer equal either
    // constant. Both kinds of failure leave here as kOutsideLibFailed.
    if (english == kOutsideLibFailed || english == kUnknownSelector) {
        HXErrLog.RaiseError(location, "backup using ext dll failed");
        return kOutsideLibFailed;
    }
    return convert(english);
}

// `kind` tells the library what x is: 1 for RH, 2 for the humidity ratio. The selectors used here
// are 2 cp, 3 enthalpy, 7 humidity ratio, 8 RH, 9 wet bulb and 10 dew point.
double AirLibrary(double T, double x, int selector, int kind, Converter convert, const char* location)
{
    return LibraryAnswer(MoistAirProperty(CtoF(T), x, PatmPsia(), selector, kind), convert, location);
}

double CoolantLibrary(double T, double concentration, int selector, Converter convert, const char* location)
{
    // Loaded ids start at 0 and the library's at 1, so loaded id 2 is asked for as 3.
    const int id = CoolantDefinition.GetLoadedId() + 1;
    return LibraryAnswer(CoolantProperty(CtoF(T), concentration, kCoolantPsia, id, selector), convert, location);
}

// The common pattern: the table value, or, when the lookup failed (or gave
// 0 or below where that cannot be), the rows and the fall-back.
template <class Table, class Fallback>
double WithFallback(const char* location, const char* message, bool mustBePositive, Table table, Fallback fallback)
{
    const double value = table();
    // Written as a negated comparison so that NaN fails too. A cp of -3 goes to the fall-back even
    // with the flag down, while an enthalpy of -3 is a valid answer and passes with mustBePositive
    // false.
    if (Failed() || (mustBePositive && !(value > 0.0))) {
        ReportAndClear(location, message);
        return fallback();
    }
    return value;
}

// A saturated-air lookup: no fall-back, the flag stays set on failure.
template <class Table>
double Saturated(const char* location, Table table)
{
    const double value = table();
    if (Failed()) {
        // Adds a row under the caller's name on top of the table's own error, so the log shows
        // which function was asked.
        HXErrLog.RaiseError(location, "");
        return kFailedLookup;
    }
    return value;
}

double CpToSI(double v) { return OutsideLibUnits::CpToSI(v); }
double HToSI(double v) { return OutsideLibUnits::HToSI(v); }
double TToSI(double v) { return OutsideLibUnits::TemperatureToSI(v); }
double ViscosityToSI(double v) { return OutsideLibUnits::ViscosityToSI(v); }
double ConductivityToSI(double v) { return OutsideLibUnits::ConductivityToSI(v); }
// The library gives specific volume for selector 1, so this conversion also has to invert it.
double DensityToSI(double v) { return OutsideLibUnits::DensityFromVolumeToSI(v); }

// Screens the targets of the root searches: a NaN target would make each residual NaN, and no sign
// change could be found.
bool FiniteInputs(const char* location, double a, double b)
{
    if (std::isfinite(a) && std::isfinite(b)) return true;
    HXErrLog.RaiseError(location, Format("not a number (%lf,%lf)", a, b));
    return false;
}

// W(-50 degC) of saturated air, the lower end of the humidity ratios that
// have a dew point in the tables. It depends on the atmospheric pressure, so
// it is kept for the pressure (and bracket pick) at which it was computed.
struct SatW50Cache {
    bool valid = false;
    double patm = 0.0;
    unsigned pick = 0;
    double value = 0.0;
};
SatW50Cache satW50;
// Defined for its initialiser, which registers at start-up a reset that invalidates the cached
// value.
const int kResetSatW50 = RegisterStateReset([] { satW50 = SatW50Cache{}; });

}  // namespace

double SatWairW50()
{
    // Exact comparison is right here, since the stored pressure is a copy of the definition's own
    // value; the smallest change of pressure forces a new lookup.
    if (satW50.valid && satW50.patm == WairDefinition.GetPatm() && satW50.pick == WairDefinition.GetPickCount())
        return satW50.value;
    const double value = SatWairW(-50.0);
    // A failed lookup is not kept, so the next call tries again.
    if (!Failed()) satW50 = SatW50Cache{true, WairDefinition.GetPatm(), WairDefinition.GetPickCount(), value};
    return value;
}

namespace {

// Limits a result, not a lookup input, and so allows full saturation: 1.03 becomes 1.0, while
// ClampRH would give 0.999. T is left alone.
TPPair LimitRH(TPPair tp)
{
    tp.RH = std::clamp(tp.RH, 0.05, 1.0);
    return tp;
}

}  // namespace

// ---------------------------------------------------------------------------
// Property functions

double CPwair(double T, double x)
{
    if (CoolantMode())
        return WithFallback("CPwair", "wair.Cp", true, [&] { return CoolantByT(2, T, x); },
                            [&] { return CoolantLibrary(T, x, 2, CpToSI, "CPwair"); });
    // The limited RH goes to the table and to the library alike, so both answer for the same
    // state. In coolant mode x is a concentration and is not limited.
    const double RH = ClampRH(x);
    return WithFallback("CPwair", "wair.Cp", true, [&] { return Blend2(&WairTableSet::byRH, 2, T, RH); },
                        [&] { return AirLibrary(T, RH, 2, 1, CpToSI, "CPwair"); });
}

double CPwairTW(double T, double W)
{
    // Rows are logged under CPwair here as well; only the message wair.CpTW tells the two
    // functions apart.
    if (CoolantMode())
        return WithFallback("CPwair", "wair.CpTW", true, [&] { return CoolantByT(2, T, W); },
                            [&] { return CoolantLibrary(T, W, 2, CpToSI, "CPwair"); });
    return WithFallback("CPwair", "wair.CpTW", true, [&] { return Blend2(&WairTableSet::byW, 3, T, W); },
                        [&] { return AirLibrary(T, W, 2, 2, CpToSI, "CPwair"); });
}

double WairHumidityRatio(double T, double RH)
{
    // In coolant mode the second number of a state is the concentration, which is handed back
    // unchanged.
    if (CoolantMode()) return RH;
    const double rh = ClampRH(RH);
    return WithFallback("WairHumidityRatio", "", false, [&] { return Blend2(&WairTableSet::byRH, 3, T, rh); },
                        [&] { return AirLibrary(T, rh, 7, 1, AsGiven, "WairHumidityRatio"); });
}

double WairH(double T, double x)
{
    if (CoolantMode())
        return WithFallback("WairH", "", false, [&] { return CoolantByT(0, T, x); },
                            [&] { return CoolantLibrary(T, x, 3, HToSI, "WairH"); });
    const double RH = ClampRH(x);
    // Zero and negative enthalpies are valid in cold air, so only the flag can send this to the
    // library.
    return WithFallback("WairH", "", false, [&] { return Blend2(&WairTableSet::byRH, 4, T, RH); },
                        [&] { return AirLibrary(T, RH, 3, 1, HToSI, "WairH"); });
}

double WairHTW(double T, double W)
{
    if (CoolantMode())
        return WithFallback("WairHTW", "", false, [&] { return CoolantByT(0, T, W); },
                            [&] { return CoolantLibrary(T, W, 3, HToSI, "WairHTW"); });
    return WithFallback("WairHTW", "", false, [&] { return Blend2(&WairTableSet::byW, 4, T, W); },
                        [&] { return AirLibrary(T, W, 3, 2, HToSI, "WairHTW"); });
}

double WairDewP(double T, double x)
{
    // The coolant's last table column; the fall-back is the moist-air one in
    // either mode.
    if (CoolantMode())
        return WithFallback("WairDewP", "", false, [&] { return CoolantByT(5, T, x); },
                            [&] { return AirLibrary(T, x, 10, 1, TToSI, "WairDewP"); });
    const double RH = ClampRH(x);
    return WithFallback("WairDewP", "", false, [&] { return Blend2(&WairTableSet::byRH, 1, T, RH); },
                        [&] { return AirLibrary(T, RH, 10, 1, TToSI, "WairDewP"); });
}

double WairWetB(double T, double RH)
{
    if (CoolantMode()) return T;
    const double rh = ClampRH(RH);
    return WithFallback("WairWetB", "", false, [&] { return Blend2(&WairTableSet::byRH, 0, T, rh); },
                        [&] { return AirLibrary(T, rh, 9, 1, TToSI, "WairWetB"); });
}

double SatWairH(double T)
{
    if (CoolantMode()) return kNoCoolantValue;
    return Saturated("SatWairH", [&] { return Blend1(&WairTableSet::satByT, 1, T); });
}

double SatWairW(double T)
{
    // Coolant mode gives 1.0 here, not the -9999 of the other saturated-air functions.
    if (CoolantMode()) return 1.0;
    return Saturated("SatWairW", [&] { return Blend1(&WairTableSet::satByT, 0, T); });
}

double SatWairHtoT(double h)
{
    if (CoolantMode()) return kNoCoolantValue;
    // Reads the inverse table, keyed by enthalpy: column 0 is the saturation temperature, column 1
    // the humidity ratio.
    return Saturated("SatWairHtoT", [&] { return Blend1(&WairTableSet::satByH, 0, h); });
}

double SatWairHtoW(double h)
{
    if (CoolantMode()) return kNoCoolantValue;
    return Saturated("SatWairHtoW", [&] { return Blend1(&WairTableSet::satByH, 1, h); });
}

// The coolant transport functions serve the selected coolant whatever the
// mode byte says.
double CoolantVisc(double T, double concentration)
{
    return WithFallback("CoolantVisc", "", true, [&] { return CoolantByT(4, T, concentration); },
                        [&] { return CoolantLibrary(T, concentration, 4, ViscosityToSI, "CoolantVisc"); });
}

double CoolantConductance(double T, double concentration)
{
    return WithFallback("CoolantConductance", "", true, [&] { return CoolantByT(3, T, concentration); },
                        [&] { return CoolantLibrary(T, concentration, 5, ConductivityToSI, "CoolantConductance"); });
}

double CoolantDensity(double T, double concentration)
{
    return WithFallback("CoolantDensity", "", true, [&] { return CoolantByT(1, T, concentration); },
                        [&] { return CoolantLibrary(T, concentration, 1, DensityToSI, "CoolantDensity"); });
}

// ---------------------------------------------------------------------------
// State functions

TPPair TWtoTP(double T, double W)
{
    if (CoolantMode()) return TPPair{T, W};
    TPPair tp{T, 0.0};
    // RH is not limited here; WHtoTP_Loc does that for its own result. If the library fails too,
    // RH holds the sentinel and the flag is up.
    tp.RH = WithFallback("TWtoTP", "", false, [&] { return Blend2(&WairTableSet::byW, 0, T, W); },
                         [&] { return AirLibrary(T, W, 8, 2, AsGiven, "TWtoTP"); });
    return tp;
}

TPPair THtoTP(double T, double h)
{
    if (CoolantMode()) return TPPair{T, 0.0};
    TPPair tp{T, Blend2(&WairTableSet::byH, 0, T, h)};
    if (Failed()) HXErrLog.RaiseError("THtoTP", "");
    return tp;
}

WHPair TWtoWH(double T, double W)
{
    WHPair wh{W, 0.0};
    if (CoolantMode()) {
        // The coolant branch has no library fall-back: a failed lookup leaves the flag up and H as
        // the table returned it.
        wh.H = CoolantByT(0, T, W);
        if (Failed()) HXErrLog.RaiseError("TWtoWH", "");
        return wh;
    }
    wh.H = WithFallback("TWtoWH", "", false, [&] { return Blend2(&WairTableSet::byW, 4, T, W); },
                        [&] { return AirLibrary(T, W, 3, 2, HToSI, "TWtoWH"); });
    return wh;
}

double WtoP_bounds(double T, double W)
{
    if (CoolantMode()) return W;
    const double Wmax = WairHumidityRatio(T, 0.99);
    const double Wmin = WairHumidityRatio(T, 0.05);
    // Humidity ratios beyond those of 0.99 and 0.05 at this T are answered with the limit itself,
    // without a lookup by W.
    if (W > Wmax) return 0.99;
    if (W < Wmin) return 0.05;
    const double RH = WithFallback("TWtoTP", "", false, [&] { return Blend2(&WairTableSet::byW, 0, T, W); },
                                   [&] { return AirLibrary(T, W, 8, 2, AsGiven, "TWtoTP"); });
    if (Failed()) HXErrLog.RaiseError("WtoP_bounds", "");
    return RH;
}

double HPFunc(double T, void* targets)
{
    const double* t = static_cast<const double*>(targets);
    const double h = t[0];
    const double v = WairH(T, t[1]);
    if (Failed()) {
        HXErrLog.RaiseError("HPFunc", "");
        // A residual of 0 would pass for a root, so the flag raised above is what marks this as a
        // failure.
        return 0.0;
    }
    // The error is relative, with a floor of 1e4 J/kg so that targets near zero do not blow it up.
    // For h = 50000 and v = 51000 it is 0.02; for h = 2000 and v = 2500 it is 500/1e4 = 0.05.
    const double D = std::fabs(h) < 10000.0 ? 1e4 : h;
    return (v - h) / D;
}

TPPair HPtoTP(double h, double RH)
{
    if (CoolantMode()) return TPPair{0.0, 0.0};
    if (!FiniteInputs("HPtoTP", h, RH)) return TPPair{0.0, 0.0};
    TPPair tp{0.0, RH};
    // Above 0.99 the air counts as saturated and one lookup by enthalpy replaces the search; 0.99
    // itself is still searched.
    if (RH > 0.99) {
        tp.RH = 1.0;
        tp.T = Blend1(&WairTableSet::satByH, 0, h);
    } else {
        double targets[2] = {h, RH};
        tp.T = Zbrent(-50.0, 50.0, HPFunc, 1e-7, targets);
        if (Failed()) {
            // The flag has to come down before the wider search, or the next WairH call would go
            // to its fall-back instead of the table.
            HXErrLog.ClearError("HPtoTP", "increase upper bound to 90C");
            tp.T = Zbrent(-50.0, 90.0, HPFunc, 1e-7, targets);
            if (Failed()) HXErrLog.RaiseError("HPtoTP", Format("HP=(%lf,%lf)", h, RH));
        }
    }
    if (Failed()) HXErrLog.RaiseError("HPtoTP", "SatAirH.T");
    return tp;
}

double WPFunc(double T, void* targets)
{
    const double* t = static_cast<const double*>(targets);
    const double W = t[0];
    const double w = WairHumidityRatio(T, t[1]);
    if (Failed()) {
        HXErrLog.RaiseError("WPFunc", "");
        // placeholder
        return 0.0;
    }
    // A target W of 0 or below has no state; the floor keeps the residual
    // finite and of one sign, so that the search reports it.
    return (w - W) / std::max(W, 1e-12);
}

TPPair WPtoTP(double W, double RH)
{
    if (CoolantMode()) return TPPair{0.0, 0.0};
    if (!FiniteInputs("WPtoTP", W, RH)) return TPPair{0.0, 0.0};
    TPPair tp{0.0, RH};
    if (RH > 0.99) {
        tp.RH = 1.0;
        // Same split as in HPtoTP, with the saturation table keyed by humidity ratio.
        tp.T = Blend1(&WairTableSet::satByW, 0, W);
    } else {
        double targets[2] = {W, RH};
        tp.T = Zbrent(-50.0, 50.0, WPFunc, 1e-7, targets);
        if (Failed()) {
            HXErrLog.ClearError("WPtoTP", "increase upper bound to 90C");
            tp.T = Zbrent(-50.0, 90.0, WPFunc, 1e-7, targets);
            if (Failed()) HXErrLog.RaiseError("WPtoTP", Format("W=%lf P=%lf\n", W, RH));
        }
    }
    if (Failed()) HXErrLog.RaiseError("WPtoTP", "SatAirW.T");
    return tp;
}

double WHFunc(double T, void* targets)
{
    const double* t = static_cast<const double*>(targets);
    const double h = t[1];
    const WHPair wh = TWtoWH(T, t[0]);
    if (Failed()) {
        HXErrLog.RaiseError("WHFunc", "");
        // Unlike the 0.0 of the other residuals, -1 does not look like a root.
        return -1.0;
    }
    const double m = (h + wh.H) / 2.0;
    // Scaled by the mean of target and trial enthalpy: for h = 40000 and wh.H = 44000 the result
    // is 4000/42000, about 0.095.
    const double D = std::fabs(m) < 10000.0 ? 1e4 : m;
    return (wh.H - h) / D;
}

TPPair WHtoTP(WHPair wh, TPPair guess)
{
    TPPair tp;
    if (CoolantMode()) {
        // The tables keyed by enthalpy give T directly, so coolants need no search. The
        // concentration is passed through in RH.
        tp.T = SolutionSelected() ? CoolantDefinition.SolutionByH().Value(0, wh.W, wh.H)
                                  : CoolantDefinition.WaterByH().Value(0, wh.H);
        tp.RH = wh.W;
    } else if (FiniteInputs("WHtoTP", wh.W, wh.H)) {
        // Inputs that are not finite skip this call and leave the state at (0, 0) with the flag
        // up.
        tp = WHtoTP_Loc(wh, guess);
    }
    if (Failed()) HXErrLog.RaiseError("WHtoTP", "");
    return tp;
}

TPPair WHtoTP_Loc(WHPair wh, TPPair guess)
{
    const double W = wh.W;
    const double h = wh.H;
    const double W50 = SatWairW50();
    // Enthalpies whose saturation temperature lies below -3 degC skip the search and go to the
    // equations.
    if (SatWairHtoT(h) < -3.0) return LimitRH(WHtoTP_Fundamental(W, h));

    double lower = -50.0;
    if (W >= W50) {
        // RH 1.0 makes this a direct lookup of the temperature at which W saturates, the coldest
        // state that can hold W. Below W50 the tables have no such point and -50 stands in.
        lower = WPtoTP(W, 1.0).T;
        if (Failed()) HXErrLog.RaiseError("WHtoTP_Loc", "WPtoTP");
    }
    double targets[2] = {W, h};
    // The 10 degree margin keeps the root off the edge of the bracket: a saturation temperature of
    // 12 gives a search from 2 to 92 degC.
    double T = Zbrent(lower - 10.0, 92.0, WHFunc, 1e-7, targets);
    // The guess is no starting point; it only decides whether a second search from -50 is tried
    // before the equations.
    if (Failed() && guess.T < 70.0) {
        HXErrLog.ClearError("WHtoTP_Loc", "Zbrent");
        T = Zbrent(-50.0, 92.0, WHFunc, 1e-7, targets);
    }
    if (Failed()) {
        HXErrLog.ClearError("WHtoTP_Loc", "back up, use curve-fit");
        return LimitRH(WHtoTP_Fundamental(W, h));
    }
    TPPair tp = TWtoTP(T, W);
    if (Failed()) HXErrLog.RaiseError("WHtoTP_Loc", "TWtoTP");
    return LimitRH(tp);
}

TPPair WHtoTP_FundamentalSimple(double W, double h)
{
    const double Patm = WairDefinition.GetPatm();
    // The equations and the tables count enthalpy from different states:
    // shift h by their difference at one state before using the equations.
    const double f = WairH(0.0, 0.5);
    const double g = WairH_Fundamental(273.14, 0.5, Patm);
    // The equations work in kJ/kg and K, the tables in J/kg and degC. With f = 9500, g = 10.0 and
    // h = 50000 this gives 10.0 - 9.5 + 50 = 50.5 kJ/kg.
    const double hEq = g - f / 1000.0 + h / 1000.0;
    double RHout = 0.0;
    TPPair tp;
    tp.T = HWtoT_Fundamental(hEq, W, Patm, RHout) - 273.14;
    tp.RH = std::min(0.95, RHout);
    WairHumidityRatio(tp.T, tp.RH);
    return tp;
}

TPPair WHtoTP_Fundamental(double W, double h)
{
    auto saturated = [&] {
        TPPair tp{SatWairHtoT(h), 0.95};
        WairHumidityRatio(tp.T, 0.95);
        return tp;
    };
    const double Wsat = SatWairHtoW(h);
    // More water than saturated air of the same enthalpy holds: the answer is the saturation
    // temperature with RH 0.95.
    if (W > Wsat) return saturated();
    TPPair tp = WHtoTP_FundamentalSimple(W, h);
    if (tp.T < -15.0) {
        // W/(W + 0.622) is the vapour's share of the pressure, so this is a ratio of vapour
        // pressures. W = 0.0004 against Wsat = 0.0008 gives about 0.50. Wsat belongs to saturated
        // air of the same enthalpy, not of the final temperature.
        const double RH = (W / (W + 0.622)) / (Wsat / (Wsat + 0.622));
        tp = HPtoTP(h, RH);
    }
    if (!Failed()) return tp;
    HXErrLog.ClearError("WHtoTP_Fundamental", "BackUp assuming saturated");
    return saturated();
}

double TDFunc(double RH, void* targets)
{
    const double* t = static_cast<const double*>(targets);
    const double D = t[1];
    const double d = WairDewP(t[0], RH);
    if (Failed()) {
        HXErrLog.RaiseError("TDFunc", "");
        return 0.0;
    }
    // Relative to the target dew point, but absolute within 1 degree of zero: D = 0.2 and d = 0.5
    // give 0.3, D = 10 and d = 11 give 0.1.
    return (d - D) / (std::fabs(D) < 1.0 ? 1.0 : D);
}

TPPair TDtoTP(double T, double dewPoint)
{
    if (CoolantMode()) return TPPair{T, 0.0};
    if (!FiniteInputs("TDtoTP", T, dewPoint)) return TPPair{T, 0.0};
    double targets[2] = {T, dewPoint};
    // The search runs over RH at fixed T. A dew point outside what RH 0.05 to 1.0 can give at this
    // T has no root, and there is no library fall-back here.
    TPPair tp{T, Zbrent(0.05, 1.0, TDFunc, 1e-7, targets)};
    if (Failed()) HXErrLog.RaiseError("TDtoTP", Format("T=%lf D=%lf\n", T, dewPoint));
    return tp;
}

double TZFunc(double RH, void* targets)
{
    const double* t = static_cast<const double*>(targets);
    const double Z = t[1];
    const double z = WairWetB(t[0], RH);
    if (Failed()) {
        HXErrLog.RaiseError("TZFunc", "");
        return 0.0;
    }
    return (z - Z) / (std::fabs(Z) < 1.0 ? 1.0 : Z);
}

TPPair TZtoTP(double T, double wetBulb)
{
    if (CoolantMode()) return TPPair{T, 0.0};
    if (!FiniteInputs("TZtoTP", T, wetBulb)) return TPPair{T, 0.0};
    double targets[2] = {T, wetBulb};
    TPPair tp{T, Zbrent(0.05, 1.0, TZFunc, 1e-7, targets)};
    if (Failed()) {
        HXErrLog.RaiseError("TZtoTP", Format("T=%lf Z=%lf\n", T, wetBulb));
        // The row above keeps the inputs in the log; this one clears the flag so that only the
        // library's outcome counts.
        ReportAndClear("TZtoTP", "");
        // Kind 3 tells the library that the second input is a wet bulb, here in degF; selector 8
        // asks for RH.
        tp.RH = LibraryAnswer(MoistAirProperty(CtoF(T), CtoF(wetBulb), PatmPsia(), 8, 3), AsGiven, "TZtoTP");
    }
    return tp;
}
