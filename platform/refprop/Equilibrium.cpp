/*
 * Solves phase equilibrium for the cubic equation with its residual correction, for pure fluids
 * and blends. Saturation comes first: equal fugacities fix pressure or temperature, and the
 * flashes then compare their inputs with the bubble and dew states to choose a single-phase root
 * or a two-phase split. Below that, an isotherm's pressure loop supplies brackets for its liquid
 * and vapour volumes. Volumes named Vl and Vv belong to the untranslated equation, and c(T) is
 * subtracted before StateTV is called or a density is reported. Results are kept in member caches
 * that const methods update, so call order affects speed and the iteration's starting points.
 */
#include "platform/refprop/Equilibrium.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace rplib {

namespace {

using Params = CubicMixture::Params;

// Fills the mixture parameter struct straight from one fluid, with no mixing rule. p.a goes to the
// fluid's own PressureTV and LnPhi, p.b bounds the volume searches from below, and p.c turns an
// untranslated volume into a real one.
Params PureParams(const PureFluid& f, double T) {
    Params p;
    f.EnergyParameter(T, p.a, p.da, p.d2a);
    p.b = f.b;
    f.Translation(T, p.c, p.dc, p.d2c);
    return p;
}

// Brent's method on [a, b] with f(a) f(b) <= 0; false when not bracketed.
bool Brent(const std::function<double(double)>& f, double a, double b, double fa, double fb,
           double tol, double& root, int maxIter = 200) {
    // A non-finite end value is refused before the sign test, because a comparison with NaN is
    // false and could pass for a sign. An end that is exactly zero is itself the root and needs no
    // bracket.
    if (!std::isfinite(fa) || !std::isfinite(fb)) return false;
    if (fa == 0.0) return root = a, true;
    if (fb == 0.0) return root = b, true;
    if ((fa > 0.0) == (fb > 0.0)) return false;
    // b is the best estimate so far, a the previous one, and c the far end of the bracket, so the
    // root lies between b and c. d is the current step and e an earlier one, kept to judge whether
    // interpolation still makes progress.
    double c = a, fc = fa, d = b - a, e = d;
    for (int it = 0; it < maxIter; ++it) {
        // When the new b has the same sign as c, the pair no longer encloses the root. The
        // previous point a has the opposite sign, so it becomes c and the step history restarts at
        // the bracket's width.
        if ((fb > 0.0) == (fc > 0.0)) {
            c = a;
            fc = fa;
            d = e = b - a;
        }
        if (std::fabs(fc) < std::fabs(fb)) {
            a = b;
            b = c;
            c = a;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        // The tolerance is absolute with a rounding floor relative to b. With tol = 1e-15 and b =
        // 0.5 it is 1e-16 + 5e-16 = 6e-16, so a request finer than double precision still ends.
        const double tol1 = 2.0 * 1e-16 * std::fabs(b) + 0.5 * tol;
        const double xm = 0.5 * (c - b);
        if (std::fabs(xm) <= tol1 || fb == 0.0) {
            root = b;
            return true;
        }
        // Interpolation is tried while the earlier step was large enough and b improves on a. With
        // two distinct points (a == c) it is a secant step, with three an inverse quadratic one.
        if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
            double p, q, r;
            const double s = fb / fa;
            if (a == c) {
                p = 2.0 * xm * s;
                q = 1.0 - s;
            } else {
                q = fa / fc;
                r = fb / fc;
                p = s * (2.0 * xm * q * (q - r) - (b - a) * (r - 1.0));
                q = (q - 1.0) * (r - 1.0) * (s - 1.0);
            }
            // The sign moves into q so that p is non-negative and the acceptance test below needs
            // one form. The step p/q is taken if it stays within three quarters of the way to c
            // and is under half the earlier step; otherwise the bracket is bisected.
            if (p > 0.0) q = -q;
            p = std::fabs(p);
            const double min1 = 3.0 * xm * q - std::fabs(tol1 * q);
            const double min2 = std::fabs(e * q);
            if (2.0 * p < std::min(min1, min2)) {
                e = d;
                d = p / q;
            } else {
                d = xm;
                e = d;
            }
        } else {
            d = xm;
            e = d;
        }
        a = b;
        fa = fb;
        // A step smaller than the tolerance is widened to tol1 toward c. Without it b could creep
        // up on the root from one side and the bracket would never close.
        b += (std::fabs(d) > tol1) ? d : (xm > 0.0 ? tol1 : -tol1);
        fb = f(b);
        if (!std::isfinite(fb)) return false;
    }
    // Running out of iterations returns true as well, so a true result means that the root was
    // bracketed, not that tol was reached.
    root = b;
    return true;
}

// Volume where P(V) = P on an interval (lo, hi) on which P(V) decreases;
// pf(V, dPdV) returns the pressure and its volume derivative.
template <typename F>
double SolveVolume(F&& pf, double P, double lo, double hi, double guess) {
    // Pressure falls over the interval, so a residual above zero means V is too small and becomes
    // the lower end. A guess outside the open interval is replaced by the midpoint, and prevF
    // starts huge so that the first Newton step is not refused for lack of a residual to compare
    // with.
    double V = (guess > lo && guess < hi) ? guess : 0.5 * (lo + hi);
    double prevF = 1e300;
    for (int it = 0; it < 300; ++it) {
        double d;
        const double f = pf(V, d) - P;
        if (f > 0.0)
            lo = V;
        else
            hi = V;
        // Newton while it halves the residual, else bisection.
        double Vn = (d < 0.0 && std::fabs(f) < 0.5 * prevF) ? V - f / d : 0.5 * (lo + hi);
        prevF = std::fabs(f);
        // Newton can leave the bracket where the isotherm is nearly flat, close to an extremum.
        // The midpoint keeps the search on the branch the caller chose, so a liquid search cannot
        // end on the vapour root.
        if (!(Vn > lo && Vn < hi)) Vn = 0.5 * (lo + hi);
        if (std::fabs(Vn - V) <= 1e-15 * V) return Vn;
        V = Vn;
        if (hi - lo <= 1e-15 * hi) break;
    }
    return V;
}

// Finds the extrema of an isotherm from sign changes of dP/dV between neighbouring scan points,
// each refined by Brent. A slope turning from negative to positive is a pressure minimum, the
// reverse a maximum. The correction terms can add extrema beyond the cubic's two, so lists are
// kept and V1 and V2 are picked at the end.
template <typename F>
bool FindLoop(F&& pf, double b, double Vc, double RT, IsothermLoop& loop) {
    auto dP = [&](double V) {
        double d;
        pf(V, d);
        return d;
    };
    loop = IsothermLoop{};
    // Scan from the co-volume up, stepping exactly onto Vc, where the loop
    // lies close to Tc. The scan ends in the dilute gas (compressibility
    // above 0.97 on a falling isotherm), where no extremum follows.
    double a = b * (1.0 + 1e-10), da = dP(a), d;
    // The scan grows by 3 % a step, fine near the co-volume and coarse in the gas. For a pure
    // fluid Vc is about four times b, so reaching 1e4 Vc takes about ln(4e4)/ln(1.03) = 360 steps;
    // the limit of 4000 is a backstop.
    for (int i = 0; i < 4000 && a < 1e4 * Vc; ++i) {
        const double c = (a < Vc && a * 1.03 > Vc) ? Vc : a * 1.03, dc = dP(c);
        double V;
        if ((da <= 0.0) != (dc <= 0.0) && Brent(dP, a, c, da, dc, 1e-14 * c, V)) {
            const double P = pf(V, d);
            if (da <= 0.0) {
                loop.minV.push_back(V);
                loop.minP.push_back(P);
            } else {
                loop.maxV.push_back(V);
                loop.maxP.push_back(P);
            }
        }
        a = c;
        da = dc;
        if (dc < 0.0 && a > 2.0 * Vc && !loop.maxV.empty() && pf(a, d) * a > 0.97 * RT) break;
    }
    // A usable loop needs both kinds of extremum. V2 is the outermost maximum and V1 the minimum
    // of lowest pressure among those below V2; a minimum found beyond V2 does not count, and with
    // none below it the isotherm has no loop.
    if (loop.minV.empty() || loop.maxV.empty()) return false;
    loop.V2 = loop.maxV.back();
    double lowest = 1e300;
    for (std::size_t i = 0; i < loop.minV.size() && loop.minV[i] < loop.V2; ++i)
        if (loop.minP[i] < lowest) lowest = loop.minP[i], loop.V1 = loop.minV[i];
    return lowest < 1e300;
}

// A volume above the vapour root: P(V) < P there.
template <typename F>
double VapourBound(F&& pf, double P, double start) {
    // Callers start at or beyond RT/P + b, where the cubic's repulsive term alone equals P and its
    // attraction brings the pressure below P. Doubling is therefore needed where the correction
    // raises the pressure there. It stops after 100 doublings.
    double V = start, d;
    for (int i = 0; i < 100 && pf(V, d) >= P; ++i) V *= 2.0;
    return V;
}

// The outermost roots of an isotherm with its loop found: the liquid root
// below the first minimum under P, the vapour root above the last maximum
// over P.
template <typename F>
double LiquidRoot(F&& pf, double P, double b, const IsothermLoop& loop) {
    // The bracket runs from the co-volume, where the pressure grows without bound, to a minimum
    // lying under P, so the pressure crosses P inside it. P must be above the pressure at V1,
    // which callers test first.
    const double end = loop.LiquidEnd(P);
    return SolveVolume(pf, P, b, end, 0.5 * (b + end));
}

template <typename F>
double VapourRoot(F&& pf, double P, double b, double RT, const IsothermLoop& loop) {
    // The search starts at a maximum whose pressure exceeds P. The ideal-gas volume RT/P is the
    // guess, but near saturation it can fall inside the loop, so guess and upper bound are kept at
    // least 1 % beyond the start.
    const double start = loop.VapourStart(P);
    return SolveVolume(pf, P, start, VapourBound(pf, P, std::max(RT / P + b, 1.01 * start)),
                       std::max(RT / P, 1.01 * start));
}

// Scales v in place to sum to one and returns the sum it had before. A zero, negative or NaN sum
// leaves the values as they are, which avoids a division by zero.
double Normalise(std::vector<double>& v) {
    double s = 0.0;
    for (double x : v) s += x;
    if (s > 0.0)
        for (double& x : v) x /= s;
    return s;
}

}  // namespace

