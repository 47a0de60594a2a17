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
// answers a placeholder). SI units (C, kPa, kg/s, W) on the property front
// end's current refrigerant.

#include <cmath>

#include "correlations/AirHeatTransfer.h"
#include "correlations/CoilDimension.h"
#include "correlations/Condensing.h"
#include "correlations/FinEfficiency.h"
#include "properties/PropertyTypes.h"
#include "properties/aircoolant/WairPropertyFunctions.h"

namespace coiltest {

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
            const double hi = ConvCoeffInside(MakeTXP(p.Tsat, x, p.P), Gr, cd.innerDiameter, cd) * cd.F2;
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
