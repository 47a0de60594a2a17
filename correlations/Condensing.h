#pragma once
// Refrigerant-side heat transfer of a condensing refrigerant for every tube
// type of a coil section: the entry ConvCoeffInside, which picks single or
// two phase and blends across the edges of the dome (qualities 0.05 and
// 0.95), the two-phase dispatcher by tube type, the flow-pattern map of El
// Hajal, Thome and Cavallini and the forms for microfin, herringbone,
// smooth, microchannel and plate passages.
//
// SI units: T C, P kPa, G kg/(m2 s), lengths m, heat flux q W/m2 (the
// record's heat flux, written by the segment model, may be signed);
// coefficients W/(m2 K). Saturated properties at the state's pressure. A
// zeotropic mixture whose glide exceeds 0.1 K gets the vapour-side glide
// resistance. The two-phase forms hold the quality to 1e-6 .. 1 - 1e-6.
//
// A failed property read writes one row under the function's own location
// and the function returns its failure value (-1, or 0 for the Cavallini
// and Kim-Mudawar forms) with the HXErrLog flag left set; the dispatchers
// add their own rows.

#include "correlations/CoilDimension.h"
#include "properties/PropertyTypes.h"

// D is not read: the record's diameters are.
double ConvCoeffInside(TXP state, double G, double D, CoilDimension& cd);
double ConvCoeffCondTP(TXP state, double G, CoilDimension& cd);

// The flow-pattern map. Fills the boundaries, the void fraction, the dry
// angle, the pattern, the film thickness and the coefficient of `fp` and
// returns the coefficient. With fp.sweep == 1 it instead sweeps the quality
// from 0.01 to 0.99 for the lowest wavy-flow boundary at this pressure and
// mass flux, lowers the process-wide minimum (below) with it and returns 0.
double Cond_FlowPattern(TXP state, double G, double D, double q, FlowPatternResult& fp);

// The process-wide minimum of the wavy-flow boundary and the quality where
// it lies. Above that quality the map holds the boundary at the minimum;
// while no sweep has established one (the start state: 1e6 at quality 0)
// the map takes its own boundary at every quality. A condenser's
// preprocessing resets the pair before its sweep, and so does the program
// state reset.
void ResetCondFlowPatternMinimum();
double CondFlowPatternMinimumG();
double CondFlowPatternMinimumX();

// Herringbone microfin (-4): a film-temperature-difference iteration with
// the outside fluid entering at the record's first working value.
double ConvCoeffCondTP_Herringbone(TXP state, double G, CoilDimension& cd);
// Microfin tubes -3, -5, -6, -7.
double ConvCoeffCondTP_Microfin(TXP state, double G, const CoilDimension& cd);
// Cavallini 2006, smooth tube and microchannel on the channel diameter; 0
// on failure. The temperature-difference regime takes max(|q|, 100).
double ConvCoeffCondTP_Cavallini(TXP state, double G, const CoilDimension& cd);
// Cavallini 2009 microfin (enhanced round tube 0); 10000 when q < 0.1.
double ConvCoeffCondTP_MicrofinCavallini(TXP state, double G, const CoilDimension& cd);
// Longo 2015 plate condensation; q the heat flux (taken as max(|q|, 100)),
// Lp the flow length, Phi the enlargement factor. At least 1000.
double CondRTPHTC_PHE_Longo2015(TXP state, double Dh, double G, double q, double Lp, double Phi);

// Offered forms.
double ConvCoeffCondTP_Smooth(TXP state, double G, double D, CoilDimension& cd);
double ConvCoeffCondTP_DobsonChato(TXP state, double G, double unused, const CoilDimension& cd);
double ConvCoeffCondTP_PlateFit(TXP state, double G, const CoilDimension& cd);
double ConvCoeffCondTP_TubInTub(TXP state, double G, const CoilDimension& cd);
// Kim-Mudawar 2013 mini/micro-channel condensation; 0 on failure.
double ConvCoeffCondTP_KimMudawar(TXP state, double G, const CoilDimension& cd);
