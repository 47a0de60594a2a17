// Numbering of the full and the reduced model, the tables from index to
// variable, the guess template and the evaluation of the reduced model.
//
// The numbering order matters beyond this file: the elimination of the
// Newton solver pivots in index order and the guess files name variables by
// the same order. Components come first (index order, record order), then
// chains of links, then single links.

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "network/NRSys001.h"

namespace {

// A relative name, so both the existence test and the writing use the working directory of the
// process.
constexpr const char* kTemplateFile = "GuessTemplate.xls";
// Passes that let a given value travel along a row of links.
constexpr int kGivenPasses = 20;
constexpr int kChainPasses = 20;

}  // namespace

// ---- Given values -------------------------------------------------------------

void NRSys001::PushGivenValues(bool average)
{
    // One sweep in list order. A value written at the far end of a link can serve as the source of
    // a later link in the same sweep, but a link earlier in the list picks it up only at the next
    // call. That is why the callers repeat the method. Links without exactly one usable given end,
    // 0 or 1, are passed over.
    for (const auto& link : connections_) {
        if (!link->HasGivenEnd() || link->GetEndCount() < 2) continue;
        const int given = link->GetGivenEnd();
        if (given != 0 && given != 1) continue;
        SolvVariable* from = link->GetEnd(given);
        SolvVariable* to = link->GetEnd(1 - given);
        if (from == nullptr || to == nullptr) continue;
        // The two ends may keep different internal units, so the value is converted to the unit of
        // the receiving end first. The remembered last value is in that unit too, which makes the
        // averaging below valid.
        double value = from->InternalUnit.Convert(to->InternalUnit, from->Value);
        // Nothing was pushed yet: there is no earlier value to average with.
        const double last = link->GetLastPropagatedValue();
        // The averaged value is also the one remembered. With a last value of 10 and a source of
        // 20 the end receives 15, and the next averaging call with the same source gives 17.5, so
        // the end approaches the source by halves.
        if (average && last != Connection001::kNoValue) value = 0.5 * (value + last);
        to->Value = value;
        to->SetFixed(true);
        link->SetLastPropagatedValue(value);
    }
}

// ---- Full model ---------------------------------------------------------------

int NRSys001::PrepareSolvingIDs()
{
    // All links get their given ends marked before any value is pushed, and both steps precede the
    // numbering, because AllocateSolvingIDs leaves out links that have a given end.
    for (int pass = 0; pass < kGivenPasses; ++pass)
        for (const auto& link : connections_) link->FixIfGivenEnd();
    // In the least favourable list order a value advances one link per pass, so these passes cover
    // a row of up to kGivenPasses links whatever their order.
    for (int pass = 0; pass < kGivenPasses; ++pass) PushGivenValues(false);
    const int r = AllocateSolvingIDs();
    // After a count mismatch the pointer tables are not rebuilt, and the guess template is not
    // written.
    if (r != 0) return r;
    return SetSolvReducedVarPointers();
}

