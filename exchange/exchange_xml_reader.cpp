#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "exchange/encoded_xml_text.h"
#include "exchange/exchange_number.h"
#include "exchange/exchange_reader.h"
#include "exchange/exchange_reader_internal.h"
#include "exchange/given_number.h"
#include "host/files.h"
#include "shell/format.h"
#include "shell/host_file.h"
#include "shell/message_catalog.h"
#include "shell/message_ids.h"
#include "xml/ascii_case.h"
#include "xml/xml_file_text.h"

namespace {

// Element names of the exchange file are compared without regard to case.
bool SameNameIgnoringCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

// The first child with the name, located by the cursor, which passes over
// the children before it.
const XmlNode* FirstChildNamed(const XmlNode& node, std::u16string_view name,
                               XmlLineCursor& cursor) {
    for (const XmlNode* child : node.GetChildren()) {
        if (SameNameIgnoringCase(child->Name(), name)) {
            cursor.Locate(*child);
            return child;
        }
        cursor.Pass(*child);
    }
    return nullptr;
}

std::u16string AttributeOrEmpty(const XmlNode& node, std::u16string_view name) {
    std::optional<std::u16string_view> value = node.GetAttributeValue(name);
    return value ? std::u16string(*value) : std::u16string();
}

// The number of the attribute, 0 when it is absent; given tells whether
// it is present and holds a number.
double NumberAttribute(const XmlNode& node, std::u16string_view name, bool& given) {
    double number = 0;
    std::optional<std::u16string_view> value = node.GetAttributeValue(name);
    given = value && ReadGivenNumber(*value, number);
    return number;
}

// Links one end of the pipe to the structure the manhole element names,
// creating the structure when it is new.
// An end without a Name attribute gets a generated name: "NoName_<n>"
// upstream, the catalog's downstream name base followed by <n> downstream.
void ReadManhole(const XmlNode& manhole, bool upstream, double invert, bool invertGiven, int line,
                 QlStruct*& end, QlStructArray& structs, std::vector<QlClash>* repeated) {
    QlStruct candidate;
    if (XmlAttribute nameAttribute = manhole.GetAttribute(u"Name"))
        candidate.name = nameAttribute.value;
    else
        candidate.name = structs.UnusedName(upstream ? std::u16string(u"NoName_")
                                                     : msgText(kMsgDownstreamNameBase));
    candidate.diameter = NumberAttribute(manhole, u"Diameter", candidate.given.diameter);
    candidate.width = 0;  // the format knows cylindrical structures only
    candidate.given.width = true;
    candidate.easting = NumberAttribute(manhole, u"Easting", candidate.given.easting);
    candidate.northing = NumberAttribute(manhole, u"Northing", candidate.given.northing);
    candidate.coverLevel = NumberAttribute(manhole, u"CoverLevel", candidate.given.coverLevel);
    candidate.line = line;
    end = structs.ReachOrAdd(std::move(candidate), invert, invertGiven, repeated);
}

ExchangeReadResult Failed(ExchangeReadStatus status, std::u16string description) {
    ExchangeReadResult result;
    result.status = status;
    result.description = std::move(description);
    return result;
}

// The file's bytes, to be read as text in the ANSI code page, one character
// per byte, with no regard to a byte-order mark or an encoding declaration.
// The file is closed once they are read. False with the reason in result.
bool ReadFileBytes(const std::u16string& path, HostFileContent& content,
                   ExchangeReadResult& result) {
    {
        HostFile file(path, TvFileMode::ReadBinary);
        if (!file.ReadAll(kMaxExchangeFileBytes, content)) {
            result = Failed(ExchangeReadStatus::FileError, file.ErrorText());
            result.fileError = file.Error();
            return false;
        }
    }
    // The parser reads up to the first NUL.
    if (XmlFileText::IsEmpty(content.View())) {
        result = Failed(ExchangeReadStatus::EmptyFile, u"The file holds no text.");
        return false;
    }
    return true;
}

ExchangeReadResult MissingChild(const XmlNode& parent, const char16_t* name) {
    return Failed(
        ExchangeReadStatus::MissingElement,
        u"No <" + std::u16string(name) + u"> element in <" + std::u16string(parent.Name()) + u">.");
}

// Descends from the root through the first Site, Networks, Network and
// Pipes; takes the network's name and prefix on the way, then reads every
// child of Pipes as a pipe.
// The chosen Network child, located by the cursor; every Network child's
// name goes to the model's list. Null when the choice names none.
const XmlNode* ChosenNetwork(const XmlNode& networks, const ExchangeNetworkChoice& choice,
                             XmlLineCursor& cursor, ExchangeModel& model) {
    const XmlNode* chosen = nullptr;
    for (const XmlNode* child : networks.GetChildren()) {
        if (!SameNameIgnoringCase(child->Name(), u"Network")) continue;
        const int index = static_cast<int>(model.networkNames.size());
        model.networkNames.push_back(AttributeOrEmpty(*child, u"Name"));
        const bool wanted =
            choice.byName ? model.networkNames.back() == choice.name : index == choice.index;
        if (!chosen && wanted) {
            chosen = child;
            model.networkIndex = index;
        }
    }
    if (!chosen) return nullptr;
    for (const XmlNode* child : networks.GetChildren()) {
        if (child == chosen) {
            cursor.Locate(*child);
            break;
        }
        cursor.Pass(*child);
    }
    return chosen;
}

ExchangeReadResult ReadNetwork(const XmlNode& root, XmlLineCursor& cursor, ExchangeModel& model,
                               const ExchangeNetworkChoice& choice) {
    if (!SameNameIgnoringCase(root.Name(), u"Quenlow"))
        return Failed(
            ExchangeReadStatus::NotExchangeFile,
            u"The root element is <" + std::u16string(root.Name()) + u">, not <Quenlow>.");
    cursor.Locate(root);
    const XmlNode* site = FirstChildNamed(root, u"Site", cursor);
    if (!site) return MissingChild(root, u"Site");
    const XmlNode* networks = FirstChildNamed(*site, u"Networks", cursor);
    if (!networks) return MissingChild(*site, u"Networks");
    const XmlNode* network = ChosenNetwork(*networks, choice, cursor, model);
    if (!network) return MissingChild(*networks, u"Network");
    model.networkName = AttributeOrEmpty(*network, u"Name");
    model.pipePrefix = AttributeOrEmpty(*network, u"PipePrefix");
    const XmlNode* pipes = FirstChildNamed(*network, u"Pipes", cursor);
    if (!pipes) return MissingChild(*network, u"Pipes");
    ExchangeReadResult result;
    // A pipe's ends name about one structure of their own each.
    model.structs.Reserve(static_cast<std::size_t>(pipes->GetChildCount()) + 1);
    for (const XmlNode* element : pipes->GetChildren()) {
        // A comment or CDATA section among the pipes is no pipe record.
        if (element->Kind() != XmlNodeKind::Element) continue;
        auto pipe = std::make_unique<QlPipe>();
        ReadXmlPipe(*pipe, *element, model.structs, &cursor, &model.repeatedStructs);
        model.pipes.Add(std::move(pipe));
        ++result.pipeCount;
    }
    return result;
}

}  // namespace

