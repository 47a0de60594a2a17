/*
 * Exercises the coolant object and the moist-air object in three ways: against handbook values,
 * against the property library called directly, and against fixed sentinel answers. A coolant
 * needs Initialize with a substance id before it is queried, while the air object here works as
 * constructed. Queries name their unit system by number: 1 takes kelvin and kPa, 2 takes
 * Fahrenheit and psia. The error log and the refrigerant definition are shared by the whole
 * process, so several tests end by checking that the calls left them as expected.
 */
#include "properties/fluids/AirCoolObjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "base/ErrLog.h"
#include "properties/exports/FluidPropertyExports.h"
#include "properties/aircoolant/OutsideLibProperties.h"
#include "properties/fluids/RefrObj003.h"
#include "properties/tables/RefrPropertyDefinition.h"
#include "tests/support/SyntheticTableSet.h"
#include "tests/support/TestSupport.h"

namespace {

using miratest::ScopedWorkDir;

constexpr double kFailed = RefrPropBase001::kFailed;
// The same name goes to water, glycol and air alike; a coolant's answers follow the id given to
// Initialize, not this text.
const std::string n = "coolant";

// Uses EXPECT because ASSERT needs a function returning void; a failed Initialize is recorded and
// the object is still returned.
std::unique_ptr<CoolObj001> MakeCoolant(int id)
{
    auto o = std::make_unique<CoolObj001>();
    EXPECT_EQ(o->Initialize("folder", id), 0);
    return o;
}

TEST(FluidObjCool, WaterAgainstHandbookValues)
{
    ScopedWorkDir dir;  // FluidProperty opens its log in the working folder
    CoolObj001 water;
    ASSERT_EQ(water.Initialize("folder", 1), 0);
    EXPECT_EQ(water.GetSubstanceNumber(), 1);
    const TXP s{293.15, 0.0, 101.325};  // 20 C
    // Saturated liquid water at 20 C: 998.2 kg/m3, cp 4182 J/kg K,
    // k 0.598 W/m K, mu 1.002e-3 Pa s.
    EXPECT_NEAR(water.PropTXPth(5, s, n, 1, false, -1.0, 0), 998.2, 998.2 * 0.005);
    // PropTXPth and PropTXPtr number their properties separately: index 2 is specific heat here
    // but specific volume in PropTXPth. The -1.0 means that no concentration is given.
    EXPECT_NEAR(water.PropTXPtr(2, s, n, 1, false, -1.0, 0), 4182.0, 4182.0 * 0.01);
    EXPECT_NEAR(water.PropTXPtr(0, s, n, 1, false, -1.0, 0), 0.598, 0.598 * 0.02);
    EXPECT_NEAR(water.PropTXPtr(1, s, n, 1, false, -1.0, 0), 1.002e-3, 1.002e-3 * 0.03);
    // The same state in English units: 68 F, 14.696 psia.
    const TXP e{68.0, 0.0, 14.696};
    // 998.2 / 16.0185 is about 62.32 lb/ft3, and the tolerance is 0.5 percent of that, about 0.31.
    EXPECT_NEAR(water.PropTXPth(5, e, n, 2, false, -1.0, 0), 998.2 / 16.018463373960145, 0.005 * 62.3);
    EXPECT_NEAR(water.PropTXPtr(2, e, n, 2, false, -1.0, 0), 4182.0 / 4186.8, 0.01);
    // Prandtl number and kinematic viscosity from their parts.
    const double mu = water.PropTXPtr(1, s, n, 1, false, -1.0, 0);
    const double cp = water.PropTXPtr(2, s, n, 1, false, -1.0, 0);
    const double k = water.PropTXPtr(0, s, n, 1, false, -1.0, 0);
    const double v = water.PropTXPth(2, s, n, 1, false, -1.0, 0);
    // Built from the object's own values, so the match must be nearly bit for bit; with the
    // handbook figures it is 1.002e-3 * 4182 / 0.598, about 7.01.
    EXPECT_DOUBLE_EQ(water.PropTXPtr(4, s, n, 1, false, -1.0, 0), mu * cp / k);
    EXPECT_DOUBLE_EQ(water.PropTXPtr(5, s, n, 1, false, -1.0, 0), mu * v);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

TEST(FluidObjCool, ConcentrationRule)
{
    ScopedWorkDir dir;
    const auto ownedGlycol = MakeCoolant(2);
    CoolObj001& glycol = *ownedGlycol;
    const double T = 280.0;
    const double P = 200.0;
    // The library takes pascals where the object takes kPa, hence the factor: 200 kPa goes in as
    // 200000.
    const auto cpAt = [&](double c) { return FluidProperty(2, 2, T, c, P * 1000.0, 0, 0); };
    // Without this gap the equalities below could hold even if the concentration were ignored.
    ASSERT_GT(std::fabs(cpAt(0.3) - cpAt(0.2)), 10.0);  // the two concentrations are told apart
    glycol.LetConcentration(n, 0.3);
    EXPECT_DOUBLE_EQ(glycol.GetDefaultConcentration(), 0.3);
    const TXP s{T, 0.0, P};
    EXPECT_DOUBLE_EQ(glycol.PropTXPtr(2, s, n, 1, false, -1.0, 0), cpAt(0.3));  // none given: the default
    EXPECT_DOUBLE_EQ(glycol.PropTXPtr(2, s, n, 1, false, 0.2, 0), cpAt(0.2));   // given: the argument
    // Falling back to the default must depend on a negative argument, not on zero, or pure water
    // could not be requested once 0.3 is set.
    EXPECT_DOUBLE_EQ(glycol.PropTXPtr(2, s, n, 1, false, 0.0, 0), cpAt(0.0));   // 0 is a concentration
    // English callers reach the library wrapper at the same concentration.
    const double TF = (T - 273.15) * 1.8 + 32.0;
    // 280 K becomes 44.33 F and 200 kPa about 29.0 psia. The -1.0 must resolve to the stored 0.3,
    // which the direct call passes explicitly.
    EXPECT_DOUBLE_EQ(glycol.PTtoHvap(n, P / 6.895, TF, 0.0, 2, -1.0, 0),
                     CoolantProperty(TF, 0.3, P / 6.895, 2, 3));
}

TEST(FluidObjCool, FixedAnswersOfACoolant)
{
    const auto owned = MakeCoolant(3);
    CoolObj001& o = *owned;
    const TXP s{300.0, 0.0, 100.0};
    // Sentinels must come back unconverted, so both unit systems expect identical numbers.
    for (int u : {1, 2}) {
        EXPECT_DOUBLE_EQ(o.PropTXPth(0, s, n, u, false, -1.0, 0), 999999.0);
        EXPECT_DOUBLE_EQ(o.PropTXPth(6, s, n, u, false, -1.0, 0), -999999.0);
        EXPECT_DOUBLE_EQ(o.PropTXPth(1, s, n, u, true, -1.0, 0), 1e10);
        EXPECT_DOUBLE_EQ(o.PropTXPth(3, s, n, u, false, -1.0, 0), -9999.0);  // no entropy
        EXPECT_DOUBLE_EQ(o.PropTXPtr(3, s, n, u, false, -1.0, 0), -9999.0);  // no surface tension
        // The sentinel differs by operation: 1e20 for lookups by quality, -1 for entropy or
        // superheat input, 0 for quality itself. A caller cannot test for one common value.
        EXPECT_DOUBLE_EQ(o.PXtoH(n, 100, 0.5, u, -1, 0), 1e20);
        EXPECT_DOUBLE_EQ(o.PXtoT(n, 100, 0.5, u, -1, 0), 1e20);
        EXPECT_DOUBLE_EQ(o.PStoH(n, 100, 1.0, u, -1, 0), -1.0);
        EXPECT_DOUBLE_EQ(o.PSupSubtoH(n, 100, 1.0, u, -1, 0), -1.0);
        EXPECT_DOUBLE_EQ(o.PHtoX(n, 100, 1.0, u, -1, 0), 0.0);
    }
    EXPECT_DOUBLE_EQ(o.MolarMass(), kFailed);
    CoolObj001 bad;
    EXPECT_EQ(bad.Initialize("folder", 8), -1);
    // A refused id leaves the object with no substance, reported as -1.
    EXPECT_EQ(bad.GetSubstanceNumber(), -1);
}

TEST(FluidObjCool, EnthalpyToTemperatureKeepsTheRefrigerantSelection)
{
    ScopedWorkDir dir;
    miratest::SyntheticFluid f;
    miratest::WriteSyntheticTableSet(dir.Path(), f);
    RefrObj003 r22;
    r22.LetPath(dir.Path().string());
    ASSERT_EQ(r22.Initialize("R22", 0), 0);
    // Set to a known value so that the check after the loop can show whether the coolant calls
    // changed it.
    RefrDefinition.Concentration = 0.0;

    const auto ownedWater = MakeCoolant(1);
    CoolObj001& water = *ownedWater;
    water.LetPath(dir.Path().string());
    for (int u : {1, 2}) {
        const double T = u == 1 ? 313.15 : 104.0;  // 40 C
        const double P = u == 1 ? 200.0 : 200.0 / 6.895;
        const double h = water.PTtoHvap(n, P, T, 0.0, u, -1.0, 0);
        // Round trip: h comes from T, and the inverse must find T again within 0.02 of the
        // caller's own degree.
        EXPECT_NEAR(water.PHtoT(n, P, h, u, -1.0, 0), T, 0.02) << u;
        // The temperature itself, not a difference.
        EXPECT_NEAR(water.PHtoSupSub(n, P, h, u, -1.0, 0), T, 0.02) << u;
        EXPECT_NEAR(water.PHtoV(n, P, h, u, -1.0, 0), water.PTtoV(n, P, T, u, -1.0, 0), 1e-6) << u;
        // The shared state function: always the vapour branch.
        const TXP s = water.HPtoTXP(HP{h, P}, n, u, -1.0);
        EXPECT_DOUBLE_EQ(s.X, 1.0);
        EXPECT_NEAR(s.T, T, 0.02);
    }
    EXPECT_EQ(RefrDefinition.GetRefType(), 22);
    EXPECT_EQ(RefrDefinition.GetMode(), 0);
    EXPECT_DOUBLE_EQ(RefrDefinition.Concentration, 0.0);
    // Reads the refrigerant again after the coolant calls, which shows that its tables still
    // answer and not merely that the type number survived. Dew pressure at 0 C must give back
    // 273.15 K.
    EXPECT_NEAR(r22.PXtoT("R22", f.DewPressure(0.0), 1.0, 1, -1.0, 0), 273.15, 1e-3);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

TEST(FluidObjAir, EnthalpyAndTemperatureOfMoistAir)
{
    AirObj001 air;
    const double W = 0.01;
    // h = 1.006 t + W (2501 + 1.805 t) kJ/kg dry air at t = 20 C.
    const double h = (1.006 * 20.0 + W * (2501.0 + 1.805 * 20.0)) * 1000.0;
    EXPECT_NEAR(air.PTtoHliq(n, 101.325, 293.15, 1, W, 0), h, 1.0);
    EXPECT_NEAR(air.PTtoHliq(n, 101.325 / 6.895, 68.0, 2, W, 0), h / 2326.0, 1e-3);
    // The psychrometric search stops within a few hundredths of a kelvin.
    EXPECT_NEAR(air.PHtoT(n, 101.325, h, 1, W, 0), 293.15, 0.05);
    // 0.09 F is the same width as the 0.05 K allowed above.
    EXPECT_NEAR(air.PHtoTliq(n, 101.325 / 6.895, h / 2326.0, 2, W, 0), 68.0, 0.09);
    const TXP s = air.HPtoTXP(HP{h, 101.325}, n, 1, W);
    EXPECT_DOUBLE_EQ(s.X, 1.0);
    EXPECT_DOUBLE_EQ(s.T, air.PHtoT(n, 101.325, h, 1, W, 0));
    // TXPtoHP has no argument for the humidity ratio, and for air it answers -1 as enthalpy.
    EXPECT_DOUBLE_EQ(air.TXPtoHP(TXP{293.15, 1.0, 101.325}, n, 1).H, -1.0);
    EXPECT_EQ(air.GetSubstanceNumber(), 0);
    EXPECT_DOUBLE_EQ(air.PXtoV(n, 100, 0.5, 1, -1, 0), 1e20);
    EXPECT_DOUBLE_EQ(air.PropTXPth(1, s, n, 1, false, W, 0), -1.0);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
    // No moist-air state at a pressure below the saturation pressure.
    EXPECT_DOUBLE_EQ(air.PTtoHliq(n, 1.0, 353.15, 1, W, 0), kFailed);
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
}

}  // namespace
