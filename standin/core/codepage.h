#pragma once
// The ANSI code page behind TvAnsiCodePage / TvAnsiToWide / TvWideToAnsi.
// Supported: 1252 (Western, the default), 28591 (ISO 8859-1), 28605
// (ISO 8859-15) and 65001
// (UTF-8). TELVANE_CODEPAGE chooses one at start.
#include <cstdint>
#include <string>
#include <string_view>

namespace standin {

bool IsSupportedCodePage(std::uint32_t codePage);
// Sets the ANSI code page; false (nothing changed) when not supported.
bool SetAnsiCodePage(std::uint32_t codePage);

// Conversions with a given code page. For the single-byte pages every byte
// gives one character; invalid UTF-8 gives U+FFFD per byte.
std::u16string DecodeCodePage(std::string_view bytes, std::uint32_t codePage);
// Characters the page cannot hold become '?'.
std::string EncodeCodePage(std::u16string_view text, std::uint32_t codePage);

}  // namespace standin
