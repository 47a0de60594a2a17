// Cost of the fin-and-tube coil component at the state the bundled example
// (examples/ftcoil-condenser, condenser.sys) solves to, on the install
// folder's R410A tables: one UpdateModel (the detailed coil run of the rated
// coil, 300 segments, and the refit of its reduced model) once the refit has
// settled, and one GetResiduals plus GetPartials of its 16 rows with every
// free variable a column.
//
//   TAVOMIRA=<install folder> mira_bench --benchmark_filter=FTCoil003

#include <benchmark/benchmark.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "base/InstallFolder.h"
#include "base/ResidualVector.h"
#include "components/hx/FTCoil.h"
#include "network/NRSys001.h"
#include "system/TAVOMIRA001.h"

namespace {

std::string InstallFolder()
{
    const std::string& folder = ReadInstallFolder();
    return folder.empty() ? std::string(MIRA_BENCH_INSTALL_FOLDER) : folder;
}

// The example solved in a working folder of its own; the system lives as
// long as the object.
struct SolvedExample {
    std::filesystem::path Previous = std::filesystem::current_path();
    std::filesystem::path Folder = std::filesystem::temp_directory_path() / "mira_bench_ftcoil";
    RunToken Token;
    std::unique_ptr<TAVOMIRA001> System;
    FTCoil003* Coil = nullptr;

    SolvedExample()
    {
        std::filesystem::create_directories(Folder);
        for (const auto& e : std::filesystem::directory_iterator(MIRA_BENCH_EXAMPLES "/ftcoil-condenser"))
            std::filesystem::copy_file(e.path(), Folder / e.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
        std::filesystem::current_path(Folder);
        std::ostringstream sink;
        auto* out = std::cout.rdbuf(sink.rdbuf());
        System = std::make_unique<TAVOMIRA001>();
        System->GetNetwork().SetInstallFolder(InstallFolder());
        System->GetNetwork().SetRunToken(&Token);
        if (System->GetSystemCtrl("SystemConfig.dat") == 0 && System->AllocateSolvingSpace() == 0) {
            System->BatchSolve();
            Coil = dynamic_cast<FTCoil003*>(System->GetNetwork().GetComponent(0));
        }
        std::cout.rdbuf(out);
    }
    ~SolvedExample()
    {
        System.reset();
        std::filesystem::current_path(Previous);
        std::filesystem::remove_all(Folder);
    }
};

void BM_FTCoil003UpdateModel(benchmark::State& state)
{
    SolvedExample example;
    if (example.Coil == nullptr) {
        state.SkipWithError("the example did not build or solve (TAVOMIRA?)");
        return;
    }
    FTCoil003& coil = *example.Coil;
    std::ostringstream sink;
    auto* out = std::cout.rdbuf(sink.rdbuf());
    // The first update of a run chooses the target and makes a check run;
    // the later ones are one detailed run and the refit each.
    coil.ClearUpdateCounter();
    coil.UpdateModel(0);
    int failed = 0;
    for (auto _ : state) {
        if (coil.UpdateModel(0) < 0) ++failed;
        sink.str("");
    }
    std::cout.rdbuf(out);
    if (failed != 0) state.SkipWithError("a coil run failed");
}
BENCHMARK(BM_FTCoil003UpdateModel)->Unit(benchmark::kMillisecond);

void BM_FTCoil003ResidualsAndPartials(benchmark::State& state)
{
    SolvedExample example;
    if (example.Coil == nullptr) {
        state.SkipWithError("the example did not build or solve (TAVOMIRA?)");
        return;
    }
    FTCoil003& coil = *example.Coil;
    // Its own numbering: every free variable a column.
    for (int i = 0; i < coil.GetSolvVariableCount(); ++i) {
        bool ok = true;
        coil.GetSolvVariable(i, ok).SetFullIndex(-1);
    }
    int counter = 0;
    coil.AssignSolvingIDs(counter);
    coil.SetReducedMode(0);
    std::vector<double> x(static_cast<std::size_t>(counter));
    for (int i = 0; i < coil.GetSolvVariableCount(); ++i) {
        bool ok = true;
        const SolvVariable& v = coil.GetSolvVariable(i, ok);
        if (v.CurrentIndex >= 0) x[static_cast<std::size_t>(v.CurrentIndex)] = v.Value;
    }
    coil.LetSolvVariables(x);
    const int rows = coil.GetResidualCount();
    ResidualVector residuals;
    residuals.Allocate(rows);
    PartialMatrix partials;
    partials.Allocate(counter > rows ? counter : rows);
    for (auto _ : state) {
        residuals.ResetRow();
        partials.ResetRow();
        coil.GetResiduals(residuals);
        coil.GetPartials(partials);
        benchmark::DoNotOptimize(residuals.Values());
        benchmark::DoNotOptimize(partials.Data());
    }
}
BENCHMARK(BM_FTCoil003ResidualsAndPartials);

}  // namespace
