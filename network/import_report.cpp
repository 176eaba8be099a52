/*
 * Turns the record of an import run into one JSON object, with every helper writing to the same
 * JsonWriter. A helper that writes a value leaves exactly one, null included, so its caller writes
 * the key first; the Field helpers write key and value together. WriteRun instead adds members to
 * the object WriteImportReport has already opened. Text gathers in the writer and goes to the sink
 * between items and between findings, and ImportReportJson joins those pieces into one string.
 */
#include "network/import_report.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "host/db.h"
#include "network/message_text.h"
#include "shell/json_writer.h"

namespace {

// Every kind other than Structure is named a pipe, so a third kind would need its own case here.
std::u16string_view KindName(ItemKind kind) {
    return kind == ItemKind::Structure ? u"structure" : u"pipe";
}

std::u16string_view ResultName(PlacementResult result) {
    switch (result) {
    case PlacementResult::Created: return u"created";
    case PlacementResult::Updated: return u"updated";
    case PlacementResult::Unchanged: return u"unchanged";
    case PlacementResult::NotImported: return u"notImported";
    }
    // Reached only by a value outside the enumerators above; the switch has no default, so a
    // compiler can warn about a result that has no name yet.
    return u"notImported";
}

struct FindingName {
    FindingKind kind;
    const char16_t* name;
};
// Searched by kind, so the order of the rows does not matter. A kind without a row is reported as
// "unknown", though WriteFinding still gives its number.
constexpr FindingName kFindingNames[] = {
    {FindingKind::StructureNew, u"structureNew"},
    {FindingKind::StructureRenamed, u"structureRenamed"},
    {FindingKind::StructureElsewhere, u"structureElsewhere"},
    {FindingKind::StructureBottom, u"structureBottom"},
    {FindingKind::StructureSize, u"structureSize"},
    {FindingKind::StructurePosition, u"structurePosition"},
    {FindingKind::PipeNew, u"pipeNew"},
    {FindingKind::PipeRenamed, u"pipeRenamed"},
    {FindingKind::PipeStartMoved, u"pipeStartMoved"},
    {FindingKind::PipeEndMoved, u"pipeEndMoved"},
    {FindingKind::PipeStartInvert, u"pipeStartInvert"},
    {FindingKind::PipeEndInvert, u"pipeEndInvert"},
    {FindingKind::PipeSlope, u"pipeSlope"},
    {FindingKind::PipeSize, u"pipeSize"},
    {FindingKind::PipeCatalogMissing, u"pipeCatalogMissing"},
    {FindingKind::StructureCatalogMissing, u"structureCatalogMissing"},
    {FindingKind::PipeNoSizeInList, u"pipeNoSizeInList"},
    {FindingKind::PipeNoSection, u"pipeNoSection"},
    {FindingKind::StructureNoSizeInList, u"structureNoSizeInList"},
    {FindingKind::StructureTooShallow, u"structureTooShallow"},
    {FindingKind::StructureTooDeep, u"structureTooDeep"},
    {FindingKind::StructureInvertAboveCover, u"structureInvertAboveCover"},
    {FindingKind::PipeNumberClash, u"pipeNumberClash"},
    {FindingKind::PipeEndsClash, u"pipeEndsClash"},
    {FindingKind::StructurePositionClash, u"structurePositionClash"},
    {FindingKind::StructureValuesClash, u"structureValuesClash"},
    {FindingKind::PipeNameRenamed, u"pipeNameRenamed"},
    {FindingKind::PipeInOtherNetwork, u"pipeInOtherNetwork"},
    {FindingKind::StructureInOtherNetwork, u"structureInOtherNetwork"},
    {FindingKind::PipeSmallerSize, u"pipeSmallerSize"},
    {FindingKind::StructureSmallerSize, u"structureSmallerSize"},
    {FindingKind::PipeNotInFile, u"pipeNotInFile"},
    {FindingKind::StructureNotInFile, u"structureNotInFile"},
};

std::u16string_view FindingKindName(FindingKind kind) {
    for (const FindingName& n : kFindingNames)
        if (n.kind == kind) return n.name;
    return u"unknown";
}

// A member of the current object: the key and its value.
void StringField(JsonWriter& w, std::u16string_view key, std::u16string_view text) {
    w.Key(key);
    w.String(text);
}

void IntegerField(JsonWriter& w, std::u16string_view key, std::int64_t value) {
    w.Key(key);
    w.Integer(value);
}

void BoolField(JsonWriter& w, std::u16string_view key, bool value) {
    w.Key(key);
    w.Bool(value);
}

// A text, or null when it is empty.
void TextOrNull(JsonWriter& w, const std::u16string& text) {
    // The key is already written when this is called, so an empty text must still produce a value.
    if (text.empty()) w.Null();
    else w.String(text);
}

// The message as printed, without the line feed that ends it there.
std::u16string MessageLine(const ReportedMessage& message) {
    std::u16string text = MessageText(message);
    // Takes off one line feed at most: a text ending in two keeps the first. The empty check comes
    // first because back() needs a character to read.
    if (!text.empty() && text.back() == u'\n') text.pop_back();
    return text;
}

void WriteCounts(JsonWriter& w, const OutcomeCounts& counts) {
    w.BeginObject();
    IntegerField(w, u"created", counts.created);
    IntegerField(w, u"updated", counts.updated);
    IntegerField(w, u"unchanged", counts.unchanged);
    IntegerField(w, u"notImported", counts.notImported);
    w.EndObject();
}

// Field name -> value, for the fields the sizes were compared by.
void WriteDimensions(JsonWriter& w, const PlacedSize& size, const std::vector<double>& values) {
    w.BeginObject();
    // The field names decide the members, and values are paired with them by index. Three fields
    // with two values give two numbers and a null; values beyond the last field are left out.
    for (std::size_t i = 0; i < size.fields.size(); ++i) {
        w.Key(size.fields[i]);
        if (i < values.size()) w.Number(values[i]);
        else w.Null();
    }
    w.EndObject();
}

void WriteSize(JsonWriter& w, const std::optional<PlacedSize>& size) {
    if (!size) return w.Null();
    w.BeginObject();
    StringField(w, u"partId", size->partId);
    // Both objects take their keys from the same field list, so wanted and chosen can be compared
    // member by member.
    w.Key(u"wanted");
    WriteDimensions(w, *size, size->wanted);
    w.Key(u"chosen");
    WriteDimensions(w, *size, size->dimensions);
    BoolField(w, u"exactMatch", size->exact);
    w.EndObject();
}

void WriteMessages(JsonWriter& w, const std::vector<ReportedMessage>& messages) {
    w.BeginArray();
    for (const ReportedMessage& m : messages) {
        w.BeginObject();
        // The number MessageText looks the text up by, which identifies the message whatever its
        // wording.
        IntegerField(w, u"number", m.number);
        StringField(w, u"text", MessageLine(m));
        // Every message of an item is in the log.
        BoolField(w, u"logged", true);
        w.EndObject();
    }
    w.EndArray();
}

void WriteDrawingItem(JsonWriter& w, const ItemRecord& item) {
    // An item that was not imported can still have a drawing item, because the run passes on the
    // drawing name held in the plan. Only an empty name gives null.
    if (item.placement.drawingName.empty()) return w.Null();
    w.BeginObject();
    StringField(w, u"name", item.placement.drawingName);
    w.Key(u"network");
    TextOrNull(w, item.network);
    w.EndObject();
}

void WriteItem(JsonWriter& w, const ItemRecord& item) {
    w.BeginObject();
    StringField(w, u"kind", KindName(item.kind));
    StringField(w, u"fileName", item.fileName);
    // Structures have no from and to members at all, while a pipe always has both, null where the
    // run recorded no structure name for that end.
    if (item.kind == ItemKind::Pipe) {
        w.Key(u"from");
        TextOrNull(w, item.upstream);
        w.Key(u"to");
        TextOrNull(w, item.downstream);
    }
    StringField(w, u"outcome", ResultName(item.placement.result));
    w.Key(u"drawingItem");
    WriteDrawingItem(w, item);
    w.Key(u"size");
    WriteSize(w, item.placement.size);
    w.Key(u"messages");
    WriteMessages(w, item.placement.messages);
    w.EndObject();
}

void WriteFinding(JsonWriter& w, const Finding& finding) {
    w.BeginObject();
    StringField(w, u"kind", FindingKindName(finding.kind));
    // This is the enumerator's own value, so reordering FindingKind changes the numbers in the
    // report.
    IntegerField(w, u"number", static_cast<int>(finding.kind));
    StringField(w, u"item", finding.item);
    w.Key(u"values");
    w.BeginArray();
    // The meaning of a value lies in its position: a structure found elsewhere carries the file's
    // easting and northing, then the x and y read from the drawing. Whatever is neither text nor
    // FindingInteger must be a double, or std::get throws.
    for (const FindingValue& value : finding.values) {
        if (const auto* text = std::get_if<std::u16string>(&value)) w.String(*text);
        else if (const auto* whole = std::get_if<FindingInteger>(&value)) w.Integer(whole->value);
        else w.Number(std::get<double>(value));
    }
    w.EndArray();
    StringField(w, u"text", FindingText(finding));
    w.EndObject();
}

void WriteNotInFile(JsonWriter& w, const ImportRecord& record) {
    // Null means the target's items were not listed; an empty array means they were and none was
    // left over.
    if (!record.targetListed) return w.Null();
    w.BeginArray();
    for (const DrawingItem& item : record.notInFile) {
        w.BeginObject();
        StringField(w, u"kind", KindName(item.kind));
        StringField(w, u"name", item.name);
        w.EndObject();
    }
    w.EndArray();
}

void WriteRun(JsonWriter& w, const ImportRecord& record) {
    StringField(w, u"format", u"qlimport-report");
    IntegerField(w, u"version", kImportReportVersion);
    StringField(w, u"startTime", record.startTime);
    StringField(w, u"exchangeFile", record.exchangeFile);
    StringField(w, u"network", record.network);
    StringField(w, u"partsList", record.partsList);
    // The drawing state the report describes, as the host names it.
    if (TvDbDrawingIdentity drawing; tvdbGetDrawingIdentity(&drawing) == 0) {
        // Written only after the host has answered, so on failure the member is absent rather than
        // null.
        w.Key(u"drawing");
        w.BeginObject();
        StringField(w, u"file", drawing.file);
        StringField(w, u"revision", drawing.revision);
        w.EndObject();
    }
    w.Key(u"counts");
    w.BeginObject();
    w.Key(u"structures");
    WriteCounts(w, CountOutcomes(record, ItemKind::Structure));
    w.Key(u"pipes");
    WriteCounts(w, CountOutcomes(record, ItemKind::Pipe));
    w.EndObject();
}

}  // namespace

