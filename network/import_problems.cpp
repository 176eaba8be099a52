/*
 * Tries the model against the drawing's parts lists and the two part catalogs and collects what
 * would fail as findings. FindImportProblems first settles whether each catalog is there; a
 * missing one gives a single finding with the text of CatalogTriedText and switches off the item
 * checks of its kind. Otherwise CheckPipe and CheckStructure choose a size for each item from each
 * list, with the same functions and the session's chosenSizes. CheckStructureDepth then holds the
 * chosen size against the structure's levels.
 */
#include "network/import_problems.h"

#include <string>
#include <utility>

#include "parts/comparison.h"
#include "parts/level_check.h"
#include "parts/record_size.h"
#include "shell/format.h"
#include "shell/message_catalog.h"
#include "shell/message_ids.h"

namespace {

// A parts list of the drawing with its name.
struct NamedPartsList {
    std::u16string name;
    AutoRef<IPartsList> list;
};

// The drawing's parts lists in collection order; one that cannot be
// fetched or named is left out.
std::vector<NamedPartsList> DrawingPartsLists(const CivilSession& session) {
    std::vector<NamedPartsList> lists;
    // With no lists the item checks still run, but can only report what does not depend on a list:
    // a pipe without a usable section or an invert above the cover.
    if (session.connected <= 0 || !session.partsLists) return lists;
    std::int32_t count = 0;
    if (!HostSucceeded(session.partsLists->ItemCount(&count))) return lists;
    for (std::int32_t i = 0; i < count; ++i) {
        NamedPartsList entry;
        AutoString name;
        // The order of the tests matters: the list must be known to be there before its name is
        // asked for.
        if (!HostSucceeded(session.partsLists->ItemAt(Variant::Int(i), entry.list.put())) ||
            !entry.list || !HostSucceeded(entry.list->ItemName(&name)))
            continue;
        entry.name = std::move(name);
        lists.push_back(std::move(entry));
    }
    return lists;
}

// A tried value with its file and why the file was not taken.
std::u16string CandidateText(const PartCatalog& catalog, const CatalogCandidate& candidate) {
    const std::u16string& name = candidate.valueName;
    const std::u16string& path = candidate.path;
    // A candidate without a recorded refusal is worded as not being a catalog, the same text as
    // for NotCatalog after the switch.
    switch (candidate.refusal.value_or(CatalogRefusal::NotCatalog)) {
    case CatalogRefusal::Unreadable:
        return FormatText(msgText(kMsgCatalogUnreadable), {name, path});
    case CatalogRefusal::NotCatalog: break;
    case CatalogRefusal::OtherUnits:
        // The third value is what the catalog requires, not what the file contains.
        return FormatText(msgText(kMsgCatalogOtherUnits), {name, path, catalog.Units()});
    case CatalogRefusal::OtherDomain:
        return FormatText(msgText(kMsgCatalogOtherDomain), {name, path, catalog.Domain()});
    }
    return FormatText(msgText(kMsgCatalogNotCatalog), {name, path});
}

void AddCatalogFinding(const PartCatalog& catalog, FindingKind kind, std::vector<Finding>& out) {
    out.push_back({kind, catalog.Domain(), {catalog.Units(), CatalogTriedText(catalog)}});
}

std::u16string SizeTextOf(const SizeChoice& choice) {
    // A missing dimension counts as 0: {300} gives SizeText(300, 0), and an empty list gives
    // SizeText(0, 0).
    const double first = choice.dimensions.empty() ? 0 : choice.dimensions[0];
    const double second = choice.dimensions.size() > 1 ? choice.dimensions[1] : 0;
    return SizeText(first, second);
}

void CheckPipe(const QlPipe& pipe, const std::vector<NamedPartsList>& lists,
               const PartCatalog& pipeCatalog, ChosenSizes& chosen, std::vector<Finding>& out) {
    // The section does not depend on the parts list, so this is reported once and the lists are
    // not tried. With three lists the pipe gives one finding, not three.
    if (!IsCircularPipe(pipe) && !IsRectangularPipe(pipe)) {
        out.push_back({FindingKind::PipeNoSection, pipe.name, {double(pipe.shapeCode)}});
        return;
    }
    for (const NamedPartsList& list : lists)
        if (!ChoosePipeSize(pipe, list.list.get(), pipeCatalog, chosen))
            out.push_back({FindingKind::PipeNoSizeInList, pipe.name, {list.name}});
}

// The depth the size chosen from one list cannot take, if any.
void CheckStructureDepth(const QlStruct& structure, const NamedPartsList& list,
                         const SizeChoice& choice, ChosenSizes& chosen, std::vector<Finding>& out) {
    const std::optional<DepthRange> range = chosen.DepthRangeOf(choice.size.get());
    // Without a known range there is nothing to compare, so no finding is made.
    if (!range) return;
    const LevelCheck check = CheckStructureLevels(structure, *range);
    // Other refusals are passed over here; an invert above the cover is reported by
    // CheckStructure, once for the structure and not per list.
    if (check.refusal != LevelRefusal::TooShallow && check.refusal != LevelRefusal::TooDeep) return;
    const FindingKind kind = check.refusal == LevelRefusal::TooShallow
                                 ? FindingKind::StructureTooShallow
                                 : FindingKind::StructureTooDeep;
    out.push_back(
        {kind, structure.name, {list.name, SizeTextOf(choice), check.limit, check.depth}});
}

void CheckStructure(const QlStruct& structure, const std::vector<NamedPartsList>& lists,
                    const PartCatalog& structCatalog, ChosenSizes& chosen,
                    std::vector<Finding>& out) {
    // The default range serves because only InvertAboveCover is read from this result; a refusal
    // for depth is ignored here and tested later with the range of the chosen size.
    const bool invertAboveCover =
        CheckStructureLevels(structure, DepthRange{}).refusal == LevelRefusal::InvertAboveCover;
    for (const NamedPartsList& list : lists) {
        const std::optional<SizeChoice> choice =
            ChooseStructureSize(structure, list.list.get(), structCatalog, chosen);
        // A missing size is reported even when the invert is above the cover, but the depth check
        // is then left out, as the levels themselves are at fault.
        if (!choice)
            out.push_back({FindingKind::StructureNoSizeInList, structure.name, {list.name}});
        else if (!invertAboveCover) CheckStructureDepth(structure, list, *choice, chosen, out);
    }
    // Whatever the size, the host takes no invert above the cover.
    if (invertAboveCover)
        out.push_back({FindingKind::StructureInvertAboveCover,
                       structure.name,
                       {structure.invertLevel, structure.coverLevel}});
}

}  // namespace

