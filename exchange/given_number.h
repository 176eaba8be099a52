#pragma once
// Whether a value of an exchange file holds a number at all: a value that
// holds none reads as 0, and 0 must not stand in for a position or level
// that the file did not give.
#include <string_view>

// Reads the number as ReadNumber does (exchange_number.h). True when the
// text, after leading whitespace and an optional sign, starts with a digit
// or with '.' and a digit, and the number is finite; value is set either way.
bool ReadGivenNumber(std::u16string_view text, double& value);
