#pragma once
// The three file readers behind ExchangeModel::ReadExchangeFile. Each appends
// to arrays that the caller has emptied and returns the number of pipes
// read with the outcome.
#include <string>

#include "exchange/encoded_xml_text.h"
#include "exchange/exchange_model.h"

ExchangeReadResult ReadXmlExchangeFile(const std::u16string& path, ExchangeModel& model,
                                       const ExchangeNetworkChoice& choice = {});
ExchangeReadResult ReadLandXmlFile(const std::u16string& path, ExchangeModel& model,
                                   const ExchangeNetworkChoice& choice = {});
ExchangeReadResult ReadTextExchangeFile(const std::u16string& path, ExchangeModel& model);

// What both XML readers add to their result after reading the tree: the
// parser's error, when the text broke off or held one (the tree was read as
// far as it was built), and the encoding the text was read in.
void NoteXmlParse(ExchangeReadResult& result, const XmlParseResult& parse,
                  const XmlDecoding& decoding);
