// First guesses of the unknowns: the components' own guesses passed along
// the links, the guesses remembered from the system file, and the current
// state taken as the guess.
//
// SolvVariable::SetGuess only changes a variable that holds no guess yet, so
// every new set of guesses starts by clearing the old ones.

#include "network/NRSys001.h"

namespace {
constexpr int kSelfGuessPasses = 20;
}

int NRSys001::SelfGuessAll()
{
    for (int pass = 0; pass < kSelfGuessPasses; ++pass) {
        for (const auto& c : components_) {
            ErrSubjectScope subject(Log(), c.get());
            c->SelfGuess();
            // What one component guessed may let the next one guess.
            for (const auto& link : connections_) link->PropagateGuess();
        }
        bool complete = true;
        for (const SolvVariable* v : fullTable_) {
            if (v == nullptr || !v->Initialized) {
                complete = false;
                break;
            }
        }
        if (complete) return 0;
    }
    Log().RaiseError("NRSys001::SelfGuessAll", "fail to initalize all the guess values");
    return -1;
}

void NRSys001::ClearGuesses()
{
    for (const auto& c : components_) {
        for (int j = 0; j < c->GetSolvVariableCount(); ++j) {
            bool ok = false;
            c->GetSolvVariable(j, ok).SetInitialized(false);
        }
    }
    for (const auto& link : connections_) link->ClearGuessPropagated();
}

void NRSys001::RestoreGuesses()
{
    for (const auto& c : components_) {
        for (int j = 0; j < c->GetSolvVariableCount(); ++j) {
            bool ok = false;
            c->GetSolvVariable(j, ok).RestoreGuess();
        }
    }
}

void NRSys001::ResetGuessesToValues()
{
    ClearGuesses();
    for (SolvVariable* v : fullTable_)
        if (v != nullptr) v->SetGuess(v->Value);
    // The table holds one end of each link; the other end follows.
    for (const auto& link : connections_) link->PropagateGuess();
}
