// The import run: every planned structure, then every planned pipe, is
// placed into the target network or updated where the plan found it; what
// became of each is recorded, its messages are shown, and the view is
// framed on the structures.
#include "network/import_run.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "exchange/record_clashes.h"
#include "host/editor.h"
#include "network/frame_view.h"
#include "network/import_console.h"
#include "network/import_output.h"
#include "parts/placement.h"
#include "shell/format.h"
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

// Tells the host what the run left undone.
void SetCommandResult(std::int16_t code) {
    resbuf value;
    value.restype = kRtShort;
    value.resval.rint = code;
    tvedSetVar(kCommandResultVariable, &value);
}

// Creates the new network or renames the chosen one; the network the items
// go to, or nothing when it cannot be had.
std::optional<NetworkContents> ApplyTarget(CivilSession& session, const ImportPlan& plan) {
    const ImportChoices& choices = plan.choices;
    if (choices.target == TargetNetwork::New) return session.AddNetwork(choices.newNetworkName);
    std::optional<NetworkContents> existing = session.OpenNetwork(choices.existingNetworkName);
    if (!existing || !RenamesNetwork(choices)) return existing;
    // The host may refuse the new name; the network keeps the one it has.
    existing->network->SetNetworkName(choices.renamedNetworkName);
    std::optional<NetworkContents> renamed = session.OpenNetwork(choices.renamedNetworkName);
    return renamed ? renamed : session.OpenNetwork(choices.existingNetworkName);
}

// An item that cannot go to the target network: reported, not imported.
PlacementOutcome NotPlaced(const std::u16string& name, const std::u16string& network,
                           const std::u16string& drawingName) {
    PlacementOutcome outcome;
    outcome.drawingName = drawingName;
    AddMessage(outcome.messages, kMsgTargetNetworkMissing, {name, network});
    return outcome;
}

// The network of the drawing item an outcome names: where the plan found it
// (the target under the name it has after the run), or the target.
template <class Planned>
std::u16string NetworkOfItem(const Planned& planned, const PlacementOutcome& outcome,
                             const ImportPlan& plan, const std::u16string& target) {
    if (outcome.drawingName.empty()) return {};
    if (!planned.item) return target;
    const bool inTarget = plan.targetExists && planned.network == plan.choices.existingNetworkName;
    return inTarget ? target : planned.network;
}

void AddClashMessages(const std::vector<QlClash>& clashes, std::vector<ReportedMessage>& messages) {
    for (const QlClash& c : clashes) {
        const long long line = c.line;
        const long long earlierLine = c.earlierLine;
        switch (c.kind) {
        case QlClashKind::PipeNumber:
            AddMessage(messages, kMsgPipeNumberMerged, {c.item, line, earlierLine});
            break;
        case QlClashKind::PipeEnds:
            AddMessage(messages, kMsgPipeEndsMerged, {c.item, line, c.earlier, earlierLine});
            break;
        case QlClashKind::StructurePosition:
            AddMessage(messages, kMsgStructurePositionMerged,
                       {c.item, line, c.earlier, earlierLine});
            break;
        case QlClashKind::StructureValues:
            AddMessage(messages, kMsgStructureValuesMerged, {c.item, line, earlierLine});
            break;
        }
    }
}

}  // namespace

ImportRecord RunImport(NetworkImporter& importer, const ExchangeModel& model,
                       const ImportPlan& plan) {
    ImportRecord record;
    if (plan.refusal) return record;
    CivilSession& session = importer.session;
    record.startTime = LocalTimeNow();
    record.exchangeFile = plan.choices.exchangeFile;
    record.overview = plan.overview;
    AddClashMessages(plan.clashes, record.messages);
    PrintMessages(record.messages);

    const std::optional<NetworkContents> target = ApplyTarget(session, plan);
    record.network = target ? target->name : plan.target;
    if (session.selectedPartsList) session.selectedPartsList->ItemName(&record.partsList);
    PlacementTarget into;
    if (target) into = {target->pipes, target->structures};

    // The drawing structure each file structure became, for the pipes' ends:
    // the one placed, else the one the plan found.
    std::unordered_map<const QlStruct*, AutoRef<IStructure>> structureOf;
    // What each planned item became, for the records merged into it.
    std::vector<AutoRef<IStructure>> placedStructures;
    std::vector<AutoRef<IPipe>> placedPipes;
    const int structCount = static_cast<int>(plan.structures.size());
    tvedSetStatusBarProgressMeter(FormatText(msgText(kMsgStructureMeter), {structCount}).c_str(), 0,
                                  structCount);
    // Each meter's position is the index of the item just handled.
    int done = 0;
    for (const PlannedStructure& planned : plan.structures) {
        const QlStruct& structure = *planned.record;
        IStructure* existing =
            planned.mergedInto ? placedStructures[*planned.mergedInto].get() : planned.item.get();
        Placed<IStructure> placed =
            target ? PlaceStructure(structure, session, importer.structCatalog, into, existing)
                   : Placed<IStructure>{
                         NotPlaced(structure.name, record.network, planned.drawingName), {}};
        structureOf[&structure] = placed.item ? placed.item : AutoRef<IStructure>::Share(existing);
        placedStructures.push_back(structureOf[&structure]);
        ItemRecord item{ItemKind::Structure, structure.name, {}, {}, {}, std::move(placed.outcome)};
        item.network = NetworkOfItem(planned, item.placement, plan, record.network);
        PrintMessages(item.placement.messages);
        record.items.push_back(std::move(item));
        tvedSetStatusBarProgressMeterPos(done++);
    }
    tvedRestoreStatusBar();

    const int pipeCount = static_cast<int>(plan.pipes.size());
    tvedSetStatusBarProgressMeter(FormatText(msgText(kMsgPipeMeter), {pipeCount}).c_str(), 0,
                                  pipeCount);
    done = 0;
    for (const PlannedPipe& planned : plan.pipes) {
        const QlPipe& pipe = *planned.record;
        Placed<IPipe> placed;  // not imported: the file gives it no end structure
        IPipe* existing =
            planned.mergedInto ? placedPipes[*planned.mergedInto].get() : planned.item.get();
        if (pipe.usStruct && pipe.dsStruct) {
            const PipeEndStructures ends{structureOf[pipe.usStruct].get(),
                                         structureOf[pipe.dsStruct].get()};
            placed = target ? PlacePipe(pipe, planned.name, session, importer.pipeCatalog, into,
                                        ends, existing)
                            : Placed<IPipe>{
                                  NotPlaced(planned.name, record.network, planned.drawingName), {}};
        }
        placedPipes.push_back(placed.item ? placed.item : AutoRef<IPipe>::Share(existing));
        ItemRecord item{ItemKind::Pipe, pipe.name, {}, {}, {}, std::move(placed.outcome)};
        if (pipe.usStruct) item.upstream = pipe.usStruct->name;
        if (pipe.dsStruct) item.downstream = pipe.dsStruct->name;
        item.network = NetworkOfItem(planned, item.placement, plan, record.network);
        PrintMessages(item.placement.messages);
        record.items.push_back(std::move(item));
        tvedSetStatusBarProgressMeterPos(done++);
    }
    tvedRestoreStatusBar();

    ListItemsNotInFile(session, record);
    FrameStructures(model.structs);
    return record;
}

void FinishImport(const ImportRecord& record) {
    const bool filesWritten = WriteImportFiles(record);
    PrintCounts(record);
    const int notImported = AnyNotImported(record) ? kResultItemsNotImported : 0;
    SetCommandResult(
        static_cast<std::int16_t>(notImported + (filesWritten ? 0 : kResultFilesNotWritten)));
}
