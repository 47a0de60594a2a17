/*
 * Records failures as a growing text with a flag and, once a file is set, as rows of an HTML
 * table. Raised errors and warnings get their context added and go to the row writer, which opens
 * the file on demand. A row needs both printing switched on and a file named, whereas an error
 * changes the flag, text and count regardless. Warnings touch none of those three.
 */
#include "base/ErrLog.h"

#include <ctime>

#include "base/ProgramState.h"

ErrLog HXErrLog;

namespace {
const int kResetHX = RegisterStateReset([] { HXErrLog.Reset(); });
// The length is tested before appending, so the last entry added can carry the text past this
// limit.
constexpr std::size_t kMaxText = 1000;
}  // namespace

std::string HtmlCellText(const std::string& text)
{
    if (text.empty()) return "&nbsp;";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // The source is copied character by character into a separate text, so the & of an entity
        // just added is not escaped again.
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

ErrLog::~ErrLog()
{
    Close();
}

void ErrLog::RaiseError(const std::string& location, const std::string& message)
{
    // While the flag is up, errors are chained: A.x followed by B.y gives "A.x+B.y". Once a caller
    // has zeroed ErrFlag, the next error starts the text afresh.
    if (ErrFlag == 1) {
        if (text_.size() < kMaxText) text_ += "+" + location + "." + message;
    } else {
        text_ = location + "." + message;
    }
    ErrFlag = 1;
    ++errorCount_;
    if (print_ == 1 && enabled_) WriteRow("\t\t<TD>Error!</TD>\n", location, WithContext(message));
}

void ErrLog::RaiseSecondError(const std::string& location, const std::string& message)
{
    secondFlag_ = 1;
    RaiseError(location, message);
}

void ErrLog::RaiseWarning(const std::string& location, const std::string& message)
{
    if (print_ == 1 && enabled_) WriteRow("\t\t<TD>Warning!</TD>\n", location, WithContext(message));
}

void ErrLog::ClearError(const std::string& location, const std::string& message, int)
{
    // The error count is left alone, so a caller comparing counts still sees that errors were
    // raised.
    ErrFlag = 0;
    secondFlag_ = 0;
    text_.clear();
    WriteRow("\t\t<TD><B>Clearing!</B></TD>\n", location, message);
}

std::string ErrLog::WithContext(const std::string& message) const
{
    std::string context;
    auto add = [&](const std::string& part) {
        if (part.empty() || message.find(part) != std::string::npos) return;
        if (!context.empty()) context += ", ";
        context += part;
    };
    if (subject_ != nullptr) add(subject_->SubjectText());
    add(source_);
    add(run_);
    if (context.empty()) return message;
    return message + " [" + context + "]";
}

void ErrLog::SetFile(const std::string& fileName)
{
    // Only Reset lowers enabled_, so the first name holds until then.
    if (enabled_) return;
    fileName_ = fileName;
    enabled_ = 1;
    Open();
}

void ErrLog::WriteTableStart()
{
    std::fputs("<TABLE BORDER=\"1\">\n", file_);
    std::fputs("\t<TR>", file_);
    std::fputs("\t\t<TH>Event</TH>\n", file_);
    std::fputs("\t\t<TH>Function</TH>\n", file_);
    std::fputs("\t\t<TH>Description</TH>\n", file_);
    std::fputs("\t</TR>", file_);
}

void ErrLog::Open()
{
    // A file that is already open is left as it is, which lets WriteRow call this before each row.
    if (!enabled_ || file_ != nullptr) return;
    // Once the file holds rows, a reopen after Close appends a new table
    // instead of replacing the file, so no row is lost.
    file_ = std::fopen(fileName_.c_str(), written_ ? "a" : "w");
    if (file_ == nullptr) return;
    if (!written_) {
        char date[32];
        char clock[32];
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        std::strftime(date, sizeof date, "%m/%d/%y", &local);
        std::strftime(clock, sizeof clock, "%H:%M:%S", &local);
        std::fprintf(file_, "Starting error log %s %s.\n\n", date, clock);
        std::fputs("<P>", file_);
        // Set only after a successful open, so a failed first attempt is tried again in create
        // mode.
        written_ = true;
    }
    WriteTableStart();
    std::fflush(file_);
}

void ErrLog::Close()
{
    if (!enabled_ || file_ == nullptr) return;
    std::fputs("</TABLE>\n", file_);
    std::fclose(file_);
    file_ = nullptr;
}

void ErrLog::WriteRow(const char* eventCell, const std::string& location, const std::string& message)
{
    if (print_ != 1 || !enabled_) return;
    Open();
    if (file_ == nullptr) return;
    std::fputs("\t<TR>", file_);
    std::fputs(eventCell, file_);
    std::fprintf(file_, "\t\t<TD>%s</TD>\n", HtmlCellText(location).c_str());
    std::fprintf(file_, "\t\t<TD>%s</TD>\n", HtmlCellText(message).c_str());
    std::fputs("\t</TR>", file_);
    // Rows must survive a crash of the process that writes them.
    std::fflush(file_);
}

void ErrLog::Reset()
{
    // Must come before enabled_ is cleared: Close does nothing on a disabled log, and the file
    // would stay open.
    Close();
    text_.clear();
    print_ = 0;
    ErrFlag = 0;
    secondFlag_ = 0;
    fileName_.clear();
    enabled_ = 0;
    written_ = false;
    subject_ = nullptr;
    source_.clear();
    run_.clear();
    errorCount_ = 0;
}
