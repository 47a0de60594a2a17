#pragma once
// The system's residual vector and Jacobian, and the token the components of
// one system share during a run.
//
// Components do not know where their equations sit in the system: each
// writes its equations in order at a running equation index and advances it
// after each one (NextEquation), so the network only has to call the
// components in a fixed order. A component that computes its partials
// column by column writes all its equations for one unknown, moves back with
// Rewind(equation count) and writes the next column.

#include <vector>

// n x n partial derivatives, column by column: the derivative of equation e
// with respect to unknown v is element v*n + e.
class PartialMatrix {
public:
    PartialMatrix() = default;

    // n x n elements (their values are whatever the solver writes next;
    // Zero clears them) and the running index at 0. n <= 0 frees.
    void Allocate(int n);
    void Free();
    void Zero();

    // Stores the derivative of the equation at the running index with
    // respect to unknown v. v = -1 is a variable that is no unknown of this
    // solve and writes nothing. Any other v outside 0..n-1, or a running
    // index beyond the order, is a wrong index in a hand-written Jacobian:
    // it writes nothing, is counted (OutsideWrites) and stops a debug build.
    void SetPartial(int v, double value);
    // Writes that missed the matrix since Allocate (or ClearOutsideWrites).
    int OutsideWrites() const { return outside_; }
    void ClearOutsideWrites() { outside_ = 0; }
    // Element of equation e and unknown v; outside the matrix an error row
    // and 0.
    double GetPartial(int e, int v) const;

    void NextEquation() { ++row_; }
    void ResetRow() { row_ = 0; }
    // Moves the running index back by k; -1 and no change when it is below k.
    int Rewind(int k);

    int GetRow() const { return row_; }
    int Size() const { return n_; }
    double* Data() { return data_.data(); }
    const double* Data() const { return data_.data(); }

private:
    std::vector<double> data_;
    int n_ = 0;
    int row_ = 0;
    int outside_ = 0;
};

// n residuals with their scales; the solver divides each residual by its scale.
class ResidualVector {
public:
    ResidualVector() = default;

    // n values and n scales, every one 1.0, running index 0. n <= 0 frees.
    void Allocate(int n);
    void Free();

    // Stores both at the running index; beyond the vector nothing is stored.
    void SetResidual(double value, double scale);
    // Outside the vector: an error row, and 0 (residual) or 1 (scale).
    double GetResidual(int i) const;
    double GetScale(int i) const;

    void NextEquation() { ++row_; }
    void ResetRow() { row_ = 0; }
    int SetRow(int i)
    {
        row_ = i;
        return 0;
    }
    int Rewind(int k);

    int GetRow() const { return row_; }
    int Size() const { return n_; }
    double* Values() { return values_.data(); }
    const double* Values() const { return values_.data(); }
    double* Scales() { return scales_.data(); }
    const double* Scales() const { return scales_.data(); }

private:
    std::vector<double> values_;
    std::vector<double> scales_;
    int n_ = 0;
    int row_ = 0;
};

// A flag and a counter shared by the components of one system, for example
// to know how many exchangers of one kind are live.
class RunToken {
public:
    RunToken() = default;
    ~RunToken() = default;

    void SetFlag() { flag_ = true; }
    bool GetFlag() const { return flag_; }
    void Increase() { ++count_; }
    void Decrease() { --count_; }
    int GetCount() const { return count_; }

private:
    bool flag_ = false;
    int count_ = 0;
};
