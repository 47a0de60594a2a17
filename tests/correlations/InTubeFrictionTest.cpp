// In-tube friction: the entry's blends and mass-flux cap on the synthetic
// refrigerant, the smooth-tube two-phase methods against independent
// evaluations of the published forms at an R134a state
// (tests/fixtures/correlations/two_phase_friction_cases.py), the fluted
// annulus factor against Colebrook, and the zero-flux behaviour of every
// form.

#include "correlations/InTubeFriction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "base/ErrLog.h"
#include "correlations/PlateCoefficients.h"
#include "correlations/TubeInTube.h"
#include "properties/PropertyFrontEnd.h"
#include "tests/correlations/SaturatedFluidObject.h"
#include "tests/correlations/SyntheticFluidSuite.h"
#include "tests/correlations/TubeInTubeSection.h"

namespace {

using miratest::SaturatedFluidObject;

// Looks for a fragment anywhere in the accumulated text, so it shows that a row is present but
// neither its position nor that it is the only one.
bool LogHas(const std::string& text) { return HXErrLog.GetText().find(text) != std::string::npos; }

// ---------------------------------------------------------------------------
// Two-phase methods on exact saturated properties

class SaturatedFriction : public ::testing::Test {
protected:
    // The selection takes the address of the fixture's own fluid. Tests may therefore change
    // fluid.liquid or fluid.vapour afterwards, and the friction functions see the new values at
    // the next call.
    void SetUp() override
    {
        miratest::SetR134aAt40C(fluid);
        ASSERT_EQ(SelectCoilFluidObject(1, 134, &fluid), 0) << HXErrLog.GetText();
    }
    // Runs before the fixture is destroyed, so the selection is dropped while the fluid it points
    // to still exists.
    void TearDown() override { SelectCoilFluidObject(0, 0, nullptr); }
    // All tests of this fixture share one saturation state, 40 C and 1016.6 kPa, and vary only the
    // quality.
    static TXP At(double x) { return MakeTXP(40.0, x, 1016.6); }
    SaturatedFluidObject fluid;
};

TEST_F(SaturatedFriction, SmoothTubeMethodsMatchThePublishedForms)
{
    struct Case {
        double x, lm, friedel, variableC;  // Pa/m at G 300, D 0.008
    };
    const Case cases[] = {{0.3, 2677.826409, 1257.055448, 4194.352572}, {0.7, 3368.656873, 2396.574258, 4885.183037}};
    const double G = 300.0, D = 0.008, L = 2.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        // The tabulated gradients are in Pa per metre and the functions return kPa over the
        // length, hence 0.001 L. For x 0.3 that is 0.001 * 2 * 2677.83 = 5.356 kPa.
        EXPECT_NEAR(FricDPTP_LockhartMartinelli(At(c.x), G, D, L), 0.001 * L * c.lm, 1e-9 * c.lm);
        EXPECT_NEAR(FricDPTP_Friedel(At(c.x), G, D, L), 0.001 * L * c.friedel, 1e-9 * c.friedel);
        EXPECT_NEAR(FricDPTP_VariableC(At(c.x), G, D, L), 0.001 * L * c.variableC, 1e-9 * c.variableC);
        // The selector: 1 Friedel, 2 variable C, anything else Lockhart-Martinelli.
        EXPECT_EQ(FricDPTP_SmoothMethod(At(c.x), G, D, L, 1), FricDPTP_Friedel(At(c.x), G, D, L));
        EXPECT_EQ(FricDPTP_SmoothMethod(At(c.x), G, D, L, 2), FricDPTP_VariableC(At(c.x), G, D, L));
        EXPECT_EQ(FricDPTP_SmoothMethod(At(c.x), G, D, L, 0), FricDPTP_LockhartMartinelli(At(c.x), G, D, L));
        EXPECT_EQ(FricDPTP_SmoothMethod(At(c.x), G, D, L, 7), FricDPTP_LockhartMartinelli(At(c.x), G, D, L));
    }
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
}

TEST_F(SaturatedFriction, FriedelMultiplierTendsToOneAsTheQualityVanishes)
{
    const double G = 300.0, D = 0.008;
    // The gradient with the whole flow taken as liquid, the reference that Friedel's multiplier
    // applies to.
    const double liquidOnly = 0.001 * 132.1465711;  // kPa per m
    // The excess over 1 shrinks from 0.0209 to 0.00058 when the quality falls a hundredfold, a
    // factor of about 36. That matches the power 0.78 of quality in Friedel's form and would
    // expose a wrong exponent.
    EXPECT_NEAR(FricDPTP_Friedel(At(1e-4), G, D, 1.0) / liquidOnly, 1.02087770, 1e-7);
    EXPECT_NEAR(FricDPTP_Friedel(At(1e-6), G, D, 1.0) / liquidOnly, 1.00057869, 1e-7);
    // Lockhart-Martinelli likewise goes to the liquid alone.
    EXPECT_NEAR(FricDPTP_LockhartMartinelli(At(1e-7), G, D, 1.0) / liquidOnly, 1.0, 1e-2);
}

