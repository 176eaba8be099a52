#pragma once
// Numbers in exchange files: decimal text with '.' as the decimal point,
// whatever the process locale.
#include <string>
#include <string_view>

// Leading whitespace is skipped and reading stops at the first character
// that cannot continue the number, as strtod does in the C locale
// ("1.5e3", "+2", ".5", "0x1p3", "inf"); text without a number gives 0.
double ReadNumber(std::u16string_view text);

// Leading whitespace, an optional sign and decimal digits, as atoi reads
// them; text without digits, or a number outside int, gives 0.
int ReadInteger(std::u16string_view text);

// The text without leading and trailing wide whitespace.
std::u16string TrimSpace(std::u16string_view text);
