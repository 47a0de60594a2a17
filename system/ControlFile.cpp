// The system object's construction and its control file.

#include <exception>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

#include "base/DebugFlag.h"
#include "base/FileFailures.h"
#include "base/KeywordText.h"
#include "system/ControlFile.h"
#include "system/TAVOMIRA001.h"

namespace {

// Blanks are no separators: "INFILE hp.dat" is one token, still INFILE.
constexpr std::string_view kControlSeparators = ",\t!\n";

constexpr const char* kParseWhere = "TAVOMIRA001::ParseCtrlLine";

// Matches a prefix in exact case: "REFRIGERANT" passes for "REFR", while a token shorter than the
// word does not match.
bool StartsWith(const std::string& token, std::string_view word)
{
    return token.compare(0, word.size(), word) == 0;
}

// The token after the current one when it is a number; the reader stays
// put otherwise.
bool OptionalNumber(TokenReader& tokens, int& value)
{
    // The position is remembered because Next moves on even when the token turns out to be the
    // next keyword, which the main loop must still see.
    const std::size_t at = tokens.Position();
    std::string field;
    if (tokens.Next(field, kControlSeparators) && ParseInt(field, value)) return true;
    tokens.SetPosition(at);
    return false;
}

}  // namespace

// The network writes to the log of this object through a plain pointer, so the log must outlive
// it.
TAVOMIRA001::TAVOMIRA001() : network_(std::make_unique<NRSys001>())
{
    network_->SetErrLog(&log_);
}

TAVOMIRA001::~TAVOMIRA001()
{
    // The components write into the log: the network goes first.
    network_.reset();
}

// Carries over what was set on the network from outside, such as the install folder, run token and
// makers, and returns the rest to its starting values. The new network is filled before the old
// one is replaced, since the settings are read from the old one. A setting added to the network
// that must survive a second attempt has to be copied here too.
void TAVOMIRA001::ResetForRebuild()
{
    auto fresh = std::make_unique<NRSys001>();
    fresh->SetErrLog(&log_);
    fresh->SetInstallFolder(network_->GetInstallFolder());
    fresh->SetRunToken(network_->GetRunToken());
    fresh->SetRefrigerantMaker(network_->GetRefrigerantMaker());
    fresh->SetCoolantMaker(network_->GetCoolantMaker());
    network_ = std::move(fresh);
    templateTypes_.clear();
    templateWritten_ = false;
    systemFileFound_ = false;
    systemFile_ = "hpdata.dat";
    details_ = 0;
}

int TAVOMIRA001::GetSystemCtrl(const std::string& name)
{
    // A system that is built stays as it is; a later call reads no file and reports success.
    if (built_) return 0;
    // What a failed build left (components, links, REFR counts, names) must
    // not stay in the network that is built next.
    if (buildAttempted_) ResetForRebuild();

    const std::string file = name.empty() ? "SystemCtrl.dat" : name;
    int result = 0;
    std::string text;
    bool opened = false;
    try {
        std::ifstream in(file, std::ios::binary);
        if (in) {
            std::ostringstream buffer;
            buffer << in.rdbuf();
            text = WithoutCarriageReturns(buffer.str());
            opened = true;
        }
    } catch (const std::exception& e) {
        log_.RaiseError("GetSystemCtrl", TryCatchText("reading the control file " + file, e));
        result -= 1;
    }
    if (!opened) {
        // An exception while reading has already written its row and set the result, so the
        // missing-file row is left out then.
        if (result == 0) {
            log_.RaiseError("GetSystemCtrl", "No SystemCtrl.dat");
            result = -1;
        }
    } else {
        // The title runs to the first '!'; the rest of its line is a comment.
        std::size_t pos = text.find('!');
        // For "My system ! note", a line end and "REFR,R22!", parsing starts at REFR. A text
        // without any '!' is all title and gives no statements.
        pos = pos == std::string::npos ? text.size() : text.find('\n', pos);
        pos = pos == std::string::npos ? text.size() : pos + 1;
        // Each statement runs to the next '!' and may span several lines, because line ends are
        // separators too. What follows the '!' on its line is skipped as a comment. A last
        // statement without '!' is still parsed.
        while (pos < text.size()) {
            const std::size_t bang = text.find('!', pos);
            const std::size_t end = bang == std::string::npos ? text.size() : bang;
            if (end - pos > kMaxControlText) {
                log_.RaiseError("GetSystemCtrl", "control text longer than " + std::to_string(kMaxControlText) +
                                                     " characters; the rest of the file is not read");
                result -= 1;
                break;
            }
            result += ParseCtrlLine(text.substr(pos, end - pos));
            if (bang == std::string::npos) break;
            const std::size_t eol = text.find('\n', bang + 1);
            pos = eol == std::string::npos ? text.size() : eol + 1;
        }
    }
    // The system is attempted even after refused statements, so one run can log both kinds of
    // trouble; the refusals remain in the returned sum.
    return result + GetSystemConfig();
}

