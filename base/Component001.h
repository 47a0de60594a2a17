#pragma once
// Component001: the abstract base of every component of a system.
//
// Writing a component
// -------------------
// A component class derives from Component001, owns its records and its
// equations, and overrides the slots it needs (at least GetTitle). It keeps
// its records in arrays of its own and hands them to the base once, in its
// constructor:
//
//     class ExampleLine : public Component001 {
//     public:
//         // Ports: 0 inlet, 0 outlet.
//         // Equations, in row order:
//         //   0  POUT - (PIN - DP)                         [psia]
//         //   1  HOUT - HIN                                [Btu/lb]
//         // Parameters: 0 DP pressure drop [psia]
//         // Variables:  0 PIN [psia], 1 POUT [psia], 2 HIN [Btu/lb], 3 HOUT [Btu/lb]
//         ExampleLine()
//         {
//             TypeID = ...;  // the type number of its C rows
//             LetRecords(vars_, params_);
//             SetResidualCount(2);
//             params_[0].Define('d', {2, 1, 1}, "DP", "pressure drop [psia]");
//             vars_[0].Define('r', {2, 1, 1}, "PIN", "inlet pressure [psia]");
//             vars_[0].SetBounds(false, 0.1, 5000.0, 0.1);
//             ...
//         }
//         int CalcResiduals() override
//         {
//             Residual[0] = vars_[1].Value - (vars_[0].Value - params_[0].Value);
//             ResidualScale[0] = 100.0;
//             Residual[1] = vars_[3].Value - vars_[2].Value;
//             return 0;
//         }
//         std::string GetTitle() const override { return "LINE\tPIPE WITH A FIXED DROP"; }
//     private:
//         std::array<SolvVariable, 4> vars_;
//         std::array<Parameter, 1> params_;
//     };
//
// - Records: Parameter::Define (kind 'd', 'i' or 's', internal unit, key,
//   description with the unit in brackets) for every parameter and
//   variable; SolvVariable::SetBounds for every variable (a computed output
//   passes true: the component computes it itself and the reduced model does
//   not solve for it). Kind 'o' marks an output the solver never touches.
// - Equations: SetResidualCount(n) sizes Residual, ResidualBackup and
//   ResidualScale (residuals 0, scales 1). CalcResiduals fills Residual in
//   row order and returns 0 (non-zero on failure). The shared GetResiduals
//   pushes them; GetPartials may call GetPartialsBase for finite differences
//   with each variable's step, or write analytic partials itself, one
//   equation row after the other (PartialMatrix::NextEquation).
// - The base holds spans of the derived class's arrays; the arrays must live
//   as long as the component (members of the class do) and never be resized
//   after LetRecords. Components are neither copied nor moved.
// - Errors go to GetLog() (the system's log) with a "Class::Method" location,
//   a short message and a sentinel result.

#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/ErrLog.h"
#include "base/Parameter.h"
#include "base/ResidualVector.h"
#include "base/TokenReader.h"

class RefrPropBase001;

// A component as the user knows it: its id in the system file, the name of
// its C row's comment and its type number, e.g.
// component 2 "Condenser" (type 13). The one wording every layer uses.
std::string ComponentIdentity(int index, const std::string& name, int type);

class Component001 : public ErrSubject {
public:
    Component001() = default;
    virtual ~Component001() = default;
    Component001(const Component001&) = delete;
    Component001& operator=(const Component001&) = delete;

    // ---- Virtual operations, in slot order ----------------------------------

