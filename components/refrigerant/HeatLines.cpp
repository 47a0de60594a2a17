/*
 * Models lines that lose pressure and heat, building on LineLoss002's four equations with rows for
 * fluid temperatures, effective specific heat and surface heat transfer. LetCoefficients fixes the
 * pressure factor and the circuit count, which the later steps rely on. During a solve the flow
 * coefficient and specific heat stay constant; between solves UpdateModel evaluates the mean fluid
 * state, refits both and stores them through StoreRefit. Derived classes run the base method for
 * the earlier rows and then append their own, so residuals and partials must keep the same row
 * order.
 */
#include "components/refrigerant/HeatLines.h"

#include <cmath>

#include "base/UnitConstants.h"
#include "components/refrigerant/RefrigerantUnits.h"
#include "correlations/PipeFriction.h"
#include "properties/aircoolant/OutsideLibProperties.h"

using namespace refrigerant;

namespace {

constexpr double kPi = units::rounded::kPi;
// From this update of a run on, the refits are averaged with the kept value.
constexpr int kDampAfter = 15;

const char* kSubstanceText =
    "-1: refrigerant 0; -2: refrigerant 1; 0: air; 1: water; 2: propylene glycol-water; 3: ethylene glycol-water; "
    "4: sodium  chloride-water; 5: calcium chloride-water; 6: methyl alcohol-water; 7: ethyl alcohol-water mixture";

// The integer field wins when it was set; otherwise the real value is truncated, so -1.0 gives -1.
int SubstanceOf(const Parameter& p)
{
    if (p.IntValue != Parameter::kUnsetInt) return p.IntValue;
    return static_cast<int>(p.Value);
}

// The line's reference data and flow, for the coefficient refit.
struct LineData {
    // Chooses the branch of the refit: true computes the drop from pipe friction, false scales the
    // reference point RefDP at RefFlow.
    bool RefDPNotGiven = false;
    double ID = 0.0, Length = 0.0, MR = 0.0, RefDP = 0.0, RefFlow = 0.0, Exponent = 2.0, VisRefer = -1.0;
};

// K of the line law at the mean viscosity mu [lb/ft h] and volume v [ft3/lb].
// Without flow the pipe law has nothing to fit: the old K stays.
double RefitCoefficient(const LineData& d, double mu, double v, double oldK)
{
    if (d.RefDPNotGiven) {
        if (!(d.MR > 0.0)) return oldK;
        // Divides the friction drop by MR^Exponent, so that the line law gives back exactly this
        // drop at the current flow. The pipe law takes the length as a ratio to the diameter and a
        // density, hence 1/v.
        return PipeDP_Blasius(d.ID, d.Length / d.ID, d.MR, 1.0 / v, mu) / std::pow(d.MR, d.Exponent);
    }
    // A reference drop this small means a line without pressure loss. Returning here also spares
    // the division by the reference flow below.
    if (std::fabs(d.RefDP) < 1e-4) return 0.0;
    // A reference viscosity that is not given (or not positive) scales nothing.
    const double ratio = d.VisRefer > 0.0 && std::isfinite(d.VisRefer) ? std::pow(mu / d.VisRefer, d.Exponent) : 1.0;
    // Example with exponent 2 and no viscosity scaling: 4 psi at a reference flow of 200 lb/h
    // gives K = 4 / 40000 = 1e-4, and the law then yields 1 psi at 100 lb/h.
    return ratio * d.RefDP / std::pow(d.RefFlow, d.Exponent);
}

// The refrigerant's mean viscosity and the cp of its inlet phase.
struct MeanState {
    double Mu = 0.0, Cp = 0.0, V = 0.0, XIn = 0.0;
};

// Works at the average of the inlet and outlet pressure and enthalpy. Without a fluid object every
// field of the result stays 0.
MeanState RefrigerantMean(RefrPropBase001* object, const std::string& name, double concentration, double hIn,
                          double hOut, double pIn, double pOut)
{
    MeanState m;
    if (object == nullptr) return m;
    const EnglishFluid f(*object, name, concentration);
    // The saturated transport and the inlet phase are the pure fluid's.
    const EnglishFluid pure(*object, name);
    const double hm = 0.5 * (hIn + hOut), pm = 0.5 * (pIn + pOut);
    const TXP mean = f.State(pm, hm);
    double muL = 0.0, muV = 0.0, kL = 0.0, kV = 0.0, cpL = 0.0, cpV = 0.0;
    pure.SatTransport(pm, muL, muV, kL, kV, cpL, cpV);
    // Linear in the mean quality between saturated liquid and vapour: with 0.4 and 0.03 lb/ft h, a
    // quality of 0.5 gives 0.215.
    m.Mu = muL + mean.X * (muV - muL);
    m.XIn = pure.State(pIn, hIn).value.X;
    // The inlet alone decides the phase, at a quality of 0.5; the specific heat is that of the
    // saturated liquid or vapour, not a blend.
    m.Cp = m.XIn > 0.5 ? cpV : cpL;
    m.V = f.Vph(pm, hm);
    return m;
}

// Stores one refit: from the 17th update of a run on averaged 1:1 with the
// previous coefficient and specific heat. The kept coefficient is the
// averaged one, as the specific heat is, so that a refit that keeps
// jumping is damped over the updates instead of only once.
void StoreRefit(SolvVariable& flowCoef, SolvVariable& cpEff, double& prevFlowCoef, int& counter, double k, double cp)
{
    // The counter is raised after storing, so by the time this branch runs prevFlowCoef holds a
    // real earlier fit and not the 0 set at the start of a run. Example: a kept 2e-4 and a new
    // 4e-4 store 3e-4, which is the base of the next average.
    if (counter > kDampAfter) {
        k = 0.5 * (k + prevFlowCoef);
        cp = 0.5 * (cpEff.Value + cp);
    }
    flowCoef.Value = k;
    flowCoef.SetFixed(true);
    cpEff.Value = cp;
    cpEff.SetFixed(true);
    prevFlowCoef = k;
    ++counter;
}

// FlowScale from a circuits parameter; false after a row when there are none.
bool CircuitsOf(const Parameter& p, double& scale, ErrLog& log, const char* where)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative counts.
    if (!(p.Value > 0.0) || !std::isfinite(p.Value)) {
        log.RaiseError(where, "CircNum must be a positive number of circuits");
        return false;
    }
    scale = p.Value;
    return true;
}

