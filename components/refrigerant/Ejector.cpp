/*
 * Closes a two-inlet merger with a flow-weighted pressure relation whose ratio K is held fixed
 * while the equations are solved. After a solve, UpdateModel recomputes K from a nozzle, mixing
 * and diffuser model, and returns 1 until K settles, 0 when it has, or -1 on failure. Ejector001
 * takes the flows from the solved records and checks the motive flow against what its nozzle can
 * pass; Ejector002 computes both flows itself and writes them back as fixed values. Records are in
 * English units, while the model works in kPa, J/kg and kg/s, so enthalpy and half the squared
 * velocity add directly.
 */
#include "components/refrigerant/Ejector.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>

#include "components/SecondLaw.h"
#include "components/refrigerant/EnglishFluid.h"
#include "components/refrigerant/RefrigerantUnits.h"
#include "properties/fluids/RefrPropBase001.h"

using namespace refrigerant;

// ---- Ejector001: equations --------------------------------------------------------

Ejector001::Ejector001()
{
    TypeID = kTypeNumber;
    UseRecords(10, 6, 4);
    struct Row {
        const char* key;
        const char* description;
    };
    const Row rows[] = {
        {"FLOWAREA_MOT", "motive port exit area, [ft^2]"},
        {"FLOWAREA_SUC", "suction port exit area, [ft^2]"},
        {"FLOWAREA_OUT", "leaving port exit area, [ft^2]"},
        {"ISEN_ETA_THROTT", "throttling nozzle efficiency, [-]"},
        {"ISEN_ETA_SUC", "suction nozzle efficiency, [-]"},
        {"ISEN_ETA_MIX", "mixing efficiency, [-]"},
    };
    for (int i = 0; i < 6; ++i) params_[static_cast<std::size_t>(i)].Define('d', kNoUnit, rows[i].key, rows[i].description);
    // The lower bound is open because the outlet may lie below the suction pressure, which makes
    // DP negative.
    DefineVariable(Dp, kPsid, "DP", "pressure difference from outlet to suction side", true, -1e20);
    // The jet-area correction of the hypothetical throat; only Ejector002
    // names it, the storage holds its default for both.
    params_[AREAR].Value = 1.0;
    // K is a reduced variable and stays fixed during a solve; only the update step changes it.
    LetReducedRecords(reduced_);
    PressureRatio.SetFixed(true);
}

int Ejector001::LetCoefficients()
{
    if (!CheckPositive("Ejector001::LetCoefficients",
                       {FLOWAREA_MOT, FLOWAREA_SUC, FLOWAREA_OUT, ISEN_ETA_THROTT, ISEN_ETA_SUC, ISEN_ETA_MIX}))
        return -1;
    // Starting value for the first solve, before the model has produced a ratio.
    PressureRatio.Value = 0.5;
    PressureRatio.SetFixed(true);
    return 0;
}

// Goes through the whole list before answering, so one run logs every bad parameter. The
// comparison is false for NaN, and the finite test also rejects infinity.
bool Ejector001::CheckPositive(const char* where, std::initializer_list<int> params)
{
    bool ok = true;
    for (int i : params) {
        const Parameter& p = params_[static_cast<std::size_t>(i)];
        if (p.Value > 0.0 && std::isfinite(p.Value)) continue;
        GetLog().RaiseError(where, p.Key + " is unset or not positive");
        ok = false;
    }
    return ok;
}

// Places the suction pressure below the outlet by a tenth of the motive-to-outlet difference: P1 =
// 300 and Pout = 100 give a DP of 20 and P2 = 80, which already satisfies the DP equation.
int Ejector001::SelfGuess()
{
    MergerMrH002::SelfGuess();
    if (Known(V(P1)) && Known(V(Pout))) {
        const double b = (V(P1).Value - V(Pout).Value) * 0.1;
        V(P2).SetGuess(V(Pout).Value - b);
        V(Dp).SetGuess(b);
    }
    return 0;
}

// In reduced mode the two pressure equations are solved directly: Pout is the flow-weighted inlet
// pressure divided by K, and DP follows. Equal flows at 300 and 100 psia with K = 2 give Pout =
// 100. Outside that mode the residuals do this work.
int Ejector001::Calculate()
{
    MergerMrH002::Calculate();
    if (!ReducedMode) return 0;
    // With no flow the plain mean of the inlet pressures stands for the mean.
    const double p = MixedValue(V(M1).Value, V(P1).Value, V(M2).Value, V(P2).Value) / PressureRatio.Value;
    SetDirectOutput(V(Pout), p);
    SetDirectOutput(V(Dp), p - V(P2).Value);
    return 0;
}

