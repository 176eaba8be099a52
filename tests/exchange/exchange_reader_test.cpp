// Reading exchange files in both formats: the realistic network, the broken
// variants, name generation, lowest inverts, and files that cannot be read.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "exchange/exchange_model.h"
#include "exchange/exchange_reader.h"
#include "shell/message_catalog.h"
#include "standin/fault.h"

namespace {

namespace fs = std::filesystem;

// Widens each char to one code unit without decoding, so it suits ASCII only. Expected names with
// other characters are written as u"" literals with escapes instead.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Makes text printable in test messages. Each code unit from 128 up becomes one '?', so two
// different names can look the same here; exact comparisons of such names use the wide strings.
std::string Shown(std::u16string_view s) {
    std::string out;
    for (char16_t c : s) out.push_back(c < 128 ? static_cast<char>(c) : '?');
    return out;
}

// EXCHANGE_TEST_DATA has to be defined by the build as the path of the fixture directory, without
// a trailing slash.
std::u16string Fixture(const char* name) {
    return Wide(std::string(EXCHANGE_TEST_DATA) + "/" + name);
}

// A directory of its own for the files a test writes.
class TempDir {
public:
    // The process id keeps test programs that run at the same time apart, and the counter keeps
    // several TempDir objects of one process apart.
    TempDir() {
        static std::atomic<int> counter{0};
        path_ = fs::temp_directory_path() /
                ("exchange_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::create_directories(path_);
    }
    // The overload with an error code does not throw on a file system error. An exception leaving
    // a destructor would end the whole test program.
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    // The stream is a temporary that closes at the end of its statement, so the bytes are in the
    // file before the path is returned. Binary mode keeps CR and LF as given. Writing the same
    // name again replaces the old content, which the table tests rely on when they reuse one name
    // for all their cases.
    std::u16string Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path_ / name, std::ios::binary) << bytes;
        return Wide((path_ / name).string());
    }
    // Unlike Write, this throws when the target exists, because copy_file is called without an
    // overwrite option. Each name can therefore be used once per TempDir.
    std::u16string Copy(const char* fixture, const std::string& name) const {
        fs::copy_file(std::string(EXCHANGE_TEST_DATA) + "/" + fixture, path_ / name);
        return Wide((path_ / name).string());
    }
    fs::path path() const { return path_; }

private:
    fs::path path_;
};

// One expected pipe. The name must not be null, since it is turned into the message text; for the
// two ends null and an empty string differ, the latter meaning a link to a structure whose name is
// empty.
struct PipeRow {
    const char16_t* name;
    double usInvert, dsInvert, diameter;
    int shapeCode;
    double height;
    const char16_t* us;  // null: no structure
    const char16_t* ds;
};

// The name is an owned string and not a pointer, so a row can hold a name that is built at run
// time, such as the generated one for the outfall.
struct StructRow {
    std::u16string name;
    double diameter, width, easting, northing, coverLevel, invertLevel;
};

// Compares pipes by position, so the order of the file matters. The count is asserted first,
// because a missing pipe would make GetAt return null and the loop would dereference it. An ASSERT
// here leaves only this helper; the calling test carries on.
void ExpectPipes(const ExchangeModel& model, const std::vector<PipeRow>& rows) {
    ASSERT_EQ(model.pipes.GetCount(), static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QlPipe* p = model.pipes.GetAt(static_cast<int>(i));
        const PipeRow& r = rows[i];
        std::string where = "pipe " + std::to_string(i) + " " + Shown(r.name);
        EXPECT_EQ(p->name, r.name) << where;
        // The inverts get a tolerance because the XML reader derives the downstream one by
        // subtraction, where 46.50 - 0.30 need not be the double nearest to 46.20. Values taken
        // straight from the file are compared exactly.
        EXPECT_NEAR(p->usInvert, r.usInvert, 1e-9) << where;
        EXPECT_NEAR(p->dsInvert, r.dsInvert, 1e-9) << where;
        EXPECT_EQ(p->diameter, r.diameter) << where;
        EXPECT_EQ(p->shapeCode, r.shapeCode) << where;
        EXPECT_EQ(p->height, r.height) << where;
        if (r.us) {
            // Without this check a missing link would pass: if neither the pipe nor the model had
            // the structure, both sides of the next comparison would be null.
            ASSERT_NE(p->usStruct, nullptr) << where;
            // Compares addresses, so a pipe linked to a second structure of the same name fails
            // even though the names agree.
            EXPECT_EQ(p->usStruct, model.structs.FindStruct(r.us)) << where;
        } else {
            EXPECT_EQ(p->usStruct, nullptr) << where;
        }
        if (r.ds) {
            ASSERT_NE(p->dsStruct, nullptr) << where;
            EXPECT_EQ(p->dsStruct, model.structs.FindStruct(r.ds)) << where;
        } else {
            EXPECT_EQ(p->dsStruct, nullptr) << where;
        }
    }
}

// The position of a structure shows when it was first mentioned: pipes in file order, and within a
// pipe the upstream end before the downstream one. A change to that order breaks these rows even
// if the set of structures stays the same.
void ExpectStructs(const ExchangeModel& model, const std::vector<StructRow>& rows) {
    ASSERT_EQ(model.structs.GetCount(), static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QlStruct* s = model.structs.GetAt(static_cast<int>(i));
        const StructRow& r = rows[i];
        std::string where = "structure " + std::to_string(i) + " " + Shown(r.name);
        EXPECT_EQ(s->name, r.name) << where;
        EXPECT_EQ(s->diameter, r.diameter) << where;
        EXPECT_EQ(s->width, r.width) << where;
        EXPECT_EQ(s->easting, r.easting) << where;
        EXPECT_EQ(s->northing, r.northing) << where;
        EXPECT_EQ(s->coverLevel, r.coverLevel) << where;
        // The lowest invert can come from a downstream end, which is a computed value, hence the
        // tolerance.
        EXPECT_NEAR(s->invertLevel, r.invertLevel, 1e-9) << where;
    }
}

// Builds the expected name of an unnamed downstream end from message 1255, the catalog text that
// serves as its prefix. The tests thus follow a changed or translated message, whereas the
// upstream prefix "NoName_" is spelled out in them.
std::u16string DownstreamName(int n) { return msgText(1255) + Wide(std::to_string(n)); }

