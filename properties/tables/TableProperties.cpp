/*
 * Answers property requests by choosing a table and a column of the current table set, after
 * comparing the pressure with the critical one and the quality with 0 and 1. Single-phase requests
 * first fetch the dew or bubble temperature through a one-entry cache in RefrDefinition, then
 * compare T with it. Lookups report failure through HXErrLog.ErrFlag and not through their value,
 * so several may run before the flag is tested once at the end. The way back from enthalpy
 * compares h with the two saturated enthalpies instead.
 */
#include "properties/tables/TableProperties.h"

#include <cmath>

#include "base/ErrLog.h"
#include "properties/PropertyFrontEnd.h"
#include "properties/tables/RefrPropertyDefinition.h"

using TableFile::Format;

namespace {

// A cache answers for pressures closer than this [kPa].
constexpr double kCacheTolerance = 1e-6;
// States this close to a saturation temperature [K] take the saturated value.
constexpr double kSaturationBand = 0.0001;
// Blends use their two-phase tables below this share of the critical pressure.
constexpr double kGlideTableLimit = 0.9;

// Every table lookup of a thermodynamic request may have failed without the caller noticing; this
// last test turns whatever number came out into -1.0 and adds a row with the state that was asked
// for.
double EndOfThermo(int code, const TXP& s, double value)
{
    if (!HXErrLog.ErrFlag) return value;
    HXErrLog.RaiseError("PropertyTXPth", Format("(end) prop=%d T=%lf X=%lf P=%lf", code, s.T, s.X, s.P));
    return -1.0;
}

double EndOfTransport(int code, const TXP& s, double value)
{
    if (!HXErrLog.ErrFlag) return value;
    HXErrLog.RaiseError("PropertyTXPtr", Format("(end) prop=%d T=%lf X=%lf P=%lf", code, s.T, s.X, s.P));
    return -1.0;
}

// A quality or pressure that is no number would pass every phase test
// untouched and come out as a number of no meaning.
bool IsBadState(const char* where, int code, const TXP& s)
{
    if (!std::isnan(s.T) && !std::isnan(s.X) && !std::isnan(s.P)) return false;
    HXErrLog.RaiseError(where, Format("state is no number: prop=%d T=%lf X=%lf P=%lf", code, s.T, s.X, s.P));
    return true;
}

double FailedSaturation(const char* where, int code, const TXP& s)
{
    HXErrLog.RaiseError(where, Format("prop=%d T=%lf X=%lf P=%lf", code, s.T, s.X, s.P));
    return -1.0;
}

}  // namespace

// Keeps one pressure and its temperature. The cache is written only after a lookup without error,
// so a failed pressure is not remembered. A hit returns true without looking at ErrFlag; the
// property functions test the flag at their own end.
bool TableDewTemperature(double P, double& Td)
{
    RefrPropertyDefinition& d = RefrDefinition;
    if (std::fabs(P - d.DewCacheP) < kCacheTolerance) {
        Td = d.DewCacheT;
        return true;
    }
    const double t = d.Tables().satVapourP->Value(0, P);
    if (HXErrLog.ErrFlag) return false;
    d.DewCacheP = P;
    d.DewCacheT = t;
    Td = t;
    return true;
}

// The liquid counterpart of TableDewTemperature, with its own cache entry, so that alternating dew
// and bubble requests at one pressure do not push each other out.
bool TableBubbleTemperature(double P, double& Tb)
{
    RefrPropertyDefinition& d = RefrDefinition;
    if (std::fabs(P - d.BubbleCacheP) < kCacheTolerance) {
        Tb = d.BubbleCacheT;
        return true;
    }
    const double t = d.Tables().satLiquidP->Value(0, P);
    if (HXErrLog.ErrFlag) return false;
    d.BubbleCacheP = P;
    d.BubbleCacheT = t;
    Tb = t;
    return true;
}

