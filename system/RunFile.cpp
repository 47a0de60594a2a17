// The run-file interpreter: a chain of systems, the block table gathered
// from their runs, sums of chosen variables and seasonal ratings.

#include "system/RunFile.h"

#include <array>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "base/ErrLog.h"
#include "base/FileFailures.h"
#include "base/ResidualVector.h"
#include "base/TokenReader.h"
#include "network/NRSys001.h"
#include "system/ControlFile.h"
#include "system/TAVOMIRA001.h"
#include "platform/rating/Rating.h"

namespace {

// Reads a run file as lines ended by '!' and applies them in order to a chain of up to ten
// systems. Control lines configure the system in hand, and SYSEND solves it on the spot. PATCH and
// SUM then read systems that have finished, while OBJECT hands the shared block table and its own
// inputs to a rating routine. Order therefore matters: FORMAT has to size the table before PATCH
// can fill it, and PATCH or SUM must follow the SYSEND of the system it names. One status is
// shared by all commands, and its value after the last line decides whether the result files are
// written.
constexpr const char* kWhere = "ExecuteRunFile";
// Newline is a separator because a line runs up to its '!' and may span several physical lines. A
// blank is not one, so it stays inside a token.
constexpr std::string_view kSeparators = ",;\t!\n";
constexpr int kMaxSystems = 10;
constexpr int kMaxEntries = 10;
constexpr std::size_t kMaxLineLength = 999;
// Lies outside the kinds 1 to 8 that NormwiseRate accepts, so it can mark that no OBJECT line has
// given a kind yet.
constexpr int kUnsetKind = -10000;
// Fill value of a new block table; a cell that no PATCH overwrites is printed with it.
constexpr double kBlockStart = 1000.0;
// Largest block table a FORMAT line may ask for (rows x columns doubles).
constexpr long long kMaxBlockEntries = 10'000'000;
constexpr const char* kSeparatorLine = "-------------";

// Lines of the run file: the text up to each '!' (newlines included) and the
// rest of that physical line as its comment.
class LineSource {
public:
    explicit LineSource(const std::string& text)
    {
        data_.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Drops the carriage return of a CR LF pair, or one that ends the text, since the file
            // is read in binary mode. Any other carriage return is kept as data.
            if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] == '\n')) continue;
            data_ += text[i];
        }
    }

    // Returns false only when the text is used up, so an empty line still counts as read. For
    // "A,1\nB,2 ! note\nC" the first call gives "A,1\nB,2 " and skips " note"; the second finds no
    // '!' and gives "C".
    bool Next(std::string& line)
    {
        line.clear();
        if (pos_ >= data_.size()) return false;
        const std::size_t bang = data_.find('!', pos_);
        if (bang == std::string::npos) {
            line.assign(data_, pos_, std::string::npos);
            pos_ = data_.size();
            return true;
        }
        line.assign(data_, pos_, bang - pos_);
        const std::size_t eol = data_.find('\n', bang + 1);
        pos_ = eol == std::string::npos ? data_.size() : eol + 1;
        return true;
    }

private:
    std::string data_;
    std::size_t pos_ = 0;
};

// Tests a prefix, not the whole token: "SYSBGN1" starts a block too. A token shorter than the key
// never matches.
bool StartsWith(const std::string& token, std::string_view key)
{
    return token.compare(0, key.size(), key) == 0;
}

struct NamedValue {
    std::string Name;
    double Value = 0.0;
};

// A list of at most ten entries; an eleventh replaces the tenth.
NamedValue& AddEntry(std::vector<NamedValue>& list, const std::string& name, ErrLog& log)
{
    // The returned reference points into the vector, so it must be used before the next entry is
    // added. A replaced tenth entry loses its name and its value.
    if (static_cast<int>(list.size()) >= kMaxEntries) {
        log.RaiseWarning(kWhere, "more than 10 entries of a kind: " + name + " replaces " + list.back().Name);
        list.back() = NamedValue{name, 0.0};
    } else {
        list.push_back(NamedValue{name, 0.0});
    }
    return list.back();
}

// Holds the state that the lines of one run file build up. Run is meant for one call per object,
// as nothing resets the counters, lists and status between calls.
class RunFileInterpreter {
public:
    RunFileInterpreter(const std::string& installFolder, const RunFileSystemMaker& maker) : folder_(installFolder)
    {
        // All ten systems exist from the start, so Current() has one to return even for control
        // lines ahead of the first block. The maker must not return null, as its results are
        // dereferenced unchecked.
        for (int k = 0; k < kMaxSystems; ++k) {
            systems_[static_cast<std::size_t>(k)] = maker();
            tokens_[static_cast<std::size_t>(k)] = std::make_unique<RunToken>();
        }
    }

