/*
 * Models two air-side components for an equation solver: a leak path built on Fan002, whose head
 * is a coefficient times the flow squared, and a cabinet with leakage, heat gain and a flow
 * pressure drop. In both, LetCoefficients settles the form of the model and comes first; SelfGuess
 * then supplies start values, and CalcResiduals and GetPartials fill the same rows in the same
 * order. The leak's coefficient is either given, which adds a row, or refitted by UpdateModel
 * between solves. The cabinet can also do without rows: in reduced mode Calculate derives the
 * outlet from the inlet directly, and ProcessOutputs repeats that before it fills in the wet bulbs
 * and the air gain.
 */
#include "components/air/AirLeak.h"

#include <cmath>

#include "components/refrigerant/RefrigerantUnits.h"
#include "properties/aircoolant/OutsideLibProperties.h"

using refrigerant::Known;
using refrigerant::Unit;

namespace {

constexpr UnitType kW = Unit(421);

// Stores a result and marks it fixed in one step, so the solver takes it as known rather than as
// an unknown. It serves for derived inputs as well as for outputs that have no row of their own.
void SetFixedValue(SolvVariable& v, double x)
{
    v.Value = x;
    v.SetFixed(true);
}

}  // namespace

// ---- AirLeak001 -----------------------------------------------------------------

AirLeak001::AirLeak001()
{
    TypeID = kTypeNumber;
    Par(CVDEPEND).Define('i', kNoUnit, "CVDEPEND",
                         "0: FlowCoef reduced by volumtric flow flow; 1: reduced by mass flow");
    // The energy row reads the double of this record as its heat ratio.
    Par(CVDEPEND).Value = 1.0;
    V(HeatGain).Define('r', kW, "HeatGain", "heat gain during the process, [W]");
    V(HeatGain).SetBounds(false, 0.0, 1e20, 0.1);
    V(FLOWCOEF).Define('r', kNoUnit, "FLOWCOEF", "FolowCoeffcient=DP/Flow^2");
    V(FLOWCOEF).SetBounds(false, -1e20, 1e20, 0.1);
    UseRecords(12, 2);
    LetReducedRecords(reduced_);
    reduced_[0].Value = 0.0;
    SetResidualCount(5);
}

std::string AirLeak001::GetTitle() const { return "LEAK\tAIR LEAKAGE MODEL"; }

int AirLeak001::LetCoefficients()
{
    byMass_ = Par(CVDEPEND).IntValue != 0;
    // Whether the coefficient is given must be read here, before the SetFixed(true) further down
    // makes the two cases look alike. The later methods go by given_, not by the Fixed flag.
    given_ = V(FLOWCOEF).Fixed;
    // A given coefficient ties head to flow and needs the fifth row. Without it only the four
    // Fan002 rows remain, and the coefficient follows from the solved head and flow.
    if (given_) {
        SetFixedValue(reduced_[0], V(FLOWCOEF).Value);
        SetResidualCount(5);
    } else {
        SetResidualCount(4);
    }
    // The solver never moves the coefficient: given, or refitted between
    // solves.
    V(FLOWCOEF).SetFixed(true);
    return 0;
}

int AirLeak001::SelfGuess()
{
    const int r = Fan002::SelfGuess();
    SolvVariable& pin = V(PIN);
    // A start pressure outside 10 to 18 is replaced by 14.6, close to atmospheric in psia, and the
    // guesses are made again so that those depending on it can follow. A fixed pressure is left as
    // it is. The status returned is that of the first pass.
    if (pin.Value > 18.0 || pin.Value < 10.0) {
        if (!pin.Fixed) pin.Value = 14.6;
        Fan002::SelfGuess();
    }
    const SolvVariable& F = V(FlowVariable());
    // With head and flow both known, the first coefficient can be had before any solve: a head of
    // 0.5 at a flow of 10 gives 0.5 / 100 = 0.005. The test for zero flow guards the division.
    if (!given_ && Known(V(HEAD)) && Known(F) && F.Value != 0.0)
        SetFixedValue(V(FLOWCOEF), V(HEAD).Value / (F.Value * F.Value));
    // reduced_[0] mirrors FLOWCOEF; each method that changes the one has to update the other.
    SetFixedValue(reduced_[0], V(FLOWCOEF).Value);
    return r;
}

