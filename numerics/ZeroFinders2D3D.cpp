#include "numerics/ZeroFinders2D3D.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "base/ErrLog.h"
#include "numerics/NRSolve.h"

namespace {

using Vec = std::array<double, 3>;
using Matrix = std::array<std::array<double, 3>, 3>;  // [row][column]

constexpr double kGolden = 0.3819660112501052;  // 1 - 2 / (sqrt 5 + 1)

bool Failed() { return HXErrLog.ErrFlag != 0; }

double Norm(const Vec& F, int count)
{
    double sum = 0.0;
    for (int i = 0; i < count; ++i) sum += F[static_cast<std::size_t>(i)] * F[static_cast<std::size_t>(i)];
    return std::sqrt(sum);
}

bool AllFinite(const Vec& v, int count)
{
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(v[static_cast<std::size_t>(i)])) return false;
    return true;
}

// The point that solves J p + c = 0 with c = F - J x, by elimination
// without pivoting. When one of the divisors of that elimination is zero the
// system is solved with pivoting instead; false when J is singular.
bool NewtonPoint(int d, const Matrix& J, const Vec& F, const Vec& x, Vec& p)
{
    Vec c{};
    for (int i = 0; i < d; ++i) {
        double sum = F[static_cast<std::size_t>(i)];
        for (int j = 0; j < d; ++j) sum -= J[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] * x[static_cast<std::size_t>(j)];
        c[static_cast<std::size_t>(i)] = sum;
    }
    p = x;
    if (d == 2) {
        if (J[1][0] != 0.0 && J[0][0] != 0.0) {
            const double q = J[0][0] / J[1][0];
            const double den = J[0][1] - q * J[1][1];
            if (den != 0.0) {
                p[1] = -(c[0] - q * c[1]) / den;
                p[0] = -(J[0][1] * p[1] + c[0]) / J[0][0];
                if (AllFinite(p, 2)) return true;
            }
        }
    } else {
        if (J[1][0] != 0.0 && J[2][0] != 0.0 && J[0][0] != 0.0) {
            const double q1 = J[0][0] / J[1][0];
            const double q2 = J[0][0] / J[2][0];
            const double m11 = J[0][1] - q1 * J[1][1];
            const double m12 = J[0][2] - q1 * J[1][2];
            const double m1 = c[0] - q1 * c[1];
            const double m21 = J[0][1] - q2 * J[2][1];
            const double m22 = J[0][2] - q2 * J[2][2];
            const double m2 = c[0] - q2 * c[2];
            if (m21 != 0.0 && m11 != 0.0) {
                const double q = m11 / m21;
                const double den = m12 - q * m22;
                if (den != 0.0) {
                    p[2] = -(m1 - q * m2) / den;
                    p[1] = -(m12 * p[2] + m1) / m11;
                    p[0] = -(J[0][1] * p[1] + J[0][2] * p[2] + c[0]) / J[0][0];
                    if (AllFinite(p, 3)) return true;
                }
            }
        }
    }
    // A decoupled or triangular Jacobian has zeros where the plain
    // elimination divides: solve J p = -c with pivoting.
    double a[9];
    double b[3];
    double sol[3];
    for (int i = 0; i < d; ++i) {
        b[i] = -c[static_cast<std::size_t>(i)];
        for (int j = 0; j < d; ++j) a[i + j * d] = J[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
    }
    int ld = d;
    int order = d;
    if (GaussElimination(&ld, &order, a, b, sol) != 0) return false;
    for (int i = 0; i < d; ++i) p[static_cast<std::size_t>(i)] = sol[i];
    return AllFinite(p, d);
}

enum class JacobianEnd { Ok, ZeroStep, FirstFailed, RetryFailed, DoublingFailed, Done };

// Hooks of one member for the finite-difference Jacobian.
struct JacobianHooks {
    virtual ~JacobianHooks() = default;
    // Evaluates at xp into Fp; false when the evaluation failed.
    virtual bool Evaluate(const Vec& xp, Vec& Fp) = 0;
    // Before the first evaluation of a column: may flip the step (true) or
    // report a failure (false).
    virtual bool BeforeColumn(Vec& /*xp*/, double& /*dj*/, int /*j*/, const Vec& /*x*/) { return true; }
    // Retry with the opposite step after a failed first evaluation.
    virtual bool RetryNegative() { return false; }
    // Sees every evaluated point; true ends the solve with success.
    virtual bool Seen(const Vec& /*xp*/, const Vec& /*Fp*/) { return false; }
};

// Column j perturbs unknown j by relStep |x_j|. A residual that does not
// respond makes the step double until it would exceed 5% of |x_j|; such a
// residual then gets the entry 1e-20 over the step. Every entry is divided
// by the step its values were evaluated at, not by the doubled step that was
// given up: that one would halve the slopes of the residuals that did respond.
JacobianEnd FdJacobian(int d, const Vec& x, const Vec& F, double relStep, JacobianHooks& hooks, Matrix& J)
{
    for (int j = 0; j < d; ++j) {
        const std::size_t uj = static_cast<std::size_t>(j);
        double dj = relStep * std::fabs(x[uj]);
        // A zero step would never see the function respond (and the
        // doubling would not end).
        if (dj == 0.0 || !std::isfinite(dj)) return JacobianEnd::ZeroStep;
        Vec xp = x;
        xp[uj] = x[uj] + dj;
        if (!hooks.BeforeColumn(xp, dj, j, x)) return JacobianEnd::FirstFailed;
        Vec Fj{};
        if (!hooks.Evaluate(xp, Fj)) {
            if (!hooks.RetryNegative()) return JacobianEnd::FirstFailed;
            dj = -dj;
            xp[uj] = x[uj] + dj;
            if (!hooks.Evaluate(xp, Fj)) return JacobianEnd::RetryFailed;
        }
        if (hooks.Seen(xp, Fj)) return JacobianEnd::Done;
        double used = dj;  // the step Fj belongs to
        std::array<bool, 3> raised{false, false, false};
        for (;;) {
            bool unchanged = false;
            for (int i = 0; i < d; ++i)
                if (Fj[static_cast<std::size_t>(i)] == F[static_cast<std::size_t>(i)]) unchanged = true;
            if (!unchanged) break;
            dj *= 2.0;
            if (std::fabs(dj / x[uj]) > 0.05) {
                for (int i = 0; i < d; ++i)
                    if (Fj[static_cast<std::size_t>(i)] == F[static_cast<std::size_t>(i)]) raised[static_cast<std::size_t>(i)] = true;
                break;
            }
            xp[uj] = x[uj] + dj;
            if (!hooks.Evaluate(xp, Fj)) return JacobianEnd::DoublingFailed;
            used = dj;
            if (hooks.Seen(xp, Fj)) return JacobianEnd::Done;
        }
        for (int i = 0; i < d; ++i) {
            const std::size_t ui = static_cast<std::size_t>(i);
            J[ui][uj] = raised[ui] ? 1e-20 / used : (Fj[ui] - F[ui]) / used;
        }
    }
    return JacobianEnd::Ok;
}

// Evaluation through a callback that reports failure on HXErrLog.
struct FlagHooks : JacobianHooks {
    ZeroFinderFunction f;
    void* user;
    double merit = 0.0;
    FlagHooks(ZeroFinderFunction fn, void* u) : f(fn), user(u) {}
    bool Evaluate(const Vec& xp, Vec& Fp) override
    {
        Fp = Vec{};
        merit = f(xp.data(), Fp.data(), user);
        return !Failed();
    }
};

}  // namespace

