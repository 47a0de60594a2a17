/*
 * Joins two refrigerant streams in a section whose area is the sum of the two inlet areas, stated
 * as four equations for a solver that works in English units. A direct answer comes from
 * MixRecords, which converts the records to SI, lets MixStreams bisect for the mixed pressure and
 * converts back; Calculate and SelfGuess both draw on it. CalcResiduals and GetPartials work on
 * the records themselves and must keep the same rows in the same order. Property lookups need
 * FluidObject0 to be set first.
 */
#include "components/refrigerant/MomentumMixer.h"

#include "base/UnitConstants.h"
#include "components/SecondLaw.h"
#include "components/refrigerant/EnglishFluid.h"
#include "components/refrigerant/RefrigerantUnits.h"
#include "properties/fluids/RefrPropBase001.h"

using namespace refrigerant;

namespace {
constexpr UnitType kFtPerHour = Unit(601);
// Velocity ft/h to m/s, and psia to Pa for the pressure forces.
constexpr double kMPerS = units::exact::kMsPerFth;
constexpr double kPaPerPsia = 1000.0 * kKPaPerPsia;

// Kinetic energy [Btu/lb] of a velocity [ft/h] and its derivative.
double Kinetic(double V)
{
    // Converting to m/s first makes v^2 / 2 come out in J/kg: 1181102 ft/h is 100 m/s, which gives
    // 5000 J/kg or about 2.15 Btu/lb.
    const double v = V * kMPerS;
    return v * v / 2.0 / units::exact::kJPerKgPerBtuPerLbm;
}
double KineticSlope(double V)
{
    // The chain rule brings in the second kMPerS, because the slope is per ft/h and not per m/s;
    // at 100 m/s it is about 3.64e-6 Btu/lb per ft/h.
    return V * kMPerS * kMPerS / units::exact::kJPerKgPerBtuPerLbm;
}
}  // namespace

MomentumMixer001::MomentumMixer001()
{
    TypeID = kTypeNumber;
    LetRecords(vars_, params_);
    SetResidualCount(4);
    params_[FLOWAREA_A].Define('d', kNoUnit, "FLOWAREA_A", "the minimum exit flow area A port, [ft^2]");
    params_[FLOWAREA_B].Define('d', kNoUnit, "FLOWAREA_B", "the minimum exit flow are B port, [ft^2]");
    params_[ISEN_ETA_B].Define('d', kNoUnit, "ISEN_ETA_B", "mixing efficiency, [-]");
    struct Row {
        UnitType unit;
        const char* key;
        bool out;
        double lower;
        const char* description;
    };
    // Row i defines variable i, so this order has to follow the Var enum, and the loop count below
    // has to match the table and vars_. Enthalpies get a negative lower bound because their zero
    // point is only a convention.
    const Row rows[] = {
        {kPsia, "P_in1", false, 0.0, "pressure"},
        {kPsia, "P_in2", false, 0.0, "pressure"},
        {kPsia, "P_out", true, 0.0, "pressure"},
        {kBtuPerLb, "H_inA", false, -1e20, "enthalpy"},
        {kBtuPerLb, "H_inA", false, -1e20, "enthalpy"},
        {kBtuPerLb, "H_out", true, -1e20, "enthalpy"},
        {kLbPerHour, "flow_rate_inA", false, 0.0, "mass flow rate"},
        {kLbPerHour, "flow_rate_inB", false, 0.0, "mass flow rate"},
        {kLbPerHour, "flow_rate_out", true, 0.0, "mass flow rate"},
        {kFtPerHour, "VIN_A", false, 0.0, "ent velocity at port A"},
        {kFtPerHour, "VIN_B", false, 0.0, "ent velocity at port B"},
        {kFtPerHour, "VOUT", true, 0.0, "mixed exit velocity"},
    };
    for (int i = 0; i < 12; ++i) {
        V(i).Define('r', rows[i].unit, rows[i].key, rows[i].description);
        V(i).SetBounds(rows[i].out, rows[i].lower, 1e20, kStep);
    }
}

