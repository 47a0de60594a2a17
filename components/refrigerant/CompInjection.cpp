/*
 * Models compressors with a vapour injection port. The first two classes extend the
 * ten-coefficient maps of Compressor001: Calculate evaluates the maps at the suction and discharge
 * dew points into members such as TInjCalc and HDisMix, and the residual and partial methods read
 * these. They share rows 6 to 8 and differ in rows 9 and 10, chosen by UseTsatMap. The two-stage
 * class uses no maps and writes 18 rows of its own from displacements, efficiencies and
 * refrigerant properties. GetPartials must emit its rows in the order of the Residual indices, as
 * NextEquation moves on one row at a time.
 */
#include "components/refrigerant/CompInjection.h"

#include <algorithm>
#include <cmath>

#include "base/UnitConstants.h"
#include "components/refrigerant/EnglishFluid.h"
#include "components/refrigerant/RefrigerantUnits.h"
#include "properties/fluids/RefrPropBase001.h"

using namespace refrigerant;

namespace {

constexpr double kStep = 0.1;          // psia, Btu/lb, F
// Entropy needs a smaller step than the other properties. At constant pressure dh = T ds, so near
// 550 R a step of 0.01 moves the enthalpy by about 5.5 Btu/lb, and 0.1 would move it by 55.
constexpr double kEntropyStep = 0.01;  // Btu/lb R
// A conversion factor, not kilowatts: a power in W times kW is in Btu/h, so 1000 W gives about
// 3412.
constexpr double kW = Compressor001::kBtuPerHourPerWatt;
constexpr double kMinutesPerHour = 60.0;

constexpr UnitType kFt3 = Unit(304);
constexpr UnitType kFt3PerLb = Unit(94);
constexpr UnitType kBtuPerLbR = Unit(153);

using C2 = CompInjection002;
using C3 = CompInjection003;
using C4 = CompInjection004;
using C5 = CompInjection005;


struct Record {
    int index;
    char kind;
    UnitType unit;
    const char* key;
    double lower, upper;
    bool out;
    const char* description;
};

// Record.index counts from the start of the span, and the constructors pass all of vars_, so it
// equals the variable number. It is not range-checked. Variables without a row keep the definition
// they had before the call.
void DefineRows(std::span<SolvVariable> v, std::initializer_list<Record> rows)
{
    for (const Record& r : rows) {
        SolvVariable& x = v[static_cast<std::size_t>(r.index)];
        x.Define(r.kind, r.unit, r.key, r.description);
        x.SetBounds(r.out, r.lower, r.upper, kStep);
    }
}

double Dot10(const Compressor001::Coeffs& c, double S, double D) { return Compressor001::MapValue(c, S, D); }

}  // namespace

// ---- CompInjection002 -------------------------------------------------------------

CompInjection002::CompInjection002()
{
    TypeID = kTypeNumber;
    // Twenty variables and two parameters are in use. Of the 11 rows, those before 6 belong to
    // Compressor001 and 6 to 10 are the injection rows, with row 6 balancing energy including the
    // injected stream.
    LetRecords(std::span(vars_).first(20), std::span(params_).first(2));
    SetResidualCount(11);
    EnergyBalanceOn = false;
    // Descriptions keep their historical slips: templates carry them.
    DefineRows(vars_, {
        {T_Inj_Sat, 'r', kFahrenheit, "T_Inj_Sat", -200, 2000, true, "Compressor injection saturation T [F]"},
        {P_inj, 'r', kPsia, "P_inj", 0, 100000, true, "Compressor injection pressure [psia]"},
        {H_inj, 'r', kBtuPerLb, "H_inj", -1e20, 1e20, false, "Compressor injection H [Btu/lbm]"},
        {Mr_inj, 'r', kLbPerHour, "Mr_inj", 0, 1e20, false, "Compressor injection mass flow rate [lbm/h]"},
        {Mr_inj_Map, 'o', kLbPerHour, "Mr_inj_Map", 0, 1e20, true,
         "Compressor injection flow rate - map value [lbm/h]"},
        {Mr_tot, 'r', kLbPerHour, "Mr_tot", 0, 1e20, true, "Compressor total mass flow rate [lbm/h]"},
        {Sup_Inj, 'r', kRankine, "Sup_Inj", -1, 1000, true,
         "injection superheat dgree, positive-superheat, negative-quality"},
    });
}

std::string CompInjection002::GetTitle() const
{
    return "COMP\tARI TEN COEFF MODEL WITH VAPOR INJECTION, TSAT_SUC & TSAT_DISCARGE IN [F], USE INJECTION TSAT MAP";
}

// There is one coefficient set, so any index but 0 yields null and a false ok. The pointer leads
// into the member array itself: writing through it changes the map that Calculate evaluates.
double* CompInjection002::GetInjTsatCoeffs(int set, bool* ok)
{
    *ok = set == 0;
    return *ok ? InjTsatCoeffs.data() : nullptr;
}

