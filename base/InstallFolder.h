#pragma once
// The folder named by the environment variable TAVOMIRA, read once at start;
// property tables and libraries are looked up below it.

#include <string>

extern std::string InstallFolder;

// Reads TAVOMIRA into InstallFolder (empty text when it is not set) and
// returns the value.
const std::string& ReadInstallFolder();
