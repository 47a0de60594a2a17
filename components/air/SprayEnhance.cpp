/*
 * Computes how much sprayed condensate raises a condenser coil's air-side heat transfer, as a
 * multiplier on the dry value. Multiplier works only from the current inputs and changes nothing;
 * UpdateModel replaces unusable results, damps late ones, publishes HAMUL and reports whether it
 * moved. The last published value and the call counter link one call to the next.
 */
#include "components/air/SprayEnhance.h"

#include <cmath>
#include <string>

#include "base/UnitConstants.h"
#include "components/refrigerant/RefrigerantUnits.h"
#include "properties/aircoolant/Psychrometrics.h"

using refrigerant::Unit;

SprayEnhanceHa001::SprayEnhanceHa001()
{
    TypeID = kTypeNumber;
    LetRecords(vars_, params_);
    SetResidualCount(0);
    params_[0].Define('d', kNoUnit, "PANAREA", "water pan area [ft2]");
    params_[1].Define('d', kNoUnit, "PERC",
                      "Effective percentage of condensate spray evaporation that is useful to the condenser");
    params_[2].Define('d', kNoUnit, "CONDCORR",
                      "Correction factor (multiplier) for adjusting the effect that the condensate spray has on the "
                      "condenser air-side heat transfer coefficient.");
    struct Row {
        int index;
        char kind;
        int unit;
        const char* key;
        const char* description;
    };
    const Row rows[] = {
        {AIRVEL, 'g', 601, "AIRVEL", "air velocity [ft/h]"},
        {TCOND, 'g', 33, "TCOND", "temperature of the water pool [F]"},
        {CONDRATE, 'g', 482, "CONDRATE", "water condensation rate [lb/h]; 0 or less: computed"},
        {DELTAIR, 'g', 34, "DELTAIR", "air temperature difference across the condenser coil [R]"},
        {MA, 'g', 482, "MA", "condenser air flow rate [lb/h]"},
        {WAIRIN, 'g', 541, "WAIRIN", "condenser entering air humidity ratio"},
        {HAMUL, 'o', -1, "HAMUL", "heat transfer multiplier"},
    };
    for (const Row& r : rows) {
        // A negative unit number in the table marks a variable without a unit.
        vars_[r.index].Define(r.kind, r.unit < 0 ? kNoUnit : Unit(r.unit), r.key, r.description);
        vars_[r.index].SetBounds(false, -1e20, 1e20, 0.1);
    }
    vars_[HAMUL].SetGuess(1.0);
}

std::string SprayEnhanceHa001::GetTitle() const
{
    return "MULTIPLIER\tAir side heat transfer enhancement using spray water";
}

double SprayEnhanceHa001::Multiplier() const
{
    const double area = params_[0].Value;
    const double tPool = vars_[TCOND].Value;
    // The pan is treated as square, so 4 ft2 gives a plate length of 2 ft.
    const double l = std::sqrt(area);
    const double tk = (tPool - 32.0) / units::exact::kRPerK + 273.12;
    // Pa s -> lbm/(ft h) and kW/(m K) -> Btu/(h ft F), as the air functions give them.
    const double mu = AirViscosity_Fundamental(tk) / 0.000413378873213765;
    const double k = AirConductivity_Fundamental(tk) / 0.001730734666371391;
    // Air density at the pool temperature in lb/ft3: 80 F gives 1 / 13.5, about 0.074.
    const double rho = 1.0 / (0.025 * (tPool + 460.0));
    const double re = rho * l * vars_[AIRVEL].Value / mu;
    const double hc = 0.664 * std::pow(re, 0.5) * std::pow(0.7, 0.3333) * k / l;
    double evaporation = vars_[CONDRATE].Value;
    // Written as a negation so that a NaN rate is also replaced by the computed one.
    if (!(evaporation > 0.0)) {
        const double ws = WairHumidityRatio_Fundamental(tk, 0.999, 101.3);
        // Goes negative when the entering air is more humid than air saturated at the pool
        // temperature, which takes the multiplier below 1.
        evaporation = hc / (0.24 * std::pow(0.8, 2.0 / 3.0)) * area * (ws - vars_[WAIRIN].Value) / 14.5;
    }
    // With 2 lb/h evaporating, PERC 0.5, CONDCORR 1, DELTAIR 20 and MA 2000 this is 1 + 1050 /
    // 9600, about 1.11.
    return 1.0 + evaporation * 1050.0 * params_[1].Value * params_[2].Value /
                     (vars_[DELTAIR].Value * vars_[MA].Value * 0.24);
}

int SprayEnhanceHa001::UpdateModel(int)
{
    // The first call of a run starts from 1, so damping and the change test do not see the
    // previous run's result.
    if (UpdateCounter == 0) previous_ = 1.0;
    double m = Multiplier();
    if (!std::isfinite(m)) {
        // A pan, an air flow or a temperature rise of zero gives no multiplier.
        GetLog().RaiseWarning("SprayEnhanceHa001::UpdateModel",
                              Identity() + ": PANAREA, MA and DELTAIR must not be 0: HAMUL 1 taken");
        m = 1.0;
    }
    // Averaging with the previous value halves late swings: 1.20 followed by 1.10 publishes 1.15.
    if (UpdateCounter > 15) m = 0.5 * (previous_ + m);
    vars_[HAMUL].Value = m;
    vars_[HAMUL].SetFixed(true);
    ++UpdateCounter;
    // Has to be tested before previous_ is overwritten, or the difference would be zero on each
    // call.
    const int changed = std::fabs(previous_ - m) > 0.001 ? 1 : 0;
    previous_ = m;
    return changed;
}
