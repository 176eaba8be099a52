#pragma once
// The object that ties one import together: the exchange model read from
// the file, the session with the host and the two part catalogs. The dialog
// fills it, asks it for the update analysis and finally runs the import.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "exchange/exchange_model.h"
#include "network/import_choices.h"
#include "network/import_output.h"
#include "network/import_record.h"
#include "parts/civil_session.h"
#include "parts/finding.h"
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

    // Compares the model with the drawing's networks: returns the findings,
    // pipes before structures in model order, and counts the networks and
    // styles of the matched items in tally (whose name lists must be empty).
    // Changes nothing in the drawing or the model.
    std::vector<Finding> FindUpdates(UsageTally& tally);
    // The same analysis, appending one overview line per finding to lines
    // and keeping the findings as the import record's overview. Returns the number
    // of lines.
    std::int32_t AnalyseUpdates(std::vector<std::u16string>& lines, UsageTally& tally);

    // The message number of the first choice that cannot be used, in the
    // order the dialog reports them, or none: the network checks, then the
    // parts list. The chosen existing network, the styles and the parts list
    // are selected in the session on the way; the drawing is not changed.
    std::optional<int> ValidateChoices(const ImportChoices& choices,
                                       const std::vector<std::u16string>& existingNetworkNames);
    // After ValidateChoices accepted the same choices: creates the new
    // network or renames the selected one and stores the network name and
    // the pipe-name prefix. Returns the message number, and changes
    // nothing, when no parts list is selected; else none.
    std::optional<int> PrepareTarget(const ImportChoices& choices);

    // Places every structure, then every pipe, into the network named
    // networkName, reusing drawing items that already represent them;
    // records what became of each in importRecord, writes the log file and the
    // report, frames the view, and tells the host through its command
    // result when items were not imported or a file not written. Returns 1.
    std::int32_t RunImport();

    CivilSession session;
    PartCatalog pipeCatalog;
    PartCatalog structCatalog;
    // The record of the import: the exchange file and the overview from the
    // dialog's steps, the rest from the run.
    ImportRecord importRecord;

private:
    // Steps of RunImport: the record's start, the two placement phases with
    // their progress meters, and the record's end with the files written.
    void StartRecord();
    void PlaceStructures();
    void PlacePipes();
    void FinishRecord();
};