int Ejector001::CalcResiduals()
{
    MergerMrH002::CalcResiduals();
    const double m1 = V(M1).Value, m2 = V(M2).Value;
    const double K = PressureRatio.Value;
    // Multiplied through by the total flow, so the row needs no division and stays finite when
    // both flows are zero.
    Residual[2] = m1 * V(P1).Value + m2 * V(P2).Value - (m2 + m1) * K * V(Pout).Value;
    Residual[3] = V(Pout).Value - V(Dp).Value - V(P2).Value;
    return 0;
}

// Appends two rows after those of the base, matching Residual[2] and Residual[3]. K gets no
// partial since it is constant within a solve.
int Ejector001::GetPartials(PartialMatrix& partials)
{
    MergerMrH002::GetPartials(partials);
    const double m1 = V(M1).Value, m2 = V(M2).Value;
    const double K = PressureRatio.Value;
    const double p = V(Pout).Value;
    partials.SetPartial(V(Pout).CurrentIndex, -(m2 + m1) * K);
    // The outlet term carries m1 + m2, so each flow's derivative is its own inlet pressure less K
    // times the outlet pressure.
    partials.SetPartial(V(M1).CurrentIndex, V(P1).Value - K * p);
    partials.SetPartial(V(M2).CurrentIndex, V(P2).Value - K * p);
    partials.SetPartial(V(P1).CurrentIndex, m1);
    partials.SetPartial(V(P2).CurrentIndex, m2);
    partials.NextEquation();
    partials.SetPartial(V(Dp).CurrentIndex, -1.0);
    partials.SetPartial(V(Pout).CurrentIndex, 1.0);
    partials.SetPartial(V(P2).CurrentIndex, -1.0);
    partials.NextEquation();
    return 0;
}

// Compares the entropy carried in and out at the solved state; it works from the English records
// and is skipped when side 0 has no fluid.
void Ejector001::CheckSolvedState(int run)
{
    if (FluidObject0 == nullptr) return;
    EnglishFluid f(*FluidObject0, SubstanceName0);
    secondlaw::Check(*this, run,
                     MergedEntropy(f, V(M1).Value, V(P1).Value, V(H1).Value, V(M2).Value, V(P2).Value, V(H2).Value,
                                   V(M).Value, V(Pout).Value, V(H).Value));
}

std::string Ejector001::GetTitle() const
{
    return "EJECTOR\tTWO-TO-ONE; SIDE 1 IS THE THROTTLING NOZZLE; SIDE 2 IS THE SUCTION NOZZLE";
}

// ---- Ejector001: refit --------------------------------------------------------------

double Ejector001::DampedRatio(double kModel, double& factor) const
{
    // Halves the step once more than 15 updates have been finished, to calm a ratio that swings
    // between values: a previous 2.0 and a model value of 1.6 give 1.8. The factor widens the
    // caller's tolerance at the same time.
    if (UpdateCounter > 15) {
        factor = dampedFactor;
        return (prevPressureRatio + kModel) * 0.5;
    }
    factor = 1.0;
    return kModel;
}

// Commits the new ratio for the next solve. Callers must work out the damped ratio and the
// deviation first, since both need the previous ratio that is overwritten here.
void Ejector001::FinishUpdate(double k, double dev)
{
    PressureRatio.Value = k;
    PressureRatio.SetFixed(true);
    lastDeviation = dev;
    std::cout << "Update Dev: " << dev << std::endl;
    ++UpdateCounter;
    prevPressureRatio = k;
}

