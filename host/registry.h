#pragma once
// Read access to the system registry: open a key, query a value (size first,
// then data), enumerate values by index, close. Results are system error
// codes: 0 success, kRegNotFound, kRegMoreData, kRegNoMoreItems.
#include <cstdint>

struct TvRegKey;
using TvHKey = TvRegKey*;

// Predefined hives.
TvHKey TvHiveLocalMachine();
TvHKey TvHiveCurrentUser();
TvHKey TvHiveClassesRoot();

constexpr std::uint32_t kRegKeyRead = 0x20019;

constexpr std::int32_t kRegSuccess = 0;
constexpr std::int32_t kRegNotFound = 2;
constexpr std::int32_t kRegAccessDenied = 5;
constexpr std::int32_t kRegInvalidParameter = 87;
constexpr std::int32_t kRegMoreData = 234;
constexpr std::int32_t kRegNoMoreItems = 259;

// Value types.
constexpr std::uint32_t kRegNone = 0;
constexpr std::uint32_t kRegSz = 1;  // UTF-16LE text, normally with a terminating zero
constexpr std::uint32_t kRegExpandSz = 2;
constexpr std::uint32_t kRegBinary = 3;
constexpr std::uint32_t kRegDword = 4;
constexpr std::uint32_t kRegMultiSz = 7;

// Opens subKey (backslash-separated, case-insensitive) below key.
std::int32_t TvRegOpenKeyEx(TvHKey key, const char16_t* subKey, std::uint32_t options,
                            std::uint32_t access, TvHKey* result);

// valueName null or empty: the default value. data null: only *dataSize is
// set. A buffer too small gives kRegMoreData and the needed size.
std::int32_t TvRegQueryValueEx(TvHKey key, const char16_t* valueName, std::uint32_t* type,
                               std::uint8_t* data, std::uint32_t* dataSize);

// Value at index (0-based). *nameLength holds the buffer size in characters
// on entry and the name length (without zero) on return. type, data and
// dataSize may be null.
std::int32_t TvRegEnumValue(TvHKey key, std::uint32_t index, char16_t* name,
                            std::uint32_t* nameLength, std::uint32_t* type, std::uint8_t* data,
                            std::uint32_t* dataSize);

std::int32_t TvRegCloseKey(TvHKey key);