void DefineSubstanceRecords(Parameter& substance, Parameter& visRefer)
{
    substance.Define('i', kNoUnit, "Substance", kSubstanceText);
    visRefer.Define('d', kNoUnit, "Vis_refer", "reference dynamic viscosity, [lb/ft/h]");
}

void DefineTemperatureDrop(SolvVariable& v)
{
    v.Define('r', kRankine, "DT", "reference temperature drop at single phase specific heat, [R]");
    v.SetBounds(true, -1e20, 1e20, 0.1);
}

}  // namespace

// ---- LineLoss003 ----------------------------------------------------------------

LineLoss003::LineLoss003()
{
    TypeID = kTypeNumber;
    // The last argument is the number of equations: the four of LineLoss002, two temperature rows
    // and the specific-heat row. It has to follow any change in CalcResiduals.
    UseRecords(13, 8, 2, 7);
    DefineSubstanceRecords(P(Substance), P(Vis_refer));
    P(CircNum).Define('d', kNoUnit, "CircNum", "number of circuits");
    P(CircNum).Value = 1.0;
    V(TIN1).Define('g', kFahrenheit, "TIN1", "entering fluid temperature, [F]");
    V(TIN1).SetBounds(true, -1e20, 1e20, 0.1);
    V(TOUT1).Define('r', kFahrenheit, "TOUT1", "exit fluid temperature, [F]");
    V(TOUT1).SetBounds(true, -1e20, 1e20, 0.1);
    DefineTemperatureDrop(V(DT));
    V(CONCEN_W).Define('i', kDimensionless, "CONCEN_W", "mixture weight ratio");
    V(CONCEN_W).SetBounds(false, 0.0, 1.0, 0.001);
}

int LineLoss003::SubstanceNumber() const { return SubstanceOf(params_[Substance]); }

int LineLoss003::LetCoefficients()
{
    if (LineLoss002::LetCoefficients() != 0) return -1;
    const int s = SubstanceNumber();
    SubstanceCode0 = s;
    if (!RefrigerantObjectsReady("LineLoss003::LetCoefficients")) return -1;
    // A negative substance is a refrigerant, 0 is air and positive numbers are liquids. The factor
    // converts the line's pressures to those the property calls expect, so every temperature
    // evaluation in this class must apply it.
    PresFactor = s < 0 ? 1.0 : (s == 0 ? kAirPresFactor : kLiquidPresFactor);
    return CircuitsOf(P(CircNum), FlowScale, GetLog(), "LineLoss003::LetCoefficients") ? 0 : -1;
}

