/*
 * Models a refrigerant compressor as eleven equations linking suction and discharge states, flow
 * and power, with the isentropic and volumetric efficiencies either given or drawn from a map
 * file. LetCoefficients reads the setup first, SelfGuess seeds the unknowns, CalcResiduals and
 * GetPartials serve the iterations, and ProcessOutputs fills in the outputs afterwards. In the map
 * classes UpdateModel turns flow and power curves into the two efficiencies outside the equations,
 * so the equation set stays the same. Property calls work on a selected fluid, so code that
 * selects the map's fluid has to put the working fluid back.
 */
#include "components/refrigerant/CompressorEffic.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <fstream>
#include <sstream>

#include "base/DataFileReader.h"
#include "base/TextReaders.h"
#include "base/FileFailures.h"
#include "base/UnitConstants.h"
#include "components/SecondLaw.h"
#include "components/refrigerant/CompressorMapFile.h"
#include "components/refrigerant/CompressorRecords.h"
#include "components/refrigerant/RefrigerantUnits.h"
#include "properties/fluids/RefrObj003.h"
#include "properties/fluids/RefrPropBase001.h"

using namespace refrigerant;

namespace {

constexpr double kFailed = RefrPropBase001::kFailed;
// Btu/h in one watt, about 3.412, so 1000 W are about 3412 Btu/h. Flow in lb/h times enthalpy in
// Btu/lb gives Btu/h, while the Power record is kept in W.
constexpr double kW = CompressorEffic001::kBtuPerHourPerWatt;
// Re-guess thresholds of ProcessOutputs and of the map refit [F].
constexpr double kReguessChange = 3.0;
// Upper end of the window: a gap of 200 F or more leaves the guess as it is, so an absurd dew
// point cannot become the new starting value.
constexpr double kReguessLimit = 200.0;
// The outer-update count after which refits are damped.
constexpr int kDampingCount = 15;
constexpr double kLbPerKg = units::exact::kLbmPerKg;

using E1 = CompressorEffic001;

using comprecords::IsUnset;

// Records 0 to 24 of the family.
void DefineRecords(std::span<SolvVariable> v)
{
    // Descriptions keep their historical slips: templates carry them.
    const comprecords::RecordRow rows[] = {
        {'g', kFahrenheit, "T_Suc_Sat", -400, 2000, false, "Compressor suction saturation T [F]"},
        {'g', kFahrenheit, "T_Dis_Sat", -400, 3000, false, "Compressor discharge saturation T [F]"},
        {'r', kBtuPerLb, "H_Suc", -1e20, 1e20, false, "Compressor suction H [Btu/lbm]"},
        {'r', kBtuPerLb, "H_Dis", -1e20, 1e20, true, "Compressor discharge H [Btu/lbm]"},
        {'r', kLbPerHour, "Mr", -1e20, 1e20, true, "Compressor mass flow rate [lbm/h]"},
        {'r', kWatt, "Power", -1e20, 1e20, true, "Compressor power [W]"},
        {'g', kDimensionless, "Power_Adj", -1e20, 1e20, false, "Compressor power multiplier [-]"},
        {'g', kDimensionless, "Mr_Adj", -1e20, 1e20, false, "Compressor flow rate multiplier [-]"},
        {'g', kDimensionless, "Heat_Gain_Ratio", -1e20, 1e20, false, "Compressor heat gain ratio [-]"},
        {'r', kPsia, "P_suc", 0, 100000, true, "Compressor suction pressure [psia]"},
        {'r', kPsia, "P_dis", 0, 500000, true, "Compressor discharge pressure [psia]"},
        {'r', kDimensionless, "Mr_adj_sup", 0.01, 20, true,
         "Compressor flow rate multiplier [-], considering differed suction state"},
        {'r', kRankine, "Superheat", -1, 1000, true, "superheat dgree, positive-superheat, negative-quality"},
        {'r', Unit(153), "S_suc", -1e20, 1e20, true, "compressor suction entropy, [Btu/lb/F]"},
        {'r', kBtuPerLb, "H_dis_s", -1e20, 1e20, true, "isentropic discharge enthalpy, [Btu/lb/F]"},
        {'r', Unit(94), "VOL_suc", -1e20, 1e20, true, "suction specific volume [ft^3/lb]"},
        {'g', Unit(304), "DISPLACEVOL", 0, 1e20, false, "displacement volume, [ft^3]"},
        {'g', kRpm, "RPM", 0, 1e20, false, "rotational speed, [rpm]"},
        {'g', kDimensionless, "ETA_S", 0, 1e20, false, "isentropic efficiency, with assuming zero shell loss ratio [-]"},
        {'g', kDimensionless, "ETA_V", 0, 1e20, false, "volumetric efficiency, [-]"},
        {'r', kRankine, "DISCTEMP", -1e20, 1e20, true, "discharge temperature [F]"},
        {'o', kDimensionless, "PRESSURE_RATIO", -1e20, 1e20, true, "compression pressure ratio, [-]"},
        {'o', kRankine, "SUCT_TEMP", -1e20, 1e20, true, "suction temperature, [F]"},
        {'o', kDimensionless, "POLYN", 1, 10, false, "Polytropic compression number [-]"},
        {'o', kDimensionless, "ISENTROPICN", 1, 10, false, "Isentropic compression number [-]"},
    };
    // Rows are matched to records by position, so a row's place must agree with the index used in
    // V(Mr) or X(P_suc). A row inserted in the middle would shift all the records after it.
    comprecords::DefineRecordRows(v, rows, SolvVariable::kDefaultStep);
}

// Stores a computed number and marks it as given. UpdateModel hands the efficiencies to the
// equations in this way, and outputs such as PRESSURE_RATIO are stored alike.
void SetFixedValue(SolvVariable& v, double x)
{
    v.Value = x;
    v.SetFixed(true);
}

// Half the magnitude of the failure value is the cut, so a failed property result that has since
// passed through a small sum is still recognised, as are NaN and infinity.
bool Finite(double x) { return std::isfinite(x) && std::fabs(x) < 0.5 * std::fabs(kFailed); }

}  // namespace

// ---- CompressorEffic001 ---------------------------------------------------------

CompressorEffic001::CompressorEffic001()
{
    TypeID = kTypeNumber;
    params_[Stand_Sup].Define('d', kNoUnit, "Stand_Sup",
                              "positive-standard suction superheat; negative-absolulate return gas temperature [F]");
    DefineRecords(vars_);
    // Stand_Sup is the one parameter published here. CompressorEffic002 repeats the call with
    // four, which adds those of its map.
    LetRecords(std::span<SolvVariable>(vars_).first(kVariables), std::span<Parameter>(params_).first(1));
    SetResidualCount(kEquations);
}

std::string CompressorEffic001::GetTitle() const { return "COMP\tCOMPRESSOR MODEL W CONST EFFICIENCIES"; }

bool CompressorEffic001::StandSupUnset() const { return IsUnset(params_[Stand_Sup].Value); }

// With both efficiencies declared as outputs the equations are dropped altogether: the residual
// count becomes 0, and ProcessOutputs works the efficiencies out from the given states, flow and
// power instead.
int CompressorEffic001::LetCoefficients()
{
    if (!RefrigerantObjectsReady("CompressorEffic001::LetCoefficients")) return -1;
    if (IsOutputKind(V(ETA_S)) && IsOutputKind(V(ETA_V))) SetResidualCount(0);
    if (StandSupUnset())
        GetLog().RaiseWarning("CompressorEffic001::LetCoefficients",
                              "Stand_Sup not set: the density correction rates the suction at 99999 F");
    return 0;
}

// Compares the specific volume at the rating state with that at the actual suction and lets three
// quarters of the difference act on the flow. A ratio vStd / v of 1.1 gives 0.1 * 0.75 + 1 =
// 1.075. It also hands back the superheat: degrees above the dew point for vapour, or minus the
// quality when wet, so a quality of 0.9 gives -0.9.
double CompressorEffic001::DensityCorrection(double P, double h, double& superheat)
{
    const EnglishFluid f = Side0();
    const double x = f.Xph(P, h);
    const double dew = f.Tdew(P);
    const double standSup = params_[Stand_Sup].Value;
    // A positive Stand_Sup is added to the dew point and a negative one is a fixed temperature. At
    // a dew point of 45 F both 20 and -65 rate at 65 F. The floor of 0.1 F above the dew point
    // keeps the rating state in the vapour when a fixed temperature lies below it.
    const double rated = std::max(dew + 0.1, standSup > 0.0 ? dew + standSup : -standSup);
    double v = 0.0;
    if (x >= 1.0) {
        v = f.Vph(P, h);
        superheat = f.Tph(P, h) - dew;
    } else {
        v = f.Vx(P, x);
        superheat = -x;
    }
    const double vStd = f.Vpt(P, rated);
    // The switch is tested last because the callers need superheat even when the factor itself is
    // held at 1.
    if (!DensityCorrectionOn) return 1.0;
    return (vStd / v - 1.0) * 0.75 + 1.0;
}

