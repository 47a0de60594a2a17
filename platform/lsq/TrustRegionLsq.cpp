// Bounded trust-region least squares (reverse communication).
//
// Each iteration works at the accepted point xa with residuals fa and
// Jacobian J. Unknowns held at a bound by the gradient are frozen; for the
// others a Levenberg-Marquardt step is fitted to a scaled trust region
// ||D s|| <= delta (D from the Jacobian's column norms); unknowns that step
// would carry out of the box are put on their bound and the step is fitted
// again for the rest. A steepest-descent (Cauchy) step, projected or cut at
// the first bound, is taken instead when it promises more decrease of the
// linear model. Every point the caller sees lies within the bounds. The
// ratio of actual to predicted decrease decides acceptance and the next
// radius, as usual. Only accepted iterations are reported (request 0), so a
// caller that leaves on request 0 always leaves at a better point.

#include "platform/lsq/TrustRegionLsq.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <new>
#include <vector>

#include "platform/lsq/LeastSquaresStep.h"

using lsq_detail::FactorPivotedQr;
using lsq_detail::FitStep;
using lsq_detail::PivotedQr;
using lsq_detail::StepFit;

namespace {

enum class Phase { Start, AwaitInitialF, AwaitJacobian, AwaitTrialF, Accepted, Stopped };

double Norm2(const double* v, std::size_t count)
{
    double scale = 0.0;
    double sum = 1.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double a = std::fabs(v[i]);
        if (a == 0.0) continue;
        if (a > scale) {
            sum = 1.0 + sum * (scale / a) * (scale / a);
            scale = a;
        } else {
            sum += (a / scale) * (a / scale);
        }
    }
    return scale * std::sqrt(sum);
}

bool AllFinite(const double* v, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

}  // namespace

struct lsq_trnlspbc_state {
    int n = 0;
    int m = 0;
    double* x = nullptr;  // the caller's array
    std::vector<double> lower;
    std::vector<double> upper;
    double eps[6] = {};
    int iter1 = 0;
    int iter2 = 0;
    double rs = 0.0;

    Phase phase = Phase::Start;
    int iterations = 0;
    int stop = 0;
    double r1 = 0.0;
    double r2 = 0.0;

    std::vector<double> xa;   // accepted point
    std::vector<double> fa;   // residuals at xa
    double fnorm = 0.0;
    std::vector<double> jac;  // Jacobian at xa, m x n
    std::vector<double> diag; // trust-region scaling
    bool haveDiag = false;
    double delta = 0.0;
    double lambda = 0.0;

    // Work of the current Jacobian, reused while trial steps are rejected.
    std::vector<double> gradient;  // J^T fa
    std::vector<int> freeIdx;
    PivotedQr qr;
    std::vector<double> freeDiag;  // scaling of the free unknowns in pivot order

    // Current trial.
    std::vector<double> xt;
    double trialScaledNorm = 0.0;
    double trialModelNorm = 0.0;  // ||fa + J s||
    bool trialWasGaussNewton = false;
    double stepNorm = 0.0;

    std::size_t N() const { return static_cast<std::size_t>(n); }
    std::size_t M() const { return static_cast<std::size_t>(m); }
    double Clamp(std::size_t j, double v) const { return std::min(std::max(v, lower[j]), upper[j]); }

    double ModelNorm(const std::vector<double>& step) const
    {
        std::vector<double> r(fa);
        for (std::size_t j = 0; j < N(); ++j) {
            const double sj = step[j];
            if (sj == 0.0) continue;
            const double* col = &jac[j * M()];
            for (std::size_t i = 0; i < M(); ++i) r[i] += col[i] * sj;
        }
        return Norm2(r.data(), r.size());
    }

    double ScaledNorm(const std::vector<double>& step) const
    {
        std::vector<double> ds(N());
        for (std::size_t j = 0; j < N(); ++j) ds[j] = diag[j] * step[j];
        return Norm2(ds.data(), ds.size());
    }