double PropertyTXPthTBL(int code, TXP state, bool saturatedOnly)
{
    static const char* const kWhere = "PropertyTXPth";
    RefrPropertyDefinition& d = RefrDefinition;
    const RefrTableSet& t = d.Tables();
    const double T = state.T;
    const double X = state.X;
    const double P = state.P;
    if (code < 0 || code > 6) {
        HXErrLog.RaiseError(kWhere, "no such prop");
        return EndOfThermo(code, state, -1.0);
    }
    if (IsBadState(kWhere, code, state)) return -1.0;

    double value = -1.0;
    const double Pc = d.GetCriticalPressure();
    // This test comes before any saturation lookup, since there is no saturation line from here
    // up. Codes 0 and 6 answer with the critical point itself, the temperature brought from kelvin
    // to Celsius.
    if (P >= Pc) {
        if (code == 0) return d.GetCriticalTemperature() - 273.15;
        if (code == 6) return Pc;
        // Marks the absence of a saturated enthalpy above the critical point.
        if (saturatedOnly && code == 1) return X - 9999999.0;
        // Puts a dew temperature 10 degrees below T in the cache, so that TableDewTemperature at
        // this pressure answers without the saturation table and T counts as superheated.
        d.DewCacheP = P;
        d.DewCacheT = T - 10.0;
        // The single-phase tables have no column for saturation temperature, so their columns lie
        // one below the codes: h, code 1, is column 0 and density, code 5, is column 4.
        value = t.superheatedPT->Value(code - 1, P, T);
        return EndOfThermo(code, state, value);
    }

    if (code == 6) {
        // The saturation pressure is looked up by T; state.P has only served for the critical test
        // above. Within 0.0001 of either end one curve is enough. Between them the quality weighs
        // both: with Pl = 1000, Pv = 900 and X = 0.25 the result is 975 kPa.
        if (X >= 0.9999) {
            value = t.satVapourT->Value(0, T);
        } else if (X <= 0.0001) {
            value = t.satLiquidT->Value(0, T);
        } else {
            const double Pl = t.satLiquidT->Value(0, T);
            const double Pv = t.satVapourT->Value(0, T);
            value = Pl + (Pv - Pl) * X;
        }
        if (HXErrLog.ErrFlag) {
            HXErrLog.RaiseError(kWhere, "PSAT");
            return -1.0;
        }
        return value;
    }

    if (saturatedOnly) {
        // Here the quality only selects a side of the saturation line, split at 0.5, and T is not
        // used.
        if (X >= 0.5) {
            if (code == 0) {
                if (!TableDewTemperature(P, value)) return FailedSaturation(kWhere, 0, state);
            } else {
                value = t.satVapourP->Value(code, P);
            }
        } else {
            if (code == 0) {
                if (!TableBubbleTemperature(P, value)) return FailedSaturation(kWhere, 0, state);
            } else {
                value = t.satLiquidP->Value(code, P);
            }
        }
    } else if (X >= 1.0) {
        // The quality says vapour, but T decides between saturated and superheated. With Td = 40,
        // a T of 40.00005 takes the saturated value and 40.001 the superheated one; a T below Td
        // is also answered with the saturated value, which keeps the superheated table from being
        // read on the wrong side of the line.
        double Td = 0.0;
        if (!TableDewTemperature(P, Td)) return FailedSaturation(kWhere, code, state);
        if (code == 0)
            value = Td;
        else if (T <= Td + kSaturationBand)
            value = t.satVapourP->Value(code, P);
        else
            value = t.superheatedPT->Value(code - 1, P, T);
    } else if (X <= 0.0) {
        // The mirror image for liquid: a T at or above the bubble temperature, less the band,
        // takes the saturated value, and only a colder one reads the subcooled table.
        double Tb = 0.0;
        if (!TableBubbleTemperature(P, Tb)) return FailedSaturation(kWhere, code, state);
        if (code == 0)
            value = Tb;
        else if (T >= Tb - kSaturationBand)
            value = t.satLiquidP->Value(code, P);
        else
            value = t.subcooledPT->Value(code - 1, P, T);
    } else if ((code == 0 || code == 5) && d.IsBlend() && P / Pc < kGlideTableLimit) {
        // Temperature and density of a gliding blend do not vary linearly
        // with quality; its two-phase table holds them.
        value = t.twoPhasePX->Value(code, P, X);
    } else {
        // Weighs the saturated values by quality: yl = 200000, yv = 400000 and X = 0.3 give
        // 260000. Blends come here too, for codes 0 and 5 only from 0.9 of the critical pressure
        // up.
        const double yl = t.satLiquidP->Value(code, P);
        const double yv = t.satVapourP->Value(code, P);
        value = yl + (yv - yl) * X;
    }
    return EndOfThermo(code, state, value);
}

