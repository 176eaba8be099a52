#pragma once
// Text, numbers and files of the SVG pictures the stand-in writes (the plan
// of the drawing, the picture of a dialog): XML escaping of any text,
// numbers written with '.' whatever the locale, and writing the file.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "standin/console.h"
#include "standin/file_replace.h"

namespace standin {

namespace svg_detail {

// One code point of character data or of an attribute value. Control
// characters that XML cannot carry at all become U+FFFD; tab, line feed and
// carriage return are written as references so attributes keep them.
inline void AppendEscaped(std::string& out, std::uint32_t cp) {
    switch (cp) {
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    case '&': out += "&amp;"; return;
    case '"': out += "&quot;"; return;
    case '\'': out += "&apos;"; return;
    case '\t': out += "&#9;"; return;
    case '\n': out += "&#10;"; return;
    case '\r': out += "&#13;"; return;
    default: break;
    }
    if (cp < 0x20 || cp == 0xFFFE || cp == 0xFFFF || (cp >= 0xD800 && cp <= 0xDFFF) ||
        cp > 0x10FFFF) {
        AppendUtf8(out, 0xFFFD);
        return;
    }
    if (cp >= 0x7F && cp <= 0x9F) {
        out += "&#" + std::to_string(cp) + ";";
        return;
    }
    AppendUtf8(out, cp);
}

}  // namespace svg_detail

// Wide text (UTF-16) as escaped UTF-8; an unpaired surrogate becomes U+FFFD.
inline std::string SvgEscape(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
        }
        svg_detail::AppendEscaped(out, cp);
    }
    return out;
}

// UTF-8 text as escaped UTF-8; a byte that does not belong to a well-formed
// sequence becomes U+FFFD.
inline std::string SvgEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        int extra = b < 0x80             ? 0
                    : (b & 0xE0) == 0xC0 ? 1
                    : (b & 0xF0) == 0xE0 ? 2
                    : (b & 0xF8) == 0xF0 ? 3
                                         : -1;
        std::uint32_t cp = extra == 0   ? b
                           : extra == 1 ? (b & 0x1Fu)
                           : extra == 2 ? (b & 0x0Fu)
                                        : (b & 0x07u);
        bool ok =
            extra >= 0 && i + static_cast<std::size_t>(extra) < text.size() + (extra == 0 ? 1 : 0);
        for (int k = 1; ok && k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((c & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (c & 0x3Fu);
        }
        // Overlong forms are refused like any other malformed sequence.
        if (ok && ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) ||
                   (extra == 3 && cp < 0x10000)))
            ok = false;
        if (!ok) {
            AppendUtf8(out, 0xFFFD);
            ++i;
            continue;
        }
        svg_detail::AppendEscaped(out, cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

// A number with at most `decimals` digits after the point, without trailing
// zeros; not-finite values are written as 0.
inline std::string SvgNumber(double v, int decimals = 3) {
    if (!std::isfinite(v)) return "0";
    char buffer[400];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
    if (r.ec != std::errc()) return "0";
    std::string s(buffer, r.ptr);
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    if (s == "-0" || s.empty()) s = "0";
    return s;
}

// Writes a picture to a new temporary file beside path and renames it over
// path, so that a reader never sees half a file and a failed write leaves the
// old one; a path that is there and is no regular file is refused. False
// with the reason.
inline bool WriteSvgFile(const std::string& path, const std::string& text, std::string* error) {
    std::string why;
    if (ReplaceFile(path, text, &why)) return true;
    *error = "cannot write " + path + ": " + why;
    return false;
}

}  // namespace standin
