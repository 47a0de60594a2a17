#pragma once
// Component tests run their system files the way MiraSys's control-file
// mode does: the control file of the working folder, the install folder of
// TAVOMIRA, a run token, the build, the solving space, every batch run and
// the output file.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/ResidualVector.h"
#include "system/TAVOMIRA001.h"

namespace comptest {

// A path below the source tree (the folder above tests/).
std::filesystem::path SourcePath(const std::string& relative);

// Copies every file of a source folder (an example) into `to`.
void CopyFolder(const std::filesystem::path& from, const std::filesystem::path& to);

// The data rows of an output file ("Out.xls") by column title ("1:MR"),
// one map per run.
std::vector<std::map<std::string, std::string>> OutputRows(const std::string& text);

// Writes "SystemConfig.dat" into the working folder: the refrigerant (table
// set, none when empty), the system file and "Out.xls".
void WriteControlFile(const std::string& systemFile, const std::string& refrigerant);

// Sets the value field of V record `index` of component `component` in the
// text of a system file (tab-separated C and V records, the value seventh);
// false when the file has no such record or the record gives no value.
bool SetSystemValue(std::string& text, int component, int index, double value);

struct SystemRun {
    int Built = -1;         // GetSystemCtrl
    int Allocated = -1;     // AllocateSolvingSpace
    std::string Status;     // one letter per run: P, W or F
    double WorstResidual = 0.0;  // largest |residual / scale| after the last run
    // The driver's own recorded-state check of the last run's state, at the
    // tolerance its last solve met.
    NRSys001::StateCheck Recorded;
};

class SystemRunner {
public:
    SystemRunner();
    // The network before the build (test fluid makers and the like).
    NRSys001& Network() { return system_->GetNetwork(); }
    // Runs "SystemConfig.dat" of the working folder.
    SystemRun Run();
    TAVOMIRA001& System() { return *system_; }
    // Value of variable `index` of component `component` (-99999 when absent).
    double Value(int component, int index);

private:
    std::unique_ptr<RunToken> token_;
    std::unique_ptr<TAVOMIRA001> system_;
};

}  // namespace comptest
