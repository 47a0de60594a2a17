/*
 * Moves a tank's average temperature forward between batch runs and gives the solver one equation
 * that splits the average into a bottom and a top temperature. LetCoefficients notes whether the
 * step was given and caches the fluid id; CalcResiduals and GetPartials then serve the solver, and
 * NextStep feeds the solved region temperatures into the energy balance and fixes the new TAVG for
 * the next solve. The property calls all read pressure and concentration from the variable records
 * and the id from fluid_, so a changed FLDID counts only after LetCoefficients or SelfGuess.
 */
#include "components/storage/TwoRegionTank.h"

#include <cmath>
#include <string>

#include "components/refrigerant/RefrigerantUnits.h"
#include "components/storage/TankModel.h"
#include "properties/aircoolant/OutsideLibProperties.h"

using refrigerant::kBtuPerHour;
using refrigerant::kFahrenheit;
using refrigerant::kLbPerHour;
using refrigerant::kPsia;

namespace {
constexpr UnitType kSeconds = refrigerant::Unit(633);
constexpr double kStep = 0.1;  // F, the forward difference of the partials
}  // namespace

TwoRegionTank001::TwoRegionTank001()
{
    TypeID = kTypeNumber;
    LetRecords(vars_, params_);
    SetResidualCount(1);
    ResetResiduals();
    TransientCount = 1;
    Running = 1;
    NeverReduced = true;

    params_[FLDID].Define('i', kNoUnit, "FLDID",
                          "fluid id, 1: water; 2: propylene glycol-water; 3: ethylene glycol-water; 4: sodium  "
                          "chloride-water; 5: calcium chloride-water; 6: methyl alcohol-water; 7: ethyl alcohol-water "
                          "mixture");
    params_[TANKVOL].Define('d', kNoUnit, "TANKVOL", "tank inner volume [ft^3]");
    params_[RELSEPARATEH].Define('d', kNoUnit, "RELSEPARATEH",
                                 "relative height of the boundary between the regions, from the bottom [-]");
    params_[DTMAX].Define('d', kNoUnit, "DTMAX", "change of the average temperature per chosen step [R]");
    params_[TEND].Define('d', kNoUnit, "TEND", "sensor temperature at which the tank has finished [F]");
    params_[SENSOR].Define('i', kNoUnit, "SENSOR", "= 1 at top; = 0 at bottom; -1 = sense average temperature");
    params_[HEAT].Define('i', kNoUnit, "HEAT", "= 1 HEATING; = 0 COOLING");
    params_[SUP_PORT].Define('i', kNoUnit, "SUP_PORT", "supply port;  = 0 at bottom; 1 = at top");

    struct VarRow {
        int index;
        char kind;
        UnitType unit;
        const char* key;
        const char* description;
        double lower, upper;
    };
    const VarRow rows[] = {
        {PRESSURE, 'i', kPsia, "PRESSURE", "tank fluid pressure [psia]", 0.0, 1e20},
        {CONCEN, 'i', kNoUnit, "CONCEN", "fluid mixture concentration", 0.0, 1e20},
        {TAVG, 'i', kFahrenheit, "TAVG", "average tank fluid temperature [F]", -1000.0, 2000.0},
        {TBOT, 'r', kFahrenheit, "TBOT", "average temperature of the bottom region [F]", -1000.0, 2000.0},
        {TTOP, 'r', kFahrenheit, "TTOP", "average temperature of the top region [F]", -1000.0, 2000.0},
        {Q, 'i', kBtuPerHour, "Q", "added heat rate [Btu/h]", -1e20, 1e20},
        {MF, 'i', kLbPerHour, "MF", "make-up mass flow rate [lb/h]", -1e20, 1e20},
        {Tmakeup, 'i', kFahrenheit, "Tmakeup", "make-up fluid temperature [F]", -1e20, 1e20},
        {vTIMESTEP, 'r', kSeconds, "vTIMESTEP", "required time step [s]", 0.0, 1e20},
    };
    // Each row names its own index, so the order of the table is free, but a variable without a
    // row would stay undefined.
    for (const VarRow& r : rows) {
        SolvVariable& v = vars_[static_cast<std::size_t>(r.index)];
        v.Define(r.kind, r.unit, r.key, r.description);
        v.SetBounds(false, r.lower, r.upper, 0.1);
    }
}

std::string TwoRegionTank001::GetTitle() const
{
    return "TANK\tTRANSIENT 2-REGION STORAGE TANK MODEL";
}


double TwoRegionTank001::Cp(double tF) const
{
    return FluidCp(tF, vars_[CONCEN].Value, vars_[PRESSURE].Value, fluid_, 0);
}

double TwoRegionTank001::EnergyDensity(double tF) const
{
    return Cp(tF) * tF / FluidSpecVolume(tF, vars_[CONCEN].Value, vars_[PRESSURE].Value, fluid_, 0);
}

int TwoRegionTank001::UpdateModel(int /*pass*/)
{
    return 0;
}

int TwoRegionTank001::OnRunEvent(int /*event*/, int /*index*/, int /*isParameter*/)
{
    return 0;
}

int TwoRegionTank001::ProcessOutputs()
{
    return 0;
}

