#include "exchange/exchange_model.h"

#include "exchange/exchange_reader_internal.h"
#include "shell/format.h"
#include "xml/ascii_case.h"

namespace {

bool HasXmlSuffix(const std::u16string& path)
{
    static constexpr std::u16string_view suffix = u".qlx";
    if (path.size() < suffix.size())
        return false;
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (AsciiLower(path[path.size() - suffix.size() + i]) != suffix[i])
            return false;
    return true;
}

}  // namespace

ExchangeReadResult ExchangeModel::ReadExchangeFile(const std::u16string& path)
{
    pipes.RemoveAll();
    structs.RemoveAll();
    repeatedStructs.clear();
    const bool xml = HasXmlSuffix(path);
    ExchangeReadResult result =
        xml ? ReadXmlExchangeFile(path, *this) : ReadTextExchangeFile(path, *this);
    result.format = xml ? ExchangeFormat::Xml : ExchangeFormat::Text;
    return result;
}

double ShapeHeight(int shapeCode)
{
    for (const ShapeHeightRow& row : ShapeHeightTable)
        if (row.shapeCode == shapeCode)
            return row.height;
    return 0;
}

QlPipe* QlPipeArray::Add(std::unique_ptr<QlPipe> pipe)
{
    records_.push_back(std::move(pipe));
    return records_.back().get();
}

void QlPipeArray::RemoveAll()
{
    records_.clear();
}

QlStruct* QlStructArray::Add(std::unique_ptr<QlStruct> structure)
{
    QlStruct* added = structure.get();
    records_.push_back(std::move(structure));
    byName_.Add(added);  // an earlier structure of that name stays first
    return added;
}

void QlStructArray::Reserve(std::size_t count)
{
    records_.reserve(count);
    byName_.Reserve(count);
}

void QlStructArray::RemoveAll()
{
    byName_.Clear();
    nextNumber_.clear();
    records_.clear();
}

QlStruct* QlStructArray::FindStruct(std::u16string_view name) const
{
    return byName_.Find(name);
}

QlStruct* QlStructArray::ReachEnd(std::u16string_view name, double invert, bool invertGiven)
{
    QlStruct* found = FindStruct(name);
    if (found && invertGiven && (!found->given.invertLevel || invert < found->invertLevel)) {
        found->invertLevel = invert;
        found->given.invertLevel = true;
    }
    return found;
}

namespace {

// Whether a value that both give differs.
bool Differs(bool givenA, double a, bool givenB, double b)
{
    return givenA && givenB && a != b;
}

bool GivesOtherValues(const QlStruct& known, const QlStruct& end)
{
    return Differs(known.given.diameter, known.diameter, end.given.diameter, end.diameter) ||
           Differs(known.given.width, known.width, end.given.width, end.width) ||
           Differs(known.given.easting, known.easting, end.given.easting, end.easting) ||
           Differs(known.given.northing, known.northing, end.given.northing, end.northing) ||
           Differs(known.given.coverLevel, known.coverLevel, end.given.coverLevel, end.coverLevel);
}

}  // namespace

QlStruct* QlStructArray::ReachOrAdd(QlStruct candidate, double invert, bool invertGiven,
                                    std::vector<QlClash>* repeated)
{
    if (QlStruct* found = ReachEnd(candidate.name, invert, invertGiven)) {
        if (repeated && GivesOtherValues(*found, candidate))
            repeated->push_back({QlClashKind::StructureValues, found->name, candidate.line,
                                 found->name, found->line});
        return found;
    }
    candidate.invertLevel = invertGiven ? invert : 0;
    candidate.given.invertLevel = invertGiven;
    return Add(std::make_unique<QlStruct>(std::move(candidate)));
}

void QlStructArray::IndexNames()
{
    byName_.Clear();
    byName_.Reserve(records_.size());
    for (const auto& record : records_)
        byName_.Add(record.get());
}

std::u16string QlStructArray::UnusedName(std::u16string_view prefix)
{
    int& number = nextNumber_.try_emplace(std::u16string(prefix), 1).first->second;
    for (;; ++number) {
        std::u16string candidate = FormatText(u"%s%d", {prefix, number});
        if (!FindStruct(candidate))
            return candidate;
    }
}
