#pragma once
// Routes HXErrLog into a file of a temporary working folder so a test can
// see every row (errors, warnings and clearing rows), not only the error text.

#include <string>

#include "base/ErrLog.h"
#include "tests/support/TestSupport.h"

namespace numtest {

class LogCapture {
public:
    LogCapture()
    {
        HXErrLog.SetFile("log.htm");
        HXErrLog.PrintOn();
    }
    std::string Text()
    {
        HXErrLog.Close();
        std::string text = miratest::ReadFile(dir_.Path() / "log.htm");
        HXErrLog.Open();
        return text;
    }
    int Count(const std::string& needle)
    {
        const std::string text = Text();
        int n = 0;
        for (std::size_t pos = text.find(needle); pos != std::string::npos; pos = text.find(needle, pos + 1)) ++n;
        return n;
    }
    // Rows of one kind ("Error!", "Warning!", "<B>Clearing!</B>").
    int Rows(const std::string& kind) { return Count("<TD>" + kind + "</TD>"); }
    // A row with this location and message.
    bool HasRow(const std::string& kind, const std::string& location, const std::string& message)
    {
        return Text().find("<TD>" + kind + "</TD>\n\t\t<TD>" + HtmlCellText(location) + "</TD>\n\t\t<TD>" +
                           HtmlCellText(message) + "</TD>") != std::string::npos;
    }
    const miratest::ScopedWorkDir& Dir() const { return dir_; }

private:
    miratest::ScopedWorkDir dir_;
};

}  // namespace numtest
