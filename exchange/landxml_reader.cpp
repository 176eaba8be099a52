// The LandXML reader: one PipeNetwork of a LandXML 1.0, 1.1 or 1.2 file
// into the exchange model, with every length in metres and every size in
// millimetres. Element names are compared by their local part (any
// namespace prefix, or none), case-sensitively as XML names are.
#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "exchange/encoded_xml_text.h"
#include "exchange/exchange_reader.h"
#include "exchange/exchange_reader_internal.h"
#include "exchange/given_number.h"
#include "exchange/landxml_units.h"
#include "exchange/xml_references.h"
#include "shell/host_file.h"

namespace {

std::u16string_view LocalName(std::u16string_view name) {
    const std::size_t colon = name.find(u':');
    return colon == std::u16string_view::npos ? name : name.substr(colon + 1);
}

bool Is(const XmlNode& node, std::u16string_view local) {
    return node.Kind() == XmlNodeKind::Element && LocalName(node.Name()) == local;
}

// The attribute's value with its references decoded: a view of the tree
// when it holds none, else the decoded text kept in scratch.
std::optional<std::u16string_view> AttributeView(const XmlNode& node, std::u16string_view name,
                                                 std::u16string& scratch) {
    std::optional<std::u16string_view> value = node.GetAttributeValue(name);
    if (!value || value->find(u'&') == std::u16string_view::npos) return value;
    scratch = DecodeXmlReferences(*value);
    return std::u16string_view(scratch);
}

std::u16string AttributeOrEmpty(const XmlNode& node, std::u16string_view name) {
    std::u16string scratch;
    return std::u16string(AttributeView(node, name, scratch).value_or(std::u16string_view()));
}

// The attribute's number times factor; false when it holds no finite number.
bool Number(const XmlNode& node, std::u16string_view name, double factor, double& value) {
    std::u16string scratch;
    std::optional<std::u16string_view> text = AttributeView(node, name, scratch);
    double number = 0;
    if (!text || !ReadGivenNumber(*text, number)) return false;
    value = number * factor;
    return std::isfinite(value);
}

const XmlNode* FirstChild(const XmlNode& node, std::u16string_view local) {
    for (const XmlNode* child : node.GetChildren())
        if (Is(*child, local)) return child;
    return nullptr;
}

// Attribute values as views: of the tree while it lives, or of a decoded
// copy kept here for values that held references.
class ValueStore {
public:
    std::u16string_view Value(const XmlNode& node, std::u16string_view name) {
        std::optional<std::u16string_view> value = node.GetAttributeValue(name);
        if (!value) return {};
        if (value->find(u'&') == std::u16string_view::npos) return *value;
        decoded_.push_back(DecodeXmlReferences(*value));
        return decoded_.back();
    }

private:
    std::deque<std::u16string> decoded_;
};

// One Invert of a structure.
struct LandInvert {
    double elev = 0;
    bool given = false;
    std::u16string_view flowDir;
    std::u16string_view refPipe;
    int line = 0;
};

// A structure as read, with what the pipes need of it.
struct LandStruct {
    QlStruct* record = nullptr;
    std::span<const LandInvert> inverts;  // in the network's list of all inverts
    double sump = 0;
    bool sumpGiven = false;
};

// The elements of the chosen network with the lines they start at, in
// document order.
struct LocatedNode {
    const XmlNode* node;
    int line;
    std::size_t firstInvert = 0;  // for a structure: its inverts in NetworkNodes::inverts
    std::size_t invertCount = 0;
};

struct NetworkNodes {
    std::vector<LocatedNode> structs;
    std::vector<LocatedNode> pipes;
    std::vector<LocatedNode> inverts;  // of every structure, in order
    const XmlNode* structUnits = nullptr;
    const XmlNode* pipeUnits = nullptr;
};

// Walks the network's children in document order, locating every Struct,
// its Inverts, and every Pipe by line.
void LocateNetwork(const XmlNode& network, XmlLineCursor& cursor, NetworkNodes& nodes) {
    for (const XmlNode* group : network.GetChildren()) {
        const bool structs = Is(*group, u"Structs");
        const bool pipes = Is(*group, u"Pipes");
        if (!structs && !pipes) {
            cursor.Pass(*group);
            continue;
        }
        cursor.Locate(*group);
        for (const XmlNode* item : group->GetChildren()) {
            if (Is(*item, u"Units")) {
                (structs ? nodes.structUnits : nodes.pipeUnits) = item;
                cursor.Pass(*item);
                continue;
            }
            if (!Is(*item, structs ? u"Struct" : u"Pipe")) {
                cursor.Pass(*item);
                continue;
            }
            const int line = cursor.Locate(*item);
            if (pipes) {
                nodes.pipes.push_back({item, line});
                cursor.PassDescendants(*item);
                continue;
            }
            LocatedNode located{item, line, nodes.inverts.size(), 0};
            for (const XmlNode* part : item->GetChildren()) {
                if (Is(*part, u"Invert")) {
                    nodes.inverts.push_back({part, cursor.Locate(*part)});
                    cursor.PassDescendants(*part);
                } else {
                    cursor.Pass(*part);
                }
            }
            located.invertCount = nodes.inverts.size() - located.firstInvert;
            nodes.structs.push_back(located);
        }
    }
}

// "northing easting [elevation]": false when the first two are not numbers.
bool ReadCenter(const XmlNode& center, double factor, double& northing, double& easting) {
    const std::u16string text = DecodeXmlReferences(center.Value());
    std::size_t at = 0;
    double values[2] = {0, 0};
    for (double& value : values) {
        while (at < text.size() && (text[at] == u' ' || text[at] == u'\t' || text[at] == u'\r' ||
                                    text[at] == u'\n' || text[at] == u','))
            ++at;
        const std::size_t end = text.find_first_of(u" \t\r\n,", at);
        const std::u16string_view token = std::u16string_view(text).substr(
            at, end == std::u16string::npos ? text.size() - at : end - at);
        if (token.empty() || !ReadGivenNumber(token, value)) return false;
        value *= factor;
        if (!std::isfinite(value)) return false;
        at = end == std::u16string::npos ? text.size() : end;
    }
    northing = values[0];
    easting = values[1];
    return true;
}

// Sizes are held in millimetres.
constexpr double kMillimetres = 1000;

void ReadStructShape(const XmlNode& element, const LandXmlUnits& units, QlStruct& s) {
    for (const XmlNode* child : element.GetChildren()) {
        if (Is(*child, u"CircStruct")) {
            s.given.diameter =
                Number(*child, u"diameter", units.diameter * kMillimetres, s.diameter);
            s.width = 0;
            s.given.width = true;
            return;
        }
        if (Is(*child, u"RectStruct")) {
            s.given.diameter = Number(*child, u"length", units.width * kMillimetres, s.diameter);
            s.given.width = Number(*child, u"width", units.width * kMillimetres, s.width);
            return;
        }
        // InletStruct, OutletStruct and Connection give no inner size.
    }
}

void ReadStructs(const NetworkNodes& nodes, const LandXmlUnits& units, ExchangeModel& model,
                 ValueStore& values, std::vector<LandInvert>& allInverts,
                 std::unordered_map<std::u16string_view, LandStruct>& byName) {
    allInverts.clear();
    allInverts.reserve(nodes.inverts.size());
    for (std::size_t i = 0; i < nodes.structs.size(); ++i) {
        const XmlNode& element = *nodes.structs[i].node;
        const std::u16string_view name = values.Value(element, u"name");
        const auto [slot, added] = byName.try_emplace(name);
        if (!added) {
            model.readNotes.push_back({QlReadNoteKind::DuplicateStructure, std::u16string(name),
                                       nodes.structs[i].line, std::u16string()});
            continue;
        }
        auto s = std::make_unique<QlStruct>();
        s->name = name;
        s->line = nodes.structs[i].line;
        if (const XmlNode* center = FirstChild(element, u"Center")) {
            const bool given = ReadCenter(*center, units.linear, s->northing, s->easting);
            s->given.northing = s->given.easting = given;
            if (!given) s->northing = s->easting = 0;
        }
        s->given.coverLevel = Number(element, u"elevRim", units.elevation, s->coverLevel);
        ReadStructShape(element, units, *s);
        LandStruct& land = slot->second;
        land.sumpGiven = Number(element, u"elevSump", units.elevation, land.sump);
        const std::size_t first = allInverts.size();
        const LocatedNode& at = nodes.structs[i];
        for (std::size_t k = at.firstInvert; k < at.firstInvert + at.invertCount; ++k) {
            const LocatedNode& invert = nodes.inverts[k];
            LandInvert read;
            read.given = Number(*invert.node, u"elev", units.elevation, read.elev);
            read.flowDir = values.Value(*invert.node, u"flowDir");
            read.refPipe = values.Value(*invert.node, u"refPipe");
            read.line = invert.line;
            allInverts.push_back(read);
        }
        land.inverts =
            std::span<const LandInvert>(allInverts.data() + first, allInverts.size() - first);
        land.record = model.structs.Add(std::move(s));
    }
}

const LandInvert* InvertFor(const LandStruct& s, std::u16string_view pipe) {
    for (const LandInvert& invert : s.inverts)
        if (invert.refPipe == pipe) return &invert;
    return nullptr;
}

// The invert of the pipe at one of its structures: the structure's Invert
// for the pipe; else its only Invert, else its sump (derived is then set).
bool EndInvert(const LandStruct& s, const LandInvert* own, double& invert, bool& derived) {
    derived = false;
    if (own && own->given) {
        invert = own->elev;
        return true;
    }
    if (s.inverts.size() == 1 && s.inverts[0].given) {
        invert = s.inverts[0].elev;
        derived = true;
        return true;
    }
    if (s.sumpGiven) {
        invert = s.sump;
        derived = true;
        return true;
    }
    return false;
}

// The structure as a pipe end reaches it: its invert level becomes the
// lowest invert given at it (as QlStructArray::ReachEnd keeps it).
QlStruct* Reach(QlStruct& s, double invert, bool given) {
    if (given && (!s.given.invertLevel || invert < s.invertLevel)) {
        s.invertLevel = invert;
        s.given.invertLevel = true;
    }
    return &s;
}

// The section of a pipe: its shape code and inner size in millimetres.
// False when the pipe has no section element.
bool ReadSection(const XmlNode& element, const LandXmlUnits& units, QlPipe& pipe,
                 std::u16string& mappedFrom) {
    const double diameterFactor = units.diameter * kMillimetres;
    const double widthFactor = units.width * kMillimetres;
    const double heightFactor = units.height * kMillimetres;
    for (const XmlNode* child : element.GetChildren()) {
        if (child->Kind() != XmlNodeKind::Element) continue;
        const std::u16string_view name = LocalName(child->Name());
        if (name == u"CircPipe") {
            pipe.shapeCode = 0;
            pipe.given.diameter = Number(*child, u"diameter", diameterFactor, pipe.diameter);
            pipe.height = 0;
            return true;
        }
        const std::u16string_view widthName = name == u"RectPipe"  ? u"width"
                                              : name == u"Channel" ? u"widthBottom"
                                              : name == u"EggPipe" || name == u"ElliPipe" ? u"span"
                                                                                          : u"";
        if (widthName.empty()) continue;
        double height = 0;
        const bool widthGiven = Number(*child, widthName, widthFactor, pipe.diameter);
        const bool heightGiven = Number(*child, u"height", heightFactor, height);
        pipe.given.diameter = widthGiven && heightGiven;
        pipe.height = height;
        // A rectangle takes the shape code of its height where the table has
        // it, and the first rectangular code otherwise; the height is kept.
        pipe.shapeCode = ShapeHeightTable[0].shapeCode;
        for (const ShapeHeightRow& row : ShapeHeightTable)
            if (row.height == height) pipe.shapeCode = row.shapeCode;
        if (name != u"RectPipe") mappedFrom = std::u16string(name);
        return true;
    }
    return false;
}

void ReadPipes(const NetworkNodes& nodes, const LandXmlUnits& units, ExchangeModel& model,
               ValueStore& values, std::unordered_map<std::u16string_view, LandStruct>& structs) {
    std::unordered_set<std::u16string_view> names;
    names.reserve(nodes.pipes.size());
    for (const LocatedNode& located : nodes.pipes) {
        const XmlNode& element = *located.node;
        auto pipe = std::make_unique<QlPipe>();
        const std::u16string_view name = values.Value(element, u"name");
        pipe->name = name;
        pipe->given.name = !pipe->name.empty();
        pipe->line = located.line;
        auto note = [&](QlReadNoteKind kind, std::u16string detail) {
            model.readNotes.push_back({kind, pipe->name, pipe->line, std::move(detail)});
        };
        if (!names.insert(name).second) {
            note(QlReadNoteKind::DuplicatePipe, {});
            continue;
        }
        const std::u16string_view start = values.Value(element, u"refStart");
        const std::u16string_view end = values.Value(element, u"refEnd");
        auto startIt = structs.find(start);
        auto endIt = structs.find(end);
        if (startIt == structs.end() || endIt == structs.end()) {
            note(QlReadNoteKind::DanglingStructure,
                 std::u16string(startIt == structs.end() ? start : end));
            continue;
        }
        if (start == end) {
            note(QlReadNoteKind::SelfLoop, std::u16string(start));
            continue;
        }
        std::u16string mappedFrom;
        if (!ReadSection(element, units, *pipe, mappedFrom)) {
            note(QlReadNoteKind::NoSection, {});
            continue;
        }
        if (!mappedFrom.empty()) note(QlReadNoteKind::ShapeMapped, mappedFrom);
        if (FirstChild(element, u"Center")) note(QlReadNoteKind::CurvedPipe, {});
        const LandInvert* atStart = InvertFor(startIt->second, pipe->name);
        const LandInvert* atEnd = InvertFor(endIt->second, pipe->name);
        // flowDir tells which end is upstream; without it the start is.
        const bool reversed =
            (atStart && atStart->flowDir == u"in") || (atEnd && atEnd->flowDir == u"out");
        const LandStruct& upstream = reversed ? endIt->second : startIt->second;
        const LandStruct& downstream = reversed ? startIt->second : endIt->second;
        bool derived = false;
        pipe->given.usInvert =
            EndInvert(upstream, reversed ? atEnd : atStart, pipe->usInvert, derived);
        if (derived) note(QlReadNoteKind::DerivedInvert, upstream.record->name);
        pipe->given.dsInvert =
            EndInvert(downstream, reversed ? atStart : atEnd, pipe->dsInvert, derived);
        if (derived) note(QlReadNoteKind::DerivedInvert, downstream.record->name);
        pipe->usStruct = Reach(*upstream.record, pipe->usInvert, pipe->given.usInvert);
        pipe->dsStruct = Reach(*downstream.record, pipe->dsInvert, pipe->given.dsInvert);
        model.pipes.Add(std::move(pipe));
    }
    // Inverts that name no pipe of the network are reported; a sump stands
    // in as the bottom of a structure that no pipe end gives an invert.
    for (const LocatedNode& located : nodes.structs) {
        auto it = structs.find(AttributeOrEmpty(*located.node, u"name"));
        if (it == structs.end() || it->second.record->line != located.line) continue;
        LandStruct& s = it->second;
        for (const LandInvert& invert : s.inverts)
            if (!names.count(invert.refPipe))
                model.readNotes.push_back({QlReadNoteKind::DanglingInvert, s.record->name,
                                           invert.line, std::u16string(invert.refPipe)});
        if (!s.record->given.invertLevel && s.sumpGiven) {
            s.record->invertLevel = s.sump;
            s.record->given.invertLevel = true;
        }
    }
}

// The PipeNetwork elements of the file, in document order.
std::vector<const XmlNode*> Networks(const XmlNode& root) {
    std::vector<const XmlNode*> networks;
    for (const XmlNode* group : root.GetChildren())
        if (Is(*group, u"PipeNetworks"))
            for (const XmlNode* network : group->GetChildren())
                if (Is(*network, u"PipeNetwork")) networks.push_back(network);
    return networks;
}

// The pipe-name prefix that our own export keeps in a Feature of the network.
std::u16string PipePrefix(const XmlNode& network) {
    for (const XmlNode* feature : network.GetChildren()) {
        if (!Is(*feature, u"Feature")) continue;
        for (const XmlNode* property : feature->GetChildren())
            if (Is(*property, u"Property") &&
                AttributeOrEmpty(*property, u"label") == u"pipePrefix")
                return AttributeOrEmpty(*property, u"value");
    }
    return {};
}

ExchangeReadResult Failed(ExchangeReadStatus status, std::u16string description) {
    ExchangeReadResult result;
    result.status = status;
    result.description = std::move(description);
    return result;
}

// Reads the chosen network of the parsed tree into the model.
ExchangeReadResult ReadTree(const XmlNode& root, XmlLineCursor& cursor, ExchangeModel& model,
                            const ExchangeNetworkChoice& choice) {
    if (!Is(root, u"LandXML"))
        return Failed(ExchangeReadStatus::NotExchangeFile, u"The root element is not <LandXML>.");
    const std::vector<const XmlNode*> networks = Networks(root);
    const XmlNode* chosen = nullptr;
    for (std::size_t i = 0; i < networks.size(); ++i) {
        model.networkNames.push_back(AttributeOrEmpty(*networks[i], u"name"));
        const bool wanted = choice.byName ? model.networkNames.back() == choice.name
                                          : static_cast<int>(i) == choice.index;
        if (wanted && !chosen) {
            chosen = networks[i];
            model.networkIndex = static_cast<int>(i);
        }
    }
    if (!chosen)
        return Failed(ExchangeReadStatus::NoNetwork, u"The file holds no such pipe network.");
    LandXmlUnits units;
    if (const XmlNode* rootUnits = FirstChild(root, u"Units"))
        units = ReadLandXmlUnits(*rootUnits, units);
    model.networkName = AttributeOrEmpty(*chosen, u"name");
    model.pipePrefix = PipePrefix(*chosen);

    // Walk to the network in document order so that the cursor gives lines.
    cursor.Locate(root);
    for (const XmlNode* group : root.GetChildren()) {
        if (!Is(*group, u"PipeNetworks")) {
            cursor.Pass(*group);
            continue;
        }
        cursor.Locate(*group);
        bool done = false;
        for (const XmlNode* network : group->GetChildren()) {
            if (network != chosen) {
                cursor.Pass(*network);
                continue;
            }
            cursor.Locate(*network);
            done = true;
            break;
        }
        if (done) break;
    }
    NetworkNodes nodes;
    LocateNetwork(*chosen, cursor, nodes);
    const LandXmlUnits structUnits =
        nodes.structUnits ? ReadLandXmlUnits(*nodes.structUnits, units) : units;
    const LandXmlUnits pipeUnits =
        nodes.pipeUnits ? ReadLandXmlUnits(*nodes.pipeUnits, units) : units;
    if (!structUnits.declared || !pipeUnits.declared) model.unitsNote = QlUnitsNote::NoUnits;
    std::vector<std::u16string> unknownUnits = structUnits.unknown;
    for (const std::u16string& unit : pipeUnits.unknown)
        if (std::find(unknownUnits.begin(), unknownUnits.end(), unit) == unknownUnits.end())
            unknownUnits.push_back(unit);
    for (const std::u16string& unit : unknownUnits)
        model.readNotes.push_back({QlReadNoteKind::UnknownUnit, unit, 0, std::u16string()});
    std::unordered_map<std::u16string_view, LandStruct> structs;
    structs.reserve(nodes.structs.size());
    ValueStore values;
    std::vector<LandInvert> inverts;
    ReadStructs(nodes, structUnits, model, values, inverts, structs);
    ReadPipes(nodes, pipeUnits, model, values, structs);
    ExchangeReadResult result;
    result.pipeCount = model.pipes.GetCount();
    return result;
}

}  // namespace

