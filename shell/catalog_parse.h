#pragma once
// Parsing of the message catalog file, one line (or piece of a long line)
// at a time.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// One catalog entry.
struct msgstr {
    std::int32_t number;  // never 0
    std::u16string text;
};

// Read limit of one piece, the terminating zero included: a longer line is
// delivered in pieces, each parsed like a line of its own.
constexpr int kCatalogPieceLimit = 2046;

// The entry of a line: white space, a non-zero decimal number (leading zeros
// allowed; one beyond 32 bits makes the line unusable), white space, then the
// text, converted from the ANSI code page, without trailing line feeds and
// carriage returns, escape sequences replaced. Nothing for any other line.
std::optional<msgstr> ParseCatalogLine(std::string_view line);

// Replaces the escape sequences \a \b \f \n \r \t \v \' \" \\ \? as the
// repeated rule does: the first sequence of that order that occurs anywhere
// has its leftmost occurrence replaced, and the search starts again, until
// none is left.
std::u16string ReplaceEscapes(std::u16string_view text);