int MomentumMixer001::MixStreams(double mA, double mB, double AA, double AB, double PA, double PB, double VA, double VB,
                                 double hA, double hB, double eta, MixedState& out)
{
    // f is built before the null test, with MissingFluid::Or supplying an object to build it on;
    // the return below comes before any lookup through f.
    const NozzleFluid f{MissingFluid::Or(FluidObject0), SubstanceName0, GetLog()};
    const char* where = "MomentumMixer001::MixStreams";
    if (FluidObject0 == nullptr) return FluidObjectNotReady(where);
    const double mt = mA + mB;
    // Written as a negated comparison so that a NaN flow is refused along with zero and negative
    // totals, before the divisions by mt.
    if (!(mt > 0.0)) return f.Fail(where, "zero total flow");
    // The enthalpy passed on is the mass-weighted mean: 0.1 kg/s at 400000 J/kg with 0.3 kg/s at
    // 240000 J/kg gives 280000 J/kg. The false leaves the mixed velocity unclamped.
    return MixAtConstantArea(f, where, MixingStream{mA, AA, PA, VA}, MixingStream{mB, AB, PB, VB},
                             (mA / mt) * hA + (mB / mt) * hB, eta, false, out);
}

int MomentumMixer001::MixRecords(double& P, double& H, double& Vel)
{
    MixedState mix;
    if (MixStreams(V(MA).Value * kKgPerSPerLbPerH, V(MB).Value * kKgPerSPerLbPerH, Par(FLOWAREA_A) * kM2PerFt2,
                   Par(FLOWAREA_B) * kM2PerFt2, V(P1).Value * kKPaPerPsia, V(P2).Value * kKPaPerPsia,
                   V(VA).Value * kMPerS, V(VB).Value * kMPerS, V(HA).Value * kJPerKgPerBtuPerLb,
                   V(HB).Value * kJPerKgPerBtuPerLb, Par(ISEN_ETA_B), mix) != 0)
        return -1;
    // Reached only after a successful solve, so on failure the caller's three values stay as they
    // were.
    P = mix.P / kKPaPerPsia;
    H = mix.h / kBtuPerLbFromJ;
    Vel = mix.V / kMPerSPerFtPerH;
    return 0;
}

int MomentumMixer001::Calculate()
{
    // Outside reduced mode the outlet is left to the residual rows, so there is nothing to write
    // here.
    if (!ReducedMode) return 0;
    double p = 0.0, h = 0.0, v = 0.0;
    if (MixRecords(p, h, v) != 0) return -1;
    SetDirectOutput(V(Pout), p);
    SetDirectOutput(V(Hout), h);
    SetDirectOutput(V(Vout), v);
    SetDirectOutput(V(Mout), V(MB).Value + V(MA).Value);
    return 0;
}

int MomentumMixer001::SelfGuess()
{
    // All eight inlet values feed the mixing solve; with one still unknown no guess is made, and
    // that is not an error.
    for (int i : {P1, P2, HA, HB, VA, VB, MA, MB})
        if (!Known(V(i))) return 0;
    double p = 0.0, h = 0.0, v = 0.0;
    if (MixRecords(p, h, v) != 0) return -1;
    V(Pout).SetGuess(p);
    V(Hout).SetGuess(h);
    V(Vout).SetGuess(v);
    V(Mout).SetGuess(V(MB).Value + V(MA).Value);
    return 0;
}

