#pragma once
// Heat-transfer lines: LineLoss002 lines whose drop coefficient K and
// effective specific heat cp are refitted from fluid properties after each
// converged solve (UpdateModel, never asking for another solve). Ports,
// rows 0 to 3 and records 0 to 8 are LineLoss002's (LineLoss.h); all
// property calls go to the side-0 fluid object in English units.
//
// The refit (n = update counter, the updates already made in the run):
//   mean state h_m = (H_in + H_out)/2, P_m = (P_in + P_out)/2; viscosity
//   mu = mu_l + X_m (mu_v - mu_l) from the saturated transport properties at
//   P_m; cp the saturated vapour cp when the inlet quality exceeds 0.5, else
//   the liquid's; v = v(P_m, h_m).
//   K = PipeDP_Blasius(ID, Length/ID, MR, 1/v, mu) / MR^N when the reference
//   drop was not given (the total flow MR), 0 for a drop below 1e-4 psid,
//   else (mu / Vis_refer)^N DP / Mf_Refe^N (the ratio 1 without a positive
//   Vis_refer). From n > 15 on K and cp are averaged 1:1 with the previous
//   (averaged) ones: a refit that steps to twice K gives 1.5, 1.75, 1.875 K.
//
// LineLoss003 (type 36), "LINE\tLINE LOSS MODEL W HEAT TRANSFER AND PRESSURE
// DROP CALCULATIONS, CONSIDERING VISCOSITY VARIATION": any substance.
//   Stream ports (any port number): in MR 0, P_in 3, TIN1 9, CONCEN_W 12;
//   out MR 0, P_out 4, TOUT1 10, CONCEN_W 12.
//   Equations: rows 0 to 3 of LineLoss002, then
//     4  TIN1 - T(f P_in, H_in)                                    [F]
//     5  TOUT1 - T(f P_out, H_out)                                 [F]
//     6  DH - cp DT                                                [Btu/lb]
//   with T = LineTemperature (PHtoT above the saturated vapour, PHtoTliq
//   below the saturated liquid, else the dew temperature) and f = PresFactor
//   (1 for a refrigerant, 0.03613 psi per inch of water for air, 0.43356 psi
//   per foot of water for any other substance); property partials are
//   forward differences of 0.01 psi and 0.1 Btu/lb.
//   Parameters: 0-4 as LineLoss002, 5 Substance (-1, -2 refrigerants, 0 air,
//     1 water, 2-7 brines), 6 Vis_refer reference viscosity [lb/ft h],
//     7 CircNum circuits (1; must be positive).
//   Variables: 0-8 as LineLoss002, 9 TIN1, 10 TOUT1 [F], 11 DT [R],
//     12 CONCEN_W mixture mass fraction [-].
//   A refrigerant inlet that is single-phase with non-zero changes of T and
//   h takes cp = |dH| / |dT|; other substances take FluidViscosity, FluidCp
//   and FluidSpecVolume at the mean temperature.
//   System file: tests/fixtures/components/LineLoss003.sys
//
// LineLoss004 (type 38), "LINE\tLINE LOSS MODEL W HEAT TRANSFER AND PRESSURE
// DROP CALCULATIONS, CONSIDERING VISCOSITY VARIATION, FOR REFRIGERANT
// LINES": a refrigerant line with its charge.
//   Equations: rows 0 to 3 of LineLoss002, then 4  DH - cp DT [Btu/lb].
//   Parameters: 0-4 as LineLoss002, 5 Substance (refrigerant: -1, -2),
//     6 Vis_refer [lb/ft h] (-1; -250 with a fixed DP: DP is a drop of the
//     dew temperature at 45 F [F], turned into psid before the first run),
//     7 InnerVolume [ft3] (0), 8 Concentration [-] (-1), 9 CircNum (1).
//   Variables: 0-8 as LineLoss002, 9 DT [R], outputs 10 CHARG [lb]
//     (InnerVolume / v after each refit), 11 VOLin, 12 VOLout [ft3/h],
//     13 Vin, 14 Vout [ft/s].
//   UpdateModel fails (-1, with a row) for a substance of 0 or more.
//   System file: tests/fixtures/components/LineLoss004.sys
//
// LineLoss005 (type 84), "LINE\tLINE LOSS MODEL W SURFACE HEAT TRANSFER
// TERM": LineLoss004 with the heat exchanged with its surroundings.
//   Equations: rows 0 to 4 of LineLoss004, then
//     5  UA ((T_in + T_out)/2 - TENVIR) - DQ                      [Btu/h]
//   UA = UHEAT Length ID pi CircNum, T_in, T_out = PHtoT at the ends
//   (forward differences of 0.1 psi and 0.1 Btu/lb; -UA in TENVIR).
//   Parameters: 0-8 as LineLoss004, 9 CHARG_COMPENS [lb] (unused), 10 UHEAT
//     [Btu/h R ft2, inside surface], 11 CircNum (1; must be positive).
//   Variables: 0-10 as LineLoss004, 11 TENVIR [F], outputs 12 TREFIN,
//     13 TREFOUT [F], 14 DeltaT wall minus refrigerant [R] (input),
//     outputs 15 TSURIN, 16 TSUROUT [F], 17 SUPSURIN, 18 SUPSUROUT [R]
//     (surface temperature above the saturation temperature at the inlet's
//     side of the dome).
//   System file: tests/fixtures/components/LineLoss005.sys