double PropertyTXPtrTBL(int code, TXP state, bool saturatedOnly)
{
    static const char* const kWhere = "PropertyTXPtr";
    RefrPropertyDefinition& d = RefrDefinition;
    const RefrTableSet& t = d.Tables();
    const double T = state.T;
    double X = state.X;
    const double P = state.P;
    if (code < 0 || code > 5) {
        HXErrLog.RaiseError(kWhere, "no such prop");
        return EndOfTransport(code, state, -1.0);
    }
    if (IsBadState(kWhere, code, state)) return -1.0;

    const double Pc = d.GetCriticalPressure();
    bool supercritical = false;
    // Sends the state down the vapour branch below. The cached dew temperature of T - 10 makes the
    // saturated test there false, so the superheated table is read for every code but 3. The
    // supercritical flag keeps a saturatedOnly request from reading the saturation tables instead.
    if (P >= Pc) {
        d.DewCacheP = P;
        d.DewCacheT = T - 10.0;
        X = 1.0;
        supercritical = true;
    }

    double value = -1.0;
    if (saturatedOnly && !supercritical) {
        value = X >= 0.5 ? t.satVapourTransport->Value(code, P) : t.satLiquidTransport->Value(code, P);
    } else if (X >= 1.0) {
        double Td = 0.0;
        if (!TableDewTemperature(P, Td)) return FailedSaturation(kWhere, code, state);
        const bool saturated = T <= Td + kSaturationBand;
        switch (code) {
        case 0:
        case 1:
            value = saturated ? t.satVapourTransport->Value(code, P) : t.superheatedTransport->Value(code, P, T);
            break;
        case 2:
            if (saturated) {
                value = t.satVapourTransport->Value(2, P);
            } else {
                value = t.superheatedTransport->Value(2, P, T);
                // A fitted cp can dip below zero next to the saturation line;
                // the value 10 K further out is sound.
                if (value < 0.0) value = t.superheatedTransport->Value(2, P, T + 10.0);
            }
            break;
        // Surface tension is read from the saturation table at any T. The superheated table has no
        // column for it, so codes 4 and 5 are its columns 3 and 4, while the saturation table
        // keeps the codes as columns.
        case 3: value = t.satVapourTransport->Value(3, P); break;
        case 4: value = saturated ? t.satVapourTransport->Value(4, P) : t.superheatedTransport->Value(3, P, T); break;
        default: value = saturated ? t.satVapourTransport->Value(5, P) : t.superheatedTransport->Value(4, P, T); break;
        }
    } else if (X <= 0.0) {
        double Tb = 0.0;
        if (!TableBubbleTemperature(P, Tb)) return FailedSaturation(kWhere, code, state);
        const bool saturated = T >= Tb - kSaturationBand;
        switch (code) {
        case 0:
        case 1:
        case 2:
            // Codes 0 to 2 have the same column in both liquid tables; the shift by one begins
            // after surface tension, as on the vapour side.
            value = saturated ? t.satLiquidTransport->Value(code, P) : t.subcooledTransport->Value(code, P, T);
            break;
        case 3: value = t.satLiquidTransport->Value(3, P); break;
        case 4: value = saturated ? t.satLiquidTransport->Value(4, P) : t.subcooledTransport->Value(3, P, T); break;
        default: value = saturated ? t.satLiquidTransport->Value(5, P) : t.subcooledTransport->Value(4, P, T); break;
        }
    } else if (code != 3) {
        // Transport properties of a two-phase state are those of the phase
        // that dominates it.
        value = X < 0.5 ? t.satLiquidTransport->Value(code, P) : t.satVapourTransport->Value(code, P);
    } else if (d.IsBlend()) {
        // With a critical pressure of 5000 kPa the two-phase table serves below 4500 kPa; from
        // there up the tension is weighed by quality between the two saturated values.
        if (P / Pc < kGlideTableLimit) {
            value = t.twoPhaseTension->Value(0, P, X);
        } else {
            const double sl = t.satLiquidTransport->Value(3, P);
            const double sv = t.satVapourTransport->Value(3, P);
            value = sl + (sv - sl) * X;
        }
    } else {
        value = X < 0.5 ? t.satLiquidTransport->Value(3, P) : t.satVapourTransport->Value(3, P);
    }
    return EndOfTransport(code, state, value);
}

