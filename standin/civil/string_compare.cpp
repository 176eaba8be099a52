// Automation-string comparison. Strings compare by UTF-16 code units; with
// kCompareIgnoreCase each unit is first folded to lower case (ASCII,
// Latin-1, Latin Extended-A, basic Greek and Cyrillic letters; other units
// as they are). The locale id is accepted and does not change the result.
#include "host/automation.h"

namespace {

char16_t FoldUnit(char16_t c) {
    if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 0x20);
    if (c < 0xC0) return c;
    if (c <= 0xDE) return c == 0xD7 ? c : static_cast<char16_t>(c + 0x20);
    if (c >= 0x100 && c <= 0x17F) {
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        if (c == 0x178) return 0xFF;
        // Even code units are upper case in 0x100-0x137 and 0x14A-0x177, odd
        // ones in 0x139-0x148 and 0x179-0x17E.
        bool evenUpper = c <= 0x137 || (c >= 0x14A && c <= 0x177);
        bool upper = evenUpper ? (c % 2 == 0) : (c % 2 == 1);
        return upper ? static_cast<char16_t>(c + 1) : c;
    }
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return static_cast<char16_t>(c + 0x20);
    if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 0x50);
    if (c >= 0x410 && c <= 0x42F) return static_cast<char16_t>(c + 0x20);
    return c;
}

}  // namespace

std::int32_t TvAutoStringCompare(const AutoString& a, const AutoString& b,
                                 std::uint32_t /*localeId*/, std::uint32_t flags) {
    bool fold = (flags & kCompareIgnoreCase) != 0;
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        char16_t x = fold ? FoldUnit(a[i]) : a[i];
        char16_t y = fold ? FoldUnit(b[i]) : b[i];
        if (x != y) return x < y ? kCompareLess : kCompareGreater;
    }
    if (a.size() == b.size()) return kCompareEqual;
    return a.size() < b.size() ? kCompareLess : kCompareGreater;
}
