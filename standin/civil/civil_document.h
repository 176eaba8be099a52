#pragma once
// The stand-in's civil document: pipe networks with pipes and structures,
// parts lists with families and sizes, pipe and structure styles and the
// style defaults. The classes are the automation objects the module sees
// (host/civil.h) and at the same time a C++ API for building and inspecting
// a drawing directly.
//
// The C++ API (lower-case names) applies the same rules as the automation
// operations but never consults fault injection. Objects returned as raw
// pointers belong to their owner (the document, a network, a parts list, a
// family) and stay valid while the owner holds them; take an AutoRef
// (AutoRef<T>::Share) to keep one beyond that. A removed object stays alive
// while referenced; operations that need its owner then fail.
//
// Every automation operation first asks standin::FaultHit with its own
// name ("PipeName", "ItemAt", ...), the object, and the object's name for
// rules by name: a network, pipe, structure, style or parts list gives its
// name, a family its part id, a size and its part data record the size
// name, a size list its family's part id, a pipe or structure collection
// its network's name, a part data field the field name; the others give
// none. A hit fails the call with kHostFail, out-arguments untouched.
//
// Lengths and levels are in drawing units (metres); part data dimensions
// are in millimetres.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "host/automation.h"
#include "host/civil.h"
#include "host/geometry.h"
#include "standin/civil/name_index.h"
#include "standin/fault.h"

namespace standin::civil {

// ProgIDs and the class ids the stand-in registers for them.
inline constexpr char16_t kHostApplicationProgId[] = u"Telvane.Application";
inline constexpr char16_t kPipeApplicationProgId[] = u"RuvoXUiPipe.RuvoPipeApplication.13.2";
inline constexpr char16_t kLandApplicationProgId[] = u"RuvoXUiLand.RuvoApplication.13.2";
inline constexpr char16_t kHostApplicationClassId[] = u"{5B1E0C2A-7D43-4F6E-9A21-3C8D0E4F1A01}";
inline constexpr char16_t kPipeApplicationClassId[] = u"{5B1E0C2A-7D43-4F6E-9A21-3C8D0E4F1A02}";
inline constexpr char16_t kLandApplicationClassId[] = u"{5B1E0C2A-7D43-4F6E-9A21-3C8D0E4F1A03}";

// Shape texts with a meaning to the host.
inline constexpr char16_t kShapeCircularPipe[] = u"SweptShape_Circular";
inline constexpr char16_t kShapeRectangularPipe[] = u"SweptShape_Rectangular";
inline constexpr char16_t kShapeCylinderStructure[] = u"BoundingShape_Cylinder";
inline constexpr char16_t kShapeBoxStructure[] = u"BoundingShape_Box";

// PipeSectionShape codes.
constexpr std::int32_t kSectionSingleDimension = 2;  // circular (one dimension)
constexpr std::int32_t kSectionRectangular = 3;      // width and height

// Part data field names (dimensions in millimetres).
inline constexpr char16_t kFieldPartId[] = u"PrtID";              // text: the family's part id
inline constexpr char16_t kFieldPipeInnerDiameter[] = u"PID";
inline constexpr char16_t kFieldPipeInnerWidth[] = u"PIW";
inline constexpr char16_t kFieldPipeInnerHeight[] = u"PIH";
inline constexpr char16_t kFieldStructureInnerDiameter[] = u"SID";
inline constexpr char16_t kFieldStructureInnerWidth[] = u"SIW";
inline constexpr char16_t kFieldStructureInnerLength[] = u"SIL";
inline constexpr char16_t kFieldWallThickness[] = u"WallThickness";
inline constexpr char16_t kFieldMinDepth[] = u"MinDepth";  // structure: least rim-to-sump depth
inline constexpr char16_t kFieldMaxDepth[] = u"MaxDepth";  // structure: greatest rim-to-sump depth

enum class PartDomain { Pipe, Structure };
enum class StyleKind { Pipe, Structure };

// A part data value: a number or a text.
using PartFieldValue = std::variant<double, std::u16string>;
using PartData = std::map<std::u16string, PartFieldValue>;

class CivilDocument;
class Network;
class Pipe;
class Structure;
class PartsList;
class PartFamily;
class PartSize;
class Style;

// Helper objects of the automation side (defined with the implementation).
class NetworkCollectionObject;
class PipeCollectionObject;
class StructureCollectionObject;
class PartsListCollectionObject;
class StyleCollectionObject;
class PipeRootObject;
class PartSizeListObject;
class PartDataRecordObject;
struct CivilFileAccess;  // the drawing file's reader and writer

// Reference counting and interface queries for an object offering one
// interface I (and IAutoObject). QueryInterface is a host operation that
// fault injection can fail ("QueryInterface").
template <class I>
class CountedObject : public I {
public:
    CountedObject(const CountedObject&) = delete;
    CountedObject& operator=(const CountedObject&) = delete;

