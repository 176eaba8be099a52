// Fuzzes the XML parser with arbitrary text under every combination of
// settings, walks the tree it built with the queries, and compares tree,
// result and error record with those of the reference parser it replaced,
// and those of the parse of the same bytes as bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/xml/reference_xml_parser.h"
#include "tests/xml/xml_tree_text.h"
#include "xml/xml_document.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

// The input after the mode byte as text: bytes as characters, or with mode
// bit 0x20 pairs of bytes as UTF-16 code units.
std::u16string TextOf(std::uint8_t mode, const std::uint8_t* data, std::size_t size) {
    std::u16string text;
    if (mode & 0x20) {
        for (std::size_t i = 0; i + 1 < size; i += 2)
            text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    } else {
        for (std::size_t i = 0; i < size; ++i) text.push_back(static_cast<char16_t>(data[i]));
    }
    return text;
}

// The settings the mode byte chooses, for either parser.
template <typename Info, typename Table>
Info SettingsOf(std::uint8_t mode, const Table& entities) {
    Info info;
    info.trimValues = mode & 0x01;
    info.decodeEntities = !(mode & 0x02);
    info.escapeChar = (mode & 0x04) ? u'\0' : (mode & 0x40) ? u'-' : u'\\';
    info.forceParse = mode & 0x08;
    info.entities = (mode & 0x10) ? nullptr : &entities;
    return info;
}

// The result agrees with the settings' record, and its place lies inside
// the text.
void CheckResult(const XmlParseResult& result, const XmlParseInfo& info, const char16_t* begin,
                 std::size_t length) {
    const char16_t* end = result.end;
    Check(!end || (end >= begin && end <= begin + length));
    Check(info.errorOccurred == (info.errorCode != XmlErrorNone));
    if (info.errorOccurred)
        Check(info.errorPosition >= begin && info.errorPosition <= begin + length);
    bool coded =
        result.status == XmlParseStatus::BadSyntax || result.status == XmlParseStatus::TooDeep;
    Check(coded == (result.errorCode != XmlErrorNone));
    Check(coded == info.errorOccurred);
    if (coded)
        Check(info.errorPosition == begin + result.offset && info.errorCode == result.errorCode);
    Check(result || !result.message.empty());
    Check(!result || end);
    Check(!coded || !end);
    Check(result.offset >= 0 && static_cast<std::size_t>(result.offset) <= length);
    Check(result.line >= 1 && result.column >= 1);
    Check(static_cast<std::size_t>(result.line) <= length + 1 &&
          static_cast<std::size_t>(result.column) <= length + 1);
}

// Walks the tree without recursion; every link must be consistent.
void CheckTree(const XmlNode& root, std::size_t length) {
    std::vector<const XmlNode*> pending{&root};
    while (!pending.empty()) {
        const XmlNode* node = pending.back();
        pending.pop_back();
        Check(node->GetChildAt(-1) == nullptr &&
              node->GetChildAt(node->GetChildCount()) == nullptr);
        Check(node->GetChildren().size() == static_cast<std::size_t>(node->GetChildCount()));
        for (const XmlNode* child : node->GetChildren()) {
            Check(child->Parent() == node);
            Check(!child->Name().empty());
            Check(node->GetChild(child->Name()) != nullptr);
            // A value is never longer than the text it came from, nor an
            // element's name ("#COMMENT" and "#CDATA" are the tree's own).
            Check(child->Value().size() <= length);
            Check(child->Kind() != XmlNodeKind::Element || child->Name().size() <= length);
            pending.push_back(child);
        }
        Check(!node->GetAttributeAt(-1) && !node->GetAttributeAt(node->GetAttributeCount()));
        for (int i = 0; i < node->GetAttributeCount(); ++i) {
            XmlAttribute attribute = node->GetAttributeAt(i);
            Check(attribute.parent == node);
            Check(attribute.name.size() <= length && attribute.value.size() <= length);
            Check(static_cast<bool>(node->GetAttribute(attribute.name)));
            Check(node->GetAttributeValue(attribute.name).has_value());
        }
    }
}

