#include "exchange/xml_document.h"

#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "exchange/ascii_case.h"
#include "exchange/xml_arena.h"
#include "exchange/xml_scan.h"
#include "shell/format.h"

using xmlscan::IsSkipSpace;
using xmlscan::IsWideSpace;
using xmlscan::Needles;
using xmlscan::SkipSpace;

// Each length must match its reference, semicolon included, since DecodeEntities compares and
// skips by it.
const XmlEntityTable XmlEntities{{{
    {u'&', u"&amp;", 5},
    {u'"', u"&quot;", 6},
    {u'\'', u"&apos;", 6},
    {u'<', u"&lt;", 4},
    {u'>', u"&gt;", 4},
}}};

XmlParseInfo DefaultParseInfo;

std::u16string XmlEntityTable::DecodeEntities(std::u16string_view text) const
{
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const XmlEntity* hit = nullptr;
        for (const XmlEntity& row : rows) {
            std::u16string_view reference(row.reference, static_cast<std::size_t>(row.referenceLength));
            if (text.substr(i, reference.size()) == reference) {
                hit = &row;
                break;
            }
        }
        if (hit) {
            out.push_back(hit->character);
            i += static_cast<std::size_t>(hit->referenceLength);
        } else {
            out.push_back(text[i]);
            ++i;
        }
    }
    return out;
}

// An attribute as a tree keeps it: offsets in characters from the node's
// attribute base (the start of its tag name in the text), or, with
// kDecoded set, from the end of the node's attribute list, where values
// that had to be decoded follow the list.
struct XmlNode::Attribute {
    std::uint32_t nameOffset;
    std::uint32_t nameLength;
    std::uint32_t valueOffset;
    std::uint32_t valueLength;

    static constexpr std::uint32_t kDecoded = std::uint32_t(1) << 31;
};

// What the root owns: the memory of its tree, its own name and value, and
// the lists that a node in a tree keeps in place.
struct XmlNode::Tree {
    XmlArena arena;
    std::u16string name;
    std::u16string value;
    const char16_t* attributeBase = nullptr;
    const Attribute* attributes = nullptr;
    XmlNode* const* children = nullptr;
};

namespace {

bool IsBlank(std::u16string_view text)
{
    for (char16_t c : text)
        if (!IsWideSpace(c))
            return false;
    return true;
}

bool StartsWith(const char16_t* p, std::u16string_view marker)
{
    for (char16_t m : marker) {
        if (*p != m)
            return false;
        ++p;
    }
    return true;
}

bool StartsWithIgnoringCase(const char16_t* p, std::u16string_view marker)
{
    for (char16_t m : marker) {
        if (*p == 0 || AsciiLower(*p) != AsciiLower(m))
            return false;
        ++p;
    }
    return true;
}

// Copies [first, last) into target: trimmed if asked, escape characters
// dropped (the character after one is copied as it is). An empty range
// leaves the target unchanged. The careful copy, for ranges that hold an
// escape character or an entity reference.
void SetString(const char16_t* first, const char16_t* last, std::u16string& target, bool trim, char16_t escapeChar)
{
    if (trim) {
        while (first < last && IsWideSpace(*first))
            ++first;
        while (last - 1 > first && IsWideSpace(last[-1]))
            --last;
    }
    if (first >= last)
        return;
    if (escapeChar == 0) {
        target.assign(first, last);
        return;
    }
    std::u16string out;
    out.reserve(static_cast<std::size_t>(last - first));
    for (const char16_t* p = first; p < last && *p; ++p) {
        if (*p == escapeChar) {
            ++p;
            if (p >= last || *p == 0)
                break;
        }
        out.push_back(*p);
    }
    target = std::move(out);
}

void DecodeInto(std::u16string& target, const XmlParseInfo& info)
{
    // Every reference starts with '&': text without one decodes to itself.
    if (info.decodeEntities && info.entities && target.find(u'&') != std::u16string::npos)
        target = info.entities->DecodeEntities(target);
}

// The range trimmed of wide whitespace as SetString trims it.
void Trim(const char16_t*& first, const char16_t*& last)
{
    while (first < last && IsWideSpace(*first))
        ++first;
    while (last - 1 > first && IsWideSpace(last[-1]))
        --last;
}

struct Span {
    const char16_t* first;
    const char16_t* last;  // just after the match
};

// A comment or CDATA section: its markers, and the node it becomes.
struct Marker {
    std::u16string_view open;
    std::u16string_view close;
    XmlNodeKind kind;
    std::u16string_view name;
    bool ignoreCase;
};

constexpr Marker kMarkers[] = {
    {u"<!--", u"-->", XmlNodeKind::Comment, u"#COMMENT", false},
    {u"<![CDATA[", u"]]>", XmlNodeKind::CData, u"#CDATA", true},
};

// A character that never occurs in the text before its end: stands in for
// a needle that the settings switch off.
constexpr char16_t kNoNeedle = u'<';

}  // namespace

