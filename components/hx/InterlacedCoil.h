#pragma once
// The interlaced fin-and-tube coil: one fin pack crossed by one air stream,
// whose tubes belong to up to ten separate refrigerant systems.
//
// FTCoil010 (type 105), "HEX\tSEG-TO-SEG FIN-TUBE MODEL W CIRCUITRY INPUT":
// one refrigerant system of the coil. It carries the records of FTCoil003
// (the same ports, rows and variables, with the differences below) but owns
// no coil link: the group lends it the shared link and the system index s,
// and the member works on section s of that link wherever FTCoil003 works on
// its section 0. The air-side values of the link are shared by all members.
//
// Ports: HIN 1, HOUT 2, PIN 19, POUT 18, MR 3; air in: flow 12, pressure 17,
// temperature 15, humidity 16; air out: flow 12, pressure 17, temperature 14,
// humidity 23.
// Equations, in row order:
//   1-4 those of FTCoil003 (components/hx/FTCoil.h), with the saturation
//      pressure Ps = TXtoP(TSIN, 1) for an evaporator as well
//   5  always: an evaporator on moist air or the enthalpy-balance mode
//      (h(TO_FLD, HUMO) - h(TI_FLD, HUMI)) phi FLD_FLOW_RATE - Q_TOT,
//      otherwise HUMI - HUMO; FLD_FLOW_RATE is the whole coil's air and
//      phi (reduced variable 17, 1/count from the group) this section's
//      share of it, which SCFMAIR and VAIROUT report as well
//   6-16 the eleven rows of section s of the shared link
// Parameters (36): those of FTCoil003 with 0 SYSid (the system index the
// group gives) instead of the circuitry file; 32 AirHTFD is only the frost
// factor (0.01 .. 1). Variables (52): FTCoil003's 0 .. 51. No record
// carries a unit: values are taken as given, in F, psia, Btu/lb, lb/h,
// Btu/h. Reduced variables 0-17: the coefficients of section s.
//
// InterlacedFTC001 (type 106), "HEX\tINTERLACED FIN-AND-TUBE COIL": the group
// that owns the coil link, lends it to the members COIL0 .. COIL9 (FTCoil010
// components standing before it), builds the coil through member 0, runs it
// between solves for all fed sections at once, and closes the air side of
// the whole coil:
//   1  sum of the active members' Q_TOT - QTOT                      [Btu/h]
//   2  MC k9 MC - (PIN - POUT), k9 of the section loaded last       [psi]
//   3  (TMIXOUT - TIN) cp(TIN, WIN) MC - SHR QTOT                   [Btu/h]
//   4  (h(TMIXOUT, WMIXOUT) - h(TIN, WIN)) MC - QTOT                [Btu/h]
// Parameters (12): 0 CoilFile (text), 1 NUMSYS (1 .. 10), 2-11 COIL0 ..
// COIL9 (member component ids). Variables (11): 0 QTOT [Btu/h], 1 MC [lb/h],
// 2 TIN [F], 3 WIN [-], 4 PIN [psia], 5 TWB (input: humidity ratio below
// 0.05, relative humidity to 1, wet bulb [F] otherwise), 6 TMIXOUT [F],
// 7 WMIXOUT [-], 8 POUT [psia], 9 WBOUT [F], 10 SHR [-]. Ports: in (MC,
// PIN, TIN, WIN); out-port 1 the entering state, any other the mixed exit
// (MC, POUT, TMIXOUT, WMIXOUT).
// An inactive member's section is switched off and not fed; the active
// sections share the air flow equally.
// System files: tests/components/InterlacedCoilTest.cpp writes them from the
// condenser rows of tests/fixtures/components/FTCoil003.sys and the
// three-system circuitry tests/fixtures/components/Interlaced3.circ; the
// example examples/group-coils/interlaced.sys (and interlaced_off.sys).

#include <array>
#include <cstdint>
#include <string>

#include "base/Component001.h"
#include "base/UnitConstants.h"
#include "coil/CoilWrapper.h"
#include "components/control/GroupComponent001.h"
#include "components/hx/FinTubeCoil.h"

class FTCoil010 : public hx::FinTubeCoil {
public:
    static constexpr int kTypeNumber = 105;
    static constexpr int kVariables = 52;
    static constexpr double kScfmPerLbH = units::rounded::kLbmhPerScfm;

    // Record 0 (FinTubeCoil.h numbers the rest).
    enum : int { SYSid = 0 };

    FTCoil010();