TEST(ExchangeReader, RealisticNetworkInXml) {
    ExchangeModel model;
    ASSERT_EQ(model.ReadExchangeFile(Fixture("network.qlx")).pipeCount, 12);
    EXPECT_EQ(model.networkName, u"Storm A");
    EXPECT_EQ(model.pipePrefix, u"SW-");
    // The pipe rows keep a pointer into this string, so it has to outlive the call to ExpectPipes.
    std::u16string outfall = DownstreamName(1);
    ExpectPipes(model, {
                           {u"1.000", 46.50, 46.20, 300, 0, 0, u"S1", u"S2"},
                           {u"1.100", 46.15, 45.85, 375, 0, 0, u"S2", u"S3"},
                           {u"2.000", 46.90, 46.50, 225, 0, 0, u"B1", u"B2"},
                           {u"2.100", 46.45, 46.20, 225, 0, 0, u"B2", u"S3"},
                           {u"1.200", 45.80, 45.45, 1200, 0, 0, u"S3", u"S4"},
                           {u"3.000", 46.70, 46.40, 150, 0, 0, u"C1", u"C2"},
                           {u"3.100", 46.35, 45.95, 225, 0, 0, u"C2", u"S4"},
                           {u"1.300", 45.40, 45.10, 900, 0, 0, u"S4", u"S5"},
                           {u"4.000", 46.00, 45.50, 150, 0, 0, u"NoName_1", u"S5"},
                           {u"1.400", 45.05, 44.85, 525, 0, 0, u"S5", outfall.c_str()},
                           {u"5.125", 47.40, 47.10, 150, 0, 0, u"D0", u"D1"},
                           {u"5.100", 47.00, 46.60, 150, 0, 0, u"D1", u"B2"},
                       });
    // Each structure keeps the data of its first mention and the lowest
    // invert of the pipe ends at it; XML structures are all cylindrical.
    ExpectStructs(model, {
                             {u"S1", 1200, 0, 512100.00, 6734200.00, 48.20, 46.50},
                             {u"S2", 1200, 0, 512140.50, 6734185.25, 47.90, 46.15},
                             {u"S3", 1500, 0, 512180.00, 6734170.00, 47.60, 45.80},
                             {u"B1", 1200, 0, 512150.00, 6734250.00, 48.50, 46.90},
                             {u"B2", 1200, 0, 512165.00, 6734210.00, 48.00, 46.45},
                             {u"S4", 2000, 0, 512225.00, 6734150.00, 47.30, 45.40},
                             {u"C1", 1000, 0, 512230.00, 6734210.00, 48.10, 46.70},
                             {u"C2", 1000, 0, 512228.00, 6734180.00, 47.70, 46.35},
                             {u"S5", 1800, 0, 512270.00, 6734130.00, 47.00, 45.05},
                             {u"NoName_1", 1200, 0, 512320.00, 6734170.00, 46.90, 46.00},
                             {outfall, 1200, 0, 512320.00, 6734170.00, 46.90, 44.85},
                             {u"D0", 1050, 0, 512120.00, 6734290.00, 49.10, 47.40},
                             {u"D1", 1050, 0, 512140.00, 6734270.00, 48.80, 47.00},
                         });
}

// The network as the text format gives it. Here the shape code sets a height: 12 gives 1000 and 10
// gives 600, while 17 is kept as a code but has no height. An empty name for an end is a real link
// and not a missing one.
const std::vector<PipeRow> kTextPipes = {
    {u"1.000", 46.50, 46.20, 300, 0, 0, u"S1", u"S2"},
    {u"1.001", 46.15, 45.85, 375, 0, 0, u"S2", u"S3"},
    {u"2.000", 46.90, 46.50, 225, 0, 0, u"B1", u"B2"},
    {u"2.001", 46.45, 46.20, 225, 0, 0, u"B2", u"S3"},
    {u"1.002", 45.80, 45.45, 1200, 12, 1000, u"S3", u"S4"},
    {u"3.000", 46.70, 46.40, 150, 0, 0, u"C1", u"C2"},
    {u"3.001", 46.35, 45.95, 225, 0, 0, u"C2", u"S4"},
    {u"1.003", 45.40, 45.10, 900, 10, 600, u"S4", u"S5"},
    {u"4.000", 46.00, 45.50, 150, 0, 0, u"", u"S5"},
    {u"1.004", 45.05, 44.85, 525, 17, 0, u"S5", u""},
    {u"5.000", 47.40, 47.10, 150, 0, 0, u"D0", u"D1"},
    {u"5.001", 47.00, 46.60, 150, 0, 0, u"D1", u"B2"},
};

// S4 has a width here, which the XML form does not supply. The structure with the empty name is
// first met as the upstream end of 4.000 at 46.00 and again as the downstream end of 1.004 at
// 44.85, so it ends up with 44.85.
const std::vector<StructRow> kTextStructs = {
    {u"S1", 1200, 0, 512100.00, 6734200.00, 48.20, 46.50},
    {u"S2", 1200, 0, 512140.50, 6734185.25, 47.90, 46.15},
    {u"S3", 1500, 0, 512180.00, 6734170.00, 47.60, 45.80},
    {u"B1", 1200, 0, 512150.00, 6734250.00, 48.50, 46.90},
    {u"B2", 1200, 0, 512165.00, 6734210.00, 48.00, 46.45},
    {u"S4", 2000, 1500, 512225.00, 6734150.00, 47.30, 45.40},
    {u"C1", 1000, 0, 512230.00, 6734210.00, 48.10, 46.70},
    {u"C2", 1000, 0, 512228.00, 6734180.00, 47.70, 46.35},
    {u"S5", 1800, 0, 512270.00, 6734130.00, 47.00, 45.05},
    // Unnamed ends share one structure with an empty name.
    {u"", 0, 0, 0, 0, 0, 44.85},
    {u"D0", 1050, 0, 512120.00, 6734290.00, 49.10, 47.40},
    {u"D1", 1050, 0, 512140.00, 6734270.00, 48.80, 47.00},
};

// Four spellings of the same network must give identical models: plain, with CR LF, with a header
// in another case, and with an incomplete record at the end. That last fragment adds neither a
// pipe nor a structure.
TEST(ExchangeReader, RealisticNetworkInText) {
    for (const char* file : {"network.txt", "crlf.txt", "header_case.txt", "partial_record.txt"}) {
        SCOPED_TRACE(file);
        ExchangeModel model;
        model.networkName = u"kept";
        ASSERT_EQ(model.ReadExchangeFile(Fixture(file)).pipeCount, 12);
        EXPECT_EQ(model.networkName, u"kept");  // the text format names no network
        EXPECT_TRUE(model.pipePrefix.empty());
        ExpectPipes(model, kTextPipes);
        ExpectStructs(model, kTextStructs);
    }
}

// The non-ASCII name has to decode the same way in both records. Otherwise the lookup for the
// second pipe would miss the first structure and create another one, and the shared pointer and
// the invert of 46.15 would not match.
TEST(ExchangeReader, LongRecordLinesAndBytesAbove127InText) {
    ExchangeModel model;
    ASSERT_EQ(model.ReadExchangeFile(Fixture("long_lines.txt")).pipeCount, 12);
    // The second pipe is checked as well, since a leftover piece of a long line taken for a line
    // would shift each field after it.
    const QlPipe* first = model.pipes.GetAt(0);
    const QlPipe* second = model.pipes.GetAt(1);
    EXPECT_EQ(first->name,
              u"1.000");  // the rest of the long line was dropped, not read as the next line
    EXPECT_EQ(first->diameter, 300);
    EXPECT_EQ(second->name, u"1.001");
    ASSERT_NE(first->usStruct, nullptr);
    EXPECT_EQ(first->usStruct->name, u"S\u00e41");  // byte 0xE4 of code page 1252
    EXPECT_EQ(second->usStruct, first->usStruct);
    EXPECT_NEAR(first->usStruct->invertLevel, 46.15, 1e-9);
    EXPECT_EQ(first->usStruct->easting, 512100.00);
}

