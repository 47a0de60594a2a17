/*
 * Runs a storage tank divided into layers, with two heating elements and a heat pump, and a
 * variant of it filled with phase-change material. Setup converts English-unit records to SI and
 * lays out the layers; a step then loads heaters and boundaries, lets the heat-pump control
 * decide, integrates in the shared TankModel and publishes the results as records. The order
 * within a step matters, because the control and the stop request zero flows and capacities that
 * the loaders have just filled. Both tanks share the flags for a running heat pump, a repeated
 * step and a skipped solve, which carry over from step to step.
 */
#include "components/storage/StratTank.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/UnitConstants.h"
#include "components/refrigerant/RefrigerantUnits.h"
#include "correlations/PCM.h"
#include "properties/EnglishSIConversions.h"
#include "properties/aircoolant/OutsideLibProperties.h"

using refrigerant::kBtuPerHour;
using refrigerant::kFahrenheit;
using refrigerant::kLbPerHour;
using refrigerant::kPsia;
using refrigerant::kWatt;

namespace {

constexpr double kKgsPerLbh = exact::kKgsPerLbmh;
constexpr double kWPerBtuh = exact::kWPerBtuh;
constexpr double kWPerBtuhRounded = exact::kWPerBtuh;  // the published W per Btu/h of the outputs
// Turns kg/s into lbm/h: 0.1 kg/s is about 793.7 lbm/h.
constexpr double kLbhPerKgs = exact::kLbmPerKg * exact::kSecondsPerHour;
constexpr double kPerR = exact::kKPerR;
constexpr double kFt2PerM2 = 10.763910416709725;
constexpr double kWPerM2KPerBtuhFt2R = 5.678263341113489;

const char* const kFluidText =
    "fluid id, 1: water; 2: propylene glycol-water; 3: ethylene glycol-water; 4: sodium  chloride-water; 5: "
    "calcium chloride-water; 6: methyl alcohol-water; 7: ethyl alcohol-water mixture";

// Water between 0 and 100 C, fits in the film temperature [C].
struct WaterFilm {
    double pr, alpha, beta, nu, k;
    // The values are worked out once at construction, so a new object is needed for each film
    // temperature. At 20 C, pr = 13.13 - 7.580 + 1.938 - 0.179 = 7.31. The range is not checked
    // here.
    explicit WaterFilm(double tf)
    {
        pr = 13.13 - 0.37901 * tf + 0.0048458 * tf * tf - 2.2318e-5 * tf * tf * tf;
        alpha = 9.9585e-8 - 1.3502e-10 * tf - 3.2845e-13 * tf * tf;
        beta = -6.163e-5 + 1.5898e-5 * tf - 1.4144e-7 * tf * tf + 6.4728e-10 * tf * tf * tf;
        nu = 1.7212e-6 - 4.5101e-8 * tf + 5.5545e-10 * tf * tf - 2.5175e-12 * tf * tf * tf;
        k = 0.54715 + 0.0021577 * tf - 9.8709e-6 * tf * tf;
    }
};

}  // namespace

