/*
 * Holds the behaviour that components share: default slot bodies, the reading of P and V rows,
 * records by index, the numbering of unknowns and numerical derivatives. Rows fill Param and
 * SolvVar, after which the numbering gives the free variables a full and a reduced index.
 * SetReducedMode copies one of the two into CurrentIndex, which LetSolvVariables uses to read the
 * solver's vector and GetPartialsBase uses as its column. SetResidualCount must size the residual
 * arrays before residuals or partials are asked for. Errors go to the component's log and come
 * back as a non-zero code or a cleared ok flag.
 */
#include "base/Component001.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <sstream>

namespace {

// SetParameter accepts a P row with one of these keys even when its unit or value is missing. The
// comparison is exact, so no other spelling or case counts.
bool IsPlaceholderKey(const std::string& key)
{
    return key == "Dummy" || key == "dummy" || key == "DUMMY" || key == "Deprecated";
}

// A row's unit code replaces the input code; a code of another quantity is
// taken (it then acts as the base unit) but deserves a warning.
void ApplyUnitCode(Parameter& record, int code, ErrLog& log, const char* where)
{
    // Code 0 in a row means that the input unit already in the record stays.
    if (code == 0) return;
    record.InputUnit.Code = code;
    // A record whose internal unit has Flag 0 takes a code of any category without a warning.
    if (record.InternalUnit.Flag != 0 && CategoryOfCode(code) != record.InternalUnit.Category) {
        std::ostringstream msg;
        msg << "unit code " << code << " is no unit of " << record.Key;
        log.RaiseWarning(where, msg.str());
    }
}

// The key of a P or V row. A record the row names takes it; any other keeps
// the key its class declares, and a row whose key differs (swapped indices,
// a row copied from another class) gets a warning instead of silently
// relabelling the record, while the rest of the row still applies, so
// stored files keep working.
void TakeRowKey(Parameter& record, const std::string& key, char rowKind, int index, const Component001& owner,
                ErrLog& log, const char* where)
{
    // An empty key or "NNN" counts as not named yet, so the row may fill it in without a warning.
    if (record.IsRowNamed() || record.Key.empty() || record.Key == "NNN") {
        record.Key = key;
        return;
    }
    if (key == record.Key) return;
    log.RaiseWarning(where, std::string(1, rowKind) + " row " + std::to_string(index) + " of " + owner.Identity() +
                                " gives the key \"" + key + "\" where the class declares \"" + record.Key +
                                "\"; the record keeps \"" + record.Key + "\" (check the row's index)");
}

// Reads the optional lower and upper bound tokens in the input unit.
int ReadBounds(Parameter& record, TokenReader& tokens, ErrLog& log, const char* where)
{
    std::string token;
    // The order of this array is the order of the tokens, so an upper bound can only be given
    // after a lower one.
    double* bounds[] = {&record.Lower, &record.Upper};
    for (double* bound : bounds) {
        // A row may end here. The bounds not given keep what the record held before, and that is
        // no failure.
        if (!tokens.Next(token)) return 0;
        double x = 0.0;
        if (!ParseDouble(token, x)) {
            log.RaiseError(where, "wrong value");
            return -1;
        }
        *bound = record.InputUnit.Convert(record.InternalUnit, x);
    }
    return 0;
}

}  // namespace

// Builds the text that names a component in log rows. Index 3, name "Evap" and type 12 give:
// component 3 "Evap" (type 12). An empty name or "NNN" is left out, which gives: component 3 (type
// 12).
std::string ComponentIdentity(int index, const std::string& name, int type)
{
    std::string text = "component " + std::to_string(index);
    if (!name.empty() && name != "NNN") text += " \"" + name + "\"";
    return text + " (type " + std::to_string(type) + ")";
}

// ---- Default slot bodies ----------------------------------------------------

int Component001::UpdateModel(int) { return 0; }
int Component001::NextStep() { return 0; }
int Component001::LetCoefficients() { return 0; }
// TAVOInputVariable calls this after it has stored a value, with a last argument of 1 for a
// parameter and 0 for a solving variable. A component that keeps data derived from its records
// must override it, or it would go on with the old data.
int Component001::OnRunEvent(int, int, int) { return 0; }
// The index getters from here on return -1 unless overridden, a value no record index can have.
int Component001::GetHinID(int) { return -1; }
int Component001::GetHoutID(int) { return -1; }
int Component001::GetPinID(int) { return -1; }
int Component001::GetPoutID(int) { return -1; }
int Component001::GetMrinID(int) { return -1; }
int Component001::GetMroutID(int) { return -1; }

