/*
 * Finds the heat a stream gains or loses between two states. The first model has no equations: it
 * reads inlet and outlet after the solve and reports capacities as magnitudes. The second adds
 * rows to those of Fan005, so capacities, heat ratio and humidities can be given or solved for,
 * and there the sign tells cooling (negative) from heating. In both, LetCoefficients must run
 * before any evaluation, because it caches the substance, and in the second also the humidity
 * input kind and pressure offset.
 */
#include "components/air/CapacityCal.h"

#include <cmath>
#include <sstream>

#include "components/refrigerant/RefrigerantUnits.h"
#include "properties/aircoolant/OutsideLibProperties.h"

using refrigerant::Unit;

namespace {

constexpr int kHumidityRatioInput = 2;

struct Row {
    char kind;
    int unit;
    const char* key;
    const char* description;
    double lower;
};

// Shared by both port methods, so that inlet and outlet sides name the same four variables
// wherever they are connected.
void SetPorts(bool inletSide, int& massFlow, int& pressure, int& temperature, int& fraction)
{
    using C = CapacityCal001;
    massFlow = inletSide ? C::Ma_IN : C::Ma_OUT;
    pressure = inletSide ? C::PIN : C::POUT;
    temperature = inletSide ? C::TIN : C::TOUT;
    fraction = inletSide ? C::HUM_IN : C::HUM_OUT;
}

}  // namespace

CapacityCal001::CapacityCal001()
{
    TypeID = kTypeNumber;
    params_[0].Define('i', kNoUnit, "Substance",
                      "0: air; 1: water; 2: propylene glycol-water; 3: ethylene glycol-water; 4: sodium  "
                      "chloride-water; 5: calcium chloride-water; 6: methyl alcohol-water; 7: ethyl alcohol-water "
                      "mixture");
    params_[1].Define('d', kNoUnit, "Scale", "scaling factor");
    params_[1].Value = 1.0;
    // Temperatures reach down to -1000 F so that freezer streams solve; the
    // capacities may take either sign on a link.
    const Row rows[] = {
        {'r', 33, "TIN", "inlet temperature [F]", -1000.0},
        {'r', 1, "PIN", "inlet pressure [psia]", 0.0},
        {'r', 541, "HUM_IN", "inlet specific humidity [lbmH2O/lbmDryAir]", 0.0},
        {'r', 482, "Ma_IN", "inlet mass flow rate; for air, dry air [lbm/h]", 0.0},
        {'r', 33, "TOUT", "outlet temperature [F]", -1000.0},
        {'r', 1, "POUT", "outlet pressure [psia]", 0.0},
        {'r', 541, "HUM_OUT", "outlet specific humidity [lbmH2O/lbmDryAir]", 0.0},
        {'r', 482, "Ma_OUT", "outlet mass flow rate [lbm/h]", 0.0},
        {'o', 425, "QTOT", "total capacity [Btu/h]", -1e20},
        {'o', 425, "QSEN", "sensible capacity [Btu/h]", -1e20},
        {'o', 0, "SHR", "sensible heat ratio [-]", 0.0},
        {'o', 482, "MREMOV", "moisture removal rate [lbm/h]", -1e20},
    };
    for (std::size_t i = 0; i < vars_.size(); ++i) {
        const Row& r = rows[i];
        vars_[i].Define(r.kind, r.unit == 0 ? kNoUnit : Unit(r.unit), r.key, r.description);
        vars_[i].SetBounds(true, r.lower, 1e20, 0.1);
    }
    LetRecords(vars_, params_);
    // No rows: the model only reads the states its ports bring and never constrains them.
    SetResidualCount(0);
}

std::string CapacityCal001::GetTitle() const
{
    return "CAPACITYCAL MODEL - CALCUALTE COOLANT SIDE CAPACITY BASED ON INLET AND OUTLET STATES";
}

int CapacityCal001::LetCoefficients()
{
    substance_ = params_[0].IntValue;
    return 0;
}

// In port 0 is the inlet state and any other number the outlet state, so a stream can be tapped at
// both places. No port number is refused.
int CapacityCal001::GetInPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction)
{
    SetPorts(port == 0, massFlow, pressure, temperature, fraction);
    return 0;
}

// Mirror image of GetInPortIDs: out port 0 passes on the outlet state, any other number the inlet
// state.
int CapacityCal001::GetOutPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction)
{
    SetPorts(port != 0, massFlow, pressure, temperature, fraction);
    return 0;
}

