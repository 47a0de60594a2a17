#pragma once
// NRSys001: the network of one system: its components (in declaration order;
// the position is the component id), the links between their variables, the
// value transfers, the system's fluid objects and the names of the system's
// files. Build reads the system file and fills it; the run side numbers,
// assembles and solves it.
//
// The system file is read as rows: the text up to each '!' is a row, the rest
// of that physical line its comment; the first row is a title. The first
// character of a row's first field is its kind:
//   C id type [y] [template] [N]   ! name     a component (type: the factory)
//   P index kind key unit value [lower upper]  a parameter of the component
//   V index kind key unit report [value [lower upper]]  a solving variable
//   R index text ...                          a record the component reads
//   L kind id port-or-var id port-or-var      a link (A/C stream, R/S state
//                                             point, V variable)
//   T|G id P|V index id P|V index             a value or guess transfer
//   D ... as T, target value, range end a, range end b: a bisection
//   E items                                   the equation of the component
//   B file [id P|V index ...]                 batch inputs
//   I|O definition                            subset input / output columns
//   # [ {                                     skipped
// Fields of the leading part are separated by , ; tab ! newline : and blank;
// the numbers of L, T, G, D, E rows and B items by the same without blank.

#include <functional>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "base/Component001.h"
#include "base/ErrLog.h"
#include "base/ResidualVector.h"
#include "base/TokenReader.h"
#include "network/Connection001.h"
#include "network/TransferVal001.h"

class RefrPropBase001;

class NRSys001 {
public:
    static constexpr int kMaxComponents = 200;
    static constexpr int kMaxConnections = 1000;
    static constexpr int kMaxTransfers = 1000;
    static constexpr int kUnsetCoolantId = -256;
    // Longest texts the system file may hold.
    static constexpr std::size_t kMaxRowLength = 999;
    static constexpr std::size_t kMaxNameLength = 49;
    static constexpr std::size_t kMaxFileNameLength = 499;

    // Makes the coolant object of a substance number 0 to 7.
    using CoolantMaker = std::function<std::unique_ptr<RefrPropBase001>(const std::string& folder, int id)>;

    NRSys001();
    ~NRSys001();
    NRSys001(const NRSys001&) = delete;
    NRSys001& operator=(const NRSys001&) = delete;

    // ---- Building -------------------------------------------------------------

    // Reads the system file; 0 when every row was read and the network is
    // complete, negative otherwise (after error rows on the system log).
    int Build(const std::string& path);

    // A new component of `type`, prepared with the network's substance names,
    // fluid object, log and run token; null and ok false for a refused type.
    std::unique_ptr<Component001> CreateComponent(int type, bool* ok);

    // One L row: the link kind field, then the reader on the numbers.
    int MakeConnection(const std::string& kindField, TokenReader& rest);
    int ConnectStatePoints(Component001* from, int fromPort, Component001* to, int toPort,
                           Connection001* flow, Connection001* enthalpy, Connection001* pressure);
    // One T, G or D row: the source component id, then the reader on the rest.
    int MakeTransfer(const std::string& firstField, TokenReader& rest, char rowLetter, bool isD);
    // One E row for component `componentIndex`; `functionItem`, when given,
    // tells whether the row held an F item.
    int MakeEquation(int componentIndex, const std::string& firstItem, TokenReader& rest,
                     bool* functionItem = nullptr);
    // The items of one B row: component id, kind, index, ...
    int MakeBatchInput(const std::string& firstField, TokenReader& rest);

    // Finishing a component.
    bool BindGroupMembers(int k);
    int LinkComponentSubstance(int k);

    // ---- Set-up by the system object -----------------------------------------

