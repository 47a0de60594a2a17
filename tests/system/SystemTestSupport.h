#pragma once
// Helpers of the system-object tests: the rows of an HTML log, and the
// bundled example copied into a scratch folder.

#include <filesystem>
#include <string>
#include <vector>

namespace systest {

struct LogRow {
    std::string Event;  // "Error!", "Warning!" or "Clearing!"
    std::string Location;
    std::string Message;  // without the context
    std::string Context;  // what the log added in brackets: component, file and line, run
};

std::vector<LogRow> ReadLogRows(const std::filesystem::path& file);
// "Event | Location | Message" of every row.
std::vector<std::string> RowTexts(const std::filesystem::path& file);

// The bundled example folder (examples/basic).
std::filesystem::path ExampleFolder();
// Copies every file of the example into `to`.
void CopyExample(const std::filesystem::path& to);

}  // namespace systest
