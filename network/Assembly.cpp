// Solving vectors and system assembly: unknowns in and out of the
// components, the residual vector and Jacobian of the full and the reduced
// model, the outer update after a solve, and the fluid objects and settings
// that the control file gives the network.
//
// Everything here runs for every trial vector of the solvers, so nothing
// allocates: the vectors and matrices were sized by the numbering.

#include <cmath>
#include <string>

#include "network/FluidObjectMakers.h"
#include "network/NRSys001.h"

#include "properties/FluidView.h"
#include "properties/fluids/RefrPropBase001.h"

namespace {

// Sweeps of the components' own corrections of the unknown vector.
constexpr int kFullSweeps = 12;
// Running out of these sweeps is not an error: LetReducedUnknowns goes on with the vector as the
// last sweep left it.
constexpr int kReducedSweeps = 5;
// Transfer changes count toward another outer pass only this long.
constexpr int kCountedTransferPasses = 30;
// After this many outer passes a pushed given value is averaged with the last.
constexpr int kAveragingPass = 15;

// A position without a table entry counts as scale 1, so its entry passes through
// LetScaledUnknowns and AssemblePartials unchanged.
double ScaleOf(const SolvVariable* v)
{
    return v != nullptr ? v->Scale : 1.0;
}

}  // namespace

// A vector longer than needed is accepted. The test for needed <= 0 comes first because a negative
// count cast to size_t would become huge and refuse every vector.
bool NRSys001::CheckSpan(std::size_t size, int needed, const char* where) const
{
    if (needed <= 0 || size >= static_cast<std::size_t>(needed)) return true;
    Log().RaiseError(where, "vector of " + std::to_string(size) + " entries for " + std::to_string(needed) +
                                " unknowns");
    return false;
}

// ---- Solving vectors ----------------------------------------------------------

int NRSys001::ScaledField(std::span<double> x, double SolvVariable::*field, const char* where)
{
    if (!CheckSpan(x.size(), unknownCount_, where)) return -1;
    for (int i = 0; i < unknownCount_; ++i) {
        const SolvVariable* v = fullTable_[static_cast<std::size_t>(i)];
        // The solver sees value over scale: a field of 300 with Scale 100 gives 3, and
        // LetScaledUnknowns multiplies it back to 300. A position without a variable gives 0.
        x[static_cast<std::size_t>(i)] = v != nullptr ? v->*field / v->Scale : 0.0;
    }
    return 0;
}

int NRSys001::GetScaledUnknowns(std::span<double> x)
{
    return ScaledField(x, &SolvVariable::Guess, "NRSys001::GetScaledUnknowns");
}

int NRSys001::GetScaledValues(std::span<double> x)
{
    return ScaledField(x, &SolvVariable::Value, "NRSys001::GetScaledValues");
}

// Gives -1 for a short vector and 1 for an entry that is not finite, both before any component is
// touched. It gives 0 otherwise, even when the sweeps run out before the components agree.
int NRSys001::LetScaledUnknowns(std::span<const double> x)
{
    if (!CheckSpan(x.size(), unknownCount_, "NRSys001::LetScaledUnknowns")) return -1;
    // The whole vector is checked first: a bad entry leaves every component
    // at its previous values.
    for (int i = 0; i < unknownCount_; ++i) {
        // The product is tested, not the entry alone, since a finite entry can still overflow once
        // it is multiplied by its scale.
        const double value = ScaleOf(fullTable_[static_cast<std::size_t>(i)]) * x[static_cast<std::size_t>(i)];
        if (!std::isfinite(value)) return 1;
    }
    for (int i = 0; i < unknownCount_; ++i)
        unknowns_[static_cast<std::size_t>(i)] =
            ScaleOf(fullTable_[static_cast<std::size_t>(i)]) * x[static_cast<std::size_t>(i)];

    // All components work on the same unknowns_, so a correction by one can call for another in a
    // component that was already served. The sweeps repeat until the results sum to 0.
    for (int sweep = 0; sweep < kFullSweeps; ++sweep) {
        int sum = 0;
        for (const auto& c : components_) sum += c->LetSolvVariables(unknowns_);
        if (sum == 0) break;
    }
    // Stored after the sweeps, so LetBackupUnknowns hands back the corrected vector and not the
    // raw trial. A refused vector returns earlier and leaves the previous backup in place.
    keptUnknowns_ = unknowns_;
    return 0;
}

// Reduced unknowns are the plain guesses, not divided by a scale as in GetScaledUnknowns.
int NRSys001::GetReducedUnknowns(std::span<double> y)
{
    if (!CheckSpan(y.size(), reducedUnknownCount_, "NRSys001::GetReducedUnknowns")) return -1;
    for (int i = 0; i < reducedUnknownCount_; ++i) {
        const SolvVariable* v = reducedTable_[static_cast<std::size_t>(i)];
        y[static_cast<std::size_t>(i)] = v != nullptr ? v->Guess : 0.0;
    }
    return 0;
}