// Numbers the unknowns with v, the next free index, while e counts the equations alongside.
// Returns 0 when both agree and the solver storage is sized, -1 otherwise.
int NRSys001::AllocateSolvingIDs()
{
    int v = 0;
    int e = 0;
    for (const auto& c : components_) {
        // An inactive component brings neither unknowns nor equations; skipping only one of the
        // two would unbalance the counts.
        if (!c->IsActive()) continue;
        c->AssignSolvingIDs(v);
        e += c->GetResidualCount();
    }

    // A group of links that share variables is one quantity: one index.
    const int links = GetConnectionCount();
    for (int i = 0; i < links; ++i) {
        Connection001* start = connections_[static_cast<std::size_t>(i)].get();
        // Each link is tried as the start of a chain and the others are offered to it repeatedly,
        // so that one met too early in a sweep can still join in a later one.
        if (!start->StartChain()) continue;
        int count = 0;
        for (int pass = 0; pass < kChainPasses; ++pass)
            for (int j = 0; j < links; ++j)
                if (j != i) connections_[static_cast<std::size_t>(j)]->ExtendChain(&count);
        // With v at 12, every link of the chain is given index 12 and v moves on to 13. If count
        // stays 0 no index is used up here. Equations are not counted in this loop; the loop over
        // single links below adds them for chained links as well.
        if (count > 0) {
            for (const auto& link : connections_) link->NumberChain(v);
            ++v;
        }
        // The chain marks must be gone before the next start link is tried, or two separate
        // quantities could run together under one index.
        for (const auto& link : connections_) link->ClearChain();
    }

    for (const auto& link : connections_) {
        // The value of such a link has already been pushed to its other end, so it adds no unknown
        // and no equation.
        if (link->HasGivenEnd()) continue;
        link->AssignSolvingIDs(&v);
        e += link->EquationCount();
    }

    // Stored before the comparison, so the counts are up to date even when the method fails; the
    // vectors below are then left as they were.
    unknownCount_ = v;
    equationCount_ = e;
    // The Newton solver needs a square system. Later steps may rely on v and e being equal.
    if (v != e) {
        Log().RaiseError("NRSys001::AllocateSolvingIDs", "V_NUM = " + std::to_string(v) + "E_NUM = " +
                                                             std::to_string(e) + ": " + CountMismatchText(v, e));
        return -1;
    }
    residuals_.Allocate(e);
    partials_.Allocate(v);
    unknowns_.assign(static_cast<std::size_t>(v), 0.0);
    keptUnknowns_.assign(static_cast<std::size_t>(v), 0.0);
    return 0;
}

// Called only when the counts differ, so past the first return there are more unknowns than
// equations, for example 12 against 10, and the text names variables that might account for the
// surplus.
std::string NRSys001::CountMismatchText(int unknowns, int equations) const
{
    std::string text = std::to_string(unknowns) + " unknowns and " + std::to_string(equations) + " equations";
    if (unknowns < equations)
        return text + "; more equations than unknowns: a V row gives ('t' or 'i') a variable the system must "
                      "solve for, or a link ties a variable that is given already";
    // An unknown of one component alone (no link numbers it, no V row gives
    // it) is where a lost L row or a value left out shows; stream-port
    // variables first, since a lost L row leaves two ports open.
    constexpr int kMaxNamed = 40;
    // Builds the text for one search. The argument named counts every match, including those
    // beyond kMaxNamed that are not printed, so that the caller can state how many were left out.
    auto list = [&](bool portsOnly, int& named) {
        std::string found;
        for (const auto& c : components_) {
            if (!c->IsActive()) continue;
            std::vector<int> ports;
            for (int port = 0; port < 2; ++port)
                for (int id : {c->GetHinID(port), c->GetHoutID(port), c->GetPinID(port), c->GetPoutID(port),
                               c->GetMrinID(port), c->GetMroutID(port)})
                    if (id >= 0) ports.push_back(id);
            // Stays empty when a component has no match, which keeps its name out of the message.
            std::string keys;
            for (int j = 0; j < c->GetSolvVariableCount(); ++j) {
                if (portsOnly && std::find(ports.begin(), ports.end(), j) == ports.end()) continue;
                bool ok = false;
                const SolvVariable& var = c->GetSolvVariable(j, ok);
                // A negative index means the variable is no unknown of the full model, and a
                // connected one is tied by a link; neither can be a candidate.
                if (!ok || var.CurrentIndex < 0 || var.Connected) continue;
                if (++named > kMaxNamed) continue;
                // Appended piece by piece: GCC 12 warns falsely on a literal +
                // std::string inlined at high optimisation.
                keys.append(keys.empty() ? " " : ", ").append(var.Key).append(" (V ");
                keys.append(std::to_string(j)).append(")");
            }
            if (!keys.empty()) found.append(" ").append(c->Identity()).append(":").append(keys).append(";");
        }
        return found;
    };
    int named = 0;
    std::string found = list(true, named);
    if (!found.empty()) {
        text += "; the stream-port variables that no link ties and no V row gives (candidates for a missing L row "
                "or a value to give):" + found;
    } else {
        // The count is still 0 here: the first match of a search always puts text into the result,
        // so an empty result means nothing was counted.
        found = list(false, named);
        text += "; the free variables that no link ties and no V row gives (candidates for a missing L row or a "
                "value to give):" + found;
    }
    // With 43 matches, 40 are named and the text ends with "and 3 more".
    if (named > kMaxNamed) text += " and " + std::to_string(named - kMaxNamed) + " more";
    return text;
}

