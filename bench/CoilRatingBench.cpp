// One whole CondMain rating of the rated coil (two rows of 15 tubes, ten
// segments per tube, three circuits) as an R410A condenser and evaporator.
// Reports the time per rating and the tube segments rated per second.

#include <benchmark/benchmark.h>

#include <string>

#include "base/ErrLog.h"
#include "coil/CoilHandles.h"
#include "coil/CoilRun.h"
#include "properties/EnglishSIConversions.h"
#include "properties/aircoolant/WairPropertyDefinition.h"
#include "properties/aircoolant/WairPropertyFunctions.h"
#include "properties/tables/RefrPropertyDefinition.h"
#include "tests/coil/RatedCoilRuns.h"

namespace {

constexpr int kBenchCoil = 9301;

bool BuildRatedCoil()
{
    if (RefrDefinition.LetRefrigerant(410, MIRA_DATA_DIR) != 0) return false;
    WairDefinition.LetAtm(101.3, MIRA_DATA_DIR);
    const std::string folder = MIRA_BENCH_COIL;
    return LetCoilFileName(folder + "/condenser_keyed.txt", kBenchCoil) == 0 && BuildCoil(kBenchCoil) == 0 &&
           LetCoilTubFinFile(folder + "/rated_coil_geometry.txt", kBenchCoil, 0) == 0;
}

void Rating(benchmark::State& state, bool evaporator)
{
    if (!BuildRatedCoil()) {
        state.SkipWithError("rated coil not built");
        return;
    }
    const CoilMainInput in = coiltest::RatedRunInput(kBenchCoil, evaporator, evaporator ? 0.015 : 0.025);
    CoilMainOutput out;
    for (auto _ : state) {
        if (CondMain(MIRA_DATA_DIR, in, out) != 0) {
            state.SkipWithError(HXErrLog.GetText().c_str());
            break;
        }
        benchmark::DoNotOptimize(out.arrays[6][0]);
    }
    // 30 tubes of ten segments per rating (every pass rates them again).
    state.counters["segments/s"] = benchmark::Counter(300.0 * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
    DeleteCoil(kBenchCoil);
}

void BM_CoilRatingCondenser(benchmark::State& state) { Rating(state, false); }
void BM_CoilRatingEvaporator(benchmark::State& state) { Rating(state, true); }

}  // namespace

BENCHMARK(BM_CoilRatingCondenser)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoilRatingEvaporator)->Unit(benchmark::kMillisecond);
