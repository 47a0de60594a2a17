#include "components/hx/CoilBuilderText.h"

#include <locale>

namespace hx {

namespace {
constexpr const char* kEndField = "-256";
}

CoilBuilderText::CoilBuilderText() { out_.imbue(std::locale::classic()); }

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

std::string CoilBuilderText::Finish() const
{
    std::string text = out_.str();
    if (!first_) text += ',';
    return text + kEndField;
}

}  // namespace hx
