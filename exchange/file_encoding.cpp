/*
 * Works out from the first bytes of a file which code page turns them into text, and finds the
 * document type declaration and root element in a text. FindXmlEncoding tries the byte-order mark,
 * the zero-byte pattern of UTF-16, the declared name and the caller's default in that order. The
 * prolog scanners compare through Unit, so the same templates serve raw bytes and UTF-16. They
 * pass on offsets clamped to the text's end, which StartsWith relies on.
 */
#include "exchange/file_encoding.h"

#include <algorithm>
#include <array>
#include <type_traits>

#include "host/files.h"
#include "xml/ascii_case.h"

namespace {

struct NamedCodePage {
    std::u16string_view name;  // lower case
    std::uint32_t codePage;
};

// Entries must be in lower case because CodePageOfEncodingName lowers its input before comparing.
// Names that no prefix rule covers, such as latin1, are found only here.
constexpr std::array<NamedCodePage, 20> kEncodingNames{{
    {u"utf-8", 65001},       {u"utf8", 65001},           {u"utf-16", 1200},
    {u"utf-16le", 1200},     {u"utf-16be", 1201},        {u"windows-1252", 1252},
    {u"cp1252", 1252},       {u"x-cp1252", 1252},        {u"iso-8859-1", 28591},
    {u"iso_8859-1", 28591},  {u"latin1", 28591},         {u"l1", 28591},
    {u"iso-8859-15", 28605}, {u"iso_8859-15", 28605},    {u"latin-9", 28605},
    {u"latin9", 28605},      {u"us-ascii", 20127},       {u"ascii", 20127},
    {u"iso646-us", 20127},   {u"ansi_x3.4-1968", 20127},
}};

std::u16string Lower(std::u16string_view text) {
    std::u16string lower(text);
    for (char16_t& c : lower) c = AsciiLower(c);
    return lower;
}

// The number after the prefix when the rest of the name is all digits.
std::uint32_t NumberAfter(std::u16string_view name, std::u16string_view prefix) {
    // At least one and at most five characters may follow the prefix, so the number stays below
    // 100000 and cannot overflow. The result 0 means no match and lets CodePageOfEncodingName try
    // its next form.
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix ||
        name.size() - prefix.size() > 5)
        return 0;
    std::uint32_t number = 0;
    for (char16_t c : name.substr(prefix.size())) {
        if (c < u'0' || c > u'9') return 0;
        number = number * 10 + static_cast<std::uint32_t>(c - u'0');
    }
    return number;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// One character of the text as a code unit (bytes as unsigned).
template <class Ch>
char16_t Unit(Ch c) {
    // Where char is signed, the byte 0xEF would widen to 0xFFEF and match no marker byte; through
    // unsigned char it becomes 0x00EF.
    if constexpr (std::is_same_v<Ch, char>) return static_cast<unsigned char>(c);
    else return c;
}

template <class Ch>
bool StartsWith(std::basic_string_view<Ch> text, std::size_t at, std::string_view marker) {
    // Needs at <= text.size(): the subtraction is unsigned and would otherwise wrap to a huge
    // length, letting the loop read past the end.
    if (text.size() - at < marker.size()) return false;
    for (std::size_t i = 0; i < marker.size(); ++i)
        if (Unit(text[at + i]) != static_cast<unsigned char>(marker[i])) return false;
    return true;
}

// Returns the text's size when the marker is absent. SkipMisc adds the marker's length to the
// result and clamps the sum, so an unclosed comment uses up the rest of the text.
template <class Ch>
std::size_t FindMarker(std::basic_string_view<Ch> text, std::size_t at, std::string_view marker) {
    for (; at < text.size(); ++at)
        if (StartsWith(text, at, marker)) return at;
    return text.size();
}

// Skips white space, processing instructions and comments; the offset of
// the first other character.
template <class Ch>
std::size_t SkipMisc(std::basic_string_view<Ch> text, std::size_t at) {
    for (;;) {
        while (at < text.size() && IsBlank(Unit(text[at]))) ++at;
        if (StartsWith(text, at, "<?"))
            at = std::min(text.size(), FindMarker(text, at + 2, "?>") + 2);
        else if (StartsWith(text, at, "<!--"))
            at = std::min(text.size(), FindMarker(text, at + 4, "-->") + 3);
        else return at;
    }
}

template <class Ch>
XmlDoctype FindDoctypeIn(std::basic_string_view<Ch> text) {
    XmlDoctype doctype;
    std::size_t at = SkipMisc(text, 0);
    if (!StartsWith(text, at, "<!DOCTYPE")) return doctype;
    doctype.found = true;
    doctype.first = at;
    // The declaration ends at the first '>' outside quotes and outside its
    // internal subset; inside the subset, markup declarations end at their
    // own '>'.
    char16_t quote = 0;
    int subset = 0;
    for (at += 9; at < text.size(); ++at) {
        const char16_t c = Unit(text[at]);
        // While a quote is open, only the same quote character counts, so a ']' or '>' inside an
        // entity's value neither changes subset nor ends the declaration.
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == u'"' || c == u'\'') quote = c;
        else if (c == u'[') ++subset;
        else if (c == u']' && subset > 0) --subset;
        else if (subset > 0 && StartsWith(text, at, "<!ENTITY")) doctype.declaresEntities = true;
        else if (c == u'>' && subset == 0) {
            doctype.last = at + 1;
            return doctype;
        }
    }
    doctype.last = text.size();
    return doctype;
}