double* CompInjection002::GetInjFlowCoeffs(int set, bool* ok)
{
    *ok = set == 0;
    return *ok ? InjFlowCoeffs.data() : nullptr;
}

// This class's own rows do not read the condenser flow map; CompInjection003::Calculate does.
double* CompInjection002::GetCondFlowCoeffs(int set, bool* ok)
{
    *ok = set == 0;
    return *ok ? CondFlowCoeffs.data() : nullptr;
}

// Picks a difference step that stays in the phase region of supInj, which is a superheat when
// positive and minus a quality when negative. At -0.0005 the step leads to -0.0015, not across
// into superheat; at -0.995 it turns round and leads to -0.994, away from the end at -1. The
// caller divides by the signed step, so the slope keeps its sign.
double CompInjection002::SupInjStep(double supInj)
{
    if (supInj >= 0.0) return 0.1;
    if (supInj > -0.99) return -0.001;
    return 0.001;
}

int CompInjection002::Calculate()
{
    EnglishFluid fluid = Side0();
    const double S = V(T_Suc_Sat).Value, D = V(T_Dis_Sat).Value;
    MrInjMap = Dot10(InjFlowCoeffs, S, D);
    // The map flow is reported and serves as a guess, but no row ties Mr_inj to it. The solved
    // injection flow may therefore differ from the map.
    SetDirectOutput(V(Mr_inj_Map), MrInjMap);
    TInjCalc = Dot10(InjTsatCoeffs, S, D);
    PInjCalc = fluid.Psat(TInjCalc);
    Compressor001::Calculate();
    const double m = ReducedMode ? V(Mr_inj).Value : MrInjMap;
    // Calc.MrCalc is valid only after Compressor001::Calculate above. With 400 lb/h at 185 Btu/lb,
    // 100 lb/h injected at 190 and 5000 W at a heat gain ratio of 0.9, the mixed enthalpy is about
    // 216.7 Btu/lb.
    const double total = Calc.MrCalc + m;
    // Without flow there is no mixed state: the gas leaves as it came.
    HDisMix = total > 0.0 ? (Calc.MrCalc * V(H_Suc).Value + m * V(H_inj).Value +
                             kW * Calc.PowerCalc * V(Heat_Gain_Ratio).Value) /
                                total
                          : V(H_Suc).Value;
    const double sup = fluid.SupSub(PInjCalc, V(H_inj).Value);
    // Outside reduced mode these variables are left alone, since they are then determined by the
    // equation rows; the results stay in the members for the residuals and guesses.
    if (ReducedMode) {
        SetDirectOutput(V(H_Dis), HDisMix);
        SetDirectOutput(V(Mr_tot), total);
        SetDirectOutput(V(T_Inj_Sat), TInjCalc);
        SetDirectOutput(V(P_inj), PInjCalc);
        SetDirectOutput(V(Sup_Inj), sup);
    }
    return 0;
}

int CompInjection002::CalcResiduals()
{
    const int result = Compressor001::CalcResiduals();
    EnglishFluid fluid = Side0();
    auto v = [this](int i) { return V(i).Value; };
    Residual[6] = v(Mr_tot) * v(H_Dis) -
                  (v(Mr_inj) * v(H_inj) + v(Mr) * v(H_Suc) + kW * v(Power) * v(Heat_Gain_Ratio));
    Residual[7] = v(Mr_tot) - v(Mr) - v(Mr_inj);
    Residual[8] = fluid.SupSubToH(v(P_inj), v(Sup_Inj)) - v(H_inj);
    // Calculate must run first, because both rows compare against values it stores. With
    // UseTsatMap false rows 9 and 10 are left for CompInjection003 to fill.
    if (UseTsatMap) {
        Calculate();
        Residual[9] = PInjCalc - v(P_inj);
        Residual[10] = TInjCalc - v(T_Inj_Sat);
    }
    return result;
}

// Writes rows 6 to 8 and leaves the matrix at row 9. The energy row holds only products of
// variables, so its slopes are exact; the enthalpy row uses differences, with the step for Sup_Inj
// chosen by SupInjStep.
void CompInjection002::InjectionPartials(PartialMatrix& m)
{
    EnglishFluid fluid = Side0();
    auto v = [this](int i) { return V(i).Value; };
    auto id = [this](int i) { return V(i).CurrentIndex; };
    m.SetPartial(id(Mr_tot), v(H_Dis));
    m.SetPartial(id(H_Dis), v(Mr_tot));
    m.SetPartial(id(Mr_inj), -v(H_inj));
    m.SetPartial(id(H_inj), -v(Mr_inj));
    m.SetPartial(id(Mr), -v(H_Suc));
    m.SetPartial(id(H_Suc), -v(Mr));
    m.SetPartial(id(Power), -kW * v(Heat_Gain_Ratio));
    m.SetPartial(id(Heat_Gain_Ratio), -kW * v(Power));
    m.NextEquation();

    m.SetPartial(id(Mr_tot), 1.0);
    m.SetPartial(id(Mr), -1.0);
    m.SetPartial(id(Mr_inj), -1.0);
    m.NextEquation();

    const double P = v(P_inj), sup = v(Sup_Inj);
    const double h0 = fluid.SupSubToH(P, sup);
    const double d = SupInjStep(sup);
    m.SetPartial(id(Sup_Inj), (fluid.SupSubToH(P, sup + d) - h0) / d);
    m.SetPartial(id(P_inj), (fluid.SupSubToH(P + kStep, sup) - h0) / kStep);
    m.SetPartial(id(H_inj), -1.0);
    m.NextEquation();
}

