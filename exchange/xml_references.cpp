/*
 * Decodes the references in UTF-16 XML text in one pass from left to right. DecodeXmlReferences
 * copies the text before each '&', looks up what stands between it and the ';' in the entity table
 * or through CharacterOf, and has Append write the result as one or two code units. Zero means "no
 * character" throughout. Output is not scanned again, so a decoded '&' starts no new reference.
 */
#include "exchange/xml_references.h"

#include <array>

namespace {

struct Predefined {
    std::u16string_view name;  // between '&' and ';'
    char16_t character;
};

constexpr std::array<Predefined, 5> kPredefined{{
    {u"amp", u'&'},
    {u"lt", u'<'},
    {u"gt", u'>'},
    {u"quot", u'"'},
    {u"apos", u'\''},
}};

int DigitValue(char16_t c, int base) {
    int value = -1;
    if (c >= u'0' && c <= u'9') value = c - u'0';
    else if (base == 16 && c >= u'a' && c <= u'f') value = c - u'a' + 10;
    else if (base == 16 && c >= u'A' && c <= u'F') value = c - u'A' + 10;
    return value;
}

// The character of "#233" or "#xE9"; 0 when it names none.
char32_t CharacterOf(std::u16string_view reference) {
    int base = 10;
    std::size_t at = 1;
    if (reference.size() > 1 && reference[1] == u'x') {
        base = 16;
        at = 2;
    }
    if (at >= reference.size()) return 0;
    char32_t value = 0;
    for (; at < reference.size(); ++at) {
        const int digit = DigitValue(reference[at], base);
        if (digit < 0) return 0;
        value = value * static_cast<char32_t>(base) + static_cast<char32_t>(digit);
        // Checked after each digit, so value stays small enough that the next multiplication
        // cannot overflow 32 bits.
        if (value > 0x10FFFF) return 0;
    }
    if (value >= 0xD800 && value <= 0xDFFF) return 0;
    return value;
}

void Append(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
        return;
    }
    // U+1F600 leaves 0xF600 here, giving the pair 0xD83D 0xDE00.
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
}

}  // namespace

std::u16string DecodeXmlReferences(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t amp = text.find(u'&', at);
        if (amp == std::u16string_view::npos) {
            out.append(text.substr(at));
            break;
        }
        out.append(text.substr(at, amp - at));
        // References are short; a longer run is no reference.
        const std::size_t semicolon = text.substr(amp, 12).find(u';');
        if (semicolon == std::u16string_view::npos) {
            out += u'&';
            at = amp + 1;
            continue;
        }
        // semicolon counts from the '&': for "&lt;" it is 3, so the name has 2 characters.
        const std::u16string_view reference = text.substr(amp + 1, semicolon - 1);
        char32_t c = 0;
        if (!reference.empty() && reference[0] == u'#') c = CharacterOf(reference);
        else
            for (const Predefined& entity : kPredefined)
                if (entity.name == reference) c = entity.character;
        if (c == 0) {
            // Only the '&' is consumed, so a reference inside the rejected run is still found:
            // "&x&lt;" becomes "&x<".
            out += u'&';
            at = amp + 1;
            continue;
        }
        Append(out, c);
        at = amp + semicolon + 1;
    }
    return out;
}