// The text is handed on whenever this much has been written.
constexpr std::size_t kReportPiece = 64 * 1024;

void WriteImportReport(const ImportRecord& record, const ReportSink& sink) {
    JsonWriter w;
    const auto flush = [&](std::size_t atLeast) {
        // The piece is a view, so a sink that keeps the text has to copy it.
        if (w.Text().size() >= atLeast) sink(w.TakeText());
    };
    w.BeginObject();
    WriteRun(w, record);
    w.Key(u"items");
    w.BeginArray();
    for (const ItemRecord& item : record.items) {
        WriteItem(w, item);
        // Checked only after a whole item, so a piece can exceed the 65536 threshold: 65000 held
        // plus an item of 1000 goes out as one piece of 66000.
        flush(kReportPiece);
    }
    w.EndArray();
    w.Key(u"overview");
    w.BeginArray();
    for (const Finding& finding : record.overview) {
        WriteFinding(w, finding);
        flush(kReportPiece);
    }
    w.EndArray();
    w.Key(u"notInFile");
    WriteNotInFile(w, record);
    w.EndObject();
    // Hands on whatever remains, however short; the closing brace just written ensures there is
    // something.
    flush(1);
}

std::string ImportReportJson(const ImportRecord& record) {
    std::string text;
    WriteImportReport(record, [&text](std::string_view piece) { text += piece; });
    return text;
}
