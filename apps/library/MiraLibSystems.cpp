// The system calls of MiraLib: a host sets inputs of up to 20 systems, runs
// their batches and reads their results, by system number, component index
// and record index, in each record's internal unit.
//
// The library's state lives in this one file, made when the library is
// loaded and destroyed when it is unloaded. Definition order is
// construction order: the run token outlives the systems that point to it,
// and each system closes its own log (the network first) when it goes.

#include <array>
#include <cmath>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "apps/library/MiraLib.h"
#include "base/ErrLog.h"
#include "base/ResidualVector.h"
#include "system/TAVOMIRA001.h"

namespace {

constexpr int kSystemCount = 20;
constexpr double kOutputFailed = -999999999.0;
// The install folder holds at most this many characters.
constexpr std::size_t kMaxInstallFolder = 499;

RunToken SharedRunToken;
unsigned char LogSwitch = 0;
std::array<unsigned char, kSystemCount> OutputListWritten{};
std::array<TAVOMIRA001, kSystemCount> SystemTable;

// printf-style text cut at a fixed length: the formats are ours, the values
// the host's, so no value can make a row run long.
std::string Bounded(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Bounded(const char* format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return n < 0 ? std::string() : std::string(buffer);
}

// The host's text as a row's location and a file name; no text is no name.
std::string HostText(const char* text)
{
    return text == nullptr ? std::string() : std::string(text);
}

bool IsSystemNumber(int n)
{
    return n >= 0 && n < kSystemCount;
}

TAVOMIRA001& System(int n)
{
    return SystemTable[static_cast<std::size_t>(n)];
}

// A preparation that did not run to its end leaves no arrays to run on:
// the system then counts as not ready and the next run prepares it again.
int Allocate(TAVOMIRA001& system)
{
    const int code = system.AllocateSolvingSpace();
    if (code != 0) system.FreeSolvingSpace();
    return code;
}

}  // namespace

// Prepares system n (0 .. 19): the install folder, the shared run token,
// the log "SysErrLog<n>.htm", the build and, when asked, the solving space.
int InitializeSystem(const char* controlFile, int n, bool allocate)
{
    TAVOMIRA001& system = System(n);
    int code = 0;
    const char* folder = std::getenv("TAVOMIRA");
    const std::string installFolder = folder == nullptr ? std::string() : std::string(folder);
    if (installFolder.size() > kMaxInstallFolder) {
        code = -1;
    } else {
        system.GetNetwork().SetInstallFolder(installFolder);
        system.GetNetwork().SetRunToken(&SharedRunToken);
        ErrLog& log = system.GetLog();
        if (!log.IsEnabled()) {
            // Built by appending: GCC 12's -Wrestrict misreads "text" + string.
            std::string name = "SysErrLog";
            name += std::to_string(n);
            name += ".htm";
            log.SetFile(name);
        }
        if (LogSwitch == 1) log.PrintOn();
        if (system.GetSystemCtrl(HostText(controlFile)) != 0) {
            code = -1;
        } else if (!allocate) {
            return 0;
        } else {
            code = Allocate(system);
            if (code == 0) return 0;
        }
    }
    HXErrLog.RaiseError(HostText(controlFile), Bounded("-Initialize System (%d)", n));
    return code;
}

extern "C" {

double TAVOInputVariable(const char* controlFile, int system, int component, int recordKind, int recordIndex,
                         int callTag, double value, int allocate, int logSwitch)
{
    if (logSwitch == 1) LogSwitch = 1;
    if (!HXErrLog.IsEnabled()) {
        HXErrLog.SetFile("./HXErrLog.htm");
        if (LogSwitch == 1) HXErrLog.PrintOn();
    }
    if (system < 0) return 0.0;

    int code = 0;
    if (system >= kSystemCount) {
        code = -1;
    } else {
        TAVOMIRA001& sys = System(system);
        if (!sys.IsBuilt()) code = InitializeSystem(controlFile, system, false);
        NRSys001& net = sys.GetNetwork();
        if (code == 0 && (component < 0 || component >= net.GetComponentCount())) code = -1;
        if (code == 0) {
            Component001& c = *net.GetComponent(component);
            bool ok = false;
            if (recordKind == 1) {
                Parameter& p = c.GetParameter(recordIndex, ok);
                if (!ok || p.Kind == 's' || p.Kind == 'S') {
                    // A string parameter holds its text, not a number.
                    code = -1;
                } else {
                    p.Value = value;
                    // Components read an integer parameter's int value.
                    if ((p.Kind == 'i' || p.Kind == 'I') && value > INT_MIN - 1.0 && value < INT_MAX + 1.0)
                        p.IntValue = static_cast<int>(value);
                    // Components that keep what they set up from their
                    // records refresh it before the next run.
                    c.OnRunEvent(0, recordIndex, 1);
                }
            } else {
                SolvVariable& v = c.GetSolvVariable(recordIndex, ok);
                if (!ok) {
                    code = -1;
                } else if (v.Fixed) {
                    v.Value = value;
                    c.OnRunEvent(0, recordIndex, 0);
                }
            }
        }
        if (code == 0 && allocate == 1 && !sys.IsAllocated()) code = Allocate(sys);
    }
    if (code == 0) return 0.0;
    HXErrLog.RaiseError(HostText(controlFile), Bounded("-Input (%d, %d, %d, %d, %d, %lf, %d)", system, component,
                                                       recordKind, recordIndex, callTag, value, allocate));
    return code;
}

int RunTAVOMIRA(const char* controlFile, int system, int skipRun, int writeOutputList)
{
    int code = 0;
    if (!IsSystemNumber(system)) {
        code = -1;
    } else {
        TAVOMIRA001& sys = System(system);
        if (!sys.IsAllocated()) code = InitializeSystem(controlFile, system, true);
        if (code == 0) {
            code = skipRun != 0 ? -1 : sys.BatchSolve();
            unsigned char& written = OutputListWritten[static_cast<std::size_t>(system)];
            if (writeOutputList == 1 && written == 0) {
                sys.PrintResults();
                written = 1;
            }
            if (code == 0) return 0;
        }
    }
    HXErrLog.RaiseError(HostText(controlFile), Bounded("-Run (%d)", system));
    return code;
}

double TAVOOutputVariable(int system, int component, int recordIndex, int callTag)
{
    // What a failed build left in the network is no result.
    if (IsSystemNumber(system) && System(system).IsBuilt()) {
        NRSys001& net = System(system).GetNetwork();
        if (component >= 0 && component < net.GetComponentCount()) {
            bool ok = false;
            const SolvVariable& v = net.GetComponent(component)->GetSolvVariable(recordIndex, ok);
            if (ok) return v.Value;
        }
    }
    HXErrLog.RaiseError("Output variable -", Bounded("-Out (%d, %d, %d, %d)", system, component, recordIndex, callTag));
    return kOutputFailed;
}

}  // extern "C"
