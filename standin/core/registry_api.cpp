// Read access to the registry through handles. A handle names its key by
// path, so it stays safe when the key is deleted or the registry reloaded.
#include <cstring>
#include <set>

#include "host/registry.h"
#include "standin/core/registry_tree.h"
#include "standin/core/text_util.h"
#include "standin/fault.h"

struct TvRegKey {
    int hive = 0;
    std::vector<std::u16string> path;  // folded components
    bool predefined = false;
    std::u16string
        openedAs;  // the sub-key as given when opened: the name of fault rules on the key
};

namespace {

using standin::RegistryKeyNode;
using standin::RegistryTree;
using standin::Tree;

// The array is built once and never freed, because the address of each element is the handle
// itself. The index must be below kHiveCount; it is not checked here.
TvRegKey& Hive(int index) {
    static TvRegKey* hives = [] {
        auto* h = new TvRegKey[standin::kHiveCount];
        for (int i = 0; i < standin::kHiveCount; ++i) {
            h[i].hive = i;
            h[i].predefined = true;
        }
        return h;
    }();
    return hives[index];
}

std::set<TvRegKey*>& OpenHandles() {
    static std::set<TvRegKey*>* handles = new std::set<TvRegKey*>;
    return *handles;
}

// Compares addresses only and never reads through the key, so a pointer whose handle was already
// deleted can be passed in. Callers hold the tree's mutex while the set is searched.
bool Valid(TvHKey key) {
    if (!key) return false;
    for (int i = 0; i < standin::kHiveCount; ++i)
        if (key == &Hive(i)) return true;
    return OpenHandles().count(key) > 0;
}

// Write access is refused: the stand-in's registry is read-only.
constexpr std::uint32_t kWriteRights =
    0x0002 | 0x0004 | 0x0020 | 0x00010000 | 0x00040000 | 0x00080000;

}  // namespace

TvHKey TvHiveLocalMachine() { return &Hive(standin::kHiveLocalMachine); }
TvHKey TvHiveCurrentUser() { return &Hive(standin::kHiveCurrentUser); }
TvHKey TvHiveClassesRoot() { return &Hive(standin::kHiveClassesRoot); }

std::int32_t TvRegOpenKeyEx(TvHKey key, const char16_t* subKey, std::uint32_t /*options*/,
                            std::uint32_t access, TvHKey* result) {
    standin::EnsureEnvironmentRegistry();
    RegistryTree& tree = Tree();
    std::lock_guard<std::recursive_mutex> lock(tree.mutex);
    if (!result || !Valid(key)) return kRegInvalidParameter;
    if (standin::FaultHit("TvRegOpenKeyEx", key, subKey)) return kRegAccessDenied;
    if (access & kWriteRights) return kRegAccessDenied;
    std::vector<std::u16string> path = key->path;
    std::u16string_view rest = subKey ? std::u16string_view(subKey) : std::u16string_view();
    while (!rest.empty()) {
        std::size_t slash = rest.find(u'\\');
        std::u16string_view part = rest.substr(0, slash);
        // Empty components (doubled or trailing backslashes) are skipped.
        if (!part.empty()) path.push_back(standin::Folded(part));
        rest = slash == std::u16string_view::npos ? std::u16string_view() : rest.substr(slash + 1);
    }
    if (!tree.find(key->hive, path)) return kRegNotFound;
    auto* handle = new TvRegKey{key->hive, std::move(path), false,
                                subKey ? std::u16string(subKey) : std::u16string()};
    OpenHandles().insert(handle);
    *result = handle;
    return kRegSuccess;
}

// With null data this reports just size and type, so a caller can ask for the size first and then
// pass a buffer.
std::int32_t TvRegQueryValueEx(TvHKey key, const char16_t* valueName, std::uint32_t* type,
                               std::uint8_t* data, std::uint32_t* dataSize) {
    RegistryTree& tree = Tree();
    std::lock_guard<std::recursive_mutex> lock(tree.mutex);
    if (!Valid(key)) return kRegInvalidParameter;
    if (data && !dataSize) return kRegInvalidParameter;
    std::u16string name = valueName ? valueName : u"";
    // Here the fault rule is matched against the value name, while opening uses the sub-key and
    // enumerating uses the text the key was opened with.
    if (standin::FaultHit("TvRegQueryValueEx", key, name)) return kRegAccessDenied;
    RegistryKeyNode* node = tree.find(key->hive, key->path);
    if (!node) return kRegNotFound;
    standin::RegistryValue* v = node->findValue(name);
    if (!v) return kRegNotFound;
    auto size = static_cast<std::uint32_t>(v->data.size());
    // A short buffer is left untouched and the needed size is reported: for a 12-byte value and a
    // size of 8, the size becomes 12 and the result is kRegMoreData.
    if (data && *dataSize < size) {
        *dataSize = size;
        if (type) *type = v->type;
        return kRegMoreData;
    }
    if (data && size) std::memcpy(data, v->data.data(), size);
    if (dataSize) *dataSize = size;
    if (type) *type = v->type;
    return kRegSuccess;
}

// Callers count the index up from 0 until kRegNoMoreItems; the order is that of the node's value
// list.
std::int32_t TvRegEnumValue(TvHKey key, std::uint32_t index, char16_t* name,
                            std::uint32_t* nameLength, std::uint32_t* type, std::uint8_t* data,
                            std::uint32_t* dataSize) {
    RegistryTree& tree = Tree();
    std::lock_guard<std::recursive_mutex> lock(tree.mutex);
    if (!Valid(key) || !name || !nameLength) return kRegInvalidParameter;
    if (data && !dataSize) return kRegInvalidParameter;
    if (standin::FaultHit("TvRegEnumValue", key, key->openedAs)) return kRegAccessDenied;
    RegistryKeyNode* node = tree.find(key->hive, key->path);
    if (!node) return kRegNotFound;
    if (index >= node->values.size()) return kRegNoMoreItems;
    const standin::RegistryValue& v = node->values[index];
    // The length counts characters, going in with room for the terminator and coming out without
    // it: "Path" needs 5 and returns 4. It must therefore be set again before each call. When the
    // name does not fit, it is left as it was.
    if (v.name.size() + 1 > *nameLength) return kRegMoreData;
    auto size = static_cast<std::uint32_t>(v.data.size());
    // Tested before anything is copied, so a short data buffer leaves the name and its length
    // unchanged too.
    if (data && *dataSize < size) {
        *dataSize = size;
        return kRegMoreData;
    }
    std::memcpy(name, v.name.data(), v.name.size() * sizeof(char16_t));
    name[v.name.size()] = 0;
    *nameLength = static_cast<std::uint32_t>(v.name.size());
    if (type) *type = v.type;
    if (data && size) std::memcpy(data, v.data.data(), size);
    if (dataSize) *dataSize = size;
    return kRegSuccess;
}

std::int32_t TvRegCloseKey(TvHKey key) {
    RegistryTree& tree = Tree();
    std::lock_guard<std::recursive_mutex> lock(tree.mutex);
    if (!Valid(key)) return kRegInvalidParameter;
    // Closing a hive succeeds without effect, and its handle remains usable.
    if (key->predefined) return kRegSuccess;
    // Removed from the set before it is deleted, so the set holds no freed handle.
    OpenHandles().erase(key);
    delete key;
    return kRegSuccess;
}
