#pragma once
// Whether a chosen exchange file may be imported, and what the user must be
// told about it first. A file that cannot be read, is cut off or broken, or
// yields no pipe is refused; a readable file is accepted without the records
// that lack values their placement needs (record_check.h).
#include <string>
#include <vector>

#include "exchange/exchange_model.h"
#include "exchange/record_check.h"

// Incomplete records listed in a message; the others are counted.
inline constexpr int kListedIncompleteRecords = 5;

struct ExchangeFileCheck {
    bool accepted = false;
    // The text of the one message box to show, from the message catalog;
    // empty when an accepted file needs no word.
    std::u16string message;
    ExchangeReadResult read;
    std::vector<IncompleteRecord> setAside;
};

// Reads the file into model and sets its incomplete records aside. A
// refused file leaves the model's pipes and structures empty.
ExchangeFileCheck CheckExchangeFile(ExchangeModel& model, const std::u16string& path);
