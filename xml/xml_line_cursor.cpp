#include "xml/xml_line_cursor.h"

#include <algorithm>
#include <vector>

#include "xml/xml_scan.h"

XmlLineCursor::XmlLineCursor(std::u16string_view text) : text_(text) {}

XmlLineCursor::XmlLineCursor(std::string_view bytes) : bytes_(bytes), fromBytes_(true) {}

int XmlLineCursor::Locate(const XmlNode& element) {
    // Only the root can be an element without a name (children without
    // one are not kept); asking a child would widen its name for nothing.
    if (lost_ || element.Kind() != XmlNodeKind::Element ||
        (!element.Parent() && element.Name().empty()))
        return 0;
    const std::size_t at = element.StartOffset();
    const std::size_t size = fromBytes_ ? bytes_.size() : text_.size();
    if (at < cursor_ || at >= size) {  // passed already: asked for out of order
        lost_ = true;
        return 0;
    }
    cursor_ = at + 1;
    return LineAt(at);
}

void XmlLineCursor::PassDescendants(const XmlNode& element) {
    // Document order without recursion: the tree may be nested deeply.
    std::vector<const XmlNode*> pending;
    auto pushChildren = [&pending](const XmlNode& node) {
        for (int i = node.GetChildCount() - 1; i >= 0; --i) pending.push_back(node.GetChildAt(i));
    };
    pushChildren(element);
    while (!pending.empty() && !lost_) {
        const XmlNode* node = pending.back();
        pending.pop_back();
        if (node->Kind() == XmlNodeKind::Element)
            cursor_ = std::max(cursor_, node->StartOffset() + 1);
        pushChildren(*node);
    }
}

void XmlLineCursor::Pass(const XmlNode& element) {
    Locate(element);
    PassDescendants(element);
}

// Counts lines as the parser's results do. The position is that of a '<'
// inside the text, which CountLineEnds reads as the character after the
// range.
int XmlLineCursor::LineAt(std::size_t position) {
    const std::size_t lines =
        fromBytes_ ? xmlscan::CountLineEnds(bytes_.data() + counted_, bytes_.data() + position)
                   : xmlscan::CountLineEnds(text_.data() + counted_, text_.data() + position);
    line_ += static_cast<int>(lines);
    counted_ = position;
    return line_;
}
