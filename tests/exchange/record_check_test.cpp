// Setting aside the records that lack values their placement needs: which
// records go, with which names for what they lack, what stays, and the
// invert levels of the structures that stay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/exchange_model.h"
#include "exchange/record_check.h"
#include "tests/exchange/scratch_files.h"

namespace {

using exchangetest::ScratchFiles;
using exchangetest::TextExchangeFile;
using exchangetest::TextPipe;
using Records = std::vector<IncompleteRecord>;
using K = IncompleteKind;

std::string Xml(const std::string& pipes) {
    return "<Quenlow><Site><Networks><Network Name=\"N\"><Pipes>\n" + pipes +
           "</Pipes></Network></Networks></Site></Quenlow>\n";
}

std::string XmlPipe(const std::string& attributes, const std::string& us, const std::string& ds) {
    return "<Pipe " + attributes + ">\n<USManhole " + us + "/>\n<DSManhole " + ds + "/>\n</Pipe>\n";
}

const char kA[] = "Name=\"A\" Easting=\"0\" Northing=\"0\" CoverLevel=\"10\"";
const char kB[] = "Name=\"B\" Easting=\"10\" Northing=\"0\" CoverLevel=\"10\"";
const char kC[] = "Name=\"C\" Easting=\"20\" Northing=\"0\" CoverLevel=\"10\"";

std::vector<std::u16string> PipeNames(const ExchangeModel& model) {
    std::vector<std::u16string> names;
    for (const auto& p : model.pipes) names.push_back(p->name);
    return names;
}

std::vector<std::u16string> StructNames(const ExchangeModel& model) {
    std::vector<std::u16string> names;
    for (const auto& s : model.structs) names.push_back(s->name);
    return names;
}

using Names = std::vector<std::u16string>;

TEST(RecordCheck, XmlRecordsWithoutPlacementValuesAreSetAsideWithTheirPipes) {
    // Line 2: complete A-B. Line 6: B-C, C without Northing and CoverLevel.
    // Line 10: C-A, loses C. Line 14: A-B without Fall and Diameter.
    // Line 18: USIL not a number. Line 22: no downstream manhole; stays.
    // The comment after it is no pipe.
    const std::string text =
        Xml(XmlPipe("PipeNumber=\"1\" USIL=\"9\" Fall=\"1\" Diameter=\"300\"", kA, kB) +
            XmlPipe("PipeNumber=\"2\" USIL=\"8\" Fall=\"1\" Diameter=\"300\"", kB,
                    "Name=\"C\" Easting=\"20\"") +
            XmlPipe("PipeNumber=\"3\" USIL=\"7\" Fall=\"1\" Diameter=\"300\"", "Name=\"C\"", kA) +
            XmlPipe("PipeNumber=\"4\" USIL=\"9\"", kA, kB) +
            XmlPipe("PipeNumber=\"5\" USIL=\"-\" Fall=\"1\" Diameter=\"300\"", kA, kB) +
            "<Pipe PipeNumber=\"6\" USIL=\"9\" Fall=\"1\" Diameter=\"300\">\n<USManhole " + kB +
            "/>\n</Pipe>\n<!-- the end -->\n");
    ScratchFiles files;
    ExchangeModel model;
    ASSERT_EQ(model.ReadExchangeFile(files.Write("n.qlx", text)).pipeCount, 6);
    const Records aside = SetAsideIncompleteRecords(model, ExchangeFormat::Xml);
    EXPECT_EQ(aside, (Records{
                         {K::PipeEnd, 6, u"2.000", u"C"},
                         {K::StructureValues, 8, u"C", u"Northing, CoverLevel"},
                         {K::PipeEnd, 10, u"3.000", u"C"},
                         {K::PipeValues, 14, u"4.000", u"Fall, Diameter"},
                         {K::PipeValues, 18, u"5.000", u"USIL"},
                     }));
    // The pipe that names no downstream manhole stays; the comment is no pipe.
    EXPECT_EQ(PipeNames(model), (Names{u"1.000", u"6.000"}));
    EXPECT_EQ(StructNames(model), (Names{u"A", u"B"}));
    ASSERT_NE(model.structs.FindStruct(u"B"), nullptr);
    EXPECT_EQ(model.structs.FindStruct(u"C"), nullptr);
    EXPECT_EQ(model.pipes.GetAt(0)->dsStruct, model.structs.FindStruct(u"B"));
}

TEST(RecordCheck, TextRecordsNameTheLinesWithoutANumber) {
    std::vector<exchangetest::TextLine> noInverts = TextPipe("U", 0, 0, "D", 10, 0);
    noInverts.push_back({7, ""});
    noInverts.push_back({19, "-"});
    noInverts.push_back({26, "none"});
    // The second record's upstream structure is new and lacks its cover and
    // position; its downstream one lacks them too, on other lines.
    std::vector<exchangetest::TextLine> noPlace = TextPipe("V", 0, 0, "W", 10, 0);
    for (int line : {23, 43, 44, 27, 45, 46}) noPlace.push_back({line, "?"});
    ScratchFiles files;
    ExchangeModel model;
    ASSERT_EQ(model.ReadExchangeFile(files.Write("t.txt", TextExchangeFile({noInverts, noPlace})))
                  .pipeCount,
              2);
    const Records aside = SetAsideIncompleteRecords(model, ExchangeFormat::Text);
    // Record 1 starts at line 31, record 2 at line 133.
    EXPECT_EQ(aside, (Records{
                         {K::PipeValues, 31, u"P0", u"37, 49, 56"},
                         // U and D are left with no invert: their only pipe is set aside.
                         {K::StructureInvert, 31, u"U", u""},
                         {K::StructureInvert, 31, u"D", u""},
                         {K::StructureValues, 133, u"V", u"155, 175, 176"},
                         {K::StructureValues, 133, u"W", u"159, 177, 178"},
                         {K::PipeEnd, 133, u"P1", u"V"},
                     }));
    EXPECT_TRUE(model.pipes.IsEmpty());
    EXPECT_TRUE(model.structs.IsEmpty());
}

TEST(RecordCheck, InvertLevelsComeFromThePipesThatStay) {
    // B is reached by the downstream end of pipe 1 (invert 8) and by pipe 2
    // (invert 7), which lacks its size; C only by pipe 2.
    const std::string text =
        Xml(XmlPipe("PipeNumber=\"1\" USIL=\"9\" Fall=\"1\" Diameter=\"300\"", kA, kB) +
            XmlPipe("PipeNumber=\"2\" USIL=\"7\" Fall=\"1\"", kB, kC));
    ScratchFiles files;
    ExchangeModel model;
    model.ReadExchangeFile(files.Write("n.qlx", text));
    ASSERT_EQ(model.structs.FindStruct(u"B")->invertLevel, 7);
    const Records aside = SetAsideIncompleteRecords(model, ExchangeFormat::Xml);
    EXPECT_EQ(aside, (Records{{K::PipeValues, 6, u"2.000", u"Diameter"}}));
    EXPECT_EQ(model.structs.FindStruct(u"B")->invertLevel, 8);
    // C keeps no pipe; it keeps the invert that the file gave for it.
    ASSERT_NE(model.structs.FindStruct(u"C"), nullptr);
    EXPECT_EQ(model.structs.FindStruct(u"C")->invertLevel, 6);
}

TEST(RecordCheck, ClashesOfStructuresSetAsideGoWithThem) {
    // C is named again with another easting, but C lacks its cover level.
    const std::string text = Xml(XmlPipe("PipeNumber=\"1\" USIL=\"9\" Fall=\"1\" Diameter=\"300\"",
                                         kA, "Name=\"C\" Easting=\"20\" Northing=\"0\"") +
                                 XmlPipe("PipeNumber=\"2\" USIL=\"8\" Fall=\"1\" Diameter=\"300\"",
                                         "Name=\"C\" Easting=\"21\"", kB) +
                                 XmlPipe("PipeNumber=\"3\" USIL=\"8\" Fall=\"1\" Diameter=\"300\"",
                                         "Name=\"A\" Easting=\"1\"", kB));
    ScratchFiles files;
    ExchangeModel model;
    model.ReadExchangeFile(files.Write("n.qlx", text));
    ASSERT_EQ(model.repeatedStructs.size(), 2u);
    SetAsideIncompleteRecords(model, ExchangeFormat::Xml);
    EXPECT_EQ(model.repeatedStructs,
              (std::vector<QlClash>{{QlClashKind::StructureValues, u"A", 11, u"A", 3}}));
}

TEST(RecordCheck, ACompleteModelStaysAsItIs) {
    const std::string text =
        Xml(XmlPipe("PipeNumber=\"1\" USIL=\"9\" Fall=\"1\" Diameter=\"300\"", kA, kB) +
            XmlPipe("PipeNumber=\"2\" USIL=\"8\" Fall=\"1\" Diameter=\"300\"", kB, kC));
    ScratchFiles files;
    ExchangeModel model;
    model.ReadExchangeFile(files.Write("n.qlx", text));
    EXPECT_TRUE(SetAsideIncompleteRecords(model, ExchangeFormat::Xml).empty());
    EXPECT_EQ(PipeNames(model), (Names{u"1.000", u"2.000"}));
    EXPECT_EQ(StructNames(model), (Names{u"A", u"B", u"C"}));
    EXPECT_EQ(model.structs.FindStruct(u"B")->invertLevel, 8);
}

}  // namespace