    void SetErrLog(ErrLog* log) { log_ = log; }
    ErrLog& GetLog() const { return log_ != nullptr ? *log_ : HXErrLog; }
    void SetRunToken(RunToken* token) { runToken_ = token; }
    void SetInstallFolder(const std::string& folder) { installFolder_ = folder; }
    const std::string& GetInstallFolder() const { return installFolder_; }
    // Refrigerant object 0 or 1; owned ones are destroyed with the network.
    void SetRefrigerantObject(int i, RefrPropBase001* object);
    void SetRefrigerantObject(int i, std::unique_ptr<RefrPropBase001> object);
    RefrPropBase001* GetRefrigerantObject(int i) const;
    void SetRefrigerantName(int i, const std::string& name);
    const std::string& GetRefrigerantName(int i) const;
    void SetCoolantMaker(CoolantMaker maker) { coolantMaker_ = std::move(maker); }
    RefrPropBase001* GetCoolantObject(int i) const;
    // The system's moist-air object (AirObj001): made with the network and
    // given to no component side.
    RefrPropBase001* GetAirObject() const { return airObject_.get(); }
    int GetCoolantId(int i) const { return i == 0 ? firstCoolantId_ : secondCoolantId_; }
    int GetCoolantTypeCount() const { return coolantTypeCount_; }
    void SetRefrigerantTypeCount(int n) { refrigerantTypeCount_ = n; }
    int GetRefrigerantTypeCount() const { return refrigerantTypeCount_; }

    // ---- Contents -------------------------------------------------------------

    int GetComponentCount() const { return static_cast<int>(components_.size()); }
    Component001* GetComponent(int i) const;
    int GetConnectionCount() const { return static_cast<int>(connections_.size()); }
    Connection001* GetConnection(int i) const;
    int GetTransferCount() const { return static_cast<int>(transfers_.size()); }
    TransferVal001* GetTransfer(int i) const;
    int GetBisectionTransferCount() const { return bisectionTransferCount_; }
    const std::vector<SolvVariable*>& GetOutputVariables() const { return outputVariables_; }
    int GetOutputVariableCount() const { return static_cast<int>(outputVariables_.size()); }
    const std::vector<Parameter*>& GetBatchInputs() const { return batchInputs_; }

    const std::string& GetBatchInputFile() const { return batchInputFile_; }
    const std::string& GetOutputFile() const { return outputFile_; }
    void SetOutputFile(const std::string& name) { outputFile_ = name; }
    const std::string& GetGuessRoot() const { return guessRoot_; }
    void SetGuessRoot(const std::string& name) { guessRoot_ = name.substr(0, kMaxFileNameLength); }
    const std::string& GetTempDataFile() const { return tempDataFile_; }
    void SetTempDataFile(const std::string& name) { tempDataFile_ = name; }
    const std::string& GetOutputDefinition() const { return outputDefinition_; }
    const std::string& GetInputDefinition() const { return inputDefinition_; }
    bool HasOutputDefinition() const { return outputDefinitionSet_; }
    bool HasInputDefinition() const { return inputDefinitionSet_; }
    const std::string& GetHeaderText(int i) const { return headerTexts_[static_cast<std::size_t>(i & 3)]; }

private:
    // Build's row handlers, one per row kind (SystemFile.cpp).
    class SystemFileReader;

    // Binding, LetCoefficients and the fluid objects of component k; a
    // failure of any of them fails the build. `atEnd`: the end of the file
    // finished it (the caller then writes no rows).
    int FinishComponent(int k, bool atEnd);
    // Ties inlet to outlet port variables of inactive linked components.
    int MakeBypassTies();
    // Appends a new link with the system log; null (after an error row) when
    // the table is full.
    Connection001* NewConnection(const char* where);
    int LinkVariables(Component001* first, int firstIndex, Component001* second, int secondIndex);
    // A merger inlet that an inactive component feeds: no flow, and its
    // enthalpy follows the other inlet's.
    int CloseMergerInlet(Component001* merger, int port);
    bool IsPortVariable(Component001* c, int index);
    bool CheckComponentId(int id, const char* where);
    ErrLog& Log() const { return GetLog(); }

    // Makes coolant object i for substance s when a maker is set.
    void MakeCoolantObject(int i, int s);
    Component001* Current() const { return components_.empty() ? nullptr : components_.back().get(); }

    std::vector<std::unique_ptr<Component001>> components_;
    std::vector<std::unique_ptr<Connection001>> connections_;
    std::vector<std::unique_ptr<TransferVal001>> transfers_;
    std::vector<SolvVariable*> outputVariables_;
    std::vector<Parameter*> batchInputs_;
    bool repeatRun_ = false;
    bool built_ = false;