// One run of Parse over one text into one root. It keeps the first thing
// that went wrong; the settings' own error record is filled from it once
// the run is over, and only when it holds no earlier error.
class XmlParser {
    using Attribute = XmlNode::Attribute;

public:
    XmlParser(XmlNode& root, const XmlParseInfo& info, const char16_t* text, const char16_t* end);

    // The body of Load: the position after the root element, or null.
    const char16_t* Run();

    XmlParseStatus status = XmlParseStatus::Ok;
    int code = XmlErrorNone;
    const char16_t* position = nullptr;
    std::u16string message;

private:
    // One element whose content is being read.
    struct Frame {
        XmlNode* node;
        std::size_t firstChild;  // its children so far are children_[firstChild...]
        bool attached;           // reachable from the root (the root, or named)
        bool valueBlank;
    };
    struct Opening {
        bool entered;              // a start tag was read; its content follows
        const char16_t* position;  // where the content starts, or the result
        Frame frame;               // the element entered
    };

    void Fail(XmlParseStatus failure, int errorCode, const char16_t* at, std::u16string text);
    void RecordError(int errorCode, const char16_t* at, std::u16string text);

    Opening OpenElement(Frame* parent, const char16_t* text, int depth);
    Opening NothingFound(const Frame* parent, const char16_t* p);
    Opening StartTagCutOff();
    Opening ReadStartTag(Frame* parent, const char16_t* p);
    Frame MakeElement(Frame* parent, const char16_t* name, const char16_t* nameEnd);
    void StoreAttributes(XmlNode& node, Attribute* list);
    const char16_t* LoadAttributes(const char16_t* p, const char16_t* base, std::u16string_view nodeName);
    const char16_t* LoadAttributeValue(Attribute& attribute, const char16_t* p, const char16_t* base);
    const char16_t* LoadAnyAttributeValue(Attribute& attribute, const char16_t* p, const char16_t* base);
    bool LoadOtherNodes(Frame* parent, const char16_t*& p);
    Span FindTerminator(const char16_t* p, std::u16string_view terminator) const;
    void AddOtherNode(Frame& parent, const Marker& marker, const char16_t* p, const Span& end);
    const char16_t* ReadTextRun(Frame& frame, const char16_t* p);
    void SetValue(Frame& frame, const char16_t* first, const char16_t* last);
    void SetDecodedValue(Frame& frame, std::u16string&& value);
    bool ChildDone(Frame& frame, const char16_t*& r, const char16_t*& p);
    bool CloseElement(Frame& frame, const char16_t*& r, const char16_t*& p);
    void FinishFrame(const Frame& frame);
    XmlNode* NewNode(std::size_t extraBytes);
    std::u16string NameOf(const Frame& frame) const { return std::u16string(frame.node->Name()); }

    XmlNode& root_;
    XmlNode::Tree& tree_;
    const XmlParseInfo& info_;
    const char16_t* const text_;
    const char16_t* const end_;
    const bool decode_;

    std::vector<Frame> stack_;
    std::vector<XmlNode*> children_;  // the children of the open elements, innermost last
    std::vector<Attribute> attributes_;  // of the start tag being read, from its name
    std::u16string decoded_;             // the decoded values of those attributes

    const Needles<1> tagOpen_{{u'<'}};
    const Needles<6> tagNameEnd_{{u' ', u'/', u'>', u'\t', u'\r', u'\n'}};
    const Needles<2> attributeNameEnd_{{u' ', u'='}};
    const Needles<2> endNameEnd_{{u' ', u'>'}};
    const Needles<4> runStop_;
    const Needles<4> doubleQuoted_;
    const Needles<4> singleQuoted_;
    const Needles<4> unquoted_;
};

