/*
 * Copies an environment variable into a global text, with a null result turned into empty text
 * because std::string cannot take null.
 */
#include "base/InstallFolder.h"

#include <cstdlib>

#include "base/ProgramState.h"

std::string InstallFolder;

namespace {
const int kResetFolder = RegisterStateReset([] { InstallFolder.clear(); });
}

const std::string& ReadInstallFolder()
{
    const char* value = std::getenv("TAVOMIRA");
    InstallFolder = value != nullptr ? value : "";
    return InstallFolder;
}
