#pragma once
// The controls of a dialog in the order a person reads them: rows from top
// to bottom, left to right within a row, a label joined to the field beside
// or below it, and the controls inside a group box after its heading.
#include <vector>

class TvUiDialogRuntime;

namespace standin::dialog {

class DialogControl;

struct DialogRow {
    const DialogControl* heading = nullptr;      // a group box, alone on its row
    std::vector<const DialogControl*> controls;  // left to right
    int depth = 0;                               // group boxes the row lies in
};

std::vector<DialogRow> VisualRows(const TvUiDialogRuntime& dialog);

}  // namespace standin::dialog
