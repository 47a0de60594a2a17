#pragma once
// hx::FinTubeCoil: what the fin-and-tube coil that owns its coil link
// (FTCoil003, components/hx/FTCoil.h, and the coils built on it) and the
// interlaced member that borrows one (FTCoil010, components/hx/
// InterlacedCoil.h) have in common: the record numbering (variables
// TSIN 0 ... TWBREF1 51, parameters RefDPheader 1 ... EXTSPECSTATE 35; each
// class names its own record 0 and any records past them), the record
// arrays (room for the most records a coil of the family registers; each
// class registers its own count), the port slots, the self-guess, the own
// rows and their partials, the side-0 fluid view, the exit state, the
// header drop, the curve-fit exit state, the linking of the solving
// variables and the reduced records, and the state of a refit between
// solves. The title is the same for both.
//
// A coil reaches its section of the link through Link(), OwnSection() and
// SectionIndex(): the owner's link and section 0, or the lent link and
// section s (no link before the group lends it).

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "base/Component001.h"
#include "coil/CoilWrapper.h"
#include "components/hx/CoilCoefficientFile.h"
#include "components/hx/FinTubeRows.h"
#include "components/refrigerant/EnglishFluid.h"

namespace hx {

class FinTubeCoil : public Component001 {
public:
    static constexpr int kParameterRoom = 81;
    static constexpr int kVariableRoom = 200;
    static constexpr int kReducedCount = 18;
    static constexpr int kParameters = 36;
    static constexpr int kEquations = 16;
    static constexpr int kOwnRows = 5;
    static constexpr double kHeaderClamp = 60.0;
    static constexpr double kNoSupercritical = -999.0;
    // The own rows' difference steps (FinTubeRows.h).
    static constexpr double kTsinStep = kFinTubeTsinStep;
    static constexpr double kSupSubStep = kFinTubeSupSubStep;
    static constexpr double kAirTStep = kFinTubeAirTStep;
    static constexpr double kAirWStep = kFinTubeAirWStep;

    enum Var : int {
        TSIN = 0, HIN, HOUT, MR, A_V, A_TP, A_L, Q_V, Q_TP, Q_L, DP_R, CHARGE, FLD_FLOW_RATE, DP_FLD, TO_FLD,
        TI_FLD, HUMI, P_FLD, POUT, PIN, Q_TOT, SPEC_EXT, SHR, HUMO, HO_DRY, HO_WET, UA_VAP, UA_TP, UA_LIQ,
        UAo_TOT, RHin, RHout, concentration, TWB, TDBREF, TWBREF, TREFOUT, RHOAIRIN, RHOAIROUT, TWBO, SCFMAIR,
        VAIROUT, DPheader, DPtot, TREFIN, INNERVOL, CHARG_V, CHARG_TP, CHARG_LIQ, Cp_fluid, TDBREF1, TWBREF1
    };
    enum Param : int {
        RefDPheader = 1, Evap_or_Cond, RefDPmr, FINTYP, FINLEN, FINDEP, FINTHICK, FINDENSITY, FINCONDUCT,
        HOLENUM, TUBNUM, TUBTYP, TUBLENGTH, CASELENGTH, TUBEID, TUBOD, TUBWTHICK, TUBCONDUCT, Pt, Pr, RADBEND,
        ROWNUM, HTADJ_AIR_D, HTADJ_REF, DPADJ_REF, HTADJ_AIR_S, HTADJ_REF_S, DPADJ_REF_S, HTADJ_AIR_W,
        DPADJ_AIR_D, DPADJ_AIR_W, AirHTFD, CIRCSCALE, LKTBLE, EXTSPECSTATE
    };

    // ---- Slots both coils answer alike ----
    std::string GetTitle() const override;
    // The refrigerant side's guesses (FinTubeRows.h), the outside fluid's
    // drop, and the node values into the link.
    int SelfGuess() override;
    // TSIN from PIN; in reduced mode the section's three-zone outputs.
    int Calculate() override;
    int GetHinID(int) override { return HIN; }
    int GetHoutID(int) override { return HOUT; }
    int GetPinID(int) override { return PIN; }
    int GetPoutID(int) override { return POUT; }
    int GetMrinID(int) override { return MR; }
    int GetMroutID(int) override { return MR; }
    // The outside fluid's flow and pressure, with the entering temperature
    // and humidity in and the leaving ones out; 0.
    int GetInPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction) override;
    int GetOutPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction) override;
    // The link takes the indices of the numbering in use, then the values.
    int LetSolvVariables(std::span<double> x) override;
    int LetReducedVariables(std::span<double> x) override;
    // The section's coefficient `index` takes the guess (1000: the zone
    // defaults of an evaporator or a condenser), after the base's record.
    int InitializeReducedVariable(int index, double guess, double lower, int hasLower, double upper,
                                  int hasUpper) override;

    // ---- Operations of the family ----
    // Exit-state measure at (P psia, h Btu/lb): subcooling of a condenser or
    // superheat of an evaporator [R], minus the quality inside the dome, and
    // below -1 beyond the far saturation line.
    double GetSupSub(double P, double h);
    // The current solving indices, and the current variable values (and the
    // outside pressure and humidity), into the coil's section of the link.
    virtual void LinkNodeIDs() = 0;
    virtual void LetNodeValues() = 0;
    // SPEC_EXT from the coefficient file's curve fits.
    void ApplyCurveFit();
    int ReadCoilCoefficients(const std::string& file);

    // ---- State the family, the groups and the tests read ----
    bool IsEvaporator() const { return evaporator_; }
    bool IsReguessing() const { return reguess_; }
    bool IsTargetReached() const { return targetReached_; }
    double GetFrostFactor() const { return frostFactor_; }
    const hx::CoilCurveFit& GetCurveFit() const { return fit_; }
    const std::array<std::uint8_t, 6>& GetRunSwitches() const { return runSwitches_; }

