/*
 * Keeps three speed-dependent fan or pump models consistent between an equation solve and an outer
 * search. During a solve, CalcResiduals and GetPartials treat the values taken from the curves as
 * constants; afterwards UpdateModel derives them again from the solved flow, head and power. It
 * returns 1 to ask for another solve, 0 when settled and -1 on failure. LetCoefficients has to run
 * first, because it decides which values are given and loads the working curve. That working curve
 * (Hc_, Pc_, a3_, a2_) is shared state which InterpolateSpeedCurves overwrites, so it has to be
 * refreshed before anything reads the multipliers for a new key.
 */
#include "components/air/FanVarSpeed.h"

#include <algorithm>
#include <cmath>

#include "components/refrigerant/RefrigerantUnits.h"

using refrigerant::Known;
using refrigerant::Unit;

namespace {

constexpr UnitType kRpmUnit = Unit(571);
constexpr UnitType kFt3H = Unit(512);
constexpr UnitType kInH2O = Unit(16);

// The default bounds admit zero and have practically no upper limit; the efficiencies narrow them
// to 0 to 1.
void DefineVar(SolvVariable& v, char kind, const UnitType& unit, const char* key, const char* description,
               bool out = false, double lower = 0.0, double upper = 1e20)
{
    v.Define(kind, unit, key, description);
    v.SetBounds(out, lower, upper, 0.1);
}

// A fixed variable is an input to the next solve, so this is how an update hands over a value
// without the solver moving it again.
void SetFixedValue(SolvVariable& v, double x)
{
    v.Value = x;
    v.SetFixed(true);
}

// The three curve shapes of the family.
double Quadratic(const std::array<double, 10>& c, double x) { return c[0] + c[1] * x + c[2] * x * x; }
// The floor keeps a fitted flow or power positive where the parabola dips below zero, because
// callers divide by the result. With c = {1, -1, 0, ...} and x = 2 the fit gives -1 and 1e-5 is
// returned.
double QuadraticFloor(const std::array<double, 10>& c, double x) { return std::max(1e-5, Quadratic(c, x)); }
// Sums all ten terms with a running power of x that starts at 1, so c[0] is the constant term.
// With c = {2, 3, 0, ...} and x = 4 the sum is 14. The floor serves the same purpose as in
// QuadraticFloor.
double SeriesFloor(const std::array<double, 10>& c, double x)
{
    double sum = 0.0, power = 1.0;
    for (double ci : c) {
        sum += ci * power;
        power *= x;
    }
    return std::max(1e-5, sum);
}

}  // namespace

// ---- FanPumpVarSpeed001 ---------------------------------------------------------

FanPumpVarSpeed001::FanPumpVarSpeed001()
{
    TypeID = kTypeNumber;
    DefineVar(V(RPM), 'g', kRpmUnit, "RPM", "motor rotational speed [RPM]", true);
    DefineVar(V(SpeedCorrection), 'o', kNoUnit, "SpeedCorrection", "shall close to 1.0, if converged");
    // The 19 variables are indices 0 to 18, SpeedCorrection being the last; a subclass with more
    // variables registers its own count again.
    UseRecords(19, 3);
    LetReducedRecords(reduced_);
    SetResidualCount(8);
}

std::string FanPumpVarSpeed001::GetTitle() const { return "FLOWMOV\tVARIABLE SPEED FAN OR PUMP CURVE-FIT MODEL"; }

// Returns -1 so that a caller can log the reason and fail in a single return statement.
int FanPumpVarSpeed001::FailRow(const std::string& where, const std::string& message)
{
    GetLog().RaiseError(where, Identity() + ": " + message);
    return -1;
}

void FanPumpVarSpeed001::WarnRow(const std::string& where, const std::string& message)
{
    GetLog().RaiseWarning(where, Identity() + ": " + message);
}

// Gives direct write access to the ten coefficients of one curve, which stay owned by this object.
// The limit is the capacity kMaxCurves and not curveCount_, so a row can be filled before it is
// counted. Outside the range ok is false and the pointer is null.
double* FanPumpVarSpeed001::GetPowerCoeffs(int i, bool& ok)
{
    ok = i >= 0 && i < kMaxCurves;
    return ok ? Pk_[static_cast<std::size_t>(i)].data() : nullptr;
}

