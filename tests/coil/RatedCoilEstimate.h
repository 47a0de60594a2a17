#pragma once
// An independent capacity estimate of a condensing coil whose refrigerant
// stays two-phase: nearly all the coil sees refrigerant at its saturation
// temperature, and an exchanger with one stream at a constant temperature
// has eps = 1 - exp(-UA / C_air) whatever its arrangement. UA from the
// air-side coefficient with its fin efficiency, the wall and a two-phase
// inside coefficient, segment by segment; the quality falls about evenly
// along the coil, so the segment conductances are averaged over qualities
// from the outlet's to 0.99. The inside coefficient is that of the heat
// flux the estimate itself gives (a correlation asked without a flux
// answers a placeholder), from the hand transcription below, so that a
// wrong constant in the engine's correlations shows here. SI units (C, kPa, kg/s, W) on the property front
// end's current refrigerant.

#include <cmath>

#include <gtest/gtest.h>

#include "correlations/AirHeatTransfer.h"
#include "correlations/CoilDimension.h"
#include "correlations/FinEfficiency.h"
#include "correlations/SinglePhase.h"
#include "properties/PropertyFrontEnd.h"
#include "properties/PropertyTypes.h"
#include "properties/aircoolant/WairPropertyFunctions.h"
#include "tests/support/CondensingByHand.h"

namespace coiltest {

// Saturated properties at P [kPa] from the property front end's current
// refrigerant, as the hand forms take them.
inline condhand::SatProps SaturatedAt(double P)
{
    const TXP liquid = MakeTXP(0.0, 0.0, P), vapour = MakeTXP(0.0, 1.0, P);
    condhand::SatProps s;
    s.rhol = 1.0 / PropertyTXPth(2, liquid, true);
    s.rhov = 1.0 / PropertyTXPth(2, vapour, true);
    s.hlv = PropertyTXPth(1, vapour, true) - PropertyTXPth(1, liquid, true);
    s.glide = PropertyTXPth(0, vapour, true) - PropertyTXPth(0, liquid, true);
    s.kl = PropertyTXPtr(0, liquid, true), s.kv = PropertyTXPtr(0, vapour, true);
    s.mul = PropertyTXPtr(1, liquid, true), s.muv = PropertyTXPtr(1, vapour, true);
    s.cpl = PropertyTXPtr(2, liquid, true), s.cpv = PropertyTXPtr(2, vapour, true);
    s.sigma = PropertyTXPtr(3, liquid, true);
    return s;
}

// The inside coefficient of a round tube at state s and mass flux G:
// Cavallini's forms (2009 for the enhanced tube code, 2006 for a smooth
// tube) written out by hand inside the dome, joined to the single-phase
// coefficient over the qualities 0..0.05 and 0.95..1 (the larger
// single-phase value kept), the heat flux being the section's. The
// coil-level estimates take it from here, not from the engine's condensing
// correlations.
inline double InsideCoefficient(TXP s, double G, const CoilDimension& cd)
{
    const bool enhanced = cd.tubeType == TubeType::RoundEnhanced;
    EXPECT_TRUE(enhanced || cd.tubeType == TubeType::Smooth) << "hand forms of round tubes only";
    CoilDimension work = cd;
    if (s.X <= 0.0 || s.X >= 1.0) return ConvCoeffSP(s, G, work);
    const condhand::SatProps sat = SaturatedAt(s.P);
    const condhand::Microfins fins{cd.microfinCount, cd.microfinApexAngle, cd.microfinHelixAngle, cd.microfinHeight};
    auto twoPhase = [&](double x) {
        return enhanced ? condhand::CavalliniMicrofin(x, G, cd.innerDiameter, cd.heatFlux, fins, sat)
                        : condhand::CavalliniSmooth(x, G, cd.channelHydraulicDiameter, cd.heatFlux, sat);
    };
    if (s.X < 0.05) {
        const double sp = ConvCoeffSP(MakeTXP(s.T, 0.0, s.P), G, work), tp = twoPhase(0.05);
        return sp > tp ? sp : sp + (tp - sp) * s.X / 0.05;
    }
    if (s.X > 0.95) {
        const double sp = ConvCoeffSP(MakeTXP(s.T, 1.0, s.P), G, work), tp = twoPhase(0.95);
        return sp > tp ? sp : sp - (sp - tp) * (1.0 - s.X) / (1.0 - 0.95);
    }
    return twoPhase(s.X);
}

struct CondensingCoil {
    CoilDimension Geometry;      // of the coil's section
    int FrontSegments = 0;       // segments of the front row, across the air flow
    int Segments = 0;            // segments of the whole coil
    int Circuits = 0;
};

struct CondensingPoint {
    double AirMass = 0.0;        // kg/s
    double AirT = 0.0;           // C
    double AirRH = 0.0;
    double Tsat = 0.0;           // C, mean refrigerant saturation temperature
    double P = 0.0;              // kPa
    double Mass = 0.0;           // refrigerant, kg/s
    double OutletQuality = 0.0;
};

// The estimated heat [W] from the refrigerant to the air.
inline double CondensingCapacityEstimate(CondensingCoil coil, const CondensingPoint& p)
{
    CoilDimension& cd = coil.Geometry;
    const double Ga = p.AirMass / (coil.FrontSegments * cd.minFlowAreaPerSegment);
    const double ha = ConvCoeffAir(p.AirT, p.AirRH, Ga, cd) * cd.F1;
    const double eta = FinEffect_Schmidt(ha, cd, -999.0);
    const double Ra = 1.0 / ((eta * cd.finSurfacePerSegment + cd.primarySurfacePerSegment) * ha);
    const double Gr = p.Mass / (coil.Circuits * cd.tubeFlowArea);
    const double Cair = p.AirMass * CPwair(p.AirT, p.AirRH);
    // The inside coefficient depends on the heat flux through the tube
    // wall, which depends on the heat: a fixed point from the heat of an
    // exchanger with no refrigerant-side resistance.
    const double Ua0 = coil.Segments / (Ra + cd.wallResistance);
    double Q = (1.0 - std::exp(-Ua0 / Cair)) * Cair * (p.Tsat - p.AirT);
    for (int iteration = 0; iteration < 100; ++iteration) {
        cd.heatFlux = Q / (coil.Segments * cd.insideSurfacePerSegment);
        double UA = 0.0;
        for (int i = 0; i < 9; ++i) {
            const double x = p.OutletQuality + (0.99 - p.OutletQuality) * i / 8.0;
            const double hi = InsideCoefficient(MakeTXP(p.Tsat, x, p.P), Gr, cd) * cd.F2;
            UA += coil.Segments / 9.0 / (Ra + cd.wallResistance + 1.0 / (hi * cd.insideSurfacePerSegment));
        }
        const double next = (1.0 - std::exp(-UA / Cair)) * Cair * (p.Tsat - p.AirT);
        const bool settled = std::fabs(next - Q) <= 1e-9 * std::fabs(Q);
        Q = next;
        if (settled) break;
    }
    return Q;
}

}  // namespace coiltest
