// The editor functions of the view system: system variables, coordinate
// transforms and the current view.
#include <cstdint>
#include <cstring>
#include <string>

#include "host/editor.h"
#include "standin/console.h"
#include "standin/core/command_result.h"
#include "standin/fault.h"
#include "standin/view/view_state.h"

namespace {

using namespace standin::view;

// The type tag has to match the union member that is filled, because readers choose the member by
// restype.
void SetPoint(resbuf* r, double x, double y, double z) {
    r->restype = kRt3dPoint;
    r->resval.rpoint[0] = x;
    r->resval.rpoint[1] = y;
    r->resval.rpoint[2] = z;
}

// Turns a world value into UCS coordinates. With the UCS origin at (10,0,0) and unturned axes, the
// point (12,0,0) becomes (2,0,0), while as a displacement it stays (12,0,0). Both system codes are
// fixed here, so the result of Transform needs no check.
void SetUcsPoint(resbuf* r, double x, double y, double z, bool displacement) {
    const double in[3] = {x, y, z};
    double out[3];
    Transform(in, kCsWorld, kCsUser, displacement, out);
    SetPoint(r, out[0], out[1], out[2]);
}

void SetReal(resbuf* r, double v) {
    r->restype = kRtReal;
    r->resval.rreal = v;
}

// FILEDIA: 1 shows file dialogs, 0 asks for file names on the command line.
int& FileDialogs() {
    // Kept apart from the view state, so ResetViewState and loading a drawing leave this setting
    // as it is.
    static int on = 1;
    return on;
}

void SetShort(resbuf* r, int v) {
    r->restype = kRtShort;
    r->resval.rint = static_cast<std::int16_t>(v);
}

// Fills out with the variable's value; false for an unknown name.
bool ReadVariable(const std::u16string& name, resbuf* out) {
    // Works on copies of the view and the UCS. The name must already be in capitals, since the
    // comparisons are exact; both callers in this file's pattern go through Upper first.
    const ViewportView v = CurrentView();
    const CoordSystem ucs = CurrentUcs();
    if (name == u"VIEWDIR") {
        SetUcsPoint(out, v.direction.x, v.direction.y, v.direction.z, true);
    } else if (name == u"TARGET") {
        SetUcsPoint(out, v.target.x, v.target.y, v.target.z, false);
    } else if (name == u"VIEWCTR") {
        // The stored centre is in display coordinates, and z = 0 is the plane through the target.
        // Looking along (0,0,1) at target (0,0,0) without twist, with the UCS origin at (10,0,0),
        // a centre of (12,5) reads as (2,5,0).
        const double in[3] = {v.center.x, v.center.y, 0};
        double o[3];
        Transform(in, kCsDisplay, kCsUser, false, o);
        SetPoint(out, o[0], o[1], o[2]);
    } else if (name == u"VIEWSIZE") {
        SetReal(out, v.height);
    } else if (name == u"LENSLENGTH") {
        SetReal(out, v.lensLength);
    } else if (name == u"VIEWTWIST") {
        // In radians, as the view stores it; view.set converts from degrees before the value gets
        // there.
        SetReal(out, v.twist);
    } else if (name == u"VIEWMODE") {
        SetShort(out, v.viewMode);
    } else if (name == u"FRONTZ") {
        SetReal(out, v.frontZ);
    } else if (name == u"BACKZ") {
        SetReal(out, v.backZ);
    } else if (name == u"TILEMODE") {
        SetShort(out, TileMode());
    } else if (name == u"CVPORT") {
        SetShort(out, CurrentViewportNumber());
    } else if (name == u"UCSORG") {
        // The UCS origin and axes are given in world coordinates. Expressed in the UCS itself they
        // would be the same constants for every UCS.
        SetPoint(out, ucs.origin.x, ucs.origin.y, ucs.origin.z);
    } else if (name == u"UCSXDIR") {
        SetPoint(out, ucs.xAxis.x, ucs.xAxis.y, ucs.xAxis.z);
    } else if (name == u"UCSYDIR") {
        SetPoint(out, ucs.yAxis.x, ucs.yAxis.y, ucs.yAxis.z);
    } else if (name == kCommandResultVariable) {
        SetShort(out, standin::CommandResult());
    } else if (name == u"FILEDIA") {
        SetShort(out, FileDialogs());
    } else if (name == u"SCREENSIZE") {
        const TvGePoint2d s = ScreenSize();
        out->restype = kRtPoint;
        out->resval.rpoint[0] = s.x;
        out->resval.rpoint[1] = s.y;
        out->resval.rpoint[2] = 0;
    } else {
        return false;
    }
    return true;
}

// Changes ASCII letters only and leaves other characters alone, so the result does not depend on a
// locale.
std::u16string Upper(const char16_t* name) {
    std::u16string n = name;
    for (char16_t& c : n)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    return n;
}

// Accepts both integer widths and refuses reals, even whole ones such as 1.0. On failure *out
// keeps its old value.
bool IntegerValue(const resbuf* value, int* out) {
    if (value->restype == kRtShort) {
        *out = value->resval.rint;
        return true;
    }
    if (value->restype == kRtLong) {
        *out = value->resval.rlong;
        return true;
    }
    return false;
}

// A null buffer, a non-integer or a code other than these three is refused, so Transform is later
// called with known codes only.
bool SystemCode(const resbuf* r, int* code) {
    if (!r || !IntegerValue(r, code)) return false;
    return *code == kCsWorld || *code == kCsUser || *code == kCsDisplay;
}

}  // namespace

