#include "shell/message_catalog.h"

#include <cstring>
#include <memory>
#include <vector>

#include "host/exports.h"
#include "host/files.h"
#include "host/rx.h"
#include "host/ui.h"
#include "shell/catalog_parse.h"
#include "shell/format.h"
#include "shell/host_file.h"
#include "shell/registry_strings.h"

namespace {

// The catalog: entries in the order of the file's lines.
class CxMsg {
public:
    void Append(msgstr entry) { entries_.push_back(std::make_unique<msgstr>(std::move(entry))); }

    // The first entry with the number, or null.
    const msgstr* Find(int number) const {
        for (const auto& e : entries_)
            if (e->number == number) return e.get();
        return nullptr;
    }

private:
    std::vector<std::unique_ptr<msgstr>> entries_;
};

// The registry value that names the catalog's folder, as a person finds it.
std::u16string FolderValueName(const std::u16string& root) {
    return u"HKEY_LOCAL_MACHINE\\" + root + u"\\ExtensionRootFolder";
}

// A folder without a drive or a leading backslash is taken from the host's
// current directory, which the box then says.
std::u16string RelativeNote(const std::u16string& folder) {
    const bool drive = folder.size() >= 2 && folder[1] == u':';
    const bool rooted = !folder.empty() && (folder[0] == u'\\' || folder[0] == u'/');
    return drive || rooted ? std::u16string() : std::u16string(u", from the current directory");
}

// The box says which registry value was read, what it held and where the
// file was looked for, so that a person can mend the setting.
void ReportUnreadableCatalog(const std::u16string& path, const std::u16string& detail) {
    const std::u16string text = FormatText(u"Error opening text file: %s\n%s", {path, detail});
    TvMessageBox(text.c_str(), nullptr, kMbOk | kMbIconError);
}

void ReportMissingFolder(const std::u16string& root, int readResult) {
    const std::u16string why = readResult == -1 ? u"its key could not be opened" : u"it is not set";
    ReportUnreadableCatalog(
        u"", FormatText(u"The message catalog's folder is the registry value %s; %s, so no "
                        u"file was looked for.",
                        {FolderValueName(root), why}));
}

// Reads the file in pieces of at most kCatalogPieceLimit - 1 bytes; a piece
// is parsed as far as its first zero byte.
void ReadCatalogFile(HostFile& file, CxMsg& catalog) {
    std::string piece;
    while (file.ReadLine(piece, kCatalogPieceLimit)) {
        if (auto entry = ParseCatalogLine(TextBeforeNul(piece))) catalog.Append(std::move(*entry));
    }
}

CxMsg BuildCatalog() {
    CxMsg catalog;
    std::u16string folder;
    TvDbHostApplicationServices* services = tvdbHostApplicationServices();
    const std::u16string root = services ? services->HostMachineRegistryRoot() : std::u16string();
    const int read =
        services ? RegReadString(TvHiveLocalMachine(), root, u"ExtensionRootFolder", folder) : -1;
    if (read != 1) {
        ReportMissingFolder(root, read);
        return catalog;
    }
    const std::u16string value = folder;
    while (!folder.empty() && folder.back() == u'\\') folder.pop_back();
    const std::u16string path = folder + u"\\Data\\Reports\\Pendrel\\Halvorn.txt";
    HostFile file(path, TvFileMode::ReadBinary);
    if (!file.IsOpen()) {
        ReportUnreadableCatalog(
            path, FormatText(u"The file was looked for at the folder named by the registry value "
                             u"%s (\"%s\") followed by "
                             u"\\Data\\Reports\\Pendrel\\Halvorn.txt%s.",
                             {FolderValueName(root), value, RelativeNote(folder)}));
        return catalog;
    }
    ReadCatalogFile(file, catalog);
    return catalog;
}

// Built on the first lookup, once per process even when the build fails;
// concurrent first callers wait for it. Freed at process teardown.
const CxMsg& Catalog() {
    static const CxMsg catalog = BuildCatalog();
    return catalog;
}

}  // namespace

std::u16string msgText(int number) {
    if (const msgstr* entry = Catalog().Find(number)) return entry->text;
    return FormatText(u"*%d*", {number});
}

// The caller provides room for 2045 characters, which holds any text the
// catalog can give. A null buffer address (or buffer) receives nothing.
TV_MODULE_EXPORT int msgNet(char16_t** buffer, int number) {
    const std::u16string text = msgText(number);
    if (!buffer || !*buffer) return 1;
    std::memcpy(*buffer, text.c_str(), (text.size() + 1) * sizeof(char16_t));
    return 1;
}
