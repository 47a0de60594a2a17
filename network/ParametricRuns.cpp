// Batch runs of a system: the batch-input file, the run table and status
// letters, and the start and end of every run with the driver components and
// bisection transfers that make a run be repeated.

#include <cctype>
#include <cerrno>
#include <exception>
#include <fstream>
#include <sstream>

#include "base/KeywordText.h"
#include "base/FileFailures.h"
#include "network/NRSys001.h"

namespace {

constexpr const char* kCountWhere = "NRSys001::ParametricRunCount";
// Fields of the batch-input file: no blanks among the separators.
constexpr std::string_view kFieldSeparators = ",;\t!\n";

// Parameter indices through which the network drives a driver component
// (the one-dimensional solvers and the logic driver share them).
constexpr int kDriverOn = 0;
constexpr int kDriverTarget = 1;
constexpr int kDriverTargetIsParameter = 2;
constexpr int kDriverTargetIndex = 3;
constexpr int kDriverMonitored = 4;
constexpr int kDriverMonitoredIndex = 5;
// ... and its two solving variables: the value to impose, the value watched.
constexpr int kDriverValue = 0;
constexpr int kDriverResult = 1;

// Integer value of parameter i of c; the unset mark when c has no such one.
int IntParameter(Component001* c, int i)
{
    if (i < 0 || i >= c->GetParameterCount()) return Parameter::kUnsetInt;
    bool ok = false;
    return c->GetParameter(i, ok).IntValue;
}

// The text of a file with Windows line ends read as plain ones.
std::string ReadText(std::istream& in)
{
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return WithoutCarriageReturns(buffer.str());
}

// Data lines: whole physical lines.
bool NextLine(const std::string& text, std::size_t& pos, std::string& line)
{
    line.clear();
    if (pos >= text.size()) return false;
    const std::size_t eol = text.find('\n', pos);
    if (eol == std::string::npos) {
        line.assign(text, pos, std::string::npos);
        pos = text.size();
    } else {
        line.assign(text, pos, eol - pos);
        pos = eol + 1;
    }
    return true;
}

bool HasField(const std::string& line)
{
    TokenReader tokens(line);
    std::string field;
    return tokens.Next(field, kFieldSeparators);
}

std::string Clipped(std::string_view text, std::size_t length)
{
    return std::string(text.substr(0, length));
}

}  // namespace

// ---- The batch-input file -----------------------------------------------------

int NRSys001::ParametricRunCount()
{
    runCount_ = 0;
    batchRows_ = 0;
    batchTable_.clear();
    tempDataFailureReported_ = false;

    std::ifstream in;
    if (!batchInputFile_.empty()) in.open(batchInputFile_, std::ios::binary);
    if (!in.is_open()) {
        // A system without a B row makes its one run on its own values: a
        // note. A named file that cannot be read loses the user's batch.
        if (batchInputFile_.empty())
            Log().RaiseWarning(kCountWhere, "No parametric data file: no B row names one, so the system makes one "
                                            "run with the values of its system file");
        else
            Log().RaiseError(kCountWhere, "No parametric data file: " +
                                              FileFailureText("cannot open the batch-input file", batchInputFile_) +
                                              " (named by the B row); one run with the system file's values");
        runCount_ = 1;
    } else {
        try {
            ReadBatchInputFile(in);
        } catch (const std::exception& e) {
            Log().RaiseError(kCountWhere, TryCatchText("reading the batch-input file " + batchInputFile_, e));
        }
    }

    const std::size_t runs = runCount_ > 0 ? static_cast<std::size_t>(runCount_) : 0;
    runTable_.assign(outputVariables_.size() * runs, kUnrecorded);
    statusLetters_.assign(runs, ' ');
    return runCount_;
}