TEST_F(SaturatedFriction, LockhartMartinelliConstantByFlowRegime)
{
    // Powers of two make the Reynolds numbers exact: x = 0.5, D = 2^-7,
    // mu_l = 2^-13 give Re_l = 32 G.
    fluid.liquid.mu = std::ldexp(1.0, -13);
    // Exact powers of two keep rounding out of the Reynolds numbers, so the rows at exactly 2000
    // really test the equality and not a neighbouring value.
    const double D = std::ldexp(1.0, -7);
    struct Case {
        const char* name;
        double G;
        double muV;
        double C;
    };
    // With Re_l = 32 G, the fluxes 100, 50 and 62.5 give 3200, 1600 and 2000. The vapour has 256
    // G, 4 G or 32 G depending on its viscosity, so 2^-10 makes it laminar at 400 and 200. A value
    // of exactly 2000 counts as turbulent.
    const Case cases[] = {{"turbulent-turbulent", 100.0, std::ldexp(1.0, -16), 20.0},
                          {"laminar liquid", 50.0, std::ldexp(1.0, -16), 12.0},
                          {"laminar vapour", 100.0, std::ldexp(1.0, -10), 10.0},
                          {"laminar-laminar", 50.0, std::ldexp(1.0, -10), 5.0},
                          {"liquid Re exactly 2000", 62.5, std::ldexp(1.0, -16), 20.0},
                          {"both Re exactly 2000", 62.5, std::ldexp(1.0, -13), 20.0}};
    const double x = 0.5;
    const double rl = 1.0 / fluid.liquid.v;
    const double rv = 1.0 / fluid.vapour.v;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Changes the fluid already selected in SetUp; each row relies on the functions reading
        // the viscosity afresh.
        fluid.vapour.mu = c.muV;
        const double Rel = (1.0 - x) * c.G * D / fluid.liquid.mu;
        const double Reg = x * c.G * D / c.muV;
        // Fanning factors with the limit at 2000: laminar 16/Re below it, 0.046 Re^-0.2 from it
        // on. The comparison must be strict to agree with the last two rows of the table.
        auto fanning = [](double Re) { return Re < 2000.0 ? 16.0 / Re : 0.046 * std::pow(Re, -0.2); };
        // Each phase is taken as flowing alone in the full tube, at the mass flux (1 - x) G for
        // the liquid and x G for the vapour.
        const double dPl = (1.0 - x) * (1.0 - x) * 2.0 * fanning(Rel) * c.G * c.G / (rl * D);
        const double dPg = x * x * 2.0 * fanning(Reg) * c.G * c.G / (rv * D);
        // The Martinelli parameter, the root of the liquid gradient over the vapour gradient.
        const double X = std::sqrt(dPl / dPg);
        const double dp = FricDPTP_LockhartMartinelli(At(x), c.G, D, 1.0);
        // The constant that the result implies.
        EXPECT_NEAR((dp / (0.001 * dPl) - 1.0 - 1.0 / (X * X)) * X, c.C, 1e-9);
    }
}

TEST_F(SaturatedFriction, KimMudawarTakesItsBoilingNumberFromTheHeatFlux)
{
    CoilDimension cd;
    cd.tubeType = TubeType::Microchannel;
    cd.channelHydraulicDiameter = 0.001;
    cd.portAspectRatio = 2.0;  // taken as 1/2
    cd.heatFlux = -20000.0;    // its magnitude counts
    cd.segmentLength = 0.5;
    const double G = 300.0;
    // The same state and flux are worked for both settings. The drop with 1 is about 31 percent
    // higher than with 0, so a switch that is ignored cannot pass.
    cd.boilingForm = 0;
    EXPECT_NEAR(FricDPTP_MICROCHANEL_KIMMUDAWAR(At(0.3), G, 1234.0, 1.0, cd), 0.001 * 15067.76114, 1e-11 * 15067.76);
    cd.boilingForm = 1;
    // The length argument is 1.0, so this drop is also the gradient per metre that the checks
    // below scale.
    const double perMetre = FricDPTP_MICROCHANEL_KIMMUDAWAR(At(0.3), G, 1234.0, 1.0, cd);
    EXPECT_NEAR(perMetre, 0.001 * 19681.90473, 1e-11 * 19681.9);
    // Neither the enthalpy change nor the length enters the boiling number:
    // the drop is a gradient times the length.
    EXPECT_DOUBLE_EQ(FricDPTP_MICROCHANEL_KIMMUDAWAR(At(0.3), G, 99999.0, 1.0, cd), perMetre);
    // The record's segment length stays at 0.5 while the argument is 0.25, so the argument is what
    // sets the drop in a direct call.
    EXPECT_NEAR(FricDPTP_MICROCHANEL_KIMMUDAWAR(At(0.3), G, 1234.0, 0.25, cd), 0.25 * perMetre, 1e-12);
    // The dispatcher sends code -11 here, over the segment length.
    EXPECT_NEAR(FricDPTP(At(0.3), G, 500.0, cd), 0.5 * perMetre, 1e-12);
}