    HostStatus QueryInterface(InterfaceId id, void** result) override;
    std::uint32_t AddRef() override { return ++refs_; }
    std::uint32_t Release() override {
        std::uint32_t left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    // References held (for tests).
    std::uint32_t referenceCount() const { return refs_; }
    // The name fault rules by name match for this object.
    virtual std::u16string faultName() const { return {}; }

protected:
    CountedObject() = default;
    ~CountedObject() override = default;
    // True when fault injection makes this call of `operation` fail; the
    // object's fault name is made only for a rule by name.
    bool faulted(standin::FaultOperation operation) const;

private:
    std::uint32_t refs_ = 0;
};

template <class I>
HostStatus CountedObject<I>::QueryInterface(InterfaceId id, void** result) {
    if (faulted("QueryInterface")) return kHostFail;
    if (!result) return kHostInvalidArg;
    if (id == InterfaceId::Unknown) {
        *result = static_cast<IAutoObject*>(this);
    } else if (id == I::kId) {
        *result = static_cast<I*>(this);
    } else {
        return kHostNoInterface;
    }
    AddRef();
    return kHostOk;
}

template <class I>
bool CountedObject<I>::faulted(standin::FaultOperation operation) const {
    return standin::FaultHit(operation, static_cast<const void*>(this), [this] { return faultName(); });
}

// Creates a counted object with one reference for the caller.
template <class T, class... Args>
AutoRef<T> MakeObject(Args&&... args) {
    return AutoRef<T>::Share(new T(std::forward<Args>(args)...));
}

class Style final : public CountedObject<IStyle> {
public:
    Style(StyleKind kind, std::u16string name) : kind_(kind), name_(std::move(name)) {}
    StyleKind kind() const { return kind_; }
    const std::u16string& name() const { return name_; }
    std::u16string faultName() const override { return name_; }

    HostStatus ItemName(AutoString* name) override;
    HostStatus StyleName(AutoString* name) override;

private:
    StyleKind kind_;
    std::u16string name_;
};

// A size of a part family. Immutable; it remembers where it came from.
class PartSize final : public CountedObject<IPartSize> {
public:
    PartSize(std::u16string partsList, std::u16string partId, PartDomain domain,
             std::u16string shape, std::u16string name, PartData data);
    ~PartSize() override;
    const std::u16string& name() const { return name_; }
    const std::u16string& partsListName() const { return partsList_; }
    const std::u16string& partId() const { return partId_; }
    PartDomain domain() const { return domain_; }
    const std::u16string& shape() const { return shape_; }
    // All fields, "PrtID" included.
    const PartData& data() const { return data_; }
    // A numeric field, or nothing.
    std::optional<double> number(const std::u16string& field) const;
    std::u16string faultName() const override { return name_; }
    // Hands out the part data record (the same object while it is held).
    HostStatus giveRecord(IPartDataRecord** record);

