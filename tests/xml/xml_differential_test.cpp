// The parser against the reference parser it replaced: on the XML fixtures
// and example files, on the fuzz seeds, on snippets for every setting, and
// on random mutations of all of these (fixed seed), both must build the same
// tree, give the same result and leave the same error record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "host/files.h"
#include "reference_xml_parser.h"
#include "xml/xml_document.h"
#include "xml/xml_scan.h"
#include "xml_tree_text.h"

namespace {

namespace fs = std::filesystem;
namespace ref = xml_reference;
using xml_tree_text::Serialise;

// One input: the text and the settings to parse it with.
struct Input {
    std::string source;
    std::u16string text;
    bool trim = false;
    bool decode = true;
    bool noEntities = false;
    char16_t escape = u'\\';
    bool force = false;
};

void Apply(const Input& in, XmlParseInfo& info) {
    info.trimValues = in.trim;
    info.decodeEntities = in.decode;
    info.entities = in.noEntities ? nullptr : &XmlEntities;
    info.escapeChar = in.escape;
    info.forceParse = in.force;
}

void Apply(const Input& in, ref::XmlParseInfo& info) {
    info.trimValues = in.trim;
    info.decodeEntities = in.decode;
    info.entities = in.noEntities ? nullptr : &ref::XmlEntities;
    info.escapeChar = in.escape;
    info.forceParse = in.force;
}

// Readable form of a serialised tree for a failure message.
std::string Shown(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) {
        if (c >= 0x20 && c < 0x7F) out.push_back(static_cast<char>(c));
        else if (c == u'\n') out += "\n";
        else out += "\\u" + std::to_string(static_cast<unsigned>(c));
    }
    return out;
}

// Empty when the serialised trees agree; otherwise the first line in which
// they differ, from each.
std::string FirstDifference(const std::u16string& got, const std::u16string& expected) {
    if (got == expected) return "";
    std::size_t at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
    const std::size_t start = got.rfind(u'\n', at == 0 ? 0 : at - 1);
    const std::size_t from = start == std::u16string::npos ? 0 : start + 1;
    return "got: " + Shown(got.substr(from, got.find(u'\n', at) - from)) +
           "\nexpected: " + Shown(expected.substr(from, expected.find(u'\n', at) - from));
}

std::ptrdiff_t OffsetOf(const char16_t* text, const char16_t* p) { return p ? p - text : -1; }

// The text up to its first NUL as bytes, when every character fits in one;
// ascii tells whether all are below 128.
std::optional<std::string> AsBytes(const std::u16string& text, bool& ascii) {
    std::string bytes;
    ascii = true;
    for (char16_t c : text) {
        if (c == 0) break;
        if (c > 0xFF) return std::nullopt;
        ascii = ascii && c < 0x80;
        bytes.push_back(static_cast<char>(c));
    }
    return bytes;
}

// Latin-1: each byte stands for the character of its value.
XmlByteTable Latin1() {
    XmlByteTable table;
    for (std::size_t b = 0; b < 256; ++b) table.chars[b] = static_cast<char16_t>(b);
    return table;
}

// ParseBytes of the text as Latin-1 bytes gives what Parse gave, save the
// end and the error position.
void ExpectSameParseOfLatin1(const Input& in, const std::string& bytes,
                             const XmlParseResult& expected, const XmlNode& root,
                             const XmlParseInfo& expectedInfo) {
    static const XmlByteTable latin1 = Latin1();
    XmlParseInfo info;
    Apply(in, info);
    XmlNode fromBytes;
    const std::optional<XmlParseResult> result =
        fromBytes.ParseBytes(std::string_view(bytes.c_str(), bytes.size()), latin1, info);
    if (info.escapeChar > 0x7F) {
        EXPECT_FALSE(result.has_value()) << in.source;
        return;
    }
    ASSERT_TRUE(result.has_value()) << in.source;
    EXPECT_EQ(static_cast<int>(result->status), static_cast<int>(expected.status)) << in.source;
    EXPECT_EQ(result->errorCode, expected.errorCode) << in.source;
    EXPECT_EQ(Shown(result->Located()), Shown(expected.Located())) << in.source;
    EXPECT_EQ(FirstDifference(Serialise(fromBytes), Serialise(root)), "") << in.source;
    EXPECT_EQ(info.errorOccurred, expectedInfo.errorOccurred) << in.source;
    EXPECT_EQ(Shown(info.errorText), Shown(expectedInfo.errorText)) << in.source;
}

