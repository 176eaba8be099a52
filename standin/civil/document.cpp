// The civil document: networks, parts lists, styles, style defaults, and
// the document-level automation objects.
#include "standin/civil/civil_internal.h"
#include "standin/civil/collection_object.h"

namespace standin::civil {

namespace {

using NetworkCollection = CollectionObject<INetworkCollection, CivilDocument, Network>;
using PartsListCollection = CollectionObject<IPartsListCollection, CivilDocument, PartsList>;
using StyleCollection = CollectionObject<IStyleCollection, CivilDocument, Style>;

// The document's networks, to which the host can add one.
class NetworkCollectionObject final : public NetworkCollection {
public:
    using NetworkCollection::NetworkCollection;

    HostStatus AddNetwork(const AutoString& name, INetwork** network) override {
        if (faulted("AddNetwork")) return kHostFail;
        // Checked before the network is made, so that a call with nowhere to put the result does
        // not leave a new network in the document.
        if (!network) return kHostInvalidArg;
        return Give(owner()->addNetwork(name), network);
    }
};

// The style defaults of the pipe settings.
class StyleDefaultsObject final : public CountedObject<IStyleDefaults> {
public:
    // The strong reference keeps the document alive for as long as the host holds this object,
    // even after another document becomes the active one.
    explicit StyleDefaultsObject(AutoRef<CivilDocument> document)
        : document_(std::move(document)) {}

    HostStatus DefaultPipeStyle(IStyle** style) override {
        return giveDefault("DefaultPipeStyle", StyleKind::Pipe, style);
    }
    HostStatus DefaultStructureStyle(IStyle** style) override {
        return giveDefault("DefaultStructureStyle", StyleKind::Structure, style);
    }

private:
    HostStatus giveDefault(standin::FaultOperation operation, StyleKind kind, IStyle** style) {
        if (faulted(operation)) return kHostFail;
        if (!style) return kHostInvalidArg;
        // The default is looked up at each call, so a later setDefaultStyle shows through an
        // object already handed out. It is null when no default is set.
        return Give(document_->defaultStyle(kind), style);
    }
    AutoRef<CivilDocument> document_;
};

// Unlike the pipe root, this object has no slot in the document: each request makes a new one, and
// two requests give different objects over the same document.
class PipeSettingsObject final : public CountedObject<IPipeSettings> {
public:
    explicit PipeSettingsObject(AutoRef<CivilDocument> document) : document_(std::move(document)) {}

    HostStatus StyleDefaults(IStyleDefaults** defaults) override {
        if (faulted("StyleDefaults")) return kHostFail;
        // MakeObject's result is detached straight into *defaults, which passes its reference to
        // the caller, so the null check has to come first.
        if (!defaults) return kHostInvalidArg;
        *defaults = MakeObject<StyleDefaultsObject>(document_).detach();
        return kHostOk;
    }

private:
    AutoRef<CivilDocument> document_;
};

}  // namespace

// The pipe root: parts lists and pipe settings.
class PipeRootObject final : public HeldObject<IPipeRoot, CivilDocument> {
public:
    // Registers the object in the document's pipeRoot_ slot; the base class clears the slot again
    // on destruction.
    explicit PipeRootObject(CivilDocument* document) : HeldObject(document, &document->pipeRoot_) {}

    HostStatus PartsLists(IPartsListCollection** lists) override {
        if (faulted("PartsLists")) return kHostFail;
        CivilDocument* document = owner();
        // The collection refers to the document, not to this root, so it stays usable after the
        // root is released. It reads partsLists_ itself, so lists added later appear in it.
        return GiveHeld<PartsListCollection>(document->partsListCollection_, lists, document,
                                             &document->partsListCollection_,
                                             &document->partsLists_);
    }

