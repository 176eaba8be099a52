#pragma once
// The lines of the import log file besides the placement messages: a header
// that makes each run identifiable and the counts that close it.
#include <string>
#include <vector>

#include "network/import_record.h"

// The time of the run, the exchange file, the target network and the parts
// list, one catalog line each.
std::vector<std::u16string> LogHeaderLines(const ImportRecord& record);

// Structures and pipes created, updated, unchanged and not imported.
std::vector<std::u16string> LogCountLines(const ImportRecord& record);
