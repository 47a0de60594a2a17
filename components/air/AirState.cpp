/*
 * Solves a moist-air state point by comparing four properties, evaluated at dry bulb, relative
 * humidity and pressure, with the variables that hold them. LetCoefficients must run first, as it
 * sets the pressure offset that M adds for the solver rows and the outputs. CalcResiduals and
 * GetPartials walk the same two selector tables, and ProcessOutputs adds volume and transport
 * properties once the state is known.
 */
#include "components/air/AirState.h"

#include "components/refrigerant/RefrigerantUnits.h"
#include "properties/aircoolant/OutsideLibProperties.h"

using refrigerant::Unit;

namespace {

// Property selectors of the moist-air front end, with relative humidity as
// the input kind.
constexpr int kVolume = 1, kCp = 2, kEnthalpy = 3, kViscosity = 4, kConductivity = 5, kHumidity = 7,
              kWetBulb = 9, kDewPoint = 10, kRhInput = 1;
constexpr double kAtmosphere = 14.696;
// Forward-difference steps of the property slopes.
constexpr double kStepT = 0.1, kStepRH = 0.005, kStepP = 0.1;

}  // namespace

AirState001::AirState001()
{
    TypeID = kTypeNumber;
    params_[0].Define('i', kNoUnit, "GAUGEP", "1=gauge pressure; others=absolute pressure");
    struct Row {
        char kind;
        int unit;
        const char* key;
        const char* description;
    };
    const Row rows[] = {
        {'r', 1, "Pressure", "Pressure [psia]"},
        {'r', 33, "Tdb", "dry-bulb temperature [F]"},
        {'r', 33, "Twb", "wet-bulb temperature [F]"},
        {'r', 0, "RH", "relative humidity [-]"},
        {'r', 541, "SpecHum", "humidity ratio [lbmH2O/lbmDryAir]"},
        {'r', 33, "Tdew", "dew-point temperature [F]"},
        {'r', 124, "Enthalpy", "enthalpy [Btu/lbm]"},
        {'o', 94, "SpecVol", "specific volume [ft3/lbm]"},
        {'o', 153, "Cp", "specific heat [Btu/lbm-R]"},
        {'o', 218, "K", "thermal conductivity [Btu/h-ft-F]"},
        {'o', 453, "Visc", "dynamic viscosity [lbmf/ft]"},
    };
    for (std::size_t i = 0; i < vars_.size(); ++i) {
        const Row& r = rows[i];
        vars_[i].Define(r.kind, r.unit == 0 ? kNoUnit : Unit(r.unit), r.key, r.description);
        // Pressure alone is kept from going below 0; temperatures may be negative.
        vars_[i].SetBounds(false, i == Pressure ? 0.0 : -1e20, 1e20, 0.1);
    }
    LetRecords(vars_, params_);
    SetResidualCount(4);
}

std::string AirState001::GetTitle() const { return "PROPERTY\tpsychrometric property functions"; }

// Adds the offset on the way in, so the Pressure variable keeps the user's reading: with GAUGEP 1
// a value of 0 is evaluated at 14.696 psia.
double AirState001::M(double T, double phi, double P, int selector) const
{
    return MoistAirProperty(T, phi, P + offset_, selector, kRhInput);
}

int AirState001::LetCoefficients()
{
    offset_ = params_[0].IntValue == 1 ? kAtmosphere : 0.0;
    return 0;
}

int AirState001::SelfGuess()
{
    V(Pressure).SetGuess(kAtmosphere);
    V(Tdb).SetGuess(80.0);
    V(Twb).SetGuess(67.0);
    V(RH).SetGuess(0.51);
    V(SpecHum).SetGuess(0.01104);
    V(Tdew).SetGuess(55.0);
    // The enthalpy guess is taken at one atmosphere whatever GAUGEP says.
    V(Enthalpy).SetGuess(MoistAirProperty(V(Tdb).Value, V(RH).Value, kAtmosphere, kEnthalpy, kRhInput));
    return 0;
}

namespace {
// Index r is the equation number in both tables, so an entry changed in one needs its partner
// changed in the other.
constexpr int kRowSelector[4] = {kEnthalpy, kHumidity, kWetBulb, kDewPoint};
constexpr int kRowVariable[4] = {AirState001::Enthalpy, AirState001::SpecHum, AirState001::Twb,
                                 AirState001::Tdew};
}  // namespace

int AirState001::CalcResiduals()
{
    const double T = V(Tdb).Value, phi = V(RH).Value, P = V(Pressure).Value;
    for (std::size_t r = 0; r < 4; ++r)
        Residual[r] = M(T, phi, P, kRowSelector[r]) - V(kRowVariable[r]).Value;
    return 0;
}

int AirState001::GetPartials(PartialMatrix& partials)
{
    const double T = V(Tdb).Value, phi = V(RH).Value, P = V(Pressure).Value;
    for (int r = 0; r < 4; ++r) {
        const int sel = kRowSelector[r];
        const double base = M(T, phi, P, sel);
        partials.SetPartial(V(kRowVariable[r]).CurrentIndex, -1.0);
        // A slope costs another property call, so it is evaluated only for a variable with an
        // index in the system.
        if (V(Tdb).CurrentIndex >= 0)
            partials.SetPartial(V(Tdb).CurrentIndex, (M(T + kStepT, phi, P, sel) - base) / kStepT);
        if (V(RH).CurrentIndex >= 0)
            partials.SetPartial(V(RH).CurrentIndex, (M(T, phi + kStepRH, P, sel) - base) / kStepRH);
        if (V(Pressure).CurrentIndex >= 0)
            partials.SetPartial(V(Pressure).CurrentIndex, (M(T, phi, P + kStepP, sel) - base) / kStepP);
        partials.NextEquation();
    }
    return 0;
}

// These four appear in no row. They are evaluated at the solved state and fixed, so they add no
// unknowns.
int AirState001::ProcessOutputs()
{
    const double T = V(Tdb).Value, phi = V(RH).Value, P = V(Pressure).Value;
    const std::pair<int, int> outputs[] = {{SpecVol, kVolume}, {Cp, kCp}, {K, kConductivity}, {Visc, kViscosity}};
    for (const auto& [var, sel] : outputs) {
        V(var).Value = M(T, phi, P, sel);
        V(var).SetFixed(true);
    }
    return 0;
}
