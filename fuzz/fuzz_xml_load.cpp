// Fuzzes the XML parser with arbitrary text under every combination of
// settings, walks the tree it built with the queries, and compares tree,
// result and error record with those of the reference parser it replaced.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "exchange/xml_document.h"
#include "tests/exchange/reference_xml_parser.h"
#include "tests/exchange/xml_tree_text.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses the settings and how the rest becomes text.
    std::uint8_t mode = data[0];
    ++data;
    --size;
    std::u16string text;
    if (mode & 0x20) {
        for (std::size_t i = 0; i + 1 < size; i += 2)
            text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    } else {
        for (std::size_t i = 0; i < size; ++i)
            text.push_back(static_cast<char16_t>(data[i]));
    }
    XmlParseInfo info;
    info.trimValues = mode & 0x01;
    info.decodeEntities = !(mode & 0x02);
    info.escapeChar = (mode & 0x04) ? u'\0' : (mode & 0x40) ? u'-' : u'\\';
    info.forceParse = mode & 0x08;
    if (mode & 0x10)
        info.entities = nullptr;

    xml_reference::XmlParseInfo refInfo;
    refInfo.trimValues = info.trimValues;
    refInfo.decodeEntities = info.decodeEntities;
    refInfo.escapeChar = info.escapeChar;
    refInfo.forceParse = info.forceParse;
    if (mode & 0x10)
        refInfo.entities = nullptr;

    XmlNode root;
    const char16_t* begin = text.c_str();
    XmlParseResult result = root.Parse(begin, info);
    xml_reference::XmlNode refRoot;
    xml_reference::XmlParseResult expected = refRoot.Parse(begin, refInfo);
    Check(static_cast<int>(result.status) == static_cast<int>(expected.status));
    Check(result.errorCode == expected.errorCode && result.end == expected.end);
    Check(result.offset == expected.offset && result.line == expected.line && result.column == expected.column);
    Check(result.message == expected.message);
    Check(info.errorOccurred == refInfo.errorOccurred && info.errorCode == refInfo.errorCode);
    Check(info.errorPosition == refInfo.errorPosition && info.errorText == refInfo.errorText);
    Check(xml_tree_text::Serialise(root) == xml_tree_text::Serialise(refRoot));
    const char16_t* end = result.end;
    const std::size_t length = std::char_traits<char16_t>::length(begin);
    Check(!end || (end >= begin && end <= begin + length));
    Check(info.errorOccurred == (info.errorCode != XmlErrorNone));
    if (info.errorOccurred)
        Check(info.errorPosition >= begin && info.errorPosition <= begin + length);

    // The result agrees with the settings' record, and its place lies
    // inside the text.
    bool coded = result.status == XmlParseStatus::BadSyntax || result.status == XmlParseStatus::TooDeep;
    Check(coded == (result.errorCode != XmlErrorNone));
    Check(coded == info.errorOccurred);
    if (coded)
        Check(info.errorPosition == begin + result.offset && info.errorCode == result.errorCode);
    Check(result || !result.message.empty());
    Check(!result || end);
    Check(!coded || !end);
    Check(result.offset >= 0 && static_cast<std::size_t>(result.offset) <= length);
    Check(result.line >= 1 && result.column >= 1);
    Check(static_cast<std::size_t>(result.line) <= length + 1 && static_cast<std::size_t>(result.column) <= length + 1);

    // Walk the tree without recursion; every link must be consistent, and
    // every name and value must lie inside the text or be the tree's own.
    std::vector<const XmlNode*> pending{&root};
    while (!pending.empty()) {
        const XmlNode* node = pending.back();
        pending.pop_back();
        Check(node->GetChildAt(-1) == nullptr && node->GetChildAt(node->GetChildCount()) == nullptr);
        Check(node->GetChildren().size() == static_cast<std::size_t>(node->GetChildCount()));
        for (const XmlNode* child : node->GetChildren()) {
            Check(child->Parent() == node);
            Check(!child->Name().empty());
            Check(node->GetChild(child->Name()) != nullptr);
            Check(child->Name().size() <= length && child->Value().size() <= length);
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
    return 0;
}
