// The session's finds and its selection by name, answered from the drawing
// index. Each answer is the one a walk over every network and item would
// give: candidates are tried in walk order, what the index does not know is
// read from the host on the way, the item found is confirmed by reading it
// afresh, and the network the walk would leave current is selected once.
#include <utility>

#include "parts/civil_session.h"
#include "parts/collection_reads.h"

struct IndexedFind {
    // The first of the candidates that the host confirms: an item whose
    // cached value fails the test is passed over; any other is fetched
    // when the index has no reference to it, then read afresh and tested.
    template <class Item, class Cached, class Confirm, class Fetch>
    static std::optional<std::uint32_t> FirstConfirmed(ItemTable<Item>& table, Candidates& ids,
                                                       const Cached& cached, const Confirm& confirm,
                                                       const Fetch& fetch) {
        while (std::optional<std::uint32_t> id = ids.Next()) {
            if (!cached(table.at(*id))) continue;
            if (!table.at(*id).ref) {
                AutoRef<Item> item;
                if (!fetch(table.at(*id), item)) continue;
                table.SetRef(*id, std::move(item));
            }
            if (confirm(table, *id)) return id;
        }
        return std::nullopt;
    }

    // An all-network find over the candidates: the item found with its
    // network current, or 0 with the last network selected, as the walk
    // leaves it. A network that cannot be selected is passed over whole.
    template <class Item, class Cached, class Confirm, class Fetch>
    static std::int32_t All(CivilSession& s, ItemTable<Item>& table, Candidates ids,
                            std::int32_t count, AutoRef<Item>& out, const Cached& cached,
                            const Confirm& confirm, const Fetch& fetch) {
        while (std::optional<std::uint32_t> id =
                   FirstConfirmed(table, ids, cached, confirm, fetch)) {
            const std::uint32_t k = table.at(*id).network;
            if (s.SelectIndexed(k)) {
                out = table.at(*id).ref;
                return 1;
            }
            ids.SkipNetwork(k);
        }
        s.SelectIndexed(static_cast<std::uint32_t>(count - 1));
        return 0;
    }

    // ItemAt of the item's network collection, for an item the index holds
    // no reference to.
    static auto StructureFetch(CivilSession& s) {
        // The lambda holds the session by reference and looks the collection up when called, by
        // the network and slot stored in the entry.
        return [&s](const IndexedItem<IStructure>& e, AutoRef<IStructure>& out) {
            return FetchItem(s.index_.networks[e.network].structures,
                             static_cast<std::int32_t>(e.slot), out);
        };
    }
    static auto PipeFetch(CivilSession& s) {
        return [&s](const IndexedItem<IPipe>& e, AutoRef<IPipe>& out) {
            return FetchItem(s.index_.networks[e.network].pipes, static_cast<std::int32_t>(e.slot),
                             out);
        };
    }
};

namespace {

auto StructureNameTests(const std::u16string& name) {
    // Both lambdas refer to the caller's name, which has to outlive the returned pair.
    auto cached = [&name](const IndexedItem<IStructure>& e) {
        return !e.name || SameHostName(*e.name, name);
    };
    auto confirm = [&name](StructureTable& t, std::uint32_t id) {
        // The name may be dereferenced because a successful read has just stored it; after a
        // failed read the second test is not reached.
        return ReadStructureName(t, id) && SameHostName(*t.at(id).name, name);
    };
    return std::pair{cached, confirm};
}

auto PipeNameTests(const std::u16string& name) {
    auto cached = [&name](const IndexedItem<IPipe>& e) {
        return !e.name || SameHostName(*e.name, name);
    };
    // As for structures, the read comes first and guards the access to the name.
    auto confirm = [&name](PipeTable& t, std::uint32_t id) {
        return ReadPipeName(t, id) && SameHostName(*t.at(id).name, name);
    };
    return std::pair{cached, confirm};
}

}  // namespace

void CivilSession::SetIndexedFinds(bool on) {
    indexedFinds_ = on;
    // The index is dropped whichever way the switch goes, so turning it on starts from a fresh
    // reading of the drawing.
    index_.Clear();
}

std::optional<std::int32_t> CivilSession::IndexedNetworkCount() {
    // Three outcomes: 0 when there are no networks, the count when the index is ready, and nothing
    // when it could not be built, which sends the caller to the walk.
    const std::int32_t count = CountOf(networks);
    if (count <= 0) return 0;
    // A changed number of networks makes the stored positions unusable. Rebuilding also drops both
    // item tables, which refer to networks by position.
    if (!index_.networksBuilt || index_.networks.size() != static_cast<std::size_t>(count)) {
        if (!BuildNetworkTable(networks.get(), count, index_)) return std::nullopt;
    }
    return count;
}

std::optional<std::uint32_t> CivilSession::CurrentIndexed() const {
    if (!index_.networksBuilt || currentIndex_ < 0 ||
        static_cast<std::size_t>(currentIndex_) >= index_.networks.size())
        return std::nullopt;
    if (!currentNetwork_ || !currentPipes_ || !currentStructures_) return std::nullopt;
    if (currentNetwork_.get() != selectedNetwork_ || currentPipes_.get() != selectedPipes_ ||
        currentStructures_.get() != selectedStructures_)
        return std::nullopt;
    return static_cast<std::uint32_t>(currentIndex_);
}

