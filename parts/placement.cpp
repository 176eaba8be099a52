#include "parts/placement.h"

#include <cmath>
#include <string>

#include "exchange/exchange_model.h"
#include "parts/civil_session.h"
#include "parts/part_catalog.h"
#include "parts/reporting.h"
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

void PlaceStructure(const QlStruct& record, CivilSession& session, const PartCatalog& structCatalog,
                    IStructure* existing) {
    AutoRef<IStructure> structure = AutoRef<IStructure>::Share(existing);
    AutoRef<IStyle> savedStyle;
    if (existing && !HostSucceeded(existing->StructureStyle(savedStyle.put()))) savedStyle.reset();

    const Variant location = Variant::Point(record.easting, record.northing, record.coverLevel);
    const bool box = record.width != 0;
    double values[2] = {record.diameter, record.width};
    std::u16string partId;
    AutoRef<IPartSize> size;
    const double score =
        box ? FindNearestSize(structCatalog, u"BoundingShape_Box", SizeKind::BoxStructure, values,
                              session.selectedPartsList.get(), partId, size)
            : FindNearestSize(structCatalog, u"BoundingShape_Cylinder",
                              SizeKind::CylindricalStructure, std::span<double>(values, 1),
                              session.selectedPartsList.get(), partId, size);
    if (!size) {
        ReportOnConsole(kMsgStructNoSize, {record.name});
        return;
    }
    if (std::fabs(score) > kMisfitScore) {
        if (box)
            ReportOnConsoleAndLog(kMsgStructBoxMisfit, {record.name, record.diameter, record.width,
                                                        values[0], values[1]});
        else
            ReportOnConsoleAndLog(kMsgStructRoundMisfit, {record.name, record.diameter, values[0]});
    }

    if (!existing) {
        // Without a current network there is nowhere to create the structure.
        if (session.currentStructures && !HostSucceeded(session.currentStructures->AddStructure(
                                             partId, size.get(), location, 0.0, structure.put())))
            structure.reset();
    } else {
        structure->SwapStructurePart(partId, size.get());
        structure->SetStructureLocation(location);
        structure->SetStructureRotation(0.0);
    }
    size.reset();

    if (!structure) {
        ReportOnConsoleAndLog(kMsgStructNotCreated, {record.name});
        return;
    }

    if (!HostSucceeded(structure->SetStructureName(record.name))) {
        AutoString actual;
        structure->StructureName(&actual);
        ReportOnConsole(kMsgNameRefused, {record.name, actual});
    }

    if (existing) {
        if (savedStyle) structure->SetStructureStyle(savedStyle.get());
    } else if (session.selectedStructureStyle) {
        structure->SetStructureStyle(session.selectedStructureStyle.get());
    }

    if (!HostSucceeded(structure->FitStructureLevels(partId, record.coverLevel, record.invertLevel))) {
        double bottom = 0;
        structure->StructureBottomLevel(&bottom);
        ReportOnConsoleAndLog(kMsgStructLevels, {record.name, record.invertLevel, bottom});
    }
}

