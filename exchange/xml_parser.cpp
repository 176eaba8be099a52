#include "exchange/xml_parser.h"

#include <cstring>
#include <initializer_list>
#include <new>
#include <string>
#include <utility>

#include "exchange/ascii_case.h"

using xmlparse::Marker;
using xmlparse::Span;
using xmlscan::IsSkipSpace;
using xmlscan::IsWideSpace;
using xmlscan::Needles;
using xmlscan::SkipSpace;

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
void SetString(const char16_t* first, const char16_t* last, std::u16string& target, bool trim,
               char16_t escapeChar)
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

constexpr Marker kMarkers[] = {
    {u"<!--", u"-->", XmlNodeKind::Comment, u"#COMMENT", false},
    {u"<![CDATA[", u"]]>", XmlNodeKind::CData, u"#CDATA", true},
};

// The parts one after another: the error messages that name elements.
std::u16string Joined(std::initializer_list<std::u16string_view> parts)
{
    std::u16string out;
    for (std::u16string_view part : parts)
        out += part;
    return out;
}

// A character that never occurs in the text before its end: stands in for
// a needle that the settings switch off.
constexpr char16_t kNoNeedle = u'<';

}  // namespace

XmlParser::XmlParser(XmlNode& root, const XmlParseInfo& info, const char16_t* text,
                     const char16_t* end)
    : root_(root),
      tree_(*root.tree_),
      info_(info),
      text_(text),
      end_(end),
      decode_(info.decodeEntities && info.entities),
      runStop_(
          {u'<', u'\\', decode_ ? u'&' : kNoNeedle, info.escapeChar ? info.escapeChar : kNoNeedle}),
      doubleQuoted_({u'"', u'\\', decode_ ? u'&' : u'"', info.escapeChar ? info.escapeChar : u'"'}),
      singleQuoted_(
          {u'\'', u'\\', decode_ ? u'&' : u'\'', info.escapeChar ? info.escapeChar : u'\''}),
      unquoted_({u' ', u'>', decode_ ? u'&' : u' ', info.escapeChar ? info.escapeChar : u' '}),
      quotedAttribute_(info.escapeChar),
      blankRunsPlain_(!IsSkipSpace(info.escapeChar))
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
    XmlParseStatus failure =
        errorCode == XmlErrorTooDeep ? XmlParseStatus::TooDeep : XmlParseStatus::BadSyntax;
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
void XmlParser::AddOtherNode(Frame& parent, const Marker& marker, const char16_t* p,
                             const Span& end)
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
inline const char16_t* XmlParser::LoadAttributeValue(Attribute& attribute, const char16_t* p,
                                                     const char16_t* base)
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

const char16_t* XmlParser::LoadAnyAttributeValue(Attribute& attribute, const char16_t* p,
                                                 const char16_t* base)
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
const char16_t* XmlParser::LoadAttributes(const char16_t* p, const char16_t* base,
                                          std::u16string_view nodeName)
{
    for (;;) {
        if (p == end_)
            return nullptr;
        p = SkipSpace(p);
        if (*p == u'>' || *p == u'/')
            return p;
        xmlscan::QuotedAttribute quoted;
        if (end_ - p >= xmlscan::QuotedAttributeScanner::kWindow && !info_.trimValues &&
            quotedAttribute_.Scan(p, quoted)) {
            const auto nameOffset = static_cast<std::uint32_t>(p - base);
            attributes_.push_back({nameOffset, quoted.nameLength,
                                   nameOffset + quoted.nameLength + 2, quoted.valueLength});
            p += quoted.nameLength + 2 + quoted.valueLength + 1;
            continue;
        }
        const char16_t* nameEnd = attributeNameEnd_.Find(p, end_);
        if (nameEnd == end_) {
            RecordError(XmlErrorAttribute, p, Joined({u"<", nodeName, u"> attribute has error "}));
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
inline XmlParser::Frame XmlParser::MakeElement(Frame* parent, const char16_t* name,
                                        const char16_t* nameEnd)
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
            auto* list =
                static_cast<Attribute*>(tree_.arena.Allocate(listBytes, alignof(Attribute)));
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
        Fail(XmlParseStatus::Unclosed, XmlErrorNone, p,
             Joined({u"The text ends inside element <", parent->node->Name(), u">."}));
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
inline XmlParser::Opening XmlParser::ReadStartTag(Frame* parent, const char16_t* p)
{
    const char16_t* nameEnd = tagNameEnd_.Find(p, end_);
    if (nameEnd == end_)
        return StartTagCutOff();
    std::u16string_view nodeName =
        nameEnd > p || parent ? std::u16string_view(p, static_cast<std::size_t>(nameEnd - p))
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
inline XmlParser::Opening XmlParser::OpenElement(Frame* parent, const char16_t* text, int depth)
{
    const char16_t* p = *text == u'<' ? text : tagOpen_.Find(text, end_);
    if (p == end_)
        return NothingFound(parent, p);
    if (p[1] == u'/') {
        if (!parent)
            Fail(XmlParseStatus::NoDocument, XmlErrorNone, p,
                 u"An end tag comes before any element.");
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
        auto* copy = static_cast<char16_t*>(
            tree_.arena.Allocate(value.size() * sizeof(char16_t), alignof(char16_t)));
        if (!value.empty())
            std::memcpy(copy, value.data(), value.size() * sizeof(char16_t));
        node.value_ = copy;
        node.valueLength_ = static_cast<std::uint32_t>(value.size());
    }
    frame.valueBlank = IsBlank(node.Value());
}

// The value of a text run [first, last) that holds no escape character,
// backslash or '&': a view of the text, or for the root a copy.
void XmlParser::SetValue(Frame& frame, const char16_t* first, const char16_t* last, bool blank)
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
    frame.valueBlank = blank || IsBlank(node.Value());
}

// A text run from p to the next '<' (a backslash keeps the next character
// in the run) or the end of the text. Returns the end of the run.
const char16_t* XmlParser::ReadTextRun(Frame& frame, const char16_t* p)
{
    // Blanks up to the next tag: nothing to unescape or decode, and the
    // value stays blank.
    if (blankRunsPlain_ && end_ - p >= xmlscan::BlankRunScanner::kWindow) {
        const int length = blankRun_.Scan(p);
        if (length >= 0) {
            SetValue(frame, p, p + length, true);
            return p + length;
        }
    }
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
        SetValue(frame, p, end, false);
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
        RecordError(XmlErrorEndTagOpen, first,
                    Joined({u"it must be closed with </", frame.node->Name(), u">"}));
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
    RecordError(
        XmlErrorMismatch, after,
        Joined({u"'<", frame.node->Name(), u"> ... </", endName, u">' is not wel-formed."}));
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
        auto* list = static_cast<XmlNode**>(
            tree_.arena.Allocate(count * sizeof(XmlNode*), alignof(XmlNode*)));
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
            Fail(XmlParseStatus::Unclosed, XmlErrorNone, p,
                 Joined({u"The text ends inside element <", frame.node->Name(), u">."}));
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
