#include "shell/import_log.h"

namespace {
// Constant-initialised: exists empty before any code of the module runs.
std::vector<std::u16string> importLog;
}  // namespace

std::vector<std::u16string>& ImportLog() { return importLog; }