// --- FindZero2DConst --------------------------------------------------------

namespace {
struct ConstHooks : FlagHooks {
    FeasibilityFunction feasible;
    ConstHooks(ZeroFinderFunction fn, FeasibilityFunction fe, void* u) : FlagHooks(fn, u), feasible(fe) {}
    bool BeforeColumn(Vec& xp, double& dj, int j, const Vec& x) override
    {
        if (feasible == nullptr) return true;
        Vec scratch{};
        const int outside = feasible(xp.data(), scratch.data(), user);
        if (Failed()) return false;
        if (outside != 0) {
            // The point perturbed the other way is taken without a second test.
            dj = -dj;
            xp[static_cast<std::size_t>(j)] = x[static_cast<std::size_t>(j)] + dj;
        }
        return true;
    }
};
}  // namespace

double FindZero2DConst(double* x, ZeroFinderFunction f, FeasibilityFunction feasible, double tol, void* user)
{
    const char* kLoc = "FindZero2DConst";
    if (x == nullptr || f == nullptr) {
        HXErrLog.RaiseError(kLoc, "");
        return -1.0;
    }
    ConstHooks hooks(f, feasible, user);
    Vec xc{x[0], x[1], 0.0};
    Vec F{};
    if (!hooks.Evaluate(xc, F)) {
        // A failed start is a failure, not a perfect norm.
        HXErrLog.RaiseError(kLoc, "");
        return -1.0;
    }
    double norm = Norm(F, 2);
    auto isOutside = [&](const Vec& p, bool& failed) {
        failed = false;
        if (feasible == nullptr) return false;
        Vec scratch{};
        const int outside = feasible(p.data(), scratch.data(), user);
        failed = Failed();
        return outside != 0;
    };
    for (int iter = 1; iter <= 200; ++iter) {
        Matrix J{};
        const JacobianEnd end = FdJacobian(2, xc, F, 1e-4, hooks, J);
        if (end == JacobianEnd::ZeroStep) {
            HXErrLog.RaiseError(kLoc, "dx=0");
            x[0] = xc[0];
            x[1] = xc[1];
            return -1.0;
        }
        if (end != JacobianEnd::Ok) {
            HXErrLog.RaiseError(kLoc, "");
            return norm;
        }
        Vec xn{};
        if (!NewtonPoint(2, J, F, xc, xn)) {
            HXErrLog.RaiseError(kLoc, "Singular Jacobian");
            x[0] = xc[0];
            x[1] = xc[1];
            return -1.0;
        }
        bool failed = false;
        for (int rejections = 0; isOutside(xn, failed);) {
            if (failed) break;
            if (++rejections > 10) {
                HXErrLog.RaiseError(kLoc, "Can not find feasible space");
                x[0] = xn[0];
                x[1] = xn[1];
                return -1.0;
            }
            xn[0] = 0.5 * (xn[0] + xc[0]);
            xn[1] = 0.5 * (xn[1] + xc[1]);
        }
        if (failed) {
            HXErrLog.RaiseError(kLoc, "");
            return norm;
        }
        Vec Fn{};
        if (!hooks.Evaluate(xn, Fn)) {
            HXErrLog.RaiseError(kLoc, "");
            return norm;
        }
        const double nn = Norm(Fn, 2);
        if (nn <= tol && iter < 200) {
            x[0] = xn[0];
            x[1] = xn[1];
            return nn;
        }
        if (nn <= tol) break;  // met only in the last iteration: reported as the limit
        xc = xn;
        F = Fn;
        norm = nn;
    }
    HXErrLog.RaiseError(kLoc, "Max iteration error");
    x[0] = xc[0];
    x[1] = xc[1];
    return -1.0;
}

