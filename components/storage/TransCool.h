#pragma once
// TransCool001 (type 109): a cooling unit followed through time. A group
// component without members and without equations: after each step it picks
// the mode of the next step, drives the five control variables from its mode
// map, hands the return-air state on and reports step-averaged outputs that
// ramp up from zero after each start.
//
// Ports: none; the unit is tied in by links and transfers of its variables.
// Equations: none. Pret..COP are fixed from construction on: only the unit
//   writes them.
// Parameters (no units): 0 ModeMap (file), 1 Substance, 2 Staged (1 = staged),
//   3 WaitTime [s], 4 SenCapConst [s], 5 PowerConst [s], 6 MoistConst [s],
//   7 Tmax [F], 8 Tmin [F], 9 OverwriteCtrl (1 = PMV), 10 Ttarget [F],
//   11 RHtarget [-].
// Variables: 0 Tstep [s], 1 ElaspeTime [s], 2 WorkMode, 3 Differential,
//   4-6 Poutdoor [psia], Toutdoor [F], Woutdoor, 7-9 Pindoor, Tindoor,
//   Windoor, 10 VentFlow [ft3/h, read as CFM: mv = 60 VentFlow / v],
//   11 VentPower [W], 12 MairCircStead [lb/h], 13 SenCapaSteady [Btu/h],
//   14 PowerSteady [W], 15 MoistAddStead [lb/h], 16 TotCapaSteady [Btu/h],
//   17-19 Pret, Tret, Wret, 20 SenCapaOut [Btu/h], 21 PowerOut [W],
//   22 MoistAddOut [lb/h], 23 TotCapaOut [Btu/h], 24 MfldCirc [lb/h], 25 COP,
//   26-30 Ctrl 1..5, 31-40 Output 1..10.
// Modes: 0 off, -10 ventilation only, 10 held (outputs unchanged; never forced
//   off), -9 running with outdoor air mixed in, others running.
// Mode map: header record skipped; "M,id,count,id2" (upper case, at most 3),
//   then I (breakpoints, ascending, 1..10 of them) and A..E rows (either case,
//   at most 10 values). A data row before any M or a fourth M ends reading
//   (still 0); a bad count or order ends it with an error row; a map whose
//   breakpoints were never read is never used.
// Guards: MairCircStead <= 0 in mode -9 or an outdoor specific volume <= 0
//   give no mixing / mv = 0 with a warning row.
// Tiny system: tests/fixtures/components/TransCool001.sys

#include <array>
#include <string>
#include <utility>

#include "components/control/GroupComponent001.h"

class TransCool001 : public GroupComponent001 {
public:
    static constexpr int kTypeNumber = 109;
    enum Param { ModeMap = 0, Substance, Staged, WaitTime, SenCapConst, PowerConst, MoistConst, Tmax, Tmin,
                 OverwriteCtrl, Ttarget, RHtarget };
    enum Var { Tstep = 0, ElaspeTime, WorkMode, Differential, Poutdoor, Toutdoor, Woutdoor, Pindoor, Tindoor,
               Windoor, VentFlow, VentPower, MairCircStead, SenCapaSteady, PowerSteady, MoistAddStead,
               TotCapaSteady, Pret, Tret, Wret, SenCapaOut, PowerOut, MoistAddOut, TotCapaOut, MfldCirc, COP,
               Ctrl1, Output1 = 31 };
    static constexpr int kMaps = 3;
    static constexpr int kPoints = 10;

    TransCool001();

    int UpdateModel(int pass) override;
    int Calculate() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    int NextStep() override;
    int LetCoefficients() override;
    int SelfGuess() override;
    int ProcessOutputs() override;
    int OnRunEvent(int event, int index, int isParameter) override;
    std::string GetTitle() const override;
    int LinkMember(Component001* member, int position) override;
    int GetMemberCount() override;
    int GetMemberID(int position) override;

    static double RampAverage(double t0, double t1, double tau, double steady);
    std::pair<int, int> FindBracket(int map, double x) const;
    double InterpolateRow(const std::array<double, kPoints>& row, int lo, int hi, double x, int map) const;
    int CurrentMode() const { return mode_; }
    // Ventilation mass flow [lbm/h]; 0 (after a warning) for a volume <= 0.
    double VentMass();

    struct Map {
        int Count = 0;
        int Id = -100;
        int Id2 = -100;
        bool PointsRead = false;
        std::array<double, kPoints> X{};
        std::array<std::array<double, kPoints>, 5> Rows{};
        std::array<bool, 5> RowRead{};
    };
    const Map& GetMap(int k) const { return maps_[static_cast<std::size_t>(k)]; }
    int MapCount() const { return mapCount_; }

protected:
    double P(int i) const { return params_[static_cast<std::size_t>(i)].Value; }
    int I(int i) const { return params_[static_cast<std::size_t>(i)].IntValue; }
    double Val(int i) const { return vars_[static_cast<std::size_t>(i)].Value; }
    void Put(int i, double v);
    double Win();
    double Wout();
    void SetReturn(int mode);
    int UpdateOutputs();

    // Room for the heating variant's parameters: type 109 shows the base
    // only its first kCoolParams.
    static constexpr int kCoolParams = 12;
    static constexpr int kAllParams = 26;
    std::array<SolvVariable, 41> vars_;
    std::array<Parameter, kAllParams> params_;
    std::array<Map, kMaps> maps_{};
    int mapCount_ = 0;
    bool pointsRead_ = false;
    int mode_ = 0;
    double timeInMode_ = 0.0;
    double offTime_ = 1e6;
    int substance_ = 0;
};