// The caller's vector is changed in place: on return y holds the point really taken after limits,
// corrections and halving, and the solver must go on from that point.
int NRSys001::LetReducedUnknowns(std::span<double> y)
{
    if (!CheckSpan(y.size(), reducedUnknownCount_, "NRSys001::LetReducedUnknowns")) return -1;
    const auto m = static_cast<std::size_t>(reducedUnknownCount_);
    std::span<double> vector = y.first(m);
    bool moved = false;
    for (std::size_t i = 0; i < m; ++i) {
        const SolvVariable* v = reducedTable_[i];
        if (v == nullptr) continue;
        if (vector[i] < v->Lower) {
            vector[i] = v->Lower;
            moved = true;
        } else if (vector[i] > v->Upper) {
            vector[i] = v->Upper;
            moved = true;
        }
    }
    for (int sweep = 0; sweep < kReducedSweeps; ++sweep) {
        int sum = 0;
        for (const auto& c : components_) sum += c->LetReducedVariables(vector);
        if (sum == 0) break;
        moved = true;
    }
    // One moved entry halves the step of the whole vector. With a last point of 10, a trial of 30
    // and an upper limit of 20, the entry is first cut to 20 and then becomes (10 + 20) / 2 = 15.
    if (moved) {
        // Halve the step from the last accepted point.
        for (std::size_t i = 0; i < m; ++i) vector[i] = (previousReduced_[i] + vector[i]) * 0.5;
        for (const auto& c : components_) c->LetReducedVariables(vector);
    }
    // This point is the start of the next halving and also the base that AssembleReducedPartials
    // perturbs.
    for (std::size_t i = 0; i < m; ++i) previousReduced_[i] = vector[i];
    return 0;
}

// The result is 0, or minus the number of variables that could not be fetched; a failed one is
// skipped and the others are still initialized.
int NRSys001::InitializeReducedVariables(bool all)
{
    int result = 0;
    for (const auto& c : components_) {
        const int n = c->GetReducedVariableCount();
        if (all) {
            // Here a component gets a single call with index 1000 and value 0, instead of one call
            // per variable with its present Value.
            if (n > 0) c->InitializeReducedVariable(1000, 0.0, 0.0, 0, 0.0, 0);
            continue;
        }
        for (int k = 0; k < n; ++k) {
            bool ok = false;
            const SolvVariable& v = c->GetReducedVariable(k, ok);
            if (!ok) {
                --result;
                continue;
            }
            c->InitializeReducedVariable(k, v.Value, 0.0, 0, 0.0, 0);
        }
    }
    return result;
}

// A single pass is enough because the kept vector already went through the correction sweeps when
// it was stored.
int NRSys001::LetBackupUnknowns()
{
    for (const auto& c : components_) c->LetSolvVariables(keptUnknowns_);
    return 0;
}

// ---- Assembly -----------------------------------------------------------------

int NRSys001::AssembleResiduals(bool propertyFailuresFail)
{
    residuals_.ResetRow();
    return AddResiduals(residuals_, propertyFailuresFail);
}

// Rows are added from the vector's current row on, so the caller resets it first. A failing
// component adds 1 whatever its code, while links add their own results. AssemblePartials walks
// the same active components and then the links; the two orders must stay alike for rows to match.
int NRSys001::AddResiduals(ResidualVector& v, bool propertyFailuresFail)
{
    int sum = 0;
    for (const auto& c : components_) {
        if (!c->IsActive()) continue;
        sum += EvaluateComponent(*c, v, propertyFailuresFail) != 0 ? 1 : 0;
    }
    for (const auto& link : connections_) sum += link->GetResiduals(v);
    return sum;
}

int NRSys001::EvaluateComponent(Component001& c, ResidualVector& v, bool propertyFailuresFail)
{
    ErrSubjectScope subject(Log(), &c);
    // The watch has to exist before GetResiduals runs, so that it sees the property calls made for
    // these rows.
    const fluid::FailedCallWatch watch;
    const int r = c.GetResiduals(v);
    if (r != 0) return r;
    // The component's own failure was returned above, so this concerns rows that were reported as
    // good although a property call failed. Only a caller that asks for it gets a failure then.
    if (!propertyFailuresFail || !watch.Seen()) return 0;
    ReportFailedPropertyCall(c);
    return -1;
}

