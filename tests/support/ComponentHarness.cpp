/*
 * Checks a component's equations numerically: its analytic partials against central differences,
 * its mass, energy and species balances, and its solvability by a damped Newton iteration. Free or
 * FreeAll must come first, because they choose the unknowns and give each a column; State, Load,
 * Residuals and Partials then work in that column order. CheckPartials wraps the component as a
 * plain residual function and hands it to Compare, which CompareJacobian also uses for functions
 * without a component. The values live in the component itself, so the checks that shift them load
 * the starting point again afterwards.
 */
#include "tests/support/ComponentHarness.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace comptest {

namespace {

// Forward-difference steps by column and row; 0 where the entry is analytic.
using StepTable = std::vector<std::vector<double>>;

// The step grows with the value but has a floor, so an unknown at zero still moves. With RelStep
// 1e-6 and MinStep 1e-7, x = 1000 moves by 0.001 and x = 0 by 1e-7.
double CentralStep(double x, const PartialsOptions& o)
{
    return std::max(o.RelStep * std::fabs(x), o.MinStep);
}

std::string Describe(const EntryReport& e, const std::string& key)
{
    std::ostringstream s;
    s.precision(10);
    s << "row " << e.Row << ", column " << e.Column;
    if (e.Variable >= 0) s << " (variable " << e.Variable << " " << key << ")";
    s << ": analytic " << e.Analytic << ", central difference " << e.Numeric << ", allowed " << e.Allowed;
    return s.str();
}

// The comparison behind both forms. `variables` names the record index of
// each column (empty for a plain function), `keys` their keys.
PartialsReport Compare(const Matrix& analytic, const ResidualFunction& f, const std::vector<double>& x,
                       const PartialsOptions& o, const StepTable& forward, const std::vector<int>& variables,
                       const std::vector<std::string>& keys)
{
    // Differences each column, widens the tolerance where the component itself uses a forward
    // difference, then keeps the entry with the largest ratio of error to allowance. A shape
    // mismatch returns early with only the message and the equation count filled in.
    PartialsReport report;
    const std::size_t cols = x.size();
    const std::vector<double> f0 = f(x);
    const std::size_t rows = f0.size();
    report.Equations = static_cast<int>(rows);
    if (analytic.size() != rows) {
        report.Message = "the Jacobian has " + std::to_string(analytic.size()) + " rows for " +
                         std::to_string(rows) + " residuals";
        return report;
    }
    for (const auto& row : analytic) {
        if (row.size() != cols) {
            report.Message = "a Jacobian row has " + std::to_string(row.size()) + " columns for " +
                             std::to_string(cols) + " unknowns";
            return report;
        }
    }

    Matrix numeric(rows, std::vector<double>(cols, 0.0));
    Matrix allowance(rows, std::vector<double>(cols, 0.0));
    for (std::size_t j = 0; j < cols; ++j) {
        const double h = CentralStep(x[j], o);
        std::vector<double> xp = x;
        std::vector<double> xm = x;
        xp[j] += h;
        xm[j] -= h;
        const std::vector<double> fp = f(xp);
        const std::vector<double> fm = f(xm);
        // The function built in CheckPartials returns an empty vector when GetResiduals fails, so
        // a failure at a shifted point also ends here.
        if (fp.size() != rows || fm.size() != rows) {
            report.Message = "the residual count changed while column " + std::to_string(j) + " moved";
            return report;
        }
        // The symmetric form cancels the second-derivative error: for x * x at 3 with h = 0.1 it
        // gives (9.61 - 8.41) / 0.2 = 6 exactly, where a one-sided difference would give 6.1.
        for (std::size_t i = 0; i < rows; ++i) numeric[i][j] = (fp[i] - fm[i]) / (2.0 * h);

        for (std::size_t i = 0; i < rows; ++i) {
            const double s = forward.empty() ? 0.0 : forward[j][i];
            if (s <= 0.0) continue;
            // Truncation of a forward difference of step s: s/2 |f''|, with
            // f'' from the second difference at that step and a margin for
            // the curvature changing over the step.
            std::vector<double> xs = x;
            std::vector<double> xt = x;
            xs[j] += s;
            xt[j] -= s;
            const std::vector<double> fs = f(xs);
            const std::vector<double> ft = f(xt);
            if (fs.size() != rows || ft.size() != rows) {
                report.Message = "the residual count changed while column " + std::to_string(j) + " moved";
                return report;
            }
            const double second = (fs[i] - 2.0 * f0[i] + ft[i]) / (s * s);
            // The factor 0.75 is the theoretical 1/2 with half as much again for margin. For x * x
            // and a step of 0.01 the second difference is 2, the truncation 0.01 and the allowance
            // 0.015.
            allowance[i][j] = 0.75 * std::fabs(second) * s;
        }
    }

    report.Ok = true;
    for (std::size_t j = 0; j < cols; ++j) {
        // The tolerance is scaled by the largest entry of the column, analytic or numeric, because
        // rounding in the differences follows the large entries. With RelTol 1e-6 and a largest
        // entry of 5000, each entry of that column may be off by 0.005 plus AbsTol.
        double scale = 0.0;
        for (std::size_t i = 0; i < rows; ++i)
            scale = std::max({scale, std::fabs(analytic[i][j]), std::fabs(numeric[i][j])});
        const double tol = o.AbsTol + o.RelTol * scale;
        for (std::size_t i = 0; i < rows; ++i) {
            const double allowed = tol + allowance[i][j];
            const double error = std::fabs(analytic[i][j] - numeric[i][j]);
            // A NaN would fail every comparison and slip through as no error, so a non-finite
            // difference gets a huge ratio and becomes the worst entry.
            const double ratio = std::isfinite(error) ? error / allowed : 1e300;
            // The test on Row takes the first entry even at ratio 0, so a perfect Jacobian still
            // has an entry to report.
            if (ratio > report.Worst.Ratio || report.Worst.Row < 0) {
                report.Worst = EntryReport{static_cast<int>(i), static_cast<int>(j),
                                           variables.empty() ? -1 : variables[j], analytic[i][j],
                                           numeric[i][j], allowed, ratio};
            }
        }
    }
    const std::string key = report.Worst.Column >= 0 && !keys.empty() ? keys[static_cast<std::size_t>(report.Worst.Column)] : "";
    if (report.Worst.Ratio > 1.0) {
        report.Ok = false;
        report.Message = "wrong partial: " + Describe(report.Worst, key);
    } else {
        report.Message = "worst entry " + Describe(report.Worst, key);
    }
    return report;
}

// Gaussian elimination with partial pivoting; false for a singular matrix.
bool SolveLinear(Matrix a, std::vector<double> b, std::vector<double>& x)
{
    // The matrix and right-hand side come in by value because the elimination overwrites them.
    // Rows are swapped to bring up the largest pivot: for rows (0, 2) and (3, 0) with right-hand
    // side (4, 6) the first pivot becomes 3 and the result is (2, 2).
    const std::size_t n = b.size();
    for (std::size_t k = 0; k < n; ++k) {
        std::size_t p = k;
        for (std::size_t i = k + 1; i < n; ++i)
            if (std::fabs(a[i][k]) > std::fabs(a[p][k])) p = i;
        // Written as a negation so that a NaN pivot is refused as well as an exact zero.
        if (!(std::fabs(a[p][k]) > 0.0)) return false;
        std::swap(a[p], a[k]);
        std::swap(b[p], b[k]);
        for (std::size_t i = k + 1; i < n; ++i) {
            const double factor = a[i][k] / a[k][k];
            for (std::size_t j = k; j < n; ++j) a[i][j] -= factor * a[k][j];
            b[i] -= factor * b[k];
        }
    }
    x.assign(n, 0.0);
    // Back-substitution from the last row up. The index is unsigned, so it is tested before the
    // decrement and the loop ends after k = 0 without wrapping.
    for (std::size_t k = n; k-- > 0;) {
        double sum = b[k];
        for (std::size_t j = k + 1; j < n; ++j) sum -= a[k][j] * x[j];
        x[k] = sum / a[k][k];
    }
    return true;
}

double MaxAbs(const std::vector<double>& v)
{
    double m = 0.0;
    // std::max would silently drop a NaN here; as 1e300 it keeps Solve from taking a broken state
    // for a converged one. An empty vector gives 0.
    for (double x : v) m = std::max(m, std::isfinite(x) ? std::fabs(x) : 1e300);
    return m;
}

}  // namespace

