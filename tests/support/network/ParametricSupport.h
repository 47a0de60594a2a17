#pragma once
// Shared set-up of the batch-run tests: a network with a log in a scratch
// folder, fixture copies, and the batch loop of the run driver with a test
// function in place of the system solve.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "network/NRSys001.h"
#include "tests/support/network/NetworkDoubles.h"
#include "tests/support/network/ParametricDoubles.h"
#include "tests/support/TestSupport.h"

namespace partest {

class NetworkFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterParametricDoubles();
        log_.SetFile("SysErrLog.htm");
        log_.PrintOn();
        net_.SetErrLog(&log_);
    }

    void Copy(const std::string& name)
    {
        std::filesystem::copy_file(miratest::Fixture("parametric/" + name), dir_.Path() / name);
    }
    // Copies the system file and the files it reads, then builds it.
    int BuildFixture(const std::string& system, const std::vector<std::string>& others = {})
    {
        Copy(system);
        for (const std::string& name : others) Copy(name);
        return net_.Build(system);
    }
    int BuildText(const std::string& text)
    {
        miratest::WriteFile("system.sys", text);
        return net_.Build("system.sys");
    }
    std::vector<std::string> Errors() const { return nettest::ErrorRows(dir_.Path() / "SysErrLog.htm"); }

    PlantDouble& Plant(int i) { return dynamic_cast<PlantDouble&>(*net_.GetComponent(i)); }
    Parameter& Par(int component, int i)
    {
        bool ok = false;
        Parameter& p = net_.GetComponent(component)->GetParameter(i, ok);
        EXPECT_TRUE(ok);
        return p;
    }
    SolvVariable& Var(int component, int i)
    {
        bool ok = false;
        SolvVariable& v = net_.GetComponent(component)->GetSolvVariable(i, ok);
        EXPECT_TRUE(ok);
        return v;
    }

    miratest::ScopedWorkDir dir_;
    ErrLog log_;
    NRSys001 net_;
};

// Every attempt of the batch loop: the run index and the status letter it
// left.
struct Attempt {
    int Run;
    char Letter;
};

// The run driver's batch loop: StartRun, the solve (`solve` returns the run's
// status 0, 1 or -1), the time step of a transient system, FinishRun; the same
// run again while the network asks for it; an early end when no transient
// component still runs. At most `limit` attempts.
inline std::vector<Attempt> RunBatch(NRSys001& net, const std::function<int(int)>& solve, int limit = 1000)
{
    std::vector<Attempt> attempts;
    const bool transient = net.CountTransient() > 0;
    for (int i = 0; i < net.GetRunCount() && static_cast<int>(attempts.size()) < limit; ++i) {
        if (net.StartRun(-1) != 0) break;
        const int run = net.GetRunIndex();
        const int status = solve(run);
        if (transient) net.AdvanceTimeStep(status != -1);
        net.FinishRun(status);
        attempts.push_back({run, net.GetStatusLetter(run)});
        if (net.IsRepeatRun()) --i;
        else if (!net.IsTransientRunning()) break;
    }
    return attempts;
}

}  // namespace partest
