/*
 * Turns the HTML log of a system into plain rows that a test can compare, and copies the example
 * folder for tests that need it. ReadLogRows reads the whole file, cuts each table row into three
 * cells, cleans them through Strip and splits the context off the message. RowTexts joins the
 * result into one string per row. Nothing is kept between calls.
 */
#include "tests/system/SystemTestSupport.h"

#include <fstream>
#include <sstream>

#include "tests/support/TestSupport.h"

namespace systest {

namespace {

std::string Strip(std::string cell)
{
    for (const char* tag : {"<B>", "</B>"}) {
        for (std::size_t at = cell.find(tag); at != std::string::npos; at = cell.find(tag))
            cell.erase(at, std::string(tag).size());
    }
    // "&amp;" is decoded last, so that the text "&amp;lt;" ends as "&lt;" and is not decoded
    // further to "<".
    const std::pair<const char*, const char*> entities[] = {{"&lt;", "<"}, {"&gt;", ">"}, {"&nbsp;", ""},
                                                            {"&amp;", "&"}};
    for (const auto& [from, to] : entities) {
        for (std::size_t at = cell.find(from); at != std::string::npos; at = cell.find(from, at))
            cell.replace(at, std::string(from).size(), to);
    }
    return cell;
}

}  // namespace

// A file that cannot be opened gives an empty text and so no rows, the same result as a log
// without rows.
std::vector<LogRow> ReadLogRows(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    std::vector<LogRow> rows;
    for (std::size_t pos = text.find("<TR>"); pos != std::string::npos; pos = text.find("<TR>", pos)) {
        pos += 4;
        // The header row holds <TH> cells.
        const std::size_t cellTag = text.find("<T", pos);
        if (cellTag == std::string::npos || text.compare(cellTag, 3, "<TH") == 0) continue;
        std::string cells[3];
        bool complete = true;
        for (std::string& cell : cells) {
            const std::size_t open = text.find("<TD>", pos);
            // Passes a failed search on, so one test of close covers both a missing start tag and
            // a missing end tag.
            const std::size_t close = open == std::string::npos ? open : text.find("</TD>", open);
            if (close == std::string::npos) {
                complete = false;
                break;
            }
            cell = Strip(text.substr(open + 4, close - open - 4));
            pos = close + 5;
        }
        // A row cut short ends the reading; the complete rows before it are kept.
        if (!complete) break;
        LogRow row{cells[0], cells[1], "", ""};
        miratest::SplitRowContext(cells[2], row.Message, row.Context);
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> RowTexts(const std::filesystem::path& file)
{
    std::vector<std::string> out;
    for (const LogRow& r : ReadLogRows(file)) out.push_back(r.Event + " | " + r.Location + " | " + r.Message);
    return out;
}

std::filesystem::path ExampleFolder()
{
    return std::filesystem::path(MIRA_FIXTURES_DIR) / ".." / ".." / "examples" / "basic";
}

void CopyExample(const std::filesystem::path& to)
{
    // Takes the files directly in the folder, not those in subfolders, and replaces files of the
    // same name.
    for (const auto& entry : std::filesystem::directory_iterator(ExampleFolder()))
        if (entry.is_regular_file())
            std::filesystem::copy_file(entry.path(), to / entry.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
}

}  // namespace systest
