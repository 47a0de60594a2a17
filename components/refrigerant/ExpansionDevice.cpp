#include "components/refrigerant/ExpansionDevice.h"

#include <algorithm>
#include <cmath>

#include "base/UnitConstants.h"
#include "components/refrigerant/EnglishFluid.h"
#include "components/refrigerant/RefrigerantUnits.h"
#include "properties/fluids/RefrPropBase001.h"

using namespace refrigerant;

namespace {

constexpr int kDampAfter = 15;
// The coefficient a short tube starts from until its orifice fits one.
constexpr double kUnfitted = -100.0;

bool PositiveFinite(double x) { return x > 0.0 && std::isfinite(x); }

}  // namespace

// ---- ExpDev001 ------------------------------------------------------------------

int ExpDev001::UpdateModel(int)
{
    if (UpdateCounter == 0) {
        PrevDeviceFlow = 0.0;
        Bracket = RefitBracket{};
    }
    double flow = -100.0, coefficient = 0.0;
    const int status = CalcDeviceFlow(&flow, &coefficient);
    int result = 0;
    if ((status == kBeyondRange || status == kShortOfRange) && FlowCoef.Value > 0.0 &&
        std::isfinite(FlowCoef.Value)) {
        // The device would pass more (less) than any flow of the law here: a
        // coefficient as far below (above) K as the longest refit step goes.
        const double side = status == kBeyondRange ? -1.0 : 1.0;
        FlowCoef.Value = NextCoefficient(FlowCoef.Value * std::exp(side * 2.0 * kMaxLogStep));
        FlowCoef.SetFixed(true);
        result = 1;
    } else if (!std::isfinite(coefficient) || status != 0) {
        GetLog().RaiseError("ExpDev001::UpdateModel", "the device gives no flow at the solved inlet state");
        result = -1;
    } else {
        const double rel = std::fabs(flow - PrevDeviceFlow) / std::fabs(PrevDeviceFlow + flow);
        if (rel < kConverged) {
            FlowCoef.Value = coefficient;
        } else {
            result = 1;
            FlowCoef.Value = NextCoefficient(coefficient);
        }
        FlowCoef.SetFixed(true);
        PrevDeviceFlow = flow;
    }
    ++UpdateCounter;
    return result;
}

double ExpDev001::NextCoefficient(double coefficient)
{
    const double k = FlowCoef.Value;
    const double plain = UpdateCounter > kDampAfter ? 0.5 * (coefficient + k) : coefficient;
    if (!(k > 0.0) || !(coefficient > 0.0) || !std::isfinite(k)) {
        Bracket = RefitBracket{};
        KeptFit = false;
        return plain;
    }
    // g = ln(law flow / device flow) = ln(coefficient / K) / 2 falls as ln K
    // rises (a larger drop means a more subcooled or higher inlet and more
    // device flow). Taking the coefficient as it is steps ln K by 2 g, which
    // overshoots whenever the device flow moves with K faster than the law
    // does: a short tube fed by exchangers of large capacity rate, where
    // every psi of drop moves the subcooling, swings wider with every pass.
    // So the first refit of a run takes the coefficient; later ones keep
    // the passes on either side of g = 0 and step by false position between
    // them, or, before a pass has crossed, by the secant of the last two
    // passes (a plain step without one), at most 0.25 in ln K.
    const double u = std::log(k);
    const double g = 0.5 * std::log(coefficient / k);
    RefitBracket& r = Bracket;
    double next = plain;
    if (UpdateCounter > 0 && r.Points > 0) {
        if (g > 0.0) {
            r.HasAbove = true, r.UAbove = u, r.GAbove = g;
            if (r.LastSide > 0 && r.HasBelow) r.GBelow *= 0.5;  // Illinois: the stale end counts half
            r.LastSide = 1;
        } else {
            r.HasBelow = true, r.UBelow = u, r.GBelow = g;
            if (r.LastSide < 0 && r.HasAbove) r.GAbove *= 0.5;
            r.LastSide = -1;
        }
        double step = 0.0;
        if (r.HasAbove && r.HasBelow && r.GAbove != r.GBelow) {
            const double target = r.UBelow - r.GBelow * (r.UAbove - r.UBelow) / (r.GAbove - r.GBelow);
            step = target - u;
        } else {
            const double slope = u != r.PrevU ? (g - r.PrevG) / (u - r.PrevU) : 0.0;
            step = slope < 0.0 && std::isfinite(slope) ? -g / slope : 2.0 * g;
            step = std::clamp(step, -std::fabs(2.0 * g), std::fabs(2.0 * g));
        }
        next = std::exp(u + std::clamp(step, -kMaxLogStep, kMaxLogStep));
    } else {
        // A coefficient kept from an earlier run moves by at most the
        // longest step; a first fit takes the device's as it is.
        if (KeptFit) next = std::exp(u + std::clamp(2.0 * g, -kMaxLogStep, kMaxLogStep));
        r = RefitBracket{};
        if (g > 0.0) r.HasAbove = true, r.UAbove = u, r.GAbove = g, r.LastSide = 1;
        else r.HasBelow = true, r.UBelow = u, r.GBelow = g, r.LastSide = -1;
    }
    r.PrevU = u;
    r.PrevG = g;
    ++r.Points;
    KeptFit = true;
    return next;
}

