// The box the dialog shows for a chosen exchange file, from what the check
// found: why a file is refused, or which records an accepted one leaves out
// and what its reader noted.
#include "ui/file_check_text.h"

#include <cstddef>

#include "exchange/exchange_reader.h"
#include "shell/format.h"
#include "shell/message_catalog.h"
#include "shell/message_ids.h"

namespace {

// Chooses the text for a file that could not be opened or read; an error without a text of its own
// gets the general "cannot read" one.
std::u16string FileErrorMessage(const ExchangeReadResult& read, const std::u16string& path) {
    switch (read.fileError) {
    case HostFileError::CannotOpen: return FormatText(msgText(kMsgFileCannotOpen), {path});
    case HostFileError::NotRegularFile: return FormatText(msgText(kMsgFileNotRegular), {path});
    case HostFileError::TooLarge:
        // The shift turns bytes into whole mebibytes, rounded down: a limit of 67108864 bytes
        // would be shown as 64.
        return FormatText(msgText(kMsgFileTooLarge),
                          {path, static_cast<int>(kMaxExchangeFileBytes >> 20)});
    default: return FormatText(msgText(kMsgFileCannotRead), {path});
    }
}

// Says what the file turned out to be instead. foundName goes only into the texts for an XML root
// and for text without a header; an Unknown kind gets the general message about missing pipes.
std::u16string NotExchangeFileMessage(const ExchangeReadResult& read, const std::u16string& path) {
    switch (read.found) {
    case ExchangeFileKind::XmlRoot:
        return FormatText(msgText(kMsgNotExchangeXmlRoot), {path, read.foundName});
    case ExchangeFileKind::Binary: return FormatText(msgText(kMsgNotExchangeBinary), {path});
    case ExchangeFileKind::TextNoHeader:
        return FormatText(msgText(kMsgNotExchangeText), {path, read.foundName});
    case ExchangeFileKind::XmlNoRoot: return FormatText(msgText(kMsgNotExchangeXmlNoRoot), {path});
    case ExchangeFileKind::Unknown: break;
    }
    return FormatText(msgText(kMsgNoPipes), {path});
}

// The message that refuses a file that was not read to its end; empty for
// a file read to its end.
std::u16string ReadFailureMessage(const ExchangeReadResult& read, const std::u16string& path) {
    switch (read.status) {
    // The empty text means there is no read failure to tell of; FileCheckText calls this function
    // only when the refusal is NotRead.
    case ExchangeReadStatus::Ok: return {};
    case ExchangeReadStatus::FileError: return FileErrorMessage(read, path);
    case ExchangeReadStatus::EmptyFile: return FormatText(msgText(kMsgFileEmpty), {path});
    case ExchangeReadStatus::XmlError:
        return FormatText(msgText(kMsgFileXmlBroken),
                          {path, read.line, read.column, read.description});
    case ExchangeReadStatus::CutOff:
        // The header's cut is reported at line 1, where no record starts.
        if (read.line <= 1)
            return FormatText(msgText(kMsgFileHeaderCutOff), {path, kTextSkippedLines + 1});
        return FormatText(msgText(kMsgFileRecordCutOff), {path, read.line, kTextRecordLines});
    case ExchangeReadStatus::NotExchangeFile:
        // With nothing known about the content, control leaves the switch for the general message
        // at the end, as it does for MissingElement.
        if (read.found != ExchangeFileKind::Unknown) return NotExchangeFileMessage(read, path);
        break;
    case ExchangeReadStatus::UnknownEncoding:
        return FormatText(msgText(kMsgFileUnknownEncoding), {path, read.encoding});
    case ExchangeReadStatus::EntityDeclarations:
        return FormatText(msgText(kMsgFileEntityDeclarations), {path});
    case ExchangeReadStatus::NoNetwork: return FormatText(msgText(kMsgFileNoNetwork), {path});
    case ExchangeReadStatus::MissingElement: break;
    }
    return FormatText(msgText(kMsgNoPipes), {path});
}

// One line of the list for a record that was set aside. Values and pipe sizes have separate texts
// for XML and text files, while a missing pipe end or structure invert reads the same for both.
std::u16string RecordLine(const IncompleteRecord& r, ExchangeFormat format) {
    // Every format other than Text counts as XML here, so a further format would get the XML
    // wording unless this test changes.
    const bool xml = format != ExchangeFormat::Text;
    switch (r.kind) {
    case IncompleteKind::PipeValues:
        return FormatText(msgText(xml ? kMsgIncompleteXmlPipe : kMsgIncompleteTextPipe),
                          {r.line, r.name, r.detail});
    case IncompleteKind::StructureValues:
        return FormatText(msgText(xml ? kMsgIncompleteXmlStructure : kMsgIncompleteTextStructure),
                          {r.line, r.name, r.detail});
    case IncompleteKind::PipeEnd:
        return FormatText(msgText(kMsgIncompletePipeEnd), {r.line, r.name, r.detail});
    case IncompleteKind::StructureInvert:
        return FormatText(msgText(kMsgIncompleteStructureInvert), {r.line, r.name});
    case IncompleteKind::PipeSize:
        return FormatText(msgText(xml ? kMsgIncompleteXmlPipeSize : kMsgIncompleteTextPipeSize),
                          {r.line, r.name, r.detail});
    }
    return {};
}

// The heading, then the first records one a line, then how many more.
std::u16string IncompleteMessage(int heading, const std::u16string& path,
                                 const std::vector<IncompleteRecord>& records,
                                 ExchangeFormat format) {
    // The heading gives the full count, not the number of lines listed below it.
    const int count = static_cast<int>(records.size());
    std::u16string text = FormatText(msgText(heading), {path, count});
    for (int i = 0; i < count && i < kListedIncompleteRecords; ++i)
        text.append(1, u'\n').append(RecordLine(records[static_cast<std::size_t>(i)], format));
    // If the limit were 10, 13 records would give the heading, ten lines and a last line for the 3
    // others; exactly 10 records would give no last line.
    if (count > kListedIncompleteRecords)
        text.append(1, u'\n').append(
            FormatText(msgText(kMsgIncompleteMore), {count - kListedIncompleteRecords}));
    return text;
}

// Maps the kind of a note to its message id. UnknownUnit is listed for completeness of the switch,
// since ReadNotesMessage handles that kind before it calls this function.
int NoteMessage(QlReadNoteKind kind) {
    switch (kind) {
    case QlReadNoteKind::DanglingStructure: return kMsgNoteDanglingStructure;
    case QlReadNoteKind::SelfLoop: return kMsgNoteSelfLoop;
    case QlReadNoteKind::DuplicatePipe: return kMsgNoteDuplicatePipe;
    case QlReadNoteKind::DuplicateStructure: return kMsgNoteDuplicateStructure;
    case QlReadNoteKind::NoSection: return kMsgNoteNoSection;
    case QlReadNoteKind::DerivedInvert: return kMsgNoteDerivedInvert;
    case QlReadNoteKind::DanglingInvert: return kMsgNoteDanglingInvert;
    case QlReadNoteKind::CurvedPipe: return kMsgNoteCurvedPipe;
    case QlReadNoteKind::ShapeMapped: return kMsgNoteShapeMapped;
    case QlReadNoteKind::UnknownUnit: return kMsgNoteUnknownUnit;
    }
    // Reached only by a value outside the listed kinds; the caller still gets a message id it can
    // look up.
    return kMsgNoteNoSection;
}

// What the reader noted about an accepted file: its encoding, its units and
// the records it left out or completed (the first ones, then how many more).
std::u16string ReadNotesMessage(const ExchangeModel& model, const ExchangeReadResult& read,
                                const std::u16string& path) {
    std::u16string text;
    // Puts the line break before each line but the first, so the text neither starts nor ends with
    // an added break and stays empty when there is nothing to note.
    auto line = [&text](std::u16string next) {
        if (!text.empty()) text += u'\n';
        text += next;
    };
    // The encoding and units lines do not count towards the limit on listed notes. With a limit of
    // 10, both of these lines and 12 notes make 13 lines: 2, then 10, then one for the 2 left
    // over.
    if (read.encodingFallback) line(FormatText(msgText(kMsgFileEncodingFallback), {path}));
    if (model.unitsNote == QlUnitsNote::NoUnits) line(FormatText(msgText(kMsgFileNoUnits), {path}));
    const int count = static_cast<int>(model.readNotes.size());
    for (int i = 0; i < count && i < kListedIncompleteRecords; ++i) {
        const QlReadNote& note = model.readNotes[static_cast<std::size_t>(i)];
        // An unknown unit is reported with the file's path in place of a line number, so its
        // arguments differ from the other notes. It still uses up one of the listed places.
        if (note.kind == QlReadNoteKind::UnknownUnit) {
            line(FormatText(msgText(kMsgNoteUnknownUnit), {path, note.item}));
            continue;
        }
        // A note without detail passes two values and not an empty third one.
        line(
            note.detail.empty()
                ? FormatText(msgText(NoteMessage(note.kind)), {note.line, note.item})
                : FormatText(msgText(NoteMessage(note.kind)), {note.line, note.item, note.detail}));
    }
    if (count > kListedIncompleteRecords)
        line(FormatText(msgText(kMsgIncompleteMore), {count - kListedIncompleteRecords}));
    return text;
}

}  // namespace

