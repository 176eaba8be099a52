// A generated network of 1,000 pipes imported into an empty drawing and then
// into its own result. The run times are printed, not checked.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "network/import_log_text.h"
#include "network/network_importer.h"
#include "tests/network/import_host.h"
#include "tests/network/plan_run.h"

namespace {

using namespace importtest;
using Lines = std::vector<std::u16string>;

// 40 branches of 24 pipes (300 mm) flowing east into a trunk of 40 pipes
// (450 mm) flowing south to an outfall: 1,000 pipes, 1,001 manholes.
constexpr int kBranches = 40;
// Each branch is one line of pipes along the x axis; its last pipe ends at the trunk manhole, not
// at a branch manhole.
constexpr int kBranchPipes = 24;
// 40 * 24 branch pipes plus one trunk pipe per branch: 960 + 40 = 1,000.
constexpr int kPipeCount = kBranches * kBranchPipes + kBranches;
// Each pipe starts at a manhole of its own, and only the outfall starts none, hence one more than
// the pipes.
constexpr int kStructureCount = kPipeCount + 1;

// The element name comes from end, so one format serves both ends of a pipe. snprintf cuts text
// that outgrows the buffer, which would leave the element unclosed; longer names or more
// attributes need a larger buffer.
std::string Manhole(const char* end, const std::string& name, double x, double y) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "<%s Name=\"%s\" Diameter=\"1200\" Easting=\"%.2f\" Northing=\"%.2f\" "
                  "CoverLevel=\"20.00\"/>",
                  end, name.c_str(), x, y);
    return text;
}

// Only the opening tag goes through the fixed buffer; the two manhole elements are appended as
// strings, so their length doesn't count against it.
std::string Pipe(int line, int index, double usil, double diameter, const std::string& us,
                 const std::string& ds) {
    char text[120];
    std::snprintf(text, sizeof text,
                  "<Pipe PipeNumber=\"%d.%03d\" USIL=\"%.3f\" Fall=\"0.050\" Diameter=\"%.0f\">",
                  line, index, usil, diameter);
    return std::string(text) + us + ds + "</Pipe>\n";
}

// A manhole shared by several pipes is written once for each of them, with the same name and
// coordinates each time. T5, for example, ends a branch and the trunk pipe from T6, and starts the
// trunk pipe to T4. The stream closes on return, so the file is complete before it is read.
void WriteLargeNetwork(const std::filesystem::path& path) {
    std::ofstream out(path, std::ios::binary);
    out << "<Quenlow><Site><Networks><Network Name=\"Large\" PipePrefix=\"L\"><Pipes>\n";
    auto branchName = [](int b, int i) {
        return "B" + std::to_string(b) + "-" + std::to_string(i);
    };
    auto trunkName = [](int b) { return "T" + std::to_string(b); };
    const double trunkX = 20.0 * kBranchPipes;
    for (int b = 0; b < kBranches; ++b) {
        const double y = 30.0 * (b + 1);
        for (int i = 0; i < kBranchPipes; ++i) {
            const std::string ds = i + 1 < kBranchPipes ? branchName(b, i + 1) : trunkName(b);
            // The step of 0.05 equals the Fall written by Pipe, so each pipe starts at the level
            // where the one before it ends: 17.00 to 16.95, then 16.95 to 16.90. The last one ends
            // at 15.80, above the trunk's highest invert of 15.00.
            const double usil = 17.0 - 0.05 * i;
            out << Pipe(b + 1, i, usil, 300, Manhole("USManhole", branchName(b, i), 20.0 * i, y),
                        Manhole("DSManhole", ds, 20.0 * (i + 1), y));
        }
    }
    // Runs from the highest y down, so that trunk numbers rise in the direction of flow: 41.000
    // leaves T39 at y = 1200 and 41.039 leaves T0 at y = 30 for the outfall at y = 0.
    for (int b = kBranches - 1; b >= 0; --b) {
        const std::string ds = b > 0 ? trunkName(b - 1) : std::string("Outfall");
        const double usil = 15.0 - 0.05 * (kBranches - 1 - b);
        out << Pipe(kBranches + 1, kBranches - 1 - b, usil, 450,
                    Manhole("USManhole", trunkName(b), trunkX, 30.0 * (b + 1)),
                    Manhole("DSManhole", ds, trunkX, 30.0 * b));
    }
    out << "</Pipes></Network></Networks></Site></Quenlow>\n";
}

