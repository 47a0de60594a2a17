// TableND::Interpolate of a six-dimensional table of 6 breakpoints per
// dimension (46656 grid points) and 8 outputs, at a point inside the grid.
// Stage 1 sweeps every (i3 .. i6) slice of the grid.
//
//   mira_bench --benchmark_filter=TableND

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "components/functions/TableND.h"

namespace {

TableND* SixDimensions()
{
    static TableND table;
    static bool ready = [] {
        const std::filesystem::path file = std::filesystem::temp_directory_path() / "mira_bench_table6d.tbl";
        {
            std::ofstream out(file);
            out << "8\nsix dimensions\n0 0 0 0 0 0\n6 6 6 6 6 6\n";
            for (int d = 1; d <= 6; ++d) out << d << " 0 1 2 3 4 5\n";
            const int n = 6 * 6 * 6 * 6 * 6 * 6;
            for (int k = 0; k < n; ++k) {
                out << 'F';
                for (int o = 0; o < 8; ++o) out << ' ' << (k % 97) * 0.5 + o;
                out << '\n';
            }
        }
        const int r = table.ReadTable(file.string());
        std::filesystem::remove(file);
        return r == 0;
    }();
    return ready ? &table : nullptr;
}

void BM_TableNDInterpolate6D(benchmark::State& state)
{
    TableND* table = SixDimensions();
    if (table == nullptr) {
        state.SkipWithError("the table could not be written and read");
        return;
    }
    std::array<double, TableND::kMaxDims> x{1.3, 2.7, 0.4, 3.9, 2.2, 4.6};
    for (auto _ : state) {
        benchmark::DoNotOptimize(table->Interpolate(x).data());
        x[0] += 1e-9;
    }
}
BENCHMARK(BM_TableNDInterpolate6D)->Unit(benchmark::kMicrosecond);

}  // namespace