// Follows the same contract as GetPowerCoeffs, for the rows of Hk_.
double* FanPumpVarSpeed001::GetHeadCoeffs(int i, bool& ok)
{
    ok = i >= 0 && i < kMaxCurves;
    return ok ? Hk_[static_cast<std::size_t>(i)].data() : nullptr;
}

// Interpolates the coefficients rather than the curve values; a polynomial is linear in its
// coefficients, so both give the same result before any floor is applied. With keys 1000 and 2000,
// a key of 1250 gives t = 0.25, and coefficients 10 and 20 blend to 12.5. On failure the working
// curve keeps its former content.
int FanPumpVarSpeed001::InterpolateSpeedCurves(double key)
{
    const int n = curveCount_;
    const std::string where = "FanPumpVarSpeed001::InterpolateSpeedCurves";
    if (n <= 0) return FailRow(where, "no curve was read from " + Par(2).Description);
    for (int i = 0; i + 1 < n; ++i) {
        // Between keys that do not ascend no pair brackets a value the way
        // the map means it.
        if (!(K_[static_cast<std::size_t>(i)] < K_[static_cast<std::size_t>(i + 1)]))
            return FailRow(where, "the curve keys of " + Par(2).Description + " do not ascend: curve " +
                                      std::to_string(i + 2) + " has " +
                                      std::to_string(K_[static_cast<std::size_t>(i + 1)]) + " after " +
                                      std::to_string(K_[static_cast<std::size_t>(i)]));
    }
    // Copies one curve with both its multipliers, so the curve and a3_, a2_ always belong to the
    // same key.
    auto take = [this](std::size_t j) {
        Hc_ = Hk_[j];
        Pc_ = Pk_[j];
        a3_ = A3_[j];
        a2_ = A2_[j];
    };
    // With a single curve this test or the next one catches the key, so the bracketing further
    // down has at least two curves to work with.
    if (key <= K_[0]) {
        take(0);
        return 0;
    }
    const auto last = static_cast<std::size_t>(n - 1);
    if (key >= K_[last]) {
        take(last);
        return 0;
    }
    // The key now lies strictly between the first and last keys. The loop ends with K_[j] <= key <
    // K_[j + 1], and the ascending check above makes the divisor positive.
    std::size_t j = 0;
    while (j + 1 < last && K_[j + 1] <= key) ++j;
    const double t = (key - K_[j]) / (K_[j + 1] - K_[j]);
    for (std::size_t c = 0; c < 10; ++c) {
        Hc_[c] = Hk_[j][c] + (Hk_[j + 1][c] - Hk_[j][c]) * t;
        Pc_[c] = Pk_[j][c] + (Pk_[j + 1][c] - Pk_[j][c]) * t;
    }
    a3_ = A3_[j] + (A3_[j + 1] - A3_[j]) * t;
    a2_ = A2_[j] + (A2_[j + 1] - A2_[j]) * t;
    return 0;
}

// Decides whether the speed is an input or is searched, then loads the curve for the starting
// speed.
int FanPumpVarSpeed001::LetCoefficients()
{
    int r = FanPumpSingleSpeed001::LetCoefficients();
    // The flag can only go from true to false. A searched RPM is fixed just below, so on a
    // repeated call Fixed alone would make it look like a given speed; the earlier false keeps the
    // search alive.
    speedGiven_ = V(RPM).Fixed && speedGiven_;
    if (!speedGiven_) {
        // The search sets the speed and both multipliers after every solve:
        // they are never unknowns of the system.
        for (int i : {static_cast<int>(RPM), static_cast<int>(flow_Adj), static_cast<int>(Power_Adj)})
            V(i).SetFixed(true);
    }
    // An error of the base call takes precedence, and the curves are interpolated only if it
    // succeeded.
    if (r == 0) r = InterpolateSpeedCurves(V(RPM).Value);
    reduced_[0].Value = V(RPM).Value;
    reduced_[0].SetFixed(true);
    return r;
}

// Event 1 repeats the set-up. Event 0 matters only for the RPM variable; isParameter is checked
// because variables and parameters are both numbered by index.
int FanPumpVarSpeed001::OnRunEvent(int event, int index, int isParameter)
{
    if (event == 1) return LetCoefficients();
    if (event == 0 && index == RPM && isParameter == 0) Refresh = true;
    return 0;
}

