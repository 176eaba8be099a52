// The names of the host operations that can be made to fail: each is the
// name that its operation passes to FaultHit.
#include "standin/core/fault_operations.h"

#include <algorithm>
#include <iterator>

namespace standin {

namespace {

// Sorted without regard to case, as the list is shown.
constexpr std::string_view kOperations[] = {
    "ActiveCivilDocument",
    "addCommand",
    "AddNetwork",
    "AddPipe",
    "AddStructure",
    "ConnectPipeEnd",
    "CreateObjectInHost",
    "DataField",
    "DefaultPipeStyle",
    "DefaultStructureStyle",
    "dwgInFields",
    "dwgOutFields",
    "dxfInFields",
    "dxfOutFields",
    "FamilyAt",
    "FamilyCount",
    "FamilyPartId",
    "FamilySizes",
    "FieldValue",
    "FitStructureLevels",
    "ItemAt",
    "ItemCount",
    "ItemName",
    "MovePipe",
    "NetworkName",
    "NetworkPipes",
    "NetworkStructures",
    "PartsLists",
    "PipeEndPoint",
    "PipeInnerDiameter",
    "PipeInnerHeight",
    "PipeName",
    "PipeNetworks",
    "PipeRoot",
    "PipeSectionShape",
    "PipeSettings",
    "PipeSlope",
    "PipeStartPoint",
    "PipeStyle",
    "PipeStyles",
    "PointX",
    "PointY",
    "PointZ",
    "QueryInterface",
    "removeCmd",
    "ResetPipeOption",
    "SetApplicationFlag",
    "SetNetworkName",
    "SetPipeEndPoints",
    "SetPipeName",
    "SetPipeStyle",
    "SetStructureLocation",
    "SetStructureName",
    "SetStructureRotation",
    "SetStructureStyle",
    "SizeAt",
    "SizeCount",
    "SizeData",
    "StructureBottomLevel",
    "StructureInnerDiameter",
    "StructureInnerLength",
    "StructureName",
    "StructurePartData",
    "StructurePosition",
    "StructureStyle",
    "StructureStyles",
    "StructureTopLevel",
    "StyleDefaults",
    "StyleName",
    "SwapPipePart",
    "SwapStructurePart",
    "TvClassIdFromProgId",
    "tvdbGetDrawingIdentity",
    "tvedGetKeyword",
    "tvedGetString",
    "tvedGetVar",
    "tvedSetCurrentView",
    "tvedSetVar",
    "tvedTrans",
    "TvFileCommit",
    "TvFileFlush",
    "TvFileGets",
    "TvFileOpen",
    "TvFilePutWide",
    "TvFileRead",
    "TvFileSize",
    "TvFileWrite",
    "TvGetActiveObject",
    "TvRegEnumValue",
    "TvRegOpenKeyEx",
    "TvRegQueryValueEx",
};

}  // namespace

// Names are compared one after another, byte for byte. A binary search with the usual ordering
// would not work on this table: "addCommand" stands before "AddNetwork", although a lower-case
// letter sorts after the upper-case ones by code. "addcommand" is not found, and neither is an
// empty name.
bool IsFaultOperation(std::string_view name) {
    return std::find(std::begin(kOperations), std::end(kOperations), name) != std::end(kOperations);
}

std::vector<std::string_view> FaultOperations() {
    return {std::begin(kOperations), std::end(kOperations)};
}

// Joins the names in table order, giving a text that begins "ActiveCivilDocument, addCommand,
// AddNetwork".
std::string FaultOperationList() {
    std::string list;
    for (std::string_view op : kOperations) {
        // The list is empty only before the first name, because no table entry is an empty string.
        // So the separator goes between names and neither leads nor trails.
        if (!list.empty()) list += ", ";
        list += op;
    }
    return list;
}

}  // namespace standin
