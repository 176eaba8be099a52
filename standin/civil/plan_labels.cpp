// Names of structures and pipes on the plan, at a fixed size in pixels so
// they stay legible at any scale. A name that would cover another name, the
// legend or the scale bar is left out (the legend says how many).
#include <algorithm>
#include <cmath>
#include <numbers>

#include "standin/civil/plan_writer.h"
#include "standin/svg_text.h"

namespace standin::civil {
namespace {

// Places the names on the plan so that their boxes do not overlap. Each name becomes a box in
// pixels and is offered to LabelSpace, which accepts it if it lies inside the picture and meets no
// box entered before, so the first to ask wins. The boxes are filed in a grid of square cells, and
// a new one is compared only with those in the cells it touches. Reserved areas must be entered
// before the first name is written.
constexpr double kCellPx = 64.0;

}  // namespace

double LabelWidthPx(const std::u16string& text) {
    std::size_t points = 0;
    for (char16_t c : text)
        if (c < 0xDC00 || c > 0xDFFF) ++points;  // a surrogate pair counts once
    return static_cast<double>(points) * kLabelCharPx;
}

// A picture of 1280 by 720 px gets 20 columns and 12 rows (11.25 rounded up). cells_ is sized from
// columns_ and rows_, so those must be declared before it in the class.
LabelSpace::LabelSpace(double widthPx, double heightPx)
    : width_(widthPx),
      height_(heightPx),
      columns_(std::max(1, static_cast<int>(std::ceil(widthPx / kCellPx)))),
      rows_(std::max(1, static_cast<int>(std::ceil(heightPx / kCellPx)))),
      cells_(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_)) {}

void LabelSpace::Reserve(double x0, double y0, double x1, double y1) { Add({x0, y0, x1, y1}); }

bool LabelSpace::Take(double x0, double y0, double x1, double y1) {
    const Box b{x0, y0, x1, y1};
    // Written as a negated conjunction so that a NaN coordinate is refused as well.
    if (!(x0 >= 0 && y0 >= 0 && x1 <= width_ && y1 <= height_ && x0 <= x1 && y0 <= y1))
        return false;
    if (!Free(b)) return false;
    Add(b);
    return true;
}

// Must choose cells just as Add does, or an overlap could go unseen: a box from x 100 to 200 spans
// columns 1 to 3. The comparisons are strict, so boxes that merely share an edge do not collide.
bool LabelSpace::Free(const Box& b) const {
    const int c0 = std::clamp(static_cast<int>(b.x0 / kCellPx), 0, columns_ - 1);
    const int c1 = std::clamp(static_cast<int>(b.x1 / kCellPx), 0, columns_ - 1);
    const int r0 = std::clamp(static_cast<int>(b.y0 / kCellPx), 0, rows_ - 1);
    const int r1 = std::clamp(static_cast<int>(b.y1 / kCellPx), 0, rows_ - 1);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            for (int i : cells_[static_cast<std::size_t>(r * columns_ + c)]) {
                const Box& o = boxes_[static_cast<std::size_t>(i)];
                if (b.x0 < o.x1 && o.x0 < b.x1 && b.y0 < o.y1 && o.y0 < b.y1) return false;
            }
    return true;
}

void LabelSpace::Add(const Box& b) {
    const int index = static_cast<int>(boxes_.size());
    boxes_.push_back(b);
    const int c0 = std::clamp(static_cast<int>(std::floor(b.x0 / kCellPx)), 0, columns_ - 1);
    const int c1 = std::clamp(static_cast<int>(std::floor(b.x1 / kCellPx)), 0, columns_ - 1);
    const int r0 = std::clamp(static_cast<int>(std::floor(b.y0 / kCellPx)), 0, rows_ - 1);
    const int r1 = std::clamp(static_cast<int>(std::floor(b.y1 / kCellPx)), 0, rows_ - 1);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            cells_[static_cast<std::size_t>(r * columns_ + c)].push_back(index);
}

