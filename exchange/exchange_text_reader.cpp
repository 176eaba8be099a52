#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/exchange_number.h"
#include "exchange/exchange_reader.h"
#include "exchange/exchange_reader_internal.h"
#include "exchange/file_encoding.h"
#include "exchange/given_number.h"
#include "host/files.h"
#include "shell/format.h"
#include "shell/host_file.h"

namespace {

constexpr char16_t kTextHeader[] = u"INTERNATIONAL SWS-FWS";
constexpr int kHeaderPiece = 1024;  // 1023 characters and the terminator
constexpr int kRecordLine = 256;    // 255 characters and the terminator

// The bytes of a line become wide text through the ANSI code page, one
// character per byte; a NUL byte ends the line's text as it ends a C string.
// ASCII stands for itself in every ANSI code page, so a line of ASCII is
// widened here, into the storage the line already has.
void WidenLine(std::string_view piece, std::u16string& line, std::uint32_t codePage) {
    line.resize(piece.size());
    char16_t* out = line.data();
    std::size_t i = 0;
    for (; i < piece.size(); ++i) {
        const auto byte = static_cast<unsigned char>(piece[i]);
        if (byte == 0 || byte >= 0x80) break;
        out[i] = byte;
    }
    if (i == piece.size()) return;
    if (piece[i] == '\0') line.resize(i);
    else if (codePage == TvAnsiCodePage()) line = TvAnsiToWide(TextBeforeNul(piece));
    else TvMultiByteToWide(codePage, TextBeforeNul(piece), false, &line);
}

std::u16string UpperAscii(std::u16string text) {
    for (char16_t& c : text)
        if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
    return text;
}

// The file being read, with the number of the file's line in which the
// next read starts. The file is read whole and handed out line by line as
// the host's line reads in text mode give it: CR LF and a lone CR end a
// line as a line feed. A file too large to be held whole is read line by
// line from the host instead.
struct TextFile {
    explicit TextFile(const std::u16string& path) : file(path, TvFileMode::ReadBinary) {
        if (file.IsOpen() && !file.ReadAll(kMaxExchangeFileBytes, content) &&
            file.Error() == HostFileError::TooLarge)
            lines = std::make_unique<HostFile>(path, TvFileMode::ReadText);
    }

    // The file whose failure stops the reading, or null when it can be read.
    const HostFile* Failure() const {
        if (lines) return lines->IsOpen() ? nullptr : lines.get();
        return content.bytes ? nullptr : &file;
    }

    // One line, or the first limit - 1 bytes of a longer one, its line feed
    // included; false at the end of the text.
    bool ReadLine(std::string_view& piece, int limit) {
        if (lines) return lines->ReadLine(piece, limit);
        piece = {};
        if (next >= content.size || limit < 2) return false;
        char* const bytes = content.bytes.get() + next;
        const std::size_t most = std::min(content.size - next, static_cast<std::size_t>(limit - 1));
        // Lines are short: a plain loop finds the end without a call.
        std::size_t length = 0;
        while (length < most && bytes[length] != '\n' && bytes[length] != '\r') ++length;
        std::size_t skipped = 0;
        if (length < most) {
            if (bytes[length] == '\r') {
                bytes[length] = '\n';  // as a read in text mode gives it
                skipped = next + length + 1 < content.size && bytes[length + 1] == '\n' ? 1 : 0;
            }
            ++length;
        }
        piece = std::string_view(bytes, length);
        next += length + skipped;
        return true;
    }

