#include "parts/placement.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "exchange/exchange_model.h"
#include "parts/civil_session.h"
#include "parts/item_state.h"
#include "parts/level_check.h"
#include "parts/part_catalog.h"
#include "parts/record_size.h"
#include "parts/size_selection.h"
#include "shell/message_ids.h"

namespace {

// A chosen size whose score lies further from 0 than this is reported.
constexpr double kMisfitScore = 0.01;
// Inner dimensions that differ from the wanted ones by more than this (mm).
constexpr double kSectionTolerance = 0.001;
// Millimetres to drawing units, halved: the centre line lies half the
// section height above the invert.
constexpr double kHalfMillimetre = 0.0005;

}  // namespace

namespace {

void ReportStructureMisfit(const QlStruct& record, const SizeChoice& choice,
                           std::vector<ReportedMessage>& messages) {
    if (std::fabs(choice.score) <= kMisfitScore) return;
    const std::vector<double>& chosen = choice.dimensions;
    if (IsBoxStructure(record))
        AddMessage(messages, kMsgStructBoxMisfit,
                   {record.name, record.diameter, record.width, chosen[0], chosen[1]});
    else AddMessage(messages, kMsgStructRoundMisfit, {record.name, record.diameter, chosen[0]});
}

// Adds a new structure to the current network, or re-sizes and moves the
// existing one (held in structure). structure is empty when creation failed.
void CreateOrUpdateStructure(const PlacementTarget& target, const SizeChoice& choice,
                             const Variant& location, bool isNew, AutoRef<IStructure>& structure) {
    if (isNew) {
        // Without a current network there is nowhere to create the structure.
        if (!target.structures ||
            !HostSucceeded(target.structures->AddStructure(choice.partId, choice.size.get(),
                                                           location, 0.0, structure.put())))
            structure.reset();
        return;
    }
    structure->SwapStructurePart(choice.partId, choice.size.get());
    structure->SetStructureLocation(location);
    structure->SetStructureRotation(0.0);
}

void NameStructure(IStructure* structure, const std::u16string& name,
                   std::vector<ReportedMessage>& messages) {
    if (HostSucceeded(structure->SetStructureName(name))) return;
    AutoString actual;
    structure->StructureName(&actual);
    AddMessage(messages, kMsgNameRefused, {name, actual});
}

// An existing structure gets back the style it had; a new one the selected
// style, if any.
void StyleStructure(IStructure* structure, bool isNew, const AutoRef<IStyle>& savedStyle,
                    const CivilSession& session) {
    IStyle* style = isNew ? session.selectedStructureStyle.get() : savedStyle.get();
    if (style) structure->SetStructureStyle(style);
}

// Why the levels were refused, when the depth range of the structure's size
// explains it.
void ReportLevelsReason(IStructure* structure, const QlStruct& record,
                        std::vector<ReportedMessage>& messages) {
    AutoRef<IPartDataRecord> data;
    if (!HostSucceeded(structure->StructurePartData(data.put()))) return;
    const LevelCheck check = CheckStructureLevels(record, data.get());
    if (check.refusal == LevelRefusal::TooShallow)
        AddMessage(messages, kMsgStructTooShallowReason, {record.name, check.limit, check.depth});
    else if (check.refusal == LevelRefusal::TooDeep)
        AddMessage(messages, kMsgStructTooDeepReason, {record.name, check.limit, check.depth});
}

// No size could be chosen; without a catalog no family could be either.
void ReportStructureNoSize(const QlStruct& record, const PartCatalog& structCatalog,
                           std::vector<ReportedMessage>& messages) {
    AddMessage(messages, kMsgStructNoSize, {record.name});
    if (structCatalog.CatalogPath().empty())
        AddMessage(messages, kMsgStructNoCatalogReason, {record.name});
}

void FitLevelsOfRecord(IStructure* structure, const QlStruct& record, const std::u16string& partId,
                       std::vector<ReportedMessage>& messages) {
    if (HostSucceeded(structure->FitStructureLevels(partId, record.coverLevel, record.invertLevel)))
        return;
    double bottom = 0;
    structure->StructureBottomLevel(&bottom);
    AddMessage(messages, kMsgStructLevels, {record.name, record.invertLevel, bottom});
    ReportLevelsReason(structure, record, messages);
}

// The pipe's end points on its centre line: the plan positions of its end
// structures, at the inverts raised by half the section height. sectionMm
// is the height of the section the pipe is placed with.
struct PipeEnds {
    Variant start;
    Variant end;
    double sectionMm = 0;
};

// The section height wanted by the record.
double WantedSectionMm(const QlPipe& record) {
    return record.height != 0 ? record.height : record.diameter;
}

// The chosen size's section height (its inner diameter, or the inner height
// of a rectangular section), or the wanted one where it is not known. The
// centre line is set from the chosen section at once, so that a wanted size
// far from it is never added to a level and taken off again.
double ChosenSectionMm(const QlPipe& record, const SizeChoice& choice) {
    const std::size_t field = IsRectangularPipe(record) ? 1 : 0;
    if (field < choice.dimensions.size() && choice.dimensions[field] > 0)
        return choice.dimensions[field];
    return WantedSectionMm(record);
}

PipeEnds CentreLineEnds(const QlPipe& record, const QlStruct& up, const QlStruct& down,
                        double sectionMm) {
    const double centreOffset = sectionMm * kHalfMillimetre;
    return {Variant::Point(up.easting, up.northing, record.usInvert + centreOffset),
            Variant::Point(down.easting, down.northing, record.dsInvert + centreOffset), sectionMm};
}

// No size could be chosen; for a pipe with a section, a missing catalog is
// why.
void ReportPipeNoSize(const QlPipe& record, const PartCatalog& pipeCatalog,
                      std::vector<ReportedMessage>& messages) {
    AddMessage(messages, kMsgPipeNoSize, {record.name});
    if ((IsCircularPipe(record) || IsRectangularPipe(record)) && pipeCatalog.CatalogPath().empty())
        AddMessage(messages, kMsgPipeNoCatalogReason, {record.name});
}

// Adds a new pipe to the current network, or swaps the part of the existing
// one (held in pipe) and moves its ends. Returns the placement status; pipe
// is empty when creation failed.
HostStatus CreateOrUpdatePipe(const PlacementTarget& target, const SizeChoice& choice,
                              const PipeEnds& ends, bool isNew, AutoRef<IPipe>& pipe) {
    if (!isNew) {
        pipe->SwapPipePart(choice.partId, choice.size.get());
        return pipe->SetPipeEndPoints(ends.start, ends.end);
    }
    HostStatus placed = kHostFail;
    // Without a current network there is nowhere to create the pipe.
    if (target.pipes)
        placed = target.pipes->AddPipe(choice.partId, choice.size.get(), ends.start, ends.end,
                                       pipe.put());
    if (HostSucceeded(placed) && !pipe) placed = kHostFail;
    if (!HostSucceeded(placed)) pipe.reset();
    return placed;
}

void NamePipe(IPipe* pipe, const std::u16string& name, std::vector<ReportedMessage>& messages) {
    if (HostSucceeded(pipe->SetPipeName(name))) return;
    AutoString actual;
    pipe->PipeName(&actual);
    AddMessage(messages, kMsgNameRefused, {name, actual});
}

// Compares the section the pipe now has with the wanted one and reports a
// difference. Returns the wanted minus the part's section height in mm when
// it reported one, nothing otherwise.
std::optional<double> ReportSectionMisfit(const QlPipe& record, double partWidthMm,
                                          double partHeightMm,
                                          std::vector<ReportedMessage>& messages) {
    const auto differs = [](double wanted, double part) {
        return std::fabs(wanted - part) > kSectionTolerance;
    };
    if (IsCircularPipe(record)) {
        if (!differs(record.diameter, partWidthMm)) return std::nullopt;
        AddMessage(messages, kMsgPipeRoundMisfit, {record.name, record.diameter, partWidthMm});
        return record.diameter - partWidthMm;
    }
    if (IsRectangularPipe(record)) {
        if (!differs(record.diameter, partWidthMm) && !differs(record.height, partHeightMm))
            return std::nullopt;
        AddMessage(messages, kMsgPipeRectMisfit,
                   {record.name, record.diameter, record.height, partWidthMm, partHeightMm});
        return record.height - partHeightMm;
    }
    return std::nullopt;
}

// Keeps the inverts at the file's levels when the part's section differs
// from the wanted one: the pipe was placed on the chosen section, and is
// moved by half the difference between that and the section the part has
// (nothing when they agree). Without a readable inner diameter nothing is
// checked.
void CorrectSection(IPipe* pipe, const QlPipe& record, const PipeEnds& ends,
                    std::vector<ReportedMessage>& messages) {
    double innerDiameter = 0;
    if (!HostSucceeded(pipe->PipeInnerDiameter(&innerDiameter))) return;
    const double partWidthMm = innerDiameter * 1000;
    double innerHeight = 0;
    const double partHeightMm =
        HostSucceeded(pipe->PipeInnerHeight(&innerHeight)) ? innerHeight * 1000 : 0;
    const std::optional<double> heightDifferenceMm =
        ReportSectionMisfit(record, partWidthMm, partHeightMm, messages);
    if (!heightDifferenceMm) return;
    // The part's section height: the wanted one less the difference reported.
    const double partSectionMm = IsRectangularPipe(record) ? partHeightMm : partWidthMm;
    const Variant& start = ends.start;
    const Variant moved =
        Variant::Point(start.point[0], start.point[1],
                       start.point[2] + (partSectionMm - ends.sectionMm) * kHalfMillimetre);
    pipe->MovePipe(start, moved);
}

void StylePipe(IPipe* pipe, bool isNew, const AutoRef<IStyle>& savedStyle,
               const CivilSession& session) {
    IStyle* style = isNew ? session.selectedPipeStyle.get() : savedStyle.get();
    if (style) pipe->SetPipeStyle(style);
}

// Connects each end to the structure the import placed or found for the
// record's structure there; the end is still tried when the start fails,
// and an end without such a structure is reported open.
void ConnectPipeEnds(IPipe* pipe, const QlPipe& record, const PipeEndStructures& at,
                     std::vector<ReportedMessage>& messages) {
    const QlStruct& up = *record.usStruct;
    const QlStruct& down = *record.dsStruct;
    if (!at.start || !HostSucceeded(ConnectPipeToStructure(pipe, at.start, 0)))
        AddMessage(messages, kMsgPipeStartOpen, {record.name, up.name, up.easting, up.northing});
    if (!at.end || !HostSucceeded(ConnectPipeToStructure(pipe, at.end, 1)))
        AddMessage(messages, kMsgPipeEndOpen,
                   {record.name, down.name, down.easting, down.northing});
}

// Tells the session's index of the item just created or changed; what the
// placement does to it afterwards is told when it is read at the end.
void NoteStructurePlaced(CivilSession& session, IStructure* structure, bool isNew) {
    if (!structure) return;
    if (isNew) session.NoteStructureAdded(structure);
    else session.NoteStructureChanged(structure);
}

void NotePipePlaced(CivilSession& session, IPipe* pipe, bool isNew) {
    if (!pipe) return;
    if (isNew) session.NotePipeAdded(pipe);
    else session.NotePipeChanged(pipe);
}

// What the steps of one placement leave for its outcome: the size chosen
// and the drawing item placed (empty when none was).
template <class Item>
struct PlacementTrace {
    std::optional<PlacedSize> size;
    AutoRef<Item> item;
    std::vector<ReportedMessage> messages;
};

// The size chosen for wanted dimensions (one per field of the kind), with
// whether it fits as exactly as the misfit reports require.
PlacedSize PlacedSizeOf(const SizeChoice& choice, SizeKind kind, std::span<const double> wanted,
                        bool exact) {
    PlacedSize placed{choice.partId, {}, {}, choice.dimensions, exact};
    if (const SizeShape* shape = SizeShapeOf(kind)) {
        placed.fields.assign(shape->fields().begin(), shape->fields().end());
        placed.wanted.assign(wanted.begin(),
                             wanted.begin() + static_cast<std::ptrdiff_t>(
                                                  std::min(wanted.size(), shape->fieldCount)));
    }
    return placed;
}

// A pipe's section fits when every chosen dimension is the wanted one.
bool SectionFits(const SizeChoice& choice, std::span<const double> wanted) {
    for (std::size_t i = 0; i < choice.dimensions.size() && i < wanted.size(); ++i)
        if (std::fabs(wanted[i] - choice.dimensions[i]) > kSectionTolerance) return false;
    return true;
}

template <class Item>
PlacementOutcome OutcomeOf(PlacementTrace<Item>& trace, bool isNew, const ItemState& before,
                           const ItemState& after) {
    PlacementOutcome outcome;
    outcome.size = std::move(trace.size);
    outcome.messages = std::move(trace.messages);
    if (!trace.item) {
        outcome.drawingName = before.name.value_or(u"");
        return outcome;
    }
    outcome.drawingName = after.name.value_or(u"");
    if (isNew) {
        outcome.result = PlacementResult::Created;
        return outcome;
    }
    outcome.result =
        SameState(before, after) ? PlacementResult::Unchanged : PlacementResult::Updated;
    return outcome;
}

// savedStyle: the style the existing structure had before (read with its
// state), which it gets back after its part is swapped.
void PlaceStructureSteps(const QlStruct& record, CivilSession& session,
                         const PartCatalog& structCatalog, const PlacementTarget& target,
                         IStructure* existing, const AutoRef<IStyle>& savedStyle,
                         PlacementTrace<IStructure>& trace) {
    std::vector<ReportedMessage>& messages = trace.messages;
    const bool isNew = existing == nullptr;
    AutoRef<IStructure> structure = AutoRef<IStructure>::Share(existing);

    const Variant location = Variant::Point(record.easting, record.northing, record.coverLevel);
    std::optional<SizeChoice> choice = ChooseStructureSize(record, session.selectedPartsList.get(),
                                                           structCatalog, session.chosenSizes);
    if (!choice) {
        ReportStructureNoSize(record, structCatalog, messages);
        return;
    }
    ReportStructureMisfit(record, *choice, messages);
    const double wanted[2] = {record.diameter, record.width};
    trace.size = PlacedSizeOf(
        *choice, IsBoxStructure(record) ? SizeKind::BoxStructure : SizeKind::CylindricalStructure,
        wanted, std::fabs(choice->score) <= kMisfitScore);

    CreateOrUpdateStructure(target, *choice, location, isNew, structure);
    NoteStructurePlaced(session, structure.get(), isNew);
    choice->size.reset();
    if (!structure) {
        AddMessage(messages, kMsgStructNotCreated, {record.name});
        return;
    }
    trace.item = structure;

    NameStructure(structure.get(), record.name, messages);
    StyleStructure(structure.get(), isNew, savedStyle, session);
    FitLevelsOfRecord(structure.get(), record, choice->partId, messages);
}

void PlacePipeSteps(const QlPipe& record, CivilSession& session, const PartCatalog& pipeCatalog,
                    const PlacementTarget& target, const PipeEndStructures& at, IPipe* existing,
                    const AutoRef<IStyle>& savedStyle, PlacementTrace<IPipe>& trace) {
    std::vector<ReportedMessage>& messages = trace.messages;
    const bool isNew = existing == nullptr;
    AutoRef<IPipe> pipe = AutoRef<IPipe>::Share(existing);
    if (!record.usStruct || !record.dsStruct) return;

    std::optional<SizeChoice> choice =
        ChoosePipeSize(record, session.selectedPartsList.get(), pipeCatalog, session.chosenSizes);
    if (!choice) {
        ReportPipeNoSize(record, pipeCatalog, messages);
        return;
    }
    const PipeEnds ends = CentreLineEnds(record, *record.usStruct, *record.dsStruct,
                                         ChosenSectionMm(record, *choice));

    const double wanted[2] = {record.diameter, record.height};
    trace.size = PlacedSizeOf(
        *choice, IsCircularPipe(record) ? SizeKind::CircularPipe : SizeKind::RectangularPipe,
        wanted, SectionFits(*choice, wanted));

    const HostStatus placed = CreateOrUpdatePipe(target, *choice, ends, isNew, pipe);
    NotePipePlaced(session, pipe.get(), isNew);
    choice->size.reset();
    if (!HostSucceeded(placed)) {
        AddMessage(messages, kMsgPipeNotPlaced, {record.name});
        return;
    }
    trace.item = pipe;

    NamePipe(pipe.get(), record.name, messages);
    pipe->ResetPipeOption(0);
    CorrectSection(pipe.get(), record, ends, messages);
    StylePipe(pipe.get(), isNew, savedStyle, session);
    ConnectPipeEnds(pipe.get(), record, at, messages);
}

}  // namespace

