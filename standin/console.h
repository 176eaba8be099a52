#pragma once
// The stand-in's terminal: everything the host shows (command-line lines,
// message boxes, progress meters, dialogs) goes through here, in order.
#include <string>
#include <string_view>
#include <vector>

namespace standin {

// Writes UTF-8 text to the terminal (standard output), ending a progress
// meter drawn in place first.
void ConsoleWrite(std::string_view utf8);
void ConsoleWrite(std::u16string_view text);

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