void NRSys001::ReadBatchInputFile(std::istream& in)
{
    const std::string text = ReadText(in);
    // An empty file (or one that cannot be read, such as a folder) gives the
    // one run with the system file's values, as a missing one does; the user
    // who named it expects its runs.
    if (text.find_first_not_of(" \t\n") == std::string::npos) {
        Log().RaiseWarning(kCountWhere, "the batch-input file " + batchInputFile_ +
                                            " is empty or cannot be read; one run with the values of the system file");
        runCount_ = 1;
        return;
    }
    std::size_t pos = 0;
    std::string record;
    NextBangRecord(text, pos, record);  // the title

    int rows = 0;
    for (int n = 0; n < kMaxHeaderRecords && NextBangRecord(text, pos, record); ++n) {
        TokenReader tokens(record);
        std::string key;
        if (!tokens.Next(key, kFieldSeparators)) continue;
        const char k = static_cast<char>(std::toupper(static_cast<unsigned char>(key.front())));
        if (k == 'N') {
            std::string field;
            if (!tokens.Next(field, kFieldSeparators) || !ParseInt(field, rows)) {
                Log().RaiseError(kCountWhere, "wrong number of data lines: " + Clipped(field, 40));
                rows = 0;
            } else if (tokens.Next(field, kFieldSeparators)) {
                // Most likely the '!' that ends the record is missing and the
                // data lines were read into it.
                Log().RaiseWarning(kCountWhere, "fields after the number of data lines are ignored");
            }
            break;
        }
        const std::string_view rest = tokens.Rest();
        switch (k) {
        case 'O':
            outputDefinition_ = Clipped(rest, kMaxDefinitionLength);
            outputDefinitionSet_ = true;
            break;
        case 'I':
            inputDefinition_ = Clipped(rest, kMaxDefinitionLength);
            inputDefinitionSet_ = true;
            break;
        case 'U':
        case 'C':
        case 'R':
        case 'T': {
            const std::size_t i = k == 'U' ? 0 : k == 'C' ? 1 : k == 'R' ? 2 : 3;
            headerTexts_[i] = Clipped(rest, kMaxHeaderTextLength);
            headerTextSet_[i] = true;
            break;
        }
        default:
            break;
        }
    }
    if (rows < 0) {
        Log().RaiseWarning(kCountWhere, "negative number of data lines; none read");
        rows = 0;
    } else if (rows > kMaxBatchRows) {
        Log().RaiseWarning(kCountWhere, "more than " + std::to_string(kMaxBatchRows) +
                                            " data lines; the rest is not read");
        rows = kMaxBatchRows;
    }
    batchRows_ = rows;
    if (batchRows_ > 0 && !batchInputs_.empty())
        batchTable_.assign(static_cast<std::size_t>(batchRows_) * batchInputs_.size(), 0.0);

    if (resume_) {
        std::string skipped;
        for (int n = CountTempDataLines(); n > 0 && NextLine(text, pos, skipped); --n) {
        }
    }

    // The first data line gives run 0, whose values the inputs take at once.
    runCount_ = 1;
    std::string line;
    bool first = true;
    while (NextLine(text, pos, line)) {
        if (!HasField(line)) continue;
        if (first) {
            StoreBatchLine(line, 0);
            first = false;
            continue;
        }
        if (runCount_ >= batchRows_) break;
        StoreBatchLine(line, runCount_);
        ++runCount_;
    }
}

void NRSys001::StoreBatchLine(const std::string& line, int row)
{
    TokenReader tokens(line);
    const std::size_t rows = static_cast<std::size_t>(batchRows_);
    const bool stored = !batchTable_.empty() && row >= 0 && row < batchRows_;
    for (std::size_t i = 0; i < batchInputs_.size(); ++i) {
        Parameter& input = *batchInputs_[i];
        // A missing or unreadable value keeps the previous run's value (for
        // run 0: the value from the system file).
        double x = 0.0;
        if (row > 0 && stored) x = batchTable_[i * rows + static_cast<std::size_t>(row) - 1];
        else x = input.InternalUnit.Convert(input.InputUnit, input.Value);
        std::string field;
        if (tokens.Next(field, kFieldSeparators)) {
            double value = 0.0;
            if (ParseDouble(field, value)) {
                x = value;
            } else {
                Log().RaiseError(kCountWhere, "wrong value \"" + Clipped(field, 40) + "\" of batch input " +
                                                  std::to_string(i) + " in data line " + std::to_string(row + 1));
            }
        }
        if (stored) batchTable_[i * rows + static_cast<std::size_t>(row)] = x;
        if (row == 0) input.Value = input.InputUnit.Convert(input.InternalUnit, x);
    }
}

int NRSys001::CountTempDataLines()
{
    std::ifstream in(tempDataFile_, std::ios::binary);
    if (!in) return 0;
    int count = 0;
    std::string line;
    while (std::getline(in, line)) {
        // A last line without a line end is a row cut off by the interruption.
        if (in.eof()) break;
        // Header lines are written again at every restart of the batch; they
        // are no runs.
        if (line.rfind("Status", 0) == 0) continue;
        ++count;
    }
    return count;
}

// ---- Tables -------------------------------------------------------------------

double NRSys001::GetBatchValue(int input, int row) const
{
    if (input < 0 || row < 0 || row >= batchRows_ || input >= GetBatchInputCount() || batchTable_.empty())
        return kUnrecorded;
    return batchTable_[static_cast<std::size_t>(input) * static_cast<std::size_t>(batchRows_) +
                       static_cast<std::size_t>(row)];
}

