/*
 * Holds two variables as one quantity and moves indices, values and guesses between them through
 * their units. Two ConnectVariable calls build the pair; classification and value transfer wait
 * until both ends are present. In the reduced model ClassifyReduced has to run first, because the
 * mode it stores decides which later steps act. Indices, chain marks and fixed flags are written
 * to the variables themselves, so whatever else holds the same variable sees them.
 */
#include "network/Connection001.h"

#include <cmath>

namespace {

double ToUnitOf(const SolvVariable& from, const SolvVariable& to, double x)
{
    return from.InternalUnit.Convert(to.InternalUnit, x);
}

bool IsOutputKind(char kind)
{
    return kind == 'o' || kind == 'O';
}

}  // namespace

int Connection001::ConnectVariable(SolvVariable* v)
{
    if (endCount_ >= 2) {
        Log().RaiseError("Connection001::ConnectVariable", "exceed max allowed num");
        return -1;
    }
    if (v == nullptr) {
        Log().RaiseError("Connection001::ConnectVariable", "no variable to connect");
        return -1;
    }
    int status = 0;
    const int n = endCount_;
    v->SetConnected(true);
    end_[n] = v;

    if (n == 1) {
        SolvVariable& e0 = *end_[0];
        SolvVariable& e1 = *v;
        // The common range: each end takes the tighter of the two bounds.
        const double lower1 = ToUnitOf(e1, e0, e1.Lower);
        // Bounds are compared in end 0's unit, but each is stored in its owner's unit. With equal
        // units, ranges 0 to 10 and 2 to 20 leave both ends at 2 to 10.
        if (lower1 < e0.Lower) e1.SetLower(ToUnitOf(e0, e1, e0.Lower));
        else if (e0.Lower < lower1) e0.SetLower(lower1);
        const double upper1 = ToUnitOf(e1, e0, e1.Upper);
        if (upper1 > e0.Upper) e1.SetUpper(ToUnitOf(e0, e1, e0.Upper));
        else if (e0.Upper > upper1) e0.SetUpper(upper1);

        // Two quantities of different units cannot be one unknown. A slot
        // without a unit (a dummy's value slot) takes whatever it is linked to.
        const bool bothHaveUnits = e0.InternalUnit.Flag != 0 && e1.InternalUnit.Flag != 0;
        if (bothHaveUnits && e0.InternalUnit.Code != e1.InternalUnit.Code) {
            Log().RaiseError("Connection001::ConnectVariable()", e0.Key);
            status = -1;
        } else if (e0.Lower > e0.Upper) {
            // End 0 alone shows an empty range, since the tightening gave both ends the same
            // bounds: 0 to 1 against 5 to 9 ends as 5 to 1.
            Log().RaiseError("Connection001::ConnectVariable()", "no common range of " + e0.Key +
                                                                     " and " + e1.Key);
            status = -1;
        }
    }

    // An output takes over as given end even when end 0 was already recorded; a merely fixed
    // variable counts only while none is recorded.
    if (IsOutputKind(v->Kind)) {
        givenEnd_ = n;
        hasGivenEnd_ = true;
    } else if (v->Fixed && givenEnd_ < 0) {
        givenEnd_ = n;
        hasGivenEnd_ = true;
    }

    ++endCount_;
    if (hasGivenEnd_ && BothConnected()) {
        end_[0]->SetFixed(true);
        end_[1]->SetFixed(true);
    }
    return status;
}

// ---- Full model -------------------------------------------------------------

void Connection001::AssignSolvingIDs(int* counter)
{
    if (!BothConnected() || counter == nullptr) return;
    int index = end_[1]->CurrentIndex;
    if (index < 0) index = end_[0]->CurrentIndex;
    if (index < 0) index = (*counter)++;
    end_[0]->SetFullIndex(index);
    end_[1]->SetFullIndex(index);
}

bool Connection001::StartChain()
{
    if (!BothConnected() || hasGivenEnd_ || end_[0]->CurrentIndex >= 0) return false;
    end_[0]->SetChainMark(true);
    end_[1]->SetChainMark(true);
    return true;
}

void Connection001::ExtendChain(int* count)
{
    if (!BothConnected() || hasGivenEnd_ || end_[0]->CurrentIndex >= 0) return;
    if (!end_[0]->GetChainMark() && !end_[1]->GetChainMark()) return;
    end_[0]->SetChainMark(true);
    end_[1]->SetChainMark(true);
    // Links marked in an earlier pass are counted again, the starting link included, so growth
    // shows as a larger total between passes, not as a nonzero count.
    if (count != nullptr) ++*count;
}

void Connection001::NumberChain(int index)
{
    for (SolvVariable* e : end_)
        if (e != nullptr && e->GetChainMark()) e->SetFullIndex(index);
}

void Connection001::ClearChain()
{
    for (SolvVariable* e : end_)
        if (e != nullptr) e->SetChainMark(false);
}

// Catches an end that was fixed after it was connected. End 0 is looked at first, and a given end
// recorded earlier is kept.
void Connection001::FixIfGivenEnd()
{
    if (givenEnd_ < 0) {
        for (int i = 0; i < 2; ++i) {
            if (end_[i] != nullptr && end_[i]->Fixed) {
                givenEnd_ = i;
                hasGivenEnd_ = true;
                break;
            }
        }
    }
    if (givenEnd_ >= 0 && BothConnected()) {
        end_[0]->SetFixed(true);
        end_[1]->SetFixed(true);
    }
}

// ---- Reduced model ------------------------------------------------------------