int CompInjection002::GetPartials(PartialMatrix& m)
{
    const int result = Compressor001::GetPartials(m);
    InjectionPartials(m);
    // Stopping here leaves the matrix at row 9, where CompInjection003::GetPartials goes on with
    // its own two rows.
    if (!UseTsatMap) return result;
    EnglishFluid fluid = Side0();
    auto id = [this](int i) { return V(i).CurrentIndex; };
    m.SetPartial(id(P_inj), -1.0);
    m.SetPartial(id(T_Inj_Sat), (fluid.Psat(V(T_Inj_Sat).Value + kStep) - PInjCalc) / kStep);
    m.NextEquation();
    const double S = V(T_Suc_Sat).Value, D = V(T_Dis_Sat).Value;
    m.SetPartial(id(T_Suc_Sat), MapDerivS(InjTsatCoeffs, S, D));
    m.SetPartial(id(T_Dis_Sat), MapDerivD(InjTsatCoeffs, S, D));
    m.SetPartial(id(T_Inj_Sat), -1.0);
    m.NextEquation();
    return result;
}

int CompInjection002::SelfGuess()
{
    int result = Compressor001::SelfGuess();
    // The first Calculate already mixes the injected stream into HDisMix, so a free H_inj borrows
    // the suction enthalpy for now. That run supplies PInjCalc, from which a better H_inj is
    // guessed.
    if (!V(H_inj).Fixed) V(H_inj).Value = V(H_Suc).Value;
    result += Calculate();
    EnglishFluid fluid = Side0();
    V(H_inj).SetGuess(fluid.Hx(PInjCalc, 1.0) + 1.8);
    // Repeated so that HDisMix reflects the new injection enthalpy before it becomes the discharge
    // guess.
    result += Calculate();
    V(T_Inj_Sat).SetGuess(TInjCalc);
    V(P_inj).SetGuess(PInjCalc);
    V(Mr_inj).SetGuess(MrInjMap);
    V(Mr_tot).SetGuess(Calc.MrCalc + MrInjMap);
    V(H_Dis).SetGuess(HDisMix);
    V(Sup_Inj).SetGuess(10.0);
    return result;
}

// Corrects a solver step that leaves the physical order: injection enthalpy at most the discharge
// enthalpy, injection dew point at least the suction one. An H_inj of 230 beside an H_Dis of 215
// is cut to 215 and 1 is returned. A pair is checked only if both members have an entry in x.
int CompInjection002::AdjustSolvVector(std::span<double> x)
{
    auto entry = [&x, this](int i) -> double* {
        const int k = V(i).CurrentIndex;
        return k >= 0 && static_cast<std::size_t>(k) < x.size() ? &x[static_cast<std::size_t>(k)] : nullptr;
    };
    int changed = 0;
    double* hInj = entry(H_inj);
    double* hDis = entry(H_Dis);
    if (hInj != nullptr && hDis != nullptr && *hInj > *hDis) {
        *hInj = *hDis;
        changed = 1;
    }
    double* tInj = entry(T_Inj_Sat);
    double* tSuc = entry(T_Suc_Sat);
    if (tInj != nullptr && tSuc != nullptr && *tSuc > *tInj) {
        *tInj = *tSuc;
        changed = 1;
    }
    return changed;
}

// ---- CompInjection003 -------------------------------------------------------------

CompInjection003::CompInjection003()
{
    TypeID = kTypeNumber;
    LetRecords(std::span(vars_).first(22), std::span(params_).first(2));
    SetResidualCount(11);
    // Makes the inherited methods stop after row 8. Otherwise the inherited GetPartials would emit
    // the map rows as 9 and 10, and this class's rows would land after them.
    UseTsatMap = false;
    DefineRows(vars_, {
        {Tsat_inj_Map, 'o', kFahrenheit, "Tsat_inj_Map", 0, 1e20, true, "Injection saturation temp - map value [F]"},
        {MRCOND_ADJ, 'g', kDimensionless, "MRCOND_ADJ", 0, 1e20, false, "condenser mass flow rate multiplier"},
        {IJT_RATIO, 'o', kNoUnit, "IJT_RATIO", 0, 1e20, true,
         "Injection temperture ratio (Tinj-Tsuc)/(Tdis-Tsuc) [-]"},
    });
}

std::string CompInjection003::GetTitle() const
{
    return "COMP\tARI TEN COEFF MODEL WITH VAPOR INJECTION, TSAT_SUC & TSAT_DISCARGE IN [F], USE CONDENSER FLOW MAP";
}

