#pragma once
// Fixtures of the condensing, evaporating and void-fraction tests: R134a
// saturated at 40 C as exact published values (the saturated fluid object,
// answering the Prandtl number and the kinematic viscosity as well), the
// refrigerant code 134 selected for its constants (critical pressure
// 4059.3 kPa, molar mass 102.03).

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "base/ErrLog.h"
#include "properties/PropertyFrontEnd.h"
#include "correlations/CoilDimension.h"
#include "tests/correlations/SaturatedFluidObject.h"
#include "tests/support/CoilSections.h"

namespace miratest {

class SaturatedFluidWithPrandtl : public SaturatedFluidObject {
public:
    // Saturation pressure: a line of slope 20 kPa/K through the state's
    // pressure (the plate boiling form reads one such difference).
    double PropTXPth(int code, TXP s, const std::string& name, int unit, bool sat, double c, int m) override
    {
        if (code == 6) return s.P + 20.0;
        return SaturatedFluidObject::PropTXPth(code, s, name, unit, sat, c, m);
    }
    double PropTXPtr(int code, TXP s, const std::string& name, int unit, bool sat, double c, int m) override
    {
        const SaturatedPhase& p = Phase(s);
        if (code == 4) return p.cp * p.mu / p.k;
        if (code == 5) return p.mu * p.v;
        return SaturatedFluidObject::PropTXPtr(code, s, name, unit, sat, c, m);
    }
};

class SaturatedR134a : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetR134aAt40C(fluid);
        ASSERT_EQ(SelectCoilFluidObject(1, 134, &fluid), 0) << HXErrLog.GetText();
    }
    void TearDown() override { SelectCoilFluidObject(0, 0, nullptr); }
    static constexpr double kP = 1016.6;
    static TXP At(double x) { return MakeTXP(40.0, x, kP); }
    SaturatedFluidWithPrandtl fluid;
    // The rounded property values of the fixture.
    static constexpr double vl = 1.0 / 1146.7, vv = 1.0 / 50.085;
};

// A 3/8 in section with the data every in-tube form of a tube code reads:
// microfins, the second in-tube diameter, the channel and plate data, the
// outside stream of the herringbone form (30 C air entering at 3 kg/(m2 s)),
// plain tube-in-tube data and a heat flux of 5 kW/m2.
inline CoilDimension InTubeSection(int code)
{
    CoilDimension cd = LouveredSection38();
    cd.tubeType = code;
    cd.inTubeDiameter[0] = 0.0085;
    cd.inTubeDiameter[1] = 0.0089;
    cd.channelHydraulicDiameter = code <= TubeType::Microchannel ? 0.0008 : code == TubeType::Plate ? 0.003 : 0.0087;
    cd.portAspectRatio = 1.5;
    cd.flowLength = 0.3;
    cd.airSideResistance = 0.05;
    cd.airMassFlux = 3.0;
    cd.work[0] = 30.0;
    cd.heatFlux = 5000.0;
    cd.innerTubeInsideDiameterCopy = 0.012;
    cd.annulusHydraulicDiameter = 0.006;
    cd.annulusRelativeRoughness = 1e-3;
    cd.refrigerantInInner = 1;
    return cd;
}

inline bool LogHas(const std::string& text) { return HXErrLog.GetText().find(text) != std::string::npos; }

// One line of the flow-pattern script: the state, the boundaries, the
// void fraction, the pattern, the dry angle and the coefficient.
struct MapCase {
    double x, G;
    double Gwavy, Gstrat, Gmist, xIA, eps;
    int pattern;
    double theta, h;
};

// Relative tolerances of the boundaries and the coefficient, absolute of
// the dry angle.
struct MapTolerances {
    double G, theta, h;
};

// `map(x, G, fp)` against every case of the script, the coefficient also
// recorded as h_tp, and no row written.
template <class Map, std::size_t N>
void ExpectMapCases(const MapCase (&cases)[N], Map map, const MapTolerances& tol)
{
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        FlowPatternResult fp;
        const double h = map(c.x, c.G, fp);
        EXPECT_NEAR(fp.G_wavy, c.Gwavy, tol.G * c.Gwavy);
        EXPECT_NEAR(fp.G_strat, c.Gstrat, tol.G * c.Gstrat);
        EXPECT_NEAR(fp.G_mist, c.Gmist, tol.G * c.Gmist);
        EXPECT_NEAR(fp.x_IA, c.xIA, 1e-10);
        EXPECT_NEAR(fp.epsilon, c.eps, 1e-10);
        EXPECT_EQ(fp.pattern, c.pattern);
        EXPECT_NEAR(fp.theta_dry, c.theta, tol.theta);
        EXPECT_NEAR(h, c.h, tol.h * c.h);
        EXPECT_EQ(fp.h_tp, h);
    }
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
}

// Test names of the tube-code sweeps ("Minus11", "Code200").
inline std::string TubeCodeName(const ::testing::TestParamInfo<int>& info)
{
    const int c = info.param;
    return c < 0 ? "Minus" + std::to_string(-c) : "Code" + std::to_string(c);
}

}  // namespace miratest
