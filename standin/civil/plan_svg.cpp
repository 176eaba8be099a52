// The plan as SVG: the frame is a nested picture whose viewBox is the view
// in display coordinates (y turned to point down), so every pipe and
// structure is written in the coordinates the view shows. Pipes are one path
// each with a shared arrow marker per colour; looks come from CSS classes.
// The legend, scale bar and north arrow are drawn over the frame in pixels.
#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "standin/civil/plan_writer.h"
#include "standin/console.h"
#include "standin/svg_text.h"

namespace standin::civil {

// Turns a scene and a frame into one SVG string. Write first puts pipes and structures into a
// buffer, and that pass also fills the used widths, outcome counts, statistics, problem marks and
// label lists. The style sheet stands earlier in the output but needs those widths, so it is
// written after the pass. The members only accumulate and are not cleared, so one writer serves
// one picture. Scene and frame are held by reference, and the label lists point into the scene, so
// both must outlive the writer and stay unchanged.
PlanWriter::PlanWriter(const PlanScene& scene, const PlanFrame& frame)
    : scene_(scene), frame_(frame), labels_(frame.widthPx, frame.heightPx) {
    // A view with another aspect than the picture leaves space over, split evenly here. A nested
    // SVG centres its viewBox the same way by default, so ToPixels agrees with the drawn frame:
    // 800 px with 600 px drawn gives an offset of 100.
    const double drawnW = frame.width * frame.pixelsPerUnit,
                 drawnH = frame.height * frame.pixelsPerUnit;
    offsetX_ = (frame.widthPx - drawnW) / 2;
    offsetY_ = (frame.heightPx - drawnH) / 2;
    // Enough decimals that one step of the last digit is at most 1/20 pixel. At 10 pixels per
    // unit, log10(200) is 2.3, so 3 decimals; very small scales would go negative and are held at
    // 0.
    decimals_ =
        std::clamp(static_cast<int>(std::ceil(std::log10(frame.pixelsPerUnit * 20.0))), 0, 9);
}

std::string PlanWriter::Num(double v) const { return SvgNumber(v, decimals_); }

// The view's y points up and the picture's down, so the frame's top edge, bottom + height, maps to
// offsetY_.
TvGePoint2d PlanWriter::ToPixels(const TvGePoint2d& dcs) const {
    return {(dcs.x - frame_.left) * frame_.pixelsPerUnit + offsetX_,
            (frame_.bottom + frame_.height - dcs.y) * frame_.pixelsPerUnit + offsetY_};
}

// For lengths only, without offset: inside the nested picture strokes, fonts and radii count in
// view units, so 20 px at 4 pixels per unit is 5.
double PlanWriter::Units(double pixels) const { return pixels / frame_.pixelsPerUnit; }

// Overlap test of two boxes, touching included; it needs x0 <= x1 and y0 <= y1. A slanting pipe
// can pass because its box meets the frame although its line does not.
bool PlanWriter::Visible(double x0, double y0, double x1, double y1, double marginUnits) const {
    return x1 >= frame_.left - marginUnits && x0 <= frame_.left + frame_.width + marginUnits &&
           y1 >= frame_.bottom - marginUnits && y0 <= frame_.bottom + frame_.height + marginUnits;
}

// Line width in pixels: grows with the inner size, and is never thinner than
// the pipe's true width at the picture's scale.
int PlanWriter::WidthClass(double innerMm) const {
    // The clamp holds for the square-root curve alone; the true width below uses the unclamped
    // size.
    const double mm = std::clamp(innerMm, 0.0, 3000.0);
    // 300 mm gives 1.2 + 4.8 * sqrt(0.1) = 2.72 px, stored as class 11. An unknown size arrives as
    // 0 and gets the least width, 1.2 px.
    double px = innerMm > 0 ? 1.2 + 4.8 * std::sqrt(mm / 3000.0) : 1.2;
    // Sizes are millimetres and view units metres: 300 mm at 50 pixels per unit is 15 px, which
    // beats the curve and becomes class 39.
    px = std::max(px, innerMm / 1000.0 * frame_.pixelsPerUnit);
    // Bounds the class number at 4024, however far the view is zoomed in.
    px = std::min(px, 4000.0);
    // Quarter pixels up to 8 px, whole pixels above.
    return px <= 8.0 ? static_cast<int>(std::lround(px * 4))
                     : 32 + static_cast<int>(std::lround(px - 8.0));
}

// Inverse of WidthClass up to its rounding: 11 gives 2.75 px and 39 gives 15 px. Both ranges meet
// at class 32, 8 px, so a change to one formula needs the other changed too.
double PlanWriter::ClassPixels(int widthClass) {
    return widthClass <= 32 ? widthClass / 4.0 : widthClass - 24.0;
}

// Requires a non-null stats, which is filled at the end.
std::string PlanWriter::Write(PlanStats* stats) {
    std::string frameBody;
    frameBody.reserve(scene_.pipes.size() * 120 + scene_.structures.size() * 100 + 4096);
    // Pipes must come before structures: WriteStructures starts by closing the pipes' group and
    // ends with the problem marks of both.
    WritePipes(frameBody);
    WriteStructures(frameBody);
    ReserveOverlays();
    std::string labelBody;
    WriteLabels(labelBody);

    const std::string w = std::to_string(frame_.widthPx), h = std::to_string(frame_.heightPx);
    // The band's height is rounded up here and for its rectangle alike, so both end on the same
    // pixel: 600 with a band of 40.2 gives 641.
    const std::string total =
        std::to_string(frame_.heightPx + static_cast<int>(std::ceil(bandHeight_)));
    std::string out;
    out.reserve(frameBody.size() + labelBody.size() + 8192);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + total +
           "\" viewBox=\"0 0 " + w + " " + total + "\">\n";
    out += "<title>" + SvgEscape(Title()) + "</title>\n";
    WriteStyle(out);
    WriteMarkers(out);
    out += "<rect class=\"paper\" width=\"" + w + "\" height=\"" + h + "\"/>\n";
    out += "<rect class=\"band\" y=\"" + h + "\" width=\"" + w + "\" height=\"" +
           SvgNumber(std::ceil(bandHeight_)) + "\"/>\n";
    // Items are written with y negated, so the viewBox starts at minus the top edge: bottom 10 and
    // height 50 run from -60 to -10.
    out += "<svg class=\"frame\" x=\"0\" y=\"0\" width=\"" + w + "\" height=\"" + h +
           "\" viewBox=\"" + Num(frame_.left) + " " + Num(-(frame_.bottom + frame_.height)) + " " +
           Num(frame_.width) + " " + Num(frame_.height) + "\">\n";
    out += "<g class=\"pipes\">\n";
    out += frameBody;
    // The first closing tag ends whichever group WriteStructures left open.
    out += "</g>\n<g class=\"labels\">\n" + labelBody + "</g>\n</svg>\n";
    WriteScaleBar(out);
    WriteNorthArrow(out);
    WriteLegend(out);
    out += "</svg>\n";
    *stats = stats_;
    return out;
}

std::string PlanWriter::Title() const {
    std::string t = "Plan of ";
    if (scene_.networks.empty()) return t + "a drawing without networks";
    t += scene_.networks.size() == 1 ? "network " : "networks ";
    // Names are joined raw, as in networks "A", "B"; Write escapes the whole title once.
    for (std::size_t i = 0; i < scene_.networks.size(); ++i)
        t += (i ? ", \"" : "\"") + ToUtf8(scene_.networks[i]) + "\"";
    return t;
}

// Classes used inside the frame take their sizes through Units; those for the overlays are in
// plain pixels, since they are drawn outside the nested picture.
void PlanWriter::WriteStyle(std::string& out) const {
    struct Colour {
        PlanOutcome outcome;
        const char* stroke;
        const char* fill;
    };
    static constexpr Colour kColours[] = {
        {PlanOutcome::None, "#33415c", "#dde3ec"},
        {PlanOutcome::Created, "#1e8a3c", "#c8ecd2"},
        {PlanOutcome::Updated, "#1f63c6", "#cfe0fa"},
        {PlanOutcome::Unchanged, "#6b5b95", "#e3def0"},
        {PlanOutcome::NotImported, "#d0342c", "#f8d3d0"},
        {PlanOutcome::MissingFromFile, "#9a9a9a", "#ececec"},
        {PlanOutcome::Other, "#b8860b", "#f3e6c4"},
    };
    out +=
        "<style>\n.paper{fill:#fbfaf6}\n.p{fill:none;stroke-linecap:round;stroke-linejoin:round}\n";
    out += ".s{stroke-width:" + Num(Units(1.2)) + "}\n";
    out += ".x{fill:none;stroke:#e8590c;stroke-width:" + Num(Units(2)) +
           ";stroke-dasharray:" + Num(Units(5)) + " " + Num(Units(3)) + "}\n";
    for (const Colour& c : kColours) {
        const std::string name = OutcomeClass(c.outcome);
        // The marker id must match the one WriteMarkers builds; both take the name from
        // OutcomeClass.
        out += ".p." + name + "{stroke:" + c.stroke + ";marker-mid:url(#arrow-" + name + ")}\n";
        out += ".s." + name + "{fill:" + c.fill + ";stroke:" + c.stroke + "}\n";
        out += ".k." + name + "{fill:" + c.fill + ";stroke:" + c.stroke + ";stroke-width:1.5}\n";
    }
    // Only widths that a drawn pipe uses get a rule.
    for (int k : usedWidths_)
        out += ".w" + std::to_string(k) + "{stroke-width:" + Num(Units(ClassPixels(k))) + "}\n";
    const double font = kLabelFontPx;
    // The stroke has the paper's colour and is painted before the fill, so it forms a halo that
    // keeps names readable over lines.
    out += ".l{font-family:sans-serif;font-size:" + Num(Units(font)) +
           "px;fill:#1b1b1b;stroke:#fbfaf6;stroke-width:" + Num(Units(2.5)) +
           ";paint-order:stroke;stroke-linejoin:round}\n.lp{text-anchor:middle}\n";
    out += ".o{font-family:sans-serif;font-size:12px;fill:#1b1b1b}\n.ot{font-weight:bold}\n";
    out += ".panel{fill:#ffffff;stroke:#9aa3b0;stroke-width:1}\n.band{fill:#eef0f3}\n";
    out += ".bar0{fill:#1b1b1b}\n.bar1{fill:#ffffff;stroke:#1b1b1b;stroke-width:1}\n";
    // The id arrow-plain exists only if OutcomeClass returns "plain" for one of the outcomes.
    out +=
        ".north{fill:#1b1b1b}\n.flow{stroke:#33415c;stroke-width:2;marker-end:url(#arrow-plain)}\n";
    out += "</style>\n";
}

void PlanWriter::WriteMarkers(std::string& out) const {
    // Paired by index with kOrder, and equal to the strokes in WriteStyle. A marker does not
    // inherit the colour of the path that uses it, hence one marker per outcome.
    static constexpr const char* kFills[] = {"#33415c", "#1e8a3c", "#1f63c6", "#6b5b95",
                                             "#d0342c", "#9a9a9a", "#b8860b"};
    static constexpr PlanOutcome kOrder[] = {PlanOutcome::None,        PlanOutcome::Created,
                                             PlanOutcome::Updated,     PlanOutcome::Unchanged,
                                             PlanOutcome::NotImported, PlanOutcome::MissingFromFile,
                                             PlanOutcome::Other};
    out += "<defs>\n";
    // Marker size counts in stroke widths by default, so a 2.5 px pipe gets an 8 px arrow; refX
    // and refY centre it on the vertex.
    for (std::size_t i = 0; i < std::size(kOrder); ++i)
        out += std::string("<marker id=\"arrow-") + OutcomeClass(kOrder[i]) +
               "\" viewBox=\"0 0 10 10\" refX=\"5\" refY=\"5\" markerWidth=\"3.2\" "
               "markerHeight=\"3.2\" "
               "orient=\"auto\"><path d=\"M0,1 L10,5 L0,9 z\" fill=\"" +
               kFills[i] + "\"/></marker>\n";
    out += "</defs>\n";
}

void PlanWriter::WritePipes(std::string& out) {
    // The box of the end points leaves out the stroke's width, which the margin allows for.
    const double margin = Units(20);
    for (const PlanPipe& p : scene_.pipes) {
        const TvGePoint2d a = frame_.Project(p.start), b = frame_.Project(p.end);
        if (!Visible(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y),
                     margin)) {
            // Skipped before anything else is recorded, so widths, outcome counts and labels cover
            // drawn pipes only.
            ++stats_.outside;
            continue;
        }
        const int k = WidthClass(p.innerWidthMm);
        if (std::find(usedWidths_.begin(), usedWidths_.end(), k) == usedWidths_.end())
            usedWidths_.push_back(k);
        // The outcome's value is the index, so the enum must stay within 0 to kPlanOutcomeCount -
        // 1.
        ++outcomeCounts_[static_cast<int>(p.outcome)];
        // The middle vertex carries the arrow of the direction of flow.
        out += "<path class=\"p w" + std::to_string(k) + " " + OutcomeClass(p.outcome) +
               "\" d=\"M" + Num(a.x) + " " + Num(-a.y) + " L" + Num((a.x + b.x) / 2) + " " +
               Num(-(a.y + b.y) / 2) + " L" + Num(b.x) + " " + Num(-b.y) + "\"><title>" +
               SvgEscape(p.name) + "</title></path>\n";
        // Collected rather than written here, because structures drawn later would cover the mark.
        if (p.problem) {
            problemMarks_ += "<path class=\"x\" d=\"M" + Num(a.x) + " " + Num(-a.y) + " L" +
                             Num(b.x) + " " + Num(-b.y) + "\"><title>" + SvgEscape(p.name) +
                             ": see the report</title></path>\n";
            ++stats_.problems;
        }
        ++stats_.pipes;
        pipeLabels_.push_back(&p);
    }
}

