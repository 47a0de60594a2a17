/*
 * Turns the README tables of the example folders into figures and runnable systems for the tests.
 * ReadFigures parses the markdown text, and ExampleSystems joins its rows to the .sys files found
 * on disk, so each pairing of file and fluid comes out once. PointControlFile then edits the
 * control file in the current working folder, which must already hold a copy, before such a system
 * is run.
 */
#include "tests/support/ExampleFolders.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <utility>

#include "tests/support/SystemRun.h"
#include "tests/support/TestSupport.h"

namespace comptest {

namespace fs = std::filesystem;

namespace {

std::string Trim(std::string s)
{
    const auto keep = [](char c) { return c != ' ' && c != '\t' && c != '`' && c != '\r'; };
    const auto first = std::find_if(s.begin(), s.end(), keep);
    const auto last = std::find_if(s.rbegin(), s.rend(), keep).base();
    // A string with nothing to keep leaves first at the end and last at the beginning, so the
    // comparison also guards the range constructor.
    return first < last ? std::string(first, last) : std::string();
}

std::vector<std::string> Cells(const std::string& line)
{
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(line.substr(line.find('|') + 1));
    while (std::getline(in, cell, '|')) cells.push_back(Trim(cell));
    // Blanks after the closing bar would count as a cell. An empty last column is dropped as well,
    // which ReadFigures then reports as too few cells.
    if (!cells.empty() && cells.back().empty()) cells.pop_back();
    return cells;
}

}  // namespace

std::vector<Figure> ReadFigures(const std::string& readme, std::string& problem)
{
    std::vector<Figure> figures;
    std::istringstream in(readme);
    std::string line;
    bool inSection = false;
    std::map<std::string, std::size_t> column;
    while (std::getline(in, line)) {
        if (line.rfind("## ", 0) == 0) {
            inSection = Trim(line.substr(3)) == "Figures";
            continue;
        }
        if (!inSection || line.find('|') == std::string::npos) continue;
        const std::vector<std::string> cells = Cells(line);
        // The first row with a bar is the header. Cells are looked up by its names, so columns may
        // stand in any order and extra ones do no harm.
        if (column.empty()) {
            for (std::size_t i = 0; i < cells.size(); ++i) column[cells[i]] = i;
            for (const char* name : {"what", "system file", "run", "column", "figure"})
                if (column.count(name) == 0) problem = std::string("the figures table has no column \"") + name + "\"";
            if (!problem.empty()) return {};
            continue;
        }
        // An empty first cell also passes this test, so such a row is skipped without a message.
        if (!cells.empty() && cells[0].find_first_not_of("-: ") == std::string::npos) continue;  // the rule
        if (cells.size() < column.size()) {
            problem = "a figures row has too few cells: " + line;
            return {};
        }
        Figure f;
        f.What = cells[column["what"]];
        f.SystemFile = cells[column["system file"]];
        // The cell "`a.sys` with R22" arrives as "a.sys` with R22"; the split gives "R22" and
        // "a.sys`", and the second Trim takes off the inner backtick.
        const std::size_t with = f.SystemFile.find(" with ");
        if (with != std::string::npos) {
            f.Refrigerant = Trim(f.SystemFile.substr(with + 6));
            f.SystemFile = Trim(f.SystemFile.substr(0, with));
        }
        f.Column = cells[column["column"]];
        f.Text = cells[column["figure"]];
        try {
            f.Run = std::stoi(cells[column["run"]]);
        } catch (const std::exception&) {
            // Text that is no number becomes 0, so the range check below rejects it with the same
            // message.
            f.Run = 0;
        }
        if (f.Run < 1) {
            problem = "a figures row has no run number from 1: " + line;
            return {};
        }
        figures.push_back(f);
    }
    if (column.empty()) problem = "no \"## Figures\" table";
    return figures;
}

std::vector<std::string> ExampleNames()
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(comptest::SourcePath("examples")))
        if (fs::exists(entry.path() / "README.md")) names.push_back(entry.path().filename().string());
    // Directory iteration has no specified order; sorting keeps the list the same between runs.
    std::sort(names.begin(), names.end());
    return names;
}

void PointControlFile(const std::string& systemFile, const std::string& refrigerant)
{
    std::string text = miratest::ReadFile("SystemConfig.dat");
    // The match stops at '!' or the line end, so a trailing remark on the line survives.
    text = std::regex_replace(text, std::regex("INFILE[^!\\n]*"), "INFILE, " + systemFile + " ");
    if (!refrigerant.empty())
        text = std::regex_replace(text, std::regex("REFR[^!\\n]*"), "REFR, " + refrigerant + " ");
    miratest::WriteFile("SystemConfig.dat", text);
}

std::vector<ExampleSystem> ExampleSystems()
{
    std::vector<ExampleSystem> systems;
    for (const std::string& name : ExampleNames()) {
        const fs::path folder = SourcePath("examples/" + name);
        if (!fs::exists(folder / "SystemConfig.dat")) continue;
        std::string problem;
        // An unreadable table is no error here: it gives no figures, and the folder's files run on
        // the control file's own fluid.
        const std::vector<Figure> figures = ReadFigures(miratest::ReadFile(folder / "README.md"), problem);
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".sys") files.push_back(entry.path().filename().string());
        std::sort(files.begin(), files.end());
        for (const std::string& file : files) {
            // Figures naming no fluid, R22 and R22 again give two systems, "" and "R22".
            std::set<std::string> fluids;
            for (const Figure& f : figures)
                if (f.SystemFile == file) fluids.insert(f.Refrigerant);
            if (fluids.empty()) fluids.insert("");
            for (const std::string& fluid : fluids) systems.push_back({name, file, fluid});
        }
    }
    return systems;
}

}  // namespace comptest