// Follows the two streams from inlet to outlet: motive and suction nozzles, expansion to a common
// pressure, mixing, diffuser. Any stage that fails ends the update with -1 before K is touched.
int Ejector001::UpdateModel(int)
{
    const char* where = "Ejector001::UpdateModel";
    // A start far from any usual ratio keeps the first deviation large: a first k of 2 gives 2 *
    // 998 / 1002, about 1.99.
    if (UpdateCounter == 0) prevPressureRatio = 1000.0;
    // Cleared first and set again only when all stages have succeeded, so results of an earlier
    // update are not taken for those of a failed one.
    stages_.Valid = false;
    if (FluidObject0 == nullptr) {
        return FluidObjectNotReady(where);
    }
    const double h1 = V(H1).Value * kJPerKgPerBtuPerLb, h2 = V(H2).Value * kJPerKgPerBtuPerLb;
    const double p1 = V(P1).Value * kKPaPerPsia, p2 = V(P2).Value * kKPaPerPsia;
    const double m1 = V(M1).Value * kKgPerSPerLbPerH, m2 = V(M2).Value * kKgPerSPerLbPerH;
    const double Amot = Area(FLOWAREA_MOT), Asuc = Area(FLOWAREA_SUC), Aout = Area(FLOWAREA_OUT);

    const TXP motive = Side().State(p1, h1);
    ThroatState throat;
    if (ChokedNozzle(p1, motive.T, motive.X, Par(ISEN_ETA_THROTT), throat) != 0) return -1;
    // The most the motive nozzle can pass: critical mass flux times exit area. It decides between
    // the subsonic and the choked case below.
    const double capacity = throat.G * Amot;

    // An unchoked motive nozzle runs subsonic: its exit pressure lies above
    // its choking pressure. Searched from 0, a flow near the capacity sends
    // the search to the supersonic root, far below, where a flashing liquid
    // leaves at thousands of m/s.
    NozzleExit mot;
    double mmot = m1;
    if (capacity > m1) {
        if (ExpandThroughArea(Side(), "Ejector001::NozzleExpansion", p1, h1, m1, Par(ISEN_ETA_THROTT), Amot, 0.0, mot,
                              throat.P) != 0)
            return -1;
    } else {
        // A choked nozzle delivers its throat state and only its capacity, whatever flow the
        // record asks for. With m1 = 0.12 and a capacity of 0.10 kg/s, the rest of the model runs
        // on 0.10.
        mot = NozzleExit{throat.P, throat.V, throat.h, 0.0, 0};
        mmot = capacity;
    }
    NozzleExit suc;
    // The suction nozzle has to pass the full given flow; there is no choked branch for it, and a
    // failed expansion ends the update.
    if (NozzleExpansion(p2, h2, m2, Par(ISEN_ETA_SUC), Asuc, 0.0, suc) != 0) return -1;

    const double mt = mmot + m2;
    // The test is written so that NaN fails as well; every mean below divides by this total.
    if (!(mt > 0.0)) {
        GetLog().RaiseError(where, "zero total flow");
        return -1;
    }
    // The two streams mix at one pressure, the lower of their nozzles' exit
    // pressures: the other expands on to it as a free jet. Mixing them at
    // their own exit pressures, with the higher one pushing on its share of
    // the section, makes a mixed state that conserves mass, momentum and
    // energy and yet has less entropy than the streams that made it (an
    // unexpanded liquid motive stream at 2600 kPa beside vapour at 870 kPa
    // 'mixes' to 1150 kPa): a lift no ejector can give.
    const double h0 = (m2 * h2 + mmot * h1) / mt;
    const NozzleFluid f = Side();
    const double P0 = std::min(mot.P, suc.P);
    NozzleExit motJet, sucJet;
    if (ExpandJet(f, where, mot.P, mot.h, mot.V, Par(ISEN_ETA_THROTT), P0, motJet) != 0 ||
        ExpandJet(f, where, suc.P, suc.h, suc.V, Par(ISEN_ETA_SUC), P0, sucJet) != 0)
        return -1;
    MixedState mix;
    if (MixFromCommonPressure(f, where, MixingStream{mmot, Amot, P0, motJet.V}, MixingStream{m2, Asuc, P0, sucJet.V},
                              h0, Par(ISEN_ETA_MIX), mix) != 0)
        return -1;
    DiffuserExit out;
    // The diffuser inlet is the sum of both nozzle areas, the same section in which the streams
    // were mixed.
    if (DiffuserOutlet(mix.P, Amot + Asuc, mix.V, mix.h, Aout, h0, out) != 0) return -1;

    // The mixed state fills two slots because this model has no shock between mixing and diffuser;
    // Ejector002 puts its shocked state in the second.
    stages_ = Stages{{mmot, p1, h1}, {m2, p2, h2}, {mmot, mot.P, mot.h}, {m2, suc.P, suc.h},
                     {mmot, motJet.P, motJet.h}, {m2, sucJet.P, sucJet.h}, {mt, mix.P, mix.h},
                     {mt, mix.P, mix.h}, {mt, out.P, h0}, true};
    // The same definition of K as in the residual, but with the flow the motive nozzle really
    // passes instead of the recorded one.
    const double kModel = (p2 * m2 + p1 * mmot) / (mt * out.P);
    if (!std::isfinite(kModel) || !(kModel > 0.0)) {
        GetLog().RaiseError(where, "no pressure ratio from the model");
        return -1;
    }
    double factor = 1.0;
    const double k = DampedRatio(kModel, factor);
    // Relative change, taken against the mean of the previous and the model ratio: from 1.00 to an
    // undamped 1.02 it is 0.02 * 2 / 2.02, about 0.0198.
    const double dev = std::fabs((k - prevPressureRatio) * 2.0 / (prevPressureRatio + kModel));
    // A still ratio is not enough: the recorded motive flow must also agree with the modelled one
    // within 0.001 kg/s, so a nozzle choked further below its given flow keeps asking for another
    // update.
    const bool settled = std::fabs(m1 - mmot) < 0.001 && dev < factor * updateTol;
    FinishUpdate(k, dev);
    return settled ? 0 : 1;
}