// ---- ShortTube001 ---------------------------------------------------------------

ShortTube001::ShortTube001()
{
    TypeID = kTypeNumber;
    UseRecords(11, 7, 2, 4);
    struct Row {
        int index;
        const char* key;
        const char* description;
    };
    const Row params[] = {
        {Length, "Length", "short-tube length [ft]"},
        {ID, "ID", "short-tube inside diameter [ft]"},
        {ChamferL, "ChamferL", "Chamfered length, [ft]"},
        {Angle, "Angle", "Chamfered angle, [degree]"},
        {Num_Circs, "Num_Circs", "Number of parallel circuits"},
        {Area_adj, "Area_adj", "multiplier to adjust flow area"},
    };
    for (const Row& r : params) P(r.index).Define('d', kNoUnit, r.key, r.description);
    P(SIZEORIFICE).Define('i', kNoUnit, "SIZEORIFICE", "1-size orifice; others - not sized");
    P(SIZEORIFICE).IntValue = 0;
    P(SIZEORIFICE).Value = 0.0;
    V(SIZEDDIA).Define('o', Unit(246), "SIZEDDIA", "sized orifice diameter [ft]");
    V(SIZEDDIA).SetBounds(false, -1e20, 1e20, 0.1);
    V(XOUT).Define('o', kNoUnit, "XOUT", "refrigerant outlet quality [-]");
    V(XOUT).SetBounds(false, -1e20, 1e20, 0.1);
    // The law is quadratic in the flow whatever parameter 4 holds.
    DPExponent = 2.0;
    FlowScale = 1.0;
}

int ShortTube001::LetCoefficients()
{
    FlowCoef.Value = kUnfitted;
    FlowCoef.SetFixed(true);
    // The orifice flow is a property calculation on every evaluation.
    return RefrigerantObjectsReady("ShortTube001::LetCoefficients") ? 0 : -1;
}

int ShortTube001::SelfGuess()
{
    LineLoss002::SelfGuess();
    const double mr = V(MR).Value;
    if (FlowCoef.Value < 0.0) FlowCoef.Value = V(DP).Value / std::pow(mr, DPExponent);
    FlowCoef.SetFixed(true);
    if (PositiveFinite(mr) && PositiveFinite(FlowCoef.Value)) return 0;
    // The flow guess (from Angle, rarely set) gave no coefficient: the
    // orifice gives both when the states are guessed already.
    double flow = 0.0, coefficient = 0.0;
    const bool states = Known(V(H_in)) && Known(V(P_in)) && Known(V(P_out)) && V(P_in).Value > V(P_out).Value;
    if (states && CalcDeviceFlow(&flow, &coefficient) == 0 && PositiveFinite(flow) && PositiveFinite(coefficient)) {
        if (!V(MR).Fixed) {
            V(MR).SetInitialized(false);
            V(MR).SetGuess(flow);
        }
        FlowCoef.Value = coefficient;
        if (!V(DP).Fixed) {
            V(DP).SetInitialized(false);
            V(DP).SetGuess(V(P_in).Value - V(P_out).Value);
        }
        V(DQ).SetInitialized(false);
        V(DQ).SetGuess(V(DH).Value * V(MR).Value);
        return 0;
    }
    FlowCoef.Value = kUnfitted;
    GetLog().RaiseWarning("ShortTube001::SelfGuess",
                          "no flow guess and no guessed inlet state: the coefficient waits for the first outer update");
    return 0;
}

void ShortTube001::Refuse(int& status, const std::string& check)
{
    status = -1;
    if (LastCheck.empty()) LastCheck = check;
}