XmlParser::XmlParser(XmlNode& root, const XmlParseInfo& info, const char16_t* text, const char16_t* end)
    : root_(root), tree_(*root.tree_), info_(info), text_(text), end_(end),
      decode_(info.decodeEntities && info.entities),
      runStop_({u'<', u'\\', decode_ ? u'&' : kNoNeedle, info.escapeChar ? info.escapeChar : kNoNeedle}),
      doubleQuoted_({u'"', u'\\', decode_ ? u'&' : u'"', info.escapeChar ? info.escapeChar : u'"'}),
      singleQuoted_({u'\'', u'\\', decode_ ? u'&' : u'\'', info.escapeChar ? info.escapeChar : u'\''}),
      unquoted_({u' ', u'>', decode_ ? u'&' : u' ', info.escapeChar ? info.escapeChar : u' '})
{
    attributes_.reserve(32);
}

// Keeps the first failure of the run; later ones are consequences of it.
void XmlParser::Fail(XmlParseStatus failure, int errorCode, const char16_t* at, std::u16string text)
{
    if (status != XmlParseStatus::Ok)
        return;
    status = failure;
    code = errorCode;
    position = at;
    message = std::move(text);
}

void XmlParser::RecordError(int errorCode, const char16_t* at, std::u16string text)
{
    XmlParseStatus failure = errorCode == XmlErrorTooDeep ? XmlParseStatus::TooDeep : XmlParseStatus::BadSyntax;
    Fail(failure, errorCode, at, std::move(text));
}

XmlNode* XmlParser::NewNode(std::size_t extraBytes)
{
    void* memory = tree_.arena.Allocate(sizeof(XmlNode) + extraBytes, alignof(XmlNode));
    return new (memory) XmlNode(XmlNode::ArenaNode{});
}

// The first occurrence of the terminator at or after p. With an escape
// character, escape characters between the terminator's characters are
// passed over. Without a match, both ends are the end of the text.
Span XmlParser::FindTerminator(const char16_t* p, std::u16string_view terminator) const
{
    const Needles<1> lead{{terminator[0]}};
    const char16_t escapeChar = info_.escapeChar;
    for (p = lead.Find(p, end_); p < end_; p = lead.Find(p + 1, end_)) {
        const char16_t* q = p + 1;
        bool matched = true;
        for (std::size_t i = 1; i < terminator.size(); ++i) {
            if (escapeChar)
                while (*q == escapeChar)
                    ++q;
            if (*q != terminator[i]) {
                matched = false;
                break;
            }
            ++q;
        }
        if (matched)
            return {p, q};
    }
    return {end_, end_};
}

// Appends the comment or CDATA section between p and its terminator to the
// children of the parent.
void XmlParser::AddOtherNode(Frame& parent, const Marker& marker, const char16_t* p, const Span& end)
{
    XmlNode* other = NewNode(0);
    other->name_ = marker.name.data();
    other->nameLength_ = static_cast<std::uint32_t>(marker.name.size());
    other->kind_ = static_cast<std::uint8_t>(marker.kind);
    other->parent_ = parent.node;
    const char16_t* first = p + marker.open.size();
    if (end.first > first) {
        other->value_ = first;
        other->valueLength_ = static_cast<std::uint32_t>(end.first - first);
    }
    children_.push_back(other);
}

// Consumes processing instructions, comments and CDATA sections at a tag
// position. A comment or CDATA section becomes a child of the parent and
// ends the scan (true); at the root they are skipped.
bool XmlParser::LoadOtherNodes(Frame* parent, const char16_t*& p)
{
    // Only "<?" and "<!" open what is consumed here.
    if (p[0] == u'<' && p[1] != u'?' && p[1] != u'!')
        return false;
    bool consumed = true;
    while (consumed) {
        consumed = false;
        p = SkipSpace(p);
        if (StartsWith(p, u"<?")) {
            p = FindTerminator(p, u"?>").last;
            consumed = true;
        }
        for (const Marker& m : kMarkers) {
            p = SkipSpace(p);
            bool opens = m.ignoreCase ? StartsWithIgnoringCase(p, m.open) : StartsWith(p, m.open);
            if (!opens)
                continue;
            Span end = FindTerminator(p, m.close);
            if (parent) {
                AddOtherNode(*parent, m, p, end);
                p = end.last;
                return true;
            }
            p = end.last;
            consumed = true;
        }
    }
    return false;
}

