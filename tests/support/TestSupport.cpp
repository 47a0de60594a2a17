/*
 * Isolates tests from each other and offers small file and log-text helpers. ScopedWorkDir moves
 * the whole process into a new folder and back again, so nested objects must end in reverse order
 * of creation. A GoogleTest listener, installed during static initialization, resets the program
 * state as each test starts.
 */
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "base/ProgramState.h"

namespace miratest {

ScopedWorkDir::ScopedWorkDir()
{
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        path_ = base / ("mira-test-" + std::to_string(rd()));
        // create_directory returns false when the folder already exists, so a name clash draws
        // another number; other failures throw.
        if (std::filesystem::create_directory(path_)) break;
    }
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
}

ScopedWorkDir::~ScopedWorkDir()
{
    // Logs that point into the folder must let go of it before it is removed.
    ResetProgramState();
    std::error_code ec;
    // Leaves the folder first, because Windows cannot delete a current directory. Errors go to ec
    // so that the destructor does not throw them.
    std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(path_, ec);
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::filesystem::path Fixture(const std::string& relative)
{
    return std::filesystem::path(MIRA_FIXTURES_DIR_SUPPORT) / relative;
}

namespace {
// Every test starts from a fresh program state, whatever ran before it.
class ResetListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { ResetProgramState(); }
};

// Initializing this constant runs the lambda. Append hands ownership of the listener to
// GoogleTest, so nothing here deletes it.
const bool kListenerInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetListener);
    return true;
}();
}  // namespace

void SplitRowContext(const std::string& cell, std::string& message, std::string& context)
{
    // The last " [" counts, so brackets inside the message survive: "Bad [x] value [C 3]" splits
    // into "Bad [x] value" and "C 3".
    const std::size_t open = cell.rfind(" [");
    if (open == std::string::npos || cell.empty() || cell.back() != ']') {
        message = cell;
        context.clear();
        return;
    }
    message = cell.substr(0, open);
    context = cell.substr(open + 2, cell.size() - open - 3);
}

}  // namespace miratest
