// Coolant-side heat transfer and friction with the installed water tables
// (coolant mode of the property layer); the coolant's properties enter the
// hand evaluations as read from the same tables.

#include "correlations/Coolant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "base/ErrLog.h"
#include "correlations/InTubeFriction.h"
#include "correlations/SinglePhase.h"
#include "correlations/TubeInTube.h"
#include "properties/aircoolant/CoolantPropertyDefinition.h"
#include "properties/aircoolant/WairPropertyFunctions.h"
#include "tests/correlations/TubeInTubeSection.h"

namespace {

// This searches the whole log text for a substring, so an entry left by an earlier failure would
// match too; tests with several failures reset the log between them.
bool LogHas(const std::string& text) { return HXErrLog.GetText().find(text) != std::string::npos; }

class Coolant : public ::testing::Test {
protected:
    // Coolant mode and type are set before the properties are read, because the reads depend on
    // them. The stored values hold for T = 20 C alone, so a test at another temperature must read
    // its own, as the Churchill-Chu test does.
    void SetUp() override
    {
        CoolantDefinition.LetCoolantMode(1);
        ASSERT_EQ(CoolantDefinition.LetCoolantType(0, MIRA_DATA_DIR), 0);
        ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
        mu = CoolantVisc(T, 0.0);
        k = CoolantConductance(T, 0.0);
        rho = CoolantDensity(T, 0.0);
        cp = CPwair(T, 0.0);
        ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
        ASSERT_NEAR(rho, 998.2, 0.5);  // water at 20 C
        Pr = cp * mu / k;
    }
    static CoilDimension Section(int tubeType)
    {
        CoilDimension cd = miratest::TubeInTubeSection(tubeType);
        // Both codes are set alike, so the section means the same to a function that selects by
        // tubeType and to one that selects by finType.
        cd.finType = tubeType;
        // The can works with 0.01, the plate channels with 0.004 and the inner tube with 0.012.
        // Because these differ, a branch that picked the wrong length would miss its expected
        // value.
        cd.innerDiameter = 0.01;
        cd.channelHydraulicDiameter = 0.004;
        cd.rowCount = 8.0;
        cd.roughness = 3.175e-7;
        return cd;
    }
    const double T = 20.0;
    double mu = 0.0, k = 0.0, rho = 0.0, cp = 0.0, Pr = 0.0;
};

TEST_F(Coolant, StillCoolantHasFixedValues)
{
    CoilDimension cd = Section(TubeType::RoundEnhanced);
    // tubeType stays RoundEnhanced, which otherwise leads to the plate fit, so finType has to win
    // here.
    cd.finType = FinType::TubeInCoolant;
    for (double G : {0.0, 50.0, 5000.0}) {
        EXPECT_EQ(ConvCoeffCoolant(T, 0.0, G, cd), 100.0);
        // The fixed drop also holds at G = 0, where the flow-dependent branches give 0.
        EXPECT_EQ(CoolantFricDPSP(T, 0.0, G, cd), 6.895);
    }
}

TEST_F(Coolant, CanCoilIsAPlainTubeTurbulentFrom2300)
{
    const CoilDimension cd = Section(TubeType::Can);
    // Rounding can leave this estimate just beside the switch. The first loop climbs until Re
    // reaches 2300 and the second steps down while the next lower value still reaches it, which
    // leaves the smallest turbulent G. Re must be written as the coefficient computes it, or the
    // two could disagree in the last bit.
    double G = 2300.0 * mu / 0.01;
    while (0.01 * G / mu < 2300.0) G = std::nextafter(G, 1e9);
    while (0.01 * std::nextafter(G, 0.0) / mu >= 2300.0) G = std::nextafter(G, 0.0);
    // With Pr near 7 for water at 20 C, Nu is about 21 here and 3.66 one floating-point step
    // lower, so the two checks pin the branch to Re >= 2300.
    EXPECT_NEAR(ConvCoeffCoolant(T, 0.0, G, cd), 0.023 * std::pow(2300.0, 0.8) * std::pow(Pr, 0.333) * k / 0.01, 1e-6);
    EXPECT_NEAR(ConvCoeffCoolant(T, 0.0, std::nextafter(G, 0.0), cd), 3.66 * k / 0.01, 1e-9);
    EXPECT_DOUBLE_EQ(ConvCoeffCoolantTube(T, 0.0, G, 0.01), ConvCoeffCoolant(T, 0.0, G, cd));
}

TEST_F(Coolant, TubeInTubeCoolantInTheInnerTubePlainOrFluted)
{
    CoilDimension cd = Section(TubeType::TubeInTube);
    cd.refrigerantInInner = 0;  // the coolant flows in the inner tube
    const double G = 600.0, di = 0.012;
    // The literal arguments repeat the geometry of TubeInTubeSection and must change with it.
    EXPECT_NEAR(ConvCoeffCoolant(T, 0.0, G, cd), ConvCoeffSP_FlutedTube(di, G, 0.06, 0.9, 0.35, Pr, k, mu), 1e-9);
    // A plain inner tube: finite, the plain-tube coefficient.
    cd.fluteHelixRatio = 0.0;
    const double Re = di * G / mu;
    // Re is about 7200 with mu near 1e-3, which justifies the turbulent formula below.
    ASSERT_GT(Re, 2300.0);
    const double h = ConvCoeffCoolant(T, 0.0, G, cd);
    EXPECT_TRUE(std::isfinite(h));
    EXPECT_NEAR(h, 0.023 * std::pow(Re, 0.8) * std::pow(Pr, 0.333) * k / di, 1e-9 * h);
    EXPECT_DOUBLE_EQ(ConvCoeffCoolantTUBINTUB(T, 0.0, G, cd), h);
}

TEST_F(Coolant, TubeInTubeCoolantInTheAnnulus)
{
    CoilDimension cd = Section(TubeType::TubeInTube);
    cd.refrigerantInInner = 1;
    const double G = 600.0, Do = 0.0145;
    const double Re = Do * G / mu;
    const double plain = 0.023 * std::pow(Re, 0.8) * std::pow(Pr, 0.333) * k / Do;
    double ratio = 0.0;
    // Only the ratio, written through the last argument, is used here; the returned friction
    // factor is dropped.
    FricFactor_FlutedAnnulus(Re, 2e-3, 0.03, ratio);
    // A ratio of 1 would make the fluted and plain expectations equal, and the test could not tell
    // whether the enhancement was applied.
    ASSERT_GT(ratio, 1.0);
    EXPECT_NEAR(ConvCoeffCoolant(T, 0.0, G, cd), plain * ratio, 1e-9 * plain);
    cd.fluteHelixRatio = 0.0;
    EXPECT_NEAR(ConvCoeffCoolant(T, 0.0, G, cd), plain, 1e-9 * plain);
}

TEST_F(Coolant, PlateChannelsByThePlateFit)
{
    // Round enhanced and microchannel codes have no coolant branch of their own and share the
    // plate channel's result.
    for (int code : {TubeType::Plate, TubeType::RoundEnhanced, TubeType::Microchannel}) {
        const CoilDimension cd = Section(code);
        const double G = 80.0;
        EXPECT_NEAR(ConvCoeffCoolant(T, 0.0, G, cd), ConvCoeffSP_PlateFit(0.004 * G / mu, Pr, k, 0.004, cd), 1e-9)
            << code;
        EXPECT_DOUBLE_EQ(ConvCoeffCoolantPHE(T, 0.0, G, cd), ConvCoeffCoolant(T, 0.0, G, cd));
    }
}

TEST_F(Coolant, NaturalConvectionChurchillChu)
{
    const double D = 0.02;
    auto churchill = [&](double T1, double T2) {
        const double Tf = 0.5 * (T1 + T2);
        const double m = CoolantVisc(Tf, 0.0), kf = CoolantConductance(Tf, 0.0), r = CoolantDensity(Tf, 0.0),
                     c = CPwair(Tf, 0.0);
        // The fit changes sign near 0.86 C. At a film of 0.6 C the bracket is 6.745 - 0.013 -
        // 9.598 = -2.87; without fabs, Ra would be negative and its sixth root NaN.
        const double beta = std::fabs((11.242 * Tf - 0.0374 * Tf * Tf - 9.598) * 1e-6);
        // The divisor is kinematic viscosity times thermal diffusivity, both at the film
        // temperature.
        const double Ra = 9.81 * beta * std::fabs(T1 - T2) * D * D * D / ((m / r) * (kf / (r * c)));
        const double root = 0.6 + 0.387 * std::pow(Ra, 1.0 / 6.0) /
                                      std::pow(1.0 + std::pow(0.559 / (c * m / kf), 9.0 / 16.0), 8.0 / 27.0);
        return root * root * kf / D;
    };
    const double h = NaturalConvection_Churchill(40.0, 20.0, 0.0, D);
    EXPECT_NEAR(h, churchill(40.0, 20.0), 1e-9 * h);
    // Swapping the temperatures changes neither their mean nor the size of their difference, so
    // the result must be the same.
    EXPECT_DOUBLE_EQ(NaturalConvection_Churchill(20.0, 40.0, 0.0, D), h);
    // Equal temperatures: Ra = 0 and Nu = 0.36.
    EXPECT_NEAR(NaturalConvection_Churchill(T, T, 0.0, D), 0.36 * k / D, 1e-12);
    // A film near 0 C, where the expansion fit is negative: finite, with the
    // magnitude of the fit.
    const double cold = NaturalConvection_Churchill(0.0, 1.2, 0.0, D);
    EXPECT_TRUE(std::isfinite(cold));
    EXPECT_NEAR(cold, churchill(0.0, 1.2), 1e-9 * cold);
    // Exceeding the Ra = 0 value rules out a negative expansion coefficient being cut to zero.
    EXPECT_GT(cold, 0.36 * CoolantConductance(0.6, 0.0) / D);
    // The properties belong to the film: a film of exactly 0 C between a
    // surface below and coolant above it.
    const double freezing = NaturalConvection_Churchill(-1.0, 1.0, 0.0, D);
    EXPECT_TRUE(std::isfinite(freezing));
    EXPECT_NEAR(freezing, churchill(-1.0, 1.0), 1e-9 * freezing);
    // Water at -1 C has no properties, so a clear flag shows that only the film temperature was
    // looked up.
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
}

TEST_F(Coolant, FrictionOverTheWholeFlowLength)
{
    // These repeat the section's row count and tube length: the drop per row is multiplied by 8,
    // giving a 2 m path in the tubes.
    const double G = 400.0, rows = 8.0, L = 0.25;
    // Plate channel and every other code.
    for (int code : {TubeType::Plate, TubeType::RoundEnhanced}) {
        const CoilDimension cd = Section(code);
        // The plate function takes specific volume, hence 1 / rho, while FricDPSP_SmoothRe below
        // takes the density itself.
        EXPECT_NEAR(CoolantFricDPSP(T, 0.0, G, cd), rows * FricDPSP_Plate(G, 0.004 * G / mu, 1.0 / rho, 0.004, cd),
                    1e-12)
            << code;
    }
    // Can: the smooth tube of the inner diameter.
    EXPECT_NEAR(CoolantFricDPSP(T, 0.0, G, Section(TubeType::Can)),
                rows * 0.001 * G * G * SmoothTubeFanning(0.01 * G / mu) * L / (0.005 * rho), 1e-12);
    // Tube in tube, coolant in the annulus.
    CoilDimension tit = Section(TubeType::TubeInTube);
    tit.refrigerantInInner = 1;
    double ratio = 0.0;
    // The annulus uses two lengths: Re is formed with the 0.004 channel diameter, but the drop
    // divides the tube length by 0.006.
    const double f = FricFactor_FlutedAnnulus(0.004 * G / mu, 2e-3, 0.03, ratio);
    EXPECT_NEAR(CoolantFricDPSP(T, 0.0, G, tit), rows * G * G * (0.001 / rho) * 0.5 * f * L / 0.006, 1e-12);
    // Coolant in a plain inner tube: the smooth tube, finite.
    tit.refrigerantInInner = 0;
    tit.fluteHelixRatio = 0.0;
    const double plain = CoolantFricDPSP(T, 0.0, G, tit);
    EXPECT_TRUE(std::isfinite(plain));
    EXPECT_NEAR(plain, rows * FricDPSP_SmoothRe(G, 0.012, rho, 0.012 * G / mu, L), 1e-12);
    // No flow, no drop.
    for (int code : {TubeType::Plate, TubeType::Can, TubeType::TubeInTube})
        EXPECT_EQ(CoolantFricDPSP(T, 0.0, 0.0, Section(code)), 0.0) << code;
}

TEST_F(Coolant, AStateOutsideTheTablesAndTheLibraryFails)
{
    // Water below 0 C is in neither.
    EXPECT_EQ(ConvCoeffCoolantPHE(-5.0, 0.0, 80.0, Section(TubeType::Plate)), -1.0);
    // Viscosity is the first property to fail, and the log row names the function that asked for
    // it. Below, the call goes through ConvCoeffCoolant, yet the row carries the tube-in-tube
    // function's name.
    EXPECT_TRUE(LogHas("ConvCoeffCoolantPHE.mu"));
    HXErrLog.Reset();
    EXPECT_EQ(ConvCoeffCoolant(-5.0, 0.0, 80.0, Section(TubeType::TubeInTube)), -1.0);
    EXPECT_TRUE(LogHas("ConvCoeffCoolantTUBINTUB.mu"));
    HXErrLog.Reset();
    EXPECT_EQ(NaturalConvection_Churchill(-8.0, -2.0, 0.0, 0.02), -1.0);
    EXPECT_TRUE(LogHas("NaturalConvection_Churchill.mu"));
    HXErrLog.Reset();
    // Friction reports failure as 0, not -1, which is also its value without flow. Only the error
    // flag and the log tell the two apart.
    EXPECT_EQ(CoolantFricDPSP(-5.0, 0.0, 80.0, Section(TubeType::Plate)), 0.0);
    EXPECT_TRUE(LogHas("CoolantFricDPSP.mu"));
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
}

}  // namespace
