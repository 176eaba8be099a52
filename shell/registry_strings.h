#pragma once
// Readers of string values of the system registry. Neither shows nor logs
// anything; the callers decide what a failure means.
#include <string>
#include <vector>

#include "host/registry.h"

// Reads the value (null valueName: the key's default value) of hive\subKeyPath.
// -1: the key cannot be opened for reading; 0: the value cannot be queried;
// 1: the value exists. Only a plain string value (kRegSz) is stored in text,
// up to its first zero character; otherwise text is left unchanged.
int RegReadString(TvHKey hive, const std::u16string& subKeyPath, const char16_t* valueName,
                  std::u16string& text);

// Appends the name and data of every plain string value of hive\subKeyPath,
// in enumeration order, to names and data (kept parallel). Returns -1 when the
// key cannot be opened for reading, otherwise the number of values of all
// types enumerated.
int RegEnumStrings(TvHKey hive, const std::u16string& subKeyPath,
                   std::vector<std::u16string>& names, std::vector<std::u16string>& data);