// Builds a state of temperature, quality 1 and pressure. A wet or saturated suction is lifted to 1
// F of superheat, so that cp and volume are read in the vapour and not at the two-phase boundary.
TXP CompressorEffic001::SuctionVapourState()
{
    const double Ts = Side0().Tdew(X(P_suc));
    const double sh = X(Superheat) > 0.0 ? X(Superheat) : 1.0;
    return TXP{Ts + sh, 1.0, X(P_suc)};
}

bool CompressorEffic001::IsentropicExponent(double& k, TXP& state)
{
    const EnglishFluid f = Side0();
    state = SuctionVapourState();
    const double M = f.MolarMass();
    const double cp = f.Cp(state);
    if (!(M > 0.0) || !Finite(cp)) return false;
    const double R = kGasConstant / M * 1000.0 / kJPerBtuR;
    // With cp at or below R the quotient would be infinite or negative, and the polynomial fit in
    // ProcessOutputs needs a start above 1.
    if (!(cp > R)) return false;
    k = cp / (cp - R);
    return true;
}

// Seeds the unknowns in dependency order: temperatures first, then pressures, suction properties,
// the isentropic end point, and last flow and power. Each later guess reads earlier ones through
// X, so the lines cannot be shuffled freely.
int CompressorEffic001::SelfGuess()
{
    // The working side takes over the name of the map's side when the code says so, and this must
    // come before Side0 is built and selected.
    if (SubstanceCode0 == -2) SubstanceName0 = SubstanceName1;
    const EnglishFluid f = Side0();
    f.Select();
    // Without displacement and speed there is no volume flow from which to guess a mass flow, so
    // the guess is refused.
    if (!Known(V(DISPLACEVOL)) || !Known(V(RPM))) return -1;
    V(Mr_adj_sup).SetGuess(1.0);
    V(Superheat).SetGuess(20.0);
    V(T_Suc_Sat).SetGuess(50.0);
    V(T_Dis_Sat).SetGuess(110.0);
    V(Power_Adj).SetGuess(1.0);
    V(Mr_Adj).SetGuess(1.0);
    V(Heat_Gain_Ratio).SetGuess(0.9);
    V(ETA_S).SetGuess(0.5);
    V(ETA_V).SetGuess(0.8);
    V(RPM).SetGuess(3600.0);

    V(P_suc).SetGuess(f.Psat(X(T_Suc_Sat)));
    V(P_dis).SetGuess(f.Psat(X(T_Dis_Sat)));
    // The guess takes 10 F of superheat for the suction properties, which keeps them clear of the
    // saturation line.
    const double T = X(T_Suc_Sat) + 10.0;
    const double v = f.Vpt(X(P_suc), T);
    const double h = f.Hvap(X(P_suc), T, v);
    V(VOL_suc).SetGuess(v);
    V(H_Suc).SetGuess(h);
    const double s = f.S(X(P_suc), h);
    V(S_suc).SetGuess(s);
    const double hs = f.Hps(X(P_dis), s);
    V(H_dis_s).SetGuess(hs);
    // The isentropic rise is divided by ETA_S to get the real work and scaled by the share of it
    // that reaches the refrigerant. A rise of 10 Btu/lb with 0.5 and 0.9 puts the discharge 18
    // Btu/lb above the suction.
    V(H_Dis).SetGuess(h + (hs - h) / X(ETA_S) * X(Heat_Gain_Ratio));
    V(Mr).SetGuess(X(RPM) * 60.0 * X(DISPLACEVOL) / v * X(ETA_V) * X(Mr_Adj));
    V(Power).SetGuess((hs - h) * X(Mr) / X(ETA_S) * X(Power_Adj) / kW);
    V(DISCTEMP).SetGuess(X(T_Dis_Sat) + 50.0);
    return 0;
}

// Evaluates flow and power explicitly from saturation temperatures, superheat, speed and
// efficiencies, without the solver. ProcessOutputs also calls it to restart both after a
// saturation temperature has been guessed anew.
void CompressorEffic001::DirectEvaluate()
{
    const EnglishFluid f = Side0();
    const double T = X(T_Suc_Sat) + X(Superheat);
    const double Ps = f.Psat(X(T_Suc_Sat));
    const double Pd = f.Psat(X(T_Dis_Sat));
    const double v = f.Vpt(Ps, T);
    const double h = f.Hvap(Ps, T, v);
    const double hs = f.Hps(Pd, f.S(Ps, h));
    // The flow before its multiplier carries the power, so a multiplier of
    // 0 divides nothing.
    const double displaced = X(RPM) * 60.0 * X(DISPLACEVOL) / v * X(ETA_V);
    // Each result goes to the guess and to DirectValue together, so the two agree. A zero ETA_S
    // leaves the power as it was.
    V(Mr).DirectValue = V(Mr).SetGuess(displaced * X(Mr_Adj));
    if (X(ETA_S) != 0.0) V(Power).DirectValue = V(Power).SetGuess(displaced * (hs - h) / X(ETA_S) * X(Power_Adj) / kW);
}

int CompressorEffic001::Calculate()
{
    if (ReducedMode) DirectEvaluate();
    return 0;
}

// Residuals are written as products or differences rather than quotients, so a zero flow or
// multiplier does not divide. Their order is a contract with GetPartials, which fills its rows in
// the same sequence.
int CompressorEffic001::CalcResiduals()
{
    const EnglishFluid f = Side0();
    f.Select();
    // The ratio is no unknown of the equations. It is refreshed before the early return so that it
    // follows the pressures even when the equations are switched off.
    if (X(P_suc) != 0.0) SetFixedValue(V(PRESSURE_RATIO), X(P_dis) / X(P_suc));
    if (GetResidualCount() < kEquations) return 0;
    double sh = 0.0;
    const double F = DensityCorrection(X(P_suc), X(H_Suc), sh);
    const double s = f.S(X(P_suc), X(H_Suc));
    // Displaced volume per hour equals mass flow times suction volume. At 3600 rpm, 0.001 ft^3,
    // ETA_V 0.8 and a volume of 0.8 ft^3/lb, 216 ft^3/h are swept, 172.8 are filled, and the flow
    // is 216 lb/h with a multiplier of 1.
    Residual[0] = X(RPM) * 60.0 * X(DISPLACEVOL) * X(ETA_V) * X(Mr_Adj) - X(Mr) * X(VOL_suc);
    // Mr already contains Mr_Adj, so the multiplier on the power side takes it out again:
    // correcting the flow alone does not change the power.
    Residual[1] = (X(H_dis_s) - X(H_Suc)) * X(Mr) * X(Power_Adj) - X(ETA_S) * X(Power) * kW * X(Mr_Adj);
    Residual[2] = X(T_Suc_Sat) - f.Tdew(X(P_suc));
    Residual[3] = X(T_Dis_Sat) - f.Tdew(X(P_dis));
    Residual[4] = X(Mr_adj_sup) - F;
    Residual[5] = X(Superheat) - sh;
    // Heat_Gain_Ratio is the part of the electrical power that appears as enthalpy rise of the
    // refrigerant; at 0.9, a tenth of it leaves by another way.
    Residual[6] = X(Power) * kW * X(Heat_Gain_Ratio) - (X(H_Dis) - X(H_Suc)) * X(Mr);
    Residual[7] = f.Vph(X(P_suc), X(H_Suc)) - X(VOL_suc);
    Residual[8] = s - X(S_suc);
    Residual[9] = f.Hps(X(P_dis), s) - X(H_dis_s);
    Residual[10] = f.State(X(P_dis), X(H_Dis)).value.T - X(DISCTEMP);
    // A trial with the discharge saturation below the suction saturation is reported as failed,
    // though the residuals have been filled by then.
    return X(T_Dis_Sat) < X(T_Suc_Sat) ? -1 : 0;
}