bool CivilSession::SelectIndexed(std::uint32_t k) {
    // An empty result compares unequal to any k, so an unknown current network leads to a new
    // selection.
    if (CurrentIndexed() == k) return true;
    return SelectNetworkByIndex(static_cast<std::int32_t>(k)) != 0;
}

StructureTable& CivilSession::IndexedStructures() {
    // The networks must have been built before, as the table is filled from them. The reference
    // returned is good until the table is reset or built anew.
    if (!index_.structures) BuildStructureTable(index_);
    return *index_.structures;
}

PipeTable& CivilSession::IndexedPipes() {
    // Pipes have their own table, so a session that looks up structures alone does not read the
    // pipes.
    if (!index_.pipes) BuildPipeTable(index_);
    return *index_.pipes;
}

std::int32_t CivilSession::FindStructureAt(PlanPoint p, AutoRef<IStructure>& structure) {
    if (!indexedFinds_ || initialised <= 0) return WalkStructureAt(p, structure);
    structure.reset();
    std::optional<std::int32_t> count = IndexedNetworkCount();
    if (!count) return WalkStructureAt(p, structure);
    if (*count <= 0) return 0;
    StructureTable& table = IndexedStructures();
    auto cached = [p](const IndexedItem<IStructure>& e) {
        return !e.start || NearPlan(*e.start, p);
    };
    auto confirm = [p](StructureTable& t, std::uint32_t id) {
        return ReadStructurePosition(t, id) && NearPlan(*t.at(id).start, p);
    };
    return IndexedFind::All(*this, table, table.PointCandidates(p), *count, structure, cached,
                            confirm, IndexedFind::StructureFetch(*this));
}

std::int32_t CivilSession::FindPipeByEnds(PlanPoint a, PlanPoint b, AutoRef<IPipe>& pipe) {
    if (!indexedFinds_ || initialised <= 0) return WalkPipeByEnds(a, b, pipe);
    pipe.reset();
    std::optional<std::int32_t> count = IndexedNetworkCount();
    if (!count) return WalkPipeByEnds(a, b, pipe);
    if (*count <= 0) return 0;
    PipeTable& table = IndexedPipes();
    auto cached = [a, b](const IndexedItem<IPipe>& e) {
        return !e.start || !e.end || EndsJoin(e.start, e.end, a, b);
    };
    auto confirm = [a, b](PipeTable& t, std::uint32_t id) {
        ReadPipeEnds(t, id);
        return EndsJoin(t.at(id).start, t.at(id).end, a, b);
    };
    return IndexedFind::All(*this, table, table.EndCandidates(a, b), *count, pipe, cached, confirm,
                            IndexedFind::PipeFetch(*this));
}

std::int32_t CivilSession::FindStructureInCurrentNetwork(const std::u16string& name,
                                                         AutoRef<IStructure>& structure) {
    const std::optional<std::uint32_t> k = CurrentIndexed();
    if (!indexedFinds_ || !k) return WalkStructureInCurrentNetwork(name, structure);
    structure.reset();
    std::int32_t count = 0;
    if (!HostSucceeded(currentStructures_->ItemCount(&count))) return 0;
    // A count the index does not know: the network changed behind its back.
    if (count != index_.networks[*k].structureCount) {
        index_.Clear();
        return WalkStructureInCurrentNetwork(name, structure);
    }
    StructureTable& table = IndexedStructures();
    auto [cached, confirm] = StructureNameTests(name);
    Candidates ids = table.NameCandidates(name, *k);
    std::optional<std::uint32_t> at = IndexedFind::FirstConfirmed(
        table, ids, cached, confirm, IndexedFind::StructureFetch(*this));
    if (!at) return 0;
    structure = table.at(*at).ref;
    return 1;
}

std::int32_t CivilSession::FindPipeInCurrentNetwork(const std::u16string& name,
                                                    AutoRef<IPipe>& pipe) {
    const std::optional<std::uint32_t> k = CurrentIndexed();
    if (!indexedFinds_ || !k) return WalkPipeInCurrentNetwork(name, pipe);
    pipe.reset();
    std::int32_t count = 0;
    if (!HostSucceeded(currentPipes_->ItemCount(&count))) return 0;
    if (count != index_.networks[*k].pipeCount) {
        index_.Clear();
        return WalkPipeInCurrentNetwork(name, pipe);
    }
    PipeTable& table = IndexedPipes();
    auto [cached, confirm] = PipeNameTests(name);
    Candidates ids = table.NameCandidates(name, *k);
    std::optional<std::uint32_t> at =
        IndexedFind::FirstConfirmed(table, ids, cached, confirm, IndexedFind::PipeFetch(*this));
    if (!at) return 0;
    pipe = table.at(*at).ref;
    return 1;
}