// ---- Ejector001: model operations -----------------------------------------------------

NozzleFluid Ejector001::Side() const
{
    // Bundles fluid, substance and this component's log, so that failures in the shared nozzle
    // routines are reported here.
    return {MissingFluid::Or(FluidObject0), SubstanceName0, GetLog()};
}

int Ejector001::NozzleExpansion(double Pin, double hin, double m, double eta, double A, double Vin, NozzleExit& out)
{
    return ExpandThroughArea(Side(), "Ejector001::NozzleExpansion", Pin, hin, m, eta, A, Vin, out);
}

// The inlet is passed as temperature, quality and pressure because inside the two-phase dome
// temperature and pressure alone do not fix enthalpy and entropy.
int Ejector001::ChokedNozzle(double Pin, double T, double X, double eta, ThroatState& out)
{
    const char* where = "Ejector001::ChokedNozzle";
    const NozzleFluid f = Side();
    const TXP inlet{T, X, Pin};
    // The search expects a plain number, so a failed sound speed is passed on as NAN instead of as
    // a status.
    const auto sound = [&](double h, double P) {
        SoundSpeed s;
        return LocalSoundSpeed(h, P, s) == 0 ? s.c : NAN;
    };
    return FindChokedThroat(f, where, Pin, f.H(inlet), f.S(inlet), eta, sound, out);
}

int Ejector001::LocalSoundSpeed(double h, double P, SoundSpeed& out)
{
    return refrigerant::LocalSoundSpeed(Side(), "Ejector001::LocalSoundSpeed", h, P, out);
}

int Ejector001::TwoPhaseSoundSpeed(double P, double x, double& c)
{
    return HomogeneousSoundSpeed(Side(), "Ejector001::TwoPhaseSoundSpeed", P, x, c);
}

// Raises the pressure by a fixed recovery of 0.85 times the area term and a two-phase kinetic
// head, then finds the outlet quality from the stagnation enthalpy. P is in kPa, V in m/s and the
// enthalpies in J/kg.
int Ejector001::DiffuserOutlet(double P, double Ain, double V, double hst, double Aout, double h0, DiffuserExit& out)
{
    const NozzleFluid f = Side();
    const double Tv = f.Tx(P, 1.0);
    const double rhov = f.Rho(TXP{Tv, 1.0, P}), hv = f.H(TXP{Tv, 1.0, P});
    const double Tl = f.Tx(P, 0.0);
    const double rhol = f.Rho(TXP{Tl, 0.0, P}), hl = f.H(TXP{Tl, 0.0, P});
    // The quality and density of the stream itself. Outside the dome the
    // quality from the saturated enthalpies leaves 0 .. 1, and with it the
    // density at (T_l, x) and the multiplier x^2 rho_m / rho_v: a
    // superheated stream would gain more pressure than its kinetic energy
    // can give (less entropy out than in).
    const double x = std::clamp((hst - hl) / (hv - hl), 0.0, 1.0);
    const double rhom = f.Rho(f.State(P, hst));
    // An outlet as large as the inlet gives no rise, and a smaller one gives a pressure drop.
    const double sigma = Ain / Aout;
    // The 2000 joins the half of the kinetic energy with the change from Pa to kPa. Saturated
    // vapour of 10 kg/m3 at 100 m/s with an area ratio of 0.5 gains 0.85 * 0.75 * 10 * 10000 /
    // 2000, about 31.9 kPa. A density that is not positive gives no rise.
    const double rise = rhom > 0.0 ? 0.85 * (1.0 - sigma * sigma) * rhom *
                                         ((1.0 - x) * (1.0 - x) / rhol + x * x / rhov) * rhom * V * V / 2000.0
                                   : 0.0;
    out.P = P + rise;
    // The stream is treated as brought to rest at the outlet, so the quality comes from h0;
    // subcooled or superheated outlets are reported as 0 or 1.
    const double hlo = f.Hx(out.P, 0.0);
    out.X = std::clamp((h0 - hlo) / (f.Hx(out.P, 1.0) - hlo), 0.0, 1.0);
    if (f.Bad({out.P, out.X})) return f.Fail("Ejector001::DiffuserOutlet", "non-finite value");
    return 0;
}

