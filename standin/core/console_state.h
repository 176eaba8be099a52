#pragma once
// The terminal's state beyond standin/console.h: whether standard output is
// a terminal (progress meters are drawn in place only there), and the
// column, so that the program can finish a line that a command left open.
#include <optional>
#include <string>
#include <vector>

namespace standin {

// True when standard output is a terminal (or as set for tests).
bool ConsoleIsTerminal();
// Overrides the terminal test (nullopt: ask the system again).
void SetConsoleIsTerminal(std::optional<bool> terminal);
// Writes a line feed unless the last text written ended a line.
void ConsoleEndLine();
// The cursor is at the start of a line although we did not write the line
// feed: a person ended a typed line with Enter.
void ConsoleNoteLineStart();

// One status-bar progress meter as it was shown.
struct ProgressRecord {
    std::u16string label;
    int minPos = 0;
    int maxPos = 0;
    int lastPos = 0;
    bool restored = false;
};
// Meters shown since the last ClearProgressRecord, in order.
const std::vector<ProgressRecord>& ProgressMetersShown();
void ClearProgressRecord();

}  // namespace standin
