#pragma once
// The stand-in's civil document: pipe networks with pipes and structures,
// parts lists with families and sizes, pipe and structure styles and the
// style defaults. The classes are the automation objects the module sees
// (host/civil.h) and at the same time a C++ API for building and inspecting
// a drawing directly. Parts lists and styles are declared in parts.h,
// networks with their pipes and structures in network.h; the objects the
// model hands out besides itself (collections, records, roots) are built
// on collection_object.h; the host's application objects and the
// running-object table are in host_application.h.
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
#include <vector>

#include "host/civil.h"
#include "standin/civil/automation_object.h"
#include "standin/civil/network.h"
#include "standin/civil/parts.h"

namespace standin::civil {

class PipeRootObject;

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
    friend class PipeRootObject;
    std::vector<AutoRef<Network>> networks_;
    std::vector<AutoRef<PartsList>> partsLists_;
    std::vector<AutoRef<Style>> pipeStyles_, structureStyles_;
    AutoRef<Style> defaultPipeStyle_, defaultStructureStyle_;
    // The automation objects of the document while someone holds them.
    INetworkCollection* networkCollection_ = nullptr;
    IPartsListCollection* partsListCollection_ = nullptr;
    IStyleCollection* styleCollections_[2] = {nullptr, nullptr};  // pipe, structure
    IPipeRoot* pipeRoot_ = nullptr;
};

// The civil document of the active drawing (never null). Opening or
// starting a drawing replaces it with another document object.
CivilDocument& ActiveDocument();
// Replaces the active document with an empty one.
void ResetActiveDocument();
// Makes `document` the active one.
void SetActiveDocument(AutoRef<CivilDocument> document);
}  // namespace standin::civil
