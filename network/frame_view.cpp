#include "network/frame_view.h"

#include <cmath>

#include "host/editor.h"
#include "host/geometry.h"

namespace {

// VIEWMODE bits.
constexpr int kPerspective = 1;
constexpr int kFrontClip = 2;
constexpr int kBackClip = 4;
constexpr int kFrontClipNotAtEye = 16;

resbuf CoordinateSystem(std::int16_t code) {
    resbuf rb;
    rb.restype = kRtShort;
    rb.resval.rint = code;
    return rb;
}

// The variable's value as read; the read's status is not examined.
resbuf Var(const char16_t* name) {
    resbuf rb;
    tvedGetVar(name, &rb);
    return rb;
}

double RealVar(const char16_t* name) { return Var(name).resval.rreal; }

int IntVar(const char16_t* name) {
    resbuf rb = Var(name);
    return rb.restype == kRtLong ? rb.resval.rlong : rb.resval.rint;
}

// Transforms a point, or with displacement set a direction (the origin of
// the systems does not enter).
void Transform(const double pt[3], std::int16_t from, std::int16_t to, double out[3],
               bool displacement = false) {
    const resbuf f = CoordinateSystem(from);
    const resbuf t = CoordinateSystem(to);
    tvedTrans(pt, &f, &t, displacement ? 1 : 0, out);
}

}  // namespace

std::int32_t FrameView(double minX, double minY, double maxX, double maxY) {
    TvDbViewTableRecord view;

    // VIEWDIR is a direction: transformed as a point, a user coordinate
    // system away from the world origin would tilt the view.
    const resbuf viewDir = Var(u"VIEWDIR");
    double direction[3] = {0, 0, 0};
    Transform(viewDir.resval.rpoint, kCsUser, kCsWorld, direction, true);

    const double upperRight[3] = {maxX, maxY, 0};
    const double lowerLeft[3] = {minX, minY, 0};
    double d2[3] = {0, 0, 0};
    double d1[3] = {0, 0, 0};
    Transform(upperRight, kCsUser, kCsDisplay, d2);
    Transform(lowerLeft, kCsUser, kCsDisplay, d1);

    view.setCenterPoint({(d1[0] + d2[0]) * 0.5, (d1[1] + d2[1]) * 0.5});
    view.setHeight(std::fabs(d2[1] - d1[1]));
    view.setWidth(std::fabs(d2[0] - d1[0]));
    view.setViewDirection({direction[0], direction[1], direction[2]});

    view.setLensLength(RealVar(u"LENSLENGTH"));
    view.setViewTwist(RealVar(u"VIEWTWIST"));

    const int mode = IntVar(u"VIEWMODE");
    view.setPerspectiveEnabled((mode & kPerspective) != 0);
    view.setFrontClipEnabled((mode & kFrontClip) != 0);
    view.setBackClipEnabled((mode & kBackClip) != 0);
    view.setFrontClipAtEye((mode & kFrontClipNotAtEye) == 0);

    const int tileMode = IntVar(u"TILEMODE");
    const int currentViewport = IntVar(u"CVPORT");
    if (tileMode == 0 && currentViewport == 1) {
        // The paper-space viewport of a layout is current.
        view.setIsPaperspaceView(true);
        view.setFrontClipDistance(0);
        view.setBackClipDistance(0);
    } else {
        view.setIsPaperspaceView(false);
        view.setFrontClipDistance(RealVar(u"FRONTZ"));
        view.setBackClipDistance(RealVar(u"BACKZ"));
    }

    const resbuf target = Var(u"TARGET");
    double targetWorld[3] = {0, 0, 0};
    Transform(target.resval.rpoint, kCsUser, kCsWorld, targetWorld);
    view.setTarget({targetWorld[0], targetWorld[1], targetWorld[2]});

    return tvedSetCurrentView(&view, nullptr) == Telv::eOk ? 1 : 0;
}