// The network name shows how far the descent came. It stays "before" when no Network element is
// reached and becomes "Storm A" once one is, even if that element then has no Pipes. Damage
// further down does not discard the pipes already read.
TEST(ExchangeReader, BrokenXmlFiles) {
    struct {
        const char* file;
        int pipes;
        const char16_t* networkName;  // after a read that starts with "before"
    } cases[] = {
        {"wrong_root.qlx", 0, u"before"},
        {"no_site.qlx", 0, u"before"},
        {"no_networks.qlx", 0, u"before"},
        {"no_network.qlx", 0, u"before"},
        {"no_pipes.qlx", 0, u"Storm A"},
        {"utf16.qlx", 12, u"Storm A"},  // read in the encoding its byte-order mark names
        {"cut_off.qlx", 8, u"Storm A"},
        {"comment_in_pipes.qlx", 12, u"Storm A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ExchangeModel model;
        model.networkName = u"before";
        model.pipePrefix = u"before";
        EXPECT_EQ(model.ReadExchangeFile(Fixture(c.file)).pipeCount, c.pipes);
        EXPECT_EQ(model.pipes.GetCount(), c.pipes);
        EXPECT_EQ(model.networkName, c.networkName);
        // The prefix is compared only where no Network was reached. In no_pipes.qlx the element is
        // found, so its own attributes replace the old values.
        if (c.pipes == 0 && std::u16string(c.networkName) == u"before") {
            EXPECT_EQ(model.pipePrefix, u"before");
        }
        if (c.pipes == 0) {
            EXPECT_EQ(model.structs.GetCount(), 0);
        }
    }
}

// The break lies inside the start tag of the eighth pipe. Attributes before it count, so the
// upstream invert is there, while the missing Fall leaves the downstream invert at 0 and the
// manhole elements are never reached.
TEST(ExchangeReader, CutOffXmlKeepsThePipesBeforeTheBreak) {
    ExchangeModel model;
    ASSERT_EQ(model.ReadExchangeFile(Fixture("cut_off.qlx")).pipeCount, 8);
    const QlPipe* last = model.pipes.GetAt(7);
    EXPECT_EQ(last->name, u"1.300");
    EXPECT_NEAR(last->usInvert, 45.40, 1e-9);
    EXPECT_EQ(last->dsInvert, 0);  // its Fall was cut off
    EXPECT_EQ(last->diameter, 0);
    EXPECT_EQ(last->usStruct, nullptr);
    EXPECT_EQ(last->dsStruct, nullptr);
    // The first seven pipes name S1, S2, S3, B1, B2, S4, C1 and C2. S5 would come with the eighth
    // pipe, whose ends are lost.
    EXPECT_EQ(model.structs.GetCount(), 8);
}

TEST(ExchangeReader, CommentInsidePipesIsNoPipe) {
    ExchangeModel model;
    ASSERT_EQ(model.ReadExchangeFile(Fixture("comment_in_pipes.qlx")).pipeCount, 12);
    // The pipe after the comment follows the one before it.
    EXPECT_EQ(model.pipes.GetAt(3)->name, u"2.100");
    // A comment node taken for a pipe would have no PipeNumber and therefore show up here as a
    // pipe with an empty name.
    for (const auto& pipe : model.pipes) EXPECT_FALSE(pipe->name.empty());
    EXPECT_EQ(model.structs.GetCount(), 13);
}

// Two separate rules meet here: element names are matched without regard to case, but FindStruct
// compares names exactly, so MH1 and mh1 become two structures. Folding case in the lookup would
// merge them.
TEST(ExchangeReader, ElementNamesIgnoreCaseButStructureNamesDoNot) {
    ExchangeModel model;
    ASSERT_EQ(model.ReadExchangeFile(Fixture("case_names.qlx")).pipeCount, 2);
    EXPECT_EQ(model.networkName, u"Case");
    ASSERT_EQ(model.structs.GetCount(), 2);
    EXPECT_EQ(model.structs.GetAt(0)->name, u"MH1");
    EXPECT_EQ(model.structs.GetAt(1)->name, u"mh1");
    EXPECT_EQ(model.structs.GetAt(1)->diameter, 1200);
}

// Compares decoded characters and not bytes. The expected strings use escapes, so the result does
// not depend on the encoding of the source file or on the locale.
TEST(ExchangeReader, BytesAbove127AndAByteOrderMarkInXml) {
    ExchangeModel model;
    ASSERT_EQ(model.ReadExchangeFile(Fixture("high_bytes.qlx")).pipeCount, 1);
    EXPECT_EQ(model.networkName, u"Stra\u00dfe \u00c4");
    EXPECT_EQ(model.pipePrefix, u"\u00e9-");
    EXPECT_EQ(model.pipes.GetAt(0)->name, u"7.500");
    ASSERT_EQ(model.structs.GetCount(), 2);
    EXPECT_EQ(model.structs.GetAt(0)->name, u"Sch\u00e4cht 1");
    EXPECT_EQ(model.structs.GetAt(1)->name, u"\u00d8st");
}

// The descent goes down through Site, Networks, Network and Pipes, takes the first match at each
// level and never goes back to try a later sibling. A first Site without Networks therefore gives
// 0 pipes although the second Site has one.
TEST(ExchangeReader, DescentTakesTheFirstChildOfEachName) {
    TempDir dir;
    const std::string pipes1 = "<Pipes><Pipe PipeNumber=\"1\"/></Pipes>";
    const std::string pipes2 = "<Pipes><Pipe PipeNumber=\"2\"/><Pipe PipeNumber=\"3\"/></Pipes>";
    // In the second case the prefix turns from "before" into an empty string: a Network that is
    // reached sets both attributes, and an absent one counts as empty. In the last case a bare
    // Pipe element still counts as a pipe, because it is the element that counts and not its
    // attributes.
    struct {
        const char* desc;
        std::string xml;
        int pipes;
        const char16_t* networkName;
        const char16_t* pipePrefix;
    } cases[] = {
        {"a first Site without Networks ends the descent",
         "<Quenlow><Site/><Site><Networks><Network Name=\"B\">" + pipes1 +
             "</Network></Networks></Site></Quenlow>",
         0, u"before", u"before"},
        {"a first Network without Pipes still names the network",
         "<Quenlow><Site><Networks><Network Name=\"A\"/><Network Name=\"B\" PipePrefix=\"P\">" +
             pipes1 + "</Network></Networks></Site></Quenlow>",
         0, u"A", u""},
        {"only the first Pipes is read",
         "<Quenlow><Site><Networks><Network Name=\"A\" PipePrefix=\"P\">" + pipes1 + pipes2 +
             "</Network></Networks></Site></Quenlow>",
         1, u"A", u"P"},
        {"a first Networks without Network ends the descent",
         "<quenlow><site><networks/><networks><network Name=\"B\">" + pipes2 +
             "</network></networks></site></quenlow>",
         0, u"before", u"before"},
        {"neither a CDATA section in Pipes nor text between pipes is a pipe",
         "<Quenlow><Site><Networks><Network Name=\"A\"><Pipes> text <![CDATA[x]]> <Pipe/> </Pipes>"
         "</Network></Networks></Site></Quenlow>",
         1, u"A", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desc);
        ExchangeModel model;
        model.networkName = u"before";
        model.pipePrefix = u"before";
        EXPECT_EQ(model.ReadExchangeFile(dir.Write("d.qlx", c.xml)).pipeCount, c.pipes);
        EXPECT_EQ(model.networkName, c.networkName);
        EXPECT_EQ(model.pipePrefix, c.pipePrefix);
    }
}

// The same bytes are read under different names, among them a text file called text.qlx and one
// called just qlx. All give 12 pipes, so the reader has to look into the file to tell the formats
// apart.
TEST(ExchangeReader, ContentNotSuffixChoosesTheFormat) {
    TempDir dir;
    struct {
        const char* fixture;
        const char* name;
        ExchangeFormat format;
    } cases[] = {
        {"network.qlx", "UPPER.QLX", ExchangeFormat::Xml},
        {"network.qlx", "network.xml", ExchangeFormat::Xml},
        {"network.qlx", "network.qlx.bak", ExchangeFormat::Xml},
        {"network.txt", "text.qlx", ExchangeFormat::Text},
        {"network.txt", "network.dat", ExchangeFormat::Text},
        {"network.txt", "qlx", ExchangeFormat::Text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExchangeModel model;
        const ExchangeReadResult result = model.ReadExchangeFile(dir.Copy(c.fixture, c.name));
        EXPECT_EQ(result.pipeCount, 12);
        // The enumerators are compared as integers so that a failure prints readable numbers.
        EXPECT_EQ(static_cast<int>(result.format), static_cast<int>(c.format));
    }
}

// Each read clears the arrays even when the file is then refused, so pointers to pipes and
// structures from an earlier read must not be kept. The network name and prefix behave
// differently: they change only when a Network element is reached, and so "Case" and "C" outlive
// the read of wrong_root.qlx.
TEST(ExchangeReader, SecondReadStartsFromEmptyArrays) {
    ExchangeModel model;
    ASSERT_EQ(model.ReadExchangeFile(Fixture("network.qlx")).pipeCount, 12);
    ASSERT_EQ(model.ReadExchangeFile(Fixture("case_names.qlx")).pipeCount, 2);
    EXPECT_EQ(model.structs.GetCount(), 2);
    EXPECT_EQ(model.structs.FindStruct(u"S1"), nullptr);
    EXPECT_EQ(model.ReadExchangeFile(Fixture("wrong_root.qlx")).pipeCount, 0);
    EXPECT_EQ(model.pipes.GetCount(), 0);
    EXPECT_EQ(model.structs.GetCount(), 0);
    EXPECT_EQ(model.networkName, u"Case");
    EXPECT_EQ(model.pipePrefix, u"C");
}

// Covers failures of the path, of the content and of the file calls. Whatever the reason, the
// count is 0 and both arrays stay empty, so a caller never sees half a network from a file it
// could not read.
TEST(ExchangeReader, FilesThatCannotBeReadGiveNothing) {
    TempDir dir;
    std::u16string good = dir.Copy("network.qlx", "good.qlx");
    std::u16string goodText = dir.Copy("network.txt", "good.txt");
    struct {
        const char* desc;
        std::u16string path;
        const char* fault;  // null: none
    } cases[] = {
        {"missing XML file", Wide((dir.path() / "missing.qlx").string()), nullptr},
        {"missing text file", Wide((dir.path() / "missing.txt").string()), nullptr},
        {"a directory", Wide((dir.path() / "x.qlx").string()), nullptr},
        {"empty XML file", dir.Write("empty.qlx", ""), nullptr},
        {"empty text file", dir.Write("empty.txt", ""), nullptr},
        {"XML file that cannot be opened", good, "TvFileOpen"},
        {"XML file that cannot be sized", good, "TvFileSize"},
        {"XML file that cannot be read", good, "TvFileRead"},
        {"text file that cannot be opened", goodText, "TvFileOpen"},
        {"text file that cannot be read", goodText, "TvFileRead"},
        {"only NUL bytes", dir.Write("nul.qlx", std::string(64, '\0')), nullptr},
    };
    // The table above holds only the path of this directory. It has to exist by the time the loop
    // reads it, not when the table is built.
    fs::create_directories(dir.path() / "x.qlx");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desc);
        // Faults are global, so the one set for the previous case is cleared first; otherwise it
        // would also hit the cases that expect none.
        standin::ClearFaults();
        if (c.fault) standin::SetFault(c.fault);
        ExchangeModel model;
        EXPECT_EQ(model.ReadExchangeFile(c.path).pipeCount, 0);
        EXPECT_EQ(model.pipes.GetCount(), 0);
        EXPECT_EQ(model.structs.GetCount(), 0);
    }
    // Clears the last fault and reads the same two files again, which shows that the failures
    // above came from the faults and not from the copies. Reading both into one model also shows
    // that the second read replaces the first: the count is 12 and not 24.
    standin::ClearFaults();
    ExchangeModel model;
    EXPECT_EQ(model.ReadExchangeFile(good).pipeCount,
              12);  // the same files read once nothing fails
    EXPECT_EQ(model.ReadExchangeFile(goodText).pipeCount, 12);
}

