// Cost of one outer refit of each ejector on the bundled R134a tables (the
// install folder of TAVOMIRA): Ejector001 at the state of its system file
// (motive nozzle below capacity, constant-area mixing, diffuser) and
// Ejector002 at its own (choked throat, nozzle outlet, hypothetical throat,
// mixing, shock, diffuser). The counter property_calls is the number of
// fluid-object calls one UpdateModel makes.
//
//   mira_bench --benchmark_filter=Ejector

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "components/refrigerant/Ejector.h"
#include "properties/fluids/RefrObj003.h"
#include "tests/support/IdealGasVapour.h"

namespace {

constexpr double kFt2PerM2 = 1.0 / (0.3048 * 0.3048);

RefrObj003* R134a()
{
    static RefrObj003* object = [] {
        const char* folder = std::getenv("TAVOMIRA");
        if (folder == nullptr) return static_cast<RefrObj003*>(nullptr);
        static RefrObj003 o;
        o.LetPath(folder);
        return o.Initialize("R134a", 0) == 0 ? &o : nullptr;
    }();
    return object;
}

void Set(Component001& c, int index, double value)
{
    bool ok = false;
    c.GetSolvVariable(index, ok).Value = value;
}

void SetParameter(Component001& c, int index, double value)
{
    bool ok = false;
    c.GetParameter(index, ok).Value = value;
}

// Runs UpdateModel on `e` and reports the time and the property calls per call.
void RunRefit(benchmark::State& state, Ejector001& e, comptest::TweakedFluid& fluid)
{
    ErrLog log;
    e.SetErrLog(&log);
    e.SetFluidObject(&fluid, 0);
    e.SetSubstanceName0("R134a");
    if (e.LetCoefficients() != 0) {
        state.SkipWithError("coefficients refused");
        return;
    }
    // The refit reports its deviation on standard output: keep it quiet.
    std::ostringstream sink;
    std::streambuf* previous = std::cout.rdbuf(sink.rdbuf());
    fluid.Calls = 0;
    long updates = 0;
    for (auto _ : state) {
        e.ClearUpdateCounter();
        benchmark::DoNotOptimize(e.UpdateModel(0));
        ++updates;
        sink.str("");
    }
    std::cout.rdbuf(previous);
    if (log.ErrFlag) state.SkipWithError("the refit failed");
    state.counters["property_calls"] = static_cast<double>(fluid.Calls) / static_cast<double>(updates);
}

void BM_Ejector001UpdateModel(benchmark::State& state)
{
    if (R134a() == nullptr) {
        state.SkipWithError("no R134a tables below TAVOMIRA");
        return;
    }
    comptest::TweakedFluid fluid(*R134a());
    Ejector001 e;
    const double areas[] = {1e-5, 4e-5, 5e-5};
    for (int i = 0; i < 3; ++i) SetParameter(e, i, areas[i] * kFt2PerM2);
    SetParameter(e, Ejector001::ISEN_ETA_THROTT, 0.9);
    SetParameter(e, Ejector001::ISEN_ETA_SUC, 0.9);
    SetParameter(e, Ejector001::ISEN_ETA_MIX, 1.0);
    const double values[] = {200, 150, 350, 209.6796, 195.1578, 205, 150, 80, 100, 20};
    for (int i = 0; i < 10; ++i) Set(e, i, values[i]);
    RunRefit(state, e, fluid);
}
BENCHMARK(BM_Ejector001UpdateModel);

void BM_Ejector002UpdateModel(benchmark::State& state)
{
    if (R134a() == nullptr) {
        state.SkipWithError("no R134a tables below TAVOMIRA");
        return;
    }
    comptest::TweakedFluid fluid(*R134a());
    Ejector002 e;
    const double areas[] = {1e-5, 4e-5, 8e-5};
    for (int i = 0; i < 3; ++i) SetParameter(e, i, areas[i] * kFt2PerM2);
    for (int i = 3; i < 6; ++i) SetParameter(e, i, 1.0);
    SetParameter(e, Ejector001::NOZ_FO, 3e-5 * kFt2PerM2);
    const double values[] = {600, 80, 680, 215.8808, 177.2186, 210, 300, 40, 120, 80};
    for (int i = 0; i < 10; ++i) Set(e, i, values[i]);
    bool ok = false;
    e.GetSolvVariable(0, ok).SetFixed(true);
    e.GetSolvVariable(1, ok).SetFixed(true);
    RunRefit(state, e, fluid);
}
BENCHMARK(BM_Ejector002UpdateModel);

}  // namespace
