#pragma once
// MixedTank001 (type 75), "TANK\tMIXED STORAGE TANK MODEL": a storage tank
// at one uniform temperature, heated by one on/off or modulating heater and
// a heat-pump (source) loop, cooled by the draw of hot water replaced by
// cold water and by losses to the ambient. It has no equations: after every
// batch run of a transient system its NextStep advances the tank by
// TimeStep seconds, integrating the tank's linear energy balance
//   m c dT/dt = Q + UA (Ta - T) + c mu (Tc - T) + c ms (Th - T)
// exactly between heater events (the set point, the turn-on threshold
// SET - DEADBAND, the maximum temperature).
//   Ports: none. Fluid: a liquid of the coolant library (FLDID 1 to 7).
//   Parameters (in the units their descriptions give, no unit codes):
//     0 FLDID fluid id; 1 TANKVOL [ft3]; 2 SET set point [F]; 3 DEADBAND [R];
//     4 MAXTEMP maximum temperature [F]; 5 CTRL 1 on/off (any value but 2
//     is taken as 1), 2 modulating between HEATCAPMIN and HEATCAPMAX;
//     6 HEATCAPMAX, 7 HEATCAPMIN [W]; 8 dIGFLOW [ft3/h], 9 dIGDLAY [s],
//     10 HEATEFF (not used by the model); 11 PARA_QOFF [W], 12 PARA_FRACOFF;
//     13 PARA_QON [W], 14 PARA_FRACON; 15 OFFLOSSCOEF, 17 ONLOSSCOEF loss
//     coefficients to the ambient [W/K]; 16 OFFLOSSFRAC, 18 ONLOSSFRAC (not
//     used); 19 EFF_USE, 20 EFF_SOURCE effectiveness of the draw and of the
//     source loop; 21 HeatPumpType 1 pumped loop, 2 wrapped condenser;
//     22 HPTset [F], 23 HPBand [R] (not used); 24 TimeStep [s].
//   Variables (kind i: given; o: computed by the step): 0 PRESSURE [psia],
//     1 CONCEN, 2 TAVG [F] (the initial tank temperature in, the step's mean
//     out), 3 TAMB [F], 4 TCOLD [F], 5 MW_use [lb/h], 6 MW_source [lb/h],
//     7 Qhp [Btu/h] (not used), 8 ThpIn, 9 ThpOut [F]; outputs 10 TotTime
//     [h], 11 Qheater [W] (the step's mean heater output), 12 TSUPPLY [F].
//   A source loop that heats (ThpOut > ThpIn) enters as the heat
//   c EFF_SOURCE MW_source (ThpOut - ThpIn); otherwise as a stream at ThpOut.
//   A step the heater chatters through (more starts than seconds in it, as
//   with no deadband) is given up with an error row; its means cover the
//   part before that.
//   System file: tests/fixtures/components/MixedTank001.sys

#include <array>

#include "base/Component001.h"
#include "components/storage/TankModel.h"

class MixedTank001 : public Component001 {
public:
    static constexpr int kTypeNumber = 75;
    enum Param {
        FLDID = 0, TANKVOL, SET, DEADBAND, MAXTEMP, CTRL, HEATCAPMAX, HEATCAPMIN, dIGFLOW, dIGDLAY,
        HEATEFF, PARA_QOFF, PARA_FRACOFF, PARA_QON, PARA_FRACON, OFFLOSSCOEF, OFFLOSSFRAC,
        ONLOSSCOEF, ONLOSSFRAC, EFF_USE, EFF_SOURCE, HeatPumpType, HPTset, HPBand, TimeStep
    };
    enum Var {
        PRESSURE = 0, CONCEN, TAVG, TAMB, TCOLD, MW_use, MW_source, Qhp, ThpIn, ThpOut, TotTime,
        Qheater, TSUPPLY
    };

    MixedTank001();

    int NextStep() override;
    int LetCoefficients() override;
    int OnRunEvent(int event, int index, int isParameter) override;
    std::string GetTitle() const override;

    // Units to SI into the model; 0, or -1 after an error row.
    int SetupModel();
    TankModel& Model() { return model_; }

private:
    double P(int i) const { return params_[i].Value; }
    int I(int i) const { return params_[i].IntValue; }
    double V(int i) const { return vars_[i].Value; }

    std::array<SolvVariable, 13> vars_;
    std::array<Parameter, 25> params_;
    TankModel model_;
    int fluid_ = 1;
};
