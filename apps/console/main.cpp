// MiraSys: runs the system of the control file "SystemConfig.dat", a run file
// of several systems, or the property-table generator, chosen by the number
// of arguments.

#include <iostream>
#include <string>

#include "framework/base/ErrLog.h"
#include "framework/base/InstallFolder.h"

int main(int argc, char** argv)
{
    const std::string& folder = ReadInstallFolder();
    std::cout << "TAVOMIRA:\t" << folder << "\n";

    if (argc == 3 || argc == 4) {
        // A fluid name, an output folder and an optional "C..." switch.
        std::cout << "The property-table generator is not available in this build yet.\n";
        return 0;
    }
    if (argc == 2) {
        std::cout << "Run desktop version:\t" << argv[1] << "\n";
        std::cout << "Run files are not available in this build yet.\n";
        return 0;
    }

    // No argument (or more than three): the system of the control file.
    const std::string controlFile = "SystemConfig.dat";
    ErrLog systemLog;
    systemLog.SetFile("SysErrLog.htm");
    systemLog.PrintOn();
    std::cout << "Run web version:\t" << controlFile << "\n";
    systemLog.RaiseError("main", "the system network is not available in this build yet");
    return 0;
}
