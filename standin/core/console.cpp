// The stand-in's terminal: ordered output to standard output, the record of
// command-line text, UTF-8 conversion, and the status-bar progress meter.
#include "standin/console.h"

#include <unistd.h>

#include <cstdio>
#include <mutex>

#include "host/editor.h"
#include "standin/core/console_state.h"

namespace standin {
namespace {

// State of the meter now showing. Its record is a working copy; the list of shown meters holds a
// second one, which the position and end calls keep in step.
struct ProgressMeter {
    bool active = false;
    bool drawnInPlace = false;  // a partial line of the meter is on the terminal
    bool onTerminal = false;    // drawn in place: asked once, when the meter starts
    int lastPercent = -1;
    ProgressRecord record;
};

// One lock guards all terminal state. It must be recursive: tvutPrintf calls ConsoleWrite, and
// tvedSetStatusBarProgressMeter calls ConsoleIsTerminal, with the lock already held.
struct ConsoleState {
    std::recursive_mutex mutex;
    std::optional<bool> terminalOverride;
    // True while nothing has been written since the last line feed; RawWrite updates it from the
    // last byte of each text.
    bool atLineStart = true;
    std::vector<std::u16string> commandLine;
    std::vector<ProgressRecord> meters;
    ProgressMeter meter;
};

ConsoleState& State() {
    // Never deleted, so output still works while static objects are destroyed at exit.
    static ConsoleState* state = new ConsoleState;
    return *state;
}

// Writes the bytes as they are, so callers pass outside text through TerminalSafe first. Empty
// text returns early because it has no last byte and leaves the column unchanged.
void RawWrite(ConsoleState& s, std::string_view text) {
    if (text.empty()) return;
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    s.atLineStart = text.back() == '\n';
}

// Ends a meter line drawn in place so that other output starts on a line of
// its own; the meter is drawn again on its next position.
void BreakMeterLine(ConsoleState& s) {
    if (!s.meter.drawnInPlace) return;
    RawWrite(s, "\n");
    s.meter.drawnInPlace = false;
    s.meter.lastPercent = -1;
}

// Widening to long long keeps the difference of two int limits from overflowing. Positions outside
// the range are clamped, and an empty range counts as complete. From 10 to 50 at position 20: 10 *
// 100 / 40 gives 25.
int Percent(const ProgressRecord& r) {
    long long span = static_cast<long long>(r.maxPos) - r.minPos;
    if (span <= 0) return 100;
    long long done = static_cast<long long>(r.lastPos) - r.minPos;
    if (done < 0) done = 0;
    if (done > span) done = span;
    return static_cast<int>(done * 100 / span);
}

void DrawMeter(ConsoleState& s, bool finished = false) {
    ProgressMeter& m = s.meter;
    int percent = finished ? 100 : Percent(m.record);
    // Many positions share one percentage, so the terminal is written to only when the figure
    // changes.
    if (m.drawnInPlace && percent == m.lastPercent) return;
    // The meter line starts with a carriage return, which would otherwise overwrite text left on
    // the open line.
    if (!m.drawnInPlace && !s.atLineStart) RawWrite(s, "\n");
    constexpr int kWidth = 30;
    // Rounds down: 50 percent fills 15 of the 30 cells, and 99 percent fills 29.
    int filled = percent * kWidth / 100;
    std::string line = "\r" + TerminalSafe(ToUtf8(m.record.label)) + " [";
    line.append(static_cast<std::size_t>(filled), '#');
    line.append(static_cast<std::size_t>(kWidth - filled), ' ');
    char tail[16];
    // The fixed width of the number keeps each redrawn line as long as the one before, so nothing
    // of the old line shows through.
    std::snprintf(tail, sizeof tail, "] %3d%%", percent);
    line += tail;
    if (finished) line += " done";
    RawWrite(s, line);
    s.atLineStart = false;
    m.drawnInPlace = true;
    m.lastPercent = percent;
}

// Does nothing when no meter is active, so a new meter can call it without asking first.
void EndMeter(ConsoleState& s) {
    ProgressMeter& m = s.meter;
    if (!m.active) return;
    m.record.restored = true;
    // The active meter's record is the last one in the list, unless ClearProgressRecord emptied
    // the list while the meter was showing.
    if (!s.meters.empty()) s.meters.back() = m.record;
    // A meter ends full, whatever position the caller reached last.
    if (m.onTerminal) {
        // Forces a draw even if the meter already stands at 100, because the word "done" is still
        // missing.
        m.lastPercent = -1;
        DrawMeter(s, true);
        RawWrite(s, "\n");
    } else {
        if (!s.atLineStart) RawWrite(s, "\n");
        RawWrite(s, TerminalSafe(ToUtf8(m.record.label)) + ": done\n");
    }
    m = ProgressMeter();
}

}  // namespace

// Encodes one code point in one to four bytes, six bits to each byte after the first: U+20AC
// becomes E2 82 AC. It does not check for surrogates; callers replace those beforehand.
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

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is U+1F600.
            // The extra step of i skips the second half.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;  // a lone surrogate
        }
        AppendUtf8(out, c);
    }
    return out;
}

