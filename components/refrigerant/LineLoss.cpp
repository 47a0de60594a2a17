/*
 * Computes the balances of a refrigerant line between its inlet and outlet, first as two plain
 * differences, then with a heat rate and a flow-dependent pressure drop. Each class states the
 * same equations three ways: starting guesses, direct outputs for the reduced mode, and residuals
 * with their partials for the full solve. LineLoss002 builds on the LineLoss001 version of each
 * step and adds its own terms, sharing the coefficient K through FlowCoef. LetCoefficients sets
 * the exponent and K, so it has to precede the steps that read them. Residuals and partials must
 * keep one row order.
 */
#include "components/refrigerant/LineLoss.h"

#include <cmath>
#include <span>

#include "components/refrigerant/RefrigerantUnits.h"

using namespace refrigerant;

// ---- LineLoss001 --------------------------------------------------------------

LineLoss001::LineLoss001()
{
    TypeID = kTypeNumber;
    // A derived constructor calls this again with larger counts; the definitions made here for
    // records 0 to 6 stay in force unless it redefines them.
    UseRecords(7, 4, 0, 2);

    const char* obsolete[] = {"pressure_flag", "enthalpy_flag", "pressure_coeff", "enthalpy_coeff"};
    for (int i = 0; i < 4; ++i) P(i).Define('d', kNoUnit, obsolete[i], "Obsolete, input zero");

    struct Row {
        char kind;
        UnitType unit;
        const char* key;
        // Marks the two outlet records that Calculate writes directly in reduced mode.
        bool out;
        double lower;
        const char* description;
    };
    // Descriptions keep their historical unit slips: templates and guess
    // files carry them.
    const Row rows[] = {
        {'r', kLbPerHour, "MR", false, 0.0, "refrigerant mass flow rate [lb/h]"},
        {'r', kBtuPerLb, "H_in", false, -1e20, "entering enthalpy, [Btu/h]"},
        {'r', kBtuPerLb, "H_out", true, -1e20, "exit enthalpy, [Btu/h]"},
        {'r', kPsia, "P_in", false, 0.0, "inlet pressure, psi"},
        {'r', kPsia, "P_out", true, 0.0, "exit pressure, psi"},
        {'i', kPsid, "DP", false, -1e20, "pressure drop [pisd]"},
        {'i', kBtuPerLb, "DH", false, -1e20, "enthalpy change [btu/lb]"},
    };
    for (int i = 0; i < 7; ++i) {
        const Row& r = rows[i];
        V(i).Define(r.kind, r.unit, r.key, r.description);
        V(i).SetBounds(r.out, r.lower, 1e20, 0.1);
    }
}

// The spans cover the front of the member arrays, so the counts must stay within kMaxVariables,
// kMaxParameters and kMaxReduced.
void LineLoss001::UseRecords(int variables, int parameters, int reduced, int equations)
{
    LetRecords(std::span(vars_).first(static_cast<std::size_t>(variables)),
               std::span(params_).first(static_cast<std::size_t>(parameters)));
    LetReducedRecords(std::span(reduced_).first(static_cast<std::size_t>(reduced)));
    SetResidualCount(equations);
}

int LineLoss001::SelfGuess()
{
    V(DH).SetGuess(0.0);
    V(DP).SetGuess(0.0);
    // The inlet decides when both ends are known: H_in 120 with DH 5 guesses H_out as 115.
    // Otherwise H_out 115 leads back to 120.
    if (Known(V(H_in)) && Known(V(DH))) V(H_out).SetGuess(V(H_in).Value - V(DH).Value);
    else if (Known(V(H_out)) && Known(V(DH))) V(H_in).SetGuess(V(DH).Value + V(H_out).Value);
    if (Known(V(P_in)) && Known(V(DP))) V(P_out).SetGuess(V(P_in).Value - V(DP).Value);
    else if (Known(V(P_out)) && Known(V(DP))) V(P_in).SetGuess(V(DP).Value + V(P_out).Value);
    return 0;
}

int LineLoss001::Calculate()
{
    // Outside reduced mode the outlet values are left to the residual rows.
    if (!ReducedMode) return 0;
    SetDirectOutput(V(H_out), V(H_in).Value - V(DH).Value);
    SetDirectOutput(V(P_out), V(P_in).Value - V(DP).Value);
    return 0;
}

