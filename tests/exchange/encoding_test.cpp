// The encoding an exchange file is read in: its byte-order mark, its XML
// declaration, or the rule for files that declare none, per format.
#include <gtest/gtest.h>

#include <string>

#include "exchange/exchange_model.h"
#include "exchange/file_encoding.h"
#include "tests/exchange/scratch_files.h"

namespace {

using exchangetest::ScratchFiles;

// Puts the declaration and the name into the file as raw bytes, so the caller must supply the name
// already in the encoding under test. The declaration may also be a byte-order mark or empty. The
// name is used for the network and for the upstream manhole, which lets a test check two places.
std::string ExchangeXml(const std::string& declaration, const std::string& name) {
    return declaration + "<Quenlow><Site><Networks><Network Name=\"" + name +
           "\"><Pipes><Pipe PipeNumber=\"1\" USIL=\"9\" Fall=\"1\" Diameter=\"300\">"
           "<USManhole Name=\"" +
           name +
           "\"/><DSManhole Name=\"B\"/></Pipe></Pipes></Network>"
           "</Networks></Site></Quenlow>\n";
}

// Takes the same arguments as ExchangeXml, so a table can hold either function. The name stands in
// three places: the network, the first structure and the pipe's refStart. The last two must stay
// equal, because the pipe finds its start structure by that name.
std::string LandXml(const std::string& declaration, const std::string& name) {
    return declaration +
           "<LandXML><Units><Metric linearUnit=\"meter\"/></Units><PipeNetworks>"
           "<PipeNetwork name=\"" +
           name +
           "\"><Structs>"
           "<Struct name=\"" +
           name +
           "\" elevRim=\"10\"><Center>0 0</Center><CircStruct diameter=\"1\"/>"
           "<Invert elev=\"9\" flowDir=\"out\" refPipe=\"1\"/></Struct>"
           "<Struct name=\"B\" elevRim=\"10\"><Center>0 5</Center><CircStruct diameter=\"1\"/>"
           "<Invert elev=\"8\" flowDir=\"in\" refPipe=\"1\"/></Struct></Structs><Pipes>"
           "<Pipe name=\"1\" refStart=\"" +
           name +
           "\" refEnd=\"B\"><CircPipe diameter=\"0.3\"/></Pipe>"
           "</Pipes></PipeNetwork></PipeNetworks></LandXML>\n";
}

// The UTF-16 bytes of 7-bit text, in either byte order, after a byte-order mark.
std::string Utf16(const std::string& text, bool bigEndian) {
    // The mark comes first and tells the reader the byte order; the text after it is not otherwise
    // labelled.
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : text) {
        // Each character becomes two bytes, one of them zero: "A" (0x41) gives 00 41 in big endian
        // and 41 00 in little endian.
        bytes += bigEndian ? '\0' : c;
        bytes += bigEndian ? c : '\0';
    }
    return bytes;
}

