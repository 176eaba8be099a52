// The record an import run keeps and the files it leaves: what became of
// every model item and in which network, the overview shown before it, the
// target network's items the file does not hold, the report file, the log
// and report files that cannot be written, and the command result left for
// the host.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "host/editor.h"
#include "network/import_report.h"
#include "network/network_importer.h"
#include "tests/network/import_host.h"
#include "tests/network/plan_run.h"

namespace {

using namespace importtest;
using json = nlohmann::json;
using Lines = std::vector<std::u16string>;

// Gives each test a reset host and a scratch directory, where the tests look for qlimport.log and
// qlimport.json after a run.
class ImportRecordTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes the framework skip the test body, so no test runs without its
    // scratch directory.
    void SetUp() override {
        ResetHost();
        ASSERT_TRUE(scratch.ok());
    }
    void TearDown() override { standin::ClearFaults(); }

    // The record of the file imported into the network as the confirmed
    // dialog imports it, with the prefix "SW" and the host's styles.
    static ImportRecord Run(const std::string& file, const std::u16string& network,
                            bool create = true) {
        const ExchangeModel model = ReadModel(file);
        ImportChoices choices = create ? NewNetwork(network, u"SW") : IntoNetwork(network, u"SW");
        // The helpers above may name styles; emptying both is what leaves the choice to the host.
        choices.pipeStyle.clear();
        choices.structureStyle.clear();
        // The expected path in the record is built with the same call, so both sides take the same
        // form.
        choices.exchangeFile = WideDataFile(file);
        return Import(model, choices);
    }

    // The result is a sum: 1 when an item was not imported, 2 when a file was not written, 3 for
    // both.
    static std::int16_t CommandResult() {
        resbuf value;
        // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void.
        EXPECT_EQ(tvedGetVar(kCommandResultVariable, &value), kRtNorm);
        return value.resval.rint;
    }

    // The kind is part of the key, so a pipe and a structure may share a name. The pointer points
    // into the record's items and is good only while that record lives; null means no such item.
    static const ItemRecord* FindItem(const ImportRecord& r, ItemKind kind,
                                      const std::u16string& fileName) {
        for (const ItemRecord& item : r.items)
            if (item.kind == kind && item.fileName == fileName) return &item;
        return nullptr;
    }

    ScratchDirectory scratch;
};

TEST_F(ImportRecordTest, EveryModelItemIsRecordedWithWhatBecameOfIt) {
    const ImportRecord r = Run("harbour.qlx", u"Harbour");

    EXPECT_EQ(r.exchangeFile, WideDataFile("harbour.qlx"));
    EXPECT_EQ(r.network, u"Harbour");
    EXPECT_EQ(r.partsList, u"Standard");
    // Three structures and three pipes make 6 findings. The items below count 7, because pipe
    // 3.000 is recorded although it cannot be placed.
    EXPECT_EQ(r.overview.size(), 6u);  // every pipe and structure new
    ASSERT_EQ(r.items.size(), 7u);
    struct Case {
        ItemKind kind;
        const char16_t* fileName;
        PlacementResult result;
        const char16_t* drawingName;
        const char16_t* network;
        bool exact;
        std::vector<int> messages;
    };
    // MH1 wants 1000 and gets 1200, and pipe 2.000 wants 250 and gets 300. Those two are therefore
    // inexact and carry one message each, while the exact ones carry none. The prefix goes on pipe
    // names only.
    const Case cases[] = {
        {ItemKind::Structure, u"MH2", PlacementResult::Created, u"MH2", u"Harbour", true, {}},
        {ItemKind::Structure, u"MH1", PlacementResult::Created, u"MH1", u"Harbour", false, {1451}},
        {ItemKind::Pipe, u"1.000", PlacementResult::Created, u"SW 1.000", u"Harbour", true, {}},
        {ItemKind::Pipe,
         u"2.000",
         PlacementResult::Created,
         u"SW 2.000",
         u"Harbour",
         false,
         {1351}},
    };
    for (const Case& c : cases) {
        const ItemRecord* item = FindItem(r, c.kind, c.fileName);
        ASSERT_NE(item, nullptr) << standin::ToUtf8(c.fileName);
        EXPECT_EQ(item->placement.result, c.result) << standin::ToUtf8(c.fileName);
        EXPECT_EQ(item->placement.drawingName, c.drawingName) << standin::ToUtf8(c.fileName);
        EXPECT_EQ(item->network, c.network) << standin::ToUtf8(c.fileName);
        // The size is optional and is dereferenced on the next line, so a missing one has to stop
        // the test here.
        ASSERT_TRUE(item->placement.size) << standin::ToUtf8(c.fileName);
        EXPECT_EQ(item->placement.size->exact, c.exact) << standin::ToUtf8(c.fileName);
        // Only the message numbers are compared, in their order; the texts depend on the catalog.
        std::vector<int> numbers;
        for (const ReportedMessage& m : item->placement.messages) numbers.push_back(m.number);
        EXPECT_EQ(numbers, c.messages) << standin::ToUtf8(c.fileName);
    }
    // 3.000 names no structure at its end: not imported, though nothing is
    // printed for it.
    const ItemRecord* open = FindItem(r, ItemKind::Pipe, u"3.000");
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->placement.result, PlacementResult::NotImported);
    // The ends are kept as the file gives them even for a pipe that was not placed, while its
    // network stays empty because it is in none.
    EXPECT_EQ(open->upstream, u"MH1");
    EXPECT_EQ(open->downstream, u"");
    EXPECT_TRUE(open->placement.messages.empty());
    EXPECT_EQ(open->network, u"");
    // An empty list of left-over items says something only together with this flag, which tells
    // that the target was read.
    EXPECT_TRUE(r.targetListed);
    EXPECT_TRUE(r.notInFile.empty());
    // The 1 stands for pipe 3.000; both files were written, so nothing is added for them.
    EXPECT_EQ(CommandResult(), 1);

    // The report file is the record's report.
    const json report = json::parse(scratch.Read("qlimport.json"), nullptr, false);
    // Parsing without exceptions turns malformed text into a discarded value, so the failure can
    // show the text itself.
    ASSERT_FALSE(report.is_discarded()) << scratch.Read("qlimport.json");
    // Both sides are parsed first, so the comparison does not depend on white space.
    EXPECT_EQ(report, json::parse(ImportReportJson(r)));
}