int Connection001::ClassifyReduced(bool final)
{
    if (!BothConnected()) {
        reducedMode_ = kUndecided;
        return reducedMode_;
    }
    SolvVariable& e0 = *end_[0];
    SolvVariable& e1 = *end_[1];
    const bool c0 = e0.ComputedOutput, c1 = e1.ComputedOutput;
    const bool k0 = e0.ReducedComputed, k1 = e1.ReducedComputed;
    const bool r0 = e0.ReducedConnected, r1 = e1.ReducedConnected;

    // These tests rely on their order. Passing a value marks the receiving end as computed, which
    // links classified later can build on. Classifying a kPassBack link again here would find both
    // ends marked and choose kPassForward.
    if (!final) {
        if (hasGivenEnd_) {
            reducedMode_ = kGiven;
        } else if (c0 && c1) {
            reducedMode_ = kBothComputed;
        } else if ((r0 && !k1) || (r1 && !k0)) {
            reducedMode_ = (!c0 && !c1) ? kSharedUnknown : kOneComputed;
        } else if (k0) {
            reducedMode_ = kPassForward;
            e1.SetReducedComputed(true);
        } else if (k1) {
            reducedMode_ = kPassBack;
            e0.SetReducedComputed(true);
        } else {
            reducedMode_ = kUndecided;
        }
    } else {
        // An end that already has a reduced index counts like a computed one here, so an equation
        // must tie the two. End 0 computed and end 1 at index 4 gives kBothComputed; with end 1 at
        // -1 and not computed, kUndecided.
        if (!c0 && !c1) reducedMode_ = kSharedUnknown;
        else if (c0 && (c1 || e1.ReducedIndex >= 0)) reducedMode_ = kBothComputed;
        else if (c1 && e0.ReducedIndex >= 0) reducedMode_ = kBothComputed;
        else reducedMode_ = kUndecided;
    }
    return reducedMode_;
}

int Connection001::ReducedEquationCount() const
{
    return (reducedMode_ == kBothComputed || reducedMode_ == kOneComputed) ? 1 : 0;
}

void Connection001::AssignReducedIDs(int* counter)
{
    if (!BothConnected() || counter == nullptr) return;
    if (reducedMode_ == kSharedUnknown) {
        int index = end_[1]->ReducedIndex;
        if (index < 0) index = end_[0]->ReducedIndex;
        if (index < 0) index = (*counter)++;
        end_[0]->SetReducedIndex(index);
        end_[1]->SetReducedIndex(index);
    } else if (reducedMode_ == kOneComputed) {
        // Only the end that is not computed becomes an unknown, and an index it already has is
        // kept.
        for (SolvVariable* e : end_)
            if (e->ReducedIndex < 0 && !e->ComputedOutput) e->SetReducedIndex((*counter)++);
    }
}

double Connection001::ResidualScale()
{
    // Zero in the second slot means not worked out yet; the result is then kept for later calls.
    // If 1.0 converts to 0.001 the scale is 1000; if it converts to 1000 it stays 1000.
    if (residualScale_[1] == 0.0) {
        double s = std::fabs(ToUnitOf(*end_[0], *end_[1], 1.0));
        if (s > 1e-10 && s < 1.0) s = 1.0 / s;
        else if (s < 1e-10) s = 1.0;
        residualScale_[0] = s;
        residualScale_[1] = s;
    }
    return residualScale_[0];
}

int Connection001::GetReducedResiduals(ResidualVector& residuals)
{
    if (ReducedEquationCount() == 0 || !BothConnected()) return 0;
    // The difference is taken in end 1's unit: 10 converted from end 0 against 9.5 gives 0.5.
    const double r = ToUnitOf(*end_[0], *end_[1], end_[0]->Value) - end_[1]->Value;
    residuals.SetResidual(r, ResidualScale());
    residuals.NextEquation();
    return 0;
}

void Connection001::PassReducedValue()
{
    if (!BothConnected()) return;
    SolvVariable& e0 = *end_[0];
    SolvVariable& e1 = *end_[1];
    if (reducedMode_ == kPassForward && !e1.Fixed) e1.Value = ToUnitOf(e0, e1, e0.Value);
    else if (reducedMode_ == kPassBack && !e0.Fixed) e0.Value = ToUnitOf(e1, e0, e1.Value);
}

void Connection001::AverageReducedValue()
{
    if (reducedMode_ != kOneComputed || !BothConnected()) return;
    SolvVariable& e0 = *end_[0];
    SolvVariable& e1 = *end_[1];
    // Only the unknown end moves, halfway to the computed one: 10 against 14 becomes 12.
    if (e1.ComputedOutput) {
        if (!e0.Fixed) e0.Value = 0.5 * (e0.Value + ToUnitOf(e1, e0, e1.Value));
    } else if (!e1.Fixed) {
        e1.Value = 0.5 * (e1.Value + ToUnitOf(e0, e1, e0.Value));
    }
}

// ---- Guesses ------------------------------------------------------------------

void Connection001::PropagateGuess()
{
    if (hasGivenEnd_ || guessPropagated_ || !BothConnected()) return;
    int source = -1;
    if (end_[1]->Initialized) source = 1;
    else if (end_[0]->Initialized) source = 0;
    // With no initialized end the flag stays clear, so a later call can still pass a guess; once
    // one has been passed, ClearGuessPropagated is needed first.
    if (source < 0) return;
    guessPropagated_ = true;
    SolvVariable& from = *end_[source];
    SolvVariable& to = *end_[1 - source];
    to.SetGuess(ToUnitOf(from, to, from.Guess));
}
