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

// Why a file is refused.
enum class FileRefusal {
    None,         // accepted
    NotRead,      // not read to its end, or not an exchange file: see read
    NoPipes,      // read, and it holds no pipe
    NothingLeft,  // every pipe lacks values its placement needs: see setAside
};

// What the check found, as data; the dialog makes the box from it
// (ui/file_check_text.h).
struct ExchangeFileCheck {
    bool accepted = false;
    FileRefusal refusal = FileRefusal::None;
    ExchangeReadResult read;
    std::vector<IncompleteRecord> setAside;
};

// Reads the chosen network of the file into model and sets its incomplete
// records aside. A refused file leaves the model's pipes and structures empty.
ExchangeFileCheck CheckExchangeFile(ExchangeModel& model, const std::u16string& path,
                                    const ExchangeNetworkChoice& choice = {});