    void PrepareJacobian();
    bool ComputeTrial();
    void Stop(int code, double* fvec, int* request);
    void NextTrial(double* fvec, int* request);
    void Judge(double* fvec, int* request);
};

void lsq_trnlspbc_state::PrepareJacobian()
{
    // Scaling: the largest column norm seen so far (1 for a zero column).
    for (std::size_t j = 0; j < N(); ++j) {
        const double cn = Norm2(&jac[j * M()], M());
        if (!haveDiag)
            diag[j] = cn > 0.0 ? cn : 1.0;
        else
            diag[j] = std::max(diag[j], cn);
    }
    if (!haveDiag) {
        haveDiag = true;
        const double factor = rs > 0.0 ? rs : 100.0;
        std::vector<double> dx(N());
        for (std::size_t j = 0; j < N(); ++j) dx[j] = diag[j] * xa[j];
        const double xnorm = Norm2(dx.data(), dx.size());
        delta = xnorm > 0.0 ? factor * xnorm : factor;
    }

    for (std::size_t j = 0; j < N(); ++j) {
        double sum = 0.0;
        const double* col = &jac[j * M()];
        for (std::size_t i = 0; i < M(); ++i) sum += col[i] * fa[i];
        gradient[j] = sum;
    }
    // An unknown at a bound whose descent direction points out of the box
    // stays where it is for this iteration.
    freeIdx.clear();
    for (std::size_t j = 0; j < N(); ++j) {
        const bool fixed = lower[j] == upper[j];
        const bool heldLow = xa[j] <= lower[j] && gradient[j] > 0.0;
        const bool heldHigh = xa[j] >= upper[j] && gradient[j] < 0.0;
        if (!fixed && !heldLow && !heldHigh) freeIdx.push_back(static_cast<int>(j));
    }
    const int nf = static_cast<int>(freeIdx.size());
    if (nf == 0) return;
    const int rows = std::max(m, nf);
    std::vector<double> a(static_cast<std::size_t>(rows) * static_cast<std::size_t>(nf), 0.0);
    for (int c = 0; c < nf; ++c) {
        const double* col = &jac[static_cast<std::size_t>(freeIdx[static_cast<std::size_t>(c)]) * M()];
        std::copy(col, col + m, a.begin() + static_cast<std::ptrdiff_t>(c) * rows);
    }
    std::vector<double> b(static_cast<std::size_t>(rows), 0.0);
    std::copy(fa.begin(), fa.end(), b.begin());
    FactorPivotedQr(rows, nf, a, b, qr);
    freeDiag.resize(static_cast<std::size_t>(nf));
    for (int k = 0; k < nf; ++k)
        freeDiag[static_cast<std::size_t>(k)] =
            diag[static_cast<std::size_t>(freeIdx[static_cast<std::size_t>(qr.perm[static_cast<std::size_t>(k)])])];
}

