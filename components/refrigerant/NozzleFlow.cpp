/*
 * Solves steady nozzle, throat and mixing flows, with pressures in kPa and the other quantities in
 * SI units. Most of the solvers bisect on pressure until the velocity from the energy or momentum
 * balance agrees with the one continuity asks for. They return 0, or the -1 of NozzleFluid::Fail
 * after it has logged the reason. Since the result structure is overwritten as the search goes on,
 * it may hold a half-finished state after a failure. FlowForExit wraps ExpandThroughArea in a
 * second bisection on the flow, and MixWithFallback uses LocalSoundSpeed to choose its answer.
 */
#include "components/refrigerant/NozzleFlow.h"

#include <algorithm>
#include <cmath>

#include "base/UnitConstants.h"
#include "properties/fluids/RefrPropBase001.h"

namespace refrigerant {

namespace {
// Molar gas constant of the vapour sound speed [J/(mol K)].
constexpr double kMolarGasConstant = 8.31432;
constexpr const char* kNonFinite = "non-finite value";
constexpr const char* kOutsideTables = "inlet state outside the property tables";
}  // namespace

// ---- NozzleFluid ------------------------------------------------------------------

double NozzleFluid::IsentropicH(double P, double s, double Pin, double hin) const
{
    // A lookup can fail in two ways, with a non-finite number or with the finite marker kFailed,
    // so both are tested.
    const double h = Hps(P, s);
    if (std::isfinite(h) && h != RefrPropBase001::kFailed) return h;
    // A subcooled motive liquid (its pressure far above its saturation
    // pressure) meets such states on its way down to flashing.
    if (!(P < Pin) || !(State(Pin, hin).value.X <= 0.0)) return h;
    const double v = Vph(Pin, hin);
    // Treats the liquid as incompressible, so dh = v dP, with 1000 turning kPa into Pa: at 0.001
    // m^3/kg a drop of 500 kPa lowers the enthalpy by 500 J/kg.
    return v > 0.0 && std::isfinite(v) ? hin - v * (Pin - P) * 1000.0 : h;
}

int NozzleFluid::Fail(const std::string& where, const std::string& message) const
{
    log_->RaiseError(where, message);
    return -1;
}

bool AllFinite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

bool NozzleFluid::Bad(std::initializer_list<double> values) const
{
    // Tests only for NaN and infinity; the finite marker kFailed passes here and needs Unanswered.
    return !AllFinite(values);
}

bool NozzleFluid::Unanswered(std::initializer_list<double> values) const
{
    return std::any_of(values.begin(), values.end(),
                       [](double v) { return !std::isfinite(v) || v == RefrPropBase001::kFailed; });
}

// ---- Nozzle --------------------------------------------------------------------------

int ExpandThroughArea(const NozzleFluid& f, const char* where, double Pin, double hin, double m, double eta,
                      double A, double Vin, NozzleExit& out, double Plow)
{
    // Starts from the inlet state, which is also the answer when the bracket is already closed,
    // for instance with Plow at or above Pin.
    out = NozzleExit{Pin, Vin, hin, 0.0, 0};
    if (!(A > 0.0)) return f.Fail(where, "no flow area");
    out.sIn = f.S(Pin, hin);
    if (f.Bad({out.sIn})) return f.Fail(where, "inlet entropy is not finite");
    // An inlet below 0.001 kPa never enters the loop, whose bracket is at most Pin wide, so a
    // kFailed entropy is let through there.
    if (Pin >= 0.001 && f.Unanswered({out.sIn})) return f.Fail(where, kOutsideTables);
    double lo = std::clamp(Plow, 0.0, Pin);
    double hi = Pin;
    // Each pass halves the bracket, so a start of 1000 kPa width closes below 0.001 kPa after 20
    // midpoints.
    while (hi - lo >= 0.001 && out.Midpoints < kMaxMidpoints) {
        ++out.Midpoints;
        const double P = (lo + hi) * 0.5;
        // eta is the share of the isentropic enthalpy drop that is achieved: with 0.8, an ideal
        // drop of 5000 J/kg becomes 4000 J/kg.
        const double h = hin - eta * (hin - f.IsentropicH(P, out.sIn, Pin, hin));
        // Vc is the velocity continuity needs to pass m through A, while Ve on the next line is
        // what the enthalpy drop delivers.
        const double Vc = m * f.Vph(P, h) / A;
        const double Ve = hin > h ? std::sqrt(Vin * Vin + 2.0 * (hin - h)) : Vin;
        if (f.Bad({h, Vc, Ve})) return f.Fail(where, kNonFinite);
        out.P = P;
        out.V = Ve;
        out.h = h;
        // Too much velocity means the expansion went too far, so the pressure has to rise; too
        // little means it has to fall further.
        if (Ve > Vc) lo = P;
        else if (Vc > Ve) hi = P;
        else break;
        if (std::fabs(Ve - Vc) <= 0.1) break;
    }
    return 0;
}

int ExpandFromThroat(const NozzleFluid& f, const char* where, double Pt, double ht, double Vt, double m, double eta,
                     double A, NozzleExit& out)
{
    out = NozzleExit{Pt, Vt, ht, 0.0, 0};
    if (!(A > 0.0) || !(m > 0.0)) return f.Fail(where, "no flow or no flow area");
    out.sIn = f.S(Pt, ht);
    if (f.Unanswered({out.sIn, ht, Pt, Vt})) return f.Fail(where, kOutsideTables);
    // The search works on mass flux in kg/(s m^2), which the outlet area fixes through m / A.
    const double target = m / A;
    // The flux of the expansion to P, NaN where the tables give no state.
    const auto flux = [&](double P, double& h, double& V) {
        h = ht - eta * (ht - f.IsentropicH(P, out.sIn, Pt, ht));
        V = std::sqrt(Vt * Vt + 2.0 * std::max(0.0, ht - h));
        const double v = f.Vph(P, h);
        return f.Unanswered({h, v}) || !(v > 0.0) ? NAN : V / v;
    };
    const double vt = f.Vph(Pt, ht);
    if (f.Unanswered({vt}) || !(vt > 0.0)) return f.Fail(where, kOutsideTables);
    // A flux at or below the target already at the throat leaves nothing to expand, so the throat
    // state set above is returned.
    if (Vt / vt <= target) return 0;  // the outlet is no wider than the throat
    double lo = 0.0, hi = Pt;
    double last = NAN;
    while (hi - lo >= 0.001 && out.Midpoints < kMaxMidpoints) {
        ++out.Midpoints;
        const double P = (lo + hi) * 0.5;
        double h = 0.0, V = 0.0;
        const double g = flux(P, h, V);
        // Beyond the throat the flux falls as the pressure falls, so a flux under the target means
        // the pressure is too low. A state the tables cannot give is treated the same way, which
        // pushes the search back up into their range.
        if (!std::isfinite(g) || g < target) {
            lo = P;
            continue;
        }
        // Only points with a flux at or above the target are stored, so the result approaches the
        // answer from the high-pressure side.
        out.P = P;
        out.V = V;
        out.h = h;
        last = g;
        hi = P;
        if (g - target <= 1e-4 * target) break;
    }
    // A bracket that closed on the tables' lowest pressure with the flux
    // still above m / A: the outlet area asks for more expansion than the
    // tables hold.
    if (!(last - target <= 0.01 * target))
        return f.Fail(where, "the nozzle outlet would expand the jet below the property tables");
    return 0;
}

// ---- Throat ---------------------------------------------------------------------------

int FindChokedThroat(const NozzleFluid& f, const char* where, double Pin, double hin, double sin, double eta,
                     const SoundSpeedFn& c, ThroatState& out)
{
    // The leading field is the mass flux; it stays zero if the bracket is too narrow for a single
    // midpoint.
    out = ThroatState{0.0, 0.0, 0.0, hin, 0};
    if (f.Bad({hin, sin})) return f.Fail(where, "inlet state is not finite");
    if (Pin >= 0.001 && f.Unanswered({hin, sin})) return f.Fail(where, kOutsideTables);
    double lo = 0.0;
    double hi = Pin;
    while (hi - lo >= 0.001 && out.Midpoints < kMaxMidpoints) {
        ++out.Midpoints;
        const double P = (lo + hi) * 0.5;
        const double h = hin - eta * (hin - f.IsentropicH(P, sin, Pin, hin));
        const double rho = 1.0 / f.Vph(P, h);
        const double V = hin - h > 0.0 ? std::sqrt(2.0 * (hin - h)) : 0.0;
        // The caller chooses the sound speed model through c, which takes enthalpy first and then
        // pressure.
        const double sound = c(h, P);
        if (f.Bad({h, rho, V, sound})) return f.Fail(where, kNonFinite);
        out = ThroatState{rho * V, P, V, h, out.Midpoints};
        // Faster than sound means the point lies past the throat, so the pressure goes up; slower
        // means it lies before it. The search ends within 0.1 m/s.
        if (V > sound) lo = P;
        else if (sound > V) hi = P;
        else break;
        if (std::fabs(V - sound) <= 0.1) break;
    }
    return 0;
}

// ---- Sound speeds --------------------------------------------------------------------

int LocalSoundSpeed(const NozzleFluid& f, const char* where, double h, double P, SoundSpeed& out)
{
    const TXP state = f.State(P, h);
    out = SoundSpeed{0.0, state.X, 1.0};
    if (state.X > 0.95) {
        const double cp = f.Cp(state);
        double rho = f.Rho(state);
        // The molar constant over the molar mass in g/mol, then over 0.001, gives J/(kg K): 100
        // g/mol yields 83.14.
        const double R = kMolarGasConstant / f.MolarMass() / 0.001;
        // The ideal-gas ratio of specific heats; cp = 900 with R = 83.14 gives about 1.10. Only
        // this branch changes k from its initial 1.0.
        out.k = cp > 0.0 ? cp / (cp - R) : 1.4;
        if (rho <= 0.0) rho = 1e-6;
        out.c = std::sqrt(out.k * P * 1000.0 / rho);
    } else if (!(state.X > 0.0)) {
        // Single-phase liquid: the density change over 1 kPa at its
        // temperature. A two-phase state cannot take this route: at a fixed
        // temperature and quality its pressure cannot change, and the
        // difference comes out zero, negative or noise (a NaN or a speed
        // several times the mixture's).
        const double rho1 = f.Rho(state);
        const double rho2 = f.Rho(TXP{state.T, state.X, state.P + 1.0});
        // c^2 is dP / d(rho) with dP = 1000 Pa: a density rise of 0.0005 kg/m^3 gives about 1414
        // m/s. A rise that is zero or negative gives no finite number and is caught by the test at
        // the end.
        out.c = std::sqrt(1000.0 / (rho2 - rho1));
    } else if (HomogeneousSoundSpeed(f, where, P, state.X, out.c) != 0) {
        return -1;
    }
    if (f.Bad({out.c, out.k})) return f.Fail(where, "sound speed is not finite");
    return 0;
}

int HomogeneousSoundSpeed(const NozzleFluid& f, const char* where, double P, double x, double& c)
{
    // The slopes come from a backward difference of 0.01 kPa along both saturation lines, which
    // needs the tables to reach slightly below P.
    const double P2 = P - 0.01;
    const double vv = f.Vx(P, 1.0), hv = f.Hx(P, 1.0);
    const double vl = f.Vx(P, 0.0), hl = f.Hx(P, 0.0);
    const double vv2 = f.Vx(P2, 1.0), hv2 = f.Hx(P2, 1.0);
    const double vl2 = f.Vx(P2, 0.0), hl2 = f.Hx(P2, 0.0);
    const double vm = (1.0 - x) * vl + x * vv;
    const double dPa = (P2 - P) * 1000.0;
    // Slopes at constant quality; the change of quality along the isentrope enters through hfg in
    // the formula for c.
    const double dhdP = ((1.0 - x) * (hl2 - hl) + x * (hv2 - hv)) / dPa;
    const double dvdP = (x * (vv2 - vv) + (1.0 - x) * (vl2 - vl)) / dPa;
    const double hfg = hv - hl;
    // Follows from c^2 = -v^2 / (dv/dP) at constant entropy. There dh = v dP, so the quality
    // changes by (vm - dhdP) / hfg per Pa; putting that into the slope of the mixture volume gives
    // this expression.
    c = std::sqrt(vm * vm * hfg / ((dhdP - vm) * (vv - vl) - dvdP * hfg));
    if (f.Bad({c})) return f.Fail(where, "two-phase sound speed is not finite");
    return 0;
}

// ---- Mixing ----------------------------------------------------------------------------

int MixAtConstantArea(const NozzleFluid& f, const char* where, const MixingStream& a, const MixingStream& b, double h0,
                      double eta, bool clampVelocity, MixedState& out)
{
    const double mt = a.m + b.m;
    const double At = a.A + b.A;
    if (!(mt > 0.0) || !(At > 0.0)) return f.Fail(where, "no flow or no area to mix");
    // eta reduces only the momentum of the streams; the factor 1000 makes kPa times m^2 into
    // newtons.
    const double momentum = eta * (a.m * a.V + b.m * b.V) + 1000.0 * (a.P * a.A + b.P * b.A);
    auto velocity = [&](double P) {
        const double V = (momentum - 1000.0 * P * At) / mt;
        return clampVelocity ? std::max(0.0, V) : V;
    };
    // lo and hi name the two streams, not an order of size, which is why the bracket width is
    // tested by absolute value. With equal pressures the loop is skipped and the state at a.P
    // stands.
    double lo = a.P;
    double hi = b.P;
    out = MixedState{lo, velocity(lo), 0.0, 0};
    out.h = h0 - out.V * out.V / 2.0;
    bool matched = false;
    while (std::fabs(lo - hi) >= 0.001 && out.Midpoints < kMaxMidpoints) {
        ++out.Midpoints;
        const double P = (lo + hi) * 0.5;
        const double V = velocity(P);
        const double h = h0 - V * V / 2.0;
        const double rho = f.Rho(f.State(P, h));
        const double Vc = mt / (At * rho);
        if (f.Bad({V, h, rho, Vc})) return f.Fail(where, kNonFinite);
        out = MixedState{P, V, h, out.Midpoints};
        matched = true;
        if (Vc > V) lo = P;
        else if (V > Vc) hi = P;
        else break;
        if (std::fabs(Vc - V) <= 0.1) break;
        // Reached only when the pass did not break out, so matched stays true just for a search
        // that ended on agreeing velocities.
        matched = false;
    }
    // The ejector's form ends a closed bracket on its moving bound.
    if (clampVelocity && !matched && out.Midpoints > 0 && out.Midpoints < kMaxMidpoints) out.P = lo;
    if (f.Bad({out.V, out.h})) return f.Fail(where, kNonFinite);
    return 0;
}

int ExpandJet(const NozzleFluid& f, const char* where, double P, double h, double V, double eta, double Ptarget,
              NozzleExit& out)
{
    out = NozzleExit{P, V, h, f.S(P, h), 0};
    if (f.Bad({out.sIn})) return f.Fail(where, kNonFinite);
    // A jet already at or below the target pressure is handed back unchanged; this function does
    // not compress.
    if (!(P > Ptarget)) return 0;
    const double hj = h - eta * (h - f.IsentropicH(Ptarget, out.sIn, P, h));
    if (f.Bad({hj}) || f.Unanswered({hj})) return f.Fail(where, kNonFinite);
    out.P = Ptarget;
    // The cap at h keeps the drop from being negative, so the jet cannot slow down. With V = 20
    // m/s and a drop of 500 J/kg the result is sqrt(400 + 1000), about 37.4 m/s.
    out.h = std::min(h, hj);
    out.V = std::sqrt(V * V + 2.0 * (h - out.h));
    return 0;
}

int MixFromCommonPressure(const NozzleFluid& f, const char* where, const MixingStream& a, const MixingStream& b,
                          double h0, double eta, MixedState& out)
{
    const double mt = a.m + b.m;
    const double At = a.A + b.A;
    if (!(mt > 0.0) || !(At > 0.0)) return f.Fail(where, "no flow or no area to mix");
    // Both streams are taken to enter at a.P; b.P is not read.
    const double P0 = a.P;
    const double impulse = eta * (a.m * a.V + b.m * b.V) + 1000.0 * P0 * At;
    const auto velocity = [&](double P) { return std::max(0.0, (impulse - 1000.0 * P * At) / mt); };
    // Continuity's velocity less the momentum's at P; NaN on a failed state.
    const auto mismatch = [&](double P, double& V, double& h) {
        V = velocity(P);
        h = h0 - V * V / 2.0;
        const double rho = f.Rho(f.State(P, h));
        return rho > 0.0 ? mt / (At * rho) - V : NAN;
    };
    double V = 0.0, h = 0.0;
    const double atInlet = mismatch(P0, V, h);
    out = MixedState{P0, V, h, 0};
    if (f.Bad({atInlet})) return f.Fail(where, kNonFinite);
    if (std::fabs(atInlet) <= 0.1) return 0;
    double lo = P0;
    // At this pressure the whole impulse is balanced by pressure and the velocity is zero, so the
    // mismatch is positive and the root lies between P0 and here whenever the mismatch at P0 is
    // negative.
    double hi = impulse / (1000.0 * At);
    if (atInlet > 0.0) {
        // Too dense to pass at P0: the mixed stream speeds up while its
        // pressure falls, down to where its momentum carries it.
        hi = P0;
        lo = P0;
        for (;;) {
            // Steps down by a tenth each time, to 0.9, 0.81, 0.729 of P0 and so on, until the sign
            // changes. The last trial is the 28th, at about 0.052 P0.
            lo *= 0.9;
            if (lo < 0.05 * P0) return f.Fail(where, "no mixed state passes the mixing section");
            const double d = mismatch(lo, V, h);
            if (f.Bad({d})) return f.Fail(where, kNonFinite);
            if (d < 0.0) break;
            // Moving hi along keeps a positive mismatch at hi and a negative one at lo, which the
            // bisection below relies on.
            hi = lo;
        }
    }
    while (hi - lo >= 0.001 && out.Midpoints < kMaxMidpoints) {
        ++out.Midpoints;
        const double P = (lo + hi) * 0.5;
        const double d = mismatch(P, V, h);
        if (f.Bad({d})) return f.Fail(where, kNonFinite);
        out = MixedState{P, V, h, out.Midpoints};
        if (std::fabs(d) <= 0.1) break;
        if (d < 0.0) lo = P;
        else hi = P;
    }
    return 0;
}

int MixWithFallback(const NozzleFluid& f, const char* where, const MixingInlet& s1, const MixingInlet& s2,
                    double upper, double eta, MixedState& out)
{
    const double mt = s1.m + s2.m;
    const double A = s1.A + s2.A;
    if (!(mt > 0.0) || !(A > 0.0)) return f.Fail(where, "no flow or no area to mix");
    const double momentum = eta * (s1.m * s1.V + s2.m * s2.V);
    const double impulse = momentum + 1000.0 * (s1.P * s1.A + s2.P * s2.A);
    // The stagnation enthalpy of the mixture, so the kinetic energy of both inlets is included
    // before out.V^2 / 2 is taken off again.
    const double h0 = (s1.m * (s1.h + s1.V * s1.V / 2.0) + s2.m * (s2.h + s2.V * s2.V / 2.0)) / mt;
    SoundSpeed sound;
    if (LocalSoundSpeed(f, where, s2.h, s2.P, sound) != 0) return -1;

    double lo = 0.0;
    double hi = upper;
    out = MixedState{upper, std::max(0.0, (impulse - 1000.0 * upper * A) / mt), 0.0, 0};
    out.h = h0 - out.V * out.V / 2.0;
    while (hi - lo > 1e-6 && out.Midpoints < kMaxMidpoints) {
        ++out.Midpoints;
        const double P = (lo + hi) * 0.5;
        const double V = std::max(0.0, (impulse - 1000.0 * P * A) / mt);
        const double h = h0 - V * V / 2.0;
        const double flow = A * V / f.Vph(P, h);
        if (f.Bad({V, h, flow})) return f.Fail(where, kNonFinite);
        out = MixedState{P, V, h, out.Midpoints};
        // More flow than mt at this pressure means the mixture is too fast, and raising the
        // pressure slows it.
        if (mt < flow) lo = P;
        else hi = P;
    }
    // When the sound speed at the inlet state of s2 exceeds the mixed velocity, the bisection
    // result is dropped. At the area-weighted mean pressure the pressure forces cancel, so the
    // velocity is the inlet momentum over the flow.
    if (sound.c > out.V) {
        out.V = momentum / mt;
        out.P = (s1.P * s1.A + s2.P * s2.A) / A;
        out.h = h0 - out.V * out.V / 2.0;
    }
    if (f.Bad({out.P, out.V, out.h})) return f.Fail(where, kNonFinite);
    return 0;
}

// ---- Flow for an exit pressure ---------------------------------------------------------

int FlowForExit(const NozzleFluid& f, const char* where, double Pin, double hin, double eta, double A, double Ptarget,
                double mMax, double& m)
{
    double lo = 1e-6;
    double hi = mMax;
    // This value stands if the bracket starts narrower than 0.001 kg/s; otherwise m ends as the
    // last midpoint tried.
    m = mMax;
    for (int n = 0; hi - lo >= 0.001 && n < kMaxMidpoints; ++n) {
        m = (hi + lo) * 0.5;
        NozzleExit exit;
        if (ExpandThroughArea(f, where, Pin, hin, m, eta, A, 0.0, exit) != 0) return -1;
        // A larger flow needs a deeper expansion through the same area, so an exit pressure above
        // the target calls for more flow. Each trial is a full pressure search from rest.
        if (exit.P > Ptarget) lo = m;
        else if (exit.P < Ptarget) hi = m;
        else break;
    }
    return 0;
}

}  // namespace refrigerant