// Rows must follow Residual[0] to Residual[10], since NextEquation merely moves on by one.
// Products are differentiated exactly; property terms use forward differences with fixed steps in
// pressure, enthalpy and entropy. With the equations switched off no row is written, matching
// CalcResiduals.
int CompressorEffic001::GetPartials(PartialMatrix& m)
{
    if (GetResidualCount() < kEquations) return 0;
    const EnglishFluid f = Side0();
    f.Select();
    auto id = [this](int i) { return V(i).CurrentIndex; };
    const double dp = kPressureStep, dh = kEnthalpyStep, ds = kEntropyStep;
    const double Ps = X(P_suc), Pd = X(P_dis), hs = X(H_Suc), hd = X(H_Dis);

    m.SetPartial(id(Mr), -X(VOL_suc));
    m.SetPartial(id(VOL_suc), -X(Mr));
    m.SetPartial(id(RPM), X(DISPLACEVOL) * 60.0 * X(ETA_V) * X(Mr_Adj));
    m.SetPartial(id(DISPLACEVOL), X(RPM) * 60.0 * X(ETA_V) * X(Mr_Adj));
    m.SetPartial(id(ETA_V), X(RPM) * 60.0 * X(DISPLACEVOL) * X(Mr_Adj));
    m.SetPartial(id(Mr_Adj), X(RPM) * 60.0 * X(DISPLACEVOL) * X(ETA_V));
    m.NextEquation();

    m.SetPartial(id(Power), -X(ETA_S) * kW * X(Mr_Adj));
    m.SetPartial(id(ETA_S), -X(Power) * kW * X(Mr_Adj));
    m.SetPartial(id(Mr_Adj), -X(Power) * X(ETA_S) * kW);
    m.SetPartial(id(Mr), (X(H_dis_s) - hs) * X(Power_Adj));
    m.SetPartial(id(Power_Adj), (X(H_dis_s) - hs) * X(Mr));
    m.SetPartial(id(H_dis_s), X(Mr) * X(Power_Adj));
    m.SetPartial(id(H_Suc), -X(Mr) * X(Power_Adj));
    m.NextEquation();

    m.SetPartial(id(T_Suc_Sat), 1.0);
    // The dew point has no closed derivative here, so it is stepped by dp. The minus sign comes
    // from the residual, which subtracts the dew point from the temperature.
    m.SetPartial(id(P_suc), -(f.Tdew(Ps + dp) - f.Tdew(Ps)) / dp);
    m.NextEquation();
    m.SetPartial(id(T_Dis_Sat), 1.0);
    m.SetPartial(id(P_dis), -(f.Tdew(Pd + dp) - f.Tdew(Pd)) / dp);
    m.NextEquation();

    double sh = 0.0, shP = 0.0, shH = 0.0;
    // Three calls serve two rows: the returned factor gives the Mr_adj_sup row and the superheat
    // passed back by reference gives the next one.
    const double F = DensityCorrection(Ps, hs, sh);
    const double FP = DensityCorrection(Ps + dp, hs, shP);
    const double FH = DensityCorrection(Ps, hs + dh, shH);
    m.SetPartial(id(Mr_adj_sup), 1.0);
    m.SetPartial(id(P_suc), -(FP - F) / dp);
    m.SetPartial(id(H_Suc), -(FH - F) / dh);
    m.NextEquation();
    m.SetPartial(id(Superheat), 1.0);
    m.SetPartial(id(P_suc), -(shP - sh) / dp);
    m.SetPartial(id(H_Suc), -(shH - sh) / dh);
    m.NextEquation();

    m.SetPartial(id(Mr), -(hd - hs));
    m.SetPartial(id(H_Dis), -X(Mr));
    m.SetPartial(id(H_Suc), X(Mr));
    m.SetPartial(id(Power), X(Heat_Gain_Ratio) * kW);
    m.SetPartial(id(Heat_Gain_Ratio), X(Power) * kW);
    m.NextEquation();

    const double v = f.Vph(Ps, hs);
    m.SetPartial(id(VOL_suc), -1.0);
    m.SetPartial(id(P_suc), (f.Vph(Ps + dp, hs) - v) / dp);
    m.SetPartial(id(H_Suc), (f.Vph(Ps, hs + dh) - v) / dh);
    m.NextEquation();

    const double s = f.S(Ps, hs);
    m.SetPartial(id(S_suc), -1.0);
    m.SetPartial(id(P_suc), (f.S(Ps + dp, hs) - s) / dp);
    m.SetPartial(id(H_Suc), (f.S(Ps, hs + dh) - s) / dh);
    m.NextEquation();

    const double sSuc = X(S_suc);
    const double hIs = f.Hps(Pd, sSuc);
    m.SetPartial(id(H_dis_s), -1.0);
    m.SetPartial(id(P_dis), (f.Hps(Pd + dp, sSuc) - hIs) / dp);
    m.SetPartial(id(S_suc), (f.Hps(Pd, sSuc + ds) - hIs) / ds);
    m.NextEquation();

    const double Td = f.State(Pd, hd).value.T;
    m.SetPartial(id(DISCTEMP), -1.0);
    m.SetPartial(id(P_dis), (f.State(Pd + dp, hd).value.T - Td) / dp);
    m.SetPartial(id(H_Dis), (f.State(Pd, hd + dh).value.T - Td) / dh);
    m.NextEquation();
    return 0;
}

// Moves a saturation temperature towards the dew point of its pressure when the two have drifted
// more than 3 F but less than 200 F apart. The condition is written negated, so a NaN change fails
// both comparisons and also leaves the guess alone.
bool CompressorEffic001::ReguessSaturation(int temperature, int pressure)
{
    const double Ts = Side0().Tdew(X(pressure));
    const double change = std::fabs(Ts - X(temperature));
    if (!(change > kReguessChange && change < kReguessLimit)) return false;
    SolvVariable& t = V(temperature);
    // A fixed pressure settles the temperature, so its dew point is taken whole. A free pressure
    // is itself still moving, so the step is halved: from 50 F with a dew point of 60 F the guess
    // becomes 55 F.
    const double guess = V(pressure).Fixed ? Ts : 0.5 * (Ts + t.Value);
    t.SetInitialized(false);
    t.SetGuess(guess);
    return true;
}

// Runs on solved values and works in three stages: pressure ratio and suction temperature, then
// either the efficiencies or a re-guess, then the two exponents. Where a quantity has no meaning,
// as with a zero divisor, it warns and keeps the old value rather than failing.
int CompressorEffic001::ProcessOutputs()
{
    if (!Active) return 0;
    const char* where = "CompressorEffic001::ProcessOutputs";
    ErrLog& log = GetLog();
    const EnglishFluid f = Side0();
    f.Select();
    if (X(P_suc) != 0.0) SetFixedValue(V(PRESSURE_RATIO), X(P_dis) / X(P_suc));
    else log.RaiseWarning(where, "P_suc is 0: PRESSURE_RATIO kept");
    // A negative superheat encodes a quality and not degrees, so a wet suction reports its
    // saturation temperature.
    SetFixedValue(V(SUCT_TEMP), X(Superheat) >= 0.0 ? X(T_Suc_Sat) + X(Superheat) : X(T_Suc_Sat));

    // No equations were solved in this mode, so the efficiencies, entropy and volume are derived
    // here from the given data. Records the user fixed are left as they are.
    if (GetResidualCount() == 0) {
        const double s = f.S(X(P_suc), X(H_Suc));
        const double hs = f.Hps(X(P_dis), s);
        const double v = f.Vph(X(P_suc), X(H_Suc));
        const double rise = X(H_Dis) - X(H_Suc);
        const double displaced = X(RPM) * 60.0 * X(DISPLACEVOL);
        if (!V(ETA_S).Fixed) {
            if (rise != 0.0) V(ETA_S).Value = (hs - X(H_Suc)) / rise;
            else log.RaiseWarning(where, "no enthalpy rise: ETA_S kept");
        }
        if (!V(ETA_V).Fixed) {
            if (displaced != 0.0) V(ETA_V).Value = v * X(Mr) / displaced;
            else log.RaiseWarning(where, "no displaced volume: ETA_V kept");
        }
        if (!V(S_suc).Fixed) V(S_suc).Value = s;
        if (!V(VOL_suc).Fixed) V(VOL_suc).Value = v;
    } else {
        // Both calls are made before the test: joined directly by the or operator, a suction
        // re-guess would skip the discharge one.
        const bool suction = ReguessSaturation(T_Suc_Sat, P_suc);
        const bool discharge = ReguessSaturation(T_Dis_Sat, P_dis);
        if (suction || discharge) {
            const int r = UpdateModel(0);
            // This extra update should not count towards the damping threshold, so a count of 5
            // that became 6 goes back to 5. A first update stays at 1, because at 0 UpdateModel
            // would forget the efficiencies it has just stored.
            if (UpdateCounter >= 2) --UpdateCounter;
            // After a failed update the efficiencies are not fresh, so flow and power keep their
            // values instead of being restarted from them.
            if (r >= 0) {
                V(Mr).SetInitialized(false);
                V(Power).SetInitialized(false);
                DirectEvaluate();
            }
        }
    }

    double k = 0.0;
    TXP state{};
    if (IsentropicExponent(k, state)) SetFixedValue(V(ISENTROPICN), k);
    else {
        log.RaiseWarning(where, "cp not above the gas constant: ISENTROPICN kept");
        return 0;
    }

    if (IsOutputKind(V(POLYN))) {
        const double v = f.V(state);
        const double pr = X(P_suc) != 0.0 ? X(P_dis) / X(P_suc) : 0.0;
        // The fit needs real compression. A pressure ratio of 1 or less makes the work zero or
        // negative for every n, and the negated comparisons reject NaN as well.
        if (!(pr > 1.0) || !(X(Mr) > 0.0) || !(X(Power) > 0.0) || !(v > 0.0)) {
            log.RaiseWarning(where, "no compression work to fit: POLYN kept");
            return 0;
        }
        // Bisection on the polytropic exponent, between 1 and 100 and starting from the isentropic
        // exponent. k is above 1 here and later trials are midpoints above 1, so n - 1 never
        // divides by zero.
        double lo = 1.0, hi = 100.0, n = k;
        for (int step = 0; std::fabs(hi - lo) > 1e-5 && step < 100; ++step) {
            // Polytropic work of the flow in W for the trial exponent, from pressure in psia,
            // volume in ft^3/lb and flow in lb/h.
            const double W = (std::pow(pr, (n - 1.0) / n) - 1.0) * (X(Mr) * n / (n - 1.0)) * X(P_suc) * v *
                             kFlowWorkWatts;
            // The work grows with n at a fixed pressure ratio, so a trial that needs more than the
            // actual power is too large and becomes the upper end.
            if (W > X(Power)) hi = n;
            else lo = n;
            n = 0.5 * (lo + hi);
        }
        SetFixedValue(V(POLYN), n);
    }
    return 0;
}