std::string Declared(const char* encoding) {
    return std::string("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>\n";
}

// Checks the choice of encoding on bytes alone, without a file or a model. The tests below follow
// the same rules through a complete read.
TEST(FileEncoding, NamesAndMarksChooseTheCodePage) {
    struct {
        const char* desc;
        // A row made from a plain literal ends at its first zero byte. The UTF-16 row without a
        // mark needs its zero bytes, so it passes its length: five characters of two bytes make
        // 10.
        std::string bytes;
        // In the rows with a convertible declaration this is set to a different encoding from the
        // declared one, so a reader that ignored the declaration would fail.
        XmlUndeclaredEncoding undeclared;
        // 0 means that an encoding was declared but cannot be converted.
        std::uint32_t codePage;
        // The number of bytes the mark takes: 3 for UTF-8, 2 for UTF-16, and 0 without a mark,
        // even when UTF-16 is recognised from the text itself.
        std::size_t bom;
    } cases[] = {
        {"UTF-8 mark", "\xEF\xBB\xBF<a/>", XmlUndeclaredEncoding::Ansi, 65001, 3},
        {"UTF-16 LE mark", "\xFF\xFE<\0", XmlUndeclaredEncoding::Ansi, 1200, 2},
        {"UTF-16 BE mark", "\xFE\xFF\0<", XmlUndeclaredEncoding::Ansi, 1201, 2},
        {"UTF-16 LE without a mark", std::string("<\0?\0x\0m\0l\0", 10),
         XmlUndeclaredEncoding::Ansi, 1200, 0},
        {"declared UTF-8 in capitals", Declared("UTF-8"), XmlUndeclaredEncoding::Ansi, 65001, 0},
        {"declared windows-1252", Declared("windows-1252"), XmlUndeclaredEncoding::Utf8, 1252, 0},
        {"declared ISO-8859-1 with single quotes", "<?xml version='1.0' encoding='ISO-8859-1'?>",
         XmlUndeclaredEncoding::Utf8, 28591, 0},
        {"declared ISO-8859-15", Declared("iso-8859-15"), XmlUndeclaredEncoding::Utf8, 28605, 0},
        {"declared US-ASCII", Declared("US-ASCII"), XmlUndeclaredEncoding::Utf8, 20127, 0},
        {"declared, but not convertible", Declared("KOI8-R"), XmlUndeclaredEncoding::Utf8, 0, 0},
        {"no declaration, exchange XML", "<Quenlow/>", XmlUndeclaredEncoding::Ansi, 1252, 0},
        {"no declaration, LandXML", "<LandXML/>", XmlUndeclaredEncoding::Utf8, 65001, 0},
        {"a declaration without encoding", "<?xml version=\"1.0\"?><a/>",
         XmlUndeclaredEncoding::Utf8, 65001, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desc);
        const XmlEncoding encoding = FindXmlEncoding(c.bytes, c.undeclared);
        EXPECT_EQ(encoding.codePage, c.codePage);
        EXPECT_EQ(encoding.bomLength, c.bom);
    }
}

TEST(FileEncoding, BothXmlFormatsReadNamesInTheirEncoding) {
    // The euro sign tells the single-byte pages apart: it is 80 in windows-1252 and A4 in
    // ISO-8859-15, while A4 in ISO-8859-1 is the currency sign. The sharp s is DF in all three, so
    // it could not show a mix-up between them.
    const std::u16string strasse = u"Stra\u00dfe \u20ac";
    struct {
        const char* desc;
        std::string (*file)(const std::string&, const std::string&);
        std::string declaration;
        // The literals are split before the "e" because it is a hexadecimal digit: "\x9Fe" would
        // be read as one escape, not as the byte 9F followed by a letter.
        std::string name;  // bytes
        std::u16string expected;
        // True when the bytes are not valid in the UTF-8 that the mark or the format's rule calls
        // for, and the ANSI code page is used instead. DF followed by "e" is such a case, since DF
        // would need a continuation byte after it.
        bool fallback;
    } cases[] = {
        {"exchange XML declared UTF-8", ExchangeXml, Declared("UTF-8"),
         "Stra\xC3\x9F"
         "e \xE2\x82\xAC",
         strasse, false},
        {"exchange XML with a UTF-8 mark", ExchangeXml, "\xEF\xBB\xBF",
         "Stra\xC3\x9F"
         "e \xE2\x82\xAC",
         strasse, false},
        {"exchange XML declared windows-1252", ExchangeXml, Declared("windows-1252"),
         "Stra\xDF"
         "e \x80",
         strasse, false},
        {"exchange XML declared ISO-8859-15", ExchangeXml, Declared("ISO-8859-15"),
         "Stra\xDF"
         "e \xA4",
         strasse, false},
        {"exchange XML declared ISO-8859-1", ExchangeXml, Declared("ISO-8859-1"),
         "Stra\xDF"
         "e \xA4",
         u"Stra\u00dfe \u00a4", false},
        {"exchange XML undeclared: the ANSI code page", ExchangeXml, "",
         "Stra\xDF"
         "e \x80",
         strasse, false},
        {"exchange XML marked UTF-8 but saved in 1252", ExchangeXml, "\xEF\xBB\xBF",
         "Stra\xDF"
         "e \x80",
         strasse, true},
        {"LandXML undeclared UTF-8", LandXml, "",
         "Stra\xC3\x9F"
         "e \xE2\x82\xAC",
         strasse, false},
        {"LandXML undeclared but 1252: falls back", LandXml, "",
         "Stra\xDF"
         "e \x80",
         strasse, true},
        {"LandXML declared US-ASCII", LandXml, Declared("US-ASCII"), "Strasse", u"Strasse", false},
        {"LandXML declared windows-1252", LandXml, Declared("windows-1252"),
         "Stra\xDF"
         "e \x80",
         strasse, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desc);
        ScratchFiles dir;
        ExchangeModel model;
        const ExchangeReadResult result =
            model.ReadExchangeFile(dir.Write("n.xml", c.file(c.declaration, c.name)));
        // Asserted, because the structure read below exists only if the pipe and its ends were
        // imported.
        ASSERT_EQ(result.pipeCount, 1);
        EXPECT_EQ(model.networkName, c.expected);
        EXPECT_EQ(model.structs.GetAt(0)->name, c.expected);
        EXPECT_EQ(result.encodingFallback, c.fallback);
    }
}

// The exchange XML declares UTF-16 without naming a byte order, and the LandXML declares nothing,
// so in both the mark has to settle the order.
TEST(FileEncoding, Utf16FilesOfBothFormatsAndByteOrders) {
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big endian" : "little endian");
        ScratchFiles dir;
        ExchangeModel model;
        EXPECT_EQ(model
                      .ReadExchangeFile(dir.Write(
                          "u.qlx", Utf16(ExchangeXml(Declared("UTF-16"), "A"), bigEndian)))
                      .pipeCount,
                  1);
        EXPECT_EQ(model.networkName, u"A");
        // The same model reads a second file. The count returned is 1 and not 2, so it covers only
        // the file just read.
        EXPECT_EQ(model.ReadExchangeFile(dir.Write("u.xml", Utf16(LandXml("", "A"), bigEndian)))
                      .pipeCount,
                  1);
        EXPECT_EQ(model.networkName, u"A");
    }
}

