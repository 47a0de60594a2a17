/*
 * Normalises line ends and then cuts the text into records, with the caller's position carrying
 * the progress between calls.
 */
#include "base/KeywordText.h"

std::string WithoutCarriageReturns(const std::string& raw)
{
    std::string text;
    text.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // A lone carriage return inside a line is kept.
        if (raw[i] == '\r' && (i + 1 == raw.size() || raw[i + 1] == '\n')) continue;
        text += raw[i];
    }
    return text;
}

bool NextBangRecord(const std::string& text, std::size_t& pos, std::string& record)
{
    record.clear();
    if (pos >= text.size()) return false;
    const std::size_t bang = text.find('!', pos);
    if (bang == std::string::npos) {
        record.assign(text, pos, std::string::npos);
        pos = text.size();
        return true;
    }
    // For "A 1 ! note\nB" from 0, the record is "A 1 " and pos becomes 11, at the B.
    record.assign(text, pos, bang - pos);
    const std::size_t eol = text.find('\n', bang + 1);
    pos = eol == std::string::npos ? text.size() : eol + 1;
    return true;
}