// ---- CompressorEffic002: the typed efficiency map --------------------------------

namespace {

// One setup shared by all objects, built at the first call. ReadCoeffRecord passes it on for the M
// and P records.
const compmap::MapReaderSetup& TypedReaderSetup()
{
    static const compmap::MapReaderSetup setup{"CompressorEffic002::LetCoefficients",
                                             "CompressorEffic002::ReadCoeffRecord", "CompressorEffic002", "MP", 10,
                                             CompressorEffic002::kMaxSets};
    return setup;
}

// The ten-term polynomial in x and y.
double Ten(const CompressorEffic002::Coeffs& c, double x, double y)
{
    return c[0] + c[1] * x + c[2] * y + c[3] * x * x + c[4] * x * y + c[5] * y * y + c[6] * x * x * x +
           c[7] * x * x * y + c[8] * x * y * y + c[9] * y * y * y;
}

// Quadratic in both arguments, with the discharge terms grouped inside each power of the suction.
// The coefficient order therefore differs from Ten, and arrays cannot be exchanged between the
// two.
double Nine(const CompressorEffic002::Coeffs& c, double S, double D)
{
    return c[0] + c[1] * D + c[2] * D * D + S * (c[3] + c[4] * D + c[5] * D * D) +
           S * S * (c[6] + c[7] * D + c[8] * D * D);
}

// Full cubic in suction, discharge and speed. CurveTwentyCoeff decides whether N is rpm or a
// percentage.
double Twenty(const CompressorEffic002::Coeffs& c, double S, double D, double N)
{
    return c[0] + c[1] * S + c[2] * D + c[3] * N + c[4] * S * D + c[5] * S * N + c[6] * D * N + c[7] * S * S +
           c[8] * D * D + c[9] * N * N + c[10] * S * D * N + c[11] * S * S * D + c[12] * S * S * N +
           c[13] * S * S * S + c[14] * S * D * D + c[15] * D * D * N + c[16] * D * D * D + c[17] * S * N * N +
           c[18] * D * N * N + c[19] * N * N * N;
}

// The speed enters up to its square and also multiplies the temperature terms, so one set covers a
// range of speeds.
double Fifteen(const CompressorEffic002::Coeffs& c, double S, double D, double n)
{
    return c[0] + c[1] * S + c[2] * D + c[3] * n + c[4] * S * S + c[5] * D * D + c[6] * n * n + c[7] * S * D +
           c[8] * S * n + c[9] * D * n + c[10] * S * S * n + c[11] * S * n * n + c[12] * D * D * n +
           c[13] * D * n * n + c[14] * S * D * n;
}

// 50 F gives 18 / 1.8 = 10 C. It converts a temperature level, not a difference.
double Celsius(double F) { return (F - 32.0) / units::exact::kRPerK; }

}  // namespace

CompressorEffic002::CompressorEffic002()
{
    TypeID = kTypeNumber;
    params_[Map_File].Define('s', kNoUnit, "Map_File", "replace these text with map file string");
    params_[USEALTREFR].Define('i', kNoUnit, "USEALTREFR", "1=use alternative refrigerant map; 0=not used");
    params_[USEPRESS].Define('i', kNoUnit, "USEPRESS",
                             "1=get efficiencies based on pressure; 0=get efficiencies based on sat temp");
    for (int p : {USEALTREFR, USEPRESS}) {
        params_[static_cast<std::size_t>(p)].IntValue = 0;
        params_[static_cast<std::size_t>(p)].Value = 0.0;
    }
    // Index 0 stands for ETA_V and index 1 for ETA_S, the pairing that InitializeReducedVariable
    // and UpdateModel rely on.
    reduced_[0].Value = 0.9;
    reduced_[0].SetFixed(true);
    reduced_[1].Value = 0.7;
    reduced_[1].SetFixed(true);
    LetRecords(std::span<SolvVariable>(vars_).first(kVariables), std::span<Parameter>(params_).first(4));
    LetReducedRecords(reduced_);
    // Both curve types start at 1, so an S record with nothing but a speed is a ten-coefficient
    // set. The factors start at 1 so that tokens left out of the record change nothing.
    PowerCurveType.fill(1);
    MassCurveType.fill(1);
    MapPowerFactor.fill(1.0);
    MapFlowFactor.fill(1.0);
    MapExtra3.fill(1.0);
    MapExtra4.fill(1.0);
    MapExtra5.fill(1.0);
}

std::string CompressorEffic002::GetTitle() const { return "COMP\tCOMPRESSOR MODEL W CALCULATED EFFICIENCIES"; }

// Gives the number of coefficients an M or P record must fill for a curve type. The 0 for an
// unknown type is what MapRecord tests to refuse it, so a new curve needs an entry here as well as
// in EvalMapSet.
int CompressorEffic002::CoefficientCount(int type)
{
    switch (type) {
    case 1: case 11: case -10: case -11: case -3: return 10;
    case 9: return 9;
    case 2: case 3: return 20;
    case -15: return 15;
    case -2: return 4;
    case -1: return 2;
    default: return 0;
    }
}

// The factors are counted from 1 in the order of the S record, power first and then flow. A number
// outside 1 to 4 gives the fifth.
double CompressorEffic002::GetMapExtra(int set, int which) const
{
    const std::size_t i = Index(set);
    switch (which) {
    case 1: return MapPowerFactor[i];
    case 2: return MapFlowFactor[i];
    case 3: return MapExtra3[i];
    case 4: return MapExtra4[i];
    default: return MapExtra5[i];
    }
}

// Stricter than the base class, which only warns: here a missing Stand_Sup stops the setup.
bool CompressorEffic002::RequireStandSup()
{
    if (!StandSupUnset()) return true;
    GetLog().RaiseError("CompressorEffic002::LetCoefficients", "Stand_Sup not set");
    return false;
}