TEST_F(ImportRecordTest, ItemsFoundElsewhereKeepTheirNetworkAndTheTargetsOthersAreListed) {
    sc::Network* other = Doc().addNetwork(u"Other");
    sc::Network* harbour = Doc().addNetwork(u"Harbour");
    sc::PartSize* manhole = Doc().findSize(u"Standard", u"Round Manhole", u"Manhole 1200");
    sc::PartSize* pipe225 = Doc().findSize(u"Standard", u"Concrete Pipe", u"Pipe 225");
    // MH1 lies at (0, 0) in the file, so this structure is matched by position although its name
    // and network differ. The strays at (500, 500) match no item.
    ASSERT_NE(other->addStructure(manhole, {0, 0, 12}, 0, u"Old MH1"), nullptr);
    ASSERT_NE(harbour->addStructure(manhole, {500, 500, 12}, 0, u"Stray MH"), nullptr);
    ASSERT_NE(harbour->addPipe(pipe225, {500, 500, 9}, {510, 500, 9}, u"Stray pipe"), nullptr);

    const ImportRecord r = Run("harbour.qlx", u"Harbour", /*create=*/false);

    const ItemRecord* mh1 = FindItem(r, ItemKind::Structure, u"MH1");
    ASSERT_NE(mh1, nullptr);
    EXPECT_EQ(mh1->placement.result, PlacementResult::Updated);  // renamed, levels set
    EXPECT_EQ(mh1->placement.drawingName, u"MH1");
    // The record names the network where the item was found, not the one chosen for the import.
    EXPECT_EQ(mh1->network, u"Other");
    EXPECT_EQ(FindItem(r, ItemKind::Structure, u"MH2")->network, u"Harbour");
    // Only the target's items are listed, structures before pipes.
    EXPECT_EQ(r.notInFile, (std::vector<DrawingItem>{{ItemKind::Structure, u"Stray MH"},
                                                     {ItemKind::Pipe, u"Stray pipe"}}));
}