// --- FindZero2D -------------------------------------------------------------

namespace {
struct StatusHooks : JacobianHooks {
    StatusZeroFinderFunction f;
    void* user;
    int* status;
    StatusHooks(StatusZeroFinderFunction fn, void* u, int* s) : f(fn), user(u), status(s) {}
    bool Evaluate(const Vec& xp, Vec& Fp) override
    {
        Fp = Vec{};
        f(xp.data(), Fp.data(), user, status);
        return *status == 0;
    }
};
}  // namespace

double FindZero2D(double* x, StatusZeroFinderFunction f, double tol, void* user, int* status)
{
    int localStatus = 0;
    if (status == nullptr) status = &localStatus;
    *status = 0;
    if (x == nullptr || f == nullptr) {
        std::printf("FindZero2D: \n");
        *status = 1;
        return 0.0;
    }
    StatusHooks hooks(f, user, status);
    Vec xc{x[0], x[1], 0.0};
    Vec F{};
    if (!hooks.Evaluate(xc, F)) {
        std::printf("FindZero2D: \n");
        return 0.0;
    }
    double norm = Norm(F, 2);
    for (int iter = 1; iter <= 20; ++iter) {
        Matrix J{};
        const JacobianEnd end = FdJacobian(2, xc, F, 0.001, hooks, J);
        if (end == JacobianEnd::ZeroStep) {
            std::printf("FindZero2D: dx=0\n");
            *status = 1;
            return norm;
        }
        if (end != JacobianEnd::Ok) {
            std::printf("FindZero2D: \n");
            return norm;
        }
        Vec xn{};
        if (!NewtonPoint(2, J, F, xc, xn)) {
            std::printf("FindZero2D: singular Jacobian\n");
            *status = 1;
            return norm;
        }
        Vec Fn{};
        if (!hooks.Evaluate(xn, Fn)) {
            std::printf("FindZero2D: \n");
            return norm;
        }
        const double nn = Norm(Fn, 2);
        if (nn <= tol && iter < 20) {
            x[0] = xn[0];
            x[1] = xn[1];
            return nn;
        }
        xc = xn;
        F = Fn;
        norm = nn;
    }
    *status = 1;
    return norm;
}