StratTank001::StratTank001()
{
    TypeID = kTypeNumber;
    // Only the first kVariableCount entries are registered for this tank; PCMTank001 registers the
    // whole array afterwards to add its second heat-pump records behind them.
    LetRecords(std::span<SolvVariable>(vars_.data(), kVariableCount), params_);
    SetResidualCount(0);
    TransientCount = 1;
    Running = 1;
    NeverReduced = true;

    const ParameterRow rows[] = {
        {FLDID, 'i', "FLDID", kFluidText},
        {InletMode, 'i', "InletMode", "Inlet mode: 1 = InletModeFixed; 2 = InletModeSeeking"},
        {TANKVOL, 'd', "TANKVOL", "tank inner volume [ft3]"},
        {HEIGHT, 'd', "HEIGHT", "tank height [ft]"},
        {SHAPE, 'i', "SHAPE",
         "tank shape:1=TankShapeVertCylinder; 2 = TankShapeHorizCylinder; 3 =  arbitrary perimeter shape"},
        {PERIMETER, 'd', "PERIMETER", "tank perimeter [ft] (shape 3)"},
        {MAXTEMP, 'd', "MAXTEMP", "maximum temperature limit [F]"},
        {PRIOR, 'i', "PRIOR",
         "Heater Priority Control: 1 = master-slave priority control of heater elements; 2 = simultaneous "
         "control of heater elements "},
        {SET1, 'd', "SET1", "heater 1 set point [F]"},
        {DEADBAND1, 'd', "DEADBAND1", "heater 1 deadband [R]"},
        {HEATCAP1, 'd', "HEATCAP1", "heater 1 capacity [W]"},
        {HEAT1HEIGHT, 'd', "HEAT1HEIGHT", "heater 1 relative height [-]"},
        {SET2, 'd', "SET2", "heater 2 set point [F]"},
        {DEADBAND2, 'd', "DEADBAND2", "heater 2 deadband [R]"},
        {HEATCAP2, 'd', "HEATCAP2", "heater 2 capacity [W]"},
        {HEAT2HEIGHT, 'd', "HEAT2HEIGHT", "heater 2 relative height [-]"},
        {HEATEFF, 'd', "HEATEFF", "heater thermal efficiency (not used by the model)"},
        {PARA_QOFF, 'd', "PARA_QOFF", "off-cycle parasitic consumption [W]"},
        {PARA_FRACOFF, 'd', "PARA_FRACOFF", "fraction of the off-cycle parasitic heat into the tank"},
        {PARA_HOFF, 'd', "PARA_HOFF", "relative height of the off-cycle parasitic heat [-]"},
        {PARA_QON, 'd', "PARA_QON", "on-cycle parasitic consumption [W]"},
        {PARA_FRACON, 'd', "PARA_FRACON", "fraction of the on-cycle parasitic heat into the tank"},
        {PARA_HON, 'd', "PARA_HON", "relative height of the on-cycle parasitic heat [-]"},
        {SKINLOSS, 'd', "SKINLOSS", "uniform skin loss coefficient per unit area [Btu/h/ft2/R]"},
        {SKINLOSSFRAC, 'd', "SKINLOSSFRAC", "skin loss fraction to the zone (not used by the model)"},
        {FLUELOSSOFF, 'd', "FLUELOSSOFF", "off-cycle flue loss coefficient [Btu/h/R]"},
        {FLUELFRACOFF, 'd', "FLUELFRACOFF", "off-cycle flue loss fraction to the zone (not used by the model)"},
        {EFF_USE, 'd', "EFF_USE", "use-side effectiveness"},
        {HIN_USE, 'd', "HIN_USE", "use-side inlet relative height [-]"},
        {HOUT_USE, 'd', "HOUT_USE", "use-side outlet relative height [-]"},
        {EFF_SOURCE, 'd', "EFF_SOURCE", "source-side effectiveness"},
        {HIN_SOURCE, 'd', "HIN_SOURCE", "source-side inlet relative height [-]"},
        {HOUT_SOURCE, 'd', "HOUT_SOURCE", "source-side outlet relative height [-]"},
        {AdditionalCond, 'd', "AdditionalCond", "Additional Destratification Conductivity [Btu/h/ft/R}"},
        {HeatPumpType, 'i', "HeatPumpType",
         "Type of Heat Pump: 1=HeatPumpWtrHeaterPumped; 2=TypeOf_HeatPumpWtrHeaterWrapped"},
        {HPCTRL1, 'i', "HPCTRL1", "heat-pump controller node 1"},
        {WCTRL1, 'd', "WCTRL1", "weight of heat-pump controller node 1"},
        {HPCTRL2, 'i', "HPCTRL2", "heat-pump controller node 2"},
        {WCTRL2, 'd', "WCTRL2", "weight of heat-pump controller node 2"},
        {HPTset, 'd', "HPTset", "heat-pump set point [F]"},
        {UseAvg, 'i', "UseAvg", "whether to use average temperautre: 0 = false; others = true"},
        {HPBand, 'd', "HPBand", "heat-pump set-point deadband [R]"},
        {TimeStep, 'd', "TimeStep", "time step [s]"},
        {HTMUL, 'd', "HTMUL", "tank-side water heat-transfer multiplier"},
        {NUMNODE, 'i', "NUMNODE", "Number of water nodes; up to 10; count from top"},
        {TNODRAW, 'd', "TNODRAW", "supply water < temperature [F]; stop water draw"},
        {TREDRAW, 'd', "TREDRAW", "supply water >= temperature [F]; recover water draw"},
        {InvMixingMod, 'i', "InvMixingMod", "Inversion mixing calculation option: 0 = input; 1=autocalculate"},
        {INVRAT, 'd', "INVRAT", "Bulk inversion mixing ratio; node 0; 0 to 1.0 [-]; used if InvMixingMod=0"},
        {BULKMIXDRAW, 'd', "BULKMIXDRAW", "if >=0; bulk mixing mode ratio when water draw"},
        {BULKMIXSOURCE, 'd', "BULKMIXSOURCE", "if >=0; bulk mixing mode ratio when no water draw but source flow"},
        {BULKMIXNODRAW, 'd', "BULKMIXNODRAW",
         "if >=0; bulk mixing mode ratio when no water draw and no source flow"},
        {BOTHEATMIX, 'd', "BOTHEATMIX", "if >=0; bulk mixing mode ratio when bottom heater is on"},
        {T_MIX, 'd', "T_MIX",
         "if >= make up temperature; mixed use outlet temperture [F] controlled by a mixing valve"},
    };
    DefineParameters(params_, rows);
    // The per-node records exist for all ten slots whatever NUMNODE is, so the node count can
    // change between runs without defining them anew.
    for (int i = 0; i < TankModel::kMaxNodes; ++i) {
        const std::string n = std::to_string(i);
        auto define = [&](int index, const std::string& key, const std::string& description) {
            params_[static_cast<std::size_t>(index + i)].Define('d', kNoUnit, key + n, description);
        };
        define(ADDLOSS0, "ADDLOSS", "additional loss coefficient of node " + n + " [Btu/h/ft2/R]");
        define(H_BOT0, "H_BOT", "relative height of the bottom of node " + n + " [-]");
        define(BULKMIXRAT0, "BULKMIXRAT", "bulk mixing ratio; node " + n);
        define(CIRCBULKMIXRAT0, "CIRCBULKMIXRAT", "bulk mixing ratio; node " + n);
        define(STOPBULKMIXRAT0, "STOPBULKMIXRAT", "bulk mixing ratio; node " + n);
        define(BOTHBULKMIXRAT0, "BOTHBULKMIXRAT", "bulk mixing ratio; node " + n);
        // BULKMIXRAT is the fallback ratio and starts at 0, no mixing. The three case-specific
        // ratios start at -1, which ChooseBulkMixing takes as not given.
        params_[static_cast<std::size_t>(BULKMIXRAT0 + i)].Value = 0.0;
        for (int group : {CIRCBULKMIXRAT0, STOPBULKMIXRAT0, BOTHBULKMIXRAT0})
            params_[static_cast<std::size_t>(group + i)].Value = -1.0;
    }
    params_[INVRAT].Value = 0.5;

    struct VarRow {
        int index;
        char kind;
        UnitType unit;
        const char* key;
        const char* description;
    };
    const VarRow vars[] = {
        {PRESSURE, 'i', kPsia, "PRESSURE", "tank fluid pressure [psia]"},
        {CONCEN, 'i', kNoUnit, "CONCEN", "fluid mixture concentration"},
        {TAMB, 'i', kFahrenheit, "TAMB", "ambient temperature [F]"},
        {TCOLD, 'i', kFahrenheit, "TCOLD", "cold make-up water temperature [F]"},
        {MW_use, 'i', kLbPerHour, "MW_use", "use side flow rate [lbm/h]; negative: set by the tank"},
        {MW_source, 'i', kLbPerHour, "MW_source", "source side flow rate [lbm/h]"},
        {Qhp, 'i', kBtuPerHour, "Qhp", "heat pump heat transfer rate [Btu/h]"},
        {ThpIn, 'i', kFahrenheit, "ThpIn", "heat pump inlet water temperature [F]"},
        {ThpOut, 'i', kFahrenheit, "ThpOut", "heat pump outlet water temperature [F]"},
        {TAVG, 't', kFahrenheit, "TAVG", "average tank fluid temperature [F]"},
        {TWALLAVG, 't', kFahrenheit, "TWALLAVG", "tank wall average temperature [F]"},
        {TSUPPLY, 'o', kFahrenheit, "TSUPPLY", "supply water temperature [F]"},
        {QhpUsed, 'o', kBtuPerHour, "QhpUsed", "heat pump heat transfer rate used by the tank [Btu/h]"},
        {Qheat1, 'o', kWatt, "Qheat1", "heater 1 heat transfer rate [W]"},
        {Qheat2, 'o', kWatt, "Qheat2", "heater 2 heat transfer rate [W]"},
        {ENERWATER, 'o', kBtuPerHour, "ENERWATER", "delivered water heating energy rate [Btu/h]"},
        {MW_actuse, 'o', kLbPerHour, "MW_actuse", "actual use side flow rate [lbm/h]; for FHR calculation"},
        {TotTime, 'o', kNoUnit, "TotTime", "total elapsed time [h]"},
    };
    for (const VarRow& v : vars) vars_[static_cast<std::size_t>(v.index)].Define(v.kind, v.unit, v.key, v.description);
    for (int i = 0; i < TankModel::kMaxNodes; ++i) {
        const std::string n = std::to_string(i);
        auto define = [&](int index, char kind, UnitType unit, const std::string& key, const std::string& text) {
            vars_[static_cast<std::size_t>(index + i)].Define(kind, unit, key + n, text);
        };
        define(TNOD0, 't', kFahrenheit, "TNOD", "water temperature at node " + n + " [F]");
        define(R0, 'i', kNoUnit, "R", "heat transfer ratio at node " + n + " [-]");
        define(TWALL0, 't', kFahrenheit, "TWALL",
               (i == 0 ? "tank wall temperature at node " : "tank wall  temperature at node ") + n + " [F]");
        define(TMAX0, 't', kFahrenheit, "TMAX", "tank node max temperature at node " + n + " [F]");
        define(TMIN0, 't', kFahrenheit, "TMIN", "tank node max temperature at node " + n + " [F]");
    }
    // The bounds follow from the internal unit, so a Fahrenheit record gets the temperature range
    // without being named here. ENERWATER is tested first because it can take either sign, and the
    // heat-transfer ratios are held to 0 .. 1.
    for (int i = 0; i < kVariableCount; ++i) {
        SolvVariable& v = vars_[static_cast<std::size_t>(i)];
        const bool temperature = v.InternalUnit.Category == kFahrenheit.Category && v.InternalUnit.Code == kFahrenheit.Code;
        if (i == ENERWATER)
            v.SetBounds(false, -1e20, 1e20, 0.1);
        else if (i >= R0 && i < R0 + 10)
            v.SetBounds(false, 0.0, 1.0, 0.1);
        else if (temperature)
            v.SetBounds(false, -1000.0, 2000.0, 0.1);
        else
            v.SetBounds(false, 0.0, 1e20, 0.1);
    }
    for (int i : {QhpUsed, Qheat1, Qheat2, ENERWATER, TotTime}) Put(i, 0.0);
    for (int i = 0; i < TankModel::kMaxNodes; ++i) {
        // These limits lie far outside working temperatures, so a node is in effect unlimited
        // until other values are given. NextStep copies them into the model at each step.
        Put(TMAX0 + i, 1000.0);
        Put(TMIN0 + i, -1000.0);
    }
}

