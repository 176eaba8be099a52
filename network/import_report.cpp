#include "network/import_report.h"

#include <cstddef>
#include <string_view>
#include <variant>

#include "shell/json_writer.h"

namespace {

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
    return u"notImported";
}

struct FindingName {
    FindingKind kind;
    const char16_t* name;
};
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
};

std::u16string_view FindingKindName(FindingKind kind) {
    for (const FindingName& n : kFindingNames)
        if (n.kind == kind) return n.name;
    return u"unknown";
}

// A text, or null when it is empty.
void TextOrNull(JsonWriter& w, const std::u16string& text) {
    if (text.empty()) w.Null();
    else w.String(text);
}

// The message as printed, without the line feed that ends it there.
std::u16string_view MessageText(const std::u16string& text) {
    std::u16string_view view = text;
    if (!view.empty() && view.back() == u'\n') view.remove_suffix(1);
    return view;
}

void WriteCounts(JsonWriter& w, const OutcomeCounts& counts) {
    w.BeginObject();
    w.Key(u"created");
    w.Integer(counts.created);
    w.Key(u"updated");
    w.Integer(counts.updated);
    w.Key(u"unchanged");
    w.Integer(counts.unchanged);
    w.Key(u"notImported");
    w.Integer(counts.notImported);
    w.EndObject();
}

// Field name -> value, for the fields the sizes were compared by.
void WriteDimensions(JsonWriter& w, const PlacedSize& size, const std::vector<double>& values) {
    w.BeginObject();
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
    w.Key(u"partId");
    w.String(size->partId);
    w.Key(u"wanted");
    WriteDimensions(w, *size, size->wanted);
    w.Key(u"chosen");
    WriteDimensions(w, *size, size->dimensions);
    w.Key(u"exactMatch");
    w.Bool(size->exact);
    w.EndObject();
}

void WriteMessages(JsonWriter& w, const std::vector<ReportedMessage>& messages) {
    w.BeginArray();
    for (const ReportedMessage& m : messages) {
        w.BeginObject();
        w.Key(u"number");
        w.Integer(m.number);
        w.Key(u"text");
        w.String(MessageText(m.text));
        w.Key(u"logged");
        w.Bool(m.logged);
        w.EndObject();
    }
    w.EndArray();
}

void WriteDrawingItem(JsonWriter& w, const ItemRecord& item) {
    if (item.placement.drawingName.empty()) return w.Null();
    w.BeginObject();
    w.Key(u"name");
    w.String(item.placement.drawingName);
    w.Key(u"network");
    TextOrNull(w, item.network);
    w.EndObject();
}

void WriteItem(JsonWriter& w, const ItemRecord& item) {
    w.BeginObject();
    w.Key(u"kind");
    w.String(KindName(item.kind));
    w.Key(u"fileName");
    w.String(item.fileName);
    if (item.kind == ItemKind::Pipe) {
        w.Key(u"from");
        TextOrNull(w, item.upstream);
        w.Key(u"to");
        TextOrNull(w, item.downstream);
    }
    w.Key(u"outcome");
    w.String(ResultName(item.placement.result));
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
    w.Key(u"kind");
    w.String(FindingKindName(finding.kind));
    w.Key(u"number");
    w.Integer(static_cast<int>(finding.kind));
    w.Key(u"item");
    w.String(finding.item);
    w.Key(u"values");
    w.BeginArray();
    for (const FindingValue& value : finding.values) {
        if (const auto* text = std::get_if<std::u16string>(&value)) w.String(*text);
        else if (const auto* whole = std::get_if<FindingInteger>(&value)) w.Integer(whole->value);
        else w.Number(std::get<double>(value));
    }
    w.EndArray();
    w.Key(u"text");
    w.String(FindingText(finding));
    w.EndObject();
}

void WriteNotInFile(JsonWriter& w, const ImportRecord& record) {
    if (!record.targetListed) return w.Null();
    w.BeginArray();
    for (const DrawingItem& item : record.notInFile) {
        w.BeginObject();
        w.Key(u"kind");
        w.String(KindName(item.kind));
        w.Key(u"name");
        w.String(item.name);
        w.EndObject();
    }
    w.EndArray();
}

void WriteRun(JsonWriter& w, const ImportRecord& record) {
    w.Key(u"format");
    w.String(u"qlimport-report");
    w.Key(u"version");
    w.Integer(kImportReportVersion);
    w.Key(u"startTime");
    w.String(record.startTime);
    w.Key(u"exchangeFile");
    w.String(record.exchangeFile);
    w.Key(u"network");
    w.String(record.network);
    w.Key(u"partsList");
    w.String(record.partsList);
    w.Key(u"counts");
    w.BeginObject();
    w.Key(u"structures");
    WriteCounts(w, CountOutcomes(record, ItemKind::Structure));
    w.Key(u"pipes");
    WriteCounts(w, CountOutcomes(record, ItemKind::Pipe));
    w.EndObject();
}

}  // namespace

std::string ImportReportJson(const ImportRecord& record) {
    JsonWriter w;
    w.BeginObject();
    WriteRun(w, record);
    w.Key(u"items");
    w.BeginArray();
    for (const ItemRecord& item : record.items) WriteItem(w, item);
    w.EndArray();
    w.Key(u"overview");
    w.BeginArray();
    for (const Finding& finding : record.overview) WriteFinding(w, finding);
    w.EndArray();
    w.Key(u"notInFile");
    WriteNotInFile(w, record);
    w.EndObject();
    return w.Text();
}
