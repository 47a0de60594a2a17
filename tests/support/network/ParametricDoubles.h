#pragma once
// Component doubles for the batch-run tests, registered under test type
// numbers through the factory's test-only registry.

#include <array>
#include <string>
#include <vector>

#include "base/Component001.h"

namespace partest {

constexpr int kPlantType = 951;
// Below -200 like the engine's driver components, so the network treats it
// as one.
constexpr int kDriverType = -250;

// A plant whose "solve" the tests make by hand.
// Parameters: 0 X [F], 1 Y [no unit], 2 Z [no unit].
// Variables: 0 OUT [F] output, 1 GIVEN [F] fixed, 2 FREE [no unit] solved,
//   3 AUX [no unit] fixed.
// It logs its events ("event 0 2 1", "next", "outputs") and lets the tests
// set its time-step and repeat fields.
class PlantDouble : public Component001 {
public:
    PlantDouble();
    int OnRunEvent(int event, int index, int isParameter) override;
    int NextStep() override;
    int ProcessOutputs() override;
    void PrintDetails() override { Log.push_back("details"); }
    std::string GetTitle() const override { return "TEST\tplant double"; }

    void SetTransient(int n) { TransientCount = n; }
    void SetRunning(int n) { Running = n; }
    void SetDirect(int n) { DirectStep = n; }

    std::vector<std::string> Log;
    int OutputsResult = 0;        // what ProcessOutputs answers
    bool CommitAtStep = false;    // the commit flag seen by NextStep
    bool SteppedAtStep = false;
    double StepIncrement = 0.0;   // NextStep adds it to GIVEN
    std::vector<double> XAtStep;  // X when NextStep ran

private:
    std::array<SolvVariable, 4> vars_;
    std::array<Parameter, 3> params_;
};

// A driver: parameters 0 ON, 1 target id, 2 target is a parameter, 3 target
// index, 4 monitored id, 5 monitored index; variables 0 DRIVEVAR, 1 RESULT.
// OnRunEvent(-1) answers the next entry of Answers (0 when they are used up).
class DriverDouble : public Component001 {
public:
    DriverDouble();
    int OnRunEvent(int event, int index, int isParameter) override;
    std::string GetTitle() const override { return "TEST\tdriver double"; }

    std::vector<int> Answers;
    std::vector<double> SeenResults;  // RESULT at every OnRunEvent(-1)
    int Ends = 0;                     // OnRunEvent(-2) calls

private:
    std::array<SolvVariable, 2> vars_;
    std::array<Parameter, 6> params_;
};

void RegisterParametricDoubles();

}  // namespace partest