int Component001::GetInPortIDs(int, int& massFlow, int& pressure, int& temperature, int& fraction)
{
    // The outputs are set as well as the return code, so a caller that ignores the code still
    // finds -1 and not an uninitialised number.
    massFlow = pressure = temperature = fraction = -1;
    return -1;
}

int Component001::GetOutPortIDs(int, int& massFlow, int& pressure, int& temperature, int& fraction)
{
    massFlow = pressure = temperature = fraction = -1;
    return -1;
}

int Component001::SelfGuess() { return 0; }
int Component001::Calculate() { return 0; }
int Component001::GetPartials(PartialMatrix&) { return 0; }
int Component001::CalcResiduals() { return 0; }

int Component001::GetResiduals(ResidualVector& residuals)
{
    // A failure returns before any row is written, so the position in residuals has not moved.
    const int r = CalcResiduals();
    if (r != 0) return r;
    for (std::size_t i = 0; i < Residual.size(); ++i) {
        residuals.SetResidual(Residual[i], ResidualScale[i]);
        // Moving on after each row leaves the position just below this component's block, where
        // the next component starts.
        residuals.NextEquation();
    }
    return 0;
}

int Component001::LetSolvVariables(std::span<double> x)
{
    // Called before the values are copied, so an override that changes x has its changes reach the
    // records below.
    int r = AdjustSolvVector(x);
    for (SolvVariable& v : SolvVar) {
        // A negative index means that the variable is no unknown in the present numbering. A fixed
        // variable keeps its given value even if it has an index.
        if (v.CurrentIndex < 0 || v.Fixed) continue;
        if (static_cast<std::size_t>(v.CurrentIndex) >= x.size()) {
            GetLog().RaiseError("Component001::LetSolvVariables", "wrong ID");
            r = -1;
            // The loop goes on after a wrong index, so the other variables still get their values
            // while r keeps the failure.
            continue;
        }
        v.Value = x[static_cast<std::size_t>(v.CurrentIndex)];
    }
    return r;
}

int Component001::LetReducedVariables(std::span<double> x)
{
    int r = 0;
    for (SolvVariable& v : SolvVar) {
        // Reads ReducedIndex directly, so this works whichever numbering CurrentIndex holds at the
        // moment. Unlike LetSolvVariables it does not call AdjustSolvVector.
        if (v.ReducedIndex < 0 || v.Fixed) continue;
        if (static_cast<std::size_t>(v.ReducedIndex) >= x.size()) {
            GetLog().RaiseError("Component001::LetReducedVariables", "wrong ID");
            r = -1;
            continue;
        }
        v.Value = x[static_cast<std::size_t>(v.ReducedIndex)];
    }
    return r;
}

int Component001::InitializeReducedVariable(int index, double guess, double lower, int hasLower,
                                            double upper, int hasUpper)
{
    return InitializeReducedVariableBase(index, guess, lower, hasLower, upper, hasUpper);
}

int Component001::ReadRecord(const std::string&, int, TokenReader&) { return -1; }

int Component001::PrintRecords(std::ostream&, int& firstParameter)
{
    firstParameter = 0;
    return -1;
}

int Component001::ProcessOutputs() { return 0; }

void Component001::CheckSolvedState(int) {}
int Component001::AdjustSolvVector(std::span<double>) { return 0; }
void Component001::PrintDetails() {}

// ---- System-file rows -------------------------------------------------------

