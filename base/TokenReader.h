#pragma once
// Splits one row of a keyword file into tokens.
//
// Tokens are runs of characters between separators; consecutive separators
// count as one and a row may switch separator sets between tokens (the
// system file splits its leading fields at blanks too, record fields only at
// ",;\t!\n"). The separator that ends a token is consumed with it, so Rest()
// after a token is the text behind that single separator.

#include <cstddef>
#include <string>
#include <string_view>

class TokenReader {
public:
    // Separators of the fields of P, V and R rows and of most data files.
    static constexpr std::string_view kRecordSeparators = ",;\t!\n";

    // A '\r' of a Windows line end (before a '\n' or at the end of the text)
    // is dropped here, so it never ends up inside a token.
    explicit TokenReader(std::string text);

    // The next token; false (and token left empty) when none is left.
    bool Next(std::string& token, std::string_view separators = kRecordSeparators);

    // The text from the current position on, untouched.
    std::string_view Rest() const;
    std::size_t Position() const { return pos_; }
    void SetPosition(std::size_t pos) { pos_ = pos < text_.size() ? pos : text_.size(); }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
    std::size_t pos_ = 0;
};

// "%d" reading of a token: leading blanks, an optional sign and digits, the
// rest ignored. False when there are no digits or the number does not fit.
bool ParseInt(std::string_view token, int& out);

// "%lf" reading of a token, the rest ignored. False when no number starts the
// token or the number is not finite (a text such as "Info" or "nan" is no
// value of any quantity).
bool ParseDouble(std::string_view token, double& out);
