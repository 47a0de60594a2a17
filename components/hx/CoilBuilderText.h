#pragma once
// The one writer of the texts a detailed-coil component hands to the coil
// builder (section geometry strings, circuitry strings). Fields are joined
// by ',' without blanks; integers are written as integers and reals in the
// default stream format (six significant digits) of the classic locale, so
// that a user's locale can never turn a decimal point into a comma inside a
// comma-separated text. Finish closes the text with the end field "-256"
// that every reader of the coil builder requires.

#include <sstream>
#include <string>

namespace hx {

class CoilBuilderText {
public:
    CoilBuilderText();

    CoilBuilderText& Int(int value);
    CoilBuilderText& Real(double value);
    // The text with its closing "-256".
    std::string Finish() const;

private:
    void Separate();

    std::ostringstream out_;
    bool first_ = true;
};

// A record name or description with its step or node number put in place of
// the first '%' ("TUBNUM%" and 3 give "TUBNUM3"); a text without '%' is kept.
std::string NumberedText(const char* text, int k);

}  // namespace hx
