#pragma once
// The module-wide import log: one ordered list of lines, emptied and written
// to the log file by the import run, appended to by the placement steps.
#include <string>
#include <vector>

std::vector<std::u16string>& ImportLog();