#include "components/refrigerant/SurfaceHeatRow.h"
#include "components/refrigerant/LineLoss.h"

// The refitted coefficient and specific heat of one update, before damping.
struct LineRefit {
    double FlowCoef = 0.0;
    double Cp = 0.0;
    double Volume = 0.0;  // mean specific volume [ft3/lb]
    bool Ok = false;
};

class LineLoss003 : public LineLoss002 {
public:
    static constexpr int kTypeNumber = 36;
    enum Param3 { Substance = 5, Vis_refer = 6, CircNum = 7 };
    enum Var3 { TIN1 = 9, TOUT1 = 10, DT = 11, CONCEN_W = 12 };
    static constexpr double kAirPresFactor = 0.03613;    // psi per inch of water
    static constexpr double kLiquidPresFactor = 0.43356; // psi per foot of water

    LineLoss003();

    int UpdateModel(int pass) override;
    int LetCoefficients() override;
    int GetInPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction) override;
    int GetOutPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction) override;
    int SelfGuess() override;
    int Calculate() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;

    // Temperature [F] at pressure P [psia] and enthalpy h [Btu/lb].
    double LineTemperature(double P, double h);
    double GetPresFactor() const { return PresFactor; }

protected:
    int SubstanceNumber() const;

    double PresFactor = 1.0;
    double PrevFlowCoef = 0.0;
};

class LineLoss004 : public LineLoss002 {
public:
    static constexpr int kTypeNumber = 38;
    enum Param4 { Substance = 5, Vis_refer = 6, InnerVolume = 7, Concentration = 8, CircNum = 9 };
    enum Var4 { DT = 9, CHARG = 10, VOLin = 11, VOLout = 12, Vin = 13, Vout = 14 };

    LineLoss004();

    int UpdateModel(int pass) override;
    int LetCoefficients() override;
    int SelfGuess() override;
    int Calculate() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;
    int ProcessOutputs() override;

    double GetPresFactor() const { return PresFactor; }

protected:
    int SubstanceNumber() const;
    refrigerant::EnglishFluid Fluid()
    {
        return {refrigerant::MissingFluid::Or(FluidObject0), SubstanceName0, P(Concentration).Value, SubstanceCode0};
    }

    double PresFactor = 1.0;
    double PrevFlowCoef = 0.0;
    int CircParameter = CircNum;  // the parameter that holds the circuits
};

class LineLoss005 : public LineLoss004 {
public:
    static constexpr int kTypeNumber = 84;
    enum Param5 { CHARG_COMPENS = 9, UHEAT = 10, CircNum5 = 11 };
    enum Var5 {
        TENVIR = 11, TREFIN = 12, TREFOUT = 13, DeltaT = 14, TSURIN = 15, TSUROUT = 16, SUPSURIN = 17, SUPSUROUT = 18
    };

    LineLoss005();

    int LetCoefficients() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;
    int ProcessOutputs() override;

private:
    refrigerant::SurfaceHeatRow HeatRow() const;
};
