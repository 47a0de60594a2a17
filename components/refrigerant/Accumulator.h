#pragma once
// Receivers and suction-line accumulators: LineLoss002 lines (LineLoss.h;
// ports, rows 0 to 3, records 0 to 8 and the checks of its LetCoefficients)
// with an inner volume V. The charge held follows from the vapour volume
// ratio and the saturated volumes at the outlet pressure; the state leaving
// is handed on as SUPSUB (always fixed, written at every residual
// evaluation): the given superheat or subcooling for a single-phase vessel,
// else minus the exit quality. Property calls go to the side-0 fluid object
// in English units at the concentration c of the Concentration parameter.
//
// Accumulator001 (type 45), "TANK\tRECEIVER OR ACCUMULATOR":
//   Equations: rows 0 to 3 of LineLoss002, then
//     4  with a fixed CHARG below V / v_v(P_out):  VAPRATIO - 1
//        with a fixed CHARG above V / v_l(P_out):  VAPRATIO
//        else (1 - VAPRATIO) V / v_l + VAPRATIO V / v_v - CHARG     [lb]
//   (the partial in P_out a forward difference of 0.1 psi).
//   Parameters: 0-4 as LineLoss002, 5 InnerVolume [ft3], 6 ExitQuality
//     (minus the exit quality of a two-phase vessel, 0 .. -1),
//     7 Concentration [-].
//   Variables: 0-8 as LineLoss002, 9 VAPRATIO vapour volume ratio [-],
//     10 CHARG [lb], 11 SUPSUB [R] (10; the given superheat or subcooling,
//     minus the exit quality in two-phase).
//   System file: tests/fixtures/components/Accumulator001.sys
//
// Accumulator002 (type 46), "TANK\tSUCTION LINE ACCUMULATOR W J PIPE": the
// exit quality follows from the liquid that two oil-return holes let into
// the J pipe, refitted after each solve (1 while it moves by 0.001 or
// more; averaged with the last one from the 17th update of the run on):
//     x = 1 - (f0 + f1) / m, held within 0.95 .. 0.999, with
//     f_i = 0.585 pi d_i^2 / 4 sqrt(2 rho_l (rho_l L_i 32.2 + G^2 v_v / 2)),
//     L_0 = VAPRATIO ACCUHEIGHT the liquid head, L_1 = L_0 - HDIS (the top
//     hole only while it is covered), G = m X_out / (pi PIPEID^2 / 4), m in
//     lb/s; without flow, or with VAPRATIO 0 or 1, minus the outlet quality.
//   Parameters: 0 ACCUHEIGHT [ft], 1 PIPEID [ft], 2 DP, 3 Mf_Refe, 4 N as
//     LineLoss002, 5 InnerVolume [ft3], 6 HDIS [ft], 7 DIA0, 8 DIA1 [ft],
//     9 Concentration. ACCUHEIGHT, PIPEID and DIA0 must be positive.
//   System file: tests/fixtures/components/Accumulator002.sys
//
// Accumulator003 (type 72), "TANK\tSUCTION LINE ACCUMULATOR W J PIPE AND
// DRIVE A SUBCOOLING DEGREE": Accumulator002 that also moves a subcooling
// SUBCDRV (variable 12 [R], fixed by the user, used elsewhere in the system)
// by bisection between solves until REFDPMUL (variable 13, solved
// elsewhere) is within 0.02 of 1. Parameters 9 SubTor [R], 10 Concentration.
//   System file: tests/fixtures/components/Accumulator003.sys
//
// Accumulator004 (type 85), "TANK\tSUCTION LINE ACCUMULATOR W SURFACE HEAT
// TRANSFER": Accumulator001 with
//     5  AHEAT UHEAT ((T_in + T_out)/2 - TENVIR) - DQ              [Btu/h]
//   (forward differences of 0.1 psi and 0.1 Btu/lb; -UA in TENVIR). Parameters 8 UHEAT
//   [Btu/h R ft2], 9 AHEAT [ft2]; variables 12 TENVIR [F], outputs 13
//   TREFIN, 14 TREFOUT [F].
//   System file: tests/fixtures/components/Accumulator004.sys

#include "components/refrigerant/SurfaceHeatRow.h"
#include "components/refrigerant/LineLoss.h"

class Accumulator001 : public LineLoss002 {
public:
    static constexpr int kTypeNumber = 45;
    enum ParamA { InnerVolume = 5, ExitQuality = 6 };
    enum VarA { VAPRATIO = 9, CHARG = 10, SUPSUB = 11 };

    Accumulator001();

    int LetCoefficients() override;
    int OnRunEvent(int event, int index, int isParameter) override;
    int SelfGuess() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;

    double GetExitStateValue() const { return ExitStateValue.Value; }
    double GetGivenSupSub() const { return GivenSupSub; }

protected:
    double Concentration() const { return params_[static_cast<std::size_t>(ConcParamIndex)].Value; }
    refrigerant::EnglishFluid Fluid(double c)
    {
        return {refrigerant::MissingFluid::Or(FluidObject0), SubstanceName0, c};
    }
    // Charge of the vessel at outlet pressure p and vapour ratio vr.
    double Charge(double p, double vr, double c);

    SolvVariable& ExitStateValue = reduced_[2];
    bool ExitStateDriven = false;
    double GivenSupSub = 10.0;
    int ConcParamIndex = 7;
};

class Accumulator002 : public Accumulator001 {
public:
    static constexpr int kTypeNumber = 46;
    enum ParamJ { ACCUHEIGHT = 0, PIPEID = 1, HDIS = 6, DIA0 = 7, DIA1 = 8 };

    Accumulator002();

    int UpdateModel(int pass) override;
    int LetCoefficients() override;
    std::string GetTitle() const override;

    // The clamped exit quality of the J pipe for an outlet quality X, flow MR
    // [lb/h], outlet pressure P [psia] and liquid level [ft].
    double JPipeExitQuality(double X, double MR, double P, double level);

    double PrevExitState = 1000.0;
    double JPipeID = 0.0, HoleDistance = 0.0, HoleDia0 = 0.0, HoleDia1 = 0.0;
};

class Accumulator003 : public Accumulator002 {
public:
    static constexpr int kTypeNumber = 72;
    enum ParamS { SubTor = 9 };
    enum VarS { SUBCDRV = 12, REFDPMUL = 13 };

    Accumulator003();

    int UpdateModel(int pass) override;
    int LetCoefficients() override;
    std::string GetTitle() const override;

    double SubBracketHi = 40.0, SubBracketLo = -0.1, MulBracketHi = 10.0, MulBracketLo = 0.1;
};

class Accumulator004 : public Accumulator001 {
public:
    static constexpr int kTypeNumber = 85;
    enum ParamH { UHEAT = 8, AHEAT = 9 };
    enum VarH { TENVIR = 12, TREFIN = 13, TREFOUT = 14 };

    Accumulator004();

    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;

private:
    refrigerant::SurfaceHeatRow HeatRow() const;
};