// A box's corners: its length along the rotation, its width across.
std::string PlanWriter::BoxPath(const PlanStructure& s) const {
    const double c = std::cos(s.rotation), n = std::sin(s.rotation);
    // At 10 pixels per unit the least half side is 0.5, so a box 0.6 wide is drawn 1.0 wide.
    const double hl = std::max(s.lengthM / 2, Units(kMinSymbolPx)),
                 hw = std::max(s.widthM / 2, Units(kMinSymbolPx));
    const double corners[4][2] = {{-hl, -hw}, {hl, -hw}, {hl, hw}, {-hl, hw}};
    const TvGePoint2d centre = frame_.Project(s.at);
    std::string d;
    for (int i = 0; i < 4; ++i) {
        // Turned in plan first and projected after, so that a tilted view foreshortens the box
        // correctly.
        const double dx = corners[i][0] * c - corners[i][1] * n,
                     dy = corners[i][0] * n + corners[i][1] * c;
        const TvGePoint2d o = frame_.ProjectOffset(dx, dy);
        d += (i ? " L" : "M") + Num(centre.x + o.x) + " " + Num(-(centre.y + o.y));
    }
    return d + " Z";
}

// Returns the opening tag only; the caller adds the title and the closing tag.
std::string PlanWriter::CircleElement(const PlanStructure& s, const std::string& cls) const {
    const TvGePoint2d c = frame_.Project(s.at);
    const double r = std::max(s.widthM / 2, Units(kMinSymbolPx));
    const TvGePoint2d ex = frame_.ProjectOffset(1, 0), ey = frame_.ProjectOffset(0, 1);
    // Cross product 1 and dot product 0 mean that the view merely turns the plan, so a circle
    // stays one. A view from below gives -1 and a tilted one less than 1; both take the matrix,
    // whose y terms are negated like all y here.
    const bool plan = std::fabs(ex.x * ey.y - ex.y * ey.x - 1) < 1e-9 &&
                      std::fabs(ex.x * ey.x + ex.y * ey.y) < 1e-9;
    if (plan)
        return "<circle class=\"" + cls + "\" cx=\"" + Num(c.x) + "\" cy=\"" + Num(-c.y) +
               "\" r=\"" + Num(r) + "\">";
    // Another view shows the circle as the ellipse of its projection.
    return "<circle class=\"" + cls + "\" r=\"" + Num(r) + "\" transform=\"matrix(" +
           SvgNumber(ex.x, 9) + " " + SvgNumber(-ex.y, 9) + " " + SvgNumber(ey.x, 9) + " " +
           SvgNumber(-ey.y, 9) + " " + Num(c.x) + " " + Num(-c.y) + ")\">";
}

