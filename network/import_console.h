#pragma once
// The command line's part of the record of a run: each item's messages as
// the item is placed, and the counts at the end.
#include <vector>

#include "network/import_record.h"

// Prints the messages, filled, in order.
void PrintMessages(const std::vector<ReportedMessage>& messages);

// Prints the log's count lines of structures and pipes.
void PrintCounts(const ImportRecord& record);