// ParseAscii of the same text as bytes gives what Parse gave (result, tree
// and settings' record), save the end and the error position, which it
// leaves null; for a text with a byte above 127 it gives nothing.
void ExpectSameParseOfBytes(const Input& in, const XmlParseResult& expected, const XmlNode& root,
                            const XmlParseInfo& expectedInfo) {
    bool ascii = false;
    const std::optional<std::string> bytes = AsBytes(in.text, ascii);
    if (!bytes) return;
    ExpectSameParseOfLatin1(in, *bytes, expected, root, expectedInfo);
    XmlParseInfo info;
    Apply(in, info);
    XmlNode fromBytes;
    const std::optional<XmlParseResult> result = fromBytes.ParseAscii(bytes->c_str(), info);
    if (!ascii) {
        EXPECT_FALSE(result.has_value()) << in.source;
        EXPECT_EQ(fromBytes.GetChildCount(), 0) << in.source;
        return;
    }
    ASSERT_TRUE(result.has_value()) << in.source;
    EXPECT_EQ(static_cast<int>(result->status), static_cast<int>(expected.status)) << in.source;
    EXPECT_EQ(result->errorCode, expected.errorCode) << in.source;
    EXPECT_EQ(result->end, nullptr) << in.source;
    EXPECT_EQ(result->offset, expected.offset) << in.source;
    EXPECT_EQ(result->line, expected.line) << in.source;
    EXPECT_EQ(result->column, expected.column) << in.source;
    EXPECT_EQ(Shown(result->Located()), Shown(expected.Located())) << in.source;
    EXPECT_EQ(FirstDifference(Serialise(fromBytes), Serialise(root)), "") << in.source;
    EXPECT_EQ(info.errorOccurred, expectedInfo.errorOccurred) << in.source;
    EXPECT_EQ(info.errorCode, expectedInfo.errorCode) << in.source;
    EXPECT_EQ(info.errorPosition, nullptr) << in.source;
    EXPECT_EQ(Shown(info.errorText), Shown(expectedInfo.errorText)) << in.source;
}

// Parses the input with both parsers (Parse and Load, each on a fresh root
// with fresh settings) and compares everything they give, and ParseAscii
// of the same text as bytes with Parse; in the scan form chosen.
void ExpectSameParseInForm(const Input& in) {
    const char16_t* text = in.text.c_str();
    XmlParseInfo info;
    ref::XmlParseInfo refInfo;
    Apply(in, info);
    Apply(in, refInfo);
    XmlNode root;
    ref::XmlNode refRoot;
    XmlParseResult result = root.Parse(text, info);
    ref::XmlParseResult expected = refRoot.Parse(text, refInfo);

    EXPECT_EQ(static_cast<int>(result.status), static_cast<int>(expected.status)) << in.source;
    EXPECT_EQ(result.errorCode, expected.errorCode) << in.source;
    EXPECT_EQ(OffsetOf(text, result.end), OffsetOf(text, expected.end)) << in.source;
    EXPECT_EQ(result.offset, expected.offset) << in.source;
    EXPECT_EQ(result.line, expected.line) << in.source;
    EXPECT_EQ(result.column, expected.column) << in.source;
    EXPECT_EQ(Shown(result.Located()), Shown(expected.Located())) << in.source;
    EXPECT_EQ(FirstDifference(Serialise(root), Serialise(refRoot)), "") << in.source;

    EXPECT_EQ(info.errorOccurred, refInfo.errorOccurred) << in.source;
    EXPECT_EQ(info.errorCode, refInfo.errorCode) << in.source;
    EXPECT_EQ(OffsetOf(text, info.errorPosition), OffsetOf(text, refInfo.errorPosition))
        << in.source;
    EXPECT_EQ(Shown(info.errorText), Shown(refInfo.errorText)) << in.source;

    ExpectSameParseOfBytes(in, result, root, info);

    XmlParseInfo loadInfo;
    ref::XmlParseInfo refLoadInfo;
    Apply(in, loadInfo);
    Apply(in, refLoadInfo);
    XmlNode loaded;
    ref::XmlNode refLoaded;
    EXPECT_EQ(OffsetOf(text, loaded.Load(text, loadInfo)),
              OffsetOf(text, refLoaded.Load(text, refLoadInfo)))
        << in.source;
    EXPECT_EQ(loadInfo.errorCode, refLoadInfo.errorCode) << in.source;
    EXPECT_EQ(FirstDifference(Serialise(loaded), Serialise(refLoaded)), "") << in.source;
}