// A pipe number without a '.' is written with three decimals. One with a
// single '.' and one or two characters after it is padded to three by
// appending "00" or "0"; any other value stays as it is. The name is built
// from the trimmed value, so blanks around a number never end up inside a
// name (" 2.5 " gives 2.500, not " 2.5 00").
std::u16string NormalisedPipeNumber(const std::u16string& value) {
    if (value.find(u'.') == std::u16string::npos) return FormatText(u"%.3f", {ReadNumber(value)});
    const std::u16string trimmed = TrimSpace(value);
    std::vector<std::u16string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t dot = trimmed.find(u'.', start);
        parts.push_back(TrimSpace(std::u16string_view(trimmed).substr(start, dot - start)));
        if (dot == std::u16string::npos) break;
        start = dot + 1;
    }
    if (parts.size() == 2 && parts[1].size() == 1) return trimmed + u"00";
    if (parts.size() == 2 && parts[1].size() == 2) return trimmed + u"0";
    return trimmed;
}

void ReadXmlPipe(QlPipe& pipe, const XmlNode& element, QlStructArray& structs,
                 XmlLineCursor* cursor, std::vector<QlClash>* repeated) {
    pipe.line = cursor ? cursor->Locate(element) : 0;
    if (std::optional<std::u16string_view> number = element.GetAttributeValue(u"PipeNumber")) {
        pipe.name = NormalisedPipeNumber(std::u16string(*number));
        pipe.given.name = true;
    }
    if (std::optional<std::u16string_view> usil = element.GetAttributeValue(u"USIL"))
        pipe.given.usInvert = ReadGivenNumber(*usil, pipe.usInvert);
    if (std::optional<std::u16string_view> fall = element.GetAttributeValue(u"Fall")) {
        double number = 0;
        const bool fallGiven = ReadGivenNumber(*fall, number);
        pipe.given.fall = fallGiven;
        pipe.dsInvert = pipe.usInvert - number;
        pipe.given.dsInvert = fallGiven && pipe.given.usInvert && std::isfinite(pipe.dsInvert);
    }
    pipe.shapeCode = 0;
    if (std::optional<std::u16string_view> diameter = element.GetAttributeValue(u"Diameter"))
        pipe.given.diameter = ReadGivenNumber(*diameter, pipe.diameter);
    pipe.height = 0;

    for (const XmlNode* child : element.GetChildren()) {
        const bool upstream = SameNameIgnoringCase(child->Name(), u"USManhole");
        if (!upstream && !SameNameIgnoringCase(child->Name(), u"DSManhole")) {
            if (cursor) cursor->Pass(*child);
            continue;
        }
        const int line = cursor ? cursor->Locate(*child) : 0;
        if (cursor) cursor->PassDescendants(*child);
        if (upstream)
            ReadManhole(*child, true, pipe.usInvert, pipe.given.usInvert, line, pipe.usStruct,
                        structs, repeated);
        else
            ReadManhole(*child, false, pipe.dsInvert, pipe.given.dsInvert, line, pipe.dsStruct,
                        structs, repeated);
    }
}