// The guess of reduced variable 0 becomes the starting speed of the search. A given RPM is an
// input and is left alone.
int FanPumpVarSpeed001::InitializeReducedVariable(int index, double guess, double lower, int hasLower,
                                                  double upper, int hasUpper)
{
    InitializeReducedVariableBase(index, guess, lower, hasLower, upper, hasUpper);
    if (index == 0 && !speedGiven_) SetFixedValue(V(RPM), guess);
    return 0;
}

// Written only for a searched speed, and not over a value that has been fixed. A zero a3_ yields 0
// instead of a division by zero; DP_Adj 0.98 with a3_ 1.0 yields 0.98.
void FanPumpVarSpeed001::SpeedCorrectionOutput()
{
    if (speedGiven_ || V(SpeedCorrection).Fixed) return;
    V(SpeedCorrection).Value = a3_ != 0.0 ? V(DP_Adj).Value / a3_ : 0.0;
}

int FanPumpVarSpeed001::CalcResiduals()
{
    // The curve is brought to the current speed before the base rows are evaluated, and a3_ is
    // then also current for SpeedCorrectionOutput.
    if (V(RPM).Fixed) InterpolateSpeedCurves(V(RPM).Value);
    const int r = FanPumpSingleSpeed001::CalcResiduals();
    SpeedCorrectionOutput();
    return r;
}

int FanPumpVarSpeed001::Calculate()
{
    SpeedCorrectionOutput();
    return FanPumpSingleSpeed001::Calculate();
}

