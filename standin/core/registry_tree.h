#pragma once
// Internal: the registry's tree of keys shared by the file reader and the
// read functions.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

constexpr int kHiveLocalMachine = 0;
constexpr int kHiveCurrentUser = 1;
constexpr int kHiveClassesRoot = 2;
constexpr int kHiveCount = 3;

struct RegistryValue {
    std::u16string name;  // empty: the default value
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
    bool deleted = false;  // removed while a file is applied; compacted after it
};

struct RegistryKeyNode {
    std::u16string name;
    std::map<std::u16string, std::unique_ptr<RegistryKeyNode>> children;  // by folded name
    std::vector<RegistryValue> values;                                    // file order
    std::map<std::u16string, std::size_t> index;  // folded name -> values[i]
    RegistryValue* findValue(std::u16string_view valueName);
    // Drops deleted values and rebuilds the index, in this key and below.
    void compact();
};

struct RegistryTree {
    std::recursive_mutex mutex;
    RegistryKeyNode hives[kHiveCount];
    // The key below a hive by folded path components; null when absent.
    RegistryKeyNode* find(int hive, const std::vector<std::u16string>& folded);
};

RegistryTree& Tree();
// Loads the environment's files if that has not happened yet.
void EnsureEnvironmentRegistry();

}  // namespace standin
