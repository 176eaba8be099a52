#include "reference_xml_parser.h"

#include <cwctype>
#include <string>
#include <utility>

#include "shell/format.h"
#include "xml/ascii_case.h"

namespace xml_reference {

const XmlEntityTable XmlEntities{{{
    {u'&', u"&amp;", 5},
    {u'"', u"&quot;", 6},
    {u'\'', u"&apos;", 6},
    {u'<', u"&lt;", 4},
    {u'>', u"&gt;", 4},
}}};

XmlParseInfo DefaultParseInfo;

std::u16string XmlEntityTable::DecodeEntities(std::u16string_view text) const {
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const XmlEntity* hit = nullptr;
        for (const XmlEntity& row : rows) {
            std::u16string_view reference(row.reference,
                                          static_cast<std::size_t>(row.referenceLength));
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

namespace {

// Whitespace skipped between tokens: exactly these six characters.
bool IsSkipSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

// Whitespace for trimming and blank tests: the platform's wide class.
bool IsWideSpace(char16_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }

const char16_t* SkipSpace(const char16_t* p) {
    while (IsSkipSpace(*p)) ++p;
    return p;
}

bool IsBlank(const std::u16string& text) {
    for (char16_t c : text)
        if (!IsWideSpace(c)) return false;
    return true;
}

bool StartsWith(const char16_t* p, std::u16string_view marker) {
    for (char16_t m : marker) {
        if (*p != m) return false;
        ++p;
    }
    return true;
}

bool StartsWithIgnoringCase(const char16_t* p, std::u16string_view marker) {
    for (char16_t m : marker) {
        if (*p == 0 || AsciiLower(*p) != AsciiLower(m)) return false;
        ++p;
    }
    return true;
}

// Copies [first, last) into target: trimmed if asked, escape characters
// dropped (the character after one is copied as it is). An empty range
// leaves the target unchanged.
void SetString(const char16_t* first, const char16_t* last, std::u16string& target, bool trim,
               char16_t escapeChar) {
    if (trim) {
        while (first < last && IsWideSpace(*first)) ++first;
        while (last - 1 > first && IsWideSpace(last[-1])) --last;
    }
    if (first >= last) return;
    if (escapeChar == 0) {
        target.assign(first, last);
        return;
    }
    std::u16string out;
    out.reserve(static_cast<std::size_t>(last - first));
    for (const char16_t* p = first; p < last && *p; ++p) {
        if (*p == escapeChar) {
            ++p;
            if (p >= last || *p == 0) break;
        }
        out.push_back(*p);
    }
    target = std::move(out);
}

void DecodeInto(std::u16string& target, const XmlParseInfo& info) {
    // Every reference starts with '&': text without one decodes to itself.
    if (info.decodeEntities && info.entities && target.find(u'&') != std::u16string::npos)
        target = info.entities->DecodeEntities(target);
}

// One run of Parse: the settings, the end of the text, and the first thing
// that went wrong. The settings' own error record is filled from it once the
// run is over, and only when it holds no earlier error.
struct ParseRun {
    ParseRun(const XmlParseInfo& settings, const char16_t* end) : info(settings), textEnd(end) {}

    const XmlParseInfo& info;
    const char16_t* textEnd;
    XmlParseStatus status = XmlParseStatus::Ok;
    int code = XmlErrorNone;
    const char16_t* position = nullptr;
    std::u16string message;
};

// Keeps the first failure of the run; later ones are consequences of it.
void Fail(ParseRun& run, XmlParseStatus status, int code, const char16_t* position,
          std::u16string message) {
    if (run.status != XmlParseStatus::Ok) return;
    run.status = status;
    run.code = code;
    run.position = position;
    run.message = std::move(message);
}

void RecordError(ParseRun& run, int code, const char16_t* position, std::u16string text) {
    XmlParseStatus status =
        code == XmlErrorTooDeep ? XmlParseStatus::TooDeep : XmlParseStatus::BadSyntax;
    Fail(run, status, code, position, std::move(text));
}

// A text run from p to the next '<' (a backslash keeps the next character
// in the run) or the end of the text. Returns the end of the run.
const char16_t* ReadTextRun(XmlNode& node, const char16_t* p, const XmlParseInfo& info) {
    const char16_t* end = p;
    while (*end && *end != u'<') {
        if (*end == u'\\' && end[1]) end += 2;
        else ++end;
    }
    SetString(p, end, node.value, info.trimValues, info.escapeChar);
    DecodeInto(node.value, info);
    return end;
}

struct Span {
    const char16_t* first;
    const char16_t* last;  // just after the match
};

// First occurrence of the terminator at or after p. With an escape
// character, escape characters between the terminator's characters are
// passed over. Without a match, both ends are the end of the text.
Span FindTerminator(const char16_t* p, std::u16string_view terminator, char16_t escapeChar) {
    for (; *p; ++p) {
        if (*p != terminator[0]) continue;
        const char16_t* q = p + 1;
        bool matched = true;
        for (std::size_t i = 1; i < terminator.size(); ++i) {
            if (escapeChar)
                while (*q == escapeChar) ++q;
            if (*q != terminator[i]) {
                matched = false;
                break;
            }
            ++q;
        }
        if (matched) return {p, q};
    }
    return {p, p};
}

struct OtherNodes {
    bool producedForParent;
    const char16_t* position;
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

// Appends the comment or CDATA section between p and its terminator to the
// children of the node's parent.
void AddOtherNode(XmlNode& parent, const Marker& marker, const char16_t* p, const Span& end) {
    auto other = std::make_unique<XmlNode>();
    other->name = marker.name;
    other->kind = marker.kind;
    other->parent = &parent;
    const char16_t* first = p + marker.open.size();
    if (end.first > first) other->value.assign(first, end.first);
    parent.children.push_back(std::move(other));
}

// Consumes processing instructions, comments and CDATA sections at a tag
// position. A comment or CDATA section becomes a child of the node's parent
// and ends the scan; at the root they are skipped.
OtherNodes LoadOtherNodes(XmlNode& node, const char16_t* p, const XmlParseInfo& info) {
    bool consumed = true;
    while (consumed) {
        consumed = false;
        p = SkipSpace(p);
        if (StartsWith(p, u"<?")) {
            p = FindTerminator(p, u"?>", info.escapeChar).last;
            consumed = true;
        }
        for (const Marker& m : kMarkers) {
            p = SkipSpace(p);
            bool opens = m.ignoreCase ? StartsWithIgnoringCase(p, m.open) : StartsWith(p, m.open);
            if (!opens) continue;
            Span end = FindTerminator(p, m.close, info.escapeChar);
            if (node.parent) {
                AddOtherNode(*node.parent, m, p, end);
                return {true, end.last};
            }
            p = end.last;
            consumed = true;
        }
    }
    return {false, p};
}

// Reads an attribute value at p, just after the '=' and the blanks after
// it: quoted up to the same quote (a backslash keeps the next character in
// the value), otherwise up to the next blank or '>'. Returns the position
// after the value and its closing quote.
const char16_t* LoadAttributeValue(XmlAttribute& attribute, const char16_t* p,
                                   const XmlParseInfo& info) {
    const bool quoted = *p == u'"' || *p == u'\'';
    const char16_t* first = quoted ? p + 1 : p;
    const char16_t* last = first;
    if (quoted) {
        while (*last && *last != *p) {
            if (*last == u'\\' && last[1]) last += 2;
            else ++last;
        }
    } else {
        while (*last && *last != u' ' && *last != u'>') ++last;
    }
    SetString(first, last, attribute.value, info.trimValues, info.escapeChar);
    DecodeInto(attribute.value, info);
    if (quoted && *last) ++last;
    return last;
}

// Reads the attributes of a start tag from p. Returns the position of the
// '>' or '/' that ends them, or null.
const char16_t* LoadAttributes(XmlNode& node, const char16_t* p, ParseRun& run) {
    for (;;) {
        if (*p == 0) return nullptr;
        p = SkipSpace(p);
        if (*p == u'>' || *p == u'/') return p;
        const char16_t* nameEnd = p;
        while (*nameEnd && *nameEnd != u' ' && *nameEnd != u'=') ++nameEnd;
        if (*nameEnd == 0) {
            RecordError(run, XmlErrorAttribute, p, u"<" + node.name + u"> attribute has error ");
            return nullptr;
        }
        auto attribute = std::make_unique<XmlAttribute>();
        attribute->name.assign(p, nameEnd);
        attribute->parent = &node;
        XmlAttribute& added = *attribute;
        node.attributes.push_back(std::move(attribute));

        p = SkipSpace(nameEnd);
        if (*p == u'=') p = LoadAttributeValue(added, SkipSpace(p + 1), run.info);
    }
}

struct Opening {
    bool entered;              // a start tag was read; its content follows
    const char16_t* position;  // where the content starts, or the result
};

// No element follows: at the root there is no document; further in, the
// text ends inside the parent.
Opening NothingFound(ParseRun& run, const XmlNode& node, const char16_t* p) {
    if (node.parent)
        Fail(run, XmlParseStatus::Unclosed, XmlErrorNone, p,
             u"The text ends inside element <" + node.parent->name + u">.");
    else Fail(run, XmlParseStatus::NoDocument, XmlErrorNone, p, u"No element found.");
    return {false, nullptr};
}

Opening StartTagCutOff(ParseRun& run) {
    Fail(run, XmlParseStatus::Unclosed, XmlErrorNone, run.textEnd,
         u"The text ends inside a start tag.");
    return {false, nullptr};
}

// The start tag from just after its '<': the name, the attributes, and for
// an element with content the text run that opens it.
Opening ReadStartTag(XmlNode& node, const char16_t* p, ParseRun& run) {
    const char16_t* nameEnd = p;
    while (*nameEnd && *nameEnd != u' ' && *nameEnd != u'/' && *nameEnd != u'>' &&
           *nameEnd != u'\t' && *nameEnd != u'\r' && *nameEnd != u'\n')
        ++nameEnd;
    if (*nameEnd == 0) return StartTagCutOff(run);
    if (nameEnd > p) node.name.assign(p, nameEnd);
    p = LoadAttributes(node, nameEnd, run);
    if (!p) return StartTagCutOff(run);  // unless an attribute error came first
    if (*p == u'/') {
        if (p[1] == u'>') return {false, p + 2};
        RecordError(run, XmlErrorSelfClosing, p + 1, u"Element must be closed.");
        return {false, nullptr};
    }
    ++p;
    if (IsBlank(node.value)) p = ReadTextRun(node, p, run.info);
    return {true, p};
}

// The part of Load before the child loop: finds the node's tag, its name
// and attributes. Either the node is finished (entered false, position the
// result of its Load) or its content starts at position.
Opening OpenElement(XmlNode& node, const char16_t* text, ParseRun& run, int depth) {
    node.Close();
    const char16_t* p = text;
    while (*p && *p != u'<') ++p;
    if (*p == 0) return NothingFound(run, node, p);
    if (p[1] == u'/') {
        if (!node.parent)
            Fail(run, XmlParseStatus::NoDocument, XmlErrorNone, p,
                 u"An end tag comes before any element.");
        return {false, p};
    }
    OtherNodes other = LoadOtherNodes(node, p, run.info);
    if (other.producedForParent) return {false, other.position};
    p = other.position;
    if (*p == 0) return NothingFound(run, node, p);
    if (depth > XmlMaxDepth) {
        RecordError(run, XmlErrorTooDeep, p, u"Elements are nested deeper than 10000 levels.");
        return {false, nullptr};
    }
    return ReadStartTag(node, p + 1, run);
}

// One element whose content is being read, with the child being parsed.
struct Frame {
    XmlNode* node;
    std::unique_ptr<XmlNode> child;
};

// The end tag at p, "</" included, of the frame's element. Returns true to
// go on with the element's content at p (a foreign end tag under
// forceParse), false when the element's Load is finished with the result
// in r.
bool CloseElement(const XmlNode& node, const char16_t*& r, const char16_t*& p, ParseRun& run) {
    const char16_t* first = SkipSpace(p + 2);
    const char16_t* last = first;
    while (*last && *last != u' ' && *last != u'>') ++last;
    if (*last == 0) {
        RecordError(run, XmlErrorEndTagOpen, first,
                    u"it must be closed with </" + node.name + u">");
        r = nullptr;
        return false;
    }
    std::u16string_view endName(first, static_cast<std::size_t>(last - first));
    const char16_t* after = last + 1;
    if (endName == node.name) {
        r = after;
        return false;
    }
    if (run.info.forceParse) {
        p = after;
        return true;
    }
    RecordError(
        run, XmlErrorMismatch, after,
        u"'<" + node.name + u"> ... </" + std::u16string(endName) + u">' is not wel-formed.");
    r = nullptr;
    return false;
}

// Takes the result r of the frame's child Load: keeps the child if it got a
// name, then handles an end tag or a text run at r. Returns true to go on
// with the frame's content at p, false when the frame's Load is finished
// with the result in r.
bool ChildDone(Frame& frame, const char16_t*& r, const char16_t*& p, ParseRun& run) {
    XmlNode& node = *frame.node;
    std::unique_ptr<XmlNode> child = std::move(frame.child);
    if (!child->name.empty()) node.children.push_back(std::move(child));
    if (!r) return false;
    p = r;
    if (p[0] == u'<' && p[1] == u'/') return CloseElement(node, r, p, run);
    if (IsBlank(node.value) && *p != u'<') p = ReadTextRun(node, p, run.info);
    return true;
}

// The body of Load. The element content is read with an explicit stack,
// one frame per open element, so that nesting depth never grows the call
// stack.
const char16_t* LoadElement(XmlNode& root, const char16_t* text, ParseRun& run) {
    Opening opening = OpenElement(root, text, run, 1);
    if (!opening.entered) return opening.position;
    std::vector<Frame> stack;
    stack.push_back({&root, nullptr});
    const char16_t* p = opening.position;
    const char16_t* r = nullptr;
    for (;;) {
        bool finished;
        Frame& frame = stack.back();
        if (*p == 0) {
            // An element still open at the end of the text is accepted, and
            // the innermost one is reported.
            Fail(run, XmlParseStatus::Unclosed, XmlErrorNone, p,
                 u"The text ends inside element <" + frame.node->name + u">.");
            r = p;
            finished = true;
        } else {
            frame.child = std::make_unique<XmlNode>();
            frame.child->parent = frame.node;
            frame.child->kind = frame.node->kind;
            Opening opened = OpenElement(*frame.child, p, run, static_cast<int>(stack.size()) + 1);
            if (opened.entered) {
                XmlNode* child = frame.child.get();
                stack.push_back({child, nullptr});
                p = opened.position;
                continue;
            }
            r = opened.position;
            finished = !ChildDone(frame, r, p, run);
        }
        // A finished frame hands its result to the frame below, which may
        // finish in turn.
        while (finished) {
            stack.pop_back();
            if (stack.empty()) return r;
            finished = !ChildDone(stack.back(), r, p, run);
        }
    }
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Line and column of the position, both counted from 1. A line feed, a
// carriage return with a line feed, and a lone carriage return each end a
// line; the second half of a surrogate pair adds no column.
void Locate(const char16_t* text, const char16_t* position, int& line, int& column) {
    line = 1;
    column = 1;
    for (const char16_t* p = text; p < position; ++p) {
        if (*p == u'\n' || (*p == u'\r' && p[1] != u'\n')) {
            ++line;
            column = 1;
        } else if (*p != u'\r' && !(IsLowSurrogate(*p) && p > text && IsHighSurrogate(p[-1]))) {
            ++column;
        }
    }
}

// The run's outcome as a result; the place is the error's, or where the
// parse stopped.
XmlParseResult ResultOf(const ParseRun& run, const char16_t* text, const char16_t* end) {
    XmlParseResult result;
    result.status = run.status;
    result.errorCode = run.code;
    result.end = end;
    result.message = run.message;
    const char16_t* place = run.status != XmlParseStatus::Ok ? run.position : end;
    if (!place) place = run.textEnd;
    result.offset = place - text;
    Locate(text, place, result.line, result.column);
    return result;
}

}  // namespace

std::u16string XmlParseResult::Description() const {
    return status == XmlParseStatus::Ok ? std::u16string(u"No error.") : message;
}

std::u16string XmlParseResult::Located() const {
    return Description() +
           FormatText(u" [%d:%d, offset=%lld]", {line, column, static_cast<long long>(offset)});
}

XmlNode::~XmlNode() { Close(); }

void XmlNode::Close() {
    attributes.clear();
    // Children are freed from a work list so that a deep tree never
    // recurses: every node is emptied before it is destroyed.
    std::vector<std::unique_ptr<XmlNode>> pending = std::move(children);
    children.clear();
    while (!pending.empty()) {
        std::unique_ptr<XmlNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->children) pending.push_back(std::move(child));
        node->children.clear();
    }
}

XmlParseResult XmlNode::Parse(const char16_t* text, XmlParseInfo& info) {
    if (!text) {
        XmlParseResult none;
        none.status = XmlParseStatus::NoDocument;
        none.message = u"No text.";
        return none;
    }
    ParseRun run(info, text + std::char_traits<char16_t>::length(text));
    const char16_t* end = LoadElement(*this, text, run);
    bool recorded =
        run.status == XmlParseStatus::BadSyntax || run.status == XmlParseStatus::TooDeep;
    if (recorded && !info.errorOccurred) {
        info.errorOccurred = true;
        info.errorCode = run.code;
        info.errorPosition = run.position;
        info.errorText = run.message;
    }
    return ResultOf(run, text, end);
}

const char16_t* XmlNode::Load(const char16_t* text, XmlParseInfo& info) {
    return Parse(text, info).end;
}

const XmlNode* XmlNode::GetChild(std::u16string_view childName) const {
    for (const auto& child : children)
        if (child->name == childName) return child.get();
    return nullptr;
}

const XmlNode* XmlNode::GetChildAt(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= children.size()) return nullptr;
    return children[static_cast<std::size_t>(index)].get();
}

int XmlNode::GetChildCount() const { return static_cast<int>(children.size()); }

std::vector<const XmlNode*> XmlNode::GetChildren() const {
    std::vector<const XmlNode*> list;
    list.reserve(children.size());
    for (const auto& child : children) list.push_back(child.get());
    return list;
}

const XmlAttribute* XmlNode::GetAttribute(std::u16string_view attributeName) const {
    for (const auto& attribute : attributes)
        if (attribute->name == attributeName) return attribute.get();
    return nullptr;
}

const char16_t* XmlNode::GetAttributeValue(std::u16string_view attributeName) const {
    const XmlAttribute* attribute = GetAttribute(attributeName);
    return attribute ? attribute->value.c_str() : nullptr;
}

}  // namespace xml_reference
