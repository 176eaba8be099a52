/*
 * Converts through ReadNumber, then walks the text's opening characters with its own index to
 * judge whether a digit was really there: "-.5" passes, while "-" and "." do not.
 */
#include "exchange/given_number.h"

#include <cmath>

#include "exchange/exchange_number.h"

namespace {

bool IsCSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

bool ReadGivenNumber(std::u16string_view text, double& value) {
    value = ReadNumber(text);
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i])) ++i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
    if (i < text.size() && text[i] == u'.') ++i;
    return i < text.size() && IsDigit(text[i]) && std::isfinite(value);
}