// Either explains a refusal or gathers the remarks on an accepted file. The model is consulted
// only in the accepted case, so a refusal's text depends on the check and the path alone.
std::u16string FileCheckText(const ExchangeFileCheck& check, const ExchangeModel& model,
                             const std::u16string& path) {
    if (!check.accepted) {
        switch (check.refusal) {
        case FileRefusal::NotRead: return ReadFailureMessage(check.read, path);
        // Every record was set aside, so the same list as for an accepted file is shown under a
        // heading that refuses the file.
        case FileRefusal::NothingLeft:
            return IncompleteMessage(kMsgIncompleteNothingLeft, path, check.setAside,
                                     check.read.format);
        // Both leave the switch for the message about missing pipes, so a refused file without a
        // stated reason still gets a text.
        case FileRefusal::NoPipes:
        case FileRefusal::None: break;
        }
        return FormatText(msgText(kMsgNoPipes), {path});
    }
    std::u16string text;
    if (!check.setAside.empty())
        text = IncompleteMessage(kMsgIncompleteLeftOut, path, check.setAside, check.read.format);
    const std::u16string notes = ReadNotesMessage(model, check.read, path);
    // The break is added only between the two parts: notes without a list of records start the box
    // directly. With neither part the text stays empty, which tells the caller that no word is
    // needed.
    if (!notes.empty()) text += (text.empty() ? u"" : u"\n") + notes;
    return text;
}