struct TimedImport {
    double seconds;  // reading, planning and the run
    ImportRecord record;
};

TimedImport ImportOnce(const std::u16string& path, bool create) {
    // Cleared for each import, so the later comparison with the command line sees the lines of
    // this run alone.
    standin::ClearCommandLineRecord();
    const auto start = std::chrono::steady_clock::now();
    NetworkImporter importer;
    ExchangeModel model;
    // EXPECT, since ASSERT can't be used in a function that returns a value; a wrong count is
    // reported and the import still runs.
    EXPECT_EQ(model.ReadExchangeFile(path).pipeCount, kPipeCount);
    ImportChoices choices = create ? NewNetwork(u"Large", u"L") : IntoNetwork(u"Large", u"L");
    choices.pipeStyle.clear();
    choices.structureStyle.clear();
    ImportRecord record = Import(importer, model, choices);
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            std::move(record)};
}

TEST(LargeNetworkTest, ThousandPipesImportIntoAnEmptyDrawingAndAgainIntoTheResult) {
    ResetHost();
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.ok());
    const std::filesystem::path file = scratch.path() / "large.qlx";
    WriteLargeNetwork(file);
    const std::u16string path = standin::FromUtf8(file.string());

    const TimedImport firstImport = ImportOnce(path, true);
    const double first = firstImport.seconds;
    sc::Network* net = Doc().findNetwork(u"Large");
    ASSERT_NE(net, nullptr);
    EXPECT_EQ(net->pipes().size(), static_cast<std::size_t>(kPipeCount));
    EXPECT_EQ(net->structures().size(), static_cast<std::size_t>(kStructureCount));
    // No message: the command line shows the counts only.
    const Lines none;
    EXPECT_EQ(MessageLines(firstImport.record), none);
    EXPECT_EQ(standin::CommandLineRecord(), LogCountLines(firstImport.record));
    EXPECT_EQ(CountOutcomes(firstImport.record, ItemKind::Pipe).created, kPipeCount);

    const TimedImport secondImport = ImportOnce(path, false);
    const double second = secondImport.seconds;
    // Guards the checks below, which go on using the net pointer taken after the first import.
    ASSERT_EQ(Doc().networks().size(), 1u);
    EXPECT_EQ(net->pipes().size(), static_cast<std::size_t>(kPipeCount));
    EXPECT_EQ(net->structures().size(), static_cast<std::size_t>(kStructureCount));
    EXPECT_EQ(MessageLines(secondImport.record), none);
    EXPECT_EQ(standin::CommandLineRecord(), LogCountLines(secondImport.record));
    // The totals alone would also hold if pipes had been replaced; this requires each to be
    // recognised and left as it was.
    EXPECT_EQ(CountOutcomes(secondImport.record, ItemKind::Pipe).unchanged, kPipeCount);
    // Both ends must still be attached to a structure; the first loose pipe ends the test and is
    // named in the message.
    for (const sc::Pipe* p : net->pipes()) {
        ASSERT_NE(p->connection(0), nullptr) << standin::ToUtf8(p->name());
        ASSERT_NE(p->connection(1), nullptr) << standin::ToUtf8(p->name());
    }

    std::printf("1,000-pipe import: into an empty drawing %.2f s, into its own result %.2f s\n",
                first, second);
    // Also puts the times in the test's XML report, where they can be compared between runs.
    RecordProperty("first_import_seconds", std::to_string(first));
    RecordProperty("second_import_seconds", std::to_string(second));
}

}  // namespace