ExchangeReadResult ReadXmlExchangeFile(const std::u16string& path, ExchangeModel& model,
                                       const ExchangeNetworkChoice& choice) {
    ExchangeReadResult result;
    HostFileContent content;
    if (!ReadFileBytes(path, content, result)) return result;
    XmlNode root;
    EncodedXmlText text;
    XmlDecoding decoding;
    XmlParseResult parse = text.Parse(content.View(), XmlUndeclaredEncoding::Ansi, false, root,
                                      DefaultParseInfo, decoding);
    if (!decoding.known) {
        result = Failed(ExchangeReadStatus::UnknownEncoding,
                        u"The encoding " + decoding.encoding.name + u" cannot be read.");
        result.encoding = decoding.encoding.name;
        return result;
    }
    // A text that breaks off or holds an error is read as far as the parser
    // built the tree; the break is what the result reports.
    XmlLineCursor cursor = text.Cursor();
    result = ReadNetwork(root, cursor, model, choice);
    NoteXmlParse(result, parse, decoding);
    return result;
}

void NoteXmlParse(ExchangeReadResult& result, const XmlParseResult& parse,
                  const XmlDecoding& decoding) {
    if (!parse) {
        result.status = ExchangeReadStatus::XmlError;
        result.line = parse.line;
        result.column = parse.column;
        result.description = parse.Description();
    }
    result.encoding = decoding.encoding.name;
    result.encodingFallback = decoding.fellBack;
}
