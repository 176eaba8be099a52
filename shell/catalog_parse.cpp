#include "shell/catalog_parse.h"

#include <limits>

#include "host/files.h"

namespace {

bool IsWhite(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The character of a sequence whose second character is not a backslash,
// or 0 when c does not make one.
char16_t EscapedLetter(char16_t c) {
    switch (c) {
    case u'a': return u'\a';
    case u'b': return u'\b';
    case u'f': return u'\f';
    case u'n': return u'\n';
    case u'r': return u'\r';
    case u't': return u'\t';
    case u'v': return u'\v';
    default: return 0;
    }
}

bool IsSelfEscape(char16_t c) { return c == u'\'' || c == u'"' || c == u'?'; }

}  // namespace

// The repeated rule, worked out once per run of backslashes, in one pass:
// - Every sequence except \\ comes first in the order and is replaced before
//   any \\ is. Replacing one takes one backslash off the end of its run. For
//   \' \" \? the replacement is the second character itself, so the sequence
//   forms again with the next backslash of the run until the run is gone;
//   for a letter the result is a control character that forms nothing.
// - Only then are \\ pairs collapsed, leftmost first, each taking one
//   backslash off a run of two or more; a run left behind a control
//   character or before any other character ends as one backslash, and
//   nothing new can form.
// So a run of k backslashes before a letter a b f n r t v gives one
// backslash (when k > 1) and the control character; before ' " ? just that
// character; before anything else (or the end) one backslash.
std::u16string ReplaceEscapes(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != u'\\') {
            out.push_back(text[i++]);
            continue;
        }
        std::size_t run = 0;
        while (i < text.size() && text[i] == u'\\') {
            ++run;
            ++i;
        }
        if (i == text.size()) {
            out.push_back(u'\\');
            break;
        }
        const char16_t next = text[i];
        if (const char16_t control = EscapedLetter(next)) {
            if (run > 1) out.push_back(u'\\');
            out.push_back(control);
            ++i;
        } else if (IsSelfEscape(next)) {
            out.push_back(next);
            ++i;
        } else {
            out.push_back(u'\\');
        }
    }
    return out;
}

std::optional<msgstr> ParseCatalogLine(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && IsWhite(line[i])) ++i;
    if (i == line.size() || !IsDigit(line[i])) return std::nullopt;

    std::int64_t number = 0;
    bool tooLarge = false;
    for (; i < line.size() && IsDigit(line[i]); ++i) {
        if (tooLarge) continue;
        number = number * 10 + (line[i] - '0');
        if (number > std::numeric_limits<std::int32_t>::max()) tooLarge = true;
    }
    if (tooLarge || number == 0) return std::nullopt;

    while (i < line.size() && IsWhite(line[i])) ++i;
    std::u16string text = TvAnsiToWide(line.substr(i));
    while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r')) text.pop_back();
    return msgstr{static_cast<std::int32_t>(number), ReplaceEscapes(text)};
}