// Reads an attribute value at p, just after the '=' and the blanks after
// it: quoted up to the same quote (a backslash keeps the next character in
// the value), otherwise up to the next blank or '>'. Returns the position
// after the value and its closing quote.
inline const char16_t* XmlParser::LoadAttributeValue(Attribute& attribute, const char16_t* p, const char16_t* base)
{
    // The usual value: quoted, untrimmed, with nothing to decode before its
    // closing quote.
    const char16_t quote = *p;
    if ((quote == u'"' || quote == u'\'') && !info_.trimValues) {
        const char16_t* last = (quote == u'"' ? doubleQuoted_ : singleQuoted_).Find(p + 1, end_);
        if (last < end_ && *last == quote) {
            attribute.valueOffset = static_cast<std::uint32_t>(p + 1 - base);
            attribute.valueLength = static_cast<std::uint32_t>(last - (p + 1));
            return last + 1;
        }
    }
    return LoadAnyAttributeValue(attribute, p, base);
}

const char16_t* XmlParser::LoadAnyAttributeValue(Attribute& attribute, const char16_t* p, const char16_t* base)
{
    const bool quoted = *p == u'"' || *p == u'\'';
    const char16_t* first = quoted ? p + 1 : p;
    const char16_t* last = first;
    bool plain = true;  // no escape character, backslash or '&' inside
    if (quoted) {
        const Needles<4>& stops = *p == u'"' ? doubleQuoted_ : singleQuoted_;
        for (;;) {
            last = stops.Find(last, end_);
            if (last == end_ || *last == *p)
                break;
            plain = false;
            last += *last == u'\\' && last + 1 < end_ ? 2 : 1;
        }
    } else {
        for (;;) {
            last = unquoted_.Find(last, end_);
            if (last == end_ || *last == u' ' || *last == u'>')
                break;
            plain = false;
            ++last;
        }
    }
    if (plain) {
        const char16_t* from = first;
        const char16_t* to = last;
        if (info_.trimValues)
            Trim(from, to);
        if (from < to) {
            attribute.valueOffset = static_cast<std::uint32_t>(from - base);
            attribute.valueLength = static_cast<std::uint32_t>(to - from);
        }
    } else {
        std::u16string value;
        SetString(first, last, value, info_.trimValues, info_.escapeChar);
        DecodeInto(value, info_);
        attribute.valueOffset = static_cast<std::uint32_t>(decoded_.size()) | Attribute::kDecoded;
        attribute.valueLength = static_cast<std::uint32_t>(value.size());
        decoded_ += value;
    }
    if (quoted && last < end_)
        ++last;
    return last;
}

// Reads the attributes of a start tag from p into attributes_. Returns the
// position of the '>' or '/' that ends them, or null.
const char16_t* XmlParser::LoadAttributes(const char16_t* p, const char16_t* base, std::u16string_view nodeName)
{
    for (;;) {
        if (p == end_)
            return nullptr;
        p = SkipSpace(p);
        if (*p == u'>' || *p == u'/')
            return p;
        const char16_t* nameEnd = attributeNameEnd_.Find(p, end_);
        if (nameEnd == end_) {
            RecordError(XmlErrorAttribute, p, u"<" + std::u16string(nodeName) + u"> attribute has error ");
            return nullptr;
        }
        const auto nameOffset = static_cast<std::uint32_t>(p - base);
        attributes_.push_back({nameOffset, static_cast<std::uint32_t>(nameEnd - p), nameOffset, 0});
        p = SkipSpace(nameEnd);
        if (*p == u'=')
            p = LoadAttributeValue(attributes_.back(), SkipSpace(p + 1), base);
    }
}

// Writes the attributes read, with their decoded values after them, to
// list, which the caller allocated.
void XmlParser::StoreAttributes(XmlNode& node, Attribute* list)
{
    std::memcpy(list, attributes_.data(), attributes_.size() * sizeof(Attribute));
    if (!decoded_.empty())
        std::memcpy(list + attributes_.size(), decoded_.data(), decoded_.size() * sizeof(char16_t));
    node.attributeCount_ = static_cast<std::uint32_t>(attributes_.size());
}

// Makes the node of a start tag whose name and attributes have been read:
// for the root its name and attributes, for a child a new node that joins
// its parent's children when it has a name.
XmlParser::Frame XmlParser::MakeElement(Frame* parent, const char16_t* name, const char16_t* nameEnd)
{
    const std::size_t listBytes =
        attributes_.size() * sizeof(Attribute) + decoded_.size() * sizeof(char16_t);
    if (!parent) {
        if (nameEnd > name) {
            tree_.name.assign(name, nameEnd);
            root_.name_ = tree_.name.c_str();
            root_.nameLength_ = static_cast<std::uint32_t>(tree_.name.size());
        }
        tree_.attributeBase = name;
        if (!attributes_.empty()) {
            auto* list = static_cast<Attribute*>(tree_.arena.Allocate(listBytes, alignof(Attribute)));
            StoreAttributes(root_, list);
            tree_.attributes = list;
        }
        return {&root_, children_.size(), true, IsBlank(root_.Value())};
    }
    XmlNode* node = NewNode(listBytes);
    node->name_ = name;
    node->nameLength_ = static_cast<std::uint32_t>(nameEnd - name);
    node->parent_ = parent->node;
    node->kind_ = parent->node->kind_;
    if (!attributes_.empty())
        StoreAttributes(*node, reinterpret_cast<Attribute*>(node + 1));
    const bool attached = nameEnd > name;
    if (attached)
        children_.push_back(node);
    return {node, children_.size(), attached, true};
}