    // ---- Slots ----
    int UpdateModel(int pass) override;
    int LetCoefficients() override;
    int OnRunEvent(int event, int index, int isParameter) override;
    int GetPartials(PartialMatrix& partials) override;
    int GetResiduals(ResidualVector& residuals) override;
    // After a solved run: the second-law warning rows (components/SecondLaw.h).
    void CheckSolvedState(int run) override;
    int ProcessOutputs() override;
    void PrintDetails() override;

    // ---- Operations for the group ----
    // Lends the shared link; `index` becomes the system index and SYSid.
    void SetCoilLink(gCoil_Wrapper& link, int index);
    void SetCoilFileName(const std::string& name) { circuitryFile_ = name; }
    void SetSetupFlag(bool flag) { setup_ = flag; }
    // The 12 node values into section s, the shared air values, the air
    // pressure and humidity.
    void LetNodeValues() override;
    // Q_TOT's value and its current solving index.
    void GetHeatRate(double& value, int& index) const;

    // ---- Operations of the class ----
    void LinkNodeIDs() override;
    int FinishSetup();
    int SetCircuitScale(double x);
    int SetLookupTables(int n);
    // The copy-back of a coil run for section s: coefficients, zone
    // fractions, heat, charge, drop, and the re-guess of the inlet state or
    // the flow for the next solve.
    void TakeCoilResults();

    // ---- State the group and the tests read ----
    bool HasLink() const { return link_ != nullptr; }
    int GetSystemIndex() const { return s_; }
    const std::string& GetCoilFileName() const { return circuitryFile_; }
    const std::string& GetGeometry() const { return geometry_; }

private:
    gCoil_Wrapper* Link() override { return link_; }
    const gCoil_Wrapper* Link() const override { return link_; }
    gCoil_Wrapper::Section* OwnSection() override { return Section(); }
    int SectionIndex() const override { return s_; }
    // Section s of the lent link; nullptr without a link or such a section.
    gCoil_Wrapper::Section* Section();
    const gCoil_Wrapper::Section* Section() const;
    std::string GeometryString(double frost) const;
    void CopyCoefficients();
    // How the own rows read this member's state now.
    hx::OwnRowSettings OwnRows() const override;
    // The share of FLD_FLOW_RATE through this member's own section.
    double AirShare() const;

    gCoil_Wrapper* link_ = nullptr;  // the group's; not owned
    int s_ = 0;
    std::string circuitryFile_;
    bool setup_ = false;
};

class InterlacedFTC001 : public GroupComponent001 {
public:
    static constexpr int kTypeNumber = 106;
    static constexpr int kMaxSystems = 10;
    static constexpr int kParameters = 12;
    static constexpr int kVariables = 11;
    static constexpr int kEquations = 4;
    static constexpr double kAirTStep = 0.1;
    static constexpr double kAirWStep = 1e-4;

    enum Var : int { QTOT = 0, MC, TIN, WIN, PIN, TWB, TMIXOUT, WMIXOUT, POUT, WBOUT, SHR };
    enum Param : int { CoilFile = 0, NUMSYS, COIL0 };

    InterlacedFTC001();

    int UpdateModel(int pass) override;
    int LetCoefficients() override;
    int GetInPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction) override;
    int GetOutPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction) override;
    int SelfGuess() override;
    int GetPartials(PartialMatrix& partials) override;
    int CalcResiduals() override;
    std::string GetTitle() const override;
    int ProcessOutputs() override;

    // Only FTCoil010 members at positions 0 .. 9; -1 for the rest.
    int LinkMember(Component001* member, int position) override;
    int GetMemberCount() override;
    int GetMemberID(int position) override;

    gCoil_Wrapper& CoilLink() { return link_; }
    FTCoil010* GetMember(int k) const;
    bool IsMemberActive(int k) const;
    int GetSystemCount() const { return systems_; }
    int GetCoilID() const { return coilId_; }

private:
    SolvVariable& V(int i) { return vars_[static_cast<std::size_t>(i)]; }
    const SolvVariable& V(int i) const { return vars_[static_cast<std::size_t>(i)]; }
    Parameter& P(int i) { return params_[static_cast<std::size_t>(i)]; }
    const Parameter& P(int i) const { return params_[static_cast<std::size_t>(i)]; }
    static bool IsInput(const SolvVariable& v) { return v.Kind != 'o' && v.Kind != 'O'; }
    void ApplyInputs();
    // The members the group may call: set up successfully by LetCoefficients.
    bool Ready() const { return ready_; }
    double PressureDropCoefficient() const;

    std::array<Parameter, kParameters> params_;
    std::array<SolvVariable, kVariables> vars_;
    gCoil_Wrapper link_;
    std::array<FTCoil010*, kMaxSystems> members_{};
    std::array<std::uint8_t, kMaxSystems> active_{};
    int systems_ = 0;
    int coilId_ = 0;
    bool ready_ = false;
};