// Turns the indices set by AllocateSolvingIDs into pointers to the variables. Returns 0, or minus
// the number of variables that could not be fetched or had an index out of range. The table does
// not own its entries; they point into the components and hold only while those keep their
// variables in place.
int NRSys001::FillFullTable()
{
    int result = 0;
    fullTable_.assign(static_cast<std::size_t>(unknownCount_), nullptr);
    for (const auto& c : components_) {
        for (int j = 0; j < c->GetSolvVariableCount(); ++j) {
            bool ok = false;
            SolvVariable& var = c->GetSolvVariable(j, ok);
            if (!ok) {
                --result;
                continue;
            }
            if (var.CurrentIndex < 0) continue;
            if (var.CurrentIndex >= unknownCount_) {
                Log().RaiseError("NRSys001::SetSolvReducedVarPointers", "wrong solving ID of " + var.Key);
                --result;
                continue;
            }
            // Variables that share an index through a link or chain write to the same entry, and
            // the last one in component order remains as its representative.
            fullTable_[static_cast<std::size_t>(var.CurrentIndex)] = &var;
        }
    }
    return result;
}

// Needs unknownCount_ from AllocateSolvingIDs, since it sizes the full table. A negative result
// means at least one table is incomplete.
int NRSys001::SetSolvReducedVarPointers()
{
    const char* where = "NRSys001::SetSolvReducedVarPointers";
    int result = 0;
    try {
        result += FillFullTable();
        // The loop below appends, so a repeated call would otherwise list every variable twice.
        reducedVariables_.clear();
        for (const auto& c : components_) {
            for (int k = 0; k < c->GetReducedVariableCount(); ++k) {
                bool ok = false;
                SolvVariable& var = c->GetReducedVariable(k, ok);
                if (!ok) {
                    --result;
                    continue;
                }
                reducedVariables_.push_back(&var);
            }
        }
    } catch (const std::exception&) {
        Log().RaiseError(where, "wrong with pointing to solving variables");
        return -1;
    }
    if (result != 0) return result;

    // A template the user may already have filled in is never overwritten.
    std::error_code ec;
    if (std::filesystem::exists(kTemplateFile, ec)) return 0;
    return WriteGuessTemplate();
}

int NRSys001::WriteGuessTemplate() const
{
    try {
        std::ofstream out;
        // Set before open, so that a failed open or write throws and ends in the handler below
        // instead of leaving a partial template reported as a success.
        out.exceptions(std::ios::failbit | std::ios::badbit);
        out.open(kTemplateFile);
        out << "!\t\tComment line to describe the system - to be inputted\n";
        for (int i = 0; i < GetComponentCount(); ++i) {
            Component001* c = components_[static_cast<std::size_t>(i)].get();
            out << "C\t" << i << "\t!\t" << c->GetName() << '\n';
            for (int j = 0; j < c->GetSolvVariableCount(); ++j) {
                bool ok = false;
                const SolvVariable& v = c->GetSolvVariable(j, ok);
                // The number written is the index GetSolvVariable takes. Three empty columns lie
                // between the kind and the '!'.
                out << "V\t" << j << '\t' << v.Key << '\t' << v.GetTemplateUnit() << '\t' << v.Kind
                    << "\t\t\t\t!\t" << v.Description << '\n';
            }
            for (int k = 0; k < c->GetReducedVariableCount(); ++k) {
                bool ok = false;
                const SolvVariable& v = c->GetReducedVariable(k, ok);
                out << "M\t" << k << '\t' << v.Key << '\t' << v.GetTemplateUnit() << '\t' << v.Kind
                    << "\t\t\t\t!\t" << v.Description << '\n';
            }
        }
        // Closed explicitly inside the try block: a failure while flushing the last data throws
        // here, whereas the destructor would hide it.
        out.close();
    } catch (const std::exception&) {
        Log().RaiseError("NRSys001::SetSolvReducedVarPointers", "wrong with printing guess template");
        return -1;
    }
    return 0;
}