int CompInjection003::Calculate()
{
    EnglishFluid fluid = Side0();
    const double S = V(T_Suc_Sat).Value, D = V(T_Dis_Sat).Value;
    SetDirectOutput(V(Tsat_inj_Map), Dot10(InjTsatCoeffs, S, D));
    // The dew point follows from P_inj here, so the temperature map above is only an output. The
    // map that shapes the solution is the condenser flow map.
    TInjCalc = fluid.Tdew(V(P_inj).Value);
    PInjCalc = V(P_inj).Value;
    MrCondMap = Dot10(CondFlowCoeffs, S, D);
    const double mt = MrCondMap * V(MRCOND_ADJ).Value;
    Compressor001::Calculate();
    // In reduced mode the injection flow is what the total leaves over: 500 lb/h from the
    // condenser map with 400 lb/h of suction flow makes it 100.
    const double m = ReducedMode ? mt - Calc.MrCalc : 0.0;
    // A class without a C map has no total flow to mix over.
    HDisMix = mt > 0.0 ? (Calc.MrCalc * V(H_Suc).Value + m * V(H_inj).Value +
                          kW * Calc.PowerCalc * V(Heat_Gain_Ratio).Value) /
                             mt
                       : V(H_Suc).Value;
    const double sup = fluid.SupSub(V(P_inj).Value, V(H_inj).Value);
    const SolvVariable& r = V(IJT_RATIO);
    // Equal dew points give no ratio: it sits at its lower bound.
    const double ratio = D - S != 0.0 ? (TInjCalc - S) / (D - S) : r.Lower;
    // Held within the bounds of IJT_RATIO, so an injection dew point below the suction one shows
    // the lower bound rather than a negative ratio. Dew points of 45, 73 and 115 F give 28 / 70 =
    // 0.4.
    SetDirectOutput(V(IJT_RATIO), ratio > r.Upper ? r.Upper : std::max(r.Lower, ratio));
    if (ReducedMode) {
        SetDirectOutput(V(H_Dis), HDisMix);
        SetDirectOutput(V(Mr_tot), mt);
        SetDirectOutput(V(T_Inj_Sat), TInjCalc);
        SetDirectOutput(V(Sup_Inj), sup);
    }
    return 0;
}

int CompInjection003::CalcResiduals()
{
    const int result = CompInjection002::CalcResiduals();
    Calculate();
    Residual[9] = TInjCalc - V(T_Inj_Sat).Value;
    // Ties the total flow to the condenser map times its multiplier. Mr_inj has no map row: row 7
    // yields it as the total less the suction flow.
    Residual[10] = MrCondMap * V(MRCOND_ADJ).Value - V(Mr_tot).Value;
    return result;
}

int CompInjection003::GetPartials(PartialMatrix& m)
{
    const int result = CompInjection002::GetPartials(m);
    EnglishFluid fluid = Side0();
    auto id = [this](int i) { return V(i).CurrentIndex; };
    const double P = V(P_inj).Value;
    m.SetPartial(id(P_inj), (fluid.Tdew(P + kStep) - fluid.Tdew(P)) / kStep);
    m.SetPartial(id(T_Inj_Sat), -1.0);
    m.NextEquation();
    const double S = V(T_Suc_Sat).Value, D = V(T_Dis_Sat).Value, a = V(MRCOND_ADJ).Value;
    m.SetPartial(id(T_Suc_Sat), a * MapDerivS(CondFlowCoeffs, S, D));
    m.SetPartial(id(T_Dis_Sat), a * MapDerivD(CondFlowCoeffs, S, D));
    m.SetPartial(id(Mr_tot), -1.0);
    // MrCondMap is the value stored by the last Calculate, so the partials belong to the state at
    // which the residuals were evaluated.
    m.SetPartial(id(MRCOND_ADJ), MrCondMap);
    m.NextEquation();
    return result;
}

int CompInjection003::SelfGuess()
{
    // Calls Compressor001 directly, because the guess of CompInjection002 would take the injection
    // pressure from the temperature map instead of from P_inj.
    const int base = Compressor001::SelfGuess();
    if (!V(H_inj).Fixed) V(H_inj).Value = V(H_Suc).Value;
    // Starts 0.3 of the way up from suction to discharge pressure: 100 and 400 psia give 190.
    V(P_inj).SetGuess(V(P_suc).Value + 0.3 * (V(P_dis).Value - V(P_suc).Value));
    if (Known(V(P_inj))) {
        EnglishFluid fluid = Side0();
        V(H_inj).SetGuess(fluid.Hx(V(P_inj).Value, 1.0) + 1.8);
    }
    const int calc = Calculate();
    V(T_Inj_Sat).SetGuess(TInjCalc);
    V(Mr_inj).SetGuess(0.0);
    V(Mr_tot).SetGuess(MrCondMap * V(MRCOND_ADJ).Value);
    V(H_Dis).SetGuess(HDisMix);
    V(Sup_Inj).SetGuess(10.0);
    return base + calc;
}

// ---- CompInjection004 -------------------------------------------------------------

