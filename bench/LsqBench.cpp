// Bounded trust-region least squares on the extended Powell singular
// function, driven through the reverse-communication loop to a stop.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "platform/lsq/TrustRegionLsq.h"

namespace {

// Times whole solves of a least-squares problem whose minimum is zero at the origin, where the two
// squared residuals of a block lose their slope. The solver returns a request, the benchmark fills
// f or J at the current x and calls again, until the request turns negative. Variables and
// residuals form independent blocks of four, so n must be a multiple of four, as 40 and 200 are.
void Residuals(int n, const double* x, double* f)
{
    const double r5 = std::sqrt(5.0);
    const double r10 = std::sqrt(10.0);
    for (int i = 0; i < n; i += 4) {
        f[i] = x[i] + 10.0 * x[i + 1];
        f[i + 1] = r5 * (x[i + 2] - x[i + 3]);
        f[i + 2] = (x[i + 1] - 2.0 * x[i + 2]) * (x[i + 1] - 2.0 * x[i + 2]);
        f[i + 3] = r10 * (x[i] - x[i + 3]) * (x[i] - x[i + 3]);
    }
}

void Jacobian(int n, const double* x, double* J)
{
    const double r5 = std::sqrt(5.0);
    const double r10 = std::sqrt(10.0);
    // Only eight entries per block are written below, so the rest must be zeroed here. J is
    // column-major.
    std::fill(J, J + static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0.0);
    auto at = [J, n](int r, int c) -> double& { return J[r + static_cast<std::size_t>(c) * n]; };
    for (int i = 0; i < n; i += 4) {
        at(i, i) = 1.0;
        at(i, i + 1) = 10.0;
        at(i + 1, i + 2) = r5;
        at(i + 1, i + 3) = -r5;
        // At the starting point u = -1 - 2 * 0 = -1, so the residual u * u is 1 and its two slopes
        // are -2 and 4.
        const double u = x[i + 1] - 2.0 * x[i + 2];
        at(i + 2, i + 1) = 2.0 * u;
        at(i + 2, i + 2) = -4.0 * u;
        const double v = x[i] - x[i + 3];
        at(i + 3, i) = 2.0 * r10 * v;
        at(i + 3, i + 3) = -2.0 * r10 * v;
    }
}

void BM_TrustRegionPowell(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::size_t nn = static_cast<std::size_t>(n);
    std::vector<double> x(nn), lower(nn, -10.0), upper(nn, 10.0), f(nn), J(nn * nn);
    const double eps[6] = {1e-10, 1e-10, 1e-12, 1e-12, 1e-16, 0.1};
    const int iter1 = 1000;
    const int iter2 = 100;
    const double rs = 0.0;
    int request = 0;
    for (auto _ : state) {
        // The solver moves x in place, so each pass restores the start; otherwise it would begin
        // at the previous solution.
        for (std::size_t i = 0; i < nn; i += 4) {
            x[i] = 3.0;
            x[i + 1] = -1.0;
            x[i + 2] = 0.0;
            x[i + 3] = 1.0;
        }
        lsq_trnlspbc_handle h = nullptr;
        dtrnlspbc_init(&h, &n, &n, x.data(), lower.data(), upper.data(), eps, &iter1, &iter2, &rs);
        for (;;) {
            if (dtrnlspbc_solve(&h, f.data(), J.data(), &request) != TR_SUCCESS) break;
            if (request < 0) break;
            if (request == 1) Residuals(n, x.data(), f.data());
            if (request == 2) Jacobian(n, x.data(), J.data());
        }
        dtrnlspbc_delete(&h);
        benchmark::DoNotOptimize(x.data());
    }
    if (request != -3) state.SkipWithError("the solve did not reach the residual tolerance");
}
BENCHMARK(BM_TrustRegionPowell)->Arg(40)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
