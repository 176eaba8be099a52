#pragma once
// The three file readers behind ExchangeModel::ReadExchangeFile. Each appends
// to arrays that the caller has emptied and returns the number of pipes
// read with the outcome.
#include <string>

#include "exchange/exchange_model.h"

ExchangeReadResult ReadXmlExchangeFile(const std::u16string& path, ExchangeModel& model,
                                       const ExchangeNetworkChoice& choice = {});
ExchangeReadResult ReadLandXmlFile(const std::u16string& path, ExchangeModel& model,
                                   const ExchangeNetworkChoice& choice = {});
ExchangeReadResult ReadTextExchangeFile(const std::u16string& path, ExchangeModel& model);
