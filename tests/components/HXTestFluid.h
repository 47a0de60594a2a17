#pragma once
// A smooth closed-form fluid for the exchanger tests, in English units:
// enthalpy h = c (T - 32) + k (T - 32)^2 [Btu/lb] on both branches, a
// saturation line Ts(P) = 20 + P / 2 [F] with saturated enthalpies only when
// `Saturation` is set (else the no-answer 1e20 of a coolant), and a quality
// that the test sets. The water tables' own T(h) moves its slope by a few
// tenths of a percent within 0.1 Btu/lb, which no difference check of a
// forward-difference partial can tell from a fault; the runs on the real
// tables are the system tests.

#include <cmath>
#include <string>

#include "properties/fluids/RefrPropBase001.h"

namespace hxtest {

class SmoothFluid : public RefrPropBase001 {
public:
    static constexpr double c = 0.998;
    static constexpr double k = 2e-5;
    static double H(double t) { return c * (t - 32.0) + k * (t - 32.0) * (t - 32.0); }
    static double T(double h) { return 32.0 + (-c + std::sqrt(c * c + 4.0 * k * h)) / (2.0 * k); }
    static double Ts(double p) { return 20.0 + p / 2.0; }

    double PHtoT(const std::string&, double, double h, int, double, int) override { return T(h); }
    double PHtoTliq(const std::string&, double, double h, int, double, int) override { return T(h); }
    double PTtoHliq(const std::string&, double, double t, int, double, int) override { return H(t); }
    double PTtoHvap(const std::string&, double, double t, double, int, double, int) override { return H(t); }
    double PTtoV(const std::string&, double, double, int, double, int) override { return 1.0; }
    double PHtoX(const std::string&, double, double, int, double, int) override { return Quality; }
    double PXtoT(const std::string&, double p, double, int, double, int) override
    {
        return Saturation ? Ts(p) : NoAnswer::Saturation;
    }
    double PXtoH(const std::string&, double p, double x, int, double, int) override
    {
        // Liquid at Ts, vapour 80 Btu/lb above it.
        return Saturation ? H(Ts(p)) + 80.0 * x : NoAnswer::Saturation;
    }
    double TXtoP(const std::string&, double t, double, int, double, int) override
    {
        return Saturation ? 2.0 * (t - 20.0) : NoAnswer::Saturation;
    }
    int GetSubstanceNumber() override { return Saturation ? -1 : 1; }

    double Quality = 0.0;
    bool Saturation = false;
};

}  // namespace hxtest
