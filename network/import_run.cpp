// The import run: every model structure, then every pipe, is placed into
// the target network, reusing the drawing item that already represents it;
// then the import log is written and the view framed on the structures.
#include <algorithm>

#include "host/editor.h"
#include "host/files.h"
#include "network/clash_report.h"
#include "network/frame_view.h"
#include "network/network_importer.h"
#include "parts/placement.h"
#include "parts/reporting.h"
#include "shell/format.h"
#include "shell/host_file.h"
#include "shell/import_log.h"
#include "shell/message_catalog.h"
#include "shell/message_ids.h"

namespace {

// Share of the framed rectangle's size added as a margin on each side.
constexpr double kFrameMargin = 0.05;

void WriteImportLog() {
    HostFile file(kImportLogFileName, TvFileMode::WriteText);
    if (!file.IsOpen()) return;  // a log that cannot be written is skipped silently
    for (const std::u16string& line : ImportLog()) file.WriteWide(line);
}

void FrameStructures(const QlStructArray& structs) {
    if (structs.IsEmpty()) return;
    const QlStruct& first = *structs.GetAt(0);
    double minX = first.easting, maxX = first.easting;
    double minY = first.northing, maxY = first.northing;
    for (const auto& s : structs) {
        minX = std::min(minX, s->easting);
        maxX = std::max(maxX, s->easting);
        minY = std::min(minY, s->northing);
        maxY = std::max(maxY, s->northing);
    }
    const double mx = (maxX - minX) * kFrameMargin;
    const double my = (maxY - minY) * kFrameMargin;
    FrameView(minX - mx, minY - my, maxX + mx, maxY + my);
}

}  // namespace

std::int32_t NetworkImporter::RunImport() {
    ImportLog().clear();
    LogClashes(*this);

    const int structCount = structs.GetCount();
    tvedSetStatusBarProgressMeter(FormatText(msgText(kMsgStructureMeter), {structCount}).c_str(),
                                  0, structCount);
    AutoRef<IStructure> structure;
    for (int i = 0; i < structCount; ++i) {
        structure.reset();
        const QlStruct& record = *structs.GetAt(i);
        // The searches run before the target is selected: a structure found
        // by position may lie in any network, one found by name lies in the
        // network where the position search stopped.
        if (!session.FindStructureAt({record.easting, record.northing}, structure) &&
            !session.FindStructureInCurrentNetwork(record.name, structure))
            structure.reset();
        // Without the target network there is no collection to place into,
        // and nothing may go to another network: the item is reported.
        if (session.SelectNetworkByName(networkName))
            PlaceStructure(record, session, structCatalog, structure.get());
        else
            ReportOnConsoleAndLog(kMsgTargetNetworkMissing, {record.name, networkName});
        tvedSetStatusBarProgressMeterPos(i);
    }
    tvedRestoreStatusBar();

    const int pipeCount = pipes.GetCount();
    tvedSetStatusBarProgressMeter(FormatText(msgText(kMsgPipeMeter), {pipeCount}).c_str(), 0,
                                  pipeCount);
    AutoRef<IPipe> pipe;
    for (int j = 0; j < pipeCount; ++j) {
        pipe.reset();
        QlPipe& record = *pipes.GetAt(j);
        if (record.usStruct && record.dsStruct) {
            const PlanPoint a{record.usStruct->easting, record.usStruct->northing};
            const PlanPoint b{record.dsStruct->easting, record.dsStruct->northing};
            // A pipe joined by its ends keeps the model name; any other pipe
            // gets the prefix, and the model record keeps the prefixed name.
            if (!session.FindPipeByEnds(a, b, pipe)) {
                record.name = pipePrefix + record.name;
                if (!session.FindPipeInCurrentNetwork(record.name, pipe)) pipe.reset();
            }
            if (session.SelectNetworkByName(networkName))
                PlacePipe(record, session, pipeCatalog, pipe.get());
            else
                ReportOnConsoleAndLog(kMsgTargetNetworkMissing, {record.name, networkName});
        }
        tvedSetStatusBarProgressMeterPos(j);
    }
    tvedRestoreStatusBar();

    WriteImportLog();
    FrameStructures(structs);
    return 1;
}
