#pragma once
// Properties of the adsorbents of the adsorption generator by material
// type: 0, 1, 2 adsorbents on Clausius-Clapeyron lines at fixed
// concentrations (bands), 3 a low-temperature salt (a polynomial in T), 4 a
// high-temperature salt whose vapour pressure comes from a user 2-D table,
// -101 and -100 reactions given by their enthalpy and entropy. T is the bed
// temperature [F], C the adsorbent's weight fraction M / (M + refrigerant),
// mode 1 a desorber (else an adsorber). Each returns 0 or -1, the value in
// `out` (-99999 on failure). Pressures psia, heats Btu/lbm of refrigerant,
// specific heats Btu/(lbm F).

inline constexpr double kAdsorbentFailed = -99999.0;

// The band of C in the table of type 0, 1 or 2 at y = 1000 / T [1/K]: the
// pressures [bar] at its lower and upper edge and the two edges.
int AdsorbentBands0(double y, double c, double& pLow, double& pHigh, double& cLow, double& cHigh);
int AdsorbentBands1(double y, double c, double& pLow, double& pHigh, double& cLow, double& cHigh);
int AdsorbentBands2(double y, double c, double& pLow, double& pHigh, double& cLow, double& cHigh);

int AdsorbentVaporPressure(double T, double c, int type, int tableId, int mode, double& out);
int AdsorbentHeat(double T, double c, int type, int tableId, int mode, double& out);
int AdsorbentCp(double T, double c, int type, int tableId, double& out);
// The reaction types' vapour pressure [psia]: 14.7 psia and -1 for others.
int SaltVaporPressure(double T, int type, int mode, double& out);
// The reaction enthalpy of the reaction types [kJ/kg], unconverted.
int SaltReactionHeat(int type, double& out);