void PlacePipe(const QlPipe& record, CivilSession& session, const PartCatalog& pipeCatalog,
               IPipe* existing) {
    AutoRef<IPipe> pipe = AutoRef<IPipe>::Share(existing);
    AutoRef<IStyle> savedStyle;
    if (existing && !HostSucceeded(existing->PipeStyle(savedStyle.put()))) savedStyle.reset();

    if (!record.usStruct || !record.dsStruct) return;
    const QlStruct& up = *record.usStruct;
    const QlStruct& down = *record.dsStruct;

    const double offset = (record.height != 0 ? record.height : record.diameter) * kHalfMillimetre;
    const Variant start = Variant::Point(up.easting, up.northing, record.usInvert + offset);
    const Variant end = Variant::Point(down.easting, down.northing, record.dsInvert + offset);

    double values[2] = {record.diameter, record.height};
    std::u16string partId;
    AutoRef<IPartSize> size;
    if (record.shapeCode == 0)
        FindNearestSize(pipeCatalog, u"SweptShape_Circular", SizeKind::CircularPipe,
                        std::span<double>(values, 1), session.selectedPartsList.get(), partId,
                        size);
    else if (record.shapeCode >= 9)
        FindNearestSize(pipeCatalog, u"SweptShape_Rectangular", SizeKind::RectangularPipe, values,
                        session.selectedPartsList.get(), partId, size);
    if (!size) {
        ReportOnConsoleAndLog(kMsgPipeNoSize, {record.name});
        return;
    }

    HostStatus placed = kHostFail;
    if (!existing) {
        // Without a current network there is nowhere to create the pipe.
        if (session.currentPipes)
            placed = session.currentPipes->AddPipe(partId, size.get(), start, end, pipe.put());
        if (HostSucceeded(placed) && !pipe) placed = kHostFail;
        if (!HostSucceeded(placed)) pipe.reset();
    } else {
        pipe->SwapPipePart(partId, size.get());
        placed = pipe->SetPipeEndPoints(start, end);
    }
    size.reset();
    if (!HostSucceeded(placed)) {
        ReportOnConsole(kMsgPipeNotPlaced, {record.name});
        return;
    }

    if (!HostSucceeded(pipe->SetPipeName(record.name))) {
        AutoString actual;
        pipe->PipeName(&actual);
        ReportOnConsoleAndLog(kMsgNameRefused, {record.name, actual});
    }
    pipe->ResetPipeOption(0);

    // Keep the inverts at the file's levels when the part's section differs
    // from the wanted one: move by half the difference in height.
    double innerDiameter = 0;
    if (HostSucceeded(pipe->PipeInnerDiameter(&innerDiameter))) {
        const double a = innerDiameter * 1000;
        double innerHeight = 0;
        const double b = HostSucceeded(pipe->PipeInnerHeight(&innerHeight)) ? innerHeight * 1000 : 0;
        bool misfit = false;
        double c = 0;
        if (record.shapeCode == 0) {
            if (std::fabs(record.diameter - a) > kSectionTolerance) {
                ReportOnConsoleAndLog(kMsgPipeRoundMisfit, {record.name, record.diameter, a});
                misfit = true;
                c = record.diameter - a;
            }
        } else if (record.shapeCode >= 9) {
            if (std::fabs(record.diameter - a) > kSectionTolerance ||
                std::fabs(record.height - b) > kSectionTolerance) {
                ReportOnConsoleAndLog(kMsgPipeRectMisfit,
                                      {record.name, record.diameter, record.height, a, b});
                misfit = true;
                c = record.height - b;
            }
        }
        if (misfit) {
            const Variant lowered = Variant::Point(start.point[0], start.point[1],
                                                   start.point[2] - c * kHalfMillimetre);
            pipe->MovePipe(start, lowered);
        }
    }

    if (existing) {
        if (savedStyle) pipe->SetPipeStyle(savedStyle.get());
    } else if (session.selectedPipeStyle) {
        pipe->SetPipeStyle(session.selectedPipeStyle.get());
    }

    AutoRef<IStructure> atStart;
    if (!session.FindStructureAt({up.easting, up.northing}, atStart) ||
        !HostSucceeded(ConnectPipeToStructure(pipe.get(), atStart.get(), 0)))
        ReportOnConsoleAndLog(kMsgPipeStartOpen, {record.name, up.name, up.easting, up.northing});

    AutoRef<IStructure> atEnd;
    if (!session.FindStructureAt({down.easting, down.northing}, atEnd) ||
        !HostSucceeded(ConnectPipeToStructure(pipe.get(), atEnd.get(), 1)))
        ReportOnConsoleAndLog(kMsgPipeEndOpen,
                              {record.name, down.name, down.easting, down.northing});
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
