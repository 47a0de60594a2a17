#pragma once
// CoilLinkDouble (test types 901: one section, 903: three sections), "HEX\tdetailed coil through its link":
// a test-only component that stands a detailed coil in a system solve through
// an embedded coil link (gCoil_Wrapper). It is never in the engine's factory
// table; tests register it with RegisterCoilLinkDoubles.
//
// Ports: none; equation components fix the inlet states.
// Equations, in row order: the link's reduced rows at the variables' solving
//   indices. One section: the eleven rows of the three-zone model (zone
//   heats, zone energies, area sum, exit enthalpy, refrigerant pressure drop,
//   charge, fluid pressure drop, fluid energy). n sections: rows 0 .. 8 of
//   every section, then the fluid pressure drop over the whole flow and the
//   fluid energy balance against the heat of every section (9 n + 2 rows).
// Parameters: 0 EVAP (int: 0 condenser, 1 evaporator), 1 CIRCMODE (int: 0
//   CIRCUITRY is a circuitry file, 1 it is a file holding a circuitry
//   description string), 2 CIRCUITRY (text, file name), 3 GEOMETRY (text:
//   a file holding the section geometry comma string), 4 PATM (outside
//   pressure [psia]), 5 HUMI (outside humidity ratio [lb/lb]).
// Variables, section s at 12 s + k: 0 TSIN [F], 1 HIN, 2 HOUT [Btu/lb],
//   3 MR [lb/h], 4 A_V, 5 A_TP, 6 A_L, 7 Q_V, 8 Q_TP, 9 Q_L [Btu/h], 10 DP_R
//   [psid], 11 CHARGE [lbm]; then at 12 n: FLUID_FLOW_RATE [lb/h], DP_FLD
//   [psid], TO_FLD [F], TI_FLD [F]. Keys of several sections end in _s.
// UpdateModel runs the detailed coil at the solved states and refits every
// section (gCoil_Wrapper::RunCoil): 1 changed, 0 unchanged, -1 failed.
// System files: tests/fixtures/coil/rated_coil_system.sys (type 901),
//   tests/fixtures/coil/three_sections_system.sys (type 903)

#include <memory>
#include <vector>

#include "base/Component001.h"
#include "coil/CoilWrapper.h"

namespace comptest {

class CoilLinkDouble : public Component001 {
public:
    static constexpr int kOneSectionType = 901;
    static constexpr int kThreeSectionType = 903;
    static constexpr int kPerSection = gCoil_Wrapper::kSectionValues;
    enum Param { EVAP = 0, CIRCMODE, CIRCUITRY, GEOMETRY, PATM, HUMI, kParameters };
    // Coil-level variables after the sections.
    enum CoilValue { FLUID_FLOW_RATE = 0, DP_FLD, TO_FLD, TI_FLD, kCoilValues };

    explicit CoilLinkDouble(int sections);

    int LetCoefficients() override;
    int SelfGuess() override;
    int GetResiduals(ResidualVector& residuals) override;
    int GetPartials(PartialMatrix& partials) override;
    int UpdateModel(int pass) override;
    std::string GetTitle() const override { return "HEX\tdetailed coil through its link"; }

    // Variable index of section value k of section s, and of a coil value.
    int SectionVar(int s, int k) const { return kPerSection * s + k; }
    int CoilVar(int k) const { return kPerSection * sections_ + k; }
    // The link with the current values and solving indices.
    gCoil_Wrapper& Link();
    // Every UpdateModel result of the run, in order.
    const std::vector<int>& UpdateResults() const { return updates_; }

private:
    // The property set-up of the link: refrigerant name, fluid object,
    // table folder and the outside pressure and humidity.
    bool PrepareLink();

    int sections_;
    std::vector<SolvVariable> vars_;
    std::vector<Parameter> params_;
    gCoil_Wrapper link_;
    std::vector<int> updates_;
    bool prepared_ = false;
};

// Registers types 901 and 903 with the test-only registry.
void RegisterCoilLinkDoubles();

}  // namespace comptest
