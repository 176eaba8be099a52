#pragma once
// The civil extension's automation objects: pipe networks with pipes and
// structures, parts lists with families and sizes, styles. Every operation
// returns a status (0 = success) and delivers its result through an
// out-argument that receives one reference for the caller. Lengths are in
// drawing units (metres); indexes are variants holding a 32-bit integer;
// points are variants holding an array of three doubles.
#include <cstdint>

#include "automation.h"

struct IPoint : IAutoObject {
    static constexpr InterfaceId kId = InterfaceId::Point;
    virtual HostStatus PointX(double* value) = 0;
    virtual HostStatus PointY(double* value) = 0;
    virtual HostStatus PointZ(double* value) = 0;
};

struct IStyle : IAutoObject {
    static constexpr InterfaceId kId = InterfaceId::Style;
    virtual HostStatus ItemName(AutoString* name) = 0;
    virtual HostStatus StyleName(AutoString* name) = 0;
};

struct IStyleCollection : IAutoObject {
    static constexpr InterfaceId kId = InterfaceId::StyleCollection;
    virtual HostStatus ItemCount(std::int32_t* count) = 0;
    virtual HostStatus ItemAt(const Variant& index, IStyle** item) = 0;
};

struct IStyleDefaults : IAutoObject {
    static constexpr InterfaceId kId = InterfaceId::StyleDefaults;
    virtual HostStatus DefaultPipeStyle(IStyle** style) = 0;
    virtual HostStatus DefaultStructureStyle(IStyle** style) = 0;
};

struct IPipeSettings : IAutoObject {
    static constexpr InterfaceId kId = InterfaceId::PipeSettings;
    virtual HostStatus StyleDefaults(IStyleDefaults** defaults) = 0;
};

struct IPartDataField : IAutoObject {
    static constexpr InterfaceId kId = InterfaceId::PartDataField;
    // A double for dimensions, text for "PrtID".
    virtual HostStatus FieldValue(Variant* value) = 0;
};

struct IPartDataRecord : IAutoObject {
    static constexpr InterfaceId kId = InterfaceId::PartDataRecord;
    virtual HostStatus DataField(const AutoString& name, IPartDataField** field) = 0;
};

struct IPartSize : IAutoObject {
    static constexpr InterfaceId kId = InterfaceId::PartSize;
    virtual HostStatus SizeData(IPartDataRecord** record) = 0;
};

struct IPartSizeList : IAutoObject {
    static constexpr InterfaceId kId = InterfaceId::PartSizeList;
    virtual HostStatus SizeCount(std::int32_t* count) = 0;
    virtual HostStatus SizeAt(const Variant& index, IPartSize** size) = 0;
};

struct IPartFamily : IAutoObject {
    static constexpr InterfaceId kId = InterfaceId::PartFamily;
    virtual HostStatus FamilyPartId(AutoString* partId) = 0;
    virtual HostStatus FamilySizes(IPartSizeList** sizes) = 0;
};

struct IPartsList : IAutoObject {
    static constexpr InterfaceId kId = InterfaceId::PartsList;
    virtual HostStatus ItemName(AutoString* name) = 0;
    virtual HostStatus FamilyCount(std::int32_t* count) = 0;
    virtual HostStatus FamilyAt(const Variant& index, IPartFamily** family) = 0;
};

struct IPartsListCollection : IAutoObject {
    static constexpr InterfaceId kId = InterfaceId::PartsListCollection;
    virtual HostStatus ItemCount(std::int32_t* count) = 0;
    virtual HostStatus ItemAt(const Variant& index, IPartsList** item) = 0;
};

struct IStructure;

struct IPipe : IAutoObject {
    static constexpr InterfaceId kId = InterfaceId::Pipe;
    virtual HostStatus PipeName(AutoString* name) = 0;
    // Fails when another pipe of the network has the name.
    virtual HostStatus SetPipeName(const AutoString& name) = 0;
    // Centre-line end points.
    virtual HostStatus PipeStartPoint(IPoint** point) = 0;
    virtual HostStatus PipeEndPoint(IPoint** point) = 0;
    virtual HostStatus SetPipeEndPoints(const Variant& start, const Variant& end) = 0;
    // Translates the pipe by the vector from `from` to `to`.
    virtual HostStatus MovePipe(const Variant& from, const Variant& to) = 0;
    // end 0 = start, 1 = end.
    virtual HostStatus ConnectPipeEnd(std::int32_t end, IStructure* structure) = 0;
    virtual HostStatus SwapPipePart(const AutoString& partId, IPartSize* size) = 0;
    virtual HostStatus PipeStyle(IStyle** style) = 0;
    virtual HostStatus SetPipeStyle(IStyle* style) = 0;
    virtual HostStatus ResetPipeOption(std::int32_t value) = 0;
    virtual HostStatus PipeInnerDiameter(double* metres) = 0;
    virtual HostStatus PipeInnerHeight(double* metres) = 0;
    // 2 marks a section with a single dimension.
    virtual HostStatus PipeSectionShape(std::int32_t* code) = 0;
    virtual HostStatus PipeSlope(double* slope) = 0;
};

