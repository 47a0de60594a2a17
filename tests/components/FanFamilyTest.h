#pragma once
// What the tests of the fan and pump family share: a log in the test's own
// folder whose rows a test reads back, and the options of the partials
// check for classes on the Fan002 stream rows.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/ErrLog.h"
#include "components/air/Fan.h"
#include "tests/support/ComponentHarness.h"
#include "tests/support/TestSupport.h"
#include "tests/support/network/NetworkDoubles.h"

namespace fantest {

class LoggedComponentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        log.SetFile((dir.Path() / "log.htm").string());
        log.PrintOn();
    }
    // A row of `event` ("Error!", "Warning!") holding `text` in
    // "location | message"; the log is closed to read it.
    bool HasRow(const std::string& event, const std::string& text)
    {
        log.Close();
        const auto rows = nettest::ReadLogRows(dir.Path() / "log.htm");
        return std::any_of(rows.begin(), rows.end(), [&](const nettest::LogRow& r) {
            return r.Event == event && (r.Location + " | " + r.Message).find(text) != std::string::npos;
        });
    }
    miratest::ScopedWorkDir dir;
    ErrLog log;
};

// The properties come from tables and fits: the central differences span a
// step like the class's own, not a local wiggle of the table; the property
// slopes are forward differences of the steps the stream rows take.
inline comptest::PartialsOptions StreamPartialsOptions()
{
    comptest::PartialsOptions options;
    options.RelTol = 1e-5;
    options.AbsTol = 1e-6;
    options.RelStep = 1e-3;
    options.MinStep = 1e-3;
    for (int v : {Fan002::Tin, Fan002::Tout, Fan002::PIN, Fan002::POUT}) options.Forward.push_back({v, 0.1, {}});
    options.Forward.push_back({Fan002::W, 0.001, {}});
    return options;
}

}  // namespace fantest
