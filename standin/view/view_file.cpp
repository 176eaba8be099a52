// The "view" section of the drawing file: UCS, views and layout state.
#include <algorithm>
#include <cmath>
#include <string>

#include "standin/drawing_file.h"
#include "standin/view/view_state.h"

namespace {

using nlohmann::json;
using namespace standin::view;

json Array(double a, double b) { return json::array({a, b}); }
json Array(double a, double b, double c) { return json::array({a, b, c}); }

// The keys must match those LoadView reads. It requires each of them, so a key renamed or dropped
// on one side alone makes saved drawings fail to load.
json SaveView(const ViewportView& v) {
    return json{{"center", Array(v.center.x, v.center.y)},
                {"height", v.height},
                {"width", v.width},
                {"direction", Array(v.direction.x, v.direction.y, v.direction.z)},
                {"target", Array(v.target.x, v.target.y, v.target.z)},
                {"lensLength", v.lensLength},
                {"twist", v.twist},
                {"viewMode", v.viewMode},
                {"frontZ", v.frontZ},
                {"backZ", v.backZ}};
}

// "where.key", or just the key at the top of the section.
std::string Path(const std::string& where, const char* key) {
    // Gives messages the full position: "layout.paper" and "height" become "layout.paper.height".
    return where.empty() ? key : where + "." + key;
}

// Reads n numbers of an array member.
bool Numbers(const json& object, const char* key, int n, double* out, const std::string& where,
             std::string* error) {
    // The array must have exactly n entries. On a bad entry the ones before it have already been
    // copied, so callers must not use out after a false return.
    auto it = object.find(key);
    if (it == object.end() || !it->is_array() || static_cast<int>(it->size()) != n) {
        *error = Path(where, key) + ": expected an array of " + std::to_string(n) + " numbers";
        return false;
    }
    for (int i = 0; i < n; ++i) {
        const json& e = (*it)[static_cast<std::size_t>(i)];
        if (!e.is_number()) {
            *error = Path(where, key) + ": expected an array of " + std::to_string(n) + " numbers";
            return false;
        }
        out[i] = e.get<double>();
    }
    return true;
}

bool Number(const json& object, const char* key, double* out, const std::string& where,
            std::string* error) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_number()) {
        *error = Path(where, key) + ": expected a number";
        return false;
    }
    *out = it->get<double>();
    return true;
}

bool Integer(const json& object, const char* key, int* out, const std::string& where,
             std::string* error) {
    // The range is tested as long long, before the cast to int could cut the value. A number
    // written as 2.0 is refused, since the parser keeps it as floating point. The narrower limits
    // of each field are left to RestoreSnapshot.
    auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer() || it->get<long long>() < -100000 ||
        it->get<long long>() > 100000) {
        *error = Path(where, key) + ": expected a small integer";
        return false;
    }
    *out = static_cast<int>(it->get<long long>());
    return true;
}

// Checks the form of the data only: presence, type and array length. Ranges, finite values and
// directions are checked by RestoreSnapshot. *v may be partly filled after a failure, which is
// harmless as Load passes views of a local snapshot.
bool LoadView(const json& value, const std::string& where, ViewportView* v, std::string* error) {
    if (!value.is_object()) {
        *error = where + ": expected an object";
        return false;
    }
    double c[2], d[3], t[3];
    // The chain stops at the first failure, so error names the first bad member in this order.
    if (!Numbers(value, "center", 2, c, where, error) ||
        !Number(value, "height", &v->height, where, error) ||
        !Number(value, "width", &v->width, where, error) ||
        !Numbers(value, "direction", 3, d, where, error) ||
        !Numbers(value, "target", 3, t, where, error) ||
        !Number(value, "lensLength", &v->lensLength, where, error) ||
        !Number(value, "twist", &v->twist, where, error) ||
        !Integer(value, "viewMode", &v->viewMode, where, error) ||
        !Number(value, "frontZ", &v->frontZ, where, error) ||
        !Number(value, "backZ", &v->backZ, where, error))
        return false;
    v->center = {c[0], c[1]};
    v->direction = {d[0], d[1], d[2]};
    v->target = {t[0], t[1], t[2]};
    return true;
}

// The UCS as the file gave it, and the UCS made from it. While the UCS is
// unchanged it is saved as it was read: normalising the normalised axes
// again could move their last digits at every save.
struct UcsAsRead {
    // True only after a successful Load, until the next Reset; the arrays hold nothing meaningful
    // while it is false.
    bool valid = false;
    double origin[3], xAxis[3], yAxis[3];
    // The live UCS right after loading, which SaveUcs compares with the one being saved to see
    // whether it has changed.
    CoordSystem made;
};

UcsAsRead& AsRead() {
    static UcsAsRead asRead;
    return asRead;
}

