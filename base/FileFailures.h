#pragma once
// Rows for result files that cannot be created or written: the file's name
// and the system's reason, so that a missing folder or an overlong name is
// told apart from a full disk.

#include <exception>
#include <fstream>
#include <string>

// "<what> <file>: <reason>" with the reason of the last failed file call
// (errno), e.g. "cannot create the output file res/Out.xls: No such file or
// directory".
std::string FileFailureText(const std::string& what, const std::string& file);

// The row of an exception caught around reading a file: "try-catch:
// <doing> failed (<what the library said>)", so that the row tells what was
// being done and not only which construct caught it.
std::string TryCatchText(const std::string& doing, const std::exception& caught);

// Closes `out`; false when a write or the close failed (errno then tells
// FileFailureText why).
bool ClosedCleanly(std::ofstream& out);
