/*
 * Minimises the network's residuals within bounds by answering the requests of a trust-region
 * solver that never calls the model itself. NonlinearLeastSqSolverBounds owns the solver handle
 * and loops: each solve call returns a code asking for residuals, for a Jacobian or for an end.
 * LeastSqResiduals moves the network to x and assembles there, so the state left in the network is
 * part of the result. LeastSqJacobian takes no point of its own and works from that state, while
 * the reduced model gets its Jacobian by differencing the residual callback. Both callbacks divide
 * by the same scales, which keeps F and J consistent.
 */
#include "network/LeastSquares.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "network/NRSys001.h"
#include "platform/lsq/TrustRegionLsq.h"

namespace {

constexpr const char* kWhere = "NonlinearLeastSqSolverBounds";
// Counts the residual calls made in the solve loop; those that djacobix makes for its differences
// are not included.
constexpr int kMaxResidualEvaluations = 300;
// A large finite number: squared it adds 1e10 to the sum, so a failed point looks much worse than
// its neighbours without bringing NaN or infinity into the solver.
constexpr double kBadResidual = -100000.0;

// Deletes the solver's handle on every way out.
class LsqHandle {
public:
    LsqHandle() = default;
    ~LsqHandle()
    {
        if (handle_ != nullptr) dtrnlspbc_delete(&handle_);
    }
    // Two copies would each delete the same solver handle.
    LsqHandle(const LsqHandle&) = delete;
    LsqHandle& operator=(const LsqHandle&) = delete;
    lsq_trnlspbc_handle* Get() { return &handle_; }
    // The delete result, for the caller to judge.
    int Delete() { return dtrnlspbc_delete(&handle_); }

private:
    lsq_trnlspbc_handle handle_ = nullptr;
};

// Returns 1 so that an error exit can be written as one return statement. The caller's LsqHandle
// is still alive here and is deleted as that function returns.
int Fail(ErrLog& log, const std::string& message)
{
    log.RaiseError(kWhere, message);
    mkl_serv_free_buffers();
    return 1;
}

}  // namespace

double UsableResidualScale(double scale)
{
    // The limits themselves are kept, and a zero or negative scale becomes 1. A NaN scale fails
    // both comparisons and comes back as NaN, which the residual callback then catches in its
    // quotient.
    return (scale < 1e-5 || scale > 1e10) ? 1.0 : scale;
}

void LeastSqResiduals(int*, int* n, double* x, double* F, void* user)
{
    // The callback has no result to report with, so unusable arguments leave F as it was.
    if (n == nullptr || x == nullptr || F == nullptr || user == nullptr || *n < 0) return;
    auto& network = *static_cast<NRSys001*>(user);
    const bool reduced = network.IsReducedMode();
    // x holds n values; a model with more unknowns refuses it with a row.
    const auto size = static_cast<std::size_t>(*n);
    int assembled = 0;
    if (reduced) {
        // This span is writable because the reduced model may clip or adjust the vector, and the
        // solver's x then holds what the components took.
        network.LetReducedUnknowns(std::span<double>(x, size));
        assembled = network.AssembleReducedResiduals();
    } else {
        network.LetScaledUnknowns(std::span<const double>(x, size));
        assembled = network.AssembleResiduals(true);
    }
    const ResidualVector& r = reduced ? network.GetReducedResiduals() : network.GetSystemResiduals();
    // A component that refuses the point pushes no rows, and the rows after
    // it would shift into its place: the whole point is a failed one.
    const int count = assembled != 0 ? 0 : (*n < r.Size() ? *n : r.Size());
    // All n entries are written, whatever was assembled. With n = 5 and 3 rows, F[3] and F[4]
    // become -100000; if the assembly failed, all five do.
    for (int i = 0; i < *n; ++i) {
        double f = kBadResidual;
        if (i < count) {
            f = r.Values()[i] / UsableResidualScale(r.Scales()[i]);
            if (!std::isfinite(f)) f = kBadResidual;
        }
        F[i] = f;
    }
}

int LeastSqJacobian(int* n, int*, double*, double* J, void* user)
{
    if (n == nullptr || J == nullptr || user == nullptr || *n < 0) return -1;
    auto& network = *static_cast<NRSys001*>(user);
    const int result = network.AssemblePartials();
    const PartialMatrix& p = network.GetSystemPartials();
    const ResidualVector& r = network.GetSystemResiduals();
    const auto nn = static_cast<std::size_t>(*n);
    const auto size = static_cast<std::size_t>(p.Size());
    // The network's matrix may be larger than n, but it must cover n rows and columns, and there
    // must be a scale for each row.
    if (nn > size || static_cast<int>(nn) > r.Size()) return -1;
    const double* data = p.Data();
    // Both matrices are column-major with different strides. With n = 3 and a network matrix of
    // size 5, row 1 of column 2 moves from data[11] to J[7].
    for (std::size_t j = 0; j < nn; ++j)
        for (std::size_t i = 0; i < nn; ++i)
            J[i + j * nn] = data[j * size + i] / UsableResidualScale(r.Scales()[i]);
    return result;
}