protected:
    // `className` names the coil in its rows; `fixedHumoTakesGuess`: a
    // fixed HUMO takes the self-guess's value.
    FinTubeCoil(const char* className, bool fixedHumoTakesGuess)
        : className_(className), fixedHumoTakesGuess_(fixedHumoTakesGuess)
    {
    }

    SolvVariable& V(int i) { return vars_[static_cast<std::size_t>(i)]; }
    const SolvVariable& V(int i) const { return vars_[static_cast<std::size_t>(i)]; }
    Parameter& P(int i) { return params_[static_cast<std::size_t>(i)]; }
    const Parameter& P(int i) const { return params_[static_cast<std::size_t>(i)]; }
    // A variable given by the user (its kind is neither 'o' nor 'O').
    static bool IsInput(const SolvVariable& v) { return v.Kind != 'o' && v.Kind != 'O'; }

    // The coil's link and its section of it; nullptr while it has none.
    virtual gCoil_Wrapper* Link() = 0;
    virtual const gCoil_Wrapper* Link() const = 0;
    virtual gCoil_Wrapper::Section* OwnSection() = 0;
    virtual int SectionIndex() const = 0;
    bool Supercritical() const { return Link() != nullptr && Link()->SupercriticalPressure > 0.1; }
    bool CoolantTubes() const { return Link() != nullptr && Link()->CoolantTubes != 0; }
    // Row 5 in its enthalpy form.
    bool AirBalance() const;
    // How the own rows read this coil's state now.
    virtual OwnRowSettings OwnRows() const = 0;
    // Rows 1 to 5 at the running row; the number pushed.
    int PushOwnRows(ResidualVector& residuals);
    // The partials of the same rows.
    void PushOwnPartials(PartialMatrix& partials);
    // TWB and TREFIN inputs into HUMI and HIN; `redefine` also turns the TWB
    // record into the kind of input its value shows.
    void ApplyInputs(bool redefine);

    // Side 0's fluid, the view of every refrigerant property call (English
    // units, the fluid's own concentration).
    refrigerant::EnglishFluid Side0() const { return CoilSide(*this, className_); }
    // The concentration variable into side 0's fluid.
    void SetFluidConcentration() const { LetCoilConcentration(*this, V(concentration).Value); }
    // Critical pressure [psia]; a huge value when the fluid gives none. A
    // coil whose tube fluid has no saturation at all answers 0: its inlet
    // is then always taken by its pressure.
    virtual double CriticalPressure() const { return CoilCriticalPressure(*this); }
    // The tube fluid at the start of an update: the concentration into side
    // 0's fluid, the inlet pressure as the link's supercritical pressure
    // when above the critical pressure, and the concentration the property
    // tables take (a refrigerant's in percent); the critical pressure
    // [psia] it compared with.
    double SetTubeFluidForUpdate();
    // The coil-run switches into a run's input.
    void LetRunSwitches(CoilMainInput& in) const;
    // The header drop DPheader stored (fixed) and its clamped value c, with
    // dc/dMR (0 where clamped or undefined).
    double HeaderDrop(double& dcdMR);

    // A re-guess between solves; a move beyond a converged step is
    // remembered for the update's result.
    void Reguess(SolvVariable& v, double x);
    bool movedInUpdate_ = false;

    std::array<Parameter, kParameterRoom> params_;
    std::array<SolvVariable, kVariableRoom> vars_;
    std::array<SolvVariable, kReducedCount> reduced_;

    bool evaporator_ = false;
    // The numbering the coil link took last: full, or reduced.
    bool linkedFull_ = false;
    bool linkedReduced_ = false;
    // Coil-run switches 4, 5, 6, 7, 8 and 10 of the run input.
    std::array<std::uint8_t, 6> runSwitches_{1, 1, 0, 0, 1, 0};
    hx::CoilCurveFit fit_;
    bool curveFit_ = false;
    bool targetReached_ = false;
    bool reguess_ = false;
    double frostFactor_ = 1.0;
    std::string geometry_;  // the last geometry text handed to the builder

private:
    const char* className_;
    bool fixedHumoTakesGuess_;
};

}  // namespace hx
