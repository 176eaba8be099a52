#include "exchange/encoded_xml_text.h"

#include "host/files.h"

namespace {

bool AllSevenBit(std::string_view bytes) {
    for (char c : bytes) {
        if (c == '\0') return true;  // the parser reads up to the first NUL
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// Replaces the range by blanks, keeping its line ends so that lines and
// columns after it stay where they are.
template <class Text>
void Blank(Text& text, std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last && i < text.size(); ++i)
        if (text[i] != '\n' && text[i] != '\r') text[i] = ' ';
}

XmlParseResult Refused() {
    XmlParseResult result;
    result.status = XmlParseStatus::NoDocument;
    return result;
}

}  // namespace

XmlParseResult EncodedXmlText::ParseWide(XmlNode& root, const XmlParseInfo& info, bool blankDoctype,
                                         XmlDecoding& decoding) {
    widePath_ = true;
    if (blankDoctype) {
        const XmlDoctype doctype = FindDoctype(std::u16string_view(wide_));
        if (doctype.found && doctype.declaresEntities) {
            decoding.entities = true;
            return Refused();
        }
        if (doctype.found) {
            decoding.doctype = true;
            Blank(wide_, doctype.first, doctype.last);
        }
    }
    return root.Parse(wide_.c_str(), info);
}

XmlParseResult EncodedXmlText::Parse(std::string_view bytes, XmlUndeclaredEncoding undeclared,
                                     bool blankDoctype, XmlNode& root, const XmlParseInfo& info,
                                     XmlDecoding& decoding) {
    decoding = {};
    wide_.clear();
    ownBytes_.clear();
    widePath_ = false;
    decoding.encoding = FindXmlEncoding(bytes, undeclared);
    const std::uint32_t codePage = decoding.encoding.codePage;
    if (codePage == 0) {
        decoding.known = false;
        return Refused();
    }
    std::string_view body = bytes.substr(decoding.encoding.bomLength);
    if (codePage == 1200 || codePage == 1201) {
        TvMultiByteToWide(codePage, body, false, &wide_);
        return ParseWide(root, info, blankDoctype, decoding);
    }
    // Every code page here but UTF-16 keeps 7-bit characters as they are,
    // and the ANSI code page is what XmlFileText widens other bytes with.
    if (codePage == TvAnsiCodePage() || AllSevenBit(body)) {
        if (blankDoctype) {
            const XmlDoctype doctype = FindDoctype(body.substr(0, body.find('\0')));
            if (doctype.found && doctype.declaresEntities) {
                decoding.entities = true;
                return Refused();
            }
            if (doctype.found) {
                decoding.doctype = true;
                ownBytes_.assign(body.data(), body.size());
                Blank(ownBytes_, doctype.first, doctype.last);
                body = ownBytes_;  // std::string keeps a NUL after its end
            }
        }
        return bytesText_.Parse(body, root, info);
    }
    const std::string_view text = body.substr(0, body.find('\0'));
    if (TvMultiByteToWide(codePage, text, true, &wide_) != TvCodePageOk) {
        // Bytes that the encoding does not define (a file declared or
        // marked as UTF-8 but saved in the ANSI code page, most often) are
        // read in the ANSI code page, and the result says so.
        decoding.fellBack = true;
        wide_ = TvAnsiToWide(text);
    }
    return ParseWide(root, info, blankDoctype, decoding);
}

XmlLineCursor EncodedXmlText::Cursor() const {
    return widePath_ ? XmlLineCursor(std::u16string_view(wide_)) : bytesText_.Cursor();
}
