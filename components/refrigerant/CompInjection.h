#pragma once
// Vapour-injection compressors: suction gas (port 0: H_Suc, P_suc, Mr) and
// injected vapour (port 1: H_inj, P_inj, Mr_inj) enter, the mixed flow
// leaves at the discharge (H_Dis, P_dis, Mr_tot). Units as the map
// compressors of Compressor.h: F, psia, Btu/lb, lb/h, W; entropies
// Btu/lb R, specific volumes ft3/lb, displacements ft3/rev, speeds RPM.
// Records 0 to 12 and the parameters Map_File and Stand_Sup are those of
// Compressor001.
//
// Injection superheat Sup_Inj: the superheat above the dew point at P_inj,
// minus the quality inside the dome (-1 .. 0).
//
// CompInjection002 (type 9), "COMP\tARI TEN COEFF MODEL WITH VAPOR
// INJECTION, TSAT_SUC & TSAT_DISCARGE IN [F], USE INJECTION TSAT MAP": the
// injection dew point from the T map of (S, D), the injection flow from the
// I map (reported only). Map file: S, M, P, T and I records (one set).
//   Variables 13 T_Inj_Sat [F] (out), 14 P_inj [psia] (out), 15 H_inj
//   [Btu/lb], 16 Mr_inj [lb/h], 17 Mr_inj_Map [lb/h] (output), 18 Mr_tot
//   [lb/h] (out), 19 Sup_Inj [R] (out, -1 .. 1000).
//   Equations, in row order: 0 to 5 of Compressor001 (Mr, Power, both dew
//   points, Mr_adj_sup, Superheat), then
//     6  Mr_tot H_Dis - (Mr_inj H_inj + Mr H_Suc + 3.412 Power HGR)  [Btu/h]
//     7  Mr_tot - Mr - Mr_inj                                         [lb/h]
//     8  h(P_inj, Sup_Inj) - H_inj                                    [Btu/lb]
//     9  Psat(T map) - P_inj                                          [psia]
//    10  T map - T_Inj_Sat                                            [F]
//   Row 9 is differentiated as Psat(T_Inj_Sat) - P_inj: row 10 makes both
//   equal at a solution.
//   System file: tests/fixtures/components/CompInjection002.sys
//
// CompInjection003 (type 39), "COMP\tARI TEN COEFF MODEL WITH VAPOR
// INJECTION, TSAT_SUC & TSAT_DISCARGE IN [F], USE CONDENSER FLOW MAP":
// P_inj is solved or given; the total flow comes from the C map times
// MRCOND_ADJ. Map file: S, M, P, T and C records.
//   Variables as type 9, but 17 Tsat_inj_Map [F] (output, the T map), 20
//   MRCOND_ADJ [-], 21 IJT_RATIO [-] (output, (Tinj - S) / (D - S) held to
//   0 .. 1e20).
//   Equations 0 to 8 as type 9, then
//     9  Tdew(P_inj) - T_Inj_Sat                                      [F]
//    10  MRCOND_ADJ C map - Mr_tot                                    [lb/h]
//   System file: tests/fixtures/components/CompInjection003.sys
//
// CompInjection004 (type 95), "COMP\tTWO-STAGE VAPOR INJECTION": two
// compression stages without a map, the injected vapour mixing in between.
// No map file, no Stand_Sup.
//   Variables 0 to 21 as type 39 (11 Mr_adj_sup output, 21 IJT_RATIO the
//   output (Pdis - Pinj) / (Pinj - Psuc)), 22 DISPLVLOW [ft3/rev], 23
//   DISPLVHIGH [ft3/rev], 24 RPM, 25 ETAS_L, 26 ETAV_L, 27 ETAS_H, 28
//   ETAV_H [-], 29 S_suc [Btu/lb R], 30 H_l_s, 31 H_l_dis [Btu/lb], 32
//   VOL_suc [ft3/lb], 33 S_injMIX [Btu/lb R], 34 h_injMIX, 35 H_h_s
//   [Btu/lb], 36 VOL_injMIX [ft3/lb], outputs 37 DISCTEMP, 38 SUCTTEMP, 39
//   INJECTTEMP [F].
//   Equations, in row order:
//     0  RPM 60 DISPLVLOW ETAV_L Mr_Adj - VOL_suc Mr                  [ft3/h]
//     1  RPM 60 DISPLVHIGH ETAV_H MRCOND_ADJ - VOL_injMIX Mr_tot      [ft3/h]
//     2  T_Suc_Sat - Tdew(P_suc)        3 T_Inj_Sat - Tdew(P_inj)
//     4  T_Dis_Sat - Tdew(P_dis)                                      [F]
//     5  Superheat - superheat(P_suc, H_Suc)
//     6  Sup_Inj - superheat(P_inj, H_inj)                            [F]
//     7  v(P_suc, H_Suc) - VOL_suc      8 v(P_inj, h_injMIX) - VOL_injMIX
//     9  s(P_suc, H_Suc) - S_suc       10 h(P_inj, s(P_suc, H_Suc)) - H_l_s
//    11  s(P_inj, h_injMIX) - S_injMIX 12 h(P_dis, s(P_inj, h_injMIX)) - H_h_s
//    13  (H_l_s - H_Suc) HGR - (H_l_dis - H_Suc) ETAS_L               [Btu/lb]
//    14  (H_h_s - h_injMIX) HGR - (H_Dis - h_injMIX) ETAS_H           [Btu/lb]
//    15  Mr_tot - Mr - Mr_inj                                         [lb/h]
//    16  H_l_dis Mr + H_inj Mr_inj - h_injMIX Mr_tot                  [Btu/h]
//    17  3.412 Power HGR - H_Dis Mr_tot + H_Suc Mr + H_inj Mr_inj     [Btu/h]
//   Rows 10 and 12 are differentiated at the solved entropies S_suc and
//   S_injMIX (rows 9 and 11 make them equal at a solution). The class takes
//   part in the system through its rows only (no direct calculation).
//   System file: tests/fixtures/components/CompInjection004.sys
//
// CompInjection005 (type 96), "COMP\tTWO-STAGE VAPOR INJECTION WITH MAP":
// the two-stage model, calibrated between solves against a typed map:
// ETAS_L, ETAV_L and ETAV_H are refitted from map points that match the
// solved injection state (fixed from LetCoefficients on); row 18 sets the
// power from the map:
//    18  Power map (S', D') Power_Adj - Power                         [W]
//   S', D' = T_Suc_Sat, T_Dis_Sat with USETSAT, else the map refrigerant's
//   dew points at P_suc, P_dis (side 1: the system's second refrigerant).
//   Parameters 2 SUPINJ [F], 3 SUBCMAP [F], 4 TAPPRMAP [F] (the map's
//   injection superheat, condenser subcooling and economiser approach; all
//   three must be set), 5 USETSAT (1: map at the system's saturation
//   temperatures; turned to 1 when both refrigerants are one).
//   Typed map file: the header and record rules of CompressorMapFile.h;
//   records S (speed, first type, second type, for types 1 and 1 up to five
//   extras), P (power [W], numbers of the first type), M (mass flow [lb/h])
//   and T (injection dew point [F]) of the second type, R (the map
//   refrigerant). Up to 20 sets, one per speed, ascending. Types: 1 ten-term
//   map in F (10 numbers), 2 twenty-term map in S, D, RPM (20), -10 ten-term
//   map in C with kg/h flows (10). Other types, other keys, an S record
//   without both types, a coefficient record before an S record or short
//   of numbers are refused with a row.
//   System file: tests/fixtures/components/CompInjection005.sys
//
// CompInjection006 (type 124), "COMP\tVI COMPRESSOR MODEL W DIFFERENT
// REFRIGERANT NAME FOR MAP": type 96 with a map refrigerant of its own: the
// R record names a refrigerant of the property tables, which the component
// loads into its own fluid object in LetCoefficients (a name it cannot load
// fails there with a row).
//   System file: tests/fixtures/components/CompInjection006.sys

