#pragma once
// Thermal comfort: the predicted mean vote and the predicted percentage of
// dissatisfied of ISO 7730 (Fanger), for the comfort control of the
// transient cooling component.

// Temperatures in C, relative humidity in %, relative air velocity in m/s,
// metabolic rate and external work in met, clothing in clo; PPD in %.
// Returns 0 with both outputs written, or -1 when the clothing-surface
// temperature has not converged within 150 iterations (outputs untouched).
// The kelvin offset is 273.14 throughout.
int CalcPMVPPD(double& pmv, double& ppd, double airT, double radiantT, double relHumidity, double airVelocity,
               double metabolicRate, double clothing, double externalWork);
