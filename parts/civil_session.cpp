#include "parts/civil_session.h"

#include <cmath>

#include "host/ui.h"
#include "parts/collection_reads.h"

namespace {

// Looked up among the objects already running, whereas the two below are created inside the host.
constexpr char16_t kHostProgId[] = u"Telvane.Application";
constexpr char16_t kPipeProgId[] = u"RuvoXUiPipe.RuvoPipeApplication.13.2";
constexpr char16_t kLandProgId[] = u"RuvoXUiLand.RuvoApplication.13.2";

void ShowConnectionError(const char16_t* text) { TvMessageBox(text, u"", kMbIconError | kMbOk); }

// The item type a collection's ItemAt delivers.
template <class Method>
struct ItemOfMethod;
// Deduces the item type from the out parameter of ItemAt: one that takes INetwork** gives
// INetwork. The primary template has no body, so a collection with a differently shaped ItemAt
// fails to compile.
template <class C, class I>
struct ItemOfMethod<HostStatus (C::*)(const Variant&, I**)> {
    using type = I;
};
template <class Collection>
using ItemOf = typename ItemOfMethod<decltype(&Collection::ItemAt)>::type;

// The overloads hide that a network gives its name through another call than the other items,
// which lets ListNames stay one template.
HostStatus ReadName(INetwork* item, AutoString* name) { return item->NetworkName(name); }
HostStatus ReadName(IPartsList* item, AutoString* name) { return item->ItemName(name); }
HostStatus ReadName(IStyle* item, AutoString* name) { return item->ItemName(name); }

// The list algorithm shared by the four name lists.
template <class Collection>
std::int32_t ListNames(std::int32_t connected, const AutoRef<Collection>& collection,
                       std::vector<std::u16string>& names) {
    // The collection is tested as well as the flag, because a session can be connected while no
    // document could be opened.
    if (connected <= 0 || !collection) return 0;
    std::int32_t count = 0;
    if (!HostSucceeded(collection->ItemCount(&count))) return 0;
    bool error = false;
    for (std::int32_t i = 0; i < count; ++i) {
        AutoRef<ItemOf<Collection>> item;
        if (!FetchItem(collection, i, item)) {
            error = true;
            continue;
        }
        AutoString name;
        if (!HostSucceeded(ReadName(item.get(), &name))) {
            error = true;
            continue;
        }
        names.push_back(std::move(name));
    }
    // With four items of which the second cannot be read, names gains three entries and the result
    // is -1. A place in names therefore need not equal the item's index in the collection.
    return error ? -1 : count;
}

// A position that cannot be read is no match, so the search moves on to the next structure.
bool StructureIsAt(IStructure* structure, PlanPoint p) {
    AutoRef<IPoint> position;
    if (!HostSucceeded(structure->StructurePosition(position.put())) || !position) return false;
    PlanPoint at;
    return ReadPlanPoint(position.get(), at) && NearPlan(at, p);
}

// A pipe end's plan position, when it can be read.
std::optional<PlanPoint> ReadPipeEnd(IPoint* point) {
    PlanPoint at;
    if (!ReadPlanPoint(point, at)) return std::nullopt;
    return at;
}

bool PipeJoins(IPipe* pipe, PlanPoint a, PlanPoint b) {
    AutoRef<IPoint> start;
    AutoRef<IPoint> end;
    std::optional<PlanPoint> startAt;
    std::optional<PlanPoint> endAt;
    if (HostSucceeded(pipe->PipeStartPoint(start.put())) && start)
        startAt = ReadPipeEnd(start.get());
    if (HostSucceeded(pipe->PipeEndPoint(end.put())) && end) endAt = ReadPipeEnd(end.get());
    return EndsJoin(startAt, endAt, a, b);
}

// A failed read is no match, even when the wanted name is empty.
bool PipeNamed(IPipe* pipe, const std::u16string& name) {
    AutoString drawingName;
    return HostSucceeded(pipe->PipeName(&drawingName)) && SameHostName(drawingName, name);
}

bool StructureNamed(IStructure* structure, const std::u16string& name) {
    AutoString drawingName;
    return HostSucceeded(structure->StructureName(&drawingName)) && SameHostName(drawingName, name);
}

// Inner loop of the find frame: the first item of the collection that
// passes the test, into out.
template <class Collection, class Item, class Test>
std::int32_t FindInCollection(const AutoRef<Collection>& collection, AutoRef<Item>& out,
                              const Test& test) {
    // The count is read once, so the test must not add or remove items of the collection.
    std::int32_t count = CountOf(collection);
    for (std::int32_t i = 0; i < count; ++i) {
        if (!FetchItem(collection, i, out)) continue;
        if (test(out.get())) return 1;
        // Together with FetchItem, which clears out on failure, this leaves out empty after a
        // miss; after a hit it still holds the item.
        out.reset();
    }
    return 0;
}

}  // namespace

