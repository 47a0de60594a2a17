// The two-stage injection compressors on the bundled R410A tables: one
// residual and Jacobian evaluation of CompInjection004 at the state of its
// tiny system, and one calibrating CompInjection005::UpdateModel on the
// synthetic typed map, with the fluid-object calls of each as "calls".
//
//   mira_bench --benchmark_filter=CompInjection

#include <benchmark/benchmark.h>

#include <string>

#include "base/ErrLog.h"
#include "base/InstallFolder.h"
#include "base/ResidualVector.h"
#include "bench/CountingFluid.h"
#include "components/refrigerant/CompInjection.h"
#include "properties/fluids/RefrObj003.h"

namespace {

using bench::CountingFluid;

// The folder that ReadInstallFolder gives, or the one compiled into the build when that string is
// empty, so the benchmarks also run where no folder is set.
std::string InstallFolder()
{
    const std::string& folder = ReadInstallFolder();
    return folder.empty() ? std::string(MIRA_BENCH_INSTALL_FOLDER) : folder;
}

// The solution of tests/fixtures/components/CompInjection004.sys (45 F
// suction dew with 20 F superheat, 77.5 F injection dew, 120 F discharge
// dew, 3600 RPM).
void Place(CompInjection004& c)
{
    // Values go by position: the 45, 120, 77.5 and 3600 named above sit at indices 0, 1, 13 and
    // 24. The loop is bounded by the component's count, not by the 40 values here, so a variable
    // added to the component needs its value at the same index.
    const double values[] = {45.0,     120.0,    186.893, 205.196, 552.538, 3442.25,  1.0,      1.0,
                             1.0,      144.5552, 436.1263, 1.0,    20.0,    77.5,     241.5896, 184.2786,
                             78.005,   0.0,      630.543, 5.0,     1.0,     0.0,      0.001273, 0.00097,
                             3600.0,   0.7,      0.9,     0.7,     0.85,    0.438601, 193.168,  195.858,
                             0.447881, 0.440794, 194.425, 201.965, 0.282442, 183.151, 65.0,    82.5};
    bool ok = false;
    for (int i = 0; i < c.GetSolvVariableCount(); ++i) c.GetSolvVariable(i, ok).Value = values[i];
}

// On false the state is already marked as skipped, so the caller only has to return.
bool Load(RefrObj003& r410a, benchmark::State& state)
{
    r410a.LetPath(InstallFolder());
    if (r410a.LetFluid("R410A") == 0) return true;
    state.SkipWithError("no R410A tables below TAVOMIRA");
    return false;
}

void BM_CompInjection004Evaluation(benchmark::State& state)
{
    RefrObj003 r410a;
    if (!Load(r410a, state)) return;
    CountingFluid fluid(r410a);
    ErrLog log;
    CompInjection004 c;
    c.SetFluidObject(&fluid, 0);
    c.SetSubstanceName0("R410A");
    c.SetErrLog(&log);
    Place(c);
    int counter = 0;
    bool ok = false;
    // Every variable gets a column of its own, as if none were fixed, and the final count sizes
    // the matrix.
    for (int i = 0; i < c.GetSolvVariableCount(); ++i) c.GetSolvVariable(i, ok).SetFullIndex(counter++);
    ResidualVector residuals;
    residuals.Allocate(c.GetResidualCount());
    PartialMatrix partials;
    partials.Allocate(counter);
    // Zeroed after the setup, so the average below covers the timed evaluations alone.
    fluid.Calls = 0;
    long evaluations = 0;
    for (auto _ : state) {
        // Each pass starts again at the first row with a cleared matrix, so it repeats the same
        // work instead of going on behind the rows of the pass before.
        residuals.ResetRow();
        partials.Zero();
        partials.ResetRow();
        benchmark::DoNotOptimize(c.GetResiduals(residuals));
        benchmark::DoNotOptimize(c.GetPartials(partials));
        ++evaluations;
    }
    state.counters["calls"] = evaluations > 0 ? static_cast<double>(fluid.Calls) / static_cast<double>(evaluations) : 0.0;
}
BENCHMARK(BM_CompInjection004Evaluation);

void BM_CompInjection005UpdateModel(benchmark::State& state)
{
    RefrObj003 r410a;
    if (!Load(r410a, state)) return;
    CountingFluid fluid(r410a);
    ErrLog log;
    CompInjection005 c;
    bool ok = false;
    // The map name and the parameters must be set before LetCoefficients, which reads the map and
    // returns nonzero on failure.
    c.GetParameter(CompInjection005::Map_File, ok).Description = std::string(MIRA_BENCH_MAPS) + "/SyntheticTyped.map";
    const std::pair<int, double> params[] = {{CompInjection005::Stand_Sup, 20.0}, {CompInjection005::SUPINJ, 5.0},
                                             {CompInjection005::SUBCMAP, 10.0}, {CompInjection005::TAPPRMAP, 5.0}};
    for (const auto& [i, x] : params) c.GetParameter(i, ok).Value = x;
    // One counting object serves both slots, so "calls" is the sum over the two.
    c.SetFluidObject(&fluid, 0);
    c.SetFluidObject(&fluid, 1);
    c.SetSubstanceName0("R410A");
    c.SetSubstanceName1("R410A");
    c.SetErrLog(&log);
    if (c.LetCoefficients() != 0) {
        state.SkipWithError("map not read");
        return;
    }
    Place(c);
    fluid.Calls = 0;
    long updates = 0;
    for (auto _ : state) {
        // Stops the update count from carrying over between passes. Place is not repeated, so a
        // later pass starts from the state the previous one left.
        c.ClearUpdateCounter();
        benchmark::DoNotOptimize(c.UpdateModel(0));
        ++updates;
    }
    state.counters["calls"] = updates > 0 ? static_cast<double>(fluid.Calls) / static_cast<double>(updates) : 0.0;
}
BENCHMARK(BM_CompInjection005UpdateModel);

}  // namespace
