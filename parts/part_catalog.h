#pragma once
// The in-memory index of one domain of the host's pipe catalog: the part
// families whose part type matches, with their ids, descriptions and shapes.
#include <optional>
#include <string>
#include <vector>

class XmlNode;

class PartCatalog {
public:
    // Finds the catalog file through the host's per-user settings and reads
    // it; a catalog for which nothing matched stays empty. Without a part
    // type every part is collected.
    PartCatalog(const std::u16string& units, const std::u16string& domain,
                std::optional<std::u16string> partType);

    // Path of the catalog file that matched; empty when none did.
    const std::u16string& CatalogPath() const { return catalogPath; }
    const std::vector<std::u16string>& PartIds() const { return partIds; }
    const std::vector<std::u16string>& PartDescriptions() const { return partDescriptions; }
    const std::vector<std::u16string>& PartShapes() const { return partShapes; }

    // Appends the accepted parts below node, in document order, descending
    // into "Chapter" elements.
    void CollectParts(const XmlNode& node, const std::optional<std::u16string>& partType);

private:
    // True when the file parses as a catalog of the units and domain; the
    // parts are then collected.
    bool ReadCatalogFile(const std::u16string& path, const std::u16string& units,
                         const std::u16string& domain,
                         const std::optional<std::u16string>& partType);

    std::u16string catalogPath;
    std::vector<std::u16string> partIds;
    std::vector<std::u16string> partDescriptions;
    std::vector<std::u16string> partShapes;
};
