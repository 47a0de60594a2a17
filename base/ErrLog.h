#pragma once
// The engine's error channel. A failing function raises an error with its
// location and a short message and returns a sentinel; the caller tests
// ErrFlag and adds its own row. A log that has a file writes each event as a
// row of an HTML table.

#include <cstdio>
#include <string>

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
};

// The program-wide log whose ErrFlag callers of property, correlation and
// coil functions test after each call.
extern ErrLog HXErrLog;

// HTML text of a cell: & < > escaped, an empty text as a non-breaking space.
std::string HtmlCellText(const std::string& text);
