#pragma once
// The module's only door to the host's civil automation: attaches to the
// running host, holds the civil document's collections, and lists, selects
// and finds networks, parts lists, styles, pipes and structures.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/automation.h"
#include "host/civil.h"
#include "parts/chosen_sizes.h"
#include "parts/drawing_index.h"
#include "parts/plan_match.h"

// A drawing item and the network that holds it.
template <class Item>
struct FoundItem {
    AutoRef<Item> item;
    AutoRef<INetwork> networkObject;
    std::u16string network;  // its name; empty when it cannot be read
};

// A network of the drawing with its two collections.
struct NetworkContents {
    std::u16string name;  // as the host gives it now
    AutoRef<INetwork> network;
    AutoRef<IPipeCollection> pipes;
    AutoRef<IStructureCollection> structures;
};

// One session with the host for the lifetime of one importer. Construction
// connects and opens the document objects; destruction gives every
// reference up. The finds answer with values: the item found and the
// network that holds it, or nothing. Other results: 1 done or found, 0 not,
// -1 for a partly failed name list.
class CivilSession {
public:
    CivilSession();
    ~CivilSession();
    CivilSession(const CivilSession&) = delete;
    CivilSession& operator=(const CivilSession&) = delete;

    // Attaches to the running host and creates the civil applications in it;
    // shows one of the fixed connection messages on failure.
    std::int32_t ConnectToHost();
    // Obtains the active civil document and its collections.
    std::int32_t OpenDocumentObjects();
    void ReleaseDocumentObjects();
    std::int32_t Disconnect();

    // Append the names of the collection's items; the count, 0, or -1 when
    // an item could not be read (the other names are still appended).
    std::int32_t GetNetworkNames(std::vector<std::u16string>& names);
    std::int32_t GetPartsListNames(std::vector<std::u16string>& names);
    std::int32_t GetPipeStyleNames(std::vector<std::u16string>& names);
    std::int32_t GetStructureStyleNames(std::vector<std::u16string>& names);

    // Name of the drawing's default style; name is unchanged when 0.
    std::int32_t GetDefaultPipeStyleName(std::u16string& name);
    std::int32_t GetDefaultStructureStyleName(std::u16string& name);

    std::int32_t SelectPartsList(const std::u16string& name);
    // Without a match the style fetched last stays selected.
    void SelectPipeStyle(const std::u16string& name);
    void SelectStructureStyle(const std::u16string& name);

    // The first pipe joining a and b (either way round), or the first
    // structure standing at p, in network order over every network; a
    // network that cannot be opened is passed over with what it holds.
    std::optional<FoundItem<IPipe>> PipeJoining(PlanPoint a, PlanPoint b);
    std::optional<FoundItem<IStructure>> StructureStandingAt(PlanPoint p);
    // The first item of that name in the first network of that name only.
    std::optional<FoundItem<IPipe>> PipeNamedIn(const std::u16string& network,
                                                const std::u16string& name);
    std::optional<FoundItem<IStructure>> StructureNamedIn(const std::u16string& network,
                                                          const std::u16string& name);
    // The first network of that name with its collections; nothing when
    // there is none or it cannot be opened. Items added to its collections
    // must be told to the session (NoteStructureAdded, NotePipeAdded) before
    // another find or open.
    std::optional<NetworkContents> OpenNetwork(const std::u16string& name);
    // Adds a network (the host may give it another name: see the contents'
    // name) and opens it.
    std::optional<NetworkContents> AddNetwork(const std::u16string& name);

    // The finds and the opening by name answer from an index of the
    // drawing, built at the first find, that gives the results of walking
    // every collection with far fewer host calls. Whoever adds to, moves or
    // renames an item of the drawing tells the session, so that the index
    // reads that item again; a structure or pipe added must have been added
    // to the collections that OpenNetwork or AddNetwork handed out last, and
    // be told before another find.
    void NoteStructureAdded(IStructure* structure);
    void NoteStructureChanged(IStructure* structure);
    void NotePipeAdded(IPipe* pipe);
    void NotePipeChanged(IPipe* pipe);
    // What the host gave for an item just now, after every change made to
    // it; nothing for a value that was not read or could not be.
    void NoteStructureRead(IStructure* structure, std::optional<std::u16string> name,
                           std::optional<PlanPoint> position);
    void NotePipeRead(IPipe* pipe, std::optional<std::u16string> name,
                      std::optional<PlanPoint> start, std::optional<PlanPoint> end);
    // With false, every find walks the host collections (the index is not used).
    void SetIndexedFinds(bool on);