std::string StratTank001::GetTitle() const
{
    return "TANK\tSTRATIFIED WATER STORAGE TANK MODEL";
}


// Writes a record and marks it fixed in one go, so a computed value is not left without that mark.
// The value must already be in the record's own unit, such as F or Btu/h.
void StratTank001::Put(int i, double value)
{
    SolvVariable& v = vars_[static_cast<std::size_t>(i)];
    v.Value = value;
    v.SetFixed(true);
}

// Nothing is evaluated during the solve, as the tank has no residuals; its state moves on in
// NextStep.
int StratTank001::UpdateModel(int /*pass*/)
{
    return 0;
}

// The property temperature stays in F, unlike the model's other temperatures, which are converted
// to C. SetupModel needs this state before it asks for the density.
void StratTank001::LoadPropertyState()
{
    model_.fluid = fluid_;
    model_.propertyT = V(TAVG);
    model_.concentration = V(CONCEN);
    model_.pressure = V(PRESSURE);
}

// Has to run before ControlHeatPump and before the stop request and draw test in NextStep: those
// zero the source or use flow, and a later load would bring the flow back.
void StratTank001::LoadBoundaries()
{
    LoadPropertyState();
    model_.tAmbient = FtoC(V(TAMB));
    model_.tCold = FtoC(V(TCOLD));
    // A wrapped condenser has no loop through the tank.
    model_.sourceFlow = model_.hpTypeCode == TankModel::kWrappedCondenser ? 0.0 : V(MW_source) * kKgsPerLbh;
    model_.useFlow = V(MW_use) * kKgsPerLbh;
}

// Reloaded at each step, which restores capacities that an earlier stop request had zeroed;
// NextStep zeroes them again for as long as heating is disabled. Set points take the 32 degree
// offset and deadbands only the scale: 140 F is 60 C, but 9 R is 5 K.
void StratTank001::LoadHeaters()
{
    model_.heater1.capacity = P(HEATCAP1);
    model_.heater2.capacity = P(HEATCAP2);
    model_.heater1.setPoint = FtoC(P(SET1));
    model_.heater2.setPoint = FtoC(P(SET2));
    model_.heater1.deadband = P(DEADBAND1) / units::exact::kRPerK;
    model_.heater2.deadband = P(DEADBAND2) / units::exact::kRPerK;
}

// Prepares the tank for a run: checks the heat-pump type and node count, gives each node neutral
// limits and an even heat share, runs SetupModel, and only then loads the starting temperatures.
// On an error it returns -1 and leaves the temperatures alone.
int StratTank001::LetCoefficients()
{
    const char* where = "StratTank001::LetCoefficients";
    fluid_ = I(FLDID);
    const int hp = I(HeatPumpType);
    if (hp == 1) {
        model_.hpTypeCode = TankModel::kPumpedLoop;
        model_.sourceInSwitch = model_.sourceOutSwitch = 0;
    } else if (hp == 2) {
        model_.hpTypeCode = TankModel::kWrappedCondenser;
        model_.sourceInSwitch = model_.sourceOutSwitch = -1;
    } else {
        GetLog().RaiseError(where, Identity() + ": HeatPumpType " + std::to_string(hp) +
                                       " is neither 1 (pumped loop) nor 2 (wrapped condenser)");
        return -1;
    }
    const int count = I(NUMNODE);
    // The node shares are 1/NUMNODE and the tank has ten node slots.
    if (count < 1 || count > TankModel::kMaxNodes) {
        GetLog().RaiseError(where, Identity() + ": NUMNODE " + std::to_string(count) + " lies outside 1 .. 10");
        return -1;
    }
    model_.timeTag = -1.0;
    // Set before SetupModel, which compares it with NUMNODE: equal counts take the plain geometry
    // path, while a difference would remap temperatures that have not been loaded yet.
    model_.nodeCount = count;
    model_.FillNodes();
    // All ten slots get the same share, 0.25 each for four nodes. NextStep replaces the shares
    // with the given ratios.
    for (TankNode& n : model_.nodes) {
        n.hpShare = 1.0 / count;
        n.tMax = 1000.0;
        n.tMin = -1000.0;
    }
    model_.extraNodeLoss.fill(0.0);
    model_.inletMode = I(InletMode);
    model_.shape = I(SHAPE);
    // Makes SetupModel start from INVRAT even when the rate is autocalculated, since no rate has
    // been worked out in this run yet.
    ratesAutocalculated_ = false;
    if (SetupModel() != 0) return -1;

    Put(TSUPPLY, V(TAVG));
    model_.supplyT = model_.tHpIn = FtoC(V(TAVG));
    // A tank that is never stepped still reports its starting mean.
    model_.meanT = model_.endMeanT = FtoC(V(TAVG));
    // Present, start and mean temperature begin equal, and the wall begins at the water's
    // temperature. UpdateWallTemps averages with the last wall value, so it needs this starting
    // point.
    for (int i = 0; i < TankModel::kMaxNodes; ++i) {
        TankNode& n = model_.nodes[static_cast<std::size_t>(i)];
        n.t = n.tStart = n.tAvg = FtoC(V(TNOD0 + i));
        Put(TWALL0 + i, V(TNOD0 + i));
    }
    // Kept for a later change of NUMNODE: SetupModel then overwrites the model's bounds before
    // RemapNodes needs the old ones.
    RememberBounds();
    return 0;
}