// No element follows: at the root there is no document; further in, the
// text ends inside the parent.
XmlParser::Opening XmlParser::NothingFound(const Frame* parent, const char16_t* p)
{
    if (parent)
        Fail(XmlParseStatus::Unclosed, XmlErrorNone, p, u"The text ends inside element <" + NameOf(*parent) + u">.");
    else
        Fail(XmlParseStatus::NoDocument, XmlErrorNone, p, u"No element found.");
    return {false, nullptr, {}};
}

XmlParser::Opening XmlParser::StartTagCutOff()
{
    Fail(XmlParseStatus::Unclosed, XmlErrorNone, end_, u"The text ends inside a start tag.");
    return {false, nullptr, {}};
}

// The start tag from just after its '<': the name, the attributes, and for
// an element with content the text run that opens it.
XmlParser::Opening XmlParser::ReadStartTag(Frame* parent, const char16_t* p)
{
    const char16_t* nameEnd = tagNameEnd_.Find(p, end_);
    if (nameEnd == end_)
        return StartTagCutOff();
    std::u16string_view nodeName = nameEnd > p || parent ? std::u16string_view(p, static_cast<std::size_t>(nameEnd - p))
                                                         : root_.Name();
    attributes_.clear();
    decoded_.clear();
    const char16_t* q = LoadAttributes(nameEnd, p, nodeName);
    Frame frame = MakeElement(parent, p, nameEnd);
    if (!q)
        return StartTagCutOff();  // unless an attribute error came first
    if (*q == u'/') {
        if (q[1] == u'>')
            return {false, q + 2, frame};
        RecordError(XmlErrorSelfClosing, q + 1, u"Element must be closed.");
        return {false, nullptr, frame};
    }
    ++q;
    if (frame.valueBlank)
        q = ReadTextRun(frame, q);
    return {true, q, frame};
}

// The part of Load before the child loop: finds the node's tag, its name
// and attributes. Either the node is finished (entered false, position the
// result of its Load) or its content starts at position. The parent is
// null for the root.
XmlParser::Opening XmlParser::OpenElement(Frame* parent, const char16_t* text, int depth)
{
    const char16_t* p = tagOpen_.Find(text, end_);
    if (p == end_)
        return NothingFound(parent, p);
    if (p[1] == u'/') {
        if (!parent)
            Fail(XmlParseStatus::NoDocument, XmlErrorNone, p, u"An end tag comes before any element.");
        return {false, p, {}};
    }
    if (LoadOtherNodes(parent, p))
        return {false, p, {}};
    if (p == end_)
        return NothingFound(parent, p);
    if (depth > XmlMaxDepth) {
        RecordError(XmlErrorTooDeep, p, u"Elements are nested deeper than 10000 levels.");
        return {false, nullptr, {}};
    }
    return ReadStartTag(parent, p + 1);
}

void XmlParser::SetDecodedValue(Frame& frame, std::u16string&& value)
{
    XmlNode& node = *frame.node;
    if (&node == &root_) {
        tree_.value = std::move(value);
        node.value_ = tree_.value.c_str();
        node.valueLength_ = static_cast<std::uint32_t>(tree_.value.size());
    } else {
        auto* copy = static_cast<char16_t*>(tree_.arena.Allocate(value.size() * sizeof(char16_t), alignof(char16_t)));
        if (!value.empty())
            std::memcpy(copy, value.data(), value.size() * sizeof(char16_t));
        node.value_ = copy;
        node.valueLength_ = static_cast<std::uint32_t>(value.size());
    }
    frame.valueBlank = IsBlank(node.Value());
}

