#pragma once
// How the bytes of an exchange file become text: the encoding that an XML
// file's byte-order mark or declaration names, and the code page behind each
// name. The conversion itself is the host's (host/files.h).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What an XML file without a byte-order mark or declaration is read as.
enum class XmlUndeclaredEncoding {
    Ansi,  // the ANSI code page (the exchange XML)
    Utf8,  // UTF-8, falling back to the ANSI code page for bytes that are not UTF-8 (LandXML)
};

// The encoding found at the start of an XML file.
struct XmlEncoding {
    std::uint32_t codePage = 0;  // 0: named, but not a code page the host converts
    std::size_t bomLength = 0;   // bytes of the byte-order mark, which the text leaves out
    std::u16string name;         // as the declaration writes it; empty without a declaration
    bool declared = false;       // the declaration names an encoding
    bool bom = false;
};

// The code page of an encoding name (case ignored: "UTF-8", "windows-1252",
// "ISO-8859-15", "US-ASCII", "cp1252" ...); 0 when the host cannot convert it.
std::uint32_t CodePageOfEncodingName(std::u16string_view name);

// The encoding of the XML bytes: a byte-order mark wins; then the
// declaration's encoding; otherwise the undeclared rule's code page.
XmlEncoding FindXmlEncoding(std::string_view bytes, XmlUndeclaredEncoding undeclared);

// The encoding of the text format: UTF-8 after a UTF-8 byte-order mark
// (bomLength 3), otherwise the ANSI code page.
XmlEncoding FindTextEncoding(std::string_view firstBytes);

// Where a document type declaration stands in the prolog of a text, and
// whether it declares entities.
struct XmlDoctype {
    bool found = false;
    std::size_t first = 0;  // offset of its '<'
    std::size_t last = 0;   // offset just after its '>' (the end of the text when it has none)
    bool declaresEntities = false;
};

// Looks through the prolog (declaration, processing instructions, comments,
// white space) for a document type declaration.
XmlDoctype FindDoctype(std::u16string_view text);
XmlDoctype FindDoctype(std::string_view text);

// The name of the first element after the prolog, or empty when the text
// ends before one (the name runs to a blank, '/' or '>').
std::u16string RootElementName(std::u16string_view text);