// One step of the speed search: converts the solved flow to map units, finds the speed at which
// the curves deliver it at the solved head, and sets RPM and the multipliers for the next solve. A
// given speed needs no search and goes straight to Fan002's update.
int FanPumpVarSpeed001::UpdateModel(int pass)
{
    if (speedGiven_) return Fan002::UpdateModel(pass);
    const std::string where = "FanPumpVarSpeed001::UpdateModel";
    const int k = UpdateCounter;
    // Starting from 0 makes the first relative change |N - 0| * 2 / N = 2, so the first pass
    // cannot count as settled.
    const double Np = k == 0 ? 0.0 : previousSpeed_;
    const int n = curveCount_;
    // The exits below all go through here, so the pass counter and the remembered speed advance
    // together. Exits that found no usable speed pass Np to keep the former estimate.
    auto count = [&](int result, double N) {
        ++UpdateCounter;
        previousSpeed_ = N;
        return result;
    };
    const double fA = V(flow_Adj).Value, D = V(DP_Adj).Value;
    // Written as !(value > 0.0) so that a NaN multiplier is rejected along with zero and negative
    // ones.
    if (n <= 0 || !(fA > 0.0) || !(D > 0.0))
        return count(FailRow(where, n <= 0 ? std::string("no curves to search the speed in")
                                           : "flow_Adj " + std::to_string(fA) + " or DP_Adj " + std::to_string(D) +
                                                 " is no positive multiplier"),
                     Np);
    // Flow in map units with flow_Adj taken out: 60000 ft3/h with a flow factor of 60 and flow_Adj
    // 1 gives 1000 CFM.
    const double q = V(vol_flow_rate_in).Value / flowFactor_ / fA;
    // A given head multiplier belongs to the map: the map is read at the
    // head it scales. A solved one only takes up what the current speed's
    // curve misses; reading the map through it would find the current
    // speed again and again, so the map is read at the head itself.
    const double x = V(DP_Adj).Fixed ? V(HEAD).Value / D : V(HEAD).Value;
    auto F = [&](int j) { return QuadraticFloor(Hk_[static_cast<std::size_t>(j)], x); };
    // Flow of curve j at head x including its own flow multiplier, which is the quantity q is
    // compared with.
    auto G = [&](int j) { return F(j) * A3_[static_cast<std::size_t>(j)]; };
    double N = 0.0;
    // A flow at or beyond an end curve is held at that end speed. Between them, curves of 400 and
    // 800 at 1000 and 2000 RPM place a flow of 500 at 1250 RPM.
    if (q <= G(0)) {
        N = K_[0];
    } else if (q >= G(n - 1)) {
        N = K_[static_cast<std::size_t>(n - 1)];
    } else {
        // Takes the first pair that brackets q. If none does, N stays 0 and the check after the
        // loop reports it.
        for (int j = 0; j + 1 < n; ++j) {
            const double lo = G(j), hi = G(j + 1);
            if (lo <= q && q < hi) {
                const double Kj = K_[static_cast<std::size_t>(j)], Kn = K_[static_cast<std::size_t>(j + 1)];
                N = Kj + (Kn - Kj) * (q - lo) / (hi - lo);
                break;
            }
        }
    }
    if (!(N > 0.0)) {
        // A curve at no speed (or a flow the bracketing cannot place) leaves
        // no speed to run at; a speed of 0 would make the convergence test
        // 0/0 and never settle.
        return count(FailRow(where, "the curves give no positive speed for the flow " + std::to_string(q) +
                                        " at the head " + std::to_string(x) + ": the speed stays at " +
                                        std::to_string(V(RPM).Value) + " RPM"),
                     Np);
    }
    // Averaging damps a search that jumps back and forth between two speeds: 1000 and 1100 become
    // 1050.
    if (k > 15) N = 0.5 * (N + Np);
    SetFixedValue(V(RPM), N);
    SetFixedValue(reduced_[0], N);
    // The change is measured against the mean of both speeds: from 1000 to 1008 it is 16 / 2008,
    // about 0.008, which is below the 0.01 limit.
    if (std::fabs(N - Np) * 2.0 / (Np + N) < speedTolerance_) {
        // Settled: the state stands, and so may the bound of its power.
        Fan002::UpdateModel(pass);
        return count(0, N);
    }
    // Must precede the multiplier settings below, which read a3_ and a2_ for the new speed.
    if (InterpolateSpeedCurves(N) != 0) return count(-1, N);
    const auto last = static_cast<std::size_t>(n - 1);
    if (N <= K_[0] || N >= K_[last]) {
        const int end = N <= K_[0] ? 0 : n - 1;
        // At an end speed the speed cannot move further, so flow_Adj absorbs the difference: a
        // flow of 1000 against 800 from the end curve gives 1.25. Power_Adj is the curve's own
        // multiplier scaled by DP_Adj / a3_.
        SetFixedValue(V(flow_Adj), q / F(end) / A3_[static_cast<std::size_t>(end)]);
        SetFixedValue(V(Power_Adj), D / a3_ * a2_);
    } else {
        SetFixedValue(V(flow_Adj), a3_);
        SetFixedValue(V(Power_Adj), a2_);
    }
    return count(1, N);
}

// ---- FanEff001 ------------------------------------------------------------------

FanEff001::FanEff001()
{
    // Replaces the curve rows by the fan laws and drops the curve-file parameter. Index 18 is now
    // EFFICIENCY, the slot the parent class uses for SpeedCorrection, so inherited code that
    // writes SpeedCorrection must not run for this class.
    TypeID = kTypeNumber;
    DefineVar(V(Power_Adj), 'g', kNoUnit, "Power_Adj", "Power multiplier [-]");
    DefineVar(V(DP_Adj), 'g', kNoUnit, "DP_Adj", "static head multiplier multiplier [-]");
    DefineVar(V(flow_Adj), 'g', kNoUnit, "flow_Adj", "flow rate multiplier [-]");
    DefineVar(V(RPM), 'g', kRpmUnit, "RPM", "blade rotational speed [RPM]", true);
    DefineVar(V(EFFICIENCY), 'g', kNoUnit, "EFFICIENCY", "fan or pump efficiency [-]", false, 0.0, 1.0);
    DefineVar(V(VOLP1000), 'g', kFt3H, "VOLP1000", "volumetric flow rate per 1000 RPM [cfm] or [gpm]");
    DefineVar(V(Hper1000), 'g', kInH2O, "Hper1000", "Head per 1000 RPM; [inH2O] for air; psiD for coolant");
    UseRecords(21, 2);
    LetReducedRecords({});
    SetResidualCount(9);
}

std::string FanEff001::GetTitle() const { return "FLOWMOV\tVARIABLE SPEED FAN OR PUMP EFFICIENCY-BASED MODEL"; }

