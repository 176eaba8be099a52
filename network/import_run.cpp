// The import run: every model structure, then every pipe, is placed into
// the target network, reusing the drawing item that already represents it;
// what became of each is recorded, the log file and the report are written,
// and the view is framed on the structures.
#include <algorithm>
#include <utility>

#include "host/editor.h"
#include "network/clash_report.h"
#include "network/drawing_match.h"
#include "network/frame_view.h"
#include "network/import_output.h"
#include "network/network_importer.h"
#include "parts/placement.h"
#include "parts/reporting.h"
#include "shell/format.h"
#include "shell/import_log.h"
#include "shell/message_catalog.h"
#include "shell/message_ids.h"

namespace {

// Share of the framed rectangle's size added as a margin on each side.
constexpr double kFrameMargin = 0.05;

// Codes of the command result the run leaves, added together.
constexpr std::int16_t kResultItemsNotImported = 1;
constexpr std::int16_t kResultFilesNotWritten = 2;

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

// Name of the session's current network; empty when there is none or it
// cannot be read.
std::u16string CurrentNetworkName(const CivilSession& session) {
    AutoString name;
    if (!session.currentNetwork || !HostSucceeded(session.currentNetwork->NetworkName(&name)))
        return {};
    return name;
}

// An item that cannot go to the target network: reported, not imported.
PlacementOutcome NotPlaced(const std::u16string& name, const std::u16string& networkName) {
    const ReportCapture capture;
    ReportOnConsoleAndLog(kMsgTargetNetworkMissing, {name, networkName});
    PlacementOutcome outcome;
    outcome.messages = capture.Messages();
    return outcome;
}

// The item record of a placement: the network is that of the drawing item
// found, or the target for a new one.
ItemRecord Recorded(ItemKind kind, std::u16string fileName, PlacementOutcome outcome, bool found,
                    const std::u16string& foundIn, const std::u16string& target) {
    ItemRecord item;
    item.kind = kind;
    item.fileName = std::move(fileName);
    item.placement = std::move(outcome);
    if (!item.placement.drawingName.empty()) item.network = found ? foundIn : target;
    return item;
}

// Tells the host what the run left undone.
void SetCommandResult(std::int16_t code) {
    resbuf value;
    value.restype = kRtShort;
    value.resval.rint = code;
    tvedSetVar(kCommandResultVariable, &value);
}

}  // namespace

std::int32_t NetworkImporter::RunImport() {
    ImportLog().clear();
    LogClashes(*this);
    StartRecord();
    PlaceStructures();
    PlacePipes();
    FinishRecord();
    FrameStructures(structs);
    return 1;
}

void NetworkImporter::StartRecord() {
    importRecord.startTime = LocalTimeNow();
    importRecord.network = networkName;
    importRecord.partsList.clear();
    if (session.selectedPartsList) session.selectedPartsList->ItemName(&importRecord.partsList);
    importRecord.items.clear();
}

void NetworkImporter::PlaceStructures() {
    const int structCount = structs.GetCount();
    tvedSetStatusBarProgressMeter(FormatText(msgText(kMsgStructureMeter), {structCount}).c_str(),
                                  0, structCount);
    AutoRef<IStructure> structure;
    for (int i = 0; i < structCount; ++i) {
        structure.reset();
        const QlStruct& record = *structs.GetAt(i);
        // The search runs before the target is selected: the structure found,
        // by position or by name, may lie in any network and is updated there.
        structure = MatchStructure(session, record).structure;
        const std::u16string foundIn = structure ? CurrentNetworkName(session) : u"";
        // Without the target network there is no collection to place into,
        // and nothing may go to another network: the item is reported.
        PlacementOutcome outcome =
            session.SelectNetworkByName(networkName)
                ? PlaceStructure(record, session, structCatalog, structure.get())
                : NotPlaced(record.name, networkName);
        importRecord.items.push_back(Recorded(ItemKind::Structure, record.name, std::move(outcome),
                                              static_cast<bool>(structure), foundIn, networkName));
        tvedSetStatusBarProgressMeterPos(i);
    }
    tvedRestoreStatusBar();
}

void NetworkImporter::PlacePipes() {
    const int pipeCount = pipes.GetCount();
    tvedSetStatusBarProgressMeter(FormatText(msgText(kMsgPipeMeter), {pipeCount}).c_str(), 0,
                                  pipeCount);
    AutoRef<IPipe> pipe;
    for (int j = 0; j < pipeCount; ++j) {
        pipe.reset();
        QlPipe& record = *pipes.GetAt(j);
        const std::u16string fileName = record.name;
        PlacementOutcome outcome;  // not imported: the file gives it no end structure
        std::u16string foundIn;
        if (record.usStruct && record.dsStruct) {
            // The pipe the overview named as found, in whichever network. A
            // pipe joined by its ends keeps the model name; any other pipe
            // gets the prefix, and the model record keeps the prefixed name.
            PipeMatch match = MatchPipe(session, record, pipePrefix);
            record.name = ImportedPipeName(record, match.foundBy, pipePrefix);
            pipe = std::move(match.pipe);
            if (pipe) foundIn = CurrentNetworkName(session);
            outcome = session.SelectNetworkByName(networkName)
                          ? PlacePipe(record, session, pipeCatalog, pipe.get())
                          : NotPlaced(record.name, networkName);
        }
        ItemRecord item = Recorded(ItemKind::Pipe, fileName, std::move(outcome),
                                   static_cast<bool>(pipe), foundIn, networkName);
        if (record.usStruct) item.upstream = record.usStruct->name;
        if (record.dsStruct) item.downstream = record.dsStruct->name;
        importRecord.items.push_back(std::move(item));
        tvedSetStatusBarProgressMeterPos(j);
    }
    tvedRestoreStatusBar();
}

void NetworkImporter::FinishRecord() {
    ListItemsNotInFile(session, importRecord);
    const bool filesWritten = WriteImportFiles(importRecord);
    const int notImported = AnyNotImported(importRecord) ? kResultItemsNotImported : 0;
    SetCommandResult(
        static_cast<std::int16_t>(notImported + (filesWritten ? 0 : kResultFilesNotWritten)));
}
