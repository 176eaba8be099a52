#pragma once
// The two file readers behind ExchangeModel::ReadExchangeFile. Each appends
// to arrays that the caller has emptied and returns the number of pipes read.
#include <string>

#include "exchange/exchange_model.h"

int ReadXmlExchangeFile(const std::u16string& path, ExchangeModel& model);
int ReadTextExchangeFile(const std::u16string& path, ExchangeModel& model);

// Links a pipe end to the structure of that name when there is one, lowering
// the structure's invert level to the end's invert when that lies below it.
// False when no structure has the name.
bool LinkExistingStructure(QlStructArray& structs, const std::u16string& name, double invert,
                           QlStruct*& end);