// Copies the layer bounds of the current layout. Slots beyond the node count get a span of zero,
// which RemapNodes skips.
void StratTank001::RememberBounds()
{
    for (int i = 0; i < TankModel::kMaxNodes; ++i) {
        const TankNode& n = model_.nodes[static_cast<std::size_t>(i)];
        const bool inside = i < model_.nodeCount;
        lastTop_[static_cast<std::size_t>(i)] = inside ? n.relTop : 0.0;
        lastBottom_[static_cast<std::size_t>(i)] = inside ? n.relBottom : 0.0;
    }
}

// Loads the model from the parameters and lays out the layers. It also runs in the middle of a run
// after a parameter change, so it leaves the node temperatures alone unless the node count has
// changed. The node count and density are checked first; a failure returns -1 before sizes,
// heaters or layers are altered.
int StratTank001::SetupModel()
{
    const char* where = "StratTank001::SetupModel";
    TankModel& m = model_;
    LoadPropertyState();
    const int count = I(NUMNODE);
    if (count < 1 || count > TankModel::kMaxNodes) {
        GetLog().RaiseError(where, Identity() + ": NUMNODE " + std::to_string(count) + " lies outside 1 .. 10");
        return -1;
    }
    const double density = m.MediumDensity();
    // Negated so that a NaN density is refused too; it would otherwise spread through the tank
    // mass into every node.
    if (!(density > 0.0) || !std::isfinite(density)) {
        GetLog().RaiseError(where, Identity() + ": the density of fluid " + std::to_string(fluid_) + " at TAVG " +
                                       ShortNumber(V(TAVG)) + " F could not be evaluated");
        return -1;
    }
    m.sourceFlow = V(MW_source) * kKgsPerLbh;
    // A negative use flow asks the tank to choose the draw. It has to be settled before useFlow is
    // loaded below, or the negative request would reach the model as a flow.
    if (V(MW_use) < 0.0 && V(Qhp) > 0.0) SetUseFromHeatPump();

    m.volume = P(TANKVOL) * exact::kM3PerFt3;
    m.height = P(HEIGHT) * exact::kMPerFt;
    m.totalMass = m.volume * density;
    m.useFlow = V(MW_use) * kKgsPerLbh;

    m.heaterMode = I(PRIOR);
    LoadHeaters();
    m.paraOffPower = P(PARA_QOFF);
    m.paraOffFraction = P(PARA_FRACOFF);
    m.paraOnPower = P(PARA_QON);
    m.paraOnFraction = P(PARA_FRACON);
    m.useEffectiveness = P(EFF_USE);
    m.sourceEffectiveness = P(EFF_SOURCE);
    m.sensor1 = I(HPCTRL1);
    m.sensorWeight1 = P(WCTRL1);
    m.sensor2 = I(HPCTRL2);
    m.sensorWeight2 = P(WCTRL2);
    m.tMaxTank = FtoC(P(MAXTEMP));

    // Btu/h/ft2/R to W/m2/K: one unit is 1055.06 / 3600 = 0.29307 W, times 10.7639 ft2 per m2,
    // divided by 5/9 K per R, which gives 5.678. The flue loss has no area and the conductivity
    // has a length instead, so one unit of each becomes 0.5275 W/K and 1.731 W/m/K.
    m.skinLoss = P(SKINLOSS) * exact::kJPerBtu / 3600.0 * kFt2PerM2 / kPerR;
    m.flueLoss = P(FLUELOSSOFF) * exact::kJPerBtu / 3600.0 / kPerR;
    m.extraConductivity = P(AdditionalCond) * exact::kJPerBtu / 3600.0 / exact::kMPerFt / kPerR;
    for (int i = 0; i < TankModel::kMaxNodes; ++i)
        m.extraNodeLoss[static_cast<std::size_t>(i)] = P(ADDLOSS0 + i) * kWPerM2KPerBtuhFt2R;

    // An autocalculated inversion rate is the tank's own once it has been
    // worked out; until then, and whenever the rate is an input, INVRAT.
    if (I(InvMixingMod) != 1 || !ratesAutocalculated_)
        for (TankNode& n : m.nodes) n.inversionRate = P(INVRAT);

    // The bounds are laid out for the node count asked for, so that a
    // changed count is remapped onto layers that have a height.
    for (int k = 0; k < TankModel::kMaxNodes; ++k) {
        // Layers are stacked from the top: a node begins where the one above ends, so only the
        // bottoms are given. Bottoms of 0.75 and 0.5 make the first node 1 .. 0.75 and the second
        // 0.75 .. 0.5. The loop must run downwards, since each top reads the bottom set just
        // before it. Unused slots are cleared in both the model and the parameters.
        TankNode& n = m.nodes[static_cast<std::size_t>(k)];
        if (k >= count) {
            n.relTop = n.relBottom = 0.0;
            params_[static_cast<std::size_t>(H_BOT0 + k)].Value = 0.0;
        } else {
            n.relTop = k == 0 ? 1.0 : m.nodes[static_cast<std::size_t>(k - 1)].relBottom;
            n.relBottom = P(H_BOT0 + k);
        }
    }
    // Shapes other than 3 get the perimeter of a circle of area volume / height: 0.2 m3 over 1 m
    // gives a radius of 0.2523 m and a perimeter of 1.585 m.
    m.perimeter = m.shape == 3 ? P(PERIMETER) * exact::kMPerFt
                               : 2.0 * units::rounded::kPi * std::sqrt(m.volume / m.height / units::rounded::kPi);
    // Heights of the heaters, parasitics and ports over the tank's vertical
    // extent (the diameter of a horizontal tank).
    const double extent = m.VerticalExtent();
    m.heater1.height = P(HEAT1HEIGHT) * extent;
    m.heater2.height = P(HEAT2HEIGHT) * extent;
    m.paraOffHeight = P(PARA_HOFF) * extent;
    m.paraOnHeight = P(PARA_HON) * extent;
    m.useInHeight = P(HIN_USE) * extent;
    m.useOutHeight = P(HOUT_USE) * extent;
    m.sourceInHeight = P(HIN_SOURCE) * extent;
    m.sourceOutHeight = P(HOUT_SOURCE) * extent;

    // nodeCount still holds the count of the previous layout here, which is how a changed NUMNODE
    // is noticed.
    if (m.nodeCount == count) return m.SetNodeGeometry(GetLog());
    return RemapNodes();
}

// Sets MW_use to the draw that takes up the heat-pump heat when cold water is warmed to one degree
// above HPTset. With Qhp 12212.2 Btu/h, effectiveness 1, HPTset 120 F and TCOLD 60 F the rise is
// 61, and 12212.2 / 61 / 1.001 = 200 lb/h. The result replaces the request in the record itself.
void StratTank001::SetUseFromHeatPump()
{
    // The draw that carries the heat pump's heat away at 1 Btu/lbm F.
    const double rise = P(HPTset) + 1.0 - V(TCOLD);
    // Without a rise there is no finite draw that could carry the heat, and dividing would give an
    // infinite or negative flow.
    if (rise <= 0.0) {
        GetLog().RaiseWarning("StratTank001::SetupModel",
                              Identity() + ": MW_use asks to carry the heat-pump heat away, but HPTset " +
                                  ShortNumber(P(HPTset)) + " F + 1 does not lie above TCOLD " +
                                  ShortNumber(V(TCOLD)) + " F: MW_use 0 taken");
        Put(MW_use, 0.0);
        return;
    }
    Put(MW_use, V(Qhp) * P(EFF_SOURCE) / rise / 1.001);
}

