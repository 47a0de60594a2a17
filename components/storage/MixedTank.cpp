/*
 * Runs a one-temperature storage tank whose inputs and outputs are records in English units, while
 * the balance itself is worked in SI inside a TankModel. Setup checks the fluid density and the
 * heat-pump type and converts the parameters; each step then reloads only the flows, temperatures
 * and property state, lets the model integrate over the time step and writes the means back in
 * Fahrenheit. TAVG carries data both ways: its value at setup seeds the tank, and each step
 * overwrites it with the step mean. LetCoefficients has to come before the first NextStep, which
 * relies on the converted parameters held in the model.
 */
#include "components/storage/MixedTank.h"

#include <cmath>
#include <string>

#include "base/UnitConstants.h"
#include "components/refrigerant/RefrigerantUnits.h"
#include "properties/EnglishSIConversions.h"

using refrigerant::kBtuPerHour;
using refrigerant::kFahrenheit;
using refrigerant::kLbPerHour;
using refrigerant::kPsia;
using refrigerant::kWatt;

namespace {

constexpr double kKgsPerLbh = exact::kKgsPerLbmh;

}  // namespace

MixedTank001::MixedTank001()
{
    TypeID = kTypeNumber;
    LetRecords(vars_, params_);
    // With no residuals the tank gives the solver no equation to balance; its temperature moves on
    // only in NextStep.
    SetResidualCount(0);
    TransientCount = 1;
    Running = 1;
    NeverReduced = true;

    const ParameterRow rows[] = {
        {FLDID, 'i', "FLDID", "fluid id: 1 water, 2 propylene glycol, 3 ethylene glycol, 4 sodium chloride, "
                              "5 calcium chloride, 6 methyl alcohol, 7 ethyl alcohol (water solutions)"},
        {TANKVOL, 'd', "TANKVOL", "tank inner volume [ft3]"},
        {SET, 'd', "SET", "heater set point [F]"},
        {DEADBAND, 'd', "DEADBAND", "heater deadband [R]"},
        {MAXTEMP, 'd', "MAXTEMP", "maximum temperature limit [F]"},
        {CTRL, 'i', "CTRL", "Heater control type:  1 on/off; 2 modulating between minimum and maximum"},
        {HEATCAPMAX, 'd', "HEATCAPMAX", "heater maximum capacity [W]"},
        {HEATCAPMIN, 'd', "HEATCAPMIN", "heater minimum capacity [W]"},
        {dIGFLOW, 'd', "dIGFLOW", "heater ignition minimum flow rate [ft3/h] (not used)"},
        {dIGDLAY, 'd', "dIGDLAY", "heater ignition delay [s] (not used)"},
        {HEATEFF, 'd', "HEATEFF", "heater thermal efficiency (not used)"},
        {PARA_QOFF, 'd', "PARA_QOFF", "off-cycle parasitic consumption [W]"},
        {PARA_FRACOFF, 'd', "PARA_FRACOFF", "fraction of the off-cycle parasitic heat into the tank"},
        {PARA_QON, 'd', "PARA_QON", "on-cycle parasitic consumption [W]"},
        {PARA_FRACON, 'd', "PARA_FRACON", "fraction of the on-cycle parasitic heat into the tank"},
        {OFFLOSSCOEF, 'd', "OFFLOSSCOEF", "Off Cycle Loss Coefficient to Ambient Temperature [W/K]"},
        {OFFLOSSFRAC, 'd', "OFFLOSSFRAC", "off-cycle loss fraction (not used)"},
        {ONLOSSCOEF, 'd', "ONLOSSCOEF", "On Cycle Loss Coefficient to Ambient Temperature [W/K]"},
        {ONLOSSFRAC, 'd', "ONLOSSFRAC", "on-cycle loss fraction (not used)"},
        {EFF_USE, 'd', "EFF_USE", "use-side effectiveness"},
        {EFF_SOURCE, 'd', "EFF_SOURCE", "source-side effectiveness"},
        {HeatPumpType, 'i', "HeatPumpType",
         "Type of Heat Pump: 1=HeatPumpWtrHeaterPumped; 2=TypeOf_HeatPumpWtrHeaterWrapped"},
        {HPTset, 'd', "HPTset", "heat-pump set point [F] (not used)"},
        {HPBand, 'd', "HPBand", "heat-pump deadband [R] (not used)"},
        {TimeStep, 'd', "TimeStep", "time step [s]"},
    };
    DefineParameters(params_, rows);

    struct VarRow {
        int index;
        char kind;
        UnitType unit;
        const char* key;
        const char* description;
        bool temperature;
    };
    const VarRow vars[] = {
        {PRESSURE, 'i', kPsia, "PRESSURE", "tank fluid pressure [psia]", false},
        {CONCEN, 'i', kNoUnit, "CONCEN", "fluid mixture concentration", false},
        {TAVG, 'i', kFahrenheit, "TAVG", "tank temperature: initial value in, step mean out [F]", true},
        {TAMB, 'i', kFahrenheit, "TAMB", "ambient temperature [F]", true},
        {TCOLD, 'i', kFahrenheit, "TCOLD", "cold make-up water temperature [F]", true},
        {MW_use, 'i', kLbPerHour, "MW_use", "use-side flow [lb/h]", false},
        {MW_source, 'i', kLbPerHour, "MW_source", "source-side flow [lb/h]", false},
        {Qhp, 'i', kBtuPerHour, "Qhp", "heat-pump heat transfer rate [Btu/h] (not used)", false},
        {ThpIn, 'i', kFahrenheit, "ThpIn", "heat-pump inlet water temperature [F]", true},
        {ThpOut, 'i', kFahrenheit, "ThpOut", "heat-pump outlet water temperature [F]", true},
        {TotTime, 'o', kNoUnit, "TotTime", "total elapsed time [h]", false},
        {Qheater, 'o', kWatt, "Qheater", "heat transfer rate of heater [W]", false},
        {TSUPPLY, 'o', kFahrenheit, "TSUPPLY", "supply water temperature [F]", true},
    };
    for (const VarRow& v : vars) {
        vars_[v.index].Define(v.kind, v.unit, v.key, v.description);
        // Fahrenheit temperatures may be negative, so their range starts at -1000, while flows,
        // pressure and rates start at zero.
        if (v.temperature)
            vars_[v.index].SetBounds(false, -1000.0, 2000.0, 0.1);
        else
            vars_[v.index].SetBounds(false, 0.0, 1e20, 0.1);
    }
    // The outputs read zero until something is computed; LetCoefficients later replaces the
    // TSUPPLY value with the starting tank temperature.
    for (int i : {TotTime, Qheater, TSUPPLY}) {
        vars_[i].Value = 0.0;
        vars_[i].SetFixed(true);
    }
}