// Goes from the general to the particular: no profile, a profile without values, then one entry
// per candidate. The first two texts name the searched key, since there is no file to name.
std::u16string CatalogTriedText(const PartCatalog& catalog) {
    if (!catalog.HasProfile())
        return FormatText(msgText(kMsgCatalogNoProfile), {catalog.SearchedKey()});
    if (catalog.Candidates().empty())
        return FormatText(msgText(kMsgCatalogNoValue), {catalog.SearchedKey()});
    std::u16string text;
    for (const CatalogCandidate& candidate : catalog.Candidates()) {
        std::u16string entry = CandidateText(catalog, candidate);
        // Joins from the left: for a, b and c the text is a, then a joined with b, then that
        // result joined with c. The join message thus sets the separator, and a single candidate
        // stands without one.
        text = text.empty() ? std::move(entry)
                            : FormatText(msgText(kMsgCatalogTriedJoin), {text, entry});
    }
    return text;
}

std::vector<Finding> FindImportProblems(CivilSession& session, const PartCatalog& pipeCatalog,
                                        const PartCatalog& structCatalog, const QlPipeArray& pipes,
                                        const QlStructArray& structs) {
    std::vector<Finding> out;
    bool anyPipe = false;
    // Pipes lacking an end structure do not count, so a model with only such pipes gives no
    // finding about the pipe catalog.
    for (const auto& pipe : pipes) anyPipe = anyPipe || (pipe->usStruct && pipe->dsStruct);
    const bool pipesChecked = anyPipe && !pipeCatalog.CatalogPath().empty();
    // An empty CatalogPath is the sign that no catalog was found. A model without structures needs
    // none and gets no finding for it.
    const bool structuresChecked = !structs.IsEmpty() && !structCatalog.CatalogPath().empty();
    if (anyPipe && !pipesChecked)
        AddCatalogFinding(pipeCatalog, FindingKind::PipeCatalogMissing, out);
    if (!structs.IsEmpty() && !structuresChecked)
        AddCatalogFinding(structCatalog, FindingKind::StructureCatalogMissing, out);

    // Fetched once and shared by both loops, so that pipes and structures are checked against the
    // same lists in the same order.
    const std::vector<NamedPartsList> lists = DrawingPartsLists(session);
    // The same condition as for anyPipe must hold per pipe, as one complete pipe is enough to
    // switch this loop on.
    if (pipesChecked)
        for (const auto& pipe : pipes)
            if (pipe->usStruct && pipe->dsStruct)
                CheckPipe(*pipe, lists, pipeCatalog, session.chosenSizes, out);
    if (structuresChecked)
        for (const auto& structure : structs)
            CheckStructure(*structure, lists, structCatalog, session.chosenSizes, out);
    return out;
}