    ~RunFileInterpreter()
    {
        for (int k = 0; k < ran_; ++k) systems_[static_cast<std::size_t>(k)]->FreeSolvingSpace();
        // Members are destroyed in reverse order of declaration, which would delete the tokens
        // before the systems whose networks were given raw pointers to them. Resetting the systems
        // here keeps the tokens alive until the networks are gone.
        for (auto& s : systems_) s.reset();
    }

    int Run(const std::string& runFile)
    {
        if (runFile.empty()) {
            FailRead("no run file named");
            return status_;
        }
        std::string text;
        try {
            std::ifstream in(runFile, std::ios::binary);
            // On some platforms a directory opens as a stream, hence the separate test. It can
            // throw, which the catch below turns into a read failure.
            if (!in || std::filesystem::is_directory(runFile)) {
                FailRead("cannot open the run file " + runFile);
                return status_;
            }
            std::ostringstream all;
            all << in.rdbuf();
            text = all.str();
        } catch (const std::exception& e) {
            HXErrLog.RaiseError(kWhere, TryCatchText("reading the run file " + runFile, e));
            FailRead("cannot read the run file " + runFile);
            return status_;
        }

        LineSource lines(text);
        std::string line;
        lines.Next(line);  // title
        while (lines.Next(line)) {
            // The count includes the newlines of a line that spans several physical ones: 999
            // characters pass, 1000 do not. The refused line is skipped and reading goes on, so
            // later lines still report their own errors.
            if (line.size() > kMaxLineLength) {
                Raise("a line of more than 999 characters before its '!'");
                status_ = -1;
                continue;
            }
            Apply(line);
        }
        for (const std::string& line : unclaimed_)
            Raise("the line " + QuotedControlText(line) + " after the last block is no block command; " +
                      "no system takes it",
                  true);
        WriteResults();
        return status_;
    }

private:
    RunFileSystem& Current() { return *systems_[static_cast<std::size_t>(Index())]; }
    // The system the next block configures: the count of finished systems,
    // system 9 again after ten blocks.
    int Index() const { return ran_ < kMaxSystems ? ran_ : kMaxSystems - 1; }

    // Rows of the file's own lines go to the log of the system in hand: the
    // last one that ran, or the one being configured.
    ErrLog& Log()
    {
        // Between blocks the system in hand is the one just finished, so rows about a PATCH or SUM
        // land in its log. Once SYSBGN has opened the next block, Current() takes over.
        ErrLog& log = ran_ > 0 && !blockOpen_ ? systems_[static_cast<std::size_t>(ran_ - 1)]->GetLog()
                                              : Current().GetLog();
        // Before the first block no system log has a file yet.
        return log.GetFileName().empty() ? HXErrLog : log;
    }

    // An error row of the file's own lines; on the console as well while no
    // log file is open (before the first block, or for a system whose block
    // has no SYSBGN), where the row alone would be lost.
    void Raise(const std::string& message, bool warning = false)
    {
        ErrLog& log = Log();
        if (warning) log.RaiseWarning(kWhere, message);
        else log.RaiseError(kWhere, message);
        if (log.GetFileName().empty()) std::cout << message << "\n";
    }

    void FailRead(const std::string& message)
    {
        status_ = -1;
        HXErrLog.RaiseError(kWhere, message);
        std::cout << message << "\n";
    }

    // Only the first token picks the command, and the reader passes on what is left of the line. A
    // control line is handed over whole instead, since the system parses it from its start. Lines
    // without a token are ignored.
    void Apply(const std::string& line)
    {
        TokenReader tokens(line);
        std::string first;
        if (!tokens.Next(first, kSeparators)) return;
        if (StartsWith(first, "SYSBGN")) {
            StartBlock();
        } else if (StartsWith(first, "SYSEND")) {
            EndBlock();
        } else if (StartsWith(first, "FORMAT")) {
            Format(tokens);
        } else if (StartsWith(first, "PATCH")) {
            Patch(tokens);
        } else if (StartsWith(first, "SUM")) {
            Sum(tokens);
        } else if (StartsWith(first, "OBJECT")) {
            Object(tokens);
        } else if (StartsWith(first, "TRANSFER")) {
            // Transfers between systems are not made by run files.
        } else {
            ControlLine(line);
        }
    }