// Finds how the section A is shared where the suction stream chokes. The suction stream takes its
// own sonic state, the motive jet is brought to that same pressure, and a bisection finds the
// suction area that leaves the jet just enough room for its flow.
int Ejector001::HypotheticalThroat(double mmot, double Pn, double hn, double Vn, double A, double Psuc, double hsuc,
                                   double etaSuc, double etaMot, SuctionThroat& out)
{
    const char* where = "Ejector001::HypotheticalThroat";
    const NozzleFluid f = Side();
    const TXP inlet = f.State(Psuc, hsuc);
    ThroatState ss;
    if (ChokedNozzle(Psuc, inlet.T, inlet.X, etaSuc, ss) != 0) return -1;
    const double rhoss = inlet.T > 0.0 ? 1.0 / f.Vph(ss.P, ss.h) : 1e-6;

    const double sn = f.S(Pn, hn);
    // Isentropic target for the jet. With hn = 200 and an efficiency of 0.9, expansion to hs = 190
    // ends at 191, while compression to hs = 209 ends at 210.
    const double hs = f.Hps(ss.P, sn);
    // A jet that left its nozzle below the suction throat's pressure is
    // compressed up to it, not expanded: the efficiency then divides the
    // isentropic rise, or the jet would leave with less entropy than it had.
    const double hj = !(hs > 0.0) ? 0.0 : hs > hn ? hn + (hs - hn) / etaMot : hn - (hn - hs) * etaMot;
    const double rhoj = f.State(ss.P, hj).value.T > 0.0 ? 1.0 / f.Vph(ss.P, hj) : 1e-6;
    // Both positive values are needed by the loop, which divides by the motive flow and by the
    // area.
    if (f.Bad({rhoss, sn, hs, hj, rhoj}) || !(mmot > 0.0) || !(A > 0.0))
        return f.Fail(where, "no motive flow, no area or a non-finite state");

    double lo = 0.0, hi = A, a = 0.0, ms = 0.0, Vj = 0.0;
    for (int n = 0; (hi - lo) / A > 1e-6 && n < kMaxMidpoints; ++n) {
        a = (lo + hi) * 0.5;
        ms = a * rhoss * ss.V;
        // Jet speed from the energy balance of both streams, charging the suction stream with its
        // throat enthalpy and kinetic energy. A negative value under the root becomes NaN and is
        // caught on the next line.
        Vj = std::sqrt(2.0 * ((mmot * (hn + Vn * Vn / 2.0) + ms * hsuc - ms * (ss.h + ss.V * ss.V / 2.0)) / mmot - hj));
        if (f.Bad({ms, Vj})) return f.Fail(where, "non-finite value");
        // If the jet could pass more than its flow through A - a, it has room to spare and the
        // suction area grows. A jet flux of 2000 kg/s-m2 carrying 0.1 kg/s in a section of 1e-4 m2
        // settles at a = 5e-5.
        if (rhoj * Vj * (A - a) > mmot) lo = a;
        else hi = a;
    }
    const double arear = Par(AREAR);
    // Scales the jet's area, not the suction area: A = 1, a = 0.6 and a correction of 1.5 widen
    // the jet from 0.4 to 0.6 and leave 0.4. The jet speed is divided by the same factor, so speed
    // times area is unchanged.
    double corrected = A - arear * (A - a);
    // A correction that widens the jet past the whole section leaves a tiny positive suction area
    // instead of a negative one.
    if (corrected < 0.0) corrected = A * 1e-6;
    out = SuctionThroat{ss.P, ss.V, ss.h, Vj / arear, hj, corrected, ms};
    if (f.Bad({out.Vj})) return f.Fail(where, "non-finite value");
    return 0;
}

// Perfect-gas shock relations with exponent k, used when the real-fluid iteration gives no usable
// state. At a squared Mach number of 4 and k = 1.4 the pressure rises 4.5 times and the speed
// falls to 1 / 2.667.
int Ejector001::IdealNormalShock(double P1, double V1, double h1, double A1, double c1, double k, ShockExit& out)
{
    const NozzleFluid f = Side();
    const double rho1 = 1.0 / f.Vph(P1, h1);
    const double M2 = (V1 / c1) * (V1 / c1);
    out.P = P1 * (1.0 + 2.0 * k / (k + 1.0) * (M2 - 1.0));
    out.V = V1 / ((k + 1.0) * M2 / ((k - 1.0) * M2 + 2.0));
    // Energy is conserved with the real enthalpy rather than a perfect-gas temperature.
    out.h = h1 + V1 * V1 / 2.0 - out.V * out.V / 2.0;
    const double rho2 = 1.0 / f.Vph(out.P, out.h);
    // Speed comes from the perfect-gas relation and density from the fluid, so the area is
    // adjusted to keep the mass flow; the caller must carry this area on instead of A1.
    out.A = rho1 * A1 * V1 / (rho2 * out.V);
    out.Shock = true;
    out.Ideal = true;
    if (f.Bad({out.P, out.V, out.h, out.A})) return f.Fail("Ejector001::NormalShock", "non-finite value");
    return 0;
}