PartialsReport CompareJacobian(const Matrix& analytic, const ResidualFunction& f, const std::vector<double>& x,
                               const PartialsOptions& options)
{
    StepTable forward;
    // Here Variable is the column number itself, unlike in CheckPartials, where it is a record
    // index. An empty Rows list covers every row, a column out of range is ignored, and a later
    // entry replaces an earlier one for the same place.
    if (!options.Forward.empty()) {
        const std::size_t rows = analytic.size();
        forward.assign(x.size(), std::vector<double>(rows, 0.0));
        for (const ForwardDifference& fd : options.Forward) {
            if (fd.Variable < 0 || static_cast<std::size_t>(fd.Variable) >= x.size()) continue;
            for (std::size_t i = 0; i < rows; ++i)
                if (fd.Rows.empty() || std::find(fd.Rows.begin(), fd.Rows.end(), static_cast<int>(i)) != fd.Rows.end())
                    forward[static_cast<std::size_t>(fd.Variable)][i] = fd.Step;
        }
    }
    return Compare(analytic, f, x, options, forward, {}, {});
}

bool ClosureReport::Closes(double relTol) const
{
    // The scale is never taken below 1, so a component with almost no flow is judged absolutely.
    // With relTol 1e-6 a scale of 200 allows 2e-4 and a scale of 0.1 allows 1e-6. A non-finite
    // imbalance does not close.
    auto ok = [relTol](double imbalance, double scale) {
        return std::isfinite(imbalance) && std::fabs(imbalance) <= relTol * std::max(scale, 1.0);
    };
    return ok(Mass, MassScale) && ok(Energy, EnergyScale) && ok(Species, SpeciesScale);
}