ExchangeReadResult ReadLandXmlFile(const std::u16string& path, ExchangeModel& model,
                                   const ExchangeNetworkChoice& choice) {
    HostFileContent content;
    {
        HostFile file(path, TvFileMode::ReadBinary);
        if (!file.ReadAll(kMaxExchangeFileBytes, content)) {
            ExchangeReadResult result = Failed(ExchangeReadStatus::FileError, file.ErrorText());
            result.fileError = file.Error();
            return result;
        }
    }
    if (XmlFileText::IsEmpty(content.View()))
        return Failed(ExchangeReadStatus::EmptyFile, u"The file holds no text.");
    // Standard XML: references are decoded by the reader (xml_references.h),
    // a backslash is an ordinary character, and entity declarations are
    // refused, never expanded.
    XmlParseInfo info;
    info.decodeEntities = false;
    info.escapeChar = 0;
    XmlNode root;
    EncodedXmlText text;
    XmlDecoding decoding;
    const XmlParseResult parse =
        text.Parse(content.View(), XmlUndeclaredEncoding::Utf8, true, root, info, decoding);
    ExchangeReadResult result;
    if (!decoding.known) {
        result = Failed(ExchangeReadStatus::UnknownEncoding,
                        u"The encoding " + decoding.encoding.name + u" cannot be read.");
        result.encoding = decoding.encoding.name;
        return result;
    }
    if (decoding.entities)
        return Failed(ExchangeReadStatus::EntityDeclarations,
                      u"The document type declaration declares entities.");
    XmlLineCursor cursor = text.Cursor();
    result = ReadTree(root, cursor, model, choice);
    // A refusal of what the tree holds stands before a break of the text.
    if (result.status == ExchangeReadStatus::Ok) NoteXmlParse(result, parse, decoding);
    else {
        result.encoding = decoding.encoding.name;
        result.encodingFallback = decoding.fellBack;
    }
    return result;
}