    // 0: after a converged solve; number of changes, 0 none, negative on error.
    virtual int UpdateModel(int pass);
    // 1: advance one time step.
    virtual int NextStep();
    // 2: finish the component after its rows are read; non-zero fails the build.
    virtual int LetCoefficients();
    // 3: event 0 an input record changed, 1 refresh before solving, -1 after a
    // run, -2 end of a batch run.
    virtual int OnRunEvent(int event, int index, int isParameter);
    // 4-9: index of the port's inlet/outlet enthalpy, pressure and mass-flow
    // variable; -1 none.
    virtual int GetHinID(int port);
    virtual int GetHoutID(int port);
    virtual int GetPinID(int port);
    virtual int GetPoutID(int port);
    virtual int GetMrinID(int port);
    virtual int GetMroutID(int port);
    // 10, 11: variable indices of a stream port (mass flow, pressure,
    // temperature, mixture fraction); -1 when there is no such port.
    virtual int GetInPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction);
    virtual int GetOutPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction);
    // 12: guesses of the unknowns from known inputs.
    virtual int SelfGuess();
    // 13: outputs directly from inputs (reduced model).
    virtual int Calculate();
    // 14: the component's rows of the Jacobian.
    virtual int GetPartials(PartialMatrix& partials);
    // 15: Residual[] from the current values.
    virtual int CalcResiduals();
    // 16: CalcResiduals, then each residual with its scale, row after row.
    virtual int GetResiduals(ResidualVector& residuals);
    // 17: AdjustSolvVector, then every free variable with a current index
    // takes its entry of the full unknown vector.
    virtual int LetSolvVariables(std::span<double> x);
    // 18: every free variable with a reduced index takes its entry.
    virtual int LetReducedVariables(std::span<double> x);
    // 19: guess and bounds of a reduced variable; index 1000: nothing to set.
    virtual int InitializeReducedVariable(int index, double guess, double lower, int hasLower,
                                          double upper, int hasUpper);
    // 20: an R row of the system file: its text field, its index, and the
    // reader positioned after the text field. -1: this class reads no R rows.
    virtual int ReadRecord(const std::string& text, int index, TokenReader& tokens);
    // 21: group word, a tab and a description.
    virtual std::string GetTitle() const = 0;
    // 22: class-specific template rows; `firstParameter` tells the generic
    // template where to start. -1 (and 0) by default.
    virtual int PrintRecords(std::ostream& out, int& firstParameter);
    // 23: post-processing after an outer pass, a run or a time step.
    virtual int ProcessOutputs();
    // After a run that solved (status P or W, not repeated): a component
    // that moves heat or work judges its state against its second-law bound
    // and writes a warning row when it breaks it; results and status stay as
    // they are. `run` counts from 1. Nothing by default.
    virtual void CheckSolvedState(int run);
    // 24: may correct entries of the unknown vector; non-zero when it did.
    virtual int AdjustSolvVector(std::span<double> x);
    // 25: detailed output after the batch.
    virtual void PrintDetails();

    // ---- System-file rows ---------------------------------------------------

    // A P row: `kind` is the row's kind token, `tokens` stands after it.
    // 0, or -1 after an error row.
    int SetParameter(std::string_view kind, int index, TokenReader& tokens);
    // A V row; `report` tells whether the row asks for the variable in the
    // outputs.
    int SetSolvVariable(std::string_view kind, int index, TokenReader& tokens, bool& report);

    // Template rows from record `first` on.
    void PrintParameterTemplate(std::ostream& out, int first) const;
    void PrintVariableTemplate(std::ostream& out, int first) const;

    // ---- Records by index ---------------------------------------------------

    // The record; a wrong index writes a "wrong ID" row, sets ok false and
    // gives the spare record.
    SolvVariable& GetSolvVariable(int index, bool& ok);
    SolvVariable& GetReducedVariable(int index, bool& ok);
    Parameter& GetParameter(int index, bool& ok);

    // Gives the variable a value and fixes it.
    int GivSolvingVariable(double value, int index);
    int InitializeSolvVariable(int index, double guess, double lower, int hasLower, double upper,
                               int hasUpper);
    int InitializeReducedVariableBase(int index, double guess, double lower, int hasLower,
                                      double upper, int hasUpper);

    // ---- Numbering and solving ----------------------------------------------

    // Numbers the free variables from `counter` on; returns how many got one.
    int AssignSolvingIDs(int& counter);
    int AssignReducedIDs(int& counter);
    // Component index, and owner, record index and kind of every record.
    void StampIDs(int index);
    // Current indices from the reduced (flag 1) or the full numbering.
    void SetReducedMode(int flag);
    void ResetResiduals();
    // Forward-difference partials of the residuals with each solved
    // variable's step; the running index ends after the component's rows.
    int GetPartialsBase(PartialMatrix& partials);

    // ---- Setters and getters ------------------------------------------------

    void SetSubstanceName0(const std::string& name) { SubstanceName0 = name; }
    void SetSubstanceName1(const std::string& name) { SubstanceName1 = name; }
    const std::string& GetSubstanceName(int side) const { return side == 1 ? SubstanceName1 : SubstanceName0; }
    void SetFluidObject(RefrPropBase001* object, int side);
    RefrPropBase001* GetFluidObject(int side) const;
    // For a class that computes on the refrigerant of sides 0 .. sides - 1:
    // false, after the row "Fluid object is not ready!" under `where`, when
    // such a side (substance code below 0) has no fluid object, as in a
    // system without its REFR line. Coolant sides get their objects after
    // LetCoefficients and are not checked.
    bool RefrigerantObjectsReady(const std::string& where, int sides = 1) const;
    // The row "<identity>: Fluid object is not ready!" under `where`; -1.
    int FluidObjectNotReady(const std::string& where) const;
    void SetErrLog(ErrLog* log) { Log = log; }
    // The system's log, or HXErrLog while the component has none.
    ErrLog& GetLog() const { return Log != nullptr ? *Log : HXErrLog; }
    void SetRunToken(RunToken* token) { Token = token; }
    RunToken* GetRunToken() const { return Token; }
    void SetActive(bool flag) { Active = flag; }
    bool IsActive() const { return Active; }
    void SetLinked(bool flag) { Linked = flag; }
    bool IsLinked() const { return Linked; }
    void ClearUpdateCounter() { UpdateCounter = 0; }
    int GetUpdateCounter() const { return UpdateCounter; }
    void SetFolder(const std::string& folder) { Folder = folder; }
    const std::string& GetFolder() const { return Folder; }
    void SetName(const std::string& name) { Name = name; }
    const std::string& GetName() const { return Name; }
    // ComponentIdentity of this component.
    std::string Identity() const { return ComponentIdentity(ComponentIndex, Name, TypeID); }
    std::string SubjectText() const override { return Identity(); }
    int GetTypeID() const { return TypeID; }
    int GetTemplateNumber() const { return TemplateNumber; }
    void MarkStepped() { Stepped = true; }
    bool IsStepped() const { return Stepped; }
    bool IsGroup() const { return Group; }
    bool IsReducible() const { return !NeverReduced; }
    bool IsReducedMode() const { return ReducedMode; }
    // Side 1 gives substance code 1; every other side substance code 0.
    int GetSubstanceCode(int side) const { return side == 1 ? SubstanceCode1 : SubstanceCode0; }
    int GetComponentIndex() const { return ComponentIndex; }
    bool WantsRefresh() const { return Refresh; }
    void SetRefresh(bool flag) { Refresh = flag; }
    void SetCommit(bool flag) { Commit = flag; }
    bool GetCommit() const { return Commit; }
    int GetTransientCount() const { return TransientCount; }
    int GetRunning() const { return Running; }
    int GetDirectStep() const { return DirectStep; }
    int GetRepeatRequest() const { return RepeatRequest; }
    void SetRepeatRequest(int request) { RepeatRequest = request; }

    int GetSolvVariableCount() const { return static_cast<int>(SolvVar.size()); }
    int GetReducedVariableCount() const { return static_cast<int>(ReducedVar.size()); }
    int GetParameterCount() const { return static_cast<int>(Param.size()); }
    int GetResidualCount() const { return static_cast<int>(Residual.size()); }
    int GetFixedOutputCount() const { return FixedOutputCount; }
    double GetResidual(int i) const;
    double GetResidualScale(int i) const;

