#include "shell/doc_data.h"

namespace {
// Created at static initialisation, so it registers before the module's
// process attach; unregisters at static teardown.
TvApDataManager<CDocData> docDataManager;
}  // namespace

TvApDataManager<CDocData>& DocDataManager() { return docDataManager; }
