#pragma once
// Shared helpers of the test programs.

#include <filesystem>
#include <string>

namespace miratest {

// A fresh temporary folder that becomes the working folder while the object
// lives (the engine writes its files into the working folder); removed after.
class ScopedWorkDir {
public:
    ScopedWorkDir();
    ~ScopedWorkDir();
    ScopedWorkDir(const ScopedWorkDir&) = delete;
    ScopedWorkDir& operator=(const ScopedWorkDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& text);

// The message cell of a log row split into the message and the context
// that the log appends in brackets (component, file and line, batch run);
// an empty context when the cell has none.
void SplitRowContext(const std::string& cell, std::string& message, std::string& context);

// Path of a file below tests/fixtures.
std::filesystem::path Fixture(const std::string& relative);

}  // namespace miratest
