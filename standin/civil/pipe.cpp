// Pipes: part and size, centre line, style, connections.
#include <cmath>

#include "standin/civil/civil_internal.h"

namespace standin::civil {

namespace {

// Keeps a pipe's centre line, part size, style and end connections, and answers the host's calls
// about them. The host entry points check for a fault, convert their arguments and then go through
// the plain methods, which hold the actual rules. Those rules lean on the owning network and its
// document: renaming, connecting, swapping the part and setting a style fail once the pipe has no
// network. Dimensions are not stored in the pipe but read from the current size each time, so a
// swapped part shows at once.
bool IsRectangular(const PartSize& size) { return size.shape() == kShapeRectangularPipe; }

// A connection holds while its structure stands at the pipe's end: within
// a hundredth of a unit in plan, as the host's own snapping.
constexpr double kJoinTolerance = 0.01;

bool StandsAt(const Structure& structure, const TvGePoint3d& p) {
    const TvGePoint3d at = structure.position();
    return std::fabs(at.x - p.x) < kJoinTolerance && std::fabs(at.y - p.y) < kJoinTolerance;
}

}  // namespace

void Pipe::breakDetachedEnds() {
    for (int end = 0; end < 2; ++end)
        if (ends_[end] && !StandsAt(*ends_[end].get(), end == 0 ? start_ : end_))
            ends_[end].reset();
}

Pipe::Pipe(Network* network, std::u16string name, AutoRef<PartSize> size, const TvGePoint3d& start,
           const TvGePoint3d& end)
    : network_(network), name_(std::move(name)), size_(std::move(size)), start_(start), end_(end) {}

// Null stands for both an end number other than 0 or 1 and an end with nothing connected.
Structure* Pipe::connection(int end) const {
    if (end != 0 && end != 1) return nullptr;
    return ends_[end].get();
}

std::optional<double> Pipe::innerDiameter() const {
    auto mm =
        size_->number(IsRectangular(*size_.get()) ? kFieldPipeInnerWidth : kFieldPipeInnerDiameter);
    if (!mm) return std::nullopt;
    return *mm / 1000.0;
}

std::optional<double> Pipe::innerHeight() const {
    auto mm = size_->number(IsRectangular(*size_.get()) ? kFieldPipeInnerHeight
                                                        : kFieldPipeInnerDiameter);
    if (!mm) return std::nullopt;
    return *mm / 1000.0;
}

std::int32_t Pipe::sectionShape() const {
    return IsRectangular(*size_.get()) ? kSectionRectangular : kSectionSingleDimension;
}

// Fall per plan length, positive when the pipe drops from start to end: from z 10.0 to 9.5 over 50
// in plan gives 0.01. The division depends on the ends differing in plan, which setEndPoints
// enforces.
double Pipe::slope() const {
    double plan = std::hypot(end_.x - start_.x, end_.y - start_.y);
    return (start_.z - end_.z) / plan;
}

HostStatus Pipe::setName(const std::u16string& name) {
    if (name.empty()) return kHostInvalidArg;
    if (!network_) return kHostFail;
    Pipe* other = network_->findPipe(name);
    // Finding this same pipe is no conflict, so setting the current name again succeeds.
    if (other && other != this) return kHostFail;
    // The index is keyed by name, so the old entry has to go while name_ still holds the old key.
    // Changing name_ first would leave a stale entry behind.
    network_->pipeNames_.erase(name_);
    name_ = name;
    network_->pipeNames_.insert(name_, this);
    return kHostOk;
}

HostStatus Pipe::setEndPoints(const TvGePoint3d& start, const TvGePoint3d& end) {
    if (!IsFinite(start) || !IsFinite(end) || (start.x == end.x && start.y == end.y))
        return kHostInvalidArg;
    start_ = start;
    end_ = end;
    breakDetachedEnds();
    return kHostOk;
}

// Goes through setEndPoints so that an offset that makes a coordinate infinite or NaN is refused,
// with the pipe left in place.
HostStatus Pipe::move(const TvGeVector3d& offset) {
    TvGePoint3d a{start_.x + offset.x, start_.y + offset.y, start_.z + offset.z};
    TvGePoint3d b{end_.x + offset.x, end_.y + offset.y, end_.z + offset.z};
    return setEndPoints(a, b);
}

HostStatus Pipe::connect(std::int32_t end, Structure* structure) {
    if (end != 0 && end != 1) return kHostInvalidArg;
    if (!network_) return kHostFail;
    // A null structure disconnects the end. The structure's bottom is not raised again.
    if (!structure) {
        ends_[end].reset();
        return kHostOk;
    }
    // Pipe and structure must belong to the same network; the pointers are compared, not the
    // names.
    if (structure->network_ != network_) return kHostInvalidArg;
    ends_[end] = AutoRef<Structure>::Share(structure);
    const TvGePoint3d& p = end == 0 ? start_ : end_;
    // The end point lies on the centre line, so the invert is half the inner height lower: z 100.0
    // with a height of 0.6 gives 99.7. A structure bottom at 99.9 is lowered to 99.7, one at 99.5
    // stays. Without a known height the centre line itself is used.
    double invert = p.z - innerHeight().value_or(0.0) / 2.0;
    if (invert < structure->bottom_) structure->bottom_ = invert;
    return kHostOk;
}

HostStatus Pipe::swapPart(const std::u16string& partId, PartSize* size) {
    if (!network_ || !network_->document()) return kHostFail;
    // The part id has to match the size's own, and the size must be one the document's parts lists
    // hold, so a size from elsewhere is refused even if its values are equal.
    if (!size || size->domain() != PartDomain::Pipe || size->partId() != partId ||
        !network_->document()->containsSize(size))
        return kHostInvalidArg;
    size_ = AutoRef<PartSize>::Share(size);
    return kHostOk;
}

// Structure styles are refused here although they share the Style type, as are styles that the
// document does not contain.
HostStatus Pipe::setStyle(Style* style) {
    if (!network_ || !network_->document()) return kHostFail;
    if (!style || style->kind() != StyleKind::Pipe || !network_->document()->containsStyle(style))
        return kHostInvalidArg;
    style_ = AutoRef<Style>::Share(style);
    return kHostOk;
}

HostStatus Pipe::PipeName(AutoString* name) {
    if (faulted("PipeName")) return kHostFail;
    return GiveValue(name_, name);
}

HostStatus Pipe::SetPipeName(const AutoString& name) {
    if (faulted("SetPipeName")) return kHostFail;
    return setName(name);
}

HostStatus Pipe::PipeStartPoint(IPoint** point) {
    if (faulted("PipeStartPoint")) return kHostFail;
    return GivePoint(points_[0], start_, name_, point);
}

HostStatus Pipe::PipeEndPoint(IPoint** point) {
    if (faulted("PipeEndPoint")) return kHostFail;
    return GivePoint(points_[1], end_, name_, point);
}

HostStatus Pipe::SetPipeEndPoints(const Variant& start, const Variant& end) {
    if (faulted("SetPipeEndPoints")) return kHostFail;
    TvGePoint3d a, b;
    if (!PointFromVariant(start, &a) || !PointFromVariant(end, &b)) return kHostInvalidArg;
    return setEndPoints(a, b);
}

HostStatus Pipe::MovePipe(const Variant& from, const Variant& to) {
    if (faulted("MovePipe")) return kHostFail;
    TvGePoint3d a, b;
    if (!PointFromVariant(from, &a) || !PointFromVariant(to, &b)) return kHostInvalidArg;
    // Only the difference counts, so from need not lie on the pipe: from (1, 1, 0) to (4, 3, 0)
    // shifts both ends by (3, 2, 0).
    return move(TvGeVector3d{b.x - a.x, b.y - a.y, b.z - a.z});
}

HostStatus Pipe::ConnectPipeEnd(std::int32_t end, IStructure* structure) {
    if (faulted("ConnectPipeEnd")) return kHostFail;
    auto* s = dynamic_cast<Structure*>(structure);
    // A null pointer ends up here too, so this call cannot disconnect an end; connect itself can.
    if (!s) return kHostInvalidArg;
    return connect(end, s);
}

HostStatus Pipe::SwapPipePart(const AutoString& partId, IPartSize* size) {
    if (faulted("SwapPipePart")) return kHostFail;
    return swapPart(partId, dynamic_cast<PartSize*>(size));
}

HostStatus Pipe::PipeStyle(IStyle** style) {
    if (faulted("PipeStyle")) return kHostFail;
    if (!style) return kHostInvalidArg;
    // The constructor sets no style, so a pipe that has not been given one reports failure instead
    // of a null style.
    if (!style_) return kHostFail;
    return Give(style_.get(), style);
}

HostStatus Pipe::SetPipeStyle(IStyle* style) {
    if (faulted("SetPipeStyle")) return kHostFail;
    return setStyle(dynamic_cast<Style*>(style));
}

HostStatus Pipe::ResetPipeOption(std::int32_t value) {
    if (faulted("ResetPipeOption")) return kHostFail;
    resetOption_ = value;
    return kHostOk;
}

HostStatus Pipe::PipeInnerDiameter(double* metres) {
    if (faulted("PipeInnerDiameter")) return kHostFail;
    return GiveIfKnown(innerDiameter(), metres);
}

HostStatus Pipe::PipeInnerHeight(double* metres) {
    if (faulted("PipeInnerHeight")) return kHostFail;
    return GiveIfKnown(innerHeight(), metres);
}

HostStatus Pipe::PipeSectionShape(std::int32_t* code) {
    if (faulted("PipeSectionShape")) return kHostFail;
    return GiveValue(sectionShape(), code);
}

HostStatus Pipe::PipeSlope(double* slope) {
    if (faulted("PipeSlope")) return kHostFail;
    return GiveValue(this->slope(), slope);
}

}  // namespace standin::civil