// Finds the state behind a shock in constant area by iterating on the downstream density with
// mass, momentum and energy balances.
int Ejector001::NormalShock(double P1, double V1, double h1, double A1, ShockExit& out)
{
    const char* where = "Ejector001::NormalShock";
    const NozzleFluid f = Side();
    SoundSpeed c1;
    if (LocalSoundSpeed(h1, P1, c1) != 0) return -1;
    const double rho1 = 1.0 / f.Vph(P1, h1);
    if (f.Bad({rho1})) return f.Fail(where, "non-finite value");
    // A stream at or below the local sound speed has no shock and passes through unchanged, with
    // Shock left false.
    out = ShockExit{P1, V1, h1, A1, false, false, 0};
    if (V1 <= c1.c) return 0;

    out.Shock = true;
    // The upstream state itself satisfies all three balances, so the iteration starts at twice its
    // density to stay away from that trivial answer.
    double rho2 = 2.0 * rho1;
    bool converged = false;
    while (out.Iterations < kMaxMidpoints) {
        ++out.Iterations;
        out.V = rho1 * V1 / rho2;
        out.h = h1 + V1 * V1 / 2.0 - out.V * out.V / 2.0;
        // Momentum balance; the 1000 turns Pa into kPa.
        out.P = P1 + rho1 * V1 * V1 / 1000.0 - rho2 * out.V * out.V / 1000.0;
        const double next = 1.0 / f.Vph(out.P, out.h);
        if (f.Bad({out.V, out.h, out.P, next})) return f.Fail(where, "non-finite value");
        const bool settled = std::fabs(next - rho2) <= 0.001;
        rho2 = next;
        if (settled) {
            converged = true;
            break;
        }
    }
    // A result still faster than the upstream sound speed, or one that never settled to 0.001 in
    // density, is replaced by the perfect-gas shock. Non-finite values have already failed above
    // and do not get here.
    if (out.V > c1.c || !converged) return IdealNormalShock(P1, V1, h1, A1, c1.c, c1.k, out);
    return 0;
}

// The throat fixes the flow, and the second expansion starts from the throat's pressure, enthalpy
// and velocity, so the kinetic energy gained up to there is kept.
int Ejector001::ChokedNozzleOutlet(double Pin, double T, double X, double Athroat, double Aexit, double eta,
                                   ChokedOutlet& out)
{
    if (ChokedNozzle(Pin, T, X, eta, out.Throat) != 0) return -1;
    out.m = out.Throat.G * Athroat;
    return NozzleExpansion(out.Throat.P, out.Throat.h, out.m, eta, Aexit, out.Throat.V, out.Exit);
}

int Ejector001::FlowForExitPressure(double Pin, double hin, double eta, double A, double Ptarget, double mMax,
                                    double& m)
{
    return FlowForExit(Side(), "Ejector001::FlowForExitPressure", Pin, hin, eta, A, Ptarget, mMax, m);
}

int Ejector001::MixStreams(double ma, double Aa, double Pa, double Va, double ha, double mb, double Ab, double Pb,
                           double Vb, double hb, double eta, MixedState& out)
{
    const NozzleFluid f = Side();
    const double mt = ma + mb;
    // Guards the division in the flow-weighted enthalpy below; NaN fails too.
    if (!(mt > 0.0)) return f.Fail("Ejector001::MixStreams", "zero total flow");
    return MixAtConstantArea(f, "Ejector001::MixStreams", MixingStream{ma, Aa, Pa, Va}, MixingStream{mb, Ab, Pb, Vb},
                             (ma * ha + mb * hb) / mt, eta, true, out);
}

int Ejector001::MixingSection(double m1, double m2, double V1, double V2, double h1, double h2, double A1, double A2,
                              double Pa, double Pb, double upper, double eta, MixedState& out)
{
    return MixWithFallback(Side(), "Ejector001::MixingSection", MixingInlet{m1, V1, h1, A1, Pa},
                           MixingInlet{m2, V2, h2, A2, Pb}, upper, eta, out);
}