std::string MixedTank001::GetTitle() const
{
    return "TANK\tMIXED STORAGE TANK MODEL";
}


// Converts the records into the model's SI fields. Both callers refresh fluid_ from FLDID first,
// because the density is evaluated for that fluid. A refused density returns -1 before any size,
// flow or heater field is touched, so these keep their earlier values.
int MixedTank001::SetupModel()
{
    TankModel& m = model_;
    m.fluid = fluid_;
    m.propertyT = V(TAVG);
    m.concentration = V(CONCEN);
    m.pressure = V(PRESSURE);
    const double density = m.MediumDensity();
    // The negated comparison also refuses a NaN density, since any ordering test on NaN is false;
    // the second test refuses infinity.
    if (!(density > 0.0) || !std::isfinite(density)) {
        GetLog().RaiseError("MixedTank001::SetupModel", Identity() + ": the density of fluid " + std::to_string(fluid_) + " at TAVG " +
                                                            ShortNumber(V(TAVG)) + " F could not be evaluated");
        return -1;
    }
    m.volume = P(TANKVOL) * exact::kM3PerFt3;
    // The mass is settled from the density at the present TAVG. NextStep refreshes the property
    // state but not this mass, so it holds until the next setup.
    m.totalMass = m.volume * density;
    m.useFlow = V(MW_use) * kKgsPerLbh;
    m.sourceFlow = V(MW_source) * kKgsPerLbh;
    // Any control other than modulating runs the heater on/off.
    m.heaterMode = I(CTRL) == 2 ? 2 : 1;
    m.heater1.capacity = P(HEATCAPMAX);
    // Outside modulating mode both ends of the capacity range coincide, so HEATCAPMIN has no
    // effect there.
    m.heaterMinCapacity = m.heaterMode == 2 ? P(HEATCAPMIN) : P(HEATCAPMAX);
    m.heater1.setPoint = FtoC(P(SET));
    // A deadband is a temperature difference and takes the scale factor alone, without the 32
    // degree offset: 9 R becomes 5 K, whereas a set point of 140 F becomes 60 C.
    m.heater1.deadband = P(DEADBAND) / units::exact::kRPerK;
    m.tMaxTank = FtoC(P(MAXTEMP));
    m.paraOffPower = P(PARA_QOFF);
    m.paraOffFraction = P(PARA_FRACOFF);
    m.paraOnPower = P(PARA_QON);
    m.paraOnFraction = P(PARA_FRACON);
    m.uaOffCycle = P(OFFLOSSCOEF);
    m.uaOnCycle = P(ONLOSSCOEF);
    m.useEffectiveness = P(EFF_USE);
    m.sourceEffectiveness = P(EFF_SOURCE);
    return 0;
}

