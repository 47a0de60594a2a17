#include "base/UnitConstants.h"
#include "properties/aircoolant/OutsideLibProperties.h"

#include <algorithm>
#include <cmath>

#include "base/ErrLog.h"
#include "numerics/RootFinders.h"
#include "platform/velk/VelkLib.h"
#include "properties/aircoolant/Psychrometrics.h"

namespace {

constexpr double kTminF = -200.0;
constexpr double kTmaxF = 400.0;
constexpr double kPminPsia = 6.0;
constexpr double kPmaxPsia = 16.0;
constexpr double kAbsoluteZeroF = units::exact::kAbsoluteZeroF;

// Everything one MOISTAIRDLL call gives, in double.
struct AirState {
    double rh = 0.0;
    double w = 0.0;
    double wetBulb = 0.0;
    double h = 0.0;
    double dewPoint = 0.0;
    double viscosity = 0.0;
    double conductivity = 0.0;
    double cp = 0.0;
    double density = 0.0;
    int flag = 0;
};

AirState CallMoistAir(double P, double T, int kind, double rh, double w, double wb, int flagIn)
{
    float fp = static_cast<float>(P);
    float ft = static_cast<float>(T);
    float frh = static_cast<float>(rh);
    float fw = static_cast<float>(w);
    float fwb = static_cast<float>(wb);
    float h = 0.0f, dew = 0.0f, mu = 0.0f, k = 0.0f, cp = 0.0f, rho = 0.0f;
    int fk = kind;
    int flag = flagIn;
    MOISTAIRDLL(&fp, &ft, &fk, &frh, &fw, &fwb, &h, &dew, &mu, &k, &cp, &rho, &flag);
    AirState s;
    s.rh = frh;
    s.w = fw;
    s.wetBulb = fwb;
    s.h = h;
    s.dewPoint = dew;
    s.viscosity = mu;
    s.conductivity = k;
    s.cp = cp;
    s.density = rho;
    s.flag = flag;
    return s;
}

struct CoolantState {
    double viscosity = 0.0;
    double conductivity = 0.0;
    double cp = 0.0;
    double density = 0.0;
    double freezing = 0.0;
    int error = 0;
};

CoolantState CallCoolant(int id, double T, double percent)
{
    int fid = id;
    float ft = static_cast<float>(T);
    float fx = static_cast<float>(percent);
    float mu = 0.0f, k = 0.0f, cp = 0.0f, rho = 0.0f, tf = 0.0f;
    int error = 0;
    GLYWPROPDLL(&fid, &ft, &fx, &mu, &k, &cp, &rho, &tf, &error);
    CoolantState s;
    s.viscosity = mu;
    s.conductivity = k;
    s.cp = cp;
    s.density = rho;
    s.freezing = tf;
    s.error = error;
    return s;
}

// A failed call at a given humidity ratio is retried at the driest (RH 0.01)
// and the wettest (RH 0.999) state of that temperature: a W below the first
// answers with the dry state, a W above the second with the saturated one.
bool RetryAtHumidityLimits(double P, double T, double W, AirState& state)
{
    const AirState dry = CallMoistAir(P, T, 1, 0.01, 0.0, 0.0, 0);
    if (dry.flag == 0 && dry.w > W) {
        state = dry;
        return true;
    }
    const AirState wet = CallMoistAir(P, T, 1, 0.999, 0.0, 0.0, 0);
    if (wet.flag == 0 && wet.w < W) {
        state = wet;
        return true;
    }
    return false;
}

double SelectAir(const AirState& s, int selector, double firstW)
{
    switch (selector) {
    case 1: return 1.0 / s.density;
    case 2: return s.cp;
    case 3: return s.h;
    case 4: return s.viscosity;
    case 5: return s.conductivity;
    case 6: return kAbsoluteZeroF;
    case 7: return firstW;
    case 8: return s.rh;
    case 9: return s.wetBulb;
    case 10: return s.dewPoint;
    default: return kUnknownSelector;
    }
}

// The enthalpy of a coolant [Btu/lbm] at T [degF] from the state `s` the
// library gave there: zero at 0 degF, and c T with c the mean heat capacity
// between 0 degF and T. The heat capacity at T alone would do only for a
// constant cp: water's falls by 0.4 % from 32 to 90 degF, and cp(T) T then
// misses the enthalpy differences of a chilled-water coil by 1 %. Below the
// coolant's freezing point, where the library answers nothing, cp is held at
// its value there, as the coolant tables hold it, so that the tables and
// this fall-back agree. The failure sentinel when a call inside is refused.
double CoolantEnthalpy(int id, double T, double percent, const CoolantState& s)
{
    // Eight-point Gauss-Legendre nodes and weights on [-1, 1]: exact for a
    // cp polynomial of degree 15, far below float resolution for the
    // library's smooth fits over a coolant's range.
    static constexpr double kNodes[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267,
                                         0.9602898564975363};
    static constexpr double kWeights[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745,
                                           0.1012285362903763};
    constexpr double kReferenceF = 0.0;
    // A T at or just below the freezing point (within the library's edge
    // tolerance) has only its own cp.
    if (!(T > s.freezing)) return s.cp * T;
    // Integrated from the higher of the reference and the freezing point;
    // below 0 degF (a brine) the integral runs downwards.
    const double lowest = std::max(kReferenceF, s.freezing);
    double held = 0.0;
    if (lowest > kReferenceF) {
        const CoolantState edge = CallCoolant(id, lowest, percent);
        if (edge.error != 0) return kOutsideLibFailed;
        held = edge.cp * (lowest - kReferenceF);
    }
    const double mid = 0.5 * (T + lowest);
    const double half = 0.5 * (T - lowest);
    double integral = 0.0;
    for (int k = 0; k < 4; ++k) {
        for (const double sign : {-1.0, 1.0}) {
            const CoolantState at = CallCoolant(id, mid + sign * half * kNodes[k], percent);
            if (at.error != 0) return kOutsideLibFailed;
            integral += kWeights[k] * at.cp;
        }
    }
    return held + integral * half;
}

double SelectCoolant(const CoolantState& s, int selector, double T, int id, double percent)
{
    switch (selector) {
    case 1: return 1.0 / s.density;
    case 2: return s.cp;
    case 3: return CoolantEnthalpy(id, T, percent, s);
    case 4: return s.viscosity;
    case 5: return s.conductivity;
    case 6: return s.freezing;
    default: return kUnknownSelector;
    }
}

// The moist-air state of the English property functions: kind 1 at the
// limited RH, any other kind at the humidity ratio x with the retries at the
// humidity limits (unless `retry` is false). False when no state is found.
bool FluidAirState(double T, double x, double P, int kind, bool retry, AirState& state)
{
    if (kind == 1) {
        state = CallMoistAir(P, T, 1, std::clamp(x, 0.01, 0.999), 0.0, 0.0, 0);
        return state.flag == 0;
    }
    state = CallMoistAir(P, T, 2, 0.0, x, 0.0, 0);
    if (state.flag == 0) return true;
    return retry && RetryAtHumidityLimits(P, T, x, state);
}

enum class FluidQuantity { Conductivity, SpecVolume, Cp, Enthalpy, RH, HumidityRatio, Viscosity };

double FluidProperty(FluidQuantity q, double Tin, double xin, double Pin, int fluid, int kind)
{
    const double T = std::clamp(Tin, kTminF, kTmaxF);
    const double P = fluid == 0 ? std::clamp(Pin, kPminPsia, kPmaxPsia) : Pin;
    const double x = std::clamp(xin, 0.0001, 10.0);
    if (!std::isfinite(T) || !std::isfinite(xin) || !std::isfinite(P)) return kOutsideLibFailed;

    if (fluid != 0) {
        const CoolantState s = CallCoolant(fluid, T, x * 100.0);
        if (s.error != 0) return kOutsideLibFailed;
        switch (q) {
        case FluidQuantity::Conductivity: return s.conductivity;
        case FluidQuantity::SpecVolume: return 1.0 / s.density;
        case FluidQuantity::Cp: return s.cp;
        case FluidQuantity::Enthalpy: return CoolantEnthalpy(fluid, T, x * 100.0, s);
        case FluidQuantity::RH: return x * 100.0;
        case FluidQuantity::HumidityRatio: return xin;
        case FluidQuantity::Viscosity: return s.viscosity;
        }
        return kOutsideLibFailed;
    }

    AirState s;
    const bool retry = q != FluidQuantity::HumidityRatio;
    if (!FluidAirState(T, x, P, kind, retry, s)) {
        // Specific volume and cp have equation-based answers of their own.
        if (q == FluidQuantity::SpecVolume) return AirSpecVolumeFit(T, P);
        if (q == FluidQuantity::Cp) {
            const double TK = (T - 32.0) / 1.8 + 273.15;
            const double Pk = P * 6.895;
            const double RH = TWtoRH_Fundamental(TK, 0.001, Pk);
            if (RH < 0.0 || RH > 1.0 || TK < 213.15 || TK > 343.15) return kOutsideLibFailed;
            return CPwair_Fundamental(TK, RH, Pk) * 1000.0 * 0.0002388;
        }
        return kOutsideLibFailed;
    }
    switch (q) {
    case FluidQuantity::Conductivity: return s.conductivity;
    case FluidQuantity::SpecVolume: return 1.0 / s.density;
    case FluidQuantity::Cp: return s.cp;
    case FluidQuantity::Enthalpy: return s.h;
    case FluidQuantity::RH: return kind == 1 ? std::clamp(x, 0.01, 0.999) : s.rh;
    case FluidQuantity::HumidityRatio: return kind == 1 ? s.w : x;
    case FluidQuantity::Viscosity: return s.viscosity;
    }
    return kOutsideLibFailed;
}

// Residuals of the enthalpy searches of MoistAirPropByH.
struct ByHTarget {
    double T;
    double x;
    double P;
    double h;
    int kind;
};

double MoistAirPropByHFunc(double RH, void* user)
{
    const auto* t = static_cast<const ByHTarget*>(user);
    const double h = MoistAirProperty(t->T, RH, t->P, 3, 1);
    if (h == kOutsideLibFailed) {
        HXErrLog.RaiseError("MoistAirPropByHFunc", "");
        return 0.0;
    }
    return h - t->h;
}

double MoistAirPropByHFuncT(double T, void* user)
{
    const auto* t = static_cast<const ByHTarget*>(user);
    const double h = MoistAirProperty(T, t->x, t->P, 3, t->kind);
    if (h == kOutsideLibFailed) {
        HXErrLog.RaiseError("MoistAirPropByHFunc", "");
        return 0.0;
    }
    return h - t->h;
}

// Bisection with the tolerance 0.001 and, after a clearing row, 0.01; the
// sentinel with a second clearing row when both fail.
bool SearchWithRetry(double a, double b, ScalarFunction f, void* user, const char* retryText,
                     const char* failText, double& root)
{
    root = Bisection1D(a, b, f, 0.001, user);
    if (HXErrLog.ErrFlag == 0) return true;
    HXErrLog.ClearError("MoistAirPropByH", retryText);
    root = Bisection1D(a, b, f, 0.01, user);
    if (HXErrLog.ErrFlag == 0) return true;
    HXErrLog.ClearError("MoistAirPropByH", failText);
    return false;
}

}  // namespace

