// The plan's frame: the view of the current viewport (the view that view
// framing set), seen as a parallel projection onto its display plane.
#include <algorithm>
#include <cmath>

#include "standin/civil/plan.h"
#include "standin/view/vec.h"

namespace standin::civil {
namespace {

constexpr double kMinimumViewSize = 10.0;  // drawing units, for a view without size
constexpr int kMaxPixels = 4096;
constexpr int kMinPixels = 64;

bool Usable(double v) { return std::isfinite(v) && v > 1e-9; }

}  // namespace

TvGePoint2d PlanFrame::Project(const TvGePoint3d& world) const {
    const TvGeVector3d d = view::FromWorld(dcs, view::AsVector(world), false);
    return {d.x, d.y};
}

TvGePoint2d PlanFrame::ProjectOffset(double dx, double dy) const {
    const TvGeVector3d d = view::FromWorld(dcs, {dx, dy, 0}, true);
    return {d.x, d.y};
}

namespace {

// Sizes the picture for the frame's rectangle: the screen's width in
// pixels, the height following the rectangle's shape.
void SizePicture(PlanFrame& f) {
    const TvGePoint2d screen = view::ScreenSize();
    double px = std::clamp(std::isfinite(screen.x) ? screen.x : 1280.0, double(kMinPixels),
                           double(kMaxPixels));
    double py = px * f.height / f.width;
    if (py > kMaxPixels) {
        px *= kMaxPixels / py;
        py = kMaxPixels;
    }
    f.widthPx = std::max(kMinPixels, static_cast<int>(std::lround(px)));
    f.heightPx = std::max(kMinPixels, static_cast<int>(std::lround(py)));
    f.pixelsPerUnit = std::min(f.widthPx / f.width, f.heightPx / f.height);
}

}  // namespace

PlanFrame CurrentPlanFrame() {
    PlanFrame f;
    view::ViewportView v = view::CurrentView();
    if (view::InPaperSpace()) {
        // The sheet itself holds no networks: show the layout's model viewport.
        v = view::TakeSnapshot().layoutModel;
        f.notes.push_back(
            "the paper-space viewport is current; drawn through the layout's model viewport");
    }
    f.dcs = view::DisplaySystemOf(v);
    f.perspective = (v.viewMode & view::kViewModePerspective) != 0;
    if (f.perspective)
        f.notes.push_back("the view has perspective; drawn as a parallel projection");
    double width = v.width, height = v.height;
    if (!Usable(width) || !Usable(height)) {
        const double aspect = Usable(width) && Usable(height) ? width / height : 1.6;
        height = kMinimumViewSize;
        width = height * aspect;
        f.notes.push_back("the view has no size; drawn " +
                          std::to_string(static_cast<int>(kMinimumViewSize)) +
                          " drawing units high around its centre");
    }
    const double cx = std::isfinite(v.center.x) ? v.center.x : 0.0;
    const double cy = std::isfinite(v.center.y) ? v.center.y : 0.0;
    f.left = cx - width / 2;
    f.bottom = cy - height / 2;
    f.width = width;
    f.height = height;
    SizePicture(f);
    return f;
}

PlanFrame ExtentsPlanFrame(const PlanScene& scene) {
    PlanFrame f = CurrentPlanFrame();
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    auto add = [&](const TvGePoint2d& p, double reach) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
        if (!any) {
            x0 = x1 = p.x;
            y0 = y1 = p.y;
            any = true;
        }
        x0 = std::min(x0, p.x - reach);
        x1 = std::max(x1, p.x + reach);
        y0 = std::min(y0, p.y - reach);
        y1 = std::max(y1, p.y + reach);
    };
    for (const PlanPipe& p : scene.pipes) {
        add(f.Project(p.start), 0);
        add(f.Project(p.end), 0);
    }
    for (const PlanStructure& s : scene.structures)
        add(f.Project(s.at), std::max(s.widthM, s.lengthM) / 2);
    if (!any) {
        f.notes.push_back("no network item to frame; drawn through the current view");
        return f;
    }
    // A margin of a twentieth on each side, and never less than a metre across.
    const double w = std::max(x1 - x0, 1.0), h = std::max(y1 - y0, 1.0);
    f.width = w * 1.1;
    f.height = h * 1.1;
    f.left = (x0 + x1) / 2 - f.width / 2;
    f.bottom = (y0 + y1) / 2 - f.height / 2;
    SizePicture(f);
    f.notes.push_back(
        "framed on every item drawn (--extents), seen in the current view's direction");
    return f;
}

}  // namespace standin::civil
