#pragma once
// An import as the confirmed dialog makes it, for tests: the model read from
// a file, the choices, the plan for them and the run of that plan, with the
// messages of the record as the lines the log holds.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "exchange/exchange_model.h"
#include "network/import_plan.h"
#include "network/import_run.h"
#include "network/message_text.h"
#include "network/network_importer.h"
#include "parts/finding.h"
#include "tests/network/import_host.h"

namespace importtest {

// The model of a test data file; the test fails when it yields no pipes.
inline ExchangeModel ReadModel(const std::string& file) {
    ExchangeModel model;
    EXPECT_GT(model.ReadExchangeFile(WideDataFile(file)).pipeCount, 0) << file;
    return model;
}

// Choices of a new network, or of an existing one, with the parts list
// "Standard" and the styles "Foul".
inline ImportChoices NewNetwork(const std::u16string& name, const std::u16string& prefix = u"") {
    ImportChoices choices;
    choices.target = TargetNetwork::New;
    choices.newNetworkName = name;
    choices.pipeStyle = u"Foul";
    choices.structureStyle = u"Foul";
    choices.partsList = u"Standard";
    choices.pipePrefix = prefix;
    return choices;
}
inline ImportChoices IntoNetwork(const std::u16string& name, const std::u16string& prefix = u"") {
    ImportChoices choices = NewNetwork(u"", prefix);
    choices.target = TargetNetwork::Existing;
    choices.existingNetworkName = name;
    choices.renamedNetworkName = name;
    return choices;
}

// The plan for the choices, with the drawing's network names as the dialog
// lists them.
inline ImportPlan PlanFor(NetworkImporter& importer, const ExchangeModel& model,
                          const ImportChoices& choices,
                          PlanProgress progress = PlanProgress::Hidden) {
    std::vector<std::u16string> names;
    importer.session.GetNetworkNames(names);
    return MakeImportPlan(importer.session, model,
                          ImportCatalogs{importer.pipeCatalog, importer.structCatalog}, choices,
                          names, progress);
}

// Plans, runs and finishes the import as OK does; the test fails when the
// plan refuses.
inline ImportRecord Import(NetworkImporter& importer, const ExchangeModel& model,
                           const ImportChoices& choices) {
    const ImportPlan plan = PlanFor(importer, model, choices);
    EXPECT_FALSE(plan.refusal.has_value()) << (plan.refusal ? *plan.refusal : 0);
    ImportRecord record = RunImport(importer, model, plan);
    FinishImport(record);
    return record;
}

// The same with an importer of its own.
inline ImportRecord Import(const ExchangeModel& model, const ImportChoices& choices) {
    NetworkImporter importer;
    return Import(importer, model, choices);
}

// The texts of the record's messages in the order the log holds them: those
// of the whole file, then each item's.
inline std::vector<std::u16string> MessageLines(const ImportRecord& record) {
    std::vector<std::u16string> lines;
    for (const ReportedMessage& m : record.messages) lines.push_back(MessageText(m));
    for (const ItemRecord& item : record.items)
        for (const ReportedMessage& m : item.placement.messages) lines.push_back(MessageText(m));
    return lines;
}

}  // namespace importtest

// Shows a finding as its overview line when an expectation fails.
inline void PrintTo(const Finding& finding, std::ostream* os) {
    *os << ::testing::PrintToString(FindingText(finding));
}
