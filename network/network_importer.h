#pragma once
// The object that ties one import together: the exchange model read from
// the file, the session with the host and the two part catalogs. The dialog
// fills it, asks it for the update analysis and finally runs the import.
#include <cstdint>
#include <string>
#include <vector>

#include "exchange/exchange_model.h"
#include "parts/civil_session.h"
#include "parts/part_catalog.h"
#include "parts/usage_tally.h"

// Members are declared so that construction connects the session before the
// catalogs are read, and destruction frees the catalogs, then the session
// (which gives up the host objects), then the model records and strings.
class NetworkImporter : public ExchangeModel {
public:
    NetworkImporter();
    NetworkImporter(const NetworkImporter&) = delete;
    NetworkImporter& operator=(const NetworkImporter&) = delete;

    // Compares the model with the drawing's networks: appends one overview
    // line per finding to lines and counts the networks and styles of the
    // matched items in tally (whose name lists must be empty). Changes
    // nothing in the drawing or the model. Returns the number of lines.
    std::int32_t AnalyseUpdates(std::vector<std::u16string>& lines, UsageTally& tally);

    // Places every structure, then every pipe, into the network named
    // networkName, reusing drawing items that already represent them; writes
    // the import log file and frames the view. Returns 1.
    std::int32_t RunImport();

    CivilSession session;
    PartCatalog pipeCatalog;
    PartCatalog structCatalog;
};

// Name of the log file the import run writes in the current directory.
inline constexpr char16_t kImportLogFileName[] = u"qlimport.log";
