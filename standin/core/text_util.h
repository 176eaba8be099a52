#pragma once
// Case-insensitive comparison of wide names as the host does it for keys and
// command names: ASCII, Latin-1 and Latin Extended-A letters fold to lower
// case; other characters compare as they are.
#include <string>
#include <string_view>

namespace standin {

inline char16_t FoldCase(char16_t c) {
    if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 32);
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 &&
        c != 0x17F) {
        // Pairs: even upper, odd lower in 0x100-0x137 and 0x14A-0x177; the
        // reverse in 0x139-0x148 and 0x179-0x17E.
        bool evenUpper = (c <= 0x137) || (c >= 0x14A && c <= 0x177);
        if (evenUpper && (c % 2 == 0)) return static_cast<char16_t>(c + 1);
        if (!evenUpper && c != 0x178 && (c % 2 == 1)) return static_cast<char16_t>(c + 1);
        if (c == 0x178) return 0xFF;
    }
    return c;
}

inline std::u16string Folded(std::u16string_view s) {
    std::u16string r(s);
    for (char16_t& c : r) c = FoldCase(c);
    return r;
}

inline bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    return true;
}

}  // namespace standin
