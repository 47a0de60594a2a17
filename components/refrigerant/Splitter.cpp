/*
 * Both splitters hand flow balances to an equation solver, but in different ways. Splitter001
 * carries its own: a guess of the flows, one linear residual and that row's constant slopes.
 * Splitter002 has no equations here and only relabels the variables of its base class Merger001,
 * so the inherited rows act with merger inlets as outlets.
 */
#include "components/refrigerant/Splitter.h"

#include "components/refrigerant/RefrigerantUnits.h"

using namespace refrigerant;

// ---- Splitter001 ----------------------------------------------------------------

Splitter001::Splitter001()
{
    TypeID = kTypeNumber;
    NeverReduced = true;
    LetRecords(vars_, {});
    SetResidualCount(1);
    vars_[0].Define('r', kLbPerHour, "Mr_in", "inlet mass flow rate [lbm/h]");
    vars_[1].Define('r', kLbPerHour, "Mr_out1", "outlet mass flow rate 1 [lbm/h]");
    vars_[2].Define('r', kLbPerHour, "Mr_out1", "outlet mass flow rate 1 [lbm/h]");
    // The shared template key names neither outlet: the V rows do.
    vars_[1].LetRowName();
    vars_[2].LetRowName();
    for (SolvVariable& v : vars_) v.SetBounds(false, 0.0, 1e20, 0.1);
}

// A known inlet wins: 100 lb/h guesses 50 for each outlet. Otherwise a known outlet is mirrored to
// the other, so 30 at one outlet gives 30 and 30, and 60 at the inlet.
int Splitter001::SelfGuess()
{
    SolvVariable& m = vars_[0];
    SolvVariable& m1 = vars_[1];
    SolvVariable& m2 = vars_[2];
    if (Known(m)) {
        m1.SetGuess(m.Value * 0.5);
        m2.SetGuess(m.Value * 0.5);
        return 0;
    }
    if (Known(m1)) m2.SetGuess(m1.Value);
    if (Known(m2)) m1.SetGuess(m2.Value);
    m.SetGuess(m2.Value + m1.Value);
    return 0;
}

int Splitter001::Calculate()
{
    // Not bound to direct calculation: the class never enters it.
    SetDirectOutput(vars_[0], vars_[1].Value + vars_[2].Value);
    return 0;
}

int Splitter001::CalcResiduals()
{
    Residual[0] = vars_[0].Value - (vars_[2].Value + vars_[1].Value);
    return 0;
}

// The row is linear, so its slopes are constant; their signs must follow CalcResiduals.
int Splitter001::GetPartials(PartialMatrix& partials)
{
    partials.SetPartial(vars_[0].CurrentIndex, 1.0);
    partials.SetPartial(vars_[1].CurrentIndex, -1.0);
    partials.SetPartial(vars_[2].CurrentIndex, -1.0);
    partials.NextEquation();
    return 0;
}

std::string Splitter001::GetTitle() const
{
    return "SPLITER\tMASS FLOW SPLITTER, ONE-TO-TWO";
}

// ---- Splitter002 ----------------------------------------------------------------

Splitter002::Splitter002()
{
    // The Merger001 constructor has already run, so this replaces its type number. The indices
    // below must stay in step with the port getters in the header.
    TypeID = kTypeNumber;
    DefineVariable(0, kLbPerHour, "flow_rate_out1", "mass flow rate", false, 0.0);
    DefineVariable(1, kLbPerHour, "flow_rate_out2", "mass flow rate", false, 0.0);
    DefineVariable(2, kLbPerHour, "flow_rate_in", "mass flow rate", true, 0.0);
    // Enthalpies may be negative, depending on their reference state, hence no lower limit of 0 as
    // for flows and pressures.
    DefineVariable(3, kBtuPerLb, "H_out1", "enthalpy", false, -1e20);
    DefineVariable(4, kBtuPerLb, "H_out2", "enthalpy", false, -1e20);
    DefineVariable(5, kBtuPerLb, "H_in", "enthalpy", true, -1e20);
    DefineVariable(6, kPsia, "P_out1", "pressure", false, 0.0);
    DefineVariable(7, kPsia, "P_out2", "pressure", false, 0.0);
    DefineVariable(8, kPsia, "P_in", "pressure", true, 0.0);
    DefineVariable(9, kPsid, "DP", "pressure drop", false, 0.0, 'g');
}

std::string Splitter002::GetTitle() const
{
    return "SPLITTER\tSplitter P-H-Flow, ONE-TO-TWO";
}