int LineLoss001::CalcResiduals()
{
    // Changes are inlet minus outlet, so a loss is positive: 200 psia in and 195 out satisfy the
    // pressure row with DP 5.
    Residual[0] = V(H_in).Value - V(H_out).Value - V(DH).Value;
    Residual[1] = V(P_in).Value - V(P_out).Value - V(DP).Value;
    return 0;
}

int LineLoss001::GetPartials(PartialMatrix& partials)
{
    // Both rows are linear, so their partials are constants. NextEquation closes a row, which ties
    // this order to the indices in CalcResiduals.
    partials.SetPartial(V(H_in).CurrentIndex, 1.0);
    partials.SetPartial(V(H_out).CurrentIndex, -1.0);
    partials.SetPartial(V(DH).CurrentIndex, -1.0);
    partials.NextEquation();
    partials.SetPartial(V(P_in).CurrentIndex, 1.0);
    partials.SetPartial(V(P_out).CurrentIndex, -1.0);
    partials.SetPartial(V(DP).CurrentIndex, -1.0);
    partials.NextEquation();
    return 0;
}

std::string LineLoss001::GetTitle() const
{
    return "LINE\tSIMPLE LINE LOSSS MODEL";
}

// ---- LineLoss002 --------------------------------------------------------------

LineLoss002::LineLoss002()
{
    TypeID = kTypeNumber;
    UseRecords(9, 5, 2, 4);

    P(Length).Define('d', kNoUnit, "Length", "Equivalent line length [ft]");
    P(ID).Define('d', kNoUnit, "ID", "inside diameter [ft]");
    P(RefDP).Define('d', kNoUnit, "DP", "reference line pressure drop, [psiD]");
    P(Mf_Refe).Define('d', kNoUnit, "Mf_Refe",
                      "reference mass flow rate for getting the reference line pressure drop, [lbm/hr]");
    P(N).Define('d', kNoUnit, "N", "exponential number of pressure drop as a function of Reynolds number");

    // Replaces the base definitions of DP and DH, changing their kind from 'i' to 'g'.
    V(DP).Define('g', kPsid, "DP", "pressure drop [psid]");
    V(DP).SetBounds(false, -1e20, 1e20, 0.1);
    V(DH).Define('g', kBtuPerLb, "DH", "enthalpy change [btu/lb]");
    V(DH).SetBounds(false, -1e20, 1e20, 0.1);
    V(DQ).Define('r', kBtuPerHour, "DQ", "line heat transfer rate, [btu/hr]");
    V(DQ).SetBounds(true, -1e20, 1e20, 0.1);
    V(DP_Adj).Define('g', kDimensionless, "DP_Adj", "Pressure drop multiplier [-]");
    V(DP_Adj).SetBounds(false, 0.0, 1e20, 0.1);

    // Coefficient stores of the reduced model: never solved for.
    FlowCoef.SetFixed(true);
    CpEff.SetFixed(true);
}

bool LineLoss002::FitFlowCoefFromReference(const char* where)
{
    const double d = P(RefDP).Value;
    const double flow = P(Mf_Refe).Value;
    FlowCoef.SetFixed(true);
    if (d == 0.0 || (RefDPNotGiven && !(flow > 0.0))) {
        // No drop, or a drop that the pipe law refits later: start from none.
        FlowCoef.Value = 0.0;
        return true;
    }
    // Written as a negated comparison so that a NaN flow is refused too.
    if (!(flow > 0.0)) {
        GetLog().RaiseError(where, "Mf_Refe must be positive when the reference drop DP is given");
        return false;
    }
    // K refers to the flow of one FlowScale share. A drop of 2 psid at 100 lb/h with exponent 2
    // gives K = 0.0002, so 200 lb/h per share drops 8 psid.
    const double k = d / std::pow(flow, DPExponent);
    // An extreme power can make the quotient infinite. The test comes before the assignment, so a
    // failed fit keeps the previous K.
    if (!std::isfinite(k)) {
        GetLog().RaiseError(where, "DP and Mf_Refe give no flow coefficient");
        return false;
    }
    FlowCoef.Value = k;
    return true;
}