// The reference parser, given the same text and settings, builds the same
// tree, gives the same result and records the same error.
void CheckAgainstReference(std::uint8_t mode, const char16_t* begin, const XmlNode& root,
                           const XmlParseResult& result, const XmlParseInfo& info) {
    auto refInfo = SettingsOf<xml_reference::XmlParseInfo>(mode, xml_reference::XmlEntities);
    xml_reference::XmlNode refRoot;
    xml_reference::XmlParseResult expected = refRoot.Parse(begin, refInfo);
    Check(static_cast<int>(result.status) == static_cast<int>(expected.status));
    Check(result.errorCode == expected.errorCode && result.end == expected.end);
    Check(result.offset == expected.offset && result.line == expected.line &&
          result.column == expected.column);
    Check(result.message == expected.message);
    Check(info.errorOccurred == refInfo.errorOccurred && info.errorCode == refInfo.errorCode);
    Check(info.errorPosition == refInfo.errorPosition && info.errorText == refInfo.errorText);
    Check(xml_tree_text::Serialise(root) == xml_tree_text::Serialise(refRoot));
}

// The input's bytes parsed as bytes give what Parse gave on them widened
// (the end and the error position stay null): through a table always, as
// they are or nothing when a byte above 127 comes before the first NUL.
void CheckBytes(std::uint8_t mode, const std::uint8_t* data, std::size_t size, const XmlNode& root,
                const XmlParseResult& result, const XmlParseInfo& info) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    bool ascii = true;
    for (unsigned char c : bytes) {
        if (c == 0) break;
        ascii = ascii && c < 0x80;
    }
    // Through a code page's table too: the text is the bytes as Latin-1.
    static const XmlByteTable latin1 = [] {
        XmlByteTable table;
        for (std::size_t b = 0; b < 256; ++b) table.chars[b] = static_cast<char16_t>(b);
        return table;
    }();
    auto tableInfo = SettingsOf<XmlParseInfo>(mode, XmlEntities);
    XmlNode fromTable;
    const std::optional<XmlParseResult> read =
        fromTable.ParseBytes(std::string_view(bytes.c_str(), bytes.size()), latin1, tableInfo);
    Check(read.has_value());
    Check(read->status == result.status && read->errorCode == result.errorCode);
    Check(read->end == nullptr && read->offset == result.offset);
    Check(read->line == result.line && read->column == result.column);
    Check(read->message == result.message);
    Check(tableInfo.errorOccurred == info.errorOccurred && tableInfo.errorText == info.errorText);
    Check(xml_tree_text::Serialise(fromTable) == xml_tree_text::Serialise(root));

    auto bytesInfo = SettingsOf<XmlParseInfo>(mode, XmlEntities);
    XmlNode fromBytes;
    const std::optional<XmlParseResult> parsed = fromBytes.ParseAscii(bytes.c_str(), bytesInfo);
    Check(parsed.has_value() == ascii);
    if (!parsed) return;
    Check(parsed->status == result.status && parsed->errorCode == result.errorCode);
    Check(parsed->end == nullptr && parsed->offset == result.offset);
    Check(parsed->line == result.line && parsed->column == result.column);
    Check(parsed->message == result.message);
    Check(bytesInfo.errorOccurred == info.errorOccurred && bytesInfo.errorCode == info.errorCode);
    Check(bytesInfo.errorPosition == nullptr && bytesInfo.errorText == info.errorText);
    Check(xml_tree_text::Serialise(fromBytes) == xml_tree_text::Serialise(root));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte chooses the settings and how the rest becomes text.
    const std::uint8_t mode = data[0];
    const std::u16string text = TextOf(mode, data + 1, size - 1);
    auto info = SettingsOf<XmlParseInfo>(mode, XmlEntities);
    XmlNode root;
    const char16_t* begin = text.c_str();
    const std::size_t length = std::char_traits<char16_t>::length(begin);
    XmlParseResult result = root.Parse(begin, info);
    CheckResult(result, info, begin, length);
    CheckTree(root, length);
    CheckAgainstReference(mode, begin, root, result, info);
    if (!(mode & 0x20)) CheckBytes(mode, data + 1, size - 1, root, result, info);
    return 0;
}
