#pragma once
// Lines of the file on which the elements of a parsed XML text start. The
// tree keeps no positions, so each element's start tag is looked up in the
// text, in document order, past comments, CDATA sections and processing
// instructions. A start tag hidden where the parser sees none (in an
// attribute value, or escaped in text) can make later elements' lines
// unknown or early; the lines serve only to point the user into the file.
#include <string_view>
#include <unordered_map>

#include "exchange/xml_document.h"

class XmlElementLines {
public:
    // Looks up the elements of root's tree in text, which must be the text
    // root was parsed from, and keeps the lines of those down to maxDepth
    // (the root is level 1).
    XmlElementLines(std::u16string_view text, const XmlNode& root, int maxDepth);

    // Line of the element's start tag, from 1; 0 when it is not known.
    int LineOf(const XmlNode& element) const;

private:
    std::unordered_map<const XmlNode*, int> lines_;
};