// Settles which refrigerant each side uses, then checks the efficiencies and Stand_Sup, and only
// then reads the map. A fluid side that is not ready overrides the outcome of the read.
int CompressorEffic002::LetCoefficients()
{
    Parameter& alt = P(USEALTREFR);
    switch (alt.IntValue) {
    case 0: SubstanceCode0 = -1; SubstanceCode1 = -1; break;
    case 1: SubstanceCode0 = -1; SubstanceCode1 = -2; break;
    // The negative codes are folded to 0 and 1, the values the curve code compares with. What
    // remains of the sign is SubstanceCode0 at -2, which makes SelfGuess take the name of the
    // other side.
    case -1: SubstanceCode0 = -2; SubstanceCode1 = -2; alt.IntValue = 0; break;
    case -2: SubstanceCode0 = -2; SubstanceCode1 = -2; alt.IntValue = 1; break;
    default: SubstanceCode0 = -1; SubstanceCode1 = -1; break;
    }
    alt.Value = alt.IntValue;
    // UpdateModel writes both efficiencies from the map, so neither may be an unknown of the
    // equations.
    if (!V(ETA_S).Fixed || !V(ETA_V).Fixed) {
        GetLog().RaiseError("CompressorEffic002::LetCoefficients()", "Ev and Es must be input attribute");
        return -1;
    }
    if (!RequireStandSup()) return -1;
    const int read = ReadMap(P(Map_File).Description);
    if (!RefrigerantObjectsReady("CompressorEffic002::LetCoefficients")) return -1;
    return read;
}

namespace {

// The typed map's records go to the compressor as they come: it takes S, M,
// P and R records and refuses any other key itself.
class TypedMapSink : public datafile::Sink {
public:
    // Holds references only: the compressor and the set counter must outlive the sink, as they do
    // inside ReadMap.
    TypedMapSink(CompressorEffic002& owner, int& sets) : owner_(owner), sets_(sets) {}
    int TakeRecord(datafile::Record& record, ErrLog&) override
    {
        return owner_.MapRecord(record.Key(), record.Second(), record.Tokens(), sets_);
    }

private:
    CompressorEffic002& owner_;
    int& sets_;
};

}  // namespace

// Opens the file once as a probe, so that a missing map gives its own error and switches the map
// off, and then passes its records to MapRecord one by one. Backslashes become slashes first, so
// paths written either way work.
int CompressorEffic002::ReadMap(const std::string& path)
{
    std::string name = path;
    std::replace(name.begin(), name.end(), '\\', '/');
    if (!std::ifstream(name, std::ios::binary)) {
        MapLoaded = false;
        GetLog().RaiseError("CompressorEffic002::LetCoefficients", FileFailureText("unable to open the map file", name));
        MapSetCount = 0;
        return -1;
    }
    const datafile::Policy policy{.Where = "CompressorEffic002::LetCoefficients",
                                  .Owner = "CompressorEffic002",
                                  .Unknown = datafile::UnknownKey::ToSink};
    int sets = 0;
    // A bad number in an S record repeats the last good one, and that memory must not carry over
    // from an earlier file.
    LastSValue = 0.0;
    TypedMapSink sink(*this, sets);
    const int r = datafile::ReadDataFile(name, policy, sink, GetLog());
    // The count is published once the reader is done, even after an error, and so covers the sets
    // accepted up to that point.
    MapSetCount = sets;
    if (r == 0 && sets == 0) compmap::WarnNoMapSet(name, "CompressorEffic002::LetCoefficients", GetLog());
    return r;
}

// Takes one record at a time, and the order in the file matters: an S record opens a set, and the
// M and P records after it fill that set until the next S. Any other key except R is an error.
int CompressorEffic002::MapRecord(char key, std::string second, TokenReader& tokens, int& sets)
{
    const char* where = "CompressorEffic002::LetCoefficients";
    ErrLog& log = GetLog();
    const std::string quoted = std::string("'") + key + "'";
    if (key == 'S') {
        if (sets >= kMaxSets) {
            log.RaiseError(where, "more than " + std::to_string(kMaxSets) + " map sets");
            return -1;
        }
        const std::size_t i = static_cast<std::size_t>(sets);
        // Reads a number and remembers it, or warns and repeats the previous one. In an S record
        // of 3600, 1 and x the mass type becomes 1, the last number read.
        auto number = [&](const std::string& token) {
            double x = 0.0;
            if (ParseDouble(token, x)) LastSValue = x;
            else
                log.RaiseWarning(where, "the token \"" + token + "\" of an S record is not a number: it takes " +
                                            std::to_string(LastSValue));
            return LastSValue;
        };
        MapSetSpeed[i] = number(second);
        std::string token;
        // A curve type is a code: one no int holds (1e10, inf) names no curve
        // and must not be converted.
        auto curveType = [&](const std::string& token, int& type) {
            const double x = number(token);
            if (TruncateToInt(x, type)) return true;
            log.RaiseError(where, "S record " + std::to_string(sets + 1) + ": curve type " + token + " has no curve");
            return false;
        };
        if (tokens.Next(token, compmap::kLeadSeparators)) {
            if (!curveType(token, PowerCurveType[i])) return -1;
            if (tokens.Next(token, compmap::kLeadSeparators) && !curveType(token, MassCurveType[i])) return -1;
        }
        // Read back after the optional tokens. On a newly built object a record with just a power
        // type of 9 keeps mass type 1 and is refused below as differing.
        const int pt = PowerCurveType[i], mt = MassCurveType[i];
        for (int type : {pt, mt})
            if (CoefficientCount(type) == 0) {
                log.RaiseError(where, "S record " + std::to_string(sets + 1) + ": curve type " +
                                          std::to_string(type) + " has no curve");
                return -1;
            }
        // A set of two types can never be evaluated: every curve needs both.
        if (pt != mt) {
            log.RaiseError(where, "S record " + std::to_string(sets + 1) + ": power type " + std::to_string(pt) +
                                      " and mass type " + std::to_string(mt) + " differ");
            return -1;
        }
        // The tokens after the two types depend on the curve: up to five factors for type 1,
        // superheat and subcooling for -2. Reading stops at the first one absent, and the rest
        // keep their values.
        if (pt == 1) {
            double* extras[] = {&MapPowerFactor[i], &MapFlowFactor[i], &MapExtra3[i], &MapExtra4[i], &MapExtra5[i]};
            for (double* e : extras) {
                if (!tokens.Next(token, compmap::kLeadSeparators)) break;
                *e = number(token);
            }
        } else if (mt == -2) {
            double* extras[] = {&MapSuperheat[i], &MapSubcooling[i]};
            for (double* e : extras) {
                if (!tokens.Next(token, compmap::kLeadSeparators)) break;
                *e = number(token);
            }
        } else if (mt == -3) {
            // A centrifugal set has no displacement, so the record is relabelled to hold the
            // impeller diameter. CurveCentrifugal shapes its volumetric efficiency to suit that.
            SolvVariable& d = V(DISPLACEVOL);
            d.Define(d.Kind, Unit(246), "DIAIMPELLER", "impeller diameter [ft]");
        }
        // Counted only after all checks, so a refused record leaves no half-defined set, and the M
        // and P records find theirs at sets - 1.
        ++sets;
        return 0;
    }
    if (key == 'M' || key == 'P') {
        if (sets == 0) {
            log.RaiseError(where, "the " + quoted + " record stands before any S record");
            return -1;
        }
        const std::size_t i = static_cast<std::size_t>(sets - 1);
        const int type = key == 'M' ? MassCurveType[i] : PowerCurveType[i];
        Coeffs& c = key == 'M' ? MapMassCoeffs[i] : MapPowerCoeffs[i];
        // The span is cut to the length of the set's curve, so a record is read for exactly that
        // many coefficients. Both types are known by now, and n is never 0.
        const auto n = static_cast<std::size_t>(CoefficientCount(type));
        // ReadCoeffRecord takes no key argument and reads it from this field, so it must be set
        // before the call.
        ReadingKey = key;
        return ReadCoeffRecord(std::span<double>(c.data(), n), second, tokens);
    }
    if (key == 'R') {
        // Tokens end at the separators only: the blanks before a comment
        // are no part of a fluid name.
        const std::size_t b = second.find_first_not_of(' ');
        const std::size_t e = second.find_last_not_of(' ');
        second = b == std::string::npos ? std::string() : second.substr(b, e - b + 1);
        if (second.size() > CompressorEffic003::kMaxRefrigerantName) {
            log.RaiseError(where, "the R record's refrigerant name has 250 characters or more");
            return -1;
        }
        // A later R record replaces an earlier one. CompressorEffic003 builds its map fluid from
        // this name after the map has been read.
        MapRefrigerant = second;
        return 0;
    }
    log.RaiseError(where, "a record of key " + quoted + ": the map takes S, M, P and R records only");
    return -1;
}

int CompressorEffic002::ReadCoeffRecord(std::span<double> coefficients, const std::string& first, TokenReader& tokens)
{
    return compmap::ReadCoefficientRecord(coefficients, first, tokens, TypedReaderSetup(), ReadingKey, GetLog());
}

