#pragma once
// The machine-readable report of an import run: the record as JSON text
// (UTF-8). Its format is described in docs/report-format.md.
#include <string>

#include "network/import_record.h"

// Version of the report's format, raised when a field changes meaning or
// goes away; new fields may appear without it.
inline constexpr int kImportReportVersion = 1;

// The report of the record; complete JSON whatever the record holds.
std::string ImportReportJson(const ImportRecord& record);
