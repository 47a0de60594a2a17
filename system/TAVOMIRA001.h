#pragma once
// TAVOMIRA001: one simulated system: its own error log, its network and the
// run driver's arrays and settings.
//
// Life of a system object:
//   GetSystemCtrl(control file)  reads the control file and builds the system
//   AllocateSolvingSpace()       numbers the unknowns, first guesses, arrays
//   BatchSolve()                 every batch run (SingleSolve each)
//   PrintResults()               the output file
//   FreeSolvingSpace()
//
// The control file: a title up to the first '!', then control texts, each
// up to the next '!' (the rest of that line is a comment). A text is split
// at ',', tab and line ends (not at blanks) into a keyword and its argument;
// keywords are recognised by their beginning:
//   REFR name [n]        refrigerant (n 1, the default: table-backed object,
//                        else the outside-library object)
//   INFILE name          the system file (default "hpdata.dat")
//   OUTFILE name         the output file (default "Out.xls")
//   OUTFORM n            1 resume an interrupted batch, 2 one item per line
//   TEMPFILE name [n]    temp-data file; n 1 writes a row after every run
//   GUESSROOT root       guess files root+number+".dat" (default "Guess")
//   DETAILS x            the components print their details after the batch
//   DEBUG x              residual, partial and guess tables while solving
//   C... type            a component type for the template, when there is
//                        no system file yet
//   G... n               guess option (3: no commits during the passes)
//   N... x               nothing (a note)

#include <memory>
#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "network/NRSys001.h"
#include "system/RunSteps.h"

class TAVOMIRA001 {
public:
    static constexpr int kMaxTemplateTypes = 250;
    static constexpr std::size_t kMaxControlText = 999;
    static constexpr std::size_t kMaxSystemFileName = 249;

    TAVOMIRA001();
    ~TAVOMIRA001();
    TAVOMIRA001(const TAVOMIRA001&) = delete;
    TAVOMIRA001& operator=(const TAVOMIRA001&) = delete;

    // ---- Control file and build
    // 0, or a negative sum of failures. Nothing is read once built.
    int GetSystemCtrl(const std::string& name);
    // 0 or -1 (a bad token after the last note token).
    int ParseCtrlLine(const std::string& text);
    int GetSystemConfig();

    // ---- Run driver
    int AllocateSolvingSpace();
    int BatchSolve();
    // 0 success, 1 warning, -1 failure.
    int SingleSolve();
    void PrintResults();
    void FreeSolvingSpace();
    // Residuals (mode 1) and Jacobian (mode 2) of the full system for NRSolve;
    // `user` is the network.
    static void FullSystemCallback(int* n, const double* x, double* F, double* J, int* ldJ, int* mode, void* user,
                                   int* status);

    // ---- Access
    ErrLog& GetLog() { return log_; }
    // A rebuild after a failed build replaces the network: take it anew
    // after GetSystemCtrl.
    NRSys001& GetNetwork() { return *network_; }
    bool IsBuilt() const { return built_; }
    bool IsSolvable() const { return solvable_; }
    bool IsAllocated() const { return allocated_; }
    bool IsReducedReady() const { return state_.reducedReady; }
    bool IsReducedFirst() const { return state_.reducedFirst; }
    int GetDetailsFlag() const { return details_; }
    int GetRunCount() const { return state_.runCount; }
    int GetLastTryCount() const { return state_.lastTryCount; }
    int GetUnknownCount() const { return state_.n; }
    int GetReducedUnknownCount() const { return m_; }
    double GetTolerance() const { return state_.tolerance; }
    int GetMaxPasses() const { return state_.maxPasses; }
    const std::vector<int>& GetTemplateTypes() const { return templateTypes_; }
    bool HasSystemFile() const { return systemFileFound_; }
    // The control file named no system file but listed component types, and
    // their template "ComponentsTemplate.xls" was written: what the user
    // asked for, not a failed run.
    bool WroteTemplate() const { return templateWritten_; }
    const std::string& GetSystemFileName() const { return systemFile_; }
    const RunState& GetRunState() const { return state_; }
    // Tests: solve runs through these steps instead of the network's own.
    void SetRunSteps(RunSteps* steps) { scriptedSteps_ = steps; }

private:
    // A fresh network and control settings for a build after a failed one.
    void ResetForRebuild();
    // Full-model bounds into the driver's arrays; the reduced ones too when
    // the reduced model is ready.
    void CopyAllBounds();

    ErrLog log_;
    std::unique_ptr<NRSys001> network_;
    RunState state_;
    int m_ = 0;
    bool solvable_ = false;
    bool built_ = false;
    bool buildAttempted_ = false;
    bool allocated_ = false;
    int details_ = 0;
    std::vector<double> reducedX_;
    std::vector<double> reducedBackup_;
    std::vector<double> reducedUpper_;
    std::vector<double> reducedLower_;
    std::vector<double> reducedF_;
    std::vector<double> reducedJ_;
    std::vector<int> templateTypes_;
    bool templateWritten_ = false;
    bool systemFileFound_ = false;
    std::string systemFile_ = "hpdata.dat";
    RunSteps* scriptedSteps_ = nullptr;
};
