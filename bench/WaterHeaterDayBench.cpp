// The heat-pump water-heater day (examples/hpwh-day) as MiraSys runs it: the
// build, 1440 batch runs of one 60 s step each (a ten-layer stratified tank,
// 600 sub-steps a run) and the output file. One iteration is one simulated
// day.
//
//   mira_bench --benchmark_filter=WaterHeaterDay

#include <benchmark/benchmark.h>

#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include "base/ErrLog.h"
#include "system/TAVOMIRA001.h"

namespace {

std::filesystem::path DayFolder()
{
    const auto dir = std::filesystem::temp_directory_path() / "mira_bench_hpwh_day";
    std::filesystem::create_directories(dir);
    for (const auto& e : std::filesystem::directory_iterator(MIRA_BENCH_EXAMPLES "/hpwh-day"))
        std::filesystem::copy_file(e.path(), dir / e.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing);
    return dir;
}

void BM_WaterHeaterDay(benchmark::State& state)
{
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(DayFolder());
    std::ostringstream sink;
    auto* out = std::cout.rdbuf(sink.rdbuf());
    bool ran = true;
    for (auto _ : state) {
        RunToken token;
        TAVOMIRA001 system;
        system.GetNetwork().SetRunToken(&token);
        if (system.GetSystemCtrl("SystemConfig.dat") != 0 || system.AllocateSolvingSpace() != 0) {
            state.SkipWithError("the water heater does not build");
            break;
        }
        system.BatchSolve();
        ran = ran && system.GetNetwork().GetStatusLetter(1439) != 'F';
        system.FreeSolvingSpace();
        sink.str("");
    }
    std::cout.rdbuf(out);
    std::filesystem::current_path(previous);
    if (!ran) state.SkipWithError("the day did not run to its end");
}
BENCHMARK(BM_WaterHeaterDay)->Unit(benchmark::kMillisecond);

}  // namespace
