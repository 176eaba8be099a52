#include <cstring>
#include <memory>
#include <string>

#include "exchange/exchange_number.h"
#include "exchange/exchange_reader.h"
#include "exchange/exchange_reader_internal.h"
#include "host/files.h"

namespace {

constexpr char16_t kTextHeader[] = u"INTERNATIONAL SWS-FWS";
constexpr int kHeaderPiece = 1024;  // 1023 characters and the terminator
constexpr int kRecordLine = 256;    // 255 characters and the terminator

// The bytes of a line become wide text through the ANSI code page, one
// character per byte; a NUL byte ends the line's text as it ends a C string.
std::u16string LineText(const char* buffer)
{
    return TvAnsiToWide(std::string_view(buffer, std::strlen(buffer)));
}

std::u16string UpperAscii(std::u16string text)
{
    for (char16_t& c : text)
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - u'a' + u'A');
    return text;
}

// Reads one piece of a line into the buffer and tells whether the piece
// ends with the line's line feed. The buffer is filled beforehand so that a
// line feed found in it was read now, even when NUL bytes in the line hide
// the piece's length from strlen. False at the end of the file.
bool ReadPiece(char (&buffer)[kRecordLine], TvFile* file, bool& endsLine)
{
    std::memset(buffer, 1, sizeof buffer);
    if (!TvFileGets(buffer, kRecordLine, file))
        return false;
    endsLine = std::memchr(buffer, '\n', kRecordLine - 1) != nullptr;
    return true;
}

// Reads one record line into the record; the rest of a line longer than
// the buffer is read and discarded. False at the end of the file.
bool ReadRecordLine(TvFile* file, std::u16string& line)
{
    char buffer[kRecordLine];
    bool endsLine = false;
    if (!ReadPiece(buffer, file, endsLine))
        return false;
    line = LineText(buffer);
    // A piece without a line feed was cut at the buffer's size, or the file
    // ended, and then there is nothing left to discard.
    char rest[kRecordLine];
    while (!endsLine && ReadPiece(rest, file, endsLine)) {
    }
    return true;
}

const std::u16string& Line(const QlTextRecord& record, int number)
{
    return record[static_cast<std::size_t>(number - 1)];
}

double NumberLine(const QlTextRecord& record, int number)
{
    return ReadNumber(Line(record, number));
}

struct EndLines {
    int name, cover, diameter, width, easting, northing;
};

// Links one end of the pipe to the structure named on the record's line,
// creating the structure from the record's lines for that end when new.
void ReadEnd(const QlTextRecord& record, const EndLines& lines, double invert, QlStruct*& end,
             QlStructArray& structs)
{
    std::u16string name = TrimSpace(Line(record, lines.name));
    if (LinkExistingStructure(structs, name, invert, end)) return;
    auto structure = std::make_unique<QlStruct>();
    structure->name = std::move(name);
    structure->diameter = NumberLine(record, lines.diameter);
    structure->width = NumberLine(record, lines.width);
    structure->easting = NumberLine(record, lines.easting);
    structure->northing = NumberLine(record, lines.northing);
    structure->coverLevel = NumberLine(record, lines.cover);
    structure->invertLevel = invert;
    end = structs.Add(std::move(structure));
}

}  // namespace

void ReadTextPipe(QlPipe& pipe, const QlTextRecord& record, QlStructArray& structs)
{
    pipe.name = TrimSpace(Line(record, 3));
    pipe.diameter = NumberLine(record, 7);
    pipe.usInvert = NumberLine(record, 19);
    pipe.dsInvert = NumberLine(record, 26);
    pipe.shapeCode = ReadInteger(Line(record, 98));
    pipe.height = ShapeHeight(pipe.shapeCode);
    static constexpr EndLines upstream{28, 23, 32, 34, 43, 44};
    static constexpr EndLines downstream{29, 27, 33, 35, 45, 46};
    ReadEnd(record, upstream, pipe.usInvert, pipe.usStruct, structs);
    ReadEnd(record, downstream, pipe.dsInvert, pipe.dsStruct, structs);
}

int ReadTextExchangeFile(const std::u16string& path, ExchangeModel& model)
{
    TvFile* file = TvFileOpen(path.c_str(), TvFileMode::ReadText);
    if (!file)
        return 0;
    char piece[kHeaderPiece];
    if (!TvFileGets(piece, kHeaderPiece, file) || UpperAscii(TrimSpace(LineText(piece))) != kTextHeader) {
        TvFileClose(file);
        return 0;
    }
    for (int i = 0; i < kTextSkippedLines; ++i)
        if (!TvFileGets(piece, kHeaderPiece, file))
            break;

    int count = 0;
    auto record = std::make_unique<QlTextRecord>();
    for (;;) {
        bool complete = true;
        for (std::u16string& line : *record) {
            if (!ReadRecordLine(file, line)) {
                complete = false;
                break;
            }
        }
        if (!complete)
            break;  // a last, incomplete record is ignored
        auto pipe = std::make_unique<QlPipe>();
        ReadTextPipe(*pipe, *record, model.structs);
        model.pipes.Add(std::move(pipe));
        ++count;
    }
    TvFileClose(file);
    return count;
}
