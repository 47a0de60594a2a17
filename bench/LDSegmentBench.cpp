// One counter-flow solve of the liquid-desiccant segment model in 100
// segments (lithium chloride, NTU 2): the cost of one outer pass of
// LiqDessicant002. The counter sweeps counts the sweeps a solve takes. Each
// solve prints its iteration line; read the figures from a file:
//
//   mira_bench --benchmark_filter=LDSegment --benchmark_out=ld.json

#include <benchmark/benchmark.h>

#include "base/ErrLog.h"
#include "components/air/DesiccantProperties.h"
#include "components/air/LiqDesiccant.h"

namespace {

void BM_LDSegmentCounter100(benchmark::State& state)
{
    LDSegmentModel m;
    m.SetUp(100, 1, false);
    m.type = 1;
    m.ntu = 2.0;
    m.ma = m.mlIn = 1000.0 * 0.45359237 / 3600.0;
    m.tlIn = 77.0, m.tlOut = 90.0, m.taIn = 86.0, m.taOut = 82.0;
    m.waIn = 0.01604, m.waOut = 0.008, m.xIn = 0.35, m.xOut = 0.347;
    m.haIn = AirEnthalpy_LD(m.taIn, m.waIn);
    ErrLog log;
    for (auto _ : state) {
        m.Solve(1, log);
        benchmark::DoNotOptimize(m.tlOut);
    }
    state.counters["sweeps"] = m.sweeps;
}
BENCHMARK(BM_LDSegmentCounter100)->Unit(benchmark::kMicrosecond);

}  // namespace