void PlanWriter::WriteLabels(std::string& out) {
    // Structures first: their names matter most to someone reading the plan.
    for (const PlanStructure* s : structureLabels_) WriteStructureLabel(*s, out);
    for (const PlanPipe* p : pipeLabels_) WritePipeLabel(*p, out);
}

void PlanWriter::WriteStructureLabel(const PlanStructure& s, std::string& out) {
    if (s.name.empty()) return;
    const TvGePoint2d c = frame_.Project(s.at);
    const TvGePoint2d px = ToPixels(c);
    const double reachPx = std::max({s.widthM, s.lengthM, Units(6)}) / 2 * frame_.pixelsPerUnit;
    // With a reach of 20 px the text starts 17 px right of the centre and 17 px above it, just
    // clear of a circle of that radius.
    const double x = px.x + reachPx * 0.75 + 2, baseline = px.y - reachPx * 0.75 - 2;
    ++stats_.labels;
    if (!labels_.Take(x, baseline - kLabelFontPx, x + LabelWidthPx(s.name), baseline + 3)) {
        ++stats_.labelsLeftOut;
        return;
    }
    const TvGePoint2d at{c.x + Units(x - px.x), c.y - Units(baseline - px.y)};
    out += "<text class=\"l\" x=\"" + Num(at.x) + "\" y=\"" + Num(-at.y) + "\">" +
           SvgEscape(s.name) + "</text>\n";
}

// Along the pipe, upright, beside its line.
void PlanWriter::WritePipeLabel(const PlanPipe& p, std::string& out) {
    if (p.name.empty()) return;
    ++stats_.labels;
    const TvGePoint2d a = ToPixels(frame_.Project(p.start)), b = ToPixels(frame_.Project(p.end));
    const double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
    const double w = LabelWidthPx(p.name);
    // The name needs 4 px to spare at each end; one too long for its pipe counts as left out.
    if (length < w + 8) {
        ++stats_.labelsLeftOut;
        return;
    }
    // Folds the angle into -90 to 90 degrees so that no name stands on its head: a pipe drawn
    // right to left has 180 degrees and gets 0, one at 170 gets -10.
    double angle = std::atan2(dy, dx);
    if (angle > std::numbers::pi / 2) angle -= std::numbers::pi;
    if (angle < -std::numbers::pi / 2) angle += std::numbers::pi;
    const double off = ClassPixels(WidthClass(p.innerWidthMm)) / 2 + 3;
    // The label's box, turned with the pipe: its axis-aligned bounds.
    const double ux = std::cos(angle), uy = std::sin(angle), nx = uy,
                 ny = -ux;  // n points up the text
    const double mx = (a.x + b.x) / 2 + nx * (off + kLabelFontPx / 2),
                 my = (a.y + b.y) / 2 + ny * (off + kLabelFontPx / 2);
    const double hx = std::fabs(ux) * w / 2 + std::fabs(nx) * kLabelFontPx / 2;
    const double hy = std::fabs(uy) * w / 2 + std::fabs(ny) * kLabelFontPx / 2;
    if (!labels_.Take(mx - hx, my - hy, mx + hx, my + hy)) {
        ++stats_.labelsLeftOut;
        return;
    }
    // Baseline point: from the box centre down by a third of the font.
    const double bx = mx - nx * kLabelFontPx / 3, by = my - ny * kLabelFontPx / 3;
    // Back from pixels to drawing units. The result already has y pointing down (the frame's top
    // edge is at -(bottom + height)), so it is not negated as in WriteStructureLabel.
    const double ux0 = frame_.left + (bx - offsetX_) / frame_.pixelsPerUnit;
    const double uy0 = (by - offsetY_) / frame_.pixelsPerUnit - (frame_.bottom + frame_.height);
    out += "<text class=\"l lp\" transform=\"translate(" + Num(ux0) + " " + Num(uy0) + ") rotate(" +
           SvgNumber(angle * 180 / std::numbers::pi, 2) + ")\">" + SvgEscape(p.name) + "</text>\n";
}

}  // namespace standin::civil
