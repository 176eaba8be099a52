#pragma once
// The stand-in's terminal: everything the host shows (command-line lines,
// message boxes, progress meters, dialogs) goes through here, in order.
#include <string>
#include <string_view>
#include <vector>

namespace standin {

// Writes UTF-8 text to the terminal (standard output), ending a progress
// meter drawn in place first. The text is shown as TerminalSafe makes it.
void ConsoleWrite(std::string_view utf8);
void ConsoleWrite(std::u16string_view text);
// Writes a message to standard error, after what standard output holds, as
// TerminalSafe makes it.
void ConsoleError(std::string_view utf8);

// Text as the terminal may be given it: names and values from files reach
// it here, and none of them may steer the terminal. Control characters are
// shown visibly: C0 other than tab and line feed (and a carriage return
// before a line feed) as a caret and a letter ("^[" for ESC), DEL as "^?";
// C1 characters and bytes that are not UTF-8 as U+FFFD.
std::string TerminalSafe(std::string_view utf8);

// Texts printed through tvutPrintf since the last ClearCommandLineRecord,
// one entry per call, each as it stands.
const std::vector<std::u16string>& CommandLineRecord();
void ClearCommandLineRecord();

// Wide text to UTF-8 and back (terminal and file names).
std::string ToUtf8(std::u16string_view text);
// Appends one code point (at most U+10FFFF) as UTF-8.
void AppendUtf8(std::string& out, char32_t c);
std::u16string FromUtf8(std::string_view text);

}  // namespace standin
