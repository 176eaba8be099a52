// The record of an import run as text: the report's JSON (every field, the
// escaping of names the drawing or file may hold, nulls where nothing is
// known), the log's header and count lines, the counts and the run's time.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "network/import_log_text.h"
#include "network/import_record.h"
#include "network/import_report.h"
#include "network/message_text.h"
#include "tests/network/import_host.h"
#include "tests/network/iso_time.h"

namespace {

using json = nlohmann::json;

// Size, messages and pipe ends stay unset; a test that needs them fills them in afterwards.
ItemRecord Item(ItemKind kind, const std::u16string& name, PlacementResult result,
                const std::u16string& drawingName = u"", const std::u16string& network = u"") {
    ItemRecord item;
    item.kind = kind;
    item.fileName = name;
    item.network = network;
    item.placement.result = result;
    item.placement.drawingName = drawingName;
    return item;
}

// A record of two structures and three pipes with every kind of outcome.
ImportRecord SampleRecord() {
    ImportRecord r;
    r.startTime = u"2025-01-31T14:05:09+01:00";
    // The backslashes and quotes have to be escaped in the JSON but stand unchanged in the log
    // header.
    r.exchangeFile = u"C:\\Data\\north \"field\".qlx";
    r.network = u"Storm";
    r.partsList = u"Concrete";
    // One finding without values, one with texts and one with numbers, so that each form of the
    // values array is written once.
    r.overview = {{FindingKind::StructureNew, u"MH1", {}},
                  {FindingKind::PipeSize, u"P2", {FindingValue(u"300"), FindingValue(u"250")}},
                  {FindingKind::PipeSlope, u"P3", {0.0125, -0.5}}};
    ItemRecord mh1 = Item(ItemKind::Structure, u"MH1", PlacementResult::Created, u"MH1", u"Storm");
    // The names, wanted values and chosen values are parallel lists: SID is wanted as 1000 and
    // chosen as 1200, hence not exact.
    mh1.placement.size = PlacedSize{u"Round", {u"SID"}, {1000}, {1200}, false};
    mh1.placement.messages = {{1451, {u"MH1", 1000.0, 1200.0}}};
    ItemRecord mh2 =
        Item(ItemKind::Structure, u"MH\u00e92\t", PlacementResult::Unchanged, u"MH2", u"Other");
    ItemRecord p1 = Item(ItemKind::Pipe, u"1.000", PlacementResult::Updated, u"SW 1.000", u"Storm");
    p1.upstream = u"MH1";
    p1.downstream = u"MH2";
    // Two dimensions, so the report has to pair each name with its own value: PIW with 1200 and
    // PIH with 600.
    p1.placement.size = PlacedSize{u"Box", {u"PIW", u"PIH"}, {1200, 600}, {1200, 600}, true};
    // With no drawing name, size or downstream end, this pipe gives the nulls in the report.
    ItemRecord p2 = Item(ItemKind::Pipe, u"2.000", PlacementResult::NotImported);
    p2.upstream = u"MH1";
    p2.placement.messages = {{1302, {u"2.000"}}};
    ItemRecord p3 = Item(ItemKind::Pipe, u"3.000", PlacementResult::Created, u"3.000", u"Storm");
    // The tests reach the items by index, so their order matters; p2 at index 3 is the only one
    // not imported.
    r.items = {mh1, mh2, p1, p2, p3};
    r.notInFile = {{ItemKind::Structure, u"Old MH"}, {ItemKind::Pipe, u"Old \"pipe\""}};
    r.targetListed = true;
    return r;
}

class ImportReportTest : public ::testing::Test {
protected:
    // The overview texts come from the test catalog.
    void SetUp() override { importtest::ResetHost(true); }
};

TEST_F(ImportReportTest, ReportHoldsTheRunItsItemsOverviewAndLeftOvers) {
    const std::string text = ImportReportJson(SampleRecord());
    const json report = json::parse(text, nullptr, false);
    ASSERT_FALSE(report.is_discarded()) << text;

    EXPECT_EQ(report["format"], "qlimport-report");
    EXPECT_EQ(report["version"], kImportReportVersion);
    EXPECT_EQ(report["startTime"], "2025-01-31T14:05:09+01:00");
    EXPECT_EQ(report["exchangeFile"], "C:\\Data\\north \"field\".qlx");
    EXPECT_EQ(report["network"], "Storm");
    EXPECT_EQ(report["partsList"], "Concrete");
    EXPECT_EQ(report["counts"], json::parse(R"({
        "structures": {"created": 1, "updated": 0, "unchanged": 1, "notImported": 0},
        "pipes": {"created": 1, "updated": 1, "unchanged": 0, "notImported": 1}})"));

    const json& items = report["items"];
    ASSERT_EQ(items.size(), 5u);
    // Comparing the whole object also catches a missing or an added field. The message text stands
    // here without the line end that MessageText gives it.
    EXPECT_EQ(items[0], json::parse(R"({
        "kind": "structure", "fileName": "MH1", "outcome": "created",
        "drawingItem": {"name": "MH1", "network": "Storm"},
        "size": {"partId": "Round", "wanted": {"SID": 1000}, "chosen": {"SID": 1200},
                 "exactMatch": false},
        "messages": [{"number": 1451, "text": "structure MH1: 1000 wanted, 1200 used",
                      "logged": true}]})"));
    // The character U+00E9 becomes the two bytes C3 A9. The literal is split because the 2 that
    // follows would otherwise be read as part of the hex escape.
    EXPECT_EQ(items[1]["fileName"],
              "MH\xc3\xa9"
              "2\t");  // UTF-8
    EXPECT_EQ(items[1]["outcome"], "unchanged");
    EXPECT_EQ(items[1]["drawingItem"]["network"], "Other");
    EXPECT_TRUE(items[1]["size"].is_null());
    EXPECT_EQ(items[2]["from"], "MH1");
    EXPECT_EQ(items[2]["to"], "MH2");
    EXPECT_EQ(items[2]["outcome"], "updated");
    EXPECT_EQ(items[2]["size"]["chosen"], json::parse(R"({"PIW": 1200, "PIH": 600})"));
    EXPECT_EQ(items[2]["size"]["exactMatch"], true);
    // The empty downstream name and the absent drawing item and size are written as null, not as
    // empty strings or left out.
    EXPECT_EQ(items[3], json::parse(R"({
        "kind": "pipe", "fileName": "2.000", "from": "MH1", "to": null, "outcome": "notImported",
        "drawingItem": null, "size": null,
        "messages": [{"number": 1302, "text": "pipe 2.000: no size", "logged": true}]})"));
    EXPECT_FALSE(items[0].contains("from"));  // only pipes have ends

    const json& overview = report["overview"];
    ASSERT_EQ(overview.size(), 3u);
    EXPECT_EQ(overview[0], json::parse(R"({"kind": "structureNew", "number": 1041, "item": "MH1",
                                           "values": [], "text": "new structure MH1"})"));
    // These values were given as texts and stay JSON strings even though they look like numbers;
    // the slopes below stay numbers.
    EXPECT_EQ(overview[1]["values"], json::parse(R"(["300", "250"])"));
    EXPECT_EQ(overview[1]["text"], "pipe P2 size 300, file 250");
    EXPECT_EQ(overview[2]["kind"], "pipeSlope");
    EXPECT_EQ(overview[2]["values"], json::parse("[0.0125, -0.5]"));

    EXPECT_EQ(report["notInFile"], json::parse(R"([{"kind": "structure", "name": "Old MH"},
                                                   {"kind": "pipe", "name": "Old \"pipe\""}])"));
}

TEST_F(ImportReportTest, EmptyRecordAndUnlistedTargetGiveCompleteJson) {
    ImportRecord r;
    const json empty = json::parse(ImportReportJson(r), nullptr, false);
    ASSERT_FALSE(empty.is_discarded());
    EXPECT_TRUE(empty["items"].empty());
    EXPECT_TRUE(empty["overview"].empty());
    // Null means the target's items were never listed, while an empty array means they were and
    // none was left over. A reader can tell the two apart.
    EXPECT_TRUE(empty["notInFile"].is_null());  // the target was not read
    // An unset start time stays an empty string and does not become null.
    EXPECT_EQ(empty["startTime"], "");

    // The same record with only the flag changed turns the null into an empty array.
    r.targetListed = true;
    EXPECT_TRUE(json::parse(ImportReportJson(r))["notInFile"].empty());
}

TEST_F(ImportReportTest, NamesWithAnyCharacterStayValidJson) {
    ImportRecord r = SampleRecord();
    // The first name needs its length given, because a plain literal would end at the NUL. The
    // others are control characters, a backslash, a line break, half a surrogate pair, which has
    // no valid UTF-8 form, and a character beyond 16 bits.
    const std::u16string names[] = {
        std::u16string(u"a\0b", 3),          u"\x01\x1f\x7f",      u"back\\slash", u"line\r\nfeed",
        std::u16string(1, char16_t(0xD800)), u"\U0001F600 \u20ac",
    };
    for (const std::u16string& name : names) {
        r.items[0].fileName = name;
        r.notInFile[0].name = name;
        const json report = json::parse(ImportReportJson(r), nullptr, false);
        ASSERT_FALSE(report.is_discarded()) << standin::ToUtf8(name);
        // The two places are compared with each other and not with the input, since the lone
        // surrogate cannot come back unchanged.
        EXPECT_EQ(report["items"][0]["fileName"], report["notInFile"][0]["name"]);
    }
}

TEST_F(ImportReportTest, CountsPerKind) {
    const ImportRecord r = SampleRecord();
    // In the order created, updated, unchanged, not imported: MH1 is created and the second
    // structure unchanged.
    EXPECT_EQ(CountOutcomes(r, ItemKind::Structure), (OutcomeCounts{1, 0, 1, 0}));
    EXPECT_EQ(CountOutcomes(r, ItemKind::Pipe), (OutcomeCounts{1, 1, 0, 1}));
    EXPECT_TRUE(AnyNotImported(r));
    ImportRecord allPlaced = r;
    // Index 3 is p2, the only item not imported; without it the answer has to turn to false.
    allPlaced.items.erase(allPlaced.items.begin() + 3);
    EXPECT_FALSE(AnyNotImported(allPlaced));
}

TEST_F(ImportReportTest, LogHeaderAndCountLinesComeFromTheCatalog) {
    const ImportRecord r = SampleRecord();
    // Each line carries its own line end, and the path appears with its quotes and backslashes
    // unescaped.
    EXPECT_EQ(LogHeaderLines(r), (std::vector<std::u16string>{
                                     u"run 2025-01-31T14:05:09+01:00\n",
                                     u"file C:\\Data\\north \"field\".qlx\n",
                                     u"network Storm\n",
                                     u"parts list Concrete\n",
                                 }));
    // Outcomes that did not occur are still printed, as 0, so the lines keep one form.
    EXPECT_EQ(LogCountLines(r),
              (std::vector<std::u16string>{
                  u"structures 1 created, 0 updated, 1 unchanged, 0 not imported\n",
                  u"pipes 1 created, 1 updated, 0 unchanged, 1 not imported\n"}));
}

TEST_F(ImportReportTest, MessagesAreTheirCatalogTextsFilledWithTheirValues) {
    // The decimals come from the catalog's text and not from the value: 1000.0 prints as 1000,
    // 10.5 as 10.500 and -1.5 as -1.50. Texts and whole numbers are filled in as well.
    const struct {
        ReportedMessage message;
        const char16_t* text;
    } cases[] = {
        {{1451, {u"MH1", 1000.0, 1200.0}}, u"structure MH1: 1000 wanted, 1200 used\n"},
        {{1453, {u"MH1", 10.5, 9.0}}, u"structure MH1: invert 10.500 refused, bottom 9.000\n"},
        {{1353, {u"P1", u"MH1", 0.25, -1.5}},
         u"pipe P1: start not connected to MH1 at 0.25 -1.50\n"},
        {{1084, {u"1.000", 3LL, 2LL}}, u"pipe 1.000 line 3 merged by number into line 2\n"},
        {{1510, {u"MH2", u"Harbour"}}, u"MH2: not placed, network Harbour missing\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(MessageText(c.message), c.text) << c.message.number;
}

// The report's layout with every value reduced to its JSON type: what a
// reader depends on, whatever the catalog's texts and the run's values.
json Layout(const json& value) {
    // Works down through the levels: {"a": [1, "x"]} becomes {"a": ["number", "string"]}. Keys are
    // kept, so a renamed, missing or added field shows as a difference.
    if (value.is_object()) {
        json out = json::object();
        for (const auto& [key, member] : value.items()) out[key] = Layout(member);
        return out;
    }
    if (value.is_array()) {
        json out = json::array();
        // One entry per element, so arrays of different length also differ.
        for (const json& element : value) out.push_back(Layout(element));
        return out;
    }
    // Whole and fractional numbers both give "number", so 525 and 525.0 count as the same type,
    // while null differs from a string.
    return value.type_name();
}

// The first ```json block of the report's document.
json DocumentedExample() {
    // If the file cannot be opened the loop reads nothing, and the empty block parses to a
    // discarded value, which the caller's check for an object reports.
    std::ifstream in(std::string(HALVORN_SOURCE_DIR) + "/docs/report-format.md");
    std::string line, block;
    bool inBlock = false;
    while (std::getline(in, line)) {
        // The order of the branches keeps both fence lines out of the block, and the break leaves
        // later blocks unread.
        if (!inBlock && line == "```json") inBlock = true;
        else if (inBlock && line == "```") break;
        else if (inBlock) block += line + "\n";
    }
    return json::parse(block, nullptr, false);
}

// The writer writes the fields docs/report-format.md describes, in its
// example's layout: the record of the example's two items and overview line
// gives the example's fields at every level, and their values where they do
// not depend on the run.
TEST_F(ImportReportTest, TheWriterWritesTheDocumentedExamplesFields) {
    const json example = DocumentedExample();
    ASSERT_TRUE(example.is_object()) << "docs/report-format.md has no json example";
    ImportRecord r;
    // Only the type of the start time is compared, since it is not among the keys whose values are
    // checked below.
    r.startTime = u"2025-06-02T09:41:27+02:00";
    r.exchangeFile = u"/home/me/halvorn/examples/exchange/northfield.qlx";
    r.network = u"Northfield Estate";
    r.partsList = u"Concrete";
    ItemRecord manhole =
        Item(ItemKind::Structure, u"S3.1", PlacementResult::Created, u"S3.1", u"Northfield Estate");
    manhole.placement.size = PlacedSize{u"ConcreteManhole", {u"SID"}, {1350}, {1500}, false};
    manhole.placement.messages = {{1451, {u"S3.1", 1350.0, 1500.0}}};
    ItemRecord pipe =
        Item(ItemKind::Pipe, u"1.006", PlacementResult::Created, u"NF 1.006", u"Northfield Estate");
    pipe.upstream = u"S1.6";
    pipe.downstream = u"S1.7";
    pipe.placement.size = PlacedSize{u"CircularConcretePipe", {u"PID"}, {525}, {600}, false};
    pipe.placement.messages = {{1351, {u"NF 1.006", 525.0, 600.0}}};
    r.items = {manhole, pipe};
    r.overview = {{FindingKind::PipeNew, u"1.000", {}}};
    // Without this the left-over list would be null and differ from an array in the example.
    r.targetListed = true;

    const json written = json::parse(ImportReportJson(r));

    // The layouts cover the whole report, including the fields whose values are not compared
    // afterwards.
    EXPECT_EQ(Layout(written), Layout(example));
    for (const char* key : {"format", "version", "exchangeFile", "network", "partsList"})
        EXPECT_EQ(written[key], example[key]) << key;
    for (std::size_t i = 0; i < example["items"].size(); ++i) {
        json item = written["items"][i];
        json documented = example["items"][i];
        // The message texts come from the catalog in use, so they are taken out of both sides;
        // number, logged flag and all other item fields still have to agree.
        for (json* m : {&item, &documented})
            for (json& message : (*m)["messages"]) message.erase("text");
        EXPECT_EQ(item, documented) << i;
    }
    json line = written["overview"][0];
    json documentedLine = example["overview"][0];
    line.erase("text");
    documentedLine.erase("text");
    EXPECT_EQ(line, documentedLine);
    EXPECT_EQ(written["notInFile"], example["notInFile"]);
}

TEST(LocalTimeTest, IsoDateAndTimeWithTheOffsetFromUtc) {
    const std::string now = standin::ToUtf8(LocalTimeNow());
    EXPECT_TRUE(importtest::IsIsoLocalTime(now)) << now;
    // The checker is tried on wrong forms too, or its yes to the current time would prove little:
    // a space for the T, no seconds, an offset without its colon, a Z and an empty text.
    for (const char* wrong : {"2025-01-31 14:05:09", "2025-01-31T14:05", "2025-01-31T14:05:09+0100",
                              "2025-01-31T14:05:09Z", ""})
        EXPECT_FALSE(importtest::IsIsoLocalTime(wrong)) << wrong;
    // An offset may be negative and need not be whole hours.
    EXPECT_TRUE(importtest::IsIsoLocalTime("2025-01-31T14:05:09-03:30"));
}

}  // namespace
