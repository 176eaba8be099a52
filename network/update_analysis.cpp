// The overview of the updates an import would make: every model pipe and
// structure is looked for in the drawing; matched items are compared and
// tallied, the others are reported as new or as found elsewhere.
#include <cmath>

#include "host/editor.h"
#include "network/network_importer.h"
#include "parts/comparison.h"
#include "shell/format.h"
#include "shell/message_catalog.h"

namespace {

constexpr int kMsgAnalysisMeter = 1201;
constexpr int kMsgStructureNew = 1041;
constexpr int kMsgStructureElsewhere = 1043;
constexpr int kMsgPipeNew = 1051;
constexpr int kMsgPipeStartMoved = 1053;
constexpr int kMsgPipeEndMoved = 1054;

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

}  // namespace

std::int32_t NetworkImporter::AnalyseUpdates(std::vector<std::u16string>& lines,
                                             UsageTally& tally) {
    session.GetNetworkNames(tally.networkNames);
    session.GetPipeStyleNames(tally.pipeStyleNames);
    session.GetStructureStyleNames(tally.structStyleNames);
    tally.networkPipeHits.assign(tally.networkNames.size(), 0);
    tally.networkStructHits.assign(tally.networkNames.size(), 0);
    tally.pipeStyleHits.assign(tally.pipeStyleNames.size(), 0);
    tally.structStyleHits.assign(tally.structStyleNames.size(), 0);

    const int pipeCount = pipes.GetCount();
    const std::u16string meterLabel = msgText(kMsgAnalysisMeter);
    tvedSetStatusBarProgressMeter(meterLabel.c_str(), 0, pipeCount + structs.GetCount());

    for (int i = 0; i < pipeCount; ++i) {
        const QlPipe& pipe = *pipes.GetAt(i);
        if (pipe.usStruct && pipe.dsStruct) {
            const PlanPoint a{pipe.usStruct->easting, pipe.usStruct->northing};
            const PlanPoint b{pipe.dsStruct->easting, pipe.dsStruct->northing};
            AutoRef<IPipe> found;
            if (session.FindPipeByEnds(a, b, found)) {
                ComparePipe(pipe, found.get(), lines);
                TallyPipeUsage(tally, found.get(), session.currentNetwork.get());
            } else {
                // New, unless a pipe of that name exists with an end elsewhere.
                std::u16string line = FormatText(msgText(kMsgPipeNew), {pipe.name});
                PlanPoint start;
                PlanPoint end;
                if (session.FindPipeByName(pipe.name, found) &&
                    ReadPipeEnds(found.get(), start, end)) {
                    if (PlanDistance(a, start) > kMovedEnd)
                        line = FormatText(msgText(kMsgPipeStartMoved),
                                          {pipe.name, a.x, a.y, start.x, start.y});
                    else if (PlanDistance(b, end) > kMovedEnd)
                        line = FormatText(msgText(kMsgPipeEndMoved),
                                          {pipe.name, b.x, b.y, end.x, end.y});
                }
                lines.push_back(std::move(line));
            }
        }
        tvedSetStatusBarProgressMeterPos(i);
    }

    for (int j = 0; j < structs.GetCount(); ++j) {
        const QlStruct& structure = *structs.GetAt(j);
        const PlanPoint p{structure.easting, structure.northing};
        AutoRef<IStructure> found;
        if (session.FindStructureAt(p, found)) {
            CompareStructure(structure, found.get(), lines);
            TallyStructureUsage(tally, found.get(), session.currentNetwork.get());
        } else {
            // A structure found by name whose position cannot be read from
            // the host cannot be shown as moved; it is reported as new, like
            // one that no drawing structure carries the name of.
            PlanPoint at;
            AutoRef<IPoint> position;
            if (session.FindStructureByName(structure.name, found) &&
                HostSucceeded(found->StructurePosition(position.put())) &&
                ReadPlanPoint(position.get(), at))
                lines.push_back(FormatText(msgText(kMsgStructureElsewhere),
                                           {structure.name, p.x, p.y, at.x, at.y}));
            else
                lines.push_back(FormatText(msgText(kMsgStructureNew), {structure.name}));
        }
        tvedSetStatusBarProgressMeterPos(pipeCount + j);
    }

    tvedRestoreStatusBar();
    return static_cast<std::int32_t>(lines.size());
}
