/*
 * Sorts out of a model the structures and pipes that cannot be placed, and reports each with the
 * file's own names for what is missing. Three passes share one Aside and build on each other:
 * structures without a position or cover level, then pipes lacking values or an end, then
 * structures left without an invert. The passes only mark; SetAsideIncompleteRecords removes the
 * marked records once all of them have run, then sorts the reports.
 */
#include "exchange/record_check.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "shell/format.h"

namespace {

// Offsets from a text record's first line to the lines of its values.
constexpr int kDiameterLine = 6;
constexpr int kUpstreamInvertLine = 18;
constexpr int kDownstreamInvertLine = 25;
struct EndValueLines {
    int cover, easting, northing;
};
constexpr EndValueLines kUpstreamLines{22, 42, 43};
constexpr EndValueLines kDownstreamLines{26, 44, 45};

// Appends one name to a list joined by ", ".
void Name(std::u16string& list, std::u16string_view name) {
    if (!list.empty()) list += u", ";
    list += name;
}

void LineName(std::u16string& list, int line) { Name(list, FormatText(u"%d", {line})); }

std::u16string MissingPipeValues(const QlPipe& pipe, ExchangeFormat format) {
    std::u16string names;
    if (format == ExchangeFormat::LandXml) {
        // One name covers both ends, so it is listed once even when both inverts are missing.
        if (!pipe.given.usInvert || !pipe.given.dsInvert) Name(names, u"Invert");
        if (!pipe.given.diameter) Name(names, pipe.shapeCode == 0 ? u"CircPipe" : u"RectPipe");
        return names;
    }
    if (format == ExchangeFormat::Xml) {
        if (!pipe.given.usInvert) Name(names, u"USIL");
        // A missing downstream invert is reported as Fall only if the upstream invert is there.
        // With the fall given and both inverts missing, USIL alone is named.
        if (!pipe.given.fall || (pipe.given.usInvert && !pipe.given.dsInvert)) Name(names, u"Fall");
        if (!pipe.given.diameter) Name(names, u"Diameter");
        return names;
    }
    if (!pipe.given.diameter) LineName(names, pipe.line + kDiameterLine);
    if (!pipe.given.usInvert) LineName(names, pipe.line + kUpstreamInvertLine);
    if (!pipe.given.dsInvert) LineName(names, pipe.line + kDownstreamInvertLine);
    return names;
}

// A text record gives a new structure's values on the lines of the end
// that first named it.
std::u16string MissingStructValues(const QlStruct& s, ExchangeFormat format, bool upstream) {
    std::u16string names;
    if (format == ExchangeFormat::LandXml) {
        if (!s.given.easting || !s.given.northing) Name(names, u"Center");
        if (!s.given.coverLevel) Name(names, u"elevRim");
        return names;
    }
    if (format == ExchangeFormat::Xml) {
        if (!s.given.easting) Name(names, u"Easting");
        if (!s.given.northing) Name(names, u"Northing");
        if (!s.given.coverLevel) Name(names, u"CoverLevel");
        return names;
    }
    const EndValueLines& lines = upstream ? kUpstreamLines : kDownstreamLines;
    if (!s.given.coverLevel) LineName(names, s.line + lines.cover);
    if (!s.given.easting) LineName(names, s.line + lines.easting);
    if (!s.given.northing) LineName(names, s.line + lines.northing);
    return names;
}

// The invert level is not tested here, because SetAsideStructuresWithoutInvert can still work it
// out from the pipes.
bool PlacedWithout(const QlStruct& s) {
    return !s.given.easting || !s.given.northing || !s.given.coverLevel;
}

bool PlacedWithout(const QlPipe& p) {
    return !p.given.usInvert || !p.given.dsInvert || !p.given.diameter;
}

// A size given that no part comes near (or not finite).
bool SizeBeyondParts(const QlPipe& p) { return !(p.diameter <= kLargestUsablePipeSizeMm); }

std::u16string SizeName(const QlPipe& pipe, ExchangeFormat format) {
    if (format == ExchangeFormat::Xml) return u"Diameter";
    std::u16string names;
    LineName(names, pipe.line + kDiameterLine);
    return names;
}

// Whether the end that first named each structure is an upstream end.
std::unordered_map<const QlStruct*, bool> FirstNamedUpstream(const QlPipeArray& pipes) {
    // emplace keeps the first entry for a structure, so the order of the pipes decides, and within
    // one pipe the upstream end goes before the downstream end.
    std::unordered_map<const QlStruct*, bool> upstream;
    for (const auto& p : pipes) {
        if (p->usStruct) upstream.emplace(p->usStruct, true);
        if (p->dsStruct) upstream.emplace(p->dsStruct, false);
    }
    return upstream;
}

// The sets hold plain pointers into the model and are valid only until the records are removed.
// The reports own their strings and outlive the removal.
struct Aside {
    std::unordered_set<const QlStruct*> structs;
    std::unordered_set<const QlPipe*> pipes;
    std::vector<IncompleteRecord> records;
};

void SetAsideStructures(const ExchangeModel& model, ExchangeFormat format, Aside& aside) {
    const auto upstream = FirstNamedUpstream(model.pipes);
    for (const auto& s : model.structs) {
        if (!PlacedWithout(*s)) continue;
        auto side = upstream.find(s.get());
        // A structure that no pipe names has no entry and is reported with the upstream lines.
        const bool up = side == upstream.end() || side->second;
        aside.structs.insert(s.get());
        aside.records.push_back({IncompleteKind::StructureValues, s->line, s->name,
                                 MissingStructValues(*s, format, up)});
    }
}

// Needs the structures already set aside by SetAsideStructures. A pipe gets at most one report,
// for the first reason that applies: missing values, then size, then a lost end.
void SetAsidePipes(const ExchangeModel& model, ExchangeFormat format, Aside& aside) {
    for (const auto& p : model.pipes) {
        if (PlacedWithout(*p)) {
            aside.pipes.insert(p.get());
            aside.records.push_back(
                {IncompleteKind::PipeValues, p->line, p->name, MissingPipeValues(*p, format)});
            continue;
        }
        // Tested after the missing values, so the diameter compared here is one that was given.
        // The negated comparison also catches a NaN, for which every ordered comparison is false.
        if (SizeBeyondParts(*p)) {
            aside.pipes.insert(p.get());
            aside.records.push_back(
                {IncompleteKind::PipeSize, p->line, p->name, SizeName(*p, format)});
            continue;
        }
        for (const QlStruct* end : {p->usStruct, p->dsStruct}) {
            if (end && aside.structs.count(end)) {
                aside.pipes.insert(p.get());
                aside.records.push_back({IncompleteKind::PipeEnd, p->line, p->name, end->name});
                // One lost end is enough: if both structures are set aside, the report names the
                // upstream one.
                break;
            }
        }
    }
}

// The invert level of each structure that keeps a pipe becomes the lowest
// of the kept pipes' inverts at it; a structure without one is set aside.
void SetAsideStructuresWithoutInvert(ExchangeModel& model, Aside& aside) {
    // Kept pipes with inverts of 12.40 and 12.15 at a structure leave 12.15 here.
    std::unordered_map<QlStruct*, double> lowest;
    auto reach = [&](QlStruct* s, double invert) {
        auto [it, added] = lowest.emplace(s, invert);
        if (!added) it->second = std::min(it->second, invert);
    };
    for (const auto& p : model.pipes) {
        if (aside.pipes.count(p.get())) continue;
        if (p->usStruct) reach(p->usStruct, p->usInvert);
        if (p->dsStruct) reach(p->dsStruct, p->dsInvert);
    }
    // Replaces a level that the structure may already hold. No structure set aside earlier can
    // turn up here, since SetAsidePipes has taken out the pipes that end at one.
    for (const auto& [s, invert] : lowest) {
        s->invertLevel = invert;
        s->given.invertLevel = true;
    }
    for (const auto& s : model.structs) {
        // A structure whose invert was already marked as given stays, even without a kept pipe,
        // and keeps the level it came with.
        if (aside.structs.count(s.get()) || s->given.invertLevel) continue;
        // No pipe has to be checked again after this: a structure that reaches this point has no
        // kept pipe, or the loop above would have given it an invert.
        aside.structs.insert(s.get());
        aside.records.push_back({IncompleteKind::StructureInvert, s->line, s->name, {}});
    }
}

}  // namespace

