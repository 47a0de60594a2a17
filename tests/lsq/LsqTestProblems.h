#pragma once
// Standard nonlinear least-squares test problems with analytic Jacobians
// (Moré, Garbow and Hillstrom, "Testing unconstrained optimization
// software", 1981) and a reverse-communication driver that checks every
// point the solver hands out against the bounds.

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/lsq/TrustRegionLsq.h"

namespace lsqtest {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct Problem {
    std::string name;
    int n = 0;
    int m = 0;
    std::function<void(const double* x, double* f)> residuals;
    std::function<void(const double* x, double* jac)> jacobian;  // m x n column-major
};

Problem Rosenbrock();
Problem ExtendedRosenbrock(int n);
Problem PowellSingular();
Problem ExtendedPowell(int n);
Problem FreudensteinRoth();
Problem HelicalValley();

struct RunResult {
    int stopRequest = 0;  // the stop request -1 ... -6, or 99 when the loop never stopped
    int residualCalls = 0;
    int jacobianCalls = 0;
    int acceptedSteps = 0;
    int iterations = 0;
    int stopCriterion = 0;
    double initialNorm = 0.0;
    double finalNorm = 0.0;
    bool allInBox = true;
    std::vector<double> x;
    std::vector<double> f;
};

struct Settings {
    double eps[6] = {1e-10, 1e-10, 1e-12, 1e-12, 1e-16, 0.1};
    int iter1 = 1000;
    int iter2 = 100;
    double rs = 0.0;
    bool finiteDifferenceJacobian = false;
};

// Runs the loop until a stop request; fails the current test on any error code.
RunResult Solve(const Problem& p, std::vector<double> x0, const std::vector<double>& lower,
                const std::vector<double>& upper, const Settings& settings = Settings());

}  // namespace lsqtest
