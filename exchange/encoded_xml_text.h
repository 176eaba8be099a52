#pragma once
// The bytes of an XML file parsed in the encoding that the file declares
// (exchange/file_encoding.h). Text of 7-bit characters in an encoding that
// maps them to themselves is parsed as bytes, as XmlFileText does; any
// other text is converted by the host first and kept here, since the tree
// may point into it.
#include <string>
#include <string_view>

#include "exchange/file_encoding.h"
#include "xml/xml_document.h"
#include "xml/xml_file_text.h"
#include "xml/xml_line_cursor.h"

// How the text was decoded.
struct XmlDecoding {
    XmlEncoding encoding;
    bool known = true;      // false: the declared encoding cannot be converted; nothing parsed
    bool fellBack = false;  // bytes the encoding does not define: read in the ANSI code page
    bool doctype = false;   // a document type declaration was blanked out before parsing
    bool entities = false;  // it declares entities; nothing parsed
};

class EncodedXmlText {
public:
    // Parses bytes, which must be followed by a NUL (as a HostFileContent
    // is). With blankDoctype, a document type declaration in the prolog is
    // turned into blanks (line ends kept) so that the root element is parsed;
    // one that declares entities is refused instead. Keep the bytes and this
    // object alive while the tree is read.
    XmlParseResult Parse(std::string_view bytes, XmlUndeclaredEncoding undeclared,
                         bool blankDoctype, XmlNode& root, const XmlParseInfo& info,
                         XmlDecoding& decoding);
    // A cursor over the text of the last Parse.
    XmlLineCursor Cursor() const;

private:
    XmlParseResult ParseWide(XmlNode& root, const XmlParseInfo& info, bool blankDoctype,
                             XmlDecoding& decoding);

    XmlFileText bytesText_;
    std::string ownBytes_;  // a copy of the bytes with the doctype blanked
    std::u16string wide_;
    bool widePath_ = false;
};