    RefrPropBase001* refrigerant_[2] = {nullptr, nullptr};
    std::unique_ptr<RefrPropBase001> ownedRefrigerant_[2];
    RefrPropBase001* coolant_[2] = {nullptr, nullptr};
    std::unique_ptr<RefrPropBase001> ownedCoolant_[2];
    int coolantObjectId_[2] = {kUnsetCoolantId, kUnsetCoolantId};
    CoolantMaker coolantMaker_;
    std::unique_ptr<RefrPropBase001> airObject_;
    std::string refrigerantName_[2] = {"NNN", "NNN"};
    RunToken* runToken_ = nullptr;
    ErrLog* log_ = nullptr;
    int firstCoolantId_ = kUnsetCoolantId;
    int secondCoolantId_ = kUnsetCoolantId;

    int bisectionTransferCount_ = 0;
    int refrigerantTypeCount_ = 0;
    int coolantTypeCount_ = 0;

    std::string batchInputFile_;
    std::string outputFile_ = "Out.xls";
    std::string guessRoot_ = "Guess";
    std::string tempDataFile_ = "NNN";
    std::string installFolder_ = "NNN";
    std::string outputDefinition_ = "NNN";
    std::string inputDefinition_ = "NNN";
    std::string headerTexts_[4] = {"NNN", "NNN", "NNN", "NNN"};
    bool outputDefinitionSet_ = false;
    bool inputDefinitionSet_ = false;
    bool headerTextSet_[4] = {false, false, false, false};

    // ---- Parametric runs and time steps
    // A batch is a list of runs that differ in the values of the batch inputs
    // (the records named by B rows); the batch-input file gives their values
    // per run. Before each run StartRun loads the run's inputs and pushes the
    // drivers' values into their targets; after it FinishRun records the
    // outputs and the status letter ('P' passed, 'W' warning, 'F' failed) and
    // asks for the same run again while a driver component or a bisection
    // transfer wants one, at most GetMaxRunRepeats() times.
public:
    static constexpr int kMaxHeaderRecords = 100;
    static constexpr int kMaxBatchRows = 100000;        // data lines read at most
    static constexpr int kDefaultMaxRunRepeats = 200;   // repeats of one run at most
    static constexpr double kUnrecorded = -1000.0;      // run-table value until recorded
    static constexpr std::size_t kMaxDefinitionLength = 499;
    static constexpr std::size_t kMaxHeaderTextLength = 127;

    // Reads the batch-input file and creates the batch table, the run table
    // and the status letters; the run count (at least 1).
    int ParametricRunCount();
    // Data rows of the temp-data file (its "Status" header lines and a last
    // line without a line end are not counted); 0 without a file.
    int CountTempDataLines();
    // Prepares run `index` (below 0: the run of the current run number); 0,
    // or -1 when there is no such run.
    int StartRun(int index);
    // Ends the run: status 0 success, 1 warning, -1 failure of its solve.
    void FinishRun(int status);
    // Current run number - 1 (-1 before the first run).
    int GetRunIndex() const { return currentRun_ - 1; }
    // One time step of a transient system; `ok`: the run did not fail.
    int AdvanceTimeStep(bool ok);
    int CountTransient() const;
    // False when the system has transient components and none still runs.
    bool IsTransientRunning() const;
    // A component asks that the system not be solved in this step.
    bool HasDirectComponent() const;
    void PrintDetails();
    // isParameter 1: the parameter takes `value`; else the solving variable
    // does when it is fixed. 0, or -1 for a wrong component or record.
    int SetInputValue(int component, int isParameter, int index, double value);

    bool IsRepeatRun() const { return repeatRun_; }
    int GetRunCount() const { return runCount_; }
    int GetCurrentRunNumber() const { return currentRun_; }
    int GetBatchInputCount() const { return static_cast<int>(batchInputs_.size()); }
    int GetBatchTableRows() const { return batchRows_; }
    // Value of batch input `input` for data line `row` in its input unit.
    double GetBatchValue(int input, int row) const;
    // Value of output variable `variable` in run `run` (input unit); -1000
    // until recorded or for indices outside the table.
    double GetRunTableValue(int variable, int run) const;
    // 'P', 'W', 'F', or ' ' for a run not made (also outside the table).
    char GetStatusLetter(int run) const;
    void SetOutputMode(int mode) { outputMode_ = mode; }
    int GetOutputMode() const { return outputMode_; }
    // Resume an interrupted batch: skip the data lines it already recorded.
    void SetResume(bool flag) { resume_ = flag; }
    bool IsResume() const { return resume_; }
    void SetMaxRunRepeats(int n) { maxRunRepeats_ = n < 0 ? 0 : n; }
    int GetMaxRunRepeats() const { return maxRunRepeats_; }

private:
    static bool IsDriverComponent(Component001* c);
    // The component id held by parameter `which` of driver `driver`, when it
    // names a component of the system; else an error row and null.
    Component001* DriverPartner(Component001* driver, int which, const char* where);
    void PushDriverValue(Component001* driver);
    void PullMonitoredValue(Component001* driver);
    void AppendTempDataRow(int run);
    // Reads the batch-input file into the tables; the run count so far is
    // kept in runCount_ when an exception ends the reading.
    void ReadBatchInputFile(std::istream& in);
    void StoreBatchLine(const std::string& line, int row);