#include <array>
#include <string>

#include "components/refrigerant/Compressor.h"
#include "components/refrigerant/EnglishFluid.h"
#include "properties/fluids/RefrObj003.h"

class CompInjection002 : public Compressor001 {
public:
    static constexpr int kTypeNumber = 9;
    enum VarInj { T_Inj_Sat = 13, P_inj = 14, H_inj = 15, Mr_inj = 16, Mr_inj_Map = 17, Mr_tot = 18, Sup_Inj = 19 };

    CompInjection002();

    int GetHinID(int port) override { return port == 0 ? H_Suc : port == 1 ? H_inj : -1; }
    int GetHoutID(int) override { return H_Dis; }
    int GetPinID(int port) override { return port == 0 ? P_suc : port == 1 ? P_inj : -1; }
    int GetPoutID(int) override { return P_dis; }
    int GetMrinID(int port) override { return port == 0 ? Mr : port == 1 ? Mr_inj : -1; }
    int GetMroutID(int) override { return Mr_tot; }
    int SelfGuess() override;
    int Calculate() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;
    // Keeps the injection enthalpy at or below the discharge one and the
    // injection dew point at or above the suction one; 1 when it moved one.
    int AdjustSolvVector(std::span<double> x) override;

    double* GetInjTsatCoeffs(int set, bool* ok) override;
    double* GetInjFlowCoeffs(int set, bool* ok) override;
    double* GetCondFlowCoeffs(int set, bool* ok) override;