    HostStatus SizeData(IPartDataRecord** record) override;

private:
    friend class PartDataRecordObject;
    std::u16string partsList_, partId_;
    PartDomain domain_;
    std::u16string shape_, name_;
    PartData data_;
    PartDataRecordObject* record_ = nullptr;  // while someone holds it
};

class PartFamily final : public CountedObject<IPartFamily> {
public:
    PartFamily(std::u16string partsList, std::u16string partId, PartDomain domain,
               std::u16string shape, std::u16string description);
    ~PartFamily() override;
    const std::u16string& partId() const { return partId_; }
    PartDomain domain() const { return domain_; }
    const std::u16string& shape() const { return shape_; }
    const std::u16string& description() const { return description_; }
    std::vector<PartSize*> sizes() const;
    PartSize* findSize(const std::u16string& name) const;
    // Adds a size; "PrtID" is set to the family's part id. Null when the
    // name is empty or taken, a dimension field of the shape is missing or
    // not a positive number, a numeric field is not finite, a depth range
    // is inverted, or "PrtID" is given with another value.
    PartSize* addSize(const std::u16string& name, const PartData& data);
    std::u16string faultName() const override { return partId_; }

    HostStatus FamilyPartId(AutoString* partId) override;
    HostStatus FamilySizes(IPartSizeList** sizes) override;

private:
    friend class PartSizeListObject;
    std::u16string partsList_, partId_;
    PartDomain domain_;
    std::u16string shape_, description_;
    std::vector<AutoRef<PartSize>> sizes_;
    PartSizeListObject* sizeList_ = nullptr;
};

class PartsList final : public CountedObject<IPartsList> {
public:
    explicit PartsList(std::u16string name) : name_(std::move(name)) {}
    const std::u16string& name() const { return name_; }
    std::vector<PartFamily*> families() const;
    PartFamily* findFamily(const std::u16string& partId) const;
    // Null when the part id is empty or already in this list.
    PartFamily* addFamily(const std::u16string& partId, PartDomain domain,
                          const std::u16string& shape, const std::u16string& description = {});
    bool contains(const PartSize* size) const;
    std::u16string faultName() const override { return name_; }

    HostStatus ItemName(AutoString* name) override;
    HostStatus FamilyCount(std::int32_t* count) override;
    HostStatus FamilyAt(const Variant& index, IPartFamily** family) override;

private:
    std::u16string name_;
    std::vector<AutoRef<PartFamily>> families_;
};

class Structure final : public CountedObject<IStructure> {
public:
    Structure(Network* network, std::u16string name, AutoRef<PartSize> size,
              const TvGePoint3d& location, double rotation, double bottom);
    // Null once removed from its network (or the network is gone).
    Network* network() const { return network_; }
    const std::u16string& name() const { return name_; }
    const std::u16string& partId() const { return size_->partId(); }
    PartSize* size() const { return size_.get(); }
    // x, y and the top (rim) level.
    TvGePoint3d position() const { return location_; }
    double rotation() const { return rotation_; }
    double topLevel() const { return location_.z; }
    double bottomLevel() const { return bottom_; }
    std::optional<double> innerDiameter() const;  // metres
    std::optional<double> innerLength() const;    // metres
    Style* style() const { return style_.get(); }
    // Pipes of the network with an end connected to this structure.
    std::vector<Pipe*> connectedPipes() const;

    // Fails when another structure of the network has the name, or it is empty.
    HostStatus setName(const std::u16string& name);
    // Moves the structure; the top follows z and the bottom keeps the depth.
    HostStatus setLocation(const TvGePoint3d& location);
    HostStatus setRotation(double radians);
    // The size must be in a parts list of the document, of the structure
    // domain, with partId its family's part id. Levels are kept.
    HostStatus swapPart(const std::u16string& partId, PartSize* size);
    // A structure style of the document.
    HostStatus setStyle(Style* style);
    // Refused when partId is not the structure's part, top is below bottom,
    // or the depth lies outside the size's MinDepth..MaxDepth.
    HostStatus fitLevels(const std::u16string& partId, double top, double bottom);
    std::u16string faultName() const override { return name_; }