// Guessing a code page would garble names without notice, so the read stops, reports the declared
// name for the message and leaves the model without pipes.
TEST(FileEncoding, UnknownDeclaredEncodingIsRefusedByName) {
    ScratchFiles dir;
    for (auto file : {ExchangeXml, LandXml}) {
        ExchangeModel model;
        const ExchangeReadResult result =
            model.ReadExchangeFile(dir.Write("k.xml", file(Declared("KOI8-R"), "A")));
        EXPECT_EQ(static_cast<int>(result.status),
                  static_cast<int>(ExchangeReadStatus::UnknownEncoding));
        EXPECT_EQ(result.encoding, u"KOI8-R");
        EXPECT_EQ(model.pipes.GetCount(), 0);
    }
}

// The text format has no declaration, so the mark is the only sign of UTF-8. The same name is read
// twice, as C3 9F after a mark and as DF without one, and both must give the sharp s.
TEST(FileEncoding, TextFormatWithAUtf8MarkIsUtf8) {
    ScratchFiles dir;
    // One record with two lines; the value under 28 becomes the name of the first structure.
    std::vector<std::vector<exchangetest::TextLine>> records = {{{28,
                                                                  "Stra\xC3\x9F"
                                                                  "e"},
                                                                 {29, "B"}}};
    ExchangeModel model;
    ASSERT_EQ(model
                  .ReadExchangeFile(
                      dir.Write("t.txt", "\xEF\xBB\xBF" + exchangetest::TextExchangeFile(records)))
                  .pipeCount,
              1);
    EXPECT_EQ(model.structs.GetAt(0)->name, u"Stra\u00dfe");
    ASSERT_EQ(
        model
            .ReadExchangeFile(dir.Write("a.txt", exchangetest::TextExchangeFile({{{28,
                                                                                   "Stra\xDF"
                                                                                   "e"},
                                                                                  {29, "B"}}})))
            .pipeCount,
        1);
    EXPECT_EQ(model.structs.GetAt(0)->name, u"Stra\u00dfe");  // ANSI without the mark
}

}  // namespace
