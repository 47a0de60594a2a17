/*
 * Defines least-squares problems as pairs of closures, one for the residuals and one for the
 * Jacobian, and the loop that runs the solver on them. The solver does not call the closures
 * itself: dtrnlspbc_solve hands back a request, and Solve answers 1 by filling f, 2 by filling J
 * and 0 by counting an accepted step, until a value from -1 to -6 ends the run. Solver and loop
 * share the buffers of out.x, f and J, so these must not be reallocated while the handle lives.
 * Jacobians are column-major, with entry (r, c) at J[r + c * m].
 */
#include "tests/lsq/LsqTestProblems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>

namespace lsqtest {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

Problem Rosenbrock() { return ExtendedRosenbrock(2); }

// n must be even, because the loops take the unknowns in pairs and touch x[i + 1] and f[i + 1].
Problem ExtendedRosenbrock(int n)
{
    Problem p;
    p.name = "Rosenbrock" + std::to_string(n);
    p.n = p.m = n;
    p.residuals = [n](const double* x, double* f) {
        for (int i = 0; i < n; i += 2) {
            f[i] = 10.0 * (x[i + 1] - x[i] * x[i]);
            f[i + 1] = 1.0 - x[i];
        }
    };
    p.jacobian = [n](const double* x, double* J) {
        std::fill(J, J + n * n, 0.0);
        for (int i = 0; i < n; i += 2) {
            J[i + i * n] = -20.0 * x[i];
            J[i + (i + 1) * n] = 10.0;
            J[(i + 1) + i * n] = -1.0;
        }
    };
    return p;
}

Problem PowellSingular() { return ExtendedPowell(4); }

// n must be a multiple of four, because each block reads x[i] to x[i + 3].
Problem ExtendedPowell(int n)
{
    Problem p;
    p.name = "Powell" + std::to_string(n);
    p.n = p.m = n;
    const double r5 = std::sqrt(5.0);
    const double r10 = std::sqrt(10.0);
    p.residuals = [n, r5, r10](const double* x, double* f) {
        for (int i = 0; i < n; i += 4) {
            f[i] = x[i] + 10.0 * x[i + 1];
            f[i + 1] = r5 * (x[i + 2] - x[i + 3]);
            f[i + 2] = (x[i + 1] - 2.0 * x[i + 2]) * (x[i + 1] - 2.0 * x[i + 2]);
            f[i + 3] = r10 * (x[i] - x[i + 3]) * (x[i] - x[i + 3]);
        }
    };
    p.jacobian = [n, r5, r10](const double* x, double* J) {
        std::fill(J, J + n * n, 0.0);
        auto at = [J, n](int r, int c) -> double& { return J[r + c * n]; };
        for (int i = 0; i < n; i += 4) {
            at(i, i) = 1.0;
            at(i, i + 1) = 10.0;
            at(i + 1, i + 2) = r5;
            at(i + 1, i + 3) = -r5;
            // u and v are both zero at the root x = 0, so rows i + 2 and i + 3 vanish there and
            // the Jacobian is singular at the solution.
            const double u = x[i + 1] - 2.0 * x[i + 2];
            at(i + 2, i + 1) = 2.0 * u;
            at(i + 2, i + 2) = -4.0 * u;
            const double v = x[i] - x[i + 3];
            at(i + 3, i) = 2.0 * r10 * v;
            at(i + 3, i + 3) = -2.0 * r10 * v;
        }
    };
    return p;
}

Problem FreudensteinRoth()
{
    Problem p;
    p.name = "FreudensteinRoth";
    p.n = p.m = 2;
    p.residuals = [](const double* x, double* f) {
        // Both cubics are in nested form. At the root (5, 4) they give -13 + 5 + (1 * 4 - 2) * 4 =
        // 0 and -29 + 5 + (5 * 4 - 14) * 4 = 0.
        f[0] = -13.0 + x[0] + ((5.0 - x[1]) * x[1] - 2.0) * x[1];
        f[1] = -29.0 + x[0] + ((x[1] + 1.0) * x[1] - 14.0) * x[1];
    };
    p.jacobian = [](const double* x, double* J) {
        J[0] = 1.0;
        J[1] = 1.0;
        J[2] = (10.0 - 3.0 * x[1]) * x[1] - 2.0;
        J[3] = (3.0 * x[1] + 2.0) * x[1] - 14.0;
    };
    return p;
}

Problem HelicalValley()
{
    Problem p;
    p.name = "HelicalValley";
    p.n = p.m = 3;
    p.residuals = [](const double* x, double* f) {
        // theta is an angle in turns. atan covers only a quarter turn to either side, so the left
        // half-plane needs the added half turn: (-1, 0, 0) gives theta = 0.5 and f[0] = -50.
        double theta = std::atan(x[1] / x[0]) / (2.0 * kPi);
        if (x[0] < 0.0) theta += 0.5;
        f[0] = 10.0 * (x[2] - 10.0 * theta);
        f[1] = 10.0 * (std::sqrt(x[0] * x[0] + x[1] * x[1]) - 1.0);
        f[2] = x[2];
    };
    p.jacobian = [](const double* x, double* J) {
        const double r2 = x[0] * x[0] + x[1] * x[1];
        const double r = std::sqrt(r2);
        // The half-turn offset in the residuals is constant, so these derivatives hold for either
        // sign of x[0].
        const double c = 100.0 / (2.0 * kPi * r2);
        J[0] = c * x[1];
        J[1] = 10.0 * x[0] / r;
        J[2] = 0.0;
        J[3] = -c * x[0];
        J[4] = 10.0 * x[1] / r;
        J[5] = 0.0;
        J[6] = 10.0;
        J[7] = 0.0;
        J[8] = 1.0;
    };
    return p;
}

namespace {
struct FdContext {
    const Problem* problem;
};
// djacobix takes a plain function and a user pointer, so the problem travels through FdContext.
void FdResiduals(int* /*m*/, int* /*n*/, double* x, double* f, void* user)
{
    static_cast<FdContext*>(user)->problem->residuals(x, f);
}
}  // namespace

RunResult Solve(const Problem& p, std::vector<double> x0, const std::vector<double>& lower,
                const std::vector<double>& upper, const Settings& settings)
{
    RunResult out;
    out.x = std::move(x0);
    const std::size_t n = static_cast<std::size_t>(p.n);
    const std::size_t m = static_cast<std::size_t>(p.m);
    std::vector<double> f(m, 0.0);
    std::vector<double> J(m * n, 0.0);
    lsq_trnlspbc_handle handle = nullptr;
    EXPECT_EQ(dtrnlspbc_init(&handle, &p.n, &p.m, out.x.data(), lower.data(), upper.data(), settings.eps,
                             &settings.iter1, &settings.iter2, &settings.rs),
              TR_SUCCESS);
    // stopRequest is still 0 here, which no caller can mistake for a stop code.
    if (handle == nullptr) return out;

    auto inBox = [&] {
        // Negating the whole test makes a NaN coordinate count as outside the box.
        for (std::size_t j = 0; j < n; ++j)
            if (!(out.x[j] >= lower[j] && out.x[j] <= upper[j])) return false;
        return true;
    };
    FdContext ctx{&p};
    int request = 0;
    // Stays 99 if the loop ends through an error, an unexpected request or the call cap.
    out.stopRequest = 99;
    for (int calls = 0; calls < 200000; ++calls) {
        const int rc = dtrnlspbc_solve(&handle, f.data(), J.data(), &request);
        EXPECT_EQ(rc, TR_SUCCESS);
        if (rc != TR_SUCCESS) break;
        // Checked before the request is served, so trial points are covered as well as accepted
        // ones.
        if (!inBox()) out.allInBox = false;
        if (request >= -6 && request <= -1) {
            out.stopRequest = request;
            break;
        }
        if (request == 1) {
            p.residuals(out.x.data(), f.data());
            ++out.residualCalls;
        } else if (request == 2) {
            if (settings.finiteDifferenceJacobian) {
                const double eps = 1e-6;
                // These evaluations bypass the request loop and are not added to residualCalls.
                EXPECT_EQ(djacobix(FdResiduals, &p.n, &p.m, J.data(), out.x.data(), &eps, &ctx), TR_SUCCESS);
            } else {
                p.jacobian(out.x.data(), J.data());
            }
            ++out.jacobianCalls;
        } else if (request == 0) {
            ++out.acceptedSteps;
        } else {
            ADD_FAILURE() << "unexpected request " << request;
            break;
        }
    }
    // The results must be read before dtrnlspbc_delete clears the handle.
    EXPECT_EQ(dtrnlspbc_get(&handle, &out.iterations, &out.stopCriterion, &out.initialNorm, &out.finalNorm),
              TR_SUCCESS);
    EXPECT_EQ(dtrnlspbc_delete(&handle), TR_SUCCESS);
    EXPECT_EQ(handle, nullptr);
    out.f = f;
    return out;
}

}  // namespace lsqtest
