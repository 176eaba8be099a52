// Structures: part and size, position, levels, style.
#include <cmath>

#include "standin/civil/civil_internal.h"

namespace standin::civil {

namespace {

// Keeps a structure's part size, location, rotation and levels, with location_.z as the top level.
// The lower-case methods check their input and change the state; the host methods above them
// return kHostFail when faulted names them, and otherwise convert arguments and pass them on.
// Sizes are stored in millimetres and given out in metres. Renaming needs a network, and changing
// part or style also needs its document, because names and ownership are checked there.
bool IsBox(const PartSize& size) { return size.shape() == kShapeBoxStructure; }

// Depths are compared in millimetres with this tolerance.
constexpr double kDepthToleranceMm = 1e-6;

}  // namespace

// size must not be null, as later methods use it unchecked. The name is not entered in the
// network's index here, and no style is set.
Structure::Structure(Network* network, std::u16string name, AutoRef<PartSize> size,
                     const TvGePoint3d& location, double rotation, double bottom)
    : network_(network),
      name_(std::move(name)),
      size_(std::move(size)),
      location_(location),
      rotation_(rotation),
      bottom_(bottom) {}

// For a box this is the inner width. 1200 in the record gives 1.2; a missing field gives no value
// rather than 0.
std::optional<double> Structure::innerDiameter() const {
    auto mm = size_->number(IsBox(*size_.get()) ? kFieldStructureInnerWidth
                                                : kFieldStructureInnerDiameter);
    if (!mm) return std::nullopt;
    return *mm / 1000.0;
}

// Only a box has an inner length; a cylinder has a diameter alone.
std::optional<double> Structure::innerLength() const {
    if (!IsBox(*size_.get())) return std::nullopt;
    auto mm = size_->number(kFieldStructureInnerLength);
    if (!mm) return std::nullopt;
    return *mm / 1000.0;
}

// Searches all pipes of the network; one with both ends here is listed once.
std::vector<Pipe*> Structure::connectedPipes() const {
    std::vector<Pipe*> r;
    if (!network_) return r;
    for (Pipe* p : network_->pipes())
        if (p->connection(0) == this || p->connection(1) == this) r.push_back(p);
    return r;
}

// Names are unique among the network's structures; setting the present name again is allowed.
HostStatus Structure::setName(const std::u16string& name) {
    if (name.empty()) return kHostInvalidArg;
    if (!network_) return kHostFail;
    Structure* other = network_->findStructure(name);
    if (other && other != this) return kHostFail;
    // The index is keyed by name, so the old entry must go while name_ still holds it.
    network_->structureNames_.erase(name_);
    name_ = name;
    network_->structureNames_.insert(name_, this);
    return kHostOk;
}

// The depth is kept: top 10 and bottom 7 moved to z 12 give bottom 9.
HostStatus Structure::setLocation(const TvGePoint3d& location) {
    if (!IsFinite(location)) return kHostInvalidArg;
    // Depth and plan movement must be taken before location_ is overwritten.
    double depth = location_.z - bottom_;
    const bool movedInPlan = location.x != location_.x || location.y != location_.y;
    location_ = location;
    bottom_ = location.z - depth;
    // Runs after the new location is stored. The loop walks a separate list, so connections may
    // change meanwhile; a change of level alone leaves the pipes untouched.
    if (movedInPlan)
        for (Pipe* pipe : connectedPipes()) pipe->breakDetachedEnds();
    return kHostOk;
}

// Stored as given, not reduced to one turn.
HostStatus Structure::setRotation(double radians) {
    if (!std::isfinite(radians)) return kHostInvalidArg;
    rotation_ = radians;
    return kHostOk;
}

// The size must be a structure's, carry the given part id and belong to this document. Location
// and levels stay as they are.
HostStatus Structure::swapPart(const std::u16string& partId, PartSize* size) {
    if (!network_ || !network_->document()) return kHostFail;
    if (!size || size->domain() != PartDomain::Structure || size->partId() != partId ||
        !network_->document()->containsSize(size))
        return kHostInvalidArg;
    size_ = AutoRef<PartSize>::Share(size);
    return kHostOk;
}

HostStatus Structure::setStyle(Style* style) {
    if (!network_ || !network_->document()) return kHostFail;
    if (!style || style->kind() != StyleKind::Structure ||
        !network_->document()->containsStyle(style))
        return kHostInvalidArg;
    style_ = AutoRef<Style>::Share(style);
    return kHostOk;
}

// partId must name the present part, which guards against fitting to the limits of another. All
// checks come before the two assignments, so a refusal changes nothing.
HostStatus Structure::fitLevels(const std::u16string& partId, double top, double bottom) {
    if (partId != size_->partId()) return kHostInvalidArg;
    if (!std::isfinite(top) || !std::isfinite(bottom) || top < bottom) return kHostInvalidArg;
    double depthMm = (top - bottom) * 1000.0;
    // A limit the record lacks is not tested. The tolerance lets a depth pass that rounding puts
    // just below 1200 mm when the minimum is 1200.
    if (auto lo = size_->number(kFieldMinDepth); lo && depthMm < *lo - kDepthToleranceMm)
        return kHostFail;
    if (auto hi = size_->number(kFieldMaxDepth); hi && depthMm > *hi + kDepthToleranceMm)
        return kHostFail;
    location_.z = top;
    bottom_ = bottom;
    return kHostOk;
}

HostStatus Structure::StructureName(AutoString* name) {
    if (faulted("StructureName")) return kHostFail;
    return GiveValue(name_, name);
}

HostStatus Structure::SetStructureName(const AutoString& name) {
    if (faulted("SetStructureName")) return kHostFail;
    return setName(name);
}

HostStatus Structure::StructurePosition(IPoint** point) {
    if (faulted("StructurePosition")) return kHostFail;
    return GivePoint(position_, location_, name_, point);
}

HostStatus Structure::SetStructureLocation(const Variant& location) {
    if (faulted("SetStructureLocation")) return kHostFail;
    TvGePoint3d p;
    if (!PointFromVariant(location, &p)) return kHostInvalidArg;
    return setLocation(p);
}

HostStatus Structure::SetStructureRotation(double radians) {
    if (faulted("SetStructureRotation")) return kHostFail;
    return setRotation(radians);
}

// The cast gives null for a null pointer or another implementation of the interface, and swapPart
// refuses null.
HostStatus Structure::SwapStructurePart(const AutoString& partId, IPartSize* size) {
    if (faulted("SwapStructurePart")) return kHostFail;
    return swapPart(partId, dynamic_cast<PartSize*>(size));
}

// A null target is an invalid argument; a structure without a style is a failure.
HostStatus Structure::StructureStyle(IStyle** style) {
    if (faulted("StructureStyle")) return kHostFail;
    if (!style) return kHostInvalidArg;
    if (!style_) return kHostFail;
    return Give(style_.get(), style);
}

// As with parts, a foreign or null style becomes null and setStyle refuses it.
HostStatus Structure::SetStructureStyle(IStyle* style) {
    if (faulted("SetStructureStyle")) return kHostFail;
    return setStyle(dynamic_cast<Style*>(style));
}

HostStatus Structure::FitStructureLevels(const AutoString& partId, double top, double bottom) {
    if (faulted("FitStructureLevels")) return kHostFail;
    return fitLevels(partId, top, bottom);
}

// The top level is the z of the location, so SetStructureLocation changes it too.
HostStatus Structure::StructureTopLevel(double* level) {
    if (faulted("StructureTopLevel")) return kHostFail;
    return GiveValue(location_.z, level);
}

HostStatus Structure::StructureBottomLevel(double* level) {
    if (faulted("StructureBottomLevel")) return kHostFail;
    return GiveValue(bottom_, level);
}

HostStatus Structure::StructurePartData(IPartDataRecord** record) {
    if (faulted("StructurePartData")) return kHostFail;
    if (!record) return kHostInvalidArg;
    // The record of the structure's size; it holds "PrtID".
    return size_->giveRecord(record);
}

// Gives the inner width when the part is a box.
HostStatus Structure::StructureInnerDiameter(double* metres) {
    if (faulted("StructureInnerDiameter")) return kHostFail;
    return GiveIfKnown(innerDiameter(), metres);
}

HostStatus Structure::StructureInnerLength(double* metres) {
    if (faulted("StructureInnerLength")) return kHostFail;
    return GiveIfKnown(innerLength(), metres);
}

}  // namespace standin::civil
