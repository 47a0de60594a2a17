#pragma once
// TankModel: the SI thermal model of a storage tank of up to 10 horizontal
// layers (TankNode, node 0 on top), held by the tank components and advanced
// one time step at a time by StepStratified (a liquid in explicit 0.1 s
// sub-steps), StepPCM (a phase-change material, advanced in enthalpy) or
// StepMixed (one uniform temperature, integrated exactly between heater
// events).
//
// Everything inside is SI: temperatures in C, lengths in m, volumes in m3,
// masses in kg, flows in kg/s, heat in W, conductances in W/K, times in s
// (the step's time tag in h). Only the property state (T in F, P in psia)
// is kept in the units of the fluid-property functions it is handed to.
//
// The owner writes the fields below, calls SetNodeGeometry after every
// change of geometry or node bounds and then one of the steps per time
// step. A step called again with the time tag of the step before starts
// from the same state (node temperatures and heater flags), so a repeated
// batch run gives the same step.

#include <array>
#include <string>
#include <vector>

class ErrLog;

// A number as the tank components' log rows write it (printf's %g).
std::string ShortNumber(double x);

// Density and specific heat of the tank's liquid at the model's property
// state; behind an interface so that the step algorithms can be checked
// against closed forms with constant properties.
class TankProperties {
public:
    virtual ~TankProperties() = default;
    // kg/m3 and J/(kg K); a value <= 0 or not finite is a failed call.
    virtual double Density(double tF, double concentration, double pPsia, int fluid) const = 0;
    virtual double SpecificHeat(double tF, double concentration, double pPsia, int fluid) const = 0;
};

// The moist-air and coolant library's liquids (fluid ids 1 to 7).
class LiquidTankProperties : public TankProperties {
public:
    double Density(double tF, double concentration, double pPsia, int fluid) const override;
    double SpecificHeat(double tF, double concentration, double pPsia, int fluid) const override;
};

struct TankNode {
    double mass = 0.0;           // kg
    double uaOn = 0.0;           // loss coefficient while a heater is on [W/K]
    double uaOff = 0.0;          // while none is on, flue loss included [W/K]
    double t = 0.0;              // C
    double tStart = 0.0;         // at the start of the step [C]
    double tNew = 0.0;           // at the end of the sub-step [C]
    double tIntegral = 0.0;      // running integral of t over the step [C s]
    double tAvg = 0.0;           // average over the last step [C]
    double kUp = 0.0;            // conductance to the node above [W/K]
    double kDown = 0.0;          // conductance to the node below [W/K]
    double paraOff = 0.0;        // off-cycle parasitic heat released here [W]
    double paraOn = 0.0;         // on-cycle parasitic heat released here [W]
    double useIn = 0.0;          // draw inflow entering this node [kg/s]
    double srcIn = 0.0;          // heat-pump loop inflow entering this node [kg/s]
    double flowFromAbove = 0.0;  // net flow from the node above [kg/s]
    double flowFromBelow = 0.0;  // net flow from the node below [kg/s]
    double flowUp = 0.0;         // flow leaving upward, before netting [kg/s]
    double flowDown = 0.0;       // flow leaving downward, before netting [kg/s]
    double volume = 0.0;         // m3
    double height = 0.0;         // m (a horizontal tank: the depth of its layer)
    double hpShare = 0.0;        // share of the heat-pump heat entering here
    double tMax = 1000.0;        // C
    double tMin = -1000.0;       // C
    double relBottom = 0.0;      // relative height of the node bottom (0 tank bottom)
    double relTop = 1.0;         // relative height of the node top
    double inversionRate = 0.0;  // 1/s
    double inversionCoef = 0.0;  // inversionRate x mass [kg/s]
    double bulkMixCode = 0.0;    // integer part the mixing group, fraction the rate [1/s]
};

