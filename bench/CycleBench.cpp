// The chiller example (examples/chiller) as one whole run from the
// components' self-guesses to the last outer update, with the Jacobians
// assembled ("newton", Newton and least-squares iterations alike) and the
// outer passes ("passes", the short tube's refits of the run) as counters;
// and one residual and Jacobian evaluation of ShortTube001 and LineLoss004
// on the bundled R410A tables, with the orifice flow behind the tube's
// refit beside them.
//
//   mira_bench --benchmark_filter='Chiller|ShortTube|LineLoss004'

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "base/ErrLog.h"
#include "base/InstallFolder.h"
#include "base/ResidualVector.h"
#include "components/refrigerant/ExpansionDevice.h"
#include "components/refrigerant/HeatLines.h"
#include "properties/fluids/RefrObj003.h"
#include "system/TAVOMIRA001.h"

namespace {

std::string InstallFolder()
{
    const std::string& folder = ReadInstallFolder();
    return folder.empty() ? std::string(MIRA_BENCH_INSTALL_FOLDER) : folder;
}

// A working folder with the example and one condenser water temperature.
std::filesystem::path ChillerFolder()
{
    // The name is fixed, so a later run reuses the folder and overwrites the files in it.
    const auto dir = std::filesystem::temp_directory_path() / "mira_bench_chiller";
    std::filesystem::create_directories(dir);
    // Copies one level only: the example has to be a flat folder, since copy_file fails on a
    // subdirectory.
    for (const auto& e : std::filesystem::directory_iterator(MIRA_BENCH_EXAMPLES "/chiller"))
        std::filesystem::copy_file(e.path(), dir / e.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing);
    // Written after the copy so that it replaces a water.dat from the example. The temporary
    // stream closes at the end of the statement, so the file is complete before anyone reads it.
    std::ofstream(dir / "water.dat") << "one run !\nN\t1\t!\n85\n";
    return dir;
}

void BM_ChillerCycle(benchmark::State& state)
{
    const auto previous = std::filesystem::current_path();
    // The configuration is opened by its bare name below, so the process has to work inside the
    // prepared folder until the path is put back.
    std::filesystem::current_path(ChillerFolder());
    std::ostringstream sink;
    // The runs' console text goes to a local buffer. The old buffer must be restored before sink
    // is destroyed, or std::cout would point to freed memory.
    auto* out = std::cout.rdbuf(sink.rdbuf());
    long assemblies = 0, passes = 0, runs = 0;
    bool solved = true;
    for (auto _ : state) {
        // Declared before the system that gets its address, so it is destroyed after it.
        RunToken token;
        TAVOMIRA001 system;
        system.GetNetwork().SetInstallFolder(InstallFolder());
        system.GetNetwork().SetRunToken(&token);
        if (system.GetSystemCtrl("SystemConfig.dat") != 0 || system.AllocateSolvingSpace() != 0) {
            // Leaves by break, not return, so that the output buffer and the working folder are
            // still restored below.
            state.SkipWithError("the chiller does not build");
            break;
        }
        system.BatchSolve();
        NRSys001& net = system.GetNetwork();
        // Once false it stays false: a single run that does not end with 'P' marks the whole
        // benchmark as failed.
        solved = solved && net.GetStatusLetter(0) == 'P';
        assemblies += net.GetPartialAssemblyCount();
        passes += net.GetComponent(4)->GetUpdateCounter();
        ++runs;
        system.FreeSolvingSpace();
        // Empties the buffer so that it does not grow with the number of runs.
        sink.str("");
    }
    std::cout.rdbuf(out);
    std::filesystem::current_path(previous);
    if (!solved) state.SkipWithError("a run did not solve");
    // No run is complete when the first build fails, and the averages would divide by zero. Three
    // runs with 36 assemblies in total give 12.
    if (runs > 0) {
        state.counters["newton"] = static_cast<double>(assemblies) / static_cast<double>(runs);
        state.counters["passes"] = static_cast<double>(passes) / static_cast<double>(runs);
    }
}
BENCHMARK(BM_ChillerCycle)->Unit(benchmark::kMillisecond);

RefrObj003& R410A()
{
    static RefrObj003 fluid;
    // A static initializer, so the tables are loaded on the first call only and later benchmarks
    // share the same object.
    static const bool ready = [] {
        fluid.LetPath(InstallFolder());
        return fluid.LetFluid("R410A") == 0;
    }();
    (void)ready;
    return fluid;
}

// The component is given the address of the caller's log, so the log has to be declared first and
// outlive it.
template <class T>
std::unique_ptr<T> OnR410A(ErrLog& log)
{
    auto c = std::make_unique<T>();
    c->SetFluidObject(&R410A(), 0);
    c->SetSubstanceName0("R410A");
    c->SetErrLog(&log);
    return c;
}

// Value k goes to variable k, which also becomes column k: the tube's eleven values take columns 0
// to 10. Variables beyond the list are left as they are.
void SetState(Component001& c, std::initializer_list<double> values)
{
    int i = 0;
    for (double x : values) {
        bool ok = false;
        SolvVariable& v = c.GetSolvVariable(i, ok);
        v.Value = x;
        v.SetFullIndex(i++);
    }
}

void Evaluate(benchmark::State& state, Component001& c)
{
    ResidualVector r;
    r.Allocate(c.GetResidualCount());
    PartialMatrix p;
    // Sized by the larger of rows and columns, so that both fit whichever there are more of.
    p.Allocate(std::max(c.GetResidualCount(), c.GetSolvVariableCount()));
    for (auto _ : state) {
        r.ResetRow();
        p.Zero();
        p.ResetRow();
        benchmark::DoNotOptimize(c.GetResiduals(r));
        benchmark::DoNotOptimize(c.GetPartials(p));
    }
}

// Fills both forms of the parameter, so the caller need not know which one the component reads.
// The integer is cut toward zero: 0.0417 gives 0 and -1.0 gives -1.
void SetParameter(Component001& c, int index, double value)
{
    bool ok = false;
    Parameter& p = c.GetParameter(index, ok);
    p.Value = value;
    p.IntValue = static_cast<int>(value);
}

// The parameters are set before LetCoefficients runs, and the state comes last.
std::unique_ptr<ShortTube001> Tube(ErrLog& log)
{
    auto t = OnR410A<ShortTube001>(log);
    SetParameter(*t, ShortTube001::Length, 0.0417);
    SetParameter(*t, ShortTube001::ID, 0.0058);
    SetParameter(*t, ShortTube001::Num_Circs, 1.0);
    SetParameter(*t, ShortTube001::Area_adj, 1.0);
    t->LetCoefficients();
    SetState(*t, {527, 107.4, 107.4, 348, 135, 213, 0, 0, 1, 0, 0});
    return t;
}

void BM_ShortTubeEvaluation(benchmark::State& state)
{
    ErrLog log;
    auto t = Tube(log);
    Evaluate(state, *t);
}
BENCHMARK(BM_ShortTubeEvaluation);

// Times the flow calculation alone, without residuals or Jacobian, for comparison with the full
// evaluation above.
void BM_ShortTubeOrificeFlow(benchmark::State& state)
{
    ErrLog log;
    auto t = Tube(log);
    for (auto _ : state) {
        double flow = 0.0, k = 0.0;
        benchmark::DoNotOptimize(t->CalcDeviceFlow(&flow, &k));
        benchmark::DoNotOptimize(flow);
    }
}
BENCHMARK(BM_ShortTubeOrificeFlow);

void BM_LineLoss004Evaluation(benchmark::State& state)
{
    ErrLog log;
    auto line = OnR410A<LineLoss004>(log);
    for (auto [i, x] : {std::pair{0, 10.0}, {1, 0.07}, {2, 2.0}, {3, 500.0}, {4, 1.8}, {5, -1.0}})
        SetParameter(*line, i, x);
    line->LetCoefficients();
    SetState(*line, {527, 183.8, 183.8, 134, 132, 2, 0, 0, 1, 0});
    Evaluate(state, *line);
}
BENCHMARK(BM_LineLoss004Evaluation);

}  // namespace
