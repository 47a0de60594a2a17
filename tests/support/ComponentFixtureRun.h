#pragma once
// The table-driven run of a component class's tiny system file: its header
// names the file and the class with its type, the factory knows the class,
// and MiraSys builds and solves the file in a fresh working folder with the
// data folder it reads copied beside it. Fatal failures stop the caller's
// test (check HasFatalFailure() before looking at the run).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "network/ComponentFactory.h"
#include "tests/support/SystemRun.h"
#include "tests/support/TestSupport.h"

namespace comptest {

// `header` below the source root; `file` and `dataFolder` below
// tests/fixtures/components/. The caller's ScopedWorkDir is the working folder.
inline void RunHeaderFixture(SystemRunner& runner, const std::string& header, const char* cls, int type,
                             const char* file, const char* dataFolder, double worstResidual)
{
    const std::string text = miratest::ReadFile(SourcePath(header));
    EXPECT_NE(text.find(std::string("tests/fixtures/components/") + file), std::string::npos);
    EXPECT_NE(text.find(std::string(cls) + " (type " + std::to_string(type) + ")"), std::string::npos);
    ASSERT_NE(FindComponentType(type), nullptr);
    EXPECT_STREQ(FindComponentType(type)->ClassName, cls);

    std::filesystem::copy_file(miratest::Fixture(std::string("components/") + file), "system.sys");
    std::filesystem::copy(miratest::Fixture(std::string("components/") + dataFolder), dataFolder,
                          std::filesystem::copy_options::recursive);
    WriteControlFile("system.sys", "");
    const SystemRun run = runner.Run();
    ASSERT_EQ(run.Built, 0) << miratest::ReadFile("SysErrLog.htm");
    ASSERT_EQ(run.Allocated, 0) << miratest::ReadFile("SysErrLog.htm");
    ASSERT_EQ(runner.Network().GetComponent(0)->GetTypeID(), type);
    EXPECT_EQ(run.Status, "P") << miratest::ReadFile("SysErrLog.htm");
    EXPECT_LT(run.WorstResidual, worstResidual);
}

}  // namespace comptest
