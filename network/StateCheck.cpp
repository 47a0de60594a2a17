// The check a run's state passes before the driver records it as solved.
//
// The solvers judge convergence by their own steps, and the outer update
// runs after the last solve: a component update may move a solving
// variable (a re-guess, a copy-back) or leave a sentinel of a failed
// property call, and nothing in the solve would then see it. So the state
// the components actually hold is evaluated once more, as it will be
// recorded:
//   1. every component's rows evaluate without a failure, and no property
//      call of that evaluation leaves the error flag set;
//   2. every unknown and every output variable is a number within its
//      declared bounds, give or take what a converged step could move it
//      (an output that keeps the unset mark of its record was not computed
//      in this mode and is not judged);
//   3. every row meets the tolerance of the last solve in the Newton
//      solver's own measure: a step of the unknowns that the solver would
//      call converged (|dx_j| below tol max(10, |x_j|) in scaled values)
//      moves row i by at most tol sum_j |dF_i/dx_j| max(10, |x_j|); a
//      scaled residual beyond that (and beyond tol itself) is no state of a
//      converged solve.

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "network/LeastSquares.h"
#include "network/NRSys001.h"
#include "properties/FluidView.h"

namespace {

// The Newton solver measures a step relative to max(10, |x|).
constexpr double kStepFloor = 10.0;

// A value the solve only knows to within its tolerance: as far beyond a
// bound as a converged step could reach (the Newton measure, tol max(10
// |scale|, |value|)) it still lies on the bound. Differences of nearly equal
// numbers (a pressure drop of equal pressures) land there by round-off.
double BoundMargin(const SolvVariable& v, double bound, double tolerance)
{
    return tolerance * std::max(kStepFloor * std::fabs(v.Scale), std::fabs(bound));
}

// Saves both logs' error flags, clears them for one evaluation and puts
// them back afterwards: what the evaluation raised the check reports, and
// the solve goes on with the flags it had.
class FlagWindow {
public:
    explicit FlagWindow(ErrLog& log) : log_(log), savedLog_(log.ErrFlag), savedHX_(HXErrLog.ErrFlag)
    {
        log_.ErrFlag = 0;
        HXErrLog.ErrFlag = 0;
    }
    ~FlagWindow()
    {
        log_.ErrFlag = savedLog_;
        HXErrLog.ErrFlag = savedHX_;
    }
    FlagWindow(const FlagWindow&) = delete;
    FlagWindow& operator=(const FlagWindow&) = delete;

private:
    ErrLog& log_;
    int savedLog_;
    int savedHX_;
};

}  // namespace

std::string NRSys001::FormatValue(double x)
{
    std::ostringstream s;
    s.precision(6);
    s << x;
    return s.str();
}

std::string NRSys001::DescribeVariable(const SolvVariable& v) const
{
    const Component001* c = GetComponent(v.Owner);
    const std::string owner = c != nullptr ? c->Identity() : "component " + std::to_string(v.Owner);
    return owner + " " + v.Key + " = " + FormatValue(v.Value);
}

std::string NRSys001::DescribeUnknown(int index) const
{
    if (index < 0 || index >= unknownCount_ || fullTable_[static_cast<std::size_t>(index)] == nullptr)
        return "unknown " + std::to_string(index);
    return DescribeVariable(*fullTable_[static_cast<std::size_t>(index)]);
}