// --- Bisection2D ------------------------------------------------------------

double Bisection2D(double* P, double* N, double* x, StatusZeroFinderFunction f, double tol, void* user,
                   int* status)
{
    int localStatus = 0;
    if (status == nullptr) status = &localStatus;
    *status = 0;
    if (P == nullptr || N == nullptr || x == nullptr || f == nullptr) {
        std::printf("Bisection2D: \n");
        *status = 1;
        return 0.0;
    }
    double F[2] = {0.0, 0.0};
    int evaluations = 0;
    auto norm = [&F] { return std::sqrt(F[0] * F[0] + F[1] * F[1]); };
    do {
        x[0] = 0.5 * (P[0] + N[0]);
        double p1 = P[1];
        double n1 = N[1];
        do {
            if (evaluations >= 500) {
                std::printf("Bisection2D: Max iteration error.\n");
                *status = 1;
                return norm();
            }
            x[1] = 0.5 * (p1 + n1);
            double trial[2] = {0.0, 0.0};
            f(x, trial, user, status);
            ++evaluations;
            if (*status != 0) {
                std::printf("Bisection2D: \n");
                return 0.0;
            }
            F[0] = trial[0];
            F[1] = trial[1];
            if (F[1] < 0.0)
                n1 = x[1];
            else
                p1 = x[1];
        } while (std::fabs(F[1]) > tol);
        if (F[0] < 0.0)
            N[0] = x[0];
        else
            P[0] = x[0];
    } while (std::fabs(F[0]) > tol);
    return norm();
}

// --- FindZero2DTest ---------------------------------------------------------

namespace {
struct MeritHooks : FlagHooks {
    const char* location;
    double* caller;
    double tol;
    double best = 0.0;
    MeritHooks(ZeroFinderFunction fn, void* u, const char* loc, double* x, double t)
        : FlagHooks(fn, u), location(loc), caller(x), tol(t) {}
    bool RetryNegative() override
    {
        HXErrLog.ClearError(location, "");
        return true;
    }
    bool Seen(const Vec& xp, const Vec&) override
    {
        if (merit < best) {
            best = merit;
            caller[0] = xp[0];
            caller[1] = xp[1];
        }
        return best <= tol;
    }
};
}  // namespace