TEST_F(SaturatedFriction, PlateTwoPhaseFitsAndTheirFloor)
{
    CoilDimension cd;
    cd.tubeType = TubeType::Plate;
    cd.channelHydraulicDiameter = 0.004;
    cd.segmentLength = 0.1;
    cd.roughness = 3.175e-7;
    const double G = 40.0, x = 0.4;
    const double rl = 1.0 / fluid.liquid.v;
    const double rv = 1.0 / fluid.vapour.v;
    // The equivalent Reynolds number: the vapour's share of the flux is weighted by the root of
    // the density ratio before the liquid viscosity is applied.
    const double ReEq = (x * std::sqrt(rl / rv) + 1.0 - x) * G * 0.004 / fluid.liquid.mu;
    // The roughness and the Reynolds number are both based on two thirds of the hydraulic
    // diameter. The fits below are polynomials in this psi.
    const double psi = -std::log10(std::pow(3.175e-7 / (0.004 * 2.0 / 3.0 * 3.7), 1.11) + 6.9 / (ReEq * 2.0 / 3.0));
    const double vm = fluid.liquid.v + x * (fluid.vapour.v - fluid.liquid.v);
    // The Darcy factor is 1/d^2 with a floor of 1e-5, applied with the mean specific volume vm.
    // The result is in kPa over the 0.1 m segment.
    auto drop = [&](double d) { return 0.001 * 0.5 * std::max(1e-5, 1.0 / (d * d)) * G * G * vm * 0.1 / 0.004; };
    // R134a: 1.8 psi whatever the switch.
    EXPECT_NEAR(FricDPTP_Plate(At(x), G, cd), drop(1.8 * psi), 1e-12);
    // Set 5 serves condensers, set 6 evaporators.
    cd.setPresent[PlateCoefficients::FlagIndex(5)] = 1;
    // Both sets are marked present together, so boilingForm alone decides which of them is used.
    cd.setPresent[PlateCoefficients::FlagIndex(6)] = 1;
    // These pointers lead into the record itself, so the copies below, and the later write to
    // set6[0], change what the next call reads.
    double* set5 = cd.coefficientSets + PlateCoefficients::Offset(5);
    double* set6 = cd.coefficientSets + PlateCoefficients::Offset(6);
    // Six coefficients in ascending powers of psi. The two sets have different nonzero places,
    // including the fifth power, so a shifted index or a wrong offset changes the result.
    const double c5[6] = {0.1, 0.2, 0.03, 0.0, 0.0, 0.001};
    const double c6[6] = {0.5, 0.0, 0.0, 0.01, 0.0, 0.0};
    std::copy(c5, c5 + 6, set5);
    std::copy(c6, c6 + 6, set6);
    const double d5 = 0.1 + 0.2 * psi + 0.03 * psi * psi + 0.001 * std::pow(psi, 5);
    const double d6 = 0.5 + 0.01 * psi * psi * psi;
    // The record still has its initial boilingForm here, which selects set 5; setting it to 1
    // moves the same call to set 6.
    EXPECT_NEAR(FricDPTP_Plate(At(x), G, cd), drop(d5), 1e-12);
    cd.boilingForm = 1;
    EXPECT_NEAR(FricDPTP_Plate(At(x), G, cd), drop(d6), 1e-12);
    // A huge d would make f vanish; the Darcy factor stays at 1e-5.
    set6[0] = 1e6;
    // With d near 1e6 the factor 1/d^2 would be about 1e-12, far under the floor, so the expected
    // drop contains 1e-5 directly.
    EXPECT_NEAR(FricDPTP_Plate(At(x), G, cd), 0.001 * 0.5 * 1e-5 * G * G * vm * 0.1 / 0.004, 1e-15);
}

TEST_F(SaturatedFriction, PlateTwoPhaseFitsOfR410A)
{
    // Selects the same property object under another refrigerant number. The properties stay those
    // of the R134a state and only the choice of fit changes.
    ASSERT_EQ(SelectCoilFluidObject(1, 410, &fluid), 0);
    CoilDimension cd;
    cd.channelHydraulicDiameter = 0.004;
    cd.segmentLength = 0.1;
    const double G = 40.0, x = 0.4;
    const double ReEq = (x * std::sqrt(fluid.vapour.v / fluid.liquid.v) + 1.0 - x) * G * 0.004 / fluid.liquid.mu;
    // No roughness is set on this record, so the roughness term of psi drops out.
    const double psi = -std::log10(6.9 / (ReEq * 2.0 / 3.0));  // smooth plate
    const double vm = fluid.liquid.v + x * (fluid.vapour.v - fluid.liquid.v);
    auto drop = [&](double d) { return 0.001 * 0.5 * std::max(1e-5, 1.0 / (d * d)) * G * G * vm * 0.1 / 0.004; };
    // One row for each branch: 1 takes the quadratic, 0 the cubic, and 2 the 1.8 psi that R134a
    // also gets.
    const struct {
        int form;
        double d;
    } cases[] = {{1, 0.10504 * psi * psi - 0.20689 * psi + 0.28946},
                 {0, 15.115 - 21.723 * psi + 10.634 * psi * psi - 1.7348 * psi * psi * psi},
                 {2, 1.8 * psi}};
    for (const auto& c : cases) {
        cd.boilingForm = static_cast<std::uint8_t>(c.form);
        EXPECT_NEAR(FricDPTP_Plate(At(x), G, cd), drop(c.d), 1e-12 * drop(c.d) + 1e-15) << c.form;
    }
}