NRSys001::StateCheck NRSys001::CheckRecordedState(double tolerance)
{
    StateCheck check;
    const auto fail = [&check](StateCheck::Fault fault, const std::string& message) {
        check.fault = fault;
        check.message = message;
        return check;
    };

    // 1. The rows at the values the components hold, component by component,
    //    so that a failed evaluation is named.
    std::vector<int> firstRow;  // per component; -1 when inactive
    {
        FlagWindow flags(GetLog());
        residuals_.ResetRow();
        for (const auto& c : components_) {
            firstRow.push_back(c->IsActive() ? residuals_.GetRow() : -1);
            if (!c->IsActive()) continue;
            const fluid::FailedCallWatch watch;
            const int r = c->GetResiduals(residuals_);
            if (r != 0) return fail(StateCheck::kFailedEvaluation, c->Identity() + ": its rows fail to evaluate");
            if (HXErrLog.ErrFlag != 0 || watch.Seen()) {
                const std::string& text = HXErrLog.GetText();
                return fail(StateCheck::kFailedEvaluation, c->Identity() + ": a property call of its rows failed" +
                                                               (text.empty() ? "" : " (" + text + ")") +
                                                               InletState(*c));
            }
        }
        for (const auto& link : connections_) link->GetResiduals(residuals_);
    }

    // 2. Every unknown and every recorded output a number within its bounds.
    for (const std::vector<SolvVariable*>* list : {&fullTable_, &outputVariables_})
        for (const SolvVariable* v : *list) {
            if (v == nullptr) continue;
            if (!std::isfinite(v->Value)) return fail(StateCheck::kOutOfBounds, DescribeVariable(*v) + " is no number");
            // An output a component computes only in some modes keeps the
            // unset mark of its record in the others.
            if (v->Value == Parameter::kUnsetDouble) continue;
            const double lower = v->Lower - BoundMargin(*v, v->Lower, tolerance);
            const double upper = v->Upper + BoundMargin(*v, v->Upper, tolerance);
            if (v->Value < lower || v->Value > upper)
                return fail(StateCheck::kOutOfBounds, DescribeVariable(*v) + " lies outside its bounds " +
                                                          FormatValue(v->Lower) + " to " + FormatValue(v->Upper));
        }

    // 3. The rows against the solve's tolerance.
    const int n = equationCount_;
    if (n <= 0 || unknownCount_ != n || residuals_.Size() < n) return check;
    std::vector<double> F(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        F[static_cast<std::size_t>(i)] = residuals_.Values()[i] / UsableResidualScale(residuals_.Scales()[i]);
    std::vector<double> reach(static_cast<std::size_t>(n), 0.0);
    {
        FlagWindow flags(GetLog());
        AssemblePartials();
        const double* d = partials_.Data();
        for (int k = 0; k < n; ++k) {
            const SolvVariable* v = fullTable_[static_cast<std::size_t>(k)];
            const double x = v != nullptr && v->Scale != 0.0 ? v->Value / v->Scale : 0.0;
            const double span = std::max(kStepFloor, std::fabs(x));
            for (int i = 0; i < n; ++i)
                reach[static_cast<std::size_t>(i)] +=
                    std::fabs(d[static_cast<std::size_t>(k) * static_cast<std::size_t>(n) + static_cast<std::size_t>(i)]) *
                    span / UsableResidualScale(residuals_.Scales()[i]);
        }
        // The partials perturbed the components; their state goes back to the
        // one recorded.
        AssembleResiduals();
    }

    int worst = -1;
    double worstRatio = 1.0;
    for (int i = 0; i < n; ++i) {
        const double allowed = tolerance * std::max(1.0, reach[static_cast<std::size_t>(i)]);
        const double f = F[static_cast<std::size_t>(i)];
        const double ratio = std::isfinite(f) ? std::fabs(f) / allowed : HUGE_VAL;
        if (ratio > worstRatio) {
            worstRatio = ratio;
            worst = i;
        }
    }
    if (worst < 0) return check;

    // The component that owns the row, and the row's index in it.
    std::string owner = "the system";
    int row = worst;
    for (std::size_t k = 0; k < components_.size(); ++k) {
        if (firstRow[k] < 0 || firstRow[k] > worst) continue;
        const int count = components_[k]->GetResidualCount();
        if (worst < firstRow[k] + count) {
            owner = components_[k]->Identity();
            row = worst - firstRow[k];
            break;
        }
    }
    const double allowed = tolerance * std::max(1.0, reach[static_cast<std::size_t>(worst)]);
    return fail(StateCheck::kRow, owner + " row " + std::to_string(row) + " (counted from 0): residual " +
                                      FormatValue(residuals_.Values()[worst]) + " (scaled " +
                                      FormatValue(F[static_cast<std::size_t>(worst)]) + ") exceeds " + FormatValue(allowed) +
                                      " at the solve's tolerance " + FormatValue(tolerance));
}