// The same in every scan form this build and processor run: the plain
// loops, SSE2 registers, and AVX2 registers where the processor has them.
void ExpectSameParse(const Input& in) {
    for (xmlscan::ScanForm form :
         {xmlscan::ScanForm::Portable, xmlscan::ScanForm::Sse2, xmlscan::ScanForm::Avx2}) {
        if (form > xmlscan::BestScanForm()) continue;
        xmlscan::ChooseScanForm(form);
        SCOPED_TRACE("scan form " + std::to_string(static_cast<int>(form)));
        ExpectSameParseInForm(in);
    }
    xmlscan::ChooseScanForm(xmlscan::BestScanForm());
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The XML files of the fixtures and examples, as the readers widen them.
std::vector<Input> FileInputs() {
    std::vector<Input> inputs;
    for (const char* folder : {HALVORN_TEST_DATA, HALVORN_EXAMPLES}) {
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".qlx" && ext != ".xml")) continue;
            Input in;
            in.source = entry.path().string();
            in.text = TvAnsiToWide(ReadBytes(entry.path()));
            inputs.push_back(std::move(in));
        }
    }
    std::sort(inputs.begin(), inputs.end(),
              [](const Input& a, const Input& b) { return a.source < b.source; });
    return inputs;
}

// The settings chosen by a mode byte, as the fuzz target of the parser
// chooses them.
void ApplyMode(std::uint8_t mode, Input& in) {
    in.trim = mode & 0x01;
    in.decode = !(mode & 0x02);
    in.escape = (mode & 0x04) ? u'\0' : (mode & 0x40) ? u'-' : u'\\';
    in.force = mode & 0x08;
    in.noEntities = mode & 0x10;
}

// The fuzz seeds: the parser's own (a mode byte, then bytes or UTF-16
// pairs) and the exchange reader's (file bytes).
std::vector<Input> SeedInputs() {
    std::vector<Input> inputs;
    for (const auto& entry :
         fs::directory_iterator(std::string(HALVORN_FUZZ_SEEDS) + "/xml_load")) {
        const std::string bytes = ReadBytes(entry.path());
        if (bytes.empty()) continue;
        Input in;
        in.source = entry.path().string();
        const auto mode = static_cast<std::uint8_t>(bytes[0]);
        ApplyMode(mode, in);
        for (std::size_t i = 1; i < bytes.size(); i += (mode & 0x20) ? 2 : 1) {
            if (mode & 0x20) {
                if (i + 1 >= bytes.size()) break;
                in.text.push_back(
                    static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          (static_cast<unsigned char>(bytes[i + 1]) << 8)));
            } else {
                in.text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i])));
            }
        }
        inputs.push_back(std::move(in));
    }
    for (const auto& entry :
         fs::directory_iterator(std::string(HALVORN_FUZZ_SEEDS) + "/read_qlx")) {
        Input in;
        in.source = entry.path().string();
        in.text = TvAnsiToWide(ReadBytes(entry.path()));
        inputs.push_back(std::move(in));
    }
    std::sort(inputs.begin(), inputs.end(),
              [](const Input& a, const Input& b) { return a.source < b.source; });
    return inputs;
}

// Short texts for the corners of the syntax, parsed under every setting.
const char16_t* const kSnippets[] = {
    u"<a b=\"x&amp;y\" c='\\'q' d=r&lt;s e>t&gt;u</a>",
    u"<a>  \t\r\n<b/> x\\<y &quot; </a>",
    u"<a> <!--c-->  <![CDATA[d]]> <?p?>v</a>",
    u"<a><b></c></b>t</a>",
    u"<a b = \" 1 \" c= ' 2 ' >  3  </a >",
    u"<!-- x --><?xml?><r k=v/>",
    u"<r><!-\\-x-\\-></r>",
    u"<r a=\"\\\"/>",
    u"<r>\\</r>",
    u"<r>&amp</r>",
    u"<r>\u00a0\u2003x\u3000</r>",
    u"<r a=\" \u2003\">\u2028</r>",
    u"<r>-x-</r><s/>",
    u"< a=\"1\"><b/></>",
    u"<r><>x</></r>",
    u"<?pi?>x<a/>",
    u"<r\n\ta='1'\r\n/>",
    u"<a>x<b/>y\\<c/></a>",
    u"<a b=\"1\" ",
    u"<a b=",
    u"<r>\U0001F600<e\U0001F600/></r>",
};

