#include "platform/lsq/LeastSquaresStep.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>

namespace lsq_detail {

namespace {

inline std::size_t Idx(int row, int col, int ld)
{
    return static_cast<std::size_t>(row) + static_cast<std::size_t>(col) * static_cast<std::size_t>(ld);
}

double Norm(const double* v, int count)
{
    // Scaled sum of squares: no overflow for large entries.
    double scale = 0.0;
    double sum = 1.0;
    for (int i = 0; i < count; ++i) {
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

// Solves the upper-triangular system T z = rhs (T is n x n column-major);
// entries behind a zero diagonal come out as 0.
void BackSubstitute(const std::vector<double>& t, int n, int rank, const std::vector<double>& rhs,
                    std::vector<double>& z)
{
    z.assign(static_cast<std::size_t>(n), 0.0);
    for (int k = rank - 1; k >= 0; --k) {
        double sum = rhs[static_cast<std::size_t>(k)];
        for (int c = k + 1; c < rank; ++c) sum -= t[Idx(k, c, n)] * z[static_cast<std::size_t>(c)];
        const double diag = t[Idx(k, k, n)];
        z[static_cast<std::size_t>(k)] = diag != 0.0 ? sum / diag : 0.0;
    }
}

// Solves T^T y = w for upper-triangular T (forward substitution).
void ForwardSubstituteTransposed(const std::vector<double>& t, int n, const std::vector<double>& w,
                                 std::vector<double>& y)
{
    y.assign(static_cast<std::size_t>(n), 0.0);
    for (int k = 0; k < n; ++k) {
        double sum = w[static_cast<std::size_t>(k)];
        for (int r = 0; r < k; ++r) sum -= t[Idx(r, k, n)] * y[static_cast<std::size_t>(r)];
        const double diag = t[Idx(k, k, n)];
        y[static_cast<std::size_t>(k)] = diag != 0.0 ? sum / diag : 0.0;
    }
}

// Solution of min ||R z + qtb||^2 + ||diag(dl) z||^2: the rows of the
// diagonal block are rotated into a copy of R one at a time (Givens), which
// leaves an upper-triangular s with s^T s = R^T R + diag(dl)^2.
void SolveDamped(const PivotedQr& qr, const std::vector<double>& dl, std::vector<double>& s,
                 std::vector<double>& z)
{
    const int n = qr.n;
    s = qr.r;
    std::vector<double> rhs(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) rhs[static_cast<std::size_t>(k)] = -qr.qtb[static_cast<std::size_t>(k)];
    std::vector<double> row(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) {
        const double dj = dl[static_cast<std::size_t>(j)];
        if (dj == 0.0) continue;
        std::fill(row.begin(), row.end(), 0.0);
        row[static_cast<std::size_t>(j)] = dj;
        double extra = 0.0;  // right-hand side of the diagonal row is 0
        for (int k = j; k < n; ++k) {
            const double rk = row[static_cast<std::size_t>(k)];
            if (rk == 0.0) continue;
            const double skk = s[Idx(k, k, n)];
            const double h = std::hypot(skk, rk);
            const double c = skk / h;
            const double sn = rk / h;
            for (int l = k; l < n; ++l) {
                const double t1 = s[Idx(k, l, n)];
                const double t2 = row[static_cast<std::size_t>(l)];
                s[Idx(k, l, n)] = c * t1 + sn * t2;
                row[static_cast<std::size_t>(l)] = -sn * t1 + c * t2;
            }
            const double t1 = rhs[static_cast<std::size_t>(k)];
            rhs[static_cast<std::size_t>(k)] = c * t1 + sn * extra;
            extra = -sn * t1 + c * extra;
        }
    }
    BackSubstitute(s, n, n, rhs, z);
}

double ScaledNorm(const std::vector<double>& d, const std::vector<double>& z)
{
    std::vector<double> dz(z.size());
    for (std::size_t k = 0; k < z.size(); ++k) dz[k] = d[k] * z[k];
    return Norm(dz.data(), static_cast<int>(dz.size()));
}

}  // namespace

void FactorPivotedQr(int m, int n, std::vector<double>& a, std::vector<double>& b, PivotedQr& qr)
{
    qr.n = n;
    qr.perm.resize(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) qr.perm[static_cast<std::size_t>(j)] = j;
    std::vector<double> colNorm(static_cast<std::size_t>(n));

    for (int k = 0; k < n; ++k) {
        // Pivot: the remaining column of largest norm below row k.
        int best = k;
        double bestNorm = -1.0;
        for (int j = k; j < n; ++j) {
            const double v = Norm(&a[Idx(k, j, m)], m - k);
            colNorm[static_cast<std::size_t>(j)] = v;
            if (v > bestNorm) {
                bestNorm = v;
                best = j;
            }
        }
        if (best != k) {
            for (int r = 0; r < m; ++r) std::swap(a[Idx(r, k, m)], a[Idx(r, best, m)]);
            std::swap(qr.perm[static_cast<std::size_t>(k)], qr.perm[static_cast<std::size_t>(best)]);
        }
        double* col = &a[Idx(0, k, m)];
        const double alphaNorm = bestNorm;
        if (alphaNorm == 0.0) continue;  // the rest of the matrix is zero
        // Householder reflector H = I - v v^T / (v^T v / 2) with H x = alpha e1,
        // v = x - alpha e1 and alpha of the opposite sign of x_k (no cancellation).
        const double alpha = col[k] > 0.0 ? -alphaNorm : alphaNorm;
        col[k] -= alpha;
        // v^T v = 2 alphaNorm (alphaNorm + |x_k|) = -2 alpha v_k
        const double vtv2 = -alpha * col[k];  // (v^T v) / 2
        for (int j = k + 1; j < n; ++j) {
            double* cj = &a[Idx(0, j, m)];
            double dot = 0.0;
            for (int r = k; r < m; ++r) dot += col[r] * cj[r];
            const double f = dot / vtv2;
            for (int r = k; r < m; ++r) cj[r] -= f * col[r];
        }
        {
            double dot = 0.0;
            for (int r = k; r < m; ++r) dot += col[r] * b[static_cast<std::size_t>(r)];
            const double f = dot / vtv2;
            for (int r = k; r < m; ++r) b[static_cast<std::size_t>(r)] -= f * col[r];
        }
        col[k] = alpha;
    }

    qr.r.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0.0);
    for (int c = 0; c < n; ++c)
        for (int r = 0; r <= c; ++r) qr.r[Idx(r, c, n)] = a[Idx(r, c, m)];
    qr.qtb.assign(b.begin(), b.begin() + n);

    // Numerical rank: diagonal entries negligible against the largest.
    qr.rank = 0;
    const double r00 = n > 0 ? std::fabs(qr.r[0]) : 0.0;
    const double cut = r00 * DBL_EPSILON * static_cast<double>(std::max(m, n));
    while (qr.rank < n && std::fabs(qr.r[Idx(qr.rank, qr.rank, n)]) > cut) ++qr.rank;
}

void FitStep(const PivotedQr& qr, const std::vector<double>& d, double delta, double sigma, int maxIterations,
             double lambdaStart, StepFit& fit)
{
    const int n = qr.n;
    std::vector<double> rhs(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) rhs[static_cast<std::size_t>(k)] = -qr.qtb[static_cast<std::size_t>(k)];

    // Gauss-Newton step; with a rank-deficient R the minimum-effort solution
    // that leaves the dependent columns at 0.
    BackSubstitute(qr.r, n, qr.rank, rhs, fit.z);
    double dxnorm = ScaledNorm(d, fit.z);
    double fp = dxnorm - delta;
    fit.lambda = 0.0;
    fit.scaledNorm = dxnorm;
    if (fp <= sigma * delta) return;

    std::vector<double> w(static_cast<std::size_t>(n));
    std::vector<double> y;

    // Lower bound of lambda from Newton's step on phi at 0 (full rank only).
    double parl = 0.0;
    if (qr.rank == n && dxnorm > 0.0) {
        for (int k = 0; k < n; ++k) {
            const std::size_t kk = static_cast<std::size_t>(k);
            w[kk] = d[kk] * (d[kk] * fit.z[kk]) / dxnorm;
        }
        ForwardSubstituteTransposed(qr.r, n, w, y);
        const double yn = Norm(y.data(), n);
        if (yn > 0.0) parl = ((fp / delta) / yn) / yn;
    }
    // Upper bound from the scaled gradient R^T qtb.
    for (int k = 0; k < n; ++k) {
        double sum = 0.0;
        for (int r = 0; r <= k; ++r) sum += qr.r[Idx(r, k, n)] * qr.qtb[static_cast<std::size_t>(r)];
        const double dk = d[static_cast<std::size_t>(k)];
        w[static_cast<std::size_t>(k)] = dk > 0.0 ? sum / dk : sum;
    }
    const double gnorm = Norm(w.data(), n);
    double paru = gnorm / delta;
    if (paru == 0.0) paru = DBL_MIN / std::min(delta, 0.1);

    double lambda = std::clamp(lambdaStart, parl, std::max(parl, paru));
    if (lambda == 0.0) lambda = dxnorm > 0.0 ? gnorm / dxnorm : 0.0;

    std::vector<double> s;
    std::vector<double> dl(static_cast<std::size_t>(n));
    double previousFp = 0.0;
    for (int it = 1;; ++it) {
        if (!(lambda > 0.0)) lambda = std::max(DBL_MIN, 0.001 * paru);
        const double root = std::sqrt(lambda);
        for (int k = 0; k < n; ++k) dl[static_cast<std::size_t>(k)] = root * d[static_cast<std::size_t>(k)];
        SolveDamped(qr, dl, s, fit.z);
        dxnorm = ScaledNorm(d, fit.z);
        previousFp = fp;
        fp = dxnorm - delta;
        if (std::fabs(fp) <= sigma * delta || (parl == 0.0 && fp <= previousFp && previousFp < 0.0) ||
            it >= maxIterations || dxnorm == 0.0)
            break;
        for (int k = 0; k < n; ++k) {
            const std::size_t kk = static_cast<std::size_t>(k);
            w[kk] = d[kk] * (d[kk] * fit.z[kk]) / dxnorm;
        }
        ForwardSubstituteTransposed(s, n, w, y);
        const double yn = Norm(y.data(), n);
        const double parc = yn > 0.0 ? ((fp / delta) / yn) / yn : 0.0;
        if (fp > 0.0) parl = std::max(parl, lambda);
        if (fp < 0.0) paru = std::min(paru, lambda);
        lambda = std::max(parl, lambda + parc);
    }
    fit.lambda = lambda;
    fit.scaledNorm = dxnorm;
}

}  // namespace lsq_detail