int Component001::SetParameter(std::string_view kind, int index, TokenReader& tokens)
{
    // Tokens are read in the order key, unit code, value, lower bound, upper bound. The record is
    // changed step by step, so a row that fails late leaves its key, kind and unit applied.
    const char* where = "Component001::SetParameter";
    ErrLog& log = GetLog();
    if (index < 0 || index >= GetParameterCount()) {
        log.RaiseError(where, "wrong ID");
        return -1;
    }
    Parameter& p = Param[static_cast<std::size_t>(index)];
    if (kind.empty()) {
        log.RaiseError(where, "not complete record");
        return -1;
    }
    const char letter = kind.front();

    std::string key;
    std::string unitToken;
    std::string valueToken;
    const bool hasKey = tokens.Next(key);
    if (hasKey) TakeRowKey(p, key, 'P', index, *this, log, where);
    p.Kind = letter;

    // The && chain stops at the first missing token, so unitToken is still empty below exactly
    // when the row gave no unit.
    const bool complete = hasKey && tokens.Next(unitToken) && tokens.Next(valueToken);
    if (!unitToken.empty()) {
        int code = 0;
        if (!ParseInt(unitToken, code)) {
            log.RaiseError(where, "wrong unit");
            return -1;
        }
        ApplyUnitCode(p, code, log, where);
    }
    // This check comes after the unit code is applied, so a placeholder row with a unit but no
    // value still sets its unit.
    if (!complete) {
        if (IsPlaceholderKey(key)) return 0;
        log.RaiseError(where, "not complete record");
        return -1;
    }

    switch (letter) {
    case 'D':
    case 'd': {
        double x = 0.0;
        if (!ParseDouble(valueToken, x)) {
            log.RaiseError(where, "wrong value");
            return -1;
        }
        // The conversion uses the input unit, so the row's unit code has to be applied before this
        // point.
        x = p.InputUnit.Convert(p.InternalUnit, x);
        // IntValue follows only while it is unset, so an integer stored earlier is kept. The
        // limits let through values that truncate into range: 2147483647.5 is below INT_MAX + 1.0
        // and becomes 2147483647.
        p.Value = x;
        // Truncation only where the value fits an int.
        if (p.IntValue == Parameter::kUnsetInt && x > INT_MIN - 1.0 && x < INT_MAX + 1.0)
            p.IntValue = static_cast<int>(x);
        break;
    }
    case 'I':
    case 'i': {
        int n = 0;
        if (!ParseInt(valueToken, n)) {
            log.RaiseError(where, "wrong value");
            return -1;
        }
        p.IntValue = n;
        // The double follows the integer only while it still holds its unset mark, so a value set
        // earlier survives. The tolerance avoids an exact comparison of doubles.
        if (std::fabs(p.Value - Parameter::kUnsetDouble) <= 0.1) p.Value = n;
        break;
    }
    case 'S':
    case 's':
        // A text parameter keeps its value in Description and returns at once, since bounds have
        // no meaning for it.
        p.Description = valueToken;
        return 0;
    default:
        log.RaiseError(where, "no such a type");
        return -1;
    }
    return ReadBounds(p, tokens, log, where);
}

int Component001::SetSolvVariable(std::string_view kind, int index, TokenReader& tokens, bool& report)
{
    const char* where = "Component001::SetSolvVariable";
    ErrLog& log = GetLog();
    report = false;
    if (index < 0 || index >= GetSolvVariableCount()) {
        log.RaiseError(where, "wrong ID");
        return -1;
    }
    SolvVariable& v = SolvVar[static_cast<std::size_t>(index)];
    if (kind.empty()) {
        log.RaiseError(where, "not complete record");
        return -1;
    }
    const char letter = kind.front();
    // Capital O is folded to small o because the numbering methods test only for 'o'. Other
    // letters keep their case, so they are tested in both.
    v.Kind = (letter == 'O' || letter == 'o') ? 'o' : letter;
    if (letter == 'T' || letter == 't') v.Fixed = true;

    std::string key;
    std::string unitToken;
    std::string reportToken;
    if (!tokens.Next(key)) {
        log.RaiseError(where, "not complete record");
        return -1;
    }
    TakeRowKey(v, key, 'V', index, *this, log, where);
    // A V row needs key, unit and report flag, and there is no exception for placeholder keys as
    // in SetParameter.
    if (!tokens.Next(unitToken) || !tokens.Next(reportToken)) {
        log.RaiseError(where, "not complete record");
        return -1;
    }
    int code = 0;
    if (!ParseInt(unitToken, code)) {
        log.RaiseError(where, "wrong unit");
        return -1;
    }
    ApplyUnitCode(v, code, log, where);
    report = reportToken.front() == 'Y' || reportToken.front() == 'y';

    std::string valueToken;
    // The value is optional. If the row ends here, ReadBounds finds no token either and returns 0,
    // so the record keeps its guess and bounds.
    if (tokens.Next(valueToken)) {
        double x = 0.0;
        if (!ParseDouble(valueToken, x)) {
            log.RaiseError(where, "wrong value");
            return -1;
        }
        x = v.InputUnit.Convert(v.InternalUnit, x);
        if (letter == 'I' || letter == 'i') v.Fixed = true;
        // A fixed variable takes the number as its value, while a free one takes it only as a
        // guess for the solver to start from.
        if (v.Fixed) {
            v.Value = x;
        } else {
            // The first guess from the system file is the one to fall back to.
            v.SetRemember();
            v.SetGuess(x);
        }
    }
    return ReadBounds(v, tokens, log, where);
}