// The size is one byte above the limit, the smallest that must be refused. The text at the start
// is readable and holds a pipe, so a count of 0 can come only from the size check.
TEST(ExchangeReader, FileLargerThanTheLimitIsRefusedWithoutReading) {
    TempDir dir;
    fs::path huge = dir.path() / "huge.qlx";
    {
        std::ofstream out(huge, std::ios::binary);
        out << "<Quenlow><Site><Networks><Network><Pipes><Pipe/>";
    }
    // Sparse: takes no disk space.
    fs::resize_file(huge, static_cast<std::uintmax_t>(kMaxExchangeFileBytes) + 1);
    ExchangeModel model;
    EXPECT_EQ(model.ReadExchangeFile(Wide(huge.string())).pipeCount, 0);
    // Shrinking keeps the text at the start, and the rest of the 4096 bytes are zeros. The same
    // file then gives its one pipe although its elements are never closed.
    fs::resize_file(huge, 4096);
    EXPECT_EQ(model.ReadExchangeFile(Wide(huge.string())).pipeCount, 1);
}

// A parser that calls itself once per level could run out of stack on a million open elements. The
// file is about 3 MB, far below the size limit, so it is really parsed.
TEST(ExchangeReader, DeeplyNestedXmlFailsCleanly) {
    TempDir dir;
    std::string text =
        "<Quenlow><Site><Networks><Network Name=\"Deep\"><Pipes><Pipe PipeNumber=\"1\">";
    for (int i = 0; i < 1'000'000; ++i) text += "<x>";
    ExchangeModel model;
    EXPECT_EQ(model.ReadExchangeFile(dir.Write("deep.qlx", text)).pipeCount, 1);
    EXPECT_EQ(model.networkName, u"Deep");
    // The number stands in the start tag of the pipe, before the nesting begins, so the pipe keeps
    // its name when the parse fails further down.
    EXPECT_EQ(model.pipes.GetAt(0)->name, u"1.000");
}

// Parses one Pipe element and runs ReadXmlPipe on it.
void ReadPipe(const char16_t* xml, QlStructArray& structs, QlPipe& pipe) {
    XmlNode root;
    XmlParseInfo info;
    ASSERT_NE(root.Load(xml, info), nullptr) << Shown(xml);
    ReadXmlPipe(pipe, root, structs);
}