// Finds the pressure at which both outer roots have equal ln(phi), iterating on y = ln P so that
// the pressure stays positive and low temperatures are well scaled. Vl and Vv are untranslated
// volumes; callers subtract c(T). It returns false above Tc or when the isotherm shows no loop.
bool Equilibrium::PureSaturation(const PureFluid& f, double T, double& P, double& Vl, double& Vv) {
    const double Vc = CriticalCompressibility() * kGasConstant * f.Tc / f.Pc;
    if (!(T > 0.0)) return false;
    // At Tc the loop has closed, so the critical point is returned directly with equal volumes.
    // The 1e-12 margin accepts a temperature that rounding has pushed just past Tc.
    if (T >= f.Tc) {
        if (T > f.Tc * (1.0 + 1e-12)) return false;
        P = f.Pc;
        Vl = Vv = Vc;
        return true;
    }
    const double tNear = f.Tc * (1.0 - 1e-7);
    if (T > tNear) {
        // The two roots merge at Tc; interpolate the last stretch in (1/T, ln P).
        double P0, Vl0, Vv0;
        // The recursion is one level deep, because tNear itself does not satisfy T > tNear. The
        // weight w is 0 at tNear and 1 at Tc, so pressure and volumes join the solved curve at one
        // end and the critical point at the other.
        if (!PureSaturation(f, tNear, P0, Vl0, Vv0)) return false;
        const double w = (1.0 / T - 1.0 / tNear) / (1.0 / f.Tc - 1.0 / tNear);
        P = std::exp(std::log(P0) + w * (std::log(f.Pc) - std::log(P0)));
        Vl = Vl0 + w * (Vc - Vl0);
        Vv = Vv0 + w * (Vc - Vv0);
        return true;
    }
    const Params p = PureParams(f, T);
    auto pf = [&](double V, double& d) { return f.PressureTV(T, V, p.a, d); };
    IsothermLoop loop;
    if (!FindLoop(pf, p.b, Vc, kGasConstant * T, loop)) return false;
    const double V1 = loop.V1, V2 = loop.V2;
    double dd;
    const double Pmin = pf(V1, dd);
    const double Pmax = pf(V2, dd);
    if (!(Pmax > 0.0)) return false;
    // At low temperature the liquid minimum lies at negative pressure, which has no logarithm. The
    // lower limit is then 80 below ln Pmax, a factor of about 1e-35 in pressure.
    double ylo = Pmin > 0.0 ? std::log(Pmin) : std::log(Pmax) - 80.0;
    double yhi = std::log(Pmax);
    // Wilson's vapour-pressure estimate. With omega = 0.3 and T = 0.7 Tc it gives 5.373 * 1.3 * (1
    // - 1/0.7) = -2.99, so P is about 0.05 Pc. The clamp then moves it strictly inside the
    // pressures of the loop, where both roots exist.
    double y = std::log(f.Pc) + 5.373 * (1.0 + f.omega) * (1.0 - f.Tc / T);
    const double span = yhi - ylo;
    y = std::clamp(y, ylo + 1e-3 * span, yhi - 1e-3 * span);
    const double RT = kGasConstant * T;
    double vl = 0.5 * (p.b + V1), vv = 0.0, prevF = 1e300;
    for (int it = 0; it < 300; ++it) {
        P = std::exp(y);
        // The branch ends are looked up again for every trial pressure, since with several extrema
        // the one that bounds the liquid or the vapour depends on P.
        const double l1 = loop.LiquidEnd(P), v2 = loop.VapourStart(P);
        vl = SolveVolume(pf, P, p.b, l1, std::min(vl, l1));
        vv = SolveVolume(pf, P, v2, VapourBound(pf, P, RT / P + p.b), std::max(RT / P, v2 * 1.01));
        // A positive F means the liquid has the larger fugacity, so the vapour is the stable phase
        // and the trial pressure is below saturation. F falls as y rises, with slope P (vl -
        // vv)/RT, which needs no further evaluation of the equation.
        const double F = f.LnPhi(T, P, vl, p.a) - f.LnPhi(T, P, vv, p.a);
        if (std::fabs(F) < 1e-13) break;
        if (F > 0.0)
            ylo = y;
        else
            yhi = y;
        const double dF = P * (vl - vv) / RT;
        // Newton is kept while it halves the residual and stays in the bracket; otherwise the step
        // is a bisection. This guards against cycling where the two volumes are close and the
        // slope is small.
        double yn = (std::fabs(F) < 0.5 * prevF) ? y - F / dF : 0.5 * (ylo + yhi);
        prevF = std::fabs(F);
        if (!(yn > ylo && yn < yhi)) yn = 0.5 * (ylo + yhi);
        if (std::fabs(yn - y) < 1e-15 || yhi - ylo < 1e-15) {
            y = yn;
            break;
        }
        y = yn;
    }
    P = std::exp(y);
    // The last step may have moved P after the volumes were found, so both are solved once more at
    // the final pressure, starting from the previous ones.
    const double l1 = loop.LiquidEnd(P), v2 = loop.VapourStart(P);
    Vl = SolveVolume(pf, P, p.b, l1, std::min(vl, l1));
    Vv = SolveVolume(pf, P, v2, VapourBound(pf, P, RT / P + p.b), std::max(vv, v2));
    return std::isfinite(P) && Vl < Vv;
}

// Inverts PureSaturation by a bracketed Newton iteration on ln Psat(T) - ln P between 0.1 Tc and
// Tc. Pressures at or above Pc are refused because no saturation temperature exists there. Vl and
// Vv are untranslated and belong to the returned T.
bool Equilibrium::PureSaturationAtPCompute(double P, double& T, double& Vl, double& Vv) const {
    const PureFluid& f = mix_.components[0];
    if (!(P > 0.0) || P >= f.Pc) return false;
    double Tlo = 0.1 * f.Tc, Thi = f.Tc;
    // Wilson's estimate solved for temperature. With omega = 0.3 and P = 0.05 Pc, denom = 1 +
    // 2.996/6.985 = 1.429 and T = 0.70 Tc. The clamp keeps the start off both ends of the bracket.
    const double denom = 1.0 - std::log(P / f.Pc) / (5.373 * (1.0 + f.omega));
    T = denom > 1.0 ? f.Tc / denom : 0.9 * f.Tc;
    T = std::clamp(T, Tlo + 1e-3, Thi * (1.0 - 1e-9));
    const double lnP = std::log(P);
    for (int it = 0; it < 200; ++it) {
        double Ps;
        if (!PureSaturation(f, T, Ps, Vl, Vv)) return false;
        const double g = std::log(Ps) - lnP;
        if (std::fabs(g) < 1e-13) return true;
        if (g > 0.0)
            Thi = T;
        else
            Tlo = T;
        const Params p = PureParams(f, T);
        const std::vector<double> one{1.0};
        // Clapeyron's equation gives the slope, d ln P/dT = dh/(T dV P). StateTV wants real
        // volumes, hence the shift by c; in Vv - Vl the shift cancels, so the untranslated volumes
        // serve there.
        const double dh = mix_.StateTV(T, Vv - p.c, one).h - mix_.StateTV(T, Vl - p.c, one).h;
        const double slope = dh / (T * (Vv - Vl) * Ps);
        double Tn = (slope > 0.0) ? T - g / slope : 0.5 * (Tlo + Thi);
        if (!(Tn > Tlo && Tn < Thi)) Tn = 0.5 * (Tlo + Thi);
        if (std::fabs(Tn - T) < 1e-13 * T) {
            T = Tn;
            double Pdummy;
            // T has just moved by a last tiny step, so the volumes are solved again to match it.
            return PureSaturation(f, T, Pdummy, Vl, Vv);
        }
        T = Tn;
    }
    return false;
}

bool Equilibrium::PureSaturationAtT(double T, double& P, double& Vl, double& Vv) const {
    // Keeps one result, matched by exact equality of T, and stores failures too so that a hopeless
    // temperature is not solved twice. The key holds nothing of the fluid, so the entry is valid
    // while component 0 keeps its coefficients. NaN never equals the key and is recomputed.
    if (pureSatT_.key != T) {
        double p = 0, l = 0, v = 0;
        const bool ok = PureSaturation(mix_.components[0], T, p, l, v);
        pureSatT_ = {T, p, l, v, ok};
    }
    P = pureSatT_.out, Vl = pureSatT_.vl, Vv = pureSatT_.vv;
    return pureSatT_.ok;
}

bool Equilibrium::PureSaturationAtP(double P, double& T, double& Vl, double& Vv) const {
    // The same one-entry scheme as for a given T, here sparing the nested solution, which runs a
    // full PureSaturation in each of its steps.
    if (pureSatP_.key != P) {
        double t = 0, l = 0, v = 0;
        const bool ok = PureSaturationAtPCompute(P, t, l, v);
        pureSatP_ = {P, t, l, v, ok};
    }
    T = pureSatP_.out, Vl = pureSatP_.vl, Vv = pureSatP_.vv;
    return pureSatP_.ok;
}