// Bisects for the pressure at which the enthalpy, raised through the efficiency, has taken up the
// inlet kinetic energy. The argument first must be the upper pressure and second the lower one,
// because too little enthalpy moves second up. If the two start out equal, P is first and h is
// hin.
int Ejector001::DiffuserPressureForHead(double Pin, double hin, double eta, double V, double first, double second,
                                        double& P, double& h)
{
    const char* where = "Ejector001::DiffuserPressureForHead";
    const NozzleFluid f = Side();
    const double sin = f.S(Pin, hin);
    // At hin = 400000 J/kg and 100 m/s the target is 405000; an efficiency of 0.8 then asks for an
    // isentropic rise of 4000.
    const double target = hin + V * V / 2.0;
    P = first;
    h = hin;
    for (int n = 0; std::fabs(first - second) > 1e-5 && n < kMaxMidpoints; ++n) {
        P = (first + second) * 0.5;
        h = hin + (f.Hps(P, sin) - hin) / eta;
        if (f.Bad({sin, h})) return f.Fail(where, "non-finite value");
        // Stops at 0.1 J/kg, or when the pressure bracket has closed to 1e-5 kPa.
        if (std::fabs(h - target) <= 0.1) break;
        if (h < target) second = P;
        else first = P;
    }
    return 0;
}

// ---- Ejector002 --------------------------------------------------------------------------

Ejector002::Ejector002()
{
    TypeID = kTypeNumber;
    // Registers the records again after the base constructor, now with two more parameters: the
    // nozzle outlet area and the jet-area correction.
    UseRecords(10, 8, 4);
    params_[NOZ_FO].Define('d', kNoUnit, "NOZ_FO", "nozzle outlet flow area [ft^2]");
    params_[AREAR].Define('d', kNoUnit, "AREAR", "correction of primary hypothetical expansion area");
    params_[AREAR].Value = 1.0;
    // Once damping begins, the tolerance is ten times wider.
    dampedFactor = 10.0;
}

int Ejector002::LetCoefficients()
{
    const char* where = "Ejector002::LetCoefficients";
    bool ok = CheckPositive(where, {FLOWAREA_MOT, FLOWAREA_SUC, FLOWAREA_OUT, ISEN_ETA_THROTT, ISEN_ETA_SUC,
                                    ISEN_ETA_MIX, NOZ_FO, AREAR});
    // Both flows must be fixed inputs because each update overwrites them with the modelled flows
    // and fixes them again; their given values serve only until the first update.
    if (!V(M1).Fixed || !V(M2).Fixed) {
        GetLog().RaiseError(where, "flow_rate_in1 and flow_rate_in2 must be given: the model imposes both");
        ok = false;
    }
    if (!ok) return -1;
    PressureRatio.Value = 0.5;
    PressureRatio.SetFixed(true);
    return 0;
}

