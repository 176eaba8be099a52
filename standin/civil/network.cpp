// Pipe networks and their pipe and structure collections.
#include <algorithm>
#include <cmath>

#include "standin/civil/civil_internal.h"
#include "standin/civil/collection_object.h"

namespace standin::civil {

// The pipes of a network, to which the host can add one.
class PipeCollectionObject final : public CollectionObject<IPipeCollection, Network, Pipe> {
public:
    using CollectionObject::CollectionObject;

    HostStatus AddPipe(const AutoString& partId, IPartSize* size, const Variant& start,
                       const Variant& end, IPipe** pipe) override {
        if (faulted("AddPipe")) return kHostFail;
        TvGePoint3d a, b;
        if (!pipe || !PointFromVariant(start, &a) || !PointFromVariant(end, &b))
            return kHostInvalidArg;
        Pipe* created = nullptr;
        HostStatus s =
            owner()->createPipe(partId, dynamic_cast<PartSize*>(size), a, b, {}, &created);
        if (s != kHostOk) return s;
        return Give(created, pipe);
    }
};

// The structures of a network, to which the host can add one.
class StructureCollectionObject final
    : public CollectionObject<IStructureCollection, Network, Structure> {
public:
    using CollectionObject::CollectionObject;

    HostStatus AddStructure(const AutoString& partId, IPartSize* size, const Variant& location,
                            double rotation, IStructure** structure) override {
        if (faulted("AddStructure")) return kHostFail;
        TvGePoint3d p;
        if (!structure || !PointFromVariant(location, &p)) return kHostInvalidArg;
        Structure* created = nullptr;
        HostStatus s = owner()->createStructure(partId, dynamic_cast<PartSize*>(size), p, rotation,
                                                {}, &created);
        if (s != kHostOk) return s;
        return Give(created, structure);
    }
};

Network::Network(CivilDocument* document, std::u16string name)
    : document_(document), name_(std::move(name)) {}

Network::~Network() { detach(); }

// Pipes and structures that callers still hold can outlive the network, so their back pointers are
// cleared before they would dangle. The lists themselves are left as they are.
void Network::detach() {
    for (auto& p : pipes_) p->network_ = nullptr;
    for (auto& s : structures_) s->network_ = nullptr;
}

// The result is a snapshot of plain pointers in list order: it holds no references and does not
// follow later additions or removals.
std::vector<Pipe*> Network::pipes() const {
    std::vector<Pipe*> r;
    for (const auto& p : pipes_) r.push_back(p.get());
    return r;
}

std::vector<Structure*> Network::structures() const {
    std::vector<Structure*> r;
    for (const auto& s : structures_) r.push_back(s.get());
    return r;
}

Pipe* Network::findPipe(const std::u16string& name) const { return pipeNames_.find(name); }

Structure* Network::findStructure(const std::u16string& name) const {
    return structureNames_.find(name);
}

HostStatus Network::setName(const std::u16string& name) {
    if (name.empty()) return kHostInvalidArg;
    if (!document_) return kHostFail;
    Network* other = document_->findNetwork(name);
    // The name may already belong to this network, so setting the present name again succeeds.
    if (other && other != this) return kHostFail;
    name_ = name;
    return kHostOk;
}

HostStatus Network::createPipe(const std::u16string& partId, PartSize* size,
                               const TvGePoint3d& start, const TvGePoint3d& end,
                               const std::u16string& name, Pipe** pipe) {
    if (!document_) return kHostFail;
    if (!size || size->domain() != PartDomain::Pipe || size->partId() != partId ||
        !document_->containsSize(size))
        return kHostInvalidArg;
    if (!IsFinite(start) || !IsFinite(end) || (start.x == end.x && start.y == end.y))
        return kHostInvalidArg;
    std::u16string given = name;
    if (given.empty()) given = pipeNames_.freeDefaultName();
    else if (findPipe(given)) return kHostFail;
    auto created = MakeObject<Pipe>(this, given, AutoRef<PartSize>::Share(size), start, end);
    created->style_ = AutoRef<Style>::Share(document_->defaultStyle(StyleKind::Pipe));
    pipes_.push_back(created);
    pipeNames_.insert(given, created.get());
    *pipe = created.get();
    return kHostOk;
}

HostStatus Network::createStructure(const std::u16string& partId, PartSize* size,
                                    const TvGePoint3d& location, double rotation,
                                    const std::u16string& name, Structure** structure) {
    if (!document_) return kHostFail;
    if (!size || size->domain() != PartDomain::Structure || size->partId() != partId ||
        !document_->containsSize(size))
        return kHostInvalidArg;
    if (!IsFinite(location) || !std::isfinite(rotation)) return kHostInvalidArg;
    std::u16string given = name;
    if (given.empty()) given = structureNames_.freeDefaultName();
    else if (findStructure(given)) return kHostFail;
    auto created = MakeObject<Structure>(this, given, AutoRef<PartSize>::Share(size), location,
                                         rotation, location.z - DefaultStructureDepth(*size));
    created->style_ = AutoRef<Style>::Share(document_->defaultStyle(StyleKind::Structure));
    structures_.push_back(created);
    structureNames_.insert(given, created.get());
    *structure = created.get();
    return kHostOk;
}

Pipe* Network::addPipe(PartSize* size, const TvGePoint3d& start, const TvGePoint3d& end,
                       const std::u16string& name) {
    Pipe* pipe = nullptr;
    // The part id is read from the size itself, so null has to be turned away here, before
    // createPipe could check it.
    if (!size) return nullptr;
    if (createPipe(size->partId(), size, start, end, name, &pipe) != kHostOk) return nullptr;
    return pipe;
}

Structure* Network::addStructure(PartSize* size, const TvGePoint3d& location, double rotation,
                                 const std::u16string& name) {
    Structure* structure = nullptr;
    if (!size) return nullptr;
    if (createStructure(size->partId(), size, location, rotation, name, &structure) != kHostOk)
        return nullptr;
    return structure;
}

bool Network::removePipe(Pipe* pipe) {
    auto it = std::find_if(pipes_.begin(), pipes_.end(),
                           [pipe](const AutoRef<Pipe>& p) { return p.get() == pipe; });
    if (it == pipes_.end()) return false;
    AutoRef<Pipe> keep = *it;  // alive until the end of this function at least
    pipes_.erase(it);
    // Gives the name back, and with it any default number, so that the next unnamed pipe can get
    // it.
    pipeNames_.erase(keep->name());
    keep->network_ = nullptr;
    return true;
}

bool Network::removeStructure(Structure* structure) {
    auto it =
        std::find_if(structures_.begin(), structures_.end(),
                     [structure](const AutoRef<Structure>& s) { return s.get() == structure; });
    if (it == structures_.end()) return false;
    AutoRef<Structure> keep = *it;
    structures_.erase(it);
    structureNames_.erase(keep->name());
    keep->network_ = nullptr;
    for (auto& p : pipes_)
        for (auto& e : p->ends_)
            if (e.get() == structure) e.reset();
    return true;
}

HostStatus Network::NetworkName(AutoString* name) {
    if (faulted("NetworkName")) return kHostFail;
    return GiveValue(name_, name);
}

HostStatus Network::SetNetworkName(const AutoString& name) {
    if (faulted("SetNetworkName")) return kHostFail;
    // The rules for empty and taken names are applied in setName, so both ways of renaming agree.
    return setName(name);
}

HostStatus Network::NetworkPipes(IPipeCollection** pipes) {
    if (faulted("NetworkPipes")) return kHostFail;
    // The collection gets the address of pipes_, not a copy of the list. pipeCollection_ is a
    // plain pointer and by itself keeps no collection alive.
    return GiveHeld<PipeCollectionObject>(pipeCollection_, pipes, this, &pipeCollection_, &pipes_);
}

HostStatus Network::NetworkStructures(IStructureCollection** structures) {
    if (faulted("NetworkStructures")) return kHostFail;
    return GiveHeld<StructureCollectionObject>(structureCollection_, structures, this,
                                               &structureCollection_, &structures_);
}

}  // namespace standin::civil
