#pragma once
// StratTank001 (type 73), "TANK\tSTRATIFIED WATER STORAGE TANK MODEL": the
// stratified storage tank of a heat-pump water heater in a time-stepped
// batch. Up to 10 liquid layers (node 0 on top), two electric elements, a
// heat pump heating either through a pumped loop (source side) or through a
// condenser wrapped around the wall, a hot-water draw (use side) behind a
// mixing valve, and the draw-test logic that stops the draw when the supply
// gets too cold and resumes it after recovery.
//   Ports: none; other components and transfers feed its variables.
//   Equations: none. After every batch run NextStep advances the tank by
//     TimeStep seconds (the stratified step in 0.1 s sub-steps, or the
//     phase-change step for FLDID below -100) and publishes the results.
//   Heat-pump control: on at or below min(MAXTEMP, HPTset) - HPBand at the
//     sensor (HPCTRL1/WCTRL1, HPCTRL2/WCTRL2), off above HPTset. A start
//     asks for the batch run to be repeated (TotTime kept), so the step is
//     made again with the heat a running heat pump gives; while off after
//     a first run the next solve may be skipped.
//   Parameters (114, no unit codes; in the units their descriptions give):
//     0 FLDID, 1 InletMode, 2 TANKVOL [ft3], 3 HEIGHT [ft], 4 SHAPE,
//     5 PERIMETER [ft], 6 MAXTEMP [F], 7 PRIOR, 8-11 SET1 [F], DEADBAND1 [R],
//     HEATCAP1 [W], HEAT1HEIGHT [-], 12-15 the same for heater 2, 16 HEATEFF,
//     17-22 PARA_QOFF [W], PARA_FRACOFF, PARA_HOFF, PARA_QON [W], PARA_FRACON,
//     PARA_HON, 23 SKINLOSS [Btu/h ft2 R], 24 SKINLOSSFRAC, 25 FLUELOSSOFF
//     [Btu/h R], 26 FLUELFRACOFF, 27-29 EFF_USE, HIN_USE, HOUT_USE, 30-32
//     EFF_SOURCE, HIN_SOURCE, HOUT_SOURCE, 33 AdditionalCond [Btu/h ft R],
//     34 HeatPumpType (1 pumped loop, 2 wrapped condenser), 35-38 HPCTRL1,
//     WCTRL1, HPCTRL2, WCTRL2, 39 HPTset [F], 40 UseAvg, 41 HPBand [R],
//     42 TimeStep [s], 43 HTMUL, 44 NUMNODE (1 .. 10), 45 TNODRAW [F],
//     46 TREDRAW [F], 47-56 ADDLOSS0..9 [Btu/h ft2 R], 57-66 H_BOT0..9,
//     67 InvMixingMod (0 INVRAT, 1 autocalculated), 68 INVRAT [1/s],
//     69 BULKMIXDRAW, 70 BULKMIXSOURCE, 71 BULKMIXNODRAW, 72 BOTHEATMIX,
//     73 T_MIX [F] (its P-row bounds: the latched target and the release
//     temperature), 74-113 BULKMIXRAT0..9, CIRCBULKMIXRAT0..9,
//     STOPBULKMIXRAT0..9, BOTHBULKMIXRAT0..9 (group.rate codes).
//   Variables (68): 0 PRESSURE [psia], 1 CONCEN, 2 TAMB, 3 TCOLD [F],
//     4 MW_use [lb/h] (negative: the tank sets it from the heat-pump heat),
//     5 MW_source [lb/h], 6 Qhp [Btu/h], 7 ThpIn, 8 ThpOut [F], 9-18 TNOD0..9
//     [F], 19-28 R0..9 shares of the heat-pump heat, 29-38 TWALL0..9 [F],
//     39 TAVG [F], 40 TWALLAVG [F]; outputs 41 TSUPPLY [F], 42 QhpUsed
//     [Btu/h], 43 Qheat1, 44 Qheat2 [W], 45 ENERWATER [Btu/h], 46 MW_actuse
//     [lb/h], 47 TotTime [h]; 48-57 TMAX0..9, 58-67 TMIN0..9 [F].
//   Wall temperatures (wrapped condenser): per node the wall temperature
//     that carries its share of the heat through natural convection
//     (Churchill-Chu on a vertical plate, or the phase-change medium's
//     coefficient), found by bisection in [T, T + 20 K] and damped by
//     half.
//   System file: tests/fixtures/components/StratTank001.sys
//
// PCMTank001 (type 121), "TANK\tSTRATIFIED PCM STORAGE TANK MODEL": the same
// tank filled with a phase-change material (FLDID -101): parameter 1 is
// OperationMode (1 heating storage, 2 cooling storage, 3 and 4 with a
// discharge loop), 45 TLOW and 46 THIGH [F] the solidus and liquidus, 69
// SCALELAT the latent scale (1 when not above 0). 79 variables: 68 Qhp2ND
// [Btu/h] the second heat pump (or discharge loop) and 69-78 R0_2ND..R9_2ND
// its shares. No draw control, mixing valve, stop request or bulk mixing.
//   System file: tests/fixtures/components/PCMTank001.sys

#include <array>
#include <string>

#include "base/Component001.h"
#include "components/storage/TankModel.h"