struct TankHeater {
    double capacity = 0.0;  // W
    double setPoint = 0.0;  // C
    double deadband = 0.0;  // K
    double height = 0.0;    // m
    int node = -1;
    bool on = false;
    bool onAtStart = false;
};

class TankModel {
public:
    static constexpr int kMaxNodes = 10;
    static constexpr int kPCMFluid = -101;
    static constexpr int kPumpedLoop = 16;
    static constexpr int kWrappedCondenser = 92;
    // Density and conductivity of the phase-change medium.
    static constexpr double kPCMDensity = 920.0;
    static constexpr double kPCMConductivity = 22.0;
    static constexpr double kLiquidConductivity = 0.6;
    static constexpr double kSubStep = 0.1;  // s

    // Property state (F, psia).
    int fluid = 1;
    double propertyT = 60.0;
    double pressure = 500.0;
    double concentration = 0.0;

    // Geometry.
    int shape = 1;  // 1 vertical cylinder, 3 vertical with a given perimeter, else horizontal
    double volume = 0.0;     // m3
    double height = 0.0;     // m (a horizontal cylinder: its length)
    double perimeter = 0.0;  // m
    int nodeCount = 1;
    std::vector<TankNode> nodes;
    double totalMass = 0.0;  // kg

    // Heaters: 1 master-slave, 2 simultaneous, 3 heater 2 follows heater 1.
    int heaterMode = 1;
    TankHeater heater1;
    TankHeater heater2;
    // The mixed tank's one heater (heater1) modulates down to this [W].
    double heaterMinCapacity = 0.0;
    double heaterEfficiency = 1.0;

    // Parasitic consumption [W], its fraction into the tank, and its height [m].
    double paraOffPower = 0.0, paraOffFraction = 0.0, paraOffHeight = 0.0;
    double paraOnPower = 0.0, paraOnFraction = 0.0, paraOnHeight = 0.0;

    // Losses.
    double skinLoss = 0.0;      // W/(m2 K)
    double flueLoss = 0.0;      // off cycle [W/K]
    double extraConductivity = 0.0;  // destratification [W/(m K)]
    std::array<double, kMaxNodes> extraNodeLoss{};  // W/K
    // The mixed tank's whole-tank loss coefficients [W/K].
    double uaOnCycle = 0.0;
    double uaOffCycle = 0.0;

    // Flows.
    double useFlow = 0.0;  // kg/s
    double useEffectiveness = 1.0;
    double useInHeight = 0.0, useOutHeight = 0.0;
    int useInNode = -1, useOutNode = -1;
    double sourceFlow = 0.0;  // kg/s
    double sourceEffectiveness = 1.0;
    double sourceInHeight = 0.0, sourceOutHeight = 0.0;
    int sourceInNode = -1, sourceOutNode = -1;
    int sourceInSwitch = -1, sourceOutSwitch = -1;  // -1: no source port
    int inletMode = 1;  // 1 fixed, 2 seeking

    // Boundary temperatures [C].
    double tCold = 10.0;
    double tAmbient = 20.0;
    double tMaxTank = 100.0;
    double tHpIn = 0.0;
    double tHpOut = 0.0;

    // Heat pump.
    int hpTypeCode = 0;
    int sensor1 = -1, sensor2 = -1;
    double sensorWeight1 = 0.0, sensorWeight2 = 0.0;

    // Phase-change material [C].
    double solidus = 34.17;
    double liquidus = 37.276;
    double latentScale = 1.0;

    // Step state and results.
    double timeTag = -1.0;  // h
    double supplyT = 0.0;
    double meanT = 0.0;     // mass-weighted mean over the step
    double endMeanT = 0.0;  // mass-weighted mean at the end of the step
    double startMeanT = 0.0;
    double drawRate = 0.0, hpRate = 0.0, heater1Rate = 0.0, heater2Rate = 0.0, heaterRate = 0.0;
    int heaterState = 0;  // mixed tank: 0 off, 1 heating, -1 held at the maximum
    int heaterStateStart = 0;
    std::array<double, 3> partLoadCoef{};

