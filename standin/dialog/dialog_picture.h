#pragma once
// A picture (SVG) of a running dialog as its template lays it out: every
// visible control at its place with its current text, state and items, so
// that the dialog can be seen as a user of the host would see it.
#include <string>

class TvUiDialogRuntime;

namespace standin::dialog {

// Pixels per dialog unit, as the dialog's font sets them: at 8 points a
// dialog unit is 1.5 pixels across and 1.625 pixels down (a font of 6 x 13
// pixel base units at 96 dots per inch); other sizes scale with the point
// size; without a font the system font's 8 x 16 base units give 2 x 2.
struct DialogScale {
    double x = 1.5, y = 1.625;
    double fontPx = 32.0 / 3;  // the font's size in pixels
};
DialogScale ScaleForFont(int pointSize);

// Height in pixels of the caption bar drawn above the client area.
constexpr double kCaptionPx = 30;

std::string DialogPictureSvg(const TvUiDialogRuntime& dialog);
// Writes the picture to path; false with the reason.
bool WriteDialogPicture(const TvUiDialogRuntime& dialog, const std::string& path,
                        std::string* error);

}  // namespace standin::dialog