// Superheated vapour and subcooled liquid use separate property calls. Between the saturation
// enthalpies the result is the dew temperature whatever the quality, so there the temperature does
// not change with enthalpy.
double LineLoss003::LineTemperature(double P, double h)
{
    EnglishFluid f(MissingFluid::Or(FluidObject0), SubstanceName0, V(CONCEN_W).Value, SubstanceCode0);
    const double hv = f.Hx(P, 1.0);
    const double hl = f.Hx(P, 0.0);
    if (h > hv) return f.Tph(P, h);
    if (h < hl) return f.TphLiquid(P, h);
    return f.Tx(P, 1.0);
}

// Inlet and outlet name the same variable for mass flow and for concentration, so neither needs a
// conservation equation of its own. The port number is ignored.
int LineLoss003::GetInPortIDs(int, int& massFlow, int& pressure, int& temperature, int& fraction)
{
    massFlow = MR;
    pressure = P_in;
    temperature = TIN1;
    fraction = CONCEN_W;
    return 0;
}

int LineLoss003::GetOutPortIDs(int, int& massFlow, int& pressure, int& temperature, int& fraction)
{
    massFlow = MR;
    pressure = P_out;
    temperature = TOUT1;
    fraction = CONCEN_W;
    return 0;
}

// Temperatures can be guessed only once both end states are known after the base class's guesses.
// DT comes last because it is the difference of the two temperatures guessed just before.
int LineLoss003::SelfGuess()
{
    LineLoss002::SelfGuess();
    if (Known(V(H_in)) && Known(V(H_out)) && Known(V(P_in)) && Known(V(P_out))) {
        const double f = PresFactor;
        V(TIN1).SetGuess(LineTemperature(f * V(P_in).Value, V(H_in).Value));
        V(TOUT1).SetGuess(LineTemperature(f * V(P_out).Value, V(H_out).Value));
        V(DT).SetGuess(V(TIN1).Value - V(TOUT1).Value);
    }
    return 0;
}

int LineLoss003::Calculate()
{
    // The base step runs in either mode; the temperatures are set directly only in reduced mode,
    // and otherwise follow from rows 4 to 6.
    LineLoss002::Calculate();
    if (!ReducedMode) return 0;
    const double f = PresFactor;
    SetDirectOutput(V(TIN1), LineTemperature(f * V(P_in).Value, V(H_in).Value));
    SetDirectOutput(V(TOUT1), LineTemperature(f * V(P_out).Value, V(H_out).Value));
    SetDirectOutput(V(DT), V(TIN1).Value - V(TOUT1).Value);
    return 0;
}

int LineLoss003::CalcResiduals()
{
    LineLoss002::CalcResiduals();
    const double f = PresFactor;
    Residual[4] = V(TIN1).Value - LineTemperature(f * V(P_in).Value, V(H_in).Value);
    Residual[5] = V(TOUT1).Value - LineTemperature(f * V(P_out).Value, V(H_out).Value);
    // Ties the enthalpy drop to DT through the effective specific heat: at 0.25 Btu/lb R a drop of
    // 5 Btu/lb means a DT of 20 R. CpEff is constant within a solve, which keeps the row linear.
    Residual[6] = V(DH).Value - CpEff.Value * V(DT).Value;
    return 0;
}

int LineLoss003::GetPartials(PartialMatrix& partials)
{
    LineLoss002::GetPartials(partials);
    constexpr double dp = 0.01, dh = 0.1;
    const double f = PresFactor;
    // Writes one temperature row, T - LineTemperature(f P, h) = 0, by forward differences. The
    // inlet and outlet calls must follow the order of residuals 4 and 5.
    const auto row = [&](int t, int p, int h) {
        const double P = f * V(p).Value, H = V(h).Value;
        const double T = LineTemperature(P, H);
        partials.SetPartial(V(t).CurrentIndex, 1.0);
        // The step is taken in the scaled pressure, so the chain rule brings in f: a slope of 0.3
        // per property unit with f = 2 is 0.6 per unit of the line's own pressure.
        partials.SetPartial(V(p).CurrentIndex, -f * (LineTemperature(P + dp, H) - T) / dp);
        partials.SetPartial(V(h).CurrentIndex, -(LineTemperature(P, H + dh) - T) / dh);
        partials.NextEquation();
    };
    row(TIN1, P_in, H_in);
    row(TOUT1, P_out, H_out);
    partials.SetPartial(V(DH).CurrentIndex, 1.0);
    partials.SetPartial(V(DT).CurrentIndex, -CpEff.Value);
    partials.NextEquation();
    return 0;
}