    HostStatus StructureName(AutoString* name) override;
    HostStatus SetStructureName(const AutoString& name) override;
    HostStatus StructurePosition(IPoint** point) override;
    HostStatus SetStructureLocation(const Variant& location) override;
    HostStatus SetStructureRotation(double radians) override;
    HostStatus SwapStructurePart(const AutoString& partId, IPartSize* size) override;
    HostStatus StructureStyle(IStyle** style) override;
    HostStatus SetStructureStyle(IStyle* style) override;
    HostStatus FitStructureLevels(const AutoString& partId, double top, double bottom) override;
    HostStatus StructureTopLevel(double* level) override;
    HostStatus StructureBottomLevel(double* level) override;
    HostStatus StructurePartData(IPartDataRecord** record) override;
    HostStatus StructureInnerDiameter(double* metres) override;
    HostStatus StructureInnerLength(double* metres) override;

private:
    friend struct CivilFileAccess;
    friend class Network;
    friend class Pipe;
    Network* network_;
    std::u16string name_;
    AutoRef<PartSize> size_;
    TvGePoint3d location_;
    double rotation_;
    double bottom_;
    AutoRef<Style> style_;
    AutoRef<IPoint> position_;  // the last position handed out
};

class Pipe final : public CountedObject<IPipe> {
public:
    Pipe(Network* network, std::u16string name, AutoRef<PartSize> size, const TvGePoint3d& start,
         const TvGePoint3d& end);
    Network* network() const { return network_; }
    const std::u16string& name() const { return name_; }
    const std::u16string& partId() const { return size_->partId(); }
    PartSize* size() const { return size_.get(); }
    TvGePoint3d start() const { return start_; }
    TvGePoint3d end() const { return end_; }
    Style* style() const { return style_.get(); }
    // The structure at end 0 (start) or 1 (end), or null.
    Structure* connection(int end) const;
    // The last value given to ResetPipeOption, if any.
    std::optional<std::int32_t> resetOption() const { return resetOption_; }
    std::optional<double> innerDiameter() const;  // metres (width for a rectangular section)
    std::optional<double> innerHeight() const;    // metres
    std::int32_t sectionShape() const;
    // (start z - end z) / plan length: positive when the pipe falls from
    // start to end.
    double slope() const;

    HostStatus setName(const std::u16string& name);
    // Refused when either point is not finite or both have the same plan
    // position.
    HostStatus setEndPoints(const TvGePoint3d& start, const TvGePoint3d& end);
    HostStatus move(const TvGeVector3d& offset);
    // Connects end 0 or 1 to a structure of the same network; lowers the
    // structure's bottom to the pipe's invert at that end when it lies
    // below. A null structure disconnects the end.
    HostStatus connect(std::int32_t end, Structure* structure);
    // Like Structure::swapPart, for the pipe domain.
    HostStatus swapPart(const std::u16string& partId, PartSize* size);
    HostStatus setStyle(Style* style);
    void setResetOption(std::int32_t value) { resetOption_ = value; }
    std::u16string faultName() const override { return name_; }

    HostStatus PipeName(AutoString* name) override;
    HostStatus SetPipeName(const AutoString& name) override;
    HostStatus PipeStartPoint(IPoint** point) override;
    HostStatus PipeEndPoint(IPoint** point) override;
    HostStatus SetPipeEndPoints(const Variant& start, const Variant& end) override;
    HostStatus MovePipe(const Variant& from, const Variant& to) override;
    HostStatus ConnectPipeEnd(std::int32_t end, IStructure* structure) override;
    HostStatus SwapPipePart(const AutoString& partId, IPartSize* size) override;
    HostStatus PipeStyle(IStyle** style) override;
    HostStatus SetPipeStyle(IStyle* style) override;
    HostStatus ResetPipeOption(std::int32_t value) override;
    HostStatus PipeInnerDiameter(double* metres) override;
    HostStatus PipeInnerHeight(double* metres) override;
    HostStatus PipeSectionShape(std::int32_t* code) override;
    HostStatus PipeSlope(double* slope) override;

private:
    friend struct CivilFileAccess;
    friend class Network;
    friend class Structure;
    Network* network_;
    std::u16string name_;
    AutoRef<PartSize> size_;
    TvGePoint3d start_, end_;
    AutoRef<Style> style_;
    AutoRef<Structure> ends_[2];
    std::optional<std::int32_t> resetOption_;
    AutoRef<IPoint> points_[2];  // the last start and end points handed out
};

class Network final : public CountedObject<INetwork> {
public:
    Network(CivilDocument* document, std::u16string name);
    ~Network() override;
    // Null once removed from the document (or the document is gone).
    CivilDocument* document() const { return document_; }
    const std::u16string& name() const { return name_; }
    std::vector<Pipe*> pipes() const;
    std::vector<Structure*> structures() const;
    Pipe* findPipe(const std::u16string& name) const;
    Structure* findStructure(const std::u16string& name) const;

