// Damped Newton-Raphson on dense systems: F(x) = A x + 0.1 x^3 - b with a
// diagonally dominant random A, so every Newton step is a full dense solve.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>
#include <vector>

#include "numerics/NRSolve.h"

namespace {

// Times a full nonlinear solve and, separately, one linear elimination on the same kind of matrix.
// MakeProblem builds the system, and Callback reaches it through the user pointer to give NRSolve
// the residuals in mode 1 and the Jacobian otherwise. The matrix stays column-major throughout.
struct DenseProblem {
    int n = 0;
    std::vector<double> A;  // column-major
    std::vector<double> b;
};

DenseProblem MakeProblem(int n)
{
    DenseProblem p;
    p.n = n;
    // The fixed seed gives the same system for a given n on each run, so timings stay comparable.
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    p.A.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    for (double& v : p.A) v = u(rng);
    // A step of n + 1 walks the diagonal. For n = 50 each diagonal entry is at least 49, while the
    // 49 others in its row are at most 1 in size.
    for (int i = 0; i < n; ++i) p.A[static_cast<std::size_t>(i) * (static_cast<std::size_t>(n) + 1)] += n;
    p.b.resize(static_cast<std::size_t>(n));
    for (double& v : p.b) v = 50.0 * u(rng);
    return p;
}

void Callback(int* n, const double* x, double* F, double* J, int* ld, int* mode, void* user, int* status)
{
    const auto* p = static_cast<const DenseProblem*>(user);
    const std::size_t size = static_cast<std::size_t>(*n);
    const std::size_t lda = static_cast<std::size_t>(*ld);
    if (*mode == 1) {
        for (std::size_t i = 0; i < size; ++i) F[i] = 0.1 * x[i] * x[i] * x[i] - p->b[i];
        for (std::size_t j = 0; j < size; ++j) {
            const double* col = &p->A[j * size];
            for (std::size_t i = 0; i < size; ++i) F[i] += col[i] * x[j];
        }
    } else {
        // J has its own leading dimension, so its columns are lda apart while those of A are size
        // apart.
        for (std::size_t j = 0; j < size; ++j)
            for (std::size_t i = 0; i < size; ++i) J[i + j * lda] = p->A[i + j * size];
        // The slope of 0.1 x^3 is never negative, so it only strengthens the diagonal; x = 2 adds
        // 1.2.
        for (std::size_t i = 0; i < size; ++i) J[i + i * lda] += 0.3 * x[i] * x[i];
    }
    *status = 0;
}

void BM_NRSolve(benchmark::State& state)
{
    const DenseProblem p = MakeProblem(static_cast<int>(state.range(0)));
    std::vector<double> x(static_cast<std::size_t>(p.n));
    std::vector<double> F(static_cast<std::size_t>(p.n));
    int result = 0;
    for (auto _ : state) {
        // Starting from zero, the first residual is -b and the first Jacobian is A itself.
        std::fill(x.begin(), x.end(), 0.0);
        int n = p.n;
        double tol = 1e-9;
        int stop = 0;
        int method = 1;
        int limit = 300;
        result = NRSolve(Callback, &n, x.data(), F.data(), &tol, const_cast<DenseProblem*>(&p), &stop, &method, &limit);
        benchmark::DoNotOptimize(x.data());
    }
    if (result != kNRConverged) state.SkipWithError("NRSolve did not converge");
}
BENCHMARK(BM_NRSolve)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);

// One elimination alone, to show the cubic growth.
void BM_GaussElimination(benchmark::State& state)
{
    const DenseProblem p = MakeProblem(static_cast<int>(state.range(0)));
    std::vector<double> A(p.A.size());
    std::vector<double> b(p.b.size());
    std::vector<double> x(p.b.size());
    for (auto _ : state) {
        // Copying A and b stays outside the timing, and fresh copies give each elimination the
        // same system whatever the last one left in the arrays.
        state.PauseTiming();
        A = p.A;
        b = p.b;
        state.ResumeTiming();
        int n = p.n;
        benchmark::DoNotOptimize(GaussElimination(&n, &n, A.data(), b.data(), x.data()));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_GaussElimination)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNCubed);

}  // namespace