// The flag tells whether the number lies within the storage for sets, not whether the file
// supplied that set. Callers must test it before using the pointer.
const double* CompressorEffic002::PowerCoeffsOfSet(int set, bool& ok) const
{
    ok = set >= 0 && set < kMaxSets;
    return MapPowerCoeffs[Index(set)].data();
}

const double* CompressorEffic002::MassCoeffsOfSet(int set, bool& ok) const
{
    ok = set >= 0 && set < kMaxSets;
    return MapMassCoeffs[Index(set)].data();
}

// The base class handles limits and guess; efficiencies 0 and 1 are then pinned as well, as the
// equations take them as given.
int CompressorEffic002::InitializeReducedVariable(int index, double guess, double lower, int hasLower, double upper,
                                                  int hasUpper)
{
    InitializeReducedVariableBase(index, guess, lower, hasLower, upper, hasUpper);
    if (index == 0 || index == 1) {
        const int record = index == 0 ? ETA_V : ETA_S;
        // The record itself is set only while a map is in force; otherwise the efficiency the user
        // entered stays in charge.
        if (MapLoaded) SetFixedValue(V(record), guess);
        SetFixedValue(reduced_[static_cast<std::size_t>(index)], guess);
    }
    return 0;
}

// Gathers in one place what the polynomial curves share: temperatures, pressures, speed, density
// factor and suction state. Working-fluid properties are read before the alternative fluid is
// selected, and MapToEfficiencies selects again for its own use.
CompressorEffic002::CurveInputs CompressorEffic002::PolynomialInputs(int type)
{
    CurveInputs in;
    in.S = X(T_Suc_Sat);
    in.D = X(T_Dis_Sat);
    in.Ps = X(P_suc);
    in.Pd = X(P_dis);
    in.N = X(RPM);
    double sh = 0.0;
    in.f = DensityCorrection(in.Ps, X(H_Suc), sh);
    // A wet suction is rated on the map at its saturated vapour; the
    // density factor keeps the two-phase density.
    in.State = sh >= 0.0 ? TXP{in.S + sh, 1.0, in.Ps} : TXP{Side0().Tdew(in.Ps), 1.0, in.Ps};
    // For a map of another refrigerant matched on pressure, the polynomial must see the saturation
    // temperatures that refrigerant has at the same pressures, not those of the working fluid.
    if (P(USEALTREFR).IntValue == 1 && P(USEPRESS).IntValue == 1) {
        const EnglishFluid alt = Side1();
        alt.Select();
        in.S = alt.Tdew(in.Ps);
        // Types 11 and -11 take the discharge pressure itself, so their temperature needs no
        // conversion.
        if (type != 11 && type != -11) in.D = alt.Tdew(in.Pd);
    }
    return in;
}

// Brings the raw polynomial values to lb/h and W. The density factor goes on the flow alone; the
// power stays as rated.
int CompressorEffic002::EvaluatePolynomial(int set, double massFactor, double speed, double m, double W,
                                           const CurveInputs& in, double& etaV, double& etaS)
{
    const std::size_t i = Index(set);
    const double flow = m * MapFlowFactor[i] * in.f * massFactor;
    const double power = W * MapPowerFactor[i];
    return MapToEfficiencies(speed, flow, power, in.f, in.State, etaV, etaS);
}

// Ten-coefficient curve in F. It is rated at the speed of its own set, so the efficiencies come
// from that speed and not from the running one; UpdateModel interpolates between sets.
int CompressorEffic002::CurveTenCoeff(int a, double& etaV, double& etaS)
{
    if (!BothTypes(a, 1)) return -1;
    const CurveInputs in = PolynomialInputs(1);
    const std::size_t i = Index(a);
    return EvaluatePolynomial(a, 1.0, MapSetSpeed[i], Ten(MapMassCoeffs[i], in.S, in.D),
                              Ten(MapPowerCoeffs[i], in.S, in.D), in, etaV, etaS);
}

int CompressorEffic002::CurveTenCoeffPsia(int a, double& etaV, double& etaS)
{
    if (!BothTypes(a, 11)) return -1;
    const CurveInputs in = PolynomialInputs(11);
    const std::size_t i = Index(a);
    return EvaluatePolynomial(a, 1.0, MapSetSpeed[i], Ten(MapMassCoeffs[i], in.S, in.Pd),
                              Ten(MapPowerCoeffs[i], in.S, in.Pd), in, etaV, etaS);
}

// Same form as type 1 but with temperatures in C and flow in kg/h, which the mass factor turns
// into lb/h.
int CompressorEffic002::CurveTenCoeffSI(int a, double& etaV, double& etaS)
{
    if (!BothTypes(a, -10)) return -1;
    const CurveInputs in = PolynomialInputs(-10);
    const std::size_t i = Index(a);
    const double S = Celsius(in.S), D = Celsius(in.D);
    return EvaluatePolynomial(a, kLbPerKg, MapSetSpeed[i], Ten(MapMassCoeffs[i], S, D),
                              Ten(MapPowerCoeffs[i], S, D), in, etaV, etaS);
}

int CompressorEffic002::CurveTenCoeffBar(int a, double& etaV, double& etaS)
{
    if (!BothTypes(a, -11)) return -1;
    const CurveInputs in = PolynomialInputs(-11);
    const std::size_t i = Index(a);
    const double S = Celsius(in.S), Pb = in.Pd * units::rounded::kKPaPerPsi / 100.0;
    // The factor takes g/s to lb/h: 10 g/s are 36 kg/h or about 79.4 lb/h. The discharge enters in
    // bar, so 200 psia become about 13.8.
    return EvaluatePolynomial(a, kLbPerKg / 1000.0 * 3600.0, MapSetSpeed[i], Ten(MapMassCoeffs[i], S, Pb),
                              Ten(MapPowerCoeffs[i], S, Pb), in, etaV, etaS);
}

int CompressorEffic002::CurveNineCoeff(int a, double& etaV, double& etaS)
{
    if (!BothTypes(a, 9)) return -1;
    const CurveInputs in = PolynomialInputs(9);
    const std::size_t i = Index(a);
    return EvaluatePolynomial(a, 1.0, MapSetSpeed[i], Nine(MapMassCoeffs[i], in.S, in.D),
                              Nine(MapPowerCoeffs[i], in.S, in.D), in, etaV, etaS);
}

// One set describes all speeds, so the running speed goes into both the polynomial and the
// displaced volume.
int CompressorEffic002::CurveTwentyCoeff(int a, double& etaV, double& etaS)
{
    const int type = BothTypes(a, 2) ? 2 : (BothTypes(a, 3) ? 3 : 0);
    if (type == 0) return -1;
    const CurveInputs in = PolynomialInputs(type);
    const std::size_t i = Index(a);
    double N = in.N;
    if (type == 3) {
        if (MapSetSpeed[0] == 0.0) return -1;
        // Type 3 expects the speed in percent of the first set's speed: 2700 rpm against 3600
        // gives 75. Type 2 takes rpm directly.
        N = in.N / MapSetSpeed[0] * 100.0;
    }
    return EvaluatePolynomial(a, 1.0, X(RPM), Twenty(MapMassCoeffs[i], in.S, in.D, N),
                              Twenty(MapPowerCoeffs[i], in.S, in.D, N), in, etaV, etaS);
}

int CompressorEffic002::CurveFifteenCoeffSI(int a, double& etaV, double& etaS)
{
    if (!BothTypes(a, -15)) return -1;
    const CurveInputs in = PolynomialInputs(-15);
    const std::size_t i = Index(a);
    // Temperatures in C and speed in revolutions per second, so 3600 rpm enter as 60.
    const double S = Celsius(in.S), D = Celsius(in.D), n = X(RPM) / 60.0;
    return EvaluatePolynomial(a, kLbPerKg, X(RPM), Fifteen(MapMassCoeffs[i], S, D, n),
                              Fifteen(MapPowerCoeffs[i], S, D, n), in, etaV, etaS);
}