double FindZero2DTest(double* x, ZeroFinderFunction f, double tol, void* user)
{
    const char* kLoc = "FindZero2DTest";
    if (x == nullptr || f == nullptr) {
        HXErrLog.RaiseError(kLoc, "");
        return -1.0;
    }
    if (1e-4 * std::fabs(x[0]) == 0.0 || 1e-4 * std::fabs(x[1]) == 0.0) {
        HXErrLog.RaiseError(kLoc, "dx=0");
        return -1.0;
    }
    MeritHooks hooks(f, user, kLoc, x, tol);
    Vec xc{x[0], x[1], 0.0};
    Vec F{};
    if (!hooks.Evaluate(xc, F)) {
        HXErrLog.RaiseError(kLoc, "Evaluating initial guess");
        return -1.0;
    }
    hooks.best = hooks.merit;
    if (hooks.best < tol) return hooks.best;
    for (int k = 0; k < 20; ++k) {
        Matrix J{};
        const JacobianEnd end = FdJacobian(2, xc, F, 0.001 / std::ldexp(1.0, k), hooks, J);
        switch (end) {
        case JacobianEnd::Ok: break;
        case JacobianEnd::Done: return hooks.best;
        case JacobianEnd::ZeroStep: HXErrLog.RaiseError(kLoc, "dx=0"); return -1.0;
        case JacobianEnd::DoublingFailed: HXErrLog.RaiseError(kLoc, "status<>0 increasing dx"); return -1.0;
        default: HXErrLog.RaiseError(kLoc, "status<>0 finding dF/dx"); return -1.0;
        }
        Vec xn{};
        if (!NewtonPoint(2, J, F, xc, xn)) {
            HXErrLog.RaiseError(kLoc, "Singular Jacobian");
            return -1.0;
        }
        Vec Fn{};
        for (int backoff = 0; !hooks.Evaluate(xn, Fn);) {
            if (++backoff > 10) {
                HXErrLog.RaiseError(kLoc, "Backing off from new guess");
                return -1.0;
            }
            HXErrLog.ClearError(kLoc, "Backing off from new step");
            xn[0] = 0.5 * (xn[0] + xc[0]);
            xn[1] = 0.5 * (xn[1] + xc[1]);
        }
        if (hooks.Seen(xn, Fn)) return hooks.best;
        // The new point is taken whether or not it improves.
        xc = xn;
        F = Fn;
    }
    HXErrLog.RaiseError(kLoc, "Max iteration");
    return hooks.best;
}

// --- golden-section Newton members -------------------------------------------