int TwoRegionTank001::Calculate()
{
    return -1;
}

int TwoRegionTank001::LetCoefficients()
{
    SolvVariable& step = vars_[vTIMESTEP];
    // Has to be read before SetFixed below, or a step chosen by the tank would look like a given
    // one to NextStep.
    stepGiven_ = step.Fixed;
    if (!stepGiven_) {
        step.Value = 0.0;
        step.SetFixed(true);
    }
    fluid_ = I(FLDID);
    return 0;
}

int TwoRegionTank001::SelfGuess()
{
    fluid_ = I(FLDID);
    vars_[PRESSURE].SetGuess(14.696);
    vars_[Q].SetGuess(0.0);
    vars_[MF].SetGuess(0.0);
    vars_[Tmakeup].SetGuess(70.0);
    vars_[vTIMESTEP].SetGuess(1.0);
    vars_[CONCEN].SetGuess(0.0);
    const SolvVariable& avg = vars_[TAVG];
    // Equal region temperatures at the average make the residual exactly 0, so the solver starts
    // from a consistent split.
    if (avg.Initialized || avg.Fixed) {
        vars_[TBOT].SetGuess(avg.Value);
        vars_[TTOP].SetGuess(avg.Value);
    }
    return 0;
}

int TwoRegionTank001::CalcResiduals()
{
    const double v = P(TANKVOL), h = P(RELSEPARATEH);
    // The shares add up to the whole volume: 10 ft3 with h = 0.25 puts 7.5 ft3 at TTOP and 2.5 ft3
    // at TBOT.
    Residual[0] = v * (1.0 - h) * EnergyDensity(V(TTOP)) + v * h * EnergyDensity(V(TBOT)) - v * EnergyDensity(V(TAVG));
    return 0;
}

int TwoRegionTank001::GetPartials(PartialMatrix& partials)
{
    const double v = P(TANKVOL), h = P(RELSEPARATEH);
    // Differencing the whole energy density also catches the change of cp and specific volume with
    // temperature. The weights and signs below must follow CalcResiduals.
    auto slope = [&](double t) { return (EnergyDensity(t + kStep) - EnergyDensity(t)) / kStep; };
    partials.SetPartial(vars_[TBOT].CurrentIndex, v * h * slope(V(TBOT)));
    partials.SetPartial(vars_[TTOP].CurrentIndex, v * (1.0 - h) * slope(V(TTOP)));
    partials.SetPartial(vars_[TAVG].CurrentIndex, -v * slope(V(TAVG)));
    partials.NextEquation();
    return 0;
}

int TwoRegionTank001::NextStep()
{
    const int sensor = I(SENSOR);
    const double ts = sensor == 0 ? V(TBOT) : sensor == 1 ? V(TTOP) : V(TAVG);
    // The comparison is strict: heating to 120 F still runs at 119.9 and has finished at exactly
    // 120.
    const bool running = I(HEAT) == 1 ? ts < P(TEND) : ts > P(TEND);
    SolvVariable& step = vars_[vTIMESTEP];
    if (running) {
        Running = 1;
    } else {
        Running = 0;
        step.Value = 0.0;
        step.SetFixed(true);
    }
    const double tSup = I(SUP_PORT) != 0 ? V(TTOP) : V(TBOT);
    // The same mass enters and leaves, so only the difference counts. With cp = 1, MF = 100,
    // make-up at 60 F, supply at 120 F and Q = 10000, e = -6000 + 10000 = 4000 Btu/h.
    const double e = (Cp(V(Tmakeup)) * V(Tmakeup) - Cp(tSup) * tSup) * V(MF) + V(Q);
    const double ta = V(TAVG);
    const double c = P(TANKVOL) * Cp(ta) /
                     FluidSpecVolume(ta, vars_[CONCEN].Value, vars_[PRESSURE].Value, fluid_, 0);
    if (stepGiven_ && step.Value > 0.0) {
        // The rates are per hour and the step is in seconds, hence 3600: e = 4000, c = 500 and 900
        // s raise TAVG by 2 F.
        V(TAVG) = ta + e * step.Value / 3600.0 / c;
    } else if (e == 0.0) {
        // Nothing moves the tank: no length of step reaches DTMAX.
        if (!zeroRateWarned_)
            GetLog().RaiseWarning("TwoRegionTank001::NextStep",
                                  Identity() + ": the net energy rate is 0, so no step moves TAVG by DTMAX " +
                                      ShortNumber(P(DTMAX)) + " R: TAVG and vTIMESTEP kept");
        zeroRateWarned_ = true;
    } else {
        // The change takes the sign of e, so a positive DTMAX gives a positive time: e = -4000, c
        // = 500 and DTMAX = 2 give 500 * (-2) / (-4000) * 3600 = 900 s.
        const double next = e > 0.0 ? ta + P(DTMAX) : ta - P(DTMAX);
        step.Value = c * (next - ta) / e * 3600.0;
        step.SetFixed(true);
        V(TAVG) = next;
    }
    // Held as known, so the next solve splits this average instead of moving it.
    vars_[TAVG].SetFixed(true);
    return 0;
}