CompInjection004::CompInjection004()
{
    TypeID = kTypeNumber;
    LetRecords(std::span(vars_).first(40), std::span(params_).first(2));
    SetResidualCount(18);
    // Its rows are the model: a direct calculation would run the empty maps.
    NeverReduced = true;
    HasMap = false;
    // IJT_RATIO changes meaning in this class: CompInjection003 defines it as a temperature ratio,
    // here it is a pressure ratio that ProcessOutputs fills in.
    DefineRows(vars_, {
        {Mr_adj_sup, 'o', kDimensionless, "Mr_adj_sup", 0.01, 20, true,
         "Compressor flow rate multiplier [-], considering differed suction state"},
        {IJT_RATIO, 'o', kDimensionless, "IJT_RATIO", 0, 1e20, true, "Injection pressure ratio (Pdis-Pinj)/(Pinj-Psuc) [-]"},
        {DISPLVLOW, 'g', kFt3, "DISPLVLOW", 0, 1e20, false, "displacement volume at low stage, [ft^3/Rev]"},
        {DISPLVHIGH, 'g', kFt3, "DISPLVHIGH", 0, 1e20, false, "displacement volume at high stage, [ft^3/Rev]"},
        {RPM, 'g', kRpm, "RPM", 0, 1e20, false, "rotational speed, [rpm]"},
        {ETAS_L, 'g', kDimensionless, "ETAS_L", 0, 1e20, false,
         "isentropic efficiency at low stage assuming zero shell loss ratio [-]"},
        {ETAV_L, 'g', kDimensionless, "ETAV_L", 0, 1e20, false, "volumetric efficiency at low stage, [-]"},
        {ETAS_H, 'g', kDimensionless, "ETAS_H", 0, 1e20, false,
         "isentropic efficiency at high stage assuming zero shell loss ratio [-]"},
        {ETAV_H, 'g', kDimensionless, "ETAV_H", 0, 1e20, false, "volumetric efficiency at high stage, [-]"},
        {S_suc, 'r', kBtuPerLbR, "S_suc", -1e20, 1e20, true, "compressor suction entropy, [Btu/lb/F]"},
        {H_l_s, 'r', kBtuPerLb, "H_l_s", -1e20, 1e20, true, "isentropic discharge enthalpy at low stage, [Btu/lb]"},
        {H_l_dis, 'r', kBtuPerLb, "H_l_dis", -1e20, 1e20, true, "discharge enthalpy at low stage, [Btu/lb/F]"},
        {VOL_suc, 'r', kFt3PerLb, "VOL_suc", -1e20, 1e20, true, "suction specific volume [ft^3/lb]"},
        {S_injMIX, 'r', kBtuPerLbR, "S_injMIX", -1e20, 1e20, true, "mixed entropy at the injection port, [Btu/lb/F]"},
        {h_injMIX, 'r', kBtuPerLb, "h_injMIX", -1e20, 1e20, true, "mixed enthalpy at the injection port, [Btu/lb]"},
        {H_h_s, 'r', kBtuPerLb, "H_h_s", -1e20, 1e20, true, "isentropic discharge enthalpy at high stage, [Btu/lb]"},
        {VOL_injMIX, 'r', kFt3PerLb, "VOL_injMIX", -1e20, 1e20, true, "mixed injection specific volume [ft^3/lb]"},
        {DISCTEMP, 'o', kFahrenheit, "DISCTEMP", -1e20, 1e20, true, "discharge temperature [F]"},
        {SUCTTEMP, 'o', kFahrenheit, "SUCTTEMP", -1e20, 1e20, true, "suction temperature [F]"},
        {INJECTTEMP, 'o', kFahrenheit, "INJECTTEMP", -1e20, 1e20, true, "injection temperature [F]"},
    });
}

std::string CompInjection004::GetTitle() const { return "COMP\tTWO-STAGE VAPOR INJECTION"; }