int AirLeak001::CalcResiduals()
{
    const int r = Fan002::CalcResiduals();
    // Row 4 exists only for a given coefficient, so the same test must guard it here and in
    // GetPartials; otherwise the index would run past the four rows set up in LetCoefficients.
    if (given_) {
        const double F = V(FlowVariable()).Value;
        Residual[4] = F * F * V(FLOWCOEF).Value - V(HEAD).Value;
    }
    return r;
}

int AirLeak001::GetPartials(PartialMatrix& partials)
{
    const int r = Fan002::GetPartials(partials);
    if (given_) {
        const double F = V(FlowVariable()).Value;
        // Derivatives of F F C - HEAD: -1 for the head and 2 C F for the flow. The coefficient
        // gets no entry because it is fixed during a solve.
        partials.SetPartial(V(HEAD).CurrentIndex, -1.0);
        partials.SetPartial(V(FlowVariable()).CurrentIndex, 2.0 * V(FLOWCOEF).Value * F);
        partials.NextEquation();
    }
    return r;
}

// Refits the coefficient as head over flow squared after a solve and returns 1 while it still
// moves by 1 % or more, 0 once it has settled. A given coefficient returns 0 at once.
int AirLeak001::UpdateModel(int)
{
    // At the start of a run the remembered coefficient is cleared. The first refit to a nonzero
    // value then shows a relative change of 1 and asks for another solve.
    if (UpdateCounter == 0) previous_ = 0.0;
    double coefficient = V(FLOWCOEF).Value;
    int result = 0;
    if (!given_) {
        const double F = V(FlowVariable()).Value;
        ++UpdateCounter;
        if (F == 0.0) {
            // No flow says nothing about the path: the last coefficient
            // stays.
            GetLog().RaiseWarning("AirLeak001::UpdateModel",
                                  Identity() + ": no flow through the leak; the flow coefficient stays at " +
                                      std::to_string(coefficient));
        } else {
            coefficient = V(HEAD).Value / (F * F);
            SetFixedValue(V(FLOWCOEF), coefficient);
            // A coefficient of 0 (no head) has no relative change: it is
            // judged by its absolute one.
            const double change = coefficient != 0.0 ? std::fabs((previous_ - coefficient) / coefficient)
                                                     : std::fabs(previous_ - coefficient);
            // From 0.00500 to 0.00502 the change is 0.00002 / 0.00502, about 0.4 %, which counts
            // as settled.
            result = change < 0.01 ? 0 : 1;
            previous_ = coefficient;
        }
    }
    SetFixedValue(reduced_[0], coefficient);
    return result;
}

int AirLeak001::InitializeReducedVariable(int index, double guess, double lower, int hasLower, double upper,
                                          int hasUpper)
{
    InitializeReducedVariableBase(index, guess, lower, hasLower, upper, hasUpper);
    // A start value given for the reduced variable is passed back to FLOWCOEF, from which
    // UpdateModel and SelfGuess read. A given coefficient is not overwritten.
    if (index == 0 && !given_) SetFixedValue(V(FLOWCOEF), reduced_[0].Value);
    return 0;
}

// ---- Cabinet001 -----------------------------------------------------------------

namespace {

// Forward-difference steps for the property derivatives in GetPartials: F, lb water per lb dry
// air, and psi.
constexpr double kStepT = 0.1, kStepW = 5e-4, kStepP = 0.1;

// One row of the table that defines the cabinet's variables. Rows are matched to variables by
// position, so their order must follow the variable indices and there must be a row for each
// element of vars_.
struct CabinetVar {
    char Kind;
    int Unit;
    const char* Key;
    const char* Description;
    bool Computed;
    double Lower;
};

}  // namespace