// ---- ComponentHarness ---------------------------------------------------------

bool ComponentHarness::Free(const std::vector<int>& variables)
{
    message_.clear();
    // Every record loses its index first, so a variable freed by an earlier call cannot keep a
    // column that now belongs to another.
    for (int i = 0; i < c_.GetSolvVariableCount(); ++i) {
        bool ok = false;
        c_.GetSolvVariable(i, ok).SetFullIndex(-1);
    }
    columns_.clear();
    for (int v : variables) {
        if (v < 0 || v >= c_.GetSolvVariableCount()) {
            // The message outlives the call: CheckPartials reports it instead of comparing, even
            // when the caller ignored the false return.
            message_ = "no variable " + std::to_string(v);
            return false;
        }
        bool ok = false;
        SolvVariable& record = c_.GetSolvVariable(v, ok);
        if (record.Fixed) {
            message_ = "variable " + std::to_string(v) + " " + record.Key + " is fixed";
            return false;
        }
        // Columns follow the order of the list, not of the records: for {5, 2} variable 5 gets
        // column 0 and variable 2 column 1.
        record.SetFullIndex(static_cast<int>(columns_.size()));
        columns_.push_back(v);
    }
    return true;
}

void ComponentHarness::FreeAll()
{
    std::vector<int> free;
    for (int i = 0; i < c_.GetSolvVariableCount(); ++i) {
        bool ok = false;
        const SolvVariable& v = c_.GetSolvVariable(i, ok);
        // Fixed records are left out here because Free would stop at the first of them; kind 'o'
        // is left out as well.
        if (!v.Fixed && v.Kind != 'o') free.push_back(i);
    }
    Free(free);
}

double ComponentHarness::Value(int variable) const
{
    bool ok = false;
    // A negative index reads as 0, so an absent variable adds nothing to a sum.
    return variable >= 0 ? c_.GetSolvVariable(variable, ok).Value : 0.0;
}

std::vector<double> ComponentHarness::State() const
{
    std::vector<double> x;
    for (int v : columns_) x.push_back(Value(v));
    return x;
}

int ComponentHarness::Load(std::span<const double> x)
{
    std::vector<double> copy(x.begin(), x.end());
    return c_.LetSolvVariables(copy);
}

int ComponentHarness::Equations(const PartialsOptions& options) const
{
    return options.Equations >= 0 ? options.Equations : c_.GetResidualCount();
}

int ComponentHarness::Residuals(std::vector<double>& rows, int& pushed)
{
    // Room beyond the component's rows, and a row in front of them, so that
    // a slot writing too many rows or starting elsewhere shows.
    ResidualVector v;
    const int room = c_.GetResidualCount() + 8;
    v.Allocate(room + 1);
    v.SetRow(1);
    const int r = c_.GetResiduals(v);
    // Writing began at row 1, so eleven pushed rows leave the row at 12 and give 11. The count is
    // kept even when it exceeds the room, while the copy below stops at the end of the vector.
    pushed = v.GetRow() - 1;
    rows.clear();
    for (int i = 1; i < 1 + pushed && i < v.Size(); ++i) rows.push_back(v.GetResidual(i));
    return r;
}