struct IStructure : IAutoObject {
    static constexpr InterfaceId kId = InterfaceId::Structure;
    virtual HostStatus StructureName(AutoString* name) = 0;
    // Fails when another structure of the network has the name.
    virtual HostStatus SetStructureName(const AutoString& name) = 0;
    virtual HostStatus StructurePosition(IPoint** point) = 0;
    virtual HostStatus SetStructureLocation(const Variant& location) = 0;
    virtual HostStatus SetStructureRotation(double radians) = 0;
    virtual HostStatus SwapStructurePart(const AutoString& partId, IPartSize* size) = 0;
    virtual HostStatus StructureStyle(IStyle** style) = 0;
    virtual HostStatus SetStructureStyle(IStyle* style) = 0;
    // Fits the structure between the two levels; refused when the part cannot.
    virtual HostStatus FitStructureLevels(const AutoString& partId, double top, double bottom) = 0;
    virtual HostStatus StructureTopLevel(double* level) = 0;
    virtual HostStatus StructureBottomLevel(double* level) = 0;
    // Record with the field "PrtID" (the part id text).
    virtual HostStatus StructurePartData(IPartDataRecord** record) = 0;
    virtual HostStatus StructureInnerDiameter(double* metres) = 0;
    virtual HostStatus StructureInnerLength(double* metres) = 0;
};

struct IPipeCollection : IAutoObject {
    static constexpr InterfaceId kId = InterfaceId::PipeCollection;
    virtual HostStatus ItemCount(std::int32_t* count) = 0;
    virtual HostStatus ItemAt(const Variant& index, IPipe** item) = 0;
    virtual HostStatus AddPipe(const AutoString& partId, IPartSize* size, const Variant& start,
                               const Variant& end, IPipe** pipe) = 0;
};

struct IStructureCollection : IAutoObject {
    static constexpr InterfaceId kId = InterfaceId::StructureCollection;
    virtual HostStatus ItemCount(std::int32_t* count) = 0;
    virtual HostStatus ItemAt(const Variant& index, IStructure** item) = 0;
    virtual HostStatus AddStructure(const AutoString& partId, IPartSize* size,
                                    const Variant& location, double rotation,
                                    IStructure** structure) = 0;
};

struct INetwork : IAutoObject {
    static constexpr InterfaceId kId = InterfaceId::Network;
    virtual HostStatus NetworkName(AutoString* name) = 0;
    virtual HostStatus SetNetworkName(const AutoString& name) = 0;
    virtual HostStatus NetworkPipes(IPipeCollection** pipes) = 0;
    virtual HostStatus NetworkStructures(IStructureCollection** structures) = 0;
};

struct INetworkCollection : IAutoObject {
    static constexpr InterfaceId kId = InterfaceId::NetworkCollection;
    virtual HostStatus ItemCount(std::int32_t* count) = 0;
    virtual HostStatus ItemAt(const Variant& index, INetwork** item) = 0;
    // A name already taken gives the new network another name.
    virtual HostStatus AddNetwork(const AutoString& name, INetwork** network) = 0;
};

struct IPipeRoot : IAutoObject {
    static constexpr InterfaceId kId = InterfaceId::PipeRoot;
    virtual HostStatus PartsLists(IPartsListCollection** lists) = 0;
    virtual HostStatus PipeSettings(IPipeSettings** settings) = 0;
};

struct ICivilDocument : IAutoObject {
    static constexpr InterfaceId kId = InterfaceId::CivilDocument;
    virtual HostStatus PipeNetworks(INetworkCollection** networks) = 0;
    // Queried by the caller for IPipeRoot.
    virtual HostStatus PipeRoot(IAutoObject** root) = 0;
    virtual HostStatus PipeStyles(IStyleCollection** styles) = 0;
    virtual HostStatus StructureStyles(IStyleCollection** styles) = 0;
};

struct IPipeApplication : IAutoObject {
    static constexpr InterfaceId kId = InterfaceId::PipeApplication;
    // Queried by the caller for ICivilDocument.
    virtual HostStatus ActiveCivilDocument(IAutoObject** document) = 0;
};

struct ILandApplication : IAutoObject {
    static constexpr InterfaceId kId = InterfaceId::LandApplication;
};

struct IHostApplication : IAutoObject {
    static constexpr InterfaceId kId = InterfaceId::HostApplication;
    virtual HostStatus SetApplicationFlag(std::int16_t value) = 0;
    // Creates an object inside the host process for a ProgID.
    virtual HostStatus CreateObjectInHost(const AutoString& progId, IAutoObject** object) = 0;
};