std::vector<Input> SnippetInputs() {
    std::vector<Input> inputs;
    for (std::size_t n = 0; n < std::size(kSnippets); ++n) {
        for (unsigned mode = 0; mode < 0x80; ++mode) {
            if (mode & 0x20) continue;  // the text form of the mode byte plays no part here
            Input in;
            in.source = "snippet " + std::to_string(n) + " mode " + std::to_string(mode);
            in.text = kSnippets[n];
            ApplyMode(static_cast<std::uint8_t>(mode), in);
            inputs.push_back(std::move(in));
        }
    }
    return inputs;
}

// Pieces that a mutation inserts: markup, quotes, escapes, entity
// references, blanks and line ends, and characters outside ASCII.
const char16_t* const kPieces[] = {
    u"<",      u">",     u"/",         u"</",   u"/>",      u"=",      u"\"",
    u"'",      u"&amp;", u"&lt;",      u"&",    u";",       u"\\",     u"\\\\",
    u"<!--",   u"-->",   u"<![CDATA[", u"]]>",  u"<?",      u"?>",     u" ",
    u"\t",     u"\r",    u"\n",        u"\r\n", u"\u00e9",  u"\u2003", u"\U0001F600",
    u"\xD800", u"<x>",   u"</x>",      u"<x/>", u"a=\"b\"", u"-",
};

std::u16string Mutate(const std::u16string& text, std::mt19937& random) {
    std::u16string out = text;
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
        const std::size_t at = out.empty() ? 0 : random() % (out.size() + 1);
        const std::size_t length = std::min<std::size_t>(out.size() - at, random() % 16);
        switch (random() % 5) {
        case 0: out.erase(at, length); break;
        case 1: out.insert(at, kPieces[random() % std::size(kPieces)]); break;
        case 2: out.insert(at, out.substr(at, length)); break;
        case 3: out.resize(at); break;
        default:
            if (at < out.size()) out[at] = kPieces[random() % std::size(kPieces)][0];
            break;
        }
    }
    return out;
}

TEST(XmlDifferential, FixturesAndExamples) {
    std::vector<Input> inputs = FileInputs();
    ASSERT_GE(inputs.size(), 20u);
    for (const Input& in : inputs) ExpectSameParse(in);
}

TEST(XmlDifferential, FuzzSeeds) {
    std::vector<Input> inputs = SeedInputs();
    ASSERT_GE(inputs.size(), 10u);
    for (const Input& in : inputs) ExpectSameParse(in);
}

TEST(XmlDifferential, SnippetsUnderEverySetting) {
    for (const Input& in : SnippetInputs()) ExpectSameParse(in);
}

TEST(XmlDifferential, RandomMutations) {
    std::vector<Input> bases = FileInputs();
    for (Input& in : SeedInputs()) bases.push_back(std::move(in));
    for (const char16_t* snippet : kSnippets) {
        Input in;
        in.source = "snippet";
        in.text = snippet;
        bases.push_back(std::move(in));
    }
    std::mt19937 random(20261218);
    for (const Input& base : bases) {
        for (int round = 0; round < 60; ++round) {
            Input in = base;
            in.text = Mutate(base.text, random);
            ApplyMode(static_cast<std::uint8_t>(random() % 0x80 & ~0x20u), in);
            in.source = base.source + " mutation " + std::to_string(round);
            ExpectSameParse(in);
            if (HasFailure()) return;  // one reported case is enough to start from
        }
    }
}