int LineLoss003::UpdateModel(int)
{
    // UpdateCounter at 0 marks the first update of a run, so the average of an earlier run is
    // dropped here.
    if (UpdateCounter == 0) PrevFlowCoef = 0.0;
    const int s = SubstanceNumber();
    double mu = 0.0, cp = 0.0, v = 0.0;
    if (s <= -1) {
        const MeanState m = RefrigerantMean(FluidObject0, SubstanceName0, -1.0, V(H_in).Value, V(H_out).Value,
                                            V(P_in).Value, V(P_out).Value);
        mu = m.Mu;
        cp = m.Cp;
        v = m.V;
        const double dH = std::fabs(V(H_in).Value - V(H_out).Value);
        const double dT = std::fabs(V(TIN1).Value - V(TOUT1).Value);
        // With a single-phase inlet the specific heat is taken from the solved end states: 5
        // Btu/lb over 20 R gives 0.25. A two-phase inlet keeps the saturated value, since there
        // the enthalpy can change with hardly any change in temperature. The tests for positive
        // differences prevent a division by zero and a specific heat of 0.
        if ((m.XIn >= 0.99999 || m.XIn <= 1e-5) && std::fabs(V(DT).Value) > 0.0 && dT > 0.0 && dH > 0.0)
            cp = dH / dT;
    } else {
        // Air and liquids are evaluated at the mean temperature and concentration, with the mean
        // pressure scaled as in LineTemperature.
        const double tm = 0.5 * (V(TIN1).Value + V(TOUT1).Value);
        const double pm = PresFactor * 0.5 * (V(P_in).Value + V(P_out).Value);
        const double c = V(CONCEN_W).Value;
        mu = FluidViscosity(tm, c, pm, s, 0);
        cp = FluidCp(tm, c, pm, s, 0);
        v = FluidSpecVolume(tm, c, pm, s, 0);
    }
    const LineData d{RefDPNotGiven,   P(ID).Value,      P(Length).Value, V(MR).Value,
                     P(RefDP).Value,  P(Mf_Refe).Value, DPExponent,      P(Vis_refer).Value};
    // The old coefficient is passed in as well, because the refit returns it unchanged when the
    // reference drop is missing and there is no flow.
    StoreRefit(FlowCoef, CpEff, PrevFlowCoef, UpdateCounter, RefitCoefficient(d, mu, v, FlowCoef.Value), cp);
    return 0;
}

std::string LineLoss003::GetTitle() const
{
    return "LINE\tLINE LOSS MODEL W HEAT TRANSFER AND PRESSURE DROP CALCULATIONS, CONSIDERING VISCOSITY VARIATION";
}

// ---- LineLoss004 ----------------------------------------------------------------

LineLoss004::LineLoss004()
{
    TypeID = kTypeNumber;
    // Five equations here: the four of LineLoss002 and the specific-heat row. The remaining added
    // variables are outputs computed outside the solve.
    UseRecords(15, 10, 2, 5);
    DefineSubstanceRecords(P(Substance), P(Vis_refer));
    P(Vis_refer).Value = -1.0;
    P(InnerVolume).Define('d', kNoUnit, "InnerVolume", "inner volume [ft^3]");
    P(InnerVolume).Value = 0.0;
    P(Concentration).Define('d', kNoUnit, "Concentration", "concentration [0 to 1.0]");
    P(Concentration).Value = -1.0;
    P(CircNum).Define('d', kNoUnit, "CircNum", "number of circuits");
    P(CircNum).Value = 1.0;
    DefineTemperatureDrop(V(DT));
    struct Row {
        int index;
        UnitType unit;
        const char* key;
        const char* description;
    };
    const Row outputs[] = {
        {CHARG, Unit(334), "CHARG", "charge mass, [lbm]"},
        {VOLin, Unit(512), "VOLin", "entering volumeric flow rate [ft^3/hr]"},
        {VOLout, Unit(512), "VOLout", "leaving volumeric flow rate [ft^3/hr]"},
        {Vin, Unit(602), "Vin", "entering flow velocity [ft/s]"},
        {Vout, Unit(602), "Vout", "leaving flow velocity [ft/s]"},
    };
    for (const Row& r : outputs) {
        V(r.index).Define('o', r.unit, r.key, r.description);
        V(r.index).SetBounds(false, -1e20, 1e20, 0.1);
    }
    // Gives the charge a defined value before the first UpdateModel, which then replaces it.
    V(CHARG).Value = 0.0;
    V(CHARG).SetFixed(true);
}