    int runCount_ = 0;
    int currentRun_ = 0;
    int batchRows_ = 0;
    std::vector<double> batchTable_;
    std::vector<double> runTable_;
    std::string statusLetters_;
    int outputMode_ = 0;
    bool resume_ = false;
    int maxRunRepeats_ = kDefaultMaxRunRepeats;
    int repeatsOfRun_ = 0;
    bool tempDataFailureReported_ = false;  // one row per batch for a temp-data file that cannot be opened

    // ---- Block subset file
    // The subset file of a run file's PATCH: the counted O and I definitions
    // ("n id index ..." and "m id kind index ..."), the component and
    // output-variable lists, one row per run; the output columns of each run
    // are copied into the run file's block table (column-major, blockRows x
    // blockColumns) from row `offset` on. With `filter` the first output
    // column only selects runs (mode -1: x < low, 0: low <= x <= high, 1:
    // x > low) and the others are copied. `status` must be 0 for anything to
    // be copied; a block too small for the runs, a bad offset or an unknown
    // mode set it to -1.
public:
    void PrintBlockSubsetFile(int offset, int blockRows, int blockColumns, bool filter, double low,
                              double high, int mode, std::span<char> letters, std::span<double> block,
                              int& status);

private:

    // ---- Solving space: numbering, reduced model, assembly
    // The full model solves every free solving variable of the active
    // components (and one shared quantity per link or chain of links) against
    // the components' residuals; the solver sees the unknowns scaled by each
    // variable's scale. The reduced model calculates the reducible components
    // directly and solves only the inputs that no calculation supplies
    // (unscaled) against the kept components' residuals, the targets that
    // fix a computed output, and the links that join two computed quantities.
    // Both are numbered once, after Build; SetReducedMode switches every
    // variable's current index between them.
public:
    // Makes a refrigerant object of a class: 0 plain, 1 outside library,
    // 2 table-backed. Null when the class is not available.
    using RefrigerantMaker = std::function<std::unique_ptr<RefrPropBase001>(int kind)>;
    // The engine's own classes (the maker used while none is set).
    static std::unique_ptr<RefrPropBase001> NewRefrigerantObject(int kind);

    // Numbering. PrepareSolvingIDs: given links fixed and pushed, the full
    // model numbered, its tables built; 0 or a negative status.
    int PrepareSolvingIDs();
    // 0, or -1 (after a "V_NUM = ..E_NUM = .." row) when the counts differ.
    int AllocateSolvingIDs();
    // The counts in words and, with unknowns to spare, the variables that
    // could be the ones without an equation.
    std::string CountMismatchText(int unknowns, int equations) const;
    // Full index table, reduced-variable list and "GuessTemplate.xls".
    int SetSolvReducedVarPointers();
    // 0 when the reduced model is usable, -1 when it has none.
    int SetupPerformanceSolvingMatrix();
    int CalcReducedResiduals(ResidualVector& v);
    int CalculateReducible();
    void AverageReducedLinks();
    // Each link with a given end copies that value to its other end and
    // fixes it; `average`: the mean with the value it pushed last instead.
    void PushGivenValues(bool average);
    // Entry `index` of the reduced or the full index table; null after a
    // "wrong ID" row for an index outside it.
    SolvVariable* GetSolvingVariable(int index, bool reduced);
    int GetUnknownCount() const { return unknownCount_; }
    int GetEquationCount() const { return equationCount_; }
    int GetReducedUnknownCount() const { return reducedUnknownCount_; }
    int GetReducedEquationCount() const { return reducedEquationCount_; }
    const std::vector<SolvVariable*>& GetReducedVariableList() const { return reducedVariables_; }