// Reads the statement as pairs of keyword and argument and numbers the pairs. The token after a
// keyword is consumed even by keywords that ignore it, such as DETAILS, so leaving it out makes
// the next keyword vanish as an argument. Settings take effect at once and are not undone when a
// later pair is refused.
int TAVOMIRA001::ParseCtrlLine(const std::string& text)
{
    if (built_) return 0;
    NRSys001& net = *network_;
    TokenReader tokens(text);
    std::string token;
    int ordinal = 0;
    int lastBad = -1;
    int lastNote = -1;
    while (tokens.Next(token, kControlSeparators)) {
        // "DETAILS, x, NOTE, y": the blank after a comma is no part of a keyword.
        token.erase(0, token.find_first_not_of(' '));
        if (token.empty()) continue;
        ++ordinal;
        std::string argument;
        tokens.Next(argument, kControlSeparators);
        // "INFILE, hp.dat" names "hp.dat", not " hp.dat".
        const std::size_t first = argument.find_first_not_of(' ');
        argument = first == std::string::npos ? std::string()
                                              : argument.substr(first, argument.find_last_not_of(' ') - first + 1);
        const bool hasArgument = !argument.empty();
        bool bad = false;
        // Why a bad token is bad, for its row; empty when a row was written
        // already where the token failed.
        std::string why;
        // The order of the tests matters: whole words come before the single letters, or GUESSROOT
        // would be taken by the 'G' test. C and G are accepted in either case, the words and N
        // only in capitals.
        if (StartsWith(token, "REFR")) {
            int n = 1;
            if (!hasArgument) {
                bad = true;
                why = "no fluid name after";
            } else {
                OptionalNumber(tokens, n);
                // A missing number counts as 1: "REFR,R22" passes 2 to LetRefrigerant, and
                // "REFR,R22,3" passes 1.
                if (net.LetRefrigerant(argument, n == 1 ? 2 : 1) != 0) bad = true;
            }
        } else if (StartsWith(token, "INFILE")) {
            if (!hasArgument) {
                bad = true;
                why = "no file name after";
            } else if (argument.size() > kMaxSystemFileName) {
                log_.RaiseError("TAVOMIRA001::ParseCtrlLine",
                                "system file name longer than " + std::to_string(kMaxSystemFileName) + " characters");
                bad = true;
            } else {
                // The name is kept even when no such file exists; systemFileFound_ is what later
                // decides between building and writing a template. The error_code form keeps a
                // failed file query from throwing.
                systemFile_ = argument;
                std::error_code ec;
                if (std::filesystem::is_regular_file(argument, ec)) systemFileFound_ = true;
            }
        } else if (StartsWith(token, "OUTFILE")) {
            if (hasArgument) {
                net.SetOutFile(argument);
            } else {
                bad = true;
                why = "no file name after";
            }
        } else if (StartsWith(token, "OUTFORM")) {
            int n = 0;
            // A missing or unreadable number falls back to form 0 and is not an error.
            if (!hasArgument || !ParseInt(argument, n)) n = 0;
            net.SetOutForm(n);
        } else if (StartsWith(token, "TEMPFILE")) {
            int n = 0;
            if (!hasArgument) {
                bad = true;
                why = "no file name after";
            } else {
                OptionalNumber(tokens, n);
                net.SetTempFile(argument, n);
            }
        } else if (StartsWith(token, "GUESSROOT")) {
            if (hasArgument) {
                net.SetGuessRoot(argument);
            } else {
                bad = true;
                why = "no root after";
            }
        } else if (StartsWith(token, "DETAILS")) {
            details_ = 1;
            lastNote = ordinal;
        } else if (StartsWith(token, "DEBUG")) {
            DebugFlag = 1;
            lastNote = ordinal;
        } else if (token.front() == 'C' || token.front() == 'c') {
            int type = 0;
            if (!hasArgument || !ParseInt(argument, type)) {
                bad = true;
                why = "no component type number after";
            } else if (static_cast<int>(templateTypes_.size()) < kMaxTemplateTypes) {
                templateTypes_.push_back(type);
            }
        } else if (token.front() == 'G' || token.front() == 'g') {
            int n = 0;
            if (!hasArgument || !ParseInt(argument, n)) n = 0;
            net.SetGuessOption(n);
        } else if (token.front() == 'N') {
            lastNote = ordinal;
        } else {
            bad = true;
            why = "unknown keyword";
        }
        if (bad) {
            lastBad = ordinal;
            // Every refused token is named: one misspelt keyword makes the
            // whole system unbuilt, and the log is where the user looks.
            if (!why.empty())
                log_.RaiseError(kParseWhere, why + " " + QuotedControlText(token) + " in the control line " +
                                                 QuotedControlText(text));
        }
    }
    // A note after the last refused pair excuses it: "XYZ,1,NOTE,2" has its bad pair at 1 and its
    // note at 2 and gives 0, while "NOTE,2,XYZ,1" gives -1. The row for XYZ is written in both
    // cases.
    return lastBad > lastNote ? -1 : 0;
}

