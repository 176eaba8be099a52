#pragma once
// The machine-readable report of an import run: the record as JSON text
// (UTF-8). Its format is described in docs/report-format.md.
#include <functional>
#include <string>
#include <string_view>

#include "network/import_record.h"

// Version of the report's format, raised when a field changes meaning or
// goes away; new fields may appear without it.
inline constexpr int kImportReportVersion = 1;

// Where the report's text goes, piece by piece, in order.
using ReportSink = std::function<void(std::string_view piece)>;

// Writes the report of the record to sink as it is made, in pieces of some
// tens of kilobytes: complete JSON whatever the record holds.
void WriteImportReport(const ImportRecord& record, const ReportSink& sink);

// The same report as one text.
std::string ImportReportJson(const ImportRecord& record);