double MoistAirProperty(double Tin, double xin, double Pin, int selector, int kind)
{
    const double T = std::clamp(Tin, kTminF, kTmaxF);
    const double P = std::clamp(Pin, kPminPsia, kPmaxPsia);
    double x = xin;
    if (x < 0.0001 && kind != 3) x = 0.0001;
    double rh = 0.0;
    double w = 0.0;
    double wb = 0.0;
    switch (kind) {
    case 1: rh = std::clamp(x, 0.01, 0.99); break;
    case 2: w = std::min(x, 0.1); break;
    case 3: wb = x; break;
    default: return kOutsideLibFailed;
    }
    const int flag = selector == 4 || selector == 5 ? selector : 0;
    AirState s = CallMoistAir(P, T, kind, rh, w, wb, flag);
    // For kind 2 the W of the answer stays the W that was given, also when
    // the state is taken at a humidity limit.
    const double firstW = kind == 2 ? w : s.w;
    if (s.flag != 0) {
        if (kind != 2 || !RetryAtHumidityLimits(P, T, w, s)) return kOutsideLibFailed;
    }
    return SelectAir(s, selector, firstW);
}

double CoolantProperty(double Tin, double concentration, double, int id, int selector)
{
    const double T = std::clamp(Tin, kTminF, kTmaxF);
    const double c = std::clamp(concentration, 0.0001, 10.0);
    const CoolantState s = CallCoolant(id, T, c * 100.0);
    if (s.error != 0) return kOutsideLibFailed;
    return SelectCoolant(s, selector, T, id, c * 100.0);
}