TEST_F(ImportRecordTest, SecondRunFindsEveryItemAgain) {
    Run("culverts.txt", u"Culverts");
    EXPECT_EQ(CommandResult(), 0);

    const ImportRecord r = Run("culverts.txt", u"Culverts", /*create=*/false);
    // The counts are created, updated, unchanged and not imported, in that order: all three
    // structures are found as the first run left them.
    EXPECT_EQ(CountOutcomes(r, ItemKind::Structure), (OutcomeCounts{0, 0, 3, 0}));
    // Pipes are held only to being found again; whether they count as updated or unchanged is left
    // open.
    EXPECT_EQ(CountOutcomes(r, ItemKind::Pipe).created, 0);
    EXPECT_EQ(CountOutcomes(r, ItemKind::Pipe).notImported, 0);
    EXPECT_TRUE(r.notInFile.empty());
    EXPECT_EQ(CommandResult(), 0);
}

TEST_F(ImportRecordTest, FilesThatCannotBeWrittenAreReportedAndTheOtherIsStillWritten) {
    struct Case {
        const char* operation;
        const char16_t* file;
        // The call at which the fault sets in: with 2 the first write succeeds, so the log exists
        // but is cut short.
        int fromCall;
        const char16_t* line;  // printed on the command line
        // Whether each file holds its whole text; none where a refused flush
        // leaves that to the file system.
        std::optional<bool> logWritten;
        std::optional<bool> reportWritten;
    };
    const Case cases[] = {
        {"TvFileOpen", u"qlimport.log", 1, u"qlimport.log not created\n", false, true},
        {"TvFilePutWide", u"qlimport.log", 2, u"qlimport.log cut short\n", false, true},
        {"TvFileFlush", u"qlimport.log", 1, u"qlimport.log cut short\n", std::nullopt, true},
        {"TvFileOpen", u"qlimport.json", 1, u"qlimport.json not created\n", true, false},
        {"TvFileWrite", u"qlimport.json", 1, u"qlimport.json cut short\n", true, false},
        {"TvFileFlush", u"qlimport.json", 1, u"qlimport.json cut short\n", true, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::string desc = std::string(c.operation) + " of " + standin::ToUtf8(c.file);
        // Each case needs an empty drawing and no old files: a log or report left by the case
        // before would be read as this run's output.
        ResetHost();
        std::filesystem::remove(scratch.path() / "qlimport.log");
        std::filesystem::remove(scratch.path() / "qlimport.json");
        standin::SetFaultForName(c.operation, c.file, c.fromCall);

        Run("culverts.txt", u"Culverts");
        standin::ClearFaults();

        // The line comes before the two count lines that end the run.
        const Lines& printed = standin::CommandLineRecord();
        // Guards the index below, which would wrap round in unsigned arithmetic if fewer than
        // three lines were printed.
        ASSERT_GE(printed.size(), 3u) << desc;
        EXPECT_EQ(printed[printed.size() - 3], c.line) << desc;
        const std::string log = scratch.Read("qlimport.log");
        if (c.logWritten) {
            // The count lines end the log, so finding the pipes line shows that the text before it
            // was written too.
            EXPECT_EQ(log.find("pipes 2 created") != std::string::npos, *c.logWritten) << desc;
        }
        const json report = json::parse(scratch.Read("qlimport.json"), nullptr, false);
        if (c.reportWritten) {
            EXPECT_EQ(!report.is_discarded(), *c.reportWritten) << desc;
        }
        // Nothing in culverts.txt is left out, so the 2 comes from the file alone, also when only
        // the flush was refused.
        EXPECT_EQ(CommandResult(), 2) << desc;
        // A file that fails does not undo the import: both pipes are in the drawing.
        EXPECT_EQ(Doc().findNetwork(u"Culverts")->pipes().size(), 2u) << desc;
    }
}

TEST_F(ImportRecordTest, CommandResultAddsItemsNotImportedAndFilesNotWritten) {
    struct Case {
        const char* file;
        bool logFails;
        std::int16_t result;
    };
    // The four cases cover each part alone, neither and both: harbour.qlx leaves one pipe out (1),
    // the log fails (2), together 1 + 2 = 3.
    const Case cases[] = {
        {"culverts.txt", false, 0},
        {"harbour.qlx", false, 1},
        {"culverts.txt", true, 2},
        {"harbour.qlx", true, 3},
    };
    for (const Case& c : cases) {
        // Without the reset the network "Target" of the case before would still be in the drawing.
        ResetHost();
        if (c.logFails) standin::SetFaultForName("TvFileOpen", u"qlimport.log");
        Run(c.file, u"Target");
        standin::ClearFaults();
        EXPECT_EQ(CommandResult(), c.result) << c.file << (c.logFails ? ", log fails" : "");
    }
}

}  // namespace