    // Any other line is a control line of the system the next block (or the
    // open one) configures. Outside a block nothing else would tell the user
    // that a line was refused, or that no block followed to take it.
    void ControlLine(const std::string& line)
    {
        const int r = Current().ParseCtrlLine(line);
        status_ += r;
        if (blockOpen_) return;
        if (r != 0)
            Raise("the line " + QuotedControlText(line) +
                  " outside a block is refused: no block command and no valid control line");
        else
            unclaimed_.push_back(line);
    }

    void StartBlock()
    {
        const int i = Index();
        RunFileSystem& s = Current();
        // Folder, token and log file are set before the block's own control lines arrive, so that
        // rows those lines cause reach this system's file.
        s.GetNetwork().SetInstallFolder(folder_.substr(0, NRSys001::kMaxFileNameLength));
        s.GetNetwork().SetRunToken(tokens_[static_cast<std::size_t>(i)].get());
        const std::string name = "SysErrLog" + std::to_string(i) + ".htm";
        std::cout << "try openning an error file:\t" << name << "\n";
        s.GetLog().SetFile(name);
        s.GetLog().PrintOn();
        std::cout << "error file established:\t" << name << "\n";
        blockOpen_ = true;
        // Control lines between the blocks configured this one.
        unclaimed_.clear();
    }

    void EndBlock()
    {
        // Checked while blockOpen_ still tells whether a SYSBGN came first. The row does not stop
        // the block: the system is configured and solved all the same.
        if (!blockOpen_ && ran_ < kMaxSystems)
            Raise("SYSEND without SYSBGN: system " + std::to_string(ran_) + " runs without its log file SysErrLog" +
                  std::to_string(ran_) + ".htm");
        blockOpen_ = false;
        unclaimed_.clear();
        if (ran_ >= kMaxSystems) {
            // An eleventh block: system 9 has run already.
            Current().GetLog().RaiseError(kWhere, "more than 10 systems in the run file");
            status_ = -1;
            return;
        }
        RunFileSystem& s = Current();
        if (s.GetSystemConfig() != 0) {
            status_ = -1;
        } else {
            // Only a zero result lets the batch run. The batch itself returns nothing, so a run in
            // it that fails to converge does not change status_.
            status_ = s.AllocateSolvingSpace();
            if (status_ == 0) {
                s.BatchSolve();
                s.PrintResults();
            }
        }
        // Counts the system even when its configuration or allocation failed, so system numbers
        // keep following the order of the blocks: the second block is system 1 whatever became of
        // the first.
        ++ran_;
    }

