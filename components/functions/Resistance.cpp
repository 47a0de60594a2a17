/*
 * Relates a heat flow to two temperatures through a resistance, as equations for a network solver:
 * the residual methods state the relations, the partials methods give their derivatives in the
 * same row order, and the guess methods derive starting values from what is already known. The
 * convective class runs the base methods first and then appends its own row, so both rows share
 * one RESISTANCE. The conductive class adds no equation; it computes RESISTANCE from its geometry
 * and fixes it, which leaves the base row to relate heat flow and temperatures.
 */
#include "components/functions/Resistance.h"

#include <cmath>
#include <span>

#include "components/functions/FunctionSupport.h"

using namespace functions;

// ---- ThermalResistance001 -----------------------------------------------------

ThermalResistance001::ThermalResistance001()
{
    // A derived constructor runs after this one and replaces the type number, the record spans and
    // the residual count, while the definitions of the four variables below stay in force for it.
    TypeID = kTypeNumber;
    // The arrays hold the records of the derived classes too; this class
    // shows the first of them.
    LetRecords(std::span<SolvVariable>(vars_).first(4), std::span<Parameter>(params_).first(1));
    SetResidualCount(1);
    P(0).Define('i', kNoUnit, "TYPE", "type of thermal resistance");
    V(RESISTANCE).Define('r', kNoUnit, "RESISTANCE", "thermal resistance [Btu/h/F]");
    V(Q).Define('g', kBtuPerHour, "Q", "heat transfer rate [Btu/h]");
    V(Th).Define('r', kFahrenheit, "Th", "high temperature [F]");
    V(Tl).Define('r', kFahrenheit, "Tl", "low temperature [F]");
    for (int i : {RESISTANCE, Q, Th, Tl}) V(i).SetBounds(false, -1e20, 1e20, 0.1);
}

// Works only when three of the four variables are known or given: with Th 100, Tl 60 and
// RESISTANCE 0.5 the guess for Q is 80. Q is tried first, so RESISTANCE is guessed only when the
// first case does not apply.
int ThermalResistance001::SelfGuess()
{
    SolvVariable& r = V(RESISTANCE);
    SolvVariable& q = V(Q);
    const SolvVariable& th = V(Th);
    const SolvVariable& tl = V(Tl);
    // A divisor of 0 has no finite guess: leave it to the solver.
    if (Known(r) && Known(th) && Known(tl)) {
        if (r.Value != 0.0) q.SetGuess((th.Value - tl.Value) / r.Value);
    } else if (Known(q) && Known(th) && Known(tl)) {
        if (q.Value != 0.0) r.SetGuess((th.Value - tl.Value) / q.Value);
    }
    return 0;
}

int ThermalResistance001::CalcResiduals()
{
    Residual[0] = V(Th).Value - V(Tl).Value - V(Q).Value * V(RESISTANCE).Value;
    return 0;
}

// The derivatives of Th - Tl - Q RESISTANCE. The product makes the Q and RESISTANCE entries depend
// on the current values, so they must be set again whenever those values change; the temperature
// entries are constant.
int ThermalResistance001::GetPartials(PartialMatrix& partials)
{
    partials.SetPartial(V(RESISTANCE).CurrentIndex, -V(Q).Value);
    partials.SetPartial(V(Q).CurrentIndex, -V(RESISTANCE).Value);
    partials.SetPartial(V(Tl).CurrentIndex, -1.0);
    partials.SetPartial(V(Th).CurrentIndex, 1.0);
    // Closes row 0. ConvResist001 relies on this: the entries it sets after calling this method
    // belong to row 1.
    partials.NextEquation();
    return 0;
}

std::string ThermalResistance001::GetTitle() const { return "thermal resistance"; }

int ThermalResistance001::ProcessOutputs()
{
    // Heat that flows up the temperature difference by itself generates
    // negative entropy: no wall does that.
    if (V(Q).Value * (V(Th).Value - V(Tl).Value) < 0.0)
        GetLog().RaiseWarning("ThermalResistance001::ProcessOutputs",
                              ComponentLabel(*this) + ": heat flows from Tl to Th (a negative resistance)");
    return 0;
}

// ---- ConvResist001 ------------------------------------------------------------

ConvResist001::ConvResist001()
{
    TypeID = kTypeNumber;
    LetRecords(std::span<SolvVariable>(vars_).first(6), std::span<Parameter>(params_).first(1));
    SetResidualCount(2);
    NeverReduced = true;
    V(A).Define('g', kSquareFoot, "A", "heat transfer surface area [ft2]");
    V(U).Define('g', kNoUnit, "U", "heat transfer coefficient [Btu/h/ft^2/F]");
    V(A).SetBounds(false, 0.0, 1e20, 0.1);
    V(U).SetBounds(false, 0.0, 1e20, 0.1);
}

