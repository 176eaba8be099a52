// The session's finds as values: each selects and searches as the walk or
// the index does, and hands back the item with the network it was found
// in; the network left current stays the session's own.
#include "parts/civil_session.h"

namespace {

// An empty result covers a null network, a failed read and a network whose name is empty, so
// callers cannot tell these apart by the name.
std::u16string NameOf(const AutoRef<INetwork>& network) {
    AutoString name;
    if (!network || !HostSucceeded(network->NetworkName(&name))) return {};
    return name;
}

// Turns a search's result into a value: any nonzero result counts as found, but only together with
// a non-null item.
template <class Item>
std::optional<FoundItem<Item>> Found(std::int32_t result, AutoRef<Item>& item,
                                     const AutoRef<INetwork>& network) {
    if (!result || !item) return std::nullopt;
    // The item is moved out of the caller's reference, which must not be used afterwards, while
    // the network is copied because callers pass the session's own member.
    return FoundItem<Item>{std::move(item), network, NameOf(network)};
}

}  // namespace

std::optional<NetworkContents> CivilSession::CurrentContents() const {
    // All three members must be set, so a caller holding a value can use both collections without
    // testing them for null.
    if (!currentNetwork_ || !currentPipes_ || !currentStructures_) return std::nullopt;
    return NetworkContents{NameOf(currentNetwork_), currentNetwork_, currentPipes_,
                           currentStructures_};
}

std::optional<FoundItem<IPipe>> CivilSession::PipeJoining(PlanPoint a, PlanPoint b) {
    AutoRef<IPipe> pipe;
    // The search must finish before currentNetwork_ is read, since the item is paired with
    // whichever network is current after the call.
    const std::int32_t result = FindPipeByEnds(a, b, pipe);
    return Found(result, pipe, currentNetwork_);
}

std::optional<FoundItem<IStructure>> CivilSession::StructureStandingAt(PlanPoint p) {
    AutoRef<IStructure> structure;
    const std::int32_t result = FindStructureAt(p, structure);
    return Found(result, structure, currentNetwork_);
}

std::optional<FoundItem<IPipe>> CivilSession::PipeNamedIn(const std::u16string& network,
                                                          const std::u16string& name) {
    // Selecting comes first because the search looks only in the current network; an empty result
    // means either that the selection failed or that no such pipe was found.
    if (!SelectNetworkByName(network)) return std::nullopt;
    AutoRef<IPipe> pipe;
    const std::int32_t result = FindPipeInCurrentNetwork(name, pipe);
    return Found(result, pipe, currentNetwork_);
}

std::optional<FoundItem<IStructure>> CivilSession::StructureNamedIn(const std::u16string& network,
                                                                    const std::u16string& name) {
    if (!SelectNetworkByName(network)) return std::nullopt;
    AutoRef<IStructure> structure;
    const std::int32_t result = FindStructureInCurrentNetwork(name, structure);
    return Found(result, structure, currentNetwork_);
}

std::optional<NetworkContents> CivilSession::OpenNetwork(const std::u16string& name) {
    // A successful selection can still give an empty result, when CurrentContents finds the
    // network or one of its collections null.
    if (!SelectNetworkByName(name)) return std::nullopt;
    return CurrentContents();
}

std::optional<NetworkContents> CivilSession::AddNetwork(const std::u16string& name) {
    // CurrentContents reads only the session's current members, so this relies on CreateNetwork
    // leaving the new network current.
    if (!CreateNetwork(name)) return std::nullopt;
    return CurrentContents();
}