namespace {

// The length of the well-formed UTF-8 sequence at text[i], with its code
// point in c; 0 for a byte that starts none (cut off, overlong, a surrogate
// or beyond Unicode).
int DecodeUtf8At(std::string_view text, std::size_t i, char32_t& c) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
        c = b;
        return 1;
    }
    // The leading bits give the length: 110 means two bytes, 1110 three, 11110 four. A
    // continuation byte or any other pattern gives 0.
    const int len = (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + static_cast<std::size_t>(len) > text.size()) return 0;
    c = len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < len; ++k) {
        const auto t = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
        if ((t & 0xC0) != 0x80) return 0;
        c = (c << 6) | (t & 0x3F);
    }
    // The bits alone do not make a sequence valid: C0 80 decodes to 0 in two bytes, and the
    // minimum for each length rejects such overlong forms.
    if ((len == 2 && c < 0x80) || (len == 3 && c < 0x800) || (len == 4 && c < 0x10000) ||
        c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return len;
}

}  // namespace

// Each byte that starts no valid sequence becomes one U+FFFD, and decoding resumes at the next
// byte. A three-byte character cut off after E2 82 therefore yields two of them.
std::u16string FromUtf8(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t c = 0;
        const int len = DecodeUtf8At(text, i, c);
        if (len == 0) {
            out += char16_t(0xFFFD);
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            // Splits the code point back into the pair that ToUtf8 joins: U+1F600 leaves 0xF600,
            // giving D83D and DE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += static_cast<std::size_t>(len);
    }
    return out;
}

// Keeps outside text from steering the terminal. Control bytes are shown in caret form: escape,
// 0x1B, becomes "^[" because 0x1B + 0x40 is '['. Line feeds and tabs pass through.
std::string TerminalSafe(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x20 || b == 0x7F) {
            // A carriage return passes only in front of a line feed; alone it would move the
            // cursor back over text already written. DrawMeter adds its own after this conversion.
            const bool lineEnd =
                b == '\n' || b == '\t' || (b == '\r' && i + 1 < text.size() && text[i + 1] == '\n');
            if (lineEnd) {
                out += static_cast<char>(b);
            } else {
                out += '^';
                out += b == 0x7F ? '?' : static_cast<char>(b + 0x40);
            }
            ++i;
            continue;
        }
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        // One UTF-8 sequence: well-formed and no C1 character, or U+FFFD.
        char32_t c = 0;
        const int len = DecodeUtf8At(text, i, c);
        if (len == 0) {
            AppendUtf8(out, 0xFFFD);  // one byte at a time until UTF-8 resumes
            ++i;
            continue;
        }
        // These characters are well-formed UTF-8, so decoding lets them through, yet a terminal
        // may obey them as controls.
        if (c >= 0x80 && c <= 0x9F) AppendUtf8(out, 0xFFFD);  // a C1 control character
        else out.append(text.substr(i, static_cast<std::size_t>(len)));
        i += static_cast<std::size_t>(len);
    }
    return out;
}

