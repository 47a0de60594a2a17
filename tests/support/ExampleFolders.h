#pragma once
// The bundled examples as the tests see them: the folders below examples/
// with a README, the figures table of a README ("## Figures": what the
// figure is, the system file with "with <fluid>" when the control file's
// REFR line must name another fluid, the run from 1, the column of Out.xls
// and the figure as written), and every system file of a folder paired
// with the control file that runs it.

#include <ostream>
#include <string>
#include <vector>

namespace comptest {

struct Figure {
    std::string What;
    std::string SystemFile;
    std::string Refrigerant;  // empty: the control file's own
    int Run = 0;              // from 1
    std::string Column;
    std::string Text;  // as written
};

// The rows of the table under "## Figures"; a message in `problem` when the
// section or its columns are missing or a row cannot be read.
std::vector<Figure> ReadFigures(const std::string& readme, std::string& problem);

// The example folders (their names below examples/) that hold a README,
// sorted.
std::vector<std::string> ExampleNames();

// One way to run an example: a system file of its folder with the folder's
// SystemConfig.dat, on the fluid the README's figures give that file (the
// control file's own when they name none).
struct ExampleSystem {
    std::string Folder;
    std::string SystemFile;
    std::string Refrigerant;  // empty: the control file's own
};

// Every system file (*.sys) of every example folder with a control file,
// once for each fluid the figures table runs it with (once on the control
// file's own fluid when the table names it without one or not at all).
std::vector<ExampleSystem> ExampleSystems();

inline void PrintTo(const ExampleSystem& e, std::ostream* out)
{
    *out << e.Folder << "/" << e.SystemFile << (e.Refrigerant.empty() ? "" : " with " + e.Refrigerant);
}

// The copied control file of the working folder made to run `systemFile`,
// and `refrigerant` when one is given.
void PointControlFile(const std::string& systemFile, const std::string& refrigerant);

}  // namespace comptest