TEST_F(SaturatedFriction, MicrofinTwoPhaseByHand)
{
    // Kedzierski-Goncalves: f = 0.00506 Re_lo^-0.0951 Kf^0.1554 with Kf the
    // enthalpy change per segment length and g.
    CoilDimension cd;
    cd.tubeType = -5;
    cd.channelHydraulicDiameter = 0.0075;
    cd.segmentLength = 0.4;
    const double G = 350.0, dh = -4000.0, x = 0.45;
    const double ReLo = 0.0075 * G / fluid.liquid.mu;
    // The enthalpy change is -4000 J/kg but enters by its magnitude, giving Kf = 4000 / (0.4 *
    // 9.81), about 1019.
    const double Kf = 4000.0 / (0.4 * 9.81);
    const double f = 0.00506 * std::pow(ReLo, -0.0951) * std::pow(Kf, 0.1554);
    const double vm = fluid.liquid.v + x * (fluid.vapour.v - fluid.liquid.v);
    // A Fanning factor is used here, hence 2 f G^2 v L / D where the Darcy forms of this file have
    // one half.
    EXPECT_NEAR(FricDPTP_Microfin(At(x), G, dh, cd), 0.001 * 2.0 * f * G * G * vm * 0.4 / 0.0075, 1e-12);
    EXPECT_EQ(FricDPTP(At(x), G, dh, cd), FricDPTP_Microfin(At(x), G, dh, cd));
}

TEST_F(SaturatedFriction, TubeInTubeTwoPhaseIsFriedelTimesTheAnnulusEnhancement)
{
    CoilDimension cd = miratest::TubeInTubeSection();
    cd.segmentLength = 0.5;
    const double G = 250.0;
    double ratio = 0.0;
    // Only the ratio output is wanted, and the returned factor is dropped. The Reynolds number
    // uses the vapour viscosity with the annulus diameter 0.006.
    FricFactor_FlutedAnnulus(G * 0.006 / fluid.vapour.mu, 2e-3, 0.03, ratio);
    // If the ratio were 1, the product below could not be told from Friedel's result alone.
    ASSERT_GT(ratio, 1.0);
    EXPECT_NEAR(FricDPTP(At(0.5), G, 0.0, cd), FricDPTP_Friedel(At(0.5), G, 0.006, 0.5) * ratio, 1e-12);
    cd.refrigerantInInner = 1;
    // With the refrigerant inside, Friedel takes the inner diameter 0.012, while the multiplier is
    // still the ratio found for the annulus.
    EXPECT_NEAR(FricDPTP_TUBINTUB(At(0.5), G, cd), FricDPTP_Friedel(At(0.5), G, 0.012, 0.5) * ratio, 1e-12);
}

TEST_F(SaturatedFriction, TubeInTubeSinglePhaseInTheAnnulus)
{
    CoilDimension cd = miratest::TubeInTubeSection();
    cd.segmentLength = 0.5;
    const double G = 250.0;
    // The saturated phase of the quality: liquid below 0.5, vapour from it.
    for (double x : {0.0, 1.0}) {
        const miratest::SaturatedPhase& p = x < 0.5 ? fluid.liquid : fluid.vapour;
        double ratio = 0.0;
        // Single phase uses the returned Darcy factor itself, unlike the two-phase form, which
        // uses only the ratio to the smooth annulus.
        const double f = FricFactor_FlutedAnnulus(G * 0.006 / p.mu, 2e-3, 0.03, ratio);
        EXPECT_NEAR(FricDPSP(At(x), G, cd), 0.001 * 0.5 * G * G * p.v * f * 0.5 / 0.006, 1e-12) << x;
    }
}