// Solvers evaluate the same component many times, so it is reported once and then remembered by
// index until ClearUpdateCounters empties the list.
void NRSys001::ReportFailedPropertyCall(Component001& c)
{
    const int index = c.GetComponentIndex();
    for (int k : propertyFailureReported_)
        if (k == index) return;
    propertyFailureReported_.push_back(index);
    Log().RaiseError("NRSys001::AssembleResiduals",
                     c.Identity() + ": a property call of its rows failed" + InletState(c) + "; the evaluation fails");
}

// Builds text such as " at A 1, B 2" from the variables' keys and values, or an empty string when
// no inlet id is usable, so the caller can append it without a test.
std::string NRSys001::InletState(Component001& c)
{
    std::string state;
    int ids[4] = {-1, -1, -1, -1};
    // A refrigerant component names its inlet by the three single ids.
    if (c.GetInPortIDs(0, ids[0], ids[1], ids[2], ids[3]) != 0) {
        ids[0] = c.GetMrinID(0);
        ids[1] = c.GetPinID(0);
        ids[2] = c.GetHinID(0);
        ids[3] = -1;
    }
    for (int id : ids) {
        // Slots still at -1 and ids beyond the component's variables are dropped here.
        if (id < 0 || id >= c.GetSolvVariableCount()) continue;
        bool ok = false;
        const SolvVariable& var = c.GetSolvVariable(id, ok);
        if (!ok) continue;
        state += (state.empty() ? " at " : ", ") + var.Key + " " + FormatValue(var.Value);
    }
    return state;
}

int NRSys001::AssembleReducedResiduals()
{
    reducedResiduals_.ResetRow();
    return CalcReducedResiduals(reducedResiduals_);
}

int NRSys001::AssemblePartials()
{
    ++partialAssemblies_;
    partials_.Zero();
    partials_.ResetRow();
    int sum = 0;
    for (const auto& c : components_) {
        if (!c->IsActive()) continue;
        ErrSubjectScope subject(Log(), c.get());
        sum += c->GetPartials(partials_);
    }
    for (const auto& link : connections_) sum += link->GetPartials(partials_);

    // The components differentiate with respect to the values; the solver
    // works on value / scale.
    partials_.ResetRow();
    // By the chain rule the derivative with respect to value / scale is the derivative times
    // scale. The matrix holds the n equations of one unknown side by side: with n = 3, the scale
    // of unknown 1 multiplies elements 3, 4 and 5.
    const auto n = static_cast<std::size_t>(partials_.Size());
    double* data = partials_.Data();
    for (std::size_t k = 0; k < n && k < fullTable_.size(); ++k) {
        const double scale = ScaleOf(fullTable_[k]);
        for (std::size_t j = 0; j < n; ++j) data[k * n + j] *= scale;
    }
    return sum;
}

// Forward differences, one residual evaluation per unknown. reducedResiduals_ must already hold
// the residuals at previousReduced_, so LetReducedUnknowns and AssembleReducedResiduals come
// first.
int NRSys001::AssembleReducedPartials()
{
    reducedPartials_.Zero();
    reducedPartials_.ResetRow();
    const auto m = static_cast<std::size_t>(reducedUnknownCount_);
    for (std::size_t i = 0; i < m; ++i) {
        const SolvVariable* v = reducedTable_[i];
        const double h = v != nullptr ? v->GetStep() : SolvVariable::kDefaultStep;
        const double base = previousReduced_[i];
        previousReduced_[i] = base + h;
        for (const auto& c : components_) c->LetReducedVariables(previousReduced_);
        reducedPerturbed_.ResetRow();
        CalcReducedResiduals(reducedPerturbed_);
        for (int j = 0; j < reducedEquationCount_; ++j) {
            // A residual going from 2.0 to 2.3 with h = 0.1 gives 3. NextEquation moves down one
            // row per residual, and Rewind below returns to the first row for the next unknown.
            reducedPartials_.SetPartial(static_cast<int>(i), (reducedPerturbed_.GetResidual(j) -
                                                              reducedResiduals_.GetResidual(j)) / h);
            reducedPartials_.NextEquation();
        }
        reducedPartials_.Rewind(reducedEquationCount_);
        // Back to the base point exactly; the components keep the perturbed
        // values until the next LetReducedUnknowns.
        previousReduced_[i] = base;
    }
    return 0;
}

// ---- Outer update and modes ---------------------------------------------------

void NRSys001::ProcessAllOutputs()
{
    for (const auto& c : components_) {
        ErrSubjectScope subject(Log(), c.get());
        c->ProcessOutputs();
    }
}

void NRSys001::UpdateAllTransfers(int pass)
{
    for (const auto& t : transfers_) t->Update(pass);
}