bool SameHostName(const std::u16string& a, const std::u16string& b) {
    return TvAutoStringCompare(a, b, kLocaleUserDefault, 0) == kCompareEqual;
}

// The result of connecting needs no test here, since OpenDocumentObjects returns at once while
// connected is 0. Nothing is thrown: the owner reads connected and initialised to learn how far
// the session got.
CivilSession::CivilSession() {
    ConnectToHost();
    OpenDocumentObjects();
}

// The index, the current network and the document objects go before the applications through which
// they were obtained.
CivilSession::~CivilSession() {
    index_.Clear();
    ClearCurrentNetwork();
    ReleaseDocumentObjects();
    Disconnect();
    // A pipe application kept after a failed connection goes with the members.
}

namespace {

// The running host application, queried for its interface, into host.
// Shows the fixed message and returns false when it cannot be had.
bool AttachRunningHost(AutoRef<IHostApplication>& host) {
    ClassId classId;
    if (!HostSucceeded(TvClassIdFromProgId(kHostProgId, &classId))) {
        ShowConnectionError(u"No Corvanta Telvane 1!");
        return false;
    }

    host.reset();
    AutoRef<IAutoObject> running;
    HostStatus s = TvGetActiveObject(classId, running.put());
    if (HostSucceeded(s) && running) s = running.QueryTo(host);
    else if (HostSucceeded(s)) s = kHostUnavailable;
    running.reset();
    if (!HostSucceeded(s)) {
        host.reset();
        ShowConnectionError(u"No Corvanta Telvane 1!");
        return false;
    }
    if (!host) {
        ShowConnectionError(u"No Corvanta Telvane 2!");
        return false;
    }
    return true;
}

// A civil application created inside the host by ProgID, queried for its
// interface into app. False without a message when the host cannot create
// it (civil product absent); false with the fixed message when the object
// lacks the interface.
template <class Application>
bool CreateCivilApplication(IHostApplication* host, const char16_t* progId,
                            AutoRef<Application>& app) {
    AutoRef<IAutoObject> created;
    if (!HostSucceeded(host->CreateObjectInHost(progId, created.put()))) return false;
    // The status of the query is not looked at; whether app was filled decides.
    created.QueryTo(app);
    created.reset();
    if (app) return true;
    ShowConnectionError(u"No Corvanta Telvane Sorvik!");
    return false;
}

}  // namespace

std::int32_t CivilSession::ConnectToHost() {
    // A repeated call keeps the connection it has. After a failure connected is 0, so another call
    // tries every step again.
    if (connected != 0) return connected;
    if (!AttachRunningHost(hostApplication)) return 0;
    hostApplication->SetApplicationFlag(kAutoTrue);

    // The land application is asked for only once the pipe application is there. After this
    // connected is 1 only if all three application references are held.
    connected = CreateCivilApplication(hostApplication.get(), kPipeProgId, pipeApplication) ? 1 : 0;
    if (connected == 1 &&
        !CreateCivilApplication(hostApplication.get(), kLandProgId, landApplication))
        connected = 0;

    // A pipe application obtained before a failure stays held until destruction.
    if (connected == 0) hostApplication.reset();
    return connected;
}

std::int32_t CivilSession::OpenDocumentObjects() {
    if (connected == 0 || initialised != 0) return initialised;
    if (!pipeApplication) return 0;

    // Without an active document offering the civil document interface the
    // session stays connected and nothing is asked of an absent object.
    AutoRef<IAutoObject> active;
    if (HostSucceeded(pipeApplication->ActiveCivilDocument(active.put())) && active)
        active.QueryTo(pipeDocument);
    active.reset();
    if (!pipeDocument) return 0;

    networks.reset();
    if (!HostSucceeded(pipeDocument->PipeNetworks(networks.put()))) networks.reset();
    if (!networks) {
        pipeDocument.reset();
        return 0;
    }

    AutoRef<IAutoObject> root;
    if (HostSucceeded(pipeDocument->PipeRoot(root.put())) && root) root.QueryTo(pipeRoot);
    root.reset();
    if (!pipeRoot) {
        pipeDocument.reset();
        return 0;
    }

    partsLists.reset();
    if (!HostSucceeded(pipeRoot->PartsLists(partsLists.put()))) partsLists.reset();
    if (!partsLists) {
        pipeRoot.reset();
        pipeDocument.reset();
        return 0;
    }

    if (!HostSucceeded(pipeDocument->PipeStyles(pipeStyles.put()))) pipeStyles.reset();
    if (!HostSucceeded(pipeDocument->StructureStyles(structureStyles.put())))
        structureStyles.reset();

    initialised = 1;
    return 1;
}