Cabinet001::Cabinet001()
{
    TypeID = kTypeNumber;
    params_[Substance].Define('i', kNoUnit, "Substance",
                              "0: air; 1: water; 2: propylene glycol-water; 3: ethylene glycol-water; 4: sodium  "
                              "chloride-water; 5: calcium chloride-water; 6: methyl alcohol-water; 7: ethyl "
                              "alcohol-water mixture");
    params_[U].Define('d', kNoUnit, "U", "overall heat transfer conductance [Btu/h/R/ft^2]");
    params_[A].Define('d', kNoUnit, "A", "heat transfer surface area [ft^2]");
    // The leak volume Cv sqrt(DPleak) enters the rows as ft3/h.
    params_[Cv].Define('d', kNoUnit, "Cv", "leakage charateristic [ft3/h/inH2O^0.5] (psi^0.5 for a coolant)");
    params_[Volrefe_Refe].Define(
        'd', kNoUnit, "Volrefe_Refe",
        "reference exit volumetric rate for getting the reference cabinet flow pressure drop [CFM]");
    params_[DPrefe].Define('d', kNoUnit, "DPrefe", "cabinet flow pressure drop at the reference flow rate [inH2O]");
    // Temperatures reach down to -1000 F and the heat rates to -1e20 so
    // that freezer air and a heat loss solve; DPleak is negative for a
    // leak in.
    const CabinetVar vars[] = {
        {'i', 16, "DPleak", "pressure difference causing the leakage [inH2O]; negative-leak in; positive-leak out",
         true, -1e20},
        {'r', 33, "TIN", "inlet temperature [F]", true, -1000.0},
        {'r', 1, "PIN", "inlet pressure [psia]", true, 0.0},
        {'r', 541, "HUM_IN", "inlet specific humidity [lbH2O/lbdryair]", true, 0.0},
        {'o', 33, "TWB_IN", "alternative inlet wet bulb temperature [F]", true, -1000.0},
        {'r', 482, "Ma_IN", "inlet mass flow rate [lbm/h]; for air, dry air", true, 0.0},
        {'g', 512, "vol_flow_rate_in", "inlet volumetric flow rate [ft3/h]", false, 0.0},
        {'r', 33, "TOUT", "outlet temperature [F]", true, -1000.0},
        {'r', 1, "POUT", "outlet pressure [psia]", true, 0.0},
        {'r', 541, "HUM_OUT", "outlet specific humidity [lbH2O/lbdryair]", true, 0.0},
        {'o', 33, "TWB_OUT", "outlet wet bulb temperature [F]", true, -1000.0},
        {'r', 482, "Ma_OUT", "outlet mass flow rate [lbm/h]; for air, dry air", true, 0.0},
        {'r', 512, "vol_flow_rate_out", "outlet volumetric flow rate [ft3/h]", false, 0.0},
        {'i', 33, "TAMB", "surrounding air temperature [F]", true, -1000.0},
        {'i', 33, "TWB_AMB", "surrounding air wet bulb temperature [F]", true, -1000.0},
        {'r', 425, "Q", "sensible heat transfer rate [Btu/h]; positive is heat gain", false, -1e20},
        {'o', 425, "QTOT", "total heat transfer rate [Btu/h]; positive is heat gain", false, -1e20},
        {'o', 483, "SCFMGAIN ", "increment of air mass flow rate [SCFM]", false, -1e20},
    };
    for (std::size_t i = 0; i < vars_.size(); ++i) {
        const CabinetVar& d = vars[i];
        vars_[i].Define(d.Kind, Unit(d.Unit), d.Key, d.Description);
        vars_[i].SetBounds(d.Computed, d.Lower, 1e20, 0.1);
    }
    LetRecords(vars_, params_);
    SetResidualCount(7);
}

std::string Cabinet001::GetTitle() const
{
    return "CABINET MODEL - ACCOUNT FOR CABINET LEAKAGE; HEAT GAIN AND FLOW PRESSURE DROP";
}

double Cabinet001::Volume(double T, double W, double p) const { return FluidSpecVolume(T, W, p, S(), 0); }
double Cabinet001::Enthalpy(double T, double W, double p) const { return FluidEnthalpy(T, W, p, S(), 2); }
double Cabinet001::Cp(double T, double W, double p) const { return FluidCp(T, W, p, S(), 0); }

// State of the surrounding air that leaks in. Its pressure is the inlet pressure less the leak's
// pressure difference, so a negative DPleak puts the surroundings above the cabinet: at -1 inH2O
// the ambient pressure is Pi + f_.
void Cabinet001::Ambient(double Pi, double& Wa, double& ha) const
{
    const double Pa = Pi - f_ * vars_[DPleak].Value, Ta = vars_[TAMB].Value;
    Wa = MoistAirProperty(Ta, vars_[TWB_AMB].Value, Pa, 7, 3);
    ha = Enthalpy(Ta, Wa, Pa);
}

// Turns a given inlet wet bulb into the humidity the rows work with. It is repeated at each
// evaluation because the result also depends on the inlet temperature and pressure, which may
// still be moving.
void Cabinet001::HumidityFromWetBulb()
{
    if (!TwbInGiven()) return;
    SetFixedValue(V(HUM_IN), HumidityToW(V(PIN).Value, V(TIN).Value, V(TWB_IN).Value));
}