    // Solving vectors. Each needs at least as many entries as its model has
    // unknowns; a shorter span gets an error row and -1.
    int GetScaledUnknowns(std::span<double> x);
    // The values the components hold (not their guesses), scaled.
    int GetScaledValues(std::span<double> x);
    // 1 (components untouched) when a value is not finite.
    int LetScaledUnknowns(std::span<const double> x);
    int GetReducedUnknowns(std::span<double> y);
    // Clips y to the bounds; a clipped or adjusted vector moves halfway back
    // toward the previous one. y holds what the components took.
    int LetReducedUnknowns(std::span<double> y);
    int InitializeReducedVariables(bool all);
    int LetBackupUnknowns();

    // Assembly (sums of the components' and links' results).
    // `propertyFailuresFail`: a failed property call fails the evaluation
    // (EvaluateComponent). The bounded least-squares solver asks for that:
    // it steps back from a failed point. Newton's iterations do not: the
    // solver stops at a failed point and has no step back, and a trial
    // point beyond a table's range is often only a pass on the way to a
    // clean solution; the state a run records is judged by
    // CheckRecordedState, where such a failure does fail it.
    int AssembleResiduals(bool propertyFailuresFail = false);
    int AssembleReducedResiduals();
    // Derivatives with respect to the scaled unknowns.
    int AssemblePartials();
    // Jacobians assembled since the network was made (Newton and
    // least-squares iterations alike).
    long GetPartialAssemblyCount() const { return partialAssemblies_; }
    // Forward differences at the previous reduced vector.
    int AssembleReducedPartials();
    int AddResiduals(ResidualVector& v, bool propertyFailuresFail = false);
    // One component's rows into v. With `propertyFailuresFail`, a property
    // call that fails inside them (the fluid objects answer with a sentinel
    // and clear the flag, but the error they raised is counted on HXErrLog)
    // fails the evaluation: the sentinel would otherwise stand in the rows
    // as a number. The first such failure of a component in a run gets a
    // row naming it and its inlet state.
    int EvaluateComponent(Component001& c, ResidualVector& v, bool propertyFailuresFail);
    const ResidualVector& GetSystemResiduals() const { return residuals_; }
    const PartialMatrix& GetSystemPartials() const { return partials_; }
    const ResidualVector& GetReducedResiduals() const { return reducedResiduals_; }
    const PartialMatrix& GetReducedPartials() const { return reducedPartials_; }
    std::span<const double> GetUnknownVector() const { return unknowns_; }
    std::span<const double> GetKeptUnknownVector() const { return keptUnknowns_; }
    std::span<const double> GetPreviousReducedVector() const { return previousReduced_; }

    // What a run's state must pass before it is recorded as solved: its rows
    // evaluate without failure, every unknown and output lies within its
    // bounds, and every row meets `tolerance` (the last solve's) in the
    // Newton solver's measure (StateCheck.cpp). The message names the
    // component, the variable or row, and the value.
    struct StateCheck {
        enum Fault { kNone, kFailedEvaluation, kOutOfBounds, kRow };
        Fault fault = kNone;
        std::string message;
        bool Passed() const { return fault == kNone; }
    };
    StateCheck CheckRecordedState(double tolerance);
    // "component 3 "name" (type 13) KEY = value" of a variable, and of unknown i.
    std::string DescribeVariable(const SolvVariable& v) const;
    std::string DescribeUnknown(int index) const;
    // A value as the rows write it (six digits).
    static std::string FormatValue(double x);

    // After a converged solve: transfers, UpdateModel, given values, outputs.
    // The number of changes, or -1 when a component's update failed.
    int OuterUpdate(int pass);
    void SetReducedMode(bool on);
    bool IsReducedMode() const { return reducedModeOn_; }
    void SetCommitFlags(bool value);
    void ClearUpdateCounters();

    // Guesses.
    // 0 once every unknown has a guess, -1 after 20 passes.
    int SelfGuessAll();
    void ClearGuesses();
    void RestoreGuesses();
    // The current values become the guesses.
    void ResetGuessesToValues();

