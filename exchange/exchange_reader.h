#pragma once
// Readers of the two exchange formats: one pipe element of the XML format
// and one record of the fixed-line text format. ExchangeModel::
// ReadExchangeFile (exchange_model.h) drives them over a whole file.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "exchange/exchange_model.h"
#include "xml/xml_document.h"
#include "xml/xml_line_cursor.h"

// Largest exchange file read into memory; a larger one reads as empty.
constexpr std::int64_t kMaxExchangeFileBytes = std::int64_t(256) << 20;

// Lines per pipe record of the text format, and the header lines before the first record.
constexpr int kTextRecordLines = 102;
constexpr int kTextSkippedLines = 29;

// One record of the text format: line 1 at index 0, each line as read
// (line feed included, at most 255 characters).
using QlTextRecord = std::array<std::u16string, kTextRecordLines>;

// Fills the pipe from one child of the Pipes element and creates or links
// the structures at its ends, noting which values the file gave. With a
// cursor, which must have passed everything before the element, the pipe
// and new structures get their lines and the cursor passes the element;
// with repeated, an end that names a known structure with other values is
// added to it.
void ReadXmlPipe(QlPipe& pipe, const XmlNode& element, QlStructArray& structs,
                 XmlLineCursor* cursor = nullptr, std::vector<QlClash>* repeated = nullptr);

// Fills the pipe from one record and creates or links its two structures,
// noting which values the file gave. The pipe and new structures get line,
// the line of the record's first line; repeated is as for ReadXmlPipe.
void ReadTextPipe(QlPipe& pipe, const QlTextRecord& record, QlStructArray& structs, int line = 0,
                  std::vector<QlClash>* repeated = nullptr);