// The Reynolds number and the specific volume are arguments of this form, so the test needs no
// fixture and no selected fluid.
TEST(PlateSinglePhase, BuiltInFitsAndCoefficientSetFour)
{
    CoilDimension cd;
    cd.segmentLength = 0.2;
    cd.roughness = 3.175e-7;
    const double G = 60.0, v = 0.001, Dh = 0.004;
    auto psi = [&](double Re) {
        return -std::log10(std::pow(3.175e-7 / (Dh * 2.0 / 3.0 * 3.7), 1.11) + 6.9 / (Re * 2.0 / 3.0));
    };
    auto drop = [&](double d) { return 0.001 * 0.5 * G * G * v * 0.2 / Dh / (d * d); };
    // The two Reynolds numbers fall on either side of a switch between the built-in fits. At 800,
    // psi is about 1.888 and d 0.431, so the factor is near 5.4 and the drop about 0.485 kPa.
    const double p1 = psi(800.0), p2 = psi(150.0);
    EXPECT_NEAR(FricDPSP_Plate(G, 800.0, v, Dh, cd), drop(0.088209 * p1 + 0.26422), 1e-14);
    EXPECT_NEAR(FricDPSP_Plate(G, 150.0, v, Dh, cd), drop(0.78729 * p2 - 0.27358 * p2 * p2 - 0.1827), 1e-14);
    cd.setPresent[PlateCoefficients::FlagIndex(4)] = 1;
    double* set4 = cd.coefficientSets + PlateCoefficients::Offset(4);
    const double c[6] = {0.3, 0.05, 0.0, 0.002, 0.0, 0.0};
    std::copy(c, c + 6, set4);
    // Once set 4 is flagged, the same call at Re 800 uses its polynomial in place of the built-in
    // fit.
    EXPECT_NEAR(FricDPSP_Plate(G, 800.0, v, Dh, cd), drop(0.3 + 0.05 * p1 + 0.002 * p1 * p1 * p1), 1e-14);
}

// ---------------------------------------------------------------------------
// The entry and the single-phase forms on the synthetic refrigerant

class Friction : public miratest::SyntheticFluidSuite {
protected:
    // GoogleTest calls only the most derived SetUp, so the suite's own preparation has to be
    // invoked explicitly, and first.
    void SetUp() override
    {
        miratest::SyntheticFluidSuite::SetUp();
        cd.tubeType = TubeType::Smooth;
        // Both tube diameters and the hydraulic diameter start at 0.008. A test that has to show
        // which one a form reads must make them differ.
        cd.inTubeDiameter[0] = cd.inTubeDiameter[1] = 0.008;
        cd.channelHydraulicDiameter = 0.008;
        cd.segmentLength = 0.3;
    }
    TXP At(double x) const { return MakeTXP(10.0, x, P); }
    CoilDimension cd;
    // Initialised when the fixture is constructed, before SetUp runs.
    const double P = Psat(10.0);
    const double dh = 3000.0;
};

TEST_F(Friction, EntryBlendsStraightAcrossTheEdgesOfTheDome)
{
    const double G = 250.0;
    // The four values at the ends of the two blending ranges: liquid at 0, two-phase at 0.1 and
    // 0.95, vapour at 1. The entry must return each of them exactly, so the blend has no jump
    // where it begins or ends.
    const double sp0 = FricDPSP(At(0.0), G, cd);
    const double sp1 = FricDPSP(At(1.0), G, cd);
    const double tp10 = FricDPTP(At(0.1), G, dh, cd);
    const double tp95 = FricDPTP(At(0.95), G, dh, cd);
    ASSERT_GT(sp0, 0.0);
    ASSERT_GT(tp10, 0.0);
    EXPECT_EQ(FricDP(At(0.0), G, dh, cd), sp0);
    EXPECT_EQ(FricDP(At(1.0), G, dh, cd), sp1);
    EXPECT_EQ(FricDP(At(0.1), G, dh, cd), tp10);
    EXPECT_EQ(FricDP(At(0.95), G, dh, cd), tp95);
    EXPECT_EQ(FricDP(At(0.5), G, dh, cd), FricDPTP(At(0.5), G, dh, cd));
    // Linear from the liquid value to the two-phase value at 0.1: x 0.02 lies one fifth of the
    // way. The upper range has the width 0.05, so x 0.975 is half way from tp95 to the vapour
    // value.
    for (double x : {0.02, 0.05, 0.08}) EXPECT_NEAR(FricDP(At(x), G, dh, cd), sp0 + (tp10 - sp0) * x / 0.1, 1e-12) << x;
    for (double x : {0.96, 0.975, 0.99})
        EXPECT_NEAR(FricDP(At(x), G, dh, cd), tp95 + (sp1 - tp95) * (x - 0.95) / 0.05, 1e-12) << x;
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
}

TEST_F(Friction, MassFluxCapOnlyInsideTheDomeAndOnVapourReadAtEachCall)
{
    // Above both caps used below, so a capped call and an uncapped one give different drops.
    const double G = 1500.0;
    RefrDefinition.TwoPhaseMassFluxCap = 600.0;
    // Liquid keeps its full 1500; on vapour and inside the dome the flux is cut to the cap.
    EXPECT_EQ(FricDP(At(0.0), G, dh, cd), FricDPSP(At(0.0), G, cd));
    EXPECT_EQ(FricDP(At(1.0), G, dh, cd), FricDPSP(At(1.0), 600.0, cd));
    EXPECT_EQ(FricDP(At(0.5), G, dh, cd), FricDPTP_Microfin(At(0.5), 600.0, dh, cd));
    EXPECT_EQ(FricDPTP(At(0.5), G, dh, cd), FricDPTP_Microfin(At(0.5), 600.0, dh, cd));
    // The cap is changed between calls without any new initialisation, so a value remembered from
    // the first call would fail the two checks that follow.
    RefrDefinition.TwoPhaseMassFluxCap = 1000.0;
    EXPECT_EQ(FricDP(At(0.5), G, dh, cd), FricDPTP_Microfin(At(0.5), 1000.0, dh, cd));
    EXPECT_EQ(FricDP(At(1.0), G, dh, cd), FricDPSP(At(1.0), 1000.0, cd));
}

