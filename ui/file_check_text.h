#pragma once
// The text of the message box about a chosen exchange file.
#include <string>

#include "exchange/file_check.h"

// The box for the check of the file at path read into model: for a refused
// file why, for an accepted one the records left out and the reader's notes
// (encoding, units, records completed); empty when an accepted file needs no word.
std::u16string FileCheckText(const ExchangeFileCheck& check, const ExchangeModel& model,
                             const std::u16string& path);