// Fills xt with the trial point for the current radius. False when there is
// no step at all (every unknown held).
bool lsq_trnlspbc_state::ComputeTrial()
{
    const int nf = static_cast<int>(freeIdx.size());
    if (nf == 0) {
        xt = xa;
        trialScaledNorm = 0.0;
        trialModelNorm = fnorm;
        stepNorm = 0.0;
        return false;
    }
    double sigma = eps[5];
    if (!(sigma > 0.0 && sigma < 0.5)) sigma = 0.1;

    struct Candidate {
        std::vector<double> x;
        std::vector<double> step;
        double model = 0.0;
    };
    auto makeCandidate = [this](const std::vector<double>& raw) {
        Candidate c;
        c.x.resize(N());
        c.step.resize(N());
        for (std::size_t j = 0; j < N(); ++j) {
            c.x[j] = Clamp(j, xa[j] + raw[j]);
            c.step[j] = c.x[j] - xa[j];
        }
        c.model = ModelNorm(c.step);
        return c;
    };

    // Levenberg-Marquardt step. Unknowns that it would carry out of the box
    // are moved to their bound and frozen, and the step is fitted again for
    // the rest with the residuals that move implies: clipping a coupled step
    // after the fact can ruin the part that stays.
    std::vector<double> raw(N(), 0.0);
    std::vector<int> active = freeIdx;
    PivotedQr localQr;
    std::vector<double> localDiag;
    const PivotedQr* useQr = &qr;
    const std::vector<double>* useDiag = &freeDiag;
    bool gaussNewton = false;
    bool firstFit = true;
    for (int pass = 0; pass <= n && !active.empty(); ++pass) {
        StepFit fit;
        FitStep(*useQr, *useDiag, delta, sigma, iter2, lambda, fit);
        if (firstFit) {
            lambda = fit.lambda;  // the next fit at this radius starts from here
            firstFit = false;
        }
        gaussNewton = fit.lambda == 0.0;
        for (std::size_t k = 0; k < active.size(); ++k)
            raw[static_cast<std::size_t>(active[static_cast<std::size_t>(useQr->perm[k])])] = fit.z[k];
        std::vector<int> keep;
        bool clipped = false;
        for (int idx : active) {
            const std::size_t j = static_cast<std::size_t>(idx);
            const double target = xa[j] + raw[j];
            if (target < lower[j] || target > upper[j]) {
                raw[j] = Clamp(j, target) - xa[j];
                clipped = true;
            } else {
                keep.push_back(idx);
            }
        }
        if (!clipped || keep.empty()) break;
        active = std::move(keep);
        for (int idx : active) raw[static_cast<std::size_t>(idx)] = 0.0;
        // Residuals after the frozen moves, and the factorisation of the rest.
        std::vector<double> shifted(fa);
        for (std::size_t j = 0; j < N(); ++j) {
            if (raw[j] == 0.0) continue;
            const double* col = &jac[j * M()];
            for (std::size_t i = 0; i < M(); ++i) shifted[i] += col[i] * raw[j];
        }
        const int na = static_cast<int>(active.size());
        const int rows = std::max(m, na);
        std::vector<double> a(static_cast<std::size_t>(rows) * static_cast<std::size_t>(na), 0.0);
        for (int c = 0; c < na; ++c) {
            const double* col = &jac[static_cast<std::size_t>(active[static_cast<std::size_t>(c)]) * M()];
            std::copy(col, col + m, a.begin() + static_cast<std::ptrdiff_t>(c) * rows);
        }
        std::vector<double> b(static_cast<std::size_t>(rows), 0.0);
        std::copy(shifted.begin(), shifted.end(), b.begin());
        FactorPivotedQr(rows, na, a, b, localQr);
        localDiag.resize(static_cast<std::size_t>(na));
        for (int k = 0; k < na; ++k)
            localDiag[static_cast<std::size_t>(k)] =
                diag[static_cast<std::size_t>(active[static_cast<std::size_t>(localQr.perm[static_cast<std::size_t>(k)])])];
        useQr = &localQr;
        useDiag = &localDiag;
    }
    Candidate best = makeCandidate(raw);
    bool bestIsGaussNewton = gaussNewton;

    // Steepest descent on the free unknowns, to the minimum of the linear
    // model along it or the radius: projected, and cut at the first bound.
    std::vector<double> dir(N(), 0.0);
    for (int idx : freeIdx) dir[static_cast<std::size_t>(idx)] = -gradient[static_cast<std::size_t>(idx)];
    std::vector<double> jd(M(), 0.0);
    for (std::size_t j = 0; j < N(); ++j) {
        if (dir[j] == 0.0) continue;
        const double* col = &jac[j * M()];
        for (std::size_t i = 0; i < M(); ++i) jd[i] += col[i] * dir[j];
    }
    const double gnorm = Norm2(dir.data(), dir.size());
    const double jdnorm = Norm2(jd.data(), jd.size());
    const double dscaled = ScaledNorm(dir);
    if (gnorm > 0.0 && jdnorm > 0.0 && dscaled > 0.0) {
        const double tModel = (gnorm / jdnorm) * (gnorm / jdnorm);
        double t = std::min(tModel, delta / dscaled);
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1) {
                double tb = t;
                for (std::size_t j = 0; j < N(); ++j) {
                    if (dir[j] < 0.0) tb = std::min(tb, (lower[j] - xa[j]) / dir[j]);
                    if (dir[j] > 0.0) tb = std::min(tb, (upper[j] - xa[j]) / dir[j]);
                }
                if (!(tb > 0.0) || tb >= t) break;
                t = tb;
            }
            for (std::size_t j = 0; j < N(); ++j) raw[j] = t * dir[j];
            Candidate c = makeCandidate(raw);
            if (c.model < best.model) {
                best = std::move(c);
                bestIsGaussNewton = false;
            }
        }
    }

    xt = std::move(best.x);
    trialScaledNorm = ScaledNorm(best.step);
    trialModelNorm = best.model;
    trialWasGaussNewton = bestIsGaussNewton;
    stepNorm = Norm2(best.step.data(), best.step.size());
    return stepNorm > 0.0;
}