    // Fails when another network of the document has the name, or it is empty.
    HostStatus setName(const std::u16string& name);
    // Adds a pipe of a size of the document's parts lists (pipe domain). An
    // empty name gives the host's default name "Pipe - (n)". Null when the
    // name is taken, the size is refused or the points are.
    Pipe* addPipe(PartSize* size, const TvGePoint3d& start, const TvGePoint3d& end,
                  const std::u16string& name = {});
    // Adds a structure of a size of the document's parts lists (structure
    // domain) with its rim at location.z and its sump 1 m below, or as near
    // to that as the size's MinDepth..MaxDepth allows. An empty name gives
    // "Structure - (n)". Null when the name is taken or the size refused.
    Structure* addStructure(PartSize* size, const TvGePoint3d& location, double rotation = 0.0,
                            const std::u16string& name = {});
    // Removes a pipe; false when it is not in this network.
    bool removePipe(Pipe* pipe);
    // Removes a structure and disconnects the pipes connected to it.
    bool removeStructure(Structure* structure);
    std::u16string faultName() const override { return name_; }

    HostStatus NetworkName(AutoString* name) override;
    HostStatus SetNetworkName(const AutoString& name) override;
    HostStatus NetworkPipes(IPipeCollection** pipes) override;
    HostStatus NetworkStructures(IStructureCollection** structures) override;

private:
    friend struct CivilFileAccess;
    friend class CivilDocument;
    friend class Pipe;
    friend class Structure;
    friend class PipeCollectionObject;
    friend class StructureCollectionObject;
    HostStatus createPipe(const std::u16string& partId, PartSize* size, const TvGePoint3d& start,
                          const TvGePoint3d& end, const std::u16string& name, Pipe** pipe);
    HostStatus createStructure(const std::u16string& partId, PartSize* size,
                               const TvGePoint3d& location, double rotation,
                               const std::u16string& name, Structure** structure);
    void detach();
    CivilDocument* document_;
    std::u16string name_;
    std::vector<AutoRef<Pipe>> pipes_;
    std::vector<AutoRef<Structure>> structures_;
    // Name indexes of pipes_ and structures_ (names are unique in a network).
    NameIndex<Pipe> pipeNames_{u"Pipe"};
    NameIndex<Structure> structureNames_{u"Structure"};
    PipeCollectionObject* pipeCollection_ = nullptr;
    StructureCollectionObject* structureCollection_ = nullptr;
};

class CivilDocument final : public CountedObject<ICivilDocument> {
public:
    CivilDocument() = default;
    ~CivilDocument() override;
    // Empties the document (networks, parts lists, styles, defaults).
    void clear();

    std::vector<Network*> networks() const;
    Network* findNetwork(const std::u16string& name) const;
    // Adds a network; a taken name gives "Name (1)", "Name (2)", ...; an
    // empty name gives "Network - (n)".
    Network* addNetwork(const std::u16string& name);

