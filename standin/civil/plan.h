#pragma once
// civil.plan: a picture (SVG) of the drawing's networks as the current view
// shows them, optionally coloured by the import report of the last run.
// plan_report.cpp reads the report, plan_frame.cpp the view, plan_scene.cpp
// gathers what is drawn, plan_svg.cpp and plan_labels.cpp write it,
// plan_command.cpp is the host command.
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "host/geometry.h"
#include "standin/view/view_state.h"

namespace standin::civil {

class CivilDocument;
class Network;

// What the import did to a drawing item.
enum class PlanOutcome { None, Created, Updated, Unchanged, NotImported, MissingFromFile, Other };
constexpr int kPlanOutcomeCount = 7;
// CSS class of the outcome ("created", "missing", ...) and its legend text.
const char* OutcomeClass(PlanOutcome outcome);
const char* OutcomeLegend(PlanOutcome outcome);

enum class PlanKind { Pipe, Structure };

// The import report (qlimport.json) as far as the plan uses it.
struct ImportReport {
    using Key =
        std::tuple<PlanKind, std::u16string, std::u16string>;  // kind, network, drawing name
    std::map<Key, PlanOutcome> outcomes;
    std::map<Key, bool> missingFromFile;
    // Items whose size is not an exact match or that the report lists with
    // messages: marked in the plan.
    std::set<Key> problems;
    // The drawing state the report describes (its "drawing" object), when
    // it names one.
    bool namesDrawing = false;
    std::u16string drawingFile, drawingRevision;
    std::vector<std::u16string> targetNetworks;  // networks the report's items went to
    std::size_t itemsWithoutDrawingName = 0;     // e.g. not imported, so not in the drawing
};
// Reads the report; false with the reason (missing, too large, not JSON, not
// a report of a known version).
bool ReadImportReport(const std::string& path, ImportReport* out, std::string* why);

// The view the picture is seen through: display coordinates (DCS) of the
// current viewport, the rectangle of the view in them, and the picture's
// size in pixels.
struct PlanFrame {
    view::CoordSystem dcs;
    double left = 0, bottom = 0, width = 1, height = 1;  // the view in DCS
    int widthPx = 1280, heightPx = 800;
    double pixelsPerUnit = 1;
    bool perspective = false;  // the view has perspective on; drawn as a parallel projection
    std::vector<std::string>
        notes;  // what the picture does differently from the screen, for the console
    // DCS x and y of a world point.
    TvGePoint2d Project(const TvGePoint3d& world) const;
    // DCS x and y of a plan offset (world x, y) from a point.
    TvGePoint2d ProjectOffset(double dx, double dy) const;
};
PlanFrame CurrentPlanFrame();

struct PlanPipe {
    std::u16string name, network;
    TvGePoint3d start{}, end{};
    double innerWidthMm = 0;  // 0 when unknown
    PlanOutcome outcome = PlanOutcome::None;
    bool problem = false;  // marked: see ImportReport::problems
};

struct PlanStructure {
    std::u16string name, network;
    TvGePoint3d at{};
    double rotation = 0;
    bool box = false;
    double widthM = 0, lengthM = 0;  // a cylinder's diameter is widthM
    PlanOutcome outcome = PlanOutcome::None;
    bool problem = false;
};

struct PlanScene {
    std::vector<std::u16string> networks;
    std::vector<PlanPipe> pipes;
    std::vector<PlanStructure> structures;
    bool coloured = false;       // a report was read
    std::string reportNote;      // why there are no colours, or the report's name
    std::size_t reportOnly = 0;  // report items that name no drawing item
};
// The networks (all, or the one given) with the report's outcomes.
PlanScene GatherScene(const CivilDocument& doc, const Network* only, const ImportReport* report);
// The current view's frame moved and sized to show every item of the
// scene (its extents, with a margin), seen in the same direction; the
// current frame when the scene is empty.
PlanFrame ExtentsPlanFrame(const PlanScene& scene);
// The plan rectangle (world x, y) of every item of the drawing's networks;
// false when there is none.
bool NetworkExtents(const CivilDocument& doc, double* minX, double* minY, double* maxX,
                    double* maxY);

// Counts of what the picture shows, for the console and the tests.
struct PlanStats {
    std::size_t pipes = 0, structures = 0;      // drawn
    std::size_t outside = 0;                    // items outside the view, left out
    std::size_t labels = 0, labelsLeftOut = 0;  // names drawn, names left out (overlap)
    std::size_t problems = 0;                   // drawn items marked as problems
};
std::string PlanSvg(const PlanScene& scene, const PlanFrame& frame, PlanStats* stats);

// Label placement in picture pixels: a label is kept only where it overlaps
// no label kept before and no reserved area.
class LabelSpace {
public:
    LabelSpace(double widthPx, double heightPx);
    // Reserves an area (legend, scale bar); labels will not cover it.
    void Reserve(double x0, double y0, double x1, double y1);
    // True and reserves the box when it lies in the picture and is free.
    bool Take(double x0, double y0, double x1, double y1);

private:
    struct Box {
        double x0, y0, x1, y1;
    };
    bool Free(const Box& b) const;
    void Add(const Box& b);
    double width_, height_;
    int columns_, rows_;
    std::vector<Box> boxes_;
    std::vector<std::vector<int>> cells_;
};

}  // namespace standin::civil