void ConsoleWrite(std::string_view utf8) {
    ConsoleState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // Without this, the text would be appended to the meter's line, and the next redraw would
    // overwrite it.
    BreakMeterLine(s);
    RawWrite(s, TerminalSafe(utf8));
}

void ConsoleError(std::string_view utf8) {
    ConsoleState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // Pushes out pending standard output first, so that the error appears after the text written
    // before it.
    std::fflush(stdout);
    const std::string safe = TerminalSafe(utf8);
    std::fwrite(safe.data(), 1, safe.size(), stderr);
    std::fflush(stderr);
}

void ConsoleWrite(std::u16string_view text) { ConsoleWrite(ToUtf8(text)); }

void ConsoleEndLine() {
    ConsoleState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    BreakMeterLine(s);
    if (!s.atLineStart) RawWrite(s, "\n");
}

// Changes only the flag. Without it, ConsoleEndLine would put an empty line after each line a
// person typed.
void ConsoleNoteLineStart() {
    ConsoleState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.atLineStart = true;
}

bool ConsoleIsTerminal() {
    ConsoleState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (s.terminalOverride) return *s.terminalOverride;
    return isatty(STDOUT_FILENO) == 1;
}

void SetConsoleIsTerminal(std::optional<bool> terminal) {
    ConsoleState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.terminalOverride = terminal;
}

// Refers to the live list: it grows with each tvutPrintf and empties with ClearCommandLineRecord,
// so copy it to keep a snapshot.
const std::vector<std::u16string>& CommandLineRecord() { return State().commandLine; }

void ClearCommandLineRecord() {
    ConsoleState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.commandLine.clear();
}

const std::vector<ProgressRecord>& ProgressMetersShown() { return State().meters; }

void ClearProgressRecord() {
    ConsoleState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.meters.clear();
}

}  // namespace standin

using namespace standin;

// The text is recorded as passed, before it is made fit for the terminal. The lock spans both
// steps, so the record keeps the order of the output. The result counts UTF-16 units, not bytes;
// null prints nothing and gives 0.
int tvutPrintf(const char16_t* text) {
    if (!text) return 0;
    ConsoleState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    std::u16string t(text);
    s.commandLine.push_back(t);
    ConsoleWrite(std::u16string_view(t));
    return static_cast<int>(t.size());
}

void tvedSetStatusBarProgressMeter(const char16_t* label, int minPos, int maxPos) {
    ConsoleState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // Only one meter shows at a time, so one still active is ended first, which also completes its
    // record.
    EndMeter(s);
    ProgressMeter& m = s.meter;
    m.active = true;
    m.record.label = label ? label : u"";
    m.record.minPos = minPos;
    // A reversed range collapses to its start: 5 to 2 becomes 5 to 5, which Percent treats as
    // complete.
    m.record.maxPos = maxPos < minPos ? minPos : maxPos;
    m.record.lastPos = minPos;
    s.meters.push_back(m.record);
    m.onTerminal = ConsoleIsTerminal();
    if (m.onTerminal) {
        DrawMeter(s);
    } else {
        if (!s.atLineStart) RawWrite(s, "\n");
        RawWrite(s, TerminalSafe(ToUtf8(m.record.label)) + " (" + std::to_string(m.record.minPos) +
                        " to " + std::to_string(m.record.maxPos) + ")\n");
    }
}

void tvedSetStatusBarProgressMeterPos(int pos) {
    ConsoleState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    ProgressMeter& m = s.meter;
    if (!m.active) return;
    // The position is stored as passed, even outside the range; Percent clamps it for drawing.
    // Away from a terminal it is only recorded and nothing is printed.
    m.record.lastPos = pos;
    if (!s.meters.empty()) s.meters.back().lastPos = pos;
    if (m.onTerminal) DrawMeter(s);
}

void tvedRestoreStatusBar() {
    ConsoleState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    EndMeter(s);
}
