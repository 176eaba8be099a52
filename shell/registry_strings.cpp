#include "shell/registry_strings.h"

#include <cstdint>
#include <vector>

namespace {

// Longest value name the enumeration accepts, without its terminating zero.
constexpr std::uint32_t kMaxValueName = 16383;

// Closes the key on every path.
class OpenKey {
public:
    OpenKey(TvHKey hive, const std::u16string& subKeyPath) {
        if (TvRegOpenKeyEx(hive, subKeyPath.c_str(), 0, kRegKeyRead, &key_) != kRegSuccess)
            key_ = nullptr;
    }
    ~OpenKey() {
        if (key_) TvRegCloseKey(key_);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    TvHKey get() const { return key_; }

private:
    TvHKey key_ = nullptr;
};

// Text of string data: up to the first zero character or the end of the data.
std::u16string StringFromData(const std::vector<std::uint8_t>& data) {
    std::u16string text;
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        const auto c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (c == u'\0') break;
        text.push_back(c);
    }
    return text;
}

// Queries the value's type and size, then its data into a buffer of exactly
// that size. False when the first query fails. A failed second query leaves
// the buffer zero-filled, which reads as an empty text.
bool QueryValue(TvHKey key, const char16_t* valueName, std::uint32_t* type,
                std::vector<std::uint8_t>* data) {
    std::uint32_t size = 0;
    if (TvRegQueryValueEx(key, valueName, type, nullptr, &size) != kRegSuccess) return false;
    data->assign(size, 0);
    if (size > 0) {
        std::uint32_t got = size;
        std::uint32_t ignoredType = 0;
        if (TvRegQueryValueEx(key, valueName, &ignoredType, data->data(), &got) != kRegSuccess)
            data->assign(size, 0);
        else if (got < size) data->resize(got);
    }
    return true;
}

}  // namespace

int RegReadString(TvHKey hive, const std::u16string& subKeyPath, const char16_t* valueName,
                  std::u16string& text) {
    OpenKey key(hive, subKeyPath);
    if (!key.get()) return -1;
    std::uint32_t type = kRegNone;
    std::vector<std::uint8_t> data;
    if (!QueryValue(key.get(), valueName, &type, &data)) return 0;
    if (type == kRegSz) text = StringFromData(data);
    return 1;
}

int RegEnumStrings(TvHKey hive, const std::u16string& subKeyPath,
                   std::vector<std::u16string>& names, std::vector<std::u16string>& data) {
    OpenKey key(hive, subKeyPath);
    if (!key.get()) return -1;
    std::vector<char16_t> name(kMaxValueName + 1);
    int count = 0;
    for (std::uint32_t index = 0;; ++index) {
        std::uint32_t nameLength = kMaxValueName + 1;
        std::uint32_t type = kRegNone;
        if (TvRegEnumValue(key.get(), index, name.data(), &nameLength, &type, nullptr, nullptr) !=
            kRegSuccess)
            break;
        ++count;
        if (type != kRegSz) continue;
        if (nameLength > kMaxValueName) nameLength = kMaxValueName;
        std::u16string valueName(name.data(), nameLength);
        std::uint32_t queriedType = kRegNone;
        std::vector<std::uint8_t> bytes;
        QueryValue(key.get(), valueName.c_str(), &queriedType, &bytes);
        names.push_back(std::move(valueName));
        data.push_back(StringFromData(bytes));
    }
    return count;
}