// The result can be null for a valid index too, if no variable took that entry. The reduced table
// is empty until SetupPerformanceSolvingMatrix finds matching counts.
SolvVariable* NRSys001::GetSolvingVariable(int index, bool reduced)
{
    const std::vector<SolvVariable*>& table = reduced ? reducedTable_ : fullTable_;
    if (index < 0 || static_cast<std::size_t>(index) >= table.size()) {
        Log().RaiseError("NRSys001::GetSolvingVariable", "wrong ID");
        return nullptr;
    }
    return table[static_cast<std::size_t>(index)];
}

// ---- Reduced model ------------------------------------------------------------

int NRSys001::SetupPerformanceSolvingMatrix()
{
    PushGivenValues(false);
    PushGivenValues(false);

    // A second set-up numbers from scratch instead of finding every variable
    // already numbered (and so no unknown at all).
    for (const auto& c : components_) {
        for (int j = 0; j < c->GetSolvVariableCount(); ++j) {
            bool ok = false;
            SolvVariable& v = c->GetSolvVariable(j, ok);
            v.SetReducedIndex(-1);
            v.SetReducedComputed(false);
            v.SetReducedConnected(false);
        }
    }
    for (const auto& link : connections_) link->SetClassified(false);
    // Cleared before anything can fail, so the early return below leaves no reduced model from a
    // previous set-up behind.
    reducedUnknownCount_ = 0;
    reducedEquationCount_ = 0;
    reducedTable_.clear();

    int m = 0;
    int e = 0;
    // Links are classified after each reducible component, not once at the end, so the outcome
    // depends on which components have been numbered so far. CalculateReducible runs through the
    // components in this same order.
    for (const auto& c : components_) {
        if (!c->IsReducible()) continue;
        c->AssignReducedIDs(m);
        // An output that is both calculated and given yields one equation and no unknown;
        // CalcReducedResiduals writes the matching row.
        e += c->GetFixedOutputCount();
        // The second sweep retries links the first left undecided, as links settled later in that
        // sweep may have changed their case.
        for (int pass = 0; pass < 2; ++pass) {
            for (const auto& link : connections_) {
                if (link->IsClassified()) continue;
                switch (link->ClassifyReduced(false)) {
                // Both ends are calculated, so they must agree: one equation, no unknown.
                case Connection001::kBothComputed:
                    link->SetClassified(true);
                    ++e;
                    break;
                // Nothing to solve for: the value is given or merely handed on, so neither count
                // changes.
                case Connection001::kGiven:
                case Connection001::kPassForward:
                case Connection001::kPassBack:
                    link->SetClassified(true);
                    break;
                // Adds an equation, and the link takes its index from m, which keeps the two
                // counts in step.
                case Connection001::kOneComputed:
                    link->SetClassified(true);
                    link->AssignReducedIDs(&m);
                    ++e;
                    break;
                default:
                    break;  // decided once every component is numbered
                }
            }
        }
    }
    for (const auto& link : connections_) {
        if (link->IsClassified()) continue;
        // With all reducible components numbered, the remaining links get a final decision.
        switch (link->ClassifyReduced(true)) {
        case Connection001::kSharedUnknown:
            link->SetClassified(true);
            link->AssignReducedIDs(&m);
            e += link->ReducedEquationCount();
            break;
        case Connection001::kBothComputed:
            link->SetClassified(true);
            e += link->ReducedEquationCount();
            break;
        default:
            break;  // stays out of the reduced model
        }
    }
    for (const auto& c : components_) {
        if (c->IsReducible()) continue;
        c->AssignReducedIDs(m);
        // These components enter with their full residuals, where the reducible ones brought only
        // their fixed outputs.
        e += c->GetResidualCount();
    }

    // Unknowns and equations that differ are no error: the full model alone
    // is then solved.
    if (m != e || m == 0) return -1;

    int result = 0;
    try {
        reducedUnknownCount_ = m;
        reducedEquationCount_ = e;
        reducedResiduals_.Allocate(m);
        reducedPerturbed_.Allocate(m);
        reducedPartials_.Allocate(m);
        previousReduced_.assign(static_cast<std::size_t>(m), 0.0);
        reducedTable_.assign(static_cast<std::size_t>(m), nullptr);
        for (const auto& c : components_) {
            for (int j = 0; j < c->GetSolvVariableCount(); ++j) {
                bool ok = false;
                SolvVariable& v = c->GetSolvVariable(j, ok);
                if (!ok) {
                    --result;
                    continue;
                }
                // Being outside the reduced model is normal and no failure, so result is left
                // alone.
                if (v.ReducedIndex < 0 || v.ReducedIndex >= m) continue;
                reducedTable_[static_cast<std::size_t>(v.ReducedIndex)] = &v;
            }
        }
    } catch (const std::exception&) {
        Log().RaiseError("NRSys001::SetupPerformanceSolvingMatrix", "fail to set up performance solving");
        return -1;
    }
    // The first halving of LetReducedUnknowns averages with the start point.
    for (std::size_t i = 0; i < reducedTable_.size(); ++i) {
        const SolvVariable* v = reducedTable_[i];
        if (v != nullptr) previousReduced_[i] = v->Initialized ? v->Guess : v->Value;
    }
    return result;
}

