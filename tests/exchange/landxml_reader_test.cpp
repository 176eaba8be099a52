// Reading LandXML pipe networks into the exchange model: units, the
// direction and inverts of pipes, sections, references and document type
// declarations, several networks, and the records that are left out or
// completed, each named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/exchange_model.h"
#include "tests/exchange/scratch_files.h"

namespace {

using exchangetest::ScratchFiles;
using exchangetest::Wide;

std::u16string Example(const char* name) {
    return Wide(std::string(HALVORN_EXAMPLES) + "/exchange/" + name);
}

// A LandXML file around one network's Structs and Pipes.
std::string LandXml(const std::string& units, const std::string& structs,
                    const std::string& pipes) {
    return "<?xml version=\"1.0\"?>\n<LandXML version=\"1.2\">\n" + units +
           "<PipeNetworks><PipeNetwork name=\"N\" pipeNetType=\"storm\">\n<Structs>\n" + structs +
           "</Structs>\n<Pipes>\n" + pipes + "</Pipes>\n</PipeNetwork></PipeNetworks></LandXML>\n";
}

// Names no elevationUnit, widthUnit or heightUnit: levels then stay in metres, and a case that
// needs widths in millimetres has to bring its own Units.
const std::string kMetric =
    "<Units><Metric linearUnit=\"meter\" areaUnit=\"squareMeter\" volumeUnit=\"cubicMeter\" "
    "temperatureUnit=\"celsius\" pressureUnit=\"HPA\" diameterUnit=\"millimeter\"/></Units>\n";

// center is "northing easting". extra replaces the whole default attribute, so a caller that
// passes its own text must repeat elevRim to keep a cover level.
std::string Struct(const std::string& name, const std::string& center, const std::string& inverts,
                   const std::string& extra = "elevRim=\"10\"") {
    return "<Struct name=\"" + name + "\" " + extra + "><Center>" + center +
           "</Center><CircStruct diameter=\"1200\"/>" + inverts + "</Struct>\n";
}

// dir is seen from the structure: "out" means that the pipe leaves it, "in" that it arrives. An
// empty dir leaves the attribute out altogether.
std::string Invert(const std::string& pipe, const std::string& elev, const std::string& dir) {
    return "<Invert elev=\"" + elev + "\" refPipe=\"" + pipe + "\"" +
           (dir.empty() ? "" : " flowDir=\"" + dir + "\"") + "/>";
}

std::string Pipe(const std::string& name, const std::string& start, const std::string& end,
                 const std::string& section = "<CircPipe diameter=\"300\"/>") {
    return "<Pipe name=\"" + name + "\" refStart=\"" + start + "\" refEnd=\"" + end + "\">" +
           section + "</Pipe>\n";
}

TEST(LandXmlReader, ReadsTheExampleNetworkByNetwork) {
    ExchangeModel model;
    ExchangeReadResult result = model.ReadExchangeFile(Example("brook-lane.xml"));
    ASSERT_EQ(static_cast<int>(result.status), static_cast<int>(ExchangeReadStatus::Ok));
    EXPECT_EQ(static_cast<int>(result.format), static_cast<int>(ExchangeFormat::LandXml));
    EXPECT_EQ(model.networkNames, (std::vector<std::u16string>{u"Brook Lane", u"Brook Lane Spur"}));
    EXPECT_EQ(model.networkIndex, 0);
    EXPECT_EQ(model.networkName, u"Brook Lane");
    EXPECT_EQ(model.pipePrefix, u"");
    ASSERT_EQ(model.pipes.GetCount(), 3);
    ASSERT_EQ(model.structs.GetCount(), 4);
    const QlStruct& bl1 = *model.structs.GetAt(0);
    EXPECT_EQ(bl1.easting, 3000);  // Center is "northing easting"
    EXPECT_EQ(bl1.northing, 5100);
    EXPECT_DOUBLE_EQ(bl1.coverLevel, 54.2);
    EXPECT_EQ(bl1.diameter, 1200);
    EXPECT_DOUBLE_EQ(bl1.invertLevel, 52.7);
    const QlStruct& bl3 = *model.structs.GetAt(2);
    EXPECT_EQ(bl3.name, u"BL3 Caf\u00e9");
    EXPECT_EQ(bl3.diameter, 1500);
    EXPECT_EQ(bl3.width, 1200);
    const QlPipe& p2 = *model.pipes.GetAt(1);
    EXPECT_EQ(p2.name, u"2");
    // Compares addresses: a pipe points at the model's own structures, not at copies of them.
    EXPECT_EQ(p2.usStruct, model.structs.GetAt(1));
    EXPECT_EQ(p2.dsStruct, &bl3);
    EXPECT_DOUBLE_EQ(p2.usInvert, 52.42);
    EXPECT_DOUBLE_EQ(p2.dsInvert, 52.18);
    EXPECT_DOUBLE_EQ(p2.diameter, 375);
    EXPECT_TRUE(model.readNotes.empty());
    EXPECT_EQ(model.unitsNote, QlUnitsNote::None);

    // The same network chosen by index and then by name. The second choice has index 0, which is
    // Brook Lane, so it shows that the name decides when the flag is true.
    for (const ExchangeNetworkChoice& choice :
         {ExchangeNetworkChoice{1, u"", false},
          ExchangeNetworkChoice{0, u"Brook Lane Spur", true}}) {
        ASSERT_EQ(model.ReadExchangeFile(Example("brook-lane.xml"), choice).pipeCount, 1);
        EXPECT_EQ(model.networkName, u"Brook Lane Spur");
        EXPECT_EQ(model.networkIndex, 1);
        EXPECT_EQ(model.structs.GetCount(), 2);
    }
    // An unknown name does not fall back to index 0. The list of names is filled all the same, so
    // a caller can still show which networks exist.
    result = model.ReadExchangeFile(Example("brook-lane.xml"), {0, u"Elsewhere", true});
    EXPECT_EQ(static_cast<int>(result.status), static_cast<int>(ExchangeReadStatus::NoNetwork));
    EXPECT_EQ(model.networkNames.size(), 2u);
}

TEST(LandXmlReader, LengthsBecomeMetresAndSizesMillimetres) {
    const std::string pipeIn = Invert("1", "100", "out");
    const std::string pipeOut = Invert("1", "99", "in");
    // Every case reads the same numbers, so only the units change the results. With foot and inch,
    // easting 20 becomes 20 * 0.3048 = 6.096 m and pipe size 300 becomes 300 * 25.4 = 7620 mm.
    // Without a diameterUnit a size follows linearUnit: 300 m is 300000 mm. Levels do not follow
    // it: under kilometer the easting becomes 20000 but the cover level stays 10.
    struct {
        const char* desc;
        std::string units;        // at the root
        std::string structUnits;  // inside Structs
        double easting, cover, structDiameter, pipeDiameter;
        bool noUnitsNote;
        const char16_t* unknownUnit = nullptr;  // the note on a unit that is no length unit
    } cases[] = {
        {"metric, sizes in millimetres", kMetric, "", 20, 10, 1200, 300, false},
        {"imperial feet; levels stay metres without elevationUnit",
         "<Units><Imperial linearUnit=\"foot\" diameterUnit=\"inch\" areaUnit=\"squareFoot\" "
         "volumeUnit=\"cubicFeet\" temperatureUnit=\"fahrenheit\" pressureUnit=\"inHG\"/></Units>",
         "", 20 * 0.3048, 10, 1200 * 25.4, 300 * 25.4, false},
        {"imperial levels in feet",
         "<Units><Imperial linearUnit=\"foot\" elevationUnit=\"feet\" "
         "diameterUnit=\"foot\"/></Units>",
         "", 20 * 0.3048, 10 * 0.3048, 1200 * 304.8, 300 * 304.8, false},
        {"sizes without a unit take the linear unit",
         "<Units><Metric linearUnit=\"meter\"/></Units>", "", 20, 10, 1200000, 300000, false},
        {"the Units of Structs override the root's", kMetric,
         "<Units><Metric linearUnit=\"kilometer\" diameterUnit=\"centimeter\"/></Units>", 20000, 10,
         12000, 300, false},
        {"no Units: metres, with a note", "", "", 20, 10, 1200000, 300000, true},
        {"a unit that is no length unit: its default, with a note",
         "<Units><Metric linearUnit=\"furlong\" diameterUnit=\"millimeter\"/></Units>", "", 20, 10,
         1200, 300, false, u"linearUnit=furlong"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desc);
        ScratchFiles dir;
        const std::string text = LandXml(
            c.units, c.structUnits + Struct("A", "10 20", pipeIn) + Struct("B", "10 30", pipeOut),
            Pipe("1", "A", "B"));
        ExchangeModel model;
        // Keeps GetAt(0) from running on an empty model. ASSERT returns from the whole test, so
        // the cases after a failing one do not run.
        ASSERT_EQ(model.ReadExchangeFile(dir.Write("u.xml", text)).pipeCount, 1);
        const QlStruct& a = *model.structs.GetAt(0);
        EXPECT_NEAR(a.easting, c.easting, 1e-9);
        // The centre is "10 20", so northing is half the easting in any unit, and swapped
        // coordinates would fail here.
        EXPECT_NEAR(a.northing, c.easting / 2, 1e-9);
        EXPECT_NEAR(a.coverLevel, c.cover, 1e-9);
        EXPECT_NEAR(a.diameter, c.structDiameter, 1e-6);
        EXPECT_NEAR(model.pipes.GetAt(0)->diameter, c.pipeDiameter, 1e-6);
        EXPECT_EQ(model.unitsNote == QlUnitsNote::NoUnits, c.noUnitsNote);
        // Missing Units show only in unitsNote; readNotes is expected to stay empty in that case
        // too.
        const std::vector<QlReadNote> notes =
            c.unknownUnit
                ? std::vector<QlReadNote>{{QlReadNoteKind::UnknownUnit, c.unknownUnit, 0, u""}}
                : std::vector<QlReadNote>{};
        EXPECT_EQ(model.readNotes, notes);
    }
}

TEST(LandXmlReader, FlowDirectionAndDerivedInverts) {
    // Each end of a pipe takes the Invert of its structure whose refPipe names the pipe. Failing
    // that, the structure's only Invert stands in, or elevSump where it has no Invert, with a
    // DerivedInvert note. Two Inverts for other pipes leave no clear choice, so the level stays 0
    // and not given. In the second case A has "in" 4 and B has "out" 5, so B becomes upstream with
    // usInvert 5. In the third, A stays upstream although its 4 lies below B's 5.
    struct {
        const char* desc;
        std::string a, b;  // the inverts of structures A and B
        std::string extraA;
        const char* upstream;
        double usInvert, dsInvert;
        bool usGiven, dsGiven;
        int derivedNotes;
    } cases[] = {
        {"out at the start, in at the end", Invert("1", "5", "out"), Invert("1", "4", "in"), "",
         "A", 5, 4, true, true, 0},
        {"flowDir against the refs reverses the pipe", Invert("1", "4", "in"),
         Invert("1", "5", "out"), "", "B", 5, 4, true, true, 0},
        {"no flowDir: refStart is upstream", Invert("1", "4", ""), Invert("1", "5", ""), "", "A", 4,
         5, true, true, 0},
        {"an Invert for another pipe is the structure's only one", Invert("9", "6", "out"),
         Invert("1", "4", "in"), "", "A", 6, 4, true, true, 1},
        {"no Invert at all: the sump", "", Invert("1", "4", "in"), "elevRim=\"10\" elevSump=\"3\"",
         "A", 3, 4, true, true, 1},
        {"no invert and no sump: none invented", Invert("8", "6", "out") + Invert("9", "6", "out"),
         Invert("1", "4", "in"), "", "A", 0, 4, false, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desc);
        ScratchFiles dir;
        // An empty extraA has to become the rim attribute again, since passing it on would replace
        // the default of Struct() and lose elevRim.
        const std::string text =
            LandXml(kMetric,
                    Struct("A", "0 0", c.a, c.extraA.empty() ? "elevRim=\"10\"" : c.extraA) +
                        Struct("B", "0 10", c.b),
                    Pipe("1", "A", "B"));
        ExchangeModel model;
        ASSERT_EQ(model.ReadExchangeFile(dir.Write("d.xml", text)).pipeCount, 1);
        const QlPipe& pipe = *model.pipes.GetAt(0);
        ASSERT_NE(pipe.usStruct, nullptr);
        EXPECT_EQ(pipe.usStruct->name, Wide(c.upstream));
        // The flags tell a missing level from a real 0: the last case expects usInvert 0 with the
        // flag false.
        EXPECT_EQ(pipe.given.usInvert, c.usGiven);
        EXPECT_EQ(pipe.given.dsInvert, c.dsGiven);
        EXPECT_DOUBLE_EQ(pipe.usInvert, c.usInvert);
        EXPECT_DOUBLE_EQ(pipe.dsInvert, c.dsInvert);
        // Counts one kind only, so that notes on the Inverts for pipes 8 and 9, which the file
        // lacks, do not disturb the result.
        int derived = 0;
        for (const QlReadNote& note : model.readNotes)
            derived += note.kind == QlReadNoteKind::DerivedInvert;
        EXPECT_EQ(derived, c.derivedNotes);
    }
}

TEST(LandXmlReader, SectionsMapToShapeAndSize) {
    // For a section that is not round, diameter holds its width: the span of an egg or ellipse, or
    // the bottom width of a channel, whose widthTop of 3000 appears in no expected value. RectPipe
    // gets code 12 at 1200 by 1000 and code 10 at 900 by 750, both without a note. The egg shares
    // code 10 with the smaller rectangle, but with a note.
    struct {
        const char* section;
        int shapeCode;
        double diameter, height;
        bool mappedNote;
    } cases[] = {
        {"<CircPipe diameter=\"450\"/>", 0, 450, 0, false},
        {"<RectPipe width=\"1200\" height=\"1000\"/>", 12, 1200, 1000, false},
        {"<RectPipe width=\"900\" height=\"750\"/>", 10, 900, 750, false},
        {"<EggPipe span=\"600\" height=\"900\"/>", 10, 600, 900, true},
        {"<ElliPipe span=\"1200\" height=\"800\"/>", 11, 1200, 800, true},
        {"<Channel widthBottom=\"2000\" widthTop=\"3000\" height=\"1500\"/>", 14, 2000, 1500, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        ScratchFiles dir;
        const std::string text = LandXml(
            "<Units><Metric linearUnit=\"meter\" diameterUnit=\"millimeter\" "
            "widthUnit=\"millimeter\" "
            "heightUnit=\"millimeter\"/></Units>",
            Struct("A", "0 0", Invert("1", "5", "out")) +
                Struct("B", "0 10", Invert("1", "4", "in")),
            Pipe("1", "A", "B", c.section));
        ExchangeModel model;
        ASSERT_EQ(model.ReadExchangeFile(dir.Write("s.xml", text)).pipeCount, 1);
        const QlPipe& pipe = *model.pipes.GetAt(0);
        EXPECT_EQ(pipe.shapeCode, c.shapeCode);
        EXPECT_NEAR(pipe.diameter, c.diameter, 1e-9);
        EXPECT_NEAR(pipe.height, c.height, 1e-9);
        EXPECT_TRUE(pipe.given.diameter);
        // A note of any kind counts here. Both structures have an Invert for pipe 1, so no derived
        // invert adds a note to the rows that expect none.
        EXPECT_EQ(!model.readNotes.empty(), c.mappedNote);
    }
}

TEST(LandXmlReader, BadReferencesAreReportedPerItemAndLeftOut) {
    ScratchFiles dir;
    const std::string structs =
        Struct("A", "0 0", Invert("1", "5", "out") + Invert("ghost", "5", "out")) +
        Struct("B", "0 10", Invert("1", "4", "in")) + Struct("A", "0 20", Invert("1", "4", "in"));
    // Only pipe 1 and the curved pipe 5 stay. A repeated name, an unknown structure, a loop and an
    // empty section each cost the pipe its place, while the inner Center point is only noted.
    const std::string pipes =
        Pipe("1", "A", "B") + Pipe("1", "B", "A") + Pipe("2", "A", "Nowhere") +
        Pipe("3", "B", "B") + Pipe("4", "A", "B", "") +
        "<Pipe name=\"5\" refStart=\"A\" refEnd=\"B\"><CircPipe diameter=\"300\"/>"
        "<Center>1 1</Center></Pipe>\n";
    ExchangeModel model;
    ASSERT_EQ(
        model.ReadExchangeFile(dir.Write("b.xml", LandXml(kMetric, structs, pipes))).pipeCount, 2);
    EXPECT_EQ(model.structs.GetCount(), 2);
    using K = QlReadNoteKind;
    const std::vector<QlReadNote> expected = {
        {K::DuplicateStructure, u"A", 8, u""},
        {K::DuplicatePipe, u"1", 12, u""},
        {K::DanglingStructure, u"2", 13, u"Nowhere"},
        {K::SelfLoop, u"3", 14, u"B"},
        {K::NoSection, u"4", 15, u""},
        {K::CurvedPipe, u"5", 16, u""},
        // A has two Inverts, neither for pipe 5, and no sump: no invert is
        // invented there; B's only Invert stands in at its end.
        {K::DerivedInvert, u"5", 16, u"B"},
        {K::DanglingInvert, u"A", 6, u"ghost"},
    };
    EXPECT_EQ(model.readNotes, expected);
}

TEST(LandXmlReader, StandardXmlReferencesPrefixesAndDoctype) {
    ScratchFiles dir;
    // References are decoded once: an escaped ampersand followed by #65; stays that text and does
    // not become the letter A. refStart holds the same encoded name, so the pipe finds its
    // structure only if both attributes decode alike. The backslash is an ordinary character.
    const std::string body =
        LandXml(kMetric,
                Struct("Caf&#233; &#xE9;&amp;#65; C:\\d", "0 0", Invert("1", "5", "out")) +
                    Struct("B", "0 10", Invert("1", "4", "in")),
                Pipe("1", "Caf&#233; &#xE9;&amp;#65; C:\\d", "B"));
    ExchangeModel model;
    ASSERT_EQ(model.ReadExchangeFile(dir.Write("r.xml", body)).pipeCount, 1);
    EXPECT_EQ(model.structs.GetAt(0)->name, u"Caf\u00e9 \u00e9&#65; C:\\d");

    // Puts lx: on every start and end tag without declaring the prefix, so the reader has to match
    // the names that follow it.
    std::string prefixed = body;
    for (const char* tag :
         {"LandXML", "Units", "Metric", "PipeNetworks", "PipeNetwork", "Structs", "Struct",
          "Center", "CircStruct", "Invert", "Pipes", "Pipe", "CircPipe"}) {
        for (const std::string open : {"<", "</"}) {
            const std::string from = open + tag, to = open + "lx:" + tag;
            // The letter test keeps a short tag from changing a longer one: Pipe also begins Pipes
            // and PipeNetwork, where the next character is a letter. Tags that already have the
            // prefix no longer match, since lx: follows the bracket.
            for (std::size_t at = prefixed.find(from); at != std::string::npos;
                 at = prefixed.find(from, at + to.size()))
                if (!std::isalpha(static_cast<unsigned char>(prefixed[at + from.size()])))
                    prefixed.replace(at, from.size(), to);
        }
    }
    ASSERT_EQ(model.ReadExchangeFile(dir.Write("p.xml", prefixed)).pipeCount, 1);

    // substr drops the XML declaration, which may stand only at the very start of a file, and a
    // new one goes before the document type. No x.dtd is written, so the read cannot depend on it.
    const std::string doctype = "<?xml version=\"1.0\"?>\n<!DOCTYPE LandXML SYSTEM \"x.dtd\">\n" +
                                body.substr(body.find('\n') + 1);
    ASSERT_EQ(model.ReadExchangeFile(dir.Write("t.xml", doctype)).pipeCount, 1);
    EXPECT_EQ(model.pipes.GetAt(0)->line, 11);  // lines after the blanked declaration stay
    // The entity is refused for being declared; nothing in the file uses it.
    const ExchangeReadResult entities = model.ReadExchangeFile(dir.Write(
        "e.xml", "<!DOCTYPE LandXML [<!ENTITY big \"x\">]>\n" + body.substr(body.find('\n') + 1)));
    EXPECT_EQ(static_cast<int>(entities.status),
              static_cast<int>(ExchangeReadStatus::EntityDeclarations));
    // The model held a pipe from the read before, so a refused file also empties it.
    EXPECT_EQ(model.pipes.GetCount(), 0);
}

}  // namespace
