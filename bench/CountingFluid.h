/*
 * Stands between a component and its property tables to measure how many property calls the
 * component makes. A benchmark wraps its loaded table object, hands the wrapper to the component,
 * sets Calls to zero after the setup and divides it by the number of passes at the end. Arguments
 * and results go through unchanged, so the component computes the same numbers as on the tables
 * themselves.
 */
#pragma once
// A fluid object that forwards every call to another one (the table-backed
// object of a benchmark) and counts it: the benchmarks' "calls" counter.

#include <string>

#include "properties/fluids/RefrPropBase001.h"

namespace bench {

// Forwards every call to the table-backed object and counts it.
class CountingFluid : public RefrPropBase001 {
public:
    // Keeps a reference and no copy: the wrapped object must outlive this one, and its state is
    // shared with whoever else uses it.
    explicit CountingFluid(RefrPropBase001& inner) : inner_(inner) {}
    // Public so that a benchmark can reset it between setup and timing. It is a plain counter
    // without locking, meant for one thread.
    long Calls = 0;

    // The comma operator raises the count first and then returns the inner result, so a call that
    // reports an error counts as well.
    int LetFluid(const std::string& n) override { return ++Calls, inner_.LetFluid(n); }
    int Initialize(const std::string& n, int i) override { return ++Calls, inner_.Initialize(n, i); }
    // Counts one however much work the inner object does for it, because calls the inner object
    // makes on itself do not pass through this wrapper.
    double PropTXPth(int c, TXP s, const std::string& n, int u, bool so, double x, int f) override
    {
        return ++Calls, inner_.PropTXPth(c, s, n, u, so, x, f);
    }
    double PropTXPtr(int c, TXP s, const std::string& n, int u, bool so, double x, int f) override
    {
        return ++Calls, inner_.PropTXPtr(c, s, n, u, so, x, f);
    }
    // The two state values are both doubles, so swapping them would still compile; keep them in
    // the order received.
    double PStoH(const std::string& n, double a, double b, int u, double x, int f) override
    {
        return ++Calls, inner_.PStoH(n, a, b, u, x, f);
    }
    double PXtoH(const std::string& n, double a, double b, int u, double x, int f) override
    {
        return ++Calls, inner_.PXtoH(n, a, b, u, x, f);
    }
    double TXtoP(const std::string& n, double a, double b, int u, double x, int f) override
    {
        return ++Calls, inner_.TXtoP(n, a, b, u, x, f);
    }
    double PTtoV(const std::string& n, double a, double b, int u, double x, int f) override
    {
        return ++Calls, inner_.PTtoV(n, a, b, u, x, f);
    }
    double PHtoV(const std::string& n, double a, double b, int u, double x, int f) override
    {
        return ++Calls, inner_.PHtoV(n, a, b, u, x, f);
    }
    double PXtoV(const std::string& n, double a, double b, int u, double x, int f) override
    {
        return ++Calls, inner_.PXtoV(n, a, b, u, x, f);
    }
    double PXtoT(const std::string& n, double a, double b, int u, double x, int f) override
    {
        return ++Calls, inner_.PXtoT(n, a, b, u, x, f);
    }
    double PHtoT(const std::string& n, double a, double b, int u, double x, int f) override
    {
        return ++Calls, inner_.PHtoT(n, a, b, u, x, f);
    }
    double PHtoX(const std::string& n, double a, double b, int u, double x, int f) override
    {
        return ++Calls, inner_.PHtoX(n, a, b, u, x, f);
    }
    double PTtoHvap(const std::string& n, double a, double b, double g, int u, double x, int f) override
    {
        return ++Calls, inner_.PTtoHvap(n, a, b, g, u, x, f);
    }
    double PTtoHliq(const std::string& n, double a, double b, int u, double x, int f) override
    {
        return ++Calls, inner_.PTtoHliq(n, a, b, u, x, f);
    }
    double PHtoTliq(const std::string& n, double a, double b, int u, double x, int f) override
    {
        return ++Calls, inner_.PHtoTliq(n, a, b, u, x, f);
    }
    double PHtoSupSub(const std::string& n, double a, double b, int u, double x, int f) override
    {
        return ++Calls, inner_.PHtoSupSub(n, a, b, u, x, f);
    }
    double PSupSubtoH(const std::string& n, double a, double b, int u, double x, int f) override
    {
        return ++Calls, inner_.PSupSubtoH(n, a, b, u, x, f);
    }
    // The results come back through the references, which the inner object fills directly. The
    // whole set of six counts as one call.
    int PtoSatTransport(const std::string& n, double P, double& a, double& b, double& c, double& d, double& e,
                        double& g, int u, double x) override
    {
        return ++Calls, inner_.PtoSatTransport(n, P, a, b, c, d, e, g, u, x);
    }
    int TtoSatLiqTransport(const std::string& n, double T, double& a, double& b, double& c, int u,
                           double x) override
    {
        return ++Calls, inner_.TtoSatLiqTransport(n, T, a, b, c, u, x);
    }
    int PtoSatProps(const std::string& n, double P, double& a, double& b, double& c, double& d, double& e, int u,
                    double x) override
    {
        return ++Calls, inner_.PtoSatProps(n, P, a, b, c, d, e, u, x);
    }
    double MolarMass() override { return ++Calls, inner_.MolarMass(); }
    // Changes the shared inner object, so the new setting also holds for anyone who uses that
    // object without the wrapper.
    void LetConcentration(const std::string& n, double x) override
    {
        ++Calls;
        inner_.LetConcentration(n, x);
    }
    TXP TDtoTXP(double d, double T, const std::string& n, int u, double x, int f) override
    {
        return ++Calls, inner_.TDtoTXP(d, T, n, u, x, f);
    }
    // Forwarded without counting, so asking for the number leaves the "calls" figure as it is.
    int GetSubstanceNumber() override { return inner_.GetSubstanceNumber(); }

private:
    // Not owned. A base class method that is not overridden above runs on the wrapper itself, not
    // on this object.
    RefrPropBase001& inner_;
};

}  // namespace bench
