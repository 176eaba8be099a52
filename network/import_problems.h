#pragma once
// What an import will not be able to do, told before anything changes: a
// catalog that was not found, items for which a parts list has no size, and
// structure levels that the size chosen for them cannot take.
#include <vector>

#include "exchange/exchange_model.h"
#include "parts/civil_session.h"
#include "parts/finding.h"
#include "parts/part_catalog.h"

// The parts list is chosen in the dialog after this overview is made, so
// every parts list of the drawing is checked and each finding names the
// list it holds for. In order: a finding for each catalog that was not
// found, naming the registry values and files tried (its items are then
// not checked one by one); then per model pipe and per model structure, in
// model order, what stands in the way. Pipes without both end structures
// are skipped, as the import skips them. Reads only.
std::vector<Finding> FindImportProblems(CivilSession& session, const PartCatalog& pipeCatalog,
                                        const PartCatalog& structCatalog, const QlPipeArray& pipes,
                                        const QlStructArray& structs);

// The registry values and files tried for a catalog that was not found, as
// one text of the catalog messages, in the order they were tried.
std::u16string CatalogTriedText(const PartCatalog& catalog);
