// Time steps of transient systems and the questions the run driver asks the
// components before and after a batch.

#include "network/NRSys001.h"

int NRSys001::AdvanceTimeStep(bool ok)
{
    int failed = 0;
    for (const auto& owned : components_) {
        Component001* c = owned.get();
        c->SetCommit(ok);
        c->MarkStepped();
        if (c->NextStep() < 0) ++failed;
        if (c->GetTransientCount() != 0) c->ProcessOutputs();
        // What this component's step changed reaches the others before they
        // make theirs.
        for (const auto& t : transfers_) t->Update(0);
    }
    return failed;
}

int NRSys001::CountTransient() const
{
    int sum = 0;
    for (const auto& c : components_) sum += c->GetTransientCount();
    return sum;
}

bool NRSys001::IsTransientRunning() const
{
    int transient = 0;
    int running = 0;
    for (const auto& c : components_) {
        transient += c->GetTransientCount();
        if (c->GetTransientCount() > 0) running += c->GetRunning();
    }
    return transient > 0 ? running > 0 : true;
}

bool NRSys001::HasDirectComponent() const
{
    int sum = 0;
    for (const auto& c : components_) sum += c->GetDirectStep();
    return sum > 0;
}

void NRSys001::PrintDetails()
{
    for (const auto& c : components_) c->PrintDetails();
}
