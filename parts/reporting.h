#pragma once
// Placement messages: a catalog text filled with its arguments, printed on
// the command line, and optionally appended to the import log as printed.
#include <initializer_list>

#include "shell/format.h"

// Prints the filled message on the command line.
void ReportOnConsole(int message, std::initializer_list<FormatArg> args);
// Prints the filled message and appends the same text to the import log.
void ReportOnConsoleAndLog(int message, std::initializer_list<FormatArg> args);