// Calls Fan002 directly because there is no curve file to read here; flowFactor_ therefore has to
// be chosen here. The row count is set again after the base call so that nine rows hold whatever
// that call did.
int FanEff001::LetCoefficients()
{
    const int r = Fan002::LetCoefficients();
    flowFactor_ = substance_ == 0 ? kCfmToFt3H : kGpmToFt3H;
    SetResidualCount(9);
    return r;
}

// Goes past the parent's speed search, which would fail without curves.
int FanEff001::UpdateModel(int pass) { return Fan002::UpdateModel(pass); }

int FanEff001::CalcResiduals()
{
    // Fan005 is called instead of the direct parent, whose version would interpolate curves and
    // write SpeedCorrection into the EFFICIENCY slot.
    const int r = Fan005::CalcResiduals();
    const double N = V(RPM).Value, eta = V(EFFICIENCY).Value;
    const double Vi = V(vol_flow_rate_in).Value, H = V(HEAD).Value;
    Residual[6] = N * flowFactor_ * V(VOLP1000).Value / 1000.0 * V(flow_Adj).Value - Vi;
    // Head grows with the square of the speed: 0.5 per 1000 RPM at 2000 RPM gives 0.5 * 4 = 2.
    Residual[8] = V(Hper1000).Value / 1e6 * N * N * V(DP_Adj).Value - H;
    // The power row divides by the efficiency. Its residual gets a defined value before the
    // failure is returned, and NaN is caught too.
    if (!(eta > 0.0)) {
        Residual[7] = 0.0;
        return FailRow(ClassName() + "::CalcResiduals",
                       "EFFICIENCY " + std::to_string(eta) + " is no positive efficiency: the power has no value");
    }
    // The flow becomes m3/s, and the head becomes psi through k_ and then Pa, so their product is
    // in watts.
    Residual[7] = Vi * kFt3HToM3S * (H * k_ * kPaPerPsi) * V(Power_Adj).Value / eta - V(Power).Value;
    return r;
}

// Appends the derivatives of rows 6, 7 and 8 after Fan005's. Each NextEquation closes one row, so
// the order has to stay flow, power, head as in Residual.
int FanEff001::GetPartials(PartialMatrix& partials)
{
    const int r = Fan005::GetPartials(partials);
    const double N = V(RPM).Value, ff = flowFactor_, V1000 = V(VOLP1000).Value, fA = V(flow_Adj).Value;
    const double Vi = V(vol_flow_rate_in).Value, H = V(HEAD).Value, pA = V(Power_Adj).Value;
    const double H1000 = V(Hper1000).Value, D = V(DP_Adj).Value;
    const double eta = V(EFFICIENCY).Value;
    const double E = k_ * kFt3HToM3S * kPaPerPsi;
    partials.SetPartial(V(RPM).CurrentIndex, V1000 * ff * fA / 1000.0);
    partials.SetPartial(V(VOLP1000).CurrentIndex, N * ff * fA / 1000.0);
    partials.SetPartial(V(flow_Adj).CurrentIndex, N * ff * V1000 / 1000.0);
    partials.SetPartial(V(vol_flow_rate_in).CurrentIndex, -1.0);
    partials.NextEquation();
    partials.SetPartial(V(Power).CurrentIndex, -1.0);
    // Without a positive efficiency only the Power entry is set, which avoids dividing by zero in
    // a row that CalcResiduals already reports as failed.
    if (eta > 0.0) {
        partials.SetPartial(V(vol_flow_rate_in).CurrentIndex, E * H * pA / eta);
        partials.SetPartial(V(HEAD).CurrentIndex, E * Vi * pA / eta);
        partials.SetPartial(V(Power_Adj).CurrentIndex, E * Vi * H / eta);
        partials.SetPartial(V(EFFICIENCY).CurrentIndex, -E * Vi * H * pA / (eta * eta));
    }
    partials.NextEquation();
    partials.SetPartial(V(HEAD).CurrentIndex, -1.0);
    partials.SetPartial(V(Hper1000).CurrentIndex, N * N / 1e6 * D);
    partials.SetPartial(V(RPM).CurrentIndex, 2.0 * N * H1000 / 1e6 * D);
    partials.SetPartial(V(DP_Adj).CurrentIndex, N * N / 1e6 * H1000);
    partials.NextEquation();
    return r;
}

