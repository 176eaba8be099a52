#include "exchange/exchange_model.h"

#include "exchange/ascii_case.h"
#include "exchange/exchange_reader_internal.h"
#include "shell/format.h"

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
    return HasXmlSuffix(path) ? ReadXmlExchangeFile(path, *this) : ReadTextExchangeFile(path, *this);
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
    byName_.emplace(added->name, added);  // an earlier structure of that name stays first
    return added;
}

void QlStructArray::RemoveAll()
{
    byName_.clear();
    nextNumber_.clear();
    records_.clear();
}

QlStruct* QlStructArray::FindStruct(std::u16string_view name) const
{
    auto it = byName_.find(std::u16string(name));
    return it == byName_.end() ? nullptr : it->second;
}

QlStruct* QlStructArray::ReachEnd(std::u16string_view name, double invert)
{
    QlStruct* found = FindStruct(name);
    if (found && invert < found->invertLevel)
        found->invertLevel = invert;
    return found;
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
