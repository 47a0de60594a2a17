/*
 * Sets up a ten-node tank coil on microchannel tubes. LetCoefficients checks the coolant id and
 * node count, has ChooseCircuitry turn the step records into a pass layout, lets the base class
 * build the geometry, then places the tubes by height and assigns the nodes. The member form_
 * links these steps: ChooseCircuitry sets it and the tube placement switches on it, so the layout
 * must be chosen first. OnRunEvent and UpdateModel then work on the nodes of the coil as built.
 */
#include "components/hx/WrapTankMHX.h"

#include <algorithm>
#include <array>

#include "base/ErrLog.h"
#include "components/hx/CoilBuilderText.h"
#include "components/hx/WrapTankCoil.h"

WrapTankMHX001::WrapTankMHX001()
{
    TypeID = kTypeNumber;
    UseRecords(kParameters, kTankVariables);
    hx::DefineTankWallRecords(params_, false);
    hx::DefineTankWaterVariable(V(TI_FLD));
    // Every segment sees its own boundary (as on WrapTankCoil001).
    runSwitches_[0] = 0;
}

std::string WrapTankMHX001::GetTitle() const { return "HEX\tSEG-TO-SEG WRAP-TANK COIL UP TO TEN NODES"; }

bool WrapTankMHX001::ChooseCircuitry()
{
    const int steps = P(NumStep).IntValue;
    const int first = P(StepRecord(0, kCircuits)).IntValue;
    const int second = P(StepRecord(1, kCircuits)).IntValue;
    const int third = P(StepRecord(2, kCircuits)).IntValue;
    if (steps <= 0) {
        form_ = Form::File;
        P(NumSegs).IntValue = 1;
        circuitry_ = P(Circuitry_file).Description;
        coil_.LetCircuitryMode(0);
        return true;
    }
    std::array<int, kPassCounts> counts{};
    // Tested before the two-group case, so iCIRC[1] below 1 means uniform passes whatever iCIRC[2]
    // holds. NumStep 3 with iCIRC[0] 4 gives the counts 4, 4, 4 and seven zeros.
    if (steps > 1 && second < 1) {
        form_ = Form::UniformPasses;
        for (int k = 0; k < std::min(steps, kPassCounts); ++k) counts[static_cast<std::size_t>(k)] = first;
    } else if (steps > 2 && second >= 1 && third < 0) {
        // iCIRC[2] counts the passes of the second group, negatively.
        const int g = steps + third;
        // With NumStep 6 and iCIRC[2] -2, g is 4: four passes of iCIRC[0] tubes, then two of
        // iCIRC[1]. An iCIRC[2] of -6 makes g 0, which leaves no first group and is refused before
        // form_ changes.
        if (!(g >= 1 && g < steps && steps <= kPassCounts)) {
            GetLog().RaiseError("WrapTankMHX001::LetCoefficients",
                                "two pass groups need 1 <= NumStep + iCIRC[2] < NumStep <= 10; NumStep " +
                                    std::to_string(steps) + ", iCIRC[2] " + std::to_string(third));
            return false;
        }
        form_ = Form::PassGroups;
        for (int k = 0; k < steps; ++k) counts[static_cast<std::size_t>(k)] = k < g ? first : second;
    } else {
        form_ = Form::Steps;
        circuitry_ = StepCircuitry();
        coil_.LetCircuitryMode(1);
        return true;
    }
    hx::CoilBuilderText t;
    t.Int(P(Evap_or_Cond).IntValue).Int(P(NumSegs).IntValue).Int(steps);
    for (int n : counts) t.Int(n);
    circuitry_ = "M," + t.Finish();
    coil_.LetCircuitryMode(1);
    return true;
}

int WrapTankMHX001::LetCoefficients()
{
    static constexpr const char* kWhere = "WrapTankMHX001::LetCoefficients";
    const int coolant = P(COOLID).IntValue;
    if (!hx::CoolantIdValid(GetLog(), kWhere, "COOLID", coolant)) return -1;
    if (!NodeCountValid(kWhere) || !ChooseCircuitry()) return -1;
    // The base class has to see the tank-wall code in COOLID, so the user's id is swapped out for
    // that one call and put back whatever the build returned. A return placed between the two
    // assignments would leave the record altered.
    P(COOLID).IntValue = WrapTankCoil001::kTankWallCode;
    const int build = MHXCoil003::LetCoefficients();
    P(COOLID).IntValue = coolant;
    coil_.LetFluidType(coolant - 1);
    coil_.FixedFluid1 = 1;
    QueryCoil();
    if (build == 0) {
        const int steps = P(NumStep).IntValue;
        const int first = P(StepRecord(0, kCircuits)).IntValue;
        const double up0 = P(StepRecord(0, kUpper)).Value;
        const double bot0 = P(StepRecord(0, kLower)).Value;
        switch (form_) {
        case Form::UniformPasses:
            SpreadTubes(0, steps * first, up0, bot0);
            break;
        case Form::PassGroups: {
            const int g = steps + P(StepRecord(2, kCircuits)).IntValue;
            const int secondTubes = -P(StepRecord(2, kCircuits)).IntValue * P(StepRecord(1, kCircuits)).IntValue;
            SpreadTubes(0, g * first, up0, bot0);
            SpreadTubes(g * first, secondTubes, P(StepRecord(1, kUpper)).Value, P(StepRecord(1, kLower)).Value);
            break;
        }
        case Form::Steps:
            PlaceSteps();
            break;
        case Form::File:
            break;
        }
    }
    // Runs even after a failed build, but the node inputs are fixed only when both results are 0.
    // A build error takes precedence in the return value.
    const int nodes = InitializeNodes();
    if (build == 0 && nodes == 0) FixNodeInputs();
    return build != 0 ? build : nodes;
}

int WrapTankMHX001::OnRunEvent(int event, int, int)
{
    if (event == 0) {
        Refresh = true;
        return 0;
    }
    InitializeNodes();
    return 0;
}

int WrapTankMHX001::UpdateModel(int) { return NodeUpdate(false); }