int LineLoss002::LetCoefficients()
{
    const char* where = "LineLoss002::LetCoefficients";
    // The sentinel is overwritten here, so only the flag remembers that no drop was given: -250
    // becomes 2 psid with RefDPNotGiven set, and a repeated call leaves both as they are.
    if (P(RefDP).Value < kNotGivenBelow) {
        RefDPNotGiven = true;
        P(RefDP).Value = kDefaultRefDP;
    }
    const double n = P(N).Value;
    if (!(n > 0.0) || !std::isfinite(n)) {
        GetLog().RaiseError(where, "N is unset or not positive");
        return -1;
    }
    // Must be stored before the fit, which raises the reference flow to DPExponent.
    DPExponent = n;
    if (!FitFlowCoefFromReference(where)) return -1;
    CpEff.Value = kDefaultCpEff;
    CpEff.SetFixed(true);
    return 0;
}

// The pass number is not read, and the exponent stays the one LetCoefficients stored, even if N
// has changed since.
int LineLoss002::UpdateModel(int)
{
    // The plain line has no model beyond its law: the coefficient follows
    // the reference parameters, which a run may have changed.
    return FitFlowCoefFromReference("LineLoss002::UpdateModel") ? 0 : -1;
}

// For 600 lb/h, a FlowScale of 3 and exponent 2 this is 200 squared, or 40000.
double LineLoss002::FlowFactor() const
{
    return std::pow(V(MR).Value / FlowScale, DPExponent);
}

int LineLoss002::SelfGuess()
{
    // The reference flow belongs to one share, so the total is FlowScale times it. This precedes
    // FlowFactor, which reads MR.
    V(MR).SetGuess(P(Mf_Refe).Value * FlowScale);
    const double kf = FlowCoef.Value * FlowFactor();
    // A coefficient still to be fitted (0, or a short tube's -100) gives no
    // multiplier, and a negative one no drop.
    if (Known(V(DP)) && kf > 0.0 && std::isfinite(kf)) V(DP_Adj).SetGuess(V(DP).Value / kf);
    if (Known(V(DP_Adj)) && kf >= 0.0 && std::isfinite(kf)) V(DP).SetGuess(kf * V(DP_Adj).Value);
    LineLoss001::SelfGuess();
    // Comes after the base guesses because it needs the DH they provide.
    V(DQ).SetGuess(V(DH).Value * V(MR).Value);
    return 0;
}

int LineLoss002::Calculate()
{
    if (!ReducedMode) return 0;
    // DP must be written before the base step, which subtracts it from P_in to get P_out.
    SetDirectOutput(V(DP), FlowCoef.Value * FlowFactor() * V(DP_Adj).Value);
    LineLoss001::Calculate();
    SetDirectOutput(V(DQ), V(MR).Value * V(DH).Value);
    return 0;
}

int LineLoss002::CalcResiduals()
{
    LineLoss001::CalcResiduals();
    // With DH positive for a loss, DQ is positive when the refrigerant gives up heat: 100 lb/h
    // times 5 Btu/lb is 500 Btu/h.
    Residual[2] = V(MR).Value * V(DH).Value - V(DQ).Value;
    Residual[3] = FlowCoef.Value * FlowFactor() * V(DP_Adj).Value - V(DP).Value;
    return 0;
}

int LineLoss002::GetPartials(PartialMatrix& partials)
{
    // The base call closes rows 0 and 1, so the entries that follow fall in row 2.
    LineLoss001::GetPartials(partials);
    const double mr = V(MR).Value;
    partials.SetPartial(V(DQ).CurrentIndex, -1.0);
    partials.SetPartial(V(MR).CurrentIndex, V(DH).Value);
    partials.SetPartial(V(DH).CurrentIndex, mr);
    partials.NextEquation();

    const double e = DPExponent;
    const double s = FlowScale;
    const double k = FlowCoef.Value;
    partials.SetPartial(V(DP).CurrentIndex, -1.0);
    // Chain rule on the drop law, hence the extra division by the scale. With MR 200, scale 2,
    // exponent 2, K 0.001 and multiplier 1, the drop is 10 psid and the slope 0.1 psid per lb/h.
    partials.SetPartial(V(MR).CurrentIndex, e * std::pow(mr / s, e - 1.0) / s * k * V(DP_Adj).Value);
    partials.SetPartial(V(DP_Adj).CurrentIndex, FlowFactor() * k);
    partials.NextEquation();
    return 0;
}

std::string LineLoss002::GetTitle() const
{
    return "LINE\tLINE LOSSS MODEL W HEAT TRANSFER AND PRESSURE DROP CALCULATIONS";
}