int CompInjection004::CalcResiduals()
{
    EnglishFluid fluid = Side0();
    fluid.Select();
    auto v = [this](int i) { return V(i).Value; };
    // Revolutions per hour, as the flows are in lb/h. At 3600 rpm this is 216000; with 0.001 ft3,
    // a volumetric efficiency of 0.9 and 0.5 ft3/lb, row 0 gives 388.8 lb/h. The rows multiply by
    // the specific volume, so a zero volume during the iteration causes no division.
    const double speed = v(RPM) * kMinutesPerHour;
    Residual[0] = speed * v(DISPLVLOW) * v(ETAV_L) * v(Mr_Adj) - v(VOL_suc) * v(Mr);
    Residual[1] = speed * v(DISPLVHIGH) * v(ETAV_H) * v(MRCOND_ADJ) - v(VOL_injMIX) * v(Mr_tot);
    Residual[2] = v(T_Suc_Sat) - fluid.Tdew(v(P_suc));
    Residual[3] = v(T_Inj_Sat) - fluid.Tdew(v(P_inj));
    Residual[4] = v(T_Dis_Sat) - fluid.Tdew(v(P_dis));
    Residual[5] = v(Superheat) - SuctionSuperheat(v(P_suc), v(H_Suc));
    Residual[6] = v(Sup_Inj) - SuctionSuperheat(v(P_inj), v(H_inj));
    Residual[7] = fluid.Vph(v(P_suc), v(H_Suc)) - v(VOL_suc);
    Residual[8] = fluid.Vph(v(P_inj), v(h_injMIX)) - v(VOL_injMIX);
    // Each stage is compressed from its own inlet entropy: suction gas up to P_inj, then the
    // mixture at the injection port up to P_dis.
    const double sSuc = fluid.S(v(P_suc), v(H_Suc));
    const double sMix = fluid.S(v(P_inj), v(h_injMIX));
    Residual[9] = sSuc - v(S_suc);
    Residual[10] = fluid.Hps(v(P_inj), sSuc) - v(H_l_s);
    Residual[11] = sMix - v(S_injMIX);
    Residual[12] = fluid.Hps(v(P_dis), sMix) - v(H_h_s);
    // The real enthalpy rise is the isentropic rise times the heat gain ratio over the efficiency.
    // From 185 Btu/lb with an isentropic 195, a ratio of 0.9 and an efficiency of 0.6, the stage
    // leaves at 200. Row 14 does the same for the high stage.
    Residual[13] = (v(H_l_s) - v(H_Suc)) * v(Heat_Gain_Ratio) - (v(H_l_dis) - v(H_Suc)) * v(ETAS_L);
    Residual[14] = (v(H_h_s) - v(h_injMIX)) * v(Heat_Gain_Ratio) - (v(H_Dis) - v(h_injMIX)) * v(ETAS_H);
    Residual[15] = v(Mr_tot) - v(Mr) - v(Mr_inj);
    // Mixes the low-stage discharge with the injected vapour: 400 lb/h at 200 and 100 lb/h at 190
    // Btu/lb give 198, the inlet enthalpy of the high stage.
    Residual[16] = v(H_l_dis) * v(Mr) + v(H_inj) * v(Mr_inj) - v(h_injMIX) * v(Mr_tot);
    // Balances the whole machine, so it yields the power: 400 lb/h in at 185, 100 lb/h at 190 and
    // 500 lb/h out at 216 Btu/lb take up 15000 Btu/h, which at a heat gain ratio of 0.9 means
    // about 4885 W.
    Residual[17] = kW * v(Power) * v(Heat_Gain_Ratio) - v(H_Dis) * v(Mr_tot) + v(H_Suc) * v(Mr) +
                   v(H_inj) * v(Mr_inj);
    return 0;
}