// The chosen sizes are cleared first because they hold references to parts lists of this document.
void CivilSession::ReleaseDocumentObjects() {
    chosenSizes.Clear();
    selectedPipeStyle.reset();
    selectedStructureStyle.reset();
    selectedPartsList.reset();
    partsLists.reset();
    pipeStyles.reset();
    structureStyles.reset();
    networks.reset();
    pipeRoot.reset();
    pipeDocument.reset();
}

// The result is the value connected ends with, so 0 means disconnected, not failed. Document
// references are not touched, which is why the destructor calls ReleaseDocumentObjects beforehand.
std::int32_t CivilSession::Disconnect() {
    if (connected != 1) return connected;
    pipeApplication.reset();
    landApplication.reset();
    hostApplication.reset();
    connected = 0;
    return 0;
}

void CivilSession::ClearCurrentNetwork() {
    currentNetwork_.reset();
    currentPipes_.reset();
    currentStructures_.reset();
    currentIndex_ = -1;
}

std::int32_t CivilSession::GetNetworkNames(std::vector<std::u16string>& names) {
    return ListNames(connected, networks, names);
}

std::int32_t CivilSession::GetPartsListNames(std::vector<std::u16string>& names) {
    return ListNames(connected, partsLists, names);
}

std::int32_t CivilSession::GetPipeStyleNames(std::vector<std::u16string>& names) {
    return ListNames(connected, pipeStyles, names);
}

std::int32_t CivilSession::GetStructureStyleNames(std::vector<std::u16string>& names) {
    return ListNames(connected, structureStyles, names);
}

namespace {

// Follows the pipe root's settings to a default style and reads its name.
template <class Pick>
std::int32_t DefaultStyleName(const AutoRef<IPipeRoot>& pipeRoot, const Pick& pick,
                              std::u16string& name) {
    if (!pipeRoot) return 0;
    AutoRef<IPipeSettings> settings;
    if (!HostSucceeded(pipeRoot->PipeSettings(settings.put())) || !settings) return 0;
    AutoRef<IStyleDefaults> defaults;
    if (!HostSucceeded(settings->StyleDefaults(defaults.put())) || !defaults) return 0;
    AutoRef<IStyle> style;
    // The only step in which the pipe and the structure default differ; the path to the defaults
    // object is the same.
    if (!HostSucceeded(pick(defaults.get(), style.put())) || !style) return 0;
    AutoString styleName;
    if (!HostSucceeded(style->StyleName(&styleName))) return 0;
    // Assigned after the last read has succeeded, so that a failure on the way leaves the caller's
    // text alone.
    name = std::move(styleName);
    return 1;
}

}  // namespace

std::int32_t CivilSession::GetDefaultPipeStyleName(std::u16string& name) {
    return DefaultStyleName(
        pipeRoot, [](IStyleDefaults* d, IStyle** s) { return d->DefaultPipeStyle(s); }, name);
}

std::int32_t CivilSession::GetDefaultStructureStyleName(std::u16string& name) {
    return DefaultStyleName(
        pipeRoot, [](IStyleDefaults* d, IStyle** s) { return d->DefaultStructureStyle(s); }, name);
}

std::int32_t CivilSession::OpenCurrentNetworkCollections() {
    if (!HostSucceeded(currentNetwork_->NetworkPipes(currentPipes_.put())) || !currentPipes_) {
        currentPipes_.reset();
        currentNetwork_.reset();
        return 0;
    }
    if (!HostSucceeded(currentNetwork_->NetworkStructures(currentStructures_.put())) ||
        !currentStructures_) {
        currentStructures_.reset();
        currentPipes_.reset();
        currentNetwork_.reset();
        return 0;
    }
    return 1;
}

std::int32_t CivilSession::SelectNetworkByIndex(std::int32_t index) {
    if (initialised <= 0) return 0;
    ClearCurrentNetwork();
    if (!networks) return 0;
    if (!FetchItem(networks, index, currentNetwork_)) return 0;
    if (!OpenCurrentNetworkCollections()) return 0;
    currentIndex_ = index;
    selectedNetwork_ = currentNetwork_.get();
    selectedPipes_ = currentPipes_.get();
    selectedStructures_ = currentStructures_.get();
    return 1;
}

std::int32_t CivilSession::WalkNetworkByName(const std::u16string& name, std::int32_t count) {
    // The names read on the way keep the index's network names up to date.
    const bool record =
        index_.networksBuilt && index_.networks.size() == static_cast<std::size_t>(count);
    for (std::int32_t i = 0; i < count; ++i) {
        if (!FetchItem(networks, i, currentNetwork_)) continue;
        AutoString networkName;
        bool readable = HostSucceeded(currentNetwork_->NetworkName(&networkName));
        currentNetwork_.reset();
        if (record)
            index_.networks[static_cast<std::size_t>(i)].name =
                readable ? std::optional(networkName) : std::nullopt;
        if (readable && SameHostName(networkName, name)) return SelectNetworkByIndex(i);
    }
    return 0;
}

