// Fuzzes the reading of the message catalog: the file is read in pieces as
// the catalog reads it and each piece is parsed as a line. An entry has a
// non-zero number, a text that fits the buffer of the message export and
// that holds no escape sequence any more; its text, used as a format, is
// filled with a name, a length and a count.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "shell/catalog_parse.h"
#include "shell/format.h"
#include "shell/host_file.h"
#include "standin/console.h"
#include "standin/fault.h"

namespace {

// The export copies a text with its terminating zero into 2045 characters.
constexpr std::size_t kExportRoom = 2045;

bool IsEscapeSecond(char16_t c) {
    return std::u16string_view(u"abfnrtv'\"?\\").find(c) != std::u16string_view::npos;
}

void CheckEntry(const msgstr& entry) {
    FuzzCheck(entry.number > 0);
    FuzzCheck(entry.text.size() + 1 <= kExportRoom);
    for (std::size_t i = 0; i + 1 < entry.text.size(); ++i)
        FuzzCheck(entry.text[i] != u'\\' || !IsEscapeSecond(entry.text[i + 1]));
    FuzzCheck(ReplaceEscapes(entry.text) == entry.text);
    const std::u16string filled = FormatText(entry.text, {u"Name", 12.5, 3});
    (void)filled;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = FuzzTempFolder::Get().Write("Halvorn.txt", data, size);
    HostFile file(standin::FromUtf8(path), TvFileMode::ReadBinary);
    FuzzCheck(file.IsOpen());
    std::string piece;
    std::size_t pieces = 0;
    while (file.ReadLine(piece, kCatalogPieceLimit)) {
        FuzzCheck(!piece.empty() && piece.size() < static_cast<std::size_t>(kCatalogPieceLimit));
        ++pieces;
        if (auto entry = ParseCatalogLine(TextBeforeNul(piece))) CheckEntry(*entry);
    }
    FuzzCheck(pieces <= size);
    standin::ClearFaults();
    return 0;
}
