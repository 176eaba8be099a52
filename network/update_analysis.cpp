// The overview of the updates an import would make: every model pipe and
// structure is looked for in the drawing as the import looks for it;
// matched items are compared and tallied, the others are reported as new or
// as found elsewhere; then what the import cannot do.
#include <cmath>
#include <iterator>

#include "host/editor.h"
#include "network/drawing_match.h"
#include "network/import_problems.h"
#include "network/clash_report.h"
#include "network/network_importer.h"
#include "parts/comparison.h"
#include "shell/message_catalog.h"
#include "shell/message_ids.h"

namespace {

// A pipe found by name whose end lies further than this (plan distance) from
// the model's structure has moved.
constexpr double kMovedEnd = 0.0001;

double PlanDistance(PlanPoint a, PlanPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Start and end of a drawing pipe; false unless all six reads succeed.
bool ReadPipeEnds(IPipe* pipe, PlanPoint& start, PlanPoint& end) {
    AutoRef<IPoint> startPoint;
    AutoRef<IPoint> endPoint;
    if (!HostSucceeded(pipe->PipeStartPoint(startPoint.put())) || !HostSucceeded(pipe->PipeEndPoint(endPoint.put())))
        return false;
    return ReadPlanPoint(startPoint.get(), start) && ReadPlanPoint(endPoint.get(), end);
}

// The drawing's network and style names, each with a zero count.
void StartTally(CivilSession& session, UsageTally& tally) {
    session.GetNetworkNames(tally.networkNames);
    session.GetPipeStyleNames(tally.pipeStyleNames);
    session.GetStructureStyleNames(tally.structStyleNames);
    tally.networkPipeHits.assign(tally.networkNames.size(), 0);
    tally.networkStructHits.assign(tally.networkNames.size(), 0);
    tally.pipeStyleHits.assign(tally.pipeStyleNames.size(), 0);
    tally.structStyleHits.assign(tally.structStyleNames.size(), 0);
}

// A pipe found by name: reported by the end that moved. One whose ends
// cannot be read is reported as new; one whose ends both agree (its two
// structures lie too close together to be matched by the ends) is compared
// like a pipe found by its ends.
void AnalysePipeFoundByName(const QlPipe& pipe, IPipe* found, PlanPoint a, PlanPoint b,
                            std::vector<Finding>& findings) {
    PlanPoint start;
    PlanPoint end;
    if (!ReadPipeEnds(found, start, end)) {
        findings.push_back({FindingKind::PipeNew, pipe.name, {}});
        return;
    }
    if (PlanDistance(a, start) > kMovedEnd) {
        findings.push_back({FindingKind::PipeStartMoved, pipe.name, {a.x, a.y, start.x, start.y}});
        return;
    }
    if (PlanDistance(b, end) > kMovedEnd) {
        findings.push_back({FindingKind::PipeEndMoved, pipe.name, {b.x, b.y, end.x, end.y}});
        return;
    }
    ComparePipe(pipe, found, findings);
}

void AnalysePipe(CivilSession& session, const QlPipe& pipe, const std::u16string& prefix,
                 std::vector<Finding>& findings, UsageTally& tally) {
    if (!pipe.usStruct || !pipe.dsStruct) return;
    const PipeMatch match = MatchPipe(session, pipe, prefix);
    switch (match.foundBy) {
    case PipeFoundBy::None: findings.push_back({FindingKind::PipeNew, pipe.name, {}}); return;
    case PipeFoundBy::Ends:
        ComparePipe(pipe, match.pipe.get(), findings);
        TallyPipeUsage(tally, match.pipe.get(), session.currentNetwork.get());
        return;
    case PipeFoundBy::PrefixedName:
    case PipeFoundBy::PlainName:
        AnalysePipeFoundByName(pipe, match.pipe.get(),
                               {pipe.usStruct->easting, pipe.usStruct->northing},
                               {pipe.dsStruct->easting, pipe.dsStruct->northing}, findings);
        return;
    }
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

void AnalyseStructure(CivilSession& session, const QlStruct& structure,
                      std::vector<Finding>& findings, UsageTally& tally) {
    const StructureMatch match = MatchStructure(session, structure);
    switch (match.foundBy) {
    case StructureFoundBy::None:
        findings.push_back({FindingKind::StructureNew, structure.name, {}});
        return;
    case StructureFoundBy::Position:
        CompareStructure(structure, match.structure.get(), findings);
        TallyStructureUsage(tally, match.structure.get(), session.currentNetwork.get());
        return;
    case StructureFoundBy::Name:
        findings.push_back(StructureFoundByName(structure, match.structure.get()));
        return;
    }
}

}  // namespace

std::vector<Finding> NetworkImporter::FindUpdates(UsageTally& tally) {
    StartTally(session, tally);

    const int pipeCount = pipes.GetCount();
    const std::u16string meterLabel = msgText(kMsgAnalysisMeter);
    tvedSetStatusBarProgressMeter(meterLabel.c_str(), 0, pipeCount + structs.GetCount());

    // Names are matched with the prefix the dialog proposes from the file.
    const std::u16string prefix = ProposedPipePrefix(pipePrefix);
    std::vector<Finding> findings;
    for (int i = 0; i < pipeCount; ++i) {
        AnalysePipe(session, *pipes.GetAt(i), prefix, findings, tally);
        tvedSetStatusBarProgressMeterPos(i);
    }
    for (int j = 0; j < structs.GetCount(); ++j) {
        AnalyseStructure(session, *structs.GetAt(j), findings, tally);
        tvedSetStatusBarProgressMeterPos(pipeCount + j);
    }

    tvedRestoreStatusBar();

    // What the import cannot do comes after every other finding.
    std::vector<Finding> problems =
        FindImportProblems(session, pipeCatalog, structCatalog, pipes, structs);
    findings.insert(findings.end(), std::make_move_iterator(problems.begin()),
                    std::make_move_iterator(problems.end()));
    AppendClashFindings(*this, findings);
    return findings;
}

std::int32_t NetworkImporter::AnalyseUpdates(std::vector<std::u16string>& lines,
                                             UsageTally& tally) {
    importRecord.overview = FindUpdates(tally);
    AppendOverviewLines(importRecord.overview, lines);
    return static_cast<std::int32_t>(lines.size());
}
