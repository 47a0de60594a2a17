#pragma once
// The control-file mode of MiraSys (one system built from a control file and
// all its batch runs solved, with the system's log "SysErrLog.htm"), and the
// way rows name a control text.

#include <iosfwd>
#include <string>

class RunToken;
class TAVOMIRA001;

// Builds `system` from `controlFile` (the network gets the install folder
// and the run token), solves its batch and writes its result files. When the
// control file or the system cannot be read or built, or its solving space
// cannot be allocated, nothing is solved and a line on `console` says that
// the run was not made. 0 when the batch was run, 1 when it was not.
int RunControlFile(TAVOMIRA001& system, RunToken& token, const std::string& installFolder,
                   const std::string& controlFile, std::ostream& console);

// A control text as rows name it: in double quotes, without the blanks, tabs
// and line ends around it.
std::string QuotedControlText(const std::string& text);
