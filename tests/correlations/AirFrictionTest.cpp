// The coil air pressure drop by hand, and the friction forms' own edges.

#include <gtest/gtest.h>

#include <cmath>

#include "base/ErrLog.h"
#include "correlations/AirFriction.h"
#include "tests/correlations/AirSideSupport.h"

namespace {

using airside::AirTables;
using airside::SampleSection;

struct Densities {
    double in, out, mean;
};
// The mean is the average of the two densities, not the inverse of an averaged specific volume;
// the friction terms below divide by this value.
Densities DensitiesOf(double Tin, double Tout)
{
    Densities r{1.0 / AirSpecVolumeAtPatm(Tin), 1.0 / AirSpecVolumeAtPatm(Tout), 0.0};
    r.mean = 0.5 * (r.in + r.out);
    return r;
}

// Ratio of the minimum flow area to the frontal area of one segment; its square enters each
// acceleration term.
double Sigma(const CoilDimension& d)
{
    return d.minFlowAreaPerSegment / (d.transversePitch * d.segmentLength);
}

// Without friction the drop is the acceleration term alone.
TEST_F(AirTables, NoFrictionCodesGiveTheAccelerationTerm)
{
    for (int fin : {202, 205}) {
        CoilDimension d = SampleSection("L38");
        d.finType = fin;
        const double G = 3.0, Tin = 35.0, Tout = 15.0;
        const Densities rho = DensitiesOf(Tin, Tout);
        const double s = Sigma(d);
        // Cooling makes the outlet air denser, so rho.in / rho.out is below 1 and the term is
        // negative: from 35 to 15 degrees the ratio is roughly 288/308 = 0.935.
        const double acceleration = (1.0 + s * s) * (rho.in / rho.out - 1.0) * G * G / (2.0 * rho.in);
        const double dp = Circuit_DP_C(G, Tin, 0.5, Tout, d);
        // A failed call returns -1.0, which could pass for a negative drop, so the error flag is
        // checked before the value.
        ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
        EXPECT_NEAR(dp / acceleration, 1.0, 1e-6) << fin;
        EXPECT_LT(dp, 0.0);  // the air is cooled and slows down
        // Equal temperatures give a density ratio of 1 and an expected drop of zero, so the
        // tolerance has to be absolute here.
        EXPECT_NEAR(Circuit_DP_C(G, 20.0, 0.5, 20.0, d), 0.0, 1e-7) << fin;
    }
}

TEST_F(AirTables, FinnedCoilAddsCoreFriction)
{
    const struct {
        const char* record;
        int tube, fin;
    } cases[] = {{"L38", 0, 4}, {"L38", 0, 1}, {"MC", -11, 4}};
    for (const auto& c : cases) {
        CoilDimension d = SampleSection(c.record);
        d.tubeType = c.tube;
        d.finType = c.fin;
        const double G = 4.0, Tin = 27.0, Tout = 12.0;
        const Densities rho = DensitiesOf(Tin, Tout);
        const double f = FricAir(Tin, 0.5, G, d);
        // Core friction scales with fin plus primary surface over all rows, per minimum flow area,
        // corrected from inlet to mean density.
        double B = (d.finSurfacePerSegment + d.primarySurfacePerSegment) * d.rowCount / d.minFlowAreaPerSegment *
                   rho.in / rho.mean;
        // For tube type -11 the surfaces are also multiplied by the holes per fin.
        if (c.tube == -11) B *= d.tubeHolesPerFin;
        const double s = Sigma(d);
        const double expected = ((1.0 + s * s) * (rho.in / rho.out - 1.0) + f * B) * G * G / (2.0 * rho.in);
        // f comes from FricAir itself, so the tight tolerance checks how the terms are combined,
        // not the friction correlation.
        EXPECT_NEAR(Circuit_DP_C(G, Tin, 0.5, Tout, d) / expected, 1.0, 1e-12) << c.record;
        EXPECT_GT(expected, 0.0);
    }
}

TEST_F(AirTables, SmoothWavyDropCarriesTheTubeBankTerm)
{
    CoilDimension d = SampleSection("L38");
    d.finType = FinType::SmoothWavy;
    const double G = 3.0, Tin = 30.0, Tout = 18.0;
    const Densities rho = DensitiesOf(Tin, Tout);
    const double f = FricAir(Tin, 0.5, G, d);
    const double Re = d.outsideDiameter * G / AirViscosityLinear(Tin);
    const double a = d.transversePitch / d.outsideDiameter;
    const double s = Sigma(d);
    // Unlike the core friction form, rowCount scales only the tube bank term, the fin term leaves
    // out the primary surface, and acceleration is divided by the outlet density.
    const double expected =
        (2.17 / std::pow(a, 1.08) - 0.174 * std::log(Re) / std::pow(a, 1.24)) * d.rowCount * G * G / (2 * rho.in) +
        f * (rho.in / rho.mean) * (d.finSurfacePerSegment / d.minFlowAreaPerSegment) * G * G / (2 * rho.in) +
        (1 + s * s) * (rho.in / rho.out - 1) * G * G / (2 * rho.out);
    EXPECT_NEAR(Circuit_DP_C(G, Tin, 0.5, Tout, d) / expected, 1.0, 1e-12);
}

TEST_F(AirTables, PressureDropFailures)
{
    CoilDimension d = SampleSection("L38");
    d.finType = FinType::Louvered;
    // With an error already pending, even valid inputs give -1.0, and the new entry is appended
    // after a plus sign. Each later case therefore clears the log first.
    HXErrLog.RaiseError("caller", "earlier");
    EXPECT_EQ(Circuit_DP_C(3.0, 30.0, 0.5, 20.0, d), -1.0);
    EXPECT_EQ(HXErrLog.GetText(), "caller.earlier+Circuit_DP_C.rho1");
    HXErrLog.ClearError("test", "");
    EXPECT_EQ(Circuit_DP_C(0.0, 30.0, 0.5, 20.0, d), -1.0);
    EXPECT_EQ(HXErrLog.GetText(), "FricAir_Louvered.Re<= 0.0+Circuit_DP_C.get f");
    HXErrLog.ClearError("test", "");
    // Code 202 needs no friction factor, so zero flow is now reported by Circuit_DP_C's own Re
    // check instead of by FricAir_Louvered.
    d.finType = 202;
    EXPECT_EQ(Circuit_DP_C(0.0, 30.0, 0.5, 20.0, d), -1.0);
    EXPECT_EQ(HXErrLog.GetText(), "Circuit_DP_C.Re<= 0.0");
    HXErrLog.ClearError("test", "");
    d.minFlowAreaPerSegment = 0.0;
    EXPECT_EQ(Circuit_DP_C(3.0, 30.0, 0.5, 20.0, d), -1.0);
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
}

TEST_F(AirTables, SmoothWavyFrictionWetTermAboveRH04Only)
{
    FinGeometry g = MakeFinGeometry(20.0, 0.4, SampleSection("L38"));
    const double G = 3.0;
    const double Re = G * 0.00238 / AirViscosityLinear(20.0);
    // RH is exactly 0.4 here and still counts as dry, which pins the threshold as strict.
    const double dry = FricAir_SmoothWavy(G, g);
    g.RH = 0.41;
    EXPECT_NEAR(FricAir_SmoothWavy(G, g) - dry, 2.71 / std::pow(Re, 0.737), 1e-14);
    g.RH = 0.0;
    EXPECT_EQ(FricAir_SmoothWavy(G, g), dry);
}

}  // namespace