int Cabinet001::LetCoefficients()
{
    const int s = S();
    if (s < 0 || s > 7) {
        GetLog().RaiseError("Cabinet001::LetCoefficients",
                            Identity() + ": Substance " + std::to_string(s) + " is none of 0 .. 7");
        return -1;
    }
    // The reference flow is a divisor below. The negated comparison turns away NaN as well as zero
    // and negative values.
    if (!(P(Volrefe_Refe) > 0.0)) {
        GetLog().RaiseError("Cabinet001::LetCoefficients",
                            Identity() + ": Volrefe_Refe " + std::to_string(P(Volrefe_Refe)) +
                                " CFM is no reference flow for the pressure drop");
        return -1;
    }
    SubstanceCode0 = s;
    // Factor from the unit of the pressure inputs to psi: inches of water for air, already psi for
    // the liquids. Ambient and the pressure-drop row both rely on it.
    f_ = s != 0 ? 1.0 : Fan002::kPsiPerInH2O;
    // The drop grows with the flow squared, and the rows carry ft3/h while the reference is in
    // CFM, hence 60 squared = 3600. With 0.5 inH2O at 1000 CFM, a flow of 60000 ft3/h gives back
    // 0.5.
    c_ = P(DPrefe) / (P(Volrefe_Refe) * P(Volrefe_Refe) * 3600.0);
    // A given wet bulb fixes the humidity before the numbering.
    if (TwbInGiven()) V(HUM_IN).SetFixed(true);
    // Reduced mode has no rows, and the other methods recognise it by the empty residual.
    // Calculate needs f_, c_ and the substance code, so it can run only after they are set.
    if (ReducedMode) {
        SetResidualCount(0);
        return Calculate();
    }
    return 0;
}

int Cabinet001::GetInPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction)
{
    // The cabinet has a single inlet and a single outlet, both numbered 0; other port numbers
    // return -1 and leave the arguments untouched.
    if (port != 0) return -1;
    massFlow = Ma_IN;
    pressure = PIN;
    temperature = TIN;
    fraction = HUM_IN;
    return 0;
}

int Cabinet001::GetOutPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction)
{
    if (port != 0) return -1;
    massFlow = Ma_OUT;
    pressure = POUT;
    temperature = TOUT;
    fraction = HUM_OUT;
    return 0;
}

int Cabinet001::CalcResiduals()
{
    if (Residual.empty()) return 0;
    HumidityFromWetBulb();
    const double Ti = V(TIN).Value, Pi = V(PIN).Value, Wi = V(HUM_IN).Value, mi = V(Ma_IN).Value;
    const double To = V(TOUT).Value, Po = V(POUT).Value, Wo = V(HUM_OUT).Value, mo = V(Ma_OUT).Value;
    const double Vi = V(vol_flow_rate_in).Value, Vo = V(vol_flow_rate_out).Value, q = V(Q).Value;
    // The leak is a volume flow, turned into mass at the outlet specific volume. With Cv = 100 and
    // DPleak = 0.25 it is 50 ft3/h, which at 13.5 ft3/lb is about 3.7 lb/h. The absolute value
    // keeps the root real for a leak in; the branches below supply the direction.
    const double dP = V(DPleak).Value, leak = P(Cv) * std::sqrt(std::fabs(dP));
    const double vi = Volume(Ti, Wi, Pi), vo = Volume(To, Wo, Po);
    const double hi = Enthalpy(Ti, Wi, Pi), ho = Enthalpy(To, Wo, Po);
    Residual[0] = Vi - vi * mi;
    Residual[1] = Vo - vo * mo;
    Residual[2] = Pi - Po - f_ * c_ * Vo * Vo;
    // Heat gain is driven by the inlet temperature, not by a mean of inlet and outlet, so this row
    // does not involve TOUT.
    Residual[3] = q - P(A) * P(U) * (V(TAMB).Value - Ti);
    // Air leaking out carries the outlet state, so the humidity is unchanged and all the heat goes
    // to the entering flow mi, including the part that leaks away.
    if (dP > 0.0) {
        Residual[4] = (mi - mo) * vo - leak;
        Residual[5] = Wi - Wo;
        Residual[6] = (ho - hi) * mi - q;
    } else if (dP < 0.0) {
        // Air leaking in, mo - mi, brings its own humidity and enthalpy, so moisture and energy
        // become mixing balances between the inlet and the ambient state.
        double Wa = 0.0, ha = 0.0;
        Ambient(Pi, Wa, ha);
        Residual[4] = leak + (mi - mo) * vo;
        Residual[5] = Wo * mo - Wi * mi - (mo - mi) * Wa;
        Residual[6] = ho * mo - hi * mi - q - ha * (mo - mi);
    } else {
        Residual[4] = mi - mo;
        Residual[5] = Wi - Wo;
        Residual[6] = (ho - hi) * mi - q;
    }
    // The total is taken on the inlet flow. With a leak in it therefore differs from Q by (ha -
    // ho)(mo - mi), the effect of the ambient air mixed in.
    SetFixedValue(V(QTOT), (ho - hi) * mi);
    return (vi < 0.0 || Vo < 0.0) ? -1 : 0;
}

