/*
 * Builds failure texts for file work and reports whether an output stream finished without error.
 */
#include "base/FileFailures.h"

#include <cerrno>
#include <cstring>

std::string FileFailureText(const std::string& what, const std::string& file)
{
    // Copied first, because building the text below may itself change errno.
    const int error = errno;
    std::string text = what + " " + file;
    if (error != 0) text += std::string(": ") + std::strerror(error);
    return text;
}

bool ClosedCleanly(std::ofstream& out)
{
    errno = 0;
    out.close();
    return static_cast<bool>(out);
}

std::string TryCatchText(const std::string& doing, const std::exception& caught)
{
    return "try-catch: " + doing + " failed (" + caught.what() + ")";
}
