#pragma once
// Evaporating tube segment models against air: the refrigerant runs from
// subcooled liquid through the two-phase region to superheated vapour, cut
// into up to three sub-regions at the saturation lines. The air side is the
// dry-or-wet enthalpy-potential model of the wettable-surface condenser with
// the wet surface below the dew point of the entering air, on a segment
// geometry that frost may have grown (coil/FrostGeometry.h).
//
// Units and failures as in coil/CondenserSegments.h.

#include <cstdint>

#include "coil/CondenserSegments.h"
#include "correlations/CoilDimension.h"
#include "properties/PropertyTypes.h"

// The evaporating in-tube coefficient: single phase outside the dome, the
// boiling correlation inside, blended linearly from the liquid value at
// quality 0 to the boiling value at 0.1 and from the boiling value at the
// dry-out quality to the vapour value at 1. -1 on failure.
double ConvCoeffEvapInside(TXP state, double G, CoilDimension& cd);

// ref: refrigerant {h, P} in and out; Ga: air mass flux of the segment;
// airIn {T, RH}; airInWH {W, h}; airOutWH {W, h} (out); cv {charge, volume}
// (out); frost: the segment's (or port's) frost record (coil/FrostGeometry.h)
// with its frost-geometry flag.
void EvapTubeWholeSeg(double Gr, double ref[2], double Ga, const double airIn[2], const double airInWH[2],
                      double airOutWH[2], double cv[2], int chargeSwitch, CoilDimension& cd, double frost[8],
                      std::uint8_t& frostFlag);
// Length function of EvapTubeWholeSeg: the distance of the sub-region's
// outlet from saturated liquid (liquid inlet) or saturated vapour, over the
// latent heat; -1.0 or 0.0 with the error flag set on failure.
double Evap_SegL_Eeffectiveness(double x, void* context);

namespace EvapSegment {
// The phase split of the evaporating models: ctx[0] holds the segment inlet
// and the outside stream; ctx[1], ctx[2] are filled. `bisectionRetry`: a
// failed entrance search is retried by bisection. Returns the number of
// sub-regions, 0 on failure with its row.
int SplitSegment(SegLContext ctx[3], double xIn, double L, int chargeSwitch, ScalarFunction f, const char* wholeMessage,
                 CondSegment::NextContextHook hook, void* user);
// The residual of a sub-region outlet hOut at POut: (h_f - h)/(h_g - h_f)
// for a liquid inlet, (h_g - h)/(h_g - h_f) otherwise; 0 at or above the
// critical pressure. An outlet within the tolerance of the line is moved
// 1e-4 of the latent heat past it (`moved`). False after a row.
bool LineResidual(double& hOut, double POut, double xIn, double tolerance, const char* location, double& res,
                  double& moved);
// A segment without outside flow: the friction of one segment at the inlet
// state times F3, enthalpy unchanged; charge and volume to the inlet
// phase's totals. False after a row.
bool AdiabaticSegment(double Gr, double ref[2], TXP in, double cv[2], int chargeSwitch, CoilDimension& cd);
// Region totals of an evaporating segment: liquid, two-phase, vapour in
// flow order; wet and dry lengths by each context's wet flag.
void AddRegionTotals(CoilDimension& cd, const SegLContext* ctx, int count, double xIn, double mr);
}  // namespace EvapSegment
