#pragma once
// The fields of a one-line description: a geometry string or a circuitry
// description string, split at its separator characters. Each field is
// trimmed of blanks; an empty field, or one that is not wholly a number,
// is wrong, and once a field is missing every later read is skipped. The
// readers test Good() after their last field and refuse the text otherwise.

#include <string>
#include <vector>

class CommaFields {
public:
    // The first `length` characters of `text` (up to a NUL), split at any of
    // `separators`.
    CommaFields(const std::string& text, std::size_t length, const char* separators);
    CommaFields(const std::string& text, const char* separators) : CommaFields(text, text.size(), separators) {}

    // A number ("%lf"); 0 when missing or wrong.
    double Real();
    // An integer ("%d" of a number: the part before a decimal point or an
    // exponent); 0 when missing or wrong.
    int Int();
    // A text of 1 to `maxLength` characters; a longer one is refused, not cut.
    std::string Text(std::size_t maxLength);
    // Passes over a field whatever it holds (it must be there).
    void Skip() { Next(); }

    bool Good() const { return !missing_ && !wrong_; }
    bool Missing() const { return missing_; }
    // Fields not read yet.
    std::size_t Left() const { return fields_.size() - next_; }
    // Marks the text as wrong for a reason of the caller's (a count out of
    // its range, an id that must be 0).
    void SetWrong() { wrong_ = true; }

private:
    const std::string* Next();

    std::vector<std::string> fields_;
    std::size_t next_ = 0;
    bool missing_ = false;
    bool wrong_ = false;
};
