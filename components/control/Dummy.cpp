/*
 * Holds one constant and a set of output variables, without equations, as a passive placeholder.
 */
#include "components/control/Dummy.h"

DummyComponent001::DummyComponent001()
{
    TypeID = kTypeNumber;
    NeverReduced = true;
    LetRecords(vars_, params_);
    SetResidualCount(0);

    params_[0].Define('d', kNoUnit, "CONST", "place holder for a constant number ");
    params_[0].Value = 0.0;
    params_[0].LetRowName();
    for (SolvVariable& v : vars_) {
        v.Define('o', kNoUnit, "VAR", "input value");
        v.LetRowName();
        v.SetBounds(true, 0.0, 1e20, 0.1);
        v.Value = 0.0;
        // Fixed at 0 from construction, so each variable has a known value from the start.
        v.SetFixed(true);
    }
}

std::string DummyComponent001::GetTitle() const
{
    return "DUMMY\tPLACE HOLDER - do nothing";
}