// An existing item is read whole before and after, to tell whether it
// changed; of a created one only the name is reported. What was read
// after the placement is what the session's index knows of the item.
Placed<IStructure> PlaceStructure(const QlStruct& record, CivilSession& session,
                                  const PartCatalog& structCatalog, const PlacementTarget& target,
                                  IStructure* existing) {
    const ItemState before = ReadStructureState(existing);
    PlacementTrace<IStructure> trace;
    PlaceStructureSteps(record, session, structCatalog, target, existing, before.style, trace);
    const ItemState after =
        existing ? ReadStructureState(trace.item.get()) : ReadStructureNameState(trace.item.get());
    if (trace.item)
        session.NoteStructureRead(trace.item.get(), after.name, StructurePlanPosition(after));
    AutoRef<IStructure> item = trace.item;
    return {OutcomeOf(trace, existing == nullptr, before, after), std::move(item)};
}

Placed<IPipe> PlacePipe(const QlPipe& record, const std::u16string& name, CivilSession& session,
                        const PartCatalog& pipeCatalog, const PlacementTarget& target,
                        const PipeEndStructures& at, IPipe* existing) {
    // Messages name the pipe as the drawing will.
    QlPipe named = record;
    named.name = name;
    const ItemState before = ReadPipeState(existing);
    PlacementTrace<IPipe> trace;
    PlacePipeSteps(named, session, pipeCatalog, target, at, existing, before.style, trace);
    const ItemState after =
        existing ? ReadPipeState(trace.item.get()) : ReadPipeNameState(trace.item.get());
    if (trace.item)
        session.NotePipeRead(trace.item.get(), after.name, PipePlanStart(after),
                             PipePlanEnd(after));
    AutoRef<IPipe> item = trace.item;
    return {OutcomeOf(trace, existing == nullptr, before, after), std::move(item)};
}

HostStatus ConnectPipeToStructure(IPipe* pipe, IStructure* structure, std::int32_t end) {
    if (!pipe || !structure) return kHostInvalidArg;
    double top = 0;
    double bottom = 0;
    HostStatus s = structure->StructureTopLevel(&top);
    if (!HostSucceeded(s)) return s;
    s = structure->StructureBottomLevel(&bottom);
    if (!HostSucceeded(s)) return s;
    AutoRef<IPartDataRecord> data;
    s = structure->StructurePartData(data.put());
    if (!HostSucceeded(s)) return s;
    if (!data) return kHostFail;
    AutoRef<IPartDataField> field;
    s = data->DataField(u"PrtID", field.put());
    if (!HostSucceeded(s)) return s;
    if (!field) return kHostFail;
    Variant value;
    s = field->FieldValue(&value);
    if (!HostSucceeded(s)) return s;
    const AutoString partId = value.type == VariantType::String ? value.text : AutoString();

    s = pipe->ConnectPipeEnd(end, structure);
    if (!HostSucceeded(s)) return s;
    // Connecting may have changed the structure's levels; put them back.
    return structure->FitStructureLevels(partId, top, bottom);
}