// Carries the temperatures over to a new number of layers. Each new layer takes the mass-weighted
// mean of the old layers it overlaps, so a layer from 0.75 to 0.25 over two old halves of 40 kg at
// 60 and 40 C takes 20 kg of each and starts at 50 C. The new bounds must already be in the nodes
// and the old ones in lastTop_ and lastBottom_.
int StratTank001::RemapNodes()
{
    TankModel& m = model_;
    const int count = I(NUMNODE);
    const int oldCount = m.nodeCount;
    struct Mean {
        double w = 0.0, t = 0.0, tStart = 0.0, tAvg = 0.0;
    };
    // The sums are gathered apart from the nodes, because old and new layers share the same slots:
    // writing a new temperature at once would spoil an old one that a later layer still has to
    // read.
    std::array<Mean, TankModel::kMaxNodes> mean{};
    for (int j = 0; j < count; ++j) {
        const TankNode& nj = m.nodes[static_cast<std::size_t>(j)];
        for (int k = 0; k < oldCount; ++k) {
            const double top = lastTop_[static_cast<std::size_t>(k)];
            const double bottom = lastBottom_[static_cast<std::size_t>(k)];
            const double span = top - bottom;
            const double overlap = std::min(top, nj.relTop) - std::max(bottom, nj.relBottom);
            // Skips old slots without height and layers that only touch, so the division by span
            // below is never by zero.
            if (!(span > 0.0) || !(overlap > 0.0)) continue;
            const double fraction = top <= nj.relTop && bottom >= nj.relBottom ? 1.0 : overlap / span;
            const TankNode& nk = m.nodes[static_cast<std::size_t>(k)];
            Mean& a = mean[static_cast<std::size_t>(j)];
            // The mass is still that of the old layout, which is why SetNodeGeometry is called
            // only after these sums are complete.
            const double w = nk.mass * fraction;
            a.w += w;
            a.t += w * nk.t;
            a.tStart += w * nk.tStart;
            a.tAvg += w * nk.tAvg;
        }
    }
    for (int j = 0; j < count; ++j) {
        const Mean& a = mean[static_cast<std::size_t>(j)];
        // A layer that gathered no mass keeps the temperatures its slot already held, as there is
        // nothing to average.
        if (!(a.w > 0.0)) continue;
        TankNode& n = m.nodes[static_cast<std::size_t>(j)];
        n.t = a.t / a.w;
        n.tStart = a.tStart / a.w;
        n.tAvg = a.tAvg / a.w;
    }
    // The geometry is built for the new count, and its bounds are remembered last so that the next
    // change is remapped from this layout.
    m.nodeCount = count;
    const int r = m.SetNodeGeometry(GetLog());
    RememberBounds();
    return r;
}

// Event 1 takes over changed parameters through SetupModel, including a remap when NUMNODE
// differs, and passes its error code on. The temperatures are not reloaded from the records, so
// the tank carries on from its present state.
int StratTank001::OnRunEvent(int event, int index, int /*isParameter*/)
{
    if (event == 0 && index >= 57) SetRefresh(true);
    if (event == 1) {
        fluid_ = I(FLDID);
        return SetupModel();
    }
    return 0;
}

// Serves a step of no length: the model's temperatures are taken back from the TNOD and TAVG
// records without integrating, and the clock stays where it is. The wall update comes last because
// it reads the node means set just before.
void StratTank001::Reinitialise()
{
    Put(TSUPPLY, V(TAVG));
    model_.supplyT = model_.tHpIn = FtoC(V(TAVG));
    for (int i = 0; i < TankModel::kMaxNodes; ++i) {
        TankNode& n = model_.nodes[static_cast<std::size_t>(i)];
        n.t = n.tStart = n.tAvg = FtoC(V(TNOD0 + i));
    }
    if (model_.hpTypeCode == TankModel::kWrappedCondenser) UpdateWallTemps();
}

// Decides whether the heat pump runs, by a thermostat with memory. At or below set - band it runs,
// above set it is off, and in between it keeps its last state. HPTset 120 F with a band of 9 R
// means 48.9 C and 5 K: it starts at 43.9 C and keeps running up to 48.9 C. The set point is
// capped by the tank's maximum temperature. The result tells the caller whether to apply the heat.
bool StratTank001::ControlHeatPump(double sensor)
{
    const double set = std::min(model_.tMaxTank, FtoC(P(HPTset)));
    const double band = P(HPBand) / units::exact::kRPerK;
    if (sensor <= set - band) {
        if (heatPumpOn_ == 0) {
            // The solve just made had the heat pump off: the step is made
            // again with the heat of a solve in which it runs.
            RepeatRequest = 1;
            heatPumpNeverRun_ = false;
        }
        heatPumpOn_ = 1;
        DirectStep = 0;
        return true;
    }
    // Inside the band only a heat pump that is already running goes on; without this memory it
    // would switch at a single temperature and could cycle at every step.
    if (sensor <= set && heatPumpOn_ != 0) {
        DirectStep = 0;
        return true;
    }
    heatPumpOn_ = 0;
    // Zeroing the loop flow here keeps an idle heat pump from moving water through the tank.
    // LoadBoundaries restores the flow at the next step.
    model_.sourceFlow = 0.0;
    // DirectStep is set while the heat pump is off, but only once it has run; before its first
    // start it stays 0.
    DirectStep = heatPumpNeverRun_ ? 0 : 1;
    return false;
}

// Picks one bulk mixing ratio per node; the first case that fits wins. The tank-wide ratios come
// before the per-node ones, a negative ratio means not given, and BULKMIXRAT stays when nothing
// fits. With draw and source flow present and ratios of 0.3 and 0.2 the code is 0.5. It must run
// after the flows have been switched off by the controls, but before the mixing valve takes its
// bypass out of useFlow.
void StratTank001::ChooseBulkMixing()
{
    const double use = model_.useFlow;
    const double src = model_.sourceFlow;
    const double draw = P(BULKMIXDRAW), source = P(BULKMIXSOURCE), noDraw = P(BULKMIXNODRAW);
    const double bottom = P(BOTHEATMIX);
    for (int k = 0; k < TankModel::kMaxNodes; ++k) {
        const double both = P(BOTHBULKMIXRAT0 + k), circ = P(CIRCBULKMIXRAT0 + k);
        const double stop = P(STOPBULKMIXRAT0 + k);
        double code = P(BULKMIXRAT0 + k);
        // Qheat2 is still the rate published by the previous step, so mixing by the bottom heater
        // follows the heater one step late. It outranks the flow cases and needs more than 100 W
        // from an element in the lowest tenth of the tank. Further down, BULKMIXNODRAW also
        // applies with source flow present when BULKMIXSOURCE is negative.
        if (V(Qheat2) > 100.0 && bottom > 0.0 && P(HEAT2HEIGHT) <= 0.1)
            code = bottom;
        else if (use > 0.0 && src > 0.0 && draw >= 0.0 && source >= 0.0)
            code = draw + source;
        else if (use > 0.0 && draw >= 0.0)
            code = draw;
        else if (src > 0.0 && source >= 0.0)
            code = source;
        else if (use <= 0.0 && noDraw >= 0.0)
            code = noDraw;
        else if (use > 0.0 && src > 0.0 && both >= 0.0)
            code = both;
        else if (use <= 0.0 && src > 0.0 && circ >= 0.0)
            code = circ;
        else if (use <= 0.0 && stop >= 0.0)
            code = stop;
        model_.nodes[static_cast<std::size_t>(k)].bulkMixCode = code;
    }
}