int ComponentHarness::Partials(Matrix& rows, int& advanced)
{
    const int cols = static_cast<int>(columns_.size());
    PartialMatrix m;
    // The matrix is square, so the larger of the two counts sets its size: four unknowns and three
    // rows give n = 12, with spare rows and columns in which stray writes can be found.
    const int n = std::max(cols, c_.GetResidualCount()) + 8;
    m.Allocate(n);
    m.Zero();
    m.ResetRow();
    // Leaves row 0 empty in front of the component's rows, as Residuals does, so a write before
    // the first row is noticed.
    m.NextEquation();
    const int r = c_.GetPartials(m);
    advanced = m.GetRow() - 1;
    rows.clear();
    for (int e = 1; e < 1 + advanced && e < n; ++e) {
        std::vector<double> row;
        for (int j = 0; j < cols; ++j) row.push_back(m.GetPartial(e, j));
        rows.push_back(row);
    }
    // Whatever lies outside the rows the slot advanced over was written
    // into another component's rows; a column beyond the free variables, or
    // a write that missed the matrix, is a wrong unknown index.
    bool outside = false;
    for (int e = 0; e < n; ++e) {
        if (e >= 1 && e < 1 + advanced) continue;
        for (int j = 0; j < n; ++j) outside = outside || m.GetPartial(e, j) != 0.0;
    }
    // The codes -2 and -3 replace only a zero return; an error code from the component itself goes
    // to the caller unchanged.
    if (outside && r == 0) return -2;
    bool wrongColumn = m.OutsideWrites() > 0;
    for (int e = 1; e < 1 + advanced && e < n; ++e)
        for (int j = cols; j < n; ++j) wrongColumn = wrongColumn || m.GetPartial(e, j) != 0.0;
    return wrongColumn && r == 0 ? -3 : r;
}

PartialsReport ComponentHarness::CheckPartials(const PartialsOptions& options)
{
    PartialsReport report;
    report.Equations = Equations(options);
    if (!message_.empty()) {
        report.Message = message_;
        return report;
    }
    const std::vector<double> x0 = State();

    // Residuals and partials must be taken at the same state, so the starting values are loaded
    // before both.
    Load(x0);
    std::vector<double> r0;
    const int rr = Residuals(r0, report.ResidualRows);
    Matrix analytic;
    const int rp = Partials(analytic, report.PartialRows);
    std::ostringstream problems;
    if (rr != 0) problems << "GetResiduals returned " << rr << "; ";
    if (rp == -2) problems << "GetPartials wrote outside its rows; ";
    else if (rp == -3) problems << "GetPartials wrote a partial for an index that is no unknown; ";
    else if (rp != 0) problems << "GetPartials returned " << rp << "; ";
    // The row counts have to agree before anything is differenced, since one missing row would
    // shift all later ones against their partials.
    if (report.ResidualRows != report.Equations)
        problems << "GetResiduals pushed " << report.ResidualRows << " rows for " << report.Equations << "; ";
    if (report.PartialRows != report.Equations)
        problems << "GetPartials advanced " << report.PartialRows << " rows for " << report.Equations << "; ";
    if (!problems.str().empty()) {
        report.Message = problems.str();
        Load(x0);
        return report;
    }

    const ResidualFunction f = [&](std::span<const double> x) {
        Load(x);
        std::vector<double> rows;
        int pushed = 0;
        if (Residuals(rows, pushed) != 0) return std::vector<double>{};
        // A restated row replaces the component's own residual in the differences only; the
        // analytic partial stays as the component wrote it. The form reads the component after
        // Residuals has run at the loaded point.
        for (const RestatedRow& restated : options.Restated)
            if (restated.Row >= 0 && static_cast<std::size_t>(restated.Row) < rows.size())
                rows[static_cast<std::size_t>(restated.Row)] = restated.Form(c_);
        return rows;
    };

    StepTable forward;
    if (!options.Forward.empty()) {
        const auto rows = static_cast<std::size_t>(report.Equations);
        forward.assign(columns_.size(), std::vector<double>(rows, 0.0));
        for (const ForwardDifference& fd : options.Forward) {
            // The caller names a record index, which has to be turned into a column; a variable
            // that is not free has none and is skipped.
            const auto it = std::find(columns_.begin(), columns_.end(), fd.Variable);
            if (it == columns_.end()) continue;
            const auto j = static_cast<std::size_t>(it - columns_.begin());
            for (std::size_t i = 0; i < rows; ++i)
                if (fd.Rows.empty() || std::find(fd.Rows.begin(), fd.Rows.end(), static_cast<int>(i)) != fd.Rows.end())
                    forward[j][i] = fd.Step;
        }
    }
    std::vector<std::string> keys;
    for (int v : columns_) {
        bool ok = false;
        keys.push_back(c_.GetSolvVariable(v, ok).Key);
    }
    PartialsReport compared = Compare(analytic, f, x0, options, forward, columns_, keys);
    // The last difference left the component at a shifted point. Loading brings the values back,
    // and one more residual call also renews whatever the component computes along with its rows.
    Load(x0);
    std::vector<double> restore;
    int pushed = 0;
    Residuals(restore, pushed);
    // Compare starts a report of its own, so the row counts found above have to be carried over.
    compared.ResidualRows = report.ResidualRows;
    compared.PartialRows = report.PartialRows;
    for (const RestatedRow& restated : options.Restated)
        compared.Message += "; row " + std::to_string(restated.Row) + " checked in its restated form: " + restated.Why;
    return compared;
}