// Uses the outlet flow for all rates and takes magnitudes, so the direction of heat flow is lost.
// With 1000 lbm/h, enthalpies 30 and 22, temperatures 80 and 60 F, cp 0.24 and scale 1, qtot is
// 8000, qsen 4800 and shr 0.6.
int CapacityCal001::ProcessOutputs()
{
    const int s = substance_;
    const double Ti = V(TIN).Value, Pi = V(PIN).Value, wi = V(HUM_IN).Value;
    const double To = V(TOUT).Value, Po = V(POUT).Value, wo = V(HUM_OUT).Value;
    const double m = V(Ma_OUT).Value, S = params_[1].Value;
    const double hi = FluidEnthalpy(Ti, wi, Pi, s, kHumidityRatioInput);
    const double ho = FluidEnthalpy(To, wo, Po, s, kHumidityRatioInput);
    // One cp at the mean of both states stands for the whole path between them.
    const double cp = FluidCp((Ti + To) / 2.0, (wi + wo) / 2.0, (Pi + Po) / 2.0, s, kHumidityRatioInput);
    const double qtot = std::fabs((hi - ho) * m) * S;
    const double qsen = std::fabs((To - Ti) * cp * m) * S;
    double shr = 0.0;
    // Guards the division; the scale cancels in the ratio. Equal enthalpies or no flow give a
    // ratio of 0, with a warning the first time only.
    if (qtot > 0.0) {
        shr = qsen / qtot;
    } else if (!warnedShr_) {
        warnedShr_ = true;
        GetLog().RaiseWarning("CapacityCal001::ProcessOutputs",
                              Identity() + ": the total capacity is 0, the sensible heat ratio is set to 0");
    }
    const std::pair<int, double> outputs[] = {
        {QTOT, qtot}, {QSEN, qsen}, {SHR, shr}, {MREMOV, std::fabs(wi - wo) * S * m}};
    for (const auto& [var, value] : outputs) {
        V(var).Value = value;
        V(var).SetFixed(true);
    }
    return 0;
}

// ---- CapacityCal002 ---------------------------------------------------------

CapacityCal002::CapacityCal002()
{
    TypeID = kTypeNumber;
    // These flags and the record definitions below adapt the Fan005 base. LetCoefficients sets
    // noExitEnthalpy_ again once the substance is known.
    ownHumidity_ = true;
    noExitEnthalpy_ = true;
    Par(GAUGEP).Define('i', kNoUnit, "GAUGEP", "1=gauge pressure; others=absolute pressure");
    Par(USE_RH).Define('i', kNoUnit, "USE_RH", "1=use relative humidity; others=use wet bulb temperature");
    // Cooling is negative: the capacities take either sign.
    V(Qsen).Define('r', Unit(425), "Qsen", "sensible heat transfer rate [Btu/hr]");
    V(Qsen).SetBounds(true, -1e20, 1e20, 0.1);
    V(TWB).Define('i', Unit(33), "TWB", "inlet wet bulb temperature [F] or relative humidity [-]");
    V(TWB).SetBounds(false, -1e20, 1e20, 0.1);
    V(TWBo).Define('i', Unit(33), "TWBo", "exit wet bulb temperature [F] or relative humidity [-]");
    V(TWBo).SetBounds(false, -1e20, 1e20, 0.1);
    V(HumOut).Define('r', Unit(541), "HumOut", "exit specific humidity [lbH2O/lbmDryair]");
    V(HumOut).SetBounds(true, 0.0, 1e20, 0.1);
    V(SHR).Define('r', kNoUnit, "SHR", "sensible heat ratio [-]");
    V(SHR).SetBounds(true, 0.0, 1e20, 0.1);
    V(Qtot).Define('r', Unit(425), "Qtot",
                   "total heat transfer rate [Btu/hr]; negative-cooling capacity; positive-heating capacity");
    V(Qtot).SetBounds(true, -1e20, 1e20, 0.1);
    UseRecords(17, 3);
    // Rows 0 to 4 come from the base, 6 to 9 from this class; row 5 is written here for air and
    // left to the base for a coolant.
    SetResidualCount(10);
}

std::string CapacityCal002::GetTitle() const { return "PROPERTY\tCAPACITYCAL MODEL - CALCUALTE CAPACITY"; }

// x is a relative humidity or a wet bulb, depending on kind_, so TWB and TWBo change meaning with
// USE_RH while the rows stay the same.
double CapacityCal002::M(double T, double x, double P, int selector) const
{
    return MoistAirProperty(T, x, P + offset_, selector, kind_);
}

// Refuses an unknown substance before the base sees it. The offset is read from GAUGEP before the
// last lines write to the Value of that slot.
int CapacityCal002::LetCoefficients()
{
    const int s = Par(Substance).IntValue;
    if (s < 0 || s > 7)
        return Fail("CapacityCal002::LetCoefficients", "Substance " + std::to_string(s) + " is none of 0 .. 7");
    const int r = Fan005::LetCoefficients();
    kind_ = Par(USE_RH).IntValue == 1 ? 1 : 3;
    offset_ = Par(GAUGEP).IntValue == 1 ? 14.696 : 0.0;
    noExitEnthalpy_ = s == 0;
    // A coolant has a concentration instead of a humidity, so the record gets another key and
    // loses its unit.
    if (s != 0) V(HumOut).Define('r', kNoUnit, "ConcOut", "exit concentration [-]");
    // The energy row reads in Btu/h throughout; the parameter that held the
    // heat ratio is GAUGEP here.
    heatFactor_ = 1.0;
    Par(HeatRatio).Value = 1.0;
    return r;
}

