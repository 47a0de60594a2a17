#pragma once
// WrapTankMHX001 (type 91), "HEX\tSEG-TO-SEG WRAP-TANK COIL UP TO TEN
// NODES": the ten-node tank coil (components/hx/TankNodeCoil.h) built from
// flat microchannel tubes on MHXCoil003 (components/hx/MHXCoil.h), whose
// ports, variables, equations, reduced model and refit it keeps. The
// microchannel geometry text carries the fin code 202 (tank wall); records
// 4, 6, 7, 9, 23, 26, 29, 30 and 31 have the tank-wall meanings of
// WrapTankCoil001 (components/hx/WrapTankCoil.h), 8 is NumSegs, 14 to 16
// keep CASELENGTH, TUB_H and TUB_W. Variable 15 TI_FLD is the mean boundary
// temperature of the segments in the nodes [F].
//
// Parameters (75): 0 .. 41 as MHXCoil003 with the records above, 42
// NumNode, 43 TempFunc, 44 .. 53 H_BOT0 .. H_BOT9, 54 NumStep, 55 .. 74
// iCIRC, TUBi, UPi, BOTi of steps 0 .. 4. Circuitry:
//   NumStep <= 0: the circuitry file of record 0, NumSegs 1, no heights;
//   uniform passes (NumStep > 1, iCIRC[1] < 1): the pass text
//     M,Evap_or_Cond,NumSegs,NumStep, ten counts (iCIRC[0] for the first
//     NumStep passes, 0 after), -256; the NumStep x iCIRC[0] tubes spread
//     from UP0 down to BOT0;
//   two pass groups (NumStep > 2, iCIRC[1] >= 1, iCIRC[2] < 0): g =
//     NumStep + iCIRC[2] passes of iCIRC[0] tubes, then NumStep - g of
//     iCIRC[1]; 1 <= g < NumStep <= 10 or the set-up is refused with a row;
//     the first group's tubes from UP0 to BOT0, the second's from UP1 to
//     BOT1;
//   any other NumStep >= 1: the step text and step placement of
//     WrapTankCoil003.
// The node limits follow the condenser rule whatever Evap_or_Cond says. A
// changed parameter asks for a refresh; every other run event recomputes
// only the node bands (the geometry stays as built).
// System file: tests/fixtures/components/WrapTankMHX001.sys

#include <string>

#include "components/hx/MHXCoil.h"
#include "components/hx/TankNodeCoil.h"

class WrapTankMHX001 : public TankNodeCoil<MHXCoil003, 42> {
public:
    static constexpr int kTypeNumber = 91;
    static constexpr int kParameters = 75;
    static constexpr int kPassCounts = 10;
    enum : int { COOLID = 4 };
    // The circuitry form of the last set-up.
    enum class Form { File, UniformPasses, PassGroups, Steps };

    WrapTankMHX001();
    int UpdateModel(int pass) override;
    int LetCoefficients() override;
    int OnRunEvent(int event, int index, int isParameter) override;
    std::string GetTitle() const override;

    Form GetForm() const { return form_; }

private:
    // The circuitry text and form from the step records; false (with a row)
    // for two pass groups that do not fit.
    bool ChooseCircuitry();

    Form form_ = Form::File;
};
