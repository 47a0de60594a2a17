/*
 * Builds an m by n Jacobian by central differences, calling the residual function twice per
 * unknown, and stores it column by column, the layout dtrnlspbc_solve reads.
 */
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <vector>

#include "platform/lsq/TrustRegionLsq.h"

extern "C" int djacobix(lsq_residual_fn fcn, const int* n, const int* m, double* fjac, const double* x,
                        const double* eps, void* user_data)
{
    if (fcn == nullptr || n == nullptr || m == nullptr || fjac == nullptr || x == nullptr || eps == nullptr)
        return TR_INVALID_OPTION;
    // The negated range test also rejects a NaN eps.
    if (*n < 1 || *m < 1 || !(*eps > 0.0 && *eps < 1.0)) return TR_INVALID_OPTION;
    const std::size_t nn = static_cast<std::size_t>(*n);
    const std::size_t mm = static_cast<std::size_t>(*m);
    try {
        std::vector<double> work(x, x + nn);
        std::vector<double> plus(mm);
        std::vector<double> minus(mm);
        int mArg = *m;
        int nArg = *n;
        for (std::size_t j = 0; j < nn; ++j) {
            // Relative step with a floor, so an unknown at 0 still moves: with eps 1e-6, x = 200
            // gives h = 2e-4 and x = 0 gives 1e-6.
            const double h = *eps * std::max(std::fabs(x[j]), 1.0);
            const double xp = x[j] + h;
            const double xm = x[j] - h;
            work[j] = xp;
            fcn(&mArg, &nArg, work.data(), plus.data(), user_data);
            work[j] = xm;
            fcn(&mArg, &nArg, work.data(), minus.data(), user_data);
            // Restored before the next column, so that each difference varies one unknown only.
            work[j] = x[j];
            // The step actually represented in floating point.
            const double width = xp - xm;
            double* col = fjac + j * mm;
            for (std::size_t i = 0; i < mm; ++i) col[i] = (plus[i] - minus[i]) / width;
        }
    } catch (const std::bad_alloc&) {
        return TR_OUT_OF_MEMORY;
    }
    return TR_SUCCESS;
}