int tvedGetVar(const char16_t* name, resbuf* result) {
    if (!name || !result) return kRtError;
    const std::u16string n = Upper(name);
    if (standin::FaultHit("tvedGetVar", nullptr, n)) return kRtError;
    // The value is built in a local buffer, so the caller's result stays untouched when the name
    // is unknown.
    resbuf value;
    if (!ReadVariable(n, &value)) return kRtError;
    *result = value;
    return kRtNorm;
}

int tvedSetVar(const char16_t* name, const resbuf* value) {
    if (!name || !value) return kRtError;
    const std::u16string n = Upper(name);
    if (standin::FaultHit("tvedSetVar", nullptr, n)) return kRtError;
    int v = 0;
    if (n == u"TILEMODE") {
        if (!IntegerValue(value, &v) || (v != 0 && v != 1)) return kRtError;
        SetTileMode(v);
        return kRtNorm;
    }
    if (n == u"CVPORT") {
        // The range is not checked here: SetCurrentViewportNumber knows which numbers the current
        // space allows. In model space that is 2 alone, on a layout 1 or 2.
        if (!IntegerValue(value, &v)) return kRtError;
        return SetCurrentViewportNumber(v, nullptr) ? kRtNorm : kRtError;
    }
    if (n == u"FILEDIA") {
        if (!IntegerValue(value, &v) || (v != 0 && v != 1)) return kRtError;
        FileDialogs() = v;
        return kRtNorm;
    }
    if (n == kCommandResultVariable) {
        // The range is checked before the cast, because narrowing would change the value: 40000
        // would turn into -25536.
        if (!IntegerValue(value, &v) || v < INT16_MIN || v > INT16_MAX) return kRtError;
        standin::SetCommandResult(static_cast<std::int16_t>(v));
        return kRtNorm;
    }
    if (n == u"SCREENSIZE") {
        // Either point type will do, as only the first two coordinates are used.
        if (value->restype != kRtPoint && value->restype != kRt3dPoint) return kRtError;
        const double w = value->resval.rpoint[0], h = value->resval.rpoint[1];
        // Written as a negated "all hold" test so that NaN, for which every comparison is false,
        // is refused too.
        if (!(w >= 1 && h >= 1 && w < 1e9 && h < 1e9)) return kRtError;
        SetScreenSize(w, h);
        return kRtNorm;
    }
    // The view variables are read-only: views change through
    // tvedSetCurrentView, the UCS through the UCS functions.
    return kRtError;
}

int tvedTrans(const double pt[3], const resbuf* from, const resbuf* to, int disp,
              double result[3]) {
    if (!pt || !result) return kRtError;
    if (standin::FaultHit("tvedTrans")) return kRtError;
    int a = 0, b = 0;
    if (!SystemCode(from, &a) || !SystemCode(to, &b)) return kRtError;
    // The result goes through a local array, so a refused call leaves the caller's array as it
    // was.
    double out[3];
    if (!Transform(pt, a, b, disp != 0, out)) return kRtError;
    std::memcpy(result, out, sizeof out);
    return kRtNorm;
}

Telv::ErrorStatus tvedSetCurrentView(const TvDbViewTableRecord* view, void* viewport) {
    if (!view) return Telv::eInvalidInput;
    // Only the current viewport can be addressed: the stand-in hands out no
    // viewport objects.
    if (viewport) return Telv::eInvalidInput;
    if (standin::FaultHit("tvedSetCurrentView")) return Telv::eGeneralFailure;
    // No reason text is requested, so a caller learns only the status; view.set passes a string to
    // get the wording.
    return SetCurrentView(*view, nullptr);
}
