#pragma once
// The two files an import run leaves in the current directory: the log
// (a header, the placement messages, the counts) and the machine-readable
// report. Each run replaces both.
#include "network/import_record.h"

// Name of the log file.
inline constexpr char16_t kImportLogFileName[] = u"qlimport.log";
// Name of the report file.
inline constexpr char16_t kImportReportFileName[] = u"qlimport.json";

// Writes the log file, in text mode through the ANSI code page, and the
// report, as UTF-8. A file that cannot be created or not be written
// completely is reported on the command line. True when both were written.
bool WriteImportFiles(const ImportRecord& record);