// Cached bubble (kind 1) or dew point at T. P and K carry a starting guess in and the solution
// out. A hit on T and z returns the stored solution whatever guess was passed, so a guess affects
// speed or the last digits, not which point is asked for.
bool Equilibrium::MixtureSaturationAtT(double T, const std::vector<double>& z, int kind, double& P,
                                       std::vector<double>& K, std::vector<double>& w) const {
    const int k = kind == 1 ? 0 : 1;
    MixCache& c = mixSatT_[k];
    if (!(c.key == T && c.z == z)) {
        c.key = T;
        c.z = z;
        c.out = P;
        c.K = K;
        // Without a usable guess the solution starts from the library's own.
        const bool fresh = c.K.size() != mix_.Count() || !(c.out > 0.0);
        // Solutions started without a guess are kept in a second store for many temperatures of
        // one composition. A new composition empties the points of both kinds, because the map key
        // is the temperature alone.
        if (fresh && freshSatT_.z != z) {
            freshSatT_.z = z;
            for (auto& points : freshSatT_.points) points.clear();
        }
        auto& points = freshSatT_.points[k];
        const auto known = fresh ? points.find(T) : points.end();
        if (known != points.end()) {
            c.out = known->second.P;
            c.K = known->second.K;
            // A failed solution leaves the incipient phase as it was.
            if (known->second.ok) c.w = known->second.w;
            c.ok = known->second.ok;
        } else {
            // The solver works directly on the cache entry, with the guess already copied into
            // c.out and c.K. It writes c.w on success alone, so after a failure w still holds an
            // older phase and must not be read.
            c.ok = MixtureSaturationAtTCompute(T, z, kind, c.out, c.K, c.w);
            if (fresh) {
                // A full store is emptied as a whole before the insertion, which bounds memory
                // without tracking the age of entries. Guessed solutions are not stored, since an
                // iteration's last digits can depend on where it started.
                if (points.size() >= FreshSaturationCache::kMaxPoints) points.clear();
                points.emplace(T, FreshSaturation{c.out, c.K, c.ok ? c.w : std::vector<double>{}, c.ok});
            }
        }
    }
    P = c.out;
    K = c.K;
    w = c.w;
    return c.ok;
}

// Cached bubble or dew temperature at P, with one entry per kind, so a flash that needs both keeps
// both. T and K are a guess on entry; a T that is not positive asks for the built-in estimate.
bool Equilibrium::MixtureSaturationAtP(double P, const std::vector<double>& z, int kind, double& T,
                                       std::vector<double>& K, std::vector<double>& w) const {
    MixCache& c = mixSatP_[kind == 1 ? 0 : 1];
    if (!(c.key == P && c.z == z)) {
        c.key = P;
        c.z = z;
        c.out = T;
        c.K = K;
        c.ok = MixtureSaturationAtPCompute(P, z, kind, c.out, c.K, c.w);
        // The counter advances whenever either entry is solved again. FlashPQ compares it to tell
        // whether its stored result still rests on the present bubble and dew points.
        ++mixSatPSerial_;
    }
    T = c.out;
    K = c.K;
    w = c.w;
    return c.ok;
}

// Gives the outermost volumes at (T, P) for component 0. Where one branch alone exists, both
// outputs get the same value, and callers read Vl == Vv as a single root. The loop of the last
// subcritical T is cached, so varying P at fixed T repeats only the two volume solutions.
bool Equilibrium::PureRoots(double T, double P, double& Vl, double& Vv) const {
    const PureFluid& f = mix_.components[0];
    const Params p = PureParams(f, T);
    auto pf = [&](double V, double& d) { return f.PressureTV(T, V, p.a, d); };
    const double RT = kGasConstant * T;
    double d = 0.0;
    bool haveLoop = false;
    if (T < f.Tc) {
        if (spinodal_.T == T) {
            haveLoop = spinodal_.ok;
        } else {
            haveLoop = FindLoop(pf, p.b, f.CriticalVolume(), RT, spinodal_.loop);
            spinodal_.T = T;
            spinodal_.ok = haveLoop;
        }
    }
    if (haveLoop) {
        const IsothermLoop& loop = spinodal_.loop;
        // A liquid root exists while P is above the loop's lowest minimum, a vapour root while P
        // is below its last maximum. Between the two pressures both exist; outside them one is
        // copied to the other.
        const bool hasL = P > pf(loop.V1, d);
        const bool hasV = P < pf(loop.V2, d);
        if (hasL) Vl = LiquidRoot(pf, P, p.b, loop);
        if (hasV) Vv = VapourRoot(pf, P, p.b, RT, loop);
        if (!hasL) Vl = Vv;
        if (!hasV) Vv = Vl;
        return hasL || hasV;
    }
    // With no loop the isotherm is treated as falling throughout, so one search between the
    // co-volume and the vapour bound finds its single root.
    const double hi = VapourBound(pf, P, RT / P + p.b);
    Vl = Vv = SolveVolume(pf, P, p.b, hi, std::max(RT / P, 0.5 * (p.b + hi)));
    return std::isfinite(Vl) && Vl > p.b;
}

// Returns the real, translated volume of the requested phase, or -1 when there is no root, so
// callers test for a positive result. Stable compares both roots at the same T, P and composition:
// the smaller ln(phi) has the lower Gibbs energy, and a tie goes to the liquid.
double Equilibrium::RootVolume(double T, double P, const std::vector<double>& x, Phase phase) const {
    if (mix_.Count() == 1) {
        double Vl, Vv;
        if (!PureRoots(T, P, Vl, Vv)) return -1.0;
        const PureFluid& f = mix_.components[0];
        const Params p = PureParams(f, T);
        double V = (phase == Phase::Vapour) ? Vv : Vl;
        if (phase == Phase::Stable && Vv != Vl) V = f.LnPhi(T, P, Vl, p.a) <= f.LnPhi(T, P, Vv, p.a) ? Vl : Vv;
        return V - p.c;
    }
    double Vl, Vv;
    if (!MixVolumes(T, P, x, Vl, Vv)) return -1.0;
    double V = (phase == Phase::Vapour) ? Vv : Vl;
    if (phase == Phase::Stable && Vv != Vl) {
        std::vector<double> ll, lv;
        mix_.LnPhiTV(T, Vl, x, ll);
        mix_.LnPhiTV(T, Vv, x, lv);
        double gl = 0.0, gv = 0.0;
        // For a blend the Gibbs energies are compared through sum x_i ln(phi_i). Ideal-gas and
        // mixing terms are equal for both roots and drop out.
        for (std::size_t i = 0; i < x.size() && i < ll.size(); ++i) gl += x[i] * ll[i], gv += x[i] * lv[i];
        V = gl <= gv ? Vl : Vv;
    }
    double c = 0.0;
    const std::size_t n = mix_.Count();
    for (std::size_t i = 0; i < n; ++i) {
        double ci, dci, d2ci;
        mix_.components[i].Translation(T, ci, dci, d2ci);
        c += x[i] * ci;
    }
    return V - c;
}

// Untranslated liquid and vapour volumes of a blend at (T, P). The cubic's smallest and largest
// roots are taken, the middle one being unstable, and are then refined on the corrected equation.
// With one root both outputs are equal.
bool Equilibrium::MixVolumes(double T, double P, const std::vector<double>& x, double& Vl, double& Vv) const {
    const Params p = mix_.MixParams(T, x);
    double Z[3];
    const int n = mix_.Roots(p, T, P, Z);
    if (n == 0) return false;
    const double RT = kGasConstant * T;
    Vl = Z[0] * RT / P;
    Vv = Z[n - 1] * RT / P;
    if (!mix_.HasCorrection()) return true;
    // The cubic's roots start Newton on the corrected equation.
    auto polish = [&](double V) {
        for (int it = 0; it < 80; ++it) {
            double d;
            const double f = mix_.PressureTVx(p, T, V, x, d) - P;
            if (std::fabs(f) <= 1e-12 * P) return V;
            // A slope that is not negative means that Newton has left the mechanically stable
            // branch. Going on could converge to the unstable middle root, so -1 marks this start
            // as failed.
            if (!(d < 0.0)) return -1.0;
            double step = -f / d;
            // A step is limited to 30 % of V, and a volume at or below the co-volume is replaced
            // by a point halfway back to it, because the pressure has its pole at b.
            step = std::clamp(step, -0.3 * V, 0.3 * V);
            double Vn = V + step;
            if (Vn <= p.b) Vn = 0.5 * (V + p.b);
            if (std::fabs(Vn - V) <= 1e-15 * V) return Vn;
            V = Vn;
        }
        return -1.0;
    };
    const bool same = (n == 1);
    Vl = polish(Vl);
    Vv = same ? Vl : polish(Vv);
    // If one start fails, the other root stands for both. If both fail, both are -1, so the test
    // below still holds and the loop search gets a chance to find the roots.
    if (Vl > 0.0 && !(Vv > 0.0)) Vv = Vl;
    if (Vv > 0.0 && !(Vl > 0.0)) Vl = Vv;
    if (Vl == Vv && T < 1.1 * mix_.CriticalTemperatureBound()) {
        // The cubic has one root, or Newton from one of its roots left the
        // branch, where the corrected equation may still have its loop (close
        // to the critical region the corrections widen it): look for the loop
        // of the corrected isotherm and take the liquid root below it and the
        // vapour root above it.
        auto pf = [&](double V, double& d) { return mix_.PressureTVx(p, T, V, x, d); };
        const IsothermLoop* found = MixtureLoop(T, x, p);
        double d1, d2;
        // Both roots exist only for a pressure strictly between the loop's minimum and maximum.
        // Outside that range the single root found earlier stands.
        if (found && P > pf(found->V1, d1) && P < pf(found->V2, d2)) {
            const IsothermLoop& loop = *found;
            const double l = LiquidRoot(pf, P, p.b, loop), v = VapourRoot(pf, P, p.b, RT, loop);
            double dl, dv;
            // The pair is accepted when both volumes reproduce P to 1e-9 and are in order.
            // Otherwise Vl and Vv stay as they were, so a doubtful loop cannot replace a converged
            // root.
            if (std::fabs(pf(l, dl) - P) <= 1e-9 * P && std::fabs(pf(v, dv) - P) <= 1e-9 * P && l < v) Vl = l, Vv = v;
        }
    }
    return Vl > 0.0 && Vv > 0.0;
}

