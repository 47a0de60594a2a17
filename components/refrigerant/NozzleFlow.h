#pragma once
// One-dimensional nozzle, throat, mixing and diffuser steps in SI units
// (kPa, J/kg, J/(kg K), kg/s, m2, m/s, K), shared by the ejectors, the
// isentropic and critical expansions and the momentum mixer.
//
// Every step is a bisection with fixed limits: a bracket width, a match
// tolerance and at most kMaxMidpoints midpoints (kMaxMidpoints keeps a
// bracket that never narrows, or a match that is never met, from looping).
// A non-finite value inside a step fails it: the step writes a row at its
// location into the log of the fluid side and returns -1 with its outputs
// unchanged beyond what it had computed. The fluid object's failed value
// (a finite sentinel) is used as a value, so that a bisection probing
// beyond the property tables is steered back by it; an inlet state outside
// the tables fails a step that has a midpoint to evaluate with a row. A step
// whose bracket is closed
// before its first midpoint says how it ends in its own comment.

#include <functional>
#include <initializer_list>
#include <string>

#include "base/ErrLog.h"
#include "base/UnitConstants.h"
#include "properties/FluidView.h"
#include "properties/PropertyTypes.h"
#include "properties/fluids/RefrPropBase001.h"

namespace refrigerant {

inline constexpr int kMaxMidpoints = 200;

// Conversions of the record units into the SI of the steps and back.
inline constexpr double kJPerKgPerBtuPerLb = units::exact::kJPerKgPerBtuPerLbm;
inline constexpr double kBtuPerLbFromJ = units::exact::kJPerKgPerBtuPerLbm;           // J/kg per Btu/lb, back
inline constexpr double kKPaPerPsia = units::rounded::kKPaPerPsi;
inline constexpr double kKgPerSPerLbPerH = units::exact::kKgsPerLbmh;
inline constexpr double kLbPerHFromKgPerS = units::exact::kKgsPerLbmh;  // kg/s per lb/h, back
inline constexpr double kM2PerFt2 = units::exact::kM2PerFt2;
inline constexpr double kMPerSPerFtPerH = units::exact::kMsPerFthAsComputed;
inline constexpr double kJPerKgKPerBtuPerLbR = units::rounded::kJPerKgKPerBtuPerLbmR;

// The side-0 fluid of a component as the steps read it: the side's view in
// SI (at the fluid's own concentration), and the log the steps write their
// rows to.
class NozzleFluid : public fluid::Side {
public:
    NozzleFluid(RefrPropBase001& fluid, const std::string& name, ErrLog& log)
        : fluid::Side(fluid, name, units::kSI), log_(&log)
    {
    }
    // The same fluid writing its rows to another log.
    NozzleFluid WithLog(ErrLog& log) const
    {
        NozzleFluid f = *this;
        f.log_ = &log;
        return f;
    }

