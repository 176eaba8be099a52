#pragma once
// Lines of the file on which the elements of a parsed XML text start,
// worked out from the start offsets that the tree keeps: the line ends are
// counted from the previous element's start tag to this one's. The
// elements must be asked for, or passed over, in document order; an
// element asked for after a later one has been located has no line.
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
    // that the cursor stands after them.
    void PassDescendants(const XmlNode& element);
    // Locates the element and passes its descendants.
    void Pass(const XmlNode& element);

private:
    int LineAt(std::size_t position);

    std::u16string_view text_;
    std::string_view bytes_;
    bool fromBytes_ = false;
    std::size_t cursor_ = 0;   // the next start tag lies at or after it
    bool lost_ = false;        // asked for out of order: no later line is given
    std::size_t counted_ = 0;  // lines are counted up to here
    int line_ = 1;             // the line at counted_
};
