#include <iostream>

#include "framework/base/InstallFolder.h"

int main()
{
    const std::string& folder = ReadInstallFolder();
    std::cout << "TAVOMIRA:\t" << folder << "\n";
    return 0;
}