// Evaluates the reducible components in order. The second pass lets a component use values from
// ones that come after it in the list. The sum runs over both passes, so a component returning 1
// each time contributes 2.
int NRSys001::CalculateReducible()
{
    int sum = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& c : components_) {
            if (!c->IsReducible()) continue;
            sum += c->Calculate();
            // Each calculated output reaches the next component before it is
            // calculated.
            for (int k = 0; k < 2; ++k)
                for (const auto& link : connections_) link->PassReducedValue();
        }
    }
    return sum;
}

// Writes the rows in a fixed order: components that are not reducible, fixed outputs, then links.
// The order must be the same at each call, so that two residual vectors can be compared row by
// row, and the rows must add up to the equation count of the set-up.
int NRSys001::CalcReducedResiduals(ResidualVector& v)
{
    // Must come first, since the residuals below read the outputs and link values it updates.
    CalculateReducible();
    v.ResetRow();
    int sum = 0;
    for (const auto& c : components_)
        if (!c->IsReducible()) sum += c->GetResiduals(v);
    for (const auto& c : components_) {
        if (!c->IsReducible() || c->GetFixedOutputCount() <= 0) continue;
        for (int j = 0; j < c->GetSolvVariableCount(); ++j) {
            bool ok = false;
            const SolvVariable& var = c->GetSolvVariable(j, ok);
            // Must select as many variables as GetFixedOutputCount reported, or the link rows that
            // follow would shift.
            if (!var.ComputedOutput || !var.Fixed) continue;
            // The calculated value minus the given one: 3.2 calculated against 3.0 given leaves
            // 0.2, and the solver drives this to zero.
            v.SetResidual(var.DirectValue - var.Value, 1.0);
            v.NextEquation();
        }
    }
    for (const auto& link : connections_) sum += link->GetReducedResiduals(v);
    return sum;
}

// Touches the links only; no component is recalculated here.
void NRSys001::AverageReducedLinks()
{
    for (const auto& link : connections_) link->AverageReducedValue();
}