double ShortTube001::OrificeFlow(HP inlet, HP, int& status)
{
    status = 0;
    LastCheck.clear();
    Range = 0;
    if (FluidObject0 == nullptr) {
        Refuse(status, "no fluid object");
        return -1.0;
    }
    const fluid::Side f(*FluidObject0, SubstanceName0, units::kSI);
    const double D = P(ID).Value * units::exact::kMPerFt;
    const double L = P(Length).Value * units::exact::kMPerFt;
    const double A = 0.78539815 * D * D;
    double pc = 0.0, tc = 0.0;
    f.Critical(pc, tc);
    const double pUp = inlet.P;
    const TXP in = f.State(inlet.P, inlet.H);
    const double xIn = in.X;
    if (xIn < -100.0) {
        Refuse(status, "no inlet quality");
    } else if (xIn > 0.999) {
        Refuse(status, "inlet quality above 0.999: the orifice takes a liquid or wet inlet");
        // Vapour below the critical point passes far less than the liquid
        // the law was fitted to; above it there is no such side.
        if (pUp < pc) Range = kShortOfRange;
    }
    const double pSat = f.Px(in.T, 0.0);
    if (pSat < 0.0) {
        // A liquid colder than the tables' saturation reaches, below the
        // critical point: more subcooled than the fit goes.
        if (status == 0 && xIn <= 0.0 && pUp < pc && in.T < tc) Range = kBeyondRange;
        Refuse(status, "no saturation pressure at the inlet temperature");
    }
    const double tSat = f.SatT(TXP{0.0, 0.0, pUp});
    if (tSat < -1000.0) Refuse(status, "no saturation temperature at the inlet pressure");
    const double dTsub = tSat - in.T;
    const double tBubble = f.SatT(TXP{0.0, 0.0, pSat});
    const double rhoF = 1.0 / f.V(TXP{tBubble, 0.0, pSat});
    if (rhoF < 0.0) Refuse(status, "no saturated liquid density");
    const double rhoG = 1.0 / f.Vx(pSat, 1.0);
    if (rhoG < 0.0) Refuse(status, "no saturated vapour density");

    const double piP = (pUp - pSat) / pc;
    const double piT = dTsub / tc;
    const double lnLD = std::log(L / D);
    const double denominator = 1.0 + 21.425 * piP - 581.95 * piT * piT;
    double m = A * std::sqrt(1000.0 * rhoF * pc) *
               (0.38811 + 11.427 * piP - 14.194 * piT + 1.0703 * rhoG / rhoF - 0.091928 * lnLD) / denominator;
    // Towards the pole the fit's flow grows without bound; past it the sign
    // turns: a subcooled inlet there is beyond the fit on the side of more
    // flow.
    if (denominator <= 0.0 && xIn < 1e-6 && status == 0) Range = kBeyondRange;
    if (xIn >= 1e-6) {
        if (pSat >= pc || pUp >= pc) {
            // The factor's logarithms of (Pc - P) / Pc have no value there.
            Refuse(status, "two-phase inlet at or above the critical pressure");
        } else {
            const double x = std::min(0.06, xIn);
            const double r = 1.0 / ((1.0 - x) / rhoF + x / rhoG) / rhoF;
            const double lr = std::log(r);
            const double l1 = std::log((pc - pSat) / pc);
            const double l2 = std::log((pc - pUp) / pc);
            const double ctp = (1.1831 * r - 1.468 * r * r - 0.15285 * lr * lr - 14.639 * l1 * l1 + 9.8401 * l2 * l2 -
                                0.019798 * lnLD * lnLD) /
                               (1.0 - 1.5348 * r - 2.0533 * std::sqrt(rhoF / rhoG) * x / (1.0 - x) -
                                17.195 * std::pow(pUp / pc, 3));
            m *= std::min(1.0, ctp);
        }
    }
    m *= P(Area_adj).Value;
    if (m < 0.0) Refuse(status, "negative orifice flow");
    return m * P(Num_Circs).Value;
}

int ShortTube001::CalcDeviceFlow(double* flow, double* coefficient)
{
    const HP in{V(H_in).Value * kJPerKgPerBtuLb, V(P_in).Value * kKPaPerPsi};
    const HP out{V(H_out).Value * kJPerKgPerBtuLb, V(P_out).Value * kKPaPerPsi};
    int status = 0;
    *flow = OrificeFlow(in, out, status) * kLbPerKg * 3600.0;
    if (Range != 0) return Range;
    if (status != 0) GetLog().RaiseError("ShortTube001::OrificeFlow", LastCheck);
    if (*flow < 0.0 || !std::isfinite(*flow)) return -1;
    *coefficient = (V(P_in).Value - V(P_out).Value) / std::pow(*flow, DPExponent);
    return status;
}

