#include "properties/fluids/RefrObj001.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/ErrLog.h"

namespace {

constexpr double kFailed = RefrPropBase001::kFailed;
const std::string n = "none";

// The object answers the unset value -99999 in English units; in SI it is
// that value converted by quantity. The expectations are the conversions
// written out from the definitions of the units: 1 lbm = 0.45359237 kg,
// 1 ft = 0.3048 m, 1 Btu = 1055.05585262 J, 1 R = 5/9 K; pressures take the
// engine's rounded 6.895 kPa per psi. The engine converts through SI in its
// own order of operations, so its last digits may differ from these plain
// products by a few units in the last place (ExpectConverted allows 1e-15).
constexpr double kU = -99999.0;
constexpr double kLbm = 0.45359237, kFt = 0.3048, kBtu = 1055.05585262, kKelvinPerRankine = 5.0 / 9.0;
constexpr double kEnthalpy = kU * kBtu / kLbm;                            // J/kg
constexpr double kPressure = kU * 6.895;                                  // kPa
constexpr double kVolume = kU * kFt * kFt * kFt / kLbm;                   // m3/kg
constexpr double kTemperature = (kU + 459.67) * kKelvinPerRankine;        // K
constexpr double kEntropy = kU * kBtu / kLbm / kKelvinPerRankine;         // J/(kg K)
constexpr double kDensity = kU * kLbm / (kFt * kFt * kFt);                // kg/m3
constexpr double kViscosity = kU * kLbm / (kFt * 3600.0);                 // Pa s
constexpr double kConductivity = kU * kBtu / (3600.0 * kFt * kKelvinPerRankine);  // W/(m K)

void ExpectConverted(double value, double expected, const char* what = "")
{
    EXPECT_NEAR(value, expected, 1e-15 * std::fabs(expected)) << what;
}

struct PrimitiveCase {
    const char* name;
    double (*call)(RefrObj001&, int unit);
    double english;
    double si;
};

const PrimitiveCase kPrimitives[] = {
    {"PXtoH", [](RefrObj001& o, int u) { return o.PXtoH(n, 100, 0.5, u, -1, 0); }, -99999, kEnthalpy},
    {"TXtoP", [](RefrObj001& o, int u) { return o.TXtoP(n, 300, 0.5, u, -1, 0); }, -99999, kPressure},
    {"PXtoV", [](RefrObj001& o, int u) { return o.PXtoV(n, 100, 0.5, u, -1, 0); }, -99999, kVolume},
    {"PXtoT", [](RefrObj001& o, int u) { return o.PXtoT(n, 100, 0.5, u, -1, 0); }, -99999, kTemperature},
    {"PHtoX", [](RefrObj001& o, int u) { return o.PHtoX(n, 100, 1e5, u, -1, 0); }, -99999, -99999},
    {"PTtoHvap", [](RefrObj001& o, int u) { return o.PTtoHvap(n, 100, 300, 0, u, -1, 0); }, -99999,
     kEnthalpy},
    {"PTtoHliq", [](RefrObj001& o, int u) { return o.PTtoHliq(n, 100, 300, u, -1, 0); }, -99999,
     kEnthalpy},
    {"PHtoTliq", [](RefrObj001& o, int u) { return o.PHtoTliq(n, 100, 1e5, u, -1, 0); }, -99999,
     kTemperature},
    // Composites: the saturated enthalpies coincide, so no two-phase branch.
    {"PHtoT", [](RefrObj001& o, int u) { return o.PHtoT(n, 100, 1e5, u, -1, 0); }, -99999, kTemperature},
    {"PTtoV vapour", [](RefrObj001& o, int u) { return o.PTtoV(n, 100, 300, u, -1, 0); }, -99999,
     kVolume},
    {"PStoH", [](RefrObj001& o, int u) { return o.PStoH(n, 100, 1000, u, -1, 0); }, kFailed, kFailed},
};

TEST(FluidObj001, PlaceholdersInBothUnitSystems)
{
    RefrObj001 o;
    for (const PrimitiveCase& c : kPrimitives) {
        EXPECT_DOUBLE_EQ(c.call(o, 2), c.english) << c.name;
        ExpectConverted(c.call(o, 1), c.si, c.name);
    }
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

TEST(FluidObj001, ThermodynamicBranches)
{
    RefrObj001 o;
    const TXP vapour{100.0, 1.0, 50.0};
    const TXP liquid{100.0, 0.0, 50.0};
    // The vapour's density is one over its unset volume, the liquid's
    // volume one over its unset density.
    ExpectConverted(o.PropTXPth(5, vapour, n, 2, false, -1, 0), 1.0 / kU);
    ExpectConverted(o.PropTXPth(2, liquid, n, 2, false, -1, 0), 1.0 / kU);
    ExpectConverted(o.PropTXPth(2, liquid, n, 1, false, -1, 0), 1.0 / kDensity);
    ExpectConverted(o.PropTXPth(5, liquid, n, 1, false, -1, 0), kDensity);
    ExpectConverted(o.PropTXPth(3, vapour, n, 1, false, -1, 0), kEntropy);
    // u = h - P v in SI, with P = 50 kPa = 50000 Pa.
    EXPECT_NEAR(o.PropTXPth(4, TXP{300.0, 1.0, 50.0}, n, 1, false, -1, 0), kEnthalpy - 50.0 * 1000.0 * kVolume,
                1e-3);
    // Code 6 ignores the pressure, code 0 the temperature.
    EXPECT_DOUBLE_EQ(o.PropTXPth(6, TXP{100.0, 1.0, 1e6}, n, 2, false, -1, 0), -99999.0);
    EXPECT_DOUBLE_EQ(o.PropTXPth(0, TXP{1e6, 0.0, 50.0}, n, 2, false, -1, 0), -99999.0);
    EXPECT_DOUBLE_EQ(o.PropTXPth(1, TXP{100.0, 1.0, 20000.0}, n, 2, false, -1, 0), kFailed);
    EXPECT_DOUBLE_EQ(o.PropTXPth(9, vapour, n, 2, false, -1, 0), kFailed);
}

TEST(FluidObj001, TransportColumnsAndOtherSlots)
{
    RefrObj001 o;
    // X = 0.5 is still liquid.
    EXPECT_DOUBLE_EQ(o.PropTXPtr(2, TXP{100.0, 0.5, 50.0}, n, 2, false, -1, 0), 0.0);
    EXPECT_DOUBLE_EQ(o.PropTXPtr(2, TXP{100.0, 0.6, 50.0}, n, 2, false, -1, 0), -99999.0);
    // Kinematic viscosity: the unset viscosity over the vapour's density
    // (one over its unset volume), or over the liquid's unset density, which
    // is 1 ft2/h.
    ExpectConverted(o.PropTXPtr(5, TXP{100.0, 1.0, 50.0}, n, 1, false, -1, 0), kViscosity * kVolume);
    ExpectConverted(o.PropTXPtr(5, TXP{100.0, 0.0, 50.0}, n, 1, false, -1, 0), kFt * kFt / 3600.0);
    ExpectConverted(o.PropTXPtr(0, TXP{100.0, 0.0, 50.0}, n, 1, false, -1, 0), kConductivity);
    EXPECT_DOUBLE_EQ(o.PropTXPtr(3, TXP{100.0, 0.0, 50.0}, n, 1, false, -1, 0), kFailed);

    EXPECT_DOUBLE_EQ(o.PSupSubtoH(n, 100, -2.0, 2, -1, 0), 0.0);
    EXPECT_DOUBLE_EQ(o.PSupSubtoH(n, 100, -0.5, 2, -1, 0), -99999.0);
    EXPECT_DOUBLE_EQ(o.PHtoSupSub(n, 100, 50.0, 2, -1, 0), 0.0);
    EXPECT_DOUBLE_EQ(o.MolarMass(), kFailed);
    double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
    EXPECT_EQ(o.PtoSatTransport(n, 100, a, b, c, d, e, f, 1, -1), -1);
    EXPECT_EQ(o.GetSubstanceNumber(), -1);
    EXPECT_EQ(o.Initialize(n, 0), 0);
    EXPECT_EQ(o.GetKind(), 0);
    const TXP z = o.TDtoTXP(1.0, 300.0, n, 1, -1, 0);
    EXPECT_DOUBLE_EQ(z.T + z.X + z.P, 0.0);
    // The shared state function takes the vapour branch (no critical data).
    const TXP s = o.HPtoTXP(HP{50.0, 100.0}, n, 2, -1);
    EXPECT_DOUBLE_EQ(s.X, 1.0);
    EXPECT_DOUBLE_EQ(s.T, -99999.0);
}

}  // namespace
