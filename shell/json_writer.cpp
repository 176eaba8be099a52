/*
 * Builds JSON text call by call, using a stack of open containers to decide which separators to
 * write and whether a call fits. Each value first passes StartValue, which writes what must
 * precede it or refuses it, then appends its own text and ends in Finish; a container reaches
 * Finish only when it is closed. Inside an object, Key writes the comma and line break, and the
 * value that follows only uses up the key. Strings go from UTF-16 through code points to UTF-8,
 * the same path Utf8FromUtf16 takes without quotes or escapes.
 */
#include "shell/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstddef>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The lead byte carries the length mark and the top bits, each later byte six more bits: U+20AC
// becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The code point starting at text[i]; i moves past it.
char32_t NextCodePoint(std::u16string_view text, std::size_t& i) {
    const char16_t c = text[i++];
    if (IsHighSurrogate(c)) {
        // Without a low surrogate here only the high one is consumed, so the next unit is still
        // read as a character of its own.
        if (i < text.size() && IsLowSurrogate(text[i])) {
            const char16_t low = text[i++];
            // Each half gives ten bits: D83D DE00 is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) +
                   (static_cast<char32_t>(low) - 0xDC00);
        }
        return kReplacement;
    }
    if (IsLowSurrogate(c)) return kReplacement;
    return c;
}

// The escape of a character JSON does not allow in a string as it is;
// empty for any other.
std::string_view ShortEscape(char32_t c) {
    switch (c) {
    case u'"': return "\\\"";
    case u'\\': return "\\\\";
    case u'\b': return "\\b";
    case u'\f': return "\\f";
    case u'\n': return "\\n";
    case u'\r': return "\\r";
    case u'\t': return "\\t";
    default: return {};
    }
}

void AppendQuoted(std::string& out, std::u16string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = NextCodePoint(text, i);
        if (const std::string_view escape = ShortEscape(c); !escape.empty()) {
            out += escape;
        } else if (c < 0x20) {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            AppendUtf8(out, c);
        }
    }
    out += '"';
}

}  // namespace

std::string Utf8FromUtf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) AppendUtf8(out, NextCodePoint(text, i));
    return out;
}

void JsonWriter::LineBreak() {
    text_ += '\n';
    text_.append(levels_.size() * 2, ' ');
}

// Callers must append nothing when this is false, so that a refused call leaves the text as it
// was.
bool JsonWriter::StartValue() {
    if (done_) {
        misfit_ = true;
        return false;
    }
    if (levels_.empty()) return true;
    Level& level = levels_.back();
    if (level.object) {
        if (!level.keyed) {
            misfit_ = true;
            return false;
        }
        level.keyed = false;
        return true;
    }
    if (!level.empty) text_ += ',';
    level.empty = false;
    LineBreak();
    return true;
}

// Runs after every value, but only one that leaves no container open completes the text.
void JsonWriter::Finish() {
    if (!levels_.empty()) return;
    done_ = true;
    text_ += '\n';
}

void JsonWriter::Key(std::u16string_view key) {
    if (levels_.empty() || !levels_.back().object || levels_.back().keyed) {
        misfit_ = true;
        return;
    }
    Level& level = levels_.back();
    if (!level.empty) text_ += ',';
    level.empty = false;
    level.keyed = true;
    LineBreak();
    AppendQuoted(text_, key);
    text_ += ": ";
}

void JsonWriter::BeginObject() {
    if (!StartValue()) return;
    text_ += '{';
    levels_.push_back({true});
}

void JsonWriter::BeginArray() {
    if (!StartValue()) return;
    text_ += '[';
    levels_.push_back({false});
}

void JsonWriter::End(bool object) {
    // A key still waiting for its value also blocks the end; the container then stays open.
    if (levels_.empty() || levels_.back().object != object || levels_.back().keyed) {
        misfit_ = true;
        return;
    }
    const bool empty = levels_.back().empty;
    // Popped before the line break, so the bracket lines up with the line that opened the
    // container. An empty one stays on one line, as [] or {}.
    levels_.pop_back();
    if (!empty) LineBreak();
    text_ += object ? '}' : ']';
    Finish();
}

void JsonWriter::EndObject() { End(true); }
void JsonWriter::EndArray() { End(false); }

void JsonWriter::String(std::u16string_view text) {
    if (!StartValue()) return;
    AppendQuoted(text_, text);
    Finish();
}

void JsonWriter::Number(double value) {
    // Handed over before StartValue, because Null calls it itself and a second call would find the
    // key already used up.
    if (!std::isfinite(value)) return Null();
    if (!StartValue()) return;
    // The shortest text that reads back as the same double, with a '.'
    // whatever the locale.
    char buffer[32];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
    text_.append(buffer, r.ptr);
    Finish();
}

void JsonWriter::Integer(std::int64_t value) {
    if (!StartValue()) return;
    // The longest value, -9223372036854775808, takes 20 characters; to_chars adds no terminating
    // zero, so r.ptr marks the end.
    char buffer[24];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
    text_.append(buffer, r.ptr);
    Finish();
}

void JsonWriter::Bool(bool value) {
    if (!StartValue()) return;
    text_ += value ? "true" : "false";
    Finish();
}

void JsonWriter::Null() {
    if (!StartValue()) return;
    text_ += "null";
    Finish();
}

bool JsonWriter::Complete() const { return done_ && !misfit_; }