// Without a dot the leading integer is taken and ".000" added, so "7a" gives 7.000 and "abc" gives
// 0.000. With exactly one dot the part after it is filled with zeros to three characters: one
// character gets "00", two get "0". An empty part after the dot, or a second dot, leaves the text
// as it is.
TEST(ExchangeReader, PipeNumbers) {
    // The last three rows separate an empty attribute from an absent one: the empty one reads as 0
    // and gives "0.000", the absent one leaves the name empty. Attribute names are case-sensitive,
    // unlike element names, so pipenumber counts as absent.
    struct {
        const char16_t* xml;
        const char16_t* name;
    } cases[] = {
        {u"<Pipe PipeNumber=\"3\"/>", u"3.000"},
        {u"<Pipe PipeNumber=\"12\"/>", u"12.000"},
        {u"<Pipe PipeNumber=\"1.5\"/>", u"1.500"},
        {u"<Pipe PipeNumber=\"1.25\"/>", u"1.250"},
        {u"<Pipe PipeNumber=\"1.125\"/>", u"1.125"},
        {u"<Pipe PipeNumber=\"1.2.3\"/>", u"1.2.3"},
        // The parts are judged trimmed, but the padding goes onto the value as it stands.
        {u"<Pipe PipeNumber=\" 2.5 \"/>", u"2.500"},
        {u"<Pipe PipeNumber=\"2. 25\"/>", u"2. 250"},
        {u"<Pipe PipeNumber=\" 1.125\"/>", u"1.125"},
        {u"<Pipe PipeNumber=\" 4 \"/>", u"4.000"},
        {u"<Pipe PipeNumber=\"1.\"/>", u"1."},
        {u"<Pipe PipeNumber=\".5\"/>", u".500"},
        {u"<Pipe PipeNumber=\"A.1\"/>", u"A.100"},
        {u"<Pipe PipeNumber=\"abc\"/>", u"0.000"},
        {u"<Pipe PipeNumber=\"7a\"/>", u"7.000"},
        {u"<Pipe PipeNumber=\"\"/>", u"0.000"},
        {u"<Pipe/>", u""},
        {u"<Pipe pipenumber=\"4\"/>", u""},
    };
    for (const auto& c : cases) {
        QlStructArray structs;
        QlPipe pipe;
        ReadPipe(c.xml, structs, pipe);
        EXPECT_EQ(pipe.name, c.name) << Shown(c.xml);
    }
}

// The downstream invert is the upstream one minus Fall, and only when Fall is given: 10.5 - 0.5 =
// 10.0. With Fall alone the upstream invert counts as 0, so 0 - 0.25 = -0.25. The values have
// exact binary forms, which allows EXPECT_EQ here.
TEST(ExchangeReader, PipeLevelsAndSize) {
    struct {
        const char16_t* xml;
        double usInvert, dsInvert, diameter;
    } cases[] = {
        {u"<Pipe USIL=\"10.5\" Fall=\"0.5\" Diameter=\"300\"/>", 10.5, 10.0, 300},
        {u"<Pipe USIL=\"10.5\"/>", 10.5, 0, 0},  // no Fall: the downstream invert stays 0
        {u"<Pipe Fall=\"0.25\"/>", 0, -0.25, 0},
        {u"<Pipe USIL=\" 7.25m\" Diameter=\"x\"/>", 7.25, 0, 0},
    };
    for (const auto& c : cases) {
        QlStructArray structs;
        QlPipe pipe;
        ReadPipe(c.xml, structs, pipe);
        EXPECT_EQ(pipe.usInvert, c.usInvert) << Shown(c.xml);
        EXPECT_EQ(pipe.dsInvert, c.dsInvert) << Shown(c.xml);
        EXPECT_EQ(pipe.diameter, c.diameter) << Shown(c.xml);
        EXPECT_EQ(pipe.shapeCode, 0);
        EXPECT_EQ(pipe.height, 0);
        // A pipe without manhole elements creates no structures in XML, whereas a text record does
        // so for both ends.
        EXPECT_EQ(structs.GetCount(), 0);
    }
}

// Three pipes share M and N through one array. Only the first mention fills in the data of a
// manhole, so M keeps diameter 1000 and easting 5 although the second pipe says 2000 and 50. Later
// mentions can do no more than lower its invert.
TEST(ExchangeReader, ManholeEnds) {
    QlStructArray structs;
    QlPipe a, b, c, d, e;
    // Named ends: created with the manhole's data, shared by name.
    ReadPipe(
        u"<Pipe USIL=\"10\" Fall=\"1\"><USManhole Name=\"M\" Diameter=\"1000\" Easting=\"5\" "
        u"Northing=\"6\" CoverLevel=\"12\"/><DSManhole Name=\"N\"/></Pipe>",
        structs, a);
    ReadPipe(
        u"<Pipe USIL=\"9.5\" Fall=\"1\"><usmanhole Name=\"M\" Diameter=\"2000\" Easting=\"50\"/>"
        u"<DSMANHOLE Name=\"N\"/></Pipe>",
        structs, b);
    ReadPipe(u"<Pipe USIL=\"11\" Fall=\"3\"><DSManhole Name=\"N\"/></Pipe>", structs, c);
    // Named ends are looked up before anything is created, so three pipes with five ends leave two
    // structures.
    ASSERT_EQ(structs.GetCount(), 2);
    QlStruct* m = structs.FindStruct(u"M");
    QlStruct* n = structs.FindStruct(u"N");
    EXPECT_EQ(a.usStruct, m);
    EXPECT_EQ(b.usStruct, m);
    EXPECT_EQ(a.dsStruct, n);
    EXPECT_EQ(b.dsStruct, n);
    EXPECT_EQ(c.usStruct, nullptr);
    EXPECT_EQ(c.dsStruct, n);
    EXPECT_EQ(m->diameter, 1000);
    EXPECT_EQ(m->easting, 5);
    EXPECT_EQ(m->northing, 6);
    EXPECT_EQ(m->coverLevel, 12);
    EXPECT_EQ(m->width, 0);
    // A new structure starts with the invert of its own pipe end, here 10. Taking the minimum with
    // the default 0 would leave it at 0 for good, since the levels are positive.
    EXPECT_EQ(m->invertLevel, 9.5);  // lowered by the second pipe
    // The three pipes arrive at 10 - 1 = 9, 9.5 - 1 = 8.5 and 11 - 3 = 8, so N goes from 9 through
    // 8.5 to 8.
    EXPECT_EQ(n->invertLevel, 8);    // lowered by the second and the third pipe
    // Several upstream ends: each is processed, the last one is linked; an
    // empty Name is a name.
    ReadPipe(u"<Pipe USIL=\"1\"><USManhole Name=\"P\"/><!--x--><USManhole Name=\"\"/></Pipe>",
             structs, d);
    ASSERT_EQ(structs.GetCount(), 4);
    // The second upstream end overwrites the link of the first, but P has been added all the same
    // and can be found by name.
    EXPECT_EQ(d.usStruct, structs.FindStruct(u""));
    EXPECT_NE(structs.FindStruct(u"P"), nullptr);
    EXPECT_EQ(d.dsStruct, nullptr);
    // A manhole given as an end tag pair with content works the same.
    ReadPipe(u"<Pipe USIL=\"0.5\"><USManhole Name=\"P\"> text </USManhole></Pipe>", structs, e);
    EXPECT_EQ(e.usStruct, structs.FindStruct(u"P"));
    // The invert of P was 1 from the pipe before and is lowered to 0.5. This shows that the pipe
    // which left P unlinked had still given it a level.
    EXPECT_EQ(structs.FindStruct(u"P")->invertLevel, 0.5);
}