// Here the mass record gives a cooling capacity instead of a flow. The flow follows by dividing it
// by the enthalpy difference between suction vapour and liquid at the superheat and subcooling the
// map was rated with.
int CompressorEffic002::CurvePressureCapacity(int a, double& etaV, double& etaS)
{
    if (!BothTypes(a, -2)) return -1;
    const EnglishFluid f = Side0();
    const std::size_t i = Index(a);
    const Coeffs& c = MapMassCoeffs[i];
    const Coeffs& p = MapPowerCoeffs[i];
    const double S = X(T_Suc_Sat), D = X(T_Dis_Sat), Ps = X(P_suc), Pd = X(P_dis);
    // Both curves contain Pd / Ps, so a zero suction pressure has to leave before they are
    // evaluated.
    if (Ps == 0.0) return -1;
    const double hl = f.Hliq(Pd, D - MapSubcooling[i]);
    const double v = f.Vpt(Ps, S + MapSuperheat[i]);
    const double hv = f.Hvap(Ps, S + MapSuperheat[i], v);
    double sh = 0.0;
    // Uses the map's rating enthalpy rather than H_Suc. The factor thus relates Stand_Sup to the
    // map's superheat and comes to about 1 when a positive Stand_Sup equals it.
    const double F = DensityCorrection(Ps, hv, sh);
    if (!(hv - hl > 0.0)) return -1;
    const double Q = c[0] + c[1] * Pd + c[2] * Ps + c[3] * Pd / Ps;
    // A capacity of 36000 Btu/h over 72 Btu/lb is 500 lb/h before the density factor. The check
    // above ensures a positive divisor.
    const double m = F * Q / (hv - hl);
    const double W = p[0] + p[1] * Pd + p[2] * Ps + p[3] * Pd / Ps;
    const TXP state = sh >= 0.0 ? TXP{S + sh, 1.0, Ps} : TXP{f.Tdew(Ps), 1.0, Ps};
    return MapToEfficiencies(X(RPM), m, W, F, state, etaV, etaS);
}

// Physical model with two mass and two power coefficients: clearance share c0, relative suction
// pressure loss c1, and a power loss factor from p0 and p1. Its efficiencies are worked out
// directly, without MapToEfficiencies.
int CompressorEffic002::CurveClearance(int a, double& etaV, double& etaS)
{
    if (!BothTypes(a, -1)) return -1;
    const EnglishFluid f = Side0();
    const std::size_t i = Index(a);
    const double c0 = MapMassCoeffs[i][0], c1 = MapMassCoeffs[i][1];
    const double p0 = MapPowerCoeffs[i][0], p1 = MapPowerCoeffs[i][1];
    const double Ps = X(P_suc), Pd = X(P_dis);
    const TXP A = SuctionVapourState();
    const double M = f.MolarMass();
    const double vA = f.V(A);
    // The loss lowers the pressure at constant temperature: c1 of 0.05 turns 100 psia into 95
    // psia. State B is this cylinder inlet, A the suction line.
    const double Pin = (1.0 - c1) * Ps;
    const TXP B{A.T, 1.0, Pin};
    const double cp = f.Cp(B);
    const double vB = f.V(B);
    if (!(Pin > 0.0) || !(M > 0.0) || !(vB > 0.0)) return -1;
    const double R = kGasConstant / M * 1000.0 / kJPerBtuR;
    if (!(cp > R)) return -1;
    const double PR = Pd / Pin;
    const double k = cp / (cp - R);
    // Gas left in the clearance re-expands and takes up part of the stroke. With c0 0.05 and a
    // re-expansion ratio of 3 the result is 1.05 - 0.15 = 0.90.
    const double eta = (1.0 + c0) - c0 * std::pow(PR, 1.0 / k);
    // The curve already rates the flow at the actual suction state.
    DensityCorrectionOn = false;
    const double m = eta * X(RPM) * 60.0 * X(DISPLACEVOL) / vB;
    const double lossFactor = p1 / Pin + p0;
    if (lossFactor == 0.0) return -1;
    const double W = (std::pow(PR, (k - 1.0) / k) - 1.0) * (k * m / (k - 1.0)) * Pin * vB * kFlowWorkWatts / lossFactor;
    if (W == 0.0) return -1;
    const double hA = f.H(A), sA = f.S(A);
    const double hs = f.Hps(Pd, sA);
    // The flow was found with the volume at B, but the equations use the volume in the suction
    // line. The ratio vA / vB carries the efficiency over so that the mass flow is unchanged.
    etaV = eta * vA / vB;
    etaS = (hs - hA) * m / (W * kW);
    return 0;
}

// Non-dimensional map: the mass record describes the pressure ratio as a function of flow
// coefficient and speed, and is solved backwards for the flow. The power record gives the
// isentropic efficiency directly.
int CompressorEffic002::CurveCentrifugal(int a, double& etaV, double& etaS)
{
    const char* where = "CompressorEffic002::CurveCentrifugal";
    if (!BothTypes(a, -3)) return -1;
    const EnglishFluid f = Side0();
    const std::size_t i = Index(a);
    const Coeffs& c = MapMassCoeffs[i];
    const Coeffs& p = MapPowerCoeffs[i];
    const double Ps = X(P_suc), Pd = X(P_dis), dia = X(DISPLACEVOL);
    const double v = f.Vph(Ps, X(H_Suc));
    const double vSI = v * units::exact::kM3PerFt3AsComputed / units::exact::kKgPerLbm;
    const double sound = FluidObject0 ? f.SoundSpeed(f.State(Ps, X(H_Suc))).value : kFailed;
    const double Dm = dia * units::exact::kMPerFtAsComputed;
    if (!(sound > 0.0) || Ps == 0.0 || !(vSI > 0.0) || X(RPM) * dia == 0.0) return -1;
    // Speed made non-dimensional as revolutions per second times diameter over the speed of sound,
    // without a factor of pi; coefficients have to be fitted on the same basis.
    const double Mu = (X(RPM) / 60.0) * Dm / sound;
    const double A = c[3] * Mu;
    const double B = c[4] * Mu * Mu + c[2] * Mu;
    // The actual pressure ratio is moved to the left side, so a root of A phi^2 + B phi + C is the
    // flow coefficient that produces it.
    const double C = c[1] * Mu * Mu + c[0] * Mu + c[5] * Mu * Mu * Mu - Pd / Ps;
    double phi = 0.0;
    if (A == 0.0) {
        if (B == 0.0) {
            GetLog().RaiseError(where, "flow coefficient undefined: A and B are 0");
            return -1;
        }
        phi = -C / B;
    } else {
        const double disc = B * B - 4.0 * A * C;
        if (disc < 0.0) {
            GetLog().RaiseError(where, "no flow coefficient reaches the pressure ratio");
            return -1;
        }
        const double r = std::sqrt(disc);
        // Of the two flows that reach the pressure ratio the larger is taken. With A -1, B 3 and C
        // -2 the roots are 1 and 2, and phi is 2. Taking the maximum works for either sign of A.
        phi = std::max((r - B) / (2.0 * A), (-B - r) / (2.0 * A));
    }
    etaS = p[0] + p[1] * phi + p[2] * Mu + p[3] * phi * phi + p[4] * Mu * Mu + p[5] * phi * Mu + p[6] * phi * phi * Mu +
           p[7] * phi * Mu * Mu + p[8] * Mu * Mu * Mu;
    // Turns the flow coefficient into lb/h and divides by speed times diameter, the term that
    // stands in the first residual as displacement. The equations then return exactly this flow.
    etaV = (phi / vSI) * sound * Dm * Dm * kLbPerKg * 3600.0 * (vSI / units::exact::kM3PerKgPerFt3PerLbmAsComputed) / (X(RPM) * 60.0 * dia);
    return 0;
}

// Turns a rated flow and power into the two efficiencies. With an isentropic rise of 20 Btu/lb,
// 500 lb/h and 4000 W, etaS is 10000 / 13648, about 0.73. Zero displacement, power or density
// factor is refused, as each is a divisor in one of the branches.
int CompressorEffic002::MapToEfficiencies(double speed, double m, double W, double f, const TXP& state, double& etaV,
                                          double& etaS)
{
    const double displaced = speed * 60.0 * X(DISPLACEVOL);
    if (displaced == 0.0 || W == 0.0 || f == 0.0) return -1;
    int status = 0;
    if (P(USEALTREFR).IntValue != 1) {
        const EnglishFluid side = Side0();
        side.Select();
        const double h = side.H(state), s = side.S(state), v = side.V(state);
        const double hs = side.Hps(X(P_dis), s);
        etaV = v * m / displaced;
        etaS = (hs - h) * m / (W * kW);
    } else {
        const EnglishFluid alt = Side1();
        alt.Select();
        double Pn = 0.0, Pd = 0.0, Ts = 0.0;
        // The map is entered either at equal pressures or at equal saturation temperatures;
        // whichever is held, the other comes from the alternative fluid.
        if (P(USEPRESS).IntValue == 1) {
            Pn = X(P_suc);
            Pd = X(P_dis);
            Ts = alt.Tdew(X(P_suc));
        } else {
            Pd = alt.Psat(X(T_Dis_Sat));
            Ts = X(T_Suc_Sat);
            Pn = alt.Psat(X(T_Suc_Sat));
        }
        const double standSup = params_[Stand_Sup].Value;
        const TXP at{standSup > 0.0 ? Ts + standSup : -standSup, 1.0, Pn};
        const double h = alt.H(at), s = alt.S(at), v = alt.V(at);
        const double hs = alt.Hps(Pd, s);
        // The flow passed in already carries f, so dividing by it here cancels it. The
        // efficiencies then belong to the rating state at Stand_Sup, at which the properties above
        // were read.
        etaV = v * m / displaced / f;
        etaS = (hs - h) * m / (W * kW) / f;
    }
    if (!std::isfinite(etaV) || !std::isfinite(etaS)) status = -1;
    // The equations work on the first side, so it is selected again before returning.
    Side0().Select();
    return status;
}