// Derivatives of the seven rows. Property slopes come from forward differences, the rest is
// analytic; NextEquation closes a row, so the order must stay that of CalcResiduals. DPleak and
// the ambient temperatures are inputs and get no entries.
int Cabinet001::GetPartials(PartialMatrix& partials)
{
    if (Residual.empty()) return 0;
    HumidityFromWetBulb();
    const double Ti = V(TIN).Value, Pi = V(PIN).Value, Wi = V(HUM_IN).Value, mi = V(Ma_IN).Value;
    const double To = V(TOUT).Value, Po = V(POUT).Value, Wo = V(HUM_OUT).Value, mo = V(Ma_OUT).Value;
    const double Vo = V(vol_flow_rate_out).Value, dP = V(DPleak).Value;
    const double vi = Volume(Ti, Wi, Pi), vo = Volume(To, Wo, Po);
    const double hi = Enthalpy(Ti, Wi, Pi), ho = Enthalpy(To, Wo, Po);
    const double dviT = (Volume(Ti + kStepT, Wi, Pi) - vi) / kStepT;
    const double dviW = (Volume(Ti, Wi + kStepW, Pi) - vi) / kStepW;
    const double dviP = (Volume(Ti, Wi, Pi + kStepP) - vi) / kStepP;
    const double dvoT = (Volume(To + kStepT, Wo, Po) - vo) / kStepT;
    const double dvoW = (Volume(To, Wo + kStepW, Po) - vo) / kStepW;
    const double dvoP = (Volume(To, Wo, Po + kStepP) - vo) / kStepP;
    const double dhiT = (Enthalpy(Ti + kStepT, Wi, Pi) - hi) / kStepT;
    const double dhiW = (Enthalpy(Ti, Wi + kStepW, Pi) - hi) / kStepW;
    const double dhiP = (Enthalpy(Ti, Wi, Pi + kStepP) - hi) / kStepP;
    const double dhoT = (Enthalpy(To + kStepT, Wo, Po) - ho) / kStepT;
    const double dhoW = (Enthalpy(To, Wo + kStepW, Po) - ho) / kStepW;
    const double dhoP = (Enthalpy(To, Wo, Po + kStepP) - ho) / kStepP;
    auto col = [this](int i) { return V(i).CurrentIndex; };

    partials.SetPartial(col(vol_flow_rate_in), 1.0);
    partials.SetPartial(col(Ma_IN), -vi);
    partials.SetPartial(col(TIN), -mi * dviT);
    partials.SetPartial(col(HUM_IN), -mi * dviW);
    partials.SetPartial(col(PIN), -mi * dviP);
    partials.NextEquation();

    partials.SetPartial(col(vol_flow_rate_out), 1.0);
    partials.SetPartial(col(Ma_OUT), -vo);
    partials.SetPartial(col(TOUT), -mo * dvoT);
    partials.SetPartial(col(HUM_OUT), -mo * dvoW);
    partials.SetPartial(col(POUT), -mo * dvoP);
    partials.NextEquation();

    partials.SetPartial(col(PIN), 1.0);
    partials.SetPartial(col(POUT), -1.0);
    partials.SetPartial(col(vol_flow_rate_out), -2.0 * c_ * f_ * Vo);
    partials.NextEquation();

    partials.SetPartial(col(Q), 1.0);
    partials.SetPartial(col(TIN), P(A) * P(U));
    partials.NextEquation();

    const bool leakIn = dP < 0.0;
    // Both leak directions share these entries, since the leak term depends only on DPleak and Cv
    // and drops out. Without a leak the row is the plain mi - mo, not multiplied by the specific
    // volume, so its entries are 1 and -1.
    if (dP != 0.0) {
        partials.SetPartial(col(Ma_IN), vo);
        partials.SetPartial(col(Ma_OUT), -vo);
        partials.SetPartial(col(TOUT), (mi - mo) * dvoT);
        partials.SetPartial(col(HUM_OUT), (mi - mo) * dvoW);
        partials.SetPartial(col(POUT), (mi - mo) * dvoP);
    } else {
        partials.SetPartial(col(Ma_IN), 1.0);
        partials.SetPartial(col(Ma_OUT), -1.0);
    }
    partials.NextEquation();

    double Wa = 0.0, ha = 0.0;
    if (leakIn) Ambient(Pi, Wa, ha);
    if (leakIn) {
        partials.SetPartial(col(HUM_IN), -mi);
        partials.SetPartial(col(HUM_OUT), mo);
        partials.SetPartial(col(Ma_OUT), Wo - Wa);
        partials.SetPartial(col(Ma_IN), Wa - Wi);
    } else {
        partials.SetPartial(col(HUM_IN), 1.0);
        partials.SetPartial(col(HUM_OUT), -1.0);
    }
    partials.NextEquation();

    partials.SetPartial(col(Q), -1.0);
    partials.SetPartial(col(TIN), -mi * dhiT);
    partials.SetPartial(col(HUM_IN), -mi * dhiW);
    if (leakIn) {
        double Wa2 = 0.0, ha2 = 0.0;
        // The ambient pressure moves with the inlet pressure, so the enthalpy of the incoming air
        // has a slope in PIN too. It is taken with the same step as the other pressure slopes.
        Ambient(Pi + kStepP, Wa2, ha2);
        partials.SetPartial(col(Ma_IN), ha - hi);
        partials.SetPartial(col(Ma_OUT), ho - ha);
        partials.SetPartial(col(PIN), -mi * dhiP - (mo - mi) * (ha2 - ha) / kStepP);
        partials.SetPartial(col(TOUT), mo * dhoT);
        partials.SetPartial(col(HUM_OUT), mo * dhoW);
        partials.SetPartial(col(POUT), mo * dhoP);
    } else {
        partials.SetPartial(col(Ma_IN), ho - hi);
        partials.SetPartial(col(PIN), -mi * dhiP);
        partials.SetPartial(col(TOUT), mi * dhoT);
        partials.SetPartial(col(HUM_OUT), mi * dhoW);
        partials.SetPartial(col(POUT), mi * dhoP);
    }
    partials.NextEquation();
    return 0;
}