    HostFile file;
    HostFileContent content;
    std::unique_ptr<HostFile> lines;  // for a file too large to be held whole
    std::size_t next = 0;             // the next line starts here in the content
    int nextLine = 1;
    std::uint32_t codePage = TvAnsiCodePage();  // UTF-8 after a UTF-8 byte-order mark
};

// Reads one piece of a line, at most limit - 1 bytes, and tells whether the
// piece ends its line. False at the end of the file.
bool ReadPiece(TextFile& text, std::string_view& piece, int limit, bool& endsLine) {
    if (!text.ReadLine(piece, limit)) return false;
    endsLine = !piece.empty() && piece.back() == '\n';
    if (endsLine) ++text.nextLine;
    return true;
}

// Whether the line's text (the bytes before a NUL byte) holds a printable
// ASCII character other than the space: such a character is white space in
// no locale, so the line is not blank.
bool HasGraphicAscii(std::string_view piece) {
    for (const char c : piece) {
        if (c == '\0') return false;
        if (c > ' ' && c < '\x7F') return true;
    }
    return false;
}

// Reads one record line; the rest of a line longer than 255 characters is
// read and discarded. A line whose value is read (wanted) becomes the
// line's text. Of another line only its blankness matters: graphic tells
// that it holds a printable character, and otherwise the line's text is
// kept to be looked at. False at the end of the file.
bool ReadRecordLine(TextFile& text, std::u16string& line, bool wanted, bool& graphic) {
    std::string_view piece;
    bool endsLine = false;
    if (!ReadPiece(text, piece, kRecordLine, endsLine)) return false;
    graphic = !wanted && HasGraphicAscii(piece);
    if (!graphic) WidenLine(piece, line, text.codePage);
    // A piece without a line feed was cut at the buffer's size, or the file
    // ended, and then there is nothing left to discard.
    while (!endsLine && ReadPiece(text, piece, kRecordLine, endsLine)) {}
    return true;
}

const std::u16string& Line(const QlTextRecord& record, int number) {
    return record[static_cast<std::size_t>(number - 1)];
}

// The number on the record's line; given tells whether the line holds one.
double NumberLine(const QlTextRecord& record, int number, bool& given) {
    double value = 0;
    given = ReadGivenNumber(Line(record, number), value);
    return value;
}

struct EndLines {
    int name, cover, diameter, width, easting, northing;
};

// The record lines that ReadTextPipe reads.
constexpr int kPipeNameLine = 3;
constexpr int kDiameterLine = 7;
constexpr int kUsInvertLine = 19;
constexpr int kDsInvertLine = 26;
constexpr int kShapeLine = 98;
constexpr EndLines kUpstreamLines{28, 23, 32, 34, 43, 44};
constexpr EndLines kDownstreamLines{29, 27, 33, 35, 45, 46};

using RecordLineFlags = std::array<bool, kTextRecordLines>;

constexpr RecordLineFlags MakeWantedLines() {
    RecordLineFlags wanted{};
    for (int line : {kPipeNameLine, kDiameterLine, kUsInvertLine, kDsInvertLine, kShapeLine})
        wanted[static_cast<std::size_t>(line - 1)] = true;
    for (const EndLines& end : {kUpstreamLines, kDownstreamLines})
        for (int line : {end.name, end.cover, end.diameter, end.width, end.easting, end.northing})
            wanted[static_cast<std::size_t>(line - 1)] = true;
    return wanted;
}

constexpr RecordLineFlags kWantedLines = MakeWantedLines();

// Links one end of the pipe to the structure named on the record's line,
// creating the structure from the record's lines for that end when new.
void ReadEnd(const QlTextRecord& record, const EndLines& lines, double invert, bool invertGiven,
             int line, QlStruct*& end, QlStructArray& structs, std::vector<QlClash>* repeated) {
    QlStruct candidate;
    candidate.name = TrimSpace(Line(record, lines.name));
    candidate.diameter = NumberLine(record, lines.diameter, candidate.given.diameter);
    candidate.width = NumberLine(record, lines.width, candidate.given.width);
    candidate.easting = NumberLine(record, lines.easting, candidate.given.easting);
    candidate.northing = NumberLine(record, lines.northing, candidate.given.northing);
    candidate.coverLevel = NumberLine(record, lines.cover, candidate.given.coverLevel);
    candidate.line = line;
    end = structs.ReachOrAdd(std::move(candidate), invert, invertGiven, repeated);
}

ExchangeReadResult Failed(ExchangeReadStatus status, int line, std::u16string description) {
    ExchangeReadResult result;
    result.status = status;
    result.line = line;
    result.description = std::move(description);
    return result;
}

// Reads the first line and skips the header lines after it, each counted
// in pieces of at most 1023 characters. False with the reason in result.
bool ReadHeader(TextFile& text, ExchangeReadResult& result) {
    std::string_view piece;
    bool endsLine = false;
    if (const HostFile* failed = text.Failure()) {
        result = Failed(ExchangeReadStatus::FileError, 0, failed->ErrorText());
        result.fileError = failed->Error();
        return false;
    }
    if (!ReadPiece(text, piece, kHeaderPiece, endsLine)) {
        result = Failed(ExchangeReadStatus::EmptyFile, 0, u"The file holds no text.");
        return false;
    }
    const XmlEncoding encoding = FindTextEncoding(piece);
    text.codePage = encoding.codePage;
    std::u16string first;
    WidenLine(piece.substr(encoding.bomLength), first, text.codePage);
    if (UpperAscii(TrimSpace(first)) != kTextHeader) {
        result = Failed(ExchangeReadStatus::NotExchangeFile, 1,
                        u"The first line is not \"INTERNATIONAL SWS-FWS\".");
        return false;
    }
    for (int i = 0; i < kTextSkippedLines; ++i) {
        if (!ReadPiece(text, piece, kHeaderPiece, endsLine)) {
            result = Failed(ExchangeReadStatus::CutOff, 1,
                            FormatText(u"The file ends inside its header of %d lines.",
                                       {kTextSkippedLines + 1}));
            return false;
        }
    }
    return true;
}

// Reads one record into the record's lines (graphic as ReadRecordLine
// sets it per line). Returns the number of its lines that the file still
// held: fewer than kTextRecordLines at the end.
int ReadRecord(TextFile& text, QlTextRecord& record, RecordLineFlags& graphic) {
    int read = 0;
    for (std::size_t i = 0; i < record.size(); ++i) {
        if (!ReadRecordLine(text, record[i], kWantedLines[i], graphic[i])) break;
        ++read;
    }
    return read;
}

// Whether the first count lines of the record hold only whitespace.
bool AllBlank(const QlTextRecord& record, const RecordLineFlags& graphic, int count) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i)
        if (graphic[i] || !TrimSpace(record[i]).empty()) return false;
    return true;
}

}  // namespace