// An unnamed XML end always gets a structure of its own, and upstream and downstream ends are
// numbered under different prefixes. The pipes are read into one array in this order on purpose,
// since each generated name depends on what is already there.
TEST(ExchangeReader, GeneratedNamesForUnnamedEnds) {
    QlStructArray structs;
    QlPipe a, b, c, d;
    ReadPipe(u"<Pipe USIL=\"3\"><USManhole Diameter=\"900\"/><DSManhole/></Pipe>", structs, a);
    // The name NoName_4 is given explicitly here, ahead of the counter, so that the next pipe has
    // to step over it.
    ReadPipe(u"<Pipe><USManhole/><DSManhole Name=\"NoName_4\"/></Pipe>", structs, b);
    ReadPipe(u"<Pipe><USManhole/><USManhole/><DSManhole/></Pipe>", structs, c);
    ASSERT_NE(a.usStruct, nullptr);
    EXPECT_EQ(a.usStruct->name, u"NoName_1");
    EXPECT_EQ(a.usStruct->diameter, 900);
    EXPECT_EQ(a.usStruct->invertLevel, 3);
    EXPECT_EQ(a.dsStruct->name, DownstreamName(1));
    EXPECT_EQ(b.usStruct->name, u"NoName_2");
    EXPECT_EQ(c.usStruct->name,
              u"NoName_5");  // NoName_3 went to the first of its two ends; 4 is taken
    EXPECT_NE(structs.FindStruct(u"NoName_3"), nullptr);
    EXPECT_EQ(c.dsStruct->name, DownstreamName(2));
    // A structure that already carries the first number pushes the first
    // unnamed end to the next one.
    QlStructArray taken;
    ReadPipe(u"<Pipe><USManhole Name=\"NoName_1\"/></Pipe>", taken, d);
    QlPipe f;
    ReadPipe(u"<Pipe><USManhole/></Pipe>", taken, f);
    EXPECT_EQ(f.usStruct->name, u"NoName_2");
}

QlTextRecord Record() {
    QlTextRecord record;
    for (int i = 0; i < kTextRecordLines; ++i)
        record[static_cast<std::size_t>(i)] = Wide(std::to_string(i + 1) + ".5\n");
    return record;
}

TEST(ExchangeReader, TextRecordShapesAndEnds) {
    struct {
        const char16_t* shapeLine;
        int shapeCode;
        double height;
    } shapes[] = {{u"0\n", 0, 0},      {u"9\n", 9, 0},   {u"10\n", 10, 600}, {u" 13 \n", 13, 1200},
                  {u"16\n", 16, 2000}, {u"17\n", 17, 0}, {u"x\n", 0, 0},     {u"", 0, 0}};
    for (const auto& s : shapes) {
        QlTextRecord record = Record();
        record[97] = s.shapeLine;
        record[6] = u"1500\n";
        QlStructArray structs;
        QlPipe pipe;
        ReadTextPipe(pipe, record, structs);
        EXPECT_EQ(pipe.shapeCode, s.shapeCode) << Shown(s.shapeLine);
        EXPECT_EQ(pipe.height, s.height) << Shown(s.shapeLine);
        EXPECT_EQ(pipe.diameter, 1500);
    }
    // Both ends always get a structure; the values come from their lines.
    QlTextRecord record = Record();
    // The names are trimmed at both ends only, so the blank inside "P 1" survives.
    record[2] = u"  P 1 \n";
    record[27] = u" Up \n";
    record[28] = u"Down\n";
    QlStructArray structs;
    QlPipe pipe;
    ReadTextPipe(pipe, record, structs);
    EXPECT_EQ(pipe.name, u"P 1");
    EXPECT_EQ(pipe.usInvert, 19.5);
    EXPECT_EQ(pipe.dsInvert, 26.5);
    ASSERT_EQ(structs.GetCount(), 2);
    const QlStruct* up = pipe.usStruct;
    const QlStruct* down = pipe.dsStruct;
    EXPECT_EQ(up->name, u"Up");
    EXPECT_EQ(down->name, u"Down");
    // The vectors put six fields into one check, whose failure message prints them side by side.
    // Most fields of the two ends are on neighbouring lines, such as 32 and 33 for the diameter
    // and 34 and 35 for the width, so swapped ends would show.
    EXPECT_EQ(std::vector<double>({up->coverLevel, up->diameter, up->width, up->easting,
                                   up->northing, up->invertLevel}),
              std::vector<double>({23.5, 32.5, 34.5, 43.5, 44.5, 19.5}));
    EXPECT_EQ(std::vector<double>({down->coverLevel, down->diameter, down->width, down->easting,
                                   down->northing, down->invertLevel}),
              std::vector<double>({27.5, 33.5, 35.5, 45.5, 46.5, 26.5}));
    // A second record naming the same structures lowers only where its invert is lower.
    QlTextRecord next = Record();
    next[27] = u"Up";
    next[28] = u"Down";
    next[18] = u"20";
    next[25] = u"1";
    QlPipe other;
    ReadTextPipe(other, next, structs);
    EXPECT_EQ(structs.GetCount(), 2);
    EXPECT_EQ(other.usStruct, up);
    EXPECT_EQ(up->invertLevel, 19.5);
    EXPECT_EQ(down->invertLevel, 1);
}

std::string TextFile(int records, int extraLines,
                     const std::string& header = "INTERNATIONAL SWS-FWS") {
    std::string text = header + "\n";
    for (int i = 2; i <= 30; ++i) text += "h" + std::to_string(i) + "\n";
    for (int r = 0; r < records; ++r)
        for (int line = 1; line <= kTextRecordLines; ++line)
            text += line == 3 ? "pipe" + std::to_string(r) + "\n" : std::to_string(line) + ".5\n";
    for (int i = 0; i < extraLines; ++i) text += "x\n";
    return text;
}

// What counts as a line decides where each record starts, so one line too many or too few shifts
// all fields after it. The cases therefore aim at the edges of the line buffer, at NUL bytes and
// at different line ends.
TEST(ExchangeReader, TextRecordCounts) {
    TempDir dir;
    // The last line then ends at the end of the file. It still counts as a line, so the second
    // record is complete.
    std::string noFinalLineFeed = TextFile(2, 0);
    noFinalLineFeed.pop_back();
    // Record lines over 255 bytes whose NUL bytes hide their length: the
    // rest of each is still dropped, up to and including its line feed.
    std::string nulBeforeCut = TextFile(3, 0);
    // The search text includes the line feed but only the five characters before it are replaced,
    // so the line end stays and the number of lines in the file does not change. The new line has
    // 3 + 300 bytes with its NUL early on, where a length measured up to the NUL would be 2.
    nulBeforeCut.replace(nulBeforeCut.find("pipe0\n"), 5,
                         std::string("AB\0", 3) + std::string(300, 'x'));
    std::string nulAfterCut = TextFile(3, 0);
    nulAfterCut.replace(nulAfterCut.find("pipe1\n"), 5,
                        std::string(300, 'x') + std::string("\0y", 2));
    // Record lines that just fill the buffer, with and without their line feed.
    std::string line254 = TextFile(3, 0);
    line254.replace(line254.find("pipe0\n"), 5, std::string(254, 'p'));
    std::string line255 = TextFile(3, 0);
    line255.replace(line255.find("pipe0\n"), 5, std::string(255, 'p'));
    std::string longHeaderLine = TextFile(3, 0);
    longHeaderLine.replace(longHeaderLine.find("h5\n"), 2, std::string(1500, 'h'));
    struct {
        const char* desc;
        std::string text;
        int pipes;
    } cases[] = {
        {"header only", TextFile(0, 0), 0},
        {"header cut short", TextFile(0, 0).substr(0, 60), 0},
        {"no header line", "\n" + TextFile(1, 0).substr(22), 0},
        {"one record", TextFile(1, 0), 1},
        {"three records and a partial one", TextFile(3, 101), 3},
        {"last line without a line feed", noFinalLineFeed, 2},
        // A header line of two 1023-character pieces counts as two lines:
        // the records start one line early.
        {"long header line", longHeaderLine, 3},
        {"record line of 254 characters", line254, 3},
        {"record line of 255 characters", line255, 3},
        {"NUL byte before the cut of a long record line", nulBeforeCut, 3},
        {"NUL byte after the cut of a long record line", nulAfterCut, 3},
        {"header in other case with blanks", TextFile(1, 0, " International Sws-Fws\t"), 1},
        {"other header", TextFile(1, 0, "INTERNATIONAL SWS-FWS 2"), 0},
    };
    // The pipes read, with their names and lines.
    const auto read = [&dir](const std::string& text) {
        ExchangeModel model;
        std::string out =
            std::to_string(model.ReadExchangeFile(dir.Write("t.txt", text)).pipeCount);
        for (const auto& pipe : model.pipes)
            out += " " + Shown(pipe->name) + ":" + std::to_string(pipe->line);
        return out;
    };
    // Lines that end with CR LF or a lone CR read as lines that end with a
    // line feed, at the cut of a long line too.
    const auto withLineEnds = [](const std::string& text, const std::string& end) {
        std::string out;
        for (char c : text) out += c == '\n' ? end : std::string(1, c);
        return out;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desc);
        ExchangeModel model;
        EXPECT_EQ(model.ReadExchangeFile(dir.Write("t.txt", c.text)).pipeCount, c.pipes);
        // The file with plain line feeds is the reference. Both variants overwrite t.txt, so each
        // has to be read before the next is written.
        const std::string expected = read(c.text);
        EXPECT_EQ(read(withLineEnds(c.text, "\r\n")), expected);
        EXPECT_EQ(read(withLineEnds(c.text, "\r")), expected);
    }
    ExchangeModel model;
    ASSERT_EQ(model.ReadExchangeFile(dir.Write("t.txt", longHeaderLine)).pipeCount, 3);
    EXPECT_EQ(model.pipes.GetAt(0)->name,
              u"2.5");  // record line 3 holds the file's line 2 of the record
    ASSERT_EQ(model.ReadExchangeFile(dir.Write("t.txt", nulBeforeCut)).pipeCount, 3);
    EXPECT_EQ(model.pipes.GetAt(0)->name, u"AB");
    EXPECT_EQ(model.pipes.GetAt(0)->diameter, 7.5);
    EXPECT_EQ(model.pipes.GetAt(2)->name, u"pipe2");
}