// Needs all seven listed values, otherwise it guesses nothing and returns 0. Hper1000 is not
// required because it is worked out from HEAD.
int FanEff001::SelfGuess()
{
    const int fanLaws[] = {flow_Adj, DP_Adj, Power_Adj, EFFICIENCY, VOLP1000, RPM, HEAD};
    if (!std::all_of(std::begin(fanLaws), std::end(fanLaws), [this](int i) { return Known(V(i)); })) return 0;
    const double N = V(RPM).Value, eta = V(EFFICIENCY).Value, D = V(DP_Adj).Value;
    // No speed, efficiency or head multiplier to divide by: the stream's
    // own guesses only.
    if (!(N > 0.0) || !(eta > 0.0) || !(D > 0.0)) return Fan005::SelfGuess();
    const double H = V(HEAD).Value;
    const double v = N * flowFactor_ * V(VOLP1000).Value / 1000.0 * V(flow_Adj).Value;
    V(vol_flow_rate_in).SetGuess(v);
    V(Power).SetGuess(k_ * H * kPaPerPsi * v * kFt3HToM3S * V(Power_Adj).Value / eta);
    // Inverts the head law: a head of 2 at 2000 RPM with DP_Adj 1 gives 0.5 per (1000 RPM)^2.
    V(Hper1000).SetGuess(H / D / (N * N) * 1e6);
    return Fan005::SelfGuess();
}

// ---- FanEffMap001 -------------------------------------------------------------

FanEffMap001::FanEffMap001()
{
    TypeID = kTypeNumber;
    Par(2).Define('s', kNoUnit, "CoefficientFile", "data file containing curve-fit coefficients");
    DefineVar(V(EFFICIENCY), 't', kNoUnit, "EFFICIENCY", "fan or pump efficiency [-]", false, 0.0, 1.0);
    DefineVar(V(Hper1000), 't', kInH2O, "Hper1000", "Head per 1000 RPM; [inH2O] for air; psiD for coolant");
    DefineVar(V(STATSPEED), 'g', kRpmUnit, "STATSPEED", "stator speed [RPM]");
    // Brings back the third parameter, the coefficient file, which FanEff001 had dropped, and adds
    // STATSPEED as index 21.
    UseRecords(22, 3);
    LetReducedRecords(reduced_);
    SetFixedValue(reduced_[RedSpeedRatio], 0.95);
    SetResidualCount(10);
}

std::string FanEffMap001::GetTitle() const
{
    return "FLOWMOV\tVARIABLE SPEED FAN OR PUMP EFFICIENCY-BASED MODEL WITH MAP";
}

// Each boundary belongs to the tighter value: counter 20 still gives 0.001, 21 gives 0.005 and 31
// gives 0.01.
double FanEffMap001::ToleranceAt(int counter) { return counter <= 20 ? 0.001 : counter <= 30 ? 0.005 : 0.01; }

int FanEffMap001::LetCoefficients()
{
    int r = FanPumpSingleSpeed001::LetCoefficients();
    SetResidualCount(10);
    if (fileRead_) {
        // The map update writes both between solves.
        V(VOLP1000).SetFixed(true);
        V(EFFICIENCY).SetFixed(true);
    }
    if (r != 0) return r;
    // The key depends on the map form: head per 1000 RPM for S rows, stator speed for R rows.
    return InterpolateSpeedCurves(sRow_ ? V(Hper1000).Value : V(STATSPEED).Value);
}

int FanEffMap001::OnRunEvent(int event, int index, int isParameter)
{
    if (event == 1) return LetCoefficients();
    if (event == 0 && index == STATSPEED && isParameter == 0) Refresh = true;
    return 0;
}

int FanEffMap001::InitializeReducedVariable(int index, double guess, double lower, int hasLower, double upper,
                                            int hasUpper)
{
    InitializeReducedVariableBase(index, guess, lower, hasLower, upper, hasUpper);
    // The speed ratio exists only as a reduced variable, so the other three are copied to their
    // records. A record that is already fixed keeps its value.
    if (index < 0 || index > 3) return 0;
    SolvVariable& r = reduced_[static_cast<std::size_t>(index)];
    if (index != RedSpeedRatio) {
        const int record = index == RedHper1000 ? Hper1000 : index == RedEfficiency ? EFFICIENCY : VOLP1000;
        if (!V(record).Fixed) V(record).Value = r.Value;
    }
    r.SetFixed(true);
    return 0;
}