// Looks up or computes the loop of a blend's corrected isotherm, with nullptr for none; that
// answer is cached as well. Slots are reused in rotation, so the pointer is good until later calls
// overwrite its slot and should be used at once. p must belong to the same T and x, since the key
// does not include it.
const IsothermLoop* Equilibrium::MixtureLoop(double T, const std::vector<double>& x, const Params& p) const {
    for (const LoopCache& c : mixLoops_)
        if (c.T == T && c.x == x) return c.ok ? &c.loop : nullptr;
    LoopCache& c = mixLoops_[nextMixLoop_];
    nextMixLoop_ = (nextMixLoop_ + 1) % mixLoops_.size();
    auto pf = [&](double V, double& d) { return mix_.PressureTVx(p, T, V, x, d); };
    double Vr = 0.0;
    for (std::size_t i = 0; i < mix_.Count(); ++i) Vr += x[i] * mix_.components[i].CriticalVolume();
    c.T = T;
    c.x = x;
    c.ok = FindLoop(pf, p.b, Vr, kGasConstant * T, c.loop);
    return c.ok ? &c.loop : nullptr;
}

// The state is computed from the volume, and the pressure is then set to the requested one. A
// liquid's pressure reacts so strongly to volume that rounding in v would otherwise show up in P.
PhaseState Equilibrium::PhaseAt(double T, double P, const std::vector<double>& x, Phase phase) const {
    const double v = RootVolume(T, P, x, phase);
    PhaseState st = mix_.StateTV(T, v, x);
    st.P = P;
    return st;
}

// Finds a bubble point (kind 1, z is the liquid) or dew point (z is the vapour) by successive
// substitution: K values from the fugacity coefficients, pressure from the sum of the incipient
// phase. P and K are a guess on entry and are changed even on failure; w, the incipient
// composition, is set on success alone.
bool Equilibrium::MixtureSaturationAtTCompute(double T, const std::vector<double>& z, int kind, double& P,
                                              std::vector<double>& K, std::vector<double>& w) const {
    const std::size_t n = mix_.Count();
    if (K.size() != n || !(P > 0.0)) {
        K.assign(n, 1.0);
        std::vector<double> ps(n);
        // Start from the components' vapour pressures, ln P = ln Pc + B (1 - Tc/T)
        // with B from each component's own saturation at 0.7 Tc (cheap and
        // close enough to start the iteration).
        if (vapourSlope_.size() != n) {
            vapourSlope_.assign(n, 0.0);
            for (std::size_t i = 0; i < n; ++i) {
                const PureFluid& f = mix_.components[i];
                double P7 = 0.0, Vl, Vv;
                // With P7 = 0.05 Pc, B = ln(20)/(1/0.7 - 1) = 2.996/0.4286 = 6.99. Should the
                // saturation fail, Wilson's factor takes its place. The slopes do not depend on T
                // or z, so they are computed once and kept.
                vapourSlope_[i] = PureSaturation(f, 0.7 * f.Tc, P7, Vl, Vv) && P7 > 0.0
                                      ? std::log(f.Pc / P7) / (1.0 / 0.7 - 1.0)
                                      : 5.373 * (1.0 + f.omega);
            }
        }
        for (std::size_t i = 0; i < n; ++i) {
            const PureFluid& f = mix_.components[i];
            ps[i] = f.Pc * std::exp(vapourSlope_[i] * (1.0 - f.Tc / T));
        }
        double s = 0.0;
        // Raoult's law starts the pressure: the mean of the vapour pressures for a bubble point,
        // the harmonic mean for a dew point. For equal parts with 1000 and 500 kPa these are 750
        // and 667 kPa, and the bubble K values are 1.33 and 0.67.
        for (std::size_t i = 0; i < n; ++i) s += (kind == 1) ? z[i] * ps[i] : z[i] / ps[i];
        P = (kind == 1) ? s : 1.0 / s;
        for (std::size_t i = 0; i < n; ++i) K[i] = ps[i] / P;
    }
    std::vector<double> x(n), y(n), lnL, lnV;
    bool converged = false;
    for (int it = 0; it < 1000; ++it) {
        for (std::size_t i = 0; i < n; ++i) {
            if (kind == 1) {
                x[i] = z[i];
                y[i] = K[i] * z[i];
            } else {
                y[i] = z[i];
                x[i] = z[i] / K[i];
            }
        }
        Normalise(x);
        Normalise(y);
        double Vl, Vv, Vdummy;
        // From the liquid composition the smaller volume is used, from the vapour composition the
        // larger; the other root of each is discarded.
        if (!MixVolumes(T, P, x, Vl, Vdummy) || !MixVolumes(T, P, y, Vdummy, Vv)) return false;
        // One root for both phases: the trivial solution, no equilibrium.
        if (std::fabs(Vv - Vl) < 1e-6 * Vv) return false;
        mix_.LnPhiTV(T, Vl, x, lnL);
        mix_.LnPhiTV(T, Vv, y, lnV);
        double dK = 0.0, S = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            const double lnK = lnL[i] - lnV[i];
            dK = std::max(dK, std::fabs(lnK - std::log(K[i])));
            K[i] = std::exp(lnK);
            S += (kind == 1) ? K[i] * z[i] : z[i] / K[i];
        }
        if (!std::isfinite(S) || !(S > 0.0)) return false;
        // S is the sum of the incipient phase's unnormalised fractions and is 1 at the solution.
        // Above 1 a bubble pressure is too low and a dew pressure too high, hence the inverse for
        // dew. The limits 0.3 and 3 stop a poor start from throwing the pressure far off.
        double ratio = (kind == 1) ? S : 1.0 / S;
        ratio = std::clamp(ratio, 0.3, 3.0);
        if (std::fabs(S - 1.0) < 1e-11 && dK < 1e-10) {
            // Phases this alike are the trivial solution near the critical
            // point, not an equilibrium.
            if (std::fabs(Vv - Vl) < 0.05 * Vv) return false;
            converged = true;
            break;
        }
        P *= ratio;
    }
    if (!converged) return false;
    double maxLnK = 0.0;
    for (double k : K) maxLnK = std::max(maxLnK, std::fabs(std::log(k)));
    bool nearTrivial = maxLnK < 1e-7;
    if (nearTrivial) {
        // Equal K of all components is legitimate only for an azeotrope; near
        // the critical point it is the trivial solution (one root, one phase).
        const Params pl = mix_.MixParams(T, z);
        double Zs[3];
        if (mix_.Roots(pl, T, P, Zs) == 1) return false;
    }
    w.assign(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) w[i] = (kind == 1) ? K[i] * z[i] : z[i] / K[i];
    Normalise(w);
    return true;
}

// Solves the bubble or dew temperature by calling the solution at T repeatedly, each start
// extrapolated from the last converged point. Near the critical region that inner solution can
// fail, so the iteration has to live with temperatures that yield no value at all.
bool Equilibrium::MixtureSaturationAtPCompute(double P, const std::vector<double>& z, int kind, double& T,
                                              std::vector<double>& K, std::vector<double>& w) const {
    if (!(P > 0.0)) return false;
    // Without a guess, Wilson's estimate is inverted with mole-fraction averages of Tc, Pc and
    // omega. A pressure at or above the averaged Pc gives no usable estimate, so the start is then
    // 0.95 of the averaged Tc.
    if (!(T > 0.0)) {
        double Tc = 0.0, Pc = 0.0, om = 0.0;
        for (std::size_t i = 0; i < mix_.Count(); ++i) {
            Tc += z[i] * mix_.components[i].Tc;
            Pc += z[i] * mix_.components[i].Pc;
            om += z[i] * mix_.components[i].omega;
        }
        const double denom = 1.0 - std::log(P / Pc) / (5.373 * (1.0 + om));
        T = denom > 1.0 ? Tc / denom : 0.95 * Tc;
    }
    // g(T) = ln Psat(T) - ln P rises with T. Keep a bracket: Tlo with g < 0
    // and Thi with g > 0 or no converged point (too close to the critical
    // region); Illinois steps inside it, slope steps outside it.
    const double lnP = std::log(P);
    double Tlo = -1.0, glo = 0.0, Thi = 1e300, ghi = NAN;
    std::vector<double> Klo = K, Khi;
    int side = 0;
    // the last converged point, for slopes and pressure guesses
    double Tlast = -1.0, glast = 0.0, slope = 10.0 * mix_.CriticalTemperatureBound() / (T * T);
    std::vector<double> Klast = K;
    for (int it = 0; it < 200; ++it) {
        std::vector<double> Ktry = Klast;
        // The guess moves the last converged pressure along the slope to the new T. Clearing K
        // when there is no pressure makes MixtureSaturationAtT start from its own estimate instead
        // of from half a guess.
        double Ptry = (Tlast > 0.0 && Ktry.size() == mix_.Count()) ? std::exp(lnP + glast + slope * (T - Tlast)) : -1.0;
        if (!(Ptry > 0.0)) Ktry.clear();
        const bool ok = MixtureSaturationAtT(T, z, kind, Ptry, Ktry, w);
        if (ok) {
            const double g = std::log(Ptry) - lnP;
            if (std::fabs(g) < 1e-12) {
                K = Ktry;
                return true;
            }
            if (Tlast > 0.0 && std::fabs(T - Tlast) > 1e-9 * T) {
                const double s2 = (g - glast) / (T - Tlast);
                if (s2 > 0.0) slope = s2;
            }
            Tlast = T, glast = g, Klast = Ktry;
            if (g < 0.0) {
                Tlo = T, glo = g, Klo = Ktry;
                // Illinois rule: when the same end moves twice in a row, the stored residual of
                // the other end is halved. This pulls the next interpolation toward the idle end,
                // which would otherwise stay put and slow convergence.
                if (side == -1 && std::isfinite(ghi)) ghi *= 0.5;
                side = -1;
            } else {
                Thi = T, ghi = g, Khi = Ktry;
                if (side == 1 && Tlo > 0.0) glo *= 0.5;
                side = 1;
            }
        } else {
            // No convergence is taken to mean too hot, so T becomes an upper limit with no
            // residual. NaN in ghi marks it, and interpolation gives way to bisection until a
            // converged point lies above the root.
            Thi = std::min(Thi, T);
            ghi = NAN;
        }
        double Tn;
        if (ok) {
            // A step is limited to 30 K, as the slope is local and a long jump could land beyond
            // the critical region. After a failure the search goes halfway back to the lower end,
            // or down 10 K if there is none.
            Tn = T - std::clamp((std::log(Ptry) - lnP) / slope, -30.0, 30.0);
        } else {
            Tn = (Tlo > 0.0) ? 0.5 * (Tlo + T) : T - 10.0;
        }
        if (Tlo > 0.0 && Thi < 1e299) {
            if (!(Tn > Tlo && Tn < Thi)) {
                Tn = std::isfinite(ghi) ? Tlo - glo * (Thi - Tlo) / (ghi - glo) : 0.5 * (Tlo + Thi);
                if (!(Tn > Tlo && Tn < Thi)) Tn = 0.5 * (Tlo + Thi);
            }
            if (Thi - Tlo < 1e-11 * T) {
                if (!std::isfinite(ghi)) return false;  // the root lies beyond the converged points
                // The bracket has shrunk to rounding level, so the end with the smaller residual
                // is taken. It is solved once more, starting from its K and the target pressure,
                // so that w matches the returned T.
                T = std::fabs(glo) < std::fabs(ghi) ? Tlo : Thi;
                K = std::fabs(glo) < std::fabs(ghi) ? Klo : Khi;
                double Pk = P;
                return MixtureSaturationAtT(T, z, kind, Pk, K, w);
            }
        } else if (Tn >= Thi) {
            Tn = 0.5 * (T + Thi);
        }
        if (!(Tn > 0.0)) return false;
        if (ok && std::fabs(Tn - T) < 1e-13 * T) {
            K = Ktry;
            return std::fabs(std::log(Ptry) - lnP) < 1e-9;
        }
        T = Tn;
    }
    return false;
}