// The blocks follow rows 0 to 17 of CalcResiduals. A row added, dropped or moved in one method
// must change in the other at the same place, or slopes and residuals no longer match.
int CompInjection004::GetPartials(PartialMatrix& m)
{
    EnglishFluid fluid = Side0();
    fluid.Select();
    auto v = [this](int i) { return V(i).Value; };
    auto id = [this](int i) { return V(i).CurrentIndex; };
    const double speed = v(RPM) * kMinutesPerHour;

    // 0, 1: the stage flows.
    m.SetPartial(id(Mr), -v(VOL_suc));
    m.SetPartial(id(VOL_suc), -v(Mr));
    m.SetPartial(id(RPM), kMinutesPerHour * v(DISPLVLOW) * v(ETAV_L) * v(Mr_Adj));
    m.SetPartial(id(DISPLVLOW), speed * v(ETAV_L) * v(Mr_Adj));
    m.SetPartial(id(ETAV_L), speed * v(DISPLVLOW) * v(Mr_Adj));
    m.SetPartial(id(Mr_Adj), speed * v(DISPLVLOW) * v(ETAV_L));
    m.NextEquation();
    m.SetPartial(id(Mr_tot), -v(VOL_injMIX));
    m.SetPartial(id(VOL_injMIX), -v(Mr_tot));
    m.SetPartial(id(RPM), kMinutesPerHour * v(DISPLVHIGH) * v(ETAV_H) * v(MRCOND_ADJ));
    m.SetPartial(id(DISPLVHIGH), speed * v(ETAV_H) * v(MRCOND_ADJ));
    m.SetPartial(id(ETAV_H), speed * v(DISPLVHIGH) * v(MRCOND_ADJ));
    m.SetPartial(id(MRCOND_ADJ), speed * v(DISPLVHIGH) * v(ETAV_H));
    m.NextEquation();

    // 2 to 4: dew points.
    const std::pair<int, int> dews[] = {{T_Suc_Sat, P_suc}, {T_Inj_Sat, P_inj}, {T_Dis_Sat, P_dis}};
    for (const auto& [t, p] : dews) {
        const double P = v(p);
        m.SetPartial(id(t), 1.0);
        m.SetPartial(id(p), -(fluid.Tdew(P + kStep) - fluid.Tdew(P)) / kStep);
        m.NextEquation();
    }

    // 5, 6: superheats.
    const std::array<int, 3> superheats[] = {{Superheat, P_suc, H_Suc}, {Sup_Inj, P_inj, H_inj}};
    for (const auto& [sup, p, h] : superheats) {
        const double P = v(p), H = v(h);
        const double s0 = SuctionSuperheat(P, H);
        m.SetPartial(id(sup), 1.0);
        m.SetPartial(id(p), -(SuctionSuperheat(P + kStep, H) - s0) / kStep);
        m.SetPartial(id(h), -(SuctionSuperheat(P, H + kStep) - s0) / kStep);
        m.NextEquation();
    }

    // 7, 8: volumes.
    const std::array<int, 3> volumes[] = {{VOL_suc, P_suc, H_Suc}, {VOL_injMIX, P_inj, h_injMIX}};
    for (const auto& [vol, p, h] : volumes) {
        const double P = v(p), H = v(h);
        const double v0 = fluid.Vph(P, H);
        m.SetPartial(id(vol), -1.0);
        m.SetPartial(id(p), (fluid.Vph(P + kStep, H) - v0) / kStep);
        m.SetPartial(id(h), (fluid.Vph(P, H + kStep) - v0) / kStep);
        m.NextEquation();
    }

    // 9 to 12: entropies and isentropic enthalpies.
    const std::array<int, 5> stages[] = {{S_suc, P_suc, H_Suc, P_inj, H_l_s}, {S_injMIX, P_inj, h_injMIX, P_dis, H_h_s}};
    // Each pass emits two rows, entropy then isentropic enthalpy, so two passes give rows 9 to 12
    // in order. The outlet pressure of the first stage is the inlet pressure of the second.
    for (const auto& [s, p, h, pOut, hs] : stages) {
        const double P = v(p), H = v(h);
        const double s0 = fluid.S(P, H);
        m.SetPartial(id(s), -1.0);
        m.SetPartial(id(p), (fluid.S(P + kStep, H) - s0) / kStep);
        m.SetPartial(id(h), (fluid.S(P, H + kStep) - s0) / kStep);
        m.NextEquation();
        const double Po = v(pOut), S = v(s);
        const double h0 = fluid.Hps(Po, S);
        m.SetPartial(id(hs), -1.0);
        m.SetPartial(id(pOut), (fluid.Hps(Po + kStep, S) - h0) / kStep);
        m.SetPartial(id(s), (fluid.Hps(Po, S + kEntropyStep) - h0) / kEntropyStep);
        m.NextEquation();
    }

    // 13, 14: stage efficiencies.
    const double g = v(Heat_Gain_Ratio);
    m.SetPartial(id(H_l_s), g);
    // H_Suc stands in both brackets of row 13, once with -g and once with +ETAS_L, hence the
    // difference. The mixed enthalpy does the same in row 14.
    m.SetPartial(id(H_Suc), v(ETAS_L) - g);
    m.SetPartial(id(H_l_dis), -v(ETAS_L));
    m.SetPartial(id(ETAS_L), -(v(H_l_dis) - v(H_Suc)));
    m.SetPartial(id(Heat_Gain_Ratio), v(H_l_s) - v(H_Suc));
    m.NextEquation();
    m.SetPartial(id(H_h_s), g);
    m.SetPartial(id(h_injMIX), v(ETAS_H) - g);
    m.SetPartial(id(H_Dis), -v(ETAS_H));
    m.SetPartial(id(ETAS_H), -(v(H_Dis) - v(h_injMIX)));
    m.SetPartial(id(Heat_Gain_Ratio), v(H_h_s) - v(h_injMIX));
    m.NextEquation();

    // 15 to 17: mass, mixing and energy.
    m.SetPartial(id(Mr_tot), 1.0);
    m.SetPartial(id(Mr), -1.0);
    m.SetPartial(id(Mr_inj), -1.0);
    m.NextEquation();
    m.SetPartial(id(Mr), v(H_l_dis));
    m.SetPartial(id(H_l_dis), v(Mr));
    m.SetPartial(id(Mr_inj), v(H_inj));
    m.SetPartial(id(H_inj), v(Mr_inj));
    m.SetPartial(id(Mr_tot), -v(h_injMIX));
    m.SetPartial(id(h_injMIX), -v(Mr_tot));
    m.NextEquation();
    m.SetPartial(id(Power), kW * g);
    m.SetPartial(id(Heat_Gain_Ratio), kW * v(Power));
    m.SetPartial(id(Mr_tot), -v(H_Dis));
    m.SetPartial(id(H_Dis), -v(Mr_tot));
    m.SetPartial(id(Mr), v(H_Suc));
    m.SetPartial(id(H_Suc), v(Mr));
    m.SetPartial(id(Mr_inj), v(H_inj));
    m.SetPartial(id(H_inj), v(Mr_inj));
    m.NextEquation();
    return 0;
}