void Component001::PrintParameterTemplate(std::ostream& out, int first) const
{
    // A negative start counts as 0, and a start at or beyond the count prints nothing.
    for (int i = first < 0 ? 0 : first; i < GetParameterCount(); ++i) {
        const Parameter& p = Param[static_cast<std::size_t>(i)];
        // The columns follow the order SetParameter reads: kind, index, key and unit, then empty
        // places for value and bounds. The description stands behind the exclamation mark.
        out << "P\t" << i << '\t' << p.Kind << '\t' << p.Key << '\t' << p.GetTemplateUnit()
            << "\t\t\t\t\t!\t" << p.Description << '\n';
    }
}

void Component001::PrintVariableTemplate(std::ostream& out, int first) const
{
    for (int i = first < 0 ? 0 : first; i < GetSolvVariableCount(); ++i) {
        const SolvVariable& v = SolvVar[static_cast<std::size_t>(i)];
        // The extra n is the report flag that SetSolvVariable requires, and it reads as no.
        out << "V\t" << i << '\t' << v.Kind << '\t' << v.Key << '\t' << v.GetTemplateUnit()
            << "\tn\t\t\t\t!\t" << v.Description << '\n';
    }
}

// ---- Records by index -------------------------------------------------------

SolvVariable& Component001::GetSolvVariable(int index, bool& ok)
{
    // The caller must test ok before using the result. With a wrong index it gets SpareVariable,
    // so the reference is valid but a write to it reaches no real record.
    ok = index >= 0 && index < GetSolvVariableCount();
    if (ok) return SolvVar[static_cast<std::size_t>(index)];
    GetLog().RaiseError("Component001::GetSolvVariable", "wrong ID");
    return SpareVariable;
}

SolvVariable& Component001::GetReducedVariable(int index, bool& ok)
{
    // A wrong index returns the same SpareVariable as GetSolvVariable does, so whatever one failed
    // call writes there can be seen by the next.
    ok = index >= 0 && index < GetReducedVariableCount();
    if (ok) return ReducedVar[static_cast<std::size_t>(index)];
    GetLog().RaiseError("Component001::GetReducedVariable", "wrong ID");
    return SpareVariable;
}

Parameter& Component001::GetParameter(int index, bool& ok)
{
    ok = index >= 0 && index < GetParameterCount();
    if (ok) return Param[static_cast<std::size_t>(index)];
    GetLog().RaiseError("Component001::GetParameter", "wrong ID");
    return SpareParameter;
}

int Component001::GivSolvingVariable(double value, int index)
{
    if (index < 0 || index >= GetSolvVariableCount()) {
        GetLog().RaiseError("Component001::GivSolvingVariable", "wrong ID");
        return -1;
    }
    SolvVariable& v = SolvVar[static_cast<std::size_t>(index)];
    v.Value = value;
    // Once fixed, the variable is passed over by the numbering, and LetSolvVariables no longer
    // overwrites its value.
    v.SetFixed(true);
    return 0;
}

int Component001::InitializeRecord(SolvVariable& v, double guess, double lower, int hasLower,
                                   double upper, int hasUpper)
{
    // A fixed variable keeps its value but still takes the guess and bounds, so they are in place
    // if it is freed later.
    if (!v.Fixed) v.Value = guess;
    v.SetGuess(guess);
    // Only the flag value 1 sets a bound; with any other the record keeps the bound it has.
    if (hasLower == 1) v.SetLower(lower);
    if (hasUpper == 1) v.SetUpper(upper);
    return 0;
}