void ReadTextPipe(QlPipe& pipe, const QlTextRecord& record, QlStructArray& structs, int line,
                  std::vector<QlClash>* repeated) {
    pipe.line = line;
    pipe.name = TrimSpace(Line(record, kPipeNameLine));
    pipe.given.name = !pipe.name.empty();
    pipe.diameter = NumberLine(record, kDiameterLine, pipe.given.diameter);
    pipe.usInvert = NumberLine(record, kUsInvertLine, pipe.given.usInvert);
    pipe.dsInvert = NumberLine(record, kDsInvertLine, pipe.given.dsInvert);
    pipe.shapeCode = ReadInteger(Line(record, kShapeLine));
    pipe.height = ShapeHeight(pipe.shapeCode);
    ReadEnd(record, kUpstreamLines, pipe.usInvert, pipe.given.usInvert, line, pipe.usStruct,
            structs, repeated);
    ReadEnd(record, kDownstreamLines, pipe.dsInvert, pipe.given.dsInvert, line, pipe.dsStruct,
            structs, repeated);
}

ExchangeReadResult ReadTextExchangeFile(const std::u16string& path, ExchangeModel& model) {
    TextFile text(path);
    ExchangeReadResult result;
    if (!ReadHeader(text, result)) return result;
    auto record = std::make_unique<QlTextRecord>();
    RecordLineFlags graphic{};
    for (;;) {
        const int firstLine = text.nextLine;
        const int read = ReadRecord(text, *record, graphic);
        if (read == 0) break;
        if (read < kTextRecordLines && AllBlank(*record, graphic, read))
            break;  // blank lines after the last record end the file
        if (read < kTextRecordLines) {
            // A last, incomplete record is not read.
            result.status = ExchangeReadStatus::CutOff;
            result.line = firstLine;
            result.description = FormatText(u"The record at line %d ends after %d of its %d lines.",
                                            {firstLine, read, kTextRecordLines});
            break;
        }
        auto pipe = std::make_unique<QlPipe>();
        ReadTextPipe(*pipe, *record, model.structs, firstLine, &model.repeatedStructs);
        model.pipes.Add(std::move(pipe));
        ++result.pipeCount;
    }
    return result;
}