// The base goes first, and the rows below are then added or replaced.
int CapacityCal002::CalcResiduals()
{
    const int r = Fan005::CalcResiduals();
    const double m = V(mass_flow_rate).Value, hi = V(Hin).Value, ho = V(Hout).Value;
    const double Ti = V(Tin).Value, To = V(Tout).Value, Pi = V(PIN).Value, Po = V(POUT).Value;
    if (substance_ == 0) Residual[5] = M(To, V(TWBo).Value, Po, 3) - ho;
    Residual[6] = V(Qtot).Value * V(SHR).Value - V(Qsen).Value;
    // Outlet minus inlet, so cooling is negative: enthalpies 30 in and 22 out at 1000 lbm/h give
    // Qtot = -8000, and with SHR 0.7 row 6 gives Qsen = -5600.
    Residual[7] = (ho - hi) * m - V(Qtot).Value;
    if (substance_ == 0) {
        Residual[8] = M(Ti, V(TWB).Value, Pi, 7) - V(W).Value;
        Residual[9] = M(To, V(TWBo).Value, Po, 7) - V(HumOut).Value;
    } else {
        // No psychrometrics for a coolant: TWB and TWBo carry the concentrations, and the rows
        // reduce to equalities.
        Residual[8] = V(TWB).Value - V(W).Value;
        Residual[9] = V(TWBo).Value - V(HumOut).Value;
    }
    return r;
}

int CapacityCal002::GetPartials(PartialMatrix& partials)
{
    // For air the base has to stop after five rows, for a coolant after six, or everything emitted
    // below lands in the wrong equation.
    const int r = Fan005::GetPartials(partials);
    const double m = V(mass_flow_rate).Value, hi = V(Hin).Value, ho = V(Hout).Value;
    const double Ti = V(Tin).Value, To = V(Tout).Value, Pi = V(PIN).Value, Po = V(POUT).Value;
    const double xi = V(TWB).Value, xo = V(TWBo).Value;
    // The step fits the kind of input: 0.1 F for a wet bulb, but 0.005 for a relative humidity,
    // whose whole range is 0 to 1.
    const double stepX = kind_ == 1 ? 0.005 : 0.1;
    // One psychrometric row: -1 for its own variable, forward differences
    // of M in the state's temperature, humidity input and pressure.
    auto psychro = [&](int own, int T, int X, int P, double t, double x, double p, int sel) {
        const double base = M(t, x, p, sel);
        partials.SetPartial(V(own).CurrentIndex, -1.0);
        partials.SetPartial(V(T).CurrentIndex, (M(t + 0.1, x, p, sel) - base) / 0.1);
        partials.SetPartial(V(X).CurrentIndex, (M(t, x + stepX, p, sel) - base) / stepX);
        partials.SetPartial(V(P).CurrentIndex, (M(t, x, p + 0.1, sel) - base) / 0.1);
        partials.NextEquation();
    };
    if (substance_ == 0) psychro(Hout, Tout, TWBo, POUT, To, xo, Po, 3);
    partials.SetPartial(V(Qtot).CurrentIndex, V(SHR).Value);
    partials.SetPartial(V(SHR).CurrentIndex, V(Qtot).Value);
    partials.SetPartial(V(Qsen).CurrentIndex, -1.0);
    partials.NextEquation();
    partials.SetPartial(V(Hin).CurrentIndex, -m);
    partials.SetPartial(V(Hout).CurrentIndex, m);
    partials.SetPartial(V(mass_flow_rate).CurrentIndex, ho - hi);
    partials.SetPartial(V(Qtot).CurrentIndex, -1.0);
    partials.NextEquation();
    if (substance_ == 0) {
        psychro(W, Tin, TWB, PIN, Ti, xi, Pi, 7);
        psychro(HumOut, Tout, TWBo, POUT, To, xo, Po, 7);
    } else {
        partials.SetPartial(V(W).CurrentIndex, -1.0);
        partials.SetPartial(V(TWB).CurrentIndex, 1.0);
        partials.NextEquation();
        partials.SetPartial(V(HumOut).CurrentIndex, -1.0);
        partials.SetPartial(V(TWBo).CurrentIndex, 1.0);
        partials.NextEquation();
    }
    return r;
}

// Humidities are guessed before the base runs and capacities after it, because they need the
// enthalpies Hin and Hout.
int CapacityCal002::SelfGuess()
{
    double x = V(W).Value;
    if (substance_ == 0) {
        V(W).SetGuess(M(V(Tin).Value, V(TWB).Value, V(PIN).Value, 7));
        // Starts the outlet a tenth drier than the inlet: 0.010 gives 0.009.
        x = V(W).Value * 0.9;
    } else {
        V(TWB).SetGuess(x);
        V(TWBo).SetGuess(x);
    }
    V(HumOut).SetGuess(x);
    const int r = Fan005::SelfGuess();
    V(Qtot).SetGuess((V(Hout).Value - V(Hin).Value) * V(mass_flow_rate).Value);
    V(SHR).SetGuess(0.7);
    V(Qsen).SetGuess(V(Qtot).Value * 0.7);
    // Reads Qsen back from its record, so that the starting capacities agree with a ratio of 0.7:
    // a Qsen of -5600 gives Qtot = -8000.
    V(Qtot).SetGuess(V(Qsen).Value / 0.7);
    return r;
}