int FanEffMap001::SelfGuess()
{
    const int r = FanEff001::SelfGuess();
    // Uses the constructor's starting ratio, so row 9 starts balanced: an RPM of 950 gives a
    // stator speed of 1000.
    V(STATSPEED).SetGuess(V(RPM).Value / 0.95);
    return r;
}

int FanEffMap001::CalcResiduals()
{
    // Refreshes the working curve only when its key is given. The rows themselves do not read the
    // curve; they use the values UpdateModel derived from it.
    if (fileRead_) {
        if (!sRow_ && V(STATSPEED).Fixed) InterpolateSpeedCurves(V(STATSPEED).Value);
        if (sRow_ && V(Hper1000).Fixed) InterpolateSpeedCurves(V(Hper1000).Value);
    }
    const int r = FanEff001::CalcResiduals();
    Residual[9] = reduced_[RedSpeedRatio].Value * V(STATSPEED).Value - V(RPM).Value;
    return r;
}

// Adds row 9 after FanEff001's three rows. The ratio is constant during a solve and therefore has
// no column.
int FanEffMap001::GetPartials(PartialMatrix& partials)
{
    const int r = FanEff001::GetPartials(partials);
    partials.SetPartial(V(STATSPEED).CurrentIndex, reduced_[RedSpeedRatio].Value);
    partials.SetPartial(V(RPM).CurrentIndex, -1.0);
    partials.NextEquation();
    return r;
}

