// view.extents: the current view moved and sized to show every item of the
// drawing's networks, in the direction it looks.
#include "host/editor.h"
#include "standin/civil/civil_document.h"
#include "standin/civil/plan.h"
#include "standin/host_extensions.h"
#include "standin/view/view_state.h"

namespace standin::civil {
namespace {

// Frames the networks' items and makes that frame the current view. Centre and size come from
// ExtentsPlanFrame, everything else from the view as it was. A refusal fills error and returns
// false, and the checks for arguments, paper space and an empty scene come before any change.
bool ViewExtents(const std::vector<std::string>& args, std::string* error) {
    if (!args.empty()) {
        *error = "usage: view.extents";
        return false;
    }
    if (view::InPaperSpace()) {
        *error =
            "view.extents: the paper-space viewport is current; make the model viewport current "
            "first "
            "(view.layout model)";
        return false;
    }
    // No single network and no report: all networks are gathered, without outcomes.
    const PlanScene scene = GatherScene(ActiveDocument(), nullptr, nullptr);
    if (scene.pipes.empty() && scene.structures.empty()) {
        *error = "view.extents: the drawing's networks hold nothing to frame";
        return false;
    }
    const PlanFrame frame = ExtentsPlanFrame(scene);
    const view::ViewportView cur = view::CurrentView();
    // A fresh record knows nothing of the current view, so each setting to be kept is copied.
    TvDbViewTableRecord r;
    // Left 10 and width 40 give a centre at 30.
    r.setCenterPoint({frame.left + frame.width / 2, frame.bottom + frame.height / 2});
    r.setHeight(frame.height);
    r.setWidth(frame.width);
    r.setViewDirection(cur.direction);
    r.setTarget(cur.target);
    r.setViewTwist(cur.twist);
    r.setLensLength(cur.lensLength);
    r.setPerspectiveEnabled(cur.viewMode & view::kViewModePerspective);
    r.setFrontClipEnabled(cur.viewMode & view::kViewModeFrontClip);
    r.setBackClipEnabled(cur.viewMode & view::kViewModeBackClip);
    // The flag means "not at eye", hence the negation.
    r.setFrontClipAtEye(!(cur.viewMode & view::kViewModeFrontClipNotAtEye));
    r.setIsPaperspaceView(false);
    r.setFrontClipDistance(cur.frontZ);
    r.setBackClipDistance(cur.backZ);
    std::string why;
    if (view::SetCurrentView(r, &why) != Telv::eOk) {
        *error = "view.extents: view refused: " + why;
        return false;
    }
    return true;
}

// Initialising this constant registers the command; nothing reads it afterwards.
[[maybe_unused]] const bool kRegistered = RegisterHostCommand(HostCommand{
    "view.extents", "view.extents",
    "move and size the current view to show every pipe and structure of the drawing's networks",
    &ViewExtents});

}  // namespace
}  // namespace standin::civil