    // The step of row 8's Sup_Inj partial: 0.1 superheated, -0.001 inside
    // the dome (so as not to leave it), 0.001 at the dew line's wet side.
    static double SupInjStep(double supInj);

    double GetMrInjMap() const { return MrInjMap; }
    double GetTInjCalc() const { return TInjCalc; }
    double GetPInjCalc() const { return PInjCalc; }
    double GetHDisMix() const { return HDisMix; }

protected:
    // Side 0's refrigerant in English units.
    refrigerant::EnglishFluid Side0() const { return {*FluidObject0, SubstanceName0}; }
    // Rows 6 to 8 and their partials, shared by types 9 and 39.
    void InjectionPartials(PartialMatrix& partials);

    Coeffs InjFlowCoeffs{};
    Coeffs CondFlowCoeffs{};
    Coeffs InjTsatCoeffs{};
    double MrInjMap = 0.0;
    double TInjCalc = 0.0;
    double PInjCalc = 0.0;
    double HDisMix = 0.0;
    bool UseTsatMap = true;
};

class CompInjection003 : public CompInjection002 {
public:
    static constexpr int kTypeNumber = 39;
    enum Var39 { Tsat_inj_Map = 17, MRCOND_ADJ = 20, IJT_RATIO = 21 };

    CompInjection003();

    int SelfGuess() override;
    int Calculate() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;

    double GetMrCondMap() const { return MrCondMap; }

protected:
    double MrCondMap = 0.0;
};

class CompInjection004 : public CompInjection003 {
public:
    static constexpr int kTypeNumber = 95;
    enum Var95 {
        DISPLVLOW = 22, DISPLVHIGH = 23, RPM = 24, ETAS_L = 25, ETAV_L = 26, ETAS_H = 27, ETAV_H = 28, S_suc = 29,
        H_l_s = 30, H_l_dis = 31, VOL_suc = 32, S_injMIX = 33, h_injMIX = 34, H_h_s = 35, VOL_injMIX = 36,
        DISCTEMP = 37, SUCTTEMP = 38, INJECTTEMP = 39
    };

    CompInjection004();

    // No map to read: only the fluid object is checked.
    int LetCoefficients() override { return RefrigerantObjectsReady("CompInjection004::LetCoefficients") ? 0 : -1; }
    int SelfGuess() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;
    int ProcessOutputs() override;

};

// One map point as the calibration sees it.
struct InjectionMapPoint {
    double Eta = 0.0;     // isentropic efficiency of both stages [-]
    double EtaVH = 0.0;   // high-stage volumetric efficiency [-]
    double MrInj = 0.0;   // injection flow of the economiser balance [lb/h]
    int Status = 0;       // 0, or -1: no positive enthalpy rise or flow
};

class CompInjection005 : public CompInjection004 {
public:
    static constexpr int kTypeNumber = 96;
    static constexpr int kMapCoefficients = 20;
    enum Param96 { SUPINJ = 2, SUBCMAP = 3, TAPPRMAP = 4, USETSAT = 5 };
    using MapCoeffs = std::array<double, kMapCoefficients>;

    CompInjection005();

    int UpdateModel(int pass) override;
    int LetCoefficients() override;
    int SelfGuess() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;
    double* GetPowerCoeffs(int set, bool* ok) override;
    double* GetMassFlowCoeffs(int set, bool* ok) override;
    double* GetInjTsatCoeffs(int set, bool* ok) override;
    int CoefficientCount(char key, int set) const override;
    int ReadOwnRecord(char key, int set, const std::string& second, TokenReader& tokens, ErrLog& log) override;

