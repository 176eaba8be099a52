// The check of a chosen exchange file: the one message for each way a file
// can be refused, the list of records left out of an accepted file, and
// what a refused file leaves in the model.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "exchange/exchange_reader.h"
#include "exchange/file_check.h"
#include "standin/fault.h"
#include "tests/network/import_host.h"
#include "ui/file_check_text.h"

namespace {

namespace fs = std::filesystem;
using namespace importtest;

// Expected messages are UTF-16, so a path goes through UTF-8 here before it can be compared with
// the text that the check gives.
std::u16string Wide(const fs::path& path) { return standin::FromUtf8(path.string()); }

std::string Xml(const std::string& pipes) {
    return "<Quenlow><Site><Networks><Network Name=\"N\"><Pipes>\n" + pipes +
           "</Pipes></Network></Networks></Site></Quenlow>\n";
}

// A pipe on one line; attributes are those of the pipe, then of its two manholes.
std::string XmlPipe(
    const std::string& pipe,
    const std::string& us = "Name=\"A\" Easting=\"0\" Northing=\"0\" CoverLevel=\"10\"",
    const std::string& ds = "Name=\"B\" Easting=\"10\" Northing=\"0\" CoverLevel=\"10\"") {
    // The pipe and both manholes share one line, so whatever is reported for any of the three
    // carries the same line number.
    return "<Pipe " + pipe + "><USManhole " + us + "/><DSManhole " + ds + "/></Pipe>\n";
}

std::string TextFile(int records, int extraLines) {
    std::string text = "INTERNATIONAL SWS-FWS\n";
    for (int i = 2; i <= 30; ++i) text += "h\n";
    for (int r = 0; r < records * 102; ++r) text += "5\n";
    for (int i = 0; i < extraLines; ++i) text += "5\n";
    return text;
}

class FileCheckTest : public ::testing::Test {
protected:
    // A failed assertion in SetUp keeps the test body from running, so no test goes on without its
    // scratch directory.
    void SetUp() override {
        ResetHost();
        ASSERT_TRUE(scratch.ok());
    }
    // Faults belong to the host and not to the fixture: one left set by the last case would reach
    // the next test.
    void TearDown() override { standin::ClearFaults(); }

    std::u16string Write(const std::string& name, const std::string& bytes) {
        // Binary mode keeps line breaks and NUL bytes as given. The unnamed stream is destroyed at
        // the end of the statement, so the file is complete and closed before its path is handed
        // out.
        std::ofstream(scratch.path() / name, std::ios::binary) << bytes;
        return Wide(scratch.path() / name);
    }

