/*
 * Tells which exchange format a file holds from its content alone; the path serves only to open
 * it. TellExchangeFile reads the start of the file and hands it to TellExchangeBytes, which
 * decodes it and looks first for a root element, then for the text header line, then for a root
 * behind leading text. Only an XML start whose root is not reached makes it read the file again,
 * whole.
 */
#include "exchange/exchange_format.h"

#include <string>

#include "exchange/exchange_number.h"
#include "exchange/exchange_reader.h"
#include "exchange/file_encoding.h"
#include "host/files.h"
#include "shell/format.h"
#include "shell/host_file.h"
#include "xml/ascii_case.h"

namespace {

constexpr std::u16string_view kTextHeader = u"INTERNATIONAL SWS-FWS";
constexpr std::size_t kShownLine = 80;

bool SameIgnoringCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

// Control characters that no text file holds.
bool HoldsBinary(std::string_view bytes) {
    for (char c : bytes) {
        // Where plain char is signed, a byte such as 0xE9 would be negative and pass for a control
        // character without this cast.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 && !IsBlank(b) && b != 0x1B) return true;
    }
    return false;
}

std::u16string FirstLine(std::u16string_view text) {
    std::size_t end = text.find_first_of(u"\r\n");
    std::u16string_view line = text.substr(0, end == std::u16string_view::npos ? text.size() : end);
    std::u16string trimmed = TrimSpace(line);
    // A cut line has 83 characters and the header 21, so cutting cannot make a longer line match
    // kTextHeader.
    if (trimmed.size() > kShownLine) trimmed = trimmed.substr(0, kShownLine) + u"...";
    return trimmed;
}

std::u16string Upper(std::u16string text) {
    for (char16_t& c : text)
        if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
    return text;
}

}  // namespace

ExchangeFileKindFound TellExchangeBytes(std::string_view first) {
    ExchangeFileKindFound kind;
    // The size is tested first because first[0] needs at least one byte; a leading NUL counts as
    // empty too.
    if (first.empty() || first[0] == '\0') {
        kind.status = ExchangeReadStatus::EmptyFile;
        return kind;
    }
    const XmlEncoding encoding = FindXmlEncoding(first, XmlUndeclaredEncoding::Utf8);
    // The kind is told by 7-bit names and markers: a code page that cannot
    // be converted is looked at as ISO 8859-1.
    std::u16string text;
    // The result is not checked: the bytes may be cut in the middle of a character, which does not
    // matter for a name further up.
    TvMultiByteToWide(encoding.codePage ? encoding.codePage : 28591,
                      first.substr(encoding.bomLength), false, &text);
    std::size_t start = 0;
    while (start < text.size() && IsBlank(text[start])) ++start;
    const bool utf16 = encoding.codePage == 1200 || encoding.codePage == 1201;
    if (start < text.size() && text[start] == u'<') {
        const std::u16string root = RootElementName(std::u16string_view(text).substr(start));
        const std::size_t colon = root.find(u':');
        // Only LandXML may carry a namespace prefix: "x:LandXML" is accepted by its local part,
        // while "x:Quenlow" is compared whole and ends as XmlRoot.
        const std::u16string_view local = colon == std::u16string::npos
                                              ? std::u16string_view(root)
                                              : std::u16string_view(root).substr(colon + 1);
        if (SameIgnoringCase(root, u"Quenlow")) {
            kind.format = ExchangeFormat::Xml;
            return kind;
        }
        if (SameIgnoringCase(local, u"LandXML")) {
            kind.format = ExchangeFormat::LandXml;
            return kind;
        }
        kind.status = ExchangeReadStatus::NotExchangeFile;
        kind.found = root.empty() ? ExchangeFileKind::XmlNoRoot : ExchangeFileKind::XmlRoot;
        kind.foundName = root;
        return kind;
    }
    const std::u16string line = FirstLine(text);
    if (Upper(line) == kTextHeader) {
        kind.format = ExchangeFormat::Text;
        return kind;
    }
    // The exchange XML reader has always ignored what stands before the
    // first '<'; such a file stays readable.
    const std::size_t open = text.find(u'<');
    if (open != std::u16string::npos &&
        SameIgnoringCase(RootElementName(std::u16string_view(text).substr(open)), u"Quenlow")) {
        kind.format = ExchangeFormat::Xml;
        return kind;
    }
    kind.status = ExchangeReadStatus::NotExchangeFile;
    // In UTF-16 every 7-bit character has a zero byte, which HoldsBinary would take for binary.
    // The test comes after the format checks, so a stray control character does not refuse a file
    // already recognised.
    if (!utf16 && HoldsBinary(first)) {
        kind.found = ExchangeFileKind::Binary;
        return kind;
    }
    kind.found = ExchangeFileKind::TextNoHeader;
    kind.foundName = line;
    return kind;
}

ExchangeFileKindFound TellExchangeFile(const std::u16string& path) {
    std::string first;
    {
        HostFile file(path, TvFileMode::ReadBinary);
        std::string_view piece;
        while (first.size() < kSniffBytes &&
               file.ReadLine(piece, static_cast<int>(kSniffBytes - first.size()) + 1))
            first.append(piece);
        // ReadLine ends the loop at the end of the file and on a failure alike, so the error is
        // asked for here. An empty file without an error goes on and becomes EmptyFile below.
        if (!file.IsOpen() || file.Error() != HostFileError::None) {
            ExchangeFileKindFound kind;
            kind.status = ExchangeReadStatus::FileError;
            kind.fileError = file.Error();
            kind.fileErrorText = file.ErrorText();
            return kind;
        }
    }
    ExchangeFileKindFound kind = TellExchangeBytes(first);
    // A prolog longer than the bytes looked at (a long leading comment)
    // hides the root: the whole file tells it.
    if (kind.found == ExchangeFileKind::XmlNoRoot && first.size() >= kSniffBytes) {
        HostFile file(path, TvFileMode::ReadBinary);
        HostFileContent content;
        if (file.ReadAll(kMaxExchangeFileBytes, content)) kind = TellExchangeBytes(content.View());
    }
    return kind;
}