int CompInjection004::SelfGuess()
{
    EnglishFluid fluid = Side0();
    fluid.Select();
    // The flow guesses below are built from these three values, and a missing one ends the method
    // with -1 before any guess is written.
    for (int i : {DISPLVLOW, DISPLVHIGH, RPM}) {
        if (!Known(V(i))) {
            GetLog().RaiseError("CompInjection004::SelfGuess",
                                "the displacements DISPLVLOW and DISPLVHIGH and the speed RPM must be given");
            return -1;
        }
    }
    const std::pair<int, double> guesses[] = {
        {Mr_adj_sup, 1.0}, {Superheat, 10.0}, {Sup_Inj, 10.0}, {T_Suc_Sat, 50.0}, {T_Dis_Sat, 110.0},
        {Power_Adj, 1.0}, {Mr_Adj, 1.0}, {Heat_Gain_Ratio, 0.9}, {MRCOND_ADJ, 1.0}, {ETAS_L, 0.5},
        {ETAV_L, 0.8}, {ETAS_H, 0.5}, {ETAV_H, 0.8}, {RPM, 3600.0}};
    for (const auto& [i, x] : guesses) V(i).SetGuess(x);
    auto v = [this](int i) { return V(i).Value; };
    const double S = v(T_Suc_Sat), D = v(T_Dis_Sat);
    const double Ps = fluid.Psat(S);
    // Halfway between the saturation temperatures: 50 and 110 F give 80 F, and the injection
    // pressure guess is the saturation pressure there.
    V(T_Inj_Sat).SetGuess(0.5 * (S + D));
    const double Pd = fluid.Psat(D);
    const double Pi = fluid.Psat(v(T_Inj_Sat));
    V(P_suc).SetGuess(Ps);
    V(P_inj).SetGuess(Pi);
    V(P_dis).SetGuess(Pd);
    const double vs = fluid.Vpt(Ps, S + 10.0), hs = fluid.Hvap(Ps, S + 10.0);
    V(VOL_suc).SetGuess(vs);
    V(H_Suc).SetGuess(hs);
    const double ss = fluid.S(Ps, hs);
    V(S_suc).SetGuess(ss);
    const double hls = fluid.Hps(Pi, ss);
    V(H_l_s).SetGuess(hls);
    // Solves row 13 for the discharge enthalpy. With an efficiency of 0.5 and a heat gain ratio of
    // 0.9, an isentropic rise of 10 Btu/lb becomes 18.
    V(H_l_dis).SetGuess((hls - hs) / v(ETAS_L) * v(Heat_Gain_Ratio) + hs);
    const double ml = v(RPM) * kMinutesPerHour * v(DISPLVLOW) / vs * v(ETAV_L) * v(Mr_Adj);
    V(Mr).SetGuess(ml);
    const double Ti = v(T_Inj_Sat);
    V(H_inj).SetGuess(fluid.Hvap(Pi, Ti + 10.0));
    // The mixture starts 30 degrees above the dew point, against 10 for the injected vapour,
    // because it also holds the hotter low-stage discharge gas.
    const double vm = fluid.Vpt(Pi, Ti + 30.0), hm = fluid.Hvap(Pi, Ti + 30.0);
    V(VOL_injMIX).SetGuess(vm);
    V(h_injMIX).SetGuess(hm);
    const double sm = fluid.S(Pi, hm);
    V(S_injMIX).SetGuess(sm);
    const double hhs = fluid.Hps(Pd, sm);
    V(H_h_s).SetGuess(hhs);
    V(H_Dis).SetGuess((hhs - hm) / v(ETAS_H) * v(Heat_Gain_Ratio) + hm);
    const double mt = v(RPM) * kMinutesPerHour * v(DISPLVHIGH) / vm * v(ETAV_H) * v(MRCOND_ADJ);
    V(Mr_tot).SetGuess(mt);
    V(Mr_inj).SetGuess(mt - ml);
    // The sum of both stages' work, each at its own flow. Heat_Gain_Ratio is left out because row
    // 17 multiplies the power by it; including it here would count it twice.
    V(Power).SetGuess(((hhs - hm) * mt / v(ETAS_H) * v(Power_Adj) + (hls - hs) * ml / v(ETAS_L) * v(Power_Adj)) /
                      kW);
    return 0;
}

int CompInjection004::ProcessOutputs()
{
    EnglishFluid fluid = Side0();
    auto v = [this](int i) { return V(i).Value; };
    // None of these four appears in a residual row, so they are computed from the solved state.
    // For pressures of 100, 200 and 400 psia the ratio is 200 / 100 = 2.
    const std::pair<int, double> outputs[] = {
        {DISCTEMP, fluid.Tph(v(P_dis), v(H_Dis))},
        {IJT_RATIO, (v(P_dis) - v(P_inj)) / (v(P_inj) - v(P_suc))},
        {SUCTTEMP, v(Superheat) + v(T_Suc_Sat)},
        {INJECTTEMP, v(Sup_Inj) + v(T_Inj_Sat)},
    };
    // Fixing the outputs marks them as given values, so they do not count as unknowns without an
    // equation.
    for (const auto& [i, x] : outputs) {
        V(i).Value = x;
        V(i).DirectValue = x;
        V(i).SetFixed(true);
    }
    return 0;
}