// Splits z at (T, P) by successive substitution: a vapour fraction from the K values, then new K
// values from the fugacity coefficients of both phases. K is the starting guess and is
// overwritten. A beta held at 0 or 1 is a valid result, which lets callers evaluate points at the
// edge of the two-phase region.
bool Equilibrium::TwoPhaseTP(double T, double P, const std::vector<double>& z, std::vector<double>& K,
                             double& beta, std::vector<double>& x, std::vector<double>& y) const {
    const std::size_t n = mix_.Count();
    x.assign(n, 0.0);
    y.assign(n, 0.0);
    std::vector<double> lnL, lnV;
    for (int it = 0; it < 500; ++it) {
        auto rr = [&](double b) {
            double s = 0.0;
            // Rachford-Rice sum, which falls as b rises. For z = 0.5/0.5 and K = 2/0.5 it is 0.25
            // at b = 0 and -0.25 at b = 1, with its root at 0.5; this gives x = 1/3, 2/3 and y =
            // 2/3, 1/3.
            for (std::size_t i = 0; i < n; ++i) s += z[i] * (K[i] - 1.0) / (1.0 + b * (K[i] - 1.0));
            return s;
        };
        const double f0 = rr(0.0), f1 = rr(1.0);
        // A sum that is not positive at b = 0 means that no vapour forms, and one that is not
        // negative at b = 1 that no liquid is left. beta is then held at that end, and normalising
        // x and y makes up for sums that are not one.
        if (f0 <= 0.0)
            beta = 0.0;
        else if (f1 >= 0.0)
            beta = 1.0;
        else if (!Brent(rr, 0.0, 1.0, f0, f1, 1e-15, beta))
            return false;
        for (std::size_t i = 0; i < n; ++i) {
            x[i] = z[i] / (1.0 + beta * (K[i] - 1.0));
            y[i] = K[i] * x[i];
        }
        Normalise(x);
        Normalise(y);
        double Vl, Vv, Vdummy;
        if (!MixVolumes(T, P, x, Vl, Vdummy) || !MixVolumes(T, P, y, Vdummy, Vv)) return false;
        // One root for both phases: the trivial solution, no equilibrium.
        if (std::fabs(Vv - Vl) < 1e-6 * Vv) return false;
        mix_.LnPhiTV(T, Vl, x, lnL);
        mix_.LnPhiTV(T, Vv, y, lnV);
        double dK = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            const double lnK = lnL[i] - lnV[i];
            dK = std::max(dK, std::fabs(lnK - std::log(K[i])));
            K[i] = std::exp(lnK);
        }
        // Converged K values are rejected if the split is a true one and the volumes differ by
        // less than 5 %, as phases this alike are the trivial solution. At beta 0 or 1 this test
        // does not apply.
        if (dK < 1e-11) return !(beta > 0.0 && beta < 1.0 && std::fabs(Vv - Vl) < 0.05 * Vv);
    }
    return false;
}

// Writes an error into r and returns false when T is NaN or outside the range; the other fields
// are left alone. Flashes that find T as a result call it last, so they return their computed
// state along with the error.
bool Equilibrium::CheckTemperature(double T, const std::vector<double>& z, FlashResult& r) const {
    if (!std::isfinite(T) || T < LowestT(z) - 1e-9) {
        r.ierr = 1;
        char buf[160];
        std::snprintf(buf, sizeof buf, "temperature %.6g K below the lower limit %.6g K", T, LowestT(z));
        r.herr = buf;
        return false;
    }
    if (T > HighestT()) {
        r.ierr = 1;
        char buf[160];
        std::snprintf(buf, sizeof buf, "temperature %.6g K above the upper limit %.6g K", T, HighestT());
        r.herr = buf;
        return false;
    }
    return true;
}

// Chooses the quality value that marks a single phase. Supercritical is tested first and overrides
// the phase passed in. For Stable, the real volume is compared with the pseudo-critical one: a
// denser state counts as liquid.
double Equilibrium::SinglePhaseLabel(double T, double P, const std::vector<double>& z, Phase phase) const {
    double Tc, Pc, Dc;
    PseudoCritical(z, Tc, Pc, Dc);
    if (T >= Tc && P >= Pc) return kQualitySupercritical;
    if (phase == Phase::Liquid) return kQualityLiquid;
    if (phase == Phase::Vapour) return kQualityVapour;
    const double v = RootVolume(T, P, z, Phase::Stable);
    return (v < 1.0 / Dc) ? kQualityLiquid : kQualityVapour;
}

FlashResult Equilibrium::SinglePhase(double T, double P, const std::vector<double>& z, Phase phase,
                                     double q) const {
    FlashResult r;
    const double v = RootVolume(T, P, z, phase);
    if (!(v > 0.0)) {
        r.ierr = 1;
        r.herr = "no density root at the given temperature and pressure";
        return r;
    }
    const PhaseState st = mix_.StateTV(T, v, z);
    r.T = T;
    r.P = P;
    r.D = r.Dl = r.Dv = st.D;
    r.q = q;
    r.x = r.y = z;
    r.e = st.e;
    r.h = st.h;
    r.s = st.s;
    r.cv = st.cv;
    r.cp = st.cp;
    r.w = st.w;
    return r;
}

FlashResult Equilibrium::TwoPhase(double T, double P, double beta, const std::vector<double>& x,
                                  const std::vector<double>& y) const {
    FlashResult r;
    const double vl = RootVolume(T, P, x, Phase::Liquid);
    const double vv = RootVolume(T, P, y, Phase::Vapour);
    const PhaseState L = mix_.StateTV(T, vl, x);
    const PhaseState V = mix_.StateTV(T, vv, y);
    r.T = T;
    r.P = P;
    r.q = beta;
    r.x = x;
    r.y = y;
    r.Dl = L.D;
    r.Dv = V.D;
    r.D = 1.0 / ((1.0 - beta) * vl + beta * vv);
    r.e = (1.0 - beta) * L.e + beta * V.e;
    r.h = (1.0 - beta) * L.h + beta * V.h;
    r.s = (1.0 - beta) * L.s + beta * V.s;
    // At the ends a single saturated phase is present and its heat capacities and speed of sound
    // apply. In between they have no mixed value, so the marker is stored and callers must not
    // compute with it.
    if (beta <= 0.0) {
        r.cv = L.cv, r.cp = L.cp, r.w = L.w;
    } else if (beta >= 1.0) {
        r.cv = V.cv, r.cp = V.cp, r.w = V.w;
    } else {
        r.cv = r.cp = r.w = kTwoPhaseUndefined;
    }
    return r;
}

namespace {
// Two-phase state of a blend whose glide is too small to resolve: the lever
// rule between its bubble and dew states, compositions interpolated.
FlashResult LeverRule(double T, double P, double beta, const PhaseState& L, const PhaseState& V,
                      const std::vector<double>& z, const std::vector<double>& incipientVapour,
                      const std::vector<double>& incipientLiquid) {
    FlashResult r;
    r.T = T;
    r.P = P;
    r.q = beta;
    r.Dl = L.D;
    r.Dv = V.D;
    r.D = 1.0 / ((1.0 - beta) / L.D + beta / V.D);
    r.e = (1.0 - beta) * L.e + beta * V.e;
    r.h = (1.0 - beta) * L.h + beta * V.h;
    r.s = (1.0 - beta) * L.s + beta * V.s;
    r.cv = r.cp = r.w = kTwoPhaseUndefined;
    r.x.resize(z.size());
    r.y.resize(z.size());
    for (std::size_t i = 0; i < z.size(); ++i) {
        // At beta = 0 the liquid is z and the vapour is the bubble point's incipient phase; at
        // beta = 1 the vapour is z and the liquid is the dew point's. The linear blend matches the
        // exact compositions at both ends.
        r.x[i] = (1.0 - beta) * z[i] + beta * incipientLiquid[i];
        r.y[i] = (1.0 - beta) * incipientVapour[i] + beta * z[i];
    }
    return r;
}
// Below this glide the bubble and dew temperatures are so close that interpolating K by (T -
// Tb)/(Td - Tb) and searching T between them would amplify rounding. The flashes at given T make
// the same decision by a relative pressure difference of 1e-4.
constexpr double kTinyGlide = 0.02;  // K
}  // namespace