class StratTank001 : public Component001 {
public:
    static constexpr int kTypeNumber = 73;
    static constexpr int kParameterCount = 114;
    static constexpr int kVariableCount = 68;
    enum Param {
        FLDID = 0, InletMode, TANKVOL, HEIGHT, SHAPE, PERIMETER, MAXTEMP, PRIOR, SET1, DEADBAND1,
        HEATCAP1, HEAT1HEIGHT, SET2, DEADBAND2, HEATCAP2, HEAT2HEIGHT, HEATEFF, PARA_QOFF,
        PARA_FRACOFF, PARA_HOFF, PARA_QON, PARA_FRACON, PARA_HON, SKINLOSS, SKINLOSSFRAC,
        FLUELOSSOFF, FLUELFRACOFF, EFF_USE, HIN_USE, HOUT_USE, EFF_SOURCE, HIN_SOURCE, HOUT_SOURCE,
        AdditionalCond, HeatPumpType, HPCTRL1, WCTRL1, HPCTRL2, WCTRL2, HPTset, UseAvg, HPBand,
        TimeStep, HTMUL, NUMNODE, TNODRAW, TREDRAW, ADDLOSS0, H_BOT0 = 57, InvMixingMod = 67, INVRAT,
        BULKMIXDRAW, BULKMIXSOURCE, BULKMIXNODRAW, BOTHEATMIX, T_MIX, BULKMIXRAT0, CIRCBULKMIXRAT0 = 84,
        STOPBULKMIXRAT0 = 94, BOTHBULKMIXRAT0 = 104
    };
    enum Var {
        PRESSURE = 0, CONCEN, TAMB, TCOLD, MW_use, MW_source, Qhp, ThpIn, ThpOut, TNOD0, R0 = 19,
        TWALL0 = 29, TAVG = 39, TWALLAVG, TSUPPLY, QhpUsed, Qheat1, Qheat2, ENERWATER, MW_actuse,
        TotTime, TMAX0, TMIN0 = 58
    };

    StratTank001();

    int UpdateModel(int pass) override;
    int NextStep() override;
    int LetCoefficients() override;
    int OnRunEvent(int event, int index, int isParameter) override;
    std::string GetTitle() const override;

    // Units to SI into the model, the node bounds and the geometry; 0, or
    // -1 after an error row.
    int SetupModel();
    // Moves the node temperatures onto a changed node count, mass-weighted
    // by the overlap of the old layers with the new ones.
    int RemapNodes();
    // Wall temperatures of the wrapped condenser and, when asked for, the
    // inversion rates that follow from the same convection.
    void UpdateWallTemps();
    // Nusselt number of natural convection on a vertical wall (Churchill and
    // Chu; the laminar form up to Ra 1e9).
    static double ChurchillChuNu(double ra, double pr);

    TankModel& Model() { return model_; }
    bool HeatPumpOn() const { return heatPumpOn_ != 0; }

protected:
    double P(int i) const { return params_[static_cast<std::size_t>(i)].Value; }
    int I(int i) const { return params_[static_cast<std::size_t>(i)].IntValue; }
    double V(int i) const { return vars_[static_cast<std::size_t>(i)].Value; }
    // Writes a result and marks it fixed, as every value the tank computes.
    void Put(int i, double value);
    // Heater capacities, set points and deadbands from the parameters.
    void LoadHeaters();
    // The property state from TAVG, CONCEN and PRESSURE.
    void LoadPropertyState();
    // The property state, ambient and cold temperatures and both flows.
    void LoadBoundaries();
    // MW_use from the heat-pump heat (a negative MW_use asks for it).
    void SetUseFromHeatPump();
    // TimeStep 0: every node restarts from its TNOD value.
    void Reinitialise();
    // The heat-pump thermostat; true while the heat pump runs.
    bool ControlHeatPump(double sensor);
    // The step's results published in TAVG and TNOD0 .. TNOD9.
    void PublishNodes(bool stepped);
    // The step's heater, draw and heat-pump rates, the supply [F] and the
    // flow served [kg/s].
    void PublishRates(double tSupplyF, double servedKgs);

    std::array<SolvVariable, 79> vars_;
    std::array<Parameter, kParameterCount> params_;
    TankModel model_;
    int fluid_ = 1;
    int heatPumpOn_ = 0;
    bool heatPumpNeverRun_ = true;
    bool drawEnabled_ = true;
    bool heatingEnabled_ = true;
    bool mixValveLatched_ = false;
    double maxHeat1_ = 0.0;   // highest heater-1 output seen [W]
    double lastNoDraw_ = 0.0;  // TNODRAW and TREDRAW of the previous step [F]
    double lastReDraw_ = 0.0;
    std::array<double, TankModel::kMaxNodes> lastTop_{};
    std::array<double, TankModel::kMaxNodes> lastBottom_{};
    bool ratesAutocalculated_ = false;
    bool wallWarned_ = false;

private:
    void RememberBounds();
    void ChooseBulkMixing();
};

class PCMTank001 : public StratTank001 {
public:
    static constexpr int kTypeNumber = 121;
    enum PCMParam { OperationMode = 1, TLOW = 45, THIGH = 46, SCALELAT = 69 };
    enum PCMVar { Qhp2ND = 68, R0_2ND = 69 };

    PCMTank001();

    int NextStep() override;
    int LetCoefficients() override;
    std::string GetTitle() const override;
};
