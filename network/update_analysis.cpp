// The overview of the updates an import would make: every model pipe and
// structure is looked for in the drawing; matched items are compared and
// tallied, the others are reported as new or as found elsewhere.
#include <cmath>

#include "host/editor.h"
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

// A pipe that no drawing pipe joins by its ends: new, unless a pipe of that
// name exists with an end elsewhere.
Finding UnmatchedPipe(CivilSession& session, const QlPipe& pipe, PlanPoint a, PlanPoint b) {
    AutoRef<IPipe> found;
    PlanPoint start;
    PlanPoint end;
    if (session.FindPipeByName(pipe.name, found) && ReadPipeEnds(found.get(), start, end)) {
        if (PlanDistance(a, start) > kMovedEnd)
            return {FindingKind::PipeStartMoved, pipe.name, {a.x, a.y, start.x, start.y}};
        if (PlanDistance(b, end) > kMovedEnd)
            return {FindingKind::PipeEndMoved, pipe.name, {b.x, b.y, end.x, end.y}};
    }
    return {FindingKind::PipeNew, pipe.name, {}};
}

void AnalysePipe(CivilSession& session, const QlPipe& pipe, std::vector<Finding>& findings,
                 UsageTally& tally) {
    if (!pipe.usStruct || !pipe.dsStruct) return;
    const PlanPoint a{pipe.usStruct->easting, pipe.usStruct->northing};
    const PlanPoint b{pipe.dsStruct->easting, pipe.dsStruct->northing};
    AutoRef<IPipe> found;
    if (session.FindPipeByEnds(a, b, found)) {
        ComparePipe(pipe, found.get(), findings);
        TallyPipeUsage(tally, found.get(), session.currentNetwork.get());
        return;
    }
    findings.push_back(UnmatchedPipe(session, pipe, a, b));
}

// A structure that no drawing structure stands at: found elsewhere by its
// name, or new. One found by name whose position cannot be read from the
// host cannot be shown as moved; it is reported as new, like one that no
// drawing structure carries the name of.
Finding UnmatchedStructure(CivilSession& session, const QlStruct& structure, PlanPoint p) {
    AutoRef<IStructure> found;
    AutoRef<IPoint> position;
    PlanPoint at;
    if (session.FindStructureByName(structure.name, found) &&
        HostSucceeded(found->StructurePosition(position.put())) &&
        ReadPlanPoint(position.get(), at))
        return {FindingKind::StructureElsewhere, structure.name, {p.x, p.y, at.x, at.y}};
    return {FindingKind::StructureNew, structure.name, {}};
}

void AnalyseStructure(CivilSession& session, const QlStruct& structure,
                      std::vector<Finding>& findings, UsageTally& tally) {
    const PlanPoint p{structure.easting, structure.northing};
    AutoRef<IStructure> found;
    if (session.FindStructureAt(p, found)) {
        CompareStructure(structure, found.get(), findings);
        TallyStructureUsage(tally, found.get(), session.currentNetwork.get());
        return;
    }
    findings.push_back(UnmatchedStructure(session, structure, p));
}

}  // namespace

std::vector<Finding> NetworkImporter::FindUpdates(UsageTally& tally) {
    StartTally(session, tally);

    const int pipeCount = pipes.GetCount();
    const std::u16string meterLabel = msgText(kMsgAnalysisMeter);
    tvedSetStatusBarProgressMeter(meterLabel.c_str(), 0, pipeCount + structs.GetCount());

    std::vector<Finding> findings;
    for (int i = 0; i < pipeCount; ++i) {
        AnalysePipe(session, *pipes.GetAt(i), findings, tally);
        tvedSetStatusBarProgressMeterPos(i);
    }
    for (int j = 0; j < structs.GetCount(); ++j) {
        AnalyseStructure(session, *structs.GetAt(j), findings, tally);
        tvedSetStatusBarProgressMeterPos(pipeCount + j);
    }

    tvedRestoreStatusBar();
    AppendClashFindings(*this, findings);
    return findings;
}

std::int32_t NetworkImporter::AnalyseUpdates(std::vector<std::u16string>& lines,
                                             UsageTally& tally) {
    AppendOverviewLines(FindUpdates(tally), lines);
    return static_cast<std::int32_t>(lines.size());
}
