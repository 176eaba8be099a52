#pragma once
// The bytes of an XML file parsed as the ANSI code page reads them. Bytes of
// 7-bit characters, which every ANSI code page maps to themselves, are
// parsed as they are; so are the bytes of a single-byte code page that maps
// each byte above 127 to a character of its own above 127, read through
// the code page's table. Any other text is first widened by the host, and
// the tree may then point into the widened text, which this keeps.
#include <string>
#include <string_view>

#include "xml/xml_document.h"
#include "xml/xml_line_cursor.h"

class XmlFileText {
public:
    // Parses bytes, which must be followed by a NUL (as a HostFileContent
    // is), up to their first NUL. Keep the bytes and this object alive while
    // the tree is read.
    XmlParseResult Parse(std::string_view bytes, XmlNode& root,
                         const XmlParseInfo& settings = DefaultParseInfo);
    // Parse, recording the error in info when it holds none yet.
    XmlParseResult Parse(std::string_view bytes, XmlNode& root, XmlParseInfo& info);
    // True when the text has no character before its first NUL.
    static bool IsEmpty(std::string_view bytes) { return bytes.empty() || bytes[0] == '\0'; }
    // A cursor over the text of the last Parse.
    XmlLineCursor Cursor() const;
    // The bytes hold characters above 127 (read through the code page's
    // table, or widened whole).
    bool Widened() const { return widened_; }

private:
    // Info is XmlParseInfo (recording) or const XmlParseInfo.
    template <class Info>
    XmlParseResult ParseWith(std::string_view bytes, XmlNode& root, Info& info);

    std::string_view bytes_;
    std::u16string wide_;
    bool widened_ = false;
    bool wideText_ = false;  // the tree was parsed from wide_
    XmlByteTable table_;     // of the code page, for the last Parse that used it
};