    // Fluid objects and settings of the control file.
    void SetRefrigerantMaker(RefrigerantMaker maker) { refrigerantMaker_ = std::move(maker); }
    // One REFR line; 0, or -1 (after a row) when no object could be made or
    // it could not be initialised.
    int LetRefrigerant(const std::string& name, int type);
    void LetCoolant(int id);
    void SetOutFile(const std::string& name);
    void SetTempFile(const std::string& name, int mode);
    void SetOutForm(int form);
    void SetGuessOption(int value) { guessOption_ = value; }
    int GetGuessOption() const { return guessOption_; }

private:
    // Fills the full index table; minus the records that could not be stored.
    int FillFullTable();
    int WriteGuessTemplate() const;
    bool CheckSpan(std::size_t size, int needed, const char* where) const;
    // One field of every unknown's variable divided by its scale.
    int ScaledField(std::span<double> x, double SolvVariable::*field, const char* where);
    void ProcessAllOutputs();
    void UpdateAllTransfers(int pass);
    void ReportFailedPropertyCall(Component001& c);
    // " at KEY value, ..." of the component's entering state (in-port 0,
    // or the refrigerant inlet's flow, pressure and enthalpy), or nothing
    // for a component without an inlet.
    static std::string InletState(Component001& c);
    // Components whose failed property call has been reported in this run.
    std::vector<int> propertyFailureReported_;

    RefrigerantMaker refrigerantMaker_;
    ResidualVector residuals_;
    ResidualVector reducedResiduals_;
    ResidualVector reducedPerturbed_;
    PartialMatrix partials_;
    PartialMatrix reducedPartials_;
    std::vector<SolvVariable*> fullTable_;
    std::vector<SolvVariable*> reducedTable_;
    std::vector<SolvVariable*> reducedVariables_;
    std::vector<double> unknowns_;
    std::vector<double> keptUnknowns_;
    std::vector<double> previousReduced_;
    int unknownCount_ = 0;
    long partialAssemblies_ = 0;
    int equationCount_ = 0;
    int reducedUnknownCount_ = 0;
    int reducedEquationCount_ = 0;
    bool reducedModeOn_ = false;
    int guessOption_ = 0;

    // ---- Output, guess and subset files
    // Result tables of the system (tab-separated ".xls" text): the output
    // file after the batch, the component template, the good-guess file and
    // the debugging trace of guesses; the guess files that restart a run;
    // the subset file of chosen columns.
public:
    // The output file: component list, output-variable list and one row per
    // run (or the last run one item per line in output mode 2); then the
    // good-guess file once, after a batch whose last run passed.
    void PrintOutputFile();
    // Creates one component per type and writes "ComponentsTemplate.xls";
    // 0, or -1 when a type is refused or writing fails.
    int PrintComponentList(const int* types, int count);
    // Guess file root+number+".dat": 0, -1 on a wrong record, 2 when there
    // is no such file.
    int InputGuessesbyFile(int number);
    // "GoodGuesses.xls"; 1 written, 0 not.
    int PrintGoodGuesses();
    // Appends the current values to "Guesses.xls"; 0, or -1.
    int PrintGuessesOnce(int label);
    // The subset file of the O and I definitions, named after the output file.
    void PrintSubsetFile();
    // "Out.xls" -> "OutSubset.xls"; a name without a point gets "Subset.".
    static std::string SubsetFileName(const std::string& outputFile);
    int GetGoodGuessesWritten() const { return goodGuessesWritten_; }
    bool HasHeaderText(int i) const { return headerTextSet_[static_cast<std::size_t>(i & 3)]; }
    // What a fresh network for a rebuild takes over from this one.
    RunToken* GetRunToken() const { return runToken_; }
    const RefrigerantMaker& GetRefrigerantMaker() const { return refrigerantMaker_; }
    const CoolantMaker& GetCoolantMaker() const { return coolantMaker_; }

    // One column of a subset file: a solving variable, found in the
    // output-variable list, or a parameter, found in the batch-input list.
    struct SubsetColumn {
        int component = -1;
        int index = -1;
        bool parameter = false;
        int column = -1;  // position in that list; -1 when it is not there
    };

private:
    // Finds the column's position and returns its label "id:key" and a tab.
    std::string ResolveSubsetColumn(SubsetColumn& e);
    // The U, C, R and T header lines the batch-input file gave.
    void WriteSubsetHeaderTexts(std::ostream& out) const;
    // The column's value of run r and a tab ("NotMarked" when unresolved).
    void WriteSubsetValue(std::ostream& out, const SubsetColumn& e, int r);

    int goodGuessesWritten_ = 0;
};