double NRSys001::GetRunTableValue(int variable, int run) const
{
    if (variable < 0 || run < 0 || variable >= GetOutputVariableCount() || run >= runCount_) return kUnrecorded;
    const std::size_t at = static_cast<std::size_t>(variable) * static_cast<std::size_t>(runCount_) +
                           static_cast<std::size_t>(run);
    return at < runTable_.size() ? runTable_[at] : kUnrecorded;
}

char NRSys001::GetStatusLetter(int run) const
{
    if (run < 0 || static_cast<std::size_t>(run) >= statusLetters_.size()) return ' ';
    return statusLetters_[static_cast<std::size_t>(run)];
}

// ---- Driver components ----------------------------------------------------------

bool NRSys001::IsDriverComponent(Component001* c)
{
    return c != nullptr && c->GetTypeID() < -199 && IntParameter(c, kDriverOn) == 1;
}

Component001* NRSys001::DriverPartner(Component001* driver, int which, const char* where)
{
    const int id = IntParameter(driver, which);
    Component001* partner = GetComponent(id);
    if (partner == nullptr) {
        Log().RaiseError(where, "driver component " + std::to_string(driver->GetComponentIndex()) +
                                    " names no component of the system: " + std::to_string(id));
    }
    return partner;
}

void NRSys001::PushDriverValue(Component001* driver)
{
    Component001* target = DriverPartner(driver, kDriverTarget, "NRSys001::StartRun");
    if (target == nullptr) return;
    bool ok = false;
    const double v = driver->GetSolvVariable(kDriverValue, ok).Value;
    if (!ok) return;
    const int index = IntParameter(driver, kDriverTargetIndex);
    if (IntParameter(driver, kDriverTargetIsParameter) == 1) {
        Parameter& p = target->GetParameter(index, ok);
        if (!ok) return;
        p.Value = v;
        target->OnRunEvent(0, index, 1);
        if (target->WantsRefresh()) target->OnRunEvent(1, 0, 1);
    } else {
        SolvVariable& x = target->GetSolvVariable(index, ok);
        if (!ok) return;
        x.Value = v;
        x.SetFixed(true);
    }
}

void NRSys001::PullMonitoredValue(Component001* driver)
{
    Component001* monitored = DriverPartner(driver, kDriverMonitored, "NRSys001::FinishRun");
    if (monitored == nullptr) return;
    bool ok = false;
    const SolvVariable& watched = monitored->GetSolvVariable(IntParameter(driver, kDriverMonitoredIndex), ok);
    if (!ok) return;
    SolvVariable& result = driver->GetSolvVariable(kDriverResult, ok);
    if (!ok) return;
    result.Value = watched.Value;
    result.SetFixed(true);
}

// ---- Start and end of a run ---------------------------------------------------

int NRSys001::StartRun(int index)
{
    if (index >= 0) currentRun_ = index;
    else index = currentRun_;
    if (index >= runCount_) return -1;

    const std::size_t runs = static_cast<std::size_t>(runCount_);
    const std::size_t run = static_cast<std::size_t>(index);
    // Tables made before the output variables were known hold nothing yet.
    if (runTable_.size() != outputVariables_.size() * runs)
        runTable_.assign(outputVariables_.size() * runs, kUnrecorded);
    for (std::size_t i = 0; i < outputVariables_.size(); ++i) runTable_[i * runs + run] = kUnrecorded;

    // Run 0 took its values when the file was read.
    if (index > 0 && index < batchRows_ && !batchTable_.empty()) {
        const std::size_t rows = static_cast<std::size_t>(batchRows_);
        for (std::size_t i = 0; i < batchInputs_.size(); ++i) {
            Parameter& input = *batchInputs_[i];
            input.Value = input.InputUnit.Convert(input.InternalUnit, batchTable_[i * rows + run]);
        }
    }
    currentRun_ = index + 1;

    for (int twice = 0; twice < 2; ++twice) {
        PushGivenValues(false);
        for (const auto& c : components_) c->ProcessOutputs();
        for (const auto& t : transfers_) t->ResetPassCounter();
    }

    for (const auto& owned : components_) {
        Component001* c = owned.get();
        if (c->WantsRefresh()) c->OnRunEvent(1, 0, 1);
        if (IsDriverComponent(c)) PushDriverValue(c);
    }
    return 0;
}

