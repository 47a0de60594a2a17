/*
 * Provides a plant and a driver whose part in a batch run is scripted by the test instead of
 * computed. The plant notes its callbacks in Log and captures its state at each time step; the
 * driver stores the result it sees at each event -1 and replies from a prepared list.
 * RegisterParametricDoubles must run before a network with these types is built.
 */
#include "tests/support/network/ParametricDoubles.h"

#include "network/ComponentFactory.h"
#include "tests/support/network/NetworkDoubles.h"

namespace partest {

PlantDouble::PlantDouble()
{
    TypeID = kPlantType;
    LetRecords(vars_, params_);
    SetResidualCount(0);
    params_[0].Define('d', nettest::kFahrenheit, "X", "a temperature [F]");
    params_[1].Define('d', kNoUnit, "Y", "a number");
    params_[2].Define('d', kNoUnit, "Z", "a number");
    vars_[0].Define('o', nettest::kFahrenheit, "OUT", "result [F]");
    vars_[1].Define('t', nettest::kFahrenheit, "GIVEN", "given [F]");
    vars_[2].Define('r', kNoUnit, "FREE", "solved");
    vars_[3].Define('t', kNoUnit, "AUX", "given");
    for (SolvVariable& v : vars_) v.SetBounds(false, -1e20, 1e20, 0.1);
    vars_[0].Value = 0.0;
    vars_[1].SetFixed(true);
    vars_[3].SetFixed(true);
}

int PlantDouble::OnRunEvent(int event, int index, int isParameter)
{
    Log.push_back("event " + std::to_string(event) + " " + std::to_string(index) + " " + std::to_string(isParameter));
    return 0;
}

int PlantDouble::NextStep()
{
    // The flags and X are captured before GIVEN moves, so they show the state on entry. With
    // StepIncrement 5, a GIVEN of 70 becomes 75; the default 0 leaves it alone.
    CommitAtStep = GetCommit();
    SteppedAtStep = IsStepped();
    XAtStep.push_back(params_[0].Value);
    vars_[1].Value += StepIncrement;
    Log.push_back("next");
    return 0;
}

int PlantDouble::ProcessOutputs()
{
    Log.push_back("outputs");
    return OutputsResult;
}

DriverDouble::DriverDouble()
{
    TypeID = kDriverType;
    LetRecords(vars_, params_);
    SetResidualCount(0);
    const char* keys[] = {"ON", "IDIN", "ISPAR", "IDXIN", "IDOUT", "IDXOUT"};
    for (std::size_t i = 0; i < params_.size(); ++i) params_[i].Define('i', kNoUnit, keys[i], keys[i]);
    vars_[0].Define('i', kNoUnit, "DRIVEVAR", "driving variable");
    vars_[1].Define('o', kNoUnit, "RESULT", "result variable");
    for (SolvVariable& v : vars_) v.SetBounds(false, 0.0, 1e20, 0.1);
}

int DriverDouble::OnRunEvent(int event, int, int)
{
    if (event == -2) ++Ends;
    if (event != -1) return 0;
    SeenResults.push_back(vars_[1].Value);
    // The value just stored makes the size the number of this call. With Answers {1, 0}, the first
    // call returns 1, the second 0, and from the third on the size exceeds 2 and the reply is 0.
    if (SeenResults.size() > Answers.size()) return 0;
    return Answers[SeenResults.size() - 1];
}

void RegisterParametricDoubles()
{
    // Also clears the shared event list, so each registration starts with no old events.
    nettest::RegisterDoubles();
    RegisterTestComponentType(kPlantType, [] { return std::make_unique<PlantDouble>(); });
    RegisterTestComponentType(kDriverType, [] { return std::make_unique<DriverDouble>(); });
}

}  // namespace partest