TEST_F(Friction, SmoothTubeFactorSwitchesAbove20000)
{
    // Subcooled liquid at 0 C: mu 2.5e-4, saturated v 1/1200.
    const TXP liquid = MakeTXP(0.0, 0.0, P);
    const double mu = PropertyTXPtr(1, liquid, false);
    // The expected numbers below assume this viscosity, so the test stops if the table read gives
    // another.
    ASSERT_NEAR(mu, 2.5e-4, 1e-12);
    const double D = 0.01, L = 2.0, v = 1.0 / 1200.0;
    // The largest G whose Re is at most 20000 as the function computes it.
    double G = 20000.0 * mu / D;
    while (G * D / mu > 20000.0) G = std::nextafter(G, 0.0);
    while (std::nextafter(G, 1e9) * D / mu <= 20000.0) G = std::nextafter(G, 1e9);
    const double at = FricDPSP_Smooth(liquid, G, D, L);
    // Dividing by D/2 supplies the factor 2 that goes with a Fanning factor.
    EXPECT_NEAR(at, 0.001 * G * G * 0.079 * std::pow(20000.0, -0.25) * L * v / (D / 2.0), 1e-9 * at);
    // One representable step more in G crosses the switch. The factor changes by 0.046 / 0.079 *
    // 20000^0.05 = 0.955, so the drop falls by about 4.5 percent there, and the test holds that
    // step in place.
    const double above = FricDPSP_Smooth(liquid, std::nextafter(G, 1e9), D, L);
    EXPECT_NEAR(above / at, 0.046 / 0.079 * std::pow(20000.0, 0.05), 1e-9);
    EXPECT_DOUBLE_EQ(SmoothTubeFanning(20000.0), 0.079 * std::pow(20000.0, -0.25));
}

TEST_F(Friction, DispatchersByTubeCode)
{
    const double G = 300.0;
    // Round tubes: smooth tube of d2 and the microfin two-phase form.
    for (int code : {0, -1, -3, -8, -11}) {
        cd.tubeType = code;
        // The diameter 0.008 and the length 0.3 come from the record filled in SetUp.
        EXPECT_EQ(FricDPSP(At(0.0), G, cd), FricDPSP_Smooth(At(0.0), G, 0.008, 0.3)) << code;
    }
    for (int code : {0, -1, -4, -10}) {
        cd.tubeType = code;
        EXPECT_EQ(FricDPTP(At(0.5), G, dh, cd), FricDPTP_Microfin(At(0.5), G, dh, cd)) << code;
    }
    cd.tubeType = TubeType::Can;
    // Now differs from the round-tube diameter of 0.008, so the results show that the can reads
    // the hydraulic diameter.
    cd.channelHydraulicDiameter = 0.006;
    EXPECT_EQ(FricDPSP(At(1.0), G, cd), FricDPSP_Smooth(At(1.0), G, 0.006, 0.3));
    EXPECT_EQ(FricDPTP(At(0.5), G, dh, cd), FricDPTP_Friedel(At(0.5), G, 0.006, 0.3));
    cd.tubeType = TubeType::Plate;
    EXPECT_EQ(FricDPSP(At(0.0), G, cd), FricDPSP_PlateState(At(0.0), G, cd));
    EXPECT_EQ(FricDPTP(At(0.5), G, dh, cd), FricDPTP_Plate(At(0.5), G, cd));
    // The microfin form without an enthalpy change has no friction.
    cd.tubeType = -2;
    // The factor contains a positive power of the enthalpy change, so a zero change makes the
    // whole drop zero, and this is not logged as an error.
    EXPECT_EQ(FricDPTP(At(0.5), G, 0.0, cd), 0.0);
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
}

TEST_F(Friction, MicrofinSinglePhaseSmoothAboveG1500AndHaalandBelow)
{
    cd.microfinHeight = 0.0002;
    const TXP liquid = MakeTXP(0.0, 0.0, P);
    // Above 1500 the fin height no longer counts and the result equals the smooth tube's exactly.
    EXPECT_EQ(FricDPSP_Microfin(liquid, 1600.0, cd), FricDPSP_Smooth(liquid, 1600.0, 0.008, 0.3));
    const double G = 400.0, mu = 2.5e-4, v = 1.0 / 1200.0;
    // Haaland's form with the fin height as the roughness. At Re 12800 a is about 4.23, so the
    // Fanning factor 0.25 / a^2 is near 0.0139 and the drop about 0.139 kPa.
    const double a = -1.8 * std::log10(std::pow(0.0002 / (3.7 * 0.008), 1.11) + 6.9 / (G * 0.008 / mu));
    EXPECT_NEAR(FricDPSP_Microfin(liquid, G, cd), 0.001 * G * G * (0.25 / (a * a)) * 0.3 * v / 0.004, 1e-12);
}

