#pragma once
// The in-memory index of one domain of the host's pipe catalog: the part
// families whose part type matches, with their ids, descriptions and shapes.
#include <optional>
#include <string>
#include <vector>

class XmlNode;

// Why a file that a registry value named was not taken as the catalog.
enum class CatalogRefusal {
    Unreadable,   // the file cannot be opened
    NotCatalog,   // not XML with the root "pXML"
    OtherUnits,   // its default linear units are not the ones asked for
    OtherDomain,  // its domain is not the one asked for
};

// A registry value whose data named a catalog file, and what became of the
// file: no refusal for the file that was taken.
struct CatalogCandidate {
    std::u16string valueName;
    std::u16string path;
    std::optional<CatalogRefusal> refusal;
};

class PartCatalog {
public:
    // Finds the catalog file through the host's per-user settings and reads
    // it; a catalog for which nothing matched stays empty. Without a part
    // type every part is collected.
    PartCatalog(const std::u16string& units, const std::u16string& domain,
                std::optional<std::u16string> partType);

    // Path of the catalog file that matched; empty when none did.
    const std::u16string& CatalogPath() const { return catalogPath; }
    // The units and domain asked for.
    const std::u16string& Units() const { return units_; }
    const std::u16string& Domain() const { return domain_; }
    // The registry key whose values were searched for catalog files, or the
    // key of the profiles when no current profile could be read; empty when
    // the host gave no registry root.
    const std::u16string& SearchedKey() const { return searchedKey; }
    // Whether a current profile was read (SearchedKey is then its key).
    bool HasProfile() const { return hasProfile; }
    // The values tried, in order, up to the one whose file was taken.
    const std::vector<CatalogCandidate>& Candidates() const { return candidates; }
    const std::vector<std::u16string>& PartIds() const { return partIds; }
    const std::vector<std::u16string>& PartDescriptions() const { return partDescriptions; }
    const std::vector<std::u16string>& PartShapes() const { return partShapes; }

    // Appends the accepted parts below node, in document order, descending
    // into "Chapter" elements.
    void CollectParts(const XmlNode& node, const std::optional<std::u16string>& partType);

private:
    // None when the file parses as a catalog of the units and domain (the
    // parts are then collected), else why it was not taken.
    std::optional<CatalogRefusal> ReadCatalogFile(const std::u16string& path,
                                                  const std::u16string& units,
                                                  const std::u16string& domain,
                                                  const std::optional<std::u16string>& partType);

    std::u16string catalogPath;
    std::u16string units_;
    std::u16string domain_;
    std::u16string searchedKey;
    bool hasProfile = false;
    std::vector<CatalogCandidate> candidates;
    std::vector<std::u16string> partIds;
    std::vector<std::u16string> partDescriptions;
    std::vector<std::u16string> partShapes;
};