protected:
    // Hands the base the derived class's record arrays (see the header).
    void LetRecords(std::span<SolvVariable> variables, std::span<Parameter> parameters)
    {
        SolvVar = variables;
        Param = parameters;
    }
    void LetReducedRecords(std::span<SolvVariable> reduced) { ReducedVar = reduced; }
    // n equations: residuals and backups 0, scales 1.
    void SetResidualCount(int n);

    int TypeID = 0;
    std::span<SolvVariable> SolvVar;
    std::span<SolvVariable> ReducedVar;
    std::span<Parameter> Param;
    std::vector<double> ResidualBackup;  // residuals at the unperturbed point
    std::vector<double> Residual;
    std::vector<double> ResidualScale;
    RefrPropBase001* FluidObject0 = nullptr;  // not owned
    RefrPropBase001* FluidObject1 = nullptr;  // not owned
    std::string SubstanceName0 = "NNN";
    std::string SubstanceName1 = "NNN";
    ErrLog* Log = nullptr;     // not owned
    RunToken* Token = nullptr; // not owned
    int UpdateCounter = 0;
    int FixedOutputCount = 0;
    bool ReducedMode = false;  // works on reduced indices (direct calculation)
    bool NeverReduced = false; // the class has no reduced form
    bool Refresh = false;      // wants OnRunEvent(1, 0, 1) before every batch run
    bool Commit = true;        // may commit the current solve to its stored state
    bool Stepped = false;
    int TransientCount = 0;    // 1 for a component that advances in time
    int Running = 1;           // a transient component still has steps to make
    int DirectStep = 0;        // > 0: do not solve the system in this step
    int RepeatRequest = 0;     // non-zero: make the batch run again
    std::string Folder = "NNN";
    int SubstanceCode0 = -1;
    int SubstanceCode1 = -1;
    bool Group = false;
    int ComponentIndex = 0;
    int TemplateNumber = 10001;
    std::string Name = "NNN";
    Parameter SpareParameter;
    SolvVariable SpareVariable;
    bool Active = true;
    bool Linked = false;

private:
    int InitializeRecord(SolvVariable& v, double guess, double lower, int hasLower, double upper,
                         int hasUpper);
};