// Exact comparison is intended: a UCS that differs even in its last digit counts as changed and is
// saved with its own values.
bool Same(const TvGeVector3d& a, const TvGeVector3d& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
bool Same(const CoordSystem& a, const CoordSystem& b) {
    return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.origin.z == b.origin.z &&
           Same(a.xAxis, b.xAxis) && Same(a.yAxis, b.yAxis) && Same(a.zAxis, b.zAxis);
}

json SaveUcs(const CoordSystem& u) {
    // An x axis of (2,0,0) in the file is loaded as (1,0,0), yet it is written back as (2,0,0)
    // while the UCS stays unchanged. The z axis is not saved, because RestoreSnapshot computes it
    // from x and y.
    const UcsAsRead& r = AsRead();
    if (r.valid && Same(u, r.made))
        return json{{"origin", Array(r.origin[0], r.origin[1], r.origin[2])},
                    {"xAxis", Array(r.xAxis[0], r.xAxis[1], r.xAxis[2])},
                    {"yAxis", Array(r.yAxis[0], r.yAxis[1], r.yAxis[2])}};
    return json{{"origin", Array(u.origin.x, u.origin.y, u.origin.z)},
                {"xAxis", Array(u.xAxis.x, u.xAxis.y, u.xAxis.z)},
                {"yAxis", Array(u.yAxis.x, u.yAxis.y, u.yAxis.z)}};
}

void Reset() {
    ResetViewState();
    // Without this, a new drawing whose UCS happened to equal the one loaded earlier would be
    // saved with the earlier file's numbers.
    AsRead().valid = false;
}

bool Load(const json& value, std::string* error) {
    std::string why;
    // The file is read into this local snapshot first. The live state changes only in
    // RestoreSnapshot, so a failure at any earlier point leaves the current drawing's view state
    // alone.
    ViewSnapshot snap;
    auto fail = [&](const std::string& w) {
        if (error) *error = w;
        return false;
    };
    if (!value.is_object()) return fail("expected an object");
    auto ucs = value.find("ucs");
    if (ucs == value.end() || !ucs->is_object()) return fail("ucs: expected an object");
    double o[3], x[3], y[3];
    if (!Numbers(*ucs, "origin", 3, o, "ucs", &why) || !Numbers(*ucs, "xAxis", 3, x, "ucs", &why) ||
        !Numbers(*ucs, "yAxis", 3, y, "ucs", &why))
        return fail(why);
    snap.ucs.origin = {o[0], o[1], o[2]};
    snap.ucs.xAxis = {x[0], x[1], x[2]};
    snap.ucs.yAxis = {y[0], y[1], y[2]};
    if (!Integer(value, "tileMode", &snap.tileMode, "", &why) ||
        !Integer(value, "cvport", &snap.cvport, "", &why))
        return fail(why);
    auto model = value.find("model");
    if (model == value.end()) return fail("model: missing");
    if (!LoadView(*model, "model", &snap.model, &why)) return fail(why);
    // A missing layout and a null one mean the same: the drawing has none. If an object is given,
    // both of its views are required.
    auto layout = value.find("layout");
    if (layout != value.end() && !layout->is_null()) {
        if (!layout->is_object()) return fail("layout: expected an object or null");
        auto paper = layout->find("paper");
        auto lmodel = layout->find("model");
        if (paper == layout->end()) return fail("layout.paper: missing");
        if (lmodel == layout->end()) return fail("layout.model: missing");
        if (!LoadView(*paper, "layout.paper", &snap.paper, &why) ||
            !LoadView(*lmodel, "layout.model", &snap.layoutModel, &why))
            return fail(why);
        // Set only once both layout views have been read, so the flag never announces half a
        // layout.
        snap.hasLayout = true;
    }
    if (!RestoreSnapshot(snap, &why)) return fail(why);
    // Recorded only after the restore has succeeded, so a refused file does not disturb the record
    // of the UCS in use.
    UcsAsRead& r = AsRead();
    std::copy(o, o + 3, r.origin);
    std::copy(x, x + 3, r.xAxis);
    std::copy(y, y + 3, r.yAxis);
    // Taken from the live state and not from snap, because the restore may have normalised the
    // axes and SaveUcs compares with the live UCS.
    r.made = CurrentUcs();
    r.valid = true;
    return true;
}

void Save(json& value) {
    const ViewSnapshot s = TakeSnapshot();
    // Replaces whatever value held, so no stale members survive in the section.
    value = json::object();
    value["ucs"] = SaveUcs(s.ucs);
    value["tileMode"] = s.tileMode;
    value["cvport"] = s.cvport;
    value["model"] = SaveView(s.model);
    // Without a layout an explicit null is written, which Load reads as no layout.
    if (s.hasLayout)
        value["layout"] = json{{"paper", SaveView(s.paper)}, {"model", SaveView(s.layoutModel)}};
    else value["layout"] = nullptr;
}

// Registers the section during static initialisation. Reset, Load and Save belong together, since
// they share the record kept by AsRead.
[[maybe_unused]] const bool registered =
    standin::RegisterDrawingSection({"view", &Reset, &Load, &Save});

}  // namespace
