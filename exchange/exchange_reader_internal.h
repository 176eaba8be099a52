#pragma once
// The two file readers behind ExchangeModel::ReadExchangeFile. Each appends
// to arrays that the caller has emptied and returns the number of pipes read.
#include <string>

#include "exchange/exchange_model.h"

int ReadXmlExchangeFile(const std::u16string& path, ExchangeModel& model);
int ReadTextExchangeFile(const std::u16string& path, ExchangeModel& model);