int LineLoss004::SubstanceNumber() const { return SubstanceOf(params_[Substance]); }

int LineLoss004::LetCoefficients()
{
    static const char* kWhere = "LineLoss004::LetCoefficients";
    if (LineLoss002::LetCoefficients() != 0) return -1;
    SubstanceCode0 = SubstanceNumber();
    if (!RefrigerantObjectsReady(kWhere)) return -1;
    PresFactor = 1.0;
    // CircParameter is an index and not a fixed parameter, so a derived class with another record
    // layout can redirect it and reuse this method.
    if (!CircuitsOf(P(CircParameter), FlowScale, GetLog(), kWhere)) return -1;
    // A reference viscosity of about -250 or lower is a flag and not a viscosity: it says that the
    // fixed DP is a temperature drop. The default of -1 does not trigger it, and RefitCoefficient
    // applies no scaling for either value because neither is positive.
    if (P(Vis_refer).Value + 250.0 < 0.1 && V(DP).Fixed) {
        // The given drop is one of the dew temperature at 45 F.
        EnglishFluid f(MissingFluid::Or(FluidObject0), SubstanceName0, -1.0, 0);
        // Example: a DP of 2 becomes the dew pressure at 45 F less that at 43 F. The result
        // overwrites DP, so everything after this step sees a pressure difference.
        const double dp = f.Px(45.0, 1.0) - f.Px(45.0 - V(DP).Value, 1.0);
        if (!std::isfinite(dp) || FluidObject0 == nullptr) {
            GetLog().RaiseError(kWhere, "no dew pressures for the saturation-temperature drop DP");
            return -1;
        }
        V(DP).Value = dp;
    }
    return 0;
}

int LineLoss004::SelfGuess()
{
    // Substance -2 selects the second refrigerant. Its name replaces the first before any guess is
    // made, because Fluid() and the later updates read SubstanceName0.
    if (SubstanceCode0 == -2) {
        SubstanceName0 = SubstanceName1;
        if (FluidObject0 != nullptr) Fluid().Select();
    }
    LineLoss002::SelfGuess();
    if (Known(V(H_in)) && Known(V(H_out)) && Known(V(P_in)) && Known(V(P_out)))
        V(DT).SetGuess((V(H_in).Value - V(H_out).Value) / CpEff.Value);
    return 0;
}

int LineLoss004::Calculate()
{
    LineLoss002::Calculate();
    // Same relation as residual 4, solved for DT, so the reduced and the full system agree.
    if (ReducedMode) SetDirectOutput(V(DT), (V(H_in).Value - V(H_out).Value) / CpEff.Value);
    return 0;
}

int LineLoss004::CalcResiduals()
{
    LineLoss002::CalcResiduals();
    Residual[4] = V(DH).Value - CpEff.Value * V(DT).Value;
    return 0;
}

int LineLoss004::GetPartials(PartialMatrix& partials)
{
    LineLoss002::GetPartials(partials);
    partials.SetPartial(V(DH).CurrentIndex, 1.0);
    partials.SetPartial(V(DT).CurrentIndex, -CpEff.Value);
    partials.NextEquation();
    return 0;
}

