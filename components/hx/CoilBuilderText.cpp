/*
 * Builds comma-separated field texts in a stream and puts numbers into record names.
 */
#include "components/hx/CoilBuilderText.h"

#include <locale>
#include <string_view>

namespace hx {

namespace {
constexpr const char* kEndField = "-256";
}

CoilBuilderText::CoilBuilderText() { out_.imbue(std::locale::classic()); }

// Writes the comma before a field, not after it, so the first field has none in front.
void CoilBuilderText::Separate()
{
    if (!first_) out_ << ',';
    first_ = false;
}

CoilBuilderText& CoilBuilderText::Int(int value)
{
    Separate();
    out_ << value;
    return *this;
}

CoilBuilderText& CoilBuilderText::Real(double value)
{
    Separate();
    out_ << value;
    return *this;
}

// Works on a copy, so more fields may follow. Int(3) and Real(0.5) give "3,0.5,-256"; no fields
// give "-256".
std::string CoilBuilderText::Finish() const
{
    std::string text = out_.str();
    if (!first_) text += ',';
    return text + kEndField;
}

std::string NumberedText(const char* text, int k)
{
    const std::string_view whole(text);
    // Later '%' signs stay as they are.
    const std::size_t at = whole.find('%');
    if (at == std::string_view::npos) return std::string(whole);
    // Built by appending: replacing inside the string trips a false
    // -Wrestrict warning of GCC 12 in optimised builds.
    std::string s(whole.substr(0, at));
    s += std::to_string(k);
    s += whole.substr(at + 1);
    return s;
}

}  // namespace hx
