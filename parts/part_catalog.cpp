/*
 * Finds the one catalog file that suits the units and domain asked for and keeps its parts in
 * memory as parallel lists. The constructor does all the work: it goes from the current profile to
 * that profile's preference values, and tries each value that looks like a catalog path until a
 * file is taken. Each try parses and checks the file before any part is gathered, so a refused
 * file leaves only its candidate entry. Every early return leaves a usable but empty catalog, with
 * the searched key and the candidates showing how far the search came.
 */
#include "parts/part_catalog.h"

#include <string_view>
#include <utility>

#include "host/files.h"
#include "host/registry.h"
#include "host/rx.h"
#include "shell/host_file.h"
#include "shell/registry_strings.h"
#include "xml/xml_document.h"

namespace {

// Catalog files are read in pieces of at most this many bytes.
constexpr int kPieceLength = 1021;

// The whole file in text mode as wide text; false when it cannot be opened.
bool ReadWholeText(const std::u16string& path, std::u16string* text) {
    HostFile file(path, TvFileMode::ReadText);
    if (!file.IsOpen()) return false;
    std::string piece;
    while (file.ReadLine(piece, kPieceLength + 1)) *text += TvAnsiToWide(TextBeforeNul(piece));
    // Only a failed open gives false; a file that yields no pieces returns true with the text
    // unchanged.
    return true;
}

// Follows first children with exactly these names; null when one is missing.
const XmlNode* FollowChain(const XmlNode& start, std::initializer_list<const char16_t*> names) {
    const XmlNode* node = &start;
    for (const char16_t* name : names) {
        node = node->GetChild(name);
        if (!node) return nullptr;
    }
    return node;
}

}  // namespace

PartCatalog::PartCatalog(const std::u16string& units, const std::u16string& domain,
                         std::optional<std::u16string> partType)
    : units_(units), domain_(domain) {
    TvDbHostApplicationServices* services = tvdbHostApplicationServices();
    if (!services) return;
    const std::u16string profiles = services->HostUserRegistryRoot() + u"\\Profiles";
    // Set before the profile is read, so that a failed read still leaves a key to report.
    searchedKey = profiles;

    std::u16string profile;
    if (RegReadString(TvHiveCurrentUser(), profiles, nullptr, profile) != 1) return;

    const std::u16string preferences =
        profiles + u"\\" + profile + u"\\Preferences\\RuvoUiNetwork130";
    searchedKey = preferences;
    hasProfile = true;
    std::vector<std::u16string> names;
    std::vector<std::u16string> data;
    int found = RegEnumStrings(TvHiveCurrentUser(), preferences, names, data);
    if (found == -1 || found == 0) return;

    for (std::size_t i = 0; i < data.size(); ++i) {
        const std::u16string& path = data[i];
        // The match is case-sensitive, and values that fail it are not recorded as candidates.
        if (path.find(u"Pipes Catalog") == std::u16string::npos) continue;
        const std::optional<CatalogRefusal> refusal =
            ReadCatalogFile(path, units, domain, partType);
        candidates.push_back({i < names.size() ? names[i] : std::u16string(), path, refusal});
        // Stopping at the first file taken keeps parts of two catalogs from mixing.
        if (!refusal) return;
    }
}

std::optional<CatalogRefusal> PartCatalog::ReadCatalogFile(
    const std::u16string& path, const std::u16string& units, const std::u16string& domain,
    const std::optional<std::u16string>& partType) {
    std::u16string text;
    if (!ReadWholeText(path, &text)) return CatalogRefusal::Unreadable;

    XmlNode root;
    if (!root.Load(text.c_str(), DefaultParseInfo)) return CatalogRefusal::NotCatalog;
    if (root.Name() != u"pXML") return CatalogRefusal::NotCatalog;

    // The order of the checks decides the reason given: a file wrong in both units and domain is
    // reported as OtherUnits. A missing element counts as a mismatch.
    const XmlNode* linearUnits = root.GetChild(u"DefaultLinearUnits");
    if (!linearUnits || linearUnits->Value() != units) return CatalogRefusal::OtherUnits;

    const XmlNode* domainEnum = FollowChain(root, {u"Extrinsics", u"Extrinsic", u"RuvoCIRules",
                                                   u"DomainHierarchy", u"Domain", u"DomainEnum"});
    if (!domainEnum || domainEnum->Value() != domain) return CatalogRefusal::OtherDomain;

    catalogPath = path;
    CollectParts(root, partType);
    return std::nullopt;
}

void PartCatalog::CollectParts(const XmlNode& node, const std::optional<std::u16string>& partType) {
    // Depth-first in document order; an explicit stack keeps deeply nested
    // chapters off the call stack.
    struct Frame {
        const XmlNode* node;
        int next;
    };
    std::vector<Frame> pending{{&node, 0}};
    while (!pending.empty()) {
        Frame& frame = pending.back();
        if (frame.next >= frame.node->GetChildCount()) {
            pending.pop_back();
            continue;
        }
        // The index moves on before any descent, so the parent resumes at the next sibling. The
        // push below may reallocate the stack and invalidate frame, which must not be used after
        // it.
        const XmlNode* child = frame.node->GetChildAt(frame.next++);
        if (!child) continue;
        if (child->Name() == u"Chapter") {
            pending.push_back({child, 0});
            continue;
        }
        if (child->Name() != u"Part") continue;

        XmlAttribute id = child->GetAttribute(u"id");
        const XmlNode* desc = child->GetChild(u"Desc");
        XmlAttribute shape;
        // With a part type asked for, a part that has no search attribute list stays rejected.
        bool accepted = !partType.has_value();
        // The part's last search attribute list decides shape and acceptance.
        if (const XmlNode* extrinsics = child->GetChild(u"Extrinsics")) {
            for (int i = 0; i < extrinsics->GetChildCount(); ++i) {
                const XmlNode* entry = extrinsics->GetChildAt(i);
                if (!entry) continue;
                const XmlNode* list = entry->GetChild(u"RuvoPartSearchAttribList");
                if (!list) continue;
                shape = list->GetAttribute(u"part_shape");
                if (partType) {
                    XmlAttribute type = list->GetAttribute(u"part_type");
                    // Assigned, not accumulated: a matching list followed by one of another type,
                    // or of none, rejects the part.
                    accepted = type && type.value == *partType;
                }
            }
        }
        if (!id || !accepted) continue;
        // The three lists share one index, so a missing description or shape is stored as an empty
        // string.
        partIds.emplace_back(id.value);
        partDescriptions.emplace_back(desc ? desc->Value() : std::u16string_view());
        partShapes.emplace_back(shape ? shape.value : std::u16string_view());
    }
}
