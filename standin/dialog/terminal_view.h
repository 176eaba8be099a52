#pragma once
// What the drivers show of a dialog's lists beyond the whole dialog: the
// overview lists with their count by kind, and the lines that contain a
// text; and the height of the terminal, for showing a screen at a time.
#include <string>
#include <vector>

class TvUiDialogRuntime;

namespace standin::dialog {

class DialogControl;

// The visible list boxes of the dialog (the overview of updates is one).
std::vector<const DialogControl*> OverviewLists(const TvUiDialogRuntime& dialog);
// "41 lines: 20 Pipe, 21 Structure": the lines counted by their first word,
// in the order the words first appear.
std::string CountByKind(const std::vector<std::u16string>& lines);
// The heading and the lines of one list, as the terminal shows them after
// a file was chosen.
std::vector<std::string> OverviewText(const DialogControl& list);
// The lines of the visible lists that contain text (ignoring case), with a
// heading that counts them.
std::vector<std::string> FindLines(const TvUiDialogRuntime& dialog, const std::u16string& text);
// Text split into lines (without their line feeds).
std::vector<std::string> SplitLines(const std::string& text);
// Rows of the terminal on standard output, or 24 when it does not say.
int TerminalRows();

}  // namespace standin::dialog
