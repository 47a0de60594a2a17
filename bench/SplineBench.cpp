// Cost of one property-table lookup on tables of the sizes a refrigerant
// set has: a saturation table of 200 pressures and a superheated table of
// 60 pressure blocks of 40 rows each, read from their binary form.
//
//   mira_bench --benchmark_filter=Spline

#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "base/ErrLog.h"
#include "properties/tables/Spline1d.h"
#include "properties/tables/Spline2d.h"

namespace {

// Writes the values row after row with no header or separator, so a reader has to be told the
// column count. The stream closes on return, which puts the data on disk before the caller loads
// it.
void WriteBinary(const std::filesystem::path& path, const std::vector<std::vector<double>>& rows)
{
    std::ofstream out(path, std::ios::binary);
    for (const auto& row : rows)
        for (double v : row) {
            const auto bits = std::bit_cast<std::uint64_t>(v);
            char bytes[8];
            // Shifting takes the lowest byte first whatever the host's byte order: 1.0 has the
            // bits 0x3FF0000000000000 and is written as six zero bytes, then F0 and 3F.
            for (int b = 0; b < 8; ++b) bytes[b] = static_cast<char>((bits >> (8 * b)) & 0xffu);
            out.write(bytes, 8);
        }
}

std::filesystem::path BenchFolder()
{
    static const std::filesystem::path folder = [] {
        auto p = std::filesystem::temp_directory_path() / "mira-spline-bench";
        std::filesystem::create_directories(p);
        return p;
    }();
    return folder;
}

// Saturated vapour by pressure: P [kPa], T, h, v, s, u, density.
Spline1d& SaturationTable()
{
    // Built on the first call only. The benchmark library may enter a benchmark function several
    // times while it settles the iteration count, and the static keeps file writing and loading
    // out of those later entries.
    static Spline1d table = [] {
        std::vector<std::vector<double>> rows;
        for (int i = 0; i < 200; ++i) {
            const double T = -80.0 + 0.75 * i;            // degC
            // Rises strictly with T, so the rows are already in ascending order of P: from 10 kPa
            // at -80 degC to about 1856 kPa at 69.25 degC, the last row.
            const double P = 10.0 * std::exp(0.035 * (T + 80.0));  // kPa
            const double h = 380000.0 + 450.0 * (T + 80.0) - 0.8 * (T + 80.0) * (T + 80.0);
            const double rho = P / (0.1 * (T + 273.15));
            // P / rho is in kJ/kg with P in kPa, and the factor 1000 brings it to the J/kg of h
            // before u = h - P v is formed.
            rows.push_back({P, T, h, 1.0 / rho, 1700.0 + 2.0 * T, h - P / rho * 1000.0, rho});
        }
        const auto file = BenchFolder() / "sat001.bin";
        WriteBinary(file, rows);
        Spline1d t;
        // Has to match the seven values pushed per row, and is set before Load because the file
        // itself does not carry the count.
        t.SetBinaryColumns(7);
        t.Load(file.string());
        return t;
    }();
    return table;
}

// Superheated vapour: blocks of equal P, each from its saturation state up;
// read as x1 = P, x2 = h (columns 0 and 2).
Spline2d& SuperheatTable()
{
    static Spline2d table = [] {
        std::vector<std::vector<double>> rows;
        for (int k = 0; k < 60; ++k) {
            const double Tsat = -60.0 + 2.0 * k;
            const double P = 10.0 * std::exp(0.035 * (Tsat + 80.0));
            const double hsat = 380000.0 + 450.0 * (Tsat + 80.0);
            for (int j = 0; j < 40; ++j) {
                const double T = Tsat + 2.5 * j;
                // Grows with j within a block, with a small quadratic term so that the curve is
                // not a straight line. The first block (Tsat = -60) runs from 389000 at j = 0 to
                // 389000 + 87750 + 2281.5 = 479031.5 J/kg at j = 39.
                const double h = hsat + 900.0 * 2.5 * j + 1.5 * j * j;
                const double rho = P / (0.1 * (T + 273.15));
                rows.push_back({P, T, h, 1.0 / rho, 1750.0 + 3.0 * j, h - P / rho * 1000.0, rho});
            }
        }
        const auto file = BenchFolder() / "sh005.bin";
        WriteBinary(file, rows);
        Spline2d t("", 0, 2, false);
        t.SetBinaryColumns(7);
        t.Load(file.string());
        return t;
    }();
    return table;
}

template <class Draw>
std::vector<double> Points(std::size_t n, Draw draw)
{
    // The seed is fixed and the generator restarts on each call, so runs are repeatable and two
    // sets of equal size are drawn from the same random numbers.
    std::mt19937 rng(12345);
    std::vector<double> points;
    for (std::size_t i = 0; i < n; ++i) points.push_back(draw(rng));
    return points;
}

void BM_Spline1dValue(benchmark::State& state)
{
    Spline1d& table = SaturationTable();
    const double lo = table.GetXmin();
    const double hi = table.GetXmax();
    const auto xs = Points(1024, [&](std::mt19937& r) { return std::uniform_real_distribution<double>(lo, hi)(r); });
    std::size_t i = 0;
    for (auto _ : state) {
        // 1024 points let the mask 1023 stand for the modulo, and drawing them beforehand leaves
        // only the lookup and the indexing in the timed loop.
        benchmark::DoNotOptimize(table.Value(1, xs[i++ & 1023]));
    }
    // Tested once after the loop to keep it out of the timing. The flag is shared and not reset
    // here, so an error from building the table also marks the run as failed.
    if (HXErrLog.ErrFlag) state.SkipWithError("lookup failed");
}
BENCHMARK(BM_Spline1dValue);

void BM_Spline2dValue(benchmark::State& state)
{
    Spline2d& table = SuperheatTable();
    const double Plo = 10.0 * std::exp(0.035 * 20.0);
    // The exponent is 0.035 * 78, the block at Tsat = -2 (k = 29), about 153 kPa; Plo is the first
    // block's 20.1 kPa. The draws therefore stay in the lower 30 of the 60 blocks.
    const double Phi = 10.0 * std::exp(0.035 * (58.0 + 80.0 - 60.0));
    const auto Ps = Points(1024, [&](std::mt19937& r) { return std::uniform_real_distribution<double>(Plo, Phi)(r); });
    // Ps and hs come from the same random sequence, so a low P goes with a low h and a high P with
    // a high h. The margin of 40000 J/kg keeps h away from both ends of the table's range.
    const auto hs = Points(1024, [&](std::mt19937& r) {
        return std::uniform_real_distribution<double>(table.GetX2min() + 40000.0, table.GetX2max() - 40000.0)(r);
    });
    std::size_t i = 0;
    for (auto _ : state) {
        const std::size_t k = i++ & 1023;
        benchmark::DoNotOptimize(table.Value(0, Ps[k], hs[k]));
    }
    if (HXErrLog.ErrFlag) state.SkipWithError("lookup failed");
}
BENCHMARK(BM_Spline2dValue);

// Density with both derivatives: the mode that adds the x2 fit.
void BM_Spline2dDensityWithDerivatives(benchmark::State& state)
{
    Spline2d& table = SuperheatTable();
    const double Plo = 10.0 * std::exp(0.035 * 20.0);
    const double Phi = 10.0 * std::exp(0.035 * (58.0 + 80.0 - 60.0));
    // Same bounds and seed as in BM_Spline2dValue, so both benchmarks visit the same states and
    // their times can be compared.
    const auto Ps = Points(1024, [&](std::mt19937& r) { return std::uniform_real_distribution<double>(Plo, Phi)(r); });
    const auto hs = Points(1024, [&](std::mt19937& r) {
        return std::uniform_real_distribution<double>(table.GetX2min() + 40000.0, table.GetX2max() - 40000.0)(r);
    });
    std::size_t i = 0;
    double rho = 0.0;
    double dP = 0.0;
    double dh = 0.0;
    for (auto _ : state) {
        const std::size_t k = i++ & 1023;
        RefPropSPthPH::rhoPlusDerivatives(table, Ps[k], hs[k], rho, dP, dh);
        benchmark::DoNotOptimize(rho);
    }
    if (HXErrLog.ErrFlag) state.SkipWithError("lookup failed");
}
BENCHMARK(BM_Spline2dDensityWithDerivatives);

}  // namespace
