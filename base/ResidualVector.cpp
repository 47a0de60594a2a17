/*
 * Stores the Jacobian and the residuals that components write one equation at a time. The matrix
 * and the vector each keep their own running index, so a caller filling both must advance and
 * rewind both. Writing does not move the index; that is a separate call. Reads take explicit
 * indices and leave the running one alone.
 */
#include "base/ResidualVector.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

#include "base/ErrLog.h"

void PartialMatrix::Allocate(int n)
{
    if (n <= 0) {
        Free();
        return;
    }
    const auto size = static_cast<std::size_t>(n);
    // Also clears old values when the size is unchanged, so nothing from an earlier system
    // remains.
    data_.assign(size * size, 0.0);
    n_ = n;
    row_ = 0;
    outside_ = 0;
}

void PartialMatrix::Free()
{
    data_.clear();
    data_.shrink_to_fit();
    n_ = 0;
    outside_ = 0;
}

void PartialMatrix::Zero()
{
    std::fill(data_.begin(), data_.end(), 0.0);
}

void PartialMatrix::SetPartial(int v, double value)
{
    // Tested before the range check so that a variable outside this solve is not counted as a
    // stray write.
    if (v == -1) return;
    if (v < -1 || v >= n_ || row_ < 0 || row_ >= n_) {
        ++outside_;
        // The assertion vanishes when NDEBUG is defined; the count above then remains as the only
        // sign.
        assert(!"a partial derivative outside the Jacobian: wrong unknown index or too many rows");
        return;
    }
    // With n = 3, unknown 2 and row 1 the element is 2*3 + 1 = 7.
    data_[static_cast<std::size_t>(v) * static_cast<std::size_t>(n_) + static_cast<std::size_t>(row_)] = value;
}

double PartialMatrix::GetPartial(int e, int v) const
{
    if (e < 0 || e >= n_ || v < 0 || v >= n_) {
        HXErrLog.RaiseError("PartialMatrix::GetPartial", "wrong ID");
        return 0.0;
    }
    return data_[static_cast<std::size_t>(v) * static_cast<std::size_t>(n_) + static_cast<std::size_t>(e)];
}

int PartialMatrix::Rewind(int k)
{
    // After writing 4 equations from row 0, Rewind(4) returns to row 0, while Rewind(5) is
    // refused.
    if (row_ < k) return -1;
    row_ -= k;
    return 0;
}

void ResidualVector::Allocate(int n)
{
    if (n <= 0) {
        Free();
        return;
    }
    // A scale of 1 leaves a residual unchanged when the solver divides by it.
    values_.assign(static_cast<std::size_t>(n), 1.0);
    scales_.assign(static_cast<std::size_t>(n), 1.0);
    n_ = n;
    row_ = 0;
}

void ResidualVector::Free()
{
    values_.clear();
    values_.shrink_to_fit();
    scales_.clear();
    scales_.shrink_to_fit();
    n_ = 0;
}

void ResidualVector::SetResidual(double value, double scale)
{
    // Unlike a stray matrix write, this one is neither counted nor asserted.
    if (row_ < 0 || row_ >= n_) return;
    values_[static_cast<std::size_t>(row_)] = value;
    scales_[static_cast<std::size_t>(row_)] = scale;
}

double ResidualVector::GetResidual(int i) const
{
    if (i < 0 || i >= n_) {
        HXErrLog.RaiseError("ResidualVector::GetResidual", "wrong ID");
        return 0.0;
    }
    return values_[static_cast<std::size_t>(i)];
}

double ResidualVector::GetScale(int i) const
{
    if (i < 0 || i >= n_) {
        HXErrLog.RaiseError("ResidualVector::GetScale", "wrong ID");
        // The fallback is 1 rather than 0 because scales are used as divisors.
        return 1.0;
    }
    return scales_[static_cast<std::size_t>(i)];
}

int ResidualVector::Rewind(int k)
{
    if (row_ < k) return -1;
    row_ -= k;
    return 0;
}
