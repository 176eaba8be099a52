#include "standin/dialog/dialog_rows.h"

#include <algorithm>

#include "standin/dialog/dialog_runtime.h"

namespace standin::dialog {
namespace {

// The height of a control's line: a drop-down list's template height holds
// its open list, the field itself is one line of text.
int LineHeight(const DialogControl& c) {
    return c.kind() == ControlKind::ComboBox ? std::min(c.source().height, 14) : c.source().height;
}

bool Inside(const DialogControl& c, const DialogControl& group) {
    const RcControl& a = c.source();
    const RcControl& g = group.source();
    return a.x >= g.x && a.y >= g.y && a.x + a.width <= g.x + g.width &&
           a.y + LineHeight(c) <= g.y + g.height;
}

bool LabelsOnly(const DialogRow& row) {
    return !row.heading &&
           std::all_of(row.controls.begin(), row.controls.end(),
                       [](const DialogControl* c) { return c->kind() == ControlKind::Static; });
}

int Top(const DialogRow& row) {
    return (row.heading ? row.heading : row.controls.front())->source().y;
}

}  // namespace

std::vector<DialogRow> VisualRows(const TvUiDialogRuntime& dialog) {
    std::vector<const DialogControl*> fields, groups;
    for (const auto& c : dialog.controls())
        (c->kind() == ControlKind::GroupBox ? groups : fields).push_back(c.get());
    auto byPlace = [](const DialogControl* a, const DialogControl* b) {
        const RcControl &p = a->source(), &q = b->source();
        return p.y != q.y ? p.y < q.y : p.x < q.x;
    };
    std::stable_sort(fields.begin(), fields.end(), byPlace);

    // Controls whose top lies within the first one's line share its row.
    std::vector<DialogRow> rows;
    for (const DialogControl* c : fields) {
        if (!rows.empty()) {
            const DialogControl& first = *rows.back().controls.front();
            if (c->source().y < first.source().y + LineHeight(first)) {
                rows.back().controls.push_back(c);
                continue;
            }
        }
        rows.push_back({nullptr, {c}, 0});
    }
    // A row of labels only names the field right below it.
    for (std::size_t i = 0; i + 1 < rows.size();) {
        const DialogControl& label = *rows[i].controls.front();
        if (LabelsOnly(rows[i]) &&
            Top(rows[i + 1]) <= label.source().y + label.source().height + 2) {
            rows[i].controls.insert(rows[i].controls.end(), rows[i + 1].controls.begin(),
                                    rows[i + 1].controls.end());
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            continue;
        }
        ++i;
    }
    for (DialogRow& row : rows)
        std::stable_sort(row.controls.begin(), row.controls.end(),
                         [](const DialogControl* a, const DialogControl* b) {
                             return a->source().x < b->source().x;
                         });
    // Each group box heads the rows at and below its top.
    for (const DialogControl* g : groups) {
        const auto at = std::find_if(rows.begin(), rows.end(),
                                     [&](const DialogRow& r) { return Top(r) >= g->source().y; });
        rows.insert(at, DialogRow{g, {}, 0});
    }
    for (DialogRow& row : rows) {
        const DialogControl& c = row.heading ? *row.heading : *row.controls.front();
        for (const DialogControl* g : groups)
            if (g != &c && Inside(c, *g)) ++row.depth;
    }
    return rows;
}

}  // namespace standin::dialog
