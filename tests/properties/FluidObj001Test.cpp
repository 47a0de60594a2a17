#include "properties/fluids/RefrObj001.h"

#include <gtest/gtest.h>

#include <string>

#include "base/ErrLog.h"

namespace {

constexpr double kFailed = RefrPropBase001::kFailed;
const std::string n = "none";

// The unset value -99999 in English units and converted to SI by quantity.
struct PrimitiveCase {
    const char* name;
    double (*call)(RefrObj001&, int unit);
    double english;
    double si;
};

const PrimitiveCase kPrimitives[] = {
    {"PXtoH", [](RefrObj001& o, int u) { return o.PXtoH(n, 100, 0.5, u, -1, 0); }, -99999, -232597673.99999997},
    {"TXtoP", [](RefrObj001& o, int u) { return o.TXtoP(n, 300, 0.5, u, -1, 0); }, -99999, -689493.105},
    {"PXtoV", [](RefrObj001& o, int u) { return o.PXtoV(n, 100, 0.5, u, -1, 0); }, -99999, -6242.733629653882},
    {"PXtoT", [](RefrObj001& o, int u) { return o.PXtoT(n, 100, 0.5, u, -1, 0); }, -99999, -55299.62777777777},
    {"PHtoX", [](RefrObj001& o, int u) { return o.PHtoX(n, 100, 1e5, u, -1, 0); }, -99999, -99999},
    {"PTtoHvap", [](RefrObj001& o, int u) { return o.PTtoHvap(n, 100, 300, 0, u, -1, 0); }, -99999,
     -232597673.99999997},
    {"PTtoHliq", [](RefrObj001& o, int u) { return o.PTtoHliq(n, 100, 300, u, -1, 0); }, -99999,
     -232597673.99999997},
    {"PHtoTliq", [](RefrObj001& o, int u) { return o.PHtoTliq(n, 100, 1e5, u, -1, 0); }, -99999,
     -55299.62777777777},
    // Composites: the saturated enthalpies coincide, so no two-phase branch.
    {"PHtoT", [](RefrObj001& o, int u) { return o.PHtoT(n, 100, 1e5, u, -1, 0); }, -99999, -55299.62777777777},
    {"PTtoV vapour", [](RefrObj001& o, int u) { return o.PTtoV(n, 100, 300, u, -1, 0); }, -99999,
     -6242.733629653882},
    {"PStoH", [](RefrObj001& o, int u) { return o.PStoH(n, 100, 1000, u, -1, 0); }, kFailed, kFailed},
};

TEST(FluidObj001, PlaceholdersInBothUnitSystems)
{
    RefrObj001 o;
    for (const PrimitiveCase& c : kPrimitives) {
        EXPECT_DOUBLE_EQ(c.call(o, 2), c.english) << c.name;
        EXPECT_DOUBLE_EQ(c.call(o, 1), c.si) << c.name;
    }
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

TEST(FluidObj001, ThermodynamicBranches)
{
    RefrObj001 o;
    const TXP vapour{100.0, 1.0, 50.0};
    const TXP liquid{100.0, 0.0, 50.0};
    EXPECT_DOUBLE_EQ(o.PropTXPth(5, vapour, n, 2, false, -1, 0), -1.000010000100001e-05);
    EXPECT_DOUBLE_EQ(o.PropTXPth(2, liquid, n, 2, false, -1, 0), -1.000010000100001e-05);
    EXPECT_DOUBLE_EQ(o.PropTXPth(2, liquid, n, 1, false, -1, 0), -6.242858486199321e-07);
    EXPECT_DOUBLE_EQ(o.PropTXPth(5, liquid, n, 1, false, -1, 0), -1601830.3189326406);
    EXPECT_DOUBLE_EQ(o.PropTXPth(3, vapour, n, 1, false, -1, 0), -418675813.1999999);
    // u = h - P v in SI: -232597674 - 50 kPa x 1000 x (-6242.73 m3/kg).
    EXPECT_NEAR(o.PropTXPth(4, TXP{300.0, 1.0, 50.0}, n, 1, false, -1, 0),
                -232597673.99999997 + 50.0 * 1000.0 * 6242.733629653882, 1e-3);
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
    EXPECT_DOUBLE_EQ(o.PropTXPtr(5, TXP{100.0, 1.0, 50.0}, n, 1, false, -1, 0), 258058.83874580634);
    EXPECT_DOUBLE_EQ(o.PropTXPtr(5, TXP{100.0, 0.0, 50.0}, n, 1, false, -1, 0), 2.5806399999999994e-05);
    EXPECT_DOUBLE_EQ(o.PropTXPtr(0, TXP{100.0, 0.0, 50.0}, n, 1, false, -1, 0), -173071.73590247275);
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
