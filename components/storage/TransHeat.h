#pragma once
// TransHeat001 (type 110): the heating variant of the transient unit
// (TransCool001), "TRANSIENT\tTRANSIENT HEATING OPERATION". It keeps the
// whole step machinery of its base (mode map, control variables, ramped
// outputs, ventilation, return air) and adds what a heat pump in heating
// needs: either a frosting correction of capacity and power by outdoor
// temperature (DefrostMethod 0), or a frost and defrost cycle run by two
// timers, in which the frost on the bound evaporator coil grows step by step
// and is cleared when a defrost starts; and an auxiliary heater.
//
// Ports: none; no equations (as its base).
// Member: position 0 is the evaporator coil, the component EvapCoilID, a
//   coil of the FTCoil003 family declared before this unit; any other
//   component is refused (an error row, and the build fails).
// Parameters: 0-11 as TransCool001; 12 EvapCoilID (-1: no coil, the timers
//   still run), 13 DefrostMethod (0 correction, others the defrost cycle),
//   14 DefrostStart (kept, not read), 15 DefrostPower [W], 16 DefrostCapa
//   [Btu/h], 17 DefrostCirc [CFM], 18 dDefrostTime [s], 19 DeTempDev [F],
//   20 FrostMassRatio [-], 21 DeTimeWait [s], 22 SurfSet [F] (30),
//   23 AuxHeatDT [F] (-4), 24 AuxHeatW [W] (0), 25 AuxFlow [CFM] (0.001).
// Variables: as TransCool001, record 31 is Ts [F], the coil's suction
//   saturation temperature (read only; give it or transfer it from the coil).
//
// Outputs after each step, for the mode p of the step just solved (vin the
// indoor specific volume, CFM to lb/h as 60 flow / vin):
//   DefrostMethod 0: both timers 0; fc, fp = 1 below 17 F and above 47 F,
//     falling linearly to 0.91 and 0.98 at 35 F; SenCapaOut *= fc,
//     PowerOut *= fp, TotCapaOut = SenCapaOut, MoistAddOut = 0.
//   p = 10 (defrost): defrost timer += Tstep, frost timer 0; capacities
//     -DefrostCapa, PowerOut DefrostPower, MfldCirc 60 DefrostCirc / vin.
//   otherwise, Ts < SurfSet: frost timer += Tstep, defrost timer 0.
//   Tindoor - Ttarget < AuxHeatDT: PowerOut += AuxHeatW, SenCapaOut +=
//     3.412 AuxHeatW, TotCapaOut = SenCapaOut, MfldCirc at least
//     60 AuxFlow / vin.
//   COP = |SenCapaOut| / PowerOut / 3.412 (0 without power).
// Next mode: a defrost (10) goes on while its timer is below dDefrostTime;
// with DefrostMethod != 0 one starts after a step that is no defrost when the
// frost timer has reached DeTimeWait, or Toutdoor - Ts > DeTempDev with Ts <
// SurfSet, and the coil's frost is cleared then; otherwise WorkMode. While
// the unit keeps running with Ts < SurfSet the coil's frost grows by the
// step times FrostMassRatio.
// Kept as they are: VentFlow acts as CFM although its unit is ft3/h; a
// WorkMode of 10 with DefrostMethod 0 stays in mode 10 (the correction keeps
// the defrost timer at 0).
// Guard: an indoor specific volume <= 0 gives no defrost or auxiliary flow,
//   with a warning row.
// Tiny system: tests/fixtures/components/TransHeat001.sys

#include "components/storage/TransCool.h"

class FTCoil003;

class TransHeat001 : public TransCool001 {
public:
    static constexpr int kTypeNumber = 110;
    static constexpr int kNoCoil = -1000;
    enum HeatParam { EvapCoilID = 12, DefrostMethod, DefrostStart, DefrostPower, DefrostCapa, DefrostCirc,
                     dDefrostTime, DeTempDev, FrostMassRatio, DeTimeWait, SurfSet, AuxHeatDT, AuxHeatW, AuxFlow };
    enum HeatVar { Ts = 31 };

    TransHeat001();

    int NextStep() override;
    int LetCoefficients() override;
    std::string GetTitle() const override;
    int LinkMember(Component001* member, int position) override;
    int GetMemberCount() override;
    int GetMemberID(int position) override;

    // Applies the correction or the defrost cycle and the auxiliary heat to
    // the outputs just computed for mode p.
    int HeatingOutputs(int p);

    double FrostTimer() const { return frostTimer_; }
    double DefrostTimer() const { return defrostTimer_; }
    int CoilRegistryId() const { return coilId_; }

private:
    // Indoor air flow [lb/h] of a flow in CFM; 0 (after a warning) for an
    // indoor specific volume <= 0.
    double IndoorMass(double cfm);
    void SetCop();

    FTCoil003* coil_ = nullptr;  // the bound evaporator; the network owns it
    double frostTimer_ = 0.0;
    double defrostTimer_ = 1e6;
    int coilId_ = kNoCoil;
};