int TAVOMIRA001::GetSystemConfig()
{
    if (built_) return 0;
    if (systemFileFound_) {
        // Set before the build, so that a failure makes the next GetSystemCtrl start from a fresh
        // network.
        buildAttempted_ = true;
        const int r = network_->Build(systemFile_);
        if (r != 0) log_.RaiseError("GetSystemConfig", "fail to build the system");
        else built_ = true;
        return r;
    }
    // Without a system file the component types from the control file go into a template. The
    // result is -1 even when that succeeds, since there is still no system to solve; WroteTemplate
    // tells the two outcomes apart.
    if (!templateTypes_.empty()) {
        buildAttempted_ = true;
        templateWritten_ =
            network_->PrintComponentList(templateTypes_.data(), static_cast<int>(templateTypes_.size())) == 0;
    }
    log_.RaiseError("GetSystemConfig", "No component file, suggest adding one using the template");
    return -1;
}

std::string QuotedControlText(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    // Text of blanks alone must leave here, because npos is no valid start for the append below.
    if (first == std::string::npos) return "\"\"";
    // Built by appending: GCC 12's -Wrestrict misreads "\"" + substr at -O3.
    std::string quoted = "\"";
    quoted.append(text, first, text.find_last_not_of(" \t\r\n") - first + 1);
    quoted += '"';
    return quoted;
}

int RunControlFile(TAVOMIRA001& system, RunToken& token, const std::string& installFolder,
                   const std::string& controlFile, std::ostream& console)
{
    const std::string logName = "SysErrLog.htm";
    // Folder, run token and log file are set before GetSystemCtrl, which already builds the
    // network and writes rows. The folder is cut to the length the network accepts.
    system.GetNetwork().SetInstallFolder(installFolder.substr(0, NRSys001::kMaxFileNameLength));
    system.GetNetwork().SetRunToken(&token);
    system.GetLog().SetFile(logName);
    system.GetLog().PrintOn();
    console << "Run web version:\t" << controlFile << "\n";
    int made = 1;
    const int built = system.GetSystemCtrl(controlFile);
    // Writing the template counts as a successful run and returns 0, though nothing is solved. It
    // is tested before the general failure because GetSystemCtrl returns non-zero for both.
    if (built != 0 && system.WroteTemplate()) {
        console << "The component template ComponentsTemplate.xls was written for the component types of "
                << controlFile << ": fill in its values, add the L, T and B rows, save it as the system file and "
                << "name that with INFILE\n";
        made = 0;
    } else if (built != 0) {
        console << "The run was not made: " << controlFile << " or the system it names could not be read or built;"
                << " the reasons stand in " << logName << "\n";
    } else if (system.AllocateSolvingSpace() != 0) {
        console << "The run was not made: the solving space of the system could not be prepared;"
                << " the reasons stand in " << logName << "\n";
    } else {
        system.BatchSolve();
        system.PrintResults();
        system.GetNetwork().PrintSubsetFile();
        made = 0;
    }
    // Reached on every path that returns, also when the solving space was never allocated or its
    // allocation failed.
    system.FreeSolvingSpace();
    return made;
}