void PlanWriter::WriteStructures(std::string& out) {
    // Closes the pipes' group that Write opened.
    out += "</g>\n<g class=\"structures\">\n";
    for (const PlanStructure& s : scene_.structures) {
        const TvGePoint2d c = frame_.Project(s.at);
        // The full larger side covers a box at any rotation: a 2 by 1 box has its corners 1.12
        // from the centre, and reach is over 2.
        const double reach = std::max(s.widthM, s.lengthM) + Units(6);
        if (!Visible(c.x - reach, c.y - reach, c.x + reach, c.y + reach, Units(20))) {
            ++stats_.outside;
            continue;
        }
        ++outcomeCounts_[static_cast<int>(s.outcome)];
        const std::string cls = std::string("s ") + OutcomeClass(s.outcome);
        const std::string title = "<title>" + SvgEscape(s.name) + "</title>";
        // A box without a known width falls back to a circle of the least radius.
        if (s.box && s.widthM > 0 && s.lengthM > 0)
            out += "<path class=\"" + cls + "\" d=\"" + BoxPath(s) + "\">" + title + "</path>\n";
        else out += CircleElement(s, cls) + title + "</circle>\n";
        if (s.problem) {
            // The ring stands 4 px outside a round symbol: diameter 1.2 at 10 pixels per unit
            // gives 0.6 + 0.4 = 1.0.
            const double r =
                std::max(std::max(s.widthM, s.lengthM) / 2, Units(kMinSymbolPx)) + Units(4);
            problemMarks_ += "<circle class=\"x\" cx=\"" + Num(c.x) + "\" cy=\"" + Num(-c.y) +
                             "\" r=\"" + Num(r) + "\"><title>" + SvgEscape(s.name) +
                             ": see the report</title></circle>\n";
            ++stats_.problems;
        }
        ++stats_.structures;
        structureLabels_.push_back(&s);
    }
    // Items with a size that is not an exact match, or with messages:
    // ringed over everything else of the frame.
    if (!problemMarks_.empty()) out += "</g>\n<g class=\"problems\">\n" + problemMarks_;
}

}  // namespace standin::civil