    ScratchDirectory scratch;
};

TEST_F(FileCheckTest, RefusedFilesSayWhyAndLeaveNothingInTheModel) {
    const fs::path dir = scratch.path();
    // A directory with an exchange file's extension, so that the name alone does not give it away.
    fs::create_directories(dir / "folder.qlx");
    // The same content is accepted in the next test. The two fault cases use this file so that
    // their refusal can come only from the fault.
    const std::u16string good =
        Write("good.qlx", Xml(XmlPipe("PipeNumber=\"1\" USIL=\"9\" Fall=\"1\" Diameter=\"300\"")));
    const fs::path huge = dir / "huge.qlx";
    std::ofstream(huge, std::ios::binary) << "<Quenlow/>";
    // One byte above the limit is the smallest size that must be refused. Resizing extends the
    // file without writing its content out, and the stream above has already closed it.
    fs::resize_file(huge, static_cast<std::uintmax_t>(kMaxExchangeFileBytes) + 1);  // sparse
    const std::string cut = Xml(XmlPipe("PipeNumber=\"1\" USIL=\"9\" Fall=\"1\" Diameter=\"300\"") +
                                XmlPipe("PipeNumber=\"2\" USIL=\"9\" Fall=\"1\" Diameter=\"300\""));
    const std::u16string missing = Wide(dir / "missing.qlx");
    // The files are written while this table is built, before the first check runs. The picture's
    // bytes are given with their length of 16, since a plain literal would end at its first NUL.
    struct {
        const char* desc;
        std::u16string path;
        // Name of the host fault to set for this case; null runs the case without one.
        const char* fault;
        std::u16string message;  // after the path, when it starts with the path
    } cases[] = {
        {"a mistyped XML path", missing, nullptr, u"cannot open " + missing},
        {"a mistyped text path", Wide(dir / "missing.txt"), nullptr,
         u"cannot open " + Wide(dir / "missing.txt")},
        {"a folder", Wide(dir / "folder.qlx"), nullptr,
         u"not a regular file: " + Wide(dir / "folder.qlx")},
        {"open refused", good, "TvFileOpen", u"cannot open " + good},
        {"read failing", good, "TvFileRead", u"cannot read " + good},
        {"larger than the limit", Wide(huge), nullptr, Wide(huge) + u" larger than 256 MiB"},
        {"empty", Write("e.qlx", ""), nullptr, u"empty file " + Wide(dir / "e.qlx")},
        {"XML cut off inside a value",
         Write("c.qlx", cut.substr(0, cut.find("Fall=\"1\" D", 100) + 6)), nullptr,
         Wide(dir / "c.qlx") + u" broken at 3:37: The text ends inside a start tag."},
        {"XML cut off between elements", Write("d.qlx", cut.substr(0, cut.rfind("</Pipes>"))),
         nullptr, Wide(dir / "d.qlx") + u" broken at 4:1: The text ends inside element <Pipes>."},
        {"another root", Write("r.qlx", "<Drainage/>"), nullptr,
         Wide(dir / "r.qlx") + u": XML root Drainage"},
        {"a picture", Write("p.xml", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)), nullptr,
         Wide(dir / "p.xml") + u": binary"},
        {"JSON", Write("j.qlx", "{\"pipes\": []}\n"), nullptr,
         Wide(dir / "j.qlx") + u": text without header, first line \"{\"pipes\": []}\""},
        {"an encoding the host lacks",
         Write("k.qlx", "<?xml version=\"1.0\" encoding=\"KOI8-R\"?><Quenlow/>"), nullptr,
         Wide(dir / "k.qlx") + u": encoding KOI8-R unknown"},
        {"entity declarations in LandXML",
         Write("x.xml", "<!DOCTYPE LandXML [<!ENTITY a \"aaaa\">]><LandXML/>"), nullptr,
         Wide(dir / "x.xml") + u": entity declarations"},
        {"LandXML without a network", Write("l.xml", "<LandXML><Units/></LandXML>"), nullptr,
         Wide(dir / "l.xml") + u": no pipe network"},
        {"no pipes", Write("n.qlx", Xml("")), nullptr, u"no pipes in " + Wide(dir / "n.qlx")},
        {"text header cut off", Write("h.txt", TextFile(0, 0).substr(0, 40)), nullptr,
         Wide(dir / "h.txt") + u" header cut off (30 lines)"},
        {"text record cut off", Write("t.txt", TextFile(1, 40)), nullptr,
         Wide(dir / "t.txt") + u" cut off: record at line 133 shorter than 102 lines"},
        {"text without records", Write("w.txt", TextFile(0, 0)), nullptr,
         u"no pipes in " + Wide(dir / "w.txt")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desc);
        // Drops the fault of the case before, which would otherwise refuse this file for the wrong
        // reason.
        standin::ClearFaults();
        if (c.fault) standin::SetFault(c.fault);
        // A fresh model for each case, so that the emptiness checks below speak of this file
        // alone.
        ExchangeModel model;
        const ExchangeFileCheck check = CheckExchangeFile(model, c.path);
        EXPECT_FALSE(check.accepted);
        // The whole text is compared, path included, so an extra line or a second reason would
        // fail the case.
        EXPECT_EQ(FileCheckText(check, model, c.path), c.message);
        EXPECT_TRUE(model.pipes.IsEmpty());
        EXPECT_TRUE(model.structs.IsEmpty());
    }
}

TEST_F(FileCheckTest, ACompleteFileIsAcceptedWithoutAWord) {
    ExchangeModel model;
    const ExchangeFileCheck check = CheckExchangeFile(
        model,
        Write("g.qlx", Xml(XmlPipe("PipeNumber=\"1\" USIL=\"9\" Fall=\"1\" Diameter=\"300\""))));
    EXPECT_TRUE(check.accepted);
    // With nothing to report the text is empty, without even the path.
    EXPECT_EQ(FileCheckText(check, model, u"g.qlx"), u"");
    EXPECT_EQ(model.pipes.GetCount(), 1);
    // The pipe's two manholes, A and B.
    EXPECT_EQ(model.structs.GetCount(), 2);
}

// Seven of eight pipes lack a diameter. The text names the first five in file order and gives the
// other two as a number, while the check itself keeps all seven.
TEST_F(FileCheckTest, IncompleteRecordsAreListedFirstFiveThenCounted) {
    std::string pipes = XmlPipe("PipeNumber=\"1\" USIL=\"9\" Fall=\"1\" Diameter=\"300\"");
    for (int n = 2; n <= 8; ++n)
        pipes += XmlPipe("PipeNumber=\"" + std::to_string(n) + "\" USIL=\"9\" Fall=\"1\"");
    const std::u16string path = Write("i.qlx", Xml(pipes));
    ExchangeModel model;
    const ExchangeFileCheck check = CheckExchangeFile(model, path);
    // One complete pipe is enough for the file to be accepted.
    EXPECT_TRUE(check.accepted);
    EXPECT_EQ(check.setAside.size(), 7u);
    EXPECT_EQ(FileCheckText(check, model, path), path +
                                                     u": 7 incomplete records left out:\n"
                                                     u"line 3 pipe 2.000 lacks Diameter\n"
                                                     u"line 4 pipe 3.000 lacks Diameter\n"
                                                     u"line 5 pipe 4.000 lacks Diameter\n"
                                                     u"line 6 pipe 5.000 lacks Diameter\n"
                                                     u"line 7 pipe 6.000 lacks Diameter\n"
                                                     u"2 more");
    // Pipe 1 alone: the records left out must not reach the model.
    EXPECT_EQ(model.pipes.GetCount(), 1);
}