int Component001::InitializeSolvVariable(int index, double guess, double lower, int hasLower,
                                         double upper, int hasUpper)
{
    if (index < 0 || index >= GetSolvVariableCount()) {
        GetLog().RaiseError("Component001::InitializeSolvVariable", "wrong ID");
        return -1;
    }
    return InitializeRecord(SolvVar[static_cast<std::size_t>(index)], guess, lower, hasLower, upper,
                            hasUpper);
}

int Component001::InitializeReducedVariableBase(int index, double guess, double lower, int hasLower,
                                                double upper, int hasUpper)
{
    // Index 1000 is accepted as a call that does nothing, and it is tested before the range check
    // so that it logs no error.
    if (index == 1000) return 0;
    if (index < 0 || index >= GetReducedVariableCount()) {
        GetLog().RaiseError("Component001::InitializeReducedVariableBase", "wrong ID");
        return -1;
    }
    return InitializeRecord(ReducedVar[static_cast<std::size_t>(index)], guess, lower, hasLower,
                            upper, hasUpper);
}

// ---- Numbering and solving --------------------------------------------------

int Component001::AssignSolvingIDs(int& counter)
{
    int given = 0;
    for (SolvVariable& v : SolvVar) {
        // The counter is shared by reference, so numbers run on from one component to the next.
        // With the counter at 5 and three variables, the second fixed, the first gets 5, the third
        // gets 6 and the counter ends at 7. Variables already numbered are skipped, so they keep
        // their index.
        if (v.Fixed || v.Connected || v.CurrentIndex >= 0 || v.Kind == 'o') continue;
        v.SetFullIndex(counter++);
        ++given;
    }
    return given;
}

int Component001::AssignReducedIDs(int& counter)
{
    int given = 0;
    for (SolvVariable& v : SolvVar) {
        // In a reducible component a computed output is marked and gets no reduced index, which
        // makes the reduced system smaller than the full one.
        if (IsReducible() && v.ComputedOutput) {
            v.SetReducedComputed(true);
            continue;
        }
        if (v.Connected) v.SetReducedConnected(true);
        if (v.Fixed || v.Connected || v.ReducedComputed || v.ReducedIndex >= 0 || v.Kind == 'o')
            continue;
        v.SetReducedIndex(counter++);
        ++given;
    }
    // Counted in a second pass, after the flags of all variables are set, and from zero, so
    // calling this again does not add to the old count.
    FixedOutputCount = 0;
    for (SolvVariable& v : SolvVar)
        if (v.UpdateFixedOutput()) ++FixedOutputCount;
    return given;
}

void Component001::StampIDs(int index)
{
    ComponentIndex = index;
    for (std::size_t i = 0; i < SolvVar.size(); ++i) {
        SolvVar[i].SetOwner(index);
        SolvVar[i].SetRecordIndex(static_cast<int>(i));
        // The record kinds stamped here are 1 for solving variables, 0 for parameters and 2 for
        // reduced variables. They are not the recordKind of TAVOInputVariable, where 1 means a
        // parameter.
        SolvVar[i].SetRecordKind(1);
    }
    for (std::size_t i = 0; i < Param.size(); ++i) {
        Param[i].SetOwner(index);
        Param[i].SetRecordIndex(static_cast<int>(i));
        Param[i].SetRecordKind(0);
    }
    for (std::size_t i = 0; i < ReducedVar.size(); ++i) {
        ReducedVar[i].SetOwner(index);
        ReducedVar[i].SetRecordIndex(static_cast<int>(i));
        ReducedVar[i].SetRecordKind(2);
    }
}

void Component001::SetReducedMode(int flag)
{
    // A variable without an index in the chosen numbering gets a negative CurrentIndex and is then
    // skipped by LetSolvVariables and GetPartialsBase.
    for (SolvVariable& v : SolvVar) v.CurrentIndex = flag == 1 ? v.ReducedIndex : v.FullIndex;
    if (!NeverReduced) ReducedMode = flag != 0;
}