int NonlinearLeastSqSolverBounds(NRSys001& network, std::span<double> x, std::span<const double> lower,
                                 std::span<const double> upper, std::span<double> F, std::span<double> J,
                                 ErrLog& log, int& request)
{
    const bool reduced = network.IsReducedMode();
    int n = reduced ? network.GetReducedEquationCount() : network.GetEquationCount();
    // The problem is square: as many residuals as unknowns, which is why one count sizes every
    // buffer.
    int m = n;
    // A negative count becomes 0 before it is squared or compared with the span sizes.
    const auto count = static_cast<std::size_t>(n > 0 ? n : 0);
    if (x.size() < count || lower.size() < count || upper.size() < count || F.size() < count ||
        J.size() < count * count)
        return Fail(log, "vectors shorter than the " + std::to_string(n) + " equations");

    double eps[6] = {1e-5, 1e-5, 1e-5, 1e-5, 1e-5, 1e-5};
    const int iter1 = 1000;
    const int iter2 = 100;
    const double rs = 0.0;
    double initialResidual = 1000000.0;
    double finalResidual = 1000000.0;
    for (std::size_t i = 0; i < count; ++i) F[i] = 0.0;
    for (std::size_t i = 0; i < count * count; ++i) J[i] = 0.0;

    LsqHandle handle;
    if (dtrnlspbc_init(handle.Get(), &n, &m, x.data(), lower.data(), upper.data(), eps, &iter1, &iter2, &rs) !=
        TR_SUCCESS)
        return Fail(log, "error in dtrnlspbc_init");

    int evaluations = 0;
    int code = 0;
    bool done = false;
    while (!done) {
        if (dtrnlspbc_solve(handle.Get(), F.data(), J.data(), &code) != TR_SUCCESS)
            return Fail(log, "error in dtrnlspbc_solve");
        // Tested after the solve call, so an exhausted budget ends the loop even when the solver
        // asks for more.
        if (evaluations > kMaxResidualEvaluations) {
            log.RaiseError(kWhere, "reach maximum iterations");
            done = true;
        } else if ((code >= -6 && code <= -1) || code == 0) {
            done = true;
        }
        // Stored before the request is served, so the caller also sees the code when the Jacobian
        // step returns early.
        request = code;
        if (code == 1) {
            LeastSqResiduals(&m, &n, x.data(), F.data(), &network);
            ++evaluations;
        } else if (code == 2) {
            if (reduced) {
                if (djacobix(LeastSqResiduals, &n, &m, J.data(), x.data(), &eps[0], &network) != TR_SUCCESS)
                    return Fail(log, "error in djacobi");
            } else if (LeastSqJacobian(&n, &m, x.data(), J.data(), &network) != 0) {
                log.RaiseError(kWhere, "error computing jacobi matrix");
                return 1;
            }
        }
    }

    int iterations = 0;
    int stop = 0;
    if (dtrnlspbc_get(handle.Get(), &iterations, &stop, &initialResidual, &finalResidual) != TR_SUCCESS)
        return Fail(log, "error in dtrnlspbc_get");
    std::printf("Iterations : %d\n", iterations);
    std::printf("Final residual : %e\n", finalResidual);
    std::printf("Stop-criteria : %d\n", stop);
    if (handle.Delete() != TR_SUCCESS) return Fail(log, "error in dtrnlspbc_delete");
    mkl_serv_free_buffers();

    // A final norm of 4 passes from a start of 50000 (ratio 8e-5) but not from 1000 (ratio 4e-3).
    // A start of zero does no harm when the final norm is below 3, because the division is then
    // skipped.
    if (finalResidual < 3.0 || std::fabs(finalResidual / initialResidual) < 1e-4) {
        std::printf("|         bounded least squares: converged (residual norm %g)\n", finalResidual);
        return 0;
    }
    // Not a failure of the run: the Newton solve missed, this fall-back did
    // not reach its tolerance either, and the pass goes on from the state it
    // reached (model update, next Newton solve, restarts).
    std::printf("|         bounded least squares: not converged (residual norm %g from %g); the solve goes on\n",
                finalResidual, initialResidual);
    return 1;
}