// Dispatches on the power type alone; MapRecord has made sure that the mass type is the same.
int CompressorEffic002::EvalMapSet(int set, double& etaV, double& etaS)
{
    switch (PowerCurveType[Index(set)]) {
    case 1: return CurveTenCoeff(set, etaV, etaS);
    case 11: return CurveTenCoeffPsia(set, etaV, etaS);
    case -10: return CurveTenCoeffSI(set, etaV, etaS);
    case -11: return CurveTenCoeffBar(set, etaV, etaS);
    case 9: return CurveNineCoeff(set, etaV, etaS);
    case 2: case 3: return CurveTwentyCoeff(set, etaV, etaS);
    case -15: return CurveFifteenCoeffSI(set, etaV, etaS);
    case -2: return CurvePressureCapacity(set, etaV, etaS);
    case -1: return CurveClearance(set, etaV, etaS);
    case -3: return CurveCentrifugal(set, etaV, etaS);
    default: return -1;
    }
}

// Returns 0 when the efficiencies have settled, 1 when they moved and another pass is needed, and
// -1 when a set failed. Sets must be in rising order of speed for the search to work. Without a
// map nothing changes.
int CompressorEffic002::UpdateModel(int)
{
    // Starting from 0 makes the first update of a run report a change, since real efficiencies are
    // far from it.
    if (UpdateCounter == 0) PrevEtaV = PrevEtaS = 0.0;
    if (!MapLoaded || MapSetCount == 0) return 0;
    const int n = MapSetCount;
    const double N = X(RPM);
    double eV = 0.0, eS = 0.0;
    int status = 0;
    int failedSet = 0;
    // Outside the range of speeds the nearest set is used as it stands, with no extrapolation. The
    // margin of 0.1 rpm avoids evaluating two sets when the speed practically equals an end of the
    // range.
    if (n == 1 || N <= MapSetSpeed[0] + 0.1) {
        status = EvalMapSet(0, eV, eS);
    } else if (N >= MapSetSpeed[Index(n - 1)] - 0.1) {
        failedSet = n - 1;
        status = EvalMapSet(n - 1, eV, eS);
    } else {
        // The search ends at the lower set of the pair around N and is capped at n - 2, so j + 1
        // remains a valid set.
        int j = 0;
        while (j < n - 2 && !(N < MapSetSpeed[Index(j + 1)])) ++j;
        double v0 = 0.0, s0 = 0.0, v1 = 0.0, s1 = 0.0;
        const int r0 = EvalMapSet(j, v0, s0);
        const int r1 = EvalMapSet(j + 1, v1, s1);
        // The results are 0 or -1, so the sum is 0 only when both sets succeed. If both fail, the
        // lower one is named.
        status = r0 + r1;
        failedSet = r0 != 0 ? j : j + 1;
        const double span = MapSetSpeed[Index(j + 1)] - MapSetSpeed[Index(j)];
        // Efficiencies are interpolated, not flows. Between 1800 and 3600 rpm, 2700 gives a weight
        // of 0.5, so 0.80 and 0.90 become 0.85. Two sets of equal speed give weight 0 and use the
        // first.
        const double w = span != 0.0 ? (N - MapSetSpeed[Index(j)]) / span : 0.0;
        eV = v0 + (v1 - v0) * w;
        eS = s0 + (s1 - s0) * w;
    }
    if (status != 0 || !std::isfinite(eV) || !std::isfinite(eS)) {
        // A failed evaluation leaves 0s behind, which the first update of a
        // run would take for settled values: keep the efficiencies in force.
        GetLog().RaiseError("CompressorEffic002::UpdateModel",
                            "the map set " + std::to_string(failedSet + 1) + " could not be evaluated");
        ++UpdateCounter;
        return -1;
    }
    double tolerance = MapTolerance;
    // After more than 15 counted updates the new value is averaged with the last one and the
    // tolerance is made five times wider, which ends a swing between two values. With 0.70 before
    // and 0.80 now, 0.75 is used.
    if (UpdateCounter > kDampingCount) {
        eV = 0.5 * (eV + PrevEtaV);
        eS = 0.5 * (eS + PrevEtaS);
        tolerance = 5.0 * MapTolerance;
    }
    // The limits are applied before the comparison, so a value held at a limit counts as settled.
    eS = std::clamp(eS, V(ETA_S).Lower, V(ETA_S).Upper);
    eV = std::clamp(eV, V(ETA_V).Lower, V(ETA_V).Upper);
    SetFixedValue(V(ETA_S), eS);
    SetFixedValue(reduced_[1], eS);
    SetFixedValue(V(ETA_V), eV);
    SetFixedValue(reduced_[0], eV);
    // Both efficiencies have to be within tolerance; one still moving is enough to ask for another
    // pass.
    int result = (std::fabs(eV - PrevEtaV) < tolerance && std::fabs(eS - PrevEtaS) < tolerance) ? 0 : 1;
    PrevEtaV = eV;
    PrevEtaS = eS;
    ++UpdateCounter;
    // While the suction pressure is in this mode the saturation temperature is set to follow it,
    // and a jump of more than 3 F asks for another pass even if the efficiencies have settled.
    if (V(P_suc).GetTransMode() == 'G') {
        const double Ts = Side0().Tdew(X(P_suc));
        const double before = X(T_Suc_Sat);
        V(T_Suc_Sat).SetInitialized(false);
        V(T_Suc_Sat).SetGuess(Ts);
        if (std::fabs(before - Ts) > kReguessChange && result >= 0) result = 1;
    }
    return result;
}

// ---- CompressorEffic003 -----------------------------------------------------------

CompressorEffic003::CompressorEffic003() : MapFluid(std::make_unique<RefrObj003>())
{
    TypeID = kTypeNumber;
}

// Defined here, where RefrObj003 is a complete type, which the owning pointer needs in order to
// delete it.
CompressorEffic003::~CompressorEffic003() = default;

std::string CompressorEffic003::GetTitle() const
{
    return "COMP\tCOMPRESSOR MODEL W DIFFERENT REFRIGERANT NAME FOR MAP";
}

// Prepares the fluid of the map and installs it as the second side. FluidObject1 is a plain
// pointer to what MapFluid owns, so it is valid only as long as this object.
int CompressorEffic003::SetUpMapFluid()
{
    MapFluid->LetPath(Folder);
    const int r = MapFluid->Initialize(MapRefrigerant, 1);
    FluidObject1 = MapFluid.get();
    SubstanceName1 = MapRefrigerant;
    return r;
}

// The base setup must come first, since the R record it reads supplies the fluid's name. A nonzero
// result from it is passed on before the fluid is touched.
int CompressorEffic003::LetCoefficients()
{
    const int r = CompressorEffic002::LetCoefficients();
    if (r != 0) return r;
    if (SetUpMapFluid() != 0) {
        GetLog().RaiseError("CompressorEffic003::LetCoefficients",
                            "the map refrigerant \"" + MapRefrigerant + "\" cannot be initialised");
        return -1;
    }
    return 0;
}

// Installs the map fluid again before guessing, because the base guess may take its name from
// SubstanceName1.
int CompressorEffic003::SelfGuess()
{
    SetUpMapFluid();
    return CompressorEffic001::SelfGuess();
}

void CompressorEffic001::CheckSolvedState(int run)
{
    // The check works on solved values and takes the power in Btu/h, hence the factor on the W of
    // the record.
    secondlaw::CheckCompression(*this, run, FluidObject0, SubstanceName0, V(Mr).Value, V(P_suc).Value,
                                V(H_Suc).Value, V(P_dis).Value, kBtuPerHourPerWatt * V(Power).Value,
                                "the isentropic work of the flow over the power");
}
