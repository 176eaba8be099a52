#pragma once
// The outcome of reading an exchange file, by value: how many pipes were
// read and, when the file was not read to its end, why and where.
#include <cstdint>
#include <string>

#include "shell/host_file.h"

enum class ExchangeReadStatus : int {
    Ok = 0,              // the file was read to its end
    FileError,           // the file could not be opened or read
    EmptyFile,           // the file holds no text
    NotExchangeFile,     // another root element, or another first line
    MissingElement,      // an element on the way to the pipes is missing
    XmlError,            // the XML text is broken or cut off; the pipes before the break are read
    CutOff,              // the text format ends inside its header or inside a record
    UnknownEncoding,     // the XML declaration names an encoding the host cannot convert (encoding)
    EntityDeclarations,  // a LandXML document type declaration declares entities: not expanded
    NoNetwork,           // a LandXML file without a PipeNetwork, or the chosen network is not there
};

// What a file that is not an exchange file holds, for NotExchangeFile.
enum class ExchangeFileKind : int {
    Unknown = 0,
    XmlRoot,       // an XML file whose root element is foundName
    Binary,        // bytes that are no text
    TextNoHeader,  // a text file whose first line (foundName) is not the text format's header
    XmlNoRoot,     // an XML file whose root element could not be found
};

// The format a file was read as, told by its content.
enum class ExchangeFormat : int {
    Xml,      // the exchange XML (root element Quenlow)
    Text,     // the fixed-line text format
    LandXml,  // LandXML (root element LandXML)
};

struct ExchangeReadResult {
    std::int32_t pipeCount = 0;  // the pipes read, also when status is not Ok
    ExchangeReadStatus status = ExchangeReadStatus::Ok;
    int line = 0;    // line of the file where the problem lies, from 1; 0 when it has no place
    int column = 0;  // column in that line for the XML format; 0 otherwise
    std::u16string description;  // what went wrong; empty for Ok
    ExchangeFormat format = ExchangeFormat::Xml;
    HostFileError fileError = HostFileError::None;  // why, for FileError
    // What the file holds, for NotExchangeFile, with the name found: the
    // root element, or the first line of a text (at most 80 characters).
    ExchangeFileKind found = ExchangeFileKind::Unknown;
    std::u16string foundName;
    // The encoding the text was read in: the declared name, or for
    // UnknownEncoding the name that could not be converted.
    std::u16string encoding;
    // Undeclared UTF-8 that was not valid UTF-8 was read in the ANSI code page.
    bool encodingFallback = false;
};