bool ComponentHarness::Solve(double tolerance, int maxIterations)
{
    std::vector<double> x = State();
    std::vector<double> r;
    int pushed = 0;
    Load(x);
    // Newton needs a square system, so the free variables must be as many as the rows; otherwise
    // the solve is refused at once.
    if (Residuals(r, pushed) != 0 || r.size() != x.size()) return false;
    for (int it = 0; it < maxIterations; ++it) {
        if (MaxAbs(r) <= tolerance) return true;
        Matrix j;
        int advanced = 0;
        if (Partials(j, advanced) != 0 || j.size() != r.size()) return false;
        std::vector<double> minus(r.size());
        for (std::size_t i = 0; i < r.size(); ++i) minus[i] = -r[i];
        std::vector<double> dx;
        if (!SolveLinear(j, minus, dx)) return false;
        // Halve the step while it makes the rows worse.
        const double before = MaxAbs(r);
        double lambda = 1.0;
        std::vector<double> trial;
        // Up to 30 trials, the smallest at 0.5 to the power 29, about 2e-9 of the full step. If
        // none lowers the largest residual, the last trial stays loaded and the iteration goes on
        // from there.
        for (int k = 0; k < 30; ++k, lambda *= 0.5) {
            trial = x;
            for (std::size_t i = 0; i < x.size(); ++i) trial[i] += lambda * dx[i];
            Load(trial);
            if (Residuals(r, pushed) == 0 && MaxAbs(r) < before) break;
        }
        // Read back from the records rather than copied from the trial, so the next step starts
        // from the values the component holds.
        x = State();
    }
    // The loop tests convergence before each step, so the result of the last permitted step is
    // still to be judged here.
    return MaxAbs(r) <= tolerance;
}

ClosureStreams ComponentHarness::PortStreams(const std::vector<int>& inPorts, const std::vector<int>& outPorts)
{
    ClosureStreams streams;
    // The -1 marks streams without a species, so Closure leaves them out of the species balance;
    // heat terms are for the caller to add.
    for (int p : inPorts) streams.In.push_back(Stream{c_.GetMrinID(p), c_.GetHinID(p), -1});
    for (int p : outPorts) streams.Out.push_back(Stream{c_.GetMroutID(p), c_.GetHoutID(p), -1});
    return streams;
}

ClosureReport ComponentHarness::Closure(const ClosureStreams& streams)
{
    ClosureReport r;
    // Inflow counts positive and outflow negative, while the scale adds magnitudes. A flow of 100
    // entering at 50 and leaving at 60 with 1000 of heat in gives 5000 - 6000 + 1000 = 0 on a
    // scale of 12000.
    auto add = [&](const Stream& s, double sign) {
        const double m = Value(s.Flow);
        r.Mass += sign * m;
        r.MassScale += std::fabs(m);
        if (s.Enthalpy >= 0) {
            r.Energy += sign * m * Value(s.Enthalpy);
            r.EnergyScale += std::fabs(m * Value(s.Enthalpy));
        }
        if (s.Species >= 0) {
            r.Species += sign * m * Value(s.Species);
            r.SpeciesScale += std::fabs(m * Value(s.Species));
        }
    };
    for (const Stream& s : streams.In) add(s, 1.0);
    for (const Stream& s : streams.Out) add(s, -1.0);
    for (int q : streams.HeatIn) {
        r.Energy += Value(q);
        r.EnergyScale += std::fabs(Value(q));
    }
    // Heat leaving lowers the balance but still raises the scale, so large opposing heats do not
    // make the relative test stricter.
    for (int q : streams.HeatOut) {
        r.Energy -= Value(q);
        r.EnergyScale += std::fabs(Value(q));
    }
    return r;
}

}  // namespace comptest
