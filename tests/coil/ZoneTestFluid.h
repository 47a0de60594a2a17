#pragma once
// A synthetic refrigerant of closed-form properties in English units (F,
// psia, Btu/lbm) for the three-zone model tests. Its numbers are of the
// order of R410A's; it is not R410A.
//
//   bubble pressure   P(T) = exp(kA - kB / (T + 459.67))
//   glide             the dew temperature is kGlide above the bubble one;
//                     quality X at temperature T: P = exp(kA - kB / (T - X kGlide + 459.67))
//   liquid enthalpy   hl(P) = 0.3 (Tb - 32) + 10,   vapour hv(P) = 110 + 0.1 (Td - 32)
//   temperatures      vapour Td + (h - hv) / kCv, liquid Tb - (hl - h) / kCl,
//                     two-phase Tb + kGlide (h - hl) / (hv - hl)
//
// It answers only the name kName, unit flag 2 and no concentration (-1);
// any other call counts as a bad call and comes back failed.

#include <cmath>
#include <string>

#include "tests/support/StubFluidObject.h"

namespace coiltest {

class ZoneTestFluid : public miratest::StubFluidObject {
public:
    static constexpr const char* kName = "ZoneTestFluid";
    static constexpr double kA = 13.989;
    static constexpr double kB = 4606.0;
    static constexpr double kGlide = 2.0;
    static constexpr double kCv = 0.25;
    static constexpr double kCl = 0.35;

    static double Pressure(double T, double X) { return std::exp(kA - kB / (T - X * kGlide + 459.67)); }
    static double Bubble(double P) { return kB / (kA - std::log(P)) - 459.67; }
    static double Dew(double P) { return Bubble(P) + kGlide; }
    static double Hl(double P) { return 0.3 * (Bubble(P) - 32.0) + 10.0; }
    static double Hv(double P) { return 110.0 + 0.1 * (Dew(P) - 32.0); }
    static double VapourT(double P, double h) { return Dew(P) + (h - Hv(P)) / kCv; }
    static double LiquidT(double P, double h) { return Bubble(P) - (Hl(P) - h) / kCl; }

    double TXtoP(const std::string& name, double T, double X, int unit, double c, int) override
    {
        return Good(name, unit, c) ? Pressure(T, X) : kFailed;
    }
    double PXtoH(const std::string& name, double P, double X, int unit, double c, int) override
    {
        return Good(name, unit, c) && P > 0.0 ? Hl(P) + X * (Hv(P) - Hl(P)) : kFailed;
    }
    double PHtoT(const std::string& name, double P, double h, int unit, double c, int) override
    {
        if (!Good(name, unit, c) || !(P > 0.0)) return kFailed;
        if (h >= Hv(P)) return VapourT(P, h);
        if (h <= Hl(P)) return LiquidT(P, h);
        return Bubble(P) + kGlide * (h - Hl(P)) / (Hv(P) - Hl(P));
    }
    double PHtoTliq(const std::string& name, double P, double h, int unit, double c, int) override
    {
        return Good(name, unit, c) && P > 0.0 ? LiquidT(P, h) : kFailed;
    }

    int BadCalls = 0;

private:
    bool Good(const std::string& name, int unit, double concentration)
    {
        const bool ok = name == kName && unit == 2 && concentration == -1.0;
        if (!ok) ++BadCalls;
        return ok;
    }
};

}  // namespace coiltest