// Finds the outlet by repeated substitution, without the solver. Each pass uses the last outlet
// state for the specific volume, then updates pressure, flow, humidity, enthalpy and finally
// temperature.
int Cabinet001::Calculate()
{
    HumidityFromWetBulb();
    const double Ti = V(TIN).Value, Pi = V(PIN).Value, Wi = V(HUM_IN).Value, mi = V(Ma_IN).Value;
    const double dP = V(DPleak).Value, leak = P(Cv) * std::sqrt(std::fabs(dP));
    const double vi = Volume(Ti, Wi, Pi), hi = Enthalpy(Ti, Wi, Pi);
    const double Vi = vi * mi, Hi = hi * mi, Qs = P(A) * P(U) * (V(TAMB).Value - Ti);
    double Wa = 0.0, ha = 0.0;
    Ambient(Pi, Wa, ha);
    double To = Ti, Wo = Wi, Po = Pi, mo = mi, Vo = Vi, ho = hi;
    if (!(mi > 0.0)) {
        // Nothing enters to divide the gains by: the outlet keeps the inlet
        // state.
        if (!warnedNoFlow_)
            GetLog().RaiseWarning("Cabinet001::Calculate",
                                  Identity() + ": no inlet flow; the outlet takes the inlet state");
        warnedNoFlow_ = true;
    } else {
        // Starting 10 F away from the inlet makes sure that at least one pass runs. The loop ends
        // when the outlet temperature moves by no more than 0.1 F, or after 10 passes.
        double previous = Ti - 10.0;
        for (int pass = 0; pass < 10 && std::fabs(To - previous) > 0.1; ++pass) {
            previous = To;
            const double vo = Volume(To, Wo, Po);
            Vo = mo * vo;
            Po = Pi - f_ * c_ * Vo * Vo;
            if (dP > 0.0) {
                // The same as mi - leak / vo: 1000 lb/h with 50 ft3/h leaking at 13.5 ft3/lb
                // leaves about 996.3 lb/h.
                mo = (vo * mi - leak) / vo;
                Wo = Wi;
                ho = (Hi + Qs) / mi;
            } else if (dP < 0.0) {
                mo = (leak + vo * mi) / vo;
                Wo = ((mo - mi) * Wa + Wi * mi) / mo;
                ho = (ha * (mo - mi) + Hi + Qs) / mo;
            } else {
                mo = mi;
                Wo = Wi;
                ho = (Hi + Qs) / mi;
            }
            // Inverts the enthalpy for temperature: the excess over the enthalpy at the inlet
            // temperature, but at the outlet humidity and pressure, is divided by the specific
            // heat. Since that is taken at the last outlet temperature, the passes refine the
            // result.
            To = (ho - Enthalpy(Ti, Wo, Po)) / Cp(To, Wo, Po) + Ti;
        }
    }
    SetFixedValue(V(QTOT), ho * mi - Hi);
    const std::pair<int, double> values[] = {{TOUT, To},  {POUT, Po},          {HUM_OUT, Wo},          {Ma_OUT, mo},
                                             {Q, Qs},     {vol_flow_rate_out, Vo}, {vol_flow_rate_in, Vi}};
    for (const auto& [i, x] : values) {
        // Without rows these are final results and become fixed; with rows they are only start
        // values and the solver must remain free to move them.
        if (Residual.empty()) SetFixedValue(V(i), x);
        else V(i).SetGuess(x);
    }
    return 0;
}

