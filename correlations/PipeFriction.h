#pragma once
// Friction of a straight pipe, for the refrigerant and water lines of the
// line-loss components and for the submerged exchanger's detailed model.
// English units: D and roughness in ft, mass flow in lbm/h, density in
// lbm/ft3, viscosity in lbm/(ft h); pressure drops in psi.
//
// These functions have no error rows. A zero flow gives a zero drop, and a
// negative (reversed) flow gives the drop of the same flow forward: the drop
// is a magnitude.

// Fanning friction factor by the Colebrook equation. Laminar 16/Re up to and
// including Re = 2300; above it a bisection on f in [0.0001, 0.17] of at
// most 29 midpoints, converged when the Colebrook residual is within
// 0.001 / sqrt(4 f). Re <= 0 (no flow) gives 0. Roughness and diameter in
// the same length unit.
double ColebrookFricFactor(double Re, double roughness, double D);

// Pipe pressure drop [psi] with the Colebrook factor; LD is L/D.
double PipeDP_Colebrook(double D, double LD, double roughness, double mdot, double rho, double mu);

// Pipe pressure drop [psi] with a Blasius-type Darcy factor: 0.316 Re^-0.25
// below Re 20000, 0.184 Re^-0.2 from there on. The form has no laminar
// branch, so a laminar line gets the turbulent factor extended downwards.
double PipeDP_Blasius(double D, double LD, double mdot, double rho, double mu);
