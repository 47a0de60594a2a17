// Cost of one evaluation of the rated energy recovery wheel, the dearest
// air-side component: one GetResiduals and one GetPartials of
// EnergyWheel002 with its 28 rows (about forty moist-air property calls in
// the rows, more in the one-sided slopes), the sixteen rating inputs fixed
// and the other 28 variables columns, on the supply and on the return as
// the minimum-flow side.
//
//   TAVOMIRA=<install folder> mira_bench --benchmark_filter=EnergyWheel002

#include <benchmark/benchmark.h>

#include <map>

#include "base/InstallFolder.h"
#include "base/ResidualVector.h"
#include "components/air/EnergyWheel.h"

namespace {

void Evaluate(benchmark::State& state, int returnIsMinimum)
{
    InstallFolder = ReadInstallFolder();
    using W = EnergyWheel002;
    W wheel;
    bool ok = false;
    // A summer state near the solution of 1000 and 800 SCFM net.
    const std::map<int, double> inputs = {
        {W::SCFMNSUP, 1000}, {W::SCFMNRET, 800}, {W::EATR, 0.02}, {W::OACF, 1.03}, {W::E_SEN, 0.75},
        {W::E_LAT, 0.70}, {W::TOA, 95}, {W::WBOA, 78}, {W::POA, 14.696}, {W::TRA, 75}, {W::WBRA, 62.5},
        {W::PRA, 14.70}, {W::DP_SUPPLY, 0.5}, {W::DP_RETURN, 0.6}, {W::QLOSS_R, 0}, {W::WLOSS_R, 0}};
    for (const auto& [i, x] : inputs) {
        wheel.GetSolvVariable(i, ok).Value = x;
        wheel.GetSolvVariable(i, ok).SetFixed(true);
    }
    wheel.SetReturnIsMinimum(returnIsMinimum);
    wheel.SelfGuess();  // the direct model's state as guesses
    int counter = 0;
    wheel.AssignSolvingIDs(counter);
    ResidualVector residuals;
    residuals.Allocate(wheel.GetResidualCount());
    PartialMatrix partials;
    partials.Allocate(counter > wheel.GetResidualCount() ? counter : wheel.GetResidualCount());
    for (auto _ : state) {
        residuals.ResetRow();
        partials.ResetRow();
        wheel.GetResiduals(residuals);
        wheel.GetPartials(partials);
        benchmark::DoNotOptimize(residuals.Values());
        benchmark::DoNotOptimize(partials.Data());
    }
    state.counters["columns"] = counter;
}
void BM_EnergyWheel002ResidualsAndPartials(benchmark::State& state) { Evaluate(state, 0); }
void BM_EnergyWheel002ResidualsAndPartialsReturnMinimum(benchmark::State& state) { Evaluate(state, 1); }
BENCHMARK(BM_EnergyWheel002ResidualsAndPartials);
BENCHMARK(BM_EnergyWheel002ResidualsAndPartialsReturnMinimum);

}  // namespace