// Public saturation at T with real densities. kind has no effect for a pure fluid, whose bubble
// and dew points coincide. For a blend, r.x and r.y hold the given composition on its own side and
// the incipient phase on the other.
bool Equilibrium::SaturationAtT(double T, const std::vector<double>& z, int kind, SaturationResult& r,
                                std::string& err) const {
    FlashResult check;
    if (!CheckTemperature(T, z, check)) {
        err = check.herr;
        return false;
    }
    r.T = T;
    if (mix_.Count() == 1) {
        const PureFluid& f = mix_.components[0];
        double P, Vl, Vv;
        if (!PureSaturationAtT(T, P, Vl, Vv)) {
            err = (T > f.Tc) ? "temperature above the critical temperature" : "saturation did not converge";
            return false;
        }
        double c, dc, d2c;
        f.Translation(T, c, dc, d2c);
        r.P = P;
        r.Dl = 1.0 / (Vl - c);
        r.Dv = 1.0 / (Vv - c);
        r.x = r.y = z;
        return true;
    }
    // A negative P with an empty K asks for a solution without a guess, which is the case that the
    // store of fresh points serves.
    double P = -1.0;
    std::vector<double> K, w;
    if (!MixtureSaturationAtT(T, z, kind, P, K, w)) {
        err = "bubble or dew point did not converge (near or above the critical point)";
        return false;
    }
    r.P = P;
    if (kind == 1) {
        r.x = z;
        r.y = w;
    } else {
        r.x = w;
        r.y = z;
    }
    r.Dl = 1.0 / RootVolume(T, P, r.x, Phase::Liquid);
    r.Dv = 1.0 / RootVolume(T, P, r.y, Phase::Vapour);
    return true;
}

bool Equilibrium::SaturationAtP(double P, const std::vector<double>& z, int kind, SaturationResult& r,
                                std::string& err) const {
    if (!(P > 0.0)) {
        err = "pressure must be positive";
        return false;
    }
    double T = -1.0;
    if (mix_.Count() == 1) {
        const PureFluid& f = mix_.components[0];
        double Vl, Vv;
        if (P >= f.Pc) {
            err = "pressure at or above the critical pressure";
            return false;
        }
        if (!PureSaturationAtP(P, T, Vl, Vv)) {
            err = "saturation temperature did not converge";
            return false;
        }
        // The temperature is a result here, so its range is checked after the solution and not
        // before. r is filled only once the check has passed.
        FlashResult check;
        if (!CheckTemperature(T, z, check)) {
            err = check.herr;
            return false;
        }
        double c, dc, d2c;
        f.Translation(T, c, dc, d2c);
        r.T = T;
        r.P = P;
        r.Dl = 1.0 / (Vl - c);
        r.Dv = 1.0 / (Vv - c);
        r.x = r.y = z;
        return true;
    }
    std::vector<double> K, w;
    if (!MixtureSaturationAtP(P, z, kind, T, K, w)) {
        err = "bubble or dew temperature did not converge (near or above the critical point)";
        return false;
    }
    FlashResult check;
    if (!CheckTemperature(T, z, check)) {
        err = check.herr;
        return false;
    }
    r.T = T;
    r.P = P;
    if (kind == 1) {
        r.x = z;
        r.y = w;
    } else {
        r.x = w;
        r.y = z;
    }
    r.Dl = 1.0 / RootVolume(T, P, r.x, Phase::Liquid);
    r.Dv = 1.0 / RootVolume(T, P, r.y, Phase::Vapour);
    return true;
}

// Flash at T and P. A pure fluid takes the root with the lower fugacity. A blend is compared with
// its bubble and dew pressures: above the first it is liquid, below the second vapour, and between
// them it is split. If either pressure cannot be found, the state is treated as one phase.
FlashResult Equilibrium::FlashTP(double T, double P, const std::vector<double>& z) const {
    FlashResult r;
    if (!CheckTemperature(T, z, r)) return r;
    if (!(P > 0.0)) {
        r.ierr = 1;
        r.herr = "pressure must be positive";
        return r;
    }
    if (mix_.Count() == 1) {
        double Vl, Vv;
        if (!PureRoots(T, P, Vl, Vv)) {
            r.ierr = 1;
            r.herr = "no density root";
            return r;
        }
        const PureFluid& f = mix_.components[0];
        const Params p = PureParams(f, T);
        Phase phase = Phase::Stable;
        if (Vl != Vv) phase = f.LnPhi(T, P, Vl, p.a) <= f.LnPhi(T, P, Vv, p.a) ? Phase::Liquid : Phase::Vapour;
        return SinglePhase(T, P, z, phase, SinglePhaseLabel(T, P, z, phase));
    }
    double Pb = -1.0, Pd = -1.0;
    std::vector<double> Kb, Kd, wb, wd;
    const bool okB = MixtureSaturationAtT(T, z, 1, Pb, Kb, wb);
    const bool okD = okB && MixtureSaturationAtT(T, z, 2, Pd, Kd, wd);
    if (!okB || !okD) return SinglePhase(T, P, z, Phase::Stable, SinglePhaseLabel(T, P, z, Phase::Stable));
    if (P >= Pb) return SinglePhase(T, P, z, Phase::Liquid, kQualityLiquid);
    if (P <= Pd) return SinglePhase(T, P, z, Phase::Vapour, kQualityVapour);
    const std::size_t n = mix_.Count();
    std::vector<double> K(n), x, y;
    const double w = (std::log(P) - std::log(Pd)) / (std::log(Pb) - std::log(Pd));
    // ln K is interpolated linearly in ln P between the dew point (w = 0) and the bubble point (w
    // = 1). These K values are close to the answer, which keeps the substitution away from the
    // trivial solution.
    for (std::size_t i = 0; i < n; ++i) K[i] = std::exp((1.0 - w) * std::log(Kd[i]) + w * std::log(Kb[i]));
    double beta;
    if (!TwoPhaseTP(T, P, z, K, beta, x, y)) {
        r.ierr = 1;
        r.herr = "two-phase flash did not converge";
        return r;
    }
    return TwoPhase(T, P, beta, x, y);
}

// Finds T on one phase branch at fixed P, where enthalpy and entropy rise with T. cp, or cp/T for
// entropy, is the derivative, so Newton needs no differences. The target must lie between the
// values at Tlo and Thi; otherwise it returns false, which callers report as out of range.
bool Equilibrium::SolveTOnBranch(double P, double target, bool entropy, const std::vector<double>& z,
                                 Phase phase, double Tlo, double Thi, double& T) const {
    auto eval = [&](double t, double& d) {
        const PhaseState st = PhaseAt(t, P, z, phase);
        d = entropy ? st.cp / t : st.cp;
        return (entropy ? st.s : st.h) - target;
    };
    double dlo, dhi;
    double flo = eval(Tlo, dlo), fhi = eval(Thi, dhi);
    if (!std::isfinite(flo) || !std::isfinite(fhi)) return false;
    if (flo > 0.0 || fhi < 0.0) return false;
    T = Tlo + (Thi - Tlo) * (-flo) / (fhi - flo);
    double prevF = std::max(std::fabs(flo), std::fabs(fhi));
    // Residuals are judged against the larger end residual, since enthalpies and entropies depend
    // on a reference state and may pass through zero.
    const double scale = std::max(std::fabs(flo), std::fabs(fhi));
    for (int it = 0; it < 300; ++it) {
        double d;
        const double f = eval(T, d);
        if (!std::isfinite(f)) return false;
        if (std::fabs(f) <= 1e-13 * scale) return true;
        if (f > 0.0)
            Thi = T;
        else
            Tlo = T;
        // Newton inside the bracket while it converges; bisection when a step
        // fails to halve the residual (Newton can cycle across a steep rise).
        double Tn = (d > 0.0 && std::isfinite(d) && std::fabs(f) < 0.5 * prevF) ? T - f / d : 0.5 * (Tlo + Thi);
        if (!(Tn > Tlo && Tn < Thi)) Tn = 0.5 * (Tlo + Thi);
        prevF = std::fabs(f);
        if (std::fabs(Tn - T) < 1e-12 * T || Thi - Tlo < 1e-12 * T) {
            T = Tn;
            double dd;
            return std::fabs(eval(T, dd)) <= 1e-8 * scale;
        }
        T = Tn;
    }
    return false;
}

