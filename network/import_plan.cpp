// Making the plan: every file item is matched with the drawing by the one
// rule of drawing_match.h, given the name and the size it will get, and
// compared; then what the import cannot do, the file's own clashes, the
// target's items the file lacks and the items that get a smaller size.
#include "network/import_plan.h"

#include <cmath>
#include <iterator>
#include <set>
#include <unordered_map>

#include "exchange/record_clashes.h"
#include "host/editor.h"
#include "network/clash_report.h"
#include "network/drawing_match.h"
#include "network/import_problems.h"
#include "parts/comparison.h"
#include "parts/record_size.h"
#include "shell/message_catalog.h"
#include "shell/message_ids.h"

namespace {

// A pipe found by name whose end lies further than this (plan distance) from
// the model's structure has moved.
constexpr double kMovedEnd = 0.0001;
// A chosen dimension this much (mm) below the wanted one is smaller.
constexpr double kSmallerBy = 0.001;

double PlanDistance(PlanPoint a, PlanPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Start and end of a drawing pipe; false unless all six reads succeed.
bool ReadPipeEnds(IPipe* pipe, PlanPoint& start, PlanPoint& end) {
    AutoRef<IPoint> startPoint;
    AutoRef<IPoint> endPoint;
    if (!HostSucceeded(pipe->PipeStartPoint(startPoint.put())) ||
        !HostSucceeded(pipe->PipeEndPoint(endPoint.put())))
        return false;
    return ReadPlanPoint(startPoint.get(), start) && ReadPlanPoint(endPoint.get(), end);
}

std::u16string ItemName(IPipe* pipe) {
    AutoString name;
    if (!pipe || !HostSucceeded(pipe->PipeName(&name))) return {};
    return name;
}

std::u16string ItemName(IStructure* structure) {
    AutoString name;
    if (!structure || !HostSucceeded(structure->StructureName(&name))) return {};
    return name;
}

void StartTally(CivilSession& session, UsageTally& tally) {
    session.GetNetworkNames(tally.networkNames);
    session.GetPipeStyleNames(tally.pipeStyleNames);
    session.GetStructureStyleNames(tally.structStyleNames);
    tally.networkPipeHits.assign(tally.networkNames.size(), 0);
    tally.networkStructHits.assign(tally.networkNames.size(), 0);
    tally.pipeStyleHits.assign(tally.pipeStyleNames.size(), 0);
    tally.structStyleHits.assign(tally.structStyleNames.size(), 0);
}

// The name a matched pipe keeps or gets: one found between its structures
// keeps its drawing name when that ends with the file's number (the
// overview takes the two as one name); every other pipe is named as a new
// one would be.
std::u16string PlannedPipeName(const QlPipe& record, MatchedBy matchedBy,
                               const std::u16string& drawingName, const std::u16string& prefix) {
    if (matchedBy == MatchedBy::Position && !drawingName.empty() &&
        NameEndsWithNumber(drawingName, record.name))
        return drawingName;
    return prefix + record.name;
}

// The dimensions the file wants of a record, one per compared field.
std::vector<double> Wanted(const QlStruct& record) {
    if (IsBoxStructure(record)) return {record.diameter, record.width};
    return {record.diameter};
}
std::vector<double> Wanted(const QlPipe& record) {
    if (IsRectangularPipe(record)) return {record.diameter, record.height};
    return {record.diameter};
}

template <class Planned>
void SetAction(Planned& planned, const std::optional<SizeChoice>& choice) {
    planned.wantedSize = Wanted(*planned.record);
    if (!choice) {
        planned.action = PlannedAction::NotImported;
        return;
    }
    planned.chosenSize = choice->dimensions;
    planned.action = planned.item ? PlannedAction::Update : PlannedAction::Create;
}

// Whether the chosen size is smaller than wanted in some dimension.
template <class Planned>
bool GetsSmallerSize(const Planned& planned) {
    for (std::size_t i = 0; i < planned.chosenSize.size() && i < planned.wantedSize.size(); ++i)
        if (planned.chosenSize[i] < planned.wantedSize[i] - kSmallerBy) return true;
    return false;
}

std::u16string SizeTextOf(const std::vector<double>& dims) {
    return SizeText(dims.empty() ? 0 : dims[0], dims.size() > 1 ? dims[1] : 0);
}

PlannedStructure PlanStructure(CivilSession& session, const QlStruct& record,
                               const std::u16string& lookIn, const PartCatalog& catalog) {
    PlannedStructure planned;
    planned.record = &record;
    planned.name = record.name;
    StructureMatch match = MatchStructure(session, record, lookIn);
    planned.matchedBy = match.matchedBy;
    if (match.found) {
        planned.item = std::move(match.found->item);
        planned.network = std::move(match.found->network);
        planned.drawingName = ItemName(planned.item.get());
    }
    SetAction(planned, ChooseStructureSize(record, session.selectedPartsList.get(), catalog,
                                           session.chosenSizes));
    return planned;
}

PlannedPipe PlanPipe(CivilSession& session, const QlPipe& record, const std::u16string& lookIn,
                     const std::u16string& prefix, const PartCatalog& catalog) {
    PlannedPipe planned;
    planned.record = &record;
    PipeMatch match = MatchPipe(session, record, prefix, lookIn);
    planned.matchedBy = match.matchedBy;
    if (match.found) {
        planned.item = std::move(match.found->item);
        planned.network = std::move(match.found->network);
        planned.drawingName = ItemName(planned.item.get());
    }
    planned.name = PlannedPipeName(record, planned.matchedBy, planned.drawingName, prefix);
    SetAction(planned, ChoosePipeSize(record, session.selectedPartsList.get(), catalog,
                                      session.chosenSizes));
    return planned;
}

// A pipe found by name: reported by the end that moved. One whose ends
// cannot be read is reported as new; one whose ends both agree is compared
// like a pipe found by its ends.
void ComparePipeFoundByName(const PlannedPipe& planned, std::vector<Finding>& findings) {
    const QlPipe& pipe = *planned.record;
    const PlanPoint a{pipe.usStruct->easting, pipe.usStruct->northing};
    const PlanPoint b{pipe.dsStruct->easting, pipe.dsStruct->northing};
    PlanPoint start;
    PlanPoint end;
    if (!ReadPipeEnds(planned.item.get(), start, end))
        findings.push_back({FindingKind::PipeNew, pipe.name, {}});
    else if (PlanDistance(a, start) > kMovedEnd)
        findings.push_back({FindingKind::PipeStartMoved, pipe.name, {a.x, a.y, start.x, start.y}});
    else if (PlanDistance(b, end) > kMovedEnd)
        findings.push_back({FindingKind::PipeEndMoved, pipe.name, {b.x, b.y, end.x, end.y}});
    else ComparePipe(pipe, planned.item.get(), findings);
    if (planned.name != planned.drawingName && !planned.drawingName.empty())
        findings.push_back(
            {FindingKind::PipeNameRenamed, pipe.name, {planned.drawingName, planned.name}});
}

void ComparePlannedPipe(const PlannedPipe& planned, const std::u16string& lookIn,
                        std::vector<Finding>& findings) {
    const QlPipe& pipe = *planned.record;
    // Without both end structures a pipe has no place: the file check names it.
    if (!pipe.usStruct || !pipe.dsStruct) return;
    switch (planned.matchedBy) {
    case MatchedBy::None: findings.push_back({FindingKind::PipeNew, pipe.name, {}}); return;
    case MatchedBy::Position: {
        // The comparison names the file's number as the new name; the plan
        // may give the prefix with it.
        const std::size_t first = findings.size();
        ComparePipe(pipe, planned.item.get(), findings);
        for (std::size_t i = first; i < findings.size(); ++i)
            if (findings[i].kind == FindingKind::PipeRenamed && findings[i].values.size() == 2)
                findings[i].values[1] = planned.name;
        break;
    }
    case MatchedBy::PrefixedName:
    case MatchedBy::Name: ComparePipeFoundByName(planned, findings); break;
    }
    if (planned.network != lookIn)
        findings.push_back({FindingKind::PipeInOtherNetwork, pipe.name, {planned.network}});
}

// A structure found by name stands elsewhere. One whose position cannot be
// read from the host cannot be shown as moved; it is reported as new.
Finding StructureFoundByName(const QlStruct& structure, IStructure* found) {
    AutoRef<IPoint> position;
    PlanPoint at;
    if (HostSucceeded(found->StructurePosition(position.put())) &&
        ReadPlanPoint(position.get(), at))
        return {FindingKind::StructureElsewhere,
                structure.name,
                {structure.easting, structure.northing, at.x, at.y}};
    return {FindingKind::StructureNew, structure.name, {}};
}

void ComparePlannedStructure(const PlannedStructure& planned, const std::u16string& lookIn,
                             std::vector<Finding>& findings) {
    const QlStruct& structure = *planned.record;
    switch (planned.matchedBy) {
    case MatchedBy::None:
        findings.push_back({FindingKind::StructureNew, structure.name, {}});
        return;
    case MatchedBy::Position: CompareStructure(structure, planned.item.get(), findings); break;
    case MatchedBy::PrefixedName:
    case MatchedBy::Name:
        findings.push_back(StructureFoundByName(structure, planned.item.get()));
        break;
    }
    if (planned.network != lookIn)
        findings.push_back(
            {FindingKind::StructureInOtherNetwork, structure.name, {planned.network}});
}

// The drawing names of the planned items matched in the target.
template <class Planned>
std::set<std::u16string> MatchedNames(const std::vector<Planned>& planned,
                                      const std::u16string& lookIn) {
    std::set<std::u16string> names;
    for (const Planned& p : planned)
        if (p.item && p.network == lookIn) names.insert(p.drawingName);
    return names;
}

void AppendOwnFindings(const ImportPlan& plan, const std::u16string& lookIn,
                       std::vector<Finding>& findings) {
    for (const DrawingItem& item : plan.notInFile)
        findings.push_back({item.kind == ItemKind::Pipe ? FindingKind::PipeNotInFile
                                                        : FindingKind::StructureNotInFile,
                            item.name,
                            {lookIn}});
    for (const PlannedPipe& p : plan.pipes)
        if (GetsSmallerSize(p))
            findings.push_back({FindingKind::PipeSmallerSize,
                                p.record->name,
                                {SizeTextOf(p.wantedSize), SizeTextOf(p.chosenSize)}});
    for (const PlannedStructure& s : plan.structures)
        if (GetsSmallerSize(s))
            findings.push_back({FindingKind::StructureSmallerSize,
                                s.record->name,
                                {SizeTextOf(s.wantedSize), SizeTextOf(s.chosenSize)}});
}

// A record that matches nothing in the drawing but clashes with an earlier
// record of the file becomes the earlier record's item, as the overview's
// clash lines say.
// The plan's items by the line of their records; lines that are 0 (not
// known) or shared are left out.
template <class Planned>
std::unordered_map<int, std::size_t> ByLine(const std::vector<Planned>& planned) {
    std::unordered_map<int, std::size_t> index;
    index.reserve(planned.size());
    for (std::size_t i = 0; i < planned.size(); ++i)
        if (const int line = planned[i].record->line; line != 0) index.emplace(line, i);
    return index;
}

template <class Planned>
void MergeClashing(std::vector<Planned>& planned,
                   const std::unordered_map<int, std::size_t>& byLine, int line, int earlierLine) {
    const auto later = byLine.find(line);
    const auto earlier = byLine.find(earlierLine);
    if (later == byLine.end() || earlier == byLine.end() || later->second <= earlier->second)
        return;
    Planned& p = planned[later->second];
    if (p.item || p.mergedInto) return;
    p.mergedInto = planned[earlier->second].mergedInto.value_or(earlier->second);
    if (p.action == PlannedAction::Create) p.action = PlannedAction::Update;
}

void MergeClashes(ImportPlan& plan) {
    if (plan.clashes.empty()) return;
    const auto pipesByLine = ByLine(plan.pipes);
    const auto structuresByLine = ByLine(plan.structures);
    for (const QlClash& c : plan.clashes) {
        if (c.kind == QlClashKind::PipeNumber || c.kind == QlClashKind::PipeEnds)
            MergeClashing(plan.pipes, pipesByLine, c.line, c.earlierLine);
        else if (c.kind == QlClashKind::StructurePosition)
            MergeClashing(plan.structures, structuresByLine, c.line, c.earlierLine);
    }
}

// Why OK can do nothing with the plan, when no item can be placed.
void CheckSomethingPlaced(ImportPlan& plan, const ImportCatalogs& catalogs) {
    for (const PlannedStructure& s : plan.structures)
        if (s.action != PlannedAction::NotImported) return;
    for (const PlannedPipe& p : plan.pipes)
        if (p.action != PlannedAction::NotImported) return;
    plan.refusal = catalogs.pipes.CatalogPath().empty() && catalogs.structures.CatalogPath().empty()
                       ? kMsgNothingPlacedNoCatalog
                       : kMsgNothingPlacedNoSize;
    plan.refusalArgument = plan.choices.partsList;
}

}  // namespace

UsageTally TallyDrawingUsage(CivilSession& session, const ExchangeModel& model) {
    UsageTally tally;
    StartTally(session, tally);
    for (const auto& pipe : model.pipes) {
        if (!pipe->usStruct || !pipe->dsStruct) continue;
        if (auto found = session.PipeJoining({pipe->usStruct->easting, pipe->usStruct->northing},
                                             {pipe->dsStruct->easting, pipe->dsStruct->northing}))
            TallyPipeUsage(tally, found->item.get(), found->networkObject.get());
    }
    for (const auto& structure : model.structs)
        if (auto found = session.StructureStandingAt({structure->easting, structure->northing}))
            TallyStructureUsage(tally, found->item.get(), found->networkObject.get());
    return tally;
}

ImportPlan MakeImportPlan(CivilSession& session, const ExchangeModel& model,
                          const ImportCatalogs& catalogs, const ImportChoices& choices,
                          const std::vector<std::u16string>& networkNames, PlanProgress progress) {
    ImportPlan plan;
    plan.choices = choices;
    plan.target = TargetNetworkName(choices);
    plan.prefix = choices.pipePrefix.empty() ? std::u16string() : choices.pipePrefix + u' ';

    // The choices are checked first; the network check selects the chosen one.
    plan.refusal = ValidateImportChoices(
        choices, networkNames,
        [&session](const std::u16string& name) { return session.OpenNetwork(name).has_value(); });
    if (!choices.pipeStyle.empty()) session.SelectPipeStyle(choices.pipeStyle);
    if (!choices.structureStyle.empty()) session.SelectStructureStyle(choices.structureStyle);
    if (!choices.partsList.empty()) session.SelectPartsList(choices.partsList);
    if (!plan.refusal && !session.selectedPartsList) plan.refusal = kMsgNoPartsList;

    // Names are looked for in the existing network chosen, by its name now.
    std::optional<NetworkContents> existing;
    if (choices.target == TargetNetwork::Existing && !choices.existingNetworkName.empty())
        existing = session.OpenNetwork(choices.existingNetworkName);
    plan.targetExists = existing.has_value();
    const std::u16string lookIn = plan.targetExists ? choices.existingNetworkName : u"";

    const int pipeCount = model.pipes.GetCount();
    const int structCount = model.structs.GetCount();
    const bool meter = progress == PlanProgress::Shown;
    if (meter)
        tvedSetStatusBarProgressMeter(msgText(kMsgAnalysisMeter).c_str(), 0,
                                      pipeCount + structCount);
    int done = 0;
    for (const auto& pipe : model.pipes) {
        if (pipe->usStruct && pipe->dsStruct)
            plan.pipes.push_back(PlanPipe(session, *pipe, lookIn, plan.prefix, catalogs.pipes));
        else
            plan.pipes.push_back(PlannedPipe{pipe.get(),
                                             MatchedBy::None,
                                             {},
                                             {},
                                             {},
                                             plan.prefix + pipe->name,
                                             PlannedAction::NotImported,
                                             {},
                                             {},
                                             {}});
        if (meter) tvedSetStatusBarProgressMeterPos(done++);
    }
    for (const auto& structure : model.structs) {
        plan.structures.push_back(PlanStructure(session, *structure, lookIn, catalogs.structures));
        if (meter) tvedSetStatusBarProgressMeterPos(done++);
    }
    if (meter) tvedRestoreStatusBar();

    plan.clashes = FindClashes(model);
    MergeClashes(plan);
    for (const PlannedPipe& p : plan.pipes) ComparePlannedPipe(p, lookIn, plan.overview);
    for (const PlannedStructure& s : plan.structures)
        ComparePlannedStructure(s, lookIn, plan.overview);
    std::vector<Finding> problems = FindImportProblems(session, catalogs.pipes, catalogs.structures,
                                                       model.pipes, model.structs);
    plan.overview.insert(plan.overview.end(), std::make_move_iterator(problems.begin()),
                         std::make_move_iterator(problems.end()));
    AppendClashFindings(plan.clashes, plan.overview);

    if (existing) {
        AppendItemsNamedOtherwise(*existing, MatchedNames(plan.structures, lookIn),
                                  MatchedNames(plan.pipes, lookIn), plan.notInFile);
    }
    AppendOwnFindings(plan, lookIn, plan.overview);
    if (!plan.refusal) CheckSomethingPlaced(plan, catalogs);
    return plan;
}

std::vector<std::u16string> OverviewLines(const ImportPlan& plan) {
    std::vector<std::u16string> lines;
    AppendOverviewLines(plan.overview, lines);
    return lines;
}
