#pragma once
// Effectiveness-NTU relations of a segment between the refrigerant and a
// second stream, for the coolant-side and microchannel segment models.
// Each returns C_min * effectiveness [W/K], the heat flow per kelvin of
// inlet temperature difference, from the total resistance R [K/W] between
// the streams; ResistanceCrossFlow goes the other way. A two-phase
// refrigerant (0 < x < 1) is a stream of infinite capacity rate.
//
// Arguments: R, refrigerant mass flow m_r [kg/s], the other stream's mass
// flow m_o [kg/s], the refrigerant state; cp of the refrigerant from the
// property front end at its state. NTU = 1 / (C_min R), Cr = C_min / C_max.
// A stream without flow (capacity 0) exchanges no heat: the result is 0.
//
// Failures (a set HXErrLog flag after the property or table call) write a
// row with an empty message and return -1.

#include "properties/PropertyTypes.h"

// Cross flow, the refrigerant stream mixed; the other stream's capacity is
// m_o cp_o. The fifth argument is not read.
double CmineCrossFlow(double R, double mr, double mo, TXP refr, double unused, double cpOther);
// Counter flow, other stream m_o cp_o.
double CmineCounterFlowCp(double R, double mr, double mo, TXP refr, double unused, double cpOther);
// Parallel flow, other stream m_o cp_o.
double CmineParallelFlowCp(double R, double mr, double mo, TXP refr, double unused, double cpOther);
// Counter flow between two fluids of the current refrigerant's tables; the
// second stream's cp from its own state.
double CmineCounterFlow(double R, double mr, double mo, TXP refr, TXP other);
// Shell and tube (one shell pass), the shell side water-like with cp 4200.
double CmineShellAndTube(double R, double mr, double mo, TXP refr);
// The resistance R [K/W] that gives `cmine` in the cross-flow relation, the
// other stream air at airT [C] (cp from the dry-air table).
double ResistanceCrossFlow(double cmine, double mr, double mo, TXP refr, double airT);
