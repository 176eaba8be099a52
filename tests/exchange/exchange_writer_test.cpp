// Writing a network as LandXML and as the exchange XML: what is read back is
// what was written, the LandXML file has the form the schema asks for, and
// every record that a format cannot hold is named.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "exchange/exchange_model.h"
#include "exchange/exchange_writer.h"
#include "tests/exchange/scratch_files.h"

namespace {

using exchangetest::ScratchFiles;
using exchangetest::Wide;

// Each test fills an ExchangeModel, by hand or from a fixture, turns it into bytes in memory with
// WriteLandXml or WriteExchangeXml, and checks the returned result. For a round trip the bytes go
// through a scratch file into a second, empty model, because ReadExchangeFile takes a path.
// ExpectSameNetwork then pairs structures by name and pipes by index. The fixed date and time
// below let a test search for the exact header text.
const LandXmlOrigin kOrigin{u"Halvorn", u"1.0", u"2027-01-04", u"12:00:00"};

std::u16string Fixture(const char* name) {
    return Wide(std::string(EXCHANGE_TEST_DATA) + "/" + name);
}

// Names, positions, levels, sizes and connections of the two models agree.
void ExpectSameNetwork(const ExchangeModel& a, const ExchangeModel& b) {
    EXPECT_EQ(a.networkName, b.networkName);
    EXPECT_EQ(a.pipePrefix, b.pipePrefix);
    // An ASSERT here leaves only this function, and the calling test goes on. The counts must
    // agree first, since the loop looks up only what the first model holds and would miss extra
    // structures in the second.
    ASSERT_EQ(a.structs.GetCount(), b.structs.GetCount());
    for (const auto& s : a.structs) {
        SCOPED_TRACE(exchangetest::Narrow(s->name));
        // Lookup by name lets the structures come back in another order; the pipes below must keep
        // theirs.
        const QlStruct* t = b.structs.FindStruct(s->name);
        ASSERT_NE(t, nullptr);
        EXPECT_NEAR(s->easting, t->easting, 1e-9);
        EXPECT_NEAR(s->northing, t->northing, 1e-9);
        EXPECT_NEAR(s->coverLevel, t->coverLevel, 1e-9);
        // Where the first model was given no invert level, whatever the second holds is accepted.
        if (s->given.invertLevel) {
            EXPECT_NEAR(s->invertLevel, t->invertLevel, 1e-9);
        }
        // LandXML holds sizes in metres, so 1200 goes out as 1.2 and is scaled back; the tolerance
        // absorbs rounding from that.
        EXPECT_NEAR(s->diameter, t->diameter, 1e-9);
        EXPECT_NEAR(s->width, t->width, 1e-9);
    }
    ASSERT_EQ(a.pipes.GetCount(), b.pipes.GetCount());
    for (int i = 0; i < a.pipes.GetCount(); ++i) {
        const QlPipe& p = *a.pipes.GetAt(i);
        const QlPipe& q = *b.pipes.GetAt(i);
        SCOPED_TRACE(exchangetest::Narrow(p.name));
        EXPECT_EQ(p.name, q.name);
        EXPECT_EQ(p.shapeCode, q.shapeCode);
        EXPECT_NEAR(p.diameter, q.diameter, 1e-9);
        EXPECT_NEAR(p.height, q.height, 1e-9);
        EXPECT_NEAR(p.usInvert, q.usInvert, 1e-9);
        EXPECT_NEAR(p.dsInvert, q.dsInvert, 1e-9);
        // The ends are pointers into two separate models, so only their names can be compared. A
        // pipe lacking an end in either model fails here, before the pointers are followed.
        ASSERT_TRUE(p.usStruct && q.usStruct && p.dsStruct && q.dsStruct);
        EXPECT_EQ(p.usStruct->name, q.usStruct->name);
        EXPECT_EQ(p.dsStruct->name, q.dsStruct->name);
    }
}

TEST(ExchangeWriter, BothFormatsReadBackAsWritten) {
    ExchangeModel original;
    // Stopping here keeps a fixture that failed to load from passing as two equal, empty networks.
    ASSERT_EQ(original.ReadExchangeFile(Fixture("network.qlx")).pipeCount, 12);
    ScratchFiles dir;
    struct {
        const char* file;
        ExchangeWriteResult written;
        ExchangeFormat format;
    } cases[] = {
        {"n.landxml", WriteLandXml(original, kOrigin), ExchangeFormat::LandXml},
        {"n.qlx", WriteExchangeXml(original), ExchangeFormat::Xml},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_TRUE(c.written.problems.empty());
        EXPECT_EQ(c.written.pipesWritten, 12);
        EXPECT_EQ(c.written.structsWritten, 13);
        // A new model for each format keeps the first round's records out of the second
        // comparison.
        ExchangeModel back;
        const ExchangeReadResult read = back.ReadExchangeFile(dir.Write(c.file, c.written.bytes));
        ASSERT_EQ(static_cast<int>(read.status), static_cast<int>(ExchangeReadStatus::Ok));
        EXPECT_EQ(static_cast<int>(read.format), static_cast<int>(c.format));
        EXPECT_TRUE(back.readNotes.empty());
        ExpectSameNetwork(original, back);
    }
}

TEST(ExchangeWriter, LandXmlHasTheSchemasForm) {
    ExchangeModel model;
    model.networkName = u"R&D <1>";
    model.pipePrefix = u"NF";
    auto a = std::make_unique<QlStruct>();
    a->name = u"A\u00e9";
    // Easting and northing differ so that a swap would show: Center holds the northing first,
    // "200.25 100.5".
    a->easting = 100.5;
    a->northing = 200.25;
    a->coverLevel = 10;
    a->diameter = 1200;
    // The copy must be made before a is moved from below. B takes over position, cover level and
    // diameter, and its non-zero width makes it a RectStruct, with length 1.2 from the diameter
    // 1200 and width 0.9 from 900.
    auto b = std::make_unique<QlStruct>(*a);
    b->name = u"B";
    b->width = 900;
    // The unique_ptrs are empty after the move, so the pipe's ends use the pointers that Add
    // returns.
    QlStruct* sa = model.structs.Add(std::move(a));
    QlStruct* sb = model.structs.Add(std::move(b));
    auto pipe = std::make_unique<QlPipe>();
    pipe->name = u"1.000";
    pipe->shapeCode = 12;
    // For this shape the diameter field carries the width: 1500 and 1000 become width 1.5 and
    // height 1.
    pipe->diameter = 1500;
    pipe->height = 1000;
    // The pipe's inverts are written at its structures: 9 at A with flowDir out, 8.5 at B with
    // flowDir in.
    pipe->usInvert = 9;
    pipe->dsInvert = 8.5;
    pipe->usStruct = sa;
    pipe->dsStruct = sb;
    model.pipes.Add(std::move(pipe));
    const ExchangeWriteResult written = WriteLandXml(model, kOrigin);
    const std::string& x = written.bytes;
    // Each fragment is searched for on its own, so this loop says nothing about their order.
    for (const char* part : {
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
             "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\"",
             "version=\"1.2\" date=\"2027-01-04\" time=\"12:00:00\"",
             "<Metric areaUnit=\"squareMeter\" linearUnit=\"meter\" volumeUnit=\"cubicMeter\" "
             "temperatureUnit=\"celsius\" pressureUnit=\"HPA\" diameterUnit=\"meter\" "
             "widthUnit=\"meter\" "
             "heightUnit=\"meter\" elevationUnit=\"meter\"/>",
             "<Application name=\"Halvorn\"",
             "<PipeNetwork name=\"R&amp;D &lt;1&gt;\" pipeNetType=\"storm\">",
             "<Struct name=\"A\xC3\xA9\" elevRim=\"10\">",
             "<Center>200.25 100.5</Center>",
             "<CircStruct diameter=\"1.2\"/>",
             "<Invert elev=\"9\" flowDir=\"out\" refPipe=\"1.000\"/>",
             "<RectStruct length=\"1.2\" width=\"0.9\"/>",
             "<Invert elev=\"8.5\" flowDir=\"in\" refPipe=\"1.000\"/>",
             "<Pipe name=\"1.000\" refStart=\"A\xC3\xA9\" refEnd=\"B\">",
             "<RectPipe width=\"1.5\" height=\"1\"/>",
             "<Property label=\"pipePrefix\" value=\"NF\"/>",
         }) {
        EXPECT_NE(x.find(part), std::string::npos) << part;
    }
    // The schema's order: Structs, Pipes, then the Feature; Center before the shape.
    EXPECT_LT(x.find("<Structs>"), x.find("<Pipes>"));
    EXPECT_LT(x.find("</Pipes>"), x.find("<Feature"));
    EXPECT_LT(x.find("<Center>"), x.find("<CircStruct"));
    ScratchFiles dir;
    ExchangeModel back;
    ASSERT_EQ(back.ReadExchangeFile(dir.Write("f.xml", x)).pipeCount, 1);
    EXPECT_EQ(back.pipePrefix, u"NF");
    ExpectSameNetwork(model, back);
}

TEST(ExchangeWriter, RecordsAFormatCannotHoldAreNamed) {
    ExchangeModel model;
    model.networkName = u"N";
    auto add = [&](const char16_t* name, double width) {
        auto s = std::make_unique<QlStruct>();
        s->name = name;
        s->width = width;
        return model.structs.Add(std::move(s));
    };
    QlStruct* a = add(u"A", 0);
    QlStruct* b = add(u"B\u03a9", 600);
    add(u"Alone", 0);
    auto pipe = [&](const char16_t* name, QlStruct* us, QlStruct* ds, int shape) {
        auto p = std::make_unique<QlPipe>();
        p->name = name;
        p->usStruct = us;
        p->dsStruct = ds;
        p->shapeCode = shape;
        model.pipes.Add(std::move(p));
    };
    pipe(u"1.000", a, b, 0);
    pipe(u"2.000", a, nullptr, 0);
    pipe(u"3.000", b, b, 0);
    pipe(u"Culvert", b, a, 12);
    using K = ExchangeWriteProblemKind;
    // The vectors are compared element by element, so the order of the problems counts too. The
    // box, the name with an omega and the Culvert pipe raise nothing here, as LandXML can hold
    // them.
    const std::vector<ExchangeWriteProblem> landXml = {
        {K::PipeEndMissing, u"2.000", u""},
        {K::PipeLoop, u"3.000", u"B\u03a9"},
        {K::StructureAlone, u"Alone", u""},
    };
    EXPECT_EQ(WriteLandXml(model, kOrigin).problems, landXml);
    // The same model loses more here: B's width of 600 and Culvert's section are dropped, the
    // omega becomes a question mark, and Culvert, not being a pipe number, becomes 0.000.
    const std::vector<ExchangeWriteProblem> qlx = {
        {K::PipeEndMissing, u"2.000", u""},
        {K::PipeLoop, u"3.000", u"B\u03a9"},
        {K::BoxNotHeld, u"B\u03a9", u""},
        {K::NameReplaced, u"B\u03a9", u"B?"},
        {K::PipeNumberChanged, u"Culvert", u"0.000"},
        {K::SectionNotHeld, u"Culvert", u""},
        {K::StructureAlone, u"Alone", u""},
    };
    const ExchangeWriteResult written = WriteExchangeXml(model);
    EXPECT_EQ(written.problems, qlx);
    // The problem list gives the original name, while the file carries the replacement.
    EXPECT_NE(written.bytes.find("Name=\"B?\""), std::string::npos);

    // With no pipe at all the only structure stands alone, and the result is no bytes rather than
    // an empty document.
    ExchangeModel one;
    one.structs.Add(std::make_unique<QlStruct>());
    const ExchangeWriteResult none = WriteLandXml(one, kOrigin);
    EXPECT_TRUE(none.bytes.empty());
    ASSERT_EQ(none.problems.size(), 1u);
    EXPECT_EQ(none.problems[0].kind, K::StructureAlone);
}

TEST(ExchangeWriter, ExchangeXmlEscapesWhatItsReaderDecodes) {
    ExchangeModel model;
    // The name holds one backslash before the d; it must come back as text and not be taken for
    // the start of an escape.
    model.networkName = u"C:\\drain & \"east\" <1>";
    auto s = std::make_unique<QlStruct>();
    s->name = u"A\\B";
    QlStruct* a = model.structs.Add(std::move(s));
    auto t = std::make_unique<QlStruct>();
    t->name = u"Z";
    QlStruct* z = model.structs.Add(std::move(t));
    auto p = std::make_unique<QlPipe>();
    p->name = u"1.000";
    p->usStruct = a;
    p->dsStruct = z;
    model.pipes.Add(std::move(p));
    ScratchFiles dir;
    ExchangeModel back;
    ASSERT_EQ(back.ReadExchangeFile(dir.Write("e.qlx", WriteExchangeXml(model).bytes)).pipeCount,
              1);
    EXPECT_EQ(back.networkName, model.networkName);
    // Index 0 is the structure added first, so this also relies on the file keeping the order of
    // structures.
    EXPECT_EQ(back.structs.GetAt(0)->name, u"A\\B");
}

}  // namespace