// Reads the map at the solved state, searching the missing speed or head first, and derives ratio,
// efficiency and both per-1000-RPM values. Without a map there is nothing to derive and the
// present values stand.
int FanEffMap001::UpdateModel(int pass)
{
    if (!fileRead_) return 0;
    const std::string where = "FanEffMap001::UpdateModel";
    const int n = UpdateCounter;
    tolerance_ = ToleranceAt(n);
    if (n == 0) previousStator_ = previousEfficiency_ = previousH1000_ = previousRatio_ = previousV1000_ = 0.0;
    double Ns = V(STATSPEED).Value;
    const double D = V(DP_Adj).Value;
    // A zero DP_Adj leaves x at 0; either the head search replaces it or the check after the
    // search keeps the old map values.
    double x = D != 0.0 ? V(HEAD).Value / D : 0.0;
    double d = 1.0;
    const auto last = static_cast<std::size_t>(std::max(curveCount_ - 1, 0));
    const int interpolated = InterpolateSpeedCurves(sRow_ ? V(Hper1000).Value : Ns);
    if (interpolated != 0) {
        ++UpdateCounter;
        return -1;
    }
    // Outside the speeds of an R map the end curve is scaled in proportion to the speed: 500 RPM
    // below a lowest curve of 1000 RPM gives d = 0.5.
    if (!sRow_ && curveCount_ > 0 && K_[0] > 0.0 && K_[last] > 0.0) {
        if (Ns < K_[0]) d = Ns / K_[0];
        else if (Ns > K_[last]) d = Ns / K_[last];
    }
    const bool powerGiven = V(Power).Fixed, flowGiven = V(vol_flow_rate_in).Fixed;
    const double pA = V(Power_Adj).Value;
    // A given power takes precedence over the flow as the goal of the search.
    const double target = powerGiven ? V(Power).Value / pA : V(vol_flow_rate_in).Value / flowFactor_;
    // Starts at the present value and then halves the bracket. aboveIsUpper is true for a model
    // that rises with the probe and false for one that falls. Narrowing 0 to 10000 down to 0.5
    // takes about 15 halvings.
    auto bisect = [](double probe, double lo, double hi, double width, bool aboveIsUpper, auto&& model,
                     double goal) {
        for (int i = 0; i < 100; ++i) {
            const bool above = model(probe) > goal;
            (above == aboveIsUpper ? hi : lo) = probe;
            probe = 0.5 * (lo + hi);
            if (hi - lo <= width) break;
        }
        return probe;
    };
    // With S rows the flow follows from the stator speed and the power from that flow, so a power
    // goal is evaluated through the flow.
    if (sRow_ && (powerGiven || flowGiven)) {
        auto model = [&](double N) {
            const double Q = SeriesFloor(Hc_, N);
            return (powerGiven ? SeriesFloor(Pc_, Q) : Q) * d;
        };
        Ns = bisect(Ns, 0.0, 10000.0, 0.5, true, model, target);
    } else if (!sRow_ && !V(HEAD).Fixed) {
        auto model = [&](double h) { return (powerGiven ? QuadraticFloor(Pc_, h) : QuadraticFloor(Hc_, h)) * d; };
        // Flow and power are taken to fall as the head rises, hence the false flag.
        x = bisect(x, 0.0, substance_ == 0 ? 10.0 : 1000.0, 0.001, false, model, target);
    }
    if (!(Ns > 0.0) || !(x > 0.0)) {
        // No speed or no head to refer the map to: the values of the last
        // update stay, and the system is not solved again for them.
        ++UpdateCounter;
        WarnRow(where, "the stator speed " + std::to_string(Ns) + " RPM or the head " + std::to_string(x) +
                           " leaves the map values undefined: they are kept");
        return 0;
    }
    double Qa = 0.0, Qf = 0.0, Pa = 0.0;
    // S rows have no head axis, so the flow at no head is the flow at 10 RPM extended in
    // proportion: 5 at 10 RPM becomes 500 at 1000 RPM. For R rows it is the curve at head 0. Pa
    // stays without d, which the efficiency applies.
    if (sRow_) {
        Qa = SeriesFloor(Hc_, Ns);
        Qf = SeriesFloor(Hc_, 10.0) * Ns / 10.0;
        Pa = SeriesFloor(Pc_, Qa);
    } else {
        Qa = QuadraticFloor(Hc_, x) * d;
        Qf = QuadraticFloor(Hc_, 0.0) * d;
        Pa = QuadraticFloor(Pc_, x);
    }
    // Averaging starts when the counter reaches 5. The ratio is averaged before the head per 1000
    // RPM is formed, so that value already uses the damped ratio.
    double s = Qa / Qf;
    if (n > 4) s = 0.5 * (s + previousRatio_);
    double H1000 = x * 1e6 / ((s * Ns) * (s * Ns));
    double eta = Qa * flowFactor_ * kFt3HToM3S * x * k_ * kPaPerPsi / (Pa * d);
    // Referred to the stator speed on purpose of row 6: with Qa = 450, Qf = 500 and Ns = 2000 the
    // ratio is 0.9 and this is 250, and the rotor's 1800 RPM then gives back 450.
    double V1000 = Qf / Ns * 1000.0;
    if (n > 4) {
        eta = 0.5 * (eta + previousEfficiency_);
        H1000 = 0.5 * (H1000 + previousH1000_);
        V1000 = 0.5 * (V1000 + previousV1000_);
    }
    SetFixedValue(V(VOLP1000), V1000);
    SetFixedValue(reduced_[RedVolp1000], V1000);
    SetFixedValue(reduced_[RedHper1000], H1000);
    // A given Hper1000 is the key of an S map and must not be overwritten; the reduced variable
    // still takes the derived value.
    if (!sRow_ || !V(Hper1000).Fixed) V(Hper1000).Value = H1000;
    SetFixedValue(reduced_[RedSpeedRatio], s);
    SetFixedValue(V(EFFICIENCY), eta);
    SetFixedValue(reduced_[RedEfficiency], eta);
    // Both stator speed and head have to stand still. After the reset to a previous stator speed
    // of 0 the first relative change is 2, so the first completed pass asks for another solve.
    const bool settled = tolerance_ > std::fabs(Ns - previousStator_) * 2.0 / (previousStator_ + Ns) &&
                         tolerance_ > std::fabs(x - previousHead_) / x;
    previousH1000_ = V(Hper1000).Value;
    previousEfficiency_ = eta;
    previousV1000_ = V1000;
    previousStator_ = Ns;
    previousRatio_ = s;
    previousHead_ = x;
    ++UpdateCounter;
    if (!settled) return 1;
    Fan002::UpdateModel(pass);
    return 0;
}