// The counterpart of the test above: with no complete pipe left the file is refused, and the
// heading changes to "nothing to import" while the records are still listed.
TEST_F(FileCheckTest, AFileWhoseRecordsAreAllIncompleteIsRefusedWithThem) {
    struct {
        const char* desc;
        std::string name, text;
        // The lines expected below the heading. No case has more than five, so none ends in a
        // "more" line.
        std::u16string list;
    } cases[] = {
        {"XML manhole without a position", "m.qlx",
         Xml(XmlPipe("PipeNumber=\"1\" USIL=\"9\" Fall=\"1\" Diameter=\"300\"",
                     "Name=\"A\" CoverLevel=\"10\"")),
         u"line 2 structure A lacks Easting, Northing\nline 2 pipe 1.000 loses A"},
        {"XML pipe of a size beyond any part", "s.qlx",
         Xml(XmlPipe("PipeNumber=\"1\" USIL=\"9\" Fall=\"1\" Diameter=\"1e19\"")),
         u"line 2 pipe 1.000: Diameter beyond any part"},
        {"XML pipe without inverts", "p.qlx", Xml(XmlPipe("PipeNumber=\"1\" Diameter=\"300\"")),
         u"line 2 pipe 1.000 lacks USIL, Fall\nline 2 structure A: no invert\nline 2 structure B: "
         u"no "
         u"invert"},
        {"text record of empty lines", "t.txt",
         TextFile(0, 0) + std::string(102, '\n').replace(2, 0, "P"),
         // Both ends name the structure "", which lacks its values.
         u"line 31 structure : no number in line 53, 73, 74\n"
         u"line 31 pipe P: no number in line 37, 49, 56"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desc);
        const std::u16string path = Write(c.name, c.text);
        ExchangeModel model;
        const ExchangeFileCheck check = CheckExchangeFile(model, path);
        EXPECT_FALSE(check.accepted);
        // The number in the heading is taken from the check; which records it stands for is pinned
        // by the case's list.
        const int count = static_cast<int>(check.setAside.size());
        EXPECT_EQ(FileCheckText(check, model, path), path + u": nothing to import, " +
                                                         standin::FromUtf8(std::to_string(count)) +
                                                         u" incomplete records:\n" + c.list);
        // As for any refused file, the model must be empty, even of structures that were complete
        // in themselves.
        EXPECT_TRUE(model.pipes.IsEmpty());
        EXPECT_TRUE(model.structs.IsEmpty());
    }
}

}  // namespace

namespace {

TEST_F(FileCheckTest, AnAcceptedLandXmlFileNamesWhatItsReaderLeftOutOrAssumed) {
    // Each structure takes one line, although its literal is split in two: only the second half
    // ends in a line break.
    const std::string structs =
        "<Struct name=\"A\" elevRim=\"10\"><Center>0 0</Center><CircStruct diameter=\"1\"/>"
        "<Invert elev=\"9\" flowDir=\"out\" refPipe=\"1\"/></Struct>\n"
        "<Struct name=\"B\" elevRim=\"10\"><Center>0 9</Center><CircStruct diameter=\"1\"/>"
        "<Invert elev=\"8\" flowDir=\"in\" refPipe=\"1\"/></Struct>\n";
    // Pipe 2 ends at C, which no structure declares, so it has to be left out.
    const std::string pipes =
        "<Pipe name=\"1\" refStart=\"A\" refEnd=\"B\"><CircPipe diameter=\"0.3\"/></Pipe>\n"
        "<Pipe name=\"2\" refStart=\"A\" refEnd=\"C\"><CircPipe diameter=\"0.3\"/></Pipe>\n";
    const std::u16string path =
        Write("n.xml", "<LandXML>\n<PipeNetworks><PipeNetwork name=\"N\">\n<Structs>\n" + structs +
                           "</Structs><Pipes>\n" + pipes +
                           "</Pipes></PipeNetwork></PipeNetworks></LandXML>\n");
    ExchangeModel model;
    const ExchangeFileCheck check = CheckExchangeFile(model, path);
    EXPECT_TRUE(check.accepted);
    EXPECT_EQ(FileCheckText(check, model, path),
              path + u": no units\nline 8 pipe 2: no structure C");
    // Pipe 1 remains, as both of its structures are declared.
    EXPECT_EQ(model.pipes.GetCount(), 1);
}

}  // namespace
