// components/README.md, the index of every factory type, against the factory
// table and the files it names: a type added, moved or built without the
// index written again (tools/component_index.py) fails here.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "network/ComponentFactory.h"
#include "tests/support/SystemRun.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

struct IndexRow {
    std::string Type, Class, Header, Source, Runs;
};

std::string Cell(std::string s)
{
    const auto keep = [](char c) { return c != ' ' && c != '`'; };
    while (!s.empty() && !keep(s.front())) s.erase(s.begin());
    while (!s.empty() && !keep(s.back())) s.pop_back();
    return s;
}

std::vector<IndexRow> ReadIndex()
{
    std::vector<IndexRow> rows;
    std::istringstream in(miratest::ReadFile(comptest::SourcePath("components/README.md")));
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("| ", 0) != 0 || line.rfind("| type", 0) == 0) continue;
        std::vector<std::string> cells;
        std::istringstream row(line.substr(1));
        std::string cell;
        while (std::getline(row, cell, '|')) cells.push_back(Cell(cell));
        if (cells.size() != 5) {
            ADD_FAILURE() << "index row without five cells: " << line;
            continue;
        }
        rows.push_back({cells[0], cells[1], cells[2], cells[3], cells[4]});
    }
    return rows;
}

bool Defines(const std::string& header, const std::string& name)
{
    const std::regex definition("(^|\\n)\\s*(class|struct)\\s+" + name + "\\b(\\s+final)?\\s*[:{]");
    return std::regex_search(header, definition);
}

bool RunsType(const std::string& system, int type)
{
    const std::regex row("(^|\\n)C[ \\t,]+\\d+[ \\t,]+" + std::to_string(type) + "([ \\t,!\\r]|\\n|$)");
    return std::regex_search(system, row);
}

TEST(ComponentIndex, ListsEveryFactoryTypeInOrder)
{
    const std::vector<IndexRow> index = ReadIndex();
    const auto table = ComponentTypeTable();
    ASSERT_EQ(index.size(), table.size()) << "write the index again: tools/component_index.py";
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(index[i].Type, std::to_string(table[i].Type)) << "row " << i;
        EXPECT_EQ(index[i].Class, table[i].ClassName) << "type " << table[i].Type;
        EXPECT_EQ(index[i].Runs == "not built", table[i].Create == nullptr) << "type " << table[i].Type;
    }
}

// Each built type's header defines its class and names the system file the
// index gives, and that file runs the type.
TEST(ComponentIndex, NamesTheHeaderSourceAndASystemThatRunsEachType)
{
    const std::vector<IndexRow> index = ReadIndex();
    for (const IndexRow& row : index) {
        if (row.Runs == "not built") continue;
        SCOPED_TRACE(row.Type + " " + row.Class);
        const fs::path header = comptest::SourcePath(row.Header);
        ASSERT_TRUE(fs::is_regular_file(header)) << row.Header;
        const std::string text = miratest::ReadFile(header);
        EXPECT_TRUE(Defines(text, row.Class)) << row.Header;
        if (!row.Source.empty()) {
            EXPECT_TRUE(fs::is_regular_file(comptest::SourcePath(row.Source))) << row.Source;
        }
        ASSERT_FALSE(row.Runs.empty());
        // The header may wrap a path's folders and name over two comment
        // lines; its comment text without the line starts must hold it.
        const std::string joined = std::regex_replace(text, std::regex("\\n//\\s*"), " ");
        EXPECT_NE(joined.find(row.Runs), std::string::npos) << "the header does not name " << row.Runs;
        const fs::path system = comptest::SourcePath(row.Runs);
        ASSERT_TRUE(fs::is_regular_file(system)) << row.Runs;
        EXPECT_TRUE(RunsType(miratest::ReadFile(system), std::stoi(row.Type))) << row.Runs;
    }
}

}  // namespace