    std::int32_t connected = 0;
    AutoRef<IHostApplication> hostApplication;
    AutoRef<IPipeApplication> pipeApplication;
    AutoRef<ILandApplication> landApplication;
    AutoRef<INetworkCollection> networks;
    AutoRef<IPartsListCollection> partsLists;
    AutoRef<IPartsList> selectedPartsList;
    AutoRef<IPipeRoot> pipeRoot;
    AutoRef<IStyleCollection> pipeStyles;
    AutoRef<IStyleCollection> structureStyles;
    AutoRef<IStyle> selectedPipeStyle;
    AutoRef<IStyle> selectedStructureStyle;
    std::int32_t initialised = 0;
    AutoRef<ICivilDocument> pipeDocument;
    // The sizes chosen from the document's parts lists so far; forgotten
    // when the document objects are let go.
    ChosenSizes chosenSizes;

private:
    friend struct IndexedFind;

    // The session's walks go through one current network at a time, held
    // with its two collections (all three or none). The value finds and
    // opens select on their way and read the answer from here; the index
    // uses it to skip selecting a network that is still current and to
    // file items added to it.
    void ClearCurrentNetwork();
    // Make a network current together with its pipes and structures.
    std::int32_t SelectNetworkByIndex(std::int32_t index);
    std::int32_t SelectNetworkByName(const std::u16string& name);
    // Adds a network (the host may give it another name) and selects it.
    std::int32_t CreateNetwork(const std::u16string& name);
    // The current network with its collections and its name now.
    std::optional<NetworkContents> CurrentContents() const;
    // Fetches the pipe and structure collections of currentNetwork_; on a
    // failure gives up what it got and currentNetwork_. 1 done, 0 not.
    std::int32_t OpenCurrentNetworkCollections();

    // Searches over all networks, into the out argument. They leave the
    // network where they stopped current: that of the item found, else
    // the last one selectable.
    std::int32_t FindPipeByEnds(PlanPoint a, PlanPoint b, AutoRef<IPipe>& pipe);
    std::int32_t FindStructureAt(PlanPoint p, AutoRef<IStructure>& structure);
    // Searches of the current network only.
    std::int32_t FindPipeInCurrentNetwork(const std::u16string& name, AutoRef<IPipe>& pipe);
    std::int32_t FindStructureInCurrentNetwork(const std::u16string& name,
                                               AutoRef<IStructure>& structure);

    // The finds as walks over the host collections.
    std::int32_t WalkPipeByEnds(PlanPoint a, PlanPoint b, AutoRef<IPipe>& pipe);
    std::int32_t WalkStructureAt(PlanPoint p, AutoRef<IStructure>& structure);
    std::int32_t WalkPipeInCurrentNetwork(const std::u16string& name, AutoRef<IPipe>& pipe);
    std::int32_t WalkStructureInCurrentNetwork(const std::u16string& name,
                                               AutoRef<IStructure>& structure);
    std::int32_t WalkNetworkByName(const std::u16string& name, std::int32_t count);

    // The network count of an all-network find (0: none, the find ends at
    // once), with the index's network table in step with it; nothing when
    // the index cannot be built and the find must walk.
    std::optional<std::int32_t> IndexedNetworkCount();
    // The index's number of the current network, when the session selected
    // it itself and it is still current.
    std::optional<std::uint32_t> CurrentIndexed() const;
    // Makes the index's network k current, unless it is already; false when
    // it cannot be selected.
    bool SelectIndexed(std::uint32_t k);
    // The index's number of the first network named name, confirmed with
    // the host; nothing when the index cannot tell and the walk must.
    std::optional<std::uint32_t> IndexedNetworkNamed(const std::u16string& name,
                                                     std::int32_t count);
    StructureTable& IndexedStructures();
    PipeTable& IndexedPipes();

    AutoRef<INetwork> currentNetwork_;
    AutoRef<IPipeCollection> currentPipes_;
    AutoRef<IStructureCollection> currentStructures_;
    DrawingIndex index_;
    bool indexedFinds_ = true;
    // The network the session last selected by index, and what it then held.
    std::int32_t currentIndex_ = -1;
    const void* selectedNetwork_ = nullptr;
    const void* selectedPipes_ = nullptr;
    const void* selectedStructures_ = nullptr;
};

// Whole-string, case-sensitive comparison of host names under the user's
// default locale.
bool SameHostName(const std::u16string& a, const std::u16string& b);