// Takes the supply temperature and served flow from the caller, because a mixing valve can make
// both differ from what the tank itself delivers. Heater rates stay in W, while heat-pump and draw
// rates go out in Btu/h: 1000 W becomes about 3412. The draw rate changes sign on the way out.
void StratTank001::PublishRates(double tSupplyF, double servedKgs)
{
    Put(Qheat1, model_.heater1Rate);
    Put(Qheat2, model_.heater2Rate);
    Put(TSUPPLY, tSupplyF);
    // 0 - x keeps an idle step at +0 in the outputs.
    Put(ENERWATER, (0.0 - model_.drawRate) / kWPerBtuhRounded);
    Put(QhpUsed, model_.hpRate / kWPerBtuhRounded);
    Put(MW_actuse, servedKgs * kLbhPerKgs);
}

// Publishes means over the step, not the temperatures at its end. TAVG is also read back as the
// property temperature of the next step, so it has to be written even when the nodes are not.
// Slots beyond the node count are set to 0 F.
void StratTank001::PublishNodes(bool stepped)
{
    Put(TAVG, CtoF(model_.meanT));
    if (!stepped) return;
    for (int i = 0; i < TankModel::kMaxNodes; ++i)
        Put(TNOD0 + i, i < model_.nodeCount ? CtoF(model_.nodes[static_cast<std::size_t>(i)].tAvg) : 0.0);
}

// Makes one time step. Inputs are loaded first, then the heat-pump control, the stop request and
// the draw test cut heat and flows, the mixing ratios are chosen, the valve splits the draw, and
// only then does the model integrate. Publishing comes before the draw-test decision, which uses
// the new supply temperature and rates and so takes effect at the next step.
int StratTank001::NextStep()
{
    TankModel& m = model_;
    // Cleared first, so a request left by the previous step cannot hold the clock back in this
    // one; ControlHeatPump may set it again.
    RepeatRequest = 0;
    const double dt = P(TimeStep);
    if (dt < 1e-6) {
        Reinitialise();
        return 0;
    }
    if (V(MW_use) < 0.0) SetUseFromHeatPump();

    LoadHeaters();
    for (int i = 0; i < TankModel::kMaxNodes; ++i) {
        TankNode& n = m.nodes[static_cast<std::size_t>(i)];
        n.hpShare = V(R0 + i);
        n.tMax = FtoC(V(TMAX0 + i));
    }
    LoadBoundaries();

    const double sensor = m.GetSensorTemp(I(UseAvg) != 0);
    // The heat of the solve counts only when Commit is set; otherwise the step runs with no heat
    // from the heat pump. The sign of Qhp is dropped, so it enters as heating either way.
    double q = Commit ? std::fabs(V(Qhp)) * kWPerBtuh : 0.0;
    m.tHpIn = FtoC(V(ThpIn));
    m.tHpOut = FtoC(V(ThpOut));
    const double rise = m.tHpOut - m.tHpIn;

    if (!ControlHeatPump(sensor)) q = 0.0;

    // Both draw limits dropped far below freezing through the batch: the
    // run asks for all heating to stop, for good.
    const double noDraw = P(TNODRAW), reDraw = P(TREDRAW);
    // Both limits must drop by more than 10 F since the last step and end below 33 F: going from
    // 105 and 120 to 32 and 32 asks for the stop, while a small adjustment or a drop of one limit
    // does not.
    const bool stopAsked = noDraw < lastNoDraw_ - 10.0 && reDraw < lastReDraw_ - 10.0 && noDraw < 33.0 && reDraw < 33.0;
    // heatingEnabled_ is not set again in this method, so the block repeats at later steps and
    // undoes what LoadHeaters and LoadBoundaries have just loaded. The repeat request is withdrawn
    // because ControlHeatPump may have asked to start the heat pump.
    if (stopAsked || !heatingEnabled_) {
        heatPumpOn_ = 0;
        q = 0.0;
        m.sourceFlow = 0.0;
        m.heater1.capacity = m.heater2.capacity = 0.0;
        DirectStep = heatPumpNeverRun_ ? 0 : 1;
        heatingEnabled_ = false;
        RepeatRequest = 0;
    }
    if (!drawEnabled_) m.useFlow = 0.0;
    ChooseBulkMixing();

    // The mixing valve, in F.
    const double tSup = CtoF(m.supplyT);
    const Parameter& mix = params_[T_MIX];
    double target = mix.Value;
    // The valve switches with memory too. When the supply falls below T_MIX, and the Lower bound
    // of that parameter is not below the cold water, the target drops to Lower and stays there
    // until the supply reaches Upper. Then the target is T_MIX again.
    if (mixValveLatched_) {
        if (mix.Upper > tSup)
            target = mix.Lower;
        else
            mixValveLatched_ = false;
    } else if (mix.Value > tSup && mix.Lower >= V(TCOLD)) {
        mixValveLatched_ = true;
        target = mix.Lower;
    }
    // Cold water led past the tank brings the outlet down to the target: for a draw of 100 at 140
    // F, cold water at 60 F and a target of 120 F, 100 * 20 / 80 = 25 goes past and 75 through the
    // tank, and (75 * 140 + 25 * 60) / 100 = 120. A supply already below the target is not
    // bypassed.
    double bypass = 0.0;
    double tankDraw = m.useFlow;
    if (m.useFlow > 0.0 && target >= V(TCOLD)) {
        // Handled apart because the general formula would divide zero by zero when the supply is
        // at the cold-water temperature as well.
        if (target == V(TCOLD)) {
            bypass = m.useFlow;
            tankDraw = 0.0;
        } else if (target <= tSup) {
            bypass = m.useFlow * (tSup - target) / (tSup - V(TCOLD));
            tankDraw = m.useFlow - bypass;
        }
    }
    // The model sees only the part that passes through the tank; the bypass is added back when the
    // outlet is published.
    m.useFlow = tankDraw;

    if (fluid_ < -100)
        m.StepPCM(V(TotTime), q, rise, dt);
    else
        m.StepStratified(V(TotTime), q, rise, dt);

    // A repeated step covers the same interval again, so the clock must not count it twice.
    if (RepeatRequest == 0) Put(TotTime, V(TotTime) + dt / 3600.0);
    PublishNodes(true);
    if (m.hpTypeCode == TankModel::kWrappedCondenser) UpdateWallTemps();

    double tOut = CtoF(m.supplyT);
    // The split was set from the old supply temperature, but the outlet is blended with the new
    // one, so it may miss the target slightly when the tank changes during the step.
    if (bypass > 0.0) tOut = (bypass * V(TCOLD) + tankDraw * tOut) / (tankDraw + bypass);
    PublishRates(tOut, tankDraw + bypass);

    // Draw-test control: stop below TNODRAW, resume after recovery.
    if (V(TSUPPLY) < noDraw) {
        // With the draw off the next step runs at zero use flow until the recovery test below
        // turns it on again.
        drawEnabled_ = false;
    } else if (!drawEnabled_) {
        // With TREDRAW given, the supply has to reach it. Otherwise the tank counts as recovered
        // when heater 1 falls below the greatest rate seen so far, as when it cycles off, or, if
        // heater 1 has never delivered heat, when the heat pump is idle.
        if (reDraw > 0.0)
            drawEnabled_ = V(TSUPPLY) >= reDraw;
        else
            drawEnabled_ = V(Qheat1) < maxHeat1_ || (maxHeat1_ < 0.001 && V(QhpUsed) < 0.001);
    }
    // Kept for the stop request, which compares the limits of two successive steps.
    lastNoDraw_ = noDraw;
    lastReDraw_ = reDraw;
    // Raised only after the recovery test, so that test compares this step's rate with the earlier
    // maximum.
    maxHeat1_ = std::max(maxHeat1_, V(Qheat1));
    return 0;
}