// Names are decoded through code page 1252, where 0x80 is the euro sign, and end at the first zero
// byte. The short name after the 200-character one would show remains if a buffer were reused
// without being ended properly.
TEST(ExchangeReader, TextRecordLinesBecomeWideTextByteForByte) {
    // Strings with a zero byte inside are built with an explicit length, since the constructor
    // that takes only a pointer would stop at that byte.
    const struct {
        const char* desc;
        std::string line;
        std::u16string name;
    } cases[] = {
        {"ASCII", "P-1/a", u"P-1/a"},
        {"a zero byte ends the line's text", std::string("AB\0CD", 5), u"AB"},
        {"bytes above 127 through the code page", "\xE9t\xE9 \x80", u"\u00e9t\u00e9 \u20ac"},
        {"a zero byte after a byte above 127", std::string("\xE4x\0\xE4y", 5), u"\u00e4x"},
        {"only a zero byte", std::string("\0", 1), u""},
        {"a long name", std::string(200, 'n'), std::u16string(200, u'n')},
        {"a short name after a long one", "s", u"s"},
    };
    const int records = static_cast<int>(std::size(cases));
    std::string text = TextFile(records, 0);
    for (int r = 0; r < records; ++r) {
        // The line feeds around the placeholder make it match a whole line, and they are put back
        // with the new name. Each record thus keeps its 102 lines.
        const std::string placeholder = "\npipe" + std::to_string(r) + "\n";
        text.replace(text.find(placeholder), placeholder.size(), "\n" + cases[r].line + "\n");
    }
    // A number ends at the first byte above 127.
    text.replace(text.find("\n7.5\n"), 5,
                 "\n12\xE9"
                 "5\n");
    TempDir dir;
    ExchangeModel model;
    ASSERT_EQ(model.ReadExchangeFile(dir.Write("t.txt", text)).pipeCount, records);
    for (int r = 0; r < records; ++r) {
        SCOPED_TRACE(cases[r].desc);
        EXPECT_EQ(model.pipes.GetAt(r)->name, cases[r].name);
    }
    // The replaced "7.5" is the first in the file and so belongs to record 0 alone. Its line
    // became 12, the byte 0xE9, then 5, and reads as 12. The next pipe still has 7.5, so the
    // change did not move any lines.
    EXPECT_EQ(model.pipes.GetAt(0)->diameter, 12);
    EXPECT_EQ(model.pipes.GetAt(1)->diameter, 7.5);
}

// Puts a CR before each LF, for repeating a case with the other line end. The expected positions
// are the same, so CR LF must count as one line end and must not add a column.
std::string WithCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Checks the whole result and not just the pipe count. Status and description say why reading
// stopped. Line and column say where: XML errors give both, a text file that is cut off gives a
// line with column 0, and failures without a position give 0 and 0.
TEST(ExchangeReader, ResultsSayWhyAndWhereReadingStopped) {
    TempDir dir;
    fs::create_directories(dir.path() / "folder.txt");
    const std::string mismatch =
        "<Quenlow>\n<Site>\n<Networks>\n<Network Name=\"A\">\n<Pipes>\n<Pipe "
        "PipeNumber=\"1\"/>\n</Pipe>\n";
    std::string longHeaderLine = TextFile(3, 0);
    longHeaderLine.replace(longHeaderLine.find("h5\n"), 2, std::string(1500, 'h'));
    using S = ExchangeReadStatus;
    struct {
        const char* desc;
        std::u16string path;
        ExchangeReadStatus status;
        int pipes, line, column;
        const char* description;
    } cases[] = {
        {"complete XML", Fixture("network.qlx"), S::Ok, 12, 0, 0, ""},
        {"complete text with CR LF", Fixture("crlf.txt"), S::Ok, 12, 0, 0, ""},
        {"text header without records", dir.Write("h.txt", TextFile(0, 0)), S::Ok, 0, 0, 0, ""},
        // Cut off after a blank in a start tag: the parser takes the end as an attribute name.
        {"XML cut off inside a start tag", Fixture("cut_off.qlx"), S::XmlError, 8, 36, 42,
         "<Pipe> attribute has error "},
        {"XML cut off inside a value",
         dir.Write("v.qlx", "<Quenlow><Site><Networks>\n<Network Name=\"A"), S::XmlError, 0, 2, 17,
         "The text ends inside a start tag."},
        {"XML end tag of another element", dir.Write("m.qlx", mismatch), S::XmlError, 1, 7, 8,
         "'<Pipes> ... </Pipe>' is not wel-formed."},
        {"the same with CR LF", dir.Write("m2.qlx", WithCrLf(mismatch)), S::XmlError, 1, 7, 8,
         "'<Pipes> ... </Pipe>' is not wel-formed."},
        {"XML open at the end",
         dir.Write("o.qlx", "<Quenlow><Site><Networks><Network><Pipes><Pipe/>\n"), S::XmlError, 1,
         2, 1, "The text ends inside element <Pipes>."},
        {"UTF-16 XML with a byte-order mark", Fixture("utf16.qlx"), S::Ok, 12, 0, 0, ""},
        {"a text that is neither format", dir.Write("t.qlx", "just text\n"), S::NotExchangeFile, 0,
         0, 0, "The first line is not \"INTERNATIONAL SWS-FWS\"."},
        {"wrong root", Fixture("wrong_root.qlx"), S::NotExchangeFile, 0, 0, 0,
         "The root element is <Drainage>, not <Quenlow> or <LandXML>."},
        {"no Site", Fixture("no_site.qlx"), S::MissingElement, 0, 0, 0,
         "No <Site> element in <Quenlow>."},
        {"no Pipes", Fixture("no_pipes.qlx"), S::MissingElement, 0, 0, 0,
         "No <Pipes> element in <Network>."},
        {"empty XML", dir.Write("e.qlx", ""), S::EmptyFile, 0, 0, 0, "The file holds no text."},
        {"empty text", dir.Write("e.txt", ""), S::EmptyFile, 0, 0, 0, "The file holds no text."},
        {"missing XML", Wide((dir.path() / "missing.qlx").string()), S::FileError, 0, 0, 0,
         "The file cannot be opened."},
        {"a folder", Wide((dir.path() / "folder.txt").string()), S::FileError, 0, 0, 0,
         "The path names no regular file."},
        {"wrong first line", Fixture("wrong_header.txt"), S::NotExchangeFile, 0, 0, 0,
         "The first line is not \"INTERNATIONAL SWS-FWS\"."},
        {"header cut short", dir.Write("c.txt", TextFile(0, 0).substr(0, 60)), S::CutOff, 0, 1, 0,
         "The file ends inside its header of 30 lines."},
        {"partial last record", Fixture("partial_record.txt"), S::CutOff, 12, 1255, 0,
         "The record at line 1255 ends after 60 of its 102 lines."},
        {"partial record with CR LF", dir.Write("p.txt", WithCrLf(TextFile(1, 5))), S::CutOff, 1,
         133, 0, "The record at line 133 ends after 5 of its 102 lines."},
        // The header counts its long line twice, so the records start one
        // file line early and the last file line is a record of its own.
        {"long header line", dir.Write("l.txt", longHeaderLine), S::CutOff, 3, 336, 0,
         "The record at line 336 ends after 1 of its 102 lines."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desc);
        ExchangeModel model;
        ExchangeReadResult result = model.ReadExchangeFile(c.path);
        EXPECT_EQ(static_cast<int>(result.status), static_cast<int>(c.status));
        EXPECT_EQ(result.pipeCount, c.pipes);
        // The count in the result and the model agree on failure too. Pipes read before the error
        // stay in the model, so a caller that wants all or nothing has to look at the status as
        // well.
        EXPECT_EQ(model.pipes.GetCount(), c.pipes);
        EXPECT_EQ(result.line, c.line);
        EXPECT_EQ(result.column, c.column);
        // Descriptions are matched character by character, so any change to the wording of a
        // message has to be made in this table too.
        EXPECT_EQ(Shown(result.description), c.description);
    }
}

