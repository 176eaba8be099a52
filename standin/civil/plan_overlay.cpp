// What the plan draws over its frame, in pixels: the legend (colours, what
// the lines mean, what was left out), the scale bar and the north arrow.
#include <algorithm>
#include <cmath>

#include "standin/civil/plan_writer.h"
#include "standin/console.h"
#include "standin/svg_text.h"

namespace standin::civil {
namespace {

// Lays out and writes what surrounds the drawn networks, and holds PlanSvg, which creates the
// writer for one picture. ReserveOverlays has to run first: it sizes the legend, decides whether
// the scale bar fits beside it and blocks the north arrow's corner for names. The legend and the
// scale bar are then placed from those stored sizes. The legend also reads the counters in stats_,
// so its text is right only once the names have been placed.
constexpr double kMargin = 10;
constexpr double kLineHeight = 17;
constexpr double kLegendCharPx = 6.4;  // 12 px sans-serif, generously

// A length of 1, 2 or 5 times a power of ten near the wanted one.
double NiceLength(double wanted) {
    // Zero, negative, NaN and infinite lengths have no usable logarithm and give 1.
    if (!(wanted > 0) || !std::isfinite(wanted)) return 1;
    const double p = std::pow(10.0, std::floor(std::log10(wanted)));
    // The first step of at least three quarters of the wanted length wins: 180 gives 200 (100 is
    // below 135), 6 gives 5, and 7 falls through to 10.
    for (double f : {1.0, 2.0, 5.0})
        if (f * p >= wanted * 0.75) return f * p;
    return 10 * p;
}

std::string LengthText(double metres) {
    if (metres >= 1000) return SvgNumber(metres / 1000, 3) + " km";
    if (metres < 0.01) return SvgNumber(metres * 1000, 3) + " mm";
    return SvgNumber(metres, 3) + " m";
}

std::string Count(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The number of key rows, one for each outcome that occurs. Callers raise it to at least 1,
// because WriteLegendKeys writes a row even when the counts are all zero.
std::size_t KeyCount(const std::array<std::size_t, kPlanOutcomeCount>& counts) {
    return static_cast<std::size_t>(
        std::count_if(counts.begin(), counts.end(), [](std::size_t n) { return n > 0; }));
}

}  // namespace

// Used for measuring and again for writing, and both calls must give the same number of lines. The
// names line is therefore present whether or not names are left out, while the problem and outside
// counts must be final before ReserveOverlays.
std::vector<std::string> PlanWriter::LegendLines() const {
    std::vector<std::string> lines;
    lines.push_back("\u2192 direction of flow, start to end; line width grows with the inner size");
    lines.push_back("structures at their inner size");
    lines.push_back(scene_.coloured ? "colours: " + scene_.reportNote
                                    : "not coloured: " + scene_.reportNote);
    if (scene_.coloured && scene_.reportOnly > 0)
        lines.push_back(Count(scene_.reportOnly, "report item is", "report items are") +
                        " not in the drawing");
    lines.push_back(stats_.labelsLeftOut == 0
                        ? "names: all shown"
                        : "names: " + std::to_string(stats_.labelsLeftOut) + " of " +
                              std::to_string(stats_.labels) +
                              " left out where they would overlap at this scale");
    if (stats_.problems > 0)
        lines.push_back("dashed orange ring: " + Count(stats_.problems, "item", "items") +
                        " whose size is not an exact match or that the report lists with messages");
    if (stats_.outside > 0)
        lines.push_back(Count(stats_.outside, "item", "items") + " outside the view, not drawn");
    for (const std::string& note : frame_.notes) lines.push_back(note);
    return lines;
}

// The legend and the scale bar go in a band below the frame, so that the
// frame shows all the view shows; the north arrow sits in the frame's top
// right corner, where no name is placed.
void PlanWriter::ReserveOverlays() {
    // The legend's size, with room for the counts written after the labels.
    std::size_t longest = FromUtf8(Title()).size();
    for (const std::string& line : LegendLines())
        longest = std::max(longest, FromUtf8(line).size() + 4);
    const std::size_t lines =
        1 + std::max<std::size_t>(1, KeyCount(outcomeCounts_)) + LegendLines().size();
    // The first legend line has 71 characters, so the legend asks for at least (71 + 4) * 6.4 + 20
    // = 500 px, cut down to the picture's width less the margins.
    legendWidth_ = std::min(static_cast<double>(longest) * kLegendCharPx + 2 * kMargin,
                            frame_.widthPx - 2 * kMargin);
    // A title, one key and four lines make 6 rows: 6 * 17 + 10 = 112 px.
    legendHeight_ = static_cast<double>(lines) * kLineHeight + kMargin;
    const double barWidth = ScaleBarPixels() + 90;
    // Beside a 500 px legend a 200 px bar needs 10 + 500 + 10 + 290 = 810 px; in a narrower
    // picture it goes below, and the band grows by 46 px.
    scaleBarBelow_ = kMargin + legendWidth_ + kMargin + barWidth > frame_.widthPx;
    bandHeight_ = legendHeight_ + 2 * kMargin + (scaleBarBelow_ ? 46 : 0);
    labels_.Reserve(frame_.widthPx - 56.0, 0, frame_.widthPx, 80);
}

// At 1 px per unit the wanted 180 units become 200, so the bar is 200 px long. NiceLength returns
// 0.75 to 1.875 times a usable length, which keeps the bar between 135 and 338 px.
double PlanWriter::ScaleBarPixels() const {
    return NiceLength(180.0 / frame_.pixelsPerUnit) * frame_.pixelsPerUnit;
}

void PlanWriter::WriteScaleBar(std::string& out) const {
    // The same formula as in ScaleBarPixels; if the two differ, the bar no longer fits the room
    // reserved for it.
    const double length = NiceLength(180.0 / frame_.pixelsPerUnit);
    const double px = length * frame_.pixelsPerUnit;
    const double x = scaleBarBelow_ ? kMargin + 8 : frame_.widthPx - px - 90 + 8;
    const double y =
        frame_.heightPx + (scaleBarBelow_ ? legendHeight_ + 2 * kMargin + 26 : kMargin + 26);
    out += "<g class=\"scalebar\">\n<rect class=\"panel\" x=\"" + SvgNumber(x - 8) + "\" y=\"" +
           SvgNumber(y - 20) + "\" width=\"" + SvgNumber(px + 80) + "\" height=\"36\"/>\n";
    for (int i = 0; i < 4; ++i)
        out += "<rect class=\"bar" + std::to_string(i % 2) + "\" x=\"" + SvgNumber(x + px * i / 4) +
               "\" y=\"" + SvgNumber(y) + "\" width=\"" + SvgNumber(px / 4) + "\" height=\"6\"/>\n";
    out += "<text class=\"o\" x=\"" + SvgNumber(x) + "\" y=\"" + SvgNumber(y - 5) + "\">0</text>\n";
    out += "<text class=\"o\" x=\"" + SvgNumber(x + px + 4) + "\" y=\"" + SvgNumber(y + 7) + "\">" +
           SvgEscape(LengthText(length)) + "</text>\n</g>\n";
}

void PlanWriter::WriteNorthArrow(std::string& out) const {
    // World north (+y) as the view shows it.
    const TvGePoint2d n = frame_.ProjectOffset(0, 1);
    const double len = std::hypot(n.x, n.y);
    const double cx = frame_.widthPx - 30.0, cy = 42;
    out += "<g class=\"northarrow\">\n";
    // The view looks along the north axis, so north has no direction in the picture.
    if (len < 1e-6) {
        out += "<text class=\"o\" x=\"" + SvgNumber(cx - 20) + "\" y=\"" + SvgNumber(cy) +
               "\">N: along the view</text>\n</g>\n";
        return;
    }
    // Seen from above, north (0, 1) becomes (0, -1): the tip lies at y 20 and the tail corners at
    // y 58, 7 px to either side. The path returns through the centre, which gives the arrow its
    // notch.
    const double ux = n.x / len, uy = -n.y / len;  // picture y points down
    const double tipX = cx + ux * 22, tipY = cy + uy * 22, tailX = cx - ux * 16,
                 tailY = cy - uy * 16;
    const double sx = -uy * 7, sy = ux * 7;
    out += "<path class=\"north\" d=\"M" + SvgNumber(tipX, 2) + " " + SvgNumber(tipY, 2) + " L" +
           SvgNumber(tailX + sx, 2) + " " + SvgNumber(tailY + sy, 2) + " L" + SvgNumber(cx, 2) +
           " " + SvgNumber(cy, 2) + " L" + SvgNumber(tailX - sx, 2) + " " +
           SvgNumber(tailY - sy, 2) + " Z\"/>\n";
    out += "<text class=\"o ot\" text-anchor=\"middle\" x=\"" + SvgNumber(tipX + ux * 10, 2) +
           "\" y=\"" + SvgNumber(tipY + uy * 10 + 4, 2) + "\">N</text>\n</g>\n";
}

void PlanWriter::WriteLegendKeys(std::string& out, double x, double y) const {
    static constexpr PlanOutcome kOrder[] = {
        PlanOutcome::Created,     PlanOutcome::Updated,         PlanOutcome::Unchanged,
        PlanOutcome::NotImported, PlanOutcome::MissingFromFile, PlanOutcome::Other,
        PlanOutcome::None};
    bool any = false;
    for (PlanOutcome o : kOrder) {
        const std::size_t n = outcomeCounts_[static_cast<int>(o)];
        // Outcomes without items get no row, except that None, last in the order, is written when
        // no other row was. An outcome missing from kOrder would upset the row count taken from
        // KeyCount.
        if (n == 0 && (any || o != PlanOutcome::None)) continue;
        any = true;
        const std::string cls = OutcomeClass(o);
        out += "<rect class=\"k " + cls + "\" x=\"" + SvgNumber(x) + "\" y=\"" + SvgNumber(y - 10) +
               "\" width=\"18\" height=\"11\"/>\n<text class=\"o\" x=\"" + SvgNumber(x + 26) +
               "\" y=\"" + SvgNumber(y) + "\">" +
               SvgEscape(std::string(scene_.coloured ? OutcomeLegend(o) : "pipes and structures")) +
               " (" + std::to_string(n) + ")</text>\n";
        y += kLineHeight;
    }
}

void PlanWriter::WriteLegend(std::string& out) const {
    const double top = frame_.heightPx + kMargin;
    double y = top + kLineHeight;
    const double x = kMargin + 8;
    out += "<g class=\"legend\">\n<rect class=\"panel\" x=\"" + SvgNumber(kMargin) + "\" y=\"" +
           SvgNumber(top) + "\" width=\"" + SvgNumber(legendWidth_) + "\" height=\"" +
           SvgNumber(legendHeight_) + "\"/>\n";
    out += "<text class=\"o ot\" x=\"" + SvgNumber(x) + "\" y=\"" + SvgNumber(y) + "\">" +
           SvgEscape(Title()) + "</text>\n";
    y += kLineHeight;
    WriteLegendKeys(out, x, y);
    // WriteLegendKeys moved its own copy of y, so its rows are stepped over here.
    y += kLineHeight * static_cast<double>(std::max<std::size_t>(1, KeyCount(outcomeCounts_)));
    for (const std::string& line : LegendLines()) {
        out += "<text class=\"o\" x=\"" + SvgNumber(x) + "\" y=\"" + SvgNumber(y) + "\">" +
               SvgEscape(line) + "</text>\n";
        y += kLineHeight;
    }
    out += "</g>\n";
}

std::string PlanSvg(const PlanScene& scene, const PlanFrame& frame, PlanStats* stats) {
    PlanWriter writer(scene, frame);
    return writer.Write(stats);
}

}  // namespace standin::civil
