#pragma once
// Names for the cases of parameterised tests, so that a listing or a failure
// says which case it is rather than showing an index or the case's bytes.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace miratest {

// A test name from free text. GoogleTest accepts only letters, digits and
// '_', so each run of other characters becomes one '_' ("1 lb/ft3 to kg/m3"
// gives "1_lb_ft3_to_kg_m3"), and a minus sign in front of a number is
// spelt out ("-40 C" gives "minus40_C").
inline std::string TestName(std::string_view text)
{
    const auto alnum = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    std::string name;
    bool gap = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool minus = c == '-' && (i == 0 || !alnum(text[i - 1])) && i + 1 < text.size() &&
                           std::isdigit(static_cast<unsigned char>(text[i + 1]));
        if (!alnum(c) && !minus) {
            gap = true;
            continue;
        }
        if (gap && !name.empty()) {
            name += '_';
        }
        name += minus ? std::string("minus") : std::string(1, c);
        gap = false;
    }
    return name;
}

// A test name from a file name without its extension ("sqrt2.sys" gives
// "sqrt2").
inline std::string FileTestName(std::string_view file)
{
    return TestName(file.substr(0, file.find('.')));
}

// The name generator of an instantiation whose cases carry their label in a
// text member:
//   INSTANTIATE_TEST_SUITE_P(Set, Suite, ValuesIn(kCases), miratest::NameFrom<&Case::Name>{});
template <auto Member>
struct NameFrom {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const
    {
        return TestName(info.param.*Member);
    }
};

// The same for cases named by the fixture file they read.
template <auto Member>
struct NameFromFile {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const
    {
        return FileTestName(info.param.*Member);
    }
};

// The name generator of a yes/no parameter: NameIf("Binary", "Text").
inline auto NameIf(const char* yes, const char* no)
{
    return [yes, no](const ::testing::TestParamInfo<bool>& info) { return std::string(info.param ? yes : no); };
}

}  // namespace miratest
