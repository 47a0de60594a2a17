#include "tests/support/SystemRun.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "base/InstallFolder.h"

namespace comptest {

void WriteControlFile(const std::string& systemFile, const std::string& refrigerant)
{
    std::ofstream out("SystemConfig.dat", std::ios::binary);
    out << "component system !\n";
    if (!refrigerant.empty()) out << "REFR, " << refrigerant << " !\n";
    out << "INFILE, " << systemFile << " !\nOUTFILE, Out.xls !\n";
}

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
    if (run.Built != 0) return run;
    run.Allocated = system_->AllocateSolvingSpace();
    if (run.Allocated != 0) return run;
    system_->BatchSolve();
    system_->PrintResults();
    NRSys001& net = system_->GetNetwork();
    for (int r = 0; r < net.GetRunCount(); ++r) run.Status += net.GetStatusLetter(r);

    ResidualVector v;
    v.Allocate(net.GetEquationCount());
    net.AddResiduals(v);
    for (int i = 0; i < v.Size(); ++i) {
        const double scaled = v.GetResidual(i) / v.GetScale(i);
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