TEST_F(Friction, TubeInTubeWithAPlainInnerTubeTakesTheSmoothTube)
{
    cd.tubeType = TubeType::TubeInTube;
    cd.refrigerantInInner = 1;
    cd.innerTubeInsideDiameterCopy = 0.01;
    cd.fluteDepthToInside = 0.05;
    cd.flutePitchRatio = 0.8;
    // The fluted laminar form divides by a power of this ratio, so zero must lead to the plain
    // tube before that form is evaluated.
    cd.fluteHelixRatio = 0.0;  // plain
    const TXP liquid = MakeTXP(0.0, 0.0, P);
    const double v = PropertyTXPth(2, liquid, true);
    const double mu = PropertyTXPtr(1, liquid, true);
    for (double G : {5.0, 300.0}) {
        SCOPED_TRACE(G);
        const double dp = FricDPSP(liquid, G, cd);
        EXPECT_TRUE(std::isfinite(dp));
        // The expected call receives density and Reynolds number directly, so the inner diameter
        // 0.01 and not the record's 0.008 must have been used.
        EXPECT_NEAR(dp, FricDPSP_SmoothRe(G, 0.01, 1.0 / v, G * 0.01 / mu, 0.3), 1e-15);
    }
    // Fluted, laminar: finite and above the plain tube; below Re 45, where
    // the laminar form has its pole, the plain tube again.
    cd.fluteHelixRatio = 0.4;
    const double G = 1000.0 * mu / 0.01;  // Re 1000
    const double fluted = FricDPSP(liquid, G, cd);
    EXPECT_TRUE(std::isfinite(fluted));
    // The laminar fluted form in Darcy terms. At Re 1000 it gives about 0.147, against 64/Re =
    // 0.064 for a plain tube.
    const double f =
        35.456 * std::pow(0.05, 0.384) * std::pow(0.8, 2.083 * 0.05 - 1.454) / (std::pow(0.4, 2.426) * (1000.0 - 45.0));
    EXPECT_NEAR(fluted, f * G * G * 0.3 / (2.0 * (1.0 / v) * 0.01) * 0.001, 1e-9 * fluted);
    // At 45 the denominator would be zero and at 30 negative, so both the pole and the far side of
    // it are covered.
    for (double Re : {45.0, 30.0}) {
        const double g = Re * mu / 0.01;
        EXPECT_NEAR(FricDPSP(liquid, g, cd), FricDPSP_SmoothRe(g, 0.01, 1.0 / v, g * 0.01 / mu, 0.3), 1e-15) << Re;
    }
}

TEST_F(Friction, EveryFormIsZeroAndFiniteWithoutFlow)
{
    // Round-tube data on a fluted tube-in-tube record: every form finds what
    // it reads.
    const CoilDimension round = cd;
    // The fluted record replaces cd completely. That is why the round-tube data is copied first
    // and its code and diameters are put back afterwards.
    cd = miratest::TubeInTubeSection(round.tubeType);
    cd.inTubeDiameter[0] = cd.inTubeDiameter[1] = round.inTubeDiameter[0];
    cd.channelHydraulicDiameter = round.channelHydraulicDiameter;
    cd.portAspectRatio = 0.5;
    cd.boilingForm = 1;
    cd.heatFlux = 5000.0;
    // Each form is wrapped in a lambda so that a failure reports its name. The captures are by
    // reference, so every call sees the record as completed above.
    const std::pair<const char*, std::function<double()>> forms[] = {
        {"FricDP liquid", [&] { return FricDP(At(0.0), 0.0, dh, cd); }},
        {"FricDP two-phase", [&] { return FricDP(At(0.5), 0.0, dh, cd); }},
        {"FricDPSP_Smooth", [&] { return FricDPSP_Smooth(At(0.0), 0.0, 0.008, 1.0); }},
        {"FricDPSP_Plate", [&] { return FricDPSP_Plate(0.0, 0.0, 0.001, 0.004, cd); }},
        {"FricDPSP_PlateState", [&] { return FricDPSP_PlateState(At(1.0), 0.0, cd); }},
        {"FricDPSP_Microfin", [&] { return FricDPSP_Microfin(At(0.0), 0.0, cd); }},
        {"FricDPSP_SmoothRe", [&] { return FricDPSP_SmoothRe(0.0, 0.008, 1000.0, 0.0, 1.0); }},
        {"FricDPSP_TUBINTUB", [&] { return FricDPSP_TUBINTUB(At(0.0), 0.0, cd); }},
        {"FricDPSP_FlutedTube", [&] { return FricDPSP_FlutedTube(0.0, 2e-4, 1000.0, 0.01, 0.05, 0.8, cd); }},
        {"LockhartMartinelli", [&] { return FricDPTP_LockhartMartinelli(At(0.5), 0.0, 0.008, 1.0); }},
        {"Friedel", [&] { return FricDPTP_Friedel(At(0.5), 0.0, 0.008, 1.0); }},
        {"VariableC", [&] { return FricDPTP_VariableC(At(0.5), 0.0, 0.008, 1.0); }},
        {"Microfin", [&] { return FricDPTP_Microfin(At(0.5), 0.0, dh, cd); }},
        {"Plate", [&] { return FricDPTP_Plate(At(0.5), 0.0, cd); }},
        {"KimMudawar", [&] { return FricDPTP_MICROCHANEL_KIMMUDAWAR(At(0.5), 0.0, dh, 1.0, cd); }},
        {"FricDPTP_TUBINTUB", [&] { return FricDPTP_TUBINTUB(At(0.5), 0.0, cd); }},
        {"VapourMultiplier", [&] { return FricDPTP_VapourMultiplier(At(0.5), 0.0, 20.0, 0.01, 0.0, 0.05, 0.04, cd); }},
    };
    // A zero flux also makes the Reynolds number zero, which would divide by zero or reach a
    // logarithm in most friction formulas. A NaN never compares equal, so it fails here as well.
    for (const auto& [name, form] : forms) EXPECT_EQ(form(), 0.0) << name;
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
}