// The value of the declaration's encoding pseudo-attribute; false without one.
bool DeclaredName(std::string_view bytes, std::u16string& name) {
    if (!StartsWith(bytes, 0, "<?xml")) return false;
    // The search for the encoding stops at the declaration's end, so the same word later in the
    // document is not taken for it. Without a closing marker, end is the size of bytes.
    const std::size_t end = FindMarker(bytes, 5, "?>");
    const std::string_view declaration = bytes.substr(0, end);
    const std::size_t key = declaration.find("encoding");
    if (key == std::string_view::npos) return false;
    std::size_t at = key + 8;
    while (at < declaration.size() && IsBlank(Unit(declaration[at]))) ++at;
    if (at >= declaration.size() || declaration[at] != '=') return false;
    ++at;
    while (at < declaration.size() && IsBlank(Unit(declaration[at]))) ++at;
    if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\''))
        return false;
    const char quote = declaration[at];
    const std::size_t close = declaration.find(quote, at + 1);
    if (close == std::string_view::npos) return false;
    name.clear();
    for (char c : declaration.substr(at + 1, close - at - 1))
        name += static_cast<char16_t>(static_cast<unsigned char>(c));
    return true;
}

// UTF-16 without a byte-order mark, told by "<?" in one of its byte orders.
std::uint32_t Utf16WithoutBom(std::string_view bytes) {
    // The explicit length 4 keeps the zero bytes, at which a view made from the plain literal
    // would stop. A '<' before its zero byte means low byte first, 1200; the reverse is 1201.
    if (StartsWith(bytes, 0, std::string_view("<\0?\0", 4))) return 1200;
    if (StartsWith(bytes, 0, std::string_view("\0<\0?", 4))) return 1201;
    return 0;
}

}  // namespace

std::uint32_t CodePageOfEncodingName(std::u16string_view name) {
    const std::u16string lower = Lower(name);
    std::uint32_t codePage = 0;
    for (const NamedCodePage& named : kEncodingNames)
        if (named.name == lower) codePage = named.codePage;
    if (!codePage) codePage = NumberAfter(lower, u"windows-");
    if (!codePage) codePage = NumberAfter(lower, u"cp");
    if (!codePage) {
        // The part number is an offset: iso-8859-2 gives 28590 + 2 = 28592.
        const std::uint32_t part = NumberAfter(lower, u"iso-8859-");
        if (part > 0 && part < 17) codePage = 28590 + part;
    }
    // A number such as 99999 passes NumberAfter, so the host is asked before it is returned.
    return codePage && TvIsValidCodePage(codePage) ? codePage : 0;
}

XmlEncoding FindXmlEncoding(std::string_view bytes, XmlUndeclaredEncoding undeclared) {
    XmlEncoding encoding;
    if (StartsWith(bytes, 0, "\xEF\xBB\xBF")) {
        encoding.codePage = 65001;
        encoding.bomLength = 3;
    } else if (StartsWith(bytes, 0, "\xFF\xFE")) {
        encoding.codePage = 1200;
        encoding.bomLength = 2;
    } else if (StartsWith(bytes, 0, "\xFE\xFF")) {
        encoding.codePage = 1201;
        encoding.bomLength = 2;
    }
    encoding.bom = encoding.bomLength > 0;
    const std::uint32_t utf16 = encoding.bom ? 0 : Utf16WithoutBom(bytes);
    if (encoding.codePage == 1200 || encoding.codePage == 1201 || utf16) {
        // The declaration of a UTF-16 text can only name UTF-16; the bytes decide.
        if (utf16) encoding.codePage = utf16;
        std::u16string wide;
        // A declaration stands at the very start, so 512 bytes, or 256 UTF-16 code units, are
        // converted instead of the whole file.
        TvMultiByteToWide(encoding.codePage, bytes.substr(encoding.bomLength, 512), false, &wide);
        std::string narrow;
        for (char16_t c : wide) narrow += c < 0x80 ? static_cast<char>(c) : '?';
        encoding.declared = DeclaredName(narrow, encoding.name);
        return encoding;
    }
    // The name is recorded after a UTF-8 byte-order mark too, but the code page of the mark
    // stands.
    encoding.declared = DeclaredName(bytes.substr(encoding.bomLength), encoding.name);
    if (encoding.bom) return encoding;
    // A declared name that cannot be converted leaves 0 here; the undeclared rule is not tried in
    // its place.
    if (encoding.declared) encoding.codePage = CodePageOfEncodingName(encoding.name);
    else encoding.codePage = undeclared == XmlUndeclaredEncoding::Utf8 ? 65001 : TvAnsiCodePage();
    return encoding;
}

XmlEncoding FindTextEncoding(std::string_view firstBytes) {
    XmlEncoding encoding;
    encoding.codePage = TvAnsiCodePage();
    if (StartsWith(firstBytes, 0, "\xEF\xBB\xBF")) {
        encoding.codePage = 65001;
        encoding.bomLength = 3;
        encoding.bom = true;
    }
    return encoding;
}

XmlDoctype FindDoctype(std::u16string_view text) { return FindDoctypeIn(text); }

XmlDoctype FindDoctype(std::string_view text) { return FindDoctypeIn(text); }

std::u16string RootElementName(std::u16string_view text) {
    std::size_t at = SkipMisc(text, 0);
    const XmlDoctype doctype = FindDoctypeIn(text);
    if (doctype.found) at = SkipMisc(text, doctype.last);
    if (at >= text.size() || text[at] != u'<') return {};
    std::size_t end = ++at;
    while (end < text.size() && !IsBlank(text[end]) && text[end] != u'/' && text[end] != u'>')
        ++end;
    // A name that runs to the end of the text may be cut off, so it counts as none.
    if (end >= text.size()) return {};
    return std::u16string(text.substr(at, end - at));
}
