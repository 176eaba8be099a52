#include "xml/xml_file_text.h"

#include <cstdint>
#include <optional>
#include <string>

#include "host/files.h"

XmlParseResult XmlFileText::Parse(std::string_view bytes, XmlNode& root,
                                  const XmlParseInfo& settings) {
    return ParseWith(bytes, root, settings);
}

XmlParseResult XmlFileText::Parse(std::string_view bytes, XmlNode& root, XmlParseInfo& info) {
    return ParseWith(bytes, root, info);
}

namespace {

// The characters of the code page's 256 bytes, when it is a single-byte one:
// every byte on its own gives one character, and so does each in a text of
// all of them. The NUL stands for itself.
bool SingleByteTable(XmlByteTable& table) {
    std::string all;
    for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
    const std::u16string wide = TvAnsiToWide(all);
    if (wide.size() != all.size()) return false;
    table.chars[0] = 0;
    for (std::size_t b = 1; b < 256; ++b) {
        const std::u16string one = TvAnsiToWide(std::string(1, static_cast<char>(b)));
        if (one.size() != 1 || one[0] != wide[b - 1]) return false;
        table.chars[b] = one[0];
    }
    return true;
}

// The table of the ANSI code page in use, looked up once per code page.
const XmlByteTable* CodePageTable() {
    static std::uint32_t page = 0;
    static bool known = false;
    static bool singleByte = false;
    static XmlByteTable table;
    const std::uint32_t now = TvAnsiCodePage();
    if (!known || now != page) {
        page = now;
        known = true;
        singleByte = SingleByteTable(table);
    }
    return singleByte ? &table : nullptr;
}

}  // namespace

template <class Info>
XmlParseResult XmlFileText::ParseWith(std::string_view bytes, XmlNode& root, Info& info) {
    bytes_ = bytes;
    wide_.clear();
    wideText_ = false;
    std::optional<XmlParseResult> ascii = root.ParseAscii(bytes, info);
    widened_ = !ascii;
    if (ascii) return std::move(*ascii);
    if (const XmlByteTable* table = CodePageTable()) {
        table_ = *table;  // the tree views it
        if (std::optional<XmlParseResult> read = root.ParseBytes(bytes, table_, info))
            return std::move(*read);
    }
    wideText_ = true;
    wide_ = TvAnsiToWide(bytes);
    return root.Parse(std::u16string_view(wide_), info);
}

XmlLineCursor XmlFileText::Cursor() const {
    return wideText_ ? XmlLineCursor(std::u16string_view(wide_)) : XmlLineCursor(bytes_);
}