    void Format(TokenReader& tokens)
    {
        int rows = 0;
        int columns = 0;
        std::string field;
        if (tokens.Next(field, kSeparators) && !ParseInt(field, rows)) rows = 0;
        if (tokens.Next(field, kSeparators) && !ParseInt(field, columns)) columns = 0;
        // A missing, unreadable or non-positive size leaves the earlier table, if there is one, as
        // it was.
        if (rows <= 0 || columns <= 0) return;
        // Widened before multiplying, because 100000 x 100000 would overflow an int. A table of
        // 1000 x 10000 just fits the limit.
        if (static_cast<long long>(rows) * columns > kMaxBlockEntries) {
            Raise("block table of " + std::to_string(rows) + " x " + std::to_string(columns) +
                  " entries is too large");
            status_ = -1;
            return;
        }
        rows_ = rows;
        columns_ = columns;
        block_.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), kBlockStart);
        letters_.assign(static_cast<std::size_t>(rows), 'F');
    }

    // A system that has run, named by a token; -1 after an error row.
    int RanSystem(int s, const char* what)
    {
        // After two blocks, systems 0 and 1 are accepted. A system whose block is still open is
        // not counted yet.
        if (s >= 0 && s < ran_) return s;
        Raise(std::string(what) + " names system " + std::to_string(s) + ", which has not run");
        status_ = -1;
        return -1;
    }

    void Patch(TokenReader& tokens)
    {
        // The default is beyond the ten systems, so a missing or unreadable number is refused by
        // RanSystem just like a wrong one.
        int s = 1000;
        std::string field;
        if (tokens.Next(field, kSeparators) && !ParseInt(field, s)) s = 1000;
        if (RanSystem(s, "PATCH") < 0) return;
        NRSys001& network = systems_[static_cast<std::size_t>(s)]->GetNetwork();
        // The call below reports through status_, so the earlier value tells whether this PATCH
        // failed or an earlier line did; only the former gets a row here. Runs are stacked: if
        // system 0 has 3 runs, the next PATCH starts at row 3.
        const int before = status_;
        network.PrintBlockSubsetFile(offset_, rows_, columns_, false, 0.0, 0.0, -2, letters_, block_, status_);
        if (before == 0 && status_ != 0)
            Raise("PATCH " + std::to_string(s) + ": the block table of " + std::to_string(rows_) +
                  " rows cannot take its runs from row " + std::to_string(offset_) + " on");
        // The run count stored by the batch: asking the network to count its
        // runs again would read the batch file anew and wipe its run table.
        if (status_ == 0) offset_ += network.GetRunCount();
    }

    // Adds the present values of variables, each named by system, component and variable number:
    // "SUM,total,0,2,5,1,2,5" adds variable 5 of component 2 in system 0 to its counterpart in
    // system 1. With a failure already pending, no group is read.
    void Sum(TokenReader& tokens)
    {
        std::string name;
        tokens.Next(name, kSeparators);
        double sum = 0.0;
        std::string field;
        while (status_ == 0 && tokens.Next(field, kSeparators)) {
            int group[3] = {0, 0, 0};
            // The loop head has taken the first number of the group. A line may end there, which
            // completes the sum, but not inside a group.
            bool complete = ParseInt(field, group[0]);
            for (int k = 1; complete && k < 3; ++k)
                complete = tokens.Next(field, kSeparators) && ParseInt(field, group[k]);
            if (!complete) {
                Raise("SUM " + name + ": a group of system, component and variable is incomplete");
                status_ = -1;
                break;
            }
            if (RanSystem(group[0], "SUM") < 0) break;
            NRSys001& network = systems_[static_cast<std::size_t>(group[0])]->GetNetwork();
            Component001* c = network.GetComponent(group[1]);
            if (c == nullptr) {
                Raise("SUM " + name + ": system " + std::to_string(group[0]) + " has no component " +
                      std::to_string(group[1]));
                status_ = -1;
                break;
            }
            bool ok = false;
            // A reference comes back even when the variable does not exist, so ok must be tested
            // before Value is read.
            const SolvVariable& v = c->GetSolvVariable(group[2], ok);
            if (!ok) {
                Raise("SUM " + name + ": component " + std::to_string(group[1]) + " of system " +
                      std::to_string(group[0]) + " has no variable " + std::to_string(group[2]));
                status_ = -1;
                break;
            }
            sum += v.Value;
        }
        // Reached after a failed group as well; the entry then holds the sum so far, and its
        // presence lets WriteResults name PostOuts.xls among the withheld files.
        AddEntry(sums_, name, Log()).Value = sum;
    }

    // Kind and inputs persist from one OBJECT line to the next, and a line overwrites only the
    // fields it gives. After inputs 10 and 20, a line with the single input 15 is rated with 15
    // and 20.
    void Object(TokenReader& tokens)
    {
        std::string name;
        tokens.Next(name, kSeparators);
        std::string field;
        if (tokens.Next(field, kSeparators)) {
            int kind = 0;
            if (ParseInt(field, kind)) {
                kind_ = kind;
            } else {
                Raise("OBJECT " + name + ": the kind " + field + " is no number");
                status_ = -1;
            }
        }
        for (int k = 0; k < MIRA_RATING_INPUT_COUNT && tokens.Next(field, kSeparators); ++k) {
            double value = 0.0;
            if (!ParseDouble(field, value)) {
                Raise("OBJECT " + name + ": input " + std::to_string(k + 1) + " (" + field + ") is no number");
                status_ = -1;
                break;
            }
            inputs_[static_cast<std::size_t>(k)] = value;
        }
        NamedValue& entry = AddEntry(objects_, name, Log());
        entry.Value = 0.0;
        // Without a kind, or with a failure pending, the entry stays at zero and no rating is
        // made. The block pointer is null when no FORMAT line has made a table.
        if (kind_ != kUnsetKind && status_ == 0)
            status_ = NormwiseRate(kind_, rows_, columns_, inputs_.data(), block_.empty() ? nullptr : block_.data(),
                                   entry.Value, Log());
    }

    void WriteResults()
    {
        if (status_ != 0) {
            // Say which result files the failure withholds.
            std::string withheld;
            if (rows_ > 0 && columns_ > 0) withheld = "BlockOut.xls";
            if (!sums_.empty() || !objects_.empty())
                withheld += withheld.empty() ? "PostOuts.xls" : " and PostOuts.xls";
            if (!withheld.empty()) {
                const std::string message = withheld + " not written: a line of the run file failed (status " +
                                            std::to_string(status_) + ")";
                // Written to the log directly because Raise prints only while no log file is open,
                // and this message goes to the console in either case.
                Log().RaiseError(kWhere, message);
                std::cout << message << "\n";
            }
            return;
        }
        if (rows_ > 0 && columns_ > 0) {
            std::ofstream out("BlockOut.xls");
            for (int r = 0; r < rows_; ++r) {
                out << letters_[static_cast<std::size_t>(r)] << '\t';
                // The table is stored column by column: with 3 rows, row 1 of column 1 is at 1 + 1
                // * 3 = 4.
                for (int c = 0; c < columns_; ++c)
                    out << block_[static_cast<std::size_t>(r) + static_cast<std::size_t>(c) * static_cast<std::size_t>(rows_)]
                        << '\t';
                out << '\n';
            }
            out << kSeparatorLine << '\n';
            for (const NamedValue& e : sums_) out << e.Name << '\t' << e.Value << '\n';
            out << kSeparatorLine << '\n';
            for (const NamedValue& e : objects_) out << e.Name << '\t' << e.Value << '\n';
            out << kSeparatorLine << '\n';
            if (!out) Raise("cannot write BlockOut.xls");
        }
        if (!sums_.empty() || !objects_.empty()) {
            std::ofstream out("PostOuts.xls");
            for (const NamedValue& e : sums_) out << e.Name << '\n' << e.Value << '\n';
            for (const NamedValue& e : objects_) out << e.Name << '\n' << e.Value << '\n';
            if (!out) Raise("cannot write PostOuts.xls");
        }
    }

    std::string folder_;
    std::array<std::unique_ptr<RunFileSystem>, kMaxSystems> systems_;
    // Owned here; the networks get only raw pointers.
    std::array<std::unique_ptr<RunToken>, kMaxSystems> tokens_;
    // Number of finished blocks, at most ten, and also the index of the next system to configure.
    int ran_ = 0;
    bool blockOpen_ = false;
    int status_ = 0;

    int rows_ = 0;
    int columns_ = 0;
    std::vector<double> block_;
    std::vector<char> letters_;
    // Table row where the next PATCH starts.
    int offset_ = 0;

    // Control lines read outside a block since the last SYSBGN or SYSEND.
    std::vector<std::string> unclaimed_;

    std::vector<NamedValue> sums_;
    std::vector<NamedValue> objects_;
    std::array<double, MIRA_RATING_INPUT_COUNT> inputs_{};
    int kind_ = kUnsetKind;
};