int LineLoss004::UpdateModel(int)
{
    if (UpdateCounter == 0) PrevFlowCoef = 0.0;
    if (SubstanceNumber() >= 0) {
        GetLog().RaiseError("LineLoss004::UpdateModel",
                            "a refrigerant line needs a refrigerant: Substance must be -1 or -2");
        return -1;
    }
    const double c = P(Concentration).Value;
    // Selected before the mean state is evaluated, so that the properties belong to the mixture
    // named by the Concentration parameter.
    if (FluidObject0 != nullptr) Fluid().SelectConcentration(c);
    const MeanState m =
        RefrigerantMean(FluidObject0, SubstanceName0, c, V(H_in).Value, V(H_out).Value, V(P_in).Value, V(P_out).Value);
    const LineData d{RefDPNotGiven,   P(ID).Value,      P(Length).Value, V(MR).Value,
                     P(RefDP).Value,  P(Mf_Refe).Value, DPExponent,      P(Vis_refer).Value};
    StoreRefit(FlowCoef, CpEff, PrevFlowCoef, UpdateCounter, RefitCoefficient(d, m.Mu, m.V, FlowCoef.Value), m.Cp);
    // Charge at the mean specific volume of the line: 0.1 ft3 at 0.05 ft3/lb holds 2 lb. It is
    // refreshed at each update along with the coefficients.
    V(CHARG).Value = P(InnerVolume).Value / m.V;
    V(CHARG).SetFixed(true);
    return 0;
}

int LineLoss004::ProcessOutputs()
{
    // An inactive line, or one whose substance is not a refrigerant, leaves its outputs as they
    // were.
    if (!Active || SubstanceNumber() >= 0) return 0;
    EnglishFluid f = Fluid();
    const double vIn = f.V(f.State(V(P_in).Value, V(H_in).Value));
    const double vOut = f.V(f.State(V(P_out).Value, V(H_out).Value));
    const double r = P(ID).Value / 2.0;
    const double area = kPi * r * r;
    const double values[4] = {V(MR).Value * vIn, V(MR).Value * vOut, 0.0, 0.0};
    V(VOLin).Value = values[0];
    V(VOLout).Value = values[1];
    // Hourly volume flow over the bore area, then per second; the diameter must be in feet.
    // Example: 200 lb/h at 0.5 ft3/lb is 100 ft3/h, and through a bore of 0.1 ft (0.00785 ft2)
    // that is 3.54 ft/s.
    V(Vin).Value = values[0] / area / 3600.0;
    V(Vout).Value = values[1] / area / 3600.0;
    for (int i : {VOLin, VOLout, Vin, Vout}) V(i).SetFixed(true);
    return 0;
}

std::string LineLoss004::GetTitle() const
{
    return "LINE\tLINE LOSS MODEL W HEAT TRANSFER AND PRESSURE DROP CALCULATIONS, CONSIDERING VISCOSITY VARIATION, FOR "
           "REFRIGERANT LINES";
}

// ---- LineLoss005 ----------------------------------------------------------------

LineLoss005::LineLoss005()
{
    TypeID = kTypeNumber;
    // LineLoss004's constructor has already run with its own layout; this call sets up the larger
    // one. The sixth equation is the surface heat row.
    UseRecords(19, 12, 2, 6);
    // Makes the inherited LetCoefficients read the circuit count from this class's own parameter.
    // Without it the count would come from the index used by LineLoss004.
    CircParameter = CircNum5;
    P(CHARG_COMPENS).Define('d', kNoUnit, "CHARG_COMPENS", "compensation charge mass [lbm]");
    P(UHEAT).Define('d', kNoUnit, "UHEAT",
                    "overall heat transfer conductance Btu/h/R/ft^2; refer to tube inside surface area");
    P(CircNum5).Define('d', kNoUnit, "CircNum", "number of circuits");
    P(CircNum5).Value = 1.0;
    struct Row {
        int index;
        char kind;
        UnitType unit;
        const char* key;
        const char* description;
    };
    const Row rows[] = {
        {TENVIR, 'i', kFahrenheit, "TENVIR", "enviroment temperature for heat transfer with the line surface [F]"},
        {TREFIN, 'o', kFahrenheit, "TREFIN", "inlet refrigerant temperture [F]"},
        {TREFOUT, 'o', kFahrenheit, "TREFOUT", "outlet refrigerant temperture [F]"},
        {DeltaT, 'i', kRankine, "DeltaT", "temperature differential between the tube wall and the refrigerant [R]"},
        {TSURIN, 'o', kFahrenheit, "TSURIN", "inlet surface temperture [F]"},
        {TSUROUT, 'o', kFahrenheit, "TSUROUT", "outlet surface temperture [F]"},
        {SUPSURIN, 'o', kRankine, "SUPSURIN", "inlet surface superheat degree [R]"},
        {SUPSUROUT, 'o', kRankine, "SUPSUROUT", "outlet surface superheat degree [R]"},
    };
    for (const Row& r : rows) {
        V(r.index).Define(r.kind, r.unit, r.key, r.description);
        V(r.index).SetBounds(true, -1e20, 1e20, 0.1);
    }
}

