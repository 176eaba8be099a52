/*
 * Keeps the one view state of the program (UCS, model view, optional layout with two views, active
 * viewport, screen size) and is where it is checked and changed. Setters validate their input
 * first and write afterwards, so a refused call changes nothing. The tile mode and viewport number
 * select the view that reads and writes go to. Conversions pass through world coordinates, using a
 * display system derived from that view. Snapshots carry all but the screen size out and back, and
 * a restore checks the whole snapshot before replacing the state in one assignment.
 */
#include "standin/view/view_state.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

#include "standin/view/vec.h"

namespace standin::view {
namespace {

// Rules the functions below keep: tileMode 1 goes with the model viewport, and tileMode 0 requires
// hasLayout. paper and layoutModel mean something only when hasLayout is true.
struct State {
    CoordSystem ucs;
    ViewportView model;
    bool hasLayout = false;
    ViewportView paper;
    ViewportView layoutModel;
    int tileMode = 1;
    int cvport = kModelViewport;
    TvGePoint2d screen{1280, 800};
};

// A function-local static is built on first use, so it is ready even for code that runs during
// static initialisation.
State& TheState() {
    static State state;
    return state;
}

// A sheet of 420 x 297 drawing units with its lower left corner at the origin.
ViewportView NewPaperView(const TvGePoint2d& screen) {
    ViewportView v;
    v.center = {210, 148.5};
    v.height = 297.0;
    // Fits the height first and widens only if the sheet would not fit. At 1280 x 800 the width is
    // 297 * 1.6 = 475.2, enough for 420. At 800 x 800 it would be 297, so the view becomes 420 by
    // 420.
    v.width = v.height * screen.x / screen.y;
    if (v.width < 420.0) {
        v.width = 420.0;
        v.height = v.width * screen.y / screen.x;
    }
    return v;
}

// Returns a reference into the state, so writing to it changes the active view. The tile mode is
// tested first because layoutModel and model are separate views that share viewport number 2.
ViewportView& CurrentViewRef() {
    State& s = TheState();
    if (s.tileMode == 1) return s.model;
    return s.cvport == kPaperViewport ? s.paper : s.layoutModel;
}

// Creates the layout once; later calls leave its views alone, so they survive switching to model
// space and back. The layout's model viewport starts as a copy of the model view, and the two
// change independently from then on.
void EnsureLayout() {
    State& s = TheState();
    if (s.hasLayout) return;
    s.hasLayout = true;
    s.paper = NewPaperView(s.screen);
    s.layoutModel = s.model;
}

bool Finite(const TvGeVector3d& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool Finite(const TvGePoint3d& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// An axis that is a unit vector but for rounding is taken as it is, any
// other is normalised: normalising a unit vector again can move its last
// digits, and a UCS restored from its saved axes must be the very one saved.
bool KeptOrUnit(const TvGeVector3d& v, TvGeVector3d* out) {
    // The tolerance of 8 epsilon, about 1.8e-15, covers the rounding of a normalisation. A square
    // that overflowed or is NaN fails the finite test and goes to Unit, which handles large
    // components and refuses values that are not finite.
    const double squared = Dot(v, v);
    if (std::isfinite(squared) &&
        std::fabs(squared - 1.0) <= 8 * std::numeric_limits<double>::epsilon()) {
        *out = v;
        return true;
    }
    return Unit(v, out);
}

}  // namespace

// Returns the screen size to its default as well and drops the layout.
void ResetViewState() { TheState() = State{}; }

CoordSystem CurrentUcs() { return TheState().ucs; }

// x keeps its direction, while y only says to which side the y axis lies. From x (1,0,0) and y
// (1,1,0), z becomes (0,0,1) and the stored y axis is z cross x = (0,1,0).
bool SetUcs(const TvGePoint3d& origin, const TvGeVector3d& xAxis, const TvGeVector3d& yAxis,
            std::string* error) {
    if (!Finite(origin) || !Finite(xAxis) || !Finite(yAxis)) {
        if (error) *error = "UCS values must be finite numbers";
        return false;
    }
    TvGeVector3d x, y;
    if (!Unit(xAxis, &x) || !Unit(yAxis, &y)) {
        if (error) *error = "a UCS axis has zero length";
        return false;
    }
    TvGeVector3d z = Cross(x, y);
    // For unit vectors this length is the sine of the angle between them, so the test below
    // catches opposite axes as well as equal ones.
    const double lz = Length(z);
    if (lz < 1e-9) {
        if (error) *error = "the UCS x and y axes are parallel";
        return false;
    }
    z = Scale(z, 1.0 / lz);
    // All checks have passed by this point, so the assignments that follow cannot leave a
    // half-changed UCS.
    CoordSystem& u = TheState().ucs;
    u.origin = origin;
    u.xAxis = x;
    u.yAxis = Cross(z, x);
    // z as a restore computes it from the saved x and y, so that undo, redo
    // and a reopened drawing give this very system back.
    u.zAxis = Cross(u.xAxis, u.yAxis);
    return true;
}

bool SetUcsRotatedAboutZ(const TvGePoint3d& origin, double angle, std::string* error) {
    // Caught here because the sine and cosine of an infinite angle are NaN, and SetUcs would then
    // complain about the UCS values instead of the angle.
    if (!std::isfinite(angle)) {
        if (error) *error = "the UCS angle must be a finite number";
        return false;
    }
    return SetUcs(origin, {std::cos(angle), std::sin(angle), 0},
                  {-std::sin(angle), std::cos(angle), 0}, error);
}

int TileMode() { return TheState().tileMode; }
int CurrentViewportNumber() { return TheState().cvport; }
bool InPaperSpace() { return TheState().tileMode == 0 && TheState().cvport == kPaperViewport; }

// Any value but 0 selects model space. Repeating 0 while on the layout keeps the viewport that is
// active there; only coming from model space makes the paper-space viewport current.
void SetTileMode(int tileMode) {
    State& s = TheState();
    if (tileMode == 0) {
        // Must come before tileMode becomes 0, since CurrentViewRef would otherwise hand out
        // layout views that were never set up.
        EnsureLayout();
        if (s.tileMode != 0) s.cvport = kPaperViewport;
        s.tileMode = 0;
        return;
    }
    s.tileMode = 1;
    // Model space knows viewport 2 only; RestoreSnapshot refuses a snapshot that breaks this
    // pairing.
    s.cvport = kModelViewport;
}

bool SetCurrentViewportNumber(int number, std::string* error) {
    State& s = TheState();
    if (number != kPaperViewport && number != kModelViewport) {
        if (error) *error = "no viewport " + std::to_string(number) + " (1 paper space, 2 model)";
        return false;
    }
    // In model space the number 2 is still accepted and changes nothing.
    if (s.tileMode == 1 && number != kModelViewport) {
        if (error) *error = "model space has no paper-space viewport (switch to the layout first)";
        return false;
    }
    s.cvport = number;
    return true;
}

ViewportView CurrentView() { return CurrentViewRef(); }

// Builds the display axes of a view: origin at the target, z along the view direction, x and y on
// the screen. Direction (0,0,1) without twist gives the world axes moved to the target. Direction
// (1,0,0) gives x = (0,1,0) and y = (0,0,1).
CoordSystem DisplaySystemOf(const ViewportView& view) {
    CoordSystem d;
    d.origin = view.target;
    TvGeVector3d n;
    // view.set calls this with a direction that has not been checked yet. Falling back to the plan
    // view keeps the axes defined until SetCurrentView refuses such a view.
    if (!Unit(view.direction, &n)) n = {0, 0, 1};
    // Arbitrary-axis rule: near the world z axis the x axis comes from world
    // y, otherwise from world z, so that x stays horizontal.
    TvGeVector3d ax = (std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64)
                          ? Cross({0, 1, 0}, n)
                          : Cross({0, 0, 1}, n);
    // The cross product is shorter than 1 unless n is perpendicular to the chosen axis. It cannot
    // be zero: near world z its length is close to 1, and otherwise it is at least 1/64.
    ax = Scale(ax, 1.0 / Length(ax));
    const TvGeVector3d ay = Cross(n, ax);
    // The axes turn by minus the twist, so the picture turns counterclockwise by it. At 90 degrees
    // the display x axis is -ay and the y axis is ax, so what lay to the right now points up.
    const double c = std::cos(view.twist);
    const double s = std::sin(view.twist);
    d.xAxis = Add(Scale(ax, c), Scale(ay, -s));
    d.yAxis = Add(Scale(ax, s), Scale(ay, c));
    d.zAxis = n;
    return d;
}

CoordSystem DisplaySystem() { return DisplaySystemOf(CurrentViewRef()); }

// Applies a record to the active viewport. Each refusal comes before the first write, so the old
// view stays whole; reason may be null.
Telv::ErrorStatus SetCurrentView(const TvDbViewTableRecord& r, std::string* reason) {
    auto refuse = [&](const char* why) {
        if (reason) *reason = why;
        return Telv::eInvalidView;
    };
    const TvGeVector3d dir = r.viewDirection();
    const TvGePoint2d c = r.centerPoint();
    // Must come first: comparisons with NaN are false, so a NaN height or lens length would slip
    // past the sign tests below.
    if (!Finite(dir) || !Finite(r.target()) || !std::isfinite(c.x) || !std::isfinite(c.y) ||
        !std::isfinite(r.height()) || !std::isfinite(r.width()) || !std::isfinite(r.lensLength()) ||
        !std::isfinite(r.viewTwist()) || !std::isfinite(r.frontClipDistance()) ||
        !std::isfinite(r.backClipDistance()))
        return refuse("the view holds a value that is not a finite number");
    if (Length(dir) < kTiny) return refuse("the view direction is zero");
    if (r.height() < 0 || r.width() < 0) return refuse("the view size is negative");
    if (r.lensLength() <= 0) return refuse("the lens length must be positive");
    // The record's space flag has to match the active viewport in both directions, so a paper view
    // cannot land in a model viewport or the reverse.
    const bool paper = InPaperSpace();
    if (r.isPaperspaceView() && !paper)
        return refuse("a paper-space view cannot be set while a model viewport is current");
    if (!r.isPaperspaceView() && paper)
        return refuse("a model-space view cannot be set in the paper-space viewport");
    if (paper) {
        // Only the direction matters, not its length: (0,0,5) passes as well as (0,0,1).
        if (std::fabs(dir.x) > kTiny || std::fabs(dir.y) > kTiny || dir.z <= 0)
            return refuse("a paper-space view looks straight down");
        if (r.perspectiveEnabled()) return refuse("a paper-space view has no perspective");
        if (r.viewTwist() != 0) return refuse("a paper-space view is not twisted");
    }

    const TvGePoint2d screen = TheState().screen;
    const double aspect = screen.x / screen.y;
    // The larger of the two heights is taken, so neither requested extent is cut off. On 1280 x
    // 800, a view 100 high and 200 wide becomes max(100, 200 / 1.6) = 125 high and 200 wide.
    const double height = std::max(r.height(), r.width() / aspect);
    // Finite inputs can still overflow in this product, and a stored infinite width would spoil
    // later calculations.
    if (!std::isfinite(height * aspect))
        return refuse("the view is too large: its shown width is not a finite number");
    ViewportView& v = CurrentViewRef();
    v.center = c;
    v.height = height;
    v.width = height * aspect;
    // Stored with its given length; DisplaySystemOf normalises it whenever axes are needed.
    v.direction = dir;
    v.target = r.target();
    v.lensLength = r.lensLength();
    v.twist = r.viewTwist();
    // The follow bit is the only mode not set from the record, so it is carried over from the old
    // view. The other bits are rebuilt from nothing, which clears modes the record has switched
    // off.
    int mode = v.viewMode & kViewModeUcsFollow;
    if (r.perspectiveEnabled()) mode |= kViewModePerspective;
    if (r.frontClipEnabled()) mode |= kViewModeFrontClip;
    if (r.backClipEnabled()) mode |= kViewModeBackClip;
    if (!r.frontClipAtEye()) mode |= kViewModeFrontClipNotAtEye;
    v.viewMode = mode;
    v.frontZ = r.frontClipDistance();
    v.backZ = r.backClipDistance();
    return Telv::eOk;
}

// Sizes below 1, NaN and infinities are ignored without a report. The tests are negated so that
// NaN fails them.
void SetScreenSize(double widthPixels, double heightPixels) {
    if (!(widthPixels >= 1) || !(heightPixels >= 1) || !std::isfinite(widthPixels) ||
        !std::isfinite(heightPixels))
        return;
    State& s = TheState();
    // A view so large that its width would overflow keeps the old size.
    for (const ViewportView* v : {&s.model, &s.paper, &s.layoutModel})
        if (!std::isfinite(v->height * widthPixels / heightPixels)) return;
    // Set only after all three views have been checked, so a rejected size changes neither the
    // screen nor any width.
    s.screen = {widthPixels, heightPixels};
    // The shown height stays; the width follows the new aspect.
    for (ViewportView* v : {&s.model, &s.paper, &s.layoutModel})
        v->width = v->height * widthPixels / heightPixels;
}

TvGePoint2d ScreenSize() { return TheState().screen; }

// Goes from the first system to world and from there to the second. With the UCS origin at
// (10,0,0) turned by 90 degrees, world (10,5,0) becomes (5,0,0); as a displacement it becomes
// (5,-10,0). An unknown code returns false and leaves out untouched.
bool Transform(const double in[3], int from, int to, bool displacement, double out[3]) {
    auto systemOf = [](int code, CoordSystem* cs) {
        if (code == kCsWorld) {
            *cs = CoordSystem{};
            return true;
        }
        if (code == kCsUser) {
            *cs = CurrentUcs();
            return true;
        }
        if (code == kCsDisplay) {
            *cs = DisplaySystem();
            return true;
        }
        return false;
    };
    CoordSystem a, b;
    if (!systemOf(from, &a) || !systemOf(to, &b)) return false;
    // The input is copied before anything is written, so in and out may be the same array.
    const TvGeVector3d p{in[0], in[1], in[2]};
    const TvGeVector3d w = ToWorld(a, p, displacement);
    const TvGeVector3d r = FromWorld(b, w, displacement);
    out[0] = r.x;
    out[1] = r.y;
    out[2] = r.z;
    return true;
}

// Copies everything but the screen size, which belongs to the session and not to the drawing.
ViewSnapshot TakeSnapshot() {
    const State& s = TheState();
    ViewSnapshot snap;
    snap.ucs = s.ucs;
    snap.model = s.model;
    snap.hasLayout = s.hasLayout;
    snap.paper = s.paper;
    snap.layoutModel = s.layoutModel;
    snap.tileMode = s.tileMode;
    snap.cvport = s.cvport;
    return snap;
}

namespace {

// Applies the limits of SetCurrentView to a stored view and puts its name before the reason. The
// width is not compared with the screen's shape.
bool CheckView(const ViewportView& v, bool paper, const std::string& name, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = name + ": " + why;
        return false;
    };
    if (!std::isfinite(v.center.x) || !std::isfinite(v.center.y) || !std::isfinite(v.height) ||
        !std::isfinite(v.width) || !Finite(v.direction) || !Finite(v.target) ||
        !std::isfinite(v.lensLength) || !std::isfinite(v.twist) || !std::isfinite(v.frontZ) ||
        !std::isfinite(v.backZ))
        return fail("a value is not a finite number");
    if (Length(v.direction) < kTiny) return fail("the view direction is zero");
    if (v.height < 0 || v.width < 0) return fail("the view size is negative");
    if (v.lensLength <= 0) return fail("the lens length must be positive");
    // 31 is 11111 in binary, so only the five lowest mode bits may be set.
    if (v.viewMode < 0 || v.viewMode > 31) return fail("VIEWMODE must lie between 0 and 31");
    if (paper && (std::fabs(v.direction.x) > kTiny || std::fabs(v.direction.y) > kTiny ||
                  v.direction.z <= 0))
        return fail("a paper-space view looks straight down");
    return true;
}

}  // namespace

bool RestoreSnapshot(const ViewSnapshot& snap, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    // Starts from the live state so that the screen size, which a snapshot lacks, is kept. All
    // changes go into this copy.
    State next = TheState();
    {
        // Same rules as SetUcs, and the axes must already be perpendicular.
        const CoordSystem& u = snap.ucs;
        if (!Finite(u.origin) || !Finite(u.xAxis) || !Finite(u.yAxis))
            return fail("ucs: a value is not a finite number");
        TvGeVector3d x, y;
        if (!KeptOrUnit(u.xAxis, &x) || !KeptOrUnit(u.yAxis, &y))
            return fail("ucs: an axis has zero length");
        // For unit vectors the dot product is the cosine of the angle, so 1e-6 leaves room for
        // rounded axes. y is not straightened as in SetUcs, because that could alter the digits of
        // a saved axis.
        if (std::fabs(Dot(x, y)) > 1e-6) return fail("ucs: the axes are not perpendicular");
        next.ucs.origin = u.origin;
        next.ucs.xAxis = x;
        next.ucs.yAxis = y;
        // Any z axis in the snapshot is ignored; Load does not even set one.
        next.ucs.zAxis = Cross(x, y);
    }
    if (!CheckView(snap.model, false, "model view", error)) return false;
    if (snap.hasLayout) {
        if (!CheckView(snap.paper, true, "layout paper view", error)) return false;
        if (!CheckView(snap.layoutModel, false, "layout model view", error)) return false;
    }
    if (snap.tileMode != 0 && snap.tileMode != 1) return fail("TILEMODE must be 0 or 1");
    if (snap.cvport != kPaperViewport && snap.cvport != kModelViewport)
        return fail("CVPORT must be 1 or 2");
    // This check and the next keep the pairing of tile mode, viewport and layout that
    // CurrentViewRef relies on to choose a view.
    if (snap.tileMode == 1 && snap.cvport != kModelViewport)
        return fail("CVPORT must be 2 in model space");
    if (snap.tileMode == 0 && !snap.hasLayout) return fail("TILEMODE 0 needs a layout");
    next.model = snap.model;
    next.hasLayout = snap.hasLayout;
    // Without a layout the snapshot's layout views were not checked, so defaults are stored in
    // their place.
    next.paper = snap.hasLayout ? snap.paper : ViewportView{};
    next.layoutModel = snap.hasLayout ? snap.layoutModel : ViewportView{};
    next.tileMode = snap.tileMode;
    next.cvport = snap.cvport;
    // The only write to the live state; each refusal above returns before it.
    TheState() = next;
    return true;
}

namespace {
std::string Num(double v) {
    char buf[64];
    // Values below 1e-12 print as 0, so the cosine of 90 degrees does not show up as 6.12323e-17
    // and a negative zero loses its sign.
    std::snprintf(buf, sizeof buf, "%.6g", std::fabs(v) < 1e-12 ? 0.0 : v);
    return buf;
}
std::string Vec(double x, double y, double z) {
    return "(" + Num(x) + ", " + Num(y) + ", " + Num(z) + ")";
}
std::string Vec(const TvGeVector3d& v) { return Vec(v.x, v.y, v.z); }
std::string Vec(const TvGePoint3d& v) { return Vec(v.x, v.y, v.z); }
}  // namespace

std::string DescribeViewState() {
    const State& s = TheState();
    const ViewportView v = CurrentView();
    const CoordSystem& u = s.ucs;
    std::string out;
    out += "Space: ";
    // The text can name CVPORT 2 outright because model space always goes with that viewport.
    if (s.tileMode == 1) out += "model (TILEMODE 1, CVPORT 2)\n";
    else if (s.cvport == kPaperViewport)
        out += "layout, paper-space viewport (TILEMODE 0, CVPORT 1)\n";
    else out += "layout, model viewport (TILEMODE 0, CVPORT 2)\n";
    out += "UCS: origin " + Vec(u.origin) + ", x axis " + Vec(u.xAxis) + ", y axis " +
           Vec(u.yAxis) + "\n";
    // Same conversion as for VIEWCTR, so the printed UCS centre agrees with what tvedGetVar
    // returns.
    double ctr[3] = {v.center.x, v.center.y, 0};
    double ctrUcs[3];
    Transform(ctr, kCsDisplay, kCsUser, false, ctrUcs);
    out += "View: centre " + Num(v.center.x) + ", " + Num(v.center.y) + " (display), " +
           Vec(ctrUcs[0], ctrUcs[1], ctrUcs[2]) + " (UCS); height " + Num(v.height) + ", width " +
           Num(v.width) + "\n";
    out += "      direction " + Vec(v.direction) + ", target " + Vec(v.target) + " (world)\n";
    out += "      twist " + Num(v.twist * 180.0 / std::numbers::pi) + " deg, lens " +
           Num(v.lensLength) + ", VIEWMODE " + std::to_string(v.viewMode) + ", FRONTZ " +
           Num(v.frontZ) + ", BACKZ " + Num(v.backZ) + "\n";
    out += "Screen: " + Num(s.screen.x) + " x " + Num(s.screen.y) + " pixels\n";
    return out;
}

}  // namespace standin::view
