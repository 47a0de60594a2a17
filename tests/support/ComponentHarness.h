#pragma once
// The shared check of a component's analytic partial derivatives, its row
// counts and its mass and energy balances.
//
// A check numbers the chosen free variables of one component (columns 0, 1,
// ... in the order given), loads trial vectors through LetSolvVariables and
// compares every entry that GetPartials writes with central differences of
// the rows that GetResiduals pushes. Both slots must advance their running
// index by exactly the equation count (rows of the coil family and the
// three-zone exchangers are formed in GetResiduals, so the count is the
// rows pushed, not the residual array). Each column has its own tolerance,
// AbsTol + RelTol * (largest entry of the column), and the worst entry is
// reported.
//
//     LineLoss002 line;                       // records set up by the test
//     comptest::ComponentHarness h(line);
//     h.FreeAll();
//     const comptest::PartialsReport r = h.CheckPartials();
//     EXPECT_TRUE(r.Ok) << r.Message;
//
// Entries that a component itself computes by forward differences (step s)
// are off by about s/2 f''; a ForwardDifference entry gets that allowance,
// taken from the second difference of the row at step s. A row whose
// partials are written for a restated form of its residual (the same
// equation multiplied out or divided through) is checked against that form:
// a RestatedRow gives it, with the reason, which the report repeats.
//
// CompareJacobian is the same comparison for a plain residual function of a
// vector and its Jacobian.

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "base/Component001.h"

namespace comptest {

using Matrix = std::vector<std::vector<double>>;  // [row][column]
using ResidualFunction = std::function<std::vector<double>(std::span<const double> x)>;

// The component's partials in `Variable`'s column are forward differences
// of step `Step`; `Rows` empty: in every row.
struct ForwardDifference {
    int Variable = -1;  // record index (component) or column (plain function)
    double Step = 0.1;
    std::vector<int> Rows;
};

// Row `Row` is differentiated in the form `Form` evaluates at the loaded
// state, for the reason `Why`.
struct RestatedRow {
    int Row = -1;
    std::function<double(Component001&)> Form;
    std::string Why;
};

struct PartialsOptions {
    double RelTol = 1e-6;
    double AbsTol = 1e-9;
    // Central step: RelStep |x|, at least MinStep.
    double RelStep = 1e-5;
    double MinStep = 1e-6;
    // Rows both slots push; -1: the component's residual count.
    int Equations = -1;
    std::vector<ForwardDifference> Forward;
    std::vector<RestatedRow> Restated;
};

struct EntryReport {
    int Row = -1;
    int Column = -1;
    int Variable = -1;  // record index of the column's variable (-1: plain)
    double Analytic = 0.0;
    double Numeric = 0.0;
    double Allowed = 0.0;  // column tolerance plus any truncation allowance
    double Ratio = 0.0;    // |Analytic - Numeric| / Allowed
};

struct PartialsReport {
    bool Ok = false;
    int Equations = 0;      // rows expected
    int ResidualRows = -1;  // rows GetResiduals pushed
    int PartialRows = -1;   // rows GetPartials advanced
    EntryReport Worst;
    std::string Message;    // what failed, the worst entry, restated rows
};

// Plain form: `analytic` at x against central differences of f.
PartialsReport CompareJacobian(const Matrix& analytic, const ResidualFunction& f, const std::vector<double>& x,
                               const PartialsOptions& options = {});

// One stream over a port: flow and enthalpy variables, and a species
// fraction variable (-1 none) for concentration balances.
struct Stream {
    int Flow = -1;
    int Enthalpy = -1;
    int Species = -1;
};

struct ClosureStreams {
    std::vector<Stream> In;
    std::vector<Stream> Out;
    std::vector<int> HeatIn;   // variables of heat added [Btu/h]
    std::vector<int> HeatOut;  // variables of heat removed [Btu/h]
};

struct ClosureReport {
    double Mass = 0.0;     // in - out [lb/h]
    double Energy = 0.0;   // in + heat in - out - heat out [Btu/h]
    double Species = 0.0;  // in - out of the species [lb/h]
    double MassScale = 0.0;  // sums of the magnitudes of the terms
    double EnergyScale = 0.0;
    double SpeciesScale = 0.0;
    bool Closes(double relTol) const;
};

class ComponentHarness {
public:
    explicit ComponentHarness(Component001& component) : c_(component) {}

    // Numbers `variables` (record indices) as columns 0, 1, ...; every other
    // variable gets none. False (with Message) for a bad index or a fixed
    // variable, which LetSolvVariables would never move.
    bool Free(const std::vector<int>& variables);
    // Every variable that is neither fixed nor an output (kind 'o').
    void FreeAll();
    const std::vector<int>& Columns() const { return columns_; }
    const std::string& Message() const { return message_; }

    // The columns' current values, and a vector of them loaded through
    // LetSolvVariables.
    std::vector<double> State() const;
    int Load(std::span<const double> x);

    // The rows GetResiduals pushes at the current state; the slot's result.
    int Residuals(std::vector<double>& rows, int& pushed);
    // The rows of GetPartials over the columns; the slot's result.
    int Partials(Matrix& rows, int& advanced);

    PartialsReport CheckPartials(const PartialsOptions& options = {});

    // Newton on the columns with the component's own rows and partials
    // (as many columns as rows); true once every row is within tolerance.
    bool Solve(double tolerance = 1e-10, int maxIterations = 60);

    // Streams of the given inlet and outlet ports by the port mapping.
    ClosureStreams PortStreams(const std::vector<int>& inPorts, const std::vector<int>& outPorts);
    ClosureReport Closure(const ClosureStreams& streams);

private:
    int Equations(const PartialsOptions& options) const;
    double Value(int variable) const;

    Component001& c_;
    std::vector<int> columns_;
    std::string message_;
};

}  // namespace comptest
