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

int CapacityCal001::GetInPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction)
{
    SetPorts(port == 0, massFlow, pressure, temperature, fraction);
    return 0;
}

int CapacityCal001::GetOutPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction)
{
    SetPorts(port != 0, massFlow, pressure, temperature, fraction);
    return 0;
}

int CapacityCal001::ProcessOutputs()
{
    const int s = substance_;
    const double Ti = V(TIN).Value, Pi = V(PIN).Value, wi = V(HUM_IN).Value;
    const double To = V(TOUT).Value, Po = V(POUT).Value, wo = V(HUM_OUT).Value;
    const double m = V(Ma_OUT).Value, S = params_[1].Value;
    const double hi = FluidEnthalpy(Ti, wi, Pi, s, kHumidityRatioInput);
    const double ho = FluidEnthalpy(To, wo, Po, s, kHumidityRatioInput);
    const double cp = FluidCp((Ti + To) / 2.0, (wi + wo) / 2.0, (Pi + Po) / 2.0, s, kHumidityRatioInput);
    const double qtot = std::fabs((hi - ho) * m) * S;
    const double qsen = std::fabs((To - Ti) * cp * m) * S;
    double shr = 0.0;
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