    // The enthalpy at P on the isentrope s through the inlet (P_in, h_in):
    // Hps, or, where the tables' isentropes stop short of a compressed
    // liquid inlet, the nearly incompressible liquid's dh = v dP.
    double IsentropicH(double P, double s, double Pin, double hin) const;
    // Writes a row (location, message) and returns -1.
    int Fail(const std::string& where, const std::string& message) const;
    // True when a value of the list is not finite.
    bool Bad(std::initializer_list<double> values) const;
    // True when a value is not finite or is the fluid object's failed value.
    // The inlet state of a step must be a real one: the sentinel steers a
    // bisection's probes, but an inlet built on it would make every probe
    // fail and the step return a number of no state at all.
    bool Unanswered(std::initializer_list<double> values) const;

private:
    ErrLog* log_;
};

// True when every value is finite.
bool AllFinite(std::initializer_list<double> values);

// ---- Nozzle expansion to an area --------------------------------------------

struct NozzleExit {
    double P = 0.0;       // exit pressure [kPa]
    double V = 0.0;       // exit velocity [m/s]
    double h = 0.0;       // exit enthalpy [J/kg]
    double sIn = 0.0;     // inlet entropy [J/(kg K)]
    int Midpoints = 0;
};

// The exit pressure at which the velocity the expansion gives,
// sqrt(V_in^2 + 2 (h_in - h)) (V_in when h >= h_in), equals the velocity
// continuity needs, m v(P, h) / A; h = h_in - eta (h_in - h_s(P, s_in)).
// Bisection on [0, P_in]: bracket 0.001 kPa, match 0.1 m/s. With no
// midpoint (P_in below 0.001 kPa) nothing expands: P_in, V_in, h_in. An
// area that is not positive fails.
// `Plow` is the bisection's lower end: 0, or the nozzle's choking pressure,
// which keeps an unchoked nozzle on its subsonic branch (from 0 a first
// midpoint below the supersonic root sends the search down to it).
int ExpandThroughArea(const NozzleFluid& f, const char* where, double Pin, double hin, double m, double eta,
                      double A, double Vin, NozzleExit& out, double Plow = 0.0);

// The diverging part of a choked nozzle, from its throat (P_t, h_t, V_t)
// to the outlet area A: the outlet lies on the supersonic branch, below the
// throat pressure, where the mass flux of the expansion,
// sqrt(V_t^2 + 2 (h_t - h)) / v(P, h) with h = h_t - eta (h_t - h_s(P, s_t)),
// has fallen from the throat's to m / A. Between the throat and that
// pressure the flux exceeds m / A, below it falls short, so the bisection
// on [0, P_t] (bracket 0.001 kPa, flux within 1e-4 of m / A) raises its
// lower end where the flux is short or the tables give no state (below
// their lowest pressure). The subsonic search of ExpandThroughArea cannot
// serve here: from a sonic throat it runs either back to the throat or down
// to the tables' end. An outlet no larger than the throat's m / (rho V)
// passes the throat state on; a flux that is still short at the throat's
// pressure or an expansion that would leave the tables fails with a row.
int ExpandFromThroat(const NozzleFluid& f, const char* where, double Pt, double ht, double Vt, double m, double eta,
                     double A, NozzleExit& out);

// ---- Choked throat -------------------------------------------------------------

struct ThroatState {
    double G = 0.0;  // critical mass flux [kg/(m2 s)]
    double P = 0.0;  // throat pressure [kPa]
    double V = 0.0;  // throat velocity [m/s]
    double h = 0.0;  // throat enthalpy [J/kg]
    int Midpoints = 0;
};

// Sound speed of the state (h, P) at the throat; false on a failed value.
using SoundSpeedFn = std::function<double(double h, double P)>;

// The throat pressure at which the expansion velocity from (h_in, s_in)
// with efficiency eta equals the sound speed `c`. Bisection on [0, P_in]:
// bracket 0.001 kPa, match 0.1 m/s. With no midpoint the flux, pressure
// and velocity are 0 and the enthalpy h_in.
int FindChokedThroat(const NozzleFluid& f, const char* where, double Pin, double hin, double sin, double eta,
                     const SoundSpeedFn& c, ThroatState& out);

// ---- Sound speeds --------------------------------------------------------------

struct SoundSpeed {
    double c = 0.0;   // [m/s]
    double X = 0.0;   // quality of the state
    double k = 1.0;   // ratio of specific heats (1 unless vapour)
};

// Vapour (quality above 0.95): ideal gas, k from cp and the molar mass
// (1.4 for cp <= 0); single-phase liquid (quality 0): from the density
// change over 1 kPa; every two-phase state up to 0.95, the wet end
// included: the homogeneous two-phase speed.
int LocalSoundSpeed(const NozzleFluid& f, const char* where, double h, double P, SoundSpeed& out);

// Homogeneous equilibrium speed of sound at quality x, from the saturated
// volumes and enthalpies at P and at P - 0.01 kPa.
int HomogeneousSoundSpeed(const NozzleFluid& f, const char* where, double P, double x, double& c);

// ---- Constant-area mixing by momentum ------------------------------------------

struct MixedState {
    double P = 0.0;  // [kPa]
    double V = 0.0;  // [m/s]
    double h = 0.0;  // static enthalpy [J/kg]
    int Midpoints = 0;
};

struct MixingStream {
    double m = 0.0;  // [kg/s]
    double A = 0.0;  // [m2]
    double P = 0.0;  // [kPa]
    double V = 0.0;  // [m/s]
};

// Two streams into the area A_a + A_b at the stagnation enthalpy h0:
// bisection on the pressure between P_a and P_b for the velocity of the
// momentum balance, (eta (m_a V_a + m_b V_b) + 1000 (P_a A_a + P_b A_b -
// P A)) / m, to equal the velocity of continuity at (h0 - V^2/2, P).
// Bracket 0.001 kPa, match 0.1 m/s. The ejector's form (`clampVelocity`)
// holds the velocity at 0 or more and ends a bracket that closes on the
// bound that moved last (a = P_a side), with the last midpoint's V and h. A
// bracket closed from the start takes P_a, the momentum velocity there and
// h0 - V^2/2. A zero total flow or area fails.
int MixAtConstantArea(const NozzleFluid& f, const char* where, const MixingStream& a, const MixingStream& b, double h0,
                      double eta, bool clampVelocity, MixedState& out);

// A stream that leaves its nozzle at (P, h, V) above the pressure it mixes
// at expands on as a free jet to `Ptarget` with the nozzle's efficiency:
// h_j = h - eta (h - h_s(Ptarget, s(h, P))), V_j = sqrt(V^2 + 2 (h - h_j)).
// At or below Ptarget it is passed on as it is.
int ExpandJet(const NozzleFluid& f, const char* where, double P, double h, double V, double eta, double Ptarget,
              NozzleExit& out);

// Two streams entering A_a + A_b at one pressure P0 (a.P; b.P is not read)
// with the stagnation enthalpy h0: bisection for the mixed pressure between
// P0 and the pressure at which the momentum-balance velocity,
// (eta (m_a V_a + m_b V_b) + 1000 (P0 - P) A) / m, falls to zero, for that
// velocity to equal the velocity of continuity at (h0 - V^2/2, P); bracket
// 0.001 kPa, match 0.1 m/s, at most 200 midpoints. This is the subsonic
// mixing of the homogeneous constant-area ejector, in which mixing raises
// the pressure and never lowers the entropy. Fails (with a row) when the
// mixed stream is faster than continuity allows already at P0 (no
// subsonic mixed state).
int MixFromCommonPressure(const NozzleFluid& f, const char* where, const MixingStream& a, const MixingStream& b,
                          double h0, double eta, MixedState& out);

// Two streams (velocities V, static enthalpies h) into A_1 + A_2:
// bisection on the pressure between 0 and `upper` (bracket 1e-6 kPa) for
// continuity with the momentum-balance velocity; when that velocity stays
// below the sound speed of stream 2, the streams mix at the area-weighted
// mean of their pressures with the velocity of their momentum alone.
struct MixingInlet {
    double m = 0.0, V = 0.0, h = 0.0, A = 0.0, P = 0.0;
};
int MixWithFallback(const NozzleFluid& f, const char* where, const MixingInlet& s1, const MixingInlet& s2,
                    double upper, double eta, MixedState& out);

// ---- Flow for an exit pressure ---------------------------------------------------

// Bisection on the mass flow between 1e-6 kg/s and `mMax` (bracket 0.001
// kg/s) for the nozzle of ExpandThroughArea (no inlet velocity) to reach
// `Ptarget`: a higher exit pressure means room for more flow. Returns the
// last midpoint flow; with no midpoint (mMax within 0.001 of the lower
// bound) mMax itself.
int FlowForExit(const NozzleFluid& f, const char* where, double Pin, double hin, double eta, double A, double Ptarget,
                double mMax, double& m);

}  // namespace refrigerant