// Prepares the tank for a run: the heat-pump type is checked before SetupModel is called, and -1
// from either stops the preparation before the starting temperatures are written.
int MixedTank001::LetCoefficients()
{
    fluid_ = I(FLDID);
    const int hp = I(HeatPumpType);
    if (hp != 1 && hp != 2) {
        GetLog().RaiseError("MixedTank001::LetCoefficients",
                            Identity() + ": HeatPumpType " + std::to_string(hp) +
                                " is neither 1 (pumped loop) nor 2 (wrapped condenser)");
        return -1;
    }
    model_.hpTypeCode = hp == 1 ? TankModel::kPumpedLoop : TankModel::kWrappedCondenser;
    model_.timeTag = -1.0;
    if (SetupModel() != 0) return -1;
    // The supply record, the model's supply temperature and its end mean all start from the same
    // TAVG, so a result read before the first step agrees with the given tank temperature.
    vars_[TSUPPLY].Value = V(TAVG);
    vars_[TSUPPLY].SetFixed(true);
    model_.supplyT = FtoC(V(TAVG));
    model_.endMeanT = FtoC(V(TAVG));
    return 0;
}

// Event 1 takes over changed parameters by reading the fluid id again and repeating the whole
// setup; the tank temperatures held in the model are not reset here, unlike in LetCoefficients.
// Event 0 only asks for a refresh.
int MixedTank001::OnRunEvent(int event, int /*index*/, int /*isParameter*/)
{
    if (event == 0) SetRefresh(true);
    if (event == 1) {
        fluid_ = I(FLDID);
        return SetupModel();
    }
    return 0;
}

// Advances the tank by TimeStep seconds. Heater settings, volume and loss coefficients are not
// read again here, so a changed parameter reaches the model only through SetupModel.
int MixedTank001::NextStep()
{
    const double dt = P(TimeStep);
    // A step of no length has nothing to integrate and would divide by it.
    if (!(dt > 1e-6)) return 0;
    TankModel& m = model_;
    m.propertyT = V(TAVG);
    m.concentration = V(CONCEN);
    m.pressure = V(PRESSURE);
    m.tCold = FtoC(V(TCOLD));
    m.tAmbient = FtoC(V(TAMB));
    m.useFlow = V(MW_use) * kKgsPerLbh;
    m.sourceFlow = V(MW_source) * kKgsPerLbh;
    m.tHpOut = FtoC(V(ThpOut));
    // The loop's rise is a difference as well, so it is scaled without an offset: water entering
    // at 100 F and leaving at 109 F gives 5 K.
    const double rise = (V(ThpOut) - V(ThpIn)) / units::exact::kRPerK;
    const int stepped = m.StepMixed(V(TotTime), 0.0, rise, dt);
    // A step given up early still runs on through the lines below: its partial means are published
    // and the clock moves by the full dt, while the return value of -1 tells the caller.
    if (stepped != 0)
        GetLog().RaiseError("MixedTank001::NextStep",
                            Identity() + ": the step at " + ShortNumber(V(TotTime)) + " h" +
                                " was given up early (more heater starts than seconds in the step, or too many "
                                "heater events); its mean, supply temperature and heater rate cover only the "
                                "part before that");
    // The time step is in seconds and the clock in hours, so a step of 60 s adds 1/60 h. The model
    // has already used the old value as the start of the step.
    vars_[TotTime].Value = V(TotTime) + dt / 3600.0;
    vars_[TAVG].Value = CtoF(m.meanT);
    vars_[TSUPPLY].Value = CtoF(m.supplyT);
    vars_[Qheater].Value = m.heaterRate;
    for (int i : {TotTime, TAVG, TSUPPLY, Qheater}) vars_[i].SetFixed(true);
    return stepped == 0 ? 0 : -1;
}
