#pragma once
// Lines of the file on which the elements of a parsed XML text start. The
// tree keeps no positions, so each element's start tag is looked up in the
// text. The elements must be asked for, or passed over, in document order:
// the lookup goes on from the previous element's start tag, past comments,
// CDATA sections and processing instructions. A start tag hidden where the
// parser sees none (in an attribute value, or escaped in text) can make
// later lines early or unknown; the lines serve only to point the user into
// the file.
#include <cstddef>
#include <string_view>

#include "xml/xml_document.h"

class XmlLineCursor {
public:
    // text must be the text that the elements were parsed from: the UTF-16
    // text of Parse, or the bytes of ParseAscii.
    explicit XmlLineCursor(std::u16string_view text);
    explicit XmlLineCursor(std::string_view bytes);

    // Line of the element's start tag, from 1; 0 when it is not known, and
    // for comments and CDATA sections. The element's descendants are next.
    int Locate(const XmlNode& element);
    // Locates the element's descendants without keeping their lines, so
    // that none of them is taken for a later element of the same name.
    void PassDescendants(const XmlNode& element);
    // Locates the element and passes its descendants.
    void Pass(const XmlNode& element);

private:
    int LineAt(std::size_t position);

    std::u16string_view text_;
    std::string_view bytes_;
    bool fromBytes_ = false;
    std::size_t cursor_ = 0;   // the next start tag lies at or after it
    bool lost_ = false;        // a start tag was not found: no later one is looked for
    std::size_t counted_ = 0;  // lines are counted up to here
    int line_ = 1;             // the line at counted_
};