double MoistAirPropByH(double Tin, double x, double Pin, double h, int selector, int mode)
{
    const double T = std::clamp(Tin, kTminF, kTmaxF);
    const double P = std::clamp(Pin, kPminPsia, kPmaxPsia);
    ByHTarget target{T, x, P, h, 1};
    double root = 0.0;
    switch (mode) {
    case 0: {
        const double hhi = MoistAirProperty(T, 0.99, P, 3, 1);
        const double hlo = MoistAirProperty(T, 0.05, P, 3, 1);
        // Beyond the humidity range the requested property of the limiting
        // state answers.
        if (h > hhi) return MoistAirProperty(T, 0.99, P, selector, 1);
        if (h < hlo) return MoistAirProperty(T, 0.05, P, selector, 1);
        if (!SearchWithRetry(0.05, 0.99, MoistAirPropByHFunc, &target, "iterate RH failed", "besect RH failed",
                             root))
            return kOutsideLibFailed;
        return MoistAirProperty(T, root, P, selector, 1);
    }
    case 1:
    case 2: {
        target.kind = mode == 1 ? 2 : 1;
        const double hhi = MoistAirProperty(200.0, x, P, 3, target.kind);
        const double hlo = MoistAirProperty(-40.0, x, P, 3, target.kind);
        if (hhi == kOutsideLibFailed || hlo == kOutsideLibFailed || h < hlo || h > hhi) return kOutsideLibFailed;
        if (!SearchWithRetry(-40.0, 200.0, MoistAirPropByHFuncT, &target, "iterate T failed", "besect T failed",
                             root))
            return kOutsideLibFailed;
        return MoistAirProperty(root, x, P, selector, target.kind);
    }
    default: return kOutsideLibFailed;
    }
}