    HostStatus PipeSettings(IPipeSettings** settings) override {
        if (faulted("PipeSettings")) return kHostFail;
        if (!settings) return kHostInvalidArg;
        *settings = MakeObject<PipeSettingsObject>(AutoRef<CivilDocument>::Share(owner())).detach();
        return kHostOk;
    }
};

// ---- The document

CivilDocument::~CivilDocument() {
    // A caller may hold a network longer than the document lives; clearing its plain back pointer
    // keeps it from pointing at a destroyed document.
    for (auto& n : networks_) n->document_ = nullptr;
}

// Empties the lists in place. Collections already handed out point at these same vectors, so they
// stay valid and then count 0 items. Networks are detached before they are dropped, as in the
// destructor.
void CivilDocument::clear() {
    for (auto& n : networks_) n->document_ = nullptr;
    networks_.clear();
    partsLists_.clear();
    pipeStyles_.clear();
    structureStyles_.clear();
    defaultPipeStyle_.reset();
    defaultStructureStyle_.reset();
}

// The pointers are borrowed: they carry no reference, and hold good only while something keeps the
// networks alive.
std::vector<Network*> CivilDocument::networks() const { return Pointers(networks_); }

Network* CivilDocument::findNetwork(const std::u16string& name) const {
    return FindItem(networks_, &Network::name, name);
}

// Never refuses a name but changes it where needed. An empty name gives "Network - (1)"; a second
// "Main" becomes "Main (1)" and a third "Main (2)". The least free number is taken, so names stay
// unique among the networks at the time of adding.
Network* CivilDocument::addNetwork(const std::u16string& name) {
    auto taken = [this](const std::u16string& n) { return findNetwork(n) != nullptr; };
    std::u16string given = name;
    if (given.empty()) given = NumberedName(u"Network", u" - ", taken);
    else if (taken(given)) given = NumberedName(name, u" ", taken);
    networks_.push_back(MakeObject<Network>(this, given));
    return networks_.back().get();
}

std::vector<PartsList*> CivilDocument::partsLists() const { return Pointers(partsLists_); }

PartsList* CivilDocument::findPartsList(const std::u16string& name) const {
    return FindItem(partsLists_, &PartsList::name, name);
}

// An empty or duplicate name gives null here, with no renaming as for networks: sizes are found
// through the name of their parts list, so it must pick out one list.
PartsList* CivilDocument::addPartsList(const std::u16string& name) {
    if (name.empty() || findPartsList(name)) return nullptr;
    partsLists_.push_back(MakeObject<PartsList>(name));
    return partsLists_.back().get();
}

// The name only selects the list in this document; that list then decides whether it contains the
// size.
bool CivilDocument::containsSize(const PartSize* size) const {
    if (!size) return false;
    PartsList* list = findPartsList(size->partsListName());
    return list && list->contains(size);
}

PartSize* CivilDocument::findSize(const std::u16string& partsList, const std::u16string& partId,
                                  const std::u16string& sizeName) const {
    // Each level is searched only if the one above was found, so an unknown list, family or size
    // gives null.
    PartsList* list = findPartsList(partsList);
    PartFamily* family = list ? list->findFamily(partId) : nullptr;
    return family ? family->findSize(sizeName) : nullptr;
}

std::vector<Style*> CivilDocument::styles(StyleKind kind) const {
    return Pointers(kind == StyleKind::Pipe ? pipeStyles_ : structureStyles_);
}

Style* CivilDocument::findStyle(StyleKind kind, const std::u16string& name) const {
    return FindItem(kind == StyleKind::Pipe ? pipeStyles_ : structureStyles_, &Style::name, name);
}

// Names are unique within a kind only: a pipe style and a structure style may share one.
Style* CivilDocument::addStyle(StyleKind kind, const std::u16string& name) {
    if (name.empty() || findStyle(kind, name)) return nullptr;
    auto& list = kind == StyleKind::Pipe ? pipeStyles_ : structureStyles_;
    list.push_back(MakeObject<Style>(kind, name));
    return list.back().get();
}

bool CivilDocument::containsStyle(const Style* style) const {
    if (!style) return false;
    // Compared by address, so a style of another document does not count even if its kind and name
    // match.
    for (Style* s : styles(style->kind()))
        if (s == style) return true;
    return false;
}

Style* CivilDocument::defaultStyle(StyleKind kind) const {
    return kind == StyleKind::Pipe ? defaultPipeStyle_.get() : defaultStructureStyle_.get();
}

// A null style is accepted and takes the default away. A style of the other kind or from outside
// this document is refused, and the current default stays.
bool CivilDocument::setDefaultStyle(StyleKind kind, Style* style) {
    if (style && (style->kind() != kind || !containsStyle(style))) return false;
    (kind == StyleKind::Pipe ? defaultPipeStyle_ : defaultStructureStyle_) =
        AutoRef<Style>::Share(style);
    return true;
}

HostStatus CivilDocument::PipeNetworks(INetworkCollection** networks) {
    if (faulted("PipeNetworks")) return kHostFail;
    // The slot is passed twice: its value shows whether a collection is alive to be handed out
    // again, and its address goes to the constructor of a new one, which registers itself there.
    return GiveHeld<NetworkCollectionObject>(networkCollection_, networks, this,
                                             &networkCollection_, &networks_);
}

HostStatus CivilDocument::PipeRoot(IAutoObject** root) {
    if (faulted("PipeRoot")) return kHostFail;
    // No slot address is passed, because PipeRootObject's constructor takes it from the document.
    return GiveHeld<PipeRootObject>(pipeRoot_, root, this);
}

HostStatus CivilDocument::PipeStyles(IStyleCollection** styles) {
    if (faulted("PipeStyles")) return kHostFail;
    // Slot 0 belongs to the pipe styles and slot 1 to the structure styles. With a shared slot, a
    // request for one kind could get the live collection of the other.
    return GiveHeld<StyleCollection>(styleCollections_[0], styles, this, &styleCollections_[0],
                                     &pipeStyles_);
}

HostStatus CivilDocument::StructureStyles(IStyleCollection** styles) {
    if (faulted("StructureStyles")) return kHostFail;
    return GiveHeld<StyleCollection>(styleCollections_[1], styles, this, &styleCollections_[1],
                                     &structureStyles_);
}

// ---- The active document

namespace {

AutoRef<CivilDocument>& ActiveSlot() {
    // Made on first use and never deleted, so no document is torn down during static destruction
    // at exit.
    static auto* slot = new AutoRef<CivilDocument>(MakeObject<CivilDocument>());
    return *slot;
}

}  // namespace

// The reference is borrowed: replacing the active document may destroy the one it refers to, so do
// not keep it across a reset.
CivilDocument& ActiveDocument() { return *ActiveSlot().get(); }

// Only the slot's reference to the old document is dropped. Automation objects still held keep
// that document alive and go on reading it, not the new one.
void ResetActiveDocument() { ActiveSlot() = MakeObject<CivilDocument>(); }

void SetActiveDocument(AutoRef<CivilDocument> document) {
    // A null document is ignored, so the slot is never empty and ActiveDocument can dereference it
    // without a check.
    if (document) ActiveSlot() = std::move(document);
}

}  // namespace standin::civil