// The value of a text run [first, last) that holds no escape character,
// backslash or '&': a view of the text, or for the root a copy.
void XmlParser::SetValue(Frame& frame, const char16_t* first, const char16_t* last)
{
    if (info_.trimValues)
        Trim(first, last);
    if (first >= last)
        return;
    XmlNode& node = *frame.node;
    if (&node == &root_) {
        SetDecodedValue(frame, std::u16string(first, last));
        return;
    }
    node.value_ = first;
    node.valueLength_ = static_cast<std::uint32_t>(last - first);
    frame.valueBlank = IsBlank(node.Value());
}

// A text run from p to the next '<' (a backslash keeps the next character
// in the run) or the end of the text. Returns the end of the run.
const char16_t* XmlParser::ReadTextRun(Frame& frame, const char16_t* p)
{
    const char16_t* end = p;
    bool plain = true;
    for (;;) {
        end = runStop_.Find(end, end_);
        if (end == end_ || *end == u'<')
            break;
        plain = false;
        end += *end == u'\\' && end + 1 < end_ ? 2 : 1;
    }
    if (plain) {
        SetValue(frame, p, end);
        return end;
    }
    std::u16string value(frame.node->Value());
    SetString(p, end, value, info_.trimValues, info_.escapeChar);
    DecodeInto(value, info_);
    SetDecodedValue(frame, std::move(value));
    return end;
}

// The end tag at p, "</" included, of the frame's element. Returns true to
// go on with the element's content at p (a foreign end tag under
// forceParse), false when the element's Load is finished with the result
// in r.
bool XmlParser::CloseElement(Frame& frame, const char16_t*& r, const char16_t*& p)
{
    const char16_t* first = SkipSpace(p + 2);
    const char16_t* last = endNameEnd_.Find(first, end_);
    if (last == end_) {
        RecordError(XmlErrorEndTagOpen, first, u"it must be closed with </" + NameOf(frame) + u">");
        r = nullptr;
        return false;
    }
    std::u16string_view endName(first, static_cast<std::size_t>(last - first));
    const char16_t* after = last + 1;
    if (endName == frame.node->Name()) {
        r = after;
        return false;
    }
    if (info_.forceParse) {
        p = after;
        return true;
    }
    RecordError(XmlErrorMismatch, after,
                u"'<" + NameOf(frame) + u"> ... </" + std::u16string(endName) + u">' is not wel-formed.");
    r = nullptr;
    return false;
}

// Takes the result r of a child's Load: handles an end tag or a text run
// at r. Returns true to go on with the frame's content at p, false when the
// frame's Load is finished with the result in r.
bool XmlParser::ChildDone(Frame& frame, const char16_t*& r, const char16_t*& p)
{
    if (!r)
        return false;
    p = r;
    if (p[0] == u'<' && p[1] == u'/')
        return CloseElement(frame, r, p);
    if (frame.valueBlank && *p != u'<')
        p = ReadTextRun(frame, p);
    return true;
}

// Gives a finished element the children collected for it.
void XmlParser::FinishFrame(const Frame& frame)
{
    const std::size_t count = children_.size() - frame.firstChild;
    if (frame.attached && count > 0) {
        auto* list = static_cast<XmlNode**>(tree_.arena.Allocate(count * sizeof(XmlNode*), alignof(XmlNode*)));
        std::memcpy(list, children_.data() + frame.firstChild, count * sizeof(XmlNode*));
        XmlNode& node = *frame.node;
        if (&node == &root_)
            tree_.children = list;
        else
            node.children_ = list;
        node.childCount_ = static_cast<std::uint32_t>(count);
    }
    children_.resize(frame.firstChild);
}

// The element content is read with an explicit stack, one frame per open
// element, so that nesting depth never grows the call stack.
const char16_t* XmlParser::Run()
{
    Opening opening = OpenElement(nullptr, text_, 1);
    if (!opening.entered)
        return opening.position;
    stack_.push_back(opening.frame);
    const char16_t* p = opening.position;
    const char16_t* r = nullptr;
    for (;;) {
        bool finished;
        Frame& frame = stack_.back();
        if (p == end_) {
            // An element still open at the end of the text is accepted, and
            // the innermost one is reported.
            Fail(XmlParseStatus::Unclosed, XmlErrorNone, p, u"The text ends inside element <" + NameOf(frame) + u">.");
            r = p;
            finished = true;
        } else {
            Opening opened = OpenElement(&frame, p, static_cast<int>(stack_.size()) + 1);
            if (opened.entered) {
                stack_.push_back(opened.frame);
                p = opened.position;
                continue;
            }
            r = opened.position;
            finished = !ChildDone(frame, r, p);
        }
        // A finished frame hands its result to the frame below, which may
        // finish in turn.
        while (finished) {
            FinishFrame(stack_.back());
            stack_.pop_back();
            if (stack_.empty())
                return r;
            finished = !ChildDone(stack_.back(), r, p);
        }
    }
}

