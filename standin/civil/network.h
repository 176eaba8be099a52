#pragma once
// Pipe networks of the civil document: their pipes and structures, with the
// rules a host applies to names, parts, levels and connections. A network,
// pipe or structure gives its name to fault rules by name; a network's pipe
// and structure collections give the network's name.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/civil.h"
#include "host/geometry.h"
#include "standin/civil/automation_object.h"
#include "standin/civil/name_index.h"
#include "standin/civil/parts.h"

namespace standin::civil {

class CivilDocument;
class Network;
class Pipe;
class PipeCollectionObject;
class StructureCollectionObject;
struct CivilFileAccess;  // the drawing file's reader and writer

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
    // Pipes whose connected end it leaves are disconnected there.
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
    // An end moved away from the structure it was connected to is
    // disconnected, as the host does.
    HostStatus setEndPoints(const TvGePoint3d& start, const TvGePoint3d& end);
    HostStatus move(const TvGeVector3d& offset);
    // Disconnects each end whose structure no longer stands at it.
    void breakDetachedEnds();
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
    // The collections while someone holds them.
    IPipeCollection* pipeCollection_ = nullptr;
    IStructureCollection* structureCollection_ = nullptr;
};
}  // namespace standin::civil