void lsq_trnlspbc_state::Stop(int code, double* fvec, int* request)
{
    stop = code;
    phase = Phase::Stopped;
    // The caller is left at the best point with its residuals.
    std::copy(xa.begin(), xa.end(), x);
    std::copy(fa.begin(), fa.end(), fvec);
    r2 = fnorm;
    *request = -code;
}

void lsq_trnlspbc_state::NextTrial(double* fvec, int* request)
{
    if (iterations >= iter1) return Stop(1, fvec, request);
    if (delta < eps[0]) return Stop(2, fvec, request);
    const bool moves = ComputeTrial();
    if (!moves || stepNorm < eps[3]) return Stop(5, fvec, request);
    if (fnorm - trialModelNorm < eps[4]) return Stop(6, fvec, request);
    std::copy(xt.begin(), xt.end(), x);
    ++iterations;
    phase = Phase::AwaitTrialF;
    *request = 1;
}

void lsq_trnlspbc_state::Judge(double* fvec, int* request)
{
    const bool finite = AllFinite(fvec, M());
    const double ft = finite ? Norm2(fvec, M()) : std::numeric_limits<double>::infinity();
    // Relative decreases of the sum of squares (fnorm > 0 here).
    const double ared = finite ? 1.0 - (ft / fnorm) * (ft / fnorm) : -1.0;
    const double pred = 1.0 - (trialModelNorm / fnorm) * (trialModelNorm / fnorm);
    const double rho = (finite && pred > 0.0) ? ared / pred : 0.0;

    if (!finite)
        delta = 0.25 * std::min(delta, trialScaledNorm);
    else if (rho < 0.25)
        delta = 0.5 * std::min(delta, trialScaledNorm);
    else if (rho >= 0.75 || trialWasGaussNewton)
        delta = std::max(delta, 2.0 * trialScaledNorm);

    if (finite && rho >= 1e-4) {
        xa = xt;
        fa.assign(fvec, fvec + M());
        fnorm = ft;
        r2 = fnorm;
        phase = Phase::Accepted;
        *request = 0;
        return;
    }
    NextTrial(fvec, request);
}