// The base goes first because it may guess RESISTANCE from Q and the temperatures. Here U 5 and A
// 20 give a RESISTANCE of 1/100 = 0.01; without a known A neither direction can be worked out.
int ConvResist001::SelfGuess()
{
    ThermalResistance001::SelfGuess();
    SolvVariable& r = V(RESISTANCE);
    SolvVariable& u = V(U);
    const SolvVariable& a = V(A);
    if (!Known(a)) return 0;
    if (Known(u)) {
        const double ua = u.Value * a.Value;
        if (ua != 0.0) r.SetGuess(1.0 / ua);
    } else if (Known(r)) {
        const double ar = a.Value * r.Value;
        if (ar != 0.0) u.SetGuess(1.0 / ar);
    }
    return 0;
}

int ConvResist001::CalcResiduals()
{
    ThermalResistance001::CalcResiduals();
    Residual[1] = V(U).Value * V(A).Value - 1.0 / V(RESISTANCE).Value;
    return 0;
}

int ConvResist001::GetPartials(PartialMatrix& partials)
{
    ThermalResistance001::GetPartials(partials);
    const double r = V(RESISTANCE).Value;
    partials.SetPartial(V(A).CurrentIndex, V(U).Value);
    partials.SetPartial(V(U).CurrentIndex, V(A).Value);
    // The derivative of -1/RESISTANCE is positive, +1/RESISTANCE^2: at 0.5 it is 4.
    partials.SetPartial(V(RESISTANCE).CurrentIndex, 1.0 / (r * r));
    partials.NextEquation();
    return 0;
}

std::string ConvResist001::GetTitle() const { return "convective thermal resistance"; }

// ---- CondResist001 ------------------------------------------------------------

CondResist001::CondResist001()
{
    // Slot 0 is defined again with its own description, and the five geometry parameters use the
    // slots the base class left out of its span.
    TypeID = kTypeNumber;
    LetRecords(std::span<SolvVariable>(vars_).first(4), std::span<Parameter>(params_).first(6));
    SetResidualCount(1);
    NeverReduced = true;
    P(TYPE).Define('i', kNoUnit, "TYPE", "type of resistance; 1: spread res");
    P(R1).Define('d', kNoUnit, "R1", "equivalent inner radius (radius of the heat source) [ft]");
    P(R2).Define('d', kNoUnit, "R2", "equivalent outer radius (radius of the plate) [ft]");
    P(Thick).Define('d', kNoUnit, "Thick", "equivalent thickness [ft]");
    P(K).Define('d', kNoUnit, "K", "thermal conductivity [Btu/h/ft/F]");
    P(Heff).Define('d', kNoUnit, "Heff", "equivalent surface convective heat transfer coefficient [Btu/h/ft^2/F]");
}

// Reduces the geometry to ratios, finds Phi from them and scales back with K and R1. With R1 equal
// to R2 the Phi term vanishes and the result is Thick/(pi K R1^2), plain conduction through a
// disc.
double CondResist001::SpreadingResistance()
{
    const char* where = "CondResist001::SpreadingResistance";
    const double r1 = P(R1).Value, r2 = P(R2).Value, thick = P(Thick).Value;
    const double k = P(K).Value, h = P(Heff).Value;
    // Each of these would divide by zero or give a plate that is no plate;
    // unset parameters (-99999) land here too.
    if (!(k > 0.0) || !(r1 > 0.0) || !(r2 > 0.0) || !(thick >= 0.0) || !(h >= 0.0)) {
        GetLog().RaiseError(where, ComponentLabel(*this) +
                                       ": K, R1 and R2 must be above 0, Thick and Heff at least 0");
        return -1.0;
    }
    // For R1 0.05, R2 0.1 and Thick 0.01: eps is 0.5, tau 0.1, lambda 1.128 + 3.142 = 4.270 and t
    // = tanh(0.427), about 0.403.
    const double sqrtPi = std::sqrt(kPi);
    const double eps = r1 / r2;
    const double tau = thick / r2;
    const double lambda = 1.0 / (eps * sqrtPi) + kPi;
    const double t = std::tanh(lambda * tau);
    // Without convection lambda/Bi is infinite and Phi takes its limit.
    double phi = 0.0;
    if (h == 0.0) {
        // A Thick of 0 makes t 0 and this infinite; the finite check below turns that into an
        // error.
        phi = 1.0 / t;
    } else {
        const double lb = lambda / (h * r2 / k);
        phi = (t + lb) / (1.0 + t * lb);
    }
    const double r = ((1.0 - eps) * phi + eps * tau) / sqrtPi / k / r1 / sqrtPi;
    if (!std::isfinite(r) || !(r > 0.0)) {
        GetLog().RaiseError(where, ComponentLabel(*this) + ": the geometry gives no finite positive resistance");
        return -1.0;
    }
    return r;
}

// A valid resistance is above 0, so a negative return can only mean failure. In that case the
// variable keeps its earlier value and state.
int CondResist001::SetResistance()
{
    const double r = SpreadingResistance();
    if (r < 0.0) return -1;
    V(RESISTANCE).Value = r;
    V(RESISTANCE).SetFixed(true);
    return 0;
}

int CondResist001::LetCoefficients() { return SetResistance(); }

// The pass number plays no part: the resistance is computed afresh from the parameters on each
// call.
int CondResist001::UpdateModel(int) { return SetResistance(); }

std::string CondResist001::GetTitle() const { return "Conductive thermal resistance"; }
