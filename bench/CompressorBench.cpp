// One residual and Jacobian evaluation of the map compressors on the bundled
// R410A table set (TAVOMIRA, else the build's own install folder), with the
// fluid-object calls each evaluation makes as the counter "calls".
//
//   mira_bench --benchmark_filter=Compressor

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "base/InstallFolder.h"
#include "base/ResidualVector.h"
#include "bench/CountingFluid.h"
#include "components/refrigerant/Compressor.h"
#include "properties/fluids/RefrObj003.h"

namespace {

using bench::CountingFluid;

std::string InstallFolderOfBench()
{
    const std::string& folder = ReadInstallFolder();
    return folder.empty() ? std::string(MIRA_BENCH_INSTALL_FOLDER) : folder;
}

std::string MapFile(const char* name) { return std::string(MIRA_BENCH_MAPS) + "/" + name; }

// The component at 45 F suction dew with 10 F superheat and 120 F discharge
// dew (the compressor test stand's second state), every variable solved.
template <class T>
void Evaluate(benchmark::State& state, const char* map)
{
    RefrObj003 r410a;
    r410a.LetPath(InstallFolderOfBench());
    if (r410a.LetFluid("R410A") != 0) {
        state.SkipWithError("no R410A tables below TAVOMIRA");
        return;
    }
    CountingFluid fluid(r410a);
    ErrLog log;
    T c;
    bool ok = false;
    c.GetParameter(0, ok).Description = MapFile(map);
    c.GetParameter(1, ok).Value = 20.0;
    c.SetFluidObject(&fluid, 0);
    c.SetSubstanceName0("R410A");
    c.SetErrLog(&log);
    if (c.LetCoefficients() != 0) {
        state.SkipWithError("map not read");
        return;
    }
    const double values[] = {45.0, 120.0, 184.258, 200.87, 580.8, 3141.7, 1.0, 1.0, 0.9,
                             144.5552, 436.1263, 1.0289, 10.0, 3600.0, 1.0, 169.8};
    int counter = 0;
    for (int i = 0; i < c.GetSolvVariableCount(); ++i) {
        SolvVariable& v = c.GetSolvVariable(i, ok);
        v.Value = values[i];
        v.SetFullIndex(counter++);
    }
    const int rows = c.GetResidualCount();
    ResidualVector residuals;
    residuals.Allocate(rows);
    PartialMatrix partials;
    partials.Allocate(counter > rows ? counter : rows);
    fluid.Calls = 0;
    long evaluations = 0;
    for (auto _ : state) {
        residuals.ResetRow();
        partials.Zero();
        partials.ResetRow();
        benchmark::DoNotOptimize(c.GetResiduals(residuals));
        benchmark::DoNotOptimize(c.GetPartials(partials));
        ++evaluations;
    }
    state.counters["calls"] = evaluations > 0 ? static_cast<double>(fluid.Calls) / static_cast<double>(evaluations) : 0.0;
}

void BM_CompressorTenCoefficientsEvaluation(benchmark::State& state)
{
    Evaluate<Compressor001>(state, "Synthetic10.map");
}
BENCHMARK(BM_CompressorTenCoefficientsEvaluation);

void BM_CompressorTwentyCoefficientsEvaluation(benchmark::State& state)
{
    Evaluate<Comp20Map001>(state, "Synthetic20.map");
}
BENCHMARK(BM_CompressorTwentyCoefficientsEvaluation);

}  // namespace
