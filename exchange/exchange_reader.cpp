/*
 * Empties the model's pipes and structures and passes the path to the reader its suffix selects.
 * Apart from that, it links a pipe end to a structure already in the array.
 */
#include "exchange/ascii_case.h"
#include "exchange/exchange_model.h"
#include "exchange/exchange_reader_internal.h"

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

int ExchangeModel::ReadExchangeFile(const std::u16string& path)
{
    pipes.RemoveAll();
    structs.RemoveAll();
    return HasXmlSuffix(path) ? ReadXmlExchangeFile(path, *this) : ReadTextExchangeFile(path, *this);
}

// An unknown name returns false with end untouched and adds nothing, leaving the caller to deal
// with the new structure.
bool LinkExistingStructure(QlStructArray& structs, const std::u16string& name, double invert,
                           QlStruct*& end)
{
    QlStruct* found = structs.FindStruct(name);
    if (!found) return false;
    end = found;
    if (invert < found->invertLevel) found->invertLevel = invert;
    return true;
}