void NRSys001::FinishRun(int status)
{
    const char* where = "NRSys001::FinishRun";
    repeatRun_ = false;
    const int run = currentRun_ - 1;
    if (run < 0 || run >= runCount_) {
        // Nothing was started (or the tables were never made): no run to end.
        Log().RaiseError(where, "no run has been started");
        return;
    }

    bool drivers = false;
    for (const auto& owned : components_) {
        Component001* c = owned.get();
        if (!IsDriverComponent(c)) continue;
        PullMonitoredValue(c);
        drivers = true;
    }

    // The outputs of the solve just made are taken before any driver or
    // bisection transfer moves an input towards the next attempt: a row of
    // the output file must pair a run's inputs with its own results. A
    // failed solve that nothing will repeat records nothing and needs none.
    const bool mayRecord = status >= 0 || bisectionTransferCount_ > 0 || drivers;
    int processed = 0;
    std::vector<double> solved;
    if (mayRecord) {
        for (const auto& c : components_) processed += c->ProcessOutputs();
        solved.reserve(outputVariables_.size());
        for (const SolvVariable* v : outputVariables_)
            solved.push_back(v->InternalUnit.Convert(v->InputUnit, v->Value));
    }

    int changes = 0;
    if (bisectionTransferCount_ > 0) {
        for (const auto& t : transfers_)
            if (t->GetDirection() != 0 && t->Bisect()) ++changes;
    }
    for (const auto& owned : components_) {
        Component001* c = owned.get();
        if (IsDriverComponent(c)) changes += c->OnRunEvent(-1, 0, 1);
    }

    const std::size_t runs = static_cast<std::size_t>(runCount_);
    const std::size_t at = static_cast<std::size_t>(run);
    char& letter = statusLetters_[at];
    if (status < 0 && changes > 0) {
        letter = 'W';
    } else if (status < 0) {
        // A failed run is neither recorded nor repeated.
        letter = 'F';
        repeatsOfRun_ = 0;
        if (outputMode_ == 1) AppendTempDataRow(run);
        return;
    } else {
        letter = status > 0 ? 'W' : 'P';
    }

    int requests = 0;
    for (const auto& c : components_) requests += c->GetRepeatRequest();
    bool repeat = changes != 0 || requests != 0;
    if (repeat && repeatsOfRun_ >= maxRunRepeats_) {
        // Drivers or transfers that never settle would hold the batch here
        // for ever: the run is given up as failed.
        Log().RaiseError(where, "run " + std::to_string(run + 1) + " still asks to be repeated after " +
                                    std::to_string(repeatsOfRun_) + " repeats; given up");
        letter = 'F';
        repeat = false;
    }

    if (letter != 'F' && processed == 0) {
        for (std::size_t i = 0; i < solved.size(); ++i) runTable_[i * runs + at] = solved[i];
    }

    if (!repeat && letter != 'F') {
        for (const auto& c : components_) c->CheckSolvedState(run + 1);
    }
    if (repeat) {
        --currentRun_;
        repeatRun_ = true;
        ++repeatsOfRun_;
    } else {
        for (const auto& t : transfers_) {
            if (t->GetDirection() == 0) continue;
            t->ResetPassCounter();
            t->ResetBracket();
        }
        for (const auto& c : components_)
            if (c->GetTypeID() < -199) c->OnRunEvent(-2, 0, 1);
        repeatsOfRun_ = 0;
    }
    if (outputMode_ == 1) AppendTempDataRow(run);
}

void NRSys001::AppendTempDataRow(int run)
{
    errno = 0;
    std::ofstream out(tempDataFile_, std::ios::app);
    if (!out) {
        // Once per batch: every later run would fail alike.
        if (!tempDataFailureReported_)
            Log().RaiseWarning("NRSys001::FinishRun",
                               FileFailureText("cannot append to the temp-data file", tempDataFile_) +
                                   "; its rows are lost");
        tempDataFailureReported_ = true;
        return;
    }
    if (run == 0 && runCount_ > 1) {
        out << "Status\t";
        for (const SolvVariable* v : outputVariables_) out << v->Owner << ':' << v->Key << '\t';
        out << '\n';
    }
    out << GetStatusLetter(run) << '\t';
    for (int i = 0; i < GetOutputVariableCount(); ++i) out << GetRunTableValue(i, run) << '\t';
    out << '\n';
}

// ---- Inputs set from outside ------------------------------------------------------

int NRSys001::SetInputValue(int component, int isParameter, int index, double value)
{
    Component001* c = GetComponent(component);
    if (c == nullptr) {
        Log().RaiseError("NRSys001::SetInputValue", "no such a component: " + std::to_string(component));
        return -1;
    }
    bool ok = false;
    if (isParameter == 1) {
        Parameter& p = c->GetParameter(index, ok);
        if (!ok) return -1;
        p.Value = value;
        return 0;
    }
    SolvVariable& v = c->GetSolvVariable(index, ok);
    if (!ok) return -1;
    if (v.Fixed) v.Value = value;
    return 0;
}
