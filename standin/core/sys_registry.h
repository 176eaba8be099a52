#pragma once
// The system registry's entries beyond host/rx.h: tests replace or remove an
// entry to show what a module does without it.
#include <string>

#include "host/rx.h"

namespace standin {

// Replaces the entry (null removes it) and returns the previous one. The
// registry does not own its entries.
TvRxObject* SetSysRegistryEntry(const std::u16string& key, TvRxObject* entry);
// Puts the host's own entries ("DynamicLinker", "TELV_REGISTERED_COMMANDS")
// back and removes every other.
void RestoreSysRegistry();

}  // namespace standin