int MomentumMixer001::CalcResiduals()
{
    // English() dereferences FluidObject0, so the null test has to come before row 3.
    if (FluidObject0 == nullptr) return -1;
    const double mA = V(MA).Value, mB = V(MB).Value, m = V(Mout).Value;
    const double AA = Par(FLOWAREA_A), AB = Par(FLOWAREA_B), eta = Par(ISEN_ETA_B);
    Residual[0] = mA + mB - m;
    Residual[1] = mA * (V(HA).Value + Kinetic(V(VA).Value)) + mB * (V(HB).Value + Kinetic(V(VB).Value)) -
                  m * (V(Hout).Value + Kinetic(V(Vout).Value));
    const double flow = kKgPerSPerLbPerH * kMPerS;  // lb/h ft/h to kg/s m/s
    // eta scales only the momentum the streams bring in, not the pressure forces or the outlet
    // momentum. As a scale for the force term, 100 psia on 0.01 ft^2 is about 640.6 N.
    Residual[2] = eta * mA * V(VA).Value * flow + eta * mB * V(VB).Value * flow +
                  kPaPerPsia * kM2PerFt2 * (V(P1).Value * AA + V(P2).Value * AB - V(Pout).Value * (AA + AB)) -
                  m * V(Vout).Value * flow;
    // ft/h times ft^2 over ft^3/lb is already lb/h: 360000 ft/h through 0.01 ft^2 at 0.5 ft^3/lb
    // carries 7200 lb/h.
    Residual[3] = V(Vout).Value * (AA + AB) / English().Vph(V(Pout).Value, V(Hout).Value) - m;
    return 0;
}

int MomentumMixer001::GetPartials(PartialMatrix& partials)
{
    if (FluidObject0 == nullptr) return -1;
    // Writes into the current equation, at the column the variable holds in the solver; each
    // NextEquation below closes one row, in the order of CalcResiduals.
    auto set = [&](int var, double value) { partials.SetPartial(V(var).CurrentIndex, value); };
    const double mA = V(MA).Value, mB = V(MB).Value, m = V(Mout).Value;
    const double vA = V(VA).Value, vB = V(VB).Value, vout = V(Vout).Value;
    const double AA = Par(FLOWAREA_A), AB = Par(FLOWAREA_B), eta = Par(ISEN_ETA_B);

    set(MA, 1.0);
    set(MB, 1.0);
    set(Mout, -1.0);
    partials.NextEquation();

    set(MA, V(HA).Value + Kinetic(vA));
    set(HA, mA);
    set(VA, mA * KineticSlope(vA));
    set(MB, V(HB).Value + Kinetic(vB));
    set(HB, mB);
    set(VB, mB * KineticSlope(vB));
    set(Mout, -(V(Hout).Value + Kinetic(vout)));
    set(Hout, -m);
    set(Vout, -m * KineticSlope(vout));
    partials.NextEquation();

    const double flow = kKgPerSPerLbPerH * kMPerS;
    const double force = kPaPerPsia * kM2PerFt2;
    set(MA, eta * vA * flow);
    set(VA, eta * mA * flow);
    set(MB, eta * vB * flow);
    set(VB, eta * mB * flow);
    set(P1, force * AA);
    set(P2, force * AB);
    set(Pout, -force * (AA + AB));
    set(Mout, -vout * flow);
    set(Vout, -m * flow);
    partials.NextEquation();

    const EnglishFluid f = English();
    const double p = V(Pout).Value, h = V(Hout).Value;
    // The base volume serves both forward differences below, so the row costs three lookups. The
    // differences are taken on 1 / v, the density, because that is the factor in the residual.
    const double v = f.Vph(p, h);
    set(Vout, (AA + AB) / v);
    set(Pout, vout * (AA + AB) * (1.0 / f.Vph(p + kStep, h) - 1.0 / v) / kStep);
    set(Hout, vout * (AA + AB) * (1.0 / f.Vph(p, h + kStep) - 1.0 / v) / kStep);
    set(Mout, -1.0);
    partials.NextEquation();
    return 0;
}

std::string MomentumMixer001::GetTitle() const
{
    return "MERGER\tMOMENTUM MIXER, TWO-TO-ONE";
}

void MomentumMixer001::CheckSolvedState(int run)
{
    if (FluidObject0 == nullptr) return;
    EnglishFluid f = English();
    secondlaw::Check(*this, run,
                     MergedEntropy(f, V(MA).Value, V(P1).Value, V(HA).Value, V(MB).Value, V(P2).Value, V(HB).Value,
                                   V(Mout).Value, V(Pout).Value, V(Hout).Value));
}
