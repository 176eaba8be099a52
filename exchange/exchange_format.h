#pragma once
// Which kind of exchange file a file is, told by its first bytes and never
// by its name: the exchange XML (root element Quenlow in any letter case),
// LandXML (root element LandXML, with or without a namespace prefix), or the
// fixed-line text format (its header line). Anything else is named by what
// it holds.
#include <string>
#include <string_view>

#include "exchange/exchange_read_result.h"

// Bytes looked at to tell the kind of a file.
inline constexpr std::size_t kSniffBytes = 16384;

struct ExchangeFileKindFound {
    ExchangeReadStatus status =
        ExchangeReadStatus::Ok;                   // Ok, FileError, EmptyFile or NotExchangeFile
    ExchangeFormat format = ExchangeFormat::Xml;  // for Ok
    ExchangeFileKind found = ExchangeFileKind::Unknown;  // for NotExchangeFile
    std::u16string foundName;
    HostFileError fileError = HostFileError::None;
    std::u16string fileErrorText;
};

// The kind of the file's first bytes (at most kSniffBytes of them).
ExchangeFileKindFound TellExchangeBytes(std::string_view first);
// Reads the file's first bytes and tells their kind.
ExchangeFileKindFound TellExchangeFile(const std::u16string& path);