extern "C" {

int dtrnlspbc_init(lsq_trnlspbc_handle* handle, const int* n, const int* m, double* x, const double* lower,
                   const double* upper, const double* eps, const int* iter1, const int* iter2, const double* rs)
{
    if (handle == nullptr) return TR_INVALID_OPTION;
    *handle = nullptr;
    if (n == nullptr || m == nullptr || x == nullptr || lower == nullptr || upper == nullptr || eps == nullptr ||
        iter1 == nullptr || iter2 == nullptr || rs == nullptr)
        return TR_INVALID_OPTION;
    if (*n < 1 || *m < 1 || *iter1 < 1 || *iter2 < 1 || !std::isfinite(*rs) || *rs < 0.0) return TR_INVALID_OPTION;
    for (int k = 0; k < 6; ++k)
        if (!std::isfinite(eps[k]) || eps[k] < 0.0) return TR_INVALID_OPTION;
    for (int j = 0; j < *n; ++j) {
        if (std::isnan(lower[j]) || std::isnan(upper[j]) || lower[j] > upper[j] || !std::isfinite(x[j]) ||
            lower[j] == std::numeric_limits<double>::infinity() ||
            upper[j] == -std::numeric_limits<double>::infinity())
            return TR_INVALID_OPTION;
    }
    try {
        auto* s = new lsq_trnlspbc_state;
        s->n = *n;
        s->m = *m;
        s->x = x;
        s->lower.assign(lower, lower + *n);
        s->upper.assign(upper, upper + *n);
        std::copy(eps, eps + 6, s->eps);
        s->iter1 = *iter1;
        s->iter2 = *iter2;
        s->rs = *rs;
        s->diag.assign(s->N(), 1.0);
        s->gradient.assign(s->N(), 0.0);
        s->jac.assign(s->N() * s->M(), 0.0);
        // An infeasible start is moved into the box.
        for (std::size_t j = 0; j < s->N(); ++j) x[j] = s->Clamp(j, x[j]);
        s->xa.assign(x, x + *n);
        s->fa.assign(s->M(), 0.0);
        *handle = s;
    } catch (const std::bad_alloc&) {
        return TR_OUT_OF_MEMORY;
    }
    return TR_SUCCESS;
}

int dtrnlspbc_solve(lsq_trnlspbc_handle* handle, double* fvec, double* fjac, int* request)
{
    if (handle == nullptr || *handle == nullptr || fvec == nullptr || fjac == nullptr || request == nullptr)
        return TR_INVALID_OPTION;
    lsq_trnlspbc_state& s = **handle;
    try {
        switch (s.phase) {
        case Phase::Start:
            std::copy(s.xa.begin(), s.xa.end(), s.x);
            s.phase = Phase::AwaitInitialF;
            *request = 1;
            break;
        case Phase::AwaitInitialF:
            if (!AllFinite(fvec, s.M())) return TR_INVALID_VALUE;
            s.fa.assign(fvec, fvec + s.M());
            s.fnorm = Norm2(fvec, s.M());
            s.r1 = s.r2 = s.fnorm;
            [[fallthrough]];
        case Phase::Accepted:
            if (s.fnorm == 0.0 || s.fnorm < s.eps[1]) {
                s.Stop(3, fvec, request);
            } else {
                s.phase = Phase::AwaitJacobian;
                *request = 2;
            }
            break;
        case Phase::AwaitJacobian: {
            if (!AllFinite(fjac, s.N() * s.M())) return TR_INVALID_VALUE;
            s.jac.assign(fjac, fjac + s.N() * s.M());
            double largest = 0.0;
            for (std::size_t j = 0; j < s.N(); ++j) largest = std::max(largest, Norm2(&s.jac[j * s.M()], s.M()));
            if (largest < s.eps[2] || largest == 0.0) {
                s.Stop(4, fvec, request);
                break;
            }
            s.PrepareJacobian();
            s.NextTrial(fvec, request);
            break;
        }
        case Phase::AwaitTrialF:
            s.Judge(fvec, request);
            break;
        case Phase::Stopped:
            *request = -s.stop;
            break;
        }
    } catch (const std::bad_alloc&) {
        return TR_OUT_OF_MEMORY;
    }
    return TR_SUCCESS;
}

int dtrnlspbc_get(lsq_trnlspbc_handle* handle, int* iterations, int* stop_criterion, double* initial_residual,
                  double* final_residual)
{
    if (handle == nullptr || *handle == nullptr) return TR_INVALID_OPTION;
    const lsq_trnlspbc_state& s = **handle;
    if (iterations != nullptr) *iterations = s.iterations;
    if (stop_criterion != nullptr) *stop_criterion = s.stop;
    if (initial_residual != nullptr) *initial_residual = s.r1;
    if (final_residual != nullptr) *final_residual = s.r2;
    return TR_SUCCESS;
}

int dtrnlspbc_delete(lsq_trnlspbc_handle* handle)
{
    if (handle == nullptr) return TR_INVALID_OPTION;
    delete *handle;
    *handle = nullptr;
    return TR_SUCCESS;
}

void mkl_serv_free_buffers(void) {}

}  // extern "C"