TXP HPtoTXPTBL(HP state)
{
    static const char* const kWhere = "HPtoTXP";
    RefrPropertyDefinition& d = RefrDefinition;
    const RefrTableSet& t = d.Tables();
    const double h = state.H;
    const double P = state.P;
    TXP out{0.0, 0.0, P};
    if (std::isnan(h) || std::isnan(P)) {
        HXErrLog.RaiseError(kWhere, Format("H=%lf P=%lf", h, P));
        return out;
    }

    const double Pc = d.GetCriticalPressure();
    double hl = 0.0;
    double hv = 0.0;
    if (P >= Pc) {
        // Above the critical pressure every state is taken as superheated.
        hv = h - 100.0;
        // Placing both limits below h makes the h > hv branch the one taken. Being 100 and 200
        // J/kg away, they also keep the 5 J/kg rescue at the end from turning a supercritical
        // state into a saturated one.
        hl = h - 200.0;
    } else {
        hl = t.satLiquidP->Value(1, P);
        if (HXErrLog.ErrFlag) {
            HXErrLog.RaiseError(kWhere, Format("hl(P) H=%lf P=%lf", h, P));
            return out;
        }
        hv = t.satVapourP->Value(1, P);
        if (HXErrLog.ErrFlag) {
            HXErrLog.RaiseError(kWhere, Format("hv(P) H=%lf P=%lf", h, P));
            return out;
        }
    }

    // The exact matches come first, so a state on the saturation line needs no single-phase table.
    // After the four comparisons h lies strictly between hl and hv, so the division by hv - hl
    // further down cannot be by zero.
    if (h == hv) {
        out.T = t.satVapourP->Value(0, P);
        out.X = 1.0;
    } else if (h == hl) {
        out.T = t.satLiquidP->Value(0, P);
        out.X = 0.0;
    } else if (h > hv) {
        out.X = 1.0;
        out.T = RefPropSPthPH::T(*t.superheatedPH, P, h);
    } else if (h < hl) {
        out.X = 0.0;
        out.T = RefPropSPthPH::T(*t.subcooledPH, P, h);
    } else if (d.IsBlend() && P / Pc < kGlideTableLimit) {
        out.T = t.twoPhasePH->Value(1, P, h);
        out.X = t.twoPhasePH->Value(0, P, h);
    } else {
        // With hl = 250000, hv = 430000 and h = 295000 the quality is 45000 / 180000 = 0.25. A
        // blend then moves a quarter of the way from bubble to dew temperature; a pure fluid stays
        // at the bubble temperature.
        out.X = (h - hl) / (hv - hl);
        const double Tb = t.satLiquidP->Value(0, P);
        if (d.IsBlend()) {
            const double Td = t.satVapourP->Value(0, P);
            out.T = Tb + (Td - Tb) * out.X;
        } else {
            out.T = Tb;
        }
    }

    if (HXErrLog.ErrFlag) {
        // A state a few J/kg off the saturation line may fall just outside
        // the single-phase tables: it is taken as saturated.
        const std::string text = Format("H=%lf P=%lf", h, P);
        // For hv = 430000 and h = 430003 a failed superheated lookup ends as dew temperature and
        // quality 1. The error is cleared before the new lookup, so the flag tested last stands
        // for that lookup alone, or for a state too far from both limits.
        if (std::fabs(h - hv) < 5.0) {
            HXErrLog.ClearError(kWhere, text);
            out.T = t.satVapourP->Value(0, P);
            out.X = 1.0;
        } else if (std::fabs(h - hl) < 5.0) {
            HXErrLog.ClearError(kWhere, text);
            out.T = t.satLiquidP->Value(0, P);
            out.X = 0.0;
        }
        if (HXErrLog.ErrFlag) HXErrLog.RaiseError(kWhere, text);
    }
    return out;
}

HP TXPtoHPTBL(TXP state)
{
    // Going through PropertyTXPth rather than the table function leaves the choice of property
    // source to the front end.
    HP out{PropertyTXPth(1, state, false), state.P};
    if (HXErrLog.ErrFlag) {
        HXErrLog.RaiseError("TXPtoHP", Format("TXP=(%lf,%lf,%lf)", state.T, state.X, state.P));
        out.H = -1.0;
    }
    return out;
}