int LineLoss005::LetCoefficients()
{
    // LineLoss004's step takes the circuits from parameter 11 here.
    return LineLoss004::LetCoefficients();
}

SurfaceHeatRow LineLoss005::HeatRow() const
{
    SurfaceHeatRow row;
    // Conductance times the inside surface of all circuits: 2 Btu/h R ft2 on 10 ft of 0.05 ft bore
    // with one circuit gives 3.14 Btu/h R. FlowScale holds the circuit count, so LetCoefficients
    // must have run.
    row.UA = params_[UHEAT].Value * params_[Length].Value * params_[ID].Value * kPi * FlowScale;
    row.PresFactor = PresFactor;
    row.TIn = vars_[TREFIN].Value;
    row.TOut = vars_[TREFOUT].Value;
    row.TEnv = vars_[TENVIR].Value;
    return row;
}

int LineLoss005::CalcResiduals()
{
    EnglishFluid f = Fluid();
    const double tIn = f.Tph(PresFactor * V(P_in).Value, V(H_in).Value);
    const double tOut = f.Tph(PresFactor * V(P_out).Value, V(H_out).Value);
    LineLoss004::CalcResiduals();
    // HeatRow reads the end temperatures from these records, so they must be stored before
    // residual 5 is formed; otherwise the row would use those of the previous evaluation.
    V(TREFIN).Value = tIn;
    V(TREFOUT).Value = tOut;
    V(TREFIN).SetFixed(true);
    V(TREFOUT).SetFixed(true);
    Residual[5] = HeatRow().Residual(V(DQ).Value);
    return 0;
}

int LineLoss005::GetPartials(PartialMatrix& partials)
{
    LineLoss004::GetPartials(partials);
    // The pressures go in unscaled, because the row carries PresFactor itself.
    const SurfaceHeatRow::Slopes s =
        HeatRow().Partials(Fluid(), V(P_in).Value, V(H_in).Value, V(P_out).Value, V(H_out).Value);
    partials.SetPartial(V(DQ).CurrentIndex, -1.0);
    partials.SetPartial(V(P_in).CurrentIndex, s.PIn);
    partials.SetPartial(V(P_out).CurrentIndex, s.POut);
    partials.SetPartial(V(H_in).CurrentIndex, s.HIn);
    partials.SetPartial(V(H_out).CurrentIndex, s.HOut);
    // A surroundings temperature that the system solves needs its column.
    partials.SetPartial(V(TENVIR).CurrentIndex, -HeatRow().UA);
    partials.NextEquation();
    return 0;
}

int LineLoss005::ProcessOutputs()
{
    if (!Active) return 0;
    EnglishFluid f = Fluid();
    const double fp = PresFactor;
    // Uses the refrigerant temperatures left by the last CalcResiduals, so this must follow a
    // solve. A positive DeltaT puts the wall above the refrigerant.
    V(TSURIN).Value = V(TREFIN).Value + V(DeltaT).Value;
    V(TSUROUT).Value = V(TREFOUT).Value + V(DeltaT).Value;
    const double xIn = f.Xph(fp * V(P_in).Value, V(H_in).Value);
    // The inlet quality picks the saturation reference for both ends: 0.3 selects the bubble
    // temperature, 0.7 the dew temperature. The surface superheat is negative where the wall is
    // colder than that reference.
    const double X = xIn < 0.5 ? 0.0 : 1.0;
    V(SUPSURIN).Value = V(TSURIN).Value - f.Tx(fp * V(P_in).Value, X);
    V(SUPSUROUT).Value = V(TSUROUT).Value - f.Tx(fp * V(P_out).Value, X);
    for (int i : {TSURIN, TSUROUT, SUPSURIN, SUPSUROUT}) V(i).SetFixed(true);
    return 0;
}

std::string LineLoss005::GetTitle() const { return "LINE\tLINE LOSS MODEL W SURFACE HEAT TRANSFER TERM"; }
