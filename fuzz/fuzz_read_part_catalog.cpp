// Fuzzes the reading of the host's pipe catalog: the input is the catalog
// file that the per-user preferences of the profile name, read for the
// pipe domain and for the structure domain as the importer reads them. The
// three lists of a catalog are as long as each other, and a catalog that
// matched no file holds no part.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz/fuzz_support.h"
#include "parts/part_catalog.h"
#include "standin/console.h"
#include "standin/core/registry_store.h"
#include "standin/fault.h"

namespace {

constexpr char kProductKey[] = "Software\\Corvanta\\Telvane\\R23.0\\TELV-4001:409";

// The registry's profile names the catalog file in the temporary folder.
const std::string& CatalogPath() {
    static const std::string path = [] {
        const std::string file = FuzzTempFolder::Get().Write("Pipes Catalog/catalog.xml", "");
        FuzzCheck(file.find_first_of("\"\\") == std::string::npos);
        const std::string root = std::string("[HKEY_CURRENT_USER\\") + kProductKey + "\\Profiles";
        const std::string text = "REGEDIT4\n" + root + "]\n@=\"Fuzz\"\n" + root +
                                 "\\Fuzz\\Preferences\\RuvoUiNetwork130]\n\"PipeCatalog\"=\"" +
                                 file + "\"\n";
        standin::ClearRegistry();
        std::string error;
        FuzzCheck(standin::LoadRegistryText(text, "fuzz.reg", &error));
        return file;
    }();
    return path;
}

void Check(const PartCatalog& catalog, const std::string& path) {
    const std::size_t count = catalog.PartIds().size();
    FuzzCheck(catalog.PartDescriptions().size() == count && catalog.PartShapes().size() == count);
    FuzzCheck(catalog.CatalogPath().empty() ? count == 0
                                            : catalog.CatalogPath() == standin::FromUtf8(path));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = CatalogPath();
    FuzzTempFolder::Get().Write("Pipes Catalog/catalog.xml", data, size);
    Check(PartCatalog(u"mm", u"Pipe_Domain", u"Pipe"), path);
    Check(PartCatalog(u"mm", u"Structure_Domain", u"Struct_Junction"), path);
    Check(PartCatalog(u"mm", u"Pipe_Domain", std::nullopt), path);
    standin::ClearFaults();
    return 0;
}