// The engine's system object as a system of the run file.
class SystemObject final : public RunFileSystem {
public:
    ErrLog& GetLog() override { return system_.GetLog(); }
    // Taken anew at every call: a rebuild replaces the network.
    NRSys001& GetNetwork() override { return system_.GetNetwork(); }
    int ParseCtrlLine(const std::string& text) override { return system_.ParseCtrlLine(text); }
    int GetSystemConfig() override { return system_.GetSystemConfig(); }
    int AllocateSolvingSpace() override { return system_.AllocateSolvingSpace(); }
    void BatchSolve() override { system_.BatchSolve(); }
    void PrintResults() override { system_.PrintResults(); }
    void FreeSolvingSpace() override { system_.FreeSolvingSpace(); }

private:
    TAVOMIRA001 system_;
};

}  // namespace

int ExecuteRunFile(const std::string& runFile, const std::string& installFolder)
{
    // The maker is called for each of the ten places, whether or not the file has a block for it.
    return ExecuteRunFile(runFile, installFolder, [] { return std::make_unique<SystemObject>(); });
}

int ExecuteRunFile(const std::string& runFile, const std::string& installFolder, const RunFileSystemMaker& maker)
{
    RunFileInterpreter interpreter(installFolder, maker);
    return interpreter.Run(runFile);
}

int NormwiseRate(int kind, int rows, int columns, const double* inputs, const double* block, double& result,
                 ErrLog& log)
{
    // Kinds outside 1 to 8 keep this status and leave result untouched. For the others result is
    // zeroed first, and the routine reports through the status pointer.
    int status = MIRA_RATING_UNSUPPORTED_KIND;
    if (kind >= 1 && kind <= 8) {
        result = 0.0;
        status = MIRA_RATING_OK;
        CAL210240(&kind, &rows, &columns, inputs, block, &result, &status);
    }
    if (status != MIRA_RATING_OK)
        log.RaiseError("NormwiseRate", "rating kind " + std::to_string(kind) + ": " + RatingStatusText(status));
    return status;
}
