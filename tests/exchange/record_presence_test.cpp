// What reading records about each value: whether the file gave it, the
// line of the record, the lowest invert among the inverts given, and the
// structures that the file names again with other values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/exchange_model.h"
#include "tests/exchange/scratch_files.h"

namespace {

using exchangetest::ScratchFiles;
using exchangetest::TextExchangeFile;
using exchangetest::TextPipe;

const char kXml[] =
    "<Quenlow>\n"
    " <Site>\n"
    "  <Networks>\n"
    "   <Network Name=\"N\">\n"
    "    <Pipes>\n"
    "     <Pipe PipeNumber=\"1\" USIL=\"10\" Fall=\"1\" Diameter=\"300\">\n"
    "      <USManhole Name=\"A\" Diameter=\"1200\" Easting=\"0\" Northing=\"0\" "
    "CoverLevel=\"12\"/>\n"
    "      <DSManhole Name=\"B\" Easting=\"10\" Northing=\"abc\"/>\n"
    "     </Pipe>\n"
    "     <!-- note -->\n"
    "     <Pipe PipeNumber=\"2\" USIL=\"x\" Fall=\"1\">\n"
    "      <USManhole Name=\"B\" Easting=\"11\" Northing=\"0\" CoverLevel=\"12\"/>\n"
    "      <DSManhole Name=\"C\" Easting=\"20\" Northing=\"0\" CoverLevel=\"11\"/>\n"
    "     </Pipe>\n"
    "     <Pipe USIL=\"9\" Diameter=\"225\">\n"
    "      <USManhole Name=\"A\" Easting=\"0\" Northing=\"0\" CoverLevel=\"12\"/>\n"
    "      <DSManhole Name=\"C\"/>\n"
    "     </Pipe>\n"
    "    </Pipes>\n"
    "   </Network>\n"
    "  </Networks>\n"
    " </Site>\n"
    "</Quenlow>\n";

struct PipeGiven {
    int line;
    bool name, diameter, usInvert, dsInvert;
};
struct StructGiven {
    const char16_t* name;
    int line;
    bool diameter, easting, northing, coverLevel, invertLevel;
    double invert;
};

// ASSERT in a helper returns from the helper only, and the calling test goes on. Comparing the
// counts first keeps GetAt within the model's pipes.
void ExpectPipes(const ExchangeModel& model, const std::vector<PipeGiven>& rows) {
    ASSERT_EQ(model.pipes.GetCount(), static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("pipe " + std::to_string(i));
        const QlPipe& p = *model.pipes.GetAt(static_cast<int>(i));
        const PipeGiven& r = rows[i];
        EXPECT_EQ(p.line, r.line);
        EXPECT_EQ(p.given.name, r.name);
        EXPECT_EQ(p.given.diameter, r.diameter);
        EXPECT_EQ(p.given.usInvert, r.usInvert);
        EXPECT_EQ(p.given.dsInvert, r.dsInvert);
    }
}

void ExpectStructs(const ExchangeModel& model, const std::vector<StructGiven>& rows) {
    ASSERT_EQ(model.structs.GetCount(), static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QlStruct& s = *model.structs.GetAt(static_cast<int>(i));
        const StructGiven& r = rows[i];
        SCOPED_TRACE(exchangetest::Narrow(r.name));
        EXPECT_EQ(s.name, r.name);
        EXPECT_EQ(s.line, r.line);
        EXPECT_EQ(s.given.diameter, r.diameter);
        EXPECT_EQ(s.given.easting, r.easting);
        EXPECT_EQ(s.given.northing, r.northing);
        EXPECT_EQ(s.given.coverLevel, r.coverLevel);
        EXPECT_EQ(s.given.invertLevel, r.invertLevel);
        EXPECT_EQ(s.invertLevel, r.invert);
    }
}

TEST(RecordPresence, XmlRecordsSayWhichValuesTheFileGaveAndWhere) {
    ScratchFiles files;
    ExchangeModel model;
    ASSERT_EQ(model.ReadExchangeFile(files.Write("n.qlx", kXml)).status, ExchangeReadStatus::Ok);
    // The downstream invert is USIL less Fall, 10 - 1 = 9 for the first pipe, and counts as given
    // only if both values do. The second pipe has a Fall, but its USIL is "x"; the third has a
    // USIL but no Fall. The third also has no PipeNumber, so its name is not given.
    ExpectPipes(model, {
                           // The comment among them is no pipe.
                           {6, true, true, true, true},
                           {11, true, false, false, false},
                           {15, false, true, true, false},
                       });
    ExpectStructs(model, {
                             // A: the third pipe's upstream invert 9 is lower than 10.
                             {u"A", 7, true, true, true, true, true, 9},
                             // B: only the first pipe's downstream invert is given.
                             {u"B", 8, false, true, false, false, true, 9},
                             // C: neither pipe gives its downstream invert.
                             {u"C", 13, false, true, true, true, false, 0},
                         });
    // B is named again at line 12 with another easting; A again at line 16
    // with the same values.
    EXPECT_EQ(model.repeatedStructs,
              (std::vector<QlClash>{{QlClashKind::StructureValues, u"B", 12, u"B", 8}}));
}

TEST(RecordPresence, TextRecordsSayWhichValuesTheFileGaveAndWhere) {
    std::vector<exchangetest::TextLine> second = TextPipe("D", 10, 0, "E", 20, 0);
    second.push_back({43, "10.5"});  // D again, elsewhere
    second.push_back({26, " "});     // no downstream invert
    second.push_back({7, "wide"});   // no size
    second.push_back({45, ""});      // no easting for E
    ScratchFiles files;
    ExchangeModel model;
    const ExchangeReadResult read = model.ReadExchangeFile(
        files.Write("t.txt", TextExchangeFile({TextPipe("U", 0, 0, "D", 10, 0), second})));
    ASSERT_EQ(read.status, ExchangeReadStatus::Ok);
    EXPECT_EQ(read.format, ExchangeFormat::Text);
    // A text record has one line number for all it holds: the pipe and the structures it names
    // first carry the line where the record starts, 31 or 133.
    ExpectPipes(model, {{31, true, true, true, true}, {133, true, false, true, false}});
    ExpectStructs(model, {
                             {u"U", 31, true, true, true, true, true, 9},
                             {u"D", 31, true, true, true, true, true, 8},
                             {u"E", 133, true, false, true, true, false, 0},
                         });
    EXPECT_EQ(model.repeatedStructs,
              (std::vector<QlClash>{{QlClashKind::StructureValues, u"D", 133, u"D", 31}}));
}

TEST(RecordPresence, BlankLinesAfterTheLastTextRecordEndTheFile) {
    const std::string file = TextExchangeFile({TextPipe("U", 0, 0, "D", 10, 0)});
    // Anything but blanks after the last record starts another one, and the file then counts as
    // cut off. A zero byte hides the rest of its line. The two tails with a zero byte need an
    // explicit length, because a string built from a plain literal would end there, and the first
    // is split so that the zero and the 7 are not read as one octal escape.
    struct {
        const char* desc;
        std::string tail;
        ExchangeReadStatus status;
    } cases[] = {
        {"an empty line", "\n", ExchangeReadStatus::Ok},
        {"blanks and tabs", "  \n\t\n \r\n", ExchangeReadStatus::Ok},
        {"a blank line without a line feed", "   ", ExchangeReadStatus::Ok},
        {"a line with a value", "\n7\n", ExchangeReadStatus::CutOff},
        {"a value on a line that records name", "\n\nP1\n", ExchangeReadStatus::CutOff},
        {"a byte above 127", "\n\xE9\n", ExchangeReadStatus::CutOff},
        {"a value after a zero byte",
         std::string("\n\0"
                     "7\n",
                     4),
         ExchangeReadStatus::Ok},
        {"a value after a zero byte on a line that records name", std::string("\n\n \0P1\n", 7),
         ExchangeReadStatus::Ok},
    };
    ScratchFiles files;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desc);
        ExchangeModel model;
        const ExchangeReadResult read = model.ReadExchangeFile(files.Write("t.txt", file + c.tail));
        EXPECT_EQ(read.status, c.status);
        // A cut-off file still keeps the complete record before the cut.
        EXPECT_EQ(read.pipeCount, 1);
    }
}

TEST(RecordPresence, ASecondReadForgetsTheRepeatedStructures) {
    ScratchFiles files;
    ExchangeModel model;
    model.ReadExchangeFile(files.Write("n.qlx", kXml));
    // Without a clash from the first read the last check would prove nothing. The second file
    // names no structure twice, so an entry found after it could only be left over.
    ASSERT_FALSE(model.repeatedStructs.empty());
    model.ReadExchangeFile(
        files.Write("t.txt", TextExchangeFile({TextPipe("U", 0, 0, "D", 10, 0)})));
    EXPECT_TRUE(model.repeatedStructs.empty());
}

}  // namespace