double HumidityToW(double P, double T, double x)
{
    if (x > 0.0 && x <= 0.049) return x;
    if (x > 0.049 && x <= 1.0) return MoistAirProperty(T, x, P, 7, 1);
    return MoistAirProperty(T, x, P, 7, 3);
}

double FluidConductivity(double T, double x, double P, int fluid, int kind)
{
    return FluidProperty(FluidQuantity::Conductivity, T, x, P, fluid, kind);
}
double FluidSpecVolume(double T, double x, double P, int fluid, int kind)
{
    return FluidProperty(FluidQuantity::SpecVolume, T, x, P, fluid, kind);
}
double FluidCp(double T, double x, double P, int fluid, int kind)
{
    return FluidProperty(FluidQuantity::Cp, T, x, P, fluid, kind);
}
double FluidEnthalpy(double T, double x, double P, int fluid, int kind)
{
    return FluidProperty(FluidQuantity::Enthalpy, T, x, P, fluid, kind);
}
double FluidRH(double T, double x, double P, int fluid, int kind)
{
    return FluidProperty(FluidQuantity::RH, T, x, P, fluid, kind);
}
double FluidHumidityRatio(double T, double x, double P, int fluid, int kind)
{
    return FluidProperty(FluidQuantity::HumidityRatio, T, x, P, fluid, kind);
}
double FluidViscosity(double T, double x, double P, int fluid, int kind)
{
    return FluidProperty(FluidQuantity::Viscosity, T, x, P, fluid, kind);
}

double AirWetBulb(double Tin, double xin, double Pin, int kind)
{
    const double T = std::clamp(Tin, kTminF, kTmaxF);
    const double P = std::clamp(Pin, kPminPsia, kPmaxPsia);
    const double x = std::clamp(xin, 0.0001, 10.0);
    if (!std::isfinite(T) || !std::isfinite(xin) || !std::isfinite(P)) return kOutsideLibFailed;
    AirState s;
    if (!FluidAirState(T, x, P, kind, true, s)) return kOutsideLibFailed;
    return s.wetBulb;
}

double AirCpEnglish(double T, double x, double P)
{
    const double TK = (T - 32.0) / 1.8 + 273.15;
    const double Pk = P * 6.895;
    double RH = x;
    if (x < 0.1) RH = TWtoRH_Fundamental(TK, x, Pk);
    if (!(RH >= 0.0 && RH <= 1.0) || !(TK >= 213.15 && TK <= 343.15)) return kOutsideLibFailed;
    return CPwair_Fundamental(TK, RH, Pk) * 1000.0 * 2.388e-4;
}

double AirSpecVolumeLine(double t, int n)
{
    switch (n) {
    case 5: return 0.0057 * t + 1.568;
    case 6: return 0.0048 * t + 1.3067;
    case 7: return 0.0041 * t + 1.12;
    case 8: return 0.0036 * t + 0.98;
    case 9: return 0.0032 * t + 0.8711;
    case 10: return 0.0029 * t + 0.784;
    case 11: return 0.0026 * t + 0.7127;
    default: return 0.0024 * t + 0.6533;
    }
}

double AirSpecVolumeFit(double T, double P)
{
    if (!std::isfinite(T) || !std::isfinite(P)) return kOutsideLibFailed;
    const double Pk = std::clamp(P * 6.895, 50.0, 120.0);
    const double b = Pk / 10.0;
    const int c = static_cast<int>(b);
    const double t = (T - 32.0) / 1.8;
    const double lo = AirSpecVolumeLine(t, c);
    const double v = lo + (AirSpecVolumeLine(t, c + 1) - lo) * (b - c);
    return v * 16.02;
}

bool MoistAirWRange(double P, double T, double W, double& RHout)
{
    const AirState dry = CallMoistAir(P, T, 1, 0.01, 0.0, 0.0, 0);
    if (dry.flag == 0 && W < dry.w) {
        RHout = 0.01;
        return false;
    }
    const AirState wet = CallMoistAir(P, T, 1, 0.999, 0.0, 0.0, 0);
    if (wet.flag == 0 && W > wet.w) {
        RHout = 0.999;
        return false;
    }
    RHout = 0.999;
    return true;
}

int ClampEnglishState(int fluidFlag, double T, double P, double& Tout, double& Pout)
{
    Tout = std::clamp(T, kTminF, kTmaxF);
    Pout = fluidFlag == 0 ? std::clamp(P, kPminPsia, kPmaxPsia) : P;
    return 0;
}
