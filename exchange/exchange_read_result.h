#pragma once
// The outcome of reading an exchange file, by value: how many pipes were
// read and, when the file was not read to its end, why and where.
#include <cstdint>
#include <string>

#include "shell/host_file.h"

enum class ExchangeReadStatus : int {
    Ok = 0,           // the file was read to its end
    FileError,        // the file could not be opened or read
    EmptyFile,        // the file holds no text
    NotExchangeFile,  // another root element, or another first line
    MissingElement,   // an element on the way to the pipes is missing
    XmlError,         // the XML text is broken or cut off; the pipes before the break are read
    CutOff,           // the text format ends inside its header or inside a record
};

// The format a file was read as, chosen by its suffix.
enum class ExchangeFormat : int {
    Xml,   // the suffix ".qlx"
    Text,  // the fixed-line text format
};

struct ExchangeReadResult {
    std::int32_t pipeCount = 0;  // the pipes read, also when status is not Ok
    ExchangeReadStatus status = ExchangeReadStatus::Ok;
    int line = 0;    // line of the file where the problem lies, from 1; 0 when it has no place
    int column = 0;  // column in that line for the XML format; 0 otherwise
    std::u16string description;  // what went wrong; empty for Ok
    ExchangeFormat format = ExchangeFormat::Xml;
    HostFileError fileError = HostFileError::None;  // why, for FileError
};
