/*
 * Reads an exchange file into the model and manages the arrays that own its pipes and structures.
 * The model's records are cleared, the file's first bytes select one of three readers, and that
 * reader fills the arrays; a file that cannot be read or recognised returns early with the reason.
 * Structures are found by name through an index, so that pipe ends naming the same structure share
 * one record. Pipes only point at structures, which must therefore outlive those links.
 */
#include "exchange/exchange_model.h"

#include "exchange/exchange_format.h"
#include "exchange/exchange_reader_internal.h"
#include "shell/format.h"
#include "xml/ascii_case.h"

namespace {

std::u16string NotExchangeFileDescription(const ExchangeFileKindFound& kind) {
    switch (kind.found) {
    case ExchangeFileKind::XmlRoot:
        return u"The root element is <" + kind.foundName + u">, not <Quenlow> or <LandXML>.";
    case ExchangeFileKind::Binary: return u"The file holds bytes that are no text.";
    case ExchangeFileKind::TextNoHeader: return u"The first line is not \"INTERNATIONAL SWS-FWS\".";
    case ExchangeFileKind::XmlNoRoot: return u"No element found.";
    case ExchangeFileKind::Unknown: break;
    }
    return u"The file is not an exchange file.";
}

}  // namespace

ExchangeReadResult ExchangeModel::ReadExchangeFile(const std::u16string& path) {
    return ReadExchangeFile(path, ExchangeNetworkChoice{});
}

ExchangeReadResult ExchangeModel::ReadExchangeFile(const std::u16string& path,
                                                   const ExchangeNetworkChoice& choice) {
    // Pipes go first because they hold bare pointers to structures. Clearing before the file is
    // looked at means that a failed read leaves no pipes or structures of an earlier file.
    pipes.RemoveAll();
    structs.RemoveAll();
    repeatedStructs.clear();
    networkNames.clear();
    networkIndex = -1;
    readNotes.clear();
    unitsNote = QlUnitsNote::None;
    const ExchangeFileKindFound kind = TellExchangeFile(path);
    ExchangeReadResult result;
    result.format = kind.format;
    switch (kind.status) {
    case ExchangeReadStatus::Ok: break;
    case ExchangeReadStatus::FileError:
        result.status = kind.status;
        result.fileError = kind.fileError;
        result.description = kind.fileErrorText;
        return result;
    case ExchangeReadStatus::EmptyFile:
        result.status = kind.status;
        result.description = u"The file holds no text.";
        return result;
    default:
        result.status = ExchangeReadStatus::NotExchangeFile;
        result.found = kind.found;
        result.foundName = kind.foundName;
        result.description = NotExchangeFileDescription(kind);
        return result;
    }
    switch (kind.format) {
    case ExchangeFormat::Xml: result = ReadXmlExchangeFile(path, *this, choice); break;
    case ExchangeFormat::Text: result = ReadTextExchangeFile(path, *this); break;
    case ExchangeFormat::LandXml: result = ReadLandXmlFile(path, *this, choice); break;
    }
    // The reader's result has replaced the whole struct, including the format set above for the
    // early returns, so it is set again.
    result.format = kind.format;
    return result;
}

// Code 12 gives 1000, while the circular code 0 is not in the table and gives 0, the height that
// stands for a circular section.
double ShapeHeight(int shapeCode) {
    for (const ShapeHeightRow& row : ShapeHeightTable)
        if (row.shapeCode == shapeCode) return row.height;
    return 0;
}

QlPipe* QlPipeArray::Add(std::unique_ptr<QlPipe> pipe) {
    records_.push_back(std::move(pipe));
    return records_.back().get();
}

void QlPipeArray::RemoveAll() { records_.clear(); }

QlStruct* QlStructArray::Add(std::unique_ptr<QlStruct> structure) {
    QlStruct* added = structure.get();
    records_.push_back(std::move(structure));
    byName_.Add(added);  // an earlier structure of that name stays first
    return added;
}

void QlStructArray::Reserve(std::size_t count) {
    records_.reserve(count);
    byName_.Reserve(count);
}

void QlStructArray::RemoveAll() {
    // The index views names stored inside the records, so it is emptied while they still exist.
    // The remembered numbers go too, since every name is free again.
    byName_.Clear();
    nextNumber_.clear();
    records_.clear();
}

QlStruct* QlStructArray::FindStruct(std::u16string_view name) const { return byName_.Find(name); }

QlStruct* QlStructArray::ReachEnd(std::u16string_view name, double invert, bool invertGiven) {
    QlStruct* found = FindStruct(name);
    // The given flag is tested because 0 stands for no invert: a first invert of 12.5 does not lie
    // below 0 and would otherwise be ignored. A later 12.3 then lowers the level, and 12.4 after
    // that changes nothing.
    if (found && invertGiven && (!found->given.invertLevel || invert < found->invertLevel)) {
        found->invertLevel = invert;
        found->given.invertLevel = true;
    }
    return found;
}

namespace {

// Whether a value that both give differs.
bool Differs(bool givenA, double a, bool givenB, double b) { return givenA && givenB && a != b; }

// Inverts are not compared, since pipe ends may meet a structure at different levels and ReachEnd
// keeps the lowest. Diameters 1200 and 1050 clash, but 1200 and a missing one do not.
bool GivesOtherValues(const QlStruct& known, const QlStruct& end) {
    return Differs(known.given.diameter, known.diameter, end.given.diameter, end.diameter) ||
           Differs(known.given.width, known.width, end.given.width, end.width) ||
           Differs(known.given.easting, known.easting, end.given.easting, end.easting) ||
           Differs(known.given.northing, known.northing, end.given.northing, end.northing) ||
           Differs(known.given.coverLevel, known.coverLevel, end.given.coverLevel, end.coverLevel);
}

}  // namespace

QlStruct* QlStructArray::ReachOrAdd(QlStruct candidate, double invert, bool invertGiven,
                                    std::vector<QlClash>* repeated) {
    if (QlStruct* found = ReachEnd(candidate.name, invert, invertGiven)) {
        if (repeated && GivesOtherValues(*found, candidate))
            repeated->push_back({QlClashKind::StructureValues, found->name, candidate.line,
                                 found->name, found->line});
        return found;
    }
    // Any invert already in candidate is overwritten: only the pipe end's own invert counts for a
    // new structure.
    candidate.invertLevel = invertGiven ? invert : 0;
    candidate.given.invertLevel = invertGiven;
    return Add(std::make_unique<QlStruct>(std::move(candidate)));
}

void QlStructArray::IndexNames() {
    // Rebuilding in array order keeps the rule that the first structure of a name is the one
    // found.
    byName_.Clear();
    byName_.Reserve(records_.size());
    for (const auto& record : records_) byName_.Add(record.get());
}

std::u16string QlStructArray::UnusedName(std::u16string_view prefix) {
    // This is a reference into the map, so the loop's increments are remembered for the next call.
    // With S1 and S2 taken, prefix S gives S3, and gives S3 again until a structure of that name
    // is added.
    int& number = nextNumber_.try_emplace(std::u16string(prefix), 1).first->second;
    for (;; ++number) {
        std::u16string candidate = FormatText(u"%s%d", {prefix, number});
        if (!FindStruct(candidate)) return candidate;
    }
}
