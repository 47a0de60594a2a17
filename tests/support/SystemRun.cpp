/*
 * Runs a complete system calculation from the working folder and returns what the tests compare.
 * CopyFolder, SetSystemValue and WriteControlFile prepare the input; a SystemRunner then builds
 * from SystemConfig.dat, solves the batch and prints the results, and OutputRows turns the output
 * text into maps. The control file, output file and log are named without a folder, so the working
 * folder must be set before these are used. The runner still owns its network after Run, which
 * lets Value read variables afterwards.
 */
#include "tests/support/SystemRun.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "base/InstallFolder.h"
#include "tests/support/TestSupport.h"

namespace comptest {

std::filesystem::path SourcePath(const std::string& relative)
{
    // Three steps up from tests/fixtures/components: to fixtures, to tests, to the source tree.
    // parent_path only edits the text of the path, so the components folder need not exist.
    return miratest::Fixture("components").parent_path().parent_path().parent_path() / relative;
}

void CopyFolder(const std::filesystem::path& from, const std::filesystem::path& to)
{
    // Subfolders are skipped. copy_file without options throws when `to` already holds a file of
    // that name.
    for (const auto& entry : std::filesystem::directory_iterator(from))
        if (entry.is_regular_file()) std::filesystem::copy_file(entry.path(), to / entry.path().filename());
}

namespace {
std::vector<std::string> Cells(const std::string& line)
{
    std::vector<std::string> cells;
    std::istringstream in(line);
    // Empty cells between tabs are kept so that columns stay aligned, but an empty cell after a
    // final tab is dropped: "a\t\tb" gives three cells, "a\t" gives one.
    for (std::string cell; std::getline(in, cell, '\t');) cells.push_back(cell);
    return cells;
}
}  // namespace

std::vector<std::map<std::string, std::string>> OutputRows(const std::string& text)
{
    std::vector<std::map<std::string, std::string>> rows;
    std::vector<std::string> titles;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '!') continue;
        const std::vector<std::string> cells = Cells(line);
        // A further title line replaces the titles, so later rows are keyed by the headings
        // nearest above them.
        if (line.rfind("Status", 0) == 0) {
            titles = cells;
            continue;
        }
        std::map<std::string, std::string> row;
        // Stops at the shorter of the two lists: a short row lacks its last titles, and cells
        // beyond the titles are ignored.
        for (std::size_t i = 0; i < cells.size() && i < titles.size(); ++i) row[titles[i]] = cells[i];
        rows.push_back(row);
    }
    return rows;
}

void WriteControlFile(const std::string& systemFile, const std::string& refrigerant)
{
    std::ofstream out("SystemConfig.dat", std::ios::binary);
    out << "component system !\n";
    if (!refrigerant.empty()) out << "REFR, " << refrigerant << " !\n";
    out << "INFILE, " << systemFile << " !\nOUTFILE, Out.xls !\n";
}

bool SetSystemValue(std::string& text, int component, int index, double value)
{
    std::istringstream in(text);
    std::string out, line;
    // V records carry no component number; they belong to the last C record above them. Until the
    // first C record, -1 matches no real component.
    int current = -1;
    bool set = false;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream fields(line);
        for (std::string x; std::getline(fields, x, '\t');) f.push_back(x);
        if (f.size() > 1 && f[0] == "C") current = std::atoi(f[1].c_str());
        if (current == component && f.size() > 6 && f[0] == "V" && f[1] == std::to_string(index) &&
            f[6] != "!") {
            std::ostringstream v;
            v.precision(12);
            v << value;
            f[6] = v.str();
            line.clear();
            // The line is joined again from its fields, so the other columns keep their places.
            // For index 5 and value 1.5, a record "V", "5", ... gets "1.5" as its seventh field.
            for (std::size_t i = 0; i < f.size(); ++i) line += (i ? "\t" : "") + f[i];
            set = true;
        }
        out += line + "\n";
    }
    text = out;
    return set;
}

// The network holds a raw pointer to the token. token_ is declared before system_ and is therefore
// destroyed after it, so the pointer stays valid for the system's whole life.
SystemRunner::SystemRunner() : token_(std::make_unique<RunToken>()), system_(std::make_unique<TAVOMIRA001>())
{
    system_->GetNetwork().SetInstallFolder(ReadInstallFolder().substr(0, NRSys001::kMaxFileNameLength));
    system_->GetNetwork().SetRunToken(token_.get());
    system_->GetLog().SetFile("SysErrLog.htm");
    system_->GetLog().PrintOn();
}

SystemRun SystemRunner::Run()
{
    SystemRun run;
    run.Built = system_->GetSystemCtrl("SystemConfig.dat");
    // After a failed step the remaining fields keep their defaults: Allocated stays -1 and Status
    // stays empty.
    if (run.Built != 0) return run;
    run.Allocated = system_->AllocateSolvingSpace();
    if (run.Allocated != 0) return run;
    system_->BatchSolve();
    system_->PrintResults();
    NRSys001& net = system_->GetNetwork();
    for (int r = 0; r < net.GetRunCount(); ++r) run.Status += net.GetStatusLetter(r);
    run.Recorded = net.CheckRecordedState(system_->GetTolerance());

    ResidualVector v;
    v.Allocate(net.GetEquationCount());
    net.AddResiduals(v);
    for (int i = 0; i < v.Size(); ++i) {
        const double scaled = v.GetResidual(i) / v.GetScale(i);
        // A NaN would lose every comparison in std::max and vanish, so non-finite values count as
        // 1e300. A scaled residual of -0.002 counts as 0.002.
        run.WorstResidual = std::max(run.WorstResidual, std::isfinite(scaled) ? std::fabs(scaled) : 1e300);
    }
    system_->FreeSolvingSpace();
    return run;
}

double SystemRunner::Value(int component, int index)
{
    Component001* c = system_->GetNetwork().GetComponent(component);
    if (c == nullptr) return Parameter::kUnsetDouble;
    bool ok = false;
    const SolvVariable& v = c->GetSolvVariable(index, ok);
    return ok ? v.Value : Parameter::kUnsetDouble;
}

}  // namespace comptest