int ShortTube001::ProcessOutputs()
{
    if (!Active || !HasOutputRecords) return 0;
    const double id = P(ID).Value;
    V(SIZEDDIA).Value = id;
    V(SIZEDDIA).SetFixed(true);
    if (!V(DP_Adj).Fixed && P(SIZEORIFICE).IntValue == 1) {
        double lo = 0.3 * id, hi = 2.0 * id, d = id;
        const double span = lo + hi;
        const HP in{V(H_in).Value * kJPerKgPerBtuLb, V(P_in).Value * kKPaPerPsi};
        const HP out{V(H_out).Value * kJPerKgPerBtuLb, V(P_out).Value * kKPaPerPsi};
        bool failed = false;
        for (int trial = 0; trial < 30; ++trial) {
            P(ID).Value = d;
            const bool more = std::fabs(hi - lo) / span > 0.001;
            int status = 0;
            const double flow = OrificeFlow(in, out, status) * kLbPerKg * 3600.0;
            if (status != 0 || !std::isfinite(flow)) {
                GetLog().RaiseWarning("ShortTube001::ProcessOutputs", "orifice sizing stopped: " + LastCheck);
                failed = true;
                break;
            }
            if (flow - V(MR).Value > 0.0) hi = d;
            else lo = d;
            d = 0.5 * (lo + hi);
            if (!more) break;
        }
        V(SIZEDDIA).Value = failed ? id : d;
    }
    P(ID).Value = id;
    V(XOUT).Value = FluidObject0 != nullptr
                        ? EnglishFluid(*FluidObject0, SubstanceName0).Xph(V(P_out).Value, V(H_out).Value).value
                        : RefrPropBase001::kFailed;
    V(XOUT).SetFixed(true);
    return 0;
}

std::string ShortTube001::GetTitle() const { return "EXPANSION\tSHORT TUBE ORIFICE MODEL"; }

// ---- AdjExpV001 -----------------------------------------------------------------

AdjExpV001::AdjExpV001()
{
    TypeID = kTypeNumber;
    UseRecords(10, 8, 2, 4);
    HasOutputRecords = false;
    P(SupTarget).Define('d', kNoUnit, "SupTarget", "target superheat degree if not fully open [R]");
    P(SupTor).Define('d', kNoUnit, "SupTor", "torlerance for superheat degree solving [R]");
    V(Superheat).Define('r', kRankine, "Superheat", "Superheat degree controlled by the valve [R]");
    V(Superheat).SetBounds(false, -1e20, 1e20, 0.1);
}

void AdjExpV001::ResetBrackets()
{
    SupBracketHi = 40.0;
    SupBracketLo = 2.0;
    AdjBracketHi = 10.0;
    AdjBracketLo = 0.1;
}

void AdjExpV001::FixSuperheatAtTarget()
{
    V(Superheat).Value = P(SupTarget).Value;
    V(Superheat).SetFixed(true);
}

int AdjExpV001::LetCoefficients()
{
    const int base = ShortTube001::LetCoefficients();
    // The superheat is an input of every solve, with DP_Adj given or free:
    // it must never be numbered as an unknown.
    FixSuperheatAtTarget();
    return base;
}

int AdjExpV001::OnRunEvent(int event, int, int)
{
    if (event == 0) Refresh = true;
    if (event == 1 && !V(DP_Adj).Fixed) FixSuperheatAtTarget();
    return 0;
}

int AdjExpV001::UpdateModel(int pass)
{
    if (UpdateCounter == 0) ResetBrackets();
    const int r = ExpDev001::UpdateModel(pass);
    const double target = P(SupTarget).Value, tol = P(SupTor).Value;
    const double adj = V(DP_Adj).Value, sh = V(Superheat).Value;
    if (r < 0 || target < 0.0 || V(DP_Adj).Fixed || (adj > 0.99999 && std::fabs(target - sh) < tol) ||
        0.5 * std::fabs(SupBracketHi - SupBracketLo) < tol || std::fabs(AdjBracketHi - AdjBracketLo) < 0.001)
        return r;
    double next = 0.0;
    if (adj > 1.0) {
        AdjBracketHi = adj;
        SupBracketHi = sh;
        next = 0.5 * (sh + SupBracketLo);
    } else {
        SupBracketLo = sh;
        AdjBracketLo = adj;
        next = 0.5 * (SupBracketHi + sh);
    }
    if (next <= 0.0) {
        GetLog().RaiseError("AdjExpV001::UpdateModel",
                            "the superheat bisection reached " + std::to_string(next) + " R: no superheat above 0");
        return -1;
    }
    V(Superheat).Value = next;
    V(Superheat).SetFixed(true);
    return 1;
}

std::string AdjExpV001::GetTitle() const { return "EXPANSION\tTXV OR EXV MODEL"; }