// Common flash for enthalpy and entropy at P. The target is compared with the saturated liquid and
// vapour values: outside them T is sought on that branch, between them the state is two-phase.
// Without a saturation at P, the stable root is followed over the whole temperature range.
FlashResult Equilibrium::FlashPX(double P, double target, bool entropy, const std::vector<double>& z) const {
    FlashResult r;
    if (!(P > 0.0)) {
        r.ierr = 1;
        r.herr = "pressure must be positive";
        return r;
    }
    auto prop = [&](const PhaseState& st) { return entropy ? st.s : st.h; };
    // Starting slightly under the lowest temperature keeps a target right at the limit inside the
    // bracket. singleOn checks the temperature it finds against the real limits.
    const double Tlo = LowestT(z) - 1e-7;
    const double Thi = HighestT();
    auto singleOn = [&](Phase phase, double a, double b, double label) {
        double T;
        if (!SolveTOnBranch(P, target, entropy, z, phase, a, b, T)) {
            FlashResult bad;
            bad.ierr = 1;
            bad.herr = entropy ? "no temperature with this entropy in the fluid's range"
                               : "no temperature with this enthalpy in the fluid's range";
            return bad;
        }
        // A label below -1e5 is a request, made by passing -1e9, to work the label out from the
        // state found. Callers that know the branch pass its quality value directly.
        FlashResult out = SinglePhase(T, P, z, phase, label < -1e5 ? SinglePhaseLabel(T, P, z, phase) : label);
        if (out.ierr == 0) CheckTemperature(T, z, out);
        return out;
    };
    if (mix_.Count() == 1) {
        const PureFluid& f = mix_.components[0];
        double Ts, Vl, Vv;
        if (P < f.Pc && PureSaturationAtP(P, Ts, Vl, Vv)) {
            double c, dc, d2c;
            f.Translation(Ts, c, dc, d2c);
            const PhaseState L = mix_.StateTV(Ts, Vl - c, z);
            const PhaseState V = mix_.StateTV(Ts, Vv - c, z);
            if (target < prop(L)) return singleOn(Phase::Liquid, Tlo, Ts, kQualityLiquid);
            if (target > prop(V)) return singleOn(Phase::Vapour, Ts, Thi, kQualityVapour);
            if (!CheckTemperature(Ts, z, r)) return r;
            const double q = (target - prop(L)) / (prop(V) - prop(L));
            r.T = Ts;
            r.P = P;
            r.q = q;
            r.x = r.y = z;
            r.Dl = L.D;
            r.Dv = V.D;
            r.D = 1.0 / ((1.0 - q) / L.D + q / V.D);
            r.e = (1.0 - q) * L.e + q * V.e;
            r.h = (1.0 - q) * L.h + q * V.h;
            r.s = (1.0 - q) * L.s + q * V.s;
            r.cv = r.cp = r.w = kTwoPhaseUndefined;
            return r;
        }
        return singleOn(Phase::Stable, Tlo, Thi, -1e9);
    }
    double Tb = -1.0, Td = -1.0;
    std::vector<double> Kb, Kd, wb, wd;
    const bool okB = MixtureSaturationAtP(P, z, 1, Tb, Kb, wb);
    const bool okD = okB && MixtureSaturationAtP(P, z, 2, Td, Kd, wd);
    if (!okB || !okD || !(Td > Tb)) return singleOn(Phase::Stable, Tlo, Thi, -1e9);
    const PhaseState L = PhaseAt(Tb, P, z, Phase::Liquid);
    const PhaseState V = PhaseAt(Td, P, z, Phase::Vapour);
    if (target <= prop(L)) return singleOn(Phase::Liquid, Tlo, Tb, kQualityLiquid);
    if (target >= prop(V)) return singleOn(Phase::Vapour, Td, Thi, kQualityVapour);
    if (Td - Tb < kTinyGlide) {
        const double beta = (target - prop(L)) / (prop(V) - prop(L));
        r = LeverRule(Tb + beta * (Td - Tb), P, beta, L, V, z, wb, wd);
        CheckTemperature(r.T, z, r);
        return r;
    }
    const std::size_t n = mix_.Count();
    std::vector<double> K(n), x, y, lnKb(n), lnKd(n);
    for (std::size_t i = 0; i < n; ++i) {
        lnKb[i] = std::log(Kb[i]);
        lnKd[i] = std::log(Kd[i]);
    }
    double beta = 0.0;
    bool failed = false;
    auto f = [&](double T) {
        const double w = (T - Tb) / (Td - Tb);
        for (std::size_t i = 0; i < n; ++i) K[i] = std::exp((1.0 - w) * lnKb[i] + w * lnKd[i]);
        if (!TwoPhaseTP(T, P, z, K, beta, x, y)) {
            // Returning 0 makes Brent stop at once, as it takes this for a root; the flag then
            // tells the caller to report a failure. It has to be tested together with Brent's
            // result.
            failed = true;
            return 0.0;
        }
        const FlashResult tp = TwoPhase(T, P, beta, x, y);
        return (entropy ? tp.s : tp.h) - target;
    };
    double T;
    // The end residuals come from the saturated states already at hand, so the split is not
    // evaluated exactly at the bubble and dew points, where one phase vanishes.
    if (!Brent(f, Tb, Td, prop(L) - target, prop(V) - target, 1e-10, T) || failed) {
        r.ierr = 1;
        r.herr = "two-phase flash did not converge";
        return r;
    }
    // Brent's root need not be the point it evaluated last, so the split is run again to bring
    // beta, x and y into line with the returned T.
    f(T);
    r = TwoPhase(T, P, beta, x, y);
    CheckTemperature(T, z, r);
    return r;
}

FlashResult Equilibrium::FlashPH(double P, double h, const std::vector<double>& z) const {
    return FlashPX(P, h, false, z);
}

FlashResult Equilibrium::FlashPS(double P, double s, const std::vector<double>& z) const {
    return FlashPX(P, s, true, z);
}

FlashResult Equilibrium::FlashPQ(double P, double q, const std::vector<double>& z) const {
    FlashResult r;
    if (RefuseQuality(q, r)) return r;
    if (mix_.Count() == 1) {
        SaturationResult s;
        std::string err;
        if (!SaturationAtP(P, z, 1, s, err)) {
            r.ierr = 1;
            r.herr = err;
            return r;
        }
        const PhaseState L = mix_.StateTV(s.T, 1.0 / s.Dl, z);
        const PhaseState V = mix_.StateTV(s.T, 1.0 / s.Dv, z);
        r.T = s.T;
        r.P = P;
        r.q = q;
        r.x = r.y = z;
        r.Dl = s.Dl;
        r.Dv = s.Dv;
        r.D = 1.0 / ((1.0 - q) / s.Dl + q / s.Dv);
        r.e = (1.0 - q) * L.e + q * V.e;
        r.h = (1.0 - q) * L.h + q * V.h;
        r.s = (1.0 - q) * L.s + q * V.s;
        const PhaseState& B = (q <= 0.0) ? L : V;
        if (q <= 0.0 || q >= 1.0)
            r.cv = B.cv, r.cp = B.cp, r.w = B.w;
        else
            r.cv = r.cp = r.w = kTwoPhaseUndefined;
        return r;
    }
    // The flash repeated with the bubble and dew points it was made from.
    if (lastPQ_.P == P && lastPQ_.q == q && lastPQ_.serial == mixSatPSerial_ && lastPQ_.z == z) return lastPQ_.r;
    r = MixturePQ(P, q, z);
    // The counter is read after MixturePQ, which may itself advance it. Taken earlier, the stored
    // value would be out of date at once and the entry would not match.
    lastPQ_ = {P, q, mixSatPSerial_, z, r};
    return r;
}

// Finds the temperature at which a blend at P has vapour fraction q. At q = 0 and q = 1 the
// saturation results are used directly, a tiny glide uses the lever rule, and otherwise T is
// searched between the bubble and dew temperatures.
FlashResult Equilibrium::MixturePQ(double P, double q, const std::vector<double>& z) const {
    FlashResult r;
    double Tb = -1.0, Td = -1.0;
    std::vector<double> Kb, Kd, wb, wd;
    if (!MixtureSaturationAtP(P, z, 1, Tb, Kb, wb) || !MixtureSaturationAtP(P, z, 2, Td, Kd, wd)) {
        r.ierr = 1;
        r.herr = "bubble or dew temperature did not converge (near or above the critical point)";
        return r;
    }
    if (q <= 0.0) {
        r = TwoPhase(Tb, P, 0.0, z, wb);
    } else if (q >= 1.0) {
        r = TwoPhase(Td, P, 1.0, wd, z);
    } else if (Td - Tb < kTinyGlide) {
        r = LeverRule(Tb + q * (Td - Tb), P, q, PhaseAt(Tb, P, z, Phase::Liquid), PhaseAt(Td, P, z, Phase::Vapour), z,
                      wb, wd);
    } else {
        const std::size_t n = mix_.Count();
        std::vector<double> K(n), x, y;
        double beta = 0.0;
        bool failed = false;
        auto f = [&](double T) {
            const double w = (T - Tb) / (Td - Tb);
            for (std::size_t i = 0; i < n; ++i)
                K[i] = std::exp((1.0 - w) * std::log(Kb[i]) + w * std::log(Kd[i]));
            if (!TwoPhaseTP(T, P, z, K, beta, x, y)) failed = true;
            return beta - q;
        };
        double T;
        // beta grows from 0 at Tb to 1 at Td, so the end residuals are -q and 1 - q without
        // evaluating a split there.
        if (!Brent(f, Tb, Td, -q, 1.0 - q, 1e-11, T) || failed) {
            r.ierr = 1;
            r.herr = "two-phase flash did not converge";
            return r;
        }
        f(T);
        r = TwoPhase(T, P, q, x, y);
    }
    CheckTemperature(r.T, z, r);
    return r;
}