    // The map at the running speed RPM, and one set by its first type.
    double MapMassFlow(double S, double D);
    double MapPower(double S, double D);
    double MapInjTsat(double S, double D);
    double SetMassFlow(double S, double D, int set);
    double SetPower(double S, double D, int set);
    double SetInjTsat(double S, double D, int set);
    // dPower/dS, dPower/dD, dPower/dN of the map at the running speed.
    std::array<double, 3> PowerMapSlopes(double S, double D);
    // Ten-term coefficients of set 0's form at the running speed; 0, or -1.
    int InterpolateCoeffsAtSpeed();
    // Efficiencies and injection flow at one map operating point (N [RPM],
    // suction dew point Ts [F], injection pressure Pi [psia], discharge dew
    // point Td [F] and pressure Pd [psia], map mass flow m [lb/h]).
    InjectionMapPoint EvaluateMapPoint(double N, double Ts, double Pi, double Td, double Pd, double m);

    int GetMapSetCount() const { return MapSetCount; }
    const std::string& GetMapRefrigerant() const { return MapRefrigerant; }
    double GetMapSpeed(int k) const { return MapSpeed.at(static_cast<std::size_t>(k)); }
    std::array<double, 5> GetMapExtras(int k) const;
    const MapCoeffs& GetMapInjTsatCoeffs(int k, bool& ok) const;

protected:
    // The map refrigerant's fluid object and name.
    virtual RefrPropBase001* MapFluidObject() { return FluidObject1; }
    virtual const std::string& MapFluidName() const { return SubstanceName1; }
    refrigerant::EnglishFluid MapSide() { return {*MapFluidObject(), MapFluidName()}; }
    // After the map file was read: 0, or -1 after a row.
    virtual int AfterMapRead() { return 0; }
    // The map's saturation temperatures S', D'.
    void MapTemperatures(double& S, double& D);

    std::string MapRefrigerant = "NNN";
    double PrevEtaVH = 0.0;
    double PrevEtaVL = 0.0;
    double PrevEtaS = 0.0;
    std::array<double, kMaxSets> MapSpeed{};
    std::array<int, kMaxSets> MapTypeM{};
    std::array<int, kMaxSets> MapTypeP{};
    std::array<MapCoeffs, kMaxSets> MapMrCoeffs{};
    std::array<MapCoeffs, kMaxSets> MapPowerCoeffs{};
    std::array<MapCoeffs, kMaxSets> MapInjTsatCoeffs{};
    std::array<double, kMaxSets> MapExtra1{};
    std::array<double, kMaxSets> MapExtra2{};
    std::array<double, kMaxSets> MapExtra4{};
    std::array<double, kMaxSets> MapExtra3{};
    std::array<double, kMaxSets> MapExtra5{};
    std::array<double, kMaxSets> MapExtra6{};
    std::array<double, kMaxSets> MapExtra7{};
    Coeffs TsatCoeffsAtSpeed{};
    int MapSetCount = 0;
    double LastSpeed = 0.0;

private:
    // The speed interpolation of a per-set value.
    template <class F>
    double AtSpeed(F&& value);
    static const compmap::MapReaderSetup& TypedReaderSetup();
    // The S record of set `set`; 0, or -1 after a row.
    int ReadSetRecord(int set, const std::string& second, TokenReader& tokens, ErrLog& log);
    // Where the speed RPM stands among the sets: set k and the share t of
    // the way to set k + 1 (inside false: set k alone).
    void SpeedBracket(int& k, double& t, bool& inside) const;
};

class CompInjection006 : public CompInjection005 {
public:
    static constexpr int kTypeNumber = 124;

    CompInjection006() { TypeID = kTypeNumber; }

    int SelfGuess() override;
    std::string GetTitle() const override;

protected:
    RefrPropBase001* MapFluidObject() override { return MapReady ? &MapFluid : FluidObject1; }
    const std::string& MapFluidName() const override { return MapReady ? MapRefrigerant : SubstanceName1; }
    int AfterMapRead() override;

private:
    // Loads the map refrigerant into MapFluid; 0, or -1 after a row.
    int SetUpMapFluid();
    RefrObj003 MapFluid;
    bool MapReady = false;
};