std::int32_t CivilSession::CreateNetwork(const std::u16string& name) {
    if (initialised <= 0) return 0;
    ClearCurrentNetwork();
    if (!networks) return 0;
    // The host may refuse or rename; only the network it hands back counts.
    // Where it lands among the networks is the host's: the index is read
    // again at the next find.
    index_.Clear();
    networks->AddNetwork(name, currentNetwork_.put());
    if (!currentNetwork_) return 0;
    return OpenCurrentNetworkCollections();
}

std::int32_t CivilSession::SelectPartsList(const std::u16string& name) {
    if (initialised <= 0 || !partsLists) return 0;
    // Emptied up front, so an unknown name leaves no parts list selected, unlike the style
    // selections.
    selectedPartsList.reset();
    std::int32_t count = CountOf(partsLists);
    for (std::int32_t i = 0; i < count; ++i) {
        if (!FetchItem(partsLists, i, selectedPartsList)) continue;
        AutoString listName;
        // An unreadable name is compared as an empty one.
        if (!HostSucceeded(selectedPartsList->ItemName(&listName))) listName.clear();
        selectedPartsList.reset();
        if (!SameHostName(listName, name)) continue;
        // The candidate was released before the comparison, so the match is fetched a second time.
        // The first list of that name decides, even if this fetch fails.
        return FetchItem(partsLists, i, selectedPartsList) ? 1 : 0;
    }
    return 0;
}

namespace {

// Selects the first style of the collection with the name; without a match
// the selection keeps the style fetched last.
void SelectStyle(std::int32_t initialised, const AutoRef<IStyleCollection>& styles,
                 const std::u16string& name, AutoRef<IStyle>& selection) {
    if (initialised <= 0 || !styles) return;
    std::int32_t count = CountOf(styles);
    for (std::int32_t i = 0; i < count; ++i) {
        // With styles A, B and C and a wanted D, the loop ends holding C; if C could not be
        // fetched it ends empty. An empty collection never gets here and keeps the former
        // selection.
        selection.reset();
        if (!FetchItem(styles, i, selection)) continue;
        AutoString styleName;
        if (!HostSucceeded(selection->ItemName(&styleName))) continue;
        if (SameHostName(styleName, name)) return;
    }
}

}  // namespace

void CivilSession::SelectPipeStyle(const std::u16string& name) {
    SelectStyle(initialised, pipeStyles, name, selectedPipeStyle);
}

void CivilSession::SelectStructureStyle(const std::u16string& name) {
    SelectStyle(initialised, structureStyles, name, selectedStructureStyle);
}

namespace {

// The frame of the all-network walks: select(n) makes each network in turn
// current, and the collection pick() then gives is searched; the search
// stops at the first hit.
template <class Item, class Select, class Pick, class Test>
std::int32_t FindInAllNetworks(std::int32_t count, AutoRef<Item>& out, const Select& select,
                               const Pick& pick, const Test& test) {
    out.reset();
    for (std::int32_t n = 0; n < count; ++n) {
        if (!select(n)) continue;
        if (FindInCollection(pick(), out, test)) return 1;
    }
    return 0;
}

}  // namespace

std::int32_t CivilSession::WalkPipeByEnds(PlanPoint a, PlanPoint b, AutoRef<IPipe>& pipe) {
    return FindInAllNetworks(
        initialised > 0 ? CountOf(networks) : 0, pipe,
        [this](std::int32_t n) { return SelectNetworkByIndex(n); },
        [this]() -> const AutoRef<IPipeCollection>& { return currentPipes_; },
        [&](IPipe* item) { return PipeJoins(item, a, b); });
}

std::int32_t CivilSession::WalkStructureAt(PlanPoint p, AutoRef<IStructure>& structure) {
    return FindInAllNetworks(
        initialised > 0 ? CountOf(networks) : 0, structure,
        [this](std::int32_t n) { return SelectNetworkByIndex(n); },
        [this]() -> const AutoRef<IStructureCollection>& { return currentStructures_; },
        [&](IStructure* item) { return StructureIsAt(item, p); });
}

std::int32_t CivilSession::WalkPipeInCurrentNetwork(const std::u16string& name,
                                                    AutoRef<IPipe>& pipe) {
    pipe.reset();
    if (!currentPipes_) return 0;
    return FindInCollection(currentPipes_, pipe,
                            [&](IPipe* item) { return PipeNamed(item, name); });
}

std::int32_t CivilSession::WalkStructureInCurrentNetwork(const std::u16string& name,
                                                         AutoRef<IStructure>& structure) {
    structure.reset();
    if (!currentStructures_) return 0;
    return FindInCollection(currentStructures_, structure,
                            [&](IStructure* item) { return StructureNamed(item, name); });
}
