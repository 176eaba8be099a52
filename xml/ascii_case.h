#pragma once
// Letter case of the ASCII letters only: names and markers of exchange and
// catalog files are compared without regard to case, whatever the locale.

// The lower-case letter for A to Z; any other character as it is.
inline char16_t AsciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}