// Gives the number of counted changes, 0 when nothing moved, or -1 when a component's update
// failed. Two changed transfers and one component returning 1 give 3.
int NRSys001::OuterUpdate(int pass)
{
    int changes = 0;
    // Update stands first in the condition so that it runs in every pass; from pass 31 on its
    // changes are just no longer counted.
    for (const auto& t : transfers_)
        if (t->Update(pass) && pass <= kCountedTransferPasses) ++changes;

    const bool average = pass > kAveragingPass;
    bool failed = false;
    for (const auto& c : components_) {
        int r = 0;
        if (c->IsActive()) {
            ErrSubjectScope subject(Log(), c.get());
            r = c->UpdateModel(pass);
            // Any negative result is a failed update, whatever its value.
            if (r < 0) {
                failed = true;
                // The remaining components are not updated, but the closing rounds below still run
                // before -1 is returned.
                break;
            }
        }
        changes += r;
        // The update's effects reach the links, outputs and transfers before
        // the next component updates.
        PushGivenValues(average);
        ProcessAllOutputs();
        UpdateAllTransfers(pass);
    }
    // A transfer writes last in a round, so its value reaches links and outputs only in the next
    // one. These closing rounds carry such values further, and their changes are not counted.
    for (int k = 0; k < 2; ++k) {
        PushGivenValues(average);
        ProcessAllOutputs();
        UpdateAllTransfers(pass);
    }
    return failed ? -1 : changes;
}

void NRSys001::SetReducedMode(bool on)
{
    reducedModeOn_ = on;
    for (const auto& c : components_) c->SetReducedMode(on ? 1 : 0);
}

void NRSys001::SetCommitFlags(bool value)
{
    for (const auto& c : components_) c->SetCommit(value);
}

// Emptying the list lets a component with failing property calls be logged again.
void NRSys001::ClearUpdateCounters()
{
    for (const auto& c : components_) c->ClearUpdateCounter();
    propertyFailureReported_.clear();
}

// ---- Fluid objects and settings ---------------------------------------------

int NRSys001::LetRefrigerant(const std::string& name, int type)
{
    const char* where = "NRSys001::LetRefrigerant";
    // The count before this line is the slot to fill: 0 for the first refrigerant, 1 for the
    // second.
    const int n = refrigerantTypeCount_;
    ++refrigerantTypeCount_;
    if (n >= 2) return 0;  // counted only; Build refuses the system

    const int index = n;
    // The first refrigerant fills both names, so with a single one the second name equals the
    // first until another line replaces it.
    if (index == 0) refrigerantName_[0] = name;
    refrigerantName_[1] = name;
    if (refrigerant_[index] != nullptr) return 0;

    // The first refrigerant follows the line's type; the second one is always
    // table-backed.
    int kind = 2;
    // Type 0 stays 0 and 2 stays 2; any other number, such as 5, becomes 1.
    if (index == 0) kind = type == 0 ? 0 : type == 2 ? 2 : 1;
    std::unique_ptr<RefrPropBase001> object =
        refrigerantMaker_ ? refrigerantMaker_(kind) : NewRefrigerantObject(kind);
    if (object == nullptr) {
        Log().RaiseError(where, "no fluid object of kind " + std::to_string(kind) + " for " + name);
        return -1;
    }
    std::string failure;
    const int init = InitializeRefrigerantObject(*object, kind, name, index, installFolder_, failure);
    // Ownership passes to the network even when initialization failed. The object must be
    // initialized before this, as the local pointer is empty afterwards.
    SetRefrigerantObject(index, std::move(object));
    // A refrigerant without property tables must not build silently.
    if (init < 0) {
        Log().RaiseError(where, "fail to initialize refrigerant " + name + "; " + failure);
        return -1;
    }
    return 0;
}

// A negative id is ignored. The first id fills both places, and a second object is made only for a
// different id: 3 followed by 3 keeps one object, 3 followed by 5 makes another.
void NRSys001::LetCoolant(int id)
{
    if (id < 0) return;
    if (coolantTypeCount_ == 0) {
        firstCoolantId_ = id;
        secondCoolantId_ = id;
        if (coolant_[0] == nullptr) MakeCoolantObject(0, id);
        coolantTypeCount_ = 1;
    } else if (coolantTypeCount_ == 1) {
        secondCoolantId_ = id;
        if (id != firstCoolantId_ && coolant_[1] == nullptr) MakeCoolantObject(1, id);
    }
}

void NRSys001::SetOutFile(const std::string& name)
{
    outputFile_ = name.substr(0, kMaxFileNameLength);
}

void NRSys001::SetTempFile(const std::string& name, int mode)
{
    tempDataFile_ = name.substr(0, kMaxFileNameLength);
    SetOutputMode(mode);
}

// Any form other than 1 switches resuming off; forms other than 2 leave the output mode as it was.
void NRSys001::SetOutForm(int form)
{
    SetResume(form == 1);
    if (form == 2) SetOutputMode(2);
}