namespace {

// What a golden-section member returns where it stops.
struct GoldenCodes {
    int initialFailed;     // no point or function, or the start cannot be evaluated
    int zeroStep;          // a perturbation would be 0
    int jacobianFailed;    // an evaluation for dF/dx failed, also with the opposite step
    int doublingFailed;    // an evaluation failed while a step was being doubled
    int singular;          // the Newton step met a zero pivot
    int backoffExhausted;  // the Newton point could not be evaluated after every back-off
    int firstTrialFailed;  // the line search's first and second trial points
    int secondTrialFailed;
    int refinementFailed;  // the first refinement of the search; each later one adds
    int refinementStep;    // this much
    int finalPointFailed;  // the point the search ends on
    int iterationLimit;
};

// The two-unknown members tell only what kind of failure it was.
constexpr GoldenCodes kGolden2DCodes{kGoldenInitialFailed,  kGoldenZeroStep,       kGoldenCallbackFailed,
                                     kGoldenCallbackFailed, kGoldenSingular,       kGoldenCallbackFailed,
                                     kGoldenCallbackFailed, kGoldenCallbackFailed, kGoldenCallbackFailed,
                                     0,                     kGoldenCallbackFailed, kGoldenIterationLimit};

constexpr GoldenCodes kGolden3DCodes{kGolden3DInitialFailed,    kGolden3DZeroStep,
                                     kGolden3DJacobianFailed,   kGolden3DDoublingFailed,
                                     kGolden3DSingular,         kGolden3DBackoffExhausted,
                                     kGolden3DFirstTrialFailed, kGolden3DSecondTrialFailed,
                                     kGolden3DRefinementFailed, 1,
                                     kGolden3DFinalPointFailed, kGolden3DIterationLimit};

// The two-unknown members stop the line search on its width alone; this cap
// ends it when the minimum sits at the new point and the relative width
// cannot shrink.
constexpr int kMaxSearchRefinements = 200;

struct GoldenSettings {
    const char* location;
    int unknowns;     // solved for
    int entries;      // seen by the callback
    int normEntries;  // residuals in the norm
    int iterations;
    // The three-unknown member's ways: a perturbation that shrinks with the
    // norm, no zero-step test before the start, a line per iteration and
    // its own rows.
    bool three;
    int backoffLimit;        // halvings towards the current point
    double searchThreshold;  // the line search stops below this relative width
    int maxRefinements;      // or after this many refinements
    GoldenCodes codes;
};

struct GoldenHooks : FlagHooks {
    const GoldenSettings& settings;
    double* caller;
    double tol;
    Vec best{};
    double bestNorm = 0.0;
    GoldenHooks(ZeroFinderFunction fn, void* u, const GoldenSettings& s, double* x, double t)
        : FlagHooks(fn, u), settings(s), caller(x), tol(t) {}
    bool RetryNegative() override
    {
        HXErrLog.ClearError(settings.location, settings.three ? "resetting" : "");
        return true;
    }
    // Records an improvement (the caller's array follows the best point).
    void Record(const Vec& xp, const Vec& Fp)
    {
        const double n = Norm(Fp, settings.normEntries);
        if (n < bestNorm) {
            bestNorm = n;
            best = xp;
            for (int i = 0; i < settings.unknowns; ++i) caller[i] = xp[static_cast<std::size_t>(i)];
        }
    }
    bool Seen(const Vec& xp, const Vec& Fp) override
    {
        Record(xp, Fp);
        return bestNorm <= tol;
    }
};

// What a step of the golden search ends with: go on from `next`, or stop
// and return `code`.
struct GoldenStep {
    bool stop = false;
    int code = 0;
    Vec next{};
    Vec Fnext{};
};

GoldenStep StopWith(int code)
{
    GoldenStep step;
    step.stop = true;
    step.code = code;
    return step;
}

// P(t) = new - (new - old) t on the first d entries: t = 0 the new point,
// t = 1 the old one.
Vec Along(int d, const Vec& from, const Vec& to, double t)
{
    Vec p = from;
    for (int j = 0; j < d; ++j) {
        const std::size_t u = static_cast<std::size_t>(j);
        p[u] = from[u] - (from[u] - to[u]) * t;
    }
    return p;
}

// A start the search can leave from: a point and a function, and (for the
// two-unknown forms) no unknown at 0, whose perturbation would be 0.
bool StartIsUsable(const double* x, ZeroFinderFunction f, const GoldenSettings& s, int& code)
{
    if (x == nullptr || f == nullptr) {
        HXErrLog.RaiseError(s.location, "");
        code = s.codes.initialFailed;
        return false;
    }
    if (s.three) return true;
    for (int j = 0; j < s.unknowns; ++j) {
        if (1e-4 * std::fabs(x[j]) == 0.0) {
            HXErrLog.RaiseError(s.location, "dx=0");
            code = s.codes.zeroStep;
            return false;
        }
    }
    return true;
}

// The Newton point from xc (entries beyond the unknowns kept), halved back
// toward xc until it evaluates.
GoldenStep NewtonPointBackedOff(GoldenHooks& hooks, const GoldenSettings& s, const Vec& xc, const Vec& F)
{
    const char* loc = s.location;
    const int d = s.unknowns;
    Matrix J{};
    const double rel = s.three ? 0.001 * hooks.bestNorm : 1e-4;
    switch (FdJacobian(d, xc, F, rel, hooks, J)) {
    case JacobianEnd::Ok: break;
    case JacobianEnd::Done: return StopWith(kGoldenDone);
    case JacobianEnd::ZeroStep: HXErrLog.RaiseError(loc, "dx=0"); return StopWith(s.codes.zeroStep);
    case JacobianEnd::DoublingFailed:
        HXErrLog.RaiseError(loc, "status<>0 increasing dx");
        return StopWith(s.codes.doublingFailed);
    default: HXErrLog.RaiseError(loc, "status<>0 finding dF/dx"); return StopWith(s.codes.jacobianFailed);
    }
    GoldenStep step;
    Vec& xn = step.next;
    if (!NewtonPoint(d, J, F, xc, xn)) {
        HXErrLog.RaiseError(loc, "Singular Jacobian");
        return StopWith(s.codes.singular);
    }
    for (int i = d; i < s.entries; ++i) xn[static_cast<std::size_t>(i)] = xc[static_cast<std::size_t>(i)];

    for (int backoff = 0; !hooks.Evaluate(xn, step.Fnext);) {
        if (++backoff > s.backoffLimit) {
            HXErrLog.RaiseError(loc, "Backing off from new guess");
            return StopWith(s.codes.backoffExhausted);
        }
        if (s.three) {
            HXErrLog.RaiseWarning(loc, "Backing off from new step");
            HXErrLog.ClearError(loc, "");
        } else {
            HXErrLog.ClearError("FindZero2DNew", "Backing off from new step");
        }
        for (int j = 0; j < d; ++j) {
            const std::size_t u = static_cast<std::size_t>(j);
            xn[u] = 0.5 * (xn[u] + xc[u]);
        }
    }
    return step;
}

// Golden-section search on the segment from the new point xn (t = 0) back
// to the old one xc (t = 1); the next point is the middle of the last
// bracket.
GoldenStep GoldenSectionBetween(GoldenHooks& hooks, const GoldenSettings& s, const Vec& xn, const Vec& xc)
{
    const char* loc = s.location;
    const int d = s.unknowns;
    double lo = 0.0;
    double hi = 1.0;
    double w = 1.0;
    double t1 = lo + kGolden * w;
    double t2 = hi - kGolden * w;
    Vec p1 = Along(d, xn, xc, t1);
    Vec p2 = Along(d, xn, xc, t2);
    Vec F1{};
    Vec F2{};
    if (!hooks.Evaluate(p1, F1)) {
        HXErrLog.RaiseError(loc, "Evaluating golden section");
        return StopWith(s.codes.firstTrialFailed);
    }
    if (hooks.Seen(p1, F1)) return StopWith(kGoldenDone);
    if (!hooks.Evaluate(p2, F2)) {
        HXErrLog.RaiseError(loc, "Evaluating golden section");
        return StopWith(s.codes.secondTrialFailed);
    }
    if (hooks.Seen(p2, F2)) return StopWith(kGoldenDone);
    double n1 = Norm(F1, s.normEntries);
    double n2 = Norm(F2, s.normEntries);
    auto evalAt = [&](double t, double& n) {
        const Vec p = Along(d, xn, xc, t);
        Vec Fp{};
        if (!hooks.Evaluate(p, Fp)) return false;
        hooks.Record(p, Fp);  // no success test inside the refinement
        n = Norm(Fp, s.normEntries);
        return true;
    };
    for (int refinement = 1; 2.0 * w / (lo + hi) >= s.searchThreshold && refinement <= s.maxRefinements;
         ++refinement) {
        bool ok = true;
        if (n1 == n2) {
            lo = t1;
            hi = t2;
            w = hi - lo;
            t1 = lo + kGolden * w;
            t2 = hi - kGolden * w;
            ok = evalAt(t1, n1) && evalAt(t2, n2);
        } else if (n1 < n2) {
            hi = t2;
            t2 = t1;
            n2 = n1;
            w = hi - lo;
            t1 = lo + kGolden * w;
            ok = evalAt(t1, n1);
        } else {
            lo = t1;
            t1 = t2;
            n1 = n2;
            w = hi - lo;
            t2 = hi - kGolden * w;
            ok = evalAt(t2, n2);
        }
        if (!ok) {
            HXErrLog.RaiseError(loc, "Evaluating golden section");
            return StopWith(s.codes.refinementFailed + (refinement - 1) * s.codes.refinementStep);
        }
    }
    GoldenStep step;
    step.next = Along(d, xn, xc, lo + 0.5 * w);
    if (!hooks.Evaluate(step.next, step.Fnext)) {
        HXErrLog.RaiseError(loc, "Evaluating golden section");
        return StopWith(s.codes.finalPointFailed);
    }
    if (hooks.Seen(step.next, step.Fnext)) return StopWith(kGoldenDone);
    return step;
}

// Newton steps on the unknowns; a step that does not lower the norm is
// followed by a golden-section search back toward the point it left.
int GoldenSolve(double* x, ZeroFinderFunction f, double tol, void* user, const GoldenSettings& s)
{
    int code = 0;
    if (!StartIsUsable(x, f, s, code)) return code;
    GoldenHooks hooks(f, user, s, x, tol);
    Vec xc{};
    for (int i = 0; i < s.entries; ++i) xc[static_cast<std::size_t>(i)] = x[i];
    Vec F{};
    if (!hooks.Evaluate(xc, F)) {
        HXErrLog.RaiseError(s.location, "Evaluating initial guess");
        return s.codes.initialFailed;
    }
    hooks.best = xc;
    hooks.bestNorm = Norm(F, s.normEntries);
    if (hooks.bestNorm < tol) return kGoldenDone;

    for (int iter = 1; iter <= s.iterations; ++iter) {
        if (s.three) std::printf("FindZero3DGolden: i=%d\n", iter);
        const GoldenStep newton = NewtonPointBackedOff(hooks, s, xc, F);
        if (newton.stop) return newton.code;
        const bool improves = Norm(newton.Fnext, s.normEntries) < hooks.bestNorm;
        if (hooks.Seen(newton.next, newton.Fnext)) return kGoldenDone;
        if (improves) {
            xc = newton.next;
            F = newton.Fnext;
            continue;
        }
        const GoldenStep search = GoldenSectionBetween(hooks, s, newton.next, xc);
        if (search.stop) return search.code;
        xc = search.next;
        F = search.Fnext;
    }
    HXErrLog.RaiseError(s.location, "Max iteration");
    return s.codes.iterationLimit;
}

}  // namespace

int FindZero2DGolden(double* x, ZeroFinderFunction f, double tol, void* user)
{
    static const GoldenSettings settings{"FindZero2DGolden", 2, 2, 2, 10, false, 30, 0.01, kMaxSearchRefinements,
                                         kGolden2DCodes};
    return GoldenSolve(x, f, tol, user, settings);
}

int FindZero2DNew(double* x, ZeroFinderFunction f, double tol, void* user)
{
    static const GoldenSettings settings{"FindZero2DGolden", 2, 3, 2, 20, false, 30, 0.01, kMaxSearchRefinements,
                                         kGolden2DCodes};
    return GoldenSolve(x, f, tol, user, settings);
}

int FindZero3DGolden(double* x, ZeroFinderFunction f, double tol, void* user)
{
    static const GoldenSettings settings{"FindZero3DGolden", 3, 3, 3, 8, true, 3, 0.1, 4, kGolden3DCodes};
    return GoldenSolve(x, f, tol, user, settings);
}
