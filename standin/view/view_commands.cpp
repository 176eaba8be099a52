// Host commands of the view system: view.show, view.ucs, view.set and
// view.layout.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "standin/console.h"
#include "standin/host_extensions.h"
#include "standin/view/vec.h"
#include "standin/view/view_state.h"

namespace {

using namespace standin::view;

constexpr double kDegree = std::numbers::pi / 180.0;

// The whole text must be one finite number. from_chars takes no leading plus sign, so that is
// skipped first; p == e refuses trailing text such as "12mm", and isfinite refuses "inf" and
// "nan", which from_chars does parse.
bool ParseNumber(const std::string& text, double* out) {
    const char* b = text.data();
    const char* e = b + text.size();
    if (b != e && *b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, *out);
    return ec == std::errc() && p == e && b != e && std::isfinite(*out);
}

// "X,Y" or "X,Y,Z" into n numbers.
bool ParseNumbers(const std::string& text, int n, double* out) {
    std::size_t start = 0;
    for (int i = 0; i < n; ++i) {
        const std::size_t comma = text.find(',', start);
        const bool last = i == n - 1;
        // A comma must follow each number but the last. For n = 3, "1,2" fails at the second
        // number, where a comma is missing; for n = 2, "1,2,3" fails there because one is found.
        if (last != (comma == std::string::npos)) return false;
        if (!ParseNumber(text.substr(start, last ? std::string::npos : comma - start), &out[i]))
            return false;
        // After the last number comma is npos and this wraps to 0, which does no harm because the
        // loop ends and start is not read again.
        start = comma + 1;
    }
    return true;
}

// A length as the console shows it: up to six significant digits.
std::string Format(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

bool Show(const std::vector<std::string>&, std::string*) {
    standin::ConsoleWrite(DescribeViewState());
    return true;
}

bool Ucs(const std::vector<std::string>& args, std::string* error) {
    // Angle 0 about the world origin gives the world axes, so the reset needs no function of its
    // own.
    if (args.size() == 1 && args[0] == "world") return SetUcsRotatedAboutZ({0, 0, 0}, 0, error);
    if (args.size() != 4) {
        *error = "usage: view.ucs ORIGIN_X ORIGIN_Y ORIGIN_Z ANGLE_DEG | view.ucs world";
        return false;
    }
    // All four numbers are parsed before the UCS is touched, so a bad argument leaves it
    // unchanged.
    double v[4];
    for (int i = 0; i < 4; ++i)
        if (!ParseNumber(args[static_cast<std::size_t>(i)], &v[i])) {
            *error = "view.ucs: not a number: " + args[static_cast<std::size_t>(i)];
            return false;
        }
    // An angle of 90 gives a UCS whose x axis points along world y and whose y axis points along
    // world -x.
    return SetUcsRotatedAboutZ({v[0], v[1], v[2]}, v[3] * kDegree, error);
}

// Starts from the current view; center is a UCS point put onto the new view
// plane, the other values are as the view record takes them.
bool Set(const std::vector<std::string>& args, std::string* error) {
    // cur stays as it was, for the proportions and the old centre, while next collects the
    // settings. Nothing reaches the view state before SetCurrentView. When a key is named twice,
    // the later value wins.
    const ViewportView cur = CurrentView();
    ViewportView next = cur;
    bool haveCenter = false;
    double centerUcs[3] = {0, 0, 0};
    if (args.empty()) {
        *error = "view.set: nothing to set";
        return false;
    }
    for (const std::string& a : args) {
        const std::size_t eq = a.find('=');
        const std::string key = eq == std::string::npos ? a : a.substr(0, eq);
        // A setting without "=" gets an empty value, which neither parser accepts, so it ends as a
        // bad setting.
        const std::string val = eq == std::string::npos ? std::string() : a.substr(eq + 1);
        double n[3];
        // Stays false for an unknown key. A known key whose value does not parse also falls
        // through the rest of the chain with ok false, so both cases reach the one error below.
        bool ok = false;
        if (key == "center") {
            // The centre has no z of its own: it lies in the UCS xy plane, with the third
            // coordinate left at 0.
            ok = ParseNumbers(val, 2, n);
            if (ok) {
                haveCenter = true;
                centerUcs[0] = n[0];
                centerUcs[1] = n[1];
            }
        } else if (key == "height" && (ok = ParseNumber(val, n))) {
            next.height = n[0];
        } else if (key == "width" && (ok = ParseNumber(val, n))) {
            next.width = n[0];
        } else if (key == "dir" && (ok = ParseNumbers(val, 3, n))) {
            next.direction = {n[0], n[1], n[2]};
        } else if (key == "target" && (ok = ParseNumbers(val, 3, n))) {
            next.target = {n[0], n[1], n[2]};
        } else if (key == "twist" && (ok = ParseNumber(val, n))) {
            next.twist = n[0] * kDegree;
        } else if (key == "lens" && (ok = ParseNumber(val, n))) {
            next.lensLength = n[0];
        } else if (key == "front" && (ok = ParseNumber(val, n))) {
            next.frontZ = n[0];
        } else if (key == "back" && (ok = ParseNumber(val, n))) {
            next.backZ = n[0];
        }
        if (!ok) {
            *error = "view.set: bad setting '" + a + "'";
            return false;
        }
    }
    // A height or a width alone keeps the view's shape: the other follows.
    const bool haveHeight = std::any_of(
        args.begin(), args.end(), [](const std::string& a) { return a.rfind("height=", 0) == 0; });
    const bool haveWidth = std::any_of(
        args.begin(), args.end(), [](const std::string& a) { return a.rfind("width=", 0) == 0; });
    // Needs a usable shape to start from; a zero size would divide by zero. With a view 200 wide
    // and 100 high, "height=50" makes the width 50 * 200 / 100 = 100.
    if (cur.height > 0 && cur.width > 0 && std::isfinite(cur.width / cur.height)) {
        if (haveHeight && !haveWidth) next.width = next.height * cur.width / cur.height;
        if (haveWidth && !haveHeight) next.height = next.width * cur.height / cur.width;
    }
    if (!haveCenter) {
        // Keep the point at the centre of the screen where it is.
        const double in[3] = {cur.center.x, cur.center.y, 0};
        // Must run before SetCurrentView, because kCsDisplay means the display system of the view
        // that is still current.
        Transform(in, kCsDisplay, kCsUser, false, centerUcs);
    }
    TvDbViewTableRecord r;
    r.setHeight(next.height);
    r.setWidth(next.width);
    r.setViewDirection(next.direction);
    r.setTarget(next.target);
    r.setViewTwist(next.twist);
    r.setLensLength(next.lensLength);
    // No setting changes the mode bits, so these four calls carry the current perspective and
    // clipping modes over to the new view.
    r.setPerspectiveEnabled(next.viewMode & kViewModePerspective);
    r.setFrontClipEnabled(next.viewMode & kViewModeFrontClip);
    r.setBackClipEnabled(next.viewMode & kViewModeBackClip);
    // The mode bit has the opposite sense of the record's flag, hence the negation; SetCurrentView
    // turns it back.
    r.setFrontClipAtEye(!(next.viewMode & kViewModeFrontClipNotAtEye));
    // SetCurrentView refuses a record whose space differs from that of the current viewport, so
    // the flag is taken from there.
    r.setIsPaperspaceView(InPaperSpace());
    r.setFrontClipDistance(next.frontZ);
    r.setBackClipDistance(next.backZ);
    // The centre in the display system of the new view.
    const CoordSystem ucs = CurrentUcs();
    // Built from next, since direction, target and twist may all have changed. In a plan view,
    // moving the target from (0,0,0) to (10,0,0) while the centre stays at world (0,0,0) gives a
    // display centre of (-10,0).
    const CoordSystem dcs = DisplaySystemOf(next);
    const TvGeVector3d d =
        FromWorld(dcs, ToWorld(ucs, {centerUcs[0], centerUcs[1], centerUcs[2]}, false), false);
    // Dropping d.z moves the point along the view direction onto the view plane; it still appears
    // at the same place on the screen.
    r.setCenterPoint({d.x, d.y});
    std::string why;
    // SetCurrentView checks everything before it writes, so a refused view leaves the old one in
    // place.
    if (SetCurrentView(r, &why) != Telv::eOk) {
        *error = "view.set: view refused: " + why;
        return false;
    }
    // The screen shows the view at its own shape: say so when that made the
    // view larger than asked.
    const ViewportView shown = CurrentView();
    // On a 1280 x 800 screen "height=100 width=200" is shown 125 high, because 200 / 1.6 = 125,
    // and the message appears. The tolerance is relative above 1 and absolute below, so rounding
    // alone does not trigger it.
    if ((haveHeight && std::fabs(shown.height - next.height) > 1e-9 * std::max(1.0, next.height)) ||
        (haveWidth && std::fabs(shown.width - next.width) > 1e-9 * std::max(1.0, next.width)))
        standin::ConsoleWrite("view.set: the screen's shape shows the view " +
                              Format(shown.height) + " high and " + Format(shown.width) +
                              " wide\n");
    return true;
}

bool Layout(const std::vector<std::string>& args, std::string* error) {
    if (args.size() == 1) {
        if (args[0] == "on") {
            SetTileMode(0);
            return true;
        }
        if (args[0] == "off") {
            SetTileMode(1);
            return true;
        }
        if (args[0] == "paper" || args[0] == "model") {
            // Checked here because SetCurrentViewportNumber accepts the model viewport in model
            // space; without this test "model" would succeed with no layout current while "paper"
            // failed.
            if (TileMode() == 1) {
                *error = "view.layout " + args[0] + ": no layout is current (view.layout on first)";
                return false;
            }
            return SetCurrentViewportNumber(args[0] == "paper" ? kPaperViewport : kModelViewport,
                                            error);
        }
    }
    *error = "usage: view.layout on|off|paper|model";
    return false;
}

// The initialiser runs for its side effect, registering the commands during static initialisation;
// the constant itself is never read, hence maybe_unused.
[[maybe_unused]] const bool registered = [] {
    standin::RegisterHostCommand(
        {"view.show", "view.show",
         "print the current view, the UCS, the layout state and the screen size", &Show});
    standin::RegisterHostCommand({"view.ucs",
                                  "view.ucs ORIGIN_X ORIGIN_Y ORIGIN_Z ANGLE_DEG | view.ucs world",
                                  "set the UCS: origin in world coordinates, axes turned about the "
                                  "world z axis by ANGLE_DEG; 'world' resets it",
                                  &Ucs});
    standin::RegisterHostCommand({"view.set",
                                  "view.set [center=X,Y] [height=H] [width=W] [dir=X,Y,Z] "
                                  "[target=X,Y,Z] [twist=DEG] [lens=L] [front=Z] [back=Z]",
                                  "change the view of the current viewport: centre in UCS, "
                                  "direction and target in world coordinates, "
                                  "twist in degrees; values not named are kept",
                                  &Set});
    standin::RegisterHostCommand({"view.layout", "view.layout on|off|paper|model",
                                  "on: switch to the layout (TILEMODE 0, its paper-space viewport "
                                  "current); off: back to model space; "
                                  "paper/model: make the layout's paper-space (CVPORT 1) or model "
                                  "viewport (CVPORT 2) current",
                                  &Layout});
    return true;
}();

}  // namespace