// All four cases give FileError, and only the description tells them apart. An unknown size and a
// failing read share one text, so a caller cannot distinguish these two.
TEST(ExchangeReader, FileFailuresAreNamed) {
    TempDir dir;
    std::u16string good = dir.Copy("network.qlx", "good.qlx");
    fs::path huge = dir.path() / "huge.qlx";
    std::ofstream(huge, std::ios::binary) << "<Quenlow/>";
    fs::resize_file(huge, static_cast<std::uintmax_t>(kMaxExchangeFileBytes) + 1);
    // The last description spells out the limit as 268435456, which is 256 * 1024 * 1024. It does
    // not follow kMaxExchangeFileBytes by itself, so a new limit needs a new text here.
    struct {
        const char* desc;
        std::u16string path;
        const char* fault;  // null: none
        const char* description;
    } cases[] = {
        {"open refused", good, "TvFileOpen", "The file cannot be opened."},
        {"size unknown", good, "TvFileSize", "The file cannot be read."},
        {"read failing", good, "TvFileRead", "The file cannot be read."},
        {"larger than the limit", Wide(huge.string()), nullptr,
         "The file is larger than 268435456 bytes."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desc);
        standin::ClearFaults();
        if (c.fault) standin::SetFault(c.fault);
        ExchangeModel model;
        ExchangeReadResult result = model.ReadExchangeFile(c.path);
        EXPECT_EQ(static_cast<int>(result.status), static_cast<int>(ExchangeReadStatus::FileError));
        EXPECT_EQ(result.pipeCount, 0);
        EXPECT_EQ(Shown(result.description), c.description);
    }
    // Without this the last fault would remain set for tests that run later in the same process.
    standin::ClearFaults();
}

}  // namespace

namespace {

// The names of all networks are listed whichever one is read, so a caller can offer the choice
// after a first read. The second element is written in lower case and still counts as a network.
TEST(ExchangeReader, EveryNetworkIsListedAndTheChosenOneRead) {
    TempDir dir;
    const std::string xml =
        "<Quenlow><Site><Networks>"
        "<Network Name=\"East\" PipePrefix=\"E\"><Pipes><Pipe PipeNumber=\"1\"/></Pipes></Network>"
        "<network Name=\"West\" PipePrefix=\"W\"><Pipes><Pipe PipeNumber=\"1\"/><Pipe "
        "PipeNumber=\"2\"/>"
        "</Pipes></network></Networks></Site></Quenlow>";
    const std::u16string path = dir.Write("two.qlx", xml);
    // An empty choice takes the first network. The second case chooses by index. In the third the
    // index is 0 but the name West wins, because the flag is set, and networkIndex then reports
    // the position that was found, 1.
    struct {
        ExchangeNetworkChoice choice;
        int pipes, index;
        const char16_t* name;
    } cases[] = {
        {{}, 1, 0, u"East"},
        {{1, u"", false}, 2, 1, u"West"},
        {{0, u"West", true}, 2, 1, u"West"},
    };
    for (const auto& c : cases) {
        ExchangeModel model;
        EXPECT_EQ(model.ReadExchangeFile(path, c.choice).pipeCount, c.pipes);
        EXPECT_EQ(model.networkNames, (std::vector<std::u16string>{u"East", u"West"}));
        EXPECT_EQ(model.networkIndex, c.index);
        EXPECT_EQ(model.networkName, c.name);
    }
    ExchangeModel model;
    // Only indexes 0 and 1 exist. An index beyond them does not fall back to the first network but
    // fails as a missing element, and networkIndex becomes -1 to say that none was chosen.
    const ExchangeReadResult missing = model.ReadExchangeFile(path, {5, u"", false});
    EXPECT_EQ(static_cast<int>(missing.status),
              static_cast<int>(ExchangeReadStatus::MissingElement));
    EXPECT_EQ(model.networkIndex, -1);
}

}  // namespace

namespace {

// The root element comes after more than 40000 bytes, so a check of only a short piece at the
// start of the file would not see it and could not tell that this is XML.
TEST(ExchangeReader, ALongCommentBeforeTheRootStillShowsTheFormat) {
    TempDir dir;
    const std::string xml =
        "<!-- " + std::string(40000, 'c') +
        " -->\n<Quenlow><Site><Networks><Network Name=\"N\"><Pipes>"
        "<Pipe PipeNumber=\"1\"/></Pipes></Network></Networks></Site></Quenlow>";
    // One model serves both reads. The second count is again 1 and not 2, because each read starts
    // with empty arrays.
    ExchangeModel model;
    EXPECT_EQ(model.ReadExchangeFile(dir.Write("long.qlx", xml)).pipeCount, 1);
    // Text before the first '<' was always ignored by the exchange XML reader.
    EXPECT_EQ(
        model.ReadExchangeFile(dir.Write("junk.qlx", "junk " + xml.substr(xml.find("<Quenlow"))))
            .pipeCount,
        1);
}

}  // namespace