// Unlike the base model, nothing here reads the recorded flows: the motive flow comes from its
// sonic throat and the suction flow from what fits beside the jet. The mixed stream may then pass
// a normal shock before the diffuser.
int Ejector002::UpdateModel(int)
{
    const char* where = "Ejector002::UpdateModel";
    if (UpdateCounter == 0) prevPressureRatio = 1000.0;
    stages_.Valid = false;
    if (FluidObject0 == nullptr) {
        return FluidObjectNotReady(where);
    }
    const NozzleFluid f = Side();
    const double h1 = V(H1).Value * kJPerKgPerBtuPerLb, h2 = V(H2).Value * kJPerKgPerBtuPerLb;
    const double p1 = V(P1).Value * kKPaPerPsia, p2 = V(P2).Value * kKPaPerPsia;
    // FLOWAREA_MOT is the motive throat in this model, NOZ_FO the nozzle's outlet, and
    // FLOWAREA_SUC the whole mixing section rather than a suction nozzle exit.
    const double Amot = Area(FLOWAREA_MOT), Anoz = Area(NOZ_FO), Amix = Area(FLOWAREA_SUC), Aout = Area(FLOWAREA_OUT);

    const TXP motive = f.State(p1, h1);
    ThroatState throat;
    if (ChokedNozzle(p1, motive.T, motive.X, Par(ISEN_ETA_THROTT), throat) != 0) return -1;
    const double mmot = throat.G * Amot;
    if (!(mmot > 0.0)) {
        GetLog().RaiseError(where, "zero total flow");
        return -1;
    }
    // From its sonic throat the motive stream expands on the supersonic
    // branch, to below the throat pressure.
    NozzleExit nozzle;
    if (ExpandFromThroat(f, "Ejector002::NozzleExpansion", throat.P, throat.h, throat.V, mmot, Par(ISEN_ETA_THROTT),
                         Anoz, nozzle) != 0)
        return -1;
    SuctionThroat st;
    if (HypotheticalThroat(mmot, nozzle.P, nozzle.h, nozzle.V, Amix, p2, h2, Par(ISEN_ETA_SUC), Par(ISEN_ETA_THROTT),
                           st) != 0)
        return -1;
    // Both streams enter the section at the suction throat's pressure. The
    // section's momentum and continuity have two roots: a supersonic one
    // below that pressure and the subsonic one above it, the state behind a
    // normal shock of the supersonic one in the same area. A bisection from
    // 0 over both runs down to the vacuum, where the drawn flows 'pass' at
    // no pressure; the subsonic root is the state the section delivers.
    // A suction stream choked at its own (vapour) sound speed beside a
    // flashing motive jet makes a mixture whose sound speed is far lower:
    // the section may then pass no mixed state at all (it chokes). It
    // passes the largest suction flow that has one, the suction stream
    // keeping its throat state on a share of the section in proportion.
    const auto mixWith = [&](double share, const NozzleFluid& side, MixedState& out) {
        // Flow and area of the suction stream shrink by the same share, so its mass flux and
        // throat state stay valid; the area given up goes to the motive jet.
        const double ms = st.ms * share, m = ms + mmot;
        const double h0mix = (ms * (st.hss + st.Vss * st.Vss / 2.0) + mmot * (st.hj + st.Vj * st.Vj / 2.0)) / m;
        return MixFromCommonPressure(side, where, MixingStream{mmot, Amix - st.a * share, st.Pss, st.Vj},
                                     MixingStream{ms, st.a * share, st.Pss, st.Vss}, h0mix, Par(ISEN_ETA_MIX), out);
    };
    MixedState mix;
    // Trial failures are expected while searching, so they go to a separate log and do not appear
    // as errors of the component.
    ErrLog probes;
    const NozzleFluid quiet = f.WithLog(probes);
    double share = 1.0;
    if (mixWith(1.0, quiet, mix) != 0) {
        // Bisects between a share that passes and one that chokes, to within 1e-4, which takes 14
        // halvings if the step limit allows. Zero is never tried, so if every probe chokes the
        // share stays 0 and the test below reports it.
        double passes = 0.0, chokes = 1.0;
        for (int n = 0; chokes - passes > 1e-4 && n < kMaxMidpoints; ++n) {
            const double mid = 0.5 * (passes + chokes);
            (mixWith(mid, quiet, mix) == 0 ? passes : chokes) = mid;
        }
        share = passes;
    }
    // Mixing is run once more because the last probe may have been a failed one and left its
    // values in mix; this time errors go to the component's log.
    if (!(share > 0.0) || mixWith(share, f, mix) != 0) {
        GetLog().RaiseError(where, "the mixing section passes no suction flow beside the motive jet");
        return -1;
    }
    // From here on the suction flow and area are those the section really passes; total flow,
    // enthalpy and K depend on them.
    st.ms *= share;
    st.a *= share;
    const double mt = st.ms + mmot;
    ShockExit shock;
    // Leaves the state as it is when the mixed stream is not faster than sound.
    if (NormalShock(mix.P, mix.V, mix.h, Amix, shock) != 0) return -1;
    const double h0 = (st.ms * h2 + mmot * h1) / mt;
    DiffuserExit out;
    // Takes the area from the shock result, since the perfect-gas fallback may have changed it
    // from Amix.
    if (DiffuserOutlet(shock.P, shock.A, shock.V, shock.h, Aout, h0, out) != 0) return -1;

    // The suction throat state appears twice because that stream enters the mixing section just as
    // it left its throat, while the motive jet changes state in between.
    stages_ = Stages{{mmot, p1, h1}, {st.ms, p2, h2}, {mmot, nozzle.P, nozzle.h}, {st.ms, st.Pss, st.hss},
                     {mmot, st.Pss, st.hj}, {st.ms, st.Pss, st.hss}, {mt, mix.P, mix.h},
                     {mt, shock.P, shock.h}, {mt, out.P, h0}, true};
    const double kModel = std::min(1000.0, (st.ms * p2 + mmot * p1) / (mt * out.P));
    if (!std::isfinite(kModel) || !(kModel > 0.0)) {
        GetLog().RaiseError(where, "no pressure ratio from the model");
        return -1;
    }
    double factor = 1.0;
    const double k = DampedRatio(kModel, factor);
    // An absolute change here, not the relative one of the base model; the first update compares
    // against 1000.
    const double dev = std::fabs(k - prevPressureRatio);
    // Hands the modelled flows to the next solve in lb/h, fixed so that the balances are met with
    // them. This happens only after every stage has succeeded.
    V(M1).Value = mmot / kKgPerSPerLbPerH;
    V(M2).Value = st.ms / kKgPerSPerLbPerH;
    V(M1).SetFixed(true);
    V(M2).SetFixed(true);
    FinishUpdate(k, dev);
    return dev < factor * updateTol ? 0 : 1;
}

std::string Ejector002::GetTitle() const
{
    return "EJECTOR\tTWO-TO-ONE; SIDE 1 IS THE THROTTLING NOZZLE; SIDE 2 IS THE SUCTION NOZZLE; CONIDERING SHOCK AND "
           "OBLIQUE WAVES";
}
