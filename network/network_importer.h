#pragma once
// What one import works with: the session with the host and the two part
// catalogs, read once when the command starts. The exchange model, the plan
// and the record are values handed along (import_plan.h, import_run.h).
#include "parts/civil_session.h"
#include "parts/part_catalog.h"

// Members are declared so that construction connects the session before the
// catalogs are read, and destruction frees the catalogs, then the session
// (which gives up the host objects).
class NetworkImporter {
public:
    NetworkImporter();
    NetworkImporter(const NetworkImporter&) = delete;
    NetworkImporter& operator=(const NetworkImporter&) = delete;

    CivilSession session;
    PartCatalog pipeCatalog;
    PartCatalog structCatalog;
};