    // The property functions; the liquid library unless a test puts its own.
    const TankProperties* properties = &kLiquids;

    // Fills the node vector with the 10 nodes the stratified tanks use.
    void FillNodes() { nodes.assign(kMaxNodes, TankNode{}); }

    // Geometry, masses, losses, conductances and the nodes of heaters,
    // parasitics and ports. 0, or -1 after an error row (a failed density,
    // a node count outside 1 .. 10, a layer depth that does not converge,
    // the first sensor outside the nodes); an item placed outside the tank
    // contributes nothing and gets a warning row.
    int SetNodeGeometry(ErrLog& log);
    // Flows on the nodes: mode 1 the placed inlets, mode 2 inlets sought
    // by temperature.
    void SetNodeFlows(int mode);
    // The heat pump's control temperature [C].
    double GetSensorTemp(bool useAverage) const;
    // The height over which heaters, parasitics and ports are placed: the
    // height of a vertical tank, the diameter of a horizontal one (whose
    // height field holds its length). Owners turn relative heights into
    // heights with it.
    double VerticalExtent() const;

    // Density and conductivity of the tank medium; the density <= 0 when
    // the property call failed.
    double MediumDensity() const;
    double MediumConductivity() const;
    // Specific heat of the liquid [J/(kg K)] at the property state.
    double LiquidCp() const;

    // One time step of `dt` seconds starting at the tag `tag` [h]; the
    // heat pump gives `hpHeat` [W].
    void StepStratified(double tag, double hpHeat, double hpRise, double dt);
    void StepPCM(double tag, double hpHeat, double hpRise, double dt);
    // 0, or -1 when it stopped early: too many heater starts, or a segment
    // that makes no progress. The means of a step stopped early cover the
    // part of it that was integrated.
    int StepMixed(double tag, double hpHeat, double hpRise, double dt);
    // max(0.1, c0 + c1 x + c2 x^2) with the part-load coefficients, 1 when
    // c0 is -1000 or below (no curve).
    double HeaterPartLoadEff(double x) const;

    // Sub-steps of a step of length dt: whole 0.1 s steps and a last one
    // that ends exactly at dt.
    static int SubStepCount(double dt);

private:
    static const LiquidTankProperties kLiquids;

    void BeginStep(double tag);
    void SwitchHeaters(bool heater1SensesDeadband2);
    void FinishStep(double dt, double hpSum, double drawSum, double on1, double on2);
    void GeometryHorizontal(double density, double conductivity, ErrLog& log, int& failed);
    void GeometryVertical(double density, double conductivity);
    void PlaceItems(ErrLog& log);
};

// Closed forms of the fully mixed tank's linear energy balance
//   m c dT/dt = Q + UA (Ta - T) + c mu (Tc - T) + c ms (Th - T)
// between heater events: r = UA/c + mu + ms, lambda = -r/m,
// Tinf = (Ta UA/c + Q/c + Tc mu + Th ms) / r.
struct MixedTankBalance {
    double m = 0.0;    // kg
    double c = 0.0;    // J/(kg K)
    double ta = 0.0;   // ambient [C]
    double tc = 0.0;   // cold make-up [C]
    double th = 0.0;   // heat-pump outlet [C]
    double mu = 0.0;   // effective use flow [kg/s]
    double ms = 0.0;   // effective source flow [kg/s]
    double ua = 0.0;   // W/K
    double q = 0.0;    // constant heat input [W]

    double R() const { return ua / c + mu + ms; }
    double Lambda() const { return -R() / m; }
    double TInf() const { return (ta * ua / c + q / c + tc * mu + th * ms) / R(); }
};

inline constexpr double kNeverReached = 99999999.9;
double TempAfter(double t0, const MixedTankBalance& b, double t);
double TimeToReach(double t0, double t1, const MixedTankBalance& b);
double TempIntegral(double t0, double t1, const MixedTankBalance& b, double t);