std::vector<IncompleteRecord> SetAsideIncompleteRecords(ExchangeModel& model,
                                                        ExchangeFormat format) {
    Aside aside;
    SetAsideStructures(model, format, aside);
    SetAsidePipes(model, format, aside);
    SetAsideStructuresWithoutInvert(model, aside);

    // The names are collected before the removal, while the pointers still lead to structures of
    // the model. Clashes refer to a structure by name, so they are matched by name and not by
    // pointer.
    std::unordered_set<std::u16string> asideNames;
    for (const QlStruct* s : aside.structs) asideNames.insert(s->name);
    std::erase_if(model.repeatedStructs,
                  [&](const QlClash& c) { return asideNames.count(c.item) != 0; });
    // From here on the pointers in aside are only compared with addresses, not followed.
    model.pipes.RemoveIf([&](const QlPipe& p) { return aside.pipes.count(&p) != 0; });
    model.structs.RemoveIf([&](const QlStruct& s) { return aside.structs.count(&s) != 0; });

    // File order; records whose line is unknown come last.
    std::stable_sort(aside.records.begin(), aside.records.end(),
                     [](const IncompleteRecord& a, const IncompleteRecord& b) {
                         // A line of 0 becomes the largest unsigned value and so sorts last. On
                         // equal lines the stable sort keeps the order of the passes, which puts a
                         // structure's missing values ahead of a pipe's report.
                         const unsigned la = a.line > 0 ? unsigned(a.line) : ~0u;
                         const unsigned lb = b.line > 0 ? unsigned(b.line) : ~0u;
                         return la < lb;
                     });
    return aside.records;
}