// Start tags of many attributes, long enough to be read many characters at
// a time, in every form an attribute can take: odd names (with markup,
// quotes, characters above one byte), blanks and '=' in every place, both
// quotes or none, values with escapes, references and characters that a
// one-byte view of the text confuses with others, values longer than the
// window, and tags cut off anywhere. Escape characters above one byte too.
std::u16string RandomAttributeTag(std::mt19937& random) {
    static const char16_t* const names[] = {u"Name",    u"a",       u"",        u"x>y", u"q\"r",
                                            u"n\u00ff", u"n\u2030", u"n\u8000", u"/",   u"k\tl"};
    static const char16_t* const blanks[] = {u" ", u"  ", u"\t", u"\n", u"\r\n", u"\v", u"\f"};
    static const char16_t* const equals[] = {u"=", u"=", u"=", u" =", u"= ", u" = ", u"\t="};
    static const char16_t* const pieces[] = {
        u"1200", u"500000.000", u"MH",     u"\\",     u"\\\"",      u"&amp;", u"&",
        u"-",    u"\u00ff",     u"\u2030", u"\u013e", u"\u8022",    u"'",     u">",
        u"/",    u" ",          u"=",      u"\u0022", u"\U0001F600"};
    std::u16string tag = u"<r";
    const int count = static_cast<int>(random() % 12);
    for (int a = 0; a < count; ++a) {
        tag += blanks[random() % (random() % 3 ? 1 : std::size(blanks))];
        tag += names[random() % (random() % 2 ? 2 : std::size(names))];
        if (random() % 8 == 0) continue;  // no value
        tag += equals[random() % std::size(equals)];
        const char16_t quote = u"\"\"\"'x"[random() % 5];
        if (quote != u'x') tag += quote;
        const int length = static_cast<int>(random() % (random() % 6 ? 4 : 40));
        for (int i = 0; i < length; ++i)
            tag += pieces[random() % (random() % 3 ? 3 : std::size(pieces))];
        if (quote != u'x') tag += quote;
    }
    static const char16_t* const closes[] = {u">v</r>", u"/>", u" />", u"/ >", u"></r>", u""};
    tag += closes[random() % std::size(closes)];
    if (random() % 10 == 0) tag.resize(random() % (tag.size() + 1));
    return tag;
}

TEST(XmlDifferential, LongStartTags) {
    std::mt19937 random(20261219);
    const char16_t escapes[] = {u'\\', u'\0', u'-', u'\u00ff', u'\u2030', u'\u8022'};
    for (int round = 0; round < 4000; ++round) {
        Input in;
        in.text = u"<d>";
        const int tags = 1 + static_cast<int>(random() % 4);
        for (int t = 0; t < tags; ++t) in.text += RandomAttributeTag(random);
        in.text += u"</d>";
        ApplyMode(static_cast<std::uint8_t>(random() % 0x80 & ~0x20u), in);
        in.escape = escapes[random() % std::size(escapes)];
        in.source = "long start tags " + std::to_string(round);
        ExpectSameParse(in);
        if (HasFailure()) return;
    }
}

// Both module-wide settings start alike and keep the first error of a
// sequence of parses alike.
TEST(XmlDifferential, DefaultParseInfoBehavesAsBefore) {
    EXPECT_EQ(DefaultParseInfo.trimValues, ref::DefaultParseInfo.trimValues);
    EXPECT_EQ(DefaultParseInfo.decodeEntities, ref::DefaultParseInfo.decodeEntities);
    EXPECT_EQ(DefaultParseInfo.entities == &XmlEntities,
              ref::DefaultParseInfo.entities == &ref::XmlEntities);
    EXPECT_EQ(DefaultParseInfo.escapeChar, ref::DefaultParseInfo.escapeChar);
    EXPECT_EQ(DefaultParseInfo.forceParse, ref::DefaultParseInfo.forceParse);

    XmlParseInfo info = DefaultParseInfo;
    ref::XmlParseInfo refInfo = ref::DefaultParseInfo;
    info.errorOccurred = refInfo.errorOccurred = false;
    info.errorCode = refInfo.errorCode = 0;
    info.errorText.clear();
    refInfo.errorText.clear();
    const std::u16string texts[] = {u"<a/>", u"<a>x", u"<a>\n<b / >", u"<q>x</z>", u"<a b"};
    for (const std::u16string& text : texts) {
        XmlNode root;
        ref::XmlNode refRoot;
        XmlParseResult result = root.Parse(text.c_str(), info);
        ref::XmlParseResult expected = refRoot.Parse(text.c_str(), refInfo);
        EXPECT_EQ(result.errorCode, expected.errorCode);
        EXPECT_EQ(info.errorOccurred, refInfo.errorOccurred);
        EXPECT_EQ(info.errorCode, refInfo.errorCode);
        EXPECT_TRUE(info.errorText == refInfo.errorText);
    }
    EXPECT_EQ(info.errorCode, XmlErrorSelfClosing);
}

}  // namespace
