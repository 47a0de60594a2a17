#pragma once
// Oil-flooded efficiency compressors: the efficiency compressor
// (CompressorEffic.h) with an oil stream injected into the compression,
// entering at TIN_OIL and leaving with the discharge gas at TOUT_OIL.
//
// CompressorOilFld001 (type 119), "COMP\tEFFICIENCY-BASED OIL FLOODED
// COMPRESSOR MODEL " (trailing blank kept: templates carry it):
//   Equations: rows 0 to 10 of CompressorEffic001, then
//    11  DISCTEMP - T_Dis_Sat - SUP_DISCHARGE                    [F]
//    12  DISCTEMP - TOUT_OIL - TAPPROACH                         [F]
//    13  (DISCTEMP - TIN_OIL) EFFHT - (TOUT_OIL - TIN_OIL)       [F]
//    14  (H_Dis - H_Suc) Mr - 3.412 Power
//          - (TIN_OIL - TOUT_OIL) CP_OIL FLD_OIL                 [Btu/h]
//   Given POLYN (kind not 'o'), ETA_S is fixed from LetCoefficients on and
//   refitted after each solve as the ratio of the isentropic to the
//   polytropic work at the suction vapour state: ETA_S = (h_s - h) Mr /
//   ((PR^((n-1)/n) - 1) n/(n-1) Mr P_suc v 0.05423 3.412), damped from the
//   17th update (tolerance 0.0005, else 0.0001). POLYN of 1 or less, or a
//   pressure ratio of 1, fails the update with a row.
//   Variables 0 to 24 as CompressorEffic001, then (step 0.1): 25
//     SUP_DISCHARGE [R], 26 CP_OIL [Btu/lb-R], 27 FLD_OIL [lb/h], 28
//     TIN_OIL [F], 29 TOUT_OIL [F], 30 TAPPROACH [R], 31 EFFHT [-].
//   Reduced variables (no key): 0 ETA_S (0.7), 1 ETA_V (1.0), fixed.
//   System file: tests/fixtures/components/CompressorOilFld001.sys
//
// CompressorOilFld002 (type 120), "COMP\tEFFICIENCY-BASED OIL FLOODED
// COMPRESSOR MODEL W HEAT TRANSFER " (trailing blank kept): after each
// solve a model of one revolution (RunCycleModel) gives ETA_V, ETA_S and
// TAPPROACH, which are fixed from LetCoefficients on:
//   Suction (100 steps): gas enters through the suction valve (drop DPSUCT
//   [psi], or -DPSUCT Mr^2 when negative) and exchanges heat with the oil
//   (UASUCT [Btu/h-F]) while the cylinder fills; ETA_V = v_A / v_gas,
//   v_A the suction vapour volume (superheat, or 1 F when not positive).
//   Compression and discharge (500 steps): the gas is compressed in steps
//   of the displaced volume, the pressure of each step found by bisection
//   on the energy balance (p dv work and oil heat, UADISC), until the
//   discharge pressure plus the valve drop (DPDISC) is reached; then it is
//   pushed out at that pressure. ETA_S = isentropic enthalpy rise over the
//   total shaft work per mass: compression work, flow work m (P_dis v_dis
//   - P_suc v_A) and the two valve losses m v dP. Oil of zero heat
//   capacity exchanges no heat; a step whose pressure bracket is closed
//   from the start keeps its pressure and adds no work.
//   Parameters: 0 Stand_Sup [F], 1 UASUCT [Btu/h-F], 2 UADISC [Btu/h-F], 3
//     DPSUCT, 4 DPDISC, 5 DENSOIL [lb/ft3].
//   System file: tests/fixtures/components/CompressorOilFld002.sys

#include "components/refrigerant/CompressorEffic.h"

class CompressorOilFld001 : public CompressorEffic001 {
public:
    static constexpr int kTypeNumber = 119;
    static constexpr int kOilVariables = 32;
    static constexpr int kOilEquations = 15;
    enum VarOil {
        SUP_DISCHARGE = 25, CP_OIL = 26, FLD_OIL = 27, TIN_OIL = 28, TOUT_OIL = 29, TAPPROACH = 30, EFFHT = 31
    };

    CompressorOilFld001();

    int UpdateModel(int pass) override;
    int LetCoefficients() override;
    int SelfGuess() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    int InitializeReducedVariable(int index, double guess, double lower, int hasLower, double upper,
                                  int hasUpper) override;
    std::string GetTitle() const override;

protected:
    // Clamps and writes a refitted efficiency; 1 when it moved by the
    // tolerance or more.
    int WriteEfficiency(int record, int reduced, double e, double previous, double tolerance, bool clamp);
    double PrevEtaS = 0.0;
    double PrevEtaV = 0.0;
};

class CompressorOilFld002 : public CompressorOilFld001 {
public:
    static constexpr int kTypeNumber = 120;
    enum ParamOil { UASUCT = 1, UADISC = 2, DPSUCT = 3, DPDISC = 4, DENSOIL = 5 };

    CompressorOilFld002();

    int UpdateModel(int pass) override;
    int LetCoefficients() override;
    std::string GetTitle() const override;

    // One revolution at the current records; 0, or -1 when the model has no
    // finite result (the results of the last revolution are kept).
    int RunCycleModel();

    double GetCycleApproach() const { return CycleApproach; }
    double GetCycleEtaV() const { return CycleEtaV; }
    double GetCycleEtaS() const { return CycleEtaS; }
    double GetSuctionOilDrop() const { return SuctionOilDrop; }
    double GetSuctionValveDrop() const { return SuctionValveDrop; }
    // The gas where the discharge starts [psia, Btu/lb] (the end of the
    // compression when the target was never reached).
    double GetDischargeStartPressure() const { return DischargeStartP; }
    double GetDischargeStartEnthalpy() const { return DischargeStartH; }
    // Property calls of the last revolution.
    long GetCyclePropertyCalls() const { return CyclePropertyCalls; }

private:
    double CycleApproach = 0.001;
    double CycleEtaV = 1.0;
    double CycleEtaS = 1.0;
    double SuctionOilDrop = 0.0;
    double SuctionValveDrop = 0.0;
    double DischargeStartP = 0.0;
    double DischargeStartH = 0.0;
    long CyclePropertyCalls = 0;
};
