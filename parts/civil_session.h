#pragma once
// The module's only door to the host's civil automation: attaches to the
// running host, holds the civil document's collections, and lists, selects
// and finds networks, parts lists, styles, pipes and structures.
#include <cstdint>
#include <string>
#include <vector>

#include "host/automation.h"
#include "host/civil.h"

// A plan position (x, y) in drawing units; elevations play no part.
struct PlanPoint {
    double x = 0;
    double y = 0;
};

// One session with the host for the lifetime of one importer. Construction
// connects and opens the document objects; destruction gives every
// reference up. Results: 1 done or found, 0 not, -1 for a partly failed
// name list.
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
    void ClearCurrentNetwork();

    // Append the names of the collection's items; the count, 0, or -1 when
    // an item could not be read (the other names are still appended).
    std::int32_t GetNetworkNames(std::vector<std::u16string>& names);
    std::int32_t GetPartsListNames(std::vector<std::u16string>& names);
    std::int32_t GetPipeStyleNames(std::vector<std::u16string>& names);
    std::int32_t GetStructureStyleNames(std::vector<std::u16string>& names);

    // Name of the drawing's default style; name is unchanged when 0.
    std::int32_t GetDefaultPipeStyleName(std::u16string& name);
    std::int32_t GetDefaultStructureStyleName(std::u16string& name);

    // Make a network current together with its pipes and structures.
    std::int32_t SelectNetworkByIndex(std::int32_t index);
    std::int32_t SelectNetworkByName(const std::u16string& name);
    // Adds a network (the host may give it another name) and selects it.
    std::int32_t CreateNetwork(const std::u16string& name);
    std::int32_t SelectPartsList(const std::u16string& name);
    // Without a match the style fetched last stays selected.
    void SelectPipeStyle(const std::u16string& name);
    void SelectStructureStyle(const std::u16string& name);

    // Searches over all networks. They leave the network where they stopped
    // current: that of the item found, else the last one selectable.
    std::int32_t FindPipeByName(const std::u16string& name, AutoRef<IPipe>& pipe);
    std::int32_t FindPipeByEnds(PlanPoint a, PlanPoint b, AutoRef<IPipe>& pipe);
    std::int32_t FindStructureByName(const std::u16string& name, AutoRef<IStructure>& structure);
    std::int32_t FindStructureAt(PlanPoint p, AutoRef<IStructure>& structure);
    // Searches of the current network only.
    std::int32_t FindPipeInCurrentNetwork(const std::u16string& name, AutoRef<IPipe>& pipe);
    std::int32_t FindStructureInCurrentNetwork(const std::u16string& name,
                                               AutoRef<IStructure>& structure);

    std::int32_t connected = 0;
    AutoRef<IHostApplication> hostApplication;
    AutoRef<IPipeApplication> pipeApplication;
    AutoRef<ILandApplication> landApplication;
    AutoRef<INetworkCollection> networks;
    AutoRef<INetwork> currentNetwork;
    AutoRef<IPipeCollection> currentPipes;
    AutoRef<IStructureCollection> currentStructures;
    AutoRef<IPartsListCollection> partsLists;
    AutoRef<IPartsList> selectedPartsList;
    AutoRef<IPipeRoot> pipeRoot;
    AutoRef<IStyleCollection> pipeStyles;
    AutoRef<IStyleCollection> structureStyles;
    AutoRef<IStyle> selectedPipeStyle;
    AutoRef<IStyle> selectedStructureStyle;
    std::int32_t initialised = 0;
    AutoRef<ICivilDocument> pipeDocument;

private:
    // Fetches the pipe and structure collections of currentNetwork; on a
    // failure gives up what it got and currentNetwork. 1 done, 0 not.
    std::int32_t OpenCurrentNetworkCollections();
};

// Plan coordinates of a point object into result; false (result unchanged)
// when the point is null or either coordinate cannot be read.
bool ReadPlanPoint(IPoint* point, PlanPoint& result);

// Whole-string, case-sensitive comparison of host names under the user's
// default locale.
bool SameHostName(const std::u16string& a, const std::u16string& b);