void Component001::SetResidualCount(int n)
{
    // A negative count gives empty arrays. The three arrays must keep the same length, because
    // GetResiduals and GetPartialsBase index them together.
    const std::size_t size = n > 0 ? static_cast<std::size_t>(n) : 0;
    Residual.assign(size, 0.0);
    ResidualBackup.assign(size, 0.0);
    ResidualScale.assign(size, 1.0);
}

void Component001::ResetResiduals()
{
    std::fill(Residual.begin(), Residual.end(), 0.0);
    std::fill(ResidualBackup.begin(), ResidualBackup.end(), 0.0);
    std::fill(ResidualScale.begin(), ResidualScale.end(), 1.0);
}

int Component001::GetPartialsBase(PartialMatrix& partials)
{
    // Residual must already hold the residuals at the present values, since they are the base of
    // each difference and are not computed here. On return Residual holds those of the last step,
    // and the base is in ResidualBackup.
    ResidualBackup = Residual;
    const int rows = GetResidualCount();
    int sum = 0;
    bool firstColumn = true;
    for (SolvVariable& v : SolvVar) {
        if (v.CurrentIndex < 0) continue;
        // Filling a column moves the position down by rows, so it is moved back before each
        // further column but not after the last. With 3 rows and 2 variables it goes down 3, back
        // 3 and down 3, ending below this block.
        if (!firstColumn) sum += partials.Rewind(rows);
        firstColumn = false;
        // SetStep keeps the step away from 0. The value is put back exactly
        // as it was: adding and taking off h can lose its low-order digits.
        const double h = v.GetStep();
        const double original = v.Value;
        // A fixed variable that still has an index is not moved, so its differences are taken at
        // an unchanged value.
        if (!v.Fixed) v.Value = original + h;
        sum += CalcResiduals();
        for (int k = 0; k < rows; ++k) {
            // Forward difference: a residual going from 2.0 to 2.003 with h = 0.001 gives a
            // partial of 3.
            partials.SetPartial(v.CurrentIndex, (Residual[static_cast<std::size_t>(k)] -
                                                 ResidualBackup[static_cast<std::size_t>(k)]) / h);
            partials.NextEquation();
        }
        v.Value = original;
    }
    // No solved variable: the component's rows stay as they are, but the
    // next component still writes below them.
    if (firstColumn)
        for (int k = 0; k < rows; ++k) partials.NextEquation();
    if (sum != 0) GetLog().RaiseError("Component001::GetPartialsBase", "mistaken");
    return sum;
}

// ---- Setters and getters ----------------------------------------------------

void Component001::SetFluidObject(RefrPropBase001* object, int side)
{
    // Only sides 0 and 1 exist; any other side is ignored without a log row.
    if (side == 0) FluidObject0 = object;
    else if (side == 1) FluidObject1 = object;
}

RefrPropBase001* Component001::GetFluidObject(int side) const
{
    if (side == 0) return FluidObject0;
    if (side == 1) return FluidObject1;
    return nullptr;
}

bool Component001::RefrigerantObjectsReady(const std::string& where, int sides) const
{
    for (int side = 0; side < sides && side < 2; ++side) {
        // A side is ready when it has a substance code of 0 or more, or else a fluid object. The
        // first side with neither logs one row and ends the check.
        if (GetSubstanceCode(side) >= 0 || GetFluidObject(side) != nullptr) continue;
        FluidObjectNotReady(where);
        return false;
    }
    return true;
}

int Component001::FluidObjectNotReady(const std::string& where) const
{
    GetLog().RaiseError(where, Identity() + ": Fluid object is not ready!");
    // Returning -1 lets a caller log the failure and pass it on in one statement.
    return -1;
}

double Component001::GetResidual(int i) const
{
    if (i < 0 || i >= GetResidualCount()) {
        GetLog().RaiseError("Component001::GetResidual", "wrong ID");
        return 0.0;
    }
    return Residual[static_cast<std::size_t>(i)];
}

double Component001::GetResidualScale(int i) const
{
    if (i < 0 || i >= GetResidualCount()) {
        GetLog().RaiseError("Component001::GetResidualScale", "wrong ID");
        // A wrong index gives 1.0, the same neutral scale that SetResidualCount starts with, so a
        // caller that divides by it does not divide by zero.
        return 1.0;
    }
    return ResidualScale[static_cast<std::size_t>(i)];
}
