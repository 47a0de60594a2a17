/*
 * VelkLib.h - moist-air and secondary-coolant properties in English units.
 *
 * Two C entry points. Every argument is passed by pointer (by reference), reals
 * are 32-bit floats, selectors and flags are 32-bit ints. Both routines compute
 * in double precision and round to float only on output; neither keeps state,
 * so both may be called in any order.
 *
 * Units in and out: T in degrees F, P in psia, h in Btu/lbm dry air, cp in
 * Btu/(lbm F), W in lbm water per lbm dry air, RH as a fraction, density in
 * lbm/ft3, viscosity in lbm/(ft h), conductivity in Btu/(h ft F).
 *
 * On failure the flag (error) is non-zero, the input arguments are left as they
 * were and every output argument is set to VELK_FAILED, so a caller that forgets
 * to test the flag sees an impossible number rather than a plausible one.
 */
#ifndef MIRA_PLATFORM_VELK_VELKLIB_H
#define MIRA_PLATFORM_VELK_VELKLIB_H

#ifdef __cplusplus
extern "C" {
#endif

/* Value of every output argument after a failed call. */
#define VELK_FAILED (-9999999.0f)

/* ------------------------------------------------------------------------ */
/* Moist air                                                                */
/* ------------------------------------------------------------------------ */

/* Input kinds of MOISTAIRDLL: which of RH, W and WB is given. */
#define VELK_AIR_KIND_RH 1
#define VELK_AIR_KIND_W 2
#define VELK_AIR_KIND_WETBULB 3

/* Flags of MOISTAIRDLL. */
#define VELK_AIR_OK 0
#define VELK_AIR_BAD_TEMPERATURE 1  /* T not finite or outside -148 .. 392 F      */
#define VELK_AIR_BAD_PRESSURE 2     /* P not finite or not above 0                */
#define VELK_AIR_BAD_HUMIDITY 3     /* RH outside 0 .. 1, W below 0, not finite   */
#define VELK_AIR_IMPOSSIBLE 4       /* supersaturated, vapour pressure >= P, wet
                                       bulb above dry bulb or too low for any W   */
#define VELK_AIR_BAD_KIND 5         /* kind not 1, 2 or 3                         */
#define VELK_AIR_DEWPOINT_RANGE 6   /* dew point outside -148 .. 392 F (too dry)  */

/*
 * MOISTAIRDLL(P, T, kind, RH, W, WB, h, dewPoint, viscosity, conductivity, cp,
 *             density, flag)
 *
 * Moist air at total pressure P [psia] and dry-bulb temperature T [F], by the
 * ideal-gas psychrometric relations: Hyland-Wexler saturation pressure over ice
 * at and below 32 F and over liquid water above it, partial vapour pressure
 * pw = RH * pws, W = 0.621945 pw / (P - pw), no enhancement factor.
 *
 *   kind 1: RH [fraction, 0 .. 1] is input; W and WB are filled in.
 *   kind 2: W [lbm/lbm dry air, 0 .. saturation] is input; RH and WB filled in.
 *   kind 3: WB [F, at most T] is input; RH and W are filled in.
 *
 * Outputs:
 *   h            enthalpy [Btu/lbm dry air], zero for dry air at 32 F
 *                (h = 1.006 t + W (2501 + 1.86 t) kJ/kg, t in C, divided by 2.326)
 *   dewPoint     dew point [F]; the frost point (over ice) at and below 32 F
 *   viscosity    dynamic viscosity of the mixture [lbm/(ft h)]
 *   conductivity thermal conductivity of the mixture [Btu/(h ft F)]
 *   cp           specific heat [Btu/(lbm dry air F)], 1.006 + 1.86 W kJ/(kg K)
 *   density      1 / v [lbm/ft3], v the volume per lbm of dry air, so that
 *                1 / density is the psychrometric specific volume
 *   flag         input: ignored (callers pass 0 or the number of the property
 *                they want; all outputs are always filled); output: 0 on success,
 *                else one of the VELK_AIR_* codes above.
 *
 * Range: T and WB from -148 to 392 F; the state must lie at or below saturation
 * and the vapour pressure below P. An RH that rounds to at most 1.00001 is taken
 * as saturation.
 */
void MOISTAIRDLL(float* P, float* T, int* kind, float* RH, float* W, float* WB, float* h,
                 float* dewPoint, float* viscosity, float* conductivity, float* cp,
                 float* density, int* flag);

/* ------------------------------------------------------------------------ */
/* Water and secondary coolants                                             */
/* ------------------------------------------------------------------------ */

/* Fluid ids of GLYWPROPDLL, and the concentration range [mass percent] and the
 * highest temperature [F] each accepts. The lowest temperature is the
 * solution's freezing point.
 *   1 water                          (concentration ignored)   32 .. 392 F
 *   2 propylene glycol - water       0 .. 50 %                  .. 176 F
 *   3 ethylene glycol - water        0 .. 50 %                  .. 176 F
 *   4 sodium chloride - water        0 .. 20 %                  .. 104 F
 *   5 calcium chloride - water       0 .. 25 %                  .. 104 F
 *   6 methyl alcohol - water         0 .. 30 %                  .. 104 F
 *   7 ethyl alcohol - water          0 .. 30 %                  .. 104 F
 */
#define VELK_WATER 1
#define VELK_PROPYLENE_GLYCOL 2
#define VELK_ETHYLENE_GLYCOL 3
#define VELK_SODIUM_CHLORIDE 4
#define VELK_CALCIUM_CHLORIDE 5
#define VELK_METHYL_ALCOHOL 6
#define VELK_ETHYL_ALCOHOL 7

/* Error codes of GLYWPROPDLL. */
#define VELK_COOLANT_OK 0
#define VELK_COOLANT_BAD_ID 1            /* id not 1 .. 7                          */
#define VELK_COOLANT_BELOW_FREEZING 2    /* T below the freezing point             */
#define VELK_COOLANT_ABOVE_RANGE 3       /* T above the fluid's highest T          */
#define VELK_COOLANT_BAD_CONCENTRATION 4 /* concentration outside the fluid's range */
#define VELK_COOLANT_NOT_FINITE 5        /* T or concentration not a finite number */

/*
 * GLYWPROPDLL(id, T, concentration, viscosity, conductivity, cp, density,
 *             freezingPoint, error)
 *
 * Liquid properties of water (IAPWS-IF97 region 1 at 1 atm or at saturation
 * above 212 F, IAPWS viscosity and conductivity) or of an aqueous solution
 * (least-squares fits to the published secondary-coolant correlations).
 *
 * Inputs:  id (see above), T [F], concentration [mass percent of the additive].
 * Outputs: viscosity [lbm/(ft h)], conductivity [Btu/(h ft F)], cp
 *          [Btu/(lbm F)], density [lbm/ft3], freezingPoint [F].
 * error:   callers pass 0; reads 0 on success, else a VELK_COOLANT_* code.
 */
void GLYWPROPDLL(int* id, float* T, float* concentration, float* viscosity,
                 float* conductivity, float* cp, float* density, float* freezingPoint,
                 int* error);

#ifdef __cplusplus
}
#endif

#endif /* MIRA_PLATFORM_VELK_VELKLIB_H */