// Mean Nusselt number for natural convection along a vertical wall, from the Rayleigh number ra
// and the Prandtl number pr; the turbulent form is used above ra = 1e9. For pr = 0.492, psi is 2,
// and ra = 1e8 gives 0.68 + 67 / 1.361 = 49.9. At ra = 0 the result is 0.68 rather than 0, so a
// wall without a temperature difference still gets a film coefficient. Needs pr above zero.
double StratTank001::ChurchillChuNu(double ra, double pr)
{
    const double psi = 1.0 + std::pow(0.492 / pr, 0.5625);
    if (ra > 1e9) {
        const double s = 0.825 + 0.387 * std::pow(ra, 1.0 / 6.0) / std::pow(psi, 0.2962962962962963);
        return s * s;
    }
    return 0.68 + 0.67 * std::pow(ra, 0.25) / std::pow(psi, 0.4444444444444444);
}

// Estimates the wall temperature each node needs to pass its share of the condenser heat into the
// water. The film coefficient depends on the wall temperature sought, so the loop searches for a
// guess that agrees with its own result. It reads the node means and hpShare, so it must follow
// the step and needs the shares of the first heat pump in place. It also supplies the inversion
// rates when these are autocalculated.
void StratTank001::UpdateWallTemps()
{
    TankModel& m = model_;
    const bool running = heatPumpOn_ != 0;
    const double heat = std::fabs(V(Qhp)) * kWPerBtuh * P(EFF_SOURCE);
    double massWall = 0.0, mass = 0.0;
    for (int i = 0; i < m.nodeCount; ++i) {
        TankNode& n = m.nodes[static_cast<std::size_t>(i)];
        const double t = n.tAvg;
        const double length = n.height;
        double tw = t;
        double ra = 0.0;
        double tf = t;
        if (running) {
            // The wall is sought between the water temperature and 20 K above it. Halving 20 K
            // down to 0.1 K takes eight passes, so the loop ends whatever the film fits return.
            double lo = t, hi = t + 20.0, guess = t + 10.0;
            while (hi - lo > 0.1) {
                // Water properties are taken halfway between wall and water, so they are evaluated
                // anew for each guess.
                tf = (guess + t) / 2.0;
                const WaterFilm w(tf);
                // The Rayleigh number grows with the cube of the node height, so thin layers have
                // a much weaker buoyancy term than tall ones.
                ra = std::fabs(guess - t) * 9.81 * w.beta * length * length * length / (w.nu * w.alpha);
                const double h = fluid_ < -100 ? ConvCoeff_PCM(t, m.liquidus, m.solidus)
                                               : w.k * ChurchillChuNu(ra, w.pr) / length;
                const double conductance = length * m.perimeter * h * P(HTMUL);
                // The negated test also catches NaN. Zero would make the wall temperature infinite
                // below, so the search is left with the wall at the water's temperature; the
                // warning is given once for the tank, not per node or step.
                if (!(conductance != 0.0) || !std::isfinite(conductance)) {
                    // No wall to carry the heat through: the wall is at
                    // the water's temperature.
                    if (!wallWarned_)
                        GetLog().RaiseWarning("StratTank001::UpdateWallTemps",
                                              Identity() + ": node " + std::to_string(i) +
                                                  " has no wall conductance (height, perimeter, film "
                                                  "coefficient or HTMUL 0): its wall temperature is the water's");
                    wallWarned_ = true;
                    tw = t;
                    break;
                }
                tw = heat * n.hpShare / conductance + t;
                // A guess above the temperature it leads to is too hot, since a hotter wall also
                // raises the film coefficient; the root then lies below it.
                if (guess > tw)
                    hi = guess;
                else
                    lo = guess;
                guess = (lo + hi) / 2.0;
            }
        }
        // Averaging with the last published value damps jumps: 120 F before and 130 F now gives
        // 125 F. When the heat pump is off after having run, nothing is written and the last wall
        // temperature stays.
        if (running || heatPumpNeverRun_) Put(TWALL0 + i, (CtoF(tw) + V(TWALL0 + i)) / 2.0);
        // Autocalculated mixing needs a running heat pump and ra of at least 2000; otherwise the
        // rate is 0. The film is rebuilt at the last film temperature of the search, and the
        // result is divided by the node mass, so the rate is per kilogram of water in the node.
        if (I(InvMixingMod) == 1) {
            double rate = 0.0;
            if (running && ra >= 2000.0) {
                const WaterFilm w(tf);
                const double v = fluid_ < -100 ? 0.0 : FluidSpecVolume(CtoF(tf), V(CONCEN), 50.0, fluid_, 0);
                const double rho = fluid_ < -100 ? TankModel::kPCMDensity
                                                 : 1.0 / (v * exact::kM3PerKgPerFt3PerLbm);
                rate = std::pow(ra / (1.0 + 0.494 * std::pow(w.pr, 2.0 / 3.0)), 0.4) * std::pow(w.pr, 1.0 / 15.0) *
                       0.098 * w.alpha * rho * m.perimeter / n.mass;
                if (!std::isfinite(rate)) rate = 0.0;
            }
            // The step reads the coefficient, so it follows the rate here.
            n.inversionRate = rate;
            n.inversionCoef = rate * n.mass;
            // From now on SetupModel leaves these rates alone instead of putting INVRAT back.
            ratesAutocalculated_ = true;
        }
        // Weighted by node mass so that a small layer does not count as much as a large one. It
        // reads the published wall value, which includes the damping above or the value held from
        // before.
        massWall += n.mass * V(TWALL0 + i);
        mass += n.mass;
    }
    if (mass > 0.0) Put(TWALLAVG, massWall / mass);
}

