/*
 * Solves nonlinear equations by damped Newton steps. Each pass of NRSolve asks the callback for
 * the residuals and then for the Jacobian at the same x, lets GaussElimination solve for the step,
 * and subtracts a damped part of it from x. The elimination works in place, so F and J are used up
 * in each pass and must be filled again by the next. That is also why a converged run calls the
 * callback once more, for residuals that belong to the returned x.
 */
#include "numerics/NRSolve.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

int GaussElimination(int* ldA, int* m, double* A, double* b, double* x)
{
    if (ldA == nullptr || m == nullptr || A == nullptr || b == nullptr || x == nullptr) return -1;
    const int n = *m;
    if (n < 1 || *ldA < n) return -1;
    const std::size_t ld = static_cast<std::size_t>(*ldA);
    auto at = [A, ld](int r, int c) -> double& { return A[static_cast<std::size_t>(r) + static_cast<std::size_t>(c) * ld]; };

    bool zeroPivot = false;
    std::vector<double> q(static_cast<std::size_t>(n));
    for (int k = 0; k < n - 1; ++k) {
        // The first of equal candidates wins: a later row replaces the choice
        // only when strictly larger.
        int p = k;
        double best = std::fabs(at(k, k));
        for (int r = k + 1; r < n; ++r) {
            const double v = std::fabs(at(r, k));
            if (v > best) {
                best = v;
                p = r;
            }
        }
        // The swap starts at column k because the entries to its left are already eliminated and
        // are not read again.
        if (p != k) {
            for (int c = k; c < n; ++c) std::swap(at(k, c), at(p, c));
            std::swap(b[k], b[p]);
        }
        const double pivot = at(k, k);
        if (pivot == 0.0) {
            // The whole remaining column is zero: skip it.
            zeroPivot = true;
            continue;
        }
        // The multipliers go to q and the entries below the diagonal are not cleared; back
        // substitution reads only the diagonal and what lies right of it.
        for (int r = k + 1; r < n; ++r) q[static_cast<std::size_t>(r)] = at(r, k) / pivot;
        // Column by column so that the inner loop runs down contiguous memory.
        for (int c = k + 1; c < n; ++c) {
            const double akc = at(k, c);
            if (akc == 0.0) continue;
            double* col = &at(0, c);
            for (int r = k + 1; r < n; ++r) col[r] -= akc * q[static_cast<std::size_t>(r)];
        }
        for (int r = k + 1; r < n; ++r) {
            const double qr = q[static_cast<std::size_t>(r)];
            if (qr != 0.0) b[r] -= qr * b[k];
        }
    }

    for (int r = n - 1; r >= 0; --r) {
        const double diag = at(r, r);
        // The elimination loop stops before the last column, so a zero in the last pivot is first
        // noticed here.
        if (diag == 0.0) {
            zeroPivot = true;
            x[r] = 0.0;
            continue;
        }
        double sum = b[r];
        for (int c = r + 1; c < n; ++c) {
            const double arc = at(r, c);
            if (arc != 0.0) sum -= arc * x[c];
        }
        x[r] = sum / diag;
    }
    return zeroPivot ? 1 : 0;
}

int NRSolve(NRSolveCallback callback, int* n, double* x, double* F, double* tolerance, void* user,
            int* stopFlag, int* method, int* iterationLimit)
{
    if (callback == nullptr || n == nullptr || x == nullptr || F == nullptr || tolerance == nullptr ||
        iterationLimit == nullptr)
        return kNRBadArguments;
    // A NaN tolerance is not above 0 either.
    if (!(*tolerance > 0.0) || *iterationLimit <= 0 || *n < 1) return kNRBadArguments;
    if (method != nullptr && *method != 2) *method = 1;

    const int size = *n;
    const double tol = *tolerance;
    const std::size_t count = static_cast<std::size_t>(size);
    std::vector<double> dx(count);
    std::vector<double> J(count * count);

    int status = 0;
    int ld = size;
    int nn = size;
    // Starting above the tolerance makes at least one pass run.
    double d = tol + 1.0;
    int k = 0;
    while (d >= tol) {
        if (stopFlag != nullptr && *stopFlag == 1) return kNRStopped;
        // k counts the passes begun so far, so a limit of 5 lets six run before the seventh is
        // refused.
        if (k > *iterationLimit) return kNRIterationLimit;

        int mode = 1;
        callback(&nn, x, F, J.data(), &ld, &mode, user, &status);
        if (status == 1) break;
        ++k;
        mode = 2;
        callback(&nn, x, F, J.data(), &ld, &mode, user, &status);
        if (status == 1) break;

        int order = size;
        // The system solved is J dx = F with the residuals unnegated, which is why the step is
        // subtracted from x below.
        if (GaussElimination(&ld, &order, J.data(), F, dx.data()) != 0) {
            // A zero pivot leaves some unknowns without a step; taking that as
            // a zero step could look like convergence. x stays at this iterate.
            return kNRSingularStep;
        }

        // d becomes the largest relative step of the unknowns, between 0 and 1. The floor of 10 in
        // the scale keeps unknowns near zero from demanding ever smaller steps: x = 2 with a step
        // of 10 measures 10 / 20 = 0.5.
        d = 0.0;
        for (std::size_t j = 0; j < count; ++j) {
            const double step = std::fabs(dx[j]);
            // A step that is not finite must never read as converged.
            const double measure =
                std::isfinite(step) ? step / (std::max(10.0, std::fabs(x[j])) + step) : 1.0;
            if (measure > d) d = measure;
        }
        // Steps measuring below 0.5 are taken in full, larger ones are shortened, but never below
        // a tenth: d = 0.4 gives 1, d = 0.7 gives 0.3 and d = 0.95 gives 0.1.
        const double s = (1.0 - d > 0.5) ? 1.0 : std::max(0.1, 1.0 - d);
        for (std::size_t j = 0; j < count; ++j) x[j] -= s * dx[j];
    }
    if (status == 1) return kNRStopped;

    int mode = 1;
    callback(&nn, x, F, J.data(), &ld, &mode, user, &status);
    return kNRConverged;
}
