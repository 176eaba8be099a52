#pragma once
// The stand-in's registry behind host/registry.h, loaded from REGEDIT files
// ("REGEDIT4" or "Windows Registry Editor Version 5.00"; UTF-16LE with BOM,
// UTF-8 or the ANSI code page). Supported: [key] and [-key] sections, "name"
// and @ values, quoted strings with \\ and \" escapes, dword:, hex: and
// hex(N): data with trailing-backslash continuation lines, "name"=- value
// deletions, and comment lines beginning with ';'. Hives HKEY_LOCAL_MACHINE,
// HKEY_CURRENT_USER and HKEY_CLASSES_ROOT (or HKLM, HKCU, HKCR). Key and
// value names are case-insensitive; values enumerate in file order.
#include <string>
#include <string_view>
#include <vector>

namespace standin {

// Loads a REGEDIT file. A malformed file is refused whole: nothing of it is
// applied, and error says "<file>:<line>: <reason>".
bool LoadRegistryFile(const std::string& path, std::string* error);
// The same for text already read; sourceName stands for the file in errors.
bool LoadRegistryText(std::string_view text, const std::string& sourceName, std::string* error);
// Loads the files named in TELVANE_REGISTRY (colon-separated), in order.
// Runs once per process (later calls, and registry reads, do not load them
// again); each refused file adds its error. Registry reads that come first
// load them and report refused files on standard error.
bool LoadRegistryFromEnvironment(std::vector<std::string>* errors);
// Empties every hive. The environment's files are not loaded afterwards.
void ClearRegistry();

}  // namespace standin