namespace {

bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// In a carriage return and line feed pair only the line feed ends the line, so the pair counts
// once. Reading p[1] needs a terminated text.
bool EndsLine(const char16_t* p)
{
    return *p == u'\n' || (*p == u'\r' && p[1] != u'\n');
}

// Line and column of the position, both counted from 1. A line feed, a
// carriage return with a line feed, and a lone carriage return each end a
// line; a carriage return adds no column, nor does the second half of a
// surrogate pair.
void Locate(const char16_t* text, const char16_t* position, int& line, int& column)
{
    line = 1 + static_cast<int>(xmlscan::CountLineEnds(text, position));
    // Walks back to just after the previous line end. In "a\r\nbc" the position of c is offset 4,
    // the line starts at offset 3, and the column becomes 2.
    const char16_t* lineStart = position;
    while (lineStart > text && !EndsLine(lineStart - 1))
        --lineStart;
    column = 1;
    for (const char16_t* p = lineStart; p < position; ++p)
        if (*p != u'\r' && !(IsLowSurrogate(*p) && p > text && IsHighSurrogate(p[-1])))
            ++column;
}

struct RunOutcome {
    const char16_t* end;
    XmlParseStatus status;
    int code;
    const char16_t* position;
    std::u16string message;
};

// Parses the text into the root and records a coded error in the settings
// when they hold none yet.
RunOutcome ParseInto(XmlParser& parser, XmlParseInfo& info)
{
    const char16_t* end = parser.Run();
    bool recorded = parser.status == XmlParseStatus::BadSyntax || parser.status == XmlParseStatus::TooDeep;
    if (recorded && !info.errorOccurred) {
        info.errorOccurred = true;
        info.errorCode = parser.code;
        info.errorPosition = parser.position;
        info.errorText = parser.message;
    }
    return {end, parser.status, parser.code, parser.position, std::move(parser.message)};
}

XmlParseResult Refused(std::u16string message)
{
    XmlParseResult none;
    none.status = XmlParseStatus::NoDocument;
    none.message = std::move(message);
    return none;
}

}  // namespace

std::u16string XmlParseResult::Description() const
{
    return status == XmlParseStatus::Ok ? std::u16string(u"No error.") : message;
}

std::u16string XmlParseResult::Located() const
{
    return Description() + FormatText(u" [%d:%d, offset=%lld]", {line, column, static_cast<long long>(offset)});
}

// With 8-byte pointers the fields take 32 bytes of pointers, 16 of counts and 2 of flags, padded
// to 56; one more pointer would break the limit.
static_assert(sizeof(XmlNode) <= 56, "a node in a tree is kept small");

XmlNode::XmlNode() : tree_(nullptr) {}

// Only the root may delete: in other nodes the same union holds children_, which the arena owns.
XmlNode::~XmlNode()
{
    if (IsRoot())
        delete tree_;
}

// Does nothing on a node inside a tree. On the root it ends the life of every child node and
// decoded value handed out before, while the Tree object itself stays for the next parse.
void XmlNode::Close()
{
    if (!IsRoot())
        return;
    // The whole tree goes at once; the root's own name and value stay.
    if (tree_) {
        tree_->arena.Release();
        tree_->attributeBase = nullptr;
        tree_->attributes = nullptr;
        tree_->children = nullptr;
    }
    childCount_ = 0;
    attributeCount_ = 0;
}

XmlParseResult XmlNode::Parse(const char16_t* text, XmlParseInfo& info)
{
    // Null text is refused before Close, so the earlier tree survives; a text that is too long is
    // refused after it, so the tree is then empty.
    if (!text)
        return Refused(u"No text.");
    const std::size_t length = xmlscan::TextLength(text);
    Close();
    if (length > XmlMaxTextLength)
        return Refused(FormatText(u"The text is longer than %lld characters.",
                                  {static_cast<long long>(XmlMaxTextLength)}));
    if (!tree_)
        tree_ = new Tree;
    XmlParser parser(*this, info, text, text + length);
    RunOutcome outcome = ParseInto(parser, info);
    XmlParseResult result;
    result.status = outcome.status;
    result.errorCode = outcome.code;
    result.end = outcome.end;
    result.message = std::move(outcome.message);
    const char16_t* place = outcome.status != XmlParseStatus::Ok ? outcome.position : outcome.end;
    // Without a place from the parser, the end of the text stands in and the offset equals its
    // length.
    if (!place)
        place = text + length;
    result.offset = place - text;
    Locate(text, place, result.line, result.column);
    return result;
}

