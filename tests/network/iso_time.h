#pragma once
// Whether a text is a local time as the import record writes it:
// "2025-01-31T14:05:09", optionally followed by the offset "+01:00".
#include <cctype>
#include <string_view>

namespace importtest {

inline bool IsIsoLocalTime(std::string_view text) {
    // d: a digit; any other character stands for itself; '+' for a sign.
    const auto matches = [](std::string_view t, std::string_view pattern) {
        if (t.size() != pattern.size()) return false;
        for (std::size_t i = 0; i < t.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(t[i]);
            if (pattern[i] == 'd'   ? !std::isdigit(c)
                : pattern[i] == '+' ? (c != '+' && c != '-')
                                    : c != static_cast<unsigned char>(pattern[i]))
                return false;
        }
        return true;
    };
    constexpr std::string_view kTime = "dddd-dd-ddTdd:dd:dd";
    if (text.size() < kTime.size() || !matches(text.substr(0, kTime.size()), kTime)) return false;
    const std::string_view offset = text.substr(kTime.size());
    return offset.empty() || matches(offset, "+dd:dd");
}

}  // namespace importtest
