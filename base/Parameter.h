#pragma once
// The records through which a component exposes its quantities.
//
// A Parameter is a number, a switch or a text that the system file sets and
// the component reads. A SolvVariable is a Parameter that the system solver
// may solve for (or an output the component computes). Both are plain values
// kept in arrays inside each component; the fields are public because the
// component, the network and the solver all read and write them. Only the
// finite-difference step is guarded (it must never be 0).

#include <span>
#include <string>

#include "base/UnitType.h"

class Parameter {
public:
    // Marks of an unset value.
    static constexpr int kUnsetInt = -995;
    static constexpr double kUnsetDouble = -99999.0;

    // Declares the record (every component constructor does this for each
    // record). The input unit follows the internal unit, except that an input
    // code chosen earlier within the same category is kept.
    void Define(char kind, const UnitType& internalUnit, const std::string& key,
                const std::string& description);

    void SetInt(int value) { IntValue = value; }
    void SetKey(const std::string& key) { Key = key; }
    void SetDescription(const std::string& description) { Description = description; }
    void SetKind(char kind) { Kind = kind; }
    void SetOutputKind() { Kind = 'o'; }
    void SetOwner(int owner) { Owner = owner; }
    void SetRecordIndex(int index) { RecordIndex = index; }
    void SetRecordKind(int kind) { RecordKind = kind; }
    void SetTransMode(char mode) { TransMode = mode; }
    char GetTransMode() const { return TransMode; }
    void SetLower(double lower) { Lower = lower; }
    void SetUpper(double upper) { Upper = upper; }

    // The system file's P or V row names the record (an equation's result,
    // a place holder's values): its key is the user's, not the class's.
    void LetRowName() { RowNamed = true; }
    bool IsRowNamed() const { return RowNamed; }

    // Unit code written into templates and guess tables: 0, which a
    // system-file row reads as "keep the internal unit".
    int GetTemplateUnit() const { return 0; }

    std::string Key = "NNN";
    std::string Description = "NNN";  // also the value of a string parameter
    // Parameters: 'd' double, 'i' int, 's' string. Variables: 'r' solved,
    // 'g', 't', 'i' given, 'o' output (never an unknown).
    char Kind = 'r';
    int IntValue = kUnsetInt;
    double Value = kUnsetDouble;      // also the current value of a variable
    int Owner = 0;                    // index of the owning component
    UnitType InternalUnit = kNoUnit;  // the unit the component computes in
    UnitType InputUnit = kNoUnit;     // the unit of files and outputs
    int RecordIndex = -1;
    int RecordKind = -1;              // 1 variable, 0 parameter, 2 reduced variable
    char TransMode = 'N';             // 'G' once a guess transfer feeds it
    double Lower = -999999.0;
    double Upper = 999999.0;
    bool RowNamed = false;
};

class SolvVariable : public Parameter {
public:
    static constexpr double kDefaultStep = 0.1;

    SolvVariable()
    {
        Lower = -1e20;
        Upper = 1e20;
    }

    // Declares the role and range; the step is that of finite differences.
    void SetBounds(bool computedOutput, double lower, double upper, double step);

    // Clamps x into [Lower, Upper] and, unless the variable is fixed or
    // already initialised, takes it as value, guess and scale. Returns the
    // clamped x in every case.
    double SetGuess(double x);

    void SetFixed(bool flag) { Fixed = flag; }
    void SetInitialized(bool flag) { Initialized = flag; }
    void SetConnected(bool flag) { Connected = flag; }
    void SetComputedOutput(bool flag) { ComputedOutput = flag; }
    void SetReducedIndex(int index) { ReducedIndex = index; }
    void SetReducedComputed(bool flag) { ReducedComputed = flag; }
    void SetReducedConnected(bool flag) { ReducedConnected = flag; }
    void SetChainMark(bool flag) { ChainMark = flag; }
    bool GetChainMark() const { return ChainMark; }

    // Sets both the full and the current index.
    void SetFullIndex(int index)
    {
        FullIndex = index;
        CurrentIndex = index;
    }

    // A step of 0 (or a step that is not finite) would divide by zero in the
    // finite differences: it is refused with a warning on HXErrLog and the
    // step in force stays.
    void SetStep(double step);
    double GetStep() const { return step_; }

    // Fixed-output: computed output and fixed together.
    bool UpdateFixedOutput()
    {
        FixedOutput = ComputedOutput && Fixed;
        return FixedOutput;
    }

    void SetRemember() { Remember = true; }
    bool GetRemember() const { return Remember; }

    // Between solves, a model's result taken as the new guess (value, guess
    // and scale, unless the variable is fixed), and a model's result copied
    // back into the value (unless fixed). Both tell whether the value moved
    // further than a converged Newton step could: by more than 0.001 of
    // max(10 |scale|, |value|), the solver's measure at its first tolerance.
    // An update that moves a solving variable so reports a change, and the
    // next pass solves the system again.
    bool Reguess(double x);
    bool TakeValue(double x);
    bool Moves(double x) const;

    // Goes back to the guess remembered from the system file.
    void RestoreGuess();

    // Every field after the Parameter part back to its construction value.
    void Reset();

    int CurrentIndex = -1;     // index in the unknowns of the model being solved
    double DirectValue = kUnsetDouble;  // what direct calculation computed
    double Guess = -1000.0;
    bool Fixed = false;        // a given value, never solved for
    bool Connected = false;    // a link numbers this variable with another one
    bool Initialized = false;  // a guess is set; later SetGuess calls are ignored
    bool ComputedOutput = false;
    bool FixedOutput = false;
    int FullIndex = -1;
    int ReducedIndex = -1;
    bool ReducedComputed = false;
    bool ReducedConnected = false;
    bool ChainMark = false;
    double Scale = 1.0;        // the solver works on value / scale
    double RememberedScale = 1.0;
    bool Remember = false;     // the next first guess is to be remembered
    double RememberedGuess = -1000.0;
    bool Remembered = false;

private:
    double step_ = kDefaultStep;
};

// One row of a table of parameter records without a unit, for the
// constructors that declare their parameters from a table.
struct ParameterRow {
    int index;
    char kind;
    const char* key;
    const char* description;
};

// Declares params[row.index] from each row.
void DefineParameters(std::span<Parameter> params, std::span<const ParameterRow> rows);