int Cabinet001::SelfGuess()
{
    HumidityFromWetBulb();
    const SolvVariable &Vi = V(vol_flow_rate_in), &mi = V(Ma_IN);
    // The guesses need the full inlet state and one measure of the inlet flow. If something is
    // missing, nothing is guessed and the call still returns 0.
    if (!((Known(Vi) || Known(mi)) && Known(V(TIN)) && Known(V(HUM_IN)) && Known(V(PIN)))) return 0;
    const double vi = Volume(V(TIN).Value, V(HUM_IN).Value, V(PIN).Value);
    double m = mi.Value, vol = 0.0;
    if (!Known(Vi)) {
        vol = m * vi;
    } else if (Known(mi)) {
        vol = Vi.Value;
    } else {
        vol = Vi.Value;
        // Only the volume flow is known, so the mass flow follows from the specific volume; 13500
        // ft3/h at 13.5 ft3/lb gives 1000 lb/h. A specific volume that is not positive gives 0
        // instead of a division.
        m = vi > 0.0 ? vol / vi : 0.0;
    }
    // The outlet starts equal to the inlet, as if there were no leak, heat gain or pressure drop.
    V(POUT).SetGuess(V(PIN).Value);
    V(Q).SetGuess(0.0);
    V(TOUT).SetGuess(V(TIN).Value);
    V(HUM_OUT).SetGuess(V(HUM_IN).Value);
    V(Ma_IN).SetGuess(m);
    V(Ma_OUT).SetGuess(m);
    V(vol_flow_rate_in).SetGuess(vol);
    V(vol_flow_rate_out).SetGuess(vol);
    return 0;
}

int Cabinet001::ProcessOutputs()
{
    // Reduced mode computes the outlet here, before the wet bulb and the air gain are derived from
    // it. Otherwise the solved values are used as they stand.
    const int r = Residual.empty() ? Calculate() : 0;
    // Wet bulbs are worked out for air only. A given inlet wet bulb is the source of HUM_IN and is
    // not overwritten.
    if (S() == 0) {
        if (!TwbInGiven())
            SetFixedValue(V(TWB_IN), MoistAirProperty(V(TIN).Value, V(HUM_IN).Value, V(PIN).Value, 9, 2));
        SetFixedValue(V(TWB_OUT), MoistAirProperty(V(TOUT).Value, V(HUM_OUT).Value, V(POUT).Value, 9, 2));
    }
    // Outlet less inlet flow: positive for a leak in, negative for a leak out.
    SetFixedValue(V(SCFMGAIN), (V(Ma_OUT).Value - V(Ma_IN).Value) / kLbHPerScfm);
    return r;
}