TEST_F(Friction, AFailedReadLeavesAChainOfRows)
{
    // Setting the flag by hand makes the next property check see a failure without needing broken
    // tables.
    HXErrLog.ErrFlag = 1;  // a failure left standing by an earlier call
    EXPECT_EQ(FricDP(At(0.0), 300.0, dh, cd), -1.0);
    // Each level adds its own row: the form that read the property, the dispatcher, then the
    // entry. The fragments are matched literally, so rewording a row breaks this test.
    EXPECT_TRUE(LogHas("FricDPTP_Smooth.vl"));
    EXPECT_TRUE(LogHas("FricDPSP.DP"));
    EXPECT_TRUE(LogHas("FricDP.FricDPSP_Microfin"));
    // Clears the rows of the liquid chain, so the two-phase chain below has to produce its own.
    HXErrLog.Reset();
    HXErrLog.ErrFlag = 1;
    EXPECT_EQ(FricDP(At(0.5), 300.0, dh, cd), -1.0);
    EXPECT_TRUE(LogHas("FricDPTP_Microfin.vl"));
    EXPECT_TRUE(LogHas("FricDPTP.DP"));
    EXPECT_TRUE(LogHas("FricDP.FricDPTP_Microfin"));
}

// ---------------------------------------------------------------------------
// Fluted annulus

TEST(FricFactor_FlutedAnnulus, WithoutFlutesTheSwameeJainFactorWithinOnePercentOfColebrook)
{
    // Starts at zero, which is not a valid ratio, so the check for 1.0 shows that the function
    // wrote it.
    double ratio = 0.0;
    const double f = FricFactor_FlutedAnnulus(1e5, 1e-4, 0.0, ratio);
    EXPECT_NEAR(f, 0.0185139, 0.01 * 0.0185139);  // Colebrook, Darcy
    // The explicit form gives about 0.01845 here, a third of a percent below Colebrook's value,
    // and is matched to rounding.
    EXPECT_NEAR(f, 0.25 / std::pow(std::log10(1e-4 / 3.7 + 5.74 / std::pow(1e5, 0.9)), 2), 1e-15);
    EXPECT_EQ(ratio, 1.0);
    // A flute parameter of 0.0001 still counts as no flutes, while 0.00011 in the next test
    // already takes the fluted form. The limit belongs to the plain side.
    EXPECT_EQ(FricFactor_FlutedAnnulus(1e5, 1e-4, 0.0001, ratio), f);
    EXPECT_EQ(ratio, 1.0);
}

TEST(FricFactor_FlutedAnnulus, FlutesRaiseTheFactorAndTheRatioIsAtLeastOne)
{
    double ratio = 0.0;
    // s 0.05, eps 1e-3, Re 2e4: fluted 0.1027997, smooth 0.0281189.
    EXPECT_NEAR(FricFactor_FlutedAnnulus(2e4, 1e-3, 0.05, ratio), 0.10279967, 1e-7);
    // The ratio is the fluted factor over the smooth one: 0.1027997 / 0.0281189 = 3.656.
    EXPECT_NEAR(ratio, 3.6558924, 1e-6);
    // A fluted factor below the smooth one is still returned, with ratio 1.
    EXPECT_NEAR(FricFactor_FlutedAnnulus(1e6, 0.01, 0.00011, ratio), 0.01456622, 1e-7);
    // The smooth factor here is about 0.038, so the plain quotient would be near 0.38. The floor
    // matters because the two-phase form multiplies Friedel's drop by this ratio.
    EXPECT_EQ(ratio, 1.0);
    // No flow.
    EXPECT_EQ(FricFactor_FlutedAnnulus(0.0, 1e-3, 0.05, ratio), 0.0);
    // Without flow the ratio is still 1 and not 0/0, so a caller that multiplies by it gets a
    // finite result.
    EXPECT_EQ(ratio, 1.0);
}

}  // namespace
