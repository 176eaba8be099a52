#include "shell/doc_data.h"

namespace {
// Created at static initialisation, with a priority so that it registers
// before the module's process attach (app/process_attach.cpp); unregisters
// at static teardown.
TvApDataManager<CDocData> docDataManager __attribute__((init_priority(60000)));
}  // namespace

TvApDataManager<CDocData>& DocDataManager() { return docDataManager; }
