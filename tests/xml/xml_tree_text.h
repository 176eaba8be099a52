#pragma once
// The whole tree built by the parser, or by the reference parser, as one
// text, so that two trees compare as two strings: kind, name, value,
// attributes with a mark for a right parent, the number of children, and a
// mark per child for a right parent. Depth first, without recursion.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "reference_xml_parser.h"
#include "xml/xml_document.h"

namespace xml_tree_text {

inline void AppendEscaped(std::u16string& out, std::u16string_view text) {
    out += u'"';
    for (char16_t c : text) {
        if (c == u'"' || c == u'\\') out += u'\\';
        out += c;
    }
    out += u'"';
}

inline std::u16string Number(std::size_t n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

inline std::u16string Serialise(const XmlNode& root) {
    std::u16string out;
    std::vector<const XmlNode*> pending{&root};
    while (!pending.empty()) {
        const XmlNode* node = pending.back();
        pending.pop_back();
        out += static_cast<char16_t>(u'0' + static_cast<int>(node->Kind()));
        AppendEscaped(out, node->Name());
        AppendEscaped(out, node->Value());
        for (int i = 0; i < node->GetAttributeCount(); ++i) {
            XmlAttribute a = node->GetAttributeAt(i);
            out += a.parent == node ? u'@' : u'!';
            AppendEscaped(out, a.name);
            AppendEscaped(out, a.value);
        }
        out += u'#' + Number(static_cast<std::size_t>(node->GetChildCount()));
        for (int i = node->GetChildCount() - 1; i >= 0; --i) {
            const XmlNode* child = node->GetChildAt(i);
            out += child->Parent() == node ? u'^' : u'!';
            pending.push_back(child);
        }
        out += u'\n';
    }
    return out;
}

inline std::u16string Serialise(const xml_reference::XmlNode& root) {
    std::u16string out;
    std::vector<const xml_reference::XmlNode*> pending{&root};
    while (!pending.empty()) {
        const xml_reference::XmlNode* node = pending.back();
        pending.pop_back();
        out += static_cast<char16_t>(u'0' + static_cast<int>(node->kind));
        AppendEscaped(out, node->name);
        AppendEscaped(out, node->value);
        for (const auto& a : node->attributes) {
            out += a->parent == node ? u'@' : u'!';
            AppendEscaped(out, a->name);
            AppendEscaped(out, a->value);
        }
        out += u'#' + Number(node->children.size());
        for (std::size_t i = node->children.size(); i-- > 0;) {
            const xml_reference::XmlNode* child = node->children[i].get();
            out += child->parent == node ? u'^' : u'!';
            pending.push_back(child);
        }
        out += u'\n';
    }
    return out;
}

}  // namespace xml_tree_text