    std::vector<PartsList*> partsLists() const;
    PartsList* findPartsList(const std::u16string& name) const;
    // Null when the name is empty or taken.
    PartsList* addPartsList(const std::u16string& name);
    // True when the size belongs to a family of one of the parts lists.
    bool containsSize(const PartSize* size) const;
    // The size with that parts list, part id and size name, or null.
    PartSize* findSize(const std::u16string& partsList, const std::u16string& partId,
                       const std::u16string& sizeName) const;

    std::vector<Style*> styles(StyleKind kind) const;
    Style* findStyle(StyleKind kind, const std::u16string& name) const;
    // Null when the name is empty or taken among the styles of that kind.
    Style* addStyle(StyleKind kind, const std::u16string& name);
    bool containsStyle(const Style* style) const;
    // The default style of the kind, or null.
    Style* defaultStyle(StyleKind kind) const;
    // A style of the document of that kind, or null to clear; false otherwise.
    bool setDefaultStyle(StyleKind kind, Style* style);

    HostStatus PipeNetworks(INetworkCollection** networks) override;
    HostStatus PipeRoot(IAutoObject** root) override;
    HostStatus PipeStyles(IStyleCollection** styles) override;
    HostStatus StructureStyles(IStyleCollection** styles) override;

private:
    friend struct CivilFileAccess;
    friend class Network;
    friend class NetworkCollectionObject;
    friend class PartsListCollectionObject;
    friend class StyleCollectionObject;
    friend class PipeRootObject;
    std::vector<AutoRef<Network>> networks_;
    std::vector<AutoRef<PartsList>> partsLists_;
    std::vector<AutoRef<Style>> pipeStyles_, structureStyles_;
    AutoRef<Style> defaultPipeStyle_, defaultStructureStyle_;
    NetworkCollectionObject* networkCollection_ = nullptr;
    PartsListCollectionObject* partsListCollection_ = nullptr;
    StyleCollectionObject* styleCollections_[2] = {nullptr, nullptr};
    PipeRootObject* pipeRoot_ = nullptr;
};

// The civil document of the active drawing (never null). Opening or
// starting a drawing replaces it with another document object.
CivilDocument& ActiveDocument();
// Replaces the active document with an empty one.
void ResetActiveDocument();
// Makes `document` the active one.
void SetActiveDocument(AutoRef<CivilDocument> document);

// How the host answers a connecting module; saved with the drawing in its
// "host" section. Each object is available, missing or without its
// interface:
// - hostApplication: Missing = not registered in the running-object table
//   (host not running); NoInterface = the registered object does not offer
//   IHostApplication.
// - pipeApplication, landApplication: Missing = CreateObjectInHost fails
//   (civil product not loaded); NoInterface = the created object does not
//   offer IPipeApplication / ILandApplication.
// - activeDocument: Missing = ActiveCivilDocument fails (no drawing open);
//   NoInterface = it returns an object without ICivilDocument.
enum class HostObjectState { Available, Missing, NoInterface };
struct HostSettings {
    HostObjectState hostApplication = HostObjectState::Available;
    HostObjectState pipeApplication = HostObjectState::Available;
    HostObjectState landApplication = HostObjectState::Available;
    HostObjectState activeDocument = HostObjectState::Available;
    bool operator==(const HostSettings&) const = default;
};
const HostSettings& CurrentHostSettings();
// Takes effect at once (the running-object table follows when the host
// application has been started).
void SetHostSettings(const HostSettings& settings);

// Registers the host application object in the running-object table under
// the class id that HKEY_CLASSES_ROOT gives for "Telvane.Application"
// (kHostApplicationClassId when it gives none), as telvane does at
// start-up. Tests call it after loading their registry.
void StartHostApplication();
// Revokes the registration.
void StopHostApplication();
// The last value passed to SetApplicationFlag (0 before any call).
std::int16_t ApplicationFlag();

// The running-object table, keyed by class id (compared without regard to
// letter case). Registering replaces an earlier object of the class.
void RegisterActiveObject(const ClassId& classId, IAutoObject* object);
void RevokeActiveObject(const ClassId& classId);

}  // namespace standin::civil