// Takes the same steps as Parse but skips Locate and its scan for lines. Keep the two in step,
// because the end in Parse's result is promised to be what Load returns. Both refusals give null
// and leave the settings alone.
const char16_t* XmlNode::Load(const char16_t* text, XmlParseInfo& info)
{
    if (!text)
        return nullptr;
    const std::size_t length = xmlscan::TextLength(text);
    Close();
    if (length > XmlMaxTextLength)
        return nullptr;
    if (!tree_)
        tree_ = new Tree;
    XmlParser parser(*this, info, text, text + length);
    return ParseInto(parser, info).end;
}

// The root flag decides which member of the union may be read. A root gives null before its first
// parse and after Close.
XmlNode* const* XmlNode::ChildList() const
{
    if (IsRoot())
        return tree_ ? tree_->children : nullptr;
    return children_;
}

const XmlNode::Attribute* XmlNode::AttributeList() const
{
    if (IsRoot())
        return tree_ ? tree_->attributes : nullptr;
    // Points just past the node, where something can be read only if attributeCount_ is above
    // zero.
    return reinterpret_cast<const Attribute*>(this + 1);
}

// Offsets in a tree node count from its name in the text. The root's name is a copy elsewhere, so
// its base is held in Tree. The tree_ pointer is not tested here, so call this only for a node
// that has attributes.
const char16_t* XmlNode::AttributeBase() const
{
    return IsRoot() ? tree_->attributeBase : name_;
}

XmlAttribute XmlNode::MakeAttribute(const Attribute& attribute) const
{
    const char16_t* base = AttributeBase();
    XmlAttribute made;
    made.name = {base + attribute.nameOffset, attribute.nameLength};
    if (attribute.valueOffset & Attribute::kDecoded) {
        const auto* decoded = reinterpret_cast<const char16_t*>(AttributeList() + attributeCount_);
        made.value = {decoded + (attribute.valueOffset & ~Attribute::kDecoded), attribute.valueLength};
    } else {
        made.value = {base + attribute.valueOffset, attribute.valueLength};
    }
    made.parent = this;
    return made;
}

const XmlNode* XmlNode::GetChild(std::u16string_view childName) const
{
    for (const XmlNode* child : GetChildren())
        if (child->Name() == childName)
            return child;
    return nullptr;
}

const XmlNode* XmlNode::GetChildAt(int index) const
{
    if (index < 0 || static_cast<std::uint32_t>(index) >= childCount_)
        return nullptr;
    return ChildList()[index];
}

std::span<const XmlNode* const> XmlNode::GetChildren() const
{
    if (childCount_ == 0)
        return {};
    return {ChildList(), childCount_};
}

XmlAttribute XmlNode::GetAttribute(std::u16string_view attributeName) const
{
    XmlAttribute found;
    FindAttributes(&attributeName, &found, 1);
    return found;
}

XmlAttribute XmlNode::GetAttributeAt(int index) const
{
    if (index < 0 || static_cast<std::uint32_t>(index) >= attributeCount_)
        return {};
    return MakeAttribute(AttributeList()[index]);
}

std::optional<std::u16string_view> XmlNode::GetAttributeValue(std::u16string_view attributeName) const
{
    XmlAttribute found = GetAttribute(attributeName);
    if (!found)
        return std::nullopt;
    return found.value;
}

void XmlNode::FindAttributes(const std::u16string_view* names, XmlAttribute* found, std::size_t count) const
{
    if (attributeCount_ == 0)
        return;
    const Attribute* list = AttributeList();
    const char16_t* base = AttributeBase();
    std::size_t missing = count;
    for (std::uint32_t i = 0; i < attributeCount_ && missing > 0; ++i) {
        const Attribute& attribute = list[i];
        const char16_t* name = base + attribute.nameOffset;
        for (std::size_t k = 0; k < count; ++k) {
            if (found[k] || names[k].size() != attribute.nameLength)
                continue;
            if (attribute.nameLength && std::memcmp(name, names[k].data(), attribute.nameLength * sizeof(char16_t)) != 0)
                continue;
            found[k] = MakeAttribute(attribute);
            --missing;
        }
    }
}
