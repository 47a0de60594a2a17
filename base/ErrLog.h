#pragma once
// The engine's error channel. A failing function raises an error with its
// location and a short message and returns a sentinel; the caller tests
// ErrFlag and adds its own row. A log that has a file writes each event as a
// row of an HTML table.

#include <cstdio>
#include <string>

// What a row can be about (a component of the system). While a log has a
// subject, every error and warning row it writes names it, so a message
// raised deep in a reader or a solver step still tells the user which
// component it concerns without each caller spelling that out.
class ErrSubject {
public:
    virtual std::string SubjectText() const = 0;

protected:
    ~ErrSubject() = default;
};

class ErrLog {
public:
    ErrLog() = default;
    ~ErrLog();
    ErrLog(const ErrLog&) = delete;
    ErrLog& operator=(const ErrLog&) = delete;

    void RaiseError(const std::string& location, const std::string& message);
    void RaiseSecondError(const std::string& location, const std::string& message);
    void RaiseWarning(const std::string& location, const std::string& message);
    void ClearError(const std::string& location, const std::string& message, int unused = 1);

    void PrintOn() { print_ = 1; }
    void PrintOff() { print_ = 0; }
    bool IsPrinting() const { return print_ != 0; }

    // Names the file once; later calls are ignored. Opens it at once.
    void SetFile(const std::string& fileName);
    bool IsEnabled() const { return enabled_ != 0; }
    void Open();
    void Close();

    const std::string& GetText() const { return text_; }
    const std::string& GetFileName() const { return fileName_; }
    int GetSecondFlag() const { return secondFlag_; }

    // The context appended to the message of every error and warning row:
    // the subject, the file and line being read, the run of the batch. An
    // empty text (or a null subject) adds nothing. The accumulated text
    // keeps the bare messages.
    void SetSubject(const ErrSubject* subject) { subject_ = subject; }
    const ErrSubject* GetSubject() const { return subject_; }
    void SetSource(const std::string& source) { source_ = source; }
    const std::string& GetSource() const { return source_; }
    void SetRun(const std::string& run) { run_ = run; }
    const std::string& GetRun() const { return run_; }
    // The message as its row shows it: with the context in brackets, each
    // part left out when the message already holds it.
    std::string WithContext(const std::string& message) const;
    // Errors raised since the log was made (or reset); lets a caller tell
    // whether a step it called has already explained its failure.
    int GetErrorCount() const { return errorCount_; }

    // Back to the state of a new log (closing its file first). Used between
    // tests and by owners that reuse a log object.
    void Reset();

    int ErrFlag = 0;

private:
    void WriteRow(const char* eventCell, const std::string& location, const std::string& message);
    void WriteTableStart();

    std::string text_;
    unsigned char print_ = 0;
    int secondFlag_ = 0;
    std::FILE* file_ = nullptr;
    std::string fileName_;
    unsigned char enabled_ = 0;
    bool written_ = false;  // the file has been created once; later opens append
    const ErrSubject* subject_ = nullptr;  // not owned
    std::string source_;
    std::string run_;
    int errorCount_ = 0;
};

// The program-wide log whose ErrFlag callers of property, correlation and
// coil functions test after each call.
extern ErrLog HXErrLog;

// Sets a log's subject for one scope and puts the previous one back. The
// program-wide HXErrLog gets the same subject: the property, correlation
// and coil functions a component calls write there, and their rows then
// name the component too.
class ErrSubjectScope {
public:
    ErrSubjectScope(ErrLog& log, const ErrSubject* subject)
        : log_(log), previous_(log.GetSubject()), previousHX_(HXErrLog.GetSubject())
    {
        log.SetSubject(subject);
        HXErrLog.SetSubject(subject);
    }
    ~ErrSubjectScope()
    {
        HXErrLog.SetSubject(previousHX_);
        log_.SetSubject(previous_);
    }
    ErrSubjectScope(const ErrSubjectScope&) = delete;
    ErrSubjectScope& operator=(const ErrSubjectScope&) = delete;

private:
    ErrLog& log_;
    const ErrSubject* previous_;
    const ErrSubject* previousHX_;
};

// Sets a log's source (file and line) for one scope and puts the previous
// one back.
class ErrSourceScope {
public:
    ErrSourceScope(ErrLog& log, const std::string& source) : log_(log), previous_(log.GetSource())
    {
        log.SetSource(source);
    }
    ~ErrSourceScope() { log_.SetSource(previous_); }
    ErrSourceScope(const ErrSourceScope&) = delete;
    ErrSourceScope& operator=(const ErrSourceScope&) = delete;

private:
    ErrLog& log_;
    std::string previous_;
};


// HTML text of a cell: & < > escaped, an empty text as a non-breaking space.
std::string HtmlCellText(const std::string& text);
