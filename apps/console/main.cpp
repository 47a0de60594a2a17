// MiraSys: runs the system of the control file "SystemConfig.dat", a run file
// of several systems, or the property-table generator, chosen by the number
// of arguments.

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "base/InstallFolder.h"
#include "base/ResidualVector.h"
#include "system/ControlFile.h"
#include "system/RunFile.h"
#include "system/TAVOMIRA001.h"
#include "properties/generator/PropertyTableGenerator.h"

int main(int argc, char** argv)
{
    // One system and its run token in every mode; only the control-file mode
    // uses them (a run file makes its own).
    auto token = std::make_unique<RunToken>();
    auto systems = std::vector<std::unique_ptr<TAVOMIRA001>>();
    systems.push_back(std::make_unique<TAVOMIRA001>());

    const std::string& folder = ReadInstallFolder();
    std::cout << "TAVOMIRA:\t" << folder << "\n";

    if (argc == 3 || argc == 4) {
        // A fluid name, an output folder and an optional "C..." switch for
        // the blocks above the critical pressure.
        const bool supercritical = argc == 4 && argv[3][0] == 'C';
        return GeneratePropertyTables(argv[1], argv[2], folder, supercritical) == 0 ? 0 : 1;
    }
    if (argc == 2) {
        std::cout << "Run desktop version:\t" << argv[1] << "\n";
        // Exit status 1 when a step of the run file failed (its result files
        // are then not written).
        return ExecuteRunFile(argv[1], folder) == 0 ? 0 : 1;
    }

    // No argument (or more than three): the system of the control file.
    // Exit status 1 when it was not run: a failed build must not pass for a
    // finished run in a script that calls MiraSys.
    return RunControlFile(*systems.front(), *token, folder, "SystemConfig.dat", std::cout);
}
