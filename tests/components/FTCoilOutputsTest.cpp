// FTCoil003::ProcessOutputs and CalcBypassFactor against the moist-air
// relations of the ASHRAE Handbook of Fundamentals (psychrometrics):
// saturation pressure over water by Hyland and Wexler, W = 0.621945 pw /
// (p - pw), h = 1.006 t + W (2501 + 1.86 t) [kJ/kg dry air], the specific
// volume 0.370486 (T + 459.67) (1 + 1.607858 W) / p [ft3/lb dry air, psia],
// and an apparatus dew point found here by halving.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>

#include "tests/components/FTCoilBuild.h"

namespace {

using C = FTCoil003;

constexpr double kP = 14.696;  // psia
constexpr double kKPaPerPsi = 6.894757;

double Celsius(double F) { return (F - 32.0) / 1.8; }

// Saturation pressure over liquid water [kPa] at t [C].
double Pws(double t)
{
    const double T = t + 273.15;
    const double ln = -5.8002206e3 / T + 1.3914993 - 4.8640239e-2 * T + 4.1764768e-5 * T * T -
                      1.4452093e-8 * T * T * T + 6.5459673 * std::log(T);
    return std::exp(ln) / 1000.0;
}

double Wsat(double F) { return 0.621945 * Pws(Celsius(F)) / (kP * kKPaPerPsi - Pws(Celsius(F))); }
double Enthalpy(double F, double W) { return 1.006 * Celsius(F) + W * (2501.0 + 1.86 * Celsius(F)); }
double RH(double F, double W) { return kP * kKPaPerPsi * W / (0.621945 + W) / Pws(Celsius(F)); }

// The apparatus dew point of the line through (T1, W1) and (T2, W2): the
// temperature where it meets the saturation curve, by halving.
double ApparatusDewPoint(double T1, double W1, double T2, double W2)
{
    const double s = (W1 - W2) / (T1 - T2);
    double lo = T2 - 60.0, hi = T2;
    for (int i = 0; i < 200; ++i) {
        const double t = 0.5 * (lo + hi);
        const double e = (W1 - Wsat(t)) / (T1 - t) - s;
        if (e < 0.0)
            hi = t;
        else
            lo = t;
    }
    return 0.5 * (lo + hi);
}

struct Outputs {
    std::unique_ptr<ftcoiltest::BuiltCoil> Built;
    SolvVariable& V(int i)
    {
        bool ok = true;
        return Built->Coil->GetSolvVariable(i, ok);
    }
};

// An evaporator (or condenser) with the air states given.
Outputs Make(int mode, double ti, double wi, double to, double wo)
{
    std::ostringstream hum;
    hum << "V\t16\ti\tHUMI\t0\ty\t" << wi;
    Outputs o;
    o.Built = ftcoiltest::Build(ftcoiltest::FixtureText({{"P\t2", "P\t2\ti\tEvap_or_Cond\t0\t" + std::to_string(mode)},
                                                         {"P\t33", "P\t33\td\tCIRCSCALE\t0\t2"},
                                                         {"V\t33", "V\t33\to\tTWB\t0\ty"},
                                                         {"V\t16", hum.str()}}));
    EXPECT_EQ(o.Built->Status, 0) << o.Built->Log();
    o.V(C::P_FLD).Value = kP;
    o.V(C::TI_FLD).Value = ti;
    o.V(C::TO_FLD).Value = to;
    o.V(C::HUMO).Value = wo;
    o.V(C::DP_FLD).Value = 0.3;
    o.V(C::FLD_FLOW_RATE).Value = 2000.0;
    return o;
}

TEST(FTCoil003Outputs, WetEvaporatorAgainstTheHandbook)
{
    const double ti = 80.0, wi = 0.0112, to = 57.0, wo = 0.0090;
    Outputs o = Make(1, ti, wi, to, wo);
    ASSERT_EQ(o.Built->Coil->ProcessOutputs(), 0);
    EXPECT_NEAR(o.V(C::RHin).Value, RH(ti, wi), 0.01);
    EXPECT_NEAR(o.V(C::RHout).Value, RH(to, wo), 0.01);
    EXPECT_NEAR(o.V(C::RHOAIRIN).Value, 1.0 / (0.370486 * (ti + 459.67) * (1.0 + 1.607858 * wi) / kP),
                0.003 * o.V(C::RHOAIRIN).Value);
    // The exit density at the pressure less the air's drop of 0.3 inH2O.
    const double pOut = kP - 0.3 / 27.68;
    EXPECT_NEAR(o.V(C::RHOAIROUT).Value, 1.0 / (0.370486 * (to + 459.67) * (1.0 + 1.607858 * wo) / pOut),
                0.003 * o.V(C::RHOAIROUT).Value);
    EXPECT_DOUBLE_EQ(o.V(C::SCFMAIR).Value, 2000.0 / 4.5099432);
    EXPECT_DOUBLE_EQ(o.V(C::VAIROUT).Value, 2000.0 / o.V(C::RHOAIROUT).Value / 60.0);
    const gCoil_Wrapper& link = o.Built->Coil->Coil();
    EXPECT_DOUBLE_EQ(o.V(C::INNERVOL).Value, 2.0 * link.InnerVolume);
    EXPECT_DOUBLE_EQ(o.V(C::Afront).Value, 2.0 * link.FrontArea);

    // Sensible share: cp (T1 - T2) over the enthalpy change, cp of moist air
    // 1.006 + 1.86 W [kJ/kg K].
    const double shr = (1.006 + 1.86 * wi) * Celsius(ti) - (1.006 + 1.86 * wi) * Celsius(to);
    EXPECT_NEAR(o.V(C::SHR).Value, shr / (Enthalpy(ti, wi) - Enthalpy(to, wo)), 0.01);

    const double tAdp = ApparatusDewPoint(ti, wi, to, wo);
    const double hAdp = Enthalpy(tAdp, Wsat(tAdp));
    const double bf = (Enthalpy(to, wo) - hAdp) / (Enthalpy(ti, wi) - hAdp);
    ASSERT_GT(bf, 0.05);
    EXPECT_NEAR(o.V(C::BYPASSFAC).Value, bf, 0.02) << "apparatus dew point " << tAdp << " F";
    EXPECT_TRUE(o.V(C::BYPASSFAC).Fixed);
}

struct BypassCase {
    const char* Name;
    int Mode;
    double To, Wo;
    double Shr, Bypass;
};

TEST(FTCoil003Outputs, EdgeCasesOfTheRatioAndTheBypassFactor)
{
    const double ti = 80.0, wi = 0.0112;
    for (const BypassCase c : {BypassCase{"exit not colder", 1, 80.5, 0.0112, 1.0, -1000.0},
                               BypassCase{"no enthalpy change", 1, 80.0, 0.0112, 1.0, -1000.0},
                               BypassCase{"exit wetter", 1, 70.0, 0.0120, 1.0, -1000.0},
                               BypassCase{"condenser", 0, 90.0, 0.0112, 1.0, 0.0}}) {
        SCOPED_TRACE(c.Name);
        Outputs o = Make(c.Mode, ti, wi, c.To, c.Wo);
        ASSERT_EQ(o.Built->Coil->ProcessOutputs(), 0);
        EXPECT_EQ(o.V(C::SHR).Value, c.Shr);
        EXPECT_EQ(o.V(C::BYPASSFAC).Value, c.Bypass);
        for (int i = C::SHR; i < C::kVariables; ++i) EXPECT_TRUE(std::isfinite(o.V(i).Value)) << i;
    }
}

}  // namespace