std::optional<std::uint32_t> CivilSession::IndexedNetworkNamed(const std::u16string& name,
                                                               std::int32_t count) {
    // The index is used here only if it is already built and has the right size; selecting a
    // network does not start a build.
    if (!indexedFinds_ || !index_.networksBuilt ||
        index_.networks.size() != static_cast<std::size_t>(count))
        return std::nullopt;
    // The first network whose known name matches, confirmed by reading its
    // name again. A name not known, or changed (the network may have been
    // renamed through its own object), sends the search to the walk.
    for (std::size_t k = 0; k < index_.networks.size(); ++k) {
        IndexedNetwork& n = index_.networks[k];
        if (n.name && !SameHostName(*n.name, name)) continue;
        // A network without a known name might be the first match, so going on to later ones could
        // give a different answer from the walk.
        if (!n.name) break;
        AutoString now;
        const bool readable = HostSucceeded(n.network->NetworkName(&now));
        // The fresh name is kept even when it no longer matches, or dropped when unreadable, so
        // the next search starts from what the host said last.
        n.name = readable ? std::optional(now) : std::nullopt;
        if (readable && SameHostName(now, name)) return static_cast<std::uint32_t>(k);
        break;
    }
    return std::nullopt;
}

std::int32_t CivilSession::SelectNetworkByName(const std::u16string& name) {
    if (initialised <= 0) return 0;
    const std::optional<std::uint32_t> current = CurrentIndexed();
    const std::int32_t count = CountOf(networks);
    if (const std::optional<std::uint32_t> k =
            count > 0 ? IndexedNetworkNamed(name, count) : std::nullopt) {
        // Still current as the session selected it: the collections held
        // are those a new selection would fetch.
        if (current == *k) return 1;
        return SelectNetworkByIndex(static_cast<std::int32_t>(*k));
    }
    ClearCurrentNetwork();
    if (count <= 0) return 0;
    return WalkNetworkByName(name, count);
}

void CivilSession::NoteStructureAdded(IStructure* structure) {
    if (!index_.networksBuilt) return;
    // A new structure is entered under the current network. If that is unknown, its place in the
    // index is too, and the index is dropped.
    const std::optional<std::uint32_t> k = CurrentIndexed();
    if (!k || !structure) {
        index_.Clear();
        return;
    }
    IndexedNetwork& n = index_.networks[*k];
    // The old count becomes the slot: with 12 structures the new one gets slot 12 and the count
    // becomes 13. That keeps the count check in FindStructureInCurrentNetwork satisfied.
    const auto slot = static_cast<std::uint32_t>(n.structureCount++);
    // Without a table the raised count is enough, as a later build goes through that many slots.
    // With one, the entry is added without name or position, and a search reads them when needed.
    if (index_.structures) index_.structures->Add(*k, slot, AutoRef<IStructure>::Share(structure));
}

void CivilSession::NotePipeAdded(IPipe* pipe) {
    if (!index_.networksBuilt) return;
    const std::optional<std::uint32_t> k = CurrentIndexed();
    if (!k || !pipe) {
        index_.Clear();
        return;
    }
    IndexedNetwork& n = index_.networks[*k];
    // The count is raised even while no pipe table exists, so that a later build includes the new
    // pipe.
    const auto slot = static_cast<std::uint32_t>(n.pipeCount++);
    if (index_.pipes) index_.pipes->Add(*k, slot, AutoRef<IPipe>::Share(pipe));
}

void CivilSession::NoteStructureChanged(IStructure* structure) {
    if (!index_.structures) return;
    // A known object just loses its name and position and is read again by the next search that
    // reaches it; the other entries stay.
    if (std::optional<std::uint32_t> id = index_.structures->IdOf(structure))
        index_.structures->Forget(*id);
    else index_.structures.reset();  // built again at the next find
}

void CivilSession::NotePipeChanged(IPipe* pipe) {
    if (!index_.pipes) return;
    // For an object the table does not hold, it is unclear which entry is out of date, so the pipe
    // table goes while the networks and structures stay.
    if (std::optional<std::uint32_t> id = index_.pipes->IdOf(pipe)) index_.pipes->Forget(*id);
    else index_.pipes.reset();
}

void CivilSession::NoteStructureRead(IStructure* structure, std::optional<std::u16string> name,
                                     std::optional<PlanPoint> position) {
    if (!index_.structures) return;
    const std::optional<std::uint32_t> id = index_.structures->IdOf(structure);
    // An object the table does not hold has no entry to update, and merely reading it made nothing
    // out of date.
    if (!id) return;
    index_.structures->SetName(*id, std::move(name));
    // Values read elsewhere are stored without another host call. An absent position makes the
    // structure loose again.
    index_.structures->SetPoints(*id, position, std::nullopt);
}

void CivilSession::NotePipeRead(IPipe* pipe, std::optional<std::u16string> name,
                                std::optional<PlanPoint> start, std::optional<PlanPoint> end) {
    if (!index_.pipes) return;
    const std::optional<std::uint32_t> id = index_.pipes->IdOf(pipe);
    if (!id) return;
    index_.pipes->SetName(*id, std::move(name));
    // Both ends are needed to file the pipe; if one is absent, it stays a candidate for every
    // point search.
    index_.pipes->SetPoints(*id, start, end);
}
