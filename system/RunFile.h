#pragma once
// Run files: up to ten systems solved one after the other in one execution,
// their results gathered into a block table and rated.
//
// The file is read as lines: the text up to each '!' is a line, the rest of
// that physical line its comment; the first line is a title. A line's tokens
// are separated by , ; tab ! and newline, and its first token selects what it
// does (by its beginning):
//   SYSBGN                       starts the block of the next system (log
//                                "SysErrLog<i>.htm")
//   SYSEND                       builds the system, solves its batch and
//                                writes its output files
//   FORMAT rows columns          a new block table, every entry 1000 and
//                                every row's letter 'F'
//   PATCH system                 copies the output columns of the system's
//                                runs into the block table (block subset
//                                file), from the current row offset on
//   SUM name {system comp var}   the sum of solving variables (internal units)
//   OBJECT name kind inputs...   a seasonal rating of the block table
//   TRANSFER ...                 ignored
//   anything else                a control line of the current system
// After the file: "BlockOut.xls" (block table, sums, ratings) and
// "PostOuts.xls" (sums and ratings), only when every step succeeded.

#include <functional>
#include <memory>
#include <string>

class ErrLog;
class NRSys001;

// What the run file needs of a system object.
class RunFileSystem {
public:
    virtual ~RunFileSystem() = default;
    virtual ErrLog& GetLog() = 0;
    virtual NRSys001& GetNetwork() = 0;
    // One control text; 0 or -1.
    virtual int ParseCtrlLine(const std::string& text) = 0;
    // Builds the system from its system file; 0 or negative.
    virtual int GetSystemConfig() = 0;
    virtual int AllocateSolvingSpace() = 0;
    virtual void BatchSolve() = 0;
    virtual void PrintResults() = 0;
    virtual void FreeSolvingSpace() = 0;
};

using RunFileSystemMaker = std::function<std::unique_ptr<RunFileSystem>()>;

// Reads and executes the run file with the engine's system objects; the
// final status (0 when every step succeeded and the result files were
// written, negative otherwise).
int ExecuteRunFile(const std::string& runFile, const std::string& installFolder);
// The same with system objects made by `maker`.
int ExecuteRunFile(const std::string& runFile, const std::string& installFolder, const RunFileSystemMaker& maker);

// Rates the block table with the rating library (CAL210240). Kinds outside
// 1 to 8 are refused without calling it. `result` is 0 unless the rating
// succeeds; the library's status (0 on success) is returned, and a failure
// gets a row on `log`.
int NormwiseRate(int kind, int rows, int columns, const double* inputs, const double* block, double& result,
                 ErrLog& log);