FlashResult Equilibrium::FlashTQ(double T, double q, const std::vector<double>& z) const {
    FlashResult r;
    if (RefuseQuality(q, r)) return r;
    if (!CheckTemperature(T, z, r)) return r;
    if (mix_.Count() == 1) {
        SaturationResult s;
        std::string err;
        if (!SaturationAtT(T, z, 1, s, err)) {
            r.ierr = 1;
            r.herr = err;
            return r;
        }
        const PhaseState L = mix_.StateTV(T, 1.0 / s.Dl, z);
        const PhaseState V = mix_.StateTV(T, 1.0 / s.Dv, z);
        r.T = T;
        r.P = s.P;
        r.q = q;
        r.x = r.y = z;
        r.Dl = s.Dl;
        r.Dv = s.Dv;
        r.D = 1.0 / ((1.0 - q) / s.Dl + q / s.Dv);
        r.e = (1.0 - q) * L.e + q * V.e;
        r.h = (1.0 - q) * L.h + q * V.h;
        r.s = (1.0 - q) * L.s + q * V.s;
        const PhaseState& B = (q <= 0.0) ? L : V;
        if (q <= 0.0 || q >= 1.0)
            r.cv = B.cv, r.cp = B.cp, r.w = B.w;
        else
            r.cv = r.cp = r.w = kTwoPhaseUndefined;
        return r;
    }
    double Pb = -1.0, Pd = -1.0;
    std::vector<double> Kb, Kd, wb, wd;
    if (!MixtureSaturationAtT(T, z, 1, Pb, Kb, wb) || !MixtureSaturationAtT(T, z, 2, Pd, Kd, wd)) {
        r.ierr = 1;
        r.herr = "bubble or dew point did not converge (near or above the critical point)";
        return r;
    }
    if (q <= 0.0) return TwoPhase(T, Pb, 0.0, z, wb);
    if (q >= 1.0) return TwoPhase(T, Pd, 1.0, wd, z);
    // Bubble and dew pressures within 0.01 % leave too little room for a search in ln P. The lever
    // rule then moves linearly from Pb at q = 0 to Pd at q = 1.
    if (Pb - Pd < 1e-4 * Pb)
        return LeverRule(T, Pb + q * (Pd - Pb), q, PhaseAt(T, Pb, z, Phase::Liquid), PhaseAt(T, Pd, z, Phase::Vapour), z,
                         wb, wd);
    const std::size_t n = mix_.Count();
    std::vector<double> K(n), x, y;
    double beta = 0.0;
    bool failed = false;
    const double ld = std::log(Pd), lb = std::log(Pb);
    auto f = [&](double lnP) {
        const double w = (lnP - ld) / (lb - ld);
        for (std::size_t i = 0; i < n; ++i) K[i] = std::exp((1.0 - w) * std::log(Kd[i]) + w * std::log(Kb[i]));
        if (!TwoPhaseTP(T, std::exp(lnP), z, K, beta, x, y)) failed = true;
        return beta - q;
    };
    double lnP;
    // The search runs from dew to bubble in ln P. At the dew end beta = 1 gives 1 - q and at the
    // bubble end beta = 0 gives -q, so the signs are the reverse of those in the search over T.
    if (!Brent(f, ld, lb, 1.0 - q, -q, 1e-13, lnP) || failed) {
        r.ierr = 1;
        r.herr = "two-phase flash did not converge";
        return r;
    }
    f(lnP);
    return TwoPhase(T, std::exp(lnP), q, x, y);
}

// Flash at T and density. Densities beyond the saturated liquid or below the saturated vapour are
// evaluated directly from the equation; those between are split so that the phase volumes add up
// to v. Without saturation at T the state is evaluated as one phase.
FlashResult Equilibrium::FlashTD(double T, double D, const std::vector<double>& z) const {
    FlashResult r;
    if (!CheckTemperature(T, z, r)) return r;
    if (!(D > 0.0)) {
        r.ierr = 1;
        r.herr = "density must be positive";
        return r;
    }
    const double v = 1.0 / D;
    auto direct = [&](double label) {
        FlashResult out;
        const Params p = mix_.MixParams(T, z);
        // The untranslated volume v + c must exceed the co-volume b, where the pressure has its
        // pole. This fixes the highest density the equation can represent at T.
        if (!(v + p.c > p.b)) {
            out.ierr = 1;
            out.herr = "density above the equation's limit";
            return out;
        }
        const PhaseState st = mix_.StateTV(T, v, z);
        out.T = T;
        out.P = st.P;
        out.D = out.Dl = out.Dv = D;
        out.x = out.y = z;
        out.q = label;
        out.e = st.e, out.h = st.h, out.s = st.s, out.cv = st.cv, out.cp = st.cp, out.w = st.w;
        if (!(st.P > 0.0)) {
            out.ierr = 1;
            out.herr = "no stable state at this temperature and density";
        }
        return out;
    };
    SaturationResult b, d;
    std::string err;
    const bool okB = SaturationAtT(T, z, 1, b, err);
    const bool okD = okB && SaturationAtT(T, z, 2, d, err);
    if (!okB || !okD) {
        // The label passed here is provisional, because the pressure that decides it is known only
        // after the evaluation. It is then replaced by supercritical, liquid or vapour from the
        // pseudo-critical point.
        FlashResult out = direct(kQualitySupercritical);
        if (out.ierr == 0) {
            double Tc, Pc, Dc;
            PseudoCritical(z, Tc, Pc, Dc);
            out.q = (T >= Tc && out.P >= Pc) ? kQualitySupercritical : (D > Dc ? kQualityLiquid : kQualityVapour);
        }
        return out;
    }
    if (D >= b.Dl) return direct(kQualityLiquid);
    if (D <= d.Dv) return direct(kQualityVapour);
    if (mix_.Count() == 1) {
        // The quality follows from volumes: with saturated volumes of 0.1 and 2.1 L/mol and v =
        // 0.6, q = 0.5/2.0 = 0.25. FlashTQ then builds the state from the same cached saturation.
        const double q = (v - 1.0 / b.Dl) / (1.0 / b.Dv - 1.0 / b.Dl);
        return FlashTQ(T, q, z);
    }
    if (b.P - d.P < 1e-4 * b.P) {
        const double vl = 1.0 / b.Dl, vv = 1.0 / d.Dv;
        const double beta = (v - vl) / (vv - vl);
        return LeverRule(T, b.P + beta * (d.P - b.P), beta, PhaseAt(T, b.P, z, Phase::Liquid),
                         PhaseAt(T, d.P, z, Phase::Vapour), z, b.y, d.x);
    }
    const std::size_t n = mix_.Count();
    std::vector<double> K(n), x, y, Kb(n), Kd(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The saturation results carry compositions, not K values, so K = y/x is rebuilt: at the
        // bubble point the liquid is z, at the dew point the vapour is z.
        Kb[i] = b.y[i] / z[i];
        Kd[i] = z[i] / d.x[i];
    }
    double beta = 0.0;
    bool failed = false;
    const double ld = std::log(d.P), lb = std::log(b.P);
    auto f = [&](double lnP) {
        const double w = (lnP - ld) / (lb - ld);
        for (std::size_t i = 0; i < n; ++i) K[i] = std::exp((1.0 - w) * std::log(Kd[i]) + w * std::log(Kb[i]));
        const double P = std::exp(lnP);
        if (!TwoPhaseTP(T, P, z, K, beta, x, y)) failed = true;
        const double vl = RootVolume(T, P, x, Phase::Liquid);
        const double vv = RootVolume(T, P, y, Phase::Vapour);
        return (1.0 - beta) * vl + beta * vv - v;
    };
    double lnP;
    // The mixture's volume is 1/Dv at the dew end and 1/Dl at the bubble end. With D strictly
    // between the two densities the residuals have opposite signs, which Brent needs.
    if (!Brent(f, ld, lb, 1.0 / d.Dv - v, 1.0 / b.Dl - v, 1e-13, lnP) || failed) {
        r.ierr = 1;
        r.herr = "two-phase flash did not converge";
        return r;
    }
    f(lnP);
    return TwoPhase(T, std::exp(lnP), beta, x, y);
}

// Real density of the requested phase. Where a single root exists, it is returned whichever phase
// was asked for, so success does not prove that the phase exists at (T, P). D is left unchanged on
// failure.
bool Equilibrium::DensityTP(double T, double P, const std::vector<double>& z, Phase phase, double& D,
                            std::string& err) const {
    FlashResult check;
    if (!CheckTemperature(T, z, check)) {
        err = check.herr;
        return false;
    }
    if (!(P > 0.0)) {
        err = "pressure must be positive";
        return false;
    }
    const double v = RootVolume(T, P, z, phase);
    if (!(v > 0.0)) {
        err = "no density root";
        return false;
    }
    D = 1.0 / v;
    return true;
}

// Exact critical constants for a pure fluid. For a blend it gives the critical point of a pure
// Peng-Robinson fluid with the blend's a and b, without the residual corrections. It serves to
// label states, not to locate the true mixture critical point.
void Equilibrium::PseudoCritical(const std::vector<double>& z, double& Tc, double& Pc, double& Dc) const {
    if (mix_.Count() == 1) {
        const PureFluid& f = mix_.components[0];
        Tc = f.Tc;
        Pc = f.Pc;
        double c, dc, d2c;
        f.Translation(Tc, c, dc, d2c);
        Dc = 1.0 / (CriticalCompressibility() * kGasConstant * Tc / Pc - c);
        return;
    }
    // The one-fluid mixture behaves as a pure fluid whose a(Tc)/(b R Tc)
    // equals that of PR's critical point.
    const double ratio = OmegaA() / OmegaB();
    auto g = [&](double T) {
        const Params p = mix_.MixParams(T, z);
        return p.a / (p.b * kGasConstant * T) - ratio;
    };
    // The bracket runs from half the lowest component Tc to one and a half times the highest. a/(b
    // R T) falls with T, so a blend's root normally lies inside; if not, the mole-fraction mean of
    // Tc is used.
    double lo = 1e300, hi = 0.0;
    for (const auto& c : mix_.components) {
        lo = std::min(lo, c.Tc);
        hi = std::max(hi, c.Tc);
    }
    lo *= 0.5;
    hi *= 1.5;
    double T = 0.0;
    if (!Brent(g, lo, hi, g(lo), g(hi), 1e-10, T)) {
        T = 0.0;
        for (std::size_t i = 0; i < mix_.Count(); ++i) T += z[i] * mix_.components[i].Tc;
    }
    const Params p = mix_.MixParams(T, z);
    Tc = T;
    // Inverts b = OmegaB R Tc/Pc for the pressure. The critical volume follows from the critical
    // compressibility, and subtracting the translation makes the density comparable with real
    // densities.
    Pc = OmegaB() * kGasConstant * T / p.b;
    Dc = 1.0 / (CriticalCompressibility() * kGasConstant * Tc / Pc - p.c);
}

}  // namespace rplib
