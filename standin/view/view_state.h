#pragma once
// The editor's view state: the current user coordinate system, the model
// view, the paper-space layout with its two viewports, and the display
// coordinate system of the current viewport. tvedGetVar, tvedSetVar,
// tvedTrans and tvedSetCurrentView work on this state; tests and the host
// commands use it directly.
#include <string>

#include "host/editor.h"
#include "host/geometry.h"
#include "host/status.h"

namespace standin::view {

// A right-handed orthonormal coordinate system given in world coordinates.
struct CoordSystem {
    TvGePoint3d origin{};
    TvGeVector3d xAxis{1, 0, 0};
    TvGeVector3d yAxis{0, 1, 0};
    TvGeVector3d zAxis{0, 0, 1};
};

// Bits of VIEWMODE.
constexpr int kViewModePerspective = 1;
constexpr int kViewModeFrontClip = 2;
constexpr int kViewModeBackClip = 4;
constexpr int kViewModeUcsFollow = 8;
constexpr int kViewModeFrontClipNotAtEye = 16;

// The view of one viewport. centre is in display coordinates; direction and
// target are in world coordinates; twist in radians (a positive twist turns
// the picture counterclockwise).
struct ViewportView {
    TvGePoint2d center{};
    double height = 10.0;  // shown height (VIEWSIZE)
    double width = 16.0;   // shown width: height times the screen aspect, or more
    TvGeVector3d direction{0, 0, 1};
    TvGePoint3d target{};
    double lensLength = 50.0;
    double twist = 0.0;
    int viewMode = 0;
    double frontZ = 0.0;
    double backZ = 0.0;
};

// Viewport numbers (CVPORT).
constexpr int kPaperViewport = 1;
constexpr int kModelViewport = 2;

// Back to a new drawing: world UCS, plan model view, no layout, model space.
void ResetViewState();

// The current UCS. SetUcs orthonormalises the axes (y is made perpendicular
// to x); false with a reason when an axis is zero, the axes are parallel or
// a value is not finite. The state is unchanged then.
CoordSystem CurrentUcs();
bool SetUcs(const TvGePoint3d& origin, const TvGeVector3d& xAxis, const TvGeVector3d& yAxis,
            std::string* error);
// UCS with the given origin, rotated about the world z axis by angle (radians).
bool SetUcsRotatedAboutZ(const TvGePoint3d& origin, double angle, std::string* error);

// TILEMODE: 1 model space (no layout current), 0 a layout is current.
int TileMode();
// CVPORT: kPaperViewport or kModelViewport.
int CurrentViewportNumber();
// Switches to the layout (its paper-space viewport becomes current) or back
// to model space.
void SetTileMode(int tileMode);
// In a layout: makes the paper-space or the model viewport current. False
// in model space for the paper viewport, and for any other number.
bool SetCurrentViewportNumber(int number, std::string* error);
// True when the paper-space viewport of a layout is current.
bool InPaperSpace();

// The view of the current viewport.
ViewportView CurrentView();
// The display coordinate system of the current viewport (origin at the
// target, z along the view direction).
CoordSystem DisplaySystem();
// The display coordinate system of a view.
CoordSystem DisplaySystemOf(const ViewportView& view);

// Makes the view record the view of the current viewport, as
// tvedSetCurrentView does. eInvalidView with a reason when it is refused.
Telv::ErrorStatus SetCurrentView(const TvDbViewTableRecord& record, std::string* reason);

// Screen size in pixels (SCREENSIZE); its aspect decides the shown width.
void SetScreenSize(double widthPixels, double heightPixels);
TvGePoint2d ScreenSize();

// Transforms between kCsWorld, kCsUser and kCsDisplay; false for an unknown
// system.
bool Transform(const double in[3], int from, int to, bool displacement, double out[3]);

// The whole view state, as the drawing file keeps it.
struct ViewSnapshot {
    CoordSystem ucs;
    ViewportView model;
    bool hasLayout = false;
    ViewportView paper;        // the layout's paper-space viewport
    ViewportView layoutModel;  // the layout's model viewport
    int tileMode = 1;
    int cvport = kModelViewport;
};
ViewSnapshot TakeSnapshot();
// Replaces the state after checking it (UCS axes orthonormal, views valid,
// TILEMODE and CVPORT consistent); false with a reason, state unchanged.
bool RestoreSnapshot(const ViewSnapshot& snapshot, std::string* error);

// Human-readable description of the view, UCS and layout (view.show).
std::string DescribeViewState();

}  // namespace standin::view
