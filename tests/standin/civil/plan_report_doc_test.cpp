// The import report's format is described once, in docs/report-format.md;
// the stand-in's reader reads the document's example as the format says.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "standin/civil/plan.h"

namespace {

using standin::civil::ImportReport;
using standin::civil::PlanKind;
using standin::civil::PlanOutcome;

// The first ```json block of a Markdown file.
std::string FirstJsonBlock(const std::string& path) {
    // A file that cannot be opened makes getline fail at once, so it gives the same empty result
    // as a document without a block; the caller's emptiness check covers both.
    std::ifstream in(path);
    std::string line, block;
    bool inBlock = false;
    while (std::getline(in, line)) {
        // The fences have to fill the whole line: an indented fence, or one with text after json,
        // is not taken as the start.
        if (!inBlock && line == "```json") {
            inBlock = true;
        } else if (inBlock && line == "```") {
            return block;
        } else if (inBlock) {
            block += line + "\n";
        }
    }
    // Also reached when the closing fence is missing; the text gathered so far is dropped rather
    // than handed on cut short.
    return "";
}

TEST(ReportFormatDocument, TheExampleReadsAsTheDocumentSays) {
    const std::string example =
        FirstJsonBlock(std::string(REPOSITORY_ROOT) + "/docs/report-format.md");
    ASSERT_FALSE(example.empty()) << "docs/report-format.md has no json example";
    const std::string path =
        ::testing::TempDir() + "report_doc_" + std::to_string(getpid()) + ".json";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the reader opens it.
    std::ofstream(path, std::ios::binary) << example;
    ImportReport report;
    std::string why;
    ASSERT_TRUE(standin::civil::ReadImportReport(path, &report, &why)) << why;
    std::remove(path.c_str());

    const ImportReport::Key manhole{PlanKind::Structure, u"Northfield Estate", u"S3.1"};
    const ImportReport::Key pipe{PlanKind::Pipe, u"Northfield Estate", u"NF 1.006"};
    EXPECT_EQ(report.outcomes, (std::map<ImportReport::Key, PlanOutcome>{
                                   {manhole, PlanOutcome::Created}, {pipe, PlanOutcome::Created}}));
    // The same two keys stand in outcomes as created: an item can be created and still be a
    // problem.
    EXPECT_EQ(report.problems, (std::set<ImportReport::Key>{manhole, pipe}))
        << "both sizes are not exact";
    EXPECT_EQ(report.targetNetworks, (std::vector<std::u16string>{u"Northfield Estate"}));
    EXPECT_TRUE(report.missingFromFile.empty());
    EXPECT_EQ(report.itemsWithoutDrawingName, 0u);
    EXPECT_TRUE(report.namesDrawing);
    EXPECT_EQ(report.drawingFile, u"/home/me/halvorn/out/site.json");
    EXPECT_EQ(report.drawingRevision, u"0767cd02b42f8f7b");
}

}  // namespace
