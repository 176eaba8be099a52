#pragma once
// The import run: carries out a plan and returns the record of what became
// of every item; then the record is written out.
#include "exchange/exchange_model.h"
#include "network/import_plan.h"
#include "network/import_record.h"
#include "network/network_importer.h"

// Creates or renames the target as the plan's choices say, places every
// planned structure, then every planned pipe, matched as the plan matched
// them, named as it names them and connected to the structures the run
// placed for their ends; prints each item's messages on the command line as
// it is placed, and frames the view on the file's structures. The model is
// the one the plan was made from. Nothing is done with a plan that refuses.
ImportRecord RunImport(NetworkImporter& importer, const ExchangeModel& model,
                       const ImportPlan& plan);

// Writes the log and the report of the record, shows its counts on the
// command line and tells the host through its command result when items
// were not imported or a file was not written.
void FinishImport(const ImportRecord& record);