// ---- PCMTank001 ----------------------------------------------------------

PCMTank001::PCMTank001()
{
    TypeID = kTypeNumber;
    LetRecords(vars_, params_);
    params_[OperationMode].Define('i', kNoUnit, "OperationMode",
                                  "1 = Heating Storage; 2 = Cooling Storage; 3 = Heating+discharge; 4=Cooling+discharge");
    params_[TLOW].Define('d', kNoUnit, "TLOW", "Low temperature of phase change [F]");
    params_[THIGH].Define('d', kNoUnit, "THIGH", "High temperature of phase change [F]");
    params_[SCALELAT].Define('d', kNoUnit, "SCALELAT", "if >=0; scaling factor of latent capacity");
    SolvVariable& q2 = vars_[Qhp2ND];
    q2.Define('i', kBtuPerHour, "Qhp2ND", "2nd heat pump heat transfer rate [Btu/h]");
    q2.SetBounds(false, -1e20, 1e20, 0.1);
    Put(Qhp2ND, 0.0);
    for (int i = 0; i < TankModel::kMaxNodes; ++i) {
        SolvVariable& r = vars_[static_cast<std::size_t>(R0_2ND + i)];
        // Built by appending: GCC 12 warns falsely on a literal + std::string
        // inlined at high optimisation.
        const std::string node = std::to_string(i);
        std::string key = "R";
        key.append(node).append("_2ND");
        std::string description = "heat transfer ratio at node ";
        description.append(node).append(" [-]");
        r.Define('i', kNoUnit, key, description);
        r.SetBounds(false, 0.0, 1.0, 0.1);
        // A tenth for each of the ten slots spreads the second heat pump's heat evenly over a full
        // set of nodes until other ratios are given.
        Put(R0_2ND + i, 0.1);
    }
}

std::string PCMTank001::GetTitle() const
{
    return "TANK\tSTRATIFIED PCM STORAGE TANK MODEL";
}

// Reads the melting range and latent scale first, then fills their slots with neutral values and
// hands over to the base. The order matters because the base would otherwise take the melting
// temperatures for its own settings. Equal, reversed or NaN limits are refused, since the enthalpy
// curve divides by liquidus - solidus.
int PCMTank001::LetCoefficients()
{
    const double low = P(TLOW), high = P(THIGH);
    if (!(low < high)) {
        GetLog().RaiseError("PCMTank001::LetCoefficients",
                            Identity() + ": TLOW " + ShortNumber(low) + " F does not lie below THIGH " +
                                ShortNumber(high) + " F: the phase change needs a melting range");
        return -1;
    }
    model_.solidus = FtoC(low);
    model_.liquidus = FtoC(high);
    // A scale of zero or below counts as not given and leaves the latent heat at its reference
    // size.
    model_.latentScale = P(SCALELAT) > 0.0 ? P(SCALELAT) : 1.0;
    // These slots are the base's draw limits and draw mixing mode.
    params_[TLOW].Value = 32.0;
    params_[THIGH].Value = 32.0;
    params_[SCALELAT].Value = 0.0;
    return StratTank001::LetCoefficients();
}

// Follows the base step, but with two heat pumps feeding one heat input, with signed heat so that
// the tank can be cooled as well, and without the mixing valve, stop request or draw test.
int PCMTank001::NextStep()
{
    TankModel& m = model_;
    RepeatRequest = 0;
    const double dt = P(TimeStep);
    if (dt < 1e-6) {
        Reinitialise();
        return 0;
    }
    LoadHeaters();
    for (int i = 0; i < TankModel::kMaxNodes; ++i) {
        TankNode& n = m.nodes[static_cast<std::size_t>(i)];
        n.tMax = FtoC(V(TMAX0 + i));
        n.tMin = FtoC(V(TMIN0 + i));
    }
    LoadBoundaries();

    const double sensor = m.GetSensorTemp(I(UseAvg) != 0);
    // Uses the state left by the last step, because ControlHeatPump has not decided yet; a
    // switch-off is corrected after that call, and a switch-on through the repeated step. The
    // second heat pump counts only while there is use flow.
    const double q1 = heatPumpOn_ != 0 ? V(Qhp) * kWPerBtuh : 0.0;
    const double q2 = V(MW_use) >= 1e-5 ? V(Qhp2ND) * kWPerBtuh : 0.0;
    // Blends the two sets of ratios by heat, so that e times a node's share equals the sum of both
    // contributions. With q1 = 3000 W, q2 = -1000 W and ratios 0.1 and 0.2 the share is (300 -
    // 200) / 2000 = 0.05, and 2000 * 0.05 = 100 W = 300 - 200.
    auto shareBy = [&](double w1, double w2, double e) {
        for (int i = 0; i < TankModel::kMaxNodes; ++i)
            m.nodes[static_cast<std::size_t>(i)].hpShare = (w1 * V(R0 + i) + w2 * V(R0_2ND + i)) / e;
    };
    double e = 0.0;
    if (Commit) {
        e = q1 + q2;
        // When the two heats nearly cancel, dividing by their sum would blow up the shares, so the
        // nodes keep the ones they have.
        if (std::fabs(e) > 1e-5) shareBy(q1, q2, e);
    }
    m.tHpIn = FtoC(V(ThpIn));
    m.tHpOut = FtoC(V(ThpOut));

    const bool wasOn = heatPumpOn_ != 0;
    // Saved because ControlHeatPump overwrites DirectStep, and the discharge modes need the
    // earlier value back.
    const int directBefore = DirectStep;
    if (!ControlHeatPump(sensor)) {
        // The total above still included the first heat pump when it was running until now, so it
        // is cut to the second one and the shares go over to that one's ratios alone. If it was
        // already off, q1 was zero and nothing needs correcting.
        if (wasOn) {
            e = q2;
            if (std::fabs(q2) > 1e-5) shareBy(0.0, 1.0, 1.0);
        }
        // With a discharge loop the solve still matters while the heat
        // pump is off.
        if (heatPumpNeverRun_)
            DirectStep = 0;
        else if (I(OperationMode) <= 2)
            DirectStep = 1;
        else
            DirectStep = directBefore;
    }
    // The integration runs only for fluid ids below -100; with another id the model's temperatures
    // are published as they stand, while the clock still moves on.
    const bool stepped = fluid_ < -100;
    if (stepped) m.StepPCM(V(TotTime), e, m.tHpOut - m.tHpIn, dt);

    if (RepeatRequest == 0) Put(TotTime, V(TotTime) + dt / 3600.0);
    PublishNodes(true);
    if (m.hpTypeCode == TankModel::kWrappedCondenser) {
        // The wall temperatures belong to the first heat pump's condenser and are worked out from
        // Qhp, so its own ratios have to replace the blended shares used for the step.
        for (int i = 0; i < TankModel::kMaxNodes; ++i) m.nodes[static_cast<std::size_t>(i)].hpShare = V(R0 + i);
        UpdateWallTemps();
    }
    // No water goes past the tank here, so its own supply temperature and flow are the ones
    // served.
    PublishRates(CtoF(m.supplyT), m.useFlow);
    return 0;
}
